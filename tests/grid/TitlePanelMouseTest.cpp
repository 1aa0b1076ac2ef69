// Mouse handling on the title bands, driven by real button and move messages
// on the panels' windows: divider sizing (and the right release that must
// apply a size only once), the corner's select-all, whole column and row
// selection, drag-selection, move-drags with the arrow window and the
// midpoint drop rule, click-sorting, the filter menu and its dialogs,
// double-click auto-width, the title click events and design state.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dataops/FilterDialogs.h"
#include "model/KivColumn.h"
#include "editing/HintPanel.h"
#include "platform/controls/Menus.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Records the data operations the title bands start.
class TitleMouseGrid : public TKivGrid {
public:
    using TKivGrid::TKivGrid;
    // Records the call and then lets the grid sort for real, so the sorting column and direction
    // that the tests read back change as well.
    bool Sort(int Col, bool Ascending) override {
        calls.push_back("Sort(" + std::to_string(Col) + "," + (Ascending ? "asc" : "desc") + ")");
        return TKivGrid::Sort(Col, Ascending);
    }
    // Only records the move and reports success; the columns stay where they are, so every drop
    // case measures against the same 60-wide layout.
    bool MoveCol(int From, int Count, int To) override {
        calls.push_back("MoveCol(" + std::to_string(From) + "," + std::to_string(Count) + "," +
                        std::to_string(To) + ")");
        return true;
    }
    // Records the row move and reports success without moving any rows, as MoveCol does for
    // columns.
    bool MoveRow(int From, int Count, int To) override {
        calls.push_back("MoveRow(" + std::to_string(From) + "," + std::to_string(Count) + "," +
                        std::to_string(To) + ")");
        return true;
    }
    // Records the request only, and no rows are hidden; a filter test checks this entry to see
    // whether applying was started.
    void DoFilter() override { calls.push_back("DoFilter"); }
    // Every recorded operation in order, formatted as "Name(args)" so a test compares the whole
    // sequence with one Calls literal; empty means the band started nothing.
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// Hosts the recording grid on a 600 by 400 form so the title bands get real windows that receive
// button and move messages.
class TitlePanelMouseTest : public test::GridTest<TitleMouseGrid> {
protected:
    TitlePanelMouseTest() : GridTest(test::GridHost::Form, 600, 400) {}
    // The menu service is reset before the grid exists, so no chooser or recorded popup from an
    // earlier test carries over.
    void SetUp() override {
        PopupMenuService::Reset();
        GridTest::SetUp();
    }
    void TearDown() override {
        // The idle handler from answerDialog may hold references to a finished test's locals;
        // clearing it first keeps later message loops from calling into them.
        Application->OnIdle = nullptr;
        PopupMenuService::Reset();
        GridTest::TearDown();
    }
    void shapeGrid() override {
        // The divider and drop arithmetic in the tests assumes the default 60-pixel columns and
        // 18-pixel rows of this 6 by 6 spreadsheet-type grid.
        grid->SetBounds(0, 0, 500, 300);
        grid->SetGridType(gtExcel);
        grid->SetRows(6);
        grid->SetCols(6);
    }
    // The options named, with the title bands shown.
    void options(std::initializer_list<TKivGridOption> List) {
        // Replaces the whole option set, so options named in an earlier call are dropped; the
        // title-band option is always added, so even options({}) keeps the bands shown.
        TKivGridOptions set(List);
        grid->SetOptions(set.Include(kgoShowExcelTitle));
    }

    TInnerPanel* colPanel() { return grid->GetColTitlePanel(); }
    TInnerPanel* rowPanel() { return grid->GetRowTitlePanel(); }
    HWND colBand() { return colPanel()->GetHandle(); }
    HWND rowBand() { return rowPanel()->GetHandle(); }
    // The middle of a column's title, the divider right of a column, the
    // middle of a row's title and the divider below a row, in the band's own
    // coordinates (the row band starts TitleHeight lower than the grid).
    TPoint colTitle(int Col) {
        // Row 0's cell rectangle gives the column's horizontal extent; a cell from x 100 to 160
        // gives the point (130, 8), inside the band's height.
        const TRect c = grid->GetCellRect(0, Col);
        return TPoint{(c.Left + c.Right) / 2, 8};
    }
    // The cell's Right edge is where the divider sits; y = 10 keeps the point within the band.
    TPoint colDivider(int Col) { return TPoint{grid->GetCellRect(0, Col).Right, 10}; }
    TPoint rowTitle(int Row) {
        const TRect c = grid->GetCellRect(Row, 0);
        // The cell's y is in grid coordinates, so TitleHeight is taken off; a row from y 38 to 56
        // under a 20-pixel title band gives (20, 27).
        return TPoint{20, (c.Top + c.Bottom) / 2 - grid->GetTitleHeight()};
    }
    TPoint rowDivider(int Row) {
        // Same shift as rowTitle, applied to the row's bottom edge.
        return TPoint{20, grid->GetCellRect(Row, 0).Bottom - grid->GetTitleHeight()};
    }

    // A click that stays single: the double-click time passes first.
    void click(HWND Band, TPoint P, TMouseButton Button = mbLeft, TShiftState Shift = 0) {
        // Without this advance, two clicks on the same spot in quick succession could pair into a
        // double-click instead of staying two single clicks.
        TestInput::AdvanceTime(600);
        TestInput::Click(Band, P, Button, Shift);
    }

    // One column of the grid's own picture from y = 60 down.
    std::vector<TColor> gridColumn(int X) {
        // Reads the grid's own backing surface rather than a band, since the moving divider line
        // is drawn over the cells; 140 pixels, y 60 to 199, are collected.
        TCanvas canvas(GetBackingSurface(grid->GetHandle()));
        std::vector<TColor> out;
        for (int y = 60; y < 200; ++y) out.push_back(canvas.GetPixel(X, y));
        return out;
    }

