// The run monitor: after every run, its record, the alerts it makes due, retention and the metrics file.
// Talks to the run history (SQLite); counts and trims on the ERP server (con) and the shop server (con_externo).
#include "monitor/RunMonitor.h"

#include "config/AlertAddress.h"
#include "config/Settings.h"
#include "data/Cad.h"
#include "monitor/AlertSender.h"
#include "monitor/MetricsFile.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/Clock.h"
#include "sync/run/RowKinds.h"
#include "sync/run/RunSummary.h"
#include "sync/run/RunView.h"
#include "sync/verify/SyncStatus.h"
#include "text/Error.h"

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// The state key under which the time of the last retention pass is kept, as ISO text with
// milliseconds.
const QString keyRetentionAt = u"retention_at"_s;
// Retention runs at most once per hour, however often runs end.
constexpr qint64 retentionEverySeconds = 3600;

// Trims the text before parsing it. Unreadable or negative text gives the fallback: " 45 " gives
// 45, while "-1" and "" give the fallback. "0" is kept as 0, and a historyDays of 0 turns
// retention off.
int number(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

// Walks the kinds in rowKinds() order. A kind whose count is empty is left out rather than shown
// as 0, matching the Metrics::pending rule.
QList<QPair<QString, int>> pendingOf(const SyncStatus &s)
{
    QList<QPair<QString, int>> pending;
    for (const RowKindEntry &kind : rowKinds())
        if (const std::optional<int> rows = s.pendingOf(kind.kind))
            pending.append({kind.key, *rows});
    return pending;
}

} // namespace

// The defaults are 90 days of history, 3 failures in a row and 30 minutes without success.
MonitorSettings MonitorSettings::from(const Settings &s)
{
    MonitorSettings m;
    m.historyDays = number(s.historicoDias, 90);
    m.alerts.failuresInARow = number(s.alertaFalhas, 3);
    m.alerts.minutesWithoutSuccess = number(s.alertaMinutos, 30);
    // An address that cannot receive alerts is warned of by the settings check; nothing is queued for it.
    if (alertAddressUsable(s.alertaUrl))
        m.alerts.url = s.alertaUrl.trimmed();
    // An empty path means no metrics file. In record() it also removes one of the two reasons to
    // count pending rows.
    m.metricsFile = s.metricasArquivo.trimmed();
    return m;
}

// Opens the store read-only. Any exception leaves the status at its defaults: lastSuccess invalid,
// counts 0, no newest record.
HistoryStatus HistoryStatus::read(const QString &configPath)
{
    HistoryStatus status;
    try {
        const HistoryStore store{HistoryStore::pathFor(configPath), HistoryStore::Access::ReadOnly};
        const AlertState alert = AlertState::load(store);
        status.lastSuccess = alert.lastSuccess;
        status.failuresInARow = alert.failuresInARow;
        status.firing = alert.firing;
        status.newest = store.newest();
        status.alertDeliveryError = AlertSender::deliveryError(store);
        status.alertsQueued = int(store.queuedAlerts().size());
        // Failed rows are taken from the newest record only when one exists.
        if (status.newest)
            status.failedRows = status.newest->failedRows;
    } catch (const std::exception &) {
        // No history yet, or one we may not read: the status has nothing from it.
    }
    return status;
}

// Looks at two totals, "runs_ok" and the received rows of the orders kind, built the same way
// metricsText builds them.
bool historyHasImported(const QString &configPath)
{
    try {
        const HistoryStore store{HistoryStore::pathFor(configPath), HistoryStore::Access::ReadOnly};
        const QMap<QString, qint64> totals = store.totals();
        const RowKindEntry &orders = rowKind(RowKind::Orders);
        return totals.value(u"runs_"_s + RunRecord::outcomeName(RunRecord::Outcome::Ok)) > 0
               || totals.value(u"rows_%1_%2"_s.arg(orders.key, orders.direction())) > 0;
    } catch (const std::exception &) {
        // Nothing to go by here: the databases answer alone.
        return false;
    }
}

// The path is worked out once. Each recall() opens the store anew and read-only.
StoredMemory::StoredMemory(const QString &configPath)
    : m_path{HistoryStore::pathFor(configPath)}
{}

// Any failure to open or read the store gives an empty text, the same as a name never remembered.
QString StoredMemory::recall(const QString &name)
{
    try {
        const HistoryStore store{m_path, HistoryStore::Access::ReadOnly};
        // Under the names RunMonitor keeps them.
        return store.state(u"lembrete:"_s + name);
    } catch (const std::exception &) {
        return {};
    }
}

