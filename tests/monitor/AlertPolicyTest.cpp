// When an alert is due: episodes, recoveries, minutes without success and stuck rows.
#include "QtPrinters.h"

#include "monitor/AlertPolicy.h"
#include "monitor/HistoryStore.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

const QDateTime t0{QDate{2026, 12, 1}, QTime{8, 0}, Qt::UTC};

class AlertPolicyTest : public ::testing::Test
{
protected:
    /// Records one run @p minute minutes after t0 and returns the events it made due, joined.
    QString runAt(int minute, RunRecord::Outcome outcome, const QList<FailedRow> &failed = {})
    {
        RunRecord r;
        r.started = r.lastStarted = t0.addSecs(minute * 60);
        r.outcome = outcome;
        r.lastError = outcome == RunRecord::Outcome::Failed ? u"Conexão INTERNA: recusada"_s : QString{};
        if (outcome == RunRecord::Outcome::Skipped)
            r.message = u"sincronização já em andamento: trava com a conexão 42"_s;
        r.failedRows = failed;
        r.failedRowCount = static_cast<int>(failed.size());
        store.record(r);
        QStringList names;
        for (const AlertEvent &e : AlertPolicy::afterRun(store, r, r.started.addSecs(5), settings))
            names << e.event;
        return names.join(u',');
    }

    QTemporaryDir dir;
    HistoryStore store{dir.filePath(u"h.sqlite"_s)};
    AlertSettings settings;
};

} // namespace

TEST_F(AlertPolicyTest, OneAlertPerEpisodeAndOneRecoveryMessage)
{
    using O = RunRecord::Outcome;
    settings.minutesWithoutSuccess = 0;
    // minute, outcome, events expected after it
    const struct
    {
        int minute;
        O outcome;
        const char *events;
    } cases[] = {
        {0, O::Ok, ""},      {1, O::Failed, ""},         {2, O::Failed, ""}, {3, O::Failed, "failing"},
        {4, O::Failed, ""},  {5, O::Stopped, ""},        {6, O::Failed, ""}, {7, O::Ok, "recovered"},
        {8, O::Ok, ""},      {9, O::Failed, ""},         {10, O::Ok, ""},    {11, O::Failed, ""},
        {12, O::Failed, ""}, {13, O::Failed, "failing"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runAt(c.minute, c.outcome), QString::fromLatin1(c.events)) << "minute " << c.minute;
    const AlertState state = AlertState::load(store);
    EXPECT_TRUE(state.firing);
    EXPECT_EQ(state.failuresInARow, 3);
    EXPECT_EQ(state.firingSince, t0.addSecs(11 * 60));
    EXPECT_EQ(state.lastError, u"Conexão INTERNA: recusada"_s);
}

TEST_F(AlertPolicyTest, NoRunThatWentThroughForTheSetMinutesAlertsOnce)
{
    using O = RunRecord::Outcome;
    settings.failuresInARow = 0;
    settings.minutesWithoutSuccess = 30;
    EXPECT_EQ(runAt(0, O::Ok), u""_s);
    EXPECT_EQ(runAt(10, O::Failed), u""_s);
    EXPECT_EQ(runAt(29, O::Failed), u""_s);
    EXPECT_EQ(runAt(31, O::Failed), u"no_success"_s);
    EXPECT_EQ(runAt(45, O::Failed), u""_s);
    EXPECT_EQ(runAt(50, O::Ok), u"recovered"_s);
}

// Another run holding the lock is no failure of ours, but nothing goes through either: the skips
// raise the alert of minutes without a success, naming the holder, and leave the count of
// failures in a row as it was.
TEST_F(AlertPolicyTest, ASkippedRunCountsTowardTheMinutesWithoutSuccessOnly)
{
    using O = RunRecord::Outcome;
    settings.failuresInARow = 2;
    settings.minutesWithoutSuccess = 30;
    const struct
    {
        int minute;
        O outcome;
        const char *events;
    } cases[] = {
        {0, O::Ok, ""},
        {5, O::Skipped, ""},
        {10, O::Skipped, ""},
        {20, O::Skipped, ""},
        {31, O::Skipped, "no_success"},
        {40, O::Skipped, ""},
        {45, O::Ok, "recovered"},
        // Skips between two failures neither count nor break the streak.
        {50, O::Failed, ""},
        {51, O::Skipped, ""},
        {52, O::Skipped, ""},
        {53, O::Failed, "failing"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(runAt(c.minute, c.outcome), QString::fromLatin1(c.events)) << "minute " << c.minute;
        if (c.minute == 31) {
            const AlertState state = AlertState::load(store);
            EXPECT_EQ(state.failuresInARow, 0);
            EXPECT_EQ(state.lastError, u"sincronização já em andamento: trava com a conexão 42"_s);
            EXPECT_EQ(state.firingSince, t0.addSecs(5)) << "since the last success";
        }
    }
    EXPECT_EQ(AlertState::load(store).failuresInARow, 2);
}

TEST_F(AlertPolicyTest, ARowFailingLongerThanTheMinutesAlertsOnceAsStuck)
{
    using O = RunRecord::Outcome;
    settings.minutesWithoutSuccess = 30;
    const QList<FailedRow> row{{u"produto"_s, u"17"_s, u"Data too long"_s}};
    const QList<FailedRow> other{{u"pedido"_s, u"9"_s, u"Duplicate entry"_s}};
    EXPECT_EQ(runAt(0, O::Ok, row), u""_s);
    EXPECT_EQ(runAt(20, O::Ok, row + other), u""_s);
    EXPECT_EQ(runAt(31, O::Ok, row + other), u"stuck_row"_s);
    EXPECT_EQ(runAt(40, O::Ok, row + other), u""_s);
    // The order went through at minute 45; failing again later starts its clock anew.
    EXPECT_EQ(runAt(45, O::Ok, row), u""_s);
    EXPECT_EQ(runAt(60, O::Ok, row + other), u""_s);
    EXPECT_EQ(runAt(91, O::Ok, row + other), u"stuck_row"_s);
}
