// The REST response: the last answer of its requests, parsed and handed to its adapters.
// Talks to no server: it holds what the WooCommerce REST API answered.
#include "rest/RestResponse.h"

#include "rest/RestAdapter.h"

#include <QJsonObject>

namespace vitrana {

void RestResponse::addAdapter(RestAdapter &adapter)
{
    m_adapters.append(&adapter);
}

void RestResponse::setAnswer(int statusCode, const QString &reasonPhrase, const QByteArray &contentType,
                             const QByteArray &body)
{
    m_statusCode = statusCode;
    m_reasonPhrase = reasonPhrase;
    m_contentType = contentType;
    QJsonParseError error;
    m_json = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        m_json = {};
    for (RestAdapter *adapter : std::as_const(m_adapters))
        adapter->reload(m_json);
}

bool RestResponse::isSuccess() const
{
    return m_statusCode >= 200 && m_statusCode <= 299;
}

QString RestResponse::shopMessage() const
{
    if (!m_json.isObject())
        return {};
    return m_json.object().value(u"message").toString().trimmed();
}

} // namespace vitrana
