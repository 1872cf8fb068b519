#include "gui/MemTableModel.h"
#include "rest/MemTable.h"
#include "rest/RestAdapter.h"
#include "rest/RestResponse.h"
#include "text/Error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using vitrana::MemTable;
using vitrana::MemTableModel;
using vitrana::RestAdapter;
using vitrana::RestResponse;

namespace {

QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray{text});
    return document.isArray() ? QJsonValue{document.array()} : QJsonValue{document.object()};
}

QStringList column(const MemTable &table, const QString &field)
{
    QStringList values;
    for (int row = 0; row < table.recordCount(); ++row)
        values << table.value(row, table.fieldIndex(field));
    return values;
}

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

TEST(RestAdapter, RootElementAndActivation)
{
    MemTable attributes{QStringLiteral("FDMematribute"), {QStringLiteral("id"), QStringLiteral("options")}};
    MemTable dimensions{QStringLiteral("FDMemdimensions")};
    MemTable product{QStringLiteral("FDMemproduto"), {QStringLiteral("id"), QStringLiteral("dimensions")}};
    RestAdapter attributeAdapter{attributes, QStringLiteral("attributes")};
    RestAdapter dimensionAdapter{dimensions, QStringLiteral("dimensions")};
    RestAdapter productAdapter{product};
    RestResponse response;
    response.addAdapter(productAdapter);
    response.addAdapter(attributeAdapter);
    response.addAdapter(dimensionAdapter);

    response.setAnswer(200, {}, "application/json",
                       R"({"id": 176, "dimensions": {"length": "10", "width": "", "height": "2"},
                           "attributes": [{"id": 1, "options": ["P", "M"]}, {"id": 2, "options": []}]})");
    EXPECT_EQ(product.value(QStringLiteral("dimensions")), u"{\"height\":\"2\",\"length\":\"10\",\"width\":\"\"}");
    EXPECT_EQ(column(attributes, QStringLiteral("options")),
              (QStringList{QStringLiteral("[\"P\",\"M\"]"), QStringLiteral("[]")}));
    EXPECT_EQ(dimensions.recordCount(), 1);
    EXPECT_EQ(dimensions.value(QStringLiteral("length")), u"10");

    productAdapter.setActive(false);
    EXPECT_EQ(product.recordCount(), 0) << "deactivating empties the table";
    response.setAnswer(200, {}, "application/json", R"({"id": 7})");
    EXPECT_EQ(product.recordCount(), 0) << "an inactive adapter does not reload";
    EXPECT_EQ(attributes.recordCount(), 0) << "no root element: empty";

    response.setAnswer(200, {}, "text/html", "<html></html>");
    EXPECT_FALSE(response.isJson());
    EXPECT_EQ(dimensions.recordCount(), 0) << "a body that is not JSON empties the tables";
}

TEST(RestResponse, ShopMessageComesFromAWooCommerceErrorBody)
{
    RestResponse response;
    response.setAnswer(401, QStringLiteral("Unauthorized"), "application/json",
                       R"({"code":"woocommerce_rest_authentication_error","message":"Invalid signature - provided signature does not match.","data":{"status":401}})");
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(response.shopMessage(), u"Invalid signature - provided signature does not match.");
    response.setAnswer(502, QStringLiteral("Bad Gateway"), "text/html", "<html>down</html>");
    EXPECT_EQ(response.shopMessage(), QString{});
}

TEST(MemTableModel, ShowsFieldsAndRecordsAndFollowsReloads)
{
    MemTable table{QStringLiteral("FDMemdimensions")};
    MemTableModel model{table};
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&resets] { ++resets; });

    table.loadJson(json(R"([{"length": "10", "width": "5"}, {"length": "3"}])"));
    EXPECT_GE(resets, 1);
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), u"length");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), u"5");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString{});

    table.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

} // namespace
