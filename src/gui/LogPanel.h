#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace vitrana {

class Dialogs;
class LogBook;
class LogModel;
class Synchronizer;

/// The activity log on the main page: the grid, the line under it with the current row's whole
/// description, the log buttons and the refresh timer ("Timer2", every 60 s, running from the
/// start). The buttons are made here and placed by the window, in its row of buttons.
class LogPanel : public QWidget
{
    Q_OBJECT

public:
    /// @p book, @p sync and @p dialogs must outlive the panel.
    LogPanel(LogBook &book, const Synchronizer &sync, Dialogs &dialogs, QWidget *parent = nullptr);

    /// "Atualiza log" and "Apagar log", in that order, for the window to place. They use the ERP
    /// link: the window disables them during a run.
    QList<QPushButton *> buttons() const { return {m_reloadButton, m_deleteButton}; }
    QTimer &refreshTimer() { return m_refreshTimer; }

    /// "Atualiza log": the whole list read again; a failure is shown in a box. Refused, in a box,
    /// during a run.
    void reload();
    /// "Apagar log": asks first, then empties the table; a failure is shown in a box. Refused,
    /// without asking, during a run.
    void deleteAll();
    /// The refresh timer's tick: when due, the list read again with the grid keeping its place
    /// (scroll offset, current log row). A failure leaves the grid empty and is announced.
    void refresh();

Q_SIGNALS:
    /// A timed refresh failed; the next one or "Atualiza log" tries again.
    void refreshFailed(const QString &error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRow();

    LogBook &m_book;
    const Synchronizer &m_sync;
    Dialogs &m_dialogs;
    QPushButton *m_reloadButton{nullptr};
    QPushButton *m_deleteButton{nullptr};
    QTimer m_refreshTimer;
    LogModel *m_model{nullptr};
    QTableView *m_grid{nullptr};
    QLabel *m_line{nullptr};
};

} // namespace vitrana
