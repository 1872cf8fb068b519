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
    int shopStatus;       ///< after the push
    int flag;             ///< ERP sincronizado after the push
    int later;            ///< shop status after a second push, once the shop set 2 and the ERP situation 3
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
    // The shop handed the id out again: the ERP order is of another one, whose status stays.
    {"another shop order of the id, finished", "NULL", "F", 1, 1, 2,
     "usuario = 1, empresa = 1, tipomovimento = 1, orcamento = id_integracao, sincronizado = 0", "14:05:08"},
    {"another shop order of the id, sent", "3", "A", 1, 1, 2,
     "usuario = 1, empresa = 1, tipomovimento = 1, orcamento = id_integracao, sincronizado = 0", "NULL"},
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
                     "data = '2026-11-20', hora = %5"_s
                         .arg(orderOf(i))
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
