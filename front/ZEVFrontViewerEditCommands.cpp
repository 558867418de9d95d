#include "front/ZEVFrontViewer.h"

#include "front/ZEVFrontSelectAll.h"

#include "desk/viewer/ZEVDeskViewer.h"
#include "objects/view/ZEVItemView.h"
#include "inspectors/base/ZEVInspectViewer.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <set>

namespace tallomer {

namespace {

// A date or time box takes the command as its key: the box, not its inner line, knows which
// field is selected and keeps its own rules for what is pasted.
bool typeIntoBox(QAbstractSpinBox* box, ZEVDeskEditCommand command)
{
    QKeySequence::StandardKey standard = QKeySequence::SelectAll;
    switch (command) {
    case ZEVDeskEditCommand::Cut:
        standard = QKeySequence::Cut;
        break;
    case ZEVDeskEditCommand::Copy:
        standard = QKeySequence::Copy;
        break;
    case ZEVDeskEditCommand::Paste:
        standard = QKeySequence::Paste;
        break;
    case ZEVDeskEditCommand::SelectAll:
        break;
    }
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(standard);
    if (bindings.isEmpty() || bindings.front().isEmpty())
        return false;
    const QKeyCombination key = bindings.front()[0];
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers());
    QCoreApplication::sendEvent(box, &release);
    return true;
}

// The text command sent to the text field holding the window's keys (a title being edited, a
// search field, a date or time box); false when none does.
bool editFocusedText(QWidget* window, ZEVDeskEditCommand command)
{
    // The menu's item does what its key does there: Ctrl+X in a title cuts its text, and so must
    // Edit > Cut, rather than cut the Object whose title it is.
    QWidget* f = window ? window->focusWidget() : nullptr;
    auto run = [command](auto* e) {
        switch (command) {
        case ZEVDeskEditCommand::Cut:
            e->cut();
            break;
        case ZEVDeskEditCommand::Copy:
            e->copy();
            break;
        case ZEVDeskEditCommand::Paste:
            e->paste();
            break;
        case ZEVDeskEditCommand::SelectAll:
            e->selectAll();
            break;
        }
        return true;
    };
    if (!f || !f->isVisible())
        return false;
    // The box itself, or its inner line, which the keys reach only through the box.
    if (auto* box = qobject_cast<QAbstractSpinBox*>(f))
        return typeIntoBox(box, command);
    if (auto* box = qobject_cast<QAbstractSpinBox*>(f->parentWidget()))
        return typeIntoBox(box, command);
    if (auto* e = qobject_cast<QLineEdit*>(f))
        return run(e);
    if (auto* e = qobject_cast<QTextEdit*>(f))
        return run(e);
    if (auto* e = qobject_cast<QPlainTextEdit*>(f))
        return run(e);
    return false;
}

} // namespace

