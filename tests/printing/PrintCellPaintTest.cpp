// The non-text steps of a printed cell at 96 and 150 dpi: white paper left
// alone, fills and hatches, who decides the back colour, monochrome paper,
// OnDrawCell through a metafile and its Handled, 3-D faces beside 3-D
// neighbours, merged masters, and the background picture, which lands at
// the device scale like everything else.
#include <gtest/gtest.h>

#include "tests/printing/PrintCellFixture.h"

namespace kiv {
namespace {

using test::Scale150;
using test::Scale96;
using test::Scales;

constexpr TColor Grey = 0x909090, Yellow = 0x00FFFF, Green = 0x00C000, Blue = 0xC00000;

class PrintCellPaintTest : public test::PrintCellTest {
protected:
    // The paper under the cells grey, so that "nothing painted" shows.
    void greyPaper() {
        canvas()->GetBrush()->SetStyle(bsSolid);
        canvas()->GetBrush()->SetColor(Grey);
        canvas()->FillRect(TRect{0, 0, 520, 400});
    }
    // The middle of a position on the device.
    TColor centre(int Row, int Col, double Scale) {
        const TRect r = deviceRect(Row, Col, Scale);
        return px((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // The inside of a position less 3 device pixels at every edge.
    TRect inside(int Row, int Col, double Scale) {
        const TRect r = deviceRect(Row, Col, Scale);
        return TRect{r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3};
    }
    int area(const TRect& R) { return (R.Right - R.Left) * (R.Bottom - R.Top); }
};

TEST_F(PrintCellPaintTest, WhitePaperIsLeftAloneAndColoursFillTheCell) {
    grid->Cells(1, 1)->SetBackColor(clWhite);
    grid->Cells(1, 2)->SetBackColor(Green);
    grid->GetColumns(3)->SetBackColor(Yellow);
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        greyPaper();
        for (int c = 1; c < 4; ++c) drawCell(1, c, scale);
        EXPECT_EQ(count(inside(1, 1, scale), Grey), area(inside(1, 1, scale)));
        EXPECT_EQ(count(inside(1, 2, scale), Green), area(inside(1, 2, scale)));
        EXPECT_EQ(count(inside(1, 3, scale), Yellow), area(inside(1, 3, scale)));
        // The fill covers the whole device rectangle, edge to edge.
        const TRect r = deviceRect(1, 2, scale);
        EXPECT_EQ(px(r.Left, r.Top), Green);
        EXPECT_EQ(px(r.Right - 1, r.Bottom - 1), Green);
        EXPECT_EQ(px(r.Right, r.Top), Yellow);
    }
}

TEST_F(PrintCellPaintTest, AHatchIsFilledInTheBackColourThenHatchedInTheBiasColour) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetBackColor(Yellow);
    cell->SetBrushStyle(bsDiagCross);
    cell->SetBiasColor(clRed);
    grid->GetColumns(2)->SetBackColor(Green);
    grid->GetColumns(2)->SetBrushStyle(bsCross);
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        greyPaper();
        drawCell(1, 1, scale);
        drawCell(1, 2, scale);
        const TRect one = inside(1, 1, scale), two = inside(1, 2, scale);
        EXPECT_EQ(count(one, Yellow) + count(one, clRed), area(one));
        EXPECT_GT(count(one, clRed), area(one) / 20);
        EXPECT_GT(count(one, Yellow), area(one) / 2);
        // An empty position hatches in black.
        EXPECT_EQ(count(two, Green) + count(two, clBlack), area(two));
        EXPECT_GT(count(two, clBlack), area(two) / 20);
    }
    // The override's bias colour wins over the cell's and black.
    grid->OnGetCellData = [](TObject*, int, int, TCellData* Data) { Data->SetBiasColor(Blue); };
    greyPaper();
    drawCell(1, 1, Scale96);
    drawCell(1, 2, Scale96);
    EXPECT_GT(count(inside(1, 1, Scale96), Blue), 0);
    EXPECT_EQ(count(inside(1, 1, Scale96), clRed), 0);
    EXPECT_GT(count(inside(1, 2, Scale96), Blue), 0);
    EXPECT_EQ(count(inside(1, 2, Scale96), clBlack), 0);
}

TEST_F(PrintCellPaintTest, WhoDecidesTheBackColour) {
    grid->Cells(1, 1)->SetBackColor(Green);
    grid->OnDrawCellColor = [](TObject*, int, int, TColor& Color) { Color = Yellow; };
    drawCell(1, 1, Scale96);
    drawCell(1, 2, Scale96);
    EXPECT_EQ(centre(1, 1, Scale96), Yellow);
    EXPECT_EQ(centre(1, 2, Scale96), Yellow);
    // The override beats OnDrawCellColor on a cell object; on an empty
    // position OnDrawCellColor has the last word.
    grid->OnGetCellData = [](TObject*, int, int, TCellData* Data) { Data->SetBackColor(Blue); };
    drawCell(1, 1, Scale96);
    drawCell(1, 2, Scale96);
    EXPECT_EQ(centre(1, 1, Scale96), Blue);
    EXPECT_EQ(centre(1, 2, Scale96), Yellow);
}

TEST_F(PrintCellPaintTest, MonochromePaperHasNoFillsYetOnDrawCellStillPaints) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetBackColor(Green);
    cell->SetCtl3D(true);
    grid->GetColumns(2)->SetBackColor(Green);
    int calls = 0;
    grid->OnDrawCell = [&](TObject*, int, int, TCanvas* Canvas, const TRect& R, bool&) {
        ++calls;
        // The left half black, in grid print units.
        Canvas->GetBrush()->SetColor(clBlack);
        Canvas->FillRect(TRect{R.Left, R.Top, (R.Left + R.Right) / 2, R.Bottom});
    };
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        white();
        calls = 0;
        drawCell(1, 1, scale, true);
        drawCell(1, 2, scale, true);
        EXPECT_EQ(calls, 2);
        for (int c : {1, 2}) {
            const TRect r = deviceRect(1, c, scale);
            const int y = (r.Top + r.Bottom) / 2;
            EXPECT_EQ(px(r.Left + (r.Right - r.Left) / 4, y), clBlack);
            EXPECT_EQ(px(r.Right - (r.Right - r.Left) / 4, y), clWhite);
            EXPECT_EQ(count(inside(1, c, scale), Green), 0);
        }
    }
}

