// The idle run on a big store in step: what every tick of the timer costs while nothing changes.
// Seeds both databases of the test server in bulk (N products with their prices and stock, the
// shop's copies, N shop orders imported into the ERP and pushed, N/2 shop customers imported),
// then times whole runs with the recommended indexes and again without them. Rows read are the
// server's global Handler_read counters (both databases live on the one private server, and
// nothing else runs there), less what reading the counters itself costs.
//
// Then the same idle run over a shop in use: 100,000 orders waiting before PEDIDOS_DESDE and 2,000
// left out for their status.
//
//   SYNC_BENCH_IDLE=100000 build/bench/sync_bench      (run it through scripts/bench)
#include "IdleBench.h"

#include "SyncSetup.h"

#include "data/Cad.h"
#include "sync/Synchronizer.h"
#include "sync/servers/ExpectedIndexes.h"
#include "sync/verify/SyncStatus.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace vitrana::bench {

namespace {

const QString handlerReads =
    u"select sum(VARIABLE_VALUE) from information_schema.GLOBAL_STATUS where VARIABLE_NAME like 'HANDLER\\_READ\\_%'"_s;

qint64 rowsRead(const test::TestDatabase &db)
{
    return db.scalar(handlerReads).toLongLong();
}

void seed(const test::TestDatabase &erp, const test::TestDatabase &shop, int n)
{
    const QString rows = QString::number(n);
    const QString half = QString::number(std::max(1, n / 2));
    erp.exec(
        u"insert into parametros (empresa, cidade, uf, condicao, historico_venda) values (1, 'Curitiba', 'PR', 1, 7);"
        "insert into parametros_producao (empresa) values (1);"
        "insert into modelo (codigo, descricao) values (1, 'Modelo');"
        "insert into marca (codigo, descricao, sincronizado) select seq, concat('Marca ', seq), 'S' from seq_1_to_20;"
        "insert into unidade (codigo, descricao, sincronizado) select seq, concat('Unidade ', seq), 'S' from seq_1_to_5;"
        "insert into grupo (codigo, descricao, sincronizado) select seq, concat('Grupo ', seq), 'S' from seq_1_to_10;"
        "insert into subgrupo (codigo, grupo, descricao, sincronizado) select seq, 1 + (seq - 1) div 5, "
        "concat('Subgrupo ', seq), 'S' from seq_1_to_50;"
        "insert into produto (codigo, data, nome, marca, grupo, subgrupo, unidade, modelo, mostrarnainternet, "
        "ativo, sincronizado) select seq, '2026-01-02', concat('Produto ', seq), 1 + seq % 20, "
        "1 + (seq % 50) div 5, 1 + seq % 50, 1 + seq % 5, 1, 'S', 'S', 'S' from seq_1_to_%1;"
        "insert into items_tabela (produto, tabela, valor, sincronizado) select seq, 1, 10, 'S' from seq_1_to_%1;"
        "insert into est_items (produto, quantidade) select seq, 3 from seq_1_to_%1;"
        "insert into cliente (codigo, razao, cpf, id_internet, opcao) select seq, concat('Cliente ', seq), "
        "lpad(seq, 11, '0'), seq, 'CLIENTE' from seq_1_to_%2;"
        // Imported and pushed: nothing waits for the status push.
        "insert into pedido (codigo, id_integracao, orcamento, usuario, empresa, tipomovimento, status, cliente, "
        "sincronizado) select seq, seq, seq, 1, 1, 1, 'F', 1 + seq % %2, 1 from seq_1_to_%1"_s.arg(rows, half));
    shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"
              "insert into oc_product (product_id, model, quantity, price, status, date_added, date_modified, produto) "
              "select seq, concat('P', seq), 3, 10, 1, '2026-01-02', '2026-01-02', seq from seq_1_to_%1;"
              "insert into oc_customer (customer_id, customer_group_id, language_id, firstname, lastname, email, "
              "date_added, sincronizado) select seq, 1, 1, 'Cliente', seq, concat('c', seq, '@example.com'), "
              "'2026-01-02', 'S' from seq_1_to_%2;"
              "insert into oc_order (order_id, customer_id, language_id, order_status_id, total, date_added, "
              "sincronizado) select seq, 1 + seq % %2, 1, 5, 30, '2026-01-02', 'S' from seq_1_to_%1"_s.arg(rows, half));
}

/// A shop in use before the program came: @p before orders placed before the start (2026-01-01)
/// and @p ignored cancelled ones after it but older than CONFERENCIA_DIAS, all still "N" for good,
/// numbered after @p first.
void seedLiveShop(const test::TestDatabase &shop, int first, int before, int ignored)
{
    shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"
              "insert into oc_order (order_id, customer_id, language_id, order_status_id, total, date_added, "
              "sincronizado) select %1 + seq, 1, 1 + seq mod 2, 5, 30, '2025-12-31' - interval seq minute, 'N' "
              "from seq_1_to_%2;"
              "insert into oc_order (order_id, customer_id, language_id, order_status_id, total, date_added, "
              "sincronizado) select %1 + %2 + seq, 1, 1, 7, 30, '2026-03-01' + interval seq minute, 'N' "
              "from seq_1_to_%3;"
              "analyze table oc_order"_s.arg(first)
                  .arg(before)
                  .arg(ignored));
}

