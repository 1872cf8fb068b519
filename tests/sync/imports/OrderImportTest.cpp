// The order import: each shop order becomes one ERP order with its terms, instalments and items, or fails alone.
#include "ImportFixture.h"

#include "data/DbError.h"
#include "sync/imports/ImportPhases.h"
#include "sync/run/RunContext.h"
#include "text/Error.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

const QString cardIn3 = u"Pedido recebido\r\nForma de pagamento: Cartão de Crédito\r\nParcelado em 3 vezes\r\n"_s;
const QString boleto = u"Forma de pagamento: Boleto Bancário"_s;

class ImportOrderTest : public ImportFixture
{
protected:
    ImportOrderTest() { clienteCodigo = addErpCustomer(5, u"555.555.555-55"_s); }

    /// An order of 100.00 (90 of goods, 10 of shipping) with its payment comment.
    void addPaidOrder(int orderId, const QString &comment, int customerId = 5)
    {
        addOrder(orderId, customerId);
        addTotal(orderId, u"sub_total"_s, 90);
        addTotal(orderId, u"shipping"_s, 10);
        addTotal(orderId, u"total"_s, 100);
        if (!comment.isEmpty())
            addHistory(orderId, comment);
    }

    QString pedido(const QString &columns, int orderId)
    {
        return rowOf(erp, columns, u"from pedido where id_integracao = %1"_s.arg(orderId));
    }
    /// "parcela:valor:vencimento" of each instalment, in order; valor2 must repeat valor.
    QString parcelas(int orderId)
    {
        EXPECT_EQ(erp.scalar(u"select count(*) from parcelas_pedido where valor2 <> valor or valor2 is null"_s),
                  u"0"_s);
        return erp.scalar(u"select group_concat(concat_ws(':', parcela, valor, vencimento) order by parcela "
                          "separator ';') from parcelas_pedido p join pedido on pedido.codigo = p.pedido "
                          "where pedido.id_integracao = %1"_s.arg(orderId));
    }
    QString items(int orderId)
    {
        return erp.scalar(u"select group_concat(concat_ws(',', item, produto, quantidade) order by item "
                          "separator ';') from items_pedido i join pedido on pedido.codigo = i.pedido "
                          "where pedido.id_integracao = %1"_s.arg(orderId));
    }
    QString shopFlag(int orderId)
    {
        return shop.scalar(u"select sincronizado from oc_order where order_id = %1"_s.arg(orderId));
    }
    QString count(const QString &table) { return erp.scalar(u"select count(*) from "_s + table); }

    int clienteCodigo{0};
};

std::string modeName(const ::testing::TestParamInfo<ShopMode> &info)
{
    return info.param == ShopMode::OpenCart ? "OpenCart" : "WordPress";
}

} // namespace

TEST_F(ImportOrderTest, CardOrderInThreeInstalmentsBecomesOneErpOrder)
{
    settings.usuario = 2;
    settings.setor = 4;
    settings.tipomovimento = 3;
    addPaidOrder(100, cardIn3);
    addItem(100, 301, 2, 20, 40);
    addItem(100, 302, 1, 50, 50);

    receiveOrders(context());

    EXPECT_EQ(pedido(u"sincronizado, contacontabil, historico, tabela_preco, id_integracao, orcamento, data, hora, "
                     "usuario, realizado, cliente, status, nota, setor, tipomovimento, empresa, impresso, "
                     "total_produto, total, subtotal, soma, frete, forma_pagto, condicao, observacao"_s,
                     100),
              u"0|0|7|1|100|100|2026-11-20|14:05:09|2|2|%1|A|2|4|3|1|N|90.0000|90.0000|90.0000|100.0000|10.0000|"
              "12|21|Entrega 100"_s.arg(clienteCodigo));
    // A / 3 in cents, the last one taking the remainder; the three 30-day periods add up from the
    // order's date.
    EXPECT_EQ(parcelas(100), u"1:33.33:2026-12-20;2:33.33:2027-01-19;3:33.34:2027-02-18"_s);
    EXPECT_EQ(erp.scalar(u"select group_concat(concat_ws(',', item, produto, tipo, quantidade, valor, total, desconto, "
                         "data) order by item separator ';') from items_pedido"_s),
              u"1,301,S,2.0000,20.0000,40.0000,0.0000,2026-12-13 10:30:00;"
              "2,302,S,1.0000,50.0000,50.0000,0.0000,2026-12-13 10:30:00"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from items_pedido i join parcelas_pedido p on p.pedido = i.pedido "
                         "join pedido on pedido.codigo = i.pedido"_s),
              u"6"_s);
    EXPECT_EQ(shopFlag(100), u"S"_s);
    EXPECT_EQ(view.balloons(), QStringList{u"Recebendo: 1 venda(s)..."_s});
    ASSERT_FALSE(view.statuses.isEmpty());
    EXPECT_EQ(view.statuses.last().message, u"Sincronização concluida!"_s);
    EXPECT_EQ(view.statuses.last().label, u"SINCRONIZAÇÃO DE PEDIDOS CONCLUIDA"_s);
    EXPECT_EQ(view.position, 1);
    EXPECT_EQ(view.maximum, 1);
}

