#pragma once

#include "sync/imports/OrderRecognition.h"

#include "config/Settings.h"
#include "sync/verify/VerifyReport.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace vitrana {

class ActivityLog;
class Cad;
class Clock;
class RunContext;
class RunMemory;

/// What a repair did.
struct RepairOutcome
{
    /// One line per table marked, as the operator reads them.
    QStringList marked;
    /// One line per shop order left alone because the ERP holds its id in an order that may be it
    /// (held) or is another (reused): marking it could import it a second time.
    QStringList apart;
};

/// Compares the ERP and the shop: "in step" means that the next run would change nothing, leaving
/// out the stamps the upload always writes and the rows it deliberately skips.
///
/// - Catalogue (brands, units, groups, subgroups, products): every row the ERP flags as sent is
///   planned by the upload's own code, a chunk at a time, and compared with the shop rows read for
///   the chunk.
/// - Orders: every shop order flagged as imported, of the last `CONFERENCIA_DIAS` days, has its
///   ERP order (of any status), recognised by the imports' own rule (recogniseOrder); held orders
///   and reused ids are named with their reason. One the import would not take (OrderFilter) is
///   not missing: it is counted apart, never marked.
/// - Customers: every shop customer flagged as imported has its ERP customer, found by the
///   imports' own rule (the link, else the CPF, else the e-mail).
/// - Status pushes: ERP orders whose status the push has yet to send.
/// - Orphans: shop catalogue rows whose ERP code the ERP no longer has.
///
/// Verifying writes nothing on either link. Repairing changes only sync flags.
class ShopVerifier
{
public:
    ShopVerifier(Cad &cad, Settings &settings, ActivityLog &log, Clock &clock);

    /// How many rows are compared at once (catalogue rows planned, orders, customers and orphans
    /// looked up): each chunk costs one statement per shop table over a link that may be slow,
    /// and the memory of one chunk's rows.
    int chunk{1000};
    /// What runs remember (the moment every shop language was taken), only read; nullptr for none.
    RunMemory *memory{nullptr};

    /// Connects both links with the settings (closing them first), opens the parameters row and
    /// compares. Never throws: a failure is the report's error, one of opening a link after the
    /// database it names (openLink).
    VerifyReport verify();

    /// Marks exactly the rows that differ in @p report for the next run: the ERP flags of
    /// catalogue rows go to "N", and so do the shop flags of orders and customers the ERP lacks,
    /// except orders the ERP holds (same id, date and time) under any other company, movement
    /// type or status, which are listed apart and never marked. Status pushes are left to the
    /// push. Takes the run's locks (RunLocks) for the marking, so that no run is between reading
    /// and flagging these rows: empty, having marked nothing, when another run holds one (see
    /// RunLocks::busyMessage). Throws what the databases throw.
    std::optional<RepairOutcome> repair(const VerifyReport &report);

private:
    void connectLinks();
    void compareCatalogue(RunContext &run, VerifyReport &report);
    void compareOrders(VerifyReport &report);
    void compareCustomers(VerifyReport &report);
    void compareStatusPushes(VerifyReport &report);
    void findOrphans(VerifyReport &report);
    QHash<qint64, Recognition> recogniseOrders(const QList<qint64> &ids, OrderIdentities &identities);

    Cad &m_cad;
    Settings &m_settings;
    ActivityLog &m_log;
    Clock &m_clock;
};

/// The one-line summary of @p report the activity log keeps ("Conferência: ...").
QString verifySummary(const VerifyReport &report);

} // namespace vitrana
