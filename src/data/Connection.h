#pragma once

#include "data/ResultSet.h"
#include "data/Value.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

struct st_mysql;
struct st_mysql_stmt;

namespace vitrana {

class Query;

/// The five values that say which server, database and login a connection uses.
struct ServerValues
{
    QString host;
    int port{3306};
    QString database;
    QString user;
    QString password;
};

/// One MySQL/MariaDB connection, opened on demand by its first statement.
///
/// Text travels as utf8mb4 and the server converts it to and from each column's character set.
/// Every statement runs as a server-side prepared statement with its values bound; prepared
/// statements are kept per text for the life of the link, so a repeated statement costs one
/// round trip (on MariaDB servers the first one too, through execute-direct).
class Connection
{
public:
    /// @param name used in messages only.
    /// @param sessionInit statement run on every new link (the session's sql_mode).
    Connection(QString name, QString sessionInit);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QString name() const { return m_name; }

    /// Takes effect at the next open; does not open or close anything.
    void setServer(const ServerValues &values);
    ServerValues server() const { return m_server; }

    /// Connects with the current server values. Throws DbError with the server's message.
    void open();
    /// Closes every open query of this connection first, then the link. Never throws.
    void close();
    bool isOpen() const { return m_mysql != nullptr; }

    /// Runs one statement with its parameters bound (one value per `?`). Rows are read whole
    /// into @p rows when the statement returns any and @p rows is given. Opens the link when closed.
    /// Throws DbError.
    ExecResult run(const QByteArray &sql, const QList<Value> &params, ResultSet *rows = nullptr);

    /// Explicit transactions (auto-commit is on otherwise). Throw DbError.
    void begin();
    void commit();
    void rollback();

    /// True when connected to a MariaDB server (as opposed to MySQL).
    bool isMariaDb() const;
    /// On MariaDB servers a new statement is prepared and run in one round trip; off, it takes the
    /// two round trips that MySQL servers need (so that tests reach that path too).
    void setExecuteDirect(bool on) { m_executeDirect = on; }

    /// How many statements went to the server, over the connection's life (for benchmarks).
    quint64 statementCount() const { return m_statementCount; }
    /// How many times the link was opened, over the connection's life (for benchmarks).
    quint64 connectCount() const { return m_connectCount; }

private:
    friend class Query;
    void attach(Query *query);
    void detach(Query *query);

    st_mysql_stmt *prepared(const QByteArray &sql);
    [[noreturn]] void throwError() const;
    void dropStatements();
    void simple(const char *sql);

    QString m_name;
    QString m_sessionInit;
    ServerValues m_server;
    st_mysql *m_mysql{nullptr};
    QHash<QByteArray, st_mysql_stmt *> m_statements;
    std::vector<Query *> m_queries;
    quint64 m_statementCount{0};
    quint64 m_connectCount{0};
    bool m_executeDirect{true};
};

/// Rolls back on destruction unless commit() ran (exception-safe multi-statement writes).
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &m_connection;
    bool m_done{false};
};

} // namespace vitrana
