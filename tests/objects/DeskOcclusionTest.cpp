// A paint of the desk's canvas leaves out the Object views that opaque views above them hide
// wholly where it paints; such a view's changes repaint nothing, and once uncovered it is
// painted, the window then showing what a full render of the scene draws.

#include "tests/objects/ObjectsFakes.h"

#include "objects/view/ZEVInkedPixels.h"
#include "objects/view/ZEVPaintCut.h"
#include "objects/viewer/ZEVCoverMap.h"
#include "space/ZEVSpaceView.h"
#include "tests/support/PaintedRegions.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RingPicture.h"
#include "tests/support/UnseenRender.h"
#include "widgets/ZEVBlitBatch.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <memory>
#include <random>

using namespace tallomer;
using namespace objectstest;

namespace {

QImage solid(QColor colour, int side = 64)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

class DeskOcclusion : public ::testing::Test {
protected:
    void SetUp() override
    {
        d.desk.scene.setSceneRect(0, 0, 480, 300);
        d.desk.scene.setBackgroundBrush(QColor(40, 60, 80));
        canvas = std::make_unique<ZEVDeskCanvas>(nullptr);
        canvas->setScene(&d.desk.scene);
        canvas->resize(480, 300);
        canvas->viewport()->installEventFilter(&paints);
    }
    ZEVItemView* add(KELId id, const ZEVIconPosition& at, QColor colour, const QString& title = {})
    {
        ZEVItemView* v = d.desk.add(d.objects.objet(id), at);
        v->setSiAjoute(true);
        v->setSiActif(true);
        v->setItemImage(solid(colour, int(at.size)));
        v->setItemTitle(title);
        return v;
    }
    QRect onCanvas(ZEVItemView* v) const { return canvas->mapFromScene(v->sceneBoundingRect()).boundingRect(); }
    // Turns the event loop until the canvas has painted `n` more times.
    bool painted(int n = 1)
    {
        const int until = paints.paints + n;
        return test::pumpUntil([&] { return paints.paints >= until; });
    }
    // The scene rendered whole without the canvas.
    QImage fullRender()
    {
        QImage image(480, 300, QImage::Format_RGB32);
        QPainter p(&image);
        d.desk.scene.render(&p, QRectF(0, 0, 480, 300), QRectF(0, 0, 480, 300));
        return image;
    }
    // Whether the window shows what a full render draws, outside `masked` (a widget over the canvas).
    // The window as the paint under test left it: the render, which draws every view, is unseen by it.
    bool showsTheRender(const QRect& masked = {})
    {
        return test::shownUnlike(
                   canvas.get(), canvas.get(), [this] { return fullRender(); },
                   QRegion(0, 0, 480, 300).subtracted(masked)) == 0;
    }
    // Repaints the whole canvas and says whether that paint drew `v` (a full render draws every view,
    // so it is asked before the render); the window must show the render outside `masked`.
    bool repaintWholeDrew(ZEVItemView* v, const char* what, const QRect& masked = {})
    {
        const int before = v->drawnCount();
        canvas->viewport()->update();
        EXPECT_TRUE(painted()) << what;
        const bool drew = v->drawnCount() > before;
        EXPECT_TRUE(showsTheRender(masked)) << what;
        return drew;
    }

    Desk d;
    test::PaintedRegions paints;
    std::unique_ptr<ZEVDeskCanvas> canvas;
};

TEST_F(DeskOcclusion, AViewHiddenUnderOthersIsNotPaintedUntilUncovered)
{
    // Desk height 1000, y-up: the canvas shows the top 300 points. The low view lies under a
    // larger one; the third stands apart with its title.
    ZEVItemView* low = add(1, {100, 850, 64, 0}, Qt::red);
    ZEVItemView* high = add(2, {90, 840, 84, 0}, Qt::blue, QStringLiteral("Over"));
    ZEVItemView* apart = add(3, {320, 850, 64, 0}, Qt::yellow, QStringLiteral("Apart"));
    ASSERT_TRUE(low->stacksBelow(*high));
    canvas->show();
    ASSERT_TRUE(painted());
    EXPECT_EQ(low->drawnCount(), 0) << "the first paint draws the view under the other";
    EXPECT_GT(high->drawnCount(), 0);
    EXPECT_GT(apart->drawnCount(), 0);

    // A whole repaint leaves it out too.
    canvas->viewport()->update();
    ASSERT_TRUE(painted());
    EXPECT_EQ(low->drawnCount(), 0);

    // Its change of state shows nowhere, so it asks no paint: only the other view's change is
    // painted, away from it.
    paints.painted = QRegion();
    low->setSiActif(false);
    low->updateIfDrawChanged();
    apart->setItemTitle(QStringLiteral("Apart again"));
    ASSERT_TRUE(painted());
    EXPECT_FALSE(paints.painted.intersects(onCanvas(low))) << "a hidden change repainted its place";
    EXPECT_EQ(low->drawnCount(), 0);
    // What shows is what the whole scene renders (a render draws every view).
    EXPECT_TRUE(showsTheRender());

    // The view above leaves: the one below is painted, in its new state, and the window shows what
    // a full render of the scene draws.
    const int rendered = low->drawnCount();
    high->setIconPosition({250, 700, 84, 0}, 0);
    ASSERT_TRUE(painted());
    EXPECT_GT(low->drawnCount(), rendered);
    EXPECT_DOUBLE_EQ(low->itemImageView()->alphaValue(), 0.3) << "painted in the state it is in now";
    ASSERT_TRUE(test::pumpUntil([&] { return showsTheRender(); }));
}

TEST_F(DeskOcclusion, AViewLeftUnpaintedAfterAChangeStaysUnlikeTheRenderHoweverOftenItIsChecked)
{
    // A change of state that asks no paint: the window keeps the view's old look. The render the
    // check draws writes the view's new fade, which must not have the window painted again.
    ZEVItemView* v = add(1, {100, 850, 64, 0}, Qt::red, QStringLiteral("Left"));
    ZEVItemView* apart = add(2, {320, 850, 64, 0}, Qt::yellow, QStringLiteral("Apart"));
    canvas->show();
    ASSERT_TRUE(painted());
    ASSERT_TRUE(test::pumpUntil([&] { return showsTheRender(); }));
    v->setSiActif(false);
    EXPECT_FALSE(showsTheRender());
    // A paint elsewhere, and the check again: still the old look where the view stands.
    apart->setItemTitle(QStringLiteral("Apart again"));
    ASSERT_TRUE(painted());
    EXPECT_FALSE(showsTheRender()) << "the check painted the view it found stale";
    EXPECT_TRUE(showsTheRender(onCanvas(v))) << "stale elsewhere than where the view stands";
}

TEST_F(DeskOcclusion, AViewIsHiddenUnderTwoViewsAboveOnlyWhileBothStandThere)
{
    // Neither view above hides it alone: only the two together do, whichever is asked first.
    ZEVItemView* low = add(1, {100, 850, 64, 0}, Qt::red);
    ZEVItemView* left = add(2, {70, 840, 84, 0}, Qt::blue);
    ZEVItemView* right = add(3, {120, 840, 84, 0}, Qt::green);
    add(4, {320, 850, 64, 0}, Qt::yellow, QStringLiteral("Apart"));
    canvas->show();
    ASSERT_TRUE(painted());
    EXPECT_EQ(low->drawnCount(), 0);
    EXPECT_TRUE(d.viewer->siCoveredByViewsAbove(*low));
    for (ZEVItemView* gone : {left, right}) {
        gone->setVisible(false);
        EXPECT_FALSE(d.viewer->siCoveredByViewsAbove(*low));
        gone->setVisible(true);
    }
    EXPECT_TRUE(d.viewer->siCoveredByViewsAbove(*low));
    // Raised above them, it is hidden by nothing.
    low->setZValue(right->zValue() + 1);
    EXPECT_FALSE(d.viewer->siCoveredByViewsAbove(*low));
}

TEST_F(DeskOcclusion, ATranslucentOrPartlyCoveringViewHidesNothing)
{
    ZEVItemView* low = add(1, {100, 850, 64, 0}, Qt::red);
    ZEVItemView* high = add(2, {90, 840, 84, 0}, Qt::blue);
    // Future: the image shows at a third of its alpha, and what lies below shows through.
    high->setSiFutur(true);
    high->setSiActif(false);
    canvas->show();
    ASSERT_TRUE(painted());
    EXPECT_GT(low->drawnCount(), 0);

    // Present again, but moved so that a strip of the low view shows beside it.
    high->setSiActif(true);
    high->setSiFutur(false);
    high->setIconPosition({110, 840, 84, 0}, 0);
    const int before = low->drawnCount();
    canvas->viewport()->update();
    ASSERT_TRUE(painted());
    EXPECT_GT(low->drawnCount(), before);
    ASSERT_TRUE(test::pumpUntil([&] { return showsTheRender(); }));

    // An image with a transparent margin hides only its opaque part.
    high->setIconPosition({90, 840, 84, 0}, 0);
    QImage framed = solid(Qt::transparent, 84);
    QPainter(&framed).fillRect(QRect(16, 16, 52, 52), Qt::blue);
    high->setItemImage(framed);
    const int shownBefore = low->drawnCount();
    canvas->viewport()->update();
    ASSERT_TRUE(painted());
    EXPECT_GT(low->drawnCount(), shownBefore) << "the margin left the view below in sight";
    ASSERT_TRUE(test::pumpUntil([&] { return showsTheRender(); }));
}

TEST_F(DeskOcclusion, ViewsPartlyUnderOthersShowWhatAFullRenderDraws)
{
    // A pile of icons many deep, at places between pixels, with transparent margins, titles and
    // translucent edges: each draws only what the views above leave in sight, and the window
    // shows pixel for pixel what the whole scene renders.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(-20, 440), y(680, 1010);
    const QColor colours[] = {Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::cyan};
    std::vector<ZEVItemView*> views;
    for (int i = 0; i < 120; ++i) {
        const double size = 40 + (i % 3) * 12;
        QImage icon = solid(Qt::transparent, int(size));
        {
            QPainter p(&icon);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(colours[i % 5]);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(3.5, 2.5, size - 9, size - 4), 6, 6);
            p.fillRect(QRectF(size / 4, size / 4, size / 2, size / 2), QColor(0, 0, 0, 120));
        }
        views.push_back(add(KELId(i + 1), {x(random), y(random), size, 0}, Qt::black,
                            i % 2 ? QStringLiteral("Object %1").arg(i) : QString()));
        views.back()->setItemImage(icon);
    }
    canvas->show();
    ASSERT_TRUE(painted());
    ASSERT_TRUE(test::pumpUntil([&] { return showsTheRender(); }));
    // A view in the middle of the pile moves: the paint of its two places cuts the views around.
    views[60]->setIconPosition({200.5, 850.25, 52, 0}, 0);
    ASSERT_TRUE(painted());
    ASSERT_TRUE(test::pumpUntil([&] { return showsTheRender(); }));
    canvas->viewport()->update();
    ASSERT_TRUE(painted());
    EXPECT_TRUE(showsTheRender());
}

