/*
 * Builds the relation columns that sit to the right of a model column. KELVueDeRelParent lists the
 * previous model's parent relations and KELVueDeRelEnfant its child relations; both read from the
 * model of relations and use the left column's ctrlRP or ctrlRE controller. Choosing a relation
 * opens, further right, the column of the model at the relation's other end, and the header arrows
 * show the cardinality of a single chosen relation. A toggle adds a KELVueDeLiens pane into the
 * layout, which lists the links of one relation with their own, parent and child ids.
 */
#include "browser/KELVueDeRel.h"

#include "browser/KELVueController.h"
#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/Keys.h"
#include "platform/sound/Sound.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tallomer {

namespace {
// Compared against the id of a relation's cardinality child in texteDeLEntete to pick the arrow
// ends.
constexpr KELId kUnAUn = 238, kUnAPlusieurs = 239, kPlusieursAUn = 240, kPlusieursAPlusieurs = 241;
} // namespace

// Does not build the view: each subclass calls construire from its own constructor, so that
// siParent answers for that subclass.
KELVueDeRel::KELVueDeRel(KELVueController* vc, KELVueDe* precedente, KELId modelInt, KELICurseur* curseur)
    : KELVueDe(vc, precedente, modelInt, curseur)
{
}

KELVueDeRel::~KELVueDeRel() = default;

void KELVueDeRel::construire()
{
    // model_ is the model of relations, where new relations are created. modelPrecedent_ is the
    // model whose relations are listed.
    model_ = KELServeurDeLiens::LienForInt(kel::kModelDesRelations, curseur_);
    modelPrecedent_ = dynamic_cast<KELIModel*>(KELServeurDeLiens::LienForInt(modelInt_, curseur_));
    KELSelCtrl* gauche = precedente_ ? precedente_->selCtrl() : nullptr;
    // The selection controller belongs to the column on the left. Without one, selCtrl_ is null
    // and choosing does nothing.
    selCtrl_ = gauche ? (siParent() ? gauche->ctrlRP() : gauche->ctrlRE()) : nullptr;
    initLaScrollView();
    initLaTableView();
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    initLaHeaderView();
    initLesBoutons();
    // The second column names the model at the opposite end, so the parent side labels it C
    // Enfant.
    const QString autre = siParent() ? QStringLiteral("C Enfant") : QStringLiteral("C Parent");
    initLesColonnes({{QStringLiteral("2"), QStringLiteral("Nom"), 80}, {QStringLiteral("3"), autre, 80}});
    QFont f(header_->font());
    f.setItalic(true);
    f.setPointSize(11);
    header_->setFont(f);
    majLieBouton();
}

KELVueDeRelParent::KELVueDeRelParent(KELVueController* vc, KELVueDe* precedente, KELId modelInt, KELICurseur* curseur)
    : KELVueDeRel(vc, precedente, modelInt, curseur)
{
    construire();
}

KELVueDeRelEnfant::KELVueDeRelEnfant(KELVueController* vc, KELVueDe* precedente, KELId modelInt, KELICurseur* curseur)
    : KELVueDeRel(vc, precedente, modelInt, curseur)
{
    construire();
}

std::vector<KELI*> KELVueDeRel::elements()
{
    if (!modelPrecedent_)
        return {};
    // Lists the previous model's parent relations or child relations depending on the side, and
    // nothing without a model.
    return siParent() ? modelPrecedent_->relationsParents(curseur_) : modelPrecedent_->relationsEnfants(curseur_);
}

KELI* KELVueDeRel::modelDeCeCote(KELI* r) const
{
    auto* rel = dynamic_cast<KELIElemRelation*>(r);
    // modelDeCeCote gives the end that touches the previous model; modelDeLAutreCote gives the
    // opposite end.
    return rel ? (siParent() ? rel->modelParent(curseur_) : rel->modelEnfant(curseur_)) : nullptr;
}

