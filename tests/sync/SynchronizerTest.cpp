// A whole run's frame: when it runs, what stops it and what it tells.
#include "OtherSession.h"
#include "SyncFixture.h"

#include "data/ChangePlan.h"
#include "sync/LogBook.h"
#include "sync/run/RunMemory.h"
#include "sync/servers/ConnectionSetup.h"
#include "sync/servers/NamedLock.h"
#include "sync/servers/RunLocks.h"

#include <QHash>

#include <QTimer>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

using RunFrameTest = SyncFixture;

int logRows(const TestDatabase &db)
{
    return db.scalar(u"select count(*) from log_monitor"_s).toInt();
}

} // namespace

TEST_F(RunFrameTest, NothingHappensWithMonitoringOffOrNoModeSelected)
{
    settings.monitoring = false;
    sync.requestRun();
    settings.monitoring = true;
    settings.shopMode = ShopMode::None;
    sync.requestRun();
    EXPECT_TRUE(view.statuses.isEmpty());
    EXPECT_TRUE(view.labels.isEmpty());
    EXPECT_FALSE(syncTimer.isActive());
    EXPECT_FALSE(cad.con.isOpen());
}

TEST_F(RunFrameTest, OpenCartWithAnEmptyRequiredSettingEndsSilentlyAndRestartsTheTimer)
{
    for (QString *field : {&settings.shop.host, &settings.shop.database, &settings.erp.database}) {
        const QString kept = *field;
        *field = QString{};
        sync.requestRun();
        EXPECT_TRUE(view.statuses.isEmpty());
        EXPECT_TRUE(syncTimer.isActive());
        EXPECT_FALSE(cad.con.isOpen()) << "no connection is attempted";
        syncTimer.stop();
        *field = kept;
    }
    EXPECT_EQ(logRows(erp), 0);
}

TEST_F(RunFrameTest, BadPortIsAConnectionErrorAndNoPhaseRuns)
{
    settings.shop.port = u"33x6"_s;
    sync.requestRun();
    ASSERT_EQ(view.statuses.size(), 1);
    EXPECT_EQ(view.statuses[0].message, u"Erro ao conectar com a base. Erro: '33x6' is not a valid integer value"_s);
    EXPECT_EQ(view.statuses[0].label, QString{});
    EXPECT_TRUE(view.statuses[0].balloon);
    EXPECT_EQ(erp.scalar(u"select descricao from log_monitor"_s), u"'33x6' is not a valid integer value"_s);
    EXPECT_TRUE(syncTimer.isActive());
    EXPECT_TRUE(sync.lastRunFailed());
}

TEST_F(RunFrameTest, LinkTimeoutsAreWholeSecondsAndAnEmptySettingTakesTheDefault)
{
    EXPECT_EQ(linkTimeouts(settings), (LinkTimeouts{10, 60, 60}));
    settings.tempoconexao = u"3"_s;
    settings.tempoleitura = u" 45 "_s;
    settings.tempoescrita = QString{};
    EXPECT_EQ(linkTimeouts(settings), (LinkTimeouts{3, 45, 60}));
    sync.requestRun();
    EXPECT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    EXPECT_EQ(cad.con.timeouts(), (LinkTimeouts{3, 45, 60}));
    EXPECT_EQ(cad.con_externo.timeouts(), (LinkTimeouts{3, 45, 60}));

    for (const QString &bad : {u"0"_s, u"-5"_s, u"1.5"_s, u"dez"_s}) {
        settings.tempoescrita = bad;
        view.statuses.clear();
        sync.requestRun();
        EXPECT_EQ(view.balloons().value(0), u"Erro ao conectar com a base. Erro: TEMPO_ESCRITA deve ser um número "
                                            "inteiro de segundos maior que zero: '%1'"_s.arg(bad));
        EXPECT_EQ(view.balloons().size(), 1) << "no phase ran";
    }
}

TEST_F(RunFrameTest, ErpDownStillShowsTheErrorWhenTheLogCannotBeWritten)
{
    settings.erp.password = u"wrong password"_s;
    sync.requestRun(); // must not throw although the log row cannot be written
    ASSERT_EQ(view.balloons().size(), 1);
    EXPECT_TRUE(view.balloons()[0].startsWith(u"Erro ao conectar com a base. Erro: ERP (HOST_I, PORTA_I, USUARIO_I, "
                                              "SENHA_I): Access denied"_s));
    EXPECT_TRUE(syncTimer.isActive());
}

