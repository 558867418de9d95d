/*
 * Turns a sticker code, or an Object's option bits, into a sticker name, and draws each name as a
 * round coloured badge with a white mark. imageNamed draws a name's badge the first time it is
 * asked for at a pixel density, and keeps it in one cache shared by every caller. nameForCode and
 * imageNamed agree only through the name strings, so a name added to one needs the same spelling
 * in the other.
 */
#include "objects/view/ZEVItemStickers.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace tallomer::ZEVItemStickers {

QString nameForCode(int code, ZEVItemOption o)
{
    // A code must equal exactly one constant: a combined code such as 3 (copy and forbid) matches
    // no case and gets no sticker.
    switch (code) {
    // Code 0 leaves the switch and falls through to the option rules below.
    case kForOptions:
        break;
    case kCopy:
        return QStringLiteral("ZEVItemStickerCopy");
    case kForbid:
        return QStringLiteral("ZEVItemStickerForbid");
    case kError:
        return QStringLiteral("ZEVItemStickerError");
    case kWarning:
        return QStringLiteral("ZEVItemStickerWarning");
    case kNotFound:
        return QStringLiteral("ZEVItemStickerNotFound");
    case kDownloading:
        return QStringLiteral("ZEVItemStickerDownloading");
    case kMove:
        return QStringLiteral("ZEVItemStickerMove");
    case kZevp:
        return QStringLiteral("ZEVItemStickerZevp");
    default:
        return {};
    }
    struct Rule {
        ZEVItemOption mask;
        const char* name;
    };
    // Order is priority: the first rule whose mask shares a bit with the options wins. With both
    // ZEVOPTION_ERROR and ZEVOPTION_MOVING set, the result is ZEVItemStickerMove, because moving
    // comes first.
    static const Rule rules[] = {
        {ZEVOPTION_NOT_FOUND, "ZEVItemStickerNotFound"},
        {ZEVOPTION_DOWNLOADING, "ZEVItemStickerDownloading"},
        {ZEVOPTION_MOVING, "ZEVItemStickerMove"},
        {ZEVOPTION_COPYING | ZEVOPTION_DUPLICATING, "ZEVItemStickerCopy"},
        {ZEVOPTION_ERROR, "ZEVItemStickerError"},
        {ZEVOPTION_HOLD_BY_ZEV_FOLDER, "ZEVItemStickerZevFolder"},
        {ZEVOPTION_HOLD_BY_EXTERN, "ZEVItemStickerExternalDrive"},
        {ZEVOPTION_HOLD_BY_TRASH, "ZEVItemStickerTrash"},
        {ZEVOPTION_HOLD_BY_SYSTEM, "holdBySystem"},
    };
    for (const Rule& r : rules)
        if (o & r.mask)
            return QString::fromLatin1(r.name);
    return {};
}

