// The designer's format tool bar: style, alignment, font and colour controls
// on the focus cell, the selection and the open rich editor's selection; the
// size edits with their key filter; the echoes back into the controls; the
// inspector window's object line; the drop-down samples.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/KivRichEdit.h"
#include "controls/DropDownButton.h"
#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "controls/InspectorDropDown.h"
#include "controls/KivFlatControls.h"
#include "controls/KivResources.h"
#include "designer/KivDesign.h"
#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/PageControl.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Input.h"
#include "platform/windows/TestInput.h"
#include "tests/designer/DesignTestUtil.h"

namespace kiv {
namespace {

// Fixture over test::DesignTest, whose designer and grid members every test uses. Each test starts
// on an 8 by 6 grid that already has its window handle. The helpers below cover steps that several
// tests repeat: picking a colour, sizing rows and columns without marking the design, reading an
// area's styles, and opening the rich editor.
class DesignFormatBarTest : public test::DesignTest {
protected:
    // The base SetUp runs first because shapeGrid works on the grid the base fixture holds.
    void SetUp() override {
        DesignTest::SetUp();
        shapeGrid();
    }
    // HandleNeeded gives the grid its window before any cell rect, click or key is used, and Pump
    // runs after it. SizeEditsApplyToTheFocusAndTheArea calls this again after it replaces the
    // designer, so each fresh grid gets the same 8 by 6 shape.
    void shapeGrid() {
        grid->SetRows(8);
        grid->SetCols(6);
        grid->HandleNeeded();
        Pump();
    }
    // A click on a colour button's main part applies Colour as the button
    // does: it takes the rich editor's attributes first.
    static void clickColour(TColorButton* Button, TColor Colour) {
        Button->Perform(WM_COLORCHOSEN, 0, static_cast<LPARAM>(Colour));  // chosen, not applied
        // The click must come after the message: it applies the colour the message just chose, so
        // clicking first would apply whatever colour the button held before.
        Button->Click();
    }
    // Sizes set without the grid telling the designer (which would mark
    // the design modified before the test acts).
    void quietSizes(const std::function<void()>& Set) {
        // Both handlers are kept by value and restored after Set, so only the sizing done inside
        // Set goes unreported; later changes reach the designer as usual.
        const TChangeEvent rows = grid->OnRowHeightChanged, cols = grid->OnColWidthChanged;
        grid->OnRowHeightChanged = nullptr;
        grid->OnColWidthChanged = nullptr;
        Set();
        grid->OnRowHeightChanged = rows;
        grid->OnColWidthChanged = cols;
    }
    // Fonts of the cells of an area, by row then column.
    std::vector<TFontStyles> styles(int r1, int c1, int r2, int c2) {
        // The vector is row-major: for the area (1,0)-(5,3), entry k belongs to row 1 + k/4 and
        // column k%4, which is how the style test decodes it.
        std::vector<TFontStyles> out;
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) out.push_back(grid->Cells(r, c)->GetFont()->GetStyle());
        return out;
    }
    // Shows the designer and opens the in-place rich editor on (1, 1),
    // all of its text selected.
    TInplaceRichEdit* openRichEditor() {
        // kgoEditing is switched on so that the F2 press below can open the cell's editor.
        grid->SetOptions(grid->GetOptions().Include(kgoEditing));
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetCellType(ctRichEdit);
        // \fs counts half-points, so the text is Arial at size 10, the size the tool-bar echo test
        // expects; "some words" is ten characters long.
        cell->SetRichText(u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 some words}");
        designer->Show();
        Pump();
        grid->SetFocusCell(1, 1);
        grid->SetFocus();
        TestInput::KeyPress(VK_F2);
        TInplaceRichEdit* editor = grid->GetRichEdit();
        // The editor can be null if F2 opened nothing, so each caller asserts on the result before
        // using it; the range 0 to 10 selects the whole text.
        if (editor) editor->SetSelection(0, 10, false);
        return editor;
    }
};

// ---- Styles, alignment, font ----

TEST_F(DesignFormatBarTest, StyleButtonsChangeOnlyTheirBitOnEveryCellOfTheArea) {
    // Each case names a style button and its click handler by member pointer, along with the one
    // style bit that button owns, so a single loop drives bold, italic and underline.
    struct Case {
        const char* name;
        TSpeedButton* TfrmDesign::*button;
        void (TfrmDesign::*click)(TObject*);
        TFontStyles bit;
    };
    const Case cases[] = {
        {"bold", &TfrmDesign::btnBold, &TfrmDesign::btnBoldClick, fsBold},
        {"italic", &TfrmDesign::btnItalic, &TfrmDesign::btnItalicClick, fsItalic},
        {"underline", &TfrmDesign::btnUnderLine, &TfrmDesign::btnUnderLineClick, fsUnderline},
    };
    // Each cell of the 3 x 2 area and its neighbours starts with its own mix.
    const TFontStyles mixes[] = {0, fsBold | fsStrikeOut, fsItalic, fsUnderline | fsItalic,
                                 fsBold | fsUnderline};
    // The styles are set again at the start of every case, so one button's result cannot carry
    // over into the next case.
    for (const Case& c : cases) {
        int i = 0;
        for (int r = 1; r <= 5; ++r)
            for (int col = 0; col <= 3; ++col) grid->Cells(r, col)->GetFont()->SetStyle(mixes[i++ % 5]);
        // The snapshot covers a 5 by 4 window around the 3 by 2 selection (rows 2-4, columns 1-2),
        // so every side of the area has cells that must stay as they were.
        const std::vector<TFontStyles> before = styles(1, 0, 5, 3);
        grid->SelectCells(2, 1, 4, 2);
        // The area must leave row 2 as the focus row, because the handlers do nothing without a
        // focus cell, as FontNameGoesToTheAreaAndNothingHappensWithoutAFocusCell shows.
        ASSERT_EQ(grid->GetRealRow(), 2) << c.name;
        TSpeedButton* button = (*designer).*c.button;
        // With the button down the bit is ORed in, and with it up the bit is cleared; all other
        // bits stay. For example, with Bold, (2,2) goes from bold|strikeout, stays so when down,
        // and keeps only strikeout when up.
        for (bool down : {true, false}) {
            button->SetDown(down);
            ((*designer).*c.click)(button);
            const std::vector<TFontStyles> after = styles(1, 0, 5, 3);
            for (size_t k = 0; k < after.size(); ++k) {
                // The flat index is decoded back into row and column the same way styles() built
                // it.
                const int r = 1 + static_cast<int>(k) / 4, col = static_cast<int>(k) % 4;
                const bool inside = r >= 2 && r <= 4 && col >= 1 && col <= 2;
                const TFontStyles expected = !inside ? before[k]
                                             : down  ? (before[k] | c.bit)
                                                     : (before[k] & ~c.bit);
                EXPECT_EQ(after[k], expected) << c.name << " down " << down << " at " << r << "," << col;
            }
        }
    }
}

// Clicked with the mouse, Bold goes down and up again and the focus cell
// follows it.
TEST_F(DesignFormatBarTest, ClickingBoldTogglesTheFocusCell) {
    designer->Show();
    Pump();
    grid->SetFocusCell(3, 3);
    TSpeedButton* bold = designer->btnBold;
    // The button's Left and Top are in its parent's coordinates, so the click is sent to the tool
    // bar's window at the button's centre.
    const HWND bar = bold->GetParent()->GetHandle();
    const TPoint middle{bold->GetLeft() + bold->GetWidth() / 2, bold->GetTop() + bold->GetHeight() / 2};
    // Each real click flips the button and applies the new state to the focus cell (3,3); the
    // second click takes both back.
    TestInput::Click(bar, middle);
    EXPECT_TRUE(bold->GetDown());
    EXPECT_TRUE(grid->Cells(3, 3)->GetFont()->GetStyle() & fsBold);
    TestInput::Click(bar, middle);
    EXPECT_FALSE(bold->GetDown());
    EXPECT_FALSE(grid->Cells(3, 3)->GetFont()->GetStyle() & fsBold);
}

TEST_F(DesignFormatBarTest, AlignmentButtonsApplyTheirTagToTheFocusCellOrTheArea) {
    struct Case {
        const char* name;
        TSpeedButton* TfrmDesign::*button;
        TAlignment expected;
    };
    const Case cases[] = {
        {"centre", &TfrmDesign::btnCenter, taCenter},
        {"right", &TfrmDesign::btnRightJustify, taRightJustify},
        {"left", &TfrmDesign::btnLeftJustify, taLeftJustify},
    };
    for (const Case& c : cases) {
        grid->SetFocusCell(5, 4);
        // One handler serves all three buttons, and only the sender tells it which alignment to
        // apply. Each case's alignment differs from the one before, so a value left over from the
        // previous case cannot pass.
        designer->btnLeftJustifyClick((*designer).*c.button);
        EXPECT_EQ(grid->Cells(5, 4)->GetAlignment(), c.expected) << c.name << " without an area";
        // The area (1,1)-(2,3) does not contain (5,4); the second call checks that every one of
        // its six cells takes the alignment.
        grid->SelectCells(1, 1, 2, 3);
        designer->btnLeftJustifyClick((*designer).*c.button);
        for (int r = 1; r <= 2; ++r)
            for (int col = 1; col <= 3; ++col)
                EXPECT_EQ(grid->Cells(r, col)->GetAlignment(), c.expected)
                    << c.name << " " << r << "," << col;
    }
}

TEST_F(DesignFormatBarTest, FontSizeTextThatIsNoSizeLeavesEachCellItsOwnSize) {
    struct Case {
        const char* name;
        WideString text;
        // Cells start at sizes 9, 10 and 11 by column, so a text that is no size has to leave
        // three different sizes in place.
        int expected;  // 0: every cell keeps its own size
    };
    // The texts that are no size come first: the design stays clean until
    // a size is applied.
    const Case cases[] = {
        {"empty", u"", 0},     {"letters", u"abc", 0},  {"zero", u"0", 0}, {"too long", u"99999999999", 0},
        {"a size", u"14", 14}, {"padded", u" 16 ", 16},
    };
    for (const Case& c : cases) {
        // The sizes are set again before each case, so a size applied by an earlier case does not
        // hide a failure.
        for (int col = 1; col <= 3; ++col) grid->Cells(2, col)->GetFont()->SetSize(8 + col);
        grid->SelectCells(2, 1, 2, 3);
        // "too long" overflows a 32-bit integer, and "0" parses but is no size; both must be
        // refused like letters. " 16 " shows that spaces around a size are trimmed.
        designer->cbbFontSize->SetText(c.text);
        designer->cbbFontSizeChange(designer->cbbFontSize);
        for (int col = 1; col <= 3; ++col)
            EXPECT_EQ(grid->Cells(2, col)->GetFont()->GetSize(), c.expected ? c.expected : 8 + col)
                << c.name << " column " << col;
        // Once "a size" is applied the design stays modified, so the clean-design check is limited
        // to the refused texts.
        if (!c.expected) {
            EXPECT_FALSE(designer->GetModified()) << c.name;
        }
    }
}

TEST_F(DesignFormatBarTest, FontNameGoesToTheAreaAndNothingHappensWithoutAFocusCell) {
    // The focus row is saved so it can be restored for the second half; SetRow(-1) leaves the grid
    // with no focus cell.
    const int focusRow = grid->GetRealRow();
    grid->SetRow(-1);
    ASSERT_LT(grid->GetRealRow(), 0);
    designer->edtFont->SetText(u"Times New Roman");
    designer->edtFontChange(designer->edtFont);
    designer->btnBold->SetDown(true);
    designer->btnBoldClick(designer->btnBold);
    // The button is released so that its down state does not carry into the second half.
    designer->btnBold->SetDown(false);
    EXPECT_NE(grid->Cells(1, 1)->GetFont()->GetName(), u"Times New Roman");
    EXPECT_FALSE(grid->Cells(1, 1)->GetFont()->GetStyle() & fsBold);
    // Neither the font name nor Bold may mark the design while there is no focus cell.
    EXPECT_FALSE(designer->GetModified());

    grid->SetRow(focusRow);
    grid->SelectCells(1, 1, 2, 2);
    designer->edtFont->SetText(u"Courier New");
    designer->edtFontChange(designer->edtFont);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) EXPECT_EQ(grid->Cells(r, c)->GetFont()->GetName(), u"Courier New");
    // Row 3 lies outside the area (1,1)-(2,2), so its font must stay as it was.
    EXPECT_NE(grid->Cells(3, 1)->GetFont()->GetName(), u"Courier New");
    EXPECT_TRUE(designer->GetModified());
}

