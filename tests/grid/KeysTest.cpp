// The grid's key table, driven by real key messages on a focused grid:
// arrows, Tab and Shift+Tab, Shift+arrows across merges, Down appending on
// the last row (not when Enter feeds it), radio stepping, paging keys that
// scroll without moving the focus, Ctrl+A, whole shift-state comparison,
// Ctrl+Del with its confirmation, Ins, Esc in a sizing drag and Enter.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// One key message to send: its virtual-key code and the shift state held with it, which is none
// unless a case sets it.
struct Key {
    Word vk;
    TShiftState shift = 0;
};

// Fixture hosting a 6x6 grid on a form, so that real key messages reach a focused grid.
class KeysTest : public test::GridTest<> {
protected:
    KeysTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void SetUp() override {
        // The message-box records and queued answers are cleared on both sides of each test, so a
        // confirmation from one test never shows up in another's Records().
        MessageBoxService::Reset();
        GridTest::SetUp();
    }
    void TearDown() override {
        MessageBoxService::Reset();
        GridTest::TearDown();
    }
    // Rows and columns run 0..5, so row 5 is the last row and Ctrl+A is expected to select the
    // region 0,0 to 5,5.
    void shapeGrid() override {
        grid->SetBounds(0, 0, 500, 300);
        grid->SetGridType(gtExcel);
        grid->SetRows(6);
        grid->SetCols(6);
    }
    // The grid takes the focus and pending messages are pumped before any key is sent, so every
    // key lands on the grid; keys go out in vector order.
    void press(const std::vector<Key>& Keys) {
        grid->SetFocus();
        TestInput::Pump();
        for (const Key& k : Keys) TestInput::KeyPress(k.vk, k.shift);
    }
    // Focus as (row, col) from the grid's real row and column, the pair every expected focus is
    // compared with.
    std::pair<int, int> focus() { return {grid->GetRealRow(), grid->GetRealCol()}; }
};

// ---- Moves and selection ----

struct KeyMoveCase {
    const char* name;
    TKivGridOptions options;
    // Runs after the options are set and before the start cell is focused, so merges and tab
    // targets exist when the keys arrive.
    std::function<void(TCustomKivGrid&)> setup;
    std::pair<int, int> start;
    std::vector<Key> keys;
    std::pair<int, int> focus;
    // Compared whole with GetSelection(); cases that expect no selection give a default-built
    // region.
    TGridRegion selection;
    // Defaults to the 6 rows from shapeGrid; append and insert cases expect 7.
    int rows = 6;
};

class KeyMoveTest : public KeysTest, public ::testing::WithParamInterface<KeyMoveCase> {};

TEST_P(KeyMoveTest, MovesTheFocusOrTheSelection) {
    const KeyMoveCase& c = GetParam();
    // Options come before setup and focus because they decide how the later keys act, for example
    // whether Shift+arrows extend or just move.
    grid->SetOptions(c.options);
    if (c.setup) c.setup(*grid);
    grid->SetFocusCell(c.start.first, c.start.second);
    press(c.keys);
    EXPECT_EQ(focus(), c.focus);
    EXPECT_EQ(grid->GetSelection(), c.selection);
    EXPECT_EQ(grid->GetRows(), c.rows);
}

// Multi-select is what turns Shift+arrows into a selection extension rather than a move.
const TKivGridOptions multi{kgoMultiSelect};
const TKivGridOptions appending{kgoCanAppend, kgoEditing};

