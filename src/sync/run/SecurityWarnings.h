#pragma once

#include <QHash>
#include <QString>

namespace vitrana {

class ActivityLog;
class Connection;
struct Settings;

/// The warning for a link that runs in clear where it should not: a PREFERIDO link that fell back
/// to plain text (with the reason), or the shop link to a host other than this machine. Empty
/// when the link is closed or encrypted, and for a plain link the settings asked for.
QString plainLinkWarning(const Connection &connection, bool shopLink);

/// The warning for a WooCommerce address in plain http://, which carries the REST keys in clear;
/// empty otherwise.
QString restAddressWarning(const Settings &settings);

/// Writes the warnings above to the activity log once, when they first hold, and again only when
/// they change, not on every run.
class SecurityWarnings
{
public:
    /// Logs the link's warning where it differs from the one last logged for that link.
    void noteLink(ActivityLog &log, const Connection &connection, bool shopLink);
    /// Logs the REST address warning where it differs from the one last logged.
    void noteRestAddress(ActivityLog &log, const Settings &settings);

private:
    void note(ActivityLog &log, const QString &topic, const QString &warning);

    QHash<QString, QString> m_logged; ///< by link name, or "WC_URL": the warning last logged
};

} // namespace vitrana
