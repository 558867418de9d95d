/*
 * Keeps the Channel table and the state behind it. The rows are the channels held in `compte_` for
 * one of two reasons: Lego, for a channel viewer link in the timeline context, or Retenu, for the
 * selected channel. Rows are sorted by id and mirrored into `elements_`, which the table reads.
 * `initialiser` fills the lists, and `enclencherMaj` routes later link changes to `lister` and
 * `background`. The selection lives in `selected_` and is pushed to the table through
 * `selectRowQuietly`, which stops the table from echoing it back. Other members read names and
 * backgrounds, open or close viewer links, walk the background lists for drawing, and build row
 * menus and searches.
 */
#include "inspectors/channels/ZEVChannelClass.h"

#include "desk/pasteboard/ZEVPasteboard.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/table/ZEVTableModel.h"
#include "inspectors/table/ZEVTableView.h"
#include "platform/MenuText.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVBackObject.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceClass.h"
#include "space/ZEVSpaceController.h"
#include "widgets/TextEntry.h"

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRandomGenerator>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace tallomer {

namespace {

// Returns the relation element for `id` as seen at cursor `c`. It returns null when there is no
// cursor or when the object found is not an element relation.
KELIElemRelation* relationDe(KELId id, KELICurseur* c)
{
    return c ? dynamic_cast<KELIElemRelation*>(KELServeurDeLiens::LienForInt(id, c)) : nullptr;
}

// In-date order; equal in-dates by id, so that the order never depends on arrival.
bool avantEnDate(const KELI* a, const KELI* b)
{
    // Example: links (in 5, id 9) and (in 5, id 3) sort as id 3 then id 9, and (in 4, id 9) comes
    // before both.
    return a->inDate() < b->inDate() || (a->inDate() == b->inDate() && a->idInt() < b->idInt());
}

// The object woken for that cursor: its links are read there only once it is.
KELI* aCurseur(KELI* o, KELICc* c) { return o && c ? KELServeurDeLiens::LienForInt(o->idInt(), c) : nullptr; }

// Appends only when the link is absent, so a repeated activation adds nothing. It does not sort;
// callers sort afterwards with `enDate`.
void insererEnDate(std::vector<KELI*>& l, KELI* lien)
{
    if (std::find(l.begin(), l.end(), lien) != l.end())
        return;
    l.push_back(lien);
}

// Takes the list by value and returns it sorted by `avantEnDate`; callers move their own list in
// and assign the result back.
std::vector<KELI*> enDate(std::vector<KELI*> l)
{
    std::sort(l.begin(), l.end(), avantEnDate);
    return l;
}

// Menu actions whose data equals this tag are the "Now" entries that `updateRowMenu` rewrites for
// each row.
constexpr KELId kNowItemTag = 2000009;

// Writes in grey the items of its menu marked "grey", which a plain item cannot be; a highlighted
// one keeps the highlight's colours.
class GreyItemsStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const auto* menu = qobject_cast<const QMenu*>(widget);
        // Only unhighlighted menu items are greyed. The item's text is compared up to its first
        // tab, so any shortcut text after the tab does not stop the match with the action's text.
        if (element == CE_MenuItem && item && menu && !(item->state & State_Selected))
            for (const QAction* a : menu->actions())
                if (a->property("grey").toBool() && item->text.section(QLatin1Char('\t'), 0, 0) == a->text()) {
                    // Works on a copy of the option, so the palette change reaches only this item.
                    QStyleOptionMenuItem grey(*item);
                    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                        grey.palette.setColor(role, QColor(128, 128, 128));
                    QProxyStyle::drawControl(element, &grey, painter, widget);
                    return;
                }
        // Other controls, highlighted items and items not marked grey are drawn unchanged.
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};
// These are the point sizes for selected and unselected rows, used by `objectValue` for
// `FontRole`.
constexpr int kPoliceSelection = 17;
constexpr int kPolice = 14;

} // namespace

// The cursors and context are taken from the controller once, here. `actifCurseur_` can later be
// replaced by `actifCurseurDidChangeForCurseur`. Each relation is looked up at `tlCurseur_` and
// may be null, and every use checks for that.
ZEVChannelClass::ZEVChannelClass(ZEVChannelClassOwner* owner, ZEVSpaceController& space)
    : ZEVInspectClass(space), owner_(owner), nowCurseur_(space.nowCurseur()), tlCurseur_(space.tlCurseur()),
      tlContexte_(space.tlContexte())
{
    actifCurseur_ = space.actifCurseur();
    ZEVInspectClass::setSiAccepteMajSelectedRows(true);
    channelViewerRelation_ = relationDe(KELRELATION_CHANNEL_VIEWER, tlCurseur_);
    identityNameRelation_ = relationDe(KELRELATION_IDENTITY_NAME, tlCurseur_);
    backItemRelation_ = relationDe(KELRELATION_IDENTITY_BACK_ITEM, tlCurseur_);
    backScaleRelation_ = relationDe(KELRELATION_IDENTITY_BACK_SCALE, tlCurseur_);
    backColorRelation_ = relationDe(KELRELATION_IDENTITY_BACK_COLOR, tlCurseur_);
    itemTitleRelation_ = relationDe(KELRELATION_ITEM_TITLE, tlCurseur_);
    // Woken in the timeline's window, so that its moves bring the links in and out.
    if (tlContexte_)
        for (KELId r : {KELRELATION_CHANNEL_VIEWER, KELRELATION_IDENTITY_BACK_ITEM, KELRELATION_IDENTITY_BACK_COLOR,
                        KELRELATION_IDENTITY_BACK_SCALE})
            KELServeurDeLiens::LienForInt(r, tlContexte_);
    rows_.reserve(1000);
}

