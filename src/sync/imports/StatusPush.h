#pragma once

#include "data/Value.h"
#include "sync/imports/OrderRecognition.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace vitrana {

class Cad;
class Query;
struct Settings;

/// The shop status an ERP order is to be pushed with, or nothing while it is neither finished nor
/// sent. A positive situation decides alone; only without one does the status "F" count.
std::optional<int> statusToPush(const Settings &s, qint64 situacao, const QString &status);

/// One ERP order of the status-push list.
struct StatusPushRow
{
    qint64 erpOrder{0};     ///< pedido.codigo
    qint64 shopOrder{0};    ///< pedido.id_integracao, the shop's order_id
    std::optional<int> due; ///< the shop status to push (statusToPush), nothing when none is due
    /// The ERP order as the identity rule reads it: only the shop order it is gets its status.
    HeldOrder order;
    /// pedido.status and situacao_pedido as read: the order is flagged only while it still holds
    /// them, so that a change made during the push goes with the next run.
    Value statusRead;
    Value situacaoRead;
};

/// The ERP order of the current row of the status-push list @p list.
StatusPushRow statusPushRow(const Settings &s, const Query &list);

/// Opens the status-push list with the settings' user, company and movement type over a query of
/// its own with the text of Cad::qsituacaopedidos, hands each of its ERP orders to @p handle in the
/// list's order and closes it: a look from outside the push (a count, a verification) that leaves
/// Cad::qsituacaopedidos where it is. Throws DbError; what @p handle throws ends the walk there.
void forEachStatusPushAside(const Cad &cad, const Settings &s,
                            const std::function<void(const StatusPushRow &)> &handle);

/// What the push does with an ERP order whose status is due, by its shop order (pushFate).
enum class PushFate {
    Due,       ///< the shop order is the ERP order's: its status is to go
    Held,      ///< the shop order may be another one: nothing goes, the flag stays 0
    Gone,      ///< the shop order no longer exists (or its id is another order's): only flagged
    Cancelled, ///< the shop has cancelled the ERP order's shop order: nothing goes, the flag stays 0
};

/// The fate of an ERP order whose status is due, by what its shop order is to it (sameOrder):
/// the same order's status is due unless the shop has cancelled it (@p cancelledInShop), one that
/// may be another is held, and an order the shop no longer holds (@p sameness empty) or gave the
/// id to another order is gone.
PushFate pushFate(std::optional<Sameness> sameness, bool cancelledInShop = false);

/// The fate of each of @p rows (ERP orders with a status due), by the identity rule against its
/// shop order and that order's status against @p cancelled (shopCancelledStatuses): the shop
/// orders read in one statement, their customers and totals only where the dates do not settle it
/// (@p identities, which keeps what it read for the lines).
QList<PushFate> pushFates(Cad &cad, OrderIdentities &identities, const QList<StatusPushRow> &rows,
                          const QList<int> &cancelled);

/// The line that names an ERP order whose shop order no longer exists.
QString goneOrderLine(const StatusPushRow &row);

} // namespace vitrana
