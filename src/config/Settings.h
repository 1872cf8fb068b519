#pragma once

#include <QString>

namespace vitrana {

// The literal operator alone: a header brings no whole namespace into its includers.
using Qt::Literals::StringLiterals::operator""_s;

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
    /// No window field. How the link uses TLS: DESATIVADO, PREFERIDO (empty), EXIGIDO or VERIFICAR.
    QString tls;
    QString tlsCa;   ///< no window field. The authority's certificate file; empty: the system's.
    QString tlsCert; ///< no window field. A client certificate file, where the server asks for one.
    QString tlsKey;  ///< no window field. The private key file of that certificate.
    /// No window field. The systemd credential the password was read from ("vitrana.senha"),
    /// because the file left it empty; empty when the password is the file's.
    QString passwordCredential;

    bool operator==(const ServerSettings &) const = default;
};

/// The live settings: what the window shows and the headless command loads, read by every run,
/// phase and connection test at the moment it needs a value. The initial values are the window's
/// own, which the configuration file's values (or its defaults for missing keys) replace at
/// start-up. Each member names its field in the window; its key in the settings file is in the
/// one table of keys (config/SettingKey.cpp).
struct Settings
{
    /// The shop database: the window's "Conexão Externa" fields Host, Banco, Porta, Usuario, Senha.
    ServerSettings shop;
    /// The ERP database: the window's "Conexão Interna" fields Host, Banco, Porta, Usuario, Senha.
    ServerSettings erp;

    // ERP codes.
    int empresa{1};            ///< field empresa
    int usuario{1};            ///< field usuario
    int tabela{1};             ///< field tabela
    int tipomovimento{1};      ///< field tipomovimento
    int setor{1};              ///< field setor
    int historico{1};          ///< field historico
    int situacaopago{1};       ///< field situacaopago
    int situacaofinalizado{1}; ///< field situacaofinalizado
    int enviado{1};            ///< field enviado
    int enviadoexterno{1};     ///< field enviadoexterno
    int tipoatendimento{1};    ///< field tipoatendimento
    int tabela_custo{1};       ///< field tabela_custo
    int linguagem{1};          ///< field linguagem

    // Intervals in milliseconds, as typed.
    QString tempoforcavenda{u"10000"_s};         ///< field tempoforcavenda
    QString tempomesa{u"10000"_s};               ///< field tempomesa
    QString tempoecomerce{u"10000"_s};           ///< field tempoecomerce
    QString tempopedidogastronomico{u"10000"_s}; ///< field tempopedidogastronomico

    /// The "Monitorar e-comerce" check box. Off: no run starts.
    bool monitoring{false};
    /// The "Open Cart" and "Wordpress" radio buttons.
    ShopMode shopMode{ShopMode::OpenCart};

    QString hora_inicial{u"18:00"_s}; ///< field hora_inicial, hh:mm
    QString hora_final{u"23:00"_s};   ///< field hora_final, hh:mm

    // How long either database link waits on its server, in whole seconds; empty means the
    // default. A stalled link then ends the run with an error instead of holding it forever.
    QString tempoconexao; ///< no window field. Connecting and logging in; default 10.
    QString tempoleitura; ///< no window field. Each reply; default 60.
    QString tempoescrita; ///< no window field. Sending each request; default 60.

    // The verification of both sides ("Conferência").
    int conferenciaDias{30};       ///< CONFERENCIA_DIAS; shop orders of this many days back are checked
    bool conferenciaDiaria{false}; ///< CONFERENCIA_DIARIA; --watch verifies once a day and logs the counts

    // Which shop orders the import takes (config/OrderScope.h reads them); no window field.
    QString pedidosDesde;       ///< PEDIDOS_DESDE: AAAA-MM-DD, AAAA-MM-DD HH:MM, TUDO or empty
    QString situacoesIgnoradas; ///< SITUACOES_IGNORADAS: shop status ids not imported; empty: the default

    // WooCommerce REST access; the window has no fields for them.
    QString wcUrl; ///< the shop's address
    QString wcConsumerKey;
    QString wcConsumerSecret;

    // Run history, alerts and metrics, as typed; the window has no fields for them. Empty takes
    // the default.
    QString historicoDias; ///< HISTORICO_DIAS: days the run history keeps; default 90.
    QString alertaFalhas;  ///< ALERTA_FALHAS: failed runs in a row that raise an alert; default 3, 0 off.
    QString
        alertaMinutos; ///< ALERTA_MINUTOS: minutes without a good run (or a row failing) that raise an alert; default 30, 0 off.
    QString alertaUrl;       ///< ALERTA_URL: where alerts are posted; empty: none posted.
    QString metricasArquivo; ///< METRICAS_ARQUIVO: the Prometheus text file written after each run; empty: none.

    bool operator==(const Settings &) const = default;
};

} // namespace vitrana
