// The list part of the front class: the two selection lists, their drags and edit commands.

#include "inspectors/ZEVFrontClass.h"

#include "look/KELSharedResources.h"
#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/data/ZEVItemDataFiles.h"
#include "desk/data/ZEVItemFileType.h"
#include "desk/model/ZEVDeskClass.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/model/ZEVModelSupport.h"
#include "desk/pasteboard/ZEVItemPB.h"
#include "desk/view/ZEVDeskView.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/base/ZEVInspectClass.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "inspectors/core/ZEVFrontModeLists.h"
#include "inspectors/core/ZEVRowCells.h"
#include "inspectors/core/ZEVRowStatus.h"
#include "services/ZEVInspectorServices.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "platform/AppId.h"
#include "platform/pasteboard/OutgoingObjects.h"
#include "platform/sound/Sound.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineType.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/TextEntry.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QUrl>

#include <algorithm>
#include <set>

namespace tallomer {

namespace {

// Collects the distinct rows touched by the indexes, sorted ascending through the set. A selection
// over columns 0 to 6 of rows 3 and 1 gives {1, 3}, each row once. An empty list gives an empty
// vector.
std::vector<int> lignes(const QModelIndexList& indexes)
{
    std::set<int> s;
    for (const QModelIndex& i : indexes)
        s.insert(i.row());
    return {s.begin(), s.end()};
}

// Same row set, taken from a selection's indexes.
std::vector<int> lignes(const QItemSelection& selection) { return lignes(selection.indexes()); }

// A missing word becomes an empty QString, so callers can display the result directly.
QString texte(const std::optional<std::string>& mot) { return mot ? QString::fromStdString(*mot) : QString(); }

// The type-select's candidates: the Icons model's rows when its inspector is made.
ZEVInspectClass* iconModel(ZEVSpaceController& space)
{
    // Null when no viewer is registered under that class name or when it is not an inspect viewer;
    // the type-select then has no candidates.
    auto* v = dynamic_cast<ZEVInspectViewer*>(space.viewerForEntityClassName("ZEVIconViewer"));
    return v ? v->inspectClass() : nullptr;
}

ZEVFrontClass::FileTypeIcons& fileTypeIcons()
{
    // One function-local static serves every front class. It stays empty until setFileTypeIcons
    // fills it, and while empty objectValue falls back to iconForFileType.
    static ZEVFrontClass::FileTypeIcons icons;
    return icons;
}

} // namespace

// Replaces the provider for all instances at once, since they share the one static.
void ZEVFrontClass::setFileTypeIcons(FileTypeIcons icons) { fileTypeIcons() = std::move(icons); }

QStringList ZEVFrontClass::itemColumns()
{
    // Column identifiers of the Objects list. objectValue answers "alias" and "itemIcon" itself
    // and sends any other id to the title. writeRowsForDrag only starts a drag from "itemIcon".
    return {QStringLiteral("alias"),       QStringLiteral("imageIcon"), QStringLiteral("imageTitle"),
            QStringLiteral("imageFilter"), QStringLiteral("imageNode"), QStringLiteral("itemIcon"),
            QStringLiteral("title")};
}

// objectValue answers "imageLink", "Parent", "Enfant", "pIcon" and "eIcon". Other ids, such as
// "gap", are empty unless the selection mark answers them.
QStringList ZEVFrontClass::linkColumns()
{
    // A click past the sixth column is on the child (ZEVTableElement::objetPourColonne).
    return {QStringLiteral("imageIcon"), QStringLiteral("imageTitle"), QStringLiteral("imageFilter"),
            QStringLiteral("imageLink"), QStringLiteral("pIcon"),      QStringLiteral("Parent"),
            QStringLiteral("gap"),       QStringLiteral("eIcon"),      QStringLiteral("Enfant")};
}

void ZEVFrontClass::initFrontClass()
{
    // Caches the space's actif cursor and current Channel. objectValue compares each Object's
    // Channel with currentChannelInt_ to choose the italic other-Channel font.
    actifCurseur_ = space_.actifCurseur();
    currentChannelInt_ = space_.currentChannelInt();
    otherChannelFont_ = QFont(QStringLiteral("Sans Serif"));
    otherChannelFont_.setStyleHint(QFont::SansSerif);
    otherChannelFont_.setItalic(true);
    otherChannelFont_.setPointSizeF(kTitlePointSize);
}

// ---- references ---------------------------------------------------------------------------------

void ZEVFrontClass::referencerSelectionItemTableView(ZEVTableView* table)
{
    // Stored before the null test, so a call with null drops the previous list.
    itemTable_ = table;
    if (!table)
        return;
    // The table reads its rows through a pointer to this member vector. referencerSelectedItems
    // therefore refills the vector in place and reloads the table instead of handing it a new one.
    table->setElements(&itemElements_);
    // Routes the viewport's presses, moves and drag events to eventFilter.
    table->viewport()->installEventFilter(this);
    // Each change of the list's selection is offered to the desk through rowsDidChange. Reloads
    // block the signal, and rowsDidChange itself ignores changes while siAccepteMajSelectedRows_
    // is set.
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this, table](const QItemSelection& sel, const QItemSelection& desel) {
                         rowsDidChange(*table, lignes(sel), lignes(desel));
                     });
}

void ZEVFrontClass::referencerSelectionLinkTableView(ZEVTableView* table)
{
    linkTable_ = table;
    if (!table)
        return;
    // The links list is filtered too, but eventFilter only acts on the Objects list's viewport.
    // The links list's events pass on unchanged.
    table->setElements(&linkElements_);
    table->viewport()->installEventFilter(this);
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this, table](const QItemSelection& sel, const QItemSelection& desel) {
                         rowsDidChange(*table, lignes(sel), lignes(desel));
                     });
}

