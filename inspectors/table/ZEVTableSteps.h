#pragma once
// The arrows of the inspector tables step from the selection the user sees.

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

namespace tallomer {

// Makes the selected row nearest the step's side the current one, when the current row is not
// selected. Every reload of the rows forgets the current row, and a selection made elsewhere (a
// menu, a button, the desk) does not move it: a step from there would start from the top or from
// a row the user left long ago.
inline void startStepAtTheSelection(QAbstractItemView& table, bool down)
{
    QItemSelectionModel* selection = table.selectionModel();
    if (!selection || !table.model())
        return;
    const QModelIndexList rows = selection->selectedRows();
    const QModelIndex current = table.currentIndex();
    if (rows.isEmpty() || (current.isValid() && selection->isSelected(current)))
        return;
    int row = rows.first().row();
    for (const QModelIndex& i : rows)
        row = down ? std::max(row, i.row()) : std::min(row, i.row());
    selection->setCurrentIndex(table.model()->index(row, std::max(0, current.column())), QItemSelectionModel::NoUpdate);
}

} // namespace tallomer
