// Keys in the in-place editor of a rich-text cell (F2) that meet the text's
// format and its wrapped lines: Enter goes on in the cell text's format, not
// in the format of the paragraph mark it splits; End on a line wrapped
// without spaces leaves the caret at that line's end; after typing, Return,
// BackSpace, Delete, a paste, an undo and format changes the editor shows what
// a fresh layout of the edited document shows.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Streams.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "platform/windows/Window.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/grid/RichEditorGridTest.h"

namespace kiv {
namespace {

// The caret() helper these tests call comes from the shared rich-editor grid fixture.
class RichCellEditorKeysTest : public test::RichEditorGridTest {
protected:
    // F2 on cell (1, 1) holding the RTF, in a column of the given width.
    TInplaceRichEdit* editRich(const std::string& Rtf, int Width) {
        // Opens rich-text editing on cell (1, 1): sets the given width and a row height of 60,
        // turns word wrap on, loads the text from the RTF bytes, then presses F2 on the focused
        // cell. Records a failure if editing did not start, and returns the grid's rich editor.
        grid->SetColWidth(1, Width);
        grid->SetRowHeight(1, 60);
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetCellType(ctRichEdit);
        cell->SetWordWrap(true);
        TMemoryStream s;
        s.Write(Rtf.data(), static_cast<Int64>(Rtf.size()));
        // Writing leaves the stream at its end, so it is rewound before the cell loads from it.
        s.SetPosition(0);
        cell->LoadRichTextFromStream(&s);
        grid->SetFocus();
        // Messages are pumped so that focus has arrived before the cell is chosen and F2 is
        // pressed.
        TestInput::Pump();
        grid->SetFocusCell(1, 1);
        TestInput::KeyPress(VK_F2);
        EXPECT_TRUE(grid->GetEditorMode());
        return grid->GetRichEdit();
    }
};

TEST_F(RichCellEditorKeysTest, EnterAtTheEndGoesOnInTheCellTextsFormat) {
    // Arial, fs20 (20 half points, i.e. size 10), bold, and colour-table entry 1 (red): the format
    // the new paragraph must carry.
    TInplaceRichEdit* e = editRich(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}{\\f0\\fs20\\b\\cf1 cell "
        "text}}",
        150);
    ASSERT_NE(e, nullptr);
    // Ctrl+End puts the caret after the last character, so Return adds a new paragraph after the
    // cell text.
    TestInput::KeyPress(VK_END, ssCtrl);
    TestInput::KeyPress(VK_RETURN);
    TestInput::TypeText(u"Q");
    // For "cell text", the text reads "cell text\r\nQ", so Q is at index 11 there but at position
    // 10 in the editor.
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

// Thirty copies of one CJK character, with no space to break at, must wrap mid-run in a 90-pixel
// column.
TEST_F(RichCellEditorKeysTest, EndStaysOnAChineseLineWrappedWithoutSpaces) {
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 30; ++i) rtf += "\\u20013?";  // 中
    rtf += "}";
    TInplaceRichEdit* e = editRich(rtf, 90);
    ASSERT_NE(e, nullptr);
    const HWND h = e->GetHandle();
    ASSERT_GE(SendMessage(h, EM_GETLINECOUNT, 0, 0), 2);
    // The character index where the second wrapped line begins.
    const int secondLine = static_cast<int>(SendMessage(h, EM_LINEINDEX, 1, 0));
    TestInput::KeyPress(VK_HOME, ssCtrl);
    const TPoint home = caret();
    // End gives the selection start that index, which the first line's end and the second line's
    // start share, yet the caret must be drawn on the first line.
    TestInput::KeyPress(VK_END);
    EXPECT_EQ(e->GetSelStart(), secondLine);
    EXPECT_EQ(caret().Y, home.Y) << "the caret stays on the first line";
    EXPECT_GT(caret().X, home.X + 30) << "at its end";
    // Shift+Home from there selects back to position 0, which is exactly the first line's
    // characters.
    TestInput::KeyPress(VK_HOME, ssShift);
    EXPECT_EQ(e->GetSelStart(), 0);
    EXPECT_EQ(e->GetSelLength(), secondLine) << "Shift+Home selects the first line";
}

TEST_F(RichCellEditorKeysTest, EditsShowAsAFreshLayoutOfTheEditedDocument) {
    // The editor lays out again only the paragraphs a key changed.  After
    // each sequence of keys, the editor's pixels and caret are those it shows
    // once the edited document is laid out afresh (a change of width and
    // back drops every paragraph's layout), and the cell keeps the whole text.
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 ";
    for (int i = 0; i < 60; ++i) {
        rtf += "line " + std::to_string(i);
        if (i % 4 == 0) rtf += " {\\b bold} {\\cf1 red}";
        if (i % 5 == 2) rtf += "\\tab tabbed\\tab " + std::to_string(i * 3);
        if (i % 9 == 4) rtf += " with words enough to wrap onto another line";
        rtf += "\\par ";
    }
    rtf += "end}";
    std::u16string table;
    // Three hundred tab-separated lines for the clipboard, each with one letter cycling through
    // a..z.
    for (int i = 0; i < 300; ++i)
        table += u"pasted line\t" + std::u16string(1, char16_t(u'a' + i % 26)) + u"\r\n";
    // Presses Ctrl+Home, then the given number of Down keys, so each case starts its keys from a
    // known line.
    const auto down = [](int Lines) {
        TestInput::KeyPress(VK_HOME, ssCtrl);
        for (int i = 0; i < Lines; ++i) TestInput::KeyPress(VK_DOWN);
    };
    struct Case {
        const char* Name;
        std::function<void(TInplaceRichEdit*)> Keys;
        // How many times "pasted line" must appear in the final text: 300 after the paste, and 0
        // when the paste is undone or never made.
        size_t PastedLines = 0;
    };
    const Case cases[] = {
        {"typing in the middle",
         [&](TInplaceRichEdit*) {
             down(20);
             TestInput::KeyPress(VK_END);
             TestInput::TypeText(u" typed words that wrap the line");
         }},
        {"Return splitting a paragraph",
         [&](TInplaceRichEdit*) {
             down(20);
             for (int i = 0; i < 3; ++i) TestInput::KeyPress(VK_RIGHT);
             TestInput::KeyPress(VK_RETURN);
             TestInput::KeyPress(VK_RETURN);
         }},
        {"BackSpace joining two paragraphs",
         [&](TInplaceRichEdit*) {
             down(20);
             TestInput::KeyPress(VK_HOME);
             TestInput::KeyPress(VK_BACK);
         }},
        {"Delete joining two paragraphs",
         [&](TInplaceRichEdit*) {
             down(20);
             TestInput::KeyPress(VK_END);
             TestInput::KeyPress(VK_DELETE);
             TestInput::KeyPress(VK_LEFT);
         }},
        {"a paste of many lines",
         [&](TInplaceRichEdit*) {
             down(10);
             Clipboard().SetAsText(table);
             TestInput::KeyPress('V', ssCtrl);
         },
         300},
        {"a paste undone",
         [&](TInplaceRichEdit*) {
             down(10);
             Clipboard().SetAsText(table);
             TestInput::KeyPress('V', ssCtrl);
             TestInput::KeyPress('Z', ssCtrl);
         }},
        {"a selection over paragraphs typed over",
         [&](TInplaceRichEdit*) {
             down(5);
             for (int i = 0; i < 4; ++i) TestInput::KeyPress(VK_DOWN, ssShift);
             TestInput::TypeText(u"z");
         }},
        {"paragraphs made bold and larger",
         [&](TInplaceRichEdit* e) {
             down(15);
             for (int i = 0; i < 3; ++i) TestInput::KeyPress(VK_DOWN, ssShift);
             e->GetSelAttributes()->SetStyle(fsBold);
             e->GetSelAttributes()->SetSize(14);
             TestInput::KeyPress(VK_RIGHT);
             TestInput::TypeText(u"q");
         }},
    };
    // Paints the window, renders it to a cairo image surface and returns its raw bytes (stride
    // times height), so two renderings can be compared byte for byte.
    const auto shown = [](HWND h) {
        UpdateWindow(h);
        SurfacePtr image = RenderWindow(h);
        // Flushed so that any pending drawing is in the buffer before its bytes are read.
        cairo_surface_flush(image.get());
        const unsigned char* data = cairo_image_surface_get_data(image.get());
        return std::string(reinterpret_cast<const char*>(data),
                           static_cast<size_t>(cairo_image_surface_get_stride(image.get())) *
                               static_cast<size_t>(cairo_image_surface_get_height(image.get())));
    };
    for (const Case& c : cases) {
        // editRich reloads the original RTF, so every case starts from the same document whatever
        // the case before it did.
        TInplaceRichEdit* e = editRich(rtf, 200);
        ASSERT_NE(e, nullptr) << c.Name;
        // A taller row, set after opening, gives the editor room for several lines.
        grid->SetRowHeight(1, 150);
        c.Keys(e);
        const HWND h = e->GetHandle();
        const std::string edited = shown(h);
        const TPoint caretEdited = caret();
        TPoint scroll;
        SendMessage(h, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
        const int selStart = e->GetSelStart(), selLength = e->GetSelLength();
        // Scroll position, selection and text are saved so they can be restored after the
        // relayout, leaving layout as the only possible difference.
        const WideString text = e->GetText();

        TRect r;
        // The window rectangle is in screen coordinates; it is mapped into the grid's client
        // coordinates because SetWindowPos places a child window in its parent's coordinates.
        GetWindowRect(h, r);
        MapWindowPoints(nullptr, grid->GetHandle(), r);
        SetWindowPos(h, nullptr, r.Left, r.Top, r.Width() - 40, r.Height(), SWP_NOZORDER);
        SetWindowPos(h, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER);
        SendMessage(h, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
        e->SetSelection(selStart, selStart + selLength, false);
        // Compared through EXPECT_TRUE so a mismatch reports the case name rather than printing
        // the whole pixel buffer.
        EXPECT_TRUE(shown(h) == edited) << c.Name << ": the pixels of a fresh layout";
        EXPECT_EQ(caret(), caretEdited) << c.Name;
        EXPECT_EQ(e->GetText(), text) << c.Name;

        size_t pasted = 0;
        // Each search starts one character past the last hit, so every occurrence is counted.
        for (size_t at = text.find(u"pasted line"); at != WideString::npos;
             at = text.find(u"pasted line", at + 1))
            ++pasted;
        EXPECT_EQ(pasted, c.PastedLines) << c.Name;

        // Tab leaves the editor, which must store the edited text in the cell. F2 then reopens the
        // editor from the cell, and Escape closes it before the next case.
        TestInput::KeyPress(VK_TAB);
        ASSERT_FALSE(grid->GetEditorMode()) << c.Name;
        grid->SetFocusCell(1, 1);
        TestInput::KeyPress(VK_F2);
        ASSERT_TRUE(grid->GetEditorMode()) << c.Name;
        EXPECT_EQ(grid->GetRichEdit()->GetText(), text) << c.Name << ": the cell keeps the whole text";
        TestInput::KeyPress(VK_ESCAPE);
        grid->SetFocusCell(1, 1);
    }
}

}  // namespace
}  // namespace kiv
