// Time and round trips of the run's phases against a local server, in OpenCart mode:
// a first catalogue upload and a repeat upload of N products (with brands, groups, subgroups
// and units), then the import of N customers and N orders of three items each; the statements of
// a whole run with nothing to do; and the statements per customer and per order of imports of 1
// and 50, reading each one's rows by itself against reading them ahead.
//
//   SYNC_BENCH_ROWS=5000 build/bench/sync_bench      (run it through scripts/bench)
//   SYNC_BENCH_IDLE=100000 build/bench/sync_bench    the idle case alone (IdleBench.cpp)
//   SYNC_BENCH_IMPORT=1000 build/bench/sync_bench    only the import over a remote shop link
#include "FaultProxy.h"
#include "IdleBench.h"
#include "ImportBench.h"
#include "SyncSetup.h"

#include "data/Cad.h"
#include "sync/catalogue/CataloguePhases.h"
#include "sync/imports/ImportPhases.h"
#include "sync/run/RunContext.h"
#include "sync/servers/ConnectionSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

// One phase's wall time and how many statements and shop connects it added; only the shop side
// counts connects.
struct Measure
{
    double seconds{0};
    quint64 erpStatements{0};
    quint64 shopStatements{0};
    quint64 shopConnects{0};
};

// Snapshots the counters, runs @p work, and returns the differences, so the counters must not be
// reset while work runs.
Measure measure(Cad &cad, const std::function<void()> &work)
{
    const quint64 erp0 = cad.con.statementCount();
    const quint64 shop0 = cad.con_externo.statementCount();
    const quint64 connects0 = cad.con_externo.connectCount();
    QElapsedTimer clock;
    clock.start();
    work();
    return {static_cast<double>(clock.nsecsElapsed()) / 1e9, cad.con.statementCount() - erp0,
            cad.con_externo.statementCount() - shop0, cad.con_externo.connectCount() - connects0};
}

void report(const char *what, const Measure &m, int rows)
{
    // Per-row figures are totals divided by @p rows; for example, 2.5 s over 5,000 rows prints
    // 0.500 ms/row.
    std::printf("%-28s %6d rows %9.3f s %9.3f ms/row %7.2f erp stmts/row %7.2f shop stmts/row %6.2f shop "
                "connects/row\n",
                what, rows, m.seconds, m.seconds * 1000.0 / rows, static_cast<double>(m.erpStatements) / rows,
                static_cast<double>(m.shopStatements) / rows, static_cast<double>(m.shopConnects) / rows);
    std::fflush(stdout);
}

