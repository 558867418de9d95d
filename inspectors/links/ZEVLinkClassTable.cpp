// The Links model as the panel's table sees it: the seven columns of a pair, its intervals, the
// rows selected from the desk's selection and the desk's selection made from the rows, and
// type-select over both titles.

#include "inspectors/links/ZEVLinkClass.h"

#include "look/KELSharedResources.h"
#include "desk/view/ZEVDeskView.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "runtime/Scheduler.h"
#include "services/ZEVFrontMode.h"
#include "services/ZEVFrontViewerServices.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "widgets/TextEntry.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QItemSelectionModel>

#include <algorithm>
#include <unordered_set>

namespace tallomer {

namespace {

// Point size of the parent and child title cells. objectValue builds their font from the
// application font at this size, bold when the link is active at the active cursor.
constexpr double kTitlePointSize = 13.0;
// The Filter mode follows a selection made in the table this long after it.
constexpr double kFilterModeDelay = 0.1;

// The ends of the rows, each once, parents before children of the same row.
void ajouterLesBouts(const ZEVLinkPair* l, std::vector<KELI*>& out, std::unordered_set<KELI*>& vus)
{
    // A null pair adds nothing. Each end is appended only the first time it enters vus, so ends
    // shared by several rows appear once across all calls that share the same set; null ends are
    // skipped. Example: rows A→B then B→C give A, B, C.
    if (!l)
        return;
    for (KELI* o : {l->parentItem(), l->enfantItem()})
        if (o && vus.insert(o).second)
            out.push_back(o);
}

} // namespace

// The seven column identifiers in display order, built once. objectValue compares cells against
// these same strings, so a rename here needs the same rename there.
const QStringList& ZEVLinkClass::columnIdentifiers()
{
    static const QStringList ids{QStringLiteral("imageIcon"),    QStringLiteral("imageTitle"),
                                 QStringLiteral("imageLink"),    QStringLiteral("filterParent"),
                                 QStringLiteral("parent"),       QStringLiteral("filterEnfant"),
                                 QStringLiteral("enfant")};
    return ids;
}

// Falls back to the Icons mode when there is no front viewer, so callers always get a mode.
int ZEVLinkClass::frontMode() const
{
    ZEVFrontViewerServices* f = space_.frontViewer();
    return f ? f->frontMode() : ZEVFrontModeIcons;
}

// A cursor set on this class takes precedence over the space's active cursor.
KELICurseur* ZEVLinkClass::actif() const { return actifCurseur_ ? actifCurseur_ : space_.actifCurseur(); }

// Attaching a table loads its rows at once. With a null table, reloadItems later returns early.
void ZEVLinkClass::referencerInspectTableView(ZEVTableView* table)
{
    table_ = table;
    if (table_)
        reloadItems();
}

// Looks up the parent id first, then scans that parent's rows for the child id. A zero parent id
// or an unknown parent gives null, and the first row with a matching child wins.
ZEVLinkObject* ZEVLinkClass::rowForPair(KELId parentInt, KELId enfantInt) const
{
    auto it = parentConnexionsMap_.find(parentInt);
    if (!parentInt || it == parentConnexionsMap_.end())
        return nullptr;
    for (const auto& r : it->second)
        if (r->enfantInt() == enfantInt)
            return r.get();
    return nullptr;
}

// The element's pair is cast down to a row; a row index with no element gives null.
ZEVLinkObject* ZEVLinkClass::rowAt(const ZEVTableView& table, int row) const
{
    const ZEVTableElement* e = table.element(row);
    return e ? static_cast<ZEVLinkObject*>(e->pair) : nullptr;
}

// Rebuilds elements_ from linksExistants, one element per row with the row as its pair, and hands
// them to the table. Reload and reselection run with the flag forced on, so the table's selection
// callbacks treat the change as coming from the model and do not write it back into the desk's
// selection.
void ZEVLinkClass::reloadItems()
{
    if (!table_)
        return;
    elements_.clear();
    for (ZEVLinkObject* row : linksExistants())
        elements_.push_back(ZEVTableElement{nullptr, row});
    // The previous value is restored rather than cleared, so a reload nested inside another forced
    // update leaves the outer state as it was.
    const bool avant = siAccepteMajSelectedRows();
    ZEVInspectClass::setSiAccepteMajSelectedRows(true);
    table_->setElements(&elements_);
    table_->reloadData();
    selectionnerRows(*table_, rowsSelectedInMode(*table_, table_->currentFrontMode()));
    ZEVInspectClass::setSiAccepteMajSelectedRows(avant);
}

// ---------------------------------------------------------------------------------------------
// Cells

bool ZEVLinkClass::isLinkActifAt(const ZEVLinkPair* link, KELICc* curseur)
{
    // False when the relation, either end or the cursor is missing. Otherwise the link is active
    // when the relation finds a link from this parent to this child at the cursor.
    if (!link || !curseur || !linkViewerRelation_ || !link->parentItem() || !link->enfantItem())
        return false;
    return linkViewerRelation_->lienDuParent(link->parentItem(), link->enfantItem(), curseur) != nullptr;
}

std::string ZEVLinkClass::durationStringForLegos(const std::vector<KELI*>& legos)
{
    // Example: a visible range from 10 to 20, a lego from 5 to 15 adds 5, and one from 25 to 30
    // adds max(0, 20 − 25) = 0, for a total of 5. Without a timeline context every lego is skipped
    // and the total is zero.
    double total = 0.0;
    const KELDate debut = tlContexte_ ? tlContexte_->nowIn() : 0.0;
    const KELDate fin = tlContexte_ ? tlContexte_->nowOut() : 0.0;
    // Only what lies inside the visible range counts.
    for (const KELI* l : legos)
        if (l && tlContexte_)
            total += std::max(0.0, std::min(fin, l->outDate()) - std::max(debut, l->inDate()));
    return ZEVSpaceController::durationStringForDuration(total).toStdString();
}

// A missing row has no legos.
std::vector<KELI*> ZEVLinkClass::legosForRow(ZEVTableView& table, int row)
{
    ZEVLinkObject* r = rowAt(table, row);
    return r ? r->lienConnexions() : std::vector<KELI*>();
}

// Answers one cell for a column name and a Qt role. Missing rows, unknown columns and roles a
// column does not use give an empty QVariant.
QVariant ZEVLinkClass::objectValue(ZEVTableView& table, const QString& col, int row, int role)
{
    ZEVLinkObject* r = rowAt(table, row);
    if (!r)
        return {};
    const KELSharedResources& res = space_.host().sharedResources();
    ZEVSelections& s = space_.selections();
    KELI* p = r->parentItem();
    KELI* c = r->enfantItem();
    // Image columns show their pixmap only as decoration, and only when their condition holds.
    auto image = [&](bool oui, const QPixmap& px) { return role == Qt::DecorationRole && oui ? QVariant(px) : QVariant(); };
    // A filter cell shows the filter image when its end is filter-selected. Otherwise it shows the
    // impact image when the end has a view that is not hidden in the active cursor's desk; with no
    // desk or no view it shows nothing.
    auto filtre = [&](KELI* bout) -> QVariant {
        if (role != Qt::DecorationRole || !bout)
            return {};
        if (s.isFilterSelectedForItem(bout))
            return res.filterImage();
        ZEVDeskViewer* desk = space_.deskViewerForCurseur(actif());
        ZEVItemViewForDesks* v = desk ? desk->itemViewForItem(bout) : nullptr;
        return v && !v->isHidden() ? QVariant(res.impactImage()) : QVariant();
    };
    // A title cell shows the item's title, or empty text when it has none. The text is white when
    // both ends of the row are title-selected, otherwise black.
    auto titre = [&](KELI* bout) -> QVariant {
        switch (role) {
        case Qt::DisplayRole:
            return bout ? QString::fromStdString(itemTitleForItem(bout).value_or("")) : QString();
        case Qt::FontRole: {
            QFont f = QGuiApplication::font();
            f.setPointSizeF(kTitlePointSize);
            f.setBold(isLinkActifAt(r, actif()));
            return f;
        }
        case Qt::ForegroundRole:
            return isTitleRowSelectedForItem(table, *table.element(row)) ? QColor(Qt::white) : QColor(Qt::black);
        default:
            return {};
        }
    };
    if (col == QLatin1String("imageIcon"))
        return image(isIconRowSelectedForItem(table, *table.element(row)), res.iconImage());
    if (col == QLatin1String("imageTitle"))
        return image(isTitleRowSelectedForItem(table, *table.element(row)), res.titleImage());
    if (col == QLatin1String("imageLink"))
        return image(s.isLinkSelectedForLinkObject(r), res.linkImage());
    if (col == QLatin1String("filterParent"))
        return filtre(p);
    if (col == QLatin1String("filterEnfant"))
        return filtre(c);
    if (col == QLatin1String("parent"))
        return titre(p);
    if (col == QLatin1String("enfant"))
        return titre(c);
    return {};
}

// A row counts as title-selected only when both ends exist and both are title-selected; one
// selected end is not enough.
bool ZEVLinkClass::isTitleRowSelectedForItem(ZEVTableView&, const ZEVTableElement& e)
{
    ZEVSelections& s = space_.selections();
    return e.pair && e.pair->parentItem() && e.pair->enfantItem() && s.isTitleSelectedForItem(e.pair->parentItem()) &&
           s.isTitleSelectedForItem(e.pair->enfantItem());
}

// Same rule as titles, using the icon selection.
bool ZEVLinkClass::isIconRowSelectedForItem(ZEVTableView&, const ZEVTableElement& e)
{
    ZEVSelections& s = space_.selections();
    return e.pair && e.pair->parentItem() && e.pair->enfantItem() && s.isIconSelectedForItem(e.pair->parentItem()) &&
           s.isIconSelectedForItem(e.pair->enfantItem());
}

bool ZEVLinkClass::isItemActif(ZEVTableView&, const ZEVTableElement& e, KELICurseur* curseur)
{
    return isLinkActifAt(e.pair, curseur);
}

// A row is filtered when either of its ends is filtered in the active cursor's desk. Without a
// desk, no row is filtered.
bool ZEVLinkClass::siFilteredItem(const ZEVTableElement& e, ZEVTableView&)
{
    ZEVDeskViewer* desk = space_.deskViewerForCurseur(actif());
    if (!desk || !e.pair)
        return false;
    KELI* p = e.pair->parentItem();
    KELI* c = e.pair->enfantItem();
    return (p && desk->siFilteredItem(p)) || (c && desk->siFilteredItem(c));
}

// ---------------------------------------------------------------------------------------------
// From the desk's selection to the rows

std::vector<int> ZEVLinkClass::rowsSelectedInMode(const ZEVTableView& table, int mode)
{
    // Walks every row in order, so the result is ascending. Icons and Titles need both ends
    // selected, Filters checks only the end on the hovered side, and Links asks the selection
    // about the row itself. Unknown modes select nothing.
    ZEVSelections& s = space_.selections();
    // The Filter mode's side is the column last under the pointer: the event under way may come
    // from the desk, a key or the engine, and lie anywhere.
    const bool enfant = siColonneEnfant(table.previousColumn());
    std::vector<int> rows;
    for (int i = 0; i < table.numberOfRows(); ++i) {
        ZEVLinkObject* r = rowAt(table, i);
        if (!r)
            continue;
        KELI* p = r->parentItem();
        KELI* c = r->enfantItem();
        bool oui = false;
        switch (mode) {
        case ZEVFrontModeIcons:
            oui = p && c && s.isIconSelectedForItem(p) && s.isIconSelectedForItem(c);
            break;
        case ZEVFrontModeTitles:
            oui = p && c && s.isTitleSelectedForItem(p) && s.isTitleSelectedForItem(c);
            break;
        case ZEVFrontModeFilters: {
            KELI* bout = enfant ? c : p;
            oui = bout && s.isFilterSelectedForItem(bout);
            break;
        }
        case ZEVFrontModeLinks:
            oui = s.isLinkSelectedForLinkObject(r);
            break;
        default:
            break;
        }
        if (oui)
            rows.push_back(i);
    }
    return rows;
}

void ZEVLinkClass::selectionnerRows(ZEVTableView& table, const std::vector<int>& rows)
{
    // Without a selection model or a table model, the table's selection is left as it is.
    QItemSelectionModel* sm = table.selectionModel();
    ZEVTableModel* m = table.tableModel();
    if (!sm || !m)
        return;
    // ClearAndSelect replaces the whole table selection with these row runs, so an empty list
    // clears it.
    sm->select(ZEVTableView::rowRuns(*m, rows), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ZEVLinkClass::majIndexOfSelectedRowsForTableView(ZEVTableView& table)
{
    const int mode = table.currentFrontMode();
    const std::vector<int> rows = rowsSelectedInMode(table, mode);
    // The delegate hears the count only for modes valued from Icons to Links, and only when the
    // table's mode equals the front viewer's current mode. That count is reported even when the
    // rows are not pushed into the table.
    if (mode >= ZEVFrontModeIcons && mode <= ZEVFrontModeLinks && frontMode() == mode && delegate_)
        delegate_->linkRowsSelected(rows.size());
    if (siAccepteMajSelectedRows())
        selectionnerRows(table, rows);
}

// Forces the push into the table whatever the current flag, then restores the flag.
void ZEVLinkClass::refreshIndexOfSelectedRowsForTableView(ZEVTableView& table)
{
    const bool avant = siAccepteMajSelectedRows();
    ZEVInspectClass::setSiAccepteMajSelectedRows(true);
    majIndexOfSelectedRowsForTableView(table);
    ZEVInspectClass::setSiAccepteMajSelectedRows(avant);
}

// Does the same forced update for the attached table, then refreshes the selected link index set.
// Without a table it does nothing.
void ZEVLinkClass::majIndexOfSelectedRows()
{
    if (!table_)
        return;
    const bool avant = siAccepteMajSelectedRows();
    ZEVInspectClass::setSiAccepteMajSelectedRows(true);
    majIndexOfSelectedRowsForTableView(*table_);
    majSelectedLinkIndexSet();
    ZEVInspectClass::setSiAccepteMajSelectedRows(avant);
}

// ---------------------------------------------------------------------------------------------
// From the rows to the desk's selection

void ZEVLinkClass::redessinerLeBureau()
{
    // Only the active cursor's desk view is repainted.
    if (ZEVDeskViewer* desk = space_.deskViewerForCurseur(actif()))
        if (ZEVDeskView* v = desk->deskView())
            v->update();
}

void ZEVLinkClass::devant(const std::vector<KELI*>& items)
{
    // In one restack: a type-select finds thousands, and one each walked the whole desk.
    if (ZEVDeskViewer* desk = space_.deskViewerForCurseur(actif()))
        desk->orderItemsToFront(items);
}

// Turns a proposed table selection into the desk's selection, and always returns the proposal
// unchanged. While the flag is set, the change comes from the model and passes through untouched.
// Without Ctrl, Filters mode takes one end of each row, from the hovered side, and other modes
// take both ends. With Ctrl, both ends of each proposed row are taken in every mode, and the ends
// of rows dropped since before are passed for removal.
std::vector<int> ZEVLinkClass::selectionIndexesForProposedSelection(ZEVTableView& table, const std::vector<int>& proposed,
                                                                    const std::vector<int>& before,
                                                                    Qt::KeyboardModifiers modifiers)
{
    if (siAccepteMajSelectedRows())
        return proposed;
    const int mode = table.currentFrontMode();
    std::vector<KELI*> objets;
    std::unordered_set<KELI*> vus;
    std::vector<ZEVLinkPair*> rows;
    std::vector<KELI*> retires;
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (!ctrl) {
        if (mode == ZEVFrontModeFilters) {
            const bool enfant = siColonneEnfant(table.previousColumn());
            for (int i : proposed)
                if (ZEVLinkObject* r = rowAt(table, i))
                    if (KELI* bout = enfant ? r->enfantItem() : r->parentItem(); bout && vus.insert(bout).second)
                        objets.push_back(bout);
        } else {
            for (int i : proposed)
                if (ZEVLinkObject* r = rowAt(table, i))
                    rows.push_back(r);
        }
    } else {
        // The rows selected before and no longer proposed are the ones taken off.
        std::vector<int> reste = before;
        // Example: before {1, 2, 3} and proposed {1, 3} leave reste as {2}, and the two ends of
        // row 2 go to retires.
        for (int i : proposed) {
            if (ZEVLinkObject* r = rowAt(table, i))
                rows.push_back(r);
            std::erase(reste, i);
        }
        std::unordered_set<KELI*> vusRetires;
        for (int i : reste)
            ajouterLesBouts(rowAt(table, i), retires, vusRetires);
    }
    for (ZEVLinkPair* r : rows)
        ajouterLesBouts(r, objets, vus);
    ZEVFrontViewerServices* front = space_.frontViewer();
    // The front viewer's flag is raised before the selection changes. It is lowered here only when
    // both lists are empty; otherwise tableViewSelectionDidChange or setSiAccepteMajSelectedRows
    // lowers it.
    if (front)
        front->setSiAvoidGraphicalLarsen(true);
    ZEVSelections& s = space_.selections();
    // Only a Ctrl selection passes the removals; otherwise the selection calls receive null.
    const std::vector<KELI*>* minus = ctrl ? &retires : nullptr;
    switch (mode) {
    case ZEVFrontModeIcons:
        s.selectIconForItemSet(objets, minus);
        break;
    case ZEVFrontModeTitles:
        s.selectTitleForItemSet(objets, minus);
        break;
    case ZEVFrontModeFilters:
        s.selectFilterForItemSet(objets, minus);
        // A newer selection replaces the pending switch.
        Scheduler::shared().cancel(this, "menuModeFilter");
        // Scheduled under this object and this name, so the cancel above can find it. The block
        // reads the front viewer again when it runs.
        Scheduler::shared().perform(this, "menuModeFilter", kFilterModeDelay, [this] {
            if (ZEVFrontViewerServices* f = space_.frontViewer())
                f->menuModeFilter();
        });
        break;
    case ZEVFrontModeLinks:
        // Links mode selects the rows themselves rather than their ends, and passes no removals.
        s.selectLinkForLinkSet(rows);
        break;
    default:
        break;
    }
    if (proposed.empty() && before.empty() && front)
        front->setSiAvoidGraphicalLarsen(false);
    redessinerLeBureau();
    return proposed;
}

// Acts only on changes made by the user. It brings the two ends of the first selected row to the
// front, lowers the front viewer's flag and refreshes the link index set.
void ZEVLinkClass::tableViewSelectionDidChange(ZEVTableView& table)
{
    if (siAccepteMajSelectedRows())
        return;
    const QModelIndexList choisis = table.selectionModel() ? table.selectionModel()->selectedRows() : QModelIndexList();
    if (!choisis.isEmpty())
        if (ZEVLinkObject* r = rowAt(table, choisis.first().row()))
            devant({r->parentItem(), r->enfantItem()});
    if (ZEVFrontViewerServices* front = space_.frontViewer())
        front->setSiAvoidGraphicalLarsen(false);
    majSelectedLinkIndexSet();
}

void ZEVLinkClass::setSiAccepteMajSelectedRows(bool accepte, ZEVTableView& table)
{
    // Turning the flag off means the table is about to take user input. Turning it on lowers the
    // front viewer's flag. The base flag is set last in both cases.
    if (!accepte) {
        // The panel whose table takes the keys is drawn over the other panels.
        if (QWidget* panel = table.parentWidget())
            panel->raise();
    } else if (ZEVFrontViewerServices* front = space_.frontViewer()) {
        front->setSiAvoidGraphicalLarsen(false);
    }
    ZEVInspectClass::setSiAccepteMajSelectedRows(accepte);
}

// ---------------------------------------------------------------------------------------------
// Type-select

void ZEVLinkClass::selectItemsWithString(ZEVTableView& table, const QString& text, int operation)
{
    // Selects each row whose parent or child title holds the typed text. Both ends of a matching
    // row go to objets, matching end first, each item only once. Example: if only child B of row
    // A→B matches, B is added, then A.
    std::vector<int> rows;
    std::vector<KELI*> objets;
    std::unordered_set<KELI*> vus;
    auto contient = [&](KELI* o) {
        return o && holdsTyped(QString::fromStdString(itemTitleForItem(o).value_or("")), text);
    };
    auto ajouter = [&](KELI* o) {
        if (o && vus.insert(o).second)
            objets.push_back(o);
    };
    for (int i = 0; i < table.numberOfRows(); ++i) {
        ZEVLinkObject* r = rowAt(table, i);
        if (!r)
            continue;
        const bool parent = contient(r->parentItem());
        const bool enfant = contient(r->enfantItem());
        if (parent || enfant) {
            rows.push_back(i);
            ajouter(parent ? r->parentItem() : r->enfantItem());
            ajouter(parent ? r->enfantItem() : r->parentItem());
        }
    }
    ZEVSelections& s = space_.selections();
    // Uses the front viewer's mode, not the table's, and passes the operation through to the
    // selection.
    switch (frontMode()) {
    case ZEVFrontModeIcons:
        s.selectIconForItemSet(objets, operation);
        break;
    case ZEVFrontModeTitles:
        s.selectTitleForItemSet(objets, operation);
        break;
    case ZEVFrontModeFilters:
        s.selectFilterForItemSet(objets, operation);
        break;
    case ZEVFrontModeLinks:
        s.selectLinkForItemSet(objets, operation);
        break;
    default:
        break;
    }
    // Rows are pushed with the flag on, so the table's callbacks do not write them back. The found
    // items are then brought to the front in one restack, and the space records a history step.
    const bool avant = siAccepteMajSelectedRows();
    ZEVInspectClass::setSiAccepteMajSelectedRows(true);
    selectionnerRows(table, rows);
    ZEVInspectClass::setSiAccepteMajSelectedRows(avant);
    devant(objets);
    majSelectedLinkIndexSet();
    space_.addToHistory();
}

// Only forwards the end of type-select to the delegate, when there is one.
void ZEVLinkClass::tableViewSearchingDidFinish(ZEVTableView&)
{
    if (delegate_)
        delegate_->linkSearchingDidFinish();
}

} // namespace tallomer
