/*
 * Builds and shares the raster image of an Object view's marks. image() builds a key from
 * everything the painting reads and returns the shared kept image on a hit. On a miss it measures
 * the area the marks and their shadows touch, paints them with ZEVItemPainter into an image whose
 * corner sits on a device pixel, and stores it. ZEVItemKeptMarks sits in front of image() for each
 * view: it compares a request with its last one field by field and, when they match, returns its
 * own copy without building a key.
 */
#include "objects/drawing/ZEVItemMarks.h"

#include "space/desk/ZEVDeskGeometry.h"
#include "widgets/ZEVKeptDrawings.h"

#include <QByteArray>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace tallomer {

namespace {

// Goes up only when image() actually paints, on a miss; renders() reports it.
int renderCount = 0;

template <typename T>
void put(QByteArray& key, const T& value)
{
    // The value's raw bytes, so two keys are equal only when every value is the same byte for
    // byte.
    key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Everything the drawing reads: the operations with the colours their roles have now, the
// shadow, the layout's size and the scale. A change of any of them is another image.
QByteArray keyFor(const ZEVItemDrawPlan& plan, const ZEVItemDrawGeometry& g, const ZEVItemPalette& palette,
                  const ZEVShadowStyle& shadow, qreal scale)
{
    QByteArray key;
    key.reserve(64 + int(plan.ops.size()) * 48);
    put(key, scale);
    put(key, g.viewSize.width());
    put(key, g.viewSize.height());
    put(key, shadow.offset.x());
    put(key, shadow.offset.y());
    put(key, shadow.blur);
    // Colours go in as 64-bit RGBA, and for each op it is the palette's colour at this moment, so
    // recolouring a role gives a new key even though the op itself is unchanged.
    put(key, shadow.colour.rgba64());
    for (const ZEVDrawOp& op : plan.ops) {
        put(key, std::uint8_t(op.kind));
        put(key, std::uint8_t(op.shape));
        put(key, std::uint8_t(op.dash));
        put(key, std::uint8_t(op.shadow));
        put(key, op.width);
        put(key, op.dashPhase);
        put(key, palette.colour(op.colour).rgba64());
    }
    return key;
}

// The points the marks may touch, in the view's Qt coordinates: each shape with half its pen and
// its antialiasing, and each shadow's image where it is drawn.
QRectF touchedBy(const ZEVItemDrawPlan& plan, const ZEVItemDrawGeometry& g, const ZEVItemPalette& palette,
                 const ZEVShadowStyle& shadow)
{
    const QTransform flip = qtFlip(g.viewSize.height());
    // The offset is the difference of two mapped points, so it gets the flip's direction but not
    // its translation.
    const QPointF shadowOffset = flip.map(shadow.offset) - flip.map(QPointF(0, 0));
    QRectF area;
    for (const ZEVDrawOp& op : plan.ops) {
        const QPainterPath path = flip.map(ZEVItemPainter::shape(op.shape, g));
        // A stroke reaches half its width beyond the path, plus 1 for antialiasing: a width of 3
        // grows the bounds by 2.5 on each side.
        const double pen = op.kind == ZEVDrawOp::Kind::Stroke ? op.width / 2 : 0;
        area |= path.boundingRect().adjusted(-pen - 1, -pen - 1, pen + 1, pen + 1);
        if (op.shadow) {
            QPainterPath silhouette = path;
            // A stroked op's shadow comes from the outline of its stroke at the op's width, not
            // from the path's inside.
            if (op.kind == ZEVDrawOp::Kind::Stroke)
                silhouette = QPainterPathStroker(
                                 QPen(palette.colour(op.colour), op.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin))
                                 .createStroke(path);
            const ZEVShadowImage s = ZEVShadowCache::shared().shadowFor(silhouette, shadow.blur, shadow.colour);
            area |= QRectF(s.origin + shadowOffset, QSizeF(s.image.size())).adjusted(-1, -1, 1, 1);
        }
    }
    return area;
}

// A few dozen looks and sizes on an ordinary desk.
ZEVKeptDrawings::Kind<ZEVItemMarksImage>& images()
{
    static ZEVKeptDrawings::Kind<ZEVItemMarksImage> kind;
    return kind;
}

} // namespace

ZEVItemMarksImage ZEVItemMarks::image(const ZEVItemDrawPlan& plan, const ZEVItemDrawGeometry& g,
                                      const ZEVItemPalette& palette, qreal scale)
{
    // With no ops, or a scale that is zero, negative or NaN, the result is an empty image with a
    // null QImage.
    if (plan.ops.empty() || !(scale > 0))
        return {};
    const ZEVShadowStyle shadow = palette.itemShadow();
    const QByteArray key = keyFor(plan, g, palette, shadow, scale);
    if (const ZEVItemMarksImage* hit = images().find(key))
        return *hit;
    const QRectF area = touchedBy(plan, g, palette, shadow);
    ZEVItemMarksImage marks;
    // The origin is rounded down to a whole device pixel: at scale 2, left -3.3 becomes
    // floor(-6.6) / 2 = -3.5.
    marks.origin = QPointF(std::floor(area.left() * scale) / scale, std::floor(area.top() * scale) / scale);
    // The size runs from that origin to the far edge, rounded up, with at least 1 pixel: right
    // 10.2 from -3.5 at scale 2 is ceil(27.4) = 28 pixels.
    const QSize pixels(std::max(1, int(std::ceil((area.right() - marks.origin.x()) * scale))),
                       std::max(1, int(std::ceil((area.bottom() - marks.origin.y()) * scale))));
    marks.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    marks.image.fill(Qt::transparent);
    marks.image.setDevicePixelRatio(scale);
    {
        QPainter p(&marks.image);
        // Because the ratio was set before the painter opened, Qt scales the painting by it, so
        // this translation is in points.
        p.translate(-marks.origin);
        ZEVItemPainter::paint(p, plan, g, palette);
    }
    ++renderCount;
    images().keep(key, std::make_shared<const ZEVItemMarksImage>(marks), ZEVKeptDrawings::bytesOf(marks.image));
    return marks;
}

int ZEVItemMarks::renders() { return renderCount; }

// The ops are compared as equal first, which also makes colours_ the same length as plan.ops for
// the loop. Colours are checked separately because a palette change can resolve the same roles to
// other colours.
bool ZEVItemKeptMarks::holds(const ZEVItemDrawPlan& plan, const ZEVItemDrawGeometry& g, const ZEVItemPalette& palette,
                             const ZEVShadowStyle& shadow, qreal scale) const
{
    if (scale != scale_ || g.viewSize != size_ || plan.ops != ops_ || shadow.offset != shadow_.offset ||
        shadow.blur != shadow_.blur || shadow.colour != shadow_.colour)
        return false;
    for (std::size_t i = 0; i < ops_.size(); ++i)
        if (palette.colour(ops_[i].colour) != colours_[i])
            return false;
    return true;
}

const ZEVItemMarksImage& ZEVItemKeptMarks::take(const ZEVItemDrawPlan& plan, const ZEVItemDrawGeometry& g,
                                                const ZEVItemPalette& palette, qreal scale)
{
    const ZEVShadowStyle shadow = palette.itemShadow();
    if (holds(plan, g, palette, shadow, scale))
        return marks_;
    // A miss still goes through the shared images, so an image painted for another view can be
    // reused; the inputs are then recorded for the next holds().
    marks_ = ZEVItemMarks::image(plan, g, palette, scale);
    ops_ = plan.ops;
    colours_.clear();
    for (const ZEVDrawOp& op : ops_)
        colours_.push_back(palette.colour(op.colour));
    shadow_ = shadow;
    size_ = g.viewSize;
    scale_ = scale;
    // Kept so that pixels() and ratio() can answer without reading the image.
    pixels_ = marks_.image.size();
    ratio_ = marks_.image.devicePixelRatio();
    return marks_;
}

} // namespace tallomer
