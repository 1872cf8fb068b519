// The dry run's plan: what a statement that writes would change, worked out and recorded instead of run.
// Reads the ERP server (con) or the shop server (con_externo), whichever the statement is for.
#include "data/ChangePlan.h"

#include "data/Connection.h"
#include "data/SqlBuilders.h"
#include "data/SqlStatements.h"
#include "data/ValueReading.h"

namespace vitrana {

namespace {

// Cuts out the parameters that belong to one parsed piece of SQL: a piece with firstParam 2 and
// paramCount 3 takes params[2], [3] and [4], so each piece keeps its own values wherever its text
// is placed in a new statement.
QList<Value> paramsOf(const QList<Value> &params, const SqlPiece &piece)
{
    return params.mid(piece.firstParam, piece.paramCount);
}

// The quoted name as bytes, so it can be joined into the QByteArray statements built here.
QByteArray quoted(const QString &name)
{
    return quoteIdentifier(name).toUtf8();
}

/// The key of a row read with "select *" from the table (columns [0, columns) of @p fields).
QList<Assignment> rowKey(const QList<Field> &fields, qsizetype columns, const QList<Value> &row)
{
    QList<Assignment> key;
    for (qsizetype c = 0; c < columns; ++c)
        if (fields[c].primaryKey)
            key << Assignment{fields[c].name, row[c]};
    // A table with no primary key among these columns is keyed by its first column alone; with
    // zero columns the key stays empty.
    if (key.isEmpty() && columns > 0)
        key << Assignment{fields[0].name, row[0]};
    return key;
}

} // namespace

// The entry keeps only the connection's name, so the plan holds no pointer to the connection.
void ChangePlan::add(const Connection &connection, RowChange change)
{
    m_entries << Entry{connection.name(), std::move(change)};
}

// The cache key joins the connection name and the table, so each server keeps its own counter for
// a table of the same name.
qint64 ChangePlan::nextId(Connection &connection, const QString &table, const QString &column)
{
    const QString cacheKey = connection.name() + u'/' + table;
    auto it = m_lastIds.find(cacheKey);
    if (it == m_lastIds.end()) {
        ResultSet rows;
        connection.run("select coalesce(max(" + quoted(column) + "), 0) from " + quoted(table), {}, &rows);
        qint64 highest = 0;
        if (!rows.rows.isEmpty()) {
            const Value &v = rows.rows[0][0];
            if (const auto *i = std::get_if<qint64>(&v))
                highest = *i;
            else if (const auto *s = std::get_if<QString>(&v))
                highest = s->toLongLong();
        }
        it = m_lastIds.insert(cacheKey, highest);
    }
    // The pre-increment both returns and stores the new id: with a highest value of 41, calls
    // return 42, then 43, without reading the server again.
    return ++it.value();
}

// Reads only the column metadata ("limit 0" returns no rows) and caches it per connection and
// table text, so each table is described once per plan.
const ChangePlan::TableKeys &ChangePlan::keysOf(Connection &connection, const QByteArray &table)
{
    const QString cacheKey = connection.name() + u'/' + QString::fromUtf8(table);
    auto it = m_keys.find(cacheKey);
    if (it == m_keys.end()) {
        ResultSet none;
        connection.run("select * from " + table + " limit 0", {}, &none);
        TableKeys keys;
        for (const Field &f : std::as_const(none.fields)) {
            if (keys.first.isEmpty())
                keys.first = f.name;
            if (f.primaryKey)
                keys.primary << f.name;
            if (f.autoIncrement)
                keys.autoIncrement = f.name;
        }
        it = m_keys.insert(cacheKey, keys);
    }
    return it.value();
}

// Inserts, updates and deletes are prepared first, so a syntax error or a missing table or column
// throws before any read, as the real statement would. Other kinds cannot be split into rows and
// are recorded as whole statements.
ExecResult ChangePlan::planStatement(Connection &connection, const QByteArray &sql, const QList<Value> &params)
{
    switch (statementKind(sql)) {
    case StatementKind::Insert:
        connection.prepareOnly(sql);
        return planInsert(connection, sql, params);
    case StatementKind::Update:
        connection.prepareOnly(sql);
        return planUpdate(connection, sql, params);
    case StatementKind::Delete:
        connection.prepareOnly(sql);
        return planDelete(connection, sql, params);
    case StatementKind::Read:
    case StatementKind::Other:
        break;
    }
    return planWhole(connection, sql);
}

// Fallback for statements that cannot be parsed into rows: the text is kept, with its whitespace
// collapsed, and no rows are listed.
ExecResult ChangePlan::planWhole(Connection &connection, const QByteArray &sql)
{
    RowChange change;
    change.kind = RowChange::Kind::Statement;
    change.table = writtenTable(sql);
    change.statement = QString::fromUtf8(sql).simplified();
    add(connection, std::move(change));
    // As if it changed one row, so that a caller that checks for a change goes on.
    return ExecResult{1, 0};
}

ExecResult ChangePlan::planInsert(Connection &connection, const QByteArray &sql, const QList<Value> &params)
{
    const std::optional<InsertShape> shape = parseInsert(sql);
    if (!shape)
        return planWhole(connection, sql);
    const TableKeys &keys = keysOf(connection, shape->table);
    const QString table = plainName(shape->table);
    ExecResult result;
    for (const QList<SqlPiece> &row : shape->rows) {
        // The server works the values out, so that expressions and conversions read as it would.
        QByteArray select = "select ";
        QList<Value> args;
        for (qsizetype i = 0; i < row.size(); ++i) {
            select += (i ? ", (" : "(") + row[i].text + ')';
            args << paramsOf(params, row[i]);
        }
        ResultSet values;
        connection.run(select, args, &values);

        RowChange change;
        change.kind = RowChange::Kind::Insert;
        change.table = table;
        for (qsizetype i = 0; i < shape->columns.size(); ++i)
            change.columns << ColumnChange{shape->columns[i], Value{}, values.rows.value(0).value(i)};
        for (const QString &column : keys.primary) {
            qsizetype given = -1;
            for (qsizetype i = 0; i < shape->columns.size() && given < 0; ++i)
                if (shape->columns[i].compare(column, Qt::CaseInsensitive) == 0)
                    given = i;
            if (given >= 0) {
                change.key << Assignment{column, change.columns[given].after};
            } else if (column == keys.autoIncrement) {
                const qint64 id = nextId(connection, table, column);
                if (!result.insertId)
                    result.insertId = id;
                change.key << Assignment{column, Value{id}};
            }
        }
        add(connection, std::move(change));
        ++result.affectedRows;
    }
    return result;
}

// The select returns, for each matched row, the table's own columns, then the n new values, then n
// null-safe equality flags. The parameters are sent in that same order: the values, the values
// again, then the tail.
ExecResult ChangePlan::planUpdate(Connection &connection, const QByteArray &sql, const QList<Value> &params)
{
    const std::optional<UpdateShape> shape = parseUpdate(sql);
    if (!shape)
        return planWhole(connection, sql);
    // Every row the update finds, with each new value and whether it equals the old one (as the
    // server compares them, so that a date written as text or a decimal read as a number is no
    // change when it is none).
    const qsizetype n = shape->columns.size();
    QByteArray select = "select *";
    QList<Value> args;
    for (qsizetype i = 0; i < n; ++i) {
        select += ", (" + shape->values[i].text + ')';
        args << paramsOf(params, shape->values[i]);
    }
    for (qsizetype i = 0; i < n; ++i) {
        select += ", (" + quoted(shape->columns[i]) + " <=> (" + shape->values[i].text + "))";
        args << paramsOf(params, shape->values[i]);
    }
    select += " from " + shape->table;
    if (!shape->tail.text.isEmpty())
        select += ' ' + shape->tail.text;
    args << paramsOf(params, shape->tail);
    ResultSet rows;
    connection.run(select, args, &rows);

    // With a 5-column table and 2 updated columns, the select has 9 fields: own is 5, the new
    // values are at 5 and 6, and the flags are at 7 and 8.
    const qsizetype own = rows.fields.size() - 2 * n;
    // Position of each updated column among the table's own fields, or -1 when no field has that
    // name; the old value is then left empty.
    QList<qsizetype> column(n, -1);
    for (qsizetype i = 0; i < n; ++i)
        for (qsizetype c = 0; c < own && column[i] < 0; ++c)
            if (rows.fields[c].name.compare(shape->columns[i], Qt::CaseInsensitive) == 0)
                column[i] = c;

    ExecResult result;
    const QString table = plainName(shape->table);
    for (const QList<Value> &row : std::as_const(rows.rows)) {
        RowChange change;
        change.kind = RowChange::Kind::Update;
        change.table = table;
        change.key = rowKey(rows.fields, own, row);
        for (qsizetype i = 0; i < n; ++i) {
            // A flag of 1 means the new value equals the old one; because <=> treats two NULLs as
            // equal, a NULL written over NULL is no change either.
            if (heldInteger(row[own + n + i]) == 1)
                continue;
            change.columns << ColumnChange{shape->columns[i], column[i] >= 0 ? row[column[i]] : Value{}, row[own + i]};
        }
        if (change.columns.isEmpty())
            continue; // the server would not count a row that keeps its values
        add(connection, std::move(change));
        ++result.affectedRows;
    }
    return result;
}

// Each row that the statement's where/limit tail selects becomes one planned delete. Its key comes
// from all of its columns, since "select *" returns only the table's own fields.
ExecResult ChangePlan::planDelete(Connection &connection, const QByteArray &sql, const QList<Value> &params)
{
    const std::optional<DeleteShape> shape = parseDelete(sql);
    if (!shape)
        return planWhole(connection, sql);
    QByteArray select = "select * from " + shape->table;
    if (!shape->tail.text.isEmpty())
        select += ' ' + shape->tail.text;
    ResultSet rows;
    connection.run(select, paramsOf(params, shape->tail), &rows);
    ExecResult result;
    for (const QList<Value> &row : std::as_const(rows.rows)) {
        RowChange change;
        change.kind = RowChange::Kind::Delete;
        change.table = plainName(shape->table);
        change.key = rowKey(rows.fields, rows.fields.size(), row);
        add(connection, std::move(change));
        ++result.affectedRows;
    }
    return result;
}

} // namespace vitrana
