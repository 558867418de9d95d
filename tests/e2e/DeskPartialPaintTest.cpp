// A Search step paints the desk where it changed: the places the Objects it moves leave and
// take, not the Objects it leaves alone; and what the window then shows is, to the pixel, what a
// full paint of the desk draws.

#include "tests/e2e/E2EFixture.h"
#include "tests/e2e/CanvasPixels.h"

#include "desk/model/ZEVDeskClass.h"
#include "desk/view/ZEVDeskView.h"
#include "desk/view/ZEVDeskBackImageView.h"
#include "desk/viewer/ZEVDeskBackground.h"
#include "engine/KELICurseur.h"
#include "front/ZEVFrontBars.h"
#include "front/ZEVFrontViewer.h"
#include "objects/view/ZEVItemTitleView.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"
#include "tests/support/PaintedRegions.h"
#include "tests/support/RingPicture.h"

#include <QGraphicsView>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace e2e {
namespace {

using tallomer::test::PaintedRegions;

class DeskPartialPaint : public E2E {
protected:
    // A rectangle of the view's own (all of it by default), in the canvas' pixels.
    QRect onCanvas(ZEVItemView* v, QRectF inView = {}) const
    {
        if (inView.isNull())
            inView = v->boundingRect();
        return window()->spaceView()->deskCanvas()->mapFromScene(v->mapToScene(inView)).boundingRect();
    }
    // The Search cursor, active, moved by `seconds` as a drag of it on the strip ends.
    void stepSearch(double seconds)
    {
        ZEVRulerViewerServices* r = space()->rulerViewer();
        r->userChangeActifCurseur(space()->searchCurseur());
        r->userInitieDeplacementCurseur();
        r->userPlaceCurseurEtRulerOffset(seconds);
        r->userTermineDeplacementCurseur();
    }
    // The Now desk's views from the lowest to the topmost.
    std::vector<ZEVItemView*> nowDeskBottomToTop() const
    {
        std::vector<ZEVItemView*> pile;
        for (ZEVItemViewForDesks* v : nowDesk()->itemViewSet())
            pile.push_back(dynamic_cast<ZEVItemView*>(v));
        std::sort(pile.begin(), pile.end(), [](ZEVItemView* a, ZEVItemView* b) { return a->stacksBelow(*b); });
        return pile;
    }
    // The middle of a view's picture in the canvas (y-down).
    QPoint pictureMiddle(ZEVItemView* v) const { return onCanvas(v, v->itemImageView()->rectInView()).center(); }
    // The canvas below the header views that lie over its top: the front frame (y-up).
    QRegion openPart() const { return belowTheHeaderViews(canvas(), window()->spaceView()->deskCanvas()->frontView()); }
    // How many pixels of `part` of the window differ from a full paint of the canvas; `compared`
    // counts those looked at.
    long pixelsUnlikeAFullPaint(const QRegion& part, long& compared) const
    {
        return shownUnlikeAFullPaint(window(), window()->spaceView()->deskCanvas(), part, &compared);
    }
    // The desk's scene rendered into an image of the canvas, without the canvas and its paint:
    // every view drawn whole, from the bottom up.
    QImage straightRender() const
    {
        QGraphicsView* view = window()->spaceView()->deskCanvas();
        QWidget* canvas = this->canvas();
        QImage image(canvas->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        view->scene()->render(&painter, QRectF(image.rect()), view->mapToScene(canvas->rect()).boundingRect());
        return image;
    }
    // How many pixels of `part` of the window differ from the desk's scene rendered straight.
    long pixelsUnlikeAStraightRender(const QRegion& part) const
    {
        return shownUnlike(
            window(), window()->spaceView()->deskCanvas(), [this] { return straightRender(); }, part);
    }
    // After what is pending is painted, a whole repaint of the canvas, as when the window is shown
    // again, leaves in `open` what the desk's scene rendered straight draws; `what` names the state.
    void wholeRepaintShowsTheRender(const QRegion& open, const char* what)
    {
        pump();
        PaintedRegions regions;
        canvas()->installEventFilter(&regions);
        canvas()->update();
        EXPECT_TRUE(pumpUntil([&] { return regions.paints > 0; })) << what;
        canvas()->removeEventFilter(&regions);
        EXPECT_EQ(pixelsUnlikeAStraightRender(open), 0) << what;
    }
    // Sixty Objects many deep at places between pixels on the Now desk of 1,260 x 788.
    void pileOfObjects()
    {
        start();
        sizeDesk(1260, 788);
        QStringList names;
        for (int i = 0; i < 60; ++i)
            names << QStringLiteral("pile%1.%2").arg(i).arg(i % 3 ? QStringLiteral("txt") : QStringLiteral("png"));
        addHomeFiles(names);
        ZEVDeskViewer* desk = nowDesk();
        ASSERT_EQ(desk->itemViewSet().size(), 60u);
        int n = 0;
        for (ZEVItemViewForDesks* v : desk->itemViewSet()) {
            const ZEVIconPosition old = v->iconPosition();
            ZEVIconPosition to = old;
            to.x = 300 + (n % 10) * 23.5;
            to.y = 250 + (n / 10) * 31.25;
            desk->deskClass()->updatePosition(to, old, v->item());
            ++n;
        }
        advance(2.0);
    }
    // The pile of Objects, and the part of the canvas below the header views, which must show some.
    void pileInTheOpen(QRegion& open)
    {
        ASSERT_NO_FATAL_FAILURE(pileOfObjects());
        open = openPart();
        ASSERT_FALSE(open.isEmpty());
    }
    // The titles `desk` shows for `items`, in their order.
    static std::vector<QString> titlesOn(ZEVDeskViewer* desk, const std::vector<KELI*>& items)
    {
        std::vector<QString> titles;
        for (KELI* item : items)
            titles.push_back(desk->itemViewForItem(item)->itemTitle());
        return titles;
    }
    // The virtual clock an hour on, and the program caught up with it.
    void anHourLater()
    {
        clock.set(clock.now() + 3600);
        advance(1.0);
    }
    // The program on a desk of 1,260 x 788 with `n` files of the home folder shown on it.
    ZEVDeskViewer* deskWithFiles(bool animation, const QString& name, int n)
    {
        start();
        sizeDesk(1260, 788);
        values->setValue(QStringLiteral("ZEVShowObjectAnimation"), animation);
        QStringList names;
        for (int i = 0; i < n; ++i)
            names << name.arg(i);
        addHomeFiles(names);
        return nowDesk();
    }
    // Forty Objects on a desk of 1,260 x 788: thirty-six on the left half, more than a pass once
    // repainted the whole desk for, that the next Search step moves back by 30 points; four on the
    // right that it leaves alone. The Search desk is shown, its views in `left` and `right`.
    void placeForTheStep(bool animation, std::vector<ZEVItemView*>& left, std::vector<ZEVItemView*>& right)
    {
        ZEVDeskViewer* desk = deskWithFiles(animation, QStringLiteral("paper%1.txt"), 40);
        ASSERT_EQ(desk->itemViewSet().size(), 40u);

        std::vector<ZEVItemView*> moved, still;
        int n = 0;
        for (ZEVItemViewForDesks* v : desk->itemViewSet()) {
            const ZEVIconPosition old = v->iconPosition();
            ZEVIconPosition to = old;
            if (n < 36) {
                to.x = 40 + (n % 6) * 80;
                to.y = 60 + (n / 6) * 110;
                moved.push_back(dynamic_cast<ZEVItemView*>(v));
            } else {
                to.x = 1000 + (n - 36) % 2 * 120;
                to.y = 300 + (n - 36) / 2 * 160;
                still.push_back(dynamic_cast<ZEVItemView*>(v));
            }
            desk->deskClass()->updatePosition(to, old, v->item());
            ++n;
        }
        advance(2.0);
        // An hour later the left ones shift to the right a little; the step goes back to before that.
        anHourLater();
        for (ZEVItemView* v : moved) {
            const ZEVIconPosition old = v->iconPosition();
            ZEVIconPosition to = old;
            to.x += 30;
            desk->deskClass()->updatePosition(to, old, v->item());
        }
        advance(2.0);
        stepSearch(0);
        advance(2.0);
        ZEVDeskViewer* searchDesk = E2E::desk(space()->searchCurseur());
        ASSERT_NE(searchDesk, nullptr);
        ASSERT_EQ(window()->spaceView()->deskCanvas()->scene(), static_cast<QGraphicsScene*>(searchDesk->deskView()));
        for (ZEVItemViewForDesks* v : searchDesk->itemViewSet()) {
            auto* view = dynamic_cast<ZEVItemView*>(v);
            ASSERT_NE(view, nullptr);
            (view->iconPosition().x < 700 ? left : right).push_back(view);
        }
        ASSERT_EQ(left.size(), 36u);
        ASSERT_EQ(right.size(), 4u);
    }
};

TEST_F(DeskPartialPaint, ASearchStepPaintsOnlyWhereObjectsMovedAndShowsWhatAFullPaintDraws)
{
    std::vector<ZEVItemView*> left, right;
    ASSERT_NO_FATAL_FAILURE(placeForTheStep(false, left, right));
    std::vector<QRect> before;
    for (ZEVItemView* v : left)
        before.push_back(onCanvas(v));

    QWidget* canvas = this->canvas();
    PaintedRegions regions;
    canvas->installEventFilter(&regions);
    stepSearch(-1800);
    advance(1.0);
    ASSERT_TRUE(pumpUntil([&] { return regions.paints > 0; }));
    pump();
    canvas->removeEventFilter(&regions);

    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ(onCanvas(left[i]).translated(30, 0), before[i]) << "the step moved every left Object back";
    const QRegion open = openPart();
    ASSERT_FALSE(open.isEmpty());
    for (ZEVItemView* v : right)
        EXPECT_FALSE(regions.painted.intersects(onCanvas(v, v->itemImageView()->rectInView())))
            << "an Object the step left alone was painted again";
    QRegion places;
    for (std::size_t i = 0; i < left.size(); ++i)
        places += QRegion(before[i]) + QRegion(onCanvas(left[i]));
    EXPECT_TRUE((places & open).subtracted(regions.painted).isEmpty()) << "every place left or taken is painted";

    // What the window holds after the partial paints is what a full paint of the canvas draws.
    long compared = 0;
    EXPECT_EQ(pixelsUnlikeAFullPaint(open, compared), 0);
    EXPECT_GT(compared, canvas->width() * canvas->height() / 2);
}

TEST_F(DeskPartialPaint, AStepMovingManyObjectsPaintsEachFrameWhereTheyMoveNotTheWholeDesk)
{
    std::vector<ZEVItemView*> left, right;
    ASSERT_NO_FATAL_FAILURE(placeForTheStep(true, left, right));

    QWidget* canvas = this->canvas();
    PaintedRegions regions;
    canvas->installEventFilter(&regions);
    stepSearch(-1800);
    // The left Objects glide back together, frame by frame.
    ASSERT_TRUE(advanceUntil([] { return ZEVItemView::nbDePlacementsEnCours() > kZEVVuesDeMasse; }, 0.01, 1.0));
    const int before = regions.paints;
    ASSERT_TRUE(advanceUntil([] { return ZEVItemView::nbDePlacementsEnCours() == 0; }, 0.02, 3.0));
    pump();
    canvas->removeEventFilter(&regions);
    EXPECT_GT(regions.paints - before, 10) << "the moves are painted in frames";

    for (ZEVItemView* v : right)
        EXPECT_FALSE(regions.painted.intersects(onCanvas(v, v->itemImageView()->rectInView())))
            << "a frame painted an Object that stood still";
    const QRegion open = openPart();
    EXPECT_GT((open - regions.painted).boundingRect().width(), canvas->width() / 3)
        << "the frames painted the whole desk";

    // The window then holds what a full paint of the canvas draws.
    long compared = 0;
    EXPECT_EQ(pixelsUnlikeAFullPaint(open, compared), 0);
    EXPECT_GT(compared, canvas->width() * canvas->height() / 2);
}

// A window kept busy (a Search drag over thousands of icons) runs the glides' frames late: each
// late frame shows the Objects where their glide stands by then, and they reach their places a
// second after the step, as on a window that keeps up, instead of a frame's step at a time.
TEST_F(DeskPartialPaint, ObjectsGlidingWhileTheWindowRunsLateReachTheirPlacesOnTime)
{
    std::vector<ZEVItemView*> left, right;
    ASSERT_NO_FATAL_FAILURE(placeForTheStep(true, left, right));
    std::vector<QRect> before;
    for (ZEVItemView* v : left)
        before.push_back(onCanvas(v));
    stepSearch(-1800);
    ASSERT_TRUE(advanceUntil([] { return ZEVItemView::nbDePlacementsEnCours() > kZEVVuesDeMasse; }, 0.01, 1.0));
    // The window comes back to its frames only this much later each time, one frame at a time.
    auto late = [&](double seconds) {
        clock.advance(seconds);
        graph->scheduler().clockMoved();
        pump(3);
    };
    late(0.3);
    for (std::size_t i = 0; i < left.size(); ++i) {
        const int gone = before[i].x() - onCanvas(left[i]).x();
        EXPECT_GT(gone, 3) << "a late frame took an Object no further than the glide's first frame";
        EXPECT_LT(gone, 27);
    }
    late(0.4);
    EXPECT_GT(ZEVItemView::nbDePlacementsEnCours(), 0u) << "the glide ended before its second";
    late(0.4);
    EXPECT_EQ(ZEVItemView::nbDePlacementsEnCours(), 0u) << "four late frames left the glide under way";
    for (std::size_t i = 0; i < left.size(); ++i)
        EXPECT_EQ(onCanvas(left[i]).translated(30, 0), before[i]) << "each Object is at its place of the date reached";
    pump();
    long compared = 0;
    EXPECT_EQ(pixelsUnlikeAFullPaint(openPart(), compared), 0);
}

TEST_F(DeskPartialPaint, EachFrameOfObjectsGlidingOverAPileShowsWhatAFullPaintDraws)
{
    // Most of a pile glides back over the rest after a Search step: each frame, reckoning which
    // parts of each Object the ones above it hide, shows, to the pixel, what a full paint draws.
    ASSERT_NO_FATAL_FAILURE(pileOfObjects());
    values->setValue(QStringLiteral("ZEVShowObjectAnimation"), true);
    ZEVDeskViewer* desk = nowDesk();
    clock.set(clock.now() + 3600);
    advance(1.0);
    int n = 0;
    for (ZEVItemViewForDesks* v : desk->itemViewSet()) {
        if (n++ % 6 == 0)
            continue;
        const ZEVIconPosition old = v->iconPosition();
        ZEVIconPosition to = old;
        to.x += 90;
        to.y -= 60;
        desk->deskClass()->updatePosition(to, old, v->item());
    }
    advance(2.0);
    stepSearch(0);
    advance(2.0);
    const QRegion open = openPart();
    ASSERT_FALSE(open.isEmpty());

    QWidget* canvas = this->canvas();
    PaintedRegions regions;
    canvas->installEventFilter(&regions);
    stepSearch(-1800);
    ASSERT_TRUE(advanceUntil([] { return ZEVItemView::nbDePlacementsEnCours() > kZEVVuesDeMasse; }, 0.01, 1.0));
    int frames = 0;
    while (ZEVItemView::nbDePlacementsEnCours() > 0) {
        const int before = regions.paints;
        clock.advance(0.1);
        graph->scheduler().clockMoved();
        ASSERT_TRUE(pumpUntil([&] { return regions.paints > before; })) << "frame " << frames;
        long compared = 0;
        EXPECT_EQ(pixelsUnlikeAFullPaint(open, compared), 0) << "frame " << frames;
        ASSERT_LT(++frames, 30) << "the glide did not end";
    }
    canvas->removeEventFilter(&regions);
    EXPECT_GT(frames, 4) << "the glide was seen in frames";
}

TEST_F(DeskPartialPaint, APileOfObjectsShowsWhatItsSceneRenderedStraightDraws)
{
    // Sixty Objects many deep at places between pixels: each view's paint draws only what those
    // above leave in sight, and the window shows, to the pixel, every view drawn whole.
    QRegion open;
    ASSERT_NO_FATAL_FAILURE(pileInTheOpen(open));
    QWidget* canvas = this->canvas();
    const auto unlike = [&] { return pixelsUnlikeAStraightRender(open); };
    EXPECT_TRUE(pumpUntil([&] { return unlike() == 0; })) << unlike() << " pixels unlike a straight render";
    // A whole repaint of the window, as it is shown again.
    PaintedRegions regions;
    canvas->installEventFilter(&regions);
    canvas->update();
    ASSERT_TRUE(pumpUntil([&] { return regions.paints > 0; }));
    canvas->removeEventFilter(&regions);
    EXPECT_EQ(unlike(), 0);
}

TEST_F(DeskPartialPaint, AnObjectMovedOffAPileBetweenTwoWholeRepaintsShowsWhatItsSceneRenderedStraightDraws)
{
    // Between two whole repaints the top Object of the pile is clicked and moved by the arrow
    // keys, uncovering part of those below and covering others: each whole repaint after a change
    // draws, to the pixel, every view drawn whole at its new place.
    QRegion open;
    ASSERT_NO_FATAL_FAILURE(pileInTheOpen(open));
    const std::vector<ZEVItemView*> pile = nowDeskBottomToTop();
    ZEVItemView* top = pile.back();
    const QPoint at = pictureMiddle(top);
    ASSERT_TRUE(open.contains(at));
    wholeRepaintShowsTheRender(open, "the pile as placed");
    wholeRepaintShowsTheRender(open, "the pile unchanged");

    click(canvas(), at);
    const QPointF before = top->pos();
    key(Qt::Key_Right);
    ASSERT_TRUE(advanceUntil([&] { return top->pos() != before; }, 0.1, 2.0)) << "the arrow moved it";
    advance(2.0);
    wholeRepaintShowsTheRender(open, "moved by the arrow");
    key(Qt::Key_Down);
    advance(2.0);
    wholeRepaintShowsTheRender(open, "moved again");
    click(canvas(), QPoint(12, canvas()->height() - 12));
    advance(1.0);
    wholeRepaintShowsTheRender(open, "let go");
}

TEST_F(DeskPartialPaint, AnObjectSentToFrontOrBackOfAPileTakesANewDepthAloneAndShowsWhatItsSceneRenderedStraightDraws)
{
    // Qt paints again every view whose depth changes: Send to Front or Back of one Object of a
    // pile leaves the depth of every other as it was, and the window shows the pile restacked.
    QRegion open;
    ASSERT_NO_FATAL_FAILURE(pileInTheOpen(open));
    // As the commands that restack a selection ask the desk's item viewer.
    ZEVItemViewer* iv = space()->itemViewerForCurseur(space()->nowCurseur());
    ASSERT_NE(iv, nullptr);
    const auto send = [&](ZEVItemView* v, bool toFront) {
        if (toFront)
            iv->orderToFront({v});
        else
            iv->orderToBack({v});
        advance(0.5);
    };
    // The views that entered the desk take their depths at the first restack.
    send(nowDeskBottomToTop().back(), true);
    for (bool toFront : {true, false, true}) {
        const std::vector<ZEVItemView*> before = nowDeskBottomToTop();
        ZEVItemView* moved = before[toFront ? 0 : before.size() / 2];
        std::vector<std::pair<ZEVItemView*, double>> depths;
        for (ZEVItemView* v : before)
            depths.emplace_back(v, v->zValue());
        send(moved, toFront);
        const std::vector<ZEVItemView*> after = nowDeskBottomToTop();
        EXPECT_EQ(toFront ? after.back() : after.front(), moved) << toFront;
        std::vector<ZEVItemView*> others = before;
        others.erase(std::find(others.begin(), others.end(), moved));
        std::vector<ZEVItemView*> othersAfter = after;
        othersAfter.erase(std::find(othersAfter.begin(), othersAfter.end(), moved));
        EXPECT_EQ(othersAfter, others) << "the others keep their order";
        for (const auto& [v, z] : depths) {
            if (v != moved) {
                EXPECT_EQ(v->zValue(), z) << "only the one sent takes a new depth";
            }
        }
        const auto unlike = [&] { return pixelsUnlikeAStraightRender(open); };
        EXPECT_TRUE(pumpUntil([&] { return unlike() == 0; })) << unlike() << " pixels unlike a straight render";
    }
}

TEST_F(DeskPartialPaint, ANewWallpaperUnderAPileIsPaintedAroundTheHeaderAndShowsWhatItsSceneRenderedStraightDraws)
{
    // The whole desk is painted again under the views, around the opaque header laid over the
    // canvas: a region of a few pieces, each painted on its own.
    ASSERT_NO_FATAL_FAILURE(pileOfObjects());
    const QString path = home + "/wall.png";
    QImage wall(1260, 788, QImage::Format_RGB32);
    for (int y = 0; y < wall.height(); ++y)
        for (int x = 0; x < wall.width(); ++x)
            wall.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 200));
    ASSERT_TRUE(wall.save(path));
    adapter()->addFilenames({path});
    advance(2.0);
    const std::vector<KELI*> items = itemsTitled({QStringLiteral("wall.png")});
    ASSERT_EQ(items.size(), 1u);
    ASSERT_NE(items[0], nullptr);