bool ZEVSiDeskObjectShown(ZEVSpaceController& space)
{
    // What the desk's Select All takes: its Objects not hidden (by a filter or another Channel).
    if (ZEVDeskViewer* d = space.deskViewerForCurseur(space.actifCurseur()))
        for (ZEVItemViewForDesks* v : d->itemViewSet())
            if (auto* view = dynamic_cast<ZEVItemView*>(v); view && !view->isHidden())
                return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Edit commands

bool ZEVFrontViewer::handlesCommand(std::string_view c)
{
    static const std::set<std::string_view> answered = {
        "userCopy",       "userCut",        "userPaste",         "userSelectAll",  "userDeselectAll",
        "userSelectNext", "userSelectPrevious", "menuModeIcon", "menuModeTitle", "menuModeFilter",
        "menuModeLink",   "userToggleTimebar", "userToggleTline", "userToggleTracks", "userToggleToolbar", "userToggleFullScreen",
        "userRecallNow", "userRetainNow", "userReleaseNow", "userForgetNow", "userRecallSearch", "userRetainSearch",
        "userReleaseSearch", "userForgetSearch", "userShowTitle", "userShowQLIcon", "userOpenOnClick", "userAnimate",
        "userSendToBack", "userSendToFront", "userDelete", "userShowOriginal", "userSwap", "userSwapIcons", "userSwapTitles", "userGoNow", "userOpen", "userGetInfo", "userFilter", "userToggleQL",
        "userEditTitle", "userStepBack", "userSpaceStartHome", "userSpaceCleanAll", "userSpaceCleanAndRecall",
        "userSpaceCleanAndRecallBack", "userSpaceCleanAndReplace", "userOpenOverfly", "userMoveTo", "userMoveToSpace",
        "userCopyTo", "userCopyToSpace", "userDuplicateTo", "userDuplicateToSpace", "userFind", "userFindInChannels",
        "userFindTextInChannels", "userGotoPrevious", "userGotoNext", "menuInspectPrevious", "menuInspectNext"};
    return answered.count(c) != 0;
}

void ZEVFrontViewer::deskEdit(int command)
{
    if (ZEVCursorDesk* d = space_.deskForCurseur(space_.actifCurseur()))
        d->deskEditCommand(ZEVDeskEditCommand(command));
}

ZEVTableView* ZEVFrontViewer::focusedSelectionList() const
{
    ZEVSpaceWindow* w = space_.spaceWindow();
    QWidget* f = w ? w->focusWidget() : nullptr;
    return f && (f == itemList_.data() || f == linkList_.data()) ? static_cast<ZEVTableView*>(f) : nullptr;
}

ZEVTableView* ZEVFrontViewer::focusedInspectorTable() const
{
    ZEVInspectViewer* iv = focusedInspectorFor({});
    ZEVInspectView* v = iv ? iv->inspectViewIfBuilt() : nullptr;
    return v ? v->inspectTableView() : nullptr;
}

void ZEVFrontViewer::userCopy()
{
    if (editFocusedText(space_.spaceWindow(), ZEVDeskEditCommand::Copy))
        return;
    if (ZEVTableView* t = focusedInspectorTable())
        t->copy();
    else if (ZEVTableView* t = focusedSelectionList())
        t->copy();
    else
        deskEdit(int(ZEVDeskEditCommand::Copy));
}

void ZEVFrontViewer::userCut()
{
    if (editFocusedText(space_.spaceWindow(), ZEVDeskEditCommand::Cut))
        return;
    if (ZEVTableView* t = focusedInspectorTable())
        t->cut();
    else if (ZEVTableView* t = focusedSelectionList())
        t->cut();
    else
        deskEdit(int(ZEVDeskEditCommand::Cut));
}
void ZEVFrontViewer::userSelectAll()
{
    // As Copy, Cut and Paste: the focused table's own rows, the desk's selection left as it is.
    if (editFocusedText(space_.spaceWindow(), ZEVDeskEditCommand::SelectAll))
        return;
    if (ZEVTableView* t = focusedInspectorTable())
        t->selectAll();
    else if (ZEVTableView* t = focusedSelectionList())
        t->selectAll();
    else if (!ZEVSiDeskObjectShown(space_))
        beep(); // an empty desk: nothing to select, and the user is told so
    else
        deskEdit(int(ZEVDeskEditCommand::SelectAll));
}

void ZEVFrontViewer::userPaste()
{
    if (editFocusedText(space_.spaceWindow(), ZEVDeskEditCommand::Paste))
        return;
    // A focused inspector table imports what is pasted; nothing is pasted into a selection list.
    if (ZEVTableView* t = focusedInspectorTable()) {
        t->paste();
        return;
    }
    if (ZEVTableView* t = focusedSelectionList()) {
        t->paste();
        return;
    }
    // The pointer in the window, y-up: the pasted Objects land under it whatever the window's form.
    if (ZEVSpaceWindow* w = space_.spaceWindow()) {
        const QPoint p = w->mapFromGlobal(QCursor::pos());
        space_.mouseMovedInLocation(QPointF(p.x(), w->height() - p.y()));
    }
    deskEdit(int(ZEVDeskEditCommand::Paste));
}

void ZEVFrontViewer::userDeselectAll()
{
    // With the Channels list focused, Deselect All is the list's.
    if (ZEVEntityViewer* channels = space_.channelViewer())
        if (channels->siFirstResponder()) {
            channels->userDeselect();
            return;
        }
    ZEVSelections& s = space_.selections();
    s.deselectAllIcons();
    s.deselectAllNodes();
    s.deselectAllFilters();
    s.deselectAllTitles();
    space_.addToHistory();
}

void ZEVFrontViewer::userEditTitle()
{
    ZEVSelections& sel = space_.selections();
    const std::vector<ZEVItemViewForDesks*> views = shownModeViews();
    ZEVItemViewForDesks* candidate = nullptr;
    if (views.size() == 1) {
        // The one Object whose title is open: the command closes it, keeping what was typed.
        if (sel.isTitleEditedForItem(views.front()->item())) {
            endTitleEdits();
            return;
        }
        candidate = views.front();
    } else if ((candidate = hoveredItemView())) {
        // None or several: the Object under the pointer, shown so the user sees which.
        flash(candidate);
    }
    if (sel.isTitleEditing()) {
        endTitleEdits();
        return;
    }
    auto* view = dynamic_cast<ZEVItemView*>(candidate);
    if (!view || view->isHidden() || !view->editTitle())
        beep();
}

void ZEVFrontViewer::endTitleEdits()
{
    // Every cursor move asks it: with no edit running, the views of both desks are not searched.
    if (ZEVItemView::nbDeTitresEnEdition() == 0)
        return;
    // Gathered first: the title written refreshes the desk, whose set of views may change with it.
    std::vector<ZEVItemView*> open;
    for (KELICurseur* c : {space_.nowCurseur(), space_.searchCurseur()})
        if (ZEVDeskViewer* d = c ? space_.deskViewerForCurseur(c) : nullptr)
            for (ZEVItemViewForDesks* v : d->itemViewSet())
                if (auto* view = dynamic_cast<ZEVItemView*>(v); view && view->titleEditor())
                    open.push_back(view);
    for (ZEVItemView* view : open)
        view->endTitleEdit(true);
}

void ZEVFrontViewer::userEditTitleForItemView(ZEVItemViewForDesks* d)
{
    auto* view = dynamic_cast<ZEVItemView*>(d);
    if (view && !view->isHidden())
        view->editTitle();
}

void ZEVFrontViewer::userSelectNext()
{
    if (ZEVDeskViewer* d = space_.deskViewerForCurseur(space_.actifCurseur()))
        d->userSelectNext();
    space_.majWindowTitle();
}

void ZEVFrontViewer::userSelectPrevious()
{
    if (ZEVDeskViewer* d = space_.deskViewerForCurseur(space_.actifCurseur()))
        d->userSelectPrevious();
    space_.majWindowTitle();
}

} // namespace tallomer
