// Settings that would do harm: which values are named against the databases, what a run holds for each, and how often it asks.
#include "ImportFixture.h"

#include "data/Cad.h"
#include "sync/servers/ConnectionSetup.h"
#include "sync/servers/HarmfulSettings.h"

#include <functional>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

struct CheckCase
{
    const char *name;
    std::function<void(Settings &)> set;
    const char16_t *shopSql; ///< run on the shop before the check; empty: nothing
    ShopMode mode;
    QStringList harmful; ///< the keys named, in order
    QStringList skipped; ///< the tables the shop lacks, by name
};

/// Settings that do no harm against the fixture's databases: price table 1 has a price, language
/// 1 is enabled, statuses 5 and 3 are the shop's, and the "sent" push is on (situation 2).
class HarmfulSettingsTest : public ImportFixture
{
protected:
    HarmfulSettingsTest()
    {
        settings.tabela = 1;
        settings.linguagem = 1;
        settings.situacaofinalizado = 5;
        settings.enviado = 2;
        settings.enviadoexterno = 3;
        erp.exec(u"insert into items_tabela (produto, tabela, valor) values (1, 1, 10)"_s);
        shopExec(u"insert into oc_language (language_id, name, code, status) values (2, 'Português', 'pt-br', 0)"_s);
        context(); // both links open
    }

    SettingsFindings check(ShopMode mode)
    {
        SettingsFindings found;
        checkErpSettings(cad.con, settings, found);
        checkShopSettings(cad.con_externo, settings, mode, found);
        return found;
    }
};

class HarmfulSettingsCheckTest : public HarmfulSettingsTest, public ::testing::WithParamInterface<CheckCase>
{};

QStringList keysOf(const SettingsFindings &found)
{
    QStringList keys;
    for (const HarmfulSetting &harm : found.harmful)
        keys << harm.key;
    return keys;
}

} // namespace

