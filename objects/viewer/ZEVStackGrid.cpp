#include "objects/viewer/ZEVStackGrid.h"

#include <algorithm>
#include <cmath>

namespace tallomer {

namespace {

// Past this a frame's cells are not counted: its coordinates would leave the cells' numbers, or
// it would lie in more buckets than a desk has views.
constexpr double kFarthest = 1e9;
constexpr int kMostCellsAcross = 64;

} // namespace

ZEVStackGrid::Cells ZEVStackGrid::cellsOf(const QRectF& r)
{
    Cells c;
    const double left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    if (!(std::abs(left) < kFarthest && std::abs(right) < kFarthest && std::abs(top) < kFarthest &&
          std::abs(bottom) < kFarthest)) {
        c.wide = true;
        return c;
    }
    c.x0 = int(std::floor(std::min(left, right) / kSide));
    c.x1 = int(std::floor(std::max(left, right) / kSide));
    c.y0 = int(std::floor(std::min(top, bottom) / kSide));
    c.y1 = int(std::floor(std::max(top, bottom) / kSide));
    if (c.x1 - c.x0 >= kMostCellsAcross || c.y1 - c.y0 >= kMostCellsAcross)
        c.wide = true;
    return c;
}

void ZEVStackGrid::insert(Bucket& bucket, const Entry& e)
{
    const auto at = std::upper_bound(bucket.begin(), bucket.end(), e.key,
                                     [](const Key& k, const Entry& x) { return k < x.key; });
    bucket.insert(at, e);
}

void ZEVStackGrid::erase(Bucket& bucket, const ZEVItemView* view, const Key& key)
{
    auto it = std::lower_bound(bucket.begin(), bucket.end(), key,
                               [](const Entry& x, const Key& k) { return x.key < k; });
    for (; it != bucket.end() && !(key < it->key); ++it)
        if (it->view == view) {
            bucket.erase(it);
            return;
        }
    // A key that does not order (a z that is not a number) is found by looking at each.
    std::erase_if(bucket, [view](const Entry& x) { return x.view == view; });
}

void ZEVStackGrid::enter(ZEVItemView* view, const Cells& c, const Key& key)
{
    if (c.wide) {
        insert(wide_, Entry{key, view, 0, 0});
        return;
    }
    for (int cx = c.x0; cx <= c.x1; ++cx)
        for (int cy = c.y0; cy <= c.y1; ++cy)
            insert(cells_[cellKey(cx, cy)], Entry{key, view, c.x0, c.y0});
}

void ZEVStackGrid::leave(const ZEVItemView* view, const Where& w)
{
    if (w.cells.wide) {
        erase(wide_, view, w.key);
        return;
    }
    for (int cx = w.cells.x0; cx <= w.cells.x1; ++cx)
        for (int cy = w.cells.y0; cy <= w.cells.y1; ++cy) {
            const auto it = cells_.find(cellKey(cx, cy));
            if (it == cells_.end())
                continue;
            erase(it->second, view, w.key);
            if (it->second.empty())
                cells_.erase(it);
        }
}

void ZEVStackGrid::place(ZEVItemView* view, const QRectF& frame, Key key)
{
    const Cells c = cellsOf(frame);
    auto [it, entered] = where_.try_emplace(view, Where{c, key});
    if (!entered) {
        Where& w = it->second;
        const bool same = w.cells.wide == c.wide && w.cells.x0 == c.x0 && w.cells.y0 == c.y0 && w.cells.x1 == c.x1 &&
                          w.cells.y1 == c.y1 && w.key == key;
        // A view moving within its cells, as a glide does for most of its frames, changes nothing here.
        if (same)
            return;
        leave(view, w);
        w = Where{c, key};
    }
    enter(view, c, key);
}

void ZEVStackGrid::remove(ZEVItemView* view)
{
    const auto it = where_.find(view);
    if (it == where_.end())
        return;
    leave(view, it->second);
    where_.erase(it);
}

} // namespace tallomer
