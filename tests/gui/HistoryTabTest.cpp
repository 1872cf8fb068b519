// The history tab: grouping runs into points, the chart and the table of runs.
#include "QtPrinters.h"
#include "ZoneGuard.h"

#include "gui/Dialogs.h"
#include "gui/HistoryTab.h"
#include "gui/MainWindow.h"
#include "monitor/HistoryStore.h"
#include "sync/run/Clock.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QScatterSeries>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

// A fixed instant, in UTC, keeps interval boundaries and the local-time cases independent of the
// machine's clock and zone.
const QDateTime now{QDate{2026, 12, 13}, QTime{12, 0}, Qt::UTC};

// Builds a run that starts and last started @p minutesAgo before now; record(10, …) starts at
// 11:50Z. The message carries the minutes so rows stay distinguishable. The phases give one count
// sent and one count received.
RunRecord record(qint64 minutesAgo, RunRecord::Outcome outcome, qint64 ms, int sent, int received)
{
    RunRecord r;
    r.started = r.lastStarted = now.addSecs(-minutesAgo * 60);
    r.milliseconds = ms;
    r.outcome = outcome;
    r.message = u"Resumo da sincronização: %1"_s.arg(minutesAgo);
    r.phases = {{u"products"_s, u"sent"_s, sent}, {u"orders"_s, u"received"_s, received}};
    return r;
}

// Swallows every box, and questions answer no.
class SilentDialogs : public Dialogs
{
public:
    void information(QWidget *, const QString &) override {}
    void error(QWidget *, const QString &) override {}
    bool question(QWidget *, const QString &, const QString &) override { return false; }
};

/// The window over a run history of its own, in a folder of its own.
struct HistoryWindow
{
    // The monitor opens its history file in the temporary folder before any test calls store();
    // the tests assert store() is non-null before using it.
    HistoryWindow() { window.core().monitor.open(dir.filePath(u"historico.sqlite"_s)); }
    HistoryStore *store() { return window.core().monitor.store(); }

    // Members initialise in declaration order: dir must exist before window's config path is built
    // from it, and clock and dialogs before the window is constructed with them.
    QTemporaryDir dir;
    Clock clock;
    SilentDialogs dialogs;
    MainWindow window{clock, dialogs, dir.filePath(u"MONITOR.INI"_s)};
};

QXYSeries *series(QChart *chart, const QString &name)
{
    // Matches on the series' display name; the static_cast takes each named series to be an XY
    // series.
    for (QAbstractSeries *s : chart->series())
        if (s->name() == name)
            return static_cast<QXYSeries *>(s);
    ADD_FAILURE() << "no series " << name.toStdString();
    return nullptr;
}

} // namespace

TEST(HistoryGrouping, RunsOfOneIntervalShareAPointWithTheLongestDurationAndTheRowsAddedUp)
{
    using O = RunRecord::Outcome;
    // The runs lie 10, 12 and 20 minutes and 25 hours before now.
    const QList<RunRecord> runs{record(10, O::Ok, 2000, 3, 1), record(12, O::Failed, 9000, 0, 0),
                                record(20, O::Ok, 1000, 2, 2), record(60 * 25, O::Ok, 500, 7, 7)};
    // 24 hours in 96 intervals of 15 minutes: minutes 10 and 12 ago share the last interval.
    const QList<RunInterval> in = groupRuns(runs, now, 24 * 3600, 96);
    ASSERT_EQ(in.size(), 96);
    // Interval 95 covers the last 15 minutes. Its two runs give one failure, the longest duration
    // 9000 ms = 9.0 s, and rows sent 3 + 0 = 3.
    EXPECT_EQ(in[95].runs, 2);
    EXPECT_EQ(in[95].failedRuns, 1);
    EXPECT_DOUBLE_EQ(in[95].longestSeconds, 9.0);
    EXPECT_EQ(in[95].rowsSent, 3);
    // The run 20 minutes ago falls 15 to 30 minutes back, in interval 94.
    EXPECT_EQ(in[94].rowsReceived, 2);
    int total = 0;
    for (const RunInterval &i : in)
        total += i.runs;
    EXPECT_EQ(total, 3) << "the run of 25 hours ago is outside the span";
}

