// Border painting read back pixel by pixel on small grids: the line painter's
// pen rules (square caps, pulled-in ends, dashes on white), plain crossings,
// thick frames meeting plain lines, switched-off lines, merged areas and
// printing colours.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "grid/KivGrid.h"
#include "model/CellData.h"
#include "model/CellInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

constexpr int CellW = 20, CellH = 20;

// ---- The line painter alone ----

class LinePainterTest : public test::WindowsTest {
protected:
    void SetUp() override {
        test::WindowsTest::SetUp();
        grid = std::make_unique<TKivGrid>(nullptr);
        canvas().GetBrush()->SetColor(clBlue);
        canvas().FillRect(TRect{0, 0, 40, 40});
    }
    void TearDown() override {
        grid.reset();
        test::WindowsTest::TearDown();
    }
    TCanvas& canvas() { return *bitmap.Canvas(); }
    // The first and last pixel of colour C along column X (rows 0..39).
    std::pair<int, int> columnSpan(int X, TColor C) {
        int first = -1, last = -1;
        for (int y = 0; y < 40; ++y)
            if (canvas().GetPixel(X, y) == C) {
                if (first < 0) first = y;
                last = y;
            }
        return {first, last};
    }
    std::unique_ptr<TKivGrid> grid;
    TBitmap bitmap{40, 40};
};

TEST_F(LinePainterTest, WideLinesCoverTheirEndsAndNoMore) {
    struct Case {
        const char* name;
        int width;
        int leftmost, rightmost;  // the columns the vertical line at x = 20 covers
    };
    for (const Case& c : {Case{"one", 1, 20, 20}, Case{"two", 2, 19, 20}, Case{"three", 3, 19, 21}}) {
        SCOPED_TRACE(c.name);
        canvas().FillRect(TRect{0, 0, 40, 40});
        canvas().GetPen()->SetColor(clRed);
        canvas().GetPen()->SetWidth(c.width);
        canvas().GetPen()->SetStyle(psSolid);
        grid->LineTo(&canvas(), TPoint{20, 10}, TPoint{20, 30}, 1);
        for (int x = c.leftmost; x <= c.rightmost; ++x)
            EXPECT_EQ(columnSpan(x, clRed), std::make_pair(10, 30));
        EXPECT_EQ(canvas().GetPixel(c.leftmost - 1, 20), clBlue);
        EXPECT_EQ(canvas().GetPixel(c.rightmost + 1, 20), clBlue);
        // The canvas pen is left as it was.
        EXPECT_EQ(canvas().GetPen()->GetWidth(), c.width);
        EXPECT_EQ(canvas().GetPen()->GetColor(), clRed);
    }
}

// Solid lines along an axis are filled rather than stroked; the pixels are
// those of the square-capped pen they stand for, in every direction and
// width, and a mixing pen mode still mixes.
TEST_F(LinePainterTest, SolidLinesPaintWhatTheSquareCappedPenPaints) {
    struct Case {
        const char* name;
        TPoint a, b;
        int kind, width;
        TPenMode mode;
    };
    const Case cases[] = {
        {"left side, width 1", {20, 10}, {20, 30}, 1, 1, pmCopy},
        {"top side, width 2", {8, 12}, {30, 12}, 2, 2, pmCopy},
        {"right side upwards, width 3", {25, 30}, {25, 6}, 3, 3, pmCopy},
        {"bottom side leftwards, width 4", {33, 20}, {5, 20}, 4, 4, pmCopy},
        {"a single point", {15, 15}, {15, 15}, 0, 2, pmCopy},
        {"exclusive or", {6, 18}, {34, 18}, 2, 3, pmXor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas().GetBrush()->SetColor(clBlue);
        canvas().FillRect(TRect{0, 0, 40, 40});
        canvas().GetPen()->SetColor(clRed);
        canvas().GetPen()->SetWidth(c.width);
        canvas().GetPen()->SetStyle(psSolid);
        canvas().GetPen()->SetMode(c.mode);
        grid->LineTo(&canvas(), c.a, c.b, c.kind);

        // The same line with the pen itself, ends pulled in as the painter does.
        TBitmap expected{40, 40};
        TCanvas& e = *expected.Canvas();
        e.GetBrush()->SetColor(clBlue);
        e.FillRect(TRect{0, 0, 40, 40});
        e.GetPen()->SetMode(c.mode);
        e.RequiredState();
        TPoint a = c.a, b = c.b;
        if (c.width > 1 && c.kind >= 1) {
            const bool vertical = c.kind == 1 || c.kind == 3;
            (vertical ? a.Y : a.X) += c.width / 2;
            (vertical ? b.Y : b.X) -= c.width % 2 ? c.width / 2 : c.width / 2 - 1;
        }
        HPEN pen =
            ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_SOLID, c.width, TLogBrush{BS_SOLID, clRed});
        HGDIOBJ old = SelectObject(&e, pen);
        MoveToEx(&e, a.X, a.Y, nullptr);
        LineTo(&e, b.X, b.Y);
        SelectObject(&e, old);
        DeleteObject(pen);

        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) differing += canvas().GetPixel(x, y) != e.GetPixel(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_NE(canvas().GetPixel(c.b.X, c.b.Y), clBlue);
        EXPECT_EQ(canvas().GetPenPos(), e.GetPenPos());
    }
}

