// Connection setup: server values, timeouts and TLS of both links from the settings, and the connection tests.
// Opens the ERP link (con) and the shop link (con_externo); words how it went, writes no row and logs nothing.
#include "sync/servers/ConnectionSetup.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/DbError.h"
#include "sync/servers/HarmfulSettings.h"
#include "sync/servers/ShopColumns.h"
#include "text/Conversions.h"
#include "text/Error.h"

#include <algorithm>
#include <functional>
#include <iterator>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// A timeout setting in seconds; empty gives the default.
unsigned seconds(const QString &text, const char *key, unsigned fallback)
{
    // Empty or blank text gives the fallback, so an unset TEMPO_LEITURA reads as the default and
    // does not throw.
    if (text.trimmed().isEmpty())
        return fallback;
    const std::optional<int> value = tryToIntStrict(text.trimmed());
    // Anything that is not a whole number, and 0 or a negative such as "-5", throws
    // ConversionError naming the key with the text as typed, untrimmed.
    if (!value || *value <= 0)
        throw ConversionError{
            u"%1 deve ser um número inteiro de segundos maior que zero: '%2'"_s.arg(QLatin1String(key), text)};
    return static_cast<unsigned>(*value);
}

// Which database a login is, in the operator's words, with the keys that say how to reach it.
QString linkRole(const ServerSettings &server, const Settings &settings)
{
    // Compares addresses, not values: only the very object settings.shop gets the shop wording,
    // and any other ServerSettings, even a copy of shop, is worded as the ERP.
    return &server == &settings.shop ? u"Loja (HOST, PORTA, USUARIO, SENHA): "_s
                                     : u"ERP (HOST_I, PORTA_I, USUARIO_I, SENHA_I): "_s;
}

// One spelling per mode, read both ways: tlsSettings() finds a mode by its spelling, and
// tlsModeName() finds a spelling by its mode.
struct ModeName
{
    const char16_t *name;
    TlsMode mode;
};
// Each mode's spelling in the settings; an empty setting is PREFERIDO.
constexpr ModeName modes[]{{u"", TlsMode::Preferred},
                           {u"PREFERIDO", TlsMode::Preferred},
                           {u"DESATIVADO", TlsMode::Disabled},
                           {u"EXIGIDO", TlsMode::Required},
                           {u"VERIFICAR", TlsMode::Verified}};

/// Closes the link (and its queries), gives it the settings' values and opens it; then checks the
/// settings that would do harm against its database (@p check), which fail the test.
ConnectionTestResult testConnection(Connection &connection, const ServerSettings &server, const Settings &settings,
                                    const QString &okMessage,
                                    const std::function<void(Connection &, SettingsFindings &)> &check)
{
    // An open that fails returns at once with the error prefix, and the settings check never runs
    // on a link that did not open.
    ConnectionTestResult result;
    try {
        openLink(connection, server, settings);
        result = {true, okMessage + u'\n' + encryptionText(connection.encryption())};
    } catch (const Error &e) {
        return {false, connectionErrorPrefix() + e.message()};
    }
    SettingsFindings findings;
    try {
        check(connection, findings);
    } catch (const Error &e) {
        // A check that throws does not fail the test: ok stays true from the open, and only the
        // message gains the line.
        result.message += u"\nConferência das configurações: "_s + e.message();
        return result;
    }
    // Each harmful setting sets ok to false and adds its own line; skipped checks below only add
    // lines and leave ok as it is.
    for (const HarmfulSetting &harm : std::as_const(findings.harmful)) {
        result.ok = false;
        result.message += u"\n"_s + harm.text;
    }
    for (const QString &skipped : std::as_const(findings.skipped))
        result.message += u"\n"_s + skipped;
    return result;
}

} // namespace

QString connectionErrorPrefix()
{
    return u"Erro ao conectar com a base. Erro: "_s;
}

// The port alone is converted, strictly, and may throw; host, database, user and password are
// taken as they stand, untrimmed.
ServerValues serverValues(const ServerSettings &server)
{
    ServerValues values;
    values.host = server.host;
    values.database = server.database;
    values.port = toIntStrict(server.port);
    values.user = server.user;
    values.password = server.password;
    return values;
}

LinkTimeouts linkTimeouts(const Settings &settings)
{
    // Defaults come from a default-built LinkTimeouts; the keys are read in order, and the first
    // bad one throws and stops the rest.
    const LinkTimeouts defaults;
    LinkTimeouts timeouts;
    timeouts.connect = seconds(settings.tempoconexao, "TEMPO_CONEXAO", defaults.connect);
    timeouts.read = seconds(settings.tempoleitura, "TEMPO_LEITURA", defaults.read);
    timeouts.write = seconds(settings.tempoescrita, "TEMPO_ESCRITA", defaults.write);
    return timeouts;
}

TlsSettings tlsSettings(const ServerSettings &server, const QString &keySuffix)
{
    // Trimmed and upper-cased, so " verificar " matches VERIFICAR and a blank setting matches the
    // empty spelling, which is Preferred.
    const QString text = server.tls.trimmed().toUpper();
    const auto found = std::find_if(std::begin(modes), std::end(modes),
                                    [&text](const ModeName &m) { return text == QStringView{m.name}; });
    if (found == std::end(modes))
        throw ConversionError{
            u"SSL%1 deve ser DESATIVADO, PREFERIDO, EXIGIDO ou VERIFICAR: '%2'"_s.arg(keySuffix, server.tls)};
    // The CA, certificate and key paths are trimmed; the mode was already checked above.
    return TlsSettings{.mode = found->mode,
                       .ca = server.tlsCa.trimmed(),
                       .cert = server.tlsCert.trimmed(),
                       .key = server.tlsKey.trimmed()};
}

