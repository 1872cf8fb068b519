#pragma once

#include "config/Settings.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace vitrana {

class Connection;

/// What a run holds back while a setting would do harm with it.
enum class HeldWork {
    ProductUpload, ///< the product upload (TABELA: the shop would sell at R$ 0,00)
    Descriptions,  ///< the catalogue phases that write descriptions (LINGUAGEM)
    FinishedPush,  ///< the status push of finished ERP orders (SITUACAOFINALIZADO)
    SentPush,      ///< the status push of sent ERP orders (SITUACAOENVIADOEXT)
};

/// A setting whose value, checked against the databases, would do harm.
struct HarmfulSetting
{
    QString key; ///< the settings key ("TABELA")
    HeldWork held;
    /// The operator's line: the key with its value, why it harms, and what is held.
    QString text;

    friend bool operator==(const HarmfulSetting &, const HarmfulSetting &) = default;
};

/// What checking the settings against the databases found.
struct SettingsFindings
{
    QList<HarmfulSetting> harmful;
    /// Checks the shop could not take, each as the warning that says so, by the table it lacks.
    QMap<QString, QString> skipped;

    /// The harmful setting that holds @p work; nullptr when none does.
    const HarmfulSetting *holding(HeldWork work) const;
    friend bool operator==(const SettingsFindings &, const SettingsFindings &) = default;
};

/// The keys the check names, in the order it checks them.
QStringList checkedSettingKeys();
/// The shop tables the check reads, which a shop may lack.
QStringList shopTablesChecked();

/// Checks TABELA against the ERP on @p erp: a price table without one price in items_tabela would
/// put the catalogue on sale at nothing. One statement; throws DbError.
void checkErpSettings(Connection &erp, const Settings &s, SettingsFindings &into);

/// Checks against the shop on @p shop: LINGUAGEM (OpenCart mode only) is an enabled language
/// (oc_language, status 1); SITUACAOFINALIZADO is a shop status (oc_order_status), never 0, which
/// OpenCart keeps for orders left at the checkout; SITUACAOENVIADOEXT the same while
/// SITUACAOENVIADO is above 0 (0 there switches the push of sent orders off). A shop without one
/// of those tables skips its checks with a warning. At most two statements; throws DbError.
void checkShopSettings(Connection &shop, const Settings &s, ShopMode mode, SettingsFindings &into);

/// The findings of the settings a run works with, worked out the first time a run needs them and
/// again only once a value they depend on (a link's settings, the mode, the checked keys) changes:
/// a run never pays for them twice with the same settings.
class CheckedSettings
{
public:
    /// The findings for @p s in @p mode, checking both links when the values they depend on differ
    /// from the last check's (or none was made); @p checked tells whether this call checked. A
    /// check that throws keeps nothing and throws on.
    const SettingsFindings &findings(Connection &erp, Connection &shop, const Settings &s, ShopMode mode,
                                     bool *checked = nullptr);
    /// Forgets the last findings: the next call checks.
    void forget() { m_last.reset(); }

private:
    /// The values the findings depend on.
    struct Basis
    {
        ShopMode mode;
        ServerSettings erp;
        ServerSettings shop;
        int tabela;
        int linguagem;
        int situacaofinalizado;
        int enviado;
        int enviadoexterno;
        friend bool operator==(const Basis &, const Basis &) = default;
    };
    static Basis basisOf(const Settings &s, ShopMode mode);

    std::optional<std::pair<Basis, SettingsFindings>> m_last;
};

} // namespace vitrana
