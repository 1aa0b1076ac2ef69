// The memo editor on ctMemo cells: Enter types a line break, Up, Down, PgUp
// and PgDn stay inside it (even with kgoAlwaysShowEditor), typing into a
// memo cell keeps its text, Esc puts the text back, the key table sends the
// navigation keys to the grid, the gates drop what may not be typed, and
// the margins it is given never go below 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/InplaceMemo.h"
#include "model/CellInfo.h"
#include "platform/core/Clipboard.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TestInput.h"
#include "platform/windows/Window.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

using Log = std::vector<std::string>;

// Fixture giving each test a form-hosted 500 by 300 grid of 6 by 6 cells with editing on and the
// focus on the grid; the helpers below put a memo cell at (1,1) and open its editor.
class InplaceMemoTest : public test::GridTest<> {
protected:
    InplaceMemoTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 500, 300);
        grid->SetGridType(gtExcel);
        grid->SetRows(6);
        grid->SetCols(6);
        // The options are read, changed and written back whole, so whatever else the base grid
        // sets stays as it was.
        TKivGridOptions o = grid->GetOptions();
        grid->SetOptions(o.Include(kgoEditing).Exclude(kgoAutoNextRowCol));
    }
    // The focus goes to the grid and pending messages are pumped before each test, so the first
    // synthetic key of a test already goes to the grid.
    void SetUp() override {
        GridTest::SetUp();
        grid->SetFocus();
        TestInput::Pump();
    }
    // Makes (1,1) a word-wrapping memo cell holding Text and the focus cell without opening an
    // editor; the typing test relies on the typed character itself to start editing.
    TCellInfo* memoCell(const WideString& Text) {
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetCellType(ctMemo);
        cell->SetWordWrap(true);
        cell->SetText(Text);
        grid->SetFocusCell(1, 1);
        return cell;
    }
    // EXPECT only records a failure and carries on, so every caller still ASSERTs on the returned
    // pointer before using it.
    TInplaceMemo* open(const WideString& Text) {
        memoCell(Text);
        TestInput::KeyPress(VK_F2);
        TInplaceMemo* memo = grid->GetMemoEditor();
        EXPECT_TRUE(grid->GetEditorMode());
        EXPECT_EQ(grid->GetEditControlType(), ectMemo);
        return memo;
    }
    // Logs each OnSetText, OnUpdateData and OnAfterEdit as "Name(row,col)" in firing order; tests
    // call it after typing, so the log holds only what leaving the editor fires.
    void listen() {
        // add makes one handler per event name; name is always a string literal, so the captured
        // pointer outlives the handler.
        auto add = [this](const char* name) {
            return [this, name](TObject*, int r, int c) {
                log.push_back(std::string(name) + "(" + std::to_string(r) + "," + std::to_string(c) + ")");
            };
        };
        // OnSetText takes the text by reference as well, so it is written out rather than made by
        // add.
        grid->OnSetText = [this](TObject*, int r, int c, WideString&) {
            log.push_back("SetText(" + std::to_string(r) + "," + std::to_string(c) + ")");
        };
        grid->OnUpdateData = add("UpdateData");
        grid->OnAfterEdit = add("AfterEdit");
    }
    Log log;
};

TEST_F(InplaceMemoTest, OpensOverTheCellWithItsText) {
    TInplaceMemo* memo = open(u"one\r\ntwo");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->IsShown());
    EXPECT_EQ(memo->GetText(), u"one\r\ntwo");
    EXPECT_EQ(GetFocus(), memo->GetHandle());
    EXPECT_TRUE(grid->EditorOnCell(ectMemo, 1, 1));
    EXPECT_TRUE(grid->EditorVisible(ectMemo));
    EXPECT_FALSE(grid->EditorVisible(ectEdit));
    EXPECT_EQ(grid->GetEditorText(ectMemo), u"one\r\ntwo");
    EXPECT_TRUE(grid->IsSelectionActive());
    EXPECT_EQ(grid->GetInplaceEditor(), nullptr) << "no text editor was needed";
}

