// Selections on a desk of many Objects paint again only what they change: a move of a lasso its
// edges and the Objects it takes or lets go, a click on one icon that icon and the one it
// deselects, the header views opening over a new selection the part of the desk they pass over;
// and after each, the window shows, to the pixel, what a full paint of the desk draws.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/CanvasPixels.h"
#include "tests/e2e/ObjectsInRows.h"

#include "app/menu/KELMainMenu.h"
#include "desk/model/ZEVDeskClass.h"
#include "objects/view/ZEVItemView.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVItemViewForDesks.h"
#include "look/KELSharedResources.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceWindow.h"
#include "tests/support/PaintedRegions.h"

#include <QGraphicsView>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace e2e {
namespace {

using tallomer::test::PaintedRegions;

class SelectionRepaint : public ObjectsInRowsE2E {
protected:
    // A rectangle of the view's own (all of it by default), in the canvas' pixels.
    QRect onCanvas(ZEVItemView* v, QRectF inView = {}) const
    {
        if (inView.isNull())
            inView = v->boundingRect();
        return window()->spaceView()->deskCanvas()->mapFromScene(v->mapToScene(inView)).boundingRect();
    }
    // The middle of a view's picture in the canvas (y-down).
    QPoint picture(ZEVItemView* v) const { return onCanvas(v, v->itemImageView()->rectInView()).center(); }
    // The canvas below the header views that lie over its top, where they have come to by now.
    QRegion openPart() const
    {
        ZEVFrontViewServices* front = window()->spaceView()->deskCanvas()->frontView();
        const QRectF frame = front ? front->frontFrame() : QRectF();
        QRegion open(0, int(std::ceil(canvas()->height() - frame.height())), canvas()->width(), int(frame.height()));
        for (QWidget* w : window()->spaceView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w != window()->spaceView()->deskCanvas())
                open -= QRegion(QRect(canvas()->mapFrom(window()->spaceView(), w->pos()), w->size()));
        return open;
    }
    // How many pixels of the canvas' open part the window shows otherwise than a full paint of
    // the canvas draws them.
    long pixelsUnlikeAFullPaint() const
    {
        return shownUnlikeAFullPaint(window(), window()->spaceView()->deskCanvas(), openPart());
    }
    std::vector<KELI*> selected() const
    {
        std::vector<KELI*> s = space()->selections().selectedIconItems();
        std::sort(s.begin(), s.end());
        return s;
    }
    // The Objects of the views whose pictures a lasso from `from` to `to` (canvas points) reaches.
    std::vector<KELI*> under(const std::vector<ZEVItemView*>& views, QPoint from, QPoint to) const
    {
        QGraphicsView* view = window()->spaceView()->deskCanvas();
        const QRectF lasso = QRectF(view->mapToScene(from), view->mapToScene(to)).normalized();
        std::vector<KELI*> s;
        for (ZEVItemView* v : views)
            if (v->mapToScene(v->itemImageView()->rectInView()).boundingRect().intersects(lasso))
                s.push_back(v->item());
        std::sort(s.begin(), s.end());
        return s;
    }
};

TEST_F(SelectionRepaint, ALassoThatGrowsAndShrinksSelectsWhatItCoversAndLeavesNoTrace)
{
    const std::vector<ZEVItemView*> views = rowsOfObjects(QStringLiteral("row"), 120, 140, 150);
    ASSERT_EQ(views.size(), std::size_t(kColumns * kRows));
    // From the bare desk at the bottom left, out over every Object in steps, then back over the
    // two bottom rows; every step painted before the next, as the pointer moves on screen.
    const QPoint from(20, canvas()->height() - 20);
    const QPoint far(picture(views.back()) + QPoint(60, -60));
    const QPoint back(picture(views[kColumns + 3]) + QPoint(10, -10));
    QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
    pump();
    std::vector<QPoint> steps;
    for (int i = 1; i <= 6; ++i)
        steps.push_back(from + (far - from) * i / 6);
    for (int i = 1; i <= 4; ++i)
        steps.push_back(far + (back - far) * i / 4);
    for (const QPoint& to : steps) {
        QTest::mouseMove(canvas(), to);
        pump();
        ASSERT_EQ(selected(), under(views, from, to))
            << "the lasso to " << to.x() << ", " << to.y() << " selects the Objects it covers";
        ASSERT_EQ(pixelsUnlikeAFullPaint(), 0)
            << "the window shows the lasso to " << to.x() << ", " << to.y() << " as a full paint draws it";
    }
    const std::vector<KELI*> kept = selected();
    EXPECT_EQ(kept.size(), std::size_t(2 * 4)) << "the two bottom rows' first four";
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, back);
    pump();
    EXPECT_EQ(selected(), kept);
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << "the lasso is gone from the window";
}

