#pragma once

#include "rest/FormFields.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace vitrana {

class OAuthStamps;
class RestResponse;
struct Settings;

/// The client every request of the module goes through: the shop's base address and REST keys
/// come from the live settings (WC_URL, WC_CONSUMER_KEY, WC_CONSUMER_SECRET) at each call, each
/// request is signed by OAuth 1.0a, and the caller waits for the answer.
class RestClient
{
public:
    static constexpr const char *accept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
    static constexpr const char *acceptCharset = "utf-8, *;q=0.8";
    static constexpr const char *contentType = "application/x-www-form-urlencoded";
    static constexpr std::chrono::milliseconds defaultTimeout{30000};

    /// @param settings read at every call; must outlive the client.
    explicit RestClient(const Settings &settings);
    ~RestClient();

    /// Replaces the source of nonces and timestamps (tests fix them).
    void setStamps(std::unique_ptr<OAuthStamps> stamps);
    /// TLS settings for every request, e.g. to trust a test authority. Certificates are always
    /// verified; without this call the system's authorities are used.
    void setSslConfiguration(const QSslConfiguration &configuration);
    /// How long one request may take from sending to the end of the answer.
    void setTimeout(std::chrono::milliseconds timeout);

    /// Sends @p method to the base address + @p resource with @p body form-encoded (for methods
    /// with a body), signed, and waits for the answer, which @p response takes (reloading its
    /// tables) whatever the status. Throws vitrana::Error, having sent nothing, when the address
    /// or a key is not set; "REST request failed: <cause>" when no answer came (no connection, TLS
    /// failure, time-out); one naming the HTTP status and the shop's message when the status is
    /// not 2xx; "Response content is not valid JSON" for a 2xx answer that is not JSON.
    /// Keeps user input out while it waits; a nested call throws.
    void execute(const QByteArray &method, const QString &resource, const FormFields &body, RestResponse &response);

private:
    const Settings &m_settings;
    QNetworkAccessManager m_manager;
    std::unique_ptr<OAuthStamps> m_stamps;
    std::optional<QSslConfiguration> m_sslConfiguration;
    std::chrono::milliseconds m_timeout{defaultTimeout};
    bool m_busy{false};
};

} // namespace vitrana
