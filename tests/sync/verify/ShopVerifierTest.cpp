// The verification: drift found, repaired and settled; orphans; daily counts.
#include "DatabaseDump.h"
#include "ImportFixture.h"
#include "OtherSession.h"

#include "sync/servers/NamedLock.h"
#include "sync/verify/DailyVerification.h"
#include "sync/verify/ShopVerifier.h"
#include "sync/verify/SyncStatus.h"

#include <QSet>

#include <tuple>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

QString described(const VerifyReport &report)
{
    QStringList lines;
    if (report.error)
        lines << u"error: "_s + *report.error;
    for (const VerifyReport::Kind &kind : report.kinds)
        for (const VerifyReport::Row &row : kind.rows) {
            QStringList columns;
            for (const VerifyReport::Column &c : row.columns)
                columns << c.table + u'.' + c.name;
            lines << u"%1 erp %2 shop %3 %4 missing [%5] columns [%6]"_s
                         .arg(kind.name, row.erp ? QString::number(*row.erp) : u"-"_s,
                              row.shop ? QString::number(*row.shop) : u"-"_s, row.problem, row.missingTables.join(u','),
                              columns.join(u','));
        }
    return lines.join(u'\n');
}

const VerifyReport::Row *rowWith(const VerifyReport &report, const QString &kind, std::optional<qint64> erp,
                                 std::optional<qint64> shop)
{
    const VerifyReport::Kind *k = report.kind(kind);
    if (!k)
        return nullptr;
    for (const VerifyReport::Row &row : k->rows)
        if ((!erp || row.erp == erp) && (!shop || row.shop == shop))
            return &row;
    return nullptr;
}

const VerifyReport::Column *columnOf(const VerifyReport::Row &row, const QString &table, const QString &name)
{
    for (const VerifyReport::Column &c : row.columns)
        if (c.table == table && c.name == name)
            return &c;
    return nullptr;
}

/// The lines of @p after that @p before lacks, and the other way round.
QStringList changedLines(const QStringList &before, const QStringList &after)
{
    const QSet<QString> was{before.cbegin(), before.cend()};
    const QSet<QString> is{after.cbegin(), after.cend()};
    QStringList changed;
    for (const QString &line : after)
        if (!was.contains(line))
            changed << u"+ "_s + line;
    for (const QString &line : before)
        if (!is.contains(line))
            changed << u"- "_s + line;
    return changed;
}

class ShopVerifierTest : public ImportFixture, public ::testing::WithParamInterface<ShopMode>
{
protected:
    ShopVerifierTest()
    {
        if (GetParam() == ShopMode::WordPress)
            useWordPress();
    }

    bool openCart() const { return GetParam() == ShopMode::OpenCart; }

    void run()
    {
        if (openCart())
            sync.sincronizaopencart();
        else
            sync.sincronizawordpress();
        ASSERT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    }

    VerifyReport verify()
    {
        ShopVerifier verifier{cad, settings, log, clock};
        verifier.chunk = 2; // several chunks even for a few rows
        return verifier.verify();
    }

    void expectInStep(const VerifyReport &report) { EXPECT_TRUE(report.inStep()) << described(report).toStdString(); }

    /// The pending work of every phase, plus products 102 and 103, all sent by one run.
    void seedSynced()
    {
        addPendingWork();
        erp.exec(u"insert into produto (codigo, nome, descricao, data, grupo, subgrupo, marca, unidade, "
                 "mostrarnainternet, ativo, sincronizado) values "
                 "(102, 'Preco', 'Descricao da loja', '2026-01-15', 3, 7, 1, 2, 'S', 'S', 'N'), "
                 "(103, 'Ligado', 'Outro', '2026-01-15', 3, 7, 1, 2, 'S', 'S', 'N');"
                 "insert into items_tabela (produto, tabela, valor, sincronizado) values (102, 1, 30, 'N'), "
                 "(103, 1, 40, 'N')"_s);
        run();
    }
};

} // namespace

