// Statements over many rows: id lists padded to few texts, multi-row and array sends within a size budget.
// Talks to the server of the connection it is given: the ERP's (con) or the shop's (con_externo).
#include "data/ManyRows.h"

#include "data/Connection.h"
#include "data/SqlBuilders.h"

#include <QStringList>

#include <algorithm>
#include <bit>

namespace vitrana {

using namespace Qt::StringLiterals;

qsizetype paddedCount(qsizetype count)
{
    return static_cast<qsizetype>(std::bit_ceil(static_cast<quint64>(std::max<qsizetype>(count, 1))));
}

QList<int> batchPieces(int count, int largest)
{
    QList<int> pieces;
    for (int size = largest; size > 0 && count > 0; size /= 2) {
        while (count >= size) {
            pieces << size;
            count -= size;
        }
    }
    return pieces;
}

namespace {

/// @p before, the ids padded to paddedCount() with repeats of the last one, @p after.
QList<Value> idParams(const QList<qint64> &ids, const QList<Value> &before, const QList<Value> &after)
{
    const qsizetype size = paddedCount(ids.size());
    QList<Value> params{before};
    params.reserve(before.size() + size + after.size());
    for (qsizetype i = 0; i < size; ++i)
        params.emplaceBack(std::in_place_type<qint64>, ids.isEmpty() ? 0 : ids[std::min(i, ids.size() - 1)]);
    params.append(after);
    return params;
}

} // namespace

ResultSet selectForIds(Connection &connection, const QString &sql, const QList<qint64> &ids, const QList<Value> &before,
                       const QList<Value> &after)
{
    ResultSet result;
    connection.run(sql.arg(placeholders(paddedCount(ids.size()))).toUtf8(), idParams(ids, before, after), &result);
    return result;
}

ResultSet selectForValues(Connection &connection, const QString &sql, const QList<Value> &values)
{
    const qsizetype size = paddedCount(values.size());
    QList<Value> params{values};
    params.reserve(size);
    while (params.size() < size)
        params.append(values.isEmpty() ? Value{} : values.last());
    ResultSet result;
    connection.run(sql.arg(placeholders(size)).toUtf8(), params, &result);
    return result;
}

ExecResult writeForIds(Connection &connection, const QString &sql, const QList<qint64> &ids, const QList<Value> &before)
{
    return connection.run(sql.arg(placeholders(paddedCount(ids.size()))).toUtf8(), idParams(ids, before, {}));
}

qsizetype wireBytes(const QList<Value> &row)
{
    qsizetype total = 0;
    for (const Value &value : row) {
        if (const auto *text = std::get_if<QString>(&value))
            total += text->size() * 3; // at most three UTF-8 bytes a UTF-16 unit
        else if (const auto *bytes = std::get_if<QByteArray>(&value))
            total += bytes->size();
        else
            total += 16;
    }
    return total;
}

void sendManyRows(Connection &connection, const QString &head, const QString &tail, const QList<QList<Value>> &rows,
                  RowNumbers numbers, qsizetype budget)
{
    if (rows.isEmpty())
        return;
    const qsizetype width = rows.first().size();
    qsizetype at = 0;
    while (at < rows.size()) {
        // Rows up to the budget, at least one; a larger single row goes alone and is the
        // server's to refuse.
        qsizetype bytes = wireBytes(rows[at]);
        qsizetype end = at + 1;
        while (end < rows.size()) {
            const qsizetype next = wireBytes(rows[end]);
            if (bytes + next > budget)
                break;
            bytes += next;
            ++end;
        }
        const QList<QList<Value>> part = rows.mid(at, end - at);
        if (numbers == RowNumbers::Numbered
            || !connection.runArray((head + placeholders(1, width) + tail).toUtf8(), part)) {
            // Multi-row text, as MySQL servers take it.
            qsizetype from = 0;
            for (int piece : batchPieces(static_cast<int>(part.size()))) {
                QList<Value> values;
                for (qsizetype r = from; r < from + piece; ++r)
                    values << part[r];
                connection.run((head + placeholders(piece, width) + tail).toUtf8(), values);
                from += piece;
            }
        }
        at = end;
    }
}

BoundStatement updateOfReadRow(const QString &table, const QList<Assignment> &sets, const QList<ReadColumn> &read)
{
    BoundStatement statement;
    QStringList names;
    for (const Assignment &set : sets) {
        names << quoteIdentifier(set.name) + QLatin1String(" = ?");
        statement.params << set.value;
    }
    QStringList where;
    for (const ReadColumn &column : read) {
        if (column.primaryKey) {
            where << quoteIdentifier(column.name) + QLatin1String(" = ?");
            statement.params << column.value;
        }
    }
    QString limit;
    if (where.isEmpty()) {
        // No key: the row that still holds every value read.
        for (const ReadColumn &column : read) {
            where << quoteIdentifier(column.name) + QLatin1String(" <=> ?");
            statement.params << column.value;
        }
        limit = u" LIMIT 1"_s;
    }
    statement.sql = u"UPDATE %1 SET %2 WHERE %3%4"_s.arg(table, names.join(QLatin1String(", ")),
                                                         where.join(QLatin1String(" AND ")), limit);
    return statement;
}

} // namespace vitrana
