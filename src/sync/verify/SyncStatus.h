#pragma once

#include "data/Connection.h"
#include "sync/run/RowKinds.h"
#include "sync/servers/HarmfulSettings.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace vitrana {

class Cad;
class RunMemory;
struct Settings;

/// What waits on both sides and how the last run went, read without writing anything.
struct SyncStatus
{
    struct Link
    {
        bool reachable{false};
        QString error;             ///< why not, when not, after the database it names (openLink)
        LinkEncryption encryption; ///< how it travels, when reachable
        /// The TLS mode the settings give it; empty when the settings name no usable link.
        std::optional<TlsMode> tlsMode;
    };
    Link erp;
    Link shop;

    /// What waits per kind, with the filters the phases use: rows flagged for the upload, shop
    /// customers and orders not yet imported, ERP orders whose status is due to go to the shop. A
    /// kind is missing when its link did not answer or its query failed.
    QMap<RowKind, int> pending;
    /// What waits of @p kind; empty when unknown.
    std::optional<int> pendingOf(RowKind kind) const;
    /// The date of the oldest row waiting in each list that dates its rows (products, customers,
    /// orders, status pushes); a list with none waiting, or unknown, is missing.
    QMap<RowKind, QDateTime> oldest;

    /// The shop orders still "N" that the import leaves out, counted apart from those waiting.
    struct OrdersApart
    {
        /// PEDIDOS_DESDE when it is a date: orders placed before it are out for good.
        QDateTime start;
        int beforeStart{0};
        /// Another language's orders placed before every language was taken; zero when the
        /// installation has no such moment (see otherLanguagesFrom).
        int otherLanguage{0};
        /// Left out for their status (SITUACOES_IGNORADAS): still read by each run while recent...
        int ignoredRecent{0};
        /// ...and no longer, once older than CONFERENCIA_DIAS.
        int ignoredOld{0};
        int conferenceDays{0};
    };
    /// Missing when the shop's link did not answer or the count failed.
    std::optional<OrdersApart> ordersApart;

    /// The newest run summary of the activity log.
    struct LastRun
    {
        QDateTime time; ///< the database server's date and time of the log row
        bool ok{false};
        QString message;
    };
    std::optional<LastRun> lastRun;

    /// Imported orders the shop has cancelled since while the ERP's are not (shopCancellationsNow);
    /// empty when not counted.
    std::optional<int> shopCancellations;
    /// Before the first customer import, the ERP customers it would give the shop's address or
    /// phones (detailTakersBeforeFirstImport); empty afterwards, or when unknown.
    std::optional<int> shopDetailTakers;

    /// Errors of queries on links that answered.
    QStringList errors;
    /// What travels in clear where it should not (SecurityWarnings' texts), and more advice.
    QStringList warnings;
    /// The settings that would do harm, checked against each database that answered; the checks
    /// the shop could not take are among the warnings.
    QList<HarmfulSetting> harmfulSettings;
};

/// Connects both links with the settings (closing them first) and reads the status, with the
/// orders left out. @p memory is what runs remember (for the moment every shop language was taken);
/// it is only read. Throws nothing.
SyncStatus readSyncStatus(Cad &cad, const Settings &settings, RunMemory *memory = nullptr);

/// Counts what waits over the links as they are, for each link that @p status marks reachable,
/// into @p status (with the errors of the counts that failed); with @p apart also the orders left
/// out, which reads every shop order still "N". Throws nothing.
void countPending(Cad &cad, const Settings &settings, SyncStatus &status, RunMemory *memory = nullptr,
                  bool apart = false);

/// Counts into @p status the imported orders the shop has cancelled since, over the orders placed
/// since @p since (the verification's days) and the status pushes due, when both links answered;
/// a failure is one of its errors. Throws nothing.
void countShopCancellations(Cad &cad, const Settings &settings, const QDateTime &since, SyncStatus &status);

} // namespace vitrana
