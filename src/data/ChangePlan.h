#pragma once

#include "data/ResultSet.h"
#include "data/RowChange.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vitrana {

class Connection;

/// What a dry run would write. A connection given a plan (Connection::setDryRunPlan) sends no
/// statement that writes: it validates the statement with the server, works out from reads which
/// rows it would change and how, and records that here. Reads go on as usual, so a dry run sees
/// the databases as they are, not as its own earlier planned writes would have left them.
class ChangePlan
{
public:
    struct Entry
    {
        QString connection; ///< the connection's name
        RowChange change;
    };

    const QList<Entry> &entries() const { return m_entries; }
    void add(const Connection &connection, RowChange change);

    /// A stand-in for the key the database would give the next new row of @p table: one past the
    /// highest @p column holds now, then counting up.
    qint64 nextId(Connection &connection, const QString &table, const QString &column);

    /// The dry run of one statement that writes on @p connection: validated (prepared, not run),
    /// its rows worked out and recorded. Returns what the server would have reported: the rows
    /// changed and, for an insert, the stand-in key. Throws DbError as the statement would.
    ExecResult planStatement(Connection &connection, const QByteArray &sql, const QList<Value> &params);

private:
    struct TableKeys
    {
        QStringList primary;   ///< primary key columns, in the table's order
        QString autoIncrement; ///< the column the database numbers, if any
        QString first;         ///< the first column: what finds a row of a table without a key
    };
    const TableKeys &keysOf(Connection &connection, const QByteArray &table);

    ExecResult planInsert(Connection &connection, const QByteArray &sql, const QList<Value> &params);
    ExecResult planUpdate(Connection &connection, const QByteArray &sql, const QList<Value> &params);
    ExecResult planDelete(Connection &connection, const QByteArray &sql, const QList<Value> &params);
    ExecResult planWhole(Connection &connection, const QByteArray &sql);

    QList<Entry> m_entries;
    QHash<QString, qint64> m_lastIds;
    QHash<QString, TableKeys> m_keys;
};

} // namespace vitrana