// The drift of every kind is found with its keys and columns; the repair marks exactly those rows,
// one run mends them, and the next verification finds both sides in step.
TEST_P(ShopVerifierTest, DriftIsFoundRepairedByOneRunAndThenInStep)
{
    seedSynced();
    expectInStep(verify());
    const QStringList erpSynced = dumpDatabase(erp);
    const QStringList shopSynced = dumpDatabase(shop);

    shopExec(u"delete from oc_product where product_id = 100;"
             "delete from oc_product_description where product_id = 100;"
             "update oc_product set price = 1 where product_id = 102;"
             "update oc_product_description set description = 'Mexida' where product_id = 102;"
             "delete from oc_product_to_category where product_id = 103;"
             "update oc_manufacturer set name = 'Renomeada' where manufacturer_id = 1;"
             "update oc_weight_class_description set title = 'Outra' where weight_class_id = 2;"
             "update oc_category_description set name = 'Outro grupo' where category_id = 3"_s);
    erp.exec(u"delete from pedido where id_integracao = 900; delete from cliente where id_internet = 41"_s);
    const QStringList erpDrifted = dumpDatabase(erp);
    const QStringList shopDrifted = dumpDatabase(shop);

    const VerifyReport report = verify();
    EXPECT_EQ(firstDifference(erpDrifted, dumpDatabase(erp)), QString{}) << "verifying wrote to the ERP";
    EXPECT_EQ(firstDifference(shopDrifted, dumpDatabase(shop)), QString{}) << "verifying wrote to the shop";
    ASSERT_FALSE(report.error) << report.error->toStdString();
    EXPECT_FALSE(report.inStep());
    const std::string all = described(report).toStdString();

    const VerifyReport::Row *deleted = rowWith(report, u"products"_s, 100, 100);
    ASSERT_NE(deleted, nullptr) << all;
    EXPECT_TRUE(deleted->missingTables.contains(u"oc_product"_s)) << all;
    EXPECT_TRUE(deleted->missingTables.contains(u"oc_product_description"_s)) << all;

    const VerifyReport::Row *edited = rowWith(report, u"products"_s, 102, 102);
    ASSERT_NE(edited, nullptr) << all;
    const VerifyReport::Column *price = columnOf(*edited, u"oc_product"_s, u"price"_s);
    ASSERT_NE(price, nullptr) << all;
    EXPECT_EQ(price->shop, Value{u"1.0000"_s});
    EXPECT_EQ(price->expected, Value{30.0});
    const VerifyReport::Column *description = columnOf(*edited, u"oc_product_description"_s, u"description"_s);
    ASSERT_NE(description, nullptr) << all;
    EXPECT_EQ(description->shop, Value{u"Mexida"_s});
    EXPECT_EQ(description->expected, Value{u"Descricao da loja"_s});
    EXPECT_EQ(edited->columns.size(), 2) << all << " (stamps are left out)";

    const VerifyReport::Row *unlinked = rowWith(report, u"products"_s, 103, 103);
    ASSERT_NE(unlinked, nullptr) << all;
    EXPECT_EQ(unlinked->missingTables, QStringList{u"oc_product_to_category"_s}) << all;

    const VerifyReport::Row *brand = rowWith(report, u"brands"_s, 1, 1);
    ASSERT_NE(brand, nullptr) << all;
    ASSERT_NE(columnOf(*brand, u"oc_manufacturer"_s, u"name"_s), nullptr) << all;
    EXPECT_EQ(columnOf(*brand, u"oc_manufacturer"_s, u"name"_s)->expected, Value{u"Marca Um"_s});
    ASSERT_NE(rowWith(report, u"units"_s, 2, 2), nullptr) << all;
    ASSERT_NE(rowWith(report, u"groups"_s, 3, 3), nullptr) << all;
    EXPECT_NE(rowWith(report, u"orders"_s, std::nullopt, 900), nullptr) << all;
    EXPECT_NE(rowWith(report, u"customers"_s, std::nullopt, 41), nullptr) << all;
    for (const auto &[kind, differ] :
         {std::pair{u"products"_s, 3}, std::pair{u"brands"_s, 1}, std::pair{u"units"_s, 1}, std::pair{u"groups"_s, 1},
          std::pair{u"subgroups"_s, 0}, std::pair{u"orders"_s, 1}, std::pair{u"customers"_s, 1},
          std::pair{u"status_pushes"_s, 0}}) {
        ASSERT_NE(report.kind(kind), nullptr) << kind.toStdString();
        EXPECT_EQ(report.kind(kind)->differ, differ) << kind.toStdString() << "\n" << all;
    }
    EXPECT_TRUE(report.orphans.isEmpty());

    ShopVerifier verifier{cad, settings, log, clock};
    verifier.repair(report);
    // Only flags changed, and only those of the rows that differ.
    const QStringList repairedErp = changedLines(erpDrifted, dumpDatabase(erp));
    const QStringList repairedShop = changedLines(shopDrifted, dumpDatabase(shop));
    EXPECT_EQ(repairedErp.size(), 2 * (3 + 1 + 1 + 1)) << repairedErp.join(u'\n').toStdString();
    for (const QString &line : repairedErp)
        EXPECT_TRUE(line.startsWith(u"+ produto: "_s) || line.startsWith(u"- produto: "_s)
                    || line.contains(u"marca: "_s) || line.contains(u"unidade: "_s) || line.contains(u"grupo: "_s))
            << line.toStdString();
    EXPECT_EQ(repairedShop.size(), 4) << repairedShop.join(u'\n').toStdString();

    run();
    expectInStep(verify());

    // The rows that never drifted are as the first run left them; only the drifted ones were
    // written again (an image row and the ERP order and customer come back under new numbers).
    for (const QString &line : changedLines(shopSynced, dumpDatabase(shop)))
        EXPECT_TRUE(line.contains(u"oc_product_image: "_s)) << line.toStdString();
    for (const QString &line : changedLines(erpSynced, dumpDatabase(erp)))
        EXPECT_TRUE(line.contains(u"pedido"_s) || line.contains(u"cliente: "_s) || line.contains(u"receber"_s))
            << line.toStdString();
}

