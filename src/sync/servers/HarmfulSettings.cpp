// The settings that would do harm: TABELA against the ERP's prices, LINGUAGEM and the pushed statuses against the shop's.
// Reads the ERP server (con) and the shop server (con_externo); writes no row and logs nothing: its callers say it.
#include "sync/servers/HarmfulSettings.h"

#include "data/Connection.h"
#include "data/Query.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

// The exists() subquery yields one row holding 0 or 1, so a table with no prices reads as 0 rather
// than as an empty result.
const QString pricesOfTable = u"select exists(select 1 from items_tabela where tabela = :tabela) as tem_precos"_s;
/// Which of the two shop tables the check reads the database holds.
const QString shopTables = u"select TABLE_NAME as tabela from information_schema.TABLES where TABLE_SCHEMA = "
                           "database() and TABLE_NAME in ('oc_language', 'oc_order_status')"_s;
// Each of these three is a scalar subquery. checkShopSettings joins the ones it needs into one
// select, so the shop gets one statement for all of them. A count of 0 means the id is absent, or
// for a language, not enabled.
const QString enabledLanguage =
    u"(select count(*) from oc_language where language_id = :linguagem and status = 1) as idioma"_s;
const QString finishedStatus =
    u"(select count(*) from oc_order_status where order_status_id = :finalizado) as finalizado"_s;
const QString sentStatus = u"(select count(*) from oc_order_status where order_status_id = :enviado) as enviado"_s;

const QString languageKey = u"LINGUAGEM"_s;
const QString finishedKey = u"SITUACAOFINALIZADO"_s;
const QString sentKey = u"SITUACAOENVIADOEXT"_s;

QString missingStatus(int status)
{
    // OpenCart gives 0 to an order left at the checkout: pushed, it takes the order off the shop's lists.
    if (status == 0)
        return u"a situação 0 é a de pedido não concluído do OpenCart, não uma situação da loja (oc_order_status)"_s;
    return u"a situação %1 não existe na loja (oc_order_status)"_s.arg(status);
}

HarmfulSetting finishedHarm(int status)
{
    return {finishedKey, HeldWork::FinishedPush,
            u"SITUACAOFINALIZADO=%1: %2; as situações de pedidos finalizados no ERP não são enviadas à loja até "
            "SITUACAOFINALIZADO ser corrigida"_s.arg(status)
                .arg(missingStatus(status))};
}

// @p sent is the SITUACAOENVIADO value, named in the text because setting it to 0 is the other way
// out.
HarmfulSetting sentHarm(int status, int sent)
{
    return {sentKey, HeldWork::SentPush,
            u"SITUACAOENVIADOEXT=%1: %2; as situações de pedidos enviados (SITUACAOENVIADO=%3) não são enviadas à "
            "loja até SITUACAOENVIADOEXT ser corrigida, ou SITUACAOENVIADO ser 0"_s.arg(status)
                .arg(missingStatus(status))
                .arg(sent)};
}

HarmfulSetting languageHarm(int language)
{
    return {languageKey, HeldWork::Descriptions,
            u"LINGUAGEM=%1: o idioma %1 não é um idioma ativo da loja (oc_language, status 1); as descrições "
            "(unidades, grupos, subgrupos e produtos) não são enviadas à loja até LINGUAGEM ser corrigida"_s.arg(
                language)};
}

// @p keys is one key, or two joined with " e " when both status checks are skipped.
QString skippedCheck(const QString &table, const QString &keys)
{
    return u"A loja não tem a tabela %1: a conferência de %2 com a loja fica de fora"_s.arg(table, keys);
}

} // namespace

// Returns the first match in list order. The pointer points into harmful and is only valid while
// that list is left unchanged.
const HarmfulSetting *SettingsFindings::holding(HeldWork work) const
{
    for (const HarmfulSetting &harm : harmful)
        if (harm.held == work)
            return &harm;
    return nullptr;
}

QStringList checkedSettingKeys()
{
    return {u"TABELA"_s, languageKey, finishedKey, sentKey};
}

QStringList shopTablesChecked()
{
    return {u"oc_language"_s, u"oc_order_status"_s};
}

void checkErpSettings(Connection &erp, const Settings &s, SettingsFindings &into)
{
    Query q{erp, u"qtabelaprecos"_s, pricesOfTable};
    q.setParamInt(u"tabela"_s, s.tabela);
    q.open();
    // No row, or a 0, counts as a table without prices.
    const bool priced = !q.isEmpty() && q.asInteger(u"tem_precos"_s) != 0;
    q.close();
    if (!priced)
        into.harmful << HarmfulSetting{u"TABELA"_s, HeldWork::ProductUpload,
                                       u"TABELA=%1: a tabela de preços %1 não tem nenhum preço no ERP (items_tabela); "
                                       "o envio de produtos à loja fica retido até TABELA ser corrigida"_s.arg(
                                           s.tabela)};
}