// The order's own text goes to Latin-1 columns: what they cannot hold is folded, not refused.
TEST_F(ImportOrderTest, TextTheErpCannotHoldIsFoldedNotRefused)
{
    addPaidOrder(100, boleto);
    shopExec(u"update oc_order set shipping_method = 'Entrega ☕ expressa – já ā' where order_id = 100"_s);
    addPaidOrder(101, boleto);

    receiveOrders(context());

    EXPECT_EQ(pedido(u"observacao"_s, 100), u"Entrega ? expressa – já a"_s);
    EXPECT_EQ(shopFlag(100), u"S"_s);
    EXPECT_EQ(shopFlag(101), u"S"_s);
}

namespace {

struct PaymentCase
{
    const char *name;
    const char16_t *comment;
    int defaultCondition;     ///< condicao of the parameters row
    const char16_t *expected; ///< forma_pagto|condicao
    const char16_t *instalments;
};

class ImportOrderPaymentTest : public ImportOrderTest, public ::testing::WithParamInterface<PaymentCase>
{};

} // namespace

TEST_P(ImportOrderPaymentTest, PaymentCommentSelectsFormAndCondition)
{
    const PaymentCase &c = GetParam();
    erp.exec(u"update parametros set condicao = %1"_s.arg(c.defaultCondition));
    addPaidOrder(100, QString::fromUtf16(c.comment));

    receiveOrders(context());

    EXPECT_EQ(pedido(u"forma_pagto, condicao"_s, 100), QString::fromUtf16(c.expected));
    EXPECT_EQ(parcelas(100), QString::fromUtf16(c.instalments));
    EXPECT_EQ(shopFlag(100), u"S"_s);
}

// Condition 20 has one line of 10 days, 24 two of 15 and 20 days, 22 none; the order is of
// 2026-11-20 and amounts to 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportOrderPaymentTest,
    ::testing::Values(
        PaymentCase{"BoletoIgnoresTheInstalmentLine", u"Forma de pagamento: Boleto\nParcelado em 2 vezes", 20, u"11|20",
                    u"1:100:2026-11-30"},
        PaymentCase{"CardInTwoLinesSplitAtLf", u"Forma de pagamento: Cartão\nParcelado em 2 vezes", 20, u"12|24",
                    u"1:50:2026-12-05;2:50:2026-12-25"},
        PaymentCase{"CardLinesSplitAtCr", u"Forma de pagamento: Cartão\rParcelado em 2 vezes", 20, u"12|24",
                    u"1:50:2026-12-05;2:50:2026-12-25"},
        PaymentCase{"CardWithoutInstalmentLineTakesDefault", u"Forma de pagamento: Cartão de Crédito", 20, u"12|20",
                    u"1:100:2026-11-30"},
        PaymentCase{"CardInstalmentLineWithoutDigitTakesDefault",
                    u"Forma de pagamento: Cartão\r\nParcelado em duas vezes", 20, u"12|20", u"1:100:2026-11-30"},
        PaymentCase{"CardCountIsTheNumberBeforeX", u"Forma de pagamento: Cartão\nParcelado em 2x de R$ 50,00", 20,
                    u"12|24", u"1:50:2026-12-05;2:50:2026-12-25"},
        PaymentCase{"CardCountIsTheNumberBeforeVezes",
                    u"Forma de pagamento: Cartão\nParcelado em 2 vezes de R$ 50,00 sem juros", 20, u"12|24",
                    u"1:50:2026-12-05;2:50:2026-12-25"},
        PaymentCase{"CardCountNoConditionHasTakesDefault", u"Forma de pagamento: Cartão\r\nParcelado em 5 vezes", 20,
                    u"12|20", u"1:100:2026-11-30"},
        // One line holding both phrases is the payment line only: long lines are not broken.
        PaymentCase{"PhrasesOnOneLine", u"Forma de pagamento: Cartão - Parcelado em 2 vezes", 20, u"12|20",
                    u"1:100:2026-11-30"},
        PaymentCase{"BoletoIsTestedBeforeCard", u"Forma de pagamento: Boleto ou Cartão\nParcelado em 2 vezes", 20,
                    u"11|20", u"1:100:2026-11-30"},
        PaymentCase{"LastPaymentLineCounts",
                    u"Forma de pagamento: Cartão\nParcelado em 2 vezes\nForma de pagamento: Boleto", 20, u"11|20",
                    u"1:100:2026-11-30"},
        PaymentCase{"ConditionWithoutLinesGivesOneInstalmentOnTheOrderDate", u"Forma de pagamento: Boleto", 22,
                    u"11|22", u"1:100:2026-11-20"}),
    [](const auto &info) { return std::string{info.param.name}; });

