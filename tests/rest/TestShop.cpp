#include "TestShop.h"

#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>

namespace {

// Debian's python3 has python3-oauthlib; a python3 earlier on PATH (a version manager's) may not.
QString pythonWithOAuthlib()
{
    for (const QString &candidate : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import oauthlib")});
        if (probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return candidate;
    }
    return {};
}

} // namespace

TestShop::TestShop()
{
    m_running = start();
}

TestShop::~TestShop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.closeWriteChannel(); // the server ends when its input closes
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

bool TestShop::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
    const QString key = m_dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl could not make the test certificate: %1")
                      .arg(QString::fromLocal8Bit(openssl.readAllStandardError()) + openssl.errorString());
        return false;
    }
    const auto certificates = QSslCertificate::fromPath(cert);
    if (certificates.isEmpty()) {
        m_error = QStringLiteral("the test certificate cannot be read");
        return false;
    }
    m_ssl = QSslConfiguration::defaultConfiguration();
    m_ssl.setCaCertificates(certificates);

    const QString python = pythonWithOAuthlib();
    if (python.isEmpty()) {
        m_error = QStringLiteral("no python3 with oauthlib (install python3-oauthlib)");
        return false;
    }
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(python, {QStringLiteral(VITRANA_WOO_SERVER), QStringLiteral("--cert"), cert,
                            QStringLiteral("--key-file"), key, QStringLiteral("--key"),
                            QString::fromLatin1(consumerKey), QStringLiteral("--secret"),
                            QString::fromLatin1(consumerSecret), QStringLiteral("--log"),
                            m_dir.filePath(QStringLiteral("requests.jsonl"))});
    if (!m_server.waitForStarted(10000)) {
        m_error = QStringLiteral("the test server did not start: %1").arg(m_server.errorString());
        return false;
    }
    while (!m_server.canReadLine()) {
        if (!m_server.waitForReadyRead(20000)) {
            m_error = QStringLiteral("the test server did not say its ports");
            return false;
        }
    }
    const QList<QByteArray> ports = m_server.readLine().trimmed().split(' ');
    m_httpsPort = ports.value(0).toInt();
    m_httpPort = ports.value(1).toInt();
    if (m_httpsPort <= 0 || m_httpPort <= 0) {
        m_error = QStringLiteral("the test server gave no ports");
        return false;
    }
    return true;
}

QString TestShop::httpsBase(const QString &scenario) const
{
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(m_httpsPort).arg(scenario);
}

QString TestShop::httpBase(const QString &scenario) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_httpPort).arg(scenario);
}

QSslConfiguration TestShop::sslConfiguration() const
{
    return m_ssl;
}

QList<QJsonObject> TestShop::requests(const QString &scenario) const
{
    QList<QJsonObject> result;
    QFile file{m_dir.filePath(QStringLiteral("requests.jsonl"))};
    if (!file.open(QIODevice::ReadOnly))
        return result;
    while (!file.atEnd()) {
        const QJsonObject entry = QJsonDocument::fromJson(file.readLine()).object();
        if (entry.value(u"scenario").toString() == scenario)
            result.append(entry);
    }
    return result;
}
