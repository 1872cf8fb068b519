#pragma once

#include <QAbstractTableModel>
#include <QScopeGuard>

namespace vitrana {

class LogBook;

/// The activity log rows for the log grid: data, hora, descricao, monitor.
class LogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit LogModel(LogBook &book, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The description of a row, for the line under the grid and the grid's hint.
    QString description(int row) const;

    /// Runs a change of the underlying list (reload, refresh, delete) as a model reset.
    template<typename F>
    void change(F &&f)
    {
        beginResetModel();
        const auto end = qScopeGuard([this] { endResetModel(); });
        f();
    }

private:
    LogBook &m_book;
};

} // namespace vitrana
