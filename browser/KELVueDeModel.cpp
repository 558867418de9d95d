/*
 * Shows one model from the link base as a browser column: one row per element of the model, and
 * one column per parent relation of that model. construire fetches the model and its selection
 * controller, then builds the scroll view, table, header, buttons and columns. It registers the
 * view as an update delegate on the cursor for the model id and for each relation id, and records
 * every registered id in enregistres_ so that libererSelf and the destructor can undo all of them.
 * The link-activation callbacks add, retitle or remove relation columns while the link base
 * changes. The relation, link, context and cursor subclasses reuse the same construction and
 * change only how elements are created or removed and, for cursors, the toolbar.
 */
#include "browser/KELVueDeModel.h"

#include "browser/KELVueController.h"
#include "engine/KELElements.h"
#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/Keys.h"
#include "platform/sound/Sound.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace tallomer {

namespace {
// Places the button at horizontal offset x with a fixed top of 3 inside the bar, and makes it
// checkable only when toggle is set. Tab focus means a mouse click does not take keyboard focus
// away from the table.
QPushButton* nouveauBouton(QWidget* barre, const QString& titre, int x, int largeur, int hauteur, bool toggle)
{
    auto* b = new QPushButton(titre, barre);
    b->setGeometry(x, 3, largeur, hauteur);
    b->setCheckable(toggle);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// Our own drawings for the cursor buttons: a play triangle and a clock face, on a 16-point square
// drawn at the screen ratios a laptop may have, so that a screen of two pixels a point (or one and
// a half) shows a picture of its own pixels rather than one made for the points and stretched.
template <class Draw>
QIcon iconeDessinee(Draw draw)
{
    // Adds one pixmap per screen ratio, so each icon holds five pictures and Qt picks the one that
    // matches the screen.
    QIcon icon;
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        // At ratio 1.5 the 16-point square becomes a 24 by 24 pixmap. Setting the device ratio
        // afterwards lets the draw lambda keep working in 16-point coordinates at every size.
        QPixmap pm((QSizeF(16, 16) * ratio).toSize());
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        // The painter is ended before the pixmap is handed to the icon, so the icon receives the
        // finished drawing.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon iconePlay()
{
    return iconeDessinee([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 40));
        p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(13, 8), QPoint(4, 14)}));
    });
}

QIcon iconeHorloge()
{
    return iconeDessinee([](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.setBrush(Qt::white);
        // The circle is inset by the pen width so the 1.5-point stroke stays inside the square.
        // The two hands run from the centre (8,8) up to twelve o'clock and right to three o'clock.
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 8));
    });
}
} // namespace

// Builds at once. The subclasses instead use the SansConstruire form and call construire
// themselves.
KELVueDeModel::KELVueDeModel(KELVueController* vc, KELVueDe* precedente, KELId lienInt, KELICurseur* curseur)
    : KELVueDe(vc, precedente, lienInt, curseur)
{
    construire();
}

// Leaves the view unbuilt. Virtual calls made from a base constructor reach only the base
// versions, so a subclass calls construire in its own body to get its own initLesBoutons and
// creerUnElement.
KELVueDeModel::KELVueDeModel(KELVueController* vc, KELVueDe* precedente, KELId lienInt, KELICurseur* curseur,
                             SansConstruire)
    : KELVueDe(vc, precedente, lienInt, curseur)
{
}

KELVueDeModel::~KELVueDeModel()
{
    // Whatever path took the column away, the link base never calls it back.
    enleverLesDeleguesDeMaj();
}

void KELVueDeModel::construire()
{
    model_ = KELServeurDeLiens::LienForInt(modelInt_, curseur_);
    // model_ is null when the id resolves to nothing. selCtrl_ then stays null, and
    // activationDuLienParent retries both later.
    selCtrl_ = model_ ? model_->selCtrlModel(curseur_) : nullptr;
    initLaScrollView();
    initLaTableView();
    initLaHeaderView();
    initLesBoutons();
    initLesColumns();
    // The model id is registered last, after initLesColumns has registered each relation id.
    // Pushing it to enregistres_ lets enleverLesDeleguesDeMaj undo it.
    curseur_->ajouterLeDelegueDeMaj(this, modelInt_);
    enregistres_.push_back(modelInt_);
}

