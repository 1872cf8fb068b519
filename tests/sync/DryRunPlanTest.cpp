// A whole run as a dry run: nothing reaches either database, and its plan foretells the real run.
#include "ImportFixture.h"

#include "data/ChangePlan.h"

#include <QMap>
#include <QRegularExpression>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

// Adds a ChangePlan to the import fixture, plus helpers that render its entries as text and count
// rows on both sides, so a dry run's plan can be checked against what the real run then writes.
class DryRunPlanTest : public ImportFixture
{
protected:
    /// Rows per table of both databases ("erp.marca" = 3).
    QMap<QString, int> rowCounts() const
    {
        QMap<QString, int> counts;
        // Goes over both fixture databases under the prefixes "erp" and "shop", which are the same
        // prefixes `planned` takes as its side.
        for (const auto &[side, db] : {std::pair{u"erp"_s, &erp}, std::pair{u"shop"_s, &shop}}) {
            // Lists the current schema's tables as one comma-joined string and splits it, so each
            // table is counted with no fixed list.
            const QStringList tables =
                db->scalar(u"select group_concat(table_name) from information_schema.tables where table_schema = database()"_s)
                    .split(u',');
            for (const QString &table : tables)
                counts[side + u'.' + table] = db->scalar(u"select count(*) from `%1`"_s.arg(table)).toInt();
        }
        return counts;
    }

    /// The plan's entries on one table of one side, as "kind [key] column:old>new ...".
    QStringList planned(const QString &side, const QString &table) const
    {
        // Only "erp" selects the ERP connection; any other side, "shop" included, selects the
        // external connection.
        const QString connection = side == u"erp" ? cad.con.name() : cad.con_externo.name();
        QStringList out;
        // Entries come in plan order, so the expected lists below also pin the order of the steps.
        for (const ChangePlan::Entry &e : plan.entries()) {
            if (e.connection != connection || e.change.table != table)
                continue;
            // Indexed by the kind's underlying value, so this array must follow the order of
            // RowChange::Kind.
            const char *kinds[] = {"insert", "update", "delete", "statement"};
            QStringList key;
            for (const Assignment &k : e.change.key)
                key << k.name + u'=' + text(k.value);
            // Only updates list their columns. For example, key manufacturer_id=6 with name
            // changing from "Nome Velho" to "Nome Novo" gives "update [manufacturer_id=6]
            // name:Nome Velho>Nome Novo".
            QString line = QString::fromLatin1(kinds[static_cast<int>(e.change.kind)]) + u" ["_s + key.join(u',') + u']';
            if (e.change.kind == RowChange::Kind::Update)
                for (const ColumnChange &c : e.change.columns)
                    line += u' ' + c.column + u':' + text(c.before) + u'>' + text(c.after);
            out << line;
        }
        return out;
    }

    // Null renders as NULL, and integers and strings as themselves; any other alternative renders
    // as "?".
    static QString text(const Value &v)
    {
        if (std::holds_alternative<std::monostate>(v))
            return u"NULL"_s;
        if (const auto *i = std::get_if<qint64>(&v))
            return QString::number(*i);
        if (const auto *s = std::get_if<QString>(&v))
            return *s;
        return u"?"_s;
    }

    static QString withoutDuration(QString summary)
    {
        // Strips a duration such as " 12,3 s" (a decimal comma and one decimal digit), so that a
        // dry summary and a real summary can be compared.
        return summary.remove(QRegularExpression(u" [0-9]+,[0-9] s"_s));
    }

    // Filled by the core while it is handed to setDryRun.
    ChangePlan plan;
};

} // namespace

