#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace vitrana {

class ActivityLog;
class Connection;
class RunMemory;
struct Settings;

/// Whether a link to @p host stays on this machine, where no one on a network can read it: a
/// loopback address (127.0.0.0/8, ::1), "localhost", or the local socket (an empty host or a path).
bool staysOnThisMachine(const QString &host);

/// The warning for a link that runs in clear where it should not: a PREFERIDO link that fell back
/// to plain text (with the reason), or the shop link to a host other than this machine. Empty
/// when the link is closed or encrypted, for a plain link the settings asked for, and for a link
/// that stays on this machine.
QString plainLinkWarning(const Connection &connection, bool shopLink);

/// The warning for a WooCommerce address in plain http://, which carries the REST keys in clear;
/// empty otherwise.
QString restAddressWarning(const Settings &settings);

/// Writes the warnings above to the activity log once per settings file and warning, not on every
/// run: what a run notes waits until the run turns out to have had something to do (write()), so
/// that a run that found nothing leaves the log alone.
class SecurityWarnings
{
public:
    /// Notes the link's warning, if any, for this run.
    void noteLink(const Connection &connection, bool shopLink);
    /// Notes the REST address warning, if any, for this run.
    void noteRestAddress(const Settings &settings);
    /// Logs the warnings noted since the last call that were not logged before, remembered in
    /// @p memory across processes (without it, in this object), and forgets the notes.
    void write(ActivityLog &log, RunMemory *memory);
    /// Forgets the notes of a run that ends without writing them (an idle or skipped run).
    void discard() { m_noted.clear(); }

private:
    void note(const QString &topic, const QString &warning);

    QList<std::pair<QString, QString>> m_noted; ///< topic (link name or "WC_URL") and warning
    QSet<QString> m_logged;                     ///< without a memory: what this process logged
};

} // namespace vitrana
