#include "platform/ItemViewSteps.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>

namespace tallomer {

namespace {

class StepFromTheSelection final : public QObject {
public:
    explicit StepFromTheSelection(QAbstractItemView& view) : QObject(&view), view_(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &view_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            startArrowStepAtTheSelection(view_, key->key() == Qt::Key_Down);
            break;
        case Qt::Key_PageUp:
        case Qt::Key_Home:
            startStepAtTheSelection(view_, false);
            break;
        case Qt::Key_PageDown:
        case Qt::Key_End:
            startStepAtTheSelection(view_, true);
            break;
        default:
            // Qt's search by typing looks from the current row on.
            if (!key->text().isEmpty() && key->text().at(0).isPrint() &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                startStepAtTheSelection(view_, false);
            break;
        }
        return false;
    }

private:
    QAbstractItemView& view_;
};

} // namespace

void startStepAtTheSelection(QAbstractItemView& view, bool down)
{
    QItemSelectionModel* selection = view.selectionModel();
    if (!selection || !view.model())
        return;
    const QModelIndexList rows = selection->selectedRows();
    const QModelIndex current = view.currentIndex();
    if (rows.isEmpty() || (current.isValid() && selection->isSelected(current)))
        return;
    int row = rows.first().row();
    for (const QModelIndex& i : rows)
        row = down ? std::max(row, i.row()) : std::min(row, i.row());
    selection->setCurrentIndex(view.model()->index(row, std::max(0, current.column()), rows.first().parent()),
                               QItemSelectionModel::NoUpdate);
}

void startArrowStepAtTheSelection(QAbstractItemView& view, bool down)
{
    QItemSelectionModel* selection = view.selectionModel();
    if (selection && view.model() && !selection->hasSelection()) {
        // Qt makes the top row current, unselected, when the list takes the keys, and keeps a row
        // left by a deselection: the first arrow would step past the top row, or from a row the
        // user no longer sees. With no current row the step lands on the top row.
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    startStepAtTheSelection(view, down);
}

void stepFromTheSelection(QAbstractItemView& view) { view.installEventFilter(new StepFromTheSelection(view)); }

} // namespace tallomer
