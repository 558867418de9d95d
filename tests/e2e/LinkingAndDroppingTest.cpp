// Linking Objects in the running program: in the Links mode a drag from one icon to another draws
// the band from the icon to the pointer while it runs and stores one link between the two, the
// larger id its parent; a drag dropped back on its own icon links nothing.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/FullLinkBase.h"

#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVItemOptions.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/ZEVFrontClass.h"
#include "objects/view/ZEVConnectingView.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemConnexion.h"
#include "objects/viewer/ZEVItemMenu.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "space/ZEVSelections.h"
#include "tests/support/LocalHttpServer.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <functional>

namespace e2e {
namespace {

// The RELATION value whose ZEVLETS rows linkRows counts and which the FullLinkBase conditions
// below match. Every link count in this file is taken over rows of this relation only.
constexpr KELId kLinkRelation = 1000182;

// Fixture for the tests below. It maps scene points to the canvas widget, swaps the program's drag
// loop for a scripted one through replayDrag, and records what each replayed drag carried. Only
// the runner installed by replayDrag fills carried and imageSize. Tests that install their own
// runner leave both untouched, so their checks read their own locals instead.
class LinkingAndDropping : public E2E {
protected:
    QWidget* canvas() const { return window()->spaceView()->deskCanvas()->viewport(); }
    // Scene y grows upwards and widget y grows downwards, so y is flipped against the viewport's
    // height. For example, scene (30, 100) on a 700 high canvas becomes widget (30, 600). Both
    // coordinates are truncated by int, so a point can shift by under one pixel.
    QPoint at(const QPointF& p) const { return QPoint(int(p.x()), int(canvas()->height() - p.y())); }
    // Cast to the concrete front viewer so its mode can be read. It is null when the space's front
    // viewer is of another type.
    ZEVFrontViewer* front() const { return dynamic_cast<ZEVFrontViewer*>(space()->frontViewer()); }
    // The overlay that draws the band of a link drag. Tests read its lines while a drag runs, and
    // its lines and hidden state after the drop.
    ZEVConnectingView* band() const { return space()->frontViewer()->frontView()->connectingView(); }

    // Adds the named files from the home to the desk and returns their views as viewsTitled finds
    // them. The EXPECT records a missing view without stopping, so each caller also ASSERTs the
    // size before indexing.
    std::vector<ZEVItemViewForDesks*> placeFiles(const QStringList& names)
    {
        addHomeFiles(names, 1.5);
        std::vector<ZEVItemViewForDesks*> views = viewsTitled(names);
        EXPECT_EQ(views.size(), std::size_t(names.size()));
        return views;
    }

    // Parent and child of every row of the link relation. DATE_OUT is not filtered, so closed
    // links count too. Tests compare the count before and after a gesture.
    Rows linkRows() const
    {
        return sql(database(), "SELECT PARENT_ZEVLET, CHILD_ZEVLET FROM ZEVLETS WHERE RELATION = " +
                                   std::to_string(kLinkRelation));
    }

    // The program's drag replayed over the canvas: in where it starts, along the points (with a
    // look at the window at each), and dropped at the last one.
    void replayDrag(std::vector<QPointF> path, std::function<void(const QPointF&)> along,
                    Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        // The runner is called instead of the real drag, with the mime data the program would
        // carry. The unique_ptr takes that data, so every replay deletes it. path, along and keys
        // are copied into the lambda, so the caller's vector may be gone by the time the drag
        // starts.
        ZEVItemView::setDragRunner([this, path, along, keys](QMimeData* data, const QImage& image, ZEVItemView*) {
            std::unique_ptr<QMimeData> owned(data);
            // One entry per drag, so carried.size() counts the drags the program began since this
            // runner was set.
            carried.push_back(data->formats());
            imageSize = image.size();
            // This drag offers copy and link only. The folder tests that need a move install their
            // own runner with MoveAction added.
            const DragOver drag(canvas(), data, Qt::CopyAction | Qt::LinkAction);
            // Entered at the first point, then moved through every point including the first.
            // along therefore sees each point once, after the canvas has answered that move.
            drag.enter(at(path.front()));
            for (const QPointF& p : path) {
                drag.move(at(p));
                if (along)
                    along(p);
            }
            // Dropped at the last point with the given keys held. The action the canvas took goes
            // back to the program as the drag's result.
            return drag.drop(at(path.back()), keys).taken();
        });
    }
    // The runner is static on ZEVItemView and captures this fixture. It is cleared before the base
    // teardown so that no later test runs a lambda whose captures are gone. This also covers the
    // tests that set their own runner over locals.
    void TearDown() override
    {
        ZEVItemView::setDragRunner({});
        E2E::TearDown();
    }
    void linksMode()
    {
        // Switches the front viewer to Links mode through its menu action. pump lets the switch
        // land before the mode is asserted.
        space()->frontViewer()->menuModeLink();
        pump();
        ASSERT_EQ(front()->frontMode(), ZEVFrontModeLinks);
    }

