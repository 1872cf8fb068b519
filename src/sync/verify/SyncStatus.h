#pragma once

#include "data/Connection.h"
#include "sync/run/RowKinds.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace vitrana {

class Cad;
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
    /// What travels in clear where it should not (SecurityWarnings' texts).
    QStringList warnings;
};

/// Connects both links with the settings (closing them first) and reads the status. Throws nothing.
SyncStatus readSyncStatus(Cad &cad, const Settings &settings);

/// Counts what waits over the links as they are, for each link that @p status marks reachable,
/// into @p status (with the errors of the counts that failed). Throws nothing.
void countPending(Cad &cad, const Settings &settings, SyncStatus &status);

/// Counts into @p status the imported orders the shop has cancelled since, over the orders placed
/// since @p since (the verification's days) and the status pushes due, when both links answered;
/// a failure is one of its errors. Throws nothing.
void countShopCancellations(Cad &cad, const Settings &settings, const QDateTime &since, SyncStatus &status);

} // namespace vitrana
