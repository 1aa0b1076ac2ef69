// Cell rectangles, hit tests and view regions: rectangles from the running
// edges, text block placement, points back to cells (frozen bands, hidden
// rows, merges), the view and print regions, DrawPrn and the placement
// messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/graphics/Bitmap.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Records the cells DrawPrn hands to the cell painter.
class RectsGrid : public TKivGrid {
public:
    using TKivGrid::TKivGrid;
    // One call to the cell painter: the cell's row and column, the offsets and the printing flag
    // DrawCell received. The defaulted equality lets a whole vector of calls be compared at once.
    struct Drawn {
        int Row, Col, X, Y;
        bool Printing;
        friend bool operator==(const Drawn&, const Drawn&) = default;
    };
    std::vector<Drawn> drawn;
    // Logs every cell the grid asks to paint, in call order, and draws nothing itself.
    bool DrawCell(TCanvas*, TCellInfo* Cell, int XOffset, int YOffset, bool Printing, bool) override {
        drawn.push_back({Cell->GetRow(), Cell->GetCol(), XOffset, YOffset, Printing});
        return false;
    }
};

// Every test here runs on a grid hosted in a form, so it has a window for the hit-test,
// invalidation and message tests.
class RectsTest : public test::GridTest<RectsGrid> {
protected:
    RectsTest() : GridTest(test::GridHost::Form) {}
};

// ---- Rectangles ----

// A new invoice: margins 30 and origin 10 put column 0 and row 0 at 40.
TEST_F(RectsTest, CellRectanglesFromTheRunningEdges) {
    // Columns are 60 wide and rows 18 high by default. Column 1 now runs 100..200, and columns 2
    // and 3 run 200..260 and 260..320. Row 2 collapses to the single edge y = 76 (40 + 2 × 18).
    grid->SetColWidth(1, 100);
    grid->SetRowVisible(2, false);
    struct Case {
        const char* name;
        int row, col;
        TRect expected;
    };
    // Rectangles are {Left, Top, Right, Bottom}. The hidden row's top and bottom are both 76, and
    // row 3 starts on that same edge. Row and column -1 collapse to the sheet's first corner,
    // while (4, 4) on this four-by-four sheet starts at its far corner (320, 94).
    const Case cases[] = {
        {"first cell", 0, 0, {40, 40, 100, 58}},
        {"wide column", 0, 1, {100, 40, 200, 58}},
        {"hidden row has no height", 2, 3, {260, 76, 320, 76}},
        {"row after the hidden one", 3, 3, {260, 76, 320, 94}},
        {"before the sheet", -1, -1, {40, 40, 40, 40}},
        {"past the sheet", 4, 4, {320, 94, 40, 40}},
    };
    // Without frozen bands, the public and the internal rectangles must agree.
    for (const Case& c : cases) {
        EXPECT_EQ(grid->GetCellRect(c.row, c.col), c.expected) << c.name;
        EXPECT_EQ(grid->InternalCellRect(c.row, c.col), c.expected) << c.name;
    }
}

// On an Excel grid, frozen row 0 and frozen column 0 sit right after the title bands, whatever the
// scroll origin.
TEST_F(RectsTest, FrozenRowsAndColumnsHangFromTheTitleBands) {
    grid->SetGridType(gtExcel);
    grid->SetFixRowCount(1);
    grid->SetFixColCount(1);
    const int tw = grid->GetTitleWidth(), th = grid->GetTitleHeight();
    EXPECT_EQ(grid->GetCellRect(0, 0), (TRect{tw, th, tw + 60, th + 18}));
    // The body hangs from the scroll origin.
    EXPECT_EQ(grid->GetCellRect(1, 1).Top, grid->GetOriginY() + 18);
    // Column 0 is frozen, so body column 1 starts one default width (60) past the origin.
    EXPECT_EQ(grid->GetCellRect(1, 1).Left, grid->GetOriginX() + 60);
    // The internal rectangle ignores the frozen placement and hangs row 0 from the origin like any
    // other row.
    EXPECT_EQ(grid->InternalCellRect(0, 0).Top, grid->GetOriginY());
}

