// The run status strip: the progress bar, the last run's summary, the message line and the timer line.
// Talks to no server: the window only.
#include "gui/RunStatusStrip.h"

#include "sync/run/RunSummary.h"

#include <QLabel>
#include <QProgressBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vitrana {

RunStatusStrip::RunStatusStrip(const QTimer &syncTimer, QWidget *parent)
    : QWidget{parent}
    , m_syncTimer{syncTimer}
{
    m_progress = new QProgressBar{this};
    m_progress->setObjectName(u"ProgressBar1"_s);
    m_progress->setFixedHeight(16);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 0);
    m_progress->setMaximum(100);
    m_progress->setValue(0);

    // The last run's summary stays until the next one, and the message line says what went wrong;
    // both wrap, so nothing is cut at the window's edge.
    auto *layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    m_summary = new QLabel{this};
    m_summary->setObjectName(u"lbresumo"_s);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);
    m_message = new QLabel{this};
    m_message->setObjectName(u"lbmensagem"_s);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setStyleSheet(u"color: #a00000;"_s);
    m_message->hide();
    layout->addWidget(m_message);

    m_timerState = new QLabel{this};
    m_timerState->setObjectName(u"lbtimer"_s);
}

void RunStatusStrip::setProgress(int position, int maximum)
{
    // A phase without rows is done; Qt would show a range of 0 to 0 as busy.
    if (maximum <= 0) {
        m_progress->setRange(0, 1);
        m_progress->setValue(1);
        return;
    }
    m_progress->setRange(0, maximum);
    m_progress->setValue(position);
}

void RunStatusStrip::showSummary(const RunSummary &summary)
{
    m_summary->setText(summary.text());
    // The last run's failed rows, one per line, where the operator looks for what went wrong.
    QStringList lines{summary.text()};
    for (const FailedRow &row : summary.failures)
        lines << row.text();
    m_summary->setToolTip(lines.join(u'\n'));
}

void RunStatusStrip::showMessage(const QString &text)
{
    m_showsRunMessage = false;
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

void RunStatusStrip::showRunMessage(const QString &text)
{
    showMessage(text);
    m_showsRunMessage = true;
}

void RunStatusStrip::runStarted()
{
    if (m_showsRunMessage)
        showMessage({});
}

void RunStatusStrip::showTimer()
{
    m_timerState->setText(m_syncTimer.isActive() ? u"Próxima sincronização às %1"_s.arg(
                              QTime::currentTime().addMSecs(m_syncTimer.remainingTime()).toString(u"HH:mm"))
                                                 : u"Timer parado"_s);
}

} // namespace vitrana
