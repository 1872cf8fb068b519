// The real executable dies in the middle of a run, as kill -9, a power cut or the OOM killer end
// it, and the next run must leave both databases whole: each shop order once in the ERP with its
// items and instalments, no customer twice, the catalogue complete, and every flag true. The
// crash points of the test build put the death at the instants where it hurts most; a seeded soak
// kills at random instants besides; and a shop table locked past the read timeout loses the
// answer of the flag's update while the server still runs it.
#include "ImportFixture.h"

#include "config/ConfigFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <mysql.h>

#include <csignal>
#include <iostream>
#include <random>
#include <tuple>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

/// How one `vitrana --sync` ended.
struct Ending
{
    bool killed{false}; ///< ended by SIGKILL (a crash point, or the test)
    int exitCode{-1};
    QString output;
};

/// Databases with work in every phase, and the real executable run against them.
class CrashWorld : public ImportFixture
{
protected:
    CrashWorld()
    {
        settings.situacaofinalizado = 5;
        erp.exec(u"insert into marca (codigo, descricao) values (1, 'Marca Um'), (2, 'Marca Dois'), (3, 'Três');"
                 "insert into unidade (codigo, descricao) values (1, 'UN'), (2, 'Caixa');"
                 "insert into grupo (codigo, descricao) values (3, 'Ferramentas'), (4, 'Tintas');"
                 "insert into subgrupo (codigo, grupo, descricao) values (7, 3, 'Martelos'), (9, 4, 'Pincéis')"_s);
        for (int codigo = 21; codigo <= 26; ++codigo)
            addProduct(codigo);
        for (int customer = 41; customer <= 44; ++customer)
            addShopCustomer(customer);
        for (int order = 900; order <= 905; ++order)
            addShopOrder(order, order == 905 ? 0 : 41 + order % 4);
        // An order imported by an earlier run that the ERP has finished since: its status goes back.
        addOrder(950, 41);
        shopExec(u"update oc_order set sincronizado = 'S' where order_id = 950;"
                 "insert into oc_order_product (order_id, product_id, name, quantity) values (950, 21, 'item', 1)"_s);
        erp.exec(
            u"insert into pedido set id_integracao = 950, orcamento = 950, status = 'F', usuario = 1, "
            "empresa = 1, tipomovimento = 1, sincronizado = 0, data = '2026-11-20', hora = '14:05:09', condicao = 20;"
            "insert into items_pedido (pedido, item, produto) select codigo, 1, 21 from pedido;"
            "insert into parcelas_pedido (pedido, parcela, valor) select codigo, 1, 0 from pedido"_s);
        writeSettings();
    }

    void addProduct(int codigo)
    {
        erp.exec(u"insert into produto (codigo, nome, data, grupo, subgrupo, marca, unidade, mostrarnainternet, "
                 "ativo, sincronizado) values (%1, 'Produto %1', '2026-01-15', 3, 7, 1, 1, 'S', 'S', 'N');"
                 "insert into items_tabela (produto, tabela, valor, sincronizado) values (%1, 1, %2, 'N')"_s.arg(codigo)
                     .arg(10.5 + codigo));
    }

    void addShopCustomer(int customer)
    {
        // Every fifth one has no CPF, so that it is found again by its shop id.
        addCustomer(customer, u"Cliente"_s, u"Número %1"_s.arg(customer),
                    customer % 5 ? uR"({"3":"410410%1"})"_s.arg(customer, 5, 10, QChar{u'0'}) : u"{}"_s);
        addAddress(customer, u"Rua %1"_s.arg(customer), u"Bairro %1"_s.arg(customer % 3), u"Franca"_s, u"14400000"_s,
                   uR"({"1":"%1"})"_s.arg(customer));
    }

    /// Boleto or a card in three instalments; customer 0 is a guest, whose order makes an ERP
    /// customer of its own (found again by the CPF in the order).
    void addShopOrder(int order, int customer)
    {
        addOrder(order, customer);
        if (customer == 0)
            shopExec(u"update oc_order set firstname = 'Convidado', email = 'c%1@example.com', "
                     "custom_field = '{\"3\":\"9%2\"}', payment_address_1 = 'Rua C', payment_city = 'Franca', "
                     "payment_zone_id = 1 where order_id = %1"_s.arg(order)
                         .arg(order % 7, 10, 10, QChar{u'0'}));
        addTotal(order, u"sub_total"_s, 90);
        addTotal(order, u"shipping"_s, 10);
        addTotal(order, u"total"_s, 100);
        addHistory(order, order % 2 ? u"Forma de pagamento: Boleto Bancário"_s
                                    : u"Forma de pagamento: Cartão de Crédito\r\nParcelado em 3x de R$ 33,33"_s);
        for (int item = 0; item < 1 + order % 3; ++item)
            addItem(order, 21 + (order + item) % 6, 1 + item, 10, 10.0 * (1 + item));
    }

