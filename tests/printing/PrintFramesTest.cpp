// Cell lines on paper at 96 and 150 dpi: merged ranges edge by edge,
// switched-off lines in the neighbour's background, column titles of gtGrid,
// clear frames, monochrome paper, lines a group row hides, and the canvas
// pen handed back as it came, also when an event raises.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/printing/PrintCellFixture.h"

namespace kiv {
namespace {

using test::Scale150;
using test::Scale96;
using test::Scales;

class PrintFramesTest : public test::PrintCellTest {
protected:
    // The pen DrawPrn hands the painters.
    void gridPen(TColor Color = clBlack) {
        // Tests that call this before drawing start each draw from the same known pen and a white
        // brush. The painters leave whatever pen they find in place, as
        // ThePenComesBackAsItWasOnEveryWayOut checks, so nothing from an earlier draw carries
        // over.
        canvas()->GetPen()->SetColor(Color);
        canvas()->GetPen()->SetWidth(1);
        canvas()->GetPen()->SetStyle(psSolid);
        canvas()->GetBrush()->SetColor(clWhite);
    }
    void rectangle(int Row, int Col, double Scale, bool Monochrome = false) {
        TCellInfo* cell = grid->Cells(Row, Col);
        // Draws one cell's frame from its print rect with zero offsets, Origin for both origins
        // and the same scale on both axes, so one Scale value drives x and y alike.
        print->Rectangle(canvas(), cell->GetPrintRect(), Row, Col, 0, 0, Origin, Origin, Scale, Scale,
                         Monochrome);
    }
    // The middle of a cell's left (top) edge on the device.
    TPoint leftEdge(int Row, int Col, double Scale) {
        // Integer halving picks the sampled pixel: a device rect with Top 20 and Bottom 41 gives y
        // 30.
        const TRect r = deviceRect(Row, Col, Scale);
        return {r.Left, (r.Top + r.Bottom) / 2};
    }
    TPoint topEdge(int Row, int Col, double Scale) {
        const TRect r = deviceRect(Row, Col, Scale);
        return {(r.Left + r.Right) / 2, r.Top};
    }
    // Short form of px, so the tests can read a pixel at a point returned by leftEdge or topEdge.
    TColor at(TPoint P) { return px(P.X, P.Y); }
};

TEST_F(PrintFramesTest, AMergedRangeDrawsItsOuterEdgesCellByCellAndNoInnerEdge) {
    // The range has (1,1) as its master, and (2,1) and (1,2) become covered cells whose own frame
    // settings are still read for their part of the outer border.
    grid->MergeCells(1, 1, 2, 2);
    // The covered cells' own frames show on their stretch of the border.
    grid->Cells(2, 1)->SetLeftFrame(true);
    grid->Cells(2, 1)->SetLeftFrameColor(clRed);
    grid->Cells(1, 2)->SetTopFrame(true);
    grid->Cells(1, 2)->SetTopFrameColor(clBlue);
    wholeBlock();
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        white();
        gridPen();
        // Only the master is drawn, yet the covered cells' red and blue stretches must appear, so
        // the outer border is painted one cell's length at a time.
        rectangle(1, 1, scale);
        EXPECT_EQ(at(leftEdge(1, 1, scale)), clBlack);
        EXPECT_EQ(at(leftEdge(2, 1, scale)), clRed);
        EXPECT_EQ(at(topEdge(1, 1, scale)), clBlack);
        EXPECT_EQ(at(topEdge(1, 2, scale)), clBlue);
        const TRect whole = deviceRect(1, 1, scale);
        const TRect last = deviceRect(2, 2, scale);
        // The range's right and bottom borders lie on the last covered cell's right and bottom
        // edges.
        EXPECT_EQ(px(last.Right, (last.Top + last.Bottom) / 2), clBlack);
        EXPECT_EQ(px((last.Left + last.Right) / 2, last.Bottom), clBlack);
        // No inner edges: the middle cross of the range stays white.
        EXPECT_EQ(px(last.Left, (whole.Top + whole.Bottom) / 2), clWhite);
        EXPECT_EQ(px((whole.Left + whole.Right) / 2, last.Top), clWhite);
        EXPECT_EQ(px(last.Left, (last.Top + last.Bottom) / 2), clWhite);
    }
}

TEST_F(PrintFramesTest, ASwitchedOffLineTakesTheNeighboursBackground) {
    const TColor green = 0x00C000, blue = 0xC00000, yellow = 0x00FFFF, own = 0x808000;
    struct Case {
        const char* name;
        std::function<void()> setUp;
        int row, col;
        TColor expected;
    };
    // Each case prepares the neighbour left of a cell whose left line is then switched off;
    // expected is the colour those line pixels must show.
    const Case cases[] = {
        {"the left cell object's colour", [&] { grid->Cells(1, 0)->SetBackColor(green); }, 1, 1, green},
        {"its data-row OnDrawCellColor",
         [&] {
             grid->Cells(1, 0)->SetBackColor(green);
             // The handler is set on top of the green object colour, so a yellow result shows the
             // event's colour wins over the object's.
             grid->OnDrawCellColor = [&](TObject*, int Row, int Col, TColor& Color) {
                 if (Row == 1 && Col == 0) Color = yellow;
             };
         },
         1, 1, yellow},
        {"an empty neighbour's override",
         [&] {
             grid->OnGetCellData = [&](TObject*, int Row, int Col, TCellData* Data) {
                 if (Row == 1 && Col == 0) Data->SetBackColor(blue);
             };
         },
         1, 1, blue},
        {"an empty neighbour's OnDrawCellColor",
         [&] {
             grid->OnDrawCellColor = [&](TObject*, int Row, int Col, TColor& Color) {
                 if (Row == 1 && Col == 0) Color = yellow;
             };
         },
         1, 1, yellow},
        {"no position on the left: the cell's own", [&] { grid->Cells(1, 0)->SetBackColor(own); }, 1, 0, own},
    };
    for (const Case& c : cases) {
        for (double scale : Scales) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(scale);
            // Clears the previous case's colours and handlers before setUp adds this case's, so
            // only one source of colour is active at a time.
            resetGrid();
            c.setUp();
            grid->Cells(c.row, c.col)->SetLeftLine(false);
            wholeBlock();
            gridPen();
            rectangle(c.row, c.col, scale);
            EXPECT_EQ(at(leftEdge(c.row, c.col, scale)), c.expected);
            // Only the left line is switched off; the top line must still come from the black grid
            // pen.
            EXPECT_EQ(at(topEdge(c.row, c.col, scale)), clBlack);
        }
    }
}