TEST_F(SelectionRepaint, AMoveOfALassoThatTakesNothingNewPaintsItsEdgesNotTheObjects)
{
    const std::vector<ZEVItemView*> views = rowsOfObjects(QStringLiteral("row"), 120, 140, 150);
    ASSERT_EQ(views.size(), std::size_t(kColumns * kRows));
    const QPoint from(20, canvas()->height() - 20);
    const QPoint to = picture(views[1]) + QPoint(10, -10);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas(), to);
    pump();
    ASSERT_EQ(selected().size(), 2u);

    // A few points on, short of any other Object.
    PaintedRegions regions;
    canvas()->installEventFilter(&regions);
    QTest::mouseMove(canvas(), to + QPoint(6, -6));
    ASSERT_TRUE(pumpUntil([&] { return regions.paints > 0; }));
    pump();
    canvas()->removeEventFilter(&regions);
    ASSERT_EQ(selected().size(), 2u);
    for (int i = 2; i < int(views.size()); ++i)
        EXPECT_FALSE(regions.painted.intersects(onCanvas(views[i], views[i]->itemImageView()->rectInView())))
            << "the Object " << i << " away from the lasso's edges was painted again";
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to + QPoint(6, -6));
    pump();
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << "the lasso is gone from the window";
}

TEST_F(SelectionRepaint, AClickOnATopmostIconPaintsItAndTheOneItDeselectsNotTheOthers)
{
    const std::vector<ZEVItemView*> views = rowsOfObjects(QStringLiteral("row"), 120, 140, 150);
    ASSERT_EQ(views.size(), std::size_t(kColumns * kRows));
    // The first Object is taken by a lasso, which brings it forward; the icon to click is then
    // put on top, as Send to Front puts it, so that its click restacks nothing.
    ZEVItemView* clicked = views[2 * kColumns + 4];
    ZEVItemView* deselected = views[0];
    const QPoint from(20, canvas()->height() - 20);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas(), picture(deselected) + QPoint(10, -10));
    pump();
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, picture(deselected) + QPoint(10, -10));
    advance(1.0);
    ASSERT_EQ(selected(), std::vector<KELI*>{deselected->item()});
    clicked->orderToFront();
    advance(1.0);
    const double top = clicked->zValue();
    for (ZEVItemView* v : views)
        ASSERT_LE(v->zValue(), top) << "the icon to click is the topmost";

    PaintedRegions regions;
    canvas()->installEventFilter(&regions);
    click(canvas(), picture(clicked));
    advance(1.0);
    canvas()->removeEventFilter(&regions);
    ASSERT_EQ(selected(), std::vector<KELI*>{clicked->item()});
    EXPECT_EQ(clicked->zValue(), top);
    EXPECT_GT(regions.paints, 0);
    EXPECT_TRUE(regions.painted.intersects(onCanvas(clicked, clicked->itemImageView()->rectInView())));
    EXPECT_TRUE(regions.painted.intersects(onCanvas(deselected, deselected->itemImageView()->rectInView())));
    for (int i = 0; i < int(views.size()); ++i)
        if (views[i] != clicked && views[i] != deselected) {
            EXPECT_FALSE(regions.painted.intersects(onCanvas(views[i], views[i]->itemImageView()->rectInView())))
                << "the Object " << i << " away from the two the click changes was painted again";
        }
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0);
}