namespace {

struct BadPaymentCase
{
    const char *name;
    const char16_t *comment; ///< empty: the order has no history entry
    const char16_t *dateAdded{u"2026-11-20 14:05:09"};
};

class ImportOrderBadPaymentTest : public ImportOrderTest, public ::testing::WithParamInterface<BadPaymentCase>
{};

} // namespace

// The order before has card terms; the failing order must not take them, and the one after
// goes in.
TEST_P(ImportOrderBadPaymentTest, OrderWithoutRecognisedPaymentOrDateFailsAloneNamingIt)
{
    addPaidOrder(200, cardIn3);
    addPaidOrder(201, QString::fromUtf16(GetParam().comment));
    shopExec(
        u"update oc_order set date_added = '%1' where order_id = 201"_s.arg(QString::fromUtf16(GetParam().dateAdded)));
    addPaidOrder(202, boleto);

    RunContext &run = context();
    receiveOrders(run);

    ASSERT_EQ(run.counts.summary.failures.size(), 1);
    EXPECT_EQ(run.counts.summary.failures[0].kind + u' ' + run.counts.summary.failures[0].key, u"pedido 201"_s);
    EXPECT_EQ(pedido(u"forma_pagto, condicao"_s, 200), u"12|21"_s);
    EXPECT_EQ(shopFlag(200), u"S"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido where id_integracao = 201"_s), u"0"_s);
    EXPECT_EQ(shopFlag(201), u"N"_s);
    EXPECT_EQ(shopFlag(202), u"S"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportOrderBadPaymentTest,
    ::testing::Values(BadPaymentCase{"UnknownForm", u"Forma de pagamento: Pix"}, BadPaymentCase{"NoHistory", u""},
                      BadPaymentCase{"PhraseInOtherCase", u"forma de pagamento: Boleto"},
                      BadPaymentCase{"ZeroDate", u"Forma de pagamento: Boleto", u"0000-00-00 00:00:00"}),
    [](const auto &info) { return std::string{info.param.name}; });

namespace {

class ImportOrderModeTest : public ImportOrderTest, public ::testing::WithParamInterface<ShopMode>
{};

} // namespace

// Totals, amount, customer and terms that the first order has and the later ones lack must not
// carry over to them.
TEST_P(ImportOrderModeTest, NothingCarriesOverFromTheOrderBefore)
{
    const bool openCart = GetParam() == ShopMode::OpenCart;
    addPaidOrder(300, cardIn3);
    addItem(300, 301, 1, 90, 90);
    addOrder(301, 999); // no totals, an unknown customer
    addHistory(301, boleto);
    addItem(301, 302, 3, 1, 3);
    addOrder(302, 5); // no shipping
    addTotal(302, u"sub_total"_s, 40);
    addTotal(302, u"total"_s, 40);
    addHistory(302, boleto);
    addPaidOrder(303, cardIn3, 5);
    shopExec(u"update oc_order set language_id = 2 where order_id = 303"_s);

    receiveOrders(context(GetParam()));

    const QString cols = u"total_produto, total, subtotal, soma, frete, cliente, forma_pagto, condicao"_s;
    EXPECT_EQ(pedido(cols, 300), u"90.0000|90.0000|90.0000|100.0000|10.0000|%1|%2"_s.arg(clienteCodigo)
                                     .arg(openCart ? u"12|21"_s : u"13|20"_s));
    // The unknown shop customer gets an ERP customer of its own, never the one of the order before.
    const QString own = erp.scalar(u"select codigo from cliente where id_internet = 999"_s);
    EXPECT_NE(own, QString::number(clienteCodigo));
    EXPECT_EQ(pedido(cols, 301), u"NULL|NULL|NULL|NULL|NULL|%1|"_s.arg(own) + (openCart ? u"11|20"_s : u"13|20"_s));
    EXPECT_EQ(pedido(cols, 302), u"40.0000|40.0000|40.0000|40.0000|NULL|%1|%2"_s.arg(clienteCodigo)
                                     .arg(openCart ? u"11|20"_s : u"13|20"_s));
    EXPECT_EQ(parcelas(301), openCart ? u"1:0:2026-11-30"_s : u"1:0:2026-11-20"_s);
    EXPECT_EQ(parcelas(302), openCart ? u"1:40:2026-11-30"_s : u"1:40:2026-11-20"_s);
    EXPECT_EQ(items(300), u"1,301,1.0000"_s);
    EXPECT_EQ(items(301), u"1,302,3.0000"_s);
    EXPECT_EQ(items(302), u"NULL"_s);
    // An order placed on the pages of another language is the shop's all the same.
    EXPECT_EQ(count(u"pedido"_s), u"4"_s);
    EXPECT_EQ(shopFlag(303), u"S"_s);
    EXPECT_EQ(view.balloons(), QStringList{u"Recebendo: 4 venda(s)..."_s});
    EXPECT_EQ(view.statuses.last().label,
              openCart ? u"SINCRONIZAÇÃO DE PEDIDOS CONCLUIDA"_s : u"SINCRONIZAÇÃO CONCLUIDA"_s);
}

INSTANTIATE_TEST_SUITE_P(Modes, ImportOrderModeTest, ::testing::Values(ShopMode::OpenCart, ShopMode::WordPress),
                         modeName);

// An order that fails part-way leaves no ERP rows, also where its tables have no transactions
// (older ERP schemas are MyISAM): the rollback then undoes nothing, and what was written for the
// new order is deleted. The run says once that the tables are not transactional.
TEST_F(ImportOrderTest, FailurePartWayThroughAnOrderLeavesNoErpRows)
{
    erp.exec(u"create trigger recusa before insert on items_pedido for each row "
             "if new.produto = 999 then signal sqlstate '45000' set message_text = 'produto recusado'; end if"_s);
    for (const QString &engine : {u"InnoDB"_s, u"MyISAM"_s}) {
        SCOPED_TRACE(engine.toStdString());
        erp.exec(u"alter table pedido engine = %1; alter table items_pedido engine = %1; "
                 "alter table parcelas_pedido engine = %1; delete from log_monitor"_s.arg(engine));
        addPaidOrder(400, cardIn3);
        addItem(400, 301, 1, 50, 50);
        addItem(400, 999, 1, 40, 40);

        RunContext &failing = context();
        receiveOrders(failing);
        ASSERT_EQ(failing.counts.summary.failures.size(), 1);
        EXPECT_EQ(failing.counts.summary.failures[0].text(), u"pedido 400: produto recusado"_s);

        EXPECT_EQ(count(u"pedido"_s), u"0"_s);
        EXPECT_EQ(count(u"parcelas_pedido"_s), u"0"_s);
        EXPECT_EQ(count(u"items_pedido"_s), u"0"_s);
        EXPECT_EQ(shopFlag(400), u"N"_s);
        EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao like 'Tabelas de pedidos do ERP sem "
                             "transações: items_pedido (MyISAM), parcelas_pedido (MyISAM), pedido (MyISAM).%'"_s),
                  engine == u"MyISAM"_s ? u"1"_s : u"0"_s);

        // The item is accepted now: one order with all its items.
        shopExec(u"update oc_order_product set product_id = 302 where order_id = 400 and product_id = 999;"
                 "insert ignore into oc_product (product_id, produto) values (302, 302)"_s);
        receiveOrders(context());

        EXPECT_EQ(count(u"pedido"_s), u"1"_s);
        EXPECT_EQ(parcelas(400), u"1:33.33:2026-12-20;2:33.33:2027-01-19;3:33.34:2027-02-18"_s);
        EXPECT_EQ(items(400), u"1,301,1.0000;2,302,1.0000"_s);
        EXPECT_EQ(shopFlag(400), u"S"_s);
        erp.exec(u"delete from items_pedido; delete from parcelas_pedido; delete from pedido"_s);
        shopExec(u"delete from oc_order_product; delete from oc_order_total; delete from oc_order_history; "
                 "delete from oc_order"_s);
    }
}