TEST_F(PrintFramesTest, ColumnTitlesOfAGridTypeGridHideRowZerosTopEdge) {
    grid->SetGridType(gtGrid);
    grid->SetTitleHeight(20);
    wholeBlock();
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        white();
        gridPen();
        rectangle(0, 1, scale);
        // The neighbouring title position (0,2) has no cell object, so it goes through the
        // empty-cell painter; both kinds of title cell must lose their top edge.
        print->RectangleEmptyCell(canvas(), grid->GetCellPrintRect(0, 2), 0, 2, 0, 0, Origin, Origin, scale,
                                  scale, false, true, true);
        // Drawn after row 0, so its top edge, which is row 0's bottom boundary, must stay black
        // even though row 0's own top stays white.
        rectangle(1, 1, scale);
        EXPECT_EQ(at(topEdge(0, 1, scale)), clWhite);
        EXPECT_EQ(at(topEdge(0, 2, scale)), clWhite);
        EXPECT_EQ(at(leftEdge(0, 1, scale)), clBlack);
        EXPECT_EQ(at(topEdge(1, 1, scale)), clBlack);
    }
}

TEST_F(PrintFramesTest, FramesOnPaperAndMonochromeLines) {
    const TColor line = 0x808080, green = 0x00C000;
    grid->SetLineColor(line);
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetTopFrame(true);
    cell->SetTopFrameColor(clRed);
    // Both the top frame and the left line change away from plain grid lines here, and the
    // monochrome pass checks how each prints without colour.
    cell->SetTopFrameStyle(psClear);
    cell->SetBottomFrame(true);
    cell->SetBottomFrameColor(clBlue);
    cell->SetLeftLine(false);
    grid->Cells(1, 0)->SetBackColor(green);
    wholeBlock();
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        // A clear frame prints solid in the grid's line colour; a coloured
        // frame in its colour.
        white();
        print->DrawCellFrame(canvas(), cell, 0, 0, Origin, Origin, scale, scale, false);
        EXPECT_EQ(at(topEdge(1, 1, scale)), line);
        // topEdge of (2,1) lies on the bottom boundary of (1,1), where the blue bottom frame is.
        EXPECT_EQ(at(topEdge(2, 1, scale)), clBlue);
        EXPECT_EQ(at(leftEdge(1, 1, scale)), green);
        // Monochrome: lines and frames black, the erased line still green.
        white();
        print->DrawCellFrame(canvas(), cell, 0, 0, Origin, Origin, scale, scale, true);
        EXPECT_EQ(at(topEdge(1, 1, scale)), clBlack);
        EXPECT_EQ(at(topEdge(2, 1, scale)), clBlack);
        // Monochrome turns lines and frames black, but a switched-off line still shows the
        // neighbour's background.
        EXPECT_EQ(at(leftEdge(1, 1, scale)), green);
        const TRect r = deviceRect(1, 1, scale);
        // The plain right grid line, grey in colour mode, must print black on monochrome paper.
        EXPECT_EQ(px(r.Right, (r.Top + r.Bottom) / 2), clBlack);
    }
}

