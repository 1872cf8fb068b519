#include "data/DbError.h"

namespace vitrana {

DbError::DbError(const QString &message, unsigned errorNumber, const QString &sqlState)
    : Error{message}
    , m_errorNumber{errorNumber}
    , m_sqlState{sqlState}
{
}

} // namespace vitrana
