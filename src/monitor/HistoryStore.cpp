// The local history: one record per run, the alert state, the alerts to deliver and the metrics' totals.
// Talks to the local run history (SQLite), a file of the program's own, never to the ERP or the shop.
#include "monitor/HistoryStore.h"

#include "text/Error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

// Used only when STATE_DIRECTORY is unset and this folder is a writable directory; see pathFor.
const QString serviceStateFolder = u"/var/lib/vitrana"_s;

// Run by setUp inside its immediate transaction on each read-write open; "if not exists" leaves
// existing tables and data untouched. failing_rows is keyed by kind and key, so a failing row has
// one entry.
const QStringList createTables = {
    u"create table if not exists runs(id integer primary key, started text not null, "
    "last_started text not null, milliseconds integer not null, runs integer not null, "
    "outcome text not null, stopped_at text, last_error text, message text, phases text, "
    "failed_row_count integer not null, failed_rows text, idle integer not null)"_s,
    u"create index if not exists runs_last_started on runs(last_started)"_s,
    u"create table if not exists state(name text primary key, value text)"_s,
    u"create table if not exists totals(name text primary key, value integer not null)"_s,
    u"create table if not exists queued_alerts(id integer primary key, body blob not null)"_s,
    u"create table if not exists failing_rows(kind text not null, key text not null, "
    "since text not null, alerted integer not null, primary key(kind, key))"_s,
};
// runs starts at 1 for a new record; mergeIdleRun adds one for each run merged into it.
const QString insertRun =
    u"insert into runs(started, last_started, milliseconds, runs, outcome, stopped_at, last_error, message, phases, "
    "failed_row_count, failed_rows, idle) values(:started, :last_started, :milliseconds, 1, :outcome, :stopped_at, "
    ":last_error, :message, :phases, :failed_row_count, :failed_rows, :idle)"_s;
// Updates only the latest start, duration, count and message; started, outcome and phases keep the
// values of the stretch's first run.
const QString mergeIdleRun =
    u"update runs set last_started = :last_started, milliseconds = :milliseconds, runs = runs + 1, message = :message "
    "where id = :id"_s;
const QString selectRuns =
    u"select id, started, last_started, milliseconds, runs, outcome, stopped_at, last_error, message, phases, "
    "failed_row_count, failed_rows, idle from runs"_s;
// Upsert: the first add of a name creates it with the value, and each later add accumulates onto
// it.
const QString addTotal =
    u"insert into totals(name, value) values(:name, :value) on conflict(name) do update set value = value + :value"_s;

/// Times are kept as UTC text that sorts as it reads.
QString stamp(const QDateTime &time)
{
    // UTC ISO text with milliseconds has a fixed layout ending in Z, so the SQL text comparisons
    // on times (>=, <) order the same way as the times themselves.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime fromStamp(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    return t.toUTC();
}

// Stores written before this version hold the workstation's wall-clock time marked as UTC. There
// is no telling now which zone each was written in; the machine's zone at conversion time is the
// best guess (right unless the machine changed zones; off by an hour across a DST change).
constexpr int utcTimesVersion = 1;
// SQLite's user_version is an integer kept in the file; a new file reads 0, so a store never
// stamped counts as old.
const QString selectVersion = u"pragma user_version"_s;
const QString setVersion = u"pragma user_version = %1"_s;
// Tells a store that already held records from a file just created: only an existing runs table
// has times to convert.
const QString selectRunsTable = u"select count(*) from sqlite_master where type = 'table' and name = 'runs'"_s;

/// A time of an old store as true UTC: its wall-clock reading taken in the local zone. Text that
/// is no time (a count, a warning) stays as it is.
QString utcFromLocalStamp(const QString &text)
{
    const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Only text that parses as an ISO time marked UTC is rewritten; counts and messages kept in
    // state come back unchanged.
    if (!t.isValid() || t.timeSpec() != Qt::UTC)
        return text;
    // Example: at UTC-3, a stored 12:00Z is taken as 12:00 local, and stamp() writes it as 15:00Z.
    return stamp(QDateTime{t.date(), t.time(), Qt::LocalTime});
}

/// The reverse, to compare with the times of an old store.
QString localStamp(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    // Example: at UTC-3, 15:00Z becomes 12:00 local and is written as 12:00Z, the form an old
    // store holds.
    return QDateTime{local.date(), local.time(), Qt::UTC}.toString(Qt::ISODateWithMs);
}

QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument{array}.toJson(QJsonDocument::Compact);
}

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    // Every SQL failure becomes an Error that names the statement or path together with the
    // driver's text.
    throw Error{u"Histórico local: %1: %2"_s.arg(what, error.text())};
}

/// A statement on the store's connection that throws when it fails.
class Statement
{
public:
    Statement(const QString &connection, const QString &sql)
        : m_query{QSqlDatabase::database(connection, false)}
    {
        // A statement that does not prepare throws at once, so no caller ever executes it.
        if (!m_query.prepare(sql))
            fail(sql, m_query.lastError());
    }

    Statement &bind(const QString &name, const QVariant &value)
    {
        // Callers pass names without the colon, which is added here.
        m_query.bindValue(u':' + name, value);
        return *this;
    }

    /// Executes the statement and hands its result over; the statement is spent.
    QSqlQuery run()
    {
        if (!m_query.exec())
            fail(m_query.lastQuery(), m_query.lastError());
        // Moves the query out so the caller can walk the rows; the Statement is unusable
        // afterwards.
        return std::move(m_query);
    }

private:
    QSqlQuery m_query;
};

RunRecord recordOf(const QSqlQuery &q, bool localTimes)
{
    // For an old store opened read-only, each time is reread as a local wall-clock reading before
    // it is parsed.
    const auto time = [&](int column) {
        const QString text = q.value(column).toString();
        return fromStamp(localTimes ? utcFromLocalStamp(text) : text);
    };
    RunRecord r;
    r.id = q.value(0).toLongLong();
    r.started = time(1);
    r.lastStarted = time(2);
    r.milliseconds = q.value(3).toLongLong();
    r.runs = q.value(4).toInt();
    r.outcome = RunRecord::outcomeFromName(q.value(5).toString());
    r.stoppedAt = q.value(6).toString();
    r.lastError = q.value(7).toString();
    r.message = q.value(8).toString();
    // Phases and failed rows are stored as compact JSON arrays (see record); text that is not a
    // JSON array yields an empty array.
    r.phases = phasesFromJson(QJsonDocument::fromJson(q.value(9).toByteArray()).array());
    r.failedRowCount = q.value(10).toInt();
    r.failedRows = failedRowsFromJson(QJsonDocument::fromJson(q.value(11).toByteArray()).array());
    return r;
}

/// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(const QString &connection)
        : m_db{QSqlDatabase::database(connection, false)}
    {
        // Once begun, any early return or exception before commit() leaves m_done false, so the
        // destructor rolls back.
        if (!m_db.transaction())
            fail(u"begin"_s, m_db.lastError());
    }
    ~Transaction()
    {
        if (!m_done)
            m_db.rollback();
    }
    void commit()
    {
        if (!m_db.commit())
            fail(u"commit"_s, m_db.lastError());
        // Set only after a successful commit; a failing commit throws and the destructor then
        // rolls back.
        m_done = true;
    }

private:
    QSqlDatabase m_db;
    bool m_done{false};
};

} // namespace

HistoryStore::HistoryStore(const QString &path, Access access)
    : m_path{path}
{
    // A process-wide counter gives each store its own connection name, so two stores in one
    // process never share or remove each other's connection.
    static std::atomic<int> serial{0};
    m_connection = u"vitrana-history-%1"_s.arg(++serial);
    // Returning before addDatabase leaves m_open false and registers no connection; every read
    // then returns nothing.
    if (access == Access::ReadOnly && !QFileInfo::exists(path))
        return;
    if (access == Access::ReadWrite) {
        const QString folder = QFileInfo{path}.absolutePath();
        if (!QDir{}.mkpath(folder))
            throw Error{u"Histórico local: não foi possível criar a pasta %1"_s.arg(folder)};
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
    db.setDatabaseName(path);
    if (access == Access::ReadOnly)
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"_s);
    else
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyTimeoutMs));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        // The handle is released before removeDatabase, so the connection is no longer in use when
        // it is removed.
        db = QSqlDatabase{};
        QSqlDatabase::removeDatabase(m_connection);
        fail(path, error);
    }
    m_open = true;
    if (access == Access::ReadWrite) {
        setUp();
    } else {
        // Read-only (a status report) may not convert an old store: it reads it as it would be.
        QSqlQuery version = Statement{m_connection, selectVersion}.run();
        QSqlQuery table = Statement{m_connection, selectRunsTable}.run();
        // Local-times mode applies only to a file that has a runs table but a user_version below
        // utcTimesVersion, that is, an unconverted old store; a new or converted store reads as
        // UTC.
        m_localTimes = version.next() && version.value(0).toInt() < utcTimesVersion && table.next()
                       && table.value(0).toInt() > 0;
    }
}

