// The local history store: run records, stretches, retention and queued alerts.
#include "QtPrinters.h"
#include "ZoneGuard.h"

#include "monitor/HistoryStore.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

// A fixed UTC instant makes every minute offset below an exact, comparable time.
const QDateTime t0{QDate{2026, 12, 1}, QTime{8, 0}, Qt::UTC};

// Each run lasts 1200 ms and has the two phases products-sent and orders-received. With both
// counts at zero it reads as a run that moved nothing.
RunRecord run(const QDateTime &start, RunRecord::Outcome outcome, int sent = 0, int received = 0)
{
    RunRecord r;
    r.started = r.lastStarted = start;
    r.milliseconds = 1200;
    r.outcome = outcome;
    r.message = u"Resumo"_s;
    r.phases = {{u"products"_s, u"sent"_s, sent}, {u"orders"_s, u"received"_s, received}};
    return r;
}

class HistoryStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // The path goes through a subdirectory that QTemporaryDir does not create, so opening the
    // store has to make it.
    HistoryStore store{dir.filePath(u"sub/history.sqlite"_s)};
};

} // namespace

TEST_F(HistoryStoreTest, ConsecutiveIdleRunsShareOneRecordAndAnyOtherRunEndsTheStretch)
{
    using O = RunRecord::Outcome;
    // start offset in minutes, outcome, rows sent
    const struct
    {
        int minute;
        O outcome;
        int sent;
    } runs[] = {{0, O::Ok, 4},     {1, O::Ok, 0}, {2, O::Ok, 0}, {3, O::Ok, 0},
                {4, O::Failed, 0}, {5, O::Ok, 0}, {6, O::Ok, 0}};
    // Trace: minute 0 sent rows and stands alone. Minutes 1 to 3 are idle and merge. The failure
    // at 4 stands alone and ends that stretch, so idle 5 and 6 start a new one: four records.
    for (const auto &r : runs)
        store.record(run(t0.addSecs(r.minute * 60), r.outcome, r.sent));

    const QList<RunRecord> records = store.runs();
    ASSERT_EQ(records.size(), 4);
    // Newest first: idle 5-6, failed 4, idle 1-3, the run that sent rows.
    EXPECT_EQ(records[0].runs, 2);
    EXPECT_EQ(records[0].started, t0.addSecs(5 * 60));
    EXPECT_EQ(records[0].lastStarted, t0.addSecs(6 * 60));
    EXPECT_EQ(records[1].outcome, O::Failed);
    EXPECT_EQ(records[1].runs, 1);
    EXPECT_EQ(records[2].runs, 3);
    EXPECT_EQ(records[2].started, t0.addSecs(60));
    EXPECT_EQ(records[2].lastStarted, t0.addSecs(3 * 60));
    EXPECT_EQ(records[3].rowsSent(), 4);

    // The totals count every run, merged or not.
    const auto totals = store.totals();
    // Seven runs in all: six ok, counted even where their records merged, and one failed.
    EXPECT_EQ(totals.value(u"runs_ok"_s), 6);
    EXPECT_EQ(totals.value(u"runs_failed"_s), 1);
    EXPECT_EQ(totals.value(u"rows_products_sent"_s), 4);
}

