#pragma once

#include <cstdint>
#include <vector>

class QGraphicsItem;

namespace tallomer {

// Object views stack at depths of at least kStackFloorZ, so that what lies under them (the
// background) keeps a depth below it, and below kFlyingCopyZ, the depth of a copy flying over
// the desk. Depths are whole numbers, exact in a double, with room on either side of the pile.
inline constexpr double kStackFloorZ = 1;
inline constexpr double kFlyingCopyZ = 4503599627370496.0; // 2^52
inline constexpr double kStackRenumberBaseZ = 1099511627776.0; // 2^40

// Restacks a pile of items: `back` sent under the others, the last named lowest, `front` brought
// over them, the last named on top, each as if sent on its own in turn; `pile` holds them all,
// bottom first, and neither list names an item twice. Qt paints again every item whose depth
// changes, so only the moved ones take new depths, and the others only when the room between
// the floor, the pile and the ceiling has run out, or when some of them still lie below the floor
// (views that entered the desk since, at Qt's depth 0, stack under those restacked before).
void restackPile(const std::vector<QGraphicsItem*>& pile, const std::vector<QGraphicsItem*>& back,
                 const std::vector<QGraphicsItem*>& front);

// How many restacks moved anything so far, in any pile: what a depth read before the last of them
// tells may be out of date.
std::uint64_t restacksSoFar();

} // namespace tallomer
