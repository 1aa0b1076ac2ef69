// Keys in the in-place editor of a rich-text cell (F2) that meet the text's
// format and its wrapped lines: Enter goes on in the cell text's format, not
// in the format of the paragraph mark it splits; End on a line wrapped
// without spaces leaves the caret at that line's end.
#include <gtest/gtest.h>

#include <string>

#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "platform/core/Streams.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class RichCellEditorKeysTest : public test::GridTest<> {
protected:
    RichCellEditorKeysTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 560, 360);
        grid->SetGridType(gtExcel);
        grid->SetRows(4);
        grid->SetCols(4);
        TKivGridOptions o = grid->GetOptions();
        grid->SetOptions(o.Include(kgoEditing).Exclude(kgoAutoNextRowCol));
    }
    // F2 on cell (1, 1) holding the RTF, in a column of the given width.
    TInplaceRichEdit* editRich(const std::string& Rtf, int Width) {
        grid->SetColWidth(1, Width);
        grid->SetRowHeight(1, 60);
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetCellType(ctRichEdit);
        cell->SetWordWrap(true);
        TMemoryStream s;
        s.Write(Rtf.data(), static_cast<Int64>(Rtf.size()));
        s.SetPosition(0);
        cell->LoadRichTextFromStream(&s);
        grid->SetFocus();
        TestInput::Pump();
        grid->SetFocusCell(1, 1);
        TestInput::KeyPress(VK_F2);
        EXPECT_TRUE(grid->GetEditorMode());
        return grid->GetRichEdit();
    }
    static TPoint caret() {
        TPoint p;
        GetCaretPos(p);
        return p;
    }
};

TEST_F(RichCellEditorKeysTest, EnterAtTheEndGoesOnInTheCellTextsFormat) {
    TInplaceRichEdit* e = editRich(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}{\\f0\\fs20\\b\\cf1 cell "
        "text}}",
        150);
    ASSERT_NE(e, nullptr);
    TestInput::KeyPress(VK_END, ssCtrl);
    TestInput::KeyPress(VK_RETURN);
    TestInput::TypeText(u"Q");
    const int typed = static_cast<int>(e->GetText().find(u'Q'));
    ASSERT_GT(typed, 0);
    // Positions count one character between paragraphs; the text joins them with CR LF.
    e->SetSelection(typed - 1, typed, false);
    ASSERT_EQ(e->GetSelText(), u"Q");
    TKivTextAttributes* a = e->GetSelAttributes();
    EXPECT_EQ(a->GetName(), u"Arial");
    EXPECT_EQ(a->GetSize(), 10);
    EXPECT_TRUE(a->GetStyle() & fsBold);
    EXPECT_EQ(a->GetColor(), clRed);
}

TEST_F(RichCellEditorKeysTest, EndStaysOnAChineseLineWrappedWithoutSpaces) {
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 30; ++i) rtf += "\\u20013?";  // 中
    rtf += "}";
    TInplaceRichEdit* e = editRich(rtf, 90);
    ASSERT_NE(e, nullptr);
    const HWND h = e->GetHandle();
    ASSERT_GE(SendMessage(h, EM_GETLINECOUNT, 0, 0), 2);
    const int secondLine = static_cast<int>(SendMessage(h, EM_LINEINDEX, 1, 0));
    TestInput::KeyPress(VK_HOME, ssCtrl);
    const TPoint home = caret();
    TestInput::KeyPress(VK_END);
    EXPECT_EQ(e->GetSelStart(), secondLine);
    EXPECT_EQ(caret().Y, home.Y) << "the caret stays on the first line";
    EXPECT_GT(caret().X, home.X + 30) << "at its end";
    TestInput::KeyPress(VK_HOME, ssShift);
    EXPECT_EQ(e->GetSelStart(), 0);
    EXPECT_EQ(e->GetSelLength(), secondLine) << "Shift+Home selects the first line";
}

}  // namespace
}  // namespace kiv
