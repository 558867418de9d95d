/*
 * Runs the Channels inspector panel. It wires the channel list, the toolbar buttons, the zoom
 * pop-up and the count field to the space controller and to a channel model it owns, then routes
 * menu and button commands to that model, the space controller or the front viewer. Redisplays are
 * merged through the shared Scheduler behind the accepteRedisplay_ flag. Button lights come from
 * ZEVChannelRules and are put out by a scheduled "setGotoOff" task that is kept in step with the
 * front viewer's toolbar. The count field also edits the current Space's name: menuSpaceRename
 * records what is being renamed, and entrerNomDeSpace or menuInspectCancelRename ends the edit.
 */
#include "inspectors/channels/ZEVChannelViewer.h"

#include "desk/model/ZEVDeskClass.h"
#include "desk/viewer/ZEVDeskViewer.h"
#include "engine/KELICurseur.h"
#include "inspectors/channels/ZEVChannelAddPanel.h"
#include "inspectors/channels/ZEVChannelModifyPanel.h"
#include "inspectors/channels/ZEVChannelPanelControls.h"
#include "inspectors/channels/ZEVChannelTableView.h"
#include "inspectors/core/ZEVRowMenuParts.h"
#include "inspectors/table/ZEVTableModel.h"
#include "platform/MenuText.h"
#include "ruler/ZEVRulerViewer.h"
#include "ruler/ZEVTlineType.h"
#include "space/ZEVConstants.h"
#include "space/ZEVMenuPreview.h"
#include "space/ZEVSelections.h"
#include "space/ZEVSpaceController.h"
#include "widgets/LongestName.h"
#include "widgets/ZEVButton.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace tallomer {

namespace {

// Scheduler keys. The same lights-off key is used on this viewer and on the front viewer, so each
// can cancel and restart its own pending task by name.
constexpr const char* kGotoOffName = "setGotoOff";
constexpr const char* kRedisplayName = "_majInspectView";
// Tag of the "Rename Space…" action; the row menu is searched for it so the action is added only
// once.
constexpr long kRenameSpaceTag = 2000217;

} // namespace

ZEVChannelViewer::ZEVChannelViewer(ZEVSpaceController& space, KELId entityInt)
    : ZEVInspectViewer(space, entityInt), model_(this, space)
{
    // The model is initialised here, but it gets its table view only in awakeFromNib and loses it
    // in the destructor.
    model_.initialiser();
    model_.enclencherMaj();
}

ZEVChannelViewer::~ZEVChannelViewer()
{
    // Scheduled lambdas capture this, so every pending redisplay and lights-off task for this
    // viewer is dropped before any member goes away.
    Scheduler::shared().cancelAll(this);
    // The panel writes through the model: it goes first.
    modifyPanel_.reset();
    if (ZEVChannelView* v = channelView()) {
        // Empty hooks and a removed filter stop the zoom pop-up from calling back into a viewer
        // being destroyed.
        v->setZoomPopUpHooks({}, {});
        v->zoomPopUp()->view()->viewport()->removeEventFilter(this);
    }
    if (ZEVChannelTableView* t = channelTableView()) {
        t->viewport()->removeEventFilter(this);
        // The panel goes after the model: the list reads it no more.
        t->referencerChannelClass(nullptr);
        t->setZevClass(nullptr);
    }
    // The model's link to the table is cut last, after the table no longer points at the model.
    model_.referencerInspectTableView(nullptr);
}

