// Connection's statements: prepared once per text and kept, run with values bound, a row or an array at a time.
// Talks to the server it links to: the ERP's (con) or the shop's (con_externo).

#include "data/Connection.h"

#include "data/ChangePlan.h"
#include "data/ClientLibrary.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/SqlStatements.h"

#include <QElapsedTimer>

#include <algorithm>
#include <utility>

// The link lives in Link.cpp, transactions in Transactions.cpp.

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// A statement cache that grows without bound would keep server-side statements alive forever;
// our statement texts are few and fixed, so a generous cap only guards against misuse.
constexpr qsizetype maxCachedStatements = 512;
// Execute-direct sends the prepare and the execute together and, when sending fails, still waits
// for the prepare's reply: a send that stalls would wait out the read timeout on top of the write
// timeout. Requests up to this size always fit the socket buffers and are sent at once, so only
// larger ones take the two round trips, each bounded by its own timeout.
constexpr qsizetype maxDirectRequestBytes = 16 * 1024;

/// Has the server prepare @p sql as @p stmt. Throws the statement's own DbError.
void prepare(MYSQL_STMT *stmt, const QByteArray &sql)
{
    if (mysql_stmt_prepare(stmt, sql.constData(), static_cast<unsigned long>(sql.size())))
        throw statementError(stmt);
}

/// Throws where the prepared @p stmt takes another number of parameters than @p given.
void expectParamCount(MYSQL_STMT *stmt, size_t given)
{
    const unsigned long expected = mysql_stmt_param_count(stmt);
    if (expected != given)
        throw DbError{u"Statement expects %1 parameters, %2 given"_s.arg(expected).arg(given)};
}

} // namespace

/// A statement being run: taken out of the cache (or new) and closed unless it is kept again, so
/// that no error path can leave a closed statement in the cache or an open one nowhere.
class Connection::RunningStatement
{
public:
    explicit RunningStatement(MYSQL_STMT *stmt)
        : m_stmt{stmt}
    {}
    ~RunningStatement() { close(); }
    RunningStatement(const RunningStatement &) = delete;
    RunningStatement &operator=(const RunningStatement &) = delete;

    MYSQL_STMT *get() const { return m_stmt; }
    MYSQL_STMT *release() { return std::exchange(m_stmt, nullptr); }
    void close()
    {
        if (m_stmt)
            mysql_stmt_close(release());
    }

private:
    MYSQL_STMT *m_stmt;
};

