// The chunked brand, group, subgroup and unit uploads leave both databases exactly as the row-by-row
// uploads do: the same random reference tables (fixed seed, rows out of code order), with shop rows
// of their own and rows the shop owner edited, go through each way in its own pair of databases
// over several rounds, and full dumps of both databases are compared after every round. The chunked
// uploads go by array execution, and again as to MySQL servers (multi-row statements).
#include "QtPrinters.h"
#include "SyncSetup.h"
#include "UploadWays.h"

#include "data/Cad.h"
#include "data/Connection.h"
#include "sync/catalogue/CataloguePhases.h"
#include "sync/run/RunContext.h"
#include "text/Error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

/// The four phases in run order, each counted in the run's tally under its step.
void sendReferenceTables(RunContext &run)
{
    const struct
    {
        RunStep step;
        void (*send)(RunContext &);
    } phases[] = {{RunStep::Brands, sendBrands},
                  {RunStep::Groups, sendGroups},
                  {RunStep::Subgroups, sendSubgroups},
                  {RunStep::Units, sendUnits}};
    for (const auto &phase : phases) {
        run.counts.setStep(phase.step);
        phase.send(run);
    }
}

class CatalogueChunkTest : public ::testing::TestWithParam<ChunkCase>
{
protected:
    /// Runs the same SQL in both ERP databases, or both shop databases; %1 names the way's ERP
    /// database.
    void erp(const QString &sql)
    {
        for (UploadWay *way : {&reference, &chunked})
            way->setup.erp.exec(sql);
    }
    void shop(const QString &sql)
    {
        for (UploadWay *way : {&reference, &chunked})
            way->setup.shop.exec(sql.contains(u"%1"_s) ? sql.arg(way->setup.erp.name()) : sql);
    }
    void setLanguage(int linguagem)
    {
        for (UploadWay *way : {&reference, &chunked})
            way->setup.settings.linguagem = linguagem;
    }
    void nextDay()
    {
        for (UploadWay *way : {&reference, &chunked})
            way->setup.clock.current = way->setup.clock.current.addDays(1);
    }

    void sendBoth(int chunk, void (*phases)(RunContext &) = sendReferenceTables)
    {
        reference.send(GetParam().mode, chunk, phases);
        chunked.send(GetParam().mode, chunk, phases);
    }

    void expectSameDatabases(const char *round, int shopRows = 200)
    {
        SCOPED_TRACE(round);
        const QStringList shopReference = dumpDatabase(reference.setup.shop);
        EXPECT_GT(shopReference.size(), shopRows) << "the round wrote the shop";
        EXPECT_EQ(firstDifference(shopReference, dumpDatabase(chunked.setup.shop)), QString{}) << "shop";
        EXPECT_EQ(firstDifference(dumpDatabase(reference.setup.erp), dumpDatabase(chunked.setup.erp)), QString{})
            << "ERP";
        EXPECT_EQ(chunked.summary.text(), reference.summary.text()) << "the rows the run's summary counts";
    }

    QString word(int length)
    {
        static const QString letters = u"abcdefghijklmnopqrstuvwxyzçãéô '"_s;
        QString text;
        for (int i = 0; i < length; ++i)
            text += letters[percent(random) % letters.size()];
        return text;
    }
    /// A description of any length up to @p width, sometimes NULL or empty.
    QString description(int width)
    {
        const int kind = percent(random);
        if (kind < 5)
            return u"null"_s;
        QString text = kind < 10 ? QString{} : word(1 + percent(random) % width);
        text.replace(u'\'', u"''"_s);
        return u'\'' + text + u'\'';
    }
    QString flag() { return percent(random) < 85 ? u"'N'"_s : u"'S'"_s; }

    /// Inserts @p rows (one value list each) into @p table in a random order, so that the lists
    /// are not in code order.
    void insertShuffled(const QString &table, const QString &columns, QStringList rows)
    {
        std::shuffle(rows.begin(), rows.end(), random);
        erp(u"insert into %1 (%2) values %3"_s.arg(table, columns, rows.join(u',')));
    }