// Null when model_ is missing or is a link that is not a model; callers treat that as nothing to
// list or create.
KELIModel* KELVueDeModel::modelDeLaVue() const { return dynamic_cast<KELIModel*>(model_); }

bool KELVueDeModel::siMC(const KELI* relation) { return dynamic_cast<const KELIElemRelationMC*>(relation) != nullptr; }

KELId KELVueDeModel::curseurInt() const
{
    // The global cursor is passed on as 0. Every other cursor is passed on as its own id, which is
    // the form KELVueController::ouvrir receives.
    return curseur_ == KELServeurDeLiens::CurseurGlobal() ? 0 : curseur_->idInt();
}

std::vector<KELI*> KELVueDeModel::elements()
{
    KELIModel* m = modelDeLaVue();
    return m ? m->elements(curseur_) : std::vector<KELI*>{};
}

QVariant KELVueDeModel::valeur(KELI* e, const QString& identifiant) const
{
    // A null element shows the word Erreur, while an unknown column shows an empty variant.
    if (!e)
        return QStringLiteral("Erreur");
    // The column identifier is the relation id written in decimal, as set in initLesColumns, so it
    // parses back to the id searched for here.
    const int i = indexDeLaRel(identifiant.toULongLong());
    if (i < 0)
        return {};
    auto* r = dynamic_cast<KELIElemRelation*>(relations_[std::size_t(i)]);
    KELIModel* m = modelDeLaVue();
    if (!r)
        return {};
    // The MC relation's column shows the element's own id text instead of its children.
    if (m && m->relationMC(curseur_) == r)
        return QString::fromStdString(e->idTxt());
    const std::vector<KELI*>* enfants = r->enfantsDuParent(e, curseur_);
    // The cell depends on how many children the element has through the column's relation. None
    // gives an empty cell, one gives that child's name, and three give "3 El.".
    if (!enfants || enfants->empty())
        return QString();
    if (enfants->size() >= 2)
        return QStringLiteral("%1 El.").arg(enfants->size());
    return KELVueDe::texteDe(enfants->front()->nom(curseur_));
}

QString KELVueDeModel::texteDeLEntete() const
{
    // The row count comes first, followed by the model's name read through the path Nom. Counts 0
    // and 1 give "1 X", and 5 gives "5 Xs".
    const std::size_t n = lignes_.size();
    QString nom;
    if (model_) {
        std::vector<std::string> chemin{"Nom"};
        nom = KELVueDe::texteDe(model_->baseSelonLesRelations(chemin, curseur_));
    }
    return n < 2 ? QStringLiteral("%1 %2").arg(n).arg(nom) : QStringLiteral("%1 %2s").arg(n).arg(nom);
}

void KELVueDeModel::majEntete() { majEnteteSelonLesChoix(); }

// ---- relation columns ----

int KELVueDeModel::indexDeLaRel(KELId relationInt) const
{
    // Linear search over relations_. It returns -1 when the relation has no column, and callers
    // use that as the absent case.
    for (std::size_t i = 0; i < relations_.size(); ++i)
        if (relations_[i]->idInt() == relationInt)
            return int(i);
    return -1;
}

void KELVueDeModel::initLesColumns()
{
    KELIModel* m = modelDeLaVue();
    if (m) {
        // Null relations and relations that already have a column are skipped, so a duplicate in
        // the parent list yields only one column and one registration.
        for (KELI* r : m->relationsParents(curseur_)) {
            if (!r || indexDeLaRel(r->idInt()) >= 0)
                continue;
            curseur_->ajouterLeDelegueDeMaj(this, r->idInt());
            enregistres_.push_back(r->idInt());
            relations_.push_back(r);
            // relations_ and colonnes_ are parallel: index i of one matches index i of the other.
            // The title starts empty and is filled by majLaColumnPourLaRel. MC relations get their
            // own width and flag.
            colonnes_.push_back(
                {QString::number(qulonglong(r->idInt())), QString(), siMC(r) ? kLargeurMC : kLargeurRelation, siMC(r)});
        }
    }
    // The cells and the model reset come first. The titles are then set and announced with
    // headerDataChanged, and widths are applied once the titles are known.
    appliquerLesColonnes();
    for (KELI* r : relations_)
        majLaColumnPourLaRel(r);
    // Wide enough for the titles just given.
    appliquerLesLargeurs();
    recharger();
}

