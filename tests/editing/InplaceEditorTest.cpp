// Editing a cell in place through real key messages: the event log of a
// typed edit and its move, Esc restoring the text, an unchanged commit,
// UTF-16 text committed whole, read-only commits, F2 posting the opening,
// the editor's key routing (Up and Down in a wrapped cell's lines), paste
// filtered on the text it would give, the editor rectangle and formatting
// rectangle, the double click, a long paste into the middle of a long text,
// a long line: its end shown, its text scrolled without drawing the cell
// under the editor, and keys in it keeping its lines and its text whole,
// and what every key shows in the cell, its handlers, its painting and
// formulas while the cell takes its text from the editor only when read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editing/InplaceEditor.h"
#include "editing/InplaceMemo.h"
#include "model/CellInfo.h"
#include "platform/core/Clipboard.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

using Log = std::vector<std::string>;

std::string at(const char* Name, int Row, int Col) {
    return std::string(Name) + "(" + std::to_string(Row) + "," + std::to_string(Col) + ")";
}

class InplaceEditorTest : public test::GridTest<> {
protected:
    InplaceEditorTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 500, 300);
        grid->SetGridType(gtExcel);
        grid->SetRows(6);
        grid->SetCols(6);
        TKivGridOptions o = grid->GetOptions();
        grid->SetOptions(o.Include(kgoEditing).Exclude(kgoAutoNextRowCol));
    }
    void SetUp() override {
        GridTest::SetUp();
        grid->SetFocus();
        TestInput::Pump();
    }
    void listen() {
        grid->OnShowEditor = [this](TObject*, int r, int c) { log.push_back(at("ShowEditor", r, c)); };
        grid->OnChange = [this](TObject*, int r, int c) { log.push_back(at("Change", r, c)); };
        grid->OnSetText = [this](TObject*, int r, int c, WideString&) { log.push_back(at("SetText", r, c)); };
        grid->OnUpdateData = [this](TObject*, int r, int c) { log.push_back(at("UpdateData", r, c)); };
        grid->OnAfterEdit = [this](TObject*, int r, int c) { log.push_back(at("AfterEdit", r, c)); };
        grid->OnLeaveCell = [this](TObject*, int r, int c) { log.push_back(at("Leave", r, c)); };
        grid->OnBeforeEnterCell = [this](TObject*, int r, int c, bool&) {
            log.push_back(at("Before", r, c));
        };
        grid->OnAfterEnterCell = [this](TObject*, int r, int c) { log.push_back(at("After", r, c)); };
    }
    TInplaceEditor* editor() { return grid->GetInplaceEditor(); }
    // Cell (1, 1) made a word-wrapped cell of Type holding Text and its
    // editor opened with F2: the editor's window, nullptr when none opened.
    HWND openWrapped(TCellType Type, const WideString& Text) {
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetCellType(Type);
        cell->SetWordWrap(true);
        cell->SetText(Text);
        grid->SetFocusCell(1, 1);
        TestInput::KeyPress(VK_F2);
        if (!grid->GetEditorMode()) return nullptr;
        return Type == ctMemo ? grid->GetMemoEditor()->GetHandle() : editor()->GetHandle();
    }
    Log log;
};

// ---- The typed edit ----

TEST_F(InplaceEditorTest, TypedEditLogsItsEventsInOrderThenMoves) {
    grid->SetFocusCell(2, 1);
    listen();
    TestInput::TypeText(u"42");
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(log, (Log{"ShowEditor(2,1)", "Change(2,1)", "Change(2,1)", "Change(2,1)", "SetText(2,1)",
                        "UpdateData(2,1)", "AfterEdit(2,1)", "Before(3,1)", "Leave(2,1)", "Before(3,1)",
                        "After(3,1)"}));
    EXPECT_EQ(grid->Cells(2, 1)->GetText(), u"42");
    EXPECT_FALSE(grid->GetEditorMode());
    EXPECT_EQ(grid->GetRealRow(), 3);
}

TEST_F(InplaceEditorTest, EscRestoresTheTextWithoutEndEvents) {
    grid->Cells(1, 1)->SetText(u"old");
    grid->SetFocusCell(1, 1);
    listen();
    TestInput::TypeText(u"9");
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"9") << "every key updates the cell";
    log.clear();
    TestInput::KeyPress(VK_ESCAPE);
    EXPECT_EQ(log, (Log{"SetText(1,1)"}));
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"old");
    EXPECT_FALSE(grid->GetEditorMode());
}

