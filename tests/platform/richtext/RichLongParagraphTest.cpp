// A paragraph longer than one pango layout can measure (its whole width past
// what 32-bit units of 1/1024 pixel hold), laid out in pieces: it wraps as
// its text does, a line too long for one layout without wrapping goes on on
// the next line with every character kept and placed, and an edit lays out
// again only the part it changed, to the lines a fresh layout gives.  In the
// rich edit control, Return splitting such a paragraph, BackSpace joining
// two and Ctrl+Z of either keep the pieces of both halves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "../controls/EditTestUtil.h"
#include "platform/graphics/Canvas.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichLayout.h"
#include "tests/platform/richtext/RichTestDocument.h"

using namespace kiv;

namespace {

TRichDocument longParagraphDoc(std::u16string_view text, int twips = 200) {
    return test::ArialDocumentOf(text, twips);
}

// Words in no repeating order, as in prose, n units of them.
std::u16string wordsOf(int n) {
    static const std::u16string_view words[] = {u"lorem ", u"ipsum ",       u"dolor ",      u"sit ",
                                                u"amet, ", u"consectetur ", u"adipiscing ", u"elit. "};
    std::u16string text;
    for (unsigned seed = 12345; static_cast<int>(text.size()) < n;) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % 8];
    }
    text.resize(static_cast<size_t>(n));
    return text;
}

// Without wrapping: every character on one of the lines in order, and hits
// on each line finding the letters placed there; a line of a left-to-right
// paragraph places its characters as its text alone does (a line too long
// for one layout goes on where it went on before the edit, so the text does
// not jump as it is typed).
void expectWholeLines(TRichLayout& a, const TRichDocument& d, const std::string& step) {
    const auto letter = [&](int cp) {
        const char16_t c = d.CharAt(cp);
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };
    // Whether the paragraph's first strong character is a Latin letter.
    const auto leftToRight = [&](int k) {
        int cp = d.ParagraphStart(k);
        while (cp < d.GetLength() && !letter(cp) && d.CharAt(cp) < 0x0590) ++cp;
        return letter(cp);
    };
    int covered = 0;
    for (int i = 0; i < a.LineCount(); ++i) {
        const TRichLine& x = a.Line(i);
        ASSERT_EQ(x.Start, covered) << step << ", line " << i;
        covered += x.Length + (d.CharAt(x.Start + x.Length) == u'\r' ? 1 : 0);
        const int shown = std::min(x.Length - 1, 1000);  // the line's end is the next line's start
        if (shown <= 0) continue;
        int cp = x.Start + shown / 2;
        while (cp < x.Start + shown && !(letter(cp) && letter(cp + 1))) ++cp;
        if (cp < x.Start + shown) {
            const TPoint p = a.PosFromChar(cp);
            ASSERT_EQ(p.Y, x.Top) << step << ", line " << i;
            ASSERT_EQ(a.CharFromPos(TPoint{p.X + 1, p.Y + 2}), cp) << step << ", line " << i;
        }
        if (!leftToRight(x.Para)) continue;
        TRichDocument alone = d.Extract(x.Start, x.Start + shown);
        TRichLayout b(alone);
        b.SetWidth(300, false);
        ASSERT_EQ(b.LineCount(), 1) << step << ", line " << i;
        ASSERT_NEAR(a.PosFromChar(x.Start + shown).X, b.LineEndPos(0).X, 1) << step << ", line " << i;
    }
    EXPECT_EQ(covered, d.GetLength()) << step;
}

// Greedy wrapping makes the lines from any line's start on those of the text
// from there alone: so are the lines of a paragraph in pieces, at the seams
// between pieces too (a large font makes pieces of a few hundred units).
TEST(RichLongParagraph, WrappedPiecesGiveTheLinesOfTheTextFromEachLineOn) {
    const std::u16string text = wordsOf(6000);
    const int twips = 4000, width = 2500;
    TRichDocument d = longParagraphDoc(text, twips);
    TRichLayout whole(d);
    whole.SetWidth(width, true);
    const int lines = whole.LineCount();
    ASSERT_GT(lines, 100);
    for (int i = 0; i + 3 < lines; ++i) {
        // The text from line i's start, far shorter than a piece.
        const TRichLine& line = whole.Line(i);
        TRichDocument from =
            longParagraphDoc(std::u16string_view(text).substr(static_cast<size_t>(line.Start), 120), twips);
        TRichLayout alone(from);
        alone.SetWidth(width, true);
        ASSERT_GT(alone.LineCount(), 2) << i;
        for (int j = 0; j + 1 < alone.LineCount() && i + j < lines; ++j) {
            ASSERT_EQ(whole.Line(i + j).Start, line.Start + alone.Line(j).Start) << i << "+" << j;
            ASSERT_EQ(whole.Line(i + j).Length, alone.Line(j).Length) << i << "+" << j;
        }
    }
}

