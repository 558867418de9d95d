#include "objects/viewer/ZEVStackGrid.h"

#include <algorithm>
#include <cmath>
#include <functional>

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

namespace {

// Views of one stacking key lie by their addresses, so that each is found by a search instead of
// a walk along the others of its key (a desk's views are all of one key until they enter the scene).
bool before(const ZEVStackGrid::Key& k, const ZEVItemView* v, const ZEVStackGrid::Key& xk, const ZEVItemView* xv)
{
    if (k < xk)
        return true;
    if (xk < k)
        return false;
    return std::less<const ZEVItemView*>()(v, xv);
}

} // namespace

void ZEVStackGrid::insert(Bucket& bucket, const Entry& e)
{
    const auto at = std::upper_bound(bucket.begin(), bucket.end(), e, [](const Entry& n, const Entry& x) {
        return before(n.key, n.view, x.key, x.view);
    });
    bucket.insert(at, e);
}

ZEVStackGrid::Entry* ZEVStackGrid::find(Bucket& bucket, const ZEVItemView* view, const Key& key)
{
    const auto it = std::lower_bound(bucket.begin(), bucket.end(), key,
                                     [view](const Entry& x, const Key& k) { return before(x.key, x.view, k, view); });
    if (it != bucket.end() && it->view == view)
        return &*it;
    // A key that does not order (a z that is not a number) is found by looking at each.
    const auto at = std::find_if(bucket.begin(), bucket.end(), [view](const Entry& x) { return x.view == view; });
    return at == bucket.end() ? nullptr : &*at;
}

void ZEVStackGrid::erase(Bucket& bucket, const ZEVItemView* view, const Key& key)
{
    const auto it = std::lower_bound(bucket.begin(), bucket.end(), key, [view](const Entry& x, const Key& k) {
        return before(x.key, x.view, k, view);
    });
    if (it != bucket.end() && it->view == view) {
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
        if (w.key == key && !w.cells.wide && !c.wide) {
            shift(view, w.cells, c, key);
            w.cells = c;
            return;
        }
        leave(view, w);
        w = Where{c, key};
    }
    enter(view, c, key);
}

void ZEVStackGrid::shift(ZEVItemView* view, const Cells& from, const Cells& to, const Key& key)
{
    // A glide crosses a cell's edge now and then: only the cells it left and those it entered
    // change hands, the ones kept hold the view where its key puts it and learn its new first cell.
    const auto inside = [](const Cells& c, int cx, int cy) {
        return cx >= c.x0 && cx <= c.x1 && cy >= c.y0 && cy <= c.y1;
    };
    const bool firstMoved = from.x0 != to.x0 || from.y0 != to.y0;
    for (int cx = from.x0; cx <= from.x1; ++cx)
        for (int cy = from.y0; cy <= from.y1; ++cy) {
            const auto it = cells_.find(cellKey(cx, cy));
            if (it == cells_.end())
                continue;
            if (!inside(to, cx, cy)) {
                erase(it->second, view, key);
                if (it->second.empty())
                    cells_.erase(it);
            } else if (firstMoved) {
                Entry* e = find(it->second, view, key);
                if (e) {
                    e->x0 = to.x0;
                    e->y0 = to.y0;
                }
            }
        }
    for (int cx = to.x0; cx <= to.x1; ++cx)
        for (int cy = to.y0; cy <= to.y1; ++cy)
            if (!inside(from, cx, cy))
                insert(cells_[cellKey(cx, cy)], Entry{key, view, to.x0, to.y0});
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