// Every ERP catalogue row starts at "N" so the first upload sends all of it, and shop customers
// and orders start at "N" so the imports take all of them.
void seed(const test::TestDatabase &erp, const test::TestDatabase &shop, int n)
{
    const QString rows = QString::number(n);
    erp.exec(
        u"insert into parametros (empresa, cidade, uf, boleto, cartao_avista, deposito, condicao, historico_venda) "
        "values (1, 'Ribeirão Preto', 'SP', 2, 3, 4, 1, 7);"
        "insert into parametros_producao (empresa) values (1);"
        "insert into condicao (codigo, empresa, ativo) values (1, 1, 'S'), (2, 1, 'S');"
        "insert into items_condicao (condicao, ordem, periodo) values (1, 1, 0), (2, 1, 30), (2, 2, 30);"
        "insert into modelo (codigo, descricao) values (1, 'Modelo padrão');"
        "insert into marca (codigo, descricao, sincronizado) select seq, concat('Marca ', seq), 'N' from seq_1_to_20;"
        "insert into unidade (codigo, descricao, sincronizado) select seq, concat('Unidade ', seq), 'N' from seq_1_to_5;"
        "insert into grupo (codigo, descricao, sincronizado) select seq, concat('Grupo ', seq), 'N' from seq_1_to_10;"
        "insert into subgrupo (codigo, grupo, descricao, ordenacao, sincronizado) "
        "select seq, 1 + (seq - 1) div 5, concat('Subgrupo ', seq), seq, 'N' from seq_1_to_50;"_s);
    // Codes are derived so that each product's group owns its subgroup. For seq 123, the subgroup
    // is 1 + 123 % 50 = 24 and the group is 1 + 23 div 5 = 5, and subgroup 24 was seeded under
    // group 1 + 23 div 5 = 5. Every tenth product is hidden from the shop.
    erp.exec(u"insert into produto (codigo, data, nome, descricao, marca, grupo, subgrupo, unidade, modelo, cod_barra, "
             "cod_gtin_ean, peso_bruto, altura, largura, comprimento, qtde_minima_ecomerce, mostrarnainternet, ativo, "
             "sincronizado) select seq, '2026-01-02', concat('Produto de demonstração ', seq), "
             "concat('Descrição do produto ', seq), 1 + seq % 20, 1 + (seq % 50) div 5, 1 + seq % 50, 1 + seq % 5, 1, "
             "lpad(seq, 13, '7'), lpad(seq, 14, '8'), 1.25, 10, 20, 30, 1, if(seq % 10 = 0, 'N', 'S'), 'S', 'N' "
             "from seq_1_to_%1;"
             "insert into items_tabela (produto, tabela, valor, sincronizado) select seq, 1, 10 + seq / 100, 'N' "
             "from seq_1_to_%1;"
             "insert into est_items (produto, quantidade) select seq, seq % 7 from seq_1_to_%1"_s.arg(rows));
    // Country 30 and zone 464 are the ids every seeded address and order points to.
    shop.exec(u"insert into oc_country (country_id, name, iso_code_2, iso_code_3, address_format, postcode_required) "
              "values (30, 'Brasil', 'BR', 'BRA', '', 1);"
              "insert into oc_zone (zone_id, country_id, name, code) values (464, 30, 'São Paulo', 'SP');"_s);
    // Customer seq gets address seq (`address_id = seq`), and `custom_field` carries an 11-digit
    // zero-padded number per customer.
    shop.exec(u"insert into oc_customer (customer_id, customer_group_id, store_id, language_id, firstname, lastname, "
              "email, telephone, fax, password, salt, newsletter, address_id, custom_field, ip, status, safe, token, "
              "code, date_added, sincronizado) select seq, 1, 0, 1, concat('Cliente', seq), 'da Silva', "
              "concat('c', seq, '@example.com'), '(16) 3333-4444', '', '', '', 0, seq, "
              "concat('{\"3\":\"', lpad(seq, 11, '0'), '\"}'), '192.0.2.1', 1, 0, '', '', '2026-12-01 10:00:00', 'N' "
              "from seq_1_to_%1;"
              "insert into oc_address (address_id, customer_id, firstname, lastname, company, address_1, address_2, "
              "city, postcode, country_id, zone_id, custom_field) select seq, seq, 'Cliente', 'da Silva', '', "
              "concat('Rua ', seq), concat('Bairro ', seq % 40), concat('Cidade ', seq % 25), '14000-000', 30, 464, "
              "'{\"1\":\"100\",\"4\":\"casa\"}' from seq_1_to_%1;"_s.arg(rows));
    // The value list in the order insert below must match these columns one for one and in the
    // same order; it is substituted as %2.
    QString orderColumns =
        u"order_id, invoice_no, invoice_prefix, store_id, store_name, store_url, customer_id, "
        "customer_group_id, firstname, lastname, email, telephone, fax, custom_field, "
        "payment_firstname, payment_lastname, payment_company, payment_address_1, payment_address_2, "
        "payment_city, payment_postcode, payment_country, payment_country_id, payment_zone, "
        "payment_zone_id, payment_address_format, payment_custom_field, payment_method, payment_code, "
        "shipping_firstname, shipping_lastname, shipping_company, shipping_address_1, "
        "shipping_address_2, shipping_city, shipping_postcode, shipping_country, "
        "shipping_country_id, shipping_zone, shipping_zone_id, shipping_address_format, "
        "shipping_custom_field, shipping_method, shipping_code, comment, total, order_status_id, "
        "affiliate_id, commission, marketing_id, tracking, language_id, currency_id, currency_code, "
        "currency_value, ip, forwarded_ip, user_agent, accept_language, date_added, date_modified, "
        "sincronizado"_s;
    // Each order has three items. Product id p = 1 + (3·o + i) % n, less 1 when p is a multiple of
    // 10 (the comparison yields 1). For example, o = 2 and i = 3 give 10, which becomes 9. The
    // result is never below 1.
    shop.exec(
        u"insert into oc_order (%2) select seq, 0, '', 0, 'Loja', 'https://shop.example.com/', seq, 1, 'C', 'S', "
        "'c@example.com', '', '', '', '', '', '', '', '', '', '', '', 30, '', 464, '', '', 'Boleto', 'boleto', "
        "'', '', '', '', '', '', '', '', 30, '', 464, '', '', 'Correios - PAC', 'pac', '', 60, 1, 0, 0, 0, '', 1, "
        "1, 'BRL', 1, '192.0.2.1', '', '', '', '2026-12-10 09:15:00', '2026-12-10 09:15:00', 'N' from seq_1_to_%1;"
        "insert into oc_order_total (order_id, code, title, value, sort_order) "
        "select seq, 'sub_total', 'Sub-Total', 50, 1 from seq_1_to_%1 union all "
        "select seq, 'shipping', 'Frete', 10, 3 from seq_1_to_%1 union all "
        "select seq, 'total', 'Total', 60, 9 from seq_1_to_%1;"
        "insert into oc_order_product (order_id, product_id, name, model, quantity, price, total, tax, reward) "
        // Shown products only (not every tenth): a hidden one never reached the shop, and its orders would wait.
        "select o.seq, 1 + (o.seq * 3 + i.seq) % %1 - ((1 + (o.seq * 3 + i.seq) % %1) % 10 = 0), 'Produto', 'M', "
        "i.seq, 10, 10 * i.seq, 0, 0 from seq_1_to_%1 o cross join seq_1_to_3 i;"
        "insert into oc_order_history (order_id, order_status_id, notify, comment, date_added) "
        "select seq, 1, 0, if(seq % 2, 'Forma de pagamento: Boleto Bancário', "
        "'Forma de pagamento: Cartão de Crédito\\nParcelado em 2x'), '2026-12-10 09:15:00' from seq_1_to_%1"_s
            .arg(rows, orderColumns));
}

