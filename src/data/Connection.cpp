#include "data/Connection.h"

#include "data/ChangePlan.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/SqlShape.h"

#include <QElapsedTimer>

#include <errmsg.h>
#include <mariadb_ctype.h>
#include <mysql.h>
#include <mysqld_error.h>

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

QString fromC(const char *text)
{
    return QString::fromUtf8(text ? text : "");
}

/// Errors after which the link is gone or in an unknown state; server errors (a refused login, a
/// bad statement) leave it usable.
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
        return true;
    default:
        return false;
    }
}

/// Storage that a bound parameter points into; lives until the statement has run.
struct ParamSlot
{
    qint64 integer{0};
    double number{0};
    QByteArray bytes;
    MYSQL_TIME time{};
    unsigned long length{0};
};

void bindParam(const Value &value, ParamSlot &slot, MYSQL_BIND &bind)
{
    std::memset(&bind, 0, sizeof bind);
    auto setTime = [&](enum_field_types type, enum_mysql_timestamp_type kind) {
        bind.buffer_type = type;
        slot.time.time_type = kind;
        bind.buffer = &slot.time;
        bind.buffer_length = sizeof slot.time;
    };
    if (const auto *i = std::get_if<qint64>(&value)) {
        slot.integer = *i;
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &slot.integer;
    } else if (const auto *d = std::get_if<double>(&value)) {
        slot.number = *d;
        bind.buffer_type = MYSQL_TYPE_DOUBLE;
        bind.buffer = &slot.number;
    } else if (const auto *s = std::get_if<QString>(&value)) {
        slot.bytes = s->toUtf8();
        slot.length = static_cast<unsigned long>(slot.bytes.size());
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = slot.bytes.data();
        bind.buffer_length = slot.length;
        bind.length = &slot.length;
    } else if (const auto *b = std::get_if<QByteArray>(&value)) {
        slot.bytes = *b;
        slot.length = static_cast<unsigned long>(slot.bytes.size());
        bind.buffer_type = MYSQL_TYPE_BLOB;
        bind.buffer = slot.bytes.data();
        bind.buffer_length = slot.length;
        bind.length = &slot.length;
    } else if (const auto *date = std::get_if<QDate>(&value); date && date->isValid()) {
        slot.time.year = static_cast<unsigned>(date->year());
        slot.time.month = static_cast<unsigned>(date->month());
        slot.time.day = static_cast<unsigned>(date->day());
        setTime(MYSQL_TYPE_DATE, MYSQL_TIMESTAMP_DATE);
    } else if (const auto *t = std::get_if<QTime>(&value); t && t->isValid()) {
        slot.time.hour = static_cast<unsigned>(t->hour());
        slot.time.minute = static_cast<unsigned>(t->minute());
        slot.time.second = static_cast<unsigned>(t->second());
        setTime(MYSQL_TYPE_TIME, MYSQL_TIMESTAMP_TIME);
    } else if (const auto *dt = std::get_if<QDateTime>(&value); dt && dt->isValid()) {
        const QDate day = dt->date();
        const QTime clock = dt->time();
        slot.time.year = static_cast<unsigned>(day.year());
        slot.time.month = static_cast<unsigned>(day.month());
        slot.time.day = static_cast<unsigned>(day.day());
        slot.time.hour = static_cast<unsigned>(clock.hour());
        slot.time.minute = static_cast<unsigned>(clock.minute());
        slot.time.second = static_cast<unsigned>(clock.second());
        slot.time.second_part = static_cast<unsigned long>(clock.msec()) * 1000;
        setTime(MYSQL_TYPE_DATETIME, MYSQL_TIMESTAMP_DATETIME);
    } else {
        bind.buffer_type = MYSQL_TYPE_NULL;
    }
}

DbError statementError(MYSQL_STMT *stmt)
{
    return DbError{fromC(mysql_stmt_error(stmt)), mysql_stmt_errno(stmt), fromC(mysql_stmt_sqlstate(stmt))};
}

