// Connection's explicit transactions, and the Transaction guard that rolls one back unless it was committed.
// Talks to the server it links to; the order import uses them on the ERP server (con).

#include "data/Connection.h"

#include "data/ClientLibrary.h"
#include "data/DbError.h"

#include <QElapsedTimer>

#include <cstring>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

constexpr const char *startTransaction = "START TRANSACTION";

} // namespace

void Connection::runText(const char *sql)
{
    ensureLink();
    QElapsedTimer waited;
    waited.start();
    if (mysql_real_query(m_mysql, sql, static_cast<unsigned long>(std::strlen(sql))))
        fail(linkError(m_mysql), waited.elapsed());
    if (m_progressHook)
        m_progressHook();
}

void Connection::begin()
{
    // A dry run opens no transaction on the server, but its writes stand for one all the same.
    if (!m_dryRunPlan)
        runText(startTransaction);
    m_inTransaction = true;
}

void Connection::commit()
{
    // A failed commit ends the transaction too: the server has rolled it back or the link is gone.
    m_inTransaction = false;
    if (m_dryRunPlan)
        return;
    if (m_lost)
        throw *m_lost;
    if (!m_mysql)
        throw DbError{u"Commit on a closed connection"_s};
    QElapsedTimer waited;
    waited.start();
    if (mysql_commit(m_mysql))
        fail(linkError(m_mysql), waited.elapsed());
}

void Connection::rollback()
{
    m_inTransaction = false;
    if (m_dryRunPlan)
        return;
    // A lost link took its transaction with it: the server discards what it had not committed.
    QElapsedTimer waited;
    waited.start();
    if (m_mysql && mysql_rollback(m_mysql))
        fail(linkError(m_mysql), waited.elapsed());
}

Transaction::Transaction(Connection &connection)
    : m_connection{connection}
{
    m_connection.begin();
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_connection.rollback();
        } catch (...) {
            // The link is gone; the server has discarded the open transaction with it.
        }
    }
}

void Transaction::commit()
{
    m_connection.commit();
    m_done = true;
}

} // namespace vitrana
