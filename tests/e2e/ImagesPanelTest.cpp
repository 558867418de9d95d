// The Images panel at work in the running program: a row clicked and Test pressed shows that
// picture over the whole screen on its colour, Down shows the next, Escape ends the test and the
// pointer shows again; a PNG on the clipboard pasted into the focused table becomes one image
// Object listed from now with its colour, selected; an image file the panel listed before and
// dropped again is recalled, not made again; the add panel lists the images it is given and
// refuses anything else, opens a folder typed in it and counts neither a folder nor a missing
// name as an image, and a folder named like a picture is none; a photo too large to decode whole
// still shows its picture and makes a Channel. Files named like pictures that are none are told
// and left out; a picture that cannot be drawn shows its colour alone in the preview; the preview
// keeps its side of the panel after a Remove; a picture the full disk could not list is not
// selected as come; a listed picture deleted since is told as gone when it would start a Channel.

#include "tests/e2e/E2EFixture.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PipeRescue.h"
#include "tests/e2e/TextsDrawn.h"

#include "desk/data/ZEVItemData.h"
#include "objects/view/ZEVItemView.h"
#include "inspectors/table/ZEVTableView.h"
#include "inspectors/icons/ZEVIconViewer.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/ZEVTransferQueue.h"
#include "app/widgets/ZEVFilePanel.h"
#include "desk/model/ZEVItemClass.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "engine/store/KELChercheurDe.h"
#include "app/menu/KELMainMenu.h"
#include "inspectors/channels/ZEVChannelAddPanel.h"
#include "inspectors/channels/ZEVChannelColorView.h"
#include "inspectors/channels/ZEVChannelPanelControls.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "inspectors/images/ZEVBackTableView.h"
#include "inspectors/images/ZEVBackView.h"
#include "inspectors/images/ZEVBackViewer.h"
#include "inspectors/links/ZEVLinkViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "ruler/ZEVRulerViewbar.h"
#include "platform/sound/Sound.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QBuffer>
#include <QtEndian>
#include <QImageReader>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QLabel>
#include <QAbstractItemView>
#include <QWheelEvent>
#include <QMenu>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace e2e {
namespace {

using tallomer::test::whenModalRuns;


class ImagesPanel : public E2EWithSound<RecordingSound> {
protected:
    ZEVBackViewer* images() const
    {
        return dynamic_cast<ZEVBackViewer*>(space()->viewerForEntityClassName("ZEVBackViewer"));
    }
    ZEVBackTableView* table() const { return images() ? images()->backTableView() : nullptr; }
    static QColor couleur(int i) { return QColor::fromHsv(i * 100 % 360, 220, 200); }
    QString png(const QString& name, const QColor& c)
    {
        const QString path = home + "/" + name;
        QImage image(160, 100, QImage::Format_RGB32);
        image.fill(c);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Images listed in the panel of the current Channel for a week, each on its PNG.
    void semer(int n)
    {
        const KELId canal = space()->currentChannelInt();
        KELI* identity = space()->channelForIdentityInt(canal);
        KELICurseur* now = space()->nowCurseur();
        ZEVItemClass* items = space()->itemClassForCurseur(now);
        ASSERT_TRUE(identity && items);
        for (int i = 0; i < n; ++i) {
            const QString path = png(QStringLiteral("seed%1.png").arg(i), couleur(i));
            KELI* o = items->creerItemWithChannelInt(canal, QFileInfo(path).fileName().toStdString(), "file", "png", 0);
            ASSERT_NE(o, nullptr);
            o->setChannelInt(canal);
            ASSERT_TRUE(ZEVItemData::Current().createFileURL(path, QUrl(), o));
            KELServeurDeLiens::CreerLienRelInt(KELRELATION_IMAGE_COLOR, o, space()->defaultColorItem(),
                                               KELDateToujours, KELDateOuverte, now);
            KELServeurDeLiens::CreerLienRelInt(KELRELATION_BACK_VIEWER, identity, o, now->now() - 7 * 86400.0,
                                               KELDateOuverte, now);
            seeded.push_back(o);
        }
        advance(1.0);
    }
    // The panel's Add button pressed over a folder "pics" holding red.png and a folder named like a
    // picture, with the panel's name field.
    struct AddPanelOnPics {
        QString pics, red;
        QFileDialog* panel = nullptr;
        QLineEdit* typed = nullptr;
    };
    void openAddPanelOnPics(AddPanelOnPics& a)
    {
        startWithTheBar();
        openAndFocus();
        a.pics = home + "/pics";
        QDir().mkpath(a.pics + "/folder.png");
        a.red = png("pics/red.png", Qt::red);
        click(images()->inspectViewIfBuilt()->btnAdd());
        pump();
        a.panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(a.panel, nullptr);
        a.typed = a.panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(a.typed, nullptr);
    }
    // Opened from its bar button, its table given the keys by a click below the rows.
    void openAndFocus()
    {
        auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
        ASSERT_NE(bar, nullptr);
        click(bar->buttonForEntityInt(KELENTITY_BACK_VIEWER));
        advance(1.0);
        ASSERT_NE(table(), nullptr);
        ASSERT_TRUE(table()->isVisible());
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                          QPoint(table()->viewport()->width() / 2, table()->viewport()->height() - 4));
        pump();
        ASSERT_TRUE(images()->siFirstResponder());
    }
    void clickRow(int row)
    {
        const QRect cell = table()->visualRect(table()->tableModel()->index(row, 4));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 20, cell.top() + 20));
        pump();
    }
    QColor screenCentre() const
    {
        QWidget* w = images()->test().window();
        return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2);
    }
    static bool proche(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
    }
    // The Images presences of the home Channel, and the colour links, of an Object.
    Rows presences(KELId id) const
    {
        return sql(database(), "SELECT DATE_IN, DATE_OUT FROM ZEVLETS WHERE RELATION = 1000167 AND PARENT_ZEVLET = " +
                                   std::to_string(kHome) + " AND CHILD_ZEVLET = " + std::to_string(id) +
                                   " ORDER BY DATE_IN");
    }
    Rows colours(KELId id) const
    {
        return sql(database(), "SELECT CHILD_ZEVLET FROM ZEVLETS WHERE RELATION = 1000257 AND PARENT_ZEVLET = " +
                                   std::to_string(id));
    }
    // The file typed in the panel's + panel, with Return.
    void addThroughPanel(const QString& path)
    {
        click(images()->inspectViewIfBuilt()->btnAdd());
        pump();
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(panel, nullptr);
        auto* typed = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(typed, nullptr);
        QTest::keyClicks(typed, path);
        QTest::keyClick(typed, Qt::Key_Return);
        advance(1.0);
    }
    // The files dragged from elsewhere and dropped at the table's top.
    void dropOnTable(const QList<QUrl>& urls)
    {
        QMimeData dragged;
        dragged.setUrls(urls);
        const QPoint at(table()->viewport()->width() / 2, 10);
        DragOver(table()->viewport(), &dragged, Qt::CopyAction | Qt::LinkAction).enterDrop(at);
        advance(1.0);
    }
    // A PNG of the size whose bytes are cut to `keep` (all of them for -1).
    QString pngCut(const QString& name, QSize size, qsizetype keep)
    {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QFile f(home + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(keep < 0 ? bytes : bytes.left(keep));
        return f.fileName();
    }
    std::vector<KELI*> seeded;
    Rows listed() const
    {
        return sql(database(), "SELECT DISTINCT CHILD_ZEVLET FROM ZEVLETS WHERE RELATION = 1000167 AND PARENT_ZEVLET = " +
                                   std::to_string(kHome));
    }
};