QString tlsModeName(TlsMode mode)
{
    // The empty spelling also maps to Preferred and comes first, so skipping it is what makes
    // Preferred give "PREFERIDO" and not an empty name.
    const auto named = std::find_if(std::begin(modes), std::end(modes),
                                    [mode](const ModeName &m) { return m.mode == mode && m.name[0] != u'\0'; });
    return QString::fromUtf16(named->name);
}

QString tlsModeText(TlsMode mode)
{
    QString proof;
    switch (mode) {
    case TlsMode::Disabled:
        proof = u"sem criptografia: os dados viajam em claro, a senha não"_s;
        break;
    case TlsMode::Preferred:
        proof = u"criptografada quando o servidor oferece TLS, sem provar quem é o servidor; um atacante no "
                "caminho pode se passar por ele ou tirar o TLS (só VERIFICAR o impede)"_s;
        break;
    case TlsMode::Required:
        proof = u"criptografada ou recusada, sem provar quem é o servidor; um atacante no caminho pode se "
                "passar por ele (só VERIFICAR o impede)"_s;
        break;
    case TlsMode::Verified:
        proof = u"criptografada, com o certificado e o nome do servidor conferidos; impede um atacante no caminho"_s;
        break;
    }
    // For example, Required gives "EXIGIDO: criptografada ou recusada, ...; logins aceitos: "
    // followed by loginMethods(Required) joined with commas.
    return tlsModeName(mode) + u": "_s + proof + u"; logins aceitos: "_s + loginMethods(mode).join(u", "_s);
}

QString encryptionText(const LinkEncryption &encryption)
{
    // Encryption is tested first; a plain link's reason is added only when one was given.
    if (encryption.encrypted)
        return u"Conexão criptografada (%1)"_s.arg(encryption.tlsVersion);
    if (!encryption.plainReason.isEmpty())
        return u"Conexão sem criptografia: "_s + encryption.plainReason;
    return u"Conexão sem criptografia"_s;
}

void setUpLink(Connection &connection, const ServerSettings &server, const Settings &settings)
{
    // All three values are computed before any setter runs, so a throw from any of them leaves the
    // connection's earlier values untouched.
    const ServerValues values = serverValues(server);
    // The suffix is chosen by address, as in linkRole(): only settings.erp's errors name SSL_I;
    // the shop's name plain SSL.
    const TlsSettings tls = tlsSettings(server, &server == &settings.erp ? u"_I"_s : QString{});
    const LinkTimeouts timeouts = linkTimeouts(settings);
    connection.setServer(values);
    connection.setTls(tls);
    connection.setTimeouts(timeouts);
}

void configureConnections(Cad &cad, const Settings &settings)
{
    // The ERP link is set up first, so a bad shop setting throws after con already holds its new
    // values.
    cad.con.close();
    setUpLink(cad.con, settings.erp, settings);
    cad.con_externo.close();
    setUpLink(cad.con_externo, settings.shop, settings);
}

void openLink(Connection &connection, const ServerSettings &server, const Settings &settings)
{
    // Closed before setup, so a setup that throws leaves the link closed, not open on its old
    // server.
    connection.close();
    // A bad port or timeout names its own key already.
    setUpLink(connection, server, settings);
    try {
        connection.open();
    } catch (const DbError &e) {
        // DbError is caught first so that it is rethrown as DbError, keeping its error number and
        // SQL state, with the role prefixed.
        throw DbError{linkRole(server, settings) + e.message(), e.errorNumber(), e.sqlState()};
    } catch (const Error &e) {
        throw Error{linkRole(server, settings) + e.message()};
    }
}

ConnectionTestResult testShopConnection(Cad &cad, const Settings &settings)
{
    QString columns;
    // The check fills columns by reference; it is read before checkShopSettings(), so a check that
    // throws later still leaves the missing columns to report.
    ConnectionTestResult result = testConnection(cad.con_externo, settings.shop, settings, u"Conexão EXTERNA ok!"_s,
                                                 [&settings, &columns](Connection &shop, SettingsFindings &findings) {
                                                     // The link works; a shop without the program's columns would still fail every run.
                                                     columns = missingShopColumnsText(missingShopColumns(shop));
                                                     checkShopSettings(shop, settings, settings.shopMode, findings);
                                                 });
    // Missing columns fail the test even when the open and the settings check passed, or when a
    // throwing check left ok true.
    if (!columns.isEmpty())
        result = {false, result.message + u'\n' + columns};
    return result;
}

ConnectionTestResult testErpConnection(Cad &cad, const Settings &settings)
{
    // The ERP test runs only the settings check; it has no column check like the shop's.
    return testConnection(cad.con, settings.erp, settings, u"Conexão INTERNA ok!"_s,
                          [&settings](Connection &erp, SettingsFindings &findings) {
                              checkErpSettings(erp, settings, findings);
                          });
}

} // namespace vitrana
