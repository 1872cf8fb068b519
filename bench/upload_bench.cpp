// The product upload row by row against the chunked upload, in OpenCart mode, the chunked upload
// both by array execution and by multi-row statements (the path MySQL servers take): products per
// second on loopback and with the shop link at a 20 ms round trip (through the fault proxy), the
// statements of an upload with nothing flagged, and the peak memory of chunked uploads of growing
// size (each in a process of its own, so that one size's peak does not hide the next). Beside
// each chunked upload: the verification of both sides that follows it (`vitrana --verify`), its
// time, statements and, after the memory runs' uploads, its own peak.
//
//   build/bench/upload_bench                    (run it through scripts/bench upload_bench)
//   UPLOAD_BENCH_LOOPBACK=20000 UPLOAD_BENCH_REMOTE=5000 UPLOAD_BENCH_ROW_BY_ROW=100
//   UPLOAD_BENCH_MEMORY="10000 25000 50000 100000"
//   UPLOAD_BENCH_RETRY=41 build/bench/upload_bench   only a chunk of 41 retried row by row (one
//   product without a group) with the shop 60 ms away: its time and the longest stretch without a
//   sign of life for the service's watchdog (UPLOAD_BENCH_RETRY_DELAY_MS each way, default 30)
#include "FaultProxy.h"
#include "LinkSilence.h"
#include "SyncSetup.h"

#include "data/Cad.h"
#include "data/Connection.h"
#include "sync/catalogue/CataloguePhases.h"
#include "sync/run/RunContext.h"
#include "sync/servers/ConnectionSetup.h"
#include "sync/verify/ShopVerifier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace vitrana;
using namespace Qt::StringLiterals;

