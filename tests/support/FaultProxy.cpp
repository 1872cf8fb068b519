/*
 * Drives the fault proxy script as a child process through a line protocol on its stdin and
 * stdout. The constructor starts it with this process's pid, and with a target port when one is
 * given. It then reads the script's first line, "listen <port> control <port>", to get the port
 * that clients connect to. Each setting method builds one command line and goes through command(),
 * which writes the line and waits for a reply of "ok" or one beginning "ok ". Any other reply, an
 * ended process or 10 s of silence throws. The calls are synchronous, so each setting is
 * acknowledged before the test goes on.
 */
#include "FaultProxy.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include <stdexcept>

namespace vitrana::test {

using namespace Qt::StringLiterals;

namespace {

// Bounds both the start of the process and the wait for every reply.
constexpr int answerTimeoutMs = 10000;

// Every error path ends here with the "fault proxy: " prefix. [[noreturn]] lets callers treat a
// call to it as the end of a branch.
[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error{"fault proxy: " + what.toStdString()};
}

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// Durations are sent as plain milliseconds, e.g. 300ms becomes "300". A negative duration throws
// before anything is sent.
QByteArray milliseconds(std::chrono::milliseconds duration)
{
    if (duration.count() < 0)
        fail(u"negative duration"_s);
    return number(duration.count());
}

QByteArray refusalWord(FaultProxy::Refusal how)
{
    // Refusal::Reset is sent as "reset", and ClosedPort as "on".
    return how == FaultProxy::Refusal::Reset ? "reset" : "on";
}

} // namespace

FaultProxy::FaultProxy(int targetPort)
{
    QStringList arguments{QString::fromUtf8(VITRANA_FAULT_PROXY), u"--parent"_s,
                          QString::number(QCoreApplication::applicationPid())};
    // With no target port, no --target-port argument is passed. The environment variable is only
    // checked for presence here.
    if (targetPort > 0)
        arguments << u"--target-port"_s << QString::number(targetPort);
    else if (qEnvironmentVariableIsEmpty("VITRANA_TEST_PORT"))
        fail(u"VITRANA_TEST_PORT is not set: run the tests through scripts/test, which starts the test server"_s);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QString::fromUtf8(VITRANA_PYTHON3), arguments);
    if (!m_process.waitForStarted(answerTimeoutMs))
        fail(u"cannot start %1: %2"_s.arg(QString::fromUtf8(VITRANA_PYTHON3), m_process.errorString()));
    // "listen <port> control <port>"
    const QList<QByteArray> words = readLine().split(' ');
    // Only a four-word line starting with "listen" is accepted. For example, "listen 40123 control
    // 40124" gives 40123, and the control port is not used.
    m_port = words.size() == 4 && words[0] == "listen" ? words[1].toInt() : 0;
    if (m_port <= 0)
        fail(u"no port in its first line"_s);
}

FaultProxy::~FaultProxy()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // the proxy ends when its input closes
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QByteArray FaultProxy::readLine()
{
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning)
            fail(u"the process ended"_s);
        // The second canReadLine() check catches a line that arrived just as the wait gave up.
        if (!m_process.waitForReadyRead(answerTimeoutMs) && !m_process.canReadLine())
            fail(u"no answer"_s);
    }
    return m_process.readLine().trimmed();
}

QByteArray FaultProxy::command(const QByteArray &line)
{
    m_process.write(line + '\n');
    const QByteArray reply = readLine();
    if (reply != "ok" && !reply.startsWith("ok "))
        fail(QString::fromUtf8(line + ": " + reply));
    // Drops the "ok " prefix: "ok connections=1 open=0" returns "connections=1 open=0", while a
    // bare "ok" returns an empty array.
    return reply.mid(3);
}

void FaultProxy::setDelay(std::chrono::milliseconds oneWay)
{
    command("delay " + milliseconds(oneWay));
}

void FaultProxy::resetAfter(qint64 bytes, Direction direction)
{
    if (bytes < 0)
        fail(u"negative byte count"_s);
    // Anything other than Up or Down is sent as "both".
    const char *word = direction == Direction::Up ? "up" : direction == Direction::Down ? "down" : "both";
    command("reset " + number(bytes) + ' ' + word);
}

void FaultProxy::stopResets()
{
    command("reset off");
}

void FaultProxy::refuse(bool on, Refusal how)
{
    // refuse(false) sends "refuse off" whatever how is.
    command(on ? "refuse " + refusalWord(how) : QByteArray{"refuse off"});
}

void FaultProxy::refuseFor(std::chrono::milliseconds duration, Refusal how)
{
    command("refuse " + refusalWord(how) + ' ' + milliseconds(duration));
}

void FaultProxy::stall(bool on)
{
    command(on ? "stall on" : "stall off");
}

void FaultProxy::hideTls(bool on)
{
    command(on ? "notls on" : "notls off");
}

void FaultProxy::alertTls(bool on)
{
    command(on ? "tlsalert on" : "tlsalert off");
}

void FaultProxy::endTls(bool on)
{
    command(on ? "tlseof on" : "tlseof off");
}

void FaultProxy::stallFor(std::chrono::milliseconds duration)
{
    command("stall on " + milliseconds(duration));
}

void FaultProxy::refuseStatements(const QByteArray &text, int errorNumber)
{
    // For example, refuseStatements("GET_LOCK", 1235) sends "sqlerror 1235 GET_LOCK".
    command("sqlerror " + QByteArray::number(errorNumber) + ' ' + text);
}

void FaultProxy::stopRefusingStatements()
{
    command("sqlerror off");
}

void FaultProxy::clear()
{
    command("clear");
}

FaultProxy::Counters FaultProxy::counters()
{
    Counters result;
    const QList<std::pair<QByteArray, qint64 *>> fields{{"connections", &result.connections},
                                                        {"open", &result.open},
                                                        {"refused", &result.refused},
                                                        {"resets", &result.resets},
                                                        {"up", &result.up},
                                                        {"down", &result.down},
                                                        {"delayed", &result.delayed}};
    // Each reply word is a name=value pair. Names not in the table are ignored, and counters the
    // reply leaves out stay 0.
    for (const QByteArray &pair : command("stats").split(' ')) {
        const qsizetype equals = pair.indexOf('=');
        for (const auto &[name, target] : fields) {
            if (pair.left(equals) == name)
                *target = pair.mid(equals + 1).toLongLong();
        }
    }
    return result;
}

qint64 FaultProxy::bytesForwarded()
{
    // Both numbers come from one stats round trip, so they describe the same moment.
    const Counters now = counters();
    return now.up + now.down;
}

} // namespace vitrana::test