MYSQL_STMT *Connection::newStatement()
{
    MYSQL_STMT *stmt = mysql_stmt_init(m_mysql);
    if (!stmt)
        fail(linkError(m_mysql));
    const my_bool updateMaxLength = 1;
    mysql_stmt_attr_set(stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
    return stmt;
}

void Connection::cacheStatement(const QByteArray &sql, MYSQL_STMT *stmt)
{
    if (m_statements.size() >= maxCachedStatements)
        dropStatements();
    m_statements.insert(sql, stmt);
}

void Connection::dropStatements()
{
    for (MYSQL_STMT *stmt : std::as_const(m_statements))
        mysql_stmt_close(stmt);
    m_statements.clear();
}

void Connection::execute(MYSQL_STMT *stmt, const QByteArray &sql, BoundParams &bound, bool fresh, QElapsedTimer &waited)
{
    const auto count = static_cast<unsigned long>(bound.binds.size());
    waited.start();
    if (fresh && !m_portable && sql.size() + bound.bytes() <= maxDirectRequestBytes && isMariaDb()) {
        // Prepare and execute in one round trip; the statement stays prepared for the next time.
        unsigned int prebound = static_cast<unsigned int>(count);
        mysql_stmt_attr_set(stmt, STMT_ATTR_PREBIND_PARAMS, &prebound);
        if (prebound && mysql_stmt_bind_param(stmt, bound.binds.data()))
            throw statementError(stmt);
        if (mariadb_stmt_execute_direct(stmt, sql.constData(), static_cast<size_t>(sql.size())))
            throw statementError(stmt);
        return;
    }
    if (fresh)
        prepare(stmt, sql);
    expectParamCount(stmt, count);
    if (count && mysql_stmt_bind_param(stmt, bound.binds.data()))
        throw statementError(stmt);
    waited.restart();
    if (mysql_stmt_execute(stmt))
        throw statementError(stmt);
}

template<typename Work>
ExecResult Connection::runStatement(const QByteArray &key, Work &&work)
{
    // Out of the cache while it runs and back in only once its result has been read whole; any
    // error closes it, so no error path leaves a freed statement in the cache.
    const bool fresh = !m_statements.contains(key);
    RunningStatement statement{fresh ? newStatement() : m_statements.take(key)};
    QElapsedTimer waited;
    ExecResult result;
    ++m_statementCount;
    try {
        result = work(statement.get(), fresh, waited);
    } catch (const DbError &error) {
        statement.close();
        fail(error, waited.elapsed());
    }
    cacheStatement(key, statement.release());
    if (m_progressHook)
        m_progressHook();
    return result;
}

ExecResult Connection::run(const QByteArray &sql, const QList<Value> &params, ResultSet *rows)
{
    if (m_dryRunPlan && statementKind(sql) != StatementKind::Read)
        return m_dryRunPlan->planStatement(*this, sql, params);
    ensureLink();
    BoundParams bound{params};
    return runStatement(sql, [&](MYSQL_STMT *stmt, bool fresh, QElapsedTimer &waited) {
        execute(stmt, sql, bound, fresh, waited);
        ExecResult result;
        if (mysql_stmt_field_count(stmt) == 0) {
            result.affectedRows = static_cast<qint64>(mysql_stmt_affected_rows(stmt));
            result.insertId = static_cast<qint64>(mysql_stmt_insert_id(stmt));
        } else {
            ResultSet local;
            fetchRows(stmt, rows ? *rows : local, waited);
        }
        return result;
    });
}

bool Connection::takesArrays() const
{
    if (!m_mysql || m_portable || !mariadb_connection(m_mysql))
        return false;
    size_t capabilities = 0;
    if (mariadb_get_infov(m_mysql, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &capabilities))
        return false;
    return (capabilities & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32)) != 0;
}

std::optional<ExecResult> Connection::runArray(const QByteArray &sql, const QList<QList<Value>> &rows)
{
    if (rows.isEmpty() || rows.first().isEmpty() || m_dryRunPlan || m_portable)
        return std::nullopt;
    ensureLink();
    if (!takesArrays())
        return std::nullopt;
    ArrayParams bound;
    if (!bound.bind(rows))
        return std::nullopt;
    // Kept apart from the same text run row by row: the array size stays set on the statement.
    const QByteArray key = QByteArray(1, '\x01') + sql;
    return runStatement(key, [&](MYSQL_STMT *stmt, bool fresh, QElapsedTimer &waited) {
        waited.start();
        if (fresh)
            prepare(stmt, sql);
        expectParamCount(stmt, bound.binds.size());
        unsigned int size = static_cast<unsigned int>(rows.size());
        if (mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &size) || mysql_stmt_bind_param(stmt, bound.binds.data()))
            throw statementError(stmt);
        waited.restart();
        if (mysql_stmt_execute(stmt))
            throw statementError(stmt);
        ExecResult result;
        result.affectedRows = static_cast<qint64>(mysql_stmt_affected_rows(stmt));
        return result;
    });
}

void Connection::prepareOnly(const QByteArray &sql)
{
    ensureLink();
    RunningStatement statement{newStatement()};
    ++m_statementCount;
    QElapsedTimer waited;
    waited.start();
    try {
        prepare(statement.get(), sql);
    } catch (const DbError &error) {
        statement.close();
        fail(error, waited.elapsed());
    }
}

void Connection::posted(const RowChange &change)
{
    if (m_dryRunPlan && (change.kind != RowChange::Kind::Update || !change.columns.isEmpty()))
        m_dryRunPlan->add(*this, change);
    if (m_observer)
        m_observer->rowPosted(*this, change);
}

void Connection::attach(Query *query)
{
    m_queries.push_back(query);
}

void Connection::detach(Query *query)
{
    std::erase(m_queries, query);
}

} // namespace vitrana
