#pragma once
// How a table draws a presence interval ("lego"): its rounded body filled, then outlined. The
// legos are kept drawn from one paint to the next and blitted: each frame of a panel's slide and
// each move of a lasso under the selection list draws the same ones again, and an antialiased
// outline costs a couple of hundred instructions a pixel. They are kept with the program's other
// kept drawings, under one budget.

#include "widgets/ZEVKeptDrawings.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace tallomer {

// The lego at `rect` (the painter's coordinates) as the table draws it.
void ZEVDrawLego(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& stroke, double strokeWidth);

// The same drawn anew, never from what is kept: what the kept drawings must match.
void ZEVDrawLegoAnew(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& stroke, double strokeWidth);

// How many drawings are kept now, and their bytes; the bytes never pass `ZEVLegoKeptBytesMost`, the
// budget the legos share with every other kept drawing.
int ZEVLegosKept();
qint64 ZEVLegoKeptBytes();
constexpr qint64 ZEVLegoKeptBytesMost = ZEVKeptDrawings::kBudget;
// A lego whose drawing would take more is drawn anew each time: kept, a few would crowd out the rest.
constexpr qint64 ZEVLegoDrawingBytesMost = 2 * 1024 * 1024;

} // namespace tallomer
