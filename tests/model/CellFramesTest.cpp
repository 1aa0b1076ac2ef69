// The frames and lines of a cell on a real grid: both halves of a shared edge
// kept equal, the cells across made only when they must hold a value, width
// clamps, the restore flags, the merged area's edge and the grouped lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class CellFramesTest : public test::GridTest<> {
protected:
    int cellRepaints() const { return grid->GetRepaintCounts().Cells; }
    int cellObjects() const {
        int n = 0;
        for (int i = 0; i < grid->GetCellList()->GetCount(); ++i) n += grid->GetCellList()->Get(i) != nullptr;
        return n;
    }
    // A merged area made by hand: the master stores the span, every other
    // cell of the area is covered and names the master.
    TCellInfo* mergeByHand(int row, int col, int rows, int cols) {
        TCellInfo* master = grid->Cells(row, col);
        master->CheckNil();
        master->PeekRecord()->Rows = rows;
        master->PeekRecord()->Cols = cols;
        for (int r = row; r < row + rows; ++r)
            for (int c = col; c < col + cols; ++c) {
                if (r == row && c == col) continue;
                TCellInfo* covered = grid->Cells(r, c);
                covered->CheckNil();
                covered->PeekRecord()->Set(CellRecBits::NeedDraw, 0);
                covered->PeekRecord()->MergeRow = row;
                covered->PeekRecord()->MergeCol = col;
            }
        return master;
    }
};

// ---- Shared edges ----

TEST_F(CellFramesTest, BottomFrameReachesTheUntouchedCellBelowAndStaysWhenSwitchedOff) {
    TCellInfo* cell = grid->Cells(1, 1);
    ASSERT_EQ(grid->PeekCell(2, 1), nullptr);
    cell->SetBottomFrame(true);
    TCellInfo* below = grid->PeekCell(2, 1);
    ASSERT_NE(below, nullptr);
    ASSERT_NE(below->PeekRecord(), nullptr);
    EXPECT_TRUE(cell->GetBottomFrame());
    EXPECT_TRUE(below->GetTopFrame());
    EXPECT_EQ(cellRepaints(), 1);

    cell->SetBottomFrame(false);
    EXPECT_FALSE(cell->GetBottomFrame());
    EXPECT_FALSE(below->GetTopFrame());
    EXPECT_EQ(grid->PeekCell(2, 1), below);
    EXPECT_EQ(cellRepaints(), 2);
}

TEST_F(CellFramesTest, LeftLineOffInTheFirstColumnChangesOnlyThatCell) {
    TCellInfo* cell = grid->Cells(2, 0);
    cell->SetLeftLine(false);
    EXPECT_FALSE(cell->GetLeftLine());
    EXPECT_EQ(cellObjects(), 1);
}

// Each setter, switched to a non-default value, writes the facing side of
// the cell across, which it makes.
struct EdgeCase {
    const char* name;
    std::function<void(TCellInfo&)> set;
    int acrossRow, acrossCol;
    std::function<bool(const TCellInfo& cell, const TCellInfo& across)> bothHalves;
};

class EdgeSetterTest : public CellFramesTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeSetterTest, KeepsBothHalvesOfTheEdgeEqual) {
    TCellInfo* cell = grid->Cells(1, 1);
    GetParam().set(*cell);
    const TCellInfo* across = grid->PeekCell(GetParam().acrossRow, GetParam().acrossCol);
    ASSERT_NE(across, nullptr);
    EXPECT_TRUE(GetParam().bothHalves(*cell, *across));
    EXPECT_EQ(cellObjects(), 2);
    EXPECT_EQ(cellRepaints(), 1);
}

#define EDGE(Name, Call, Row, Col, Check)                                                               \
    EdgeCase {                                                                                          \
#Name, [](TCellInfo & c) { c.Call; }, Row, Col,                                                 \
                                           [](const TCellInfo& c, const TCellInfo& n) { return Check; } \
    }
