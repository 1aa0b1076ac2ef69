// The sort and filter ranges following rows inserted and deleted, as formula
// references do, and cut to the grid before use.
#include <gtest/gtest.h>

#include "grid/RowRange.h"

namespace kiv {
namespace {

// One table row: a stored range, one insertion or deletion, and the range that must come out of
// it.
struct RangeCase {
    const char* name;
    // The range as stored; an End of -1 stands for the last row of the grid, whatever its count.
    TRowRange before;
    int index;  // where rows go in or the row that goes
    int count;  // rows inserted; 0: one row deleted
    TRowRange expected;
};

// Traced from the table: inserting 2 rows at index 1 into {1, 10} counts as above the range, so
// both ends move to {3, 12}, while inserting at 10 only moves End. Deleting row 4 from {4, 4}
// gives {4, 3}, where Begin > End means empty. {0, 0} must become {1, 0} and not {0, -1}, since an
// End of -1 would read as the whole grid.
TEST(RowRange, FollowsRowsInsertedAndDeleted) {
    const RangeCase cases[] = {
        {"rows inserted above move the range down", {1, 10}, 0, 2, {3, 12}},
        {"rows inserted at its first row come before it", {1, 10}, 1, 2, {3, 12}},
        {"rows inserted inside widen it", {1, 10}, 5, 3, {1, 13}},
        {"rows inserted at its last row widen it", {1, 10}, 10, 1, {1, 11}},
        {"rows inserted below it leave it", {1, 10}, 11, 4, {1, 10}},
        {"-1 stays the last row through an insertion", {2, -1}, 5, 2, {2, -1}},
        {"-1 stays the last row while the first row moves", {2, -1}, 0, 2, {4, -1}},
        {"a row deleted above moves the range up", {3, 10}, 1, 0, {2, 9}},
        {"its first row deleted gives way to the next", {3, 10}, 3, 0, {3, 9}},
        {"a row deleted inside narrows it", {3, 10}, 6, 0, {3, 9}},
        {"its last row deleted gives way to the one above", {3, 10}, 10, 0, {3, 9}},
        {"a row deleted below it leaves it", {3, 10}, 11, 0, {3, 10}},
        {"-1 stays the last row through a deletion", {3, -1}, 1, 0, {2, -1}},
        {"a one-row range deleted is empty", {4, 4}, 4, 0, {4, 3}},
        {"a one-row range at the top deleted is empty, not the whole grid", {0, 0}, 0, 0, {1, 0}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A count above 0 selects insertion; 0 in the table means one row deleted at index.
        const TRowRange after = c.count > 0 ? RowRangeAfterInsert(c.before, c.index, c.count)
                                            : RowRangeAfterDelete(c.before, c.index);
        EXPECT_EQ(after.Begin, c.expected.Begin);
        EXPECT_EQ(after.End, c.expected.End);
    }
}

// UsedRowRange reads End -1 as rows - 1 and cuts a larger End to rows - 1, so {1, 25} over 20 rows
// gives {1, 19}. Begin is never moved, so {30, 40} gives {30, 19}, empty.
TEST(RowRange, IsCutToTheGridBeforeUse) {
    struct Case {
        const char* name;
        TRowRange stored;
        int rows;
        TRowRange expected;
    };
    const Case cases[] = {
        {"-1 reads as the last row", {1, -1}, 20, {1, 19}},
        {"an end past the last row is cut", {1, 25}, 20, {1, 19}},
        {"a range inside the grid stays", {2, 8}, 20, {2, 8}},
        {"a range wholly below the grid is empty", {30, 40}, 20, {30, 19}},
        {"a grid without rows leaves nothing", {0, -1}, 0, {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRowRange used = UsedRowRange(c.stored, c.rows);
        EXPECT_EQ(used.Begin, c.expected.Begin);
        EXPECT_EQ(used.End, c.expected.End);
        // Each result must be empty or lie wholly inside rows 0 to rows - 1; with no rows, {0, -1}
        // passes as empty.
        EXPECT_TRUE(used.Begin > used.End || (used.Begin >= 0 && used.End < c.rows));
    }
}

}  // namespace
}  // namespace kiv