TEST_F(RunFrameTest, OpenCartPhaseErrorEndsTheRunWordPressGoesOn)
{
    // Price table 1 has prices: no harmful setting is logged beside the error.
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca A', 'N');"
             "insert into grupo (codigo, descricao, sincronizado) values (1, 'Grupo A', 'N');"
             "insert into items_tabela (produto, tabela, valor, sincronizado) values (1, 1, 10, 'S')"_s);
    shop.exec(u"drop table oc_category_to_layout"_s);

    sync.requestRun();
    const QString groupError = view.balloons().value(0);
    EXPECT_TRUE(groupError.startsWith(u"Erro ao enviar grupos. Erro: "_s)) << groupError.toStdString();
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s) << "brands went before the error";
    EXPECT_EQ(erp.scalar(u"select descricao from log_monitor"_s),
              groupError.mid(u"Erro ao enviar grupos. Erro: "_s.size()));
    EXPECT_FALSE(view.messages().contains(u"Enviando subgrupos..."_s));
    EXPECT_FALSE(view.messages().contains(u"Sincronização de dados concluida!"_s));
    EXPECT_TRUE(syncTimer.isActive());

    view.statuses.clear();
    syncTimer.stop();
    useWordPress();
    sync.requestRun();
    EXPECT_TRUE(view.balloons().value(0).startsWith(u"Erro ao enviar grupos. Erro: "_s));
    for (const QString &later : {u"Enviando subgrupos..."_s, u"Enviando unidades..."_s, u"Enviando produtos..."_s,
                                 u"Recebendo clientes..."_s, u"Atualizando situações de pedidos"_s})
        EXPECT_TRUE(view.messages().contains(later)) << later.toStdString();
    EXPECT_EQ(view.statuses.last().message, u"Atualização de situações concluida!"_s);
    EXPECT_EQ(view.statuses.last().label, u"ATUALIZAÇÃO DE SITUAÇÃO CONCLUIDA"_s);
    EXPECT_FALSE(syncTimer.isActive()) << "WordPress mode leaves the timer alone";
}

TEST_F(RunFrameTest, CleanOpenCartRunShowsItsMessagesInOrderAndRestartsAStoppedTimer)
{
    syncTimer.stop(); // "Parar timer" before a manual run
    sync.requestRun();
    EXPECT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    EXPECT_EQ(view.labels.value(0), settings.shop.host);
    const QStringList expected{u"Enviando marcas..."_s,       u"Enviando grupos..."_s,
                               u"Enviando subgrupos..."_s,    u"Enviando unidades..."_s,
                               u"Enviando produtos..."_s,     u"Recebendo clientes..."_s,
                               u"Sincronização concluida!"_s, u"Sincronização de dados concluida!"_s};
    EXPECT_EQ(view.messages(), expected);
    EXPECT_EQ(view.statuses.last().label, u"SINCRONIZAÇÃO CONCLUIDA"_s);
    EXPECT_EQ(view.maximum, 0) << "empty lists give a progress maximum of 0";
    EXPECT_TRUE(syncTimer.isActive());
    EXPECT_TRUE(sync.lastSummary().idle());
    EXPECT_EQ(logRows(erp), 0) << "no error row, and a run that did nothing leaves no summary row";

    // A run that does something keeps its summary row.
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N')"_s);
    sync.requestRun();
    EXPECT_EQ(logRows(erp), 1);
    EXPECT_EQ(erp.scalar(u"select descricao from log_monitor"_s), sync.lastSummary().text());
}

TEST_F(RunFrameTest, AStartRequestDuringARunIsIgnored)
{
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N'), (2, 'B', 'N')"_s);
    int nested = 0;
    view.onYield = [&] {
        ++nested;
        sync.requestRun(); // a click or a timer tick while the run yields
    };
    sync.requestRun();
    view.onYield = nullptr;
    EXPECT_GT(nested, 0);
    EXPECT_EQ(view.messages().count(u"Enviando marcas..."_s), 1);
    EXPECT_EQ(view.messages().count(u"Sincronização de dados concluida!"_s), 1);
    EXPECT_FALSE(sync.isRunning());
}