bool ZEVFrontClass::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        break;
    default:
        // Among the others come those a list sends while it is destroyed, when it is no longer a
        // table to look at.
        return QObject::eventFilter(watched, event);
    }
    ZEVTableView* items = itemTable_.data();
    // True only for events sent to the Objects list's viewport; everything else falls through to
    // the base filter at the end.
    const bool surObjets = items && watched == items->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        // The press's modifiers are kept for rowsDidChange's Ctrl test. Row and column become -1
        // off the Objects list or outside its cells, because rowAt and columnAt return -1 there.
        pressModifiers_ = m->modifiers();
        pressPoint_ = m->position().toPoint();
        pressColumn_ = surObjets ? items->columnAt(pressPoint_.x()) : -1;
        pressRow_ = surObjets ? items->rowAt(pressPoint_.y()) : -1;
        break;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        // A drag starts only after the left button has moved at least the platform drag distance,
        // in Manhattan length, from a press on a row. With a distance of 10, a move of (6, 5)
        // gives 11 and starts it.
        if (!surObjets || !(m->buttons() & Qt::LeftButton) || pressRow_ < 0 ||
            (m->position().toPoint() - pressPoint_).manhattanLength() < QApplication::startDragDistance())
            break;
        startDragOut(*items);
        // Clearing the pressed row stops the same press from starting a second drag. Returning
        // true keeps the move from the table, so it does not also extend the selection.
        pressRow_ = -1;
        return true;
    }
    // A foreign drag is followed while it moves over the Objects list, never dropped there: the
    // enter is taken so that the moves keep coming, each one refused.
    case QEvent::DragEnter:
        if (surObjets) {
            auto* d = static_cast<QDragEnterEvent*>(event);
            draggingEntered(d, *items);
            // The drop action is refused while the event itself is accepted, which keeps the moves
            // arriving.
            d->setDropAction(Qt::IgnoreAction);
            d->accept();
            return true;
        }
        break;
    case QEvent::DragMove:
        if (surObjets) {
            auto* d = static_cast<QDragMoveEvent*>(event);
            draggingUpdated(d, *items);
            // Each move is ignored so no drop is offered; the hover still drives the lego timer
            // through draggingUpdated.
            d->ignore();
            return true;
        }
        break;
    case QEvent::DragLeave:
        if (surObjets) {
            draggingExited(*items);
            return true;
        }
        break;
    case QEvent::Drop:
        if (surObjets) {
            // A drop here only ends the dragging session. The event is ignored, so the source sees
            // no drop.
            performDragOperation(static_cast<QDropEvent*>(event), *items);
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ZEVFrontClass::startDragOut(ZEVTableView& table)
{
    // The rows dragged: the selected ones when the press was on one of them, else the pressed one.
    std::vector<int> rows = lignes(table.selectionModel()->selectedRows());
    // With rows 2 and 5 selected, a press on 5 drags {2, 5}, while a press on 7 drags {7} alone.
    if (std::find(rows.begin(), rows.end(), pressRow_) == rows.end())
        rows = {pressRow_};
    auto data = std::make_unique<QMimeData>();
    // Nothing starts when writeRowsForDrag refuses: a list other than Objects, a press off the
    // itemIcon column, or no data, which beeps.
    if (!writeRowsForDrag(table, rows, pressColumn_, data.get()))
        return;
    // The mime data's ownership passes to the table's drag.
    table.execDragOut(std::move(data), rows, pressColumn_, pressPoint_);
}

void ZEVFrontClass::referencerSelectedItems(const std::vector<KELI*>& items)
{
    // Rebuilt each call. Every element holds an Object and no pair, which is how the row methods
    // tell an Objects row from a link row.
    itemElements_.clear();
    for (KELI* item : items)
        itemElements_.push_back({item, nullptr});
    if (itemTable_) {
        // Signals are blocked so the selection reset by the reload is not read as a user change
        // and pushed back to the desk.
        const QSignalBlocker b(itemTable_->selectionModel());
        itemTable_->reloadData();
    }
}

void ZEVFrontClass::referencerSelectedLinks(const std::vector<ZEVLinkPair*>& links)
{
    linkElements_.clear();
    // Link rows hold a pair and no Object, the mirror of the Objects rows.
    for (ZEVLinkPair* pair : links)
        linkElements_.push_back({nullptr, pair});
    if (linkTable_) {
        const QSignalBlocker b(linkTable_->selectionModel());
        linkTable_->reloadData();
    }
}

void ZEVFrontClass::channelDidChangeWithIdentityInt(KELId identityInt)
{
    // A zero identity is ignored, so the last known Channel is kept.
    if (identityInt)
        currentChannelInt_ = identityInt;
}

void ZEVFrontClass::actifCurseurDidChangeForCurseur(KELICurseur* curseur)
{
    actifCurseur_ = curseur;
    // Both lists get the new cursor, skipping any that is not referenced.
    for (ZEVTableView* t : {itemTable_.data(), linkTable_.data()})
        if (t)
            t->setActifCurseur(curseur);
}

int ZEVFrontClass::selectedRows() const
{
    // Counts the rows of the list the front mode shows: links in Links mode, Objects in every
    // other mode.
    return int(front_.frontMode() == ZEVFrontModeLinks ? linkElements_.size() : itemElements_.size());
}

// ---- presence -----------------------------------------------------------------------------------

bool ZEVFrontClass::isItemActif(KELI* item)
{
    ZEVDeskClass* d = space_.deskClassForCurseur(space_.actifCurseur());
    // An Object is present when the actif cursor's desk has an icon for it. A null Object or a
    // missing desk gives false.
    return item && d && d->siIconExisteForItem(item);
}

bool ZEVFrontClass::isItemActifNow(KELI* item)
{
    ZEVDeskClass* d = space_.deskClassForCurseur(space_.nowCurseur());
    // Same presence test, read at the now cursor instead of the actif one.
    return item && d && d->siIconExisteForItem(item);
}

bool ZEVFrontClass::isLinkActif(const ZEVLinkPair* pair, KELICurseur* curseur)
{
    if (!pair || !curseur || !pair->parentItem() || !pair->enfantItem())
        return false;
    // A pair is present when the link server finds a viewer link from parent to child at the
    // cursor's moment. A missing end or cursor gives false.
    return KELServeurDeLiens::LienIntForParentInt(pair->parentItem()->idInt(), pair->enfantItem()->idInt(),
                                                  KELRELATION_LINK_VIEWER, curseur->now()) != 0;
}

QString ZEVFrontClass::itemIconForItem(KELI* item)
{
    KELICurseur* tl = space_.tlCurseur();
    // Both the relation and the word are read at the timeline cursor.
    return texte(deskmodel::motDuParent(deskmodel::fetch<KELIElemRelation>(KELRELATION_ITEM_ICON, tl), item, tl));
}

QString ZEVFrontClass::titleForItem(KELI* item)
{
    KELICurseur* c = space_.actifCurseur();
    // The relation comes from the timeline cursor, but the word is read at the actif cursor, so
    // titles follow the actif moment.
    return texte(deskmodel::motDuParent(deskmodel::fetch<KELIElemRelation>(KELRELATION_ITEM_TITLE, space_.tlCurseur()),
                                        item, c));
}

QString ZEVFrontClass::typeForItem(KELI* item)
{
    KELICurseur* tl = space_.tlCurseur();
    return texte(deskmodel::motDuParent(deskmodel::fetch<KELIElemRelation>(KELRELATION_ITEM_TYPE, tl), item, tl));
}

QString ZEVFrontClass::channelName(KELId channel)
{
    // Empty when the space has no Channel services or they have no Channel class.
    if (ZEVChannelViewerServices* c = space_.channelViewerServices())
        if (ZEVChannelClassServices* m = c->channelClass())
            return QString::fromStdString(m->nameOfChannel(space_.channelForIdentityInt(channel)));
    return {};
}

std::vector<KELI*> ZEVFrontClass::iconLegosForItem(KELI* item)
{
    std::vector<KELI*> legos;
    KELIContexte* ctx = space_.tlContexte();
    if (!item || !ctx)
        return legos;
    // Every visible row asks this at every paint, the panels' slides included: the timeline
    // window's own list of the icon links, kept by the engine as the window moves, answers in
    // memory where the store would be asked once a row a frame.
    auto* relation = dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(KELRELATION_ICON_VIEWER, ctx));
    const std::vector<KELI*>* liens = relation ? relation->liensDeLEnfant(item, ctx) : nullptr;
    if (!liens)
        return legos;
    // Keeps intervals that overlap the window strictly. With a window of 10 to 20, an interval 5
    // to 10 is dropped because its out date is not past 10, while 19 to 30 is kept.
    const KELDate in = ctx->nowIn(), out = ctx->nowOut();
    for (KELI* l : *liens) {
        if (deskmodel::siOublie(l))
            continue;
        if (l->inDate() < out && l->outDate() > in)
            legos.push_back(l);
    }
    // Sorted by in date, with ties broken by id, so the order stays the same from one paint to the
    // next.
    std::sort(legos.begin(), legos.end(), [](KELI* a, KELI* b) {
        return a->inDate() != b->inDate() ? a->inDate() < b->inDate() : a->idInt() < b->idInt();
    });
    return legos;
}