TEST_F(LinePainterTest, DashedLineShowsWhiteInItsGaps) {
    canvas().GetPen()->SetColor(clRed);
    canvas().GetPen()->SetStyle(psDot);
    grid->LineTo(&canvas(), TPoint{20, 10}, TPoint{20, 30}, 1);
    int red = 0, white = 0;
    for (int y = 10; y <= 30; ++y) {
        const TColor p = canvas().GetPixel(20, y);
        red += p == clRed;
        white += p == clWhite;
        EXPECT_TRUE(p == clRed || p == clWhite) << y;
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(white, 0);
    EXPECT_EQ(canvas().GetPixel(20, 9), clBlue);
    EXPECT_EQ(canvas().GetPixel(20, 31), clBlue);
    EXPECT_EQ(canvas().GetPixel(21, 20), clBlue);
}

TEST_F(LinePainterTest, ClearStyleDrawsNothing) {
    canvas().GetPen()->SetColor(clRed);
    canvas().GetPen()->SetStyle(psClear);
    grid->LineTo(&canvas(), TPoint{20, 10}, TPoint{20, 30}, 1);
    EXPECT_EQ(columnSpan(20, clRed), std::make_pair(-1, -1));
}

// ---- Borders of a painted grid ----

class BordersTest : public test::WindowsTest {
protected:
    void SetUp() override {
        test::WindowsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        grid = std::make_unique<TKivGrid>(nullptr);
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 380, 280);
        form->Show();
        test::WindowsTest::Pump();
        ASSERT_TRUE(grid->HandleAllocated());
        for (int c = 0; c < grid->GetCols(); ++c) grid->SetColWidth(c, CellW);
        for (int r = 0; r < grid->GetRows(); ++r) grid->SetRowHeight(r, CellH);
    }
    void TearDown() override {
        grid.reset();
        form.reset();
        test::WindowsTest::TearDown();
    }

    TCanvas* screen() { return grid->GetCanvas(); }
    // The whole grid painted onto its own canvas, in the pipeline's order.
    void paintAll() { grid->DrawTo(screen(), 0, 0, false); }
    TColor px(int X, int Y) { return screen()->GetPixel(X, Y); }
    // The top-left corner of a cell: where its left and top lines meet.
    TPoint corner(int Row, int Col) const {
        const TRect r = grid->GetCellRect(Row, Col);
        return TPoint{r.Left, r.Top};
    }

    std::unique_ptr<TForm> form;
    std::unique_ptr<TKivGrid> grid;
};

TEST_F(BordersTest, PlainCrossingIsOnePixelLinesInLineColour) {
    paintAll();
    const TPoint p = corner(2, 2);
    const TColor line = grid->GetLineColor();
    for (int d = -5; d <= 5; ++d) {
        EXPECT_EQ(px(p.X + d, p.Y), line) << d;
        EXPECT_EQ(px(p.X, p.Y + d), line) << d;
    }
    // One pixel wide: the pixels beside the lines are the cells' white.
    EXPECT_EQ(px(p.X - 1, p.Y - 5), clWhite);
    EXPECT_EQ(px(p.X + 1, p.Y + 5), clWhite);
    EXPECT_EQ(px(p.X + 5, p.Y - 1), clWhite);
    EXPECT_EQ(px(p.X - 5, p.Y + 1), clWhite);
    // The right and bottom lines lie on the first column and row of the next cell.
    const TRect r = grid->GetCellRect(1, 1);
    EXPECT_EQ(r.Right, grid->GetCellRect(1, 2).Left);
    EXPECT_EQ(px(r.Right, r.Top + 5), line);
    EXPECT_EQ(px(r.Left + 5, r.Bottom), line);
}

