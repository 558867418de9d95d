/*
 * Base of one browser column: a widget with a header label, a table over the column's element list
 * and a button bar, plus the code that turns clicks, drags and arrow keys into choices in the
 * window's selection. KELVueDeModele hands lignes() and colonnes() to Qt's table. Each table
 * column's GUITextFieldCell delegate is given its offset and width from the header. The column
 * reloads itself through the Scheduler, pausing while its window is out of sight, until
 * libererSelf marks it freed. initLaScrollView must come before initLaTableView and
 * initLaHeaderView, which use its table, and initLesColonnes needs the table's model.
 */
#include "browser/KELVueDe.h"

#include "browser/GUITextFieldCell.h"
#include "browser/KELVueController.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/KeyLayout.h"
#include "platform/Keys.h"
#include "platform/sound/Sound.h"
#include "runtime/Scheduler.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tallomer {

// Called for each row reached during a press and drag. firstDraggedRow is the anchor and
// draggedRow the last row handled. Moving away from the anchor chooses rows, and moving back
// toward it rejects them, so the chosen run spans anchor to current row. For example, anchor 2,
// dragged to 5, then back to 3: d = 5 > r = 3 and f = 2 <= 3, so rows 5 and 4 are rejected.
void KELGlisser::ligne(int r, std::uint32_t k, bool mono, const Crochets& c)
{
    // The first row of a drag sets the anchor, and debuter snapshots the choices.
    if (draggedRow == -1) {
        firstDraggedRow = r;
        c.debuter();
        if (mono) {
            // In one-choice mode, Command on a row already chosen starts the drag without changing
            // anything. Otherwise Command is dropped here and again on later rows, so each row
            // reached replaces the choice.
            if ((k & keys::kCommandFlag) && c.siChoisi(r)) {
                draggedRow = r;
                c.recharger();
                return;
            }
            k &= ~keys::kCommandFlag;
        }
    }
    const int d = draggedRow, f = firstDraggedRow;
    // The same row reached again changes nothing.
    if (r == d)
        return;
    if (d == -1 && f == r) {
        // The anchor row itself is chosen with rejecting on, which clears the other choices unless
        // Command is held.
        c.choisir(r, k, true);
    } else if (mono) {
        c.choisir(r, k & ~keys::kCommandFlag, true);
    } else if (d < r && f <= d) {
        for (int i = d + 1; i <= r; ++i)
            c.choisir(i, k, false);
    } else if (d > r && f <= r) {
        for (int i = d; i > r; --i)
            c.rejeter(i, k);
    } else if (d > r && d <= f) {
        for (int i = d - 1; i >= r; --i)
            c.choisir(i, k, false);
    } else if (d < r && f >= r) {
        for (int i = d; i < r; ++i)
            c.rejeter(i, k);
    } else if (d > f && f > r) {
        // Crossing the anchor upwards: both stretches are chosen.
        for (int i = d; i > f; --i)
            c.choisir(i, k, false);
        for (int i = f - 1; i >= r; --i)
            c.choisir(i, k, false);
    } else if (d < f && f < r) {
        // Crossing the anchor downwards: rows from the last row up to the anchor, and from past
        // the anchor to r, are chosen, leaving the anchor as it is.
        for (int i = d; i < f; ++i)
            c.choisir(i, k, false);
        for (int i = f + 1; i <= r; ++i)
            c.choisir(i, k, false);
    }
    // Remembers the row handled, then has every window sharing the selection redraw.
    draggedRow = r;
    c.recharger();
}

int KELVueDeModele::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the root has rows.
    return parent.isValid() ? 0 : int(vue_->lignes().size());
}

int KELVueDeModele::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(vue_->colonnes().size());
}

QVariant KELVueDeModele::data(const QModelIndex& index, int role) const
{
    const auto r = std::size_t(index.row());
    const auto c = std::size_t(index.column());
    // Rows and columns past the lists' ends answer nothing, for example when Qt asks between a
    // change of lignes_ and the model's reset.
    if (!index.isValid() || r >= vue_->lignes().size() || c >= vue_->colonnes().size())
        return {};
    KELI* lien = vue_->lignes()[r];
    // The delegate gets the element itself, as an integer, through this role.
    if (role == GUITextFieldCell::kRoleLien)
        return QVariant::fromValue(quintptr(lien));
    if (role == Qt::DisplayRole)
        return vue_->valeur(lien, vue_->colonnes()[c].identifiant);
    return {};
}