TEST_F(ImagesPanel, TestShowsTheRowsPictureFullScreenDownTheNextAndEscapeEndsIt)
{
    startWithTheBar();
    semer(3);
    openAndFocus();
    ASSERT_EQ(table()->numberOfRows(), 3);
    clickRow(0);
    ASSERT_EQ(table()->selectionModel()->selectedRows().size(), 1);
    KELI* first = table()->element(0)->item;
    const int premier = QFileInfo(ZEVItemData::Current().fileUrlForItem(first)).baseName().back().digitValue();
    click(images()->backView()->btnTestImage());
    advance(0.5);
    ZEVBackTestWindow* w = images()->test().window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_TRUE(proche(screenCentre(), couleur(premier))) << screenCentre().name().toStdString();
    EXPECT_TRUE(space()->siNSCursorHidden());

    // Down moves the table's selection and the picture follows.
    key(Qt::Key_Down);
    advance(0.2);
    ASSERT_TRUE(w->isVisible());
    ASSERT_EQ(table()->selectionModel()->selectedRows().first().row(), 1);
    KELI* second = table()->element(1)->item;
    const int deuxieme = QFileInfo(ZEVItemData::Current().fileUrlForItem(second)).baseName().back().digitValue();
    EXPECT_TRUE(proche(screenCentre(), couleur(deuxieme))) << screenCentre().name().toStdString();

    key(Qt::Key_Escape);
    advance(0.2);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(space()->siNSCursorHidden()) << "the pointer shows again";
    EXPECT_TRUE(images()->backClass().existingBackObjectForItem(first)->backImage().isNull());
    EXPECT_TRUE(images()->backClass().existingBackObjectForItem(second)->backImage().isNull());

    // Closing the panel ends a test too.
    click(images()->backView()->btnTestImage());
    advance(0.5);
    ASSERT_TRUE(w->isVisible());
    images()->buttonInspectCancel();
    advance(1.0);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ImagesPanel, NewSpaceAcceptedStartsABackgroundOnACopyOfThePictureAndThePanelCloses)
{
    startWithTheBar();
    semer(1);
    openAndFocus();
    clickRow(0);
    KELI* image = table()->element(0)->item;
    const QString original = ZEVItemData::Current().fileUrlForItem(image);
    const auto backgrounds = [this] {
        return sql(database(), "SELECT CHILD_ZEVLET, DATE_IN FROM ZEVLETS WHERE RELATION = 1000172 AND DATE_IN < "
                               "4503599627370497.0 AND PARENT_ZEVLET = " + std::to_string(kHome) + " ORDER BY DATE_IN");
    };
    const std::size_t before = backgrounds().size();
    bool panel = false;
    whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
        panel = true;
        EXPECT_EQ(p->nameField()->text(), QStringLiteral("seed0.png")) << "the image's title";
        QTest::keyClick(p->nameField(), Qt::Key_Return);
    });
    click(images()->backView()->btnSetAsDesktopWallpaper());
    ASSERT_TRUE(panel);
    advance(5.0);
    const Rows after = backgrounds();
    ASSERT_EQ(after.size(), before + 1);
    const std::string made = after.at(after.size() - 1, 0);
    EXPECT_NE(made, std::to_string(image->idInt())) << "a new Object of its own";
    const QString copy = storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" + q(made) + "/seed0.png";
    ASSERT_TRUE(QFile::exists(copy)) << copy.toStdString();
    QFile a(copy), b(original);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll()) << "a copy of the picture";
    EXPECT_FALSE(table() && table()->isVisible()) << "the panel closed after the YES";
}

TEST_F(ImagesPanel, NewChannelAndNewSpaceHandThePanelsTheImageItsScaleAndNameAndACancelKeepsThePanel)
{
    startWithTheBar();
    semer(1);
    // An image with no title of its own.
    KELI* untitled = nullptr;
    {
        const QString path = png(QStringLiteral("plain.png"), couleur(3));
        const KELId canal = space()->currentChannelInt();
        KELICurseur* now = space()->nowCurseur();
        untitled = space()->itemClassForCurseur(now)->creerItemWithChannelInt(canal, "", "file", "png", 0);
        ASSERT_NE(untitled, nullptr);
        untitled->setChannelInt(canal);
        ASSERT_TRUE(ZEVItemData::Current().createFileURL(path, QUrl(), untitled));
        KELServeurDeLiens::CreerLienRelInt(KELRELATION_BACK_VIEWER, space()->channelForIdentityInt(canal), untitled,
                                           now->now() - 3600.0, KELDateOuverte, now);
        advance(1.0);
    }
    openAndFocus();
    ASSERT_EQ(table()->numberOfRows(), 2);
    const int titled = table()->element(0)->item == untitled ? 1 : 0;
    clickRow(titled);
    ZEVBackView* v = images()->backView();
    // The second scale chosen in the pop-up reaches the Channel's panel.
    QComboBox* size = v->btnImageSize();
    ASSERT_TRUE(size->isVisible());
    size->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(size, Qt::Key_Down);
    ASSERT_EQ(size->currentIndex(), 1);
    const long scale = size->itemData(1).toLongLong();
    const std::size_t identities = space()->allIdentities().size();
    bool shown = false;
    whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
        shown = true;
        EXPECT_EQ(p->kind(), ZEVChannelAddPanel::Kind::Channel);
        EXPECT_EQ(p->nameField()->text(), QStringLiteral("Channel %1").arg(identities + 1)) << "no Channel name given";
        EXPECT_EQ(p->spaceField()->text(), QStringLiteral("seed0.png"));
        EXPECT_EQ(p->controls()->scaleInt(), scale);
        // What the pop-up named is what the panel shows.
        EXPECT_EQ(size->currentText(), QStringLiteral("Fill"));
        EXPECT_TRUE(p->controls()->fillButton()->isChecked());
        QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
    });
    click(v->btnSetAsNewChannel());
    ASSERT_TRUE(shown);
    advance(1.0);
    EXPECT_EQ(space()->allIdentities().size(), identities);
    EXPECT_TRUE(table() && table()->isVisible()) << "a cancelled panel leaves the Images panel open";

    // An untitled image's new Space is "New Space"; cancelled too, the panel stays.
    clickRow(1 - titled);
    ASSERT_EQ(table()->element(1 - titled)->item, untitled);
    shown = false;
    whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
        shown = true;
        EXPECT_EQ(p->kind(), ZEVChannelAddPanel::Kind::Space);
        EXPECT_EQ(p->nameField()->text(), QStringLiteral("New Space"));
        QTest::keyClick(p, Qt::Key_Escape);
    });
    click(v->btnSetAsDesktopWallpaper());
    ASSERT_TRUE(shown);
    advance(1.0);
    EXPECT_TRUE(table() && table()->isVisible());
}

// A listed picture deleted since: New Channel and New Space refuse it, saying its file is gone
// rather than that it is no picture, and make nothing.
TEST_F(ImagesPanel, NewChannelOrSpaceOfAPictureDeletedSinceSaysItsFileIsGone)
{
    startWithTheBar();
    semer(2);
    ASSERT_TRUE(QFile::remove(home + "/seed0.png"));
    openAndFocus();
    ASSERT_EQ(table()->numberOfRows(), 2);
    const int gone = table()->element(0)->item == seeded[0] ? 0 : 1;
    clickRow(gone);
    ZEVBackView* v = images()->backView();
    const std::size_t identities = space()->allIdentities().size();
    const Rows backgrounds = sql(database(), "SELECT COUNT(*) FROM ZEVLETS WHERE RELATION = 1000172");
    for (QPushButton* button : {v->btnSetAsNewChannel(), v->btnSetAsDesktopWallpaper()}) {
        alerts.clear();
        click(button);
        advance(0.5);
        ASSERT_EQ(alerts.size(), 1u) << button->text().toStdString();
        EXPECT_EQ(alerts[0].message, QStringLiteral("\"seed0.png\" cannot be used as a background."));
        EXPECT_TRUE(alerts[0].informative.contains("moved, renamed or deleted")) << alerts[0].informative.toStdString();
        EXPECT_FALSE(alerts[0].informative.contains("not a picture")) << alerts[0].informative.toStdString();
    }

    // One shown while its file was there and deleted afterwards is told alike.
    clickRow(1 - gone);
    ASSERT_TRUE(QFile::remove(home + "/seed1.png"));
    alerts.clear();
    click(v->btnSetAsDesktopWallpaper());
    advance(0.5);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("\"seed1.png\" cannot be used as a background."));
    EXPECT_TRUE(alerts[0].informative.contains("moved, renamed or deleted")) << alerts[0].informative.toStdString();

    EXPECT_EQ(space()->allIdentities().size(), identities);
    EXPECT_EQ(sql(database(), "SELECT COUNT(*) FROM ZEVLETS WHERE RELATION = 1000172").at(0, 0), backgrounds.at(0, 0));
}

