// Monitoring around real runs: alerts, the metrics file, history and retention.
#include "OtherSession.h"
#include "SyncFixture.h"
#include "WebhookReceiver.h"

#include "monitor/AlertSender.h"
#include "monitor/HistoryStore.h"
#include "monitor/RunMonitor.h"
#include "sync/servers/NamedLock.h"
#include "sync/verify/DailyVerification.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

/// A port nothing listens on: connecting is refused at once.
QString refusedPort()
{
    // The probe takes a free loopback port and releases it. Connecting there afterwards is
    // refused, which makes every ERP connection fail fast.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QString::number(port);
}

class MonitorRunTest : public SyncFixture
{
protected:
    // The monitor's store lives in the fixture's temporary directory and is opened before any run.
    // Readers below open the same file read-only.
    MonitorRunTest() { core.monitor.open(storePath()); }

    QString storePath() const { return dir.filePath(u"historico.sqlite"_s); }

    /// One run from the button, then the alerts it posted are given their time.
    void runOnce()
    {
        sync.requestRun();
        // The wait covers the post timeout plus a second, so an alert the run posted has either
        // arrived or timed out before the checks.
        core.monitor.waitForAlerts(AlertSender::postTimeoutMs + 1000);
    }

    // Counts the activity log rows in the ERP, where summary lines of runs are written.
    QString logRows() const { return erp.scalar(u"select count(*) from log_monitor"_s); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(MonitorRunTest, FailingRunsCrossTheThresholdOnceAndAGoodRunSendsOneRecovery)
{
    WebhookReceiver receiver;
    settings.alertaUrl = receiver.url();
    settings.alertaFalhas = u"3"_s;
    const QString goodPort = settings.erp.port;
    settings.erp.port = refusedPort();

    // Trace with a threshold of 3: runs 1 and 2 stay silent, run 3 fires, and runs 4 and 5 are the
    // same episode, which leaves one body.
    for (int i = 0; i < 5; ++i)
        runOnce();
    ASSERT_EQ(receiver.bodies.size(), 1);
    const QJsonObject alert = receiver.bodies[0];
    EXPECT_EQ(alert[u"event"_s].toString(), u"failing"_s);
    EXPECT_TRUE(alert[u"text"_s].toString().contains(u"3 sincronizações seguidas falharam"_s))
        << alert[u"text"_s].toString().toStdString();
    EXPECT_FALSE(alert[u"last_error"_s].toString().isEmpty());
    EXPECT_TRUE(alert[u"since"_s].toString().endsWith(u'Z'));
    EXPECT_TRUE(alert.contains(u"pending"_s));

    // The first good run sends the recovery. The second sends nothing, so the receiver holds
    // exactly two bodies.
    settings.erp.port = goodPort;
    runOnce();
    runOnce();
    ASSERT_EQ(receiver.bodies.size(), 2);
    EXPECT_EQ(receiver.bodies[1][u"event"_s].toString(), u"recovered"_s);
    // The window and the service show it too, not only the receiver.
    EXPECT_TRUE(view.balloons().filter(u"voltou a funcionar"_s).size() == 1)
        << view.balloons().join(u"\n"_s).toStdString();
}

TEST_F(MonitorRunTest, AnAlertTheReceiverRefusedGoesAgainAfterTheNextRun)
{
    WebhookReceiver receiver;
    // A 503 refuses the first delivery, so the failing alert stays queued for the next flush.
    receiver.status = 503;
    settings.alertaUrl = receiver.url();
    settings.alertaFalhas = u"1"_s;
    settings.erp.port = refusedPort();

    runOnce();
    EXPECT_TRUE(receiver.bodies.isEmpty());
    receiver.status = 200;
    // The second run still fails but raises no new event. What arrives is the alert queued from
    // the first run.
    runOnce();
    ASSERT_EQ(receiver.bodies.size(), 1) << "the queued alert once, and no second one for the same episode";
    EXPECT_EQ(receiver.bodies[0][u"event"_s].toString(), u"failing"_s);
}

// An imported order the shop has cancelled since goes out as one alert when it is first named,
// whether the status push of a run or the daily verification finds it; never again after that.
TEST_F(MonitorRunTest, AnOrderTheShopCancelledAfterItsImportIsOneAlert)
{
    WebhookReceiver receiver;
    settings.alertaUrl = receiver.url();
    settings.situacaofinalizado = 5;
    // 800: finished in the ERP, refunded in the shop; 801: open in the ERP, its status pushed as
    // sent already, cancelled in the shop.
    erp.exec(u"insert into parametros (empresa) values (1);"
             "insert into pedido (codigo, id_integracao, orcamento, usuario, empresa, tipomovimento, sincronizado, "
             "status, data, hora) values (500, 800, 800, 1, 1, 1, 0, 'F', '2026-11-02', '09:30:00'), "
             "(501, 801, 801, 1, 1, 1, 1, 'A', '2026-11-20', '14:05:09')"_s);
    // An empty sql_mode turns off MySQL's strict mode, so these inserts may leave out columns that
    // have no default.
    shop.exec(u"set session sql_mode = '';"
              "insert into oc_order (order_id, language_id, order_status_id, sincronizado, date_added) values "
              "(800, 1, 11, 'S', '2026-11-02 09:30:00'), (801, 1, 7, 'S', '2026-11-20 14:05:09')"_s);

    // The first run finds order 800 and posts its alert. The second run must not name it again, so
    // one body remains.
    runOnce();
    ASSERT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    runOnce();
    ASSERT_EQ(receiver.bodies.size(), 1);
    EXPECT_EQ(receiver.bodies[0][u"event"_s].toString(), u"cancelled_in_shop"_s);
    EXPECT_EQ(
        receiver.bodies[0][u"text"_s].toString(),
        u"vitrana: pedido 800 da loja: cancelado na loja depois de importado; no ERP o pedido 500 está finalizado"_s);
    // The alert only reports: the shop's status for order 800 is left as it was.
    EXPECT_EQ(shop.scalar(u"select order_status_id from oc_order where order_id = 800"_s), u"11"_s);

    settings.conferenciaDiaria = true;
    DailyVerification daily{cad, settings, log, clock};
    // The clock moves by zero days and then by one, so the verification runs twice on consecutive
    // days. Order 801 is named only on the first.
    for (int day = 0; day < 2; ++day) {
        clock.current = clock.current.addDays(day);
        ASSERT_TRUE(daily.runIfDue());
        // The verification collects what it found, and the monitor is told explicitly, since it is
        // what posts the alert.
        core.monitor.shopCancellationsFound(daily.cancellationsSaid());
        core.monitor.waitForAlerts(AlertSender::postTimeoutMs + 1000);
    }
    ASSERT_EQ(receiver.bodies.size(), 2);
    EXPECT_EQ(receiver.bodies[1][u"event"_s].toString(), u"cancelled_in_shop"_s);
    EXPECT_EQ(
        receiver.bodies[1][u"text"_s].toString(),
        u"vitrana: pedido 801 da loja: cancelado na loja depois de importado; no ERP o pedido 501 está em aberto"_s);
}

TEST_F(MonitorRunTest, TheMetricsFileParsesAndTellsWhatTheRunDid)
{
    settings.metricasArquivo = dir.filePath(u"vitrana.prom"_s);
    // The test server offers TLS, which the default mode takes on both links.
    settings.erp.tls.clear();
    settings.shop.tls.clear();
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca A', 'N'), (2, 'Marca B', 'N')"_s);
    erp.exec(u"insert into unidade (codigo, descricao, sincronizado) values (1, 'UN', 'N')"_s);
    runOnce();
    ASSERT_EQ(view.summaries.size(), 1);
    const RunSummary &summary = view.summaries.last();
    ASSERT_TRUE(summary.ok());

    // The parse check needs an external Python. Without one, only the run's summary above is
    // checked.
    if (QString::fromUtf8(VITRANA_METRICS_PYTHON).isEmpty())
        GTEST_SKIP() << "no python3 with prometheus_client";
    QProcess check;
    check.start(QString::fromUtf8(VITRANA_METRICS_PYTHON),
                {QString::fromUtf8(VITRANA_METRICS_CHECK), settings.metricasArquivo});
    ASSERT_TRUE(check.waitForFinished(30000));
    ASSERT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    const QJsonObject parsed = QJsonDocument::fromJson(check.readAllStandardOutput()).object();
    const QJsonObject samples = parsed[u"samples"_s].toObject();
    // A missing sample fails the contains expectation and yields -1, so the comparison after it
    // fails as well.
    const auto value = [&samples](const QString &key) {
        EXPECT_TRUE(samples.contains(key)) << key.toStdString();
        return samples[key].toDouble(-1);
    };
    EXPECT_EQ(value(u"vitrana_last_run_rows{direction=sent,phase=brands}"_s), summary.brands.added);
    EXPECT_EQ(value(u"vitrana_last_run_rows{direction=sent,phase=units}"_s), summary.units.added);
    EXPECT_EQ(value(u"vitrana_last_run_rows{direction=received,phase=orders}"_s), summary.ordersImported);
    // Two brands were inserted unsynchronised, and the running total counts both.
    EXPECT_EQ(value(u"vitrana_rows_total{direction=sent,phase=brands}"_s), 2);
    EXPECT_EQ(value(u"vitrana_runs_total{outcome=ok}"_s), 1);
    EXPECT_EQ(value(u"vitrana_last_run_success{}"_s), 1);
    EXPECT_EQ(value(u"vitrana_failures_in_a_row{}"_s), 0);
    EXPECT_DOUBLE_EQ(value(u"vitrana_last_run_duration_seconds{}"_s), summary.milliseconds / 1000.0);
    EXPECT_EQ(value(u"vitrana_pending_rows{kind=brands}"_s), 0);
    // Only that the value is a plausible Unix time in seconds is checked, not a particular
    // instant.
    EXPECT_GT(value(u"vitrana_last_success_timestamp_seconds{}"_s), 1.7e9);
    EXPECT_EQ(value(u"vitrana_link_encrypted{link=erp}"_s), 1);
    EXPECT_EQ(value(u"vitrana_link_encrypted{link=shop}"_s), 1);
    EXPECT_EQ(parsed[u"types"_s].toObject()[u"vitrana_runs"_s].toString(), u"counter"_s);

    // The next run's file replaces this one whole, with the totals grown.
    runOnce();
    QFile file{settings.metricasArquivo};
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("vitrana_runs_total{outcome=\"ok\"} 2\n"));
    // A leftover file with ".prom." in its name would mean the replacement did not finish as one
    // whole write.
    EXPECT_FALSE(QDir{dir.path()}.entryList(QDir::Files).join(u' ').contains(u".prom."_s)) << "no temporary file left";
}

TEST_F(MonitorRunTest, IdleRunsAddNoLogRowAndShareOneRecord)
{
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca A', 'N')"_s);
    // The brand makes this run do work, so it writes a summary line and keeps a history record of
    // its own.
    runOnce();
    const QString afterWork = logRows();
    EXPECT_EQ(afterWork, u"1"_s) << "the run that sent a brand keeps its summary line";
    runOnce();
    runOnce();
    runOnce();
    EXPECT_EQ(logRows(), afterWork);

    // Three idle runs after it add no log rows and fold into one record, newest first, above the
    // run that sent.
    HistoryStore store{storePath(), HistoryStore::Access::ReadOnly};
    const QList<RunRecord> records = store.runs();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].runs, 3);
    EXPECT_TRUE(records[0].idle());
    EXPECT_EQ(records[1].rowsSent(), 1);
}