    QWidget* canvas = this->canvas();
    PaintedRegions regions;
    canvas->installEventFilter(&regions);
    ASSERT_TRUE(nowDesk()->background().userChangeBackWithImageItem(items[0], nullptr, KELOBJECT_SCALE_IN, clock.now()));
    ASSERT_TRUE(advanceUntil([&] { return !nowDesk()->deskBackImageView()->backgroundImage().isNull(); }, 0.1, 5.0));
    ASSERT_TRUE(pumpUntil([&] { return regions.paints > 0; }));
    pump();
    canvas->removeEventFilter(&regions);
    const QRegion open = openPart();
    ASSERT_FALSE(open.isEmpty());
    EXPECT_TRUE(open.subtracted(regions.painted).isEmpty()) << "the whole desk below the header is painted";
    EXPECT_GT(regions.painted.rectCount(), 1) << "the header lies over the canvas";
    EXPECT_EQ(pixelsUnlikeAStraightRender(open), 0);
}

TEST_F(DeskPartialPaint, StepsAcrossRenamesAndMovesShowEachObjectsTitleAndPlaceOfTheDateReached)
{
    ZEVDeskViewer* desk = deskWithFiles(false, QStringLiteral("note%1.txt"), 6);
    ASSERT_EQ(desk->itemViewSet().size(), 6u);
    std::vector<KELI*> items;
    std::vector<ZEVIconPosition> places;
    for (ZEVItemViewForDesks* v : desk->itemViewSet()) {
        const ZEVIconPosition old = v->iconPosition();
        ZEVIconPosition to = old;
        to.x = 80 + int(items.size()) * 160;
        to.y = 400;
        desk->deskClass()->updatePosition(to, old, v->item());
        items.push_back(v->item());
        places.push_back(to);
    }
    advance(2.0);
    const std::vector<QString> titles = titlesOn(desk, items);

    // An hour later: the first two are moved and renamed at once, the next two only moved, the
    // last two only renamed.
    anHourLater();
    std::vector<ZEVIconPosition> laterPlaces = places;
    std::vector<QString> laterTitles = titles;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i < 4) {
            laterPlaces[i].y = 150;
            desk->deskClass()->updatePosition(laterPlaces[i], places[i], items[i]);
        }
        if (i < 2 || i >= 4) {
            laterTitles[i] = QStringLiteral("renamed %1").arg(i);
            desk->deskClass()->updateItemTitle(laterTitles[i].toStdString(), items[i]);
        }
    }
    advance(2.0);

    auto expectShown = [&](const std::vector<ZEVIconPosition>& at, const std::vector<QString>& named,
                           const char* when) {
        ZEVDeskViewer* search = E2E::desk(space()->searchCurseur());
        ASSERT_NE(search, nullptr);
        for (std::size_t i = 0; i < items.size(); ++i) {
            ZEVItemViewForDesks* v = search->itemViewForItem(items[i]);
            ASSERT_NE(v, nullptr) << when;
            EXPECT_EQ(v->itemTitle().toStdString(), named[i].toStdString()) << when << ", Object " << i;
            EXPECT_EQ(v->iconPosition().x, at[i].x) << when << ", Object " << i;
            EXPECT_EQ(v->iconPosition().y, at[i].y) << when << ", Object " << i;
        }
        long compared = 0;
        EXPECT_EQ(pixelsUnlikeAFullPaint(openPart(), compared), 0) << when;
        EXPECT_GT(compared, 0) << when;
    };
    stepSearch(0);
    advance(2.0);
    ASSERT_NO_FATAL_FAILURE(expectShown(laterPlaces, laterTitles, "now"));
    stepSearch(-1800);
    advance(2.0);
    ASSERT_NO_FATAL_FAILURE(expectShown(places, titles, "half an hour back"));
    stepSearch(1800);
    advance(2.0);
    ASSERT_NO_FATAL_FAILURE(expectShown(laterPlaces, laterTitles, "back to now"));
}