// A listed PNG cut short since keeps its size in its header but has no pixels to draw: New Channel
// and New Space refuse it as a picture cut short instead of opening their panel on an empty
// preview and starting a background of its colour alone; a good picture beside it still opens the
// panel.
TEST_F(ImagesPanel, NewChannelOrSpaceOfAPictureCutShortIsToldAndMakesNothing)
{
    startWithTheBar();
    openAndFocus();
    const QString whole = pngCut("cutshort.png", QSize(300, 200), -1);
    dropOnTable({QUrl::fromLocalFile(png("fine.png", Qt::cyan)), QUrl::fromLocalFile(whole)});
    ASSERT_EQ(table()->numberOfRows(), 2);
    pngCut("cutshort.png", QSize(300, 200), QFileInfo(whole).size() / 2);
    const std::string cutId = liveObjectsTitled("cutshort.png").at(0, 0);
    const int cut = table()->element(0)->item->idTxt() == cutId ? 0 : 1;
    clickRow(cut);
    ZEVBackView* v = images()->backView();
    const std::size_t identities = space()->allIdentities().size();
    const auto backgrounds = [this] { return sql(database(), "SELECT COUNT(*) FROM ZEVLETS WHERE RELATION = 1000172"); };
    const Rows before = backgrounds();
    int panels = 0;
    for (QPushButton* button : {v->btnSetAsNewChannel(), v->btnSetAsDesktopWallpaper()}) {
        alerts.clear();
        // A panel that opens is cancelled and counted; the watch ends with the button's turn.
        QObject watch;
        whenModalRuns<ZEVChannelAddPanel>(&watch, [&](ZEVChannelAddPanel* p) {
            ++panels;
            QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
        });
        click(button);
        advance(0.5);
        ASSERT_EQ(alerts.size(), 1u) << button->text().toStdString();
        EXPECT_EQ(alerts[0].message, QStringLiteral("\"cutshort.png\" cannot be used as a background."));
        EXPECT_EQ(alerts[0].informative,
                  QStringLiteral("Its file is cut short: only part of the picture is there. Choose another picture."));
    }
    EXPECT_EQ(panels, 0) << "a panel opened on a picture that cannot be drawn";
    EXPECT_EQ(space()->allIdentities().size(), identities);
    EXPECT_EQ(backgrounds().at(0, 0), before.at(0, 0));
    EXPECT_TRUE(table() && table()->isVisible()) << "the Images panel stays open";

    // The good picture beside it still opens the panel.
    clickRow(1 - cut);
    bool shown = false;
    whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
        shown = true;
        QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
    });
    click(v->btnSetAsDesktopWallpaper());
    advance(0.5);
    EXPECT_TRUE(shown);
}

TEST_F(ImagesPanel, APngPastedIntoTheTableIsOneImageListedFromNowWithItsColourAndSelected)
{
    startWithTheBar();
    openAndFocus();
    QByteArray bytes;
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&b, "PNG"));
    }
    auto data = std::make_unique<QMimeData>();
    data->setData("image/png", bytes);
    QGuiApplication::clipboard()->setMimeData(data.release());
    const KELDate now = space()->nowCurseur()->now();
    key(Qt::Key_V, Qt::ControlModifier);
    advance(1.0);

    const Rows l = listed();
    ASSERT_EQ(l.size(), 1u);
    const KELId id = std::stoull(l.at(0, 0));
    const Rows p = presences(id);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NEAR(std::stod(p.at(0, 0)), now, 2.0);
    EXPECT_EQ(colours(id).size(), 1u);
    const std::vector<KELI*> selected = space()->selections().selectedIconItems();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front()->idInt(), id);
    const QString file = ZEVItemData::Current().fileUrlForItem(selected.front());
    EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(table()->numberOfRows(), 1);
    EXPECT_EQ(sound.beeps, 0);

    // A paste of nothing the panel takes: a beep and the selection stays.
    auto text = std::make_unique<QMimeData>();
    text->setText("not a picture");
    QGuiApplication::clipboard()->setMimeData(text.release());
    key(Qt::Key_V, Qt::ControlModifier);
    advance(1.0);
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_EQ(space()->selections().selectedIconItems(), selected);
    EXPECT_EQ(listed().size(), 1u);
}

TEST_F(ImagesPanel, AListedImageFileDroppedAgainIsRecalledAndTheAddPanelTakesImagesOnly)
{
    startWithTheBar();
    openAndFocus();
    const QString path = png("dropped.png", Qt::cyan);
    auto drop = [&] {
        QMimeData dragged;
        dragged.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at(table()->viewport()->width() / 2, 10);
        const DragOver drag(table()->viewport(), &dragged, Qt::CopyAction | Qt::LinkAction);
        EXPECT_EQ(drag.enter(at).action, Qt::LinkAction);
        drag.move(at);
        drag.drop(at);
        advance(1.0);
    };
    // In the links mode what comes is selected as nodes.
    click(images()->inspectViewIfBuilt()->btnFrontMode(3));
    advance(0.5);
    drop();
    ASSERT_EQ(listed().size(), 1u);
    const KELId id = std::stoull(listed().at(0, 0));
    KELI* item = KELServeurDeLiens::LienForInt(id, space()->nowCurseur());
    EXPECT_TRUE(space()->selections().isNodeSelectedForItem(item));
    advance(60.0);
    images()->backClass().releaseBacksForItems({item});
    advance(1.0);
    ASSERT_FALSE(images()->backClass().isItemActif(item));
    drop();
    EXPECT_EQ(listed().size(), 1u) << "no second Object";
    EXPECT_TRUE(images()->backClass().isItemActif(item));
    EXPECT_EQ(presences(id).size(), 2u) << "the old presence and the recalled one";
    EXPECT_EQ(colours(id).size(), 1u) << "its colour kept";

    // The add panel: an image comes, a text file does not.
    auto choose = [&](const QString& chosen, const char* prompt) {
        click(images()->inspectViewIfBuilt()->btnAdd());
        pump();
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowTitle(), QString::fromUtf8("Add Images\u2026"));
        auto* typed = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(typed, nullptr);
        QTest::keyClicks(typed, chosen);
        advance(0.2);
        if (prompt) {
            EXPECT_EQ(panel->labelText(QFileDialog::Accept), prompt);
        }
        QTest::keyClick(typed, Qt::Key_Return);
        advance(1.0);
    };
    choose(png("chosen.png", Qt::yellow), "Add 1 Image");
    EXPECT_EQ(listed().size(), 2u);
    QFile text(home + "/notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("notes");
    text.close();
    const int beeps = sound.beeps;
    choose(text.fileName(), nullptr);
    EXPECT_EQ(listed().size(), 2u) << "a text file is no image";
    EXPECT_EQ(sound.beeps, beeps + 1);
}

