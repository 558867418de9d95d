// The Links model's commands: the temporal commands on pairs through the item class, open, Get
// Info, swap, delete, the finds by holder, and the row and lego menus with their actions.

#include "inspectors/links/ZEVLinkClass.h"

#include "look/KELSharedResources.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/model/ZEVItemOptions.h"
#include "desk/model/ZEVModelSupport.h"
#include "desk/view/ZEVDeskView.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/ZEVFrontClass.h"
#include "inspectors/core/ZEVHolderTest.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "inspectors/table/ZEVTableView.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "objects/viewer/ZEVItemViewerHost.h"
#include "platform/MenuText.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "services/ZEVFrontMode.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

#include <algorithm>
#include <unordered_set>

namespace tallomer {

namespace {

// Missing, downloading, held by the program, duplicating, copying, moving, in the cloud.
constexpr ZEVItemOption kShowOriginalRefused = 0xF02C;

// Keeps, in their order, only the pairs that exist and have both ends; a null pair or a pair
// missing its parent or child Object is dropped, so the commands below never touch a half-known
// pair.
std::vector<const ZEVLinkPair*> constantes(const std::vector<ZEVLinkPair*>& links)
{
    std::vector<const ZEVLinkPair*> out;
    for (const ZEVLinkPair* l : links)
        if (l && l->parentItem() && l->enfantItem())
            out.push_back(l);
    return out;
}

// Tests the item options bits against the holder asked for; the masked value turns into true when
// any tested bit is set.
bool qualifie(ZEVLinkClass::Holder holder, std::uint64_t options)
{
    switch (holder) {
    case ZEVLinkClass::HeldByZev:
        return options & ZEVOPTION_HOLD_BY_ZEV;
    case ZEVLinkClass::HeldByZevFolder:
        return options & ZEVOPTION_HOLD_BY_ZEV_FOLDER;
    case ZEVLinkClass::HeldExternally:
        return options & ZEVOPTION_HOLD_BY_EXTERN;
    case ZEVLinkClass::HeldBySystem:
        // Held by the system means held by none of the three: options with only
        // ZEVOPTION_HOLD_BY_EXTERN give true for HeldExternally and false here.
        return !(options & (ZEVOPTION_HOLD_BY_ZEV | ZEVOPTION_HOLD_BY_ZEV_FOLDER | ZEVOPTION_HOLD_BY_EXTERN));
    }
    // Reached only by a value outside the four enumerators.
    return false;
}

// Redraws every inspector panel through the front viewer; with no front viewer nothing is redrawn.
void afficherLesInspecteurs(ZEVSpaceController& space)
{
    if (ZEVFrontViewerServices* f = space.frontViewer())
        f->displayAllInspectView();
}

} // namespace

// Places the active cursor again; without an active cursor nothing happens.
void ZEVLinkClass::placerActif()
{
    KELICurseur* c = space_.actifCurseur();
    if (!c)
        return;
    // The cursor's context is placed out before the cursor places itself and back in after it; a
    // cursor with no context is placed alone.
    KELIContexte* x = c->contexte();
    if (x)
        x->placeToiOut();
    c->placeToi();
    if (x)
        x->placeToiIn();
}

// ---- the temporal commands ----------------------------------------------------------------------

// Each command dates the Links of every row, or of none: a full disk that stopped it part way
// would leave some rows changed and the others not. The act ends before the panels redraw, so that
// they show what the store kept.

void ZEVLinkClass::recallNowLinks(const std::vector<ZEVLinkPair*>& links)
{
    // Recall Now works through the item class of the now cursor, whatever cursor is active.
    if (ZEVItemClass* items = space_.itemClassForCurseur(space_.nowCurseur())) {
        const std::vector<const ZEVLinkPair*> paires = constantes(links);
        // The act is sized by the pairs that survived the filter, not by the list given.
        const KELServeurDeLiens::Acte acte(paires.size());
        if (acte.complet())
            items->recallLienConnexionForLinkObjects(paires);
    }
    afficherLesInspecteurs(space_);
}

void ZEVLinkClass::recallLinks(const std::vector<ZEVLinkPair*>& links)
{
    // Unlike Recall Now, this recall goes through the active cursor's item class.
    if (ZEVItemClass* items = space_.itemClassForCurseur(space_.actifCurseur())) {
        const std::vector<const ZEVLinkPair*> paires = constantes(links);
        const KELServeurDeLiens::Acte acte(paires.size());
        if (acte.complet())
            items->recallLienConnexionForLinkObjects(paires);
    }
    afficherLesInspecteurs(space_);
}

void ZEVLinkClass::retainLinks(const std::vector<ZEVLinkPair*>& links)
{
    // Retain has no call for a whole list: each pair is retained by its parent and child Objects,
    // one call per pair, inside the same act.
    if (ZEVItemClass* items = space_.itemClassForCurseur(space_.actifCurseur())) {
        const std::vector<const ZEVLinkPair*> paires = constantes(links);
        const KELServeurDeLiens::Acte acte(paires.size());
        if (acte.complet())
            for (const ZEVLinkPair* l : paires)
                items->retainLienConnexionWithParent(l->parentItem(), l->enfantItem());
    }
    afficherLesInspecteurs(space_);
}

void ZEVLinkClass::releaseLinks(const std::vector<ZEVLinkPair*>& links)
{
    if (ZEVItemClass* items = space_.itemClassForCurseur(space_.actifCurseur())) {
        const KELServeurDeLiens::Acte acte(0);
        if (acte.complet())
            items->releaseLienConnexionForLinkObjects(constantes(links));
    }
    // Release and Forget place the active cursor again after the act, before the panels redraw;
    // Recall and Retain do not.
    placerActif();
    afficherLesInspecteurs(space_);
}

void ZEVLinkClass::forgetLinks(const std::vector<ZEVLinkPair*>& links)
{
    // Forget, like Retain, goes pair by pair through the active cursor's item class.
    if (ZEVItemClass* items = space_.itemClassForCurseur(space_.actifCurseur())) {
        const KELServeurDeLiens::Acte acte(0);
        if (acte.complet())
            for (const ZEVLinkPair* l : constantes(links))
                items->forgetLienConnexionWithParent(l->parentItem(), l->enfantItem());
    }
    placerActif();
    afficherLesInspecteurs(space_);
}

// ---- the other commands -------------------------------------------------------------------------

void ZEVLinkClass::openLinksForFrontMode()
{
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
    if (!iv)
        return;
    // Outside the four front modes the list is empty, and an empty list is what the viewer is
    // asked to open.
    iv->userOpenItems(itemsForFrontMode().value_or(std::vector<KELI*>()));
}

bool ZEVLinkClass::getInfoLinksForFrontMode()
{
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
    const std::vector<KELI*> items = itemsForFrontMode().value_or(std::vector<KELI*>());
    // False tells the caller that nothing was shown: no viewer for the active cursor, or no Object
    // in the front mode's selection.
    if (!iv || items.empty())
        return false;
    iv->userGetInfoForItems(items);
    return true;
}

void ZEVLinkClass::swapForFrontMode()
{
    ZEVSelections& s = space_.selections();
    const int mode = frontMode();
    // The current Channel's rows that are not in the link selection: what Link mode swaps to, and
    // the only rows whose ends the other modes look at.
    std::vector<ZEVLinkPair*> autres;
    for (ZEVLinkObject* r : linksExistants())
        if (!s.isLinkSelectedForLinkObject(r))
            autres.push_back(r);
    if (mode == ZEVFrontModeLinks) {
        s.selectLinkForLinkSet(autres);
        return;
    }
    // The range test relies on the Icons, Titles and Filters modes being contiguous values.
    if (mode < ZEVFrontModeIcons || mode > ZEVFrontModeFilters)
        return;
    const std::vector<KELI*>& choisis = mode == ZEVFrontModeIcons    ? s.selectedIconItems()
                                        : mode == ZEVFrontModeTitles ? s.selectedTitleItems()
                                                                     : s.selectedFilterItems();
    // A set of the mode's current selection, for quick membership tests on each row's ends.
    const std::unordered_set<KELI*> dedans(choisis.begin(), choisis.end());
    std::vector<KELI*> set;
    std::unordered_set<KELI*> vus;
    // Adds an Object once, keeping the order in which it was first met; null ends are skipped.
    auto ajouter = [&](KELI* o) {
        if (o && vus.insert(o).second)
            set.push_back(o);
    };
    // A row brings both its ends when either end is already selected. With icons {A} and
    // unselected rows (A,B) and (C,A), the first row adds A and B, the second adds A again
    // (ignored) and C, giving [A,B,C].
    for (ZEVLinkPair* r : autres) {
        KELI* p = r->parentItem();
        KELI* c = r->enfantItem();
        if (p && dedans.count(p)) {
            ajouter(p);
            ajouter(c);
        }
        if (c && dedans.count(c)) {
            ajouter(c);
            ajouter(p);
        }
    }
    // No unselected row touches the selection: a beep, and the selection stays as it was.
    if (set.empty()) {
        Sound::shared().beep();
        return;
    }
    const std::vector<KELI*>* aucun = nullptr;
    if (mode == ZEVFrontModeIcons)
        s.selectIconForItemSet(set, aucun);
    else if (mode == ZEVFrontModeTitles)
        s.selectTitleForItemSet(set, aucun);
    else
        s.selectFilterForItemSet(set, aucun);
}

// Nothing is done without an active cursor or with no pair.
void ZEVLinkClass::supprimerPaires(const std::vector<std::pair<KELId, KELId>>& paires)
{
    KELICurseur* c = actif();
    if (!c || paires.empty())
        return;
    std::vector<KELI*> oublies;
    {
        // Every interval of every pair's direction goes, or none: a store that kept some (a full
        // disk) would hold a pair with holes in its history, or some of the pairs and not others.
        const KELServeurDeLiens::Acte acte(0);
        // An act that could not start changes nothing: no link is cleared and every row stays.
        if (!acte.complet())
            return;
        for (const auto& [parentInt, enfantInt] : paires) {
            // Every link of the parent in the viewer relation is read; a parent with no such links
            // gives an empty list.
            const KELIds ids = KELServeurDeLiens::LiensNumDuParentIntRelInt(parentInt, KELRELATION_LINK_VIEWER);
            for (KELId id : ids.value_or(std::vector<KELId>())) {
                KELI* lien = KELServeurDeLiens::LienForInt(id, c);
                // A link id the store cannot find for this cursor is logged and skipped; the other
                // links of the pair still go.
                if (!lien) {
                    logFormat("ZEVLinkViewer WARNING - KELRELATION_LINK_VIEWER LienForInt:%ld not found !", long(id));
                    continue;
                }
                // Only this direction: the child's own links to the parent stay.
                if (lien->enfantInt() == enfantInt && !deskmodel::siOublie(lien)) {
                    KELServeurDeLiens::DegagerLien(lien, c);
                    oublies.push_back(lien);
                }
            }
        }
    }
    // The store kept none of it: the pairs stay, in the panel and on the desks.
    if (std::any_of(oublies.begin(), oublies.end(), [](const KELI* l) { return !deskmodel::siOublie(l); })) {
        logFormat("ZEVLinkClass: the Links of %zu pairs were not forgotten", paires.size());
        return;
    }
    // The act has ended here and every cleared link is forgotten: the now and search cursors'
    // viewers drop the pair's lines, then this model drops its row.
    for (const auto& [parentInt, enfantInt] : paires) {
        for (KELICurseur* k : {space_.nowCurseur(), space_.searchCurseur()})
            if (ZEVItemViewer* iv = space_.itemViewerForCurseur(k))
                iv->delConnexionsForParentIntEnfantInt(parentInt, enfantInt);
        delConnexionsForParentIntEnfantInt(parentInt, enfantInt);
    }
}

void ZEVLinkClass::deleteLinks(const std::vector<ZEVLinkPair*>& links)
{
    // The rows die with their pairs: their ids are read first.
    std::vector<std::pair<KELId, KELId>> paires;
    // Only rows of this model are taken; a null pair or a pair of another kind is skipped.
    for (ZEVLinkPair* l : links)
        if (auto* r = dynamic_cast<ZEVLinkObject*>(l)) {
            paires.emplace_back(r->parentInt(), r->enfantInt());
            space_.selections().deselectLinkObject(r);
        }
    supprimerPaires(paires);
}

void ZEVLinkClass::findHeldWithOperation(Holder holder, int operation)
{
    // In Link mode a found Object stands alone; in the other modes it brings its pair's other end.
    const bool liens = frontMode() == ZEVFrontModeLinks;
    std::vector<int> rows;
    std::vector<KELI*> objets;
    std::unordered_set<KELI*> vus;
    auto ajouter = [&](KELI* o) {
        if (o && vus.insert(o).second)
            objets.push_back(o);
    };
    // The position in the current Channel's list, which is also the table row, since the table's
    // rows are made from that list.
    int i = 0;
    for (ZEVLinkObject* r : linksExistants()) {
        bool trouve = false;
        // For a row (A,B) with only A held the way asked, Link mode collects [A]; the other modes
        // collect [A,B]. The row's index is recorded once even when both ends qualify.
        for (KELI* bout : {r->parentItem(), r->enfantItem()}) {
            if (!bout || !qualifie(holder, std::uint64_t(itemOptions(bout))))
                continue;
            trouve = true;
            ajouter(bout);
            // Outside Link mode a found end brings its pair's other end.
            if (!liens)
                ajouter(bout == r->parentItem() ? r->enfantItem() : r->parentItem());
        }
        if (trouve)
            rows.push_back(i);
        ++i;
    }
    ZEVSelections& s = space_.selections();
    switch (frontMode()) {
    case ZEVFrontModeIcons:
    // Filters mode sets the icon selection, as Icons mode does.
    case ZEVFrontModeFilters:
        s.selectIconForItemSet(objets, operation);
        break;
    case ZEVFrontModeTitles:
        s.selectTitleForItemSet(objets, operation);
        break;
    case ZEVFrontModeLinks:
        s.selectLinkForItemSet(objets, operation);
        break;
    // Outside the four modes the desk's selection is left alone; the table rows, the front and the
    // history step still follow.
    default:
        break;
    }
    if (table_) {
        const bool avant = siAccepteMajSelectedRows();
        // Calls the base class's one-argument setter: the table's selection is accepted while the
        // found rows are selected, then the earlier setting comes back.
        ZEVInspectClass::setSiAccepteMajSelectedRows(true);
        selectionnerRows(*table_, rows);
        ZEVInspectClass::setSiAccepteMajSelectedRows(avant);
    }
    // The found Objects are handed to devant before the history step is taken.
    devant(objets);
    space_.addToHistory();
}

bool ZEVLinkClass::enableShowOriginalForItem(KELI* item)
{
    // A null Object or one with any of the refused option bits cannot show its original.
    if (!item || (itemOptions(item) & kShowOriginalRefused))
        return false;
    // An Object with no type reads as an empty string, so only a type of exactly "file" passes.
    return itemTypeForItem(item).value_or("") == "file";
}

// ---- the row menu -------------------------------------------------------------------------------

KELI* ZEVLinkClass::rightMenuObject() const
{
    ZEVLinkObject* r = rightMenuLink();
    if (!r)
        return nullptr;
    // For instance a right click in column 6 gives the child, one in column 5 or below, or none
    // (-1), the parent.
    return siColonneEnfantDuMenu(rightColumn_) ? r->enfantItem() : r->parentItem();
}

QMenu* ZEVLinkClass::updateRowMenu(QMenu*, ZEVTableView& table, const ZEVTableElement& e)
{
    // The element's pair is taken to be a row of this model; an element with no pair gives no
    // menu.
    auto* r = static_cast<ZEVLinkObject*>(e.pair);
    if (!r)
        return nullptr;
    // The column and the pair's ids are stored before rightMenuObject runs, since it reads them.
    // Ids rather than the row are kept, so a later action finds nothing once the pair is gone.
    rightColumn_ = table.rightSelectedColumn();
    rightParentInt_ = r->parentInt();
    rightEnfantInt_ = r->enfantInt();
    KELI* x = rightMenuObject();
    setRightMenuItem(x);
    KELICurseur* c = actif();
    ZEVSelections& sel = space_.selections();
    // The Objects' titles go into item texts: each "&" in them shows.
    auto titre = [this](KELI* o) {
        return menuText(
            ZEVInspectMenus::headerTitle(o ? QString::fromStdString(itemTitleForItem(o).value_or("")) : QString()));
    };
    ZEVRowMenuState s;
    // Present is judged at the active cursor, presentNow at the now cursor; the menu's state gets
    // both.
    s.present = isLinkActifAt(r, c);
    s.presentNow = isLinkActifAt(r, space_.nowCurseur());
    // True only when the active cursor is the now cursor; false with no active cursor.
    s.nowActif = c && c == space_.nowCurseur();
    s.gotoSuffix = space_.durationString();
    s.frontMode = frontMode();
    s.iconSelected = isIconRowSelectedForItem(table, e);
    s.titleSelected = isTitleRowSelectedForItem(table, e);
    s.linkSelected = sel.isLinkSelectedForLinkObject(r);
    s.filterSelected = x && sel.isFilterSelectedForItem(x);
    s.moveTo = x && ZEVFrontClass::siMoveToForItem(x);
    s.moveToSpace = x && ZEVFrontClass::siMoveToSpaceForItem(x);
    s.copyTo = x && ZEVFrontClass::siCopyToForItem(x);
    s.copyToSpace = x && ZEVFrontClass::siCopyToSpaceForItem(x);
    s.showOriginal = enableShowOriginalForItem(x);
    s.duration = QString::fromStdString(durationStringForLegos(r->lienConnexions()));
    const KELSharedResources& res = space_.host().sharedResources();
    QMenu* m = menus_->rowMenu(table, s, &res);

    auto item = [m](long tag) { return ZEVMenuItemWithTag(m, tag); };
    if (QAction* a = item(ZEVRowTagHeader))
        a->setText(QStringLiteral("%1 \u2013 %2").arg(titre(r->parentItem()), titre(r->enfantItem())));
    // A pair is neither linked nor duplicated from here.
    for (long tag : {ZEVRowTagLinkWith, ZEVRowTagUnlinkWith, ZEVRowTagDuplicateTo, ZEVRowTagDuplicateToSpace})
        if (QAction* a = item(tag))
            a->setVisible(false);
    const QString filtre = QStringLiteral("Filter %1").arg(titre(x));
    // The Filter item is titled only in the four modes; outside Filters mode its text is indented
    // by five spaces.
    if (QAction* a = item(ZEVRowTagFilter); a && s.frontMode >= ZEVFrontModeIcons && s.frontMode <= ZEVFrontModeLinks)
        a->setText(s.frontMode == ZEVFrontModeFilters ? filtre : QStringLiteral("     ") + filtre);
    if (QAction* a = item(ZEVRowTagOpenWith)) {
        a->setText(QStringLiteral("Open %1 With").arg(titre(x)));
        // The Open With submenu is refilled for the menu's Object at each opening, and disabled
        // when nothing was added to it, as with no host or no Object.
        if (QMenu* sub = a->menu()) {
            sub->clear();
            if (ZEVItemViewerHost* host = ZEVItemViewer::Host(); host && x)
                host->fillOpenWithForItems(sub, {x});
            a->setEnabled(!sub->isEmpty());
        }
    }
    if (QAction* a = item(ZEVRowTagHandle)) {
        a->setText(QStringLiteral("Handle %1").arg(titre(x)));
        // The Handle item's icon follows the Object's holder bits; with no Object the options
        // count as 0.
        a->setIcon(QIcon(ZEVHolderImage(x ? std::uint64_t(itemOptions(x)) : 0, res)));
    }
    if (ZEVFrontViewerServices* f = space_.frontViewer())
        f->majImageForEditionMenu2(m);
    return m;
}

QMenu* ZEVLinkClass::updateLegoMenu(QMenu*, ZEVTableView& table, KELI* lego)
{
    if (!lego)
        return nullptr;
    // The lego menu is given the number of live links of the viewer relation for the lego's child.
    return menus_->legoMenu(table, lego, ZEVLiveLinkCount(lego->enfantInt(), KELRELATION_LINK_VIEWER));
}

void ZEVLinkClass::deleteLego(KELI* lego, ZEVTableView& table)
{
    KELICurseur* c = actif();
    // Nothing for a null or already forgotten lego, or without an active cursor.
    if (!lego || deskmodel::siOublie(lego) || !c)
        return;
    // With any other count than one, only this interval is cleared and the table redrawn: a child
    // with three live links keeps its row and its pair.
    if (ZEVLiveLinkCount(lego->enfantInt(), KELRELATION_LINK_VIEWER) != 1) {
        KELServeurDeLiens::DegagerLien(lego, c);
        table.viewport()->update();
        return;
    }
    // When the lookup by the child's id finds nothing for the cursor, it is logged and the lego
    // stays.
    if (!KELServeurDeLiens::LienForInt(lego->enfantInt(), c)) {
        logLine("ZEVLinkClass Error - deleteLego:inTableView:");
        return;
    }
    // The child's last link: the whole pair goes, as the Links panel's delete takes it.
    const KELId p = lego->parentInt();
    const KELId e = lego->enfantInt();
    // The row, if any, leaves the link selection by its ids before supprimerPaires can remove it.
    if (ZEVLinkObject* r = rowForPair(p, e))
        space_.selections().deselectLinkObject(r);
    supprimerPaires({{p, e}});
    table.viewport()->update();
}

// ---- the row menu's actions ---------------------------------------------------------------------

void ZEVLinkClass::openSelectionInTableView(ZEVTableView&)
{
    // Opens both ends of the last row menu's pair, skipping a missing end; nothing when the pair
    // is gone or no viewer exists.
    ZEVLinkObject* r = rightMenuLink();
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
    if (!r || !iv)
        return;
    std::vector<KELI*> ends;
    for (KELI* o : {r->parentItem(), r->enfantItem()})
        if (o)
            ends.push_back(o);
    iv->userOpenItems(ends);
}

void ZEVLinkClass::showOriginalInTableView(ZEVTableView&)
{
    KELI* x = rightMenuObject();
    if (ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur()); x && iv)
        iv->userShowOriginalForItem(x);
}

