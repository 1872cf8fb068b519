// The in-memory table the REST answers fill: records, fields, edits and reloads.
#include "MemTableHelpers.h"

#include "rest/MemTable.h"
#include "text/Error.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using vitrana::MemTable;
using vitrana::test::column;
using vitrana::test::json;

namespace {

TEST(MemTable, ObjectFillsOneRecordWithEveryKindOfMemberAsText)
{
    // The fields are fixed at construction; the answer's members only fill them.
    MemTable table{u"t"_s,
                   {u"id"_s, u"total"_s, u"rate"_s, u"paid"_s, u"note"_s, u"date_paid"_s, u"billing"_s, u"lines"_s,
                    u"missing"_s}};
    // Each JSON kind is stored as text: numbers and booleans as their literals, strings unchanged,
    // null as empty, and objects or arrays as compact JSON. A member without a field, here
    // "extra", is dropped.
    table.loadJson(json(R"({"id": 233, "total": "129.90", "rate": 0.125, "paid": false, "note": "Entregar à tarde",
                            "date_paid": null, "billing": {"city": "São Paulo", "zip": "01001-000"},
                            "lines": [{"id": 5, "qty": 2}], "extra": "ignored"})"));
    ASSERT_TRUE(table.isActive());
    ASSERT_EQ(table.recordCount(), 1);
    // Loading makes the first record current.
    EXPECT_EQ(table.recNo(), 0);
    EXPECT_EQ(table.value(u"id"_s), u"233");
    EXPECT_EQ(table.value(u"total"_s), u"129.90");
    EXPECT_EQ(table.value(u"rate"_s), u"0.125");
    EXPECT_EQ(table.value(u"paid"_s), u"false");
    EXPECT_EQ(table.value(u"note"_s), u"Entregar à tarde");
    EXPECT_EQ(table.value(u"date_paid"_s), QString{});
    EXPECT_EQ(table.value(u"billing"_s), u"{\"city\":\"São Paulo\",\"zip\":\"01001-000\"}");
    EXPECT_EQ(table.value(u"lines"_s), u"[{\"id\":5,\"qty\":2}]");
    EXPECT_EQ(table.value(u"missing"_s), QString{});
    EXPECT_EQ(table.fields().size(), 9) << "a member without a field adds none to a table with fixed fields";
    // A name that is not a field throws rather than returning empty.
    EXPECT_THROW(table.value(u"extra"_s), vitrana::Error);
}

TEST(MemTable, ArrayFillsOneRecordPerElementAndReloadReplaces)
{
    MemTable table{u"t"_s, {u"id"_s, u"name"_s}};
    // Each array element becomes one record. A missing member reads as empty, and a non-object
    // element such as 7 gives a record with every field empty.
    table.loadJson(json(R"([{"id": 1, "name": "a"}, {"name": "b"}, 7])"));
    EXPECT_EQ(column(table, u"id"_s), (QStringList{u"1"_s, {}, {}}));
    EXPECT_EQ(column(table, u"name"_s), (QStringList{u"a"_s, u"b"_s, {}}));

    // An empty array clears the records and leaves no current record (recNo -1), while the table
    // stays open.
    table.loadJson(json(R"([])"));
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_EQ(table.recNo(), -1);
    EXPECT_TRUE(table.isActive());
}

TEST(MemTable, WithoutFixedFieldsTakesOneFieldPerMember)
{
    MemTable table{u"dims"_s};
    // Without fixed fields, the fields come from the members and are sorted by name.
    table.loadJson(json(R"({"length": "10", "width": "5", "height": "2.5"})"));
    EXPECT_FALSE(table.hasFixedFields());
    EXPECT_EQ(table.fields(), (QStringList{u"height"_s, u"length"_s, u"width"_s}));
    EXPECT_EQ(table.value(u"width"_s), u"5");

    // Across array elements the fields are the union of the members; an element lacking one reads
    // as empty there.
    table.loadJson(json(R"([{"a": 1}, {"b": 2}])"));
    EXPECT_EQ(table.fields(), (QStringList{u"a"_s, u"b"_s})) << "old fields go with a reload";
    EXPECT_EQ(column(table, u"b"_s), (QStringList{{}, u"2"_s}));
}

TEST(MemTable, EditAndAppendPostAtOnce)
{
    MemTable table{u"FDMempedido"_s, {u"id"_s, u"status"_s}};
    // Editing needs an open table.
    EXPECT_THROW(table.edit(), vitrana::Error) << "closed";
    table.open();

    // On an empty table edit() switches to Insert, so the posted record is appended.
    table.edit(); // empty: becomes an append
    EXPECT_EQ(table.state(), MemTable::State::Insert);
    table.setValue(u"status"_s, u"processing"_s);
    table.post();
    ASSERT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.value(u"status"_s), u"processing");

    table.loadJson(json(R"([{"id": 1, "status": "pending"}, {"id": 2, "status": "on-hold"}])"));
    table.setRecNo(1);
    table.edit();
    table.setValue(u"status"_s, u"processing"_s);
    // value(row, column) reads the stored record, which still holds the old value until post.
    EXPECT_EQ(table.value(1, 1), u"on-hold") << "not stored before post";
    table.post();
    EXPECT_EQ(column(table, u"status"_s), (QStringList{u"pending"_s, u"processing"_s}));

    table.edit();
    table.setValue(u"status"_s, u"x"_s);
    // cancel discards the pending change.
    table.cancel();
    EXPECT_EQ(table.value(u"status"_s), u"processing");

    // setValue is only allowed in an edit or insert state, and only on an existing field.
    EXPECT_THROW(table.setValue(u"status"_s, u"y"_s), vitrana::Error) << "not editing";
    table.edit();
    EXPECT_THROW(table.setValue(u"nope"_s, u"y"_s), vitrana::Error);
    table.close();
    EXPECT_FALSE(table.isActive());
    // close() drops the records along with the active state.
    EXPECT_EQ(table.recordCount(), 0);
}

} // namespace
