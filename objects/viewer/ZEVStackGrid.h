#pragma once
// The views of a desk by where their frames stand, in square cells of desk points, and within each
// cell by their stacking: the views above one view near its place are found without walking a
// desk of thousands, from the top of the stack down, the walk ending at the view itself.
//
// Kept by whoever tells it each change of a view's frame or stacking key; it reads neither
// itself. A frame too large or too far out for cells (or not a number) lies in one list that
// every question walks.

#include <QRectF>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>

namespace tallomer {

class ZEVItemView;

class ZEVStackGrid {
public:
    using Key = std::pair<double, std::uint64_t>;

    // Enters the view, or moves it, with this frame (y-up desk points) and stacking key.
    void place(ZEVItemView* view, const QRectF& frame, Key key);
    void remove(ZEVItemView* view);
    bool holds(const ZEVItemView* view) const { return where_.count(view) > 0; }
    std::size_t size() const { return where_.size(); }

    // Calls `f(view)` once for each view stacked above `key` whose cells meet `area`, the
    // highest of each cell first; `f` answers false to stop the walk. Answers whether it ran to the end.
    template <typename F>
    bool above(const QRectF& area, Key key, F&& f) const;

    static constexpr double kSide = 128;

private:
    struct Cells {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool wide = false; // in wide_ rather than in cells
    };
    struct Entry {
        Key key;
        ZEVItemView* view;
        int x0, y0; // the view's first cell: a view is met in the first cell the walk shares with it
    };
    struct Where {
        Cells cells;
        Key key;
    };
    // A desk's start makes its views in one pile at its centre, each entering the scene and then
    // leaving for its place in the order it was made: a deque takes and gives its ends without
    // moving the rest, where a vector moved the whole pile for every view that left it.
    using Bucket = std::deque<Entry>;

    static Cells cellsOf(const QRectF& r);
    static std::uint64_t cellKey(int x, int y) { return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y); }
    static void insert(Bucket& bucket, const Entry& e);
    static void erase(Bucket& bucket, const ZEVItemView* view, const Key& key);
    static Entry* find(Bucket& bucket, const ZEVItemView* view, const Key& key);
    void shift(ZEVItemView* view, const Cells& from, const Cells& to, const Key& key);
    void enter(ZEVItemView* view, const Cells& c, const Key& key);
    void leave(const ZEVItemView* view, const Where& w);
    template <typename F>
    static bool walk(const Bucket& bucket, const Key& key, F& f, int cx, int cy, int qx0, int qy0, bool firstOnly);

    std::unordered_map<std::uint64_t, Bucket> cells_;
    Bucket wide_;
    std::unordered_map<const ZEVItemView*, Where> where_;
};

template <typename F>
bool ZEVStackGrid::walk(const Bucket& bucket, const Key& key, F& f, int cx, int cy, int qx0, int qy0, bool firstOnly)
{
    for (auto it = bucket.rbegin(); it != bucket.rend() && key < it->key; ++it) {
        if (firstOnly && (cx != std::max(it->x0, qx0) || cy != std::max(it->y0, qy0)))
            continue;
        if (!f(it->view))
            return false;
    }
    return true;
}

template <typename F>
bool ZEVStackGrid::above(const QRectF& area, Key key, F&& f) const
{
    if (!walk(wide_, key, f, 0, 0, 0, 0, false))
        return false;
    const Cells q = cellsOf(area);
    if (q.x1 < q.x0 || q.y1 < q.y0)
        return true;
    // An area of more cells than the grid holds is asked of every cell held instead.
    const std::uint64_t count = std::uint64_t(q.x1 - q.x0 + 1) * std::uint64_t(q.y1 - q.y0 + 1);
    if (q.wide || count > cells_.size()) {
        for (const auto& [k, bucket] : cells_) {
            const int cx = int(std::uint32_t(k >> 32)), cy = int(std::uint32_t(k));
            if (!q.wide && (cx < q.x0 || cx > q.x1 || cy < q.y0 || cy > q.y1))
                continue;
            // Without bounds the first shared cell is the view's own first.
            const int qx0 = q.wide ? INT32_MIN : q.x0, qy0 = q.wide ? INT32_MIN : q.y0;
            if (!walk(bucket, key, f, cx, cy, qx0, qy0, true))
                return false;
        }
        return true;
    }
    for (int cx = q.x0; cx <= q.x1; ++cx)
        for (int cy = q.y0; cy <= q.y1; ++cy) {
            const auto it = cells_.find(cellKey(cx, cy));
            if (it != cells_.end() && !walk(it->second, key, f, cx, cy, q.x0, q.y0, true))
                return false;
        }
    return true;
}

} // namespace tallomer
