// Cell attributes on paper: the order override record (only while
// OnGetCellData is assigned), cell object, column or fixed value; the
// merged-area line rule; the draw colour; zoom scaling and pen widths.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "printing/KivPrint.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Fixture: each test gets the grid from GridTest with a TKivPrint bound to it. TearDown releases
// the print object before the base tears the grid down, so the print object never outlives the
// grid pointer it was given.
class KivPrintCellsTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        print = std::make_unique<TKivPrint>(nullptr);
        print->SetKivGrid(grid.get());
    }
    void TearDown() override {
        print.reset();
        GridTest::TearDown();
    }
    // Counts the non-null entries of the grid's cell list. Tests take this count before and after
    // the queries to show that reading attributes never creates a cell object.
    int cellObjects() const {
        int n = 0;
        TCellList* list = grid->GetCellList();
        for (int i = 0; i < list->GetCount(); ++i) n += list->Get(i) ? 1 : 0;
        return n;
    }
    std::unique_ptr<TKivPrint> print;
};

// none leaves OnGetCellData unassigned; withoutBit assigns a handler that sets nothing in the
// record; withBit assigns one that sets the attribute being read.
enum class Event { none, withoutBit, withBit };

// Cell (1,1) has a cell object with its own colour, frame width 3 and word wrap. Cell (1,2) has
// none, so it falls back to column 2's colour, frame width 1 and no word wrap. A handler's value
// wins only when it actually sets the member.
TEST_F(KivPrintCellsTest, OverrideThenCellThenColumnOrFixedValue) {
    const TColor columnColor = 0x00AA00, cellColor = 0x0000AA, overColor = 0xAA0000;
    grid->GetColumns(1)->SetBackColor(columnColor);
    grid->GetColumns(2)->SetBackColor(columnColor);
    grid->Cells(1, 1)->SetBackColor(cellColor);
    grid->Cells(1, 1)->SetLeftFrameWidth(3);
    grid->Cells(1, 1)->SetWordWrap(true);
    // If (1,2) had a cell object, the "no cell object" cases would read that cell instead of the
    // fallbacks.
    ASSERT_EQ(grid->PeekCell(1, 2), nullptr);

    struct Case {
        const char* name;
        Event event;
        bool cellObject;
        TColor back;
        int frameWidth;
        bool wordWrap;
    };
    // The override's word wrap is always the opposite of what it beats. With a cell object the
    // cell has true and the override false; without one the fallback is false and the override
    // true.
    const Case cases[] = {
        {"no event, cell object", Event::none, true, cellColor, 3, true},
        {"no event, no cell object", Event::none, false, columnColor, 1, false},
        {"event without the bit, cell object", Event::withoutBit, true, cellColor, 3, true},
        {"event without the bit, no cell object", Event::withoutBit, false, columnColor, 1, false},
        {"event with the bit, cell object", Event::withBit, true, overColor, 2, false},
        {"event with the bit, no cell object", Event::withBit, false, overColor, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared on every pass so the previous case's handler cannot carry over into a case that
        // expects no event.
        grid->OnGetCellData = nullptr;
        if (c.event != Event::none) {
            const bool bit = c.event == Event::withBit;
            // The case is captured by value, so the lambda stays valid after the loop moves on.
            // Without the bit it returns at once and leaves the record empty.
            grid->OnGetCellData = [bit, c](TObject*, int, int, TCellData* data) {
                if (!bit) return;
                data->SetBackColor(0xAA0000);
                data->SetLeftFrameWidth(2);
                data->SetWordWrap(!c.cellObject ? true : false);
            };
        }
        // Column 1 holds the row-1 cell object and column 2 does not.
        const int col = c.cellObject ? 1 : 2;
        EXPECT_EQ(print->CellBackColor(1, col), c.back);
        EXPECT_EQ(print->CellLeftFrameWidth(1, col), c.frameWidth);
        EXPECT_EQ(print->CellWordWrap(1, col), c.wordWrap);
    }
    // The handler is cleared before the fixture tears the grid down.
    grid->OnGetCellData = nullptr;
}

// ---- Every query, one table ----

// Slot k of an attribute type: two-valued types alternate, the alignments
// cycle through their three values, everything else takes 1, 2 or 3 (inside
// the clamped frame widths).  The table below gives the column slot k0, the
// cell k0 + 1, the override k0 + 2 and the other column k0 + 3, so each
// source differs from the ones it must win against; a second run at k0 + 1
// separates the two-valued attributes from their fixed fallbacks.
template <class T>
T slotValue(int k) {
    // For example, with k0 = 0 a bool gets false for the column, true for the cell, false for the
    // override and true for the other column. A frame width gets 1, 2, 3 and 1. With k0 = 1 the
    // numeric slots become 2, 3, 1 and 2.
    if constexpr (std::is_same_v<T, bool>)
        return (k & 1) != 0;
    else if constexpr (std::is_same_v<T, TBiasDirection>)
        return static_cast<T>(k & 1);
    else if constexpr (std::is_same_v<T, TAlignment> || std::is_same_v<T, TVerAlignment>)
        return static_cast<T>(k % 3);
    else
        return static_cast<T>(1 + k % 3);
}

// One row per attribute query. Every value is widened to long long so a single loop can check
// attributes of any type.
struct QueryCase {
    const char* name;
    bool columnFallback;  // without a cell object: the column's value, else `fixed`
    // Expected value with no cell object when columnFallback is false.
    long long fixed;
    long long (*value)(int slot);
    std::function<long long(TKivPrint&, int, int, TCellData*)> query;
    std::function<void(TCellInfo&, int)> setCell;
    std::function<void(TKivColumn&, int)> setColumn;
    std::function<void(TCellData&, int)> setRecord;
    // Identifies the record member, so IsAssigned can check it after a query.
    TCellDataMember member;
    // Reads the member back, to show the query left the passed record as it was.
    long long (*readRecord)(const TCellData&);
};

// Builds a QueryCase from the attribute type, the TKivPrint query and the member name used in the
// Set/Get names. #Query gives the trace text. The trailing comma lets the X-macro lists expand
// straight into an initializer list.
#define KIV_TEST_QUERY_CASE(Type, Query, Member, HasColumn, Fixed, SetColumn)                              \
    QueryCase{                                                                                             \
        #Query,                                                                                            \
        HasColumn,                                                                                         \
        static_cast<long long>(Fixed),                                                                     \
        [](int k) { return static_cast<long long>(slotValue<Type>(k)); },                                  \
        [](TKivPrint& p, int r, int c, TCellData* d) { return static_cast<long long>(p.Query(r, c, d)); }, \
        [](TCellInfo& cell, int k) { cell.Set##Member(slotValue<Type>(k)); },                              \
        SetColumn,                                                                                         \
        [](TCellData& d, int k) { d.Set##Member(slotValue<Type>(k)); },                                    \
        TCellDataMember::Member,                                                                           \
        [](const TCellData& d) { return static_cast<long long>(d.Get##Member()); }},
// Column-backed attributes: the fallback is the column's value, so fixed is unused and setColumn
// writes the column.
#define KIV_TEST_COLUMN_CASE(Type, Query, Member)     \
    KIV_TEST_QUERY_CASE(Type, Query, Member, true, 0, \
                        [](TKivColumn& col, int k) { col.Set##Member(slotValue<Type>(k)); })
// Fixed-fallback attributes have no column setter. The test checks for a null setColumn before
// using it.
#define KIV_TEST_FIXED_CASE(Type, Query, Member, Fixed) \
    KIV_TEST_QUERY_CASE(Type, Query, Member, false, Fixed, nullptr)
// The four line queries: without a cell object a line is on, as the defaults test below also
// shows.
#define KIV_TEST_LINE_QUERIES(X)            \
    X(bool, CellLeftLine, LeftLine, true)   \
    X(bool, CellTopLine, TopLine, true)     \
    X(bool, CellRightLine, RightLine, true) \
    X(bool, CellBottomLine, BottomLine, true)

// Joins the column and fixed query lists from KivPrint.h with the four line queries. The test
// expects 55 in all.
std::vector<QueryCase> allQueries() {
    return {KIV_PRINT_COLUMN_QUERIES(KIV_TEST_COLUMN_CASE) KIV_PRINT_FIXED_QUERIES(KIV_TEST_FIXED_CASE)
                KIV_TEST_LINE_QUERIES(KIV_TEST_FIXED_CASE)};
}

#undef KIV_TEST_LINE_QUERIES
#undef KIV_TEST_FIXED_CASE
#undef KIV_TEST_COLUMN_CASE
#undef KIV_TEST_QUERY_CASE

// Query x {no event, event without the bit, event with the bit} x {cell
// object, none}, and a record passed in, for all 55 queries.  Each query has
// its own row (rows apart, so the frame setters' pushes into neighbours stay
// off the positions read): its cell object in column 1, no cell object in
// column 3.
TEST_F(KivPrintCellsTest, EveryQueryFollowsOneRuleOfPrecedence) {
    const std::vector<QueryCase> cases = allQueries();
    ASSERT_EQ(cases.size(), 55u);
    grid->SetCols(5);
    // Case i uses row 2i + 1, so with 55 cases rows 1 to 109 are used and an empty row lies
    // between each pair. Five columns make columns 1 and 3 available.
    grid->SetRows(static_cast<int>(2 * cases.size() + 2));
    const char* const eventNames[] = {"no event", "event without the bit", "event with the bit"};

    // The second run shifts every slot by one, so two-valued attributes flip while the fixed
    // fallbacks stay put. An accidental match with a fixed value in one run cannot pass both runs.
    for (int k0 : {0, 1}) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const QueryCase& q = cases[i];
            const int row = static_cast<int>(2 * i + 1);
            // All column queries share columns 1 and 3. Column 1's value lies under the cell
            // objects and must lose; column 3's is the value expected without a cell object.
            if (q.setColumn) {
                q.setColumn(*grid->GetColumns(1), k0);
                q.setColumn(*grid->GetColumns(3), k0 + 3);
            }
            // Cells creates the cell object at (row, 1) that this case reads.
            q.setCell(*grid->Cells(row, 1), k0 + 1);
        }
        // Taken after every setter has run, so any later change can only come from the queries.
        const int cellsBefore = cellObjects();
        for (Event event : {Event::none, Event::withoutBit, Event::withBit}) {
            grid->OnGetCellData = nullptr;
            if (event == Event::withoutBit) grid->OnGetCellData = [](TObject*, int, int, TCellData*) {};
            if (event == Event::withBit)
                grid->OnGetCellData = [&cases, k0](TObject*, int row, int, TCellData* data) {
                    cases[static_cast<size_t>(row / 2)].setRecord(*data, k0 + 2);
                };
            for (size_t i = 0; i < cases.size(); ++i) {
                const QueryCase& q = cases[i];
                const int row = static_cast<int>(2 * i + 1);
                // Guards that no setter, including the frame setters writing into neighbours,
                // created a cell object in column 3.
                ASSERT_EQ(grid->PeekCell(row, 3), nullptr) << q.name;
                SCOPED_TRACE(testing::Message()
                             << q.name << ", " << eventNames[static_cast<int>(event)] << ", slot " << k0);
                const long long over = q.value(k0 + 2);
                const long long cell = q.value(k0 + 1);
                // Without a cell object: column 3's slot k0 + 3, or the fixed value.
                const long long none = q.columnFallback ? q.value(k0 + 3) : q.fixed;
                const bool overrides = event == Event::withBit;
                // With no record passed in, the print object builds its own, and only the handler
                // can fill it.
                EXPECT_EQ(q.query(*print, row, 1, nullptr), overrides ? over : cell) << "cell object";
                EXPECT_EQ(q.query(*print, row, 3, nullptr), overrides ? over : none) << "no cell object";

                // A record passed in counts only while the event is assigned,
                // and then as it is: the event does not refill it.
                TPrintCellData passed;
                // The passed record already holds the override value before the query runs.
                q.setRecord(passed, k0 + 2);
                // Even the handler that sets nothing makes the passed record count, because the
                // record is used as given rather than refilled by the event.
                const bool used = event != Event::none;
                EXPECT_EQ(q.query(*print, row, 1, &passed), used ? over : cell) << "record passed in";
                EXPECT_EQ(q.query(*print, row, 3, &passed), used ? over : none) << "record passed in";
                // After the query, the member must still be assigned and must still hold the
                // override value.
                EXPECT_TRUE(passed.IsAssigned(q.member) && q.readRecord(passed) == over)
                    << "the record passed in is unchanged";
            }
        }
        EXPECT_EQ(cellObjects(), cellsBefore) << "the queries created cell objects";
    }
    grid->OnGetCellData = nullptr;
}

// With no handler the passed record is ignored and the cell colour comes back. With a handler the
// passed record wins without raising it. Without a record the handler runs once and its colour is
// used.
TEST_F(KivPrintCellsTest, ARecordPassedInCountsOnlyWhileTheEventIsAssigned) {
    grid->Cells(1, 1)->SetBackColor(0x0000AA);
    TPrintCellData record;
    record.SetBackColor(0x123456);
    EXPECT_EQ(print->CellBackColor(1, 1, &record), 0x0000AA);
    int raised = 0;
    grid->OnGetCellData = [&raised](TObject*, int, int, TCellData* data) {
        ++raised;
        data->SetBackColor(0x654321);
    };
    EXPECT_EQ(print->CellBackColor(1, 1, &record), 0x123456);
    EXPECT_EQ(raised, 0);                        // the record passed in is used as it is
    EXPECT_EQ(record.GetBackColor(), 0x123456);  // and never overwritten
    EXPECT_EQ(print->CellBackColor(1, 1), 0x654321);
    EXPECT_EQ(raised, 1);
    grid->OnGetCellData = nullptr;
}

// Defaults without a cell object: frames off, frame colour 0, style psSolid, width 1, Ctl3D off,
// and lines on.
TEST_F(KivPrintCellsTest, WithoutACellObjectFramesAreOffAndLinesOn) {
    ASSERT_EQ(grid->PeekCell(2, 2), nullptr);
    EXPECT_FALSE(print->CellTopFrame(2, 2));
    EXPECT_EQ(print->CellRightFrameColor(2, 2), 0);
    EXPECT_EQ(print->CellBottomFrameStyle(2, 2), psSolid);
    EXPECT_EQ(print->CellLeftFrameWidth(2, 2), 1);
    EXPECT_FALSE(print->CellCtl3D(2, 2));
    EXPECT_TRUE(print->CellLeftLine(2, 2));
    EXPECT_TRUE(print->CellBottomLine(2, 2));
}

TEST_F(KivPrintCellsTest, QueriesNeverCreateCellObjects) {
    grid->Cells(1, 1)->SetBackColor(0x0000AA);
    const int before = cellObjects();
    grid->OnGetCellData = [](TObject*, int, int, TCellData*) {};
    // Covers every position, including row and column 0, while a handler is assigned so the event
    // path runs too.
    for (int r = 0; r < grid->GetRows(); ++r)
        for (int c = 0; c < grid->GetCols(); ++c) {
            print->CellDigits(r, c);
            print->CellRightFrame(r, c);
            print->CellTopLine(r, c);
            print->GetCellDrawColor(r, c);
        }
    EXPECT_EQ(cellObjects(), before);
    grid->OnGetCellData = nullptr;
}

TEST_F(KivPrintCellsTest, InsideAMergedAreaOnlyItsOwnEdgesHaveLines) {
    // Makes cell (1,1) the master of a 2x2 area covering rows 1 to 2 and columns 1 to 2.
    grid->Cells(1, 1)->SetRows(2);
    grid->Cells(1, 1)->SetCols(2);
    ASSERT_EQ(grid->Cells(1, 1)->GetRows(), 2);
    // The handler asks for right and bottom lines everywhere. Inside the area they stay off; on
    // its outer edges the record applies.
    grid->OnGetCellData = [](TObject*, int, int, TCellData* data) {
        data->SetRightLine(true);
        data->SetBottomLine(true);
    };
    EXPECT_FALSE(print->CellRightLine(1, 1));
    EXPECT_FALSE(print->CellBottomLine(1, 1));
    EXPECT_TRUE(print->CellRightLine(1, 2));  // on the area's right edge: the normal rule
    EXPECT_TRUE(print->CellBottomLine(2, 1));
    // Interior edges seen from the other side are off too: the left edge of (1,2) and the top edge
    // of (2,2).
    EXPECT_FALSE(print->CellLeftLine(1, 2));
    EXPECT_FALSE(print->CellTopLine(2, 2));
    grid->OnGetCellData = nullptr;
}

TEST_F(KivPrintCellsTest, DrawColourWithoutACellObjectIsThePositionsBackColour) {
    grid->GetColumns(2)->SetBackColor(0x00AA00);
    int raised = 0;
    grid->OnDrawCellColor = [&raised](TObject*, int, int, TColor& color) {
        ++raised;
        color = 0x111111;
    };
    // With no cell object at (1,2), the grid's back colour for that position comes back, here
    // column 2's colour, and the event is not raised.
    EXPECT_EQ(print->GetCellDrawColor(1, 2), grid->GetCellBackColor(1, 2));
    EXPECT_EQ(raised, 0);
    grid->Cells(1, 1)->SetBackColor(0x0000AA);
    EXPECT_EQ(print->GetCellDrawColor(1, 1), 0x111111);
    EXPECT_EQ(raised, 1);
    TPrintCellData record;
    record.SetBackColor(0x222222);
    // A passed record's back colour is returned in place of the event's colour.
    EXPECT_EQ(print->GetCellDrawColor(1, 1, &record), 0x222222);
    grid->OnDrawCellColor = nullptr;
}

TEST_F(KivPrintCellsTest, GroupRowsDoNotRaiseOnDrawCellColor) {
    grid->Cells(2, 1)->SetBackColor(0x0000AA);
    grid->Cells(3, 1)->SetBackColor(0x0000AA);
    // Header and footer group rows return the cell's own back colour without raising
    // OnDrawCellColor, even though both cells have objects.
    grid->GroupRowInfo(2)->RowType = 1;  // group header
    grid->GroupRowInfo(3)->RowType = 2;  // group footer
    int raised = 0;
    grid->OnDrawCellColor = [&raised](TObject*, int, int, TColor& color) {
        ++raised;
        color = 0x111111;
    };
    EXPECT_EQ(print->GetCellDrawColor(2, 1), 0x0000AA);
    EXPECT_EQ(print->GetCellDrawColor(3, 1), 0x0000AA);
    EXPECT_EQ(raised, 0);
    grid->OnDrawCellColor = nullptr;
}

TEST_F(KivPrintCellsTest, ZoomValueTruncatesAndDeltaIsNeverBelowOne) {
    struct Case {
        const char* name;
        int zoom, value, expected;
    };
    // 11 at 150% is 16.5 and gives 16; 3 at 50% is 1.5 and gives 1.
    for (const Case& c : {Case{"150%", 150, 11, 16}, Case{"100%", 100, 11, 11}, Case{"50%", 50, 3, 1}}) {
        print->SetPrintZoom(c.zoom);
        EXPECT_EQ(print->ZoomValue(c.value), c.expected) << c.name;
    }
    // Delta gives 1 for anything up to 1.0, and 2.5 gives 3.
    EXPECT_EQ(TKivPrint::Delta(0.4), 1);
    EXPECT_EQ(TKivPrint::Delta(1.0), 1);
    EXPECT_EQ(TKivPrint::Delta(2.5), 3);
}

TEST_F(KivPrintCellsTest, QueriesWithoutAGridRaise) {
    print->SetKivGrid(nullptr);
    // With no grid bound, a query raises Exception instead of reading through a null grid.
    EXPECT_THROW(print->CellBackColor(0, 0), Exception);
}

}  // namespace
}  // namespace kiv