TEST_F(InplaceMemoTest, EnterTypesALineBreakAndTheFocusStays) {
    TInplaceMemo* memo = open(u"ab");
    ASSERT_NE(memo, nullptr);
    // 2 is the end of "ab", so Enter appends the break instead of splitting the text.
    memo->SetSelStart(2);
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(memo->GetText(), u"ab\r\n");
    EXPECT_EQ(grid->GetRealRow(), 1);
    EXPECT_TRUE(grid->GetEditorMode());
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"ab\r\n") << "every change reaches the cell";
}

TEST_F(InplaceMemoTest, UpDownPageKeysStayInsideEvenWithTheEditorAlwaysShown) {
    // With kgoAlwaysShowEditor a Left at the caret's left edge does move the focus cell (see the
    // key table test), so this checks that the vertical and page keys are not passed on in the
    // same way.
    grid->SetOptions(grid->GetOptions().Include(kgoAlwaysShowEditor));
    TInplaceMemo* memo = open(u"first\r\nsecond\r\nthird");
    ASSERT_NE(memo, nullptr);
    // The text is 20 characters: "second" ends at offset 13 and "third" starts at 15, so a caret
    // below 14 after Up is on an earlier line.
    memo->SetSelStart(static_cast<int>(memo->GetText().size()));
    TestInput::KeyPress(VK_UP);
    EXPECT_EQ(grid->GetRealRow(), 1);
    EXPECT_LT(memo->GetSelStart(), 14) << "the caret went up a line";
    for (Word key : {VK_DOWN, VK_PRIOR, VK_NEXT}) {
        TestInput::KeyPress(key);
        EXPECT_EQ(grid->GetRealRow(), 1) << key;
        EXPECT_TRUE(grid->GetEditorMode());
    }
}

// No F2: the typed "c" opens the editor on the memo cell and is added after the cell's "ab" rather
// than replacing it.
TEST_F(InplaceMemoTest, TypingIntoAMemoCellKeepsItsTextAndAppends) {
    TCellInfo* cell = memoCell(u"ab");
    TestInput::TypeText(u"c");
    ASSERT_TRUE(grid->GetEditorMode());
    ASSERT_NE(grid->GetMemoEditor(), nullptr);
    EXPECT_EQ(grid->GetMemoEditor()->GetText(), u"abc");
    listen();
    // Hiding the editor commits the edit; the expected log pins the order: the cell's text first,
    // then OnUpdateData, then OnAfterEdit.
    grid->HideEditor();
    EXPECT_EQ(cell->GetText(), u"abc");
    EXPECT_EQ(log, (Log{"SetText(1,1)", "UpdateData(1,1)", "AfterEdit(1,1)"}));
}

TEST_F(InplaceMemoTest, EscPutsTheTextBack) {
    TCellInfo* cell = memoCell(u"ab");
    TestInput::TypeText(u"xy");
    // The typed text has already reached the cell before Esc, so Esc must write the saved "ab"
    // back, and that is the single SetText logged.
    EXPECT_EQ(cell->GetText(), u"abxy");
    listen();
    TestInput::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(grid->GetEditorMode());
    EXPECT_EQ(cell->GetText(), u"ab");
    EXPECT_EQ(log, Log{"SetText(1,1)"}) << "nothing changed: no OnUpdateData or OnAfterEdit";
    // GetMemoEditor is dereferenced here, so the editor object is still there after Esc, only
    // hidden.
    EXPECT_FALSE(grid->GetMemoEditor()->IsShown());
    EXPECT_EQ(grid->GetMemoEditor()->GetRow(), -1) << "parked";
}