// Files named like pictures that hold none (text, nothing, a header cut off) are told, by name,
// and listed nowhere; the pictures dropped with them come.
TEST_F(ImagesPanel, FilesNamedLikePicturesThatAreNoneAreToldAndLeftOut)
{
    startWithTheBar();
    openAndFocus();
    const QString good = png("good.png", Qt::cyan);
    const QString text = home + "/text.png";
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello, this is no picture");
    f.close();
    const QString empty = pngCut("empty.jpg", QSize(10, 10), 0);
    const QString cut = pngCut("cut.png", QSize(10, 10), 12);
    alerts.clear();

    dropOnTable({QUrl::fromLocalFile(text), QUrl::fromLocalFile(good), QUrl::fromLocalFile(empty),
                 QUrl::fromLocalFile(cut)});
    ASSERT_EQ(listed().size(), 1u) << "only the picture is listed";
    EXPECT_EQ(liveObjectsTitled("good.png").size(), 1u);
    for (const char* none : {"text.png", "empty.jpg", "cut.png"})
        EXPECT_TRUE(liveObjectsTitled(none).empty()) << none;
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "3 files cannot be added to the Images Window.");
    EXPECT_EQ(alerts[0].informative, "They are not pictures Tallomer can read: text.png, empty.jpg, cut.png.");

    // One chosen in the add panel is told by its name.
    addThroughPanel(text);
    EXPECT_EQ(listed().size(), 1u);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].message, "\"text.png\" cannot be added to the Images Window.");
    EXPECT_EQ(alerts[1].informative, "It is not a picture Tallomer can read.");
}

// Pictures whose files stop before their end still tell their size in their headers: a PNG and a
// JPEG cut short were listed as pictures, drawn as a broken sign or half grey, and refused only
// once made a background. Dropped or chosen, they are told by name and listed nowhere, and the
// whole picture dropped with them comes.
TEST_F(ImagesPanel, PicturesCutShortAreToldAndLeftOutAsThePicturesTheyCannotBe)
{
    startWithTheBar();
    openAndFocus();
    const QString good = png("good.png", Qt::cyan);
    const QString whole = pngCut("half.png", QSize(300, 200), -1);
    const QString half = pngCut("half.png", QSize(300, 200), QFileInfo(whole).size() / 2);
    QImage photo(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 5 % 256, y * 11 % 256, (x + y) % 256));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(photo.save(&buffer, "JPG", 90));
    }
    QFile cutJpeg(home + "/photo.jpg");
    ASSERT_TRUE(cutJpeg.open(QIODevice::WriteOnly));
    cutJpeg.write(jpeg.left(jpeg.size() * 2 / 3));
    cutJpeg.close();
    ASSERT_GT(QImageReader(half).size().width(), 0) << "the cut PNG still tells its size";
    ASSERT_GT(QImageReader(cutJpeg.fileName()).size().width(), 0) << "the cut JPEG still tells its size";
    alerts.clear();

    dropOnTable({QUrl::fromLocalFile(half), QUrl::fromLocalFile(good), QUrl::fromLocalFile(cutJpeg.fileName())});
    ASSERT_EQ(listed().size(), 1u) << "only the whole picture is listed";
    EXPECT_EQ(liveObjectsTitled("good.png").size(), 1u);
    for (const char* cut : {"half.png", "photo.jpg"})
        EXPECT_TRUE(liveObjectsTitled(cut).empty()) << cut;
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "2 files cannot be added to the Images Window.");
    EXPECT_EQ(alerts[0].informative, "They are not pictures Tallomer can read: half.png, photo.jpg.");

    // One chosen in the add panel is told by its name; once whole again it is taken.
    addThroughPanel(half);
    EXPECT_EQ(listed().size(), 1u);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].message, "\"half.png\" cannot be added to the Images Window.");
    pngCut("half.png", QSize(300, 200), -1);
    addThroughPanel(half);
    EXPECT_EQ(listed().size(), 2u);
    EXPECT_EQ(liveObjectsTitled("half.png").size(), 1u);
    EXPECT_EQ(alerts.size(), 2u);
}

// The add panel pointed at /proc by a typed path lists its files, /proc/kmsg among them, and
// closes: the kernel's log waits for its next message when read, so its type is told by its name,
// never by its bytes.
TEST_F(ImagesPanel, TheAddPanelTypedIntoProcListsTheKernelsLogAndCloses)
{
    if (!QFileInfo(QStringLiteral("/proc/kmsg")).isReadable() || !QFileInfo(QStringLiteral("/dev/kmsg")).isWritable())
        GTEST_SKIP() << "the kernel's log cannot be read here";
    // Should the log be opened, a reader of it waits with it open: seen among this process's open
    // files, it is woken by a message written to the log, so that the test fails instead of
    // hanging. Whether it was read is told by that, not by how long the test took.
    auto kmsgOpenHere = [] {
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == QLatin1String("/proc/kmsg"))
                return true;
        return false;
    };
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool woken = false;
    std::thread rescue([&] {
        std::unique_lock<std::mutex> lock(m);
        while (!cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; }))
            if (kmsgOpenHere()) {
                woken = true;
                if (QFile log(QStringLiteral("/dev/kmsg")); log.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                    log.write("tallomer test: wakes a reader of /proc/kmsg\n");
            }
    });
    auto stopRescue = [&] {
        {
            const std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        cv.notify_all();
        if (rescue.joinable())
            rescue.join();
        return woken;
    };

    AddPanelOnPics a;
    openAddPanelOnPics(a);
    if (HasFatalFailure()) {
        stopRescue();
        return;
    }
    QPointer<QFileDialog> panel = a.panel;
    QTest::keyClicks(a.typed, QStringLiteral("/proc/"));
    auto* files = panel->findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(pumpUntil([&] {
        const QModelIndex kmsg = files->index(QStringLiteral("/proc/kmsg"));
        return kmsg.isValid() && !files->type(kmsg).isEmpty();
    })) << "the panel never told the kernel's log's type";
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_TRUE(pumpUntil([&] { return panel.isNull(); })) << "the panel did not close";
    EXPECT_FALSE(stopRescue()) << "/proc/kmsg was read";
}

// A named pipe named like a picture, dropped with a picture, is told as no picture without being
// opened: opened, it would hold the whole program until something wrote to it.
TEST_F(ImagesPanel, ANamedPipeNamedLikeAPictureIsToldAndLeftOutWithoutHoldingTheProgram)
{
    startWithTheBar();
    openAndFocus();
    const QString good = png("good.png", Qt::cyan);
    const QString pipe = home + "/stream.png";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    tallomer::test::PipeRescue rescue({pipe});
    alerts.clear();

    dropOnTable({QUrl::fromLocalFile(pipe), QUrl::fromLocalFile(good)});
    EXPECT_FALSE(rescue.stop()) << "the named pipe was opened";
    ASSERT_EQ(listed().size(), 1u) << "only the picture is listed";
    EXPECT_EQ(liveObjectsTitled("good.png").size(), 1u);
    EXPECT_TRUE(liveObjectsTitled("stream.png").empty());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "\"stream.png\" cannot be added to the Images Window.");
    EXPECT_EQ(alerts[0].informative, "It is not a picture Tallomer can read.");
}

