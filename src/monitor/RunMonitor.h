#pragma once

#include "monitor/AlertPolicy.h"
#include "monitor/HistoryStore.h"
#include "sync/run/RunMemory.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace vitrana {

class AlertSender;
class Cad;
class Clock;
class RunView;
struct RunSummary;
struct Settings;

/// The monitoring settings as numbers, from their typed keys (an empty or unreadable value takes
/// the default).
struct MonitorSettings
{
    int historyDays{90};
    AlertSettings alerts;
    QString metricsFile;

    static MonitorSettings from(const Settings &settings);
};

/// What the local history tells about the runs, for --status.
struct HistoryStatus
{
    QDateTime lastSuccess; ///< UTC; invalid when no run went through yet
    int failuresInARow{0};
    bool firing{false};
    QList<FailedRow> failedRows; ///< of the newest record
    std::optional<RunRecord> newest;
    QString alertDeliveryError; ///< the last failed POST; empty once one went through
    int alertsQueued{0};        ///< alerts waiting to be delivered

    /// Reads the store of the settings file @p configPath without creating or changing anything.
    static HistoryStatus read(const QString &configPath);
};

/// Whether the local history of the settings file @p configPath holds a run that went through the
/// order phase: one that went through every phase, or one that received orders. Read from the
/// totals, which the history's retention never shortens. False without a history, or with one that
/// cannot be read. Creates and changes nothing.
bool historyHasImported(const QString &configPath);
/// What runs remember for the settings file @p configPath, read from its store without creating or
/// changing anything (the reports: --status, --verify); remembers nothing.
class StoredMemory final : public RunMemory
{
public:
    explicit StoredMemory(const QString &configPath);
    QString recall(const QString &name) override;
    void remember(const QString &, const QString &) override {}

private:
    QString m_path;
};

/// What happens after every run: its record in the local history, the alerts it makes due (shown
/// and posted), the hourly retention of the history and of our summary rows in the activity log,
/// and the metrics file. Does nothing until a store is open; a failure of its own never reaches
/// the run, it is shown as a line the log could not keep.
///
/// Also keeps what runs remember across processes (RunMemory), in the store's state.
class RunMonitor : public RunMemory
{
public:
    /// @param cad, @p settings, @p view and @p clock must outlive the monitor.
    RunMonitor(Cad &cad, const Settings &settings, RunView &view, const Clock &clock);
    ~RunMonitor() override;
    RunMonitor(const RunMonitor &) = delete;
    RunMonitor &operator=(const RunMonitor &) = delete;

    /// Uses the store at @p path (HistoryStore::pathFor() of the settings file) from now on; it is
    /// made when first needed, so that a program that runs nothing leaves no file. @p instance
    /// names the settings file in the metrics (its label, its default file name). Throws nothing.
    void open(const QString &path, const QString &instance = {});
    /// Off: nothing is recorded (a dry run or a status report).
    void close();
    bool isOpen() const { return !m_path.isEmpty(); }
    /// The store, made on first use; nullptr when off or when it cannot be opened (reported once).
    HistoryStore *store();

    /// Empty when no store is open.
    QString recall(const QString &name) override;
    void remember(const QString &name, const QString &text) override;

    /// The run that just ended. Throws nothing.
    void runEnded(const RunSummary &summary);
    /// Imported orders the shop has cancelled since, just named for the first time outside a run
    /// (their log lines, DailyVerification): shown and alerted. Throws nothing.
    void shopCancellationsFound(const QStringList &lines);
    /// Lets alerts still being posted finish, at most @p ms milliseconds (before the program exits).
    void waitForAlerts(int ms);

private:
    void record(const RunSummary &summary);
    /// Shows @p events and queues them for the alert address, with what waits (@p pending, when
    /// @p counted), then starts their delivery.
    void sendAlerts(const QList<AlertEvent> &events, const QList<QPair<QString, int>> &pending, bool counted);
    void keepRetention(const MonitorSettings &settings, const QDateTime &now, bool erpUsable);

    Cad &m_cad;
    const Settings &m_settings;
    RunView &m_view;
    const Clock &m_clock;
    QString m_path;
    QString m_instance;
    bool m_unusable{false};
    std::unique_ptr<HistoryStore> m_store;
    std::unique_ptr<AlertSender> m_sender;
};

} // namespace vitrana
