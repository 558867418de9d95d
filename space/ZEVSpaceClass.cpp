/*
 * For one Space element, holds its model and its context and ruler relations at the timeline
 * cursor, the current Channel, and two caches of back objects keyed by item id, one for the inward
 * scale word and one for the outward one. `imageForImageItem` finds or makes a back object and
 * returns its Channel-coloured image. When that image is not loaded yet, it also registers a
 * one-shot observer that hands the image to the caller later. `enleveBackObjectForItemInt` and the
 * destructor detach observers before the caches let go of their objects. Entity names are read by
 * following relation paths from the entity.
 */
#include "space/ZEVSpaceClass.h"

#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "runtime/Log.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceController.h"

namespace tallomer {

ZEVSpaceClass::ZEVSpaceClass(KELId spaceInt, ZEVSpaceController& controller)
    : controller_(controller), tlCurseur_(controller.tlCurseur())
{
    spaceModel_ = KELServeurDeLiens::LienForInt(KELMODEL_SPACE, tlCurseur_);
    spaceElem_ = KELServeurDeLiens::LienForInt(spaceInt, tlCurseur_);
    spaceContextRelation_ =
        dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(KELRELATION_SPACE_CONTEXT, tlCurseur_));
    spaceRulerRelation_ =
        dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(KELRELATION_SPACE_RULER, tlCurseur_));
    // The Space starts on the controller's home Channel; `currentIdentity_` is null when that id
    // is no Channel.
    currentIdentityInt_ = controller.homeChannelInt();
    currentIdentity_ = controller.channelForIdentityInt(currentIdentityInt_);
    if (auto* model = dynamic_cast<KELIModel*>(spaceModel_))
        model->elements(tlCurseur_);
    if (spaceContextRelation_)
        spaceContextRelation_->liens(tlCurseur_);
    if (spaceRulerRelation_)
        spaceRulerRelation_->liens(tlCurseur_);
}

ZEVSpaceClass::~ZEVSpaceClass()
{
    // A rendering still under way keeps its object alive past the caches: it tells no one.
    for (Cache* cache : {&mapLienBackImageIn_, &mapLienBackImageOut_})
        for (auto& [item, object] : *cache)
            if (object)
                object->removeAllObservers();
}

KELI* ZEVSpaceClass::premierEnfant(KELIElemRelation* relation)
{
    // Returns the first child of the Space element in `relation`, or null when the relation or the
    // Space element is missing or there are no children.
    if (!relation || !spaceElem_)
        return nullptr;
    const auto* enfants = relation->enfantsDuParent(spaceElem_, tlCurseur_);
    return enfants && !enfants->empty() ? enfants->front() : nullptr;
}

KELI* ZEVSpaceClass::context()
{
    return premierEnfant(spaceContextRelation_);
}

KELI* ZEVSpaceClass::ruler()
{
    return premierEnfant(spaceRulerRelation_);
}

void ZEVSpaceClass::setIdentity(KELI* channel)
{
    // A null Channel clears the identity without touching the file. A real one also writes the
    // drop-folder role, and the result of that write is ignored.
    currentIdentity_ = channel;
    currentIdentityInt_ = channel ? channel->idInt() : 0;
    if (channel)
        controller_.setZevFolderChannelInt(currentIdentityInt_);
}

ZEVSpaceClass::Cache* ZEVSpaceClass::cacheFor(KELId scaleMotInt)
{
    // Only the two scale words have a cache; any other id gives null, so every back-object method
    // ignores other scales.
    if (scaleMotInt == KELOBJECT_SCALE_IN)
        return &mapLienBackImageIn_;
    if (scaleMotInt == KELOBJECT_SCALE_OUT)
        return &mapLienBackImageOut_;
    return nullptr;
}

const ZEVSpaceClass::Cache* ZEVSpaceClass::cacheFor(KELId scaleMotInt) const
{
    return const_cast<ZEVSpaceClass*>(this)->cacheFor(scaleMotInt);
}

ZEVBackObject* ZEVSpaceClass::backObjectForItemInt(KELId itemInt, KELId scaleMotInt) const
{
    const Cache* cache = cacheFor(scaleMotInt);
    if (!cache)
        return nullptr;
    auto it = cache->find(itemInt);
    return it == cache->end() ? nullptr : it->second.get();
}

ZEVBackObject* ZEVSpaceClass::backObjectForImage(KELI* image, KELId channelInt, const QRectF& windowRect,
                                                 KELI* scaleMot)
{
    // Without a scale word, or for a scale with no cache, no object is made.
    if (!image || !scaleMot || !cacheFor(scaleMot->idInt()))
        return nullptr;
    if (ZEVBackObject* cached = backObjectForItemInt(image->idInt(), scaleMot->idInt()))
        return cached;
    auto object = std::make_shared<ZEVBackObject>(image, channelInt, windowRect);
    object->setScaleMot(scaleMot);
    object->setFileURL(controller_.host().fileUrlForItem(image, channelInt));
    // The finder is bound to the same Channel as the object's own file URL.
    object->setFileFinder(
        [host = &controller_.host(), channelInt](KELI* item) { return host->fileUrlForItem(item, channelInt); });
    // The raw pointer stays valid while the cache holds the shared pointer.
    ZEVBackObject* raw = object.get();
    ajouteBackObject(std::move(object), image->idInt(), scaleMot->idInt());
    return raw;
}

