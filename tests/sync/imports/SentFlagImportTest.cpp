// Shop customers and orders that change while the run imports them. A customer keeps "N", so the
// next run imports what the shop holds then; an order keeps what was imported. A trigger on the
// ERP table the import writes plays the shop customer or the shop admin who edits the row then.
#include "ImportFixture.h"

#include "data/Cad.h"
#include "data/Connection.h"
#include "sync/imports/ImportPhases.h"
#include "sync/run/RunContext.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

class SentFlagImportTest : public ImportFixture
{
protected:
    /// Runs @p statement on the shop whenever the ERP inserts into @p erpTable.
    void onErpInsert(const QString &erpTable, const QString &statement)
    {
        erp.exec(
            u"create trigger altera after insert on %1 for each row %2"_s.arg(erpTable, statement.arg(shop.name())));
    }
    QString customerFlags()
    {
        return shop.scalar(u"select group_concat(sincronizado order by customer_id) from oc_customer"_s);
    }
    QString orderFlags() { return shop.scalar(u"select group_concat(sincronizado order by order_id) from oc_order"_s); }
};

} // namespace

TEST_F(SentFlagImportTest, CustomerEditedWhileImportedIsImportedAgainNextRun)
{
    const struct
    {
        const char *name;
        QString edit;
        QString column;
        QString before;
        QString after;
    } cases[] = {
        {"customer row", u"update `%1`.oc_customer set telephone = '(11) 4444-5555' where customer_id = 7"_s,
         u"fone1"_s, u"(16) 3322-1100"_s, u"(11) 4444-5555"_s},
        {"address row", u"update `%1`.oc_address set address_1 = 'Rua Nova' where customer_id = 7"_s, u"endereco"_s,
         u"Rua Velha"_s, u"Rua Nova"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        shopExec(u"delete from oc_customer; delete from oc_address"_s);
        erp.exec(u"delete from cliente"_s);
        addCustomer(7, u"Ana"_s, u"Lima"_s, uR"({"3":"12345678901"})"_s);
        addAddress(7, u"Rua Velha"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, u"{}"_s);
        addCustomer(8, u"Bruno"_s, u"Reis"_s, uR"({"3":"22222222222"})"_s);
        onErpInsert(u"cliente"_s, u"if new.id_internet = 7 then "_s + c.edit + u"; end if"_s);

        receiveCustomers(context());
        EXPECT_EQ(rowOf(erp, c.column, u"from cliente where id_internet = 7"_s), c.before);
        EXPECT_EQ(customerFlags(), u"N,S"_s);

        erp.exec(u"drop trigger altera"_s);
        receiveCustomers(context());
        EXPECT_EQ(rowOf(erp, c.column, u"from cliente where id_internet = 7"_s), c.after);
        EXPECT_EQ(erp.scalar(u"select count(*) from cliente"_s), u"2"_s);
        EXPECT_EQ(customerFlags(), u"S,S"_s);
    }
}

// The shop admin edits the order (another shipping method) while its ERP rows are being written:
// the ERP keeps the order as it was imported, as it does after any later edit, the log names the
// order once, and the next run only flags it.
TEST_F(SentFlagImportTest, OrderEditedWhileImportedKeepsWhatWasImportedAndIsFlaggedNextRun)
{
    addErpCustomer(5, u"555.555.555-55"_s);
    for (const int orderId : {100, 101}) {
        addOrder(orderId, 5);
        addTotal(orderId, u"sub_total"_s, 90);
        addTotal(orderId, u"total"_s, 90);
        addHistory(orderId, u"Forma de pagamento: Boleto"_s);
        addItem(orderId, 301, 1, 90, 90);
    }
    onErpInsert(u"items_pedido"_s, u"update `%1`.oc_order set date_modified = '2026-11-20 15:00:00', "
                                   "shipping_method = 'Retirada' where order_id = 100"_s);
    const QString orders =
        u"select group_concat(concat(id_integracao, ':', observacao) order by id_integracao) from pedido"_s;
    const QString logged = u"select count(*) from log_monitor where descricao like '%Pedido 100 alterado%'"_s;

    receiveOrders(context());
    EXPECT_EQ(erp.scalar(orders), u"100:Entrega 100,101:Entrega 101"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from items_pedido"_s), u"2"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from parcelas_pedido"_s), u"2"_s);
    EXPECT_EQ(orderFlags(), u"N,S"_s);
    EXPECT_EQ(erp.scalar(logged), u"1"_s);

    erp.exec(u"drop trigger altera"_s);
    receiveOrders(context());
    EXPECT_EQ(erp.scalar(orders), u"100:Entrega 100,101:Entrega 101"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from items_pedido"_s), u"2"_s);
    EXPECT_EQ(orderFlags(), u"S,S"_s);
    EXPECT_EQ(erp.scalar(logged), u"1"_s);
}

// The shop refuses the flag of one order of a page (a trigger of its own), so the page's flags go
// one by one; meanwhile the shop admin edited another. Stock OpenCart tables are MyISAM, where the
// refused statement keeps the flags it set before the refusing row: those orders count as flagged,
// and only the edited one is named, as on a table with transactions.
TEST_F(SentFlagImportTest, APageWhoseFlagIsRefusedNamesOnlyTheOrderEditedMeanwhile)
{
    addErpCustomer(5, u"555.555.555-55"_s);
    for (const QString &engine : {u"MyISAM"_s, u"InnoDB"_s}) {
        SCOPED_TRACE(engine.toStdString());
        erp.exec(
            u"delete from pedido; delete from items_pedido; delete from parcelas_pedido; delete from log_monitor"_s);
        shopExec(u"delete from oc_order; delete from oc_order_total; delete from oc_order_history; "
                 "delete from oc_order_product; alter table oc_order engine = %1"_s.arg(engine));
        // Before the refusing one, in key order: one flagged by the refused statement, one edited.
        for (const int orderId : {100, 101, 102}) {
            addOrder(orderId, 5);
            addTotal(orderId, u"total"_s, 90);
            addHistory(orderId, u"Forma de pagamento: Boleto"_s);
            addItem(orderId, 301, 1, 90, 90);
        }
        shopExec(u"create trigger falha before update on oc_order for each row "
                 "if new.sincronizado = 'S' and new.order_id = 102 then "
                 "signal sqlstate '45000' set message_text = 'falha simulada'; end if"_s);
        onErpInsert(u"items_pedido"_s, u"update `%1`.oc_order set date_modified = '2026-11-20 15:00:00', "
                                       "shipping_method = 'Retirada' where order_id = 101"_s);

        RunContext &run = context();
        receiveOrders(run);
        ASSERT_EQ(run.counts.summary.failures.size(), 1);
        EXPECT_EQ(run.counts.summary.failures.first().key, u"102"_s);
        EXPECT_EQ(erp.scalar(u"select count(*) from pedido"_s), u"3"_s);
        EXPECT_EQ(orderFlags(), u"S,N,N"_s);
        EXPECT_EQ(erp.rows(u"select descricao from log_monitor where descricao like 'Pedido % alterado%'"_s),
                  QStringList{u"Pedido 101 alterado na loja durante a importação: o ERP mantém o pedido como foi "
                              "importado"_s});
        erp.exec(u"drop trigger altera"_s);
        shopExec(u"drop trigger falha"_s);
    }
}

// The flags of a page of customers or orders go to the shop in one statement once their ERP rows
// are in; an order the shop edited meanwhile costs one statement more, which finds it. The other
// shop statements are the page itself and, for orders, the history, totals and items of the page.
TEST_F(SentFlagImportTest, FlagsOfAPageTakeOneShopStatement)
{
    addErpCustomer(5, u"555.555.555-55"_s);
    for (int id = 1; id <= 50; ++id) {
        addCustomer(id, u"Cliente"_s, QString::number(id), uR"({"3":"%1"})"_s.arg(1000 + id, 11, 10, QChar{u'0'}));
        addAddress(id, u"Rua %1"_s.arg(id), u"Centro"_s, u"Franca"_s, u"14400000"_s, u"{}"_s);
        addOrder(100 + id, 5);
        addTotal(100 + id, u"total"_s, 90);
        addHistory(100 + id, u"Forma de pagamento: Boleto"_s);
        addItem(100 + id, 301, 1, 90, 90);
    }
    const struct
    {
        const char *name;
        void (*phase)(RunContext &);
        QString edit; ///< a shop edit while the ERP rows are written, or none
        quint64 shopStatements;
        QString flags;
    } cases[] = {
        {"customers", receiveCustomers, {}, 3, u"S"_s},
        {"orders", receiveOrders, {}, 5, u"S"_s},
        {"orders, one edited meanwhile", receiveOrders,
         u"update `%1`.oc_order set shipping_method = 'Retirada', date_modified = now() where order_id = 120"_s, 6,
         u"N,S"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        erp.exec(u"delete from pedido; delete from items_pedido; delete from parcelas_pedido"_s);
        shopExec(u"update oc_order set sincronizado = 'N'; update oc_customer set sincronizado = 'N'"_s);
        if (!c.edit.isEmpty())
            onErpInsert(u"items_pedido"_s, u"if new.pedido = (select max(codigo) from pedido) and "
                                           "(select count(*) from pedido) = 20 then "_s
                                               + c.edit + u"; end if"_s);
        RunContext &run = context();
        const quint64 before = cad.con_externo.statementCount();
        c.phase(run);
        EXPECT_EQ(cad.con_externo.statementCount() - before, c.shopStatements);
        const bool orders = c.phase == receiveOrders;
        EXPECT_EQ(shop.scalar(orders
                                  ? u"select group_concat(distinct sincronizado order by sincronizado) from oc_order"_s
                                  : u"select group_concat(distinct sincronizado) from oc_customer"_s),
                  c.flags);
        if (orders) {
            EXPECT_EQ(erp.scalar(u"select count(*) from pedido"_s), u"50"_s);
        }
        if (!c.edit.isEmpty()) {
            EXPECT_EQ(shop.rows(u"select order_id from oc_order where sincronizado = 'N'"_s), QStringList{u"120"_s});
            EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao like 'Pedido 120 alterado%'"_s),
                      u"1"_s);
            erp.exec(u"drop trigger altera"_s);
        }
    }
}