QVariant KELVueDeModele::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || std::size_t(section) >= vue_->colonnes().size())
        return {};
    return vue_->colonnes()[std::size_t(section)].titre;
}

// A replaceable hook, returned by reference, that is read when a drag starts; by default it asks
// KeyLayout.
std::function<bool()>& KELVueDe::lectureCapsLock()
{
    static std::function<bool()> f = [] { return KeyLayout::capsLockOn(); };
    return f;
}

// Seconds between periodic reloads, 2 by default. It is shared by every column and also throttles
// the drag's reloads.
double& KELVueDe::intervalleDeRecharge()
{
    static double i = 2.0;
    return i;
}

namespace {
// The steady time of the last reload a drag made, kept once for all columns and windows.
double g_derniereRecharge = 0;
}

KELVueDe::KELVueDe(KELVueController* vc, KELVueDe* precedente, KELId lienInt, KELICurseur* curseur)
    : QObject(nullptr), vueController_(vc), curseur_(curseur), modelInt_(lienInt), precedente_(precedente)
{
    // The first reload is queued with delay 0 under the key "_recharger"; each run queues the
    // next.
    Scheduler::shared().perform(this, "_recharger", 0, [this] { rechargerPeriodiquement(); });
}

KELVueDe::~KELVueDe()
{
    // Pending runs are cancelled first, so none fires on a half-destroyed column. The widget is
    // deleted here only if libererSelf has not already given it to deleteLater.
    Scheduler::shared().cancelAll(this);
    libererLeRuler();
    if (guiView_ && !libere_)
        delete guiView_.data();
}

GUITextFieldCell* KELVueDe::cellule(int colonne) const
{
    // A negative or out-of-range column gives nullptr.
    return colonne >= 0 && std::size_t(colonne) < cellules_.size() ? cellules_[std::size_t(colonne)] : nullptr;
}

