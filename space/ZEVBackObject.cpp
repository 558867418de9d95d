/*
 * Keeps the rendered backgrounds of one image Object for a desk: the back image, a thumbnail, a
 * Channel picture, and that picture drawn on the Channel colour. loadPath resolves the source
 * file, asking finder_ when the stored one is missing. Each launch records the source's
 * fingerprint (existence and modification time), and store takes a finished render for a key. A
 * failed thumbnail or Channel render is remembered with that fingerprint and is not retried until
 * the file changes. While the Channel picture decodes, the colour alone stands in for the composed
 * image.
 */
#include "space/ZEVBackObject.h"

#include "engine/KELLien.h"
#include "runtime/Log.h"
#include "space/ZEVSpaceController.h"

#include <QFileInfo>
#include <QUrl>

namespace tallomer {

ZEVBackObject::ZEVBackObject(KELI* imageItem, KELId channelInt, const QRectF& windowRect)
    : imageItem_(imageItem), channelInt_(channelInt), windowRect_(windowRect)
{
}

void ZEVBackObject::setFileURL(const QString& path)
{
    // A new source clears every remembered failure, so each render may be tried again.
    fileURL_ = path;
    echecs_ = {};
}

std::optional<QString> ZEVBackObject::title() const
{
    // loadPath may replace fileURL_ with the finder's answer before the emptiness test below.
    const QFileInfo f(loadPath());
    if (fileURL_.isEmpty() || !f.exists())
        return std::nullopt;
    return f.fileName();
}

void ZEVBackObject::setChannelColorItem(KELI* colorItem, ZEVSpaceController& space)
{
    // With no colour Object, the colour is looked up on every call, so a changed default colour
    // still reaches the image.
    if (colorItem != channelColorItem_ || !channelColorItem_)
        setChannelColorItem(colorItem, space.colorForColorItem(colorItem));
}

void ZEVBackObject::setChannelColorItem(KELI* colorItem, const QColor& color)
{
    // No colour Object (the default colour) is kept by its colour.
    if (colorItem == channelColorItem_ && (colorItem || color == channelColor_))
        return;
    // Dropping the composed image makes the next loadChannelImageColor draw it again in the new
    // colour.
    channelImageColor_ = QImage();
    channelColorItem_ = colorItem;
    channelColor_ = color;
}

QString ZEVBackObject::loadPath() const
{
    // A "file:" URL becomes a local path; any other string is taken as a path already.
    auto local = [](const QString& url) {
        return url.startsWith(QLatin1String("file:")) ? QUrl(url).toLocalFile() : url;
    };
    QString path = local(fileURL_);
    // A non-empty answer from the finder replaces fileURL_, so later calls start from the found
    // file.
    if (finder_ && (path.isEmpty() || !QFileInfo::exists(path))) {
        const QString found = finder_(imageItem_);
        if (!found.isEmpty()) {
            fileURL_ = found;
            path = local(found);
        }
    }
    return path;
}

// 0 when no scale word is set.
KELId ZEVBackObject::scaleId() const { return scaleMot_ ? scaleMot_->idInt() : 0; }

ZEVBackObject::Empreinte ZEVBackObject::empreinte() const
{
    const QFileInfo f(loadPath());
    // A missing file gives the empty fingerprint, so a failure recorded while the file was missing
    // still holds while it stays missing.
    if (f.filePath().isEmpty() || !f.exists())
        return {};
    return {true, f.lastModified()};
}

bool ZEVBackObject::siEchecTenace(ZEVBackKey key) const
{
    const auto& e = echecs_[std::size_t(key)];
    // A failure holds only while the source is unchanged: touching the file changes lastModified,
    // and the render is tried again.
    return e && *e == empreinte();
}

void ZEVBackObject::echec(ZEVBackKey key, const Empreinte& e)
{
    echecs_[std::size_t(key)] = e;
    siError_ = true;
}

void ZEVBackObject::loadBackImageSync()
{
    const ZEVBackRender r = ZEVRenderBackImageForScreen(loadPath(), windowRect_.width(), windowRect_.height(), scaleId(),
                                                        ZEVScreenPixelsPerPoint());
    if (r.ratio > 0)
        imageRatio_ = r.ratio;
    if (!r.image.isNull())
        setBackImage(r.image);
}

void ZEVBackObject::loadThumbnailImage()
{
    if (!thumbnailImage_.isNull() || siThumbnailLoading() || siEchecTenace(ZEVBackKey::ThumbnailImage))
        return;
    // The fingerprint is taken at launch, so a failure that store records is tied to the source as
    // it was when decoding began.
    lancees_[std::size_t(ZEVBackKey::ThumbnailImage)] = empreinte();
    launch(ZEVBackKey::ThumbnailImage,
           [path = loadPath(), ratio = ZEVScreenPixelsPerPoint()] { return ZEVRenderThumbnail(path, ratio); });
}

bool ZEVBackObject::loadChannelImage()
{
    // True while a decode runs; false otherwise, even when this call starts one.
    const bool enCours = siChannelLoading();
    if (enCours || !channelImage_.isNull() || siEchecTenace(ZEVBackKey::ChannelImage))
        return enCours;
    lancees_[std::size_t(ZEVBackKey::ChannelImage)] = empreinte();
    launch(ZEVBackKey::ChannelImage, [path = loadPath(), scale = scaleId(), ratio = ZEVScreenPixelsPerPoint()] {
        return ZEVRenderChannelImage(path, scale, ratio);
    });
    return false;
}

bool ZEVBackObject::loadChannelImageSync()
{
    const bool enCours = siChannelLoading();
    if (enCours || !channelImage_.isNull() || siEchecTenace(ZEVBackKey::ChannelImage))
        return enCours;
    const Empreinte e = empreinte();
    const ZEVBackRender r = ZEVRenderChannelImage(loadPath(), scaleId(), ZEVScreenPixelsPerPoint());
    if (r.image.isNull()) {
        echec(ZEVBackKey::ChannelImage, e);
        return false;
    }
    imageRatio_ = r.ratio;
    channelPoint_ = r.point;
    setChannelImage(r.image);
    return false;
}

void ZEVBackObject::loadChannelImageColorSync()
{
    // A composed image is kept unless it is only the colour placeholder.
    if (!channelImageColor_.isNull() && !couleurSeule_)
        return;
    if (channelImage_.isNull())
        loadChannelImageSync();
    loadChannelImageColor();
}

bool ZEVBackObject::loadChannelImageColor()
{
    // The colour alone stands in until the source changes or its picture comes.
    if (!channelImageColor_.isNull() && (!couleurSeule_ || (!siChannelLoading() && couleurSeule_ == empreinte())))
        return true;
    if (channelImage_.isNull()) {
        const Empreinte e = empreinte();
        // The source is decoded off the main thread: a very large one would stop the window.
        loadChannelImage();
        channelImageColor_ = ZEVChannelImageOnColor(QImage(), QPointF(), channelColor_, ZEVScreenPixelsPerPoint());
        couleurSeule_ = e;
        // False while the decode runs, telling the caller the image shown is only the colour.
        return !siChannelLoading();
    }
    // From the Channel picture already made: only a box of 48 x 30 points is drawn here.
    channelImageColor_ = ZEVChannelImageOnColor(channelImage_, channelPoint_, channelColor_,
                                                channelImage_.devicePixelRatio());
    couleurSeule_.reset();
    return true;
}

void ZEVBackObject::store(ZEVBackKey key, const ZEVBackRender& r)
{
    if (r.ratio > 0)
        imageRatio_ = r.ratio;
    // A failed back image only sets siError_; other keys remember the launch fingerprint, so they
    // are not launched again on the same source.
    if (r.image.isNull()) {
        if (key == ZEVBackKey::BackImage) {
            siError_ = true;
            logLine("loadBackImage ERROR !");
        } else {
            echec(key, lancees_[std::size_t(key)]);
        }
        return;
    }
    // Success clears the error flag and that key's remembered failure.
    siError_ = false;
    echecs_[std::size_t(key)].reset();
    switch (key) {
    case ZEVBackKey::BackImage:
        setBackImage(r.image);
        break;
    case ZEVBackKey::ThumbnailImage:
        setThumbnailImage(r.image);
        break;
    case ZEVBackKey::ChannelImage:
        channelPoint_ = r.point;
        setChannelImage(r.image);
        // The colour that stood in for it gives way at the next asking.
        if (couleurSeule_)
            channelImageColor_ = QImage();
        break;
    }
}

} // namespace tallomer