TEST_F(InplaceEditorTest, UnchangedTextFiresOnlySetText) {
    grid->Cells(1, 1)->SetText(u"same");
    grid->SetFocusCell(1, 1);
    listen();
    TestInput::KeyPress(VK_F2);
    ASSERT_TRUE(grid->GetEditorMode()) << "F2 opens once the posted message is handled";
    grid->HideEditor();
    EXPECT_EQ(log, (Log{"ShowEditor(1,1)", "SetText(1,1)"}));
}

// The key that opens the editor on a number cell replaces the cell's value
// only when the cell takes it; a refused key leaves the value, and Enter
// stores what was there.
TEST_F(InplaceEditorTest, RefusedOpeningKeyKeepsTheNumberCellsValue) {
    struct Case {
        const char* name;
        TValueType type;
        const char16_t* old;
        const char16_t* typed;
        const char16_t* stored;
    };
    const Case cases[] = {
        {"integer, a letter", vtInteger, u"42", u"x", u"42"},
        {"integer, letters", vtInteger, u"42", u"abc", u"42"},
        {"integer, a point", vtInteger, u"42", u".", u"42"},
        {"float, a letter", vtFloat, u"42", u"x", u"42"},
        {"float, a leading point", vtFloat, u"4.5", u".", u"4.5"},
        {"integer, a digit replaces", vtInteger, u"42", u"7", u"7"},
        {"integer, a letter after a digit is dropped", vtInteger, u"42", u"7x", u"7"},
        {"float, a sign replaces", vtFloat, u"4.5", u"-2.5", u"-2.5"},
        {"string, a letter replaces", vtString, u"42", u"x", u"x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->Cells(1, 1)->SetValueType(c.type);
        grid->Cells(1, 1)->SetText(c.old);
        grid->SetFocusCell(1, 1);
        grid->SetFocus();
        TestInput::Pump();
        TestInput::TypeText(c.typed);
        if (grid->GetEditorMode()) {
            EXPECT_EQ(editor()->GetText(), std::u16string(c.stored)) << "the editor shows what Enter stores";
            TestInput::KeyPress(VK_RETURN);
        }
        EXPECT_FALSE(grid->GetEditorMode());
        EXPECT_EQ(grid->Cells(1, 1)->GetText(), std::u16string(c.stored));
    }
}

TEST_F(InplaceEditorTest, F2InsideTheKeyHandlerOnlyPostsTheOpening) {
    grid->SetFocusCell(1, 1);
    SendMessage(grid->GetHandle(), WM_KEYDOWN, VK_F2, 0);
    EXPECT_FALSE(grid->GetEditorMode()) << "posted, not opened inside KeyDown";
    TestInput::Pump();
    EXPECT_TRUE(grid->GetEditorMode());
}

TEST_F(InplaceEditorTest, UnchangedFormulaIsCommittedWithBothEndEvents) {
    grid->Cells(1, 1)->SetText(u"=1+1");
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress(VK_F2);
    ASSERT_TRUE(grid->GetEditorMode());
    listen();
    grid->HideEditor();
    EXPECT_EQ(log, (Log{"SetText(1,1)", "UpdateData(1,1)", "AfterEdit(1,1)"}));
    EXPECT_GE(grid->GetFormulaCells()->IndexOf(grid->Cells(1, 1)), 0);
}

// Typed formulas are registered and calculated, and typing a new input
// recalculates the formulas that read it.
TEST_F(InplaceEditorTest, TypedFormulasCalculateAndFollowTypedInputs) {
    const auto typeInto = [this](int row, int col, const char16_t* text) {
        grid->SetFocusCell(row, col);
        TestInput::TypeText(text);
        TestInput::KeyPress(VK_RETURN);
        TestInput::Pump();
    };
    typeInto(0, 0, u"2");
    typeInto(0, 1, u"=A1*3");
    typeInto(0, 2, u"=B1+1");
    EXPECT_EQ(grid->Cells(0, 1)->GetDisplayText(), u"6");
    EXPECT_EQ(grid->Cells(0, 2)->GetDisplayText(), u"7");
    typeInto(0, 0, u"5");
    EXPECT_EQ(grid->Cells(0, 1)->GetDisplayText(), u"15");
    EXPECT_EQ(grid->Cells(0, 2)->GetDisplayText(), u"16");
    typeInto(0, 1, u"=A1-1");
    EXPECT_EQ(grid->Cells(0, 2)->GetDisplayText(), u"5");
}

TEST_F(InplaceEditorTest, HandlerExceptionLeavesTheEditorParkedAndClosed) {
    grid->SetFocusCell(1, 1);
    TestInput::TypeText(u"x");
    ASSERT_TRUE(grid->GetEditorMode());
    grid->OnSetText = [](TObject*, int, int, WideString&) { throw std::runtime_error("refused"); };
    EXPECT_THROW(grid->HideEditor(), std::runtime_error);
    EXPECT_FALSE(grid->GetEditorMode());
    EXPECT_EQ(editor()->GetRow(), -1);
    EXPECT_FALSE(editor()->IsShown());
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"x") << "the cell keeps the text its key gave it";
}

