// A whole run as a dry run: nothing reaches either database, and its plan foretells the real run.
#include "ImportFixture.h"
#include "PlanText.h"

#include "data/ChangePlan.h"
#include "sync/imports/CustomerTakeover.h"
#include "sync/verify/SyncStatus.h"

#include <QMap>
#include <QRegularExpression>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

class DryRunPlanTest : public ImportFixture
{
protected:
    /// Rows per table of both databases ("erp.marca" = 3).
    QMap<QString, int> rowCounts() const
    {
        QMap<QString, int> counts;
        for (const auto &[side, db] : {std::pair{u"erp"_s, &erp}, std::pair{u"shop"_s, &shop}}) {
            const QStringList tables =
                db->scalar(
                      u"select group_concat(table_name) from information_schema.tables where table_schema = database()"_s)
                    .split(u',');
            for (const QString &table : tables)
                counts[side + u'.' + table] = db->scalar(u"select count(*) from `%1`"_s.arg(table)).toInt();
        }
        return counts;
    }

    /// The plan's entries on one table of one side, inserted rows without their values.
    QStringList planned(const QString &side, const QString &table) const
    {
        const QString connection = side == u"erp" ? cad.con.name() : cad.con_externo.name();
        QStringList out;
        for (const ChangePlan::Entry &e : plan.entries())
            if (e.connection == connection && e.change.table == table)
                out << changeText(e.change, false);
        return out;
    }

    static QString withoutDuration(QString summary) { return summary.remove(QRegularExpression(u" [0-9]+,[0-9] s"_s)); }

    ChangePlan plan;
};

} // namespace

TEST_F(DryRunPlanTest, WritesNothingAnywhereAndItsPlanForetellsTheRealRun)
{
    addPendingWork();
    const QString erpBefore = erp.dump();
    const QString shopBefore = shop.dump();
    const QMap<QString, int> countsBefore = rowCounts();

    core.setDryRun(&plan);
    sync.requestRun();
    EXPECT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    EXPECT_EQ(erp.dump(), erpBefore) << "no ERP row, no flag, no order, no log line";
    EXPECT_EQ(shop.dump(), shopBefore) << "no shop row, no flag, no status";
    const QString drySummary = sync.lastSummary().text();

    // What changes, row by row: key and old -> new.
    EXPECT_EQ(planned(u"shop"_s, u"oc_manufacturer"_s),
              (QStringList{u"insert oc_manufacturer [manufacturer_id=1]"_s,
                           u"update oc_manufacturer [manufacturer_id=6] name:Nome Velho>Nome Novo"_s}))
        << "brand 5 is the same already";
    EXPECT_EQ(planned(u"erp"_s, u"marca"_s),
              (QStringList{u"update marca [codigo=1] sincronizado:N>S"_s, u"update marca [codigo=5] sincronizado:N>S"_s,
                           u"update marca [codigo=6] sincronizado:N>S"_s}));
    EXPECT_EQ(planned(u"shop"_s, u"oc_product"_s),
              (QStringList{u"insert oc_product [product_id=100]"_s,
                           u"update oc_product [product_id=101] status:1>0 viewed:1>0"_s}));
    // Customer 41 is planned, not written: its order 900 goes to the customer planned for it, not
    // to a second one.
    EXPECT_EQ(planned(u"erp"_s, u"cliente"_s).size(), 2) << planned(u"erp"_s, u"cliente"_s).join(u'\n').toStdString();
    EXPECT_TRUE(planned(u"erp"_s, u"cliente"_s).value(0).startsWith(u"insert cliente [codigo="_s))
        << planned(u"erp"_s, u"cliente"_s).join(u'\n').toStdString();
    EXPECT_TRUE(planned(u"erp"_s, u"cliente"_s).value(1).startsWith(u"update cliente [codigo="_s))
        << planned(u"erp"_s, u"cliente"_s).join(u'\n').toStdString();
    EXPECT_EQ(planned(u"erp"_s, u"pedido"_s),
              (QStringList{u"insert pedido [codigo=501]"_s, u"update pedido [codigo=500] sincronizado:0>1"_s}));
    EXPECT_EQ(planned(u"shop"_s, u"oc_order"_s),
              (QStringList{u"update oc_order [order_id=900] sincronizado:N>S"_s,
                           u"update oc_order [order_id=800] order_status_id:1>5"_s}));
    EXPECT_EQ(planned(u"erp"_s, u"log_monitor"_s), QStringList{});

    // The real run: the same summary and, table by table, the rows the plan said it would insert.
    core.setDryRun(nullptr);
    sync.requestRun();
    ASSERT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    EXPECT_EQ(withoutDuration(sync.lastSummary().text()), withoutDuration(drySummary));
    const QMap<QString, int> countsAfter = rowCounts();
    for (auto it = countsBefore.cbegin(); it != countsBefore.cend(); ++it) {
        if (it.key() == u"erp.log_monitor")
            continue; // the real run logs its summary
        const QString side = it.key().section(u'.', 0, 0);
        const QString table = it.key().section(u'.', 1);
        const qsizetype inserts = planned(side, table).filter(QRegularExpression(u"^insert "_s)).size();
        if (table == u"BAIRRO" || table == u"CIDADE") {
            // The dry run's reads do not see the rows it plans: the lookup of the same place for the
            // second address plans it once more.
            EXPECT_GE(inserts, countsAfter[it.key()] - it.value()) << it.key().toStdString();
            EXPECT_GT(countsAfter[it.key()] - it.value(), 0);
            continue;
        }
        EXPECT_EQ(countsAfter[it.key()] - it.value(), inserts) << it.key().toStdString();
    }
}

