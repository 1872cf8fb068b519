#pragma once

#include "config/Settings.h"
#include "data/LinkRefusal.h"

#include <QString>

#include <optional>

namespace vitrana {

/// A link a server turned away, and why (Synchronizer::lastRefusal).
struct RefusedLink
{
    LinkRefusal cause;
    QString link; ///< the link as errors name it ("EXTERNA (loja)", "INTERNA (ERP)")

    bool operator==(const RefusedLink &) const = default;
};

/// How long the timed runs wait when a server keeps turning a link away for the same cause (no TLS
/// under EXIGIDO, a login method refused, a login refused). Each of those tries counts on the server
/// toward `max_connect_errors` (100 by default), past which it blocks this machine for every client
/// until `FLUSH HOSTS`: at a 10 s interval, in about 17 minutes. From the second refusal in a row the
/// wait doubles from the run interval up to longestWaitMs, until the settings change or a link
/// succeeds. Knows no clock: it only says how long to wait; the timer waits.
class LinkBackoff
{
public:
    /// The longest wait between two timed runs while refusals go on.
    static constexpr qint64 longestWaitMs{15 * 60 * 1000};

    /// The wait after @p refusals refusals in a row from the run interval @p intervalMs: the
    /// interval itself for none or one, twice as long with each further one, never longer than
    /// longestWaitMs (an interval longer than that stays as it is).
    static qint64 waitAfter(int refusals, qint64 intervalMs);

    /// A run ended: @p refusal, when a server turned a link away; @p linked, when every link it
    /// needed opened (the servers reset their count then); neither, for another failure of the
    /// links, which leaves the count as it is. @p settings are those the run worked with. Returns
    /// how long to wait before the next timed run.
    qint64 runEnded(const std::optional<RefusedLink> &refusal, bool linked, const Settings &settings,
                    qint64 intervalMs);

    /// The live settings may have changed: when they differ from those refused, the count starts
    /// afresh. Returns true when that ended a longer wait.
    bool settingsChanged(const Settings &settings);

    /// Whether the waits are longer than the run interval now.
    bool slowingDown() const { return m_refusals > 1; }

    /// What to tell the operator, once, when the waits start growing or go back to the interval;
    /// empty otherwise. Taking it empties it.
    QString takeNotice();

private:
    void reset();

    std::optional<RefusedLink> m_refused;
    Settings m_settings; ///< those of the refusals counted
    int m_refusals{0};
    QString m_notice;
};

} // namespace vitrana
