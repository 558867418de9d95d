/*
 * The type-select of a table, kept by this object: attach ties a line edit's edits, Return and
 * editing-finished signals and a leading recents action to it; show installs an application-wide
 * event filter and shows and focuses the field, and hide undoes those steps and tells the table's
 * class the search is over. Typing queues a delayed search under the "searchWhileTyping" key,
 * while Return or leaving the field searches at once, and updateSearchField hands the text and an
 * operation number to the table's class. Queued calls are cancelled by hide and the destructor, so
 * none runs once the search ends or the object goes. Recent searches are kept newest first, and
 * their menu is rebuilt each time it is about to show.
 */
#include "inspectors/table/ZEVTypeSelect.h"

#include "inspectors/base/ZEVInspectView.h"
#include "inspectors/table/ZEVTableView.h"
#include "platform/MenuText.h"
#include "runtime/Scheduler.h"
#include "services/ZEVFrontViewerServices.h"
#include "space/ZEVSpaceController.h"
#include "space/ZEVSpaceWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace tallomer {

ZEVTypeSelect::ZEVTypeSelect(ZEVTableView& table) : table_(table)
{
    // Made without a parent; the destructor deletes it.
    recentsMenu_ = new QMenu(QStringLiteral("Search Menu"));
    recentsMenu_->setObjectName(QStringLiteral("SearchMenu"));
    QObject::connect(recentsMenu_, &QMenu::aboutToShow, this, [this] { majRecentsMenu(); });
    // Built once at the start so the menu holds its items before it is first shown.
    majRecentsMenu();
}

ZEVTypeSelect::~ZEVTypeSelect()
{
    // The application-wide filter goes first, so no event is routed to this object while it is
    // being destroyed.
    retirerLeFiltre();
    if (field_)
        field_->removeEventFilter(this);
    // Drops every queued call; their lambdas capture this.
    Scheduler::shared().cancelAll(this);
    delete recentsMenu_;
}

void ZEVTypeSelect::attach(QLineEdit* field, QAbstractButton* button)
{
    // A field handed on to another table's type-select answers that one alone.
    if (field_ && field_ != field)
        hide();
    if (field_) {
        field_->removeEventFilter(this);
        // Cuts every connection from the old field to this object, so its signals no longer search
        // for this table.
        QObject::disconnect(field_, nullptr, this, nullptr);
    }
    // The old field's recents action goes with it; the guarded pointer is null if the field
    // already destroyed it.
    delete recentsAction_;
    field_ = field;
    fieldObject_ = field;
    button_ = button;
    if (!field)
        return;
    field->installEventFilter(this);
    QObject::connect(field, &QLineEdit::returnPressed, this, [this] { updateSearchField(); });
    // Each edit restarts the pause: keys typed 0.1 s apart cancel one another's search, and only
    // the last one searches, 0.3 s after it.
    QObject::connect(field, &QLineEdit::textEdited, this, [this] {
        siTapeSansChercher_ = true;
        Scheduler::shared().cancel(this, "searchWhileTyping");
        Scheduler::shared().perform(this, "searchWhileTyping", kTypingPause, [this] { chercherEnTapant(); });
    });
    QObject::connect(field, &QLineEdit::editingFinished, this, [this] {
        // A menu opened over the field (its Alt letter, the bar) lends the keys for a moment: the
        // field stays open, and the keys come back to it and its text as the menu closes.
        if (!siSearching_ || siPreteAuMenu_)
            return;
        // Searches only if text was typed since the last kept search.
        chercherLeTexteTape();
        Scheduler::shared().cancel(this, "hideSearchField");
        // The same key is cancelled first, so at most one queued hide is pending.
        Scheduler::shared().perform(this, "hideSearchField", 0.0, [this] { hide(); });
    });
    QAction* recents = field->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    recents->setObjectName(QStringLiteral("RecentSearchesAction"));
    recentsAction_ = recents;
    QObject::connect(recents, &QAction::triggered, this, [this] {
        if (field_)
            recentsMenu_->popup(field_->mapToGlobal(QPoint(0, field_->height())));
    });
}

