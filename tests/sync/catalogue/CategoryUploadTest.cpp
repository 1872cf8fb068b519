// Groups and subgroups: categories and their rows (OpenCart), descriptions and attributes
// (WordPress), combined ids, repeated uploads in another language than the lookup's.
#include "SyncFixture.h"

#include "sync/catalogue/CataloguePhases.h"
#include "text/Error.h"

#include <gmock/gmock.h>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

using CategoryUploadTest = SyncFixture;

// One string per category, fields joined by '|' and rows by ',' in category_id order. The image
// goes through ifnull because concat_ws skips NULL arguments: without it, a missing image would
// drop the last field instead of showing as NULL.
const QString categoryRow =
    u"select group_concat(concat_ws('|', category_id, parent_id, top, `column`, sort_order, status, date_added, "
    "date_modified, ifnull(image, 'NULL')) order by category_id) from oc_category"_s;
// Ordered by category and then language, so a category with rows in two languages reads in a fixed
// order. The grupo and subgrupo columns show which ERP group and subgroup wrote the row.
const QString descriptionRows =
    u"select group_concat(concat_ws('|', category_id, language_id, name, description, meta_title, meta_description, "
    "meta_keyword, grupo, subgrupo) order by category_id, language_id) from oc_category_description"_s;
const QString layoutRows = u"select group_concat(concat_ws('|', category_id, store_id, layout_id) "
                           "order by category_id) from oc_category_to_layout"_s;
const QString storeRows =
    u"select group_concat(concat_ws('|', category_id, store_id) order by category_id) from oc_category_to_store"_s;
// Ordered by level within a category, so a subgroup's group (level 0) comes before the subgroup
// itself (level 1).
const QString pathRows = u"select group_concat(concat_ws('|', category_id, path_id, level) "
                         "order by category_id, level) from oc_category_path"_s;

} // namespace

// Groups 7 and 8 keep the default flag and are sent. Group 9 is already flagged 'S', so it gets no
// category row, yet all three flags read 'S' afterwards.
TEST_F(CategoryUploadTest, OpenCartGroupsBecomeTopCategories)
{
    erp.exec(u"insert into grupo (codigo, descricao) values (7, 'Ferramentas'), (8, 'Tintas');"
             "insert into grupo (codigo, descricao, sincronizado) values (9, 'Enviado', 'S')"_s);
    sendGroups(context(ShopMode::OpenCart));

    // A new group gets parent 0 and top, column, sort order and status of 1. Both dates are the
    // fixture clock's moment, and with no image the field shows as NULL.
    EXPECT_EQ(shop.scalar(categoryRow), u"7|0|1|1|1|1|2026-12-13 10:30:00|2026-12-13 10:30:00|NULL,"
                                        "8|0|1|1|1|1|2026-12-13 10:30:00|2026-12-13 10:30:00|NULL"_s);
    // The ERP description fills the name, description, meta title, meta description and meta
    // keyword. grupo holds the group's code and subgroup is 0 for a group.
    EXPECT_EQ(shop.scalar(descriptionRows), u"7|1|Ferramentas|Ferramentas|Ferramentas|Ferramentas|Ferramentas|7|0,"
                                            "8|1|Tintas|Tintas|Tintas|Tintas|Tintas|8|0"_s);
    EXPECT_EQ(shop.scalar(layoutRows), u"7|0|3,8|0|3"_s);
    EXPECT_EQ(shop.scalar(storeRows), u"7|0,8|0"_s);
    EXPECT_EQ(shop.scalar(pathRows), u"7|7|0,8|8|0"_s) << "a top category is its own path, at level 0";
    EXPECT_EQ(erp.scalar(u"select group_concat(sincronizado order by codigo) from grupo"_s), u"S,S,S"_s);
}

