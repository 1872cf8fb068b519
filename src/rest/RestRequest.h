#pragma once

#include "rest/FormFields.h"

#include <QByteArray>
#include <QString>

namespace vitrana {

class RestClient;
class RestResponse;

/// One request of the module: its client, method, resource path (appended to the shop's base
/// address) and the response that receives the answer, plus the form-encoded body parameters.
class RestRequest
{
public:
    RestRequest(RestClient &client, const QByteArray &method, const QString &resource, RestResponse &response);

    QByteArray method() const { return m_method; }
    QString resource() const { return m_resource; }
    void setResource(const QString &resource) { m_resource = resource; }
    RestResponse &response() const { return m_response; }
    const FormFields &body() const { return m_body; }

    /// Sets the body parameter @p name, replacing an earlier value of the same name.
    void setBodyParameter(const QString &name, const QString &value);
    void clearBody();

    /// Sends the request and waits for the answer, which reaches the response (and its tables).
    /// Throws vitrana::Error as RestClient::execute() does.
    void execute();

private:
    RestClient &m_client;
    QByteArray m_method;
    QString m_resource;
    RestResponse &m_response;
    FormFields m_body;
};

} // namespace vitrana