Field describe(const MYSQL_FIELD &f)
{
    Field field;
    field.name = fromC(f.name);
    field.orgName = fromC(f.org_name);
    field.orgTable = fromC(f.org_table);
    field.database = fromC(f.db);
    field.primaryKey = (f.flags & PRI_KEY_FLAG) != 0;
    field.autoIncrement = (f.flags & AUTO_INCREMENT_FLAG) != 0;
    field.binary = f.charsetnr == 63;
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        field.kind = Field::Kind::Integer;
        break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        field.kind = Field::Kind::Number;
        break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        field.kind = Field::Kind::Decimal;
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        field.kind = Field::Kind::Date;
        break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        field.kind = Field::Kind::DateTime;
        break;
    case MYSQL_TYPE_TIME:
        field.kind = Field::Kind::Time;
        break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        field.kind = Field::Kind::Blob;
        break;
    default: {
        field.kind = Field::Kind::Text;
        const MARIADB_CHARSET_INFO *cs = mariadb_get_charset_by_nr(f.charsetnr);
        const unsigned perChar = cs && cs->char_maxlen > 0 ? cs->char_maxlen : 1;
        field.width = static_cast<int>(f.length / perChar);
        break;
    }
    }
    return field;
}

/// Storage that one result column is fetched into.
struct ColumnSlot
{
    qint64 integer{0};
    double number{0};
    MYSQL_TIME time{};
    QByteArray bytes;
    unsigned long length{0};
    my_bool isNull{0};
    my_bool error{0};
};

/// Points @p bind at @p cell in the buffer type that suits the column.
void bindColumn(const MYSQL_FIELD &f, const Field &field, ColumnSlot &cell, MYSQL_BIND &bind)
{
    std::memset(&bind, 0, sizeof bind);
    bind.is_null = &cell.isNull;
    bind.error = &cell.error;
    bind.length = &cell.length;
    switch (field.kind) {
    case Field::Kind::Integer:
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &cell.integer;
        bind.is_unsigned = (f.flags & UNSIGNED_FLAG) != 0;
        break;
    case Field::Kind::Number:
        bind.buffer_type = MYSQL_TYPE_DOUBLE;
        bind.buffer = &cell.number;
        break;
    case Field::Kind::Date:
    case Field::Kind::DateTime:
    case Field::Kind::Time:
        bind.buffer_type = f.type == MYSQL_TYPE_TIME ? MYSQL_TYPE_TIME
                           : f.type == MYSQL_TYPE_DATE || f.type == MYSQL_TYPE_NEWDATE
                               ? MYSQL_TYPE_DATE
                               : MYSQL_TYPE_DATETIME;
        bind.buffer = &cell.time;
        bind.buffer_length = sizeof cell.time;
        break;
    default:
        cell.bytes.resize(static_cast<qsizetype>(std::max<unsigned long>(f.max_length, 1)));
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = cell.bytes.data();
        bind.buffer_length = static_cast<unsigned long>(cell.bytes.size());
        break;
    }
}

Value readColumn(const Field &field, const ColumnSlot &slot)
{
    if (slot.isNull)
        return {};
    switch (field.kind) {
    case Field::Kind::Integer:
        return slot.integer;
    case Field::Kind::Number:
        return slot.number;
    case Field::Kind::Date:
        if (slot.time.year == 0 && slot.time.month == 0 && slot.time.day == 0)
            return {}; // a zero date has no calendar value
        return QDate{static_cast<int>(slot.time.year), static_cast<int>(slot.time.month),
                     static_cast<int>(slot.time.day)};
    case Field::Kind::DateTime:
        if (slot.time.year == 0 && slot.time.month == 0 && slot.time.day == 0)
            return {};
        return naiveDateTime(QDate{static_cast<int>(slot.time.year), static_cast<int>(slot.time.month),
                                   static_cast<int>(slot.time.day)},
                             QTime{static_cast<int>(slot.time.hour), static_cast<int>(slot.time.minute),
                                   static_cast<int>(slot.time.second),
                                   static_cast<int>(slot.time.second_part / 1000)});
    case Field::Kind::Time:
        return QTime{static_cast<int>(slot.time.hour % 24), static_cast<int>(slot.time.minute),
                     static_cast<int>(slot.time.second)};
    case Field::Kind::Decimal:
        return QString::fromLatin1(slot.bytes.constData(), static_cast<qsizetype>(slot.length));
    case Field::Kind::Text:
    case Field::Kind::Blob:
        if (field.binary)
            return QByteArray{slot.bytes.constData(), static_cast<qsizetype>(slot.length)};
        return QString::fromUtf8(slot.bytes.constData(), static_cast<qsizetype>(slot.length));
    }
    return {};
}

