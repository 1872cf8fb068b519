// The shop flags of a chunk of imported customers or orders, set in one statement after their ERP rows.
// Talks to the shop server (con_externo).
#include "sync/imports/ChunkFlags.h"

#include "data/Cad.h"
#include "data/ManyRows.h"
#include "data/SentFlag.h"
#include "data/SqlBuilders.h"
#include "data/ValueReading.h"
#include "sync/run/RunContext.h"

#include <QSet>

#include <utility>

using namespace Qt::StringLiterals;

namespace vitrana {

ChunkFlags::ChunkFlags(RunContext &run, const SentFlag &flag, QString kind, bool rowByRow)
    : m_run{run}
    , m_flag{flag}
    , m_kind{std::move(kind)}
    , m_rowByRow{rowByRow}
{}

bool ChunkFlags::add(const Query &list, bool watched)
{
    if (m_rowByRow)
        return m_flag.markRow(m_run.cad.qauxext, list);
    const QString &key = m_flag.keys().constFirst();
    m_rows << QList<Value>{list.value(key), list.value(u"versao"_s)};
    if (watched)
        m_watched << list.asInteger(key);
    return true;
}

QList<qint64> ChunkFlags::flush()
{
    const QList<QList<Value>> rows = std::exchange(m_rows, {});
    const QList<qint64> watched = std::exchange(m_watched, {});
    if (rows.isEmpty())
        return {};
    qint64 flagged = 0;
    try {
        flagged = m_flag.markMany(m_run.cad.con_externo, rows);
    } catch (const std::exception &) {
        if (m_run.linkBroken())
            throw;
        return flushOneByOne(rows, watched);
    }
    if (watched.isEmpty() || flagged >= rows.size())
        return {};
    // Some row changed after the list was read (or its answer said so); only the watched ones
    // are named.
    const QString &key = m_flag.keys().constFirst();
    const ResultSet waiting = selectForIds(m_run.cad.con_externo, stillWaitingSelect(m_flag.table(), key), watched);
    QSet<qint64> left;
    for (const QList<Value> &row : waiting.rows)
        if (const std::optional<qint64> id = heldInteger(row.value(0)))
            left.insert(*id);
    QList<qint64> out;
    for (const qint64 id : watched)
        if (left.contains(id))
            out << id;
    return out;
}

QList<qint64> ChunkFlags::flushOneByOne(const QList<QList<Value>> &rows, const QList<qint64> &watched)
{
    const QString &key = m_flag.keys().constFirst();
    QList<qint64> left;
    for (const QList<Value> &row : rows) {
        const qint64 rowKey = integerOrZero(row[0]);
        m_run.isolateRow(m_kind, QString::number(rowKey), [&] {
            const QList<Assignment> keys{Assignment{key, row[0]}};
            if (m_flag.mark(m_run.cad.qauxext, keys, row[1]) || !watched.contains(rowKey))
                return;
            // A table without transactions keeps what the refused chunk statement flagged before
            // the row that refused it: such a row changes nothing now, and was not edited.
            if (!m_flag.isMarked(m_run.cad.qauxext, keys, row[1]))
                left << rowKey;
        });
    }
    return left;
}

QList<qint64> ChunkFlags::flushAfter(const std::function<void()> &page)
{
    try {
        page();
    } catch (...) {
        if (!m_run.linkBroken()) {
            try {
                flush();
            } catch (const std::exception &) {
                // The rows stay "N" and the next run recognises them.
            }
        }
        throw;
    }
    return flush();
}

} // namespace vitrana
