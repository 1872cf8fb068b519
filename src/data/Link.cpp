// Connection's link: connecting with its timeouts and TLS, proving the encryption, closing, naming a break.
// Talks to the MySQL/MariaDB server it links to: the ERP's (con) or the shop's (con_externo).

#include "data/Connection.h"

#include "data/ClientLibrary.h"
#include "data/DbError.h"
#include "data/LinkRefusal.h"
#include "data/Query.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>
#include <vector>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// The two causes of a refused TLS attempt after which PREFERIDO goes on in clear.
const QString noTlsText{u"o servidor não oferece TLS"_s};
const QString refusedTlsText{u"o servidor recusou as versões e cifras TLS deste cliente"_s};

// A login refused because the server asked for the password itself.
const QString loginMethodRefusedText{
    u"o servidor pediu a senha em si (mysql_clear_password, dialog ou sha256_password): recusado, pois só "
    "VERIFICAR prova quem é o servidor"_s};

/// Why a TLS attempt failed, from what the client library says.
enum class TlsFailure {
    NoTls,     ///< the server offers none
    Refused,   ///< the server answered with a TLS alert: none of our versions or ciphers
    Lost,      ///< the link broke, ended or timed out during the handshake
    Untrusted, ///< the certificate does not lead to the authority
    WrongHost, ///< the certificate does not name the host we connect to
    Other,
};

TlsFailure tlsFailure(const QString &message, bool offersTls)
{
    if (!offersTls)
        return TlsFailure::NoTls;
    // The library words a failed read or write of the socket as the system's text and number
    // ("Connection reset by peer (104)"); a peer that closes without a word is an unexpected EOF.
    static const QRegularExpression systemError{u"\\((\\d+)\\)$"_s};
    const QRegularExpressionMatch system = systemError.match(message);
    if (system.hasMatch() || message.contains(u"unexpected eof"_s, Qt::CaseInsensitive))
        return TlsFailure::Lost;
    // Connector/C's own check of the host name against the certificate.
    if (message.contains(u"Validation of SSL server certificate failed"_s))
        return TlsFailure::WrongHost;
    // The TLS library's words for an alert from the server or no version or cipher in common.
    static const QRegularExpression refusal{u"alert|protocol|version|cipher"_s,
                                            QRegularExpression::CaseInsensitiveOption};
    if (refusal.match(message).hasMatch())
        return TlsFailure::Refused;
    return TlsFailure::Untrusted;
}

/// Whether @p file names a file this process can read.
bool readable(const QString &file)
{
    const QFileInfo info{file};
    return info.isFile() && info.isReadable();
}

} // namespace

std::optional<LinkRefusal> linkRefusal(const DbError &error)
{
    switch (error.errorNumber()) {
    // connectLink() words every TLS failure but a broken handshake (a lost link) under this number.
    case CR_SSL_CONNECTION_ERROR:
        return LinkRefusal::Tls;
    case CR_PLUGIN_NOT_ALLOWED:
    case CR_AUTH_PLUGIN_ERR:
        return LinkRefusal::LoginMethod;
    case ER_ACCESS_DENIED_ERROR:
    case ER_ACCESS_DENIED_NO_PASSWORD_ERROR:
        return LinkRefusal::AccessDenied;
    default:
        return std::nullopt;
    }
}

QStringList loginMethods(TlsMode mode)
{
    // Outside VERIFICAR none sends the password in clear. A hash of the challenge
    // (mysql_native_password, caching_sha2_password's fast path) or a signature (client_ed25519,
    // parsec); caching_sha2_password's full authentication, which MySQL 8 accounts need, hands the
    // password over inside TLS, or encrypted to the server's RSA key on a plain link.
    // Left out: mysql_clear_password and dialog, which send the password as it is, and
    // sha256_password, which hands it over at every login (not only when the server's cache misses
    // it) and which no MySQL 8 account needs.
    QStringList methods{u"mysql_native_password"_s, u"caching_sha2_password"_s, u"client_ed25519"_s, u"parsec"_s};
    // VERIFICAR adds the methods that hand over the password itself (accounts checked by PAM or
    // LDAP): the certificate has proved the server before a byte of the login leaves, so the
    // password reaches that server alone, inside the tunnel. Without that proof anyone on the path
    // could ask for it.
    if (mode == TlsMode::Verified)
        methods << u"sha256_password"_s << u"mysql_clear_password"_s << u"dialog"_s;
    return methods;
}