TEST_F(DesignFormatBarTest, ColoursGoToTheCellsWithoutARichEditor) {
    grid->SelectCells(3, 1, 3, 2);
    // With no editor open, both colours go to every cell of the area; (3,3) lies just outside it.
    clickColour(designer->FBackColorButton, clYellow);
    clickColour(designer->FFontColorButton, clRed);
    for (int c = 1; c <= 2; ++c) {
        EXPECT_EQ(grid->Cells(3, c)->GetBackColor(), clYellow);
        EXPECT_EQ(grid->Cells(3, c)->GetFont()->GetColor(), clRed);
    }
    EXPECT_NE(grid->Cells(3, 3)->GetBackColor(), clYellow);
}

// ---- The open rich editor ----

TEST_F(DesignFormatBarTest, WithTheRichEditorOpenBoldGoesToItsSelectionAndTheCells) {
    // With the editor open, Bold, alignment and size each go to both the editor's selection and
    // cell (1,1).
    TInplaceRichEdit* editor = openRichEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->GetSelAttributes()->GetStyle() & fsBold);
    designer->btnBold->SetDown(true);
    designer->btnBoldClick(designer->btnBold);
    EXPECT_TRUE(editor->GetSelAttributes()->GetStyle() & fsBold);
    EXPECT_TRUE(grid->Cells(1, 1)->GetFont()->GetStyle() & fsBold);

    designer->btnCenter->SetDown(true);
    designer->btnLeftJustifyClick(designer->btnCenter);
    // The editor's paragraph uses paCenter while the cell uses taCenter; one click has to set
    // both.
    EXPECT_EQ(editor->GetParagraph()->GetAlignment(), paCenter);
    EXPECT_EQ(grid->Cells(1, 1)->GetAlignment(), taCenter);

    designer->cbbFontSize->SetText(u"18");
    designer->cbbFontSizeChange(designer->cbbFontSize);
    EXPECT_EQ(editor->GetSelAttributes()->GetSize(), 18);
    EXPECT_EQ(grid->Cells(1, 1)->GetFont()->GetSize(), 18);
}

