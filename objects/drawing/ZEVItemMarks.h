#pragma once
// An Object view's marks (its plate, line, tabs and rings, with their shadows) drawn once into an
// image for each set of marks, view size, colours and device scale, shared by every view that
// draws the same: a desk of thousands of selected icons built, stroked and filled the same paths
// for each of them at every paint. The image's corner lies on a whole device pixel, as a title's
// does, so that it is blitted pixel for pixel with the view's other images.

#include "objects/drawing/ZEVItemPainter.h"

#include <QImage>
#include <QPointF>
#include <QSize>

#include <vector>

namespace tallomer {

struct ZEVItemMarksImage {
    QImage image;   // premultiplied, told its pixel ratio; null when the marks draw nothing
    QPointF origin; // where its corner lies in the view's Qt coordinates, in points
};

class ZEVItemMarks {
public:
    // The marks of `plan` for a view laid out as `g`, in the palette's colours of the moment, for a
    // device of `scale` pixels a point. GUI thread only.
    static ZEVItemMarksImage image(const ZEVItemDrawPlan& plan, const ZEVItemDrawGeometry& g,
                                   const ZEVItemPalette& palette, qreal scale);
    // How many images were drawn since the program started.
    static int renders();
};

// One view's marks image, kept from one paint to the next as its title's image is: a paint that
// finds the same marks, in the same colours, shadow, size and scale, blits the image it holds
// without looking it up, and the view keeps it until the paint's blits are drawn.
class ZEVItemKeptMarks {
public:
    // The marks for the paint under way.
    const ZEVItemMarksImage& take(const ZEVItemDrawPlan& plan, const ZEVItemDrawGeometry& g,
                                  const ZEVItemPalette& palette, qreal scale);
    // The image's size in pixels and its pixel ratio, read without the image.
    QSize pixels() const { return pixels_; }
    qreal ratio() const { return ratio_; }

private:
    bool holds(const ZEVItemDrawPlan& plan, const ZEVItemDrawGeometry& g, const ZEVItemPalette& palette,
               const ZEVShadowStyle& shadow, qreal scale) const;

    std::vector<ZEVDrawOp> ops_;
    std::vector<QColor> colours_;
    ZEVShadowStyle shadow_;
    QSizeF size_;
    qreal scale_ = 0;
    ZEVItemMarksImage marks_;
    QSize pixels_;
    qreal ratio_ = 1;
};

} // namespace tallomer