// Each pass clears the shop's category tables and the ERP groups, so the language-1 pass leaves
// nothing for the language-3 pass to find.
TEST_F(CategoryUploadTest, RepeatedGroupUploadUpdatesItsRowsInEveryConfiguredLanguage)
{
    for (const int linguagem : {1, 3}) {
        SCOPED_TRACE(linguagem);
        settings.linguagem = linguagem;
        shop.exec(u"delete from oc_category; delete from oc_category_description; delete from oc_category_to_layout;"
                  "delete from oc_category_to_store; delete from oc_category_path"_s);
        erp.exec(
            u"delete from grupo; insert into grupo (codigo, descricao) values (7, 'Ferramentas'), (8, 'Tintas')"_s);
        sendGroups(context(ShopMode::OpenCart));

        // The owner's edits: the image must survive the next upload, while status and parent must
        // be reset by it.
        shop.exec(u"update oc_category set image = 'catalog/ferramentas.png', status = 0, parent_id = 4"_s);
        erp.exec(u"update grupo set descricao = 'Ferramentas e Cia', sincronizado = 'N' where codigo = 7"_s);
        clock.current = naiveDateTime(QDate{2026, 12, 14}, QTime{8, 0});
        sendGroups(context(ShopMode::OpenCart));

        // The count of 1 shows the repeat updated the row rather than adding one. Both date_added
        // and date_modified move to the new clock time, and the owner's image stays.
        EXPECT_EQ(shop.scalar(u"select concat_ws('|', count(*), parent_id, status, date_added, date_modified, image) "
                              "from oc_category where category_id = 7"_s),
                  u"1|0|1|2026-12-14 08:00:00|2026-12-14 08:00:00|catalog/ferramentas.png"_s);
        EXPECT_EQ(shop.scalar(descriptionRows),
                  u"7|%1|Ferramentas e Cia|Ferramentas e Cia|Ferramentas e Cia|Ferramentas e Cia|Ferramentas e Cia|7|0,"
                  "8|%1|Tintas|Tintas|Tintas|Tintas|Tintas|8|0"_s.arg(linguagem));
        EXPECT_EQ(shop.scalar(layoutRows), u"7|0|3,8|0|3"_s);
        EXPECT_EQ(shop.scalar(storeRows), u"7|0,8|0"_s);
        EXPECT_EQ(shop.scalar(pathRows), u"7|7|0,8|8|0"_s);
        // Restores the clock so the next language's first upload runs at the same moment as this
        // one's did.
        clock.current = naiveDateTime(QDate{2026, 12, 13}, QTime{10, 30});
    }
}

// The category id is the group's digits followed by the subgroup's: group 12 with subgroup 5 gives
// 125, and group 3 with subgroup 40 gives 340. The group becomes the parent.
TEST_F(CategoryUploadTest, OpenCartSubgroupBecomesACategoryUnderItsGroup)
{
    erp.exec(u"insert into subgrupo (codigo, grupo, descricao) values (5, 12, 'Martelos'), (40, 3, 'Pincéis'),"
             "(6, 12, 'Serras')"_s);
    sendSubgroups(context(ShopMode::OpenCart));

    EXPECT_EQ(shop.scalar(u"select group_concat(concat_ws('|', category_id, parent_id) order by category_id) "
                          "from oc_category"_s),
              u"125|12,126|12,340|3"_s);
    EXPECT_EQ(shop.scalar(descriptionRows), u"125|1|Martelos|Martelos|Martelos|Martelos|Martelos|12|5,"
                                            "126|1|Serras|Serras|Serras|Serras|Serras|12|6,"
                                            "340|1|Pincéis|Pincéis|Pincéis|Pincéis|Pincéis|3|40"_s);
    EXPECT_EQ(shop.scalar(pathRows), u"125|12|0,125|125|1,126|12|0,126|126|1,340|3|0,340|340|1"_s)
        << "the group at level 0, the subgroup itself at level 1";
    EXPECT_EQ(shop.scalar(layoutRows), u"125|0|3,126|0|3,340|0|3"_s);
    EXPECT_EQ(shop.scalar(storeRows), u"125|0,126|0,340|0"_s);
    EXPECT_EQ(erp.scalar(u"select group_concat(sincronizado) from subgrupo"_s), u"S,S,S"_s);

    // Sent again in another configured language: a row of that language is added and updated
    // after, the first language keeps its row; still one category row each.
    settings.linguagem = 3;
    // The first send adds a language-3 description row and the second updates it. Each send needs
    // the flags reset to 'N', or it would skip the subgroups.
    erp.exec(u"update subgrupo set sincronizado = 'N'"_s);
    sendSubgroups(context(ShopMode::OpenCart));
    erp.exec(u"update subgrupo set sincronizado = 'N'"_s);
    sendSubgroups(context(ShopMode::OpenCart));
    EXPECT_EQ(shop.scalar(u"select group_concat(concat(category_id, '/', language_id) order by category_id, "
                          "language_id) from oc_category_description"_s),
              u"125/1,125/3,126/1,126/3,340/1,340/3"_s);
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_category"_s), u"3"_s);
    EXPECT_EQ(shop.scalar(pathRows), u"125|12|0,125|125|1,126|12|0,126|126|1,340|3|0,340|340|1"_s);
}