TEST_F(SelectionRepaint, TheHeaderOpeningOverANewSelectionPaintsOnlyWhereItPasses)
{
    const std::vector<ZEVItemView*> views = rowsOfObjects(QStringLiteral("row"), 120, 140, 150);
    ASSERT_EQ(views.size(), std::size_t(kColumns * kRows));
    const QRegion closed = openPart();
    // Select All paints every Object selected; the list of the selection then slides open over
    // the desk's top frame by frame.
    key(Qt::Key_A, Qt::ControlModifier);
    pump();
    ASSERT_EQ(selected().size(), views.size());
    PaintedRegions regions;
    canvas()->installEventFilter(&regions);
    ASSERT_TRUE(advanceUntil([&] { return openPart() != closed; }, 1.0 / 60, 3.0)) << "the header opened";
    advance(2.0);
    canvas()->removeEventFilter(&regions);
    const QRegion open = openPart();
    ASSERT_LT(open.boundingRect().height(), closed.boundingRect().height());
    EXPECT_GT(regions.paints, 3) << "the header moves in frames";
    // Below the header's reach, the bottom row was painted by none of its frames.
    for (int i = 0; i < kColumns; ++i)
        EXPECT_FALSE(regions.painted.intersects(onCanvas(views[i], views[i]->itemImageView()->rectInView())))
            << "a frame of the header painted an Object far below it";
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0);
}

// A selected icon's plate is blitted from an image kept for its look, size and colours: through a
// resize, another Object laid over it and taken off again, the Filter mode lent by Alt and a
// deselection, the window shows the plate where the icon stands then, in the colour of its look, or
// none, and what a full paint draws.
TEST_F(SelectionRepaint, ASelectedIconShowsItsPlateThroughEachChangeOfItsSizeCoverAndSelection)
{
    const std::vector<ZEVItemView*> views = rowsOfObjects(QStringLiteral("row"), 120, 140, 150);
    ASSERT_EQ(views.size(), std::size_t(kColumns * kRows));
    ZEVItemView* icon = views[kColumns + 3];
    ZEVItemView* other = views[0];
    const QColor plate = space()->host().sharedResources().actifCurseurColor();
    // How many of the plate's pixels beside the picture on its four sides, halfway along each, show.
    const auto plateSides = [&] {
        const QRect image = onCanvas(icon, icon->itemImageView()->rectInView());
        const QImage shown = shownCanvas(window(), canvas());
        int found = 0;
        for (const QPoint at :
             {QPoint(image.left() - 5, image.center().y()), QPoint(image.right() + 5, image.center().y()),
              QPoint(image.center().x(), image.top() - 5), QPoint(image.center().x(), image.bottom() + 5)}) {
            const QColor c(shown.pixel(at));
            found += std::abs(c.red() - plate.red()) <= 2 && std::abs(c.green() - plate.green()) <= 2 &&
                     std::abs(c.blue() - plate.blue()) <= 2;
        }
        return found;
    };
    const auto placeAt = [&](ZEVItemView* v, double x, double y, double size) {
        const ZEVIconPosition old = v->iconPosition();
        ZEVIconPosition to = old;
        to.x = x, to.y = y, to.size = size;
        nowDesk()->deskClass()->updatePosition(to, old, v->item());
        advance(2.0);
    };
    ASSERT_EQ(plateSides(), 0);
    click(canvas(), picture(icon));
    advance(1.0);
    ASSERT_EQ(selected(), std::vector<KELI*>{icon->item()});
    EXPECT_EQ(plateSides(), 4) << "selected";
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << "selected";

    const ZEVIconPosition at = icon->iconPosition();
    placeAt(icon, at.x, at.y, at.size * 2);
    ASSERT_EQ(icon->iconPosition().size, at.size * 2);
    EXPECT_EQ(plateSides(), 4) << "grown";
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << "grown";

    // Another Object brought over its picture hides the plate's left side, and leaves it again.
    const ZEVIconPosition away = other->iconPosition();
    other->orderToFront();
    placeAt(other, at.x - 20, at.y, at.size * 2);
    EXPECT_LT(plateSides(), 4) << "covered";
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << "covered";
    placeAt(other, away.x, away.y, away.size);
    EXPECT_EQ(plateSides(), 4) << "uncovered";
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << "uncovered";

    placeAt(icon, at.x, at.y, at.size);
    EXPECT_EQ(plateSides(), 4) << "shrunk back";
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << "shrunk back";

    // Alt held lends the Filter mode, where a selected icon's plate is the translucent one.
    QWidget* keys = window()->focusWidget() ? window()->focusWidget() : window();
    QTest::keyPress(keys, Qt::Key_Alt, Qt::AltModifier);
    ASSERT_EQ(space()->frontMode(), ZEVFrontModeFilters);
    advance(1.0);
    EXPECT_EQ(plateSides(), 0) << "filter mode";
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << "filter mode";
    QTest::keyRelease(keys, Qt::Key_Alt, Qt::NoModifier);
    advance(1.0);
    ASSERT_EQ(space()->frontMode(), ZEVFrontModeIcons);
    EXPECT_EQ(plateSides(), 4) << "icon mode again";
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << "icon mode again";
    letGo();
    EXPECT_EQ(plateSides(), 0) << "deselected";
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << "deselected";
}

