#pragma once

#include <QString>

namespace vitrana {

/// The live settings: what the window shows and the headless command loads, read by every run,
/// phase and connection test at the moment it needs a value. Members carry the names of the
/// window's setting fields; the initial values are the window's own, which the configuration
/// file's values (or its defaults for missing keys) replace at start-up.
struct Settings
{
    // Shop database connection.
    QString host;
    QString banco;
    QString porta; ///< text holding an integer
    QString Edit1; ///< user
    QString Edit2; ///< password

    // ERP database connection.
    QString hostint;
    QString bancoint;
    QString portaint; ///< text holding an integer
    QString usuarioint;
    QString senhaint;

    // ERP codes.
    int empresa{1};
    int usuario{1};
    int tabela{1};
    int tipomovimento{1};
    int setor{1};
    int historico{1};
    int situacaopago{1};
    int situacaofinalizado{1};
    int enviado{1};
    int enviadoexterno{1};
    int tipoatendimento{1};
    int tabela_custo{1};
    int linguagem{1};

    // Intervals in milliseconds, as typed.
    QString tempoforcavenda{QStringLiteral("10000")};
    QString tempomesa{QStringLiteral("10000")};
    QString tempoecomerce{QStringLiteral("10000")};
    QString tempopedidogastronomico{QStringLiteral("10000")};

    bool CheckBox1{false};    ///< monitoring switch
    bool RadioButton1{true};  ///< OpenCart mode; excludes RadioButton2
    bool RadioButton2{false}; ///< WordPress mode; excludes RadioButton1

    QString hora_inicial{QStringLiteral("18:00")}; ///< hh:mm
    QString hora_final{QStringLiteral("23:00")};   ///< hh:mm

    // WooCommerce REST access.
    QString wcUrl;
    QString wcConsumerKey;
    QString wcConsumerSecret;

    /// Checks or unchecks OpenCart mode the way a radio button does: checking it unchecks
    /// WordPress mode, unchecking it leaves WordPress mode as it is.
    void setOpenCart(bool on);
    /// Checks or unchecks WordPress mode; checking it unchecks OpenCart mode.
    void setWordPress(bool on);

    bool operator==(const Settings &) const = default;
};

} // namespace vitrana