// A paragraph of 500,000 units of words is some 2.8 million pixels of text:
// one layout of it could not count its width and showed it as one line.
TEST(RichLongParagraph, AParagraphWiderThanPangoCountsWrapsAsItsParts) {
    TRichDocument big = longParagraphDoc(wordsOf(500000)), part = longParagraphDoc(wordsOf(100000));
    TRichLayout a(big), b(part);
    a.SetWidth(400, true);
    b.SetWidth(400, true);
    const int lines = a.LineCount(), partLines = b.LineCount();
    EXPECT_GT(lines, partLines * 49 / 10);
    EXPECT_LT(lines, partLines * 51 / 10);
    for (int i = 0; i < lines; i += 97) {
        const TRichLine& line = a.Line(i);
        EXPECT_LE(a.LineEndPos(i).X, 401) << i;
        const TPoint p = a.PosFromChar(line.Start + 3);
        EXPECT_EQ(p.Y, line.Top) << i;
        EXPECT_EQ(a.CharFromPos(TPoint{p.X + 1, p.Y + 2}), line.Start + 3) << i;
    }
    EXPECT_EQ(a.Height(), a.Line(lines - 1).Top + a.Line(lines - 1).Height);
}

// Without wrapping, 3,000,000 characters (with a right-to-left word or
// without) go on from line to line, each narrower than pango counts; every
// character is on a line, and positions and hits agree at both ends and in
// the middle.
TEST(RichLongParagraph, AHugeLineWithoutWrappingKeepsEveryCharacterPlaced) {
    const std::u16string xs(3000000, u'x');
    struct Case {
        const char* Name;
        std::u16string Text;
    };
    const Case cases[] = {
        {"left to right", xs + u" THE END"},
        {"with a Hebrew word", u"\u05E9\u05DC\u05D5\u05DD " + xs + u" THE END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRichDocument d = longParagraphDoc(c.Text, 320);
        TRichLayout l(d);
        l.SetWidth(400, false);
        const int lines = l.LineCount();
        ASSERT_GT(lines, 1);
        EXPECT_LT(l.WidestLine(), 1 << 20);
        int covered = 0;
        for (int i = 0; i < lines; ++i) {
            ASSERT_EQ(l.Line(i).Start, covered) << i;
            covered += l.Line(i).Length;
        }
        EXPECT_EQ(covered, d.GetLength());
        const int length = d.GetLength();
        for (const int cp : {1, length / 2, length - 3}) {
            const TPoint p = l.PosFromChar(cp);
            EXPECT_EQ(p.Y, l.Line(l.LineFromChar(cp)).Top) << cp;
            EXPECT_GE(p.X, 0) << cp;
            EXPECT_LT(p.X, 1 << 20) << cp;
            EXPECT_EQ(l.CharFromPos(TPoint{p.X + 1, p.Y + 2}), cp) << cp;
        }
        const TPoint end = l.LineEndPos(lines - 1);
        EXPECT_GT(end.X, 0);
        EXPECT_EQ(end, l.PosFromChar(length));
    }
}

// An edit of a paragraph in pieces lays out again the pieces about the
// change and keeps the others; whatever the edit, wrapped or not, the lines
// are those of a fresh layout of the edited document.
TEST(RichLongParagraph, EditsInALongParagraphAgreeWithAFreshLayout) {
    const auto makeDoc = [] {
        TRichDocument d = longParagraphDoc(u"before\r" + wordsOf(40000) + u"\rafter");
        CHARFORMAT2 bold;
        bold.dwMask = CFM_BOLD;
        bold.dwEffects = CFE_BOLD;
        for (int at = 1000; at < 40000; at += 3000) d.SetCharFormat(at, at + 40, bold);
        return d;
    };
    const int start = 7, middle = start + 20000;
    CHARFORMAT2 red;
    red.dwMask = CFM_COLOR;
    red.crTextColor = RGB(255, 0, 0);
    CHARFORMAT2 big;
    big.dwMask = CFM_SIZE;
    big.yHeight = 1200;
    struct Case {
        const char* Name;
        std::function<void(TRichDocument&)> Edit;
    };
    const Case cases[] = {
        {"a letter typed",
         [&](TRichDocument& d) { d.ReplaceText(middle, middle, u"x", d.CharFormatAt(middle)); }},
        {"a space typed",
         [&](TRichDocument& d) { d.ReplaceText(middle, middle, u" ", d.CharFormatAt(middle)); }},
        {"a word deleted",
         [&](TRichDocument& d) { d.ReplaceText(middle, middle + 6, u"", d.CharFormatAt(0)); }},
        {"10,000 characters pasted",
         [&](TRichDocument& d) { d.ReplaceText(middle, middle, wordsOf(10000), d.CharFormatAt(middle)); }},
        {"15,000 characters deleted",
         [&](TRichDocument& d) { d.ReplaceText(middle - 5000, middle + 10000, u"", d.CharFormatAt(0)); }},
        {"words made red", [&](TRichDocument& d) { d.SetCharFormat(middle, middle + 300, red); }},
        {"typed at its start",
         [&](TRichDocument& d) { d.ReplaceText(start, start, u"Go ", d.CharFormatAt(start)); }},
        {"a Hebrew word typed at its start",
         [&](TRichDocument& d) {
             d.ReplaceText(start, start, u"\u05E9\u05DC\u05D5\u05DD ", d.CharFormatAt(start));
         }},
        {"typed at its end",
         [&](TRichDocument& d) {
             d.ReplaceText(start + 40000, start + 40000, u" end", d.CharFormatAt(start));
         }},
        {"all but a line deleted",
         [&](TRichDocument& d) { d.ReplaceText(start + 50, start + 40000, u"", d.CharFormatAt(0)); }},
        {"Return in the middle",
         [&](TRichDocument& d) { d.ReplaceText(middle, middle, u"\r", d.CharFormatAt(middle)); }},
        {"larger letters", [&](TRichDocument& d) { d.SetCharFormat(middle, middle + 20, big); }},
    };
    for (const bool wrap : {true, false})
        for (const Case& c : cases) {
            const std::string name = std::string(c.Name) + (wrap ? ", wrapped" : ", not wrapped");
            TRichDocument d = makeDoc();
            TRichLayout kept(d);
            kept.SetWidth(300, wrap);
            kept.Height();
            c.Edit(d);
            ASSERT_TRUE(d.CheckInvariants()) << name;
            const auto agree = [&](const std::string& step) {
                if (!wrap) return expectWholeLines(kept, d, step);
                TRichLayout fresh(d);
                fresh.SetWidth(300, wrap);
                test::ExpectSameLines(kept, fresh, step);
            };
            agree(name);
            // Then two more letters typed further on, and the edit undone.
            const int on = std::min(middle + 900, d.GetLength() - 10);
            d.ReplaceText(on, on, u"ab", d.CharFormatAt(on));
            kept.PosFromChar(on);
            d.ReplaceText(on + 2, on + 2, u"c", d.CharFormatAt(on));
            agree(name + ", then typed on");
            TRichDocument original = makeDoc();
            d.Replace(0, d.GetLength(), original, true);
            agree(name + ", then undone");
        }
}

// Letters without a space wrap letter by letter, so a letter typed moves
// every line after it along: past some thousand lines the new lines end
// where an old piece starts and the old lines follow, so that a key does not
// lay out the rest of the paragraph.  The lines before the change are those
// of a fresh layout, every line keeps to the width, and every character is
// on one.
TEST(RichLongParagraph, ALetterTypedInLettersWithoutSpacesLaysOutOnlyTheLinesNearIt) {
    TRichDocument d = longParagraphDoc(std::u16string(200000, u'x'));
    TRichLayout kept(d);
    kept.SetWidth(300, true);
    const int lines = kept.LineCount();
    const int lastStart = kept.Line(lines - 1).Start;
    d.ReplaceText(1000, 1000, u"y", d.CharFormatAt(1000));
    TRichLayout fresh(d);
    fresh.SetWidth(300, true);
    const int changed = fresh.LineFromChar(1000);
    for (int i = 0; i <= changed; ++i) {
        ASSERT_EQ(kept.Line(i).Start, fresh.Line(i).Start) << i;
        ASSERT_EQ(kept.Line(i).Length, fresh.Line(i).Length) << i;
    }
    int covered = 0;
    for (int i = 0; i < kept.LineCount(); ++i) {
        ASSERT_EQ(kept.Line(i).Start, covered) << i;
        covered += kept.Line(i).Length;
        ASSERT_LE(kept.LineEndPos(i).X, 301) << i;
    }
    EXPECT_EQ(covered, d.GetLength());
    EXPECT_EQ(kept.Line(kept.LineCount() - 1).Start, lastStart + 1)
        << "the last lines moved along, not laid out";
    EXPECT_NE(fresh.Line(fresh.LineCount() - 1).Start, lastStart + 1) << "a fresh layout wraps them anew";
}

// A cell or a page shows a few lines of a paragraph in pieces: formatting
// a range lays out the pieces down to them alone (of a long paragraph after
// a short one too), and places, renders and answers as a layout of the
// whole paragraph does; what is asked of the layout after that is answered
// from the whole paragraph.
TEST(RichLongParagraph, AFormattedRangeOfALongParagraphIsThatOfTheWholeLayout) {
    const auto format = [&](TRichLayout& l, TImageCanvas& canvas, int cpMin, int& bottom) {
        FORMATRANGE fr;
        fr.hdc = fr.hdcTarget = &canvas;
        fr.rc = fr.rcPage = TRect{0, 0, 4500, 3000};  // 300 x 200 px
        fr.chrg = CHARRANGE{cpMin, -1};
        FORMATRANGE measure = fr;
        const int next = l.FormatRange(measure, false);
        EXPECT_EQ(l.FormatRange(fr, true), next);
        bottom = measure.rc.Bottom;
        return next;
    };
    struct Case {
        const char* Name;
        std::u16string Text;
        int CpMin;
    };
    const Case cases[] = {
        {"from its start", wordsOf(300000) + u"\rafter", 0},
        {"from its middle", wordsOf(300000) + u"\rafter", 150000},
        {"after a short paragraph", u"a short first line\r" + wordsOf(300000) + u"\rafter", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRichDocument d = longParagraphDoc(c.Text);
        TRichLayout whole(d), part(d);
        whole.SetWidth(300, true);
        whole.Height();
        TImageCanvas a(300, 200), b(300, 200);
        int bottomWhole = 0, bottomPart = 0;
        const int nextWhole = format(whole, a, c.CpMin, bottomWhole);
        const int nextPart = format(part, b, c.CpMin, bottomPart);
        EXPECT_EQ(nextPart, nextWhole);
        EXPECT_EQ(bottomPart, bottomWhole);
        int differing = 0, inked = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                differing += a.GetPixel(x, y) != b.GetPixel(x, y);
                inked += b.GetPixel(x, y) == clBlack;
            }
        EXPECT_GT(inked, 100);
        EXPECT_EQ(differing, 0);
        // The next page goes on from there; then the whole paragraph is asked for.
        EXPECT_EQ(format(part, b, nextPart, bottomPart), format(whole, a, nextWhole, bottomWhole));
        TRichLayout fresh(d);
        fresh.SetWidth(300, true);
        EXPECT_EQ(part.LineFromChar(250000), fresh.LineFromChar(250000));
        test::ExpectSameLines(part, fresh, "after the page");
    }
}

// A long paragraph laid out whole keeps the pango layouts of a few pieces
// alone; a piece let go is made again when its lines are drawn, with the
// paragraph's indents and in the text colour in force: the first page, in
// an indented paragraph, in its own colours and in red, draws as it does
// from a layout that laid out only that page.
TEST(RichLongParagraph, APieceLetGoDrawsAsItWasLaidOut) {
    struct Case {
        const char* Name;
        int FirstIndent;  // twips
        TColor Colour;
    };
    const Case cases[] = {
        {"its own colours", 0, clNone},
        {"in red", 0, clRed},
        {"indented", 600, clNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRichDocument d = longParagraphDoc(wordsOf(300000));
        PARAFORMAT2 indent;
        indent.dwMask = PFM_STARTINDENT | PFM_OFFSET;
        indent.dxStartIndent = c.FirstIndent;
        indent.dxOffset = -c.FirstIndent / 2;
        d.SetParaFormat(0, 0, indent);
        CHARFORMAT2 bold;
        bold.dwMask = CFM_BOLD;
        bold.dwEffects = CFE_BOLD;
        d.SetCharFormat(40, 60, bold);
        TRichLayout whole(d), page(d);
        whole.SetWidth(300, true);
        whole.Height();  // every piece laid out, the first ones let go since
        TImageCanvas a(300, 200), b(300, 200);
        for (auto [layout, canvas] : {std::pair{&whole, &a}, std::pair{&page, &b}}) {
            layout->SetTextColor(c.Colour);
            FORMATRANGE fr;
            fr.hdc = fr.hdcTarget = canvas;
            fr.rc = fr.rcPage = TRect{0, 0, 4500, 3000};
            fr.chrg = CHARRANGE{0, -1};
            layout->FormatRange(fr, true);
        }
        int differing = 0, inked = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                differing += a.GetPixel(x, y) != b.GetPixel(x, y);
                inked += b.GetPixel(x, y) != clWhite;
            }
        EXPECT_GT(inked, 100);
        EXPECT_EQ(differing, 0);
    }
}

// A paragraph whose first strong character is right to left runs right to
// left on every line, those of its later pieces too: an English word shows
// to the right of the one after it across a Hebrew word, as at the start.
TEST(RichLongParagraph, EveryPieceTakesTheParagraphsDirection) {
    std::u16string text = u"\u05E9\u05DC\u05D5\u05DD ";
    while (text.size() < 40000) text += u"alpha \u05D0\u05D1 beta ";
    TRichDocument d = longParagraphDoc(text);
    TRichLayout l(d);
    l.SetWidth(300, true);
    for (const size_t from : {size_t{100}, text.size() / 2, text.size() - 200}) {
        SCOPED_TRACE(from);
        // The first "alpha" from there whose "beta" is on the same line.
        size_t alpha = text.find(u"alpha", from);
        while (l.LineFromChar(static_cast<int>(alpha)) != l.LineFromChar(static_cast<int>(alpha) + 9))
            alpha = text.find(u"alpha", alpha + 1);
        const TPoint a = l.PosFromChar(static_cast<int>(alpha)),
                     b = l.PosFromChar(static_cast<int>(alpha) + 9);
        ASSERT_EQ(a.Y, b.Y);
        EXPECT_GT(a.X, b.X) << "right to left: the word before shows to the right";
    }
}

// Whether a text is taller than a view (whether an editor needs its
// vertical bar) is told from its first lines; the layout then answers
// everything else from the whole text.
TEST(RichLongParagraph, TallerThanLooksDownToTheHeightAsked) {
    TRichDocument d = longParagraphDoc(u"short first\r" + wordsOf(100000) + u"\rlast");
    TRichLayout fresh(d);
    fresh.SetWidth(300, true);
    const int height = fresh.Height();
    for (const int h : {0, 100, 5000, height - 1, height, height + 100}) {
        SCOPED_TRACE(h);
        TRichLayout l(d);
        l.SetWidth(300, true);
        EXPECT_EQ(l.TallerThan(h), height > h);
        test::ExpectSameLines(l, fresh, "after the look");
    }
}

// A rich edit control holding a long paragraph, driven by keys; its layout
// compared with a fresh one of its document.
class RichLongParagraphEdit : public test::EditTestBase {
protected:
    TRichEditControl* makeEdit(const WideString& text) {
        auto* r = Make<TRichEditControl>(10, 10, 300, 200);
        send(r, EM_EXLIMITTEXT, 0, 1 << 24);
        r->SetText(text);
        return r;
    }
    static LRESULT send(TRichEditControl* r, UINT msg, WPARAM w = 0, LPARAM l = 0) {
        return SendMessage(r->GetHandle(), msg, w, l);
    }
    static void select(TRichEditControl* r, int at) { send(r, EM_SETSEL, static_cast<WPARAM>(at), at); }
    // The control's lines against a fresh layout of its document at its width.
    static void expectFreshLines(TRichEditControl* r, const std::string& step) {
        TRichLayout fresh(r->Document());
        fresh.SetWidth(r->Layout().GetWidth(), r->Layout().GetWrap());
        test::ExpectSameLines(r->Layout(), fresh, step);
    }
};

// Return, BackSpace at the new paragraph's start and Ctrl+Z of each, near
// either end of a long paragraph of words, in its middle and after a bold
// word (the first half's mark takes the bold format typed there): after each
// key the lines are those a fresh layout gives, and the text is whole.
TEST_F(RichLongParagraphEdit, SplitAndJoinAndTheirUndoGiveTheLinesOfAFreshLayout) {
    const WideString text = wordsOf(40000);
    const int bold = 20011;  // a bold word ends there
    struct Case {
        const char* Name;
        std::function<void(TRichEditControl*)> Place;
        int At;  // where the caret stands
    };
    const Case cases[] = {
        {"near the end",
         [](TRichEditControl*) {
             TestInput::KeyPress(VK_END, ssCtrl);
             for (int i = 0; i < 20; ++i) TestInput::KeyPress(VK_LEFT);
         },
         39980},
        {"near the start",
         [](TRichEditControl*) {
             TestInput::KeyPress(VK_HOME, ssCtrl);
             for (int i = 0; i < 20; ++i) TestInput::KeyPress(VK_RIGHT);
         },
         20},
        {"in the middle", [](TRichEditControl* r) { select(r, 13007); }, 13007},
        {"after a bold word", [&](TRichEditControl* r) { select(r, bold); }, bold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRichEditControl* r = makeEdit(text);
        select(r, bold - 6);
        CHARFORMAT2 b;
        b.dwMask = CFM_BOLD;
        b.dwEffects = CFE_BOLD;
        send(r, EM_SETSEL, bold - 6, bold);
        send(r, EM_SETCHARFORMAT, SCF_SELECTION, PtrToLParam(&b));
        send(r, EM_EMPTYUNDOBUFFER);
        const TRichDocument original = r->Document();
        expectFreshLines(r, "loaded");
        c.Place(r);
        int end = 0;
        ASSERT_EQ(Sel(r, end), c.At);
        struct Step {
            const char* Name;
            Word Key;
            TShiftState Shift;
            int Paragraphs;
        };
        const Step steps[] = {{"Return", VK_RETURN, 0, 2},
                              {"BackSpace", VK_BACK, 0, 1},
                              {"Ctrl+Z of the join", 'Z', ssCtrl, 2},
                              {"Ctrl+Z of the Return", 'Z', ssCtrl, 1}};
        for (const Step& s : steps) {
            TestInput::KeyPress(s.Key, s.Shift);
            const TRichDocument& d = r->Document();
            ASSERT_TRUE(d.CheckInvariants()) << s.Name;
            ASSERT_EQ(d.ParagraphCount(), s.Paragraphs) << s.Name;
            ASSERT_EQ(d.GetText().size(), text.size() + (s.Paragraphs - 1)) << s.Name;
            if (s.Paragraphs == 1) {
                EXPECT_TRUE(d.GetText() == original.GetText()) << s.Name << ": the text whole";
            }
            ASSERT_NO_FATAL_FAILURE(expectFreshLines(r, s.Name));
        }
        EXPECT_EQ(r->Document().GetCharFormat(bold - 6, bold).dwEffects & CFE_BOLD, CFE_BOLD);
        delete r;
    }
}

// Letters without a space wrap letter by letter, so lines after a split or
// a join never line up with the old ones again: the half after the change
// takes the old pieces past a few laid out anew, its lines moved along by
// the CR the key added or took away, where a layout of the whole paragraph
// anew wraps them otherwise.
TEST_F(RichLongParagraphEdit, ASplitOrAJoinTakesThePiecesAfterIt) {
    struct Case {
        const char* Name;
        WideString Text;
        int At;
        Word Key;
        int Moved;  // how far the last line's start moves
    };
    const Case cases[] = {
        {"Return", WideString(200000, u'x'), 100013, VK_RETURN, 1},
        {"BackSpace joining", WideString(100003, u'x') + u"\r" + WideString(100000, u'x'), 100004, VK_BACK,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRichEditControl* r = makeEdit(c.Text);
        TRichLayout& kept = r->Layout();
        const int lastStart = kept.Line(kept.LineCount() - 1).Start;
        select(r, c.At);
        TestInput::KeyPress(c.Key);
        EXPECT_EQ(kept.Line(kept.LineCount() - 1).Start, lastStart + c.Moved)
            << "the last lines moved along, not laid out";
        TRichLayout fresh(r->Document());
        fresh.SetWidth(kept.GetWidth(), true);
        EXPECT_NE(fresh.Line(fresh.LineCount() - 1).Start, lastStart + c.Moved)
            << "laid out anew they wrap otherwise";
        int covered = 0;
        for (int i = 0; i < kept.LineCount(); ++i) {
            ASSERT_EQ(kept.Line(i).Start, covered) << i;
            covered += kept.Line(i).Length + (r->Document().CharAt(covered + kept.Line(i).Length) == u'\r');
            ASSERT_LE(kept.LineEndPos(i).X, kept.GetWidth() + 1) << i;
        }
        EXPECT_EQ(covered, r->Document().GetLength());
        delete r;
    }
}

}  // namespace