void KELVueDe::initLaScrollView()
{
    // The column's widget is a child of the window's content widget: an 18-high header label, then
    // the table taking all spare height, then a button bar of hauteurDesBoutons() + 6.
    guiView_ = new GUIView(vueController_->contenu());
    guiView_->resize(largeurDelaVue(), 200);
    auto* layout = new QVBoxLayout(guiView_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    entete_ = new QLabel(texteDeLEntete(), guiView_);
    entete_->setFixedHeight(18);
    entete_->setAlignment(Qt::AlignCenter);
    QFont f(GUITextFieldCell::familleHelvetica());
    f.setPointSize(12);
    entete_->setFont(f);
    layout->addWidget(entete_);
    table_ = new GUITableView(guiView_);
    layout->addWidget(table_, 1);
    boutons_ = new QWidget(guiView_);
    boutons_->setFixedHeight(hauteurDesBoutons() + 6);
    layout->addWidget(boutons_);
}

void KELVueDe::initLaTableView()
{
    table_->verticalHeader()->hide();
    // The minimum first: until it is set, the header holds the default to its font's line, and
    // under a large desktop font the rows would outgrow the cells' own fonts.
    table_->verticalHeader()->setMinimumSectionSize(hauteurRow());
    table_->verticalHeader()->setDefaultSectionSize(hauteurRow());
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QPalette p = table_->palette();
    p.setColor(QPalette::Base, QColor::fromRgbF(0.7f, 0.7f, 0.7f));
    table_->setPalette(p);
    table_->setClient(this);
    modele_ = new KELVueDeModele(this);
    // Parented to the column's widget, so the model goes when that widget is deleted.
    modele_->setParent(guiView_);
    table_->setModel(modele_);
    // Paints of the viewport are watched, so a change in the header's widths is caught.
    table_->viewport()->installEventFilter(this);
}

bool KELVueDe::eventFilter(QObject* watched, QEvent* event)
{
    // On each paint of the table or header viewport, the header's summed section widths are
    // compared with the total stored in the first cell, and the cell geometry is reapplied when
    // they differ. Nothing is consumed.
    const bool vue = (table_ && watched == table_->viewport()) || (header_ && watched == header_->viewport());
    if (vue && event->type() == QEvent::Paint && header_) {
        double total = 0;
        for (int i = 0; i < header_->count(); ++i)
            total += header_->sectionSize(i);
        const GUITextFieldCell* premiere = cellule(0);
        if (premiere && premiere->largeurTotale() != total)
            majGeometrieDesCellules();
    }
    return false;
}

void KELVueDe::initLaHeaderView()
{
    header_ = new GUITableHeaderView(table_);
    header_->setHauteurRuler(hauteurRuler());
    table_->setHorizontalHeader(header_);
    header_->setStretchLastSection(true);
    header_->viewport()->installEventFilter(this);
    // Resizing or moving a section changes each cell's offset, so every cell's geometry is
    // refreshed.
    connect(header_, &QHeaderView::sectionResized, this, [this] { majGeometrieDesCellules(); });
    connect(header_, &QHeaderView::sectionMoved, this, [this] { majGeometrieDesCellules(); });
    initLaRulerView();
}

void KELVueDe::initLesColonnes(std::vector<Colonne> colonnes)
{
    // The model is reset before delegates are attached, and the widths and data follow.
    colonnes_ = std::move(colonnes);
    modele_->reinitialiser();
    for (std::size_t i = 0; i < colonnes_.size(); ++i) {
        auto* cell = new GUITextFieldCell(GUITextFieldCell::Sorte::Ordinaire, guiView_);
        cell->referencerSelCtrl(selCtrl_);
        cell->referencerSelIds(vueController_->selIdHl(), vueController_->selIdBd());
        table_->setItemDelegateForColumn(int(i), cell);
        cellules_.push_back(cell);
    }
    appliquerLesLargeurs();
    recharger();
}

int KELVueDe::largeurLisible(const Colonne& c) const
{
    // The widest of three: the given width, the title plus four header margins, and, for id
    // columns, kIdLePlusLarge in the cell's font plus the cell's 3 + 2 padding and 2 more. For
    // example, a width of 60 with a 70-pixel title and a margin of 4 gives 86.
    int l = c.largeur;
    if (header_ && !c.titre.isEmpty()) {
        // The header's own margins on each side of its text.
        const int marge = header_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header_);
        l = std::max(l, header_->fontMetrics().horizontalAdvance(c.titre) + 4 * marge);
    }
    if (c.ids && !cellules_.empty()) {
        // The cell draws its text 3 points in from the left and 2 from the right.
        const QFontMetrics m(cellules_.front()->font(true, false));
        l = std::max(l, m.horizontalAdvance(QString::fromLatin1(kIdLePlusLarge)) + 3 + 2 + 2);
    }
    return l;
}

void KELVueDe::appliquerLesLargeurs()
{
    if (!header_)
        return;
    int total = 0;
    for (std::size_t i = 0; i < colonnes_.size(); ++i) {
        const int l = largeurLisible(colonnes_[i]);
        header_->resizeSection(int(i), l);
        total += l;
    }
    majGeometrieDesCellules();
    const auto& vues = vueController_->vues();
    const bool placee = std::any_of(vues.begin(), vues.end(), [this](const auto& v) { return v.get() == this; });
    const int voulue = total + table_->verticalScrollBar()->sizeHint().width() + 2 * table_->frameWidth();
    // The column's widget only widens while it is not yet among the window's columns; once placed,
    // it keeps the width the window laid out. The wanted width is the sections plus a vertical
    // scroll bar plus two frames.
    if (!placee && guiView_ && guiView_->width() < voulue)
        guiView_->resize(voulue, guiView_->height());
}

void KELVueDe::majGeometrieDesCellules()
{
    if (!header_)
        return;
    double total = 0;
    for (int i = 0; i < header_->count(); ++i)
        total += header_->sectionSize(i);
    double x = 0;
    // Walks the sections in visual order, so each cell's offset is the width of the sections shown
    // to its left. For example, logical sections of 80 and 120 swapped on screen give the 120 an
    // offset of 0 and the 80 an offset of 120.
    for (int v = 0; v < header_->count(); ++v) {
        const int logique = header_->logicalIndex(v);
        GUITextFieldCell* cell = cellule(logique);
        if (!cell)
            continue;
        const double l = header_->sectionSize(logique);
        cell->setDecalage(x);
        cell->setLargeurTotale(total);
        cell->setLargeur(l);
        cell->referencerCurseur(curseur_);
        cell->setCellHauteur(hauteurRow());
        x += l;
    }
    if (table_)
        table_->viewport()->update();
}

