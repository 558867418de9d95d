/*
 * Lists the images shown in the back viewer's table, keeps one render cache per image for their
 * thumbnails, and manages each image's colour link. Scrolling tells changedVisibleRows which rows
 * are visible. Those rows get observers and thumbnail loads, and _reloadRowForBackObject redraws
 * each row once its rendering is stored or has failed. The maps backObjects_, observed_, seen_ and
 * failed_ are shared by these steps and by trimThumbnails. trimThumbnails drops the thumbnails
 * seen longest ago, sparing the visible rows and the selected one, until the byte limit holds. The
 * go-to dates walk presence and title changes, chosen by three settings that are observed live,
 * and a new presence is always made together with a colour.
 */
#include "inspectors/images/ZEVBackClass.h"
#include "platform/DefaultsInitial.h"

#include "desk/data/ZEVItemData.h"
#include "desk/model/ZEVModelSupport.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/core/ZEVPresenceInterval.h"
#include "inspectors/images/ZEVBackViewer.h"
#include "inspectors/table/ZEVTableModel.h"
#include "runtime/Log.h"
#include "runtime/Scheduler.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceClass.h"
#include "space/ZEVSpaceController.h"

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>

#include <algorithm>

namespace tallomer {

namespace {

KELIElemRelation* relationAt(KELId id, KELICc* c)
{
    // Null when there is no cursor, or when the link found there is not a relation.
    return c ? dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(id, c)) : nullptr;
}

// The image's live colour links, at every date.
std::vector<KELI*> liensCouleur(KELId imageInt)
{
    std::vector<KELI*> out;
    // Image 0 yields no ids, so the result is an empty list.
    const KELIds ids = imageInt ? KELServeurDeLiens::LiensNumDuParentIntRelInt(imageInt, KELRELATION_IMAGE_COLOR) : KELIds();
    if (!ids)
        return out;
    // Read through the global cursor so that links of every date are found; forgotten links are
    // left out.
    KELICc* global = KELServeurDeLiens::CurseurGlobal();
    for (KELId id : *ids)
        if (KELI* l = KELServeurDeLiens::LienForInt(id, global); !deskmodel::siOublie(l))
            out.push_back(l);
    return out;
}

// The in-date of the image's first colour link that starts after the date; the open end for none.
KELDate prochaineCouleur(KELId imageInt, KELDate apres)
{
    // For example, colour links starting at 5, 10 and 20 with `apres` 8 give 10; if none starts
    // later, the result stays open-ended.
    KELDate fin = KELDateOuverte;
    for (KELI* l : liensCouleur(imageInt))
        if (l->inDate() > apres)
            fin = std::min(fin, l->inDate());
    return fin;
}

// The mark of a thumbnail that cannot be made: a picture frame torn across.
QLabel* marqueCassee()
{
    // With the screen's pixels a point: a mark of 28 pixels is stretched on a dense screen.
    const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const double ratio = gui && gui->devicePixelRatio() > 0 ? gui->devicePixelRatio() : 1.0;
    // At ratio 2 the pixmap is 56 by 44 pixels, and setDevicePixelRatio makes it paint as 28 by 22
    // points.
    QPixmap pm((QSizeF(28, 22) * ratio).toSize());
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 120, 120), 2));
    // A frame inset 2 points within 28 by 22, so the 2-point pen stays inside the pixmap.
    p.drawRect(QRectF(2, 2, 24, 18));
    p.setPen(QPen(QColor(200, 40, 40), 2));
    // Three strokes form the red zigzag of the tear.
    p.drawLine(QPointF(6, 18), QPointF(13, 9));
    p.drawLine(QPointF(13, 9), QPointF(16, 14));
    p.drawLine(QPointF(16, 14), QPointF(22, 5));
    p.end();
    // The label has no parent, so whoever receives it must parent it or delete it.
    auto* l = new QLabel;
    l->setObjectName(QStringLiteral("thumbnailBroken"));
    l->setPixmap(pm);
    l->setToolTip(QStringLiteral("The picture cannot be read"));
    l->resize(28, 22);
    return l;
}

} // namespace