ZEVChannelClass::~ZEVChannelClass()
{
    // The routes are removed first, because their callbacks capture `this`. After that, the image
    // observers that still point at this object are dropped.
    router_.toutRetirer();
    finObservations();
}

// When no active cursor was given to this object, falls back to the controller's active cursor at
// the time of the call.
KELICurseur* ZEVChannelClass::actif() const { return actifCurseur_ ? actifCurseur_ : space_.actifCurseur(); }

// ---------------------------------------------------------------------------------------------
// The rows

void ZEVChannelClass::initialiser()
{
    // Rebuilds everything from scratch. The count and all four link lists are emptied, then
    // refilled from the timeline context when there is one.
    currentChannelInt_ = space_.currentChannelInt();
    compte_.vider();
    liens_.clear();
    backItems_.clear();
    backColors_.clear();
    backScales_.clear();
    if (tlContexte_) {
        // The context is placed before its links are read.
        tlContexte_->placeToi();
        if (channelViewerRelation_)
            for (KELI* lien : channelViewerRelation_->liens(tlContexte_))
                if (KELI* canal = lien ? lien->enfant(tlContexte_) : nullptr) {
                    liens_.push_back(lien);
                    // Only links whose child channel exists at the context are kept and counted as
                    // Lego, so `liens_` and the Lego counts start in step.
                    compte_.ajouter(canal, ZEVRowReason::Lego);
                }
        liens_ = enDate(liens_);
        if (backItemRelation_)
            backItems_ = enDate(backItemRelation_->liens(tlContexte_));
        if (backColorRelation_)
            backColors_ = enDate(backColorRelation_->liens(tlContexte_));
        if (backScaleRelation_)
            backScales_ = enDate(backScaleRelation_->liens(tlContexte_));
    }
    // The Space's current Channel is the selected one from the start, listed by its own count.
    selected_ = space_.channelForIdentityInt(currentChannelInt_);
    // A channel already counted as Lego also gets a Retenu count, so releasing one reason later
    // leaves its row in place.
    if (selected_)
        compte_.ajouter(selected_, ZEVRowReason::Retenu);
    // `rebuildRows` also puts the table's selection back on `selected_`.
    rebuildRows();
}

void ZEVChannelClass::enclencherMaj()
{
    // Viewer links go to `lister` and the three background relations go to `background`. All of
    // them are watched in `tlContexte_`.
    router_.enregistrer(KELRELATION_CHANNEL_VIEWER, tlContexte_,
                        [this](KELI* lien, KELICc*, bool activation) { lister(lien, activation); });
    for (KELId r : {KELRELATION_IDENTITY_BACK_ITEM, KELRELATION_IDENTITY_BACK_COLOR, KELRELATION_IDENTITY_BACK_SCALE})
        router_.enregistrer(r, tlContexte_,
                            [this](KELI* lien, KELICc*, bool activation) { background(lien, activation); });
}

void ZEVChannelClass::lister(KELI* lien, bool activation)
{
    if (!lien)
        return;
    // On deactivation the child is looked up by its id with no cursor, rather than through the
    // context.
    KELI* canal = activation ? lien->enfant(tlContexte_) : KELServeurDeLiens::LienForInt(lien->enfantInt(), nullptr);
    if (!canal)
        return;
    bool change = false;
    if (activation) {
        insererEnDate(liens_, lien);
        liens_ = enDate(std::move(liens_));
        // `ajouter` and `enlever` report whether the row set changed. When it did not, the rows
        // stay as they are and only the selection is put back.
        change = compte_.ajouter(canal, ZEVRowReason::Lego);
    } else {
        liens_.erase(std::remove(liens_.begin(), liens_.end(), lien), liens_.end());
        change = compte_.enlever(canal, ZEVRowReason::Lego);
    }
    if (change)
        rebuildRows();
    else
        selectRowQuietly(selected_);
    // The owner is told of every listing change, whether or not the rows changed.
    if (owner_)
        owner_->moteurChangeChannel();
}

