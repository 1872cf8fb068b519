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
    /// never spliced into the statement). Throws what the database throws.
    void gravalog(const QString &text);

    RunView &view() const { return m_view; }

private:
    Cad &m_cad;
    RunView &m_view;
};

/// Reports an error the operator must see and the log should keep: shows @p prefix + message in
/// the balloon with an empty label, then logs the message alone. When the log itself cannot be
/// written (often because the ERP database is the one that failed), the line goes to standard
/// error instead of being lost. Returns nothing and never throws.
void reportAndLog(ActivityLog &log, const QString &prefix, const QString &message);

} // namespace vitrana