    void writeSettings(const QString &extra = {})
    {
        ConfigFile::write(configPath(), settings);
        if (extra.isEmpty())
            return;
        QFile file{configPath()};
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(extra.toUtf8());
    }

    QString configPath() const { return m_dir.filePath(u"MONITOR.INI"_s); }

    /// Starts `vitrana --sync`, to die at @p crashAt when it names a crash point.
    void start(QProcess &process, const QString &crashAt = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"VITRANA_CRASH_AT"_s);
        if (!crashAt.isEmpty())
            environment.insert(u"VITRANA_CRASH_AT"_s, crashAt);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QString::fromUtf8(VITRANA_EXECUTABLE), {u"--sync"_s, u"--config"_s, configPath()});
        EXPECT_TRUE(process.waitForStarted());
    }

    static Ending ending(QProcess &process)
    {
        EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(60000));
        return {process.exitStatus() == QProcess::CrashExit && process.exitCode() == SIGKILL, process.exitCode(),
                QString::fromUtf8(process.readAll())};
    }

    Ending sync(const QString &crashAt = {})
    {
        QProcess process;
        start(process, crashAt);
        return ending(process);
    }

    /// What every run that ends, after any death, must leave behind.
    void expectWhole() const
    {
        const auto expectNone = [](const TestDatabase &db, const char *what, const QString &sql) {
            EXPECT_EQ(db.rows(sql), QStringList{}) << what;
        };
        const QString s = shop.name();
        const QString e = erp.name();
        expectNone(shop, "shop orders not exactly once in the ERP",
                   u"select o.order_id from oc_order o where (select count(*) from `%1`.pedido p "
                   "where p.id_integracao = o.order_id and p.status <> 'C') <> 1"_s.arg(e));
        expectNone(erp, "ERP orders whose items differ from the shop's",
                   u"select p.id_integracao from pedido p where (select count(*) from items_pedido i "
                   "where i.pedido = p.codigo) <> (select count(*) from `%1`.oc_order_product s "
                   "where s.order_id = p.id_integracao)"_s.arg(s));
        expectNone(erp, "ERP orders whose instalments are missing, doubled or do not add up",
                   u"select p.id_integracao from pedido p where p.id_integracao <> 950 and ((select count(*) from "
                   "parcelas_pedido x where x.pedido = p.codigo) <> greatest(1, (select count(*) from "
                   "items_condicao c where c.condicao = p.condicao)) or abs((select sum(valor) from parcelas_pedido x "
                   "where x.pedido = p.codigo) - p.soma) > 0.001)"_s);
        expectNone(
            erp, "ERP customers doubled",
            u"select cpf from cliente where opcao = 'CLIENTE' and cpf regexp '[0-9]' group by cpf having count(*) > 1 "
            "union all select id_internet from cliente where id_internet > 0 group by id_internet "
            "having count(*) > 1"_s);
        expectNone(shop, "shop customers not flagged, or flagged without their ERP customer",
                   u"select customer_id from oc_customer where sincronizado <> 'S' or customer_id not in "
                   "(select id_internet from `%1`.cliente where id_internet is not null)"_s.arg(e));
        expectNone(shop, "shop orders not flagged", u"select order_id from oc_order where sincronizado <> 'S'"_s);
        for (const auto &[table, shopTable, shopKey] :
             {std::tuple{"marca", "oc_manufacturer", "manufacturer_id"},
              std::tuple{"unidade", "oc_weight_class_description", "weight_class_id"},
              std::tuple{"grupo", "oc_category", "category_id"}, std::tuple{"produto", "oc_product", "product_id"}}) {
            SCOPED_TRACE(table);
            expectNone(erp, "catalogue rows not flagged, or missing from the shop",
                       u"select codigo from %1 where sincronizado <> 'S' or codigo not in (select %2 from `%3`.%4)"_s
                           .arg(QLatin1String(table), QLatin1String(shopKey), s, QLatin1String(shopTable)));
        }
        expectNone(erp, "brands whose shop name is not the ERP's",
                   u"select codigo from marca where descricao not in (select name from `%1`.oc_manufacturer m "
                   "where m.manufacturer_id = marca.codigo)"_s.arg(s));
        expectNone(erp, "prices not flagged, or not the shop's",
                   u"select i.produto from items_tabela i where i.sincronizado <> 'S' or not exists (select 1 from "
                   "`%1`.oc_product p where p.product_id = i.produto and abs(p.price - i.valor) < 0.001)"_s.arg(s));
        expectNone(erp, "ERP orders flagged as pushed whose shop order lacks the status",
                   u"select p.id_integracao from pedido p where p.sincronizado = 1 and not exists (select 1 from "
                   "`%1`.oc_order o where o.order_id = p.id_integracao and o.order_status_id = 5)"_s.arg(s));
        EXPECT_EQ(erp.scalar(u"select sincronizado from pedido where id_integracao = 950"_s), u"1"_s);
    }

