#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>

namespace vitrana {

class ActivityLog;
class Cad;
class RunMemory;

/// What the program says once rather than each time it finds it, each under a name of its own.
enum class SaidTopic {
    FailedRow,         ///< a row that fails, under "<kind> <key>" (FailedRowLog)
    CancelledOrder,    ///< an imported order the ERP has cancelled since, under its line
    RefusedPush,       ///< a status push the shop did not keep, under its line
    ShopCancellation,  ///< an imported order the shop has cancelled since, under its line
    SecurityWarning,   ///< a link in clear or an http:// REST address, under NotedWarning::memoryName()
    NamedLocksRefused, ///< a shop server that refuses named locks
    LooseOrderTables,  ///< ERP order tables without transactions
    MissingIndex,      ///< the count of expected indexes the databases lack, under "indices_ausentes"
    SettingsCheck,     ///< a harmful setting under its key, or a check the shop could not take under its table
    RunSkipped,        ///< another run holds a lock: said once per stretch of skips
    LogFailure,        ///< why the activity log could not keep a line: shown on the view, never logged
    IgnoredOrder,      ///< a shop order left out for its status, under "pedido <id> na situação <status>"
};

/// Where what a topic said is remembered.
enum class SaidMemory {
    Nowhere, ///< said each time
    Process, ///< this process: said again after a restart
    Log,     ///< the activity log: its rows of ours
    Store,   ///< the settings file's local store (RunMemory), across processes; never the settings file itself
};

/// The one home of what the program said once: every topic, the memory it keeps what it said in
/// (the one table of them is in SaidOnce.cpp), and the saying itself, to the activity log (or, for
/// LogFailure, the view). A topic says a text under a name unless that text is what the name said
/// last; an empty text says nothing and is remembered, so that the text is said again should it
/// come back.
class SaidOnce
{
public:
    /// Says through @p log; asks the activity log on @p cad's ERP link (con).
    SaidOnce(Cad &cad, ActivityLog &log);
    SaidOnce(const SaidOnce &) = delete;
    SaidOnce &operator=(const SaidOnce &) = delete;

    /// The settings file's local store, for the topics that keep what they said across processes;
    /// nullptr for none.
    void setStore(RunMemory *store) { m_store = store; }

    /// Says @p text of @p topic under @p name unless it is the text said last under that name, as
    /// the topic's memory (or, where that cannot tell, its fallback) holds it; remembers it. A topic
    /// kept in the activity log asks for the very line, as sayLines() does. Never throws.
    void say(SaidTopic topic, const QString &name, const QString &text);
    /// The same for a topic that says one thing (NamedLocksRefused, LooseOrderTables, RunSkipped,
    /// LogFailure), under the topic's own name.
    void say(SaidTopic topic, const QString &text);
    /// Says each of @p lines of a topic kept in the activity log (CancelledOrder, RefusedPush,
    /// ShopCancellation) that no row of ours holds already, asking the log once for them all: a row
    /// left for the next run meets the same line on every run. When the log cannot be asked, every
    /// line is said. Returns the lines said now. Never throws.
    QStringList sayLines(SaidTopic topic, const QStringList &lines);
    /// Remembers @p text of a topic that says one thing as said, without saying it: the operator
    /// has it already.
    void note(SaidTopic topic, const QString &text);
    /// Forgets, in this process, what @p topic said under @p name (the topic's own name when
    /// empty): its next text is said, even the one said last. Asks no memory: the next text of a
    /// name this process never said is asked for as before.
    void forget(SaidTopic topic, const QString &name = {});

    /// Where @p topic keeps what it said.
    static SaidMemory memoryOf(SaidTopic topic);

private:
    /// What @p memory holds as said last under @p name of @p topic; nothing when it cannot tell.
    std::optional<QString> recall(SaidMemory memory, SaidTopic topic, const QString &name);
    /// Keeps @p text under @p name of @p topic in its memory, or where it asks otherwise.
    void remember(SaidTopic topic, const QString &name, const QString &text);
    /// Whether @p memory can be asked and told now.
    bool available(SaidMemory memory) const;
    /// Says @p text on the topic's channel.
    void tell(SaidTopic topic, const QString &text);
    /// The newest line of ours in the activity log that starts with @p start; empty when none,
    /// nothing when the log cannot be read.
    std::optional<QString> lastLogged(const QString &start);

    Cad &m_cad;
    ActivityLog &m_log;
    RunMemory *m_store{nullptr};
    /// What this process said, by topic and name.
    std::map<std::pair<SaidTopic, QString>, QString> m_said;
};

} // namespace vitrana
