// Message and question boxes behind an interface, and the box that refuses what would disturb a run.
// Talks to no server: the window only.
#include "gui/Dialogs.h"

#include "sync/Synchronizer.h"

#include <QApplication>
#include <QMessageBox>

namespace vitrana {

void Dialogs::information(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

void Dialogs::error(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

bool Dialogs::question(QWidget *parent, const QString &caption, const QString &text)
{
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void Dialogs::notice(QWidget *parent, const QString &text)
{
    auto *box = new QMessageBox{QMessageBox::Information, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                                parent};
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool refusedDuringRun(Dialogs &dialogs, QWidget *parent, const Synchronizer &sync)
{
    if (!sync.isRunning())
        return false;
    dialogs.notice(parent, RunInProgress{}.message());
    return true;
}

} // namespace vitrana
