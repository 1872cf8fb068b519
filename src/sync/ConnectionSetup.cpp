/*
 * Builds server values for the two Cad links from the ERP and shop logins in the settings.
 * configureConnections only assigns them to closed links, while each test reconnects one link and
 * turns any caught Error into a false result with the operator's message.
 */
#include "sync/ConnectionSetup.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "text/Conversions.h"
#include "text/Error.h"

namespace vitrana {

namespace {

/// Closes the link (and its queries), gives it the settings' values and opens it.
ConnectionTestResult testConnection(Connection &connection, const ServerSettings &server, const QString &okMessage)
{
    // Closing first means a failed test leaves the link disconnected rather than still on its
    // earlier server.
    connection.close();
    try {
        connection.setServer(serverValues(server));
        connection.open();
        return {true, okMessage};
    } catch (const Error &e) {
        return {false, connectionErrorPrefix() + e.message()};
    }
}

} // namespace

QString connectionErrorPrefix()
{
    return QStringLiteral("Erro ao conectar com a base. Erro: ");
}

ServerValues serverValues(const ServerSettings &server)
{
    ServerValues values;
    values.host = server.host;
    values.database = server.database;
    // A port such as "33a6" is not an integer, so the strict conversion throws.
    values.port = toIntStrict(server.port);
    values.user = server.user;
    values.password = server.password;
    return values;
}

void configureConnections(Cad &cad, const Settings &settings)
{
    cad.con.close();
    cad.con.setServer(serverValues(settings.erp));
    // The ERP link is already reconfigured if the shop port fails here.
    cad.con_externo.close();
    cad.con_externo.setServer(serverValues(settings.shop));
}

ConnectionTestResult testShopConnection(Cad &cad, const Settings &settings)
{
    return testConnection(cad.con_externo, settings.shop, QStringLiteral("Conexão EXTERNA ok!"));
}

ConnectionTestResult testErpConnection(Cad &cad, const Settings &settings)
{
    return testConnection(cad.con, settings.erp, QStringLiteral("Conexão INTERNA ok!"));
}

} // namespace vitrana