// Runs skipped because another run held the lock come every few seconds for as long as it holds
// it: one record per stretch, which names the holder of its last run.
TEST_F(HistoryStoreTest, ConsecutiveSkippedRunsShareOneRecordNamingTheLastHolder)
{
    using O = RunRecord::Outcome;
    const struct
    {
        int minute;
        O outcome;
        int sent;
        const char *holder;
    } runs[] = {{0, O::Ok, 4, ""},
                {1, O::Skipped, 0, "conexão 7"},
                {2, O::Skipped, 0, "conexão 7"},
                {3, O::Skipped, 0, "conexão 9"},
                {4, O::Ok, 0, ""},
                {5, O::Skipped, 0, "conexão 9"},
                {6, O::Ok, 0, ""},
                {7, O::Ok, 0, ""}};
    // Skipped runs keep the holder in their message. The merged record shows the message of its
    // latest run, here the holder at minute 3.
    for (const auto &r : runs) {
        RunRecord record = run(t0.addSecs(r.minute * 60), r.outcome, r.sent);
        if (r.outcome == O::Skipped) {
            record.message = QString::fromUtf8(r.holder);
            record.phases = {{u"products"_s, u"sent"_s, 0}, {u"orders"_s, u"received"_s, 0}};
        }
        store.record(record);
    }

    // Trace: minute 0 sent rows. Skips 1 to 3 merge. Ok 4 is idle alone. Skip 5 does not join 1 to
    // 3 because run 4 came between. Ok 6 and 7 merge: five records.
    const QList<RunRecord> records = store.runs();
    ASSERT_EQ(records.size(), 5);
    // Newest first: idle 6-7, skipped 5, idle 4, skipped 1-3, the run that sent rows.
    EXPECT_TRUE(records[0].idle());
    EXPECT_EQ(records[0].runs, 2);
    EXPECT_TRUE(records[1].skipped());
    EXPECT_EQ(records[1].runs, 1);
    EXPECT_FALSE(records[1].idle()) << "a skipped run is no idle run";
    EXPECT_EQ(records[2].runs, 1);
    EXPECT_TRUE(records[3].skipped());
    EXPECT_EQ(records[3].runs, 3);
    EXPECT_EQ(records[3].started, t0.addSecs(60));
    EXPECT_EQ(records[3].lastStarted, t0.addSecs(3 * 60));
    EXPECT_EQ(records[3].message, u"conexão 9"_s);
    // Totals: four skipped runs (1, 2, 3, 5) and four ok runs (0, 4, 6, 7).
    EXPECT_EQ(store.totals().value(u"runs_skipped"_s), 4);
    EXPECT_EQ(store.totals().value(u"runs_ok"_s), 4);
}

TEST_F(HistoryStoreTest, FailedRowsAndPhasesComeBackAsStored)
{
    RunRecord r = run(t0, RunRecord::Outcome::Ok, 2, 1);
    r.failedRowCount = 1;
    r.failedRows = {{u"produto"_s, u"17"_s, u"Data too long for column 'name'"_s}};
    // The quotes inside the error check that text with JSON-like characters comes back unchanged.
    r.lastError = u"erro \"citado\""_s;
    store.record(r);
    // newest() is tested for presence before use, so an empty store can answer with nothing.
    const auto newest = store.newest();
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->failedRows, r.failedRows);
    EXPECT_EQ(newest->phases, r.phases);
    EXPECT_EQ(newest->lastError, r.lastError);
    EXPECT_FALSE(newest->idle());
}

// Trace: the cutoff at -90 days removes the records at -100 and -91, so the call returns 2. Newest
// first, left[1] is the one at -89. The totals keep 1 + 2 + 3 = 6, and runs(since) with -1 day
// finds only t0.
TEST_F(HistoryStoreTest, RetentionRemovesOldRecordsOnlyAndKeepsTheTotals)
{
    store.record(run(t0.addDays(-100), RunRecord::Outcome::Ok, 1));
    store.record(run(t0.addDays(-91), RunRecord::Outcome::Failed));
    store.record(run(t0.addDays(-89), RunRecord::Outcome::Ok, 2));
    store.record(run(t0, RunRecord::Outcome::Ok, 3));

    EXPECT_EQ(store.removeBefore(t0.addDays(-90)), 2);
    const QList<RunRecord> left = store.runs();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[1].started, t0.addDays(-89));
    EXPECT_EQ(store.totals().value(u"rows_products_sent"_s), 6);
    EXPECT_EQ(store.runs(t0.addDays(-1)).size(), 1);
}

