#pragma once
// How wide a widget's ink is drawn: the span of the pixels that differ from its background's
// colour, taken at its top left corner. A text shown with its markup taken as formatting loses the
// width of its brackets, which its characters' advance alone does not tell.

#include <QImage>
#include <QWidget>

#include <algorithm>

namespace tallomer::test {

inline int drawnWidth(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    const QRgb ground = image.pixel(0, 0);
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != ground) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right - left + 1;
}

} // namespace tallomer::test