// Steps back and forth across the hour in which two Objects came onto the desk and two others
// were renamed: each step paints the places of those that leave or come and the titles that
// change, not the Objects it leaves as they were, and the window then shows what a full paint
// draws.
TEST_F(DeskPartialPaint, StepsOverObjectsComingLeavingAndRenamedPaintOnlyThemAndShowWhatAFullPaintDraws)
{
    ZEVDeskViewer* desk = deskWithFiles(false, QStringLiteral("kept%1.txt"), 6);
    ASSERT_EQ(desk->itemViewSet().size(), 6u);
    std::vector<KELI*> kept;
    for (ZEVItemViewForDesks* v : desk->itemViewSet()) {
        // Four still on the right, two to be renamed on the left.
        const int n = int(kept.size());
        const ZEVIconPosition old = v->iconPosition();
        ZEVIconPosition to = old;
        to.x = n < 4 ? 900 + n % 2 * 160 : 80 + (n - 4) * 160;
        to.y = n < 4 ? 200 + n / 2 * 250 : 500;
        desk->deskClass()->updatePosition(to, old, v->item());
        kept.push_back(v->item());
    }
    advance(2.0);
    const std::vector<QString> titles = titlesOn(desk, kept);

    // An hour later two more come onto the middle of the desk and the two on the left are renamed.
    anHourLater();
    const std::vector<KELI*> late = placeHomeFiles({QStringLiteral("late0.txt"), QStringLiteral("late1.txt")});
    ASSERT_EQ(late.size(), 2u);
    for (std::size_t i = 0; i < late.size(); ++i) {
        ZEVItemViewForDesks* v = desk->itemViewForItem(late[i]);
        ASSERT_NE(v, nullptr);
        const ZEVIconPosition old = v->iconPosition();
        ZEVIconPosition to = old;
        to.x = 450 + int(i) * 160;
        to.y = 300;
        desk->deskClass()->updatePosition(to, old, late[i]);
    }
    for (std::size_t i = 4; i < kept.size(); ++i)
        desk->deskClass()->updateItemTitle(QStringLiteral("renamed %1").arg(i).toStdString(), kept[i]);
    advance(2.0);
    stepSearch(0);
    advance(2.0);
    ZEVDeskViewer* search = E2E::desk(space()->searchCurseur());
    ASSERT_NE(search, nullptr);
    auto viewOf = [&](KELI* item) { return dynamic_cast<ZEVItemView*>(search->itemViewForItem(item)); };
    auto shown = [&](KELI* item) {
        ZEVItemView* v = viewOf(item);
        return v && v->isVisible() && v->scene() == window()->spaceView()->deskCanvas()->scene();
    };
    for (KELI* item : late)
        ASSERT_TRUE(shown(item));
    std::vector<QRect> latePlaces;
    for (KELI* item : late)
        latePlaces.push_back(onCanvas(viewOf(item)));
    std::vector<QRect> stillPlaces;
    for (std::size_t i = 0; i < 4; ++i)
        stillPlaces.push_back(onCanvas(viewOf(kept[i]), viewOf(kept[i])->itemImageView()->rectInView()));

    QWidget* canvas = this->canvas();
    const QRegion open = openPart();
    auto step = [&](double seconds, const char* when) {
        PaintedRegions regions;
        canvas->installEventFilter(&regions);
        stepSearch(seconds);
        advance(1.0);
        EXPECT_TRUE(pumpUntil([&] { return regions.paints > 0; })) << when << ": the step painted nothing";
        pump();
        canvas->removeEventFilter(&regions);
        for (std::size_t i = 0; i < stillPlaces.size(); ++i)
            EXPECT_FALSE(regions.painted.intersects(stillPlaces[i]))
                << when << ": the Object " << i << " the step left as it was was painted again";
        for (const QRect& place : latePlaces)
            EXPECT_TRUE((QRegion(place) & open).subtracted(regions.painted).isEmpty())
                << when << ": the place of an Object that left or came is painted";
        for (std::size_t i = 4; i < kept.size(); ++i) {
            ZEVItemView* v = viewOf(kept[i]);
            EXPECT_TRUE(
                (QRegion(onCanvas(v, v->titleView()->rectInView())) & open).subtracted(regions.painted).isEmpty())
                << when << ": the title of the Object " << i << " is painted";
        }
        long compared = 0;
        EXPECT_EQ(pixelsUnlikeAFullPaint(open, compared), 0) << when;
        EXPECT_GT(compared, canvas->width() * canvas->height() / 2) << when;
    };

    step(-1800, "half an hour back");
    for (KELI* item : late)
        EXPECT_FALSE(shown(item)) << "an Object that came later is off the desk half an hour back";
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(viewOf(kept[i])->itemTitle().toStdString(), titles[i].toStdString()) << "half an hour back";

    step(1800, "back to now");
    for (KELI* item : late)
        EXPECT_TRUE(shown(item)) << "an Object that came later is on the desk again";
    for (std::size_t i = 4; i < kept.size(); ++i)
        EXPECT_EQ(viewOf(kept[i])->itemTitle(), QStringLiteral("renamed %1").arg(i)) << "back to now";
}