    // Views found by pastePageBesideFolder. Both stay null when either Object or the download is
    // missing.
    struct WebBesideFolder {
        ZEVItemViewForDesks* web = nullptr;
        ZEVItemViewForDesks* folder = nullptr;
    };
    // The folder `name` made in the home and given to the desk, then the address `page` pasted
    // beside it; both views once the page has downloaded, none (with a failure) otherwise.
    WebBesideFolder pastePageBesideFolder(const QUrl& page, const QString& name)
    {
        // mkpath also succeeds when the folder already exists.
        EXPECT_TRUE(QDir(home).mkpath(name));
        addFiles({QDir(home).filePath(name)}, 1.5);
        pasteWebAddress(page);
        WebBesideFolder found;
        // Scans every view on the current desk. If several http items or several folders of that
        // name are present, the last one in the set is kept.
        for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet()) {
            if (v->itemType() == QStringLiteral("http"))
                found.web = v;
            if (v->itemTitle() == name)
                found.folder = v;
        }
        if (!found.web || !found.folder) {
            ADD_FAILURE() << "the web Object or the folder is not on the desk";
            // An empty result lets the caller's ASSERT_TRUE(pasted.web) stop the test.
            return {};
        }
        // The page arrives from the server in its own time, not on the virtual clock.
        if (!pumpUntil([&] { return !ZEVItemData::Current().fileUrlForItem(found.web->item()).isEmpty(); })) {
            ADD_FAILURE() << "the page's download";
            return {};
        }
        // One more pump after the download so its consequences reach the desk before the drop.
        pump();
        return found;
    }
    // `dragged` long-pressed and dropped on `on`, and what the drop began finished.
    void dropOn(ZEVItemViewForDesks* dragged, ZEVItemViewForDesks* on)
    {
        // The runner is set first, so the drag started by the long press drops straight on the
        // target's centre. The press is held for 0.8 s of virtual time, as in the other long-press
        // tests of this file.
        replayDrag({on->imageFrame().center()}, {});
        QTest::mousePress(canvas(), Qt::LeftButton, {}, at(dragged->imageFrame().center()));
        advance(0.8);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(on->imageFrame().center()));
        // Waits for the file jobs the drop started, then lets their results reach the desk.
        // Calling dropOn twice relies on the first call having finished.
        ZEVFrontClass::shared()->waitForTransfers();
        pump();
        advance(0.5);
    }

    // The mime formats of each drag the replay runner saw, in order.
    std::vector<QStringList> carried;
    // Size of the image the program handed to the last replayed drag.
    QSize imageSize;
};

TEST_F(LinkingAndDropping, ALinkDragFromOneIconToAnotherDrawsTheBandAndStoresOneLinkTheLargerIdItsParent)
{
    start();
    const auto views = placeFiles({QStringLiteral("left.txt"), QStringLiteral("right.txt")});
    ASSERT_EQ(views.size(), 2u);
    linksMode();
    const std::size_t before = linkRows().size();
    const QPointF from = views[0]->imageFrame().center();
    const QPointF to = views[1]->imageFrame().center();
    // The two centres are more than 40 points apart in x plus y, so the half-way point and the
    // sampled band lie between the icons.
    ASSERT_GT(std::abs(to.x() - from.x()) + std::abs(to.y() - from.y()), 40) << "two icons apart";

    // Half way the band runs from the icon to the pointer; over the other icon that icon shows
    // its connecting look. Each look is a real picture of the window.
    const QPointF half = (from + to) / 2;
    QImage during;
    bool connecting = false;
    int lines = -1;
    // The path starts a tenth of the way along, to leave the source icon, then goes half way, then
    // onto the target. The band's lines and a picture are taken at the half point, and the
    // target's connecting look at the last point.
    replayDrag({from + (to - from) * 0.1, half, to}, [&](const QPointF& p) {
        if (p == half) {
            lines = int(band()->connectingLines().size());
            during = canvas()->grab().toImage();
        }
        if (p == to)
            connecting = dynamic_cast<ZEVItemView*>(views[1])->siConnecting();
    });
    // In Links mode a press and a 10 point move start the link drag, with no long press. The
    // replayed path's last point decides where it drops, not this release.
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
    QTest::mouseMove(canvas(), at(from + QPointF(10, 0)));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(to));
    pump();
    // Gives the drop's storing and drawing one second of virtual time before the checks.
    advance(1.0);

    ASSERT_EQ(carried.size(), 1u) << "one link drag";
    EXPECT_TRUE(carried[0].contains(QStringLiteral("application/x-tallomer-item-drag-view")));
    EXPECT_TRUE(carried[0].contains(QStringLiteral("org.tallomer.Tallomer.ZEVItemPB"))) << "one record of the Object";
    // A 1x1 image means the drag shows no picture of its own; the band is what the user sees.
    EXPECT_EQ(imageSize, QSize(1, 1)) << "an invisible image";
    EXPECT_EQ(lines, 1) << "one line from the one source";
    EXPECT_TRUE(connecting) << "the target shows its connecting look";
    EXPECT_FALSE(dynamic_cast<ZEVItemView*>(views[1])->siConnecting()) << "and no longer after the drop";
    EXPECT_TRUE(band()->connectingLines().empty());
    EXPECT_TRUE(band()->isHidden()) << "the band is emptied at the end";

    // The band shows where it was: the picture half way differs from the picture now on the
    // line, and away from the line it does not.
    const QImage after = canvas()->grab().toImage();
    ASSERT_FALSE(during.isNull());
    // A quarter of the way from source to target, which lies on the band's segment from the icon
    // to the half-way pointer.
    const QPoint onLine = at(from + (half - from) * 0.5);
    EXPECT_NE(during.pixel(onLine), after.pixel(onLine)) << "the band is painted on its line";
    // Unit normal of the band's direction: a direction (dx, dy) gives (-dy, dx) divided by its
    // length. For example (30, 40) gives (-0.8, 0.6). Forty points along it lands well off the
    // band.
    const QPointF side = QPointF(-(half - from).y(), (half - from).x()) / std::hypot(half.x() - from.x(), half.y() - from.y());
    const QPoint offLine = at(from + (half - from) * 0.5 + side * 40);
    EXPECT_EQ(during.pixel(offLine), after.pixel(offLine));

    // A drag between two icons must add exactly one row.
    const Rows rows = linkRows();
    ASSERT_EQ(rows.size(), before + 1) << "one link stored";
    const KELId a = views[0]->item()->idInt(), b = views[1]->item()->idInt();
    // The query has no ORDER BY. The last row read is taken as the new link because the count grew
    // by exactly one.
    EXPECT_EQ(std::stoll(rows.at(rows.size() - 1, 0)), std::max(a, b)) << "the larger id is the parent";
    EXPECT_EQ(std::stoll(rows.at(rows.size() - 1, 1)), std::min(a, b));
    // The stored link also becomes one drawn line in the viewer at the space's current cursor.
    EXPECT_EQ(space()->itemViewerForCurseur(space()->nowCurseur())->connexionCount(), 1u) << "drawn as a line";
}

