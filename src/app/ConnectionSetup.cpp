/*
 * Turns the settings' ERP and shop fields into server values for the data module's two links (con
 * for the ERP, con_externo for the shop), and tests a link by setting its server and opening it,
 * turning any Error into a failed result carrying the shared prefix.
 */
#include "app/ConnectionSetup.h"

#include "app/Settings.h"
#include "data/Cad.h"
#include "text/Conversions.h"
#include "text/Error.h"

namespace vitrana {

namespace {

// Opening is the whole test; success returns the caller's message, and an Error's message gets the
// shared prefix.
ConnectionTestResult testConnection(Connection &connection, const QString &okMessage)
{
    try {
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
    // An Error from building or setting these values escapes configureConnections but is caught by
    // the two test functions.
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
    // Each link is closed before it gets new server values; con is done first, so an Error on it
    // leaves con_externo untouched.
    cad.con.close();
    cad.con.setServer(erpServer(settings));
    cad.con_externo.close();
    cad.con_externo.setServer(shopServer(settings));
}

ConnectionTestResult testShopConnection(Cad &cad, const Settings &settings)
{
    cad.con_externo.close();
    try {
        cad.con_externo.setServer(shopServer(settings));
    } catch (const Error &e) {
        return {false, connectionErrorPrefix() + e.message()};
    }
    return testConnection(cad.con_externo, QStringLiteral("Conexão EXTERNA ok!"));
}

ConnectionTestResult testErpConnection(Cad &cad, const Settings &settings)
{
    cad.con.close();
    try {
        cad.con.setServer(erpServer(settings));
    } catch (const Error &e) {
        return {false, connectionErrorPrefix() + e.message()};
    }
    return testConnection(cad.con, QStringLiteral("Conexão INTERNA ok!"));
}

} // namespace vitrana
