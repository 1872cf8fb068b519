// Whole runs over links that break: resets at several points of the catalogue upload and of the
// order import, a stall, a server that refuses connections. Each failing run must say which link
// failed, leave no flag that lies, and the next run must leave both databases exactly as a run
// without faults does.
#include "FaultProxy.h"
#include "ImportFixture.h"

#include "config/ConfigFile.h"
#include "sync/servers/ConnectionSetup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <map>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

enum class Link { Erp, Shop };
QString caption(Link link)
{
    return link == Link::Erp ? u"Conexão INTERNA (ERP)"_s : u"Conexão EXTERNA (loja)"_s;
}

// What an error of @p prefix's step says before the link's caption: opening a link names the
// database and its keys first.
QString named(const QString &prefix, Link link)
{
    if (prefix != u"Erro ao conectar com a base. Erro: ")
        return prefix;
    return prefix
           + (link == Link::Erp ? u"ERP (HOST_I, PORTA_I, USUARIO_I, SENHA_I): "_s
                                : u"Loja (HOST, PORTA, USUARIO, SENHA): "_s);
}

/// One ERP and one shop database holding a catalogue, customers and orders to move and an
/// imported order to push back, each link going through a fault proxy of its own.
class FaultWorld : public ImportFixture
{
public:
    explicit FaultWorld(ShopMode mode)
    {
        settings.shopMode = mode;
        settings.situacaofinalizado = 5;
        settings.erp.host = u"127.0.0.1"_s;
        settings.erp.port = QString::number(erpLink.port());
        settings.shop.host = u"127.0.0.1"_s;
        settings.shop.port = QString::number(shopLink.port());
        // The proxy counts and strikes at bytes of plain text; a reset of an encrypted link is
        // the link tests' case.
        settings.erp.tls = u"DESATIVADO"_s;
        settings.shop.tls = u"DESATIVADO"_s;
        configureConnections(cad, settings);
        seed();
    }
    void TestBody() override {}

    FaultProxy &proxy(Link link) { return link == Link::Erp ? erpLink : shopLink; }