HistoryStore::~HistoryStore()
{
    // Skips a read-only store whose file did not exist, since no connection was ever added for it.
    if (!m_open && !QSqlDatabase::contains(m_connection))
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

void HistoryStore::setUp()
{
    // One record per run, often every few seconds: a write-ahead log keeps that cheap, and a
    // power cut loses at most the last runs, never the file.
    Statement{m_connection, u"pragma journal_mode=wal"_s}.run();
    Statement{m_connection, u"pragma synchronous=normal"_s}.run();
    // The service keeps the store open for months while it grows by a record a run: a small page
    // cache keeps the process's memory flat (records are read a screenful at a time).
    Statement{m_connection, u"pragma cache_size=-128"_s}.run();
    // Immediate: two processes opening an old store at once convert it once.
    Statement{m_connection, u"begin immediate"_s}.run();
    // The transaction was begun by a plain statement, so any exception, including one from
    // convertLocalTimes, must be rolled back by hand below.
    try {
        QSqlQuery version = Statement{m_connection, selectVersion}.run();
        // A missing row reads as version 0.
        const int stored = version.next() ? version.value(0).toInt() : 0;
        version.finish();
        QSqlQuery table = Statement{m_connection, selectRunsTable}.run();
        // Checked before createTables runs, because afterwards the runs table always exists.
        const bool existed = table.next() && table.value(0).toInt() > 0;
        table.finish();
        for (const QString &sql : createTables)
            Statement{m_connection, sql}.run();
        // Example: version 0 with records gets its times converted and is stamped 1; a new file is
        // stamped 1 with nothing to convert; version 1 is left as it is.
        if (stored < utcTimesVersion) {
            if (existed)
                convertLocalTimes();
            Statement{m_connection, setVersion.arg(utcTimesVersion)}.run();
        }
        Statement{m_connection, u"commit"_s}.run();
    } catch (...) {
        // A direct query rather than Statement, so a failing rollback cannot throw over the
        // exception being rethrown.
        QSqlQuery{QSqlDatabase::database(m_connection, false)}.exec(u"rollback"_s);
        throw;
    }
}

void HistoryStore::convertLocalTimes()
{
    // Each select returns its key in column 0 and its times in the following columns; the update
    // binds them as :key and :t0, :t1 and so on, in column order.
    const auto convert = [this](const QString &select, const QString &update) {
        QSqlQuery rows = Statement{m_connection, select}.run();
        // Rows are collected first and updated only after the select is finished, so no row is
        // rewritten while the select is still reading.
        QList<QPair<QVariant, QStringList>> changed;
        while (rows.next()) {
            QStringList times;
            for (int column = 1; column < rows.record().count(); ++column)
                times << utcFromLocalStamp(rows.value(column).toString());
            changed.append({rows.value(0), times});
        }
        rows.finish();
        for (const auto &[key, times] : changed) {
            Statement s{m_connection, update};
            s.bind(u"key"_s, key);
            for (int i = 0; i < times.size(); ++i)
                s.bind(u"t%1"_s.arg(i), times[i]);
            s.run();
        }
    };
    convert(u"select id, started, last_started from runs"_s,
            u"update runs set started = :t0, last_started = :t1 where id = :key"_s);
    // failing_rows has a two-column key, so the rowid picks out each row.
    convert(u"select rowid, since from failing_rows"_s, u"update failing_rows set since = :t0 where rowid = :key"_s);
    // The alert and retention state: the values that are times.
    convert(u"select name, value from state"_s, u"update state set value = :t0 where name = :key"_s);
}

QString HistoryStore::stampOf(const QDateTime &time) const
{
    // Used for comparisons with stored text, so an old store opened read-only is queried in its
    // own format.
    return m_localTimes ? localStamp(time) : stamp(time);
}

QString HistoryStore::pathFor(const QString &configPath)
{
    // STATE_DIRECTORY may list several folders separated by colons; only the first one is used.
    QString folder = qEnvironmentVariable("STATE_DIRECTORY").section(u':', 0, 0);
    if (folder.isEmpty()) {
        const QFileInfo service{serviceStateFolder};
        folder = service.isDir() && service.isWritable()
                     ? serviceStateFolder
                     : QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    }
    const QFileInfo config{configPath};
    // The first 16 hex digits of the SHA-256 of the settings file's absolute path, so two settings
    // files with the same name in different folders get different stores.
    const QByteArray hash =
        QCryptographicHash::hash(config.absoluteFilePath().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir{folder}.filePath(u"historico-%1-%2.sqlite"_s.arg(config.completeBaseName(), QString::fromLatin1(hash)));
}

RunRecord HistoryStore::record(const RunRecord &run)
{
    // The lookup of the newest record, the write and the totals all commit together or not at all.
    Transaction transaction{m_connection};
    RunRecord stored = run;
    const std::optional<RunRecord> last = newest();
    // A stretch of idle runs is one record, and so is a stretch of runs skipped for a lock held
    // elsewhere (the last one names the holder).
    const bool merges = last && ((run.idle() && last->idle()) || (run.skipped() && last->skipped()));
    if (merges) {
        Statement{m_connection, mergeIdleRun}
            .bind(u"last_started"_s, stamp(run.lastStarted))
            .bind(u"milliseconds"_s, run.milliseconds)
            .bind(u"message"_s, run.message)
            .bind(u"id"_s, last->id)
            .run();
        // The returned record is the stored row with the same changes the update applied, so it
        // matches the row without reading it back.
        stored = *last;
        stored.lastStarted = run.lastStarted;
        stored.milliseconds = run.milliseconds;
        stored.message = run.message;
        ++stored.runs;
    } else {
        QSqlQuery q = Statement{m_connection, insertRun}
                          .bind(u"started"_s, stamp(run.started))
                          .bind(u"last_started"_s, stamp(run.lastStarted))
                          .bind(u"milliseconds"_s, run.milliseconds)
                          .bind(u"outcome"_s, RunRecord::outcomeName(run.outcome))
                          .bind(u"stopped_at"_s, run.stoppedAt)
                          .bind(u"last_error"_s, run.lastError)
                          .bind(u"message"_s, run.message)
                          .bind(u"phases"_s, compact(phasesJson(run.phases)))
                          .bind(u"failed_row_count"_s, run.failedRowCount)
                          .bind(u"failed_rows"_s, compact(failedRowsJson(run.failedRows)))
                          .bind(u"idle"_s, run.idle() ? 1 : 0)
                          .run();
        stored.id = q.lastInsertId().toLongLong();
        stored.runs = 1;
    }
    const auto add = [this](const QString &name, qint64 value) {
        Statement{m_connection, addTotal}.bind(u"name"_s, name).bind(u"value"_s, value).run();
    };
    // Totals count every run, merged or not: three idle runs merged into one record (runs 3) add 3
    // to their outcome's total.
    add(u"runs_"_s + RunRecord::outcomeName(run.outcome), 1);
    add(u"failed_rows"_s, run.failedRowCount);
    for (const PhaseRows &p : run.phases)
        add(u"rows_%1_%2"_s.arg(p.phase, p.direction), p.rows);
    transaction.commit();
    return stored;
}

QList<RunRecord> HistoryStore::runs(const QDateTime &since) const
{
    QList<RunRecord> records;
    if (!m_open)
        return records;
    // The latest last_started comes first; id desc breaks ties between equal stamps.
    Statement q{m_connection, since.isValid()
                                  ? selectRuns + u" where last_started >= :since order by last_started desc, id desc"_s
                                  : selectRuns + u" order by last_started desc, id desc"_s};
    if (since.isValid())
        q.bind(u"since"_s, stampOf(since));
    QSqlQuery rows = q.run();
    while (rows.next())
        records << recordOf(rows, m_localTimes);
    return records;
}

std::optional<RunRecord> HistoryStore::newest() const
{
    if (!m_open)
        return std::nullopt;
    // The highest id is the record inserted last, which need not be the one with the latest
    // last_started.
    QSqlQuery rows = Statement{m_connection, selectRuns + u" order by id desc limit 1"_s}.run();
    if (!rows.next())
        return std::nullopt;
    return recordOf(rows, m_localTimes);
}

int HistoryStore::removeBefore(const QDateTime &limit)
{
    QSqlQuery q =
        Statement{m_connection, u"delete from runs where last_started < :limit"_s}.bind(u"limit"_s, stamp(limit)).run();
    return q.numRowsAffected();
}

QString HistoryStore::state(const QString &name) const
{
    if (!m_open)
        return {};
    QSqlQuery q = Statement{m_connection, u"select value from state where name = :name"_s}.bind(u"name"_s, name).run();
    if (!q.next())
        return {};
    // On an old store opened read-only, a stored time is returned as true UTC; values that are not
    // times pass through unchanged.
    return m_localTimes ? utcFromLocalStamp(q.value(0).toString()) : q.value(0).toString();
}

void HistoryStore::setState(const QString &name, const QString &value)
{
    // Sets or overwrites the value; an empty value reads back empty, the same as a name that was
    // never set.
    Statement{m_connection, u"insert into state(name, value) values(:name, :value) "
                            "on conflict(name) do update set value = :value"_s}
        .bind(u"name"_s, name)
        .bind(u"value"_s, value)
        .run();
}

QMap<QString, qint64> HistoryStore::totals() const
{
    QMap<QString, qint64> totals;
    if (!m_open)
        return totals;
    QSqlQuery q = Statement{m_connection, u"select name, value from totals order by name"_s}.run();
    while (q.next())
        totals.insert(q.value(0).toString(), q.value(1).toLongLong());
    return totals;
}

void HistoryStore::queueAlert(const QByteArray &body)
{
    // Each new id is above every id still queued, so ordering by id gives insertion order.
    Statement{m_connection, u"insert into queued_alerts(body) values(:body)"_s}.bind(u"body"_s, body).run();
}

QList<HistoryStore::QueuedAlert> HistoryStore::queuedAlerts() const
{
    QList<QueuedAlert> alerts;
    if (!m_open)
        return alerts;
    QSqlQuery q = Statement{m_connection, u"select id, body from queued_alerts order by id"_s}.run();
    while (q.next())
        alerts << QueuedAlert{q.value(0).toLongLong(), q.value(1).toByteArray()};
    return alerts;
}

void HistoryStore::dropAlert(qint64 id)
{
    // Deleting an id that is already gone is not an error, so a repeated drop does no harm.
    Statement{m_connection, u"delete from queued_alerts where id = :id"_s}.bind(u"id"_s, id).run();
}

QList<FailedRow> HistoryStore::stuckRows(const QList<FailedRow> &failing, bool complete, const QDateTime &now,
                                         const QDateTime &stuckBefore)
{
    // Forgetting, inserting and marking form one transaction, so a failure leaves the tracking as
    // it was.
    Transaction transaction{m_connection};
    // An incomplete run may never have reached some rows, so their absence is not taken to mean
    // they recovered.
    if (complete) {
        // Rows that went through this time are no longer failing.
        QSqlQuery known = Statement{m_connection, u"select kind, key from failing_rows"_s}.run();
        QList<QPair<QString, QString>> gone;
        while (known.next()) {
            const QString kind = known.value(0).toString();
            const QString key = known.value(1).toString();
            const bool still = std::any_of(failing.cbegin(), failing.cend(),
                                           [&](const FailedRow &r) { return r.kind == kind && r.key == key; });
            if (!still)
                gone.append({kind, key});
        }
        known.finish();
        // Deleted only after the select is finished, as in convertLocalTimes.
        for (const auto &[kind, key] : gone)
            Statement{m_connection, u"delete from failing_rows where kind = :kind and key = :key"_s}
                .bind(u"kind"_s, kind)
                .bind(u"key"_s, key)
                .run();
    }
    QList<FailedRow> stuck;
    for (const FailedRow &row : failing) {
        // On conflict nothing changes, so a row seen before keeps its first since and only a new
        // row gets now.
        Statement{m_connection, u"insert into failing_rows(kind, key, since, alerted) "
                                "values(:kind, :key, :since, 0) on conflict(kind, key) do nothing"_s}
            .bind(u"kind"_s, row.kind)
            .bind(u"key"_s, row.key)
            .bind(u"since"_s, stamp(now))
            .run();
        // Example: with stuckBefore an hour ago, a row first seen two hours ago and not yet
        // alerted is marked and returned; at the next run alerted is 1, so it is not returned
        // again unless it was forgotten first.
        QSqlQuery q = Statement{m_connection, u"update failing_rows set alerted = 1 where kind = :kind "
                                              "and key = :key and alerted = 0 and since < :before"_s}
                          .bind(u"kind"_s, row.kind)
                          .bind(u"key"_s, row.key)
                          .bind(u"before"_s, stamp(stuckBefore))
                          .run();
        // A changed row means this call did the marking, so the row is reported exactly once.
        if (q.numRowsAffected() > 0)
            stuck << row;
    }
    transaction.commit();
    return stuck;
}

} // namespace vitrana