// ---- titles and durations -----------------------------------------------------------------------

QString ZEVFrontClass::titleTextForOptions(std::uint64_t options, const QString& title, const QString* otherChannelName,
                                           int* stateColor)
{
    // A row status found in the options wins: its format receives the title and stateColor gets
    // its colour. Otherwise the colour is 0 and an Object of another Channel reads, for example,
    // Notes in "Work".
    if (const std::optional<ZEVRowStatus> s = ZEVRowStatusForOptions(options)) {
        if (stateColor)
            *stateColor = int(s->color);
        return s->format.arg(title);
    }
    if (stateColor)
        *stateColor = 0;
    if (otherChannelName)
        return QStringLiteral("%1 in \"%2\"").arg(title, *otherChannelName);
    return title;
}

double ZEVFrontClass::durationInRange(const std::vector<std::pair<KELDate, KELDate>>& legos, KELDate rangeIn,
                                      KELDate rangeOut)
{
    return ZEVDurationInRange(legos, rangeIn, rangeOut);
}

QString ZEVFrontClass::durationStringForLegos(const std::vector<KELI*>& legos)
{
    KELIContexte* ctx = space_.tlContexte();
    std::vector<std::pair<KELDate, KELDate>> spans;
    for (KELI* l : legos)
        if (l)
            spans.emplace_back(l->inDate(), l->outDate());
    const double d = ctx ? durationInRange(spans, ctx->nowIn(), ctx->nowOut()) : 0.0;
    return ZEVSpaceController::durationStringForDuration(d);
}

