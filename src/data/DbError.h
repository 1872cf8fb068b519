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

} // namespace vitrana
