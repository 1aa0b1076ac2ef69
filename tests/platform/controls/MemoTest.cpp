// TMemo: Lines over the text, word wrapping (resumed at any line start, and
// kept edit by edit as a fresh layout makes it) and the line messages,
// Enter, Tab, Up and Down, scrolling, alignment, and the rule that
// WM_SETTEXT on a multi-line edit sends no EN_CHANGE.
#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

#include "EditTestUtil.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/ScrollBar.h"

namespace kiv::test {
namespace {

struct WrapCase {
    const char* name;
    const char16_t* text;
    double width;  // every character advances 1, a W 3, a tab to the next multiple of 4
    std::vector<int> starts;
};

// Returns the advance of character i when drawn at x. A tab moves to the next multiple of 4: at x
// 1 it advances floor(1/4) + 1 = 1 stop, 4 - 1 = 3; at x 4 a full 4. A W is 3 and anything else 1.
std::function<double(int, double)> testAdvance(std::u16string_view text) {
    return [text](int i, double x) {
        const char16_t c = text[static_cast<size_t>(i)];
        return c == u'\t' ? (std::floor(x / 4) + 1) * 4 - x : c == u'W' ? 3.0 : 1.0;
    };
}

TEST(WrapParagraphTest, BreaksAfterSpacesAndInsideLongWords) {
    const WrapCase cases[] = {
        {"fits", u"abc def", 10, {0}},
        {"breaks after the space", u"abc def", 5, {0, 4}},
        {"spaces hang past the width", u"abc   def", 3, {0, 6}},
        {"a word wider than the line breaks inside", u"abcdefgh", 3, {0, 3, 6}},
        // "bbW" fitted after "a " until its W; on a line of its own it is
        // still too wide, so it breaks inside like any word wider than the
        // line (and as it would when wrapping started at its line).
        {"a word moved down and still too wide breaks inside", u"a bbW", 4, {0, 2, 4}},
        {"CJK breaks between characters", u"\u4e00\u4e01\u4e02\u4e03", 2, {0, 2}},
        {"tab stops count", u"a\tbc d", 6, {0, 5}},
        {"empty", u"", 5, {0}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string_view text(c.text);
        // WrapParagraph returns the start offset of each display line; even empty text has one
        // line, at 0.
        EXPECT_EQ(WrapParagraph(text, c.width, testAdvance(text)), c.starts);
    }
}

// Wrapping resumed at any line start of a paragraph gives the lines of the
// whole wrap; given the whole wrap's later starts as known, it stops at the
// first one it meets.
TEST(WrapParagraphTest, ResumesAtAnyLineStartAndStopsAtAKnownOne) {
    // These cases give no starts; the reference is the whole wrap that WrapParagraph computes.
    const WrapCase cases[] = {
        {"words", u"lorem ipsum dolor sit amet, consectetur adipiscing elit", 12, {}},
        {"long words and wide letters", u"a bbW cWWc dddddddddddd e ffW gW", 5, {}},
        {"tabs and hanging spaces", u"a\tb   cc\t\tddd e   f\tgggg", 7, {}},
        {"CJK among words", u"ab \u4e00\u4e01\u4e02 cd\u4e03\u4e04 efg \u4e05", 4, {}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string_view text(c.text);
        const auto advance = testAdvance(text);
        const std::vector<int> whole = WrapParagraph(text, c.width, advance);
        // At least four lines are needed so that the known-starts part below has starts to meet.
        ASSERT_GT(whole.size(), 3u);
        for (size_t line = 0; line < whole.size(); ++line) {
            SCOPED_TRACE(line);
            // Only the starts up to this line are kept; ContinueWrap must add all the later ones.
            std::vector<int> starts(whole.begin(), whole.begin() + static_cast<long>(line) + 1);
            ContinueWrap(text, c.width, advance, starts);
            EXPECT_EQ(starts, whole);
            // With fewer than two lines after this one, the known range would be empty.
            if (line + 2 >= whole.size()) continue;
            // The known starts, 10 too small, from two lines on.
            std::vector<int> known(whole.begin() + static_cast<long>(line) + 2, whole.end());
            // The known starts are stored 10 lower and 10 is passed as the offset, as if the text
            // before them had moved. ContinueWrap adds the next start, whole[line + 1], then finds
            // that the start after it equals known[0] plus 10. It returns a pointer to known[0]
            // and does not append that start.
            for (int& k : known) k -= 10;
            starts.assign(whole.begin(), whole.begin() + static_cast<long>(line) + 1);
            const int* met =
                ContinueWrap(text, c.width, advance, starts, known.data(), known.data() + known.size(), 10);
            EXPECT_EQ(met, known.data());
            EXPECT_EQ(starts, std::vector<int>(whole.begin(), whole.begin() + static_cast<long>(line) + 2));
        }
    }
}

class MemoTest : public EditTestBase {
protected:
    // Make places the memo at 10, 10 with the given size and initial text.
    TMemo* MakeMemo(const WideString& text = u"", int w = 200, int h = 100) {
        TMemo* m = Make<TMemo>(10, 10, w, h, text);
        return m;
    }
    // Sends straight to the control's window, so the edit messages are tested rather than the
    // properties.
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
    // Any of CR LF, lone LF or lone CR ends a line. A final break adds no empty line, but a lone
    // break still makes one empty line.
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
    // Lines writes every line with a CR LF after it, so the text ends with a break.
    EXPECT_EQ(m->GetText(), u"one\r\ntwo\r\nthree\r\n");
    lines->Put(0, u"ONE");
    lines->Delete(2);
    EXPECT_EQ(m->GetText(), u"ONE\r\ntwo\r\n");
    EXPECT_EQ(lines->GetText(), u"ONE\r\ntwo\r\n");
    m->SetText(u"x");
    lines->Add(u"y");  // a last line without its break gets one first
    EXPECT_EQ(m->GetText(), u"x\r\ny\r\n");
    // Only two lines exist, so deleting index 5 throws.
    EXPECT_THROW(lines->Delete(5), EStringListError);
    lines->Clear();
    EXPECT_EQ(m->GetText(), u"");
}

TEST_F(MemoTest, LinesWorkBeforeTheWindowExists) {
    auto* m = new TMemo(form.get());
    m->GetLines()->Add(u"a");
    m->GetLines()->Add(u"b");
    // The lines are kept without a window; once parented and sized, the window gets them as text
    // with their breaks.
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
    // Both memos have the same size, so the same text must wrap the same way in each.
    TMemo* edited = MakeMemo(u"", 120, 80);
    TMemo* fresh = MakeMemo(u"", 120, 80);
    const char16_t* pieces[] = {u"a", u"word ", u"\r\n", u"\r", u"\n", u"longerwordthatwraps ",
                                u"",  u"x y z"};
    // A fixed-seed linear congruential generator makes the 300 steps the same on every run; the
    // shift drops its weak low bits.
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 300; ++step) {
        const int len = static_cast<int>(edited->GetText().size());
        // The replaced range starts anywhere from 0 to len and covers up to 3 characters, cut at
        // the end. The empty piece makes a step a pure delete, and "\r" or "\n" pieces can split
        // or join a CR LF.
        const int a = static_cast<int>(next(static_cast<unsigned>(len + 1)));
        const int b = std::min(len, a + static_cast<int>(next(4)));
        SendMessage(edited->GetHandle(), EM_SETSEL, static_cast<WPARAM>(a), b);
        SendMessage(edited->GetHandle(), EM_REPLACESEL, 0, PtrToLParam(pieces[next(8)]));
        // The fresh memo lays out the whole resulting text from scratch, and serves as the
        // reference.
        fresh->SetText(edited->GetText());
        const int lines = static_cast<int>(Msg(fresh, EM_GETLINECOUNT));
        ASSERT_EQ(Msg(edited, EM_GETLINECOUNT), lines) << "step " << step;
        // Every display line start must match, then the Lines text, then the line holding offset
        // len/2.
        for (int l = 0; l < lines; ++l)
            ASSERT_EQ(Msg(edited, EM_LINEINDEX, static_cast<WPARAM>(l)),
                      Msg(fresh, EM_LINEINDEX, static_cast<WPARAM>(l)))
                << "step " << step << " line " << l;
        ASSERT_EQ(edited->GetLines()->GetText(), fresh->GetLines()->GetText()) << "step " << step;
        ASSERT_EQ(Msg(edited, EM_LINEFROMCHAR, static_cast<WPARAM>(len / 2)),
                  Msg(fresh, EM_LINEFROMCHAR, static_cast<WPARAM>(len / 2)));
    }
}

// Keys typed into one long wrapped line with Hebrew words (a letter, a run
// of letters, BackSpace, Return, Return taken back, undo) at its start, in
// its middle, at and just after a display line's start and at its end: after
// every key the display lines are those of a memo given the same text anew.
TEST_F(MemoTest, KeysInALongWrappedLineKeepTheLinesOfAFreshLayout) {
    // Words of different lengths plus one Hebrew word, picked at random into a long single
    // paragraph that wraps into many display lines.
    const char16_t* words[] = {u"lorem",     u"ipsum",       u"dolor", u"sit",
                               u"amet",      u"consectetur", u"a",     u"\u05E9\u05DC\u05D5\u05DD",
                               u"adipiscing"};
    WideString text;
    unsigned seed = 99;
    // The same generator as above with seed 99; bits from 16 up choose one of the 9 words until
    // the text reaches 3000 characters.
    while (text.size() < 3000) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % 9];
        text += u' ';
    }
    TMemo* fresh = MakeMemo(u"", 200, 100);
    TMemo* m = MakeMemo(u"", 200, 100);
    enum Where { atStart, inMiddle, atLineStart, afterLineStart, inHebrew, atEnd };
    struct Key {
        Word vk;
        TShiftState shift;
    };
    const Key letter{'K', 0}, back{VK_BACK, 0}, enter{VK_RETURN, 0}, undo{'Z', ssCtrl}, space{VK_SPACE, 0};
    struct Case {
        const char* name;
        Where where;
        std::vector<Key> keys;
    };
    // A run is 14 letters and backs is 8 Backspaces; the undone variants add Ctrl+Z after them.
    const std::vector<Key> run(14, letter), backs(8, back);
    std::vector<Key> runUndone = run, backsUndone = backs;
    runUndone.push_back(undo);
    backsUndone.push_back(undo);
    const Case cases[] = {
        {"a letter at the start", atStart, {letter}},
        {"BackSpace then Return at the start", atStart, {back, enter, back}},
        {"a letter in the middle", inMiddle, {letter, undo}},
        {"a run of letters in the middle, undone", inMiddle, runUndone},
        {"BackSpaces in the middle, the last undone", inMiddle, backsUndone},
        {"Return in the middle, taken back", inMiddle, {enter, back}},
        {"Return twice in the middle, undone", inMiddle, {enter, enter, undo}},
        {"a space at a line's start", atLineStart, {space, back}},
        {"BackSpaces at a line's start", atLineStart, backs},
        {"BackSpaces after a line's start", afterLineStart, backs},
        {"a run of letters after a line's start", afterLineStart, run},
        {"letters and Return in the Hebrew word", inHebrew, {letter, enter, letter, back, undo}},
        {"letters at the end", atEnd, run},
        {"BackSpaces and Return at the end", atEnd, {back, back, enter, letter, undo}},
    };
    // Collects the start offset of every display line.
    const auto linesOf = [](TMemo* memo) {
        std::vector<int> starts;
        const int count = static_cast<int>(Msg(memo, EM_GETLINECOUNT));
        for (int l = 0; l < count; ++l)
            starts.push_back(static_cast<int>(Msg(memo, EM_LINEINDEX, static_cast<WPARAM>(l))));
        return starts;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m->SetText(text);
        m->SetFocus();
        // The middle display line of the freshly set text gives the offsets for the at and after
        // line-start cases.
        const int middleLine = static_cast<int>(Msg(m, EM_GETLINECOUNT)) / 2;
        const int lineStart = static_cast<int>(Msg(m, EM_LINEINDEX, static_cast<WPARAM>(middleLine)));
        // inHebrew finds the Hebrew word's second letter, searching from a third of the way in, so
        // the caret starts inside that word.
        const int at = c.where == atStart          ? 0
                       : c.where == inMiddle       ? static_cast<int>(text.size()) / 2
                       : c.where == atLineStart    ? lineStart
                       : c.where == afterLineStart ? lineStart + 1
                       : c.where == inHebrew       ? static_cast<int>(text.find(u"\u05DC", text.size() / 3))
                                                   : static_cast<int>(text.size());
        m->SetSelStart(at);
        for (size_t k = 0; k < c.keys.size(); ++k) {
            TestInput::KeyPress(c.keys[k].vk, c.keys[k].shift);
            fresh->SetText(m->GetText());
            ASSERT_EQ(linesOf(m), linesOf(fresh)) << "after key " << k;
            // With -1, EM_LINEFROMCHAR gives the caret's line in m; fresh is asked for the line of
            // the same offset.
            EXPECT_EQ(Msg(m, EM_LINEFROMCHAR, static_cast<WPARAM>(-1)),
                      Msg(fresh, EM_LINEFROMCHAR, static_cast<WPARAM>(m->GetSelStart())));
        }
    }
    // An undone run gives the text back.
    m->SetText(text);
    m->SetSelStart(static_cast<int>(text.size()) / 2);
    // The 14 letters are typed in one run, and a single Ctrl+Z takes back the whole run.
    for (const Key& k : run) TestInput::KeyPress(k.vk, k.shift);
    TestInput::KeyPress('Z', ssCtrl);
    EXPECT_EQ(m->GetText(), text);
}

TEST_F(MemoTest, SetTextIsSilentUserChangesNotify) {
    TMemo* m = MakeMemo();
    int changes = 0;
    m->OnChange = [&](TObject*) { ++changes; };
    // SetText and SetWindowText both count as program changes and send no OnChange.
    m->SetText(u"first");
    SetWindowText(m->GetHandle(), u"second");
    EXPECT_EQ(changes, 0);
    // Typed text and EM_REPLACESEL each count as one user change.
    TestInput::TypeText(u"x");
    EXPECT_EQ(changes, 1);
    Msg(m, EM_REPLACESEL, 0, PtrToLParam(u"y"));
    EXPECT_EQ(changes, 2);
}

TEST_F(MemoTest, EnterBreaksTheLineTabsOnlyWhenWanted) {
    TMemo* m = MakeMemo();
    // By default Return inserts a break and Tab inserts nothing, so the text is "ab", a break and
    // "c".
    TestInput::TypeText(u"ab");
    TestInput::KeyPress(VK_RETURN);
    TestInput::KeyPress(VK_TAB);
    TestInput::TypeText(u"c");
    EXPECT_EQ(m->GetText(), u"ab\r\nc");
    // Now Tab inserts a tab character and Return inserts nothing.
    m->SetWantTabs(true);
    m->SetWantReturns(false);
    m->SetFocus();
    m->SetSelStart(static_cast<int>(m->GetText().size()));
    TestInput::KeyPress(VK_TAB);
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(m->GetText(), u"ab\r\nc\t");
    // WM_GETDLGCODE reports that tabs are wanted but not all keys.
    EXPECT_EQ(Msg(m, WM_GETDLGCODE) & DLGC_WANTTAB, DLGC_WANTTAB);
    EXPECT_EQ(Msg(m, WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
}

TEST_F(MemoTest, BackspaceTakesALineBreakWhole) {
    TMemo* m = MakeMemo(u"ab\r\ncd");
    // Offset 4 lies just after the CR LF, and one Backspace removes both characters.
    m->SetSelStart(4);
    TestInput::KeyPress(VK_BACK);
    EXPECT_EQ(m->GetText(), u"abcd");
    TestInput::KeyPress(VK_RETURN);
    // Left from 4 jumps over the whole new break to 2, and Delete there removes both characters
    // again.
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
    // The last display line starts just after the CR LF, at the text length plus 2, where "end"
    // begins.
    EXPECT_EQ(Msg(m, EM_LINEINDEX, static_cast<WPARAM>(wrapped - 1)), static_cast<LRESULT>(text.size() + 2));
    m->SetWordWrap(false);
    EXPECT_EQ(Msg(m, EM_GETLINECOUNT), 2);
    // Without wrapping, offset 2 lies in the first line, so its length is the 100 characters of
    // the 20 words.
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
    // EM_GETLINE reads the buffer's first character as its size in characters, here 5.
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
    // Shift+Up from 16 returns to 10, the end of the short line, selecting the break and "abcd".
    EXPECT_EQ(m->GetSelText(), u"\r\nabcd");
    TestInput::KeyPress(VK_HOME, ssCtrl);
    EXPECT_EQ(m->GetSelStart(), 0);
    TestInput::KeyPress(VK_END, ssCtrl);
    EXPECT_EQ(m->GetSelStart(), 18);
}

TEST_F(MemoTest, EndStaysOnALineWrappedWithoutSpaces) {
    // Forty CJK characters with no spaces wrap in a 100-wide memo, each break falling between two
    // characters.
    TMemo* m = MakeMemo(u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十",
                        100, 120);
    ASSERT_GE(Msg(m, EM_GETLINECOUNT), 3);
    const int secondLine = static_cast<int>(Msg(m, EM_LINEINDEX, 1));
    TestInput::KeyPress(VK_HOME, ssCtrl);
    TPoint home;
    GetCaretPos(home);
    TestInput::KeyPress(VK_END);
    // At the break the offset of the first line's end equals the second line's start. End keeps
    // the caret drawn at the first line's end, as the checks on its position show.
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
    // Fifty rows in a 60-high memo leave only a few lines visible.
    WideString text;
    for (int i = 0; i < 50; ++i) text += u"line\r\n";
    TMemo* m = MakeMemo(text, 200, 60);
    m->SetScrollBars(ssVertical);
    m->SetFocus();
    // Ctrl+End scrolls the last line into view, and the vertical bar's position follows the first
    // visible line.
    TestInput::KeyPress(VK_END, ssCtrl);
    const int top = static_cast<int>(Msg(m, EM_GETFIRSTVISIBLELINE));
    EXPECT_GT(top, 40);
    EXPECT_EQ(GetScrollPos(m->GetHandle(), SB_VERT), top);
    // Scrolling up 30 lines leaves the caret where it was; EM_SCROLLCARET_USER then brings the
    // view back to it.
    Msg(m, EM_LINESCROLL, 0, -30);
    EXPECT_EQ(Msg(m, EM_GETFIRSTVISIBLELINE), top - 30);
    Msg(m, EM_SCROLLCARET_USER);  // WM_USER + 49, as the in-place editors send it
    EXPECT_EQ(Msg(m, EM_GETFIRSTVISIBLELINE), top);
    // One wheel notch up scrolls three lines.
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
    // The x of character 0 is taken left-aligned, right-justified and centred in a 200-wide memo
    // with no border.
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
    // The non-white pixels in the band from the right-justified x to 200, 15 high, are counted
    // while the text is centred, then subtracted once it is right-justified. A negative total
    // means more of the text is painted there when right-justified.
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