QString ZEVFrontClass::durationStringForAllLegos()
{
    std::vector<KELI*> all;
    // In Links mode the intervals come from each link row through legosForRow; in every other mode
    // they come from each Object's icon intervals. Without a links list, Links mode measures
    // nothing.
    if (front_.frontMode() != ZEVFrontModeLinks) {
        for (const ZEVTableElement& e : itemElements_)
            for (KELI* l : iconLegosForItem(e.item))
                all.push_back(l);
    } else if (linkTable_) {
        for (int r = 0; r < int(linkElements_.size()); ++r)
            for (KELI* l : legosForRow(*linkTable_, r))
                all.push_back(l);
    }
    return durationStringForLegos(all);
}

// ---- data source --------------------------------------------------------------------------------

std::vector<KELI*> ZEVFrontClass::legosForRow(ZEVTableView& table, int row)
{
    // A row with no element gives no intervals.
    const ZEVTableElement* e = table.element(row);
    if (!e)
        return {};
    if (e->item)
        return iconLegosForItem(e->item);
    std::vector<KELI*> legos;
    if (!e->pair || !e->pair->parentItem() || !e->pair->enfantItem())
        return legos;
    // The pair's presence intervals: its link lines between the two Objects.
    const KELIds ids =
        KELServeurDeLiens::LiensNumDeLEnfantIntRelInt(e->pair->enfantItem()->idInt(), KELRELATION_LINK_VIEWER);
    // The id list can be null, and then no intervals are returned.
    if (ids)
        for (KELId id : *ids) {
            // Each line is looked up at the timeline cursor. Only lines that are not forgotten and
            // whose parent is the pair's parent are kept.
            KELI* l = KELServeurDeLiens::LienForInt(id, space_.tlCurseur());
            if (!deskmodel::siOublie(l) && l->parentInt() == e->pair->parentItem()->idInt())
                legos.push_back(l);
        }
    // Sorted by in date only, unlike the icon intervals.
    std::sort(legos.begin(), legos.end(), [](KELI* a, KELI* b) { return a->inDate() < b->inDate(); });
    return legos;
}

bool ZEVFrontClass::isTitleRowSelectedForItem(ZEVTableView&, const ZEVTableElement& e)
{
    ZEVSelections& s = space_.selections();
    if (e.item)
        return s.isTitleSelectedForItem(e.item);
    // A link row counts as title-selected only when both of its ends are.
    return e.pair && s.isTitleSelectedForItem(e.pair->parentItem()) && s.isTitleSelectedForItem(e.pair->enfantItem());
}

bool ZEVFrontClass::isIconRowSelectedForItem(ZEVTableView&, const ZEVTableElement& e)
{
    ZEVSelections& s = space_.selections();
    if (e.item)
        return s.isIconSelectedForItem(e.item);
    return e.pair && s.isIconSelectedForItem(e.pair->parentItem()) && s.isIconSelectedForItem(e.pair->enfantItem());
}

bool ZEVFrontClass::isItemActif(ZEVTableView&, const ZEVTableElement& e, KELICurseur* curseur)
{
    if (e.item) {
        ZEVDeskClass* d = space_.deskClassForCurseur(curseur);
        return d && d->siIconExisteForItem(e.item);
    }
    // Link rows are present when their viewer link exists at the given cursor.
    return isLinkActif(e.pair, curseur);
}

