/*
 * Renders background pictures, from the first page of a PDF or from a raster file, into images
 * sized for a desk frame, a scale word and the screen's pixels a point. Each render function
 * builds a Source, which opens the file once to learn its size and to refuse what cannot or should
 * not be read. It then asks that Source to draw a part of itself into an output size in pixels. A
 * failed Source gives a render that carries only its error. The size choices (ZEVBackImageSize,
 * ZEVChannelImageCrop) are plain arithmetic that the render functions share.
 */
#include "space/background/ZEVBackImageRenderer.h"

#include "platform/files/PlainFile.h"
#include "platform/pasteboard/BoundedImage.h"
#include "platform/thumbs/Thumbnails.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

#if __has_include(<QtPdf/QPdfDocument>)
#include <QtPdf/QPdfDocument>
// Without QtPdf every PDF source fails with an error instead of being drawn.
#define TALLOMER_HAS_PDF 1
#else
#define TALLOMER_HAS_PDF 0
#endif

namespace tallomer {

namespace {

constexpr double kWide = 16.0 / 9.0;
constexpr double kDeskAspect = 1.6;
// Beyond this a rendering would only eat memory: no screen is that large.
constexpr double kMaxSide = 16384.0;

bool siPdf(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

// True when the picture fills the 16:9 width: a ratio of at least 16/9 with scale In, or a
// narrower one with scale Out. A ratio of 2.0 with In gives true, and 1.5 with In gives false.
bool siLargeur(double ratio, KELId scaleId)
{
    const bool wide = ratio >= kWide;
    return (wide && scaleId == kZEVScaleIn) || (!wide && scaleId == kZEVScaleOut);
}

// Rounds to whole pixels and clamps each side to 1..16384, so that a zero or huge size never
// reaches an image: 0.3 x 20000 gives 1 x 16384.
QSize entier(QSizeF s)
{
    return QSize(int(std::lround(std::clamp(s.width(), 1.0, kMaxSide))),
                 int(std::lround(std::clamp(s.height(), 1.0, kMaxSide))));
}

// A source opened by reference: its size is known, its pixels are read only when drawn. One per
// call: neither documents nor readers are shared between threads.
class Source {
public:
    explicit Source(const QString& path) : pdf_(siPdf(path))
    {
        // Every refusal leaves size_ empty and error_ set, so ok() is false and ratio() gives 0.
        if (path.isEmpty()) {
            error_ = QStringLiteral("no file");
            return;
        }
        // A named pipe or a file of /proc would hold the reader until something wrote to it.
        if (!siPlainFile(path)) {
            error_ = QStringLiteral("not a plain file");
            return;
        }
        if (pdf_) {
#if TALLOMER_HAS_PDF
            // The size is checked before the document is loaded, so an oversized PDF is never
            // parsed.
            if (QFileInfo(path).size() > thumbs::kMaxRenderedPdfBytes) {
                error_ = QStringLiteral("PDF too large");
                return;
            }
            doc_ = std::make_unique<QPdfDocument>();
            // Only page 0 is measured. A load error or an empty document leaves size_ at zero and
            // ends in "unreadable PDF".
            if (doc_->load(path) == QPdfDocument::Error::None && doc_->pageCount() > 0)
                size_ = doc_->pagePointSize(0);
            if (!(size_.width() > 0 && size_.height() > 0))
                error_ = QStringLiteral("unreadable PDF");
#else
            error_ = QStringLiteral("PDF rendering not available");
#endif
            return;
        }
        path_ = path;
        QImageReader reader(path);
        // reader.size() reads the header only. A size that is not positive means the format could
        // not tell, and the reader's own message is kept.
        const QSize s = reader.size();
        if (s.width() <= 0 || s.height() <= 0) {
            error_ = reader.errorString();
            return;
        }
        // A large photo is decoded straight to the size drawn where its format allows (as a
        // JPEG does): only what the decoder must hold whole is bounded by the memory it takes.
        const qint64 pixels = qint64(s.width()) * s.height();
        // Four bytes a pixel: 10000 x 8000 pixels gives 320,000,000 bytes, compared with
        // kMaxDecodedImageMegabytes mebibytes.
        const bool wholeTooLarge = pixels * 4 > qint64(kMaxDecodedImageMegabytes) * 1024 * 1024;
        scaledOnly_ = wholeTooLarge && reader.supportsOption(QImageIOHandler::ScaledSize) && scalesWhileReading(reader);
        // Refused: a picture too large to decode whole whose format cannot scale while reading,
        // and any picture beyond kMaxScaledDecodePixels even if it could.
        if ((wholeTooLarge && !scaledOnly_) || pixels > kMaxScaledDecodePixels) {
            error_ = QStringLiteral("picture too large");
            return;
        }
        size_ = QSizeF(s);
    }

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    QSizeF size() const { return size_; }
    double ratio() const { return ok() ? size_.width() / size_.height() : 0.0; }

    // The part of the source (in its points) drawn into an image of `out`.
    QImage draw(const QRectF& part, QSize out, QString* error) const
    {
        QImage image;
        if (pdf_) {
#if TALLOMER_HAS_PDF
            // fx and fy are output pixels per source point. The whole page is rendered at that
            // scale, then the part is cut from it. For a 600 x 400 point page drawn whole into
            // 1200 x 800, fx = fy = 2.
            const double fx = out.width() / part.width();
            const double fy = out.height() / part.height();
            const QSize page = entier(QSizeF(size_.width() * fx, size_.height() * fy));
            const QImage full = doc_->render(0, page, QPdfDocumentRenderOptions());
            if (!full.isNull())
                image = full.copy(QRectF(part.x() * fx, part.y() * fy, out.width(), out.height()).toRect());
#endif
        } else {
            QImageReader reader(path_);
            // A decode that would pass the limit reads as a null image with the reader's error.
            reader.setAllocationLimit(kMaxDecodedImageMegabytes);
            reader.setAutoTransform(true);
            // The part is widened to whole pixels and cut to the picture's bounds. When that
            // covers the whole picture, no clip is set.
            const QRect clip = part.toAlignedRect().intersected(QRect(QPoint(0, 0), size_.toSize()));
            if (scaledOnly_) {
                // Never whole: the source is read at the scale of the part drawn, then cut.
                const double fx = out.width() / part.width();
                const double fy = out.height() / part.height();
                reader.setScaledSize(entier(QSizeF(size_.width() * fx, size_.height() * fy)));
                image = reader.read();
                // The whole picture is decoded at the scaled size and cut only when the part is
                // smaller than the picture.
                if (!image.isNull() && clip != QRect(QPoint(0, 0), size_.toSize()))
                    image = image.copy(QRectF(part.x() * fx, part.y() * fy, out.width(), out.height()).toRect());
                if (image.isNull() && error)
                    *error = reader.errorString();
            } else {
                if (clip != QRect(QPoint(0, 0), size_.toSize()))
                    reader.setClipRect(clip);
                // A format that scales while reading delivers `out` directly. Otherwise the read
                // image is made true colour and smoothly scaled to exactly `out`.
                const bool scaled = scalesWhileReading(reader);
                if (scaled)
                    reader.setScaledSize(out);
                image = reader.read();
                if (!scaled && !image.isNull())
                    image = inTrueColour(std::move(image)).scaled(out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                if (image.isNull() && error)
                    *error = reader.errorString();
            }
        }
        // With an error string given, a null image never comes back with an empty reason.
        if (image.isNull() && error && error->isEmpty())
            *error = QStringLiteral("picture not rendered");
        // Readers give plain ARGB32 for a picture with an alpha channel, which the desk would
        // premultiply again at every paint of its million pixels.
        return forDrawing(std::move(image));
    }

private:
    bool pdf_;
    // Too large to decode whole, but its format decodes straight to a smaller size.
    bool scaledOnly_ = false;
    QString path_;
    QSizeF size_;
    QString error_;
#if TALLOMER_HAS_PDF
    std::unique_ptr<QPdfDocument> doc_;
#endif
};

// A render with a null image, ratio 0 and the source's reason.
ZEVBackRender echec(const Source& s)
{
    ZEVBackRender out;
    out.error = s.error();
    return out;
}

} // namespace

QSizeF ZEVBackImageSize(double ratio, double width, double height, KELId scaleId)
{
    double h = height;
    // The frame's height is capped at width / 1.6. A 1000 x 800 desk gives h = 625, then ratio 1.5
    // with In gives 937.5 x 625, and ratio 2 with In gives 1111.1 x 555.6.
    if (height > 0 && width / height < kDeskAspect)
        h = width / kDeskAspect;
    // With the ratio unknown, the capped frame itself is the size.
    if (!(ratio > 0))
        return QSizeF(width, h);
    if (siLargeur(ratio, scaleId))
        return QSizeF(kWide * h, (kWide * h) / ratio);
    return QSizeF(ratio * h, h);
}

ZEVChannelCrop ZEVChannelImageCrop(double iw, double ih, KELId scaleId)
{
    ZEVChannelCrop c;
    c.source = QRectF(0, 0, iw, ih);
    if (!(iw > 0 && ih > 0))
        return c;
    const double r = iw / ih;
    double w, h;
    // For 2000 x 1000 with In (ratio 2, wide): w = 53.33 and h = 26.67, so s = 37.5. The source is
    // cut to x 100, width 1800, the picture is 48 wide, and point.y = 1.67.
    if (siLargeur(r, scaleId)) {
        w = kZEVChannelImageHeight * kWide;
        h = w / r;
    } else {
        h = kZEVChannelImageHeight;
        w = kZEVChannelImageHeight * r;
    }
    // s is source points per picture point, passed through single precision before it sizes any
    // cut.
    const double s = static_cast<float>(iw / w);
    // Too wide for the box: the middle of the source is kept. Otherwise the picture is centred
    // across the box.
    if (w > kZEVChannelImageWidth) {
        c.source.setX((iw - s * kZEVChannelImageWidth) * 0.5);
        c.source.setWidth(s * kZEVChannelImageWidth);
        w = kZEVChannelImageWidth;
    } else {
        c.point.setX((kZEVChannelImageWidth - w) * 0.5);
    }
    if (h > kZEVChannelImageHeight) {
        c.source.setY((ih - s * kZEVChannelImageHeight) * 0.5);
        c.source.setHeight(s * kZEVChannelImageHeight);
        h = kZEVChannelImageHeight;
    } else {
        c.point.setY((kZEVChannelImageHeight - h) * 0.5);
    }
    c.size = QSizeF(w, h);
    return c;
}

// Opens the file only for its size: no pixels are decoded.
double ZEVBackImageRatio(const QString& path) { return Source(path).ratio(); }

ZEVBackRender ZEVRenderBackImage(const QString& path, double width, double height, KELId scaleId)
{
    const Source s(path);
    if (!s.ok())
        return echec(s);
    ZEVBackRender out;
    out.ratio = s.ratio();
    // The whole source is drawn at the frame's size, and draw() fills out.error on failure.
    out.image = s.draw(QRectF(QPointF(), s.size()), entier(ZEVBackImageSize(out.ratio, width, height, scaleId)),
                       &out.error);
    return out;
}

ZEVBackRender ZEVRenderBackImageForScreen(const QString& path, double width, double height, KELId scaleId,
                                          double pixelsPerPoint)
{
    // A zero, negative or non-finite value falls back to 1. At 2, a 1000 x 800 frame is rendered
    // in 2000 x 1600 pixels and marked with ratio 2, so it still measures 1000 x 800 points.
    const double ratio = pixelsPerPoint > 0 && std::isfinite(pixelsPerPoint) ? pixelsPerPoint : 1.0;
    ZEVBackRender out = ZEVRenderBackImage(path, width * ratio, height * ratio, scaleId);
    if (!out.image.isNull())
        out.image.setDevicePixelRatio(ratio);
    return out;
}

double ZEVScreenPixelsPerPoint()
{
    // Without a QGuiApplication the cast gives null and one pixel a point is assumed.
    const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const double ratio = gui ? gui->devicePixelRatio() : 1.0;
    return ratio > 0 && std::isfinite(ratio) ? ratio : 1.0;
}

namespace {
// The same fallback to 1 as ZEVScreenPixelsPerPoint, for a value passed in.
double pixelsAPoint(double pixelsPerPoint)
{
    return pixelsPerPoint > 0 && std::isfinite(pixelsPerPoint) ? pixelsPerPoint : 1.0;
}
} // namespace

ZEVBackRender ZEVRenderThumbnail(const QString& path, double pixelsPerPoint)
{
    const Source s(path);
    if (!s.ok())
        return echec(s);
    const double ratio = pixelsAPoint(pixelsPerPoint);
    ZEVBackRender out;
    out.ratio = s.ratio();
    // A picture of ratio 1.5 at 2 pixels a point becomes 450 x 300 points, or 900 x 600 pixels.
    out.image = s.draw(QRectF(QPointF(), s.size()),
                       entier(QSizeF(kZEVThumbnailHeight * out.ratio, kZEVThumbnailHeight) * ratio), &out.error);
    if (!out.image.isNull())
        out.image.setDevicePixelRatio(ratio);
    return out;
}

ZEVBackRender ZEVRenderChannelImage(const QString& path, KELId scaleId, double pixelsPerPoint)
{
    const Source s(path);
    if (!s.ok())
        return echec(s);
    const double ratio = pixelsAPoint(pixelsPerPoint);
    ZEVBackRender out;
    out.ratio = s.ratio();
    const ZEVChannelCrop c = ZEVChannelImageCrop(s.size().width(), s.size().height(), scaleId);
    out.point = c.point;
    // Only the crop's source rectangle is drawn, into the crop's size in pixels. The offset goes
    // back with it for placing in the box.
    out.image = s.draw(c.source, entier(c.size * ratio), &out.error);
    if (!out.image.isNull())
        out.image.setDevicePixelRatio(ratio);
    return out;
}

QImage ZEVChannelImageOnColor(const QImage& picture, const QPointF& point, const QColor& color, double pixelsPerPoint)
{
    const double ratio = pixelsAPoint(pixelsPerPoint);
    // At 2 pixels a point the box is 96 x 60 pixels.
    QImage box(entier(QSizeF(kZEVChannelImageWidth, kZEVChannelImageHeight) * ratio),
               QImage::Format_ARGB32_Premultiplied);
    box.setDevicePixelRatio(ratio);
    box.fill(color);
    if (!picture.isNull()) {
        // Drawn at its size in points, whatever pixels a point it was made with.
        QPainter p(&box);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // deviceIndependentSize divides the picture's pixels by its own ratio, so a picture made
        // at another ratio still takes its size in points.
        p.drawImage(QRectF(point, picture.deviceIndependentSize()), picture);
    }
    return box;
}

} // namespace tallomer