// The ERP rows commit before the shop flag is written: when the flag cannot be written the order
// stays "N" with its ERP rows whole, and the next run only flags it.
TEST_F(ImportOrderTest, ShopFlagFailureKeepsTheCommittedOrderAndTheNextRunOnlyFlagsIt)
{
    shopExec(u"create table bloqueio (x int); insert into bloqueio values (1);"
             "create trigger falha before update on oc_order for each row "
             "if new.sincronizado = 'S' and exists (select 1 from bloqueio) then "
             "signal sqlstate '45000' set message_text = 'falha simulada'; end if"_s);
    addPaidOrder(500, cardIn3);
    addItem(500, 301, 1, 90, 90);

    RunContext &failing = context();
    receiveOrders(failing);
    EXPECT_EQ(failing.counts.summary.failures.size(), 1);
    const QString whole = u"select concat_ws('/', (select count(*) from pedido), (select count(*) from "
                          "parcelas_pedido), (select count(*) from items_pedido))"_s;
    EXPECT_EQ(erp.scalar(whole), u"1/3/1"_s);
    EXPECT_EQ(shopFlag(500), u"N"_s);

    shopExec(u"delete from bloqueio"_s);
    receiveOrders(context());
    EXPECT_EQ(erp.scalar(whole), u"1/3/1"_s);
    EXPECT_EQ(shopFlag(500), u"S"_s);
}

