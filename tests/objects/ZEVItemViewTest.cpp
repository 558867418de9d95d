#include "tests/objects/ObjectsFakes.h"

#include <QPainter>

#include "widgets/ZEVStacking.h"

#include <algorithm>
#include <random>
#include <set>
#include <type_traits>

using namespace tallomer;
using namespace objectstest;

TEST(ZEVItemViewGeometry, FrameAndIconPositionRoundTripAtRatioOneAndTwo)
{
    const ZEVIconPosition p{200, 300, 100, 0.25};
    // A square image takes the wide rule: S by S inside margins of 50, 50 and 55.
    EXPECT_EQ(ZEVItemView::viewFrameForIconPosition(p, 1.0f), QRectF(150, 245, 200, 205));
    // Twice as tall as wide: 50 by 100, frame 150 by 205.
    EXPECT_EQ(ZEVItemView::viewFrameForIconPosition(p, 2.0f), QRectF(150, 245, 150, 205));
    for (float ratio : {1.0f, 2.0f, 0.5f}) {
        const ZEVIconPosition back =
            ZEVItemView::iconPositionForViewFrame(ZEVItemView::viewFrameForIconPosition(p, ratio), ratio, p.angle);
        EXPECT_DOUBLE_EQ(back.x, p.x) << ratio;
        EXPECT_DOUBLE_EQ(back.y, p.y) << ratio;
        EXPECT_DOUBLE_EQ(back.size, p.size) << ratio;
        EXPECT_DOUBLE_EQ(back.angle, p.angle) << ratio;
    }
}

TEST(ZEVItemViewGeometry, DeskViewStartsSquareAndSceneIsTurnedOver)
{
    Desk d;
    // A wide ratio still gets the square frame until the first placement.
    auto made = d.viewer->creerItemView({200, 300, 100, 0.5}, d.objects.objet(10), 0.5f);
    auto* v = static_cast<ZEVItemView*>(made.get());
    EXPECT_EQ(v->frame(), QRectF(150, 245, 200, 205));
    EXPECT_EQ(v->imageFrame(), QRectF(200, 300, 100, 100));
    // y-up 245..450 in a desk 1000 high lies at scene y 550.
    EXPECT_EQ(v->pos(), QPointF(150, 1000 - 245 - 205));

    v->setIconPosition({200, 300, 100, 0.5}, 0);
    EXPECT_EQ(v->frame(), QRectF(150, 245, 200, 155));
    EXPECT_EQ(v->imageCentre(), QPointF(250, 325));
    // The angle read at creation is carried into positions computed from frames.
    v->setFrame(QRectF(0, 0, 300, 155));
    EXPECT_DOUBLE_EQ(v->iconPosition().size, 200);
    EXPECT_DOUBLE_EQ(v->iconPosition().angle, 0.5);
    // The parts sit at their places inside the view, turned over: the image 50 from the top.
    EXPECT_DOUBLE_EQ(v->itemImageView()->pos().y(), 50);
    EXPECT_DOUBLE_EQ(v->titleView()->pos().y(), 155 - 19 - 18);
    ASSERT_NE(v->dragView(), nullptr);
}

TEST(ZEVItemViewCounters, FutureClampsAtZeroAndIsHeldAtZeroWhileNotAdded)
{
    Desk d;
    ZEVItemView& v = *d.desk.add(d.objects.objet(10));
    v.setSiFutur(true); // not added: no future side
    EXPECT_EQ(v.siFuturCount(), 0);
    v.setSiFutur(false);
    EXPECT_EQ(v.siFuturCount(), 0);

    v.setSiAjoute(true);
    v.setSiFutur(true);
    EXPECT_TRUE(v.siFutur());
    v.setSiFutur(false);
    v.setSiFutur(false);
    EXPECT_EQ(counts(v), std::tuple(1, 0, 0));
    // Added and active have no floor.
    v.setSiAjoute(false);
    v.setSiAjoute(false);
    EXPECT_EQ(v.siAjouteCount(), -1);
    v.setSiAjoute(true);
    EXPECT_FALSE(v.siAjoute());
    v.setSiAjoute(true);
    EXPECT_TRUE(v.siAjoute());
    // A future count left while added drops to 0 as soon as added does.
    v.setSiFutur(true);
    EXPECT_TRUE(v.siFutur());
    v.setSiAjoute(false);
    v.setSiFutur(true);
    EXPECT_EQ(counts(v), std::tuple(0, 0, 0));
    EXPECT_EQ(v.timeState(), ZEVItemTimeState::Outside);
    v.setSiActif(true);
    EXPECT_EQ(v.timeState(), ZEVItemTimeState::Present);
}