void KELVueDe::rechargerPeriodiquement()
{
    // A freed column stops and schedules nothing more.
    if (libere_)
        return;
    // A minimised or hidden window shows nothing: its reloads, every 2 s or faster, would wake the
    // machine for hours for no one. They wait for the window to come back.
    if (vueController_ && vueController_->siHorsDeVue()) {
        // Not rescheduled while paused; reprendreApresVeille starts the loop again.
        enVeille_ = true;
        return;
    }
    recharger();
    Scheduler::shared().perform(this, "_recharger", intervalleDeRecharge(), [this] { rechargerPeriodiquement(); });
}

void KELVueDe::reprendreApresVeille()
{
    // The window's show and state events come before it is on screen: the column looks again on
    // the next turn, and reloads then, showing what changed while it was away.
    if (enVeille_ && !libere_) {
        enVeille_ = false;
        Scheduler::shared().perform(this, "_recharger", 0, [this] { rechargerPeriodiquement(); });
    }
}

void KELVueDe::recharger()
{
    // Does nothing once freed or before the table exists.
    if (libere_ || !table_)
        return;
    // Refetches the elements and resets the model, so the table rebuilds from the new lignes_.
    lignes_ = elements();
    majLeRuler();
    entete_->setText(texteDeLEntete());
    modele_->reinitialiser();
    majEntete();
}

void KELVueDe::libererSelf()
{
    // Runs once. After it, reloads and scheduled runs stop, the buttons no longer reach this
    // column, and the widget is hidden and deleted later. The object itself lives on until the
    // window pops it.
    if (libere_)
        return;
    libere_ = true;
    Scheduler::shared().cancelAll(this);
    libererLeRuler();
    if (table_)
        table_->setClient(nullptr);
    for (QPushButton* b : {ajouterBouton_, enleverBouton_, relEnfantsBouton_, relParentsBouton_})
        if (b)
            b->disconnect(this);
    if (guiView_) {
        guiView_->hide();
        guiView_->deleteLater();
    }
}

void KELVueDe::enleverProchaineVue()
{
    if (relEnfantsBouton_)
        relEnfantsBouton_->setChecked(false);
    if (relParentsBouton_)
        relParentsBouton_->setChecked(false);
    // Removes the chain to the right deepest first. Each step removes the window's last column,
    // which at that moment is the deepest one left.
    if (prochaine_) {
        prochaine_->enleverProchaineVue();
        prochaine_ = nullptr;
        vueController_->enleverDerniereVueAvecAnimation(true);
    }
}

void KELVueDe::majLieBouton()
{
    // Passed down the chain; this base version changes nothing itself.
    if (prochaine_)
        prochaine_->majLieBouton();
}

void KELVueDe::activerLieMode(int mode)
{
    // A non-zero mode shows a red header and a red arrow over the table.
    lieMode_ = mode;
    QPalette p = entete_->palette();
    p.setColor(QPalette::WindowText, mode ? Qt::red : Qt::black);
    entete_->setPalette(p);
    // Our own red arrow, hot spot at its tip, drawn with the screen's pixels: one drawn for the
    // points would be stretched, and blurred, on a screen of more pixels than points.
    const auto fleche = [ratio = std::max<qreal>(1.0, table_->viewport()->devicePixelRatioF())] {
        // A 16 by 16 point pixmap made at the screen's pixel ratio, with the hot spot at 0, 0.
        QPixmap pm(QSize(16, 16) * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::red);
        painter.setPen(Qt::darkRed);
        painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(0, 13), QPoint(4, 10), QPoint(7, 15), QPoint(9, 14),
                                      QPoint(6, 9), QPoint(11, 9)}));
        painter.end();
        return QCursor(pm, 0, 0);
    };
    table_->viewport()->setCursor(mode ? fleche() : QCursor());
}

std::uint32_t KELVueDe::flagsActuels() const
{
    // The keyboard modifiers plus the Function flag when the window holds the Menu key.
    return keys::flagsFromModifiers(QGuiApplication::keyboardModifiers()) |
           (vueController_->siFonction() ? kFonctionFlag : 0);
}

KELSelIdRef KELVueDe::selIdPour(std::uint32_t flags) const
{
    // Option picks the Bd selection, anything else the Hl one.
    return (flags & keys::kOptionFlag) ? vueController_->selIdBd() : vueController_->selIdHl();
}