// A shop product whose ERP product is gone is listed on its own and leaves the sides in step.
TEST_P(ShopVerifierTest, OrphanIsListedAndNeverCountsAsDrift)
{
    seedSynced();
    shopExec(u"insert into oc_product (product_id, produto, status) values (999, 999, 1);"
             "insert into oc_manufacturer (manufacturer_id, name, marca) values (77, 'Sumiu', 77)"_s);
    const VerifyReport report = verify();
    expectInStep(report);
    ASSERT_EQ(report.orphans.size(), 2);
    EXPECT_EQ(report.orphans[0].kind, u"brands"_s);
    EXPECT_EQ(report.orphans[0].row.erp, 77);
    EXPECT_EQ(report.orphans[1].kind, u"products"_s);
    EXPECT_EQ(report.orphans[1].table, u"oc_product"_s);
    EXPECT_EQ(report.orphans[1].row.shop, 999);
    ShopVerifier{cad, settings, log, clock}.repair(report);
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_product where product_id = 999"_s), u"1"_s);
}

// The import's own rule of order identity: an imported order the ERP moved to another movement
// type and dated otherwise is still in step; a shop order whose id the ERP holds only for another
// customer's order of another date is listed apart with both sides, not marked, so that no run
// imports it behind the operator's back; only an order the ERP holds in no form is marked.
TEST_P(ShopVerifierTest, RepairMarksOnlyWhatTheErpHoldsInNoForm)
{
    seedSynced();
    erp.exec(u"update pedido set tipomovimento = 9, data = '2026-11-21', hora = '08:00:00' where id_integracao = 900;"
             "insert into pedido (codigo, id_integracao, orcamento, usuario, empresa, tipomovimento, status, data, "
             "hora, cliente) values (60, 902, 902, 1, 1, 1, 'A', '2025-01-05', '10:00:00', 999)"_s);
    for (const int orderId : {902, 903}) {
        addOrder(orderId, 41);
        addHistory(orderId, u"Forma de pagamento: Boleto Bancário"_s);
    }
    shopExec(u"update oc_order set sincronizado = 'S' where order_id in (902, 903)"_s);

    const VerifyReport report = verify();
    ASSERT_FALSE(report.error) << report.error->toStdString();
    const std::string all = described(report).toStdString();
    EXPECT_EQ(rowWith(report, u"orders"_s, std::nullopt, 900), nullptr) << all;
    EXPECT_NE(rowWith(report, u"orders"_s, 60, 902), nullptr) << all;
    EXPECT_NE(rowWith(report, u"orders"_s, std::nullopt, 903), nullptr) << all;

    const std::optional<RepairOutcome> repaired = ShopVerifier{cad, settings, log, clock}.repair(report);
    ASSERT_TRUE(repaired.has_value());
    EXPECT_EQ(repaired->apart,
              QStringList{u"pedido 902 da loja, de 20/11/2026 14:05:09: o ERP tem o número em outro pedido (código 60, "
                          "de 05/01/2025 10:00:00, cliente 999); não marcado: confira qual dos dois é o da loja"_s});
    EXPECT_EQ(repaired->marked, QStringList{u"loja oc_order: 1 marcado(s) \"N\" (903)"_s});
    EXPECT_EQ(shop.scalar(u"select group_concat(sincronizado order by order_id) from oc_order where order_id in "
                          "(900, 902, 903)"_s),
              u"S,S,N"_s);

    run();
    EXPECT_EQ(erp.scalar(u"select group_concat(concat(id_integracao, ':', n) order by id_integracao) from "
                         "(select id_integracao, count(*) as n from pedido group by id_integracao) c"_s),
              u"800:1,900:1,902:1,903:1"_s);
}

