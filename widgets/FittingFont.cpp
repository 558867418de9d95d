/*
 * Shrinks a font until a test accepts it, for text that must fit a fixed box. fontFitting tries
 * the font, then each smaller pixel size; the height and box functions supply their tests, and the
 * two tool button functions measure the title room to pass as those limits.
 */
#include "widgets/FittingFont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace tallomer {

namespace {

constexpr int kSmallestPixels = 6;

int frameWidth(const QToolButton& button)
{
    return button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
}

} // namespace

QFont fontFitting(const QFont& font, const std::function<bool(const QFont&)>& fits)
{
    if (fits(font))
        return font;
    QFont f = font;
    // Starts from the font's actual pixel size, even when it is set in points: at 13 pixels it
    // tries 12, 11 and so on down to 6.
    for (int px = QFontInfo(font).pixelSize() - 1; px >= kSmallestPixels; --px) {
        f.setPixelSize(px);
        if (fits(f))
            return f;
    }
    // No size down to 6 passed, so the smallest is given even though it fails the test.
    f.setPixelSize(kSmallestPixels);
    return f;
}

QFont fontFittingHeight(const QFont& font, int height)
{
    return fontFitting(font, [height](const QFont& f) { return QFontMetrics(f).height() <= height; });
}

QFont fontFittingBox(const QFont& font, const QString& text, int width, int height)
{
    return fontFitting(font, [&](const QFont& f) {
        const QFontMetrics m(f);
        return m.height() <= height && m.horizontalAdvance(text) <= width;
    });
}

int toolButtonTitleWidth(const QToolButton& button)
{
    // The style's tool button label: the picture's width and 4 pixels of margin before the title;
    // a pressed button's contents shift right.
    const int shift = button.style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, nullptr, &button);
    return std::max(0, button.width() - 2 * frameWidth(button) - button.iconSize().width() - 4 - shift);
}

int toolButtonTitleHeight(const QToolButton& button)
{
    const int shift = button.style()->pixelMetric(QStyle::PM_ButtonShiftVertical, nullptr, &button);
    return std::max(0, button.height() - 2 * frameWidth(button) - shift);
}

} // namespace tallomer