TEST_F(DesignFormatBarTest, WithTheRichEditorOpenTheFillGoesToTheSelectionOnly) {
    TInplaceRichEdit* editor = openRichEditor();
    ASSERT_NE(editor, nullptr);
    // The cell's colour is read before the click, so the test does not depend on what the default
    // fill is.
    const TColor cellColour = grid->Cells(1, 1)->GetBackColor();
    clickColour(designer->FBackColorButton, clAqua);
    EXPECT_EQ(editor->GetSelAttributes()->GetBackColor(), clAqua);
    EXPECT_EQ(grid->Cells(1, 1)->GetBackColor(), cellColour);

    // The font colour, unlike the fill, reaches both the selection and the cell.
    clickColour(designer->FFontColorButton, clBlue);
    EXPECT_EQ(editor->GetSelAttributes()->GetColor(), clBlue);
    EXPECT_EQ(grid->Cells(1, 1)->GetFont()->GetColor(), clBlue);
}

// The attributes a colour button took are the open editor's; once it closed
// they are not written to, and the colours go to the cells.
TEST_F(DesignFormatBarTest, RichAttributesAreNotUsedAfterTheirEditorClosed) {
    TInplaceRichEdit* editor = openRichEditor();
    ASSERT_NE(editor, nullptr);
    // The palette opens over the editor, which closes before a colour is
    // chosen.
    designer->OnInitData(designer->FBackColorButton);
    grid->HideEditor();
    ASSERT_EQ(grid->GetRichEdit(), nullptr);
    // The hidden editor's colours are read now, so the checks below can show that SetSelected
    // wrote nothing to them.
    const TColor hiddenBack = editor->GetSelAttributes()->GetBackColor();
    const TColor hiddenColour = editor->GetSelAttributes()->GetColor();

    // SetSelected applies the colour directly, with no click, and it lands on the focus cell.
    designer->FBackColorButton->SetSelected(clLime);
    EXPECT_EQ(grid->Cells(1, 1)->GetBackColor(), clLime);
    designer->FFontColorButton->SetSelected(clFuchsia);
    EXPECT_EQ(grid->Cells(1, 1)->GetFont()->GetColor(), clFuchsia);
    EXPECT_EQ(editor->GetSelAttributes()->GetBackColor(), hiddenBack);
    EXPECT_EQ(editor->GetSelAttributes()->GetColor(), hiddenColour);
}