ZEVChannelTableView* ZEVChannelViewer::channelTableView() const
{
    ZEVChannelView* v = channelView();
    // Null whenever the channel view is not built, which callers below check for before using the
    // table.
    return v ? v->channelTableView() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Wiring

void ZEVChannelViewer::awakeFromNib()
{
    // After the base class has run, the view and its table are dereferenced without checks, so
    // both must exist by now.
    ZEVInspectViewer::awakeFromNib();
    ZEVChannelView* view = channelView();
    ZEVChannelTableView* table = view->channelTableView();
    // The model and the table point at each other; the destructor undoes both links.
    model_.referencerInspectTableView(table);
    table->referencerChannelClass(&model_);
    table->setZevClass(&model_);
    table->setLegoHeight(ZEVChannelTableView::kRowHeight, 0.0);
    model_.initSelectedChannel();
    // The pointer over the list, and its leaving, reach the list's magnifier.
    table->viewport()->installEventFilter(this);
    // The magnifier starts in the "pointer gone" state, so no row is magnified until the pointer
    // first moves over the list.
    table->mouseMovedAtPoint(QPointF(ZEVChannelTableView::kPointerGone, 0));

    construireLesMenusDuBandeau();
    // Each of these six buttons gets two routes: the clique target runs its command, and clicked
    // pops up its menu through boutonPresse.
    for (ZEVButton* b : {view->btnDeskHome(), view->btnChannelUp(), view->btnChannelDown(),
                         view->btnGotoPreviousSpace(), view->btnGotoNextSpace(), view->btnCleanAndReplace()}) {
        b->setCliqueTarget(this, [this](ZEVButton* sender) { performClique(sender); });
        QObject::connect(b, &ZEVButton::clicked, this, [this, b] { boutonPresse(b); });
    }
    // A drag resting on Close is a drag over the panel: it asks for the close by the click.
    view->btnClose()->setCliqueTarget(this, [this](ZEVButton* sender) { performClique(sender); });

    QLineEdit* field = view->countField();
    // Return ends the edit through entrerNomDeSpace(true), which also hands the keyboard back to
    // the panel; Escape, Tab and focus loss are handled in eventFilter.
    QObject::connect(field, &QLineEdit::returnPressed, this, [this] { menuSpaceDidRename(); });
    field->installEventFilter(this);
    // activated fires only on a user choice, so the items majZoomPopUp rebuilds do not start a
    // zoom.
    QObject::connect(view->zoomPopUp(), qOverload<int>(&QComboBox::activated), this,
                     [this](int index) { popUpChangeZoom(index); });

    // The row menu renames the current Space in the count field.
    QMenu* rows = table->channelRowMenu();
    QObject::connect(rows, &QMenu::aboutToShow, this, [this, rows] {
        // The action is created the first time the menu opens and is found by its tag on every
        // later opening.
        QAction* a = ZEVMenuItemWithTag(rows, kRenameSpaceTag);
        if (!a) {
            a = new QAction(QStringLiteral("Rename Space\u2026"), rows);
            a->setProperty("tag", qlonglong(kRenameSpaceTag));
            QObject::connect(a, &QAction::triggered, this, [this] { menuSpaceRename(); });
            // value(1) gives null when the menu has fewer than two actions, and insertAction with
            // a null "before" appends the new action at the end.
            QAction* first = rows->actions().value(1);
            rows->insertAction(first, a);
        }
        // Where the Channel has no Space at the active cursor there is none to rename: a name
        // typed for it would go nowhere.
        ZEVDeskViewer* desk = space_.deskViewerForCurseur(space_.actifCurseur());
        a->setEnabled(desk && desk->currentBackImageItem());
    });
    // Before this point redisplayAfter drops every request. This is the first redisplay that can
    // be scheduled.
    accepteRedisplay_ = true;
    majInspectView();
}

bool ZEVChannelViewer::eventFilter(QObject* watched, QEvent* event)
{
    ZEVChannelView* view = channelView();
    ZEVChannelTableView* table = channelTableView();
    if (table && watched == table->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            // Only moves with no button held update the magnifier; drags across the list leave it
            // unchanged.
            if (e->buttons() == Qt::NoButton)
                table->mouseMovedAtPoint(e->position());
        } else if (event->type() == QEvent::Leave) {
            table->mouseMovedAtPoint(QPointF(ZEVChannelTableView::kPointerGone, 0));
        }
    } else if (view && watched == view->zoomPopUp()->view()->viewport()) {
        // The pointer left the zoom list: no preset is previewed.
        if (event->type() == QEvent::Leave && zoomMenuOpen_)
            zoomMenuHighlight(-1);
    } else if (view && watched == view->countField() && event->type() == QEvent::KeyPress && siEditSpaceName_) {
        // Escape cancels and Tab enters, and both are consumed so the field never sees them.
        // Because menuSpaceDidRename clears siEditSpaceName_ before moving the focus, the FocusOut
        // that follows a Tab finds no edit and does not enter the name a second time.
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Escape) {
            menuInspectCancelRename();
            return true;
        }
        // The field is the panel's only one: Tab leaves it for the list, the name typed entered.
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab) {
            menuSpaceDidRename();
            return true;
        }
    } else if (view && watched == view->countField() && event->type() == QEvent::FocusOut && siEditSpaceName_ &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Leaving the field (Tab, a click elsewhere, the panel or the window closing) keeps the
        // name typed, as Return does, and the keyboard where it went; a menu opened over it
        // leaves it open.
        entrerNomDeSpace(false);
    }
    // Every event, including those handled above that were not consumed, still goes through the
    // base filter.
    return ZEVInspectViewer::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Notices

void ZEVChannelViewer::channelDidChangeWithIdentityInt(KELId identityInt)
{
    // 0 tells that the list changed: the rows follow, the current Channel stays.
    if (identityInt && identityInt == currentChannelInt_)
        return;
    // Runs for 0 too, so a change to the list refreshes the base viewer, the model, an open modify
    // panel and the count field, then schedules the lights to go out.
    ZEVInspectViewer::channelDidChangeWithIdentityInt(identityInt);
    model_.channelDidChangeWithIdentityInt(identityInt);
    if (modifyPanel_ && modifyPanel_->isVisible())
        modifyPanel_->fill(true);
    majInspectField();
    scheduleGotoOff(kGotoOff, false);
}

void ZEVChannelViewer::actifCurseurDidChange()
{
    ZEVInspectViewer::actifCurseurDidChange();
    // The wheel or the timeline can move the active cursor while a panel is open; OK writes at
    // the active cursor, so its buttons must never show the other one.
    if (modifyPanel_ && modifyPanel_->controls())
        modifyPanel_->controls()->showActifCurseur();
    if (addPanel_ && addPanel_->controls())
        addPanel_->controls()->showActifCurseur();
    // The count field shows the Space at the active cursor, so it is refreshed together with the
    // panel.
    majInspectField();
    majInspectView();
}

void ZEVChannelViewer::terminerDeplacementCurseur()
{
    // Moving the cursor uses its own lights-off delay, kGotoOffAfterMove, instead of kGotoOff.
    scheduleGotoOff(kGotoOffAfterMove, false);
    majInspectView();
}

void ZEVChannelViewer::showInspectView(bool show)
{
    if (show) {
        // redisplayAfter ignores requests while the panel is hidden, so this call only has an
        // effect if the panel already shows. The call after the base class has shown it is the one
        // that redisplays.
        majInspectView();
        if (!siShowInspectView())
            userGoHome(false);
    }
    ZEVInspectViewer::showInspectView(show);
    if (show)
        majInspectView();
}

