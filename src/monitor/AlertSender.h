#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QNetworkAccessManager;

namespace vitrana {

class HistoryStore;
struct AlertEvent;

/// Delivers the queued alerts of the local history to the alert address, one POST of a small JSON
/// document each, in order. Each POST is bounded in time; one that fails (no answer, 408, 429, 5xx,
/// or a redirect, which is never followed) stays queued and the round ends, to be tried again after
/// the next run. A message the receiver refuses for good (any other 4xx) is dropped. Never waits on
/// the network unless asked to.
///
/// Failures are told through notice(): once per episode (the first failure after a delivery, or
/// ever), and once per dropped message. The last error is kept in the store for --status.
class AlertSender : public QObject
{
    Q_OBJECT

public:
    /// How long one POST may take, in milliseconds.
    static constexpr int postTimeoutMs{10000};

    /// The document posted for @p event, compact: "text", "event", "since" (UTC, ISO 8601; null
    /// when unknown), "last_error" (null when none) and "pending", the rows waiting per kind
    /// (@p pending), or null when nothing could be @p counted.
    static QByteArray body(const AlertEvent &event, const QList<QPair<QString, int>> &pending, bool counted);

    /// The last delivery error kept in @p store; empty when the last attempt went through (or none
    /// was made).
    static QString deliveryError(const HistoryStore &store);

    /// @param store must outlive the sender.
    explicit AlertSender(HistoryStore &store, QObject *parent = nullptr);
    ~AlertSender() override;

    /// Starts a round of deliveries to @p url unless one is in progress or the address cannot
    /// receive alerts (alertAddressUsable); returns at once.
    void flush(const QString &url);
    bool busy() const { return m_busy; }
    /// Lets the event loop run until the round in progress ends, at most @p ms milliseconds (for
    /// a program about to exit).
    void waitForRound(int ms);

Q_SIGNALS:
    void roundFinished();
    /// A line for the operator's output and the journal (never the activity log).
    void notice(const QString &line);

private:
    void postNext();
    void delivered(qint64 id);
    void refused(qint64 id, int status, const QString &reason);
    void failed(const QString &error);
    void endRound();

    HistoryStore &m_store;
    QNetworkAccessManager *m_network;
    QString m_url;
    bool m_busy{false};
};

} // namespace vitrana
