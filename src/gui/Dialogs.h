#pragma once

#include <QString>

class QWidget;

namespace vitrana {

class Synchronizer;

/// Message and question boxes, behind an interface so that window tests can answer them.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual void information(QWidget *parent, const QString &text);
    virtual void error(QWidget *parent, const QString &text);
    /// A Yes/No question; true for Yes.
    virtual bool question(QWidget *parent, const QString &caption, const QString &text);
};

/// While a run is in progress, says so in an information box over @p parent and returns true:
/// what would close or reopen a link under the run waits for its end.
bool refusedDuringRun(Dialogs &dialogs, QWidget *parent, const Synchronizer &sync);

} // namespace vitrana