// The press that opens an Object's menu never gets its release: the menu takes it. Closed, the
// menu leaves the mouse to what lies under it, and the next click selects the Object clicked.
TEST_F(LinkingAndDropping, AfterAnObjectsMenuTheNextClickSelectsTheObjectClicked)
{
    start();
    const auto views = placeFiles({QStringLiteral("first.txt"), QStringLiteral("second.txt")});
    ASSERT_EQ(views.size(), 2u);
    // The right press opens the menu; its release goes to the menu, as the window system sends it.
    auto openMenuOf = [&](ZEVItemViewForDesks* v) -> QMenu* {
        const QPoint p = at(v->imageFrame().center());
        QTest::mousePress(canvas(), Qt::RightButton, {}, p);
        QMenu* popup = shownPopupMenu();
        // The release is sent only when a menu appeared. A null result makes the caller's ASSERT
        // stop.
        if (popup)
            QTest::mouseRelease(popup, Qt::RightButton, {}, popup->mapFromGlobal(canvas()->mapToGlobal(p)));
        return popup;
    };
    QMenu* popup = openMenuOf(views[0]);
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Escape);
    // The menu closes through the event loop, so the test waits until it is hidden before clicking
    // the canvas.
    ASSERT_TRUE(pumpUntil([&] { return !popup->isVisible(); }));
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(views[1]->imageFrame().center()));
    pump();
    // Exact vector equality: the second Object alone is selected. The first, whose menu was
    // opened, is not.
    EXPECT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{views[1]->item()});
    // And a right click after a menu opens the menu of the Object under it.
    popup = openMenuOf(views[0]);
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !popup->isVisible(); }));
    popup = openMenuOf(views[1]);
    ASSERT_NE(popup, nullptr);
    // The menu target is the Object under the second right press, not the one whose menu came
    // before.
    EXPECT_EQ(space()->itemViewerForCurseur(space()->nowCurseur())->menuItemViewTarget()->item(), views[1]->item());
    QTest::keyClick(popup, Qt::Key_Escape);
}

// An Object linked from its menu with the two Objects selected, when the disk has room for one
// Link only: it is linked with neither, instead of with one of the two chosen.
TEST_F(LinkingAndDropping, CreateLinkWithTwoObjectsTheDiskHasRoomForOnlyOneOfLinksNeither)
{
    start();
    alerts.clear();
    const auto views = placeFiles({QStringLiteral("hub.txt"), QStringLiteral("near.txt"), QStringLiteral("far.txt")});
    ASSERT_EQ(views.size(), 3u);
    const std::size_t before = linkRows().size();
    // near and far are selected. Choosing Link in hub's menu then asks for a link from hub to each
    // of them.
    space()->selections().selectIconForItemSet({views[1]->item(), views[2]->item()}, nullptr);
    pump();
    QTest::mouseClick(canvas(), Qt::RightButton, {}, at(views[0]->imageFrame().center()));
    QMenu* popup = shownPopupMenu();
    ASSERT_NE(popup, nullptr);
    // The Link action of the item menu must be enabled before it is chosen.
    QAction* link = space()->itemViewerForCurseur(space()->nowCurseur())->itemMenu()->action(ZEVItemMenuSlot::Link);
    ASSERT_TRUE(link && link->isEnabled());
    {
        const std::string far = views[2]->item()->idTxt();
        // The trigger matches only link rows that touch far, so near's link could be written while
        // far's fails. The FullLinkBase ends with the braces, giving the disk room again before
        // the checks.
        FullLinkBase full("NEW.RELATION = " + std::to_string(kLinkRelation) + " AND (NEW.PARENT_ZEVLET = " + far +
                          " OR NEW.CHILD_ZEVLET = " + far + ")");
        chooseInMenu(popup, link);
        advance(1.0);
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
    // An unchanged count means near's link was not kept either. The two links stand or fall
    // together.
    EXPECT_EQ(linkRows().size(), before) << "linked with one of the two";
    // No drawn connexion is active, so the screen shows no link the store lacks.
    for (ZEVItemConnexion* c : space()->itemViewerForCurseur(space()->nowCurseur())->connexionsExistantes())
        EXPECT_FALSE(c->siActif()) << "a Link is drawn";
}

// Two selected Objects dragged in Link mode onto a third when the disk has room for one Link
// only: neither is linked, instead of one of the two.
TEST_F(LinkingAndDropping, ALinkDragOfTwoObjectsTheDiskHasRoomForOnlyOneOfLinksNeither)
{
    start();
    alerts.clear();
    const auto views = placeFiles({QStringLiteral("one.txt"), QStringLiteral("two.txt"), QStringLiteral("goal.txt")});
    ASSERT_EQ(views.size(), 3u);
    linksMode();
    const std::size_t before = linkRows().size();
    // one and two are selected as nodes, so a link drag from one carries both toward goal.
    space()->selections().selectNodeForItemSet({views[0]->item(), views[1]->item()}, nullptr);
    pump();
    const QPointF from = views[0]->imageFrame().center();
    const QPointF to = views[2]->imageFrame().center();
    int lines = -1;
    // Every point overwrites lines, so it keeps the count seen at the last point, over goal.
    replayDrag({from + (to - from) * 0.1, to}, [&](const QPointF&) { lines = int(band()->connectingLines().size()); });
    {
        const std::string two = views[1]->item()->idTxt();
        // Fails only rows that touch two, so one's link alone would fit.
        FullLinkBase full("NEW.RELATION = " + std::to_string(kLinkRelation) + " AND (NEW.PARENT_ZEVLET = " + two +
                          " OR NEW.CHILD_ZEVLET = " + two + ")");
        QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
        QTest::mouseMove(canvas(), at(from + QPointF(10, 0)));
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(to));
        pump();
        advance(1.0);
    }
    ASSERT_EQ(lines, 2) << "a line from each selected Object";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Your changes could not be saved."));
    // An unchanged count means neither Object was linked.
    EXPECT_EQ(linkRows().size(), before) << "one of the two was linked";
    for (ZEVItemConnexion* c : space()->itemViewerForCurseur(space()->nowCurseur())->connexionsExistantes())
        EXPECT_FALSE(c->siActif()) << "a Link is drawn";
}

