#pragma once
// The parts of the viewport a view's images must still draw in the paint of the desk under way:
// on a full desk icons lie many deep, and most of each one's pixels lie under opaque images of
// the views above it, which would overwrite them.

#include <QRect>
#include <QSize>

#include <vector>

class QImage;
class QPainter;
class QPointF;

namespace tallomer {

// Rectangles in the viewport's pixels; whatever of a drawing lies outside them is hidden. From the
// top down: none starts or ends above the one before it.
using ZEVPaintCut = std::vector<QRect>;

// Draws `image` with its corner at `at`, as a painter that only moves blits it: the bounds of its
// parts within `cut`, in one blit (the rest of those bounds lies under opaque views drawn over it
// later), or the whole image without a cut, on a turned or scaled painter, or where the corner
// falls about half way between device pixels.
void drawImageCut(QPainter& painter, const QPointF& at, const QImage& image, const ZEVPaintCut* cut);
// The same for an image its owner keeps unchanged until the paint's batch of blits ends, whose
// size in pixels and pixel ratio it holds: the paint reads nothing of the image itself (see
// ZEVBlitBatch::drawKeptImage).
void drawKeptImageCut(QPainter& painter, const QPointF& at, const QImage& image, const QSize& pixels, qreal ratio,
                      const ZEVPaintCut* cut);

} // namespace tallomer
