// The viewer keeps, for each of its views, where it lies in its scene; the canvas's paint reads
// only that copy to find the views hidden under others. A copy left behind by a change would make
// the paint leave out a view that shows, or draw one whole that is hidden.

#include "tests/objects/ObjectsFakes.h"

#include <QGraphicsRectItem>

using namespace tallomer;
using namespace objectstest;

namespace {

// Every view's copy against the item as it stands.
::testing::AssertionResult placesFollowViews(const ZEVItemViewer& viewer, const std::vector<ZEVItemView*>& views)
{
    for (std::size_t i = 0; i < views.size(); ++i) {
        const ZEVViewPlace* kept = viewer.keptPlace(*views[i]);
        if (!kept)
            return ::testing::AssertionFailure() << "view " << i << " has no kept place";
        const ZEVViewPlace now = views[i]->place();
        if (!(*kept == now))
            return ::testing::AssertionFailure()
                   << "view " << i << ": kept at " << kept->sceneBounds.x() << "," << kept->sceneBounds.y() << " "
                   << kept->sceneBounds.width() << "x" << kept->sceneBounds.height() << " z " << kept->z << " visible "
                   << kept->visible << " in scene " << (kept->scene != nullptr) << ", but at "
                   << now.sceneBounds.x() << "," << now.sceneBounds.y() << " " << now.sceneBounds.width() << "x"
                   << now.sceneBounds.height() << " z " << now.z << " visible " << now.visible << " in scene "
                   << (now.scene != nullptr);
    }
    return ::testing::AssertionSuccess();
}

class ViewPlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (KELId id = 1; id <= 4; ++id)
            views.push_back(d.desk.add(d.objects.objet(id), {double(40 * id), 100, 64, 0}));
    }
    Desk d;
    std::vector<ZEVItemView*> views;
};

TEST_F(ViewPlaces, TheKeptPlaceFollowsEveryMoveSizeShowingStackingAndScene)
{
    ASSERT_TRUE(placesFollowViews(*d.viewer, views));
    ZEVItemView* v = views[1];

    v->setFrame(v->frame().translated(25, -10));
    EXPECT_TRUE(placesFollowViews(*d.viewer, views)) << "moved";
    // Wider at the same place: its position in the scene stays, its bounds grow.
    QRectF wider = v->frame();
    wider.setWidth(wider.width() + 30);
    v->setFrame(wider);
    EXPECT_TRUE(placesFollowViews(*d.viewer, views)) << "widened";
    v->setFrame(QRectF(v->frame().topLeft(), QSizeF(50, 90)));
    EXPECT_TRUE(placesFollowViews(*d.viewer, views)) << "resized";

    v->setHidden(true);
    EXPECT_FALSE(d.viewer->keptPlace(*v)->visible);
    EXPECT_TRUE(placesFollowViews(*d.viewer, views)) << "hidden";
    v->setHidden(false);
    EXPECT_TRUE(placesFollowViews(*d.viewer, views)) << "shown";

    views[0]->orderToFront();
    EXPECT_TRUE(placesFollowViews(*d.viewer, views)) << "to the front";
    views[3]->orderToBack();
    EXPECT_TRUE(placesFollowViews(*d.viewer, views)) << "to the back";
    EXPECT_TRUE(d.viewer->keptPlace(*views[2])->stackingKey() < d.viewer->keptPlace(*views[0])->stackingKey());

    d.desk.scene.removeItem(views[2]);
    EXPECT_EQ(d.viewer->keptPlace(*views[2])->scene, nullptr);
    EXPECT_TRUE(placesFollowViews(*d.viewer, views)) << "out of the scene";
    d.desk.scene.addItem(views[2]);
    EXPECT_TRUE(placesFollowViews(*d.viewer, views)) << "back in the scene, entered last";
}

TEST_F(ViewPlaces, AViewGoneLeavesTheOthersTheirOwnPlaces)
{
    ZEVItemView* gone = views[1];
    views.erase(views.begin() + 1);
    d.desk.deleteItemView(gone);
    EXPECT_TRUE(placesFollowViews(*d.viewer, views));
    // Those after it keep hearing of their changes.
    views[2]->setFrame(views[2]->frame().translated(-60, 0));
    views[1]->setHidden(true);
    EXPECT_TRUE(placesFollowViews(*d.viewer, views));
    ZEVItemView* added = d.desk.add(d.objects.objet(9), {300, 100, 64, 0});
    views.push_back(added);
    EXPECT_TRUE(placesFollowViews(*d.viewer, views));
}

TEST_F(ViewPlaces, AViewInsideAnotherItemIsNotTakenForOnlyMoved)
{
    // Its parent's moves would not reach the copy: the paint reads such a view from the item.
    QGraphicsRectItem holder(0, 0, 10, 10);
    d.desk.scene.addItem(&holder);
    views[0]->setParentItem(&holder);
    EXPECT_FALSE(d.viewer->keptPlace(*views[0])->onlyMoved);
    views[0]->setParentItem(nullptr);
    EXPECT_TRUE(d.viewer->keptPlace(*views[0])->onlyMoved);
    EXPECT_TRUE(placesFollowViews(*d.viewer, views));
    d.desk.scene.removeItem(&holder);
}

} // namespace
