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

namespace {

std::vector<ZEVItemView*> walkedAbove(const ZEVStackGrid& grid, const QRectF& area, ZEVStackGrid::Key key)
{
    std::vector<ZEVItemView*> walked;
    grid.above(area, key, [&](ZEVItemView* v) {
        walked.push_back(v);
        return true;
    });
    return walked;
}

} // namespace

// Views that glide, grow, shrink, restack, come and go answer as a grid given only where they
// are now: a move that keeps some of its cells must leave none behind nor miss any it reached.
TEST(ZEVStackGrid, ManyMovesAnswerAsAGridBuiltFromWhereTheViewsEnded)
{
    std::vector<char> storage;
    const std::vector<ZEVItemView*> views = pileOfViews(storage, 120);
    std::mt19937 random(157);
    std::uniform_real_distribution<double> where(-300, 900), size(0, 300), nudge(-90, 90), unit(0, 1);
    std::uniform_int_distribution<std::size_t> pick(0, views.size() - 1);
    ZEVStackGrid grid;
    std::map<ZEVItemView*, PlacedInGrid> placed;
    std::uint64_t next = 0;
    const auto compare = [&](int round) {
        ZEVStackGrid rebuilt;
        for (const auto& [view, p] : placed)
            rebuilt.place(view, p.frame, p.key);
        ASSERT_EQ(grid.size(), rebuilt.size()) << "round " << round;
        for (int q = 0; q < 12; ++q) {
            const QRectF area(where(random), where(random), size(random) / 2, size(random) / 2);
            const ZEVStackGrid::Key key{double(int(unit(random) * 3)) - 1, next / 2};
            // Areas of few cells are walked cell by cell: the same views in the same order.
            EXPECT_EQ(walkedAbove(grid, area, key), walkedAbove(rebuilt, area, key)) << "round " << round;
        }
        // Areas past the grid's cells are walked in the order the cells are held: the same views.
        const QRectF all(-2000, -2000, 5000, 5000);
        EXPECT_EQ(walkAbove(grid, all, {-2, 0}), walkAbove(rebuilt, all, {-2, 0})) << "round " << round;
    };
    for (int round = 0; round < 4000; ++round) {
        ZEVItemView* v = views[pick(random)];
        const auto at = placed.find(v);
        const double what = unit(random);
        if (at == placed.end() || what < 0.05) {
            // Comes (or comes again) somewhere, now and then too large or too far for cells.
            QRectF frame(where(random), where(random), size(random), size(random));
            if (unit(random) < 0.05)
                frame = unit(random) < 0.5 ? QRectF(0, 0, 128 * 70, 40) : QRectF(4e9, 0, 10, 10);
            placed[v] = {frame, {double(int(unit(random) * 3)), ++next}};
            grid.place(v, frame, placed[v].key);
        } else if (what < 0.10) {
            grid.remove(v);
            placed.erase(at);
        } else if (what < 0.15) {
            at->second.key = {double(int(unit(random) * 3)), ++next};
            grid.place(v, at->second.frame, at->second.key);
        } else if (what < 0.30) {
            // Grows or shrinks from its own corner.
            at->second.frame.setSize(QSizeF(size(random), size(random)));
            grid.place(v, at->second.frame, at->second.key);
        } else {
            // Glides a little, over a cell's edge or not.
            at->second.frame.translate(nudge(random), nudge(random));
            grid.place(v, at->second.frame, at->second.key);
        }
        if (round % 100 == 99)
            compare(round);
    }
    for (auto& [view, p] : placed)
        grid.remove(view);
    EXPECT_EQ(grid.size(), 0u);
    EXPECT_TRUE(walkAbove(grid, QRectF(-2000, -2000, 5000, 5000), {-2, 0}).empty());
}
