#pragma once
// Where an Object view lies in its scene, as the canvas's paint reads it for every view to find
// those hidden under others. Its viewer keeps one for each of its views in an array beside them,
// rewritten whenever the view moves, changes size, shows or hides, changes z or scene: the paint
// then reads contiguous memory rather than each item's own state spread over the heap.

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <utility>

class QGraphicsScene;

namespace tallomer {

struct ZEVViewPlace {
    const QGraphicsScene* scene = nullptr;
    QRectF sceneBounds;
    // Its scene transform's translation; all of it when `onlyMoved`.
    QPointF sceneOffset;
    double z = 0;
    // When it entered its scene: among views of one z the later lies above.
    std::uint64_t entry = 0;
    bool visible = false;
    // Its scene transform only translates, and follows from its own state (it has no parent item,
    // whose moves it would not hear of). Otherwise the bounds are read from the item.
    bool onlyMoved = false;

    std::pair<double, std::uint64_t> stackingKey() const { return {z, entry}; }
    bool operator==(const ZEVViewPlace&) const = default;
};

} // namespace tallomer