TEST_F(LinkingAndDropping, ALinkDragDroppedOnItsOwnIconLinksNothingAndIconModeDragsMoveInstead)
{
    start();
    const auto views = placeFiles({QStringLiteral("alone.txt")});
    ASSERT_EQ(views.size(), 1u);
    const QPointF from = views[0]->imageFrame().center();
    const std::size_t before = linkRows().size();

    // In the icon mode the same gesture moves the icon: no link drag.
    replayDrag({from}, {});
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
    QTest::mouseMove(canvas(), at(from + QPointF(10, 0)));
    // Released at the moved point, so in icon mode the icon itself is moved.
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(from + QPointF(10, 0)));
    pump();
    // In icon mode this press, move and release began no drag, so the runner set above was never
    // called.
    EXPECT_TRUE(carried.empty());

    linksMode();
    // Read again because the gesture above moved the icon.
    const QPointF now = views[0]->imageFrame().center();
    // The path starts 20 points to the right and ends on the icon's own centre, so the drop lands
    // back on the source.
    replayDrag({now + QPointF(20, 0), now}, {});
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(now));
    QTest::mouseMove(canvas(), at(now + QPointF(10, 0)));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(now));
    pump();
    advance(1.0);
    // This time a link drag did start, and it still stored nothing.
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(linkRows().size(), before) << "no link to itself";
    EXPECT_TRUE(band()->connectingLines().empty());
}

TEST_F(LinkingAndDropping, ALongPressDroppedOnAFolderObjectMovesTheFileRewritesItsRecordAndReleasesItsIcon)
{
    start();
    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("box")));
    const QString box = QDir(home).filePath(QStringLiteral("box"));
    // A note.txt already inside box makes the dropped file take another name. Its 13 bytes of text
    // are the size checked after the drop.
    QFile inside(box + "/note.txt");
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("already there");
    inside.close();
    addFiles({box}, 1.5);
    const auto views = placeFiles({QStringLiteral("note.txt")});
    ASSERT_EQ(views.size(), 1u);
    ZEVItemViewForDesks* folder = nullptr;
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        if (v->itemTitle() == QStringLiteral("box"))
            folder = v;
    ASSERT_NE(folder, nullptr) << "the folder has an icon";
    KELI* item = views[0]->item();
    const QString before = ZEVItemData::Current().fileUrlForItem(item);
    ASSERT_TRUE(QFile::exists(before));

    const QPointF from = views[0]->imageFrame().center();
    const QPointF to = folder->imageFrame().center();
    bool moveSticker = false;
    // The drag goes straight to the folder. At that point along reads the sticker the dragged icon
    // shows.
    replayDrag({to}, [&](const QPointF&) {
        moveSticker = dynamic_cast<ZEVItemView*>(views[0])->stickerName() == QStringLiteral("ZEVItemStickerMove");
    });
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
    // Held 0.8 s before release, long enough that the press becomes a drag of the Object.
    advance(0.8);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(to));
    ASSERT_EQ(carried.size(), 1u) << "the long press dragged the Object";
    EXPECT_TRUE(moveSticker) << "hovering the folder shows what the drop will do";
    ZEVFrontClass::shared()->waitForTransfers();
    pump();
    advance(0.5);

    // The existing note.txt pushes the moved file to the name with _01 before its type.
    const QString after = box + "/note_01.txt";
    EXPECT_FALSE(QFile::exists(before)) << "moved";
    ASSERT_TRUE(QFile::exists(after)) << "under a free name beside the file already there";
    EXPECT_EQ(QFile(box + "/note.txt").size(), qint64(13)) << "nothing overwritten";
    EXPECT_EQ(ZEVItemData::Current().fileUrlForItem(item), after) << "the record follows the file";
    // The second column of the Object's presence row is below the clock plus one second, so its
    // icon was closed at the cursor rather than left open.
    const Rows presence = iconLinks(std::to_string(item->idInt()));
    ASSERT_EQ(presence.size(), 1u);
    EXPECT_LT(std::stod(presence.at(0, 1)), clock.now() + 1) << "its icon released at the cursor";
    // No moving option is left on the Object once the job is done.
    EXPECT_FALSE(siItemOption(item, ZEVOPTION_MOVING));
}

