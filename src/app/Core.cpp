#include "app/Core.h"

#include "config/ConfigFile.h"
#include "sync/ConnectionSetup.h"
#include "text/Error.h"

#include <algorithm>

namespace vitrana {

Core::Core(RunView &view, Clock &clock)
    : log{cad, view}
    , synchronizer{cad, settings, log, clock, syncTimer}
{
    syncTimer.setInterval(ConfigFile::initialTimerInterval);
}

StartupOutcome Core::start(const QString &configPath)
{
    try {
        ConfigFile::read(configPath, settings);
    } catch (const Error &e) {
        return {false, e.message(), 0};
    }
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
    syncTimer.setInterval(std::max(interval, 0));
    return {true, {}, interval};
}

void Core::setDryRun(ChangePlan *plan)
{
    cad.con.setDryRunPlan(plan);
    cad.con_externo.setDryRunPlan(plan);
    log.setDryRun(plan != nullptr);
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