    /// Brands, units, groups and subgroups with random texts; codes spread out, some near the
    /// largest shop id; subgroups whose combined ids coincide with each other and with a group's
    /// code, and some near the combined-id limit.
    void addReferenceTables()
    {
        QStringList brands;
        for (int i = 0; i < 70; ++i) {
            const qint64 codigo = i < 66 ? 1 + i * 5 + percent(random) % 5 : 2147483647LL - 69 + i;
            brands << u"(%1, %2, %3)"_s.arg(codigo).arg(description(50), flag());
        }
        insertShuffled(u"marca"_s, u"codigo, descricao, sincronizado"_s, brands);

        QStringList units;
        for (int i = 0; i < 40; ++i)
            units << u"(%1, %2, %3)"_s.arg(1 + i * 3 + percent(random) % 3).arg(description(30), flag());
        insertShuffled(u"unidade"_s, u"codigo, descricao, sincronizado"_s, units);

        QList<qint64> groups{1, 12, 123, 21474};
        while (groups.size() < 49) {
            const qint64 codigo = 2 + percent(random) * 4 + percent(random) % 4;
            if (!groups.contains(codigo))
                groups << codigo;
        }
        groups << 2147483647; // no subgroup of its own: the combined id would not fit
        QStringList groupRows;
        for (const qint64 codigo : std::as_const(groups))
            groupRows << u"(%1, %2, %3)"_s.arg(codigo).arg(description(50), flag());
        insertShuffled(u"grupo"_s, u"codigo, descricao, sincronizado"_s, groupRows);

        // group 1 with subgroup 23 and group 12 with subgroup 3 give 123, the id of group 123;
        // group 21474 with 83640 to 83647 gives ids up to 2147483647.
        struct Subgroup
        {
            qint64 codigo;
            qint64 grupo;
        };
        QList<Subgroup> subgroups{{23, 1}, {3, 12}};
        for (qint64 codigo = 83640; codigo <= 83647; ++codigo)
            subgroups << Subgroup{codigo, 21474};
        for (qint64 codigo = 100; subgroups.size() < 90; codigo += 1 + percent(random) % 9)
            subgroups << Subgroup{codigo, groups[percent(random) % 45]};
        QStringList subgroupRows;
        for (const auto &[codigo, grupo] : std::as_const(subgroups)) {
            const int kind = percent(random);
            subgroupRows << u"(%1, %2, %3, %4, %5)"_s.arg(codigo).arg(grupo).arg(description(50),
                                                                                 kind < 10 ? u"null"_s
                                                                                           : QString::number(kind % 12),
                                                                                 flag());
        }
        insertShuffled(u"subgrupo"_s, u"codigo, grupo, descricao, ordenacao, sincronizado"_s, subgroupRows);
    }

    /// Shop rows of earlier uploads and of the owner: names, images and sort orders of their own,
    /// rows in other languages, links to other stores and layouts, path rows that are wrong, and
    /// rows of codes the ERP does not have.
    void addShopRows()
    {
        shop(u"set sql_mode = '';"
             "insert ignore into oc_manufacturer (manufacturer_id, name, image, sort_order, marca) "
             "select codigo, concat('Dono ', codigo), concat('catalog/marca-', codigo, '.png'), 5, null "
             "from `%1`.marca where codigo % 4 = 0 union all select 999999, 'Só da loja', null, 1, null;"
             "insert ignore into oc_manufacturer_to_store (manufacturer_id, store_id) "
             "select codigo, 3 from `%1`.marca where codigo % 6 = 0;"
             "insert ignore into oc_weight_class_description (weight_class_id, language_id, title, unit) "
             "select codigo, 2, concat('Owner ', codigo), 'ow' from `%1`.unidade where codigo % 3 = 0 union all "
             "select codigo, 1, concat('Dono ', codigo), 'do' from `%1`.unidade where codigo % 5 = 0 union all "
             "select codigo, 3, 'Third', 'th' from `%1`.unidade where codigo % 7 = 0;"
             "insert ignore into oc_category (category_id, image, parent_id, top, `column`, sort_order, status, "
             "date_added, date_modified) select codigo, concat('catalog/grupo-', codigo, '.png'), 9, 0, 2, 4, 0, "
             "'2025-01-01', '2025-01-02' from `%1`.grupo where codigo % 3 = 0 union all "
             "select concat(grupo, codigo), 'catalog/sub.png', 1, 0, 1, 7, 1, '2025-01-01', '2025-01-01' "
             "from `%1`.subgrupo where codigo % 5 = 0 and grupo < 21474;"
             "insert ignore into oc_category_description (category_id, language_id, name, description, meta_title, "
             "meta_description, meta_keyword, grupo, subgrupo) "
             "select codigo, 1 + codigo % 3, concat('Dono ', codigo), 'd', 't', 'md', 'mk', null, null "
             "from `%1`.grupo where codigo % 2 = 0 union all "
             "select codigo, 3, 'Third', '', '', '', '', null, null from `%1`.grupo where codigo % 5 = 0;"
             "insert ignore into oc_category_to_layout (category_id, store_id, layout_id) "
             "select codigo, 0, 9 from `%1`.grupo where codigo % 4 = 1 union all "
             "select codigo, 2, 5 from `%1`.grupo where codigo % 4 = 2;"
             "insert ignore into oc_category_to_store (category_id, store_id) "
             "select codigo, 4 from `%1`.grupo where codigo % 5 = 1;"
             "insert ignore into oc_category_path (category_id, path_id, level) "
             "select codigo, codigo, 2 from `%1`.grupo where codigo % 3 = 1 union all "
             "select codigo, 77, 1 from `%1`.grupo where codigo % 7 = 0 union all "
             "select concat(grupo, codigo), codigo, 40 from `%1`.subgrupo where codigo % 2 = 0 and grupo < 21474 "
             "union all select 888888, 1, 0;"
             "insert ignore into oc_attribute (attribute_id, attribute_group_id, sort_order, subgrupo) "
             "select codigo, 99, 7, null from `%1`.subgrupo where codigo % 4 = 0"_s);
    }

