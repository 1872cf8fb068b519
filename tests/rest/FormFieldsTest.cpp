// Form encoding of the REST request's fields.
#include "rest/FormFields.h"

#include <gtest/gtest.h>

namespace {

TEST(FormFields, EncodesReservedCharactersInNamesAndValues)
{
    EXPECT_EQ(vitrana::formEncode({{QStringLiteral("status"), QStringLiteral("processing")}}),
              QByteArray{"status=processing"});
    EXPECT_EQ(vitrana::formEncode({{QStringLiteral("a b"), QStringLiteral("x+y&z=1 %")},
                                   {QStringLiteral("nome"), QStringLiteral("São")}}),
              QByteArray{"a%20b=x%2By%26z%3D1%20%25&nome=S%C3%A3o"});
}

} // namespace
