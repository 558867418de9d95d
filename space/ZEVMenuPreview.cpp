/*
 * Each preview request is passed on to the Space controller, its ruler, channel viewer and front
 * viewer, through ZEVSpacePreviewTarget. ZEVMenuPreview ties a QMenu's signals to willOpen,
 * highlight and didClose, which move the desk to the hovered Space, Channel or history mark and
 * bring it back. willOpen notes where to return (gotoSpaceTag_ or previousChannelInt_) before any
 * highlight uses it. The close is queued on the Scheduler, so a trigger that arrives after the
 * hide has already set chosen_. Each highlight restarts a 0.2 s timer that puts the go buttons
 * back to rest.
 */
#include "space/ZEVMenuPreview.h"

#include "engine/KELICurseur.h"
#include "services/ZEVInspectorServices.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceParts.h"

#include <QAction>
#include <QEvent>
#include <QApplication>
#include <QMenu>

namespace tallomer {

namespace {
// Scheduler names for this object's pending calls; every perform under one of them is preceded by
// a cancel under the same name, so a new request replaces one still waiting.
constexpr const char* kGotoOff = "setGotoOff";
constexpr const char* kDidClose = "menuDidClose";
// The go buttons rest again this long after the last highlight.
constexpr double kGotoOffDelay = 0.2;
} // namespace

// ---- the Space's answer -----------------------------------------------------------------------

bool ZEVSpacePreviewTarget::siSearchActif() { return space_.siSearchActif(); }

void ZEVSpacePreviewTarget::entrerLaSaisie()
{
    if (ZEVRulerViewerServices* ruler = space_.rulerViewer())
        ruler->entrerLaSaisieDuBar();
}

// The kept date is what gotoSpace(-1) returns to; nothing is kept while there is no Search cursor.
void ZEVSpacePreviewTarget::storeSearchDate()
{
    if (KELICurseur* search = space_.searchCurseur())
        space_.userGotoSetDate(search->now());
}

KELId ZEVSpacePreviewTarget::currentChannelInt() { return space_.currentChannelInt(); }

// With no current Channel the menu is left unfilled, and the preview then has no Spaces to show.
void ZEVSpacePreviewTarget::fillSpaces(QMenu* menu, int startIndex, long maxPrev)
{
    ZEVChannelClassServices* channels = space_.channelClass();
    KELI* channel = channels ? channels->currentChannel() : nullptr;
    if (channel)
        space_.addSpacesToMenu(menu, ZEVSpaceController::SpacesMenuAction::GotoPrevSpace, startIndex, maxPrev, 0,
                               channel);
}

void ZEVSpacePreviewTarget::fillReplaceSpaces(QMenu* menu, int startIndex, long maxPrev)
{
    ZEVChannelClassServices* channels = space_.channelClass();
    if (KELI* channel = channels ? channels->currentChannel() : nullptr)
        space_.addSpacesToMenu(menu, ZEVSpaceController::SpacesMenuAction::ReplacePrevSpace, startIndex, maxPrev, 0,
                               channel);
}

void ZEVSpacePreviewTarget::fillChannels(QMenu* menu, int startIndex, bool siShowZevFolder)
{
    space_.addChannelsToMenu(menu, startIndex, siShowZevFolder);
}

void ZEVSpacePreviewTarget::fillHistory(QMenu* menu, int startIndex, unsigned max)
{
    space_.addZevStoryToMenu(menu, startIndex, max);
}

void ZEVSpacePreviewTarget::gotoSpace(long tag) { space_.userGotoPrevSpace(tag); }
void ZEVSpacePreviewTarget::gotoChannel(long channelInt) { space_.userGotoChannel(channelInt); }
void ZEVSpacePreviewTarget::scannHistory(long tag, bool outOfHistory) { space_.userScannHistory(tag, outOfHistory); }
void ZEVSpacePreviewTarget::historyDidClose() { space_.menuHistoryDidClose(); }

// With Now already active, only the selections move Home. Otherwise the ruler switches to Now, and
// the direction of the move picks the selection. Example: Search active at t0, Now at a later t1,
// so t1 > t0 and the next Space is selected.
void ZEVSpacePreviewTarget::homeHighlighted()
{
    ZEVFrontViewerServices* front = space_.frontViewer();
    ZEVChannelViewerServices* channels = space_.channelViewerServices();
    if (space_.actifCurseur() == space_.nowCurseur()) {
        if (channels)
            channels->selectionHome();
        if (front)
            front->selectionHome();
        return;
    }
    ZEVRulerViewerServices* ruler = space_.rulerViewer();
    KELICurseur* actif = space_.actifCurseur();
    if (!ruler || !actif || !space_.nowCurseur() || !ruler->siAccepteDeplacement())
        return;
    const KELDate t0 = actif->now();
    ruler->userChangeActifCurseur(space_.nowCurseur());
    // Without an active cursor after the switch, t1 equals t0, which selects the previous Space.
    const KELDate t1 = space_.actifCurseur() ? space_.actifCurseur()->now() : t0;
    if (t1 > t0) {
        if (front)
            front->selectionNextSpace(true);
        if (channels)
            channels->selectionNextSpace(true);
    } else {
        if (front)
            front->selectionPreviousSpace(true);
        if (channels)
            channels->selectionPreviousSpace(true);
    }
}

void ZEVSpacePreviewTarget::setSpaceBrowsing(bool browsing)
{
    if (ZEVChannelViewerServices* channels = space_.channelViewerServices())
        channels->setSpaceBrowsing(browsing);
    if (ZEVFrontViewerServices* front = space_.frontViewer())
        front->setSpaceBrowsing(browsing);
}

void ZEVSpacePreviewTarget::setChannelBrowsing(bool browsing)
{
    if (ZEVChannelViewerServices* channels = space_.channelViewerServices())
        channels->setChannelBrowsing(browsing);
    if (ZEVFrontViewerServices* front = space_.frontViewer())
        front->setChannelBrowsing(browsing);
}

void ZEVSpacePreviewTarget::setGotoOff()
{
    if (ZEVChannelViewerServices* channels = space_.channelViewerServices())
        channels->setGotoOff();
    if (ZEVFrontViewerServices* front = space_.frontViewer())
        front->setGotoOff();
}

// ---- the preview ------------------------------------------------------------------------------

ZEVMenuPreview::ZEVMenuPreview(ZEVMenuPreviewTarget& target, Kind kind, int startIndex, long maxPrev,
                               bool siShowZevFolder)
    : target_(target), kind_(kind), startIndex_(startIndex), maxPrev_(maxPrev), siShowZevFolder_(siShowZevFolder)
{
}

ZEVMenuPreview::~ZEVMenuPreview() = default;

// Home is tested first, by tag, so an item bearing both the Home tag and a Space property counts
// as Home. *tag is written only for Home, Space, Channel and History, so callers start it at a
// default (highlight's lambda uses 0) and must never pass null.
ZEVMenuPreview::Item ZEVMenuPreview::itemOf(const QAction* action, long* tag)
{
    if (!action)
        return Item::None;
    if (action->property("tag").toLongLong() == kHomeTag) {
        *tag = kHomeTag;
        return Item::Home;
    }
    if (action->isSeparator())
        return Item::Other;
    if (action->property("ZEVSpacesMenuAction").isValid()) {
        *tag = long(action->data().toLongLong());
        return Item::Space;
    }
    if (action->property("userGotoChannel").toBool()) {
        *tag = long(action->data().toLongLong());
        return Item::Channel;
    }
    if (action->property("userGotoHistory").toBool()) {
        *tag = long(action->data().toLongLong());
        return Item::History;
    }
    return Item::Other;
}

void ZEVMenuPreview::CloseOpenMenus()
{
    // Left open, a menu's preview would be saved as where the user stands: the next start would
    // show the Space the pointer last rested on, and the Search cursor's own place would be lost.
    for (int i = 0; i < 8; ++i) {
        // Closing the top popup exposes the one under it; the loop takes at most 8 levels of
        // nested menus.
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    // The queued didClose runs at once rather than on the next turn, because the program is
    // ending; with no shared Scheduler there is nothing queued.
    if (Scheduler::hasShared())
        Scheduler::shared().runNow(kDidClose);
}

void ZEVMenuPreview::attach(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { willOpen(menu); });
    connect(menu, &QMenu::hovered, this, [this](QAction* action) {
        long tag = 0;
        const Item item = itemOf(action, &tag);
        highlight(item, tag);
    });
    // Only records the choice; the queued didClose reads chosen_ when it runs, not when it was
    // queued.
    connect(menu, &QMenu::triggered, this, [this](QAction*) { chosen_ = true; });
    // The trigger comes after the menu hid: the close is looked at on the next turn.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        // A second hide before the queued close ran replaces it rather than closing twice.
        Scheduler::shared().cancel(this, kDidClose);
        Scheduler::shared().perform(this, kDidClose, 0, [this] { didClose(chosen_); });
    });
    menu->installEventFilter(this);
}

