/*
 * Measures the longest gap between answers on both of the Cad's links. The constructor starts the
 * clock and sets each link's progress hook to answered(), and the destructor clears both hooks.
 * answered() keeps the widest gap between answers, and longestMs() also counts the gap still open.
 */
#include "LinkSilence.h"

#include "data/Cad.h"

#include <algorithm>

namespace vitrana::test {

LinkSilence::LinkSilence(Cad &cad)
    : m_cad{cad}
{
    m_clock.start();
    for (Connection *link : {&m_cad.con, &m_cad.con_externo})
        link->setProgressHook([this] { answered(); });
}

LinkSilence::~LinkSilence()
{
    for (Connection *link : {&m_cad.con, &m_cad.con_externo})
        link->setProgressHook({});
}

void LinkSilence::answered()
{
    const qint64 now = m_clock.nsecsElapsed();
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
}

double LinkSilence::longestMs() const
{
    return static_cast<double>(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6;
}

} // namespace vitrana::test