// The presence helper builds its rows through legosForItem, and the drag helper is created before
// the constructor body registers it.
ZEVBackClass::ZEVBackClass(ZEVBackViewer* viewer, ZEVSpaceController& space)
    : ZEVRowsClass(space, KELRELATION_BACK_VIEWER), viewer_(viewer), defaults_(space.host().defaults()),
      presence_(space, KELRELATION_BACK_VIEWER, [this](KELI* item, KELICurseur* c) { return legosForItem(item, c); }),
      menus_(std::make_unique<ZEVInspectMenus>(nouns())),
      drag_(std::make_unique<ZEVInspectDrag>(space, *this, viewer))
{
    referencerDrag(drag_.get());
    referencerPanneau(viewer, ZEVBackViewer::kRebuildDelay, true);
    // The colour relation is resolved on the timeline cursor; colorItemForImageItem and
    // _updateImageItem read it on the active cursor.
    imageColorRelation_ = relationAt(KELRELATION_IMAGE_COLOR, tlCurseur_);
    for (KELICc* c : std::initializer_list<KELICc*>{nowCurseur_, searchCurseur_})
        if (c)
            KELServeurDeLiens::LienForInt(KELRELATION_IMAGE_COLOR, c);
    // The lego id is resolved through the global cursor; an id that resolves to nothing is
    // ignored.
    menus_->onDeleteLego = [this](KELId legoId, ZEVTableView& table) {
        if (KELI* lego = KELServeurDeLiens::LienForInt(legoId, KELServeurDeLiens::CurseurGlobal()))
            deleteLego(lego, table);
    };
    // Recall and Release changes are walked by default, title changes are not.
    const struct {
        const char* key;
        bool defaut;
        bool* field;
    } cles[] = {{kGotoRecallKey, true, &siRecallChanges_},
                {kGotoReleaseKey, true, &siReleaseChanges_},
                {kGotoTitleKey, false, &siTitleChanges_}};
    for (const auto& c : cles) {
        const QString key = QString::fromLatin1(c.key);
        *c.field = valueWritingInitial(defaults_, key, c.defaut).toBool();
        bool* field = c.field;
        // Each setting is read once, then kept in step by an observer that captures only the
        // field's address; the tokens are kept so the destructor can unobserve them.
        tokens_.push_back(defaults_.observe(key, [field](const QString&, const QVariant& v) { *field = v.toBool(); }));
    }
}

ZEVBackClass::~ZEVBackClass()
{
    // Pending scheduled work for this object is cancelled before the observers are removed.
    Scheduler::shared().cancelAll(this);
    // A rendering under way keeps its cache past us: none may call back into us.
    for (auto& [item, o] : backObjects_)
        o->removeObserver(ZEVBackKey::ThumbnailImage, this);
    // Removes the colour-link handlers that enclencherMaj registered.
    couleurs_.toutRetirer();
    for (DefaultsToken t : tokens_)
        defaults_.unobserve(t);
}

// The class's own cursor, if it has one, takes precedence over the Space's active cursor.
KELICurseur* ZEVBackClass::actif() const { return actifCurseur_ ? actifCurseur_ : space_.actifCurseur(); }

void ZEVBackClass::enclencherMaj()
{
    ZEVRowsClass::enclencherMaj();
    auto h = [this](KELI* lien, KELICc* curseur, bool activation) { croisementCouleur(lien, curseur, activation); };
    // Colour links crossing the Now and Search cursors reach croisementCouleur; the base update
    // runs first.
    couleurs_.enregistrer(KELRELATION_IMAGE_COLOR, nowCurseur_, h);
    couleurs_.enregistrer(KELRELATION_IMAGE_COLOR, searchCurseur_, h);
}

void ZEVBackClass::referencerBackTableView(ZEVBackTableView* table)
{
    // A null table clears the reference and skips the delegate setup.
    backTable_ = table;
    referencerInspectTableView(table);
    if (table) {
        table->setBackDelegate(this);
        table->setImageColumn(kImageColumn);
    }
}

void ZEVBackClass::croisementCouleur(KELI* lien, KELICc* curseur, bool activation)
{
    // Only activations on the active cursor count, and only while the panel is shown.
    if (!activation || !lien || curseur != actif() || !siPanneauMontre())
        return;
    const auto& s = selectedItemSet();
    // When the single selected image owns the link, the viewer's fill colour follows the newly
    // active colour.
    if (viewer_ && s.size() == 1 && (*s.begin())->idInt() == lien->parentInt())
        viewer_->userChangeFillColor(space_.colorForColorItem(lien->enfant(curseur)));
    if (backTable_)
        backTable_->viewport()->update();
}

// ---- the go-to walk ---------------------------------------------------------------------------