private:
    QTemporaryDir m_dir;
};

struct CrashCase
{
    const char *name;
    const char *point; ///< VITRANA_CRASH_AT
};

class CrashPointTest : public CrashWorld, public ::testing::WithParamInterface<CrashCase>
{};

} // namespace

TEST_P(CrashPointTest, NextRunLeavesEverythingWhole)
{
    const Ending crashed = sync(QString::fromLatin1(GetParam().point));
    ASSERT_TRUE(crashed.killed) << "the run never reached the point; it ended with " << crashed.exitCode << ":\n"
                                << crashed.output.toStdString();
    const Ending next = sync();
    EXPECT_FALSE(next.killed);
    EXPECT_EQ(next.exitCode, 0) << next.output.toStdString();
    expectWhole();
}

INSTANTIATE_TEST_SUITE_P(Points, CrashPointTest,
                         ::testing::Values(CrashCase{"BrandChunkWritten", "catalogue.chunk.sent"},
                                           CrashCase{"ProductChunkWritten", "catalogue.chunk.sent@5"},
                                           CrashCase{"ProductsFlaggedPricesNot", "catalogue.chunk.flagged@5"},
                                           CrashCase{"CustomerWritten", "customer.written"},
                                           CrashCase{"CustomerWithoutCpfWritten", "customer.written@4"},
                                           CrashCase{"OrderWritten", "order.written"},
                                           CrashCase{"OrderCommitted", "order.committed"},
                                           CrashCase{"GuestOrderCommitted", "order.committed@6"},
                                           CrashCase{"CustomersFlagged", "customer.flagged"},
                                           CrashCase{"OrderFlagged", "order.flagged"},
                                           CrashCase{"StatusPushed", "status.pushed"}),
                         [](const auto &info) { return std::string{info.param.name}; });

using ChunkFlagCrashTest = CrashWorld;

// The shop flags of a page of orders follow the ERP commits of all of them: a death after the
// last commit leaves every order "N" with its ERP order in, and the next run writes no order
// again, only flags them.
TEST_F(ChunkFlagCrashTest, DeathBeforeThePageFlagsLeavesNAndTheNextRunOnlyFlags)
{
    const Ending crashed = sync(u"order.committed@6"_s);
    ASSERT_TRUE(crashed.killed) << crashed.output.toStdString();
    const QString newOrders = u"select count(*) from pedido where id_integracao between 900 and 905"_s;
    EXPECT_EQ(erp.scalar(newOrders), u"6"_s);
    EXPECT_EQ(shop.scalar(u"select group_concat(sincronizado order by order_id) from oc_order "
                          "where order_id between 900 and 905"_s),
              u"N,N,N,N,N,N"_s);
    const QString items = erp.scalar(u"select count(*) from items_pedido"_s);

    const Ending next = sync();
    EXPECT_EQ(next.exitCode, 0) << next.output.toStdString();
    EXPECT_EQ(erp.scalar(newOrders), u"6"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from items_pedido"_s), items);
    expectWhole();
}

using MyIsamCrashTest = CrashWorld;

// Older ERP schemas keep orders in MyISAM, where a kill leaves what was written. A kill once all of
// an order's rows are written leaves a whole order, which the next run only flags; a kill between
// its items leaves part of it, which the next run names and never flags. The warning about the
// tables comes once for the settings file, not from every process.
TEST_F(MyIsamCrashTest, AHalfOrderIsNamedNotFlagged)
{
    erp.exec(u"alter table pedido engine = MyISAM; alter table items_pedido engine = MyISAM; "
             "alter table parcelas_pedido engine = MyISAM"_s);
    const Ending written = sync(u"order.written"_s);
    ASSERT_TRUE(written.killed) << written.output.toStdString();

    // Order 900 is whole and only to be flagged, with its page; order 901 (two items) dies after
    // its first, before the page's flags.
    const Ending half = sync(u"order.item.written@1"_s);
    ASSERT_TRUE(half.killed) << half.output.toStdString();
    EXPECT_EQ(shop.scalar(u"select sincronizado from oc_order where order_id = 900"_s), u"N"_s);

    const Ending next = sync();
    EXPECT_FALSE(next.killed);
    const QString codigo = erp.scalar(u"select codigo from pedido where id_integracao = 901"_s);
    EXPECT_TRUE(next.output.contains(u"pedido 901: o ERP tem o pedido %1 incompleto (1 de 2 itens)"_s.arg(codigo)))
        << next.output.toStdString();
    EXPECT_EQ(shop.scalar(u"select sincronizado from oc_order where order_id = 901"_s), u"N"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido where id_integracao = 901"_s), u"1"_s) << "never deleted";
    EXPECT_EQ(shop.rows(u"select order_id from oc_order where sincronizado <> 'S'"_s), QStringList{u"901"_s});
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido where id_integracao = 900"_s), u"1"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao like 'Tabelas de pedidos do ERP sem "
                         "transações: %'"_s),
              u"1"_s);
}

