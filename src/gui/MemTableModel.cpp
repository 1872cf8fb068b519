// A read-only view model over a MemTable of the REST module: one column per field, one row per record.
// Talks to no server: the window only.
#include "gui/MemTableModel.h"

#include "rest/MemTable.h"

namespace vitrana {

MemTableModel::MemTableModel(MemTable &table, QObject *parent)
    : QAbstractTableModel{parent}
    , m_table{&table}
{
    // A reload can change the fields as well as the records, so every change is a reset.
    connect(&table, &MemTable::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int MemTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->recordCount();
}

int MemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : static_cast<int>(m_table->fields().size());
}

QVariant MemTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || !index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return m_table->value(index.row(), index.column());
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!m_table)
        return {};
    return m_table->fields().value(section);
}

} // namespace vitrana
