// A bad shop row fails alone: it is named, counted, logged once and left for the next run, and
// the rows after it go through. Texts longer than their ERP columns are cut to fit.
#include "ImportFixture.h"

#include "sync/run/RunSummary.h"

#include <algorithm>
#include <functional>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

const QString boleto = u"Forma de pagamento: Boleto Bancário"_s;
const QString longNumber = u"Rodovia SP-340, km 118, galpão 4"_s;
const QString longCity = u"São José do Rio Pardo da Serra Alta"_s;

class RowIsolationTest : public ImportFixture
{
protected:
    RowIsolationTest()
    {
        // Narrower than the test schema, as some ERP installations have them.
        erp.exec(u"alter table cliente modify numero varchar(20); alter table CIDADE modify NOME varchar(20)"_s);
        // Errors the server raises for lock waits and deadlocks, on the items of chosen products.
        erp.exec(u"create trigger trava before insert on items_pedido for each row begin "
                 "if new.produto = 997 then signal sqlstate 'HY000' set mysql_errno = 1205, "
                 "message_text = 'Lock wait timeout exceeded; try restarting transaction'; end if; "
                 "if new.produto = 998 then signal sqlstate '40001' set mysql_errno = 1213, "
                 "message_text = 'Deadlock found when trying to get lock; try restarting transaction'; end if; end"_s);
    }

    /// A registered customer with a CPF, an address and one boleto order of the same id.
    void addGoodCustomerWithOrder(int id)
    {
        addCustomer(id, u"Bom"_s, u"Cliente"_s, uR"({"3":"%1"})"_s.arg(10000000000LL + id));
        addAddress(id, u"Rua %1"_s.arg(id), u"Centro"_s, u"Franca"_s, u"14400000"_s, uR"({"1":"10"})"_s);
        addBoletoOrder(id, id);
    }
    void addBoletoOrder(int orderId, int customerId, const QString &comment = boleto)
    {
        addOrder(orderId, customerId);
        addTotal(orderId, u"total"_s, 50);
        addItem(orderId, 301, 1, 50, 50);
        if (!comment.isEmpty())
            addHistory(orderId, comment);
    }
    QString customerFlag(int id)
    {
        return shop.scalar(u"select sincronizado from oc_customer where customer_id = %1"_s.arg(id));
    }
    QString orderFlag(int id)
    {
        return shop.scalar(u"select sincronizado from oc_order where order_id = %1"_s.arg(id));
    }
    QString erpCustomers(int id)
    {
        return erp.scalar(u"select count(*) from cliente where id_internet = %1"_s.arg(id));
    }
    QString erpOrders(int id) { return erp.scalar(u"select count(*) from pedido where id_integracao = %1"_s.arg(id)); }
    int logRowsOf(const QString &start)
    {
        return erp.scalar(u"select count(*) from log_monitor where descricao like '%1%'"_s.arg(start)).toInt();
    }
};

struct BadRow
{
    const char *name;
    /// Places the row under its id, with the good customer and order of the id after it.
    std::function<void(int id)> place;
    /// The failed row's text up to its message's first words; empty when the row goes through or
    /// is left alone.
    QString failure;
    /// After the run: what the row left behind, checked per case.
    std::function<void(int id)> check;
};

} // namespace