/// Statements and time per customer and per order when @p n of each are imported, row by row or
/// reading ahead, with the shop reached through @p proxy when given.
void importEach(int n, bool rowByRow, test::FaultProxy *proxy)
{
    // A fresh setup per call, so each import starts from an empty ERP and only @p n new shop rows.
    test::SyncSetup setup;
    seed(setup.erp, setup.shop, n);
    // The products the orders name went up before, as the whole run sends them first.
    setup.shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"
                    "insert into oc_product (product_id, produto) select seq, seq from seq_1_to_%1"_s.arg(n));
    // Points the shop settings at the proxy's loopback port and reapplies them, so the shop link
    // goes through the proxy's delay.
    if (proxy) {
        setup.settings.shop.host = u"127.0.0.1"_s;
        setup.settings.shop.port = QString::number(proxy->port());
        configureConnections(setup.cad, setup.settings);
    }
    RunContext &run = setup.context();
    // Chooses between reading each row's details by itself and reading them ahead; this is the
    // only setting that differs between the paired runs.
    run.options.importRowByRow = rowByRow;
    const Measure customers = measure(setup.cad, [&] { receiveCustomers(run); });
    const Measure orders = measure(setup.cad, [&] { receiveOrders(run); });
    // Averages over @p n rows. With n = 1, the figures are one row's full cost, including fixed
    // per-phase statements.
    const auto per = [n](quint64 count) { return static_cast<double>(count) / n; };
    std::printf("import of %2d, %-9s %-10s per customer: %5.2f erp %5.2f shop stmts %7.2f ms   per order: %5.2f erp "
                "%5.2f shop stmts %7.2f ms\n",
                n, proxy ? "20 ms RTT" : "loopback", rowByRow ? "row by row" : "read ahead",
                per(customers.erpStatements), per(customers.shopStatements), customers.seconds * 1000 / n,
                per(orders.erpStatements), per(orders.shopStatements), orders.seconds * 1000 / n);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Created first because the setup, the proxy and the Qt string and environment calls run under
    // it.
    QCoreApplication app{argc, argv};
    // SYNC_BENCH_IMPORT=<orders>: only the import over a remote shop link (ImportBench.cpp).
    if (const int orders = qEnvironmentVariableIntValue("SYNC_BENCH_IMPORT"); orders > 0)
        return bench::importBench(orders);
    // Checked after SYNC_BENCH_IMPORT, so when both variables are set only the import bench runs.
    if (const int idle = qEnvironmentVariableIntValue("SYNC_BENCH_IDLE"); idle > 0)
        return bench::runIdleBench(idle);
    // An unset or non-numeric variable reads as 0, which falls back to 5,000 rows.
    const int n = qEnvironmentVariableIntValue("SYNC_BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("SYNC_BENCH_ROWS")
                                                                      : 5000;
    test::SyncSetup setup;
    seed(setup.erp, setup.shop, n);
    Cad &cad = setup.cad;
    // One context serves every phase below, so all of them share its options and running counts.
    RunContext &run = setup.context();

    // Products go last because the seed gives them brand, group, subgroup and unit codes from the
    // tables sent before them.
    auto catalogue = [&] {
        sendBrands(run);
        sendGroups(run);
        sendSubgroups(run);
        sendUnits(run);
        sendProducts(run);
    };
    std::printf("sync_bench: %d products, %d customers, %d orders of 3 items; local server\n", n, n, n);
    report("catalogue, first upload", measure(cad, catalogue), n);
    // Flags every catalogue row "N" again while the shop already holds the rows, so the second
    // pass times re-sending existing data.
    setup.erp.exec(u"update marca set sincronizado = 'N'; update unidade set sincronizado = 'N';"
                   "update grupo set sincronizado = 'N'; update subgrupo set sincronizado = 'N';"
                   "update produto set sincronizado = 'N'; update items_tabela set sincronizado = 'N'"_s);
    report("catalogue, repeat upload", measure(cad, catalogue), n);
    // Customers are imported before orders, since each seeded order names customer seq.
    report("customers", measure(cad, [&] { receiveCustomers(run); }), n);
    report("orders (3 items each)", measure(cad, [&] { receiveOrders(run); }), n);

    // Counted straight from the ERP, so the printed line shows whether every order and its three
    // items arrived.
    const QString check = setup.erp.scalar(u"select concat(count(*), ' orders, ', "
                                           "(select count(*) from items_pedido), ' items') from pedido"_s);
    int errors = 0;
    // Only balloons starting with "Erro" count as errors; any other balloon is ignored.
    for (const QString &balloon : setup.view.balloons()) {
        if (balloon.startsWith(u"Erro")) {
            ++errors;
            std::fprintf(stderr, "shown: %s\n", qUtf8Printable(balloon));
        }
    }
    std::printf("written: %s; %s shop products; errors: %d\n", qUtf8Printable(check),
                qUtf8Printable(setup.shop.scalar(u"select count(*) from oc_product"_s)), errors);

    // A whole run now that everything is handled: what every timed run costs while nothing changes.
    const quint64 erpConnects0 = cad.con.connectCount();
    // A whole timed run after all rows are handled. ERP connects are read outside `measure`,
    // because `Measure` counts only shop connects.
    const Measure idle = measure(cad, [&] { setup.sync.requestRun(); });
    std::printf("idle run (nothing flagged)   %llu erp + %llu shop statements, %llu + %llu connects\n",
                static_cast<unsigned long long>(idle.erpStatements),
                static_cast<unsigned long long>(idle.shopStatements),
                static_cast<unsigned long long>(cad.con.connectCount() - erpConnects0),
                static_cast<unsigned long long>(idle.shopConnects));
    // Only a failed idle run adds to the errors; its statement counts are printed but not checked.
    if (setup.sync.lastRunFailed())
        ++errors;

    // Four loopback runs: imports of 1 and 50, each row by row and then read ahead.
    for (const int orders : {1, 50})
        for (const bool rowByRow : {true, false})
            importEach(orders, rowByRow, nullptr);
    test::FaultProxy proxy;
    // 10 ms each way, which is the "20 ms RTT" label that `importEach` prints whenever a proxy is
    // passed.
    proxy.setDelay(std::chrono::milliseconds{10});
    for (const bool rowByRow : {true, false})
        importEach(50, rowByRow, &proxy);
    // The exit status is nonzero when any "Erro" balloon was shown or the idle run failed; the row
    // counts printed above are not checked.
    return errors == 0 ? 0 : 1;
}
