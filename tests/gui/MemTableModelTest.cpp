// The grid model over an in-memory table follows its fields, records and reloads.
#include "MemTableHelpers.h"

#include "gui/MemTableModel.h"
#include "rest/MemTable.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using vitrana::MemTable;
using vitrana::MemTableModel;
using vitrana::test::json;

namespace {

TEST(MemTableModel, ShowsFieldsAndRecordsAndFollowsReloads)
{
    MemTable table{u"FDMemdimensions"_s};
    MemTableModel model{table};
    int resets = 0;
    // The counter is connected before the load, so every reset the load sends is seen. The test
    // asks for at least one reset, not exactly one.
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&resets] { ++resets; });

    table.loadJson(json(R"([{"length": "10", "width": "5"}, {"length": "3"}])"));
    EXPECT_GE(resets, 1);
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), u"length");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), u"5");
    // The second record has no width, so its cell must read as an empty string rather than a value
    // from the row above.
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString{});

    // Closing the table empties both dimensions of the model, not only its rows, so the grid's
    // headers go too.
    table.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

} // namespace
