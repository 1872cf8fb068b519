#pragma once

#include "data/Value.h"

#include <QList>
#include <QString>

#include <functional>

namespace vitrana {

class Query;
class RunContext;
class SentFlag;

/// The shop flags of one chunk of imported customers or orders, set together in one statement
/// once their ERP rows are in, instead of one statement per row: over a remote shop link that
/// round trip per row was most of an import's time.
///
/// Each row keeps its version check (SentFlag::markMany), so a row the shop edited after the list
/// was read stays "N" for the next run. A run that dies before the chunk's flags leaves its rows
/// "N" with their ERP rows committed: the next run finds them there (an order by the recognition,
/// a customer by its shop id) and writes nothing twice.
///
/// When the shop refuses the chunk's statement (a trigger of its own refusing one row), each row
/// is flagged by itself, and a row refused again fails alone (RunContext::isolateRow, named by
/// @p kind and its key), as it did when every row was flagged by itself. On a table without
/// transactions (stock OpenCart's MyISAM) the rows before the refusing one keep their "S": they
/// count as flagged, not as changed in the shop.
///
/// Row by row, the reference the chunked import is compared with, each row is flagged at once
/// with a statement of its own, as before.
class ChunkFlags
{
public:
    /// @param flag the table's guarded flag, with a single key column
    /// @param kind what a failing row is named ("pedido", "cliente")
    /// @param rowByRow each row is flagged by add() itself
    ChunkFlags(RunContext &run, const SentFlag &flag, QString kind, bool rowByRow);

    /// Flags the current row of @p list (its key and its version column `versao`) with the
    /// chunk, or at once row by row. @p watched: flush() names the row when it is left "N".
    /// Returns false only row by row, when the row changed since the list was read. Throws what
    /// the database throws.
    bool add(const Query &list, bool watched);
    /// Runs @p page (the reads and ERP writes of one page of the list, which add() its rows), then
    /// sets the flags of the rows added, in one statement, and returns the keys of the watched rows
    /// it left "N" (changed in the shop meanwhile), read with a second statement only when some row
    /// was left. Nothing row by row. Throws what the database throws when the link or the server
    /// fails.
    ///
    /// When @p page throws, the rows added before are flagged still where the shop link answers
    /// (their ERP rows are in), as they were one by one; a failure of that is let go (the rows stay
    /// "N" and the next run recognises them), and @p page's error goes on.
    QList<qint64> flushAfter(const std::function<void()> &page);

private:
    /// Sets the flags of the rows added since the last flush; see flushAfter(). The rows are
    /// dropped even when it throws.
    QList<qint64> flush();
    /// Flags each row by itself, each failure its own; returns the watched rows left "N".
    QList<qint64> flushOneByOne(const QList<QList<Value>> &rows, const QList<qint64> &watched);

    RunContext &m_run;
    const SentFlag &m_flag;
    QString m_kind;
    bool m_rowByRow;
    QList<QList<Value>> m_rows;
    QList<qint64> m_watched;
};

} // namespace vitrana