TEST_F(DesignFormatBarTest, ToolBarShowsTheCellOrTheRichSelection) {
    TCellInfo* cell = grid->Cells(4, 2);
    cell->GetFont()->SetName(u"Courier New");
    cell->GetFont()->SetSize(14);
    cell->GetFont()->SetStyle(fsBold | fsUnderline);
    cell->SetAlignment(taRightJustify);
    grid->SetFocusCell(4, 2);
    // UpdateToolBarControl copies the focus cell's name, size, styles and alignment into the
    // controls.
    designer->UpdateToolBarControl();
    EXPECT_EQ(designer->edtFont->GetText(), u"Courier New");
    EXPECT_EQ(designer->cbbFontSize->GetText(), u"14");
    EXPECT_TRUE(designer->btnBold->GetDown());
    EXPECT_FALSE(designer->btnItalic->GetDown());
    EXPECT_TRUE(designer->btnUnderLine->GetDown());
    EXPECT_TRUE(designer->btnRightJustify->GetDown());
    EXPECT_FALSE(designer->btnLeftJustify->GetDown());
    EXPECT_FALSE(designer->btnCenter->GetDown());
    // Cell (4,1) keeps the grid's font name, which shows that writing edtFont's text did not run
    // its change handler on the cells.
    EXPECT_EQ(grid->Cells(4, 1)->GetFont()->GetName(), grid->GetFont()->GetName())
        << "writing the controls applies nothing";
    EXPECT_FALSE(designer->GetModified());

    TInplaceRichEdit* editor = openRichEditor();
    ASSERT_NE(editor, nullptr);
    editor->GetSelAttributes()->SetStyle(fsItalic);
    // RichEditSelectionChange reads the editor's selection, set to italic just above. The name and
    // size come from the rich text, where \fs20 gives 10.
    designer->RichEditSelectionChange(grid);
    EXPECT_EQ(designer->edtFont->GetText(), u"Arial");
    EXPECT_EQ(designer->cbbFontSize->GetText(), u"10");
    EXPECT_FALSE(designer->btnBold->GetDown());
    EXPECT_TRUE(designer->btnItalic->GetDown());
    EXPECT_TRUE(designer->btnLeftJustify->GetDown()) << "the cell's alignment";
}

// ---- Row height and column width ----