RunMonitor::RunMonitor(Cad &cad, const Settings &settings, RunView &view, const Clock &clock)
    : m_cad{cad}
    , m_settings{settings}
    , m_view{view}
    , m_clock{clock}
{}

// Members are destroyed in reverse order of declaration, so m_sender, which was built on *m_store,
// goes before m_store, as in close().
RunMonitor::~RunMonitor() = default;

// Closing first drops the previous store and sender and clears m_unusable. The new store is only
// made by the first store() call.
void RunMonitor::open(const QString &path, const QString &instance)
{
    close();
    m_path = path;
    m_instance = instance;
}

void RunMonitor::close()
{
    // The sender goes first because it was built on the store that the next line destroys.
    m_sender.reset();
    m_store.reset();
    m_path.clear();
    // Clearing this lets a later open() try the store again after a failure.
    m_unusable = false;
}

// Returns the store that is already open. Returns nullptr when the monitor is off, or when an
// earlier attempt failed, without trying or reporting again. The store and its sender are made
// together.
HistoryStore *RunMonitor::store()
{
    if (m_store || m_path.isEmpty() || m_unusable)
        return m_store.get();
    try {
        m_store = std::make_unique<HistoryStore>(m_path);
        m_sender = std::make_unique<AlertSender>(*m_store);
        // The sender is the context object, so the connection ends when m_sender is reset.
        QObject::connect(m_sender.get(), &AlertSender::notice, m_sender.get(),
                         [this](const QString &line) { m_view.showLogFailure(line); });
    } catch (const std::exception &e) {
        m_unusable = true;
        m_view.showLogFailure(u"run history off: %1"_s.arg(errorText(e)));
    }
    return m_store.get();
}

QString RunMonitor::recall(const QString &name)
{
    try {
        // Apart from the alert state's names.
        return store() ? m_store->state(u"lembrete:"_s + name) : QString{};
    } catch (const std::exception &) {
        return {};
    }
}

// Errors are shown on the view and not thrown, so remembering never stops a run.
void RunMonitor::remember(const QString &name, const QString &text)
{
    try {
        if (store())
            m_store->setState(u"lembrete:"_s + name, text);
    } catch (const std::exception &e) {
        m_view.showLogFailure(u"histórico local: %1"_s.arg(errorText(e)));
    }
}

// With no store there is nothing to do. Any error from record() stops here, so it never reaches
// the run.
void RunMonitor::runEnded(const RunSummary &summary)
{
    if (!store())
        return;
    try {
        record(summary);
    } catch (const std::exception &e) {
        m_view.showLogFailure(u"histórico de sincronizações não gravado: %1"_s.arg(errorText(e)));
    }
}

// Stores the run, then works out its alerts with AlertPolicy::afterRun on the store. Counts what
// waits only when something will use it, then queues and sends alerts, applies retention and
// writes the metrics file, in that order.
void RunMonitor::record(const RunSummary &summary)
{
    const MonitorSettings settings = MonitorSettings::from(m_settings);
    const QDateTime now = m_clock.utcNow();
    const RunRecord run = RunRecord::fromSummary(summary, summary.failures);
    // The stored record carries the store's id and start times. Outcome, phases and failed row
    // count are copied from this run's record further down.
    RunRecord stored = m_store->record(run);
    const QList<AlertEvent> events = AlertPolicy::afterRun(*m_store, run, now, settings.alerts)
                                     + AlertPolicy::shopCancellations(summary.shopCancellations, now);

    // The links are as the run left them: counting over a link the run lost would only wait on it.
    const bool erpUsable = m_cad.con.isOpen() && !m_cad.con.isLost();
    const bool shopUsable = m_cad.con_externo.isOpen() && !m_cad.con_externo.isLost();
    // Counting is worth it only for a metrics file, or for alerts that have an address to go to.
    const bool counts = !settings.metricsFile.isEmpty() || (!events.isEmpty() && !settings.alerts.url.isEmpty());
    SyncStatus waiting;
    // Only an Ok run is counted. After any other outcome, waiting keeps its defaults and no
    // database is queried.
    if (counts && run.outcome == RunRecord::Outcome::Ok) {
        waiting.erp.reachable = erpUsable;
        waiting.shop.reachable = shopUsable;
        countPending(m_cad, m_settings, waiting, this);
    }
    const QList<QPair<QString, int>> pending = pendingOf(waiting);

    // The alert bodies say what waits only when at least one side could be counted.
    sendAlerts(events, pending, waiting.erp.reachable || waiting.shop.reachable);

    // Runs after the alerts, so a retention failure cannot hold them back.
    keepRetention(settings, now, erpUsable);

    if (!settings.metricsFile.isEmpty()) {
        Metrics metrics;
        metrics.instance = m_instance;
        metrics.run = stored;
        metrics.run.outcome = run.outcome;
        metrics.run.phases = run.phases;
        metrics.run.failedRowCount = run.failedRowCount;
        // Reloaded from the store, so the metrics show the alert state as afterRun left it.
        metrics.alert = AlertState::load(*m_store);
        metrics.totals = m_store->totals();
        metrics.pending = pending;
        // Only links whose encryption is known get a sample, in the order erp then shop.
        for (const auto &[name, link] :
             {std::pair<QString, const Connection *>{u"erp"_s, &m_cad.con}, {u"shop"_s, &m_cad.con_externo}})
            if (const std::optional<LinkEncryption> encryption = link->lastEncryption())
                metrics.encrypted.append({name, encryption->encrypted});
        // A failure to write the metrics file is shown and does not undo the record or the alerts.
        try {
            writeMetricsFile(metricsFilePath(settings.metricsFile, m_instance), metricsText(metrics));
        } catch (const std::exception &e) {
            m_view.showLogFailure(errorText(e));
        }
    }
}

