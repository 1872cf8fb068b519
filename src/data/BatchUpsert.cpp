// The batched keyed upsert: a chunk's rows of one table read in one statement, its writes sent together.
// Talks to the shop server (con_externo), whose tables the chunked catalogue upload writes.
#include "data/BatchUpsert.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/ManyRows.h"
#include "data/SqlBuilders.h"
#include "data/ValueReading.h"

#include <algorithm>

namespace vitrana {

using namespace Qt::StringLiterals;

// Only stores the arguments: m_fields stays empty until a prefetch with values reads the table,
// and until then column() throws for every name.
BatchUpsert::BatchUpsert(Connection &connection, QString table, QList<KeyColumn> keys, QString lookup)
    : m_connection{connection}
    , m_table{std::move(table)}
    , m_keys{std::move(keys)}
    , m_lookup{std::move(lookup)}
{}

// Clears the cache and both waiting lists, so writes not yet sent by flush() are dropped; flush()
// has to run before the next chunk is read.
void BatchUpsert::prefetch(const QList<qint64> &values)
{
    m_rows.clear();
    m_inserts.clear();
    m_updates.clear();
    // An empty chunk sends nothing and keeps m_fields from the last read, so later writes still
    // resolve names against that layout and, with no rows cached, all of them become pending
    // inserts.
    if (values.isEmpty())
        return;
    // Passing "%1" as the third argument leaves a literal %1 in the IN list, as in "select * from
    // <table> where <lookup> in (%1)", for selectForIds to fill from the values.
    ResultSet result = selectForIds(m_connection,
                                    u"select * from %1 where %2 in (%3)"_s.arg(quoteIdentifier(m_table),
                                                                               quoteIdentifier(m_lookup), u"%1"),
                                    values);
    // Every column index held in the cache and in the waiting writes refers to this field list.
    m_fields = result.fields;
    // Read rows have every column known and pending -1, which marks them as stored rows that
    // update() changes in place or queues.
    for (QList<Value> &values : result.rows)
        m_rows << CachedRow{.values = std::move(values), .known = QList<bool>(m_fields.size(), true), .pending = -1};
}

// Linear, case-insensitive search over the read fields; an unknown name throws DbError naming the
// table and field, so the write stops instead of skipping the column.
int BatchUpsert::column(const QString &name) const
{
    for (int c = 0; c < m_fields.size(); ++c)
        if (m_fields[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    throw DbError{u"%1: Field '%2' not found"_s.arg(m_table, name)};
}

// Maps each key assignment through m_keys, by parameter name, to a column, then returns the first
// cached row in which every mapped column is known and holds the same value, or -1. With no key
// assignments every row matches, so row 0 comes back whenever a row is cached.
int BatchUpsert::find(const QList<Assignment> &keys) const
{
    struct Wanted
    {
        int column;
        Value value;
    };
    QList<Wanted> wanted;
    for (const Assignment &key : keys) {
        const auto it = std::find_if(m_keys.cbegin(), m_keys.cend(),
                                     [&](const KeyColumn &k) { return k.param == key.name; });
        // A parameter missing from m_keys is an error rather than a key that matches anything.
        if (it == m_keys.cend())
            throw DbError{u"%1: no key parameter '%2'"_s.arg(m_table, key.name)};
        wanted << Wanted{column(it->column), key.value};
    }
    // Stored rows come first in m_rows and pending inserts follow in creation order, so a stored
    // row is found before a new one with the same key.
    for (int r = 0; r < m_rows.size(); ++r) {
        const CachedRow &row = m_rows[r];
        const bool match = std::all_of(wanted.cbegin(), wanted.cend(), [&](const Wanted &w) {
            // A column that a pending insert left to the table's default is unknown and never
            // matches, so such a row cannot be found through that key.
            return row.known[w.column] && sameValue(row.values[w.column], w.value);
        });
        if (match)
            return r;
    }
    return -1;
}

// Only a text bound for a Text column is cut, to that column's width; numbers, dates and texts for
// other kinds pass unchanged.
Value BatchUpsert::fitted(int c, const Value &value) const
{
    const Field &field = m_fields[c];
    if (const auto *text = std::get_if<QString>(&value); text && field.kind == Field::Kind::Text)
        return cutToWidth(*text, field.width);
    return value;
}

// Precondition: row is a pending insert, since row.pending indexes m_inserts. Each column is
// recorded once, in the order of its first assignment; assigning it again only replaces the cached
// value.
void BatchUpsert::assign(CachedRow &row, const QList<Assignment> &columns)
{
    QList<int> &assigned = m_inserts[row.pending].columns;
    for (const Assignment &a : columns) {
        const int c = column(a.name);
        row.values[c] = fitted(c, a.value);
        row.known[c] = true;
        if (!assigned.contains(c))
            assigned << c;
    }
}

// Tries update() first; only when no cached row matches the keys is a new row queued, and its
// values stay in the cache until flush().
RowChange BatchUpsert::upsert(const RowWrite &write)
{
    if (std::optional<RowChange> change = update(write))
        return *change;
    // The new row's index, taken before it is appended, and kept in its PendingWrite so flush()
    // can find its values.
    const int index = static_cast<int>(m_rows.size());
    m_rows << CachedRow{.values = QList<Value>(m_fields.size()),
                        .known = QList<bool>(m_fields.size(), false),
                        .pending = static_cast<int>(m_inserts.size())};
    m_inserts << PendingWrite{.row = index, .columns = {}};
    assign(m_rows.last(), write.columns);
    // Assigned after the shared columns, so a name present in both lists ends with the insertOnly
    // value.
    assign(m_rows.last(), write.insertOnly);
    RowChange change{.kind = RowChange::Kind::Insert,
                     .table = m_table,
                     .key = write.keys,
                     .columns = {},
                     .statement = {}};
    // Each assignment is reported with an empty before and the cached, width-cut after; a name
    // given in both lists is reported twice, both times with the final value.
    for (const QList<Assignment> *columns : {&write.columns, &write.insertOnly})
        for (const Assignment &a : *columns)
            change.columns << ColumnChange{a.name, Value{}, m_rows.last().values[column(a.name)]};
    return change;
}

// No matching row: nothing changes, and nullopt tells upsert() to insert.
std::optional<RowChange> BatchUpsert::update(const RowWrite &write)
{
    const int r = find(write.keys);
    if (r < 0)
        return std::nullopt;
    CachedRow &row = m_rows[r];
    RowChange change{.kind = RowChange::Kind::Update,
                     .table = m_table,
                     .key = write.keys,
                     .columns = {},
                     .statement = {}};
    // A row created earlier in this chunk: its cached values change and its insert carries them at
    // flush(), so nothing is sent now. insertOnly is not applied to an existing row, and the
    // change lists every field whose value moved.
    if (row.pending >= 0) {
        const QList<Value> before = row.values;
        assign(row, write.columns);
        for (int c = 0; c < m_fields.size(); ++c)
            if (!holdsAlready(m_fields[c], row.values[c], before[c]))
                change.columns << ColumnChange{m_fields[c].name, before[c], row.values[c]};
        return change;
    }
    // A stored row: the new values are built in a copy so they can be compared with what was read.
    QList<Value> edited = row.values;
    QList<int> written;
    for (const Assignment &a : write.columns) {
        const int c = column(a.name);
        edited[c] = fitted(c, a.value);
        if (!written.contains(c))
            written << c;
    }
    QList<Assignment> sets;
    bool keyChanges = false;
    bool hasKey = false;
    // hasKey records whether the table has any primary key column, and keyChanges whether this
    // write would change one.
    for (int c = 0; c < m_fields.size(); ++c) {
        hasKey = hasKey || m_fields[c].primaryKey;
        if (!holdsAlready(m_fields[c], edited[c], row.values[c])) {
            change.columns << ColumnChange{m_fields[c].name, row.values[c], edited[c]};
            sets << Assignment{m_fields[c].name, edited[c]};
            keyChanges = keyChanges || m_fields[c].primaryKey;
        }
    }
    // Every written value is held already: the change comes back with no columns, and nothing is
    // sent or queued.
    if (sets.isEmpty())
        return change;
    // With the key untouched, the row waits for the batched update. Sorting lets sendUpdates group
    // writes that assigned the same columns in another order, and the cache takes the new values
    // so later writes in the chunk compare against them.
    if (hasKey && !keyChanges) {
        // Only the written columns are sent again; those that did not change get the value they hold.
        std::sort(written.begin(), written.end());
        m_updates << PendingWrite{.row = r, .columns = written};
        row.values = std::move(edited);
        return change;
    }
    // No primary key, or one that changes: the row is updated at once, found by the values it was
    // read with, setting only the differing columns.
    QList<ReadColumn> read;
    for (int c = 0; c < m_fields.size(); ++c)
        read << ReadColumn{.name = m_fields[c].name, .value = row.values[c], .primaryKey = m_fields[c].primaryKey};
    const BoundStatement statement = updateOfReadRow(quoteIdentifier(m_table), sets, read);
    m_connection.run(statement.sql.toUtf8(), statement.params);
    row.values = std::move(edited);
    return change;
}

// Mirrors upsert() and update() without touching the cache: values are width-cut first, so a text
// that differs only beyond its column's width compares as held.
std::optional<RowChange> BatchUpsert::compare(const RowWrite &write, bool updateOnly) const
{
    const int r = find(write.keys);
    if (r < 0 && updateOnly)
        return std::nullopt;
    RowChange change{.kind = r < 0 ? RowChange::Kind::Insert : RowChange::Kind::Update,
                     .table = m_table,
                     .key = write.keys,
                     .columns = {},
                     .statement = {}};
    // No match and not update-only: an insert that lists every shared and insert-only assignment
    // with an empty before.
    if (r < 0) {
        for (const QList<Assignment> *columns : {&write.columns, &write.insertOnly})
            for (const Assignment &a : *columns)
                change.columns << ColumnChange{a.name, Value{}, fitted(column(a.name), a.value)};
        return change;
    }
    const CachedRow &row = m_rows[r];
    for (const Assignment &a : write.columns) {
        const int c = column(a.name);
        const Value wanted = fitted(c, a.value);
        // A column assigned twice is listed once: the first assignment that differs from the row
        // is kept and later ones are skipped.
        const bool listed = std::any_of(change.columns.cbegin(), change.columns.cend(),
                                        [&](const ColumnChange &seen) { return seen.column == m_fields[c].name; });
        if (!listed && !holdsAlready(m_fields[c], wanted, row.values[c]))
            change.columns << ColumnChange{m_fields[c].name, row.values[c], wanted};
    }
    return change;
}

// Sends the inserts in runs of consecutive writes with the same set of columns, order ignored:
// inserts assigning {a,b}, {b,a} and then {a} go out as two statements, the first two together.
// Inserts precede updates, and the cache is emptied, so the next chunk needs a prefetch.
void BatchUpsert::flush()
{
    int first = 0;
    while (first < m_inserts.size()) {
        // A run of inserts that assign the same columns goes out together.
        QList<int> columns = m_inserts[first].columns;
        std::sort(columns.begin(), columns.end());
        int end = first + 1;
        while (end < m_inserts.size()) {
            QList<int> next = m_inserts[end].columns;
            std::sort(next.begin(), next.end());
            if (next != columns)
                break;
            ++end;
        }
        sendRows(first, end, columns, {}, m_inserts);
        first = end;
    }
    sendUpdates();
    m_rows.clear();
    m_inserts.clear();
    m_updates.clear();
}

// Groups consecutive waiting updates with identical column lists; each group is one statement
// whose column list starts with every primary key column, in field order.
void BatchUpsert::sendUpdates()
{
    QList<int> keys;
    for (int c = 0; c < m_fields.size(); ++c)
        if (m_fields[c].primaryKey)
            keys << c;
    int first = 0;
    while (first < m_updates.size()) {
        const QList<int> &written = m_updates[first].columns;
        int end = first + 1;
        while (end < m_updates.size() && m_updates[end].columns == written)
            ++end;
        QList<int> columns = keys;
        QStringList sets;
        // Key columns in written are skipped, since they already lead the list and must not be
        // set. At least one non-key column is always present, because update() queues a row only
        // when some column other than the key changed.
        for (int c : written) {
            if (!m_fields[c].primaryKey) {
                columns << c;
                // For keys {id} and written {id, price, name}, the columns are id, price, name,
                // and the tail sets price and name from VALUES.
                sets << u"%1 = VALUES(%1)"_s.arg(quoteIdentifier(m_fields[c].name));
            }
        }
        sendRows(first, end, columns, u" ON DUPLICATE KEY UPDATE "_s + sets.join(QLatin1String(", ")), m_updates);
        first = end;
    }
}

// Values come from the cached rows the writes point at, so a pending insert changed by later
// writes goes out with its final values.
void BatchUpsert::sendRows(int first, int end, const QList<int> &columns, const QString &tail,
                           const QList<PendingWrite> &writes)
{
    QStringList names;
    for (int c : columns)
        names << quoteIdentifier(m_fields[c].name);
    QList<QList<Value>> rows;
    for (int at = first; at < end; ++at) {
        const CachedRow &cached = m_rows[writes[at].row];
        QList<Value> values;
        for (int c : columns)
            values << cached.values[c];
        rows << std::move(values);
    }
    // Numbered when the list leaves out some auto-increment column, Given otherwise; for updates
    // whose auto-increment column is a primary key this is always Given, since key columns are
    // always listed.
    RowNumbers numbers = RowNumbers::Given;
    for (int c = 0; c < m_fields.size(); ++c)
        if (m_fields[c].autoIncrement && !columns.contains(c))
            numbers = RowNumbers::Numbered;
    // The statement head ends at VALUES; sendManyRows gets the rows and the tail, which for
    // updates is the ON DUPLICATE KEY UPDATE clause.
    sendManyRows(m_connection, u"INSERT INTO %1 (%2) VALUES "_s.arg(quoteIdentifier(m_table), names.join(u',')), tail,
                 rows, numbers);
}

} // namespace vitrana
