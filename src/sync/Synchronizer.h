#pragma once

#include "sync/run/FailedRowLog.h"
#include "sync/run/OrderStartQuestion.h"
#include "sync/run/RunMemory.h"
#include "sync/run/RunSummary.h"
#include "sync/servers/HarmfulSettings.h"
#include "sync/servers/LinkBackoff.h"
#include "sync/servers/RunLocks.h"
#include "sync/servers/SecurityWarnings.h"
#include "text/Error.h"

#include <QString>

#include <functional>

class QTimer;

namespace vitrana {

class ActivityLog;
class Cad;
class Clock;
class Connection;
class RunContext;
class RunMemory;
struct ModeFrame;
struct ServerSettings;
struct Settings;

/// Thrown by what the operator may not do while a run is in progress: anything that closes or
/// reopens a link, or uses a query, that the run holds. Its message is the operator's.
class RunInProgress : public Error
{
public:
    RunInProgress();
};

/// The synchronisation run: the start request of the "Sincronizar" button and of every tick of the
/// synchronisation timer, and the one frame both modes run in (settings check, reconnection,
/// parameters row, phases in order, error reporting, end messages, the summary that ends every
/// run), which a small table per mode adjusts.
class Synchronizer
{
public:
    Synchronizer(Cad &cad, Settings &settings, ActivityLog &log, Clock &clock, QTimer &syncTimer);

    /// Start request: nothing unless monitoring is on; then the run of the selected mode. A request
    /// that arrives while a run is in progress (a click or tick during a yield) is ignored.
    void requestRun();

    /// The OpenCart run: holds the sync timer, reconnects both links, ends at the first error.
    void sincronizaopencart();
    /// The WordPress run: reconnects the ERP link only and goes on after a phase error.
    void sincronizawordpress();

    bool isRunning() const { return m_running; }
    /// Throws RunInProgress while a run is in progress.
    void requireIdle() const;
    /// Whether the last run reported an error (to the operator and the log) or left a row failing.
    bool lastRunFailed() const { return m_failed; }
    /// Whether the last start request found another run holding the ERP database and company (in
    /// this process or any other) and did nothing.
    bool lastRunSkipped() const { return m_skipped; }
    /// What the last run did (shown and logged at its end), with its failed rows.
    const RunSummary &lastSummary() const { return m_lastSummary; }
    /// Called at the end of every run that got past its settings check, however it ended, with
    /// its summary (after it was shown and logged); a run skipped for a lock held elsewhere comes
    /// with a summary marked skipped, neither shown nor logged. Errors it throws are not caught.
    void setRunEnded(std::function<void(const RunSummary &)> hook) { m_runEnded = std::move(hook); }
    /// Where runs remember across processes what they said once (the local store, SaidOnce) and
    /// what they found once (the moment every shop language was taken); nullptr for nowhere.
    void setMemory(RunMemory *memory);
    /// Where the local history tells whether this settings file's runs ever went through the order
    /// phase, asked only while PEDIDOS_DESDE is empty; without it the databases alone answer.
    void setImportHistory(std::function<bool()> imported) { m_importHistory = std::move(imported); }
    /// The question the last run stopped at before writing anything (PEDIDOS_DESDE empty on an
    /// installation that has imported nothing, orders waiting); nothing when it did not. Such a
    /// run is neither summarised nor recorded: it never started its work.
    const std::optional<OrderStartQuestion> &lastOrderStartQuestion() const { return m_orderStartQuestion; }
    /// The rows the last run could not take over, each as kind, key and message.
    const QList<FailedRow> &lastFailedRows() const { return m_lastSummary.failures; }
    /// The link a server turned away as the last run connected, and why; nothing when none was.
    const std::optional<RefusedLink> &lastRefusal() const { return m_refusal; }

private:
    void run(const ModeFrame &frame);
    /// The steps of a run in order; a step whose error ends the run is noted in the summary.
    void runSteps(const ModeFrame &frame, RunContext &run);
    /// Completes the summary, shows it and writes it to the activity log.
    void finish(RunSummary &summary, qint64 milliseconds);
    /// Runs one step; on error shows the prefixed message, logs the error's own message and
    /// returns false (the phase error pattern).
    bool guarded(const QString &prefix, const std::function<void()> &step);
    /// The operator's text of a step's error: the program's columns the shop lacks are named with
    /// the file that adds them (missingShopColumnsText()), instead of the server's "Unknown column".
    QString stepErrorText(const std::exception &e);
    /// Connects both links and takes the run's locks (the connection step); notes a refused link.
    void connectAndLock(const ModeFrame &frame, const Settings &settings);
    /// Closes the link, gives it the settings and opens it; notes a link in clear (SecurityWarnings).
    void reconnect(Connection &connection, const ServerSettings &server, const Settings &settings);
    /// Takes the run's locks, @p prepare connecting each link first (RunLocks::acquireAll); false,
    /// having said so once per stretch of skips (SaidTopic::RunSkipped), when another run holds one.
    bool lockRun(const Settings &settings, const std::function<void(Connection &)> &prepare);
    void openParameters(const Settings &settings);
    /// Whether the import may start as PEDIDOS_DESDE stands (orderStartStanding); an unanswered
    /// start is kept as the question, or, in a dry run, said and simulated as TUDO.
    void checkOrderStart(const Settings &settings);
    /// Says the security warnings the run noted, each once per settings file and cause.
    void saySecurityWarnings();
    /// Logs how many expected indexes the open links' databases lack, in one line said once per
    /// settings file and count (SaidTopic::MissingIndex); a check that fails is let go, as it is
    /// advice.
    void warnMissingIndexes();
    /// The findings of @p run's settings (CheckedSettings): checked when first asked in this
    /// process or after a value they depend on changed, each harmful setting and skipped check
    /// then said once per settings file (SaidTopic::SettingsCheck).
    const SettingsFindings &checkedSettings(const RunContext &run);

    Cad &m_cad;
    Settings &m_settings;
    ActivityLog &m_log;
    Clock &m_clock;
    QTimer &m_syncTimer;
    bool m_running{false};
    bool m_failed{false};
    QString m_lastError;
    bool m_skipped{false};
    RunSummary m_lastSummary;
    std::optional<RefusedLink> m_refusal;
    std::function<void(const RunSummary &)> m_runEnded;
    std::function<bool()> m_importHistory;
    std::optional<OrderStartQuestion> m_orderStartQuestion;
    SecurityWarnings m_securityWarnings;
    RunLocks m_locks;
    FailedRowLog m_failedRows;
    /// What runs remember (the local store when set), kept in this process too.
    KeptMemory m_memory;
    CheckedSettings m_checkedSettings;
};

} // namespace vitrana
