// What a link hands over at login, mode by mode, to a server that greets without TLS (or anything
// on the path that strips it from the greeting) and then asks for the password: as itself
// (mysql_clear_password, dialog) or through caching_sha2_password's full authentication. The
// password must never arrive; a mode that demands TLS must not even send the login.
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/LinkRefusal.h"

#include "FakeMySqlServer.h"

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

using Ask = test::FakeMySqlServer::Ask;

const QByteArray password{"Senha-Reconhecivel-7f3a"};

// caching_sha2_password's request for the server's RSA key: one byte, 0x02, as the fifth packet.
const QByteArray publicKeyRequest{"\x01\x00\x00\x05\x02", 5};

const QString noTls{u"Conexão EXTERNA: o servidor não oferece TLS"_s};
const QString passwordItself{u"Conexão EXTERNA: o servidor pediu a senha em si"_s};
const QString loginFailed{u"Conexão EXTERNA: falha no método de login: "_s};

struct Mode
{
    const char *what;
    TlsMode mode;
    int connections; ///< PREFERIDO tries TLS, then plain text
    int logins;      ///< login packets over all connections
    int silent;      ///< connections hung up right after the greeting
};

} // namespace

TEST(LoginSecrecy, NoModeHandsThePasswordToAServerWithoutTls)
{
    using enum TlsMode;
    const Mode modes[]{
        {"DESATIVADO", Disabled, 1, 1, 0},
        {"PREFERIDO", Preferred, 2, 1, 1},
        {"EXIGIDO", Required, 1, 0, 1},
        {"VERIFICAR", Verified, 1, 0, 1},
    };
    const std::pair<const char *, Ask> asks[]{
        {"mysql_clear_password", Ask::ClearPassword},
        {"dialog", Ask::Dialog},
        {"caching_sha2_password full authentication", Ask::CachingSha2Full},
    };
    for (const auto &[askName, ask] : asks) {
        for (const Mode &m : modes) {
            SCOPED_TRACE(std::string{askName} + ", " + m.what);
            test::FakeMySqlServer server{ask};
            Connection con{u"con_externo"_s, {}, u"EXTERNA"_s};
            con.setServer({.host = u"127.0.0.1"_s,
                           .port = server.port(),
                           .database = u"loja"_s,
                           .user = u"vitrana"_s,
                           .password = QString::fromLatin1(password)});
            con.setTls({.mode = m.mode});
            // What the operator reads: no TLS where the mode demands it, else the refused method,
            // or, where the server merely failed to send its key, the library's words behind ours.
            const QString refusal = m.logins == 0 ? noTls : ask == Ask::CachingSha2Full ? loginFailed : passwordItself;
            try {
                con.open();
                ADD_FAILURE() << "logged in";
            } catch (const DbError &error) {
                EXPECT_TRUE(error.message().startsWith(refusal)) << error.message().toStdString();
                // Each try is refused the same way: the timed runs slow down (LinkBackoff).
                EXPECT_EQ(linkRefusal(error), m.logins == 0 ? LinkRefusal::Tls : LinkRefusal::LoginMethod);
            }
            EXPECT_FALSE(con.isOpen());

            const test::FakeMySqlServer::Seen seen = server.seen();
            EXPECT_FALSE(seen.received.contains(password)) << "the password arrived in clear";
            EXPECT_EQ(seen.connections, m.connections);
            EXPECT_EQ(seen.logins, m.logins);
            EXPECT_EQ(seen.silent, m.silent) << "a TLS attempt sent something before it knew TLS was missing";
            // On a plain link the full authentication asks for the key to encrypt the password to.
            if (ask == Ask::CachingSha2Full && m.logins > 0) {
                EXPECT_TRUE(seen.received.endsWith(publicKeyRequest)) << seen.received.toHex().toStdString();
            }
        }
    }
}