TEST_F(RectsTest, RegionRectangles) {
    // A region with a negative row yields the empty rectangle at 0.
    EXPECT_EQ(grid->RegionRect(-1, 0, 2, 2), (TRect{0, 0, 0, 0}));
    // The arguments are top row, left column, bottom row and right column. Row 1 starts at 58 (40
    // + 18) and row 2 ends at 94; column 1 starts at 100 and column 3 ends at 280 (40 + 4 × 60).
    EXPECT_EQ(grid->RegionRect(1, 1, 2, 3), (TRect{100, 58, 280, 94}));
    grid->Cells(1, 1)->SetCols(2);  // the region's far corner spans its merge
    // Region (0, 0)-(1, 1) now reaches column 2's right edge at 220, because its corner cell is
    // merged over two columns.
    EXPECT_EQ(grid->RegionRect(0, 0, 1, 1), (TRect{40, 40, 220, 76}));
    // Client clipping raises negative edges to 0 and keeps the rest.
    EXPECT_EQ(grid->GetRectInClient(TRect{-5, -5, 20, 30}), (TRect{0, 0, 20, 30}));
    // A rectangle lying wholly left of and above the client clips to nothing.
    EXPECT_TRUE(grid->GetRectInClient(TRect{-50, -50, -20, -30}).IsEmpty());
}

TEST_F(RectsTest, TextBlockPlacement) {
    // The expected blocks are built from extents measured on this same canvas, so the cases hold
    // for whatever font it carries.
    TBitmap bitmap(1, 1);
    TCanvas& canvas = *bitmap.Canvas();
    const TSize ab = canvas.TextExtent(u"ab");
    const TSize wide = canvas.TextExtent(u"a much wider text than the rectangle");
    // The rectangle is 30 pixels wide and 80 high, so centring splits (30 - width) and (80 -
    // height) equally between the two sides.
    const TRect rect{10, 20, 40, 100};
    struct Case {
        const char* name;
        WideString text;
        TAlignment align;
        TVerAlignment valign;
        TRect expected;
    };
    // "Only line breaks" yields a zero-size block at the rectangle's centre (10 + 15, 20 + 40).
    // Centred text that is too wide starts at the left edge, while right-aligned text keeps its
    // right edge at 40 and starts left of the rectangle.
    const Case cases[] = {
        {"top left", u"ab", taLeftJustify, vtaTop, {10, 20, 10 + ab.cx, 20 + ab.cy}},
        {"bottom right", u"ab", taRightJustify, vtaBottom, {40 - ab.cx, 100 - ab.cy, 40, 100}},
        {"two lines centred",
         u"ab\r\nab",
         taCenter,
         vtaCenter,
         {10 + (30 - ab.cx) / 2, 20 + (80 - 2 * ab.cy) / 2, 10 + (30 - ab.cx) / 2 + ab.cx,
          20 + (80 - 2 * ab.cy) / 2 + 2 * ab.cy}},
        {"empty lines add nothing", u"ab\r\n\r\n", taLeftJustify, vtaTop, {10, 20, 10 + ab.cx, 20 + ab.cy}},
        {"centred, too wide: starts at the left",
         u"a much wider text than the rectangle",
         taCenter,
         vtaTop,
         {10, 20, 10 + wide.cx, 20 + wide.cy}},
        {"right, too wide: starts further left",
         u"a much wider text than the rectangle",
         taRightJustify,
         vtaTop,
         {40 - wide.cx, 20, 40, 20 + wide.cy}},
        {"only line breaks", u"\r\n\n", taCenter, vtaCenter, {25, 60, 25, 60}},
    };
    // An angle of 0 lays the block out unrotated.
    for (const Case& c : cases)
        EXPECT_EQ(grid->GetTextRect(&canvas, c.text, rect, c.align, c.valign, 0), c.expected) << c.name;
    // Turned a quarter, the block is as wide as the text is high.
    const TRect turned = grid->GetTextRect(&canvas, u"ab", rect, taLeftJustify, vtaTop, 90);
    EXPECT_EQ(turned.Width(), ab.cy);
    EXPECT_EQ(turned.Height(), ab.cx);
}

// ---- Hit tests ----