    // Answers the next modal filter dialog of type Dialog as a user would:
    // Act works its controls (and usually clicks a button); a dialog still
    // open after it closes with Result.
    template <class Dialog>
    void answerDialog(std::function<void(Dialog&)> Act, TModalResult Result = mrNone) {
        // The modal dialog runs its own message loop, which calls OnIdle; the handler stays
        // installed until replaced or cleared in TearDown, so a test installs it before the click
        // that opens the dialog.
        Application->OnIdle = [Act, Result, busy = false](TObject*, bool&) mutable {
            if (busy) return;  // the input below runs the loop again
            busy = true;
            for (int i = 0; i < Screen->GetFormCount(); ++i) {
                auto* d = dynamic_cast<Dialog*>(Screen->GetForms(i));
                // Dialogs of another type, not shown modally, or already given a result are passed
                // over, so Act runs only on a dialog still waiting for input.
                if (!d || !(d->GetFormState() & fsModal) || d->GetModalResult() != mrNone) continue;
                if (Act) Act(*d);
                // With the default mrNone an unanswered dialog stays open, and the next idle call
                // runs Act on it again.
                if (d->GetModalResult() == mrNone) d->SetModalResult(Result);
            }
            busy = false;
        };
    }
    // Drops a list box down and chooses an item with the keyboard.
    static void chooseItem(TComboBox* Box, int Index) {
        // Clicks 10 pixels in at mid-height to drop the list; Home then goes to the first item, so
        // Index counts from item 0 whatever was selected before.
        TestInput::Click(Box->GetHandle(), TPoint{10, Box->GetHeight() / 2});
        TestInput::KeyPress(VK_HOME);
        for (int i = 0; i < Index; ++i) TestInput::KeyPress(VK_DOWN);
        TestInput::KeyPress(VK_RETURN);
    }
    // Clicks into an edit, selects what is there and types Text over it.
    static void typeInto(TEdit* Edit, std::u16string_view Text) {
        // Home followed by Shift+End selects the edit's whole line, so the typed text replaces the
        // old value instead of being inserted into it.
        TestInput::Click(Edit->GetHandle(), TPoint{4, Edit->GetHeight() / 2});
        TestInput::KeyPress(VK_HOME);
        TestInput::KeyPress(VK_END, ssShift);
        TestInput::TypeText(Text);
    }
    static void clickControl(TWinControl* Control) {
        // The point 8 pixels from the left at mid-height lands on the box of a check box or radio
        // button and on a button's face.
        TestInput::Click(Control->GetHandle(), TPoint{8, Control->GetHeight() / 2});
    }

    // Presses the filter button of a column and chooses the menu item with
    // tag Choice (-1: dismisses the menu).
    void chooseFilter(int Col, int Choice) {
        // Picks the first top-level item whose tag equals Choice; when none matches, as for -1,
        // nullptr is returned, which dismisses the menu.
        PopupMenuService::SetChooser([Choice](TPopupMenu* Menu, TPoint) -> TMenuItem* {
            for (int i = 0; i < Menu->GetItems()->GetCount(); ++i)
                if (Menu->GetItems()->GetItems(i)->GetTag() == Choice) return Menu->GetItems()->GetItems(i);
            return nullptr;
        });
        // Goes through click rather than a raw press, so the time advance keeps repeated filter
        // clicks single.
        click(colBand(), filterButton(Col));
    }
    TPoint filterButton(int Col) {
        // The glyph is drawn 3 pixels in from the title's right and bottom edges, and its centre
        // is aimed at: a title ending at x 160, y 20 with a 15 by 12 glyph gives (160 - 3 - 7, 20
        // - 3 - 6) = (150, 11).
        const TRect r = colPanel()->ColTitleRect(Col);
        TBitmap* glyph = colPanel()->GetFilterDownBmp();
        return TPoint{r.Right - 3 - glyph->GetWidth() / 2, r.Bottom - 3 - glyph->GetHeight() / 2};
    }
};

// ---- Divider sizing ----

TEST_F(TitlePanelMouseTest, ColumnDividerDragResizesByThePlainDifference) {
    options({kgoColSizing});
    const TPoint from = colDivider(1);
    const int x1 = from.X + 25, x2 = from.X + 40;
    // The grid's picture at x1 before any drag, to tell whether the dotted line is drawn there and
    // later erased.
    const std::vector<TColor> before1 = gridColumn(x1);
    TestInput::MouseDown(colBand(), from);
    EXPECT_EQ(grid->GetState(), gsColSizing);
    EXPECT_EQ(grid->GetSizingCol(), 1);
    EXPECT_TRUE(grid->GetMouseIsDown());
    TestInput::MouseMove(colBand(), TPoint{x1, 10});
    EXPECT_EQ(grid->GetMovingLinePoint(), (TPoint{x1, 10}));
    EXPECT_NE(gridColumn(x1), before1) << "the dotted line shows at the pointer";
    TestInput::MouseMove(colBand(), TPoint{x2, 10});
    EXPECT_EQ(gridColumn(x1), before1) << "moving on erases the old line";
    // The release point, not the furthest move, sets the size: released 25 pixels right of the
    // press, column 1 grows from 60 to 85.
    TestInput::MouseUp(colBand(), TPoint{x1, 10});
    EXPECT_EQ(grid->GetColWidth(1), 60 + 25);
    // Only the column left of the divider changes.
    EXPECT_EQ(grid->GetColWidth(0), 60);
    EXPECT_EQ(grid->GetState(), gsNormal);
    EXPECT_EQ(grid->GetSizingCol(), -1);
    // (-1, -1) marks that no moving line is drawn.
    EXPECT_EQ(grid->GetMovingLinePoint(), (TPoint{-1, -1}));
    EXPECT_FALSE(grid->GetMouseIsDown());
}

TEST_F(TitlePanelMouseTest, RowDividerDragResizesByThePlainDifference) {
    options({kgoRowSizing});
    const TPoint from = rowDivider(2);
    const int before = grid->GetRowHeight(2);
    TestInput::MouseDown(rowBand(), from);
    EXPECT_EQ(grid->GetState(), gsRowSizing);
    EXPECT_EQ(grid->GetSizingRow(), 2);
    TestInput::MouseMove(rowBand(), TPoint{from.X, from.Y + 6});
    // The moving line point is kept in grid coordinates, so the band's y gains the title height: 6
    // below the divider in the band is from.Y + 6 + TitleHeight in the grid.
    EXPECT_EQ(grid->GetMovingLinePoint().Y, from.Y + 6 + grid->GetTitleHeight());
    // The release 12 pixels below the press makes row 2 twelve pixels taller, although the last
    // move was only 6.
    TestInput::MouseUp(rowBand(), TPoint{from.X, from.Y + 12});
    EXPECT_EQ(grid->GetRowHeight(2), before + 12);
    EXPECT_EQ(grid->GetState(), gsNormal);
}

TEST_F(TitlePanelMouseTest, SizingOffOrAwayFromADividerStartsNoDrag) {
    options({});
    // Without kgoColSizing a press on a divider stays in gsNormal; each press is released so the
    // next part starts with the button up.
    TestInput::MouseDown(colBand(), colDivider(1));
    EXPECT_EQ(grid->GetState(), gsNormal);
    TestInput::MouseUp(colBand(), colDivider(1));
    options({kgoColSizing});
    // With sizing on, a press in a title's middle starts no sizing either.
    TestInput::MouseDown(colBand(), colTitle(1));
    EXPECT_EQ(grid->GetState(), gsNormal);
    TestInput::MouseUp(colBand(), colTitle(1));
    EXPECT_EQ(grid->GetColWidth(1), 60);
}

TEST_F(TitlePanelMouseTest, SizeTipShowsTheWidthWhileDraggingAndHidesAtTheRelease) {
    options({kgoColSizing, kgoShowSizeInfo});
    const TPoint from = colDivider(0);
    TestInput::MouseDown(colBand(), from);
    THintPanel* tip = grid->GetHintPanel();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->GetVisible());
    // At the press the tip shows the column's current width of 60, before any move.
    EXPECT_EQ(tip->GetText(), grid->WidthInfo(60));
    const TPoint screen = grid->ClientToScreen(from);
    // The tip sits above the pointer by its height plus 10 pixels, its left edge at the pointer;
    // from is in band coordinates and is converted through the grid, whose client origin the
    // column band shares.
    EXPECT_EQ(tip->GetTop(), screen.Y - tip->GetHeight() - 10);
    EXPECT_EQ(tip->GetLeft(), screen.X);
    TestInput::MouseMove(colBand(), TPoint{from.X + 7, 10});
    // 7 pixels right of the press gives 60 + 7 = 67.
    EXPECT_EQ(tip->GetText(), grid->WidthInfo(67));
    EXPECT_EQ(tip->GetLeft(), screen.X) << "a shown tip keeps its place";
    TestInput::MouseUp(colBand(), TPoint{from.X + 7, 10});
    EXPECT_FALSE(tip->GetVisible());
}

