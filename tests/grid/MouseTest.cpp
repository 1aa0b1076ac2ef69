// The grid's mouse on its cells, through real button messages and the manual
// clock: a click moves the focus, a drag selects through timer 1 (and a click
// that moves less than 3 pixels does not), Shift+click, a right press inside
// the selection, sizing from the sheet's borders, a check box toggled on the
// release of its focused cell, formula point mode, hyperlinks opened through
// the shell (others only after the user confirms), the wheel and the cell cursor.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/KivHint.h"
#include "editing/InplaceEditor.h"
#include "model/CellData.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Shell.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Fixture whose grid has 30 rows and 12 columns of the Excel type, with editing, multi-select and
// column and row sizing switched on, so every mouse path below is enabled.
class MouseTest : public test::GridTest<> {
protected:
    MouseTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 500, 300);
        grid->SetGridType(gtExcel);
        grid->SetRows(30);
        grid->SetCols(12);
        TKivGridOptions o = grid->GetOptions();
        grid->SetOptions(
            o.Include(kgoEditing).Include(kgoMultiSelect).Include(kgoColSizing).Include(kgoRowSizing));
    }
    // The services are reset before the grid is built, so no handler or queued answer from another
    // test is in place; the pump handles pending messages before the first simulated input.
    void SetUp() override {
        MessageBoxService::Reset();
        ShellService::Reset();
        GridTest::SetUp();
        TestInput::Pump();
    }
    // Resetting again drops handlers whose lambdas capture this test's locals by reference, such
    // as the opened list, before those locals go out of scope.
    void TearDown() override {
        ShellService::Reset();
        MessageBoxService::Reset();
        GridTest::TearDown();
    }
    // The centre of a cell's rectangle, with integer halves; a cell spanning Left 100 to Right 181
    // gives X 140.
    TPoint inside(int Row, int Col) {
        const TRect r = grid->GetCellRect(Row, Col);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // A full press and release, then the manual clock is moved on by 1000, so consecutive calls
    // reach the grid as separate clicks spaced apart in time.
    void click(TPoint P, TShiftState Shift = 0, TMouseButton Button = mbLeft) {
        TestInput::Click(grid->GetHandle(), P, Button, Shift);
        TestInput::AdvanceTime(1000);
    }
    // The focus as (real row, real column), so it compares directly with std::make_pair.
    std::pair<int, int> focus() { return {grid->GetRealRow(), grid->GetRealCol()}; }
};

TEST_F(MouseTest, ClickMovesTheFocus) {
    click(inside(3, 2));
    EXPECT_EQ(focus(), std::make_pair(3, 2));
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->GetState(), gsNormal);
}

// The 70 of clock time lets the drag timer run before the release; the selection spans the press
// cell to the release cell, and the focus stays where the press was.
TEST_F(MouseTest, DragSelectsThroughTheTimer) {
    const HWND h = grid->GetHandle();
    TestInput::MouseDown(h, inside(1, 1));
    TestInput::MouseMove(h, inside(3, 4));
    TestInput::AdvanceTime(70);
    TestInput::MouseUp(h, inside(3, 4));
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{1, 1, 3, 4}));
    EXPECT_EQ(grid->GetState(), gsSelection);
    EXPECT_EQ(focus(), std::make_pair(1, 1));
}

// A move of 2 pixels on each axis stays under the threshold, so even 200 of clock time leaves the
// selection empty and the state normal.
TEST_F(MouseTest, ASmallMoveSelectsNothing) {
    const HWND h = grid->GetHandle();
    const TPoint p = inside(2, 2);
    TestInput::MouseDown(h, p);
    TestInput::MouseMove(h, {p.X + 2, p.Y + 2});
    TestInput::AdvanceTime(200);
    TestInput::MouseUp(h, {p.X + 2, p.Y + 2});
    EXPECT_EQ(grid->GetSelection(), TGridRegion{});
    EXPECT_EQ(grid->GetState(), gsNormal);
}

