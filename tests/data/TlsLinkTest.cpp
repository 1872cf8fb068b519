// TLS on a link, mode by mode: against the test server, which speaks TLS with a certificate of the
// test authority for 127.0.0.1; through the fault proxy greeting as a server without TLS; with the
// certificate of another authority; and at a loopback address the certificate does not name.
#include "data/Connection.h"
#include "data/DbError.h"

#include "FaultProxy.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

enum class Server { Tls, WithoutTls, OtherHost };
enum class Login { Plain, TlsOnly };
enum class Authority { None, Ours, Other };

struct Case
{
    const char *what;
    TlsMode mode;
    Server server;
    Login login;
    Authority ca;
    /// Empty: the link opens, encrypted as @c encrypted says; else a part of the refusal.
    QString refusal;
    bool encrypted{false};
};

QString env(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error{std::string{name} + " is not set: start the test server with scripts/lib/testserver.sh"};
    return value;
}

const QString noTls = u"Conexão EXTERNA: o servidor não oferece TLS"_s;
const QString badCertificate = u"Conexão EXTERNA: certificado do servidor não confere: "_s;
const QString accessDenied = u"Access denied"_s;

} // namespace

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
         badCertificate},
        {"required, server without TLS", Required, Server::WithoutTls, Login::Plain, Authority::None, noTls},
        {"verified, server without TLS", Verified, Server::WithoutTls, Login::Plain, Authority::Ours, noTls},
        {"preferred, server without TLS", Preferred, Server::WithoutTls, Login::Plain, Authority::None, {}, false},
    };
    test::TestDatabase db;
    db.exec(u"create table t (a int)"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<test::FaultProxy> proxy;
        ServerValues server = db.values();
        if (c.server == Server::WithoutTls) {
            proxy = std::make_unique<test::FaultProxy>();
            proxy->hideTls(true);
            server.port = proxy->port();
        } else if (c.server == Server::OtherHost) {
            server.host = env("VITRANA_TEST_TLS_OTHER_HOST");
        }
        if (c.login == Login::TlsOnly)
            server.user = env("VITRANA_TEST_TLS_USER");
        TlsSettings tls{.mode = c.mode};
        if (c.ca == Authority::Ours)
            tls.ca = env("VITRANA_TEST_TLS_CA");
        else if (c.ca == Authority::Other)
            tls.ca = env("VITRANA_TEST_TLS_OTHER_CA");

        Connection con{u"con_externo"_s, {}, u"EXTERNA"_s};
        con.setServer(server);
        con.setTls(tls);
        try {
            con.run("insert into t values (1)", {});
            EXPECT_TRUE(c.refusal.isEmpty()) << "opened, but should be refused with " << c.refusal.toStdString();
            const LinkEncryption encryption = con.encryption();
            EXPECT_EQ(encryption.encrypted, c.encrypted);
            EXPECT_EQ(encryption.tlsVersion.startsWith(u"TLSv1."_s), c.encrypted) << encryption.tlsVersion.toStdString();
            if (c.mode == Preferred && !c.encrypted)
                EXPECT_TRUE(encryption.plainReason.contains(u"o servidor não oferece TLS"_s))
                    << encryption.plainReason.toStdString();
            else
                EXPECT_TRUE(encryption.plainReason.isEmpty()) << encryption.plainReason.toStdString();
        } catch (const DbError &error) {
            EXPECT_TRUE(!c.refusal.isEmpty() && error.message().contains(c.refusal)) << error.message().toStdString();
            EXPECT_FALSE(con.isOpen());
        }
    }
    // Only the links that opened wrote their row.
    EXPECT_EQ(db.scalar(u"select count(*) from t"_s), u"6"_s);
}