TEST_F(BordersTest, ThreePixelFrameRunsThroughAOnePixelCrossing) {
    TCellInfo* cell = grid->Cells(2, 2);
    cell->SetTopFrame(true);
    cell->SetTopFrameWidth(3);
    cell->SetTopFrameColor(clRed);
    paintAll();
    const TPoint p = corner(2, 2);
    const TColor line = grid->GetLineColor();
    // The frame: three rows centred on the line, from the corner to the next one.
    for (int y = p.Y - 1; y <= p.Y + 1; ++y) {
        EXPECT_EQ(px(p.X, y), clRed) << y;
        EXPECT_EQ(px(p.X + CellW / 2, y), clRed) << y;
        EXPECT_EQ(px(p.X + CellW, y), clRed) << y;
    }
    EXPECT_EQ(px(p.X + CellW / 2, p.Y - 2), clWhite);
    EXPECT_EQ(px(p.X + CellW / 2, p.Y + 2), clWhite);
    // The plain line coming from the left stops one pixel short of the frame.
    EXPECT_EQ(px(p.X - 1, p.Y), line);
    EXPECT_EQ(px(p.X - 5, p.Y), line);
    // The vertical lines stop two pixels short of the frame's middle: the
    // lower one starts below the frame, the upper one ends above it.
    EXPECT_EQ(px(p.X, p.Y + 2), line);
    EXPECT_EQ(px(p.X, p.Y - 2), line);
    EXPECT_EQ(px(p.X, p.Y - 5), line);
}

TEST_F(BordersTest, ThickFramesMeetingAtACornerRepairTheCornerPixel) {
    // The left neighbour's top frame and the upper neighbour's left frame are
    // 3 pixels wide; the cell's own lines are plain and start 2 pixels past
    // the corner, and the corner pixel is copied diagonally inwards.
    grid->Cells(2, 1)->SetTopFrame(true);
    grid->Cells(2, 1)->SetTopFrameWidth(3);
    grid->Cells(2, 1)->SetTopFrameColor(clRed);
    grid->Cells(1, 2)->SetLeftFrame(true);
    grid->Cells(1, 2)->SetLeftFrameWidth(3);
    grid->Cells(1, 2)->SetLeftFrameColor(clRed);
    TCellInfo* cell = grid->Cells(2, 2);
    EXPECT_EQ(grid->TopLine_LeftOff(2, 2, nullptr), 2);
    EXPECT_EQ(grid->LeftLine_TopOff(2, 2, nullptr), 2);
    grid->DrawCell(screen(), cell, 0, 0, false, false);
    const TPoint p = corner(2, 2);
    EXPECT_EQ(px(p.X + 2, p.Y), grid->GetLineColor());
    EXPECT_EQ(px(p.X, p.Y + 2), grid->GetLineColor());
    EXPECT_EQ(px(p.X + 1, p.Y + 1), px(p.X, p.Y));
}

