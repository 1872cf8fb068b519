// Reading the shop's REST answers: root element, activation and error bodies.
#include "MemTableHelpers.h"

#include "rest/MemTable.h"
#include "rest/RestAdapter.h"
#include "rest/RestResponse.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using vitrana::MemTable;
using vitrana::RestAdapter;
using vitrana::RestResponse;
using vitrana::test::column;

namespace {

TEST(RestAdapter, RootElementAndActivation)
{
    MemTable attributes{u"FDMematribute"_s, {u"id"_s, u"options"_s}};
    MemTable dimensions{u"FDMemdimensions"_s};
    MemTable product{u"FDMemproduto"_s, {u"id"_s, u"dimensions"_s}};
    RestAdapter attributeAdapter{attributes, u"attributes"_s};
    RestAdapter dimensionAdapter{dimensions, u"dimensions"_s};
    RestAdapter productAdapter{product};
    RestResponse response;
    response.addAdapter(productAdapter);
    response.addAdapter(attributeAdapter);
    response.addAdapter(dimensionAdapter);

    response.setAnswer(200, {}, "application/json",
                       R"({"id": 176, "dimensions": {"length": "10", "width": "", "height": "2"},
                           "attributes": [{"id": 1, "options": ["P", "M"]}, {"id": 2, "options": []}]})");
    EXPECT_EQ(product.value(u"dimensions"_s), u"{\"height\":\"2\",\"length\":\"10\",\"width\":\"\"}");
    EXPECT_EQ(column(attributes, u"options"_s), (QStringList{u"[\"P\",\"M\"]"_s, u"[]"_s}));
    EXPECT_EQ(dimensions.recordCount(), 1);
    EXPECT_EQ(dimensions.value(u"length"_s), u"10");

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
    response.setAnswer(
        401, u"Unauthorized"_s, "application/json",
        R"({"code":"woocommerce_rest_authentication_error","message":"Invalid signature - provided signature does not match.","data":{"status":401}})");
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(response.shopMessage(), u"Invalid signature - provided signature does not match.");
    response.setAnswer(502, u"Bad Gateway"_s, "text/html", "<html>down</html>");
    EXPECT_EQ(response.shopMessage(), QString{});
}

} // namespace