TEST(HistoryTab, ComesAfterTheOtherTabsAndChartsSeededRunsWithTheFailedOnesMarked)
{
    HistoryWindow history;
    MainWindow &window = history.window;
    HistoryStore *store = history.store();
    ASSERT_NE(store, nullptr);

    using O = RunRecord::Outcome;
    // Every 30 minutes over the last 24 hours; hours 3 and 4 ago failed.
    for (int minutes = 24 * 60 - 30; minutes >= 0; minutes -= 30) {
        // Minutes 1410 down to 0 in steps of 30 give 48 runs. Minutes 180, 210 and 240 fail,
        // giving the three failed points, each at 10000 ms = 10.0 s.
        const bool failing = minutes >= 180 && minutes <= 240;
        RunRecord r = record(minutes, failing ? O::Failed : O::Ok, failing ? 10000 : 1500 + minutes, minutes % 7, 1);
        if (failing)
            r.lastError = u"Conexão INTERNA perdida: reset"_s;
        store->record(r);
    }
    // Five days back lies outside the day but inside the week, hence 48 rows first and 49 after
    // the span changes.
    RunRecord withFailedRow = record(5 * 24 * 60, O::Ok, 800, 1, 0);
    withFailedRow.failedRowCount = 1;
    withFailedRow.failedRows = {{u"pedido"_s, u"600"_s, u"forma de pagamento não reconhecida"_s}};
    store->record(withFailedRow);

    auto *pages = window.findChild<QTabWidget *>(u"PageControl1"_s);
    ASSERT_NE(pages, nullptr);
    HistoryTab *tab = window.historyTab();
    EXPECT_EQ(pages->indexOf(tab), pages->count() - 1);
    EXPECT_EQ(pages->tabText(pages->count() - 1), u"Histórico"_s);
    // Set before the tab is shown, so the first grouping already uses the fixed instant.
    tab->setNow(now);
    pages->setCurrentWidget(tab);

    QChart *chart = tab->chart();
    EXPECT_EQ(series(chart, u"Duração (s)"_s)->count(), 48);
    EXPECT_EQ(series(chart, u"Enviados"_s)->count(), 48);
    EXPECT_EQ(series(chart, u"Recebidos"_s)->count(), 48);
    QXYSeries *failed = series(chart, u"Com falha"_s);
    ASSERT_EQ(failed->count(), 3);
    EXPECT_DOUBLE_EQ(failed->at(0).y(), 10.0);
    EXPECT_EQ(tab->table()->model()->rowCount(), 48);

    // A week: the run with a failed row is in, its details name the row.
    tab->span()->setCurrentIndex(1);
    const int rows = tab->table()->model()->rowCount();
    ASSERT_EQ(rows, 49);
    // Rows run newest first, so the last row is the five-day-old run with the failed row.
    tab->table()->selectRow(rows - 1);
    EXPECT_TRUE(tab->details()->toPlainText().contains(u"pedido 600: forma de pagamento não reconhecida"_s))
        << tab->details()->toPlainText().toStdString();
    // Row 7 is 7 × 30 = 210 minutes back, one of the failing runs, so its details carry lastError.
    tab->table()->selectRow(7);
    EXPECT_TRUE(tab->details()->toPlainText().contains(u"Erro: Conexão INTERNA perdida: reset"_s))
        << tab->details()->toPlainText().toStdString();

    // Shows and paints the window with real data; nothing is asserted about the picture.
    window.resize(1100, 700);
    window.show();
    QTest::qWait(50);
}