TEST_F(HistoryStoreTest, EachSettingsFileHasAStoreOfItsOwn)
{
    // The variable is unset right after both paths are taken, so the rest of the fixture does not
    // depend on it.
    qputenv("STATE_DIRECTORY", dir.path().toUtf8());
    const QString a = HistoryStore::pathFor(u"/srv/a/MONITOR.INI"_s);
    const QString b = HistoryStore::pathFor(u"/srv/b/MONITOR.INI"_s);
    qunsetenv("STATE_DIRECTORY");
    // The two settings files share a file name but sit in different directories, and they must
    // still get different stores.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(dir.path())) << a.toStdString();

    // A store read for a status report is never created.
    const QString missing = dir.filePath(u"none.sqlite"_s);
    // A read-only open of a missing file answers with no runs and creates nothing on disk.
    HistoryStore readOnly{missing, HistoryStore::Access::ReadOnly};
    EXPECT_TRUE(readOnly.runs().isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(HistoryStoreTest, QueuedAlertsWaitInOrderUntilDropped)
{
    store.queueAlert("one");
    store.queueAlert("two");
    // Bodies come back oldest first, each with an id that dropAlert takes to remove just that one.
    auto queued = store.queuedAlerts();
    ASSERT_EQ(queued.size(), 2);
    EXPECT_EQ(queued[0].body, "one");
    store.dropAlert(queued[0].id);
    queued = store.queuedAlerts();
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].body, "two");
}

TEST(RunRecordTest, OutcomeTextsAndFailedRowsAreWrittenOnceForTheReportsAndTheWindow)
{
    using O = RunRecord::Outcome;
    struct Case
    {
        O outcome;
        QString stoppedAt;
        QString text;
    };
    const QList<Case> cases{
        {O::Ok, QString{}, u"concluída"_s},
        {O::Failed, QString{}, u"com erros"_s},
        {O::Failed, u"grupos"_s, u"interrompida em grupos"_s},
        {O::Stopped, QString{}, u"interrompida a pedido"_s},
        {O::Skipped, QString{}, u"não iniciada (sincronização já em andamento)"_s},
    };
    // Only the Failed outcome shows stoppedAt in its text, naming the phase where the run stopped.
    for (const Case &c : cases) {
        RunRecord r;
        r.outcome = c.outcome;
        r.stoppedAt = c.stoppedAt;
        EXPECT_EQ(r.outcomeText(), c.text);
    }

    const QList<FailedRow> rows{{u"pedido"_s, u"600"_s, u"forma de pagamento não reconhecida"_s}};
    // The FailedRow fields go in as kind, key, message. The JSON writes them in alphabetical key
    // order, so "pedido", "600" become "kind" and "key".
    const QJsonArray json = failedRowsJson(rows);
    EXPECT_EQ(QJsonDocument{json}.toJson(QJsonDocument::Compact),
              QByteArray{R"([{"key":"600","kind":"pedido","message":"forma de pagamento não reconhecida"}])"});
    EXPECT_EQ(failedRowsFromJson(json), rows);
    // Built twice from the same arguments, so the phases that went through the round trip are
    // compared with a fresh copy.
    EXPECT_EQ(phasesFromJson(phasesJson(run(t0, O::Ok, 3, 4).phases)), run(t0, O::Ok, 3, 4).phases);
}

namespace {

/// Marks the store at @p path as written before its times were true UTC.
void makeOld(const QString &path)
{
    {
        // A connection name of its own keeps this handle apart from the store's connection. The
        // inner scope ends the QSqlDatabase object before removeDatabase, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"old-store"_s);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        // A user_version of 0 is what marks a store as holding times from before the conversion.
        QSqlQuery{db}.exec(u"pragma user_version = 0"_s);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"old-store"_s);
}

int versionOf(const QString &path)
{
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"old-store"_s);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q{db};
        if (q.exec(u"pragma user_version"_s) && q.next())
            version = q.value(0).toInt();
        db.close();
    }
    // Removing the connection on every return lets both helpers reuse the same connection name,
    // call after call.
    QSqlDatabase::removeDatabase(u"old-store"_s);
    return version;
}

} // namespace