// A picture dropped while the disk has no room for its place in the list is not told as come:
// nothing is listed or selected and the user hears of the disk; the same drop with room lists it
// once, with its colour.
TEST_F(ImagesPanel, APictureDroppedOnAFullDiskIsNotToldAsCome)
{
    startWithTheBar();
    openAndFocus();
    const QString path = png("full.png", Qt::magenta);
    alerts.clear();
    Sqlite& db = KELChercheurDe::ZevDataBase();
    ASSERT_TRUE(db.executeNonQuery("CREATE TEMP TRIGGER plein BEFORE INSERT ON ZEVLETS WHEN NEW.RELATION = 1000167 "
                                   "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    dropOnTable({QUrl::fromLocalFile(path)});
    ASSERT_TRUE(db.executeNonQuery("DROP TRIGGER temp.plein;"));
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(std::count_if(alerts.begin(), alerts.end(),
                            [](const ZEVAlertRequest& r) { return r.message == "Your changes could not be saved."; }),
              1);
    EXPECT_TRUE(space()->selections().selectedIconItems().empty()) << "an image no list shows was selected";
    EXPECT_EQ(table()->numberOfRows(), 0);

    dropOnTable({QUrl::fromLocalFile(path)});
    ASSERT_EQ(listed().size(), 1u);
    EXPECT_EQ(liveObjectsTitled("full.png").size(), 1u) << "one Object for the file";
    EXPECT_EQ(colours(std::stoull(listed().at(0, 0))).size(), 1u) << "with its colour";
    EXPECT_EQ(space()->selections().selectedIconItems().size(), 1u);
}

// A picture whole to its end whose pixels are spoiled is listed with its broken mark; chosen after
// another, the preview shows its colour alone, and its row menu the file's icon, not the other's
// picture.
TEST_F(ImagesPanel, APictureThatCannotBeDrawnShowsItsColourAloneInThePreview)
{
    startWithTheBar();
    openAndFocus();
    const QString half = pngCut("half.png", QSize(300, 200), -1);
    {
        // Its first compressed pixels overwritten inside their chunk: every chunk keeps its length.
        QFile f(half);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray bytes = f.readAll();
        const qsizetype data = bytes.indexOf("IDAT") + 4;
        ASSERT_GT(data, 8);
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + data - 8);
        ASSERT_GT(length, 64u);
        f.seek(data + 16);
        f.write(QByteArray(int(length) - 32, '\xA5'));
    }
    ASSERT_FALSE(ZEVChannelPanelControls::siCutShortFile(half));
    ASSERT_TRUE(QImage(half).isNull()) << "the spoiled picture still decodes";
    dropOnTable({QUrl::fromLocalFile(png("good.png", Qt::cyan)), QUrl::fromLocalFile(half)});
    ASSERT_EQ(table()->numberOfRows(), 2);
    int halfRow = -1;
    for (int row = 0; row < 2; ++row)
        if (liveObjectsTitled("half.png").at(0, 0) == table()->element(row)->item->idTxt())
            halfRow = row;
    ASSERT_GE(halfRow, 0);
    ZEVBackView* v = images()->backView();
    const QPoint centre = v->previewPane()->mapTo(v, v->backImageView()->geometry().center());
    const auto shown = [&] { return v->grab().toImage().pixelColor(centre); };
    clickRow(1 - halfRow);
    ASSERT_TRUE(pumpUntil([&] { return proche(shown(), Qt::cyan); })) << shown().name().toStdString();
    clickRow(halfRow);
    EXPECT_TRUE(pumpUntil([&] { return !proche(shown(), Qt::cyan); })) << "the preview kept the other picture";
    EXPECT_TRUE(images()->backClass().siThumbnailFailed(table()->element(halfRow)->item));

    // Its row menu's header shows no other image's picture either, after that image's own menu.
    const auto headerCentre = [&](int row) {
        const QRect cell = table()->visualRect(table()->tableModel()->index(row, 4));
        QMenu* m = rightClickIn(table(), QPoint(cell.right() - 20, cell.top() + 20));
        EXPECT_NE(m, nullptr);
        QAction* header = m ? ZEVMenuItemWithTag(m, ZEVRowTagHeader) : nullptr;
        const QImage picture = header ? header->icon().pixmap(48, 48).toImage() : QImage();
        if (m)
            m->close();
        pump();
        return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    ASSERT_TRUE(proche(headerCentre(1 - halfRow), Qt::cyan));
    const QColor header = headerCentre(halfRow);
    EXPECT_TRUE(header.isValid()) << "no picture at all";
    EXPECT_FALSE(proche(header, Qt::cyan)) << "the header shows the other image's picture";
}

// The preview keeps its side of the panel whatever the count reads: right after an image is
// removed the preview and its Test button are still where a click finds them, and the one chosen
// next shows in it.
TEST_F(ImagesPanel, AfterARemoveThePreviewStillShowsBesideTheTable)
{
    startWithTheBar();
    semer(3);
    openAndFocus();
    clickRow(0);
    chooseMenuItemTitled(KELMainMenu::kMenuObject, QStringLiteral("Remove 1 Image Object"));
    advance(1.0);
    ASSERT_EQ(table()->numberOfRows(), 2);
    ZEVBackView* v = images()->backView();
    const QPoint centre = v->previewPane()->mapTo(v, v->backImageView()->geometry().center());
    QWidget* found = v->childAt(centre);
    EXPECT_TRUE(found && v->previewPane()->isAncestorOf(found)) << "the table lies over the preview";
    QPushButton* test = v->btnTestImage();
    EXPECT_EQ(v->childAt(test->mapTo(v, test->rect().center())), test);

    clickRow(1);
    KELI* chosen = table()->element(1)->item;
    const QColor expected = couleur(int(std::find(seeded.begin(), seeded.end(), chosen) - seeded.begin()));
    EXPECT_TRUE(pumpUntil([&] { return proche(v->grab().toImage().pixelColor(centre), expected); }))
        << "the preview shows " << v->grab().toImage().pixelColor(centre).name().toStdString();
}

TEST_F(ImagesPanel, APastedPictureThatCannotBeWrittenLeavesNoObjectAndDoesNotCount)
{
    startWithTheBar();
    openAndFocus();
    ZEVItemSet set;
    EXPECT_FALSE(images()->_addPDFImages({ZEVPastedPdf{QByteArray(), QStringLiteral("unwritable")}}, set));
    EXPECT_TRUE(set.empty());
    advance(1.0);
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(liveObjectsTitled("unwritable").empty()) << "the Object went with its picture";
}

TEST_F(ImagesPanel, TheObjectMenuOffersNoDuplicateAndItsAddImagesPanelTurnsItsWheelIntoTime)
{
    startWithTheBar();
    semer(1);
    openAndFocus();
    clickRow(0);
    // Duplicating images would do nothing: both items stay off.
    QMenu* object = openMenu(KELMainMenu::kMenuObject);
    ASSERT_NE(object, nullptr);
    QAction* handle = menuItemTagged(object, 4333);
    ASSERT_TRUE(handle && handle->menu());
    object->setActiveAction(handle);
    QTest::keyClick(object, Qt::Key_Right);
    pump();
    ASSERT_TRUE(handle->menu()->isVisible());
    int duplicates = 0;
    for (QAction* a : handle->menu()->actions())
        if (const long tag = long(a->property("tag").toLongLong()); tag == 24 || tag == 25) {
            ++duplicates;
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
    EXPECT_EQ(duplicates, 2);
    QTest::keyClick(handle->menu(), Qt::Key_Escape);
    QTest::keyClick(object, Qt::Key_Escape);
    pump();

    chooseMenuItemTitled(KELMainMenu::kMenuObject, QString::fromUtf8("Add Images\u2026"));
    pump();
    auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QString::fromUtf8("Add Images\u2026"));
    // The wheel over the panel's empty areas (its message) travels in time; its list keeps its own.
    auto* message = panel->findChild<QLabel*>(QStringLiteral("panelMessage"));
    ASSERT_NE(message, nullptr);
    KELICurseur* c = space()->actifCurseur();
    const KELDate in = c->nowIn();
    const KELDate out = c->nowOut();
    const QPoint at = message->rect().center();
    for (int turn = 0; turn < 3; ++turn) {
        QWheelEvent e(at, message->mapToGlobal(at), QPoint(), QPoint(-1200, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(message, &e);
        advance(0.1);
    }
    advance(1.0);
    EXPECT_TRUE(c->nowIn() != in || c->nowOut() != out) << "the wheel went to the time ruler";
    panel->reject();
    advance(0.5);
}

TEST_F(ImagesPanel, TheAddPanelOpensAFolderTypedInItInsteadOfClosingWithNothing)
{
    AddPanelOnPics a;
    ASSERT_NO_FATAL_FAILURE(openAddPanelOnPics(a));
    const QString &pics = a.pics, &red = a.red;
    QFileDialog* panel = a.panel;
    QLineEdit* typed = a.typed;
    // A folder typed, then one named like a picture, each with Return: the panel goes into it.
    for (const QString& folder : {pics, pics + "/folder.png"}) {
        // Set whole, as the panel's completion list would take a Return of its own.
        typed->setText(folder);
        QTest::keyClick(typed, Qt::Key_Return);
        advance(0.2);
        ASSERT_EQ(QApplication::activeModalWidget(), panel) << folder.toStdString();
        EXPECT_EQ(panel->directory().absolutePath(), folder);
    }
    EXPECT_TRUE(listed().empty());
    typed->setText(red);
    QTest::keyClick(typed, Qt::Key_Return);
    advance(1.0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(listed().size(), 1u) << "the picture chosen is listed";
}

TEST_F(ImagesPanel, TheAddPanelsButtonCountsNoFolderAndNoMissingNameAsAnImage)
{
    AddPanelOnPics a;
    ASSERT_NO_FATAL_FAILURE(openAddPanelOnPics(a));
    const QString &pics = a.pics, &red = a.red;
    QFileDialog* panel = a.panel;
    QLineEdit* typed = a.typed;
    const struct {
        QString named;
        const char* button;
    } cases[] = {{pics + "/folder.png", "Add"}, {pics + "/gone.png", "Add"}, {red, "Add 1 Image"}};
    for (const auto& [named, button] : cases) {
        typed->setText(named);
        advance(0.2);
        EXPECT_EQ(panel->labelText(QFileDialog::Accept), QString::fromUtf8(button)) << named.toStdString();
    }
    QTest::keyClick(panel, Qt::Key_Escape);
    advance(0.5);
}

TEST_F(ImagesPanel, AFolderNamedLikeAPictureDraggedOnTheTableIsRefused)
{
    startWithTheBar();
    openAndFocus();
    const QString pics = home + "/pics";
    QDir().mkpath(pics + "/folder.png");
    dropOnTable({QUrl::fromLocalFile(pics + "/folder.png")});
    // What the panel refuses falls to the desk below, where a folder is at home.
    EXPECT_TRUE(listed().empty()) << "no image listed";
}

TEST_F(ImagesPanel, APhotoTooLargeToDecodeWholeShowsItsPictureInItsRow)
{
    startWithTheBar();
    openAndFocus();
    // Larger than a whole decode may take (four bytes a pixel), as a JPEG decodes to any size.
    QImage photo(8200, 8200, QImage::Format_Grayscale8);
    photo.fill(QColor(70, 70, 70));
    const QString path = home + "/big.jpg";
    ASSERT_TRUE(photo.save(path, "JPG", 50));
    photo = QImage();
    addThroughPanel(path);
    ASSERT_EQ(listed().size(), 1u);
    ASSERT_EQ(table()->numberOfRows(), 1);
    const QRect cell = table()->visualRect(table()->tableModel()->index(0, 4));
    const QPoint centre = ZEVBackCellGeometry::imageRectForBounds(cell).center().toPoint();
    EXPECT_TRUE(pumpUntil([&] { return proche(table()->viewport()->grab().toImage().pixelColor(centre), QColor(70, 70, 70)); }))
        << "the row shows " << table()->viewport()->grab().toImage().pixelColor(centre).name().toStdString();

    // It can be a new Channel's background: the Channel's panel comes with it.
    const std::size_t told = alerts.size();
    clickRow(0);
    bool shown = false;
    whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
        shown = true;
        QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
    });
    click(images()->backView()->btnSetAsNewChannel());
    EXPECT_TRUE(shown);
    EXPECT_EQ(alerts.size(), told);
}

// A picture's name too long for its row: the row draws some of the name's start, the cut, and its
// end with the extension.
TEST_F(ImagesPanel, ALongNameIsDrawnCutInTheMiddleKeepingItsEnd)
{
    startWithTheBar();
    const KELId canal = space()->currentChannelInt();
    KELI* identity = space()->channelForIdentityInt(canal);
    KELICurseur* now = space()->nowCurseur();
    ZEVItemClass* items = space()->itemClassForCurseur(now);
    ASSERT_TRUE(identity && items);
    const QString name =
        QStringLiteral("the long summer holidays by the sea with all the family and friends ").repeated(2) +
        QStringLiteral("2024 evening.png");
    const QString path = png(name, couleur(1));
    KELI* o = items->creerItemWithChannelInt(canal, name.toStdString(), "file", "png", 0);
    ASSERT_NE(o, nullptr);
    o->setChannelInt(canal);
    ASSERT_TRUE(ZEVItemData::Current().createFileURL(path, QUrl(), o));
    KELServeurDeLiens::CreerLienRelInt(KELRELATION_BACK_VIEWER, identity, o, now->now() - 7 * 86400.0,
                                       KELDateOuverte, now);
    advance(1.0);
    openAndFocus();
    ASSERT_EQ(table()->numberOfRows(), 1);

    // The title's line: from its frame's top down to the colour's line below it.
    const QRect cell = table()->visualRect(table()->tableModel()->index(0, table()->imageColumn()));
    const QRectF interior = ZEVBackCellGeometry::textInterior(cell);
    const QRectF title = ZEVBackCellGeometry::titleFrame(interior, 0);
    const QRectF line(title.x(), title.y(), title.width(), ZEVBackCellGeometry::fillColorFrame(interior).top() - title.y());
    ASSERT_GT(QFontMetricsF(table()->font()).horizontalAdvance(name), title.width()) << "the name fits whole";
    EXPECT_TRUE(cutInTheMiddle(textDrawnIn(textsDrawnBy(table()->viewport()), line), name, 4));
}

TEST_F(ImagesPanel, ItsFindMenuSelectsTheImagesOfAHolder)
{
    startWithTheBar();
    semer(2);
    openAndFocus();
    space()->selections().deselectAllIcons();
    advance(0.5);
    ASSERT_TRUE(space()->selections().selectedIconItems().empty());
    // The pictures lie in the home, held by the system: its Find menu's item for those selects
    // both, as the Files panel's does for files.
    click(images()->inspectViewIfBuilt()->btnFind());
    QMenu* find = shownPopupMenu();
    ASSERT_NE(find, nullptr);
    QAction* system = menuItemTagged(find, 22002);
    ASSERT_TRUE(system && system->isEnabled());
    chooseInMenu(find, system);
    advance(0.5);
    EXPECT_EQ(space()->selections().selectedIconItems().size(), 2u);
    // The items for the program's own folders and for external volumes find none of them.
    for (const long tag : {22001L, 22003L}) {
        click(images()->inspectViewIfBuilt()->btnFind());
        find = shownPopupMenu();
        ASSERT_NE(find, nullptr);
        chooseInMenu(find, menuItemTagged(find, tag));
        advance(0.5);
        EXPECT_TRUE(space()->selections().selectedIconItems().empty()) << tag;
    }
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// A PDF is a picture the panel lists and previews: its New Space… opens the panel on its page,
// as for any other picture, instead of refusing it as no picture.
TEST_F(ImagesPanel, APdfImagesNewSpaceOpensThePanelOnItsPageAndStartsTheBackground)
{
    startWithTheBar();
    openAndFocus();
    const QString pdf = home + "/Red page.pdf";
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QSizeF(160, 90), QPageSize::Millimeter));
        QPainter painter(&writer);
        painter.fillRect(QRect(QPoint(0, 0), QSize(writer.width(), writer.height())), Qt::red);
    }
    dropOnTable({QUrl::fromLocalFile(pdf)});
    ASSERT_EQ(table()->numberOfRows(), 1);
    clickRow(0);
    const auto backgrounds = [this] {
        return sql(database(), "SELECT CHILD_ZEVLET FROM ZEVLETS WHERE RELATION = 1000172 AND DATE_IN < "
                               "4503599627370497.0 AND PARENT_ZEVLET = " + std::to_string(kHome));
    };
    const std::size_t before = backgrounds().size();
    alerts.clear();
    bool panel = false;
    whenModalRuns<ZEVChannelAddPanel>(window(), [&](ZEVChannelAddPanel* p) {
        panel = true;
        EXPECT_TRUE(p->controls()->showImageBox()->isChecked());
        const QImage shown = p->controls()->colorView()->grab().toImage();
        const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        EXPECT_TRUE(proche(centre, Qt::red)) << "the preview shows " << centre.name().toStdString();
        QTest::keyClick(p->nameField(), Qt::Key_Return);
    });
    click(images()->backView()->btnSetAsDesktopWallpaper());
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
    ASSERT_TRUE(panel) << "the PDF was refused";
    advance(5.0);
    EXPECT_EQ(backgrounds().size(), before + 1);
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// The Handle submenu of a row's menu in the Images and Icons panels, chosen with the mouse as a
// person does: Copy To… puts the row's file in the folder chosen and the Object follows the copy,
// Move To Space and Move To… carry it into the Space's store or the folder chosen; each item does
// what it says instead of nothing.
class RowHandleMenus : public E2E {
protected:
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        E2E::TearDown();
    }
    // Every job done and its result taken on the main thread, with the delayed writes after it.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            ZEVTransferQueue::shared().waitForDone();
            pump();
            advance(0.5);
        }
    }
    // The row's menu opened by a right click at `at`, then Handle and its item `tag`, as a person
    // goes: over Handle, then onto the item. The folder panel that follows is answered `folder`.
    void chooseHandleItem(ZEVTableView* table, QPoint at, long tag, const QString& folder = {})
    {
        panelFolder = folder;
        panelTitle.clear();
        QMenu* menu = rightClickIn(table, at);
        ASSERT_NE(menu, nullptr) << "the row menu pops up";
        QAction* handle = menuItemTagged(menu, ZEVRowTagHandle);
        ASSERT_TRUE(handle && handle->menu());
        QTest::mouseMove(menu, menu->actionGeometry(handle).center());
        menu->setActiveAction(handle);
        pump();
        QMenu* sub = handle->menu();
        ASSERT_TRUE(pumpUntil([sub] { return sub->isVisible(); })) << "the Handle submenu opens";
        QAction* item = menuItemTagged(sub, tag);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
        chooseInMenu(sub, item);
        settle();
    }
    QString recorded(KELI* item) const { return ZEVItemData::Current().recordedFilePathForItem(item); }
    QString spaceFolderOf(KELI* item) const
    {
        return storeFolder() + "/local/zevDrop/" + QString::number(kHome) + "/" + QString::number(item->idInt());
    }
    // A panel's one row under test: its file, its Object, its table and where a right click
    // on it goes.
    struct Row {
        QString file;
        KELI* item = nullptr;
        ZEVTableView* table = nullptr;
        std::function<QPoint()> point;
    };
    // The Icons panel opened from the menu, listing a new file Object of "notes.txt" in home.
    void openIconRowOfANewFile(Row& out)
    {
        startWithTheBar();
        const QString source = home + "/notes.txt";
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("notes");
        f.close();
        adapter()->addFilenames({source});
        advance(1.0);
        ZEVItemView* view = viewTitled("notes.txt");
        ASSERT_NE(view, nullptr);
        KELI* item = view->item();
        openInspectorFromMenu(kIcons);
        auto* icons = dynamic_cast<ZEVIconViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
        ZEVInspectView* p = icons ? icons->inspectViewIfBuilt() : nullptr;
        ZEVTableView* table = p ? p->inspectTableView() : nullptr;
        ASSERT_TRUE(table && table->isVisible());
        out = {source, item, table, [table, item] {
                   const int row = rowOfItem(table, item);
                   EXPECT_GE(row, 0);
                   return table->visualRect(table->tableModel()->index(row, 5)).center();
               }};
    }
    // The Images panel opened from the menu, its one row the picture of `color` saved in home as
    // `name` and dropped on the panel.
    void openImageRowOfADroppedPicture(Qt::GlobalColor color, const QString& name, Row& out)
    {
        startWithTheBar();
        openInspectorFromMenu(kImages);
        auto* images = dynamic_cast<ZEVBackViewer*>(space()->viewerForEntityClassName("ZEVBackViewer"));
        ASSERT_NE(images, nullptr);
        ZEVBackTableView* table = images->backTableView();
        ASSERT_TRUE(table && table->isVisible());

        QImage picture(160, 100, QImage::Format_RGB32);
        picture.fill(color);
        const QString source = home + "/" + name;
        ASSERT_TRUE(picture.save(source));
        QMimeData dragged;
        dragged.setUrls({QUrl::fromLocalFile(source)});
        const QPoint top(table->viewport()->width() / 2, 10);
        DragOver(table->viewport(), &dragged, Qt::CopyAction | Qt::LinkAction).enterDrop(top);
        advance(1.0);
        ASSERT_EQ(table->numberOfRows(), 1);
        KELI* image = table->element(0)->item;
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(recorded(image), source);
        out = {source, image, table, [table] {
                   const QRect cell = table->visualRect(table->tableModel()->index(0, 4));
                   return QPoint(cell.right() - 20, cell.top() + 20);
               }};
    }

    // The one Object the last duplicate made, on the Now desk with its own copy of the file.
    KELI* duplicate() const
    {
        const std::vector<KELI*>& made = ZEVFrontClass::shared()->duplicatedItems();
        EXPECT_EQ(made.size(), 1u) << "no duplicate was made";
        if (made.size() != 1)
            return nullptr;
        EXPECT_TRUE(KELServeurDeLiens::SiLienForRelNum(KELRELATION_ICON_VIEWER, made.front()->idInt()))
            << "the duplicate has no icon on the desk";
        return made.front();
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString panelFolder;
    QString panelTitle;
    ZEVFilePanelRequest::Kind panelKind = ZEVFilePanelRequest::Kind::Folder;
    ScopedFilePanelAnswerer panel{[this](const ZEVFilePanelRequest& r) {
        EXPECT_EQ(r.kind, panelKind);
        panelTitle = r.title;
        return std::exchange(panelFolder, QString());
    }};
};

