#pragma once

#include "data/DbError.h"
#include "data/ResultSet.h"
#include "data/Value.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QElapsedTimer;
struct st_mysql;
struct st_mysql_stmt;

namespace vitrana {

struct BoundParams;
class ChangePlan;
class Query;
struct RowChange;
class WriteObserver;

/// The five values that say which server, database and login a connection uses.
struct ServerValues
{
    QString host;
    int port{3306};
    QString database;
    QString user;
    QString password;
};

/// How long a link waits on its server, in whole seconds.
struct LinkTimeouts
{
    unsigned connect{10}; ///< to connect and log in
    unsigned read{60};    ///< for each reply, or each part of one
    unsigned write{60};   ///< to send each request

    bool operator==(const LinkTimeouts &) const = default;
};

/// How a link uses TLS.
enum class TlsMode {
    Disabled,  ///< plain text
    Preferred, ///< encrypted where the server offers TLS and the handshake succeeds, else plain text
    Required,  ///< encrypted or refused; the server's certificate is not checked
    Verified,  ///< encrypted, the server's certificate checked against the authority, and its host name
};

/// The login methods (the client library's authentication plugins) a link in @p mode answers.
/// Outside VERIFICAR only those that never send the password in clear: mysql_native_password,
/// caching_sha2_password, client_ed25519 and parsec; VERIFICAR adds sha256_password,
/// mysql_clear_password and dialog, which hand the password itself to a server it has proved.
QStringList loginMethods(TlsMode mode);

/// The TLS settings of a link.
struct TlsSettings
{
    TlsMode mode{TlsMode::Preferred};
    QString ca{};   ///< VERIFICAR: the authority's certificate file; empty: the system's authorities
    QString cert{}; ///< a client certificate file, for servers that ask for one; may be empty
    QString key{};  ///< the private key file of that certificate

    bool operator==(const TlsSettings &) const = default;
};

/// How an open link travels.
struct LinkEncryption
{
    bool encrypted{false};
    QString tlsVersion;  ///< as the client library names it ("TLSv1.3"); empty in plain text
    QString plainReason; ///< why a Preferred link runs in plain text; empty otherwise
};

/// One MySQL/MariaDB connection, opened on demand by its first statement.
///
/// Text travels as utf8mb4 and the server converts it to and from each column's character set.
/// Every statement runs as a server-side prepared statement with its values bound; prepared
/// statements are kept per text for the life of the link, so a repeated statement costs one
/// round trip (on MariaDB servers the first one too, through execute-direct).
///
/// A link that breaks (reset, refused, or silent for longer than its timeouts) is lost: its
/// statements are freed and every later statement fails at once with the same error, without
/// waiting on the network again, until open() or forgetLoss(); closing and reopening on demand, as
/// the upload phases do after their writes, does not try it again. So a run that lost a link ends
/// within one timeout, and an open transaction never goes on over a new link.
class Connection
{
public:
    /// @param name used in messages only.
    /// @param sessionInit statement run on every new link (the session's sql_mode).
    /// @param caption how errors name the link to the operator ("INTERNA", "EXTERNA"); the name
    ///        when empty.
    Connection(QString name, QString sessionInit, QString caption = {});
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QString name() const { return m_name; }
    QString caption() const { return m_caption; }

    /// Takes effect at the next open; does not open or close anything.
    void setServer(const ServerValues &values);
    ServerValues server() const { return m_server; }
    /// Take effect at the next open.
    void setTimeouts(const LinkTimeouts &timeouts) { m_timeouts = timeouts; }
    LinkTimeouts timeouts() const { return m_timeouts; }
    /// Takes effect at the next open.
    void setTls(const TlsSettings &tls) { m_tls = tls; }
    TlsSettings tls() const { return m_tls; }
    /// How the open link travels, proved on the link itself; not encrypted while closed.
    LinkEncryption encryption() const;
    /// How the link travelled when it was last opened, kept after it closes (what a report after
    /// the run needs); empty before the first opening.
    std::optional<LinkEncryption> lastEncryption() const { return m_lastEncryption; }

    /// Connects with the current server values and TLS settings, also after the link was lost.
    /// Throws DbError with the server's message; when the server cannot be reached, the message
    /// names the link first (and the timeout, when it ran out) and the link counts as lost. A link
    /// that cannot be encrypted as its mode demands is refused with a message that names the link
    /// and the cause ("Conexão EXTERNA: o servidor não oferece TLS", "Conexão EXTERNA: certificado
    /// do servidor não confere: ...", a host the certificate does not name, an authority or client
    /// file that cannot be read). PREFERIDO goes on in clear only where the server offers no TLS
    /// or refuses our TLS versions and ciphers; a handshake that breaks is a lost link.
    /// A TLS attempt sends nothing of the login before TLS is up. Only the logins of
    /// loginMethods() are answered; a server that asks for another is refused ("Conexão EXTERNA: o
    /// servidor pediu a senha em si ..."). LOAD DATA LOCAL is never allowed.
    void open();
    /// Closes every open query of this connection first, then the link. Never throws.
    void close();
    /// Closes every open query of this connection and keeps the link. Never throws.
    void closeQueries();
    bool isOpen() const { return m_mysql != nullptr; }
    /// The link broke and has not been opened since.
    bool isLost() const { return m_lost.has_value(); }
    /// Lets the next statement open the link again after it was lost.
    void forgetLoss() { m_lost.reset(); }