namespace {

// A round badge of a colour with a white mark drawn by `mark` on a 32-point square.
// With `ratio` pixels a point, told to the image, so that a dense screen shows it at 32 points sharp.
template <class Mark>
QImage badge(double ratio, const QColor& fill, Mark mark)
{
    // The side in device pixels, e.g. ratio 1.5 gives 48; setting the image's pixel ratio below
    // lets the painter keep working in 32-point coordinates.
    const int side = int(std::lround(32 * ratio));
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(ratio);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(fill);
    // A 26-point disc inset by 3 points, which leaves room for the 2-point white rim inside the
    // 32-point square.
    p.drawEllipse(QRectF(3, 3, 26, 26));
    // The mark's pen is set after the disc and its brush is cleared, so `mark` draws only white
    // strokes on top.
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    mark(p);
    return img;
}

QImage draw(const QString& name, double ratio)
{
    const QPointF c(16, 16);
    if (name == QLatin1String("ZEVItemStickerCopy"))
        return badge(ratio, QColor(40, 170, 60), [&](QPainter& p) {
            p.drawLine(QPointF(16, 10), QPointF(16, 22));
            p.drawLine(QPointF(10, 16), QPointF(22, 16));
        });
    if (name == QLatin1String("ZEVItemStickerForbid"))
        return badge(ratio, QColor(200, 30, 30), [&](QPainter& p) { p.drawLine(QPointF(10, 16), QPointF(22, 16)); });
    // Error and warning share the same mark and differ only in colour.
    if (name == QLatin1String("ZEVItemStickerError"))
        return badge(ratio, QColor(200, 30, 30), [&](QPainter& p) {
            p.drawLine(QPointF(16, 9), QPointF(16, 18));
            p.drawPoint(QPointF(16, 22.5));
        });
    if (name == QLatin1String("ZEVItemStickerWarning"))
        return badge(ratio, QColor(230, 160, 0), [&](QPainter& p) {
            p.drawLine(QPointF(16, 9), QPointF(16, 18));
            p.drawPoint(QPointF(16, 22.5));
        });
    if (name == QLatin1String("ZEVItemStickerNotFound"))
        return badge(ratio, QColor(120, 120, 120), [&](QPainter& p) {
            QPainterPath q;
            q.moveTo(12, 12);
            q.cubicTo(12, 7, 20, 7, 20, 12);
            q.cubicTo(20, 15, 16, 15, 16, 19);
            p.drawPath(q);
            p.drawPoint(QPointF(16, 23));
        });
    if (name == QLatin1String("ZEVItemStickerDownloading"))
        return badge(ratio, QColor(30, 110, 220), [&](QPainter& p) {
            p.drawLine(QPointF(16, 9), QPointF(16, 22));
            p.drawLine(QPointF(11, 17), QPointF(16, 22));
            p.drawLine(QPointF(21, 17), QPointF(16, 22));
        });
    if (name == QLatin1String("ZEVItemStickerMove"))
        return badge(ratio, QColor(30, 110, 220), [&](QPainter& p) {
            p.drawLine(QPointF(9, 16), QPointF(22, 16));
            p.drawLine(QPointF(17, 11), QPointF(22, 16));
            p.drawLine(QPointF(17, 21), QPointF(22, 16));
        });
    if (name == QLatin1String("ZEVItemStickerZevp"))
        return badge(ratio, QColor(235, 19, 42), [&](QPainter& p) { p.drawEllipse(c, 5, 5); });
    if (name == QLatin1String("ZEVItemStickerZevFolder"))
        return badge(ratio, QColor(90, 140, 200), [&](QPainter& p) { p.drawRect(QRectF(10, 12, 12, 9)); });
    if (name == QLatin1String("ZEVItemStickerExternalDrive"))
        return badge(ratio, QColor(110, 110, 110), [&](QPainter& p) {
            p.drawRoundedRect(QRectF(9, 12, 14, 8), 2, 2);
        });
    if (name == QLatin1String("ZEVItemStickerTrash"))
        return badge(ratio, QColor(110, 110, 110), [&](QPainter& p) {
            p.drawLine(QPointF(10, 11), QPointF(22, 11));
            p.drawRect(QRectF(12, 12, 8, 10));
        });
    if (name == QLatin1String("holdBySystem"))
        return badge(ratio, QColor(60, 60, 60), [&](QPainter& p) {
            p.drawRoundedRect(QRectF(11, 15, 10, 8), 1, 1);
            p.drawArc(QRectF(12.5, 9, 7, 9), 0, 180 * 16);
        });
    // An unknown name gives a null image, which imageNamed caches like any other.
    return {};
}

} // namespace

QImage imageNamed(const QString& name) { return imageNamed(name, 1.0); }

QImage imageNamed(const QString& name, double pixelsPerPoint)
{
    // A non-positive or non-finite density falls back to 1, and a very high one is capped at 8,
    // which keeps any badge at or below 256 pixels on a side.
    const double ratio = pixelsPerPoint > 0 && std::isfinite(pixelsPerPoint) ? std::min(pixelsPerPoint, 8.0) : 1.0;
    // Drawn once each for a screen: every view of the run shares them.
    static std::map<std::pair<QString, int>, QImage> cache;
    // The density is rounded to thousandths for the key, e.g. 1.25 becomes 1250. Two densities
    // within half a thousandth share one image, drawn at whichever density was asked for first.
    const std::pair<QString, int> key(name, int(std::lround(ratio * 1000)));
    auto it = cache.find(key);
    // Entries are only ever added, so the cache grows by one image for each new pair of name and
    // density.
    if (it == cache.end())
        it = cache.emplace(key, draw(name, ratio)).first;
    return it->second;
}

} // namespace tallomer::ZEVItemStickers