TEST_F(RectsTest, PointsBackToCells) {
    // Six rows of 18 from y = 40: row 0 is 40..58, row 1 is 58..76, row 3 is 76..94, row 4 is
    // 94..112 and row 5 is 112..130. The four columns of 60 end at 280.
    grid->SetRows(6);
    grid->SetRowVisible(2, false);  // rows 1 and 3 now share the edge y = 76
    struct Case {
        const char* name;
        TPoint point;
        int row, col;          // InternalCellFromPoint
        int hintRow, hintCol;  // HintCellFromPoint
    };
    // The internal look-up clamps a point off the sheet to the nearest cell, where the hint
    // look-up answers -1 for both. The far corner (280, 130) still belongs to cell (5, 3).
    const Case cases[] = {
        {"inside the first cell", {50, 45}, 0, 0, 0, 0},
        {"inside a later cell", {150, 80}, 3, 1, 3, 1},
        {"a shared edge belongs to the lower row", {150, 58}, 1, 1, 1, 1},
        {"a hidden row is never hit", {150, 76}, 3, 1, 3, 1},
        {"left of and above the sheet", {0, 0}, 0, 0, -1, -1},
        {"right of and below the sheet", {590, 390}, 5, 3, -1, -1},
        {"bottom-right corner", {280, 130}, 5, 3, 5, 3},
    };
    for (const Case& c : cases) {
        // The outputs are seeded with -9 so that a call which leaves them untouched cannot pass.
        int row = -9, col = -9;
        grid->InternalCellFromPoint(c.point, row, col);
        EXPECT_EQ(row, c.row) << c.name;
        EXPECT_EQ(col, c.col) << c.name;
        grid->HintCellFromPoint(c.point, row, col);
        EXPECT_EQ(row, c.hintRow) << c.name;
        EXPECT_EQ(col, c.hintCol) << c.name;
    }
}

// Row 2 spans 76..94 here and column 1 spans 100..160. The look-up still reports row 2 even though
// no cell object exists there yet.
TEST_F(RectsTest, AnEmptySlotAnswersNoObject) {
    int row = -1, col = -1;
    EXPECT_EQ(grid->InternalCellFromPoint(TPoint{150, 80}, row, col), nullptr);
    EXPECT_EQ(row, 2);
    EXPECT_FALSE(grid->PeekCell(TPoint{150, 80}));
    // Creates the object for the slot under the point, which both look-ups then find.
    TCellInfo* cell = grid->Cells(2, 1);
    EXPECT_EQ(grid->InternalCellFromPoint(TPoint{150, 80}, row, col), cell);
    EXPECT_TRUE(grid->PeekCell(TPoint{150, 80}));
}

// The object-making look-up: the same cell as InternalCellFromPoint, its
// object created where there was none, a merge answering its master.
TEST_F(RectsTest, CellFromPointCreatesTheCellUnderThePoint) {
    // The merge at (1, 2) covers rows 1..2 and columns 2..3, so (230, 80), which lies in column 3
    // and row 2, lands on a covered slot.
    TCellInfo* master = grid->Cells(1, 2);
    master->SetRows(2);
    master->SetCols(2);
    struct Case {
        const char* name;
        TPoint point;
        int row, col;
    };
    // On this four-by-four sheet, points off either end clamp to (0, 0) and (3, 3), just as in the
    // internal look-up.
    const Case cases[] = {
        {"an empty slot", {150, 80}, 2, 1},
        {"above and left of the sheet: the first cell", {0, 0}, 0, 0},
        {"beyond the sheet: the last cell", {590, 390}, 3, 3},
        {"a covered slot: its master", {230, 80}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCellInfo* cell = grid->CellFromPoint(c.point);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetRow(), c.row);
        EXPECT_EQ(cell->GetCol(), c.col);
        // The created object is stored: a plain peek at its slot returns it, and a second look-up
        // makes no duplicate.
        EXPECT_EQ(grid->PeekCell(c.row, c.col), cell);
        EXPECT_EQ(grid->CellFromPoint(c.point), cell) << "made once";
    }
    // With no rows there is no slot to create a cell in.
    grid->SetRows(0);
    EXPECT_EQ(grid->CellFromPoint(TPoint{150, 80}), nullptr) << "no cell slots";
}

TEST_F(RectsTest, APointInAMergeAnswersItsMaster) {
    TCellInfo* master = grid->Cells(1, 1);
    master->SetRows(2);
    master->SetCols(2);
    int row = -1, col = -1;
    // The point falls in column 2 (160..220) and row 2 (76..94), inside the merge. Both the
    // returned object and the output row and column are the master's.
    EXPECT_EQ(grid->InternalCellFromPoint(TPoint{170, 80}, row, col), master);  // inside (2, 2)
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
}

