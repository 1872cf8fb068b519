// The named query: a statement with :name parameters on one connection, run, and its buffered rows walked and read.
// Talks to the server of its connection: the ERP's (con) or the shop's (con_externo).
#include "data/Query.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/ValueReading.h"

namespace vitrana {

using namespace Qt::StringLiterals;

// attach here and detach in the destructor bracket the query's whole life with the connection;
// copying is deleted.
Query::Query(Connection &connection, QString name, const QString &sql, QStringList requiredColumns)
    : m_connection{connection}
    , m_name{std::move(name)}
    , m_required{std::move(requiredColumns)}
{
    m_connection.attach(this);
    // With no text, open() and execute() throw "No SQL statement".
    if (!sql.isEmpty())
        setSql(sql);
}

Query::~Query()
{
    m_connection.detach(this);
}

void Query::fail(const QString &message) const
{
    throw DbError{m_name + QLatin1String(": ") + message};
}

void Query::setSql(const QString &sql)
{
    // Closing first drops any rows read by the old text.
    close();
    m_sql = sql;
    m_parsed = parseSql(sql);
    // Same name, same value; names new to the text start unset.
    QHash<QString, Value> kept;
    for (const QString &name : std::as_const(m_parsed.names)) {
        if (const auto it = m_params.constFind(name); it != m_params.cend())
            kept.insert(name, it.value());
    }
    m_params = std::move(kept);
}

void Query::setParam(const QString &name, const Value &value)
{
    // Names are matched in lower case, so setParam("ID") and param("id") reach the same entry. A
    // name the text does not hold throws rather than being silently ignored.
    const QString key = name.toLower();
    if (!m_parsed.names.contains(key))
        fail(u"Parameter '%1' not found"_s.arg(name));
    m_params.insert(key, value);
}

Value Query::param(const QString &name) const
{
    return m_params.value(name.toLower());
}

// One value per placeholder occurrence, in text order: a name used twice is bound twice, and an
// unset name yields the default Value (NULL).
QList<Value> Query::boundParams() const
{
    QList<Value> values;
    values.reserve(m_parsed.placeholders.size());
    for (const QString &name : m_parsed.placeholders)
        values << m_params.value(name);
    return values;
}

void Query::open()
{
    // Does nothing while already open: to run again with new parameters, close() first.
    if (m_open)
        return;
    if (m_sql.isEmpty())
        fail(u"No SQL statement"_s);
    ResultSet result;
    m_connection.run(m_parsed.text, boundParams(), &result);
    load(std::move(result));
}

void Query::load(ResultSet result)
{
    // The first column of a name wins: after a join that returns two "id" columns, reads by "id"
    // see the leftmost.
    QHash<QString, int> columns;
    for (int i = 0; i < result.fields.size(); ++i) {
        const QString key = result.fields[i].name.toLower();
        if (!columns.contains(key))
            columns.insert(key, i);
    }
    // A failing check throws before any member changes.
    for (const QString &column : std::as_const(m_required)) {
        if (!columns.contains(column.toLower()))
            fail(u"Field '%1' not found"_s.arg(column));
    }
    m_result = std::move(result);
    m_columns = std::move(columns);
    m_open = true;
    m_state = State::Browse;
    first();
}

void Query::close()
{
    m_open = false;
    m_state = State::Browse;
    m_result = {};
    m_columns.clear();
    m_row = 0;
    m_eof = true;
}

qint64 Query::execute()
{
    if (m_sql.isEmpty())
        fail(u"No SQL statement"_s);
    const ExecResult result = m_connection.run(m_parsed.text, boundParams());
    m_lastInsertId = result.insertId;
    return result.affectedRows;
}

void Query::requireOpen() const
{
    if (!m_open)
        fail(u"Cannot perform this operation on a closed dataset"_s);
}

void Query::first()
{
    m_row = 0;
    m_eof = m_result.rows.isEmpty();
}

void Query::next()
{
    // Moving on from an edited or appended row posts it first; if post throws, the current row
    // stays where it was.
    if (m_state != State::Browse)
        post();
    // Past the end, m_row stays on the last row and only eof is set; with no rows it stays 0.
    if (m_row + 1 < m_result.rows.size())
        ++m_row;
    else
        m_eof = true;
}

bool Query::eof() const
{
    return !m_open || m_eof;
}

int Query::rowCount() const
{
    return m_open ? static_cast<int>(m_result.rows.size()) : 0;
}

bool Query::locate(const QString &column, const QString &value)
{
    requireOpen();
    const int c = columnIndex(column);
    // The loop moves the current row because asString reads the current one. With no match,
    // first() puts it back on row 0.
    for (int r = 0; r < m_result.rows.size(); ++r) {
        m_row = r;
        m_eof = false;
        // Compare through the same text reading as asString.
        if (QString::compare(asString(column), value, Qt::CaseInsensitive) == 0)
            return true;
    }
    // c is computed only so an unknown column throws before the loop, even when there are no rows.
    Q_UNUSED(c);
    first();
    return false;
}

int Query::columnIndex(const QString &column) const
{
    requireOpen();
    const auto it = m_columns.constFind(column.toLower());
    if (it == m_columns.cend())
        fail(u"Field '%1' not found"_s.arg(column));
    return it.value();
}

const Value &Query::cell(int c) const
{
    static const Value null;
    // While editing or appending, reads see the edit buffer instead of the stored row.
    if (m_state != State::Browse)
        return m_edited[c];
    if (m_result.rows.isEmpty())
        return null;
    return m_result.rows[m_row][c];
}

Value Query::valueAt(int row, const QString &column) const
{
    const int c = columnIndex(column);
    // An out-of-range row reads as NULL, but an unknown column still throws through columnIndex.
    if (row < 0 || row >= m_result.rows.size())
        return {};
    return m_result.rows[row][c];
}

Value Query::value(const QString &column) const
{
    return cell(columnIndex(column));
}

bool Query::isNull(const QString &column) const
{
    return std::holds_alternative<std::monostate>(cell(columnIndex(column)));
}

qint64 Query::asInteger(const QString &column) const
{
    const int c = columnIndex(column);
    // Integer reading also needs the column's field kind; the query and column names label any
    // conversion error.
    return integerValue(cell(c), m_result.fields[c].kind, {m_name, column});
}

QString Query::asString(const QString &column) const
{
    return textValue(cell(columnIndex(column)));
}

double Query::asFloat(const QString &column) const
{
    return numberValue(cell(columnIndex(column)), {m_name, column});
}

QDate Query::asDate(const QString &column) const
{
    return asDateTime(column).date();
}

QDateTime Query::asDateTime(const QString &column) const
{
    return dateTimeValue(cell(columnIndex(column)), {m_name, column});
}

} // namespace vitrana
