// Selection and focus drawing: the clip that keeps one repainted cell out of
// the frozen bands (and stays whole when it cannot be saved), the focus mark
// moving without a full repaint, the rubber band repainting only the cells
// whose look changes, the dotted XOR moving line and its cancellation, the
// re-applied cell borders and the small settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grid/KivGridSelection.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

using Slots = std::vector<std::pair<int, int>>;

// Records the cell objects the painters paint (by their merge master).
class SelectionGrid : public TKivGrid {
public:
    using TKivGrid::TKivGrid;
    // Records the cell before delegating, so `painted` lists every cell that the grid's normal
    // paint path draws.
    bool DrawCell(TCanvas* Canvas, TCellInfo* Cell, int XOffset, int YOffset, bool Printing,
                  bool Flag) override {
        note(Cell);
        return TKivGrid::DrawCell(Canvas, Cell, XOffset, YOffset, Printing, Flag);
    }
    // Records the focus and selection painter too, so a cell that loses or gains the focus mark
    // shows up in `painted` even when `DrawCell` is not reached.
    bool DrawFocusSelectCell(TCanvas* Canvas, TCellInfo* Cell, bool Selected, int XOffset,
                             int YOffset) override {
        note(Cell);
        return TKivGrid::DrawFocusSelectCell(Canvas, Cell, Selected, XOffset, YOffset);
    }
    // Entries are kept in call order with duplicates, so a test either sorts them or counts a slot
    // to see how often it was painted.
    Slots painted;

private:
    // A null cell is ignored. A covered slot (`GetNeedDraw` false) is recorded under its merge
    // master's row and column, so one merged area always shows up as a single slot.
    void note(const TCellInfo* Cell) {
        if (!Cell) return;
        if (Cell->GetNeedDraw())
            painted.push_back({Cell->GetRow(), Cell->GetCol()});
        else
            painted.push_back({Cell->GetMergeRow(), Cell->GetMergeCol()});
    }
};

// Hosted on a 600x400 form so the grid has a window and real paint messages.
class SelectionTest : public test::GridTest<SelectionGrid> {
protected:
    SelectionTest() : GridTest(test::GridHost::Form, 600, 400) {}
    // With 6 columns a flat focus index is row * 6 + col, which the focus tests use (1, 1 gives 7
    // and 2, 3 gives 15).
    void shapeGrid() override {
        grid->SetBounds(0, 0, 500, 300);
        grid->SetRows(6);
        grid->SetCols(6);
    }
    // Every slot a cell object, so that every repaint is seen; the painters
    // record from now on.
    void record() {
        // Creating the cell objects comes before the clear, so any painting that the creation
        // itself causes is not counted.
        for (int r = 0; r < grid->GetRows(); ++r)
            for (int c = 0; c < grid->GetCols(); ++c) grid->Cells(r, c);
        grid->painted.clear();
    }
    // Sorting makes the comparison independent of paint order while still keeping duplicates.
    Slots sorted() const {
        Slots out = grid->painted;
        std::sort(out.begin(), out.end());
        return out;
    }
    // Every pixel of the grid's client image.
    std::vector<TColor> image() {
        // Pixels are read row by row, so entry i is at x = i % width and y = i / width; the
        // moving-line test relies on this.
        TCanvas canvas(GetBackingSurface(grid->GetHandle()));
        std::vector<TColor> out;
        for (int y = 0; y < grid->GetClientHeight(); ++y)
            for (int x = 0; x < grid->GetClientWidth(); ++x) out.push_back(canvas.GetPixel(x, y));
        return out;
    }
    TColor pixel(int x, int y) {
        TCanvas canvas(GetBackingSurface(grid->GetHandle()));
        return canvas.GetPixel(x, y);
    }
};

// ---- Clipping one cell out of the frozen bands ----

enum class Edge { Origin, Frozen };

// `clipped` is the expected result of `SaveUpdateRegion`. `left` and `top` say whether each edge
// of the narrowed clip is the end of the frozen band or the grid origin.
struct ClipCase {
    const char* name;
    int fixRows, fixCols, row, col;
    bool clipped;
    Edge left, top;
};

