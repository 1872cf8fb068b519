#pragma once

#include <QString>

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

    /// A dry run writes no log rows.
    void setDryRun(bool on) { m_dryRun = on; }

    RunView &view() const { return m_view; }

private:
    Cad &m_cad;
    RunView &m_view;
    bool m_dryRun{false};
};

/// Writes one log row; when the log cannot take it (often because the ERP database is the one that
/// failed), the view shows the line with the reason instead. Never throws.
void logLine(ActivityLog &log, const QString &text);

/// Reports an error the operator must see and the log should keep: shows @p prefix + message in
/// the balloon with an empty label (RunView::showError), then logs the message alone (logLine).
/// Never throws.
void reportAndLog(ActivityLog &log, const QString &prefix, const QString &message);

} // namespace vitrana