// Every bad row sits in the middle of the lists, with good rows before and after it. One run takes
// over every good row, runs the status push and ends with its usual texts; the bad ones stay "N".
TEST_F(RowIsolationTest, BadRowsFailAloneAndAreLoggedOnce)
{
    addPendingWork();
    const QList<BadRow> cases{
        {"unknown payment",
         [this](int id) { addBoletoOrder(id, 41, u"Forma de pagamento: Pix"_s); },
         u"pedido %1: forma de pagamento não reconhecida"_s,
         {}},
        {"no payment line",
         [this](int id) { addBoletoOrder(id, 41, u"Pedido recebido"_s); },
         u"pedido %1: sem linha \"Forma de pagamento\""_s,
         {}},
        {"no history at all",
         [this](int id) { addBoletoOrder(id, 41, QString{}); },
         u"pedido %1: sem linha \"Forma de pagamento\""_s,
         {}},
        {"invalid JSON",
         [this](int id) {
             addCustomer(id, u"Json"_s, u"Quebrado"_s, uR"({"3":"123)"_s);
             addAddress(id, u"Rua"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, QString{});
         },
         u"cliente %1: campo custom_field não é um objeto JSON válido: The text is not a JSON object"_s,
         {}},
        {"lock wait timeout",
         [this](int id) {
             addBoletoOrder(id, 41);
             addItem(id, 997, 1, 1, 1);
         },
         u"pedido %1: Lock wait timeout exceeded"_s,
         [this](int id) { EXPECT_EQ(erpOrders(id), u"0"_s) << "rolled back whole"; }},
        {"deadlock",
         [this](int id) {
             addBoletoOrder(id, 41);
             addItem(id, 998, 1, 1, 1);
         },
         u"pedido %1: Deadlock found"_s, [this](int id) { EXPECT_EQ(erpOrders(id), u"0"_s) << "rolled back whole"; }},
        {"[] as custom fields",
         [this](int id) {
             addCustomer(id, u"Sem"_s, u"Campos"_s, u"[]"_s);
             addAddress(id, u"Rua"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, u"[]"_s);
         },
         {},
         [this](int id) {
             EXPECT_EQ(customerFlag(id), u"S"_s);
             EXPECT_EQ(erpCustomers(id), u"1"_s);
         }},
        {"empty custom fields",
         [this](int id) {
             addCustomer(id, u"Vazio"_s, u"Campos"_s, QString{});
             addAddress(id, u"Rua"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, QString{});
         },
         {},
         [this](int id) { EXPECT_EQ(erpCustomers(id), u"1"_s); }},
        {"overlong texts",
         [this](int id) {
             addCustomer(id, u"Longo"_s, u"Endereco"_s, uR"({"3":"77788899900"})"_s);
             addAddress(id, u"Rodovia"_s, u"Centro"_s, longCity, u"14400000"_s, uR"({"1":"%1"})"_s.arg(longNumber));
             // A second customer in the same city finds the city the first one made.
             addCustomer(id + 50, u"Mesma"_s, u"Cidade"_s, uR"({"3":"77788899911"})"_s);
             addAddress(id + 50, u"Rua"_s, u"Centro"_s, longCity, u"14400000"_s, QString{});
         },
         {},
         [this](int id) {
             EXPECT_EQ(rowOf(erp, u"numero"_s, u"from cliente where id_internet = %1"_s.arg(id)), longNumber.left(20));
             EXPECT_EQ(erp.scalar(u"select count(*) from CIDADE where NOME like 'SAO JOSE%'"_s), u"1"_s);
             EXPECT_EQ(erp.scalar(
                           u"select count(distinct cidade) from cliente where id_internet in (%1, %2)"_s.arg(id).arg(
                               id + 50)),
                       u"1"_s);
         }},
        {"abandoned checkout",
         [this](int id) {
             addBoletoOrder(id, 41);
             shopExec(u"update oc_order set order_status_id = 0 where order_id = %1"_s.arg(id));
         },
         {},
         [this](int id) {
             EXPECT_EQ(orderFlag(id), u"N"_s);
             EXPECT_EQ(erpOrders(id), u"0"_s);
         }},
    };
    // Case i: good rows 1000i, bad row 1000i+1, good rows 1000i+2.
    for (int i = 0; i < cases.size(); ++i) {
        const int base = 1000 * (i + 1);
        addGoodCustomerWithOrder(base);
        cases[i].place(base + 1);
        addGoodCustomerWithOrder(base + 2);
    }

    syncTimer.stop();
    sync.requestRun();

    QStringList expected;
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const int base = 1000 * (i + 1);
        for (const int good : {base, base + 2}) {
            EXPECT_EQ(customerFlag(good), u"S"_s);
            EXPECT_EQ(orderFlag(good), u"S"_s);
            EXPECT_EQ(erpCustomers(good), u"1"_s);
            EXPECT_EQ(erpOrders(good), u"1"_s);
        }
        if (!cases[i].failure.isEmpty()) {
            const QString failure = cases[i].failure.arg(base + 1);
            expected << failure;
            EXPECT_EQ(cases[i].failure.startsWith(u"pedido"_s) ? orderFlag(base + 1) : customerFlag(base + 1), u"N"_s);
            EXPECT_EQ(logRowsOf(failure), 1);
        }
        if (cases[i].check)
            cases[i].check(base + 1);
    }
    const RunSummary &summary = sync.lastSummary();
    QStringList failed;
    for (const FailedRow &row : sync.lastFailedRows())
        failed << row.text();
    ASSERT_EQ(failed.size(), expected.size()) << failed.join(u'\n').toStdString();
    for (const QString &failure : std::as_const(expected)) {
        const auto named = [&failure](const QString &row) { return row.startsWith(failure); };
        EXPECT_EQ(std::count_if(failed.cbegin(), failed.cend(), named), 1) << failure.toStdString();
    }
    EXPECT_EQ(summary.failedRows, expected.size());
    EXPECT_TRUE(summary.failedSteps.isEmpty());
    EXPECT_TRUE(summary.text().endsWith(u"Linhas com falha: %1."_s.arg(expected.size())))
        << summary.text().toStdString();
    EXPECT_TRUE(sync.lastRunFailed()) << "--sync exits 1";
    EXPECT_TRUE(view.messages().contains(u"Sincronização de dados concluida!"_s));
    EXPECT_EQ(erp.scalar(u"select sincronizado from pedido where codigo = 500"_s), u"1"_s) << "status push ran";

    // The same failures again: no new log rows. A message that changes is logged again.
    const int logRows = erp.scalar(u"select count(*) from log_monitor"_s).toInt();
    syncTimer.stop();
    sync.requestRun();
    EXPECT_EQ(sync.lastFailedRows().size(), expected.size());
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor"_s).toInt(), logRows + 1) << "the summary alone";
    shopExec(u"update oc_order_history set comment = 'Forma de pagamento: Cheque' where order_id = 1001"_s);
    syncTimer.stop();
    sync.requestRun();
    EXPECT_EQ(logRowsOf(u"pedido 1001: "_s), 2);

    // A restarted program reads what was logged last, and does not repeat it.
    Core restarted{view, clock};
    restarted.settings = settings;
    restarted.synchronizer.requestRun();
    restarted.syncTimer.stop();
    EXPECT_EQ(restarted.synchronizer.lastFailedRows().size(), expected.size());
    EXPECT_EQ(logRowsOf(u"pedido 1001: "_s), 2);
    EXPECT_EQ(logRowsOf(u"pedido 2001: "_s), 1);
}

