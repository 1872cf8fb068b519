#pragma once

#include <QString>

namespace vitrana {

class SaidOnce;
struct FailedRow;

/// Writes a failing row to the activity log when it first fails and again when its message
/// changes, not on every run: a row that fails for days would bury everything else. What it wrote
/// is remembered for the life of the process (SaidTopic::FailedRow); the first time a row fails in
/// a process, the log itself tells what was last written for it, so that a restart writes it
/// again only when its message changed meanwhile.
class FailedRowLog
{
public:
    explicit FailedRowLog(SaidOnce &said);

    /// @p row failed in this run: logged unless its line is the one last logged for it. Never throws.
    void failed(const FailedRow &row);
    /// The row of @p kind and @p key went through: should it fail again, it is logged again.
    void succeeded(const QString &kind, const QString &key);

private:
    SaidOnce &m_said;
};

} // namespace vitrana
