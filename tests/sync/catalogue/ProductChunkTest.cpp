// The chunked product upload leaves both databases exactly as the row-by-row upload does: the same
// random catalogue (fixed seed) goes through each way in its own pair of databases, over several
// rounds of changes, and full dumps of both databases are compared after every round. The chunked
// upload goes by array execution, and again as to a MySQL server (multi-row statements).
#include "DatabaseDump.h"
#include "QtPrinters.h"
#include "SyncSetup.h"
#include "UploadWays.h"

#include "data/Cad.h"
#include "data/Connection.h"
#include "data/SqlBuilders.h"
#include "sync/catalogue/CataloguePhases.h"
#include "sync/run/RunContext.h"

#include <gtest/gtest.h>

#include <random>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

class ProductChunkTest : public ::testing::TestWithParam<ChunkCase>
{
protected:
    /// Runs the same SQL in both ERP databases, or both shop databases.
    void erp(const QString &sql)
    {
        reference.setup.erp.exec(sql);
        chunked.setup.erp.exec(sql);
    }
    void shop(const QString &sql)
    {
        reference.setup.shop.exec(sql);
        chunked.setup.shop.exec(sql);
    }

    void sendBoth(int chunk = 37)
    {
        expectListAsSingleSelect();
        reference.send(GetParam().mode, chunk, sendProducts);
        chunked.send(GetParam().mode, chunk, sendProducts);
    }

    void expectSameDatabases(const char *round)
    {
        SCOPED_TRACE(round);
        const QStringList shopReference = dumpDatabase(reference.setup.shop);
        EXPECT_GT(shopReference.size(), 100) << "the round wrote the shop";
        EXPECT_EQ(firstDifference(shopReference, dumpDatabase(chunked.setup.shop)), QString{}) << "shop";
        EXPECT_EQ(firstDifference(dumpDatabase(reference.setup.erp), dumpDatabase(chunked.setup.erp)), QString{})
            << "ERP";
    }

    /// The product list holds the codes the single select with an `or` across both flags holds.
    void expectListAsSingleSelect()
    {
        const QString list = reference.setup.cad.qproduto.sql();
        const QString first = unionSelects(list).constFirst();
        const QString single = first.left(first.lastIndexOf(u"\nwhere"_s))
                               + u"\nwhere  ((produto.sincronizado = 'N') or (i.sincronizado = 'N'))"_s;
        const QString codes = u"set statement group_concat_max_len = 1073741824 for "
                              "select ifnull(group_concat(codigo order by codigo), '') from (%1) as lista"_s;
        const QString tabela = QString::number(reference.setup.settings.tabela);
        TestDatabase &db = reference.setup.erp;
        const QString expected = db.scalar(codes.arg(single).replace(u":tabela"_s, tabela));
        EXPECT_EQ(db.scalar(codes.arg(list).replace(u":tabela"_s, tabela)), expected);
        EXPECT_EQ(db.scalar(u"select count(*) from (%1) as lista"_s.arg(list).replace(u":tabela"_s, tabela)),
                  QString::number(expected.isEmpty() ? 0 : expected.count(u',') + 1))
            << "each product once";
    }

    QString literal(const QString &text) { return u'\'' + text + u'\''; }

