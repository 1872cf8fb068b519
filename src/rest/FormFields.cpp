// Form fields: the application/x-www-form-urlencoded body of a request.
// Talks to no server.
#include "rest/FormFields.h"

#include <QUrl>

namespace vitrana {

QByteArray formEncode(const FormFields &fields)
{
    QByteArray text;
    for (const auto &[name, value] : fields) {
        if (!text.isEmpty())
            text.append('&');
        text.append(QUrl::toPercentEncoding(name));
        text.append('=');
        text.append(QUrl::toPercentEncoding(value));
    }
    return text;
}

} // namespace vitrana
