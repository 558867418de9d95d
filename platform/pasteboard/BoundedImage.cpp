/*
 * Decodes image bytes or files while bounding the encoded size and the decoded memory, optionally
 * shrinking the result to fit a size, and converts images to 32-bit formats for drawing or encodes
 * them as PNG. The public decoders check the byte count first; decode() then asks decodableWithin
 * whether the declared size fits the memory cap, either whole or scaled while reading. When the
 * reader cannot scale, the full image is read and scaled afterwards.
 */
#include "platform/pasteboard/BoundedImage.h"

#include "platform/files/PlainFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace tallomer {

namespace {

// With an empty fitIn, larger stays false and the image is read at its declared size.
std::optional<QImage> decode(QIODevice* device, const QByteArray& format, const QSize& fitIn = {})
{
    QImageReader reader(device, format);
    reader.setAllocationLimit(kMaxDecodedImageMegabytes);
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty() || !decodableWithin(reader, declared, fitIn))
        return std::nullopt;
    const bool larger =
        fitIn.isValid() && !fitIn.isEmpty() && (declared.width() > fitIn.width() || declared.height() > fitIn.height());
    // A 4000x3000 image fitted in 1000x1000 gives 1000x750; expandedTo keeps a very thin image,
    // such as 4000x1, from scaling to a zero height.
    const QSize fitted = declared.scaled(fitIn, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (larger && scalesWhileReading(reader))
        reader.setScaledSize(fitted);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    // The reader may have ignored the scaled size; scaling in true colour lets smooth
    // transformation work on indexed or mono images too.
    if (larger && image.size() != fitted)
        image = inTrueColour(std::move(image)).scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

bool decodableWithin(QImageReader& reader, const QSize& declared, const QSize& fitIn)
{
    const auto bytes = [](const QSize& s) { return qint64(s.width()) * s.height() * 4; };
    // The cap counts 4 bytes a pixel.
    constexpr qint64 cap = qint64(kMaxDecodedImageMegabytes) * 1024 * 1024;
    if (bytes(declared) <= cap)
        return true;
    // An image too large whole is only accepted when the caller asks for a fit and its pixel count
    // stays under kMaxScaledDecodePixels.
    if (!fitIn.isValid() || fitIn.isEmpty() || qint64(declared.width()) * declared.height() > kMaxScaledDecodePixels)
        return false;
    // boundedTo keeps a fitIn larger than the image from enlarging the estimate; a 20000x20000
    // image fitted in 2000x2000 is measured as 16,000,000 bytes, not 1.6e9.
    const QSize fitted = declared.scaled(fitIn, Qt::KeepAspectRatio).boundedTo(declared);
    return bytes(fitted) <= cap && reader.supportsOption(QImageIOHandler::ScaledSize) && scalesWhileReading(reader);
}

// Mono and indexed formats are read at full size and scaled afterwards.
bool scalesWhileReading(const QImageReader& reader)
{
    switch (reader.imageFormat()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return false;
    default:
        return true;
    }
}

QImage inTrueColour(QImage image)
{
    if (image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QImage forDrawing(QImage image)
{
    image = inTrueColour(std::move(image));
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return image;
    // Any pixel that is not fully opaque keeps the premultiplied format.
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return image;
    }
    // Opaque premultiplied pixels are already what RGB32 stores.
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

std::optional<QImage> decodeImageBounded(const QByteArray& bytes, const QByteArray& format)
{
    // Empty or oversized input is refused before any decoding.
    if (bytes.isEmpty() || bytes.size() > kMaxEncodedImageBytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(&buffer, format);
}

std::optional<QImage> decodeImageBounded(const QByteArray& bytes, const QByteArray& format, const QSize& fitIn)
{
    if (bytes.isEmpty() || bytes.size() > kMaxEncodedImageBytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(&buffer, format, fitIn);
}

std::optional<QImage> readImageFileBounded(const QString& path)
{
    // Only a plain file: opening a named pipe would wait for a writer, a file of /proc for the kernel.
    QFile file(path);
    // The size check runs after opening, and the read stays capped in case the file grew since.
    if (!siPlainFile(path) || !file.open(QIODevice::ReadOnly) || file.size() > kMaxEncodedImageBytes)
        return std::nullopt;
    return decodeImageBounded(file.read(kMaxEncodedImageBytes));
}

QByteArray pngData(const QImage& image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A failed write, like a null image, gives an empty array.
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace tallomer