void ZEVLinkClass::releaseSelectionInTableView(ZEVTableView&)
{
    ZEVLinkObject* r = rightMenuLink();
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
    if (r && iv && r->parentItem() && r->enfantItem())
        iv->userReleaseLinkWithItem(r->parentItem(), r->enfantItem());
}

void ZEVLinkClass::recallNowSelectionInTableView(ZEVTableView&)
{
    ZEVLinkObject* r = rightMenuLink();
    // Recall Now goes to the now cursor's viewer; the other actions here use the active cursor's.
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.nowCurseur());
    if (r && iv && r->parentItem() && r->enfantItem())
        iv->userRecallLinkWithItem(r->parentItem(), r->enfantItem());
}

void ZEVLinkClass::recallSelectionInTableView(ZEVTableView&)
{
    ZEVLinkObject* r = rightMenuLink();
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
    if (r && iv && r->parentItem() && r->enfantItem())
        iv->userRecallLinkWithItem(r->parentItem(), r->enfantItem());
}

void ZEVLinkClass::forgetSelectionInTableView(ZEVTableView&)
{
    ZEVLinkObject* r = rightMenuLink();
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
    if (r && iv && r->parentItem() && r->enfantItem())
        iv->userForgetLinkWithItem(r->parentItem(), r->enfantItem());
}