INSTANTIATE_TEST_SUITE_P(
    Sides, EdgeSetterTest,
    ::testing::Values(EDGE(LeftFrame, SetLeftFrame(true), 1, 0, c.GetLeftFrame() && n.GetRightFrame()),
                      EDGE(TopLine, SetTopLine(false), 0, 1, !c.GetTopLine() && !n.GetBottomLine()),
                      EDGE(RightFrameWidth, SetRightFrameWidth(2), 1, 2,
                           c.GetRightFrameWidth() == 2 && n.GetLeftFrameWidth() == 2),
                      EDGE(BottomFrameColor, SetBottomFrameColor(clRed), 2, 1,
                           c.GetBottomFrameColor() == clRed && n.GetTopFrameColor() == clRed),
                      EDGE(LeftFrameStyle, SetLeftFrameStyle(psDot), 1, 0,
                           c.GetLeftFrameStyle() == psDot && n.GetRightFrameStyle() == psDot)),
    [](const auto& info) { return std::string(info.param.name); });
#undef EDGE

TEST_F(CellFramesTest, DefaultValuesMakeNoCellAcross) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetLeftFrame(false);
    cell->SetTopLine(true);
    cell->SetRightFrameWidth(1);
    cell->SetBottomFrameColor(0);
    cell->SetLeftFrameStyle(psSolid);
    EXPECT_EQ(cellObjects(), 1);
    // The cell itself gets its record all the same, and repaints each time.
    EXPECT_NE(cell->PeekRecord(), nullptr);
    EXPECT_EQ(cellRepaints(), 5);
}

TEST_F(CellFramesTest, DefaultValueStillReachesAnExistingCellAcross) {
    TCellInfo* cell = grid->Cells(1, 1);
    TCellInfo* right = grid->Cells(1, 2);
    right->CheckNil();
    right->PeekRecord()->LeftFrameColor = clRed;  // out of step with the cell
    cell->SetRightFrameColor(0);
    EXPECT_EQ(right->GetLeftFrameColor(), 0);
}

TEST_F(CellFramesTest, UnchangedValueStillPushesAlongTheEdgeAndRepaints) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetLeftFrame(true);
    TCellInfo* left = grid->PeekCell(1, 0);
    left->PeekRecord()->Set(CellRecBits::RightFrame, 0);
    const int before = cellRepaints();
    cell->SetLeftFrame(true);
    EXPECT_TRUE(left->GetRightFrame());
    EXPECT_EQ(cellRepaints(), before + 1);
}

// ---- Widths ----

struct WidthCase {
    const char* name;
    int request;
    int stored;
    bool makesCellBelow;
};

