#include "inspectors/table/ZEVLegoPaint.h"

#include "widgets/ZEVKeptDrawings.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <memory>

namespace tallomer {

namespace {

// Room around the rectangle for the outline's half width and its antialiased edge.
constexpr int kMarge = 2;

// A lego's drawing is the same wherever it falls on whole pixels: what sets it is its size, where
// it falls within a pixel, its colours, outline width and the device's pixel ratio.
auto cle(const QRectF& local, const QColor& fill, const QColor& stroke, double strokeWidth, double ratio)
{
    return ZEVKeptDrawings::lookOf(local.x(), local.y(), local.width(), local.height(), strokeWidth, ratio,
                                   fill.rgba64(), stroke.rgba64());
}

ZEVKeptDrawings::Kind<QImage>& gardees()
{
    static ZEVKeptDrawings::Kind<QImage> kind;
    return kind;
}

} // namespace

void ZEVDrawLegoAnew(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& stroke, double strokeWidth)
{
    QPainterPath path;
    path.addRoundedRect(rect, 5.5, 5.5);
    p.fillPath(path, fill);
    p.strokePath(path, QPen(stroke, strokeWidth));
}

void ZEVDrawLego(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& stroke, double strokeWidth)
{
    const QTransform t = p.worldTransform();
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // A blit lands pixel for pixel only on whole device pixels, the drawing antialiased as the
    // table's painter is: anything else is drawn anew.
    const bool entier = t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
                        t.dy() == std::floor(t.dy()) && ratio == std::floor(ratio) && ratio >= 1.0;
    if (!entier || !(p.renderHints() & QPainter::Antialiasing) || !rect.isValid() ||
        !std::isfinite(rect.x() + rect.y() + rect.width() + rect.height()) || strokeWidth > kMarge ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0) {
        ZEVDrawLegoAnew(p, rect, fill, stroke, strokeWidth);
        return;
    }
    const QPointF origine(std::floor(rect.x()) - kMarge, std::floor(rect.y()) - kMarge);
    const QRectF local = rect.translated(-origine);
    const QSize taille(int(std::ceil((local.right() + kMarge) * ratio)),
                       int(std::ceil((local.bottom() + kMarge) * ratio)));
    const qint64 octets = qint64(taille.width()) * taille.height() * 4;
    if (octets > ZEVLegoDrawingBytesMost) {
        ZEVDrawLegoAnew(p, rect, fill, stroke, strokeWidth);
        return;
    }
    const auto k = cle(local, fill, stroke, strokeWidth, ratio);
    const QByteArrayView vue(k.data(), qsizetype(k.size()));
    const QImage* image = gardees().find(vue);
    if (!image) {
        auto dessin = std::make_shared<QImage>(taille, QImage::Format_ARGB32_Premultiplied);
        dessin->setDevicePixelRatio(ratio);
        dessin->fill(Qt::transparent);
        {
            QPainter q(dessin.get());
            q.setRenderHint(QPainter::Antialiasing);
            ZEVDrawLegoAnew(q, local, fill, stroke, strokeWidth);
        }
        image = dessin.get();
        if (!gardees().keep(vue, dessin, octets)) {
            ZEVDrawLegoAnew(p, rect, fill, stroke, strokeWidth);
            return;
        }
    }
    p.drawImage(origine, *image);
}

int ZEVLegosKept() { return gardees().count(); }

qint64 ZEVLegoKeptBytes() { return gardees().bytes(); }

} // namespace tallomer
