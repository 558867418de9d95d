#include "widgets/ZEVWarningLabel.h"

#include <QEvent>
#include <QPalette>

#include <cmath>

namespace tallomer {

namespace {

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double ZEVContrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ZEVWarningTextColor(const QColor& ground)
{
    const QColor dark(176, 0, 0), light(255, 128, 128);
    return ZEVContrastRatio(dark, ground) >= ZEVContrastRatio(light, ground) ? dark : light;
}

ZEVWarningLabel::ZEVWarningLabel(QWidget* parent) : QLabel(parent) { takeWarningColor(); }

void ZEVWarningLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        takeWarningColor();
}

void ZEVWarningLabel::takeWarningColor()
{
    // The ground is the label's own window colour, which it takes from the dialog and the desktop;
    // setting the same red again would only send another palette change.
    const QColor red = ZEVWarningTextColor(palette().color(QPalette::Window));
    if (palette().color(QPalette::WindowText) == red)
        return;
    QPalette p = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::WindowText, red);
    setPalette(p);
}

} // namespace tallomer
