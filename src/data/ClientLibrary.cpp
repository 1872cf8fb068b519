// The client library's texts and errors: which error numbers break a link, and a last error as a DbError.
// Talks to no server: it reads what the client library kept of a link's or a statement's last call.

#include "data/ClientLibrary.h"

namespace vitrana {

QString fromC(const char *text)
{
    return QString::fromUtf8(text ? text : "");
}

bool breaksLink(unsigned error)
{
    switch (error) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_IPSOCK_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_HANDSHAKE_ERR:
    case CR_SERVER_LOST:
    case CR_COMMANDS_OUT_OF_SYNC:
    case CR_MALFORMED_PACKET:
    case CR_SERVER_LOST_EXTENDED:
    case CR_ERR_NET_READ:
    case CR_ERR_NET_WRITE:
    case ER_SERVER_SHUTDOWN:
    case ER_CONNECTION_KILLED:
    // On an encrypted link a reset or a read timeout comes through the TLS layer.
    case CR_SSL_CONNECTION_ERROR:
        return true;
    default:
        return false;
    }
}

DbError linkError(MYSQL *mysql)
{
    return DbError{fromC(mysql_error(mysql)), mysql_errno(mysql), fromC(mysql_sqlstate(mysql))};
}

DbError statementError(MYSQL_STMT *stmt)
{
    return DbError{fromC(mysql_stmt_error(stmt)), mysql_stmt_errno(stmt), fromC(mysql_stmt_sqlstate(stmt))};
}

} // namespace vitrana
