// What the menus hold, as a person opens them in the running program: the names the Channels
// menu gives, the Open With list of an Object, and the pictures of the finds by kind.

#include "tests/e2e/E2EFixture.h"

#include "app/KELApplication.h"
#include "app/menu/KELMainMenu.h"
#include "front/ZEVFrontBars.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "inspectors/channels/ZEVChannelView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "look/KELSharedResources.h"
#include "objects/view/ZEVItemView.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineCurseurView.h"
#include "ruler/ZEVTlineView.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceParts.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVConstants.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/ZEVButton.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <map>
#include <tuple>
#include <optional>

namespace e2e {
namespace {

class MenuContents : public E2EClosingPopups<E2EWithSound<RecordingSound>> {
protected:
    void TearDown() override
    {
        E2EClosingPopups::TearDown();
        if (keptDataDirs_)
            qputenv("XDG_DATA_DIRS", *keptDataDirs_);
        else
            qunsetenv("XDG_DATA_DIRS");
    }
    // Only the home's own applications: what the machine has installed stays out of the lists,
    // while the types of files are still known as the system knows them.
    void onlyTheHomesApplications()
    {
        const QStringList types =
            QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "mime", QStandardPaths::LocateDirectory);
        if (qEnvironmentVariableIsSet("XDG_DATA_DIRS"))
            keptDataDirs_ = qgetenv("XDG_DATA_DIRS");
        const QString system = home + "/no-system";
        QDir().mkpath(system);
        if (!types.isEmpty())
            QFile::link(types.last(), system + "/mime");
        qputenv("XDG_DATA_DIRS", system.toUtf8());
    }
    void writeHomeFile(const QString& path, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(home + "/" + path).absolutePath());
        QFile f(home + "/" + path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The visible items of a menu, by their texts; separators as "-".
    static QStringList shownItems(const QMenu* m)
    {
        QStringList out;
        for (const QAction* a : m->actions())
            if (a->isVisible())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    // The picture of a menu item as the menu draws it.
    static QImage pictureOf(const QAction* a) { return imageOfIcon(a->icon(), 16); }
    static QImage pictureOf(const QIcon& icon) { return imageOfIcon(icon, 16); }
    // A short click on a panel's or the toolbar's button, and the menu it shows.
    QMenu* menuOfButton(ZEVButton* b)
    {
        if (!b || !b->isVisible()) {
            ADD_FAILURE() << "no button shown";
            return nullptr;
        }
        QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
        advance(0.05);
        QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
        return shownPopupMenu();
    }
    QPoint at(const QPointF& p) const { return QPoint(int(p.x()), int(canvas()->height() - p.y())); }
    // The menu of a text file's icon, right-clicked on the Now desk as a person does, with its
    // items by text (a hidden one too); no menu (and a failure) when none popped.
    struct ObjectMenu {
        QMenu* popup = nullptr;
        std::map<QString, QAction*> items;
        QAction* item(const QString& title) const
        {
            const auto found = items.find(title);
            return found == items.end() ? nullptr : found->second;
        }
    };
    ObjectMenu objectMenuOfANote()
    {
        ObjectMenu out;
        addHomeFiles({QStringLiteral("note.txt")});
        ZEVItemView* v = viewTitled(QStringLiteral("note.txt"));
        if (!v) {
            ADD_FAILURE() << "no icon for the note";
            return out;
        }
        QTest::mouseClick(canvas(), Qt::RightButton, {}, at(v->imageFrame().center()));
        out.popup = shownPopupMenu();
        if (!out.popup) {
            ADD_FAILURE() << "no menu popped";
            return out;
        }
        for (QAction* a : out.popup->actions())
            if (!a->isSeparator())
                out.items[a->text()] = a;
        return out;
    }
    // Its Open With submenu, opened with the mouse; nullptr (and a failure) when it did not show.
    QMenu* openWithOf(const ObjectMenu& m)
    {
        QAction* holder = m.item(QStringLiteral("Open With"));
        if (!holder || !holder->menu()) {
            ADD_FAILURE() << "no Open With submenu";
            return nullptr;
        }
        chooseInMenu(m.popup, holder);
        QMenu* openWith = holder->menu();
        if (!pumpUntil([openWith] { return openWith->isVisible(); })) {
            ADD_FAILURE() << "the Open With submenu did not show";
            return nullptr;
        }
        return openWith;
    }

private:
    std::optional<QByteArray> keptDataDirs_;
};

TEST_F(MenuContents, TheChannelsMenuMarksTheHomeChannelOnlyAsTheOtherChannelsMenusDo)
{
    startWithTheBar();
    // The fresh home's Channel is both the home and the drop folder's Channel.
    ASSERT_EQ(space()->homeChannelInt(), space()->zevFolderChannelInt());
    QMenu* m = openMenu(KELMainMenu::kMenuChannels);
    ASSERT_NE(m, nullptr);
    const QStringList shown = shownItems(m);
    EXPECT_TRUE(shown.contains(QStringLiteral("Channel 1 (Home)"))) << shown.join(" | ").toStdString();
    m->close();
    pump();
}

TEST_F(MenuContents, TheTimeMenuTicksGoToWhileItsPanelShowsAndTheSpacesMenuPicturesNow)
{
    startWithTheBar();
    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    const auto goToTicked = [this] {
        QMenu* m = openMenu(KELMainMenu::kMenuTime);
        QAction* goTo = m ? menuItemTagged(m, 26) : nullptr;
        const bool ticked = goTo && goTo->isChecked();
        if (m)
            m->close();
        pump();
        return ticked;
    };
    EXPECT_FALSE(goToTicked());
    chooseMenuItem(KELMainMenu::kMenuTime, 26);
    ASSERT_TRUE(pumpUntil([front] { return front->siGoToPanelVisible(); }));
    EXPECT_TRUE(goToTicked()) << "the panel shows";
    chooseMenuItem(KELMainMenu::kMenuTime, 26);
    ASSERT_TRUE(pumpUntil([front] { return !front->siGoToPanelVisible(); }));
    EXPECT_FALSE(goToTicked()) << "the panel went";

    // The Now entry shows the Now desk's background, as the listed Spaces show theirs.
    QMenu* spaces = openMenu(KELMainMenu::kMenuSpaces);
    ASSERT_NE(spaces, nullptr);
    QAction* now = menuItemTagged(spaces, 2000009);
    ASSERT_NE(now, nullptr);
    EXPECT_FALSE(now->icon().isNull()) << now->text().toStdString();
    spaces->close();
    pump();
}

TEST_F(MenuContents, TheHistoryMenuListsEightyMarksAndTheToolbarsHomeMenuFifty)
{
    startWithTheBar();
    ZEVMarkHistoryServices* marks = space()->markHistoryViewer();
    ASSERT_NE(marks, nullptr);
    for (int k = 0; k < 100; ++k) {
        const QString url = QStringLiteral("zevp://local/2000018?c=search&m=0&con=%1.00&coi=0.00&roi=0.00&roo=0.00")
                                .arg(800000000 + 3600 * k);
        marks->addMarkObject(std::make_unique<ZEVMarkObject>(url, QImage(), 2000018, QStringLiteral("Channel 1"),
                                                             QStringLiteral("Mark %1").arg(k)),
                             url);
    }
    const auto listedMarks = [](const QMenu* m) {
        int n = 0;
        for (const QAction* a : m->actions())
            n += a->text().contains(QStringLiteral(" | Mark ")) ? 1 : 0;
        return n;
    };
    QMenu* history = openMenu(KELMainMenu::kMenuHistory);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(listedMarks(history), 80);
    history->close();
    pump();

    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    ZEVButton* home = front->toolbar()->button(QStringLiteral("btnDeskHome"));
    ASSERT_TRUE(home && home->isVisible());
    QMenu* m = menuOfButton(home);
    ASSERT_NE(m, nullptr) << "no menu under the Home button";
    EXPECT_EQ(listedMarks(m), 50);
    m->close();
    pump();
}

TEST_F(MenuContents, TheStripsAndTheTimeBarsMenusShowAndHideTheTracksTheToolbarAndTheChannels)
{
    startWithTheBar();
    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    // A right click through the window, as the desktop gives it, on a point of a widget; the
    // menu that shows.
    const auto rightClickOn = [this](QWidget* w, QPoint at) {
        QTest::mouseClick(window()->windowHandle(), Qt::RightButton, {}, w->mapTo(window(), at));
        return shownPopupMenu();
    };
    const auto choose = [this](QMenu* m, const QString& title) {
        for (QAction* a : m->actions())
            if (a->text() == title) {
                EXPECT_TRUE(a->isEnabled()) << title.toStdString() << " is disabled";
                if (a->isEnabled())
                    chooseInMenu(m, a);
                else
                    m->close();
                pump();
                return;
            }
        ADD_FAILURE() << "no item " << title.toStdString();
        m->close();
    };
    // A place on the bar that none of its buttons and fields covers.
    QPoint bare;
    for (int x = bar()->width() - 2; x > 0 && bare.isNull(); --x)
        if (!bar()->childAt(x, 2))
            bare = QPoint(x, 2);
    ASSERT_FALSE(bare.isNull());

    struct Toggle {
        const char* title;
        std::function<bool()> open;
    };
    const Toggle toggles[] = {{"Toolbar", [front] { return !front->siToolbarClosed(); }},
                              {"Tracks", [front] { return !front->siTracksClosed(); }}};
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.title);
        const bool before = t.open();
        QMenu* m = rightClickOn(strip(), QPoint(3, strip()->height() / 2));
        ASSERT_NE(m, nullptr) << "no menu on the strip";
        choose(m, QString::fromLatin1(t.title));
        EXPECT_TRUE(advanceUntil([&] { return t.open() != before; }, 0.1, 3.0)) << "the strip's item";
        // The views end their slide before the next request.
        advance(2.0);
        m = rightClickOn(bar(), bare);
        ASSERT_NE(m, nullptr) << "no menu on the time bar";
        choose(m, QString::fromLatin1(t.title));
        EXPECT_TRUE(advanceUntil([&] { return t.open() == before; }, 0.1, 3.0)) << "the time bar's item";
        advance(2.0);
    }
    ZEVContextViewerServices* context = space()->contextViewer();
    ASSERT_NE(context, nullptr);
    ASSERT_FALSE(context->isShowedEntityWithInt(2000194));
    QMenu* m = rightClickOn(bar(), bare);
    ASSERT_NE(m, nullptr);
    choose(m, QStringLiteral("Channels"));
    EXPECT_TRUE(advanceUntil([&] { return context->isShowedEntityWithInt(2000194); }, 0.1, 3.0));
}

TEST_F(MenuContents, TheDesksTimeItemsFollowTheTimeBarsButtons)
{
    startWithTheBar();
    using B = ZEVRulerViewerServices::BarButton;
    ZEVRulerViewerServices* ruler = space()->rulerViewer();
    // The desk's menu, popped by a right click on the empty desk; its time items by text.
    const auto timeItems = [this] {
        const QPoint empty(canvas()->width() / 2, canvas()->height() - 40);
        QTest::mouseMove(canvas(), empty);
        QTest::mouseClick(canvas(), Qt::RightButton, {}, empty);
        QMenu* m = shownPopupMenu();
        std::map<QString, QAction*> out;
        EXPECT_TRUE(m && m->objectName() == QStringLiteral("menuFrontView")) << "the desk's menu did not pop";
        if (m)
            for (QAction* a : m->actions())
                if (a->property("action").toString().startsWith(QStringLiteral("menuTL")))
                    out[a->text()] = a;
        return std::pair{m, out};
    };
    const auto closeMenu = [this](QMenu* m) {
        if (m)
            m->close();
        pump();
    };

    click(bar()->rulerButton());
    ASSERT_TRUE(advanceUntil([&] { return ruler->stateOfBarButton(B::Ruler); }, 0.1, 2.0));
    auto [m, items] = timeItems();
    ASSERT_EQ(items.size(), 3u);
    ASSERT_TRUE(items.count(QStringLiteral("Ruler TimeLine"))) << "the Ruler item names the time line";
    EXPECT_TRUE(items[QStringLiteral("Ruler TimeLine")]->isChecked());
    ASSERT_TRUE(items.count(QStringLiteral("Now")));
    ASSERT_TRUE(items.count(QStringLiteral("Search")));
    // The Now cursor stays the active one: its item is half on, a dash and no check.
    EXPECT_FALSE(items[QStringLiteral("Now")]->isChecked());
    EXPECT_FALSE(items[QStringLiteral("Now")]->icon().isNull());
    EXPECT_FALSE(items[QStringLiteral("Search")]->isChecked());
    EXPECT_TRUE(items[QStringLiteral("Search")]->icon().isNull());
    closeMenu(m);

    click(bar()->searchButton());
    ASSERT_TRUE(advanceUntil([&] { return ruler->stateOfBarButton(B::Search); }, 0.1, 2.0));
    std::tie(m, items) = timeItems();
    ASSERT_TRUE(items.count(QStringLiteral("Search TimeCursor")));
    EXPECT_TRUE(items[QStringLiteral("Search TimeCursor")]->isChecked());
    ASSERT_TRUE(items.count(QStringLiteral("Ruler")));
    EXPECT_FALSE(items[QStringLiteral("Ruler")]->isChecked());
    ASSERT_TRUE(items.count(QStringLiteral("Now")));
    EXPECT_TRUE(items[QStringLiteral("Now")]->icon().isNull());
    closeMenu(m);
}

TEST_F(MenuContents, OpenWithShowsTheDefaultThenNoneAndBeepsWhenTheApplicationDoesNotStart)
{
    onlyTheHomesApplications();
    writeHomeFile(".local/share/applications/plain-reader.desktop",
                  "[Desktop Entry]\nType=Application\nName=Plain Reader\nExec=/nonexistent/plain-reader %f\n"
                  "MimeType=text/plain;\n");
    writeHomeFile(".config/mimeapps.list", "[Default Applications]\ntext/plain=plain-reader.desktop;\n");
    start();
    const ObjectMenu menu = objectMenuOfANote();
    ASSERT_NE(menu.popup, nullptr);
    QMenu* openWith = openWithOf(menu);
    ASSERT_NE(openWith, nullptr);
    // The one application is the default: below it no other serves the file.
    EXPECT_EQ(shownItems(openWith),
              (QStringList{QStringLiteral("Plain Reader (default)"), QStringLiteral("-"), QStringLiteral("<None>")}));
    QAction* none = openWith->actions().last();
    EXPECT_FALSE(none->isEnabled());

    // Its program is missing: the choice beeps, as a launch that fails does, and says which
    // program could not open which file.
    ASSERT_EQ(sound.beeps, 0);
    alerts.clear();
    chooseInMenu(openWith, openWith->actions().first());
    EXPECT_TRUE(pumpUntil([this] { return sound.beeps == 1; })) << "no beep for a launch that failed";
    ASSERT_EQ(alerts.size(), 1u) << "the failed launch was not said";
    EXPECT_TRUE(alerts[0].message.startsWith(QStringLiteral("\u201cPlain Reader\u201d could not open \u201c")))
        << alerts[0].message.toStdString();
    EXPECT_TRUE(alerts[0].informative.endsWith(QStringLiteral("Check that it is installed, or choose another one.")))
        << alerts[0].informative.toStdString();
}

TEST_F(MenuContents, OpenWithShowsEachApplicationByItsOwnIcon)
{
    onlyTheHomesApplications();
    // Two programs with pictures of their own, one named by path and one by a theme name no
    // theme has, and one that names none.
    const auto square = [this](const QString& name, QColor colour) {
        QImage img(32, 32, QImage::Format_ARGB32);
        img.fill(colour);
        QDir().mkpath(home + "/icons");
        EXPECT_TRUE(img.save(home + "/icons/" + name, "PNG"));
        return home + "/icons/" + name;
    };
    const QString red = square("red.png", Qt::red);
    const QString blue = square("blue.png", Qt::blue);
    const auto entry = [](const char* name, const QString& icon) {
        QByteArray e = "[Desktop Entry]\nType=Application\nName=" + QByteArray(name) + "\nExec=/nonexistent/x %f\n"
                       "MimeType=text/plain;\n";
        if (!icon.isEmpty())
            e += "Icon=" + icon.toUtf8() + "\n";
        return e;
    };
    writeHomeFile(".local/share/applications/red-reader.desktop", entry("Red Reader", red));
    writeHomeFile(".local/share/applications/blue-reader.desktop", entry("Blue Reader", blue));
    writeHomeFile(".local/share/applications/bare-reader.desktop", entry("Bare Reader", QString()));
    writeHomeFile(".local/share/applications/lost-reader.desktop",
                  entry("Lost Reader", QStringLiteral("no-theme-has-this-icon")));
    writeHomeFile(".config/mimeapps.list", "[Default Applications]\ntext/plain=red-reader.desktop;\n");
    start();
    const ObjectMenu menu = objectMenuOfANote();
    ASSERT_NE(menu.popup, nullptr);
    QMenu* openWith = openWithOf(menu);
    ASSERT_NE(openWith, nullptr);
    std::map<QString, QImage> pictures;
    for (const QAction* a : openWith->actions())
        if (!a->isSeparator())
            pictures[a->text()] = pictureOf(a);
    ASSERT_EQ(pictures.size(), 4u) << shownItems(openWith).join(" | ").toStdString();
    const QImage redShown = pictures[QStringLiteral("Red Reader (default)")];
    const QImage blueShown = pictures[QStringLiteral("Blue Reader")];
    const QImage bare = pictures[QStringLiteral("Bare Reader")];
    const QImage lost = pictures[QStringLiteral("Lost Reader")];
    for (const auto& [title, picture] : pictures) {
        SCOPED_TRACE(title.toStdString());
        ASSERT_FALSE(picture.isNull()) << "an application shown without a picture";
        EXPECT_NE(picture.pixel(8, 8), 0u) << "an application shown without a picture";
    }
    EXPECT_EQ(QColor(redShown.pixel(8, 8)), QColor(Qt::red)) << "the default is not drawn by its own icon";
    EXPECT_EQ(QColor(blueShown.pixel(8, 8)), QColor(Qt::blue)) << "a choice is not drawn by its own icon";
    // The programs without a picture of their own show the drawing of a program.
    EXPECT_EQ(bare, pictureOf(iconForFileType(QStringLiteral("app"))));
    EXPECT_EQ(lost, bare);
    EXPECT_NE(bare, redShown);
    EXPECT_NE(bare, blueShown);
    openWith->close();
    menu.popup->close();
}

TEST_F(MenuContents, EveryFindMenuShowsTheGenericDocumentForFilesNotAFolder)
{
    startWithTheBar();
    const QImage document = pictureOf(genericDocumentIcon());
    const QImage folder = pictureOf(iconForFileType(QString()));
    ASSERT_NE(document, folder) << "the two pictures must differ for this test to tell them apart";
    // The find by kind "files" as each Find menu shows it.
    auto filesPicture = [&](QMenu* m, const char* which) {
        SCOPED_TRACE(which);
        QAction* files = menuItemTagged(m, 22020);
        if (!files) {
            ADD_FAILURE() << "no Find Files item";
            return;
        }
        EXPECT_EQ(pictureOf(files), document);
        EXPECT_NE(pictureOf(files), folder);
        m->close();
        pump();
    };

    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    if (QMenu* m = menuOfButton(front->toolbar()->button(QStringLiteral("searchButton"))))
        filesPicture(m, "the toolbar's");

    openInspectorFromMenu(KELENTITY_ICON_VIEWER);
    ZEVInspectViewer* icons = dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
    ASSERT_TRUE(icons && icons->inspectViewIfBuilt());
    if (QMenu* m = menuOfButton(icons->inspectViewIfBuilt()->btnFind()))
        filesPicture(m, "the Icons panel's");

    openInspectorFromMenu(2000194);
    auto* channels = dynamic_cast<ZEVInspectViewer*>(space()->channelViewer());
    ASSERT_TRUE(channels && channels->inspectViewIfBuilt());
    if (QMenu* m = menuOfButton(channels->inspectViewIfBuilt()->btnFind()))
        filesPicture(m, "the Channels panel's");
}

TEST_F(MenuContents, RecallNowWearsTheNowRecallPictureWheneverItIsOfferedAtTheSearchCursor)
{
    start();
    // A file's icon that was on the Now desk for one hour, two hours ago.
    const auto [item, added] = fileIconShownForAnHour(QStringLiteral("notes.txt"));
    ASSERT_NE(item, nullptr);
    const auto recallNowPicture = [this](QMenu* m) {
        QAction* a = m ? menuItemTagged(m, 6) : nullptr;
        return a ? std::make_pair(a->isEnabled(), a->property("imageName").toString()) : std::make_pair(false, QString());
    };
    // At Now, with nothing chosen, there is nothing to recall: the item is off and black.
    chooseMenuItem(KELMainMenu::kMenuEdit, 104);
    advance(0.5);
    ASSERT_TRUE(space()->selections().selectedIconItems().empty());
    QMenu* edit = openMenu(KELMainMenu::kMenuEdit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(recallNowPicture(edit), std::make_pair(false, QStringLiteral("editBlackRecall.tiff")));
    edit->close();
    pump();

    // On the Search desk of that hour the Object is chosen: it is not on the Now desk, so Recall
    // Now is offered, in the Now cursor's colour, in the menu bar's Edit menu and the toolbar's.
    scrubStrip(strip(), added - 5400, added + 1800);
    ASSERT_EQ(space()->actifCurseur(), space()->searchCurseur());
    ZEVItemViewForDesks* v = desk(space()->searchCurseur())->itemViewForItem(item);
    auto* view = dynamic_cast<ZEVItemView*>(v);
    ASSERT_TRUE(view && !view->isHidden());
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(view->imageFrame().center()));
    advance(0.5);
    ASSERT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{item});
    edit = openMenu(KELMainMenu::kMenuEdit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(recallNowPicture(edit), std::make_pair(true, QStringLiteral("editNowRecall.tiff")));
    edit->close();
    pump();
    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    ZEVButton* editButton = front->toolbar()->button(QStringLiteral("btnActionEdit"));
    ASSERT_TRUE(editButton && editButton->isEnabled());
    QMenu* bar = menuOfButton(editButton);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(recallNowPicture(bar), std::make_pair(true, QStringLiteral("editNowRecall.tiff")));
    bar->close();
    pump();
}

TEST_F(MenuContents, EveryPanelsMenuPicturesTheProgramItsFirstItemOpens)
{
    startWithTheBar();
    // The Files, Images and Contacts panels' menus open a program of the desktop with their first
    // item, and each shows that program's picture; a theme without an image viewer's picture
    // still shows the file manager's, where the Images panel's item opens its folder.
    for (const auto& [kind, viewer] : std::vector<std::pair<long, const char*>>{
             {kFiles, "ZEVFileViewer"}, {kImages, "ZEVBackViewer"}, {kContacts, "ZEVPersonViewer"}}) {
        SCOPED_TRACE(viewer);
        openInspectorFromMenu(kind);
        auto* panel = dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName(viewer));
        ASSERT_TRUE(panel && panel->inspectViewIfBuilt());
        QMenu* m = menuOfButton(panel->inspectViewIfBuilt()->btnEntity());
        ASSERT_NE(m, nullptr);
        QAction* opener = menuItemTagged(m, 11111);
        ASSERT_TRUE(opener && opener->isVisible());
        EXPECT_FALSE(pictureOf(opener).isNull()) << opener->text().toStdString();
        m->close();
        pump();
        chooseMenuItem(KELMainMenu::kMenuInspectors, 50);
        advance(1.0);
    }
}

