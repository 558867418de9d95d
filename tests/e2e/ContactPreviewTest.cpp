// A contact's preview shows what its card holds: the photo, and under it the card's facts.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/ViewPicture.h"

#include "front/ZEVFrontViewer.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpacePreview.h"
#include "widgets/ZEVPreviewWindow.h"

#include <QBuffer>
#include <QGraphicsView>
#include <QMimeData>
#include <QTest>

namespace e2e {
namespace {

const QColor kPhoto(200, 40, 160);

// How many pixels of `shot` lie within a small distance of `colour`, and where.
int inked(const QImage& shot, QColor colour, QRect* bounds = nullptr)
{
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                30) {
                ++n;
                if (bounds)
                    *bounds = bounds->united(QRect(x, y, 1, 1));
            }
        }
    return n;
}

class ContactPreview : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        useContactsFolder(home + "/Contacts");
    }

    ZEVFrontViewer* front() const { return dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()); }
    QWidget* canvas() const { return window()->spaceView()->deskCanvas()->viewport(); }

    // The Object clicked alone on the desk, as a person selects it.
    void clickOn(ZEVItemView* v)
    {
        auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
        QTest::mouseClick(canvas(), Qt::LeftButton, {},
                          view->mapFromScene(v->itemImageView()->sceneBoundingRect().center()));
        advance(1);
    }

    // Ann Lee's card, with its photo, dropped on the desk from another program and deselected;
    // answers her view once it shows the photo.
    ZEVItemView* dropAnnsCard()
    {
        QImage photo(40, 40, QImage::Format_RGB32);
        photo.fill(kPhoto);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        photo.save(&png, "PNG");
        const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann-1\r\nN:Lee;Ann;;;\r\nORG:Acme Tools;Research\r\n"
                                "EMAIL;TYPE=INTERNET,WORK:ann@acme.example\r\nTEL;TYPE=CELL:+1 555 0100\r\n"
                                "ADR;TYPE=WORK:;;1 Main St;Springfield;IL;62701;USA\r\n"
                                "PHOTO;ENCODING=b;TYPE=PNG:" +
                                png.data().toBase64() + "\r\nEND:VCARD\r\n";
        QMimeData data;
        data.setData("text/vcard", card);
        dropOnCanvas(data, QPoint(400, 300));
        advance(1.0);
        EXPECT_TRUE(advanceUntil([&] { return viewTitled("Ann Lee") != nullptr; }, 0.2, 5.0));
        ZEVItemView* ann = viewTitled("Ann Lee");
        if (!ann)
            return nullptr;
        EXPECT_TRUE(advanceUntil([&] { return inked(pictureShownOnWhite(ann), kPhoto) > 500; }, 0.2, 5.0))
            << "the desk shows the contact's photo";
        space()->selections().deselectAllIcons();
        advance(1.0);
        return ann;
    }

    // The view selected alone as a person selects it, then previewed with Space; answers the
    // preview once it has read what it shows.
    ZEVPreviewWindow* preview(ZEVItemView* v)
    {
        clickOn(v);
        EXPECT_TRUE(advanceUntil([&] { return front()->siTracksOpened(); }, 0.1, 3.0)) << "the tracks did not open";
        advance(1);
        key(Qt::Key_Space);
        pump();
        EXPECT_TRUE(window()->siPreviewPanelVisible());
        ZEVPreviewWindow* w = window()->preview().window();
        EXPECT_TRUE(pumpUntil([&] { return !w->siLoading(); }));
        return w;
    }
};

TEST_F(ContactPreview, AContactsPreviewTellsItsCardUnderItsPhoto)
{
    start();
    alerts.clear();
    ZEVItemView* ann = dropAnnsCard();
    ASSERT_NE(ann, nullptr);

    // Previewed: the photo, and under it the name and what the card holds.
    ZEVPreviewWindow* w = preview(ann);
    ASSERT_TRUE(window()->siPreviewPanelVisible());
    const QString facts = w->factsText();
    for (const char* said : {"Ann Lee", "Acme Tools, Research", "ann@acme.example", "work", "+1 555 0100", "cell",
                             "1 Main St", "62701 Springfield IL", "USA"})
        EXPECT_TRUE(facts.contains(QString::fromUtf8(said))) << said << " is not told: " << facts.toStdString();
    EXPECT_FALSE(facts.contains("no file")) << "a contact's card is what its preview shows";
    const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect picture;
    ASSERT_GT(inked(shot, kPhoto, &picture), 5000) << "the preview does not show the photo";
    // Text is dark ink on the window's light ground: some of it lies under the photo.
    const QImage below = shot.copy(QRect(0, picture.bottom() + 1, shot.width(), shot.height() - picture.bottom() - 1));
    EXPECT_GT(inked(below, QColor(0, 0, 0)), 50) << "the card's facts are not under its photo";
    key(Qt::Key_Escape);
    pump();
    EXPECT_FALSE(window()->siPreviewPanelVisible());
}

// The card removed from the address book by another program: the preview still shows the contact
// as the desk does, by its name and picture, and says that its card is gone rather than that
// there is no file to preview. Its card back, the facts show again.
TEST_F(ContactPreview, AContactWhoseCardIsGoneFromTheAddressBookIsPreviewedByWhatIsStillKnown)
{
    start();
    alerts.clear();
    ZEVItemView* ann = dropAnnsCard();
    ASSERT_NE(ann, nullptr);
    const QString card = home + "/Contacts/ann-1.vcf";
    ASSERT_TRUE(QFile::exists(card)) << "the card joined the address book's folder";
    const QString aside = home + "/ann-1.vcf";
    ASSERT_TRUE(QFile::rename(card, aside));
    advance(1.0);

    ZEVPreviewWindow* w = preview(ann);
    ASSERT_TRUE(window()->siPreviewPanelVisible());
    const QString facts = w->factsText();
    EXPECT_TRUE(facts.contains("Ann Lee")) << facts.toStdString();
    EXPECT_TRUE(facts.contains("Contact not found: its card is no longer in the address book.")) << facts.toStdString();
    EXPECT_FALSE(facts.contains("no file")) << "a contact has no file to speak of";
    EXPECT_FALSE(facts.contains("ann@acme.example")) << "facts of a card the book no longer holds";
    // The picture the desk shows for her, whichever it is now.
    const bool deskShowsPhoto = inked(pictureShownOnWhite(ann), kPhoto) > 500;
    const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(inked(shot, kPhoto) > 2000, deskShowsPhoto) << "the preview's picture is not the desk's";
    key(Qt::Key_Escape);
    pump();
    ASSERT_FALSE(window()->siPreviewPanelVisible());

    // The card put back by the other program: the preview tells it again.
    ASSERT_TRUE(QFile::rename(aside, card));
    advance(1.0);
    space()->selections().deselectAllIcons();
    advance(1.0);
    w = preview(ann);
    EXPECT_TRUE(w->factsText().contains("ann@acme.example")) << w->factsText().toStdString();
    EXPECT_FALSE(w->factsText().contains("no longer")) << w->factsText().toStdString();
    key(Qt::Key_Escape);
    pump();
}

} // namespace
} // namespace e2e