ZEVChangeWalk ZEVBackClass::walk(std::unordered_set<KELId>& cibles) const
{
    // Found and selected Objects are merged by id, so an Object in both sets counts once.
    cibles.clear();
    for (const auto* ensemble : {&foundedItemSet(), &selectedItemSet()})
        for (KELI* o : *ensemble)
            cibles.insert(o->idInt());
    const KELId canal = currentChannelInt_;
    // A presence change counts only when the link hangs from the current Channel.
    auto presence = [canal](KELI* lien, KELDate) { return lien->parentInt() == canal; };
    auto titreListe = [canal](KELI* lien, KELDate date) {
        // A title change counts only if the titled Object was listed by the current Channel on
        // that date.
        return KELServeurDeLiens::LienIntForParentInt(canal, lien->parentInt(), KELRELATION_BACK_VIEWER, date) != 0;
    };
    ZEVChangeWalk w;
    const std::pair<bool, ZEVChangeKind> sortes[] = {
        {siRecallChanges_, {KELRELATION_BACK_VIEWER, false, true, 0, presence}},
        {siReleaseChanges_, {KELRELATION_BACK_VIEWER, true, true, 0, presence}},
        {siTitleChanges_, {KELRELATION_ITEM_TITLE, false, false, 0, titreListe}},
    };
    // Each kind is walked only while its setting is on.
    for (const auto& [oui, sorte] : sortes)
        if (oui)
            w.kinds.push_back(sorte);
    // The walk holds a pointer to the caller's set, so the set must outlive the walk; previousDate
    // and nextDate keep both local together.
    w.objets = &cibles;
    return w;
}

KELDate ZEVBackClass::previousDate()
{
    std::unordered_set<KELId> cibles;
    const ZEVChangeWalk w = walk(cibles);
    // With all three settings off, 0 is returned without walking.
    return w.kinds.empty() ? 0.0 : ZEVChangeWalker::previousDate(actif(), w);
}

KELDate ZEVBackClass::nextDate()
{
    std::unordered_set<KELId> cibles;
    const ZEVChangeWalk w = walk(cibles);
    return w.kinds.empty() ? 0.0 : ZEVChangeWalker::nextDate(actif(), w);
}

// ---- render caches and thumbnails -------------------------------------------------------------

ZEVBackObject* ZEVBackClass::existingBackObjectForItem(KELI* item) const
{
    auto it = backObjects_.find(item);
    return it == backObjects_.end() ? nullptr : it->second.get();
}

ZEVBackObject* ZEVBackClass::backObjectForItem(KELI* item)
{
    if (!item)
        return nullptr;
    if (ZEVBackObject* o = existingBackObjectForItem(item))
        return o;
    // Our own cache, not the desks': dropping its renderings never blanks a desk, nor the reverse.
    ZEVSpaceHost& host = space_.host();
    // The cache is keyed by item and made with the item's Channel as it is now.
    auto object = std::make_shared<ZEVBackObject>(item, item->channelInt(), host.mainScreenFrame());
    const KELId channel = item->channelInt();
    object->setFileURL(host.fileUrlForItem(item, channel));
    // The finder captures the host and the creation-time Channel, so later lookups resolve the
    // file the same way.
    object->setFileFinder([h = &host, channel](KELI* i) { return h->fileUrlForItem(i, channel); });
    ZEVBackObject* raw = object.get();
    backObjects_.emplace(item, std::move(object));
    return raw;
}

ZEVBackObject* ZEVBackClass::backObjectForRow(int row)
{
    const std::vector<ZEVTableElement>& e = actifListe().elements();
    // Rows outside the list, such as -1 or a row equal to the size, give null.
    return row >= 0 && std::size_t(row) < e.size() ? backObjectForItem(e[std::size_t(row)].item) : nullptr;
}

bool ZEVBackClass::siThumbnailFailed(KELI* item) const { return failed_.count(item) != 0; }

// A null item gives -1.
int ZEVBackClass::rowOfItem(KELI* item) const { return item ? actifListe().indexOf(item) : -1; }

KELI* ZEVBackClass::selectedItem() const
{
    if (!backTable_)
        return nullptr;
    const ZEVTableElement* e = backTable_->element(backTable_->monoSelectedRow());
    // Null when the table has no single selected row element.
    return e ? e->item : nullptr;
}