TEST_F(DeskOcclusion, AViewShowingASliverAtEachSideOfTheOneAboveShowsWhatAFullRenderDraws)
{
    // The low view shows at both sides of the opaque one above it and over its top, its parts
    // drawn apart; once that one moves off, at a place between pixels, the whole of it shows.
    ZEVItemView* low = add(1, {100, 850, 64, 0}, Qt::red, QStringLiteral("Low"));
    QImage shaded = solid(Qt::transparent, 64);
    {
        QPainter p(&shaded);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 40, 40, 210));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1.5, 1.5, 61, 61));
    }
    low->setItemImage(shaded);
    ZEVItemView* high = add(2, {114.5, 840.25, 36, 0}, Qt::blue, QStringLiteral("High"));
    canvas->show();
    ASSERT_TRUE(painted());
    ASSERT_TRUE(test::pumpUntil([&] { return showsTheRender(); }));
    EXPECT_TRUE(repaintWholeDrew(low, "the slivers beside the view above"));

    high->setIconPosition({300.5, 850.25, 36, 0}, 0);
    ASSERT_TRUE(painted());
    ASSERT_TRUE(test::pumpUntil([&] { return showsTheRender(); }));
    EXPECT_TRUE(repaintWholeDrew(low, "the view uncovered"));
    // And back over it.
    high->setIconPosition({114.5, 840.25, 36, 0}, 0);
    ASSERT_TRUE(painted());
    ASSERT_TRUE(test::pumpUntil([&] { return showsTheRender(); }));
    EXPECT_TRUE(repaintWholeDrew(low, "covered again"));
}

TEST_F(DeskOcclusion, AFrameDrawnStraightLiesOverTheImagesOfTheViewsBelow)
{
    // The paint hands its blits to several threads at once; the framed view on top draws its
    // frame straight, after the image of the larger view below it has landed.
    add(1, {150, 850, 120, 0}, Qt::red);
    ZEVItemView* framed = add(2, {150, 850, 48, 0}, Qt::blue);
    framed->showCadreStart();
    const quint64 deferred = ZEVBlitBatch::blitsDeferred();
    canvas->show();
    ASSERT_TRUE(painted());
    EXPECT_GT(ZEVBlitBatch::blitsDeferred(), deferred);
    EXPECT_TRUE(showsTheRender());
}

TEST_F(DeskOcclusion, AWholeRepaintAfterAChangeAboveShowsWhatAFullRenderDraws)
{
    // Whole repaints keep what the last one found of the views that did not change; every change
    // that can uncover or hide a view below shows in the very paint that follows it.
    ZEVItemView* low = add(1, {100, 850, 64, 0}, Qt::red);
    ZEVItemView* high = add(2, {90, 840, 84, 0}, Qt::blue, QStringLiteral("Over"));
    add(3, {320, 850, 64, 0}, Qt::yellow, QStringLiteral("Apart"));
    canvas->show();
    ASSERT_TRUE(painted());
    auto repaintWhole = [&](const char* what) { return repaintWholeDrew(low, what); };
    EXPECT_FALSE(repaintWhole("unchanged"));
    EXPECT_FALSE(repaintWhole("unchanged again"));

    high->setIconPosition({250, 700, 84, 0}, 0);
    EXPECT_TRUE(repaintWhole("the view above moved away"));
    high->setIconPosition({90, 840, 84, 0}, 0);
    EXPECT_FALSE(repaintWhole("the view above moved back"));
    EXPECT_FALSE(repaintWhole("covered again"));

    // The same place and size, an image that hides less.
    QImage framed = solid(Qt::transparent, 84);
    QPainter(&framed).fillRect(QRect(16, 16, 52, 52), Qt::blue);
    high->setItemImage(framed);
    EXPECT_TRUE(repaintWhole("the image above hides less"));
    high->setItemImage(solid(Qt::blue, 84));
    EXPECT_FALSE(repaintWhole("the image above hides all again"));

    low->setZValue(high->zValue() + 1);
    EXPECT_TRUE(repaintWhole("the view below raised above"));
    low->setZValue(high->zValue() - 1);
    EXPECT_FALSE(repaintWhole("lowered again"));

    high->setVisible(false);
    EXPECT_TRUE(repaintWhole("the view above hidden"));
}

TEST_F(DeskOcclusion, WhenNearlyEveryViewMovesAtOnceTheHiddenStayLeftOutAndTheWindowShowsTheRender)
{
    // Icons gliding to their places move every view at each frame: such a paint reckons them all
    // anew, and must find what a paint after a single move finds.
    ZEVItemView* low = add(1, {100, 850, 64, 0}, Qt::red);
    ZEVItemView* high = add(2, {90, 840, 84, 0}, Qt::blue, QStringLiteral("Over"));
    std::vector<ZEVItemView*> others;
    for (int i = 0; i < 6; ++i)
        others.push_back(add(KELId(10 + i), {double(220 + 40 * i), double(900 - 30 * i), 48, 0},
                             QColor(30 * i, 200, 100), QStringLiteral("Other %1").arg(i)));
    canvas->show();
    ASSERT_TRUE(painted());
    auto repaintWhole = [&](const char* what) { return repaintWholeDrew(low, what); };
    EXPECT_FALSE(repaintWhole("unchanged"));
    auto moveAll = [&](double dx, double dy, bool lowToo) {
        for (ZEVItemView* v : others) {
            ZEVIconPosition at = v->iconPosition();
            at.x += dx;
            at.y += dy;
            v->setIconPosition(at, 0);
        }
        ZEVIconPosition at = high->iconPosition();
        at.x += dx;
        at.y += dy;
        high->setIconPosition(at, 0);
        if (lowToo) {
            at = low->iconPosition();
            at.x += dx;
            at.y += dy;
            low->setIconPosition(at, 0);
        }
    };
    moveAll(12, -8, true);
    EXPECT_FALSE(repaintWhole("every view moved together, the low one still under the high one"));
    moveAll(-5, 3, true);
    EXPECT_FALSE(repaintWhole("moved together again"));
    moveAll(120, 0, false);
    EXPECT_TRUE(repaintWhole("every view but the low one moved away from it"));
    moveAll(-120, 0, false);
    EXPECT_FALSE(repaintWhole("all back over it"));
}

