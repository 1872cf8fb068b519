// Reading ahead: a child table's rows for many parents in one statement, each parent's share for its query.
// Talks to the shop server (con_externo), where the addresses, totals and items are read.
#include "sync/imports/ReadAhead.h"

#include "data/Connection.h"
#include "data/Query.h"
#include "data/ValueReading.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// Where @p name is among @p fields (as the server spells it, in any case); -1 when absent.
qsizetype fieldIndex(const QList<Field> &fields, const QString &name)
{
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

ReadAhead::ReadAhead(Query &query, QString sql, QString key, QString param, bool rowByRow)
    : m_query{query}
    , m_sql{std::move(sql)}
    , m_key{std::move(key)}
    , m_param{std::move(param)}
    , m_rowByRow{rowByRow}
{}

void ReadAhead::fetch(const QList<qint64> &ids)
{
    m_rows.clear();
    m_fields.clear();
    if (m_rowByRow || ids.isEmpty())
        return;
    ResultSet result = selectForIds(m_query.connection(), m_sql, ids);
    const qsizetype keyColumn = fieldIndex(result.fields, m_key);
    if (keyColumn < 0)
        throw DbError{u"Field '%1' not found"_s.arg(m_key)};
    for (QList<Value> &row : result.rows) {
        const qint64 id = integerOrZero(row[keyColumn]);
        m_rows[id] << std::move(row);
    }
    m_fields = std::move(result.fields);
}

void ReadAhead::open(qint64 id)
{
    m_query.close();
    if (m_rowByRow) {
        m_query.setParamInt(m_param, id);
        m_query.open();
        return;
    }
    m_query.load(ResultSet{m_fields, m_rows.value(id)});
}

QList<qint64> ReadAhead::integers(const QString &column) const
{
    const qsizetype index = fieldIndex(m_fields, column);
    QList<qint64> out;
    if (index < 0)
        return out;
    for (const QList<QList<Value>> &rows : m_rows)
        for (const QList<Value> &row : rows)
            out << integerOrZero(row[index]);
    return out;
}

QList<qint64> idsFrom(const Query &list, const QString &column, int from, int count)
{
    QList<qint64> ids;
    for (int row = from; row < std::min(from + count, list.rowCount()); ++row)
        ids << integerOrZero(list.valueAt(row, column));
    return ids;
}

} // namespace vitrana
