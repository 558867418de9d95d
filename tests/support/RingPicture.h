#pragma once
// A picture clear in its middle: what lies below a view showing it must be drawn too.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace tallomer::test {

// A square of `size` pixels, transparent but for a ring of `color`, `width` pixels wide, drawn
// `inset` pixels inside its edges.
inline QImage ringPicture(int size, const QColor& color, int width, int inset)
{
    QImage ring(size, size, QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::transparent);
    QPainter p(&ring);
    p.setPen(QPen(color, width));
    p.drawEllipse(QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
    return ring;
}

} // namespace tallomer::test
