#include "widgets/ZEVMixedMark.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>

namespace tallomer {

QIcon ZEVMixedMark()
{
    // Drawn for one, two and three pixels a point: a dash of 16 pixels alone is stretched, blurred,
    // in the menus of a dense screen.
    QIcon icon;
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    for (const int ratio : {1, 2, 3}) {
        QPixmap p(16 * ratio, 16 * ratio);
        p.setDevicePixelRatio(ratio);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setPen(QPen(ink, 2));
        painter.drawLine(4, 8, 12, 8);
        painter.end();
        icon.addPixmap(p);
    }
    return icon;
}

} // namespace tallomer
