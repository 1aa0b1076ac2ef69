// Paragraphs wider than a layout can measure in its units, in the in-place
// editor of a rich-text cell (F2) and in the rich edit control: a line of
// 3,000,000 characters without word wrap shows letters at the caret after
// End and at the start after Home, and the cell keeps the whole text
// through Esc and through a typed letter; a wrapped paragraph of 500,000
// characters of words wraps into thousands of lines, five times as many as
// its first fifth wraps into.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "content/KivRichEdit.h"
#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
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

// Text as an RTF document of one paragraph: characters past ASCII as \u.
std::string paragraphRtf(const WideString& Text) {
    std::string rtf = "{\\rtf1\\ansi ";
    rtf.reserve(Text.size() + 64);
    for (const char16_t ch : Text) {
        if (ch == u'\\' || ch == u'{' || ch == u'}') rtf += '\\';
        if (ch < 0x80)
            rtf += static_cast<char>(ch);
        else
            rtf += "\\u" + std::to_string(static_cast<int>(ch)) + "?";
    }
    return rtf + "}";
}

// "lorem ipsum dolor sit amet " repeated and cut to Length characters.
WideString loremOf(size_t Length) {
    static const WideString words = u"lorem ipsum dolor sit amet ";
    WideString text;
    text.reserve(Length);
    while (text.size() < Length) text += words;
    text.resize(Length);
    return text;
}

// A window as it shows, rendered once (painted first), read in areas of
// window coordinates clipped to it.
class TShownWindow {
public:
    explicit TShownWindow(HWND Window) {
        UpdateWindow(Window);
        FImage = RenderWindow(Window);
        cairo_surface_flush(FImage.get());
    }
    // Pixels that are not white (letters, the caret) and white ones.
    struct TCount {
        int Ink = 0, White = 0;
    };
    TCount count(const TRect& Area) const {
        TCount n;
        for (int y = std::max(0, Area.Top); y < std::min(height(), Area.Bottom); ++y)
            for (int x = std::max(0, Area.Left); x < std::min(width(), Area.Right); ++x)
                (pixel(x, y) == 0xFFFFFFu ? n.White : n.Ink)++;
        return n;
    }
    // Rows of text in Area: runs of pixel rows holding ink.
    int inkedRows(const TRect& Area) const {
        int rows = 0;
        bool inRow = false;
        for (int y = Area.Top; y < Area.Bottom; ++y) {
            const bool inked = count(TRect{Area.Left, y, Area.Right, y + 1}).Ink > 0;
            if (inked && !inRow) ++rows;
            inRow = inked;
        }
        return rows;
    }

private:
    int width() const { return cairo_image_surface_get_width(FImage.get()); }
    int height() const { return cairo_image_surface_get_height(FImage.get()); }
    std::uint32_t pixel(int X, int Y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(FImage.get()) + Y * cairo_image_surface_get_stride(FImage.get());
        return *reinterpret_cast<const std::uint32_t*>(row + X * 4) & 0xFFFFFFu;
    }
    SurfacePtr FImage;
};

class RichLongParagraphTest : public test::RichEditorGridTest {
protected:
    void shapeGrid() override {
        RichEditorGridTest::shapeGrid();
        grid->SetColWidth(1, 240);
        grid->SetRowHeight(1, 120);
    }
    void loadCell(const WideString& Text, bool Wrap) {
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetCellType(ctRichEdit);
        cell->SetWordWrap(Wrap);
        const std::string rtf = paragraphRtf(Text);
        TMemoryStream s;
        s.Write(rtf.data(), static_cast<Int64>(rtf.size()));
        s.SetPosition(0);
        cell->LoadRichTextFromStream(&s);
    }
    // The caret inside the window's client area with letters beside it
    // (left of it alone, or within 40 pixels on either side: the start of
    // a right-to-left line lies at its right); the caret.
    static TPoint expectLettersAtCaret(HWND h, const char* Where, bool LeftOnly) {
        const TPoint at = caret();
        const TRect view = client(h);
        EXPECT_GE(at.X, 0) << Where << ": the caret inside the view";
        EXPECT_LT(at.X, view.Width()) << Where;
        EXPECT_GE(at.Y, 0) << Where;
        EXPECT_LE(at.Y + 12, view.Height()) << Where;
        const TShownWindow shown(h);
        TShownWindow::TCount n = shown.count(TRect{at.X - 40, at.Y + 2, at.X - 1, at.Y + 12});
        if (!LeftOnly) {
            const TShownWindow::TCount right = shown.count(TRect{at.X + 2, at.Y + 2, at.X + 40, at.Y + 12});
            n.Ink += right.Ink;
            n.White += right.White;
        }
        EXPECT_GT(n.Ink, 20) << Where << ": letters beside the caret";
        EXPECT_GT(n.White, 20) << Where;
        return at;
    }
    static TRect client(HWND h) {
        TRect c;
        GetClientRect(h, c);
        return c;
    }
};

const WideString kHebrewWord = u"\u05E9\u05DC\u05D5\u05DD ";