namespace {

int envInt(const char *name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

/// Peak resident memory of this process, in MB.
double peakMegabytes()
{
    QFile status{u"/proc/self/status"_s};
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void seed(test::SyncSetup &setup, int n)
{
    setup.erp.exec(u"insert into parametros (empresa, cidade) values (1, 'Ribeirão Preto');"
                   "insert into modelo (codigo, descricao) values (1, 'Modelo padrão')"_s);
    setup.erp.exec(u"insert into produto (codigo, data, nome, descricao, marca, grupo, subgrupo, unidade, modelo, "
                   "cod_barra, cod_gtin_ean, peso_bruto, altura, largura, comprimento, qtde_minima_ecomerce, "
                   "mostrarnainternet, ativo, sincronizado) select seq, '2026-01-02', "
                   "concat('Produto de demonstração ', seq), concat('Descrição do produto ', seq), 1 + seq % 20, "
                   "1 + (seq % 50) div 5, 1 + seq % 50, 1 + seq % 5, 1, lpad(seq, 13, '7'), lpad(seq, 14, '8'), 1.25, "
                   "10, 20, 30, 1, if(seq % 10 = 0, 'N', 'S'), 'S', 'N' from seq_1_to_%1;"
                   "insert into items_tabela (produto, tabela, valor, sincronizado) select seq, 1, 10 + seq / 100, 'N' "
                   "from seq_1_to_%1;"
                   "insert into est_items (produto, quantidade) select seq, seq % 7 from seq_1_to_%1"_s.arg(n));
}

/// A fresh pair of databases with @p n products, the shop reached through @p proxy when given.
std::unique_ptr<test::SyncSetup> prepare(int n, test::FaultProxy *proxy, bool portable = false)
{
    auto setup = std::make_unique<test::SyncSetup>();
    seed(*setup, n);
    if (proxy) {
        setup->settings.shop.host = u"127.0.0.1"_s;
        setup->settings.shop.port = QString::number(proxy->port());
        configureConnections(setup->cad, setup->settings);
    }
    setup->cad.con.setPortable(portable);
    setup->cad.con_externo.setPortable(portable);
    return setup;
}

struct Result
{
    double seconds{0};
    quint64 statements{0};
};

Result upload(test::SyncSetup &setup, bool rowByRow)
{
    RunContext &run = setup.context();
    run.options.catalogueRowByRow = rowByRow;
    Cad &cad = setup.cad;
    const quint64 before = cad.con.statementCount() + cad.con_externo.statementCount();
    QElapsedTimer clock;
    clock.start();
    sendProducts(run);
    return {static_cast<double>(clock.nsecsElapsed()) / 1e9,
            cad.con.statementCount() + cad.con_externo.statementCount() - before};
}

/// Both sides compared after the upload: the verification's time and statements.
Result verifyAll(test::SyncSetup &setup)
{
    Cad &cad = setup.cad;
    const quint64 before = cad.con.statementCount() + cad.con_externo.statementCount();
    ShopVerifier verifier{cad, setup.settings, setup.log, setup.clock};
    QElapsedTimer clock;
    clock.start();
    const VerifyReport report = verifier.verify();
    const Result r{static_cast<double>(clock.nsecsElapsed()) / 1e9,
                   cad.con.statementCount() + cad.con_externo.statementCount() - before};
    if (report.error || !report.inStep())
        std::printf("verification did not find both sides in step: %s\n",
                    qUtf8Printable(report.error.value_or(u"rows differ"_s)));
    return r;
}

/// Forgets the peak resident memory so far, so that the next peak is the next step's alone.
void resetPeak()
{
    QFile clear{u"/proc/self/clear_refs"_s};
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void report(const char *link, const char *way, const char *what, int n, const Result &r)
{
    std::printf("%-9s %-10s %-22s %7d products %9.2f s %10.1f products/s %8.2f statements/product\n", link, way, what,
                n, r.seconds, n / r.seconds, static_cast<double>(r.statements) / n);
    std::fflush(stdout);
}

/// First upload of @p n products, then (chunked only) a repeat upload with every price changed.
void speed(const char *link, test::FaultProxy *proxy, int rowByRowCount, int chunkedCount)
{
    {
        auto setup = prepare(rowByRowCount, proxy);
        report(link, "row by row", "first upload", rowByRowCount, upload(*setup, true));
    }
    for (const bool portable : {false, true}) {
        const char *way = portable ? "multi-row" : "array";
        auto setup = prepare(chunkedCount, proxy, portable);
        report(link, way, "first upload", chunkedCount, upload(*setup, false));
        report(link, way, "verify (all in step)", chunkedCount, verifyAll(*setup));
        setup->erp.exec(u"update items_tabela set valor = valor + 1, sincronizado = 'N'"_s);
        report(link, way, "repeat, prices changed", chunkedCount, upload(*setup, false));
        const Result idle = upload(*setup, false);
        std::printf("%-9s %-10s %-22s %llu statements\n", link, way, "nothing flagged",
                    static_cast<unsigned long long>(idle.statements));
        std::fflush(stdout);
    }
}

int memoryRun(int n)
{
    auto setup = prepare(n, nullptr);
    const double before = peakMegabytes();
    const Result r = upload(*setup, false);
    std::printf("memory    chunked    first upload %7d products %9.2f s  peak %7.1f MB (%.1f MB before the upload)\n",
                n, r.seconds, peakMegabytes(), before);
    std::fflush(stdout);
    resetPeak();
    const double beforeVerify = peakMegabytes();
    const Result v = verifyAll(*setup);
    std::printf(
        "memory    verify     all in step  %7d products %9.2f s  peak %7.1f MB (%.1f MB before the verification)\n", n,
        v.seconds, peakMegabytes(), beforeVerify);
    std::fflush(stdout);
    return 0;
}

/// A chunk of @p n products, one without a group, so that the chunk fails and is retried row by
/// row, over a shop link @p delayMs away each way: the time and the longest stretch without an
/// answer on either link, which is what feeds the --watch service's watchdog.
int retryRun(int n, int delayMs)
{
    test::FaultProxy proxy;
    proxy.setDelay(std::chrono::milliseconds{delayMs});
    auto setup = prepare(n, &proxy);
    setup->erp.exec(u"update produto set grupo = null, subgrupo = null where codigo = %1"_s.arg(n / 2 + 1));
    RunContext &run = setup->context();
    run.options.catalogueChunk = n;
    QElapsedTimer clock;
    clock.start();
    const test::LinkSilence silence{setup->cad};
    sendProducts(run);
    std::printf("retry     %d products, one without a group, shop %d ms each way: %.2f s, %d failed, longest "
                "silence %.0f ms\n",
                n, delayMs, static_cast<double>(clock.nsecsElapsed()) / 1e9, run.counts.summary.failedRows,
                silence.longestMs());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app{argc, argv};
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"--memory"_s)
        return memoryRun(args[2].toInt());
    if (const int retry = qEnvironmentVariableIntValue("UPLOAD_BENCH_RETRY"); retry > 0)
        return retryRun(retry, envInt("UPLOAD_BENCH_RETRY_DELAY_MS", 30));

    const int loopbackRowByRow = envInt("UPLOAD_BENCH_LOOPBACK_ROW_BY_ROW", 2000);
    const int loopback = envInt("UPLOAD_BENCH_LOOPBACK", 20000);
    const int remoteRowByRow = envInt("UPLOAD_BENCH_ROW_BY_ROW", 100);
    const int remote = envInt("UPLOAD_BENCH_REMOTE", 5000);
    std::printf("upload_bench: OpenCart mode, product phase only\n");
    speed("loopback", nullptr, loopbackRowByRow, loopback);
    {
        test::FaultProxy proxy;
        proxy.setDelay(std::chrono::milliseconds{10});
        speed("20 ms RTT", &proxy, remoteRowByRow, remote);
    }
    const QString sizes = qEnvironmentVariable("UPLOAD_BENCH_MEMORY", u"10000 25000 50000 100000"_s);
    for (const QString &size : sizes.split(u' ', Qt::SkipEmptyParts)) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {u"--memory"_s, size});
        child.waitForFinished(-1);
    }
    return 0;
}
