// Another button pressed while the left one drags, as a hand does it on a mouse: the presses go
// through the window as the system delivers them, so that a menu they opened would take the left
// release as it does on screen. The drag goes on and ends with its own release, the menus stay
// shut, and a lasso whose release went to another window ends at the next bare move. Something
// else arriving mid-drag too: the Object under the pointer deleted while it leads a move, and a
// file the program is given on its bus (a second start) while an icon is dragged or a menu is open.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "inspectors/channels/ZEVChannelTableView.h"
#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "inspectors/context/ZEVContextViewer.h"
#include "engine/KELICurseur.h"
#include "objects/view/ZEVItemView.h"
#include "platform/desktop/SingleInstance.h"
#include "inspectors/table/ZEVTableModel.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "widgets/ZEVButton.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QWindow>

namespace e2e {
namespace {

constexpr KELId kX = 1000192;

class OtherButtonsDuringDrags : public E2EClosingPopups<> {
protected:
    QPoint at(const QPointF& deskPoint) const
    {
        return QPoint(int(deskPoint.x()), int(canvas()->height() - deskPoint.y()));
    }
    // A widget's point in the window, where the system's events land.
    QPoint inWindow(QWidget* w, QPoint p) const { return w->mapTo(window(), p); }
    QWindow* handle() const { return window()->windowHandle(); }
    void press(Qt::MouseButton b, QPoint p) { QTest::mousePress(handle(), b, {}, p); }
    void release(Qt::MouseButton b, QPoint p) { QTest::mouseRelease(handle(), b, {}, p); }
    void move(QPoint p) { QTest::mouseMove(handle(), p); }
    // The right and the middle button pressed and let go where the pointer is, the left one held.
    void otherButtonsAt(QPoint p)
    {
        for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
            press(b, p);
            pump();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened during the drag";
            release(b, p);
            pump();
        }
    }

    // The second half of a drag taken from `from` down and right in steps of (30, 20), let go at
    // (120, 80) from it, and the time for the icons to settle.
    void endDiagonalDrag(QPointF from)
    {
        for (int i = 3; i <= 4; ++i)
            move(inWindow(canvas(), at(from + QPointF(30 * i, 20 * i))));
        release(Qt::LeftButton, inWindow(canvas(), at(from + QPointF(120, 80))));
        pump();
        advance(1.2);
    }
    // Started with the time bar; the Channels panel opened by its button on the bar, as a person opens it.
    ZEVChannelViewer* openChannelsPanel()
    {
        startWithTheBar();
        auto* bar = dynamic_cast<ZEVContextViewer*>(space()->contextViewer());
        ZEVButton* bouton = bar ? bar->buttonForEntityInt(KELENTITY_CHANNEL_VIEWER) : nullptr;
        EXPECT_NE(bouton, nullptr);
        if (HasFatalFailure() || !bouton)
            return nullptr;
        QTest::mouseClick(bouton, Qt::LeftButton, {}, bouton->rect().center());
        pump();
        advance(1.0);
        auto* channels = dynamic_cast<ZEVChannelViewer*>(space()->channelViewer());
        EXPECT_TRUE(channels && channels->siShowInspectView());
        return channels && channels->siShowInspectView() ? channels : nullptr;
    }