TEST_F(PrintCellPaintTest, HandledLeavesThePictureAndTheLinesOnly) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetCtl3D(true);
    cell->SetCellType(ctCheckBox);
    cell->SetChecked(true);
    grid->GetColumns(2)->SetCellType(ctCheckBox);
    grid->OnDrawCell = [&](TObject*, int, int, TCanvas* Canvas, const TRect& R, bool& Handled) {
        Canvas->GetBrush()->SetColor(Blue);
        Canvas->FillRect(TRect{R.Left, R.Top, R.Left + 10, R.Bottom});
        Handled = true;
    };
    wholeBlock();
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        white();
        for (int c : {1, 2}) {
            canvas()->GetPen()->SetColor(grid->GetLineColor());
            drawCell(1, c, scale);
            const TRect r = deviceRect(1, c, scale);
            const int y = (r.Top + r.Bottom) / 2;
            EXPECT_EQ(px(r.Left + 3, y), Blue);
            // No check box and no text: the rest of the cell keeps the
            // background painted before the event.
            const TRect rest{r.Left + deviceX(10, scale) - Origin + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
            EXPECT_EQ(count(rest, ColorToRGB(print->CellBackColor(1, c))), area(rest));
            // The lines are drawn at once: a 3-D cell's are its white and
            // grey frames.
            EXPECT_EQ(px(r.Right, y), c == 1 ? TColor(0x808080) : grid->GetLineColor());
        }
    }
}