TEST_F(TitlePanelMouseTest, SizeTipShowsOnlyWithTheOptionOrOnTheDesignerGrid) {
    struct Case {
        const char* name;
        bool sizeInfo;
        bool designer;
        bool shows;
    };
    const Case cases[] = {
        {"neither", false, false, false},
        {"size info", true, false, true},
        {"designer grid", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a new grid, so a tip left visible or the designer flag from the
        // previous case cannot carry over.
        freshGrid();
        if (c.sizeInfo)
            options({kgoRowSizing, kgoShowSizeInfo});
        else
            options({kgoRowSizing});
        grid->SetDesignerGrid(c.designer);
        TestInput::MouseDown(rowBand(), rowDivider(1));
        ASSERT_EQ(grid->GetState(), gsRowSizing);
        THintPanel* tip = grid->GetHintPanel();
        // A grid that never made a tip counts as not showing one.
        EXPECT_EQ(tip != nullptr && tip->GetVisible(), c.shows);
        if (c.shows) {
            // Row 1 still has its default 18-pixel height at the press.
            EXPECT_EQ(tip->GetText(), grid->HeightInfo(18));
        }
        TestInput::MouseUp(rowBand(), rowDivider(1));
    }
}

TEST_F(TitlePanelMouseTest, SizingCursorOverADivider) {
    options({kgoColSizing, kgoRowSizing});
    // Hovering over a divider with sizing on gives the horizontal split cursor; over a row
    // divider, the vertical one.
    TestInput::MouseMove(colBand(), colDivider(1));
    EXPECT_EQ(GetCursor(), Screen->GetCursors(crHSplit));
    TestInput::MouseMove(rowBand(), rowDivider(1));
    EXPECT_EQ(GetCursor(), Screen->GetCursors(crVSplit));
    TestInput::MouseMove(colBand(), colTitle(2));
    EXPECT_NE(GetCursor(), Screen->GetCursors(crHSplit));
    const TPoint divider = grid->ClientToScreen(colDivider(1));
    TestInput::MouseMove(colBand(), colDivider(1));
    // The hit-test position is stored in screen coordinates: the band point converted through the
    // grid, which matches because the column band sits at the grid's client origin.
    EXPECT_EQ(grid->GetHitTestPos(), divider) << "the band's hit test is the grid's";
}

// A right release during a divider drag applies the size and ends the drag;
// the left release that follows applies nothing more.
TEST_F(TitlePanelMouseTest, RightReleaseDuringADividerDragAppliesTheSizeOnce) {
    options({kgoColSizing});
    const TPoint from = colDivider(1);
    TestInput::MouseDown(colBand(), from);
    TestInput::MouseMove(colBand(), TPoint{from.X + 20, 10});
    // The right button goes down and up at +20 while the left button is still held.
    TestInput::MouseDown(colBand(), TPoint{from.X + 20, 10}, mbRight);
    TestInput::MouseUp(colBand(), TPoint{from.X + 20, 10}, mbRight);
    // The right release applies 60 + 20 = 80 and returns the grid to gsNormal.
    EXPECT_EQ(grid->GetColWidth(1), 80);
    EXPECT_EQ(grid->GetState(), gsNormal);
    TestInput::MouseMove(colBand(), TPoint{from.X + 45, 10});
    // A release 45 pixels right of the divider, if it still applied a size, would give 105; the
    // width must stay 80.
    TestInput::MouseUp(colBand(), TPoint{from.X + 45, 10});
    EXPECT_EQ(grid->GetColWidth(1), 80);
    EXPECT_EQ(grid->GetState(), gsNormal);
}

TEST_F(TitlePanelMouseTest, DoubleClickOnADividerAutoSizesAndStopsThere) {
    options({kgoColSizing});
    // Every row of column 1 gets text wider than 60 pixels, so auto-width has something to grow
    // to.
    for (int r = 0; r < 6; ++r) grid->Cells(r, 1)->SetText(u"a rather long text that needs room");
    int presses = 0;
    // Counts the presses that reach the band's OnMouseDown; the pair's first press counts, its
    // second must not.
    colPanel()->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
    // Keeps the double-click from pairing with any earlier click in this test.
    TestInput::AdvanceTime(600);
    TestInput::DoubleClick(colBand(), colDivider(1));
    const int width = grid->GetColWidth(1);
    EXPECT_GT(width, 60);
    // Running AutoWidth again leaves the width unchanged only if the double-click already set the
    // automatic width.
    grid->GetColumns(1)->AutoWidth();
    EXPECT_EQ(grid->GetColWidth(1), width) << "the width is the automatic one";
    EXPECT_EQ(presses, 1) << "the double-click press goes no further";
    EXPECT_EQ(grid->GetState(), gsNormal);
    EXPECT_FALSE(grid->GetMouseIsDown());
}

TEST_F(TitlePanelMouseTest, DoubleClickAwayFromADividerChangesNoWidth) {
    options({kgoColSizing});
    for (int r = 0; r < 6; ++r) grid->Cells(r, 1)->SetText(u"a rather long text that needs room");
    TestInput::AdvanceTime(600);
    TestInput::DoubleClick(colBand(), colTitle(1));
    EXPECT_EQ(grid->GetColWidth(1), 60);
}

// ---- Selection ----

TEST_F(TitlePanelMouseTest, CornerPressSelectsAllWithTheThreeOptions) {
    struct Case {
        const char* name;
        std::initializer_list<TKivGridOption> options;
        bool selects;
    };
    const Case cases[] = {
        {"all three", {kgoAutoSelectCol, kgoAutoSelectRow, kgoMultiSelect}, true},
        {"no column select", {kgoAutoSelectRow, kgoMultiSelect}, false},
        {"no row select", {kgoAutoSelectCol, kgoMultiSelect}, false},
        {"no multi-select", {kgoAutoSelectCol, kgoAutoSelectRow}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        options(c.options);
        // (10, 10) on the column band lies left of the first column title, in the corner above the
        // row titles.
        click(colBand(), TPoint{10, 10});
        if (c.selects)
            EXPECT_EQ(grid->GetSelection(), (TGridRegion{0, 0, 5, 5}));
        else
            EXPECT_EQ(grid->GetSelection().FirstRow, -1);
        // The corner press holds no column, whether or not it selected.
        EXPECT_EQ(colPanel()->GetDownCol(), -1);
    }
}

TEST_F(TitlePanelMouseTest, ColumnTitlePressSelectsTheWholeColumnWithoutAFrame) {
    options({kgoAutoSelectCol, kgoMultiSelect});
    // A raw press, so the held state can be read before the release.
    TestInput::MouseDown(colBand(), colTitle(2));
    // All six rows, 0 through 5, of column 2.
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{0, 2, 5, 2}));
    EXPECT_TRUE(colPanel()->GetButtonDown());
    EXPECT_EQ(colPanel()->GetDownCol(), 2);
    TestInput::MouseUp(colBand(), colTitle(2));
    EXPECT_FALSE(colPanel()->GetButtonDown());
    EXPECT_EQ(colPanel()->GetDownPos(), (TPoint{-1, -1}));
    EXPECT_EQ(colPanel()->GetDownCol(), 2) << "kept for Click";
}