    /// A random catalogue: @p count products with random texts, measures, stock, groups (some near
    /// the combined-id limit), shown and hidden ones, some without price.
    void addCatalogue(int count)
    {
        std::uniform_int_distribution<int> percent{0, 99};
        auto word = [&](int length) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += QChar(u'a' + percent(random) % 26);
            return text;
        };
        const QStringList shows{u"'S'"_s, u"'S'"_s, u"'S'"_s, u"'N'"_s, u"'s'"_s, u"''"_s, u"null"_s};
        for (int i = 0; i < count; ++i) {
            // Codes spread out, the last ones near the largest shop id.
            const qint64 codigo = i < count - 5 ? 10 + i * 7 + percent(random) % 7 : 2147483600LL + i - count;
            const int kind = percent(random);
            QString grupo = QString::number(1 + percent(random) % 30);
            QString subgrupo = QString::number(percent(random) % 90 + 1);
            if (kind < 10) {
                subgrupo = u"null"_s;
            } else if (kind < 15) {
                grupo = u"21474"_s; // combined ids 2147483640 to 2147483647
                subgrupo = QString::number(83640 + percent(random) % 8);
            }
            const QString descricao = kind % 4 == 0 ? u"''"_s : kind % 4 == 1 ? u"'   '"_s : literal(word(kind));
            erp(u"insert into produto (codigo, data, nome, descricao, observacao, grupo, subgrupo, marca, unidade, "
                "modelo, cod_barra, cod_gtin_ean, cod_fabrica, peso_bruto, altura, largura, comprimento, "
                "qtde_minima_ecomerce, mostrarnainternet, ativo, sincronizado) values "
                "(%1, '2026-0%2-1%3', %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15, %16, %17, %18, %19, "
                "%20, %21, 'N')"_s.arg(codigo)
                    .arg(1 + kind % 9)
                    .arg(kind % 10)
                    .arg(literal(u"Produto "_s + word(5 + kind * 2)), descricao,
                         kind % 3 == 0 ? u"null"_s : literal(word(300 + kind)), grupo, subgrupo)
                    .arg(kind % 5)
                    .arg(1 + kind % 3)
                    .arg(kind % 7)
                    .arg(literal(u"789"_s + QString::number(codigo).rightJustified(10, u'0')),
                         literal(u"EAN-%1-%2"_s.arg(codigo).arg(kind)), literal(word(kind % 30)))
                    .arg(kind / 7.0)
                    .arg(kind / 3.0)
                    .arg(kind * 1.25)
                    .arg(kind % 11)
                    .arg(kind % 4 == 2 ? 3.5 : 0.0)
                    .arg(shows[percent(random) % shows.size()], kind % 6 == 0 ? u"'N'"_s : u"'S'"_s));
            if (kind % 8 != 0)
                erp(u"insert into items_tabela (produto, tabela, valor, sincronizado) values (%1, 1, %2, 'N')"_s
                        .arg(codigo)
                        .arg(kind * 1.11 + 0.5));
            if (kind % 3 != 0)
                erp(u"insert into est_items (produto, quantidade) values (%1, %2), (%1, %3)"_s.arg(codigo)
                        .arg((kind % 13) - 4 + 0.5)
                        .arg(kind % 5));
        }
    }

    std::mt19937 random{20261213};
    UploadWay reference{true};
    UploadWay chunked{false, GetParam().portable};
};

} // namespace

