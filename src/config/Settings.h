#pragma once

#include <QString>

namespace vitrana {

/// Which shop software the run writes for. None until one is chosen: then no run starts.
enum class ShopMode { None, OpenCart, WordPress };

/// One database login as the settings hold it.
struct ServerSettings
{
    QString host;
    QString database;
    QString port; ///< text holding an integer
    QString user;
    QString password;

    bool operator==(const ServerSettings &) const = default;
};

/// The live settings: what the window shows and the headless command loads, read by every run,
/// phase and connection test at the moment it needs a value. The initial values are the window's
/// own, which the configuration file's values (or its defaults for missing keys) replace at
/// start-up. Each member names its key in the settings file and its field in the window.
struct Settings
{
    /// The shop database: keys HOST, BANCO, PORTA, USUARIO, SENHA; the window's "Conexão Externa"
    /// fields Host, Banco, Porta, Usuario, Senha.
    ServerSettings shop;
    /// The ERP database: keys HOST_I, BANCO_I, PORTA_I, USUARIO_I, SENHA_I; the window's "Conexão
    /// Interna" fields Host, Banco, Porta, Usuario, Senha.
    ServerSettings erp;

    // ERP codes.
    int empresa{1};            ///< EMPRESA; field empresa
    int usuario{1};            ///< USUARIO_IMPORTACAO; field usuario
    int tabela{1};             ///< TABELA; field tabela
    int tipomovimento{1};      ///< TIPOMOVIMENTO; field tipomovimento
    int setor{1};              ///< SETOR; field setor
    int historico{1};          ///< HISTORICO; field historico
    int situacaopago{1};       ///< SITUACAOPAGO; field situacaopago
    int situacaofinalizado{1}; ///< SITUACAOFINALIZADO; field situacaofinalizado
    int enviado{1};            ///< SITUACAOENVIADO; field enviado
    int enviadoexterno{1};     ///< SITUACAOENVIADOEXT; field enviadoexterno
    int tipoatendimento{1};    ///< TIPOATENDIMENTO; field tipoatendimento
    int tabela_custo{1};       ///< TABELACUSTO; field tabela_custo
    int linguagem{1};          ///< LINGUAGEM; field linguagem

    // Intervals in milliseconds, as typed.
    QString tempoforcavenda{QStringLiteral("10000")};         ///< TEMPOFORCADEVENDA; field tempoforcavenda
    QString tempomesa{QStringLiteral("10000")};               ///< TEMPOMESA; field tempomesa
    QString tempoecomerce{QStringLiteral("10000")};           ///< TEMPOECOMERCE; field tempoecomerce
    QString tempopedidogastronomico{QStringLiteral("10000")}; ///< TEMPOPEDIDOGASTRONOMICO; field tempopedidogastronomico

    /// MONITORAECOMERCE; the "Monitorar e-comerce" check box. Off: no run starts.
    bool monitoring{false};
    /// OPENCART and WORDPRESS; the "Open Cart" and "Wordpress" radio buttons.
    ShopMode shopMode{ShopMode::OpenCart};

    QString hora_inicial{QStringLiteral("18:00")}; ///< HORAINICIAL; field hora_inicial, hh:mm
    QString hora_final{QStringLiteral("23:00")};   ///< HORAFINAL; field hora_final, hh:mm

    // How long either database link waits on its server, in whole seconds; empty means the
    // default. A stalled link then ends the run with an error instead of holding it forever.
    QString tempoconexao; ///< TEMPO_CONEXAO; no window field. Connecting and logging in; default 10.
    QString tempoleitura; ///< TEMPO_LEITURA; no window field. Each reply; default 60.
    QString tempoescrita; ///< TEMPO_ESCRITA; no window field. Sending each request; default 60.

    // The verification of both sides ("Conferência").
    int conferenciaDias{30};        ///< CONFERENCIA_DIAS; shop orders of this many days back are checked
    bool conferenciaDiaria{false};  ///< CONFERENCIA_DIARIA; --watch verifies once a day and logs the counts

    // WooCommerce REST access; the window has no fields for them.
    QString wcUrl;            ///< WC_URL
    QString wcConsumerKey;    ///< WC_CONSUMER_KEY
    QString wcConsumerSecret; ///< WC_CONSUMER_SECRET

    bool operator==(const Settings &) const = default;
};

} // namespace vitrana