void KELVueDeModel::appliquerLesColonnes()
{
    // Before the table exists there is nothing to attach delegates to, so the columns stay only in
    // colonnes_.
    if (!table_)
        return;
    modele_->reinitialiser();
    // A surplus cell is detached from its column before deleteLater, so the table does not keep a
    // delegate that is about to be destroyed.
    while (cellules_.size() > colonnes_.size()) {
        table_->setItemDelegateForColumn(int(cellules_.size() - 1), nullptr);
        cellules_.back()->deleteLater();
        cellules_.pop_back();
    }
    while (cellules_.size() < colonnes_.size()) {
        // New cells share the view's selection controller and the window controller's two
        // selection ids, so they draw chosen rows the way the rest of the column does.
        auto* cell = new GUITextFieldCell(sorteDeCellule(), guiView_);
        cell->referencerSelCtrl(selCtrl_);
        cell->referencerSelIds(vueController_->selIdHl(), vueController_->selIdBd());
        cellules_.push_back(cell);
    }
    // Every column is reassigned by index. After a column in the middle is removed, each later
    // cell moves one place left along with its column.
    for (std::size_t i = 0; i < colonnes_.size(); ++i)
        table_->setItemDelegateForColumn(int(i), cellules_[i]);
    appliquerLesLargeurs();
}

void KELVueDeModel::majLaColumnPourLaRel(KELI* relation)
{
    const int i = relation ? indexDeLaRel(relation->idInt()) : -1;
    if (i < 0)
        return;
    // The link base names a link with no name word by its id: that is no name here.
    const auto nomPropre = [this](KELI* l) {
        const QString n = KELVueDe::texteDe(l->nom(curseur_));
        return n == QString::fromStdString(l->idTxt()) ? QString() : n;
    };
    QString titre = nomPropre(relation);
    // With no name of its own, the relation takes the name of its child model. If that is unnamed
    // too, the title becomes "?".
    if (titre.isEmpty())
        if (auto* r = dynamic_cast<KELIElemRelation*>(relation))
            if (KELI* enfant = r->modelEnfant(curseur_))
                titre = nomPropre(enfant);
    if (titre.isEmpty())
        titre = QStringLiteral("?");
    colonnes_[std::size_t(i)].titre = titre;
    // Only the title: the rows are not read again.
    emit modele_->headerDataChanged(Qt::Horizontal, i, i);
}

void KELVueDeModel::ajouterUneColumnPourLaRel(KELI* relation)
{
    // Without a table the view is not yet built. initLesColumns will pick up the relation from the
    // model instead.
    if (!relation || !table_)
        return;
    // A relation that already has a column is only retitled, so it is neither registered twice nor
    // duplicated.
    if (indexDeLaRel(relation->idInt()) >= 0) {
        majLaColumnPourLaRel(relation);
        return;
    }
    const std::size_t c = colonnes_.size();
    curseur_->ajouterLeDelegueDeMaj(this, relation->idInt());
    enregistres_.push_back(relation->idInt());
    // Resets the width of the current last column before appending. With one column it becomes
    // kLargeurMC, and with three the third becomes kLargeurRelation.
    if (c > 0)
        colonnes_.back().largeur = c >= 2 ? kLargeurRelation : kLargeurMC;
    relations_.push_back(relation);
    colonnes_.push_back({QString::number(qulonglong(relation->idInt())), QString(),
                         siMC(relation) ? kLargeurMC : kLargeurRelation, siMC(relation)});
    appliquerLesColonnes();
    majLaColumnPourLaRel(relation);
    appliquerLesLargeurs();
    recharger();
}

