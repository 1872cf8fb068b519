#pragma once

#include <QAbstractTableModel>
#include <QPointer>

namespace vitrana {

class MemTable;

/// Shows a MemTable in a view, read-only: one column per field with the field's name as header,
/// one row per record. Follows every change of the table.
class MemTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MemTableModel(MemTable &table, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QPointer<MemTable> m_table;
};

} // namespace vitrana
