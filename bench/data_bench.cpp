// Cost of the data layer's basic operations against a local server: one prepared statement round
// trip, one keyed upsert (lookup + write), one reconnect. Later work is measured against these.
#include "TestDatabase.h"

#include "data/Cad.h"
#include "data/Connection.h"
#include "data/KeyedUpsert.h"
#include "data/Query.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

// Owned here so that `main` can create it after the benchmark library parses its arguments and
// reset it before `QCoreApplication` goes away; every benchmark dereferences it, so none may run
// outside that window.
std::unique_ptr<test::TestDatabase> database;

Connection &shopConnection()
{
    // Built once on the first call and shared by all three benchmarks; `setServer` runs on every
    // call, so each benchmark points it at the test database's current values.
    static Connection con{u"con_externo"_s, Cad::shopSessionInit()};
    con.setServer(database->values());
    return con;
}

void preparedRoundTrip(benchmark::State &state)
{
    Connection &con = shopConnection();
    // Prepared once outside the timed loop, so each iteration costs one close, one rebind and one
    // execution, not a new prepare.
    Query q{con, u"q"_s, u"select :n as n"_s};
    qint64 n = 0;
    for (auto _ : state) {
        q.close();
        q.setParamInt(u"n"_s, ++n);
        q.open();
        benchmark::DoNotOptimize(q.asInteger(u"n"_s));
    }
}
BENCHMARK(preparedRoundTrip);

void keyedUpsertUpdate(benchmark::State &state)
{
    Connection &con = shopConnection();
    Query target{con, u"marca_externo"_s, u"select * from oc_manufacturer where manufacturer_id = :marca"_s};
    const quint64 before = con.statementCount();
    qint64 i = 0;
    for (auto _ : state) {
        ++i;
        // The key cycles through 100 ids (for example, i = 101 gives id 1), so after the first
        // hundred iterations each call finds an existing row and takes the lookup-then-update
        // path.
        keyedUpsert(target, RowWrite{{{u"marca"_s, qint64{i % 100}}},
                                     {{u"manufacturer_id"_s, qint64{i % 100}},
                                      {u"name"_s, u"Marca %1"_s.arg(i)},
                                      {u"sort_order"_s, qint64{0}},
                                      {u"marca"_s, qint64{i % 100}}},
                                     {}});
    }
    // Statements issued during the whole loop divided by the iteration count: the average number
    // of statements one upsert sends.
    state.counters["statements/op"] = benchmark::Counter(static_cast<double>(con.statementCount() - before)
                                                         / static_cast<double>(state.iterations()));
}
BENCHMARK(keyedUpsertUpdate);

void reconnect(benchmark::State &state)
{
    Connection &con = shopConnection();
    for (auto _ : state) {
        // Close and reopen inside the loop, so each iteration times a full reconnect including the
        // session setup passed to the connection.
        con.close();
        con.open();
    }
}
BENCHMARK(reconnect);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app{argc, argv};
    benchmark::Initialize(&argc, argv);
    // Created only after `benchmark::Initialize`, and loaded with the shop schema alone, because
    // the benchmarks use just the shop connection.
    database = std::make_unique<test::TestDatabase>(QStringList{u"shop.sql"_s});
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    database.reset();
    return 0;
}
