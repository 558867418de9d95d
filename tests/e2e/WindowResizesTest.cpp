// The Space window resized by the user: to its smallest, flat, tall, maximised, full screen and
// back, and while the left button drags an icon. Places in the store are desk units whatever the
// window's size: a resize writes none, and an icon let go after one lands where the pointer is.

#include "tests/e2e/E2EFixture.h"

#include "app/menu/KELMainMenu.h"
#include "objects/view/ZEVItemView.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceController.h"
#include "space/desk/ZEVDeskGeometry.h"

#include <QTest>
#include <QWindow>

#include <cmath>

namespace e2e {
namespace {

class WindowResizes : public E2E {
protected:
    // A desk point (y-up) in the canvas's own y-down points.
    QPoint at(const QPointF& deskPoint) const
    {
        return QPoint(int(deskPoint.x()), int(canvas()->height() - deskPoint.y()));
    }
    QPoint inWindow(QPoint canvasPoint) const { return canvas()->mapTo(window(), canvasPoint); }
    QWindow* handle() const { return window()->windowHandle(); }
    // The number an Object's place holds now under `relation`.
    double stored(const KELI* item, KELId relation) const
    {
        const Rows r = sql(database(), "SELECT N.NUMBER FROM ZEVLETS Z JOIN NUMBER N ON N.ZEVLET_ID = Z.CHILD_ZEVLET "
                                       "WHERE Z.PARENT_ZEVLET = " +
                                           std::to_string(item->idInt()) + " AND Z.RELATION = " +
                                           std::to_string(relation) + " ORDER BY Z.DATE_OUT DESC LIMIT 1");
        EXPECT_EQ(r.size(), 1u);
        return r.empty() ? NAN : std::stod(r.at(0, 0));
    }
    // Everything the store holds of links and numbers, summed.
    std::string storeContents() const
    {
        const Rows r = sql(database(), "SELECT (SELECT COUNT(*) FROM ZEVLETS), (SELECT TOTAL(DATE_OUT) FROM ZEVLETS), "
                                       "(SELECT COUNT(*) FROM NUMBER), (SELECT TOTAL(NUMBER) FROM NUMBER)");
        return r.empty() ? std::string() : r.at(0, 0) + " " + r.at(0, 1) + " " + r.at(0, 2) + " " + r.at(0, 3);
    }
};

TEST_F(WindowResizes, AnIconDraggedWhileTheWindowShrinksIsLetGoUnderThePointerWithItsPlaceInUnits)
{
    const auto [v, item, before, xs, from] = startWithAHomeFileIcon();
    ASSERT_NE(v, nullptr);
    const double size = stored(item, KELRELATION_ICON_RATIO_S);

    // Up from the desk's foot, to where the smaller window below still has desk under the pointer.
    QTest::mousePress(handle(), Qt::LeftButton, {}, inWindow(at(from)));
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(handle(), inWindow(at(from + QPointF(30 * i, 80 * i))));
    pump();
    ASSERT_NEAR(v->iconPosition().y, before.y + 320, 1) << "the icon follows the pointer";
    const QPoint held = inWindow(at(from + QPointF(120, 320)));

    // The window made smaller under the held button, the pointer still where it was on the screen.
    sizeDesk(800, 500);
    advance(0.5);
    ASSERT_TRUE(canvas()->rect().contains(canvas()->mapFrom(window(), held)));
    // Then taken to the middle of the smaller desk and let go there.
    const QPoint middle = inWindow(QPoint(400, 250));
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(handle(), held + (middle - held) * i / 4);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, middle);
    pump();
    advance(1.2);

