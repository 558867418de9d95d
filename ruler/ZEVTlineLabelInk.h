#pragma once
// The strip's labels drawn from text shaped once per title. A cursor's move repaints the strip
// at every step while the same few titles slide along it, and laying a title out again for each
// paint costs more than drawing it. Each label lands on the very pixels
// QPainter::drawText(rect, Qt::AlignCenter, title) gives: one line, its top on a whole pixel of
// the layout, centred on both axes, clipped to the rectangle where it sticks out.

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QStaticText>
#include <QString>

class QPainter;

namespace tallomer {

class ZEVTlineLabelInk {
public:
    // Draws `title` centred in `rect` with the painter's font and pen.
    void draw(QPainter& p, const QRectF& rect, const QString& title);
    std::size_t shapedCount() const { return std::size_t(shaped_.size()); }

    // Titles kept at most: a zoom down to minutes brings a new title at every mark, and a strip
    // holds a few dozen at once.
    static constexpr int kMostKept = 512;

private:
    struct Shaped {
        QStaticText text;
        double advance = 0; // what centres the line
        double natural = 0; // what it covers, for the clip
        double height = 0;
    };
    const Shaped& shape(const QString& title);

    QFont font_; // the one every kept shape was made with
    QHash<QString, Shaped> shaped_;
};

} // namespace tallomer
