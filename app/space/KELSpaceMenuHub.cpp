/*
 * Builds the Space window's menu hub. Each receiver kind is a table that maps command names to
 * functions; each function looks its target up on the space controller every time it runs, so no
 * table keeps a viewer that may have been rebuilt or removed. A command is carried out only when
 * it is in a table and passes that table's optional predicate, and receiver() hands a table out
 * only while its target exists. The state queries read the front viewer, the ruler and its bar,
 * the desks and the focused inspector, and give the disabled answer when a part is missing.
 * fillOpenWithMenu rebuilds the Open With submenu from the application registry for a list of
 * Objects.
 */
#include "app/space/KELSpaceMenuHub.h"

#include "app/KELApplication.h"
#include "app/space/KELSpaceAdd.h"
#include "app/space/KELSpaceImport.h"
#include "desk/data/ZEVItemData.h"
#include "desk/data/ZEVItemDataChannels.h"
#include "desk/model/ZEVItemClass.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "desk/viewer/ZEVNowThumbnail.h"
#include "engine/KELICurseur.h"
#include "front/ZEVFrontSelectAll.h"
#include "front/ZEVFrontToolButtons.h"
#include "front/ZEVFrontViewer.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "engine/KELLien.h"
#include "keytime/ZEVKeyDocumentController.h"
#include "platform/MenuText.h"
#include "platform/desktop/AppRegistry.h"
#include "platform/files/PlainFile.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "ruler/ZEVMarkHistoryViewer.h"
#include "ruler/ZEVRulerPresetButton.h"
#include "ruler/ZEVRulerViewbar.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVStampClass.h"
#include "services/ZEVFrontMode.h"
#include "services/ZEVItemViewForDesks.h"
#include "space/ZEVConstants.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "widgets/FileTypeIcon.h"
#include "widgets/TextEntry.h"
#include "widgets/ZEVAlert.h"
#include "space/ZEVSpaceWindow.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QMenu>
#include <QUrl>

#include <map>

