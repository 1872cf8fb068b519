#pragma once

#include "data/ResultSet.h"
#include "data/RowChange.h"
#include "data/SqlParams.h"
#include "data/Value.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace vitrana {

class Connection;

/// A named statement on one connection, with `:name` parameters and editable buffered rows.
///
/// Value rules when reading the current row (those of ValueReading.h): NULL reads as 0, the empty
/// text, 0.0 or day zero (30 Dec 1899); a number read as an integer is rounded half to even. A parameter keeps its value
/// until set again, also across a change of text when the new text names it too; a parameter never
/// set is sent as NULL. Errors are DbError (database) or ConversionError (a read that cannot convert).
class Query
{
public:
    Query(Connection &connection, QString name, const QString &sql = {}, QStringList requiredColumns = {});
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    QString name() const { return m_name; }
    Connection &connection() const { return m_connection; }

    /// Replaces the text. Parameters whose names the new text also holds keep their values.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }

    void setParam(const QString &name, const Value &value);
    void setParamInt(const QString &name, qint64 value) { setParam(name, Value{value}); }
    void setParamText(const QString &name, const QString &value) { setParam(name, Value{value}); }
    void setParamFloat(const QString &name, double value) { setParam(name, Value{value}); }
    void setParamDate(const QString &name, const QDate &value) { setParam(name, Value{value}); }
    void setParamDateTime(const QString &name, const QDateTime &value) { setParam(name, Value{value}); }
    /// The current value of a parameter (NULL when never set).
    Value param(const QString &name) const;

    /// Runs the select and reads all its rows; the connection opens first when closed.
    /// Fails, naming the column, when a column of the fixed column list is missing.
    void open();
    /// Opens the query on rows read by another statement (one that read ahead for many keys), as
    /// open() would on these rows: the fixed column list is checked; text and parameters play no
    /// part. Fails, naming the column, when a column of that list is missing.
    void load(ResultSet rows);
    /// Drops the rows. Never throws.
    void close();
    bool isOpen() const { return m_open; }

    /// Runs a statement that returns no rows; returns the number of rows it changed.
    qint64 execute();
    /// The key the last insert generated (execute or post of an appended row).
    qint64 lastInsertId() const { return m_lastInsertId; }

    // Navigation. Moving past the last row keeps the last row current and sets eof.
    void first();
    void next();
    bool eof() const;
    int rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    /// Moves to the first row whose column equals the text, ignoring case; false when none does.
    bool locate(const QString &column, const QString &value);

    /// The value of a column in any row (0-based), for views that show the whole list.
    Value valueAt(int row, const QString &column) const;

    bool isNull(const QString &column) const;
    Value value(const QString &column) const;
    qint64 asInteger(const QString &column) const;
    QString asString(const QString &column) const;
    double asFloat(const QString &column) const;
    QDate asDate(const QString &column) const;
    QDateTime asDateTime(const QString &column) const;

    // Editing. edit() on a query without rows appends instead. Assigned texts are cut to the
    // column's width. post() writes an appended row with the columns assigned (the others take
    // the table's defaults) or updates the edited row, found by its original primary key (by its
    // original column values where the table has none), with the columns assigned a different value.
    // The connection's observer hears of every post; in a dry run nothing is sent.
    void edit();
    void append();
    void setValue(const QString &column, const Value &value);
    void setInt(const QString &column, qint64 value) { setValue(column, Value{value}); }
    void setText(const QString &column, const QString &value) { setValue(column, Value{value}); }
    void setFloat(const QString &column, double value) { setValue(column, Value{value}); }
    void setDate(const QString &column, const QDate &value) { setValue(column, Value{value}); }
    void setDateTime(const QString &column, const QDateTime &value) { setValue(column, Value{value}); }
    void post();
    void cancel();

    const QList<Field> &fields() const { return m_result.fields; }

private:
    enum class State { Browse, Edit, Insert };

    RowChange postInsert();
    RowChange postUpdate();
    /// What finds @p row (a row of the result) in @p table: its primary key, or else the query's
    /// parameters.
    QList<Assignment> rowKey(const QList<Value> &row, const QString &table) const;
    void dropEditBuffer();
    /// The table the rows are written to (the first column's own table), without quoting.
    QString ownTable() const;
    /// Whether @p column is a column of @p table itself (not computed, not joined).
    bool isOwnColumn(int column, const QString &table) const;
    int columnIndex(const QString &column) const;
    /// The value of column @p c in the current row (the edited one while editing).
    const Value &cell(int c) const;
    QList<Value> boundParams() const;
    void requireOpen() const;
    QString tableName() const;
    [[noreturn]] void fail(const QString &message) const;

    Connection &m_connection;
    QString m_name;
    QString m_sql;
    ParsedSql m_parsed;
    QStringList m_required;
    QHash<QString, Value> m_params;

    bool m_open{false};
    ResultSet m_result;
    QHash<QString, int> m_columns;
    int m_row{0};
    bool m_eof{true};

    State m_state{State::Browse};
    QList<Value> m_original;
    QList<Value> m_edited;
    QList<bool> m_assigned;
    qint64 m_lastInsertId{0};
};

} // namespace vitrana