// Each case sets or clears kgoAlwaysShowEditor, opens the memo with its caret at 0, the left edge,
// sends one key and checks where the focus cell went; from (1,1), Tab and Ctrl+Right go to column
// 2 and Left with the option to column 0.
TEST_F(InplaceMemoTest, TheKeyTableSendsNavigationToTheGrid) {
    struct Case {
        const char* name;
        Word key;
        TShiftState shift;
        bool alwaysShown;
        int row, col;  // the focus afterwards
    };
    const Case cases[] = {
        {"Tab", VK_TAB, 0, false, 1, 2},
        {"Left at the left edge, editor always shown", VK_LEFT, 0, true, 1, 0},
        {"Left without the option stays", VK_LEFT, 0, false, 1, 1},
        {"Ctrl+Right with the option", VK_RIGHT, ssCtrl, true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKivGridOptions o = grid->GetOptions();
        // Each case states the option outright, so the result does not depend on what the previous
        // case left set.
        grid->SetOptions(c.alwaysShown ? o.Include(kgoAlwaysShowEditor) : o.Exclude(kgoAlwaysShowEditor));
        TInplaceMemo* memo = open(u"ab");
        ASSERT_NE(memo, nullptr);
        memo->SetSelStart(0);
        TestInput::KeyPress(c.key, c.shift);
        EXPECT_EQ(grid->GetRealRow(), c.row);
        EXPECT_EQ(grid->GetRealCol(), c.col);
        // Each round closes the editor so the next open() starts from a grid that is not editing;
        // open() moves the focus back to (1,1).
        grid->HideEditor();
    }
}

TEST_F(InplaceMemoTest, GatesDropWhatMayNotBeTyped) {
    TCellInfo* cell = memoCell(u"ab");
    // Direct input off: typing, a paste and a cut must each leave "ab"; the second half turns it
    // back on and a paste goes in.
    cell->SetDirectInput(false);
    TestInput::KeyPress(VK_F2);
    TInplaceMemo* memo = grid->GetMemoEditor();
    ASSERT_NE(memo, nullptr);
    memo->SetSelStart(2);
    TestInput::TypeText(u"xy");
    EXPECT_EQ(memo->GetText(), u"ab") << "no direct input: typing is dropped";
    Clipboard().SetAsText(u"pasted");
    // The message goes straight to the memo's window, not through a keystroke, so the gate must
    // act on the message itself.
    SendMessage(memo->GetHandle(), WM_PASTE, 0, 0);
    EXPECT_EQ(memo->GetText(), u"ab") << "and so is a paste";
    // Both characters are selected, so a cut that got through would empty the text.
    SendMessage(memo->GetHandle(), EM_SETSEL, 0, 2);
    SendMessage(memo->GetHandle(), WM_CUT, 0, 0);
    EXPECT_EQ(memo->GetText(), u"ab") << "and a cut";
    // Even with typing gated the memo still asks for Tab through WM_GETDLGCODE, so dialog
    // navigation does not take the key from it.
    EXPECT_NE(SendMessage(memo->GetHandle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, 0);
    grid->HideEditor();

    cell->SetDirectInput(true);
    // memo is the pointer fetched before; reopening with F2 is expected to bring back that same
    // editor object.
    TestInput::KeyPress(VK_F2);
    memo->SetSelStart(2);
    SendMessage(memo->GetHandle(), WM_PASTE, 0, 0);
    EXPECT_EQ(memo->GetText(), u"abpasted") << "a memo pastes any text";
}

// EM_GETMARGINS answers the left margin in the low word and the right in the high word. The wide
// case shows 3 taken off the left (10 to 7) and 4 off the right (10 to 6); the narrow case's 1 and
// 2 would then come to -2 each and are held at 0.
TEST_F(InplaceMemoTest, MarginsNeverGoBelowZero) {
    struct Case {
        const char* name;
        int left, right;
        int expectLeft, expectRight;
    };
    const Case cases[] = {
        {"narrow margins clamp at 0", 1, 2, 0, 0},
        {"wide margins less the editor's inset", 10, 10, 7, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCellInfo* cell = grid->Cells(2, 2);
        cell->SetCellType(ctMemo);
        cell->SetTextLMargin(c.left);
        cell->SetTextRMargin(c.right);
        grid->SetFocusCell(2, 2);
        TestInput::KeyPress(VK_F2);
        TInplaceMemo* memo = grid->GetMemoEditor();
        ASSERT_NE(memo, nullptr);
        const LRESULT margins = SendMessage(memo->GetHandle(), EM_GETMARGINS, 0, 0);
        EXPECT_EQ(LOWORD(margins), c.expectLeft);
        EXPECT_EQ(HIWORD(margins), c.expectRight);
        grid->HideEditor();
        grid->SetFocusCell(1, 1);
    }
}

}  // namespace
}  // namespace kiv