    /// Runs one statement with its parameters bound (one value per `?`). Rows are read whole
    /// into @p rows when the statement returns any and @p rows is given. Opens the link when closed.
    /// Throws DbError; when the link breaks, the message names it: "Conexão EXTERNA perdida: "
    /// or, when a timeout ran out, "Conexão EXTERNA: tempo de leitura esgotado (60 s): ", followed
    /// by the client library's own message.
    ExecResult run(const QByteArray &sql, const QList<Value> &params, ResultSet *rows = nullptr);

    /// Has the server prepare @p sql without running it. Throws DbError where the server refuses
    /// the statement (bad syntax, unknown table or column).
    void prepareOnly(const QByteArray &sql);

    /// Dry run: with a plan, statements that write are not sent but recorded in @p plan (see
    /// ChangePlan), and transactions do nothing; reads run as usual. nullptr ends it.
    void setDryRunPlan(ChangePlan *plan) { m_dryRunPlan = plan; }
    /// The plan of the dry run under way; nullptr when statements go to the server.
    ChangePlan *dryRunPlan() const { return m_dryRunPlan; }
    /// Told of every row a query of this connection posts; nullptr for none.
    void setObserver(WriteObserver *observer) { m_observer = observer; }
    /// Called each time the server has answered a statement of this link: progress, which a
    /// watchdog may take as a sign of life however long the work runs. Empty for none.
    void setProgressHook(std::function<void()> hook) { m_progressHook = std::move(hook); }

    /// Explicit transactions (auto-commit is on otherwise). Throw DbError.
    void begin();
    void commit();
    void rollback();
    /// Between begin() and its commit(), rollback() or the link's close().
    bool inTransaction() const { return m_inTransaction; }

    /// Runs one statement once for each entry of @p rows (the values of its `?`s, in order), all
    /// in one request, where the server takes array execution (MariaDB 10.2 and later). Returns
    /// the sum of the affected rows; nothing, without sending anything, where array execution is
    /// not to be had: a MySQL server, a portable or dry-run connection, no rows, or a parameter
    /// whose values are of different kinds in different rows. Opens the link when closed. Throws
    /// DbError as run() does, also when one of the rows fails.
    std::optional<ExecResult> runArray(const QByteArray &sql, const QList<QList<Value>> &rows);

    /// True when connected to a MariaDB server (as opposed to MySQL).
    bool isMariaDb() const;
    /// Speaks to a MariaDB server as to a MySQL server, so that tests and benchmarks reach the path
    /// MySQL 5.7 and 8 shops take: a new statement takes two round trips (prepare, then execute)
    /// instead of one, and no array execution.
    void setPortable(bool on) { m_portable = on; }

    /// How many statements went to the server, over the connection's life (for benchmarks).
    quint64 statementCount() const { return m_statementCount; }
    /// How many times the link was opened, over the connection's life (for benchmarks).
    quint64 connectCount() const { return m_connectCount; }

private:
    friend class Query;
    void attach(Query *query);
    void detach(Query *query);
    /// A query posted a row (or, in a dry run, would have).
    void posted(const RowChange &change);

    class RunningStatement;

    /// A new statement for this link. Throws DbError.
    st_mysql_stmt *newStatement();
    /// Runs a statement: prepares it first when @p fresh (on MariaDB in the same round trip).
    /// Throws the statement's own DbError; @p waited times the last wait on the server.
    void execute(st_mysql_stmt *stmt, const QByteArray &sql, BoundParams &bound, bool fresh, QElapsedTimer &waited);
    /// Keeps @p stmt prepared under @p sql for the next run of the same text.
    void cacheStatement(const QByteArray &sql, st_mysql_stmt *stmt);
    /// Runs @p work on the statement kept under @p key (or a new one, then fresh), counts it, and
    /// keeps it again once @p work has read its result; an error closes it and, where the link
    /// broke, loses the link.
    template<typename Work>
    ExecResult runStatement(const QByteArray &key, Work &&work);
    /// The server takes array execution and the connection may use it (the link is open).
    bool takesArrays() const;

    /// One attempt at the link, encrypted as @p tls says (nothing about TLS when nullptr).
    /// Throws DbError as open() does.
    st_mysql *connectLink(const TlsSettings *tls);
    /// Opens the link when closed; throws the loss again when it was lost.
    void ensureLink();
    /// Throws @p error; one that broke the link loses it first (see lose()).
    [[noreturn]] void fail(const DbError &error, qint64 waitedMs = 0);
    /// The link error as the operator reads it; drops the link and remembers it as lost.
    DbError lose(const DbError &error, qint64 waitedMs, bool connecting = false);
    /// Frees the statements and closes the link; the queries keep what they read.
    void dropLink();
    void dropStatements();
    /// Runs @p sql as plain text, without preparing it (transaction control). Throws DbError.
    void runText(const char *sql);

    QString m_name;
    QString m_sessionInit;
    QString m_caption;
    ServerValues m_server;
    LinkTimeouts m_timeouts;
    TlsSettings m_tls;
    QString m_plainReason;
    std::optional<LinkEncryption> m_lastEncryption;
    st_mysql *m_mysql{nullptr};
    std::optional<DbError> m_lost;
    QHash<QByteArray, st_mysql_stmt *> m_statements;
    std::vector<Query *> m_queries;
    quint64 m_statementCount{0};
    quint64 m_connectCount{0};
    ChangePlan *m_dryRunPlan{nullptr};
    WriteObserver *m_observer{nullptr};
    std::function<void()> m_progressHook;
    bool m_inTransaction{false};
    bool m_portable{false};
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
