// The fixture of the printed-cell tests: a 4 x 4 grid of 60 x 30 cells, its
// print component, and a white paper bitmap the painters draw on at the
// test printer's two resolutions (96 dpi: scale 1; 150 dpi: 150 / 96), with
// the page's top-left corner at (Origin, Origin).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/print/PrintUnits.h"
#include "printing/KivPrint.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv::test {

constexpr double Scale96 = 1.0;
constexpr double Scale150 = 150.0 / 96.0;
constexpr double Scales[] = {Scale96, Scale150};

class PrintCellTest : public GridTest<> {
protected:
    static constexpr int Origin = 10;

    // Row heights need the grid's window.
    PrintCellTest() : GridTest<>(GridHost::TopLevel) {}

    void SetUp() override {
        GridTest::SetUp();
        print = std::make_unique<TKivPrint>(nullptr);
        shape();
        paper.SetSize(520, 400);
        white();
    }
    // A new grid for one case of a table, on white paper.
    void resetGrid() {
        print->SetKivGrid(nullptr);
        freshGrid();
        shape();
        white();
    }
    void shape() {
        grid->SetCols(4);
        grid->SetRows(4);
        for (int c = 0; c < 4; ++c) grid->SetColWidth(c, 60);
        for (int r = 0; r < 4; ++r) grid->SetRowHeight(r, 30);
        print->SetKivGrid(grid.get());
    }
    void TearDown() override {
        print.reset();
        GridTest::TearDown();
    }
    void white() {
        paper.Canvas()->GetBrush()->SetStyle(bsSolid);
        paper.Canvas()->GetBrush()->SetColor(clWhite);
        paper.Canvas()->FillRect(TRect{0, 0, 520, 400});
    }
    TCanvas* canvas() { return paper.Canvas(); }
    TColor px(int X, int Y) { return paper.Canvas()->GetPixel(X, Y); }
    // The device rectangle of a position at Scale.
    TRect deviceRect(int Row, int Col, double Scale) {
        return TKivPrint::PrintToDevice(grid->GetCellPrintRect(Row, Col), 0, 0, Origin, Origin, Scale, Scale);
    }
    int deviceX(int X, double Scale) { return TKivPrint::PrintToDevice(X, 0, Scale, Origin); }
    // The whole grid as one page region, both passes, as DrawPrn does it.
    void drawPage(double Scale, bool Monochrome = false) {
        print->DrawPrn(canvas(), 1000, Monochrome, Scale, Scale, Origin, Origin, 0, 0, 1000);
    }
    // Every position's contents then every position's lines by hand, with
    // the drawn block the whole grid.
    void drawCell(int Row, int Col, double Scale, bool Monochrome = false) {
        if (TCellInfo* cell = grid->PeekCell(Row, Col))
            print->DrawCell(canvas(), cell, 0, 0, Origin, Origin, Scale, Scale, Monochrome);
        else
            print->DrawEmptyCell(canvas(), Row, Col, 0, 0, Origin, Origin, Scale, Scale, Monochrome);
    }
    void wholeBlock() { print->SetDrawnBlock(TRect{0, 0, grid->GetCols() - 1, grid->GetRows() - 1}); }
    // How many pixels of R have Color.
    int count(const TRect& R, TColor Color) {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x) n += px(x, y) == Color;
        return n;
    }

    std::unique_ptr<TKivPrint> print;
    TBitmap paper;
};

}  // namespace kiv::test
