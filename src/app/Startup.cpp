/*
 * Reads the settings file into the live settings, sets up both links and picks the timer interval;
 * unreadable settings fail start-up with their message.
 */
#include "app/Startup.h"

#include "config/ConfigFile.h"
#include "config/Settings.h"
#include "sync/ActivityLog.h"
#include "sync/ConnectionSetup.h"
#include "text/Error.h"

namespace vitrana {

StartupOutcome readSettingsAndConnect(const QString &path, Settings &settings, Cad &cad, ActivityLog &log)
{
    try {
        ConfigFile::read(path, settings);
    } catch (const Error &e) {
        return {false, e.message(), 0};
    }
    try {
        configureConnections(cad, settings);
    } catch (const Error &e) {
        reportAndLog(log, connectionErrorPrefix(), e.message());
    }
    // An unset interval falls back to the initial one, yet a conversion error here still fails
    // start-up.
    try {
        return {true, {}, ConfigFile::timerInterval(settings).value_or(ConfigFile::initialTimerInterval)};
    } catch (const Error &e) {
        return {false, e.message(), 0};
    }
}

} // namespace vitrana