TEST_F(DeskOcclusion, EachFrameOfAGlideOverAPileShowsWhatAFullRenderDraws)
{
    // Frames of icons gliding over a pile, all of them or a few at a time, the others standing:
    // a frame that moves nearly every view reckons them all, one that moves a few reckons those
    // near them and keeps the rest, and each shows, to the pixel, what a full render draws.
    std::vector<ZEVItemView*> pile;
    for (int i = 0; i < 30; ++i)
        pile.push_back(add(KELId(i + 1), {double(60 + (i % 6) * 37), double(870 - (i / 6) * 29), 56, 0},
                           QColor((i * 53) % 256, (i * 97) % 256, 160), QStringLiteral("Pile %1").arg(i)));
    canvas->show();
    ASSERT_TRUE(painted());
    ASSERT_TRUE(showsTheRender());
    std::mt19937 random(7);
    for (int frame = 0; frame < 12; ++frame) {
        // Every third frame moves a few; the others all but a few.
        const int moving = frame % 3 == 2 ? 3 : 26;
        std::vector<ZEVItemView*> order = pile;
        std::shuffle(order.begin(), order.end(), random);
        for (int i = 0; i < moving; ++i) {
            ZEVIconPosition at = order[std::size_t(i)]->iconPosition();
            at.x += std::uniform_int_distribution<int>(-30, 30)(random);
            at.y += std::uniform_int_distribution<int>(-24, 24)(random);
            order[std::size_t(i)]->setIconPosition(at, 0);
        }
        canvas->viewport()->update();
        ASSERT_TRUE(painted()) << "frame " << frame;
        EXPECT_TRUE(showsTheRender()) << "frame " << frame << ", " << moving << " views moved";
    }
}

TEST_F(DeskOcclusion, OnADeskOfManyViewsASmallPaintLeavesOutTheHiddenWhereverTheirCoverMoves)
{
    // Hundreds of views over the whole desk, on and off the canvas, below a pile whose top view
    // hides the one under it: a paint of a small part reckons only the views near it, and must
    // still find both, wherever they stand after a move.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(-300, 760), y(0, 1000);
    for (int i = 0; i < 160; ++i)
        add(KELId(100 + i), {x(random), y(random), 48, 0}, QColor(40 + i % 200, 120, 255 - i % 200));
    ZEVItemView* low = add(1, {126, 850, 64, 0}, Qt::red);
    ZEVItemView* high = add(2, {116, 840, 84, 0}, Qt::blue);
    ZEVItemView* apart = add(3, {380, 720, 48, 0}, Qt::yellow);
    canvas->show();
    ASSERT_TRUE(painted());
    EXPECT_EQ(low->drawnCount(), 0);
    // A small paint over the pile, and one over the pile and the view apart.
    auto repaintDrew = [&](ZEVItemView* v, const QRect& area, const char* what) {
        const int before = v->drawnCount();
        canvas->viewport()->update(area);
        EXPECT_TRUE(painted()) << what;
        // Asked before the render, which draws every view.
        const bool drew = v->drawnCount() > before;
        EXPECT_TRUE(showsTheRender()) << what;
        return drew;
    };
    const QRect pile = onCanvas(high);
    EXPECT_FALSE(repaintDrew(low, pile.adjusted(10, 10, -10, -10), "inside the pile"));
    EXPECT_FALSE(repaintDrew(low, pile | onCanvas(apart), "the pile and a view apart"));
    EXPECT_TRUE(repaintDrew(apart, pile | onCanvas(apart), "the view apart, uncovered"));

    // The cover goes off the canvas and comes back over the low view from the far side of the desk.
    high->setIconPosition({620, 100, 84, 0}, 0);
    ASSERT_TRUE(painted());
    EXPECT_TRUE(repaintDrew(low, pile, "uncovered"));
    high->setIconPosition({116, 840, 84, 0}, 0);
    ASSERT_TRUE(painted());
    EXPECT_FALSE(repaintDrew(low, pile, "covered again"));
    // The pile moves together across a cell's edge.
    low->setIconPosition({300, 760, 64, 0}, 0);
    high->setIconPosition({290, 750, 84, 0}, 0);
    ASSERT_TRUE(painted());
    EXPECT_FALSE(repaintDrew(low, onCanvas(high), "moved with its cover"));
    EXPECT_FALSE(repaintDrew(low, onCanvas(low).adjusted(20, 20, -20, -20), "a paint of its middle alone"));
}

// Draws nothing over the whole scene, and keeps the clip of the viewport's pixels it was painted
// under, each time (empty: no clip but the paint's own region).
class ClipProbe final : public QGraphicsItem {
public:
    explicit ClipProbe(const QRectF& area) : area_(area) { setZValue(-1e9); }
    QRectF boundingRect() const override { return area_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        clips.push_back(painter->hasClipping() ? painter->transform().map(painter->clipRegion()) : QRegion());
    }
    std::vector<QRegion> clips;

private:
    QRectF area_;
};

TEST_F(DeskOcclusion, AWholePaintAroundAnOpaqueBarIsPaintedAPieceAtATimeAndShowsWhatOnePaintDraws)
{
    // Views above, across and below an opaque bar laid over the canvas, as the window's header
    // lies over the desk: a whole paint of the canvas paints the region around the bar.
    add(1, {100.5, 950.25, 64, 0}, Qt::red, QStringLiteral("Above"));
    add(2, {120, 930, 84, 0}, Qt::blue, QStringLiteral("Across"));
    add(3, {300.25, 850.5, 64, 0}, Qt::yellow, QStringLiteral("Below"));
    auto* probe = new ClipProbe(d.desk.scene.sceneRect());
    d.desk.scene.addItem(probe); // the scene owns it
    QWidget bar(canvas.get());
    bar.setAutoFillBackground(true);
    bar.setGeometry(0, 60, 480, 24);
    canvas->show();
    ASSERT_TRUE(painted());
    test::PaintedRegions region;
    canvas->viewport()->installEventFilter(&region);
    probe->clips.clear();
    canvas->viewport()->update();
    ASSERT_TRUE(painted());
    canvas->viewport()->removeEventFilter(&region);
    const QRegion around = QRegion(canvas->viewport()->rect()) - QRegion(bar.geometry());
    ASSERT_EQ(region.painted, around);

    // One pass for each piece of the region, clipped to that piece alone: the raster engine then
    // blits each image instead of blending it span by span. Together they paint the region once.
    ASSERT_EQ(probe->clips.size(), std::size_t(around.rectCount()));
    QRegion clipped;
    for (const QRegion& clip : probe->clips) {
        EXPECT_EQ(clip.rectCount(), 1);
        EXPECT_FALSE(clipped.intersects(clip));
        clipped += clip;
    }
    EXPECT_EQ(clipped, around);
    // What the window shows around the bar is what the scene renders there.
    EXPECT_TRUE(showsTheRender(bar.geometry()));

    // Two small places are painted in one pass: a walk of the scene for each costs more than the
    // blending it spares.
    probe->clips.clear();
    canvas->viewport()->update(QRect(10, 10, 40, 40));
    canvas->viewport()->update(QRect(300, 200, 40, 40));
    ASSERT_TRUE(painted());
    EXPECT_EQ(probe->clips.size(), 1u);
}

TEST_F(DeskOcclusion, APileAcrossAnOpaqueBarLeavesOutWhatIsHiddenInEveryPieceAndShowsWhatOnePaintDraws)
{
    // A pile across the bar, painted a piece at a time: a view wholly under another, both across
    // the bar, stays out of both pieces; views partly covered draw, in each piece, what is left in
    // sight of them there.
    ZEVItemView* low = add(1, {110, 910, 64, 0}, Qt::red);
    ZEVItemView* high = add(2, {100, 900, 96, 0}, Qt::blue);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(-20, 440), y(870, 960);
    for (int i = 0; i < 60; ++i) {
        const double size = 40 + (i % 3) * 12;
        QImage icon = solid(Qt::transparent, int(size));
        {
            QPainter p(&icon);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(i % 2 ? Qt::green : Qt::yellow);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(2.5, 3.5, size - 6, size - 5), 5, 5);
        }
        ZEVItemView* v = add(KELId(i + 3), {x(random), y(random), size, 0}, Qt::black,
                             i % 3 ? QStringLiteral("Pile %1").arg(i) : QString());
        v->setItemImage(icon);
    }
    QWidget bar(canvas.get());
    bar.setAutoFillBackground(true);
    bar.setGeometry(0, 50, 480, 20);
    ASSERT_TRUE(onCanvas(low).top() < 50 && onCanvas(low).bottom() >= 70) << "the hidden view lies across the bar";
    canvas->show();
    ASSERT_TRUE(painted());
    canvas->viewport()->update();
    ASSERT_TRUE(painted());

    const QRegion around = QRegion(canvas->viewport()->rect()) - QRegion(bar.geometry());
    ASSERT_EQ(around.rectCount(), 2);
    EXPECT_EQ(low->drawnCount(), 0) << "a view hidden in both pieces was painted in one of them";
    EXPECT_GT(high->drawnCount(), 0);
    EXPECT_TRUE(showsTheRender(bar.geometry()));
}

