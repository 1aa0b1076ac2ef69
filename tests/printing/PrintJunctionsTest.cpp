// Where printed frame lines meet: the crossing rule at paper scales (a
// table), the line ends of a cell against the drawn block, LineTo's square
// caps at 96 and 150 dpi, the neighbour cells and the 3-D neighbour tests,
// and GetDrawRect's placement.
#include <gtest/gtest.h>

#include "tests/printing/PrintCellFixture.h"

namespace kiv {
namespace {

using test::Scale150;
using test::Scale96;

// ---- The crossing rule ----

// Four arm values (left, up, right, down) at a line scale, and the offset
// of the four rules: Cross_LeftOff asks the left arm, Cross_RightOff the
// right one, Cross_TopOff the up arm, Cross_BottomOff the down arm.
struct CrossCase {
    const char* name;
    int left, up, right, down;
    double scale;
    int leftOff, rightOff, topOff, bottomOff;
};

class PrintCrossTest : public ::testing::TestWithParam<CrossCase> {};

TEST_P(PrintCrossTest, OffsetOfEachRule) {
    const CrossCase& c = GetParam();
    auto off = [&](TCrossArm Arm) {
        return TFrameOffsets::CrossValues(Arm, c.left, c.up, c.right, c.down, c.scale);
    };
    EXPECT_EQ(off(TCrossArm::Left), c.leftOff);
    EXPECT_EQ(off(TCrossArm::Right), c.rightOff);
    EXPECT_EQ(off(TCrossArm::Up), c.topOff);
    EXPECT_EQ(off(TCrossArm::Down), c.bottomOff);
}

INSTANTIATE_TEST_SUITE_P(
    Paper, PrintCrossTest,
    ::testing::Values(
        // The left arm wins a tie of plain lines and runs on; the others stop
        // against a one-pixel crossing.
        CrossCase{"FourPlainLinesAtScaleOne", 0, 0, 0, 0, 1.0, 0, 1, -1, 1},
        // A horizontal frame of width 3 beats the vertical grid line, which
        // stops 2 short above and starts 2 later below.
        CrossCase{"WidthThreeFrameBeatsAGridLine", 3, 0, 0, 0, 1.0, 0, 1, -2, 2},
        CrossCase{"WidthThreeVerticalFrameRunsOn", 0, 3, 0, 3, 1.0, -2, 2, 0, 1},
        // On paper four times finer the plain crossing line is 4 pixels wide.
        CrossCase{"PlainLinesAtScaleFour", 0, 0, 0, 0, 4.0, 1, 2, -3, 2},
        CrossCase{"FrameScalesWithTheLine", 0, 2, 0, 0, 3.0, -4, 3, 1, 2},
        // Outside the drawn block: the right arm wins and starts at the
        // corner instead of one pixel in.
        CrossCase{"OutsideArmsNeverWin", -2, -2, 0, 0, 1.0, -1, 0, -1, 1},
        // Nothing crosses: the no-crossing values.
        CrossCase{"NoCrossingLine", 0, -1, 0, -1, 1.0, 0, 1, -1, 1},
        CrossCase{"AllOutside", -2, -2, -2, -2, 2.0, 0, 1, -1, 1},
        // A width from a file or handler is bounded before it becomes pixels.
        CrossCase{"HugeWidthIsBounded", 0, 1000000, 0, 0, 1000.0, -32769, 32768, 499, 500}),
    [](const ::testing::TestParamInfo<CrossCase>& Info) { return std::string(Info.param.name); });

class PrintJunctionsTest : public test::PrintCellTest {};

TEST_F(PrintJunctionsTest, LineEndsReadTheCellsAroundTheCornerWithinTheDrawnBlock) {
    grid->Cells(1, 1)->SetTopFrame(true);
    grid->Cells(1, 1)->SetTopFrameWidth(3);
    wholeBlock();
    // The own top frame wins at the top-left corner and keeps its start; the
    // own left grid line starts below the 3-pixel frame.
    EXPECT_EQ(print->TopLine_LeftOff(1, 1, nullptr), 0);
    EXPECT_EQ(print->LeftLine_TopOff(1, 1, nullptr), 2);
    EXPECT_EQ(print->RightLine_TopOff(1, 1, nullptr), 2);
    // The plain bottom-left corner.
    EXPECT_EQ(print->BottomLine_LeftOff(1, 1, nullptr), 1);
    EXPECT_EQ(print->LeftLine_BottomOff(1, 1, nullptr), -1);
    // A block starting at (2, 2): cell (2, 2)'s top-left corner has its
    // left and up arms outside, so its top line starts at the corner.
    EXPECT_EQ(print->TopLine_LeftOff(2, 2, nullptr), 1);
    print->SetDrawnBlock(TRect{2, 2, 3, 3});
    EXPECT_EQ(print->TopLine_LeftOff(2, 2, nullptr), 0);
}

TEST_F(PrintJunctionsTest, TheComponentRuleTakesItsLineScale) {
    const TFrameArm plain{true, false, 1};
    const TFrameArm arms[4] = {plain, plain, plain, plain};
    EXPECT_EQ(print->Cross_LeftOff(arms), 0);
    EXPECT_EQ(print->Cross_RightOff(arms), 1);
    EXPECT_EQ(print->Cross_TopOff(arms), -1);
    EXPECT_EQ(print->Cross_BottomOff(arms), 1);
    const TFrameArm outside[4] = {OutsideArm, OutsideArm, plain, plain};
    EXPECT_EQ(print->Cross_RightOff(outside), 0);
}

// ---- LineTo ----

TEST_F(PrintJunctionsTest, LineToPullsTheSquareCapsIn) {
    struct Case {
        const char* name;
        int penWidth;
        double scale;
        int x, y1, y2;                 // page-relative points
        int left, right, top, bottom;  // the painted pixels, inclusive
    };
    const Case cases[] = {
        // 12..49 and 11..49 before the caps: both cover 10..50.
        {"4-pixel pen", 4, Scale96, 20, 10, 50, 18, 21, 10, 50},
        {"3-pixel pen", 3, Scale96, 20, 10, 50, 19, 21, 10, 50},
        {"1-pixel pen", 1, Scale96, 20, 10, 50, 20, 20, 10, 50},
        // 150 dpi: a 2-pixel pen is 3 device pixels; the ends are mapped
        // like every cell edge (31.25 -> 31, 15.6 -> 16, 78.1 -> 78).
        {"150 dpi", 2, Scale150, 20, 10, 50, 30, 32, 16, 78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        white();
        canvas()->GetPen()->SetColor(clBlack);
        canvas()->GetPen()->SetWidth(c.penWidth);
        print->LineTo(canvas(), {c.x, c.y1}, {c.x, c.y2}, 1, 0, 0, c.scale, c.scale, 0, 0, 0, 0);
        EXPECT_EQ(px(c.left, c.top), clBlack);
        EXPECT_EQ(px(c.right, c.bottom), clBlack);
        EXPECT_EQ(px(c.left - 1, c.top), clWhite);
        EXPECT_EQ(px(c.right + 1, c.top), clWhite);
        EXPECT_EQ(px(c.left, c.top - 1), clWhite);
        EXPECT_EQ(px(c.left, c.bottom + 1), clWhite);
    }
}

TEST_F(PrintJunctionsTest, LineToMovesEndsByDevicePixelsAndKeepsDashes) {
    canvas()->GetPen()->SetColor(clRed);
    canvas()->GetPen()->SetWidth(1);
    // A top side from x 10 to 40, its left end 2 pixels on, its right 1 back.
    print->LineTo(canvas(), {10, 5}, {40, 5}, 2, 100, 100, 1.0, 1.0, 2, 0, -1, 0);
    EXPECT_EQ(px(111, 105), clWhite);
    EXPECT_EQ(px(112, 105), clRed);
    EXPECT_EQ(px(139, 105), clRed);
    EXPECT_EQ(px(140, 105), clWhite);
    // A dashed pen leaves gaps along the line.
    canvas()->GetPen()->SetStyle(psDash);
    canvas()->GetPen()->SetColor(clBlue);
    print->LineTo(canvas(), {10, 50}, {100, 50}, 2, 0, 0, 1.0, 1.0, 0, 0, 0, 0);
    const int blue = count(TRect{10, 50, 100, 51}, clBlue);
    EXPECT_GT(blue, 20);
    EXPECT_LT(blue, 90);
    // A clear pen draws nothing.
    canvas()->GetPen()->SetStyle(psClear);
    print->LineTo(canvas(), {10, 70}, {100, 70}, 2, 0, 0, 1.0, 1.0, 0, 0, 0, 0);
    EXPECT_EQ(count(TRect{0, 69, 200, 72}, clWhite), 600);
}

// ---- Neighbours ----

TEST_F(PrintJunctionsTest, NeighbourCellsStopAtTheSheetsEdges) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) grid->Cells(r, c);
    EXPECT_EQ(print->GetRightCell(grid->Cells(2, 3)), nullptr);
    EXPECT_EQ(print->GetRightCell(2, 3), nullptr);
    EXPECT_EQ(print->GetRightCell(2, 2), grid->PeekCell(2, 3));
    EXPECT_EQ(print->GetTopCell(grid->Cells(0, 2)), nullptr);
    EXPECT_EQ(print->GetTopCell(1, 2), grid->PeekCell(0, 2));
    EXPECT_EQ(print->GetLeftCell(1, 0), nullptr);
    EXPECT_EQ(print->GetLeftCell(1, 1), grid->PeekCell(1, 0));
    EXPECT_EQ(print->GetBottomCell(3, 1), nullptr);
    EXPECT_EQ(print->GetBottomCell(2, 1), grid->PeekCell(3, 1));
    // A master three columns wide reaching the last column has nothing to
    // its right (the index would wrap into the next row); one that does not
    // reach it has the cell past its span.
    grid->MergeCells(1, 1, 1, 3);
    EXPECT_EQ(print->GetRightCell(grid->PeekCell(1, 1)), nullptr);
    grid->MergeCells(2, 0, 3, 2);
    EXPECT_EQ(print->GetRightCell(grid->PeekCell(2, 0)), grid->PeekCell(2, 3));
    EXPECT_EQ(print->GetBottomCell(grid->PeekCell(2, 0)), nullptr);
    EXPECT_EQ(print->GetRowByIndex(9), 2);
    EXPECT_EQ(print->GetColByIndex(9), 1);
    EXPECT_EQ(print->GetRowByIndex(-1), -1);
    EXPECT_EQ(print->GetCell(-1), nullptr);
}

TEST_F(PrintJunctionsTest, PrecedingThreeDimensionalNeighbours) {
    EXPECT_FALSE(print->PrecedingRow3D(0, 1));
    EXPECT_FALSE(print->PrecedingCol3D(1, 0));
    EXPECT_FALSE(print->PrecedingRow3D(1, 1));  // no cell object above
    grid->Cells(0, 1)->SetCtl3D(true);
    EXPECT_TRUE(print->PrecedingRow3D(1, 1));
    EXPECT_FALSE(print->PrecedingCol3D(1, 1));
    // A covered cell answers with its master's look.
    grid->Cells(1, 2)->SetCtl3D(true);
    grid->MergeCells(1, 2, 2, 2);
    EXPECT_TRUE(print->PrecedingRow3D(3, 2));
    // The application's override wins, for objects and empty positions.
    grid->OnGetCellData = [](TObject*, int Row, int Col, TCellData* Data) {
        if (Row == 0 && Col == 1) Data->SetCtl3D(false);
        if (Row == 2 && Col == 0) Data->SetCtl3D(true);
    };
    EXPECT_FALSE(print->PrecedingRow3D(1, 1));
    EXPECT_TRUE(print->PrecedingCol3D(2, 1));
}

// ---- Placement ----

TEST_F(PrintJunctionsTest, GetDrawRectPlacesABox) {
    struct Case {
        const char* name;
        TRect r;
        int w, h;
        TAlignment hor;
        TVerAlignment ver;
        TRect expected;
    };
    const Case cases[] = {
        {"larger box centred starts at the edge",
         {0, 0, 4, 4},
         10,
         10,
         taCenter,
         TVerAlignment::vtaCenter,
         {0, 0, 10, 10}},
        {"centred", {0, 0, 20, 30}, 10, 10, taCenter, TVerAlignment::vtaCenter, {5, 10, 15, 20}},
        {"right and bottom",
         {0, 0, 20, 30},
         10,
         10,
         taRightJustify,
         TVerAlignment::vtaBottom,
         {10, 20, 20, 30}},
        {"left and top", {3, 4, 20, 30}, 10, 10, taLeftJustify, TVerAlignment::vtaTop, {3, 4, 13, 14}},
        {"right of a larger box sticks out left",
         {0, 0, 4, 4},
         10,
         10,
         taRightJustify,
         TVerAlignment::vtaTop,
         {-6, 0, 4, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TKivPrint::GetDrawRect(c.r, c.w, c.h, c.hor, c.ver), c.expected);
    }
}

}  // namespace
}  // namespace kiv
