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

/// The bounds on the waits of both links (TEMPO_CONEXAO, TEMPO_LEITURA, TEMPO_ESCRITA): whole
/// seconds, an empty setting taking the default (10 s to connect, 60 s to read or write). Throws
/// ConversionError, naming the key, for anything else than a whole number above zero.
LinkTimeouts linkTimeouts(const Settings &settings);

/// The TLS settings of one login (SSL, SSL_CA, SSL_CERT, SSL_CHAVE; @p keySuffix "_I" for the ERP's):
/// the mode DESATIVADO, PREFERIDO, EXIGIDO or VERIFICAR, in any case, empty being PREFERIDO.
/// Throws ConversionError, naming the key, for another mode.
TlsSettings tlsSettings(const ServerSettings &server, const QString &keySuffix);

/// The mode as the settings spell it: "DESATIVADO", "PREFERIDO", "EXIGIDO" or "VERIFICAR".
QString tlsModeName(TlsMode mode);

/// What a link in @p mode proves, in the operator's words, with the logins it accepts: EXIGIDO and
/// PREFERIDO encrypt without proving who the server is, only VERIFICAR stops an attacker on the
/// path ("EXIGIDO: criptografada ou recusada, sem provar quem é o servidor; ...; logins aceitos: ...").
QString tlsModeText(TlsMode mode);

/// How an open link travels, in the operator's words: "Conexão criptografada (TLSv1.3)" or
/// "Conexão sem criptografia" with the reason where TLS was wanted.
QString encryptionText(const LinkEncryption &encryption);

/// Gives a link the server values, TLS settings of one login and the settings' timeouts, without
/// opening it. Throws ConversionError as serverValues(), tlsSettings() and linkTimeouts() do;
/// nothing is set then.
void setUpLink(Connection &connection, const ServerSettings &server, const Settings &settings);

/// Disconnects both links and gives them the settings' server values and timeouts without opening them.
/// Throws on a bad port or timeout; the links set before the failure keep their new values.
void configureConnections(Cad &cad, const Settings &settings);

/// Closes the link, gives it the login's values and the settings' timeouts and opens it. Throws
/// as setUpLink() does; an error of opening names the database and the keys to check ("Loja (HOST, PORTA, USUARIO, SENHA): " or
/// "ERP (HOST_I, PORTA_I, USUARIO_I, SENHA_I): ") before its own text; DbError stays DbError.
void openLink(Connection &connection, const ServerSettings &server, const Settings &settings);

/// The two "Teste" buttons: reconnect one link with the current settings and say how it went,
/// with the operator's messages ("Conexão EXTERNA ok!", "Conexão INTERNA ok!", followed by a line
/// of encryptionText(), or "Erro ao conectar com a base. Erro: " and the error's own message). A
/// link that opens then checks the settings that would do harm against its database
/// (HarmfulSettings): each one found is a line of its own and fails the test; a check the shop
/// could not take is a line too.
/// The shop's test also names the program's columns the shop lacks (missingShopColumnsText()), and
/// fails then.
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
