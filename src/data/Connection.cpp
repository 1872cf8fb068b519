#include "data/Connection.h"

#include "data/DbError.h"
#include "data/Query.h"

#include <mysql.h>
#include <mariadb_ctype.h>

#include <algorithm>
#include <cstring>

namespace vitrana {

namespace {

// A statement cache that grows without bound would keep server-side statements alive forever;
// our statement texts are few and fixed, so a generous cap only guards against misuse.
constexpr qsizetype maxCachedStatements = 512;
constexpr unsigned connectTimeoutSeconds = 15;

QString fromC(const char *text)
{
    return QString::fromUtf8(text ? text : "");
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

} // namespace

Connection::Connection(QString name, QString sessionInit)
    : m_name{std::move(name)}
    , m_sessionInit{std::move(sessionInit)}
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
    MYSQL *mysql = mysql_init(nullptr);
    if (!mysql)
        throw DbError{QStringLiteral("Out of memory while creating a database connection")};
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned timeout = connectTimeoutSeconds;
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const QByteArray init = m_sessionInit.toUtf8();
    if (!init.isEmpty())
        mysql_options(mysql, MYSQL_INIT_COMMAND, init.constData());
    const QByteArray host = m_server.host.toUtf8();
    const QByteArray user = m_server.user.toUtf8();
    const QByteArray password = m_server.password.toUtf8();
    const QByteArray database = m_server.database.toUtf8();
    if (!mysql_real_connect(mysql, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                            password.constData(), database.isEmpty() ? nullptr : database.constData(),
                            static_cast<unsigned>(m_server.port), nullptr, 0)) {
        const DbError error{fromC(mysql_error(mysql)), mysql_errno(mysql), fromC(mysql_sqlstate(mysql))};
        mysql_close(mysql);
        throw error;
    }
    m_mysql = mysql;
    ++m_connectCount;
}

void Connection::close()
{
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

void Connection::throwError() const
{
    throw DbError{fromC(mysql_error(m_mysql)), mysql_errno(m_mysql), fromC(mysql_sqlstate(m_mysql))};
}

MYSQL_STMT *Connection::prepared(const QByteArray &sql)
{
    if (MYSQL_STMT *cached = m_statements.value(sql))
        return cached;
    if (m_statements.size() >= maxCachedStatements)
        dropStatements();
    MYSQL_STMT *stmt = mysql_stmt_init(m_mysql);
    if (!stmt)
        throwError();
    const my_bool updateMaxLength = 1;
    mysql_stmt_attr_set(stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
    return stmt;
}

ExecResult Connection::run(const QByteArray &sql, const QList<Value> &params, ResultSet *rows)
{
    open();
    MYSQL_STMT *stmt = prepared(sql);
    const bool fresh = !m_statements.contains(sql);

    std::vector<ParamSlot> slots(static_cast<size_t>(params.size()));
    std::vector<MYSQL_BIND> binds(static_cast<size_t>(params.size()));
    for (qsizetype i = 0; i < params.size(); ++i)
        bindParam(params[i], slots[static_cast<size_t>(i)], binds[static_cast<size_t>(i)]);

    auto fail = [&]() {
        const DbError error{fromC(mysql_stmt_error(stmt)), mysql_stmt_errno(stmt),
                            fromC(mysql_stmt_sqlstate(stmt))};
        if (fresh)
            mysql_stmt_close(stmt);
        else
            mysql_stmt_reset(stmt);
        throw error;
    };

    ++m_statementCount;
    if (fresh && m_executeDirect && isMariaDb()) {
        // Prepare and execute in one round trip; the statement stays prepared for the next time.
        unsigned int count = static_cast<unsigned int>(params.size());
        mysql_stmt_attr_set(stmt, STMT_ATTR_PREBIND_PARAMS, &count);
        if (count && mysql_stmt_bind_param(stmt, binds.data()))
            fail();
        if (mariadb_stmt_execute_direct(stmt, sql.constData(), static_cast<size_t>(sql.size())))
            fail();
    } else {
        if (fresh && mysql_stmt_prepare(stmt, sql.constData(), static_cast<unsigned long>(sql.size())))
            fail();
        if (mysql_stmt_param_count(stmt) != static_cast<unsigned long>(params.size())) {
            if (fresh)
                mysql_stmt_close(stmt);
            throw DbError{QStringLiteral("Statement expects %1 parameters, %2 given")
                              .arg(mysql_stmt_param_count(stmt))
                              .arg(params.size())};
        }
        if (!params.isEmpty() && mysql_stmt_bind_param(stmt, binds.data()))
            fail();
        if (mysql_stmt_execute(stmt))
            fail();
    }
    if (fresh)
        m_statements.insert(sql, stmt);

    ExecResult result;
    const unsigned columns = mysql_stmt_field_count(stmt);
    if (columns == 0) {
        result.affectedRows = static_cast<qint64>(mysql_stmt_affected_rows(stmt));
        result.insertId = static_cast<qint64>(mysql_stmt_insert_id(stmt));
        return result;
    }

    if (mysql_stmt_store_result(stmt))
        fail();
    ResultSet local;
    ResultSet &out = rows ? *rows : local;
    out.fields.clear();
    out.rows.clear();
    std::vector<ColumnSlot> cells(columns);
    std::vector<MYSQL_BIND> resultBinds(columns);
    for (unsigned c = 0; c < columns; ++c) {
        const MYSQL_FIELD &f = stmt->fields[c];
        out.fields << describe(f);
        ColumnSlot &cell = cells[c];
        MYSQL_BIND &bind = resultBinds[c];
        std::memset(&bind, 0, sizeof bind);
        bind.is_null = &cell.isNull;
        bind.error = &cell.error;
        bind.length = &cell.length;
        switch (out.fields.back().kind) {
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
    if (mysql_stmt_bind_result(stmt, resultBinds.data()))
        fail();
    const auto rowCount = static_cast<qsizetype>(mysql_stmt_num_rows(stmt));
    out.rows.reserve(rowCount);
    for (;;) {
        const int rc = mysql_stmt_fetch(stmt);
        if (rc == MYSQL_NO_DATA)
            break;
        if (rc == 1) {
            const DbError error{fromC(mysql_stmt_error(stmt)), mysql_stmt_errno(stmt),
                                fromC(mysql_stmt_sqlstate(stmt))};
            mysql_stmt_free_result(stmt);
            throw error;
        }
        QList<Value> row;
        row.reserve(columns);
        for (unsigned c = 0; c < columns; ++c)
            row << readColumn(out.fields[c], cells[c]);
        out.rows << std::move(row);
    }
    mysql_stmt_free_result(stmt);
    return result;
}

void Connection::simple(const char *sql)
{
    open();
    if (mysql_real_query(m_mysql, sql, static_cast<unsigned long>(std::strlen(sql))))
        throwError();
}

void Connection::begin()
{
    simple("START TRANSACTION");
}

void Connection::commit()
{
    if (!m_mysql)
        throw DbError{QStringLiteral("Commit on a closed connection")};
    if (mysql_commit(m_mysql))
        throwError();
}

void Connection::rollback()
{
    if (m_mysql && mysql_rollback(m_mysql))
        throwError();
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
