// The panel moves the time cursors: back to the present, the Search cursor to a change of its
// Objects or to the date of a file chosen in its add panel, kept in view over the panel while it
// has the keys. And it opens, refreshes and closes the preview of its Objects.

#include "inspectors/base/ZEVInspectViewer.h"

#include "engine/KELICurseur.h"
#include "engine/KELLien.h"
#include "engine/KELModels.h"
#include "inspectors/base/ZEVInspectClass.h"
#include "inspectors/base/ZEVInspectView.h"
#include "objects/view/ZEVItemViewCopy.h"
#include "space/ZEVGoToFileDate.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpacePreview.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/PanelChoice.h"
#include "widgets/ZEVButton.h"
#include "widgets/ZEVPreviewWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <cmath>

namespace tallomer {

namespace {

// Scheduler key for the pending call that turns both Go-to buttons off. pasVersUnChangement
// cancels it by this name before it schedules another, so only the latest step's timer is left.
constexpr const char* kGotoOffName = "_gotoOff";

// The time line centred on t when t lies outside it, in one move of the ruler.
void centrerSur(ZEVSpaceController& space, KELDate t)
{
    // Both the ruler services and the time line context are needed. Nothing moves if either is
    // missing, if t is NaN or infinite, or if t already lies within [nowIn, nowOut].
    ZEVRulerViewerServices* r = space.rulerViewer();
    KELIContexte* c = space.tlContexte();
    if (!r || !c || !std::isfinite(t) || (t <= c->nowOut() && t >= c->nowIn()))
        return;
    // The offset from the middle of the shown span to t. For a span of 100..200 and t = 350, d =
    // 350 − 150 = 200, and the span becomes 300..400 with t at its centre.
    const double d = t - (c->nowIn() + c->nowOut()) / 2.0;
    // The move is bracketed by userInitieDeplacementCurseur and userTermineDeplacementCurseur.
    // When the ruler refuses to begin one, nothing is placed and no end is sent.
    if (!std::isfinite(d) || !r->userInitieDeplacementCurseur())
        return;
    // The same offset at both ends shifts the span without changing its width.
    r->userPlaceRulerOffsetIn(d, d);
    r->userTermineDeplacementCurseur();
}

// The Search cursor and the ruler together onto e, from the Search cursor's date s.
void placerSur(ZEVRulerViewerServices* r, KELDate s, KELDate e)
{
    // The Search cursor moves by the difference of dates: s = 1000 and e = 1250 give 250. The
    // cursor and the ruler shift together inside one begin/end bracket.
    const double d = e - s;
    if (!std::isfinite(d) || !r->userInitieDeplacementCurseur())
        return;
    r->userPlaceCurseurEtRulerOffset(d);
    r->userTermineDeplacementCurseur();
}

// What the panel chose: the stock panel also lists its folder when nothing is chosen.
QStringList choisis(QFileDialog* panel)
{
    QStringList out;
    // The shown folder's cleaned absolute path. Each entry is compared with it so that the folder
    // itself is dropped.
    const QString dossier = QDir::cleanPath(panel->directory().absolutePath());
    for (const QString& f : panelChoice(*panel)) {
        // The panel takes files: a folder it would open, or a name that names nothing, is not
        // one of them.
        const QFileInfo info(f);
        // Entries are compared as cleaned absolute paths, and only existing regular files are
        // kept. The order from panelChoice is preserved, and callers act on the last one.
        const QString chemin = info.absoluteFilePath();
        if (!chemin.isEmpty() && QDir::cleanPath(chemin) != dossier && info.isFile())
            out << chemin;
    }
    return out;
}

// The current item's integer data, or 0 when there is no combo box. Data that is not a number also
// converts to 0, which callers treat like a tag below 3.
long tagDe(QComboBox* popUp) { return popUp ? long(popUp->currentData().toLongLong()) : 0; }

} // namespace

// ---- the cursors ------------------------------------------------------------------------------

std::optional<ZEVChannelPanelSpan> ZEVInspectViewer::panneauRegarde() const
{
    // The panel's span is given only when the inspect view exists, is shown and the viewer is
    // first responder. Otherwise the cursor calls get null and keep no panel in view.
    ZEVInspectView* v = inspectView_;
    if (!v || !siShowInspectView_ || !siFirstResponder())
        return std::nullopt;
    const QRectF r = v->inspectRect();
    return ZEVChannelPanelSpan{v->frame().x(), r.x(), largeurRegardee()};
}

// Width of the inspect rectangle, or 0 before the view exists.
double ZEVInspectViewer::largeurRegardee() const
{
    return inspectView_ ? inspectView_->inspectRect().width() : 0.0;
}

// A copy carrying only the item. donnerAuPreview then sets its channel, type and title.
std::unique_ptr<ZEVItemViewCopy> ZEVInspectViewer::copiePourLePreview(KELI* item)
{
    return std::make_unique<ZEVItemViewCopy>(QRectF(), 1.0f, nullptr, item);
}

// The span lives in the local optional, so the pointer given to the space is valid only for this
// call.
void ZEVInspectViewer::_showNowCursor()
{
    const std::optional<ZEVChannelPanelSpan> p = panneauRegarde();
    space_.showNowCursorOver(p ? &*p : nullptr);
}

// Same span rule as _showNowCursor, applied to a jump of the Search cursor.
void ZEVInspectViewer::_showSearchCursorToDate(KELDate date)
{
    const std::optional<ZEVChannelPanelSpan> p = panneauRegarde();
    space_.showSearchCursorToDateOver(date, true, p ? &*p : nullptr);
}

// Run by the Scheduler after the step's delay. It does nothing once the view is gone.
void ZEVInspectViewer::_gotoOff()
{
    if (ZEVInspectView* v = inspectView_) {
        v->btnGotoPrevious()->setState(kZEVStateOff);
        v->btnGotoNext()->setState(kZEVStateOff);
    }
}

// Reports the command as handled even when the step only beeps.
bool ZEVInspectViewer::userGotoPrevious()
{
    pasVersUnChangement(true);
    return true;
}

// Reports the command as handled even when the step only beeps.
bool ZEVInspectViewer::userGotoNext()
{
    pasVersUnChangement(false);
    return true;
}

// Lights the pressed Go-to button, moves a cursor toward the model's previous or next change date,
// then schedules both buttons off.
void ZEVInspectViewer::pasVersUnChangement(bool precedent)
{
    Scheduler& s = Scheduler::shared();
    // Cancelling first keeps a quick second press from being turned off early by the first press's
    // timer.
    s.cancel(this, kGotoOffName);
    if (ZEVInspectView* v = inspectView_) {
        v->btnGotoPrevious()->setState(precedent ? kZEVStateOn : kZEVStateOff);
        v->btnGotoNext()->setState(precedent ? kZEVStateOff : kZEVStateOn);
    }
    // Schedules _gotoOff after apres seconds under kGotoOffName. s refers to the shared Scheduler,
    // so capturing it by reference outlives this call.
    auto eteindre = [this, &s](double apres) { s.perform(this, kGotoOffName, apres, [this] { _gotoOff(); }); };
    ZEVInspectClass* model = inspectClass();
    // A date of 0 stands for "no change", which is also the result when there is no model.
    const KELDate d = model ? (precedent ? model->previousDate() : model->nextDate()) : 0.0;
    KELICurseur* now = space_.nowCurseur();
    KELICurseur* search = space_.searchCurseur();
    KELICurseur* actif = space_.actifCurseur();
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    // Without cursors or a ruler the step fails audibly, but the lit button is still scheduled
    // off.
    if (!now || !search || !ruler) {
        beep();
        eteindre(precedent ? kGotoOffPrevious : kGotoOffNext);
        return;
    }
    const KELDate nowT = now->now();
    const KELDate searchT = search->now();
    // The far side of the present from the Search cursor: a step there passes Now first.
    const bool auDela = precedent ? searchT > nowT : nowT > searchT;
    // Only a finite, non-zero change date moves the Search cursor.
    if (d != 0.0 && std::isfinite(d)) {
        // With Now active, the step hands the ruler to Search and sends it straight to d.
        if (actif == now) {
            ruler->userChangeActifCurseur(search);
            _showSearchCursorToDate(d);
        } else if (auDela && (precedent ? nowT > d : d > nowT)) {
            _showNowCursor();
            if (const std::optional<double> apres = gotoOffAfterNow(precedent))
                eteindre(*apres);
            return;
        } else {
            _showSearchCursorToDate(d);
        }
    } else if (actif == search && auDela) {
        _showNowCursor();
    } else {
        beep();
    }
    // Direction-specific delay before both buttons go off.
    eteindre(precedent ? kGotoOffPrevious : kGotoOffNext);
}

// ---- the add panel ----------------------------------------------------------------------------

QString ZEVInspectViewer::addFilesPromptForCount(qsizetype n)
{
    // 0 gives "Add", 1 gives "Add 1 File", and 3 gives "Add 3 Files".
    return addPromptForCount(n, QStringLiteral("File"), QStringLiteral("Files"));
}

QString ZEVInspectViewer::addPromptForCount(qsizetype n, const QString& one, const QString& many)
{
    // Negative counts are treated like zero.
    if (n <= 0)
        return QStringLiteral("Add");
    if (n == 1)
        return QStringLiteral("Add 1 %1").arg(one);
    return QStringLiteral("Add %1 %2").arg(int(n)).arg(many);
}

// Remembers the panel and forgets the last file acted on. It then wires the Go-to and duration
// combos, selection changes and typed names, each found by object name. A child that is not found
// is simply not followed.
void ZEVInspectViewer::suivrePanneauAjout(QFileDialog* panel)
{
    openPanel_ = panel;
    previousURL_.clear();
    if (!panel)
        return;
    if (auto* goTo = panel->findChild<QComboBox*>(QStringLiteral("goToPopUp")))
        connect(goTo, &QComboBox::activated, this,
                [this, goTo](int i) { popUpGoToChange(long(goTo->itemData(i).toLongLong())); });
    if (auto* duree = panel->findChild<QComboBox*>(QStringLiteral("durationPopUp")))
        connect(duree, &QComboBox::activated, this,
                [this, duree](int i) { popUpDurationChange(long(duree->itemData(i).toLongLong())); });
    // Both clicking a file and typing a name re-run panelSelectionDidChange, so the Accept label
    // and the Search cursor follow either one.
    connect(panel, &QFileDialog::currentChanged, this, [this] { panelSelectionDidChange(); });
    if (auto* tape = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(tape, &QLineEdit::textChanged, this, [this] { panelSelectionDidChange(); });
    // Clearing on close lets the same file move the cursor again the next time the panel opens.
    connect(panel, &QDialog::finished, this, [this] { previousURL_.clear(); });
}

QFileDialog* ZEVInspectViewer::openPanel() const { return openPanel_.data(); }

void ZEVInspectViewer::popUpDurationChange(long tag) { space_.setDurationTag(tag); }

void ZEVInspectViewer::centrerLeRulerSur(KELDate t) { centrerSur(space_, t); }

void ZEVInspectViewer::placerSearchSur(KELDate s, KELDate e)
{
    if (ZEVRulerViewerServices* r = space_.rulerViewer())
        placerSur(r, s, e);
}

// Tag 1 activates Now and tag 2 activates Search, centring the ruler on it. Any other tag
// activates Search and jumps it to the date the tag reads from the last chosen file.
void ZEVInspectViewer::popUpGoToChange(long k)
{
    previousURL_.clear();
    space_.setGoToTag(k);
    QFileDialog* panel = openPanel_;
    // The duration combo is reselected to the space's duration tag, falling back to the item with
    // tag 0, or to no item (-1) if neither exists. The blocker silences the combo's signals during
    // the change.
    if (auto* duree = panel ? panel->findChild<QComboBox*>(QStringLiteral("durationPopUp")) : nullptr) {
        int i = duree->findData(qlonglong(space_.durationTag()));
        if (i < 0)
            i = duree->findData(qlonglong(0));
        const QSignalBlocker quiet(duree);
        duree->setCurrentIndex(i);
    }
    ZEVRulerViewerServices* r = space_.rulerViewer();
    KELICurseur* search = space_.searchCurseur();
    KELICurseur* now = space_.nowCurseur();
    if (!r || !search || !now)
        return;
    if (k == 1 || k == 2) {
        KELICurseur* c = k == 1 ? now : search;
        r->userChangeActifCurseur(c);
        centrerSur(space_, c->now());
        return;
    }
    r->userChangeActifCurseur(search);
    // The duration and tag are already applied above, even when no file is chosen.
    const QStringList urls = panel ? choisis(panel) : QStringList();
    if (urls.isEmpty())
        return;
    // A file whose date cannot be read for this tag beeps and moves nothing.
    const std::optional<KELDate> e = fileDateForGoToTag(urls.last(), k, siNaissance1970Valide());
    if (!e) {
        beep();
        return;
    }
    const KELDate s = search->now();
    // The ruler is centred on Search's date first. The cursor then shifts by e minus its date,
    // read again after centring.
    centrerSur(space_, s);
    placerSur(r, search->now(), *e);
}

// Updates the Accept label on every selection change. Only for Go-to tags of 3 and above does it
// also jump the Search cursor to the chosen file's date.
void ZEVInspectViewer::panelSelectionDidChange()
{
    QFileDialog* panel = openPanel_;
    if (!panel || !panel->isVisible())
        return;
    const long k = tagDe(panel->findChild<QComboBox*>(QStringLiteral("goToPopUp")));
    const QStringList urls = choisis(panel);
    const std::optional<ZEVInspectNouns> n = noms();
    // Without the kind's nouns, the label falls back to File/Files.
    panel->setLabelText(QFileDialog::Accept, n ? addPromptForCount(urls.size(), n->one, n->many)
                                               : addFilesPromptForCount(urls.size()));
    if (urls.isEmpty()) {
        // Forgetting the file after an emptied selection lets choosing it again move the cursor
        // again.
        previousURL_.clear();
        return;
    }
    ZEVRulerViewerServices* r = space_.rulerViewer();
    KELICurseur* search = space_.searchCurseur();
    // Tags below 3, including 0 when the combo is missing, leave the cursors where they are.
    if (k < 3 || !r || !search)
        return;
    r->userChangeActifCurseur(search);
    // The same file chosen again moves nothing.
    const QString u = urls.last();
    if (u == previousURL_)
        return;
    previousURL_ = u;
    centrerSur(space_, search->now());
    const std::optional<KELDate> e = fileDateForGoToTag(u, k, siNaissance1970Valide());
    if (!e) {
        beep();
        return;
    }
    placerSur(r, search->now(), *e);
}

// ---- the preview ------------------------------------------------------------------------------

bool ZEVInspectViewer::pointeurSurLePanneau(QPoint& dansLaTable, bool& dansLeViewport) const
{
    // Cleared first, so it is false on every false return. dansLaTable is written only when the
    // result is true.
    dansLeViewport = false;
    ZEVInspectView* v = inspectView_;
    if (!v || !v->isVisible())
        return false;
    QWidget* w = v->window();
    // The mouse limit point is taken as window coordinates with y up, as the flip below assumes.
    const QPointF limite = space_.mouseLimitPoint();
    // y-up in the window to Qt's y-down at this edge.
    const QPointF fenetre(limite.x(), w->height() - limite.y());
    const QPointF panneau = v->mapFrom(w, fenetre);
    // inspectRect is tested in y-up panel coordinates. With a 400-high panel, a point 100 from the
    // top is tested at y 300.
    if (!v->inspectRect().contains(QPointF(panneau.x(), v->height() - panneau.y())))
        return false;
    ZEVInspectTableView* table = v->inspectTableView();
    // The result is true whenever the point is over the inspect area, even outside the table's
    // viewport; dansLeViewport tells the two cases apart.
    dansLaTable = table->viewport()->mapFrom(w, fenetre.toPoint());
    dansLeViewport = table->viewport()->rect().contains(dansLaTable);
    return true;
}

KELI* ZEVInspectViewer::rowItemUnderPointer() const
{
    QPoint p;
    bool dedans = false;
    // The pointer must be over the table's viewport, not merely over the panel.
    if (!pointeurSurLePanneau(p, dedans) || !dedans)
        return nullptr;
    ZEVInspectTableView* table = inspectView_->inspectTableView();
    // A missing element, or one with no item, gives null.
    const ZEVTableElement* e = table->element(table->rowAt(p.y()));
    return e ? e->item : nullptr;
}

std::vector<KELI*> ZEVInspectViewer::objetsChoisis()
{
    ZEVInspectClass* model = inspectClass();
    // No model, or no items for the front mode, gives an empty list.
    return model ? model->itemsForFrontMode().value_or(std::vector<KELI*>()) : std::vector<KELI*>();
}

void ZEVInspectViewer::donnerAuPreview(const std::vector<KELI*>& items)
{
    // Builds one bare copy per non-null item and hands their views to the window. An unknown type
    // or title becomes an empty string.
    ZEVSpaceWindow* w = space_.spaceWindow();
    if (!w)
        return;
    // Bare copies of the Objects as the rows name them; the window reads them at once.
    std::vector<std::unique_ptr<ZEVItemViewCopy>> copies;
    std::vector<ZEVItemViewForDesks*> vues;
    for (KELI* item : items) {
        if (!item)
            continue;
        std::unique_ptr<ZEVItemViewCopy> c = copiePourLePreview(item);
        c->setChannelInt(item->channelInt());
        c->setItemType(QString::fromStdString(typeForItem(item).value_or("")));
        c->setItemTitle(QString::fromStdString(titleForItem(item).value_or("")));
        vues.push_back(c.get());
        copies.push_back(std::move(c));
    }
    w->setPreviewItems(vues);
}

void ZEVInspectViewer::montrerLePreview(const std::vector<KELI*>& items)
{
    ZEVSpaceWindow* w = space_.spaceWindow();
    // An empty list neither fills nor opens the preview.
    if (!w || items.empty())
        return;
    donnerAuPreview(items);
    w->orderFrontPreviewPanel();
    // Several Objects: the window comes over everything, its arrows to browse them. It never
    // takes the keys from the panel, so one Object or several, the keys stay here.
    if (items.size() >= 2)
        if (ZEVPreviewWindow* p = w->preview().window())
            p->raise();
}

// From the button, the preview toggles on the selection, but only when the panel has the keys.
// From the keyboard, the pointer's place decides what happens. A false result means the toggle was
// not handled here.
bool ZEVInspectViewer::userToggleQL(bool fromButton)
{
    ZEVInspectView* v = inspectView_;
    ZEVSpaceWindow* w = space_.spaceWindow();
    if (!v || !v->isVisible() || !w)
        return false;
    const bool f = siFirstResponder();
    const bool montre = w->siPreviewPanelVisible();
    if (fromButton) {
        if (!f)
            return false;
        if (montre)
            w->orderOutPreviewPanel();
        else
            montrerLePreview(objetsChoisis());
        return true;
    }
    QPoint dansLaTable;
    bool dedans = false;
    if (!pointeurSurLePanneau(dansLaTable, dedans))
        return false;
    // Without the keys the selection is ignored, and only the row under the pointer can be
    // previewed.
    std::vector<KELI*> items = f ? objetsChoisis() : std::vector<KELI*>();
    // Pointer over the panel but outside the rows: a shown preview closes on an empty selection or
    // reloads on a new one. A hidden preview opens.
    if (!dedans) {
        if (!f)
            return false;
        if (!montre) {
            montrerLePreview(items);
        } else if (items.empty()) {
            w->orderOutPreviewPanel();
        } else {
            donnerAuPreview(items);
            w->reloadPreviewPanel();
        }
        return true;
    }
    // Over the rows, a shown preview with a selection closes: the toggle.
    if (montre && !items.empty()) {
        w->orderOutPreviewPanel();
        return true;
    }
    // The row under the pointer is used only when nothing is selected.
    if (items.empty())
        if (KELI* row = rowItemUnderPointer())
            items = {row};
    if (!montre) {
        montrerLePreview(items);
        // Example: with no keys and the pointer over an empty part of the table, items is empty,
        // nothing opens, and the result is false.
        return !items.empty() || f;
    }
    // A shown preview with nothing to show closes only when the panel has the keys.
    if (items.empty()) {
        if (!f)
            return false;
        w->orderOutPreviewPanel();
        return true;
    }
    donnerAuPreview(items);
    w->reloadPreviewPanel();
    return true;
}

bool ZEVInspectViewer::previewFollowsSelection()
{
    ZEVSpaceWindow* w = space_.spaceWindow();
    ZEVInspectView* v = inspectView_;
    // The preview follows only while it is shown and the panel has the keys. True means the case
    // was handled, even when nothing was reloaded.
    if (!w || !v || !v->isVisible() || !w->siPreviewPanelVisible() || !siFirstResponder())
        return false;
    const std::vector<KELI*> items = objetsChoisis();
    // An emptied selection leaves the preview on what it showed.
    if (!items.empty()) {
        donnerAuPreview(items);
        w->reloadPreviewPanel();
    }
    return true;
}

} // namespace tallomer