TEST_F(DesignFormatBarTest, SizeEditsFilterKeysByUnit) {
    struct Case {
        const char* name;
        TUnitType unit;
        WideString text;
        WideChar key;
        bool passes;
    };
    // Both edits share one key filter: pixels allow digits only; millimetres and inches also allow
    // one point and up to three decimals; a minus is never allowed. For example, "12.34" plus '5'
    // gives three decimals and passes, while "12.345" plus '6' is refused.
    const Case cases[] = {
        {"pixels take digits", utPixel, u"12", u'5', true},
        {"pixels refuse a point", utPixel, u"12", u'.', false},
        {"pixels refuse a letter", utPixel, u"12", u'x', false},
        {"millimetres take a point", utMillimeter, u"12", u'.', true},
        {"a third decimal", utMillimeter, u"12.34", u'5', true},
        {"no fourth decimal", utMillimeter, u"12.345", u'6', false},
        {"inches take a point", utInch, u"1", u'.', true},
        {"no minus", utMillimeter, u"12", u'-', false},
    };
    for (const Case& c : cases) {
        grid->SetUnitType(c.unit);
        for (TKivFlatEdit* edit : {designer->edtRowHeight, designer->edtColWidth}) {
            edit->SetText(c.text);
            // The caret is put at the end, so the key is judged as if it were appended to the
            // text.
            edit->SetSelStart(static_cast<int>(c.text.size()));
            WideChar key = c.key;
            if (edit == designer->edtRowHeight)
                designer->edtRowHeightKeyPress(edit, key);
            else
                designer->edtColWidthKeyPress(edit, key);
            // A refused key comes back as 0, and a passed key keeps its value.
            EXPECT_EQ(key != 0, c.passes) << c.name;
        }
    }
}

// Typed into the shown designer's font-size box, letters stay out and
// digits go in: the box's key filter hears the keys of its edit part.
TEST_F(DesignFormatBarTest, TheFontSizeBoxRefusesLettersTypedIntoIt) {
    designer->Show();
    Pump();
    // The real keys reach the combo box's inner edit, so that edit is clicked to take the focus.
    TCustomEdit* edit = designer->cbbFontSize->GetEditControl();
    ASSERT_NE(edit, nullptr);
    TestInput::Click(edit->GetHandle(), TPoint{5, 5});
    ASSERT_EQ(GetFocus(), edit->GetHandle());
    // Home then Shift+End selects all of the text, so the typed keys replace it.
    TestInput::KeyPress(VK_HOME);
    TestInput::KeyPress(VK_END, ssShift);
    TestInput::TypeText(u"x1y");  // the box completes "1" from its items
    EXPECT_EQ(designer->cbbFontSize->GetText(), u"10");
    EXPECT_EQ(edit->GetSelText(), u"0");
    // '4' replaces the "0" that the completion left selected, giving "14"; the 'a' is refused.
    TestInput::TypeText(u"4a");
    EXPECT_EQ(designer->cbbFontSize->GetText(), u"14");
}

TEST_F(DesignFormatBarTest, SizeEditsApplyToTheFocusAndTheArea) {
    struct Case {
        const char* name;
        TUnitType unit;
        WideString text;
        bool applies;
    };
    const Case cases[] = {
        {"pixels", utPixel, u"31", true},        {"millimetres", utMillimeter, u"12.5", true},
        {"inches", utInch, u"0.75", true},       {"empty", utPixel, u"  ", false},
        {"no number", utPixel, u"abc", false},   {"no number in millimetres", utMillimeter, u"1.2.3", false},
        {"too large", utPixel, u"70000", false}, {"negative", utMillimeter, u"-4", false},
    };
    for (const Case& c : cases) {
        for (bool rows : {true, false}) {
            // A fresh designer for each case and direction starts the modified flag at false and
            // drops earlier sizes; grid has to be pointed at the new designer's grid.
            designer = std::make_unique<TfrmDesign>(Application);
            grid = designer->KivGrid1;
            shapeGrid();
            grid->SetUnitType(c.unit);
            // Rows and columns 1 to 5 get heights 21-25 and widths 61-65 quietly, so every index
            // has its own value to compare against.
            quietSizes([&] {
                for (int i = 1; i <= 5; ++i) {
                    grid->SetRowHeight(i, 20 + i);
                    grid->SetColWidth(i, 60 + i);
                }
            });
            std::vector<int> before;
            // Indexes 0, 1, 4 and 5 lie outside the area (2,2)-(3,3) and must keep their sizes.
            for (int i = 0; i <= 5; ++i)
                before.push_back(rows ? grid->GetRowHeight(i) : grid->GetColWidth(i));
            grid->SelectCells(2, 2, 3, 3);
            TKivFlatEdit* edit = rows ? designer->edtRowHeight : designer->edtColWidth;
            edit->SetText(c.text);
            // Rows are applied by Enter (character 13) and columns by the change handler, so both
            // ways into the setters are covered.
            WideChar enter = 13;
            if (rows)
                designer->edtRowHeightKeyPress(edit, enter);
            else
                designer->edtColWidthChange(edit);
            const std::string what = std::string(c.name) + (rows ? " rows " : " columns ");
            for (int i = 0; i <= 5; ++i) {
                const bool target = c.applies && (i == 2 || i == 3);
                if (!target) {
                    EXPECT_EQ(rows ? grid->GetRowHeight(i) : grid->GetColWidth(i), before[i]) << what << i;
                } else if (c.unit == utPixel) {
                    EXPECT_EQ(rows ? grid->GetRowHeight(i) : grid->GetColWidth(i), StrToInt(c.text))
                        << what << i;
                } else {
                    EXPECT_DOUBLE_EQ(rows ? grid->GetPhyRowHeight(i) : grid->GetPhyColWidth(i),
                                     StrToFloat(c.text))
                        << what << i;
                }
            }
            // Refused texts such as "70000", "-4" or "1.2.3" must also leave the design
            // unmodified.
            if (!c.applies) {
                EXPECT_FALSE(designer->GetModified()) << what;
            }
        }
    }
}

