// The builders of statement texts: the text each one emits from its parts.
#include "data/SqlBuilders.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

// The name is wrapped in backticks and an embedded backtick is doubled, so a name like a`b cannot
// close the quoted name early.
TEST(SqlBuilders, QuotedNames)
{
    EXPECT_EQ(quoteIdentifier(u"oc_product"_s), u"`oc_product`"_s);
    EXPECT_EQ(quoteIdentifier(u"a`b"_s), u"`a``b`"_s);
}

// With one argument, the n markers are comma-separated and zero gives an empty text. With two, the
// first is the row count and the second the markers per row: placeholders(2, 2) gives two
// parenthesized groups of two.
TEST(SqlBuilders, Placeholders)
{
    EXPECT_EQ(placeholders(0), QString{});
    EXPECT_EQ(placeholders(1), u"?"_s);
    EXPECT_EQ(placeholders(3), u"?,?,?"_s);
    EXPECT_EQ(placeholders(1, 3), u"(?,?,?)"_s);
    EXPECT_EQ(placeholders(2, 2), u"(?,?),(?,?)"_s);
}

// The plain case replaces everything before the top-level from with "select count(*) as total".
// The split must therefore skip the from inside the subselect of the select list.
TEST(SqlBuilders, CountingSelectKeepsTheListsFilters)
{
    // The select list may hold a subselect with its own "from"; the joins and filters stay.
    EXPECT_EQ(countingSelect(
                  u"select produto.*, i.valor as preco,\n(select sum(q) from est_items e where "
                  "e.produto = produto.codigo) as estoque\nfrom produto\nleft outer join items_tabela i "
                  "on i.produto = produto.codigo and i.tabela = :tabela\nwhere (produto.sincronizado = 'N')"_s),
              u"select count(*) as total from produto\nleft outer join items_tabela i on i.produto = produto.codigo "
              "and i.tabela = :tabela\nwhere (produto.sincronizado = 'N')"_s);
    // Where counting the select list away would change the count, the select is counted whole.
    EXPECT_EQ(countingSelect(u"select grupo, count(*) from subgrupo group by grupo"_s),
              u"select count(*) as total from (select grupo, count(*) from subgrupo group by grupo) as lista"_s);
    // With a grouped or distinct list, the select is wrapped as a derived table named lista. For
    // example, four subgrupo rows in two grupos count 4 unwrapped, but 2 wrapped.
    EXPECT_EQ(countingSelect(u"select distinct grupo from subgrupo"_s),
              u"select count(*) as total from (select distinct grupo from subgrupo) as lista"_s);
}

TEST(SqlBuilders, UnionSelectsSplitsAtTheTopLevelOnly)
{
    // Each case pairs a statement with its top-level selects. A trailing order by or limit belongs
    // to the whole union and is dropped from the parts: the third case loses "order by a", the
    // fourth loses "limit 5". UNION ALL and union distinct split the text too, in any case.
    const std::pair<QString, QStringList> cases[] = {
        {u"select a from t where f = 'N'"_s, {u"select a from t where f = 'N'"_s}},
        // A plain select keeps its own order and limit.
        {u"select a from t where f = 'N' order by a limit 3"_s,
         {u"select a from t where f = 'N' order by a limit 3"_s}},
        {u"select a from t where f = 'N'\nunion\nselect a from u where g = 'N'\norder by a"_s,
         {u"select a from t where f = 'N'"_s, u"select a from u where g = 'N'"_s}},
        {u"select 1 UNION ALL select 2 union distinct select 3 limit 5"_s,
         {u"select 1"_s, u"select 2"_s, u"select 3"_s}},
        // A union inside a subselect, a quoted text or a comment is no union of the statement.
        {u"select a from t where a in (select b from u union select c from v) and x = 'union' -- union\n"_s,
         {u"select a from t where a in (select b from u union select c from v) and x = 'union' -- union\n"_s}},
        {u"select (select 1 order by 1) as n, a from t where b = 'ó' union select 2, a from u where b = :b"_s,
         {u"select (select 1 order by 1) as n, a from t where b = 'ó'"_s, u"select 2, a from u where b = :b"_s}},
    };
    // The statement is streamed with a failure so the report names the case that failed.
    for (const auto &[select, selects] : cases)
        EXPECT_EQ(unionSelects(select), selects) << select.toStdString();
}

