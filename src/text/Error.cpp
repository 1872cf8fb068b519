// The core's error types, and the text the operator sees for any exception.
// Talks to no server.
#include "text/Error.h"

namespace vitrana {

Error::Error(const QString &message)
    : std::runtime_error{message.toStdString()}
{}

QString Error::message() const
{
    return QString::fromUtf8(what());
}

QString errorText(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const Error *>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

} // namespace vitrana