Connection::Connection(QString name, QString sessionInit, QString caption)
    : m_name{std::move(name)}
    , m_sessionInit{std::move(sessionInit)}
    , m_caption{caption.isEmpty() ? m_name : std::move(caption)}
{}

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
    // The client library words a file it cannot read like a failed handshake; named here, it is
    // a setting to mend, never a reason to go on in clear.
    if (tls) {
        const auto unreadable = [this](const QString &what, const QString &file) {
            return DbError{u"Conexão %1: %2 '%3' não pode ser lido"_s.arg(m_caption, what, file)};
        };
        if (!tls->cert.isEmpty() && !readable(tls->cert))
            throw unreadable(u"o certificado do cliente"_s, tls->cert);
        if (!tls->key.isEmpty() && !readable(tls->key))
            throw unreadable(u"o arquivo da chave do cliente"_s, tls->key);
        if (tls->mode == TlsMode::Verified && !tls->ca.isEmpty() && !readable(tls->ca))
            throw unreadable(u"o certificado da autoridade"_s, tls->ca);
    }
    MYSQL *mysql = mysql_init(nullptr);
    if (!mysql)
        throw DbError{u"Out of memory while creating a database connection"_s};
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // The client library bounds the server's greeting by the connect timeout as well, and waits
    // for each reply no longer than the read timeout (it does not retry a read that timed out).
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &m_timeouts.connect);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &m_timeouts.read);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &m_timeouts.write);
    // A server could ask for any file of this machine through LOAD DATA LOCAL; we never send one.
    const unsigned int noLocalFiles = 0;
    mysql_options(mysql, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
    const bool verified = tls && tls->mode == TlsMode::Verified;
    const QByteArray methods = loginMethods(tls ? tls->mode : TlsMode::Disabled).join(u',').toUtf8();
    if (mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, methods.constData())) {
        mysql_close(mysql);
        throw DbError{u"Conexão %1: a biblioteca do cliente não restringe os métodos de login"_s.arg(m_caption)};
    }
    const QByteArray init = m_sessionInit.toUtf8();
    if (!init.isEmpty())
        mysql_options(mysql, MYSQL_INIT_COMMAND, init.constData());
    // The authority serves only to check the certificate: given in the other modes, the client
    // library would check it all the same.
    const QByteArray ca = verified ? tls->ca.toUtf8() : QByteArray{};
    const QByteArray cert = tls ? tls->cert.toUtf8() : QByteArray{};
    const QByteArray key = tls ? tls->key.toUtf8() : QByteArray{};
    // A plain link sets no TLS option at all: asked for TLS that never came, the library would take
    // the link for a secure one and send caching_sha2_password's full login in clear, where it
    // otherwise encrypts the password to the server's RSA key.
    if (tls) {
        const auto orNull = [](const QByteArray &file) { return file.isEmpty() ? nullptr : file.constData(); };
        mysql_ssl_set(mysql, orNull(key), orNull(cert), orNull(ca), nullptr, nullptr);
        const my_bool enforce = 1;
        const my_bool verify = verified ? 1 : 0;
        mysql_options(mysql, MYSQL_OPT_SSL_ENFORCE, &enforce);
        mysql_options(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
        // With TLS enforced alone the library still logs in, in clear, where the greeting offers no
        // TLS; it refuses before the login only when a certificate check or a fingerprint is set.
        // An empty fingerprint counts as set for that refusal, and as none for the handshake, which
        // compares only a fingerprint that has text: the login waits for TLS, the certificate is
        // checked as the mode says.
        if (mysql_optionsv(mysql, MARIADB_OPT_TLS_PEER_FP, "")) {
            mysql_close(mysql);
            throw DbError{u"Conexão %1: a biblioteca do cliente não espera o TLS antes do login"_s.arg(m_caption)};
        }
    }
    const QByteArray host = m_server.host.toUtf8();
    const QByteArray user = m_server.user.toUtf8();
    const QByteArray password = m_server.password.toUtf8();
    const QByteArray database = m_server.database.toUtf8();
    QElapsedTimer waited;
    waited.start();
    if (!mysql_real_connect(mysql, host.isEmpty() ? nullptr : host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), static_cast<unsigned>(m_server.port),
                            nullptr, 0)) {
        DbError error = linkError(mysql);
        const bool offersTls = (mysql->server_capabilities & CLIENT_SSL) != 0;
        mysql_close(mysql);
        if (tls && error.errorNumber() == CR_SSL_CONNECTION_ERROR) {
            QString cause;
            switch (tlsFailure(error.message(), offersTls)) {
            case TlsFailure::NoTls:
                cause = noTlsText;
                break;
            case TlsFailure::Refused:
                cause = refusedTlsText + u": "_s + error.message();
                break;
            case TlsFailure::Lost:
                // Anyone on the path can break a handshake: a lost link like any other, never a
                // reason to go on in clear.
                throw lose(DbError{u"negociação TLS interrompida: "_s + error.message(), CR_SERVER_LOST,
                                   error.sqlState()},
                           waited.elapsed(), true);
            case TlsFailure::WrongHost:
                if (tls->mode == TlsMode::Verified) {
                    cause = u"o certificado do servidor não vale para o host '%1': %2"_s.arg(m_server.host,
                                                                                             error.message());
                    break;
                }
                [[fallthrough]];
            case TlsFailure::Untrusted:
            case TlsFailure::Other:
                if (tls->mode == TlsMode::Verified)
                    cause = u"certificado do servidor não confere: "_s + error.message();
                else
                    cause = u"a negociação TLS falhou: "_s + error.message();
                break;
            }
            throw DbError{u"Conexão %1: %2"_s.arg(m_caption, cause), error.errorNumber(), error.sqlState()};
        }
        if (error.errorNumber() == CR_PLUGIN_NOT_ALLOWED) {
            // The library's own text names the method from a buffer it has already reused.
            const QString refusal = verified ? u"o servidor pediu um método de login não permitido"_s
                                             : loginMethodRefusedText;
            throw DbError{u"Conexão %1: %2"_s.arg(m_caption, refusal), error.errorNumber(), error.sqlState()};
        }
        if (error.errorNumber() == CR_AUTH_PLUGIN_ERR) {
            // The client's own login method failed (no RSA key from the server, say): its English
            // text follows ours, as the server's refusals stay as sent.
            throw DbError{u"Conexão %1: falha no método de login: %2"_s.arg(m_caption, error.message()),
                          error.errorNumber(), error.sqlState()};
        }
        if (breaksLink(error.errorNumber()))
            throw lose(error, waited.elapsed(), true);
        throw error;
    }
    // The library may go on in clear where the server offers no TLS; the cipher proves it did not.
    if (tls && !mysql_get_ssl_cipher(mysql)) {
        mysql_close(mysql);
        throw DbError{u"Conexão %1: %2"_s.arg(m_caption, noTlsText), CR_SSL_CONNECTION_ERROR};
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
            // Only a server without usable TLS: one that offers none, or refuses our versions and
            // ciphers (an old MySQL 5.7). A broken handshake or an unreadable file is no such server.
            if (!error.message().contains(noTlsText) && !error.message().contains(refusedTlsText))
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
    closeQueries();
    dropLink();
}

void Connection::closeQueries()
{
    for (Query *query : std::vector<Query *>{m_queries})
        query->close();
}

void Connection::dropLink()
{
    dropStatements();
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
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
            bound = u"tempo de conexão"_s;
            seconds = m_timeouts.connect;
        }
    } else if (reached(m_timeouts.read) && (m_timeouts.read >= m_timeouts.write || !reached(m_timeouts.write))) {
        bound = u"tempo de leitura"_s;
        seconds = m_timeouts.read;
    } else if (reached(m_timeouts.write)) {
        bound = u"tempo de escrita"_s;
        seconds = m_timeouts.write;
    }
    QString text;
    if (seconds > 0)
        text = u"Conexão %1: %2 esgotado (%3 s): %4"_s.arg(m_caption, bound).arg(seconds).arg(error.message());
    else if (connecting)
        text = u"Conexão %1: %2"_s.arg(m_caption, error.message());
    else
        text = u"Conexão %1 perdida: %2"_s.arg(m_caption, error.message());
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

} // namespace vitrana