TEST_F(DeskOcclusion, EachPieceOfAWholePaintShowsAChangeAboveInThePaintThatFollowsIt)
{
    // The pieces around the bar each keep what their last pass found: a change above a view
    // across the bar shows at once in both pieces, and so does its undoing.
    ZEVItemView* low = add(1, {110, 910, 64, 0}, Qt::red);
    ZEVItemView* high = add(2, {100, 900, 96, 0}, Qt::blue, QStringLiteral("Over"));
    add(3, {320, 920, 64, 0}, Qt::yellow, QStringLiteral("Apart"));
    QWidget bar(canvas.get());
    bar.setAutoFillBackground(true);
    bar.setGeometry(0, 50, 480, 20);
    ASSERT_TRUE(onCanvas(low).top() < 50 && onCanvas(low).bottom() >= 70) << "the view below lies across the bar";
    canvas->show();
    ASSERT_TRUE(painted());
    auto repaintWhole = [&](const char* what) { return repaintWholeDrew(low, what, bar.geometry()); };
    EXPECT_FALSE(repaintWhole("unchanged"));
    EXPECT_FALSE(repaintWhole("unchanged again"));
    high->setIconPosition({250, 700, 84, 0}, 0);
    EXPECT_TRUE(repaintWhole("the view above moved away"));
    EXPECT_TRUE(repaintWhole("uncovered, unchanged"));
    high->setIconPosition({100, 900, 96, 0}, 0);
    EXPECT_FALSE(repaintWhole("the view above moved back"));
    QImage framed = solid(Qt::transparent, 96);
    QPainter(&framed).fillRect(QRect(20, 20, 56, 56), Qt::blue);
    high->setItemImage(framed);
    EXPECT_TRUE(repaintWhole("the image above hides less"));
}

TEST_F(DeskOcclusion, AWholeRepaintAfterARestackShowsThePileInItsNewOrder)
{
    // Three views overlapping in part, and one apart: each restack between two whole repaints
    // shows in the paint that follows it, however few views changed place in the pile. The views
    // lie across the cells the views above one are looked for in, so that they are not met in
    // the order they stack.
    ZEVItemView* a = add(1, {120, 850, 84, 0}, Qt::red, QStringLiteral("A"));
    ZEVItemView* b = add(2, {180, 830, 64, 0}, Qt::green, QStringLiteral("B"));
    ZEVItemView* c = add(3, {150, 790, 64, 0}, Qt::blue, QStringLiteral("C"));
    add(4, {320, 850, 64, 0}, Qt::yellow);
    canvas->show();
    ASSERT_TRUE(painted());
    auto repaintWhole = [&](const char* what) { repaintWholeDrew(a, what); };
    repaintWhole("unchanged");
    a->orderToFront();
    repaintWhole("the lowest brought to the front");
    repaintWhole("unchanged after the restack");
    c->orderToBack();
    repaintWhole("the highest sent to the back");
    // The same depths, given to other views: the pile holds the same keys, in another order.
    const double za = a->zValue(), zb = b->zValue();
    a->setZValue(zb);
    b->setZValue(za);
    repaintWhole("two views swap their depths");
    b->setVisible(false);
    repaintWhole("one of the pile hidden");
    b->setVisible(true);
    repaintWhole("shown again");
}