void ZEVChannelClass::background(KELI* lien, bool activation)
{
    if (!lien)
        return;
    std::vector<KELI*>* l = nullptr;
    // Picks the list by the link's relation; a link of any other relation is ignored.
    switch (lien->relationInt()) {
    case KELRELATION_IDENTITY_BACK_ITEM:
        l = &backItems_;
        break;
    case KELRELATION_IDENTITY_BACK_COLOR:
        l = &backColors_;
        break;
    case KELRELATION_IDENTITY_BACK_SCALE:
        l = &backScales_;
        break;
    default:
        return;
    }
    if (activation) {
        insererEnDate(*l, lien);
        *l = enDate(std::move(*l));
    } else {
        l->erase(std::remove(l->begin(), l->end(), lien), l->end());
    }
    // Positions into a list that changed mean nothing any more.
    backItemsIndex_ = backColorsIndex_ = backScalesIndex_ = 0;
    // The limits only shrink here, so a scan under way never reads past a list's new end. Example:
    // `nbBackItems_` at 5 with `backItems_` shrinking to 3 gives 3. Growth is picked up only at
    // the next `willDisplay`.
    nbBackItems_ = std::min(nbBackItems_, backItems_.size());
    nbBackColors_ = std::min(nbBackColors_, backColors_.size());
    nbBackScales_ = std::min(nbBackScales_, backScales_.size());
}

void ZEVChannelClass::rebuildRows()
{
    // The rows are sorted by id, so their order does not depend on the order in which the count
    // holds them.
    rows_ = compte_.itemsVector();
    std::sort(rows_.begin(), rows_.end(), [](const KELI* a, const KELI* b) { return a->idInt() < b->idInt(); });
    // `elements_` is rebuilt one element per row, in the same order, so a table row index is also
    // an index into `rows_`. The table keeps a pointer to `elements_`, so it is reloaded after
    // each rebuild.
    elements_.clear();
    elements_.reserve(rows_.size());
    for (KELI* c : rows_)
        elements_.push_back(ZEVTableElement{c, nullptr});
    if (table_) {
        table_->setElements(&elements_);
        table_->reloadData();
    }
    selectRowQuietly(selected_);
}

KELI* ZEVChannelClass::channelForRow(int row) const
{
    // A negative or out-of-range row gives null.
    return row >= 0 && std::size_t(row) < rows_.size() ? rows_[std::size_t(row)] : nullptr;
}

int ZEVChannelClass::rowOfChannel(const KELI* channel) const
{
    const auto it = std::find(rows_.begin(), rows_.end(), channel);
    // A null channel gives -1 even if a null entry were in the rows.
    return channel && it != rows_.end() ? int(it - rows_.begin()) : -1;
}

// Does nothing until a table with a selection model and a table model is attached.
void ZEVChannelClass::selectRowQuietly(KELI* channel)
{
    if (!table_ || !table_->selectionModel() || !table_->tableModel())
        return;
    const int row = rowOfChannel(channel);
    // The accept flag is turned off while the selection is set, so `tableViewSelectionDidChange`
    // ignores the change this causes. It is then restored to its earlier value rather than to
    // true, so nested quiet calls keep the outer state.
    const bool avant = siAccepteMajSelectedRows();
    ZEVInspectClass::setSiAccepteMajSelectedRows(false);
    // A channel without a row, including null, clears the table's selection.
    if (row < 0) {
        table_->selectionModel()->clearSelection();
    } else {
        const QModelIndex i = table_->tableModel()->index(row, 0);
        table_->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table_->scrollTo(i);
    }
    ZEVInspectClass::setSiAccepteMajSelectedRows(avant);
}

// Passing null detaches the table. Once attached, the table reads `elements_` directly.
void ZEVChannelClass::referencerInspectTableView(ZEVTableView* table)
{
    table_ = table;
    if (!table_)
        return;
    table_->setAcceptDrops(true);
    table_->setElements(&elements_);
    table_->reloadData();
}

void ZEVChannelClass::initSelectedChannel()
{
    // Prefers the identity shown by the space class, and falls back to the selection already held.
    KELI* courant = space_.spaceClass() ? space_.spaceClass()->identity() : nullptr;
    setSelectedChannel(courant ? courant : selected_);
}

// Only a redraw follows: the rows do not depend on the active cursor, but what is drawn for them
// may.
void ZEVChannelClass::actifCurseurDidChangeForCurseur(KELICurseur* curseur)
{
    actifCurseur_ = curseur;
    if (table_)
        table_->viewport()->update();
}

void ZEVChannelClass::channelDidChangeWithIdentityInt(KELId identityInt)
{
    // The base class is told first. A zero id, an unknown channel or the channel already selected
    // then changes nothing here.
    ZEVInspectClass::channelDidChangeWithIdentityInt(identityInt);
    KELI* canal = identityInt ? space_.channelForIdentityInt(identityInt) : nullptr;
    if (!canal || canal == selected_)
        return;
    // The old channel's Retenu count is released before the new one is counted, so a row held only
    // by the old selection disappears.
    lacherSelected();
    selected_ = canal;
    if (compte_.ajouter(canal, ZEVRowReason::Retenu))
        rebuildRows();
    else
        selectRowQuietly(canal);
}

// When releasing Retenu changes the rows, they are rebuilt with `selected_` null, which clears the
// table's selection, since `rowOfChannel(nullptr)` is -1. `selected_` is then restored, because
// callers still compare against it or replace it.
void ZEVChannelClass::lacherSelected()
{
    if (selected_ && compte_.enlever(selected_, ZEVRowReason::Retenu)) {
        KELI* parti = selected_;
        selected_ = nullptr;
        rebuildRows();
        selected_ = parti;
    }
}

// ---------------------------------------------------------------------------------------------
// Selecting

