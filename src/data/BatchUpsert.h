#pragma once

#include "data/KeyedUpsert.h"
#include "data/ResultSet.h"
#include "data/RowChange.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vitrana {

class Connection;

/// Many keyed upserts into one table, with the end state of doing them one by one.
///
/// The rows of a whole chunk are read in one statement (`lookup in (?, ?, ...)`), each write is
/// then decided against those rows: a new row waits for a multi-row insert, a found row is updated
/// with the columns whose values differ (so an unchanged row costs nothing), and a write
/// to a row an earlier write of the chunk created changes that pending row. A found row whose
/// values differ waits too, where the change leaves its primary key alone: the changed rows go out
/// together as `insert ... on duplicate key update` of the written columns, which only ever hits
/// the stored rows (their keys were just read, and are sent, so no number is drawn for them);
/// other changes are updated one by one. Statements of many rows go by array
/// execution where the server takes it, else as multi-row text (see sendManyRows). As with the keyed
/// upsert, the first row found is the one written, texts are cut to their column's width and
/// columns not assigned keep their values (update) or take the table's defaults (insert).
class BatchUpsert
{
public:
    /// A key of the lookup: the parameter name of the RowWrite keys and the column it matches.
    struct KeyColumn
    {
        QString param;
        QString column;
    };

    /// @param table the shop table
    /// @param keys the lookup
    /// @param lookup the column the chunk is read by, one of the key columns
    BatchUpsert(Connection &connection, QString table, QList<KeyColumn> keys, QString lookup);

    /// Reads the rows whose lookup column holds one of @p values; drops what an earlier chunk left.
    void prefetch(const QList<qint64> &values);
    /// One keyed upsert. Returns what it does to the row, as a post of the keyed upsert would.
    RowChange upsert(const RowWrite &row);
    /// Updates the first row found, if any, with the columns of @p row; nothing when there is none.
    std::optional<RowChange> update(const RowWrite &row);
    /// Sends the waiting inserts, in the order of their writes, then the waiting updates.
    void flush();

    /// What upsert (or, with @p updateOnly, update) would do to the rows read, compared with them
    /// and nothing else: an insert when no row matches (nothing when @p updateOnly), else an update
    /// listing the columns whose value differs (none when the row holds them already). Sends and
    /// remembers nothing, so the rows read stay as the shop holds them.
    std::optional<RowChange> compare(const RowWrite &row, bool updateOnly) const;

private:
    /// A write that waits for flush(): the cached row and the columns it assigns, in order.
    struct PendingWrite
    {
        int row{-1};
        QList<int> columns;
    };

    struct CachedRow
    {
        QList<Value> values;
        QList<bool> known; ///< false for columns of a pending insert that took the table's default
        int pending{-1};   ///< index into m_inserts, or -1 for a stored row
    };

    int column(const QString &name) const;
    int find(const QList<Assignment> &keys) const;
    Value fitted(int column, const Value &value) const;
    void assign(CachedRow &row, const QList<Assignment> &columns);
    void sendUpdates();
    /// Sends the writes [@p first, @p end) of @p writes as `INSERT` of @p columns, then @p tail.
    void sendRows(int first, int end, const QList<int> &columns, const QString &tail,
                  const QList<PendingWrite> &writes);

    Connection &m_connection;
    QString m_table;
    QList<KeyColumn> m_keys;
    QString m_lookup;
    QList<Field> m_fields;
    QList<CachedRow> m_rows;
    /// Pending inserts, in the order of their writes.
    QList<PendingWrite> m_inserts;
    /// Waiting updates of stored rows.
    QList<PendingWrite> m_updates;
};

} // namespace vitrana