// The share of a menu row's leading square, where an item's picture stands, drawn in dark ink.
int inkAtTheStartOf(QMenu* m, QAction* a)
{
    const QImage shown = m->grab().toImage();
    const QRect row = m->actionGeometry(a);
    int ink = 0;
    for (int y = row.top() + 2; y < row.bottom() - 1; ++y)
        for (int x = row.left() + 1; x < row.left() + row.height() + 6 && x < shown.width(); ++x)
            if (qGray(shown.pixel(x, y)) < 90)
                ++ink;
    return ink;
}

TEST_F(MenuContents, TheObjectsMenuShowsItsFilterItemByTheFunnelOfTheFiltersMode)
{
    start();
    const ObjectMenu menu = objectMenuOfANote();
    QMenu* popup = menu.popup;
    ASSERT_NE(popup, nullptr);
    QAction* filter = menu.item(QStringLiteral("Filter"));
    QAction* plain = menu.item(QStringLiteral("Icon Selection"));
    ASSERT_TRUE(filter && filter->isVisible() && plain && plain->isVisible())
        << shownItems(popup).join(" | ").toStdString();
    EXPECT_EQ(pictureOf(filter), pictureOf(QIcon(app()->resources().filterImage())));
    // On screen the funnel stands before the word, where an item without a picture shows nothing.
    EXPECT_GT(inkAtTheStartOf(popup, filter), 10) << "the Filter item is drawn without its picture";
    EXPECT_EQ(inkAtTheStartOf(popup, plain), 0);
    popup->close();
}