    EXPECT_DOUBLE_EQ(stored(item, KELRELATION_ICON_RATIO_S), size) << "the icon's size in units changed";
    // Laid again from the store, as every resize lays the desk: its picture is under the pointer.
    nowDesk()->displayItemViews();
    pump();
    const QPointF centre = v->imageFrame().center();
    EXPECT_NEAR(centre.x(), 400, 2) << "let go at the middle of the desk";
    EXPECT_NEAR(centre.y(), 250, 2) << "let go at the middle of the desk";
    EXPECT_TRUE(v->siItemViewAccepteMaj());
    // On this 16 : 10 desk of 800 points a point is 24 units.
    EXPECT_NEAR(stored(item, KELRELATION_ICON_RATIO_X), v->iconPosition().x * 24, 24);
    EXPECT_NEAR(stored(item, KELRELATION_ICON_RATIO_Y), v->iconPosition().y * 24, 24);
}

// In the smallest window an icon dragged past the desk's right edge stops with its left edge on
// the desk's limit, the pointer going on without it; let go out there, it is stored where it
// shows. Dragged out again and brought back in, it keeps the distance the edge held it back by.
TEST_F(WindowResizes, AnIconDraggedOutOfTheSmallestWindowStopsAtTheLimitAndIsStoredWhereItShows)
{
    const auto [v, item, before, xs, from] = startWithAHomeFileIcon();
    ASSERT_NE(v, nullptr);
    window()->resize(QSize(100, 100));
    advance(1.0);
    const QSize desk = canvas()->size();
    ASSERT_LT(desk.width(), 500) << "the window did not shrink";
    const double maxX = space()->deskGeometry().spaceRatioLimitRect().maxX;
    const QPointF centre = v->imageFrame().center();
    ASSERT_LT(centre.x(), maxX);

    // Out past the right edge, the pointer half the desk's height up, and let go there.
    const double y = desk.height() / 2.0;
    QTest::mousePress(handle(), Qt::LeftButton, {}, inWindow(at(centre)));
    const QPointF out(desk.width() + 150, y);
    for (int i = 1; i <= 6; ++i)
        QTest::mouseMove(handle(), inWindow(at(centre + (out - centre) * i / 6)));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, inWindow(at(out)));
    pump();
    advance(1.2);
    EXPECT_NEAR(v->imageFrame().left(), maxX, 2) << "the icon did not stop at the limit";
    EXPECT_NEAR(v->imageFrame().center().y(), y, 2) << "the icon did not follow the pointer up";
    const QRectF shown = v->imageFrame();
    nowDesk()->displayItemViews();
    pump();
    EXPECT_NEAR(v->imageFrame().left(), shown.left(), 1) << "stored elsewhere than it showed";
    EXPECT_NEAR(v->imageFrame().bottom(), shown.bottom(), 1) << "stored elsewhere than it showed";

    // Pressed again on the part still inside, taken 120 points further out, all held back by the
    // edge, then 200 back in: it lands 120 points short of the pointer.
    const QPointF grip(shown.left() + 4, shown.center().y());
    ASSERT_LT(grip.x(), desk.width());
    QTest::mousePress(handle(), Qt::LeftButton, {}, inWindow(at(grip)));
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(handle(), inWindow(at(grip + QPointF(30 * i, 0))));
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(handle(), inWindow(at(grip + QPointF(120 - 50 * i, 0))));
    const QPointF in = grip + QPointF(120 - 200, 0);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, inWindow(at(in)));
    pump();
    advance(1.2);
    nowDesk()->displayItemViews();
    pump();
    EXPECT_NEAR(v->imageFrame().left(), shown.left() - 200, 2) << "not the 120 points the edge held it back by";
    EXPECT_NEAR(v->imageFrame().center().y(), y, 2);
}

TEST_F(WindowResizes, SmallestFlatTallMaximisedAndFullScreenWindowsWriteNothingAndGiveTheDeskBack)
{
    const auto [v, item, before, xs, from] = startWithAHomeFileIcon();
    ASSERT_NE(v, nullptr);
    advance(1.0);
    const QSize desk = window()->spaceView()->size();
    const std::string contents = storeContents();
    ASSERT_FALSE(contents.empty());

    const QSize outer = window()->size();
    for (const QSize asked : {QSize(100, 100), QSize(1500, 200), QSize(300, 950), QSize(2000, 1300), outer}) {
        SCOPED_TRACE(std::to_string(asked.width()) + "x" + std::to_string(asked.height()));
        window()->resize(asked);
        advance(1.0);
        const QSize now = window()->spaceView()->size();
        // Never below its smallest, and back at 8 : 5 once the resize has settled.
        EXPECT_GE(now.width(), 432);
        EXPECT_GE(now.height(), 270);
        EXPECT_NEAR(now.height(), now.width() / 1.6, 1);
        const ZEVIconPosition p = v->iconPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && p.size > 0);
        EXPECT_EQ(storeContents(), contents) << "a resize wrote to the store";
    }
    window()->setWindowState(window()->windowState() | Qt::WindowMaximized);
    advance(1.0);
    chooseMenuItem(KELMainMenu::kMenuView, 5732);
    ASSERT_TRUE(pumpUntil([&] { return window()->siFullScreen(); }));
    advance(1.0);
    chooseMenuItem(KELMainMenu::kMenuView, 5732);
    ASSERT_TRUE(pumpUntil([&] { return !window()->siFullScreen(); }));
    advance(1.0);
    EXPECT_EQ(storeContents(), contents) << "maximised or full screen, the window wrote to the store";
    window()->resize(outer);
    advance(1.0);
    EXPECT_EQ(window()->spaceView()->size(), desk);
    EXPECT_NEAR(v->iconPosition().x, before.x, 1) << "the icon is not back at its place";
    EXPECT_NEAR(v->iconPosition().y, before.y, 1) << "the icon is not back at its place";
}

} // namespace
} // namespace e2e
