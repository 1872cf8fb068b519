// Where the order import starts: when an empty PEDIDOS_DESDE must be answered, and what it costs.
#include "SyncFixture.h"

#include "sync/imports/OrderStartCheck.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

using Kind = OrderStartStanding::Kind;

class OrderStartCheckTest : public SyncFixture
{
protected:
    OrderStartCheckTest()
    {
        // What a new operator has: the setting left empty.
        settings.pedidosDesde.clear();
        cad.con.open();
        cad.con_externo.open();
    }

    /// Years of shop orders, in every state the count must tell apart.
    void addShopHistory()
    {
        shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"
                  "insert into oc_order (order_id, language_id, order_status_id, sincronizado, date_added) values "
                  "(1, 1, 5, 'N', '2021-03-12 10:00:00'),"    // complete
                  "(2, 2, 1, 'N', '2024-06-01 08:30:00'),"    // pending, placed on the shop's other language
                  "(3, 1, 7, 'N', '2019-01-01 00:00:00'),"    // cancelled: left out by default
                  "(4, 1, 0, 'N', '2018-01-01 00:00:00')"_s); // a checkout never placed
    }

    OrderStartStanding standing(bool historyImported = false)
    {
        return orderStartStanding(cad, settings, [historyImported] { return historyImported; });
    }
};

} // namespace

// The installations that have imported are told apart from the new one by their history, by a
// shop order flagged "S", or by an ERP order of their own company and import user; an ERP order of
// someone else is no trace of this one.
TEST_F(OrderStartCheckTest, AnEmptyStartIsAskedOnlyOfAnInstallationThatHasImportedNothing)
{
    addShopHistory();
    struct Case
    {
        const char *what;
        QString shopRows;
        QString erpRows;
        bool history;
        Kind expected;
    };
    const QString erpOrder =
        u"insert into pedido (empresa, usuario, id_integracao, sincronizado, status) values (%1, %2, %3, 1, 'A')"_s;
    // clang-format off
    const QList<Case> cases{
        {"nothing imported anywhere", {}, {}, false, Kind::Unanswered},
        {"the history says imported", {}, {}, true, Kind::Imported},
        {"a shop order flagged S",
         u"insert into oc_order (order_id, language_id, order_status_id, sincronizado, date_added) "
         "values (9, 1, 5, 'S', '2020-01-01')"_s, {}, false, Kind::Imported},
        {"an ERP order of its company and import user", {}, erpOrder.arg(1).arg(1).arg(9), false, Kind::Imported},
        {"an ERP order of another company", {}, erpOrder.arg(2).arg(1).arg(9), false, Kind::Unanswered},
        {"an ERP order of another user", {}, erpOrder.arg(1).arg(4).arg(9), false, Kind::Unanswered},
        {"an ERP order typed in the ERP, no shop order", {}, erpOrder.arg(1).arg(1).arg(0), false, Kind::Unanswered},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.shopRows.isEmpty())
            shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"_s + c.shopRows);
        if (!c.erpRows.isEmpty())
            erp.exec(c.erpRows);
        const OrderStartStanding found = standing(c.history);
        EXPECT_EQ(found.kind, c.expected);
        shop.exec(u"delete from oc_order where order_id = 9"_s);
        erp.exec(u"delete from pedido"_s);
    }
}

// Waiting: flagged "N", placed, not in an ignored status, in any language; the oldest of them and
// the shop server's clock come with the question.
TEST_F(OrderStartCheckTest, TheQuestionCountsTheOrdersAnImportWouldTakeAndReadsTheShopsClock)
{
    addShopHistory();
    const QDateTime shopClockBefore = QDateTime::fromString(shop.scalar(u"select now()"_s), u"yyyy-MM-dd HH:mm:ss"_s);
    const OrderStartStanding found = standing();
    const QDateTime shopClockAfter = QDateTime::fromString(shop.scalar(u"select now()"_s), u"yyyy-MM-dd HH:mm:ss"_s);
    ASSERT_EQ(found.kind, Kind::Unanswered);
    EXPECT_EQ(found.question.waiting, 2);
    EXPECT_EQ(found.question.oldest, naiveDateTime(QDate{2021, 3, 12}, QTime{10, 0}));
    const QDateTime now = found.question.shopNow;
    EXPECT_TRUE(naiveDateTime(shopClockBefore.date(), shopClockBefore.time()) <= now
                && now <= naiveDateTime(shopClockAfter.date(), shopClockAfter.time()))
        << now.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(found.question.fromNowValue(), now.toString(u"yyyy-MM-dd HH:mm"_s));
    const QString message = found.question.message();
    for (const QString &part :
         {u"A loja tem 2 pedidos aguardando importação, o mais antigo feito em 12/03/2021 10:00"_s,
          u"PEDIDOS_DESDE="_s + found.question.fromNowValue(), u"PEDIDOS_DESDE=TUDO"_s})
        EXPECT_TRUE(message.contains(part)) << part.toStdString() << "\n" << message.toStdString();

    // The ignored statuses are the setting's.
    settings.situacoesIgnoradas = u"NENHUMA"_s;
    const OrderStartStanding none = standing();
    EXPECT_EQ(none.question.waiting, 3);
    EXPECT_EQ(none.question.oldest, naiveDateTime(QDate{2019, 1, 1}));

    // Nothing the import would take: nothing to ask.
    settings.situacoesIgnoradas.clear();
    shop.exec(u"update oc_order set sincronizado = 'X' where order_id in (1, 2)"_s);
    EXPECT_EQ(standing().kind, Kind::NothingWaiting);
}

// A set start reads nothing, neither the history nor either database: an installation with the
// setting pays nothing for the question.
TEST_F(OrderStartCheckTest, ASetStartReadsNothing)
{
    addShopHistory();
    for (const QString &start : {u"TUDO"_s, u"2026-12-15"_s, u"2026-12-15 09:30"_s}) {
        settings.pedidosDesde = start;
        bool historyAsked = false;
        const quint64 erpStatements = cad.con.statementCount();
        const quint64 shopStatements = cad.con_externo.statementCount();
        const OrderStartStanding found = orderStartStanding(cad, settings, [&historyAsked] {
            historyAsked = true;
            return false;
        });
        EXPECT_EQ(found.kind, Kind::Set) << start.toStdString();
        EXPECT_FALSE(historyAsked);
        EXPECT_EQ(cad.con.statementCount(), erpStatements);
        EXPECT_EQ(cad.con_externo.statementCount(), shopStatements);
    }
    // Once the history answers, the databases are not asked.
    settings.pedidosDesde.clear();
    const quint64 shopStatements = cad.con_externo.statementCount();
    EXPECT_EQ(standing(true).kind, Kind::Imported);
    EXPECT_EQ(cad.con_externo.statementCount(), shopStatements);
}
