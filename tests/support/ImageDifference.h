#pragma once
// How far apart two drawings of one thing are, a channel at a time: drawn two ways, they may
// round a blend to neighbouring values, which a bound on the worst channel allows and no more.

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace tallomer::test {

// The largest difference of any channel, alpha too, between two pixels.
inline int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// The largest difference of any channel between two images of one size.
inline int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            most = std::max(most, channelDifference(a.pixel(x, y), b.pixel(x, y)));
    return most;
}

} // namespace tallomer::test