void KELVueDeModel::enleverLaColumnPourLaRel(KELId relationInt)
{
    // Unknown ids are ignored, so a second deactivation for the same relation does nothing.
    const int i = indexDeLaRel(relationInt);
    if (i < 0)
        return;
    curseur_->enleverLeDelegueDeMaj(this, relationInt);
    // Removes only one matching entry, which keeps enregistres_ in step with the single
    // registration made per relation.
    const auto it = std::find(enregistres_.begin(), enregistres_.end(), relationInt);
    if (it != enregistres_.end())
        enregistres_.erase(it);
    // Erases at the same index in both parallel vectors, then rebuilds the cells so that the
    // delegates follow the shifted columns.
    relations_.erase(relations_.begin() + i);
    colonnes_.erase(colonnes_.begin() + i);
    appliquerLesColonnes();
    recharger();
}

void KELVueDeModel::enleverLesDeleguesDeMaj()
{
    // Clearing afterwards makes a later call a no-op, so libererSelf followed by the destructor
    // does not unregister twice.
    for (KELId id : enregistres_)
        curseur_->enleverLeDelegueDeMaj(this, id);
    enregistres_.clear();
}

void KELVueDeModel::activationDuLienParent(KELI* lien)
{
    // Activation of a models link retries fetching a model that construire did not find.
    // Activation of a child-model or name link retitles the column of the relation that is the
    // link's parent.
    const KELId rel = lien->relationInt();
    if (rel == kel::kRelModels) {
        if (!model_) {
            model_ = KELServeurDeLiens::LienForInt(modelInt_, curseur_);
            if (model_ && !selCtrl_)
                selCtrl_ = model_->selCtrlModel(curseur_);
        }
    } else if (rel == kel::kRelModelEnfant || rel == kel::kRelNom) {
        majLaColumnPourLaRel(lien->parent(curseur_));
    }
}

void KELVueDeModel::desactivationDuLienParent(KELI* lien)
{
    // Deactivation of a models link only repaints the view; it does not touch any column.
    if (lien->relationInt() == kel::kRelModels && guiView_)
        guiView_->update();
}

void KELVueDeModel::activationDuLienEnfant(KELI* lien)
{
    // Only a model-parent link whose child is this view's model adds a column, and that link's
    // parent is the relation to show.
    if (lien->relationInt() == kel::kRelModelParent && lien->enfantInt() == modelInt_)
        ajouterUneColumnPourLaRel(lien->parent(curseur_));
}

void KELVueDeModel::desactivationDuLienEnfant(KELI* lien)
{
    // The column is found by the link's parent id, so the parent object itself is not needed.
    if (lien->relationInt() == kel::kRelModelParent && lien->enfantInt() == modelInt_)
        enleverLaColumnPourLaRel(lien->parentInt());
}

// ---- commands ----

void KELVueDeModel::initLesBoutons()
{
    // Six buttons, each 23 points wide, are laid side by side from x 0 to 115. The "<" and ">"
    // toggles pass their checked state on to montrerRelEnfants and montrerRelParents.
    const int h = hauteurDesBoutons();
    ajouterBouton_ = nouveauBouton(boutons_, QStringLiteral("+"), 0, 23, h, false);
    enleverBouton_ = nouveauBouton(boutons_, QStringLiteral("-"), 23, 23, h, false);
    relEnfantsBouton_ = nouveauBouton(boutons_, QStringLiteral("<"), 46, 23, h, true);
    relParentsBouton_ = nouveauBouton(boutons_, QStringLiteral(">"), 69, 23, h, true);
    ouvrirModelBouton_ = nouveauBouton(boutons_, QStringLiteral("O"), 92, 23, h, false);
    selectionBouton_ = nouveauBouton(boutons_, QStringLiteral("S"), 115, 23, h, false);
    connect(ajouterBouton_, &QPushButton::clicked, this, [this] { ajouterUnElement(); });
    connect(enleverBouton_, &QPushButton::clicked, this, [this] { enleverUnElement(flagsActuels()); });
    connect(relEnfantsBouton_, &QPushButton::clicked, this, [this](bool on) { montrerRelEnfants(on); });
    connect(relParentsBouton_, &QPushButton::clicked, this, [this](bool on) { montrerRelParents(on); });
    connect(ouvrirModelBouton_, &QPushButton::clicked, this, [this] { ouvrirModel(); });
    connect(selectionBouton_, &QPushButton::clicked, this, [this] { transfererSelection(flagsActuels()); });
}

