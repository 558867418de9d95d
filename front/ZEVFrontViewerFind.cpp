// The commands that hand over to an inspector: open of the Object under the pointer, the file
// commands through the Icons inspector, the finds, and the steps to the previous or next change,
// with the go buttons lit for a moment after each.

#include "front/ZEVFrontViewer.h"
#include "front/ZEVFrontToolButtons.h"

#include "front/ZEVFrontBars.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "services/ZEVInspectorServices.h"
#include "inspectors/table/ZEVTypeSelect.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "runtime/Scheduler.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"
#include "widgets/ZEVButton.h"

#include <QGuiApplication>
#include <QLineEdit>

namespace tallomer {

namespace {


// Null when the space has no viewer under that class name or when that viewer is not an inspector;
// each caller then beeps or does nothing.
ZEVInspectViewer* icons(ZEVSpaceController& space)
{
    return dynamic_cast<ZEVInspectViewer*>(space.viewerForEntityClassName("ZEVIconViewer"));
}

} // namespace

// Opens the Object under the pointer in the active cursor's item viewer, flashing its view first
// so the user sees which; without a hovered view or a viewer it does nothing.
void ZEVFrontViewer::userOpenOverfly()
{
    ZEVItemViewForDesks* h = hoveredItemView();
    ZEVItemViewer* viewer = space_.itemViewerForCurseur(space_.actifCurseur());
    if (!h || !viewer)
        return;
    flash(h);
    viewer->userOpenItem(h->item(), false);
}

// ---- file commands ----

void ZEVFrontViewer::fileCommand(void (ZEVInspectViewer::*command)())
{
    // A focused inspector takes the command and nothing more is done; otherwise the Icons
    // inspector takes it (a beep when there is none), and the selection view is redrawn after
    // either outcome.
    if (ZEVInspectViewer* iv = focusedInspectorFor({})) {
        (iv->*command)();
        return;
    }
    if (ZEVInspectViewer* iv = icons(space_))
        (iv->*command)();
    else
        beep();
    displaySelectionView();
}

// The six move, copy and duplicate commands differ only in the inspector member they hand to
// fileCommand.
void ZEVFrontViewer::userMoveTo() { fileCommand(&ZEVInspectViewer::userMoveTo); }
void ZEVFrontViewer::userMoveToSpace() { fileCommand(&ZEVInspectViewer::userMoveToSpace); }
void ZEVFrontViewer::userCopyTo() { fileCommand(&ZEVInspectViewer::userCopyTo); }
void ZEVFrontViewer::userCopyToSpace() { fileCommand(&ZEVInspectViewer::userCopyToSpace); }
void ZEVFrontViewer::userDuplicateTo() { fileCommand(&ZEVInspectViewer::userDuplicateTo); }
void ZEVFrontViewer::userDuplicateToSpace() { fileCommand(&ZEVInspectViewer::userDuplicateToSpace); }

// ---- finds ----

void ZEVFrontViewer::userFind()
{
    // A focused inspector runs its own find; with none, the front's own search field opens or
    // closes.
    if (ZEVInspectViewer* iv = focusedInspectorFor({})) {
        iv->userFind();
        return;
    }
    menuInspectFind();
}

void ZEVFrontViewer::menuInspectFind()
{
    // The search field is attached to the list shown before the list is asked to hide or show it.
    attachSearchField();
    ZEVTableView* table = selectionTableView();
    if (!table)
        return;
    // The Icons button is never among these, so it never gives way to the field.
    const std::initializer_list<int> modes = {ZEVFrontModeFilters, ZEVFrontModeLinks, ZEVFrontModeTitles};
    // When hideSearchField returns true the field is taken as closed: the mode buttons hidden for
    // it come back and the searching flag drops.
    if (table->hideSearchField()) {
        siSearchingField_ = false;
        for (int m : modes)
            if (ZEVButton* b = modeButtons_[m])
                b->setHidden(false);
    } else {
        // The mode buttons whose right edge comes within 5 points of the field make room for it.
        if (QLineEdit* field = table->typeSelect()->field()) {
            // Compared in global coordinates: with the field at x 300, a button ending at 296 is
            // hidden (296 + 5 = 301 > 300), one ending at 294 stays (299).
            const double fieldX = field->mapToGlobal(QPoint(0, 0)).x();
            for (int m : modes)
                if (ZEVButton* b = modeButtons_[m])
                    if (b->mapToGlobal(QPoint(b->width(), 0)).x() + 5 > fieldX)
                        b->setHidden(true);
        }
        table->showSearchField();
        siSearchingField_ = true;
        // Whether the toolbar was open before the search; searchingDidFinish closes the toolbar
        // only when it was not, so a toolbar opened for the search goes away with it.
        siSearchingToolbar_ = layout_->flags(ZEVHeaderView::Toolbar).opened;
        // Each request argument is -1 to leave a view as it is, 1 to open it, 0 to close it, in
        // the order time bar, time line, tracks, toolbar: here only the toolbar opens.
        layout_->request(-1, -1, -1, 1);
    }
    space_.addToHistory();
}

bool ZEVFrontViewer::userFindInChannels()
{
    // The result is false when there is no Icons service, no selection for the front mode, or the
    // find returns false; the tracks are opened in every case.
    auto* iv = dynamic_cast<ZEVIconViewerServices*>(space_.viewerForEntityClassName("ZEVIconViewer"));
    const auto items = space_.selections().selectedItemsForFrontMode();
    const bool many = iv && items && iv->findInChannelsForItems(*items, false);
    userShowTracks();
    return many;
}

void ZEVFrontViewer::userFindTextInChannels()
{
    auto* iv = dynamic_cast<ZEVIconViewerServices*>(space_.viewerForEntityClassName("ZEVIconViewer"));
    if (const auto items = space_.selections().selectedItemsForFrontMode(); iv && items)
        iv->findInChannelsForItems(*items, true);
    userShowTracks();
}

// The user commands let a focused inspector answer first; the menu commands go straight to the
// Links viewer in Links mode, else to the Icons viewer, and do nothing when that viewer is absent.
void ZEVFrontViewer::findHeld(void (ZEVInspectViewer::*action)(), bool focusFirst)
{
    if (focusFirst)
        if (ZEVInspectViewer* iv = focusedInspectorFor({})) {
            (iv->*action)();
            return;
        }
    const char* kind = currentFrontMode_ == ZEVFrontModeLinks ? "ZEVLinkViewer" : "ZEVIconViewer";
    if (auto* iv = dynamic_cast<ZEVInspectViewer*>(space_.viewerForEntityClassName(kind)))
        (iv->*action)();
}

void ZEVFrontViewer::userFindZevHeld() { findHeld(&ZEVInspectViewer::menuFindZevHeld, true); }
void ZEVFrontViewer::userFindZevFolderHeld() { findHeld(&ZEVInspectViewer::menuFindZevFolderHeld, true); }
void ZEVFrontViewer::userFindMacHeld() { findHeld(&ZEVInspectViewer::menuFindMacHeld, true); }
void ZEVFrontViewer::userFindExtHeld() { findHeld(&ZEVInspectViewer::menuFindExtHeld, true); }
void ZEVFrontViewer::menuFindZevHeld() { findHeld(&ZEVInspectViewer::menuFindZevHeld, false); }
void ZEVFrontViewer::menuFindZevFolderHeld() { findHeld(&ZEVInspectViewer::menuFindZevFolderHeld, false); }
void ZEVFrontViewer::menuFindMacHeld() { findHeld(&ZEVInspectViewer::menuFindMacHeld, false); }
void ZEVFrontViewer::menuFindExtHeld() { findHeld(&ZEVInspectViewer::menuFindExtHeld, false); }
void ZEVFrontViewer::menuFindFiles() { findHeld(&ZEVInspectViewer::menuFindFiles, false); }
void ZEVFrontViewer::menuFindPersons() { findHeld(&ZEVInspectViewer::menuFindPersons, false); }
void ZEVFrontViewer::menuFindEmails() { findHeld(&ZEVInspectViewer::menuFindEmails, false); }
void ZEVFrontViewer::menuFindBookmarks() { findHeld(&ZEVInspectViewer::menuFindBookmarks, false); }

// ---- previous or next change ----

void ZEVFrontViewer::userGotoPrevious()
{
    // The first focused inspector whose own step succeeds ends the command; if none does, the step
    // is taken among the Icons service's changes.
    for (ZEVEntityViewer* v : space_.entityViewerSet())
        if (auto* iv = dynamic_cast<ZEVInspectViewer*>(v); iv && iv->siFirstResponder() && iv->userGotoPrevious())
            return;
    menuInspectPrevious(true);
}

void ZEVFrontViewer::userGotoNext()
{
    for (ZEVEntityViewer* v : space_.entityViewerSet())
        if (auto* iv = dynamic_cast<ZEVInspectViewer*>(v); iv && iv->siFirstResponder() && iv->userGotoNext())
            return;
    menuInspectNext(true);
}

// fromControl true means the Space is kept only while Ctrl is held; false always keeps to it.
void ZEVFrontViewer::menuInspectPrevious(bool fromControl) { inspectStep(true, fromControl); }
void ZEVFrontViewer::menuInspectNext(bool fromControl) { inspectStep(false, fromControl); }

// Asked with the same-Space flag always set, whatever the keyboard holds.
bool ZEVFrontViewer::siInspectStepOffert(bool previous) const
{
    auto* iv = dynamic_cast<ZEVIconViewerServices*>(space_.viewerForEntityClassName("ZEVIconViewer"));
    return iv && iv->siChangeStepOffered(previous, true);
}

bool ZEVFrontViewer::siGotoStepOffert(bool previous) const
{
    // A focused panel steps among its own rows first; it is not second-guessed here.
    for (ZEVEntityViewer* v : space_.entityViewerSet())
        if (auto* iv = dynamic_cast<ZEVInspectViewer*>(v); iv && iv->siFirstResponder())
            return true;
    auto* iv = dynamic_cast<ZEVIconViewerServices*>(space_.viewerForEntityClassName("ZEVIconViewer"));
    // Ctrl held at the moment of asking limits the step to the same Space, as inspectStep does.
    const bool siSame = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    return iv && iv->siChangeStepOffered(previous, siSame);
}

// The click first moves the keyboard focus to the desk canvas, then steps as a control would.
void ZEVFrontViewer::btnInspectPrevious()
{
    if (ZEVSpaceWindow* w = space_.spaceWindow())
        w->spaceView()->deskCanvas()->setFocus(Qt::OtherFocusReason);
    menuInspectPrevious(true);
}

void ZEVFrontViewer::btnInspectNext()
{
    if (ZEVSpaceWindow* w = space_.spaceWindow())
        w->spaceView()->deskCanvas()->setFocus(Qt::OtherFocusReason);
    menuInspectNext(true);
}

void ZEVFrontViewer::inspectStep(bool previous, bool fromControl)
{
    // The same-Space items send nothing and always keep to the Space; a button or the plain
    // items keep to it only while Ctrl is held.
    const bool siSame = !fromControl || QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    // Redrawn before the step, even when it ends in a beep.
    displaySelectionView();
    auto* iv = dynamic_cast<ZEVIconViewerServices*>(space_.viewerForEntityClassName("ZEVIconViewer"));
    if (!iv) {
        beep();
        return;
    }
    // The step's result tells the buttons which form to light.
    const bool siNow = previous ? iv->userGotoPreviousItemSiSame(siSame) : iv->userGotoNextItemSiSame(siSame);
    lightGoButtons(previous, siNow);
}

// Light the go buttons without stepping, for a step made elsewhere.
void ZEVFrontViewer::selectionPreviousObject(bool siNow) { lightGoButtons(true, siNow); }
void ZEVFrontViewer::selectionNextObject(bool siNow) { lightGoButtons(false, siNow); }

void ZEVFrontViewer::lightGoButtons(bool previous, bool siNow)
{
    // tools_ exists only after buildHeaderStack has made it; before then only the Channels buttons
    // can light.
    if (tools_) {
        if (previous)
            tools_->selectionPreviousObject(siNow);
        else
            tools_->selectionNextObject(siNow);
    }
    // The Channels panel's twin buttons light with the toolbar's and rest with it 0.2 s later.
    if (ZEVChannelViewerServices* channels = space_.channelViewerServices()) {
        if (previous)
            channels->selectionPreviousObject(siNow);
        else
            channels->selectionNextObject(siNow);
    }
}

} // namespace tallomer