// The pointer is held 2 pixels above the client bottom with no further moves; the top row after
// 600 more of clock time must be past the one seen after the first tick.
TEST_F(MouseTest, DragPastTheBottomKeepsScrolling) {
    const HWND h = grid->GetHandle();
    TestInput::MouseDown(h, inside(1, 1));
    TestInput::MouseMove(h, {inside(1, 1).X, grid->GetClientHeight() - 2});
    TestInput::AdvanceTime(70);
    const int first = grid->GetTopRow();
    TestInput::AdvanceTime(600);
    EXPECT_GT(grid->GetTopRow(), first) << "the pointer stays past the edge";
    TestInput::MouseUp(h, {inside(1, 1).X, grid->GetClientHeight() - 2});
}

// Shift extends from the focus at (1, 1), so the selection runs from that corner to (4, 3).
TEST_F(MouseTest, ShiftClickSelectsFromTheFocus) {
    click(inside(1, 1));
    click(inside(4, 3), ssShift);
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{1, 1, 4, 3}));
}

TEST_F(MouseTest, RightPressInsideTheSelectionKeepsIt) {
    grid->SelectCells(1, 1, 3, 3);
    click(inside(2, 2), 0, mbRight);
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{1, 1, 3, 3}));
}

// The press is on the right border of cell (0, 1), 5 pixels below its top, and must already enter
// column sizing; the 25-pixel drag adds exactly 25 to the width on release.
TEST_F(MouseTest, SizingFromTheSheetBorderAppliesOnRelease) {
    // A sheet without title bands is sized on its own first row's borders.
    grid->SetGridType(gtInvoice);
    TestInput::Pump();
    const TRect r = grid->GetCellRect(0, 1);
    const int width = grid->GetColWidth(1);
    const HWND h = grid->GetHandle();
    TestInput::MouseDown(h, {r.Right, r.Top + 5});
    ASSERT_EQ(grid->GetState(), gsColSizing);
    TestInput::MouseMove(h, {r.Right + 25, r.Top + 5});
    TestInput::MouseUp(h, {r.Right + 25, r.Top + 5});
    EXPECT_EQ(grid->GetColWidth(1), width + 25);
    EXPECT_EQ(grid->GetState(), gsNormal);
}