// Example for DownUpLeftRight: from (2,2), Down gives (3,2), Down (4,2), Left (4,1), Up (3,1),
// Right (3,2), the expected focus.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyMoveTest,
    ::testing::Values(
        KeyMoveCase{"DownUpLeftRight",
                 {},
                 nullptr,
                 {2, 2},
                 {{VK_DOWN}, {VK_DOWN}, {VK_LEFT}, {VK_UP}, {VK_RIGHT}},
                 {3, 2},
                 {}},
        KeyMoveCase{"TabMovesRight", {}, nullptr, {2, 2}, {{VK_TAB}}, {2, 3}, {}},
        KeyMoveCase{"ShiftTabIsLeft", {}, nullptr, {2, 2}, {{VK_TAB, ssShift}}, {2, 1}, {}},
        KeyMoveCase{"ShiftTabIgnoresTabTarget",
                 {},
                 [](TCustomKivGrid& g) {
                     // The cell has a tab target, yet Shift+Tab still steps one column left, to
                     // (2,1).
                     g.Cells(2, 2)->SetTabNextRow(5);
                     g.Cells(2, 2)->SetTabNextCol(5);
                 },
                 {2, 2},
                 {{VK_TAB, ssShift}},
                 {2, 1},
                 {}},
        KeyMoveCase{"TabFollowsTabTarget",
                 {},
                 [](TCustomKivGrid& g) {
                     // With a target of (5,4), plain Tab jumps there instead of to the next column
                     // (2,3).
                     g.Cells(2, 2)->SetTabNextRow(5);
                     g.Cells(2, 2)->SetTabNextCol(4);
                 },
                 {2, 2},
                 {{VK_TAB}},
                 {5, 4},
                 {}},
        KeyMoveCase{"ShiftArrowsExtendTheSelection",
                 multi,
                 nullptr,
                 {1, 1},
                 {{VK_DOWN, ssShift}, {VK_RIGHT, ssShift}},
                 {1, 1},
                 {1, 1, 2, 2}},
        KeyMoveCase{"ShiftArrowsWithoutMultiSelectMove", {}, nullptr, {1, 1}, {{VK_DOWN, ssShift}}, {2, 1}, {}},
        KeyMoveCase{"ShiftDownCrossesAMergeWhole",
                 multi,
                 [](TCustomKivGrid& g) { g.MergeCells(2, 1, 3, 1); },
                 {1, 1},
                 {{VK_DOWN, ssShift}},
                 {1, 1},
                 {1, 1, 3, 1}},
        KeyMoveCase{"ShiftDownThenUpShrinks",
                 multi,
                 nullptr,
                 {1, 1},
                 {{VK_DOWN, ssShift}, {VK_DOWN, ssShift}, {VK_UP, ssShift}},
                 {1, 1},
                 {1, 1, 2, 1}},
        KeyMoveCase{"DownOnLastRowAppends", appending, nullptr, {5, 1}, {{VK_DOWN}}, {6, 1}, {}, 7},
        KeyMoveCase{"DownOnLastRowWithoutAppendStays", {}, nullptr, {5, 1}, {{VK_DOWN}}, {5, 1}, {}},
        KeyMoveCase{"CtrlASelectsAll",
                 TKivGridOptions{kgoCanSelectAll},
                 nullptr,
                 {2, 2},
                 {{'A', ssCtrl}},
                 {2, 2},
                 {0, 0, 5, 5}},
        KeyMoveCase{"CtrlShiftAIsNotCtrlA",
                 TKivGridOptions{kgoCanSelectAll},
                 nullptr,
                 {2, 2},
                 {{'A', ssCtrl | ssShift}},
                 {2, 2},
                 {}},
        KeyMoveCase{"InsInsertsARowAtTheFocus",
                 TKivGridOptions{kgoCanInsert, kgoEditing},
                 nullptr,
                 {2, 2},
                 {{VK_INSERT}},
                 {3, 2},
                 {},
                 7},
        KeyMoveCase{"InsAppendsWithoutInsert", appending, nullptr, {2, 2}, {{VK_INSERT}}, {6, 2}, {}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Radio stepping ----

struct RadioCase {
    const char* name;
    // Item index to start from; -1 means no item is chosen.
    int start;
    Word key;
    int expected;
};

class RadioKeyTest : public KeysTest, public ::testing::WithParamInterface<RadioCase> {};

// With items a, b, c the index stays in 0..2: Down and Up step it and stop at the ends, while the
// focus stays on the radio cell.
TEST_P(RadioKeyTest, StepsTheItemAndKeepsTheFocus) {
    const RadioCase& c = GetParam();
    TCellInfo* cell = grid->Cells(2, 2);
    cell->SetCellType(ctRadioButton);
    cell->GetItems()->Add(u"a");
    cell->GetItems()->Add(u"b");
    cell->GetItems()->Add(u"c");
    cell->SetItemIndex(c.start);
    grid->SetFocusCell(2, 2);
    press({{c.key}});
    EXPECT_EQ(cell->GetItemIndex(), c.expected);
    EXPECT_EQ(focus(), std::make_pair(2, 2));
}

// From -1, Up lands on item 0 rather than staying at -1.
INSTANTIATE_TEST_SUITE_P(Cases, RadioKeyTest,
                         ::testing::Values(RadioCase{"DownSteps", 0, VK_DOWN, 1},
                                           RadioCase{"DownAtLastStays", 2, VK_DOWN, 2},
                                           RadioCase{"UpAtZeroStays", 0, VK_UP, 0},
                                           RadioCase{"UpFromNoneGoesToZero", -1, VK_UP, 0},
                                           RadioCase{"UpSteps", 2, VK_UP, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Single behaviours ----

TEST_F(KeysTest, EnterFeedingDownOnTheLastRowDoesNotAppend) {
    // Down on the last row appends under these options, but Enter's own move down does not: the
    // rows stay 6 and the focus stays on row 5.
    grid->SetOptions(appending);
    grid->SetFocusCell(5, 1);
    press({{VK_RETURN}});
    EXPECT_EQ(grid->GetRows(), 6);
    EXPECT_EQ(focus(), std::make_pair(5, 1));
}

// The default Enter direction is down, (2,2) to (3,2); after mdRight the next Enter goes from
// (3,2) to (3,3).
TEST_F(KeysTest, EnterMovesByMoveDirEnter) {
    grid->SetFocusCell(2, 2);
    press({{VK_RETURN}});
    EXPECT_EQ(focus(), std::make_pair(3, 2));
    grid->SetMoveDirEnter(mdRight);
    press({{VK_RETURN}});
    EXPECT_EQ(focus(), std::make_pair(3, 3));
}

// With mdNone, Enter on a check box flips it from unchecked to checked and the focus does not
// move.
TEST_F(KeysTest, EnterWithMdNoneTogglesACheckBox) {
    grid->SetMoveDirEnter(mdNone);
    TCellInfo* cell = grid->Cells(2, 2);
    cell->SetCellType(ctCheckBox);
    grid->SetFocusCell(2, 2);
    press({{VK_RETURN}});
    EXPECT_TRUE(cell->GetChecked());
    EXPECT_EQ(focus(), std::make_pair(2, 2));
}

// Enter is one more way to change a check box: a read-only one stays as it is.
TEST_F(KeysTest, EnterWithMdNoneLeavesAReadOnlyCheckBox) {
    grid->SetMoveDirEnter(mdNone);
    // Type and read-only come from the column, so no cell record may exist; the check below
    // accepts a null PeekCell.
    grid->GetColumns(2)->SetCellType(ctCheckBox);
    grid->GetColumns(2)->SetReadOnly(true);
    int changes = 0;
    // Counts change events, which must stay at zero.
    grid->OnChange = [&](TObject*, int, int) { ++changes; };
    grid->SetFocusCell(2, 2);
    press({{VK_RETURN}});
    const TCellInfo* cell = grid->PeekCell(2, 2);
    EXPECT_FALSE(cell && cell->GetChecked());
    EXPECT_EQ(changes, 0);
}

TEST_F(KeysTest, PageDownScrollsAndTheFocusStays) {
    // 200 rows give PageDown room to scroll; TopRow moves past 0 while the focus stays at (1,1),
    // and Home brings TopRow back to 0.
    grid->SetRows(200);
    grid->SetFocusCell(1, 1);
    press({{VK_NEXT}});
    EXPECT_GT(grid->GetTopRow(), 0);
    EXPECT_EQ(focus(), std::make_pair(1, 1));
    press({{VK_HOME}});
    EXPECT_EQ(grid->GetTopRow(), 0);
}

TEST_F(KeysTest, CtrlDelAsksAndCancelRefuses) {
    grid->SetOptions(TKivGridOptions{kgoCanDelete, kgoEditing, kgoConfirmDelete});
    grid->SetFocusCell(2, 2);
    // The answer is queued before the key, so the confirmation returns IDCANCEL; exactly one box
    // must be recorded.
    MessageBoxService::QueueAnswer(IDCANCEL);
    press({{VK_DELETE, ssCtrl}});
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    const auto& box = MessageBoxService::Records()[0];
    EXPECT_EQ(box.Text, u"确定要删除这行数据？");
    EXPECT_EQ(box.Caption, u"提示");
    EXPECT_EQ(box.Flags, 65u);
    // Cancel keeps all 6 rows; after an IDOK answer the same keys delete the focused row, leaving
    // 5.
    EXPECT_EQ(grid->GetRows(), 6);
    MessageBoxService::QueueAnswer(IDOK);
    press({{VK_DELETE, ssCtrl}});
    EXPECT_EQ(grid->GetRows(), 5);
}

TEST_F(KeysTest, ShiftDelDeletesNothing) {
    grid->Cells(2, 2)->SetText(u"x");
    grid->SelectCells(2, 2, 2, 2);
    // Shift+Del is not plain Del, because the whole shift state is compared, so the text stays
    // until the unmodified Del clears it.
    press({{VK_DELETE, ssShift}});
    EXPECT_EQ(grid->Cells(2, 2)->GetText(), u"x");
    press({{VK_DELETE}});
    EXPECT_EQ(grid->Cells(2, 2)->GetText(), u"");
}

TEST_F(KeysTest, EscInASizingDragKeepsTheSizeAndEndsTheDrag) {
    // Width before the drag, which Esc must restore.
    const int width = grid->GetColWidth(1);
    // The sizing drag on column 1 is entered directly through state and sizing index; press({})
    // only focuses and pumps.
    grid->SetState(gsColSizing);
    grid->SetSizingIndex(-1, 1);
    press({});
    // Moving the mouse during the drag would resize the column, so the final width check shows
    // that Esc both ends the drag (gsNormal) and keeps the original width.
    TestInput::MouseMove(grid->GetHandle(), {150, 50});
    TestInput::KeyPress(VK_ESCAPE);
    EXPECT_EQ(grid->GetState(), gsNormal);
    EXPECT_EQ(grid->GetColWidth(1), width);
}

}  // namespace
}  // namespace kiv
