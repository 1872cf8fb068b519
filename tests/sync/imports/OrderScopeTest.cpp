// Which shop orders the import takes: from PEDIDOS_DESDE on, not in the statuses left out, in any language.
#include "ImportFixture.h"

#include "sync/imports/ImportPhases.h"
#include "sync/imports/OrderFilter.h"
#include "sync/run/RunContext.h"
#include "sync/run/RunMemory.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

class OrderScopeTest : public ImportFixture, public ::testing::WithParamInterface<ShopMode>
{
protected:
    OrderScopeTest() { addErpCustomer(5, u"555.555.555-55"_s); }

    /// An order of customer 5 with its total, placed at @p dateAdded in @p status.
    void addOrderIn(int orderId, const QString &dateAdded, int status, int language = 1)
    {
        addOrder(orderId, 5, dateAdded, language);
        addTotal(orderId, u"total"_s, 30);
        addHistory(orderId, u"Forma de pagamento: Boleto"_s);
        shopExec(u"update oc_order set order_status_id = %1 where order_id = %2"_s.arg(status).arg(orderId));
    }

    /// "order:flag" of every shop order, in order.
    QString shopFlags() const
    {
        return shop.scalar(
            u"select group_concat(concat(order_id, ':', sincronizado) order by order_id) from oc_order"_s);
    }
    /// The shop ids the ERP orders carry, in order.
    QString erpOrders() const
    {
        return erp.scalar(u"select group_concat(id_integracao order by id_integracao) from pedido"_s);
    }
    int logged(const QString &start) const
    {
        return erp.scalar(u"select count(*) from log_monitor where descricao like '%1%%'"_s.arg(start)).toInt();
    }

    /// What a store of the settings file keeps, shared by every run of a test.
    class Memory : public RunMemory
    {
    public:
        QString recall(const QString &name) override { return texts.value(name); }
        void remember(const QString &name, const QString &text) override { texts[name] = text; }
        QHash<QString, QString> texts;
    };
};

std::string modeName(const ::testing::TestParamInfo<ShopMode> &info)
{
    return info.param == ShopMode::OpenCart ? "OpenCart" : "WordPress";
}

} // namespace

// The fixture's clock stands at 2026-12-13 10:30, and CONFERENCIA_DIAS is 30: an order in a status
// left out is read again from 2026-11-13 10:30 on.
TEST_P(OrderScopeTest, TheImportTakesOrdersFromTheStartOnAndLeavesTheIgnoredStatusesOut)
{
    settings.pedidosDesde = u"2026-01-01"_s;
    addOrderIn(700, u"2025-12-31 23:59:59"_s, 1);    // a second before the start
    addOrderIn(701, u"2026-01-01 00:00:00"_s, 1);    // at the start
    addOrderIn(702, u"2026-11-20 14:05:09"_s, 7);    // cancelled, recent: looked at, named once
    addOrderIn(703, u"2026-11-20 14:05:09"_s, 0);    // a checkout never placed, in both modes
    addOrderIn(704, u"2026-03-01 09:00:00"_s, 7);    // cancelled, older than CONFERENCIA_DIAS
    addOrderIn(705, u"2026-11-21 08:00:00"_s, 2, 2); // placed on the pages of another language
    addOrderIn(706, u"2026-11-22 10:00:00"_s, 11);   // refunded, but the ERP holds it already
    erp.exec(u"insert into pedido (id_integracao, orcamento, usuario, empresa, tipomovimento, sincronizado, status, "
             "data, hora, cliente, soma) values (706, 706, 1, 1, 1, 0, 'A', '2026-11-22', '10:00:00', 1, 30)"_s);

    receiveOrders(context(GetParam()));
    receiveOrders(context(GetParam()));

    EXPECT_EQ(erpOrders(), u"701,705,706"_s);
    EXPECT_EQ(shopFlags(), u"700:N,701:S,702:N,703:N,704:N,705:S,706:S"_s);
    // Named once however many runs meet it; the older one is no longer read at all.
    EXPECT_EQ(logged(u"pedido 702 na situação 7: "_s), 1);
    EXPECT_EQ(logged(u"pedido 704 "_s), 0);
    EXPECT_EQ(logged(u"pedido 700"_s) + logged(u"pedido 703"_s), 0);

    // Out of the ignored status while recent: imported by the next run.
    shopExec(u"update oc_order set order_status_id = 2 where order_id = 702"_s);
    receiveOrders(context(GetParam()));
    EXPECT_EQ(erpOrders(), u"701,702,705,706"_s);
    EXPECT_EQ(shopFlags(), u"700:N,701:S,702:S,703:N,704:N,705:S,706:S"_s);
}

INSTANTIATE_TEST_SUITE_P(Modes, OrderScopeTest, ::testing::Values(ShopMode::OpenCart, ShopMode::WordPress), modeName);

// An installation that imported only its own language's orders before every language was taken:
// the other languages' older orders stay out unless PEDIDOS_DESDE reaches back to them, and the
// moment they are taken from is found once and never moves.
TEST_F(OrderScopeTest, OtherLanguagesOlderOrdersStayOutOfAnInstallationThatHadImported)
{
    struct Case
    {
        const char *name;
        const char *pedidosDesde;
        bool imported;      ///< the shop holds an order flagged imported
        const char *kept;   ///< the moment the memory holds before the run; empty for none
        const char *orders; ///< the shop ids the ERP holds after the run
    };
    // clang-format off
    const Case cases[] = {
        {"kept moment: the older order of language 2 stays out", "",          true,  "2021-01-01 00:00:00", "801,802,803"},
        {"first run that finds the installation had imported",  "",          true,  "",                    "801,803"},
        {"never imported: nothing is older than the upgrade",   "",          false, "",                    "801,802,803,804"},
        {"PEDIDOS_DESDE reaches back",                          "2020-01-01", true, "2021-01-01 00:00:00", "801,802,803,804"},
        {"TUDO",                                                "TUDO",      true,  "2021-01-01 00:00:00", "801,802,803,804"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        erp.exec(u"delete from pedido; delete from items_pedido; delete from parcelas_pedido"_s);
        shopExec(u"delete from oc_order; delete from oc_order_total; delete from oc_order_history"_s);
        addOrderIn(801, u"2020-05-01 10:00:00"_s, 1, 1);
        addOrderIn(802, u"2021-06-01 10:00:00"_s, 1, 2);
        addOrderIn(803, u"2021-06-02 10:00:00"_s, 1, 1);
        addOrderIn(804, u"2020-05-02 10:00:00"_s, 1, 2);
        if (c.imported) {
            addOrderIn(800, u"2019-01-01 10:00:00"_s, 5, 1);
            shopExec(u"update oc_order set sincronizado = 'S' where order_id = 800"_s);
        }
        settings.pedidosDesde = QString::fromLatin1(c.pedidosDesde);
        Memory memory;
        if (*c.kept)
            memory.texts[otherLanguagesMemoryName] = QString::fromLatin1(c.kept);

        RunContext &run = context();
        run.memory = &memory;
        receiveOrders(run);

        EXPECT_EQ(erpOrders(), QString::fromLatin1(c.orders));
        const QString kept = memory.texts.value(otherLanguagesMemoryName);
        if (*c.kept) {
            EXPECT_EQ(kept, QString::fromLatin1(c.kept)) << "a moment once kept never moves";
        } else if (c.imported) {
            // The shop server's time, kept for every later run.
            EXPECT_TRUE(QDateTime::fromString(kept, u"yyyy-MM-dd HH:mm:ss"_s).isValid()) << kept.toStdString();
        } else {
            EXPECT_EQ(kept, QString{});
        }
    }
}