class UpdateRegionTest : public SelectionTest, public ::testing::WithParamInterface<ClipCase> {};

// Each case freezes some rows and columns, asks for the clip of one cell and checks the clip
// rectangle against the frozen-band edges.
TEST_P(UpdateRegionTest, NarrowsTheClipToTheScrollingPart) {
    const ClipCase& c = GetParam();
    grid->SetGridType(gtGrid);
    grid->SetFixRowCount(c.fixRows);
    grid->SetFixColCount(c.fixCols);
    TCanvas* canvas = grid->GetCanvas();
    // Clearing any clip first makes the saved clip count predictable, which is why 0 is expected
    // below.
    SelectClipRgn(canvas, nullptr);
    HRGN region = nullptr;
    // 7 is a value the call cannot leave in place if it writes the count, so the check below shows
    // the count really was written.
    int saved = 7;
    ASSERT_EQ(grid->SaveUpdateRegion(c.row, c.col, region, saved), c.clipped);
    if (!c.clipped) {
        EXPECT_EQ(region, nullptr);
        EXPECT_EQ(canvas->ClipRegion(), nullptr);
        return;
    }
    EXPECT_EQ(saved, 0) << "no clip was selected before";
    const TRect origin = grid->GetCellRect(0, 0);
    // For example, with `fixCols` 2 the left edge is `GetCellRect(0, 1).Right`, the right side of
    // the last frozen column.
    const int left = c.left == Edge::Frozen ? grid->GetCellRect(0, c.fixCols - 1).Right : origin.Left;
    const int top = c.top == Edge::Frozen ? grid->GetCellRect(c.fixRows - 1, 0).Bottom : origin.Top;
    // The narrowed clip always runs to the client's right and bottom; only the left and top depend
    // on the bands.
    EXPECT_EQ(canvas->GetClipRect(), (TRect{left, top, grid->GetClientWidth(), grid->GetClientHeight()}));
    grid->RestoreUpdateRegion(region, saved);
    EXPECT_EQ(canvas->ClipRegion(), nullptr);
}

// Only a band that exists narrows the clip. Body cells are clipped by every frozen band, a
// frozen-row cell only by the frozen columns, and a frozen-column cell only by the frozen rows.
// The frozen corner, a grid with nothing frozen, and a cell in a band when the other band is empty
// are not clipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateRegionTest,
    ::testing::Values(ClipCase{"NothingFrozen", 0, 0, 3, 3, false, Edge::Origin, Edge::Origin},
                      ClipCase{"BodyUnderBothBands", 1, 1, 3, 3, true, Edge::Frozen, Edge::Frozen},
                      ClipCase{"FrozenCorner", 1, 1, 0, 0, false, Edge::Origin, Edge::Origin},
                      ClipCase{"FrozenRowBesideFrozenCols", 1, 1, 0, 3, true, Edge::Frozen, Edge::Origin},
                      ClipCase{"FrozenColUnderFrozenRows", 1, 1, 3, 0, true, Edge::Origin, Edge::Frozen},
                      ClipCase{"BodyBesideFrozenColsOnly", 0, 2, 3, 3, true, Edge::Frozen, Edge::Origin},
                      ClipCase{"FrozenColWithoutFrozenRows", 0, 2, 3, 1, false, Edge::Origin, Edge::Origin},
                      ClipCase{"BodyUnderFrozenRowsOnly", 2, 0, 3, 3, true, Edge::Origin, Edge::Frozen},
                      ClipCase{"FrozenRowWithoutFrozenCols", 2, 0, 1, 3, false, Edge::Origin, Edge::Origin}),
    [](const auto& Info) { return std::string(Info.param.name); });

// Slot (1, 2) lies in the body, but its master starts in frozen row 0, so the master's position
// decides the rule and the clip top stays at the origin.
TEST_F(SelectionTest, ACoveredCellIsClippedAsItsMaster) {
    grid->SetGridType(gtGrid);
    grid->SetFixRowCount(1);
    grid->SetFixColCount(1);
    grid->MergeCells(0, 1, 1, 2);  // a frozen-row master reaching into the body
    HRGN region = nullptr;
    int saved = 0;
    ASSERT_TRUE(grid->SaveUpdateRegion(1, 2, region, saved));
    EXPECT_EQ(grid->GetCanvas()->GetClipRect().Top, grid->GetCellRect(0, 0).Top) << "the frozen-row rule";
    grid->RestoreUpdateRegion(region, saved);
}

