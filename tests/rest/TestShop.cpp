#include "TestShop.h"

#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>

using namespace Qt::StringLiterals;

namespace {

// Debian's python3 has python3-oauthlib; a python3 earlier on PATH (a version manager's) may not.
QString pythonWithOAuthlib()
{
    for (const QString &candidate : {u"python3"_s, u"/usr/bin/python3"_s}) {
        QProcess probe;
        probe.start(candidate, {u"-c"_s, u"import oauthlib"_s});
        // Each candidate gets 20 s. A timeout, a crash or a non-zero exit (the import failed)
        // moves on to the next one, and the result is empty when none passes.
        if (probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return candidate;
    }
    return {};
}

} // namespace

TestShop::TestShop()
{
    // start() runs only here, and its result is all that isRunning() reports.
    m_running = start();
}

TestShop::~TestShop()
{
    // There is nothing to stop when start() failed before launching the server, or when the server
    // has already exited.
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.closeWriteChannel(); // the server ends when its input closes
    // If closing its input does not end the server within 5 s, it is killed and then reaped.
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

bool TestShop::start()
{
    if (!m_dir.isValid()) {
        m_error = u"no temporary directory"_s;
        return false;
    }
    const QString cert = m_dir.filePath(u"cert.pem"_s);
    const QString key = m_dir.filePath(u"key.pem"_s);
    QProcess openssl;
    openssl.start(u"openssl"_s,
                  {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                   u"-nodes"_s, u"-keyout"_s, key, u"-out"_s, cert, u"-days"_s, u"1"_s, u"-subj"_s, u"/CN=127.0.0.1"_s,
                   u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s});
    // A timeout or a non-zero exit fails, and the error text joins openssl's stderr with the
    // process error string.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        m_error = u"openssl could not make the test certificate: %1"_s.arg(
            QString::fromLocal8Bit(openssl.readAllStandardError()) + openssl.errorString());
        return false;
    }
    const auto certificates = QSslCertificate::fromPath(cert);
    if (certificates.isEmpty()) {
        m_error = u"the test certificate cannot be read"_s;
        return false;
    }
    m_ssl = QSslConfiguration::defaultConfiguration();
    // The CA list is replaced rather than added to, so only this run's certificate verifies with
    // m_ssl.
    m_ssl.setCaCertificates(certificates);

    const QString python = pythonWithOAuthlib();
    if (python.isEmpty()) {
        m_error = u"no python3 with oauthlib (install python3-oauthlib)"_s;
        return false;
    }
    // The server's stderr passes through to the test's own stderr, while stdout stays readable for
    // the ports line.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(python, {QString::fromUtf8(VITRANA_WOO_SERVER), u"--cert"_s, cert, u"--key-file"_s, key, u"--key"_s,
                            QString::fromLatin1(consumerKey), u"--secret"_s, QString::fromLatin1(consumerSecret),
                            u"--log"_s, m_dir.filePath(u"requests.jsonl"_s)});
    if (!m_server.waitForStarted(10000)) {
        m_error = u"the test server did not start: %1"_s.arg(m_server.errorString());
        return false;
    }
    // Waits up to 20 s per read until a whole line is buffered.
    while (!m_server.canReadLine()) {
        if (!m_server.waitForReadyRead(20000)) {
            m_error = u"the test server did not say its ports"_s;
            return false;
        }
    }
    // The line is expected as "<https port> <http port>", e.g. "8443 8080". A missing word comes
    // back from value() as an empty array, which toInt() turns into 0, so a short line fails the
    // check below.
    const QList<QByteArray> ports = m_server.readLine().trimmed().split(' ');
    m_httpsPort = ports.value(0).toInt();
    m_httpPort = ports.value(1).toInt();
    if (m_httpsPort <= 0 || m_httpPort <= 0) {
        m_error = u"the test server gave no ports"_s;
        return false;
    }
    return true;
}

QString TestShop::httpsBase(const QString &scenario) const
{
    return u"https://127.0.0.1:%1/%2"_s.arg(m_httpsPort).arg(scenario);
}

QString TestShop::httpBase(const QString &scenario) const
{
    return u"http://127.0.0.1:%1/%2"_s.arg(m_httpPort).arg(scenario);
}

QSslConfiguration TestShop::sslConfiguration() const
{
    return m_ssl;
}

QList<QJsonObject> TestShop::requests(const QString &scenario) const
{
    QList<QJsonObject> result;
    QFile file{m_dir.filePath(u"requests.jsonl"_s)};
    // Before the server has logged anything there is no file, and the list is empty.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    while (!file.atEnd()) {
        // Each log line is one JSON object. A line that does not parse gives an empty object,
        // which holds no scenario value.
        const QJsonObject entry = QJsonDocument::fromJson(file.readLine()).object();
        if (entry.value(u"scenario").toString() == scenario)
            result.append(entry);
    }
    return result;
}