// Nothing happens with no lines or no store. These alerts carry no pending counts, since nothing
// was counted outside a run.
void RunMonitor::shopCancellationsFound(const QStringList &lines)
{
    if (lines.isEmpty() || !store())
        return;
    try {
        sendAlerts(AlertPolicy::shopCancellations(lines, m_clock.utcNow()), {}, false);
    } catch (const std::exception &e) {
        m_view.showLogFailure(u"alerta não registrado: %1"_s.arg(errorText(e)));
    }
}

void RunMonitor::sendAlerts(const QList<AlertEvent> &events, const QList<QPair<QString, int>> &pending, bool counted)
{
    // The address is read fresh from the settings on every call, and an unusable one comes out
    // empty.
    const QString url = MonitorSettings::from(m_settings).alerts.url;
    for (const AlertEvent &event : events) {
        // Every event is shown, whether or not there is an address to queue it for.
        m_view.showAlert(event.text);
        if (!url.isEmpty())
            m_store->queueAlert(AlertSender::body(event, pending, counted));
    }
    // Delivered in the background; what cannot go now goes after the next run.
    m_sender->flush(url);
}

// Example: a last pass at 10:00 and now at 10:40 gives 2400 s, less than 3600, so nothing happens.
// A historyDays of 0 returns without storing a time. A failed activity-log delete returns before
// the time is stored, so the next run tries the whole pass again.
void RunMonitor::keepRetention(const MonitorSettings &settings, const QDateTime &now, bool erpUsable)
{
    const QString last = m_store->state(keyRetentionAt);
    const QDateTime lastTime = QDateTime::fromString(last, Qt::ISODateWithMs);
    if (lastTime.isValid() && lastTime.secsTo(now) < retentionEverySeconds)
        return;
    if (settings.historyDays <= 0)
        return;
    // The history keeps records newer than now minus historyDays. With 90 days, a run from 91 days
    // ago goes.
    m_store->removeBefore(now.addDays(-settings.historyDays));
    if (erpUsable) {
        // Only our own summary lines: the error rows the operator reads stay.
        Query q{m_cad.con, u"retencaolog"_s, ActivityLog::deleteOldOwnRowsLike};
        // The LIKE pattern is the summary prefix followed by '%', so only rows that start with it
        // match.
        q.setParamText(u"resumo"_s, RunSummary::prefix() + u'%');
        q.setParamInt(u"dias"_s, settings.historyDays);
        try {
            q.execute();
        } catch (const std::exception &e) {
            m_view.showLogFailure(u"activity log retention: %1"_s.arg(errorText(e)));
            return;
        }
    }
    m_store->setState(keyRetentionAt, now.toString(Qt::ISODateWithMs));
}

// Before a store was first made there is no sender, so there is nothing to wait for.
void RunMonitor::waitForAlerts(int ms)
{
    if (m_sender)
        m_sender->waitForRound(ms);
}

} // namespace vitrana