void ZEVChannelClass::setSelectedChannel(KELI* c)
{
    // A null channel is ignored.
    if (!c)
        return;
    if (selected_ && c != selected_) {
        // `r` is the row now selected in the table, and `i` is the old selection's row. Both are
        // read before `lacherSelected` can rebuild the rows. Example: old channel on row 2, new
        // one selected on row 5, so 2 < 5 sends `selectionDown`; equal rows send nothing.
        int r = -1;
        if (table_ && table_->selectionModel()) {
            const QModelIndexList l = table_->selectionModel()->selectedRows();
            r = l.isEmpty() ? -1 : l.first().row();
        }
        const int i = rowOfChannel(selected_);
        lacherSelected();
        if (table_) {
            ZEVFrontViewerServices* front = space_.frontViewer();
            if (i < r) {
                if (owner_)
                    owner_->selectionDown(c->idInt());
                if (front)
                    front->selectionDown(c->idInt());
            } else if (i > r) {
                if (owner_)
                    owner_->selectionUp(c->idInt());
                if (front)
                    front->selectionUp(c->idInt());
            }
        }
        // Unlike the first selection below, a switch also tells the controller the new channel.
        selected_ = c;
        if (compte_.ajouter(c, ZEVRowReason::Retenu))
            rebuildRows();
        else
            selectRowQuietly(c);
        space_.updateChannelWithIdentityInt(c->idInt());
        return;
    }
    // Reselecting the same channel only puts the table's selection back on it.
    if (c == selected_) {
        selectRowQuietly(c);
        return;
    }
    // The first selection, at start: the window already shows the Channel.
    selected_ = c;
    if (compte_.ajouter(c, ZEVRowReason::Retenu))
        rebuildRows();
    else
        selectRowQuietly(c);
}

bool ZEVChannelClass::selectChannel(KELI* channel)
{
    // Always reports success, whether or not the channel changed.
    setSelectedChannel(channel);
    return true;
}

void ZEVChannelClass::selectChannelInt(KELId channelInt)
{
    // A zero id is skipped; other ids are looked up at `tlCurseur_`.
    if (KELI* channel = channelInt ? KELServeurDeLiens::LienForInt(channelInt, tlCurseur_) : nullptr)
        selectChannel(channel);
}

