#pragma once

#include <QWidget>

class QLabel;
class QTableView;

namespace vitrana {

class Dialogs;
class LogBook;
class LogModel;

/// The activity log on the main page: the grid, the line under it with the current row's whole
/// description, and what the log buttons and the refresh timer do to them.
class LogPanel : public QWidget
{
    Q_OBJECT

public:
    /// @p book and @p dialogs must outlive the panel.
    LogPanel(LogBook &book, Dialogs &dialogs, QWidget *parent = nullptr);

    /// "Atualiza log": the whole list read again; a failure is shown in a box.
    void reload();
    /// "Apagar log": asks first, then empties the table; a failure is shown in a box.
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
    Dialogs &m_dialogs;
    LogModel *m_model{nullptr};
    QTableView *m_grid{nullptr};
    QLabel *m_line{nullptr};
};

} // namespace vitrana
