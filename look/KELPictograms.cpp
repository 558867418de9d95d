#include "look/KELPictograms.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>

#include <map>

namespace tallomer {

namespace {

// The image kept under `key`, drawn by `draw` on its first asking with antialiasing on.
template <typename Draw>
QIcon pictogram(const QString& key, Draw draw)
{
    static std::map<QString, QIcon> cache;
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    {
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        draw(g);
    }
    QIcon icon(p);
    cache.emplace(key, icon);
    return icon;
}

// The frames fill a ring clockwise, one twelfth a frame, as the press nears a save.
void drawFrame(QPainter& g, int i)
{
    const QRectF r(5, 5, 22, 22);
    g.setPen(QPen(QColor(90, 90, 90), 2));
    g.drawEllipse(r);
    QPainterPath arc;
    arc.moveTo(r.center());
    arc.arcTo(r, 90, -30.0 * i);
    arc.closeSubpath();
    g.fillPath(arc, QColor(60, 120, 220));
}

void drawKind(QPainter& g, const QString& name)
{
    if (name == QLatin1String("preset_empty.tiff")) {
        g.setPen(QPen(QColor(120, 120, 120), 2, Qt::DotLine));
        g.drawEllipse(QRectF(8, 8, 16, 16));
    } else if (name == QLatin1String("home.tiff")) {
        QPainterPath maison;
        maison.moveTo(16, 5);
        maison.lineTo(28, 16);
        maison.lineTo(24, 16);
        maison.lineTo(24, 27);
        maison.lineTo(8, 27);
        maison.lineTo(8, 16);
        maison.lineTo(4, 16);
        maison.closeSubpath();
        g.fillPath(maison, QColor(235, 19, 42));
    } else if (name == QLatin1String("now.tiff")) {
        g.setBrush(QColor(235, 19, 42));
        g.setPen(Qt::NoPen);
        g.drawRect(QRectF(14, 4, 4, 24));
        g.drawEllipse(QRectF(10, 4, 12, 8));
    } else if (name == QLatin1String("search.tiff")) {
        // The Search cursor's own orange, as its button and its line on the strip show it.
        g.setBrush(QColor(255, 138, 10));
        g.setPen(Qt::NoPen);
        g.drawRect(QRectF(14, 4, 4, 24));
        g.drawEllipse(QRectF(10, 4, 12, 8));
    } else if (name == QLatin1String("ruler.pdf")) {
        // Drawn at 15 x 15 points in the middle of the button.
        g.setPen(QPen(Qt::black, 1.5));
        g.setBrush(QColor(250, 240, 200));
        g.drawRect(QRectF(8.5, 12.5, 15, 7));
        for (int i = 0; i < 4; ++i)
            g.drawLine(QPointF(11 + i * 3.3, 12.5), QPointF(11 + i * 3.3, i % 2 ? 15 : 17));
    }
}

// The kind's sign in white on the tile (26 x 26 from (3, 3)). The narrow bar shows the images
// alone, and two kinds share an initial (Contacts, Channels), so each kind has a drawing of its
// own; a kind without one keeps its initial.
bool drawEntitySign(QPainter& g, const QString& name)
{
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::white);
    if (name == QLatin1String("Files")) {
        // A sheet with its corner folded, and lines of text.
        QPainterPath sheet;
        sheet.moveTo(10, 7);
        sheet.lineTo(18, 7);
        sheet.lineTo(23, 12);
        sheet.lineTo(23, 25);
        sheet.lineTo(10, 25);
        sheet.closeSubpath();
        g.drawPath(sheet);
        g.setBrush(QColor(90, 90, 90));
        g.drawPolygon(QPolygonF({QPointF(18, 7), QPointF(18, 12), QPointF(23, 12)}));
        for (int y : {15, 18, 21})
            g.drawRect(QRectF(12.5, y, 8, 1.2));
        return true;
    }
    if (name == QLatin1String("Contacts")) {
        // A head and shoulders.
        g.drawEllipse(QPointF(16, 12), 4.5, 4.5);
        QPainterPath shoulders;
        shoulders.moveTo(7.5, 26);
        shoulders.cubicTo(7.5, 18, 24.5, 18, 24.5, 26);
        shoulders.closeSubpath();
        g.drawPath(shoulders);
        return true;
    }
    if (name == QLatin1String("Images")) {
        // A framed landscape: a sun over two hills.
        g.setPen(QPen(Qt::white, 2));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(7, 9, 18, 14));
        g.setPen(Qt::NoPen);
        g.setBrush(Qt::white);
        g.drawEllipse(QPointF(20.5, 13), 2, 2);
        g.drawPolygon(QPolygonF({QPointF(8, 22), QPointF(13, 15), QPointF(17, 19), QPointF(19, 17), QPointF(24, 22)}));
        return true;
    }
    if (name == QLatin1String("Channels")) {
        // Three desks stacked one behind the other.
        for (int i = 2; i >= 0; --i) {
            g.setBrush(i == 0 ? QColor(Qt::white) : QColor(255, 255, 255, 150 - 50 * i));
            g.drawRoundedRect(QRectF(7 + 3 * i, 13 - 3 * i, 14, 11), 1.5, 1.5);
        }
        return true;
    }
    return false;
}

} // namespace

QIcon KELPictograms::rulerImage(const QString& name)
{
    return pictogram(name, [&name](QPainter& g) {
        if (name.startsWith(QLatin1String("preset_")) && name.endsWith(QLatin1String(".pdf")))
            drawFrame(g, name.mid(7, 2).toInt());
        else
            drawKind(g, name);
    });
}

QIcon KELPictograms::entityImage(const QString& name)
{
    // Kept under its image name, apart from the ruler's names, which all end with their extension.
    return pictogram(QLatin1String("Entity") + name + QLatin1String("32"), [&name](QPainter& g) {
        QPainterPath tile;
        tile.addRoundedRect(QRectF(3, 3, 26, 26), 5, 5);
        g.fillPath(tile, QColor(90, 90, 90));
        if (!drawEntitySign(g, name)) {
            g.setPen(Qt::white);
            QFont f = g.font();
            f.setBold(true);
            f.setPixelSize(17);
            g.setFont(f);
            g.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, name.left(1));
        }
    });
}

} // namespace tallomer
