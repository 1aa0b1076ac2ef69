// The in-place editor of rich-text cells (F2) as it scrolls: a cell without
// word wrap shows its line whole in a row of normal height and follows the
// caret sideways with a working bar once the text passes the right edge; a
// wrapped cell with many lines gets its vertical bar; formatting in the
// editor is undone by Ctrl+Z, or by the popup menu the Menu key opens,
// before the typing.
#include <gtest/gtest.h>

#include <string>

#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "platform/controls/Menus.h"
#include "platform/core/Streams.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// A 600 by 400 form hosts the grid.
class RichCellEditorScrollTest : public test::GridTest<> {
protected:
    RichCellEditorScrollTest() : GridTest(test::GridHost::Form, 600, 400) {}
    // An Excel grid of 6 × 6 cells, with editing on and automatic moving to the next row or column
    // turned off.
    void shapeGrid() override {
        grid->SetBounds(0, 0, 560, 360);
        grid->SetGridType(gtExcel);
        grid->SetRows(6);
        grid->SetCols(6);
        TKivGridOptions o = grid->GetOptions();
        grid->SetOptions(o.Include(kgoEditing).Exclude(kgoAutoNextRowCol));
    }
    // The popup service keeps its chooser and records across tests, so it is reset after each one.
    void TearDown() override {
        PopupMenuService::Reset();
        GridTest::TearDown();
    }
    void SetUp() override {
        GridTest::SetUp();
        // Column 1 is 150 wide in every test, and focus plus a pump come before any F2.
        grid->SetColWidth(1, 150);
        grid->SetFocus();
        TestInput::Pump();
    }
    // Makes cell (1, 1) rich text with the given wrap setting and loads the RTF, rewinding the
    // stream after writing so that the load reads from the start.
    TCellInfo* richCell(const std::string& Rtf, bool Wrap) {
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetCellType(ctRichEdit);
        cell->SetWordWrap(Wrap);
        TMemoryStream s;
        s.Write(Rtf.data(), static_cast<Int64>(Rtf.size()));
        s.SetPosition(0);
        cell->LoadRichTextFromStream(&s);
        return cell;
    }
    // Presses F2 on the focused cell (1, 1), records a failure if editing did not start, and
    // returns the grid's rich editor.
    TInplaceRichEdit* edit() {
        grid->SetFocusCell(1, 1);
        TestInput::KeyPress(VK_F2);
        EXPECT_TRUE(grid->GetEditorMode());
        return grid->GetRichEdit();
    }
    static TRect client(TInplaceRichEdit* e) {
        TRect c;
        GetClientRect(e->GetHandle(), c);
        return c;
    }
    // The view's horizontal offset, kept with or without a bar.
    static int viewLeft(HWND h) {
        TPoint scroll;
        SendMessage(h, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
        return scroll.X;
    }
    // The caret position in the editor's client coordinates, as GetCaretPos reports it.
    static TPoint caret() {
        TPoint p;
        GetCaretPos(p);
        return p;
    }
};

TEST_F(RichCellEditorScrollTest, UnwrappedCellShowsItsLineAndFollowsTheCaretSideways) {
    struct Case {
        const char* name;
        int rowHeight;
        bool barFits;
    };
    // At 24 pixels a horizontal bar would leave no room for the line; at 70 the bar fits below it.
    const Case cases[] = {
        {"a row of normal height", 24, false},
        {"a tall row", 70, true},
    };
    for (const Case& c : cases) {
        grid->SetRowHeight(1, c.rowHeight);
        richCell("{\\rtf1 ab}", false);
        TInplaceRichEdit* e = edit();
        ASSERT_NE(e, nullptr) << c.name;
        const HWND h = e->GetHandle();
        EXPECT_FALSE(IsScrollBarVisible(h, SB_HORZ)) << c.name << ": the short line fits";
        EXPECT_FALSE(IsScrollBarVisible(h, SB_VERT)) << c.name;
        const TPoint first = e->GetCharPos(0);
        EXPECT_GE(first.Y, 0) << c.name;
        // The first character's top plus 12 pixels must lie inside the client height.
        EXPECT_LE(first.Y + 12, client(e).Height()) << c.name << ": the line shows whole";

        TestInput::KeyPress(VK_END);
        TestInput::TypeText(u" typed on and on well past the right edge of the cell");
        EXPECT_LT(caret().X, client(e).Width()) << c.name << ": the caret is followed";
        // In a row too short for a bar, the view scrolls right without one and Home brings it back
        // to offset 0. Escape ends the editing before the next case.
        if (!c.barFits) {
            // A bar would cover the line: the view follows the caret alone.
            EXPECT_FALSE(IsScrollBarVisible(h, SB_HORZ)) << c.name;
            EXPECT_LE(e->GetCharPos(0).Y + 12, client(e).Height()) << c.name << ": the line still shows whole";
            EXPECT_GT(viewLeft(h), 0) << c.name;
            TestInput::KeyPress(VK_HOME);
            EXPECT_EQ(viewLeft(h), 0) << c.name;
            TestInput::KeyPress(VK_ESCAPE);
            continue;
        }
        EXPECT_TRUE(IsScrollBarVisible(h, SB_HORZ)) << c.name;
        TScrollBarParts parts;
        ASSERT_TRUE(GetScrollBarParts(h, SB_HORZ, parts)) << c.name;
        EXPECT_FALSE(parts.Thumb.IsEmpty()) << c.name;
        EXPECT_GE(caret().X, 0) << c.name;
        EXPECT_LT(caret().X, client(e).Width()) << c.name << ": the caret is followed";
        // The bar's position is past 0 once the caret has been followed, and a click on its left
        // arrow must lower it.
        const int pos = GetScrollPos(h, SB_HORZ);
        EXPECT_GT(pos, 0) << c.name;
        ASSERT_TRUE(TestInput::ClickScrollBar(h, SB_HORZ, SB_LINEUP)) << c.name;
        EXPECT_LT(GetScrollPos(h, SB_HORZ), pos) << c.name << ": the arrow scrolls";
        TestInput::KeyPress(VK_ESCAPE);
        EXPECT_FALSE(grid->GetEditorMode()) << c.name;
    }
}

TEST_F(RichCellEditorScrollTest, WrappedCellWithManyLinesHasAVerticalBar) {
    grid->SetRowHeight(1, 70);
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 1500; ++i) rtf += "line " + std::to_string(i) + "\\par ";
    rtf += "end}";
    richCell(rtf, true);
    TInplaceRichEdit* e = edit();
    ASSERT_NE(e, nullptr);
    const HWND h = e->GetHandle();
    EXPECT_TRUE(IsScrollBarVisible(h, SB_VERT));
    EXPECT_FALSE(IsScrollBarVisible(h, SB_HORZ));
    int lo = 0, hi = 0;
    GetScrollRange(h, SB_VERT, lo, hi);
    // At least 10 units of range per paragraph.
    EXPECT_GT(hi, 1500 * 10) << "the range is the text's height";
    // The view has scrolled to keep the caret at the end of the text in sight, and Ctrl+Home
    // returns the bar to 0.
    EXPECT_GT(GetScrollPos(h, SB_VERT), 0) << "the caret at the end is in view";
    TestInput::KeyPress(VK_HOME, ssCtrl);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
}