    /// Sets the three link timeouts the way an operator does: in the settings file.
    void setTimeoutsInTheSettingsFile(int seconds)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"MONITOR.INI"_s);
        ConfigFile::write(path, settings);
        QFile file{path};
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(u"TEMPO_CONEXAO=%1\nTEMPO_LEITURA=%1\nTEMPO_ESCRITA=%1\n"_s.arg(seconds).toUtf8());
        file.close();
        ConfigFile::read(path, settings);
        configureConnections(cad, settings);
    }

    void run()
    {
        view.statuses.clear();
        sync.requestRun();
    }

    /// Calls @p fault once, when the run yields for the @p row-th time (1-based) under the status
    /// label @p label; the per-row yields of a phase and the per-item yields of an order count.
    void strikeAt(const QString &label, int row, std::function<void()> fault)
    {
        view.onYield = [this, label, row, fault = std::move(fault), seen = 0]() mutable {
            if (!view.statuses.isEmpty() && view.statuses.last().label == label && ++seen == row)
                fault();
        };
    }

    /// The first error the run reported (in WordPress mode the run goes on and reports more).
    QString firstError() const { return view.balloons().filter(QRegularExpression{u"^Erro"_s}).value(0); }

    /// Waits until the proxy forwards nothing for links we gave up, so that a statement it held
    /// back cannot land in the middle of the next run.
    void settle(Link link)
    {
        for (int i = 0; i < 100 && proxy(link).counters().open > (cad_link(link).isOpen() ? 1 : 0); ++i)
            QThread::msleep(50);
    }

    /// Both databases as sorted rows. The activity log is left out; the codes the ERP hands out to
    /// orders, instalments and items are replaced by the shop's order id, since a rolled-back
    /// order uses up codes.
    QStringList contents() const
    {
        QStringList out;
        for (const QString &table : shop.rows(u"show tables"_s)) {
            QStringList rows = shop.rows(u"select * from `%1`"_s.arg(table));
            rows.sort();
            for (const QString &row : std::as_const(rows))
                out << u"shop "_s + table + u": "_s + row;
        }
        const auto dropped = [](QStringList rows, std::initializer_list<int> columns) {
            for (QString &row : rows) {
                QStringList cells = row.split(u'|');
                for (auto it = std::rbegin(columns); it != std::rend(columns); ++it)
                    cells.removeAt(*it);
                row = cells.join(u'|');
            }
            rows.sort();
            return rows;
        };
        const QMap<QString, QStringList> special{
            {u"log_monitor"_s, {}},
            {u"pedido"_s, dropped(erp.rows(u"select * from pedido"_s), {0})},
            {u"parcelas_pedido"_s,
             dropped(erp.rows(
                         u"select p.id_integracao, x.* from parcelas_pedido x join pedido p on p.codigo = x.pedido"_s),
                     {1, 2})},
            {u"items_pedido"_s,
             dropped(erp.rows(
                         u"select p.id_integracao, x.* from items_pedido x join pedido p on p.codigo = x.pedido"_s),
                     {1, 2})},
        };
        for (const QString &table : erp.rows(u"show tables"_s)) {
            QStringList rows = special.contains(table) ? special.value(table)
                                                       : erp.rows(u"select * from `%1`"_s.arg(table));
            rows.sort();
            for (const QString &row : std::as_const(rows))
                out << u"erp "_s + table + u": "_s + row;
        }
        return out;
    }

    /// The rows flagged as handled in either database, as "table key".
    QStringList flagged() const
    {
        QStringList out;
        for (const char *table : {"marca", "unidade", "grupo", "subgrupo", "produto"})
            for (const QString &key :
                 erp.rows(u"select codigo from %1 where sincronizado = 'S'"_s.arg(QLatin1String(table))))
                out << QLatin1String(table) + u' ' + key;
        for (const QString &key : erp.rows(u"select id_integracao from pedido where sincronizado = 1"_s))
            out << u"pedido "_s + key;
        for (const QString &key : shop.rows(u"select customer_id from oc_customer where sincronizado = 'S'"_s))
            out << u"oc_customer "_s + key;
        for (const QString &key : shop.rows(u"select order_id from oc_order where sincronizado = 'S'"_s))
            out << u"oc_order "_s + key;
        return out;
    }

    /// A row flagged as handled was written whole to the other side, and no ERP order is partial.
    void expectFlagsTellTheTruth() const
    {
        const auto expectNone = [](const TestDatabase &db, const QString &what, const QString &sql) {
            EXPECT_EQ(db.rows(sql), QStringList{}) << what.toStdString();
        };
        expectNone(erp, u"flagged brands missing from the shop"_s,
                   u"select codigo from marca where sincronizado = 'S' and codigo not in "
                   "(select manufacturer_id from `%1`.oc_manufacturer)"_s.arg(shop.name()));
        expectNone(erp, u"flagged units missing from the shop"_s,
                   u"select codigo from unidade where sincronizado = 'S' and codigo not in "
                   "(select weight_class_id from `%1`.oc_weight_class_description)"_s.arg(shop.name()));
        expectNone(erp, u"flagged products missing from the shop"_s,
                   u"select codigo from produto where sincronizado = 'S' and codigo not in "
                   "(select product_id from `%1`.oc_product_description)"_s.arg(shop.name()));
        expectNone(shop, u"flagged shop customers without their ERP customer"_s,
                   u"select customer_id from oc_customer where sincronizado = 'S' and customer_id not in "
                   "(select id_internet from `%1`.cliente where id_internet is not null)"_s.arg(erp.name()));
        expectNone(shop, u"flagged shop orders without exactly one ERP order"_s,
                   u"select o.order_id from oc_order o where o.sincronizado = 'S' and (select count(*) from "
                   "`%1`.pedido p where p.id_integracao = o.order_id) <> 1"_s.arg(erp.name()));
        expectNone(erp, u"ERP orders missing items or instalments"_s,
                   u"select p.id_integracao from pedido p where (select count(*) from items_pedido i where "
                   "i.pedido = p.codigo) <> (select count(*) from `%1`.oc_order_product s where s.order_id = "
                   "p.id_integracao) or not exists (select 1 from parcelas_pedido x where x.pedido = p.codigo)"_s.arg(
                       shop.name()));
    }

    FaultProxy erpLink;
    FaultProxy shopLink;

