// A shop order travels to the ERP and its status comes back, in both shop modes.
#include "ImportFixture.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

// Each test runs once per shop mode, and GetParam picks which sync entry point run() calls.
class ImportRunTest : public ImportFixture, public ::testing::WithParamInterface<ShopMode>
{
protected:
    void run()
    {
        if (GetParam() == ShopMode::OpenCart)
            sync.sincronizaopencart();
        else
            sync.sincronizawordpress();
        // On failure, the view's balloons are printed one per line, so the step that failed is
        // visible.
        EXPECT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    }
    QString orderRow()
    {
        // The ERP row is found through id_integracao, which holds the shop's order id, 900.
        return rowOf(erp, u"cliente, status, sincronizado, soma"_s, u"from pedido where id_integracao = 900"_s);
    }
    QString shopOrder()
    {
        return rowOf(shop, u"order_status_id, sincronizado"_s, u"from oc_order where order_id = 900"_s);
    }
};

} // namespace

// A customer registers and orders in the shop; the ERP finishes the order; the shop learns it once.
TEST_P(ImportRunTest, ShopOrderTravelsToTheErpAndItsStatusBack)
{
    if (GetParam() == ShopMode::WordPress)
        useWordPress();
    // Status 5 is what the shop order must show once the ERP finishes it, checked after the second
    // run.
    settings.situacaofinalizado = 5;
    addCustomer(41, u"Maria"_s, u"Souza"_s, uR"({"3":"41041041041"})"_s);
    addAddress(41, u"Rua Um"_s, u"Centro"_s, u"Franca"_s, u"14400000"_s, uR"({"1":"1"})"_s);
    addOrder(900, 41);
    addTotal(900, u"total"_s, 75);
    addItem(900, 301, 3, 25, 75);
    addHistory(900, u"Forma de pagamento: Boleto"_s);

    run();

    const QString cliente = erp.scalar(u"select codigo from cliente where id_internet = 41"_s);
    ASSERT_FALSE(cliente.isEmpty());
    // After the first run the ERP order is open ('A') and not yet sent back (0), while the shop
    // order keeps status 1 and is flagged 'S'.
    EXPECT_EQ(orderRow(), cliente + u"|A|0|75.0000"_s);
    EXPECT_EQ(shopOrder(), u"1|S"_s);
    EXPECT_EQ(shop.scalar(u"select sincronizado from oc_customer where customer_id = 41"_s), u"S"_s);

    erp.exec(u"update pedido set status = 'F'"_s);
    run();

    // Finishing the order in the ERP makes the next run send status 5 to the shop and flag the ERP
    // order 1.
    EXPECT_EQ(orderRow(), cliente + u"|F|1|75.0000"_s);
    EXPECT_EQ(shopOrder(), u"5|S"_s);

    shopExec(u"update oc_order set order_status_id = 2"_s);
    run();

    // A later shop status is not overwritten, and no run duplicates the order or the customer.
    EXPECT_EQ(shopOrder(), u"2|S"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from pedido"_s), u"1"_s);
    EXPECT_EQ(erp.scalar(u"select count(*) from cliente"_s), u"1"_s);
}

INSTANTIATE_TEST_SUITE_P(Modes, ImportRunTest, ::testing::Values(ShopMode::OpenCart, ShopMode::WordPress),
                         [](const auto &info) {
                             return std::string{info.param == ShopMode::OpenCart ? "OpenCart" : "WordPress"};
                         });
