// The selections of links and of nodes (Objects with their links, in the links mode).

#include "space/ZEVSelections.h"

#include "engine/KELLien.h"
#include "services/ZEVFrontMode.h"
#include "services/ZEVInspectorServices.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVSelectionLists.h"
#include "space/ZEVSpaceParts.h"

#include <algorithm>

namespace tallomer {

// Returns null when there is no link-class model or the connexion is null; otherwise the model
// maps the drawn connexion to its link pair. Every connexion-based method below goes through here,
// so without a link model they all act on a null link.
ZEVLinkPair* ZEVSelections::lienDe(const ZEVItemConnexion* connexion)
{
    ZEVLinkClassServices* model = context_.linkClass();
    return model && connexion ? model->linkForConnexion(connexion) : nullptr;
}

// Appends only a non-null link that is not already present, so `links_` never holds duplicates.
// The result tells the caller whether anything changed, and `multiSelectLinkObject` uses it to
// skip the notification.
bool ZEVSelections::ajouterLien(ZEVLinkPair* link)
{
    if (!link || contient(links_, static_cast<const ZEVLinkPair*>(link)))
        return false;
    links_.push_back(link);
    return true;
}

// True only when the link was present and is now gone; `cmdSelectLinkForConnexion` relies on this
// to toggle.
bool ZEVSelections::retirerLien(const ZEVLinkPair* link) { return link && retirer(links_, link); }

// False for a connexion with no link, because `isLinkSelectedForLinkObject` rejects null.
bool ZEVSelections::isLinkSelectedForConnexion(const ZEVItemConnexion* connexion)
{
    return isLinkSelectedForLinkObject(lienDe(connexion));
}

bool ZEVSelections::isLinkSelectedForLinkObject(const ZEVLinkPair* link) const
{
    return link && contient(links_, link);
}

// Replaces the whole link selection with this one link. A connexion with no link leaves the
// selection empty, and listeners are still told.
void ZEVSelections::selectLinkForConnexion(const ZEVItemConnexion* connexion)
{
    ZEVLinkPair* link = lienDe(connexion);
    links_.clear();
    ajouterLien(link);
    linkSelectionDidChange();
}

void ZEVSelections::multiSelectLinkForConnexion(const ZEVItemConnexion* connexion) { multiSelectLinkObject(lienDe(connexion)); }

void ZEVSelections::multiSelectLinkObject(ZEVLinkPair* link)
{
    if (ajouterLien(link))
        linkSelectionDidChange();
}

// Toggles the link: removed if selected, otherwise added. A connexion with no link returns before
// any notification.
void ZEVSelections::cmdSelectLinkForConnexion(const ZEVItemConnexion* connexion)
{
    ZEVLinkPair* link = lienDe(connexion);
    if (!link)
        return;
    if (!retirerLien(link))
        ajouterLien(link);
    linkSelectionDidChange();
}

void ZEVSelections::deselectLinkForConnexion(const ZEVItemConnexion* connexion) { deselectLinkObject(lienDe(connexion)); }

// Notifies even when the link was null or not selected.
void ZEVSelections::deselectLinkObject(ZEVLinkPair* link)
{
    retirerLien(link);
    linkSelectionDidChange();
}

// `touches` holds every timeline link with either end among `items`. op 1 keeps the selected links
// that are also touched, op 2 adds the touched ones, op 3 removes them, and any other value
// replaces the selection. Example: selected {A,B} and touched {B,C} give {B}, {A,B,C}, {A} and
// {B,C}.
void ZEVSelections::selectLinkForItemSet(const std::vector<KELI*>& items, int op)
{
    const ItemSet objets(items.begin(), items.end());
    LinkSet touches;
    if (ZEVLinkClassServices* model = context_.linkClass())
        for (ZEVLinkPair* l : model->timeLineLinks())
            if (objets.count(l->parentItem()) || objets.count(l->enfantItem()))
                touches.insert(l);
    const LinkSet actuels(links_.begin(), links_.end());
    LinkSet out;
    switch (op) {
    case 1:
        for (ZEVLinkPair* l : actuels)
            if (touches.count(l))
                out.insert(l);
        break;
    case 2:
        out = actuels;
        out.insert(touches.begin(), touches.end());
        break;
    case 3:
        out = actuels;
        for (ZEVLinkPair* l : touches)
            out.erase(l);
        break;
    default:
        out = touches;
        break;
    }
    // The selection is rebuilt in the set's iteration order, not in the order the links were
    // picked.
    links_.assign(out.begin(), out.end());
    linkSelectionDidChange();
}

// Nulls are dropped and duplicates collapse in the set before the set replaces the whole
// selection.
void ZEVSelections::selectLinkForLinkSet(const std::vector<ZEVLinkPair*>& links)
{
    LinkSet s;
    for (ZEVLinkPair* l : links)
        if (l)
            s.insert(l);
    links_.assign(s.begin(), s.end());
    linkSelectionDidChange();
}

// Both ends must be in `set`, unlike `selectLinkForItemSet`, which needs only one. The result is
// empty without a link model.
std::vector<ZEVLinkPair*> ZEVSelections::linksBetween(const ItemSet& set)
{
    std::vector<ZEVLinkPair*> out;
    if (ZEVLinkClassServices* model = context_.linkClass())
        for (ZEVLinkPair* l : model->timeLineLinks())
            if (set.count(l->parentItem()) && set.count(l->enfantItem()))
                out.push_back(l);
    return out;
}

std::vector<ZEVLinkPair*> ZEVSelections::linksForFilterMode()
{
    // These are the links whose parent and child are both selected filters.
    return linksBetween(ItemSet(filters_.begin(), filters_.end()));
}

void ZEVSelections::deselectAllLinks()
{
    links_.clear();
    linkSelectionDidChange();
}

// Only links whose parent is in the current Channel count; a link with a null parent is skipped.
// Without a link model `a` is always false, so `actif == false` returns every link of the current
// Channel and `actif == true` returns none. `now` picks the now-test over the general one.
std::vector<ZEVLinkPair*> ZEVSelections::linksActifs(bool actif, bool now)
{
    std::vector<ZEVLinkPair*> out;
    ZEVLinkClassServices* model = context_.linkClass();
    const KELId canal = context_.currentChannelInt();
    for (ZEVLinkPair* l : links_) {
        KELI* parent = l->parentItem();
        if (!parent || parent->channelInt() != canal)
            continue;
        const bool a = model && (now ? model->isLinkActifNow(l) : model->isLinkActif(l));
        if (a == actif)
            out.push_back(l);
    }
    return out;
}

std::vector<ZEVLinkPair*> ZEVSelections::recallingNowSelectedLinkItems()
{
    // Empty unless a search is active; otherwise the selected links of the current Channel that
    // are not active now.
    if (!context_.siSearchActif())
        return {};
    return linksActifs(false, true);
}

// ---------------------------------------------------------------------------------------------
// Nodes

void ZEVSelections::reconstruireLesLiens()
{
    // The link selection follows the nodes: every link of a connexion that touches any selected
    // node on the active desk. Clearing comes first, so with no desk the link selection ends
    // empty. No notification is sent here; the callers send it.
    links_.clear();
    ZEVCursorDesk* desk = context_.actifDesk();
    if (!desk)
        return;
    LinkSet touches;
    for (KELI* node : nodeSet_)
        for (ZEVItemConnexion* c : desk->connexionsTouchingItem(node))
            if (ZEVLinkPair* l = lienDe(c))
                touches.insert(l);
    links_.assign(touches.begin(), touches.end());
}

// Returns at once when the item was not a node. A link of its connexions is dropped only when
// neither end is still a node, so with nodes {P,Q} and link P–Q, removing P keeps the link for Q.
// No notification is sent.
void ZEVSelections::retirerNoeud(KELI* item)
{
    if (!nodeSet_.erase(item))
        return;
    ZEVCursorDesk* desk = context_.actifDesk();
    if (!desk)
        return;
    for (ZEVItemConnexion* c : desk->connexionsTouchingItem(item)) {
        ZEVLinkPair* l = lienDe(c);
        if (l && !nodeSet_.count(l->parentItem()) && !nodeSet_.count(l->enfantItem()))
            retirerLien(l);
    }
}

// Both selections are cleared first, so the item becomes the only node; a null item leaves both
// empty, and listeners are still told.
void ZEVSelections::selectNodeForItem(KELI* item)
{
    links_.clear();
    nodeSet_.clear();
    multiSelectNodeForItem(item);
    nodeSelectionDidChange();
}

// Ignores a null item or a node already selected. Each connexion of the item on the active desk
// adds its link, and `ajouterLien` skips nulls and duplicates.
void ZEVSelections::multiSelectNodeForItem(KELI* item)
{
    if (!item || nodeSet_.count(item))
        return;
    nodeSet_.insert(item);
    if (ZEVCursorDesk* desk = context_.actifDesk())
        for (ZEVItemConnexion* c : desk->connexionsTouchingItem(item))
            ajouterLien(lienDe(c));
    nodeSelectionDidChange();
}

void ZEVSelections::cmdSelectNodeForItem(KELI* item)
{
    if (isNodeSelectedForItem(item))
        deselectNodeForItem(item);
    else
        multiSelectNodeForItem(item);
}

// Unlike `deselectNodeForItems`, this does not notify when the item was not a node.
void ZEVSelections::deselectNodeForItem(KELI* item)
{
    if (!item || !nodeSet_.count(item))
        return;
    retirerNoeud(item);
    nodeSelectionDidChange();
}

void ZEVSelections::deselectNodeForItems(const std::vector<KELI*>& items)
{
    // Notifies once at the end, even when none of the items was a node.
    for (KELI* o : items)
        if (o)
            retirerNoeud(o);
    nodeSelectionDidChange();
}

void ZEVSelections::changeSelectionOfMode(int mode, const std::vector<KELI*>& leaving, const std::vector<KELI*>& joining)
{
    // Dispatches on the front mode; any other mode, Filters included, changes nothing here.
    switch (mode) {
    case ZEVFrontModeIcons:
        if (changer(icones(), leaving, joining))
            iconSelectionDidChange();
        break;
    case ZEVFrontModeTitles:
        // The title being edited stops being the edited one as soon as it leaves the selection.
        for (KELI* o : leaving)
            if (o && o == editedTitleItem_)
                editedTitleItem_ = nullptr;
        if (changer(titres(), leaving, joining))
            titleSelectionDidChange();
        break;
    case ZEVFrontModeLinks: {
        bool change = false;
        // Leaving items are handled before joining ones, so an item in both lists ends up
        // selected, with its links.
        for (KELI* o : leaving)
            if (o && nodeSet_.count(o)) {
                retirerNoeud(o);
                change = true;
            }
        ZEVCursorDesk* desk = context_.actifDesk();
        for (KELI* o : joining) {
            // `insert().second` is false for a node already selected, so its links are not added
            // again and no change is counted.
            if (!o || !nodeSet_.insert(o).second)
                continue;
            change = true;
            if (desk)
                for (ZEVItemConnexion* c : desk->connexionsTouchingItem(o))
                    ajouterLien(lienDe(c));
        }
        if (change)
            nodeSelectionDidChange();
        break;
    }
    default:
        break;
    }
}

void ZEVSelections::deselectAllInFrontMode(int frontMode)
{
    switch (frontMode) {
    case ZEVFrontModeIcons:
        deselectAllIcons();
        break;
    case ZEVFrontModeTitles:
        deselectAllTitles();
        break;
    case ZEVFrontModeFilters:
        deselectAllFilters();
        break;
    case ZEVFrontModeLinks:
        deselectAllNodes();
        break;
    default:
        break;
    }
}

// Links are cleared along with the nodes because, in the links mode, the link selection is derived
// from the nodes.
void ZEVSelections::deselectAllNodes()
{
    links_.clear();
    nodeSet_.clear();
    nodeSelectionDidChange();
}

void ZEVSelections::selectNodeForItemSet(const std::vector<KELI*>& items, const std::vector<KELI*>* minus)
{
    // Null is removed only from `items`. Without `minus`, `items` replace the node selection; with
    // it, `items` are added to what `combiner` with op 3 and `minus` leaves of the current nodes.
    ItemSet s(items.begin(), items.end());
    s.erase(nullptr);
    if (minus) {
        ItemSet set = combiner(nodeSet_, *minus, 3);
        set.insert(s.begin(), s.end());
        s = std::move(set);
    }
    nodeSet_ = std::move(s);
    reconstruireLesLiens();
    nodeSelectionDidChange();
}

void ZEVSelections::selectNodeForItemSet(const std::vector<KELI*>& items, int op)
{
    // The new nodes come from `combiner` with `op`; the links are then rebuilt from them.
    nodeSet_ = combiner(nodeSet_, items, op);
    reconstruireLesLiens();
    nodeSelectionDidChange();
}

bool ZEVSelections::reselectAllNodes()
{
    bool autre = false;
    // The node selection is replaced only when `duCanal` sets `autre`; otherwise it is left alone
    // and false is returned.
    const std::vector<KELI*> kept = duCanal(selectedNodeItemSet(), &autre);
    if (!autre)
        return false;
    selectNodeForItemSet(kept, nullptr);
    return true;
}

bool ZEVSelections::reselectSameNodes()
{
    // Reselects the counterparts every time. The result is true when the selection was empty
    // before or when `contreparties` reported a replacement.
    const bool vide = nodeSet_.empty();
    bool remplace = false;
    const std::vector<KELI*> s = contreparties(selectedNodeItemSet(), &remplace);
    selectNodeForItemSet(s, nullptr);
    return vide || remplace;
}

} // namespace tallomer