KELI* KELVueDeModel::creerUnElement()
{
    KELIModel* m = modelDeLaVue();
    // The base column adds a member to the model. Subclasses override this to add relations,
    // elements, contexts or cursors.
    return m ? m->ajouterUnModel(curseur_) : nullptr;
}

bool KELVueDeModel::enleverLElement(KELI* e)
{
    KELIModel* m = modelDeLaVue();
    // Removal is refused when the element is not itself a model, or when the view has no model.
    auto* membre = dynamic_cast<KELIModel*>(e);
    return m && membre && m->enleverLeModel(membre, curseur_);
}

KELI* KELVueDeModel::ajouterUnElement()
{
    KELI* e = creerUnElement();
    // A failed creation only beeps and leaves the rows unchanged.
    if (!e) {
        Sound::shared().beep();
        return nullptr;
    }
    recharger();
    // After reloading, the table scrolls to the last row. With no rows left it does not scroll.
    if (!lignes_.empty())
        table_->montrerLaLigne(int(lignes_.size()) - 1);
    return e;
}

std::vector<KELI*> KELVueDeModel::choisis(const KELSelIdRef& s) const
{
    // Copies the controller's choice for selection id s into a vector. Without a selection
    // controller the result is empty.
    return selCtrl_ ? std::vector<KELI*>(selCtrl_->choix(s).begin(), selCtrl_->choix(s).end()) : std::vector<KELI*>{};
}

void KELVueDeModel::enleverUnElement(std::uint32_t flags)
{
    const KELSelIdRef s = selIdPour(flags);
    const std::vector<KELI*> membres = choisis(s);
    // Beeps without removing anything when the view does not allow removal or nothing is chosen
    // under the selection id picked by the keys.
    if (!siEnlevable() || membres.empty()) {
        Sound::shared().beep();
        return;
    }
    // enleverLesChoisis runs the virtual enleverLElement on each chosen element, so each subclass
    // removes in its own way. A false result beeps.
    if (!enleverLesChoisis(s, [this](KELI* e) { return enleverLElement(e); }))
        Sound::shared().beep();
    // Reloads the whole window controller, not only this column.
    vueController_->rechargerVueController();
}

void KELVueDeModel::ouvrirModel()
{
    const std::uint32_t k = flagsActuels();
    // With the function flag held, the new windows share this window's selection instead of
    // getting one of their own.
    auto partage = (k & kFonctionFlag) ? vueController_->selection() : nullptr;
    // In members mode, each chosen element opens in its own window, and an empty choice beeps.
    if (siOuvrirLesMembres()) {
        const std::vector<KELI*> membres = choisis(selIdPour(k));
        if (membres.empty()) {
            Sound::shared().beep();
            return;
        }
        for (KELI* e : membres)
            KELVueController::ouvrir(e->idInt(), curseurInt(), partage);
        return;
    }
    if (partage) {
        KELVueController::ouvrir(modelInt_, curseurInt(), partage);
        return;
    }
    // Without sharing, the window's first view receives this view's choice under the same keys.
    if (KELVueController* w = KELVueController::ouvrir(modelInt_, curseurInt()))
        if (KELVueDe* premiere = w->premiereVue())
            premiere->transfererSelectionDepuisVue(this, k);
}

void KELVueDeModel::ajouterProchaineVue(bool suivante)
{
    // At most one column sits to the right, so an existing one is kept.
    if (prochaine_)
        return;
    // The ">" toggle is checked before the column is added and unchecked again when no column
    // results.
    if (relParentsBouton_)
        relParentsBouton_->setChecked(true);
    prochaine_ = vueController_->ajouterVueDeRelParents(modelInt_, this, curseur_);
    recharger();
    if (!prochaine_) {
        if (relParentsBouton_)
            relParentsBouton_->setChecked(false);
        return;
    }
    // When suivante is set and the new column already has a choice under the highlight id, it
    // opens its own next column in turn, cascading rightward.
    if (suivante && prochaine_->selCtrl() && prochaine_->selCtrl()->nbDeChoix(vueController_->selIdHl()) > 0)
        prochaine_->ajouterProchaineVue(true);
}