QVariant ZEVFrontClass::objectValue(ZEVTableView& table, const QString& id, int row, int role)
{
    const ZEVTableElement* e = table.element(row);
    if (!e)
        return {};
    const KELSharedResources& res = space_.host().sharedResources();
    ZEVSelections& s = space_.selections();
    ZEVDeskViewer* desk = space_.deskViewerForCurseur(space_.actifCurseur());
    auto montre = [&](KELI* item) {
        // An end counts as shown when the actif desk has a view for it that is not hidden;
        // ZEVSelectionMark uses this test.
        ZEVItemViewForDesks* v = desk && item ? desk->itemViewForItem(item) : nullptr;
        return v && !v->isHidden();
    };
    auto typeIcon = [&](KELI* item) {
        // Only the decoration role is answered. The type icon comes from the shared provider when
        // one is set, and otherwise from iconForFileType.
        if (role != Qt::DecorationRole)
            return QVariant();
        const QString type = iconTypeForItem(item, typeForItem(item), itemIconForItem(item));
        return QVariant(fileTypeIcons() ? fileTypeIcons()(type) : iconForFileType(type));
    };
    // The title cell: the text by state, the font by presence and Channel, the colour by selection.
    auto titre = [&](KELI* item, bool present, bool titleSelected, bool seul) -> QVariant {
        // An Object of another Channel gets the quoted Channel name in its text and the italic
        // font, whatever its presence.
        const bool autre = item && item->channelInt() != currentChannelInt_;
        int etat = 0;
        const QString nom = autre ? channelName(item->channelInt()) : QString();
        // Link ends, where seul is true, show the bare title. etat stays 0 there, so no status
        // colour is applied.
        const QString t = seul ? titleForItem(item)
                               : titleTextForOptions(itemOptions(item), titleForItem(item), autre ? &nom : nullptr, &etat);
        switch (role) {
        case Qt::DisplayRole:
            return t;
        case Qt::FontRole: {
            if (autre)
                return otherChannelFont_;
            QFont f;
            f.setPointSizeF(kTitlePointSize);
            // Present rows are drawn in bold at the title size.
            f.setBold(present);
            return f;
        }
        case Qt::ForegroundRole:
            // The status colour is passed only when a status set etat; otherwise the colour
            // depends on selection and Channel alone.
            return ZEVTitleColor(etat ? std::optional(ZEVRowStatusColor(etat)) : std::nullopt, titleSelected, autre,
                                 res);
        default:
            return {};
        }
    };

    // One end for an Objects row, or parent and child for a link row (either may be null). The
    // selection-mark columns are answered before any other column.
    const std::vector<KELI*> ends =
        e->item ? std::vector<KELI*>{e->item}
                : std::vector<KELI*>{e->pair ? e->pair->parentItem() : nullptr, e->pair ? e->pair->enfantItem() : nullptr};
    if (e->item || e->pair)
        if (std::optional<QVariant> mark = ZEVSelectionMark(id, ends, role, s, res, montre))
            return *mark;
    if (e->item) {
        KELI* item = e->item;
        if (id == QLatin1String("alias")) {
            const std::uint64_t o = itemOptions(item);
            // The first hold flag found, in the order ZEV, ZEV folder, extern, picks the image; no
            // flag gives holdByMacImage. Options carrying both the ZEV and extern bits show
            // holdByZevImage.
            const QPixmap& p = (o & ZEVOPTION_HOLD_BY_ZEV)          ? res.holdByZevImage()
                               : (o & ZEVOPTION_HOLD_BY_ZEV_FOLDER) ? res.holdByZevFolderImage()
                               : (o & ZEVOPTION_HOLD_BY_EXTERN)     ? res.holdByExternImage()
                                                                    : res.holdByMacImage();
            return role == Qt::DecorationRole ? QVariant(p) : QVariant();
        }
        if (id == QLatin1String("itemIcon"))
            return typeIcon(item);
        // Every other Objects column shows the title, which is coloured as selected only in Titles
        // mode.
        return titre(item, isItemActif(item),
                     s.isTitleSelectedForItem(item) && front_.frontMode() == ZEVFrontModeTitles, false);
    }
    ZEVLinkPair* pair = e->pair;
    if (!pair)
        return {};
    KELI* p = pair->parentItem();
    KELI* c = pair->enfantItem();
    if (id == QLatin1String("imageLink"))
        return role == Qt::DecorationRole ? QVariant(res.linkImage()) : QVariant();
    // A link row's presence is read at the actif cursor, and its title selection needs both ends
    // selected.
    const bool present = isLinkActif(pair, space_.actifCurseur());
    const bool titleSelected = isTitleRowSelectedForItem(table, *e);
    if (id == QLatin1String("Parent"))
        return titre(p, present, titleSelected, true);
    if (id == QLatin1String("Enfant"))
        return titre(c, present, titleSelected, true);
    if (id == QLatin1String("pIcon"))
        return typeIcon(p);
    if (id == QLatin1String("eIcon"))
        return typeIcon(c);
    return {};
}

// ---- selection ----------------------------------------------------------------------------------

bool ZEVFrontClass::siRowSelectedOnDesk(const ZEVTableView& table, const ZEVTableElement& e, int mode)
{
    ZEVSelections& s = space_.selections();
    auto test = [&](KELI* item) { return ZEVSiSelectedInFrontMode(space_, item, mode); };
    // An Objects row asks the desk about its Object in the given mode.
    if (e.item)
        return test(e.item);
    if (!e.pair)
        return false;
    // In Links mode a link row follows the link selection; in other modes it needs both ends
    // selected.
    if (mode == ZEVFrontModeLinks)
        return s.isLinkSelectedForLinkObject(e.pair);
    return test(e.pair->parentItem()) && test(e.pair->enfantItem());
}