bool ZEVMenuPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer left the items, without a submenu open.
    if (event->type() == QEvent::Leave && open_) {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu && menu->isVisible())
            highlight(Item::None, 0);
    }
    // The event is never consumed; the menu still handles its own leave.
    return QObject::eventFilter(watched, event);
}

void ZEVMenuPreview::willOpen(QMenu* menu)
{
    // A close queued by an earlier hide would otherwise end the browsing this opening starts.
    Scheduler::shared().cancel(this, kDidClose);
    chosen_ = false;
    open_ = true;
    // The keyboard leaves the box only once the menu shows, after it noted the place.
    target_.entrerLaSaisie();
    switch (kind_) {
    case Kind::Channels:
    case Kind::ToolbarChannels:
        // Only the main Channels menu has the Channel buttons browse; ToolbarChannels passes
        // false.
        target_.setChannelBrowsing(kind_ == Kind::Channels);
        target_.setGotoOff();
        // Noted before the menu is filled; every non-Channel highlight returns here.
        previousChannelInt_ = target_.currentChannelInt();
        target_.fillChannels(menu, startIndex_, siShowZevFolder_);
        break;
    case Kind::Spaces:
    case Kind::CleanSpaces:
        // -1 returns to the Search date stored just below; -2 returns to Now.
        if (target_.siSearchActif()) {
            gotoSpaceTag_ = -1;
            target_.storeSearchDate();
        } else {
            gotoSpaceTag_ = -2;
        }
        if (kind_ == Kind::Spaces)
            target_.fillSpaces(menu, startIndex_, maxPrev_);
        else
            target_.fillReplaceSpaces(menu, startIndex_, maxPrev_);
        // The Space controller moves the desk to a listed Space only while Spaces are browsed:
        // the Clean menu browses them too, or its previews would show nothing.
        target_.setSpaceBrowsing(true);
        target_.setGotoOff();
        break;
    case Kind::History:
        // No return place is noted here: leaving the items calls scannHistory(0, true) instead.
        target_.fillHistory(menu, startIndex_, historyMax_);
        break;
    }
}