TEST_F(PrintCellPaintTest, AThreeDimensionalNeighbourShiftsTheFaceOneScaledPixel) {
    const TColor face = 0xD0D0D0;
    for (int r : {0, 1})
        for (int c : {0, 1}) {
            grid->Cells(r, c)->SetCtl3D(true);
            grid->Cells(r, c)->SetBackColor(face);
        }
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        const int step = static_cast<int>(RoundHalfAway(scale));
        white();
        drawCell(0, 1, scale);
        drawCell(1, 0, scale);
        drawCell(1, 1, scale);
        // Row 0 has nobody above: its white edge is on its top row.
        const TRect top = deviceRect(0, 1, scale);
        EXPECT_EQ(px(top.Left + 10, top.Top), clWhite);
        // Below a 3-D cell the face starts lower, right of one further right.
        const TRect r = deviceRect(1, 1, scale);
        EXPECT_EQ(px(r.Left + 10, r.Top), face);
        EXPECT_EQ(px(r.Left + 10, r.Top + step), clWhite);
        EXPECT_EQ(px(r.Left, r.Top + 10), face);
        EXPECT_EQ(px(r.Left + step, r.Top + 10), clWhite);
        // The grey edge lies on the right and bottom boundary.
        EXPECT_EQ(px(r.Right, r.Top + 10), 0x808080);
        EXPECT_EQ(px(r.Left + 10, r.Bottom), 0x808080);
        // Monochrome paper has no face at all.
        white();
        drawCell(1, 1, scale, true);
        EXPECT_EQ(count(deviceRect(1, 1, scale), clWhite), area(deviceRect(1, 1, scale)));
    }
}

TEST_F(PrintCellPaintTest, ACoveredCellDrawsItsWholeMaster) {
    grid->MergeCells(1, 1, 2, 2);
    grid->Cells(1, 1)->SetBackColor(Green);
    grid->Cells(2, 2)->SetBackColor(Yellow);
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        white();
        print->DrawCell(canvas(), grid->PeekCell(2, 2), 0, 0, Origin, Origin, scale, scale, false);
        const TRect whole{deviceRect(1, 1, scale).Left, deviceRect(1, 1, scale).Top,
                          deviceRect(2, 2, scale).Right, deviceRect(2, 2, scale).Bottom};
        EXPECT_EQ(count(whole, Green), area(whole));
    }
    // A cell that does not print leaves the paper as it is.
    grid->Cells(0, 0)->SetBackColor(Green);
    grid->Cells(0, 0)->SetPrintable(false);
    white();
    drawCell(0, 0, Scale96);
    EXPECT_EQ(count(deviceRect(0, 0, Scale96), clWhite), area(deviceRect(0, 0, Scale96)));
}

TEST_F(PrintCellPaintTest, TheBackgroundPictureLandsAtTheDeviceScale) {
    TBitmap picture;
    picture.SetSize(50, 20);
    picture.Canvas()->GetBrush()->SetColor(clRed);
    picture.Canvas()->FillRect(TRect{0, 0, 50, 20});
    grid->GetBackGround()->SetGraphic(&picture);
    grid->GetColumns(0)->SetBackColor(Yellow);
    grid->GetColumns(1)->SetBackColor(Yellow);
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        white();
        drawCell(0, 0, scale);
        drawCell(1, 1, scale);
        // The picture covers 50 x 20 grid units of cell (0, 0), the brush
        // the rest; a cell wholly outside the picture is only filled.
        const int inX = deviceX(48, scale), outX = deviceX(52, scale);
        const int inY = deviceX(18, scale), outY = deviceX(22, scale);
        EXPECT_EQ(px(inX, inY), clRed);
        EXPECT_EQ(px(outX, inY), Yellow);
        EXPECT_EQ(px(inX, outY), Yellow);
        EXPECT_EQ(count(inside(1, 1, scale), Yellow), area(inside(1, 1, scale)));
    }
    // Tiled, the picture repeats under every cell: cell (1, 1) starts at
    // grid x 60, which is x 10 of the second tile.
    grid->SetTileBackGround(true);
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        white();
        drawCell(1, 1, scale);
        EXPECT_EQ(px(deviceX(65, scale), deviceX(35, scale)), clRed);
        EXPECT_EQ(count(inside(1, 1, scale), Yellow), 0);
    }
    // Monochrome paper prints no picture.
    white();
    drawCell(1, 1, Scale96, true);
    EXPECT_EQ(count(inside(1, 1, Scale96), clRed), 0);
}

}  // namespace
}  // namespace kiv
