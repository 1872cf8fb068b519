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
struct Settings;

// Whether the ERP holds a shop order already: the import (an order whose flag answer was lost is
// only flagged), the verification and the status push all decide it here, by the same rule.

/// One ERP order written for a shop order id, as the recognition reads it.
struct HeldOrder
{
    qint64 codigo{0};
    QDate data;     ///< pedido.data; invalid when empty
    QTime hora;     ///< pedido.hora, to the second; invalid when empty
    QString status; ///< pedido.status ("C": cancelled)
};

/// What the ERP holds for one shop order.
struct Recognition
{
    enum class Outcome
    {
        New,      ///< no ERP order carries its id
        Imported, ///< an ERP order with its id, date and time: written already
        Reused,   ///< ERP orders carry its id, none its date and time: another order, before a reinstall
    };
    Outcome outcome{Outcome::New};
    /// Imported: the ERP order found (an open one before a cancelled one). Reused: the latest ERP
    /// order of the id. Empty when New.
    std::optional<HeldOrder> order;
};

/// The date and time of an ERP order, to the second, from its `data` and `hora` (a time or a
/// text "hh:mm:ss"); invalid when either is empty. Naive, as stored.
QDateTime erpOrderMoment(const Value &data, const Value &hora);

/// Whether ERP order @p held is the shop order placed at @p dateAdded: the same date and time to
/// the second. Both sides are naive local times of their own servers and are compared as stored,
/// without a time-zone conversion: the import writes date_added's own digits into data and hora.
bool placedTogether(const HeldOrder &held, const QDateTime &dateAdded);

/// The rule: among the ERP orders of one shop id (@p held, of the configured company and movement
/// type, any status), the one placed at @p dateAdded makes the shop order imported; without one,
/// any other makes the id reused, and none makes the order new.
Recognition recogniseOrder(const QList<HeldOrder> &held, const QDateTime &dateAdded);

/// The ERP orders of the settings' company and movement type, of any status, held for the shop
/// orders @p ids, by shop id: one statement for them all. Throws what the database throws.
QHash<qint64, QList<HeldOrder>> heldOrders(Connection &erp, const Settings &s, const QList<qint64> &ids);

/// The same for one shop order, through @p q (row by row). Throws what the database throws.
QList<HeldOrder> heldOrdersOf(Query &q, const Settings &s, qint64 orderId);

/// The ERP orders held for the shop orders @p ids under any company, movement type and status,
/// by shop id: where a moved order may be. Throws what the database throws.
QHash<qint64, QList<HeldOrder>> heldOrdersAnywhere(Connection &erp, const QList<qint64> &ids);

/// The log line of a shop order found imported as a cancelled ERP order.
QString cancelledOrderLine(qint64 orderId, const HeldOrder &held);

/// The log line of a shop order imported as new although the ERP holds its id for another order.
QString reusedOrderLine(qint64 orderId, const HeldOrder &held);

} // namespace vitrana