// With a clip already in place the saved count is 1. Restoring must bring back exactly the earlier
// 5,5,200,200 rectangle, not merely remove the narrowing.
TEST_F(SelectionTest, AnEarlierClipComesBack) {
    grid->SetGridType(gtGrid);
    grid->SetFixRowCount(1);
    TCanvas* canvas = grid->GetCanvas();
    IntersectClipRect(canvas, 5, 5, 200, 200);
    HRGN region = nullptr;
    int saved = 0;
    ASSERT_TRUE(grid->SaveUpdateRegion(3, 3, region, saved));
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(canvas->GetClipRect().Top, grid->GetCellRect(0, 0).Bottom);
    grid->RestoreUpdateRegion(region, saved);
    EXPECT_EQ(canvas->GetClipRect(), (TRect{5, 5, 200, 200}));
    // Clears the clip so the canvas is left as the other tests expect.
    SelectClipRgn(canvas, nullptr);
}

// With no region to save into, `NarrowClip` reports failure with a saved count of -1 and leaves
// the current clip untouched, so a failed save never narrows a clip it could not restore.
TEST_F(SelectionTest, AClipThatCannotBeSavedIsNotNarrowed) {
    TCanvas* canvas = grid->GetCanvas();
    IntersectClipRect(canvas, 5, 5, 200, 200);
    int saved = 0;
    EXPECT_FALSE(NarrowClip(canvas, nullptr, saved, TRect{50, 50, 100, 100}));
    EXPECT_EQ(saved, -1);
    EXPECT_EQ(canvas->GetClipRect(), (TRect{5, 5, 200, 200}));
    SelectClipRgn(canvas, nullptr);
}

// A saved count of -1 marks a failed save. Restoring then keeps the clip, yet still frees the
// region, which is why `DeleteObject` on it fails afterwards.
TEST_F(SelectionTest, RestoringAFailedSaveKeepsTheClipAndFreesTheRegion) {
    TCanvas* canvas = grid->GetCanvas();
    IntersectClipRect(canvas, 5, 5, 200, 200);
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    grid->RestoreUpdateRegion(region, -1);
    EXPECT_EQ(canvas->GetClipRect(), (TRect{5, 5, 200, 200}));
    EXPECT_FALSE(DeleteObject(region)) << "already freed";
    SelectClipRgn(canvas, nullptr);
}

// ---- Focus mark ----

TEST_F(SelectionTest, MovingTheFocusRepaintsTwoCellsNotTheGrid) {
    grid->SelectCells(1, 1, 1, 1);
    Pump();
    // The first mark records the focus cell's flat index, 1 * 6 + 1 = 7.
    grid->DrawFocusRect(grid->GetCanvas());
    EXPECT_EQ(grid->GetPrevFocusIndex(), 1 * 6 + 1);
    const TRect old = grid->GetCellRect(1, 1);
    // The pixel just inside the marked cell, compared later once the mark is drawn there again.
    const TColor marked = pixel(old.Left + 1, old.Top + 1);

    grid->SelectCells(2, 3, 2, 3);
    Pump();  // the whole-grid repaint SelectCells asks for, out of the way
    // Recording starts after the pump, so only what `DrawFocusRect` paints is counted.
    record();
    const int wholeRepaints = grid->GetRepaintCounts().Grid;
    grid->DrawFocusRect(grid->GetCanvas());
    // An unchanged whole-grid count and a single painted slot show that moving the mark repaints
    // cells, not the grid.
    EXPECT_EQ(grid->GetRepaintCounts().Grid, wholeRepaints);
    EXPECT_EQ(sorted(), (Slots{{2, 3}}));
    EXPECT_EQ(grid->GetPrevFocusIndex(), 2 * 6 + 3);

    // Back to (1, 1) by hand: the old mark goes, the new one comes.
    record();
    // No pump this time, so `DrawFocusRect` itself must repaint (2, 3) without its mark and draw
    // the mark on (1, 1). That gives the two slots below, and the pixel matches the earlier marked
    // one.
    grid->SelectCells(1, 1, 1, 1);
    grid->DrawFocusRect(grid->GetCanvas());
    EXPECT_EQ(sorted(), (Slots{{1, 1}, {2, 3}}));
    EXPECT_EQ(pixel(old.Left + 1, old.Top + 1), marked);
}

