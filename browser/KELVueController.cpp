/*
 * Opens, sizes and closes browser windows, each a chain of columns laid side by side in one
 * content widget. A file-level registry lists every live window. ouvrir resolves the cursor,
 * builds the window and deletes it again if its first column could not be made. Columns are added
 * at the right, either appended or replacing the last column when a deferred removal is pending,
 * and removed from the right. Each change recomputes the content width, the window width (content
 * plus 20) and a minimum width that keeps the last column usable. An application-wide event filter
 * follows the Function key for the window's widgets.
 */
#include "browser/KELVueController.h"

#include "browser/GUIWidgets.h"
#include "browser/KELVueDe.h"
#include "browser/KELVueDeBase.h"
#include "browser/KELVueDeModel.h"
#include "browser/KELVueDeRel.h"
#include "browser/KELVueDeRelation.h"
#include "engine/KELElements.h"
#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/Keys.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "widgets/ZEVWindowPlacement.h"

#include <QApplication>
#include <QPushButton>
#include <QLineEdit>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>

#include <algorithm>

namespace tallomer {

namespace {
// Built on first use. The constructor appends each window and the destructor erases it, so the
// order is oldest first.
std::vector<KELVueController*>& registre()
{
    static std::vector<KELVueController*> r;
    return r;
}

// The cursor a --cursor id names: a cursor, or a cursor element's cursor.
KELICurseur* curseurPour(KELI* lien)
{
    if (auto* c = dynamic_cast<KELICurseur*>(lien))
        return c;
    if (auto* e = dynamic_cast<KELIElemCurseur*>(lien))
        return e->lienCurseur();
    return nullptr;
}
} // namespace

// Chooses by class name, and for plain models by id: the two well-known model ids get their own
// kinds, and any other KELIModel is ModelLien. Relations are found by dynamic type. Null, or any
// other class, gives Aucune, for which no column is made.
KELSorteDeVue sorteDeVuePour(KELI* lien)
{
    if (!lien)
        return KELSorteDeVue::Aucune;
    const std::string c = lien->kelClasse();
    if (c == "KELIModel") {
        if (lien->idInt() == kel::kModelDesRelations)
            return KELSorteDeVue::ModelRelation;
        if (lien->idInt() == kel::kModelDesModels)
            return KELSorteDeVue::Model;
        return KELSorteDeVue::ModelLien;
    }
    if (c == "KELIModelMot")
        return KELSorteDeVue::BaseMot;
    if (c == "KELIModelNombre")
        return KELSorteDeVue::BaseNombre;
    if (c == "KELIModelCurseur" || c == "KELICurseurGlobal")
        return KELSorteDeVue::ModelCurseur;
    if (c == "KELIModelContexte")
        return KELSorteDeVue::ModelContexte;
    if (dynamic_cast<KELIElemRelation*>(lien))
        return KELSorteDeVue::Relation;
    return KELSorteDeVue::Aucune;
}

const std::vector<KELVueController*>& KELVueController::ouvertes() { return registre(); }

void KELVueController::fermerToutes()
{
    // Copied, because each delete runs the destructor, which erases that window from the registry
    // and would break a loop over the registry itself. Windows are deleted directly here, with no
    // close event.
    const auto fenetres = registre();
    for (KELVueController* w : fenetres) {
        w->fermerLesVues();
        delete w;
    }
}

KELVueController* KELVueController::ouvrir(KELId lienInt, KELId curseurInt,
                                           std::shared_ptr<KELIElemSelection> selection, QString* pourquoi)
{
    // Fills the reason only when the caller asked for one; each refusal answers nullptr.
    auto refuser = [pourquoi](const QString& raison) -> KELVueController* {
        if (pourquoi)
            *pourquoi = raison;
        return nullptr;
    };
    // Without the global cursor the link base is not loaded, and no window is created.
    KELICurseur* global = KELServeurDeLiens::CurseurGlobal();
    if (!global) {
        logFormat("KELVueController ouvrir: the link base is not loaded (link %llu)", (unsigned long long)lienInt);
        return refuser(QStringLiteral("The link base is not open yet."));
    }
    KELICurseur* curseur = global;
    if (curseurInt != 0) {
        // The cursor id is looked up through the global cursor. A link that exists but is not a
        // cursor gets a different message from a link that is absent.
        KELI* lienCurseur = KELServeurDeLiens::LienForInt(curseurInt, global);
        curseur = curseurPour(lienCurseur);
        if (!curseur) {
            logFormat("KELVueController ouvrir: %llu is no cursor", (unsigned long long)curseurInt);
            return refuser(lienCurseur ? QStringLiteral("Link %1 is not a cursor.").arg(curseurInt)
                                       : QStringLiteral("There is no cursor %1 in the link base.").arg(curseurInt));
        }
    }
    auto* w = new KELVueController(std::move(selection), curseur, lienInt);
    // The constructor made the first column. An empty chain means the link is absent or of kind
    // Aucune, so the window is deleted, which also takes it out of the registry, before it is ever
    // shown.
    if (w->vues_.empty()) {
        delete w;
        return refuser(KELServeurDeLiens::LienForInt(lienInt, curseur)
                           ? QStringLiteral("Link %1 is of no kind a browser window shows.").arg(lienInt)
                           : QStringLiteral("There is no link %1 in the link base.").arg(lienInt));
    }
    KELI* lien = KELServeurDeLiens::LienForInt(lienInt, curseur);
    const KELI* elem = curseur->elemCurseur();
    // Titled with the link's name and, in parentheses, the id of the cursor's element, or 0 when
    // there is none.
    w->setWindowTitle(QStringLiteral("%1 (%2)").arg(lien ? KELVueDe::texteDe(lien->nom(curseur)) : QString(),
                                                      QString::number(elem ? qulonglong(elem->idInt()) : 0ull)));
    // Beside the window it was opened from (a browser window's column), else beside the Space window.
    // Any other window (the Preferences, a KeyTime window) would put it over the Space window.
    QWidget* depuis = qobject_cast<KELVueController*>(QApplication::activeWindow());
    // The active window is ignored when it is the new window itself, so a window is never placed
    // beside itself.
    placement::placeBeside(w, depuis != w ? depuis : nullptr);
    // Else a Space window that stays in front covers the browser window just asked for.
    placement::keepOverMainWindow(w);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

KELVueController::KELVueController(std::shared_ptr<KELIElemSelection> selection, KELICurseur* curseur, KELId lienInt)
    // A panel of the Space window's, which the window manager then keeps over it.
    : QWidget(nullptr, Qt::Dialog), contenu_(new GUIView(this)), curseur_(curseur)
{
    // Closing does not delete the window through Qt. closeEvent frees the columns first and then
    // calls deleteLater itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    vues_.reserve(10);
    // A given selection is told of this window. Otherwise a new selection is made for this window
    // and its root link.
    if (selection) {
        selection_ = std::move(selection);
        selection_->ajouterVueController(this);
    } else {
        selection_ = std::make_shared<KELIElemSelection>(this, lienInt);
    }
    registre().push_back(this);
    // enMaj_ marks resizes the window makes itself, so that resizeEvent does not take them for a
    // user drag and widen the last column.
    enMaj_ = true;
    resize(kLargeurInitiale, kHauteurInitiale);
    contenu_->setGeometry(10, 0, kLargeurInitiale - 10, kHauteurInitiale - 7);
    enMaj_ = false;
    // Installed on the application, so key and context-menu events pass through eventFilter before
    // the target widget gets them.
    qApp->installEventFilter(this);
    // The root column. If it cannot be made, vues_ stays empty, which ouvrir checks.
    ajouterVueAvecLienInt(lienInt, nullptr, curseur_);
    // The keys start where a person types or presses: the first field, else the first button,
    // never the time strip that comes first in the Tab order, whose letters move the cursor.
    QWidget* premier = contenu_->findChild<QLineEdit*>();
    if (!premier)
        premier = contenu_->findChild<QPushButton*>();
    if (premier)
        premier->setFocus(Qt::OtherFocusReason);
}

KELVueController::~KELVueController()
{
    // The filter goes first, so no event reaches the window while its columns are torn down.
    qApp->removeEventFilter(this);
    fermerLesVues();
    auto& r = registre();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void KELVueController::fermerLesVues()
{
    // Removes right to left, so each removed column is forgotten by the columns to its left while
    // they still exist. The shared selection then drops this window.
    while (!vues_.empty())
        enleverDerniereVue();
    if (selection_)
        selection_->enleverVueController(this);
}

KELVueDe* KELVueController::ajouterVueAvecLienInt(KELId lienInt, KELVueDe* precedente, KELICurseur* curseur)
{
    // The link is resolved through the given cursor, and the column class follows sorteDeVuePour.
    KELI* lien = KELServeurDeLiens::LienForInt(lienInt, curseur);
    std::unique_ptr<KELVueDe> vue;
    switch (sorteDeVuePour(lien)) {
    case KELSorteDeVue::BaseMot:
        vue = std::make_unique<KELVueDeBaseMot>(this, precedente, lienInt, curseur);
        break;
    case KELSorteDeVue::BaseNombre:
        vue = std::make_unique<KELVueDeBaseNombre>(this, precedente, lienInt, curseur);
        break;
    case KELSorteDeVue::Model:
        vue = std::make_unique<KELVueDeModel>(this, precedente, lienInt, curseur);
        break;
    case KELSorteDeVue::ModelRelation:
        vue = std::make_unique<KELVueDeModelRelation>(this, precedente, lienInt, curseur);
        break;
    case KELSorteDeVue::ModelLien:
        vue = std::make_unique<KELVueDeModelLien>(this, precedente, lienInt, curseur);
        break;
    case KELSorteDeVue::ModelCurseur:
        vue = std::make_unique<KELVueDeModelCurseur>(this, precedente, lienInt, curseur);
        break;
    case KELSorteDeVue::ModelContexte:
        vue = std::make_unique<KELVueDeModelContexte>(this, precedente, lienInt, curseur);
        break;
    case KELSorteDeVue::Relation:
        vue = std::make_unique<KELVueDeRelation>(this, precedente, lienInt, curseur);
        break;
    case KELSorteDeVue::Aucune:
        logFormat("Aucun KELVueDe disponible pour le LienId %lu !!!!!", static_cast<unsigned long>(lienInt));
        Sound::shared().beep();
        // A column waiting to be replaced goes now: nothing takes its place.
        if (siEnleverVueEnDiffere_) {
            siEnleverVueEnDiffere_ = false;
            enleverDerniereVue();
        }
        return nullptr;
    }
    KELVueDe* v = vue.get();
    ajouterLaVue(std::move(vue));
    return v;
}

KELVueDe* KELVueController::ajouterVueDeRelParents(KELId modelInt, KELVueDe* precedente, KELICurseur* curseur)
{
    auto vue = std::make_unique<KELVueDeRelParent>(this, precedente, modelInt, curseur);
    KELVueDe* v = vue.get();
    ajouterLaVue(std::move(vue));
    return v;
}

KELVueDe* KELVueController::ajouterVueDeRelEnfants(KELId modelInt, KELVueDe* precedente, KELICurseur* curseur)
{
    auto vue = std::make_unique<KELVueDeRelEnfant>(this, precedente, modelInt, curseur);
    KELVueDe* v = vue.get();
    ajouterLaVue(std::move(vue));
    return v;
}

// The sum of the column widths, which is where a new column starts. For example, columns 200 and
// 250 wide give 450.
int KELVueController::prochainePositionX() const
{
    int x = 0;
    for (const auto& v : vues_)
        x += v->guiView()->width();
    return x;
}

// Appends the column, unless a deferred removal is pending and a column exists; then the new
// column takes the last column's x and the old one is dropped. For example, with columns 200 and
// 250 and a 180-wide replacement: x = 450 - 250 = 200, and the content becomes 380.
void KELVueController::ajouterLaVue(std::unique_ptr<KELVueDe> vue)
{
    QWidget* nv = vue->guiView();
    const int h = contenu_->height();
    const int largeur = nv->width();
    if (!siEnleverVueEnDiffere_ || vues_.empty()) {
        const int x = prochainePositionX();
        nv->setGeometry(x, 0, largeur, h);
        largeurContenu_ = x + largeur;
        contenu_->resize(largeurContenu_, h);
        majLargeurWindow();
        nv->show();
        vues_.push_back(std::move(vue));
    } else {
        QWidget* ancienne = vues_.back()->guiView();
        const int x = prochainePositionX() - ancienne->width();
        nv->setGeometry(x, 0, largeur, h);
        if (largeur >= ancienne->width()) {
            // Wider: the window widens before the old column goes.
            largeurContenu_ = x + largeur;
            contenu_->resize(largeurContenu_, h);
            ancienne->update();
            majLargeurWindow();
            oublierLaDerniereVue();
            vues_.pop_back();
            nv->show();
            vues_.push_back(std::move(vue));
        } else {
            // Narrower: the old column goes first, the window shrinks once the new one is drawn.
            oublierLaDerniereVue();
            vues_.pop_back();
            contenu_->update();
            largeurContenu_ = x + largeur;
            contenu_->resize(largeurContenu_, h);
            nv->show();
            vues_.push_back(std::move(vue));
            nv->update();
            majLargeurWindow();
        }
    }
    // Any add spends the deferred flag, so only the very next column replaces.
    siEnleverVueEnDiffere_ = false;
    majLargeurMinimale();
}

void KELVueController::enleverDerniereVueAvecAnimation(bool maintenant)
{
    // With false the column stays until an add replaces it, or until a failed add removes it.
    if (maintenant)
        enleverDerniereVue();
    else
        siEnleverVueEnDiffere_ = true;
}

void KELVueController::enleverDerniereVue()
{
    // Nothing to remove on an empty chain.
    if (vues_.empty())
        return;
    // The column is freed and unlinked while its unique_ptr is still in vues_; the pop then
    // destroys it.
    oublierLaDerniereVue();
    vues_.pop_back();
    // The width is recomputed from the remaining columns.
    largeurContenu_ = prochainePositionX();
    contenu_->resize(largeurContenu_, contenu_->height());
    majLargeurWindow();
    majLargeurMinimale();
}

void KELVueController::oublierLaDerniereVue()
{
    // Requires a non-empty chain; every caller checks this or has just checked it. Every column,
    // the last one included, drops it as its next.
    KELVueDe* derniere = vues_.back().get();
    derniere->libererSelf();
    for (const auto& v : vues_)
        v->oublierProchaineVue(derniere);
}

bool KELVueController::siPremiereVue(const KELVueDe* vue) const { return !vues_.empty() && vues_.front().get() == vue; }

KELVueDe* KELVueController::premiereVue() const { return vues_.empty() ? nullptr : vues_.front().get(); }

void KELVueController::rechargerVueController()
{
    if (selection_)
        selection_->recharger();
}

void KELVueController::recharger()
{
    // Reloads only this window's columns. rechargerVueController goes through the selection, which
    // reaches every window sharing it.
    for (const auto& v : vues_)
        v->recharger();
}

void KELVueController::majLargeurWindow()
{
    // A floor left from a wider chain would hold the window wider than its columns; lowering it
    // resizes nothing, and the columns' own floor is set once they are in place.
    if (minimumWidth() > largeurContenu_ + 20)
        setMinimumWidth(largeurContenu_ + 20);
    // The window's own resize is flagged, so resizeEvent leaves the last column's width alone.
    enMaj_ = true;
    resize(largeurContenu_ + 20, height());
    enMaj_ = false;
}

void KELVueController::majLargeurMinimale()
{
    if (vues_.empty()) {
        setMinimumWidth(0);
        return;
    }
    // Lets the last column shrink to kLargeurMinimaleDerniere but no further. A last column
    // already narrower than that pins the minimum at the current content width. For example,
    // content 600 with a last column of 250: others 350, minimum min(505, 600) + 20 = 525.
    const int autres = largeurContenu_ - vues_.back()->guiView()->width();
    setMinimumWidth(std::min(autres + kLargeurMinimaleDerniere, largeurContenu_) + 20);
}

void KELVueController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int h = std::max(0, height() - 7);
    // A user resize goes wholly to the last column. For example, content 600 and a window dragged
    // to 650: delta 650 - 620 = 30, so the last column and the content each grow by 30. A change
    // that would leave the last column under 155 puts the window back to content plus 20.
    if (!enMaj_ && !vues_.empty()) {
        const int delta = width() - (largeurContenu_ + 20);
        QWidget* derniere = vues_.back()->guiView();
        if (delta != 0 && derniere->width() + delta >= kLargeurMinimaleDerniere) {
            derniere->resize(derniere->width() + delta, derniere->height());
            largeurContenu_ += delta;
        } else if (delta != 0) {
            majLargeurWindow();
        }
    }
    // The content stays 10 in from the left, as the constructor placed it. The content and every
    // column take the window's height less 7.
    contenu_->setGeometry(10, 0, largeurContenu_, h);
    for (const auto& v : vues_)
        v->guiView()->resize(v->guiView()->width(), h);
}

void KELVueController::closeEvent(QCloseEvent* event)
{
    fermerLesVues();
    event->accept();
    // The window is deleted on a later event-loop turn; its destructor then leaves the registry.
    deleteLater();
}

void KELVueController::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A restore from minimised wakes the columns that paused their periodic reloads.
    if (event->type() == QEvent::WindowStateChange)
        reprendreLesRecharges();
}

void KELVueController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reprendreLesRecharges();
}

void KELVueController::reprendreLesRecharges()
{
    for (const auto& v : vues_)
        v->reprendreApresVeille();
}

bool KELVueController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    // Only context-menu and key events are looked at; everything else passes through untouched.
    if (t != QEvent::ContextMenu && t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Events of other windows' widgets pass on to them.
    if (!w || (w != this && !isAncestorOf(w)))
        return false;
    if (t == QEvent::ContextMenu)
        return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() != keys::kFnKey)
        return false;
    // The Function key's press and release are swallowed after updating fonction_. An
    // auto-repeated release leaves the key counted as held.
    if (t == QEvent::KeyPress)
        fonction_ = true;
    else if (t == QEvent::KeyRelease && !k->isAutoRepeat())
        fonction_ = false;
    return true;
}

} // namespace tallomer