TEST_P(HarmfulSettingsCheckTest, AKeyIsNamedOnlyWhenItsValueWouldDoHarm)
{
    const CheckCase &c = GetParam();
    c.set(settings);
    if (const QString sql = QString::fromUtf16(c.shopSql); !sql.isEmpty())
        shopExec(sql);
    const SettingsFindings found = check(c.mode);
    EXPECT_EQ(keysOf(found), c.harmful);
    EXPECT_EQ(found.skipped.keys(), c.skipped);
    for (const HarmfulSetting &harm : found.harmful)
        EXPECT_TRUE(harm.text.startsWith(harm.key + u'=')) << harm.text.toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, HarmfulSettingsCheckTest, ::testing::Values(
    CheckCase{"AllFine", [](Settings &) {}, u"", ShopMode::OpenCart, {}, {}},
    CheckCase{"PriceTableWithoutPrices", [](Settings &s) { s.tabela = 0; }, u"", ShopMode::OpenCart,
              {u"TABELA"_s}, {}},
    CheckCase{"PriceTableWithoutPricesInWordPress", [](Settings &s) { s.tabela = 9; }, u"", ShopMode::WordPress,
              {u"TABELA"_s}, {}},
    CheckCase{"LanguageDisabled", [](Settings &s) { s.linguagem = 2; }, u"", ShopMode::OpenCart,
              {u"LINGUAGEM"_s}, {}},
    CheckCase{"LanguageUnknown", [](Settings &s) { s.linguagem = 0; }, u"", ShopMode::OpenCart,
              {u"LINGUAGEM"_s}, {}},
    CheckCase{"LanguageUnknownInWordPressIsNotChecked", [](Settings &s) { s.linguagem = 0; }, u"",
              ShopMode::WordPress, {}, {}},
    CheckCase{"FinishedStatusZero", [](Settings &s) { s.situacaofinalizado = 0; }, u"", ShopMode::OpenCart,
              {u"SITUACAOFINALIZADO"_s}, {}},
    CheckCase{"FinishedStatusUnknown", [](Settings &s) { s.situacaofinalizado = 4; }, u"", ShopMode::WordPress,
              {u"SITUACAOFINALIZADO"_s}, {}},
    CheckCase{"SentStatusZero", [](Settings &s) { s.enviadoexterno = 0; }, u"", ShopMode::OpenCart,
              {u"SITUACAOENVIADOEXT"_s}, {}},
    CheckCase{"SentStatusUnknown", [](Settings &s) { s.enviadoexterno = 99; }, u"", ShopMode::OpenCart,
              {u"SITUACAOENVIADOEXT"_s}, {}},
    CheckCase{"SentPushSwitchedOff", [](Settings &s) { s.enviado = 0; s.enviadoexterno = 0; }, u"",
              ShopMode::OpenCart, {}, {}},
    CheckCase{"SentPushSwitchedOffWithAnUnknownStatus", [](Settings &s) { s.enviado = 0; s.enviadoexterno = 99; },
              u"", ShopMode::OpenCart, {}, {}},
    CheckCase{"KeptOnlyKeysAreNotChecked",
              [](Settings &s) { s.situacaopago = 0; s.tipoatendimento = 0; s.tabela_custo = 0; s.historico = 0; },
              u"", ShopMode::OpenCart, {}, {}},
    CheckCase{"AllHarmful",
              [](Settings &s) { s.tabela = 9; s.linguagem = 2; s.situacaofinalizado = 0; s.enviadoexterno = 0; },
              u"", ShopMode::OpenCart,
              {u"TABELA"_s, u"LINGUAGEM"_s, u"SITUACAOFINALIZADO"_s, u"SITUACAOENVIADOEXT"_s}, {}},
    CheckCase{"ShopWithoutLanguages", [](Settings &s) { s.linguagem = 0; }, u"drop table oc_language",
              ShopMode::OpenCart, {}, {u"oc_language"_s}},
    CheckCase{"ShopWithoutLanguagesInWordPress", [](Settings &) {}, u"drop table oc_language", ShopMode::WordPress,
              {}, {}},
    CheckCase{"ShopWithoutStatuses", [](Settings &s) { s.situacaofinalizado = 4; s.enviadoexterno = 99; },
              u"drop table oc_order_status", ShopMode::OpenCart, {}, {u"oc_order_status"_s}},
    CheckCase{"ShopWithoutStatusesStillRefusesZero", [](Settings &s) { s.situacaofinalizado = 0; },
              u"drop table oc_order_status", ShopMode::OpenCart, {u"SITUACAOFINALIZADO"_s}, {u"oc_order_status"_s}},
    CheckCase{"ShopWithoutEither", [](Settings &) {}, u"drop table oc_language; drop table oc_order_status",
              ShopMode::OpenCart, {}, {u"oc_language"_s, u"oc_order_status"_s}}),
    [](const auto &info) { return std::string{info.param.name}; });
// clang-format on

// The window's two "Teste" buttons name the harmful settings of their own database and fail; with
// settings that do no harm they say only that the link is good.
TEST_F(HarmfulSettingsTest, TheConnectionTestsNameTheHarmfulSettingsOfTheirDatabase)
{
    const ConnectionTestResult erpOk = testErpConnection(cad, settings);
    EXPECT_TRUE(erpOk.ok) << erpOk.message.toStdString();
    EXPECT_EQ(erpOk.message.count(u'\n'), 1) << erpOk.message.toStdString();
    const ConnectionTestResult shopOk = testShopConnection(cad, settings);
    EXPECT_TRUE(shopOk.ok) << shopOk.message.toStdString();
    EXPECT_EQ(shopOk.message.count(u'\n'), 1) << shopOk.message.toStdString();

    settings.tabela = 0;
    settings.situacaofinalizado = 0;
    const ConnectionTestResult erp = testErpConnection(cad, settings);
    EXPECT_FALSE(erp.ok);
    EXPECT_TRUE(erp.message.startsWith(u"Conexão INTERNA ok!\n"_s)) << erp.message.toStdString();
    EXPECT_TRUE(erp.message.endsWith(u"\nTABELA=0: a tabela de preços 0 não tem nenhum preço no ERP (items_tabela); o "
                                     "envio de produtos à loja fica retido até TABELA ser corrigida"_s))
        << erp.message.toStdString();
    const ConnectionTestResult shop = testShopConnection(cad, settings);
    EXPECT_FALSE(shop.ok);
    EXPECT_TRUE(shop.message.startsWith(u"Conexão EXTERNA ok!\n"_s)) << shop.message.toStdString();
    EXPECT_TRUE(
        shop.message.contains(u"\nSITUACAOFINALIZADO=0: a situação 0 é a de pedido não concluído do OpenCart"_s))
        << shop.message.toStdString();
    EXPECT_FALSE(shop.message.contains(u"TABELA"_s)) << "each button checks its own database";
}

