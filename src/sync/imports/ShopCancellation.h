#pragma once

#include "sync/imports/OrderRecognition.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vitrana {

class ActivityLog;
class Cad;
class RunContext;
struct Settings;

// An order the shop cancels or refunds after it reached the ERP. The ERP's order is its staff's to
// settle: nothing is written there. The status push, the verification and the import each find it
// among the orders they read anyway, and name it here, in the same words, once.

/// The shop statuses that mean the shop has cancelled an order: those the import leaves out
/// (ignoredOrderStatuses), except a status this program itself pushes (SITUACAOFINALIZADO,
/// SITUACAOENVIADOEXT), which the shop holds because we wrote it. Sorted. Throws ConversionError
/// for an unreadable SITUACOES_IGNORADAS.
QList<int> shopCancelledStatuses(const Settings &s);

/// Whether the ERP's staff have cancelled ERP order @p erp ("C"): a shop cancellation is then
/// settled on both sides, and nothing is said of it.
bool erpOrderCancelled(const HeldOrder &erp);

/// Whether shop order status @p shopStatus, of a shop order that ERP order @p erp is, is a
/// cancellation the ERP has not followed: the status is one of @p cancelled and the ERP order is
/// not cancelled.
bool cancelledAfterImport(const QList<int> &cancelled, qint64 shopStatus, const HeldOrder &erp);

/// What differs, as --verify lists it: "cancelado na loja depois de importado; no ERP o pedido X
/// está em aberto" ("finalizado" for a finished one).
QString shopCancellationProblem(const HeldOrder &erp);

/// The log line: "pedido N da loja: " and the problem.
QString shopCancellationLine(qint64 shopOrder, const HeldOrder &erp);

/// Logs each of @p lines that the activity log does not hold already; returns those logged now.
/// Never throws.
QStringList sayShopCancellations(ActivityLog &log, const QStringList &lines);

/// Names shop order @p shopOrder, which ERP order @p erp is and whose status the shop has set to
/// one of shopCancelledStatuses() since it was imported, once, and adds it to the run's alerts
/// when it is news; nothing when the ERP's staff cancelled @p erp too. For any phase that meets
/// such an order among the orders it reads (the status push, the order import).
void reportShopCancellation(RunContext &run, qint64 shopOrder, const HeldOrder &erp);

/// The shop orders cancelled after their import whose ERP orders are not: those the verification
/// lists, by their shop ids. Its two looks: the shop orders flagged as imported, placed since
/// @p since, in a cancelled status (read by that status, so a few rows), each recognised by the
/// imports' rule; and the ERP orders whose status the push would send, as the push finds them.
/// Throws what the databases throw.
QSet<qint64> shopCancellationsNow(Cad &cad, const Settings &s, const QDateTime &since);

} // namespace vitrana
