// The identity of an imported order: whether an ERP order is a given shop order, for every phase that asks.
// Reads orders and customers on the ERP server (con) and totals on the shop server (con_externo).
#include "sync/imports/OrderRecognition.h"

#include "data/ManyRows.h"
#include "data/Query.h"
#include "data/ValueReading.h"
#include "sync/imports/CustomerIdentity.h"
#include "text/Error.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// The ERP orders of some shop orders wherever they are.
const QString heldAnywhere = u"select id_integracao, codigo, data, hora, status, empresa, cliente, soma from pedido "
                             "where id_integracao in (%1)"_s;
/// The totals the rule compares.
const QString totalsOfOrders =
    u"select order_id, value from oc_order_total where code = 'total' and order_id in (%1)"_s;

/// A time column, or an ERP's text column holding "hh:mm:ss"; cut to the second.
QTime timeOf(const Value &value)
{
    // heldTime reads the value; rebuilding from hour, minute and second drops any fraction, so
    // 10:15:30.250 becomes 10:15:30 and compares equal to a shop time of the same second. An
    // unreadable or empty value stays an invalid QTime.
    const QTime time = heldTime(value);
    return time.isValid() ? QTime{time.hour(), time.minute(), time.second()} : QTime{};
}

// True only when both sides have a valid moment and they match on the day and to the second. An
// invalid date_added or an ERP order without data or hora never matches.
bool placedTogether(const HeldOrder &held, const QDateTime &dateAdded)
{
    if (!dateAdded.isValid() || !held.data.isValid() || !held.hora.isValid())
        return false;
    // The shop's time is cut to the second here, because held.hora was already cut by timeOf.
    const QTime added = dateAdded.time();
    return held.data == dateAdded.date() && held.hora == QTime{added.hour(), added.minute(), added.second()};
}