TEST_F(LinkingAndDropping, ALongPressDroppedWithAltDuplicatesTheFileIntoTheDropFolderAsANewObject)
{
    start();
    const auto views = placeFiles({QStringLiteral("plan.txt")});
    ASSERT_EQ(views.size(), 1u);
    KELI* item = views[0]->item();
    const QString original = ZEVItemData::Current().fileUrlForItem(item);
    const QPointF from = views[0]->imageFrame().center();
    // 200 points right of the icon, over the desk rather than over another Object.
    const QPointF to = from + QPointF(200, 0);

    // Alt is held at the drop, which makes the dragged file a duplicate.
    replayDrag({to}, {}, Qt::AltModifier);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
    advance(0.8);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(to));
    ASSERT_EQ(carried.size(), 1u);
    ZEVFrontClass::shared()->waitForTransfers();
    pump();
    advance(1.5);

    // Only visible views titled plan.txt count. Exactly two means the original and one duplicate.
    std::vector<ZEVItemViewForDesks*> plans;
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        if (v->itemTitle() == QStringLiteral("plan.txt") && !v->isHidden())
            plans.push_back(v);
    ASSERT_EQ(plans.size(), 2u) << "the original and its duplicate";
    // Whichever of the two is not the original's item is the duplicate.
    KELI* copy = plans[0]->item() == item ? plans[1]->item() : plans[0]->item();
    ASSERT_NE(copy, item) << "a new Object";
    const QString duplicate = ZEVItemData::Current().fileUrlForItem(copy);
    EXPECT_EQ(duplicate, ZEVItemData::Current().itemDropFolder(copy->idInt()) + "/plan.txt")
        << "in the new Object's own drop folder";
    QFile a(original), b(duplicate);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_EQ(ZEVItemData::Current().fileUrlForItem(item), original) << "the original stays";
    EXPECT_EQ(iconLinks(std::to_string(copy->idInt())).size(), 1u) << "the duplicate is on the desk";
    // The duplicate's icon centre lies within 2 points of the drop's x.
    EXPECT_NEAR(nowDesk()->itemViewForItem(copy)->imageFrame().center().x(), to.x(), 2) << "where it was dropped";
    // No duplicating option is left once the job is done.
    EXPECT_FALSE(siItemOption(copy, ZEVOPTION_DUPLICATING));
}

TEST_F(LinkingAndDropping, AFileDroppedFromAnotherProgramOntoAnObjectLandsAsOnTheDesk)
{
    start();
    const auto views = placeFiles({QStringLiteral("under.txt")});
    ASSERT_EQ(views.size(), 1u);
    QFile f(home + "/dropped.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("from outside");
    f.close();

    // No runner is used here. A mime payload with one file URL, as another program's drag carries,
    // is entered, moved and dropped on the Object's centre directly.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(f.fileName())});
    const QPoint on = at(views[0]->imageFrame().center());
    const DragOver drag(canvas(), &data, Qt::CopyAction | Qt::LinkAction);
    drag.enter(on);
    // The move must be accepted on an Object's icon, not refused because of it.
    EXPECT_TRUE(drag.move(on).accepted) << "the Object's overlay leaves the drag to the desk";
    EXPECT_TRUE(drag.drop(on).accepted);
    advance(1.5);

    bool landed = false;
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        landed |= v->itemTitle() == QStringLiteral("dropped.txt") && !v->isHidden();
    // The dropped file becomes a new visible Object named after it.
    EXPECT_TRUE(landed) << "a new Object on the desk";
}

TEST_F(LinkingAndDropping, AFolderDroppedOnItsOwnSubfolderIsForbiddenAndStaysWhereItIs)
{
    start();
    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("outer/sub")));
    const QString outer = QDir(home).filePath(QStringLiteral("outer"));
    // Both the outer folder and its subfolder are on the desk as Objects.
    addFiles({outer, outer + "/sub"}, 1.5);
    ZEVItemViewForDesks* source = nullptr;
    ZEVItemViewForDesks* sub = nullptr;
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet()) {
        if (v->itemTitle() == QStringLiteral("outer"))
            source = v;
        if (v->itemTitle() == QStringLiteral("sub"))
            sub = v;
    }
    ASSERT_TRUE(source && sub);
    KELI* item = source->item();

    const QPointF from = source->imageFrame().center();
    const QPointF to = sub->imageFrame().center();
    // Only the outer folder is dragged: it alone is selected.
    space()->selections().selectIconForItem(item);
    pump();
    ASSERT_EQ(space()->selections().selectedIconItems(), std::vector<KELI*>{item});
    QString hovered;
    // At the subfolder, along records the sticker shown on the dragged outer folder.
    replayDrag({to}, [&](const QPointF&) { hovered = dynamic_cast<ZEVItemView*>(source)->stickerName(); });
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
    advance(0.8);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(to));
    ZEVFrontClass::shared()->waitForTransfers();
    pump();
    advance(0.5);

    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(hovered, QStringLiteral("ZEVItemStickerForbid"));
    EXPECT_TRUE(QDir(outer + "/sub").exists()) << "nothing moved";
    // The subfolder is still empty, and the outer folder's record still names outer.
    EXPECT_EQ(QDir(outer + "/sub").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
    EXPECT_EQ(ZEVItemData::Current().fileUrlForItem(item), outer);
    const Rows presence = iconLinks(std::to_string(item->idInt()));
    ASSERT_EQ(presence.size(), 1u);
    // The presence row's end lies far past now, more than a million seconds on, so the icon stays
    // open on the desk.
    EXPECT_GT(std::stod(presence.at(0, 1)), clock.now() + 1e6) << "its icon stays on the desk";
}

