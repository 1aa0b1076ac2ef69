// The grid's side of cell borders: one side of a position resolved through
// merges, the OnGetCellData override and the cell, and the offsets of a
// cell's line ends where its borders meet its neighbours'.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class KivGridFramesTest : public test::GridTest<> {
protected:
    // A merged area made by hand (the merge commands have tests of their own).
    void mergeByHand(int row, int col, int rows, int cols) {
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
    }
};

// ---- Resolution of one side ----

TEST_F(KivGridFramesTest, EmptyPositionAnswersTheDefaults) {
    EXPECT_FALSE(grid->CellLeftFrame(1, 1, nullptr));
    EXPECT_EQ(grid->CellTopFrameWidth(1, 1, nullptr), 1);
    EXPECT_TRUE(grid->CellRightLine(1, 1, nullptr));
    EXPECT_TRUE(grid->CellBottomLine(1, 1, nullptr));
    EXPECT_EQ(grid->PeekCell(1, 1), nullptr);
}

TEST_F(KivGridFramesTest, CellValuesWithoutAHandler) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetRightFrame(true);
    cell->SetRightFrameWidth(3);
    cell->SetTopLine(false);
    EXPECT_TRUE(grid->CellRightFrame(1, 1, nullptr));
    EXPECT_EQ(grid->CellRightFrameWidth(1, 1, nullptr), 3);
    EXPECT_FALSE(grid->CellTopLine(1, 1, nullptr));
    // The halves across the edges answer the same.
    EXPECT_TRUE(grid->CellLeftFrame(1, 2, nullptr));
    EXPECT_FALSE(grid->CellBottomLine(0, 1, nullptr));
}

TEST_F(KivGridFramesTest, HandlerOverridesOnlyTheMembersItAssigns) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetRightFrameWidth(2);
    cell->SetLeftFrame(true);
    std::vector<const TCellData*> records;
    grid->OnGetCellData = [&](TObject* sender, int, int, TCellData* data) {
        EXPECT_EQ(sender, grid.get());
        // Every query starts from a cleared record.
        EXPECT_FALSE(data->AnyAssigned());
        records.push_back(data);
        data->SetLeftFrameWidth(3);
    };
    EXPECT_EQ(grid->CellLeftFrameWidth(1, 1, nullptr), 3);
    EXPECT_EQ(grid->CellRightFrameWidth(1, 1, nullptr), 2);
    EXPECT_TRUE(grid->CellLeftFrame(1, 1, nullptr));
    TCellData own;
    EXPECT_EQ(grid->CellLeftFrameWidth(1, 1, &own), 3);
    ASSERT_EQ(records.size(), 4u);
    // Without a record of the caller's, the grid's third record is filled,
    // so neither the paint record nor the display record is disturbed.
    EXPECT_EQ(records[0], grid->GetCellData(2));
    EXPECT_EQ(records[3], &own);
}

TEST_F(KivGridFramesTest, HandlerCanSwitchALineOffAndAFrameOn) {
    grid->OnGetCellData = [](TObject*, int row, int col, TCellData* data) {
        if (row == 2 && col == 3) {
            data->SetBottomLine(false);
            data->SetTopFrame(true);
        }
    };
    EXPECT_FALSE(grid->CellBottomLine(2, 3, nullptr));
    EXPECT_TRUE(grid->CellTopFrame(2, 3, nullptr));
    EXPECT_TRUE(grid->CellBottomLine(2, 2, nullptr));
}

TEST_F(KivGridFramesTest, LinesInsideAMergedAreaAreNeverDrawn) {
    mergeByHand(0, 1, 2, 2);  // rows 0..1, columns 1..2
    int asked = 0;
    grid->OnGetCellData = [&](TObject*, int, int, TCellData* data) {
        ++asked;
        data->SetBottomLine(true);
    };
    grid->Cells(1, 1)->SetBottomLine(false);
    EXPECT_FALSE(grid->CellBottomLine(0, 1, nullptr));  // top row of the area: an inner line
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(grid->CellRightLine(0, 1, nullptr));
    EXPECT_FALSE(grid->CellLeftLine(1, 2, nullptr));
    EXPECT_TRUE(grid->CellRightLine(1, 2, nullptr));
    EXPECT_TRUE(grid->CellBottomLine(1, 1, nullptr));  // the override holds on the outer edge
    grid->OnGetCellData = nullptr;
    EXPECT_FALSE(grid->CellBottomLine(1, 1, nullptr));
    // Frames have no such test.
    grid->Cells(0, 1)->CheckNil();
    grid->Cells(0, 1)->PeekRecord()->Set(CellRecBits::BottomFrame, 1);
    EXPECT_TRUE(grid->CellBottomFrame(0, 1, nullptr));
}

