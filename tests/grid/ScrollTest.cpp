// Scrolling of the grid on the window's scroll bars: the bar rules (page size,
// largest position), the scroll codes with their snapping on spreadsheet
// grids, code 255 re-applying the bar's position, scroll messages dropped
// while painting, ShowCell, the size reaction and sheets taller than 65,535
// pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/windows/Paint.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

constexpr int kRowHeight = 20;
constexpr int kColWidth = 80;

class ScrollTest : public test::GridTest<> {
protected:
    ScrollTest() : GridTest(test::GridHost::Form, 600, 400) {}

    void shapeGrid() override { grid->SetBounds(0, 0, 400, 300); }

    // A sheet of Rows x Cols of even rows and columns.
    void sheet(TGridType Type, int Rows, int Cols) {
        grid->SetGridType(Type);
        grid->SetDefaultRowHeight(kRowHeight);
        grid->SetDefaultColWidth(kColWidth);
        grid->SetCols(Cols);
        grid->SetRows(Rows);
        Pump();
        ASSERT_EQ(grid->GetRowHeight(Rows - 1), kRowHeight);
        ASSERT_EQ(grid->GetColWidth(Cols - 1), kColWidth);
    }

    HWND wnd() { return grid->GetHandle(); }
    int vpos() const { return grid->Position(sbVertical); }
    int hpos() const { return grid->Position(sbHorizontal); }
    void vscroll(int Code) { SendMessage(wnd(), WM_VSCROLL, MAKEWPARAM(Code, 0), 0); }
    void hscroll(int Code) { SendMessage(wnd(), WM_HSCROLL, MAKEWPARAM(Code, 0), 0); }

    // The origins always follow the bars.
    void expectOriginsFollowBars() const {
        EXPECT_EQ(grid->GetOriginY(), grid->GetTopSpace() - vpos());
        EXPECT_EQ(grid->GetOriginX(), grid->GetLeftSpace() - hpos());
    }
    // The vertical range the grid must set.
    int vertRange() const {
        return std::max(0, grid->GetTopSpace() + grid->GetTotalHeight() + grid->GetBottomSpace() -
                               grid->GetClientHeight());
    }
    // A whole row starts at the body's top edge.
    void expectRowAtTopWhole() const {
        const int first = grid->InternalFirstCell(grid->GetTSpace(), false, -1, -1);
        ASSERT_GE(first, 0);
        EXPECT_EQ(grid->GetCellRect(first, 0).Top, grid->GetTSpace());
    }
};

// ---- Bar rules ----

