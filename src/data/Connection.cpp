#include "data/Connection.h"

#include "data/ChangePlan.h"
#include "data/ClientLibrary.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/SqlShape.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace vitrana {

namespace {

// A statement cache that grows without bound would keep server-side statements alive forever;
// our statement texts are few and fixed, so a generous cap only guards against misuse.
constexpr qsizetype maxCachedStatements = 512;
// Execute-direct sends the prepare and the execute together and, when sending fails, still waits
// for the prepare's reply: a send that stalls would wait out the read timeout on top of the write
// timeout. Requests up to this size always fit the socket buffers and are sent at once, so only
// larger ones take the two round trips, each bounded by its own timeout.
constexpr qsizetype maxDirectRequestBytes = 16 * 1024;

constexpr const char *startTransaction = "START TRANSACTION";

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
        throw DbError{QStringLiteral("Statement expects %1 parameters, %2 given").arg(expected).arg(given)};
}

} // namespace

QString fromC(const char *text)
{
    return QString::fromUtf8(text ? text : "");
}

bool breaksLink(unsigned error)
{
    switch (error) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_IPSOCK_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_HANDSHAKE_ERR:
    case CR_SERVER_LOST:
    case CR_COMMANDS_OUT_OF_SYNC:
    case CR_MALFORMED_PACKET:
    case CR_SERVER_LOST_EXTENDED:
    case CR_ERR_NET_READ:
    case CR_ERR_NET_WRITE:
    case ER_SERVER_SHUTDOWN:
    case ER_CONNECTION_KILLED:
    // On an encrypted link a reset or a read timeout comes through the TLS layer.
    case CR_SSL_CONNECTION_ERROR:
        return true;
    default:
        return false;
    }
}

DbError linkError(MYSQL *mysql)
{
    return DbError{fromC(mysql_error(mysql)), mysql_errno(mysql), fromC(mysql_sqlstate(mysql))};
}

DbError statementError(MYSQL_STMT *stmt)
{
    return DbError{fromC(mysql_stmt_error(stmt)), mysql_stmt_errno(stmt), fromC(mysql_stmt_sqlstate(stmt))};
}

