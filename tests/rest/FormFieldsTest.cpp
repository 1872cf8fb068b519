// Form encoding of the REST request's fields.
#include "rest/FormFields.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(FormFields, EncodesReservedCharactersInNamesAndValues)
{
    // Spaces become %20 rather than +. Reserved characters and the UTF-8 bytes of non-ASCII
    // letters are percent-encoded in names and values alike, and pairs are joined with &.
    EXPECT_EQ(vitrana::formEncode({{u"status"_s, u"processing"_s}}), QByteArray{"status=processing"});
    EXPECT_EQ(vitrana::formEncode({{u"a b"_s, u"x+y&z=1 %"_s}, {u"nome"_s, u"São"_s}}),
              QByteArray{"a%20b=x%2By%26z%3D1%20%25&nome=S%C3%A3o"});
}

} // namespace
