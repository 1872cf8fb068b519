#pragma once

#include "sync/run/RunSummary.h"
#include "sync/run/RunView.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vitrana::test {

/// A RunView that remembers what the core showed, for assertions.
class RecordingView : public RunView
{
public:
    struct Status
    {
        QString message;
        QString label;
        bool balloon{false};
    };

    void showStatus(const QString &message, const QString &label, bool showBalloon) override;
    void setLabel(const QString &label) override;
    void setProgress(int position, int maximum) override;
    void processPendingEvents() override;
    void showSummary(const RunSummary &summary) override;

    QList<Status> statuses;
    QStringList labels; ///< every label shown, by either call, in order
    int position{0};
    int maximum{0};
    int yields{0};
    std::function<void()> onYield; ///< runs inside every yield, to act "during" a run
    QList<RunSummary> summaries;   ///< one per run that got past its settings check

    /// Balloon messages that were popped up.
    QStringList balloons() const;
    /// All status messages, popped up or not.
    QStringList messages() const;
};

} // namespace vitrana::test
