#pragma once

#include "data/Value.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace vitrana {

class Connection;
class Query;

// Whether the ERP holds a shop order already. The import (an order whose flag answer was lost is
// only flagged), the verification, the repair and the status push all decide it here, by one
// rule, so that they never disagree. The ERP's staff work on what was imported: a date, a time, a
// movement type or a company edited there never makes a second order.

/// One ERP order that carries a shop order id, as the rule reads it.
struct HeldOrder
{
    qint64 codigo{0};
    QDate data;     ///< pedido.data; invalid when empty
    QTime hora;     ///< pedido.hora, to the second; invalid when empty
    QString status; ///< pedido.status ("C": cancelled)
    qint64 empresa{0};
    qint64 cliente{0};               ///< pedido.cliente; 0 when empty
    std::optional<qint64> somaCents; ///< pedido.soma in cents; empty when NULL
};

/// What the rule needs of the shop order beyond its id. The customers and the total are read
/// only for the orders whose dates do not settle it (see settledByDate) and are empty otherwise.
struct ShopOrderSide
{
    QDateTime dateAdded;              ///< oc_order.date_added; invalid for a zero date
    QList<qint64> customers;          ///< the ERP customers its person maps to (erpCustomersOf)
    std::optional<qint64> totalCents; ///< its total of code "total", in cents; empty without one
};

/// What one ERP order holding a shop order's id is to that shop order.
enum class Sameness {
    Same,  ///< the same order
    Held,  ///< may be the same order: neither taken as it nor as another, the operator decides
    Other, ///< another order (a reused id, or another installation's order)
};

/// Whether ERP order @p held is the shop order @p shop, for the configured company @p empresa:
/// - the same date and time to the second: the same order, in any company;
/// - of another company, placed at another time: another installation's order (several shops may
///   feed one ERP, each numbering from 1);
/// - without a customer: held;
/// - with one of the customers the shop order's person maps to: the same order when its total
///   (soma) is the shop's, to the cent, held otherwise;
/// - with another customer: held when the ERP order has no date or time, another order otherwise.
/// Both dates are naive local times of their own servers, compared as stored: the import writes
/// date_added's own digits into data and hora.
Sameness sameOrder(const HeldOrder &held, const ShopOrderSide &shop, qint64 empresa);

/// Whether sameOrder() decides @p held without the shop order's customers and total.
bool settledByDate(const HeldOrder &held, const QDateTime &dateAdded, qint64 empresa);

/// What the ERP holds for one shop order.
struct Recognition
{
    enum class Outcome {
        New,      ///< no ERP order is it, none may be, and none of the company carries its id
        Imported, ///< an ERP order is it: written already
        Held,     ///< an ERP order may be it: the operator decides
        Reused,   ///< ERP orders of the company carry its id, all of them other orders
    };
    Outcome outcome{Outcome::New};
    /// Imported: the ERP order found (an open one before a cancelled one). Held: the first that
    /// may be it. Reused: the company's latest ERP order of the id. Empty when New.
    std::optional<HeldOrder> order;
};

/// The rule over all the ERP orders holding one shop order's id (@p held, any company, movement
/// type and status): one that is the order makes it imported; else one that may be makes it held;
/// else one of the company @p empresa makes the id reused; else it is new. Another company's
/// order that is another order counts for nothing.
Recognition recogniseOrder(const QList<HeldOrder> &held, const ShopOrderSide &shop, qint64 empresa);

/// The shop order as the rule reads it from the shop.
struct ShopOrderFacts
{
    qint64 orderId{0};
    QDateTime dateAdded;
    qint64 customerId{0};
    QString customField;
    QString email;
    QString firstName;
};

/// The facts of the current row of @p orders (its columns order_id, date_added, customer_id,
/// custom_field, email and firstname).
ShopOrderFacts shopOrderFacts(const Query &orders);

/// The rule for a page of shop orders, with what it reads for them read once for the page: the ERP
/// orders holding their ids (one statement), then, only for the orders whose dates do not settle
/// it, their totals (one shop statement) and their persons' customers (erpCustomersOf).
class OrderIdentities
{
public:
    /// @param empresa the configured company.
    OrderIdentities(Connection &erp, Connection &shop, qint64 empresa);

    /// Reads for @p orders, in place of what was read before. Throws what the databases throw.
    void fetch(const QList<ShopOrderFacts> &orders);
    /// The same with the ERP orders given by shop id (the status push's own, each to be matched
    /// with its shop order), not read.
    void fetch(const QList<ShopOrderFacts> &orders, QHash<qint64, QList<HeldOrder>> held);

    /// What the ERP holds for shop order @p orderId, one of those fetched.
    Recognition recognise(qint64 orderId) const;
    /// What ERP order @p held is to shop order @p orderId, one of those fetched.
    Sameness match(const HeldOrder &held, qint64 orderId) const;
    /// What was read of shop order @p orderId; an empty side for one not fetched.
    ShopOrderSide side(qint64 orderId) const { return m_sides.value(orderId); }

private:
    Connection &m_erp;
    Connection &m_shop;
    qint64 m_empresa;
    QHash<qint64, QList<HeldOrder>> m_held;
    QHash<qint64, ShopOrderSide> m_sides;
};

/// The ERP orders holding the shop orders @p ids under any company, movement type and status, by
/// shop id: one statement for them all. Throws what the database throws.
QHash<qint64, QList<HeldOrder>> heldOrdersAnywhere(Connection &erp, const QList<qint64> &ids);

/// The ERP order read from the current row of @p list (its columns codigo, data, hora, status,
/// empresa, cliente, soma).
HeldOrder heldOrderOf(const Query &list);

/// The date and time of an ERP order, to the second, from its `data` and `hora` (a time or a
/// text "hh:mm:ss"); invalid when either is empty. Naive, as stored.
QDateTime erpOrderMoment(const Value &data, const Value &hora);

/// The log line of a shop order found imported as a cancelled ERP order.
QString cancelledOrderLine(qint64 orderId, const HeldOrder &held);

/// The log line of a shop order imported as new although the ERP holds its id for another order.
QString reusedOrderLine(qint64 orderId, const HeldOrder &held);

/// Why shop order @p orderId is held: both sides and what the operator is to check.
QString heldOrderLine(qint64 orderId, const HeldOrder &held, const ShopOrderSide &shop);

/// "dd/MM/yyyy hh:mm:ss" of an order's date and time, as the lines name them ("sem data", "sem hora").
QString orderMomentText(const QDate &day, const QTime &time);

/// Money in cents, as the rule compares totals.
qint64 cents(double amount);

} // namespace vitrana
