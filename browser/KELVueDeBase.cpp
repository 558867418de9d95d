/*
 * Columns that list the elements of a base link with their ids and base values, and add or remove
 * elements from a text field in their button bar. The constructor finds the link and its selection
 * controller at the column's cursor, then runs the building steps in the order KELVueDe needs
 * them. The buttons and the field call the add, remove, relation, model and transfer actions, each
 * reading the modifier flags at the moment of the click. The word and number subclasses only turn
 * the field's text into a new element; everything else is shared.
 */
#include "browser/KELVueDeBase.h"

#include "browser/KELVueController.h"
#include "engine/KELICurseur.h"
#include "engine/KELModels.h"
#include "engine/KELServeurDeLiens.h"
#include "platform/Keys.h"
#include "platform/sound/Sound.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>

#include <cmath>

namespace tallomer {

KELVueDeBase::KELVueDeBase(KELVueController* vc, KELVueDe* precedente, KELId lienInt, KELICurseur* curseur)
    : KELVueDe(vc, precedente, lienInt, curseur)
{
    // With no link for this id at this cursor, model_ and selCtrl_ stay null: the column still
    // builds, but lists nothing and chooses nothing.
    model_ = KELServeurDeLiens::LienForInt(lienInt, curseur);
    selCtrl_ = model_ ? model_->selCtrlModel(curseur) : nullptr;
    initLaScrollView();
    initLaTableView();
    initLaHeaderView();
    initLesBoutons();
    // The identifiers "1" and "2" are the keys valeur answers to: "1" the element's id, "2" its
    // base value.
    initLesColonnes({{QStringLiteral("1"), QStringLiteral("MC"), 35, true}, {QStringLiteral("2"), QStringLiteral("Base"), 80}});
}

KELIModelBase* KELVueDeBase::modelBase() const { return dynamic_cast<KELIModelBase*>(model_); }

std::vector<KELI*> KELVueDeBase::elements()
{
    // A link that is not a KELIModel lists no rows.
    auto* m = dynamic_cast<KELIModel*>(model_);
    return m ? m->elements(curseur_) : std::vector<KELI*>{};
}

QVariant KELVueDeBase::valeur(KELI* lien, const QString& identifiant) const
{
    if (!lien)
        return {};
    if (identifiant == QLatin1String("1"))
        return QString::number(qulonglong(lien->idInt()));
    if (identifiant == QLatin1String("2")) {
        const KELValue v = lien->base();
        // Only text and numbers are shown; a base of any other kind leaves the cell empty.
        if (std::holds_alternative<std::string>(v) || std::holds_alternative<double>(v))
            return texteDe(v);
    }
    return {};
}

QString KELVueDeBase::texteDeLEntete() const
{
    const std::size_t n = lignes_.size();
    QString nom;
    if (model_) {
        std::vector<std::string> chemin{"Nom"};
        const KELValue v = model_->baseSelonLesRelations(chemin, curseur_);
        if (const auto* s = std::get_if<std::string>(&v))
            nom = QString::fromStdString(*s);
    }
    // The count comes first and the name is made plural from two on: 3 rows of "Mot" read "3
    // Mots", while 0 or 1 rows keep "Mot". The name is empty when the link has no text "Nom".
    return n < 2 ? QStringLiteral("%1 %2").arg(n).arg(nom) : QStringLiteral("%1 %2s").arg(n).arg(nom);
}

void KELVueDeBase::majEntete() { majEnteteSelonLesChoix(); }

bool KELVueDeBase::eventFilter(QObject* watched, QEvent* event)
{
    // The field follows the bar's width and leaves 148 points for the buttons, but never shrinks
    // below 20: a bar 220 wide gives a field 72 wide.
    if (watched == boutons_ && event->type() == QEvent::Resize && champ_)
        champ_->resize(std::max(20, boutons_->width() - 148), champ_->height());
    return KELVueDe::eventFilter(watched, event);
}

void KELVueDeBase::initLesBoutons()
{
    // Six buttons, each 23 wide, sit side by side from x 0 to 138; the field starts at 143.
    auto bouton = [this](const QString& t, int x, bool toggle) {
        auto* b = new QPushButton(t, boutons_);
        b->setGeometry(x, 3, 23, hauteurDesBoutons());
        b->setCheckable(toggle);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    ajouterBouton_ = bouton(QStringLiteral("+"), 0, false);
    enleverBouton_ = bouton(QStringLiteral("-"), 23, false);
    relEnfantsBouton_ = bouton(QStringLiteral("<"), 46, true);
    relParentsBouton_ = bouton(QStringLiteral(">"), 69, true);
    ouvrirModelBouton_ = bouton(QStringLiteral("O"), 92, false);
    selectionBouton_ = bouton(QStringLiteral("S"), 115, false);
    champ_ = new QLineEdit(boutons_);
    champ_->setGeometry(143, 3, largeurDelaVue() - 148, hauteurDesBoutons());
    // This filter is what lets eventFilter resize the field when the bar is resized.
    boutons_->installEventFilter(this);
    connect(ajouterBouton_, &QPushButton::clicked, this, [this] { ajouterUnElement(); });
    connect(champ_, &QLineEdit::returnPressed, this, [this] { ajouterUnElement(); });
    connect(enleverBouton_, &QPushButton::clicked, this, [this] { enleverUnElement(flagsActuels()); });
    connect(relEnfantsBouton_, &QPushButton::clicked, this, [this](bool on) { montrerRelEnfants(on); });
    connect(relParentsBouton_, &QPushButton::clicked, this, [this](bool on) { montrerRelParents(on); });
    connect(ouvrirModelBouton_, &QPushButton::clicked, this, [this] { ouvrirModel(); });
    connect(selectionBouton_, &QPushButton::clicked, this, [this] { transfererSelection(flagsActuels()); });
}

KELI* KELVueDeBase::ajouterUnElement()
{
    // A null answer from the subclass (an empty word, or text that is not a number) beeps and
    // keeps the typed text.
    KELI* e = ajouterLaValeur(champ_->text());
    if (!e) {
        Sound::shared().beep();
        return nullptr;
    }
    // The reload has to come first: the new element is in lignes_ only after it. When the element
    // is still not listed, nothing scrolls.
    recharger();
    const auto it = std::find(lignes_.begin(), lignes_.end(), e);
    if (it != lignes_.end())
        table_->montrerLaLigne(int(it - lignes_.begin()));
    // The text is selected so that the next typing replaces it.
    champ_->selectAll();
    return e;
}

void KELVueDeBase::enleverUnElement(std::uint32_t flags)
{
    auto* m = dynamic_cast<KELIModel*>(model_);
    const KELSelIdRef s = selIdPour(flags);
    // It beeps and does nothing when the link is not a list, there is no controller, or nothing is
    // chosen under the flags' id.
    if (!m || !selCtrl_ || selCtrl_->nbDeChoix(s) == 0) {
        Sound::shared().beep();
        return;
    }
    // It beeps when nothing was removed or the store refused a removal; the window reloads either
    // way.
    if (!enleverLesChoisis(s, [this, m](KELI* e) { return m->enleverLElement(e, curseur_) != nullptr; }))
        Sound::shared().beep();
    vueController_->rechargerVueController();
}

void KELVueDeBase::ouvrirModel()
{
    const std::uint32_t k = flagsActuels();
    const KELICurseur* c = curseur_;
    // The global cursor is passed as 0.
    const KELId curseurInt = c == KELServeurDeLiens::CurseurGlobal() ? 0 : c->idInt();
    // With the Function key the new window takes the window's selection; otherwise its first
    // column takes this column's choices under the same flags.
    if (k & kFonctionFlag) {
        KELVueController::ouvrir(modelInt_, curseurInt, vueController_->selection());
        return;
    }
    if (KELVueController* w = KELVueController::ouvrir(modelInt_, curseurInt))
        if (KELVueDe* premiere = w->premiereVue())
            premiere->transfererSelectionDepuisVue(this, k);
}

void KELVueDeBase::choisir(KELI* e, std::uint32_t k, const KELSelIdRef& s, bool siRejeter)
{
    choisirSelonLesTouches(e, k, s, siRejeter);
}

void KELVueDeBase::rejeter(KELI* e, std::uint32_t k, const KELSelIdRef& s)
{
    // In link mode the drag-back is a link command instead. Otherwise, with Command, an element
    // the drag left unchosen is chosen again.
    if (lierSiLieMode(e, k, s, false) || !selCtrl_ || !e)
        return;
    if ((k & keys::kCommandFlag) && !selCtrl_->siChoisit(e, s))
        selCtrl_->choisir(e, s);
    else
        selCtrl_->rejeter(e, s);
    recharger();
}

void KELVueDeBase::simpleClick(int clickedRow, std::uint32_t flags)
{
    const KELSelIdRef s = selIdPour(flags);
    // The drag state is cleared so the next press starts a fresh drag.
    glisser_.reinitialiser();
    if (!selCtrl_) {
        acheverChoix(s);
        return;
    }
    if (lieMode_) {
        // In link mode a click links or unlinks; it neither unchooses nor opens a column.
    } else if (clickedRow < 0) {
        // A click below the rows unchooses everything, closes the next column and reloads the
        // window.
        selCtrl_->rejeterTous(s);
        enleverProchaineVue();
        vueController_->rechargerVueController();
    } else if (selCtrl_->choix(s) == anciensChoix_) {
        // An unchanged choice opens the child-relation column, or closes the open one.
        if (!prochaine_) {
            ajouterProchaineVue(false);
        } else {
            enleverProchaineVue();
            vueController_->rechargerVueController();
        }
    }
    majEntete();
    acheverChoix(s);
}

void KELVueDeBase::ajouterProchaineVue(bool)
{
    // At most one next column. The button is checked before the window is asked and unchecked
    // again when the window adds none.
    if (prochaine_)
        return;
    if (relEnfantsBouton_)
        relEnfantsBouton_->setChecked(true);
    prochaine_ = vueController_->ajouterVueDeRelEnfants(modelInt_, this, curseur_);
    if (!prochaine_ && relEnfantsBouton_)
        relEnfantsBouton_->setChecked(false);
    recharger();
}

void KELVueDeBase::libererSelf()
{
    // The field's signals are cut before the base class unhooks the rest, so no add can run on a
    // released column.
    if (champ_)
        champ_->disconnect(this);
    KELVueDe::libererSelf();
}

KELVueDeBaseMot::KELVueDeBaseMot(KELVueController* vc, KELVueDe* precedente, KELId lienInt, KELICurseur* curseur)
    : KELVueDeBase(vc, precedente, lienInt, curseur)
{
}

KELI* KELVueDeBaseMot::ajouterLaValeur(const QString& texte)
{
    auto* m = dynamic_cast<KELIModelMot*>(model_);
    // A word of blanks would be a row that reads as nothing.
    if (!m || texte.trimmed().isEmpty())
        return nullptr;
    return m->ajouterLeMot(texte.toStdString(), curseur_);
}

KELVueDeBaseNombre::KELVueDeBaseNombre(KELVueController* vc, KELVueDe* precedente, KELId lienInt,
                                       KELICurseur* curseur)
    : KELVueDeBase(vc, precedente, lienInt, curseur)
{
}

std::optional<double> KELVueDeBaseNombre::lireNombre(const QString& texte)
{
    // No thousands separators: "3,500" typed for three and a half must not read as 3500.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(texte.trimmed(), &ok);
    // It rejects an empty field, text that does not parse, and infinite or NaN values. For
    // example, "3.5" gives 3.5, while "3,500" gives no number, which makes the add beep.
    if (!ok || !std::isfinite(v) || texte.trimmed().isEmpty())
        return std::nullopt;
    return v;
}

KELI* KELVueDeBaseNombre::ajouterLaValeur(const QString& texte)
{
    auto* m = dynamic_cast<KELIModelNombre*>(model_);
    const auto v = lireNombre(texte);
    // The answer is null when the link is not a number list or the text is not a number.
    if (!m || !v)
        return nullptr;
    return m->ajouterLeNombre(*v, curseur_);
}

} // namespace tallomer