void ZEVFrontClass::majIndexOfSelectedRowsForTableView(ZEVTableView& table)
{
    // Skipped while the user works in the list, unless refreshIndexOfSelectedRowsForTableView
    // forces it.
    if (!siAccepteMajSelectedRows_)
        return;
    const int mode = table.currentFrontMode();
    std::vector<int> rows;
    for (int r = 0; r < table.numberOfRows(); ++r)
        if (const ZEVTableElement* e = table.element(r); e && siRowSelectedOnDesk(table, *e, mode))
            rows.push_back(r);
    // Rows are grouped into runs. ClearAndSelect together with Rows replaces the whole selection,
    // so rows no longer selected on the desk are cleared.
    const QItemSelection sel = ZEVTableView::rowRuns(*table.model(), std::move(rows));
    {
        // The one path from the desk to the rows: nothing it does comes back to the desk.
        const QSignalBlocker b(table.selectionModel());
        table.selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The table is told directly, since the blocked model sent no signal.
    table.selectionDidChange();
}

void ZEVFrontClass::refreshIndexOfSelectedRowsForTableView(ZEVTableView& table)
{
    // The flag is forced on for one update and then restored, so a forced refresh leaves the gate
    // as it found it.
    const bool avant = siAccepteMajSelectedRows_;
    siAccepteMajSelectedRows_ = true;
    majIndexOfSelectedRowsForTableView(table);
    siAccepteMajSelectedRows_ = avant;
}

void ZEVFrontClass::majIndexOfSelectedRows()
{
    // Only the list of the current front mode is brought up to date.
    ZEVTableView* t = front_.frontMode() == ZEVFrontModeLinks ? linkTable_.data() : itemTable_.data();
    if (t)
        majIndexOfSelectedRowsForTableView(*t);
}

void ZEVFrontClass::setSiAccepteMajSelectedRows(bool accepte, ZEVTableView& table)
{
    siAccepteMajSelectedRows_ = accepte;
    // The entity is warned before the flag's effect reaches the front.
    front_.entityWillChange();
    // The focus left: the rows, kept while the user worked in the list, become the desk's
    // selection again.
    if (accepte)
        front_.selectionDidChange();
}

void ZEVFrontClass::rowsDidChange(ZEVTableView& table, const std::vector<int>& selected,
                                  const std::vector<int>& deselected)
{
    // While desk-to-list updates are accepted, list changes are not sent back to the desk.
    if (siAccepteMajSelectedRows_)
        return;
    (void)selected;
    const int mode = table.currentFrontMode();
    // Ctrl is read from the last press. Only with Ctrl are the deselected rows' Objects passed as
    // ones to remove.
    const bool ctrl = pressModifiers_ & Qt::ControlModifier;
    ZEVSelections& s = space_.selections();
    // The whole current selection is used, not just the added rows, so the desk receives the
    // list's full set.
    const std::vector<int> proposes = lignes(table.selectionModel()->selectedRows());
    auto objets = [&](const std::vector<int>& rows) {
        std::vector<KELI*> v;
        for (int r : rows)
            if (const ZEVTableElement* e = table.element(r)) {
                if (e->item)
                    v.push_back(e->item);
                else if (e->pair) {
                    v.push_back(e->pair->parentItem());
                    // A link row contributes both of its ends.
                    v.push_back(e->pair->enfantItem());
                }
            }
        return v;
    };
    const std::vector<KELI*> items = objets(proposes);
    const std::vector<KELI*> retires = objets(deselected);
    const std::vector<KELI*>* minus = ctrl ? &retires : nullptr;
    // The links list in Links mode selects the pairs themselves; every other case selects Objects
    // in the list's mode.
    if (!siItemList(table) && mode == ZEVFrontModeLinks) {
        std::vector<ZEVLinkPair*> pairs;
        for (int r : proposes)
            if (const ZEVTableElement* e = table.element(r); e && e->pair)
                pairs.push_back(e->pair);
        s.selectLinkForLinkSet(pairs);
    } else {
        ZEVSelectInFrontMode(s, mode, items, minus);
    }
    // The chosen rows' Objects are raised on the desk, and then the desk view repaints.
    orderRowsToFront(table);
    if (ZEVDeskViewer* d = space_.deskViewerForCurseur(space_.actifCurseur()))
        if (ZEVDeskView* v = d->deskView())
            v->update();
}

void ZEVFrontClass::orderRowsToFront(ZEVTableView& table)
{
    ZEVDeskViewer* desk = space_.deskViewerForCurseur(space_.actifCurseur());
    if (!desk)
        return;
    std::vector<KELI*> items;
    // The selected rows' Objects are gathered in row order and raised on the actif desk.
    for (int r : lignes(table.selectionModel()->selectedRows()))
        if (const ZEVTableElement* e = table.element(r)) {
            items.push_back(e->item);
            if (e->pair) {
                items.push_back(e->pair->parentItem());
                items.push_back(e->pair->enfantItem());
            }
        }
    desk->orderItemsToFront(items);
}

// ---- type-select --------------------------------------------------------------------------------

void ZEVFrontClass::tableViewSearchingWillStart(ZEVTableView&) { front_.searchingWillStart(); }

void ZEVFrontClass::tableViewSearchingDidFinish(ZEVTableView&) { front_.searchingDidFinish(); }

void ZEVFrontClass::selectItemsWithString(ZEVTableView&, const QString& text, int operation)
{
    // Candidates are the Icons model's timeline Objects whose title holds the typed text. Without
    // that model nothing matches.
    ZEVInspectClass* model = iconModel(space_);
    std::vector<KELI*> matches;
    if (model)
        for (KELI* item : model->timeLineItems())
            if (holdsTyped(titleForItem(item), text))
                matches.push_back(item);
    ZEVSelections& s = space_.selections();
    const int mode = front_.frontMode();
    // When nothing matches and the mode's selection is already empty, there is nothing to change
    // and no history entry is added. With a selection, the empty match list is still passed on.
    if (matches.empty()) {
        const bool vide = mode == ZEVFrontModeIcons    ? s.selectedIconItems().empty()
                          : mode == ZEVFrontModeTitles ? s.selectedTitleItems().empty()
                          : mode == ZEVFrontModeFilters ? s.selectedFilterItems().empty()
                                                        : s.selectedNodeItemSet().empty();
        if (vide)
            return;
    }
    // Outside the first three modes the type-select finds link ends.
    const bool siListe = mode == ZEVFrontModeIcons || mode == ZEVFrontModeTitles || mode == ZEVFrontModeFilters;
    ZEVSelectInFrontMode(s, siListe ? mode : int(ZEVFrontModeLinks), matches, operation);
    if (ZEVDeskViewer* desk = space_.deskViewerForCurseur(space_.actifCurseur()))
        desk->orderItemsToFront(matches);
    // Every type-select that reaches the desk adds one history entry.
    space_.addToHistory();
}

// ---- pasteboard ---------------------------------------------------------------------------------

std::vector<KELI*> ZEVFrontClass::selectedItemsInTableView(ZEVTableView& table) const
{
    if (siItemList(table))
        return itemsForRows(lignes(table.selectionModel()->selectedRows()));
    // A links row stands for its two Objects: its rows never index the Objects list.
    std::vector<KELI*> v;
    for (int r : lignes(table.selectionModel()->selectedRows()))
        if (const ZEVTableElement* e = table.element(r); e && e->pair)
            for (KELI* o : {e->pair->parentItem(), e->pair->enfantItem()})
                if (o && std::find(v.begin(), v.end(), o) == v.end())
                    v.push_back(o);
    return v;
}

std::vector<KELI*> ZEVFrontClass::itemsForRows(const std::vector<int>& rows) const
{
    std::vector<KELI*> v;
    // Rows are sorted on a copy so the result follows list order. Out-of-range rows are skipped,
    // and repeats stay, so {3, 1, 3} gives the Objects of rows 1, 3 and 3.
    std::vector<int> tri = rows;
    std::sort(tri.begin(), tri.end());
    for (int r : tri)
        if (r >= 0 && std::size_t(r) < itemElements_.size() && itemElements_[std::size_t(r)].item)
            v.push_back(itemElements_[std::size_t(r)].item);
    return v;
}

std::unique_ptr<QMimeData> ZEVFrontClass::mimeDataForItems(const std::vector<KELI*>& items, bool forDrag)
{
    OutgoingObjects out;
    std::vector<ZEVItemPB> records;
    // Files go out as file URLs and web Objects as web links. Every other type goes out as its
    // title text plus an Object record.
    for (KELI* item : items) {
        const QString type = typeForItem(item);
        // Each Object's own Channel holds its records, whatever Channel is shown.
        ZEVItemData* store = ZEVItemDataChannels::ItemDataForChannelInt(item->channelInt());
        if (type == QLatin1String("file")) {
            const QString path = store ? store->fileUrlForItem(item) : QString();
            if (!path.isEmpty())
                out.addFile(QUrl::fromLocalFile(path));
        } else if (type == QLatin1String("http")) {
            const QString address = store ? store->uidForItem(item, QStringLiteral("http")) : QString();
            // A drag carries the address and title with an empty URL; a copy needs the location
            // file.
            if (forDrag) {
                out.addWebLink(QUrl(), address, titleForItem(item));
            } else {
                const QString webloc = store ? store->files().weblocUrlForItem(item, titleForItem(item)) : QString();
                // Without its location file the link is not copied: the address alone is a drag's.
                if (!webloc.isEmpty())
                    out.addWebLink(QUrl::fromLocalFile(webloc), address, titleForItem(item));
            }
        } else {
            const QString title = titleForItem(item);
            out.addText(title);
            records.emplace_back(item, store ? store->uidForItem(item, type) : QString(), title, type,
                                 item->channelInt());
        }
    }
    // Null when nothing could be written; callers then beep.
    if (out.isEmpty() && records.empty())
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    out.writeTo(*data);
    // The archived records sit beside the text under the Object pasteboard type.
    if (!records.empty())
        data->setData(QString::fromLatin1(kItemPasteboardType), ZEVItemPB::archive(records));
    return data;
}

void ZEVFrontClass::beep() { Sound::shared().beep(); }

bool ZEVFrontClass::copyRows(ZEVTableView& table)
{
    // Only the Objects list can be copied; the links list beeps.
    if (!siItemList(table)) {
        beep();
        return false;
    }
    std::unique_ptr<QMimeData> data =
        mimeDataForItems(itemsForRows(lignes(table.selectionModel()->selectedRows())), false);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!data || !clipboard) {
        beep();
        return false;
    }
    // The clipboard takes ownership of the released data.
    clipboard->setMimeData(data.release());
    return true;
}

