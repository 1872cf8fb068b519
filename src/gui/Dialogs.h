#pragma once

#include <QString>

class QWidget;

namespace vitrana {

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

} // namespace vitrana
