#include "sync/LogBook.h"

#include "data/Cad.h"

namespace vitrana {

LogBook::LogBook(Cad &cad)
    : m_cad{cad}
    , m_qlog{cad.con, QStringLiteral("qlog"), logQuerySql(), logQueryColumns()}
{
}

void LogBook::reload()
{
    m_qlog.close();
    m_qlog.open();
}

void LogBook::refresh()
{
    if (m_qlog.isOpen())
        reload();
}

void LogBook::deleteAll()
{
    m_qlog.close();
    Query &q = m_cad.Qaux;
    q.close();
    q.setSql(QStringLiteral("delete from log_monitor"));
    q.execute();
}

} // namespace vitrana
