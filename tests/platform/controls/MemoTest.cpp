// TMemo: Lines over the text, word wrapping and the line messages, Enter,
// Tab, Up and Down, scrolling, alignment, and the rule that WM_SETTEXT on a
// multi-line edit sends no EN_CHANGE.
#include <cmath>

#include "EditTestUtil.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/ScrollBar.h"

namespace kiv::test {
namespace {

struct WrapCase {
    const char* name;
    const char16_t* text;
    double width;  // every character advances 1, a tab to the next multiple of 4
    std::vector<int> starts;
};

TEST(WrapParagraphTest, BreaksAfterSpacesAndInsideLongWords) {
    const WrapCase cases[] = {
        {"fits", u"abc def", 10, {0}},
        {"breaks after the space", u"abc def", 5, {0, 4}},
        {"spaces hang past the width", u"abc   def", 3, {0, 6}},
        {"a word wider than the line breaks inside", u"abcdefgh", 3, {0, 3, 6}},
        {"CJK breaks between characters", u"\u4e00\u4e01\u4e02\u4e03", 2, {0, 2}},
        {"tab stops count", u"a\tbc d", 6, {0, 5}},
        {"empty", u"", 5, {0}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string_view text(c.text);
        auto advance = [&](int i, double x) {
            return text[static_cast<size_t>(i)] == u'\t' ? (std::floor(x / 4) + 1) * 4 - x : 1.0;
        };
        EXPECT_EQ(WrapParagraph(text, c.width, advance), c.starts);
    }
}

class MemoTest : public EditTestBase {
protected:
    TMemo* MakeMemo(const WideString& text = u"", int w = 200, int h = 100) {
        TMemo* m = Make<TMemo>(10, 10, w, h, text);
        return m;
    }
    static LRESULT Msg(TWinControl* c, UINT msg, WPARAM w = 0, LPARAM l = 0) {
        return SendMessage(c->GetHandle(), msg, w, l);
    }
};

struct LinesCase {
    const char* name;
    const char16_t* text;
    std::vector<WideString> lines;
};

TEST_F(MemoTest, LinesSplitTheTextAtLineBreaks) {
    const LinesCase cases[] = {
        {"empty", u"", {}},
        {"one line", u"abc", {u"abc"}},
        {"CR LF", u"a\r\nb", {u"a", u"b"}},
        {"a final break makes no line", u"a\r\nb\r\n", {u"a", u"b"}},
        {"empty lines between", u"a\r\n\r\nb", {u"a", u"", u"b"}},
        {"lone LF and CR break too", u"a\nb\rc", {u"a", u"b", u"c"}},
        {"only a break", u"\r\n", {u""}},
    };
    TMemo* m = MakeMemo();
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        m->SetText(c.text);
        TStrings* lines = m->GetLines();
        ASSERT_EQ(lines->GetCount(), static_cast<int>(c.lines.size()));
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(lines->Get(static_cast<int>(i)), c.lines[i]);
    }
}

TEST_F(MemoTest, LinesEditTheText) {
    TMemo* m = MakeMemo();
    TStrings* lines = m->GetLines();
    lines->Add(u"one");
    lines->Add(u"three");
    lines->Insert(1, u"two");
    EXPECT_EQ(m->GetText(), u"one\r\ntwo\r\nthree\r\n");
    lines->Put(0, u"ONE");
    lines->Delete(2);
    EXPECT_EQ(m->GetText(), u"ONE\r\ntwo\r\n");
    EXPECT_EQ(lines->GetText(), u"ONE\r\ntwo\r\n");
    m->SetText(u"x");
    lines->Add(u"y");  // a last line without its break gets one first
    EXPECT_EQ(m->GetText(), u"x\r\ny\r\n");
    EXPECT_THROW(lines->Delete(5), EStringListError);
    lines->Clear();
    EXPECT_EQ(m->GetText(), u"");
}

TEST_F(MemoTest, LinesWorkBeforeTheWindowExists) {
    auto* m = new TMemo(form.get());
    m->GetLines()->Add(u"a");
    m->GetLines()->Add(u"b");
    EXPECT_FALSE(m->HandleAllocated());
    EXPECT_EQ(m->GetLines()->GetCount(), 2);
    EXPECT_EQ(m->GetLines()->Get(1), u"b");
    m->SetParent(form.get());
    m->SetBounds(0, 0, 100, 60);
    EXPECT_EQ(Msg(m, EM_GETLINECOUNT), 3);  // the empty line after the last break
    EXPECT_EQ(m->GetLines()->GetCount(), 2);
    EXPECT_EQ(GetWindowText(m->GetHandle()), u"a\r\nb\r\n");
}

// The paragraphs and display lines kept up to date edit by edit must be the
// ones a fresh load of the same text makes: random replacements (breaks of
// every kind among them) against a memo that is given the whole text anew.
TEST_F(MemoTest, EditedLayoutMatchesAFreshLayout) {
    TMemo* edited = MakeMemo(u"", 120, 80);
    TMemo* fresh = MakeMemo(u"", 120, 80);
    const char16_t* pieces[] = {u"a", u"word ", u"\r\n", u"\r", u"\n", u"longerwordthatwraps ",
                                u"",  u"x y z"};
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 300; ++step) {
        const int len = static_cast<int>(edited->GetText().size());
        const int a = static_cast<int>(next(static_cast<unsigned>(len + 1)));
        const int b = std::min(len, a + static_cast<int>(next(4)));
        SendMessage(edited->GetHandle(), EM_SETSEL, static_cast<WPARAM>(a), b);
        SendMessage(edited->GetHandle(), EM_REPLACESEL, 0, PtrToLParam(pieces[next(8)]));
        fresh->SetText(edited->GetText());
        const int lines = static_cast<int>(Msg(fresh, EM_GETLINECOUNT));
        ASSERT_EQ(Msg(edited, EM_GETLINECOUNT), lines) << "step " << step;
        for (int l = 0; l < lines; ++l)
            ASSERT_EQ(Msg(edited, EM_LINEINDEX, static_cast<WPARAM>(l)),
                      Msg(fresh, EM_LINEINDEX, static_cast<WPARAM>(l)))
                << "step " << step << " line " << l;
        ASSERT_EQ(edited->GetLines()->GetText(), fresh->GetLines()->GetText()) << "step " << step;
        ASSERT_EQ(Msg(edited, EM_LINEFROMCHAR, static_cast<WPARAM>(len / 2)),
                  Msg(fresh, EM_LINEFROMCHAR, static_cast<WPARAM>(len / 2)));
    }
}

TEST_F(MemoTest, SetTextIsSilentUserChangesNotify) {
    TMemo* m = MakeMemo();
    int changes = 0;
    m->OnChange = [&](TObject*) { ++changes; };
    m->SetText(u"first");
    SetWindowText(m->GetHandle(), u"second");
    EXPECT_EQ(changes, 0);
    TestInput::TypeText(u"x");
    EXPECT_EQ(changes, 1);
    Msg(m, EM_REPLACESEL, 0, PtrToLParam(u"y"));
    EXPECT_EQ(changes, 2);
}

TEST_F(MemoTest, EnterBreaksTheLineTabsOnlyWhenWanted) {
    TMemo* m = MakeMemo();
    TestInput::TypeText(u"ab");
    TestInput::KeyPress(VK_RETURN);
    TestInput::KeyPress(VK_TAB);
    TestInput::TypeText(u"c");
    EXPECT_EQ(m->GetText(), u"ab\r\nc");
    m->SetWantTabs(true);
    m->SetWantReturns(false);
    m->SetFocus();
    m->SetSelStart(static_cast<int>(m->GetText().size()));
    TestInput::KeyPress(VK_TAB);
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(m->GetText(), u"ab\r\nc\t");
    EXPECT_EQ(Msg(m, WM_GETDLGCODE) & DLGC_WANTTAB, DLGC_WANTTAB);
    EXPECT_EQ(Msg(m, WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
}

TEST_F(MemoTest, BackspaceTakesALineBreakWhole) {
    TMemo* m = MakeMemo(u"ab\r\ncd");
    m->SetSelStart(4);
    TestInput::KeyPress(VK_BACK);
    EXPECT_EQ(m->GetText(), u"abcd");
    TestInput::KeyPress(VK_RETURN);
    TestInput::KeyPress(VK_LEFT);
    EXPECT_EQ(m->GetSelStart(), 2);
    TestInput::KeyPress(VK_DELETE);
    EXPECT_EQ(m->GetText(), u"abcd");
}

TEST_F(MemoTest, WordWrapMakesDisplayLines) {
    // Each word is a few characters wide; 20 of them cannot fit in 100 pixels.
    WideString text;
    for (int i = 0; i < 20; ++i) text += u"word ";
    TMemo* m = MakeMemo(text + u"\r\nend", 100, 200);
    const int wrapped = static_cast<int>(Msg(m, EM_GETLINECOUNT));
    EXPECT_GT(wrapped, 3);
    EXPECT_EQ(m->GetLines()->GetCount(), 2);
    // Every display line starts at a word.
    for (int line = 1; line < wrapped - 1; ++line) {
        const int start = static_cast<int>(Msg(m, EM_LINEINDEX, static_cast<WPARAM>(line)));
        EXPECT_EQ(text.substr(static_cast<size_t>(start), 4), u"word") << "line " << line;
        EXPECT_EQ(text[static_cast<size_t>(start) - 1], u' ');
    }
    EXPECT_EQ(Msg(m, EM_LINEINDEX, static_cast<WPARAM>(wrapped - 1)), static_cast<LRESULT>(text.size() + 2));
    m->SetWordWrap(false);
    EXPECT_EQ(Msg(m, EM_GETLINECOUNT), 2);
    EXPECT_EQ(Msg(m, EM_LINELENGTH, 2), static_cast<LRESULT>(text.size()));
}

TEST_F(MemoTest, LineMessages) {
    TMemo* m = MakeMemo(u"first\r\nsecond\r\n\r\nlast");
    EXPECT_EQ(Msg(m, EM_GETLINECOUNT), 4);
    EXPECT_EQ(Msg(m, EM_LINEINDEX, 1), 7);
    EXPECT_EQ(Msg(m, EM_LINEINDEX, 4), -1);
    EXPECT_EQ(Msg(m, EM_LINELENGTH, 8), 6);
    EXPECT_EQ(Msg(m, EM_LINELENGTH, 15), 0);
    EXPECT_EQ(Msg(m, EM_LINEFROMCHAR, 17), 3);
    char16_t buf[8] = {5};
    EXPECT_EQ(Msg(m, EM_GETLINE, 1, PtrToLParam(buf)), 5);  // cut to the buffer's size
    EXPECT_EQ(WideString(buf, 5), u"secon");
    m->SetSelStart(9);
    EXPECT_EQ(Msg(m, EM_LINEINDEX, static_cast<WPARAM>(-1)), 7);
    const LRESULT r =
        Msg(m, EM_CHARFROMPOS, 0, MAKELPARAM(150, static_cast<int>(Msg(m, EM_POSFROMCHAR, 7) >> 16) + 2));
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(r)), 13);  // past the end of "second"
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(r)), 1);
}

