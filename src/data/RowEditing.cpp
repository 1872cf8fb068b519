// Query's row edits: the edit buffer, an appended or edited row posted as an insert or update (planned in a dry run).
// Talks to the server of its connection: the ERP's (con) or the shop's (con_externo).
#include "data/Query.h"

#include "data/ChangePlan.h"
#include "data/Connection.h"
#include "data/ManyRows.h"
#include "data/SqlBuilders.h"
#include "data/ValueReading.h"

namespace vitrana {

using namespace Qt::StringLiterals;

// Starts editing the current row: the original is kept both for comparison and as the key of the
// update, and a copy receives setValue's changes; on an empty result it starts an insert instead.
void Query::edit()
{
    requireOpen();
    if (m_result.rows.isEmpty()) {
        append();
        return;
    }
    // Calling edit while already editing or inserting keeps the current buffer and its
    // assignments.
    if (m_state != State::Browse)
        return;
    m_state = State::Edit;
    m_original = m_result.rows[m_row];
    m_edited = m_original;
    // One flag per column records what setValue touched; only flagged columns are written by post.
    m_assigned = QList<bool>(m_original.size(), false);
}

void Query::append()
{
    requireOpen();
    const qsizetype n = m_result.fields.size();
    m_state = State::Insert;
    // A new row starts with default Values, which is what readColumn returns for NULL, in every
    // column.
    m_original = QList<Value>(n);
    m_edited = m_original;
    m_assigned = QList<bool>(n, false);
}

void Query::setValue(const QString &column, const Value &value)
{
    const int c = columnIndex(column);
    if (m_state == State::Browse)
        fail(u"Dataset not in edit or insert mode"_s);
    const Field &field = m_result.fields[c];
    Value stored = value;
    // Only text bound for a Text column goes through cutToWidth with the column's width; other
    // kinds and non-text values are stored as given.
    if (const auto *text = std::get_if<QString>(&value); text && field.kind == Field::Kind::Text)
        stored = cutToWidth(*text, field.width);
    m_edited[c] = std::move(stored);
    m_assigned[c] = true;
}

// The quoted target of INSERT and UPDATE is taken from the first column that has a source table,
// prefixed with its database when that is known.
QString Query::tableName() const
{
    for (const Field &field : m_result.fields) {
        if (!field.orgTable.isEmpty()) {
            const QString table = quoteIdentifier(field.orgTable);
            return field.database.isEmpty() ? table : quoteIdentifier(field.database) + u'.' + table;
        }
    }
    fail(u"The result has no table to write to"_s);
}

QString Query::ownTable() const
{
    // The same table unquoted, as compared with Field::orgTable and reported in RowChange; empty
    // when no column has a table.
    for (const Field &f : m_result.fields)
        if (!f.orgTable.isEmpty())
            return f.orgTable;
    return {};
}

bool Query::isOwnColumn(int column, const QString &table) const
{
    const Field &f = m_result.fields[column];
    // Computed columns (no orgName) and columns joined from other tables are excluded, so only the
    // own table's columns are written or used as keys.
    return !f.orgName.isEmpty() && f.orgTable == table;
}

void Query::post()
{
    if (m_state == State::Browse)
        return;
    // The change is reported only after the write returns; if the write throws, the edit buffer
    // stays and the caller can post again or cancel.
    const RowChange change = m_state == State::Insert ? postInsert() : postUpdate();
    m_connection.posted(change);
    dropEditBuffer();
}

QList<Assignment> Query::rowKey(const QList<Value> &row, const QString &table) const
{
    QList<Assignment> key;
    // Primary-key columns of the own table, with their values taken from the given row.
    for (int c = 0; c < m_result.fields.size(); ++c)
        if (m_result.fields[c].primaryKey && isOwnColumn(c, table))
            key << Assignment{m_result.fields[c].orgName, row[c]};
    if (key.isEmpty()) {
        // No key in the result: the lookup values of the query found the row.
        for (const QString &name : m_parsed.names)
            key << Assignment{name, m_params.value(name)};
    }
    return key;
}

RowChange Query::postInsert()
{
    const QString table = tableName();
    const QString own = ownTable();
    RowChange change;
    change.kind = RowChange::Kind::Insert;
    change.table = own;
    QStringList names;
    QList<Value> values;
    for (int c = 0; c < m_result.fields.size(); ++c) {
        // Unassigned columns are left out of the insert, so the server supplies their defaults.
        if (m_assigned[c] && isOwnColumn(c, own)) {
            names << quoteIdentifier(m_result.fields[c].orgName);
            values << m_edited[c];
            change.columns << ColumnChange{m_result.fields[c].orgName, Value{}, m_edited[c]};
        }
    }
    qint64 insertId = 0;
    // In a dry run nothing is inserted; the plan supplies the id that the first unassigned own
    // auto-increment column would get, and the loop stops at the first nonzero id.
    if (ChangePlan *plan = m_connection.dryRunPlan()) {
        for (int c = 0; c < m_result.fields.size() && !insertId; ++c)
            if (m_result.fields[c].autoIncrement && !m_assigned[c] && isOwnColumn(c, own))
                insertId = plan->nextId(m_connection, own, m_result.fields[c].orgName);
    } else {
        const QString sql = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, names.join(u','),
                                                                     placeholders(names.size()));
        insertId = m_connection.run(sql.toUtf8(), values).insertId;
    }
    m_lastInsertId = insertId;
    // The generated id is copied into the row, so the cached row matches what was inserted; with
    // id 0 the column keeps its default.
    for (int c = 0; c < m_result.fields.size(); ++c) {
        const Field &f = m_result.fields[c];
        if (f.autoIncrement && !m_assigned[c] && isOwnColumn(c, own) && insertId)
            m_edited[c] = insertId;
    }
    m_result.rows << m_edited;
    // The cursor moves to the new row, which is at the end of the result.
    m_row = static_cast<int>(m_result.rows.size()) - 1;
    m_eof = false;
    // The key is taken after the id is filled in, so an auto-increment key of the new row is part
    // of it.
    change.key = rowKey(m_edited, own);
    return change;
}

