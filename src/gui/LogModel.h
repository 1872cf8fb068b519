#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QScopeGuard>

namespace vitrana {

class LogBook;

/// The activity log rows for the log grid: data, hora, descricao, monitor.
///
/// The rows are copied when the list changes, so the grid never reads the list itself: a run's
/// reconnection closes it under the window, and the grid keeps showing what it had until the next
/// refresh.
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
    /// The log row's `codigo` shown in @p row, or -1.
    qint64 key(int row) const;
    /// The row that shows `codigo` @p key, or -1.
    int rowOf(qint64 key) const;

    /// Runs a change of the underlying list (reload, refresh, delete) as a model reset, and takes
    /// the rows the list holds afterwards (none when it ended closed).
    template<typename F>
    void change(F &&f)
    {
        beginResetModel();
        const auto end = qScopeGuard([this] {
            takeRows();
            endResetModel();
        });
        f();
    }

private:
    struct Row
    {
        qint64 codigo{-1};
        QVariant cells[4]; ///< as shown, in column order
    };

    void takeRows() noexcept;

    LogBook &m_book;
    QList<Row> m_rows;
};

} // namespace vitrana