TEST_F(TitlePanelMouseTest, ShiftExtendsTheColumnSelectionFromTheFocusColumn) {
    options({kgoAutoSelectCol, kgoMultiSelect});
    grid->SetRow(3);  // focus (3, 0)
    ASSERT_EQ(grid->GetRealCol(), 0);
    // The selection runs from the focus column 0 to the clicked column 3 across all rows, not from
    // the focus row.
    click(colBand(), colTitle(3), mbLeft, ssShift);
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{0, 0, 5, 3}));
}

TEST_F(TitlePanelMouseTest, RowTitlePressSelectsTheWholeRowAndShiftExtends) {
    options({kgoAutoSelectRow, kgoMultiSelect});
    click(rowBand(), rowTitle(4));
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{4, 0, 4, 5}));
    // Moves the focus to row 1 so the shift-click extends from there.
    grid->SetRow(1);
    click(rowBand(), rowTitle(4), mbLeft, ssShift);
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{1, 0, 4, 5}));
}

TEST_F(TitlePanelMouseTest, DragAlongTheBandExtendsTheSelectionAndScrolls) {
    options({kgoAutoSelectCol, kgoMultiSelect});
    // 300 pixels leave column 4 partly beyond the client area; Pump lets the new size take effect
    // before the cell rectangle is read.
    grid->SetBounds(0, 0, 300, 300);
    TestInput::Pump();
    const TRect last = grid->GetCellRect(0, 4);
    ASSERT_GT(last.Right, grid->GetClientWidth()) << "column 4 starts out partly hidden";
    // The drag ends 3 pixels inside the grid's right edge, over the partly hidden column 4.
    TestInput::Drag(colBand(), colTitle(1), TPoint{grid->GetClientWidth() - 3, 8});
    // Rows 0 to 5, columns 1 to 4.
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{0, 1, 5, 4}));
    EXPECT_LE(grid->GetCellRect(0, 4).Right, grid->GetClientWidth())
        << "the target column scrolled into view";
}

