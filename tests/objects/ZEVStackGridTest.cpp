// The stacking grid as a desk's start uses it: thousands of views made in one pile at the desk's
// centre, all of one key until they enter the scene, then each given its own key and place.

#include "objects/viewer/ZEVStackGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace tallomer;

namespace {

// The grid never reads a view: distinct addresses stand for distinct views.
std::vector<ZEVItemView*> pileOfViews(std::vector<char>& storage, std::size_t n)
{
    storage.assign(n, 0);
    std::vector<ZEVItemView*> views;
    for (std::size_t i = 0; i < n; ++i)
        views.push_back(reinterpret_cast<ZEVItemView*>(&storage[i]));
    return views;
}

struct PlacedInGrid {
    QRectF frame;
    ZEVStackGrid::Key key;
};

// What a walk over every placed view finds above `key` in `area`: those whose frame meets the
// area's cells; the grid may answer a few more from a shared cell, never fewer.
std::set<ZEVItemView*> walkAbove(const ZEVStackGrid& grid, const QRectF& area, ZEVStackGrid::Key key)
{
    std::set<ZEVItemView*> found;
    grid.above(area, key, [&](ZEVItemView* v) {
        EXPECT_TRUE(found.insert(v).second) << "a view met twice";
        return true;
    });
    return found;
}

} // namespace

TEST(ZEVStackGrid, APileOfOneKeyLeavesViewByViewInAnyOrderEachTheOneMoved)
{
    std::vector<char> storage;
    const std::vector<ZEVItemView*> views = pileOfViews(storage, 3000);
    ZEVStackGrid grid;
    const QRectF centre(600, 400, 10, 10);
    std::map<ZEVItemView*, PlacedInGrid> placed;
    for (ZEVItemView* v : views) {
        grid.place(v, centre, {0, 0});
        placed[v] = {centre, {0, 0}};
    }
    std::mt19937 random(7);
    std::vector<ZEVItemView*> order = views;
    std::shuffle(order.begin(), order.end(), random);
    std::uniform_real_distribution<double> x(0, 1200), y(0, 760);
    std::uint64_t entry = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        ZEVItemView* v = order[i];
        // Entering the scene gives each its own key, then the desk moves it to its place.
        grid.place(v, centre, {0, ++entry});
        const QRectF to(x(random), y(random), 64, 80);
        grid.place(v, to, {0, entry});
        placed[v] = {to, {0, entry}};
        if (i % 500 != 499)
            continue;
        // The views still piled are all found in the pile, none above its own key, and the one
        // moved is found where it went and no longer there.
        const std::set<ZEVItemView*> overPile = walkAbove(grid, centre, {0, 0});
        const std::set<ZEVItemView*> inPile = walkAbove(grid, centre, {-1, 0});
        for (const auto& [view, p] : placed)
            if (p.key.second == 0) {
                EXPECT_FALSE(overPile.count(view)) << "a view of the pile above its own key";
                EXPECT_TRUE(inPile.count(view)) << "a view of the pile lost";
            }
        EXPECT_TRUE(walkAbove(grid, to, {0, entry - 1}).count(v)) << "the moved view is not where it went";
        if (!to.intersects(centre.adjusted(-128, -128, 128, 128))) {
            EXPECT_FALSE(inPile.count(v)) << "the moved view is still in the pile";
        }
    }
    EXPECT_EQ(grid.size(), views.size());
    // Each view answers from its own place alone, whatever its neighbours in the pile did.
    for (const auto& [view, p] : placed) {
        const std::set<ZEVItemView*> found = walkAbove(grid, p.frame, {-1, 0});
        EXPECT_TRUE(found.count(view));
    }
    for (ZEVItemView* v : order)
        grid.remove(v);
    EXPECT_EQ(grid.size(), 0u);
    EXPECT_TRUE(walkAbove(grid, QRectF(-1000, -1000, 4000, 4000), {-1, 0}).empty());
}

TEST(ZEVStackGrid, ViewsOfOneKeyStayBelowEveryHigherKeyWhateverTheirAddresses)
{
    std::vector<char> storage;
    const std::vector<ZEVItemView*> views = pileOfViews(storage, 400);
    ZEVStackGrid grid;
    const QRectF here(100, 100, 50, 50);
    // Half piled at one key, half each at its own higher one, entered in an order unlike both.
    std::vector<ZEVItemView*> order = views;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    for (std::size_t i = 0; i < order.size(); ++i)
        grid.place(order[i], here, i % 2 ? ZEVStackGrid::Key{5, i} : ZEVStackGrid::Key{1, 0});
    // From the top down: the higher keys in their order, then the pile.
    std::vector<ZEVStackGrid::Key> walked;
    std::map<ZEVItemView*, ZEVStackGrid::Key> keyOf;
    for (std::size_t i = 0; i < order.size(); ++i)
        keyOf[order[i]] = i % 2 ? ZEVStackGrid::Key{5, i} : ZEVStackGrid::Key{1, 0};
    grid.above(here, {0, 0}, [&](ZEVItemView* v) {
        walked.push_back(keyOf.at(v));
        return true;
    });
    ASSERT_EQ(walked.size(), views.size());
    EXPECT_TRUE(std::is_sorted(walked.rbegin(), walked.rend()));
    // Nothing of the pile is above the pile; all the rest is.
    EXPECT_EQ(walkAbove(grid, here, {1, 0}).size(), views.size() / 2);
    // A key that does not order is still found and taken out.
    grid.place(order[0], here, {std::nan(""), 0});
    grid.remove(order[0]);
    EXPECT_FALSE(grid.holds(order[0]));
    EXPECT_EQ(walkAbove(grid, here, {0, 0}).count(order[0]), 0u);
}