QString KELVueDe::texteDe(const KELValue& v)
{
    // Strings pass as they are, and any other kind of value gives an empty text.
    if (const auto* s = std::get_if<std::string>(&v))
        return QString::fromStdString(*s);
    if (const auto* d = std::get_if<double>(&v)) {
        // Fifteen digits, or as many more as tell the number apart from every other: two
        // numbers never look alike, and 100000 still reads as such.
        for (int chiffres = 15; chiffres < 17; ++chiffres) {
            const QString t = QString::number(*d, 'g', chiffres);
            if (t.toDouble() == *d)
                return t;
        }
        return QString::number(*d, 'g', 17);
    }
    return QString();
}

void KELVueDe::majEnteteSelonLesChoix()
{
    if (!selCtrl_ || !entete_)
        return;
    QPalette p = entete_->palette();
    // Blue when anything is chosen in Hl; otherwise black, unless link mode keeps the header red.
    // Bold when anything is chosen in Bd.
    if (selCtrl_->nbDeChoix(vueController_->selIdHl()) > 0)
        p.setColor(QPalette::WindowText, Qt::blue);
    else if (!lieMode_)
        p.setColor(QPalette::WindowText, Qt::black);
    entete_->setPalette(p);
    QFont f = entete_->font();
    f.setBold(selCtrl_->nbDeChoix(vueController_->selIdBd()) > 0);
    entete_->setFont(f);
}

void KELVueDe::debuterChoix(const KELSelIdRef& s)
{
    // Snapshots the choices as the drag starts; with no selection controller, the snapshot is
    // empty.
    anciensChoix_ = selCtrl_ ? selCtrl_->choix(s) : KELSelCtrl::Choix{};
}

void KELVueDe::choisirSelonLesTouches(KELI* e, std::uint32_t k, const KELSelIdRef& s, bool siRejeter)
{
    // Link mode takes the click first. Then Command toggles the element, and without Command the
    // selection is optionally cleared before the element is chosen.
    if (lierSiLieMode(e, k, s, true) || !selCtrl_ || !e)
        return;
    if (k & keys::kCommandFlag) {
        if (selCtrl_->siChoisit(e, s))
            selCtrl_->rejeter(e, s);
        else
            selCtrl_->choisir(e, s);
    } else {
        if (siRejeter && selCtrl_->nbDeChoix(s) > 0)
            selCtrl_->rejeterTous(s);
        selCtrl_->choisir(e, s);
    }
    recharger();
}

void KELVueDe::rejeterSelonLesTouches(KELI* e, std::uint32_t k, const KELSelIdRef& s)
{
    // With Command, an element not chosen is chosen and a chosen one is left as it is.
    if (k & keys::kCommandFlag) {
        if (!selCtrl_->siChoisit(e, s))
            selCtrl_->choisir(e, s);
    } else {
        selCtrl_->rejeter(e, s);
    }
    recharger();
}

bool KELVueDe::enleverLesChoisis(const KELSelIdRef& s, const std::function<bool(KELI*)>& enlever)
{
    if (!selCtrl_)
        return false;
    // Copied, because rejecting inside the loop changes the choices. Every removal runs within one
    // Acte(0).
    const std::vector<KELI*> choisis(selCtrl_->choix(s).begin(), selCtrl_->choix(s).end());
    std::vector<KELI*> enleves;
    {
        const KELServeurDeLiens::Acte acte(0);
        for (KELI* e : choisis) {
            selCtrl_->rejeter(e, s);
            if (enlever(e))
                enleves.push_back(e);
        }
    }
    // A removal the store did not keep took its element back to the dates the store has.
    const KELDate t = curseur_->now();
    return !enleves.empty() &&
           std::none_of(enleves.begin(), enleves.end(), [t](KELI* e) { return e->siIncluLaDate(t); });
}