// The brands go out in one chunk; the stop comes at the group phase's first yield, between that
// chunk and the next.
TEST_F(RunFrameTest, StopRequestEndsTheRunBetweenChunksWithoutAnErrorReport)
{
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N'), (2, 'B', 'N');"
             "insert into grupo (codigo, descricao, sincronizado) values (3, 'C', 'N')"_s);
    view.onYield = [&] {
        if (view.statuses.last().message == u"Enviando grupos..."_s)
            throw StopRequested{};
    };
    EXPECT_THROW(sync.requestRun(), StopRequested);
    EXPECT_TRUE(view.balloons().isEmpty());
    EXPECT_EQ(erp.scalar(u"select group_concat(sincronizado order by codigo) from marca"_s), u"S,S"_s);
    EXPECT_EQ(erp.scalar(u"select sincronizado from grupo"_s), u"N"_s);
    EXPECT_TRUE(syncTimer.isActive());
    EXPECT_FALSE(sync.isRunning());
}

TEST_F(RunFrameTest, AYieldInsideATransactionLetsNoWindowEventRun)
{
    RunContext &run = context();
    for (Connection *link : {&cad.con, &cad.con_externo}) {
        Transaction transaction{*link};
        EXPECT_THROW(run.yield(), Error) << link->name().toStdString();
    }
    EXPECT_EQ(view.yields, 0);
    run.yield();
    EXPECT_EQ(view.yields, 1) << "outside a transaction the window gets its turn";
}

// The window's connection tests and log buttons reach the links the run holds; the core refuses
// them during a run, whatever front end asks.
TEST_F(RunFrameTest, WhatWouldCloseOrReopenALinkIsRefusedDuringARun)
{
    // Price table 1 has prices: the connection test after the run names no harmful setting.
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'N'), (2, 'B', 'N');"
             "insert into items_tabela (produto, tabela, valor, sincronizado) values (1, 1, 10, 'S')"_s);
    log.gravalog(u"antes"_s);
    LogBook book{cad, sync};
    book.reload();
    QList<ConnectionTestResult> tests;
    view.onYield = [&] {
        tests << core.testErpConnection() << core.testShopConnection();
        EXPECT_THROW(book.deleteAll(), RunInProgress);
        EXPECT_THROW(book.reload(), RunInProgress);
        EXPECT_FALSE(book.refreshDue());
        book.refresh();
        EXPECT_FALSE(book.qlog().isOpen()) << "the refresh waits for the end of the run";
    };
    sync.requestRun();
    view.onYield = nullptr;

    EXPECT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    ASSERT_FALSE(tests.isEmpty());
    for (const ConnectionTestResult &test : std::as_const(tests)) {
        EXPECT_FALSE(test.ok);
        EXPECT_EQ(test.message, u"Há uma sincronização em andamento. Aguarde o término e tente novamente."_s);
    }
    EXPECT_EQ(erp.scalar(u"select group_concat(sincronizado) from marca"_s), u"S,S"_s);
    EXPECT_EQ(logRows(erp), 2) << "the row from before and the run's summary";

    // Once the run is over, all of it works again.
    EXPECT_TRUE(book.refreshDue());
    book.refresh();
    EXPECT_EQ(book.qlog().rowCount(), 2);
    EXPECT_TRUE(core.testErpConnection().ok);
    book.deleteAll();
    EXPECT_EQ(logRows(erp), 0);
}