TEST_F(LinkingAndDropping, OverAFolderAltAloneCopiesAltShiftMovesAndObjectsThatCannotGoAreForbiddenAndStay)
{
    start();
    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("box")));
    const QString box = QDir(home).filePath(QStringLiteral("box"));
    addFiles({box}, 1.5);
    const auto views = placeFiles({QStringLiteral("one.txt"), QStringLiteral("two.txt"), QStringLiteral("lost.txt")});
    ASSERT_EQ(views.size(), 3u);
    ZEVItemViewForDesks* folder = nullptr;
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        if (v->itemTitle() == QStringLiteral("box"))
            folder = v;
    ASSERT_NE(folder, nullptr);
    std::vector<KELI*> items;
    std::vector<QString> paths;
    for (ZEVItemViewForDesks* v : views) {
        items.push_back(v->item());
        paths.push_back(ZEVItemData::Current().fileUrlForItem(v->item()));
    }
    // An Object in error cannot go anywhere.
    addItemOption(items[2], ZEVOPTION_ERROR);
    space()->selections().selectIconForItemSet(items, nullptr);
    pump();

    // Over the folder with Alt, over the desk, over the folder with Alt and Shift, dropped so.
    const QPointF on = folder->imageFrame().center();
    const QPointF off = on + QPointF(0, 150);
    // One hover of the scripted drag: where the pointer is and which keys are held.
    struct Step {
        QPointF p;
        Qt::KeyboardModifiers keys;
    };
    // Three moves: over the folder with Alt, over the desk, and over the folder with Alt and
    // Shift. answers and stickers take one entry per step, so index 1 is the desk step, which is
    // left unchecked.
    const std::vector<Step> steps{{on, Qt::AltModifier}, {off, Qt::NoModifier}, {on, Qt::AltModifier | Qt::ShiftModifier}};
    std::vector<Qt::DropAction> answers;
    std::vector<QStringList> stickers;
    bool barDuringJob = false;
    // Name of the sticker an Object's icon currently shows.
    auto sticker = [](ZEVItemViewForDesks* v) { return dynamic_cast<ZEVItemView*>(v)->stickerName(); };
    // Own runner offering move as well, entered at the desk point. Right after the drop, before
    // the jobs are awaited, it notes whether the first Object shows a progress view.
    ZEVItemView::setDragRunner([&](QMimeData* data, const QImage&, ZEVItemView*) {
        std::unique_ptr<QMimeData> owned(data);
        const DragOver drag(canvas(), data, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        drag.enter(at(off));
        for (const Step& s : steps) {
            answers.push_back(drag.move(at(s.p), s.keys).taken());
            stickers.push_back({sticker(views[0]), sticker(views[2])});
        }
        // Dropped on the folder with the last step's keys, Alt and Shift, so the drop moves.
        const DragAnswer dropped = drag.drop(at(on), steps.back().keys);
        barDuringJob = dynamic_cast<ZEVItemView*>(views[0])->progressView() != nullptr;
        return dropped.taken();
    });
    const QPointF from = views[0]->imageFrame().center();
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
    // 0.71 s of hold is enough here to start the drag.
    advance(0.71);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(on));
    EXPECT_FALSE(barDuringJob) << "a small file shows no bar, only its sticker";
    ZEVItemView* stayingCopy = nullptr;
    // The copy drawn for the Object in error is found among the viewer's copied views by its item.
    // It is kept so its slide back can be watched.
    for (const auto& c : ZEVItemViewer::CopiedItemViews())
        if (c->item() == items[2])
            stayingCopy = c.get();
    ASSERT_NE(stayingCopy, nullptr);
    ZEVFrontClass::shared()->waitForTransfers();
    pump();
    EXPECT_EQ(dynamic_cast<ZEVItemView*>(views[0])->progressView(), nullptr) << "nor at the end";
    // The copy of the Object that stays slides back onto it over 0.8 s, then goes at 0.9 s.
    const QPointF home = views[2]->imageFrame().center();
    // At 0.82 s the copy is still in a scene and sits within 1.5 points of the Object's own
    // centre. Another 0.1 s brings the time past 0.9 s, when it has left the scene.
    advance(0.82);
    EXPECT_NE(stayingCopy->scene(), nullptr);
    EXPECT_NEAR(stayingCopy->imageFrame().center().x(), home.x(), 1.5);
    EXPECT_NEAR(stayingCopy->imageFrame().center().y(), home.y(), 1.5);
    advance(0.1);
    EXPECT_EQ(stayingCopy->scene(), nullptr);

    ASSERT_EQ(answers.size(), 3u) << "one long-press drag";
    EXPECT_EQ(answers[0], Qt::CopyAction) << "Alt alone copies";
    EXPECT_EQ(answers[2], Qt::MoveAction) << "Alt with Shift moves";
    // First entry is the movable file's sticker, second is the file in error's, which stays
    // forbidden under each key.
    EXPECT_EQ(stickers[0], (QStringList{QStringLiteral("ZEVItemStickerCopy"), QStringLiteral("ZEVItemStickerForbid")}));
    EXPECT_EQ(stickers[2], (QStringList{QStringLiteral("ZEVItemStickerMove"), QStringLiteral("ZEVItemStickerForbid")}));

    // The drop's lists: the two movable files moved, the one in error stayed.
    EXPECT_FALSE(QFile::exists(paths[0]));
    EXPECT_FALSE(QFile::exists(paths[1]));
    EXPECT_TRUE(QFile::exists(box + "/one.txt"));
    EXPECT_TRUE(QFile::exists(box + "/two.txt"));
    EXPECT_TRUE(QFile::exists(paths[2])) << "forbidden: not moved";
    EXPECT_FALSE(QFile::exists(box + "/lost.txt"));
    EXPECT_EQ(ZEVItemData::Current().fileUrlForItem(items[0]), box + "/one.txt");
}

