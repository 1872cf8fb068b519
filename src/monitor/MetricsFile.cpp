// The metrics file: a run's figures in the Prometheus text format, written as a whole.
// Talks to no server: it writes a file for node_exporter to collect.
#include "monitor/MetricsFile.h"

#include "text/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// Collects the exposition text in one byte buffer. Each family() call writes the HELP and TYPE
// lines that must come before that family's samples. Each sample() call appends one line whose
// labels start with the common ones set at construction.
class Writer
{
public:
    /// @param instance labels every sample, when not empty.
    explicit Writer(const QString &instance)
    {
        // With an empty instance no common label exists, so a sample with no labels of its own
        // comes out bare, as "name value".
        if (!instance.isEmpty())
            m_common.append({QByteArrayLiteral("config"), instance});
    }

    // The name, type and help are written as given, with no escaping. Every caller passes fixed
    // literals.
    void family(const char *name, const char *type, const char *help)
    {
        m_text += QByteArrayLiteral("# HELP ") + name + ' ' + help + '\n';
        m_text += QByteArrayLiteral("# TYPE ") + name + ' ' + type + '\n';
    }

    void sample(const char *name, double value, const QList<QPair<QByteArray, QString>> &ownLabels = {})
    {
        // The common labels go first. For instance "loja2" and the labels phase "orders",
        // direction "received", the line reads
        // name{config="loja2",phase="orders",direction="received"} value.
        const QList<QPair<QByteArray, QString>> labels = m_common + ownLabels;
        m_text += name;
        if (!labels.isEmpty()) {
            m_text += '{';
            // The comma goes before every label but the first, so there is no trailing comma
            // before the closing brace.
            for (qsizetype i = 0; i < labels.size(); ++i) {
                if (i)
                    m_text += ',';
                // Escaping works on a copy so the caller's labels stay as they were.
                QString escaped = labels[i].second;
                // The backslash is replaced first. Otherwise the backslashes added for quotes and
                // newlines would be doubled again: a"b becomes a\"b, not a\\"b.
                escaped.replace(u'\\', QLatin1String("\\\\"))
                    .replace(u'"', QLatin1String("\\\""))
                    .replace(u'\n', QLatin1String("\\n"));
                // Label names are written as raw bytes. Values are encoded as UTF-8, so accented
                // instance or kind names pass through.
                m_text += labels[i].first + "=\"" + escaped.toUtf8() + '"';
            }
            m_text += '}';
        }
        // QString::number never uses the locale: a decimal point, never a comma.
        m_text += ' ' + QString::number(value, 'g', 15).toLatin1() + '\n';
    }

    // Returns the whole text at once, so the file gets every family or none.
    QByteArray text() const { return m_text; }

private:
    QList<QPair<QByteArray, QString>> m_common;
    QByteArray m_text;
};