    std::mt19937 random{20261214};
    std::uniform_int_distribution<int> percent{0, 99};
    UploadWay reference{true};
    UploadWay chunked{false, GetParam().portable};
};

} // namespace

TEST_P(CatalogueChunkTest, LeavesBothDatabasesAsTheRowByRowUploadDoes)
{
    addReferenceTables();
    addShopRows();
    sendBoth(7);
    expectSameDatabases("first upload");
    EXPECT_GT(reference.summary.brands.added, 10);
    EXPECT_GT(reference.summary.groups.updated, 10);

    // The owner edits names, images and sort orders and breaks path rows again; the ERP renames
    // some rows and sends some again unchanged.
    shop(u"update oc_manufacturer set name = concat('Editado ', manufacturer_id), image = 'catalog/e.png', "
         "sort_order = 3 where manufacturer_id % 3 = 0;"
         "update oc_category set image = 'catalog/editado.png', sort_order = 8, status = 0 where category_id % 4 = 0;"
         "update oc_category_description set name = 'Editado' where category_id % 3 = 0;"
         "update oc_weight_class_description set title = 'Editado' where weight_class_id % 2 = 0;"
         "update oc_attribute set sort_order = 50 where attribute_id % 3 = 0;"
         "update oc_category_path set level = 9 where category_id % 5 = 0"_s);
    erp(u"update marca set descricao = concat(left(ifnull(descricao, ''), 40), ' nova'), sincronizado = 'N' "
        "where codigo % 3 = 0;"
        "update marca set sincronizado = 'N' where codigo % 7 = 0;"
        "update unidade set descricao = 'Caixa com doze unidades grande', sincronizado = 'N' where codigo % 4 = 0;"
        "update grupo set descricao = concat('G ', codigo), sincronizado = 'N' where codigo % 3 = 0;"
        "update subgrupo set ordenacao = 11, descricao = 'Outro', sincronizado = 'N' where codigo % 3 = 0;"
        "update subgrupo set sincronizado = 'N' where codigo % 5 = 0"_s);
    nextDay();
    sendBoth(16);
    expectSameDatabases("second upload: edited rows");

    // Everything again in a second language, in one chunk that holds a whole list.
    setLanguage(2);
    erp(u"update marca set sincronizado = 'N'; update unidade set sincronizado = 'N';"
        "update grupo set sincronizado = 'N'; update subgrupo set sincronizado = 'N'"_s);
    sendBoth(1000);
    expectSameDatabases("third upload: second language");

    // And in a third, half of each list, in chunks of three.
    setLanguage(3);
    erp(u"update marca set sincronizado = 'N' where codigo % 2 = 0;"
        "update unidade set sincronizado = 'N' where codigo % 2 = 1;"
        "update grupo set sincronizado = 'N' where codigo % 2 = 0;"
        "update subgrupo set sincronizado = 'N' where codigo % 2 = 1"_s);
    nextDay();
    sendBoth(3);
    expectSameDatabases("fourth upload: third language");
}