bool KELVueDe::tableShouldSelectRow(int row, Qt::KeyboardModifiers modifiers)
{
    // Every path answers false, so Qt's own selection never changes; the choosing is done through
    // KELGlisser instead.
    if (!selCtrl_ || row < 0 || std::size_t(row) >= lignes_.size())
        return false;
    const std::uint32_t k = keys::flagsFromModifiers(modifiers) | (vueController_->siFonction() ? kFonctionFlag : 0);
    const KELSelIdRef s = selIdPour(k);
    // One-choice mode is read only when a drag starts and holds for the whole drag.
    if (glisser_.draggedRow == -1)
        siMonoChoix_ = lectureCapsLock() && lectureCapsLock()();
    auto ligne = [this](int r) { return std::size_t(r) < lignes_.size() ? lignes_[std::size_t(r)] : nullptr; };
    KELGlisser::Crochets c;
    c.debuter = [this, s] { debuterChoix(s); };
    c.siChoisi = [this, s, ligne](int r) { KELI* e = ligne(r); return e && selCtrl_->siChoisit(e, s); };
    c.choisir = [this, s, ligne](int r, std::uint32_t f, bool rej) {
        if (KELI* e = ligne(r))
            choisir(e, f, s, rej);
    };
    c.rejeter = [this, s, ligne](int r, std::uint32_t f) {
        if (KELI* e = ligne(r))
            rejeter(e, f, s);
    };
    c.recharger = [this] { vueController_->rechargerVueController(); };
    // The id of the row reached is kept for ligneAtteinte.
    atteint_ = lignes_[std::size_t(row)]->idInt();
    glisser_.ligne(row, k, siMonoChoix_, c);
    const double now = Scheduler::steadyNow();
    // During a drag, every window sharing the selection reloads at most once per reload interval.
    if (now - g_derniereRecharge > intervalleDeRecharge()) {
        g_derniereRecharge = now;
        vueController_->rechargerVueController();
    }
    return false;
}

void KELVueDe::tableSimpleClick(int clickedRow, Qt::KeyboardModifiers modifiers)
{
    simpleClick(clickedRow, keys::flagsFromModifiers(modifiers) | (vueController_->siFonction() ? kFonctionFlag : 0));
}

void KELVueDe::tableDoubleClick(int clickedRow, Qt::KeyboardModifiers modifiers)
{
    doubleClick(clickedRow, keys::flagsFromModifiers(modifiers) | (vueController_->siFonction() ? kFonctionFlag : 0));
}

int KELVueDe::ligneAtteinte() const
{
    // The row reached, if it is still chosen, or any row with that id when there is no selection
    // controller. Otherwise the first chosen row, else -1.
    const KELSelIdRef& s = vueController_->selIdHl();
    int premiere = -1;
    for (std::size_t r = 0; r < lignes_.size(); ++r) {
        KELI* e = lignes_[r];
        const bool choisi = selCtrl_ && selCtrl_->siChoisit(e, s);
        if (e->idInt() == atteint_ && (choisi || !selCtrl_))
            return int(r);
        if (choisi && premiere < 0)
            premiere = int(r);
    }
    return premiere;
}

void KELVueDe::choisirAuClavier(int row, Qt::KeyboardModifiers modifiers)
{
    table_->montrerLaLigne(row);
    // A press and its release on the row, with nothing dragged between them.
    tableShouldSelectRow(row, modifiers);
    tableSimpleClick(row, modifiers);
    table_->viewport()->update();
}

void KELVueDe::prendreLesTouches()
{
    if (table_)
        table_->setFocus(Qt::OtherFocusReason);
}

bool KELVueDe::tableArrow(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // In link mode a click links or unlinks: an arrow walking the rows would link each.
    if (lieMode_ != 0 || !table_) {
        Sound::shared().beep();
        return false;
    }
    const int atteinte = ligneAtteinte();
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (lignes_.empty()) {
            Sound::shared().beep();
            return false;
        }
        // Moves from the row reached, or starts at row 0 when none is reached. For example, with 4
        // rows and row 3 reached, Down gives 4, which is past the end and beeps.
        const int vers = atteinte < 0 ? 0 : atteinte + (key == Qt::Key_Down ? 1 : -1);
        if (vers < 0 || std::size_t(vers) >= lignes_.size()) {
            Sound::shared().beep();
            return false;
        }
        choisirAuClavier(vers, modifiers);
        return true;
    }
    case Qt::Key_Right: {
        if (atteinte < 0) {
            Sound::shared().beep();
            return false;
        }
        // With no next column one is asked for; if there is still none with a table, the key
        // beeps.
        if (!prochaine_)
            ajouterProchaineVue(false);
        KELVueDe* suivante = prochaine_;
        if (!suivante || !suivante->tableView()) {
            Sound::shared().beep();
            return false;
        }
        suivante->prendreLesTouches();
        // The next column's first row is chosen only if that column has no row reached and has
        // rows.
        if (suivante->ligneAtteinte() < 0 && !suivante->lignes().empty())
            suivante->choisirAuClavier(0, modifiers);
        return true;
    }
    case Qt::Key_Left:
        if (!precedente_ || !precedente_->tableView()) {
            Sound::shared().beep();
            return false;
        }
        precedente_->prendreLesTouches();
        return true;
    default:
        return false;
    }
}

