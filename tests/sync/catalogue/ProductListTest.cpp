// The product list finds a product flagged on its own row, on its price in the configured table or
// on both, once each: the same rows as the single select with an `or` across both flags it stands
// for, whether read whole (row by row), a page at a time, counted or checked for rows at all.
#include "SyncFixture.h"

#include "data/Cad.h"
#include "data/SqlBuilders.h"
#include "sync/catalogue/PagedListChunks.h"
#include "sync/run/KeysetPager.h"

#include <algorithm>
#include <random>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

/// The list as a single select, with both flags in one where clause: the reference it must match.
QString singleSelect(const Query &list)
{
    const QString first = unionSelects(list.sql()).constFirst();
    return first.left(first.lastIndexOf(u"\nwhere"_s))
           + u"\nwhere  ((produto.sincronizado = 'N') or (i.sincronizado = 'N'))"_s;
}

/// Every column of every row of @p q from its current row to the end, one text a row.
QStringList rowsFrom(Query &q)
{
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList cells;
        for (const Field &field : q.fields())
            cells << (q.isNull(field.name) ? u"NULL"_s : q.asString(field.name));
        rows << cells.join(u'|');
    }
    return rows;
}

class ProductListTest : public SyncFixture
{
protected:
    /// The rows of @p text with price table @p tabela, whole and in the server's order.
    QStringList whole(const QString &text, int tabela = 1)
    {
        Query q{cad.con, u"qproduto"_s, text};
        q.setParamInt(u"tabela"_s, tabela);
        q.open();
        q.first();
        return rowsFrom(q);
    }

    /// The product list's rows read in pages of @p size, as the chunked upload reads them.
    QStringList paged(int size, int tabela = 1)
    {
        PagedListChunks chunks{cad.qproduto, {{u"tabela"_s, Value{qint64{tabela}}}}, u"produto.codigo"_s, size};
        chunks.open();
        QStringList rows;
        while (chunks.nextChunk() > 0)
            rows << rowsFrom(chunks.rows());
        chunks.close();
        return rows;
    }

    static QStringList sorted(QStringList rows)
    {
        std::sort(rows.begin(), rows.end(), [](const QString &a, const QString &b) {
            return a.section(u'|', 0, 0).toLongLong() < b.section(u'|', 0, 0).toLongLong();
        });
        return rows;
    }

    /// The codes of @p rows, in their order.
    static QList<qint64> codes(const QStringList &rows)
    {
        QList<qint64> out;
        for (const QString &row : rows)
            out << row.section(u'|', 0, 0).toLongLong();
        return out;
    }
};

} // namespace

TEST_F(ProductListTest, HoldsTheProductsEitherFlagListsOnceEachInCodeOrder)
{
    struct Case
    {
        qint64 codigo;
        const char *produto;   ///< the product's own flag, as SQL
        const char *price;     ///< its price's flag in table 1, as SQL; nullptr for no price there
        const char *elsewhere; ///< its price's flag in table 2; nullptr for none
        bool listed;
    };
    const Case cases[] = {
        {101, "'N'", "'S'", nullptr, true},   // the product itself changed
        {102, "'S'", "'N'", nullptr, true},   // only its price did
        {103, "'N'", "'N'", nullptr, true},   // both: listed once
        {104, "'S'", "'S'", nullptr, false},  // nothing waits
        {105, "'N'", nullptr, nullptr, true}, // no price in the table
        {106, "'S'", nullptr, nullptr, false},
        {107, "'S'", "'S'", "'N'", false}, // a price of another table changes nothing
        {108, "'N'", "'S'", "'N'", true},
        {109, "null", "'N'", nullptr, true}, // a product row without a flag, its price flagged
        {110, "null", "null", nullptr, false},
        {111, "'S'", "null", "'N'", false},
        {112, "'n'", "'S'", nullptr, true}, // compared as the column's collation compares
        {113, "'S'", "'n'", nullptr, true},
        {2147483647, "'N'", "'N'", "'N'", true},
    };
    // Rows stored out of code order, so that no order comes from the order of insertion.
    std::vector<Case> shuffled{std::begin(cases), std::end(cases)};
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937{20261214});
    for (const Case &c : shuffled) {
        erp.exec(u"insert into produto (codigo, nome, sincronizado) values (%1, 'P%1', %2)"_s.arg(c.codigo).arg(
            QString::fromLatin1(c.produto)));
        if (c.price)
            erp.exec(u"insert into items_tabela (produto, tabela, valor, sincronizado) values (%1, 1, %1 / 100, %2)"_s
                         .arg(c.codigo)
                         .arg(QString::fromLatin1(c.price)));
        if (c.elsewhere)
            erp.exec(
                u"insert into items_tabela (produto, tabela, valor, sincronizado) values (%1, 2, 7, %2)"_s.arg(c.codigo)
                    .arg(QString::fromLatin1(c.elsewhere)));
    }
    QList<qint64> expected;
    for (const Case &c : cases)
        if (c.listed)
            expected << c.codigo;

    const QStringList reference = sorted(whole(singleSelect(cad.qproduto)));
    EXPECT_EQ(codes(reference), expected);
    EXPECT_EQ(whole(cad.qproduto.sql()), reference) << "read whole, as the row-by-row upload reads it";
    for (const int size : {1, 2, 3, 4, 100}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(paged(size), reference) << "read a page at a time";
    }
    EXPECT_EQ(countRows(cad.qproduto, {{u"tabela"_s, Value{qint64{1}}}}), expected.size());

    // Table 2 flags other prices; the list follows the table it is given.
    const QStringList otherTable = sorted(whole(singleSelect(cad.qproduto), 2));
    EXPECT_EQ(whole(cad.qproduto.sql(), 2), otherTable);
    EXPECT_EQ(paged(2, 2), otherTable);
    EXPECT_TRUE(codes(otherTable).contains(107));
    EXPECT_FALSE(codes(otherTable).contains(102));
}

TEST_F(ProductListTest, TheRunsCheckForRowsSeesAProductFlaggedOnEitherSide)
{
    erp.exec(u"insert into produto (codigo, nome, sincronizado) values (1, 'P', 'S');"
             "insert into items_tabela (produto, tabela, valor, sincronizado) values (1, 1, 10, 'S')"_s);
    const auto mayHold = [this] {
        RunContext &run = context();
        run.checkCatalogueFirst = true;
        return run.mayHoldRows(cad.qproduto);
    };
    EXPECT_FALSE(mayHold());
    erp.exec(u"update items_tabela set sincronizado = 'N'"_s);
    EXPECT_TRUE(mayHold());
    erp.exec(u"update items_tabela set sincronizado = 'S'; update produto set sincronizado = 'N'"_s);
    EXPECT_TRUE(mayHold());
}