// Group 123 is sent first, then both subgroups, each of which also maps to category 123. The
// subgroups overwrite the group's rows, and the one sent last, (12, 3), is the one that remains.
TEST_F(CategoryUploadTest, CoincidingCombinedIdsShareOneCategoryAndTheLaterWins)
{
    // Group 1 with subgroup 23 and group 12 with subgroup 3 both give 123, as does group 123.
    erp.exec(u"insert into grupo (codigo, descricao) values (123, 'Grupo 123');"
             "insert into subgrupo (codigo, grupo, descricao) values (23, 1, 'Primeiro'), (3, 12, 'Segundo')"_s);
    sendGroups(context(ShopMode::OpenCart));
    sendSubgroups(context(ShopMode::OpenCart));

    // One category row only, now parented to group 12 of the winning subgroup rather than being a
    // top category.
    EXPECT_EQ(shop.scalar(u"select group_concat(concat_ws('|', category_id, parent_id)) from oc_category"_s),
              u"123|12"_s);
    EXPECT_EQ(shop.scalar(descriptionRows), u"123|1|Segundo|Segundo|Segundo|Segundo|Segundo|12|3"_s);
    EXPECT_EQ(shop.scalar(pathRows), u"123|12|0,123|123|1"_s);
    EXPECT_EQ(shop.scalar(layoutRows), u"123|0|3"_s);
    EXPECT_EQ(shop.scalar(storeRows), u"123|0"_s);
}

// Subgroup 99999 in group 99999 combines to 9999999999, which is more than a signed 32-bit integer
// holds. The loop runs the chunked and the row-by-row upload in turn, and both must fail only that
// subgroup.
TEST_F(CategoryUploadTest, CombinedIdBeyondThirtyTwoBitsFailsThatSubgroupAlone)
{
    erp.exec(u"insert into subgrupo (codigo, grupo, descricao) values (1, 2, 'Cabe'), (99999, 99999, 'Grande'),"
             "(3, 2, 'Depois')"_s);
    for (const bool rowByRow : {false, true}) {
        SCOPED_TRACE(rowByRow ? "row by row" : "chunked");
        RunContext &run = context(ShopMode::OpenCart);
        run.options.catalogueRowByRow = rowByRow;
        sendSubgroups(run);
        // Failures are recorded per run context, so each pass checks only its own failure.
        EXPECT_EQ(
            run.counts.summary.failures,
            (QList<FailedRow>{
                {u"subgrupo"_s, u"99999"_s,
                 u"id combinado de grupo e subgrupo fora do limite: '9999999999' is not a valid integer value"_s}}));
        EXPECT_EQ(run.counts.summary.failedRows, 1);
        // field() orders the flags as 1, 99999, 3, so the failed subgroup alone stays 'N'.
        EXPECT_EQ(erp.scalar(u"select group_concat(sincronizado order by field(codigo, 1, 99999, 3)) from subgrupo"_s),
                  u"S,N,S"_s);
        // Only categories 21 and 23 (group 2 with subgroups 1 and 3) appear in any category table.
        // The failed subgroup wrote no partial rows, and the subgroup after it still went through.
        for (const QString &table : {u"oc_category"_s, u"oc_category_description"_s, u"oc_category_to_layout"_s,
                                     u"oc_category_to_store"_s, u"oc_category_path"_s})
            EXPECT_EQ(shop.scalar(u"select group_concat(distinct category_id order by category_id) from "_s + table),
                      u"21,23"_s)
                << table.toStdString();
        // Reset so the row-by-row pass sends all three subgroups again.
        erp.exec(u"update subgrupo set sincronizado = 'N'"_s);
    }
}

// In WordPress mode a group writes only a description, a layout link and a store link; no
// oc_category row is created.
TEST_F(CategoryUploadTest, WordPressGroupWritesDescriptionAndLinksOnlyAndKeepsItsRowOnRepeat)
{
    shop.exec(u"insert into oc_category_path (category_id, path_id, level) values (7, 70, 9)"_s);
    erp.exec(u"insert into grupo (codigo, descricao) values (7, 'Ferramentas')"_s);
    sendGroups(context(ShopMode::WordPress));
    erp.exec(u"update grupo set descricao = 'Ferramentas e Cia', sincronizado = 'N'"_s);
    sendGroups(context(ShopMode::WordPress));

    // The description and meta description fields are empty here, unlike in OpenCart mode. The
    // repeat upload replaced the name in the same row instead of adding another.
    EXPECT_EQ(shop.scalar(descriptionRows), u"7|2|Ferramentas e Cia||Ferramentas e Cia|||7|0"_s);
    EXPECT_EQ(shop.scalar(layoutRows), u"7|0|1"_s);
    EXPECT_EQ(shop.scalar(storeRows), u"7|0"_s);
    // The path row seeded above for category 7 is kept as it was.
    EXPECT_EQ(shop.scalar(pathRows), u"7|70|9"_s) << "read and left alone";
    EXPECT_EQ(shop.scalar(u"select count(*) from oc_category"_s), u"0"_s);
    EXPECT_EQ(erp.scalar(u"select sincronizado from grupo"_s), u"S"_s);
}