private:
    Connection &cad_link(Link link) { return link == Link::Erp ? cad.con : cad.con_externo; }

    void seed()
    {
        erp.exec(u"update parametros set cidade = 'Curitiba';"
                 "insert into modelo (codigo, descricao) values (6, 'Modelo X');"
                 "insert into marca (codigo, descricao) values (1, 'Marca Um'), (2, 'Marca Dois'), (3, 'Três'), "
                 "(4, 'Quatro');"
                 "insert into unidade (codigo, descricao) values (1, 'UN'), (2, 'Quilograma'), (3, 'Caixa');"
                 "insert into grupo (codigo, descricao) values (3, 'Ferramentas'), (4, 'Tintas'), (5, 'Jardim');"
                 "insert into subgrupo (codigo, grupo, descricao) values (7, 3, 'Martelos'), (8, 3, 'Serras'), "
                 "(9, 4, 'Pincéis'), (10, 5, 'Vasos')"_s);
        for (int codigo = 21; codigo <= 25; ++codigo) {
            erp.exec(u"insert into produto (codigo, nome, descricao, data, grupo, subgrupo, marca, unidade, modelo, "
                     "mostrarnainternet, ativo, sincronizado, peso_bruto, altura) values (%1, 'Produto %1', "
                     "'Descrição do produto %1, com acentuação', '2026-01-15', %2, %3, %4, 2, 6, 'S', 'S', 'N', "
                     "1.5, 10);"
                     "insert into items_tabela (produto, tabela, valor, sincronizado) values (%1, 1, %5, 'N');"
                     "insert into est_items (produto, quantidade) values (%1, %6)"_s.arg(codigo)
                         .arg(3 + codigo % 3)
                         .arg(7 + codigo % 4)
                         .arg(1 + codigo % 4)
                         .arg(10.5 + codigo)
                         .arg(codigo % 5));
        }
        const QString comments[]{u"Forma de pagamento: Boleto Bancário"_s,
                                 u"Pedido recebido\r\nForma de pagamento: Cartão de Crédito\r\nParcelado em 3 vezes"_s};
        for (int customer = 41; customer <= 44; ++customer) {
            addCustomer(customer, u"Cliente"_s, u"Número %1"_s.arg(customer),
                        uR"({"3":"410410410%1"})"_s.arg(customer));
            addAddress(customer, u"Rua %1"_s.arg(customer), u"Bairro %1"_s.arg(customer % 2), u"Franca"_s,
                       u"14400000"_s, uR"({"1":"%1"})"_s.arg(customer));
        }
        for (int order = 900; order <= 904; ++order) {
            const int customer = 41 + order % 4;
            addOrder(order, customer);
            addTotal(order, u"sub_total"_s, 90);
            addTotal(order, u"shipping"_s, 10);
            addTotal(order, u"total"_s, 100);
            addHistory(order, comments[order % 2]);
            for (int item = 0; item < 3; ++item)
                addItem(order, 21 + (order + item) % 5, 1 + item, 10, 10.0 * (1 + item));
        }
        // An order imported by an earlier run that the ERP has finished since: its status goes back.
        addOrder(950, 41);
        shopExec(u"update oc_order set sincronizado = 'S' where order_id = 950"_s);
        erp.exec(u"insert into pedido set id_integracao = 950, orcamento = 950, status = 'F', usuario = 1, "
                 "empresa = 1, tipomovimento = 1, sincronizado = 0, data = '2026-11-20', hora = '14:05:09';"
                 "insert into items_pedido (pedido, item, produto) select codigo, 1, 21 from pedido;"
                 "insert into parcelas_pedido (pedido, parcela, valor) select codigo, 1, 0 from pedido"_s);
        shopExec(u"insert into oc_order_product (order_id, product_id, name, quantity) values (950, 21, 'item', 1)"_s);
    }
};

/// What a run without faults leaves in both databases, by mode.
const QStringList &reference(ShopMode mode)
{
    static std::map<ShopMode, QStringList> cache;
    if (const auto it = cache.find(mode); it != cache.end())
        return it->second;
    FaultWorld world{mode};
    world.run();
    EXPECT_FALSE(world.sync.lastRunFailed()) << world.view.balloons().join(u'\n').toStdString();
    return cache.emplace(mode, world.contents()).first->second;
}