void ZEVChannelViewer::openInspectViewAnimationDone()
{
    ZEVInspectViewer::openInspectViewAnimationDone();
    // The list selects the space's current Channel only once the opening animation is over.
    model_.selectChannelInt(space_.currentChannelInt());
}

void ZEVChannelViewer::inspectStepBack()
{
    ZEVChannelTableView* table = channelTableView();
    // If the table reports that hideSearchField did its work, the Escape step stops there.
    // Otherwise the front viewer's selection is restored according to its mode.
    if (!(table && table->hideSearchField())) {
        ZEVFrontViewerServices* front = frontViewer();
        ZEVSelections& s = space_.selections();
        bool trouve = true;
        // With no front viewer the mode falls to 4, which reselects nothing and keeps trouve true,
        // so there is no beep.
        switch (front ? front->frontMode() : 4) {
        case 0:
            trouve = s.reselectSameIcons();
            break;
        case 1:
            trouve = s.reselectSameTitles();
            break;
        case 2:
            trouve = s.reselectSameFilters();
            break;
        case 3:
            trouve = s.reselectSameNodes();
            break;
        default:
            break;
        }
        if (!trouve)
            beep();
        space_.majWindowTitle();
    }
    // The panel is marked not selected on both paths.
    if (ZEVChannelView* v = channelView())
        v->setSiSelected(false);
}

// ---------------------------------------------------------------------------------------------
// The redisplay and the count field

void ZEVChannelViewer::redisplayAfter(double delay, bool commonModes)
{
    if (!siShowInspectView() || !accepteRedisplay_)
        return;
    // The flag stays false until _majInspectView runs, so later requests are dropped and the first
    // delay wins. For example, majInspectView followed by moteurChangeChannel before it fires
    // gives one redisplay, at kRedisplay.
    accepteRedisplay_ = false;
    Scheduler::shared().perform(this, kRedisplayName, delay, [this] { _majInspectView(); }, commonModes);
}

void ZEVChannelViewer::majInspectView() { redisplayAfter(kRedisplay, false); }

void ZEVChannelViewer::majInspectViewCommonModes() { redisplayAfter(kRedisplayCommonModes, true); }

void ZEVChannelViewer::moteurChangeChannel() { redisplayAfter(kRedisplayEngine, false); }

void ZEVChannelViewer::_majInspectView()
{
    // Counts redisplays actually performed, not requests.
    ++redisplayCount_;
    if (ZEVChannelTableView* t = channelTableView())
        t->viewport()->update();
    majZoomPopUp();
    majInspectField();
    if (ZEVChannelView* v = channelView())
        v->update();
    // Reopens the gate only after all updates, so a request made during them is dropped.
    accepteRedisplay_ = true;
}

std::string ZEVChannelViewer::currentSpaceName()
{
    KELICurseur* actif = space_.actifCurseur();
    KELI* canal = space_.channelForIdentityInt(space_.currentChannelInt());
    ZEVDeskViewer* desk = space_.deskViewerForCurseur(actif);
    // Empty when there is no current Channel, no desk for the active cursor, or when the model
    // says the Channel is not active at that cursor.
    if (!canal || !desk || !model_.siChannelActif(canal, actif))
        return {};
    return desk->currentBackImageItemName();
}

void ZEVChannelViewer::majInspectField()
{
    // The field follows the current Space, and so does the modify panel.
    if (modifyPanel_)
        modifyPanel_->spaceMayHaveChanged();
    ZEVChannelView* v = channelView();
    if (!v)
        return;
    // While a name is being typed the text is left alone, so a refresh cannot erase the typing;
    // the window title is still updated.
    if (!siEditSpaceName_) {
        ZEVChannelTableView* t = v->channelTableView();
        const QModelIndexList rows =
            t && t->selectionModel() ? t->selectionModel()->selectedRows() : QModelIndexList();
        // countText receives the number of timeline items, the number of selected rows, the first
        // selected row (or -1 when nothing is selected) and the current Space's name.
        const QString texte =
            ZEVChannelRules::countText(int(model_.timeLineItems().size()), int(rows.size()),
                                       rows.isEmpty() ? -1 : rows.first().row(), QString::fromStdString(currentSpaceName()));
        v->countField()->setText(texte);
    }
    space_.majWindowTitle();
}

// ---------------------------------------------------------------------------------------------
// The main menu while the list has the keys

void ZEVChannelViewer::updateMenuMacForMode(int frontMode)
{
    // The Icons viewer, when present, sets the menus first; the disabling lines after it override
    // its choices for these items.
    if (auto* icons = dynamic_cast<ZEVInspectViewer*>(space_.viewerForEntityClassName("ZEVIconViewer")))
        icons->updateMenuMacForMode(frontMode);
    for (MenuItem i : {MacCut, MacCopy})
        if (QAction* a = menuItem(i))
            a->setEnabled(false);
    if (QMenu* edit = mainMenu(3))
        for (long tag : {103L, 104L, 105L})
            if (QAction* a = ZEVMenuItemWithTag(edit, tag))
                a->setEnabled(false);
    // The Icons panel's lines just set the Object menu for its Objects: the list's own go over
    // them, whichever of the two the main menu asks last.
    updateMenuObject(mainMenu(4));
}

void ZEVChannelViewer::updateMenuEdit(QMenu* menu)
{
    if (auto* icons = dynamic_cast<ZEVInspectViewer*>(space_.viewerForEntityClassName("ZEVIconViewer")))
        icons->updateMenuEdit(menu);
}