TEST(ZEVItemViewVisibility, HiddenInAnotherChannelOrWhenTheChannelIsNotActive)
{
    Desk d; // showing Channel 1
    ZEVItemView* a = d.desk.add(d.objects.objet(10, 1));
    ZEVItemView* b = d.desk.add(d.objects.objet(11, 2));
    EXPECT_TRUE(a->isVisible());
    // setHidden(NO) never shows a view of another Channel.
    EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(b->isVisible());
    // The desk's Channel is not shown: setHidden(NO) keeps it hidden.
    d.viewer->setSiChannelActif(false);
    a->setHidden(true);
    a->setHidden(false);
    EXPECT_TRUE(a->isHidden());
    EXPECT_FALSE(a->isVisible());
    d.viewer->setSiChannelActif(true);
    // A view hidden by request stays hidden through a Channel change back to its own.
    a->setHidden(true);
    a->majChannelInt(1, true);
    EXPECT_FALSE(a->isVisible());
    a->setHidden(false);
    EXPECT_TRUE(a->isVisible());
    // Switching Channels shows the other one's views and hides this one's.
    a->majChannelInt(2, true);
    b->majChannelInt(2, true);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    b->majChannelInt(2, false);
    EXPECT_FALSE(b->isVisible());
}

TEST(ZEVItemViewStacking, FrontAndBackMoveOnlyAmongObjectViews)
{
    Desk d;
    QGraphicsRectItem* background = d.desk.scene.addRect(0, 0, 10, 10);
    background->setZValue(0);
    ZEVItemView* a = d.desk.add(d.objects.objet(10));
    ZEVItemView* b = d.desk.add(d.objects.objet(11));
    ZEVItemView* c = d.desk.add(d.objects.objet(12));
    a->orderToFront();
    EXPECT_EQ(ZEVItemView::itemViewsInStackingOrder(&d.desk.scene), (std::vector<ZEVItemView*>{b, c, a}));
    a->orderToFront(); // already last: stays last
    EXPECT_EQ(ZEVItemView::itemViewsInStackingOrder(&d.desk.scene).back(), a);
    c->orderToBack();
    EXPECT_EQ(ZEVItemView::itemViewsInStackingOrder(&d.desk.scene), (std::vector<ZEVItemView*>{c, b, a}));
    // Never below the background.
    EXPECT_GT(c->zValue(), background->zValue());
}

// Many views brought forward at once (a selection given back) stack exactly as if each had been
// brought forward in turn: the others keep their order, the named ones follow in the order named,
// a view named twice where its last naming puts it, and every view at a depth of its own.
TEST(ZEVItemViewStacking, ManyBroughtForwardAtOnceStackAsOneByOne)
{
    Desk one, all;
    std::vector<ZEVItemView*> a, b;
    for (int i = 0; i < 7; ++i) {
        a.push_back(one.desk.add(one.objects.objet(10 + i)));
        b.push_back(all.desk.add(all.objects.objet(10 + i)));
    }
    a[2]->orderToFront();
    b[2]->orderToFront();
    for (int i : {5, 1, 3, 5, 0})
        a[i]->orderToFront();
    ZEVItemView::orderToFront({b[5], b[1], b[3], b[5], b[0], nullptr});
    auto positions = [](const std::vector<ZEVItemView*>& views, QGraphicsScene* scene) {
        std::vector<int> out;
        for (ZEVItemView* v : ZEVItemView::itemViewsInStackingOrder(scene))
            out.push_back(int(std::find(views.begin(), views.end(), v) - views.begin()));
        return out;
    };
    EXPECT_EQ(positions(b, &all.desk.scene), (std::vector<int>{4, 6, 2, 1, 3, 5, 0}));
    EXPECT_EQ(positions(b, &all.desk.scene), positions(a, &one.desk.scene));
    std::set<double> depths;
    for (ZEVItemView* v : b)
        depths.insert(v->zValue());
    EXPECT_EQ(depths.size(), b.size());
    EXPECT_GE(*depths.begin(), 1.0);
    // None named, or none on a desk: nothing moves.
    ZEVItemView::orderToFront({});
    EXPECT_EQ(positions(b, &all.desk.scene), (std::vector<int>{4, 6, 2, 1, 3, 5, 0}));
}

