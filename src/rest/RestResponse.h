#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QString>

namespace vitrana {

class RestAdapter;

/// The last answer of the requests bound to it. Taking a new answer reloads the tables of every
/// adapter bound to it.
class RestResponse
{
public:
    /// Binds @p adapter; it must outlive this response.
    void addAdapter(RestAdapter &adapter);

    /// Takes a new answer: keeps it, parses it as JSON and reloads the bound adapters' tables
    /// (emptied when the body is not JSON). Never throws.
    void setAnswer(int statusCode, const QString &reasonPhrase, const QByteArray &contentType, const QByteArray &body);

    int statusCode() const { return m_statusCode; }
    QString reasonPhrase() const { return m_reasonPhrase; }
    QByteArray contentType() const { return m_contentType; }
    /// True for a status from 200 to 299.
    bool isSuccess() const;
    /// True when the body is a JSON object or array.
    bool isJson() const { return !m_json.isNull(); }
    QJsonDocument json() const { return m_json; }
    /// The shop's own text of an error answer: the "message" member of a JSON object body
    /// (how WooCommerce reports errors); empty when there is none.
    QString shopMessage() const;

private:
    QList<RestAdapter *> m_adapters;
    int m_statusCode{0};
    QString m_reasonPhrase;
    QByteArray m_contentType;
    QJsonDocument m_json;
};

} // namespace vitrana
