// TLS on a link, mode by mode: against the test server, which speaks TLS with a certificate of the
// test authority for 127.0.0.1; through the fault proxy greeting as a server without TLS, answering
// TLS with a "protocol version" alert (a server with none of our versions), or resetting the
// handshake, or ending it with nothing said; with the certificate of another authority, an authority file or a client key that
// cannot be read; and at a loopback address the certificate does not name.
#include "data/Connection.h"
#include "data/DbError.h"

#include "FaultProxy.h"
#include "TestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

// Tls and OtherHost reach the test server directly, the second through the host named in the
// environment. The other four kinds go through the fault proxy.
enum class Server { Tls, WithoutTls, OldTls, ResetInHandshake, EndInHandshake, OtherHost };
// TlsOnly swaps in the user from VITRANA_TEST_TLS_USER. The cases expect this login to be denied
// in clear.
enum class Login { Plain, TlsOnly };
// Chooses the authority file put into tls.ca. Unreadable names a file in an empty temporary
// directory.
enum class Authority { None, Ours, Other, Unreadable };
// Unreadable sets the certificate to the authority file and the key to a path that does not exist.
enum class ClientKey { None, Unreadable };

// Cases are filled by position, and the trailing fields keep their defaults. Most rows stop at
// refusal or encrypted, and only the broken handshakes and the key case reach lost or key.
struct Case
{
    const char *what;
    TlsMode mode;
    Server server;
    Login login;
    Authority ca;
    /// Empty: the link opens, encrypted as @c encrypted says; else a part of the refusal.
    QString refusal;
    // Checked only when refusal is empty, that is, when the link opened.
    bool encrypted{false};
    /// A part of why a link that opened goes in clear; empty when it need not say.
    QString plainReason{};
    ClientKey key{ClientKey::None};
    /// The refusal counts as a lost link.
    bool lost{false};
};

// An unset variable throws instead of returning empty. A blank host, user or file would otherwise
// show up as a misleading refusal.
QString env(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error{std::string{name}
                                 + " is not set: start the test server with scripts/lib/testserver.sh"};
    return value;
}

// Messages are matched with contains, so a text ending in ": " or "'" leaves room for the details
// that follow.
const QString noTls = u"Conexão EXTERNA: o servidor não oferece TLS"_s;
const QString badCertificate = u"Conexão EXTERNA: certificado do servidor não confere: "_s;
const QString accessDenied = u"Access denied"_s;
const QString interrupted = u"Conexão EXTERNA: negociação TLS interrompida: "_s;
// This text has no "Conexão EXTERNA" prefix because it also serves as the plainReason of the
// preferred case.
const QString oldTls = u"o servidor recusou as versões e cifras TLS deste cliente: "_s;
const QString wrongHost = u"Conexão EXTERNA: o certificado do servidor não vale para o host '"_s;
const QString unreadableKey = u"Conexão EXTERNA: o arquivo da chave do cliente '"_s;
const QString unreadableAuthority = u"Conexão EXTERNA: o certificado da autoridade '"_s;

} // namespace