TEST_F(RowHandleMenus, AnImageRowsCopyToAndMoveToSpaceCarryItsPictureAndTheObjectFollows)
{
    Row row;
    ASSERT_NO_FATAL_FAILURE(openImageRowOfADroppedPicture(Qt::red, "red.png", row));
    const auto& [source, image, table, rowPoint] = row;

    const QString out = home + "/out";
    QDir().mkpath(out);
    chooseHandleItem(table, rowPoint(), ZEVRowTagCopyTo, out);
    EXPECT_EQ(panelTitle, QStringLiteral("Copy \"red\" to\u2026")) << "Copy To… asked for no folder";
    EXPECT_TRUE(QFileInfo::exists(out + "/red.png")) << "nothing was copied";
    EXPECT_TRUE(QFileInfo::exists(source)) << "a copy leaves its source";
    EXPECT_EQ(recorded(image), out + "/red.png") << "the image follows its copy";

    chooseHandleItem(table, rowPoint(), ZEVRowTagMoveToSpace);
    const QString kept = spaceFolderOf(image) + "/red.png";
    EXPECT_TRUE(QFileInfo::exists(kept)) << "nothing was moved into the Space";
    EXPECT_FALSE(QFileInfo::exists(out + "/red.png"));
    EXPECT_EQ(recorded(image), kept);
    EXPECT_EQ(QImage(kept).pixelColor(10, 10), QColor(Qt::red));
}

