/*
 * Gives a test a second server session of its own on a test database, opened with that database's
 * values. It takes and releases named locks and reports its connection id, each through a one-row
 * select whose single column is r.
 */
#include "OtherSession.h"

#include "TestDatabase.h"

#include "data/Query.h"

using namespace Qt::StringLiterals;

namespace vitrana::test {

OtherSession::OtherSession(const TestDatabase &database)
    : m_link{u"outra"_s, {}}
{
    m_link.setServer(database.values());
}

bool OtherSession::take(const QString &name, int waitSeconds)
{
    // get_lock answers 1 only when the lock was granted, so anything else, including a timeout,
    // counts as not taken.
    return ask(u"select get_lock(:nome, %1) as r"_s.arg(waitSeconds), name) == 1;
}

void OtherSession::give(const QString &name)
{
    ask(u"select release_lock(:nome) as r"_s, name);
}

qint64 OtherSession::id()
{
    Query q{m_link, u"id"_s, u"select connection_id() as r"_s};
    q.open();
    return q.asInteger(u"r"_s);
}

void OtherSession::close()
{
    m_link.close();
}

qint64 OtherSession::ask(const QString &sql, const QString &name)
{
    Query q{m_link, u"q"_s, sql};
    q.setParamText(u"nome"_s, name);
    q.open();
    return q.asInteger(u"r"_s);
}

} // namespace vitrana::test
