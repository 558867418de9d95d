#include "widgets/ZEVStacking.h"

#include <QGraphicsItem>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tallomer {

namespace {

std::uint64_t restacks = 0;

void setDepth(QGraphicsItem* item, double z)
{
    if (item->zValue() != z)
        item->setZValue(z);
}

// Whether the items already stand in strictly rising depths from `from` up to below `below`.
bool inOrderBetween(const std::vector<QGraphicsItem*>& items, double from, double below)
{
    if (items.empty() || !(items.front()->zValue() >= from))
        return items.empty();
    for (std::size_t k = 1; k < items.size(); ++k)
        if (!(items[k]->zValue() > items[k - 1]->zValue()))
            return false;
    return items.back()->zValue() < below;
}

} // namespace

void restackPile(const std::vector<QGraphicsItem*>& pile, const std::vector<QGraphicsItem*>& back,
                 const std::vector<QGraphicsItem*>& front)
{
    if (back.empty() && front.empty())
        return;
    ++restacks;
    std::unordered_set<const QGraphicsItem*> moved(back.begin(), back.end());
    moved.insert(front.begin(), front.end());
    // The bottom: those sent back, then the unmoved that lie below the floor, in their order.
    // By depth, whatever order the pile came in; equals keep it.
    std::vector<QGraphicsItem*> sorted = pile;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](QGraphicsItem* a, QGraphicsItem* b) { return a->zValue() < b->zValue(); });
    std::vector<QGraphicsItem*> bottom = back, rest;
    for (QGraphicsItem* i : sorted) {
        if (moved.count(i))
            continue;
        if (i->zValue() < kStackFloorZ)
            bottom.push_back(i);
        else
            rest.push_back(i);
    }
    if (!rest.empty()) {
        const double low = rest.front()->zValue(), high = rest.back()->zValue();
        const double nb = double(bottom.size()), nf = double(front.size());
        const double aboveHigh = std::nextafter(high, kFlyingCopyZ);
        const bool bottomPlaced = inOrderBetween(bottom, kStackFloorZ, low);
        const bool frontPlaced = inOrderBetween(front, aboveHigh, kFlyingCopyZ);
        if ((bottomPlaced || low - nb >= kStackFloorZ) && (frontPlaced || high + nf < kFlyingCopyZ)) {
            if (!bottomPlaced) {
                double z = low - nb;
                for (QGraphicsItem* i : bottom)
                    setDepth(i, z++);
            }
            if (!frontPlaced) {
                double z = high + 1;
                for (QGraphicsItem* i : front)
                    setDepth(i, z++);
            }
            return;
        }
    }
    // Out of room: the whole pile takes depths again, from a base that leaves room under it.
    double z = kStackRenumberBaseZ;
    for (const std::vector<QGraphicsItem*>* part : std::initializer_list<const std::vector<QGraphicsItem*>*>{&bottom, &rest, &front})
        for (QGraphicsItem* i : *part)
            setDepth(i, z++);
}

std::uint64_t restacksSoFar() { return restacks; }

} // namespace tallomer