/// Drops every index that begins with an expected column, the primary key aside.
void dropExpectedIndexes(const test::TestDatabase &db, IndexSide side)
{
    for (const ExpectedIndex &index : expectedIndexes(side)) {
        const QString names = db.scalar(
            u"select ifnull(group_concat(distinct INDEX_NAME), '') from information_schema.STATISTICS where "
            "TABLE_SCHEMA = database() and TABLE_NAME = '%1' and COLUMN_NAME = '%2' and SEQ_IN_INDEX = 1 and "
            "INDEX_NAME <> 'PRIMARY'"_s.arg(index.table, index.column));
        for (const QString &name : names.split(u',', Qt::SkipEmptyParts))
            db.exec(u"drop index `%1` on `%2`"_s.arg(name, index.table));
    }
}

struct IdleRun
{
    double milliseconds;
    qint64 rows;
    quint64 erpStatements;
    quint64 shopStatements;
};

/// @p runs idle runs after one that warms the links up; false when one failed or did something.
bool measureIdle(test::SyncSetup &setup, const char *what, int runs)
{
    Cad &cad = setup.cad;
    setup.sync.requestRun();
    setup.syncTimer.stop();
    // What reading the counters costs by itself, read back to back.
    qint64 overhead = 0;
    for (int i = 0; i < 3; ++i) {
        const qint64 before = rowsRead(setup.erp);
        overhead = std::max(overhead, rowsRead(setup.erp) - before);
    }
    QList<IdleRun> measured;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        const qint64 rows0 = rowsRead(setup.erp);
        const quint64 erp0 = cad.con.statementCount();
        const quint64 shop0 = cad.con_externo.statementCount();
        QElapsedTimer clock;
        clock.start();
        setup.sync.requestRun();
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const qint64 rows = rowsRead(setup.erp) - rows0 - overhead;
        setup.syncTimer.stop();
        measured << IdleRun{ms, rows, cad.con.statementCount() - erp0, cad.con_externo.statementCount() - shop0};
        ok = ok && !setup.sync.lastRunFailed() && setup.sync.lastSummary().idle();
    }
    std::sort(measured.begin(), measured.end(),
              [](const IdleRun &a, const IdleRun &b) { return a.milliseconds < b.milliseconds; });
    const IdleRun &median = measured[measured.size() / 2];
    qint64 rowsMax = 0;
    for (const IdleRun &run : std::as_const(measured))
        rowsMax = std::max(rowsMax, run.rows);
    std::printf("idle run, %-26s %llu erp + %llu shop statements, %lld rows read (most of %d runs: %lld), "
                "%.1f ms (median of %d; fastest %.1f, slowest %.1f)\n",
                what, static_cast<unsigned long long>(median.erpStatements),
                static_cast<unsigned long long>(median.shopStatements), static_cast<long long>(median.rows), runs,
                static_cast<long long>(rowsMax), median.milliseconds, runs, measured.first().milliseconds,
                measured.last().milliseconds);
    std::fflush(stdout);
    return ok;
}

} // namespace

int runIdleBench(int products)
{
    test::SyncSetup setup;
    const int customers = std::max(1, products / 2);
    std::printf("sync_bench, idle case: %d products, %d shop orders, %d shop customers, all in step; local "
                "server, both databases on it\n",
                products, products, customers);
    QElapsedTimer seeding;
    seeding.start();
    seed(setup.erp, setup.shop, products);
    std::printf("seeded in %.1f s\n", static_cast<double>(seeding.elapsed()) / 1000.0);
    setup.erp.exec(u"analyze table produto, items_tabela, cliente, pedido"_s);
    setup.shop.exec(u"analyze table oc_customer, oc_order"_s);

    const int runs = 7;
    bool ok = measureIdle(setup, "with the indexes:", runs);

    // The same store with a shop's past waiting before PEDIDOS_DESDE, and orders left out for
    // their status: the order list starts at the start, and reads no more than those.
    const int before = 100000;
    const int ignored = 2000;
    seedLiveShop(setup.shop, products, before, ignored);
    setup.settings.pedidosDesde = u"2026-01-01"_s;
    std::printf("live shop: %d orders before PEDIDOS_DESDE and %d cancelled ones after it, older than "
                "CONFERENCIA_DIAS, all \"N\"\n",
                before, ignored);
    ok = measureIdle(setup, "live shop, with them:", runs) && ok;
    setup.shop.exec(u"delete from oc_order where order_id > %1"_s.arg(products));
    setup.settings.pedidosDesde = u"TUDO"_s;

    dropExpectedIndexes(setup.erp, IndexSide::Erp);
    dropExpectedIndexes(setup.shop, IndexSide::Shop);
    ok = measureIdle(setup, "without them:", runs) && ok;
    const SyncStatus status = readSyncStatus(setup.cad, setup.settings);
    std::printf("--status without them names %lld columns:\n", static_cast<long long>(status.warnings.size()));
    for (const QString &warning : status.warnings)
        std::printf("  %s\n", qUtf8Printable(warning));
    return ok ? 0 : 1;
}

} // namespace vitrana::bench