void ZEVBackClass::stopObserving()
{
    // A cache that is still loading keeps its observer, so its completion still reaches
    // _reloadRowForBackObject; the list is cleared either way.
    for (KELI* item : observed_)
        if (ZEVBackObject* o = existingBackObjectForItem(item); o && !o->siThumbnailLoading())
            o->removeObserver(ZEVBackKey::ThumbnailImage, this);
    observed_.clear();
}

void ZEVBackClass::changedVisibleRows(ZEVBackTableView&, ZEVRowRange, ZEVRowRange to)
{
    stopObserving();
    const std::vector<ZEVTableElement>& e = actifListe().elements();
    // The previous range is ignored; with no visible rows, nothing is observed.
    if (to.location == ZEVRowRange::kNotFound)
        return;
    // One stamp per call marks all the visible rows; trimThumbnails drops the lowest stamps first.
    ++seenClock_;
    // For example, location 10, length 5 and a list of 12 visit rows 10 and 11 only.
    for (quint64 r = to.location; r < to.location + to.length && r < e.size(); ++r)
        if (KELI* item = e[std::size_t(r)].item) {
            observed_.push_back(item);
            seen_[item] = seenClock_;
        }
    // Trimming runs after observed_ is filled, so the visible rows are spared.
    trimThumbnails();
    for (KELI* item : observed_) {
        ZEVBackObject* o = backObjectForItem(item);
        // Told on the main thread once the rendering is stored (or could not be made).
        o->addObserver(ZEVBackKey::ThumbnailImage, this, [this](ZEVBackImageLoad* object, bool failed) {
            _reloadRowForBackObject(static_cast<ZEVBackObject*>(object), failed);
        });
        // If a load actually starts, the item's failure mark is cleared below.
        o->loadThumbnailImage();
        // A file that changed since it failed is tried again: its mark goes.
        if (o->siThumbnailLoading())
            failed_.erase(item);
    }
}

void ZEVBackClass::_reloadRowForBackObject(ZEVBackObject* object, bool failed)
{
    KELI* item = object ? object->imageItem() : nullptr;
    if (!item)
        return;
    // The failure mark decides between the broken frame and the spinner in viewForRow.
    if (failed)
        failed_.insert(item);
    else
        failed_.erase(item);
    // A new rendering adds to the cache cost, so the limit is enforced again.
    trimThumbnails();
    const int row = rowOfItem(item);
    if (row < 0 || !backTable_)
        return;
    // Only the image column of the row is reloaded.
    backTable_->reloadDataForRows({row}, kImageColumn);
    if (viewer_ && row == backTable_->monoSelectedRow())
        viewer_->displayImageFromRow(row);
}

qsizetype ZEVBackClass::thumbnailCacheCost() const
{
    qsizetype cost = 0;
    // A null thumbnail adds 0 bytes.
    for (const auto& [item, o] : backObjects_)
        cost += o->thumbnailImage().sizeInBytes();
    return cost;
}

void ZEVBackClass::setThumbnailCacheLimit(qsizetype bytes)
{
    // A negative limit is clamped to 0, which drops every thumbnail that is not spared.
    thumbnailLimit_ = std::max<qsizetype>(bytes, 0);
    trimThumbnails();
}

void ZEVBackClass::trimThumbnails()
{
    qsizetype cost = thumbnailCacheCost();
    if (cost <= thumbnailLimit_)
        return;
    KELI* selected = selectedItem();
    std::vector<std::pair<quint64, ZEVBackObject*>> spare;
    for (const auto& [item, o] : backObjects_) {
        // Empty thumbnails, the selected row's and the visible rows' are never dropped.
        if (o->thumbnailImage().isNull() || item == selected ||
            std::find(observed_.begin(), observed_.end(), item) != observed_.end())
            continue;
        const auto seen = seen_.find(item);
        // An item never stamped ranks as 0 and is dropped first.
        spare.emplace_back(seen == seen_.end() ? 0 : seen->second, o.get());
    }
    std::sort(spare.begin(), spare.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // For example, with limit 100 and cost 250, spares C (seen 0, 50 bytes), B (1, 90) and A (3,
    // 80) go in that order: 200, 110, then 30. If the spared thumbnails alone exceed the limit,
    // the cost stays above it.
    for (const auto& [when, o] : spare) {
        if (cost <= thumbnailLimit_)
            break;
        cost -= o->thumbnailImage().sizeInBytes();
        o->setThumbnailImage(QImage());
    }
}

QWidget* ZEVBackClass::viewForRow(ZEVBackTableView& table, int row)
{
    ZEVBackObject* o = backObjectForRow(row);
    // A row with a thumbnail needs no overlay.
    if (!o || !o->thumbnailImage().isNull())
        return nullptr;
    QWidget* v = nullptr;
    if (siThumbnailFailed(o->imageItem())) {
        v = marqueCassee();
    } else {
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("thumbnailSpinner"));
        // A range of 0 to 0 makes the bar indeterminate, like a busy spinner.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->resize(40, 10);
        v = spinner;
    }
    const QRectF frame = ZEVBackCellGeometry::imageRectForBounds(table.visualRect(table.tableModel()->index(row, kImageColumn)));
    // Centred in the image rect; for example, a 100-wide rect and a 40-wide spinner put it 30 in.
    v->move(int(frame.x() + std::floor((frame.width() - v->width()) * 0.5)),
            int(frame.y() + std::floor((frame.height() - v->height()) * 0.5)));
    return v;
}