// A run with nothing to do is what a timed run mostly is, and over a remote shop link each
// statement is a round trip: the count per database may only go down. Handled rows from earlier
// runs stay behind (synced catalogue, imported customer and order, an ERP order not yet due for a
// status push), so the lists are empty because of their flags, not because the tables are.
TEST_F(RunFrameTest, AnIdleRunSendsSixStatementsToTheErpAndThreeToTheShop)
{
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'A', 'S');"
             "insert into unidade (codigo, descricao, sincronizado) values (1, 'UN', 'S');"
             "insert into grupo (codigo, descricao, sincronizado) values (1, 'G', 'S');"
             "insert into subgrupo (codigo, grupo, descricao, sincronizado) values (1, 1, 'S', 'S');"
             "insert into produto (codigo, nome, sincronizado) values (1, 'P', 'S');"
             "insert into items_tabela (produto, tabela, valor, sincronizado) values (1, 1, 10, 'S');"
             "insert into pedido (codigo, id_integracao, orcamento, usuario, empresa, tipomovimento, status, "
             "sincronizado) values (1, 900, 900, 1, 1, 1, 'A', 0)"_s);
    shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"
              "insert into oc_customer (customer_id, language_id, firstname, sincronizado) values (41, 1, 'C', 'S');"
              "insert into oc_order (order_id, customer_id, language_id, sincronizado) values (900, 41, 1, 'S')"_s);

    struct Case
    {
        const char *name;
        ShopMode mode;
        bool portable;
        quint64 erpStatements;
        quint64 shopStatements;
    };
    // ERP: the run's lock taken and released, parameters row, one check of the five catalogue
    // lists, the status push's list and the summary row of the activity log; shop: the shop lock
    // (given back by closing the link), the customer and order lists.
    const Case cases[] = {
        {"OpenCart", ShopMode::OpenCart, false, 6, 3},
        {"OpenCart, as to a MySQL server", ShopMode::OpenCart, true, 6, 3},
        {"WordPress", ShopMode::WordPress, false, 6, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.shopMode = c.mode;
        cad.con.setPortable(c.portable);
        cad.con_externo.setPortable(c.portable);
        const quint64 erp0 = cad.con.statementCount();
        const quint64 shop0 = cad.con_externo.statementCount();
        const quint64 erpConnects0 = cad.con.connectCount();
        const quint64 shopConnects0 = cad.con_externo.connectCount();
        sync.requestRun();
        ASSERT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
        EXPECT_LE(cad.con.statementCount() - erp0, c.erpStatements);
        EXPECT_LE(cad.con_externo.statementCount() - shop0, c.shopStatements);
        EXPECT_LE(cad.con.statementCount() - erp0 + cad.con_externo.statementCount() - shop0, 12u);
        EXPECT_EQ(cad.con.connectCount() - erpConnects0, 1u);
        EXPECT_LE(cad.con_externo.connectCount() - shopConnects0, 1u);
        syncTimer.stop();
    }
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido where sincronizado = 0"_s), u"1"_s);
}

// A database without the indexes the runs expect is told in the activity log in one line that
// counts them and points to --status and the index files, never a line per column that would bury
// the run's own errors: once per settings file and count, shared across processes through the
// local store, and only by a run that had something to do, so that an idle run stays at its
// statements and leaves the log alone.
TEST_F(RunFrameTest, MissingIndexesAreOneLineOncePerSettingsFileAndNeverByAnIdleRun)
{
    class SharedMemory : public RunMemory
    {
    public:
        QString recall(const QString &name) override { return texts.value(name); }
        void remember(const QString &name, const QString &text) override { texts[name] = text; }
        QHash<QString, QString> texts;
    } memory;
    sync.setMemory(&memory);
    erp.exec(u"drop index marca_sincronizado on marca; drop index cliente_cpf on cliente"_s);
    shop.exec(u"drop index oc_order_sincronizado on oc_order"_s);
    const auto lines = [this] {
        return erp.rows(u"select descricao from log_monitor where descricao like '%%índice%%' order by codigo"_s);
    };
    const QString three =
        u"Faltam 3 índices recomendados (2 no banco do ERP, 1 no da loja): as sincronizações leem tabelas inteiras "
        "para achar o que procuram. O --status lista cada um com o comando que o cria; db/erp-indexes.sql e "
        "db/shop-indexes.sql criam todos"_s;

    const quint64 erp0 = cad.con.statementCount();
    const quint64 shop0 = cad.con_externo.statementCount();
    sync.requestRun();
    ASSERT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    EXPECT_TRUE(sync.lastSummary().idle());
    EXPECT_LE(cad.con.statementCount() - erp0, 6u);
    EXPECT_LE(cad.con_externo.statementCount() - shop0, 3u);
    EXPECT_EQ(logRows(erp), 0) << "an idle run neither checks nor warns";

    for (int brand = 1; brand <= 2; ++brand) {
        SCOPED_TRACE(brand);
        erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (%1, 'M', 'N')"_s.arg(brand));
        syncTimer.stop();
        sync.requestRun();
        ASSERT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
        EXPECT_EQ(lines(), QStringList{three}) << "the second run, as another process would, finds it remembered";
    }

    // An index added and lost again changes the count, which is told each time.
    erp.exec(u"create index marca_sincronizado on marca (sincronizado)"_s);
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (3, 'M', 'N')"_s);
    syncTimer.stop();
    sync.requestRun();
    erp.exec(u"drop index marca_sincronizado on marca; insert into marca (codigo, descricao, sincronizado) "
             "values (4, 'M', 'N')"_s);
    syncTimer.stop();
    sync.requestRun();
    const QStringList told = lines();
    ASSERT_EQ(told.size(), 3) << told.join(u'\n').toStdString();
    EXPECT_EQ(told[0], three);
    EXPECT_TRUE(told[1].startsWith(u"Faltam 2 índices recomendados (1 no banco do ERP, 1 no da loja): "_s))
        << told[1].toStdString();
    EXPECT_EQ(told[2], three);
}