TEST_P(ProductChunkTest, LeavesBothDatabasesAsTheRowByRowUploadDoes)
{
    erp(u"insert into parametros (empresa, cidade) values (1, 'Curitiba');"
        "insert into modelo (codigo, descricao) values (1, 'Modelo um'), (2, 'Modelo dois'), "
        "(3, 'Modelo tres'), (4, 'Modelo quatro'), (5, 'Modelo cinco'), (6, 'Modelo seis')"_s);
    addCatalogue(300);
    // The shop already holds some of them, with the owner's own image, names, extra image rows and
    // links; a few shop rows of products the ERP never flags again stay as they are.
    for (UploadWay *way : {&reference, &chunked}) {
        const QString erpName = way->setup.erp.name();
        way->setup.shop.exec(
            u"set sql_mode = ''; insert into oc_product (product_id, model, image, status, viewed, price, date_added, date_modified, "
            "produto) select codigo, 'old', concat('catalog/own-', codigo, '.jpg'), codigo % 2, 3, 5, '2025-01-01', "
            "'2025-01-01', codigo from `%1`.produto where codigo % 9 < 2;"
            "insert into oc_product_description (product_id, language_id, name, description, tag, meta_title, "
            "meta_description, meta_keyword, produto) select codigo, 1 + codigo % 2, concat('Nome do dono ', codigo), "
            "'x', 'x', 'x', 'x', 'x', codigo from `%1`.produto where codigo % 11 < 3;"
            "insert into oc_product_image (product_id, image, sort_order) select codigo, 'catalog/own-a.jpg', 3 "
            "from `%1`.produto where codigo % 13 < 3;"
            "insert into oc_product_to_store (product_id, store_id) select codigo, 3 from `%1`.produto "
            "where codigo % 17 < 3;"
            "insert into oc_product_to_layout (product_id, layout_id, store_id) select codigo, 9, 0 "
            "from `%1`.produto where codigo % 19 < 3;"
            "insert into oc_product_to_category (product_id, category_id) select codigo, 99 from `%1`.produto "
            "where codigo % 23 < 3"_s.arg(erpName));
    }

    sendBoth();
    expectSameDatabases("first upload");

    // The owner edits images and names; prices change; shown products are hidden and some hidden
    // ones shown; the chunk size changes.
    shop(u"update oc_product set image = concat('catalog/edit-', product_id, '.jpg') where product_id % 5 = 0;"
         "update oc_product_description set name = concat('Editado ', product_id) where product_id % 4 = 0;"
         "update oc_product_image set image = 'catalog/owner.jpg' where product_id % 6 = 0"_s);
    erp(u"update items_tabela set valor = valor + 1.5, sincronizado = 'N' where produto % 3 = 0;"
        "update produto set mostrarnainternet = if(mostrarnainternet = 'S', 'N', 'S'), sincronizado = 'N' "
        "where codigo % 5 = 1"_s);
    reference.setup.clock.current = reference.setup.clock.current.addDays(1);
    chunked.setup.clock.current = chunked.setup.clock.current.addDays(1);
    sendBoth(64);
    expectSameDatabases("second upload: prices, hidden and shown again");

    // The same prices changed again, in the other language, in one chunk that holds everything.
    reference.setup.settings.linguagem = 2;
    chunked.setup.settings.linguagem = 2;
    erp(u"update items_tabela set valor = valor * 2, sincronizado = 'N' where produto % 2 = 0"_s);
    sendBoth(1000);
    expectSameDatabases("third upload: second language");

    // Nothing flagged: nothing changes, and the chunked upload reads the empty list and no more.
    sendBoth();
    expectSameDatabases("idle upload");
    EXPECT_EQ(chunked.statements, (Statements{.erp = 1, .shop = 0}));
}

TEST_P(ProductChunkTest, AFailingProductFailsAloneAndTheProductsAfterItGoThrough)
{
    const bool openCart = GetParam().mode == ShopMode::OpenCart;
    erp(u"insert into parametros (empresa, cidade) values (1, 'Curitiba');"
        "insert into modelo (codigo, descricao) values (6, 'Modelo seis')"_s);
    addCatalogue(60);
    // Neither group nor subgroup: in OpenCart mode no combined id, and the product fails.
    erp(u"update produto set grupo = null, subgrupo = null, mostrarnainternet = 'S' where codigo = "
        "(select codigo from (select codigo from produto order by codigo limit 40, 1) as c)"_s);
    const QString failing = chunked.setup.erp.scalar(u"select codigo from produto where grupo is null"_s);
    const QList<FailedRow> failures{{u"produto"_s, failing, u"sem grupo e sem subgrupo"_s}};
    for (UploadWay *way : {&reference, &chunked}) {
        way->send(GetParam().mode, 16, sendProducts);
        EXPECT_EQ(way->summary.failures, openCart ? failures : QList<FailedRow>{});
    }
    // Each way logged the row at its own moment of the workstation's clock, as in the chunk test.
    erp(u"delete from log_monitor"_s);
    expectSameDatabases("upload with a failing product");
    EXPECT_EQ(chunked.setup.erp.scalar(
                  u"select ifnull(group_concat(codigo), '') from produto where sincronizado = 'N'"_s),
              openCart ? failing : QString{});
}

INSTANTIATE_TEST_SUITE_P(Modes, ProductChunkTest, ::testing::ValuesIn(chunkCases),
                         [](const auto &info) { return std::string{info.param.name}; });