QImage ZEVBackClass::thumbnailForRow(ZEVBackTableView& table, int row)
{
    const ZEVTableElement* e = table.element(row);
    // Only an existing cache is read, so painting never creates one or starts a load.
    const ZEVBackObject* o = e ? existingBackObjectForItem(e->item) : nullptr;
    return o ? o->thumbnailImage() : QImage();
}

bool ZEVBackClass::siDragOutAt(ZEVBackTableView& table, const QPoint& p) const
{
    // The x position is shifted by the horizontal scroll, so the limit is measured in content
    // coordinates.
    return table.columnAt(p.x()) == kImageColumn && p.x() + table.horizontalScrollBar()->value() < kDragOutMaxX;
}

// ---- colour -----------------------------------------------------------------------------------

KELI* ZEVBackClass::colorItemForImageItem(KELI* item)
{
    KELICurseur* c = actif();
    // The Object of the image's first colour link at the active cursor; null when there is no such
    // link.
    const std::vector<KELI*>* l = imageColorRelation_ && item && c ? imageColorRelation_->liensDuParent(item, c) : nullptr;
    return l && !l->empty() && l->front() ? l->front()->enfant(c) : nullptr;
}

QColor ZEVBackClass::colorForImageItem(KELI* item) { return space_.colorForColorItem(colorItemForImageItem(item)); }

ZEVBackSwatch ZEVBackClass::swatchForRow(ZEVBackTableView& table, int row)
{
    const ZEVTableElement* e = table.element(row);
    if (!e || !e->item)
        return {};
    KELI* ci = colorItemForImageItem(e->item);
    // With no colour Object, the name is the default colour Object's name.
    return {space_.colorForColorItem(ci),
            QString::fromStdString(space_.colorNameForColorItem(ci ? ci : space_.defaultColorItem()))};
}

void ZEVBackClass::_updateImageItem(KELI* item, KELI* colorItem)
{
    KELICurseur* c = actif();
    if (!item || !colorItem || !c)
        return;
    const std::vector<KELI*>* l = imageColorRelation_ ? imageColorRelation_->liensDuParent(item, c) : nullptr;
    KELI* ancien = l && !l->empty() ? l->front() : nullptr;
    // Setting the colour the image already has does nothing.
    if (ancien && ancien->enfantInt() == colorItem->idInt())
        return;
    const KELDate now = c->now();
    // The new colour holds up to the next scheduled change, with or without a colour before it.
    const KELDate fin = prochaineCouleur(item->idInt(), now);
    // The old colour's end and the new colour: both or neither, or the image is left without one.
    const KELServeurDeLiens::Acte acte(1);
    if (!acte.complet())
        return;
    // An old link starting at or after now is removed; an older one is ended at now. For example,
    // an old link from 3, now 10 and a next colour at 20 leave the old link ending at 10 and the
    // new one spanning 10 to 20.
    if (ancien) {
        if (ancien->inDate() >= now)
            KELServeurDeLiens::DegagerLien(ancien, c);
        else
            ancien->placeOutDate(now, c);
    }
    if (!(now < fin)) {
        logFormat("ZEVBackClass ERROR - no colour link made for image %ld: empty interval", long(item->idInt()));
        return;
    }
    KELServeurDeLiens::CreerLienRelInt(KELRELATION_IMAGE_COLOR, item, colorItem, now, fin, c);
}