// The pixels of a menu row's leading square, where an item's picture stands, that differ from the
// menu's ground beside them.
int markedAtTheStartOf(QMenu* m, QAction* a)
{
    const QImage shown = m->grab().toImage();
    const QRect row = m->actionGeometry(a);
    const QColor ground(shown.pixel(row.right() - 2, row.center().y()));
    int marked = 0;
    for (int y = row.top() + 2; y < row.bottom() - 1; ++y)
        for (int x = row.left() + 1; x < row.left() + row.height() && x < shown.width(); ++x) {
            const QColor p(shown.pixel(x, y));
            marked += std::abs(p.red() - ground.red()) + std::abs(p.green() - ground.green()) +
                          std::abs(p.blue() - ground.blue()) >
                      60;
        }
    return marked;
}

TEST_F(MenuContents, TheObjectsMenuShowsItsOpenWithInfoOriginalOptionsAndSendToBackByPictures)
{
    start();
    const ObjectMenu menu = objectMenuOfANote();
    QMenu* popup = menu.popup;
    ASSERT_NE(popup, nullptr);
    const std::map<QString, QAction*>& items = menu.items;
    const QStringList pictured{QStringLiteral("Open With"), QStringLiteral("Get Info"), QStringLiteral("Show Original"),
                               QStringLiteral("Open Original"), QStringLiteral("Options"), QStringLiteral("Send to Back")};
    std::vector<std::pair<QString, QImage>> pictures;
    for (const QString& title : pictured) {
        SCOPED_TRACE(title.toStdString());
        ASSERT_TRUE(items.count(title)) << shownItems(popup).join(" | ").toStdString();
        QAction* a = menu.item(title);
        // A file has no web address to open: that item is hidden, its picture is read from it.
        if (a->isVisible()) {
            EXPECT_GT(markedAtTheStartOf(popup, a), 10) << "drawn without a picture";
        }
        const QImage picture = pictureOf(a);
        ASSERT_FALSE(picture.isNull());
        for (const auto& [other, seen] : pictures)
            EXPECT_NE(picture, seen) << "pictured as " << other.toStdString();
        pictures.emplace_back(title, picture);
    }
    ASSERT_TRUE(items.count(QStringLiteral("Icon Selection")));
    EXPECT_EQ(markedAtTheStartOf(popup, menu.item(QStringLiteral("Icon Selection"))), 0);
    popup->close();
}