// ---- choosing ----

void KELVueDeModel::choisir(KELI* e, std::uint32_t k, const KELSelIdRef& s, bool siRejeter)
{
    choisirSelonLesTouches(e, k, s, siRejeter);
}

void KELVueDeModel::rejeter(KELI* e, std::uint32_t k, const KELSelIdRef& s)
{
    // In link mode lierSiLieMode may take the click as a link; the element is then not unchosen.
    if (lierSiLieMode(e, k, s, false) || !selCtrl_ || !e)
        return;
    rejeterSelonLesTouches(e, k, s);
}

void KELVueDeModel::simpleClick(int clickedRow, std::uint32_t flags)
{
    const KELSelIdRef s = selIdPour(flags);
    glisser_.reinitialiser();
    if (selCtrl_ && !lieMode_) {
        bool fermer = false;
        // A click outside the rows unchooses everything and closes the column on the right.
        if (clickedRow < 0) {
            selCtrl_->rejeterTous(s);
            fermer = true;
        } else if (selCtrl_->choix(s) == anciensChoix_) {
            if (!prochaine_)
                ajouterProchaineVue(false);
            else
                fermer = true;
        }
        if (fermer) {
            enleverProchaineVue();
            vueController_->rechargerVueController();
        }
    }
    majEntete();
    acheverChoix(s);
}

void KELVueDeModel::libererSelf()
{
    // Delegates are removed before the base releases the view, so the link base no longer calls
    // back into it.
    enleverLesDeleguesDeMaj();
    KELVueDe::libererSelf();
}

// ---- the other model classes ----

KELVueDeModelRelation::KELVueDeModelRelation(KELVueController* vc, KELVueDe* precedente, KELId lienInt,
                                             KELICurseur* curseur)
    : KELVueDeModel(vc, precedente, lienInt, curseur, SansConstruire{})
{
    // Built here so that this class's overrides are the ones used during construction.
    construire();
}

KELI* KELVueDeModelRelation::creerUnElement()
{
    KELIModel* m = modelDeLaVue();
    // Adds a relation to the model instead of a member.
    return m ? m->ajouterUneRelation(curseur_) : nullptr;
}

bool KELVueDeModelRelation::enleverLElement(KELI* e)
{
    KELIModel* m = modelDeLaVue();
    // Only relations can be removed here. Anything else returns false so that enleverLesChoisis
    // reports the failure.
    auto* r = dynamic_cast<KELIElemRelation*>(e);
    if (!m || !r)
        return false;
    // The link base answers nothing here, whatever it closed.
    m->enleverLaRelation(r, curseur_);
    return true;
}

KELVueDeModelLien::KELVueDeModelLien(KELVueController* vc, KELVueDe* precedente, KELId lienInt, KELICurseur* curseur)
    : KELVueDeModel(vc, precedente, lienInt, curseur, SansConstruire{})
{
    construire();
}

KELI* KELVueDeModelLien::creerUnElement()
{
    KELIModel* m = modelDeLaVue();
    // Adds a plain element to the model, and removal is passed straight to the model.
    return m ? m->ajouterUnElement(curseur_) : nullptr;
}

bool KELVueDeModelLien::enleverLElement(KELI* e)
{
    KELIModel* m = modelDeLaVue();
    return m && m->enleverLElement(e, curseur_);
}

KELVueDeModelContexte::KELVueDeModelContexte(KELVueController* vc, KELVueDe* precedente, KELId lienInt,
                                             KELICurseur* curseur)
    : KELVueDeModel(vc, precedente, lienInt, curseur, SansConstruire{})
{
    construire();
}

KELI* KELVueDeModelContexte::creerUnElement()
{
    // Only a context model can create here. For any other model the result is null, and
    // ajouterUnElement beeps.
    auto* m = dynamic_cast<KELIModelContexte*>(model_);
    return m ? m->ajouterUnContexte(curseur_) : nullptr;
}

// ---- cursors ----

