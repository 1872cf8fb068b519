#pragma once

#include <QString>

#include <stdexcept>

namespace vitrana {

/// Base of every error the core raises. message() is the error's own text, the part that the
/// activity log stores and that the operator sees after a Portuguese prefix.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);

    QString message() const;
};

/// A text that a strict conversion (integer, port, JSON object) could not accept.
class ConversionError : public Error
{
public:
    using Error::Error;
};

/// The text the operator sees for any exception: an Error's own message, otherwise what() read
/// as UTF-8.
QString errorText(const std::exception &e);

} // namespace vitrana