// With whole-row selection no focus mark is drawn, but the cell that carried the old mark is
// repainted plain and the stored index becomes -1.
TEST_F(SelectionTest, RowSelectDrawsNoMarkButClearsTheOldOne) {
    grid->SelectCells(1, 1, 1, 1);
    grid->DrawFocusRect(grid->GetCanvas());
    ASSERT_EQ(grid->GetPrevFocusIndex(), 7);
    TKivGridOptions options = grid->GetOptions();
    options.Include(kgoRowSelect);
    record();
    grid->SetOptions(options);
    grid->SelectCells(3, 0, 3, 5);
    // The clear comes after `SelectCells` so that only `DrawFocusRect`'s painting is compared.
    grid->painted.clear();
    grid->DrawFocusRect(grid->GetCanvas());
    EXPECT_EQ(sorted(), (Slots{{1, 1}})) << "only the previous focus cell, plain";
    EXPECT_EQ(grid->GetPrevFocusIndex(), -1);
}

// Inside a `BeginUpdate` batch nothing is painted and no index is stored. The same holds for a
// grid created without a parent window.
TEST_F(SelectionTest, NoMarkInsideABatchOrWithoutAWindow) {
    grid->SelectCells(2, 2, 2, 2);
    grid->BeginUpdate();
    record();
    grid->DrawFocusRect(grid->GetCanvas());
    EXPECT_TRUE(grid->painted.empty());
    EXPECT_EQ(grid->GetPrevFocusIndex(), -1);
    grid->EndUpdate();

    TKivGrid alone(nullptr);
    alone.SelectCells(1, 1, 1, 1);
    alone.DrawFocusRect(alone.GetCanvas());
    EXPECT_EQ(alone.GetPrevFocusIndex(), -1);
}

// While a child control placed on the grid is the form's active control, the grid draws no mark.
TEST_F(SelectionTest, NoMarkWhileAControlOnTheGridHoldsTheFocus) {
    auto placed = std::make_unique<TCustomControl>(nullptr);
    placed->SetParent(grid.get());
    placed->SetBounds(5, 5, 20, 20);
    Pump();
    form->SetActiveControl(placed.get());
    grid->SelectCells(2, 2, 2, 2);
    record();
    grid->DrawFocusRect(grid->GetCanvas());
    EXPECT_TRUE(grid->painted.empty());
    EXPECT_EQ(grid->GetPrevFocusIndex(), -1);
    // Focus is handed back before the control is destroyed.
    form->SetActiveControl(nullptr);
    placed.reset();
}

// After scrolling to row 30, focus cell (2, 2) sits under the single frozen row, so no mark is
// drawn. The test is skipped if this window cannot scroll the body that far.
TEST_F(SelectionTest, NoMarkWhileTheFocusCellIsScrolledUnderFrozenRows) {
    grid->SetGridType(gtGrid);
    grid->SetRows(60);
    grid->SetFixRowCount(1);
    grid->SelectCells(2, 2, 2, 2);
    grid->SetTopRow(30);
    Pump();
    if (grid->GetTopRow() <= 2) GTEST_SKIP() << "the body does not scroll in this window";
    record();
    grid->DrawFocusRect(grid->GetCanvas());
    EXPECT_TRUE(grid->painted.empty());
    EXPECT_EQ(grid->GetPrevFocusIndex(), -1);
}

// ---- Rubber band ----

