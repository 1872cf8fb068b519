#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vitrana {

class Cad;
class ChangePlan;
struct SyncStatus;
struct VerifyReport;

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

/// The verification for people: per kind the rows in step and those that differ, each of the
/// first @p firstRows differing rows (all when negative) with its keys and the columns that differ
/// (the shop's value and the expected one), then the orphans and the outcome.
QStringList verifyText(const VerifyReport &report, int firstRows);
/// The same as one JSON document: `kinds` (per kind `in_step`, `differ`, `rows`), `orphans` and
/// `error` (null unless a link failed the comparison).
QByteArray verifyJson(const VerifyReport &report, int firstRows);

} // namespace vitrana