// Many views sent to the back at once (Send to Back of a selection) stack exactly as if each had
// been sent to the back in turn: the last named lowest, a view named twice where its last naming
// puts it, the others above in their order, none below the background.
TEST(ZEVItemViewStacking, ManySentBackAtOnceStackAsOneByOne)
{
    Desk one, all;
    QGraphicsRectItem* background = all.desk.scene.addRect(0, 0, 10, 10);
    background->setZValue(0);
    std::vector<ZEVItemView*> a, b;
    for (int i = 0; i < 7; ++i) {
        a.push_back(one.desk.add(one.objects.objet(10 + i)));
        b.push_back(all.desk.add(all.objects.objet(10 + i)));
    }
    a[4]->orderToFront();
    b[4]->orderToFront();
    for (int i : {5, 1, 3, 5, 6})
        a[i]->orderToBack();
    ZEVItemView::orderToBack({b[5], b[1], nullptr, b[3], b[5], b[6]});
    auto positions = [](const std::vector<ZEVItemView*>& views, QGraphicsScene* scene) {
        std::vector<int> out;
        for (ZEVItemView* v : ZEVItemView::itemViewsInStackingOrder(scene))
            out.push_back(int(std::find(views.begin(), views.end(), v) - views.begin()));
        return out;
    };
    EXPECT_EQ(positions(b, &all.desk.scene), (std::vector<int>{6, 5, 3, 1, 0, 2, 4}));
    EXPECT_EQ(positions(b, &all.desk.scene), positions(a, &one.desk.scene));
    std::set<double> depths;
    for (ZEVItemView* v : b)
        depths.insert(v->zValue());
    EXPECT_EQ(depths.size(), b.size());
    EXPECT_GT(*depths.begin(), background->zValue());
    // The lowest sent back again, alone or among none: nothing moves.
    ZEVItemView::orderToBack({b[6]});
    ZEVItemView::orderToBack({});
    EXPECT_EQ(positions(b, &all.desk.scene), (std::vector<int>{6, 5, 3, 1, 0, 2, 4}));
}

