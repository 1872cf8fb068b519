#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace vitrana {

class Synchronizer;

/// Message and question boxes, behind an interface so that window tests can answer them.
///
/// information(), error() and question() are modal: they return once the operator closed the box,
/// running a nested event loop meanwhile. A run that yields to the window would stand still under
/// that loop, holding its locks, for as long as the box stays open; so while a run is on the stack
/// only notice() may be called.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual void information(QWidget *parent, const QString &text);
    virtual void error(QWidget *parent, const QString &text);
    /// A Yes/No question; true for Yes.
    virtual bool question(QWidget *parent, const QString &caption, const QString &text);
    /// A question whose answers are @p answers, each a button, and "Cancelar": the index of the
    /// answer taken, nothing when cancelled (or closed).
    virtual std::optional<int> choice(QWidget *parent, const QString &caption, const QString &text,
                                      const QStringList &answers);
    /// A message box that does not wait for the operator: shown, and returns at once.
    virtual void notice(QWidget *parent, const QString &text);
};

/// While a run is in progress, says so in a box that does not wait (Dialogs::notice) over
/// @p parent and returns true: what would close or reopen a link under the run waits for its end.
bool refusedDuringRun(Dialogs &dialogs, QWidget *parent, const Synchronizer &sync);

} // namespace vitrana
