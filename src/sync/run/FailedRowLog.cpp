// The failed-row log: a failing row logged when it first fails and again when its message changes.
// Talks to no server itself: SaidOnce asks and writes the activity log on the ERP server (con).
#include "sync/run/FailedRowLog.h"

#include "sync/run/RunSummary.h"
#include "sync/run/SaidOnce.h"

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// The name a row's lines are said under; each of them starts with it and ": ".
QString rowId(const QString &kind, const QString &key)
{
    return kind + u' ' + key;
}

} // namespace

FailedRowLog::FailedRowLog(SaidOnce &said)
    : m_said{said}
{}

void FailedRowLog::failed(const FailedRow &row)
{
    m_said.say(SaidTopic::FailedRow, rowId(row.kind, row.key), row.text());
}

void FailedRowLog::succeeded(const QString &kind, const QString &key)
{
    // Known with nothing logged: a later failure is a first one again, even with the same message.
    m_said.forget(SaidTopic::FailedRow, rowId(kind, key));
}

} // namespace vitrana