TEST_F(BordersTest, DashedFrameShowsWhiteNotTheBackgroundInItsGaps) {
    TCellInfo* cell = grid->Cells(2, 2);
    cell->SetBackColor(clYellow);
    cell->SetLeftFrame(true);
    cell->SetLeftFrameStyle(psDot);
    cell->SetLeftFrameColor(clRed);
    grid->Cells(2, 1)->SetBackColor(clYellow);
    paintAll();
    const TRect r = grid->GetCellRect(2, 2);
    int red = 0, white = 0;
    for (int y = r.Top + 2; y < r.Bottom - 1; ++y) {
        const TColor p = px(r.Left, y);
        red += p == clRed;
        white += p == clWhite;
        EXPECT_TRUE(p == clRed || p == clWhite) << y;
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(white, 0);
    EXPECT_EQ(px(r.Left + 1, r.Top + CellH / 2), clYellow);
}

TEST_F(BordersTest, SwitchedOffLineTakesTheNeighboursBackground) {
    grid->Cells(2, 1)->SetBackColor(clYellow);
    TCellInfo* cell = grid->Cells(2, 2);
    cell->SetLeftFrame(true);  // frame settings do not matter once the line is off
    cell->SetLeftFrameWidth(3);
    cell->SetLeftLine(false);
    paintAll();
    const TRect r = grid->GetCellRect(2, 2);
    EXPECT_EQ(px(r.Left, r.Top + CellH / 2), clYellow);
    EXPECT_EQ(px(r.Left + 1, r.Top + CellH / 2), clWhite);
    EXPECT_EQ(px(r.Left - 1, r.Top + CellH / 2), clYellow);
    // Selected: the painter's background colour instead.
    grid->Rectangle(screen(), r, 2 * grid->GetCols() + 2, 0, 0, false, false, true, false, clLime);
    EXPECT_EQ(px(r.Left, r.Top + CellH / 2), clLime);
}

TEST_F(BordersTest, ClearStyleFrameIsASolidLineInLineColour) {
    TCellInfo* cell = grid->Cells(2, 2);
    cell->SetRightFrame(true);
    cell->SetRightFrameWidth(3);
    cell->SetRightFrameStyle(psClear);
    cell->SetRightFrameColor(clRed);
    grid->DrawCell(screen(), cell, 0, 0, false, false);
    const TRect r = grid->GetCellRect(2, 2);
    for (int x = r.Right - 1; x <= r.Right + 1; ++x)
        EXPECT_EQ(px(x, r.Top + CellH / 2), grid->GetLineColor());
}

TEST_F(BordersTest, FrameAlongAMergedAreaDrawsOnlyItsOuterEdge) {
    grid->MergeCells(1, 1, 2, 3);  // rows 1..2, columns 1..3
    TCellInfo* master = grid->Cells(1, 1);
    ASSERT_EQ(master->GetRows(), 2);
    ASSERT_EQ(master->GetCols(), 3);
    master->SetTopFrame(true);
    master->SetTopFrameWidth(2);
    master->SetTopFrameColor(clRed);
    master->SetLeftFrame(true);
    master->SetLeftFrameColor(clBlue);
    // Covered cells' own line flags are on, yet no interior line shows.
    paintAll();
    const TRect area = master->GetRect();
    const TRect first = grid->GetCellRect(1, 1);
    ASSERT_EQ(area.Right, grid->GetCellRect(1, 3).Right);
    // The top frame runs along all three columns.
    for (int x = area.Left + 2; x < area.Right - 1; ++x) EXPECT_EQ(px(x, area.Top), clRed) << x;
    // The left frame runs down both rows.
    for (int y = area.Top + 2; y < area.Bottom - 1; ++y) EXPECT_EQ(px(area.Left, y), clBlue) << y;
    // No interior lines: the column and row edges inside are the cell's white.
    EXPECT_EQ(px(first.Right, first.Top + CellH / 2), clWhite);
    EXPECT_EQ(px(first.Left + CellW / 2, first.Bottom), clWhite);
    // The outer right and bottom edges are plain lines.
    EXPECT_EQ(px(area.Right, area.Top + CellH / 2), grid->GetLineColor());
    EXPECT_EQ(px(area.Left + CellW / 2, area.Bottom), grid->GetLineColor());
}

TEST_F(BordersTest, PrintingDrawsEveryLineAndFrameBlack) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetTopFrame(true);
    cell->SetTopFrameColor(clRed);
    TBitmap bitmap(200, 200);
    TCanvas& out = *bitmap.Canvas();
    out.GetBrush()->SetColor(clWhite);
    out.FillRect(TRect{0, 0, 200, 200});
    grid->DrawCell(&out, cell, 0, 0, true, false);
    TRect r = grid->GetCellRect(1, 1);
    r = TRect{r.Left - grid->GetLeftMargin(), r.Top - grid->GetTopMargin(), r.Right - grid->GetLeftMargin(),
              r.Bottom - grid->GetTopMargin()};
    EXPECT_EQ(out.GetPixel(r.Left + CellW / 2, r.Top), clBlack);
    EXPECT_EQ(out.GetPixel(r.Left, r.Top + CellH / 2), clBlack);
    EXPECT_EQ(out.GetPixel(r.Right, r.Top + CellH / 2), clBlack);
}