TEST_F(MemoTest, UpAndDownKeepTheColumn) {
    TMemo* m = MakeMemo(u"abcdef\r\nab\r\nabcdef");
    m->SetSelStart(4);
    TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(m->GetSelStart(), 10);  // end of the short line
    TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(m->GetSelStart(), 16);  // back in column 4
    TestInput::KeyPress(VK_UP, ssShift);
    EXPECT_EQ(m->GetSelText(), u"\r\nabcd");
    TestInput::KeyPress(VK_HOME, ssCtrl);
    EXPECT_EQ(m->GetSelStart(), 0);
    TestInput::KeyPress(VK_END, ssCtrl);
    EXPECT_EQ(m->GetSelStart(), 18);
}

TEST_F(MemoTest, EndStaysOnALineWrappedWithoutSpaces) {
    TMemo* m = MakeMemo(u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十",
                        100, 120);
    ASSERT_GE(Msg(m, EM_GETLINECOUNT), 3);
    const int secondLine = static_cast<int>(Msg(m, EM_LINEINDEX, 1));
    TestInput::KeyPress(VK_HOME, ssCtrl);
    TPoint home;
    GetCaretPos(home);
    TestInput::KeyPress(VK_END);
    EXPECT_EQ(m->GetSelStart(), secondLine);
    TPoint atEnd;
    GetCaretPos(atEnd);
    EXPECT_EQ(atEnd.Y, home.Y) << "the caret stays on the first line";
    EXPECT_GT(atEnd.X, home.X + 40) << "at its end";
    TestInput::KeyPress(VK_END);
    EXPECT_EQ(m->GetSelStart(), secondLine) << "End again stays";
    TPoint again;
    GetCaretPos(again);
    EXPECT_EQ(again.Y, home.Y);
    TestInput::KeyPress(VK_HOME, ssShift);
    EXPECT_EQ(m->GetSelStart(), 0);
    EXPECT_EQ(m->GetSelLength(), secondLine) << "Shift+Home selects the first line";
    TestInput::KeyPress(VK_END);
    TestInput::KeyPress(VK_HOME);
    EXPECT_EQ(m->GetSelStart(), 0) << "Home from the end goes to the same line's start";
    // Down from the end of the first line goes to the end of the second.
    TestInput::KeyPress(VK_END);
    TestInput::KeyPress(VK_DOWN);
    TPoint below;
    GetCaretPos(below);
    EXPECT_GT(below.Y, home.Y);
    EXPECT_GT(m->GetSelStart(), secondLine);
}