// Rows the upload deliberately leaves as they are settle after one run: verifying right after
// it finds nothing, so verify, repair and run never chase each other.
TEST_P(ShopVerifierTest, RowsTheRunSkipsSettle)
{
    struct Case
    {
        const char *name;
        QString erpSql;
        std::function<void()> shopSide;
    };
    const Case cases[] = {
        {"hidden product absent from the shop",
         u"insert into produto (codigo, nome, data, grupo, subgrupo, marca, unidade, mostrarnainternet, ativo, "
         "sincronizado) values (104, 'Oculto novo', '2026-01-15', 3, 7, 1, 2, 'N', 'S', 'N')"_s,
         {}},
        {"subgroups sharing a combined id",
         u"insert into grupo (codigo, descricao, sincronizado) values (1, 'Um', 'N'), (12, 'Doze', 'N');"
         "insert into subgrupo (codigo, grupo, descricao, sincronizado) values (3, 12, 'Doze-tres', 'N'), "
         "(23, 1, 'Um-vinte-e-tres', 'N')"_s,
         {}},
        {"shop customers sharing a CPF",
         {},
         [this] {
             addCustomer(43, u"Ana"_s, u"Dias"_s, uR"({"3":"43043043043"})"_s);
             addAddress(43, u"Rua Tres"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, uR"({"1":"3"})"_s);
             addCustomer(44, u"Ana"_s, u"Dias Costa"_s, uR"({"3":"430.430.430-43"})"_s);
             addAddress(44, u"Rua Quatro"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, uR"({"1":"4"})"_s);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.erpSql.isEmpty())
            erp.exec(c.erpSql);
        if (c.shopSide)
            c.shopSide();
    }
    addPendingWork();
    run();
    expectInStep(verify());
}

// An unlinked shop customer whose custom_field cannot be read differs, with the reason; the
// others are still verified.
TEST_P(ShopVerifierTest, AnUnreadableCustomFieldIsADifferingCustomer)
{
    seedSynced();
    run();
    for (const auto &[id, field] : {std::pair{45, uR"({"3":"450)"_s}, std::pair{46, u"[1]"_s}})
        addCustomer(id, u"Json"_s, u"Quebrado"_s, field);
    shopExec(u"update oc_customer set sincronizado = 'S' where customer_id in (45, 46)"_s);

    const VerifyReport report = verify();
    ASSERT_FALSE(report.error) << report.error->toStdString();
    const std::string all = described(report).toStdString();
    for (const qint64 id : {45, 46}) {
        const VerifyReport::Row *row = rowWith(report, u"customers"_s, std::nullopt, id);
        ASSERT_NE(row, nullptr) << all;
        EXPECT_TRUE(row->problem.startsWith(u"campo custom_field não é um objeto JSON válido: "_s)) << all;
    }
    ASSERT_NE(report.kind(u"customers"_s), nullptr);
    EXPECT_EQ(report.kind(u"customers"_s)->differ, 2) << all;
    EXPECT_NE(report.kind(u"status_pushes"_s), nullptr) << "the steps after the customers still ran";
}

// An imported order the shop cancels or refunds is listed with how its ERP order stands, among the
// orders of the verification's days and among the status pushes due, whatever their age; --status
// counts the same; nothing is written and the repair marks none of them. Once the ERP's staff
// cancel their order too, it is settled.
TEST_P(ShopVerifierTest, AnOrderTheShopCancelledAfterItsImportIsListedUntilTheErpCancelsItToo)
{
    seedSynced();
    // Finished and pushed, then refunded; 41 days old, so the verification's days reach it.
    settings.conferenciaDias = 60;
    // Imported and open, then voided; and one placed a year ago, refunded, whose finished status is
    // due: only the push's look finds it.
    shopExec(u"update oc_order set order_status_id = 11 where order_id = 800;"
             "update oc_order set order_status_id = 16 where order_id = 900;"
             "insert into oc_order (order_id, customer_id, order_status_id, language_id, sincronizado, date_added) "
             "values (950, 0, 11, 1, 'S', '2025-12-01 10:00:00')"_s);
    erp.exec(u"insert into pedido (codigo, id_integracao, orcamento, usuario, empresa, tipomovimento, sincronizado, "
             "status, data, hora) values (550, 950, 950, 1, 1, 1, 0, 'F', '2025-12-01', '10:00:00')"_s);
    const qint64 imported = erp.scalar(u"select codigo from pedido where id_integracao = 900"_s).toLongLong();
    const QString open = u"cancelado na loja depois de importado; no ERP o pedido %1 está em aberto"_s.arg(imported);
    const QString finished = u"cancelado na loja depois de importado; no ERP o pedido 500 está finalizado"_s;
    const QString erpBefore = erp.dump();
    const QString shopBefore = shop.dump();

    const VerifyReport report = verify();
    ASSERT_FALSE(report.error) << report.error->toStdString();
    const std::string all = described(report).toStdString();
    for (const auto &[kind, erpOrder, shopOrder, problem] :
         {std::tuple{u"orders"_s, qint64{500}, qint64{800}, finished},
          std::tuple{u"orders"_s, imported, qint64{900}, open},
          std::tuple{u"status_pushes"_s, qint64{550}, qint64{950},
                     u"cancelado na loja depois de importado; no ERP o pedido 550 está finalizado"_s}}) {
        const VerifyReport::Row *row = rowWith(report, kind, erpOrder, shopOrder);
        ASSERT_NE(row, nullptr) << shopOrder << "\n" << all;
        EXPECT_EQ(row->problem, problem);
    }
    EXPECT_EQ(report.kind(u"orders"_s)->differ, 2) << all;
    EXPECT_EQ(report.kind(u"status_pushes"_s)->differ, 1) << all;
    EXPECT_EQ(report.shopCancellations,
              (QStringList{u"pedido 800 da loja: "_s + finished, u"pedido 900 da loja: "_s + open,
                           u"pedido 950 da loja: cancelado na loja depois de importado; no ERP o pedido 550 está "
                           "finalizado"_s}));
    SyncStatus status;
    status.erp.reachable = status.shop.reachable = true;
    countShopCancellations(cad, settings, clock.now().addDays(-settings.conferenciaDias), status);
    EXPECT_EQ(status.shopCancellations, 3);
    EXPECT_EQ(erp.dump(), erpBefore);
    EXPECT_EQ(shop.dump(), shopBefore);

    ShopVerifier{cad, settings, log, clock}.repair(report);
    EXPECT_EQ(shop.scalar(u"select group_concat(sincronizado order by order_id) from oc_order"_s), u"S,S,S"_s)
        << "the ERP holds them: nothing goes back to the import";

    // The staff cancel the open one and the old one in the ERP.
    erp.exec(u"update pedido set status = 'C' where id_integracao in (900, 950)"_s);
    const VerifyReport settled = verify();
    EXPECT_EQ(settled.shopCancellations, QStringList{u"pedido 800 da loja: "_s + finished})
        << described(settled).toStdString();
    EXPECT_EQ(settled.kind(u"orders"_s)->differ, 1);
    EXPECT_EQ(settled.kind(u"status_pushes"_s)->differ, 0);
    SyncStatus after;
    after.erp.reachable = after.shop.reachable = true;
    countShopCancellations(cad, settings, clock.now().addDays(-settings.conferenciaDias), after);
    EXPECT_EQ(after.shopCancellations, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, ShopVerifierTest, ::testing::Values(ShopMode::OpenCart, ShopMode::WordPress),
                         [](const auto &info) {
                             return std::string{info.param == ShopMode::OpenCart ? "OpenCart" : "WordPress"};
                         });

using CustomerVerifyTest = ImportFixture;

// An imported shop customer the ERP holds under no link is in step when the imports' rule finds it:
// by its CPF in either stored form, or by an e-mail only one fitting ERP customer holds.
TEST_F(CustomerVerifyTest, CustomersAreFoundAsTheImportsFindThem)
{
    erp.exec(u"insert into cliente (codigo, opcao, razao, cpf, email, id_internet) values "
             "(60, 'CLIENTE', 'UM', '11111111111', NULL, 0), "
             "(61, 'CLIENTE', 'DOIS CLIENTE', NULL, 'cliente2@example.com', 0), "
             "(62, 'CLIENTE', 'TRES', '333.333.333-33', 'cliente3@example.com', 0)"_s);
    addCustomer(1, u"Um"_s, u"Cliente"_s, uR"({"3":"111.111.111-11"})"_s);
    addCustomer(2, u"Dois"_s, u"Cliente"_s, u"{}"_s);
    addCustomer(3, u"Tres"_s, u"Cliente"_s, u"{}"_s);
    shopExec(u"update oc_customer set sincronizado = 'S'"_s);

    const VerifyReport report = ShopVerifier{cad, settings, log, clock}.verify();
    ASSERT_FALSE(report.error) << report.error->toStdString();
    const std::string all = described(report).toStdString();
    ASSERT_NE(report.kind(u"customers"_s), nullptr) << all;
    EXPECT_EQ(report.kind(u"customers"_s)->inStep, 2) << all;
    const VerifyReport::Row *third = rowWith(report, u"customers"_s, std::nullopt, 3);
    ASSERT_NE(third, nullptr) << all;
    EXPECT_EQ(third->problem,
              u"sem cliente do ERP ligado a ele; o cliente 62 do ERP tem o mesmo e-mail, mas tem CPF"_s);
}

using DailyVerificationTest = ImportFixture;

// The service's daily verification: once per day of the clock, its counts in the activity log, and
// only while the setting is on.
TEST_F(DailyVerificationTest, LogsItsCountsOncePerDayWhileSwitchedOn)
{
    addPendingWork();
    sync.sincronizaopencart();
    ASSERT_FALSE(sync.lastRunFailed());
    const QString countLogged = u"select count(*) from log_monitor where descricao like 'Conferência:%'"_s;
    DailyVerification daily{cad, settings, log, clock};

    EXPECT_FALSE(daily.runIfDue()) << "off by default";
    settings.conferenciaDiaria = true;
    EXPECT_TRUE(daily.runIfDue());
    EXPECT_FALSE(daily.runIfDue());
    EXPECT_EQ(erp.scalar(countLogged), u"1"_s);
    EXPECT_EQ(erp.scalar(u"select descricao from log_monitor where descricao like 'Conferência:%'"_s),
              u"Conferência: marcas 3 em dia, 0 diferentes; grupos 1 em dia, 0 diferentes; subgrupos 1 em dia, "
              "0 diferentes; unidades 1 em dia, 0 diferentes; produtos 2 em dia, 0 diferentes; pedidos 1 em dia, "
              "0 diferentes; clientes 2 em dia, 0 diferentes; situações de pedidos 1 em dia, 0 diferentes; órfãos 0"_s);
    clock.current = clock.current.addDays(1);
    EXPECT_TRUE(daily.runIfDue());
    EXPECT_EQ(erp.scalar(countLogged), u"2"_s);
}

// The daily verification names each imported order the shop has cancelled since, once over the
// days, beside its counts, and hands it on for the alerts; one it already named is not news.
TEST_F(DailyVerificationTest, NamesAShopCancellationOnceAcrossDays)
{
    addPendingWork();
    sync.sincronizaopencart();
    ASSERT_FALSE(sync.lastRunFailed());
    shopExec(u"update oc_order set order_status_id = 7 where order_id = 900"_s);
    const QString erpOrder = erp.scalar(u"select codigo from pedido where id_integracao = 900"_s);
    const QString line =
        u"pedido 900 da loja: cancelado na loja depois de importado; no ERP o pedido %1 está em aberto"_s.arg(erpOrder);
    settings.conferenciaDiaria = true;
    DailyVerification daily{cad, settings, log, clock};

    ASSERT_TRUE(daily.runIfDue());
    EXPECT_EQ(daily.cancellationsSaid(), QStringList{line});
    EXPECT_TRUE(erp.scalar(u"select descricao from log_monitor where descricao like 'Conferência:%'"_s)
                    .contains(u"pedidos 0 em dia, 1 diferentes"_s));
    clock.current = clock.current.addDays(1);
    ASSERT_TRUE(daily.runIfDue());
    EXPECT_TRUE(daily.cancellationsSaid().isEmpty());
    EXPECT_EQ(erp.rows(u"select descricao from log_monitor where descricao like 'pedido 900 %'"_s), QStringList{line});
}

using OrderWindowTest = ImportFixture;

// Shop orders are checked back to CONFERENCIA_DIAS days before now, and no further.
TEST_F(OrderWindowTest, OnlyOrdersOfTheConfiguredDaysAreChecked)
{
    addOrder(901, 0, u"2026-10-01 09:00:00"_s); // 73 days before the fixture's clock
    shopExec(u"update oc_order set sincronizado = 'S' where order_id = 901"_s);
    for (const auto &[days, differ] : {std::pair{30, 0}, std::pair{72, 0}, std::pair{74, 1}}) {
        settings.conferenciaDias = days;
        const VerifyReport report = ShopVerifier{cad, settings, log, clock}.verify();
        ASSERT_FALSE(report.error) << report.error->toStdString();
        EXPECT_EQ(report.kind(u"orders"_s)->differ, differ) << days << " days";
    }
}

// Path rows of a category that say something else than its place in the tree are drift too: the
// next run rewrites them.
TEST_P(ShopVerifierTest, CategoryPathsThatDifferAreDrift)
{
    if (!openCart())
        GTEST_SKIP() << "WordPress categories have no path rows written";
    seedSynced();
    expectInStep(verify());
    shopExec(u"update oc_category_path set level = 9 where category_id = 3"_s);
    const VerifyReport report = verify();
    const std::string all = described(report).toStdString();
    const VerifyReport::Row *group = rowWith(report, u"groups"_s, 3, 3);
    ASSERT_NE(group, nullptr) << all;
    const VerifyReport::Column *path = columnOf(*group, u"oc_category_path"_s, u"path"_s);
    ASSERT_NE(path, nullptr) << all;
    EXPECT_EQ(path->shop, Value{u"3:9"_s}) << all;
    EXPECT_EQ(path->expected, Value{u"3:0"_s}) << all;

    ShopVerifier{cad, settings, log, clock}.repair(report);
    run();
    expectInStep(verify());
}

// A repair marks rows only under the run's lock: while another run holds it, nothing is marked
// and the report stays good for a later try.
TEST_P(ShopVerifierTest, RepairWaitsForNoOtherRun)
{
    seedSynced();
    shopExec(u"update oc_manufacturer set name = 'Mexida' where manufacturer_id = 1"_s);
    const VerifyReport report = verify();
    ASSERT_FALSE(report.inStep());
    const QStringList erpDrifted = dumpDatabase(erp);

    OtherSession other{erp};
    ASSERT_TRUE(other.take(NamedLock::erpName(settings.erp.database, settings.empresa)));

    ShopVerifier verifier{cad, settings, log, clock};
    EXPECT_EQ(verifier.repair(report), std::nullopt);
    EXPECT_EQ(dumpDatabase(erp), erpDrifted);

    // Given back explicitly: a closed session's locks go only once the server has seen it leave.
    other.give(NamedLock::erpName(settings.erp.database, settings.empresa));
    other.close();
    const std::optional<RepairOutcome> marked = verifier.repair(report);
    ASSERT_TRUE(marked.has_value());
    EXPECT_EQ(erp.scalar(u"select sincronizado from marca where codigo = 1"_s), u"N"_s);
    // The repair gave the lock back: a run takes it.
    run();
    expectInStep(verify());
}
