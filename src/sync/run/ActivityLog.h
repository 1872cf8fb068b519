#pragma once

#include "sync/run/SaidOnce.h"

#include <QString>
#include <QStringList>

namespace vitrana {

class Cad;
class RunView;

/// Status display and activity log writer: what the operator sees and what the ERP keeps.
class ActivityLog
{
public:
    ActivityLog(Cad &cad, RunView &view);

    /// Sets the status label to @p label and the balloon text to @p message; pops the balloon up
    /// when @p show is true.
    void mostrastatus(const QString &message, const QString &label, bool show);

    /// Inserts one `log_monitor` row with the server's date and time, "VITRANA" and @p text (bound,
    /// never spliced into the statement); nothing in a dry run. Throws what the database throws.
    void gravalog(const QString &text);

    /// Writes one log row of @p text, already on the screen; when the log cannot take it, the view
    /// is told why, once per reason (SaidTopic::LogFailure) and not when @p shown (the error on the
    /// screen) tells it already. Never throws.
    void writeRowOrWarn(const QString &text, const QString &shown);

    /// What the program says once, and where it remembers it: for as long as the log lives, which
    /// is the process.
    SaidOnce &saidOnce() { return m_said; }

    /// A dry run writes no log rows.
    void setDryRun(bool on) { m_dryRun = on; }

    RunView &view() const { return m_view; }

    // Every statement on the activity-log table (`log_monitor`), whoever runs it.
    /// One row with the server's date and time, "VITRANA" and :descricao (gravalog()).
    static const QString insertRow;
    /// The newest 100 rows, newest first, with newestRowsColumns (the window's list, LogBook).
    static const QString newestRows;
    static const QStringList newestRowsColumns;
    /// Every row ("Apagar log", LogBook).
    static const QString deleteAllRows;
    /// The newest of our rows whose text is like :inicio (a failed row's last line, SaidOnce).
    static const QString lastOwnRowLike;
    /// Which of the texts in %1 (placeholders) our rows hold (lines said once, SaidOnce).
    static const QString ownRowsAmong;
    /// The newest row whose text is like :resumo, whoever wrote it (--status's last run).
    static const QString lastRowLike;
    /// Our rows like :resumo older than :dias days, nothing else (the retention of our summaries).
    static const QString deleteOldOwnRowsLike;

private:
    Cad &m_cad;
    RunView &m_view;
    bool m_dryRun{false};
    SaidOnce m_said;
};

/// Writes one log row; when the log cannot take it (often because the ERP database is the one that
/// failed), the view is told why (ActivityLog::writeRowOrWarn). Never throws.
void logLine(ActivityLog &log, const QString &text);

/// Reports an error the operator must see and the log should keep: shows @p prefix + message in
/// the balloon with an empty label (RunView::showError), then logs the message alone (logLine).
/// Never throws.
void reportAndLog(ActivityLog &log, const QString &prefix, const QString &message);

} // namespace vitrana
