#include "objects/view/ZEVItemTitleEditor.h"

#include "engine/KELICurseur.h"
#include "objects/view/ZEVItemView.h"
#include "objects/viewer/ZEVItemViewer.h"
#include "platform/sound/Sound.h"
#include "runtime/Scheduler.h"
#include "services/ZEVSpaceForObjectViews.h"
#include "widgets/LongestName.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include <cmath>

namespace tallomer {

namespace {
// Set on the line editor when the edit ends because it lost the keys.
constexpr const char* kLostKeys = "lostKeys";
constexpr const char* kReopen = "reouvrirTitre";
// How often a reopening waits for the alert to be closed, in seconds.
constexpr double kReopenWait = 0.2;

// Return and Escape belong to the editor while it has the keyboard, before any shortcut.
class TitleKeys final : public QObject {
public:
    TitleKeys(QLineEdit* editor, ZEVItemView* view) : QObject(editor), view_(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
                event->accept();
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            // Tab leaves the title as Return does; passed on, it would walk the desk's selection
            // under the open editor instead.
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape || k == Qt::Key_Tab ||
                k == Qt::Key_Backtab) {
                view_->endTitleEdit(k != Qt::Key_Escape);
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut) {
            // A menu popped over the title with the pointer lends the keys back when it closes: the
            // edit goes on, so that the Edit menu's Cut and Copy take its text as their keys do.
            // The bar taking the keys (an Alt letter) ends it as Return would.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why == Qt::PopupFocusReason)
                return false;
            // Leaving the editor keeps what was typed, as Return does.
            watched->setProperty(kLostKeys, true);
            view_->endTitleEdit(true);
            return false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ZEVItemView* view_;
};
} // namespace

void ZEVItemTitleEditor::reopenAfterAlert(ZEVItemView& view, double delay)
{
    ZEVItemView* v = &view;
    Scheduler::shared().perform(view.cible(), kReopen, delay, [v] {
        // Opened under the alert, the editor would lose the keys the alert hands back.
        if (QApplication::activeModalWidget()) {
            reopenAfterAlert(*v, kReopenWait);
            return;
        }
        if (running_ == 0)
            v->editTitle();
    });
}

bool ZEVItemTitleEditor::start()
{
    if (editor_)
        return true;
    if (!view_.siModifiableTitle() || !view_.scene() || view_.scene()->views().isEmpty() ||
        !view_.titleView()->isVisible())
        return false;
    QGraphicsView* canvas = view_.scene()->views().constFirst();
    KELICurseur* c = view_.itemViewer() ? view_.itemViewer()->rulerCurseur() : nullptr;
    typedAt_ = c ? c->now() : std::numeric_limits<KELDate>::quiet_NaN();
    ZEVSpaceForObjectViews* s = view_.space();
    if (s)
        s->editTitleForItem(view_.item());
    view_.orderToFront();
    const QRect r = canvas->mapFromScene(view_.titleView()->sceneBoundingRect()).boundingRect();
    editor_ = new QLineEdit(canvas->viewport()); // owned by the viewport; deleted at the end
    ++running_;
    editor_->setObjectName(QStringLiteral("ZEVItemTitleEditor"));
    editor_->setAlignment(Qt::AlignCenter);
    editor_->setFrame(false);
    holdOneTooMany(editor_);
    const auto offered = view_.item() ? refused_.find(view_.item()->idInt()) : refused_.end();
    editor_->setText(offered != refused_.end() ? offered->second : view_.itemTitle());
    editor_->setGeometry(r.adjusted(0, -2, 0, 2));
    editor_->selectAll();
    auto* keys = new TitleKeys(editor_, &view_);
    keys->setObjectName(QStringLiteral("ZEVItemTitleKeys"));
    editor_->installEventFilter(keys);
    view_.titleView()->setVisible(false);
    editor_->show();
    editor_->setFocus(Qt::MouseFocusReason);
    return true;
}

void ZEVItemTitleEditor::end(bool keep)
{
    QLineEdit* editor = editor_;
    if (!editor)
        return;
    editor_ = nullptr;
    --running_;
    // The editor goes later, once its events are out: its keys must not reach this view by then
    // (the view may be gone when the window closes).
    delete editor->findChild<QObject*>(QStringLiteral("ZEVItemTitleKeys"), Qt::FindDirectChildrenOnly);
    // A line edit keeps the line breaks and tabs of a pasted text, which no title shows: what
    // the lines held is kept on one line, a space between them.
    // A title left as it was keeps the breaks its name holds (a file named so): unchanged.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\t\\f\\v]+"));
    const QString text = editor->text() == view_.itemTitle()
                             ? editor->text()
                             : editor->text().split(breaks, Qt::SkipEmptyParts).join(QLatin1Char(' '));
    // Gone from the desk (the moment it shows went past the Object, or another Channel shows):
    // the desk's moment now is not the one the text was typed at, and the Object is not there.
    const bool shown = view_.isVisible() && view_.scene();
    // The keys go back to the desk the title lies on: hidden while it holds them, the editor
    // would leave the window with no focus at all, or hand it to the next control of the window.
    auto* canvas =
        qobject_cast<QGraphicsView*>(editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr);
    if (editor->hasFocus() && canvas && canvas->isVisible())
        canvas->setFocus(Qt::OtherFocusReason);
    editor->hide();
    // The menu bar borrowed the keys (an Alt letter typed into the title): it hands them back to
    // the editor once its menus are left. The editor stays until then, passing them on to the
    // desk; gone, it would leave the keys on the bar.
    QWidget* window = editor->window();
    if (canvas && window && qobject_cast<QMenuBar*>(window->focusWidget())) {
        editor->setFocusProxy(canvas);
        QObject::connect(qApp, &QApplication::focusChanged, editor, [editor](QWidget*, QWidget* now) {
            if (now && !qobject_cast<QMenuBar*>(now) && !qobject_cast<QMenu*>(now))
                editor->deleteLater();
        });
    } else {
        editor->deleteLater();
    }
    view_.titleView()->setVisible(true);
    ZEVSpaceForObjectViews* s = view_.space();
    if (s)
        s->editTitleForItem(nullptr);
    // A page pasted whole: refused and said, where the editor alone would have kept it cut short.
    if (keep && siTooLongName(editor->text())) {
        Sound::shared().beep();
        keep = false;
        tellTooLongLater(QStringLiteral("The title was not changed."), QStringLiteral("title"));
    }
    // A blank title would leave the icon nameless on the desk and in every list: the old one
    // stays, and the beep says the text was refused.
    if (keep && text != view_.itemTitle() && text.trimmed().isEmpty()) {
        Sound::shared().beep();
        keep = false;
    }
    const bool lostKeys = editor->property(kLostKeys).toBool();
    const KELId id = view_.item() ? view_.item()->idInt() : 0;
    const auto offered = refused_.find(id);
    // The refused text left as it was offered, the editor closed by the keys going elsewhere.
    const bool leftOffered = keep && lostKeys && offered != refused_.end() && offered->second == text;
    bool kept = false;
    bool refused = false;
    if (keep && text != view_.itemTitle() && view_.itemViewer() && !leftOffered) {
        if (shown || !std::isfinite(typedAt_))
            kept = view_.itemViewer()->userChangeTitle(text, &view_);
        else
            kept = view_.itemViewer()->userChangeTitle(text, &view_, typedAt_);
        refused = !kept;
    } else {
        view_.titleView()->setText(view_.itemTitle());
    }
    if (refused && id)
        refused_[id] = text;
    else if (!leftOffered && offered != refused_.end())
        refused_.erase(offered);
    // A view off the desk keeps the title the desk reads at its moment now, not the one typed for
    // another moment; a refused one shows the title kept.
    if (kept && shown && text != view_.itemTitle())
        view_.setItemTitle(text);
    // Once, after the alert that tells of the refusal (scheduled before), and only for a key: a
    // click elsewhere keeps the keys where they went.
    if (refused && id && !lostKeys && shown)
        reopenAfterAlert(view_, 0);
    view_.setFocus(Qt::OtherFocusReason);
    view_.update();
}

} // namespace tallomer