// Shift is tested before Alt: Ctrl+Shift+Alt gives 3, Ctrl+Alt gives 1, Ctrl alone 2, and Alt or
// Shift without Ctrl 0.
int ZEVTypeSelect::operationForModifiers(Qt::KeyboardModifiers m)
{
    if (!(m & Qt::ControlModifier))
        return 0;
    if (m & Qt::ShiftModifier)
        return 3;
    if (m & Qt::AltModifier)
        return 1;
    return 2;
}

void ZEVTypeSelect::show()
{
    // A second show does nothing, so the filter is never installed twice.
    if (siSearching_)
        return;
    Scheduler::shared().cancel(this, "hideSearchField");
    // Installed on the application so presses anywhere reach eventFilter, not only those on the
    // field.
    qApp->installEventFilter(this);
    siFilter_ = true;
    siSearching_ = true;
    siTapeSansChercher_ = false;
    siPreteAuMenu_ = false;
    if (field_)
        field_->show();
    if (button_ && button_->isCheckable())
        button_->setChecked(true);
    ZEVSpaceController* space = table_.spaceController();
    if (space && space->spaceWindow())
        space->spaceWindow()->setSiAcceptsFlagsChanges(false);
    table_.updateFondColor();
    if (ZEVInspectView* panel = table_.inspectView())
        panel->update();
    table_.setFocus(Qt::OtherFocusReason);
    // Taking the keyboard, the field offers its last search to be typed over, not added to.
    if (field_) {
        field_->setFocus(Qt::OtherFocusReason);
        field_->selectAll();
    }
    if (ZEVFrontViewerServices* front = space ? space->frontViewer() : nullptr)
        front->entityWillChange();
}

bool ZEVTypeSelect::hide()
{
    // Returns false when no search runs, so the Hide event seen by the filter after this method
    // hides the field does nothing more.
    if (!siSearching_)
        return false;
    siSearching_ = false;
    Scheduler::shared().cancel(this, "hideSearchField");
    // Left unsearched (Escape), the text typed last selects nothing after all.
    Scheduler::shared().cancel(this, "searchWhileTyping");
    if (field_)
        field_->hide();
    if (button_ && button_->isCheckable())
        button_->setChecked(false);
    ZEVSpaceController* space = table_.spaceController();
    if (space && space->spaceWindow())
        space->spaceWindow()->setSiAcceptsFlagsChanges(true);
    table_.updateFondColor();
    if (ZEVInspectView* panel = table_.inspectView())
        panel->update();
    retirerLeFiltre();
    // A Ctrl+Return's operation lasts one search only.
    searchOperation_ = 0;
    if (ZEVTableViewClass* zev = table_.zevClass())
        zev->tableViewSearchingDidFinish(table_);
    return true;
}

void ZEVTypeSelect::retirerLeFiltre()
{
    // The flag keeps the filter from being removed twice, and qApp is tested because the
    // destructor may run during the application's teardown.
    if (siFilter_ && qApp)
        qApp->removeEventFilter(this);
    siFilter_ = false;
}

void ZEVTypeSelect::chercherLeTexteTape()
{
    if (siSearching_ && siTapeSansChercher_)
        updateSearchField();
}

void ZEVTypeSelect::chercherEnTapant()
{
    // Passes recent as false: the text stays marked as typed-but-unkept, so a later Return or
    // leaving the field still keeps it.
    if (siSearching_ && siTapeSansChercher_)
        updateSearchField(false);
}

void ZEVTypeSelect::updateSearchField(bool recent)
{
    Scheduler::shared().cancel(this, "searchWhileTyping");
    if (recent)
        siTapeSansChercher_ = false;
    const QString text = field_ ? field_->text() : QString();
    // An operation left by Ctrl+Return wins over the modifiers held at this moment.
    const int op =
        searchOperation_ != 0 ? searchOperation_ : operationForModifiers(QGuiApplication::keyboardModifiers());
    ZEVTableViewClass* zev = table_.zevClass();
    if (!zev)
        return;
    // Told even for an empty text, which then selects nothing.
    zev->tableViewSearchingWillStart(table_);
    if (text.isEmpty())
        return;
    // Only the searches that are kept reach the recents list.
    if (recent)
        ajouterRecent(text);
    zev->selectItemsWithString(table_, text, op);
}