class FrameWidthTest : public CellFramesTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(FrameWidthTest, ClampsAndMakesTheCellAcrossForAnyRequestButOne) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetBottomFrameWidth(GetParam().request);
    EXPECT_EQ(cell->GetBottomFrameWidth(), GetParam().stored);
    const TCellInfo* below = grid->PeekCell(2, 1);
    ASSERT_EQ(below != nullptr, GetParam().makesCellBelow);
    if (below) {
        EXPECT_EQ(below->GetTopFrameWidth(), GetParam().stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, FrameWidthTest,
                         ::testing::Values(WidthCase{"AboveThreeIsThree", 7, 3, true},
                                           WidthCase{"ZeroIsOneButStillMakesTheCell", 0, 1, true},
                                           WidthCase{"NegativeIsOne", -4, 1, true},
                                           WidthCase{"OneMakesNothing", 1, 1, false},
                                           WidthCase{"TwoIsKept", 2, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellFramesTest, WidthChangesOnlyTheFacingWidthOfTheCellBelow) {
    TCellInfo* below = grid->Cells(2, 1);
    below->SetTopFrameColor(clRed);
    below->SetLeftFrameWidth(2);
    below->SetBackColor(clYellow);
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetBottomFrameWidth(3);
    EXPECT_EQ(below->GetTopFrameWidth(), 3);
    EXPECT_FALSE(below->GetTopFrame());
    EXPECT_EQ(below->GetTopFrameColor(), clRed);
    EXPECT_EQ(below->GetLeftFrameWidth(), 2);
    EXPECT_EQ(below->GetBackColor(), clYellow);
}

// ---- Restore flags ----

// A frame that reached outside the cell asks for its surroundings to be
// repainted once it is removed or narrowed.
struct RestoreCase {
    const char* name;
    std::function<void(TCellInfo&)> before;  // the side as it was
    std::function<void(TCellInfo&)> change;
    std::function<bool(const TCellInfo&)> flag;
    bool expected;
};

class RestoreFlagTest : public CellFramesTest, public ::testing::WithParamInterface<RestoreCase> {};

// Observed inside an update batch: outside one the cell's repaint acts on
// the flag at once and clears it.
TEST_P(RestoreFlagTest, RaisedExactlyWhenAFrameReachingOutsideWentAway) {
    TCellInfo* cell = grid->Cells(1, 1);
    GetParam().before(*cell);
    grid->BeginUpdate();
    GetParam().change(*cell);
    EXPECT_EQ(GetParam().flag(*cell), GetParam().expected);
    grid->EndUpdate();
}

#define RESTORE(Name, Before, Change, Flag, Expected)                                                       \
    RestoreCase {                                                                                           \
#Name, [](TCellInfo &                                                                               \
                  c) { Before; }, [](TCellInfo &                                                            \
                                     c) { c.Change; },                                                      \
                                                    [](const TCellInfo& c) { return c.Get##Flag(); },       \
                                                                                                   Expected \
    }
INSTANTIATE_TEST_SUITE_P(
    Changes, RestoreFlagTest,
    ::testing::Values(
        RESTORE(ThickBottomFrameSwitchedOff, (c.SetBottomFrame(true), c.SetBottomFrameWidth(3)),
                SetBottomFrame(false), BottomLineR, true),
        RESTORE(ThickRightFrameLineSwitchedOff, (c.SetRightFrame(true), c.SetRightFrameWidth(3)),
                SetRightLine(false), RightLineR, true),
        RESTORE(TwoWideFrameSwitchedOff, (c.SetLeftFrame(true), c.SetLeftFrameWidth(2)), SetLeftFrame(false),
                LeftLineR, false),
        RESTORE(ThickWidthWithoutFrameSwitchedOn, c.SetTopFrameWidth(3), SetTopFrame(true), TopLineR, false),
        RESTORE(RightThreeToTwo, c.SetRightFrameWidth(3), SetRightFrameWidth(2), RightLineR, true),
        RESTORE(RightTwoToOne, c.SetRightFrameWidth(2), SetRightFrameWidth(1), RightLineR, false),
        RESTORE(BottomThreeToOne, c.SetBottomFrameWidth(3), SetBottomFrameWidth(1), BottomLineR, true),
        // A width-2 frame already reaches outside on the left and top.
        RESTORE(LeftTwoToOne, c.SetLeftFrameWidth(2), SetLeftFrameWidth(1), LeftLineR, true),
        RESTORE(TopThreeToTwo, c.SetTopFrameWidth(3), SetTopFrameWidth(2), TopLineR, false),
        RESTORE(WideningRaisesNothing, c.SetBottomFrameWidth(1), SetBottomFrameWidth(3), BottomLineR, false)),
    [](const auto& info) { return std::string(info.param.name); });
#undef RESTORE

// Inside an update batch nothing is repainted, so the flag raised by the
// first change must survive a second change that would not raise it.
TEST_F(CellFramesTest, PendingRestoreFlagSurvivesASecondChangeInABatch) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetBottomFrame(true);
    cell->SetBottomFrameWidth(3);
    const int before = cellRepaints();
    grid->BeginUpdate();
    cell->SetBottomFrame(false);
    ASSERT_TRUE(cell->GetBottomLineR());
    cell->SetBottomFrame(true);  // the frame was off: this change alone raises nothing
    EXPECT_TRUE(cell->GetBottomLineR());
    EXPECT_EQ(cellRepaints(), before);
    grid->EndUpdate();
    // The cell's next repaint cleans up around it and clears the flag.
    cell->DrawSelf();
    EXPECT_FALSE(cell->GetBottomLineR());
}

// ---- Merged areas ----

TEST_F(CellFramesTest, RightFrameColourOfAMasterCoversTheWholeRightEdge) {
    TCellInfo* master = mergeByHand(0, 1, 3, 2);
    master->SetRightFrameColor(clRed);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid->PeekCell(row, 2)->GetRightFrameColor(), clRed);
        ASSERT_NE(grid->PeekCell(row, 3), nullptr);
        EXPECT_EQ(grid->PeekCell(row, 3)->GetLeftFrameColor(), clRed);
        // The interior column is not an outer edge on that side.
        EXPECT_EQ(grid->PeekCell(row, 1)->GetRightFrameColor(), row == 0 ? clRed : 0);
    }
    EXPECT_EQ(grid->PeekCell(3, 2), nullptr);
}