// For every case, the test opens a link in that mode and checks either the refusal or how the link
// is encrypted.
TEST(TlsLink, EachModeOpensOrRefusesAsItDemands)
{
    using enum TlsMode;
    const Case cases[]{
        {"plain text where the login takes it", Disabled, Server::Tls, Login::Plain, Authority::None, {}, false},
        {"plain text for a login that needs TLS", Disabled, Server::Tls, Login::TlsOnly, Authority::None, accessDenied},
        {"preferred, server offers TLS", Preferred, Server::Tls, Login::TlsOnly, Authority::None, {}, true},
        {"required", Required, Server::Tls, Login::TlsOnly, Authority::None, {}, true},
        {"required checks no certificate", Required, Server::OtherHost, Login::TlsOnly, Authority::Other, {}, true},
        {"verified with our authority", Verified, Server::Tls, Login::TlsOnly, Authority::Ours, {}, true},
        {"verified, another authority", Verified, Server::Tls, Login::TlsOnly, Authority::Other, badCertificate},
        {"verified, host not in the certificate", Verified, Server::OtherHost, Login::TlsOnly, Authority::Ours,
         wrongHost},
        {"verified, authority file unreadable", Verified, Server::Tls, Login::TlsOnly, Authority::Unreadable,
         unreadableAuthority},
        {"required, server without TLS", Required, Server::WithoutTls, Login::Plain, Authority::None, noTls},
        {"verified, server without TLS", Verified, Server::WithoutTls, Login::Plain, Authority::Ours, noTls},
        {"preferred, server without TLS",
         Preferred,
         Server::WithoutTls,
         Login::Plain,
         Authority::None,
         {},
         false,
         u"o servidor não oferece TLS"_s},
        {"preferred, server with none of our TLS versions",
         Preferred,
         Server::OldTls,
         Login::Plain,
         Authority::None,
         {},
         false,
         oldTls},
        {"required, server with none of our TLS versions", Required, Server::OldTls, Login::Plain, Authority::None,
         oldTls},
        {"preferred, handshake reset",
         Preferred,
         Server::ResetInHandshake,
         Login::Plain,
         Authority::None,
         interrupted,
         false,
         {},
         ClientKey::None,
         true},
        {"required, handshake reset",
         Required,
         Server::ResetInHandshake,
         Login::Plain,
         Authority::None,
         interrupted,
         false,
         {},
         ClientKey::None,
         true},
        {"verified, handshake reset",
         Verified,
         Server::ResetInHandshake,
         Login::Plain,
         Authority::Ours,
         interrupted,
         false,
         {},
         ClientKey::None,
         true},
        {"preferred, handshake ended",
         Preferred,
         Server::EndInHandshake,
         Login::Plain,
         Authority::None,
         interrupted,
         false,
         {},
         ClientKey::None,
         true},
        {"required, handshake ended",
         Required,
         Server::EndInHandshake,
         Login::Plain,
         Authority::None,
         interrupted,
         false,
         {},
         ClientKey::None,
         true},
        {"verified, handshake ended",
         Verified,
         Server::EndInHandshake,
         Login::Plain,
         Authority::Ours,
         interrupted,
         false,
         {},
         ClientKey::None,
         true},
        {"preferred, client key unreadable",
         Preferred,
         Server::Tls,
         Login::Plain,
         Authority::None,
         unreadableKey,
         false,
         {},
         ClientKey::Unreadable},
    };
    // One database serves every case, and each link that opens inserts one row, which the end of
    // the test counts.
    test::TestDatabase db;
    db.exec(u"create table t (a int)"_s);
    // A new QTemporaryDir is empty, so any path inside it names a file that cannot be read.
    const QTemporaryDir missing;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<test::FaultProxy> proxy;
        ServerValues server = db.values();
        // Only a reset or ended handshake should count as a lost link, and only those are checked
        // for the proxy's connection count.
        const bool broken = c.server == Server::ResetInHandshake || c.server == Server::EndInHandshake;
        if (c.server == Server::WithoutTls || c.server == Server::OldTls || broken) {
            proxy = std::make_unique<test::FaultProxy>();
            // Each fault switches on only for its own server kind, so one proxy type can play any
            // of the broken servers.
            proxy->hideTls(c.server == Server::WithoutTls);
            proxy->alertTls(c.server == Server::OldTls);
            proxy->endTls(c.server == Server::EndInHandshake);
            // The request for TLS (36 bytes) and a part of the client's first TLS record.
            if (c.server == Server::ResetInHandshake)
                proxy->resetAfter(50, test::FaultProxy::Direction::Up);
            // Only the port changes, so the link still dials the same host, now through the proxy.
            server.port = proxy->port();
        } else if (c.server == Server::OtherHost) {
            // Required with another authority still opens at this host, which shows the Required
            // mode checks neither the chain nor the name.
            server.host = env("VITRANA_TEST_TLS_OTHER_HOST");
        }
        if (c.login == Login::TlsOnly)
            server.user = env("VITRANA_TEST_TLS_USER");
        TlsSettings tls{.mode = c.mode};
        if (c.ca == Authority::Ours)
            tls.ca = env("VITRANA_TEST_TLS_CA");
        else if (c.ca == Authority::Other)
            tls.ca = env("VITRANA_TEST_TLS_OTHER_CA");
        else if (c.ca == Authority::Unreadable)
            tls.ca = missing.filePath(u"ca.pem"_s);
        if (c.key == ClientKey::Unreadable) {
            tls.cert = env("VITRANA_TEST_TLS_CA");
            tls.key = missing.filePath(u"client-key.pem"_s);
        }

        // The label EXTERNA is the one the expected messages carry after "Conexão".
        Connection con{u"con_externo"_s, {}, u"EXTERNA"_s};
        con.setServer(server);
        con.setTls(tls);
        try {
            // The link is opened by this first statement, so a refusal surfaces as a DbError from
            // run, and a success has already written its row.
            con.run("insert into t values (1)", {});
            EXPECT_TRUE(c.refusal.isEmpty()) << "opened, but should be refused with " << c.refusal.toStdString();
            const LinkEncryption encryption = con.encryption();
            EXPECT_EQ(encryption.encrypted, c.encrypted);
            // A TLSv1.x version is reported exactly when the link is encrypted, and never for a
            // clear one.
            EXPECT_EQ(encryption.tlsVersion.startsWith(u"TLSv1."_s), c.encrypted)
                << encryption.tlsVersion.toStdString();
            if (c.plainReason.isEmpty())
                EXPECT_TRUE(encryption.plainReason.isEmpty()) << encryption.plainReason.toStdString();
            else
                EXPECT_TRUE(encryption.plainReason.contains(c.plainReason)) << encryption.plainReason.toStdString();
        } catch (const DbError &error) {
            // A refusal must be one the case expects and must contain its text. The connection
            // must be left closed, with isLost true only for the broken handshakes.
            EXPECT_TRUE(!c.refusal.isEmpty() && error.message().contains(c.refusal)) << error.message().toStdString();
            EXPECT_FALSE(con.isOpen());
            EXPECT_EQ(con.isLost(), c.lost);
        }
        if (proxy && broken) {
            // The proxy must have seen exactly one connection.
            EXPECT_EQ(proxy->counters().connections, 1) << "a broken handshake is tried again in clear";
        }
    }
    // Only the links that opened wrote their row.
    const auto opened = std::count_if(std::begin(cases), std::end(cases),
                                      [](const Case &c) { return c.refusal.isEmpty(); });
    // Besides the encrypted links, the clear ones opened in Disabled and Preferred mode also wrote
    // a row, and the count includes them.
    EXPECT_EQ(db.scalar(u"select count(*) from t"_s), QString::number(opened));
}