void ZEVSpaceClass::ajouteBackObject(std::shared_ptr<ZEVBackObject> object, KELId itemInt, KELId scaleMotInt)
{
    Cache* cache = cacheFor(scaleMotInt);
    if (!cache || !object)
        return;
    // For the inward scale an existing entry is kept and the new object is dropped; for the
    // outward scale it is replaced.
    if (scaleMotInt == KELOBJECT_SCALE_IN && cache->count(itemInt)) {
        logLine("BackObject already exists !");
        return;
    }
    (*cache)[itemInt] = std::move(object);
}

void ZEVSpaceClass::enleveBackObjectForItemInt(KELId itemInt)
{
    for (Cache* cache : {&mapLienBackImageIn_, &mapLienBackImageOut_})
        if (auto it = cache->find(itemInt); it != cache->end()) {
            // Observers are cleared before the entry is erased, so a load still under way notifies
            // no one.
            it->second->removeAllObservers();
            cache->erase(it);
        }
}

void ZEVSpaceClass::updateBackObjectForItemInt(KELId itemInt, KELId scaleMotInt, const QString& fileURL)
{
    ZEVBackObject* object = backObjectForItemInt(itemInt, scaleMotInt);
    if (!object)
        return;
    // The made images are emptied and the file URL changed, so later loads start from `fileURL`.
    object->setBackImage({});
    object->setChannelImage({});
    object->setChannelImageColor({});
    object->setThumbnailImage({});
    object->setFileURL(fileURL);
}

QImage ZEVSpaceClass::imageForImageItem(KELI* image, KELId channelInt, KELI* colorItem, KELI* scaleMot,
                                        std::function<void(const QImage&)> whenMade)
{
    if (!image)
        return ImageForNilImageItem();
    // With no scale word, `backObjectForImage` also gives null, so the black image is returned.
    ZEVBackObject* object = scaleMot ? backObjectForItemInt(image->idInt(), scaleMot->idInt()) : nullptr;
    if (!object)
        object = backObjectForImage(image, channelInt, controller_.deskViewFrame(), scaleMot);
    if (!object)
        return ImageForNilImageItem();
    object->setChannelColorItem(colorItem, controller_);
    // When the image is ready, or no callback was given, it is returned at once. Otherwise the
    // current, possibly empty, image is returned and the callback gets the finished one.
    if (object->loadChannelImageColor() || !whenMade)
        return object->channelImageColor();
    // One observation per asking: each one has a colour of its own. It goes with its object when
    // the caches drop it.
    auto owner = std::make_shared<char>();
    // The `owner` address is the key of this observer, and the lambda's copy keeps it alive while
    // registered. The observer removes itself first, so `whenMade` runs once, and it applies its
    // own colour again because another caller may have set a different one in between.
    object->addObserver(ZEVBackKey::ChannelImage, owner.get(),
                        [this, owner, colorItem, whenMade = std::move(whenMade)](ZEVBackImageLoad* o, bool) {
                            auto* b = static_cast<ZEVBackObject*>(o);
                            b->removeObserver(ZEVBackKey::ChannelImage, owner.get());
                            b->setChannelColorItem(colorItem, controller_);
                            b->loadChannelImageColor();
                            whenMade(b->channelImageColor());
                        });
    return object->channelImageColor();
}

const QImage& ZEVSpaceClass::ImageForNilImageItem()
{
    // A thumbnail-sized black image is built once and shared by every call.
    static const QImage black = [] {
        QImage image(ZEVBackObject::kThumbnailWidth, ZEVBackObject::kThumbnailHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        return image;
    }();
    return black;
}

std::string ZEVEntityClass::entityNameForEntity(KELI* entity) const
{
    if (!entity)
        return {};
    // Returns an empty string for a null entity or for a value that is not a string.
    std::vector<std::string> path{"entityName"};
    const KELValue v = entity->baseSelonLesRelations(path, tlCurseur_);
    const auto* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

std::string ZEVEntityClass::classNameForEntity(KELI* entity) const
{
    if (!entity)
        return {};
    // Follows `entityRelation` and then `Nom`; the same empty-string rule applies.
    std::vector<std::string> path{"entityRelation", "Nom"};
    const KELValue v = entity->baseSelonLesRelations(path, tlCurseur_);
    const auto* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

} // namespace tallomer