// The words of one command are the same wherever a menu offers it, down to the case of each word.
TEST_F(MenuContents, EachCommandReadsAlikeInTheMenuBarTheToolbarTheDeskAndThePanelsLists)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("note.txt")});
    ZEVItemView* note = viewTitled(QStringLiteral("note.txt"));
    ASSERT_NE(note, nullptr);
    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    // Each menu as a person opens it: from the menu bar, under a toolbar button, by a right
    // click on the note's icon or on its row in the Icons panel.
    const auto spacesMenu = [this] { return openMenu(KELMainMenu::kMenuSpaces); };
    const auto timeMenu = [this] { return openMenu(KELMainMenu::kMenuTime); };
    const auto buttonsMenu = [this, front](const char* name) {
        return [this, front, name] { return menuOfButton(front->toolbar()->button(QString::fromLatin1(name))); };
    };
    const auto desksMenu = [this] {
        const QPoint empty(canvas()->width() / 2, canvas()->height() - 40);
        QTest::mouseMove(canvas(), empty);
        QTest::mouseClick(canvas(), Qt::RightButton, {}, empty);
        return shownPopupMenu();
    };
    const auto notesMenu = [this, note] {
        QTest::mouseClick(canvas(), Qt::RightButton, {}, at(note->imageFrame().center()));
        return shownPopupMenu();
    };
    const auto notesRowMenu = [this] {
        auto* icons = dynamic_cast<ZEVInspectViewer*>(space()->viewerForEntityClassName("ZEVIconViewer"));
        ZEVTableView* table = icons && icons->inspectViewIfBuilt() ? icons->inspectViewIfBuilt()->inspectTableView() : nullptr;
        const int row = table ? rowOfItem(table, itemsTitled({QStringLiteral("note.txt")}).front()) : -1;
        if (row < 0) {
            ADD_FAILURE() << "the Icons panel lists no note";
            return static_cast<QMenu*>(nullptr);
        }
        return rightClickIn(table, table->visualRect(table->tableModel()->index(row, 5)).center());
    };
    // The submenu holding the file commands, tagged 4333, or the menu itself.
    const auto inHandle = [](QMenu* m) {
        QAction* handle = m ? menuItemTagged(m, 4333) : nullptr;
        return handle && handle->menu() ? handle->menu() : m;
    };
    struct Row {
        const char* where;
        std::function<QMenu*()> open;
        bool handle;
        long tag;
        const char* text;
    };
    const std::vector<std::pair<long, const char*>> fileCommands = {
        {21, "Move to\u2026"}, {20, "Move to Space"},  {23, "Copy to\u2026"},
        {22, "Copy to Space"}, {24, "Duplicate to\u2026"}, {25, "Duplicate to Space"}};
    std::vector<Row> rows = {{"the Spaces menu", spacesMenu, false, 40, "Clean All"},
                             {"the toolbar's Clean menu", buttonsMenu("btnDeskClean"), false, 40, "Clean All"},
                             {"the Time menu", timeMenu, false, 26, "Go to\u2026"},
                             {"the Time menu", timeMenu, false, 25, "Go to Now"},
                             {"the toolbar's go-to menu", buttonsMenu("btnGoToPanel"), false, 0, "Go to\u2026"},
                             {"the desk's menu", desksMenu, false, 27, "Go to\u2026"}};
    for (const auto& [tag, text] : fileCommands)
        rows.push_back({"the Icons panel's row menu", notesRowMenu, true, tag, text});
    openInspectorFromMenu(KELENTITY_ICON_VIEWER);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.where) + ", item " + std::to_string(r.tag));
        QMenu* m = r.open();
        ASSERT_NE(m, nullptr) << "the menu did not open";
        QMenu* holder = r.handle ? inHandle(m) : m;
        QAction* a = menuItemTagged(holder, r.tag);
        EXPECT_TRUE(a && a->isVisible()) << shownItems(holder).join(" | ").toStdString();
        if (a) {
            EXPECT_EQ(a->text().toStdString(), QString::fromUtf8(r.text).toStdString());
        }
        m->close();
        pump();
    }
    // The note's own menu names the file commands as its row does.
    QMenu* own = notesMenu();
    ASSERT_NE(own, nullptr);
    QStringList handled;
    for (QAction* a : own->actions())
        if (a->menu() && a->menu()->actions().size() > 6)
            handled = shownItems(a->menu());
    for (const auto& [tag, text] : fileCommands)
        EXPECT_TRUE(handled.contains(QString::fromUtf8(text))) << text << " not in " << handled.join(" | ").toStdString();
    own->close();
}