void KELVueDe::simpleClick(int clickedRow, std::uint32_t flags)
{
    const KELSelIdRef s = selIdPour(flags);
    // A click ends any drag. A click on no row (a negative row) clears the selection and closes
    // the columns to the right.
    glisser_.reinitialiser();
    if (clickedRow < 0 && selCtrl_) {
        selCtrl_->rejeterTous(s);
        enleverProchaineVue();
        vueController_->rechargerVueController();
    }
    acheverChoix(s);
}

void KELVueDe::doubleClick(int, std::uint32_t flags)
{
    const KELSelIdRef s = selIdPour(flags);
    // A double click presses this column's open-model button, if it has one.
    if (ouvrirModelBouton_)
        ouvrirModelBouton_->click();
    glisser_.reinitialiser();
    acheverChoix(s);
}

void KELVueDe::transfererSelectionDepuisVue(KELVueDe* autre, std::uint32_t k)
{
    // Builds choices in this column from another column's two selections: X is Hl and Y is Bd,
    // swapped by Option. A selection's set is its chosen elements when it started in the other
    // column's controller, otherwise its attachments. Control takes X's set that is also in Y's;
    // Shift takes both sets; Command takes this column's elements not in X's set; from another
    // window, X's set; otherwise X's attachments, less its choices when X started there. Some
    // branches clear this column's own selection first. Picks are added without clearing.
    KELSelCtrl* S = autre ? autre->selCtrl() : nullptr;
    if (!S || !selCtrl_)
        return;
    KELVueController* ov = autre->vueController();
    const bool opt = k & keys::kOptionFlag;
    const KELSelIdRef X = opt ? ov->selIdBd() : ov->selIdHl();
    const KELSelIdRef Y = opt ? ov->selIdHl() : ov->selIdBd();
    const KELSelIdRef mien = opt ? vueController_->selIdBd() : vueController_->selIdHl();
    auto depart = [S](const KELSelIdRef& id) { return static_cast<KELSelCtrl*>(id->ctrlMDeDepart()) == S; };
    auto choisis = [S](const KELSelIdRef& id) { return std::vector<KELI*>(S->choix(id).begin(), S->choix(id).end()); };
    auto attaches = [S](const KELSelIdRef& id) {
        std::vector<KELI*> v;
        for (const auto& [o, n] : S->attaches(id).copie())
            v.push_back(o);
        return v;
    };
    auto ensemble = [&](const KELSelIdRef& id) { return depart(id) ? choisis(id) : attaches(id); };
    auto dans = [](const std::vector<KELI*>& v, KELI* o) { return std::find(v.begin(), v.end(), o) != v.end(); };
    std::vector<KELI*> picks;
    if (k & keys::kControlFlag) {
        const auto sx = ensemble(X);
        if (depart(X))
            selCtrl_->rejeterTous(mien);
        const auto sy = ensemble(Y);
        for (KELI* o : sx)
            if (dans(sy, o))
                picks.push_back(o);
    } else if (k & keys::kShiftFlag) {
        picks = ensemble(X);
        selCtrl_->rejeterTous(mien);
        for (KELI* o : ensemble(Y))
            if (!dans(picks, o))
                picks.push_back(o);
    } else if (k & keys::kCommandFlag) {
        const bool d = depart(X);
        const auto moins = d ? choisis(X) : attaches(X);
        if (d)
            selCtrl_->rejeterTous(mien);
        for (KELI* o : elements())
            if (!dans(moins, o))
                picks.push_back(o);
    } else if (ov != vueController_) {
        picks = ensemble(X);
    } else if (depart(X)) {
        const auto ch = choisis(X);
        for (KELI* o : attaches(X))
            if (!dans(ch, o))
                picks.push_back(o);
        selCtrl_->rejeterTous(mien);
    } else {
        picks = attaches(X);
    }
    for (KELI* o : picks)
        choisir(o, 0, mien, false);
    vueController_->rechargerVueController();
}

} // namespace tallomer
