#include "app/Startup.h"

#include "app/ActivityLog.h"
#include "app/ConfigFile.h"
#include "app/ConnectionSetup.h"
#include "app/Settings.h"
#include "text/Error.h"

#include <cstdio>

namespace vitrana {

void reportAndLog(ActivityLog &log, const QString &prefix, const QString &message)
{
    log.mostrastatus(prefix + message, QString{}, true);
    try {
        log.gravalog(message);
    } catch (const std::exception &e) {
        const auto *error = dynamic_cast<const Error *>(&e);
        const QString why = error ? error->message() : QString::fromUtf8(e.what());
        std::fprintf(stderr, "vitrana: activity log not written (%s): %s\n", qUtf8Printable(why),
                     qUtf8Printable(message));
    }
}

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
    try {
        return {true, {}, ConfigFile::timerInterval(settings).value_or(ConfigFile::initialTimerInterval)};
    } catch (const Error &e) {
        return {false, e.message(), 0};
    }
}

} // namespace vitrana