TEST_F(DesignFormatBarTest, TypedSizesAreFilteredAndApplyWhenTheEditIsLeft) {
    designer->Show();
    Pump();
    grid->SetFocusCell(2, 1);
    designer->edtColWidth->SetText(u"");
    designer->edtColWidth->SetFocus();
    // In pixels 'x' and '.' are refused, leaving "45".
    TestInput::TypeText(u"4x.5");
    EXPECT_EQ(designer->edtColWidth->GetText(), u"45") << "pixels take digits only";
    // Columns 1 and 3 still have equal widths, so typing alone has applied nothing.
    EXPECT_EQ(grid->GetColWidth(1), grid->GetColWidth(3)) << "nothing applied while typing";
    // Moving the focus to the grid leaves the edit, and leaving the edit applies its text to
    // column 1.
    grid->SetFocus();
    Pump();
    EXPECT_EQ(grid->GetColWidth(1), 45);

    grid->SetUnitType(utMillimeter);
    designer->edtRowHeight->SetText(u"");
    designer->edtRowHeight->SetFocus();
    // The fourth decimal '9' is refused, so "7.250" stays; Enter then applies 7.25 mm to the focus
    // row.
    TestInput::TypeText(u"7.2509");
    EXPECT_EQ(designer->edtRowHeight->GetText(), u"7.250");
    TestInput::KeyPress(VK_RETURN);
    EXPECT_DOUBLE_EQ(grid->GetPhyRowHeight(2), 7.25) << "Enter applies";
}

// Freeing the designer takes the focus from the edit, which then must not
// apply its text to a half-freed form.
TEST_F(DesignFormatBarTest, FreeingTheDesignerWithTextInASizeEditAppliesNothing) {
    designer->Show();
    Pump();
    grid->SetFocusCell(2, 1);
    designer->edtColWidth->SetText(u"");
    designer->edtColWidth->SetFocus();
    TestInput::TypeText(u"45");
    // The test passes if freeing the form with "45" still unapplied completes without a failure.
    designer.reset();
    SUCCEED();
}

// ---- Echoes and the object line ----

TEST_F(DesignFormatBarTest, ChangeEventEchoesTheFocusSizesWithoutApplyingThem) {
    struct Case {
        const char* name;
        TUnitType unit;
    };
    const Case cases[] = {{"pixels", utPixel}, {"millimetres", utMillimeter}, {"inches", utInch}};
    for (const Case& c : cases) {
        grid->SetUnitType(c.unit);
        grid->SelectCells(2, 2, 3, 3);
        // The focus (2,3) sits inside the area. The echo shows column 3's width (97) and row 2's
        // height (33). Column 2 is set to 50, so applying the echo to the area would change it.
        grid->SetFocusCell(2, 3);
        grid->SetColWidth(3, 97);
        grid->SetRowHeight(2, 33);
        grid->SetColWidth(2, 50);
        designer->OnChangeEvent(grid);
        // Millimetres and inches are echoed with two decimals; pixels are echoed as integers.
        const WideString width = c.unit == utPixel ? u"97" : Format(u"%.2f", {grid->GetPhyColWidth(3)});
        const WideString height = c.unit == utPixel ? u"33" : Format(u"%.2f", {grid->GetPhyRowHeight(2)});
        EXPECT_EQ(designer->edtColWidth->GetText(), width) << c.name;
        EXPECT_EQ(designer->edtRowHeight->GetText(), height) << c.name;
        EXPECT_EQ(grid->GetColWidth(2), 50) << c.name << ": the echo is not applied";
        // The column inspector's Width stays in pixels, 97, whatever the unit.
        EXPECT_EQ(designer->FInspectorForm->ColumnInspector->GetPropValueByName(u"Width").AsInteger(), 97)
            << c.name;
        EXPECT_TRUE(designer->GetModified()) << c.name;
    }
}