void checkShopSettings(Connection &shop, const Settings &s, ShopMode mode, SettingsFindings &into)
{
    const bool language = mode == ShopMode::OpenCart;
    // Only a SITUACAOENVIADO above 0 turns the sent push on. Otherwise SITUACAOENVIADOEXT is
    // neither asked about nor reported.
    const bool sent = s.enviado > 0;
    QSet<QString> present;
    {
        Query tables{shop, u"qtabelasdaloja"_s, shopTables};
        tables.open();
        for (tables.first(); !tables.eof(); tables.next())
            present.insert(tables.asString(u"tabela"_s).toLower());
        tables.close();
    }
    const bool languages = present.contains(u"oc_language"_s);
    const bool statuses = present.contains(u"oc_order_status"_s);
    // Status 0 is never one of the shop's, whatever its tables hold.
    const bool askFinished = s.situacaofinalizado != 0;
    const bool askSent = sent && s.enviadoexterno != 0;
    if (language && !languages)
        into.skipped.insert(u"oc_language"_s, skippedCheck(u"oc_language"_s, languageKey));
    // Example: both tables missing, with SITUACAOFINALIZADO=5 and the sent push on with
    // SITUACAOENVIADOEXT=7, gives one entry for oc_order_status naming "SITUACAOFINALIZADO e
    // SITUACAOENVIADOEXT".
    if (!statuses && (askFinished || askSent))
        into.skipped.insert(u"oc_order_status"_s,
                            skippedCheck(u"oc_order_status"_s, askFinished && askSent ? finishedKey + u" e "_s + sentKey
                                                               : askFinished          ? finishedKey
                                                                                      : sentKey));

    QStringList asked;
    if (language && languages)
        asked << enabledLanguage;
    if (statuses && askFinished)
        asked << finishedStatus;
    if (statuses && askSent)
        asked << sentStatus;
    // The query stays empty when nothing is asked, for example when the shop lacks both tables, so
    // no statement is sent.
    std::optional<Query> q;
    if (!asked.isEmpty()) {
        q.emplace(shop, u"qconfiguracaoloja"_s, u"select "_s + asked.join(u", "_s));
        if (language && languages)
            q->setParamInt(u"linguagem"_s, s.linguagem);
        if (statuses && askFinished)
            q->setParamInt(u"finalizado"_s, s.situacaofinalizado);
        if (statuses && askSent)
            q->setParamInt(u"enviado"_s, s.enviadoexterno);
        q->open();
    }
    // This is false when no query was opened. Each caller also requires the table to exist, so a
    // missing table yields only the skipped warning and never a harm.
    const auto found = [&q](const QString &column) { return q && !q->isEmpty() && q->asInteger(column) > 0; };
    if (language && languages && !found(u"idioma"_s))
        into.harmful << languageHarm(s.linguagem);
    // Harmful when the status is 0, whatever the tables hold, or when the table exists and lacks
    // the status. For example, SITUACAOFINALIZADO=5 with no oc_order_status table is only skipped.
    if (!askFinished || (statuses && !found(u"finalizado"_s)))
        into.harmful << finishedHarm(s.situacaofinalizado);
    // Harmful when the sent push is on with SITUACAOENVIADOEXT=0, or when the table exists and
    // lacks the nonzero status.
    if ((sent && !askSent) || (statuses && askSent && !found(u"enviado"_s)))
        into.harmful << sentHarm(s.enviadoexterno, s.enviado);
    if (q)
        q->close();
}

CheckedSettings::Basis CheckedSettings::basisOf(const Settings &s, ShopMode mode)
{
    return {mode, s.erp, s.shop, s.tabela, s.linguagem, s.situacaofinalizado, s.enviado, s.enviadoexterno};
}

const SettingsFindings &CheckedSettings::findings(Connection &erp, Connection &shop, const Settings &s, ShopMode mode,
                                                  bool *checked)
{
    const Basis basis = basisOf(s, mode);
    // A check is needed when no check has been made yet, or when any value in the basis differs,
    // such as the mode or a link's settings.
    const bool stale = !m_last || !(m_last->first == basis);
    if (stale) {
        // The old findings are dropped before checking, so a check that throws leaves m_last empty
        // and the next call checks again.
        m_last.reset();
        SettingsFindings found;
        checkErpSettings(erp, s, found);
        checkShopSettings(shop, s, mode, found);
        m_last.emplace(basis, std::move(found));
    }
    if (checked)
        *checked = stale;
    // The reference points into m_last. It is only valid until a later call checks again or
    // forget() runs.
    return m_last->second;
}

} // namespace vitrana