// Keeps the millisecond fraction: 1700000000123 ms since the epoch gives 1700000000.123 seconds.
double seconds(const QDateTime &t)
{
    return static_cast<double>(t.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

QByteArray metricsText(const Metrics &m)
{
    Writer w{m.instance};
    const QDateTime lastStart = m.run.lastStarted;
    w.family("vitrana_last_run_timestamp_seconds", "gauge", "When the last run ended (Unix time).");
    // The end is the last start plus the duration. For a record of merged runs this is the end of
    // the last one: a last start of 12:00:00 with 90000 ms gives 12:01:30.
    w.sample("vitrana_last_run_timestamp_seconds", seconds(lastStart.addMSecs(m.run.milliseconds)));
    if (m.alert.lastSuccess.isValid()) {
        w.family("vitrana_last_success_timestamp_seconds", "gauge", "When the last run that went through ended.");
        w.sample("vitrana_last_success_timestamp_seconds", seconds(m.alert.lastSuccess));
    }
    w.family("vitrana_last_run_duration_seconds", "gauge", "How long the last run took.");
    w.sample("vitrana_last_run_duration_seconds", static_cast<double>(m.run.milliseconds) / 1000.0);
    w.family("vitrana_last_run_success", "gauge", "1 when the last run went through without a failed step.");
    w.sample("vitrana_last_run_success", m.run.outcome == RunRecord::Outcome::Ok ? 1 : 0);
    w.family("vitrana_last_run_rows", "gauge", "Rows the last run handled, per phase and direction.");
    // One sample per phase and direction, in the order the run listed them.
    for (const PhaseRows &p : m.run.phases)
        w.sample("vitrana_last_run_rows", p.rows, {{"phase", p.phase}, {"direction", p.direction}});
    w.family("vitrana_last_run_failed_rows", "gauge", "Rows whose work failed in the last run.");
    w.sample("vitrana_last_run_failed_rows", m.run.failedRowCount);
    if (!m.pending.isEmpty()) {
        w.family("vitrana_pending_rows", "gauge", "Rows waiting for the next run, per kind.");
        for (const auto &[kind, rows] : m.pending)
            w.sample("vitrana_pending_rows", rows, {{"kind", kind}});
    }
    w.family("vitrana_failures_in_a_row", "gauge", "Failed runs since the last one that went through.");
    w.sample("vitrana_failures_in_a_row", m.alert.failuresInARow);
    w.family("vitrana_alert_firing", "gauge", "1 while an alert episode is open.");
    w.sample("vitrana_alert_firing", m.alert.firing ? 1 : 0);
    if (!m.encrypted.isEmpty()) {
        w.family("vitrana_link_encrypted", "gauge", "1 when the database link is encrypted (TLS).");
        for (const auto &[link, on] : m.encrypted)
            w.sample("vitrana_link_encrypted", on ? 1 : 0, {{"link", link}});
    }

    // A name missing from the totals reads as 0 through QMap::value, so each outcome's counter is
    // always present.
    const auto total = [&m](const QString &name) { return static_cast<double>(m.totals.value(name)); };
    w.family("vitrana_runs_total", "counter", "Runs recorded in the local history, per outcome.");
    // These four names match RunRecord::outcomeName, which builds history keys such as "runs_ok"
    // and "runs_skipped".
    for (const char *outcome : {"ok", "failed", "stopped", "skipped"})
        w.sample("vitrana_runs_total", total(u"runs_"_s + QLatin1String(outcome)),
                 {{"outcome", QString::fromLatin1(outcome)}});
    w.family("vitrana_rows_total", "counter", "Rows handled by every recorded run, per phase and direction.");
    // Only the phases the last run listed get a counter. Each key is built as
    // rows_<phase>_<direction>, for example "rows_orders_received".
    for (const PhaseRows &p : m.run.phases)
        w.sample("vitrana_rows_total", total(u"rows_%1_%2"_s.arg(p.phase, p.direction)),
                 {{"phase", p.phase}, {"direction", p.direction}});
    w.family("vitrana_failed_rows_total", "counter", "Rows whose work failed, over every recorded run.");
    w.sample("vitrana_failed_rows_total", total(u"failed_rows"_s));
    w.family("vitrana_last_run_skipped", "gauge", "1 when the last run did nothing because another run held its lock.");
    w.sample("vitrana_last_run_skipped", m.run.skipped() ? 1 : 0);
    return w.text();
}

// A setting "/srv/metrics/" with instance "loja2" gives "/srv/metrics/vitrana-loja2.prom". A
// setting "/srv/x.prom" that is not a folder is returned unchanged.
QString metricsFilePath(const QString &setting, const QString &instance)
{
    // A trailing slash marks a folder even if it does not exist yet. Without the slash, only an
    // existing folder counts.
    if (!setting.endsWith(u'/') && !QFileInfo{setting}.isDir())
        return setting;
    // With no instance, the default file name carries no suffix.
    const QString name = instance.isEmpty() ? u"vitrana.prom"_s : u"vitrana-%1.prom"_s.arg(instance);
    return QDir{setting}.filePath(name);
}

void writeMetricsFile(const QString &path, const QByteArray &text)
{
    // QSaveFile writes to a temporary file and renames it over the target on commit(). If it is
    // destroyed without commit(), the temporary file is dropped and the old file stays.
    QSaveFile file{path};
    // The lambda reads errorString() when it is called, so the message names the step that failed:
    // open, write or commit.
    const auto failure = [&] { return Error{u"Arquivo de métricas %1: %2"_s.arg(path, file.errorString())}; };
    if (!file.open(QIODevice::WriteOnly))
        throw failure();
    // The collector reads it as another user; nothing secret is in it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    // A short write counts as a failure too. Throwing before commit() leaves the previous metrics
    // file in place.
    if (file.write(text) != text.size() || !file.commit())
        throw failure();
}

} // namespace vitrana