namespace {
// The Object menu while the panel has the focus: the Objects' commands do not take Channels.
struct Ligne {
    // Menu tag that matches the main menu's Object item.
    long tag;
    const char* title;
    // With the table as written, only the first two lines are enabled.
    bool enabled;
};
// Each listed tag found in the menu gets its title and its enabled state from here.
constexpr Ligne kLignesObjet[] = {
    {31, "Add Channel\u2026", true},      {32, "Find Channel & Space", true}, {1, "Open", false},
    {13, "Remove Channel", false},        {7, "Filter", false},               {21, "Move to\u2026", false},
    {20, "Move in Tallomer", false},      {23, "Copy to\u2026", false},       {22, "Copy in Tallomer", false},
};
} // namespace

bool ZEVChannelViewer::siRemoveOffered()
{
    // Reads the "Remove Channel" line's flag; false is returned if tag 13 is missing from the
    // table.
    for (const Ligne& l : kLignesObjet)
        if (l.tag == 13)
            return l.enabled;
    return false;
}

void ZEVChannelViewer::updateMenuObject(QMenu* menu)
{
    if (!menu)
        return;
    for (const Ligne& l : kLignesObjet)
        if (QAction* a = ZEVMenuItemWithTag(menu, l.tag)) {
            // "Find Channel & Space" shows its "&": no title here marks a shortcut.
            a->setText(menuText(QString::fromUtf8(l.title)));
            a->setEnabled(l.enabled);
            // The Filter item, tag 7, is also unchecked, so no check mark is left over from the
            // Objects' state.
            if (l.tag == 7)
                a->setChecked(false);
        }
    if (QAction* handle = ZEVMenuItemWithTag(menu, 4333))
        handle->setText(QStringLiteral("Handle Objects"));
    if (QAction* original = ZEVMenuItemWithTag(menu, 60))
        original->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Commands

void ZEVChannelViewer::buttonInspectCancel()
{
    // After closing, the entry for this panel in main menu 9 is found by its entity tag and
    // unchecked.
    fermerParLaBarre();
    if (QMenu* spaces = mainMenu(9))
        if (QAction* a = ZEVMenuItemWithTag(spaces, long(KELENTITY_CHANNEL_VIEWER))) {
            a->setCheckable(true);
            a->setChecked(false);
        }
}

void ZEVChannelViewer::userGoHome(bool on)
{
    if (ZEVChannelView* v = channelView())
        v->btnDeskHome()->setState(on ? kZEVStateOn : kZEVStateOff);
}

// The list holds Channels, not Objects: a time command typed while it is focused goes to the desk
// itself. Handed back through the front viewer's user commands, it would be offered to this focused
// panel again, and again, and the window would never answer.
void ZEVChannelViewer::userRecall()
{
    if (ZEVFrontViewerServices* f = frontViewer())
        f->menuEditRecall();
}

void ZEVChannelViewer::userRetain()
{
    if (ZEVFrontViewerServices* f = frontViewer())
        f->menuEditRetain();
}

void ZEVChannelViewer::userRelease()
{
    if (ZEVFrontViewerServices* f = frontViewer())
        f->menuEditRelease();
}

void ZEVChannelViewer::userForget()
{
    if (ZEVFrontViewerServices* f = frontViewer())
        f->menuEditForget();
}

void ZEVChannelViewer::buttonRecallItems()
{
    // The model recalls the current Channel, and the list is repainted to show the result.
    model_.recallChannel(model_.currentChannel());
    if (ZEVChannelTableView* t = channelTableView())
        t->viewport()->update();
}

void ZEVChannelViewer::buttonReleaseItems()
{
    // Same pattern as buttonRecallItems, with release instead of recall.
    model_.releaseChannel(model_.currentChannel());
    if (ZEVChannelTableView* t = channelTableView())
        t->viewport()->update();
}

void ZEVChannelViewer::userWillCleanAndReplace()
{
    // The flag and the button state are set together here and cleared together in
    // userDidCleanAndReplace.
    cleanAndReplaceLit_ = true;
    if (ZEVChannelView* v = channelView())
        v->btnCleanAndReplace()->setState(kZEVStateOn);
}

void ZEVChannelViewer::userDidCleanAndReplace()
{
    cleanAndReplaceLit_ = false;
    if (ZEVChannelView* v = channelView())
        v->btnCleanAndReplace()->setState(kZEVStateOff);
}

void ZEVChannelViewer::pasDeLigne(int sens)
{
    ZEVChannelTableView* t = channelTableView();
    const int row = rowApres(sens);
    // -1 means no row lies that way, so stepping off either end of the list does nothing.
    if (row < 0)
        return;
    if (!siListeMontree()) {
        // With no selected row in a shown list, the move goes through the model.
        model_.selectChannel(model_.timeLineItems()[std::size_t(row)]);
        return;
    }
    // When siListeMontree() is true the table, its model and its selection model are known to
    // exist.
    const QModelIndex i = t->tableModel()->index(row, 0);
    t->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    t->scrollTo(i);
}

bool ZEVChannelViewer::siListeMontree()
{
    ZEVChannelTableView* t = channelTableView();
    // A shown panel with nothing selected counts as not shown, so stepping then follows the
    // model's selected Channel.
    return siShowInspectView() && t && t->selectionModel() && t->tableModel() &&
           !t->selectionModel()->selectedRows().isEmpty();
}

int ZEVChannelViewer::rowApres(int sens)
{
    if (!siListeMontree()) {
        // The panel not shown: the model's rows and its selected Channel stand for the list's.
        const std::vector<KELI*> rows = model_.timeLineItems();
        // Example: rows [A, B, C] with B selected and sens 1 gives index 2, which is C; from C the
        // same step gives 3, which is out of range, so -1.
        const auto it = std::find(rows.begin(), rows.end(), model_.selectedChannel());
        if (it == rows.end())
            return -1;
        const std::ptrdiff_t i = (it - rows.begin()) + sens;
        return i >= 0 && i < std::ptrdiff_t(rows.size()) ? int(i) : -1;
    }
    ZEVChannelTableView* t = channelTableView();
    // In list mode the first selected row is the starting point; the result is kept within 0 and
    // rowCount() - 1.
    const int row = t->selectionModel()->selectedRows().first().row() + sens;
    return row >= 0 && row < t->tableModel()->rowCount() ? row : -1;
}

bool ZEVChannelViewer::siChannelStepOffert(int sens) { return rowApres(sens) >= 0; }

void ZEVChannelViewer::userChannelDown() { pasDeLigne(1); }

void ZEVChannelViewer::userChannelUp() { pasDeLigne(-1); }

void ZEVChannelViewer::menuChannelUp()
{
    userChannelUp();
    // Menu moves schedule the lights-off with commonModes true, while the step done from a key
    // does not schedule it at all.
    scheduleGotoOff(kGotoOff, true);
}

void ZEVChannelViewer::menuChannelDown()
{
    userChannelDown();
    scheduleGotoOff(kGotoOff, true);
}

void ZEVChannelViewer::spaceStep(bool previous, bool distinct, bool same)
{
    // Any pending lights-off here and on the front viewer is dropped before the move, and a full
    // kGotoOff delay starts only after it.
    Scheduler::shared().cancel(this, kGotoOffName);
    if (ZEVFrontViewerServices* f = frontViewer())
        Scheduler::shared().cancel(f, kGotoOffName);
    if (previous)
        space_.userGotoPreviousSiDistinct(distinct, same);
    else
        space_.userGotoNextSiDistinct(distinct, same);
    scheduleGotoOff(kGotoOff, false);
}

void ZEVChannelViewer::menuPreviousSpace()
{
    // The modifier keys held when the command runs decide the distinct and same flags.
    const ZEVChannelRules::SpaceStepKeys k = ZEVChannelRules::spaceStepKeys(QApplication::keyboardModifiers());
    spaceStep(true, k.distinct, k.same);
}

void ZEVChannelViewer::menuNextSpace()
{
    const ZEVChannelRules::SpaceStepKeys k = ZEVChannelRules::spaceStepKeys(QApplication::keyboardModifiers());
    spaceStep(false, k.distinct, k.same);
}

void ZEVChannelViewer::userPreviousSpace() { spaceStep(true, false, false); }
void ZEVChannelViewer::userNextSpace() { spaceStep(false, false, false); }
// These two go straight to the space controller, with no lights-off scheduled.
void ZEVChannelViewer::menuPreviousSpaceDistinct() { space_.userGotoPreviousSiDistinct(true, false); }
void ZEVChannelViewer::menuNextSpaceDistinct() { space_.userGotoNextSiDistinct(true, false); }

void ZEVChannelViewer::menuHomeTime()
{
    if (ZEVFrontViewerServices* f = frontViewer())
        f->menuHomeTime();
}

void ZEVChannelViewer::menuInspectPrevious()
{
    if (ZEVFrontViewerServices* f = frontViewer())
        f->menuInspectPrevious(true);
}

void ZEVChannelViewer::menuInspectNext()
{
    if (ZEVFrontViewerServices* f = frontViewer())
        f->menuInspectNext(true);
}

void ZEVChannelViewer::menuInspectFind()
{
    ZEVInspectView* v = inspectView();
    if (!v)
        return;
    ZEVInspectTableView* t = v->inspectTableView();
    // If hideSearchField() returns false the search field is shown; otherwise the panel takes the
    // keyboard. inspectTableView() is not checked for null.
    if (!t->hideSearchField())
        t->showSearchField();
    else
        setFirstResponder();
    v->update();
}

void ZEVChannelViewer::menuFindObjects()
{
    if (ZEVFrontViewerServices* f = frontViewer())
        f->menuInspectFind();
}

void ZEVChannelViewer::findThenTracks(void (ZEVInspectViewer::*find)())
{
    // The Icons panel's finds whatever the front mode: the front's own route would take the
    // Links panel's in Link mode.
    if (auto* icons = dynamic_cast<ZEVInspectViewer*>(space_.viewerForEntityClassName("ZEVIconViewer")))
        (icons->*find)();
    if (ZEVFrontViewerServices* f = frontViewer())
        f->userShowTracks();
}

void ZEVChannelViewer::menuFindZevHeld() { findThenTracks(&ZEVInspectViewer::menuFindZevHeld); }
void ZEVChannelViewer::menuFindZevFolderHeld() { findThenTracks(&ZEVInspectViewer::menuFindZevFolderHeld); }
void ZEVChannelViewer::menuFindMacHeld() { findThenTracks(&ZEVInspectViewer::menuFindMacHeld); }
void ZEVChannelViewer::menuFindExtHeld() { findThenTracks(&ZEVInspectViewer::menuFindExtHeld); }
void ZEVChannelViewer::menuFindFiles() { findThenTracks(&ZEVInspectViewer::menuFindFiles); }
void ZEVChannelViewer::menuFindPersons() { findThenTracks(&ZEVInspectViewer::menuFindPersons); }
void ZEVChannelViewer::menuFindEmails() { findThenTracks(&ZEVInspectViewer::menuFindEmails); }
void ZEVChannelViewer::menuFindBookmarks() { findThenTracks(&ZEVInspectViewer::menuFindBookmarks); }

void ZEVChannelViewer::performClique(ZEVButton* sender)
{
    ZEVChannelView* v = channelView();
    if (!v || !sender)
        return;
    // Each known button runs its command; a sender that matches none does nothing.
    if (sender == v->btnDeskHome())
        menuHomeTime();
    else if (sender == v->btnGotoPreviousSpace())
        menuPreviousSpace();
    else if (sender == v->btnGotoNextSpace())
        menuNextSpace();
    else if (sender == v->btnChannelUp())
        menuChannelUp();
    else if (sender == v->btnChannelDown())
        menuChannelDown();
    else if (sender == v->btnCleanAndReplace()) {
        // Clean and Replace is passed to the front viewer, which cleans every Space.
        if (ZEVFrontViewerServices* f = frontViewer())
            f->userSpaceCleanAll();
    } else if (sender == v->btnGotoPrevious())
        menuInspectPrevious();
    else if (sender == v->btnGotoNext())
        menuInspectNext();
    else if (sender == v->btnFind())
        menuInspectFind();
    else if (sender == v->btnAdd())
        menuChannelAdd();
    else if (sender == v->btnClose())
        buttonInspectCancel();
}

QMenu* ZEVChannelViewer::buttonMenu(ZEVButton* b) const
{
    ZEVChannelView* v = channelView();
    if (!v || !b)
        return nullptr;
    // Both buttons of a pair share one menu; buttons without a menu, such as Close, get null.
    if (b == v->btnChannelUp() || b == v->btnChannelDown())
        return menuUpDown_.get();
    if (b == v->btnGotoPreviousSpace() || b == v->btnGotoNextSpace())
        return menuGotoSpace_.get();
    if (b == v->btnDeskHome())
        return menuDeskHome_.get();
    if (b == v->btnCleanAndReplace())
        return menuClean_.get();
    return nullptr;
}

void ZEVChannelViewer::boutonPresse(ZEVButton* sender)
{
    // A long press ran the button's command already.
    if (sender->siClickLong())
        return;
    ZEVChannelView* v = channelView();
    QMenu* menu = buttonMenu(sender);
    // The Channels menu is filled as it opens: an empty one still pops up.
    if (!v || !menu)
        return;
    // The Channels menu opens under Channel down, the Spaces menu under previous Space.
    ZEVButton* sous = sender;
    if (menu == menuUpDown_.get())
        sous = v->btnChannelDown();
    else if (menu == menuGotoSpace_.get())
        sous = v->btnGotoPreviousSpace();
    // The menu opens at the bottom-left corner of the chosen button, in global coordinates.
    menu->popup(sous->mapToGlobal(QPoint(0, sous->height())));
}

// ---------------------------------------------------------------------------------------------
// Lighting

bool ZEVChannelViewer::aimedOn() const { return siFirstResponder(); }

void ZEVChannelViewer::allumer(const ZEVChannelRules::Lights& l)
{
    ZEVChannelView* v = channelView();
    if (!v)
        return;
    // An empty optional leaves its button as it is, so a set of lights that only fills channelUp
    // changes that button alone.
    auto poser = [](ZEVButton* b, const std::optional<int>& state) {
        if (b && state)
            b->setState(*state);
    };
    poser(v->btnChannelUp(), l.channelUp);
    poser(v->btnChannelDown(), l.channelDown);
    poser(v->btnGotoPreviousSpace(), l.previousSpace);
    poser(v->btnGotoNextSpace(), l.nextSpace);
    poser(v->btnGotoPrevious(), l.gotoPrevious);
    poser(v->btnGotoNext(), l.gotoNext);
    poser(v->btnDeskHome(), l.home);
}

void ZEVChannelViewer::scheduleGotoOff(double delay, bool commonModes)
{
    // Cancelling first keeps a single pending task per object, and every call restarts the full
    // delay.
    Scheduler::shared().cancel(this, kGotoOffName);
    Scheduler::shared().perform(this, kGotoOffName, delay, [this] { setGotoOff(); }, commonModes);
    // The front toolbar, the twin of this one, goes out at the same time.
    if (ZEVFrontViewerServices* f = frontViewer()) {
        Scheduler::shared().cancel(f, kGotoOffName);
        // The front viewer gets the same delay and modes, so both toolbars go out at the same
        // moment.
        Scheduler::shared().perform(f, kGotoOffName, delay, [f] { f->setGotoOff(); }, commonModes);
    }
}

void ZEVChannelViewer::relancerGotoOff()
{
    Scheduler::shared().cancel(this, kGotoOffName);
    // Unlike scheduleGotoOff, this restarts only this viewer's task, with the default run modes.
    Scheduler::shared().perform(this, kGotoOffName, kGotoOff, [this] { setGotoOff(); });
}

void ZEVChannelViewer::selectionUp(KELId channelInt)
{
    using M = ZEVChannelRules::Move;
    // Whether the selection is at home comes from comparing the Channel with the space's home
    // Channel.
    allumer(ZEVChannelRules::lightsFor(M::Up, browsing_, aimedOn(), channelInt == space_.homeChannelInt()));
    relancerGotoOff();
}

void ZEVChannelViewer::selectionDown(KELId channelInt)
{
    using M = ZEVChannelRules::Move;
    allumer(ZEVChannelRules::lightsFor(M::Down, browsing_, aimedOn(), channelInt == space_.homeChannelInt()));
    relancerGotoOff();
}

void ZEVChannelViewer::selectionPreviousSpace(bool siHome)
{
    allumer(ZEVChannelRules::lightsFor(ZEVChannelRules::Move::PreviousSpace, browsing_, aimedOn(), siHome));
    relancerGotoOff();
}

void ZEVChannelViewer::selectionNextSpace(bool siHome)
{
    allumer(ZEVChannelRules::lightsFor(ZEVChannelRules::Move::NextSpace, browsing_, aimedOn(), siHome));
    relancerGotoOff();
}

void ZEVChannelViewer::selectionPreviousObject(bool siHome)
{
    allumer(ZEVChannelRules::lightsFor(ZEVChannelRules::Move::PreviousObject, browsing_, aimedOn(), siHome));
    relancerGotoOff();
}

void ZEVChannelViewer::selectionNextObject(bool siHome)
{
    allumer(ZEVChannelRules::lightsFor(ZEVChannelRules::Move::NextObject, browsing_, aimedOn(), siHome));
    relancerGotoOff();
}

void ZEVChannelViewer::selectionHome()
{
    if (ZEVChannelView* v = channelView())
        v->btnDeskHome()->setState(kZEVStateMixed);
}

void ZEVChannelViewer::setGotoOff()
{
    // setGotoOff can also be called directly, so it cancels any pending copy of itself.
    Scheduler::shared().cancel(this, kGotoOffName);
    // The Rest lights are always computed as not at home.
    allumer(ZEVChannelRules::lightsFor(ZEVChannelRules::Move::Rest, browsing_, aimedOn(), false));
}

// ---------------------------------------------------------------------------------------------
// The zoom pop-up

void ZEVChannelViewer::majZoomPopUp()
{
    ZEVChannelView* v = channelView();
    auto* ruler = dynamic_cast<ZEVRulerViewer*>(space_.rulerViewer());
    // While the list shows, the previews move the strip: its items and the kept step stay.
    if (!v || !ruler || zoomMenuOpen_)
        return;
    // stepFor turns the strip's span and width into a step duration, or gives nothing when it
    // cannot.
    const std::optional<double> step = ZEVChannelRules::stepFor(ruler->tlineSpan(), ruler->tlineWidth());
    // Without a strip, or with a span that is no number, the pop-up keeps its choice.
    if (!step)
        return;
    // The step is kept for popUpChangeZoom, which uses it when the extra item is chosen and no
    // step was kept earlier.
    zoomStepDuration_ = *step;
    const std::uint64_t tag = ZEVChannelRules::tagForStep(*step);
    QComboBox* popUp = v->zoomPopUp();
    // Signals stay blocked during the rebuild, so listeners never see the intermediate indices.
    QSignalBlocker bloque(popUp);
    std::vector<std::uint64_t> tags;
    // Extra items carry true under UserRole + 1. Walking backwards keeps the remaining indices
    // valid while items are removed.
    for (int i = popUp->count() - 1; i >= 0; --i)
        if (popUp->itemData(i, Qt::UserRole + 1).toBool())
            popUp->removeItem(i);
    for (int i = 0; i < popUp->count(); ++i)
        tags.push_back(popUp->itemData(i).toULongLong());
    const ZEVChannelRules::Placement p = ZEVChannelRules::placement(tags, tag);
    // When no preset matches, placement asks for an extra item at p.index, labelled with the step
    // and marked for removal on the next refresh.
    if (p.extra) {
        popUp->insertItem(p.index, ZEVChannelRules::stringForDuration(*step), QVariant::fromValue(qulonglong(tag)));
        popUp->setItemData(p.index, true, Qt::UserRole + 1);
    }
    popUp->setCurrentIndex(p.index);
}

void ZEVChannelViewer::popUpChangeZoom(int index)
{
    ZEVChannelView* v = channelView();
    if (!v || index < 0 || index >= v->zoomPopUp()->count())
        return;
    const std::uint64_t tag = v->zoomPopUp()->itemData(index).toULongLong();
    // zoomChosen_ records that the choice came while the zoom menu was open.
    if (zoomMenuOpen_)
        zoomChosen_ = true;
    // The extra item stands for the step when the list opened, not one its previews reached.
    if (tag > ZEVChannelRules::kBeyondStep)
        _zoomTag(zoomStepKept_.value_or(zoomStepDuration_), 0);
    else
        _zoomTag(double(tag), 0);
}

void ZEVChannelViewer::_zoomTag(double step, float duration)
{
    auto* ruler = dynamic_cast<ZEVRulerViewer*>(space_.rulerViewer());
    ZEVTlineType* axe = ruler ? ruler->tlineType() : nullptr;
    if (!ruler || !axe)
        return;
    KELICurseur* search = space_.searchCurseur();
    // The search cursor is the anchor while it is active; otherwise the now cursor is, and without
    // one nothing zooms.
    KELICurseur* ancre = space_.actifCurseur() == search ? search : space_.nowCurseur();
    if (!ancre)
        return;
    // The anchor's date as a coordinate relative to the strip; zoomOffsets uses it to give the
    // strip's in and out ends at the new step.
    const double r = axe->relativeCoordinateForDate(ancre->now());
    const std::optional<ZEVChannelRules::Offsets> o =
        ZEVChannelRules::zoomOffsets(ruler->tlineSpan(), ruler->tlineWidth(), r, step);
    if (!o)
        return;
    // Any running ruler animation is stopped before the new one starts, over the given duration (0
    // from the pop-up).
    ruler->userDesactiveAnimer();
    ruler->userAnimeRuler(duration, o->in, o->out);
}

// ---------------------------------------------------------------------------------------------
// Renaming the Space in the count field

void ZEVChannelViewer::menuSpaceRename()
{
    // The name typed is for this Space, wherever the Channel or the cursors are when it is entered.
    KELICurseur* actif = space_.actifCurseur();
    ZEVDeskViewer* desk = space_.deskViewerForCurseur(actif);
    // Nothing to rename when the active cursor has no desk or no current Space, so the request
    // beeps.
    if (!desk || !desk->currentBackImageItem()) {
        beep();
        return;
    }
    siEditSpaceName_ = true;
    // The cursor, the Space's image and the old name are recorded now; entering uses these, not
    // the state at the time of entry.
    renamedSpace_ = {actif, desk->currentBackImageItem(), currentSpaceName()};
    if (ZEVContextViewerServices* c = contextViewer())
        c->ouvrirEntityWithInt(KELENTITY_CHANNEL_VIEWER);
    ZEVChannelView* v = channelView();
    if (!v)
        return;
    v->setCountFieldEditing(true);
    v->countField()->setText(QString::fromStdString(currentSpaceName()));
    v->countField()->setFocus(Qt::OtherFocusReason);
    // Focus and a full selection let the first key typed replace the old name.
    v->countField()->selectAll();
}

void ZEVChannelViewer::menuSpaceDidRename() { entrerNomDeSpace(true); }

void ZEVChannelViewer::enterTypedSpaceName()
{
    // Called from outside; it does nothing when no edit is open, and it leaves the keyboard where
    // it is.
    if (siEditSpaceName_)
        entrerNomDeSpace(false);
}

void ZEVChannelViewer::entrerNomDeSpace(bool rendreLeClavier)
{
    ZEVChannelView* v = channelView();
    if (siEditSpaceName_ && v) {
        siEditSpaceName_ = false;
        const QString texte = v->countField()->text();
        const std::string nom = texte.toStdString();
        // The desk is looked up from the recorded cursor, not from the active one.
        ZEVDeskViewer* desk = space_.deskViewerForCurseur(renamedSpace_.curseur);
        // A blank name would leave the Space without a title: the old one stays.
        if (texte.trimmed().isEmpty()) {
            beep();
        } else if (siTooLongName(texte)) {
            beep();
            tellTooLongLater(QStringLiteral("The Space was not renamed."), QStringLiteral("Space name"));
        } else if (desk && desk->deskClass() && renamedSpace_.image && nom != renamedSpace_.name) {
            desk->deskClass()->updateSpaceTitle(nom, renamedSpace_.image);
        }
        // Every path, including the beeps, ends the edit and clears the record.
        renamedSpace_ = {};
        v->setCountFieldEditing(false);
        if (rendreLeClavier)
            setFirstResponder();
    }
    // Runs even when no edit was open, so the field always shows the count text again.
    majInspectField();
}

bool ZEVChannelViewer::menuInspectCancelRename()
{
    ZEVChannelView* v = channelView();
    if (siEditSpaceName_ && v) {
        siEditSpaceName_ = false;
        renamedSpace_ = {};
        v->setCountFieldEditing(false);
        setFirstResponder();
        majInspectField();
        // true tells the caller that Escape was used up by the count field.
        return true;
    }
    // A Channel's name being edited in the list: the editor's own Escape abandons it.
    ZEVChannelTableView* t = channelTableView();
    QWidget* editor = QApplication::focusWidget();
    // Only a focus widget inside the table, but not the table itself, is taken as a row editor;
    // otherwise false lets the caller handle Escape.
    if (!t || !editor || editor == t || !t->isAncestorOf(editor))
        return false;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The synthetic Escape lets the editor abandon its edit in its own way, and the focus then
    // goes back to the table.
    QCoreApplication::sendEvent(editor, &escape);
    t->setFocus(Qt::OtherFocusReason);
    return true;
}

// ---------------------------------------------------------------------------------------------

std::optional<ZEVChannelPanelSpan> ZEVChannelViewer::channelViewIfOpen()
{
    ZEVInspectView* v = inspectViewIfBuilt();
    // nullopt when the panel is hidden or not built.
    if (!siShowInspectView() || !v)
        return std::nullopt;
    const QRectF r = v->inspectRect();
    // Holds the view's frame x, and the inspect rect's x and width.
    return ZEVChannelPanelSpan{v->frame().x(), r.x(), r.width()};
}

// ---------------------------------------------------------------------------------------------
// The modify panel

ZEVChannelModifyPanel& ZEVChannelViewer::panneauModify()
{
    // Built once on first use, and reset first in the destructor.
    if (!modifyPanel_) {
        modifyPanel_ = std::make_unique<ZEVChannelModifyPanel>(space_, model_);
        auto bouton = [this](int state) {
            if (ZEVChannelView* v = channelView())
                v->btnEntity()->setState(state);
        };
        // The entity button is lit while the panel is open and put out when it closes.
        QObject::connect(modifyPanel_.get(), &ZEVChannelModifyPanel::panelOpened, this,
                         [bouton] { bouton(kZEVStateOn); });
        QObject::connect(modifyPanel_.get(), &ZEVChannelModifyPanel::panelClosed, this, [this, bouton](bool applied) {
            bouton(kZEVStateOff);
            // The panel is redisplayed only when the close applied a change.
            if (applied)
                majInspectView();
        });
    }
    return *modifyPanel_;
}

void ZEVChannelViewer::userChannelRename()
{
    // A name being typed in the count field is entered first, so that the panel shows it.
    if (siEditSpaceName_)
        menuSpaceDidRename();
    panneauModify().openForChannel();
}

void ZEVChannelViewer::userSpaceRename()
{
    // Same order as userChannelRename, but the panel opens on the Space.
    if (siEditSpaceName_)
        menuSpaceDidRename();
    panneauModify().openForSpace();
}

} // namespace tallomer