// A line through a single point paints nothing: the only run of the day must still show.
TEST(HistoryTab, APeriodWithOneRunDrawsItsPoint)
{
    HistoryWindow history;
    MainWindow &window = history.window;
    HistoryStore *store = history.store();
    ASSERT_NE(store, nullptr);
    HistoryTab *tab = window.historyTab();
    window.findChild<QTabWidget *>(u"PageControl1"_s)->setCurrentWidget(tab);
    window.resize(1100, 700);
    window.show();
    tab->setNow(now);
    auto *view = tab->findChild<QChartView *>(u"graficoHistorico"_s);
    ASSERT_NE(view, nullptr);

    // Reloads, lets the view repaint, then grabs its pixels, so each picture reflects the store at
    // that moment.
    const auto paint = [&] {
        tab->reload();
        QTest::qWait(20);
        return view->grab().toImage();
    };
    const QImage empty = paint();
    // Within the axes' least range, so that only the point itself can change the picture.
    store->record(record(60, RunRecord::Outcome::Ok, 500, 0, 0));
    const QImage one = paint();
    ASSERT_EQ(series(tab->chart(), u"Duração (s)"_s)->count(), 1);
    EXPECT_NE(empty, one) << "the single run left the chart as it was without it";
}

// The records hold UTC; the window shows the operator's local time, east and west of UTC.
TEST(HistoryTab, ShowsTheRecordedInstantsInLocalTime)
{
    const struct
    {
        const char *zone;
        QString shown;
    } cases[] = {{"America/Sao_Paulo", u"13/12/2026 08:30:00"_s}, {"Asia/Tokyo", u"13/12/2026 20:30:00"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zone);
        // Set per case and before the window is built, so the window formats under that zone.
        const test::ZoneGuard zone{c.zone};
        HistoryWindow history;
        MainWindow &window = history.window;
        HistoryStore *store = history.store();
        ASSERT_NE(store, nullptr);
        store->record(record(30, RunRecord::Outcome::Ok, 1000, 1, 0)); // 11:30Z
        HistoryTab *tab = window.historyTab();
        tab->setNow(now);
        window.findChild<QTabWidget *>(u"PageControl1"_s)->setCurrentWidget(tab);
        ASSERT_EQ(tab->table()->model()->rowCount(), 1);
        EXPECT_EQ(tab->table()->model()->index(0, 0).data().toString(), c.shown);
    }
}

// A stretch of starts skipped for a lock held elsewhere is one row that says how many, and its
// details name the session that held the lock.
TEST(HistoryTab, AStretchOfSkippedRunsIsOneRowNamingTheHolder)
{
    HistoryWindow history;
    MainWindow &window = history.window;
    HistoryStore *store = history.store();
    ASSERT_NE(store, nullptr);
    // One completed run at 40 minutes back, then three skips at 30, 20 and 10 minutes. The skips,
    // newest of all, fold into row 0 and the completed run becomes row 1.
    store->record(record(40, RunRecord::Outcome::Ok, 1000, 1, 0));
    for (int minutesAgo : {30, 20, 10}) {
        RunRecord skipped = record(minutesAgo, RunRecord::Outcome::Skipped, 2000, 0, 0);
        skipped.message = u"sincronização já em andamento: trava com a conexão 12 em 10.0.0.5:51234"_s;
        store->record(skipped);
    }
    HistoryTab *tab = window.historyTab();
    tab->setNow(now);
    window.findChild<QTabWidget *>(u"PageControl1"_s)->setCurrentWidget(tab);
    ASSERT_EQ(tab->table()->model()->rowCount(), 2);
    EXPECT_EQ(tab->table()->model()->index(0, 1).data().toString(), u"não iniciadas (3)"_s);
    tab->table()->selectRow(0);
    EXPECT_EQ(tab->details()->toPlainText(),
              u"sincronização já em andamento: trava com a conexão 12 em 10.0.0.5:51234"_s);
}