TEST_F(LinkingAndDropping, OnlyForbiddenObjectsOverAFolderAreRefused)
{
    start();
    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("box")));
    addFiles({QDir(home).filePath(QStringLiteral("box"))}, 1.5);
    const auto views = placeFiles({QStringLiteral("gone.txt")});
    ASSERT_EQ(views.size(), 1u);
    ZEVItemViewForDesks* folder = nullptr;
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        if (v->itemTitle() == QStringLiteral("box"))
            folder = v;
    ASSERT_NE(folder, nullptr);
    const QString path = ZEVItemData::Current().fileUrlForItem(views[0]->item());
    // The only dragged Object is marked not found, so nothing in the drag can go into the folder.
    addItemOption(views[0]->item(), ZEVOPTION_NOT_FOUND);
    // Starts as copy, so the check below also fails when the runner never ran.
    Qt::DropAction answer = Qt::CopyAction;
    const QPointF on = folder->imageFrame().center();
    ZEVItemView::setDragRunner([&](QMimeData* data, const QImage&, ZEVItemView*) {
        std::unique_ptr<QMimeData> owned(data);
        const DragOver drag(canvas(), data, Qt::CopyAction | Qt::MoveAction);
        drag.enter(at(on));
        answer = drag.move(at(on)).taken();
        // The runner drops nothing; only the answer to the hover matters.
        return Qt::IgnoreAction;
    });
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(views[0]->imageFrame().center()));
    advance(0.8);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(on));
    pump();
    // With only forbidden Objects the canvas refuses the hover outright.
    EXPECT_EQ(answer, Qt::IgnoreAction) << "none of the dragged Objects can go in";
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(LinkingAndDropping, AWebPageDroppedOnAFolderBecomesAWeblocThereAndItsObjectStays)
{
    start();
    // The links folder does not exist yet; pastePageBesideFolder makes it.
    const QString box = QDir(home).filePath(QStringLiteral("links"));
    // The page comes from the test's own server: nothing leaves the machine.
    tallomer::test::LocalHttpServer server;
    server.route("/today", {"<html>today</html>", {{"Content-Type", "text/html"}}});
    const WebBesideFolder pasted = pastePageBesideFolder(server.url("/today"), QStringLiteral("links"));
    ASSERT_TRUE(pasted.web);
    ZEVItemViewForDesks* web = pasted.web;
    const QString title = web->itemTitle();

    dropOn(web, pasted.folder);

    const QStringList made = QDir(box).entryList(QDir::Files);
    // Exactly one file was made, named by the Object's title with the .webloc type.
    ASSERT_EQ(made, QStringList{title + ".webloc"});
    QFile f(QDir(box).filePath(made[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(server.url("/today").toString().toUtf8())) << "its address";
    // Dropping a web page writes a file and leaves the web Object in place.
    EXPECT_FALSE(web->isHidden()) << "the web Object stays on the desk";
    // None of the error, copying or moving options stays set on the web Object.
    EXPECT_FALSE(siItemOption(web->item(), ZEVOPTION_ERROR | ZEVOPTION_COPYING | ZEVOPTION_MOVING));
}

// A page whose title is longer than a file name may be: its .webloc is named by the title shortened before its type,
// and a second one before its number too; before, the system refused the name and the drop failed.
TEST_F(LinkingAndDropping, AWebPageOfALongTitleDroppedTwiceOnAFolderBecomesTwoWeblocsOfShortenedNames)
{
    start();
    const QString box = QDir(home).filePath(QStringLiteral("links"));
    // Named by its address's last part, as a pasted address is.
    const QString headline = QString(300, QLatin1Char('n'));
    tallomer::test::LocalHttpServer server;
    // The route's path is the 300 character name, so the pasted Object is titled by it.
    server.route("/" + headline.toUtf8(), {"<html>today</html>", {{"Content-Type", "text/html"}}});
    const WebBesideFolder pasted = pastePageBesideFolder(server.url("/" + headline.toUtf8()), QStringLiteral("links"));
    ASSERT_TRUE(pasted.web);
    ZEVItemViewForDesks* web = pasted.web;
    // The title comes from the address in its own time, so the test waits until it reads the full
    // name.
    ASSERT_TRUE(pumpUntil([&] { return web->itemTitle() == headline; })) << web->itemTitle().toStdString();

    alerts.clear();
    // Two drops of the same page into the same folder, each finished before the next.
    for (int drop = 0; drop < 2; ++drop)
        dropOn(web, pasted.folder);
    EXPECT_TRUE(alerts.empty()) << alerts.front().informative.toStdString();
    QStringList made = QDir(box).entryList(QDir::Files);
    made.sort();
    // Both names come to 255 characters: 248 n plus the 7 of .webloc, and 245 n plus the 3 of _01
    // plus .webloc. The second drop shortened the title by the length of its number. After
    // sorting, the _01 name comes first, since '_' sorts before 'n'.
    EXPECT_EQ(made,
              (QStringList{QString(245, QLatin1Char('n')) + "_01.webloc", QString(248, QLatin1Char('n')) + ".webloc"}));
    for (const QString& name : made) {
        QFile f(QDir(box).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Each file, whatever its shortened name, holds the page's full address.
        EXPECT_TRUE(f.readAll().contains(server.url("/" + headline.toUtf8()).toString().toUtf8())) << "its address";
    }
    // No error, copying or moving option stays on the web Object after the two drops.
    EXPECT_FALSE(siItemOption(web->item(), ZEVOPTION_ERROR | ZEVOPTION_COPYING | ZEVOPTION_MOVING));
}

TEST_F(LinkingAndDropping, TheFileJobsTakeAnObjectByItsOptionsAndItsFile)
{
    start();
    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("dir")));
    addFiles({QDir(home).filePath(QStringLiteral("dir"))}, 1.5);
    const auto views = placeFiles({QStringLiteral("plain.txt")});
    ASSERT_EQ(views.size(), 1u);
    KELI* file = views[0]->item();
    KELI* dir = nullptr;
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        if (v->itemTitle() == QStringLiteral("dir"))
            dir = v->item();
    ASSERT_NE(dir, nullptr);
    // Files under the test's home count as the program's own: start from none.
    setItemOptions(file, 0);
    // The folder also starts with no options.
    setItemOptions(dir, 0);
    using F = ZEVFrontClass;
    auto all = [](KELI* i) {
        // Reading the file sets the bits of where it lies again: the options are read first.
        return std::vector<bool>{F::siCopyToForItem(i), F::siCopyToSpaceForItem(i), F::siMoveToForItem(i),
                                 F::siMoveToSpaceForItem(i), F::siDuplicateToForItem(i)};
    };
    // copy to, copy to Space, move to, move to Space, duplicate to
    EXPECT_EQ(all(file), (std::vector<bool>{true, true, true, true, true}));
    // Reset right before the folder is read, so that only the folder's own nature decides its
    // answers.
    setItemOptions(dir, 0);
    EXPECT_EQ(all(dir), (std::vector<bool>{true, false, true, false, false}))
        << "a folder is not duplicated, and goes to a folder but never into the Space";
    setItemOptions(file, ZEVOPTION_HOLD_BY_SYSTEM);
    // Held by the system: the file can still be copied and duplicated, but not moved.
    EXPECT_EQ(all(file), (std::vector<bool>{true, true, false, false, true})) << "a copy leaves the system's file";
    setItemOptions(file, ZEVOPTION_HOLD_BY_ZEV);
    // Held by ZEV: the file can be copied and moved to a folder and duplicated, but cannot go to
    // the Space.
    EXPECT_EQ(all(file), (std::vector<bool>{true, false, true, false, true}));
    setItemOptions(file, ZEVOPTION_COPYING);
    // While the copying option is set, no job takes the Object.
    EXPECT_EQ(all(file), (std::vector<bool>{false, false, false, false, false})) << "busy";
    setItemOptions(file, 0);
    // With its file removed and no options set, the Object still cannot be duplicated or moved to
    // the Space.
    QFile::remove(ZEVItemData::Current().fileUrlForItem(file));
    EXPECT_FALSE(F::siDuplicateToForItem(file)) << "no file";
    EXPECT_FALSE(F::siMoveToSpaceForItem(file));
}

TEST_F(LinkingAndDropping, APaintShowsExactlyTheEffectiveLinesAndAClickTwoPointsBesideALineSelectsItFourDoNot)
{
    start();
    const auto views = placeFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                                   QStringLiteral("d.txt"), QStringLiteral("e.txt")});
    ASSERT_EQ(views.size(), 5u);
    std::vector<KELI*> o;
    for (ZEVItemViewForDesks* v : views)
        o.push_back(v->item());
    ZEVItemViewer* iv = space()->itemViewerForCurseur(space()->nowCurseur());
    // Three links: a-b, c-d and b-e. The one second advance lets their connexions be made.
    iv->userRecallLinkWithItem(o[0], o[1]);
    iv->userRecallLinkWithItem(o[2], o[3]);
    iv->userRecallLinkWithItem(o[1], o[4]);
    advance(1.5);
    ASSERT_EQ(iv->connexionsExistantes().size(), 3u);
    // Finds the connexion that touches both items, or null when there is none.
    auto line = [&](KELI* x, KELI* y) -> ZEVItemConnexion* {
        for (ZEVItemConnexion* c : iv->connexionsExistantes())
            if (c->siConnectedToItem(x) && c->siConnectedToItem(y))
                return c;
        return nullptr;
    };
    ZEVItemConnexion* ab = line(o[0], o[1]);
    ZEVItemConnexion* cd = line(o[2], o[3]);
    ZEVItemConnexion* be = line(o[1], o[4]);
    ASSERT_TRUE(ab && cd && be);
    // The canvas is repainted at once, so each line's displayed flag reflects the settings of this
    // moment.
    auto shown = [&] {
        canvas()->repaint();
        return std::vector<bool>{ab->siDisplayed(), cd->siDisplayed(), be->siDisplayed()};
    };

    space()->setSiShowLinksForSelections(false);
    space()->setSiShowLinksForAllObjects(true);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true})) << "every line";
    // With c as the filter only c and what is linked to it show: a line with a hidden end is
    // not drawn.
    space()->selections().selectFilterForItem(o[2]);
    advance(1.0);
    // a is hidden by the filter. a-b has a hidden end, and so does b-e, since b also shows only
    // when linked to c.
    ASSERT_TRUE(views[0]->isHidden());
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false})) << "only the effective line";
    space()->selections().deselectAllFilters();
    advance(1.0);
    ASSERT_FALSE(views[0]->isHidden());
    space()->setSiShowLinksForAllObjects(false);
    space()->setSiShowLinksForSelections(true);
    // Selecting a shows only a-b: b-e touches b, not a, and c-d touches neither.
    space()->selections().selectIconForItem(o[0]);
    pump();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false})) << "only the lines of the selection";

    // The line from a to b, clicked beside its middle.
    space()->setSiShowLinksForSelections(false);
    space()->setSiShowLinksForAllObjects(true);
    space()->selections().deselectAllIcons();
    pump();
    ASSERT_EQ(shown(), (std::vector<bool>{true, true, true}));
    // Ends of a-b corrected by the icons' radius, so the middle lies on the drawn segment.
    const QPointF s = ab->dragSrcPointWithRadiusCorrection(), e = ab->dragDstPointWithRadiusCorrection();
    const double length = std::hypot(e.x() - s.x(), e.y() - s.y());
    ASSERT_GT(length, 10) << "a line long enough to be clicked";
    // Unit normal to the line: the direction (dx, dy) turned to (-dy, dx) and divided by its
    // length.
    const QPointF mid = (s + e) / 2, normal = QPointF(-(e - s).y(), (e - s).x()) / length;
    // The two clicks fall on opposite sides of the line. Because of truncation in at, each
    // distance may be off by under one point.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(mid + normal * 4));
    pump();
    EXPECT_FALSE(space()->selections().isLinkSelectedForConnexion(ab)) << "4 points beside: missed";
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(mid - normal * 2));
    pump();
    EXPECT_TRUE(space()->selections().isLinkSelectedForConnexion(ab)) << "2 points beside: on the line";
    // Clicking next to a-b selects that line alone, not c-d.
    EXPECT_FALSE(space()->selections().isLinkSelectedForConnexion(cd));
}

} // namespace
} // namespace e2e