TEST_F(TitlePanelMouseTest, RightPressSelectsButItsReleaseNeitherSortsNorResets) {
    // kgoSorting is on so the test can show that a right release starts no sort.
    options({kgoAutoSelectCol, kgoMultiSelect, kgoSorting});
    TestInput::MouseDown(colBand(), colTitle(2), mbRight);
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{0, 2, 5, 2}));
    EXPECT_TRUE(colPanel()->GetButtonDown());
    // Puts the grid into gsSelection by hand, so the release can be shown to leave that state as
    // it finds it.
    grid->SetState(gsSelection);
    TestInput::MouseUp(colBand(), colTitle(2), mbRight);
    EXPECT_EQ(grid->calls, Calls{});
    EXPECT_EQ(grid->GetSortingColIndex(), -1);
    EXPECT_EQ(grid->GetState(), gsSelection) << "a right release leaves the grid's mouse state";
    // No popup menu was opened either.
    EXPECT_TRUE(PopupMenuService::Records().empty());
}

// ---- Click events ----

TEST_F(TitlePanelMouseTest, TitleClicksFireTheirEventsWithTheIndex) {
    std::vector<std::string> events;
    grid->OnClickColumnTitle = [&](TObject* Sender, int Index) {
        EXPECT_EQ(Sender, grid.get());
        events.push_back("col " + std::to_string(Index));
    };
    grid->OnClickRowTitle = [&](TObject* Sender, int Index) {
        EXPECT_EQ(Sender, grid.get());
        events.push_back("row " + std::to_string(Index));
    };
    options({});
    click(colBand(), colTitle(3));
    click(rowBand(), rowTitle(5));
    click(colBand(), TPoint{10, 10});  // the corner is no title
    // A right click on a title fires no event.
    click(colBand(), colTitle(0), mbRight);
    // Only the two left clicks on titles count, each with its own index.
    EXPECT_EQ(events, (std::vector<std::string>{"col 3", "row 5"}));
}

TEST_F(TitlePanelMouseTest, DesignStateDoesNothing) {
    // Every mouse feature is switched on, so each is shown to stay idle in design state.
    options({kgoColSizing, kgoAutoSelectCol, kgoMultiSelect, kgoSorting});
    bool clicked = false;
    grid->OnClickColumnTitle = [&](TObject*, int) { clicked = true; };
    grid->SetDesigning(true);
    // A sizing drag, then a title click that would otherwise select and sort.
    TestInput::Drag(colBand(), colDivider(1), TPoint{colDivider(1).X + 30, 10});
    click(colBand(), colTitle(2));
    EXPECT_EQ(grid->GetColWidth(1), 60);
    EXPECT_EQ(grid->GetState(), gsNormal);
    // FirstRow of -1 means there is no selection.
    EXPECT_EQ(grid->GetSelection().FirstRow, -1);
    EXPECT_FALSE(clicked);
    EXPECT_EQ(grid->calls, Calls{});
}

TEST_F(TitlePanelMouseTest, PressesOnAnEmptySheetHoldNoTitle) {
    options({kgoSorting, kgoAutoSelectCol, kgoAutoSelectRow, kgoMultiSelect, kgoColMoving});
    int events = 0;
    grid->OnClickColumnTitle = [&](TObject*, int) { ++events; };
    grid->OnClickRowTitle = [&](TObject*, int) { ++events; };
    // With no columns, x 100 on the column band lies over no title; a row-band press and a drag
    // follow.
    grid->SetCols(0);
    click(colBand(), TPoint{100, 8});
    click(rowBand(), TPoint{20, 30});
    // Long enough to start a column move if a column were held.
    TestInput::Drag(colBand(), TPoint{100, 8}, TPoint{160, 8});
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(colPanel()->GetButtonDown());
    EXPECT_EQ(colPanel()->GetDownCol(), -1);
    EXPECT_EQ(grid->calls, Calls{});
}

// ---- Sorting ----

TEST_F(TitlePanelMouseTest, ClickSortingAscendingThenDescendingAnotherColumnKeepsTheDirection) {
    options({kgoSorting});
    click(colBand(), colTitle(1));
    EXPECT_EQ(grid->GetSortingColIndex(), 1);
    EXPECT_TRUE(grid->GetSortingColASC());
    // Clicking the same column again flips the direction to descending.
    click(colBand(), colTitle(1));
    EXPECT_FALSE(grid->GetSortingColASC());
    // The Sort(4,desc) entry below shows that a newly clicked column takes the current direction
    // rather than starting ascending.
    click(colBand(), colTitle(4));
    EXPECT_EQ(grid->GetSortingColIndex(), 4);
    EXPECT_EQ(grid->calls, (Calls{"Sort(1,asc)", "Sort(1,desc)", "Sort(4,desc)"}));
}

TEST_F(TitlePanelMouseTest, NoSortingWithoutTheOptionOrOnTheRowBand) {
    // Without kgoSorting nothing sorts; with it, the row band still starts no sort.
    options({});
    click(colBand(), colTitle(1));
    options({kgoSorting});
    click(rowBand(), rowTitle(1));
    EXPECT_EQ(grid->calls, Calls{});
}

// ---- Move-drags ----

TEST_F(TitlePanelMouseTest, ShortDragWithColumnMovingIsAClick) {
    options({kgoColMoving, kgoSorting});
    const TPoint p = colTitle(2);
    TestInput::AdvanceTime(600);
    // A 2-pixel move stays below the drag threshold, so the release counts as a click and sorts
    // column 2 ascending.
    TestInput::Drag(colBand(), p, TPoint{p.X + 2, p.Y});
    EXPECT_FALSE(colPanel()->GetDragging());
    EXPECT_EQ(colPanel()->GetDragControl(), nullptr) << "no arrow for a short drag";
    EXPECT_EQ(grid->calls, Calls{"Sort(2,asc)"});
}

