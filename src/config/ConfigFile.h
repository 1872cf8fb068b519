#pragma once

#include "config/Settings.h"

#include <QString>

#include <optional>

namespace vitrana {

/// MONITOR.INI: one section "VITRANA" holding the settings, one key per setting field.
class ConfigFile
{
public:
    /// The synchronisation timer's interval before the configuration sets one, in milliseconds.
    static constexpr int initialTimerInterval{300000};

    /// MONITOR.INI in the directory of the running executable.
    static QString defaultPath();

    /// Reads the keys in their fixed order straight into settings, applying each missing key's
    /// default. A missing file reads as a file without keys. Throws ConversionError at the first
    /// integer key whose text is not an integer: the fields read before it keep their new values,
    /// the later ones their old ones. Throws Error when an existing file cannot be read.
    static void read(const QString &path, Settings &settings);

    /// Writes every setting into the file, keeping its other keys and sections, and leaves the
    /// file readable by its owner only (it holds passwords). The file is replaced as a whole, so
    /// a failure leaves the old file as it was. Throws Error on failure, and for a value holding
    /// a line break, which the file cannot store.
    static void write(const QString &path, const Settings &settings);

    /// The interval the synchronisation timer takes from tempoecomerce: nothing when the field
    /// is empty (the timer keeps initialTimerInterval), otherwise its value, where 0 and negative
    /// values mean a timer that never ticks. Throws ConversionError when it is not an integer.
    static std::optional<int> timerInterval(const Settings &settings);
};

} // namespace vitrana