TEST_F(DeskOcclusion, APassOverAnUnchangedDeskGivesEachViewWhatAPassReckoningItAfreshFinds)
{
    // Under a larger view one view lies wholly, another in part; a fourth stands apart.
    ZEVItemView* low = add(1, {100, 850, 64, 0}, Qt::red);
    ZEVItemView* partly = add(2, {150, 850, 64, 0}, Qt::green, QStringLiteral("Partly"));
    ZEVItemView* high = add(3, {90, 840, 84, 0}, Qt::blue, QStringLiteral("Over"));
    ZEVItemView* apart = add(4, {320, 850, 64, 0}, Qt::yellow);
    canvas->show();
    ASSERT_TRUE(painted());
    // A region no paint of the canvas has had yet, so that the first pass reckons every view.
    const QRegion region(QRect(0, 0, 470, 300));
    const QTransform toViewport = canvas->viewportTransform();
    struct Found {
        bool lowDrawn = false;
        std::optional<ZEVPaintCut> partlyCut, highCut, apartCut;
    };
    auto pass = [&] {
        d.viewer->willPaint(d.desk.scene, region, toViewport, 1);
        Found f;
        auto cutOf = [](const ZEVItemView* v) {
            return v->paintCut() ? std::optional(*v->paintCut()) : std::nullopt;
        };
        f.partlyCut = cutOf(partly);
        f.highCut = cutOf(high);
        f.apartCut = cutOf(apart);
        QImage image(480, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        const int before = low->drawnCount();
        low->paint(&p, nullptr, nullptr);
        f.lowDrawn = low->drawnCount() > before;
        d.viewer->didPaint();
        EXPECT_EQ(partly->paintCut(), nullptr) << "a cut outlived its paint";
        return f;
    };
    const Found fresh = pass();
    EXPECT_FALSE(fresh.lowDrawn);
    ASSERT_TRUE(fresh.partlyCut);
    EXPECT_FALSE(fresh.partlyCut->empty());
    for (const QRect& part : *fresh.partlyCut)
        EXPECT_TRUE(onCanvas(partly).adjusted(-2, -2, 2, 2).contains(part));
    EXPECT_FALSE(fresh.highCut) << "the top view draws whole";
    EXPECT_FALSE(fresh.apartCut);
    for (int i = 0; i < 2; ++i) {
        const Found again = pass();
        EXPECT_FALSE(again.lowDrawn) << "pass " << i;
        EXPECT_EQ(again.partlyCut, fresh.partlyCut) << "pass " << i;
        EXPECT_EQ(again.highCut, fresh.highCut) << "pass " << i;
        EXPECT_EQ(again.apartCut, fresh.apartCut) << "pass " << i;
    }
}

TEST_F(DeskOcclusion, AChangeOfTheViewAboveBetweenWholeRepaintsUncoversTheOneBelowAsAFreshPassWould)
{
    // A whole repaint keeps each view's reckoning from the paint before unless the view changed:
    // each change of the view above that makes it hide less, made between two whole repaints,
    // has the view below painted again where it shows.
    ZEVItemView* low = add(1, {100, 850, 64, 0}, Qt::red);
    ZEVItemView* high = add(2, {90, 840, 84, 0}, Qt::blue, QStringLiteral("Over"));
    canvas->show();
    ASSERT_TRUE(painted());
    const auto lowLeftOut = [&](const char* what) { return !repaintWholeDrew(low, what); };
    ASSERT_TRUE(lowLeftOut("under the view above"));
    ASSERT_TRUE(lowLeftOut("under it still"));

    // Another picture, clear in its middle.
    high->setItemImage(tallomer::test::ringPicture(84, Qt::blue, 6, 4));
    EXPECT_FALSE(lowLeftOut("a picture clear in its middle above it"));
    high->setItemImage(solid(Qt::blue, 84));
    EXPECT_TRUE(lowLeftOut("an opaque picture again"));

    // The view above made translucent as a whole.
    high->setOpacity(0.7);
    EXPECT_FALSE(lowLeftOut("the view above translucent"));
    high->setOpacity(1);
    EXPECT_TRUE(lowLeftOut("the view above opaque again"));

    // Its picture's part moved within it, or hidden.
    const QPointF at = high->itemImageView()->pos();
    high->itemImageView()->setPos(at + QPointF(60, 0));
    EXPECT_FALSE(lowLeftOut("the picture moved aside within its view"));
    high->itemImageView()->setPos(at);
    EXPECT_TRUE(lowLeftOut("the picture back"));
    high->itemImageView()->setVisible(false);
    EXPECT_FALSE(lowLeftOut("the picture hidden"));
    high->itemImageView()->setVisible(true);
    EXPECT_TRUE(lowLeftOut("the picture shown again"));
}

TEST_F(DeskOcclusion, ACanvasScrolledByWholePixelsFindsTheSameCutsMovedWithIt)
{
    // The scene stands elsewhere in the viewport: each view's cut moves with it, the view hidden
    // stays left out, and a view that shows is never left out.
    ZEVItemView* low = add(1, {100, 850, 64, 0}, Qt::red);
    ZEVItemView* partly = add(2, {150, 850, 64, 0}, Qt::green, QStringLiteral("Partly"));
    ZEVItemView* high = add(3, {90, 840, 84, 0}, Qt::blue, QStringLiteral("Over"));
    canvas->show();
    ASSERT_TRUE(painted());
    const QRegion region(QRect(0, 0, 470, 300));
    struct Found {
        bool lowLeftOut = false, partlyLeftOut = false, highLeftOut = false;
        std::optional<ZEVPaintCut> partlyCut;
    };
    auto pass = [&](const QPoint& by) {
        d.viewer->willPaint(d.desk.scene, region.translated(by),
                            canvas->viewportTransform() * QTransform::fromTranslate(by.x(), by.y()), 1);
        Found f;
        QImage image(480, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        auto leftOut = [&](ZEVItemView* v) {
            const int before = v->drawnCount();
            v->paint(&p, nullptr, nullptr);
            return v->drawnCount() == before;
        };
        if (partly->paintCut())
            f.partlyCut = *partly->paintCut();
        f.lowLeftOut = leftOut(low);
        f.partlyLeftOut = leftOut(partly);
        f.highLeftOut = leftOut(high);
        d.viewer->didPaint();
        return f;
    };
    const Found still = pass({0, 0});
    ASSERT_TRUE(still.lowLeftOut);
    ASSERT_TRUE(still.partlyCut);
    for (const QPoint by : {QPoint(30, 20), QPoint(-60, -40)}) {
        SCOPED_TRACE(testing::Message() << "scrolled by " << by.x() << ", " << by.y());
        const Found scrolled = pass(by);
        EXPECT_TRUE(scrolled.lowLeftOut);
        EXPECT_FALSE(scrolled.partlyLeftOut);
        EXPECT_FALSE(scrolled.highLeftOut);
        ASSERT_TRUE(scrolled.partlyCut);
        ZEVPaintCut moved;
        for (const QRect& part : *still.partlyCut)
            moved.push_back(part.translated(by));
        EXPECT_EQ(*scrolled.partlyCut, moved);
    }
}

TEST_F(DeskOcclusion, ATitleReadsTheColoursOfItsStateWhileThePaintAboutToRunHoldsIt)
{
    // Two views: a paint of one alone reads nothing ahead.
    ZEVItemView* v = add(1, {100, 850, 64, 0}, Qt::red, QStringLiteral("Notes"));
    add(2, {320, 850, 64, 0}, Qt::yellow, QStringLiteral("Apart"));
    KELI* object = v->item();
    canvas->show();
    ASSERT_TRUE(painted());
    const QRegion region(canvas->viewport()->rect());
    auto duringPass = [&] {
        d.viewer->willPaint(d.desk.scene, region, canvas->viewportTransform(), 1);
        const std::optional<ZEVItemTitleColours> c = v->titleColours();
        d.viewer->didPaint();
        return c;
    };
    auto same = [](const std::optional<ZEVItemTitleColours>& a, const std::optional<ZEVItemTitleColours>& b) {
        return a && b && a->text == b->text && a->fill == b->fill && a->stroke == b->stroke &&
               a->wholeCell == b->wholeCell && a->titlesShadow == b->titlesShadow && a->shadow == b->shadow;
    };
    const std::optional<ZEVItemTitleColours> plain = v->titleColours();
    EXPECT_TRUE(same(duringPass(), plain));
    // Selected in the Titles mode, in the future: another plate.
    d.space.titles = {object};
    d.space.mode = ZEVFrontModeTitles;
    v->setSiActif(false);
    v->setSiFutur(true);
    const std::optional<ZEVItemTitleColours> selected = v->titleColours();
    ASSERT_TRUE(selected && selected->fill);
    EXPECT_TRUE(same(duringPass(), selected));
    // Connecting comes before the selection.
    v->setSiConnecting(true);
    const std::optional<ZEVItemTitleColours> connecting = v->titleColours();
    EXPECT_FALSE(same(connecting, selected));
    EXPECT_TRUE(same(duringPass(), connecting));
}

TEST_F(DeskOcclusion, ATitleChangedAfterItsPaintWasMadeReadyIsDrawnAsItIsWhenPainted)
{
    // Two views: a paint of one alone makes nothing ready ahead.
    ZEVItemView* v = add(1, {100, 850, 64, 0}, Qt::red, QStringLiteral("Before"));
    add(2, {320, 850, 64, 0}, Qt::yellow, QStringLiteral("Apart"));
    canvas->show();
    ASSERT_TRUE(painted());
    const QRegion region(canvas->viewport()->rect());
    // A paint made ready, the title then changed before the paint draws it: what the paint draws
    // is what a render of the scene as it now stands draws.
    auto paintedAfter = [&](const std::function<void()>& change) {
        d.viewer->willPaint(d.desk.scene, region, canvas->viewportTransform(), 1);
        change();
        QImage image = fullRender();
        d.viewer->didPaint();
        return image;
    };
    const QImage renamed = paintedAfter([&] { v->setItemTitle(QStringLiteral("After, longer")); });
    EXPECT_EQ(renamed, fullRender()) << "the renamed title drew its old cell";
    const QImage narrowed = paintedAfter([&] { v->titleView()->setSize(QSizeF(40, v->titleView()->boundingRect().height())); });
    EXPECT_EQ(narrowed, fullRender()) << "the narrowed title drew its old cell";
    // A paint made ready that never came leaves nothing for a later one: selected in the Titles
    // mode, the title is drawn on its plate.
    d.viewer->willPaint(d.desk.scene, region, canvas->viewportTransform(), 1);
    d.viewer->didPaint();
    d.space.mode = ZEVFrontModeTitles;
    d.space.titles = {v->item()};
    const QImage plate = fullRender();
    EXPECT_NE(plate, renamed);
    canvas->viewport()->update();
    ASSERT_TRUE(painted());
    EXPECT_TRUE(showsTheRender());
}

TEST_F(DeskOcclusion, TheViewsAboveHideByTheSelectionsOfTheMomentOfTheCheck)
{
    // In the past, the view above is translucent; selected as a filter it is drawn opaque.
    ZEVItemView* low = add(1, {100, 850, 64, 0}, Qt::red);
    ZEVItemView* high = add(2, {90, 840, 84, 0}, Qt::blue);
    high->setSiActif(false);
    ASSERT_TRUE(low->stacksBelow(*high));
    d.space.mode = ZEVFrontModeFilters;
    EXPECT_FALSE(d.viewer->siCoveredByViewsAbove(*low));
    d.space.filters = {high->item()};
    EXPECT_TRUE(d.viewer->siCoveredByViewsAbove(*low));
    d.space.filters.clear();
    EXPECT_FALSE(d.viewer->siCoveredByViewsAbove(*low));
    // Drawn at half its opacity, it hides nothing whatever its state.
    d.space.filters = {high->item()};
    high->setOpacity(0.5);
    EXPECT_FALSE(d.viewer->siCoveredByViewsAbove(*low));
}

// Whether the views above hide all `view` would draw, asked of every view on the desk: what the
// viewer must answer, however its views were placed, resized, restacked, hidden or removed.
bool hiddenByEveryViewAbove(const ZEVItemView& view, const std::vector<ZEVItemView*>& all, ZEVSpaceForObjectViews* space)
{
    QGraphicsScene* scene = view.scene();
    if (!scene || !view.isVisible() || view.sceneTransform().type() > QTransform::TxTranslate)
        return false;
    const QRect drawn =
        ZEVCoverMap::touched(view.sceneTransform().mapRect(view.paintReach().drawn | view.lastDrawnRect()));
    if (drawn.isEmpty())
        return false;
    ZEVCoverMap cover;
    cover.reset(QRegion(drawn));
    const ZEVItemView::SharedInputs shared = ZEVItemView::sharedInputs(space);
    for (ZEVItemView* v : all) {
        if (v == &view || v->scene() != scene || !v->isVisible() || !view.stacksBelow(*v) ||
            v->sceneTransform().type() > QTransform::TxTranslate)
            continue;
        const QRectF opaque = v->opaqueReach(shared);
        if (!opaque.isEmpty())
            cover.cover(ZEVCoverMap::inside(v->sceneTransform().mapRect(opaque)));
    }
    return cover.hidden(drawn);
}

TEST(ViewsAbove, AreFoundAsAWalkOverEveryViewFindsThemWhateverChangedOnTheDesk)
{
    // Random desks crowded many deep, changed a step at a time in every way that moves a view
    // among its neighbours or in the stack; after each step every view is asked.
    for (unsigned seed : {3u, 11u, 29u}) {
        Desk desk;
        desk.desk.scene.setSceneRect(0, 0, 480, 300);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> x(-40, 460), y(640, 1020), unit(0, 1);
        std::uniform_int_distribution<int> sizes(24, 110);
        std::vector<ZEVItemView*> views;
        KELId next = 1;
        auto image = [&](int size, int kind) {
            if (kind == 0)
                return solid(Qt::blue, size);
            QImage framed = solid(Qt::transparent, size);
            QPainter(&framed).fillRect(QRect(size / 5, size / 5, size - 2 * (size / 5), size - 2 * (size / 5)), Qt::red);
            return framed;
        };
        auto addOne = [&] {
            const int size = sizes(random);
            ZEVItemView* v = desk.desk.add(desk.objects.objet(next++), {x(random), y(random), double(size), 0});
            v->setSiAjoute(true);
            v->setSiActif(unit(random) > 0.1); // some of the past: translucent, hiding nothing
            v->setItemImage(image(size, int(unit(random) * 3) == 0));
            views.push_back(v);
        };
        for (int i = 0; i < 160; ++i)
            addOne();
        int hidden = 0, shown = 0;
        for (int step = 0; step < 240; ++step) {
            ZEVItemView* v = views[std::size_t(unit(random) * views.size()) % views.size()];
            const int what = int(unit(random) * 9);
            const char* names[] = {"move",   "resize",    "to front", "to back", "remove",
                                   "hidden", "raised z", "re-entered", "far away"};
            ZEVIconPosition at = v->iconPosition();
            switch (what) {
            case 0:
                v->setIconPosition({x(random), y(random), at.size, 0}, 0);
                break;
            case 1:
                at.size = sizes(random) * (unit(random) < 0.1 ? 6 : 1);
                v->setIconPosition(at, 0);
                break;
            case 2:
                v->orderToFront();
                break;
            case 3:
                v->orderToBack();
                break;
            case 4:
                std::erase(views, v);
                desk.desk.deleteItemView(v);
                addOne();
                break;
            case 5:
                // As the desk hides a view whose Object the cursor's moment does not hold.
                v->setHidden(v->isVisible());
                break;
            case 6:
                v->setZValue(v->zValue() + unit(random) * 40 - 20);
                break;
            case 7:
                desk.desk.scene.removeItem(v);
                desk.desk.scene.addItem(v);
                break;
            case 8:
                // Beyond where cells are counted, and back.
                v->setIconPosition({1.5e9, at.y, at.size, 0}, 0);
                for (ZEVItemView* w : views)
                    ASSERT_EQ(desk.viewer->siCoveredByViewsAbove(*w), hiddenByEveryViewAbove(*w, views, &desk.space));
                v->setIconPosition(at, 0);
                break;
            }
            std::vector<bool> expected;
            for (ZEVItemView* w : views) {
                expected.push_back(hiddenByEveryViewAbove(*w, views, &desk.space));
                ASSERT_EQ(desk.viewer->siCoveredByViewsAbove(*w), expected.back())
                    << "seed " << seed << ", step " << step << ", after " << names[what];
                ++(expected.back() ? hidden : shown);
            }
            // The same asked of every view at once, as a new selection asks it, what each view
            // hides read once for them all.
            const ZEVItemViewer::ViewsAboveHeld held(*desk.viewer);
            for (std::size_t k = 0; k < views.size(); ++k)
                ASSERT_EQ(desk.viewer->siCoveredByViewsAbove(*views[k]), expected[k])
                    << "held, seed " << seed << ", step " << step << ", after " << names[what];
        }
        // The desks hold both answers in numbers.
        EXPECT_GT(hidden, 2000) << seed;
        EXPECT_GT(shown, 2000) << seed;
    }
}

TEST(ZEVCoverMap, TheUncoveredPartsHoldEveryExposedPixelNotCovered)
{
    ZEVCoverMap map;
    map.reset(QRegion(0, 0, 300, 100));
    std::vector<QRect> parts;
    // Nothing covered: the rectangle itself, in one part.
    map.uncovered(QRect(10, 10, 50, 50), parts);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], QRect(10, 10, 50, 50));

    // A band across its middle covered: what lies above and below, apart.
    map.cover(QRect(0, 20, 300, 24));
    parts.clear();
    map.uncovered(QRect(10, 10, 50, 50), parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], QRect(10, 10, 50, 10));
    EXPECT_EQ(parts[1], QRect(10, 44, 50, 16));

    // A small covered corner is not worth a blit of its own; every open pixel stays in a part.
    map.reset(QRegion(0, 0, 300, 100));
    map.cover(QRect(8, 8, 8, 8));
    parts.clear();
    const QRect drawn(5, 5, 40, 40);
    map.uncovered(drawn, parts);
    EXPECT_EQ(parts.size(), 1u);
    QRegion held;
    for (const QRect& r : parts) {
        EXPECT_TRUE(drawn.contains(r));
        held += r;
    }
    EXPECT_EQ(QRegion(drawn).subtracted(held), QRegion());

    // Wholly covered, or outside the paint: nothing.
    map.cover(QRect(0, 0, 300, 100));
    parts.clear();
    map.uncovered(drawn, parts);
    map.uncovered(QRect(400, 0, 10, 10), parts);
    EXPECT_TRUE(parts.empty());
}

