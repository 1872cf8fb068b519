// The "Histórico" tab: a chart of the runs over 24 hours, 7 days or 30 days, and the table of runs under it.
// Reads the local run history (SQLite) through the run monitor; talks to neither database.
#include "gui/HistoryTab.h"

#include "monitor/RunMonitor.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QScatterSeries>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// A choice of the period combo: its caption, its length in seconds and how many chart intervals
// divide it.
struct Span
{
    const char *caption;
    qint64 seconds;
    int intervals;
};

// Each span keeps to a few hundred intervals at most.
const Span spans[] = {
    {"24 horas", 24 * 3600, 96},      // 15 minutes each
    {"7 dias", 7 * 24 * 3600, 168},   // 1 hour each
    {"30 dias", 30 * 24 * 3600, 240}, // 3 hours each
};

/// The outcome's cell: merged idle or skipped runs say how many they stand for.
QString outcomeText(const RunRecord &r)
{
    // A record that stands for several runs (runs > 1) gets its count in the outcome cell, both
    // for idle and for skipped runs.
    if (r.outcome == RunRecord::Outcome::Ok && r.runs > 1)
        return u"sem alterações (%1)"_s.arg(r.runs);
    if (r.skipped() && r.runs > 1)
        return u"não iniciadas (%1)"_s.arg(r.runs);
    return r.outcomeText();
}

// A read-only cell; every cell of a failed run's row is drawn in red.
QStandardItem *cell(const QString &text, bool failed)
{
    auto *item = new QStandardItem{text};
    item->setEditable(false);
    if (failed)
        item->setForeground(QColor{0xc6, 0x28, 0x28});
    return item;
}

} // namespace

// Each record is placed by its offset from the span's start: for 24 hours, width is 86400 / 96 =
// 900 s, so a run 1000 s after the start falls into interval 1.
QList<RunInterval> groupRuns(const QList<RunRecord> &runs, const QDateTime &end, qint64 spanSeconds, int count)
{
    QList<RunInterval> intervals(count);
    const QDateTime start = end.addSecs(-spanSeconds);
    // At least one second, so a count larger than the span cannot divide by zero.
    const qint64 width = std::max<qint64>(1, spanSeconds / count);
    for (int i = 0; i < count; ++i)
        intervals[i].start = start.addSecs(i * width);
    for (const RunRecord &r : runs) {
        // A merged record is placed by its last run's start, not its first.
        const qint64 offset = start.secsTo(r.lastStarted);
        if (offset < 0 || offset > spanSeconds)
            continue;
        // An offset equal to the whole span (86400 / 900 = 96) would index past the end, so it
        // goes into the last interval; any rounding remainder lands there too.
        RunInterval &in = intervals[std::min<qint64>(offset / width, count - 1)];
        in.longestSeconds = std::max(in.longestSeconds, static_cast<double>(r.milliseconds) / 1000.0);
        in.rowsSent += r.rowsSent();
        in.rowsReceived += r.rowsReceived();
        // runs adds each record's merged count, while failedRuns counts records.
        in.runs += r.runs;
        if (r.failed())
            ++in.failedRuns;
    }
    return intervals;
}

HistoryTab::HistoryTab(RunMonitor &monitor, QWidget *parent)
    : QWidget{parent}
    , m_monitor{monitor}
{
    setObjectName(u"TabHistorico"_s);
    auto *layout = new QVBoxLayout{this};
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel{u"Período:"_s, this});
    m_span = new QComboBox{this};
    m_span->setObjectName(u"periodo"_s);
    for (const Span &s : spans)
        m_span->addItem(QString::fromUtf8(s.caption));
    top->addWidget(m_span);
    top->addStretch(1);
    layout->addLayout(top);

    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins{4, 4, 4, 4});
    auto *chartView = new QChartView{m_chart, this};
    chartView->setObjectName(u"graficoHistorico"_s);
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMinimumHeight(220);

    m_model = new QStandardItemModel{0, 6, this};
    m_model->setHorizontalHeaderLabels(
        {u"Início"_s, u"Resultado"_s, u"Duração (s)"_s, u"Enviados"_s, u"Recebidos"_s, u"Linhas com falha"_s});
    m_table = new QTableView{this};
    m_table->setObjectName(u"gradeHistorico"_s);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_details = new QPlainTextEdit{this};
    m_details->setObjectName(u"resumoHistorico"_s);
    m_details->setReadOnly(true);

    auto *lower = new QSplitter{Qt::Horizontal, this};
    lower->addWidget(m_table);
    lower->addWidget(m_details);
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 2);
    auto *split = new QSplitter{Qt::Vertical, this};
    split->addWidget(chartView);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    // Changing the period reads the records again for the new span.
    connect(m_span, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    // The table's row number indexes m_runs directly, which holds because fillTable() appends the
    // rows in m_runs' order.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showRun(current.row()); });
}

void HistoryTab::reload()
{
    // Clamped, so an index of -1 from an empty combo still picks the first span.
    const Span &span = spans[std::clamp(m_span->currentIndex(), 0, int{std::size(spans)} - 1)];
    // m_now stands in for the clock when set; in UTC, the same zone in which groupRuns() lays out
    // the intervals.
    const QDateTime end = (m_now.isValid() ? m_now : QDateTime::currentDateTimeUtc()).toUTC();
    m_runs.clear();
    // With no store, or when reading it throws, the chart and the table are left empty instead of
    // failing.
    if (HistoryStore *store = m_monitor.store()) {
        try {
            m_runs = store->runs(end.addSecs(-span.seconds));
        } catch (const std::exception &) {
            m_runs.clear();
        }
    }
    fillChart(m_runs, end, span.seconds);
    fillTable(m_runs);
}