namespace {

class CrashSoakTest : public CrashWorld
{
protected:
    /// More work of every kind: a new customer with an order, a guest order, a renamed brand, a
    /// new price, an imported order the ERP has finished since.
    void addRound(int round)
    {
        addShopCustomer(100 + round);
        addShopOrder(2000 + 2 * round, 100 + round);
        addShopOrder(2001 + 2 * round, 0);
        erp.exec(u"update marca set descricao = 'Marca %1', sincronizado = 'N' where codigo = %2;"
                 "update items_tabela set valor = valor + 1, sincronizado = 'N' where produto = %3;"
                 "update pedido set status = 'F' where id_integracao = %4"_s.arg(round)
                     .arg(1 + round % 3)
                     .arg(21 + round % 6)
                     .arg(2000 + 2 * (round - 3)));
        addProduct(100 + round);
    }
};

} // namespace

// Runs killed at random instants over a workload that grows every round; a seed makes a failure
// repeatable (it is printed). After the last kill one run ends normally and everything is whole.
TEST_F(CrashSoakTest, RandomKillsLoseNothing)
{
    const unsigned seed = 20261214;
    SCOPED_TRACE(seed);
    std::mt19937 random{seed};

    // How long an undisturbed run of one round takes bounds the instants drawn.
    addRound(0);
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(sync().exitCode, 0);
    const int runMs = std::max<int>(50, static_cast<int>(timer.elapsed()));

    int kills = 0;
    QElapsedTimer soak;
    soak.start();
    for (int round = 1; kills < 30 && round < 200 && soak.elapsed() < 240000; ++round) {
        addRound(round);
        QProcess process;
        start(process);
        const int delay = std::uniform_int_distribution<int>{0, runMs}(random);
        if (!process.waitForFinished(delay)) {
            ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
            ++kills;
        }
        ending(process);
    }
    EXPECT_GE(kills, 30);
    std::cout << "killed " << kills << " runs\n";

    const Ending last = sync();
    EXPECT_EQ(last.exitCode, 0) << last.output.toStdString();
    expectWhole();
}

namespace {

/// A second session of the shop's server that holds a table lock, as a nightly backup does.
class TableLock
{
public:
    TableLock(const TestDatabase &db, const char *lockSql)
    {
        const ServerValues v = db.values();
        m_mysql = mysql_init(nullptr);
        const bool ok = mysql_real_connect(m_mysql, v.host.toUtf8().constData(), v.user.toUtf8().constData(),
                                           v.password.toUtf8().constData(), v.database.toUtf8().constData(),
                                           static_cast<unsigned>(v.port), nullptr, 0)
                        && mysql_query(m_mysql, lockSql) == 0;
        EXPECT_TRUE(ok) << mysql_error(m_mysql);
    }
    ~TableLock() { mysql_close(m_mysql); }
    TableLock(const TableLock &) = delete;
    TableLock &operator=(const TableLock &) = delete;

    void release() { EXPECT_EQ(mysql_query(m_mysql, "UNLOCK TABLES"), 0) << mysql_error(m_mysql); }

private:
    MYSQL *m_mysql;
};

using LostAnswerTest = CrashWorld;

} // namespace

// The flag's update waits for the lock past TEMPO_LEITURA: the run gives the link up and fails,
// and the server runs the update anyway once the lock goes. The order must still reach the ERP.
TEST_F(LostAnswerTest, FlagUpdateAnsweredTooLateLosesNoOrder)
{
    shopExec(u"delete from oc_order where order_id between 901 and 905"_s);
    writeSettings(u"TEMPO_LEITURA=2\n"_s);
    TableLock lock{shop, "LOCK TABLES oc_order READ"};
    const Ending failed = sync();
    EXPECT_EQ(failed.exitCode, 1) << failed.output.toStdString();
    lock.release();
    for (int i = 0; i < 100 && shop.scalar(u"select sincronizado from oc_order where order_id = 900"_s) != u"S"_s; ++i)
        QThread::msleep(50);
    ASSERT_EQ(shop.scalar(u"select sincronizado from oc_order where order_id = 900"_s), u"S"_s)
        << "the server ran the update whose answer was lost";

    writeSettings();
    const Ending next = sync();
    EXPECT_EQ(next.exitCode, 0) << next.output.toStdString();
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido where id_integracao = 900"_s), u"1"_s);
    expectWhole();
}