TEST_F(KivGridFramesTest, AllFourSidesAnswerAsTheTwelveQueries) {
    // A merged area (rows 1..2, columns 1..2) with a frame on its outer
    // edge, a cell with its own frames and lines, and empty positions.
    mergeByHand(1, 1, 2, 2);
    grid->Cells(1, 1)->SetLeftFrame(true);
    grid->Cells(1, 1)->SetLeftFrameWidth(2);
    grid->Cells(2, 2)->SetBottomFrame(true);
    grid->Cells(0, 3)->SetTopLine(false);
    grid->Cells(0, 3)->SetRightFrame(true);
    grid->Cells(0, 3)->SetRightFrameWidth(3);
    struct Case {
        const char* name;
        std::function<void(TObject*, int, int, TCellData*)> handler;
    };
    const Case cases[] = {
        {"no handler", nullptr},
        {"handler that overrides some positions",
         [](TObject*, int row, int col, TCellData* data) {
             if (row == 2 && col == 1) data->SetBottomLine(false);  // on the merge's outer edge
             if (row == 1 && col == 2) data->SetLeftLine(true);     // inside the merge: no effect
             if (row == 3 && col == 0) data->SetTopFrame(true), data->SetTopFrameWidth(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, int>> asked;
        grid->OnGetCellData = nullptr;
        if (c.handler)
            grid->OnGetCellData = [&](TObject* sender, int row, int col, TCellData* data) {
                asked.emplace_back(row, col);
                c.handler(sender, row, col, data);
            };
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                SCOPED_TRACE(testing::Message() << "position " << row << "," << col);
                asked.clear();
                const TFrameArm one[4] = {
                    {grid->CellLeftLine(row, col, nullptr), grid->CellLeftFrame(row, col, nullptr),
                     grid->CellLeftFrameWidth(row, col, nullptr)},
                    {grid->CellTopLine(row, col, nullptr), grid->CellTopFrame(row, col, nullptr),
                     grid->CellTopFrameWidth(row, col, nullptr)},
                    {grid->CellRightLine(row, col, nullptr), grid->CellRightFrame(row, col, nullptr),
                     grid->CellRightFrameWidth(row, col, nullptr)},
                    {grid->CellBottomLine(row, col, nullptr), grid->CellBottomFrame(row, col, nullptr),
                     grid->CellBottomFrameWidth(row, col, nullptr)},
                };
                const auto askedByQueries = asked;
                asked.clear();
                TFrameArm all[4];
                grid->CellSides(row, col, nullptr, all);
                for (int i = 0; i < 4; ++i) {
                    SCOPED_TRACE(testing::Message() << "side " << i);
                    EXPECT_EQ(all[i].Line, one[i].Line);
                    EXPECT_EQ(all[i].Frame, one[i].Frame);
                    EXPECT_EQ(all[i].Width, one[i].Width);
                }
                // The handler is asked just as often.
                EXPECT_EQ(asked, askedByQueries);
            }
    }
    // The fixture's own values come through.
    grid->OnGetCellData = nullptr;
    TFrameArm sides[4];
    grid->CellSides(1, 2, nullptr, sides);
    EXPECT_FALSE(sides[0].Line);  // inside the merge
    EXPECT_TRUE(sides[2].Line);
    grid->CellSides(0, 3, nullptr, sides);
    EXPECT_FALSE(sides[1].Line);
    EXPECT_TRUE(sides[2].Frame);
    EXPECT_EQ(sides[2].Width, 3);
}

// ---- Line ends ----

struct EndCase {
    const char* name;
    int row, col;
    std::function<void(TKivGrid&)> setup;
    // LeftLine_TopOff, LeftLine_BottomOff, RightLine_TopOff, RightLine_BottomOff,
    // TopLine_LeftOff, TopLine_RightOff, BottomLine_LeftOff, BottomLine_RightOff
    int expected[8];
};

class LineEndTest : public KivGridFramesTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LineEndTest, OffsetsOfTheEightEnds) {
    const EndCase& c = GetParam();
    c.setup(*grid);
    const int r = c.row, k = c.col;
    TKivGrid& g = *grid;
    const int actual[8] = {
        g.LeftLine_TopOff(r, k, nullptr),    g.LeftLine_BottomOff(r, k, nullptr),
        g.RightLine_TopOff(r, k, nullptr),   g.RightLine_BottomOff(r, k, nullptr),
        g.TopLine_LeftOff(r, k, nullptr),    g.TopLine_RightOff(r, k, nullptr),
        g.BottomLine_LeftOff(r, k, nullptr), g.BottomLine_RightOff(r, k, nullptr),
    };
    const char* names[8] = {"LeftLine_TopOff",     "LeftLine_BottomOff", "RightLine_TopOff",
                            "RightLine_BottomOff", "TopLine_LeftOff",    "TopLine_RightOff",
                            "BottomLine_LeftOff",  "BottomLine_RightOff"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(actual[i], c.expected[i]) << names[i];
}

INSTANTIATE_TEST_SUITE_P(Corners, LineEndTest,
                         ::testing::Values(
                             // Plain lines: horizontal lines run through their right-hand corners
                             // and start a pixel on at the left; vertical lines stop a pixel short
                             // at the bottom and start a pixel on at the top.
                             EndCase{"PlainSheet", 1, 1, [](TKivGrid&) {}, {1, -1, 1, -1, 1, 0, 1, 0}},
                             // The left neighbour's top frame and the upper neighbour's left
                             // frame, 3 wide, meet at the cell's top-left corner: both of the
                             // cell's own plain lines start 2 pixels past it.
                             EndCase{"ThickFramesOfNeighboursMeetAtTopLeft",
                                     1,
                                     1,
                                     [](TKivGrid& g) {
                                         g.Cells(1, 0)->SetTopFrame(true);
                                         g.Cells(1, 0)->SetTopFrameWidth(3);
                                         g.Cells(0, 1)->SetLeftFrame(true);
                                         g.Cells(0, 1)->SetLeftFrameWidth(3);
                                     },
                                     {2, -1, 1, -1, 2, 0, 1, 0}},
                             // The cell's own thick bottom frame runs through both lower corners;
                             // its vertical lines stop 2 pixels above it.
                             EndCase{"OwnThickBottomFrame",
                                     1,
                                     1,
                                     [](TKivGrid& g) {
                                         g.Cells(1, 1)->SetBottomFrame(true);
                                         g.Cells(1, 1)->SetBottomFrameWidth(3);
                                     },
                                     {1, -2, 1, -2, 1, 0, 0, 0}},
                             // The last column: nothing lies to the right of the bottom-right corner.
                             EndCase{"BottomFrameInTheLastColumn",
                                     1,
                                     3,
                                     [](TKivGrid& g) { g.Cells(1, 3)->SetBottomFrame(true); },
                                     {1, -1, 1, -1, 1, 0, 0, 0}},
                             // The last row and column: the arms outside the sheet count less than
                             // any line, so the ends move as on a plain sheet.
                             EndCase{"CornerOfTheSheet", 3, 3, [](TKivGrid&) {}, {1, -1, 1, -1, 1, 0, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KivGridFramesTest, OwnArmsTakeTheCallersRecordAndNeighboursTheWorkingOne) {
    TCellData paint;
    int withCallers = 0, withWorking = 0;
    grid->OnGetCellData = [&](TObject*, int row, int col, TCellData* data) {
        if (data == &paint) {
            EXPECT_TRUE(row == 1 && col == 1);
            ++withCallers;
            data->SetBottomFrame(true);
            data->SetBottomFrameWidth(3);
        } else {
            EXPECT_EQ(data, grid->GetCellData(2));
            ++withWorking;
        }
    };
    // Three queries per arm: two arms are the cell's own, two its neighbours'.
    EXPECT_EQ(grid->RightLine_BottomOff(1, 1, &paint), -2);
    EXPECT_EQ(withCallers, 6);
    EXPECT_EQ(withWorking, 6);
    // Without the caller's record the override is not there.
    EXPECT_EQ(grid->RightLine_BottomOff(1, 1, nullptr), -1);
}

TEST_F(KivGridFramesTest, CrossFunctionsReduceTheirArms) {
    // Plain lines everywhere.
    EXPECT_EQ(TCustomKivGrid::Cross_LeftOff(true, false, 1, true, false, 1, true, false, 1, true, false, 1),
              0);
    EXPECT_EQ(TCustomKivGrid::Cross_TopOff(true, false, 1, true, false, 1, true, false, 1, true, false, 1),
              -1);
    EXPECT_EQ(TCustomKivGrid::Cross_RightOff(true, false, 1, true, false, 1, true, false, 1, true, false, 1),
              1);
    EXPECT_EQ(TCustomKivGrid::Cross_BottomOff(true, false, 1, true, false, 1, true, false, 1, true, false, 1),
              1);
    // A 3-wide frame on the up arm stops the horizontal arms 2 short but not
    // the down arm, whose perpendicular arms are left and right.
    EXPECT_EQ(TCustomKivGrid::Cross_BottomOff(true, false, 1, true, true, 3, true, false, 1, true, false, 1),
              1);
    EXPECT_EQ(TCustomKivGrid::Cross_LeftOff(true, false, 1, true, true, 3, true, false, 1, true, false, 1),
              -2);
    // Outside the sheet: the line flag is off and the width -2.
    EXPECT_EQ(TCustomKivGrid::Cross_TopOff(true, true, 1, true, false, 1, false, false, -2, true, false, 1),
              -1);
}

}  // namespace
}  // namespace kiv
