// The failed-row log: a failing row logged when it first fails and again when its message changes.
// Talks to the ERP server (con), where the activity log lives.
#include "sync/run/FailedRowLog.h"

#include "data/Cad.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/RunSummary.h"

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

QString rowId(const QString &kind, const QString &key)
{
    return kind + u' ' + key;
}

} // namespace

FailedRowLog::FailedRowLog(Cad &cad, ActivityLog &log)
    : m_cad{cad}
    , m_log{log}
{
}

void FailedRowLog::failed(const FailedRow &row)
{
    const QString id = rowId(row.kind, row.key);
    const QString line = row.text();
    auto known = m_logged.constFind(id);
    const QString last = known != m_logged.cend() ? *known : lastLogged(id + u": "_s);
    m_logged.insert(id, line);
    if (last != line)
        logLine(m_log, line);
}

void FailedRowLog::succeeded(const QString &kind, const QString &key)
{
    // Known with nothing logged: a later failure is a first one again, even with the same message.
    if (const auto known = m_logged.find(rowId(kind, key)); known != m_logged.end())
        known->clear();
}

QString FailedRowLog::lastLogged(const QString &start)
{
    try {
        // The newest line of one row.
        Query q{m_cad.con, u"qlinhafalha"_s, ActivityLog::lastOwnRowLike};
        q.setParamText(u"inicio"_s, start + u'%');
        q.open();
        return q.isEmpty() ? QString{} : q.asString(u"descricao"_s);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace vitrana