// Formats cents with a comma. The sign is printed once and the magnitude split, so -1205 gives
// "total -12,05" and 7 gives "total 0,07". An empty amount gives "sem total".
QString moneyText(const std::optional<qint64> &amount)
{
    if (!amount)
        return u"sem total"_s;
    const qint64 magnitude = *amount < 0 ? -*amount : *amount;
    return u"total %1%2,%3"_s.arg(*amount < 0 ? u"-"_s : QString{})
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QString orderMomentText(const QDate &day, const QTime &time)
{
    if (!day.isValid())
        return u"sem data"_s;
    QString text = day.toString(u"dd/MM/yyyy"_s);
    // A valid day with an invalid time still prints the day, followed by " sem hora".
    text += time.isValid() ? time.toString(u" hh:mm:ss"_s) : u" sem hora"_s;
    return text;
}

qint64 cents(double amount)
{
    // Rounds to the nearest cent rather than truncating, so a product that lands just below a
    // whole cent in floating point still counts as that cent.
    return std::llround(amount * 100);
}

QDateTime erpOrderMoment(const Value &data, const Value &hora)
{
    const QDate day = heldDate(data);
    const QTime time = timeOf(hora);
    // Returns an invalid QDateTime when either part is missing, never a date at midnight.
    if (!day.isValid() || !time.isValid())
        return {};
    return naiveDateTime(day, time);
}

bool settledByDate(const HeldOrder &held, const QDateTime &dateAdded, qint64 empresa)
{
    // Repeats the three branches of sameOrder that need neither customers nor total. Same moment
    // gives Same, another company gives Other, and no customer gives Held. If the two drift apart,
    // fetch skips reading what sameOrder then asks for.
    return placedTogether(held, dateAdded) || held.empresa != empresa || held.cliente <= 0;
}

Sameness sameOrder(const HeldOrder &held, const ShopOrderSide &shop, qint64 empresa)
{
    // The date test runs first, so a same-moment order counts as Same even when its company
    // differs.
    if (placedTogether(held, shop.dateAdded))
        return Sameness::Same;
    if (held.empresa != empresa)
        return Sameness::Other;
    if (held.cliente <= 0)
        return Sameness::Held;
    // Both totals are optionals. An ERP soma of NULL and a shop order without a "total" row
    // compare equal, which gives Same.
    if (shop.customers.contains(held.cliente))
        return held.somaCents == shop.totalCents ? Sameness::Same : Sameness::Held;
    const bool undated = !held.data.isValid() || !held.hora.isValid();
    return undated ? Sameness::Held : Sameness::Other;
}

Recognition recogniseOrder(const QList<HeldOrder> &held, const ShopOrderSide &shop, qint64 empresa)
{
    std::optional<HeldOrder> same;
    std::optional<HeldOrder> maybe;
    std::optional<HeldOrder> reused;
    for (const HeldOrder &order : held) {
        switch (sameOrder(order, shop, empresa)) {
        case Sameness::Same:
            // An open order of the shop order outweighs a cancelled one.
            if (!same || (same->status == u"C" && order.status != u"C"))
                same = order;
            break;
        case Sameness::Held:
            if (!maybe)
                maybe = order;
            break;
        case Sameness::Other:
            // Only the configured company's orders can make the id reused. The highest codigo is
            // kept, as the latest.
            if (order.empresa == empresa && (!reused || order.codigo > reused->codigo))
                reused = order;
            break;
        }
    }
    // Priority is Same over Held over Reused, whatever the order of @p held.
    if (same)
        return {Recognition::Outcome::Imported, same};
    if (maybe)
        return {Recognition::Outcome::Held, maybe};
    if (reused)
        return {Recognition::Outcome::Reused, reused};
    // A default Recognition is New with no order.
    return {};
}

ShopOrderFacts shopOrderFacts(const Query &orders)
{
    return {.orderId = orders.asInteger(u"order_id"_s),
            .dateAdded = orders.asDateTime(u"date_added"_s),
            .customerId = orders.asInteger(u"customer_id"_s),
            .customField = orders.asString(u"custom_field"_s),
            .email = orders.asString(u"email"_s),
            .firstName = orders.asString(u"firstname"_s)};
}

HeldOrder heldOrderOf(const Query &list)
{
    return {.codigo = list.asInteger(u"codigo"_s),
            .data = heldDate(list.value(u"data"_s)),
            .hora = timeOf(list.value(u"hora"_s)),
            .status = list.asString(u"status"_s),
            .empresa = list.asInteger(u"empresa"_s),
            .cliente = list.asInteger(u"cliente"_s),
            .somaCents = list.isNull(u"soma"_s) ? std::nullopt : std::optional{cents(list.asFloat(u"soma"_s))}};
}

QHash<qint64, QList<HeldOrder>> heldOrdersAnywhere(Connection &erp, const QList<qint64> &ids)
{
    QHash<qint64, QList<HeldOrder>> held;
    // With no ids no statement is sent.
    if (ids.isEmpty())
        return held;
    Query rows{erp, u"qpedidosdaloja"_s};
    rows.load(selectForIds(erp, heldAnywhere, ids));
    for (rows.first(); !rows.eof(); rows.next())
        held[rows.asInteger(u"id_integracao"_s)] << heldOrderOf(rows);
    return held;
}

OrderIdentities::OrderIdentities(Connection &erp, Connection &shop, qint64 empresa)
    : m_erp{erp}
    , m_shop{shop}
    , m_empresa{empresa}
{}

void OrderIdentities::fetch(const QList<ShopOrderFacts> &orders)
{
    QList<qint64> ids;
    for (const ShopOrderFacts &order : orders)
        ids << order.orderId;
    fetch(orders, heldOrdersAnywhere(m_erp, ids));
}

void OrderIdentities::fetch(const QList<ShopOrderFacts> &orders, QHash<qint64, QList<HeldOrder>> held)
{
    // Replaces everything read before. Sides are rebuilt for this page only.
    m_held = std::move(held);
    m_sides.clear();
    QList<qint64> unsettled;
    QList<ShopPerson> persons;
    for (const ShopOrderFacts &order : orders) {
        // Every order gets a side with its date, even one whose customers and total are never
        // read.
        m_sides[order.orderId].dateAdded = order.dateAdded;
        // operator[] inserts an empty list for an order the ERP does not hold. all_of over it is
        // true, so such an order reads nothing more.
        const QList<HeldOrder> &ofOrder = m_held[order.orderId];
        const bool settled = std::all_of(ofOrder.cbegin(), ofOrder.cend(), [&](const HeldOrder &h) {
            return settledByDate(h, order.dateAdded, m_empresa);
        });
        // A duplicated order id is skipped, keeping unsettled and persons index-aligned.
        if (settled || unsettled.contains(order.orderId))
            continue;
        unsettled << order.orderId;
        try {
            persons << shopPerson(m_erp, order.customerId, order.customField, order.email, order.firstName);
        } catch (const ConversionError &) {
            // A custom field the shop wrote badly: the person is still its customer and e-mail.
            persons << shopPerson(m_erp, order.customerId, QString{}, order.email, order.firstName);
        }
    }
    if (unsettled.isEmpty())
        return;
    // Relies on one ErpCustomers per person, in the order given, so entry i belongs to
    // unsettled[i].
    const QList<ErpCustomers> customers = erpCustomersOf(m_erp, persons);
    for (qsizetype i = 0; i < unsettled.size(); ++i)
        m_sides[unsettled[i]].customers = customers[i].codes;
    Query totals{m_shop, u"qtotaldospedidos"_s};
    // Totals are read in one shop statement only for the unsettled orders. The others keep an
    // empty totalCents.
    totals.load(selectForIds(m_shop, totalsOfOrders, unsettled));
    for (totals.first(); !totals.eof(); totals.next()) {
        ShopOrderSide &side = m_sides[totals.asInteger(u"order_id"_s)];
        // The first, as the import reads the total it writes.
        if (!side.totalCents)
            side.totalCents = cents(totals.asFloat(u"value"_s));
    }
}

Recognition OrderIdentities::recognise(qint64 orderId) const
{
    // value() yields an empty list and side for an id not fetched, which recogniseOrder makes New.
    return recogniseOrder(m_held.value(orderId), m_sides.value(orderId), m_empresa);
}

Sameness OrderIdentities::match(const HeldOrder &held, qint64 orderId) const
{
    return sameOrder(held, m_sides.value(orderId), m_empresa);
}

QString cancelledOrderLine(qint64 orderId, const HeldOrder &held)
{
    return u"pedido %1 da loja: o ERP tem este pedido cancelado (código %2); não foi importado de novo"_s.arg(orderId)
        .arg(held.codigo);
}

QString reusedOrderLine(qint64 orderId, const HeldOrder &held)
{
    return u"pedido %1 da loja: número reutilizado; o ERP já tem o pedido %1 de %2 (código %3); importado como novo"_s
        .arg(QString::number(orderId),
             held.data.toString(u"dd/MM/yyyy"_s) + (held.hora.isValid() ? held.hora.toString(u" hh:mm"_s) : QString{}),
             QString::number(held.codigo));
}

QString heldOrderLine(qint64 orderId, const HeldOrder &held, const ShopOrderSide &shop)
{
    // The customer is named as the same one only when it is among those the shop person maps to.
    const QString customer = held.cliente <= 0                       ? u"sem cliente"_s
                             : shop.customers.contains(held.cliente) ? u"o mesmo cliente (%1)"_s.arg(held.cliente)
                                                                     : u"cliente %1"_s.arg(held.cliente);
    return u"pedido %1 da loja retido: o ERP tem o pedido %1 no código %2, de %3, com %4 e %5; a loja, de %6 e %7. "
           "Não se sabe se é o mesmo pedido: confira e corrija no ERP a data e a hora, o cliente ou o total"_s
               .arg(QString::number(orderId), QString::number(held.codigo), orderMomentText(held.data, held.hora),
                    customer, moneyText(held.somaCents), orderMomentText(shop.dateAdded.date(), shop.dateAdded.time()),
                    moneyText(shop.totalCents));
}

} // namespace vitrana