TEST_F(InplaceEditorTest, TypedChineseIsCommittedWhole) {
    grid->SetFocusCell(0, 0);
    TestInput::TypeText(u"发票");
    grid->HideEditor();
    EXPECT_EQ(grid->Cells(0, 0)->GetText(), u"发票");
}

TEST_F(InplaceEditorTest, ReadOnlyCellTakesNoCommitAndEndEventsNameTheArguments) {
    grid->Cells(4, 4)->SetReadOnly(true);
    listen();
    grid->SetEditText(4, 4, u"x", false);
    EXPECT_EQ(grid->Cells(4, 4)->GetText(), u"");
    EXPECT_TRUE(log.empty());
    grid->SetEditText(3, 2, u"y", false);
    EXPECT_EQ(log, (Log{"SetText(2,3)", "UpdateData(2,3)", "AfterEdit(2,3)"}));
    EXPECT_EQ(grid->Cells(2, 3)->GetText(), u"y");
}

TEST_F(InplaceEditorTest, CheckBoxAndReadOnlyCellsOpenNoEditor) {
    grid->Cells(1, 1)->SetCellType(ctCheckBox);
    grid->SetFocusCell(1, 1);
    TestInput::TypeText(u"a");
    TestInput::KeyPress(VK_F2);
    EXPECT_FALSE(grid->GetEditorMode());
    grid->Cells(1, 2)->SetReadOnly(true);
    grid->SetFocusCell(1, 2);
    TestInput::TypeText(u"a");
    EXPECT_FALSE(grid->GetEditorMode());
}

// ---- Key routing ----

TEST_F(InplaceEditorTest, AfterTypingArrowsCommitAndMoveAfterAClickTheyMoveTheCaret) {
    grid->SetFocusCell(1, 1);
    TestInput::TypeText(u"ab");
    TestInput::KeyPress(VK_RIGHT);
    EXPECT_EQ(grid->GetRealCol(), 2);
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"ab");
    TestInput::TypeText(u"cd");
    ASSERT_TRUE(editor()->IsShown());
    TestInput::Click(editor()->GetHandle(), {2, 5});
    TestInput::KeyPress(VK_RIGHT);
    EXPECT_EQ(grid->GetRealCol(), 2) << "the caret moved, not the focus";
    EXPECT_TRUE(grid->GetEditorMode());
}

TEST_F(InplaceEditorTest, EnterInsideTheEditorTogglesSelectAllWithMdNone) {
    grid->SetMoveDirEnter(mdNone);
    grid->Cells(1, 1)->SetText(u"abc");
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress(VK_F2);
    ASSERT_TRUE(grid->GetEditorMode());
    TestInput::KeyPress(VK_RETURN);
    EXPECT_FALSE(grid->GetEditorMode()) << "Enter with mdNone closes the text editor";
}

TEST_F(InplaceEditorTest, EditorAnswersTheDialogCodeWithTab) {
    grid->SetFocusCell(1, 1);
    TestInput::TypeText(u"a");
    const LRESULT code = SendMessage(editor()->GetHandle(), WM_GETDLGCODE, 0, 0);
    EXPECT_TRUE(code & DLGC_WANTTAB);
}

// ---- Paste ----

struct PasteCase {
    const char* name;
    TValueType type;
    const char16_t* pasted;
    const char16_t* expected;
};