TEST_F(PrintFramesTest, ALineTheGridHidesTakesThePositionsOwnBackground) {
    const TColor back = 0x40C0F0;
    wholeBlock();
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        for (bool monochrome : {false, true}) {
            white();
            gridPen();
            // The brush is set after gridPen, so the hidden lines must show this brush colour
            // rather than the white set there.
            canvas()->GetBrush()->SetColor(back);
            print->RectangleEmptyCell(canvas(), grid->GetCellPrintRect(2, 1), 2, 1, 0, 0, Origin, Origin,
                                      scale, scale, monochrome, false, false);
            EXPECT_EQ(at(topEdge(2, 1, scale)), back);
            // topEdge of (3,1) is the bottom boundary of (2,1), so both horizontal lines are
            // hidden when the last two arguments are false.
            EXPECT_EQ(at(topEdge(3, 1, scale)), back);
            EXPECT_EQ(at(leftEdge(2, 1, scale)), clBlack);
        }
    }
    // Through the frame painter: the override hides the top line of an
    // empty position, which gets its own background there.
    grid->OnGetCellData = [&](TObject*, int Row, int Col, TCellData* Data) {
        if (Row == 2 && Col == 1) {
            Data->SetTopLine(false);
            Data->SetBackColor(back);
        }
    };
    white();
    // No gridPen here, and the expected left edge is the grid's line colour, so this painter takes
    // its line colour from the grid.
    print->DrawEmptyCellFrame(canvas(), 2, 1, 0, 0, Origin, Origin, Scale96, Scale96, false);
    EXPECT_EQ(at(topEdge(2, 1, Scale96)), back);
    EXPECT_EQ(at(leftEdge(2, 1, Scale96)), grid->GetLineColor());
}

TEST_F(PrintFramesTest, NoLinesWithoutPrintGridLineOrForAThreeDimensionalCell) {
    wholeBlock();
    print->SetPrintGridLine(false);
    print->DrawEmptyCellFrame(canvas(), 1, 1, 0, 0, Origin, Origin, Scale96, Scale96, false);
    print->DrawCellFrame(canvas(), grid->Cells(2, 2), 0, 0, Origin, Origin, Scale96, Scale96, false);
    // Every pixel of the sampled area must still be white, so nothing was drawn at all.
    EXPECT_EQ(count(TRect{0, 0, 300, 150}, clWhite), 300 * 150);
    print->SetPrintGridLine(true);
    // In colour mode a 3-D cell draws no frame lines.
    grid->Cells(2, 2)->SetCtl3D(true);
    print->DrawCellFrame(canvas(), grid->Cells(2, 2), 0, 0, Origin, Origin, Scale96, Scale96, false);
    EXPECT_EQ(count(TRect{0, 0, 300, 150}, clWhite), 300 * 150);
    // Monochrome paper has no 3-D faces, so the cell gets its lines.
    print->DrawCellFrame(canvas(), grid->Cells(2, 2), 0, 0, Origin, Origin, Scale96, Scale96, true);
    EXPECT_EQ(at(topEdge(2, 2, Scale96)), clBlack);
}