/// Reads the whole result of the statement just run into @p out. Throws the statement's own
/// DbError; @p waited times the wait for the rows.
void fetchRows(MYSQL_STMT *stmt, ResultSet &out, QElapsedTimer &waited)
{
    waited.restart();
    if (mysql_stmt_store_result(stmt))
        throw statementError(stmt);
    const unsigned columns = mysql_stmt_field_count(stmt);
    out.fields.clear();
    out.rows.clear();
    std::vector<ColumnSlot> cells(columns);
    std::vector<MYSQL_BIND> resultBinds(columns);
    for (unsigned c = 0; c < columns; ++c) {
        const MYSQL_FIELD &f = stmt->fields[c];
        out.fields << describe(f);
        bindColumn(f, out.fields.back(), cells[c], resultBinds[c]);
    }
    if (mysql_stmt_bind_result(stmt, resultBinds.data()))
        throw statementError(stmt);
    out.rows.reserve(static_cast<qsizetype>(mysql_stmt_num_rows(stmt)));
    for (;;) {
        const int rc = mysql_stmt_fetch(stmt);
        if (rc == MYSQL_NO_DATA)
            break;
        if (rc == 1)
            throw statementError(stmt);
        if (rc == MYSQL_DATA_TRUNCATED) {
            // The buffers are sized from the lengths the client library measured; a longer value
            // would be read past its buffer.
            for (unsigned c = 0; c < columns; ++c) {
                if (cells[c].error)
                    throw DbError{QStringLiteral("Column %1 holds a value longer than the %2 bytes announced for it")
                                      .arg(out.fields[c].name)
                                      .arg(cells[c].bytes.size())};
            }
        }
        QList<Value> row;
        row.reserve(columns);
        for (unsigned c = 0; c < columns; ++c)
            row << readColumn(out.fields[c], cells[c]);
        out.rows << std::move(row);
    }
    mysql_stmt_free_result(stmt);
}

} // namespace

/// The parameter values of one execution, bound; the binds point into the slots.
struct Connection::BoundParams
{
    explicit BoundParams(const QList<Value> &params)
        : slots(static_cast<size_t>(params.size()))
        , binds(static_cast<size_t>(params.size()))
    {
        for (size_t i = 0; i < slots.size(); ++i)
            bindParam(params[static_cast<qsizetype>(i)], slots[i], binds[i]);
    }

    /// Bytes of text and binary values.
    qsizetype bytes() const
    {
        qsizetype total = 0;
        for (const ParamSlot &slot : slots)
            total += slot.bytes.size();
        return total;
    }

    std::vector<ParamSlot> slots;
    std::vector<MYSQL_BIND> binds;
};