// What the chunked phases send: the list, then per chunk one lookup per shop table, the writes
// that change something and one flag update; the same rows sent again unchanged cost only the
// lookups, and a list with nothing flagged costs nothing but itself.
TEST_P(CatalogueChunkTest, SendsAFewStatementsPerChunkAndOnlyTheListWhenIdle)
{
    addReferenceTables();
    addShopRows();
    erp(u"update marca set sincronizado = 'N'; update unidade set sincronizado = 'N';"
        "update grupo set sincronizado = 'N'; update subgrupo set sincronizado = 'N'"_s);
    const bool openCart = GetParam().mode == ShopMode::OpenCart;
    const struct
    {
        const char *name;
        void (*send)(RunContext &);
        const char *list;
        quint64 lookups; ///< shop tables read per chunk
    } phases[] = {
        {"brands", sendBrands, "marca", 2},
        {"groups", sendGroups, "grupo", openCart ? 5u : 4u}, // the path rows are read in both modes
        {"subgroups", sendSubgroups, "subgrupo", openCart ? 5u : 1u},
        {"units", sendUnits, "unidade", 1},
    };
    constexpr int chunk = 16;
    for (const auto &phase : phases) {
        SCOPED_TRACE(phase.name);
        const QString list = QString::fromLatin1(phase.list);
        const int rows = chunked.setup.erp.scalar(u"select count(*) from "_s + list).toInt();
        const quint64 chunks = (rows + chunk - 1) / chunk;
        reference.send(GetParam().mode, chunk, phase.send);
        chunked.send(GetParam().mode, chunk, phase.send);
        EXPECT_EQ(chunked.statements.erp, 1 + chunks) << "the list, then one flag update per chunk";
        EXPECT_LE(chunked.statements.shop * 4, reference.statements.shop)
            << "row by row: " << reference.statements.shop << " shop statements for " << rows << " rows";

        // Sent again unchanged, all in one chunk (subgroups sharing a category rewrite it each
        // time, so those stay out).
        erp(u"update %1 set sincronizado = 'N' where codigo >= 100"_s.arg(list));
        chunked.send(GetParam().mode, 1000, phase.send);
        EXPECT_EQ(chunked.statements, (Statements{.erp = 2, .shop = phase.lookups})) << "unchanged";

        chunked.send(GetParam().mode, chunk, phase.send);
        EXPECT_EQ(chunked.statements, (Statements{.erp = 1, .shop = 0})) << "idle";
    }
}

TEST_P(CatalogueChunkTest, AFailingRowFailsAloneAndTheRowsAfterItGoThrough)
{
    const bool openCart = GetParam().mode == ShopMode::OpenCart;
    // Thirty rows each, in code order; the failing one is the 20th, in the third chunk of eight.
    auto rows = [](const QString &format) {
        QStringList out;
        for (int codigo = 1; codigo <= 30; ++codigo)
            out << format.arg(codigo);
        return out.join(u',');
    };
    const struct
    {
        const char *name;
        void (*send)(RunContext &);
        const char *list;
        const char *refusing; ///< the shop table that refuses the row, and its id column
        const char *id;
    } refusals[] = {
        // The row's first shop write.
        {"brand", sendBrands, "marca", "oc_manufacturer", "manufacturer_id"},
        {"unit", sendUnits, "unidade", "oc_weight_class_description", "weight_class_id"},
        // A later write of the row: by then the chunk's earlier tables are written for all its
        // rows, also those after the failing one.
        {"group", sendGroups, "grupo", "oc_category_to_store", "category_id"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.name);
        erp(u"insert into %1 (codigo, descricao) values "_s.arg(QString::fromLatin1(r.list))
            + rows(u"(%1, 'Linha %1')"_s));
        shop(u"create trigger recusa before insert on %1 for each row if new.%2 = 20 then "
             "signal sqlstate '45000' set message_text = 'recusado'; end if"_s.arg(QString::fromLatin1(r.refusing),
                                                                                   QString::fromLatin1(r.id)));
        for (UploadWay *way : {&reference, &chunked}) {
            way->send(GetParam().mode, 8, r.send);
            EXPECT_EQ(way->summary.failures, (QList<FailedRow>{{QString::fromLatin1(r.list), u"20"_s, u"recusado"_s}}));
            EXPECT_EQ(way->summary.failedRows, 1);
        }
        // Each way logged the row at its own moment of the workstation's clock.
        erp(u"delete from log_monitor"_s);
        // The failed chunk is written again row by row: only the failing row stays behind.
        EXPECT_EQ(chunked.setup.erp.scalar(u"select group_concat(codigo order by codigo) from %1 "
                                           "where sincronizado = 'N'"_s.arg(QString::fromLatin1(r.list))),
                  u"20"_s);
        EXPECT_EQ(firstDifference(dumpDatabase(reference.setup.erp), dumpDatabase(chunked.setup.erp)), QString{});
        // The next upload sends the failed row: after it both shops agree.
        shop(u"drop trigger recusa"_s);
        sendBoth(8, r.send);
        expectSameDatabases("after the next upload", 30);
    }

    // A subgroup whose combined id does not fit fails alone, writing nothing (OpenCart); in
    // WordPress mode it is an attribute like any other.
    erp(u"insert into subgrupo (codigo, grupo, descricao) values "_s + rows(u"(%1, 3, 'Sub %1')"_s)
        + u"; update subgrupo set codigo = 99999, grupo = 99999 where codigo = 20"_s);
    for (UploadWay *way : {&reference, &chunked}) {
        way->send(GetParam().mode, 8, sendSubgroups);
        EXPECT_EQ(way->summary.failures.size(), openCart ? 1 : 0);
    }
    erp(u"delete from log_monitor"_s);
    expectSameDatabases("subgroup beyond the combined-id limit", 30);
    EXPECT_EQ(chunked.setup.erp.scalar(u"select count(*) from subgrupo where sincronizado = 'S'"_s),
              openCart ? u"29"_s : u"30"_s);
}