/// A statement being run: taken out of the cache (or new) and closed unless it is kept again, so
/// that no error path can leave a closed statement in the cache or an open one nowhere.
class Connection::RunningStatement
{
public:
    explicit RunningStatement(MYSQL_STMT *stmt)
        : m_stmt{stmt}
    {
    }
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

Connection::Connection(QString name, QString sessionInit, QString caption)
    : m_name{std::move(name)}
    , m_sessionInit{std::move(sessionInit)}
    , m_caption{caption.isEmpty() ? m_name : std::move(caption)}
{
}

Connection::~Connection()
{
    close();
}

void Connection::setServer(const ServerValues &values)
{
    m_server = values;
}

st_mysql *Connection::connectLink(const TlsSettings *tls)
{
    MYSQL *mysql = mysql_init(nullptr);
    if (!mysql)
        throw DbError{QStringLiteral("Out of memory while creating a database connection")};
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // The client library bounds the server's greeting by the connect timeout as well, and waits
    // for each reply no longer than the read timeout (it does not retry a read that timed out).
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &m_timeouts.connect);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &m_timeouts.read);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &m_timeouts.write);
    // A server could ask for any file of this machine through LOAD DATA LOCAL; we never send one.
    const unsigned int noLocalFiles = 0;
    mysql_options(mysql, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
    const QByteArray init = m_sessionInit.toUtf8();
    if (!init.isEmpty())
        mysql_options(mysql, MYSQL_INIT_COMMAND, init.constData());
    // The authority serves only to check the certificate: given in the other modes, the client
    // library would check it all the same.
    const QByteArray ca = tls && tls->mode == TlsMode::Verified ? tls->ca.toUtf8() : QByteArray{};
    const QByteArray cert = tls ? tls->cert.toUtf8() : QByteArray{};
    const QByteArray key = tls ? tls->key.toUtf8() : QByteArray{};
    if (tls) {
        const auto orNull = [](const QByteArray &file) { return file.isEmpty() ? nullptr : file.constData(); };
        mysql_ssl_set(mysql, orNull(key), orNull(cert), orNull(ca), nullptr, nullptr);
        const my_bool enforce = 1;
        const my_bool verify = tls->mode == TlsMode::Verified ? 1 : 0;
        mysql_options(mysql, MYSQL_OPT_SSL_ENFORCE, &enforce);
        mysql_options(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    }
    const QByteArray host = m_server.host.toUtf8();
    const QByteArray user = m_server.user.toUtf8();
    const QByteArray password = m_server.password.toUtf8();
    const QByteArray database = m_server.database.toUtf8();
    QElapsedTimer waited;
    waited.start();
    if (!mysql_real_connect(mysql, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                            password.constData(), database.isEmpty() ? nullptr : database.constData(),
                            static_cast<unsigned>(m_server.port), nullptr, 0)) {
        DbError error = linkError(mysql);
        const bool offersTls = (mysql->server_capabilities & CLIENT_SSL) != 0;
        mysql_close(mysql);
        if (tls && error.errorNumber() == CR_SSL_CONNECTION_ERROR) {
            QString cause;
            if (!offersTls)
                cause = QStringLiteral("o servidor não oferece TLS");
            else if (tls->mode == TlsMode::Verified)
                cause = QStringLiteral("certificado do servidor não confere: ") + error.message();
            else
                cause = QStringLiteral("a negociação TLS falhou: ") + error.message();
            throw DbError{QStringLiteral("Conexão %1: %2").arg(m_caption, cause), error.errorNumber(), error.sqlState()};
        }
        if (breaksLink(error.errorNumber()))
            throw lose(error, waited.elapsed(), true);
        throw error;
    }
    // The library may go on in clear where the server offers no TLS; the cipher proves it did not.
    if (tls && !mysql_get_ssl_cipher(mysql)) {
        mysql_close(mysql);
        throw DbError{QStringLiteral("Conexão %1: o servidor não oferece TLS").arg(m_caption), CR_SSL_CONNECTION_ERROR};
    }
    return mysql;
}

void Connection::open()
{
    if (m_mysql)
        return;
    m_lost.reset();
    m_plainReason.clear();
    if (m_tls.mode == TlsMode::Disabled) {
        m_mysql = connectLink(nullptr);
    } else if (m_tls.mode != TlsMode::Preferred) {
        m_mysql = connectLink(&m_tls);
    } else {
        // The client library has no mode that encrypts where it can and goes on in clear where it
        // cannot: try TLS first, then plain text, and say why.
        try {
            m_mysql = connectLink(&m_tls);
        } catch (const DbError &error) {
            if (error.errorNumber() != CR_SSL_CONNECTION_ERROR)
                throw;
            m_mysql = connectLink(nullptr);
            m_plainReason = error.message();
        }
    }
    ++m_connectCount;
    m_lastEncryption = encryption();
}

LinkEncryption Connection::encryption() const
{
    LinkEncryption encryption;
    if (!m_mysql)
        return encryption;
    if (!mysql_get_ssl_cipher(m_mysql)) {
        encryption.plainReason = m_plainReason;
        return encryption;
    }
    encryption.encrypted = true;
    const char *version = nullptr;
    if (!mariadb_get_infov(m_mysql, MARIADB_CONNECTION_TLS_VERSION, &version))
        encryption.tlsVersion = fromC(version);
    return encryption;
}

void Connection::close()
{
    m_inTransaction = false;
    for (Query *query : std::vector<Query *>{m_queries})
        query->close();
    dropLink();
}

void Connection::dropLink()
{
    dropStatements();
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
}

void Connection::dropStatements()
{
    for (MYSQL_STMT *stmt : std::as_const(m_statements))
        mysql_stmt_close(stmt);
    m_statements.clear();
}

bool Connection::isMariaDb() const
{
    return m_mysql && mariadb_connection(m_mysql);
}

DbError Connection::lose(const DbError &error, qint64 waitedMs, bool connecting)
{
    // A timeout shows only as a lost link; the time it took tells which bound ran out. Of the
    // bounds the wait reached (with a tenth to spare for the timers), the longest one.
    const auto reached = [waitedMs](unsigned seconds) { return waitedMs >= qint64{seconds} * 900; };
    QString bound;
    unsigned seconds = 0;
    if (connecting) {
        if (reached(m_timeouts.connect)) {
            bound = QStringLiteral("tempo de conexão");
            seconds = m_timeouts.connect;
        }
    } else if (reached(m_timeouts.read) && (m_timeouts.read >= m_timeouts.write || !reached(m_timeouts.write))) {
        bound = QStringLiteral("tempo de leitura");
        seconds = m_timeouts.read;
    } else if (reached(m_timeouts.write)) {
        bound = QStringLiteral("tempo de escrita");
        seconds = m_timeouts.write;
    }
    QString text;
    if (seconds > 0)
        text = QStringLiteral("Conexão %1: %2 esgotado (%3 s): %4").arg(m_caption, bound).arg(seconds).arg(error.message());
    else if (connecting)
        text = QStringLiteral("Conexão %1: %2").arg(m_caption, error.message());
    else
        text = QStringLiteral("Conexão %1 perdida: %2").arg(m_caption, error.message());
    DbError lost{text, error.errorNumber(), error.sqlState()};

    // The queries keep the rows they read; only the link and its statements go.
    dropLink();
    m_lost = lost;
    return lost;
}

void Connection::fail(const DbError &error, qint64 waitedMs)
{
    if (breaksLink(error.errorNumber()))
        throw lose(error, waitedMs);
    throw error;
}

void Connection::ensureLink()
{
    if (m_lost)
        throw *m_lost;
    open();
}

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

template <typename Work>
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

void Connection::runText(const char *sql)
{
    ensureLink();
    QElapsedTimer waited;
    waited.start();
    if (mysql_real_query(m_mysql, sql, static_cast<unsigned long>(std::strlen(sql))))
        fail(linkError(m_mysql), waited.elapsed());
}

void Connection::begin()
{
    // A dry run opens no transaction on the server, but its writes stand for one all the same.
    if (!m_dryRunPlan)
        runText(startTransaction);
    m_inTransaction = true;
}

void Connection::commit()
{
    // A failed commit ends the transaction too: the server has rolled it back or the link is gone.
    m_inTransaction = false;
    if (m_dryRunPlan)
        return;
    if (m_lost)
        throw *m_lost;
    if (!m_mysql)
        throw DbError{QStringLiteral("Commit on a closed connection")};
    QElapsedTimer waited;
    waited.start();
    if (mysql_commit(m_mysql))
        fail(linkError(m_mysql), waited.elapsed());
}

void Connection::rollback()
{
    m_inTransaction = false;
    if (m_dryRunPlan)
        return;
    // A lost link took its transaction with it: the server discards what it had not committed.
    QElapsedTimer waited;
    waited.start();
    if (m_mysql && mysql_rollback(m_mysql))
        fail(linkError(m_mysql), waited.elapsed());
}

void Connection::attach(Query *query)
{
    m_queries.push_back(query);
}

void Connection::detach(Query *query)
{
    std::erase(m_queries, query);
}

Transaction::Transaction(Connection &connection)
    : m_connection{connection}
{
    m_connection.begin();
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_connection.rollback();
        } catch (...) {
            // The link is gone; the server has discarded the open transaction with it.
        }
    }
}

void Transaction::commit()
{
    m_connection.commit();
    m_done = true;
}

} // namespace vitrana