TEST_F(DryRunPlanTest, WritesNothingAnywhereAndItsPlanForetellsTheRealRun)
{
    addPendingWork();
    const QString erpBefore = erp.dump();
    const QString shopBefore = shop.dump();
    // Snapshots are taken after the pending work is added, so the dry run is measured against
    // exactly the data it plans for.
    const QMap<QString, int> countsBefore = rowCounts();

    // While the plan is set, the run records its writes into the plan instead of sending them to
    // either database.
    core.setDryRun(&plan);
    sync.requestRun();
    EXPECT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    EXPECT_EQ(erp.dump(), erpBefore) << "no ERP row, no flag, no order, no log line";
    EXPECT_EQ(shop.dump(), shopBefore) << "no shop row, no flag, no status";
    // Kept so the real run's summary can be compared with it later.
    const QString drySummary = sync.lastSummary().text();

    // What changes, row by row: key and old -> new.
    EXPECT_EQ(planned(u"shop"_s, u"oc_manufacturer"_s),
              (QStringList{u"insert [manufacturer_id=1]"_s, u"update [manufacturer_id=6] name:Nome Velho>Nome Novo"_s}))
        << "brand 5 is the same already";
    EXPECT_EQ(planned(u"erp"_s, u"marca"_s),
              (QStringList{u"update [codigo=1] sincronizado:N>S"_s, u"update [codigo=5] sincronizado:N>S"_s,
                           u"update [codigo=6] sincronizado:N>S"_s}));
    EXPECT_EQ(planned(u"shop"_s, u"oc_product"_s),
              (QStringList{u"insert [product_id=100]"_s, u"update [product_id=101] status:1>0 viewed:1>0"_s}));
    EXPECT_EQ(planned(u"erp"_s, u"cliente"_s).size(), 2);
    EXPECT_TRUE(planned(u"erp"_s, u"cliente"_s).value(1).startsWith(u"update [codigo="_s))
        << planned(u"erp"_s, u"cliente"_s).join(u'\n').toStdString();
    EXPECT_EQ(planned(u"erp"_s, u"pedido"_s),
              (QStringList{u"insert [codigo=501]"_s, u"update [codigo=500] sincronizado:0>1"_s}));
    EXPECT_EQ(planned(u"shop"_s, u"oc_order"_s),
              (QStringList{u"update [order_id=900] sincronizado:N>S"_s, u"update [order_id=800] order_status_id:1>5"_s}));
    // The dry run plans no log row, matching the unchanged ERP dump above.
    EXPECT_EQ(planned(u"erp"_s, u"log_monitor"_s), QStringList{});

    // The real run: the same summary and, table by table, the rows the plan said it would insert.
    core.setDryRun(nullptr);
    sync.requestRun();
    ASSERT_FALSE(sync.lastRunFailed()) << view.balloons().join(u'\n').toStdString();
    EXPECT_EQ(withoutDuration(sync.lastSummary().text()), withoutDuration(drySummary));
    const QMap<QString, int> countsAfter = rowCounts();
    // Only tables that existed before the run are compared.
    for (auto it = countsBefore.cbegin(); it != countsBefore.cend(); ++it) {
        if (it.key() == u"erp.log_monitor")
            continue; // the real run logs its summary
        const QString side = it.key().section(u'.', 0, 0);
        const QString table = it.key().section(u'.', 1);
        // The growth in each table's row count must equal the inserts planned for it. For example,
        // one planned insert on shop.oc_manufacturer means one more row there.
        const qsizetype inserts = planned(side, table).filter(QRegularExpression(u"^insert"_s)).size();
        // Here the plan may hold more inserts than the real run makes, but the real run must still
        // add at least one row.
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
    // Leaves one unsynced brand and one unsynced group, so the run reaches the groups step.
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) values (1, 'Marca', 'N');"
             "insert into grupo (codigo, descricao, sincronizado) values (3, 'Grupo', 'N')"_s);
    // Dropping this table makes the groups step fail on the shop side.
    shop.exec(u"drop table oc_category_to_layout"_s);
    const QString erpBefore = erp.dump();
    const QString shopBefore = shop.dump();

    core.setDryRun(&plan);
    sync.requestRun();
    EXPECT_TRUE(sync.lastRunFailed());
    EXPECT_TRUE(view.balloons().value(0).startsWith(u"Erro ao enviar grupos. Erro: "_s)) << view.balloons().value(0).toStdString();
    EXPECT_EQ(sync.lastSummary().stoppedAt, std::optional<RunStep>{RunStep::Groups});
    // Even a failing dry run writes no error row to the ERP log.
    EXPECT_EQ(erp.dump(), erpBefore) << "not even the error's log row";
    EXPECT_EQ(shop.dump(), shopBefore);
}
