#pragma once

#include "config/ConfigFile.h"
#include "config/Settings.h"
#include "data/Cad.h"
#include "monitor/RunMonitor.h"
#include "sync/Synchronizer.h"
#include "sync/run/ActivityLog.h"
#include "sync/servers/ConnectionSetup.h"
#include "sync/servers/LinkBackoff.h"

#include <QString>
#include <QTimer>

#include <optional>

namespace vitrana {

class ChangePlan;
class Clock;
class RunView;

/// How reading the settings at start-up went.
struct StartupOutcome
{
    /// False when a value failed its conversion (or the file could not be read): the reading
    /// stopped there, the links were not set up and the timer must not start.
    bool ok{true};
    QString error;
    /// The synchronisation timer's interval in milliseconds when ok (0 or less: never ticks).
    int interval{0};
};

/// Why a start request runs nothing.
enum class NothingToRun {
    MonitoringOff, ///< "Monitorar e-comerce" (MONITORAECOMERCE) unchecked
    NoMode,        ///< neither "Open Cart" nor "Wordpress" (OPENCART, WORDPRESS) chosen
};

/// The core as both front ends use it, built in one place: the live settings, the data module, the
/// activity log, the synchroniser and its timer. The front end brings the view the core shows its
/// work on (the window, the terminal) and the clock; both must outlive the core.
class Core
{
public:
    Core(RunView &view, Clock &clock);
    Core(const Core &) = delete;
    Core &operator=(const Core &) = delete;

    /// The start-up reading: the settings file into the live settings, both links given their
    /// server values without opening them (a failure there is reported and logged, and start-up
    /// goes on), the run history of that settings file opened (unless in a dry run), and the sync
    /// timer's interval (0 for one that never ticks). The timer is not
    /// started; an outcome that is not ok leaves its interval alone.
    StartupOutcome start(const QString &configPath);

    /// Dry run from now on: both links record in @p plan what they would write instead of writing
    /// it, and neither the activity log nor the run history writes anything. nullptr ends it.
    void setDryRun(ChangePlan *plan);

    /// Why a start request would run nothing with the live settings; nothing when it would start
    /// a run. Each front end words the reason its own way.
    std::optional<NothingToRun> nothingToRun() const;

    /// The two "Teste" buttons: reconnect one link with the current settings and say how it went.
    /// Refused, with the operator's message, while a run is in progress: the test closes the link
    /// and every query on it under the run.
    ConnectionTestResult testShopConnection();
    ConnectionTestResult testErpConnection();

    /// The settings were edited (the window's fields): a wait lengthened by refusals under other
    /// settings ends, and the timer goes back to its interval.
    void settingsEdited();
    /// Whether the timed runs wait longer than their interval, as a server keeps refusing a link.
    bool slowingDown() const { return m_linkBackoff.slowingDown(); }

    Settings settings;
    /// What the start-up reading left out, so that saving keeps it (ConfigFile::write).
    UnreadKeys unreadKeys;
    Cad cad;
    ActivityLog log;
    /// Ticks request a run; whoever starts the core starts it.
    QTimer syncTimer;
    Synchronizer synchronizer;
    /// Records every run in the local history of the settings file, alerts and writes metrics;
    /// off until start() and during a dry run.
    RunMonitor monitor;

private:
    /// The wait before the next timed run after a run's end (LinkBackoff), said once when it grows.
    void paceTimedRuns(const RunSummary &summary);

    bool m_dryRun{false};
    QString m_configPath; ///< the settings file start() read; its run history says what was imported
    int m_interval{0};    ///< the timer's interval from the settings; 0 for a timer that never ticks
    LinkBackoff m_linkBackoff;
};

} // namespace vitrana