TEST_F(SelectionTest, ShrinkingTheBandRepaintsOnlyWhatLeftIt) {
    grid->SelectCells(1, 1, 1, 1);
    Pump();
    // With no cell given, the band runs from the focus cell (1, 1) to the target row and column;
    // selection and drag rectangle both become 1,1 to 3,3.
    grid->DrawSelection(nullptr, 3, 3);
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{1, 1, 3, 3}));
    EXPECT_EQ(grid->GetDragRect(), (TGridRegion{1, 1, 3, 3}));

    record();
    const int wholeRepaints = grid->GetRepaintCounts().Grid;
    grid->DrawSelection(nullptr, 2, 2);
    EXPECT_EQ(grid->GetRepaintCounts().Grid, wholeRepaints);
    // Shrinking 3x3 to 2x2 leaves five cells, (1,3), (2,3), (3,1), (3,2) and (3,3). They are
    // repainted together with focus cell (1,1), and the whole grid is not repainted.
    EXPECT_EQ(sorted(), (Slots{{1, 1}, {1, 3}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}));
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{1, 1, 2, 2}));

    // The same target again repaints nothing.
    record();
    grid->DrawSelection(nullptr, 2, 2);
    EXPECT_TRUE(grid->painted.empty());
}

// Growing 1,1-2,2 to 1,1-2,3 adds (1,3) and (2,3); with the focus cell (1,1) that makes three
// slots.
TEST_F(SelectionTest, GrowingTheBandRepaintsTheNewCellsAndTheFocus) {
    grid->SelectCells(1, 1, 1, 1);
    grid->DrawSelection(nullptr, 2, 2);
    Pump();
    record();
    grid->DrawSelection(nullptr, 2, 3);
    EXPECT_EQ(sorted(), (Slots{{1, 1}, {1, 3}, {2, 3}}));
    const TRect r = grid->GetCellRect(2, 3);
    // A pixel a few pixels inside the new cell no longer has the grid's background colour.
    EXPECT_NE(pixel(r.Left + 3, r.Top + 3), ColorToRGB(grid->GetColor())) << "tinted as selected";
}

TEST_F(SelectionTest, WithCtrlDownEverySelectedBodyCellIsRepainted) {
    grid->SelectCells(1, 1, 1, 1);
    grid->DrawSelection(nullptr, 2, 2);
    Pump();
    record();
    // The real keyboard state is saved and restored around the call, so later tests do not see
    // Ctrl held down.
    Byte keys[256] = {};
    ASSERT_TRUE(GetKeyboardState(keys));
    Byte down[256];
    std::copy(std::begin(keys), std::end(keys), std::begin(down));
    // The high bit marks a key as down in a Windows keyboard state table.
    down[VK_CONTROL] = 0x80;
    SetKeyboardState(down);
    grid->DrawSelection(nullptr, 2, 3);
    SetKeyboardState(keys);
    // With Ctrl down the whole new 2x3 band is repainted, not just the cells that changed.
    EXPECT_EQ(sorted(), (Slots{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}));
}

TEST_F(SelectionTest, DraggingOntoAMergedAreaSelectsAllOfIt) {
    // The merged area spans rows 2 to 3 and columns 2 to 4.
    grid->MergeCells(2, 2, 3, 4);
    grid->SelectCells(0, 0, 0, 0);
    // Dragging from (0, 0) onto a slot of the merge widens the band to take in the whole area, up
    // to column 4. Dragging back from (5, 5) to (2, 3) pulls in its top-left corner, giving 2,2 to
    // 5,5.
    grid->DrawSelection(grid->PeekCell(3, 3), 3, 3);
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{0, 0, 3, 4}));
    grid->SelectCells(5, 5, 5, 5);
    grid->DrawSelection(nullptr, 2, 3);
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{2, 2, 5, 5}));
}

TEST_F(SelectionTest, AMergedAreaIsPaintedOnceNotPerCoveredSlot) {
    grid->MergeCells(2, 2, 3, 4);
    grid->SelectCells(0, 0, 0, 0);
    Pump();
    record();
    grid->DrawSelection(nullptr, 3, 4);
    // Covered slots are recorded under their master (2, 2), so exactly one entry shows the area
    // was painted once.
    EXPECT_EQ(std::count(grid->painted.begin(), grid->painted.end(), std::make_pair(2, 2)), 1);
}