TEST_F(DryRunPlanTest, ARunThatWouldFailFailsTheSameWayAndStillWritesNothing)
{
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca', 'N');"
             "insert into grupo (codigo, descricao, sincronizado) values (3, 'Grupo', 'N')"_s);
    shop.exec(u"drop table oc_category_to_layout"_s);
    const QString erpBefore = erp.dump();
    const QString shopBefore = shop.dump();

    core.setDryRun(&plan);
    sync.requestRun();
    EXPECT_TRUE(sync.lastRunFailed());
    EXPECT_TRUE(view.balloons().value(0).startsWith(u"Erro ao enviar grupos. Erro: "_s))
        << view.balloons().value(0).toStdString();
    EXPECT_EQ(sync.lastSummary().stoppedAt, std::optional<RunStep>{RunStep::Groups});
    EXPECT_EQ(erp.dump(), erpBefore) << "not even the error's log row";
    EXPECT_EQ(shop.dump(), shopBefore);
}

// Before the first import: a shop customer the ERP knows (by a CPF stored without its mask, or by
// the e-mail only it holds) is an update, a new one is planned once although its order comes
// after it, and the ERP customers that would take the shop's address or phones are counted, by
// the plan and by the status alike.
TEST_F(DryRunPlanTest, CustomersTheErpHasAreUpdatesAndANewOneIsPlannedOnce)
{
    erp.exec(u"insert into cliente (codigo, opcao, razao, cpf, email, fone1, fax, endereco) values "
             "(60, 'CLIENTE', 'JOSE LIMA', '42042042042', 'jose@example.com', '(16) 1111-1111', NULL, 'Rua Velha'), "
             "(61, 'CLIENTE', 'ANA COSTA', NULL, 'cliente43@example.com', '(16) 3322-1100', '(16) 3322-1199', "
             "'Rua Velha')"_s);
    addMariasOrder();
    addCustomer(42, u"Jose"_s, u"Lima"_s, uR"({"3":"420.420.420-42"})"_s);
    addAddress(42, u"Rua Dois"_s, u"Vila Nova"_s, u"Batatais"_s, u"14400000"_s, uR"({"1":"20"})"_s);
    // The same phones and no address: nothing of the shop's contacts to take.
    addCustomer(43, u"Ana"_s, u"Costa"_s, u"{}"_s);

    ASSERT_EQ(readSyncStatus(cad, settings).shopDetailTakers, std::optional<int>{1});

    core.setDryRun(&plan);
    sync.requestRun();
    EXPECT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    const QStringList customers = planned(u"erp"_s, u"cliente"_s);
    ASSERT_EQ(customers.size(), 3) << customers.join(u'\n').toStdString();
    EXPECT_TRUE(customers[0].startsWith(u"insert cliente [codigo=62]"_s)) << customers[0].toStdString();
    EXPECT_TRUE(customers[1].startsWith(u"update cliente [codigo=60]"_s)) << customers[1].toStdString();
    EXPECT_TRUE(customers[2].startsWith(u"update cliente [codigo=61]"_s)) << customers[2].toStdString();
    EXPECT_EQ(planned(u"erp"_s, u"pedido"_s), QStringList{u"insert pedido [codigo=1]"_s});
    EXPECT_EQ(plannedDetailTakers(plan, cad.con), 1);

    // Once customers are imported, the status no longer counts them.
    core.setDryRun(nullptr);
    sync.requestRun();
    ASSERT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    EXPECT_EQ(erp.scalar(u"select count(*) from cliente"_s), u"3"_s);
    EXPECT_EQ(readSyncStatus(cad, settings).shopDetailTakers, std::nullopt);
}