void ZEVFrontClass::copy(ZEVTableView& table) { copyRows(table); }

void ZEVFrontClass::cut(ZEVTableView& table)
{
    // Release only what was put on the pasteboard: a failed copy has already beeped.
    if (!copyRows(table))
        return;
    // The release acts on the now moment when the actif cursor is the now cursor, and on the
    // search moment otherwise.
    if (space_.actifCurseur() == space_.nowCurseur())
        front_.userReleaseNow();
    else
        front_.userReleaseSearch();
}

bool ZEVFrontClass::writeRowsForDrag(ZEVTableView& table, const std::vector<int>& rows, int pressColumn,
                                     QMimeData* into)
{
    if (!siItemList(table) || !into)
        return false;
    const QStringList ids = table.tableModel()->columnIdentifiers();
    // A press off the itemIcon column refuses quietly, without the beep an empty result gives.
    if (pressColumn < 0 || pressColumn >= ids.size() || ids[pressColumn] != QLatin1String("itemIcon"))
        return false;
    std::unique_ptr<QMimeData> data = mimeDataForItems(itemsForRows(rows), true);
    if (!data) {
        beep();
        return false;
    }
    // Each format is copied into the caller's object, whose ownership stays with the caller.
    for (const QString& f : data->formats())
        into->setData(f, data->data(f));
    return true;
}

// ---- a foreign drag over the Objects list -------------------------------------------------------

namespace {
// Drags of the desk's Object views move Objects, not time.
bool siDragDeBureau(QDropEvent* info)
{
    const ZEVDeskView::DragSource s = ZEVDeskView::sourceOf(info ? info->mimeData() : nullptr);
    return s == ZEVDeskView::DragSource::Overlay || s == ZEVDeskView::DragSource::ItemView;
}
} // namespace

Qt::DropAction ZEVFrontClass::draggingEntered(QDropEvent* info, ZEVTableView& table)
{
    // A foreign drag entering the Objects list clears the hovered interval so the hover starts
    // fresh; desk drags keep it. Each entry opens a numbered dragging session.
    if (siItemList(table) && !siDragDeBureau(info))
        draggingLegoId_ = 0;
    space_.draggingSessionStartedWithInteger(ZEVDeskView::nextDragSequenceNumber());
    return Qt::IgnoreAction;
}

