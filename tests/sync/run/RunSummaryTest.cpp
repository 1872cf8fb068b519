// The summary that ends every run: what each phase did, what failed and where the run stopped.
#include "ImportFixture.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

class RunSummaryTest : public ImportFixture
{
protected:
    // The timer is stopped so that only the requested run happens, and the summaries are cleared
    // so that the size check sees this run alone. The reference returned is the sync's last
    // summary, so a later call overwrites what it shows.
    const RunSummary &runOnce()
    {
        view.summaries.clear();
        syncTimer.stop();
        sync.requestRun();
        EXPECT_EQ(view.summaries.size(), 1);
        return sync.lastSummary();
    }

    QString newestLog() const
    {
        return erp.scalar(u"select descricao from log_monitor order by codigo desc limit 1"_s);
    }

    // Formats a sent counter as added/updated/unchanged, the same order the summary line gives as
    // novos/atualizados/sem alteração.
    static QString sent(const RunSummary::Sent &s)
    {
        return u"%1/%2/%3"_s.arg(s.added).arg(s.updated).arg(s.unchanged);
    }
};

} // namespace

TEST_F(RunSummaryTest, EveryPhaseIsCountedWhereItWritesAndTheLineEndsTheRun)
{
    addPendingWork();
    const RunSummary &first = runOnce();
    ASSERT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();

    EXPECT_EQ(sent(first.brands), u"1/1/1"_s) << "brand 1 new, 6 renamed, 5 the same";
    EXPECT_EQ(sent(first.units), u"1/0/0"_s);
    EXPECT_EQ(sent(first.groups), u"1/0/0"_s);
    EXPECT_EQ(sent(first.subgroups), u"1/0/0"_s);
    EXPECT_EQ(sent(first.products), u"1/0/0"_s);
    EXPECT_EQ(first.hiddenSwitchedOff, 1);
    EXPECT_EQ(first.customersAdded, 1);
    EXPECT_EQ(first.customersUpdated, 1);
    EXPECT_EQ(first.ordersImported, 1);
    EXPECT_EQ(first.statusesPushed, 1);
    EXPECT_EQ(first.failedRows, 0);
    EXPECT_TRUE(first.ok());

    const QString line = first.text();
    EXPECT_TRUE(line.startsWith(u"Resumo da sincronização: concluída em "_s)) << line.toStdString();
    EXPECT_TRUE(line.endsWith(
        u" s. Enviados (novos/atualizados/sem alteração): marcas 1/1/1, unidades 1/0/0, grupos 1/0/0, subgrupos "
        "1/0/0, produtos 1/0/0; produtos ocultos desativados: 1. Recebidos: clientes novos 1, clientes atualizados 1, "
        "pedidos importados 1. Situações enviadas: 1. Linhas com falha: 0."_s))
        << line.toStdString();
    // The log holds a single row, so a run writes the summary and no line for each phase.
    EXPECT_EQ(newestLog(), line) << "one log row per run, the summary";
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor"_s), u"1"_s);
    // outcomeOf reads the summary line back; true stands for a run that completed.
    EXPECT_EQ(RunSummary::outcomeOf(line), std::optional<bool>{true});

    // Sent again a day later without a change: only the time of sending differs, which is no change.
    clock.current = clock.current.addDays(1);
    // Only the flags go back to 'N' while the data stays the same, so these rows are sent again
    // with nothing changed.
    erp.exec(u"update marca set sincronizado = 'N' where codigo = 1; update grupo set sincronizado = 'N';"
             "update produto set sincronizado = 'N' where codigo = 100"_s);
    const RunSummary &again = runOnce();
    EXPECT_EQ(sent(again.brands), u"0/0/1"_s);
    EXPECT_EQ(sent(again.groups), u"0/0/1"_s);
    EXPECT_EQ(sent(again.products), u"0/0/1"_s);
    EXPECT_EQ(again.customersAdded + again.customersUpdated + again.ordersImported + again.statusesPushed, 0);

    // A real change is an update.
    erp.exec(u"update produto set nome = 'Renomeado', sincronizado = 'N' where codigo = 100"_s);
    EXPECT_EQ(sent(runOnce().products), u"0/1/0"_s);
}

TEST_F(RunSummaryTest, AFailedRunSaysWhereItStopped)
{
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca', 'N');"
             "insert into grupo (codigo, descricao, sincronizado) values (3, 'G', 'N'), (4, 'H', 'N')"_s);
    // With this shop table gone, the first group fails in OpenCart mode and the run stops at the
    // groups step, after the brands have already gone through.
    shop.exec(u"drop table oc_category_to_layout"_s);

    const RunSummary &openCart = runOnce();
    EXPECT_EQ(openCart.stoppedAt, std::optional<RunStep>{RunStep::Groups});
    EXPECT_EQ(openCart.failedRows, 1) << "the first group failed, the second was never reached";
    EXPECT_EQ(openCart.brands.added, 1) << "what went before the error is counted";
    EXPECT_TRUE(openCart.text().startsWith(u"Resumo da sincronização: interrompida em grupos após "_s))
        << openCart.text().toStdString();
    EXPECT_EQ(newestLog(), openCart.text()) << "after the error's own row";
    EXPECT_EQ(RunSummary::outcomeOf(newestLog()), std::optional<bool>{false});

    // WordPress mode goes on after a phase error: the summary names the step, and the run ended.
    useWordPress();
    erp.exec(u"update marca set sincronizado = 'N'"_s);
    const RunSummary &wordPress = runOnce();
    // Here no stop is recorded; the failed step is listed instead and the run carries on.
    EXPECT_FALSE(wordPress.stoppedAt);
    EXPECT_EQ(wordPress.failedSteps, QList<RunStep>{RunStep::Groups});
    EXPECT_TRUE(wordPress.text().startsWith(u"Resumo da sincronização: concluída com erros (grupos) em "_s))
        << wordPress.text().toStdString();
    EXPECT_EQ(RunSummary::outcomeOf(wordPress.text()), std::optional<bool>{false});

    // A run that cannot connect stops at the connection.
    settings.shop.port = u"33x6"_s;
    // Switches back from WordPress mode, so that a failure to connect stops the run at the
    // connection step.
    settings.shopMode = ShopMode::OpenCart;
    const RunSummary &unconnected = runOnce();
    EXPECT_EQ(unconnected.stoppedAt, std::optional<RunStep>{RunStep::Connection});
    EXPECT_TRUE(unconnected.text().startsWith(u"Resumo da sincronização: interrompida em conexão após "_s));
    // Text that is not a summary line gives no outcome at all, neither true nor false.
    EXPECT_EQ(RunSummary::outcomeOf(u"'33x6' is not a valid integer value"_s), std::nullopt) << "an error row";
}