namespace {

class CatalogueRowBeforeOrderTest : public RowIsolationTest, public ::testing::WithParamInterface<ShopMode>
{};

} // namespace

// A product the web shows with neither group nor subgroup (both columns may be NULL) has no
// combined id in OpenCart mode: it fails alone, named, and the shop's order still comes in.
// WordPress mode forms no combined id, and sends it.
TEST_P(CatalogueRowBeforeOrderTest, AProductWithoutGroupOrSubgroupHoldsNoOrderBack)
{
    const bool openCart = GetParam() == ShopMode::OpenCart;
    settings.shopMode = GetParam();
    erp.exec(
        u"insert into produto (codigo, nome, data, grupo, subgrupo, mostrarnainternet, ativo, sincronizado) "
        "values (901, 'Sem grupo', '2026-01-15', null, null, 'S', 'S', 'N'), "
        "(902, 'Com grupo', '2026-01-15', 3, 7, 'S', 'S', 'N');"
        "insert into items_tabela (produto, tabela, valor, sincronizado) values (901, 1, 50, 'N'), (902, 1, 9, 'N')"_s);
    addCustomer(41, u"Maria"_s, u"Souza"_s, uR"({"3":"41041041041"})"_s);
    addAddress(41, u"Rua Um"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, uR"({"1":"10"})"_s);
    addOrder(900, 41);
    addTotal(900, u"total"_s, 50);
    addItem(900, 901, 1, 50, 50);
    addHistory(900, boleto);

    syncTimer.stop();
    sync.requestRun();

    EXPECT_EQ(erpOrders(900), u"1"_s);
    EXPECT_EQ(orderFlag(900), u"S"_s);
    EXPECT_TRUE(sync.lastSummary().failedSteps.isEmpty());
    const QList<FailedRow> failing{{u"produto"_s, u"901"_s, u"sem grupo e sem subgrupo"_s}};
    EXPECT_EQ(sync.lastFailedRows(), openCart ? failing : QList<FailedRow>{});
    EXPECT_EQ(logRowsOf(u"produto 901: sem grupo e sem subgrupo"_s), openCart ? 1 : 0);
    EXPECT_EQ(erp.scalar(u"select group_concat(concat(p.sincronizado, t.sincronizado) order by p.codigo) "
                         "from produto p join items_tabela t on t.produto = p.codigo"_s),
              openCart ? u"NN,SS"_s : u"SS,SS"_s);
}

INSTANTIATE_TEST_SUITE_P(Modes, CatalogueRowBeforeOrderTest, ::testing::Values(ShopMode::OpenCart, ShopMode::WordPress),
                         [](const auto &info) { return info.param == ShopMode::OpenCart ? "OpenCart" : "WordPress"; });