TEST_F(DesignFormatBarTest, MouseResizeEchoesTheWidthInMillimetres) {
    // A sheet without title bands is sized on its first row's borders.
    grid->SetGridType(gtInvoice);
    grid->SetUnitType(utMillimeter);
    designer->Show();
    Pump();
    grid->SetFocusCell(2, 1);
    // The cursor is put on the right border of row 0, column 1, 5 pixels below its top; the grid
    // must then be sizing a column.
    const TRect r = grid->GetCellRect(0, 1);
    const int width = grid->GetColWidth(1);
    const HWND h = grid->GetHandle();
    TestInput::MouseDown(h, {r.Right, r.Top + 5});
    ASSERT_EQ(grid->GetState(), gsColSizing);
    // Dragging 25 pixels widens column 1 by 25. The edit echoes that in millimetres, while the
    // inspector shows it in pixels.
    TestInput::MouseMove(h, {r.Right + 25, r.Top + 5});
    TestInput::MouseUp(h, {r.Right + 25, r.Top + 5});
    ASSERT_EQ(grid->GetColWidth(1), width + 25);
    EXPECT_EQ(designer->edtColWidth->GetText(), Format(u"%.2f", {grid->GetPhyColWidth(1)}));
    EXPECT_EQ(designer->FInspectorForm->ColumnInspector->GetPropValueByName(u"Width").AsInteger(),
              width + 25);
    EXPECT_TRUE(designer->GetModified());
}

TEST_F(DesignFormatBarTest, ChangeEventMarksTheDesignEvenWithoutAFocusCell) {
    grid->SetRow(-1);
    // "keep" shows that the echo is skipped when there is no focus cell, even though the design is
    // marked.
    designer->edtColWidth->SetText(u"keep");
    designer->OnChangeEvent(grid);
    EXPECT_TRUE(designer->GetModified());
    EXPECT_EQ(designer->edtColWidth->GetText(), u"keep");
}

TEST_F(DesignFormatBarTest, ObjectLineNamesTheFocusCellOrColumn) {
    TfrmInspForm* window = designer->FInspectorForm;
    struct Case {
        const char* name;
        TTabSheet* page;
        bool focus;
        std::vector<WideString> expected;
    };
    const Case cases[] = {
        {"cell page", window->TabCell, true, {u"Cells(2,3)"}},
        {"column page", window->TabColumn, true, {u"Columns(3)"}},
        {"grid page", window->TabGrid, true, {}},
        {"report page", window->TabReport, true, {}},
        {"no focus", window->TabCell, false, {}},
    };
    for (const Case& c : cases) {
        // "stale" is added before every case, so each result shows that the list was rebuilt
        // rather than appended to.
        window->cbbObject->GetItems()->Add(u"stale");
        if (c.focus)
            grid->SetFocusCell(2, 3);
        else
            grid->SetRow(-1);
        window->PageControl1->SetActivePage(c.page);
        designer->OnTabChange(window->PageControl1);
        std::vector<WideString> items;
        for (int i = 0; i < window->cbbObject->GetItems()->GetCount(); ++i)
            items.push_back(window->cbbObject->GetItems()->Get(i));
        EXPECT_EQ(items, c.expected) << c.name;
        // The item index is 0 when the page names an object and -1 when the list is empty.
        EXPECT_EQ(window->cbbObject->GetItemIndex(), c.expected.empty() ? -1 : 0) << c.name;
    }
}

// ---- Drop-down samples ----

TEST_F(DesignFormatBarTest, DropDownItemHeightsByRowName) {
    struct Case {
        const char16_t* row;
        int height, width;
    };
    const Case cases[] = {
        {u"BiasDirection", 26, 22},  {u"biasstyle", 22, 50},       {u"TopFrameStyle", 22, 50},
        {u"LEFTFRAMESTYLE", 22, 50}, {u"RightFrameStyle", 22, 50}, {u"BottomFrameStyle", 22, 50},
        {u"BrushStyle", 30, 30},     {u"Cursor", 32, 30},          {u"HorAlignment", 17, 99},
    };
    for (const Case& c : cases) {
        // Both values start at 17 and 99. Rows that are not matched, such as HorAlignment, return
        // them unchanged, and names are matched without regard to case.
        int height = 17, width = 99;
        designer->OnGetItemHeight(nullptr, c.row, height, width);
        EXPECT_EQ(height, c.height) << Utf16ToUtf8(c.row);
        EXPECT_EQ(width, c.width) << Utf16ToUtf8(c.row);
    }
}