TEST_F(PrintFramesTest, ThePenComesBackAsItWasOnEveryWayOut) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetLeftFrame(true);
    // A thick dotted coloured frame and a hidden top line make the painter change the pen, so a
    // missing restore would show.
    cell->SetLeftFrameWidth(3);
    cell->SetLeftFrameColor(clRed);
    cell->SetLeftFrameStyle(psDot);
    cell->SetTopLine(false);
    wholeBlock();
    auto expectPen = [&] {
        EXPECT_EQ(canvas()->GetPen()->GetColor(), 0x123456);
        EXPECT_EQ(canvas()->GetPen()->GetWidth(), 2);
        EXPECT_EQ(canvas()->GetPen()->GetStyle(), psDash);
    };
    auto setPen = [&] {
        canvas()->GetPen()->SetColor(0x123456);
        canvas()->GetPen()->SetWidth(2);
        canvas()->GetPen()->SetStyle(psDash);
    };
    // Colour, width and style are set to values the test cell does not use, so any change left
    // behind by the painter is detectable.
    setPen();
    rectangle(1, 1, Scale150);
    expectPen();
    print->RectangleEmptyCell(canvas(), grid->GetCellPrintRect(2, 2), 2, 2, 0, 0, Origin, Origin, Scale96,
                              Scale96, false, false, true);
    expectPen();
    // An empty rectangle draws nothing and keeps the pen.
    print->Rectangle(canvas(), TRect{5, 5, 5, 9}, 1, 1, 0, 0, Origin, Origin, Scale96, Scale96, false);
    // A rectangle with zero width still has to leave the pen as it was.
    expectPen();
    // An application handler that raises in the middle of a side.
    grid->OnGetCellData = [](TObject*, int Row, int, TCellData*) {
        // EXPECT_THROW below only passes if drawing cell (1,1) consults row 2, the row below it.
        if (Row == 2) throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(rectangle(1, 1, Scale96), std::runtime_error);
    // The pen must be restored even though the exception left the painter part-way through a side.
    expectPen();
    EXPECT_THROW(print->RectangleEmptyCell(canvas(), grid->GetCellPrintRect(1, 2), 1, 2, 0, 0, Origin, Origin,
                                           Scale96, Scale96, false, true, true),
                 std::runtime_error);
    expectPen();
}

TEST_F(PrintFramesTest, APageOfFramesDrawsEveryLineOnceOver) {
    grid->SetLineColor(clBlack);
    grid->Cells(2, 1)->SetTopFrame(true);
    grid->Cells(2, 1)->SetTopFrameWidth(3);
    grid->Cells(2, 1)->SetTopFrameColor(clRed);
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        white();
        // Draws the full page; each grid line must be black wherever a frame does not cover it.
        drawPage(scale);
        // Every outer and inner grid line, and the thick frame over them.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(at(leftEdge(r, c, scale)), clBlack);
                // The top of (2,1) is skipped because the red frame covers it.
                if (!(r == 2 && c == 1)) {
                    EXPECT_EQ(at(topEdge(r, c, scale)), clBlack);
                }
            }
        const TPoint frame = topEdge(2, 1, scale);
        EXPECT_EQ(at(frame), clRed);
        EXPECT_EQ(px(frame.X, frame.Y - 1), clRed);
        EXPECT_EQ(px(frame.X, frame.Y + 1), clRed);
        // At a scale above 1 the three-pixel frame covers more device rows, so the first white row
        // is checked one pixel further down.
        EXPECT_EQ(px(frame.X, frame.Y + (scale > 1 ? 3 : 2)), clWhite);
        const TRect last = deviceRect(3, 3, scale);
        // Samples three pixels back from the bottom-right corner of the last cell, so the outer
        // right and bottom lines are checked away from the corner pixel.
        EXPECT_EQ(px(last.Right, last.Bottom - 3), clBlack);
        EXPECT_EQ(px(last.Right - 3, last.Bottom), clBlack);
    }
}

}  // namespace
}  // namespace kiv