KELVueDeModelCurseur::KELVueDeModelCurseur(KELVueController* vc, KELVueDe* precedente, KELId lienInt,
                                           KELICurseur* curseur)
    : KELVueDeModel(vc, precedente, lienInt, curseur, SansConstruire{})
{
    construire();
    // Runs once the buttons exist, so the play button shows the state of the single chosen cursor
    // from the start.
    acheverChoix(vueController_->selIdHl());
}

void KELVueDeModelCurseur::initLesBoutons()
{
    const int h = hauteurDesBoutons();
    // Five 23-point buttons come first, then a 60-point field at x 120. The play toggle and the
    // two clock buttons follow from x 184. Here "O" and Return in the field both open editing
    // rather than the model.
    ajouterBouton_ = nouveauBouton(boutons_, QStringLiteral("+"), 0, 23, h, false);
    enleverBouton_ = nouveauBouton(boutons_, QStringLiteral("-"), 23, 23, h, false);
    relEnfantsBouton_ = nouveauBouton(boutons_, QStringLiteral("<"), 46, 23, h, true);
    relParentsBouton_ = nouveauBouton(boutons_, QStringLiteral(">"), 69, 23, h, true);
    ouvrirModelBouton_ = nouveauBouton(boutons_, QStringLiteral("O"), 92, 23, h, false);
    champ_ = new QLineEdit(boutons_);
    champ_->setGeometry(120, 3, 60, h);
    playStop_ = nouveauBouton(boutons_, QString(), 184, 23, h, true);
    playStop_->setIcon(iconePlay());
    offset1_ = nouveauBouton(boutons_, QString(), 207, 23, h, false);
    offset1_->setIcon(iconeHorloge());
    offset2_ = nouveauBouton(boutons_, QString(), 230, 23, h, false);
    offset2_->setIcon(iconeHorloge());
    connect(ajouterBouton_, &QPushButton::clicked, this, [this] { ajouterUnElement(); });
    connect(enleverBouton_, &QPushButton::clicked, this, [this] { enleverUnElement(flagsActuels()); });
    connect(relEnfantsBouton_, &QPushButton::clicked, this, [this](bool on) { montrerRelEnfants(on); });
    connect(relParentsBouton_, &QPushButton::clicked, this, [this](bool on) { montrerRelParents(on); });
    connect(ouvrirModelBouton_, &QPushButton::clicked, this, [this] { ouvrirEditionDe(flagsActuels()); });
    connect(champ_, &QLineEdit::returnPressed, this, [this] { ouvrirEditionDe(flagsActuels()); });
    connect(playStop_, &QPushButton::clicked, this, [this](bool on) { playStopCurseur(on, flagsActuels()); });
    connect(offset1_, &QPushButton::clicked, this, [this] { rappelerOffset(1, flagsActuels()); });
    connect(offset2_, &QPushButton::clicked, this, [this] { rappelerOffset(2, flagsActuels()); });
}

KELI* KELVueDeModelCurseur::seulChoisi() const
{
    const std::vector<KELI*> c = choisis(vueController_->selIdHl());
    // Null unless exactly one element is chosen under the highlight id.
    return c.size() == 1 ? c.front() : nullptr;
}

namespace {
QString mobilite(KELI* e, KELICc* c)
{
    // Reads the element's mobility as the name found through the path Mobilite then Nom.
    std::vector<std::string> chemin{"Mobilite", "Nom"};
    return KELVueDe::texteDe(e->baseSelonLesRelations(chemin, c));
}
} // namespace

void KELVueDeModelCurseur::acheverChoix(const KELSelIdRef& s)
{
    KELVueDeModel::acheverChoix(s);
    // playStop_ is null until initLesBoutons has run, so the base part of acheverChoix still runs
    // before then.
    if (!playStop_)
        return;
    KELI* e = seulChoisi();
    playStop_->setEnabled(e != nullptr);
    // The button is enabled only for a single chosen element. It is checked when that element's
    // mobility is anything other than fixe.
    playStop_->setChecked(e && mobilite(e, curseur_) != QLatin1String("fixe"));
}