namespace {

struct HoldCase
{
    const char *name;
    std::function<void(Settings &)> set;
    const char16_t *erpSql; ///< run on the ERP before the run; empty: nothing
    const char *key;
    QList<RunStep> failedSteps;
    bool productSent;
    bool groupSent;
    bool statusPushed;
};

class HarmfulSettingsHoldTest : public HarmfulSettingsTest, public ::testing::WithParamInterface<HoldCase>
{};

} // namespace

// Work waits in every phase (addPendingWork). A harmful setting holds only what it would harm: the
// run counts as failed and names the key once, the other phases go on, and orders keep coming in.
TEST_P(HarmfulSettingsHoldTest, AHarmfulSettingHoldsOnlyWhatItWouldHarm)
{
    const HoldCase &c = GetParam();
    addPendingWork();
    // Product 100 went up before, and Maria's order names it; the change waiting is its price.
    shopExec(u"insert into oc_product (product_id, produto) values (100, 100)"_s);
    settings.situacaofinalizado = 5;
    c.set(settings);
    if (const QString sql = QString::fromUtf16(c.erpSql); !sql.isEmpty())
        erp.exec(sql);

    sync.requestRun();
    syncTimer.stop();

    EXPECT_TRUE(sync.lastRunFailed());
    EXPECT_EQ(sync.lastSummary().failedSteps, c.failedSteps);
    EXPECT_FALSE(sync.lastSummary().stoppedAt.has_value()) << "the other phases go on";
    const QString key = QString::fromLatin1(c.key);
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao like '%1=%%'"_s.arg(key)), u"1"_s);
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_manufacturer where marca = 1"_s), u"1"_s) << "brands go on";
    EXPECT_EQ(shop.scalar(u"select price from oc_product where product_id = 100"_s),
              c.productSent ? u"19.9000"_s : u"0.0000"_s);
    EXPECT_EQ(erp.scalar(u"select sincronizado from produto where codigo = 100"_s), c.productSent ? u"S"_s : u"N"_s);
    EXPECT_EQ(shop.scalar(u"select count(*) > 0 from oc_category_description where grupo = 3"_s),
              c.groupSent ? u"1"_s : u"0"_s);
    EXPECT_EQ(shop.scalar(u"select order_status_id from oc_order where order_id = 800"_s),
              c.statusPushed ? u"5"_s : u"1"_s);
    EXPECT_EQ(erp.scalar(u"select sincronizado from pedido where codigo = 500"_s), c.statusPushed ? u"1"_s : u"0"_s)
        << "a held status stays due";
    if (key != u"LINGUAGEM") { // the import reads the orders of that language only
        EXPECT_EQ(sync.lastSummary().ordersImported, 1) << "orders keep coming in";
        EXPECT_EQ(shop.scalar(u"select sincronizado from oc_order where order_id = 900"_s), u"S"_s);
    }

    // Put right, the next run does what was held, and fails no more.
    settings.tabela = 1;
    settings.linguagem = 1;
    settings.situacaofinalizado = 5;
    settings.enviadoexterno = 3;
    sync.requestRun();
    syncTimer.stop();
    EXPECT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    EXPECT_EQ(shop.scalar(u"select price from oc_product where product_id = 100"_s), u"19.9000"_s);
    EXPECT_EQ(erp.scalar(u"select sincronizado from pedido where codigo = 500"_s), u"1"_s);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, HarmfulSettingsHoldTest, ::testing::Values(
    HoldCase{"PriceTableWithoutPrices", [](Settings &s) { s.tabela = 9; }, u"", "TABELA",
             {RunStep::Products}, false, true, true},
    HoldCase{"LanguageDisabled", [](Settings &s) { s.linguagem = 2; }, u"", "LINGUAGEM",
             {RunStep::Groups, RunStep::Subgroups, RunStep::Units, RunStep::Products}, false, false, true},
    HoldCase{"FinishedStatusZero", [](Settings &s) { s.situacaofinalizado = 0; }, u"", "SITUACAOFINALIZADO",
             {RunStep::StatusPush}, true, true, false},
    HoldCase{"SentStatusUnknown", [](Settings &s) { s.enviadoexterno = 99; },
             u"update pedido set situacao_pedido = 2 where codigo = 500", "SITUACAOENVIADOEXT",
             {RunStep::StatusPush}, true, true, false}),
    [](const auto &info) { return std::string{info.param.name}; });