TEST_F(MonitorRunTest, RetentionRemovesOldRecordsAndOnlyOurOldSummaryLines)
{
    // A retention of 30 days makes the record seeded 40 days back old, and the one 10 days back
    // recent.
    settings.historicoDias = u"30"_s;
    {
        HistoryStore seeded{storePath()};
        RunRecord old;
        old.started = old.lastStarted = clock.utcNow().addDays(-40);
        // Each seeded record sent 5 brands. The totals keep both even after the old record is
        // removed: 10.
        old.phases = {{u"brands"_s, u"sent"_s, 5}};
        seeded.record(old);
        RunRecord recent = old;
        recent.started = recent.lastStarted = clock.utcNow().addDays(-10);
        seeded.record(recent);
    }
    // Only a 40-day-old summary line of this monitor may go. The other text, the other monitor's
    // line and the 10-day line all stay.
    erp.exec(
        u"insert into log_monitor (data, hora, monitor, descricao) values "
        "(date_sub(current_date, interval 40 day), '10:00', 'VITRANA', 'Resumo da sincronização: concluída em 1,0 s.'), "
        "(date_sub(current_date, interval 40 day), '10:01', 'VITRANA', 'Conexão INTERNA perdida: antiga'), "
        "(date_sub(current_date, interval 40 day), '10:02', 'OUTRO', 'Resumo da sincronização: de outro programa'), "
        "(date_sub(current_date, interval 10 day), '10:00', 'VITRANA', 'Resumo da sincronização: concluída em 2,0 s.')"_s);

    runOnce();
    EXPECT_EQ(erp.rows(u"select descricao from log_monitor order by codigo"_s),
              (QStringList{u"Conexão INTERNA perdida: antiga"_s, u"Resumo da sincronização: de outro programa"_s,
                           u"Resumo da sincronização: concluída em 2,0 s."_s}));
    HistoryStore store{storePath(), HistoryStore::Access::ReadOnly};
    const QList<RunRecord> records = store.runs();
    ASSERT_EQ(records.size(), 2) << "the one of 40 days ago went; the one of 10 days ago and this run's stay";
    EXPECT_EQ(store.totals().value(u"rows_brands_sent"_s), 10) << "totals outlive the records";

    // At most once an hour: an old line written now stays until the hour is over.
    erp.exec(u"insert into log_monitor (data, hora, monitor, descricao) values "
             "(date_sub(current_date, interval 40 day), '11:00', 'VITRANA', 'Resumo da sincronização: tarde')"_s);
    // Thirty minutes on, the pruning has already run within the hour, so the new old line
    // survives. At 61 minutes it is pruned.
    clock.current = clock.current.addSecs(30 * 60);
    runOnce();
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao like '%tarde'"_s), u"1"_s);
    clock.current = clock.current.addSecs(31 * 60);
    runOnce();
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao like '%tarde'"_s), u"0"_s);
}

