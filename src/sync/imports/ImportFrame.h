#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace vitrana {

class ChunkFlags;
class Query;
class RunContext;
class SentFlag;

/// An import phase as the frame runs it: its shop list, what is read ahead for a page of it, and
/// how one row is taken over.
struct ImportPhase
{
    /// What a failing row is named, and its flags are set, as ("cliente", "pedido").
    QString kind;
    /// The shop list, read a page at a time by its key (KeysetPager).
    Query *list{nullptr};
    /// The list's unique integer key as its text qualifies it ("oc_order.order_id"); a failing row
    /// is named by its value.
    QString key;
    /// The flag each row gets once its ERP rows are in (ChunkFlags).
    const SentFlag *flag{nullptr};
    /// Shown before the list is read; nothing when empty.
    QString message{};
    QString label{};
    /// Shown once the list is counted and holds rows, with the count for %1, balloon shown; then
    /// the window gets a turn (OpenCart mode) whether it was shown or not. Nothing when empty.
    QString countMessage{};
    QString countLabel{};
    /// Assigns the list's parameters; the list is closed.
    std::function<void()> assignParams{};
    /// Runs once the list is counted, before its first page, with the count; may be empty.
    std::function<void(int count)> afterCount{};
    /// Reads ahead for the page the list holds, whose keys are given in its order, before its first
    /// row; an error here is no one row's and ends the phase.
    std::function<void(const QList<qint64> &keys)> readAhead{};
    /// Takes the list's current row over, and adds it to the flags once its ERP rows are in.
    std::function<void(ChunkFlags &flags)> row{};
    /// The line naming a row added watched (ChunkFlags::add) that the shop changed meanwhile; may
    /// be empty when no row is added watched.
    std::function<QString(qint64 key)> editedLine{};
    /// The crash point passed once the flags of a page are set.
    const char *flaggedPoint{""};
    /// Each row is also counted as the catalogue's are (RunContext::countRow), so that a row whose
    /// error ends the phase counts as a failed row too; otherwise such an error counts for the
    /// step alone.
    bool countRows{true};
};

// The frame of an import phase (shop to ERP): the one place that pages, counts, reads ahead,
// isolates and flags the rows of both imports.

/// Runs @p phase: its start message, one yield (OpenCart mode), its list closed, its parameters
/// assigned and its first page opened; the whole list counted, its count message, the progress bar
/// at 0 of the count (OpenCart mode). Then, page by page: the page read ahead and each of its rows,
/// with a yield, a step of the progress bar (OpenCart mode) and the row's work, taken over; then
/// the flags of the rows added set together (ChunkFlags::flushAfter), each row the shop changed
/// meanwhile named in the log, and the page's crash point passed. A failing row fails alone
/// (RunContext::isolateRow, named by the phase's kind and its key) and the phase goes on; what
/// breaks the phase itself ends it. The list is closed at the end; after an error it stays where
/// it was.
void runImportPhase(RunContext &run, const ImportPhase &phase);

} // namespace vitrana
