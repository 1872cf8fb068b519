// The status push: finished or sent ERP orders set their shop order's status once; only what the shop holds is flagged.
#include "ImportFixture.h"

#include "sync/imports/ImportPhases.h"

#include <cstddef>
#include <iterator>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

/// One imported ERP order and its shop order (status 1 before the push).
struct PushCase
{
    const char *name;
    const char *situacao; ///< SQL value of situacao_pedido
    const char *status;
    int shopStatus; ///< after the push
    int flag;       ///< ERP sincronizado after the push
    int later;      ///< shop status after a second push, once the shop set 2 and the ERP situation 3
    const char *columns{"usuario = 1, empresa = 1, tipomovimento = 1, orcamento = id_integracao, sincronizado = 0"};
    /// pedido.hora; the shop order was placed at 14:05:09 of the same day
    const char *hora{"14:05:09"};
};

// Finished 5, sent situation 3, sent shop status 7.
const PushCase pushCases[] = {
    {"finished without situation", "NULL", "F", 5, 1, 2},
    {"finished, situation 0", "0", "F", 5, 1, 2},
    {"finished, negative situation", "-2", "F", 5, 1, 2},
    {"open without situation", "NULL", "A", 1, 0, 7},
    {"lower-case f is not finished", "NULL", "f", 1, 0, 7},
    {"no status", "NULL", "", 1, 0, 7},
    {"sent, open", "3", "A", 7, 1, 2},
    {"sent, finished", "3", "F", 7, 1, 2},
    {"other situation, finished", "4", "F", 1, 0, 7},
    {"other user", "NULL", "F", 1, 0, 2,
     "usuario = 2, empresa = 1, tipomovimento = 1, orcamento = id_integracao, sincronizado = 0"},
    {"other company", "NULL", "F", 1, 0, 2,
     "usuario = 1, empresa = 2, tipomovimento = 1, orcamento = id_integracao, sincronizado = 0"},
    {"other movement type", "3", "F", 1, 0, 2,
     "usuario = 1, empresa = 1, tipomovimento = 2, orcamento = id_integracao, sincronizado = 0"},
    {"no budget number", "NULL", "F", 1, 0, 2,
     "usuario = 1, empresa = 1, tipomovimento = 1, orcamento = 0, sincronizado = 0"},
    {"already pushed", "3", "F", 1, 1, 2,
     "usuario = 1, empresa = 1, tipomovimento = 1, orcamento = id_integracao, sincronizado = 1"},
    // The shop handed the id out again: the ERP order, of another customer, is of another order,
    // whose status stays; the ERP's own is gone from the shop and only flagged.
    {"another shop order of the id, finished", "NULL", "F", 1, 1, 2,
     "usuario = 1, empresa = 1, tipomovimento = 1, orcamento = id_integracao, sincronizado = 0, cliente = 999",
     "14:05:08"},
    // An ERP order that names no customer, or no time, may still be the shop's: nothing is sent
    // and its flag waits for the operator.
    {"placed a second apart, no customer", "NULL", "F", 1, 0, 2,
     "usuario = 1, empresa = 1, tipomovimento = 1, orcamento = id_integracao, sincronizado = 0", "14:05:08"},
    {"no time, another customer", "3", "A", 1, 0, 2,
     "usuario = 1, empresa = 1, tipomovimento = 1, orcamento = id_integracao, sincronizado = 0, cliente = 999", "NULL"},
};

class ImportStatusPushTest : public ImportFixture
{
protected:
    ImportStatusPushTest()
    {
        settings.situacaofinalizado = 5;
        settings.enviado = 3;
        settings.enviadoexterno = 7;
    }

    static int orderOf(std::size_t i) { return 700 + static_cast<int>(i); }

