#pragma once

#include "text/Error.h"

namespace vitrana {

/// An error of the database layer: the server's or client library's own message, with the
/// MySQL error number and SQLSTATE where the server gave them (0 and empty otherwise).
class DbError : public Error
{
public:
    explicit DbError(const QString &message, unsigned errorNumber = 0, const QString &sqlState = {});

    unsigned errorNumber() const { return m_errorNumber; }
    QString sqlState() const { return m_sqlState; }

private:
    unsigned m_errorNumber;
    QString m_sqlState;
};

/// The server errors that mean no row can be written, whatever its values: the login lacks a
/// right (1044, 1142, 1143, 1227), the server is read-only (1290, 1036, 1792), a table or the disk
/// is full (1114, 1021), the database, a table or a column is missing (1049, 1146, 1054), or the
/// storage engine failed (1030). Every other error, and an error that is not a DbError, is false:
/// those are about the row's own data (too long, out of range, duplicate, constraint, a trigger's
/// SIGNAL 1644, lock wait 1205, deadlock 1213) or our own checks.
bool isServerFault(const std::exception &error);

} // namespace vitrana