// Objects lying under others in piles, released and recalled: Recall brings them forward in one
// restack and selects them again, their look changed by the recall. Each recalled one lies over
// the pile then and the window shows what a full paint draws, whether all of each pile but its
// top was recalled (dozens told together), a few between others or a whole pile; and so after all
// of them are selected at once and let go.
TEST_F(SelectionRepaint, ObjectsRecalledFromUnderOthersInPilesShowOverThemAsAFullPaintDraws)
{
    constexpr int kPiles = 6, kInPile = 8;
    start();
    sizeDesk(1260, 788);
    QStringList names;
    for (int i = 0; i < kPiles * kInPile; ++i)
        names << QStringLiteral("pile%1.txt").arg(i);
    addHomeFiles(names);
    std::vector<ZEVItemView*> views;
    for (const QString& name : names)
        views.push_back(viewTitled(name));
    ASSERT_EQ(std::count(views.begin(), views.end(), nullptr), 0) << "an Object has no view on the desk";
    // Each Object a few points beside the one below it, the first of each pile at its bottom.
    ZEVDeskViewer* desk = nowDesk();
    for (int i = 0; i < int(views.size()); ++i) {
        const int pile = i / kInPile, inPile = i % kInPile;
        const ZEVIconPosition old = views[i]->iconPosition();
        ZEVIconPosition to = old;
        to.x = 140 + pile * 190 + inPile * 9;
        to.y = 300 + inPile * 7;
        desk->deskClass()->updatePosition(to, old, views[i]->item());
    }
    advance(2.0);
    for (ZEVItemView* v : views)
        v->orderToFront();
    advance(1.0);
    letGo();
    ASSERT_EQ(pixelsUnlikeAFullPaint(), 0) << "piled";
    const auto recall = [&](const std::vector<KELI*>& items, const char* what) {
        space()->selections().selectIconForItemSet(items, nullptr);
        advance(5.0);
        key(Qt::Key_Delete);
        advance(1.0);
        ASSERT_EQ(space()->selections().recallingSelectedIconItems().size(), items.size()) << what << ": released";
        EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << what << ": released";
        advance(5.0);
        chooseMenuItem(/*Edit*/ 3, 6);
        advance(1.0);
        ASSERT_TRUE(space()->selections().recallingSelectedIconItems().empty()) << what << ": recalled";
        for (KELI* o : items) {
            auto* v = dynamic_cast<ZEVItemView*>(desk->itemViewForItem(o));
            ASSERT_NE(v, nullptr) << what;
            ASSERT_TRUE(v->isVisible()) << what << ": recalled, it lies on the desk again";
            for (ZEVItemView* other : views) {
                if (std::find(items.begin(), items.end(), other->item()) == items.end()) {
                    ASSERT_LT(other->zValue(), v->zValue()) << what << ": recalled over the others";
                }
            }
        }
        EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << what << ": recalled";
        advance(3.0);
        EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << what << ": a while after";
    };
    std::vector<KELI*> allButTops, between, firstPile;
    for (int i = 0; i < int(views.size()); ++i) {
        if (i % kInPile != kInPile - 1)
            allButTops.push_back(views[i]->item());
        if (i % kInPile == 1 || i % kInPile == 4)
            between.push_back(views[i]->item());
        if (i < kInPile)
            firstPile.push_back(views[i]->item());
    }
    recall(allButTops, "all but the tops");
    recall(between, "a few between others");
    recall(firstPile, "a whole pile");
    // Every Object of the piles selected and let go at once, restacking none: each one's plate
    // shows where the views above leave it room.
    letGo();
    key(Qt::Key_A, Qt::ControlModifier);
    advance(1.0);
    ASSERT_EQ(selected().size(), views.size());
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << "all selected";
    letGo();
    ASSERT_TRUE(selected().empty());
    EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << "none selected";
}

