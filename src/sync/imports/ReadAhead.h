#pragma once

#include "data/ManyRows.h"
#include "data/ResultSet.h"

#include <QHash>
#include <QList>
#include <QString>

namespace vitrana {

class Connection;
class Query;

/// The rows of one child table (addresses, totals, items) for many parents at once, each parent's
/// share handed to the query that would otherwise read it with a statement of its own. Over a
/// remote shop link this turns a round trip per parent into one per chunk of parents.
///
/// A parent's rows come in the order the server returned them, which for an `in` list over the
/// parent's key is the order a lookup of that one key returns them.
///
/// Row by row, the reference the reading ahead is compared with, fetch() reads nothing and open()
/// runs the per-parent query for its one parent.
class ReadAhead
{
public:
    /// @param query the per-parent query; its column list applies to the rows read ahead.
    /// @param sql the same select for many parents, where %1 stands for the list of their ids.
    /// @param key the column that holds the parent's id.
    /// @param param the parameter of @p query that takes the parent's id.
    /// @param rowByRow each parent's rows are read by @p query itself when it is opened.
    ReadAhead(Query &query, QString sql, QString key, QString param, bool rowByRow);

    bool rowByRow() const { return m_rowByRow; }

    /// Reads the rows of the parents @p ids in one statement, replacing what was read before;
    /// nothing row by row. Throws what the database throws.
    void fetch(const QList<qint64> &ids);
    /// Opens the query on the rows of parent @p id: those the last fetch read (none when it has
    /// none), or row by row those the query reads now. Throws what the database throws.
    void open(qint64 id);
    /// The integer values of @p column in every row the last fetch read (0 for any other value);
    /// none when it has no such column, and none row by row.
    QList<qint64> integers(const QString &column) const;

private:
    Query &m_query;
    QString m_sql;
    QString m_key;
    QString m_param;
    bool m_rowByRow;
    QList<Field> m_fields;
    QHash<qint64, QList<QList<Value>>> m_rows;
};

/// The ids of the rows [@p from, @p from + @p count) of @p list (or up to its end), read from
/// @p column without moving the list.
QList<qint64> idsFrom(const Query &list, const QString &column, int from, int count);

} // namespace vitrana
