// The in-memory table the REST answers fill: records, fields, edits and reloads.
#include "MemTableHelpers.h"

#include "rest/MemTable.h"
#include "text/Error.h"

#include <gtest/gtest.h>

using vitrana::MemTable;
using vitrana::test::column;
using vitrana::test::json;

namespace {

TEST(MemTable, ObjectFillsOneRecordWithEveryKindOfMemberAsText)
{
    MemTable table{QStringLiteral("t"), {QStringLiteral("id"), QStringLiteral("total"), QStringLiteral("rate"),
                                         QStringLiteral("paid"), QStringLiteral("note"), QStringLiteral("date_paid"),
                                         QStringLiteral("billing"), QStringLiteral("lines"), QStringLiteral("missing")}};
    table.loadJson(json(R"({"id": 233, "total": "129.90", "rate": 0.125, "paid": false, "note": "Entregar à tarde",
                            "date_paid": null, "billing": {"city": "São Paulo", "zip": "01001-000"},
                            "lines": [{"id": 5, "qty": 2}], "extra": "ignored"})"));
    ASSERT_TRUE(table.isActive());
    ASSERT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.recNo(), 0);
    EXPECT_EQ(table.value(QStringLiteral("id")), u"233");
    EXPECT_EQ(table.value(QStringLiteral("total")), u"129.90");
    EXPECT_EQ(table.value(QStringLiteral("rate")), u"0.125");
    EXPECT_EQ(table.value(QStringLiteral("paid")), u"false");
    EXPECT_EQ(table.value(QStringLiteral("note")), u"Entregar à tarde");
    EXPECT_EQ(table.value(QStringLiteral("date_paid")), QString{});
    EXPECT_EQ(table.value(QStringLiteral("billing")), u"{\"city\":\"São Paulo\",\"zip\":\"01001-000\"}");
    EXPECT_EQ(table.value(QStringLiteral("lines")), u"[{\"id\":5,\"qty\":2}]");
    EXPECT_EQ(table.value(QStringLiteral("missing")), QString{});
    EXPECT_EQ(table.fields().size(), 9) << "a member without a field adds none to a table with fixed fields";
    EXPECT_THROW(table.value(QStringLiteral("extra")), vitrana::Error);
}

TEST(MemTable, ArrayFillsOneRecordPerElementAndReloadReplaces)
{
    MemTable table{QStringLiteral("t"), {QStringLiteral("id"), QStringLiteral("name")}};
    table.loadJson(json(R"([{"id": 1, "name": "a"}, {"name": "b"}, 7])"));
    EXPECT_EQ(column(table, QStringLiteral("id")), (QStringList{QStringLiteral("1"), {}, {}}));
    EXPECT_EQ(column(table, QStringLiteral("name")), (QStringList{QStringLiteral("a"), QStringLiteral("b"), {}}));

    table.loadJson(json(R"([])"));
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_EQ(table.recNo(), -1);
    EXPECT_TRUE(table.isActive());
}

TEST(MemTable, WithoutFixedFieldsTakesOneFieldPerMember)
{
    MemTable table{QStringLiteral("dims")};
    table.loadJson(json(R"({"length": "10", "width": "5", "height": "2.5"})"));
    EXPECT_FALSE(table.hasFixedFields());
    EXPECT_EQ(table.fields(), (QStringList{QStringLiteral("height"), QStringLiteral("length"), QStringLiteral("width")}));
    EXPECT_EQ(table.value(QStringLiteral("width")), u"5");

    table.loadJson(json(R"([{"a": 1}, {"b": 2}])"));
    EXPECT_EQ(table.fields(), (QStringList{QStringLiteral("a"), QStringLiteral("b")})) << "old fields go with a reload";
    EXPECT_EQ(column(table, QStringLiteral("b")), (QStringList{{}, QStringLiteral("2")}));
}

TEST(MemTable, EditAndAppendPostAtOnce)
{
    MemTable table{QStringLiteral("FDMempedido"), {QStringLiteral("id"), QStringLiteral("status")}};
    EXPECT_THROW(table.edit(), vitrana::Error) << "closed";
    table.open();

    table.edit(); // empty: becomes an append
    EXPECT_EQ(table.state(), MemTable::State::Insert);
    table.setValue(QStringLiteral("status"), QStringLiteral("processing"));
    table.post();
    ASSERT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.value(QStringLiteral("status")), u"processing");

    table.loadJson(json(R"([{"id": 1, "status": "pending"}, {"id": 2, "status": "on-hold"}])"));
    table.setRecNo(1);
    table.edit();
    table.setValue(QStringLiteral("status"), QStringLiteral("processing"));
    EXPECT_EQ(table.value(1, 1), u"on-hold") << "not stored before post";
    table.post();
    EXPECT_EQ(column(table, QStringLiteral("status")), (QStringList{QStringLiteral("pending"), QStringLiteral("processing")}));

    table.edit();
    table.setValue(QStringLiteral("status"), QStringLiteral("x"));
    table.cancel();
    EXPECT_EQ(table.value(QStringLiteral("status")), u"processing");

    EXPECT_THROW(table.setValue(QStringLiteral("status"), QStringLiteral("y")), vitrana::Error) << "not editing";
    table.edit();
    EXPECT_THROW(table.setValue(QStringLiteral("nope"), QStringLiteral("y")), vitrana::Error);
    table.close();
    EXPECT_FALSE(table.isActive());
    EXPECT_EQ(table.recordCount(), 0);
}

} // namespace
