// Merged cells after a column or row of theirs changes size on a shown grid:
// whatever the path (pixels, units, a batch, hiding), the repaint that
// follows leaves the window as a grid made with the new sizes shows it.  A
// merged area that reaches the changed column (row) from the left (above)
// lays its text out over its whole new area, so the repaint must take in all
// of it, not only the strip from the changed column on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/graphics/Canvas.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// The sizes and visibility of every column and row of a grid.
struct TSheetSizes {
    std::vector<int> Widths, Heights;
    std::vector<bool> ColsShown, RowsShown;
};

TSheetSizes sizesOf(const TKivGrid& Grid) {
    TSheetSizes s;
    for (int c = 0; c < Grid.GetCols(); ++c) {
        s.Widths.push_back(Grid.GetColWidth(c));
        s.ColsShown.push_back(Grid.GetColVisible(c));
    }
    for (int r = 0; r < Grid.GetRows(); ++r) {
        s.Heights.push_back(Grid.GetRowHeight(r));
        s.RowsShown.push_back(Grid.GetRowVisible(r));
    }
    return s;
}

// The cells of the sheet on the window, all merged areas among them.
TRect sheetRect(const TKivGrid& Grid) {
    const TRect first = Grid.GetCellRect(0, 0),
                last = Grid.GetCellRect(Grid.GetRows() - 1, Grid.GetCols() - 1);
    return TRect{first.Left, first.Top, last.Right, last.Bottom};
}

// The pixels of Area on the grid's window, row by row.
std::vector<TColor> sheetPixels(TKivGrid& Grid, const TRect& Area) {
    TCanvas* canvas = Grid.GetCanvas();
    std::vector<TColor> out;
    for (int y = Area.Top; y < Area.Bottom; ++y)
        for (int x = Area.Left; x < Area.Right; ++x) out.push_back(canvas->GetPixel(x, y));
    return out;
}

// How many pixels of two same-sized images differ.
int differing(const std::vector<TColor>& A, const std::vector<TColor>& B) {
    if (A.size() != B.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < A.size(); ++i) n += A[i] != B[i];
    return n;
}

class MergedResizeTest : public test::GridTest<> {
protected:
    MergedResizeTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override { grid->SetBounds(0, 0, 580, 380); }

    // Five columns and eight rows: a title across columns 0-3, a wrapped
    // centred text over columns 1-3 and rows 1-2, a right-justified text over
    // columns 2-3, and a text centred down rows 4-6 of column 0.
    void build(TUnitType Unit) {
        grid->SetUnitType(Unit);
        grid->SetCols(5);
        grid->SetRows(8);
        const int widths[] = {60, 90, 110, 90, 70};
        for (int c = 0; c < 5; ++c) grid->SetColWidth(c, widths[c]);
        for (int r = 0; r < 8; ++r) grid->SetRowHeight(r, 30);
        const auto put = [&](int Row, int Col, const char16_t* Text, TAlignment Align) {
            TCellInfo* cell = grid->Cells(Row, Col);
            cell->SetText(Text);
            cell->SetAlignment(Align);
            cell->SetVerAlignment(vtaCenter);
            return cell;
        };
        put(0, 0, u"Merged title across four columns", taCenter)->SetCols(4);
        TCellInfo* wrapped = put(1, 1,
                                 u"A remark long enough to wrap over two lines, ending with the words "
                                 u"within seven days.",
                                 taCenter);
        wrapped->SetWordWrap(true);
        wrapped->SetCols(3);
        wrapped->SetRows(2);
        put(3, 2, u"No. 04417852  2026-12-12", taRightJustify)->SetCols(2);
        put(4, 0, u"Side", taCenter)->SetRows(3);
    }
    // The same design made at once with the given sizes, fully painted.
    void buildWith(TUnitType Unit, const TSheetSizes& Sizes) {
        build(Unit);
        grid->BeginUpdate();
        for (int c = 0; c < grid->GetCols(); ++c) {
            grid->SetColWidth(c, Sizes.Widths[static_cast<std::size_t>(c)]);
            grid->SetColVisible(c, Sizes.ColsShown[static_cast<std::size_t>(c)]);
        }
        for (int r = 0; r < grid->GetRows(); ++r) {
            grid->SetRowHeight(r, Sizes.Heights[static_cast<std::size_t>(r)]);
            grid->SetRowVisible(r, Sizes.RowsShown[static_cast<std::size_t>(r)]);
        }
        grid->EndUpdate();
        grid->Invalidate();
        Pump();
    }
};

TEST_F(MergedResizeTest, MergedCellsRepaintOverTheirNewSizeByEveryPath) {
    struct Case {
        const char* name;
        TUnitType unit;
        std::function<void(TKivGrid&)> resize;
    };
    const Case cases[] = {
        {"a middle column narrowed", utPixel, [](TKivGrid& g) { g.SetColWidth(2, 30); }},
        {"a middle column widened", utPixel, [](TKivGrid& g) { g.SetColWidth(2, 180); }},
        {"a middle column to nothing", utPixel, [](TKivGrid& g) { g.SetColWidth(2, 0); }},
        {"the last merged column narrowed", utPixel, [](TKivGrid& g) { g.SetColWidth(3, 20); }},
        {"a column narrowed in a batch", utPixel,
         [](TKivGrid& g) {
             g.BeginUpdate();
             g.SetColWidth(2, 30);
             g.EndUpdate();
         }},
        {"a column in millimetres", utMillimeter, [](TKivGrid& g) { g.SetPhyColWidth(2, 8.5); }},
        {"a column in inches", utInch, [](TKivGrid& g) { g.SetPhyColWidth(2, 0.4); }},
        {"a column hidden", utPixel, [](TKivGrid& g) { g.SetColVisible(2, false); }},
        {"a middle row taller", utPixel, [](TKivGrid& g) { g.SetRowHeight(5, 70); }},
        {"a middle row shorter", utPixel, [](TKivGrid& g) { g.SetRowHeight(5, 8); }},
        {"a wrapped row shorter", utPixel, [](TKivGrid& g) { g.SetRowHeight(2, 10); }},
        {"a row in millimetres", utMillimeter, [](TKivGrid& g) { g.SetPhyRowHeight(5, 15.0); }},
        {"a row hidden", utPixel, [](TKivGrid& g) { g.SetRowVisible(5, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        build(c.unit);
        grid->Invalidate();
        Pump();
        c.resize(*grid);
        Pump();
        const TRect sheet = sheetRect(*grid);
        const std::vector<TColor> resized = sheetPixels(*grid, sheet);
        const TSheetSizes sizes = sizesOf(*grid);

        freshGrid();
        buildWith(c.unit, sizes);
        EXPECT_EQ(differing(resized, sheetPixels(*grid, sheet)), 0);
    }
}

}  // namespace
}  // namespace kiv