namespace {

/// What the ERP holds for a shop order placed 2026-11-20 14:05:09 before a run (an ERP order of
/// another customer), and what the run makes of it.
struct HeldCase
{
    const char *name;
    const char *held;    ///< status, data, hora of ERP order 40 + n (company 1, movement type 1)
    int erpOrders;       ///< ERP orders of the id after the run
    const char *logLine; ///< what the log says of it, once
};

const HeldCase heldCases[] = {
    {"imported, flag answer lost", "'A', '2026-11-20', '14:05:09'", 1, ""},
    {"imported, cancelled in the ERP since", "'C', '2026-11-20', '14:05:09'", 1,
     "pedido %1 da loja: o ERP tem este pedido cancelado (código %2); não foi importado de novo"},
    {"id handed out again by a restored shop", "'A', '2025-01-05', '10:00:00'", 2,
     "pedido %1 da loja: número reutilizado; o ERP já tem o pedido %1 de 05/01/2025 10:00 (código %2); "
     "importado como novo"},
    {"same day, another second", "'F', '2026-11-20', '14:05:08'", 2,
     "pedido %1 da loja: número reutilizado; o ERP já tem o pedido %1 de 20/11/2026 14:05 (código %2); "
     "importado como novo"},
};

/// Both modes, both forms of the recognition (read ahead for a chunk, or row by row).
class ImportOrderHeldTest : public ImportOrderTest, public ::testing::WithParamInterface<std::tuple<ShopMode, bool>>
{};

} // namespace

// An ERP order is this shop order when it carries its id, date and time, in any status: then the
// run only flags the shop order (a commit whose answer was lost, or an order cancelled since).
// An ERP order of the id placed at another time is another order: the shop order is imported
// as new, and the status push of the old one leaves it alone.
TEST_P(ImportOrderHeldTest, SameIdDateAndTimeIsImportedAnythingElseIsNew)
{
    const auto [mode, rowByRow] = GetParam();
    settings.situacaofinalizado = 5;
    erp.exec(u"insert into produto (codigo, nome) values (301, 'Conhecido')"_s);
    QStringList expectedLog;
    for (int i = 0; i < static_cast<int>(std::size(heldCases)); ++i) {
        const int orderId = 500 + i;
        // Customer 999 is not the shop customer's: the dates alone decide.
        erp.exec(u"insert into pedido (codigo, id_integracao, orcamento, usuario, empresa, tipomovimento, "
                 "sincronizado, cliente, status, data, hora) values (%1, %2, %2, 1, 1, 1, 0, 999, %3)"_s.arg(40 + i)
                     .arg(orderId)
                     .arg(QLatin1String(heldCases[i].held)));
        addPaidOrder(orderId, boleto);
        addItem(orderId, 301, 1, 90, 90);
        if (*heldCases[i].logLine)
            expectedLog << QString::fromUtf8(heldCases[i].logLine).arg(orderId).arg(40 + i);
    }

    for (int run = 0; run < 2; ++run) {
        RunContext &ctx = context(mode);
        ctx.options.importRowByRow = rowByRow;
        receiveOrders(ctx);
        shopExec(u"update oc_order set sincronizado = 'N'"_s); // every flag answer lost
    }

    for (int i = 0; i < static_cast<int>(std::size(heldCases)); ++i) {
        const HeldCase &c = heldCases[i];
        EXPECT_EQ(erp.scalar(u"select count(*) from pedido where id_integracao = %1"_s.arg(500 + i)),
                  QString::number(c.erpOrders))
            << c.name;
        EXPECT_EQ(erp.scalar(u"select count(*) from pedido p join items_pedido i on i.pedido = p.codigo "
                             "where p.codigo = %1"_s.arg(40 + i)),
                  u"0"_s)
            << c.name;
    }
    EXPECT_EQ(count(u"items_pedido"_s), u"2"_s); // the two new orders' own
    // Once each, though the second run met the same orders again.
    EXPECT_EQ(erp.rows(u"select descricao from log_monitor order by codigo"_s), expectedLog);

    // The old order of the last case is finished: its shop order is another one and keeps its status.
    atualizasituacaopedidos(context(mode));
    EXPECT_EQ(shop.scalar(u"select order_status_id from oc_order where order_id = 503"_s), u"1"_s);
    EXPECT_EQ(erp.scalar(u"select sincronizado from pedido where codigo = 43"_s), u"1"_s);
}