TEST(ZEVCoverMap, TheUncoveredPartsOfAnyRectangleHoldItsOpenPixelsOnceAndNoHiddenPart)
{
    // Maps not on the device's corner, exposed whole or in pieces, rows of cells over several
    // words; rectangles narrow and wide, straddling words, reaching past the map's edges.
    std::mt19937 random(7);
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const QRect area(13, 6, 700, 70);
    for (const QRegion& exposed : {QRegion(area), QRegion(13, 6, 700, 30) + QRegion(13, 50, 700, 26)}) {
        for (int round = 0; round < 60; ++round) {
            ZEVCoverMap map;
            map.reset(exposed);
            for (int i = pick(0, 12); i > 0; --i)
                map.cover(QRect(pick(0, 720), pick(0, 80), pick(1, 300), pick(1, 60)));
            const QRect r(pick(0, 700), pick(0, 70), pick(1, round % 2 ? 60 : 330), pick(1, 50));
            std::vector<QRect> parts;
            map.uncovered(r, parts);
            QRegion held;
            for (const QRect& part : parts) {
                ASSERT_TRUE(r.contains(part)) << round;
                // From the top down, as a paint's blits read them.
                if (&part != &parts.front()) {
                    EXPECT_GE(part.top(), (&part - 1)->top()) << round;
                    EXPECT_GE(part.bottom(), (&part - 1)->bottom()) << round;
                }
                EXPECT_FALSE(held.intersects(part)) << "a pixel drawn twice, round " << round;
                EXPECT_FALSE(map.hidden(part)) << "a part with nothing to draw, round " << round;
                held += part;
            }
            // A pixel whose cell is exposed and not wholly covered is drawn.
            const QRect within = r & area;
            for (int y = within.top(); y <= within.bottom(); ++y) {
                for (int x = within.left(); x <= within.right(); ++x) {
                    if (!map.hidden(QRect(x, y, 1, 1))) {
                        ASSERT_TRUE(held.contains(QPoint(x, y))) << x << "," << y << " round " << round;
                    }
                }
            }
        }
    }
}

TEST(ZEVCoverMap, AnImageCoversByTheOpaqueRunsOfItsRowsWhereverItsCornerRounds)
{
    // 20 rows opaque from end to end but the ninth, which is clear.
    std::vector<std::pair<int, int>> runs(20, {0, 20});
    runs[8] = {0, 0};
    ZEVCoverMap map;
    map.reset(QRegion(0, 0, 100, 100));
    // Between pixels: the paint may put the corner on 10 or 11, so pixels 11 to 29 are hidden in
    // both places, and the cells wholly among them (12 to 27) covered.
    map.cover(QPointF(10.4, 10.6), runs);
    EXPECT_TRUE(map.hidden(QRect(12, 24, 16, 4)));
    EXPECT_FALSE(map.hidden(QRect(11, 24, 1, 1))) << "a cell it covers only in part";
    EXPECT_FALSE(map.hidden(QRect(20, 28, 1, 1))) << "below the image's last sure row";
    // The clear row, landing on 18 or 19, leaves the cells of rows 16 to 19 open, and those of
    // 12 to 15 wholly hidden.
    EXPECT_FALSE(map.hidden(QRect(12, 16, 16, 4)));
    EXPECT_TRUE(map.hidden(QRect(12, 12, 16, 4)));
    // At the map's edge a last cell of fewer pixels is covered by what reaches the edge.
    map.reset(QRegion(0, 0, 30, 30));
    map.cover(QPointF(-5, -5), std::vector<std::pair<int, int>>(40, {0, 40}));
    EXPECT_TRUE(map.hidden(QRect(0, 0, 30, 30)));
}