// The largest position is max - max(page - 1, 0); SetPosition clamps to it
// and moves the bar only.
TEST_F(ScrollTest, LargestPositionFollowsThePageSize) {
    sheet(gtExcel, 100, 10);
    struct Case {
        const char* name;
        UINT page;
        int request;
        int expected;
    };
    const Case cases[] = {
        {"page 0: the maximum", 0, 5000, 500},
        {"page 1: the maximum", 1, 5000, 500},
        {"page 10: nine less", 10, 5000, 491},
        {"below 0", 0, -30, 0},
        {"inside", 10, 123, 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMax = 500;
        info.nPage = c.page;
        SetScrollInfo(wnd(), SB_VERT, info, false);
        const int originY = grid->GetOriginY();
        EXPECT_EQ(grid->GetRang(sbVertical), 500);
        grid->SetPosition(c.request, sbVertical);
        EXPECT_EQ(vpos(), c.expected);
        EXPECT_LE(vpos(), grid->RealRange(sbVertical));
        EXPECT_EQ(grid->GetOriginY(), originY);
    }
}

TEST_F(ScrollTest, SmallSheetHasNoRangeAndShrinkingResetsTheOrigin) {
    sheet(gtInvoice, 3, 2);
    EXPECT_EQ(grid->GetRang(sbVertical), 0);
    EXPECT_EQ(grid->GetRang(sbHorizontal), 0);
    expectOriginsFollowBars();
    EXPECT_EQ(grid->GetOriginY(), grid->GetTopSpace());
    EXPECT_EQ(grid->GetOriginX(), grid->GetLeftSpace());

    grid->SetRows(60);
    Pump();
    EXPECT_EQ(grid->GetRang(sbVertical), vertRange());
    vscroll(SB_BOTTOM);
    EXPECT_GT(vpos(), 0);
    expectOriginsFollowBars();

    grid->SetRows(3);
    Pump();
    EXPECT_EQ(grid->GetRang(sbVertical), 0);
    EXPECT_EQ(vpos(), 0);
    EXPECT_EQ(grid->GetOriginY(), grid->GetTopSpace());
}

// ---- Scroll codes ----

TEST_F(ScrollTest, ScrollCodesOnASpreadsheet) {
    struct Case {
        const char* name;
        int start;  // bar position set first; re-applied as the origin unless the code is 255
        int code;
        int expected;  // -1: checked by the case's own rule below
    };
    const Case cases[] = {
        {"line down", 0, SB_LINEDOWN, kRowHeight},
        {"line down from a row edge", 3 * kRowHeight, SB_LINEDOWN, 4 * kRowHeight},
        {"page down: eighteen rows", 0, SB_PAGEDOWN, 18 * kRowHeight},
        {"line up", 3 * kRowHeight, SB_LINEUP, 2 * kRowHeight},
        {"page up to the top", 5 * kRowHeight, SB_PAGEUP, 0},
        {"top", 200, SB_TOP, 0},
        {"255 re-applies the bar, snapped to a row", 50, 255, 2 * kRowHeight},
        {"255 at a row edge keeps it", 7 * kRowHeight, 255, 7 * kRowHeight},
        {"end-scroll is dropped", 200, SB_ENDSCROLL, 200},
        {"an unknown code changes nothing", 200, 99, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        sheet(gtExcel, 100, 10);
        grid->SetPosition(c.start, sbVertical);
        if (c.code != 255) vscroll(255);
        vscroll(c.code);
        EXPECT_EQ(vpos(), c.expected);
        if (c.code != SB_ENDSCROLL && c.code != 99) expectOriginsFollowBars();
    }
}

// A bar left inside a row moves back to the start of that partly hidden row.
TEST_F(ScrollTest, CheckScrollMovesBackToThePartlyHiddenRow) {
    sheet(gtExcel, 100, 10);
    vscroll(SB_TOP);
    ASSERT_EQ(grid->GetScrollKind(), sbVertical);
    grid->SetPosition(2 * kRowHeight + 7, sbVertical);
    const int originY = grid->GetOriginY();
    grid->CheckScroll();
    EXPECT_EQ(vpos(), 2 * kRowHeight);
    EXPECT_EQ(grid->GetOriginY(), originY);
}

// SB_BOTTOM snaps forward so that a whole row starts at the top, raising the
// bar's maximum to reach that position; the last row is then in view.
TEST_F(ScrollTest, BottomOnASpreadsheetSnapsToAWholeRow) {
    sheet(gtExcel, 100, 10);
    const int range = vertRange();
    ASSERT_NE(range % kRowHeight, 0) << "the client height makes the end fall inside a row";
    vscroll(SB_BOTTOM);
    EXPECT_EQ(vpos(), (range / kRowHeight + 1) * kRowHeight);
    EXPECT_GE(grid->GetRang(sbVertical), vpos());
    expectOriginsFollowBars();
    expectRowAtTopWhole();
    EXPECT_LE(grid->GetCellRect(99, 0).Bottom, grid->GetClientHeight());
    // With the end in view, line down and page down do nothing.
    const int end = vpos();
    vscroll(SB_LINEDOWN);
    vscroll(SB_PAGEDOWN);
    EXPECT_EQ(vpos(), end);
}

TEST_F(ScrollTest, HorizontalCodesFollowTheColumns) {
    sheet(gtExcel, 10, 60);
    hscroll(SB_LINERIGHT);
    EXPECT_EQ(hpos(), kColWidth);
    hscroll(SB_LINERIGHT);
    hscroll(SB_LINELEFT);
    EXPECT_EQ(hpos(), kColWidth);
    hscroll(SB_RIGHT);
    EXPECT_EQ(hpos() % kColWidth, 0);
    EXPECT_LE(grid->GetCellRect(0, 59).Right, grid->GetClientWidth());
    expectOriginsFollowBars();
    EXPECT_EQ(vpos(), 0);
}

// Thumb tracking is off by default on spreadsheets: the track code is
// refused; a dragged thumb lands on a whole row once released.
TEST_F(ScrollTest, ThumbDragLandsOnAWholeRow) {
    sheet(gtExcel, 200, 10);
    vscroll(SB_LINEDOWN);
    TWMScroll track(WM_VSCROLL, SB_THUMBTRACK);
    EXPECT_FALSE(grid->ScrollMessage(track));
    grid->SetVertScrollTracking(true);
    EXPECT_TRUE(grid->ScrollMessage(track));

    grid->SetVertScrollTracking(false);
    ASSERT_TRUE(TestInput::DragScrollThumb(wnd(), SB_VERT, 37));
    Pump();
    EXPECT_GT(vpos(), kRowHeight);
    EXPECT_EQ(vpos() % kRowHeight, 0);
    expectOriginsFollowBars();
    expectRowAtTopWhole();
}

TEST_F(ScrollTest, InvoiceTracksTheThumbBelowTheRowLimit) {
    struct Case {
        const char* name;
        int rows;
        bool accepted;
    };
    const Case cases[] = {{"4999 rows track", 4999, true}, {"5000 rows do not", 5000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        sheet(gtInvoice, c.rows, 3);
        vscroll(SB_LINEDOWN);
        TWMScroll track(WM_VSCROLL, SB_THUMBTRACK);
        EXPECT_EQ(grid->ScrollMessage(track), c.accepted);
    }
}

TEST_F(ScrollTest, BarClicksScrollTheGrid) {
    sheet(gtExcel, 100, 30);
    ASSERT_TRUE(TestInput::ClickScrollBar(wnd(), SB_VERT, SB_LINEDOWN));
    Pump();
    EXPECT_EQ(vpos(), kRowHeight);
    ASSERT_TRUE(TestInput::ClickScrollBar(wnd(), SB_HORZ, SB_PAGEDOWN));
    Pump();
    EXPECT_EQ(hpos(), 18 * kColWidth);
    expectOriginsFollowBars();
}

// A scroll message that arrives while the grid paints is dropped.
TEST_F(ScrollTest, ScrollMessagesWhilePaintingAreIgnored) {
    sheet(gtExcel, 100, 10);
    int sentWhilePainting = 0;
    grid->OnGetCellData = [&](TObject*, int, int, TCellData*) {
        if (!grid->GetPainting()) return;
        ++sentWhilePainting;
        SendMessage(wnd(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    };
    grid->Invalidate();
    grid->Update();
    Pump();
    grid->OnGetCellData = nullptr;
    ASSERT_GT(sentWhilePainting, 0);
    EXPECT_EQ(vpos(), 0);
    EXPECT_EQ(grid->GetOriginY(), grid->GetTopSpace());
}

// A user's scroll takes the focus; the grid's own re-apply on a range change does not.
TEST_F(ScrollTest, OnlyUserScrollsTakeTheFocus) {
    sheet(gtExcel, 100, 10);
    ASSERT_FALSE(grid->Focused());
    vscroll(255);
    grid->SetRows(150);
    Pump();
    EXPECT_FALSE(grid->Focused());
    vscroll(SB_LINEDOWN);
    EXPECT_TRUE(grid->Focused());
}

// A scroll repaints only the body below the frozen rows; a merged area across
// the frozen band makes it repaint the whole window.
TEST_F(ScrollTest, ScrollRepaintsOnlyTheBodyBelowTheFrozenRows) {
    sheet(gtExcel, 100, 10);
    grid->SetFixRowCount(2);
    Pump();
    vscroll(SB_LINEDOWN);
    TRect update;
    ASSERT_TRUE(GetUpdateRect(wnd(), update));
    EXPECT_EQ(update.Top, grid->GetTSpace());
    EXPECT_EQ(update.Bottom, grid->GetClientHeight());
    Pump();

    grid->MergeCells(1, 0, 4, 1);
    Pump();
    ASSERT_NE(grid->GetMergeCross() & TCustomKivGrid::mcRows, 0);
    vscroll(SB_LINEDOWN);
    ASSERT_TRUE(GetUpdateRect(wnd(), update));
    EXPECT_EQ(update.Top, 0);
}

// ---- ShowCell ----

TEST_F(ScrollTest, ShowCellCases) {
    struct Case {
        const char* name;
        int startRow;  // row scrolled to the top first
        int row, col;
        bool scrolls;
        bool horizontalMoves;
        bool verticalMoves;
    };
    const Case cases[] = {
        {"a visible cell stays", 0, 2, 1, false, false, false},
        {"a row below the view", 0, 40, 0, true, false, true},
        {"a row above the view", 30, 5, 0, true, false, true},
        {"a row at the body's top edge re-applies", 10, 10, 0, true, false, false},
        {"bad row: horizontal only", 0, -1, 25, true, true, false},
        {"bad column: vertical only", 0, 50, -1, true, false, true},
        {"both bad", 0, -1, -1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        sheet(gtExcel, 100, 30);
        grid->SetTopRow(c.startRow);
        ASSERT_EQ(vpos(), c.startRow * kRowHeight);
        const int v = vpos(), h = hpos();
        EXPECT_EQ(grid->ShowCell(c.row, c.col), c.scrolls);
        EXPECT_EQ(vpos() != v, c.verticalMoves);
        EXPECT_EQ(hpos() != h, c.horizontalMoves);
        expectOriginsFollowBars();
        const TRect r = grid->GetCellRect(c.row < 0 ? 0 : c.row, c.col < 0 ? 0 : c.col);
        if (c.row >= 0) {
            EXPECT_GE(r.Top, grid->GetTopFixSpace());
            EXPECT_LE(r.Bottom, grid->GetClientHeight());
            expectRowAtTopWhole();
        }
        if (c.col >= 0) {
            EXPECT_GE(r.Left, grid->GetLeftFixSpace());
            EXPECT_LE(r.Right, grid->GetClientWidth());
        }
    }
}

TEST_F(ScrollTest, FrozenRowsAndColumnsNeverScroll) {
    sheet(gtExcel, 100, 30);
    grid->SetFixRowCount(2);
    grid->SetFixColCount(1);
    Pump();
    grid->SetTopRow(40);
    grid->SetLeftCol(10);
    const int v = vpos(), h = hpos();
    ASSERT_GT(v, 0);
    ASSERT_GT(h, 0);
    EXPECT_FALSE(grid->ShowCell(1, 0));
    EXPECT_EQ(vpos(), v);
    EXPECT_EQ(hpos(), h);
    // A body row scrolls to just below the frozen rows.
    EXPECT_TRUE(grid->ShowCell(5, 0));
    EXPECT_EQ(grid->GetCellRect(5, 0).Top, grid->GetTopFixSpace());
    EXPECT_EQ(grid->GetTopFixSpace(), grid->GetTopSpace() + 2 * kRowHeight);
}

// ---- Scroll bars and sizes ----

TEST_F(ScrollTest, ChangingTheBarsScrollsToTheTop) {
    sheet(gtExcel, 100, 30);
    grid->SetTopRow(20);
    grid->SetLeftCol(5);
    grid->SetScrollBars(ssVertical);
    Pump();
    EXPECT_EQ(vpos(), 0);
    EXPECT_EQ(grid->GetOriginY(), grid->GetTopSpace());
    EXPECT_EQ(grid->GetOriginX(), grid->GetLeftSpace());
    EXPECT_TRUE(IsScrollBarVisible(wnd(), SB_VERT));
    EXPECT_FALSE(IsScrollBarVisible(wnd(), SB_HORZ));
}

TEST_F(ScrollTest, GrowingTheWindowShrinksTheRange) {
    sheet(gtInvoice, 40, 3);
    vscroll(SB_BOTTOM);
    ASSERT_GT(vpos(), 0);
    grid->SetBounds(0, 0, 500, 395);
    Pump();
    EXPECT_EQ(grid->GetRang(sbVertical), vertRange());
    EXPECT_LE(vpos(), grid->RealRange(sbVertical));
    expectOriginsFollowBars();
}

// ---- Tall sheets ----

// 5000 rows of 20 pixels: positions past 65,535 pixels work for every path.
TEST_F(ScrollTest, TallSheetScrollsPast16Bits) {
    sheet(gtExcel, 5000, 5);
    ASSERT_GT(vertRange(), 65535);
    EXPECT_EQ(grid->GetRang(sbVertical), vertRange());

    vscroll(SB_BOTTOM);
    EXPECT_GT(vpos(), 65535);
    expectOriginsFollowBars();
    EXPECT_LE(grid->GetCellRect(4999, 0).Bottom, grid->GetClientHeight());
    EXPECT_EQ(grid->GetBottomRow(), 4999);

    vscroll(SB_TOP);
    ASSERT_TRUE(grid->ShowCell(4000, 0));
    EXPECT_EQ(vpos() % kRowHeight, 0);
    EXPECT_GT(vpos(), 65535);
    const TRect r = grid->GetCellRect(4000, 0);
    EXPECT_GE(r.Top, grid->GetTSpace());
    EXPECT_LE(r.Bottom, grid->GetClientHeight());

    // The thumb's 32-bit position, not the message's 16-bit field.
    vscroll(SB_TOP);
    ASSERT_TRUE(TestInput::DragScrollThumb(wnd(), SB_VERT, 10000));
    Pump();
    EXPECT_GT(vpos(), 65535);
    expectOriginsFollowBars();
    expectRowAtTopWhole();

    grid->SetTopRow(3500);
    EXPECT_EQ(vpos(), 3500 * kRowHeight);
    EXPECT_EQ(grid->GetTopRow(), 3500);
    vscroll(SB_LINEDOWN);
    EXPECT_EQ(vpos(), 3501 * kRowHeight);
    vscroll(255);
    EXPECT_EQ(vpos(), 3501 * kRowHeight);
    expectOriginsFollowBars();
}

// Deleting rows at the end brings a position past the new end back, and the
// origin matches the bar (its largest position, not one more).
TEST_F(ScrollTest, DeletingRowsAtTheEndPullsThePositionBack) {
    for (const TGridType type : {gtInvoice, gtExcel}) {
        SCOPED_TRACE(type == gtInvoice ? "invoice" : "spreadsheet");
        freshGrid();
        sheet(type, 80, 3);
        vscroll(SB_BOTTOM);
        const int before = vpos();
        ASSERT_GT(before, 0);
        for (int i = 0; i < 5; ++i) grid->DeleteRow(grid->GetRows() - 1);
        Pump();
        EXPECT_LT(vpos(), before);
        EXPECT_LE(vpos(), grid->RealRange(sbVertical));
        expectOriginsFollowBars();
        EXPECT_LE(grid->GetCellRect(grid->GetRows() - 1, 0).Bottom, grid->GetClientHeight());
    }
}

}  // namespace
}  // namespace kiv