// Over a remote shop link each new link costs several round trips and prepares its statements
// anew: a run with work in every catalogue phase and waiting customers and orders keeps one shop
// link from its first statement to its end, and holds none after it.
TEST_F(RunFrameTest, ABusyRunKeepsOneShopLinkAndClosesItAtItsEnd)
{
    erp.exec(u"insert into parametros (empresa, cidade) values (1, 'Curitiba');"
             "insert into marca (codigo, descricao, sincronizado) values (4, 'Marca', 'N');"
             "insert into unidade (codigo, descricao, sincronizado) values (5, 'Caixa', 'N');"
             "insert into grupo (codigo, descricao, sincronizado) values (6, 'Grupo', 'N');"
             "insert into subgrupo (codigo, grupo, descricao, sincronizado) values (7, 6, 'Sub', 'N');"
             "insert into produto (codigo, nome, data, grupo, subgrupo, marca, unidade, mostrarnainternet, ativo, "
             "sincronizado) values (100, 'P', '2026-01-15', 6, 7, 4, 5, 'S', 'S', 'N');"
             "insert into items_tabela (produto, tabela, valor, sincronizado) values (100, 1, 10, 'N')"_s);
    for (const ShopMode mode : {ShopMode::OpenCart, ShopMode::WordPress}) {
        SCOPED_TRACE(mode == ShopMode::OpenCart ? "OpenCart" : "WordPress");
        settings.shopMode = mode;
        erp.exec(u"update marca set sincronizado = 'N'; update unidade set sincronizado = 'N';"
                 "update grupo set sincronizado = 'N'; update subgrupo set sincronizado = 'N';"
                 "update produto set sincronizado = 'N'"_s);
        const quint64 connects = cad.con_externo.connectCount();
        sync.requestRun();
        ASSERT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
        EXPECT_EQ(shop.scalar(u"select count(*) from oc_product where product_id = 100"_s), u"1"_s);
        EXPECT_EQ(cad.con_externo.connectCount() - connects, 1u);
        EXPECT_FALSE(cad.con_externo.isOpen());
        syncTimer.stop();
    }
}

