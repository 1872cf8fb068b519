#include "sync/ConnectionSetup.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "text/Conversions.h"
#include "text/Error.h"

namespace vitrana {

namespace {

/// Closes the link (and its queries), gives it the settings' values and opens it.
ConnectionTestResult testConnection(Connection &connection, ServerValues (*values)(const Settings &),
                                    const Settings &settings, const QString &okMessage)
{
    connection.close();
    try {
        connection.setServer(values(settings));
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

ServerValues erpServer(const Settings &settings)
{
    ServerValues values;
    values.host = settings.hostint;
    values.database = settings.bancoint;
    values.port = toIntStrict(settings.portaint);
    values.user = settings.usuarioint;
    values.password = settings.senhaint;
    return values;
}

ServerValues shopServer(const Settings &settings)
{
    ServerValues values;
    values.host = settings.host;
    values.database = settings.banco;
    values.port = toIntStrict(settings.porta);
    values.user = settings.Edit1;
    values.password = settings.Edit2;
    return values;
}

void configureConnections(Cad &cad, const Settings &settings)
{
    cad.con.close();
    cad.con.setServer(erpServer(settings));
    cad.con_externo.close();
    cad.con_externo.setServer(shopServer(settings));
}

ConnectionTestResult testShopConnection(Cad &cad, const Settings &settings)
{
    return testConnection(cad.con_externo, shopServer, settings, QStringLiteral("Conexão EXTERNA ok!"));
}

ConnectionTestResult testErpConnection(Cad &cad, const Settings &settings)
{
    return testConnection(cad.con, erpServer, settings, QStringLiteral("Conexão INTERNA ok!"));
}

} // namespace vitrana