// Rows run 0 to 5, so row 6 and row -1 leave the selection at the focus cell.
TEST_F(SelectionTest, PointsOutsideTheSheetAreIgnored) {
    grid->SelectCells(1, 1, 1, 1);
    grid->DrawSelection(nullptr, 6, 2);
    grid->DrawSelection(nullptr, -1, 2);
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{1, 1, 1, 1}));
}

// With a single-cell selection the rectangle is that cell's; after dragging it covers the band 1,1
// to 3,2.
TEST_F(SelectionTest, SelRectCoversTheSelectionOrTheFocusCell) {
    grid->SelectCells(1, 1, 1, 1);
    EXPECT_EQ(grid->GetSelRect(), grid->RegionRect(1, 1, 1, 1));
    grid->DrawSelection(nullptr, 3, 2);
    EXPECT_EQ(grid->GetSelRect(), grid->RegionRect(1, 1, 3, 2));
}

// ---- Moving line ----

TEST_F(SelectionTest, TheMovingLineShowsOnceAndGoesTheSecondTime) {
    Pump();
    const std::vector<TColor> before = image();
    // A red pen of width 2 is set to check that drawing the line restores the caller's pen
    // settings.
    TPen* pen = grid->GetCanvas()->GetPen();
    pen->SetColor(clRed);
    pen->SetWidth(2);
    grid->DrawMovingLine({100, 20}, {100, 200});
    const std::vector<TColor> shown = image();
    EXPECT_NE(shown, before);
    // Only the line's column changed.
    const int w = grid->GetClientWidth();
    // `i % w` is the pixel's x, so every changed pixel must lie in column 100. The line is drawn
    // one pixel wide whatever the pen width is.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != before[i]) {
            ASSERT_EQ(static_cast<int>(i) % w, 100);
        }
    }
    EXPECT_EQ(pen->GetColor(), clRed) << "the canvas pen comes back";
    EXPECT_EQ(pen->GetWidth(), 2);
    EXPECT_EQ(pen->GetMode(), pmCopy);
    // Drawing the same line a second time inverts the same pixels back, giving the original image.
    grid->DrawMovingLine({100, 20}, {100, 200});
    EXPECT_EQ(image(), before);
}

TEST_F(SelectionTest, CancellingAColumnResizeRemovesItsLine) {
    Pump();
    const std::vector<TColor> before = image();
    const int x = 120;
    const int shadow = grid->ShadowWidth();
    // The line runs at x from the top margin to the bottom of the grid above the shadow and bottom
    // margin, offset by the origin, as a column resize line would.
    grid->DrawMovingLine({x, grid->GetTopMargin() + grid->GetOriginY()},
                         {x, grid->GetTotalHeight() - shadow - grid->GetBottomMargin() + grid->GetOriginY()});
    ASSERT_NE(image(), before);
    // The state, line point, tracking point and sizing index mimic a column resize in progress.
    grid->SetState(gsColSizing);
    grid->SetMovingLinePoint({x, 50});
    grid->SetTrackingPoint({x, 50});
    grid->SetSizingIndex(-1, 2);
    // `WM_CANCELMODE` erases the line, returns to `gsNormal`, and resets both points to -1,-1 and
    // the sizing column to -1.
    grid->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(image(), before);
    EXPECT_EQ(grid->GetState(), gsNormal);
    EXPECT_EQ(grid->GetMovingLinePoint(), (TPoint{-1, -1}));
    EXPECT_EQ(grid->GetTrackingPoint(), (TPoint{-1, -1}));
    EXPECT_EQ(grid->GetSizingCol(), -1);
}

TEST_F(SelectionTest, CancellingARowResizeRemovesItsLine) {
    Pump();
    const std::vector<TColor> before = image();
    const int y = 70;
    // The row version spans the grid's width between the margins at y = 70.
    grid->DrawMovingLine(
        {grid->GetLeftMargin() + grid->GetOriginX(), y},
        {grid->GetTotalWidth() - grid->ShadowWidth() - grid->GetRightMargin() + grid->GetOriginX(), y});
    ASSERT_NE(image(), before);
    grid->SetState(gsRowSizing);
    grid->SetMovingLinePoint({30, y});
    // Calling `CancelMode` directly must erase the line just as the window message does.
    grid->CancelMode();
    EXPECT_EQ(image(), before);
    EXPECT_EQ(grid->GetState(), gsNormal);
}