void KELVueDeModelCurseur::playStopCurseur(bool on, std::uint32_t flags)
{
    auto* e = dynamic_cast<KELIElemCurseur*>(seulChoisi());
    // With no single chosen cursor there is nothing to play, so the button is cleared and
    // disabled.
    if (!e) {
        Sound::shared().beep();
        playStop_->setChecked(false);
        playStop_->setEnabled(false);
        return;
    }
    const bool commande = flags & keys::kCommandFlag;
    const QString fixe = QStringLiteral("fixe"), relatifCS = QStringLiteral("relative_cs");
    // What the cursor is to become: fixed, relative to its parent cursor, or to real time (any
    // other mobility).
    QString voulue;
    // Checking without command makes the cursor relative_cs. Checking with command makes it
    // relative to real time, and voulue stays empty in that case.
    if (on) {
        voulue = commande ? QString() : relatifCS;
        if (commande)
            e->setTypeRelatifTR(curseur_);
        else
            e->setTypeRelatifCS(curseur_);
    } else if (!commande) {
        voulue = fixe;
        e->setTypeFixe(curseur_);
    } else {
        // Command swaps the reference and keeps the cursor moving.
        if (mobilite(e, curseur_) == relatifCS) {
            e->setTypeRelatifTR(curseur_);
        } else {
            voulue = relatifCS;
            e->setTypeRelatifCS(curseur_);
        }
    }
    // The button shows what the cursor does: a change the store could not keep left it as it was.
    const QString apres = mobilite(e, curseur_);
    playStop_->setChecked(apres != fixe);
    // An empty voulue succeeds on any mobility other than fixe and relative_cs. For example,
    // wanting real time and reading back relative_cs beeps, and the button stays checked.
    const bool fait = voulue.isEmpty() ? apres != fixe && apres != relatifCS : apres == voulue;
    if (!fait)
        Sound::shared().beep();
    recharger();
}

void KELVueDeModelCurseur::rappelerOffset(int i, std::uint32_t flags)
{
    const bool commande = flags & keys::kCommandFlag;
    bool aucun = true;
    // Each chosen cursor element recalls the offset chosen by i, with the command flag passed
    // through. Chosen elements that are not cursors are skipped.
    for (KELI* l : choisis(vueController_->selIdHl()))
        if (auto* e = dynamic_cast<KELIElemCurseur*>(l)) {
            aucun = false;
            if (i == 1)
                e->rappelerOffset1(curseur_, commande);
            else
                e->rappelerOffset2(curseur_, commande);
        }
    // A clock with no cursor to act on says so, as "O" does.
    if (aucun)
        Sound::shared().beep();
    recharger();
}

void KELVueDeModelCurseur::ouvrirEditionDe(std::uint32_t flags)
{
    // A field that does not hold a number parses as id 0.
    const KELId id = champ_->text().trimmed().toULongLong();
    std::vector<KELICurseur*> curseurs;
    // Collects the link cursor of each chosen cursor element. Elements without one are left out,
    // and an empty result beeps.
    for (KELI* l : choisis(selIdPour(flags)))
        if (auto* e = dynamic_cast<KELIElemCurseur*>(l))
            if (e->lienCurseur())
                curseurs.push_back(e->lienCurseur());
    if (curseurs.empty()) {
        Sound::shared().beep();
        return;
    }
    for (KELICurseur* c : curseurs)
        KELVueController::ouvrir(id, c == KELServeurDeLiens::CurseurGlobal() ? 0 : c->idInt());
}

KELI* KELVueDeModelCurseur::creerUnElement()
{
    auto* m = dynamic_cast<KELIModelCurseur*>(model_);
    if (!m)
        return nullptr;
    // With nothing chosen, the new cursor gets a null upper cursor. With one chosen, it is created
    // under that one.
    const std::vector<KELI*> c = choisis(vueController_->selIdHl());
    // Several chosen: which one is the parent is not for us to guess.
    if (c.size() > 1)
        return nullptr;
    return m->ajouterUnCurseurAvecLeCurseurSup(c.empty() ? nullptr : c.front(), curseur_);
}

void KELVueDeModelCurseur::libererSelf()
{
    // The field is disconnected before the base release, so a later Return does not reach the
    // released view.
    if (champ_)
        champ_->disconnect(this);
    KELVueDeModel::libererSelf();
}

} // namespace tallomer
