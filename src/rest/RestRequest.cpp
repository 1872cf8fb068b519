// One REST request of the module: method, resource, form body and the response it fills.
// Talks to the WooCommerce REST API through RestClient.
#include "rest/RestRequest.h"

#include "rest/RestClient.h"

namespace vitrana {

RestRequest::RestRequest(RestClient &client, const QByteArray &method, const QString &resource, RestResponse &response)
    : m_client{client}
    , m_method{method}
    , m_resource{resource}
    , m_response{response}
{}

void RestRequest::setBodyParameter(const QString &name, const QString &value)
{
    for (auto &[existing, text] : m_body) {
        if (existing == name) {
            text = value;
            return;
        }
    }
    m_body.append({name, value});
}

void RestRequest::clearBody()
{
    m_body.clear();
}

void RestRequest::execute()
{
    m_client.execute(m_method, m_resource, m_body, m_response);
}

} // namespace vitrana