TEST_F(TitlePanelMouseTest, LongDragShowsTheArrowWhileDragging) {
    options({kgoColMoving, kgoSorting});
    const TPoint p = colTitle(1);
    TestInput::MouseDown(colBand(), p);
    // 30 pixels is enough to start dragging and show the arrow.
    TestInput::MouseMove(colBand(), TPoint{p.X + 30, p.Y});
    ASSERT_TRUE(colPanel()->GetDragging());
    TDragControl* arrow = colPanel()->GetDragControl();
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(IsWindowVisible(arrow->GetHandle()));
    const TRect origin = colPanel()->ColTitleRect(1);
    // The drag position is the title's origin moved by the pointer's 30 pixels, at the title's
    // top.
    EXPECT_EQ(colPanel()->GetDragPos(), (TPoint{origin.Left + 30, origin.Top}));
    TRect where;
    GetWindowRect(arrow->GetHandle(), where);
    // The arrow window's top-left lies at that x on the band's top edge, in screen coordinates,
    // and the window is as wide as its bitmap.
    EXPECT_EQ((TPoint{where.Left, where.Top}), colPanel()->ClientToScreen(TPoint{origin.Left + 30, 0}));
    EXPECT_EQ(where.Width(), arrow->GetBitmap()->GetWidth());
    TestInput::MouseUp(colBand(), TPoint{p.X + 30, p.Y});
    // Releasing hides the arrow window; the second drag below finds the same one.
    EXPECT_FALSE(IsWindowVisible(arrow->GetHandle()));
    EXPECT_FALSE(colPanel()->GetDragging());
    // A second drag reuses the one arrow window.
    TestInput::Drag(colBand(), p, TPoint{p.X + 30, p.Y});
    EXPECT_EQ(colPanel()->GetDragControl(), arrow);
}

TEST_F(TitlePanelMouseTest, ColumnDropFollowsTheMidpointRuleAndNeverSorts) {
    // Column 2 is held at its middle and dragged by Dx; the dragged title's
    // left edge then lies in a target column's left or right half.
    struct Case {
        const char* name;
        int dx;
        const char* expected;
    };
    // Columns are 60 wide: the title's left edge moves by exactly dx.
    const Case cases[] = {
        {"right into the left half of column 4", 125, "MoveCol(2,1,3)"},
        {"right into the right half of column 4", 155, "MoveCol(2,1,4)"},
        {"left into the left half of column 0", -110, "MoveCol(2,1,0)"},
        {"left into the right half of column 0", -85, "MoveCol(2,1,1)"},
        {"left into the right half of column 1", -25, "MoveCol(2,1,2)"},
    };
    // Column 2's title starts 120 pixels right of column 0's. With dx 155 its left edge lies 35
    // pixels into column 4, past the 30-pixel midpoint, so the target is 4; dx 125 lies 5 pixels
    // in, giving 3; dx -85 lies 35 pixels into column 0, giving 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        // kgoSorting is on to show that the release ending a move-drag never sorts; Calls must
        // hold only the move.
        options({kgoColMoving, kgoSorting});
        const TPoint p = colTitle(2);
        // Keeps each case's drag from pairing with the previous case's press as a double-click.
        TestInput::AdvanceTime(600);
        TestInput::Drag(colBand(), p, TPoint{p.X + c.dx, p.Y});
        EXPECT_EQ(grid->calls, Calls{c.expected});
    }
}

TEST_F(TitlePanelMouseTest, DropOnItsOwnColumnMovesNothing) {
    options({kgoColMoving});
    const TPoint p = colTitle(2);
    // The left edge moves only 10 pixels, staying in column 2 itself, so no move is recorded; a
    // drop in column 1's right half still records MoveCol(2,1,2).
    TestInput::Drag(colBand(), p, TPoint{p.X + 10, p.Y});
    EXPECT_EQ(grid->calls, Calls{});
}

TEST_F(TitlePanelMouseTest, RowDropFollowsTheMidpointRule) {
    struct Case {
        const char* name;
        int dy;
        const char* expected;
    };
    // Rows are 18 high.
    const Case cases[] = {
        {"down into the upper half of row 4", 55, "MoveRow(1,1,3)"},
        {"down into the lower half of row 4", 65, "MoveRow(1,1,4)"},
        {"up into the upper half of row 0", -16, "MoveRow(1,1,0)"},
        {"up into the lower half of row 0", -6, "MoveRow(1,1,1)"},
    };
    // Row 1 is held at its middle, so its top edge moves by dy: 55 lands 1 pixel into row 4 (upper
    // half, target 3), 65 lands 11 pixels in, past the 9-pixel midpoint (target 4); -16 and -6
    // land 2 and 12 pixels into row 0, giving 0 and 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        // Only kgoRowMoving is set: the row band has no sorting to rule out.
        options({kgoRowMoving});
        const TPoint p = rowTitle(1);
        TestInput::AdvanceTime(600);
        TestInput::Drag(rowBand(), p, TPoint{p.X, p.Y + c.dy});
        EXPECT_EQ(grid->calls, Calls{c.expected});
    }
}

TEST_F(TitlePanelMouseTest, CancelModeDuringADragTakesTheArrowAway) {
    options({kgoColMoving});
    const TPoint p = colTitle(1);
    TestInput::MouseDown(colBand(), p);
    TestInput::MouseMove(colBand(), TPoint{p.X + 40, p.Y});
    ASSERT_TRUE(colPanel()->GetDragging());
    // Sent straight to the band: the arrow must hide and the title must no longer be held.
    SendMessage(colBand(), WM_CANCELMODE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(colPanel()->GetDragControl()->GetHandle()));
    EXPECT_FALSE(colPanel()->GetButtonDown());
    // The later release therefore moves nothing.
    TestInput::MouseUp(colBand(), TPoint{p.X + 40, p.Y});
    EXPECT_EQ(grid->calls, Calls{});
}

