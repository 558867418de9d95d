/*
 * Draws strip labels from a per-font cache of shaped titles. Text with line breaks or tabs goes
 * straight to drawText. Any other title is shaped once, centred by its advance, and clipped only
 * when its natural extent leaves the rectangle.
 */
#include "ruler/ZEVTlineLabelInk.h"

#include <QPainter>
#include <QTextLayout>

namespace tallomer {

const ZEVTlineLabelInk::Shaped& ZEVTlineLabelInk::shape(const QString& title)
{
    if (auto it = shaped_.constFind(title); it != shaped_.constEnd())
        return *it;
    // When the cache is full it is emptied whole, not one entry at a time, and refills title by
    // title.
    if (shaped_.size() >= kMostKept)
        shaped_.clear();
    // Measured as drawText lays out a line of unbounded width.
    QTextLayout layout(title, font_);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    Shaped s;
    if (line.isValid()) {
        // No label reaches this width, so the title always stays on one line.
        line.setLineWidth(1e6);
        s.advance = line.horizontalAdvance();
        s.natural = line.naturalTextWidth();
        s.height = line.height();
    }
    layout.endLayout();
    s.text = QStaticText(title);
    s.text.setTextFormat(Qt::PlainText);
    s.text.setPerformanceHint(QStaticText::AggressiveCaching);
    return *shaped_.insert(title, std::move(s));
}

void ZEVTlineLabelInk::draw(QPainter& p, const QRectF& rect, const QString& title)
{
    if (title.isEmpty())
        return;
    // Lines and tabs drawText lays out its own way.
    if (title.contains(QLatin1Char('\n')) || title.contains(QLatin1Char('\t'))) {
        p.drawText(rect, Qt::AlignCenter, title);
        return;
    }
    // Shapes measured with another font no longer fit, so all of them are dropped.
    if (p.font() != font_) {
        font_ = p.font();
        shaped_.clear();
    }
    const Shaped& s = shape(title);
    const QPointF at(rect.x() + (rect.width() - s.advance) / 2, rect.y() + (rect.height() - s.height) / 2);
    // For example, a title 120 wide in a rectangle 100 wide starts 10 to its left. Only such a
    // title gets a clip, saved and restored around the draw.
    const bool clip = !rect.contains(QRectF(rect.x() + (rect.width() - s.natural) / 2, at.y(), s.natural, s.height));
    if (clip) {
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
    }
    p.drawStaticText(at, s.text);
    if (clip)
        p.restore();
}

} // namespace tallomer