    void addCases()
    {
        for (std::size_t i = 0; i < std::size(pushCases); ++i) {
            const PushCase &c = pushCases[i];
            addOrder(orderOf(i), 5);
            const QString hora = QLatin1String(c.hora) == u"NULL" ? u"NULL"_s : u"'%1'"_s.arg(QLatin1String(c.hora));
            erp.exec(u"insert into pedido set id_integracao = %1, situacao_pedido = %2, status = '%3', %4, "
                     "data = '2026-11-20', hora = %5"_s.arg(orderOf(i))
                         .arg(QLatin1String(c.situacao), QLatin1String(c.status), QLatin1String(c.columns), hora));
        }
    }
    QString shopStatus(int orderId)
    {
        return shop.scalar(u"select order_status_id from oc_order where order_id = %1"_s.arg(orderId));
    }
    QString erpFlag(int orderId)
    {
        return erp.scalar(u"select sincronizado from pedido where id_integracao = %1"_s.arg(orderId));
    }
};

} // namespace

TEST_F(ImportStatusPushTest, FinishedOrSentOrdersSetTheShopStatus)
{
    addCases();

    atualizasituacaopedidos(context());

    for (std::size_t i = 0; i < std::size(pushCases); ++i) {
        const PushCase &c = pushCases[i];
        EXPECT_EQ(shopStatus(orderOf(i)), QString::number(c.shopStatus)) << c.name;
        EXPECT_EQ(erpFlag(orderOf(i)), QString::number(c.flag)) << c.name;
    }
    EXPECT_TRUE(view.statuses.isEmpty());
}

// A pushed order is never looked at again; one still waiting is pushed once it qualifies.
TEST_F(ImportStatusPushTest, AnOrderIsPushedOnce)
{
    addCases();
    atualizasituacaopedidos(context());

    // The shop moves its orders on; in the ERP every order becomes sent.
    shopExec(u"update oc_order set order_status_id = 2"_s);
    erp.exec(u"update pedido set situacao_pedido = 3"_s);
    atualizasituacaopedidos(context());

    for (std::size_t i = 0; i < std::size(pushCases); ++i) {
        EXPECT_EQ(shopStatus(orderOf(i)), QString::number(pushCases[i].later)) << pushCases[i].name;
    }
}

namespace {

/// What the shop does with one order before or during the push of its "finished" status (5).
struct ShopSideCase
{
    const char *name;
    const char *shopSql; ///< run on the shop before the push; %1 the order
    int shopStatus;      ///< after the push
    int flag;            ///< the ERP order's, after the push
    bool counted;        ///< in "Situações enviadas"
    const char *line;    ///< logged once over two runs; %1 the order, %2 the ERP order
};

const ShopSideCase shopSideCases[] = {
    {"matched", "", 5, 1, true, ""},
    {"already holding the status", "update oc_order set order_status_id = 5 where order_id = %1", 5, 1, true, ""},
    // The same customer and total still tell the order.
    {"date_added rewritten by the shop", "update oc_order set date_added = '2026-11-21 08:00:00' where order_id = %1",
     5, 1, true, ""},
    {"deleted from the shop", "delete from oc_order where order_id = %1", -1, 1, false,
     "pedido %1 não existe mais na loja; situação não enviada (código %2 no ERP)"},
    // A shop module that keeps its own statuses: the write changes nothing.
    {"write undone by the shop", "insert into recusa values (%1)", 1, 0, false,
     "pedido %1 da loja não ficou com a situação 5 (código %2 no ERP); situação não enviada, vai de novo na "
     "próxima sincronização"},
};

} // namespace

