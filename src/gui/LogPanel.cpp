// The activity log on the main page: the grid, the current row's description, the log buttons and Timer2.
// Talks to the ERP server (con) through LogBook, to read and delete the log rows.
#include "gui/LogPanel.h"

#include "gui/Dialogs.h"
#include "gui/LogModel.h"
#include "sync/LogBook.h"
#include "text/Error.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// Interval of the refresh timer in milliseconds (60000 = 60 s). A tick reads the log again only
// when the book reports a refresh is due.
constexpr int refreshMs = 60000;

} // namespace

LogPanel::LogPanel(LogBook &book, const Synchronizer &sync, Dialogs &dialogs, QWidget *parent)
    : QWidget{parent}
    , m_book{book}
    , m_sync{sync}
    , m_dialogs{dialogs}
    , m_model{new LogModel{book, this}}
{
    auto *layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);

    m_grid = new QTableView{this};
    m_grid->setObjectName(u"DBGrid1"_s);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // Date, time and monitor as wide as what they hold; the description takes the rest.
    QHeaderView *header{m_grid->horizontalHeader()};
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    // Mouse events reach the table's viewport, not the table itself, so the filter is installed
    // there so that eventFilter sees button releases.
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &LogPanel::showRow);
    // After a reset the current index may be gone, so the description line is worked out again and
    // cleared when no row is current.
    connect(m_model, &QAbstractItemModel::modelReset, this, &LogPanel::showRow);
    layout->addWidget(m_grid, 1);

    m_line = new QLabel{this};
    m_line->setObjectName(u"DBText1"_s);
    m_line->setWordWrap(true);
    m_line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_line);

    m_reloadButton = new QPushButton{u"Atualiza log"_s, this};
    m_reloadButton->setObjectName(u"Button7"_s);
    connect(m_reloadButton, &QPushButton::clicked, this, &LogPanel::reload);
    m_deleteButton = new QPushButton{u"Apagar log"_s, this};
    m_deleteButton->setObjectName(u"Button11"_s);
    connect(m_deleteButton, &QPushButton::clicked, this, &LogPanel::deleteAll);

    m_refreshTimer.setObjectName(u"Timer2"_s);
    m_refreshTimer.setInterval(refreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &LogPanel::refresh);
    // Started at once, so the first tick comes 60 s after construction, whether or not the window
    // is shown.
    m_refreshTimer.start();
}

void LogPanel::reload()
{
    // While the synchronizer is running, the click stops here and the ERP link is not touched.
    if (refusedDuringRun(m_dialogs, window(), m_sync))
        return;
    try {
        m_model->change([this] { m_book.reload(); });
    } catch (const std::exception &e) {
        m_dialogs.error(window(), errorText(e));
    }
}

void LogPanel::deleteAll()
{
    if (refusedDuringRun(m_dialogs, window(), m_sync))
        return;
    // Answering no leaves the table untouched.
    if (!m_dialogs.question(window(), u"Excluir logs"_s, u"Excluir todos os logs?"_s))
        return;
    try {
        m_model->change([this] { m_book.deleteAll(); });
    } catch (const std::exception &e) {
        m_dialogs.error(window(), errorText(e));
    }
}

void LogPanel::refresh()
{
    if (!m_book.refreshDue())
        return;
    const QModelIndex current{m_grid->currentIndex()};
    // The current row is remembered by its key rather than its position, because a reload can
    // shift rows. -1 is used when no row is current.
    const qint64 currentKey{current.isValid() ? m_model->key(current.row()) : -1};
    const int scroll{m_grid->verticalScrollBar()->value()};
    try {
        m_model->change([this] { m_book.refresh(); });
    } catch (const std::exception &e) {
        // A timed failure goes out as a signal instead of a box, so a tick never blocks on the
        // operator. It returns before the grid's place is restored.
        Q_EMIT refreshFailed(errorText(e));
        return;
    }
    // The scroll offset is put back first. Then the remembered row is made current again in its
    // old column, but only if its key is still found (row >= 0).
    m_grid->verticalScrollBar()->setValue(scroll);
    if (const int row{m_model->rowOf(currentKey)}; row >= 0)
        m_grid->setCurrentIndex(m_model->index(row, current.column()));
}

void LogPanel::showRow()
{
    const QModelIndex current{m_grid->currentIndex()};
    m_line->setText(current.isValid() ? m_model->description(current.row()) : QString{});
}

bool LogPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Releasing the mouse over the grid puts the whole description of the row into its hint.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex current{m_grid->currentIndex()};
        m_grid->setToolTip(current.isValid() ? m_model->description(current.row()) : QString{});
    }
    // The event is passed on and never consumed, so the grid still handles the release.
    return QWidget::eventFilter(watched, event);
}

} // namespace vitrana
