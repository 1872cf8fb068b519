/*
 * Records every call the run core makes on its view in public lists and counters for tests to
 * read. A status's label also goes into the labels list, so that list holds every label in call
 * order.
 */
#include "RecordingView.h"

namespace vitrana::test {

void RecordingView::showStatus(const QString &message, const QString &label, bool showBalloon)
{
    statuses << Status{message, label, showBalloon};
    labels << label;
}

void RecordingView::setLabel(const QString &label)
{
    labels << label;
}

void RecordingView::setProgress(int newPosition, int newMaximum)
{
    position = newPosition;
    maximum = newMaximum;
}

void RecordingView::processPendingEvents()
{
    ++yields;
    // The hook runs after yields is counted, so it sees the current yield included.
    if (onYield)
        onYield();
}

void RecordingView::showSummary(const RunSummary &summary)
{
    summaries << summary;
}

QStringList RecordingView::balloons() const
{
    QStringList out;
    for (const Status &s : statuses)
        if (s.balloon)
            out << s.message;
    return out;
}

QStringList RecordingView::messages() const
{
    QStringList out;
    for (const Status &s : statuses)
        out << s.message;
    return out;
}

} // namespace vitrana::test