// Another run (another process, or another machine) holding the ERP lock for long: every start
// is skipped, touching nothing. The history keeps one record for the stretch, naming the holder's
// session; the skips are no failures (ALERTA_FALHAS 1 never fires), but once ALERTA_MINUTOS pass
// without a run that went through, the alert goes out, and the metrics count the skips.
TEST_F(MonitorRunTest, ALockHeldElsewhereIsRecordedOncePerStretchAndAlertsPastTheMinutes)
{
    WebhookReceiver receiver;
    settings.alertaUrl = receiver.url();
    // A failure threshold of 1 would fire on the first failed run. It stays silent here because
    // skips do not count as failures.
    settings.alertaFalhas = u"1"_s;
    settings.alertaMinutos = u"30"_s;
    settings.metricasArquivo = dir.filePath(u"vitrana.prom"_s);
    erp.exec(u"insert into parametros (empresa) values (1)"_s);
    // This run goes through and sets the last success the 30 minutes are measured from.
    runOnce();
    ASSERT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();

    OtherSession other{erp};
    // The other session holds the ERP lock, so every start after this is skipped.
    ASSERT_TRUE(other.take(NamedLock::erpName(settings.erp.database, settings.empresa)));
    const qint64 holderId = other.id();
    // The test login may read the process list, so the holder's host is named.
    const QString host = erp.scalar(u"select host from information_schema.processlist where id = %1"_s.arg(holderId));
    ASSERT_FALSE(host.isEmpty());
    const QString holder = u"sincronização já em andamento: trava com a conexão %1 em %2"_s.arg(holderId).arg(host);

    // The record spans the stretch on the test's clock: each start is that run's end, which the
    // clock gives, less the run's own duration, which the record keeps.
    QDateTime firstStarted;
    // Minutes 10, 10 and 11 put the skips at 10, 20 and 31 minutes after the success, so only the
    // third crosses 30 and raises no_success.
    for (int minutes : {10, 10, 11}) {
        clock.current = clock.current.addSecs(minutes * 60);
        runOnce();
        EXPECT_TRUE(sync.lastRunSkipped());
        EXPECT_FALSE(sync.lastRunFailed());
        HistoryStore store{storePath(), HistoryStore::Access::ReadOnly};
        const RunRecord stretch = store.runs().value(0);
        // The clock gives each run's end. Subtracting the stored duration from that end recovers
        // lastStarted, while started stays at the stretch's first run.
        EXPECT_EQ(stretch.lastStarted.addMSecs(stretch.milliseconds), clock.utcNow());
        if (!firstStarted.isValid())
            firstStarted = stretch.started;
        EXPECT_EQ(stretch.started, firstStarted);
    }
    ASSERT_EQ(receiver.bodies.size(), 1) << "no alert of failures; one of minutes without a success";
    EXPECT_EQ(receiver.bodies[0][u"event"_s].toString(), u"no_success"_s);
    EXPECT_EQ(receiver.bodies[0][u"last_error"_s].toString(), holder);
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao = 'sincronização já em andamento'"_s),
              u"1"_s)
        << "the activity log still says it once per stretch";
    {
        HistoryStore store{storePath(), HistoryStore::Access::ReadOnly};
        const QList<RunRecord> records = store.runs();
        ASSERT_EQ(records.size(), 2);
        EXPECT_TRUE(records[0].skipped());
        EXPECT_EQ(records[0].runs, 3);
        EXPECT_EQ(records[0].message, holder);
    }
    QFile metrics{settings.metricasArquivo};
    ASSERT_TRUE(metrics.open(QIODevice::ReadOnly));
    const QByteArray text = metrics.readAll();
    // The file counts three skips and the one earlier ok run. Its last-run flags mark the latest
    // run as skipped and not successful.
    EXPECT_TRUE(text.contains("vitrana_runs_total{outcome=\"skipped\"} 3\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("vitrana_runs_total{outcome=\"ok\"} 1\n"));
    EXPECT_TRUE(text.contains("vitrana_last_run_skipped 1\n"));
    EXPECT_TRUE(text.contains("vitrana_last_run_success 0\n"));
    metrics.close();

    // The holder is done: the next start runs, and the episode ends.
    other.close();
    clock.current = clock.current.addSecs(60);
    runOnce();
    EXPECT_FALSE(sync.lastRunSkipped());
    ASSERT_EQ(receiver.bodies.size(), 2);
    EXPECT_EQ(receiver.bodies[1][u"event"_s].toString(), u"recovered"_s);
    ASSERT_TRUE(metrics.open(QIODevice::ReadOnly));
    EXPECT_TRUE(metrics.readAll().contains("vitrana_last_run_skipped 0\n"));
}