INSTANTIATE_TEST_SUITE_P(Modes, ImportOrderHeldTest,
                         ::testing::Combine(::testing::Values(ShopMode::OpenCart, ShopMode::WordPress),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<ShopMode, bool>> &info) {
                             return std::string{std::get<0>(info.param) == ShopMode::OpenCart ? "OpenCart"
                                                                                              : "WordPress"}
                                    + (std::get<1>(info.param) ? "RowByRow" : "ReadAhead");
                         });

// Another installation's order of the same shop id (another company, placed at another time) and
// the company's older orders of the id (another customer and date, under other movement types) are
// no import of this one. The instalments and items go to the order just written, found by the
// insert's own id, even where another company's order of the same shop id holds a higher code
// (here an ERP that hands out codes itself, through a trigger, gives the new order a lower one).
TEST_F(ImportOrderTest, OtherCompanysOrMovementTypesErpOrderDoesNotBlockTheImport)
{
    erp.exec(u"insert into pedido (codigo, id_integracao, empresa, tipomovimento, status, data, hora, cliente) values "
             "(1, 600, 1, 3, 'C', '2025-01-05', '10:00:00', 999), (90, 600, 2, 1, 'A', '2026-10-01', '09:00:00', 999), "
             "(3, 600, 1, 2, 'A', '2025-01-05', '10:00:00', 999);"
             "create trigger codigo before insert on pedido for each row "
             "if new.empresa = 1 and new.tipomovimento = 1 then set new.codigo = 50; end if"_s);
    addPaidOrder(600, boleto);
    addItem(600, 301, 1, 90, 90);

    receiveOrders(context());

    EXPECT_EQ(count(u"pedido"_s), u"4"_s);
    EXPECT_EQ(erp.scalar(u"select group_concat(status order by codigo) from pedido"_s), u"C,A,A,A"_s);
    EXPECT_EQ(rowOf(erp, u"status, empresa, tipomovimento, forma_pagto"_s, u"from pedido where codigo = 50"_s),
              u"A|1|1|11"_s);
    EXPECT_EQ(erp.scalar(u"select group_concat(distinct pedido) from parcelas_pedido"_s), u"50"_s);
    EXPECT_EQ(erp.scalar(u"select group_concat(distinct pedido) from items_pedido"_s), u"50"_s);
    EXPECT_EQ(shopFlag(600), u"S"_s);
}

// An order without items, or with an item whose product the ERP lacks, is imported as it stands;
// the log names the order and the product.
TEST_F(ImportOrderTest, OrderWithoutItemsOrWithAProductTheErpLacksIsImportedWithAWarning)
{
    erp.exec(u"insert into produto (codigo, nome) values (301, 'Conhecido')"_s);
    addPaidOrder(700, boleto);
    addPaidOrder(701, boleto);
    addItem(701, 301, 1, 45, 45);
    addItem(701, 777, 1, 45, 45);

    receiveOrders(context());

    EXPECT_EQ(count(u"pedido"_s), u"2"_s);
    EXPECT_EQ(items(700), u"NULL"_s);
    EXPECT_EQ(items(701), u"1,301,1.0000;2,777,1.0000"_s);
    EXPECT_EQ(shop.scalar(u"select group_concat(sincronizado) from oc_order"_s), u"S,S"_s);
    EXPECT_EQ(erp.rows(u"select descricao from log_monitor order by codigo"_s),
              (QStringList{u"Pedido 700 da loja sem itens"_s, u"Pedido 701 da loja: produto 777 não existe no ERP"_s}));
}