void ZEVLinkClass::retainSelectionInTableView(ZEVTableView&)
{
    ZEVLinkObject* r = rightMenuLink();
    ZEVItemViewer* iv = space_.itemViewerForCurseur(space_.actifCurseur());
    if (r && iv && r->parentItem() && r->enfantItem())
        iv->userRetainLinkWithItem(r->parentItem(), r->enfantItem());
}

void ZEVLinkClass::selectIconInTableView(ZEVTableView& table)
{
    ZEVLinkObject* r = rightMenuLink();
    if (!r || !r->parentItem() || !r->enfantItem())
        return;
    ZEVSelections& s = space_.selections();
    // The two ends are toggled together: when the row counts as icon-selected both leave the
    // selection, otherwise both join it.
    if (isIconRowSelectedForItem(table, ZEVTableElement{nullptr, r})) {
        s.deselectIconForItem(r->parentItem());
        s.deselectIconForItem(r->enfantItem());
    } else {
        s.multiSelectIconForItem(r->parentItem());
        s.multiSelectIconForItem(r->enfantItem());
    }
}

void ZEVLinkClass::selectTitleInTableView(ZEVTableView& table)
{
    ZEVLinkObject* r = rightMenuLink();
    if (!r || !r->parentItem() || !r->enfantItem())
        return;
    ZEVSelections& s = space_.selections();
    if (isTitleRowSelectedForItem(table, ZEVTableElement{nullptr, r})) {
        s.deselectTitleForItem(r->parentItem());
        s.deselectTitleForItem(r->enfantItem());
    } else {
        s.multiSelectTitleForItem(r->parentItem());
        s.multiSelectTitleForItem(r->enfantItem());
    }
}

void ZEVLinkClass::selectNodeInTableView(ZEVTableView&)
{
    ZEVLinkObject* r = rightMenuLink();
    if (!r)
        return;
    ZEVSelections& s = space_.selections();
    // Toggles the row in the link selection, then redraws the desk so its lines show the change.
    if (s.isLinkSelectedForLinkObject(r))
        s.deselectLinkObject(r);
    else
        s.multiSelectLinkObject(r);
    redessinerLeBureau();
}

void ZEVLinkClass::selectFilterInTableView(ZEVTableView&)
{
    // Only the Object the menu acts on is toggled as a filter, not the pair's other end.
    KELI* x = rightMenuObject();
    if (!x)
        return;
    ZEVSelections& s = space_.selections();
    if (s.isFilterSelectedForItem(x))
        s.deselectFilterForItem(x);
    else
        s.multiSelectFilterForItem(x);
    redessinerLeBureau();
}

// Each edit command on the table only beeps.
void ZEVLinkClass::paste(ZEVTableView&) { Sound::shared().beep(); }
void ZEVLinkClass::copy(ZEVTableView&) { Sound::shared().beep(); }
void ZEVLinkClass::cut(ZEVTableView&) { Sound::shared().beep(); }

} // namespace tallomer