// Qt paints again every view whose depth changes: a restack gives new depths to the views it
// moves alone while there is room, all of them again only when the room has run out, and a view
// that enters the desk after a restack still stacks under those restacked before, as it always
// has.
TEST(ZEVItemViewStacking, OnlyTheMovedTakeNewDepthsUntilTheRoomRunsOut)
{
    Desk d;
    QGraphicsRectItem* background = d.desk.scene.addRect(0, 0, 10, 10);
    background->setZValue(0);
    std::vector<ZEVItemView*> v;
    for (int i = 0; i < 6; ++i)
        v.push_back(d.desk.add(d.objects.objet(10 + i)));
    v[5]->orderToFront(); // the first restack gives every view its depth
    const auto depths = [&] {
        std::vector<double> z;
        for (ZEVItemView* view : v)
            z.push_back(view->zValue());
        return z;
    };
    const auto onlyMoved = [&](const std::vector<double>& before, std::set<int> moved, const char* what) {
        const std::vector<double> after = depths();
        for (int i = 0; i < int(v.size()); ++i) {
            if (!moved.count(i)) {
                EXPECT_EQ(after[i], before[i]) << what << " " << i;
            }
        }
    };
    const auto order = [&] {
        std::vector<int> out;
        for (ZEVItemView* view : ZEVItemView::itemViewsInStackingOrder(&d.desk.scene))
            out.push_back(int(std::find(v.begin(), v.end(), view) - v.begin()));
        return out;
    };
    ASSERT_EQ(order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    std::vector<double> before = depths();
    v[1]->orderToFront();
    onlyMoved(before, {1}, "one to the front");
    before = depths();
    ZEVItemView::orderToBack({v[4], v[3]});
    onlyMoved(before, {3, 4}, "two to the back");
    EXPECT_EQ(order(), (std::vector<int>{3, 4, 0, 2, 5, 1}));
    before = depths();
    v[1]->orderToFront(); // already on top: nothing is painted again
    ZEVItemView::orderToBack({v[3], v[4]});
    ZEVItemView::orderToBack({v[4]});
    EXPECT_EQ(depths()[1], before[1]);
    EXPECT_EQ(order(), (std::vector<int>{4, 3, 0, 2, 5, 1}));

    // A newcomer lies under them all; restacking another leaves it there, with a depth of its own.
    v.push_back(d.desk.add(d.objects.objet(20)));
    EXPECT_EQ(order().front(), 6);
    v[0]->orderToFront();
    EXPECT_EQ(order(), (std::vector<int>{6, 4, 3, 2, 5, 1, 0}));
    EXPECT_GE(v[6]->zValue(), kStackFloorZ);
    v.push_back(d.desk.add(d.objects.objet(21)));
    v[2]->orderToBack();
    EXPECT_EQ(order(), (std::vector<int>{2, 7, 6, 4, 3, 5, 1, 0}));

    // No room under the lowest or over the topmost: every view takes its depth again, in the
    // order the restack asks, between the floor and a copy flying over the desk.
    for (bool toFront : {false, true}) {
        ZEVItemView* edge = toFront ? v[0] : v[2];
        edge->setZValue(toFront ? kFlyingCopyZ - 1 : kStackFloorZ);
        const std::vector<int> was = order();
        if (toFront)
            v[4]->orderToFront();
        else
            v[5]->orderToBack();
        std::vector<int> expected = was;
        const int moved = toFront ? 4 : 5;
        expected.erase(std::find(expected.begin(), expected.end(), moved));
        expected.insert(toFront ? expected.end() : expected.begin(), moved);
        EXPECT_EQ(order(), expected) << toFront;
        std::set<double> all;
        for (ZEVItemView* view : v)
            all.insert(view->zValue());
        EXPECT_EQ(all.size(), v.size());
        EXPECT_GE(*all.begin(), kStackFloorZ);
        EXPECT_LT(*all.rbegin(), kFlyingCopyZ);
        EXPECT_GT(*all.begin(), background->zValue());
    }
}

// The paint's pass and the restacks read the pile from the scene in ascending order and from the
// views' stacking keys: after any run of restacks of a few views at a time, newcomers, views gone
// and depths renumbered when the room runs out, both must give the order the restacks asked, each
// as if sent on its own.
TEST(ZEVItemViewStacking, TheSceneListsThePileInTheOrderTheRestacksAskedWhateverTheirDepths)
{
    Desk d;
    QGraphicsRectItem* background = d.desk.scene.addRect(0, 0, 10, 10);
    background->setZValue(0);
    std::vector<ZEVItemView*> model; // bottom first
    int next = 10;
    auto add = [&] {
        // A newcomer stacks under those restacked before, over those that came before it.
        const auto under =
            std::find_if(model.begin(), model.end(), [](ZEVItemView* v) { return v->zValue() >= kStackFloorZ; });
        model.insert(under, d.desk.add(d.objects.objet(next++)));
    };
    for (int i = 0; i < 30; ++i)
        add();
    std::mt19937 random(156);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int step = 0; step < 400; ++step) {
        const std::size_t what = pick(10);
        if (what == 0) {
            add();
        } else if (what == 1 && model.size() > 10) {
            ZEVItemView* gone = model[pick(model.size())];
            std::erase(model, gone);
            d.desk.views.erase(gone->item());
        } else if (what == 2) {
            // No room left above the topmost or under the lowest: the next restack renumbers all.
            if (pick(2))
                model.back()->setZValue(kFlyingCopyZ - 1);
            else if (model.front()->zValue() >= kStackFloorZ)
                model.front()->setZValue(kStackFloorZ);
        } else {
            std::vector<ZEVItemView*> named;
            for (std::size_t k = 1 + pick(4); k > 0; --k)
                named.push_back(model[pick(model.size())]);
            const bool toFront = pick(2);
            for (ZEVItemView* v : named) {
                std::erase(model, v);
                if (toFront)
                    model.push_back(v);
                else
                    model.insert(model.begin(), v);
            }
            if (toFront)
                ZEVItemView::orderToFront(named);
            else
                ZEVItemView::orderToBack(named);
        }
        const std::vector<ZEVItemView*> listed = ZEVItemView::itemViewsInStackingOrder(&d.desk.scene);
        ASSERT_EQ(listed, model) << "step " << step;
        for (std::size_t k = 1; k < listed.size(); ++k)
            ASSERT_TRUE(listed[k - 1]->stacksBelow(*listed[k])) << "step " << step << " at " << k;
        if (what > 2) {
            ASSERT_GE(listed.front()->zValue(), kStackFloorZ) << "step " << step;
        }
    }
}