// Older stores hold the workstation's wall-clock time marked UTC. A status report reads them as
// true UTC without writing; the first writer converts them once, with the zone it runs in.
TEST(HistoryStoreZoneTest, AStoreOfLocalTimesIsReadAndConvertedOnceAsTrueUtc)
{
    // In this zone, 08:00 on 1 December is 11:00 UTC, hence trueUtc sits three hours after the
    // wall-clock time written as Z.
    const test::ZoneGuard zone{"America/Sao_Paulo"};
    QTemporaryDir dir;
    const QString path = dir.filePath(u"history.sqlite"_s);
    const QDateTime wallClock = t0; // 08:00 on the workstation, written as 08:00Z
    const QDateTime trueUtc = t0.addSecs(3 * 3600);
    {
        // Written by a current store and then marked old, so the file holds 08:00Z in every time
        // field as an older store would.
        HistoryStore old{path};
        old.record(run(wallClock, RunRecord::Outcome::Ok, 1));
        old.setState(u"last_success"_s, wallClock.toString(Qt::ISODateWithMs));
        old.setState(u"failures_in_a_row"_s, u"0"_s);
        // A failing row is seeded with the wall-clock time as its start, so its conversion can be
        // checked at the end.
        old.stuckRows({FailedRow{u"products"_s, u"7"_s, u"erro"_s}}, true, wallClock, wallClock);
    }
    makeOld(path);

    {
        const HistoryStore reader{path, HistoryStore::Access::ReadOnly};
        ASSERT_EQ(reader.runs().size(), 1);
        EXPECT_EQ(reader.runs()[0].started, trueUtc);
        EXPECT_EQ(reader.newest()->lastStarted, trueUtc);
        // The since filter is applied to converted times. So trueUtc still finds the run, and one
        // second later finds none.
        EXPECT_EQ(reader.runs(trueUtc).size(), 1) << "since compares as the old store holds it";
        EXPECT_EQ(reader.runs(trueUtc.addSecs(1)).size(), 0);
        EXPECT_EQ(QDateTime::fromString(reader.state(u"last_success"_s), Qt::ISODateWithMs), trueUtc);
    }
    EXPECT_EQ(versionOf(path), 0) << "a read-only open changes nothing";

    // Two writer opens in a row: the first converts and raises the version, the second must find
    // nothing left to shift.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        HistoryStore writer{path};
        EXPECT_EQ(writer.runs()[0].started, trueUtc) << "converted once, not again";
        EXPECT_EQ(writer.runs()[0].lastStarted, trueUtc);
        EXPECT_EQ(QDateTime::fromString(writer.state(u"last_success"_s), Qt::ISODateWithMs), trueUtc);
        // Only time values move. A plain count in the state table stays as written.
        EXPECT_EQ(writer.state(u"failures_in_a_row"_s), u"0"_s) << "what is no time stays";
    }
    EXPECT_EQ(versionOf(path), 1);
    // The failing row's start moved too: it is stuck since before 11:00Z + 1 s, not since 08:00Z + 1 s.
    HistoryStore writer{path};
    // After conversion the row's start is 11:00Z. A cutoff of 08:00:01Z finds it not stuck yet,
    // while a cutoff of 11:00:01Z returns it.
    EXPECT_TRUE(
        writer.stuckRows({FailedRow{u"products"_s, u"7"_s, u"erro"_s}}, true, trueUtc, wallClock.addSecs(1)).isEmpty());
    EXPECT_EQ(writer.stuckRows({FailedRow{u"products"_s, u"7"_s, u"erro"_s}}, true, trueUtc, trueUtc.addSecs(1)).size(),
              1);
}