// The ERP order is flagged only once its shop order holds the status, and counted as sent only
// then; a shop order that is gone is flagged and named, never counted.
TEST_F(ImportStatusPushTest, FlagsOnlyWhatTheShopNowHolds)
{
    shopExec(u"create table recusa (order_id int);"
             "create trigger mantem before update on oc_order for each row "
             "if exists (select 1 from recusa where order_id = old.order_id) then "
             "set new.order_status_id = old.order_status_id; end if"_s);
    QList<int> erpOrders;
    const int customer = addErpCustomer(5);
    for (std::size_t i = 0; i < std::size(shopSideCases); ++i) {
        addOrder(orderOf(i), 5);
        addTotal(orderOf(i), u"total"_s, 100);
        erp.exec(u"insert into pedido set id_integracao = %1, orcamento = %1, usuario = 1, empresa = 1, "
                 "tipomovimento = 1, sincronizado = 0, status = 'F', data = '2026-11-20', hora = '14:05:09', "
                 "cliente = %2, soma = 100"_s.arg(orderOf(i))
                     .arg(customer));
        erpOrders << erp.scalar(u"select max(codigo) from pedido"_s).toInt();
        if (*shopSideCases[i].shopSql)
            shopExec(QString::fromUtf8(shopSideCases[i].shopSql).arg(orderOf(i)));
    }

    RunContext &first = context();
    atualizasituacaopedidos(first);
    const int pushedFirst = first.counts.summary.statusesPushed;
    atualizasituacaopedidos(context());

    int counted = 0;
    QStringList lines;
    for (std::size_t i = 0; i < std::size(shopSideCases); ++i) {
        const ShopSideCase &c = shopSideCases[i];
        if (c.shopStatus >= 0) {
            EXPECT_EQ(shopStatus(orderOf(i)), QString::number(c.shopStatus)) << c.name;
        }
        EXPECT_EQ(erpFlag(orderOf(i)), QString::number(c.flag)) << c.name;
        counted += c.counted ? 1 : 0;
        if (*c.line)
            lines << QString::fromUtf8(c.line).arg(orderOf(i)).arg(erpOrders[static_cast<qsizetype>(i)]);
    }
    EXPECT_EQ(pushedFirst, counted);
    EXPECT_EQ(erp.rows(u"select descricao from log_monitor order by codigo"_s), lines);
}

// A status the ERP changes while the push runs is not flagged with the one read before: the next
// run pushes it.
TEST_F(ImportStatusPushTest, AChangeDuringThePushGoesWithTheNextRun)
{
    addOrder(700, 5);
    erp.exec(u"insert into pedido set id_integracao = 700, orcamento = 700, usuario = 1, empresa = 1, "
             "tipomovimento = 1, sincronizado = 0, status = 'F', data = '2026-11-20', hora = '14:05:09'"_s);
    view.onYield = [this] { erp.exec(u"update pedido set situacao_pedido = 3 where id_integracao = 700"_s); };
    atualizasituacaopedidos(context());
    view.onYield = {};
    EXPECT_EQ(shopStatus(700), u"5"_s);
    EXPECT_EQ(erpFlag(700), u"0"_s);

    atualizasituacaopedidos(context());
    EXPECT_EQ(shopStatus(700), u"7"_s);
    EXPECT_EQ(erpFlag(700), u"1"_s);
}

// A backlog costs a few statements a page on each side, not some per order.
TEST_F(ImportStatusPushTest, ABacklogCostsAFewStatementsAPage)
{
    constexpr int orders = 600;
    QStringList shopRows;
    QStringList erpRows;
    for (int i = 0; i < orders; ++i) {
        shopRows << u"(%1, 5, 1, 1, '2026-11-20 14:05:09')"_s.arg(1000 + i);
        erpRows << u"(%1, %1, 1, 1, 1, 0, '%2', '2026-11-20', '14:05:09')"_s.arg(1000 + i).arg(i % 2 ? u"F"_s : u"A"_s);
    }
    shopExec(u"insert into oc_order (order_id, customer_id, order_status_id, language_id, date_added) values "_s
             + shopRows.join(u','));
    erp.exec(u"insert into pedido (id_integracao, orcamento, usuario, empresa, tipomovimento, sincronizado, status, "
             "data, hora) values "_s
             + erpRows.join(u','));
    RunContext &ctx = context();
    const quint64 erpBefore = cad.con.statementCount();
    const quint64 shopBefore = cad.con_externo.statementCount();
    atualizasituacaopedidos(ctx);
    // Two pages of 500: the list (and its count) on the ERP and the flags; on the shop the
    // orders, their new status and the read-back.
    EXPECT_LE(cad.con.statementCount() - erpBefore, 6u);
    EXPECT_LE(cad.con_externo.statementCount() - shopBefore, 6u);
    EXPECT_EQ(ctx.counts.summary.statusesPushed, orders / 2);
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_order where order_status_id = 5"_s), QString::number(orders / 2));
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido where sincronizado = 1"_s), QString::number(orders / 2));
}