TEST_F(RectsTest, FrozenBandIsSearchedFirst) {
    grid->SetGridType(gtExcel);
    grid->SetRows(10);
    grid->SetFixRowCount(2);
    const TRect frozen = grid->GetCellRect(1, 0);
    const TRect body = grid->GetCellRect(5, 0);
    int row = -1, col = -1;
    // Row 1 lies in the frozen band and row 5 in the scrolled body, so each must be found in its
    // own band.
    grid->InternalCellFromPoint(TPoint{frozen.Left + 2, frozen.Top + 2}, row, col);
    EXPECT_EQ(row, 1);
    grid->InternalCellFromPoint(TPoint{body.Left + 2, body.Top + 2}, row, col);
    EXPECT_EQ(row, 5);
    // A point on frozen row 1's bottom edge answers row 2, the first row below the frozen pair,
    // not row 1.
    grid->InternalCellFromPoint(TPoint{body.Left + 2, frozen.Bottom}, row, col);
    EXPECT_EQ(row, 2);
}

TEST_F(RectsTest, FirstCellSearchesARangeOfSpans) {
    grid->SetRows(8);
    // Row r spans [40 + 18r, 58 + 18r) in the window.
    EXPECT_EQ(grid->GetFirstCell(40, false, -1, -1), 0);
    EXPECT_EQ(grid->GetFirstCell(58, false, -1, -1), 1);
    EXPECT_EQ(grid->GetFirstCell(39, false, -1, -1), -1);
    // 184 = 40 + 8 × 18 is row 7's bottom edge and is still counted; one pixel further lies off
    // the sheet.
    EXPECT_EQ(grid->GetFirstCell(184, false, -1, -1), 7);  // the sheet's far edge
    EXPECT_EQ(grid->GetFirstCell(185, false, -1, -1), -1);
    // 100 lies in row 3 (94..112), outside rows 0..1, so nothing is found.
    EXPECT_EQ(grid->GetFirstCell(100, false, 0, 1), -1);  // outside the range
    // With the flag true the search runs over columns. 100 is where column 1 begins (40 + 60), and
    // a range starting at column 2 excludes it.
    EXPECT_EQ(grid->GetFirstCell(100, true, -1, -1), 1);
    EXPECT_EQ(grid->InternalFirstCell(100, true, 2, -1), -1);
}

// ---- View regions ----

TEST_F(RectsTest, ViewRegionCoversTheWindow) {
    // A 300 by 200 window over a 40 by 20 sheet, so the view ends well before the sheet does.
    grid->SetBounds(0, 0, 300, 200);
    grid->SetRows(40);
    grid->SetCols(20);
    int changes = 0;
    grid->OnLeftTopChange = [&](TObject*) { ++changes; };
    grid->CalViewRegion();
    EXPECT_EQ(grid->GetTopRow(), 0);
    EXPECT_EQ(grid->GetLeftCol(), 0);
    // Computing the region from the top-left corner moves neither edge, so the change event must
    // not fire.
    EXPECT_EQ(changes, 0);
    // The last row and column that reach the window's far edges.
    int bottom = 0;
    while (grid->GetCellRect(bottom, 0).Bottom < grid->GetClientHeight()) ++bottom;
    int right = 0;
    while (grid->GetCellRect(0, right).Right < grid->GetClientWidth()) ++right;
    // The bottom row and right column are the first whose far edge reaches the client edge, so a
    // row or column shown only in part still counts.
    EXPECT_EQ(grid->GetBottomRow(), bottom);
    EXPECT_EQ(grid->GetRightCol(), right);
}

TEST_F(RectsTest, ViewRegionStartsBelowTheFrozenRows) {
    grid->SetRows(20);
    grid->SetCols(10);
    grid->SetFixRowCount(2);  // not in force on an invoice
    grid->SetFixColCount(1);
    int changes = 0;
    grid->OnLeftTopChange = [&](TObject*) { ++changes; };
    // Switching to Excel brings the frozen counts into force, which moves the view's top to row 2
    // and its left edge to column 1.
    grid->SetGridType(gtExcel);
    EXPECT_EQ(grid->GetTopRow(), 2);
    EXPECT_EQ(grid->GetLeftCol(), 1);
    EXPECT_EQ(changes, 1);  // once, though both moved
    // The frozen band itself runs from row 0 to row 1.
    EXPECT_EQ(grid->GetFixTopRow(), 0);
    EXPECT_EQ(grid->GetFixBottomRow(), 1);
}

