// The database layer's error: the server's or client library's message, error number and SQLSTATE.
// Talks to no server.
#include "data/DbError.h"

#include <algorithm>
#include <array>

namespace vitrana {

namespace {

/// The closed list of isServerFault, by the server's error numbers.
constexpr std::array serverFaults{
    1044u, // ER_DBACCESS_DENIED_ERROR
    1142u, // ER_TABLEACCESS_DENIED_ERROR
    1143u, // ER_COLUMNACCESS_DENIED_ERROR
    1227u, // ER_SPECIFIC_ACCESS_DENIED_ERROR
    1290u, // ER_OPTION_PREVENTS_STATEMENT (read_only)
    1036u, // ER_OPEN_AS_READONLY
    1792u, // ER_CANT_EXECUTE_IN_READ_ONLY_TRANSACTION
    1114u, // ER_RECORD_FILE_FULL
    1021u, // ER_DISK_FULL
    1049u, // ER_BAD_DB_ERROR
    1146u, // ER_NO_SUCH_TABLE
    1054u, // ER_BAD_FIELD_ERROR
    1030u, // ER_GET_ERRNO (storage engine)
};

} // namespace

DbError::DbError(const QString &message, unsigned errorNumber, const QString &sqlState)
    : Error{message}
    , m_errorNumber{errorNumber}
    , m_sqlState{sqlState}
{}

bool isServerFault(const std::exception &error)
{
    const auto *db = dynamic_cast<const DbError *>(&error);
    return db && std::ranges::find(serverFaults, db->errorNumber()) != serverFaults.end();
}

} // namespace vitrana
