// Reading the shop's REST answers: root element, activation and error bodies.
#include "MemTableHelpers.h"

#include "rest/MemTable.h"
#include "rest/RestAdapter.h"
#include "rest/RestResponse.h"

#include <gtest/gtest.h>

using vitrana::MemTable;
using vitrana::RestAdapter;
using vitrana::RestResponse;
using vitrana::test::column;

namespace {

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

} // namespace