/// The failing run reported the error with the prefix of the step that failed, naming the link;
/// afterwards the flags tell the truth, the next run completes, and both databases end as the run
/// without faults left them.
void expectRepairedByTheNextRun(FaultWorld &world, const QString &prefix, Link link, const QStringList &reference)
{
    EXPECT_TRUE(world.sync.lastRunFailed());
    EXPECT_TRUE(world.firstError().startsWith(named(prefix, link) + caption(link))) << world.firstError().toStdString();
    world.expectFlagsTellTheTruth();
    const QStringList flaggedBefore = world.flagged();

    world.run();
    EXPECT_FALSE(world.sync.lastRunFailed()) << world.view.balloons().join(u'\n').toStdString();
    const QStringList flaggedAfter = world.flagged();
    for (const QString &row : flaggedBefore)
        EXPECT_TRUE(flaggedAfter.contains(row)) << row.toStdString() << " lost its flag";
    EXPECT_EQ(world.contents(), reference);
}

struct ResetCase
{
    const char *name;
    ShopMode mode;
    Link link;
    const char16_t *label;  ///< status label of the phase the reset strikes in
    int row;                ///< at this yield of the phase
    qint64 bytes;           ///< once this many more bytes went through the link
    const char16_t *prefix; ///< of the error the run reports
};

const char16_t products[] = u"Erro no envio de produtos: ";
const char16_t orders[] = u"Erro ao receber dados de pedidos: ";

class LinkResetTest : public ::testing::TestWithParam<ResetCase>
{};

} // namespace

TEST_P(LinkResetTest, TheNextRunRepairsWhatTheResetInterrupted)
{
    const ResetCase &c = GetParam();
    const QStringList &clean = reference(c.mode);
    FaultWorld world{c.mode};
    FaultProxy &link = world.proxy(c.link);
    world.strikeAt(QString::fromUtf16(c.label), c.row, [&] { link.resetAfter(c.bytes); });
    world.run();
    world.view.onYield = nullptr;
    EXPECT_EQ(link.counters().resets, 1);
    link.stopResets();
    world.settle(c.link);
    expectRepairedByTheNextRun(world, QString::fromUtf16(c.prefix), c.link, clean);
}

// N bytes count from the yield on the link open then, or on the next one opened (the shop link
// stays open from phase to phase for the whole run).
INSTANTIATE_TEST_SUITE_P(
    Points, LinkResetTest,
    ::testing::Values(
        ResetCase{"ShopBetweenBrands", ShopMode::OpenCart, Link::Shop, u"MARCA", 2, 0,
                  u"Erro ao enviar marcas. Erro: "},
        ResetCase{"ShopInAProductsWrites", ShopMode::OpenCart, Link::Shop, u"PRODUTO", 2, 300, products},
        ResetCase{"ShopLaterInTheProducts", ShopMode::OpenCart, Link::Shop, u"PRODUTO", 2, 1500, products},
        ResetCase{"ErpBetweenGroups", ShopMode::OpenCart, Link::Erp, u"GRUPO", 2, 0, u"Erro ao enviar grupos. Erro: "},
        ResetCase{"ErpInAProductsFlags", ShopMode::OpenCart, Link::Erp, u"PRODUTO", 2, 150, products},
        ResetCase{"ShopBetweenOrders", ShopMode::OpenCart, Link::Shop, u"RECEBENDO VENDA(S)", 2, 0, orders},
        // The shop's totals, items and payment comments of the orders are read ahead at the first
        // order; later ones only flag their shop order (inside their ERP transaction).
        ResetCase{"ShopInTheOrdersReadAhead", ShopMode::OpenCart, Link::Shop, u"RECEBENDO VENDA(S)", 2, 700, orders},
        ResetCase{"ShopLaterInTheOrders", ShopMode::OpenCart, Link::Shop, u"RECEBENDO VENDA(S)", 4, 60, orders},
        ResetCase{"ErpBetweenOrders", ShopMode::OpenCart, Link::Erp, u"RECEBENDO VENDA(S)", 3, 0, orders},
        ResetCase{"ErpInAnOrdersItems", ShopMode::OpenCart, Link::Erp, u"RECEBENDO VENDA(S)", 6, 300, orders},
        ResetCase{"ErpLaterInTheOrders", ShopMode::OpenCart, Link::Erp, u"RECEBENDO VENDA(S)", 6, 600, orders},
        // The brands go out in one chunk, at the phase's first yield (WordPress mode has none after
        // the start message), over the shop link its lock opened: 1800 bytes in, the chunk's
        // manufacturers are written and its store links are on their way.
        ResetCase{"WordPressShopInTheBrands", ShopMode::WordPress, Link::Shop, u"MARCA", 1, 1800,
                  u"Erro ao enviar marcas. Erro: "},
        ResetCase{"WordPressErpInTheOrders", ShopMode::WordPress, Link::Erp, u"RECEBENDO VENDA(S)", 4, 300, orders}),
    [](const ::testing::TestParamInfo<ResetCase> &info) { return std::string{info.param.name}; });

