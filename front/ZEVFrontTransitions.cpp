/*
 * Runs Space transitions as a chain of numbered stages. Each entry point builds a
 * ZEVSpaceTransition of one kind and passes it to cleanAll. cleanAll installs the input filter,
 * gathers the Objects and background the kind keeps, and closes the Go To panel, calendar and
 * preview. cleanAllStage then steps from stage 0 to stage 6, through Scheduler calls keyed to the
 * front viewer. Stage 1 takes the moment T and makes every write in one KELServeurDeLiens act
 * through storeTransition. unstored_ holds the request until stage 1 or storeBeforeQuit writes it.
 * Each chain of stages ends in stopSpaceEventMonitor, which removes the filter.
 */
#include "front/ZEVFrontTransitions.h"

#include "front/ZEVFrontViewer.h"

#include "front/ZEVFrontGoToPanel.h"
#include "front/ZEVFrontSelectionView.h"
#include "front/ZEVFrontToolButtons.h"
#include "desk/model/ZEVDeskClass.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "engine/KELServeurDeLiens.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "inspectors/channels/ZEVChannelClass.h"
#include "inspectors/channels/ZEVChannelViewer.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "desk/model/ZEVModelSupport.h"
#include "platform/sound/Sound.h"
#include "runtime/Log.h"
#include "runtime/Scheduler.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVAlert.h"
#include "widgets/ZEVButton.h"

#include <algorithm>
#include <utility>