TEST_F(DeskPartialPaint, EachChangeOfAnObjectInAPileBetweenTwoWholeRepaintsShowsWhatItsSceneRenderedStraightDraws)
{
    // A whole repaint draws every view again from what it found the paint before, reckoning anew
    // only the views that changed: after each kind of change to Objects deep in the pile, the
    // window shows, to the pixel, every view drawn whole in its state of then.
    QRegion open;
    ASSERT_NO_FATAL_FAILURE(pileInTheOpen(open));
    const std::vector<ZEVItemView*> pile = nowDeskBottomToTop();
    ZEVItemView* deep = pile[20];
    ZEVItemView* other = pile[33];
    ZEVItemView* top = pile.back();
    ZEVItemViewer* viewer = deep->itemViewer();
    ASSERT_NE(viewer, nullptr);
    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    wholeRepaintShowsTheRender(open, "the pile as placed");
    wholeRepaintShowsTheRender(open, "the pile unchanged");

    const QPoint at = pictureMiddle(top);
    ASSERT_TRUE(open.contains(at));
    click(canvas(), at);
    advance(1.0);
    wholeRepaintShowsTheRender(open, "the top one selected");
    space()->selections().selectIconForItemSet({deep->item(), other->item()}, nullptr);
    wholeRepaintShowsTheRender(open, "two deep ones selected instead");

    front->menuModeFilter();
    space()->selections().selectFilterForItems({deep->item()});
    wholeRepaintShowsTheRender(open, "one filtering");
    front->menuModeLink();
    space()->selections().selectNodeForItem(other->item());
    wholeRepaintShowsTheRender(open, "one chosen in the Links mode");
    front->menuModeIcon();
    wholeRepaintShowsTheRender(open, "back to the icons");

    ASSERT_TRUE(viewer->userChangeTitle(QStringLiteral("a title much longer than the others"), deep));
    advance(1.0);
    wholeRepaintShowsTheRender(open, "retitled");
    ZEVIconPosition grown = other->iconPosition();
    grown.size *= 1.6;
    nowDesk()->deskClass()->updatePosition(grown, other->iconPosition(), other->item());
    advance(2.0);
    wholeRepaintShowsTheRender(open, "resized");
    deep->orderToFront();
    wholeRepaintShowsTheRender(open, "brought to the front");
    QImage red(512, 512, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    // Shown until the picture asked again after its change of size comes.
    deep->setBetterImage(red);
    wholeRepaintShowsTheRender(open, "another picture");
    // Opaque no more where the last one was: the views below, all the pile, show through again.
    const QImage ring = tallomer::test::ringPicture(512, Qt::blue, 24, 20);
    deep->setBetterImage(ring);
    wholeRepaintShowsTheRender(open, "a picture clear in its middle");
    ASSERT_EQ(deep->itemImageView()->image().cacheKey(), ring.cacheKey());
    viewer->userReleaseIconForItem(deep->item());
    advance(2.0);
    wholeRepaintShowsTheRender(open, "the one on top released");
    other->setHidden(true);
    ASSERT_FALSE(other->isVisible());
    wholeRepaintShowsTheRender(open, "another hidden");
}

// Files opened by the hundred lie in piles at the default places, each lot on the one before.
// On the Search desk, a press of Previous shows the desk before the last lot with the lot to come
// drawn faint and dashed over the piles, then goes back; the window then shows what a full paint
// draws: no piece of a dashed line is left over the piles.
TEST_F(DeskPartialPaint, PreviousOverPilesOfObjectsLeavesNoPieceOfTheirLines)
{
    ZEVDeskViewer* desk = deskWithFiles(true, QStringLiteral("early%1.txt"), 60);
    ASSERT_EQ(desk->itemViewSet().size(), 60u);
    QStringList later;
    for (int i = 0; i < 140; ++i)
        later << QStringLiteral("late%1.txt").arg(i);
    addHomeFiles(later);
    ASSERT_EQ(desk->itemViewSet().size(), 200u);
    auto* front = dynamic_cast<ZEVFrontViewer*>(space()->frontViewer());
    ASSERT_NE(front, nullptr);
    front->userDeselectAll();
    stepSearch(0);
    advance(2.0);
    const QRegion open = openPart();
    ASSERT_FALSE(open.isEmpty());
    ASSERT_NE(front->toolbar(), nullptr);
    QWidget* previous = front->toolbar()->button(QStringLiteral("btnGotoPrevious"));
    ASSERT_TRUE(previous && previous->isVisible());
    click(previous);
    advance(3.0);
    pump();
    long compared = 0;
    EXPECT_EQ(pixelsUnlikeAFullPaint(open, compared), 0);
    EXPECT_GT(compared, canvas()->width() * canvas()->height() / 2);
}

} // namespace
} // namespace e2e