void ZEVMenuPreview::scheduleGotoOff()
{
    Scheduler::shared().cancel(this, kGotoOff);
    // Each call restarts the delay, so the buttons rest only 0.2 s after the last highlight.
    Scheduler::shared().perform(this, kGotoOff, kGotoOffDelay, [this] { target_.setGotoOff(); });
}

void ZEVMenuPreview::highlight(Item item, long tag)
{
    // Hovers arriving after didClose, or before willOpen, are ignored.
    if (!open_)
        return;
    switch (kind_) {
    case Kind::History:
        if (item == Item::History)
            target_.scannHistory(tag, false);
        else
            target_.scannHistory(0, true);
        scheduleGotoOff();
        break;
    case Kind::Spaces:
        if (item == Item::Space) {
            target_.gotoSpace(tag);
            scheduleGotoOff();
        } else if (item == Item::Home) {
            target_.homeHighlighted();
            scheduleGotoOff();
        } else if (item == Item::None) {
            target_.gotoSpace(gotoSpaceTag_);
            // Leaving the items rests the buttons now, and drops any delayed rest that is still
            // waiting.
            Scheduler::shared().cancel(this, kGotoOff);
            target_.setGotoOff();
        }
        break;
    case Kind::CleanSpaces:
        // Any other entry of the Clean menu brings the desk back as well.
        if (item == Item::Space) {
            target_.gotoSpace(tag);
            scheduleGotoOff();
        } else {
            // Home, Other and None all bring the desk back here, without restarting the go-off
            // timer.
            target_.gotoSpace(gotoSpaceTag_);
        }
        break;
    case Kind::Channels:
    case Kind::ToolbarChannels:
        if (item == Item::Channel) {
            target_.gotoChannel(tag);
            scheduleGotoOff();
        } else {
            // Any non-Channel item returns to the Channel noted at opening and rests the buttons
            // at once.
            target_.gotoChannel(long(previousChannelInt_));
            Scheduler::shared().cancel(this, kGotoOff);
            target_.setGotoOff();
        }
        break;
    }
}

void ZEVMenuPreview::didClose(bool chosen)
{
    Scheduler::shared().cancel(this, kDidClose);
    // A second call, from a queued close and from CloseOpenMenus, does nothing once the first has
    // run.
    if (!open_)
        return;
    // A close without a choice leaves the items: the desk goes back before browsing ends.
    if (!chosen)
        highlight(Item::None, 0);
    open_ = false;
    chosen_ = false;
    switch (kind_) {
    case Kind::History:
        target_.historyDidClose();
        break;
    case Kind::Spaces:
    case Kind::CleanSpaces:
    case Kind::Channels:
    case Kind::ToolbarChannels:
        // History ends neither browsing nor the go buttons; the other kinds end the browsing that
        // willOpen started.
        if (kind_ == Kind::Spaces || kind_ == Kind::CleanSpaces)
            target_.setSpaceBrowsing(false);
        else
            target_.setChannelBrowsing(false);
        Scheduler::shared().cancel(this, kGotoOff);
        target_.setGotoOff();
        break;
    }
}

} // namespace tallomer