// The check that spares an idle run the catalogue lists skips only lists that hold nothing: a run
// where one list alone holds a row handles it, whichever list it is (a product counts as flagged
// when only its price is).
TEST_F(RunFrameTest, ACatalogueListWithARowIsReadWhateverTheOthersHold)
{
    erp.exec(u"insert into parametros (empresa) values (1);"
             "insert into produto (codigo, nome, data, grupo, subgrupo, marca, unidade, mostrarnainternet, ativo, "
             "sincronizado) values (100, 'P', '2026-01-15', 6, 7, 4, 5, 'S', 'S', 'S');"
             "insert into items_tabela (produto, tabela, valor, sincronizado) values (100, 1, 10, 'S')"_s);
    struct Case
    {
        const char *name;
        const char *flag;  ///< sets one row to "N"
        const char *check; ///< a shop row that the run writes for it
    };
    const Case cases[] = {
        {"brand", "insert into marca (codigo, descricao, sincronizado) values (4, 'Marca', 'N')",
         "select count(*) from oc_manufacturer where manufacturer_id = 4"},
        {"unit", "insert into unidade (codigo, descricao, sincronizado) values (5, 'Caixa', 'N')",
         "select count(*) from oc_weight_class_description where weight_class_id = 5"},
        {"group", "insert into grupo (codigo, descricao, sincronizado) values (6, 'Grupo', 'N')",
         "select count(*) from oc_category where category_id = 6"},
        {"subgroup", "insert into subgrupo (codigo, grupo, descricao, sincronizado) values (7, 6, 'Sub', 'N')",
         "select count(*) from oc_category_description where subgrupo = 7"},
        {"price only", "update items_tabela set valor = 12.5, sincronizado = 'N' where produto = 100",
         "select count(*) from oc_product where product_id = 100 and price = 12.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        erp.exec(QString::fromUtf8(c.flag));
        sync.requestRun();
        ASSERT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
        EXPECT_EQ(shop.scalar(QString::fromUtf8(c.check)), u"1"_s);
        syncTimer.stop();
    }
}

// A catalogue list the server cannot read fails in its own phase, as without the check that reads
// all five at once: the phases before it do their work.
TEST_F(RunFrameTest, AnUnreadableCatalogueListFailsInItsOwnPhase)
{
    // Price table 1 has prices: the product phase is not held, and reads its list.
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (4, 'Marca', 'N');"
             "insert into items_tabela (produto, tabela, valor, sincronizado) values (1, 1, 10, 'S');"
             "drop table est_items"_s);
    sync.requestRun();
    EXPECT_TRUE(sync.lastRunFailed());
    EXPECT_TRUE(view.balloons().value(0).startsWith(u"Erro no envio de produtos: "_s))
        << view.balloons().join(u'\n').toStdString();
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_manufacturer where manufacturer_id = 4"_s), u"1"_s);
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca where codigo = 4"_s), u"S"_s);
}

// Two runs at once would double customers and orders: a run starts only with the lock of its ERP
// database and company and the lock of its shop database (settings files that share a shop but
// not an ERP meet on the latter), and a run that finds either taken touches nothing and says so
// once per stretch of such starts. The dry run takes them too.
TEST_F(RunFrameTest, ARunFindingTheLockTakenSkipsAndSaysSoOnce)
{
    erp.exec(u"insert into parametros (empresa) values (1)"_s);
    const QString busy = u"sincronização já em andamento"_s;
    const QString locks[] = {NamedLock::erpName(settings.erp.database, settings.empresa),
                             NamedLock::shopName(settings.shop.database)};
    for (const QString &name : locks) {
        SCOPED_TRACE(name.toStdString());
        erp.exec(u"delete from log_monitor; delete from marca;"
                 "insert into marca (codigo, descricao, sincronizado) values (4, 'Marca', 'N')"_s);
        shop.exec(u"delete from oc_manufacturer"_s);
        view.summaries.clear();
        OtherSession other{erp};
        ASSERT_TRUE(other.take(name));

        for (ShopMode mode : {ShopMode::OpenCart, ShopMode::WordPress, ShopMode::OpenCart}) {
            settings.shopMode = mode;
            sync.requestRun();
            syncTimer.stop();
            EXPECT_TRUE(sync.lastRunSkipped());
            EXPECT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
        }
        ChangePlan plan;
        core.setDryRun(&plan);
        sync.requestRun();
        core.setDryRun(nullptr);
        syncTimer.stop();
        EXPECT_TRUE(sync.lastRunSkipped()) << "a dry run takes the locks too";
        EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"N"_s);
        EXPECT_EQ(shop.scalar(u"select count(*) from oc_manufacturer"_s), u"0"_s);
        EXPECT_FALSE(cad.con_externo.isOpen()) << "no shop link is kept";
        EXPECT_TRUE(view.summaries.isEmpty());
        EXPECT_EQ(erp.rows(u"select descricao from log_monitor"_s), QStringList{busy});

        // Once the other run is over, the next start runs; a later stretch of skips is logged again.
        other.give(name);
        sync.requestRun();
        syncTimer.stop();
        EXPECT_FALSE(sync.lastRunSkipped());
        EXPECT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
        EXPECT_EQ(erp.scalar(u"select sincronizado from marca"_s), u"S"_s);
        // The shop lock goes with the shop link's session, which the server ends a moment after the
        // run closed the link: a busy server may not have ended it yet, so the other session waits.
        EXPECT_TRUE(other.take(name, 10)) << "the run gave its locks back, though its ERP link stays open";
        sync.requestRun();
        syncTimer.stop();
        EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao = 'sincronização já em andamento'"_s),
                  u"2"_s);
        // A run that goes through ends the stretch.
        other.give(name);
        sync.requestRun();
        syncTimer.stop();
        EXPECT_FALSE(sync.lastRunSkipped());
    }
}

