#pragma once

#include "config/Settings.h"
#include "sync/run/RunOptions.h"
#include "sync/run/RunSummary.h"
#include "sync/servers/HarmfulSettings.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace vitrana {

class ActivityLog;
class Cad;
class Clock;
class FailedRowLog;
class Query;
class RunLocks;
class RunMemory;

/// What every phase of one run shares: the data module, the run's own copy of the settings, status
/// and log, the clock, the shop mode (never None during a run) and the run's counts; and the common
/// frame of a list phase.
class RunContext
{
public:
    /// Takes a copy of @p settings: a change typed in the window while the run yields reaches the
    /// next run, never this one.
    RunContext(Cad &cad, const Settings &settings, ActivityLog &log, Clock &clock, ShopMode mode);

    Cad &cad;
    /// The settings as they were when the run started.
    const Settings settings;
    ActivityLog &log;
    Clock &clock;
    const ShopMode mode;
    /// What the run did so far; the phases count their customers, orders and pushes here.
    RunTally counts;

    bool isOpenCart() const { return mode == ShopMode::OpenCart; }

    /// The row-by-row references and the chunk sizes (tests and benchmarks only).
    RunOptions options;

    /// Whole runs set this: the first catalogue list a phase opens asks the ERP, in one statement,
    /// which of the five catalogue lists (brands, units, groups, subgroups, products) hold any row,
    /// so that a run with nothing flagged reads none of them.
    bool checkCatalogueFirst{false};
    /// False when @p list is a catalogue list that held no row when checkCatalogueFirst asked; a
    /// row flagged since then waits for the next run, as one flagged after its list was read does.
    /// When the check fails, every list may hold rows and reports its own error.
    bool mayHoldRows(const Query &list);

    /// Whole runs set these: the locks the run holds, and where failing rows are logged (each one
    /// every run when not set).
    RunLocks *locks{nullptr};
    FailedRowLog *failedRowLog{nullptr};
    /// Whole runs set this: what runs remember across processes (nullptr: nothing is kept).
    RunMemory *memory{nullptr};
    /// Whole runs set this: the findings of the run's settings (HarmfulSettings), worked out when a
    /// phase first asks. Not set: nothing is held.
    std::function<const SettingsFindings &()> settingsFindings;

    /// The harmful setting that holds @p work in this run; nullptr when none does. A held work
    /// counts the current step as failed, without ending the run: the other phases go on.
    const HarmfulSetting *heldBy(HeldWork work);

    /// Lets pending window events run once (may throw StopRequested). Throws Error, letting nothing
    /// run, while a transaction is open on either link, and once the run's lock is lost. After a
    /// pause of more than pauseLimitMs since the previous turn (a box held open, a suspend), asks
    /// each link that holds a lock whether it still does before the run writes again: a lock gone
    /// ends the run like a lost link (DbError when the link itself is gone).
    void yield();
    /// Starts the pause measure afresh: the run's locks were just taken.
    void startTurns();
    /// Longer than this between two turns (milliseconds, on a clock that counts suspend) is a pause.
    static constexpr qint64 pauseLimitMs{5000};
    /// Shows a status message with its label, balloon not shown.
    void show(const QString &message, const QString &label);

    void setProgress(int position, int maximum);
    /// Advances the progress bar by one row.
    void stepProgress();

    struct ListPhase
    {
        QString message;
        QString label;
        std::function<void()> assignParams{}; ///< may be empty
        std::function<void()> perRow{};
        bool progress{true};           ///< drive the progress bar
        bool listBeforeMessage{false}; ///< open the list before showing the start message
    };

    /// The phase skeleton: start message, one yield (OpenCart mode), list closed, parameters
    /// assigned, opened, progress 0 of the row count, then per row: yield, progress + 1, the row's
    /// work, next; finally the list is closed. After an error the list stays at the failing row.
    void runListPhase(Query &list, const ListPhase &phase);

    /// The frame up to the first row: start message, yield, list closed and, where it may hold
    /// rows, parameters assigned and @p open run (it returns the row count); progress reset. For a
    /// frame that reads its rows otherwise than runListPhase (the catalogue's chunks).
    void startListPhase(Query &list, const ListPhase &phase, const std::function<int()> &open);

    /// Runs the work on one row, counted in the run's counts: a row whose work raises an error
    /// counts as failed, and the error goes on to the run.
    void countRow(const std::function<void()> &work);

    /// The work on one row whose failure is its own (a customer, an order, a catalogue row): a
    /// bad row is named with @p kind and @p key, counted, logged (failedRowLog) and left for the
    /// next run, and the phase goes on. What breaks the phase itself still ends it: a lost link or
    /// lock (linkBroken()), a fault of the whole server (isServerFault), a stop.
    void isolateRow(const QString &kind, const QString &key, const std::function<void()> &work);

    /// A link of the run is lost, or the run's lock is.
    bool linkBroken() const;
    /// The run's lock went with a link that was opened again: the run must end.
    bool lockLost() const;

private:
    std::optional<QSet<const Query *>> m_emptyLists;
    /// Clock::sinceBoot() at the end of the previous turn.
    qint64 m_lastTurnMs{0};

    int m_position{0};
    int m_maximum{0};
};

} // namespace vitrana