// Customers and orders are read a page at a time in the order of their ids, whatever order the
// shop stored them in; the count shown and the progress bar's maximum are still the whole list's,
// and rows of another language stay out of both.
TEST_F(ImportOrderTest, ListsReadInPagesShowTheirWholeCount)
{
    for (const int id : {15, 11, 14, 12, 13}) {
        addCustomer(id, u"Cliente"_s, QString::number(id),
                    uR"({"3":"%1"})"_s.arg(QString::number(id).repeated(6).left(11)));
        addPaidOrder(100 + id, boleto, id);
    }
    // Left out of both lists: a customer imported already, and a checkout never placed.
    addCustomer(16, u"Outro"_s, u"Cliente"_s, u"{}"_s);
    shopExec(u"update oc_customer set sincronizado = 'S' where customer_id = 16"_s);
    addPaidOrder(116, boleto, 16);
    shopExec(u"update oc_order set order_status_id = 0 where order_id = 116"_s);
    RunContext &run = context();
    run.options.importChunk = 2;

    receiveCustomers(run);
    EXPECT_EQ(view.maximum, 5);
    EXPECT_EQ(view.position, 5);
    EXPECT_EQ(erp.scalar(u"select group_concat(id_internet order by codigo) from cliente where id_internet > 10"_s),
              u"11,12,13,14,15"_s);

    receiveOrders(run);
    EXPECT_EQ(view.balloons(), QStringList{u"Recebendo: 5 venda(s)..."_s});
    EXPECT_EQ(view.maximum, 5);
    EXPECT_EQ(view.position, 5);
    EXPECT_EQ(erp.scalar(u"select group_concat(id_integracao order by codigo) from pedido"_s),
              u"111,112,113,114,115"_s);
    EXPECT_EQ(shop.scalar(u"select group_concat(sincronizado order by order_id) from oc_order"_s), u"S,S,S,S,S,N"_s);
}

namespace {

struct InstalmentCase
{
    const char *name;
    double amount;
    int condition; ///< 20: one line, 24: two, 21: three
    const char16_t *values;
};

class ImportOrderInstalmentTest : public ImportOrderTest, public ::testing::WithParamInterface<InstalmentCase>
{};

} // namespace

// Instalments are money: each is the amount divided, in cents rounded half away from zero, and the
// last takes what is left, so that they add up to the order amount to the cent.
TEST_P(ImportOrderInstalmentTest, InstalmentsAreCentsAddingUpToTheAmount)
{
    const InstalmentCase &c = GetParam();
    erp.exec(u"update parametros set condicao = %1"_s.arg(c.condition));
    addOrder(100, 5);
    addTotal(100, u"total"_s, c.amount);
    addHistory(100, boleto);

    receiveOrders(context());

    EXPECT_EQ(erp.scalar(u"select group_concat(valor order by parcela separator ';') from parcelas_pedido"_s),
              QString::fromUtf16(c.values));
    EXPECT_EQ(erp.scalar(u"select sum(round(valor * 100)) - round(soma * 100) from parcelas_pedido "
                         "join pedido on pedido.codigo = parcelas_pedido.pedido"_s),
              u"0"_s);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportOrderInstalmentTest,
                         ::testing::Values(InstalmentCase{"HundredInThree", 100, 21, u"33.33;33.33;33.34"},
                                           InstalmentCase{"LastIsSmaller", 200, 21, u"66.67;66.67;66.66"},
                                           InstalmentCase{"HalfCentRoundsUp", 0.05, 24, u"0.03;0.02"},
                                           InstalmentCase{"OddCentGoesFirst", 100.01, 24, u"50.01;50"},
                                           InstalmentCase{"SingleIsTheAmount", 10.07, 20, u"10.07"}),
                         [](const auto &info) { return std::string{info.param.name}; });

