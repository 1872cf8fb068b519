// How long the timed runs wait while a server keeps refusing a link: the count, the doubling, the reset.
// Talks to no server and reads no clock: the run's outcome comes in, a wait and a notice go out; it logs nothing.
#include "sync/servers/LinkBackoff.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

QString causeText(LinkRefusal cause)
{
    switch (cause) {
    case LinkRefusal::Tls:
        return u"TLS recusado"_s;
    case LinkRefusal::LoginMethod:
        return u"método de login recusado"_s;
    case LinkRefusal::AccessDenied:
        return u"login recusado"_s;
    }
    return {};
}

} // namespace

qint64 LinkBackoff::waitAfter(int refusals, qint64 intervalMs)
{
    qint64 wait{intervalMs};
    for (int doubled = 1; doubled < refusals && wait < longestWaitMs; ++doubled)
        wait = std::min(wait * 2, longestWaitMs);
    return wait;
}

qint64 LinkBackoff::runEnded(const std::optional<RefusedLink> &refusal, bool linked, const Settings &settings,
                             qint64 intervalMs)
{
    settingsChanged(settings);
    if (linked) {
        if (slowingDown())
            m_notice = u"Conexão %1 aceita: a sincronização volta ao intervalo normal."_s.arg(m_refused->link);
        reset();
    } else if (refusal) {
        // Another cause is another fault, mended or not: its count starts at one.
        if (m_refused != refusal)
            reset();
        m_refused = refusal;
        m_settings = settings;
        if (++m_refusals == 2)
            m_notice = u"Conexão %1 recusada de novo (%2): as próximas tentativas esperam o dobro a cada "
                       "recusa, até 15 min, pois cada recusa conta no max_connect_errors do servidor, que "
                       "ao fim bloqueia esta máquina até um FLUSH HOSTS; o intervalo normal volta quando as "
                       "configurações mudarem ou a conexão for aceita."_s.arg(refusal->link, causeText(refusal->cause));
    }
    return waitAfter(m_refusals, intervalMs);
}

bool LinkBackoff::settingsChanged(const Settings &settings)
{
    if (m_refusals == 0 || settings == m_settings)
        return false;
    const bool wasSlowing{slowingDown()};
    reset();
    return wasSlowing;
}

QString LinkBackoff::takeNotice()
{
    return std::exchange(m_notice, QString{});
}

void LinkBackoff::reset()
{
    m_refused.reset();
    m_refusals = 0;
}

} // namespace vitrana
