// Files that are not what they seem, previewed and shown on the desk: an empty file says it is
// empty instead of showing a blank page or a refusal, a picture or a PDF saved under the other's
// extension shows what its bytes hold, in the preview and as its icon, and a file deleted after it
// became an Object is said to be missing. A web page file shows its words.

#include "tests/e2e/E2EFixture.h"

#include "objects/view/ZEVItemImageView.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpacePreview.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVPreviewWindow.h"

#include <QBuffer>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

namespace e2e {
namespace {

class PreviewOddFiles : public E2E {
protected:
    QString writeOddFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(home + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return f.fileName();
    }
    // A click on the Object's icon, then the space bar: the preview of that Object alone.
    ZEVPreviewWindow* previewByHand(ZEVItemView* v)
    {
        auto* view = qobject_cast<QGraphicsView*>(canvas()->parentWidget());
        QTest::mouseClick(canvas(), Qt::LeftButton, {},
                          view->mapFromScene(v->itemImageView()->sceneBoundingRect().center()));
        advance(1);
        pump();
        if (!window()->siPreviewPanelVisible())
            key(Qt::Key_Space);
        pump();
        ZEVPreviewWindow* w = window()->preview().window();
        if (!w || !pumpUntil([&] { return window()->siPreviewPanelVisible() && !w->siLoading(); }))
            return nullptr;
        return w;
    }
};

bool oddFilesIsBlue(const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }

TEST_F(PreviewOddFiles, AnEmptyFileSaysSoAndAFileUnderAnotherTypesNameShowsWhatItHolds)
{
    start();
    QImage blue(300, 200, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(blue.save(&b, "PNG"));
    }
    QByteArray pdf;
    {
        QBuffer b(&pdf);
        b.open(QIODevice::WriteOnly);
        QPdfWriter writer(&b);
        writer.setPageSize(QPageSize(QSizeF(160, 90), QPageSize::Millimeter));
        QPainter painter(&writer);
        painter.fillRect(QRect(QPoint(0, 0), QSize(writer.width(), writer.height())), QColor(0, 0, 255));
    }
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    const QStringList paths = {writeOddFile("empty.txt", {}), writeOddFile("zero.png", {}),
                               writeOddFile("picture.pdf", png), writeOddFile("document.png", pdf),
                               writeOddFile("gone.txt", "soon deleted")};
    addFiles(paths, 1.5);
    pump();

    for (const char* name : {"empty.txt", "zero.png"}) {
        SCOPED_TRACE(name);
        ZEVItemView* v = viewTitled(QString::fromLatin1(name));
        ASSERT_NE(v, nullptr);
        ZEVPreviewWindow* w = previewByHand(v);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(name));
        EXPECT_EQ(w->shown(), ZEVPreviewWindow::Shown::Facts) << "a blank page says nothing";
        EXPECT_TRUE(w->factsText().contains("The file is empty.")) << w->factsText().toStdString();
        EXPECT_TRUE(w->factsText().contains("0 bytes"));
        EXPECT_FALSE(w->factsText().contains("cannot be shown")) << "nothing is wrong with an empty file";
    }

    for (const char* name : {"picture.pdf", "document.png"}) {
        SCOPED_TRACE(name);
        ZEVItemView* v = viewTitled(QString::fromLatin1(name));
        ASSERT_NE(v, nullptr);
        // The icon: the picture itself, not its name's type icon.
        const auto iconIsBlue = [&] {
            const QImage icon = v->itemImageView()->image();
            return !icon.isNull() && oddFilesIsBlue(icon.pixelColor(icon.width() / 2, icon.height() / 2));
        };
        EXPECT_TRUE(pumpUntil(iconIsBlue)) << "the icon is not the picture the file holds";
        ZEVPreviewWindow* w = previewByHand(v);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(name));
        ASSERT_EQ(w->shown(), ZEVPreviewWindow::Shown::Image) << w->factsText().toStdString();
        const QImage shot = w->grab().toImage();
        EXPECT_TRUE(oddFilesIsBlue(shot.pixelColor(shot.width() / 2, shot.height() / 2))) << "the picture, on screen";
    }
    // Deleted behind the program's back after it became an Object.
    ZEVItemView* gone = viewTitled(QStringLiteral("gone.txt"));
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(QFile::remove(home + "/gone.txt"));
    ZEVPreviewWindow* w = previewByHand(gone);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("gone.txt"));
    EXPECT_TRUE(w->factsText().contains("The file cannot be found.")) << w->factsText().toStdString();

    key(Qt::Key_Space);
    pump();
    EXPECT_FALSE(window()->siPreviewPanelVisible());
}

// A web page saved as a file previews as its words, as a browser shows them, not its markup.
TEST_F(PreviewOddFiles, AWebPageFileShowsItsWordsAndNotItsMarkup)
{
    start();
    const QString page = writeOddFile("harbour.html",
                                      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Trip</title>"
                                      "<style>p { color: red }</style><script>var hidden = 1;</script></head>"
                                      "<body><h1>Harbour days</h1><p>Boats &amp; gulls \xc3\xa0 l\xe2\x80\x99" "aube</p></body></html>");
    addFiles({page}, 1.5);
    pump();
    ZEVItemView* v = viewTitled(QStringLiteral("harbour.html"));
    ASSERT_NE(v, nullptr);
    ZEVPreviewWindow* w = previewByHand(v);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->shown(), ZEVPreviewWindow::Shown::Text) << w->factsText().toStdString();
    const QString text = w->shownText();
    EXPECT_TRUE(text.contains(QStringLiteral("Harbour days"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Boats & gulls \xc3\xa0 l\xe2\x80\x99" "aube"))) << text.toStdString();
    for (const char* markup : {"<", "&amp;", "color", "hidden"})
        EXPECT_FALSE(text.contains(QLatin1String(markup))) << markup << " in " << text.toStdString();
    key(Qt::Key_Space);
    pump();
    EXPECT_FALSE(window()->siPreviewPanelVisible());
}

} // namespace
} // namespace e2e