TEST(SqlBuilders, SelectsByKeys)
{
    // The arguments are the select list, the table and the key column. %1 is left where the key
    // list goes, inside "in (...)".
    EXPECT_EQ(selectByKeys(u"codigo"_s, u"marca"_s, u"codigo"_s), u"select codigo from marca where codigo in (%1)"_s);
    EXPECT_EQ(selectByKeys(u"order_id, value"_s, u"oc_order_total"_s, u"order_id"_s),
              u"select order_id, value from oc_order_total where order_id in (%1)"_s);
    // The select list here is the key column alone, with the condition sincronizado <> 'S' added
    // after the key list.
    EXPECT_EQ(stillWaitingSelect(u"oc_order"_s, u"order_id"_s),
              u"select order_id from oc_order where order_id in (%1) and sincronizado <> 'S'"_s);
}

TEST(SqlBuilders, SelectWithAnotherFilter)
{
    // A top-level where and everything after it are replaced by a new line holding "where" and the
    // filter, so the second case loses its "order by a" too. In the third case, the blanks before
    // WHERE go, and the literal 'where' does not count. The result is nullopt when no top-level
    // where exists: the fourth case has none, and the fifth has one only inside parentheses.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"select * from marca\nwhere sincronizado = 'N'"_s, u"select * from marca\nwhere sincronizado = 'S'"_s},
        // The filter outside parentheses, whatever follows it, and in any case.
        {u"select a, (select max(b) from u where u.a = t.a) as m from t where (x = 1) order by a"_s,
         u"select a, (select max(b) from u where u.a = t.a) as m from t\nwhere sincronizado = 'S'"_s},
        {u"select * from t\n  WHERE x = 'where'"_s, u"select * from t\nwhere sincronizado = 'S'"_s},
        {u"select * from t"_s, std::nullopt},
        {u"select * from t join u on (select 1 from v where v.a = 1)"_s, std::nullopt},
    };
    // Each case is checked with the same filter, so only the select changes from case to case.
    for (const auto &[select, filtered] : cases)
        EXPECT_EQ(selectWithFilter(select, u"sincronizado = 'S'"_s), filtered) << select.toStdString();
}

TEST(SqlBuilders, KeysetPages)
{
    // The key condition is joined to the existing where with "and". The key column then orders the
    // page, and the size becomes the limit, here 250 rows after the last key bound to :apos.
    EXPECT_EQ(keysetPage(u"select order_id from oc_order\nwhere sincronizado = 'N'"_s, u"oc_order.order_id"_s, 250,
                         u"apos"_s),
              u"select order_id from oc_order\nwhere sincronizado = 'N'\nand oc_order.order_id > :apos\n"
              "order by oc_order.order_id\nlimit 250"_s);
    // A union is paged select by select; its own order goes, the page's comes.
    EXPECT_EQ(
        keysetPage(u"select codigo from produto\nwhere a = 'N'\nunion\nselect codigo from produto\nwhere b = 'N'\n"
                   "order by codigo"_s,
                   u"produto.codigo"_s, 2, u"apos"_s),
        u"(select codigo from produto\nwhere a = 'N'\nand produto.codigo > :apos\norder by produto.codigo\n"
        "limit 2)\nunion\n(select codigo from produto\nwhere b = 'N'\nand produto.codigo > :apos\n"
        "order by produto.codigo\nlimit 2)\norder by codigo\nlimit 2"_s);
}