// clang-format on

// The settings are checked against the databases once per process and again when they change,
// and only by a run that has something they would harm: an idle run asks nothing, and a second run
// with the same settings does not ask again, even once the database would answer otherwise.
TEST_F(HarmfulSettingsTest, TheCheckIsMadeOncePerProcessAndAgainWhenTheSettingsChange)
{
    settings.tabela = 9;
    const auto told = [this] {
        return erp.scalar(u"select count(*) from log_monitor where descricao like 'TABELA=%%'"_s).toInt();
    };

    sync.requestRun();
    syncTimer.stop();
    EXPECT_FALSE(sync.lastRunFailed()) << "nothing to send: nothing harmed, nothing asked";
    EXPECT_EQ(told(), 0);

    erp.exec(u"insert into grupo (codigo, descricao, sincronizado) values (3, 'Grupo', 'N');"
             "insert into subgrupo (codigo, grupo, descricao, sincronizado) values (7, 3, 'Subgrupo', 'N');"
             "insert into produto (codigo, nome, data, grupo, subgrupo, mostrarnainternet, ativo, sincronizado) "
             "values (100, 'P', '2026-01-15', 3, 7, 'S', 'S', 'N')"_s);
    sync.requestRun();
    syncTimer.stop();
    EXPECT_TRUE(sync.lastRunFailed());
    EXPECT_EQ(told(), 1);

    // The database would answer otherwise now; the same settings are not checked again.
    erp.exec(u"insert into items_tabela (produto, tabela, valor, sincronizado) values (100, 9, 5, 'N')"_s);
    const quint64 erp0 = cad.con.statementCount();
    sync.requestRun();
    syncTimer.stop();
    const quint64 held = cad.con.statementCount() - erp0;
    EXPECT_TRUE(sync.lastRunFailed());
    EXPECT_EQ(told(), 1) << "said once";
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_product"_s), u"0"_s);

    // Another value is checked: price table 1 has a price, and the product goes.
    settings.tabela = 1;
    sync.requestRun();
    syncTimer.stop();
    EXPECT_FALSE(sync.lastRunFailed()) << sync.lastSummary().text().toStdString();
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_product"_s), u"1"_s);

    // Back to 9, checked again: it has a price now.
    settings.tabela = 9;
    erp.exec(u"update produto set sincronizado = 'N'"_s);
    const quint64 erp1 = cad.con.statementCount();
    sync.requestRun();
    syncTimer.stop();
    EXPECT_FALSE(sync.lastRunFailed()) << sync.lastSummary().text().toStdString();
    EXPECT_GT(cad.con.statementCount() - erp1, held) << "this run checked, and sent";
    EXPECT_EQ(told(), 1);
}