bool ZEVTypeSelect::eventFilter(QObject* watched, QEvent* event)
{
    // The field is compared as an object: while it is being destroyed it is no longer a line
    // edit, and reading the guarded pointer as one would be undefined.
    if (event->type() == QEvent::Hide && watched == fieldObject_.data()) {
        // Hidden by someone else: the search ends all the same, filter included.
        if (siSearching_)
            hide();
        return false;
    }
    if (!siSearching_)
        return false;
    if (watched == fieldObject_.data() && (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A focus-in clears the flag; only a focus-out toward a menu bar or popup sets it.
        siPreteAuMenu_ = event->type() == QEvent::FocusOut &&
                         (reason == Qt::MenuBarFocusReason || reason == Qt::PopupFocusReason);
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool retour = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (retour && (key->modifiers() & Qt::ControlModifier)) {
            searchOperation_ = operationForModifiers(key->modifiers());
            // The operation is stored and the modifiers stripped, so the field takes the key as a
            // plain Return.
            key->setModifiers(Qt::NoModifier);
        }
        // Tab leaves the field for its table, the text searched; passed on, it would walk the
        // desk's selection behind the field.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Only a Tab on the field itself ends the search; the filter sees keys bound for other
        // widgets as well.
        if (tab && field_ && watched == field_.data()) {
            chercherLeTexteTape();
            hide();
            table_.setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // The press reaches the window first, then the widget under it: only the widget tells.
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        auto* press = static_cast<QMouseEvent*>(event);
        if (field_ && (w == field_ || field_->isAncestorOf(w)))
            return false;
        if (w == recentsMenu_ || recentsMenu_->isAncestorOf(w))
            return false;
        if (button_ && (w == button_ || button_->isAncestorOf(w))) {
            // A right press on the button hides the search; a left press is left to the button
            // itself.
            if (press->button() == Qt::RightButton)
                hide();
            return false;
        }
        // Any other press searches what was typed and hides the field; false is still returned, so
        // the press reaches its widget.
        chercherLeTexteTape();
        hide();
    }
    return false;
}

void ZEVTypeSelect::ajouterRecent(const QString& text)
{
    // A repeated text moves to the front: with [a, b], adding b gives [b, a]; past 20 entries the
    // oldest is dropped.
    recents_.removeAll(text);
    recents_.prepend(text);
    while (recents_.size() > kMaxRecents)
        recents_.removeLast();
    // The menu is built again as it opens: one of its items may be what runs now.
}

void ZEVTypeSelect::majRecentsMenu()
{
    // The actions added here belong to the menu, so clearing it also drops the connections made on
    // them.
    recentsMenu_->clear();
    auto item = [this](const QString& title, int tag, bool enabled) {
        QAction* a = recentsMenu_->addAction(menuText(title));
        a->setData(tag);
        a->setEnabled(enabled);
        return a;
    };
    item(QStringLiteral("Recent Searches"), kTagRecentsTitle, false)->setVisible(!recents_.isEmpty());
    item(QStringLiteral("No recent searches"), kTagNoRecents, false)->setVisible(recents_.isEmpty());
    for (const QString& r : recents_) {
        QAction* a = item(r, kTagRecents, true);
        // The text is captured by value, so each item keeps its own search even after the list
        // changes.
        QObject::connect(a, &QAction::triggered, this, [this, r] {
            if (!field_)
                return;
            field_->setText(r);
            updateSearchField();
        });
    }
    QAction* sep = recentsMenu_->addSeparator();
    // Tagged like the title, since it shows and hides with it.
    sep->setData(kTagRecentsTitle);
    sep->setVisible(!recents_.isEmpty());
    QAction* clear = item(QStringLiteral("Clear"), kTagClear, true);
    clear->setVisible(!recents_.isEmpty());
    // Only the list is emptied; the menu reflects it when it is next about to show.
    QObject::connect(clear, &QAction::triggered, this, [this] { recents_.clear(); });
}

} // namespace tallomer
