#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace vitrana {

class Cad;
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
    /// pedido.data and hora (erpOrderMoment): only the shop order placed then is this one; invalid
    /// when either is empty
    QDateTime placed;
};

/// Opens the status-push list (Cad::qsituacaopedidos) with the settings' user, company and
/// movement type, hands each of its ERP orders to @p handle in the list's order and closes the
/// list. Throws DbError; what @p handle throws ends the walk there, the list left open.
void forEachStatusPush(Cad &cad, const Settings &s, const std::function<void(const StatusPushRow &)> &handle);

/// The same over a query of its own with the list's text, for a look from outside the push (a
/// count, a verification) that leaves Cad::qsituacaopedidos where it is.
void forEachStatusPushAside(const Cad &cad, const Settings &s,
                            const std::function<void(const StatusPushRow &)> &handle);

} // namespace vitrana