// The Channels panel's buttons pop menus of the toolbar's commands: each reads as the toolbar's
// item of the same command, in Icon mode and in Link mode.
TEST_F(MenuContents, TheChannelsPanelsButtonMenusWordEachCommandAsTheToolbarsDo)
{
    startWithTheBar();
    addHomeFiles({QStringLiteral("note.txt")});
    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    openInspectorFromMenu(KELENTITY_CHANNEL_VIEWER);
    auto* channels = dynamic_cast<ZEVChannelViewer*>(space()->channelViewer());
    ASSERT_TRUE(channels && channels->channelView());
    ZEVChannelView* panel = channels->channelView();
    // The texts of a menu's items by tag, as the menu shows them once popped by its button.
    const auto textsOf = [this](ZEVButton* b, const std::vector<long>& tags) {
        std::map<long, QString> out;
        QMenu* m = menuOfButton(b);
        if (!m)
            return out;
        for (long t : tags)
            if (QAction* a = menuItemTagged(m, t); a && a->isVisible())
                out[t] = a->text();
        m->close();
        pump();
        return out;
    };
    struct Pair {
        const char* what;
        ZEVButton* inPanel;
        const char* onToolbar;
        std::vector<long> tags;
    };
    const std::vector<Pair> pairs = {
        {"the Clean menus", panel->btnCleanAndReplace(), "btnDeskClean", {40, 41, 43, 44}},
        {"the Home menus", panel->btnDeskHome(), "btnDeskHome", {1, 2000009, 2000018, 2}},
        {"the Find menus", panel->btnFind(), "searchButton",
         {22001, 22002, 22003, 22004, 22020, 22021, 22022, 22023, 22030, 22031}},
    };
    for (int mode : {1, 4}) {
        chooseMenuItem(KELMainMenu::kMenuModes, mode);
        advance(0.5);
        for (const Pair& p : pairs) {
            SCOPED_TRACE(std::string(p.what) + " in the mode of item " + std::to_string(mode));
            const auto own = textsOf(p.inPanel, p.tags);
            const auto toolbars = textsOf(front->toolbar()->button(QString::fromLatin1(p.onToolbar)), p.tags);
            ASSERT_EQ(own.size(), p.tags.size());
            for (long t : p.tags)
                EXPECT_EQ(own.at(t).toStdString(), toolbars.at(t).toStdString()) << "item " << t;
        }
        // The panel's find of Objects is the toolbar's first find, in its words.
        SCOPED_TRACE("the find of Objects in the mode of item " + std::to_string(mode));
        const auto own = textsOf(panel->btnFind(), {22010});
        const auto toolbars = textsOf(front->toolbar()->button(QStringLiteral("searchButton")), {22000});
        ASSERT_TRUE(own.count(22010) && toolbars.count(22000));
        EXPECT_EQ(own.at(22010).toStdString(), toolbars.at(22000).toStdString());
        EXPECT_EQ(own.at(22010).toStdString(), mode == 4 ? "Find linked Objects" : "Find Objects");
    }
}

