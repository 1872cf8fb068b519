/*
 * Loads the rows for a batch of ids with one statement and groups them by a key column, so the
 * query can later be given one id's rows without asking the server again. fetch must run before
 * open: open replaces the query's content with the fields and rows that fetch kept for that id.
 */
#include "sync/ReadAhead.h"

#include "data/Connection.h"
#include "data/Query.h"

#include <algorithm>
#include <bit>

namespace vitrana {

ReadAhead::ReadAhead(Query &query, QString sql, QString key)
    : m_query{query}
    , m_sql{std::move(sql)}
    , m_key{std::move(key)}
{
}

void ReadAhead::fetch(const QList<qint64> &ids)
{
    m_rows.clear();
    m_fields.clear();
    if (ids.isEmpty())
        return;
    ResultSet result = selectForIds(m_query.connection(), m_sql, ids);
    qsizetype keyColumn = -1;
    for (qsizetype i = 0; i < result.fields.size() && keyColumn < 0; ++i)
        if (result.fields[i].name.compare(m_key, Qt::CaseInsensitive) == 0)
            keyColumn = i;
    if (keyColumn < 0)
        throw DbError{QStringLiteral("Field '%1' not found").arg(m_key)};
    for (QList<Value> &row : result.rows) {
        const Value &key = row[keyColumn];
        // A key that is not an integer files its row under id 0.
        const qint64 id = std::holds_alternative<qint64>(key) ? std::get<qint64>(key) : 0;
        m_rows[id] << std::move(row);
    }
    m_fields = std::move(result.fields);
}

void ReadAhead::open(qint64 id)
{
    m_query.close();
    // An id that fetch did not return gives the query no rows.
    m_query.load(ResultSet{m_fields, m_rows.value(id)});
}

ResultSet selectForIds(Connection &connection, const QString &sql, const QList<qint64> &ids,
                       const QList<Value> &before, const QList<Value> &after)
{
    // The placeholder count is the id count rounded up to a power of two: 5 ids give 8, with the
    // last id filling slots 6 to 8, and no ids give one slot holding 0.
    const auto size = static_cast<qsizetype>(std::bit_ceil(static_cast<quint64>(std::max<qsizetype>(ids.size(), 1))));
    QList<Value> params{before};
    params.reserve(before.size() + size + after.size());
    for (qsizetype i = 0; i < size; ++i)
        params.emplaceBack(std::in_place_type<qint64>, ids.isEmpty() ? 0 : ids[std::min(i, ids.size() - 1)]);
    params.append(after);
    ResultSet result;
    connection.run(sql.arg(QStringLiteral("?,").repeated(size).chopped(1)).toUtf8(), params, &result);
    return result;
}

QList<qint64> idsFrom(const Query &list, const QString &column, int from, int count)
{
    QList<qint64> ids;
    for (int row = from; row < std::min(from + count, list.rowCount()); ++row) {
        const Value v = list.valueAt(row, column);
        ids << (std::holds_alternative<qint64>(v) ? std::get<qint64>(v) : 0);
    }
    return ids;
}

} // namespace vitrana