// The shortest read timeout the settings take (TEMPO_LEITURA=1) still makes a lock held elsewhere a
// skip: the wait for it stays below the read timeout, which would otherwise end the run as a lost
// link and count it as a failure.
TEST_F(RunFrameTest, ALockHeldElsewhereIsASkipUnderTheShortestReadTimeout)
{
    erp.exec(u"insert into parametros (empresa) values (1)"_s);
    settings.tempoleitura = u"1"_s;
    for (const QString &name :
         {NamedLock::erpName(settings.erp.database, settings.empresa), NamedLock::shopName(settings.shop.database)}) {
        SCOPED_TRACE(name.toStdString());
        OtherSession other{erp};
        ASSERT_TRUE(other.take(name));
        sync.requestRun();
        syncTimer.stop();
        EXPECT_TRUE(sync.lastRunSkipped());
        EXPECT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
        EXPECT_FALSE(cad.con.isLost());

        other.give(name);
        sync.requestRun();
        syncTimer.stop();
        EXPECT_FALSE(sync.lastRunSkipped());
        EXPECT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    }
}

TEST(NamedLockName, HoldsDatabaseAndCompanyWithinSixtyFourCharacters)
{
    const QString longName(64, u'b');
    EXPECT_EQ(NamedLock::erpName(u"erp"_s, 1), u"vitrana:erp:1"_s);
    EXPECT_NE(NamedLock::erpName(u"erp"_s, 1), NamedLock::erpName(u"erp"_s, 2));
    for (const QString &database : {longName, longName + u'x', u"ção"_s.repeated(20)}) {
        EXPECT_LE(NamedLock::erpName(database, 12).toUtf8().size(), 64) << database.toStdString();
        EXPECT_NE(NamedLock::erpName(database, 12), NamedLock::erpName(database, 13));
    }
    EXPECT_NE(NamedLock::erpName(longName, 1), NamedLock::erpName(longName + u'x', 1));
    EXPECT_EQ(NamedLock::shopName(u"loja"_s), u"vitrana-loja:loja"_s);
    EXPECT_NE(NamedLock::shopName(u"erp"_s), NamedLock::erpName(u"erp"_s, 1)) << "an ERP and a shop on one server";
    EXPECT_LE(NamedLock::shopName(longName).toUtf8().size(), 64);
    EXPECT_NE(NamedLock::shopName(longName), NamedLock::shopName(longName + u'x'));
}

// Some servers compare lock names without case, others as they are. Where the server folds
// database names (lower_case_table_names 1 or 2) `Loja` and `loja` are one database and share one
// lock name; where it tells them apart (0) their names differ in more than case. A name without an
// upper-case letter is the one earlier versions use, on either server.
TEST(NamedLockName, DatabasesThatDifferOnlyInCaseShareALockOnlyWhereTheServerFoldsTheirNames)
{
    const auto folded = [](const QString &name) { return name.toLower(); };
    const QString longName = u"Loja"_s + QString(70, u'x');
    const struct
    {
        const char *name;
        QString (*lock)(const QString &database, bool distinctCase);
        QString upper, lower;
    } cases[] = {
        {"shop", [](const QString &d, bool c) { return NamedLock::shopName(d, c); }, u"Loja"_s, u"loja"_s},
        {"ERP", [](const QString &d, bool c) { return NamedLock::erpName(d, 1, c); }, u"ERP"_s, u"erp"_s},
        {"long shop", [](const QString &d, bool c) { return NamedLock::shopName(d, c); }, longName, longName.toLower()},
        {"long ERP", [](const QString &d, bool c) { return NamedLock::erpName(d, 1, c); }, longName,
         longName.toLower()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lock(c.upper, false), c.lock(c.lower, false));
        EXPECT_NE(folded(c.lock(c.upper, true)), folded(c.lock(c.lower, true)));
        EXPECT_EQ(c.lock(c.lower, true), c.lock(c.lower, false));
        for (const bool distinctCase : {false, true})
            EXPECT_LE(c.lock(c.upper, distinctCase).toUtf8().size(), 64);
    }
    EXPECT_EQ(NamedLock::shopName(u"loja"_s, true), u"vitrana-loja:loja"_s);
    EXPECT_EQ(NamedLock::erpName(u"erp"_s, 1, true), u"vitrana:erp:1"_s);
}