namespace {

struct StallCase
{
    const char *name;
    ShopMode mode;
    Link link;
    const char16_t *phaseLabel; ///< the stall starts in this phase
    int row;                    ///< at this yield of the phase
    const char16_t *prefix;     ///< of the error the run reports
    const char16_t *bound;      ///< the timeout that runs out: the phase's next step reads or connects
};

class LinkStallTest : public ::testing::TestWithParam<StallCase>
{};

} // namespace

// Two-second timeouts, set in the settings file; the link stalls for far longer than that. The
// failing step waits out one timeout, and nothing after it waits on the lost link again.
TEST_P(LinkStallTest, AStallEndsThePhaseWithinTheReadTimeoutNamingLinkAndTimeout)
{
    const StallCase &c = GetParam();
    const QStringList &clean = reference(c.mode);
    FaultWorld world{c.mode};
    world.setTimeoutsInTheSettingsFile(2);
    QElapsedTimer sinceStall;
    world.strikeAt(QString::fromUtf16(c.phaseLabel), c.row, [&] {
        world.proxy(c.link).stallFor(30s);
        sinceStall.start();
    });
    world.run();
    world.view.onYield = nullptr;
    ASSERT_TRUE(sinceStall.isValid()) << "the stall never started";
    const qint64 waited = sinceStall.elapsed();
    EXPECT_GE(waited, 1900);
    EXPECT_LT(waited, 3500) << "the run ends within the read timeout, whatever the mode";
    EXPECT_TRUE(world.firstError().startsWith(named(QString::fromUtf16(c.prefix), c.link) + caption(c.link) + u": "_s
                                              + QString::fromUtf16(c.bound) + u" esgotado (2 s): "_s))
        << world.firstError().toStdString();

    world.proxy(c.link).clear();
    world.settle(c.link);
    expectRepairedByTheNextRun(world, QString::fromUtf16(c.prefix), c.link, clean);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, LinkStallTest,
    ::testing::Values(
        // The shop link is open from the phases before; the chunk's first lookup waits for its reply.
        StallCase{"ShopDuringProducts", ShopMode::OpenCart, Link::Shop, u"PRODUTO", 2, products, u"tempo de leitura"},
        StallCase{"ShopDuringOrders", ShopMode::OpenCart, Link::Shop, u"RECEBENDO VENDA(S)", 2, orders,
                  u"tempo de leitura"},
        StallCase{"ErpDuringOrders", ShopMode::OpenCart, Link::Erp, u"RECEBENDO VENDA(S)", 2, orders,
                  u"tempo de leitura"},
        // At the yield of the brands' only chunk, over the shop link its lock opened.
        StallCase{"WordPressShopDuringBrands", ShopMode::WordPress, Link::Shop, u"MARCA", 1,
                  u"Erro ao enviar marcas. Erro: ", u"tempo de leitura"}),
    [](const ::testing::TestParamInfo<StallCase> &info) { return std::string{info.param.name}; });

TEST(LinkRefusedTest, ARefusingServerIsAConnectionErrorNamingTheLinkAndTheNextRunCompletes)
{
    struct Case
    {
        const char *name;
        Link link;
        FaultProxy::Refusal how;
    };
    const QStringList &clean = reference(ShopMode::OpenCart);
    for (const Case &c : {Case{"shop port closed", Link::Shop, FaultProxy::Refusal::ClosedPort},
                          Case{"ERP port closed", Link::Erp, FaultProxy::Refusal::ClosedPort},
                          Case{"shop resets before its greeting", Link::Shop, FaultProxy::Refusal::Reset}}) {
        SCOPED_TRACE(c.name);
        FaultWorld world{ShopMode::OpenCart};
        world.proxy(c.link).refuse(true, c.how);
        world.run();
        EXPECT_TRUE(world.flagged().filter(u"marca"_s).isEmpty()) << "no phase ran";
        world.proxy(c.link).refuse(false);
        expectRepairedByTheNextRun(world, u"Erro ao conectar com a base. Erro: "_s, c.link, clean);
    }
}
