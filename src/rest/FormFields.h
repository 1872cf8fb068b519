#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace vitrana {

/// Name-value pairs of a form-encoded request body, in the order they are sent.
using FormFields = QList<std::pair<QString, QString>>;

/// The application/x-www-form-urlencoded text of @p fields: names and values percent-encoded as
/// RFC 3986 unreserved characters (so "+", "&" and "=" in a value cannot change its meaning).
QByteArray formEncode(const FormFields &fields);

} // namespace vitrana