// The shop refuses the flag of one order of a page (a trigger of its own): the page's flags go
// one by one then, so that only that order fails and stays "N"; the others are flagged.
TEST_F(ImportOrderTest, ShopRefusingOneFlagOfAPageFailsThatOrderAlone)
{
    shopExec(u"create trigger falha before update on oc_order for each row "
             "if new.sincronizado = 'S' and new.order_id = 501 then "
             "signal sqlstate '45000' set message_text = 'falha simulada'; end if"_s);
    for (const int orderId : {500, 501, 502}) {
        addPaidOrder(orderId, cardIn3);
        addItem(orderId, 301, 1, 90, 90);
    }

    RunContext &run = context();
    receiveOrders(run);
    ASSERT_EQ(run.counts.summary.failures.size(), 1);
    EXPECT_EQ(run.counts.summary.failures.first().key, u"501"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido"_s), u"3"_s);
    EXPECT_EQ(shop.scalar(u"select group_concat(sincronizado order by order_id) from oc_order"_s), u"S,N,S"_s);
}

namespace {

struct ForeignItemCase
{
    const char *name;
    const char16_t *shopProduct; ///< the shop's product 41, as an insert's values; empty: none there
};

class ImportOrderForeignItemTest : public ImportOrderTest, public ::testing::WithParamInterface<ForeignItemCase>
{};

} // namespace

// An item whose shop product the program did not make (the owner's own detergent, product 41 of
// the shop) is never booked as the ERP's product 41 (a washing powder): its order stays "N",
// failing with the item and the shop product named, until the product is taken over; the
// program's products beside it change nothing of that. Read ahead and row by row, in both modes.
TEST_P(ImportOrderForeignItemTest, AnItemOfAShopProductTheProgramDidNotMakeHoldsItsOrder)
{
    erp.exec(u"insert into produto (codigo, nome) values (41, 'Sabão em pó'), (301, 'Conhecido')"_s);
    shopExec(u"insert into oc_product (product_id, produto) values (301, 301)"_s);
    if (const QString values = QString::fromUtf16(GetParam().shopProduct); !values.isEmpty())
        shopExec(u"insert into oc_product (product_id, produto) values "_s + values);
    addPaidOrder(7, boleto);
    addItem(7, 301, 1, 45, 45);
    shopExec(u"insert into oc_order_product (order_id, product_id, name, quantity, price, total) "
             "values (7, 41, 'Detergente Ypê 500ml', 1, 45, 45)"_s);
    addPaidOrder(8, boleto);
    addItem(8, 301, 2, 45, 90);

    for (const ShopMode mode : {ShopMode::OpenCart, ShopMode::WordPress}) {
        for (const bool rowByRow : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (mode == ShopMode::OpenCart ? "OpenCart" : "WordPress")
                                              << (rowByRow ? ", row by row" : ", read ahead"));
            erp.exec(u"delete from pedido; delete from items_pedido; delete from parcelas_pedido"_s);
            shopExec(u"update oc_order set sincronizado = 'N'"_s);
            RunContext &run = context(mode);
            run.options.importRowByRow = rowByRow;
            receiveOrders(run);

            ASSERT_EQ(run.counts.summary.failures.size(), 1);
            EXPECT_EQ(run.counts.summary.failures[0].text(),
                      u"pedido 7: item 'Detergente Ypê 500ml' é o produto 41 da loja, que não veio do ERP; o pedido "
                      "fica retido até o produto ser assumido ou o pedido ser lançado à mão"_s);
            EXPECT_EQ(erp.scalar(u"select count(*) from items_pedido where produto = 41"_s), u"0"_s);
            EXPECT_EQ(erp.scalar(u"select count(*) from pedido where id_integracao = 7"_s), u"0"_s);
            EXPECT_EQ(shopFlag(7), u"N"_s);
            EXPECT_EQ(items(8), u"1,301,2.0000"_s);
            EXPECT_EQ(shopFlag(8), u"S"_s);
        }
    }

    // Taken over: the shop product is now the program's, and the order goes in.
    shopExec(u"replace into oc_product (product_id, produto) values (41, 41)"_s);
    receiveOrders(context());
    EXPECT_EQ(items(7), u"1,301,1.0000;2,41,1.0000"_s);
    EXPECT_EQ(shopFlag(7), u"S"_s);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportOrderForeignItemTest,
                         ::testing::Values(ForeignItemCase{"MadeByHand", u"(41, NULL)"},
                                           ForeignItemCase{"ZeroLink", u"(41, 0)"},
                                           ForeignItemCase{"AnotherErpProduct", u"(41, 77)"},
                                           ForeignItemCase{"GoneFromTheShop", u""}),
                         [](const auto &info) { return std::string{info.param.name}; });