namespace tallomer {

namespace {

using Arg = KELMenuArgument;

// A receiver that carries out a fixed set of commands, each a function of the argument.
class TableReceiver final : public KELMenuReceiver {
public:
    using Fn = std::function<void(const Arg&)>;
    // An empty predicate means every command in the table is carried out.
    explicit TableReceiver(std::map<std::string, Fn, std::less<>> commands,
                           std::function<bool(std::string_view)> handles = {})
        : commands_(std::move(commands)), handles_(std::move(handles))
    {
    }
    // Both checks must pass: a predicate alone can never enable a name the table lacks.
    bool handlesCommand(std::string_view command) override
    {
        if (commands_.find(command) == commands_.end())
            return false;
        return !handles_ || handles_(command);
    }
    // A name missing from the table is ignored, not reported.
    void performCommand(std::string_view command, const Arg& argument) override
    {
        if (const auto it = commands_.find(command); it != commands_.end())
            it->second(argument);
    }

private:
    // std::less<> lets a string_view find a std::string key without building a string.
    std::map<std::string, Fn, std::less<>> commands_;
    std::function<bool(std::string_view)> handles_;
};

// Null when the space has no ruler or its ruler is not a ZEVRulerViewer.
ZEVRulerViewer* rulerOf(ZEVSpaceController& space) { return dynamic_cast<ZEVRulerViewer*>(space.rulerViewer()); }

// The entity toggle bar, for the entity items and Close All.
class ContextReceiver final : public KELMenuContextReceiver {
public:
    explicit ContextReceiver(ZEVSpaceController& space) : space_(space) {}
    // Yes only for its three commands, and only while the toggle bar exists.
    bool handlesCommand(std::string_view c) override
    {
        return space_.contextViewer() &&
               (c == "ouvrirEntityWithInt" || c == "fermerEntityWithInt" || c == "userCloseAllEntities");
    }
    void performCommand(std::string_view c, const Arg& a) override
    {
        // The bar is fetched again on each call, so the receiver does nothing while there is no
        // bar.
        ZEVContextViewerServices* bar = space_.contextViewer();
        if (!bar)
            return;
        // The argument's value carries the entity id.
        if (c == "ouvrirEntityWithInt")
            bar->ouvrirEntityWithInt(KELId(a.value));
        else if (c == "fermerEntityWithInt")
            bar->fermerEntityWithInt(KELId(a.value));
        else if (c == "userCloseAllEntities")
            bar->userCloseAllEntities();
    }
    // With no bar, no entity shows or has the focus.
    bool isShowedEntityWithInt(KELId e) override
    {
        ZEVContextViewerServices* bar = space_.contextViewer();
        return bar && bar->isShowedEntityWithInt(e);
    }
    bool isFocusedEntityWithInt(KELId e) override
    {
        ZEVContextViewerServices* bar = space_.contextViewer();
        return bar && bar->isFocusedEntityWithInt(e);
    }

private:
    ZEVSpaceController& space_;
};

// Null when either the ruler or its view bar is missing.
ZEVRulerViewbarServices* barOf(ZEVSpaceController& space)
{
    ZEVRulerViewer* ruler = rulerOf(space);
    return ruler ? ruler->rulerViewbar() : nullptr;
}

} // namespace

// All tables are built once, here. Their lambdas capture only the controller's address and the
// given hooks, never a viewer, so every call finds its target anew.
KELSpaceMenuHub::KELSpaceMenuHub(ZEVSpaceController& space, ApplicationHooks hooks) : space_(space), preview_(space)
{
    ZEVSpaceController* s = &space_;
    // The front viewer's commands; it tells which of them it carries out.
    auto front = [s] { return s->frontViewer(); };
    std::map<std::string, TableReceiver::Fn, std::less<>> frontCommands;
    // These commands map one to one onto front viewer methods that take no argument; the menu
    // argument is dropped.
    const std::vector<std::pair<const char*, void (ZEVFrontViewerServices::*)()>> plain = {
        {"userCopy", &ZEVFrontViewerServices::userCopy},
        {"userCut", &ZEVFrontViewerServices::userCut},
        {"userPaste", &ZEVFrontViewerServices::userPaste},
        {"userSelectAll", &ZEVFrontViewerServices::userSelectAll},
        {"userDeselectAll", &ZEVFrontViewerServices::userDeselectAll},
        {"userSelectNext", &ZEVFrontViewerServices::userSelectNext},
        {"userSelectPrevious", &ZEVFrontViewerServices::userSelectPrevious},
        {"userEditTitle", &ZEVFrontViewerServices::userEditTitle},
        {"userRecallNow", &ZEVFrontViewerServices::userRecallNow},
        {"userRetainNow", &ZEVFrontViewerServices::userRetainNow},
        {"userReleaseNow", &ZEVFrontViewerServices::userReleaseNow},
        {"userForgetNow", &ZEVFrontViewerServices::userForgetNow},
        {"userRecallSearch", &ZEVFrontViewerServices::userRecallSearch},
        {"userRetainSearch", &ZEVFrontViewerServices::userRetainSearch},
        {"userReleaseSearch", &ZEVFrontViewerServices::userReleaseSearch},
        {"userForgetSearch", &ZEVFrontViewerServices::userForgetSearch},
        {"userStepBack", &ZEVFrontViewerServices::userStepBack},
        {"userToggleQL", &ZEVFrontViewerServices::userToggleQL},
        {"userToggleTimebar", &ZEVFrontViewerServices::userToggleTimebar},
        {"userToggleTline", &ZEVFrontViewerServices::userToggleTline},
        {"userToggleTracks", &ZEVFrontViewerServices::userToggleTracks},
        {"userToggleToolbar", &ZEVFrontViewerServices::userToggleToolbar},
        {"userToggleFullScreen", &ZEVFrontViewerServices::userToggleFullScreen},
        {"userFilter", &ZEVFrontViewerServices::userFilter},
        {"userOpen", &ZEVFrontViewerServices::userOpen},
        {"userGetInfo", &ZEVFrontViewerServices::userGetInfo},
        {"userSpaceStartHome", &ZEVFrontViewerServices::userSpaceStartHome},
        {"userSpaceCleanAll", &ZEVFrontViewerServices::userSpaceCleanAll},
        {"userSpaceCleanAndRecall", &ZEVFrontViewerServices::userSpaceCleanAndRecall},
        {"userSpaceCleanAndRecallBack", &ZEVFrontViewerServices::userSpaceCleanAndRecallBack},
        {"userSpaceCleanAndReplace", &ZEVFrontViewerServices::userSpaceCleanAndReplace},
        {"menuModeIcon", &ZEVFrontViewerServices::menuModeIcon},
        {"menuModeTitle", &ZEVFrontViewerServices::menuModeTitle},
        {"menuModeFilter", &ZEVFrontViewerServices::menuModeFilter},
        {"menuModeLink", &ZEVFrontViewerServices::menuModeLink},
        {"userShowTitle", &ZEVFrontViewerServices::userShowTitle},
        {"userShowQLIcon", &ZEVFrontViewerServices::userShowQLIcon},
        {"userOpenOnClick", &ZEVFrontViewerServices::userOpenOnClick},
        {"userAnimate", &ZEVFrontViewerServices::userAnimate},
        {"userSendToBack", &ZEVFrontViewerServices::userSendToBack},
        {"userSendToFront", &ZEVFrontViewerServices::userSendToFront},
        {"userDelete", &ZEVFrontViewerServices::userDelete},
        {"userShowOriginal", &ZEVFrontViewerServices::userShowOriginal},
        {"userSwap", &ZEVFrontViewerServices::userSwap},
        {"userSwapIcons", &ZEVFrontViewerServices::userSwapIcons},
        {"userSwapTitles", &ZEVFrontViewerServices::userSwapTitles},
        {"userGoNow", &ZEVFrontViewerServices::userGoNow},
        {"userOpenOverfly", &ZEVFrontViewerServices::userOpenOverfly},
        {"userMoveTo", &ZEVFrontViewerServices::userMoveTo},
        {"userMoveToSpace", &ZEVFrontViewerServices::userMoveToSpace},
        {"userCopyTo", &ZEVFrontViewerServices::userCopyTo},
        {"userCopyToSpace", &ZEVFrontViewerServices::userCopyToSpace},
        {"userDuplicateTo", &ZEVFrontViewerServices::userDuplicateTo},
        {"userDuplicateToSpace", &ZEVFrontViewerServices::userDuplicateToSpace},
        {"userFind", &ZEVFrontViewerServices::userFind},
        {"userFindTextInChannels", &ZEVFrontViewerServices::userFindTextInChannels},
        {"userGotoPrevious", &ZEVFrontViewerServices::userGotoPrevious},
        {"userGotoNext", &ZEVFrontViewerServices::userGotoNext},
    };
    for (const auto& [name, fn] : plain) {
        auto m = fn;
        // With no front viewer at the time of the call, the command does nothing.
        frontCommands[name] = [front, m](const Arg&) {
            if (ZEVFrontViewerServices* f = front())
                (f->*m)();
        };
    }
    // Add, Add Documents and New Folder: the front layer's panels; without its toolbar, the plain
    // panels here.
    auto tools = [s]() -> ZEVFrontToolButtons* {
        // The toolbar is reached only through the concrete ZEVFrontViewer; any other front viewer
        // gives none.
        auto* f = dynamic_cast<ZEVFrontViewer*>(s->frontViewer());
        return f ? f->tools() : nullptr;
    };
    // With a toolbar, plain Add and Add Documents both open the toolbar's Add Documents panel.
    // Only the fallback tells them apart, by its starting folder: home for Add, Documents for Add
    // Documents.
    frontCommands["userAdd"] = [s, tools](const Arg&) {
        // The panel that has the keys adds its own kind ("Add Images…").
        for (ZEVEntityViewer* v : s->entityViewerSet())
            if (auto* iv = dynamic_cast<ZEVInspectViewer*>(v); iv && iv->siFirstResponder()) {
                // Only the first inspector found holding the keys acts, and the desk's Add is
                // skipped.
                iv->userAdd();
                return;
            }
        if (ZEVFrontToolButtons* t = tools())
            t->userAddDocuments();
        else
            userAdd(*s, false);
    };
    frontCommands["userAddDocuments"] = [s, tools](const Arg&) {
        if (ZEVFrontToolButtons* t = tools())
            t->userAddDocuments();
        else
            userAdd(*s, true);
    };
    frontCommands["userAddNewFolderWithItem"] = [s, tools](const Arg&) {
        if (ZEVFrontToolButtons* t = tools())
            t->userAddNewFolderWithItem(nullptr);
        else
            userAddNewFolderWithItem(*s);
    };
    // The calendar and the go-to panel toggles of the View menu.
    frontCommands["menuShowCalandar"] = [tools](const Arg&) {
        if (ZEVFrontToolButtons* t = tools())
            t->menuShowCalandar();
    };
    frontCommands["menuGoToPanel"] = [tools](const Arg&) {
        if (ZEVFrontToolButtons* t = tools())
            t->menuGoToPanel(true);
    };
    // The desk's Find Object: the selection list's search field, whichever panel has the keys.
    frontCommands["userFindObject"] = [front](const Arg&) {
        if (ZEVFrontViewerServices* f = front())
            f->menuInspectFind();
    };
    frontCommands["userFindInChannels"] = [front](const Arg&) {
        if (ZEVFrontViewerServices* f = front())
            f->userFindInChannels();
    };
    // The main menu's same-Space steps send no sender: they always keep to the Space.
    frontCommands["menuInspectPrevious"] = [front](const Arg& a) {
        // Only Kind::Nil passes false. Every other kind, None and Sender included, passes true.
        if (ZEVFrontViewerServices* f = front())
            f->menuInspectPrevious(a.kind != Arg::Kind::Nil);
    };
    frontCommands["menuInspectNext"] = [front](const Arg& a) {
        if (ZEVFrontViewerServices* f = front())
            f->menuInspectNext(a.kind != Arg::Kind::Nil);
    };
    // The View menu's per-mode Deselect All: that mode's selection only.
    const std::pair<const char*, int> deselections[] = {{"userDeselectAllIcons", ZEVFrontModeIcons},
                                                        {"userDeselectAllTitles", ZEVFrontModeTitles},
                                                        {"userDeselectAllFilters", ZEVFrontModeFilters},
                                                        {"userDeselectAllNodes", ZEVFrontModeLinks}};
    // Each entry clears only its mode's selection, then records the change in the history.
    for (const auto& [name, mode] : deselections)
        frontCommands[name] = [s, m = mode](const Arg&) {
            s->selections().deselectAllInFrontMode(m);
            s->addToHistory();
        };
    // Needs a front viewer in every case. The commands wrapped here for Add, the calendar, the
    // go-to panel, Find Object and Deselect All are claimed outright. The prefix test also claims
    // the plain userDeselectAll without asking the viewer. Everything else, userFindInChannels and
    // the inspect steps included, is enabled only if the viewer says it handles it.
    front_ = std::make_unique<TableReceiver>(std::move(frontCommands), [front](std::string_view c) {
        ZEVFrontViewerServices* f = front();
        return f && (isAddCommand(c) || c == "menuShowCalandar" || c == "menuGoToPanel" || c == "userFindObject" ||
                     c.starts_with("userDeselectAll") || f->handlesCommand(c));
    });

    // The ruler viewer's zooms.
    std::map<std::string, TableReceiver::Fn, std::less<>> zooms;
    // The zoom names are built from a family and a unit: 3 families by 8 units give 24 commands.
    // For example, "userZoom" + "Prev" + "Week" + "WithCurseur" gives userZoomPrevWeekWithCurseur,
    // which maps to ZEVZoomFamille::Prev and ZEVZoomUnite::Semaine.
    const std::vector<std::pair<const char*, ZEVZoomFamille>> familles = {
        {"This", ZEVZoomFamille::This}, {"Prev", ZEVZoomFamille::Prev}, {"Next", ZEVZoomFamille::Next}};
    const std::vector<std::pair<const char*, ZEVZoomUnite>> unites = {
        {"Minute", ZEVZoomUnite::Minute}, {"Hour", ZEVZoomUnite::Heure},       {"Day", ZEVZoomUnite::Jour},
        {"Week", ZEVZoomUnite::Semaine},  {"Month", ZEVZoomUnite::Mois},       {"Quarter", ZEVZoomUnite::Trimestre},
        {"6Months", ZEVZoomUnite::SixMois}, {"Year", ZEVZoomUnite::Annee}};
    for (const auto& [fn, f] : familles)
        for (const auto& [un, u] : unites) {
            const ZEVZoomFamille ff = f;
            const ZEVZoomUnite uu = u;
            // The cursor zoomed is the argument's curseur, passed on as it came.
            zooms[std::string("userZoom") + fn + un + "WithCurseur"] = [s, ff, uu](const Arg& a) {
                if (ZEVRulerViewer* r = rulerOf(*s))
                    r->userZoom(ff, uu, a.curseur);
            };
        }
    // The returned pointer converts to true only while a ZEVRulerViewer exists.
    rulerViewer_ = std::make_unique<TableReceiver>(std::move(zooms), [s](std::string_view) { return rulerOf(*s); });

    // The Now, Search and ruler items go to the view bar with the application object.
    // userPresetSaveHome goes to the ruler itself, but like the rest it is enabled only while the
    // bar exists.
    rulerBar_ = std::make_unique<TableReceiver>(
        std::map<std::string, TableReceiver::Fn, std::less<>>{
            {"menuNowCurseur", [s](const Arg&) { if (auto* b = barOf(*s)) b->menuNowCurseur(KELApplication::shared()); }},
            {"menuSearchCurseur",
             [s](const Arg&) { if (auto* b = barOf(*s)) b->menuSearchCurseur(KELApplication::shared()); }},
            {"menuRuler", [s](const Arg&) { if (auto* b = barOf(*s)) b->menuRuler(KELApplication::shared()); }},
            {"userPresetSaveHome", [s](const Arg&) { if (auto* r = rulerOf(*s)) r->menuPresetSaveHome(); }},
        },
        [s](std::string_view) { return barOf(*s) != nullptr; });

    // No predicate: close and miniaturize are always offered, and each does nothing while there is
    // no window.
    window_ = std::make_unique<TableReceiver>(std::map<std::string, TableReceiver::Fn, std::less<>>{
        {"close", [s](const Arg&) { if (s->spaceWindow()) s->spaceWindow()->close(); }},
        {"miniaturize", [s](const Arg&) { if (s->spaceWindow()) s->spaceWindow()->showMinimized(); }},
    });

    // The Channels inspector's navigation; it lives from the Space's start on.
    auto canaux = [s] { return dynamic_cast<ZEVChannelViewer*>(s->channelViewer()); };
    // Turns a ZEVChannelViewer method that takes no argument into a table function that does
    // nothing while the inspector is missing.
    auto commande = [canaux](void (ZEVChannelViewer::*f)()) {
        return [canaux, f](const Arg&) {
            if (ZEVChannelViewer* c = canaux())
                (c->*f)();
        };
    };
    // userChannelSelectInt goes through the viewer's own method. selectChannelInt goes straight to
    // the viewer's channel model with the same id.
    channel_ = std::make_unique<TableReceiver>(
        std::map<std::string, TableReceiver::Fn, std::less<>>{
            {"menuChannelUp", commande(&ZEVChannelViewer::menuChannelUp)},
            {"menuChannelDown", commande(&ZEVChannelViewer::menuChannelDown)},
            {"menuPreviousSpace", commande(&ZEVChannelViewer::menuPreviousSpace)},
            {"menuNextSpace", commande(&ZEVChannelViewer::menuNextSpace)},
            {"menuPreviousSpaceDistinct", commande(&ZEVChannelViewer::menuPreviousSpaceDistinct)},
            {"menuNextSpaceDistinct", commande(&ZEVChannelViewer::menuNextSpaceDistinct)},
            {"userChannelRename", commande(&ZEVChannelViewer::userChannelRename)},
            {"userSpaceRename", commande(&ZEVChannelViewer::userSpaceRename)},
            {"menuInspectAdd", commande(&ZEVChannelViewer::menuInspectAdd)},
            {"userSpaceAdd", commande(&ZEVChannelViewer::userSpaceAdd)},
            {"userChannelSelectInt",
             [canaux](const Arg& a) { if (ZEVChannelViewer* c = canaux()) c->userChannelSelectInt(KELId(a.value)); }},
            {"selectChannelInt",
             [canaux](const Arg& a) { if (ZEVChannelViewer* c = canaux()) c->channelModel().selectChannelInt(KELId(a.value)); }},
        },
        [canaux](std::string_view) { return canaux() != nullptr; });

    // No predicate: every Space command is always enabled, and each acts on the controller
    // directly.
    spaceReceiver_ = std::make_unique<TableReceiver>(std::map<std::string, TableReceiver::Fn, std::less<>>{
        {"setHomeChannelInt",
         [s](const Arg& a) {
             // A refused write keeps the old home Channel. The alert's detail is the controller's
             // text for that failure.
             if (const FileResult written = s->setHomeChannelInt(KELId(a.value)); !written)
                 ZEVAlert::ShowSimpleAlertWithMessage(
                     QStringLiteral("The home Channel could not be saved."),
                     s->refusedRoleText(written, QStringLiteral("the home Channel stays as it was")));
         }},
        {"setZevFolderChannelInt",
         [s](const Arg& a) {
             if (const FileResult written = s->setZevFolderChannelInt(KELId(a.value)); !written)
                 ZEVAlert::ShowSimpleAlertWithMessage(
                     QStringLiteral("The drop folder could not be bound to this Channel."),
                     s->refusedRoleText(written,
                                        QStringLiteral("the drop folder stays bound to the Channel it was bound to")));
         }},
        {"userChangePresetWithStampInt", [s](const Arg& a) { s->userChangePresetWithStampInt(KELId(a.value)); }},
        {"userChangePresetHome", [s](const Arg&) { s->userChangePresetHome(); }},
        {"userToggleFrontSpace", [s](const Arg&) { s->userToggleFrontSpace(); }},
        {"copyZevpUrlForItems", [s](const Arg& a) { s->copyZevpUrlForItems(a.items, a.flag); }},
        {"menuHistoryPrevious", [s](const Arg&) { s->menuHistoryPrevious(); }},
        {"menuHistoryNext", [s](const Arg&) { s->menuHistoryNext(); }},
        {"userDeleteHistory", [s](const Arg&) { s->userDeleteHistory(); }},
        {"menuActionImport", [s](const Arg&) { menuActionImport(*s); }},
    });

    // The application's own: Hide Others and Add Person stay out (the desktop lets no program
    // hide the others, and there is no person picker).
    std::map<std::string, TableReceiver::Fn, std::less<>> app;
    // Each application command exists only when its hook was given. A missing hook leaves its name
    // out of the table, so handlesCommand answers no and the item is disabled.
    if (hooks.showPreferences)
        app["showPreferences"] = [h = hooks.showPreferences](const Arg&) { h(); };
    if (hooks.showUserGuide)
        app["menuHelpShowUserGuide"] = [h = hooks.showUserGuide](const Arg&) { h(); };
    if (hooks.toggleMenuBar)
        app["menuToggleMacMenu"] = [h = hooks.toggleMenuBar](const Arg&) { h(); };
    if (hooks.exportAll)
        app["menuExport"] = [h = hooks.exportAll](const Arg&) { h(); };
    if (hooks.importAll)
        app["menuImport"] = [h = hooks.importAll](const Arg&) { h(); };
    if (hooks.uninstall)
        app["menuUninstall"] = [h = hooks.uninstall](const Arg&) { h(); };
    // KeyTime: Save, Save As and Add Step act on the current document and wait for one.
    ZEVKeyDocumentController* keyTime = hooks.keyTime;
    // The KeyTime commands exist only when a document controller was given.
    if (keyTime) {
        app["newKeyTimeDocument"] = [keyTime](const Arg&) { keyTime->newDocument(); };
        app["openKeyTimeDocument"] = [keyTime](const Arg&) { keyTime->openDocument(); };
        // Save and Save As act on whichever document is current when the item is chosen.
        app["saveKeyTimeDocument"] = [keyTime](const Arg&) { keyTime->saveDocument(keyTime->currentDocument()); };
        app["saveKeyTimeDocumentAs"] = [keyTime](const Arg&) { keyTime->saveDocumentAs(keyTime->currentDocument()); };
        app["keyTimeAddStep"] = [keyTime](const Arg&) { keyTime->addStep(); };
        // A given keyTimeAddStep hook replaces the controller's addStep entry set just above.
        if (hooks.keyTimeAddStep)
            app["keyTimeAddStep"] = [h = hooks.keyTimeAddStep](const Arg&) { h(); };
        // Start and Stop exists only with both the controller and its hook.
        if (hooks.keyTimeStartStop)
            app["keyTimeStartStop"] = [h = hooks.keyTimeStartStop](const Arg&) { h(); };
    }
    // Start KeyTime plays the current document, and Add Step is ignored while playback runs: the
    // items are off where they would do nothing.
    std::function<bool()> running = hooks.keyTimeRunning;
    application_ = std::make_unique<TableReceiver>(std::move(app), [keyTime, running](std::string_view c) {
        // The running hook is read at each query. Without one, playback counts as stopped.
        const bool playing = running && running();
        if (c == "saveKeyTimeDocument" || c == "saveKeyTimeDocumentAs")
            return keyTime && keyTime->currentDocument();
        if (c == "keyTimeAddStep")
            return keyTime && keyTime->currentDocument() && !playing;
        // Stays enabled while playing even with no current document, so that playback can still be
        // stopped.
        if (c == "keyTimeStartStop")
            return playing || (keyTime && keyTime->currentDocument());
        // Every other command of this table is enabled whenever it is in the table.
        return true;
    });
}

KELSpaceMenuHub::~KELSpaceMenuHub() = default;

KELMenuContextReceiver* KELSpaceMenuHub::contextViewer()
{
    // While the bar is missing, no receiver is handed out, even one made earlier.
    if (!space_.contextViewer())
        return nullptr;
    // Made the first time the bar exists, then kept.
    if (!context_)
        context_ = std::make_unique<ContextReceiver>(space_);
    return context_.get();
}

KELMenuReceiver* KELSpaceMenuHub::receiver(KELMenuReceiverKind kind)
{
    // A table is handed out only while its target exists, so the items of a missing part are
    // disabled. Window, Space and Application are always returned.
    switch (kind) {
    case KELMenuReceiverKind::Front:
        return space_.frontViewer() ? front_.get() : nullptr;
    case KELMenuReceiverKind::RulerViewer:
        return rulerOf(space_) ? rulerViewer_.get() : nullptr;
    case KELMenuReceiverKind::RulerBar:
        return barOf(space_) ? rulerBar_.get() : nullptr;
    case KELMenuReceiverKind::Window:
        return window_.get();
    case KELMenuReceiverKind::Space:
        return spaceReceiver_.get();
    case KELMenuReceiverKind::Application:
        return application_.get();
    case KELMenuReceiverKind::Channel:
        // Only the concrete ZEVChannelViewer counts as the Channels inspector.
        return dynamic_cast<ZEVChannelViewer*>(space_.channelViewer()) ? channel_.get() : nullptr;
    case KELMenuReceiverKind::Context:
        // The toggle bar answers through contextViewer().
        return nullptr;
    }
    // Reached only by a value outside the enum's named kinds.
    return nullptr;
}

KELICurseur* KELSpaceMenuHub::actifCurseur() { return space_.actifCurseur(); }
KELICurseur* KELSpaceMenuHub::nowCurseur() { return space_.nowCurseur(); }
KELICurseur* KELSpaceMenuHub::searchCurseur() { return space_.searchCurseur(); }
KELICurseur* KELSpaceMenuHub::tlCurseur() { return space_.tlCurseur(); }
QString KELSpaceMenuHub::nameForFrontMode(int mode)
{
    ZEVFrontViewerServices* f = space_.frontViewer();
    return f ? f->nameForFrontMode(mode) : QString();
}

// With no front viewer the mode reads as 0, the icons mode.
int KELSpaceMenuHub::frontMode() { return space_.frontViewer() ? space_.frontViewer()->frontMode() : 0; }
void KELSpaceMenuHub::menuBarWillTakeKeys()
{
    if (space_.frontViewer())
        space_.frontViewer()->userWillSwitchApp();
}
KELId KELSpaceMenuHub::homeChannelInt() { return space_.homeChannelInt(); }
KELId KELSpaceMenuHub::zevFolderChannelInt() { return space_.zevFolderChannelInt(); }

std::vector<KELI*> KELSpaceMenuHub::selectedItemsForCurrentChannel()
{
    // The selection is for the Channel that is current when the call is made.
    return space_.selections().selectedItemsForChannelInt(space_.currentChannelInt());
}

// The numbers follow frontMode(): 0 icons, 1 titles, 2 filters, 3 link nodes. Mode 4 and any other
// value give an empty list.
std::vector<KELI*> KELSpaceMenuHub::selectionForFrontMode(int mode)
{
    ZEVSelections& s = space_.selections();
    switch (mode) {
    case 0:
        return s.selectedIconItems();
    case 1:
        return s.selectedTitleItems();
    case 2:
        return s.selectedFilterItems();
    case 3:
        return s.selectedNodeItemSet();
    default:
        return {};
    }
}

std::vector<ZEVItemOption> KELSpaceMenuHub::visibleItemOptions()
{
    std::vector<ZEVItemOption> out;
    // Read from the active cursor's desk in the current front mode. With no desk the list is
    // empty.
    ZEVCursorDesk* desk = space_.deskForCurseur(space_.actifCurseur());
    if (!desk)
        return out;
    // Views without an Object are skipped, so the list may be shorter than the views shown.
    for (ZEVItemViewForDesks* v : desk->visibleItemViewsForMode(frontMode()))
        if (v && v->item())
            out.push_back(itemOptions(v->item()));
    return out;
}

bool KELSpaceMenuHub::isTitleEditing() { return space_.selections().isTitleEditing(); }

bool KELSpaceMenuHub::siNowItemExiste()
{
    // False when there is no Now desk viewer.
    ZEVDeskViewer* now = space_.deskViewerForCurseur(space_.nowCurseur());
    return now && now->siItemExiste();
}

bool KELSpaceMenuHub::siSelectAllOffered()
{
    // As the front layer's Select All goes: the text or the list holding the keys takes it, else
    // the active desk.
    ZEVSpaceWindow* w = space_.spaceWindow();
    QWidget* f = w ? w->focusWidget() : nullptr;
    // A text entry, or a widget whose parent is one, counts. A focus widget that is hidden counts
    // for nothing.
    if (f && f->isVisible() && (isTextEntry(f) || isTextEntry(f->parentWidget())))
        return true;
    // An empty list holding the keys takes Select All and selects nothing, whatever the desk holds.
    if (auto* list = f && f->isVisible() ? qobject_cast<QAbstractItemView*>(f) : nullptr)
        return list->model() && list->model()->rowCount(list->rootIndex()) > 0;
    // Only when nothing holding the keys takes Select All does the desk decide.
    return ZEVSiDeskObjectShown(space_);
}

bool KELSpaceMenuHub::siPasteOffered()
{
    ZEVSpaceWindow* w = space_.spaceWindow();
    QWidget* f = w ? w->focusWidget() : nullptr;
    // Focused text enables Paste even when the clipboard is empty.
    if (f && f->isVisible() && (isTextEntry(f) || isTextEntry(f->parentWidget())))
        return true;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // Any non-empty list of formats counts; the formats are not matched against what a desk
    // accepts.
    return data && !data->formats().isEmpty();
}

// The walk goes over the desk whoever holds the keys.
bool KELSpaceMenuHub::siSelectNextOffered() { return ZEVSiDeskObjectShown(space_); }

bool KELSpaceMenuHub::siSelectionExiste()
{
    // The Now desk is asked first, then the Search desk, each for the current front mode.
    const int mode = frontMode();
    ZEVDeskViewer* now = space_.deskViewerForCurseur(space_.nowCurseur());
    if (now && now->siSelectionExiste(mode))
        return true;
    ZEVDeskViewer* search = space_.deskViewerForCurseur(space_.searchCurseur());
    return search && search->siSelectionExiste(mode);
}

QString KELSpaceMenuHub::nowBackImageName()
{
    ZEVCursorDesk* now = space_.deskForCurseur(space_.nowCurseur());
    // Empty when there is no Now desk.
    return now ? QString::fromStdString(now->currentBackImageItemName()) : QString();
}

QIcon KELSpaceMenuHub::nowBackThumbnail(QAction* showingIt) { return ZEVNowBackThumbnail(space_, showingIt); }

bool KELSpaceMenuHub::siRulerButton()
{
    ZEVRulerViewbarServices* bar = barOf(space_);
    // Also false when the ruler or its bar is missing.
    return bar && bar->stateOfRulerButton();
}

bool KELSpaceMenuHub::siShowCalandar()
{
    ZEVFrontViewerServices* front = space_.frontViewer();
    return front && front->siShowCalandar();
}

bool KELSpaceMenuHub::siShowGoTo()
{
    ZEVFrontViewerServices* front = space_.frontViewer();
    return front && front->siGoToPanelVisible();
}

// With no front viewer these bars count as closed.
bool KELSpaceMenuHub::siTimebarClosed() { return !space_.frontViewer() || space_.frontViewer()->siTimebarClosed(); }
bool KELSpaceMenuHub::siTlineClosed() { return !space_.frontViewer() || space_.frontViewer()->siTlineClosed(); }
bool KELSpaceMenuHub::siTracksClosed() { return !space_.frontViewer() || space_.frontViewer()->siTracksClosed(); }
bool KELSpaceMenuHub::siToolbarClosed() { return !space_.frontViewer() || space_.frontViewer()->siToolbarClosed(); }
// Full screen is read from the window, full window from the front layer; each is false when that
// part is missing.
bool KELSpaceMenuHub::siFullScreen() { return space_.spaceWindow() && space_.spaceWindow()->siFullScreen(); }
bool KELSpaceMenuHub::siFullWindow() { return space_.frontViewer() && space_.frontViewer()->siFullWindow(); }
bool KELSpaceMenuHub::siFrontSpace() { return space_.siFrontSpace(); }
bool KELSpaceMenuHub::siShowDesktop() { return KELApplication::siShowDesktop(); }

bool KELSpaceMenuHub::siPresetWithStampInt(KELId stamp)
{
    // Only a stamp class that is the concrete ZEVStampClass can say a preset is stored. Any other
    // answers false.
    ZEVRulerViewer* ruler = rulerOf(space_);
    auto* stamps = ruler ? dynamic_cast<ZEVStampClass*>(ruler->stampClass()) : nullptr;
    return stamps && stamps->siPresetWithStampInt(stamp);
}

// The name and image need only the stamp service interface. Each is empty when there is no ruler.
QString KELSpaceMenuHub::presetNameWithStampInt(KELId stamp)
{
    ZEVRulerViewer* ruler = rulerOf(space_);
    ZEVStampServices* stamps = ruler ? ruler->stampClass() : nullptr;
    return stamps ? QString::fromStdString(stamps->nameWithStampInt(stamp)) : QString();
}

QIcon KELSpaceMenuHub::presetImageWithStampInt(KELId stamp)
{
    ZEVRulerViewer* ruler = rulerOf(space_);
    ZEVStampServices* stamps = ruler ? ruler->stampClass() : nullptr;
    return stamps ? ZEVRulerPresetButton::imageNamed(stamps->imageNameWithStampInt(stamp)) : QIcon();
}

// The state follows the cursor the preset would act on. With the ruler button set, it is the
// ruler's state. Otherwise it is the Now state when the active cursor is the Now cursor, and the
// Search state when it is not. With no stamp class the answer is 0, off.
int KELSpaceMenuHub::presetStateWithStampInt(KELId stamp)
{
    ZEVRulerViewer* ruler = rulerOf(space_);
    ZEVStampServices* stamps = ruler ? ruler->stampClass() : nullptr;
    if (!stamps)
        return 0;
    if (siRulerButton())
        return stamps->stateOfRulerPresetWithStampInt(stamp);
    if (space_.actifCurseur() == space_.nowCurseur())
        return stamps->stateOfNowPresetWithStampInt(stamp);
    return stamps->stateOfSearchPresetWithStampInt(stamp);
}

void KELSpaceMenuHub::majImageForEditionMenu(QMenu* menu)
{
    if (ZEVFrontViewerServices* f = space_.frontViewer())
        f->majImageForEditionMenu1(menu);
}

// The first inspector holding the keys sets the items and the front layer is not asked. The front
// layer sets them only when no inspector holds the keys.
void KELSpaceMenuHub::updateMenuObject(QMenu* menu)
{
    for (ZEVEntityViewer* v : space_.entityViewerSet())
        if (v->siFirstResponder()) {
            v->updateMenuObject(menu);
            return;
        }
    if (ZEVFrontViewerServices* front = space_.frontViewer())
        front->updateMenuObject(menu);
}

// The focused inspector's answer is final, even when it is false.
bool KELSpaceMenuHub::siRemoveOffered()
{
    for (ZEVEntityViewer* v : space_.entityViewerSet())
        if (v->siFirstResponder())
            return v->siRemoveOffered();
    ZEVFrontViewerServices* front = space_.frontViewer();
    return front && front->siRemoveOffered();
}

// This, and the animate, step and swap queries below, are answered only by the concrete
// ZEVFrontViewer; any other front viewer gives false.
bool KELSpaceMenuHub::siStackOffered()
{
    auto* front = dynamic_cast<ZEVFrontViewer*>(space_.frontViewer());
    return front && front->siStackOffert();
}

bool KELSpaceMenuHub::siAnimateOffered()
{
    auto* front = dynamic_cast<ZEVFrontViewer*>(space_.frontViewer());
    return front && front->siAnimateOffert();
}

bool KELSpaceMenuHub::siStepOffered(bool previous, bool sameSpace)
{
    auto* front = dynamic_cast<ZEVFrontViewer*>(space_.frontViewer());
    // sameSpace picks the inspect step within the Space; otherwise it is the goto step through the
    // Channel.
    return front && (sameSpace ? front->siInspectStepOffert(previous) : front->siGotoStepOffert(previous));
}

bool KELSpaceMenuHub::siNextSpaceOffered() { return space_.siNextSpaceOffert(); }

bool KELSpaceMenuHub::siPreviousSpaceOffered() { return space_.siPreviousSpaceOffert(); }

// Back needs more than one mark, and Forward needs the stroll index above 0. For example, with 3
// marks and index 0, Back is offered and Forward is not.
bool KELSpaceMenuHub::siHistoryStepOffered(bool back)
{
    auto* history = dynamic_cast<ZEVMarkHistoryViewer*>(space_.markHistoryViewer());
    if (!history)
        return false;
    // A newer place than the one shown is there only within the stroll's panel.
    return back ? history->markObjects().size() > 1 : history->scannIndex() > 0;
}

bool KELSpaceMenuHub::siChannelStepOffered(bool up)
{
    auto* channels = dynamic_cast<ZEVChannelViewer*>(space_.channelViewer());
    // Up is passed as -1 and down as +1, a step through the Channel list.
    return channels && channels->siChannelStepOffert(up ? -1 : 1);
}

bool KELSpaceMenuHub::siSwapOffered(int mode)
{
    auto* front = dynamic_cast<ZEVFrontViewer*>(space_.frontViewer());
    // A negative mode asks for the plain Swap, with the second argument true. Modes 0 to 3 ask for
    // that mode's swap.
    return front && front->siSwapOffert(mode, mode < 0);
}

bool KELSpaceMenuHub::updateMenuEdit(QMenu* menu)
{
    // The first inspector holding the keys words the items, then the front layer gives them
    // images. True tells the caller that the images are already set.
    for (ZEVEntityViewer* v : space_.entityViewerSet())
        if (v->siFirstResponder()) {
            v->updateMenuEdit(menu);
            if (ZEVFrontViewerServices* f = space_.frontViewer())
                f->majImageForEditionMenu2(menu);
            return true;
        }
    // Without a panel holding the keys, the Icons panel, while it shows, words the items for the
    // desk's selection; the caller then gives them the desk's images.
    if (ZEVContextViewerServices* context = space_.contextViewer(); context && context->isShowedEntityWithInt(2000003))
        if (ZEVEntityViewer* icons = space_.viewerForEntityClassName("ZEVIconViewer"))
            icons->updateMenuEdit(menu);
    // False even when the Icons panel worded the items, because the images are still left to the
    // caller.
    return false;
}

void KELSpaceMenuHub::updateMenuMacForCurrentMode()
{
    // The front layer is handed its own current mode.
    if (ZEVFrontViewerServices* front = space_.frontViewer())
        front->updateMenuMacForMode(front->frontMode());
}

void KELSpaceMenuHub::fillOpenWith(QMenu* menu)
{
    // The Objects the Object menu acts on.
    std::vector<KELI*> items;
    // The same views as visibleItemOptions: the active cursor's desk in the current front mode.
    // With no desk the list is empty, and the menu is still cleared and rebuilt.
    if (ZEVCursorDesk* desk = space_.deskForCurseur(space_.actifCurseur()))
        for (ZEVItemViewForDesks* v : desk->visibleItemViewsForMode(frontMode()))
            if (v && v->item())
                items.push_back(v->item());
    fillOpenWithMenu(menu, space_, items);
}

namespace {

// The picture a person knows a program by: its entry's own icon, a file named by its path or a
// name of the theme; a program that names none, or one that cannot be found, gets the drawing of
// a program, so that no item stands without one and the others are still told apart.
QIcon applicationIcon(const Application& app)
{
    const QString& name = app.iconName;
    if (QDir::isAbsolutePath(name)) {
        // Only a plain file is read: an icon path may name a pipe or a file of /proc.
        if (siPlainFile(name)) {
            // A file that does not load as an image falls through to the generic program drawing.
            const QImage own(name);
            if (!own.isNull())
                return QIcon(QPixmap::fromImage(own));
        }
    } else if (!name.isEmpty()) {
        installIconThemeFallback();
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    // Reached for an empty name, an absolute path that is not a readable image, or a theme name
    // the theme lacks.
    return iconForFileType(QStringLiteral("app"));
}

} // namespace

// The menu is emptied and rebuilt on every call. A null menu is left alone.
void fillOpenWithMenu(QMenu* menu, ZEVSpaceController& space, const std::vector<KELI*>& items)
{
    if (!menu)
        return;
    for (QAction* a : menu->actions()) {
        menu->removeAction(a);
        // The old items are removed and scheduled for deletion, so repeated openings do not pile
        // items up.
        a->deleteLater();
    }
    // Each Object as the registry sees it.
    QList<OpenWithSubject> subjects;
    QList<QUrl> urls;
    ZEVItemClass* itemClass = space.itemClassForCurseur(space.actifCurseur());
    // With no item class for the active cursor, no subjects are made and the menu gets only
    // <None>.
    if (itemClass)
        for (KELI* item : items) {
            if (!item)
                continue;
            // An Object without a type gets the empty type, which matches none of the kinds below.
            const std::string type = itemClass->itemTypeForItem(item).value_or(std::string());
            ZEVItemData* store = ZEVItemDataChannels::ItemDataForChannelInt(item->channelInt());
            // The store of the Object's own Channel is used, and the current store when that
            // Channel has none.
            QString file = (store ? *store : ZEVItemData::Current()).fileUrlForItem(item);
            // A file: URL becomes a local path; any other string stays as it is.
            if (file.startsWith(QLatin1String("file:")))
                file = QUrl(file).toLocalFile();
            OpenWithSubject subject;
            // file and http become File, ABPerson becomes Contact, and message becomes Mail. Any
            // other type keeps the subject's default kind.
            if (type == "file" || type == "http")
                subject.kind = OpenWithSubject::Kind::File;
            else if (type == "ABPerson")
                subject.kind = OpenWithSubject::Kind::Contact;
            else if (type == "message")
                subject.kind = OpenWithSubject::Kind::Mail;
            // A subject of kind Other carries no path, and so adds no URL to open.
            subject.path = subject.kind == OpenWithSubject::Kind::Other ? QString() : file;
            subjects.push_back(subject);
            if (!subject.path.isEmpty())
                urls.push_back(QUrl::fromLocalFile(subject.path));
        }
    // With no subjects the registry is not asked, and the menu is built empty.
    const OpenWithMenu built = subjects.isEmpty() ? OpenWithMenu() : AppRegistry().openWith(subjects);
    // Each item captures the URL list as it stands at this build.
    auto add = [menu, urls](const OpenWithChoice& choice, const QString& title) {
        QAction* a = menu->addAction(applicationIcon(choice.application), menuText(title));
        // The item keeps its own application and files: a later build cannot change what it opens.
        const Application app = choice.application;
        QObject::connect(a, &QAction::triggered, menu, [app, urls] {
            QString error;
            // On failure the item beeps, logs, and shows an alert naming the program and the file,
            // or the count when there are several. For example, with two URLs the alert says the
            // program could not open the 2 files chosen.
            if (!AppRegistry::open(app, urls, &error)) {
                Sound::shared().beep();
                logFormat("KELApplication openWith: %s could not open the files (%s)", qUtf8Printable(app.id),
                          qUtf8Printable(error));
                // The beep alone would not say which program failed, nor what to do.
                const QString what =
                    urls.size() == 1
                        ? QStringLiteral("\u201c%1\u201d").arg(QFileInfo(urls.front().toLocalFile()).fileName())
                        : QStringLiteral("the %1 files chosen").arg(urls.size());
                ZEVAlert::ShowSimpleAlertWithMessage(
                    QStringLiteral("\u201c%1\u201d could not open %2.").arg(app.name, what),
                    QStringLiteral("The program could not be started (%1). Check that it is installed, or choose "
                                   "another one.")
                        .arg(error));
            }
        });
    };
    // The default choice, when there is one, comes first, titled with "(default)", with a
    // separator below it.
    if (built.defaultChoice) {
        add(*built.defaultChoice, QStringLiteral("%1 (default)").arg(built.defaultChoice->title));
        menu->addSeparator();
    }
    // Then every choice the registry lists, each under its own title.
    for (const OpenWithChoice& c : built.choices)
        add(c, c.title);
    // Below the default too: no other application serves every Object.
    if (built.choices.isEmpty())
        menu->addAction(QStringLiteral("<None>"))->setEnabled(false);
}

} // namespace tallomer
