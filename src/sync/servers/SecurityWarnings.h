#pragma once

#include <QList>
#include <QString>

namespace vitrana {

class Connection;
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

/// A warning noted for a run, and the name it is said once under: per settings file, topic and
/// cause.
struct NotedWarning
{
    QString topic; ///< the link's name, or "WC_URL"
    QString text;

    /// "aviso:<topic>:<text>": a cause given once stays given, whatever came between.
    QString memoryName() const;
    bool operator==(const NotedWarning &) const = default;
};

/// The warnings above that one run found, kept until the run turns out to have had something to
/// do: a run that found nothing leaves the log alone. Its caller says them (SaidOnce).
class SecurityWarnings
{
public:
    /// Notes the link's warning, if any, for this run.
    void noteLink(const Connection &connection, bool shopLink);
    /// Notes the REST address warning, if any, for this run.
    void noteRestAddress(const Settings &settings);
    /// The warnings noted since the last call, each once, in the order noted; forgets them.
    QList<NotedWarning> take();
    /// Forgets the notes of a run that ends without saying them (an idle or skipped run).
    void discard() { m_noted.clear(); }

private:
    void note(const QString &topic, const QString &warning);

    QList<NotedWarning> m_noted;
};

} // namespace vitrana