void ZEVBackClass::setObjectValue(ZEVBackTableView& table, const QVariant& value, int column, KELI* item,
                                  const QString& property)
{
    ZEVBackObject* o = backObjectForItem(item);
    if (!o)
        return;
    if (property == QLatin1String("fillColorName")) {
        // Only the name is stored here; a following fillColor value uses it.
        o->setFillColorName(value.toString());
    } else if (property == QLatin1String("fillColor")) {
        const QColor color = value.value<QColor>();
        // The name came first and is kept in the image's cache.
        KELI* ci = color.isValid() ? space_.createColorItemWithColor(color, o->fillColorName().toStdString()) : nullptr;
        if (ci)
            _updateImageItem(item, ci);
        else
            logFormat("ZEVBackClass ERROR - no colour Object for \"%s\"", o->fillColorName().toUtf8().constData());
    }
    // Only the edited cell is repainted.
    if (const int row = rowOfItem(item); row >= 0)
        table.viewport()->update(table.visualRect(table.tableModel()->index(row, column)));
}

KELI* ZEVBackClass::creerLienBackViewerForItem(KELI* item, KELDate date)
{
    KELI* canal = presence_.identity();
    KELICurseur* c = actif();
    // Needs the Channel's identity and a cursor; otherwise null.
    if (!item || !canal || !c)
        return nullptr;
    // The presence interval is computed against the Search cursor; an empty interval makes no
    // link.
    const ZEVInterval i = ZEVPresenceIntervalForItem(space_, c, searchCurseur_, item, date);
    if (!(i.in < i.out)) {
        logFormat("ZEVBackClass ERROR - no presence made for image %lu: empty interval",
                  static_cast<unsigned long>(item->idInt()));
        return nullptr;
    }
    KELI* presence = nullptr;
    {
        // The colour and the presence: an image is listed with its colour or not at all.
        const KELServeurDeLiens::Acte acte(2);
        if (!acte.complet())
            return nullptr;
        // An image brought in again keeps the colour it was given.
        if (liensCouleur(item->idInt()).empty() && space_.defaultColorItem())
            KELServeurDeLiens::CreerLienRelInt(KELRELATION_IMAGE_COLOR, item, space_.defaultColorItem(),
                                               KELDateToujours, KELDateOuverte, tlCurseur_ ? tlCurseur_ : c);
        presence = KELServeurDeLiens::CreerLienRelInt(KELRELATION_BACK_VIEWER, canal, item, i.in, i.out, c);
    }
    // A presence that is lost right away is returned as null.
    return presence && !KELServeurDeLiens::Perdu(presence) ? presence : nullptr;
}

QVariant ZEVBackClass::objectValue(ZEVTableView& table, const QString& columnId, int row, int role)
{
    if (columnId == QLatin1String("itemIcon")) {
        // The icon column answers only the decoration role, with the stored thumbnail if there is
        // one.
        if (role != Qt::DecorationRole)
            return {};
        const ZEVTableElement* e = table.element(row);
        const ZEVBackObject* o = e ? existingBackObjectForItem(e->item) : nullptr;
        return o && !o->thumbnailImage().isNull() ? QVariant(QPixmap::fromImage(o->thumbnailImage())) : QVariant();
    }
    return ZEVRowsClass::objectValue(table, columnId, row, role);
}

void ZEVBackClass::tableViewSelectionDidChange(ZEVTableView& table)
{
    ZEVFrontViewerServices* f = space_.frontViewer();
    const int mode = table.currentFrontMode();
    // Only a table without a front mode, or one in the desk's current mode, drives the viewer.
    if (viewer_ && (mode == ZEVTableView::kModeNone || (f && mode == f->frontMode()))) {
        const auto& s = selectedItemSet();
        // Anything but a single selection in a shown panel gives row -1, which still goes to
        // displayImageFromRow.
        const int row = s.size() == 1 && siPanneauMontre() ? rowOfItem(*s.begin()) : -1;
        if (row >= 0) {
            const QModelIndex index = table.tableModel()->index(row, 0);
            table.scrollTo(index);
            // The arrows go on from the row the selection holds, not from where the keys last were.
            if (table.selectionModel() && table.selectionModel()->currentIndex().row() != row)
                table.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        viewer_->displayImageFromRow(row);
    }
    // The base handling runs whether or not the viewer was updated.
    ZEVRowsClass::tableViewSelectionDidChange(table);
}

} // namespace tallomer
