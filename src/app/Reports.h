#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vitrana {

class Cad;
class ChangePlan;
struct SyncStatus;

/// The dry run's report: per table how many rows would be inserted, updated (and deleted), then
/// each of the first @p firstRows rows (all when negative) as its key and every column old → new.
QStringList planReport(const ChangePlan &plan, const Cad &cad, int firstRows);

/// The rows the dry run's report shows unless asked for all.
constexpr int planRowsShown = 20;

/// The status for people.
QStringList statusText(const SyncStatus &status);
/// The status for monitoring scripts: `pending` (products, brands, units, groups, subgroups,
/// customers, orders, status_pushes; null where unknown), `last_run` (time, ok, message; null
/// when the log holds no run), `links` (erp, shop: reachable, error) and `errors`.
QByteArray statusJson(const SyncStatus &status);

} // namespace vitrana