// Every title selected at once in Titles mode takes its selected colours in the paint that shows
// the selection: that paint draws each title whole in its new colours, and no later paint of the
// desk comes back to draw the titles again. Let go, they take their plain colours the same way.
TEST_F(SelectionRepaint, TitlesSelectedAllAtOnceArePaintedInTheirNewColoursOnce)
{
    const std::vector<ZEVItemView*> views = rowsOfObjects(QStringLiteral("row"), 120, 140, 150);
    ASSERT_EQ(views.size(), std::size_t(kColumns * kRows));
    chooseMenuItem(KELMainMenu::kMenuModes, 2);
    ASSERT_TRUE(pumpUntil([&] { return space()->frontMode() == ZEVFrontModeTitles; }));
    advance(1.0);
    // Each paint's region apart, in the order painted.
    struct EachPaint : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                regions.push_back(static_cast<QPaintEvent*>(event)->region());
            return false;
        }
        std::vector<QRegion> regions;
    };
    const auto expectEachTitlePaintedOnce = [&](const std::function<void()>& change, const char* what) {
        EachPaint paints;
        canvas()->installEventFilter(&paints);
        change();
        EXPECT_TRUE(pumpUntil([&] { return !paints.regions.empty(); })) << what;
        advance(1.0);
        canvas()->removeEventFilter(&paints);
        for (std::size_t i = 0; i < views.size(); ++i) {
            const QRect title = onCanvas(views[i], views[i]->titleView()->rectInView());
            const auto reaching = std::count_if(paints.regions.begin(), paints.regions.end(),
                                                [&](const QRegion& r) { return r.intersects(title); });
            EXPECT_EQ(reaching, 1) << what << ": the paints that reach the title of Object " << i;
        }
        EXPECT_EQ(pixelsUnlikeAFullPaint(), 0) << what;
    };

    expectEachTitlePaintedOnce([&] { key(Qt::Key_A, Qt::ControlModifier); }, "all titles selected");
    EXPECT_EQ(space()->selections().selectedTitleItems().size(), views.size());
    expectEachTitlePaintedOnce([&] { letGo(); }, "let go");
    EXPECT_TRUE(space()->selections().selectedTitleItems().empty());
}

} // namespace
} // namespace e2e
