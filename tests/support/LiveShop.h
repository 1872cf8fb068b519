#pragma once

#include "TestDatabase.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace vitrana::test {

/// A shop that sold for years before the program came, beside an ERP that already knows some of
/// its buyers, prepared as the operator's guide prepares a live shop: a stock OpenCart 3 shop
/// (tests/support/stock-shop.sql) with db/shop-columns.sql and db/shop-indexes.sql applied, and the
/// ERP of db/erp.sql (with db/erp-indexes.sql, unless the test made it without).
///
/// Dates: the program is installed at installedAt(), the shop server's clock a week back on a whole
/// minute, so that orders placed after it have already happened and lie within CONFERENCIA_DIAS's
/// default 30 days. Older orders lie at fixed dates from 2021 on, and a few at hours before it.
///
/// Shop: languages 1 English and 2 Português, both enabled, with the stock statuses in both; the
/// stock weight classes 1, 2, 5 and 6; country 1 Brasil, zone 1 SP.
/// - Registered customers: 101 Ana Paula Ribeiro (CPF "987.654.321-00"), 102 Bruno Carvalho
///   ("12345678909"), 103 Carla Mendes (no CPF), 104 Diego Alves ("111.444.777-35"), 105 Elisa Rocha
///   (no CPF), 106 John Smith (English pages, "390.533.447-05"); guests (customer_id 0): Fábio Nunes
///   (no CPF) and Gabriela Lima (CPF "529.982.247-25"), keyed 901 and 902 here.
/// - Orders: see orders(); every status of a stock shop and 0, both languages, 2021 to after the
///   installation. Order 7 (2022) names product 41.
/// - Hand-made catalogue, no ERP code in any link column: brands 1 "Nestlé" (/nestle), 2 "Melitta",
///   3 "Ypê"; categories 20 "Bebidas", 25 "Limpeza" (/limpeza) and 26 "Detergentes" under 25;
///   products 40 "Café Melitta 500g" (EAN 7891021000014, model CAFE-MEL-500), 41 "Detergente Ypê
///   500ml" (R$ 2,49, EAN 7896098900208, model DET-YPE-500, /detergente-ype-500ml) and 42 "Pano de
///   Prato Xadrez" (EAN "", model "0"), each with photos; hand-made attributes 1 and 2. Products
///   100 to 102 were taken over: their produto column holds their id, so orders may name them.
///
/// ERP (company 1): payment parameters as the import fixture's (boleto 11, condition 20 of one line
/// of 10 days), country BRASIL, price table 1.
/// - Customers: 5001 ANA PAULA RIBEIRO (CPF "98765432100", notes "Cliente desde 2015; só boleto"),
///   5002 BRUNO CARVALHO ("123.456.789-09", the same notes), 5003 CARLA MENDES (e-mail only), 5005 ELISA ROCHA
///   (her e-mail, another CPF), 5006 FABIO NUNES (e-mail only), 5007 CONSUMIDOR FINAL, and supplier
///   5008 (opcao FORNECEDOR) with Fábio's e-mail. None linked to a shop customer.
/// - Catalogue, all "N": brands 1 "Três Corações" and 7 "União"; unit 1; groups 25 "MERCEARIA" and
///   30 "BEBIDAS" with subgroup 31 "CAFES"; products 41 "SABAO EM PO OMO 1KG" (R$ 21,90), 1500
///   "CAFE MELITTA 500G" (EAN 7891021000014), 100 to 102 (the taken-over ones).
class LiveShop
{
public:
    /// Whether the shop has had db/shop-columns.sql applied.
    enum class Columns { Applied, Missing };

    /// Rebuilds @p shop as the live shop (its tables are dropped first) and fills @p erp, which
    /// holds the tables of db/erp.sql.
    LiveShop(const TestDatabase &erp, const TestDatabase &shop, Columns columns = Columns::Applied);

    /// The moment the program is installed, as the shop's server reads its clock (UTC-tagged, as
    /// the links read every date).
    QDateTime installedAt() const { return m_installedAt; }
    /// installedAt() as PEDIDOS_DESDE takes it ("AAAA-MM-DD HH:MM").
    QString installedAtText() const;

    /// One order of the shop, as the fixture placed it.
    struct Order
    {
        int id;
        QDateTime placed;
        int status;
        int language;
        int customer; ///< a registered customer's id; a guest's key (901, 902)
        int product;
    };
    /// Every order the shop holds, by id.
    const QList<Order> &orders() const { return m_orders; }
    /// The ids of the orders that @p keep accepts, in order.
    QList<int> orderIds(const std::function<bool(const Order &)> &keep) const;
    /// Whether @p key names a registered customer (a guest's key is 901 or above).
    static bool registered(int key) { return key < 900; }

    /// Places one more order the way the shop does (its customer as in the table, one item of
    /// @p product, paid by boleto), @p hours after the installation.
    void placeOrder(int id, int customer, int product, int status, int language, int hours);
    /// Applies db/shop-columns.sql to the shop.
    void applyColumns() const;
    /// Runs statements on the shop as the shop software does (columns left out take their type's
    /// empty value).
    void shopExec(const QString &sql) const;

private:
    void fillShop();
    void fillErp() const;
    void addOrder(const Order &order);

    const TestDatabase &m_erp;
    const TestDatabase &m_shop;
    QDateTime m_installedAt;
    QList<Order> m_orders;
};

} // namespace vitrana::test
