#pragma once

#include "data/KeyedUpsert.h"
#include "data/ResultSet.h"
#include "data/Value.h"

#include <QList>
#include <QString>

namespace vitrana {

class Connection;

// Statements of many rows, written so that few distinct statement texts exist: each text stays
// prepared for the life of the link, so a list of any length is sent in pieces or padded to a
// power of two rows.

/// The length a list of @p count entries is padded to: the next power of two (1 for none).
qsizetype paddedCount(qsizetype count);

/// Splits @p count into pieces of powers of two, largest first, so that multi-row statements of
/// any row count use few distinct statement texts.
QList<int> batchPieces(int count, int largest = 256);

/// Runs @p sql on @p connection with %1 replaced by one placeholder per id (padded to
/// paddedCount() with repeats of the last id), @p before bound ahead of the ids and @p after
/// behind them. Throws what the database throws.
ResultSet selectForIds(Connection &connection, const QString &sql, const QList<qint64> &ids,
                       const QList<Value> &before = {}, const QList<Value> &after = {});

/// selectForIds() for a list of values of any kind (texts): %1 takes one placeholder per value,
/// padded the same way. Throws what the database throws.
ResultSet selectForValues(Connection &connection, const QString &sql, const QList<Value> &values);

/// selectForIds() for a statement that writes: returns what the server reports (in a dry run, what
/// the plan does). Throws what the database throws.
ExecResult writeForIds(Connection &connection, const QString &sql, const QList<qint64> &ids,
                       const QList<Value> &before = {});

/// The most a multi-row request carries: MySQL servers before 5.6 take no request over a mebibyte
/// unless their limit was raised (later ones take four or more), and larger requests save no round
/// trip worth having.
constexpr qsizetype statementBudget = 1024 * 1024;

/// The bytes @p row takes on the wire, at most.
qsizetype wireBytes(const QList<Value> &row);

/// Whether the server numbers the rows a statement adds (an auto-increment column left out).
enum class RowNumbers {
    Given,
    Numbered,
};

/// Sends `head (?, ...) tail` once for each of @p rows (the values of one row's `?`s): by array
/// execution where the connection has it, otherwise as multi-row statements `head (?, ...),
/// (?, ...) tail` in batchPieces(). Rows the server numbers always go as multi-row statements: an
/// array insert reserves numbers as an insert of unknown size does, leaving gaps in the numbering
/// where inserting the rows one by one leaves none. Each request carries rows of at most @p budget
/// bytes (a larger row goes alone), in their order. Throws what the database throws.
void sendManyRows(Connection &connection, const QString &head, const QString &tail, const QList<QList<Value>> &rows,
                  RowNumbers numbers = RowNumbers::Given, qsizetype budget = statementBudget);

/// One column of a row as it was read, to find the row again.
struct ReadColumn
{
    QString name;
    Value value;
    bool primaryKey{false};
};

/// A statement text with the values of its `?`s.
struct BoundStatement
{
    QString sql;
    QList<Value> params;
};

/// `UPDATE table SET column = ?, ... WHERE ...` of the row read as @p read: found by its primary
/// key columns where it has any, else as the first row (`LIMIT 1`) that still holds every value
/// read. @p table goes into the text as it stands (quoted by the caller).
BoundStatement updateOfReadRow(const QString &table, const QList<Assignment> &sets, const QList<ReadColumn> &read);

} // namespace vitrana