// The Now cursor's own menu offers two commands of the Time menu and of the toolbar's Home menu,
// and names them as those do.
TEST_F(MenuContents, TheNowCursorsMenuNamesItsHomeTimeCommandsAsTheTimeMenuAndTheToolbarDo)
{
    startWithTheBar();
    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    auto* cursor = dynamic_cast<ZEVTlineCurseurView*>(ruler()->curseurViewForCurseur(space()->nowCurseur()));
    ASSERT_NE(cursor, nullptr);
    strip()->repaint();
    const QPointF handle = cursor->curseurRect().center();
    ASSERT_FALSE(cursor->curseurRect().isEmpty());
    QTest::mouseClick(window()->windowHandle(), Qt::RightButton, {},
                      strip()->mapTo(window(), QPoint(int(handle.x()), int(strip()->height() - handle.y()))));
    QMenu* own = shownPopupMenu();
    ASSERT_NE(own, nullptr) << "no menu on the Now cursor";
    const QStringList ownItems = shownItems(own);
    own->close();
    pump();

    QMenu* time = openMenu(KELMainMenu::kMenuTime);
    ASSERT_NE(time, nullptr);
    const QString save = menuItemTagged(time, 33)->text();
    time->close();
    pump();
    QMenu* home = menuOfButton(front->toolbar()->button(QStringLiteral("btnDeskHome")));
    ASSERT_NE(home, nullptr);
    const QString homeTime = menuItemTagged(home, 1)->text();
    home->close();
    pump();

    EXPECT_TRUE(ownItems.contains(save)) << save.toStdString() << " not in " << ownItems.join(" | ").toStdString();
    EXPECT_TRUE(ownItems.contains(homeTime)) << homeTime.toStdString() << " not in "
                                             << ownItems.join(" | ").toStdString();
}

} // namespace
} // namespace e2e