Qt::DropAction ZEVFrontClass::draggingUpdated(QDropEvent* info, ZEVTableView& table)
{
    if (!siItemList(table) || !info)
        return Qt::IgnoreAction;
    const QPointF p = info->position();
    // The pointer becomes a row and an x over the viewport width for dragHover.
    dragHover(table.rowAt(int(p.y())), p.x(), table.viewport()->width(), siDragDeBureau(info));
    return Qt::IgnoreAction;
}

void ZEVFrontClass::draggingExited(ZEVTableView& table)
{
    // On the Objects list the pending interval timers are cancelled too. Other lists only schedule
    // the delayed end of the session.
    if (siItemList(table))
        dragExited(false);
    else
        Scheduler::shared().perform(this, "draggingSessionDidStop", kSessionStopDelay,
                                    [this] { space_.draggingSessionDidStop(); });
}

bool ZEVFrontClass::performDragOperation(QDropEvent*, ZEVTableView&)
{
    // Nothing is ever dropped here: the session ends at once and false is returned.
    space_.draggingSessionDidStop();
    return false;
}

void ZEVFrontClass::dragHover(int row, double x, double width, bool deskDrag)
{
    // Desk drags, and calls made while no Objects list is referenced, never mark intervals.
    if (deskDrag || !itemTable_)
        return;
    Scheduler& sch = Scheduler::shared();
    auto toutAnnuler = [&] {
        sch.cancel(this, "_selectDraggingLego");
        sch.cancel(this, "_deselectDraggingLego");
    };
    KELI* trouve = nullptr;
    auto* ruler = dynamic_cast<ZEVRulerViewer*>(space_.rulerViewer());
    ZEVTlineType* axe = ruler ? ruler->tlineType() : nullptr;
    // Under 2 points wide the table has no scale: no date, nothing found.
    if (axe && width >= 2 && row >= 0 && std::size_t(row) < itemElements_.size()) {
        // x is scaled over width - 1. With a width of 201 and x 100 the ratio is 0.5, the middle
        // of the ruler's axis.
        const KELDate date = axe->dateForRelativeCoordinate(x / (width - 1));
        for (KELI* l : iconLegosForItem(itemElements_[std::size_t(row)].item))
            if (l->inDate() < date && date < l->outDate()) {
                trouve = l;
                break;
            }
    }
    // Leaving every interval cancels whatever was pending and forgets the hovered one.
    if (!trouve) {
        if (draggingLegoId_) {
            toutAnnuler();
            draggingLegoId_ = 0;
        }
        return;
    }
    // For the first interval hovered: if it is already the table's marked interval, an unmark is
    // scheduled; otherwise a mark is.
    if (!draggingLegoId_) {
        draggingLegoId_ = trouve->idInt();
        if (KELI* marque = itemTable_->draggingLego(); marque && marque->idInt() == trouve->idInt())
            sch.perform(this, "_deselectDraggingLego", kDeselectDelay, [this] { deselectDraggingLego(); });
        else
            sch.perform(this, "_selectDraggingLego", kSelectDelay, [this] { selectDraggingLego(); });
        return;
    }
    // Staying on the same interval leaves its timer running.
    if (trouve->idInt() == draggingLegoId_)
        return;
    // A new interval restarts the select timer, so an interval is only marked after being hovered
    // for the whole select delay.
    toutAnnuler();
    draggingLegoId_ = trouve->idInt();
    sch.perform(this, "_selectDraggingLego", kSelectDelay, [this] { selectDraggingLego(); });
}

void ZEVFrontClass::dragExited(bool deskDrag)
{
    // Desk drags keep the pending state. The end of the session is delayed either way.
    if (!deskDrag) {
        Scheduler::shared().cancel(this, "_selectDraggingLego");
        Scheduler::shared().cancel(this, "_deselectDraggingLego");
        draggingLegoId_ = 0;
    }
    Scheduler::shared().perform(this, "draggingSessionDidStop", kSessionStopDelay,
                                [this] { space_.draggingSessionDidStop(); });
}

void ZEVFrontClass::selectDraggingLego()
{
    // Woken again by id: an interval forgotten during the wait does nothing.
    KELI* lego = draggingLegoId_ ? KELServeurDeLiens::LienForInt(draggingLegoId_, space_.tlCurseur()) : nullptr;
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    auto* vue = dynamic_cast<ZEVRulerViewer*>(ruler);
    ZEVTlineType* axe = vue ? vue->tlineType() : nullptr;
    // The interval must start strictly after the axis's in date, and both a ruler axis and the
    // Objects list are needed.
    if (deskmodel::siOublie(lego) || !axe || !itemTable_ || !(lego->inDate() > axe->inDate()))
        return;
    itemTable_->setDraggingLego(lego);
    // The cursor moves in search, so the actif cursor is switched first when it is elsewhere.
    if (space_.actifCurseur() != space_.searchCurseur())
        ruler->userChangeActifCurseur(space_.searchCurseur());
    space_.setGoToTag(100);
    // The cursor is placed at the interval's start only when the ruler agrees to begin a move, and
    // the move is always ended after placing.
    if (ruler->userInitieDeplacementCurseur()) {
        ruler->userPlaceCurseurToDate(lego->inDate());
        ruler->userTermineDeplacementCurseur();
    }
}

void ZEVFrontClass::deselectDraggingLego()
{
    // Clears the list's mark without touching the cursor.
    if (itemTable_)
        itemTable_->setDraggingLego(nullptr);
}

} // namespace tallomer
