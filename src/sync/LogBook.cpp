// The log book: the activity log as the window lists it, newest 100 first, reloaded and deleted on request.
// Talks to the ERP server (con), where the activity log (log_monitor) lives.
#include "sync/LogBook.h"

#include "data/Cad.h"
#include "sync/Synchronizer.h"
#include "sync/run/ActivityLog.h"

using namespace Qt::StringLiterals;

namespace vitrana {

LogBook::LogBook(Cad &cad, const Synchronizer &sync)
    : m_cad{cad}
    , m_sync{sync}
    , m_qlog{cad.con, u"qlog"_s, ActivityLog::newestRows, ActivityLog::newestRowsColumns}
{}

void LogBook::reload()
{
    m_sync.requireIdle();
    m_listed = true;
    m_qlog.close();
    m_qlog.open();
}

bool LogBook::refreshDue() const
{
    return m_listed && !m_sync.isRunning();
}

void LogBook::refresh()
{
    if (refreshDue())
        reload();
}

void LogBook::deleteAll()
{
    m_sync.requireIdle();
    m_listed = false;
    m_qlog.close();
    Query &q = m_cad.Qaux;
    q.close();
    q.setSql(ActivityLog::deleteAllRows);
    q.execute();
}

} // namespace vitrana