TEST_F(CellFramesTest, BottomFrameOfAMasterCoversItsLastRow) {
    TCellInfo* master = mergeByHand(1, 0, 2, 2);
    master->SetBottomFrame(true);
    for (int col = 0; col < 2; ++col) {
        SCOPED_TRACE(col);
        EXPECT_TRUE(grid->PeekCell(2, col)->GetBottomFrame());
        ASSERT_NE(grid->PeekCell(3, col), nullptr);
        EXPECT_TRUE(grid->PeekCell(3, col)->GetTopFrame());
    }
    // A frame across the sheet's last row stops at the edge.
    TCellInfo* last = grid->Cells(3, 3);
    last->SetBottomFrame(true);
    EXPECT_TRUE(last->GetBottomFrame());
}

// ---- Grouped lines ----

// Rows of one group inside the grouped range, in grouped columns: data rows
// read as one block; header and footer rows show their horizontal lines only
// from the group's level rightwards.
struct GroupCase {
    const char* name;
    int rowType, level, expanded, groupLine, col;
    bool top, bottom;
};

class GroupedLineTest : public CellFramesTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupedLineTest, HidesLinesInsideTheGroup) {
    const GroupCase& g = GetParam();
    for (int c = 0; c < grid->GetCols(); ++c) grid->GetColumns(c)->SetGrouped(true);
    grid->SetGroupRowRange(1, 2);
    TRowInfo* info = grid->GroupRowInfo(1);
    info->RowType = g.rowType;
    info->Level = g.level;
    info->Expanded = g.expanded;
    info->GroupLine = g.groupLine;
    const TCellInfo* cell = grid->Cells(1, g.col);
    EXPECT_EQ(cell->GetTopLine(), g.top);
    EXPECT_EQ(cell->GetBottomLine(), g.bottom);
    EXPECT_TRUE(cell->InternalTopLine());
    EXPECT_TRUE(cell->InternalBottomLine());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GroupedLineTest,
    ::testing::Values(GroupCase{"DataRow", 0, 1, 0, 0, 2, false, false},
                      GroupCase{"DataRowRightOfTheGroupLine", 0, 1, 0, 2, 1, false, true},
                      GroupCase{"DataRowLeftOfTheGroupLine", 0, 1, 0, 2, 0, false, false},
                      GroupCase{"ExpandedHeaderAtItsLevel", 1, 2, 1, 0, 1, true, false},
                      GroupCase{"CollapsedHeaderAtItsLevel", 1, 2, 0, 0, 1, true, true},
                      GroupCase{"CollapsedHeaderLeftOfItsLevel", 1, 2, 0, 0, 0, false, false},
                      GroupCase{"HeaderRightOfItsLevel", 1, 2, 1, 0, 2, true, true},
                      GroupCase{"FooterAtItsLevel", 2, 2, 0, 0, 1, false, true},
                      GroupCase{"FooterLeftOfItsLevel", 2, 2, 0, 0, 0, false, false},
                      GroupCase{"FooterRightOfItsLevel", 2, 2, 0, 0, 2, true, true},
                      GroupCase{"GrandFooterIsAFooter", 3, 2, 0, 0, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellFramesTest, GroupingRulesHoldOnlyInGroupedColumnsInsideTheRange) {
    grid->GetColumns(0)->SetGrouped(true);
    grid->SetGroupRowRange(1, 1);
    for (int row = 0; row < 3; ++row) grid->GroupRowInfo(row)->RowType = 0;
    EXPECT_FALSE(grid->Cells(1, 0)->GetTopLine());
    EXPECT_TRUE(grid->Cells(1, 1)->GetTopLine());  // column not grouped
    EXPECT_TRUE(grid->Cells(2, 0)->GetTopLine());  // row outside the range
    // The stored flag still decides where the rules let it.
    grid->Cells(2, 0)->SetTopLine(false);
    EXPECT_FALSE(grid->Cells(2, 0)->GetTopLine());
}

}  // namespace
}  // namespace kiv
