#pragma once

#include <QString>

namespace vitrana {

class ActivityLog;
class Cad;
struct Settings;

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

/// The start-up reading: the settings file into the live settings, both links given their server
/// values without opening them (a failure there is reported and logged, and start-up goes on),
/// and the timer interval.
StartupOutcome readSettingsAndConnect(const QString &path, Settings &settings, Cad &cad, ActivityLog &log);

} // namespace vitrana