    std::size_t values(KELI* item, KELId relation) const
    {
        return sql(database(), "SELECT 1 FROM ZEVLETS WHERE PARENT_ZEVLET = " + std::to_string(item->idInt()) +
                                   " AND RELATION = " + std::to_string(relation))
            .size();
    }
    std::vector<KELI*> icons() const { return space()->selections().selectedIconItems(); }
    // What another start of the program sends: the running one is asked to show itself and to
    // open these files. Returns once the call was answered; what it asks comes after.
    void openOnTheBus(const QStringList& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(SingleInstance::serviceName(), SingleInstance::objectPath(),
                                                           SingleInstance::interfaceName(), QStringLiteral("Open"));
        call << arguments;
        QDBusPendingCall pending = bus.connection().asyncCall(call);
        ASSERT_TRUE(pumpUntil([&] { return pending.isFinished(); })) << "the program did not answer";
        ASSERT_NE(pending.reply().type(), QDBusMessage::ErrorMessage) << pending.reply().errorMessage().toStdString();
    }
};

TEST_F(OtherButtonsDuringDrags, AnIconsMoveGoesOnThroughTheOtherButtonsAndIsStoredOnceAtItsRelease)
{
    const auto [v, item, before, xs, from] = startWithAHomeFileIcon();
    ASSERT_NE(v, nullptr);

    press(Qt::LeftButton, inWindow(canvas(), at(from)));
    for (int i = 1; i <= 2; ++i)
        move(inWindow(canvas(), at(from + QPointF(30 * i, 20 * i))));
    pump();
    ASSERT_NEAR(v->iconPosition().x, before.x + 60, 1) << "the icon follows the pointer";
    otherButtonsAt(inWindow(canvas(), at(from + QPointF(60, 40))));
    endDiagonalDrag(from);

    EXPECT_NEAR(v->iconPosition().x, before.x + 120, 1);
    EXPECT_NEAR(v->iconPosition().y, before.y + 80, 1);
    EXPECT_EQ(values(item, kX), xs + 1) << "one move, one new place";
    EXPECT_TRUE(v->siItemViewAccepteMaj()) << "the view follows the store again";
}

TEST_F(OtherButtonsDuringDrags, ALassoGoesOnThroughTheOtherButtonsAndEndsWhenItsReleaseWentElsewhere)
{
    start();
    ZEVItemViewForDesks* v = placeHomeFile();
    ASSERT_NE(v, nullptr);
    const QPoint c = at(v->imageFrame().center());
    const QPoint dehors = c + QPoint(-45, 45);
    const QPoint apres = c + QPoint(10, 10);

    // Over the icon, the other buttons pressed: the lasso stays the left button's.
    press(Qt::LeftButton, inWindow(canvas(), dehors));
    move(inWindow(canvas(), (dehors + apres) / 2));
    move(inWindow(canvas(), apres));
    pump();
    otherButtonsAt(inWindow(canvas(), apres));
    move(inWindow(canvas(), apres + QPoint(5, 5)));
    release(Qt::LeftButton, inWindow(canvas(), apres + QPoint(5, 5)));
    pump();
    ASSERT_EQ(icons(), std::vector<KELI*>{v->item()}) << "the lasso took the icon";
    // The pointer goes on bare: the lasso is over, the selection stays.
    move(inWindow(canvas(), dehors + QPoint(-5, 5)));
    pump();
    EXPECT_EQ(icons(), std::vector<KELI*>{v->item()});

    // A lasso whose release reached another window (an alert that opened meanwhile) ends at the
    // first move without the button, rather than follow the bare pointer.
    press(Qt::LeftButton, inWindow(canvas(), dehors));
    move(inWindow(canvas(), apres));
    pump();
    ASSERT_EQ(icons(), std::vector<KELI*>{v->item()});
    QWindow elsewhere;
    elsewhere.resize(8, 8);
    elsewhere.show();
    QTest::mouseRelease(&elsewhere, Qt::LeftButton, {}, QPoint(4, 4));
    pump();
    move(inWindow(canvas(), dehors + QPoint(-5, 5)));
    pump();
    EXPECT_EQ(icons(), std::vector<KELI*>{v->item()}) << "the bare pointer drew a lasso";
}

TEST_F(OtherButtonsDuringDrags, TheSearchCursorDraggedOverTheChannelsListGivesTheRulerBackAtTheLeftRelease)
{
    ZEVChannelViewer* channels = openChannelsPanel();
    ASSERT_NE(channels, nullptr);
    ZEVChannelTableView* table = channels->channelTableView();
    ASSERT_GE(table->tableModel()->rowCount(), 1);
    ZEVRulerViewerServices* ruler = space()->rulerViewer();

    const QPoint sur(40, table->rowViewportPosition(0) + 15);
    press(Qt::LeftButton, inWindow(table->viewport(), sur));
    pump();
    ASSERT_FALSE(ruler->siAccepteDeplacement()) << "the press placed the Search cursor and holds the ruler";
    move(inWindow(table->viewport(), sur + QPoint(20, 0)));
    otherButtonsAt(inWindow(table->viewport(), sur + QPoint(20, 0)));
    EXPECT_FALSE(ruler->siAccepteDeplacement()) << "the drag goes on";
    move(inWindow(table->viewport(), sur + QPoint(30, 0)));
    release(Qt::LeftButton, inWindow(table->viewport(), sur + QPoint(30, 0)));
    pump();
    EXPECT_TRUE(ruler->siAccepteDeplacement()) << "the ruler's move never ended";
    EXPECT_EQ(space()->actifCurseur(), space()->searchCurseur());
}

TEST_F(OtherButtonsDuringDrags, APanelDraggedByItsBarGoesOnThroughTheOtherButtonsAndKeepsWhereItWasLeft)
{
    ZEVChannelViewer* channels = openChannelsPanel();
    ASSERT_NE(channels, nullptr);
    ZEVInspectView* panel = channels->inspectView();
    ASSERT_NE(panel, nullptr);
    const double before = panel->frame().x();

    // Held by the middle of its bar, the panel is taken right; the other buttons come half-way.
    const QPoint grip(panel->width() / 2, panel->height() - 20 - 11);
    press(Qt::LeftButton, inWindow(panel, grip));
    pump();
    move(inWindow(panel, grip + QPoint(20, 0)));
    otherButtonsAt(inWindow(panel, grip + QPoint(20, 0)));
    move(inWindow(panel, grip + QPoint(40, 0)));
    pump();
    const double dragged = panel->frame().x();
    EXPECT_GT(dragged, before) << "the drag stopped at the other buttons";
    release(Qt::LeftButton, inWindow(panel, grip + QPoint(40, 0)));
    pump();
    advance(0.5);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Let go, it stays; a bare move of the pointer takes it no further.
    move(inWindow(panel, grip + QPoint(60, 0)));
    pump();
    EXPECT_EQ(panel->frame().x(), dragged) << "the panel follows the bare pointer";
    QFile reglages(home + "/.config/Tallomer/Tallomer.conf");
    ASSERT_TRUE(reglages.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(reglages.readAll()).contains(QStringLiteral("ZEVInspectChannelX=%1").arg(dragged)))
        << "where the panel was left is not kept";
}

// The icon under the pointer goes (its Object deleted elsewhere) while it carries another along:
// the other goes back to its place, whole and following the store again, and is not moved.
TEST_F(OtherButtonsDuringDrags, AnIconCarriedByOneThatIsDeletedMidDragGoesBackWholeAndUnmoved)
{
    start();
    addHomeFiles({QStringLiteral("leader.txt"), QStringLiteral("carried.txt")}, 1.5);
    ZEVItemViewForDesks* leader = nullptr;
    ZEVItemViewForDesks* carried = nullptr;
    for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
        (v->itemTitle() == QStringLiteral("leader.txt") ? leader : carried) = v;
    ASSERT_TRUE(leader && carried);
    ASSERT_EQ(icons().size(), 2u) << "files opened together are selected together";
    KELI* other = carried->item();
    const ZEVIconPosition before = carried->iconPosition();
    const std::size_t xs = values(other, kX);
    const QPointF from = leader->imageFrame().center();

    press(Qt::LeftButton, inWindow(canvas(), at(from)));
    for (int i = 1; i <= 2; ++i)
        move(inWindow(canvas(), at(from + QPointF(30 * i, 20 * i))));
    pump();
    ASSERT_NEAR(carried->iconPosition().x, before.x + 60, 1) << "both icons follow the pointer";
    auto* carriedView = dynamic_cast<ZEVItemView*>(carried);
    ASSERT_NE(carriedView, nullptr);
    ASSERT_LT(carriedView->opacity(), 1.0);

    space()->userDeleteItem(leader->item());
    leader = nullptr;
    pump();
    move(inWindow(canvas(), at(from + QPointF(90, 60))));
    release(Qt::LeftButton, inWindow(canvas(), at(from + QPointF(90, 60))));
    pump();
    advance(1.2);

    ASSERT_EQ(nowDesk()->itemViewForItem(other), carried);
    EXPECT_EQ(carriedView->opacity(), 1.0) << "left half-transparent";
    EXPECT_TRUE(carried->siItemViewAccepteMaj()) << "left deaf to the store";
    EXPECT_NEAR(carried->iconPosition().x, before.x, 1);
    EXPECT_NEAR(carried->iconPosition().y, before.y, 1);
    EXPECT_EQ(values(other, kX), xs) << "a move nobody let go of was stored";
}

// A file opened from the desktop while an icon is dragged: it lands and is selected, as files
// opened so are, yet the drag goes on carrying the icon it took and ends where the mouse lets go;
// the file that came is not carried, and every icon ends whole and following its Object again.
TEST_F(OtherButtonsDuringDrags, AFileOpenedOnTheBusWhileAnIconIsDraggedLandsAndTheDragEndsWhereTheMouseLetsGo)
{
    const auto [v, item, before, xs, from] = startWithAHomeFileIcon();
    ASSERT_NE(v, nullptr);
    const QString arrived = writeFile(home + "/arrived.txt", "arrived");

    press(Qt::LeftButton, inWindow(canvas(), at(from)));
    for (int i = 1; i <= 2; ++i)
        move(inWindow(canvas(), at(from + QPointF(30 * i, 20 * i))));
    ASSERT_TRUE(pumpUntil([&] { return std::abs(v->iconPosition().x - (before.x + 60)) < 1; }))
        << "the icon follows the pointer";

    openOnTheBus({arrived});
    ASSERT_TRUE(pumpUntil([&] { return viewTitled(QStringLiteral("arrived.txt")) != nullptr; }))
        << "the file did not land";
    ZEVItemView* came = viewTitled(QStringLiteral("arrived.txt"));
    const ZEVIconPosition landed = came->iconPosition();

    endDiagonalDrag(from);

    EXPECT_NEAR(v->iconPosition().x, before.x + 120, 1);
    EXPECT_NEAR(v->iconPosition().y, before.y + 80, 1);
    EXPECT_EQ(values(item, kX), xs + 1) << "one move, one new place";
    EXPECT_TRUE(v->siItemViewAccepteMaj()) << "the dragged view follows the store again";
    EXPECT_DOUBLE_EQ(dynamic_cast<ZEVItemView*>(v)->opacity(), 1.0);
    ASSERT_EQ(viewTitled(QStringLiteral("arrived.txt")), came);
    EXPECT_NEAR(came->iconPosition().x, landed.x, 1) << "the drag carried the file that came";
    EXPECT_NEAR(came->iconPosition().y, landed.y, 1);
    EXPECT_TRUE(came->siItemViewAccepteMaj());
    EXPECT_DOUBLE_EQ(came->opacity(), 1.0);
    EXPECT_EQ(placedObjectsOfType("file").size(), 2u);
}

// A second start while a menu of the bar is open: the file it gives lands and is stored, and the
// menus still answer the mouse afterwards.
TEST_F(OtherButtonsDuringDrags, AFileOpenedOnTheBusWhileAMenuIsOpenLandsAndTheMenusStillAnswer)
{
    start();
    alerts.clear();
    ZEVItemViewForDesks* v = placeHomeFile();
    ASSERT_NE(v, nullptr);
    const QString arrived = writeFile(home + "/arrived.txt", "arrived");

    QMenu* edit = openMenu(KELMainMenu::kMenuEdit);
    ASSERT_NE(edit, nullptr);
    openOnTheBus({arrived});
    ASSERT_TRUE(pumpUntil([&] { return viewTitled(QStringLiteral("arrived.txt")) != nullptr; }))
        << "the file did not land";
    EXPECT_EQ(placedObjectsOfType("file").size(), 2u);

    // Whether the menu stayed open or the window coming forward shut it, the next use of the
    // menus works: Select All takes both Objects.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    pump();
    chooseMenuItemTitled(KELMainMenu::kMenuEdit, QStringLiteral("Select All"));
    EXPECT_EQ(icons().size(), 2u);
    EXPECT_TRUE(alerts.empty());
}

} // namespace
} // namespace e2e
