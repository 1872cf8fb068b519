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
    /// @param table the shop table
    /// @param keys the lookup: parameter name of the RowWrite keys and the column it matches
    /// @param lookup the column the chunk is read by, one of the key columns
    BatchUpsert(Connection &connection, QString table, QList<std::pair<QString, QString>> keys, QString lookup);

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
                  const QList<std::pair<int, QList<int>>> &writes);

    Connection &m_connection;
    QString m_table;
    QList<std::pair<QString, QString>> m_keys;
    QString m_lookup;
    QList<Field> m_fields;
    QList<CachedRow> m_rows;
    /// Pending inserts: the cached row each one stands for and the columns it assigns, in order.
    QList<std::pair<int, QList<int>>> m_inserts;
    /// Waiting updates of stored rows: the cached row and the columns written, in order.
    QList<std::pair<int, QList<int>>> m_updates;
};

/// Splits @p count into pieces of powers of two, largest first, so that multi-row statements of
/// any row count use few distinct statement texts (each stays prepared for the life of the link).
QList<int> batchPieces(int count, int largest = 256);

/// Runs @p sql on @p connection with %1 replaced by one placeholder per id (padded with repeats of
/// the last id to a power of two, so that few statement texts are prepared), @p before bound ahead
/// of the ids and @p after behind them. Throws what the database throws.
ResultSet selectForIds(Connection &connection, const QString &sql, const QList<qint64> &ids,
                       const QList<Value> &before = {}, const QList<Value> &after = {});

/// The most a multi-row request carries: MySQL servers before 5.6 take no request over a mebibyte
/// unless their limit was raised (later ones take four or more), and larger requests save no round
/// trip worth having.
constexpr qsizetype statementBudget = 1024 * 1024;

/// The bytes @p row takes on the wire, at most.
qsizetype wireBytes(const QList<Value> &row);

/// Whether the server numbers the rows a statement adds (an auto-increment column left out).
enum class RowNumbers
{
    Given,
    Numbered,
};

/// Sends `head (?, ...) tail` once for each of @p rows (the values of one row's `?`s): by array
/// execution where the connection has it, otherwise as multi-row statements `head (?, ...),
/// (?, ...) tail`. Rows the server numbers always go as multi-row statements: an array insert
/// reserves numbers as an insert of unknown size does, leaving gaps in the numbering where
/// inserting the rows one by one leaves none. Each request carries rows of at most @p budget
/// bytes (a larger row goes alone), in their order. Throws what the database throws.
void sendManyRows(Connection &connection, const QString &head, const QString &tail, const QList<QList<Value>> &rows,
                  RowNumbers numbers = RowNumbers::Given, qsizetype budget = statementBudget);

} // namespace vitrana