TEST(ZEVItemViewDrawing, RedrawPaintsItsStateSetsTitleAndWritesAlphaOnlyOnChange)
{
    Desk d;
    KELI* o = d.objects.objet(10);
    ZEVItemView* v = d.desk.add(o, {50, 55, 100, 0});
    v->setItemTitle("A title long enough to be cut in the middle of its words");
    // Cut in the middle, in the title font (ZEVItemTitleText's own test checks the cut).
    const QString shown = v->titleView()->shownText();
    EXPECT_TRUE(shown.startsWith("A ti") && shown.endsWith("ords") && shown.contains(QChar(0x2026)))
        << shown.toStdString();
    v->setSiAjoute(true);
    v->setSiFutur(true);
    ZEVItemDrawPlan plan;
    auto draw = [&] {
        QImage img(v->boundingRect().size().toSize(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        plan = v->drawRect(p);
        return img;
    };
    // Future, not selected, icons mode: 0.35.
    draw();
    EXPECT_EQ(plan.imageAlpha, 0.35);
    EXPECT_DOUBLE_EQ(v->itemImageView()->alphaValue(), 0.35);
    EXPECT_TRUE(v->titleView()->isVisible());
    // The same state twice: the alpha is not written again.
    v->itemImageView()->setOpacity(0.35 + 1e-9);
    draw();
    EXPECT_DOUBLE_EQ(v->itemImageView()->alphaValue(), 0.35 + 1e-9);
    // Selected: full alpha, and the plate and tab painted in place (the painter's own test
    // covers every state): the plate grows the image by 10, the tab's point is at mid-height.
    d.space.icons = {o};
    const QImage selected = draw();
    EXPECT_DOUBLE_EQ(v->itemImageView()->alphaValue(), 1.0);
    EXPECT_TRUE(near(at(selected, 45, 60), d.viewer->palette().colour(ZEVColourRole::FuturActif)));
    EXPECT_TRUE(near(at(selected, 156, 105), d.viewer->palette().colour(ZEVColourRole::Futur)));
    // Titles mode with a selected title: 0.6.
    d.space.icons.clear();
    d.space.mode = ZEVFrontModeTitles;
    d.space.titles = {o};
    draw();
    EXPECT_DOUBLE_EQ(v->itemImageView()->alphaValue(), 0.6);
    // A flick step hides the title.
    d.space.titles.clear();
    d.space.mode = ZEVFrontModeIcons;
    v->setSiFlickOn(true);
    draw();
    EXPECT_FALSE(v->titleView()->isVisible());
    v->setSiFlickOn(false);
    // Outside: nothing drawn, nothing changed.
    v->setSiFutur(false);
    v->setSiAjoute(false);
    v->itemImageView()->setOpacity(0.42);
    draw();
    EXPECT_TRUE(plan.ops.empty());
    EXPECT_DOUBLE_EQ(v->itemImageView()->alphaValue(), 0.42);
}

TEST(ZEVItemViewIcon, ModifiableOnlyWhenActive)
{
    Desk d;
    ZEVItemView* v = d.desk.add(d.objects.objet(10));
    EXPECT_FALSE(v->siModifiableIcon(true));
    v->setSiActif(true);
    EXPECT_TRUE(v->siModifiableIcon(true));
    EXPECT_TRUE(v->siModifiableIcon(false)); // no active cursor known: not in any past
}

TEST(ZEVItemViewTypeImage, EveryKindOfObjectHasAPictureUntilItsOwnIsKnown)
{
    for (const char* type : {"file", "http", "zevp", "ABPerson", "message", "folder", "pdf", "no-such-type"})
        EXPECT_FALSE(ZEVItemView::imageDuType(QString::fromLatin1(type)).isNull()) << type;
}

TEST(ZEVItemViewTypeImage, AViewsStandInIsItsTypesPictureItself)
{
    // One image a type for the program: the views' stand-ins and the picture asked by type name
    // are the same, so that every view scales and holds it once.
    Desk d;
    KELId id = 10;
    for (const char* type : {"file", "http", "message", "folder"}) {
        ZEVItemView* v = d.desk.add(d.objects.objet(id++));
        v->setItemType(QString::fromLatin1(type));
        EXPECT_EQ(v->itemImageView()->image().cacheKey(),
                  ZEVItemView::imageDuType(QString::fromLatin1(type)).cacheKey())
            << type;
    }
    EXPECT_EQ(ZEVItemView::imageDuType(QStringLiteral("no-such-type")).cacheKey(),
              ZEVItemView::imageDuType(QStringLiteral("no-such-type")).cacheKey());
    EXPECT_NE(ZEVItemView::imageDuType(QStringLiteral("file")).cacheKey(),
              ZEVItemView::imageDuType(QStringLiteral("folder")).cacheKey());
}

TEST(ZEVItemViewDownload, TheBarTakesTheIconsPlaceUntilTheEndWhateverTheEnd)
{
    Desk d;
    ZEVItemView* v = d.desk.add(d.objects.objet(10), {100, 100, 64, 0});
    v->setItemTitle(QStringLiteral("today"));
    const QString shownTitle = v->titleView()->text();
    v->downloadBegin();
    EXPECT_EQ(v->progressView(), nullptr) << "nothing shows before the response";
    EXPECT_TRUE(v->itemImageView()->isVisible());

    struct Step {
        float fraction;
        const char* text;
    };
    v->downloadStart(true);
    ASSERT_NE(v->progressView(), nullptr);
    EXPECT_FALSE(v->itemImageView()->isVisible());
    EXPECT_EQ(v->progressView()->pos(), v->itemImageView()->pos()) << "the bar lies where the icon was";
    EXPECT_EQ(v->progressView()->text(), "0.0%");
    for (const Step s : {Step{0.4567f, "45.7%"}, Step{1.0f, "100.0%"}, Step{1.5f, "100.0%"}, Step{-1.0f, "0.0%"}}) {
        v->downloadSetStatus(s.fraction);
        EXPECT_EQ(v->progressView()->text(), s.text) << s.fraction;
    }
    v->downloadFinish();
    EXPECT_EQ(v->progressView(), nullptr);
    EXPECT_TRUE(v->itemImageView()->isVisible());
    EXPECT_EQ(v->titleView()->text(), shownTitle);

    // Without a length: a busy bar and no percentage; an error ends it the same way, and an
    // Object without a title shows "No Name".
    ZEVItemView* blank = d.desk.add(d.objects.objet(11), {300, 100, 64, 0});
    blank->downloadStart(false);
    blank->downloadSetStatus(0.5f);
    ASSERT_NE(blank->progressView(), nullptr);
    EXPECT_FALSE(blank->progressView()->determinate());
    EXPECT_EQ(blank->progressView()->text(), "");
    QImage canvas(400, 400, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    blank->progressView()->paint(&painter, nullptr, nullptr); // draws without a percentage
    painter.end();
    blank->downloadError();
    EXPECT_EQ(blank->progressView(), nullptr);
    EXPECT_TRUE(blank->itemImageView()->isVisible());
    EXPECT_EQ(blank->titleView()->text(), "No Name");
}

// The desk's view does not save the painter around each item: an item that left a pen, a hint
// or a transform behind would draw every later icon of the frame with it.
TEST(ZEVItemViewDrawing, EveryPartLeavesThePainterAsItFoundIt)
{
    Desk d;
    ZEVItemView* v = d.desk.add(d.objects.objet(10), {100, 100, 64, 0});
    v->setItemTitle(QStringLiteral("A title"));
    v->setSiAjoute(true);
    v->setSiActif(true);
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    v->itemImageView()->setImage(picture);

    QImage canvas(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    p.setPen(QPen(Qt::green, 3));
    p.setBrush(Qt::blue);
    p.setFont(QFont(QStringLiteral("Serif"), 31));
    p.setOpacity(0.75);
    auto state = [&p] {
        return std::tuple(p.pen(), p.brush(), p.font(), int(p.renderHints()), p.opacity(), p.transform(),
                          int(p.compositionMode()));
    };
    auto paints = [&](auto* part, const QTransform& t, const char* what) {
        p.setTransform(t);
        const auto before = state();
        if constexpr (std::is_base_of_v<QGraphicsItem, std::remove_pointer_t<decltype(part)>>)
            part->paint(&p, nullptr, nullptr);
        else
            part->paint(p);
        EXPECT_TRUE(state() == before) << what;
    };
    // Each on the plain path and on the resampled one (a turned desk).
    for (const QTransform& t : {QTransform::fromTranslate(10.5, 20.25), QTransform().rotate(30).scale(1.5, 1.5)}) {
        paints(v, t, "the view's own marks");
        paints(v->itemImageView(), t, "the image");
        paints(v->titleView(), t, "the title");
    }
    v->downloadBegin();
    for (bool determinate : {true, false}) {
        v->downloadStart(determinate);
        v->downloadSetStatus(0.5f);
        ASSERT_NE(v->progressView(), nullptr);
        paints(v->progressView(), QTransform(), determinate ? "the bar with its percentage" : "the hatched bar");
        v->downloadFinish();
        v->downloadBegin();
    }
}