// The window of the sheet starting at sheet pixel (X, Y) of an invoice:
// GetCellRect minus (X, Y), so X = Y = 40 puts cell (0, 0) at the origin.
TEST_F(RectsTest, PrintViewRegion) {
    grid->SetRows(10);
    grid->SetCols(6);
    struct Case {
        const char* name;
        int width, height, x, y;
        TGridRegion expected;
    };
    // Regions are {top row, left column, bottom row, right column}. "From the first cell" covers
    // 40..160 by 40..76, which is exactly columns 0..1 and rows 0..1, since the far edges are
    // excluded. The 62 by 20 window at (99, 57) reaches from column 0 (ending at 100) into column
    // 2 (starting at 160), and from row 0 into row 2.
    const Case cases[] = {
        {"whole sheet", 1000, 1000, 0, 0, {0, 0, 9, 5}},
        {"from the first cell", 120, 36, 40, 40, {0, 0, 1, 1}},
        {"window edge on a row edge takes the next row", 60, 18, 100, 58, {1, 1, 1, 1}},
        {"partial rows at both ends", 62, 20, 99, 57, {0, 0, 2, 2}},
        {"beyond the sheet: the whole sheet, clipped away by the painter", 50, 50, 2000, 2000, {0, 0, 9, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid->CalPrintViewRegion(c.width, c.height, c.x, c.y), c.expected) << c.name;
}

TEST_F(RectsTest, DrawPrnPaintsTheCellsInTheWindow) {
    // Each of the 4 × 4 cells gets an object, so the painter has cells to be handed.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) grid->Cells(r, c);
    TBitmap bitmap(200, 100);
    // The window starts at sheet pixel (70, 20): inside row 1 and column 1;
    // 120 x 40 pixels reach into row 3 and column 3.
    grid->DrawPrn(bitmap.Canvas(), 120, 40, 70, 20, true);
    // Every painted cell gets the same offsets, the window's start shifted by the grid's origin,
    // along with the printing flag as passed.
    const int sx = 70 + grid->GetOriginX(), sy = 20 + grid->GetOriginY();
    std::vector<RectsGrid::Drawn> expected;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) expected.push_back({r, c, sx, sy, true});
    EXPECT_EQ(grid->drawn, expected);

    grid->drawn.clear();
    grid->BeginUpdate();
    // Inside the update batch, the call on the grid's own canvas paints nothing, while the call on
    // the bitmap still paints its single cell.
    grid->DrawPrn(grid->GetCanvas(), 120, 40, 0, 0, false);  // nothing on its own canvas in a batch
    grid->DrawPrn(bitmap.Canvas(), 10, 10, 0, 0, false);
    grid->EndUpdate();
    EXPECT_EQ(grid->drawn.size(), 1u);
}

// ---- Invalidation and messages ----

TEST_F(RectsTest, InvalidateRectGrowsByTwoPixels) {
    // Pending paints are handled and the update region cleared first, so the only region left is
    // the one InvalidateRect adds.
    Pump();
    ValidateRect(grid->GetHandle(), nullptr);
    grid->InvalidateRect(TRect{50, 50, 60, 60}, false);
    TRect update;
    ASSERT_TRUE(GetUpdateRect(grid->GetHandle(), update));
    // Two pixels are added on each side: 50 - 2 = 48 and 60 + 2 = 62.
    EXPECT_EQ(update, (TRect{48, 48, 62, 62}));
    // A grid with no parent has no window, and invalidating it must not create one.
    TKivGrid loose(nullptr);
    loose.InvalidateRect(TRect{0, 0, 5, 5}, false);  // no window yet: nothing
    EXPECT_FALSE(loose.HandleAllocated());
}

TEST_F(RectsTest, PlacementMessages) {
    // The grid answers the hint-show message with 1.
    EXPECT_EQ(grid->Perform(CM_HINTSHOW, 0, 0), 1);
    // The point is packed with x in the low word and y in the high word of lParam, and the grid
    // stores it as given.
    grid->Perform(WM_NCHITTEST, 0, MAKELPARAM(123, 45));
    EXPECT_EQ(grid->GetHitTestPos(), (TPoint{123, 45}));
    // A change to the grid's font reaches every column's title font.
    grid->GetFont()->SetSize(14);
    for (int c = 0; c < grid->GetCols(); ++c)
        EXPECT_EQ(grid->GetColumns(c)->GetTitle()->GetFont()->GetSize(), 14);
    // Handling these messages leaves no update batch open.
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

TEST_F(RectsTest, SelectionMembershipAndColumnLetters) {
    EXPECT_FALSE(grid->Selected(0, 0));
    // Letters count from zero: A = 0 through Z = 25, then AA = 26, so 27 is AB. The conversion
    // runs both ways.
    EXPECT_EQ(grid->ColToText(27), u"AB");
    EXPECT_EQ(grid->TextToCol(u"AB"), 27);
}

}  // namespace
}  // namespace kiv