TEST_F(RowHandleMenus, AnIconRowsMoveToAndCopyToSpaceCarryItsFileAndTheObjectFollows)
{
    Row row;
    ASSERT_NO_FATAL_FAILURE(openIconRowOfANewFile(row));
    const auto& [source, item, table, rowPoint] = row;

    const QString out = home + "/moved";
    QDir().mkpath(out);
    chooseHandleItem(table, rowPoint(), ZEVRowTagMoveTo, out);
    EXPECT_EQ(panelTitle, QStringLiteral("Move \"notes\" to\u2026")) << "Move To… asked for no folder";
    EXPECT_TRUE(QFileInfo::exists(out + "/notes.txt")) << "nothing was moved";
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(recorded(item), out + "/notes.txt") << "the Object follows its file";

    chooseHandleItem(table, rowPoint(), ZEVRowTagCopyToSpace);
    const QString kept = spaceFolderOf(item) + "/notes.txt";
    EXPECT_TRUE(QFileInfo::exists(kept)) << "nothing was copied into the Space";
    EXPECT_TRUE(QFileInfo::exists(out + "/notes.txt")) << "a copy leaves its source";
}

// Duplicate To… asks for a name in the save panel and Duplicate To Space keeps the copy in the
// Space's store; either way a new file Object with its own copy lies on the desk, and the row's
// Object keeps its file.
TEST_F(RowHandleMenus, AnIconRowsDuplicateToAndDuplicateToSpaceMakeANewObjectWithItsOwnCopy)
{
    Row row;
    ASSERT_NO_FATAL_FAILURE(openIconRowOfANewFile(row));
    const auto& [source, item, table, rowPoint] = row;

    const QString out = home + "/dups";
    QDir().mkpath(out);
    panelKind = ZEVFilePanelRequest::Kind::Save;
    chooseHandleItem(table, rowPoint(), ZEVRowTagDuplicateTo, out + "/copy");
    EXPECT_EQ(panelTitle, QStringLiteral("Duplicate 1 Object to\u2026")) << "Duplicate To… asked for no name";
    KELI* made = duplicate();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, item);
    EXPECT_EQ(recorded(made), out + "/copy.txt");
    EXPECT_EQ(bytesOf(out + "/copy.txt"), QByteArray("notes"));
    EXPECT_EQ(recorded(item), source) << "the row's Object left its file";

    panelKind = ZEVFilePanelRequest::Kind::Folder;
    chooseHandleItem(table, rowPoint(), ZEVRowTagDuplicateToSpace);
    KELI* kept = duplicate();
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, item);
    EXPECT_NE(kept, made);
    EXPECT_EQ(recorded(kept), spaceFolderOf(kept) + "/notes.txt");
    EXPECT_EQ(bytesOf(spaceFolderOf(kept) + "/notes.txt"), QByteArray("notes"));
    EXPECT_EQ(recorded(item), source);
    EXPECT_EQ(bytesOf(source), QByteArray("notes"));
}