// ---- Filter menu ----

TEST_F(TitlePanelMouseTest, FilterButtonOpensTheFiveItemMenuWithTheKindChecked) {
    options({kgoShowFilter});
    // ftBlanks is set beforehand so the menu should show that kind checked.
    grid->GetColumns(2)->SetFilterType(ftBlanks);
    std::vector<std::u16string> captions;
    std::vector<int> checked;
    // The chooser inspects the menu as the band built it and returns nullptr, dismissing it.
    PopupMenuService::SetChooser([&](TPopupMenu* Menu, TPoint) -> TMenuItem* {
        // The menu's tag carries the column it was opened for.
        EXPECT_EQ(Menu->GetTag(), 2);
        for (int i = 0; i < Menu->GetItems()->GetCount(); ++i) {
            TMenuItem* item = Menu->GetItems()->GetItems(i);
            captions.push_back(item->GetCaption());
            EXPECT_TRUE(item->GetRadioItem());
            EXPECT_EQ(item->GetGroupIndex(), 1);
            EXPECT_EQ(item->GetTag(), i);
            if (item->GetChecked()) checked.push_back(i);
        }
        return nullptr;
    });
    // A raw press, so the pressed filter state can be read before the release.
    TestInput::MouseDown(colBand(), filterButton(2));
    EXPECT_TRUE(colPanel()->GetFilterPressed());
    EXPECT_EQ(colPanel()->GetFilterCol(), 2);
    EXPECT_FALSE(colPanel()->GetButtonDown()) << "a filter press holds no title";
    TestInput::MouseUp(colBand(), filterButton(2));
    EXPECT_FALSE(colPanel()->GetFilterPressed());
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"(全部)", u"(前 10 个...)", u"(自定义...)", u"(空白)",
                                                     u"(非空白)"}));
    // Item 3, the blanks entry, is the only one checked, matching the column's ftBlanks.
    EXPECT_EQ(checked, std::vector<int>{3});
    ASSERT_EQ(PopupMenuService::Records().size(), 1u);
    const TRect r = colPanel()->ColTitleRect(2);
    const int w = colPanel()->GetFilterDownBmp()->GetWidth();
    // The menu opens at the band's bottom, its left at the glyph's left edge: Right - 3 - glyph
    // width, converted to screen coordinates.
    EXPECT_EQ(PopupMenuService::Records()[0].Point,
              colPanel()->ClientToScreen(TPoint{r.Right - 3 - w, colPanel()->GetHeight()}));
    EXPECT_EQ(grid->calls, Calls{}) << "dismissing the menu filters nothing";
    EXPECT_EQ(grid->GetColumns(2)->GetFilterType(), ftBlanks);
}

TEST_F(TitlePanelMouseTest, FilterButtonNeedsTheOption) {
    options({kgoSorting});
    // Without kgoShowFilter the glyph area is ordinary title, so the click sorts column 2.
    click(colBand(), filterButton(2));
    EXPECT_TRUE(PopupMenuService::Records().empty());
    EXPECT_EQ(grid->calls, Calls{"Sort(2,asc)"}) << "without the option it is part of the title";
}