// Outside a resize, cancelling only resets the state; the tracking point and the drag rectangle of
// the earlier selection stay.
TEST_F(SelectionTest, CancelOutsideAResizeOnlyResetsTheState) {
    grid->SelectCells(1, 1, 2, 2);
    grid->SetTrackingPoint({5, 5});
    grid->CancelMode();
    EXPECT_EQ(grid->GetState(), gsNormal);
    EXPECT_EQ(grid->GetTrackingPoint(), (TPoint{5, 5}));
    EXPECT_EQ(grid->GetDragRect(), (TGridRegion{1, 1, 2, 2}));
}

// ---- Borders and settings ----

TEST_F(SelectionTest, ResetCellFrameKeepsTheBordersAndTheirNeighbours) {
    TCellInfo* cell = grid->Cells(2, 2);
    cell->SetTopFrame(true);
    cell->SetBottomFrame(true);
    cell->SetLeftLine(false);
    Pump();
    const int repaints = grid->GetRepaintCounts().Grid + grid->GetRepaintCounts().Cells;
    // Resetting keeps this cell's top and bottom frames and its hidden left line. The facing sides
    // of neighbours agree: (1, 2) gets a bottom frame, (3, 2) a top frame, and (2, 1) loses its
    // right line.
    grid->ResetCellFrame(cell);
    EXPECT_TRUE(cell->GetTopFrame());
    EXPECT_TRUE(cell->GetBottomFrame());
    EXPECT_FALSE(cell->GetLeftFrame());
    EXPECT_FALSE(cell->GetRightFrame());
    EXPECT_FALSE(cell->GetLeftLine());
    EXPECT_TRUE(cell->GetRightLine());
    EXPECT_TRUE(cell->GetTopLine());
    EXPECT_TRUE(grid->Cells(1, 2)->GetBottomFrame()) << "the facing sides agree";
    EXPECT_TRUE(grid->Cells(3, 2)->GetTopFrame());
    EXPECT_FALSE(grid->Cells(2, 1)->GetRightLine());
    // The update batch used for the reset is balanced, and a repaint still follows.
    EXPECT_EQ(grid->GetUpdateCount(), 0);
    EXPECT_GT(grid->GetRepaintCounts().Grid + grid->GetRepaintCounts().Cells, repaints)
        << "the last change repaints";
    // A null cell is accepted.
    grid->ResetCellFrame(nullptr);
}

TEST_F(SelectionTest, SmallSettings) {
    // Negative values are stored as 0, while valid values are kept; each setter is read back
    // through the getter named in the call after it.
    grid->SetMovingOnRow(-4);
    EXPECT_EQ(grid->GetResizeColOnRow(), 0);
    grid->SetMovingOnRow(3);
    EXPECT_EQ(grid->GetResizeColOnRow(), 3);
    grid->SetMovingOnCol(-1);
    EXPECT_EQ(grid->GetResizeRowOnCol(), 0);
    grid->SetMovingOnCol(5);
    EXPECT_EQ(grid->GetResizeRowOnCol(), 5);

    const int repaints = grid->GetRepaintCounts().Grid;
    // Setting the same shadow colour causes no repaint; a different colour is stored and repaints
    // the grid.
    grid->SetShadowColor(grid->GetShadowColor());
    EXPECT_EQ(grid->GetRepaintCounts().Grid, repaints);
    grid->SetShadowColor(clRed);
    EXPECT_EQ(grid->GetShadowColor(), clRed);
    EXPECT_GT(grid->GetRepaintCounts().Grid, repaints);
}

// Without a rich editor attached, `RichEditSelectionChange` does not raise the event.
TEST_F(SelectionTest, NoRichEditorNoSelectionChangeEvent) {
    int raised = 0;
    grid->OnRichEditSelectionChange = [&](TObject*) { ++raised; };
    EXPECT_EQ(grid->GetRichEdit(), nullptr);
    grid->RichEditSelectionChange(nullptr);
    EXPECT_EQ(raised, 0);
}

}  // namespace
}  // namespace kiv
