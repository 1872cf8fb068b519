// The customer and order imports at the speed of a remote shop link: N new shop orders of two
// items, three totals and a payment line each, from N/2 new shop customers, with the shop behind
// the delaying proxy (10 ms each way unless SYNC_BENCH_IMPORT_DELAY_MS says otherwise) and the
// ERP on loopback. Prints each phase's time, its statements and round trips per row, and the peak
// resident memory of the process, so that a run at 1,000 and one at 20,000 orders show whether
// memory stays flat (one process per size: the peak only grows). Then every imported order is
// finished in the ERP and the status push measured the same way. Each phase also prints the
// longest stretch without a sign of life for the service's watchdog (an answer on either link).
//
//   SYNC_BENCH_IMPORT=1000 build/bench/sync_bench      (run it through scripts/bench sync_bench)
#include "ImportBench.h"

#include "FaultProxy.h"
#include "LinkSilence.h"
#include "SyncSetup.h"

#include "data/Cad.h"
#include "sync/imports/ImportPhases.h"
#include "sync/run/RunContext.h"
#include "sync/servers/ConnectionSetup.h"

#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace vitrana::bench {

namespace {

void seed(const test::TestDatabase &erp, const test::TestDatabase &shop, int orders)
{
    const int customers = std::max(1, orders / 2);
    // As the shop software writes: columns left out take their type's empty value.
    const QString lenient = u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"_s;
    erp.exec(
        lenient
        + u"insert into parametros (empresa, cidade, uf, boleto, cartao_avista, deposito, condicao, historico_venda) "
          "values (1, 'Ribeirão Preto', 'SP', 2, 3, 4, 1, 7);"
          "insert into parametros_producao (empresa) values (1);"
          "insert into condicao (codigo, empresa, ativo) values (1, 1, 'S'), (2, 1, 'S');"
          "insert into items_condicao (condicao, ordem, periodo) values (1, 1, 0), (2, 1, 30), (2, 2, 30);"
          "insert into produto (codigo, nome, data, ativo, sincronizado) "
          "select seq, concat('Produto ', seq), '2026-01-02', 'S', 'S' from seq_1_to_50"_s);
    shop.exec(lenient
              + u"insert into oc_country (country_id, name) values (30, 'Brasil');"
                "insert into oc_zone (zone_id, country_id, name, code) values (464, 30, 'São Paulo', 'SP');"
                // The program sent the products the orders name.
                "insert into oc_product (product_id, produto) select seq, seq from seq_1_to_50;"
                "insert into oc_customer (customer_id, language_id, firstname, lastname, email, telephone, fax, "
                "custom_field, date_added, sincronizado) select seq, 1, concat('Cliente', seq), 'da Silva', "
                "concat('c', seq, '@example.com'), '(16) 3333-4444', '', "
                "concat('{\"3\":\"', lpad(seq, 11, '0'), '\"}'), '2026-12-01 10:00:00', 'N' from seq_1_to_%1;"
                "insert into oc_address (address_id, customer_id, company, address_1, address_2, city, postcode, "
                "country_id, zone_id, custom_field) select seq, seq, '', concat('Rua ', seq), "
                "concat('Bairro ', seq % 40), concat('Cidade ', seq % 25), '14000-000', 30, 464, "
                "'{\"1\":\"100\",\"4\":\"casa\"}' from seq_1_to_%1"_s.arg(customers));
    shop.exec(lenient
              + u"insert into oc_order (order_id, customer_id, language_id, firstname, lastname, email, telephone, "
                "custom_field, shipping_method, payment_address_1, payment_city, payment_postcode, payment_country_id, "
                "payment_zone_id, order_status_id, date_added, date_modified, sincronizado) "
                "select seq, 1 + (seq - 1) % %2, 1, 'C', 'S', 'c@example.com', '', '', 'Correios - PAC', 'Rua', "
                "'Cidade', '14000-000', 30, 464, 1, '2026-12-10 09:15:00' + interval seq second, "
                "'2026-12-10 09:15:00' + interval seq second, 'N' from seq_1_to_%1;"
                "insert into oc_order_total (order_id, code, title, value, sort_order) "
                "select seq, 'sub_total', 'Sub-Total', 50, 1 from seq_1_to_%1 union all "
                "select seq, 'shipping', 'Frete', 10, 3 from seq_1_to_%1 union all "
                "select seq, 'total', 'Total', 60, 9 from seq_1_to_%1;"
                "insert into oc_order_product (order_id, product_id, name, model, quantity, price, total, tax, reward) "
                "select o.seq, 1 + (o.seq * 2 + i.seq) % 50, 'Produto', 'M', i.seq, 10, 10 * i.seq, 0, 0 "
                "from seq_1_to_%1 o cross join seq_1_to_2 i;"
                "insert into oc_order_history (order_id, order_status_id, notify, comment, date_added) "
                "select seq, 1, 0, if(seq % 2, 'Forma de pagamento: Boleto Bancário', "
                "'Forma de pagamento: Cartão de Crédito\\nParcelado em 2x'), '2026-12-10 09:15:00' from seq_1_to_%1"_s
                    .arg(orders)
                    .arg(customers));
}

struct Phase
{
    double seconds{0};
    quint64 erpStatements{0};
    quint64 shopStatements{0};
    qint64 shopRoundTrips{0};
    double longestSilenceMs{0};
};

Phase measure(Cad &cad, test::FaultProxy &proxy, const std::function<void()> &work)
{
    const quint64 erp0 = cad.con.statementCount();
    const quint64 shop0 = cad.con_externo.statementCount();
    // The proxy holds back each burst once per direction: a request and its answer are two.
    const qint64 delayed0 = proxy.counters().delayed;
    QElapsedTimer clock;
    clock.start();
    const test::LinkSilence silence{cad};
    work();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return {seconds, cad.con.statementCount() - erp0, cad.con_externo.statementCount() - shop0,
            (proxy.counters().delayed - delayed0) / 2, silence.longestMs()};
}

void report(const char *what, const Phase &p, int rows)
{
    const auto per = [rows](double count) { return count / rows; };
    std::printf("%-10s %6d rows %8.3f s %7.2f ms/row   erp %6.2f stmts/row   shop %5.3f stmts/row %5.3f round "
                "trips/row (%llu stmts, %lld round trips)   longest silence %.0f ms\n",
                what, rows, p.seconds, p.seconds * 1000 / rows, per(static_cast<double>(p.erpStatements)),
                per(static_cast<double>(p.shopStatements)), per(static_cast<double>(p.shopRoundTrips)),
                static_cast<unsigned long long>(p.shopStatements), static_cast<long long>(p.shopRoundTrips),
                p.longestSilenceMs);
    std::fflush(stdout);
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace

int importBench(int orders)
{
    const int customers = std::max(1, orders / 2);
    const int delayMs = qEnvironmentVariableIsSet("SYNC_BENCH_IMPORT_DELAY_MS")
                            ? qEnvironmentVariableIntValue("SYNC_BENCH_IMPORT_DELAY_MS")
                            : 10;
    test::SyncSetup setup;
    seed(setup.erp, setup.shop, orders);
    test::FaultProxy proxy;
    proxy.setDelay(std::chrono::milliseconds{delayMs});
    setup.settings.shop.host = u"127.0.0.1"_s;
    setup.settings.shop.port = QString::number(proxy.port());
    configureConnections(setup.cad, setup.settings);
    RunContext &run = setup.context();
    const double rssBefore = peakRssMb();

    std::printf("import bench: %d orders (2 items, 3 totals, a payment line) from %d customers; shop at %d ms each "
                "way, ERP on loopback; chunks of %d\n",
                orders, customers, delayMs, run.options.importChunk);
    const Phase c = measure(setup.cad, proxy, [&] { receiveCustomers(run); });
    report("customers", c, customers);
    const Phase o = measure(setup.cad, proxy, [&] { receiveOrders(run); });
    report("orders", o, orders);
    std::printf("both       %8.3f s\n", c.seconds + o.seconds);
    // The ERP finishes every order: the push of a backlog of statuses.
    setup.erp.exec(u"update pedido set status = 'F'"_s);
    setup.settings.situacaofinalizado = 5;
    RunContext &pushRun = setup.context();
    const Phase p = measure(setup.cad, proxy, [&] { atualizasituacaopedidos(pushRun); });
    report("push", p, orders);
    std::printf("peak RSS   %.1f MB (%.1f MB before the imports)\n", peakRssMb(), rssBefore);

    const QString erpOrders = setup.erp.scalar(u"select count(*) from pedido"_s);
    const QString erpItems = setup.erp.scalar(u"select count(*) from items_pedido"_s);
    const QString erpCustomers = setup.erp.scalar(u"select count(*) from cliente where id_internet > 0"_s);
    const QString waiting = setup.shop.scalar(
        u"select concat((select count(*) from oc_customer where sincronizado <> 'S'), ' customers, ', "
        "(select count(*) from oc_order where sincronizado <> 'S'), ' orders')"_s);
    std::printf("written: %s orders, %s items, %s customers; still \"N\" in the shop: %s\n", qUtf8Printable(erpOrders),
                qUtf8Printable(erpItems), qUtf8Printable(erpCustomers), qUtf8Printable(waiting));
    std::fflush(stdout);
    const QString pushed = setup.shop.scalar(u"select count(*) from oc_order where order_status_id = 5"_s);
    std::printf("pushed: %s shop orders finished, %d counted\n", qUtf8Printable(pushed),
                pushRun.counts.summary.statusesPushed);
    std::fflush(stdout);
    const bool whole = erpOrders.toInt() == orders && erpItems.toInt() == 2 * orders
                       && erpCustomers.toInt() == customers && waiting == u"0 customers, 0 orders"_s
                       && pushed.toInt() == orders && pushRun.counts.summary.statusesPushed == orders;
    return whole ? 0 : 1;
}

} // namespace vitrana::bench
