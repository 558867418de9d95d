#include "space/background/ZEVBackImageLoad.h"

#include "engine/KELLien.h"
#include "platform/WorkPool.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace tallomer {

namespace {
std::atomic<quint64> backRendersMade{0};
} // namespace

quint64 ZEVBackImageLoad::backRenders() { return backRendersMade.load(std::memory_order_relaxed); }

ZEVBackImageLoad::ZEVBackImageLoad() = default;
ZEVBackImageLoad::~ZEVBackImageLoad() = default;

void ZEVBackImageLoad::launch(ZEVBackKey key, std::function<ZEVBackRender()> render)
{
    loading_[std::size_t(key)] = true;
    QObject* app = QCoreApplication::instance();
    if (!app) {
        // No event loop to hand back to: the result is stored at once.
        handBack(key, render());
        return;
    }
    // A shared object lives until its hand-back; one that is not shared is looked for then.
    std::shared_ptr<ZEVBackObjectServices> garde = weak_from_this().lock();
    std::weak_ptr<int> alive = alive_;
    workPool().start(
        [this, key, app, render = std::move(render), garde = std::move(garde), alive]() mutable {
            ZEVBackRender result = render();
            // The object travels with the result; the worker keeps no share of it.
            QMetaObject::invokeMethod(
                app,
                [this, key, result = std::move(result), garde = std::move(garde), alive]() {
                    if (garde || !alive.expired())
                        handBack(key, result);
                },
                Qt::QueuedConnection);
        });
}

void ZEVBackImageLoad::handBack(ZEVBackKey key, const ZEVBackRender& render)
{
    loading_[std::size_t(key)] = false;
    store(key, render);
    if (key == ZEVBackKey::BackImage) {
        if (render.image.isNull())
            dessine_.reset();
        else
            dessine_.emplace(enCours_, backImage().cacheKey());
    }
    tell(key, render.image.isNull());
    if (key == ZEVBackKey::BackImage && reloadQueued_)
        loadBackImage();
}

void ZEVBackImageLoad::tell(ZEVBackKey key, bool failed)
{
    // Observers may add or remove observers while they run: walk a copy.
    const auto observers = observers_;
    for (const Observation& o : observers)
        if (o.key == key && o.fn)
            o.fn(this, failed);
}

ZEVBackImageLoad::Demande ZEVBackImageLoad::demande() const
{
    Demande d;
    d.path = loadPath();
    const QRectF rect = loadRect();
    d.width = rect.width();
    d.height = rect.height();
    KELI* scaleMot = this->scaleMot();
    d.scale = scaleMot ? scaleMot->idInt() : 0;
    // Read here, on the main thread: the rendering runs on another.
    d.pixelsPerPoint = ZEVScreenPixelsPerPoint();
    // A file replaced under the same name is drawn anew.
    const QFileInfo f(d.path);
    if (!d.path.isEmpty() && f.exists()) {
        d.bytes = f.size();
        d.modified = f.lastModified().toMSecsSinceEpoch();
    }
    return d;
}

void ZEVBackImageLoad::loadBackImage()
{
    const Demande d = demande();
    if (siLoading(ZEVBackKey::BackImage)) {
        // The drawing under way answers this asking too; only a different one waits behind it.
        reloadQueued_ = !(d == enCours_);
        return;
    }
    reloadQueued_ = false;
    enCours_ = d;
    if (dessine_ && dessine_->first == d && dessine_->second == backImage().cacheKey() && !backImage().isNull()) {
        // Already drawn so: its observers are told, as after a drawing, without drawing it again.
        ZEVBackRender same;
        same.image = backImage();
        same.ratio = initialImageRatio();
        launch(ZEVBackKey::BackImage, [same] { return same; });
        return;
    }
    launch(ZEVBackKey::BackImage, [d] {
        backRendersMade.fetch_add(1, std::memory_order_relaxed);
        return ZEVRenderBackImageForScreen(d.path, d.width, d.height, d.scale, d.pixelsPerPoint);
    });
}

void ZEVBackImageLoad::addObserver(ZEVBackKey key, const void* owner, Observer fn)
{
    for (Observation& o : observers_)
        if (o.key == key && o.owner == owner) {
            o.fn = std::move(fn);
            return;
        }
    observers_.push_back({key, owner, std::move(fn)});
}

void ZEVBackImageLoad::removeObserver(ZEVBackKey key, const void* owner)
{
    std::erase_if(observers_, [key, owner](const Observation& o) { return o.key == key && o.owner == owner; });
}

void ZEVBackImageLoad::addBackImageObserver(const void* owner, std::function<void(ZEVBackObjectServices*)> fn)
{
    addObserver(ZEVBackKey::BackImage, owner, [fn = std::move(fn)](ZEVBackImageLoad* o, bool) {
        if (fn)
            fn(o);
    });
}

void ZEVBackImageLoad::removeBackImageObserver(const void* owner) { removeObserver(ZEVBackKey::BackImage, owner); }

} // namespace tallomer