TEST_F(TitlePanelMouseTest, PlainFilterKindsApplyAtOnce) {
    struct Case {
        const char* name;
        int choice;
        TFilterType expected;
    };
    // Choices are menu tags, which equal the item positions: 3 blanks, 4 non-blanks, 0 all.
    const Case cases[] = {
        {"blanks", 3, ftBlanks},
        {"non-blanks", 4, ftNonBlanks},
        {"all", 0, ftAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        options({kgoShowFilter});
        // Each of these kinds applies straight from the menu, with one DoFilter and no dialog.
        chooseFilter(1, c.choice);
        EXPECT_EQ(grid->GetColumns(1)->GetFilterType(), c.expected);
        EXPECT_EQ(grid->calls, Calls{"DoFilter"});
    }
}

TEST_F(TitlePanelMouseTest, CancelledCustomFilterChangesNothing) {
    options({kgoShowFilter});
    // Installed before the menu click, since the dialog's modal loop blocks inside chooseFilter
    // until the handler closes it.
    answerDialog<TfrmCustomFilter>([](TfrmCustomFilter& d) {
        chooseItem(d.cbbOption1, fcEquals);
        typeInto(d.edtValue1, u"5");
        // Values are entered before cancelling, to show that nothing typed reaches the column.
        clickControl(d.btnCancel);
    });
    chooseFilter(1, ftCustom);
    const TKivColumn* column = grid->GetColumns(1);
    // The column keeps its defaults: all, no condition and an empty value.
    EXPECT_EQ(column->GetFilterType(), ftAll);
    EXPECT_EQ(column->GetFilterCondition1(), fcNone);
    EXPECT_EQ(column->GetFilterValue1(), u"");
    EXPECT_EQ(grid->calls, Calls{});
}

TEST_F(TitlePanelMouseTest, CustomFilterOkWritesTheColumnAndFilters) {
    options({kgoShowFilter});
    answerDialog<TfrmCustomFilter>([](TfrmCustomFilter& d) {
        // Every control is moved away from its starting state, so each field checked below shows
        // it was read from the dialog.
        chooseItem(d.cbbOption1, fcIsGreaterThan);
        typeInto(d.edtValue1, u"5");
        clickControl(d.rdbOR);
        chooseItem(d.cbbOption2, fcContains);
        typeInto(d.edtValue2, u"七");
        clickControl(d.chbNumber);
        clickControl(d.btnOK);
    });
    chooseFilter(1, ftCustom);
    const TKivColumn* column = grid->GetColumns(1);
    EXPECT_EQ(column->GetFilterType(), ftCustom);
    EXPECT_EQ(column->GetFilterCondition1(), fcIsGreaterThan);
    EXPECT_EQ(column->GetFilterValue1(), u"5");
    EXPECT_FALSE(column->GetFilterAnd());
    EXPECT_EQ(column->GetFilterCondition2(), fcContains);
    EXPECT_EQ(column->GetFilterValue2(), u"七");
    EXPECT_TRUE(column->GetFilterNumeric());
    EXPECT_EQ(grid->calls, Calls{"DoFilter"});

    // Opened again, the dialog starts from the column's filter.
    WideString shown;
    bool orShown = false, numberShown = false;
    int conditionShown = -1;
    // A second handler replaces the first; it reads what the dialog shows when it opens.
    answerDialog<TfrmCustomFilter>([&](TfrmCustomFilter& d) {
        shown = d.edtValue2->GetText();
        orShown = d.rdbOR->GetChecked() && !d.rdbAnd->GetChecked();
        numberShown = d.chbNumber->GetChecked();
        conditionShown = d.cbbOption1->GetItemIndex();
        TestInput::KeyPress(VK_ESCAPE);  // the cancel button
    });
    chooseFilter(1, ftCustom);
    EXPECT_EQ(shown, u"七");
    EXPECT_TRUE(orShown);
    EXPECT_TRUE(numberShown);
    EXPECT_EQ(conditionShown, fcIsGreaterThan);
    EXPECT_EQ(column->GetFilterValue2(), u"七") << "cancelled: the column keeps its filter";
}

TEST_F(TitlePanelMouseTest, TopTenFilterOkWritesTheColumnAndFilters) {
    options({kgoShowFilter});
    int startedAt = -1;
    answerDialog<TfrmFilterTop10>([&](TfrmFilterTop10& d) {
        // Read before anything is changed, giving the position the dialog opened with.
        startedAt = d.udValue->GetPosition();
        // Item 1 in both lists; the results read back show it as not the top and not by count.
        chooseItem(d.cbbOption, 1);
        typeInto(d.edtValue, u"25");
        chooseItem(d.cbbRange, 1);
        clickControl(d.btnOK);
    });
    chooseFilter(3, ftTop10);
    EXPECT_EQ(startedAt, 10) << "a column without a top-10 filter starts at 10";
    const TKivColumn* column = grid->GetColumns(3);
    EXPECT_EQ(column->GetFilterType(), ftTop10);
    EXPECT_FALSE(column->GetTop10Top());
    EXPECT_EQ(column->GetTop10Count(), 25) << "the typed number, not the last stepped one";
    EXPECT_FALSE(column->GetTop10ByCount());
    EXPECT_EQ(grid->calls, Calls{"DoFilter"});

    // Opened again: the column's settings, and the up-down steps from them.
    answerDialog<TfrmFilterTop10>([](TfrmFilterTop10& d) {
        EXPECT_EQ(d.cbbOption->GetItemIndex(), 1);
        EXPECT_EQ(d.edtValue->GetText(), u"25");
        EXPECT_EQ(d.cbbRange->GetItemIndex(), 1);
        // A click near the top of the up-down, 3 pixels down, steps up one from the shown 25.
        TestInput::Click(d.udValue->GetHandle(), TPoint{d.udValue->GetWidth() / 2, 3});
        TestInput::KeyPress(VK_RETURN);  // the default button
    });
    chooseFilter(3, ftTop10);
    // 25 stepped up once gives 26.
    EXPECT_EQ(column->GetTop10Count(), 26);
}

// The column the menu was opened for is deleted while its dialog is open:
// the OK changes nothing and filters nothing.
TEST_F(TitlePanelMouseTest, ColumnDeletedWhileTheDialogIsOpenIsLeftAlone) {
    options({kgoShowFilter});
    answerDialog<TfrmFilterTop10>([this](TfrmFilterTop10& d) {
        // Deleting column 5 of six leaves five; the open dialog belongs to the column that is now
        // gone.
        grid->DeleteCol(5);
        clickControl(d.btnOK);
    });
    chooseFilter(5, ftTop10);
    EXPECT_EQ(grid->GetCols(), 5);
    EXPECT_EQ(grid->calls, Calls{});
}

// The arrow window is shaped like its picture: its region holds exactly the
// non-white pixels, so the white corners neither show nor take the mouse.
TEST_F(TitlePanelMouseTest, DragArrowWindowIsShapedLikeTheArrow) {
    options({kgoColMoving});
    const TPoint p = colTitle(1);
    // A press and a 30-pixel move start a drag so the arrow window exists and is shown.
    TestInput::MouseDown(colBand(), p);
    TestInput::MouseMove(colBand(), TPoint{p.X + 30, p.Y});
    TDragControl* arrow = colPanel()->GetDragControl();
    ASSERT_NE(arrow, nullptr);
    const HWND h = arrow->GetHandle();
    // An empty region made only to receive a copy of the window's region.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    // COMPLEXREGION means the region is more than one plain rectangle.
    ASSERT_EQ(GetWindowRgn(h, shape), COMPLEXREGION);
    TBitmap* picture = arrow->GetBitmap();
    int wrong = 0;
    // Counts pixels where region membership and non-white ink disagree, in either direction.
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
            if (PtInRegion(shape, x, y) != (ColorToRGB(picture->GetPixels(x, y)) != clWhite)) ++wrong;
    DeleteObject(shape);
    EXPECT_EQ(wrong, 0);
    // The WindowFromPoint check at the top-left corner only means something if that pixel is
    // white.
    ASSERT_EQ(ColorToRGB(picture->GetPixels(0, 0)), clWhite) << "the corner is white";
    TRect where;
    GetWindowRect(h, where);
    // At a white corner the point passes through to the window beneath the arrow.
    EXPECT_NE(WindowFromPoint(TPoint{where.Left, where.Top}), h) << "a white corner";
    EXPECT_EQ(WindowFromPoint(TPoint{where.Left + 6, where.Top + 3}), h) << "the shaft";
    // Ends the drag so the grid is left with no button held.
    TestInput::MouseUp(colBand(), TPoint{p.X + 30, p.Y});
}

}  // namespace
}  // namespace kiv
