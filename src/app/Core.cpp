// The core both front ends share: settings, data module, activity log, synchroniser, timer and run monitor.
// Talks to the ERP server (con) and the shop server (con_externo), and opens the local run history (SQLite).
#include "app/Core.h"

#include "config/ConfigFile.h"
#include "sync/run/RunView.h"
#include "sync/servers/ConnectionSetup.h"
#include "text/Error.h"

#include <QFileInfo>

#include <algorithm>

namespace vitrana {

Core::Core(RunView &view, Clock &clock)
    : log{cad, view}
    , synchronizer{cad, settings, log, clock, syncTimer}
    , monitor{cad, settings, view, clock}
{
    syncTimer.setInterval(ConfigFile::initialTimerInterval);
    synchronizer.setRunEnded([this](const RunSummary &summary) {
        paceTimedRuns(summary);
        monitor.runEnded(summary);
    });
    synchronizer.setMemory(&monitor);
    // Read afresh, also in a dry run, whose monitor is off.
    synchronizer.setImportHistory([this] { return !m_configPath.isEmpty() && historyHasImported(m_configPath); });
}

StartupOutcome Core::start(const QString &configPath)
{
    m_configPath = configPath;
    try {
        ConfigFile::read(configPath, settings, &unreadKeys);
    } catch (const Error &e) {
        return {false, e.message(), 0};
    }
    if (!m_dryRun)
        monitor.open(HistoryStore::pathFor(configPath), QFileInfo{configPath}.completeBaseName());
    try {
        configureConnections(cad, settings);
    } catch (const Error &e) {
        reportAndLog(log, connectionErrorPrefix(), e.message());
    }
    int interval{0};
    try {
        interval = ConfigFile::timerInterval(settings).value_or(ConfigFile::initialTimerInterval);
    } catch (const Error &e) {
        return {false, e.message(), 0};
    }
    // A zero interval stands for a timer that never ticks (a zero-interval QTimer would spin).
    m_interval = std::max(interval, 0);
    syncTimer.setInterval(m_interval);
    return {true, {}, interval};
}

void Core::setDryRun(ChangePlan *plan)
{
    cad.con.setDryRunPlan(plan);
    cad.con_externo.setDryRunPlan(plan);
    log.setDryRun(plan != nullptr);
    m_dryRun = plan != nullptr;
    if (m_dryRun)
        monitor.close();
}

std::optional<NothingToRun> Core::nothingToRun() const
{
    if (!settings.monitoring)
        return NothingToRun::MonitoringOff;
    if (settings.shopMode == ShopMode::None)
        return NothingToRun::NoMode;
    return std::nullopt;
}

void Core::paceTimedRuns(const RunSummary &summary)
{
    if (m_interval <= 0)
        return;
    const bool linked{!summary.failedSteps.contains(RunStep::Connection)};
    // A held timer starts again with this interval at the run's end; a ticking one restarts now.
    syncTimer.setInterval(
        static_cast<int>(m_linkBackoff.runEnded(synchronizer.lastRefusal(), linked, settings, m_interval)));
    if (const QString notice{m_linkBackoff.takeNotice()}; !notice.isEmpty()) {
        log.view().showAlert(notice);
        logLine(log, notice);
    }
}

void Core::settingsEdited()
{
    if (m_linkBackoff.settingsChanged(settings) && m_interval > 0)
        syncTimer.setInterval(m_interval);
}

ConnectionTestResult Core::testShopConnection()
{
    if (synchronizer.isRunning())
        return {false, RunInProgress{}.message()};
    return vitrana::testShopConnection(cad, settings);
}

ConnectionTestResult Core::testErpConnection()
{
    if (synchronizer.isRunning())
        return {false, RunInProgress{}.message()};
    return vitrana::testErpConnection(cad, settings);
}

} // namespace vitrana
