// All of a run's locks, on the ERP link and on the shop link: taken all or none, given back together.
// Talks to the ERP server (con) and the shop server (con_externo); words a refusal, writes no row, logs nothing.
#include "sync/servers/RunLocks.h"

#include "config/Settings.h"
#include "data/Cad.h"
#include "data/DbError.h"

#include <QScopeGuard>

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// What a Galera node answers to get_lock while replication is on.
constexpr unsigned lockRefusedByServer = 1235;

} // namespace

RunLocks::RunLocks(Cad &cad)
{
    // One line a lock, in the order they are taken.
    m_locks.push_back({NamedLock{cad.con},
                       [](const Settings &s, bool distinctCase) {
                           return NamedLock::erpName(s.erp.database, s.empresa, distinctCase);
                       },
                       false});
    m_locks.push_back(
        {NamedLock{cad.con_externo},
         [](const Settings &s, bool distinctCase) { return NamedLock::shopName(s.shop.database, distinctCase); },
         true});
}

bool RunLocks::acquireAll(const Settings &settings, const std::function<void(Connection &)> &prepare)
{
    // A lock refused or a link failing gives back the ones already taken.
    auto giveBack = qScopeGuard([this] { releaseAll(); });
    m_busyHolder.reset();
    m_refusal.reset();
    for (Held &held : m_locks) {
        if (prepare)
            prepare(held.lock.link());
        try {
            const QString name = nameOn(held, settings);
            const bool taken = held.lock.acquire(name);
            if (held.mayBeRefused)
                m_refusal = QString{};
            if (!taken) {
                // Only a run that is skipped asks: the history names who kept it waiting.
                m_busyHolder = held.lock.holder(name);
                return false;
            }
        } catch (const DbError &e) {
            if (!held.mayBeRefused || e.errorNumber() != lockRefusedByServer)
                throw;
            // Failing every run would stop the shop for good; two runs at once is the lesser harm.
            m_refusal =
                u"O servidor da loja não aceita travas nomeadas (%1): a sincronização segue sem a trava da loja"_s.arg(
                    e.message());
        }
    }
    giveBack.dismiss();
    return true;
}

QString RunLocks::nameOn(const Held &held, const Settings &settings)
{
    const QString folded = held.name(settings, false);
    const QString distinct = held.name(settings, true);
    // Most database names are lower case: their lock costs no question.
    return folded == distinct || !held.lock.distinguishesCase() ? folded : distinct;
}

void RunLocks::releaseAll()
{
    for (Held &held : m_locks)
        held.lock.release();
}

void RunLocks::confirmAll()
{
    for (Held &held : m_locks)
        held.lock.confirm();
}

bool RunLocks::lost() const
{
    return lostLink() != nullptr;
}

const Connection *RunLocks::lostLink() const
{
    const auto lost = std::ranges::find_if(m_locks, [](const Held &held) { return held.lock.lost(); });
    return lost == m_locks.end() ? nullptr : &lost->lock.link();
}

bool RunLocks::heldOn(const Connection &link) const
{
    return std::ranges::any_of(m_locks,
                               [&link](const Held &held) { return &held.lock.link() == &link && held.lock.held(); });
}

QString RunLocks::busyMessage()
{
    return u"sincronização já em andamento"_s;
}

} // namespace vitrana