namespace {

/// An imported order that the shop has moved on its own before the ERP's status is due.
struct CancelledCase
{
    const char *name;
    int shopStatus;       ///< set by the shop before the push
    const char *status;   ///< the ERP order's
    const char *situacao; ///< SQL value of its situacao_pedido
    int after;            ///< the shop's status after the push
    const char *state;    ///< how the line names the ERP order; empty: no line
};

// Finished 5, sent situation 3, sent shop status 7; the default statuses left out of the import
// are the shop's cancellations.
const CancelledCase cancelledCases[] = {
    {"refunded, then finished in the ERP", 11, "F", "NULL", 11, "finalizado"},
    {"voided, then sent by the ERP", 16, "A", "3", 16, "em aberto"},
    // The program's own "sent" status in this set-up, though the shop's cancellation in a stock shop.
    {"at the program's own sent status, finished in the ERP", 7, "F", "NULL", 5, ""},
    {"processing, then finished in the ERP", 2, "F", "NULL", 5, ""},
    // The staff cancelled it too: nothing is left for anyone to do, nothing is said.
    {"denied, cancelled and sent in the ERP", 8, "C", "3", 8, ""},
};

} // namespace

// The push never writes a status over an order the shop has cancelled or refunded: it names it
// once, leaves the ERP order as it is and takes it up again should the shop reopen it.
TEST_F(ImportStatusPushTest, NeverWritesOverAnOrderTheShopCancelled)
{
    QList<int> erpOrders;
    for (std::size_t i = 0; i < std::size(cancelledCases); ++i) {
        const CancelledCase &c = cancelledCases[i];
        addOrder(orderOf(i), 5);
        shopExec(u"update oc_order set order_status_id = %1 where order_id = %2"_s.arg(c.shopStatus).arg(orderOf(i)));
        erp.exec(u"insert into pedido set id_integracao = %1, orcamento = %1, usuario = 1, empresa = 1, "
                 "tipomovimento = 1, sincronizado = 0, status = '%2', situacao_pedido = %3, data = '2026-11-20', "
                 "hora = '14:05:09'"_s.arg(orderOf(i))
                     .arg(QLatin1String(c.status), QLatin1String(c.situacao)));
        erpOrders << erp.scalar(u"select max(codigo) from pedido"_s).toInt();
    }

    RunContext &first = context();
    atualizasituacaopedidos(first);
    QStringList lines;
    for (std::size_t i = 0; i < std::size(cancelledCases); ++i) {
        const CancelledCase &c = cancelledCases[i];
        EXPECT_EQ(shopStatus(orderOf(i)), QString::number(c.after)) << c.name;
        EXPECT_EQ(erpFlag(orderOf(i)), c.after == c.shopStatus ? u"0"_s : u"1"_s) << c.name;
        if (*c.state)
            lines << u"pedido %1 da loja: cancelado na loja depois de importado; no ERP o pedido %2 está %3"_s
                         .arg(orderOf(i))
                         .arg(erpOrders[static_cast<qsizetype>(i)])
                         .arg(QLatin1String(c.state));
    }
    EXPECT_EQ(erp.rows(u"select descricao from log_monitor order by codigo"_s), lines);
    EXPECT_EQ(first.counts.summary.shopCancellations, lines) << "the run's alerts";
    EXPECT_EQ(first.counts.summary.statusesPushed, 2);

    // Said once: the next run finds the same and says nothing more, nor fails.
    RunContext &second = context();
    atualizasituacaopedidos(second);
    EXPECT_EQ(erp.rows(u"select descricao from log_monitor order by codigo"_s), lines);
    EXPECT_TRUE(second.counts.summary.shopCancellations.isEmpty());
    EXPECT_EQ(second.counts.summary.failedRows, 0);

    // The shop reopens the refunded order: its finished status goes now.
    shopExec(u"update oc_order set order_status_id = 2 where order_id = %1"_s.arg(orderOf(0)));
    atualizasituacaopedidos(context());
    EXPECT_EQ(shopStatus(orderOf(0)), u"5"_s);
    EXPECT_EQ(erpFlag(orderOf(0)), u"1"_s);
}
