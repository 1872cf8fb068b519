#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vitrana {

// The reports of the command line, each written in its own source: the dry run's (PlanReport.cpp),
// the status (StatusReport.cpp), the run history (HistoryReport.cpp) and the verification
// (VerifyReportText.cpp).

class Cad;
class ChangePlan;
struct HistoryStatus;
struct RunRecord;
struct SyncStatus;
struct VerifyReport;

/// The dry run's report: per table how many rows would be inserted, updated (and deleted), then
/// each of the first @p firstRows rows (all when negative) as its key and every column old → new.
QStringList planReport(const ChangePlan &plan, const Cad &cad, int firstRows);

/// The dry run's split of the shop orders by where the import starts: those the run takes, from the
/// start on, and those it leaves out (before the start, older ones of other languages, statuses
/// left out), as @p status counted them; empty when the shop was not counted.
QStringList orderSplitText(const SyncStatus &status);

/// The rows the dry run's report shows unless asked for all.
constexpr int planRowsShown = 20;

/// The status for people.
QStringList statusText(const SyncStatus &status, const HistoryStatus &history);
/// The status for monitoring scripts: `pending` (products, brands, units, groups, subgroups,
/// customers, orders, status_pushes; null where unknown), `oldest_pending` (per kind that dates
/// its rows, the oldest waiting row's date), `orders_apart` (start, before_start, other_language,
/// ignored_status_recent, ignored_status_old; null when the shop was not counted), `last_run` (time, ok, message; null
/// before the first run; from the run history when it has one, else from the activity log),
/// `links` (erp, shop: reachable, error), `errors`, `warnings`, `harmful_settings` (key, held:
/// product_upload, descriptions, finished_status_push or sent_status_push, message), and from the run history `last_success` (ISO
/// 8601 UTC time or null), `failures_in_a_row`, `alert` ("ok" or "firing") and `failed_rows`
/// (kind, key, message) of the last run.
QByteArray statusJson(const SyncStatus &status, const HistoryStatus &history);

/// The run history for people: one line per record, newest first.
QStringList historyText(const QList<RunRecord> &runs);
/// The run history for scripts: an array of records (started, last_started, runs, duration_seconds,
/// outcome, stopped_at, last_error, rows per phase and direction, failed_row_count, failed_rows,
/// message).
QByteArray historyJson(const QList<RunRecord> &runs);

/// The verification for people: per kind the rows in step and those that differ, each of the
/// first @p firstRows differing rows (all when negative) with its keys and the columns that differ
/// (the shop's value and the expected one), then the orphans and the outcome.
QStringList verifyText(const VerifyReport &report, int firstRows);
/// The same as one JSON document: `kinds` (per kind `in_step`, `differ`, `rows`), `orders_apart`
/// (before_start, other_language, ignored_status), `orphans` and
/// `error` (null unless a link failed the comparison).
QByteArray verifyJson(const VerifyReport &report, int firstRows);

} // namespace vitrana
