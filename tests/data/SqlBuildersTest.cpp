// The builders of statement texts: the text each one emits from its parts.
#include "data/SqlBuilders.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

TEST(SqlBuilders, QuotedNames)
{
    EXPECT_EQ(quoteIdentifier(u"oc_product"_s), u"`oc_product`"_s);
    EXPECT_EQ(quoteIdentifier(u"a`b"_s), u"`a``b`"_s);
}

TEST(SqlBuilders, Placeholders)
{
    EXPECT_EQ(placeholders(0), QString{});
    EXPECT_EQ(placeholders(1), u"?"_s);
    EXPECT_EQ(placeholders(3), u"?,?,?"_s);
    EXPECT_EQ(placeholders(1, 3), u"(?,?,?)"_s);
    EXPECT_EQ(placeholders(2, 2), u"(?,?),(?,?)"_s);
}

TEST(SqlBuilders, CountingSelectKeepsTheListsFilters)
{
    // The select list may hold a subselect with its own "from"; the joins and filters stay.
    EXPECT_EQ(countingSelect(u"select produto.*, i.valor as preco,\n(select sum(q) from est_items e where "
                             "e.produto = produto.codigo) as estoque\nfrom produto\nleft outer join items_tabela i "
                             "on i.produto = produto.codigo and i.tabela = :tabela\nwhere (produto.sincronizado = 'N')"_s),
              u"select count(*) as total from produto\nleft outer join items_tabela i on i.produto = produto.codigo "
              "and i.tabela = :tabela\nwhere (produto.sincronizado = 'N')"_s);
    // Where counting the select list away would change the count, the select is counted whole.
    EXPECT_EQ(countingSelect(u"select grupo, count(*) from subgrupo group by grupo"_s),
              u"select count(*) as total from (select grupo, count(*) from subgrupo group by grupo) as lista"_s);
    EXPECT_EQ(countingSelect(u"select distinct grupo from subgrupo"_s),
              u"select count(*) as total from (select distinct grupo from subgrupo) as lista"_s);
}

TEST(SqlBuilders, UnionSelectsSplitsAtTheTopLevelOnly)
{
    const std::pair<QString, QStringList> cases[] = {
        {u"select a from t where f = 'N'"_s, {u"select a from t where f = 'N'"_s}},
        // A plain select keeps its own order and limit.
        {u"select a from t where f = 'N' order by a limit 3"_s, {u"select a from t where f = 'N' order by a limit 3"_s}},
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
    for (const auto &[select, selects] : cases)
        EXPECT_EQ(unionSelects(select), selects) << select.toStdString();
}
