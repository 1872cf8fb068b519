// The one list of row kinds: every kind once, in run order, with the names each place reads.
#include "sync/run/RowKinds.h"

#include "data/SentFlag.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

TEST(RowKindsTest, EveryKindOnceInRunOrderAndEveryListingHoldsThemAll)
{
    // Each lookup below is compared by address, so rowKind, rowKindOfStep and rowKindWithKey must
    // hand back an element of this one list, never a copy of it.
    const QList<RowKindEntry> &kinds = rowKinds();
    // The eight kinds are the ones the second test lists: brands, groups, subgroups, units,
    // products, customers, orders and status pushes.
    ASSERT_EQ(kinds.size(), 8);
    QSet<QString> keys;
    QSet<int> listed;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const RowKindEntry &kind = kinds[i];
        SCOPED_TRACE(kind.key.toStdString());
        // rowKind() finds an entry by its place.
        EXPECT_EQ(static_cast<qsizetype>(kind.kind), i);
        EXPECT_EQ(&rowKind(kind.kind), &kind);
        if (i > 0) {
            // A strictly rising step means no two kinds share a step, which is what lets
            // rowKindOfStep map a step back to a single entry.
            EXPECT_LT(kinds[i - 1].step, kind.step) << "run order";
        }
        EXPECT_EQ(rowKindOfStep(kind.step), &kind);
        EXPECT_EQ(rowKindWithKey(kind.key), &kind);
        keys.insert(kind.key);
        listed.insert(kind.listed);
        // A kind is a catalogue kind exactly when it has a sent counter; such a kind comes from
        // the ERP and is flagged by codigo alone.
        EXPECT_EQ(kind.catalogue, kind.sent != nullptr) << "the catalogue is counted as new, updated or unchanged";
        if (kind.catalogue) {
            EXPECT_EQ(kind.source, RowSource::Erp);
            ASSERT_NE(kind.flag, nullptr);
            EXPECT_EQ(kind.flag->keys(), QStringList{u"codigo"_s});
        }
        EXPECT_FALSE(kind.label.isEmpty());
        EXPECT_FALSE(kind.runError.isEmpty());
        ASSERT_NE(kind.list, nullptr);
        ASSERT_NE(kind.handled, nullptr);
    }
    EXPECT_EQ(keys.size(), kinds.size());
    // With eight kinds and a set equal to 0 through 7, every listing position is taken exactly
    // once, none twice and none skipped.
    EXPECT_EQ(listed, (QSet<int>{0, 1, 2, 3, 4, 5, 6, 7})) << "one place each in the listings";
    EXPECT_EQ(rowKindsListed().size(), kinds.size());
    // A step that belongs to no row kind, such as the connection, yields null rather than some
    // entry.
    EXPECT_EQ(rowKindOfStep(RunStep::Connection), nullptr);
    EXPECT_EQ(rowKindWithKey(u"marcas"_s), nullptr) << "looked up by key, not by label";

    // The push is the only kind without a flag of its own, and comes last.
    EXPECT_EQ(kinds.last().kind, RowKind::StatusPushes);
    for (const RowKindEntry &kind : kinds)
        EXPECT_EQ(kind.flag == nullptr, kind.kind == RowKind::StatusPushes) << kind.key.toStdString();
}

TEST(RowKindsTest, EachKindCountsItsOwnRowsOfTheSummary)
{
    RunSummary summary;
    summary.brands = {1, 2, 3};
    summary.groups = {10, 0, 0};
    summary.subgroups = {100, 0, 0};
    summary.units = {1000, 0, 0};
    summary.products = {10000, 0, 0};
    summary.hiddenSwitchedOff = 5;
    summary.customersAdded = 7;
    summary.customersUpdated = 8;
    summary.ordersImported = 9;
    summary.statusesPushed = 11;
    // Sent counters add up added, updated and unchanged, so brands {1, 2, 3} give 6. Products also
    // take in the hidden ones switched off, 10000 + 5 = 10005, and customers add new to updated, 7
    // + 8 = 15.
    const QList<std::pair<RowKind, int>> cases{
        {RowKind::Brands, 6},       {RowKind::Groups, 10},    {RowKind::Subgroups, 100}, {RowKind::Units, 1000},
        {RowKind::Products, 10005}, {RowKind::Customers, 15}, {RowKind::Orders, 9},      {RowKind::StatusPushes, 11},
    };
    for (const auto &[kind, rows] : cases)
        EXPECT_EQ(rowKind(kind).handled(summary), rows) << rowKind(kind).key.toStdString();
    // Rows sent are the five catalogue kinds' handled counts, and rows received are customers plus
    // orders; the 11 status pushes count in neither.
    EXPECT_EQ(summary.rowsSent(), 6 + 10 + 100 + 1000 + 10005);
    EXPECT_EQ(summary.rowsReceived(), 15 + 9);
}
