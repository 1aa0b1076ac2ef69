// The grid as it comes into being and goes: starting values, owned objects
// in order, options, grid type, zoom and the plain setters' repaints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Clipboard.h"
#include "platform/graphics/GraphicsObjects.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

class KivGridTest : public test::WindowsTest {
protected:
    // LifecycleTrace is a static hook shared by every grid. Clearing it after each test keeps a
    // lambda that captured a finished test's local vector from being called when a later test
    // builds or destroys a grid.
    void TearDown() override {
        TCustomKivGrid::LifecycleTrace = nullptr;
        test::WindowsTest::TearDown();
    }
};

TEST_F(KivGridTest, NewGridIsAFourByFourInvoiceSheet) {
    TKivGrid grid(nullptr);
    EXPECT_EQ(grid.GetRows(), 4);
    EXPECT_EQ(grid.GetCols(), 4);
    // The cell list is one flat array of rows × cols slots, so a 4 × 4 grid has 16. Each slot is
    // null until a cell is asked for.
    EXPECT_EQ(grid.GetCellList()->GetCount(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(grid.GetCellList()->Get(i), nullptr);
    EXPECT_EQ(grid.GetColumnList()->GetCount(), 4);
    EXPECT_EQ(grid.GetGridType(), gtInvoice);
    // The whole starting option set is pinned as one bit mask, so adding or dropping any default
    // option fails here even where no single check below covers it.
    EXPECT_EQ(grid.GetOptions().GetBits(), 0x35FFC1FCu);
    EXPECT_TRUE(grid.GetOptions().Contains(kgoAutoNextRowCol));
    // kgoAutoNextRowCol is in the starting options but not in KivGridDeclaredOptions, so the
    // starting set reaches beyond the declared set.
    EXPECT_FALSE(KivGridDeclaredOptions.Contains(kgoAutoNextRowCol));
    EXPECT_EQ(grid.GetLeftMargin(), 30);
    EXPECT_EQ(grid.GetBottomMargin(), 30);
    EXPECT_EQ(grid.GetLeftSpace(), 10);
    EXPECT_EQ(grid.GetBottomSpace(), 10);
    EXPECT_EQ(grid.GetOriginX(), 10);
    EXPECT_EQ(grid.GetOriginY(), 10);
    EXPECT_EQ(grid.GetTitleWidth(), 40);
    EXPECT_EQ(grid.GetTitleHeight(), 20);
    // In the invoice type both title panels have zero width. They only widen when the grid
    // switches to gtExcel, as the grid type test shows.
    EXPECT_EQ(grid.GetRowTitlePanel()->GetWidth(), 0);
    EXPECT_EQ(grid.GetColTitlePanel()->GetWidth(), 0);
    EXPECT_EQ(grid.GetRowTitlePanel()->GetKind(), 1);
    EXPECT_EQ(grid.GetColTitlePanel()->GetKind(), 0);
    EXPECT_EQ(grid.GetWidth(), 324);
    EXPECT_EQ(grid.GetHeight(), 172);
    // 4 x 60 + 30 + 30 and 4 x 18 + 30 + 30, no shadow without kgoShadow.
    EXPECT_EQ(grid.GetTotalWidth(), 300);
    EXPECT_EQ(grid.GetTotalHeight(), 132);
}

TEST_F(KivGridTest, StartingValues) {
    TKivGrid grid(nullptr);
    // Every colour, size and flag here is a starting value that other tests compare against. One
    // example is the column width of 60 and row height of 18 that the totals above are built from.
    EXPECT_EQ(grid.GetBackColor(), clAppWorkSpace);
    EXPECT_EQ(grid.GetLineColor(), clSilver);
    EXPECT_EQ(grid.GetColor(), clWhite);
    EXPECT_EQ(grid.GetFont()->GetName(), u"Tahoma");
    EXPECT_EQ(grid.GetTitleColor(), clBtnFace);
    EXPECT_EQ(grid.GetTitleLineColor(), clGray);
    EXPECT_EQ(grid.GetFocusColor(), clHighlight);
    EXPECT_EQ(grid.GetShadowColor(), clBlack);
    EXPECT_EQ(grid.GetDecimalSeparatorColor(), clRed);
    EXPECT_EQ(grid.GetThousandSeparatorColor(), clGreen);
    EXPECT_EQ(grid.GetCurrencySeparatorColor(), clSilver);
    EXPECT_EQ(grid.GetCurrencyCellWidth(), 12);
    EXPECT_EQ(grid.GetCurrencyDigits(), 2);
    EXPECT_EQ(grid.GetZoom(), 100);
    EXPECT_EQ(grid.GetDefaultColWidth(), 60);
    EXPECT_EQ(grid.GetDefaultRowHeight(), 18);
    EXPECT_EQ(grid.GetFocusIndex(), -1);
    EXPECT_EQ(grid.GetRealRow(), -1);
    EXPECT_EQ(grid.GetRealCol(), -1);
    EXPECT_EQ(grid.GetSortingColIndex(), -1);
    EXPECT_TRUE(grid.GetSortingColASC());
    EXPECT_EQ(grid.GetSortEndRow(), -1);
    EXPECT_EQ(grid.GetFilterEndRow(), -1);
    EXPECT_TRUE(grid.GetFirstShow());
    EXPECT_TRUE(grid.GetShowGroupFooter());
    EXPECT_TRUE(grid.GetLockBackGround());
    EXPECT_TRUE(grid.GetExportHiddenRow());
    EXPECT_TRUE(grid.GetOleReady());
    EXPECT_EQ(grid.GetMoveDirEnter(), mdBottom);
    EXPECT_EQ(grid.GetUnitType(), utPixel);
    EXPECT_EQ(grid.GetBorderStyle(), bsSingle);
    EXPECT_EQ(grid.GetScrollBars(), ssBoth);
    EXPECT_EQ(grid.GetColumnTitleAlign(), taCenter);
    EXPECT_EQ(grid.GetVersion(), u"7.2");
    EXPECT_TRUE(grid.GetTabStop());
    EXPECT_TRUE(grid.GetShowHint());
    EXPECT_EQ(grid.GetScrollBarWidth(), 17);
    // The spin timer is created with a 100 ms interval but starts disabled.
    EXPECT_EQ(grid.GetSpinTimer()->GetInterval(), 100u);
    EXPECT_FALSE(grid.GetSpinTimer()->GetEnabled());
    EXPECT_NE(grid.GetExpression(), nullptr);
    // RegisterClipboardFormat returns the same id when a name is registered again. Equality
    // therefore shows the grid registered exactly these two names.
    EXPECT_EQ(grid.GetGridClipboardFormat(), RegisterClipboardFormat(u"KivGridFormat"));
    EXPECT_EQ(grid.GetCSVClipboardFormat(), RegisterClipboardFormat(u"CSV"));
    EXPECT_EQ(grid.GetButtonArrow()->GetWidth(), 7);
    EXPECT_EQ(grid.GetButtonArrow()->GetHeight(), 4);
    // The grid's cross cursor is the one installed in the screen's crCross slot. GetCursorDetails
    // then reads it as a live 32-pixel cursor with its hot spot at (15, 15).
    EXPECT_EQ(Screen->GetCursors(crCross), grid.GetCrossCursor());
    TCursorInfo cross;
    ASSERT_TRUE(GetCursorDetails(grid.GetCrossCursor(), cross));
    EXPECT_EQ(cross.Width, 32);
    EXPECT_EQ(cross.HotSpot, Point(15, 15));
}

TEST_F(KivGridTest, RowRecordsAndColumnsStartAtTheDefaultSizes) {
    TKivGrid grid(nullptr);
    ASSERT_EQ(grid.GetRowInfos().size(), 4u);
    for (int r = 0; r < 4; ++r) {
        const TRowInfo& row = grid.GetRowInfos()[r];
        EXPECT_EQ(row.Height, 18);
        // Bottom is a running sum of heights, so row r ends at 18 × (r + 1). For example, row 3
        // ends at 72.
        EXPECT_EQ(row.Bottom, 18 * (r + 1));
        EXPECT_EQ(row.SavedHeight, 18);
        EXPECT_TRUE(row.Visible);
        EXPECT_EQ(row.RecNo, 0);
        EXPECT_EQ(row.Expanded, 0);
        EXPECT_EQ(row.GroupLine, 0);
        EXPECT_DOUBLE_EQ(row.UnitHeight, 18.0);
        EXPECT_DOUBLE_EQ(row.SavedUnitHeight, 18.0);
    }
    for (int c = 0; c < 4; ++c) {
        const TKivColumn* column = grid.GetColumns(c);
        EXPECT_EQ(column->GetColIndex(), c);
        EXPECT_EQ(column->GetWidth(), 60);
        EXPECT_EQ(column->GetSavedWidth(), 60);
        EXPECT_DOUBLE_EQ(column->GetPhyWidth(), 60.0);
        EXPECT_TRUE(column->GetVisible());
        // GetColsW gives the right edge of column c: 60, 120, 180, 240 for the four default
        // columns.
        EXPECT_EQ(grid.GetColsW(c), 60 * (c + 1));
    }
    // An index past the last column, or below zero for rows, reads as 0 instead of failing.
    EXPECT_EQ(grid.GetColsW(4), 0);
    EXPECT_EQ(grid.GetRowsH(-1), 0);
}

// The order the grid makes its owned objects in, and the order it frees them.
TEST_F(KivGridTest, OwnedObjectsAreMadeAndFreedInOrder) {
    std::vector<std::string> events;
    // The lambda writes into the local vector by reference. The grid lives only inside the inner
    // block, so every creation and release event is recorded before the comparison.
    TCustomKivGrid::LifecycleTrace = [&](const TCustomKivGrid*, std::string_view e) {
        events.emplace_back(e);
    };
    { TKivGrid grid(nullptr); }
    // '+' marks an object being made and '-' one being released. Some names appear only on the
    // release side. The comparison is exact and order-sensitive, so any reordering of construction
    // or destruction steps, or any renamed trace string, fails.
    const std::vector<std::string> expected = {
        "+SpinTimer",        "+EvaluatedCells",  "+UpdatingCells",    "+FormulaRefs",
        "+RowTitlePanel",    "+ColTitlePanel",   "+AutoHeightBitmap", "+CellData",
        "+ButtonArrow",      "+ColumnNames",     "+BackBitmaps",      "+Pictures",
        "+SpareBackBitmap",  "+PagesList",       "+SortBitmaps",      "+ColumnTitleFont",
        "+ColumnTitles",     "+FormulaCells",    "+CellList",         "+ColumnList",
        "+EditUndoStream",   "+ImageChangeLink", "+Expression",       "+MergeList",
        "+StreamObjects",    "+EmbeddedLists",   "+CellNames",        "+EditorPools",
        "+CrossCursor",      "+PenBrush",        "+RowRecords",       "+Columns",
        "-AutoHeightBitmap", "-CellData",        "-ButtonArrow",      "-Pictures",
        "-BackBitmaps",      "-PagesList",       "-SortBitmaps",      "-ColumnTitleFont",
        "-CrossCursor",      "-ImageChangeLink", "-EmbeddedLists",    "-Cells",
        "-FormulaCells",     "-EditorPools",     "-EditUndoStream",   "-RowRecords",
        "-CellList",         "-PenBrush",        "-MergeList",        "-EvaluatingCells",
        "-StreamObjects",    "-CellNames",       "-ColumnTitles",     "-Columns",
        "-ColumnNames",      "-FormulaIndexes",  "-Components",
    };
    EXPECT_EQ(events, expected);
}

// Cells with names, records and companions all go with the grid, and the
// screen is not left holding the destroyed cross cursor.
TEST_F(KivGridTest, DestroyingAGridWithStyledCellsReleasesEverything) {
    {
        TKivGrid grid(nullptr);
        // Each call here creates a cell or column and gives it extra state to free: a name, a
        // colour, a font change, an item list and a column name.
        grid.Cells(0, 0)->SetName(u"Total");
        grid.Cells(1, 2)->SetBackColor(clRed);
        grid.Cells(3, 3)->GetFont()->SetSize(12);
        grid.Cells(2, 1)->GetItems()->Add(u"a");
        grid.GetColumns(1)->SetName(u"Price");
    }
    // After the grid is gone, the screen's crCross slot still holds a cursor whose details can be
    // read. The grid's destruction did not leave its own destroyed handle there.
    EXPECT_NE(Screen->GetCursors(crCross), nullptr);
    TCursorInfo info;
    EXPECT_TRUE(GetCursorDetails(Screen->GetCursors(crCross), info));
}

TEST_F(KivGridTest, CellsAreMadeOnDemandAndPeekNeverMakesOne) {
    TKivGrid grid(nullptr);
    // PeekCell only looks and never creates, so a cell never asked for reads as null.
    EXPECT_EQ(grid.PeekCell(1, 2), nullptr);
    TCellInfo* cell = grid.Cells(1, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetRow(), 1);
    EXPECT_EQ(cell->GetCol(), 2);
    // Cells stores a new cell at row × cols + col, so (1, 2) in a four-column grid lands in slot
    // 6. A second Cells call returns that same pointer.
    EXPECT_EQ(grid.GetCellList()->Get(1 * 4 + 2), cell);
    EXPECT_EQ(grid.Cells(1, 2), cell);
    EXPECT_EQ(grid.PeekCell(1, 2), cell);
    // Row 4 is one past the last row, and a negative column or row is outside too. Both calls
    // answer null and create nothing.
    EXPECT_EQ(grid.Cells(4, 0), nullptr);
    EXPECT_EQ(grid.Cells(0, -1), nullptr);
    EXPECT_EQ(grid.PeekCell(-1, 0), nullptr);
}

// ---- Options ----

TEST_F(KivGridTest, SettingTheCurrentOptionsChangesNothing) {
    TKivGrid grid(nullptr);
    const int before = grid.GetRepaintCounts().Grid;
    // Passing in an equal option set must not repaint, because SetOptions compares before acting.
    grid.SetOptions(grid.GetOptions());
    EXPECT_EQ(grid.GetRepaintCounts().Grid, before);
}

TEST_F(KivGridTest, ExcelTitleOptionSetsTheTitleSizes) {
    TKivGrid grid(nullptr);
    // The options are copied, changed and passed back. Removing kgoShowExcelTitle zeroes both
    // title sizes, and including it again restores the starting 40 and 20.
    grid.SetOptions(TKivGridOptions(grid.GetOptions()).Exclude(kgoShowExcelTitle));
    EXPECT_EQ(grid.GetTitleWidth(), 0);
    EXPECT_EQ(grid.GetTitleHeight(), 0);
    grid.SetOptions(TKivGridOptions(grid.GetOptions()).Include(kgoShowExcelTitle));
    EXPECT_EQ(grid.GetTitleWidth(), 40);
    EXPECT_EQ(grid.GetTitleHeight(), 20);
}

TEST_F(KivGridTest, ShadowOptionResetsTheOriginAndAddsTheShadow) {
    TKivGrid grid(nullptr);
    const int before = grid.GetRepaintCounts().Grid;
    // Turning kgoShadow on adds a 3-pixel shadow, so the total width goes from 300 to 303. The
    // origin X snaps back to the left space, and there is exactly one repaint.
    grid.SetOptions(TKivGridOptions(grid.GetOptions()).Include(kgoShadow));
    EXPECT_EQ(grid.ShadowWidth(), 3);
    EXPECT_EQ(grid.GetTotalWidth(), 303);
    EXPECT_EQ(grid.GetOriginX(), grid.GetLeftSpace());
    EXPECT_EQ(grid.GetRepaintCounts().Grid, before + 1);
}

struct RepaintCase {
    const char* name;
    TKivGridOption option;
    // repaints is true when toggling the option must cost exactly one grid repaint, and false when
    // it must cost none.
    bool repaints;
};

class OptionRepaintTest : public KivGridTest, public ::testing::WithParamInterface<RepaintCase> {};

TEST_P(OptionRepaintTest, TogglingRepaintsOnlyWhereTheOptionShows) {
    TKivGrid grid(nullptr);
    const int before = grid.GetRepaintCounts().Grid;
    TKivGridOptions options = grid.GetOptions();
    // The test flips whichever state the option starts in, so each case works whatever the default
    // options hold.
    if (options.Contains(GetParam().option))
        options.Exclude(GetParam().option);
    else
        options.Include(GetParam().option);
    grid.SetOptions(options);
    EXPECT_EQ(grid.GetRepaintCounts().Grid - before, GetParam().repaints ? 1 : 0);
}

// The name generator returns each case's name as the test-name suffix. Names must stay unique and
// be made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Options, OptionRepaintTest,
                         ::testing::Values(RepaintCase{"HintSymbol", kgoShowHintSymbol, true},
                                           RepaintCase{"RowSelect", kgoRowSelect, true},
                                           RepaintCase{"AlwaysShowButton", kgoAlwaysShowButton, true},
                                           RepaintCase{"AutoCalFormulaOn", kgoAutoCalFormula, false},
                                           RepaintCase{"Editing", kgoEditing, false},
                                           RepaintCase{"CanCopy", kgoCanCopy, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Grid type ----

TEST_F(KivGridTest, SwitchingToExcelAndBackRestoresTheInvoiceLayout) {
    TKivGrid grid(nullptr);
    // Switching to gtExcel drops the margins, and the title space becomes the origin (40, 20). The
    // title panels are one pixel larger than the spaces, at 41 and 21. The total width shrinks to
    // the bare 4 × 60 = 240.
    grid.SetGridType(gtExcel);
    EXPECT_EQ(grid.GetBackColor(), clWhite);
    EXPECT_EQ(grid.GetLeftMargin(), 0);
    EXPECT_EQ(grid.GetLeftSpace(), 40);
    EXPECT_EQ(grid.GetTopSpace(), 20);
    EXPECT_EQ(grid.GetRightSpace(), 0);
    EXPECT_EQ(grid.GetOriginX(), 40);
    EXPECT_EQ(grid.GetOriginY(), 20);
    EXPECT_EQ(grid.GetRowTitlePanel()->GetWidth(), 41);
    EXPECT_EQ(grid.GetColTitlePanel()->GetHeight(), 21);
    EXPECT_EQ(grid.GetTotalWidth(), 240);
    // Switching back must restore every invoice value: back colour, 30-pixel margins in both pixel
    // and physical units, origin 10, hidden row title panel, and total width 300.
    grid.SetGridType(gtInvoice);
    EXPECT_EQ(grid.GetBackColor(), clAppWorkSpace);
    EXPECT_EQ(grid.GetLeftMargin(), 30);
    EXPECT_DOUBLE_EQ(grid.GetPhyLeftMargin(), 30.0);
    EXPECT_EQ(grid.GetLeftSpace(), 10);
    EXPECT_EQ(grid.GetOriginX(), 10);
    EXPECT_EQ(grid.GetRowTitlePanel()->GetWidth(), 0);
    EXPECT_EQ(grid.GetTotalWidth(), 300);
}

// ---- Zoom ----

TEST_F(KivGridTest, ZoomScalesRowsAndColumnsHalvesToEven) {
    TKivGrid grid(nullptr);
    grid.SetZoom(125);  // 18 -> 22.5 -> 22, 60 -> 75
    ASSERT_EQ(grid.GetZoomRows().size(), 4u);
    // Row 0's height of 22 shows that 22.5 is rounded half to even. Four such rows end at 4 × 22 =
    // 88, and two 75-pixel columns end at 150.
    EXPECT_EQ(grid.GetZoomRows()[0].Height, 22);
    EXPECT_EQ(grid.GetZoomRows()[3].Bottom, 88);
    ASSERT_EQ(grid.GetZoomCols().size(), 4u);
    EXPECT_EQ(grid.GetZoomCols()[1].Bottom, 150);
    grid.SetZoom(150);
    // Print title sizes scale with zoom: the title height 20 × 1.5 = 30, and the title width 40 ×
    // 1.5 = 60.
    EXPECT_EQ(grid.GetPrintTitleHeight(), 30);
    EXPECT_EQ(grid.GetPrintTitleWidth(), 60);
}

// ---- Plain setters ----

TEST_F(KivGridTest, PlainSettersRepaintOnlyOnChangeAndNotInABatch) {
    TKivGrid grid(nullptr);
    int before = grid.GetRepaintCounts().Grid;
    // None of these three calls changes a stored value, so none may repaint. Currency digits start
    // at 2, as the starting values show.
    grid.SetLineColor(grid.GetLineColor());
    grid.SetCurrencySymbol(u"");
    grid.SetCurrencyDigits(2);
    EXPECT_EQ(grid.GetRepaintCounts().Grid, before);
    grid.SetLineColor(clRed);
    EXPECT_EQ(grid.GetRepaintCounts().Grid, before + 1);
    // Inside BeginUpdate, setters still store their value at once but hold back the repaint.
    // EndUpdate then repaints exactly once for the whole batch.
    grid.BeginUpdate();
    before = grid.GetRepaintCounts().Grid;
    grid.SetCurrencySymbol(u"$");
    EXPECT_EQ(grid.GetRepaintCounts().Grid, before);
    EXPECT_EQ(grid.GetCurrencySymbol(), u"$");
    grid.EndUpdate();
    EXPECT_EQ(grid.GetRepaintCounts().Grid, before + 1);
}

TEST_F(KivGridTest, TitleColorReachesEveryColumnTitle) {
    TKivGrid grid(nullptr);
    // SetTitleColor pushes the colour into every column's title object, not only into the grid's
    // own field.
    grid.SetTitleColor(clRed);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.GetColumns(c)->GetTitle()->GetColor(), clRed);
}

TEST_F(KivGridTest, ColumnTitleFontIsCopiedIn) {
    TKivGrid grid(nullptr);
    TFont* own = grid.GetColumnTitleFont();
    TFont font;
    font.SetName(u"Courier New");
    font.SetSize(14);
    font.SetStyle(fsBold | fsItalic);
    font.SetColor(clMaroon);
    // SetColumnTitleFont copies name, size, style and colour into the grid's own font object. The
    // pointer stays the same, and later changes to the caller's font do not reach the grid.
    grid.SetColumnTitleFont(&font);
    EXPECT_EQ(grid.GetColumnTitleFont(), own) << "the grid keeps its own font";
    EXPECT_EQ(own->GetName(), u"Courier New");
    EXPECT_EQ(own->GetSize(), 14);
    EXPECT_EQ(own->GetStyle(), static_cast<TFontStyles>(fsBold | fsItalic));
    EXPECT_EQ(own->GetColor(), clMaroon);
    font.SetSize(20);
    EXPECT_EQ(own->GetSize(), 14) << "a copy, not the caller's font";
    // A null font leaves the grid's font as it was.
    grid.SetColumnTitleFont(nullptr);
    EXPECT_EQ(own->GetName(), u"Courier New");
}

TEST_F(KivGridTest, WindowParametersFollowScrollBarsAndBorder) {
    TKivGrid grid(nullptr);
    // The window styles are read back from the real window once the grid sits in a parent window
    // and its handle is taken.
    grid.SetParentWindow(TopLevel(0, 0, 400, 300));
    HWND handle = grid.GetHandle();
    const DWORD style = static_cast<DWORD>(GetWindowLong(handle, GWL_STYLE));
    EXPECT_TRUE(style & WS_TABSTOP);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_TRUE(style & WS_HSCROLL);
    // With bsSingle, the border comes from the WS_EX_CLIENTEDGE extended style, not from
    // WS_BORDER.
    EXPECT_FALSE(style & WS_BORDER);
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLong(handle, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE);
}

}  // namespace
}  // namespace kiv
