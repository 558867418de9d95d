/*
 * Fills menus with two kinds of entries: the Spaces a Channel held in the past, found by walking
 * back from the Now cursor, and the Channels of the time line, each with a thumbnail that may
 * arrive later. Every action carries a property so that the next fill of the same kind first
 * removes the previous batch. The Spaces found are kept in gotoObjects_, and a Space action's tag
 * is its index there, so a tag is only valid until the next addSpacesToMenu. Triggering an action
 * leads to userGotoPrevSpace, userReplacePrevSpace or userGotoChannel.
 */
#include "space/ZEVSpacesMenus.h"

#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "services/ZEVInspectorServices.h"
#include "platform/CalendarDate.h"
#include "platform/MenuText.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSpaceClass.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWalks.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QWidgetAction>

#include <algorithm>
#include <functional>
#include <set>

namespace tallomer {

namespace {

// Valued with the ZEVSpacesMenuAction as an int, so that each kind of Space list in one menu is
// removed on its own.
constexpr const char* kProprieteEspaces = "ZEVSpacesMenuAction";
constexpr const char* kProprieteChannels = "userGotoChannel";

// The base value when it holds a string; an empty string for a null word or any other kind of
// value.
std::string motDe(KELI* mot)
{
    const KELValue v = mot ? mot->base() : KELValue{};
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
}

// Deletion waits for the event loop rather than happening inside this loop over the menu's
// actions.
void enleverLesActions(QMenu* menu, const char* propriete, const QVariant& valeur)
{
    for (QAction* a : menu->actions())
        if (a->property(propriete) == valeur) {
            menu->removeAction(a);
            a->deleteLater();
        }
}

// A negative or out-of-range index appends: with 3 actions, index 5 inserts before null, which
// puts the action last.
void insererA(QMenu* menu, int index, QAction* action)
{
    const QList<QAction*> actions = menu->actions();
    menu->insertAction(index >= 0 && index < actions.size() ? actions.at(index) : nullptr, action);
}

// The picture now, or the colour alone while it is made; `poser` then gets the picture, unless
// `cible` went meanwhile.
QIcon vignetteDe(ZEVSpaceController& space, KELI* image, KELId channel, KELI* couleur, KELI* echelle, QObject* cible,
                 std::function<void(const QIcon&)> poser)
{
    // Without a space class the icon is empty and `poser` is never handed on.
    if (!space.spaceClass())
        return {};
    // The guard turns null once `cible` is destroyed, so a late picture is dropped rather than set
    // on a deleted object.
    QPointer<QObject> garde(cible);
    return QIcon(QPixmap::fromImage(space.spaceClass()->imageForImageItem(
        image, channel, couleur, echelle, [garde, poser = std::move(poser)](const QImage& faite) {
            if (garde && poser)
                poser(QIcon(QPixmap::fromImage(faite)));
        })));
}

} // namespace

void ZEVSpacesMenus::addSpacesToMenu(QMenu* menu, ZEVSpacesMenuAction action, int startIndex, long maxPrev,
                                     long maxNext, KELI* channel)
{
    if (!menu)
        return;
    // Cleared before the early returns, so old tags never index into a list they were not made
    // from.
    const QVariant marque = int(action);
    enleverLesActions(menu, kProprieteEspaces, marque);
    gotoObjects_.clear();
    ZEVChannelClassServices* canaux = space_.channelClass();
    if (!channel || !canaux || !space_.nowCurseur())
        return;
    space_.walks().reveillerLesRelations();
    space_.nowCurseur()->placeToi();
    const KELId c = channel->idInt();
    KELI* b = canaux->backItemForChannel(channel, space_.nowCurseur());
    const bool inSpace = canaux->siChannelActif(channel, space_.nowCurseur());
    std::set<KELId> listees;
    // When the Channel is active here, its current back image counts as listed, so the walk skips
    // it and the Space now shown is not offered.
    if (inSpace && b)
        listees.insert(b->idInt());
    std::vector<ZEVSpaceWalks::EspaceTrouve> trouves;
    if (maxPrev > 0 || maxNext > 0) {
        // maxNext only enables the walk; the count comes from maxPrev alone, plus one. For maxPrev
        // = 2, voulus = 3, and the callback returns false once the third Space is found. A
        // negative maxPrev counts as 0.
        const std::size_t voulus = std::size_t(std::max(0L, maxPrev)) + 1;
        // The table in order (links loaded last may wait to be merged) before an index is read from it.
        KELServeurDeLiens::GrandTableau();
        // The first callback skips images already listed, so each image appears at most once. The
        // second records each find, lists its image, and reports whether more are wanted.
        space_.walks().marcherVersLePasse(
            space_.nowCurseur()->gtIndexInt(), c, inSpace, inSpace ? nullptr : b,
            [&](KELId image) { return listees.count(image) != 0; },
            [&](const ZEVSpaceWalks::EspaceTrouve& e) {
                trouves.push_back(e);
                if (e.image)
                    listees.insert(e.image->idInt());
                return trouves.size() < voulus;
            });
    }
    for (const ZEVSpaceWalks::EspaceTrouve& e : trouves) {
        const KELDate date = space_.walks().dateDansLEspace(e, c);
        // The colour and scale looked up are those in force at the Space's own date.
        gotoObjects_.emplace_back(date, e.image, space_.walks().premierEnfant(c, KELRELATION_IDENTITY_BACK_COLOR, date),
                                  space_.walks().premierEnfant(c, KELRELATION_IDENTITY_BACK_SCALE, date));
    }
    const bool autreCanal = c != space_.currentChannelInt();
    // Inserting each entry at startIndex pushes the previous one down, so the pass from last to
    // first leaves the list in found order. For three Spaces: k = 2 goes in, then k = 1 goes above
    // it, then k = 0 ends at startIndex.
    for (std::size_t k = gotoObjects_.size(); k-- > 0;) {
        const ZEVSpaceGotoObject& g = gotoObjects_[k];
        const std::optional<CalendarDate> jour = CalendarDate::fromDate(g.date());
        KELI* titre = g.imageItem() && space_.actifCurseur()
                          ? g.imageItem()->enfantDeRelInt(KELRELATION_ITEM_TITLE, space_.actifCurseur())
                          : nullptr;
        // For example, "2021.03.04  Title". When the date gives no calendar day, the text starts
        // with two spaces.
        const QString texte = QStringLiteral("%1  %2").arg(jour ? jour->format(QStringLiteral("%Y.%m.%d")) : QString(),
                                                           shortMenuName(QString::fromStdString(motDe(titre))));
        QAction* a = nullptr;
        if (autreCanal) {
            // The Spaces of another Channel are titled in grey italic, which a plain item cannot do.
            auto* w = new QWidgetAction(menu);
            auto* ligne = new QWidget(menu);
            auto* disposition = new QHBoxLayout(ligne);
            disposition->setContentsMargins(6, 2, 6, 2);
            auto* image = new QLabel(ligne);
            const auto poser = [image](const QIcon& faite) { image->setPixmap(faite.pixmap(32, 20)); };
            // This row's label asks for its own thumbnail, apart from the action's icon below;
            // each request updates only the widget that asked.
            poser(vignetteDe(space_, g.imageItem(), c, g.colorItem(), g.scaleMot(), image, poser));
            auto* nom = new QLabel(ligne);
            // A title is shown as typed, even one that looks like markup.
            nom->setTextFormat(Qt::PlainText);
            nom->setText(texte);
            QFont police = nom->font();
            police.setItalic(true);
            police.setPointSize(14);
            nom->setFont(police);
            nom->setStyleSheet(QStringLiteral("color: grey;"));
            disposition->addWidget(image);
            disposition->addWidget(nom, 1);
            w->setDefaultWidget(ligne);
            a = w;
        } else {
            a = new QAction(menu);
        }
        a->setText(menuText(texte));
        a->setIcon(vignetteDe(space_, g.imageItem(), c, g.colorItem(), g.scaleMot(), a,
                              [a](const QIcon& faite) { a->setIcon(faite); }));
        // The index k is both the action's data and the tag captured for the slot; the menu is the
        // context, so the connection ends with the menu.
        a->setData(qlonglong(k));
        a->setProperty(kProprieteEspaces, marque);
        const long tag = long(k);
        QObject::connect(a, &QAction::triggered, menu, [this, action, tag] {
            if (action == ZEVSpacesMenuAction::ReplacePrevSpace)
                userReplacePrevSpace(tag);
            else
                userGotoPrevSpace(tag);
        });
        insererA(menu, startIndex, a);
    }
}

// Tag -1 goes to gotoDate_, and -2 reselects a Space around the Now cursor. Tags from 0 up go to
// the date of that found Space; any other tag does nothing. All the services checked here must
// exist.
void ZEVSpacesMenus::userGotoPrevSpace(long tag)
{
    ZEVChannelViewerServices* canaux = space_.channelViewerServices();
    KELICurseur* actif = space_.actifCurseur();
    if (!canaux || !canaux->spaceBrowsing() || !space_.rulerViewer() || !actif || !space_.nowCurseur() ||
        !space_.searchCurseur())
        return;
    const KELDate now0 = actif->now();
    KELDate t = 0;
    if (tag == -1) {
        t = gotoDate_;
    } else if (tag == -2) {
        if (actif == space_.searchCurseur())
            space_.walks()._showNowCursor();
        // The first argument is true when the Now cursor is not later than the date the active
        // cursor had on entry.
        space_.walks().selectionEspace(!(space_.nowCurseur()->now() > now0), true);
        return;
    } else if (tag >= 0 && std::size_t(tag) < gotoObjects_.size()) {
        t = gotoObjects_[std::size_t(tag)].date();
    } else {
        return;
    }
    // The Search cursor is made active before it is moved, so the move shows on the cursor in use.
    if (actif == space_.nowCurseur())
        space_.rulerViewer()->userChangeActifCurseur(space_.searchCurseur());
    space_.walks().selectionEspace(!(t > now0), false);
    space_.walks()._showSearchCursorToDate(t, true);
}

// Valid only for a tag from the last addSpacesToMenu.
void ZEVSpacesMenus::userReplacePrevSpace(long tag)
{
    if (tag < 0 || std::size_t(tag) >= gotoObjects_.size() || !space_.rulerViewer() || !space_.searchCurseur())
        return;
    const KELDate t = gotoObjects_[std::size_t(tag)].date();
    if (space_.actifCurseur() == space_.nowCurseur())
        space_.rulerViewer()->userChangeActifCurseur(space_.searchCurseur());
    // The Channel viewer is opened when the context viewer is missing or is not showing it.
    if (!space_.contextViewer() || !space_.contextViewer()->isShowedEntityWithInt(KELENTITY_CHANNEL_VIEWER))
        space_.host().ouvrirEntityWithInt(KELENTITY_CHANNEL_VIEWER);
    space_.walks()._showSearchCursorToDate(t, false);
    // The Space shown at the Search cursor replaces the Now desk's, as Clean and Replace does.
    if (space_.frontViewer())
        space_.frontViewer()->userSpaceCleanAndReplace();
}

// A separator goes at startIndex and every Channel at startIndex + 1. Walking the list backwards
// leaves the first Channel directly under the separator.
void ZEVSpacesMenus::addChannelsToMenu(QMenu* menu, int startIndex, bool siShowZevFolder)
{
    if (!menu)
        return;
    enleverLesActions(menu, kProprieteChannels, true);
    KELICurseur* actif = space_.actifCurseur();
    ZEVChannelClassServices* canaux = space_.channelClass();
    if (!actif || !canaux)
        return;
    actif->placeToi();
    auto* separateur = new QAction(menu);
    separateur->setSeparator(true);
    separateur->setProperty(kProprieteChannels, true);
    insererA(menu, startIndex, separateur);
    const std::vector<KELI*> liste = canaux->timeLineItems();
    const KELId courant = space_.currentChannelInt();
    for (auto it = liste.rbegin(); it != liste.rend(); ++it) {
        KELI* canal = *it;
        if (!canal)
            continue;
        const KELId id = canal->idInt();
        QString nom = QString::fromStdString(canaux->nameOfChannel(canal));
        // A name of any length may be typed; the menu must still fit the screen, and the home
        // mark after the name must stay in sight.
        if (nom.size() > kLongestChannelTitle)
            nom = leftWholeCharacters(nom, kLongestChannelTitle - 1) + QChar(0x2026);
        const bool home = id == space_.homeChannelInt();
        const bool dossier = siShowZevFolder && id == space_.zevFolderChannelInt();
        if (home && dossier)
            nom = QStringLiteral("%1 (Home & zevFolder)").arg(nom);
        else if (home)
            nom = QStringLiteral("%1 (Home)").arg(nom);
        else if (dossier)
            nom = QStringLiteral("%1 (zevFolder)").arg(nom);
        // Only an active Channel has a back image to show; otherwise the thumbnail comes from
        // colour and scale alone.
        KELI* image = canaux->siChannelActif(canal, actif) ? canaux->backItemForChannel(canal, actif) : nullptr;
        auto* a = new QAction(menuText(nom), menu);
        a->setIcon(vignetteDe(space_, image, id,
                              space_.walks().premierEnfant(id, KELRELATION_IDENTITY_BACK_COLOR, actif->now()),
                              space_.walks().premierEnfant(id, KELRELATION_IDENTITY_BACK_SCALE, actif->now()), a,
                              [a](const QIcon& faite) { a->setIcon(faite); }));
        a->setData(qlonglong(id));
        a->setCheckable(true);
        // Only the current Channel is checked.
        a->setChecked(id == courant);
        a->setProperty(kProprieteChannels, true);
        QObject::connect(a, &QAction::triggered, menu, [this, id] { userGotoChannel(long(id)); });
        insererA(menu, startIndex + 1, a);
    }
}

void ZEVSpacesMenus::userGotoChannel(long tag)
{
    // Tags of 0 or below are ignored.
    if (ZEVChannelClassServices* canaux = space_.channelClass(); canaux && tag > 0)
        canaux->selectChannelInt(KELId(tag));
}

} // namespace tallomer