TEST_F(RichCellEditorScrollTest, CtrlZUndoesTheBoldBeforeTheTyping) {
    grid->SetRowHeight(1, 40);
    richCell("{\\rtf1 }", true);
    TInplaceRichEdit* e = edit();
    ASSERT_NE(e, nullptr);
    // Loading the cell's text leaves no undo step.
    EXPECT_EQ(SendMessage(e->GetHandle(), EM_CANUNDO, 0, 0), 0) << "nothing to undo on opening";
    TestInput::TypeText(u"alpha beta gamma");
    // Ctrl+Shift+Left selects the last word.
    TestInput::KeyPress(VK_LEFT, ssShift | ssCtrl);
    ASSERT_EQ(e->GetSelText(), u"gamma");
    e->GetSelAttributes()->SetStyle(fsBold);
    TestInput::KeyPress('Z', ssCtrl);
    EXPECT_EQ(e->GetText(), u"alpha beta gamma") << "the typing stays";
    // "alpha beta " is 11 characters long, so positions 11..16 select "gamma".
    e->SetSelection(11, 16, false);
    EXPECT_FALSE(e->GetSelAttributes()->GetStyle() & fsBold);
    EXPECT_TRUE(grid->GetEditorMode());

    // Redone, then undone from the menu the Menu key opens at the caret.
    TestInput::KeyPress('Y', ssCtrl);
    // Ctrl+Y has reapplied the bold.
    e->SetSelection(11, 16, false);
    ASSERT_TRUE(e->GetSelAttributes()->GetStyle() & fsBold);
    // The chooser takes the menu's first item, named undo here, when it is enabled, and otherwise
    // cancels the menu.
    PopupMenuService::SetChooser([](TPopupMenu* menu, TPoint) -> TMenuItem* {
        TMenuItem* undo = menu->GetItems()->GetItems(0);
        return undo->GetEnabled() ? undo : nullptr;
    });
    // The Menu key must open exactly one popup, the editor's own, at the caret converted to screen
    // coordinates.
    TestInput::KeyPress(VK_APPS);
    ASSERT_EQ(PopupMenuService::Records().size(), 1u);
    EXPECT_EQ(PopupMenuService::Records()[0].Menu, e->GetRichPopupMenu());
    TPoint at;
    GetCaretPos(at);
    EXPECT_EQ(PopupMenuService::Records()[0].Point, e->ClientToScreen(at));
    EXPECT_EQ(e->GetText(), u"alpha beta gamma");
    e->SetSelection(11, 16, false);
    EXPECT_FALSE(e->GetSelAttributes()->GetStyle() & fsBold) << "undone from the menu";
    EXPECT_TRUE(grid->GetEditorMode());
}

}  // namespace
}  // namespace kiv