TEST_F(BordersTest, EmptyPositionDrawsPlainLinesAndHidesAGroupedBottom) {
    const TRect r = grid->GetCellRect(3, 3);
    ASSERT_EQ(grid->PeekCell(3, 3), nullptr);
    screen()->GetBrush()->SetColor(clYellow);
    screen()->GetPen()->SetColor(grid->GetLineColor());
    screen()->GetPen()->SetWidth(1);
    grid->GetCellData(0)->Init();
    grid->RectangleEmptyCell(screen(), r, 3, 3, false, true, 0, 0, false, false, false, false, clWhite);
    EXPECT_EQ(px(r.Left, r.Top + CellH / 2), grid->GetLineColor());
    EXPECT_EQ(px(r.Left + CellW / 2, r.Top), grid->GetLineColor());
    EXPECT_EQ(px(r.Right, r.Top + CellH / 2), grid->GetLineColor());
    EXPECT_EQ(px(r.Left + CellW / 2, r.Bottom), clYellow);
}

TEST_F(BordersTest, EmptyPositionTakesFramesFromTheOverride) {
    grid->OnGetCellData = [](TObject*, int Row, int Col, TCellData* Data) {
        if (Row == 3 && Col == 3) {
            Data->SetRightFrame(true);
            Data->SetRightFrameWidth(3);
            Data->SetRightFrameColor(clRed);
        }
    };
    paintAll();
    const TRect r = grid->GetCellRect(3, 3);
    for (int x = r.Right - 1; x <= r.Right + 1; ++x) EXPECT_EQ(px(x, r.Top + CellH / 2), clRed) << x;
    EXPECT_EQ(px(r.Right - 2, r.Top + CellH / 2), clWhite);
}

TEST_F(BordersTest, EmptyPositionHidesSwitchedOffLinesInTheBackgroundAcross) {
    grid->Cells(1, 2)->SetBackColor(clYellow);
    grid->OnGetCellData = [](TObject*, int Row, int Col, TCellData* Data) {
        if (Row == 1 && Col == 1) {
            Data->SetRightLine(false);
            Data->SetLeftLine(false);
            Data->SetBackColor(clAqua);
        }
    };
    const TRect r = grid->GetCellRect(1, 1);
    ASSERT_EQ(grid->PeekCell(1, 1), nullptr);
    screen()->GetPen()->SetColor(grid->GetLineColor());
    screen()->GetBrush()->SetColor(clWhite);
    grid->GetCellData(0)->Init();
    grid->OnGetCellData(grid.get(), 1, 1, grid->GetCellData(0));
    grid->RectangleEmptyCell(screen(), r, 1, 1, true, true, 0, 0, false, false, false, false, clWhite);
    EXPECT_EQ(px(r.Right, r.Top + CellH / 2), clYellow);  // the object across the right side
    EXPECT_EQ(px(r.Left, r.Top + CellH / 2), clAqua);     // the override's background
    // Selected: both in the canvas brush colour.
    screen()->GetBrush()->SetColor(clLime);
    grid->RectangleEmptyCell(screen(), r, 1, 1, true, true, 0, 0, false, false, true, false, clWhite);
    EXPECT_EQ(px(r.Right, r.Top + CellH / 2), clLime);
    EXPECT_EQ(px(r.Left, r.Top + CellH / 2), clLime);
}

TEST_F(BordersTest, PenComesBackWhenAHandlerRaises) {
    grid->Cells(2, 2)->SetLeftLine(false);
    grid->OnDrawCellColor = [](TObject*, int, int, TColor&) { throw std::runtime_error("handler"); };
    TPen* pen = screen()->GetPen();
    pen->SetColor(clGreen);
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    const TRect r = grid->GetCellRect(2, 2);
    EXPECT_THROW(
        grid->Rectangle(screen(), r, 2 * grid->GetCols() + 2, 0, 0, false, false, false, false, clWhite),
        std::runtime_error);
    EXPECT_EQ(pen->GetColor(), clGreen);
    EXPECT_EQ(pen->GetWidth(), 1);
    EXPECT_EQ(pen->GetStyle(), psSolid);
}

}  // namespace
}  // namespace kiv
