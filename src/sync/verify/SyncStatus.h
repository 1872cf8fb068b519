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

    /// Errors of queries on links that answered.
    QStringList errors;
    /// What travels in clear where it should not (SecurityWarnings' texts), and more advice.
    QStringList warnings;
    /// The settings that would do harm, checked against each database that answered; the checks
    /// the shop could not take are among the warnings.
    QList<HarmfulSetting> harmfulSettings;
};

/// Connects both links with the settings (closing them first) and reads the status. Throws nothing.
SyncStatus readSyncStatus(Cad &cad, const Settings &settings);

/// Counts what waits over the links as they are, for each link that @p status marks reachable,
/// into @p status (with the errors of the counts that failed). Throws nothing.
void countPending(Cad &cad, const Settings &settings, SyncStatus &status);

} // namespace vitrana
