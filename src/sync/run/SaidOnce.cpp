// The one home of what the program said once: each topic's memory of what it said, and the saying.
// Talks to the ERP server (con), where the activity log is written and asked what it holds.
#include "sync/run/SaidOnce.h"

#include "data/Cad.h"
#include "data/ManyRows.h"
#include "data/Query.h"
#include "data/ValueReading.h"
#include "sync/run/ActivityLog.h"
#include "sync/run/RunMemory.h"
#include "sync/run/RunView.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace vitrana {

namespace {

/// One topic: where it keeps what it said, where it asks when that memory cannot tell (no store
/// is set, or this process has not said the name) and keeps it when the memory is not there.
struct Topic
{
    SaidTopic topic;
    SaidMemory memory;
    SaidMemory otherwise;
    bool onView;          ///< said on the view (RunView::showLogFailure), not logged
    const char16_t *name; ///< the name of a topic that says one thing
};

// One line a topic, in SaidTopic's order. The names of the store are kept in the settings files'
// stores: changing one would say its warning again everywhere.
constexpr Topic topics[]{
    // clang-format off
    // topic                       memory               otherwise            view   own name
    {SaidTopic::FailedRow,         SaidMemory::Process, SaidMemory::Log,     false, u""},
    {SaidTopic::CancelledOrder,    SaidMemory::Log,     SaidMemory::Nowhere, false, u""},
    {SaidTopic::RefusedPush,       SaidMemory::Log,     SaidMemory::Nowhere, false, u""},
    {SaidTopic::ShopCancellation,  SaidMemory::Log,     SaidMemory::Nowhere, false, u""},
    {SaidTopic::SecurityWarning,   SaidMemory::Store,   SaidMemory::Process, false, u""},
    {SaidTopic::NamedLocksRefused, SaidMemory::Store,   SaidMemory::Nowhere, false, u"travas_nomeadas_recusadas"},
    {SaidTopic::LooseOrderTables,  SaidMemory::Store,   SaidMemory::Nowhere, false, u"tabelas_sem_transacao"},
    {SaidTopic::MissingIndex,      SaidMemory::Store,   SaidMemory::Nowhere, false, u""},
    {SaidTopic::SettingsCheck,     SaidMemory::Store,   SaidMemory::Process, false, u""},
    {SaidTopic::RunSkipped,        SaidMemory::Process, SaidMemory::Nowhere, false, u"sincronizacao_em_andamento"},
    {SaidTopic::LogFailure,        SaidMemory::Process, SaidMemory::Nowhere, true,  u"registro_nao_gravado"},
    {SaidTopic::IgnoredOrder,      SaidMemory::Process, SaidMemory::Log,     false, u""},
    // clang-format on
};

constexpr bool inTopicOrder()
{
    for (std::size_t i = 0; i < std::size(topics); ++i)
        if (static_cast<std::size_t>(topics[i].topic) != i)
            return false;
    return true;
}
static_assert(inTopicOrder(), "one line a topic, in SaidTopic's order");

const Topic &entry(SaidTopic topic)
{
    return topics[static_cast<std::size_t>(topic)];
}

} // namespace

SaidOnce::SaidOnce(Cad &cad, ActivityLog &log)
    : m_cad{cad}
    , m_log{log}
{}

SaidMemory SaidOnce::memoryOf(SaidTopic topic)
{
    return entry(topic).memory;
}

void SaidOnce::say(SaidTopic topic, const QString &name, const QString &text)
{
    const Topic &t = entry(topic);
    // The log's rows hold the very lines: asked for by the line, not under a name.
    if (t.memory == SaidMemory::Log) {
        sayLines(topic, {text});
        return;
    }
    const std::optional<QString> held = recall(t.memory, topic, name);
    const std::optional<QString> last = held ? held : recall(t.otherwise, topic, name);
    if (last != text && !text.isEmpty())
        tell(topic, text);
    if (held != text)
        remember(topic, name, text);
}

void SaidOnce::say(SaidTopic topic, const QString &text)
{
    say(topic, QString::fromUtf16(entry(topic).name), text);
}

QStringList SaidOnce::sayLines(SaidTopic topic, const QStringList &lines)
{
    QStringList fresh = lines;
    fresh.removeDuplicates();
    fresh.removeAll(QString{});
    if (fresh.isEmpty())
        return fresh;
    try {
        QList<Value> params;
        for (const QString &line : std::as_const(fresh))
            params << Value{line};
        const ResultSet held = selectForValues(m_cad.con, ActivityLog::ownRowsAmong, params);
        for (const QList<Value> &row : std::as_const(held.rows))
            if (const std::optional<QString> text = heldText(row.value(0)))
                fresh.removeAll(*text);
    } catch (const std::exception &) {
        // Said again rather than lost.
    }
    for (const QString &line : std::as_const(fresh))
        tell(topic, line);
    return fresh;
}

void SaidOnce::note(SaidTopic topic, const QString &text)
{
    remember(topic, QString::fromUtf16(entry(topic).name), text);
}

void SaidOnce::forget(SaidTopic topic, const QString &name)
{
    const QString key = name.isEmpty() ? QString::fromUtf16(entry(topic).name) : name;
    if (const auto said = m_said.find({topic, key}); said != m_said.end())
        said->second.clear();
}

std::optional<QString> SaidOnce::recall(SaidMemory memory, SaidTopic topic, const QString &name)
{
    switch (memory) {
    case SaidMemory::Nowhere:
        return std::nullopt;
    case SaidMemory::Process:
        if (const auto said = m_said.find({topic, name}); said != m_said.end())
            return said->second;
        return std::nullopt;
    case SaidMemory::Log:
        return lastLogged(name + u": "_s);
    case SaidMemory::Store:
        if (!m_store)
            return std::nullopt;
        return m_store->recall(name);
    }
    return std::nullopt;
}

bool SaidOnce::available(SaidMemory memory) const
{
    return memory != SaidMemory::Nowhere && (memory != SaidMemory::Store || m_store);
}

void SaidOnce::remember(SaidTopic topic, const QString &name, const QString &text)
{
    const Topic &t = entry(topic);
    const SaidMemory memory = available(t.memory) ? t.memory : t.otherwise;
    switch (memory) {
    case SaidMemory::Process:
        m_said[{topic, name}] = text;
        break;
    case SaidMemory::Store:
        if (m_store)
            m_store->remember(name, text);
        break;
    case SaidMemory::Nowhere:
    case SaidMemory::Log:
        // Nothing to keep; the log's row is its own memory.
        break;
    }
}

void SaidOnce::tell(SaidTopic topic, const QString &text)
{
    if (entry(topic).onView)
        m_log.view().showLogFailure(text);
    else
        logLine(m_log, text);
}

std::optional<QString> SaidOnce::lastLogged(const QString &start)
{
    try {
        Query q{m_cad.con, u"qlinhafalha"_s, ActivityLog::lastOwnRowLike};
        q.setParamText(u"inicio"_s, start + u'%');
        q.open();
        return q.isEmpty() ? QString{} : q.asString(u"descricao"_s);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace vitrana
