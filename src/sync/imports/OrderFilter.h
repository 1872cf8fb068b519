#pragma once

#include "config/OrderScope.h"
#include "config/Settings.h"
#include "data/KeyedUpsert.h"
#include "sync/imports/OrderRecognition.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vitrana {

class Cad;
class Connection;
class Query;
class RunContext;
class RunMemory;

// Which shop orders the import takes, in one place for the import, --status, --verify, --repair
// and the dry run: where it starts (PEDIDOS_DESDE), the statuses it leaves out
// (SITUACOES_IGNORADAS, and the never-placed checkouts of status 0), and, for an installation
// that imported before every shop language was taken, the other languages' older orders.

/// The bounds of the order list, as the list's parameters take them. Each date is the shop's own
/// wall-clock time, compared with date_added as the shop stores it; an invalid one bounds nothing.
struct OrderFilter
{
    /// The configured language (LINGUAGEM): its orders are never cut by otherLanguagesFrom.
    int language{0};
    /// The lowest status taken.
    int lowestStatus{1};
    /// Orders placed before it are never imported (OrderStart::Kind::From).
    QDateTime start;
    /// Orders in these statuses are not imported...
    QList<int> ignored;
    /// ...and are read again only while placed at or after this (CONFERENCIA_DIAS back).
    QDateTime recent;
    /// Orders of other languages placed before it are not imported (see otherLanguagesFrom()).
    QDateTime otherLanguagesFrom;

    /// The list's parameters: `desde`, `situacaominima`, `ignoradas`, `recentes`, `linguagem` and
    /// `outrosidiomas`.
    QList<Assignment> params() const;
    /// Whether an order of this status, language and date is taken when it is read.
    bool takes(int status, int languageId, const QDateTime &dateAdded) const;
    /// Whether an order of this status is left out for it (status 0 included).
    bool ignoresStatus(int status) const;
    /// Whether an order of this language and date is left out as another language's older order.
    bool cutsLanguage(int languageId, const QDateTime &dateAdded) const;
    /// Whether an order placed at @p dateAdded is before the start.
    bool beforeStart(const QDateTime &dateAdded) const;
};

/// The lowest shop order status the import takes in both modes: a shop writes an order at the
/// checkout's confirm step with status 0, before it is placed.
int lowestImportedStatus();

/// The filter of @p settings at @p now (the workstation's wall clock, as the verification's window
/// takes it), with the moment from which other languages are taken, when there is one. Throws
/// ConversionError for a setting it cannot read.
OrderFilter orderFilter(const Settings &settings, const QDateTime &now,
                        const std::optional<QDateTime> &otherLanguagesFrom);

/// The shop orders still "N", each counted once, by what the import does with them under a filter.
struct OrderCounts
{
    int waiting{0};       ///< the next run imports them
    QDateTime oldest;     ///< date_added of the oldest waiting; invalid when none waits
    int beforeStart{0};   ///< placed before the start
    int otherLanguage{0}; ///< another language's, placed before every language was taken
    int ignoredRecent{0}; ///< in a status left out, still read by each run
    int ignoredOld{0};    ///< in a status left out, older than that: no run reads them
};

/// Counts the shop orders still "N" under @p filter on @p shop: those waiting, with the oldest, in
/// one statement that the list's index serves; with @p apart also those left out, in a second that
/// reads every order still "N" (a report's, never a run's). Checkouts never placed (status 0) count
/// nowhere. Throws what the database throws.
OrderCounts countOrders(Connection &shop, const OrderFilter &filter, bool apart);

/// The moment from which orders of every shop language are imported, for an installation that
/// imported before they were (only the configured language's were): its older orders of other
/// languages were never meant for the ERP. The moment is the shop server's time at the first run
/// that found the installation had imported with PEDIDOS_DESDE empty, kept in @p memory under
/// otherLanguagesMemoryName and never taken again, so that an order held or failing after it never
/// drops out because the moment moved. PEDIDOS_DESDE set (a date or TUDO) reaches as far back as it
/// says, and an installation that never imported has no older orders to leave out: nothing then.
/// Once kept, no statement is sent. A run (@p keep) keeps the moment it finds; a report keeps
/// nothing, and before any run found the moment the shop server's current time stands for it.
/// Throws what the databases throw.
std::optional<QDateTime> otherLanguagesFrom(Cad &cad, const Settings &settings, RunMemory *memory, bool keep);

/// The name otherLanguagesFrom() keeps its moment under.
extern const QString otherLanguagesMemoryName;

/// The name under which a shop order left out for its status is said once (SaidTopic::IgnoredOrder)
/// and the line that says it, which starts with that name.
QString ignoredOrderName(qint64 orderId, int status);
QString ignoredStatusLine(qint64 orderId, int status);

/// Where an order the ERP holds already, whose shop status is one the import leaves out (the shop
/// cancelled or refunded it after the import), is handed on as the import recognises it: reported
/// as the shop's cancellation (reportShopCancellation) unless the ERP cancelled it too or the status
/// is one this program pushes.
void importedOrderInIgnoredStatus(RunContext &run, qint64 orderId, int status, const HeldOrder &order);

} // namespace vitrana