TEST(ZEVPaintCut, PartsOfAnImageLandWhereTheWholeImageDoes)
{
    QImage image(37, 29, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qPremultiply(qRgba(x * 7, y * 9, (x * y) % 256, (x + y) * 4 % 256)));
    QImage dense = image.copy();
    dense.setDevicePixelRatio(2);
    // Two parts whose bounds hold the image's upper rows alone.
    const ZEVPaintCut cut{QRect(0, 0, 200, 12), QRect(30, 10, 12, 6)};
    // Tall enough for the blits to be held back and drawn by bands of rows.
    const QSize canvas(100, 240);
    const auto onGrey = [&] {
        QImage device(canvas, QImage::Format_ARGB32_Premultiplied);
        device.fill(Qt::darkGray);
        return device;
    };
    // On a pixel, between pixels, and about half way, where the image is drawn whole.
    for (const QPointF at : {QPointF(20, 5), QPointF(20.3, 5.25), QPointF(-4.8, -3.1), QPointF(21.5, 4.2)}) {
        QImage whole = onGrey(), parts = onGrey(), kept = onGrey(), denseWhole = onGrey(), denseKept = onGrey();
        const auto paint = [&](QImage& device, bool held, const std::function<void(QPainter&)>& draw) {
            QPainter p(&device);
            if (held) {
                ZEVBlitBatch::begin(p);
                EXPECT_TRUE(ZEVBlitBatch::holds(p));
            }
            p.translate(3.3, 2);
            draw(p);
            ZEVBlitBatch::end(p);
        };
        const QPointF local = at - QPointF(3.3, 2);
        paint(whole, false, [&](QPainter& p) { p.drawImage(local, image); });
        paint(parts, false, [&](QPainter& p) { drawImageCut(p, local, image, &cut); });
        // An image its owner keeps through the paint, its size and ratio told: the same pixels,
        // drawn by the paint's threads.
        paint(kept, true, [&](QPainter& p) { drawKeptImageCut(p, local, image, image.size(), 1, &cut); });
        paint(denseWhole, false, [&](QPainter& p) { p.drawImage(local, dense); });
        paint(denseKept, true, [&](QPainter& p) { drawKeptImageCut(p, local, dense, dense.size(), 2, &cut); });
        // Within the bounds of the cut the same pixels, drawn in one blit; outside them nothing,
        // but where the image is drawn whole.
        const QRect drawn(int(std::floor(at.x() + 0.5)), int(std::floor(at.y() + 0.5)), image.width(), image.height());
        QRect bounds;
        for (const QRect& r : cut)
            bounds |= r & drawn;
        EXPECT_EQ(parts.copy(bounds), whole.copy(bounds)) << at.x() << "," << at.y();
        for (const QRect& r : cut)
            EXPECT_EQ(parts.copy(r), whole.copy(r)) << at.x() << "," << at.y();
        EXPECT_EQ(parts == whole, at.x() == 21.5) << at.x() << "," << at.y();
        EXPECT_TRUE(kept == parts) << at.x() << "," << at.y();
        // A dense image is not cut in points: drawn whole, where the painter puts it.
        EXPECT_TRUE(denseKept == denseWhole) << at.x() << "," << at.y();
    }
}

TEST(ZEVPaintCut, AnImageDrawsTheBoundsOfTheVeryPartsItsRowsMeetAmongAViewsBands)
{
    // A view's bands run down its whole height; its picture meets a few of them, down to one
    // that reaches its first row alone and one that reaches its last.
    QImage image(46, 58, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qPremultiply(qRgba(x * 5, y * 4, (x * y) % 256, 60 + (x + y) % 190)));
    const QPoint at(17, 23); // rows 23 to 80
    const ZEVPaintCut cut{QRect(0, 0, 100, 10), QRect(30, 10, 5, 13), QRect(60, 23, 2, 1),  QRect(20, 24, 4, 30),
                          QRect(50, 54, 3, 26), QRect(40, 80, 1, 1),  QRect(10, 81, 90, 50)};
    const QRect bounds(20, 23, 42, 58);
    const auto paint = [&](bool held, const std::function<void(QPainter&)>& draw) {
        QImage device(QSize(100, 240), QImage::Format_ARGB32_Premultiplied);
        device.fill(Qt::darkGray);
        QPainter p(&device);
        if (held) {
            ZEVBlitBatch::begin(p);
            EXPECT_TRUE(ZEVBlitBatch::holds(p));
        }
        draw(p);
        ZEVBlitBatch::end(p);
        return device;
    };
    const QImage untouched = paint(false, [](QPainter&) {});
    const QImage whole = paint(false, [&](QPainter& p) { p.drawImage(at, image); });
    const QImage parts = paint(false, [&](QPainter& p) { drawImageCut(p, at, image, &cut); });
    const QImage kept = paint(true, [&](QPainter& p) { drawKeptImageCut(p, at, image, image.size(), 1, &cut); });
    EXPECT_EQ(parts.copy(bounds), whole.copy(bounds));
    // Beside those bounds the image is not drawn.
    QImage outside = parts;
    QPainter(&outside).fillRect(bounds, Qt::darkGray);
    EXPECT_EQ(outside, untouched);
    EXPECT_NE(whole.copy(17, 23, 3, 58), untouched.copy(17, 23, 3, 58));
    EXPECT_EQ(kept, parts);
}

TEST(ZEVCoverMap, AnAreaIsHiddenOnlyWhenEveryExposedCellIsWhollyCovered)
{
    ZEVCoverMap map;
    // Two exposed strips, rows of cells across two words.
    map.reset(QRegion(0, 0, 300, 20) + QRegion(0, 40, 300, 20));
    const QRect across(60, 4, 200, 52); // straddles both strips and the unexposed gap
    EXPECT_FALSE(map.hidden(across));
    map.cover(QRect(60, 0, 200, 20));
    EXPECT_FALSE(map.hidden(across)) << "the lower strip is still open";
    map.cover(QRect(60, 40, 199, 20));
    EXPECT_FALSE(map.hidden(across)) << "its last cell is covered but for a pixel";
    map.cover(QRect(256, 40, 4, 20));
    EXPECT_TRUE(map.hidden(across)) << "the gap between the strips is not painted";
    EXPECT_FALSE(map.hidden(QRect(259, 40, 2, 2))) << "a cell it only touches is still open";
    EXPECT_TRUE(map.hidden(QRect(400, 0, 10, 10))) << "nothing outside the paint is exposed";
    // The last cell of a row holds two pixels of the map: covered by what reaches its edge.
    map.reset(QRegion(0, 0, 10, 4));
    map.cover(QRect(0, 0, 9, 4));
    EXPECT_FALSE(map.hidden(QRect(0, 0, 10, 4)));
    map.cover(QRect(8, 0, 5, 4));
    EXPECT_TRUE(map.hidden(QRect(0, 0, 10, 4)));

    // What a drawing may touch grows outwards, what it surely covers shrinks inwards.
    EXPECT_EQ(ZEVCoverMap::touched(QRectF(10.5, 10, 20, 20)), QRect(9, 9, 23, 22));
    EXPECT_EQ(ZEVCoverMap::inside(QRectF(10.5, 10, 20, 20)), QRect(12, 11, 17, 18));
    EXPECT_TRUE(ZEVCoverMap::inside(QRectF(0, 0, 2, 2)).isEmpty());
}