/// The values of many executions, bound column by column for array execution: each parameter's
/// buffer is an array with one value (or, for texts, one pointer and one length) per row, and an
/// indicator per row says which rows hold NULL.
struct Connection::ArrayParams
{
    /// False when a parameter has values of different kinds in different rows (the server takes
    /// one type per parameter).
    bool bind(const QList<QList<Value>> &rows)
    {
        const size_t count = static_cast<size_t>(rows.size());
        const size_t width = static_cast<size_t>(rows.first().size());
        std::vector<ParamSlot> cells(count * width);
        std::vector<MYSQL_BIND> single(count * width);
        binds.assign(width, MYSQL_BIND{});
        for (MYSQL_BIND &bind : binds)
            bind.buffer_type = MYSQL_TYPE_NULL; // until a row holds a value
        for (size_t r = 0; r < count; ++r) {
            const QList<Value> &row = rows[static_cast<qsizetype>(r)];
            if (static_cast<size_t>(row.size()) != width)
                return false;
            for (size_t c = 0; c < width; ++c) {
                MYSQL_BIND &b = single[r * width + c];
                bindParam(row[static_cast<qsizetype>(c)], cells[r * width + c], b);
                if (b.buffer_type == MYSQL_TYPE_NULL)
                    continue;
                if (binds[c].buffer_type == MYSQL_TYPE_NULL)
                    binds[c].buffer_type = b.buffer_type;
                else if (binds[c].buffer_type != b.buffer_type)
                    return false;
            }
        }
        columns.assign(width, Column{});
        for (size_t c = 0; c < width; ++c) {
            Column &column = columns[c];
            MYSQL_BIND &bind = binds[c];
            column.indicators.assign(count, STMT_INDICATOR_NONE);
            if (bind.buffer_type == MYSQL_TYPE_NULL)
                bind.buffer_type = MYSQL_TYPE_STRING; // NULL in every row
            for (size_t r = 0; r < count; ++r) {
                ParamSlot &cell = cells[r * width + c];
                const bool isNull = single[r * width + c].buffer_type == MYSQL_TYPE_NULL;
                if (isNull)
                    column.indicators[r] = STMT_INDICATOR_NULL;
                switch (bind.buffer_type) {
                case MYSQL_TYPE_LONGLONG:
                    column.integers.push_back(cell.integer);
                    break;
                case MYSQL_TYPE_DOUBLE:
                    column.numbers.push_back(cell.number);
                    break;
                case MYSQL_TYPE_STRING:
                case MYSQL_TYPE_BLOB:
                    column.lengths.push_back(cell.length);
                    column.bytes.push_back(std::move(cell.bytes));
                    break;
                default:
                    column.times.push_back(cell.time);
                    break;
                }
            }
            // Values of variable length and dates go as an array of pointers, one per row.
            static char empty[1] = {0};
            for (QByteArray &bytes : column.bytes)
                column.pointers.push_back(bytes.isEmpty() ? empty : bytes.data());
            for (MYSQL_TIME &time : column.times)
                column.pointers.push_back(reinterpret_cast<char *>(&time));
            bind.u.indicator = column.indicators.data();
            switch (bind.buffer_type) {
            case MYSQL_TYPE_LONGLONG:
                bind.buffer = column.integers.data();
                break;
            case MYSQL_TYPE_DOUBLE:
                bind.buffer = column.numbers.data();
                break;
            case MYSQL_TYPE_STRING:
            case MYSQL_TYPE_BLOB:
                bind.buffer = column.pointers.data();
                bind.length = column.lengths.data();
                break;
            default:
                bind.buffer = column.pointers.data();
                bind.buffer_length = sizeof(MYSQL_TIME);
                break;
            }
        }
        return true;
    }

    struct Column
    {
        std::vector<qint64> integers;
        std::vector<double> numbers;
        std::vector<QByteArray> bytes;
        std::vector<char *> pointers;
        std::vector<unsigned long> lengths;
        std::vector<MYSQL_TIME> times;
        std::vector<char> indicators;
    };

    std::vector<Column> columns;
    std::vector<MYSQL_BIND> binds;
};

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

void Connection::open()
{
    if (m_mysql)
        return;
    m_lost.reset();
    MYSQL *mysql = mysql_init(nullptr);
    if (!mysql)
        throw DbError{QStringLiteral("Out of memory while creating a database connection")};
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // The client library bounds the server's greeting by the connect timeout as well, and waits
    // for each reply no longer than the read timeout (it does not retry a read that timed out).
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &m_timeouts.connect);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &m_timeouts.read);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &m_timeouts.write);
    const QByteArray init = m_sessionInit.toUtf8();
    if (!init.isEmpty())
        mysql_options(mysql, MYSQL_INIT_COMMAND, init.constData());
    const QByteArray host = m_server.host.toUtf8();
    const QByteArray user = m_server.user.toUtf8();
    const QByteArray password = m_server.password.toUtf8();
    const QByteArray database = m_server.database.toUtf8();
    QElapsedTimer waited;
    waited.start();
    if (!mysql_real_connect(mysql, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                            password.constData(), database.isEmpty() ? nullptr : database.constData(),
                            static_cast<unsigned>(m_server.port), nullptr, 0)) {
        const DbError error{fromC(mysql_error(mysql)), mysql_errno(mysql), fromC(mysql_sqlstate(mysql))};
        mysql_close(mysql);
        if (breaksLink(error.errorNumber()))
            throw lose(error, waited.elapsed(), true);
        throw error;
    }
    m_mysql = mysql;
    ++m_connectCount;
}

void Connection::close()
{
    m_inTransaction = false;
    for (Query *query : std::vector<Query *>{m_queries})
        query->close();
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
    dropStatements();
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
    m_lost = lost;
    return lost;
}

void Connection::throwError(qint64 waitedMs)
{
    const DbError error{fromC(mysql_error(m_mysql)), mysql_errno(m_mysql), fromC(mysql_sqlstate(m_mysql))};
    if (breaksLink(error.errorNumber()))
        throw lose(error, waitedMs);
    throw error;
}

