// The order read-ahead: what the import of a page of shop orders reads once for all of them.
// Reads totals, items and payment comments on the shop server (con_externo); orders and products on the ERP (con).
#include "sync/imports/OrderReadAhead.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/ChangePlan.h"
#include "data/ManyRows.h"
#include "data/ValueReading.h"
#include "sync/run/RunContext.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

// The per-order selects of the shop for many orders at once.
const QString historyOfOrders =
    u"select * from\noc_order_history o\nwhere o.comment like \"%Forma de pagamento%\"\nand o.order_id in (%1)"_s;
const QString totalsOfOrders = u"select * from oc_order_total where order_id in (%1)"_s;
// With each item, the ERP product its shop product came from: `produto` of the program's products
// holds their product_id; a product made in the shop holds NULL there, or has no row at all.
const QString itemsOfOrders =
    u"select i.*, (select p.produto from oc_product p where p.product_id = i.product_id) as produto_do_erp "
    "from oc_order_product i where i.order_id in (%1)"_s;
// Which of an order's products the ERP has.
const QString productsOfItems = u"select codigo from produto where codigo in (%1)"_s;

/// Which of @p products the ERP has.
QSet<qint64> productsIn(Cad &cad, QList<qint64> products)
{
    std::sort(products.begin(), products.end());
    products.erase(std::unique(products.begin(), products.end()), products.end());
    QSet<qint64> known;
    // A page's orders may name many products: a few thousand to a statement.
    constexpr qsizetype piece = 4096;
    for (qsizetype from = 0; from < products.size(); from += piece)
        for (const QList<Value> &row : selectForIds(cad.con, productsOfItems, products.mid(from, piece)).rows)
            if (const std::optional<qint64> codigo = heldInteger(row[0]))
                known.insert(*codigo);
    return known;
}

/// The shop products a dry run's @p plan would have written as the program's (`produto` holding
/// their product_id) before the orders came: its reads never see them.
QSet<qint64> plannedAsOurs(const ChangePlan &plan, const QString &shop)
{
    QSet<qint64> ours;
    for (const ChangePlan::Entry &entry : plan.entries()) {
        const RowChange &change = entry.change;
        if (entry.connection != shop || change.table.compare(u"oc_product"_s, Qt::CaseInsensitive) != 0)
            continue;
        std::optional<qint64> product;
        for (const Assignment &key : change.key)
            if (key.name.compare(u"product_id"_s, Qt::CaseInsensitive) == 0)
                product = heldInteger(key.value);
        for (const ColumnChange &column : change.columns)
            if (product && column.column.compare(u"produto"_s, Qt::CaseInsensitive) == 0
                && heldInteger(column.after) == product)
                ours.insert(*product);
    }
    return ours;
}

} // namespace

OrderReadAhead::OrderReadAhead(RunContext &run, bool rowByRow)
    : items{run.cad.qitens, itemsOfOrders, u"order_id"_s, u"id"_s, rowByRow}
    , zones{run.cad, rowByRow}
    , terms{run, rowByRow}
    , m_run{run}
    , m_rowByRow{rowByRow}
    , m_history{run.cad.qpagamentoexterno, historyOfOrders, u"order_id"_s, u"codigo"_s, rowByRow}
    , m_totals{run.cad.qtotais, totalsOfOrders, u"order_id"_s, u"id"_s, rowByRow}
    , m_identities{run.cad.con, run.cad.con_externo, run.settings.empresa}
{}

void OrderReadAhead::fetch(const QList<qint64> &keys, const QList<qint64> &written)
{
    terms.startPage();
    RunContext &run = m_run;
    Query &list = run.cad.qpedidos;
    zones.expect(idsFrom(list, u"payment_zone_id"_s, 0, list.rowCount()));
    if (m_rowByRow)
        return;
    QList<ShopOrderFacts> facts;
    for (list.first(); !list.eof(); list.next())
        facts << shopOrderFacts(list);
    m_identities.fetch(facts);
    if (keys.isEmpty() || written.isEmpty())
        return;
    if (run.isOpenCart())
        m_history.fetch(written);
    m_totals.fetch(written);
    items.fetch(written);
    m_products = productsIn(run.cad, items.integers(u"product_id"_s));
}

Recognition OrderReadAhead::recognise()
{
    const Query &order = m_run.cad.qpedidos;
    if (m_rowByRow)
        m_identities.fetch({shopOrderFacts(order)});
    return m_identities.recognise(order.asInteger(u"order_id"_s));
}

ShopOrderSide OrderReadAhead::side(qint64 orderId) const
{
    return m_identities.side(orderId);
}

QString OrderReadAhead::paymentComment(qint64 orderId)
{
    Query &history = m_run.cad.qpagamentoexterno;
    m_history.open(orderId);
    const QString comment = history.isEmpty() ? QString{} : history.asString(u"comment"_s);
    history.close();
    return comment;
}

Totals OrderReadAhead::totalsOf(qint64 orderId)
{
    Query &q = m_run.cad.qtotais;
    m_totals.open(orderId);
    const auto total = [&q](const QString &code) -> Value {
        if (q.locate(u"code"_s, code))
            return Value{q.asFloat(u"value"_s)};
        return {};
    };
    Totals totals;
    totals.frete = total(u"shipping"_s);
    totals.subtotal = total(u"sub_total"_s);
    totals.soma = total(u"total"_s);
    if (const auto *amount = std::get_if<double>(&totals.soma))
        totals.amount = *amount;
    q.close();
    return totals;
}

QList<ForeignItem> OrderReadAhead::foreignItems(qint64 orderId)
{
    // Row by row the order reads its own, beside the items statement the reference has always sent.
    std::optional<Query> own;
    if (m_rowByRow) {
        own.emplace(m_run.cad.con_externo, u"qitensdaloja"_s);
        own->load(selectForIds(m_run.cad.con_externo, itemsOfOrders, {orderId}));
    } else {
        items.open(orderId);
    }
    Query &lines = own ? *own : m_run.cad.qitens;
    const Connection &shop = m_run.cad.con_externo;
    const QSet<qint64> planned = shop.dryRunPlan() ? plannedAsOurs(*shop.dryRunPlan(), shop.name()) : QSet<qint64>{};
    QList<ForeignItem> foreign;
    for (lines.first(); !lines.eof(); lines.next()) {
        const qint64 product = lines.asInteger(u"product_id"_s);
        if (heldInteger(lines.value(u"produto_do_erp"_s)) != product && !planned.contains(product))
            foreign << ForeignItem{lines.asString(u"name"_s), product};
    }
    lines.close();
    return foreign;
}

QSet<qint64> OrderReadAhead::knownProducts(const QList<qint64> &products)
{
    if (m_rowByRow)
        return productsIn(m_run.cad, products);
    return m_products;
}

} // namespace vitrana