// Two settings files on one server whose ERP or shop databases differ only in case: on a server
// that tells the two apart each run takes its own locks at once; on one that folds them they are
// one database and the second run finds it busy.
TEST_F(RunFrameTest, DatabasesTheServerTellsApartByCaseNeverShareALock)
{
    const bool serverFolds = erp.scalar(u"select @@lower_case_table_names"_s) != u"0"_s;
    RecordingView otherView;
    FixedClock otherClock;
    Core other{otherView, otherClock};
    other.settings = settings;
    configureConnections(other.cad, other.settings);
    for (const bool erpSide : {true, false}) {
        SCOPED_TRACE(erpSide ? "ERP" : "shop");
        // The other side's databases differ in more than case, so that only this side can meet.
        Settings upper = settings, lower = settings;
        (erpSide ? upper.erp : upper.shop).database = u"Vitrana_Caixa"_s;
        (erpSide ? lower.erp : lower.shop).database = u"vitrana_caixa"_s;
        (erpSide ? upper.shop : upper.erp).database = u"vitrana_um"_s;
        (erpSide ? lower.shop : lower.erp).database = u"vitrana_dois"_s;
        RunLocks first{cad}, second{other.cad};
        ASSERT_TRUE(first.acquireAll(upper));
        EXPECT_EQ(second.acquireAll(lower), !serverFolds);
        first.releaseAll();
        second.releaseAll();
    }
}

// A run whose ERP or shop link is closed or opened again mid-run has lost its lock with the old
// session: it ends as after a lost link, in either mode, before the next phase.
TEST_F(RunFrameTest, ARunThatLosesItsLockEnds)
{
    erp.exec(u"insert into parametros (empresa) values (1)"_s);
    for (auto [mode, link] :
         {std::pair{ShopMode::OpenCart, &cad.con}, std::pair{ShopMode::WordPress, &cad.con},
          std::pair{ShopMode::OpenCart, &cad.con_externo}, std::pair{ShopMode::WordPress, &cad.con_externo}}) {
        SCOPED_TRACE(mode == ShopMode::OpenCart ? "OpenCart" : "WordPress");
        SCOPED_TRACE(link->caption().toStdString());
        settings.shopMode = mode;
        erp.exec(
            u"delete from marca; delete from grupo; insert into marca (codigo, descricao, sincronizado) values (4, 'Marca', 'N');"
            "insert into grupo (codigo, descricao, sincronizado) values (6, 'Grupo', 'N')"_s);
        view.summaries.clear();
        view.onYield = [this, link] {
            if (view.labels.value(view.labels.size() - 1) == u"MARCA"_s)
                link->close();
        };
        sync.requestRun();
        view.onYield = nullptr;
        syncTimer.stop();
        EXPECT_TRUE(sync.lastRunFailed());
        ASSERT_EQ(view.summaries.size(), 1);
        EXPECT_EQ(view.summaries[0].stoppedAt, std::optional<RunStep>{RunStep::Brands});
        EXPECT_EQ(erp.scalar(u"select sincronizado from grupo"_s), u"N"_s) << "no later phase ran";
        EXPECT_TRUE(view.balloons()
                        .filter(u"Conexão %1 interrompida: a trava da sincronização se perdeu"_s.arg(link->caption()))
                        .size()
                    >= 1)
            << view.balloons().join(u'\n').toStdString();
    }
}