// A category description that exists only in another language than the run's keeps that row;
// the run's language gets a row of its own.
TEST_F(CategoryUploadTest, DescriptionOfAnotherLanguageIsLeftAlone)
{
    // Both modes run with language 3 configured, and a language-1 row for category 7 already
    // exists.
    for (const ShopMode mode : {ShopMode::OpenCart, ShopMode::WordPress}) {
        SCOPED_TRACE(mode == ShopMode::OpenCart ? "OpenCart" : "WordPress");
        settings.linguagem = 3;
        shop.exec(u"delete from oc_category_description;"
                  "insert into oc_category_description (category_id, language_id, name, description, meta_title, "
                  "meta_description, meta_keyword) values (7, 1, 'Tools', '', 'Tools', '', '')"_s);
        erp.exec(u"delete from grupo; insert into grupo (codigo, descricao) values (7, 'Ferramentas')"_s);
        sendGroups(context(mode));
        // OpenCart writes under the configured language 3. In the WordPress cases in this file the
        // row is written under language 2 instead.
        const int written = mode == ShopMode::OpenCart ? 3 : 2;
        EXPECT_EQ(shop.scalar(u"select group_concat(concat_ws('|', language_id, name) order by language_id) "
                              "from oc_category_description"_s),
                  u"1|Tools,%1|Ferramentas"_s.arg(written));
    }
}

// The attribute id is the subgroup's code and the attribute group is its group. The sort order
// follows ordenacao, so the repeat upload changes it from 3 to 4.
TEST_F(CategoryUploadTest, WordPressSubgroupBecomesAnAttribute)
{
    erp.exec(u"insert into subgrupo (codigo, grupo, descricao, ordenacao) values (5, 12, 'Martelos', 3)"_s);
    sendSubgroups(context(ShopMode::WordPress));
    erp.exec(u"update subgrupo set ordenacao = 4, sincronizado = 'N'"_s);
    sendSubgroups(context(ShopMode::WordPress));

    EXPECT_EQ(shop.scalar(
                  u"select group_concat(concat_ws('|', attribute_id, attribute_group_id, sort_order, subgrupo)) "
                  "from oc_attribute"_s),
              u"5|12|4|5"_s);
    for (const QString &table : {u"oc_category"_s, u"oc_category_description"_s, u"oc_category_to_layout"_s,
                                 u"oc_category_to_store"_s, u"oc_category_path"_s})
        EXPECT_EQ(shop.scalar(u"select count(*) from "_s + table), u"0"_s) << table.toStdString();
    EXPECT_EQ(erp.scalar(u"select sincronizado from subgrupo"_s), u"S"_s);
}

// Path rows as an earlier upload wrote them (level = list size, a subgroup's own code as path) or
// as anything else left them: uploading the category again leaves exactly the shop's own rows.
// Categories the run does not send keep theirs.
TEST_F(CategoryUploadTest, UploadAgainRepairsThePathRowsOfItsCategories)
{
    // Categories 7 and 125 are sent by this run and carry wrong path rows. Categories 900, 901 and
    // 902 are not sent, so their rows must come through untouched.
    shop.exec(u"insert into oc_category_path (category_id, path_id, level) values "
              "(7, 7, 2), (125, 5, 3), (125, 99, 7), (900, 900, 0), (901, 900, 0), (901, 901, 1), (902, 3, 4)"_s);
    erp.exec(u"insert into grupo (codigo, descricao) values (7, 'Ferramentas');"
             "insert into subgrupo (codigo, grupo, descricao) values (5, 12, 'Martelos')"_s);

    sendGroups(context(ShopMode::OpenCart));
    sendSubgroups(context(ShopMode::OpenCart));

    // Category 7 is left with only its own level-0 row. Category 125 ends up with its group at
    // level 0 and itself at level 1, and its rows 5|3 and 99|7 are removed.
    EXPECT_EQ(shop.scalar(pathRows), u"7|7|0,125|12|0,125|125|1,900|900|0,901|900|0,901|901|1,902|3|4"_s);
}