void HistoryTab::fillChart(const QList<RunRecord> &runs, const QDateTime &end, qint64 spanSeconds)
{
    // The interval count comes from the combo's span, while the length comes from the argument.
    const Span &span = spans[std::clamp(m_span->currentIndex(), 0, int{std::size(spans)} - 1)];
    // removeAllSeries() deletes the old series, so each reload builds every series anew.
    m_chart->removeAllSeries();
    // A removed axis is ours again.
    for (QAbstractAxis *axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }

    auto *duration = new QLineSeries;
    duration->setName(u"Duração (s)"_s);
    auto *sent = new QLineSeries;
    sent->setName(u"Enviados"_s);
    auto *received = new QLineSeries;
    received->setName(u"Recebidos"_s);
    auto *failed = new QScatterSeries;
    failed->setName(u"Com falha"_s);
    failed->setColor(QColor{0xc6, 0x28, 0x28});
    failed->setBorderColor(QColor{0xc6, 0x28, 0x28});
    failed->setMarkerSize(9);

    // Starting at 1 keeps an axis range above zero when no interval has runs; the ranges end 10%
    // past the maximum, so a 20 s run gives a seconds axis up to 22.
    double longest = 1;
    int most = 1;
    for (const RunInterval &in : groupRuns(runs, end, spanSeconds, span.intervals)) {
        // Empty intervals are skipped, so a line joins the intervals that had runs instead of
        // dropping to zero between them.
        if (in.runs == 0)
            continue;
        const qreal x = static_cast<qreal>(in.start.toMSecsSinceEpoch());
        duration->append(x, in.longestSeconds);
        sent->append(x, in.rowsSent);
        received->append(x, in.rowsReceived);
        longest = std::max(longest, in.longestSeconds);
        most = std::max({most, in.rowsSent, in.rowsReceived});
        if (in.failedRuns > 0)
            failed->append(x, in.longestSeconds);
    }

    auto *time = new QDateTimeAxis;
    time->setFormat(spanSeconds <= 24 * 3600 ? u"HH:mm"_s : u"dd/MM"_s);
    // The intervals are kept in UTC, but the axis shows them in local time.
    time->setRange(end.addSecs(-spanSeconds).toLocalTime(), end.toLocalTime());
    time->setTickCount(spanSeconds <= 24 * 3600 ? 7 : 8);
    auto *seconds = new QValueAxis;
    seconds->setTitleText(u"segundos"_s);
    seconds->setRange(0, longest * 1.1);
    seconds->setLabelFormat(u"%.1f"_s);
    auto *rows = new QValueAxis;
    rows->setTitleText(u"linhas"_s);
    rows->setRange(0, most * 1.1);
    rows->setLabelFormat(u"%d"_s);
    m_chart->addAxis(time, Qt::AlignBottom);
    m_chart->addAxis(seconds, Qt::AlignLeft);
    m_chart->addAxis(rows, Qt::AlignRight);
    // Each series is added to the chart before its axes are attached, as attachAxis requires.
    for (QXYSeries *s : {static_cast<QXYSeries *>(sent), static_cast<QXYSeries *>(received)}) {
        m_chart->addSeries(s);
        s->attachAxis(time);
        s->attachAxis(rows);
    }
    for (QXYSeries *s : {static_cast<QXYSeries *>(duration), static_cast<QXYSeries *>(failed)}) {
        m_chart->addSeries(s);
        s->attachAxis(time);
        s->attachAxis(seconds);
    }
    // A line through one point draws nothing: a period with a single run shows it as a marker.
    for (QXYSeries *s :
         {static_cast<QXYSeries *>(duration), static_cast<QXYSeries *>(sent), static_cast<QXYSeries *>(received)}) {
        s->setMarkerSize(7);
        s->setPointsVisible(true);
    }
}

void HistoryTab::fillTable(const QList<RunRecord> &runs)
{
    // The rows are rebuilt in m_runs' order, and the summary is cleared because the selection it
    // showed no longer exists.
    m_model->removeRows(0, m_model->rowCount());
    for (const RunRecord &r : runs) {
        const bool bad = r.failed();
        // A merged record shows its first start and its last start's time, e.g. "03/05 10:00:00 a
        // 10:45:00".
        const QString when = r.runs > 1 ? u"%1 a %2"_s.arg(r.started.toLocalTime().toString(u"dd/MM HH:mm:ss"_s),
                                                           r.lastStarted.toLocalTime().toString(u"HH:mm:ss"_s))
                                        : r.started.toLocalTime().toString(u"dd/MM/yyyy HH:mm:ss"_s);
        m_model->appendRow({cell(when, bad), cell(outcomeText(r), bad),
                            cell(QLocale{}.toString(static_cast<double>(r.milliseconds) / 1000.0, 'f', 1), bad),
                            cell(QString::number(r.rowsSent()), bad), cell(QString::number(r.rowsReceived()), bad),
                            cell(QString::number(r.failedRowCount), bad)});
    }
    m_table->resizeColumnsToContents();
    m_details->clear();
}

void HistoryTab::showRun(int row)
{
    // Any row outside m_runs, such as -1 when the selection goes away, clears the summary.
    if (row < 0 || row >= m_runs.size()) {
        m_details->clear();
        return;
    }
    const RunRecord &r = m_runs[row];
    QStringList lines{r.message};
    // The error line is added only for a failed record that has a text of its error.
    if (r.failed() && !r.lastError.isEmpty())
        lines << QString{} << u"Erro: "_s + r.lastError;
    if (!r.failedRows.isEmpty()) {
        lines << QString{} << u"Linhas com falha:"_s;
        for (const FailedRow &f : r.failedRows)
            lines << u"  "_s + f.text();
    }
    m_details->setPlainText(lines.join(u'\n'));
}

} // namespace vitrana