KELI* ZEVChannelClass::currentChannel()
{
    // With no table, the held selection is the answer. With a table, exactly one selected row
    // gives its channel, and none or several give null.
    if (!table_ || !table_->selectionModel())
        return selected_;
    const QModelIndexList l = table_->selectionModel()->selectedRows();
    return l.size() == 1 ? channelForRow(l.first().row()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Names and backgrounds

std::optional<std::string> ZEVChannelClass::motAuCurseur(KELIElemRelation* rel, KELI* objet, KELICc* lienAt,
                                                         KELICc* motAt)
{
    // Links are read at `lienAt` and the word at `motAt`. The relation is woken at `lienAt`, and
    // the object is re-fetched there. The first link from the object as parent gives the word.
    // Only a string value is returned; any other value, or no link, gives nullopt.
    if (!rel || !objet || !lienAt || !motAt)
        return std::nullopt;
    reveiller(rel, lienAt);
    objet = aCurseur(objet, lienAt);
    const std::vector<KELI*>* liens = objet ? rel->liensDuParent(objet, lienAt) : nullptr;
    if (!liens || liens->empty())
        return std::nullopt;
    KELI* mot = liens->front()->enfant(motAt);
    const KELValue v = mot ? mot->base() : KELValue{};
    const auto* s = std::get_if<std::string>(&v);
    return s ? std::optional<std::string>(*s) : std::nullopt;
}

std::optional<std::string> ZEVChannelClass::nameOfCurrentChannel()
{
    KELI* canal = currentChannel();
    // No current channel gives an empty string, while a channel without a name gives nullopt, so
    // callers can tell the two apart.
    if (!canal)
        return std::string();
    // The name's link is read at the active cursor and the word itself at Now.
    return motAuCurseur(identityNameRelation_, canal, actif(), nowCurseur_);
}

std::string ZEVChannelClass::nameOfChannel(KELI* channel)
{
    // A missing name becomes an empty string.
    return motAuCurseur(identityNameRelation_, channel, actif(), nowCurseur_).value_or(std::string());
}

std::string ZEVChannelClass::nameOfChannelForRow(int row) { return nameOfChannel(channelForRow(row)); }

std::string ZEVChannelClass::nameOfChannelInt(KELId channelInt)
{
    return nameOfChannel(channelInt ? KELServeurDeLiens::LienForInt(channelInt, tlCurseur_) : nullptr);
}

bool ZEVChannelClass::siChannelActif(KELI* channel, KELICurseur* curseur)
{
    // A channel counts as active at a cursor when at least one viewer link there has it as child.
    // It is false when the relation, the channel or the cursor is missing.
    reveiller(channelViewerRelation_, curseur);
    channel = aCurseur(channel, curseur);
    const std::vector<KELI*>* l = channelViewerRelation_ && channel && curseur
                                      ? channelViewerRelation_->liensDeLEnfant(channel, curseur)
                                      : nullptr;
    return l && !l->empty();
}

// Each (relation, cursor) pair is read once for the life of this object: `reveilles_` keeps the
// pairs, and `insert`'s `second` is false on a repeat.
void ZEVChannelClass::reveiller(KELIElemRelation* rel, KELICc* curseur)
{
    // A relation lists its links at a cursor once it was read there.
    if (rel && curseur && reveilles_.insert({rel, curseur}).second)
        rel->liens(curseur);
}

namespace {
// Returns the child, at the same cursor, of the first link that has the channel as parent, or null
// when there is none.
KELI* enfantDuPremier(KELIElemRelation* rel, KELI* channel, KELICurseur* curseur)
{
    channel = aCurseur(channel, curseur);
    const std::vector<KELI*>* l = rel && channel && curseur ? rel->liensDuParent(channel, curseur) : nullptr;
    return l && !l->empty() ? l->front()->enfant(curseur) : nullptr;
}
} // namespace

KELI* ZEVChannelClass::backItemForChannel(KELI* channel, KELICurseur* curseur)
{
    reveiller(backItemRelation_, curseur);
    KELI* image = enfantDuPremier(backItemRelation_, channel, curseur);
    // A non-null image means the channel was found, so tagging the image with the channel id reads
    // a valid channel.
    if (image)
        image->setChannelInt(channel->idInt());
    return image;
}

KELI* ZEVChannelClass::backColorItemForChannel(KELI* channel, KELICurseur* curseur)
{
    reveiller(backColorRelation_, curseur);
    return enfantDuPremier(backColorRelation_, channel, curseur);
}

KELI* ZEVChannelClass::backScaleMotForChannel(KELI* channel, KELICurseur* curseur)
{
    reveiller(backScaleRelation_, curseur);
    return enfantDuPremier(backScaleRelation_, channel, curseur);
}

// ---------------------------------------------------------------------------------------------
// Recall and release

void ZEVChannelClass::replacer(KELICurseur* curseur)
{
    // The context is taken out before the cursor is placed and put back in afterwards. With no
    // context, only the cursor is placed.
    KELIContexte* c = curseur ? curseur->contexte() : nullptr;
    if (c)
        c->placeToiOut();
    if (curseur)
        curseur->placeToi();
    if (c)
        c->placeToiIn();
}

void ZEVChannelClass::recallChannel(KELI* channel)
{
    KELICurseur* x = actif();
    // Recalls at the active cursor's Now, and beeps when there is no active cursor or no link is
    // made.
    if (!x || !recallChannel(channel, x->now(), x))
        Sound::shared().beep();
}

bool ZEVChannelClass::recallChannel(KELI* channel, KELDate date, KELICurseur* curseur)
{
    // A channel already active at the cursor is refused.
    if (!channel || !curseur || siChannelActif(channel, curseur))
        return false;
    // The new link stays open unless a later viewer link for the same channel starts after `date`.
    // In that case the link ends at that link's in-date, capped at the open end. Example: recall
    // at 10 with the next link in at 30 gives a link from 10 to 30.
    KELDate out = KELDateOuverte;
    if (const KELId suivant = KELServeurDeLiens::FirstLienNumDeRelIntEnfantIntApresDate(KELRELATION_CHANNEL_VIEWER,
                                                                                        channel->idInt(), date))
        if (KELI* l = KELServeurDeLiens::LienForInt(suivant, curseur))
            // A forgotten link's dates lie past the open end: the new one stops there.
            out = std::min(l->inDate(), KELDateOuverte);
    KELI* root = KELServeurDeLiens::LienForInt(KELOBJECT_CHANNEL_VIEWER_ROOT, curseur);
    // No link is made without the root, or when the end does not fall after the start.
    if (!root || !(date < out)) {
        logFormat("ZEVChannelClass recallChannel: no listing made for Channel %llu",
                  (unsigned long long)channel->idInt());
        return false;
    }
    if (!KELServeurDeLiens::CreerLienRelInt(KELRELATION_CHANNEL_VIEWER, root, channel, date, out, curseur))
        return false;
    // The cursor is replaced only after a link was made, so that the new link shows.
    replacer(curseur);
    return true;
}

void ZEVChannelClass::releaseChannel(KELI* channel)
{
    // With no active cursor, or no viewer link for the channel there, nothing happens, and there
    // is no beep.
    KELICurseur* x = actif();
    channel = aCurseur(channel, x);
    const std::vector<KELI*>* l =
        channelViewerRelation_ && channel && x ? channelViewerRelation_->liensDeLEnfant(channel, x) : nullptr;
    if (!l || l->empty())
        return;
    // Only the first such link is ended, at the active cursor's Now.
    l->front()->placeOutDate(x->now(), x);
    replacer(x);
}

// ---------------------------------------------------------------------------------------------
// The strip's pictures

void ZEVChannelClass::willDisplay()
{
    // Starts a drawing pass: the scan positions go back to zero and the limits take the current
    // list sizes. `background` may shrink those limits during the pass.
    backItemsIndex_ = backColorsIndex_ = backScalesIndex_ = 0;
    nbBackItems_ = backItems_.size();
    nbBackColors_ = backColors_.size();
    nbBackScales_ = backScales_.size();
    siPremiereDate_ = true;
}

// Walks forward from `*index` up to the smaller of the list size and `limite`. It returns the
// first link whose parent is the channel and whose out-date lies after `date`, leaving `*index` on
// that link so the next date resumes there. Example: parents [A, B, A] with A's first link ending
// at 3, date 5: the scan skips two entries and returns index 2.
KELI* ZEVChannelClass::scan(const std::vector<KELI*>& list, std::size_t limite, std::size_t* index, KELId channelInt,
                            KELDate date)
{
    const std::size_t n = std::min(list.size(), limite);
    while (*index < n) {
        KELI* l = list[*index];
        if (l && l->parentInt() == channelInt && l->outDate() > date)
            return l;
        ++*index;
    }
    // With no match, `*index` is left at the limit, so later calls in the pass return at once.
    return nullptr;
}

QImage ZEVChannelClass::imageForDate(KELDate date, KELId channelInt, QPointF* point, KELId* colorInt)
{
    QPointF p0;
    KELId c0 = 0;
    // When the caller passes no point or colour, they are written to locals instead, so the code
    // below can always write through `p` and `c`.
    QPointF& p = point ? *point : p0;
    KELId& c = colorInt ? *colorInt : c0;
    bool present = false;
    // The channel must lie strictly inside one of its viewer links; otherwise both outputs are
    // reset and no image is returned.
    for (KELI* l : liens_)
        if (l && l->enfantInt() == channelInt && l->inDate() < date && date < l->outDate()) {
            present = true;
            break;
        }
    if (!present) {
        p = QPointF();
        c = 0;
        return {};
    }
    // The scans only move forward: a date before the last one starts them again.
    if (!siPremiereDate_ && date < derniereDate_)
        backItemsIndex_ = backColorsIndex_ = backScalesIndex_ = 0;
    siPremiereDate_ = false;
    derniereDate_ = date;

    KELI* echelle = scan(backScales_, nbBackScales_, &backScalesIndex_, channelInt, date);
    // With no scale link, the scale defaults to `KELOBJECT_SCALE_IN`. The colour is written only
    // when a colour link is found, so otherwise it keeps the caller's value.
    const KELId scaleInt = echelle ? echelle->enfantInt() : KELOBJECT_SCALE_IN;
    if (KELI* couleur = scan(backColors_, nbBackColors_, &backColorsIndex_, channelInt, date))
        c = couleur->enfantInt();
    // When the item scan is already at its limit, nothing more is drawn for this date; the scale
    // and colour positions have still moved.
    if (backItemsIndex_ >= std::min(backItems_.size(), nbBackItems_))
        return {};
    KELI* image = scan(backItems_, nbBackItems_, &backItemsIndex_, channelInt, date);
    ZEVSpaceClass* sc = space_.spaceClass();
    if (!image || !sc)
        return {};
    // A cached background object is reused. If its picture is not loaded yet, loading starts, and
    // the picture is watched while it loads. Until it arrives, an empty image is returned.
    if (ZEVBackObject* o = sc->backObjectForItemInt(image->enfantInt(), scaleInt)) {
        if (o->channelImage().isNull()) {
            o->loadChannelImage();
            // Whoever asked for it first, the list draws again when it comes.
            if (o->siChannelLoading())
                observer(o, image->enfantInt(), scaleInt);
            if (o->channelImage().isNull())
                return {};
        }
        p = o->channelPoint();
        return o->channelImage();
    }
    // With no cached object, one is made from the item at the active cursor, tagged with the
    // channel, at the chosen scale.
    KELICurseur* x = actif();
    KELI* objet = x ? KELServeurDeLiens::LienForInt(image->enfantInt(), x) : nullptr;
    if (!objet)
        return {};
    objet->setChannelInt(channelInt);
    KELI* mot = KELServeurDeLiens::LienForInt(scaleInt, x);
    ZEVBackObject* o = sc->backObjectForImage(objet, channelInt, space_.deskViewFrame(), mot);
    if (!o)
        return {};
    // Decoded off the main thread (a very large picture would stop the window); its colour shows
    // until it comes.
    o->loadChannelImage();
    if (o->siChannelLoading())
        observer(o, image->enfantInt(), scaleInt);
    if (o->channelImage().isNull())
        return {};
    p = o->channelPoint();
    return o->channelImage();
}

void ZEVChannelClass::observer(ZEVBackObject* object, KELId itemInt, KELId scaleInt)
{
    // Each background object is watched at most once, however many rows ask for it.
    for (const Observation& o : observes_)
        if (o.object == object)
            return;
    observes_.push_back({object, itemInt, scaleInt});
    object->addObserver(ZEVBackKey::ChannelImage, this, [this](ZEVBackImageLoad* o, bool) {
        // Told once: the picture is there (or will not come); the list draws again.
        auto* objet = static_cast<ZEVBackObject*>(o);
        // The entry and the observer are removed before the redraw, so a later request for the
        // same object can watch it again.
        observes_.erase(std::remove_if(observes_.begin(), observes_.end(),
                                       [objet](const Observation& x) { return x.object == objet; }),
                        observes_.end());
        objet->removeObserver(ZEVBackKey::ChannelImage, this);
        if (table_)
            table_->viewport()->update();
    });
}

void ZEVChannelClass::finObservations()
{
    // A cache that went first took its observers with it; only those still cached are told.
    ZEVSpaceClass* sc = space_.spaceClass();
    // An object is told to drop this observer only while the space class still returns that same
    // object for its item and scale.
    for (const Observation& o : observes_)
        if (sc && sc->backObjectForItemInt(o.itemInt, o.scaleInt) == o.object)
            o.object->removeObserver(ZEVBackKey::ChannelImage, this);
    observes_.clear();
}

// ---------------------------------------------------------------------------------------------
// The table

std::vector<KELI*> ZEVChannelClass::legosForRow(ZEVTableView&, int row)
{
    // Returns a copy of the viewer links that have the row's channel as child in the timeline
    // context, or an empty list when any part is missing.
    KELI* canal = channelForRow(row);
    const std::vector<KELI*>* l = channelViewerRelation_ && canal && tlContexte_
                                      ? channelViewerRelation_->liensDeLEnfant(canal, tlContexte_)
                                      : nullptr;
    return l ? *l : std::vector<KELI*>();
}

QVariant ZEVChannelClass::objectValue(ZEVTableView& table, const QString& columnId, int row, int role)
{
    KELI* canal = channelForRow(row);
    if (!canal)
        return {};
    switch (role) {
    case Qt::FontRole: {
        // A selected row is drawn larger and bold (17 points against 14). Every row is white.
        const bool selection = table.selectionModel() && table.selectionModel()->isRowSelected(row, QModelIndex());
        QFont f = QGuiApplication::font();
        f.setPointSize(selection ? kPoliceSelection : kPolice);
        f.setBold(selection);
        return f;
    }
    case Qt::ForegroundRole:
        return QColor(Qt::white);
    case Qt::DisplayRole:
        if (columnId == QLatin1String("identity"))
            return QString::fromStdString(motAuCurseur(identityNameRelation_, canal, actif(), actif()).value_or(""));
        return {};
    default:
        return {};
    }
}

void ZEVChannelClass::tableViewSelectionDidChange(ZEVTableView& table)
{
    // Ignored while a quiet selection is being made. Only a single selected row changes the
    // channel; none or several leave it as it was.
    if (!siAccepteMajSelectedRows() || !table.selectionModel())
        return;
    const QModelIndexList l = table.selectionModel()->selectedRows();
    if (l.size() == 1)
        setSelectedChannel(channelForRow(l.first().row()));
}

void ZEVChannelClass::tableViewSelectionIsChanging(ZEVTableView&)
{
    logLine("ZEVChannelClass tableViewSelectionIsChanging:");
}

void ZEVChannelClass::majIndexOfSelectedRowsForTableView(ZEVTableView&)
{
    logLine("ZEVChannelClass majIndexOfSelectedRowsForTableView:");
}

void ZEVChannelClass::refreshIndexOfSelectedRowsForTableView(ZEVTableView&)
{
    logLine("ZEVChannelClass refreshIndexOfSelectedRowsForTableView:");
}

// This two-argument overload only logs. The flag itself is set through
// `ZEVInspectClass::setSiAccepteMajSelectedRows`, as `selectRowQuietly` does.
void ZEVChannelClass::setSiAccepteMajSelectedRows(bool, ZEVTableView&) { logLine("setSiAccepteMajSelectedRows:"); }

void ZEVChannelClass::tableViewSearchingDidFinish(ZEVTableView&)
{
    if (owner_)
        owner_->searchingDidFinish();
}

bool ZEVChannelClass::siFilteredItem(const ZEVTableElement& item, ZEVTableView&)
{
    // An item is filtered when the desk viewer for the active cursor filters it; without that
    // desk, nothing is filtered.
    ZEVDeskViewer* desk = space_.deskViewerForCurseur(actif());
    return desk && item.item && desk->siFilteredItem(item.item);
}

void ZEVChannelClass::selectItemsWithString(ZEVTableView& table, const QString& text, int)
{
    // Names first: the first Channel whose name holds the text.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Names are read with links and word both at the timeline cursor. The first row whose name
        // holds the typed text is selected, and the search stops there.
        const std::string nom = motAuCurseur(identityNameRelation_, rows_[i], tlCurseur_, tlCurseur_).value_or("");
        if (!holdsTyped(QString::fromStdString(nom), text))
            continue;
        if (table.selectionModel() && table.tableModel()) {
            const QModelIndex idx = table.tableModel()->index(int(i), 0);
            table.selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            table.scrollTo(idx);
        }
        space_.gotoPreviousFromLien(nullptr);
        space_.addToHistory();
        return;
    }
    // Then the titles of the Spaces begun before Now.
    const KELDate maintenant = nowCurseur_ ? nowCurseur_->now() : 0.0;
    std::vector<KELI*> trouves;
    const KELIds ids = KELServeurDeLiens::LiensNumDeLaRelInt(KELRELATION_IDENTITY_BACK_ITEM);
    // Goes over every back item link known to the server. It keeps those that started before Now
    // and whose item's title holds the text; the item is tagged with its channel first.
    for (KELId id : ids.value_or(std::vector<KELId>())) {
        KELI* lien = tlContexte_ ? KELServeurDeLiens::LienForInt(id, tlContexte_) : nullptr;
        KELI* image = lien ? lien->enfant(tlContexte_) : nullptr;
        if (!image || !(lien->inDate() < maintenant))
            continue;
        image->setChannelInt(lien->parentInt());
        const std::string titre = motAuCurseur(itemTitleRelation_, image, tlCurseur_, tlCurseur_).value_or("");
        if (holdsTyped(QString::fromStdString(titre), text))
            trouves.push_back(lien);
    }
    if (trouves.empty()) {
        Sound::shared().beep();
    } else {
        // The matches are sorted by out-date. The last match on the current channel, which is its
        // latest-ending one, wins. Otherwise the latest-ending match overall is taken and its
        // channel selected. Example: matches on A (out 5) and B (out 9) with current channel A
        // pick A's link; with current channel C they pick B's.
        auto parFin = [](const KELI* a, const KELI* b) { return a->compareOutDate(*b) < 0; };
        std::sort(trouves.begin(), trouves.end(), parFin);
        KELI* cible = nullptr;
        for (KELI* l : trouves)
            if (l->parentInt() == space_.currentChannelInt())
                cible = l;
        if (!cible) {
            cible = trouves.back();
            selectChannelInt(cible->parentInt());
        }
        space_.gotoPreviousFromLien(cible);
    }
    // The history is added to even when nothing matched and only a beep was given.
    space_.addToHistory();
}

void ZEVChannelClass::openSelectionInTableView(ZEVTableView& table)
{
    // Selects the row of the channel the row menu was opened on; without such a row, nothing is
    // done.
    const int row = rowOfChannel(rightMenuItem());
    if (row < 0 || !table.selectionModel() || !table.tableModel())
        return;
    const QModelIndex i = table.tableModel()->index(row, 0);
    table.selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table.scrollTo(i);
}

void ZEVChannelClass::renameSelectionInTableView(ZEVTableView&)
{
    // The row menu's channel is selected first, so the owner's rename acts on it.
    selectChannel(rightMenuItem());
    if (owner_)
        owner_->userChannelRename();
}

QMenu* ZEVChannelClass::updateRowMenu(QMenu* menu, ZEVTableView&, const ZEVTableElement& item)
{
    KELI* c = item.item;
    if (!menu || !c)
        return menu;
    // Everything for the menu is read at Now. The picture is passed only while the channel is
    // active at Now, and a missing title shows as a dash.
    KELICurseur* n = nowCurseur_;
    const bool present = siChannelActif(c, n);
    KELI* image = backItemForChannel(c, n);
    KELI* couleur = backColorItemForChannel(c, n);
    KELI* echelle = backScaleMotForChannel(c, n);
    const std::string titre = motAuCurseur(itemTitleRelation_, image, n, actif()).value_or("\u2013");
    ZEVSpaceClass* sc = space_.spaceClass();
    // The channel is recorded as the menu's item, for `openSelectionInTableView` and
    // `renameSelectionInTableView`.
    setRightMenuItem(c);
    for (QAction* a : menu->actions()) {
        if (a->data().toLongLong() != qlonglong(kNowItemTag))
            continue;
        a->setText(QStringLiteral("Now  --  %1").arg(menuName(QString::fromStdString(titre))));
        // A picture that is ready later is set through the callback. The `QPointer` stops that
        // callback from touching an action already destroyed by then.
        const QImage vignette =
            sc ? sc->imageForImageItem(present ? image : nullptr, c->idInt(), couleur, echelle,
                                       [a = QPointer<QAction>(a)](const QImage& faite) {
                                           if (a)
                                               a->setIcon(QIcon(QPixmap::fromImage(faite)));
                                       })
               : ZEVSpaceClass::ImageForNilImageItem();
        a->setIcon(QIcon(QPixmap::fromImage(vignette)));
        // Another Channel's Now is written grey and oblique.
        const bool courant = c->idInt() == space_.currentChannelInt();
        QFont f = QGuiApplication::font();
        if (!courant) {
            f = QFont(QStringLiteral("Helvetica"), 14);
            f.setItalic(true);
        }
        a->setFont(f);
        // `GreyItemsStyle` reads this property to draw the item grey.
        a->setProperty("grey", !courant);
    }
    // The style is installed once per menu and parented to it, so it goes away with the menu.
    if (!menu->property("greyItems").toBool()) {
        auto* style = new GreyItemsStyle;
        style->setParent(menu);
        menu->setStyle(style);
        menu->setProperty("greyItems", true);
    }
    space_.addSpacesToMenu(menu, ZEVSpaceController::SpacesMenuAction::GotoPrevSpace, 4, 25, 0, c);
    return menu;
}

void ZEVChannelClass::paste(ZEVTableView&)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard's data is analysed with a random number below 1 << 30 before the desk viewer
    // for the active cursor performs the paste.
    ZEVPasteboard::AnalysePasteboard(clipboard ? clipboard->mimeData() : nullptr,
                                     long(QRandomGenerator::global()->bounded(1 << 30)));
    if (ZEVDeskViewer* desk = space_.deskViewerForCurseur(actif()))
        desk->userPerformPaste();
}

} // namespace tallomer
