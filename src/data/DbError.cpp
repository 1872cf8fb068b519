// The database layer's error: the server's or client library's message, error number and SQLSTATE.
// Talks to no server.
#include "data/DbError.h"

namespace vitrana {

DbError::DbError(const QString &message, unsigned errorNumber, const QString &sqlState)
    : Error{message}
    , m_errorNumber{errorNumber}
    , m_sqlState{sqlState}
{
}

} // namespace vitrana
