/*
 * A browser column that lists the links of one relation, each row showing the link's id and the
 * ids of its parent and child. The column keeps its own selection controller, so choosing rows
 * here leaves every model's selection as it is. The P and E toggle buttons open, in the next
 * column, the membership relation of the single chosen link's parent or of its child. Clicks go
 * through choisir, rejeter and simpleClick; simpleClick compares the choice with the one saved by
 * debuterChoix and lets choixChange reopen the next column for the new choice.
 */
#include "browser/KELVueDeRelation.h"

#include "browser/KELVueController.h"
#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/Keys.h"

#include <QPushButton>

namespace tallomer {

KELVueDeRelation::KELVueDeRelation(KELVueController* vc, KELVueDe* precedente, KELId relationInt,
                                   KELICurseur* curseur)
    : KELVueDe(vc, precedente, relationInt, curseur), propre_(std::make_unique<KELSelCtrl>(nullptr))
{
    // The model is looked up from the relation's id with the column's cursor; when it is not a
    // relation element, elements() yields no rows.
    model_ = KELServeurDeLiens::LienForInt(relationInt, curseur);
    // The link base gives selection controllers to models only: the links chosen here are ours.
    selCtrl_ = propre_.get();
    initLaScrollView();
    initLaTableView();
    initLaHeaderView();
    initLesBoutons();
    // Each column's identifier is the key valeur() matches: "3" is the link's own id, "1" its
    // parent's id and "2" its child's id, at widths 35, 60 and 60.
    initLesColonnes({{QStringLiteral("3"), QStringLiteral("Lien"), 35, true},
                     {QStringLiteral("1"), QStringLiteral("L Parent"), 60, true},
                     {QStringLiteral("2"), QStringLiteral("L Enfant"), 60, true}});
}

KELVueDeRelation::~KELVueDeRelation() = default;

std::vector<KELI*> KELVueDeRelation::elements()
{
    // A null model_ or one of another type fails the cast and gives an empty list.
    auto* r = dynamic_cast<KELIElemRelation*>(model_);
    return r ? r->liens(curseur_) : std::vector<KELI*>{};
}

QVariant KELVueDeRelation::valeur(KELI* l, const QString& identifiant) const
{
    if (!l)
        return {};
    // A link without a parent or child gives an empty QVariant rather than an id.
    if (identifiant == QLatin1String("1")) {
        KELI* p = l->parent(curseur_);
        return p ? QVariant(qulonglong(p->idInt())) : QVariant();
    }
    if (identifiant == QLatin1String("2")) {
        KELI* e = l->enfant(curseur_);
        return e ? QVariant(qulonglong(e->idInt())) : QVariant();
    }
    if (identifiant == QLatin1String("3"))
        return qulonglong(l->idInt());
    return {};
}

QString KELVueDeRelation::texteDeLEntete() const
{
    // Zero or one link takes the singular, for example "1 Lien (name)", while 3 gives "3 Liens
    // (name)". The name stays empty unless the model's name holds a string.
    const auto n = qlonglong(lignes_.size());
    QString nom;
    if (model_) {
        const KELValue v = model_->nom(curseur_);
        if (const auto* s = std::get_if<std::string>(&v))
            nom = QString::fromStdString(*s);
    }
    return (n < 2 ? QStringLiteral("%1 Lien (%2)") : QStringLiteral("%1 Liens (%2)")).arg(n).arg(nom);
}

void KELVueDeRelation::initLesBoutons()
{
    // Both buttons are 23 wide at y 3 and sit side by side, P at x 0 and E at x 23. clicked passes
    // the button's new checked state.
    auto bouton = [this](const QString& t, int x) {
        auto* b = new QPushButton(t, boutons_);
        b->setGeometry(x, 3, 23, hauteurDesBoutons());
        b->setCheckable(true);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    relParentsBouton_ = bouton(QStringLiteral("P"), 0);
    relEnfantsBouton_ = bouton(QStringLiteral("E"), 23);
    connect(relParentsBouton_, &QPushButton::clicked, this, [this](bool on) { montrerParent(on); });
    connect(relEnfantsBouton_, &QPushButton::clicked, this, [this](bool on) { montrerEnfant(on); });
}

KELI* KELVueDeRelation::seulChoisi() const
{
    // Only a choice of exactly one link counts; none or several give nullptr, so the buttons open
    // nothing.
    const auto& c = propre_->choix(vueController_->selIdHl());
    return c.size() == 1 ? *c.begin() : nullptr;
}

void KELVueDeRelation::ouvrirPour(KELI* objet)
{
    // At most one next column exists; one that is already open is kept.
    if (prochaine_ || !objet)
        return;
    // The object's own membership relation.
    prochaine_ = vueController_->ajouterVueAvecLienInt(objet->relationInt(), this, curseur_);
}

void KELVueDeRelation::montrerParent(bool on)
{
    if (!on) {
        enleverProchaineVue();
        return;
    }
    // P and E exclude each other: turning P on removes whatever column is open and unchecks E
    // before the parent's relation opens.
    if (relEnfantsBouton_->isChecked() || prochaine_) {
        enleverProchaineVue();
        relEnfantsBouton_->setChecked(false);
    }
    relParentsBouton_->setChecked(true);
    if (KELI* l = seulChoisi())
        ouvrirPour(l->parent(curseur_));
    vueController_->rechargerVueController();
}

void KELVueDeRelation::montrerEnfant(bool on)
{
    if (!on) {
        enleverProchaineVue();
        return;
    }
    // This is the mirror of montrerParent: turning E on removes the open column and unchecks P.
    if (relParentsBouton_->isChecked() || prochaine_) {
        enleverProchaineVue();
        relParentsBouton_->setChecked(false);
    }
    relEnfantsBouton_->setChecked(true);
    if (KELI* l = seulChoisi())
        ouvrirPour(l->enfant(curseur_));
    vueController_->rechargerVueController();
}

void KELVueDeRelation::choixChange()
{
    // The button states are read first and set back at the end, so they end as they began whatever
    // closing the next column does.
    const bool p = relParentsBouton_->isChecked();
    const bool e = relEnfantsBouton_->isChecked();
    KELI* l = seulChoisi();
    if (!l) {
        fermerProchaineVue(true);
    } else {
        // The next column follows the newly chosen link.
        fermerProchaineVue(true);
        if (e)
            ouvrirPour(l->enfant(curseur_));
        // When both buttons are checked, the child's column opens and the parent's is skipped.
        if (p && !prochaine_)
            ouvrirPour(l->parent(curseur_));
    }
    relParentsBouton_->setChecked(p);
    relEnfantsBouton_->setChecked(e);
}

void KELVueDeRelation::choisir(KELI* l, std::uint32_t k, const KELSelIdRef& s, bool siRejeter)
{
    if (!l)
        return;
    // With the command key the click toggles this link alone; without it, the link replaces the
    // choice when siRejeter is set and is added to it otherwise.
    if (k & keys::kCommandFlag) {
        if (propre_->siChoisit(l, s))
            propre_->rejeter(l, s);
        else
            propre_->choisir(l, s);
    } else {
        if (siRejeter)
            propre_->rejeterTous(s);
        propre_->choisir(l, s);
    }
    recharger();
}

void KELVueDeRelation::rejeter(KELI* l, std::uint32_t k, const KELSelIdRef& s)
{
    if (!l)
        return;
    // With the command key, a link that is not chosen becomes chosen, so the call toggles;
    // otherwise the link is dropped.
    if ((k & keys::kCommandFlag) && !propre_->siChoisit(l, s))
        propre_->choisir(l, s);
    else
        propre_->rejeter(l, s);
    recharger();
}

// Saved so that simpleClick can tell whether the click changed anything.
void KELVueDeRelation::debuterChoix(const KELSelIdRef& s) { anciensChoix_ = propre_->choix(s); }

void KELVueDeRelation::simpleClick(int clickedRow, std::uint32_t flags)
{
    const KELSelIdRef s = selIdPour(flags);
    glisser_.reinitialiser();
    // A negative row (a click outside the rows) clears the choice and always runs choixChange,
    // even when the choice was already empty.
    if (clickedRow < 0)
        propre_->rejeterTous(s);
    if (propre_->choix(s) != anciensChoix_ || clickedRow < 0)
        choixChange();
    vueController_->rechargerVueController();
    acheverChoix(s);
}

} // namespace tallomer
