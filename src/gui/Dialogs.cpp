// Message and question boxes behind an interface, and the box that refuses what would disturb a run.
// Talks to no server: the window only.
#include "gui/Dialogs.h"

#include "sync/Synchronizer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace vitrana {

using namespace Qt::StringLiterals;

// Modal: returns only once the operator closes the box, and the box takes the application's
// display name as its title.
void Dialogs::information(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

void Dialogs::error(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

// Any answer other than Yes, including closing the box with Escape, reads as false.
bool Dialogs::question(QWidget *parent, const QString &caption, const QString &text)
{
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<int> Dialogs::choice(QWidget *parent, const QString &caption, const QString &text,
                                   const QStringList &answers)
{
    // NoButton leaves the box with only the buttons added below, one per answer.
    QMessageBox box{QMessageBox::Question, caption, text, QMessageBox::NoButton, parent};
    QList<QAbstractButton *> buttons;
    for (const QString &answer : answers)
        buttons << box.addButton(answer, QMessageBox::AcceptRole);
    // Making "Cancelar" the escape button makes Escape and closing the window count as cancelling;
    // since it is not in buttons, its index is -1.
    box.setEscapeButton(box.addButton(u"Cancelar"_s, QMessageBox::RejectRole));
    box.exec();
    // The index follows the order of answers: with {"A", "B"}, clicking "B" gives 1, while
    // cancelling gives -1 and so nothing.
    const qsizetype taken = buttons.indexOf(box.clickedButton());
    return taken < 0 ? std::nullopt : std::optional<int>{static_cast<int>(taken)};
}

void Dialogs::notice(QWidget *parent, const QString &text)
{
    // On the heap because the call returns before the box closes; WA_DeleteOnClose frees it when
    // the operator closes it.
    auto *box = new QMessageBox{QMessageBox::Information, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                                parent};
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

// Uses notice() and never a modal box, which would stall a run that yields to the window; returns
// false when no run is going, so the caller carries on.
bool refusedDuringRun(Dialogs &dialogs, QWidget *parent, const Synchronizer &sync)
{
    if (!sync.isRunning())
        return false;
    dialogs.notice(parent, RunInProgress{}.message());
    return true;
}

} // namespace vitrana
