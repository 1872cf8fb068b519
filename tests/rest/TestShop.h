#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>

#include <memory>

/// The stand-in shop of the REST tests: woo_server.py on 127.0.0.1 over HTTPS (a certificate made
/// for the run, trusted only through sslConfiguration()) and plain HTTP. Stops with the object.
class TestShop
{
public:
    static constexpr const char *consumerKey = "ck_0123456789abcdef0123456789abcdef01234567";
    static constexpr const char *consumerSecret = "cs_76543210fedcba9876543210fedcba9876543210";

    /// Starts the server; on failure error() says why and isRunning() is false.
    TestShop();
    ~TestShop();

    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }

    /// "https://127.0.0.1:<port>/" + @p scenario, without a trailing slash.
    QString httpsBase(const QString &scenario) const;
    QString httpBase(const QString &scenario) const;
    /// Trusts the run's certificate (and nothing else), verification left on.
    QSslConfiguration sslConfiguration() const;

    /// The requests received so far whose first path segment is @p scenario, oldest first.
    QList<QJsonObject> requests(const QString &scenario) const;

private:
    bool start();

    QTemporaryDir m_dir;
    QProcess m_server;
    bool m_running{false};
    QString m_error;
    int m_httpsPort{0};
    int m_httpPort{0};
    QSslConfiguration m_ssl;
};