TEST_F(MemoTest, CaretStaysInViewAndScrollCaretBringsItBack) {
    WideString text;
    for (int i = 0; i < 50; ++i) text += u"line\r\n";
    TMemo* m = MakeMemo(text, 200, 60);
    m->SetScrollBars(ssVertical);
    m->SetFocus();
    TestInput::KeyPress(VK_END, ssCtrl);
    const int top = static_cast<int>(Msg(m, EM_GETFIRSTVISIBLELINE));
    EXPECT_GT(top, 40);
    EXPECT_EQ(GetScrollPos(m->GetHandle(), SB_VERT), top);
    Msg(m, EM_LINESCROLL, 0, -30);
    EXPECT_EQ(Msg(m, EM_GETFIRSTVISIBLELINE), top - 30);
    Msg(m, EM_SCROLLCARET_USER);  // WM_USER + 49, as the in-place editors send it
    EXPECT_EQ(Msg(m, EM_GETFIRSTVISIBLELINE), top);
    TestInput::Wheel(m->GetHandle(), TPoint{20, 20}, WHEEL_DELTA);
    EXPECT_EQ(Msg(m, EM_GETFIRSTVISIBLELINE), top - 3);
}

TEST_F(MemoTest, PagesAndTheHorizontalBar) {
    WideString text;
    for (int i = 0; i < 40; ++i) text += u"row " + IntToStr(i) + u"\r\n";
    text += WideString(200, u'x');
    TMemo* m = MakeMemo(text, 150, 80);
    m->SetWordWrap(false);
    m->SetScrollBars(ssBoth);
    m->SetFocus();
    TestInput::KeyPress(VK_NEXT);
    EXPECT_GT(Msg(m, EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), 1);
    EXPECT_GT(Msg(m, EM_GETFIRSTVISIBLELINE), 0);
    TestInput::KeyPress(VK_PRIOR);
    EXPECT_EQ(Msg(m, EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), 0);
    // The long last line: the bar moves the text left.
    const int last = static_cast<int>(Msg(m, EM_LINEINDEX, 40));
    TestInput::KeyPress(VK_END, ssCtrl);
    const int x0 = GET_X_LPARAM(Msg(m, EM_POSFROMCHAR, static_cast<WPARAM>(last)));
    EXPECT_LT(x0, 0);  // scrolled to keep the caret at the line's end in view
    Msg(m, WM_HSCROLL, SB_PAGELEFT);
    Msg(m, WM_HSCROLL, SB_PAGELEFT);
    EXPECT_GT(GET_X_LPARAM(Msg(m, EM_POSFROMCHAR, static_cast<WPARAM>(last))), x0);
    EXPECT_TRUE(IsScrollBarVisible(m->GetHandle(), SB_HORZ));
}

TEST_F(MemoTest, AlignmentPlacesTheLines) {
    TMemo* m = MakeMemo(u"ab", 200, 60);
    m->SetBorderStyle(bsNone);
    const auto xOf0 = [&] { return GET_X_LPARAM(Msg(m, EM_POSFROMCHAR, 0)); };
    const int left = xOf0();
    m->SetAlignment(taRightJustify);
    const int right = xOf0();
    m->SetAlignment(taCenter);
    const int center = xOf0();
    EXPECT_LT(left, center);
    EXPECT_LT(center, right);
    EXPECT_GT(right, 150);
    // The text is painted there.
    Pump();
    int dark = 0;
    for (int x = right; x < 200; ++x)
        for (int y = 0; y < 15; ++y)
            if (RenderedPixel(m->GetHandle(), x, y) != 0xFFFFFFu) ++dark;
    m->SetAlignment(taRightJustify);
    Pump();
    for (int x = right; x < 200; ++x)
        for (int y = 0; y < 15; ++y)
            if (RenderedPixel(m->GetHandle(), x, y) != 0xFFFFFFu) --dark;
    EXPECT_LT(dark, 0);
}

}  // namespace
}  // namespace kiv::test