// Row by row, the shop link closes at fixed points of each row, so that no shop link is held while
// the run yields between rows; the chunked upload keeps one link for the whole phase.
TEST_P(CatalogueChunkTest, RowByRowClosesTheShopLinkAtEachRowsFixedPoints)
{
    const bool openCart = GetParam().mode == ShopMode::OpenCart;
    erp(u"insert into parametros (empresa, cidade) values (1, 'Curitiba');"
        "insert into marca (codigo, descricao) values (1, 'Um'), (2, 'Dois');"
        "insert into unidade (codigo, descricao) values (1, 'Caixa'), (2, 'Metro');"
        "insert into grupo (codigo, descricao) values (1, 'Um'), (2, 'Dois');"
        "insert into subgrupo (codigo, grupo, descricao) values (3, 1, 'Tres'), (4, 1, 'Quatro');"
        // Two shown products, then a hidden one the shop has and a hidden one it lacks.
        "insert into produto (codigo, data, nome, grupo, subgrupo, unidade, modelo, mostrarnainternet, ativo, "
        "sincronizado) values (1, '2026-01-15', 'Um', 1, 3, 1, 1, 'S', 'S', 'N'), "
        "(2, '2026-01-15', 'Dois', 1, 4, 1, 1, 'S', 'S', 'N'), (3, '2026-01-15', 'Tres', 1, 3, 1, 1, 'N', 'S', 'N'), "
        "(4, '2026-01-15', 'Quatro', 1, 3, 1, 1, 'N', 'S', 'N')"_s);
    shop(u"set sql_mode = ''; insert into oc_product (product_id, status, viewed, date_added, date_modified, "
         "produto) values (3, 1, 1, '2025-01-01', '2025-01-01', 3)"_s);
    const struct
    {
        const char *name;
        void (*send)(RunContext &);
        quint64 openCart; ///< shop connects row by row, the run's own at its start included
        quint64 wordPress;
    } phases[] = {
        {"brands", sendBrands, 2 * 2, 2 * 2}, // the manufacturer | its store link
        {"units", sendUnits, 2 * 1, 2 * 1},   // the description
        {"groups", sendGroups, 2 * 2, 2 * 1}, // the description | the rest (OpenCart)
        // A WordPress subgroup closes the link before its attribute too, the run's own included.
        {"subgroups", sendSubgroups, 2 * 2, 1 + 2 * 1},
        // OpenCart: the description | the catalogue row | store and category links | layout and
        // image, which stay on the link the next row goes on; a hidden product's switch-off
        // closes it, the lookup of a hidden product the shop lacks leaves it open. WordPress: each
        // write of every product on a link of its own.
        {"products", sendProducts, 3 + 3 + 1 + 0 + 1, 4 * 5},
    };
    for (const auto &phase : phases) {
        SCOPED_TRACE(phase.name);
        for (UploadWay *way : {&reference, &chunked}) {
            Connection &link = way->setup.cad.con_externo;
            link.close(); // each phase starts as a run does, whose start connects the link
            const quint64 connects = link.connectCount();
            way->send(GetParam().mode, 16, phase.send);
            EXPECT_EQ(link.connectCount() - connects,
                      way->rowByRow ? (openCart ? phase.openCart : phase.wordPress) : 1u)
                << (way->rowByRow ? "row by row" : "chunked: the run's own link");
        }
    }
    expectSameDatabases("all phases", 20);
}

INSTANTIATE_TEST_SUITE_P(Modes, CatalogueChunkTest, ::testing::ValuesIn(chunkCases),
                         [](const auto &info) { return std::string{info.param.name}; });
