#pragma once

#include <QApplication>

namespace vitrana {

/// The desktop program's application object. An exception that escapes an event handler (a click,
/// a timer tick, a paint) would end the program; here it ends that one event instead, and is
/// written to standard error and announced for the window to show and log.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

Q_SIGNALS:
    /// An event handler failed; @p text is the operator's text of the error.
    void unexpectedError(const QString &text);

private:
    void report(const QString &text);
};

} // namespace vitrana