TEST_F(RowHandleMenus, AnImageRowsDuplicateToAndDuplicateToSpaceCopyItsPictureIntoNewObjects)
{
    Row row;
    ASSERT_NO_FATAL_FAILURE(openImageRowOfADroppedPicture(Qt::blue, "blue.png", row));
    const auto& [source, image, table, rowPoint] = row;

    const QString out = home + "/dups";
    QDir().mkpath(out);
    panelKind = ZEVFilePanelRequest::Kind::Save;
    chooseHandleItem(table, rowPoint(), ZEVRowTagDuplicateTo, out + "/sky");
    EXPECT_EQ(panelTitle, QStringLiteral("Duplicate 1 Object to\u2026")) << "Duplicate To… asked for no name";
    KELI* made = duplicate();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, image);
    EXPECT_EQ(recorded(made), out + "/sky.png");
    EXPECT_EQ(QImage(out + "/sky.png").pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(recorded(image), source) << "the image left its file";

    panelKind = ZEVFilePanelRequest::Kind::Folder;
    chooseHandleItem(table, rowPoint(), ZEVRowTagDuplicateToSpace);
    KELI* kept = duplicate();
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, made);
    EXPECT_EQ(recorded(kept), spaceFolderOf(kept) + "/blue.png");
    EXPECT_EQ(QImage(spaceFolderOf(kept) + "/blue.png").pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(recorded(image), source);
    EXPECT_EQ(table->numberOfRows(), 1) << "the image's row stays alone";
}

// The Links panel's row menu acts on the Object of the column right-clicked, here the parent's
// title: its file goes where the item says, and the child's stays.
TEST_F(RowHandleMenus, ALinkRowsMoveToAndCopyToSpaceCarryTheFileOfTheObjectClicked)
{
    startWithTheBar();
    const QStringList files = addHomeFiles({"a.txt", "b.txt"});
    const std::vector<KELI*> o = itemsTitled({"a.txt", "b.txt"});
    ASSERT_EQ(files.size(), 2);
    ASSERT_EQ(o.size(), 2u);
    ASSERT_NE(KELServeurDeLiens::CreerLienRelInt(KELRELATION_LINK_VIEWER, o[0], o[1],
                                                 space()->nowCurseur()->now() - 600, KELDateOuverte,
                                                 space()->nowCurseur()),
              nullptr);
    advance(1.0);
    openInspectorFromMenu(kLinks);
    auto* links = dynamic_cast<ZEVLinkViewer*>(space()->viewerForEntityClassName("ZEVLinkViewer"));
    ZEVInspectView* p = links ? links->inspectViewIfBuilt() : nullptr;
    ZEVTableView* table = p ? p->inspectTableView() : nullptr;
    ASSERT_TRUE(table && table->isVisible());
    ASSERT_EQ(table->numberOfRows(), 1);
    const auto parentTitle = [table] { return table->visualRect(table->tableModel()->index(0, 4)).center(); };
    const QString source = recorded(o[0]), child = recorded(o[1]);

    const QString out = home + "/moved";
    QDir().mkpath(out);
    chooseHandleItem(table, parentTitle(), ZEVRowTagMoveTo, out);
    EXPECT_EQ(panelTitle, QStringLiteral("Move \"a\" to\u2026")) << "Move To… asked for no folder";
    EXPECT_TRUE(QFileInfo::exists(out + "/a.txt")) << "nothing was moved";
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(recorded(o[0]), out + "/a.txt") << "the Object follows its file";

    chooseHandleItem(table, parentTitle(), ZEVRowTagCopyToSpace);
    EXPECT_TRUE(QFileInfo::exists(spaceFolderOf(o[0]) + "/a.txt")) << "nothing was copied into the Space";
    EXPECT_TRUE(QFileInfo::exists(out + "/a.txt")) << "a copy leaves its source";
    EXPECT_EQ(recorded(o[1]), child) << "the child's file was handed on too";
    EXPECT_TRUE(QFileInfo::exists(child));
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// An image added with the Search cursor at this very moment is listed at the Now cursor too: its
// row offers no Recall Now.
TEST_F(ImagesPanel, AnImageAddedAtTheSearchCursorsNowOffersNoRecallNow)
{
    startWithTheBar();
    click(bar()->searchButton());
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    openAndFocus();
    addThroughPanel(png("now.png", Qt::darkGreen));
    ASSERT_EQ(table()->numberOfRows(), 1);
    ASSERT_EQ(listed().size(), 1u);
    const QRect cell = table()->visualRect(table()->tableModel()->index(0, 4));
    QMenu* m = rightClickIn(table(), QPoint(cell.right() - 20, cell.top() + 20));
    ASSERT_NE(m, nullptr);
    QAction* recallNow = menuItemTagged(m, ZEVRowTagRecallNow);
    ASSERT_NE(recallNow, nullptr);
    EXPECT_FALSE(recallNow->isVisible()) << recallNow->text().toStdString();
    QAction* release = menuItemTagged(m, 2);
    ASSERT_NE(release, nullptr);
    EXPECT_TRUE(release->isEnabled());
    m->close();
    pump();

    // Chosen anyway (the Edit menu offers it always), Recall Now makes no second presence.
    QMenu* edit = openMenu(KELMainMenu::kMenuEdit);
    ASSERT_NE(edit, nullptr);
    QAction* recall = menuItemTagged(edit, ZEVRowTagRecallNow);
    ASSERT_NE(recall, nullptr);
    ASSERT_TRUE(recall->isEnabled());
    click(edit, edit->actionGeometry(recall).center());
    advance(1.0);
    EXPECT_EQ(presences(std::stoull(listed().at(0, 0))).size(), 1u);
}

} // namespace
} // namespace e2e