RowChange Query::postUpdate()
{
    const QString table = tableName();
    const QString own = ownTable();
    RowChange change;
    change.kind = RowChange::Kind::Update;
    change.table = own;
    // The key comes from the original row, so an edit that changes a key column still finds the
    // row as it was read.
    change.key = rowKey(m_original, own);
    QList<Assignment> sets;
    for (int c = 0; c < m_result.fields.size(); ++c) {
        if (m_assigned[c] && isOwnColumn(c, own) && !holdsAlready(m_result.fields[c], m_edited[c], m_original[c])) {
            sets << Assignment{m_result.fields[c].orgName, m_edited[c]};
            change.columns << ColumnChange{m_result.fields[c].orgName, m_original[c], m_edited[c]};
        }
    }
    // Nothing is sent when no assigned column differs from the original, or in a dry run; the
    // cached row is replaced below in either case.
    if (!sets.isEmpty() && !m_connection.dryRunPlan()) {
        // The statement builder receives every own column with its value as read and its
        // primary-key flag, in addition to the changed columns.
        QList<ReadColumn> read;
        for (int c = 0; c < m_result.fields.size(); ++c)
            if (isOwnColumn(c, own))
                read << ReadColumn{.name = m_result.fields[c].orgName,
                                   .value = m_original[c],
                                   .primaryKey = m_result.fields[c].primaryKey};
        const BoundStatement statement = updateOfReadRow(table, sets, read);
        m_connection.run(statement.sql.toUtf8(), statement.params);
    }
    m_result.rows[m_row] = m_edited;
    return change;
}

void Query::cancel()
{
    // An appended row enters the result only when it is posted, so dropping the buffer is all that
    // undoing needs.
    dropEditBuffer();
}

void Query::dropEditBuffer()
{
    m_state = State::Browse;
    m_original.clear();
    m_edited.clear();
    m_assigned.clear();
}

} // namespace vitrana
