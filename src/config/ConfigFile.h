#pragma once

#include "config/Settings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vitrana {

/// What a settings file holds that a run cannot use, one line per problem, each "FILE: KEY=value:
/// what is wrong" (or "FILE: what is wrong" for the file as a whole), and what it holds that is
/// usable but doubtful.
struct SettingsCheck
{
    QStringList problems;
    QStringList warnings;
};

/// The keys a reading did not take in (those after a key that failed its conversion), and the
/// settings as that reading left them. Writing leaves such a key's text in the file as it stands
/// for as long as its setting still holds the value the reading left: a save never blanks what
/// the program could not read.
struct UnreadKeys
{
    QStringList keys;
    Settings asRead;
};

/// MONITOR.INI: one section "VITRANA" holding the settings, one key per setting field.
class ConfigFile
{
public:
    /// The synchronisation timer's interval before the configuration sets one, in milliseconds.
    static constexpr int initialTimerInterval{300000};

    /// MONITOR.INI in the directory of the running executable.
    static QString defaultPath();

    /// Reads the keys in their fixed order straight into settings, applying each missing key's
    /// default. A missing file reads as a file without keys. A password that is empty or missing
    /// is taken from the credential credentialName() in $CREDENTIALS_DIRECTORY when there is one
    /// (one trailing "\n" or "\r\n" stripped), and passwordCredential names it. Throws ConversionError at the first
    /// integer key whose text is not an integer: the fields read before it keep their new values,
    /// the later ones their old ones. Throws Error when an existing file cannot be read, and, once
    /// every key is read, for a credential that is there but cannot be read (a dangling symbolic
    /// link, no right to read it), naming it and the cause: its password stays empty and
    /// passwordCredential still names it.
    /// With @p unread, also records which keys were not taken in.
    static void read(const QString &path, Settings &settings, UnreadKeys *unread = nullptr);

    /// Checks the file without reading it into settings: a missing or unreadable file, a missing
    /// section, a value that is not a number where a number goes, a port outside 0 to 65535, a
    /// TEMPO_* timeout outside 1 to 3600 s, an on/off key that is neither, a TLS mode (SSL, SSL_I)
    /// the links do not know, a client certificate or key (or VERIFICAR's authority) of a link
    /// that uses TLS and cannot be read, the credential of an empty password that is there but
    /// cannot be read; and, as a warning, both
    /// shop modes on. Missing keys are no problem: they take their defaults.
    static SettingsCheck check(const QString &path);

    /// Writes every setting into the file, keeping its other keys and sections, and leaves the
    /// file readable by its owner only (it holds passwords). The file is replaced as a whole, so
    /// a failure leaves the old file as it was. Throws Error on failure, and for a value holding
    /// a line break, which the file cannot store.
    /// With @p unread, keys not taken in keep their text in the file while their settings are
    /// unchanged; those written are taken off the list. A password that came from a credential
    /// (passwordCredential set) keeps the file's text, whatever either holds now: a credential
    /// never goes into the file.
    static void write(const QString &path, const Settings &settings, UnreadKeys *unread = nullptr);

    /// Writes the one key of the setting @p member, as @p settings hold it, changing only that
    /// line of the file: its other keys and sections, its comments, its blank lines, its line ends
    /// and its encoding stay as they are, and so does a password left empty for its credential. A
    /// key the section lacks goes right after its commented-out entry (";KEY=..."), when the
    /// section has one, or else at the section's end; a file or section that is missing is made.
    /// The file is left readable by its owner only and replaced as a whole. Throws Error on
    /// failure, and for a value holding a line break.
    static void writeSetting(const QString &path, const Settings &settings, QString Settings::*member);

    /// The interval the synchronisation timer takes from tempoecomerce: nothing when the field
    /// is empty (the timer keeps initialTimerInterval), otherwise its value, where 0 and negative
    /// values mean a timer that never ticks. Throws ConversionError when it is not an integer.
    static std::optional<int> timerInterval(const Settings &settings);

    /// The credential that stands in for an empty password of the login @p server of settings
    /// (Settings::shop: "vitrana.senha", Settings::erp: "vitrana.senha_i").
    static QString credentialName(ServerSettings Settings::*server);
};

} // namespace vitrana