TEST_F(DesignFormatBarTest, DropDownSamplesDrawTheirPictureOverTheListBrush) {
    struct Case {
        const char16_t* row;
        int index;
        const char16_t* picture;
    };
    const Case cases[] = {
        {u"BiasDirection", 1, u"BDUP"}, {u"BottomFrameStyle", 2, u"PSDOT"}, {u"BrushStyle", 6, u"BSCROSS"},
        {u"cursor", 12, u"CRDRAG"},     {u"Cursor", 22, u"CRSIZEALL"},
    };
    for (const Case& c : cases) {
        for (bool focused : {false, true}) {
            const std::string what = Utf16ToUtf8(c.row) + (focused ? " focused" : "");
            TBitmap list(80, 40);
            TCanvas* canvas = list.Canvas();
            // The focused case uses a different brush from the yellow one, so the test can tell
            // the list's brush from the picture's colours.
            const TColor brush = focused ? TColor(0x6A240A) : clYellow;
            canvas->GetBrush()->SetColor(brush);
            canvas->FillRect(TRect{0, 0, 80, 40});
            TRect item{0, 2, 80, 38};
            int drawWidth = -1;
            // drawWidth comes back as the picture's width plus 2, the room the sample takes before
            // the item's text.
            designer->OnDrawItem(nullptr, canvas, c.row, nullptr, c.index, focused, item, drawWidth);
            auto picture = LoadPackageBitmap(c.picture);
            ASSERT_TRUE(picture) << what;
            EXPECT_EQ(drawWidth, picture->GetWidth() + 2) << what;
            // The picture starts one pixel in and is centred in the item's 36-pixel height. For
            // example, a 16-pixel picture gives y0 = 2 + (36-16)/2 = 12.
            const int x0 = 1, y0 = 2 + (36 - picture->GetHeight()) / 2;
            int shape = 0, wrong = 0;
            for (int y = 0; y < picture->GetHeight(); ++y)
                for (int x = 0; x < picture->GetWidth(); ++x) {
                    const TColor source = picture->GetPixels(x, y);
                    const TColor shown = list.GetPixels(x0 + x, y0 + y);
                    // White pixels of the picture must show the list's brush, and black pixels
                    // must show black, or white when focused. Pixels of other colours are not
                    // checked.
                    if (source == clWhite) {
                        wrong += shown != brush;  // the background shows the list's brush
                    } else if (source == clBlack) {
                        ++shape;
                        wrong += shown != (focused ? clWhite : clBlack);  // inverted when focused
                    }
                }
            EXPECT_GT(shape, 0) << what;
            EXPECT_EQ(wrong, 0) << what;
            // x0 + width + 1 equals drawWidth, the first column after the sample, which must still
            // show the brush.
            EXPECT_EQ(list.GetPixels(x0 + picture->GetWidth() + 1, 20), brush)
                << what << ": nothing after it";
        }
    }
}

// The Cell page's Cursor row drops down a list of 32-pixel rows, each with
// its cursor's picture before the name.
TEST_F(DesignFormatBarTest, CursorRowDropsDownItsPictures) {
    designer->Show();
    designer->FInspectorForm->Show();
    Pump();
    TInspector* inspector = designer->FInspectorForm->CellInspector;
    const int row = inspector->GetProps()->IndexOf(u"Cursor");
    ASSERT_GE(row, 0);
    inspector->SetItemIndex(row);
    // The first ComboBtnClick opens the Cursor row's list, and the one at the end closes it.
    inspector->ComboBtnClick(nullptr);
    TPopupListBox* list = inspector->GetPopupList();
    ASSERT_TRUE(list->GetVisible());
    EXPECT_EQ(list->GetItemHeight(), 32);
    // With top index 0, entry n starts 32*n pixels down, so the third entry is at 64.
    list->SetTopIndex(0);
    TBitmap shot(list->GetWidth(), list->GetHeight());
    list->PaintTo(shot.Canvas(), 0, 0);
    // The third entry's picture (the first is the chosen one, drawn
    // inverted), somewhere within the list's frame.
    auto picture = LoadPackageBitmap(u"CRARROW");
    const auto matchesAt = [&](int dx, int dy) {
        for (int y = 0; y < picture->GetHeight(); ++y)
            for (int x = 0; x < picture->GetWidth(); ++x)
                if (picture->GetPixels(x, y) == clBlack && shot.Canvas()->GetPixel(dx + x, dy + y) != clBlack)
                    return false;
        return true;
    };
    bool found = false;
    for (int frame = 0; frame <= 3 && !found; ++frame)
        found = matchesAt(frame + 1, frame + 2 * 32 + (32 - picture->GetHeight()) / 2);
    EXPECT_TRUE(found);
    inspector->ComboBtnClick(nullptr);
}

TEST_F(DesignFormatBarTest, OtherRowsAndBadIndexesDrawNothing) {
    struct Case {
        const char16_t* row;
        int index;
    };
    // Cases: a row with no pictures; a Cursor index one past 22, the last valid one; a negative
    // index; and an empty row name.
    const Case cases[] = {{u"HorAlignment", 0}, {u"Cursor", 23}, {u"BrushStyle", -1}, {u"", 0}};
    for (const Case& c : cases) {
        TBitmap list(60, 30);
        list.Canvas()->GetBrush()->SetColor(clYellow);
        list.Canvas()->FillRect(TRect{0, 0, 60, 30});
        TRect item{0, 0, 60, 30};
        int drawWidth = 7;
        designer->OnDrawItem(nullptr, list.Canvas(), c.row, nullptr, c.index, false, item, drawWidth);
        // drawWidth must keep its 7 and no pixel may leave the yellow fill, so nothing was drawn.
        EXPECT_EQ(drawWidth, 7) << Utf16ToUtf8(c.row);
        int painted = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x) painted += list.GetPixels(x, y) != clYellow;
        EXPECT_EQ(painted, 0) << Utf16ToUtf8(c.row);
    }
}

}  // namespace
}  // namespace kiv