KELI* KELVueDeRel::modelDeLAutreCote(KELI* r) const
{
    auto* rel = dynamic_cast<KELIElemRelation*>(r);
    return rel ? (siParent() ? rel->modelEnfant(curseur_) : rel->modelParent(curseur_)) : nullptr;
}

QVariant KELVueDeRel::valeur(KELI* r, const QString& identifiant) const
{
    if (!r)
        return {};
    // Column "2" shows the base text of the relation's name child, and column "3" shows the name
    // of the model at the other end.
    if (identifiant == QLatin1String("2")) {
        KELI* nom = r->enfantDeRelInt(kel::kRelNom, curseur_);
        return nom ? KELVueDe::texteDe(nom->base()) : QString();
    }
    if (identifiant == QLatin1String("3")) {
        KELI* m = modelDeLAutreCote(r);
        return m ? KELVueDe::texteDe(m->nom(curseur_)) : QString();
    }
    return {};
}

KELId KELVueDeRel::sorteDeRelation(KELI* r) const
{
    KELI* sorte = r ? r->enfantDeRelInt(kel::kRelCardinalite, curseur_) : nullptr;
    // Gives 0 when the relation has no cardinality child, which texteDeLEntete shows with "?"
    // ends.
    return sorte ? sorte->idInt() : 0;
}

KELIElemRelation* KELVueDeRel::relationChoisie() const
{
    if (!selCtrl_)
        return nullptr;
    const auto& c = const_cast<KELSelCtrl*>(selCtrl_)->choix(vueController_->selIdHl());
    // Takes the first element in the choice's iteration order under the highlight id. A
    // non-relation there gives null.
    return c.empty() ? nullptr : dynamic_cast<KELIElemRelation*>(*c.begin());
}

QString KELVueDeRel::texteDeLEntete() const
{
    const auto n = qulonglong(lignes_.size());
    const bool p = siParent();
    // Cardinality arrows appear only when exactly one relation is chosen. With four rows on the
    // parent side and nothing chosen, the header reads "-------4 RP------>".
    KELI* r = selCtrl_ && selCtrl_->nbDeChoix(vueController_->selIdHl()) == 1 ? relationChoisie() : nullptr;
    if (!r)
        return (p ? QStringLiteral("-------%1 RP------>") : QStringLiteral("<------%1 RE-------")).arg(n);
    switch (sorteDeRelation(r)) {
    case kUnAUn:
        return (p ? QStringLiteral(">------%1 RP------>") : QStringLiteral("<------%1 RE------<")).arg(n);
    case kUnAPlusieurs:
        return (p ? QStringLiteral(">------%1 RP----->>") : QStringLiteral("<<-----%1 RE------<")).arg(n);
    case kPlusieursAUn:
        return (p ? QStringLiteral(">>-----%1 RP------>") : QStringLiteral("<------%1 RE-----<<")).arg(n);
    case kPlusieursAPlusieurs:
        return (p ? QStringLiteral(">>-----%1 RP----->>") : QStringLiteral("<<-----%1 RE----<<")).arg(n);
    default:
        return (p ? QStringLiteral("?>>----%1 RP----->?") : QStringLiteral("?<-----%1 RE----<<?")).arg(n);
    }
}

