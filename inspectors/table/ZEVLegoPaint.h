#pragma once
// How a table draws a presence interval ("lego"): its rounded body filled, then outlined. The
// legos are kept drawn from one paint to the next and blitted: each frame of a panel's slide and
// each move of a lasso under the selection list draws the same ones again, and an antialiased
// outline costs a couple of hundred instructions a pixel.

#include <QColor>
#include <QRectF>

class QPainter;

namespace tallomer {

// The lego at `rect` (the painter's coordinates) as the table draws it.
void ZEVDrawLego(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& stroke, double strokeWidth);

// The same drawn anew, never from what is kept: what the kept drawings must match.
void ZEVDrawLegoAnew(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& stroke, double strokeWidth);

// How many drawings are kept now, and their bytes; the bytes never pass `ZEVLegoKeptBytesMost`.
int ZEVLegosKept();
qint64 ZEVLegoKeptBytes();
constexpr qint64 ZEVLegoKeptBytesMost = 8 * 1024 * 1024;

} // namespace tallomer
