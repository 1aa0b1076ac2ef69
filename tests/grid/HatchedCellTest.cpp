// Hatched cells: a cell whose brush style is a hatch keeps its back colour
// between the hatch lines, and the lines take the hatch colour (a cell
// object's bias colour, black for an empty position).  Probed on the screen
// for a cell object and an empty position, and on a bitmap the grid prints
// onto with DrawPrn.
#include <gtest/gtest.h>

#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/graphics/Bitmap.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Whether device pixel (x, y) lies on a line of the hatch: the 8 x 8
// patterns fixed to the device, lines through the pattern's first row and
// column, diagonals through its corners.
bool onHatchLine(TBrushStyle Style, int X, int Y) {
    X &= 7;
    Y &= 7;
    switch (Style) {
        case bsHorizontal:
            return Y == 0;
        case bsVertical:
            return X == 0;
        case bsFDiagonal:
            return X == Y;
        case bsBDiagonal:
            return X == 7 - Y;
        case bsCross:
            return X == 0 || Y == 0;
        case bsDiagCross:
            return X == Y || X == 7 - Y;
        default:
            return false;
    }
}

struct Case {
    const char* name;
    TBrushStyle style;
};

const Case hatches[] = {
    {"horizontal", bsHorizontal},       {"vertical", bsVertical}, {"forward diagonal", bsFDiagonal},
    {"backward diagonal", bsBDiagonal}, {"cross", bsCross},       {"diagonal cross", bsDiagCross},
};

constexpr TColor kBack = clYellow;
constexpr TColor kBias = clRed;

class HatchedCellTest : public test::GridTest<TKivGrid> {
protected:
    HatchedCellTest() : GridTest(test::GridHost::Form) {}

    void SetUp() override {
        GridTest::SetUp();
        grid->SetBounds(0, 0, 580, 380);
        for (int c = 0; c < grid->GetCols(); ++c) grid->SetColWidth(c, 100);
        for (int r = 0; r < grid->GetRows(); ++r) grid->SetRowHeight(r, 30);
    }

    // Cell (1, 1) is a cell object, position (1, 2) is empty; both yellow
    // and hatched in Style.
    void hatch(TBrushStyle Style) {
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetBackColor(kBack);
        cell->SetBrushStyle(Style);
        cell->SetBiasColor(kBias);
        TKivColumn* column = grid->GetColumns(2);
        column->SetBackColor(kBack);
        column->SetBrushStyle(Style);
    }

    // An 8 x 8 block inside Inner, one row per line: '#' the hatch colour,
    // '.' the back colour, '?' anything else.  Found is what the canvas
    // shows, Expected what the hatch in Style asks for there.
    static void probe(TCanvas* Canvas, const TRect& Inner, TBrushStyle Style, TColor Hatch,
                      std::string& Found, std::string& Expected) {
        const TPoint org = Canvas->GetOrigin();
        for (int y = Inner.Top + 2; y < Inner.Top + 10; ++y) {
            for (int x = Inner.Left + 2; x < Inner.Left + 10; ++x) {
                const TColor p = Canvas->GetPixel(x, y);
                Found += p == Hatch ? '#' : p == kBack ? '.' : '?';
                Expected += onHatchLine(Style, x + org.X, y + org.Y) ? '#' : '.';
            }
            Found += '\n';
            Expected += '\n';
        }
    }

    // A position's inside (less its left and top grid line) on the screen.
    TRect inside(int Row, int Col) const {
        const TRect r = grid->GetCellRect(Row, Col);
        return TRect{r.Left + 1, r.Top + 1, r.Right, r.Bottom};
    }
    // The same on a canvas the grid prints onto from the sheet's origin.
    TRect printed(int Row, int Col) const {
        const TRect r = inside(Row, Col);
        const int dx = grid->GetOriginX() + grid->GetLeftMargin();
        const int dy = grid->GetOriginY() + grid->GetTopMargin();
        return TRect{r.Left - dx, r.Top - dy, r.Right - dx, r.Bottom - dy};
    }
};

TEST_F(HatchedCellTest, CellObjectShowsItsColourBetweenBiasColouredLines) {
    for (const Case& c : hatches) {
        SCOPED_TRACE(c.name);
        hatch(c.style);
        grid->DrawCell(grid->GetCanvas(), grid->Cells(1, 1), 0, 0, false, false);
        std::string found, expected;
        probe(grid->GetCanvas(), inside(1, 1), c.style, kBias, found, expected);
        EXPECT_EQ(found, expected);
    }
}

TEST_F(HatchedCellTest, EmptyPositionShowsItsColourBetweenBlackLines) {
    for (const Case& c : hatches) {
        SCOPED_TRACE(c.name);
        hatch(c.style);
        grid->DrawEmptyCell(grid->GetCanvas(), 1, 2, 0, 0, false, false);
        std::string found, expected;
        probe(grid->GetCanvas(), inside(1, 2), c.style, clBlack, found, expected);
        EXPECT_EQ(found, expected);
    }
}

TEST_F(HatchedCellTest, PrintedCellsShowTheirColourBetweenTheLines) {
    for (const Case& c : hatches) {
        SCOPED_TRACE(c.name);
        hatch(c.style);
        TBitmap paper(400, 200);
        grid->DrawPrn(paper.Canvas(), 400, 200, 0, 0, false);
        std::string found, expected;
        probe(paper.Canvas(), printed(1, 1), c.style, kBias, found, expected);
        EXPECT_EQ(found, expected) << "cell object";
        found.clear();
        expected.clear();
        probe(paper.Canvas(), printed(1, 2), c.style, clBlack, found, expected);
        EXPECT_EQ(found, expected) << "empty position";
    }
}

}  // namespace
}  // namespace kiv
