#pragma once

#include "data/Connection.h"

#include <QString>

namespace vitrana {

class Cad;
struct ServerSettings;
struct Settings;

/// Server values of a link from one login of the live settings. Throws ConversionError for a port
/// that is not an integer.
ServerValues serverValues(const ServerSettings &server);

/// Disconnects both links and gives them the settings' server values without opening them.
/// Throws on a bad port; the links set before the failure keep their new values.
void configureConnections(Cad &cad, const Settings &settings);

/// The two "Teste" buttons: reconnect one link with the current settings and say how it went,
/// with the operator's messages ("Conexão EXTERNA ok!", "Conexão INTERNA ok!" or
/// "Erro ao conectar com a base. Erro: " and the error's own message).
struct ConnectionTestResult
{
    bool ok{false};
    QString message;
};
ConnectionTestResult testShopConnection(Cad &cad, const Settings &settings);
ConnectionTestResult testErpConnection(Cad &cad, const Settings &settings);

/// Prefix of every connection error the operator sees.
QString connectionErrorPrefix();

} // namespace vitrana