TEST(ZEVCoverMap, ATakenCellIsFoundByEveryRectangleThatTouchesItAndNoOther)
{
    // Against the cells counted one by one: a map off the device's corner, rows over several
    // words, rectangles reaching past its edges; taken again after each start over.
    std::mt19937 random(11);
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const QRect area(9, 5, 530, 90);
    const int columns = (area.width() + ZEVCoverMap::kCell - 1) / ZEVCoverMap::kCell;
    const int rows = (area.height() + ZEVCoverMap::kCell - 1) / ZEVCoverMap::kCell;
    const auto cellsOf = [&](const QRect& r) {
        std::vector<QPoint> cells;
        const QRect within = r & area;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const QRect cell(area.left() + x * ZEVCoverMap::kCell, area.top() + y * ZEVCoverMap::kCell,
                                 ZEVCoverMap::kCell, ZEVCoverMap::kCell);
                if (within.intersects(cell))
                    cells.emplace_back(x, y);
            }
        return cells;
    };
    ZEVCoverMap map;
    for (int round = 0; round < 40; ++round) {
        map.reset(QRegion(area));
        std::vector<bool> set(std::size_t(columns * rows), false);
        for (int i = round % 4; i > 0; --i) {
            const QRect r(pick(0, 560), pick(0, 110), pick(1, round % 2 ? 20 : 300), pick(1, 30));
            map.take(r);
            for (const QPoint& c : cellsOf(r))
                set[std::size_t(c.y() * columns + c.x())] = true;
        }
        for (int q = 0; q < 60; ++q) {
            const QRect r(pick(0, 560), pick(0, 110), pick(1, q % 2 ? 12 : 280), pick(1, 24));
            bool expected = false;
            for (const QPoint& c : cellsOf(r))
                expected = expected || set[std::size_t(c.y() * columns + c.x())];
            ASSERT_EQ(map.taken(r), expected) << "round " << round << ", query " << q;
        }
    }
}

// Views whose drawing changes together between two paints: beyond a few dozen over most of the
// desk they repaint the whole canvas at once, and fewer, or many over a small part of it, only
// their places; either way the window then shows what a full render draws.
class DeskManyChanges : public DeskOcclusion {
protected:
    // `n` icons of 40 points, the i-th at `at(i)`, shown and painted.
    void lay(int n, const std::function<QPointF(int)>& at)
    {
        const QColor colours[] = {Qt::red, Qt::blue, Qt::green, Qt::yellow};
        for (int i = 0; i < n; ++i)
            views.push_back(add(KELId(i + 1), {at(i).x(), at(i).y(), 40, 0}, colours[i % 4]));
        canvas->show();
        ASSERT_TRUE(painted());
        ASSERT_TRUE(test::pumpUntil([&] { return showsTheRender(); }));
    }
    // A grid of 8 by 6 over most of the canvas, whose places leave a strip at its right bare:
    // a whole repaint is told from the repaint of their places.
    void layGrid()
    {
        lay(48, [](int i) { return QPointF(50.0 + 40 * (i % 8), 720.0 + 40 * (i / 8)); });
        QRegion places;
        for (ZEVItemView* v : views)
            places += onCanvas(v);
        ASSERT_FALSE((QRegion(canvas->viewport()->rect()) - places).isEmpty());
    }
    // Changes the views `from` to `to` (excluded) as a Search step does, and says whether the paint
    // that follows drew each of them and the canvas whole; the window must show the render.
    std::pair<bool, bool> change(std::size_t from, std::size_t to)
    {
        paints.painted = QRegion();
        std::vector<int> before;
        for (ZEVItemView* v : views)
            before.push_back(v->drawnCount());
        for (std::size_t i = from; i < to; ++i) {
            views[i]->setSiActif(false);
            views[i]->updateIfDrawChanged();
        }
        EXPECT_TRUE(painted());
        EXPECT_TRUE(test::pumpUntil([&] { return showsTheRender(); }));
        bool everyChangedDrawn = true;
        for (std::size_t i = from; i < to; ++i)
            everyChangedDrawn = everyChangedDrawn && views[i]->drawnCount() > before[i];
        const bool whole = (QRegion(canvas->viewport()->rect()) - paints.painted).isEmpty();
        return {everyChangedDrawn, whole};
    }
    std::vector<ZEVItemView*> views;
};

TEST_F(DeskManyChanges, ManyChangesOverMostOfTheDeskRepaintItWhole)
{
    layGrid();
    const auto [drawn, whole] = change(0, views.size());
    EXPECT_TRUE(drawn) << "a changed view was left out of the whole paint";
    EXPECT_TRUE(whole) << "48 changed views over most of the canvas repainted only their places";
    for (ZEVItemView* v : views)
        EXPECT_DOUBLE_EQ(v->itemImageView()->alphaValue(), 0.3) << "painted in the state it is in now";
    // The next changes, after that paint, are counted anew: a few repaint their places alone.
    const std::size_t few = 6;
    for (std::size_t i = 0; i < few; ++i)
        views[i]->setSiActif(true);
    paints.painted = QRegion();
    for (std::size_t i = 0; i < few; ++i)
        views[i]->updateIfDrawChanged();
    ASSERT_TRUE(painted());
    ASSERT_TRUE(test::pumpUntil([&] { return showsTheRender(); }));
    EXPECT_FALSE((QRegion(canvas->viewport()->rect()) - paints.painted).isEmpty());
}

TEST_F(DeskManyChanges, AFewChangesRepaintOnlyTheirPlaces)
{
    layGrid();
    const auto [drawn, whole] = change(0, 12);
    EXPECT_TRUE(drawn);
    EXPECT_FALSE(whole) << "a row of changed views repainted the whole canvas";
}

TEST_F(DeskManyChanges, ManyChangesOverAPartOfTheDeskRepaintOnlyTheirPlaces)
{
    // Forty views a point apart, each showing a strip beside the next: none is hidden.
    lay(40, [](int i) { return QPointF(20.0 + i, 800.0); });
    const auto [drawn, whole] = change(0, views.size());
    EXPECT_TRUE(drawn);
    EXPECT_FALSE(whole) << "views over a corner of the canvas repainted all of it";
}

// Many views changed at once and told together, as a Recall or a new selection tells them: every
// one that shows where it lies in its pile is painted, and the window then shows what a full
// render draws.
TEST_F(DeskManyChanges, ManyToldTogetherPaintEveryOneThatShowsWhereverItLiesInItsPile)
{
    // Five piles of twelve: in the first two a larger view tops eleven stacked square on one
    // another, in the next two each view lies a few points beside the one below, a strip of it
    // showing, and in the last eleven lie square on a larger one sent to the bottom.
    const QColor colours[] = {Qt::red, Qt::blue, Qt::green, Qt::yellow};
    for (int i = 0; i < 60; ++i) {
        const int pile = i / 12, inPile = i % 12;
        const bool square = pile < 2 || pile == 4;
        const bool large = inPile == 11 && pile != 2 && pile != 3;
        const double shift = square ? (large ? -10 : 0) : 3.0 * inPile;
        views.push_back(
            add(KELId(i + 1), {30.0 + 90 * pile + shift, 780.0 + shift, large ? 60.0 : 40.0, 0}, colours[i % 4]));
    }
    views.back()->orderToBack();
    canvas->show();
    ASSERT_TRUE(painted());
    ASSERT_TRUE(test::pumpUntil([&] { return showsTheRender(); }));
    const auto tell = [&](const std::vector<std::size_t>& changed, const char* what) {
        for (std::size_t i : changed)
            views[i]->setSiActif(!views[i]->siActif());
        std::vector<bool> shows;
        for (ZEVItemView* v : views)
            shows.push_back(!hiddenByEveryViewAbove(*v, views, &d.space));
        paints.painted = QRegion();
        d.viewer->updateIfDrawChanged(std::vector<ZEVItemViewForDesks*>(views.begin(), views.end()));
        const auto allPainted = [&] {
            for (std::size_t i : changed)
                if (shows[i] && !paints.painted.contains(onCanvas(views[i]).adjusted(2, 2, -2, -2)))
                    return false;
            return true;
        };
        ASSERT_TRUE(test::pumpUntil(allPainted)) << what << ": a view that shows was not painted";
        EXPECT_TRUE(showsTheRender()) << what;
    };
    // Every view but the top of each pile, then all of them back.
    std::vector<std::size_t> underTops, all;
    for (std::size_t i = 0; i < views.size(); ++i) {
        all.push_back(i);
        if (i % 12 != 11)
            underTops.push_back(i);
    }
    tell(underTops, "under the tops");
    tell(all, "all of them");
}

TEST(ZEVInkedPixels, TheOpaquePartIsTheLargestWhollyOpaqueRectangle)
{
    QImage icon(40, 30, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.fillRect(QRect(5, 2, 20, 26), Qt::black);  // a page
        p.fillRect(QRect(25, 10, 10, 5), Qt::black); // a tab beside it
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(12, 20, 2, 2), QColor(0, 0, 0, 200)); // a translucent speck
    }
    EXPECT_EQ(opaquePixels(icon), QRect(5, 2, 20, 18)) << "the page above the speck";
    EXPECT_TRUE(opaquePixels(solid(Qt::transparent, 8)).isNull());
    EXPECT_EQ(opaquePixels(solid(Qt::white, 8)), QRect(0, 0, 8, 8));
}

} // namespace