// The sizing cursors show wherever a press would size: an invoice sheet,
// which has no title bands, sizes on its own first row and column.
TEST_F(MouseTest, InvoiceBordersShowTheSizingCursors) {
    grid->SetGridType(gtInvoice);
    TestInput::Pump();
    const HWND h = grid->GetHandle();
    const TRect cell = grid->GetCellRect(0, 1), row = grid->GetCellRect(1, 0);
    struct Case {
        const char* name;
        TPoint at;
        TCursor cursor;
    };
    const Case cases[] = {
        {"a column border in the first row", {cell.Right, cell.Top + 5}, crHSplit},
        {"a row border in the first column", {row.Left + 5, row.Bottom}, crVSplit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int index = -1;
        // Checking with ToMoveCol or ToMoveRow first shows that the point is a sizing spot, so a
        // cursor mismatch below points at the cursor logic and not at a misplaced point.
        ASSERT_TRUE(c.cursor == crHSplit ? grid->ToMoveCol(c.at, index) : grid->ToMoveRow(c.at, index))
            << "a press here sizes";
        // Moving to a plain cell first means the sizing cursor must come from the move onto the
        // border, not from a cursor already shown.
        TestInput::MouseMove(h, inside(3, 3));
        EXPECT_NE(GetCursor(), Screen->GetCursors(c.cursor));
        TestInput::MouseMove(h, c.at);
        EXPECT_EQ(GetCursor(), Screen->GetCursors(c.cursor));
    }
}

// A check box toggles only when its cell already has the focus, so one click focuses it and the
// second toggles it.
TEST_F(MouseTest, FocusedCheckBoxTogglesOnTheRelease) {
    TCellInfo* cell = grid->Cells(2, 2);
    cell->SetCellType(ctCheckBox);
    click(inside(2, 2));
    EXPECT_FALSE(cell->GetChecked()) << "the first click only moves the focus";
    click(inside(2, 2));
    EXPECT_TRUE(cell->GetChecked());
}

// The cell the focus leaves loses its focus look at once, however the focus
// moves (no later repaint of the whole grid is waited for).
TEST_F(MouseTest, TheCellLeftIsRepaintedPlain) {
    struct Case {
        const char* name;
        std::function<void()> move;  // from the focus on (2, 2)
        std::pair<int, int> to;
    };
    // Enter after typing commits the edit and moves down one row, from (2, 2) to (3, 2); SetCol
    // keeps the row and changes only the column.
    const Case cases[] = {
        {"a click on another cell", [&] { click(inside(4, 4)); }, {4, 4}},
        {"Enter after typing",
         [&] {
             TestInput::TypeText(u"7");
             TestInput::KeyPress(VK_RETURN);
         },
         {3, 2}},
        {"a click while typing",
         [&] {
             TestInput::TypeText(u"7");
             click(inside(4, 4));
         },
         {4, 4}},
        {"the application sets the column", [&] { grid->SetCol(5); }, {2, 5}},
    };
    // A pixel near a cell's top-left corner, inside its lines and clear of its text.
    const auto pixel = [&](int Row, int Col) {
        const TRect r = grid->GetCellRect(Row, Col);
        TCanvas canvas(GetBackingSurface(grid->GetHandle()));
        return canvas.GetPixel(r.Left + 4, r.Top + 3);
    };
    // Each case starts on a fresh grid, and the plain colour is taken from (5, 5), which none of
    // the moves touches.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        TestInput::Pump();
        const TColor plain = pixel(5, 5);
        click(inside(2, 2));
        ASSERT_NE(pixel(2, 2), plain) << "the focus look";
        c.move();
        TestInput::Pump();
        ASSERT_EQ(focus(), c.to);
        EXPECT_NE(pixel(c.to.first, c.to.second), plain) << "the new focus cell";
        // Only the pixel of the cell that was left is checked, right after the move and a pump, so
        // a delayed full repaint would not make it pass.
        EXPECT_EQ(pixel(2, 2), plain) << "the cell left";
    }
}

