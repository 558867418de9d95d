/*
 * Serves a shared table to Qt while keeping only the column identifiers itself. The row count is
 * the owning view's element count, and each cell is asked of the view's zevClass by the identifier
 * of its column. The owner must wrap every change to its element array in the reset or the row
 * calls below, so that Qt's views learn of the change as it happens.
 */
#include "inspectors/table/ZEVTableModel.h"

#include "inspectors/table/ZEVTableView.h"
#include "platform/OneLineText.h"

namespace tallomer {

ZEVTableModel::ZEVTableModel(ZEVTableView& table) : QAbstractTableModel(&table), table_(table) {}

void ZEVTableModel::setColumnIdentifiers(const QStringList& ids)
{
    // Column identifiers change cell meanings everywhere, so the whole model is reset rather than
    // columns inserted or removed.
    beginResetModel();
    ids_ = ids;
    endResetModel();
}

void ZEVTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

void ZEVTableModel::rowWillCome(int row) { beginInsertRows({}, row, row); }

void ZEVTableModel::rowCame() { endInsertRows(); }

void ZEVTableModel::rowWillGo(int row) { beginRemoveRows({}, row, row); }

void ZEVTableModel::rowWent() { endRemoveRows(); }

// The table is flat: a valid parent never has children.
int ZEVTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.numberOfRows(); }

int ZEVTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(ids_.size()); }

QVariant ZEVTableModel::data(const QModelIndex& index, int role) const
{
    // A column past the identifiers, or a row the owner's array does not hold, yields an empty
    // value.
    if (!index.isValid() || index.column() >= ids_.size() || !table_.element(index.row()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::DecorationRole:
    case Qt::FontRole:
    case Qt::ForegroundRole:
        break;
    default:
        return {};
    }
    ZEVTableViewClass* zev = table_.zevClass();
    QVariant value = zev ? zev->objectValue(table_, ids_[index.column()], index.row(), role) : QVariant();
    // Titles hold what their names hold, line breaks included: a row shows them on its one line.
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QString)
        return oneLineText(value.toString());
    return value;
}

Qt::ItemFlags ZEVTableModel::flags(const QModelIndex& index) const
{
    // Cells can be selected but never edited or dragged by Qt itself.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace tallomer