MYSQL_STMT *Connection::newStatement()
{
    MYSQL_STMT *stmt = mysql_stmt_init(m_mysql);
    if (!stmt)
        throwError();
    const my_bool updateMaxLength = 1;
    mysql_stmt_attr_set(stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
    return stmt;
}

void Connection::keep(const QByteArray &sql, MYSQL_STMT *stmt)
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
    if (fresh && mysql_stmt_prepare(stmt, sql.constData(), static_cast<unsigned long>(sql.size())))
        throw statementError(stmt);
    const unsigned long expected = mysql_stmt_param_count(stmt);
    if (expected != count)
        throw DbError{QStringLiteral("Statement expects %1 parameters, %2 given").arg(expected).arg(count)};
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
        if (breaksLink(error.errorNumber()))
            throw lose(error, waited.elapsed());
        throw;
    }
    keep(key, statement.release());
    return result;
}

ExecResult Connection::run(const QByteArray &sql, const QList<Value> &params, ResultSet *rows)
{
    if (m_plan && statementKind(sql) != StatementKind::Read)
        return m_plan->planStatement(*this, sql, params);
    if (m_lost)
        throw *m_lost;
    open();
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
    if (rows.isEmpty() || rows.first().isEmpty() || m_plan || m_portable)
        return std::nullopt;
    if (m_lost)
        throw *m_lost;
    open();
    if (!takesArrays())
        return std::nullopt;
    ArrayParams bound;
    if (!bound.bind(rows))
        return std::nullopt;
    // Kept apart from the same text run row by row: the array size stays set on the statement.
    const QByteArray key = QByteArray(1, '\x01') + sql;
    return runStatement(key, [&](MYSQL_STMT *stmt, bool fresh, QElapsedTimer &waited) {
        waited.start();
        if (fresh && mysql_stmt_prepare(stmt, sql.constData(), static_cast<unsigned long>(sql.size())))
            throw statementError(stmt);
        const auto count = static_cast<unsigned long>(bound.binds.size());
        const unsigned long expected = mysql_stmt_param_count(stmt);
        if (expected != count)
            throw DbError{QStringLiteral("Statement expects %1 parameters, %2 given").arg(expected).arg(count)};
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

void Connection::check(const QByteArray &sql)
{
    if (m_lost)
        throw *m_lost;
    open();
    RunningStatement statement{newStatement()};
    ++m_statementCount;
    QElapsedTimer waited;
    waited.start();
    if (mysql_stmt_prepare(statement.get(), sql.constData(), static_cast<unsigned long>(sql.size()))) {
        const DbError error{statementError(statement.get())};
        statement.close();
        if (breaksLink(error.errorNumber()))
            throw lose(error, waited.elapsed());
        throw error;
    }
}

void Connection::posted(const RowChange &change)
{
    if (m_plan && (change.kind != RowChange::Kind::Update || !change.columns.isEmpty()))
        m_plan->add(*this, change);
    if (m_observer)
        m_observer->rowPosted(*this, change);
}

void Connection::simple(const char *sql)
{
    if (m_lost)
        throw *m_lost;
    open();
    QElapsedTimer waited;
    waited.start();
    if (mysql_real_query(m_mysql, sql, static_cast<unsigned long>(std::strlen(sql))))
        throwError(waited.elapsed());
}

void Connection::begin()
{
    // A dry run opens no transaction on the server, but its writes stand for one all the same.
    if (!m_plan)
        simple("START TRANSACTION");
    m_inTransaction = true;
}

void Connection::commit()
{
    // A failed commit ends the transaction too: the server has rolled it back or the link is gone.
    m_inTransaction = false;
    if (m_plan)
        return;
    if (m_lost)
        throw *m_lost;
    if (!m_mysql)
        throw DbError{QStringLiteral("Commit on a closed connection")};
    QElapsedTimer waited;
    waited.start();
    if (mysql_commit(m_mysql))
        throwError(waited.elapsed());
}

void Connection::rollback()
{
    m_inTransaction = false;
    if (m_plan)
        return;
    // A lost link took its transaction with it: the server discards what it had not committed.
    QElapsedTimer waited;
    waited.start();
    if (m_mysql && mysql_rollback(m_mysql))
        throwError(waited.elapsed());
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