namespace tallomer {

namespace {

// Stage 2 checks this stamp's Now preset state to decide whether to ask for the home time and wait
// for it.
constexpr KELId kHomeStamp = 2000009;
using K = ZEVTransitionKind;
using D = ZEVTransitionDelays;

// Gives the Scheduler key for each stage, so a pending stage can be cancelled by name;
// storeBeforeQuit cancels stages 0 and 1. The stage must lie in 0..7.
const char* stageName(int stage)
{
    // Indexed directly by stage number.
    static const char* const names[] = {"_cleanAll_0", "_cleanAll_1", "_cleanAll_2", "_cleanAll_3",
                                        "_cleanAll_4", "_cleanAll_5", "_cleanAll_6", "_cleanAll_7"};
    return names[stage];
}

} // namespace

ZEVFrontTransitions::ZEVFrontTransitions(ZEVFrontViewer& front, ZEVSpaceController& space)
    : front_(front), space_(space)
{
}

ZEVFrontTransitions::~ZEVFrontTransitions() = default;

// ---- entry points ----

void ZEVFrontTransitions::setCleanButtonState(int state)
{
    // Does nothing when there is no toolbar or it has no such button.
    if (ZEVButton* b = front_.toolbar() ? front_.toolbar()->button(QStringLiteral("btnDeskClean")) : nullptr)
        b->setState(state);
}

void ZEVFrontTransitions::userSpaceStartHome()
{
    ZEVRulerViewerServices* r = space_.rulerViewer();
    // While the ruler refuses a move, the start waits and retries every D::kRetry. Clearing
    // siCleanAll makes the desk's double click ask for no further start meanwhile.
    // stopSpaceEventMonitor sets it back when a run ends. With no ruler at all, the start goes
    // ahead at once.
    if (r && !r->siAccepteDeplacement()) {
        front_.setSiCleanAll(false);
        Scheduler::shared().perform(&front_, "userSpaceStartHome", D::kRetry, [this] { userSpaceStartHome(); });
        return;
    }
    cleanAll(ZEVSpaceTransition(K::StartHome));
}

void ZEVFrontTransitions::userSpaceStart()
{
    ZEVRulerViewerServices* r = space_.rulerViewer();
    // Same wait-and-retry as userSpaceStartHome.
    if (r && !r->siAccepteDeplacement()) {
        front_.setSiCleanAll(false);
        Scheduler::shared().perform(&front_, "userSpaceStart", D::kRetry, [this] { userSpaceStart(); });
        return;
    }
    cleanAll(ZEVSpaceTransition(K::Start));
}

void ZEVFrontTransitions::userSpaceCleanAll()
{
    ZEVRulerViewerServices* r = space_.rulerViewer();
    // Unlike the start kinds, the clean kinds need a ruler and do not wait for it: the press is
    // refused with a beep.
    if (!r || !r->siAccepteDeplacement()) {
        Sound::shared().beep();
        return;
    }
    // The button shows on only while the modal question is open. On Yes it stays off during the
    // run; stage 5 turns it off again anyway.
    setCleanButtonState(1);
    const bool yes = ZEVAlert::ShowYesNoAlertWithTitle(
        QStringLiteral("Space"), QStringLiteral("Clean All"),
        QStringLiteral("All Objects will be Released. Do you really want to continue?"));
    setCleanButtonState(0);
    if (yes)
        cleanAll(ZEVSpaceTransition(K::CleanAll));
}

void ZEVFrontTransitions::userSpaceCleanAndRecall()
{
    ZEVRulerViewerServices* r = space_.rulerViewer();
    if (!r || !r->siAccepteDeplacement()) {
        Sound::shared().beep();
        return;
    }
    // The button stays on until stage 5 or abandon turns it off.
    setCleanButtonState(1);
    cleanAll(ZEVSpaceTransition(K::CleanAndRecall));
}

void ZEVFrontTransitions::userSpaceCleanAndRecallBack()
{
    ZEVRulerViewerServices* r = space_.rulerViewer();
    if (!r || !r->siAccepteDeplacement()) {
        Sound::shared().beep();
        return;
    }
    setCleanButtonState(1);
    cleanAll(ZEVSpaceTransition(K::CleanAndRecallBack));
}

void ZEVFrontTransitions::userSpaceCleanAndReplace()
{
    ZEVRulerViewerServices* r = space_.rulerViewer();
    if (!r || !r->siAccepteDeplacement()) {
        Sound::shared().beep();
        return;
    }
    setCleanButtonState(1);
    // The channel viewer is told before the question. On No it gets the matching
    // userDidCleanAndReplace here. On Yes it is told again, and stage 5 or abandon sends the
    // closing call.
    ZEVChannelViewerServices* channels = space_.channelViewerServices();
    if (channels)
        channels->userWillCleanAndReplace();
    const bool yes = ZEVAlert::ShowYesNoAlertWithTitle(
        QStringLiteral("Space"), QStringLiteral("Clean & Replace"),
        QStringLiteral("These Objects and background will replace those of the \"Now Cursor\".\n"
                       "Do you really want to continue?"));
    if (!yes) {
        setCleanButtonState(0);
        if (channels)
            channels->userDidCleanAndReplace();
        return;
    }
    if (channels)
        channels->userWillCleanAndReplace();
    cleanAll(ZEVSpaceTransition(K::CleanAndReplace));
}

void ZEVFrontTransitions::newSpaceWithBackground(std::function<bool(ZEVFrontViewerServices::NewBackground&)> make,
                                                 std::function<void(bool stored)> done)
{
    // make is not called here but stored in the transition. The background is then created inside
    // storeTransition's act, before any other write. A null make, or make returning false, makes
    // the store fail with nothing written.
    ZEVSpaceTransition t(K::NewSpace);
    t.make = [make = std::move(make)](ZEVSpaceTransition& self) {
        ZEVFrontViewerServices::NewBackground back;
        if (!make || !make(back))
            return false;
        // Copies the created background into the transition, where storeTransition's background
        // step finds it.
        self.backImageItem = back.image;
        self.backColorItem = back.color;
        self.backScaleMot = back.scaleMot;
        return true;
    };
    t.done = std::move(done);
    // Mixed state marks a run that no question preceded.
    setCleanButtonState(kZEVStateMixed);
    cleanAll(t);
}

// ---- the run ----

void ZEVFrontTransitions::cleanAll(const ZEVSpaceTransition& request)
{
    // A run is already going, because the filter exists only during a run. The new request is
    // refused, and its done hears false at once.
    if (inputFilter_) {
        if (request.done)
            request.done(false);
        return;
    }
    // The filter's existence is the running flag (siRunning). It is built with one callback that
    // calls front_.cmdTab() and one that beeps.
    inputFilter_ = std::make_unique<ZEVTransitionInputFilter>([this] { front_.cmdTab(); },
                                                                    [] { Sound::shared().beep(); });
    // Shared so that the scheduled stage lambdas keep the transition alive between stages.
    // unstored_ shares it so that a quit before stage 1 can still store it.
    auto t = std::make_shared<ZEVSpaceTransition>(request);
    unstored_ = t;
    KELICurseur* now = space_.nowCurseur();
    KELICurseur* search = space_.searchCurseur();
    // When the ruler button's state is on, the headers' menu for whichever cursor is active is
    // invoked.
    if (front_.headers() && front_.headers()->stateOfRulerButton()) {
        if (space_.actifCurseur() == now)
            front_.headers()->menuNowCurseur();
        else
            front_.headers()->menuSearchCurseur();
    }
    ZEVDeskViewer* nowDesk = space_.deskViewerForCurseur(now);
    ZEVDeskViewer* searchDesk = space_.deskViewerForCurseur(search);
    // Only mode-selected Objects that either desk currently shows a view for are kept.
    if (t->kind == K::CleanAndRecall || t->kind == K::CleanAndRecallBack) {
        // The selection of the mode, kept when a desk shows it.
        for (KELI* o : front_.modeSelectionItems())
            if ((nowDesk && nowDesk->itemViewForItem(o)) || (searchDesk && searchDesk->itemViewForItem(o)))
                t->items.push_back(o);
    } else if (t->kind == K::CleanAndReplace) {
        // Clean & Replace keeps every Object on the Search cursor's desk.
        if (ZEVDeskClass* dc = space_.deskClassForCurseur(search))
            t->items = dc->itemsForIconViewerRelation();
    }
    // The Search desk's background is read now, before later stages switch cursors or modes.
    // storeTransition applies it when the kind takes a background.
    if ((t->kind == K::CleanAndRecallBack || t->kind == K::CleanAndReplace) && searchDesk) {
        t->backImageItem = searchDesk->currentBackImageItem();
        t->backColorItem = searchDesk->currentBackColorItem();
        t->backScaleMot = searchDesk->currentBackScaleMot();
    }
    // The Go To panel is hidden, and the calendar cleared, before any stage runs.
    if (ZEVFrontGoToPanel* goTo = front_.tools() ? front_.tools()->goToPanel() : nullptr; goTo && goTo->isVisible())
        goTo->hide(); // its button goes off as it hides
    if (front_.siShowCalandar())
        front_.setSiShowCalandar(false);
    // With the preview shown, stage 0 waits D::kQuickLook for it to order out. That pending stage
    // is keyed stageName(0), which storeBeforeQuit cancels.
    if (front_.siShowQLPanel()) {
        if (ZEVSpaceWindow* w = space_.spaceWindow())
            w->orderOutPreviewPanel();
        Scheduler::shared().perform(&front_, stageName(0), D::kQuickLook, [this, t] { cleanAllStage(0, t); });
        return;
    }
    cleanAllStage(0, t);
}

void ZEVFrontTransitions::stopSpaceEventMonitor()
{
    // Destroying the filter ends siRunning. Setting siCleanAll to true lets the desk's double
    // click start again.
    inputFilter_.reset();
    front_.setSiCleanAll(true);
    space_.majWindowTitle();
}

void ZEVFrontTransitions::closePanels(bool channelsToo, int* closed)
{
    // Channel viewers are skipped unless channelsToo is set. closed counts the panels cancelled,
    // so stage 0 can wait only when it closed something.
    for (ZEVInspectViewer* iv : front_.frontPanelViewers()) {
        if (!channelsToo && dynamic_cast<ZEVChannelViewer*>(iv))
            continue;
        iv->buttonInspectCancel();
        if (closed)
            ++*closed;
    }
}

bool ZEVFrontTransitions::storeTransition(ZEVSpaceTransition& t)
{
    KELICurseur* now = space_.nowCurseur();
    KELICurseur* search = space_.searchCurseur();
    // The new Space begins on the active cursor, the Now cursor when the Search cursor hands over.
    KELICurseur* a = space_.actifCurseur();
    // Every kind but NewSpace begins on the Now cursor when the Search cursor is active.
    if (t.kind != K::NewSpace && a == search)
        a = now;
    // Snapshot of the refused-writes counter. Any write refused inside the act makes the two
    // counts differ, and the store reports not stored.
    const std::uint64_t refusees = KELServeurDeLiens::EcrituresRefusees();
    {
        // The new Space's background and listing, the Objects it keeps and those it lets go, in
        // one act: a full disk that cut it short would leave a new Space with the old Space's
        // Objects, or the Objects gone with no new Space begun.
        const KELServeurDeLiens::Acte acte(0);
        // If the act cannot start, or make fails, the store returns before done is called. The
        // caller's abandon then reports the failure.
        if (!acte.complet())
            return false;
        if (t.make && !t.make(t))
            return false;
        // Each kept Object gets a view: the active desk's view, or else one added on the Now desk.
        // Its icon is updated, or recalled, at T. Every other Now icon is released at T. Example:
        // the Now desk holds A, B and C, and t.items is {B}. Released becomes {A, C}, and B is
        // kept at its view's position.
        if (t.keepsObjects()) {
            ZEVDeskClass* nowClass = space_.deskClassForCurseur(now);
            ZEVDeskViewer* nowDesk = space_.deskViewerForCurseur(now);
            ZEVDeskViewer* actifDesk = space_.deskViewerForCurseur(space_.actifCurseur());
            ZEVItemViewer* nowItems = space_.itemViewerForCurseur(now);
            if (nowClass && nowDesk && nowItems) {
                // Removes the kept items from the Now desk's list, leaving only those to release.
                std::vector<KELI*> released = nowClass->itemsForIconViewerRelation();
                released.erase(std::remove_if(released.begin(), released.end(),
                                              [&](KELI* o) {
                                                  return std::find(t.items.begin(), t.items.end(), o) !=
                                                         t.items.end();
                                              }),
                               released.end());
                for (KELI* o : t.items) {
                    ZEVItemViewForDesks* v = actifDesk ? actifDesk->itemViewForItem(o) : nullptr;
                    if (!v)
                        v = nowDesk->ajouterItemViewAvecItem(o);
                    // An Object with no view on either desk is neither kept nor released.
                    if (!v)
                        continue;
                    // Kept where its view stands, from T on.
                    if (nowClass->siIconExisteForItem(o))
                        nowClass->updatePosition(v->iconPosition(), nowClass->rectCurseurForItem(o), o, t.T);
                    else
                        nowClass->recallIconForItem(o, t.T, v->iconPosition(), nowClass->rectCurseurForItem(o));
                }
                nowItems->userReleaseIconForItems(released, t.T);
            }
        } else if (t.kind == K::NewSpace) {
            // NewSpace keeps nothing: every icon of the cursor the Space begins on is released at
            // T.
            ZEVDeskClass* dc = space_.deskClassForCurseur(a);
            if (ZEVItemViewer* iv = space_.itemViewerForCurseur(a); iv && dc)
                iv->userReleaseIconForItems(dc->itemsForIconViewerRelation(), t.T);
        }
        // The Channel listed from T on the cursor the Space begins on.
        if (auto* cv = dynamic_cast<ZEVChannelViewer*>(space_.channelViewer()))
            if (KELI* channel = cv->channelModel().currentChannel())
                cv->channelModel().recallChannel(channel, t.T, a);
        // Kinds with option 2 or more write a background at T. Kinds that take a background use
        // the one captured in the transition. The others write the desk's current background again
        // from T. A null scale passes 0.
        if (ZEVDeskViewer* dv = space_.deskViewerForCurseur(a); dv && t.option() >= 2) {
            KELI* image = t.takesBackground() ? t.backImageItem : dv->currentBackImageItem();
            KELI* color = t.takesBackground() ? t.backColorItem : dv->currentBackColorItem();
            KELI* scale = t.takesBackground() ? t.backScaleMot : dv->currentBackScaleMot();
            dv->userChangeBackWithImageItem(image, color, scale ? scale->idInt() : 0, t.T);
        }
        // Clean All: released at T, where the new Space begins, so that none of the old Objects
        // lingers in it.
        if (t.kind == K::CleanAll)
            if (ZEVItemViewer* iv = space_.itemViewerForCurseur(now))
                if (ZEVDeskClass* dc = space_.deskClassForCurseur(now))
                    iv->userReleaseIconForItems(dc->itemsForIconViewerRelation(), t.T);
    }
    // The result is true only when no write was refused during the act.
    const bool stored = KELServeurDeLiens::EcrituresRefusees() == refusees;
    // done is cleared before it is called, so it runs at most once, even if abandon later looks at
    // it.
    if (t.done)
        std::exchange(t.done, nullptr)(stored);
    return stored;
}

// T is the Now cursor's present. For NewSpace, the active cursor's present overrides it. If a
// cursor is missing, T keeps whatever it held.
void ZEVFrontTransitions::takeMoment(ZEVSpaceTransition& t) const
{
    if (KELICurseur* now = space_.nowCurseur())
        t.T = now->now();
    if (t.kind == K::NewSpace)
        if (KELICurseur* a = space_.actifCurseur())
            t.T = a->now();
}

void ZEVFrontTransitions::storeBeforeQuit()
{
    // The request is taken out, so a second call, or a later stage 1, finds nothing left to store.
    const std::shared_ptr<ZEVSpaceTransition> t = std::move(unstored_);
    unstored_.reset();
    // Nothing was asked, or there is no Now cursor. Otherwise the pending stages 0 and 1 are
    // cancelled, so the stored run cannot resume afterwards.
    if (!t || !space_.nowCurseur())
        return;
    // The user was told nothing of the wait: Yes to Clean All, or Create, was the last word.
    for (int stage : {0, 1})
        Scheduler::shared().cancel(&front_, stageName(stage));
    // Stores directly, without the stage chain. done hears the result from storeTransition.
    takeMoment(*t);
    if (!storeTransition(*t))
        logFormat("ZEVFrontTransitions: the store kept none of transition %d asked before the quit", t->option());
}

void ZEVFrontTransitions::abandon(ZEVSpaceTransition& t)
{
    // Reached only from stage 1, when the store failed for a non-start kind.
    logFormat("ZEVFrontTransitions: the store kept none of transition %d; it stops", t.option());
    if (t.done)
        std::exchange(t.done, nullptr)(false);
    // Memory follows the store again: the desks show the Objects and background it still has.
    for (KELICurseur* c : {space_.nowCurseur(), space_.searchCurseur()})
        deskmodel::relancer(c);
    front_.displayAllInspectView();
    setCleanButtonState(0);
    if (ZEVChannelViewerServices* channels = space_.channelViewerServices())
        channels->userDidCleanAndReplace();
    stopSpaceEventMonitor();
}

void ZEVFrontTransitions::cleanAllStage(int stage, std::shared_ptr<ZEVSpaceTransition> t)
{
    // A zero delay runs the next stage at once, on this call's stack. A positive delay schedules
    // it under that stage's key, with t captured to keep it alive.
    auto next = [this, t](int s, double delay) {
        if (delay <= 0)
            cleanAllStage(s, t);
        else
            Scheduler::shared().perform(&front_, stageName(s), delay, [this, t, s] { cleanAllStage(s, t); });
    };
    KELICurseur* now = space_.nowCurseur();
    KELICurseur* search = space_.searchCurseur();
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    // With no Now cursor or no ruler, the run ends: the request is dropped and done hears false.
    if (!now || !ruler) {
        unstored_.reset();
        if (t->done)
            std::exchange(t->done, nullptr)(false);
        stopSpaceEventMonitor();
        return;
    }
    switch (stage) {
    case 0: {
        int closed = 0;
        // Cancels the open non-channel panels. Stage 1 waits D::kPanelsClosed only if at least one
        // was open.
        closePanels(false, &closed);
        next(1, closed > 0 ? D::kPanelsClosed : 0);
        return;
    }
    case 1: {
        // Cleared before storing, so storeBeforeQuit cannot write the same transition a second
        // time.
        unstored_.reset();
        takeMoment(*t);
        // The start kinds store only the Channel's listing: without it they still take the
        // window home.
        if (!storeTransition(*t) && !t->starts()) {
            abandon(*t);
            return;
        }
        // With the Search cursor active, the ruler switches to Now, and stage 2 waits
        // D::kCursorSwitch for it.
        if (t->kind == K::NewSpace || space_.actifCurseur() != search) {
            next(2, 0);
        } else {
            ruler->userChangeActifCurseur(now);
            next(2, D::kCursorSwitch);
        }
        return;
    }
    case 2: {
        KELICurseur* a = space_.actifCurseur();
        // The Search cursor's time window closes to its date.
        if (search && ruler->siAccepteDeplacement()) {
            // Inside one move of the Search cursor, its in and out context are set to zero. Then
            // the move target goes back to the cursor that was active.
            ruler->setCurseurEnDeplacement(search);
            if (ruler->userInitieDeplacementCurseur()) {
                ruler->userPlaceContexteInToZero();
                ruler->userPlaceContexteOutToZero();
                ruler->userTermineDeplacementCurseur();
            }
            ruler->setCurseurEnDeplacement(a);
        }
        ZEVStampServices* presets = ruler->stampClass();
        // Unless that stamp's Now preset is in state 1, the home time is asked for, and stage 3
        // waits D::kHomeTime.
        if (presets && presets->stateOfNowPresetWithStampInt(kHomeStamp) != 1) {
            front_.menuHomeTime();
            next(3, D::kHomeTime);
        } else {
            next(3, 0);
        }
        return;
    }
    case 3:
        // Switches to Icons mode if needed and waits D::kModeSwitch.
        if (front_.currentFrontMode() == ZEVFrontModeIcons) {
            next(4, 0);
        } else {
            front_.modeSwitch(ZEVFrontModeIcons, false);
            next(4, D::kModeSwitch);
        }
        return;
    case 4: {
        double wait = D::kDeselect;
        UserDefaultsController* d = front_.headers() ? front_.headers()->defaults() : nullptr;
        // With tracks shown, the wait grows with the selection view's height above the toolbar
        // height. Example: 600 against 100 adds 500/200 = 2.5 s to D::kDeselect.
        if (d && d->values(QStringLiteral("ZEVShowTracks")).toBool() && front_.selectionView())
            wait += std::max(0.0, front_.selectionView()->height() - front_.headerLayout().toolbarHeight()) / 200.0;
        ZEVSelections& sel = space_.selections();
        sel.deselectAllNodes();
        sel.deselectAllFilters();
        sel.deselectAllTitles();
        sel.deselectAllIcons();
        next(5, wait);
        return;
    }
    case 5:
        setCleanButtonState(0);
        if (ZEVChannelViewerServices* channels = space_.channelViewerServices())
            channels->userDidCleanAndReplace();
        // Kinds that end here never close header views or reset the display.
        if (t->endsAtStage5()) {
            stopSpaceEventMonitor();
            return;
        }
        // Stage 6 waits for the header layout's animation plus D::kAfterHeaders.
        if (front_.siAllHeaderViewsClosed()) {
            next(6, 0);
        } else {
            front_.closeAllHeaderViews();
            next(6, front_.headerLayout().duration() + D::kAfterHeaders);
        }
        return;
    case 6:
        // Start kinds turn link display off, and StartHome goes back to the home channel. All
        // panels, channels included, close. The Search cursor is placed on the Now cursor's
        // present.
        if (t->starts()) {
            if (space_.displayOptions().siShowLinks())
                if (UserDefaultsController* d = front_.headers() ? front_.headers()->defaults() : nullptr) {
                    d->setValue(QStringLiteral("ZEVShowLinksForAllIcons"), false);
                    d->setValue(QStringLiteral("ZEVShowLinksForSelectedIcons"), false);
                }
            if (t->kind == K::StartHome && space_.currentChannelInt() != space_.homeChannelInt())
                if (ZEVChannelClassServices* channels = space_.channelClass())
                    channels->selectChannelInt(space_.homeChannelInt());
            closePanels(true, nullptr);
            if (search && ruler->siAccepteDeplacement()) {
                ruler->setCurseurEnDeplacement(search);
                if (ruler->userInitieDeplacementCurseur()) {
                    ruler->userPlaceCurseurToDate(now->now());
                    ruler->userTermineDeplacementCurseur();
                }
                ruler->setCurseurEnDeplacement(now);
            }
            if (t->kind == K::StartHome)
                front_.hidePointer();
            stopSpaceEventMonitor();
        } else {
            stopSpaceEventMonitor();
        }
        return;
    // Any stage number past 6 just ends the run.
    default:
        stopSpaceEventMonitor();
        return;
    }
}

} // namespace tallomer