void KELVueDeRel::initLesBoutons()
{
    // Buttons are 23 points wide except "Lier", which is 43. "L" and "Lier" are toggles, and
    // "Lier" starts disabled until majLieBouton at the end of construire sets it.
    auto bouton = [this](const QString& t, int x, int l, bool toggle) {
        auto* b = new QPushButton(t, boutons_);
        b->setGeometry(x, 3, l, hauteurDesBoutons());
        b->setCheckable(toggle);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    ajouterBouton_ = bouton(QStringLiteral("+"), 0, 23, false);
    enleverBouton_ = bouton(QStringLiteral("-"), 23, 23, false);
    ouvrirModelBouton_ = bouton(QStringLiteral("O"), 46, 23, false);
    liensBouton_ = bouton(QStringLiteral("L"), 69, 23, true);
    lieBouton_ = bouton(QStringLiteral("Lier"), 92, 43, true);
    lieBouton_->setEnabled(false);
    connect(ajouterBouton_, &QPushButton::clicked, this, [this] { ajouterUnElement(); });
    connect(enleverBouton_, &QPushButton::clicked, this, [this] { enleverUnElement(flagsActuels()); });
    connect(ouvrirModelBouton_, &QPushButton::clicked, this, [this] { ouvrirModel(); });
    connect(liensBouton_, &QPushButton::clicked, this, [this](bool on) { montrerLesLiens(on, flagsActuels()); });
    connect(lieBouton_, &QPushButton::clicked, this, [this] { changerLieMode(); });
}

// ---- commands ----

void KELVueDeRel::ajouterUnElement()
{
    auto* m2 = dynamic_cast<KELIModel*>(model_);
    if (!m2 || !modelPrecedent_) {
        Sound::shared().beep();
        return;
    }
    // The new relation gets the previous model at this view's end. The right column is closed
    // before reloading, whether or not creation worked.
    KELI* r = siParent() ? m2->ajouterUneRelationParentAuModel(modelPrecedent_, curseur_)
                         : m2->ajouterUneRelationEnfantAuModel(modelPrecedent_, curseur_);
    if (!r)
        Sound::shared().beep();
    fermerProchaineVue(true);
    recharger();
}

void KELVueDeRel::enleverUnElement(std::uint32_t flags)
{
    auto* m2 = dynamic_cast<KELIModel*>(model_);
    const KELSelIdRef s = selIdPour(flags);
    if (!m2 || !selCtrl_ || selCtrl_->nbDeChoix(s) == 0) {
        Sound::shared().beep();
        return;
    }
    // The comma discards enleverLaRelation's result, so any chosen relation counts as removed and
    // only non-relations make the call report failure.
    const bool enleve = enleverLesChoisis(s, [this, m2](KELI* r) {
        auto* rel = dynamic_cast<KELIElemRelation*>(r);
        return rel && (m2->enleverLaRelation(rel, curseur_), true);
    });
    if (!enleve)
        Sound::shared().beep();
    fermerProchaineVue(true);
    vueController_->rechargerVueController();
}

void KELVueDeRel::ouvrirModel()
{
    const std::uint32_t k = flagsActuels();
    const KELSelIdRef s = selIdPour(k);
    // Only the first chosen relation is shown. It is chosen in the new window's first view and
    // scrolled to, if that view lists it.
    KELI* r = selCtrl_ && selCtrl_->nbDeChoix(s) > 0 ? *selCtrl_->choix(s).begin() : nullptr;
    if (!r) {
        Sound::shared().beep();
        return;
    }
    // The global cursor is passed as 0, as curseurInt does in the model column.
    const KELId c = curseur_ == KELServeurDeLiens::CurseurGlobal() ? 0 : curseur_->idInt();
    KELVueController* w = KELVueController::ouvrir(kel::kModelDesRelations, c,
                                                   (k & kFonctionFlag) ? vueController_->selection() : nullptr);
    KELVueDe* premiere = w ? w->premiereVue() : nullptr;
    if (!premiere)
        return;
    premiere->choisir(r, 0, w->selIdHl(), false);
    const auto& lignes = premiere->lignes();
    const auto it = std::find(lignes.begin(), lignes.end(), r);
    if (it != lignes.end())
        premiere->tableView()->montrerLaLigne(int(it - lignes.begin()));
}

void KELVueDeRel::montrerLesLiens(bool on, std::uint32_t flags)
{
    if (on && !liensViewer_) {
        // The pane gets the table's width and left edge with a height of 97, placed just below the
        // button bar's height.
        const QRect cadre(table_->x(), hauteurDesBoutons() + 6, table_->width(), 97);
        liensViewer_ = std::make_unique<KELVueDeLiens>(vueController_, guiView_, cadre, curseur_);
        // The pane takes its 100 points from the bottom of the list.
        auto* layout = static_cast<QVBoxLayout*>(guiView_->layout());
        // Inserted at the buttons bar's index, which puts the pane directly above the buttons.
        layout->insertWidget(layout->indexOf(boutons_), liensViewer_->guiView());
        const KELSelIdRef s = selIdPour(flags);
        // The pane starts on the first chosen relation, or on none.
        KELI* r = selCtrl_ && selCtrl_->nbDeChoix(s) > 0 ? *selCtrl_->choix(s).begin() : nullptr;
        liensViewer_->setRelation(r);
        liensViewer_->recharger();
    } else if (!on && liensViewer_) {
        // The pane is released before it is destroyed, so it drops its own delegates first.
        liensViewer_->libererSelf();
        liensViewer_.reset();
    }
    guiView_->update();
}

// ---- choosing ----

bool KELVueDeRel::siChoisir(KELI* r, const KELSelIdRef& s)
{
    KELI* ceCote = modelDeCeCote(r);
    KELI* autre = modelDeLAutreCote(r);
    KELSelCtrlModel* A = ceCote ? ceCote->selCtrlModel(curseur_) : nullptr;
    KELSelCtrlModel* B = autre ? autre->selCtrlModel(curseur_) : nullptr;
    // When this end has a selection controller but the other end does not, the column on the right
    // is removed and the choice is allowed.
    if (A && !B) {
        enleverProchaineVue();
        return true;
    }
    // With both controllers, the choice is allowed unless siSortieVersCtrlM answers true. Every
    // other case beeps and refuses.
    if (A && B && !B->siSortieVersCtrlM(A, s))
        return true;
    Sound::shared().beep();
    return false;
}

void KELVueDeRel::ajouterProchaineVue(KELI* r, bool suivante)
{
    if (prochaine_ || !r)
        return;
    KELI* m = modelDeLAutreCote(r);
    // A relation with no model at its other end asks for id 0.
    prochaine_ = vueController_->ajouterVueAvecLienInt(m ? m->idInt() : 0, this, curseur_);
    recharger();
    auto* ctrl = prochaine_ ? dynamic_cast<KELSelCtrlModel*>(prochaine_->selCtrl()) : nullptr;
    // The new column opens its own next column only when its controller already has outgoing
    // relation controllers under the highlight id.
    if (suivante && ctrl && !ctrl->ctrlRSorties(vueController_->selIdHl()).empty())
        prochaine_->ajouterProchaineVue(true);
}

void KELVueDeRel::ajouterProchaineVue(bool suivante)
{
    ajouterProchaineVue(relationChoisie(), suivante);
}

void KELVueDeRel::choisir(KELI* r, std::uint32_t k, const KELSelIdRef& s, bool siRejeter)
{
    // Acts only when siRejeter is set. The cases then depend on the count of chosen relations, n,
    // and on whether r is among them.
    if (!siRejeter || !selCtrl_ || !r)
        return;
    const std::size_t n = selCtrl_->nbDeChoix(s);
    const bool commande = k & keys::kCommandFlag;
    const bool choisi = selCtrl_->siChoisit(r, s);
    // With several chosen and r among them, command unchooses r and reopens the right column on
    // the first remaining relation. Without command, the right column is reopened on r.
    if (n >= 2 && choisi) {
        if (commande) {
            selCtrl_->rejeter(r, s);
            fermerProchaineVue(false);
            KELI* reste = selCtrl_->nbDeChoix(s) ? *selCtrl_->choix(s).begin() : nullptr;
            if (reste)
                ajouterProchaineVue(reste, false);
            else
                fermerProchaineVue(true);
        } else {
            fermerProchaineVue(false);
            ajouterProchaineVue(r, false);
        }
    } else if (n >= 2 || (n == 1 && !choisi)) {
        if (siChoisir(r, s)) {
            if (!commande)
                selCtrl_->rejeterTous(s);
            selCtrl_->choisir(r, s);
            fermerProchaineVue(false);
            ajouterProchaineVue(r, false);
        }
    } else if (n == 1) {
        if (prochaine_ && lieMode_) {
            // Link mode keeps the column on the right.
        } else if (prochaine_) {
            // With a single chosen r and an open column, command or a relation back to the
            // previous model unchooses r and removes the column. Otherwise the column is reopened.
            KELI* m = modelDeLAutreCote(r);
            if (commande || (m && m->idInt() == modelInt_)) {
                selCtrl_->rejeter(r, s);
                enleverProchaineVue();
            } else {
                fermerProchaineVue(false);
                ajouterProchaineVue(r, false);
            }
        } else {
            ajouterProchaineVue(r, false);
        }
    } else if (siChoisir(r, s)) {
        selCtrl_->choisir(r, s);
        ajouterProchaineVue(r, false);
    }
    // The links pane follows the choice only while exactly one relation is chosen.
    if (liensViewer_)
        liensViewer_->setRelation(selCtrl_->nbDeChoix(s) == 1 ? *selCtrl_->choix(s).begin() : nullptr);
    recharger();
}

void KELVueDeRel::rejeter(KELI* r, std::uint32_t k, const KELSelIdRef& s)
{
    // In link mode clicks never unchoose here.
    if (lieMode_ || !selCtrl_ || !r)
        return;
    rejeterSelonLesTouches(r, k, s);
}

void KELVueDeRel::libererSelf()
{
    if (liensViewer_) {
        liensViewer_->libererSelf();
        liensViewer_.reset();
    }
    // The two toggles are disconnected before the base release, so late clicks do not reach the
    // released view.
    if (lieBouton_)
        lieBouton_->disconnect(this);
    if (liensBouton_)
        liensBouton_->disconnect(this);
    KELVueDe::libererSelf();
}

// ---- the links pane ----

KELVueDeLiens::KELVueDeLiens(KELVueController* vc, QWidget* parent, const QRect& frame, KELICurseur* curseur)
    : KELVueDe(vc, nullptr, 0, curseur)
{
    // The pane builds its own widget with a fixed height, not through initLaScrollView. Its header
    // label stays hidden and the ruler has no height.
    guiView_ = new GUIView(parent);
    guiView_->setGeometry(frame);
    guiView_->setFixedHeight(frame.height());
    auto* layout = new QVBoxLayout(guiView_);
    layout->setContentsMargins(0, 0, 0, 0);
    entete_ = new QLabel(guiView_);
    entete_->hide();
    table_ = new GUITableView(guiView_);
    layout->addWidget(table_);
    initLaTableView();
    initLaHeaderView();
    header_->setHauteurRuler(0);
    // Its columns of ids are as wide as a nine-digit id, wider together than the relation-end
    // column that holds the pane: past its edge the child ids would be out of reach.
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    initLesColonnes({{QStringLiteral("3"), QStringLiteral("Lien"), 33, true},
                     {QStringLiteral("1"), QStringLiteral("L Parent"), 54, true},
                     {QStringLiteral("2"), QStringLiteral("L Enfant"), 55, true}});
}

std::vector<KELI*> KELVueDeLiens::elements()
{
    // Elements come from model_ when it is a relation. For anything else, including no model, the
    // list is empty.
    auto* r = dynamic_cast<KELIElemRelation*>(model_);
    return r ? r->liens(curseur_) : std::vector<KELI*>{};
}

QVariant KELVueDeLiens::valeur(KELI* l, const QString& identifiant) const
{
    if (!l)
        return {};
    // Ids are returned as numbers rather than text, so cells receive numeric values.
    if (identifiant == QLatin1String("1"))
        return qulonglong(l->parentInt());
    if (identifiant == QLatin1String("2"))
        return qulonglong(l->enfantInt());
    if (identifiant == QLatin1String("3"))
        return qulonglong(l->idInt());
    return {};
}

} // namespace tallomer