// A check-box column marked read-only keeps its values under the mouse,
// also where no cell object exists yet; the application may open it.
TEST_F(MouseTest, ReadOnlyCheckBoxColumnIgnoresClicks) {
    struct Case {
        const char* name;
        bool alwaysShowEditor;
        bool eventOpens;  // OnGetReadOnly answers false
        bool toggled;
    };
    const Case cases[] = {
        {"focus, then a click on the focused cell", false, false, false},
        {"pressed with the editor always shown", true, false, false},
        {"opened by OnGetReadOnly", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        // Read-only and check-box type are set on the column only, so cell (2, 3) may have no cell
        // object at the time of the clicks.
        grid->GetColumns(3)->SetCellType(ctCheckBox);
        grid->GetColumns(3)->SetReadOnly(true);
        if (c.alwaysShowEditor) grid->SetOptions(grid->GetOptions().Include(kgoAlwaysShowEditor));
        if (c.eventOpens) grid->OnGetReadOnly = [](TObject*, int, int, bool& ReadOnly) { ReadOnly = false; };
        std::vector<std::string> events;
        grid->OnChange = [&](TObject*, int Row, int Col) {
            events.push_back("change " + std::to_string(Row) + "," + std::to_string(Col));
        };
        grid->OnUpdateData = [&](TObject*, int Row, int Col) {
            events.push_back("update " + std::to_string(Row) + "," + std::to_string(Col));
        };
        TestInput::Pump();
        // The first click focuses (2, 3) and the second would toggle it; read-only must block that
        // second click.
        click(inside(2, 3));
        click(inside(2, 3));
        ASSERT_EQ(focus(), std::make_pair(2, 3));
        const TCellInfo* cell = grid->PeekCell(2, 3);
        // A missing cell counts as unchecked, and the toggled case must raise OnChange before
        // OnUpdateData, with no events at all otherwise.
        EXPECT_EQ(cell && cell->GetChecked(), c.toggled);
        if (c.toggled)
            EXPECT_EQ(events, (std::vector<std::string>{"change 2,3", "update 2,3"}));
        else
            EXPECT_TRUE(events.empty());
    }
}

// Typing "=" opens the editor in point mode; a click on (1, 1) inserts the label B2, a second
// click replaces it with C3 because no operator followed, and after "+" a click on (0, 0) appends
// A1.
TEST_F(MouseTest, FormulaPointModeInsertsAndReplacesLabels) {
    click(inside(5, 5));
    TestInput::TypeText(u"=");
    ASSERT_TRUE(grid->GetEditorMode());
    click(inside(1, 1));
    EXPECT_EQ(grid->GetInplaceEditor()->GetText(), u"=B2");
    click(inside(2, 2));
    EXPECT_EQ(grid->GetInplaceEditor()->GetText(), u"=C3");
    TestInput::TypeText(u"+");
    click(inside(0, 0));
    EXPECT_EQ(grid->GetInplaceEditor()->GetText(), u"=C3+A1");
    // Point clicks leave the grid's focus at (5, 5) and the keyboard focus in the editor, with the
    // grid still the form's active control.
    EXPECT_EQ(focus(), std::make_pair(5, 5));
    EXPECT_EQ(GetFocus(), grid->GetInplaceEditor()->GetHandle());
    EXPECT_EQ(form->GetActiveControl(), grid.get());
}

// answer is queued for the confirmation box; 0 means none is queued and none may be shown.
struct LinkCase {
    const char* name;
    const char16_t* text;
    int answer;  // the confirmation's answer, 0 when none is asked
    bool opened;
};

class HyperlinkTest : public MouseTest, public ::testing::WithParamInterface<LinkCase> {};

// The first plain click on a link opens it, once the focus is there.
TEST_P(HyperlinkTest, OpensWebTextsAndAsksForOthers) {
    // The shell handler records each file and checks that the focus reached (2, 2) before the link
    // opens.
    const LinkCase& c = GetParam();
    std::vector<WideString> opened;
    ShellService::SetHandler([&](const WideString&, const WideString& File) {
        opened.push_back(File);
        EXPECT_EQ(focus(), std::make_pair(2, 2)) << "the focus moves first";
        return true;
    });
    TCellInfo* cell = grid->Cells(2, 2);
    cell->SetCellType(ctHyperLink);
    cell->SetText(c.text);
    if (c.answer) MessageBoxService::QueueAnswer(c.answer);
    click(inside(2, 2));
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
    // A box must appear exactly when the case queues an answer; its caption, OK/Cancel question
    // flags and text quoting the link are checked.
    EXPECT_EQ(MessageBoxService::Records().empty(), c.answer == 0);
    if (!MessageBoxService::Records().empty()) {
        EXPECT_EQ(MessageBoxService::Records()[0].Caption, u"提示");
        EXPECT_EQ(MessageBoxService::Records()[0].Flags, MB_OKCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(MessageBoxService::Records()[0].Text, u"确定要打开“" + WideString(c.text) + u"”吗？");
    }
}

// Web-style texts open without asking; other text asks and opens only on IDOK; a text starting
// with "-" neither asks nor opens.
INSTANTIATE_TEST_SUITE_P(Cases, HyperlinkTest,
                         ::testing::Values(LinkCase{"Https", u"https://example.com", 0, true},
                                           LinkCase{"Www", u"www.example.com", 0, true},
                                           LinkCase{"Mailto", u"mailto:a@b.c", 0, true},
                                           LinkCase{"OtherConfirmed", u"notes.txt", IDOK, true},
                                           LinkCase{"OtherRefused", u"notes.txt", IDCANCEL, false},
                                           LinkCase{"LeadingDashNever", u"-rf", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A Ctrl-click on a link that just took the focus opens nothing; after moving away, a plain click
// opens it, a click on the focused link opens it again, and a press released on another cell adds
// nothing.
TEST_F(MouseTest, HyperlinkClicksOpenOnceEachAndCtrlOpensNothing) {
    int opened = 0;
    ShellService::SetHandler([&](const WideString&, const WideString&) {
        ++opened;
        return true;
    });
    TCellInfo* cell = grid->Cells(2, 2);
    cell->SetCellType(ctHyperLink);
    cell->SetText(u"https://example.com");
    click(inside(2, 2), ssCtrl);
    EXPECT_EQ(opened, 0) << "Ctrl on a link that just took the focus";
    click(inside(3, 3));
    click(inside(2, 2));
    EXPECT_EQ(opened, 1) << "a plain click on it";
    click(inside(2, 2));
    EXPECT_EQ(opened, 2) << "a click on the focused link";
    // A press that leaves the link before its release opens nothing.
    click(inside(3, 3));
    TestInput::MouseDown(grid->GetHandle(), inside(2, 2));
    TestInput::MouseUp(grid->GetHandle(), inside(4, 4));
    EXPECT_EQ(opened, 2);
}

// One notch of -WHEEL_DELTA moves the top row down by one, +WHEEL_DELTA moves it back, and the
// focus never moves.
TEST_F(MouseTest, WheelScrollsALinePerNotch) {
    click(inside(1, 1));
    const int top = grid->GetTopRow();
    TestInput::Wheel(grid->GetHandle(), inside(2, 2), -WHEEL_DELTA);
    EXPECT_EQ(grid->GetTopRow(), top + 1);
    TestInput::Wheel(grid->GetHandle(), inside(2, 2), WHEEL_DELTA);
    EXPECT_EQ(grid->GetTopRow(), top);
    EXPECT_EQ(focus(), std::make_pair(1, 1));
}

// A hyperlink cell shows the hand cursor; once OnSetCursor is set, it decides the cursor, here a
// cross over (2, 2).
TEST_F(MouseTest, CursorFollowsTheCellAndOnSetCursor) {
    grid->Cells(1, 1)->SetCellType(ctHyperLink);
    const HWND h = grid->GetHandle();
    TestInput::MouseMove(h, inside(1, 1));
    EXPECT_EQ(GetCursor(), Screen->GetCursors(crHandPoint));
    grid->OnSetCursor = [](TObject*, int, int, const TRect&, int, int, TCursor& c) { c = crCross; };
    TestInput::MouseMove(h, inside(2, 2));
    EXPECT_EQ(GetCursor(), Screen->GetCursors(crCross));
}

// ---- Cell hints ----

// The hint the grid shows now, or "" when none shows.
std::u16string shownHint(TCustomKivGrid* Grid) {
    // Gives an empty string both when there is no hint window and when it is not showing.
    TZezaHint* hint = Grid->GetHintWindow();
    return hint && hint->IsHintShowing() ? std::u16string(hint->GetText()) : std::u16string();
}

TEST_F(MouseTest, CellHintsShowOverTheirCellAndGoWhenThePointerLeaves) {
    // With the hint symbol turned off, the whole cell triggers its hint, not just its corner.
    grid->SetShowHint(true);
    grid->SetOptions(grid->GetOptions().Exclude(kgoShowHintSymbol));
    grid->Cells(1, 1)->SetHint(u"单价含税");
    grid->GetColumns(3)->SetHint(u"column hint");
    grid->OnGetCellData = [](TObject*, int Row, int Col, TCellData* Data) {
        if (Row == 4 && Col == 4) Data->SetHint(u"from the event");
    };
    const HWND h = grid->GetHandle();
    struct Case {
        const char* name;
        int row, col;
        const char16_t* shown;  // nullptr: no hint
    };
    const Case cases[] = {
        {"the cell's own hint", 1, 1, u"单价含税"},
        {"a cell without one", 2, 2, nullptr},
        {"the column's hint", 5, 3, u"column hint"},
        {"the event's hint", 4, 4, u"from the event"},
    };
    // The cases run in order without resetting, so each move must replace or hide the previous
    // hint; (2, 2) comes right after (1, 1) and must clear it.
    for (const Case& c : cases) {
        TestInput::MouseMove(h, inside(c.row, c.col));
        TestInput::Pump();
        // Both sides are compared as UTF-8 so a failure prints readable text.
        EXPECT_EQ(Utf16ToUtf8(shownHint(grid.get())), Utf16ToUtf8(c.shown ? c.shown : u"")) << c.name;
    }
}

// A cell hint too wide for any window shows its start, cut with "…", on
// the move that reaches the cell, after a short hint elsewhere.
TEST_F(MouseTest, AVeryLongCellHintShowsCut) {
    grid->SetShowHint(true);
    grid->SetOptions(grid->GetOptions().Exclude(kgoShowHintSymbol));
    grid->Cells(1, 1)->SetHint(u"short");
    grid->Cells(2, 2)->SetHint(std::u16string(5000, u'M'));
    const HWND h = grid->GetHandle();
    TestInput::MouseMove(h, inside(1, 1));
    ASSERT_EQ(shownHint(grid.get()), u"short");
    ASSERT_NO_THROW(TestInput::MouseMove(h, inside(2, 2)));
    const std::u16string shown = shownHint(grid.get());
    ASSERT_FALSE(shown.empty());
    // The cut text keeps at least the first 100 characters, ends with U+2026 and is shorter than
    // the 5000 it started from.
    EXPECT_EQ(shown.substr(0, 100), std::u16string(100, u'M'));
    EXPECT_EQ(shown.back(), u'\u2026');
    EXPECT_LT(shown.size(), 5000u);
    // The window is one the platform makes, and what of it lies on the
    // screen shows the hint's colour below the text.
    const HWND window = grid->GetHintWindow()->GetHandle();
    TRect r;
    GetWindowRect(window, r);
    EXPECT_LE(r.Width(), MaxHintSide);
    TestInput::Pump();
    // 100 - r.Left turns screen X 100 into window coordinates, and 3 pixels above the bottom lies
    // below the text, so the pixel there must be the hint background colour.
    EXPECT_EQ(RenderedPixel(window, 100 - r.Left, r.Height() - 3), ColorToPixel(clInfoBk));
}

// With the symbol on and quick show off, only the corner area shows the hint: Right - 3 does, and
// both the centre and Right - 20 do not.
TEST_F(MouseTest, WithTheHintSymbolOnlyTheCornerShowsTheHint) {
    grid->SetShowHint(true);
    grid->SetOptions(grid->GetOptions().Include(kgoShowHintSymbol).Exclude(kgoQuickShowHint));
    grid->Cells(1, 1)->SetHint(u"corner");
    const HWND h = grid->GetHandle();
    const TRect r = grid->GetCellRect(1, 1);
    TestInput::MouseMove(h, inside(1, 1));
    EXPECT_EQ(shownHint(grid.get()), u"") << "the middle of the cell";
    TestInput::MouseMove(h, {r.Right - 3, r.Top + 2});
    EXPECT_EQ(shownHint(grid.get()), u"corner") << "the corner";
    TestInput::MouseMove(h, {r.Right - 20, r.Top + 2});
    EXPECT_EQ(shownHint(grid.get()), u"") << "out of the corner again";
}

TEST_F(MouseTest, ATimedHintHidesItself) {
    grid->SetShowHint(true);
    grid->SetOptions(grid->GetOptions().Include(kgoQuickShowHint));
    grid->Cells(1, 1)->SetHint(u"brief");
    TestInput::MouseMove(grid->GetHandle(), inside(1, 1));
    ASSERT_EQ(shownHint(grid.get()), u"brief");
    // The clock moves 10 past the hide pause, and the pump lets the hide run before the check.
    TestInput::AdvanceTime(Application->GetHintHidePause() + 10);
    TestInput::Pump();
    EXPECT_EQ(shownHint(grid.get()), u"");
}

}  // namespace
}  // namespace kiv
