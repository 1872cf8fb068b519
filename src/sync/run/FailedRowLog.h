#pragma once

#include <QHash>
#include <QString>

namespace vitrana {

class ActivityLog;
class Cad;
struct FailedRow;

/// Writes a failing row to the activity log when it first fails and again when its message
/// changes, not on every run: a row that fails for days would bury everything else. Remembers
/// what it wrote for the life of the process; the first time a row fails in a process, the log
/// itself tells what was last written for it, so that a restart writes it again only when its
/// message changed meanwhile.
class FailedRowLog
{
public:
    FailedRowLog(Cad &cad, ActivityLog &log);

    /// @p row failed in this run: logged unless its line is the one last logged for it. Never throws.
    void failed(const FailedRow &row);
    /// The row of @p kind and @p key went through: should it fail again, it is logged again.
    void succeeded(const QString &kind, const QString &key);

private:
    /// The line last written to the log for the row whose lines start with @p start; empty when
    /// none or when the log cannot be read.
    QString lastLogged(const QString &start);

    Cad &m_cad;
    ActivityLog &m_log;
    /// Per "kind key": the line last logged for it.
    QHash<QString, QString> m_logged;
};

} // namespace vitrana
