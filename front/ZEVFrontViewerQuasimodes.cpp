#include "front/ZEVFrontViewer.h"

#include "inspectors/table/ZEVTableView.h"
#include "platform/Keys.h"
#include "runtime/Scheduler.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"

#include <cmath>

namespace tallomer {

namespace {

// The time of the last Shift press, for the whole program (0: none counts).
double gPreviousShiftPress = 0;

} // namespace

// ---------------------------------------------------------------------------------------------
// Quasimodes

void ZEVFrontViewer::userChangeFlag(int key, Qt::KeyboardModifiers modifiers)
{
    int quasi = ZEVFrontModeNone;
    bool down = false;
    if (key == Qt::Key_Shift) {
        quasi = ZEVFrontModeIcons;
        down = modifiers.testFlag(keys::kShift);
    } else if (key == Qt::Key_Alt) {
        quasi = ZEVFrontModeFilters;
        down = modifiers.testFlag(keys::kOption);
    } else if (key == keys::kFnKey) {
        quasi = ZEVFrontModeTitles;
        // The Menu key is no modifier: the window tells its press and release through the flag.
        down = modifiers.testFlag(keys::kFnModifier);
        siFnDown_ = down;
    }

    if (key == Qt::Key_Shift && down) {
        const double now = Scheduler::steadyNow();
        // Read on the steady time: a clock set back between two presses far apart would bring
        // them together, one set ahead between two quick ones would part them.
        if (gPreviousShiftPress > 0 && now - gPreviousShiftPress < kDoubleShift) {
            ZEVContextViewerServices* ctx = space_.contextViewer();
            ZEVEntityViewer* channels = space_.channelViewer();
            if (!ctx || !ctx->isShowedEntityWithInt(kChannelsEntity) || !channels) {
                space_.host().ouvrirEntityWithInt(kChannelsEntity);
            } else if (channels->siFirstResponder()) {
                if (ZEVSpaceWindow* w = space_.spaceWindow())
                    w->spaceView()->deskCanvas()->setFocus(Qt::OtherFocusReason);
            } else {
                channels->setFirstResponder();
            }
            gPreviousShiftPress = 0;
        } else {
            gPreviousShiftPress = now;
        }
    }

    bool changed = false;
    if (quasi != ZEVFrontModeNone) {
        if (down) {
            if (previousFrontMode_ == ZEVFrontModeNone && currentFrontMode_ != quasi && !siLasso_) {
                changed = true;
                previousFrontMode_ = currentFrontMode_;
                currentFrontMode_ = temporaryFrontMode_ = quasi;
                siAvoidGraphicalLarsen_ = true;
                setModeButtons(quasi, previousFrontMode_);
                tellInspectors(true);
                space_.majWindowTitle();
            }
        } else if (temporaryFrontMode_ == quasi) {
            changed = true;
            const int restored = previousFrontMode_;
            currentFrontMode_ = restored;
            previousFrontMode_ = temporaryFrontMode_ = ZEVFrontModeNone;
            siAvoidGraphicalLarsen_ = false;
            setModeButtons(restored);
            tellInspectors(true);
            space_.majWindowTitle();
        }
    }
    if (changed) {
        // The mode lent or given back shows its count ("0" at least) and its own buttons: they
        // kept the other mode's, a blank count for the mode in force.
        updateViewbarModes();
        updateToolbarButtons();
    }
    // The toolbar's count names the mode: the one lent, then the one back.
    updateNbOfItems();
    if (ZEVTableView* t = selectionTableView())
        t->viewport()->update();
    displayFrontView();
}

void ZEVFrontViewer::userTypedKey()
{
    gPreviousShiftPress = 0;
}

void ZEVFrontViewer::leaveQuasimode()
{
    if (previousFrontMode_ >= 0 && previousFrontMode_ < 4) {
        currentFrontMode_ = previousFrontMode_;
        previousFrontMode_ = temporaryFrontMode_ = ZEVFrontModeNone;
        setModeButtons(currentFrontMode_);
        updateViewbarModes();
        updateToolbarButtons();
        updateNbOfItems();
        displayFrontView();
    }
}

void ZEVFrontViewer::userWillSwitchApp()
{
    // The quiet kept during the quasimode goes with it: left set, no later selection change would
    // reach the inspectors.
    const bool lent = temporaryFrontMode_ != ZEVFrontModeNone;
    if (lent)
        siAvoidGraphicalLarsen_ = false;
    leaveQuasimode();
    siFnDown_ = false;
    // The panels lit the lent mode's button when it came: they show the mode given back.
    if (lent)
        tellInspectors(true);
    space_.majWindowTitle();
}

void ZEVFrontViewer::userRereadFlags(Qt::KeyboardModifiers modifiers)
{
    // The release of the quasimode's key may have gone to another window.
    const bool held = (temporaryFrontMode_ == ZEVFrontModeIcons && modifiers.testFlag(keys::kShift)) ||
                      (temporaryFrontMode_ == ZEVFrontModeFilters && modifiers.testFlag(keys::kOption)) ||
                      (temporaryFrontMode_ == ZEVFrontModeTitles && siFnDown_);
    if (temporaryFrontMode_ != ZEVFrontModeNone && !held) {
        siAvoidGraphicalLarsen_ = false;
        leaveQuasimode();
        tellInspectors(true);
        space_.majWindowTitle();
    }
}

void ZEVFrontViewer::setSiAvoidGraphicalLarsen(bool avoid)
{
    const bool etait = siAvoidGraphicalLarsen_;
    siAvoidGraphicalLarsen_ = avoid;
    if (etait && !avoid)
        tellInspectors(false);
}

void ZEVFrontViewer::tellInspectors(bool modeChanged)
{
    for (ZEVEntityViewer* v : space_.entityViewerSet()) {
        if (modeChanged)
            v->frontModeDidChange();
        else
            v->itemSelectionDidChange();
    }
}

} // namespace tallomer
