// The combined id of a subgroup: its group's digits then its own, read back as a 32-bit integer or refused.
#include "QtPrinters.h"

#include "data/Connection.h"
#include "data/Query.h"
#include "sync/catalogue/CombinedId.h"
#include "text/Error.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vitrana;
using namespace Qt::StringLiterals;

// The digits are joined, not added, so that the ids of categories made before stay; a NULL code
// gives no digits. Digits that are no 32-bit integer fail the subgroup with a message naming why.
TEST(CombinedId, JoinsTheDigitsOfTheGroupAndTheSubgroupCodes)
{
    const struct
    {
        Value group;
        Value subgroup;
        std::optional<int> id; ///< none: refused
    } cases[] = {
        {qint64{12}, qint64{5}, 125},
        {qint64{1}, qint64{10}, 110},
        {qint64{11}, qint64{0}, 110},
        {qint64{12}, Value{}, 12},
        {Value{}, qint64{5}, 5},
        {qint64{0}, qint64{5}, 5},
        {qint64{2147}, qint64{483647}, 2147483647},
        {qint64{2147}, qint64{483648}, std::nullopt},
        {qint64{99999}, qint64{99999}, std::nullopt},
        {Value{}, Value{}, std::nullopt},
    };
    // A row of the list, read as the upload reads it; no server is asked.
    Connection none{u"nenhuma"_s, QString{}};
    Query row{none, u"qsubgrupos"_s};
    QList<Field> fields(2);
    fields[0].name = u"grupo"_s;
    fields[1].name = u"codigo"_s;
    for (Field &field : fields)
        field.kind = Field::Kind::Integer;
    for (const auto &c : cases) {
        row.load(ResultSet{fields, {{c.group, c.subgroup}}});
        const QString named = row.asString(u"grupo"_s) + u'/' + row.asString(u"codigo"_s);
        if (c.id) {
            EXPECT_EQ(combinedId(row, u"grupo"_s, u"codigo"_s), *c.id) << named.toStdString();
            continue;
        }
        try {
            combinedId(row, u"grupo"_s, u"codigo"_s);
            ADD_FAILURE() << named.toStdString() << " gave an id";
        } catch (const ConversionError &e) {
            EXPECT_TRUE(e.message().startsWith(u"id combinado de grupo e subgrupo fora do limite: "_s))
                << e.message().toStdString();
        }
    }
}