// A line wider than a layout measures (no word wrap) and a paragraph whose
// wrapped lines add up to more than that (word wrap), each left to right and
// with a Hebrew word in front.  The key to the text's end leaves the caret
// inside the editor with letters left of it; Left from there and the keys
// back to the start show letters at the caret; Esc leaves the cell's text
// as it was and a letter typed at the end is kept with the whole text.  The
// wrapped paragraph wraps into thousands of lines, five times as many as its
// first fifth, with text on several rows at once.
TEST_F(RichLongParagraphTest, AParagraphTooWideToMeasureShowsLettersAtTheCaretAndKeepsItsText) {
    const WideString xs = WideString(3000000, u'x') + u" THE END";
    struct Case {
        const char* Name;
        WideString Text;
        bool Wrap;
    };
    const Case cases[] = {
        {"a line without wrap", xs, false},
        {"a line without wrap after a Hebrew word", kHebrewWord + xs, false},
        {"wrapped words", loremOf(500000), true},
        {"wrapped words after a Hebrew word", kHebrewWord + loremOf(500000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int size = static_cast<int>(c.Text.size());
        // End goes to the end of the line; wrapped, Ctrl+End to the end of the text.
        const TShiftState toTextEnd = c.Wrap ? ssCtrl : TShiftState();
        // A grid of its own: its editor starts afresh.
        ASSERT_NO_FATAL_FAILURE(freshGrid());
        loadCell(c.Text, c.Wrap);
        TInplaceRichEdit* e = open();
        ASSERT_NE(e, nullptr);
        const HWND h = e->GetHandle();
        int lines = 0;
        if (c.Wrap) {
            lines = static_cast<int>(SendMessage(h, EM_GETLINECOUNT, 0, 0));
            EXPECT_GT(lines, 1000) << "the paragraph wraps";
            EXPECT_GE(TShownWindow(h).inkedRows(client(h)), 3) << "text on several rows";
        }

        TestInput::KeyPress(VK_END, toTextEnd);
        EXPECT_EQ(e->GetSelStart(), size);
        const TPoint end = expectLettersAtCaret(h, "at the end", true);
        if (c.Wrap) {
            EXPECT_GE(end.Y, client(h).Height() / 2) << "the last line near the bottom of the view";
        }
        // One character back, onto the last letter: the view follows the caret.
        TestInput::KeyPress(VK_LEFT);
        EXPECT_EQ(e->GetSelStart(), size - 1);
        expectLettersAtCaret(h, "on the last letter", false);
        if (!c.Wrap) {
            // Home goes to the start of the line the caret is on.
            TestInput::KeyPress(VK_HOME);
            const int line = static_cast<int>(SendMessage(h, EM_LINEFROMCHAR, e->GetSelStart(), 0));
            EXPECT_EQ(e->GetSelStart(), static_cast<int>(SendMessage(h, EM_LINEINDEX, line, 0)));
            expectLettersAtCaret(h, "at the line's start", false);
        }
        TestInput::KeyPress(VK_HOME, ssCtrl);
        EXPECT_EQ(e->GetSelStart(), 0);
        expectLettersAtCaret(h, "at the start", false);

        TestInput::KeyPress(VK_ESCAPE);
        ASSERT_FALSE(grid->GetEditorMode());
        if (!c.Wrap) {
            e = open();
            ASSERT_NE(e, nullptr);
            EXPECT_TRUE(e->GetText() == c.Text) << "Esc left the cell's text as it was";
            TestInput::KeyPress(VK_END);
            TestInput::TypeText(u"Q");
            TestInput::KeyPress(VK_TAB);
            ASSERT_FALSE(grid->GetEditorMode());
            const WideString kept = grid->Cells(1, 1)->GetText();
            EXPECT_EQ(static_cast<int>(kept.size()), size + 1);
            EXPECT_TRUE(kept == c.Text + u"Q") << "the whole text with the letter at its end";
        } else {
            // The first fifth wraps into a fifth as many lines.
            loadCell(c.Text.substr(0, c.Text.size() / 5), true);
            e = open();
            ASSERT_NE(e, nullptr);
            const int fifth = static_cast<int>(SendMessage(e->GetHandle(), EM_GETLINECOUNT, 0, 0));
            EXPECT_GT(lines, fifth * 48 / 10) << fifth << " lines in the first fifth";
            EXPECT_LT(lines, fifth * 52 / 10) << fifth << " lines in the first fifth";
            TestInput::KeyPress(VK_ESCAPE);
        }
    }
}

// The rich edit control without word wrap, holding the same line: End
// leaves the caret inside it with letters left of it.
TEST_F(RichLongParagraphTest, TheRichEditControlShowsLettersLeftOfTheCaretAtTheEndOfAHugeLine) {
    const WideString text = WideString(3000000, u'x') + u" THE END";
    auto* edit = new TKivRichEdit(form.get());  // the form frees it
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 300, 100);
    edit->SetWordWrap(false);
    edit->SetText(text);
    edit->SetFocus();
    TestInput::Pump();
    // The caret starts at the text's start: Ctrl+End to the last line (a line
    // this long may show continued on following lines), End there.
    TestInput::KeyPress(VK_END, ssCtrl);
    TestInput::KeyPress(VK_END);
    EXPECT_EQ(edit->GetSelStart(), static_cast<int>(text.size()));
    expectLettersAtCaret(edit->GetHandle(), "at the end", true);
}

}  // namespace
}  // namespace kiv