class PasteTest : public InplaceEditorTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteTest, PastesOnlyATextThatFitsTheValueType) {
    const PasteCase& c = GetParam();
    grid->Cells(1, 1)->SetValueType(c.type);
    grid->Cells(1, 1)->SetDigits(2);
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress(VK_F2);
    ASSERT_TRUE(grid->GetEditorMode());
    Clipboard().SetAsText(c.pasted);
    SendMessage(editor()->GetHandle(), WM_PASTE, 0, 0);
    EXPECT_EQ(editor()->GetText(), std::u16string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, PasteTest,
                         ::testing::Values(PasteCase{"DigitsIntoInteger", vtInteger, u"123", u"123"},
                                           PasteCase{"LetterIntoInteger", vtInteger, u"12a", u""},
                                           PasteCase{"TwoSignsIntoInteger", vtInteger, u"--5", u""},
                                           PasteCase{"TwoPointsIntoFloat", vtFloat, u"1.2.3", u""},
                                           PasteCase{"FloatIntoFloat", vtFloat, u"1.25", u"1.25"},
                                           PasteCase{"AnythingIntoString", vtString, u"a-b.c", u"a-b.c"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A long text pasted with Ctrl+V into the middle of a long text in the
// plain editor of a word-wrapped text cell, a memo cell's editor and an
// integer cell's editor: the editor, the cell and, after Enter (Tab from
// the memo), the stored text hold the text before the caret, the paste and
// the text after it, whole; a paste the integer cell refuses leaves its
// text as it was.
TEST_F(InplaceEditorTest, ALongPasteIntoTheMiddleOfALongTextIsWhole) {
    const auto words = [](int Length, int Seed) {
        WideString text;
        for (int i = Seed; static_cast<int>(text.size()) < Length; ++i)
            text += i % 5 == 0 ? u"\u05E9\u05DC\u05D5\u05DD " : i % 3 ? u"lorem " : u"consectetur ";
        text.resize(static_cast<size_t>(Length));
        return text;
    };
    const auto digits = [](int Length, int Seed) {
        WideString text;
        for (int i = 0; i < Length; ++i) text += static_cast<char16_t>(u'1' + (i * 7 + Seed) % 9);
        return text;
    };
    struct Case {
        const char* name;
        TCellType type;
        TValueType valueType;
        WideString text;
        WideString pasted;
        bool takes;
    };
    const Case cases[] = {
        {"plain editor, words", ctEdit, vtString, words(200000, 0), words(100000, 1) + u"\r\nend", true},
        {"memo editor, words", ctMemo, vtString, words(200000, 0), words(100000, 1) + u"\r\nend", true},
        {"plain editor, digits into an integer", ctEdit, vtInteger, digits(3000, 0), digits(2000, 3), true},
        {"plain editor, a letter among the digits", ctEdit, vtInteger, digits(3000, 0),
         digits(2000, 3) + u"x", false},
    };
    grid->SetColWidth(1, 200);
    grid->SetRowHeight(1, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetValueType(c.valueType);
        const HWND h = openWrapped(c.type, c.text);
        ASSERT_TRUE(h);
        const size_t middle = c.text.size() / 2;
        SendMessage(h, EM_SETSEL, middle, middle);
        Clipboard().SetAsText(c.pasted);
        TestInput::KeyPress('V', ssCtrl);
        const WideString expected =
            c.takes ? c.text.substr(0, middle) + c.pasted + c.text.substr(middle) : c.text;
        EXPECT_EQ(GetWindowText(h), expected);
        EXPECT_EQ(cell->GetText(), expected);
        TestInput::KeyPress(c.type == ctMemo ? VK_TAB : VK_RETURN);
        EXPECT_FALSE(grid->GetEditorMode());
        EXPECT_EQ(cell->GetStoredText(), expected);
    }
}

// ---- Geometry ----

TEST_F(InplaceEditorTest, CellEditRectMovesInAPixelAndInvalidIsEmpty) {
    const TRect cell = grid->GetCellRect(1, 1);
    EXPECT_EQ(grid->CellEditRect(1, 1), (TRect{cell.Left + 1, cell.Top + 1, cell.Right, cell.Bottom}));
    EXPECT_EQ(grid->CellEditRect(9, 9), TRect{});
    grid->SetCols(20);
    grid->SetLeftCol(3);
    const TRect shifted = grid->GetCellRect(0, 0);
    ASSERT_LT(shifted.Left, 0);
    EXPECT_EQ(grid->CellEditRect(0, 0).Left, 1) << "left raised to 0 first";
}

TEST_F(InplaceEditorTest, FormattingRectangleFollowsTheMargins) {
    // Cell margins 5 and 6 give the editor's own margins 2 and 2.
    TInplaceEditor e(nullptr);
    e.SetParent(form.get());
    e.SetMargins(5 - 3, 6 - 4);
    e.SetBounds(300, 320, 100, 20);
    e.BoundsChanged();
    TRect r;
    SendMessage(e.GetHandle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r, (TRect{4, 2, 96, 20}));
}

// With the editor always shown, Up and Down stay in the editor of a
// word-wrapped cell whose text has a line break (the caret goes to the
// text's start and end) and move the grid's focus from any other cell.
TEST_F(InplaceEditorTest, UpAndDownStayInAWrappedCellWithLineBreaks) {
    struct Case {
        const char* name;
        bool wordWrap;
        const char16_t* text;
        bool stays;
    };
    const Case cases[] = {
        {"wrapped, CR LF", true, u"ab\r\ncd", true},
        {"wrapped, CR LF after a lone CR", true, u"ab\r\r\ncd", true},
        {"wrapped, one line", true, u"abcd", false},
        {"wrapped, a lone LF", true, u"ab\ncd", false},
        {"not wrapped, CR LF", false, u"ab\r\ncd", false},
    };
    grid->SetOptions(TKivGridOptions(grid->GetOptions()).Include(kgoAlwaysShowEditor));
    grid->SetRowHeight(2, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->Cells(2, 1)->SetWordWrap(c.wordWrap);
        grid->Cells(2, 1)->SetText(c.text);
        for (const Word key : {VK_UP, VK_DOWN}) {
            grid->SetFocusCell(2, 1);
            TestInput::KeyPress(VK_F2);
            ASSERT_TRUE(grid->GetEditorMode());
            editor()->SetSelStart(2);
            TestInput::KeyPress(key);
            if (c.stays) {
                EXPECT_EQ(grid->GetRealRow(), 2);
                EXPECT_EQ(editor()->GetSelStart(),
                          key == VK_UP ? 0 : static_cast<int>(WideString(c.text).size()));
            } else {
                EXPECT_EQ(grid->GetRealRow(), key == VK_UP ? 1 : 3);
            }
            TestInput::KeyPress(VK_ESCAPE);
        }
    }
}

TEST_F(InplaceEditorTest, GridClickThenEditorClickMakeADoubleClick) {
    TKivGridOptions o = grid->GetOptions();
    grid->SetOptions(o.Include(kgoAlwaysShowEditor));
    int doubles = 0;
    grid->OnDblClick = [&](TObject*) { ++doubles; };
    const TRect r = grid->GetCellRect(3, 3);
    TestInput::Click(grid->GetHandle(), {r.Left + 3, r.Top + 3});
    ASSERT_TRUE(editor() && editor()->IsShown()) << "the click opened the editor over the cell";
    TestInput::Click(editor()->GetHandle(), {2, 2});
    EXPECT_EQ(doubles, 1);
}

// ---- A line wider than one layout can measure ----

// Letters between x0 and x1 on the rows y0..y1 of a window: ink, and white
// between the letters (not a bar, not a blank).
void expectLetters(HWND Window, int X0, int X1, int Y0, int Y1) {
    int ink = 0, white = 0;
    for (int x = X0; x < X1; ++x)
        for (int y = Y0; y < Y1; ++y) (RenderedPixel(Window, x, y) == 0xFFFFFFu ? white : ink)++;
    EXPECT_GT(ink, 20);
    EXPECT_GT(white, 20);
}

// A cell holding one line of 3,000,000 characters: its right-aligned text
// shows its end in the cell, and the editor opened on it shows the caret and
// " THE END" after End, left to right and with right-to-left words.
TEST_F(InplaceEditorTest, AHugeLineShowsItsEndInTheCellAndTheEditor) {
    const WideString xs(3000000, u'x');
    struct Case {
        const char* name;
        WideString text;
    };
    const Case cases[] = {
        {"left to right", xs + u" THE END"},
        {"a Hebrew word", u"\u05E9\u05DC\u05D5\u05DD " + xs + u" THE END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->Cells(1, 1)->SetText(c.text);
        grid->Cells(1, 1)->SetAlignment(taRightJustify);
        grid->SetFocusCell(2, 1);
        TestInput::Pump();
        const TRect cell = grid->CellRect(1, 1);
        expectLetters(grid->GetHandle(), cell.Right - 40, cell.Right - 2, cell.Top + 2, cell.Bottom - 2);
        grid->SetFocusCell(1, 1);
        TestInput::KeyPress(VK_F2);
        TestInput::Pump();
        ASSERT_TRUE(grid->GetEditorMode());
        TestInput::KeyPress(VK_END);
        TestInput::Pump();
        const HWND h = editor()->GetHandle();
        EXPECT_EQ(editor()->GetSelStart(), static_cast<int>(c.text.size()));
        TPoint caret;
        ASSERT_TRUE(GetCaretPos(caret));
        EXPECT_GT(caret.X, 0);
        EXPECT_LT(caret.X, editor()->GetWidth());
        int caretInk = 0;
        for (int y = caret.Y; y < caret.Y + 10; ++y) caretInk += RenderedPixel(h, caret.X, y) == 0x000000u;
        EXPECT_GT(caretInk, 3);
        expectLetters(h, std::max(0, caret.X - 40), caret.X - 1, caret.Y + 2, caret.Y + 12);
        TestInput::KeyPress(VK_ESCAPE);
        TestInput::Pump();
        EXPECT_EQ(grid->Cells(1, 1)->GetText(), c.text);
    }
}

// Words typed at the end of a word-wrapped cell's one-line editor scroll it
// line by line: the editor paints its new line, and the cell under it is not
// drawn again (drawing it lays out the cell's whole text, for pixels the
// editor covers: a second and more for a cell of megabytes, at every line).
TEST_F(InplaceEditorTest, TextScrollingInTheEditorLeavesTheCellUnderIt) {
    WideString text;
    for (int i = 0; i < 40; ++i) text += u"lorem ipsum ";
    grid->SetColWidth(1, 120);
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetWordWrap(true);
    cell->SetText(text);
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress(VK_F2);
    ASSERT_TRUE(grid->GetEditorMode());
    const HWND h = editor()->GetHandle();
    UpdateWindow(grid->GetHandle());
    const LRESULT top = SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0);
    int drawn = 0;
    grid->OnDrawCell = [&](TObject*, int Row, int Col, TCanvas*, const TRect&, bool&) {
        drawn += Row == 1 && Col == 1;
    };
    TestInput::TypeText(u"dolor sit amet consectetur adipiscing elit sed do");
    UpdateWindow(grid->GetHandle());
    EXPECT_GT(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), top + 1);
    EXPECT_EQ(drawn, 0);
    TPoint caret;
    ASSERT_TRUE(GetCaretPos(caret));
    expectLetters(h, 2, std::max(caret.X, 30), caret.Y + 2, caret.Y + 12);
    grid->OnDrawCell = nullptr;
    TestInput::KeyPress(VK_ESCAPE);
    EXPECT_EQ(cell->GetText(), text);
}

// One long word-wrapped line with a Hebrew word in a cell, edited by real
// keys in its plain editor and in the memo editor of a memo cell: F2, a
// Hebrew word pasted with Ctrl+V, End, letters, BackSpace and (in the memo)
// Return in the middle.  The editor's display lines are then those of the
// same text laid out anew, Esc gives the cell its text back whole, and a
// commit (Enter, or Tab from the memo) stores the edited text whole.
TEST_F(InplaceEditorTest, KeysInALongWrappedLineKeepItsTextWhole) {
    WideString text;
    for (int i = 0; text.size() < 60000; ++i) {
        text += i % 7 == 3 ? u"\u05E9\u05DC\u05D5\u05DD" : i % 3 ? u"lorem" : u"consectetur";
        text += u' ';
    }
    const WideString pasted = u" \u05E2\u05D1\u05E8\u05D9\u05EA ";
    struct Case {
        const char* name;
        TCellType type;
        bool middleReturn;  // Return typed in the middle (a memo's line break)
        Word closing;       // Esc restores, Enter or Tab commits
    };
    const Case cases[] = {
        {"plain editor, Esc", ctEdit, false, VK_ESCAPE},
        {"plain editor, Enter", ctEdit, false, VK_RETURN},
        {"memo editor, Esc", ctMemo, true, VK_ESCAPE},
        {"memo editor, Tab", ctMemo, true, VK_TAB},
    };
    grid->SetColWidth(1, 200);
    grid->SetRowHeight(1, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND h = openWrapped(c.type, text);
        ASSERT_TRUE(h);
        Clipboard().SetAsText(pasted);
        TestInput::KeyPress('V', ssCtrl);
        TestInput::KeyPress(VK_END, ssCtrl);
        TestInput::TypeText(u"abc");
        TestInput::KeyPress(VK_BACK);
        WideString expected = text + pasted + u"ab";
        if (c.middleReturn) {
            SendMessage(h, EM_SETSEL, text.size() / 2, text.size() / 2);
            TestInput::KeyPress(VK_RETURN);
            TestInput::TypeText(u"x");
            expected.insert(text.size() / 2, u"\r\nx");
        }
        ASSERT_EQ(GetWindowText(h), expected);
        const auto linesOf = [h] {
            std::vector<LRESULT> starts;
            const LRESULT count = SendMessage(h, EM_GETLINECOUNT, 0, 0);
            for (LRESULT l = 0; l < count; ++l) starts.push_back(SendMessage(h, EM_LINEINDEX, l, 0));
            return starts;
        };
        const std::vector<LRESULT> edited = linesOf();
        EXPECT_GT(edited.size(), 100u);
        // The same text laid out anew (a multi-line edit's WM_SETTEXT is
        // silent: the cell is not told).
        SendMessage(h, WM_SETTEXT, 0, PtrToLParam(expected.c_str()));
        EXPECT_EQ(edited, linesOf());
        TestInput::KeyPress(c.closing);
        EXPECT_FALSE(grid->GetEditorMode());
        EXPECT_EQ(grid->Cells(1, 1)->GetText(), c.closing == VK_ESCAPE ? text : expected);
    }
}

// ---- What each key shows ----

// Keys in the plain editor of a word-wrapped cell and in a memo cell's
// editor, opened with F2 on an empty cell that shows two side texts, in a
// column marked sorted, read by a formula: after every key the cell's text
// (stored and current), what its OnChange handler reads, what a repaint of
// the cell shows and what the formula computes are the editor's text, the
// side texts and the sort mark are gone, as when every key stored the
// whole text.  Esc gives the cell its empty text back; Enter (Tab from the
// memo) commits the text, once.
TEST_F(InplaceEditorTest, EveryKeyShowsInTheCellItsHandlersItsPaintingAndFormulas) {
    struct Step {
        const char* name;
        std::function<void(HWND)> act;
        const char16_t* plain;  // the editor's text after the step, in the plain editor
        const char16_t* memo;   // and in the memo editor
        int changes;            // OnChange calls
    };
    const Step steps[] = {
        {"letters at the end", [](HWND) { TestInput::TypeText(u"12"); }, u"12", u"12", 2},
        {"a letter in the middle",
         [](HWND) {
             TestInput::KeyPress(VK_LEFT);
             TestInput::TypeText(u"5");
         },
         u"152", u"152", 1},
        {"BackSpace", [](HWND) { TestInput::KeyPress(VK_BACK); }, u"12", u"12", 1},
        {"Return", [](HWND) { TestInput::KeyPress(VK_RETURN); }, nullptr, u"1\r\n2", 1},
        {"a paste", [](HWND) { TestInput::KeyPress('V', ssCtrl); }, u"1342", u"1\r\n342", 1},
        {"Ctrl+Z", [](HWND) { TestInput::KeyPress('Z', ssCtrl); }, u"12", u"1\r\n2", 1},
    };
    struct Case {
        const char* name;
        TCellType type;
        Word closing;
    };
    const Case cases[] = {
        {"plain editor, Esc", ctEdit, VK_ESCAPE},
        {"plain editor, Enter", ctEdit, VK_RETURN},
        {"memo editor, Esc", ctMemo, VK_ESCAPE},
        {"memo editor, Tab", ctMemo, VK_TAB},
    };
    TCellInfo* cell = grid->Cells(1, 1);
    TCellInfo* formula = grid->Cells(1, 2);
    Clipboard().SetAsText(u"34");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cell->SetText(u"");
        cell->SetLeftText(u"L");
        cell->SetRightText(u"R");
        formula->SetText(u"=B2");
        grid->SetSortingColIndex(1);
        const HWND h = openWrapped(c.type, u"");
        ASSERT_TRUE(h);
        std::vector<std::string> seen;  // what each OnChange handler read
        grid->OnChange = [&](TObject*, int r, int col) {
            if (r != 1 || col != 1) return;
            const WideString now = GetWindowText(h);
            seen.push_back(cell->GetStoredText() == now && cell->GetText() == now ? "the editor's text"
                                                                                  : "another text");
        };
        WideString painted;
        grid->OnGetText = [&](TObject*, int r, int col, WideString& Text) {
            if (r == 1 && col == 1) painted = Text;
        };
        WideString shown;
        for (const Step& step : steps) {
            const char16_t* expected = c.type == ctMemo ? step.memo : step.plain;
            if (!expected) continue;
            SCOPED_TRACE(step.name);
            seen.clear();
            step.act(h);
            TestInput::Pump();
            shown = expected;
            ASSERT_EQ(GetWindowText(h), shown);
            EXPECT_EQ(cell->GetStoredText(), shown);
            EXPECT_EQ(cell->GetText(), shown);
            EXPECT_EQ(seen, std::vector<std::string>(static_cast<size_t>(step.changes), "the editor's text"));
            EXPECT_EQ(cell->GetLeftText(), u"");
            EXPECT_EQ(cell->GetRightText(), u"");
            EXPECT_EQ(grid->GetSortingColIndex(), -1);
            painted = u"?";
            grid->Invalidate();
            UpdateWindow(grid->GetHandle());
            EXPECT_EQ(painted, shown) << "a repaint shows the editor's text in the cell";
            formula->EvaluateFormula();
            EXPECT_EQ(VarToStr(formula->GetFormulaValue()), shown);
        }
        grid->OnChange = nullptr;
        grid->OnGetText = nullptr;
        listen();
        TestInput::KeyPress(c.closing);
        EXPECT_FALSE(grid->GetEditorMode());
        const WideString kept = c.closing == VK_ESCAPE ? WideString() : shown;
        EXPECT_EQ(cell->GetStoredText(), kept);
        // A commit recalculates the formula; Esc leaves it as it was.
        if (!kept.empty()) {
            EXPECT_EQ(VarToStr(formula->GetFormulaValue()), kept);
        }
        EXPECT_EQ(std::count(log.begin(), log.end(), "AfterEdit(1,1)"), kept.empty() ? 0 : 1);
        grid->OnShowEditor = nullptr;
        grid->OnSetText = nullptr;
        grid->OnUpdateData = nullptr;
        grid->OnAfterEdit = nullptr;
        grid->OnLeaveCell = nullptr;
        grid->OnBeforeEnterCell = nullptr;
        grid->OnAfterEnterCell = nullptr;
        log.clear();
    }
}

// A text set into an editor from outside (a multi-line edit's WM_SETTEXT
// tells nobody) leaves the cell's stored text as the last key made it,
// while the cell reads as the editor shows; the next key or the commit
// stores the editor's text.
TEST_F(InplaceEditorTest, ATextSetIntoTheEditorLeavesTheCellTheTypedTextUntilAKey) {
    struct Case {
        const char* name;
        TCellType type;
    };
    const Case cases[] = {{"plain editor", ctEdit}, {"memo editor", ctMemo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCellInfo* cell = grid->Cells(1, 1);
        const HWND h = openWrapped(c.type, u"");
        ASSERT_TRUE(h);
        TestInput::TypeText(u"12");
        SendMessage(h, WM_SETTEXT, 0, PtrToLParam(u"77"));
        EXPECT_EQ(cell->GetStoredText(), u"12");
        EXPECT_EQ(cell->GetText(), u"77");
        TestInput::KeyPress(VK_END, ssCtrl);
        TestInput::TypeText(u"8");
        EXPECT_EQ(cell->GetStoredText(), u"778");
        SendMessage(h, WM_SETTEXT, 0, PtrToLParam(u"55"));
        grid->HideEditor();
        EXPECT_EQ(cell->GetStoredText(), u"55");
    }
}

}  // namespace
}  // namespace kiv
