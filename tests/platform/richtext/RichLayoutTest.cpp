// Layout of rich text with pango: line queries, spacing rules, indents,
// alignment, tabs, numbering labels, pixel probes of colours, and
// EM_FORMATRANGE paging and recording into a metafile.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/richtext/RichLayout.h"
#include "tests/platform/richtext/RichTestDocument.h"

using namespace kiv;

namespace {

// Forwards to test::ArialDocumentOf with the twips argument, which defaults to 200 when a test
// leaves it out; the tests below turn twips into pixels at 15 twips per pixel, so that 150 twips
// is 10 px and 720 twips is 48 px.
TRichDocument layoutDocOf(std::u16string_view text, int twips = 200) {
    return test::ArialDocumentOf(text, twips);
}

// Applies the paragraph format from 0 to GetLength(), so every paragraph of the document takes it.
void setPara(TRichDocument& d, const PARAFORMAT2& p) { d.SetParaFormat(0, d.GetLength(), p); }

// "RRRR LLLL BBBB": the first word red, the second a link, the third on a
// green back colour.
TRichDocument colouredWordsDoc(int twips) {
    TRichDocument d = layoutDocOf(u"RRRR LLLL BBBB", twips);
    CHARFORMAT2 red;
    red.dwMask = CFM_COLOR;
    red.crTextColor = RGB(255, 0, 0);
    // Ranges end before their second number: 0–4 is "RRRR", 5–9 is "LLLL" and 10–14 is "BBBB", so
    // the spaces at 4 and 9 keep the document's own format.
    d.SetCharFormat(0, 4, red);
    CHARFORMAT2 link;
    link.dwMask = CFM_LINK;
    link.dwEffects = CFE_LINK;
    d.SetCharFormat(5, 9, link);
    CHARFORMAT2 back;
    back.dwMask = CFM_BACKCOLOR;
    back.crBackColor = RGB(0, 255, 0);
    d.SetCharFormat(10, 14, back);
    return d;
}

// Every paragraph numbered "1.", "2.", ...
void numberParagraphs(TRichDocument& d) {
    PARAFORMAT2 p;
    // The mask names only the numbering fields, so spacing, indents and the other paragraph
    // settings stay as they were.
    p.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTYLE | PFM_NUMBERINGSTART;
    p.wNumbering = PFN_ARABIC;
    p.wNumberingStyle = PFNS_PERIOD;
    p.wNumberingStart = 1;
    setPara(d, p);
}

// Scans the half-open rectangle, from Left up to but not including Right and from Top up to but
// not including Bottom, and stops at the first match; a rectangle that is empty or inverted finds
// nothing and returns false.
bool hasPixel(TImageCanvas& c, const TRect& r, TColor color) {
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (c.GetPixel(x, y) == color) return true;
    return false;
}

}  // namespace

TEST(RichLayout, LinesWrapAndAnswerTheLineQueries) {
    // The first paragraph is 39 letters and 9 spaces, so it takes characters 0 to 47; its CR is at
    // 48, and "next" runs from 49 to 52.
    TRichDocument d = layoutDocOf(u"one two three four five six seven eight nine ten\rnext");
    TRichLayout wide(d);
    // At 2000 px the first paragraph fits on one line, so each paragraph has exactly one line.
    wide.SetWidth(2000, true);
    EXPECT_EQ(wide.LineCount(), 2);
    EXPECT_EQ(wide.LineIndex(1), 49);
    EXPECT_EQ(wide.LineFromChar(48), 0) << "the CR belongs to its paragraph's line";
    EXPECT_EQ(wide.LineFromChar(49), 1);
    // LineIndex answers -1 for a line number past the last line.
    EXPECT_EQ(wide.LineIndex(2), -1);
    // LineLength takes a character position, not a line number: 50 lies inside "next", so the
    // answer is that line's 4 letters.
    EXPECT_EQ(wide.LineLength(50), 4);

    TRichLayout narrow(d);
    narrow.SetWidth(80, true);
    EXPECT_GT(narrow.LineCount(), 4);
    EXPECT_GT(narrow.Height(), wide.Height());
    for (int i = 1; i < narrow.LineCount(); ++i) {
        const TRichLine& l = narrow.Line(i);
        EXPECT_EQ(narrow.LineFromChar(l.Start), i);
        EXPECT_EQ(l.Top, narrow.Line(i - 1).Top + narrow.Line(i - 1).Height);
    }
    TRichLayout unwrapped(d);
    // With wrapping off, the width only bounds nothing: the long paragraph stays on one line wider
    // than 80 px.
    unwrapped.SetWidth(80, false);
    EXPECT_EQ(unwrapped.LineCount(), 2);
    EXPECT_GT(unwrapped.WidestLine(), 80);
}

TEST(RichLayout, PositionsAndHitsAgree) {
    TRichDocument d = layoutDocOf(u"Hello world\r中文 text");
    TRichLayout l(d);
    l.SetWidth(400, true);
    // The loop runs up to and including GetLength(), so the caret position after the last
    // character is tested too. The probe lands 1 px right of and 2 px below each character's
    // position, inside that character's cell, and must hit the same character.
    for (int cp = 0; cp <= d.GetLength(); ++cp) {
        const TPoint p = l.PosFromChar(cp);
        EXPECT_EQ(l.CharFromPos(TPoint{p.X + 1, p.Y + 2}), cp) << cp;
    }
    EXPECT_LT(l.PosFromChar(0).X, l.PosFromChar(5).X);
    // "Hello world" is 11 characters and its CR is at 11, so 12 is the first character of the
    // second paragraph, on a lower line.
    EXPECT_GT(l.PosFromChar(12).Y, 0);
}

TEST(RichLayout, LineSpacingRules) {
    TRichDocument base = layoutDocOf(u"x");
    TRichLayout single(base);
    single.SetWidth(300, true);
    // h is the height of one plain line. Each case below is checked against it.
    const int h = single.Height();
    ASSERT_GT(h, 0);
    struct Case {
        const char* name;
        std::uint8_t rule;
        int spacing;
        int expected;
    };
    // Fixed heights are in twips over 15: 600 gives 40 px and 300 gives 20 px. At least 15 twips
    // is 1 px, less than h, so h wins. The multiple rule takes 60 as three times a line, which
    // gives h * 3.
    const Case cases[] = {
        {"single", LS_SINGLE, 0, h},
        {"one and a half", LS_ONEANDHALF, 0, h * 3 / 2},
        {"double", LS_DOUBLE, 0, h * 2},
        {"at least, more", LS_ATLEAST, 600, 40},
        {"at least, less", LS_ATLEAST, 15, h},
        {"exactly", LS_EXACTLY, 300, 20},
        {"multiple of three", LS_MULTIPLE, 60, h * 3},
    };
    // Each case builds a new document and a new layout, so no earlier rule carries over.
    for (const auto& c : cases) {
        TRichDocument d = layoutDocOf(u"x");
        PARAFORMAT2 p;
        p.dwMask = PFM_LINESPACING;
        p.bLineSpacingRule = c.rule;
        p.dyLineSpacing = c.spacing;
        setPara(d, p);
        TRichLayout l(d);
        l.SetWidth(300, true);
        EXPECT_EQ(l.Height(), c.expected) << c.name;
    }
    TRichDocument spaced = layoutDocOf(u"x");
    PARAFORMAT2 p;
    p.dwMask = PFM_SPACEBEFORE | PFM_SPACEAFTER;
    p.dySpaceBefore = 150;  // 10 px
    p.dySpaceAfter = 300;   // 20 px
    setPara(spaced, p);
    TRichLayout l(spaced);
    l.SetWidth(300, true);
    // Space before and space after add to the line: 10 px + 20 px gives h + 30. The line itself
    // starts below the 10 px space before.
    EXPECT_EQ(l.Height(), h + 30);
    EXPECT_EQ(l.Line(0).Top, 10);
}

TEST(RichLayout, IndentsAlignmentAndTabs) {
    TRichDocument d = layoutDocOf(u"aaaa bbbb cccc dddd eeee ffff gggg");
    PARAFORMAT2 p;
    p.dwMask = PFM_STARTINDENT | PFM_OFFSET;
    p.dxStartIndent = 720;  // 48 px
    // The offset applies to the lines after the first: 48 px + (-24 px) places the wrapped lines
    // at 24 px.
    p.dxOffset = -360;      // others at 24 px
    setPara(d, p);
    TRichLayout l(d);
    // At 120 px the seven words must wrap, which the next assertion checks before the second
    // line's indent is read.
    l.SetWidth(120, true);
    ASSERT_GT(l.LineCount(), 1);
    EXPECT_EQ(l.PosFromChar(0).X, 48);
    EXPECT_EQ(l.PosFromChar(l.LineIndex(1)).X, 24);

    struct Case {
        const char* name;
        std::uint16_t alignment;
        bool expectRightEdge;
        bool expectCentred;
    };
    const Case cases[] = {{"right", PFA_RIGHT, true, false}, {"centre", PFA_CENTER, false, true}};
    for (const auto& c : cases) {
        TRichDocument e = layoutDocOf(u"word");
        PARAFORMAT2 q;
        q.dwMask = PFM_ALIGNMENT;
        q.wAlignment = c.alignment;
        setPara(e, q);
        TRichLayout m(e);
        m.SetWidth(300, true);
        // x0 is where the first letter starts and x1 is the position after "word"'s fourth letter,
        // which is the right edge of the text.
        const int x0 = m.PosFromChar(0).X, x1 = m.PosFromChar(4).X;
        if (c.expectRightEdge) {
            EXPECT_NEAR(x1, 300, 1) << c.name;
        }
        if (c.expectCentred) {
            // Centred text has its midpoint at half of the 300 px width, so x0 + x1 comes to about
            // 300, within 2 px of rounding.
            EXPECT_NEAR(x0 + x1, 300, 2) << c.name;
        }
    }

    TRichDocument t = layoutDocOf(u"a\tb");
    TRichLayout tl(t);
    tl.SetWidth(400, true);
    // Character 2 is the "b" after the tab. The first default stop past the "a" is 720 twips,
    // which is 48 px.
    EXPECT_EQ(tl.PosFromChar(2).X, 48) << "default stops every 720 twips";
    PARAFORMAT2 stops;
    stops.dwMask = PFM_TABSTOPS;
    stops.cTabCount = 1;
    stops.rgxTabs[0] = 1440;
    // The format is set on the document tl already lays out, and tl is queried again without being
    // rebuilt: the layout follows the change, and the single stop at 1440 twips places "b" at 96
    // px.
    setPara(t, stops);
    EXPECT_EQ(tl.PosFromChar(2).X, 96);
}

TEST(RichLayout, NumberingLabels) {
    struct Case {
        const char* name;
        std::uint16_t kind;
        std::uint16_t style;
        int number;
        std::u16string expected;
    };
    const Case cases[] = {
        {"bullet", PFN_BULLET, 0, 1, u"\u2022"},
        {"arabic period", PFN_ARABIC, PFNS_PERIOD, 3, u"3."},
        {"lower letter paren", PFN_LCLETTER, PFNS_PAREN, 28, u"bb)"},
        {"upper letter parens", PFN_UCLETTER, PFNS_PARENS, 2, u"(B)"},
        {"lower roman plain", PFN_LCROMAN, PFNS_PLAIN, 14, u"xiv"},
        {"upper roman", PFN_UCROMAN, PFNS_PERIOD, 1999, u"MCMXCIX."},
    };
    for (const auto& c : cases) {
        PARAFORMAT2 p;
        // Only the two numbering fields are filled in, because RichNumberingLabel is called
        // directly, with no document to apply a mask to.
        p.wNumbering = c.kind;
        p.wNumberingStyle = c.style;
        EXPECT_EQ(RichNumberingLabel(p, c.number), c.expected) << c.name;
    }
    // Consecutive numbered paragraphs count up from the start.
    TRichDocument d = layoutDocOf(u"a\rb\rc");
    // All three paragraphs are numbered from 1, so their labels are "1.", "2." and "3.".
    numberParagraphs(d);
    TRichLayout l(d);
    l.SetWidth(300, true);
    EXPECT_GT(l.PosFromChar(0).X, 10) << "the text moves past its label";
    TImageCanvas canvas(300, 80);
    // Draws the rows from 0 to 80 of the layout onto the canvas at its origin.
    l.Draw(&canvas, TPoint{0, 0}, 0, 80);
    // The rectangle covers the area left of the text, ending 2 px before the first letter, down to
    // the bottom of the third line. Black ink there can only come from the labels.
    EXPECT_TRUE(
        hasPixel(canvas, TRect{0, 0, l.PosFromChar(0).X - 2, l.Line(2).Top + l.Line(2).Height}, clBlack));
}

TEST(RichLayout, ColoursLinksAndBackgroundsShowInPixels) {
    TRichDocument d = colouredWordsDoc(400);
    TRichLayout l(d);
    l.SetWidth(400, true);
    TImageCanvas canvas(400, 60);
    l.Draw(&canvas, TPoint{0, 0}, 0, 60);
    // Every probe below uses the height of the single line, since all three words fit on one line
    // at 400 px.
    const int h = l.Line(0).Height;
    // Builds a rectangle from the x of character a to the x of character b across the line's
    // height, which is the horizontal extent of that run.
    auto span = [&](int a, int b) { return TRect{l.PosFromChar(a).X, 0, l.PosFromChar(b).X, h}; };
    EXPECT_TRUE(hasPixel(canvas, span(0, 4), RGB(255, 0, 0)));
    // A link is drawn in blue even though no colour was set for it, and the red run has no blue in
    // it.
    EXPECT_TRUE(hasPixel(canvas, span(5, 9), RGB(0, 0, 255)));
    EXPECT_FALSE(hasPixel(canvas, span(0, 4), RGB(0, 0, 255)));
    EXPECT_TRUE(hasPixel(canvas, span(10, 14), RGB(0, 255, 0)));
    // The link is underlined: blue in the row just under the baseline area.
    const int underlineRows = l.Line(0).Baseline;
    // Checks the rows from the line's baseline down to its bottom under the link, where only the
    // underline can put blue, since glyphs mostly sit above the baseline.
    EXPECT_TRUE(hasPixel(canvas, TRect{span(5, 9).Left, underlineRows, span(5, 9).Right, h}, RGB(0, 0, 255)));
}

TEST(RichLayout, LinesFormattedIntoAMetafileAreRecordedAsText) {
    // A metafile played into another one (a preview page) at any scale
    // shows what its records say: the lines drawn into it are recorded as
    // text in their colours, with the numbering label and the back colour,
    // never as a picture, which would be stretched there without smoothing.
    TRichDocument d = colouredWordsDoc(300);
    numberParagraphs(d);
    TRichLayout l(d);
    TMetafile picture;
    // The picture is 400 x 60 px, the same size as the 6000 x 900 twip rectangle given to
    // FormatRange below.
    picture.SetWidth(400);
    picture.SetHeight(60);
    {
        // The inner block ends the canvas's lifetime before EmfBytes is read.
        TMetafileCanvas canvas(&picture);
        FORMATRANGE fr;
        fr.hdc = fr.hdcTarget = &canvas;
        fr.rc = TRect{0, 0, 6000, 900};
        fr.rcPage = fr.rc;
        // A range from 0 to -1 asks for the whole document.
        fr.chrg = CHARRANGE{0, -1};
        l.FormatRange(fr, true);
    }
    // The records, read by hand: texts, text colours, brush colours, pictures.
    const std::vector<Byte> emf = picture.EmfBytes();
    // Reads a 32-bit little-endian value at a byte offset, and gives 0 for an offset whose four
    // bytes would pass the end of the buffer.
    const auto u32 = [&emf](size_t at) {
        return at + 4 <= emf.size() ? std::uint32_t(emf[at] | emf[at + 1] << 8 | emf[at + 2] << 16 |
                                                    std::uint32_t(emf[at + 3]) << 24)
                                    : 0u;
    };
    std::u16string texts;
    std::set<std::uint32_t> textColours, brushColours;
    int pictures = 0;
    // Walks the records one after another by each record's size field. A size below the 8-byte
    // header stops the walk, so a zero size can't loop forever and a broken size can't skip
    // backwards.
    for (size_t at = 0; at + 8 <= emf.size();) {
        const std::uint32_t type = u32(at), size = u32(at + 4);
        if (size < 8) break;
        if (type == 84) {  // EMR_EXTTEXTOUTW
            // The text's character count and its offset are read from fixed places in the text
            // record. The UTF-16 code units are then read little-endian from the record's start
            // plus that offset and added to texts.
            const std::uint32_t chars = u32(at + 44), offString = u32(at + 48);
            for (std::uint32_t i = 0; i < chars; ++i)
                texts += char16_t(emf[at + offString + 2 * i] | emf[at + offString + 2 * i + 1] << 8);
        }
        if (type == 24) textColours.insert(u32(at + 8));    // EMR_SETTEXTCOLOR
        if (type == 39) brushColours.insert(u32(at + 16));  // EMR_CREATEBRUSHINDIRECT
        // EMR_BITBLT, EMR_STRETCHBLT, EMR_SETDIBITSTODEVICE, EMR_STRETCHDIBITS, EMR_ALPHABLEND
        if (type == 76 || type == 77 || type == 80 || type == 81 || type == 114) ++pictures;
        at += size;
    }
    EXPECT_NE(texts.find(u"1."), std::u16string::npos) << "the numbering label";
    EXPECT_NE(texts.find(u"RRRR"), std::u16string::npos);
    EXPECT_NE(texts.find(u"LLLL"), std::u16string::npos);
    EXPECT_NE(texts.find(u"BBBB"), std::u16string::npos);
    EXPECT_TRUE(textColours.count(RGB(255, 0, 0))) << "the red run";
    EXPECT_TRUE(textColours.count(RGB(0, 0, 255))) << "the link";
    EXPECT_TRUE(brushColours.count(RGB(0, 255, 0))) << "the back colour";
    EXPECT_EQ(pictures, 0);
}

TEST(RichLayout, FormatRangePagesWholeLines) {
    std::u16string text;
    // Builds 40 short paragraphs, "line number A" to "line number N" with the letters going round
    // after Z, each ending in CR.
    for (int i = 0; i < 40; ++i) text += u"line number " + std::u16string(1, char16_t(u'A' + i % 26)) + u"\r";
    TRichDocument d = layoutDocOf(text);
    TRichLayout l(d);
    TImageCanvas canvas(300, 200);
    int cp = 0, pages = 0;
    int lastNext = -1;
    // Pages start where the last one ended. The cap of 100 pages ends the loop even if FormatRange
    // stopped moving forward.
    while (cp < d.GetLength() && pages < 100) {
        FORMATRANGE fr;
        fr.hdc = &canvas;
        fr.hdcTarget = &canvas;
        // 3000 x 1500 twips over 15 twips per pixel is 200 x 100 px.
        fr.rc = TRect{0, 0, 3000, 1500};  // 200 x 100 px
        fr.rcPage = fr.rc;
        fr.chrg = CHARRANGE{cp, -1};
        // Measuring is done on a copy, because FormatRange writes the height it used back into the
        // copy's rc.Bottom. The copy keeps fr's rectangle unchanged for the drawing call.
        FORMATRANGE measure = fr;
        const int measured = l.FormatRange(measure, false);
        const int next = l.FormatRange(fr, true);
        // Measuring and drawing the same page must end at the same character.
        EXPECT_EQ(measured, next);
        EXPECT_LE(measure.rc.Bottom, 1500);
        EXPECT_GT(measure.rc.Bottom, 0);
        EXPECT_GT(next, cp);
        // When next is the document's end, both sides are the same and the check passes. Otherwise
        // next must be the first character of its line, so no page splits a line.
        EXPECT_EQ(l.LineIndex(l.LineFromChar(next)),
                  next == d.GetLength() ? l.LineIndex(l.LineFromChar(next)) : next)
            << "pages end on line starts";
        lastNext = next;
        cp = next;
        ++pages;
    }
    EXPECT_EQ(lastNext, d.GetLength());
    EXPECT_GT(pages, 3);
    // A rectangle lower than one line still places that line and moves on.
    FORMATRANGE tiny;
    tiny.hdc = &canvas;
    tiny.rc = TRect{0, 0, 3000, 30};
    tiny.chrg = CHARRANGE{0, -1};
    EXPECT_EQ(l.FormatRange(tiny, true), l.LineIndex(1));
    // An empty range renders nothing and answers its start.
    tiny.chrg = CHARRANGE{5, 5};
    EXPECT_EQ(l.FormatRange(tiny, false), 5);
}

TEST(RichLayout, SixHundredDpiScalesTheLayout) {
    // screen uses the default scale; printer is set to 600 dpi.
    TRichDocument d = layoutDocOf(u"scaled text here");
    TRichLayout screen(d), printer(d);
    screen.SetWidth(1000, true);
    printer.SetDpi(600);
    // 6250 px at 600 dpi is the same width as 1000 px at 96 dpi, since 6250 * 96 / 600 = 1000, so
    // both wrap alike and every measure scales by 600/96.
    printer.SetWidth(6250, true);
    EXPECT_NEAR(printer.Height(), screen.Height() * 600 / 96, 4);
    // The tolerances of 4 and 6 px allow for rounding at the larger scale.
    EXPECT_NEAR(printer.PosFromChar(6).X, screen.PosFromChar(6).X * 600.0 / 96, 6);
}

TEST(RichLayout, LongWordsBreakWhereTheLineIsFull) {
    // A word with nowhere to break is cut where the next letter would pass
    // the line's width, on a line of its own after other text, so its pieces
    // read back as the word.  Each case names the paragraph's first-line
    // indent in twips and where the long word starts.
    const std::u16string word(300, u'm');
    struct Case {
        const char* name;
        std::u16string text;
        int firstIndent;
        int wordStart;
    };
    // The first-line indent is 720 twips, 48 px, on the first line only. "twice" puts two long
    // words in one paragraph, so the second also has to start a new line.
    const Case cases[] = {
        {"alone", word, 0, 0},
        {"after a short word", u"ab " + word + u" cd", 0, 3},
        {"indented first line", word, 720, 0},
        {"twice in a paragraph", word + u" " + word, 0, 0},
    };
    for (const auto& c : cases) {
        TRichDocument d = layoutDocOf(c.text);
        PARAFORMAT2 p;
        p.dwMask = PFM_STARTINDENT;
        p.dxStartIndent = c.firstIndent;
        setPara(d, p);
        TRichLayout l(d);
        l.SetWidth(200, true);
        // A word cut at 200 px has to give more than five lines.
        ASSERT_GT(l.LineCount(), 5) << c.name;
        EXPECT_EQ(l.Line(0).Start, 0) << c.name;
        if (c.wordStart > 0) {
            EXPECT_EQ(l.LineIndex(1), c.wordStart) << c.name << ": the word starts a line";
        }
        // One letter's width is estimated as the mean over the word's first five letters, since
        // all the letters are the same 'm'.
        const double letter = (l.PosFromChar(c.wordStart + 5).X - l.PosFromChar(c.wordStart).X) / 5.0;
        for (int i = 0; i < l.LineCount(); ++i) {
            const TRichLine& line = l.Line(i);
            if (i > 0) {
                // Each line starts where the line before it ended, so no character is lost or
                // repeated between lines.
                EXPECT_EQ(line.Start, l.Line(i - 1).Start + l.Line(i - 1).Length) << c.name << i;
            }
            const int end = line.Start + line.Length;
            // The x after the line's last letter (a space at the end hangs).
            const int last = d.CharAt(end - 1) == u' ' ? end - 1 : end;
            // right is where the line's last letter ends: its start plus one letter width. The 0.5
            // px in the next check allows for rounding of that estimate.
            const double right = l.PosFromChar(last - 1).X + letter;
            EXPECT_LE(right, 200.5) << c.name << ": line " << i << " fits";
            // When the line ends between two 'm's, the cut fell inside the word.
            const bool insideWord = d.CharAt(end) == u'm' && d.CharAt(end - 1) == u'm';
            if (insideWord) {
                // A cut inside the word must come where one more letter would pass the width, so
                // right + letter must exceed 198 px, allowing 2 px of rounding.
                EXPECT_GT(right + letter, 198) << c.name << ": line " << i << " is full";
            }
        }
        // The last line ends at the document's end, so the lines together cover all of the text.
        EXPECT_EQ(l.Line(l.LineCount() - 1).Start + l.Line(l.LineCount() - 1).Length, d.GetLength())
            << c.name;
    }
}

TEST(RichLayout, BrokenWordsShowNoAddedHyphen) {
    // Cut for want of room, short or long, a word shows as typed: nothing is
    // drawn past its last letter on the line.
    for (const int letters : {20, 300}) {
        // Letters of 20 and of 300 are both wider than the 100 px line, so each run is cut at
        // least once.
        TRichDocument d = layoutDocOf(std::u16string(static_cast<size_t>(letters), u'n'), 400);
        TRichLayout l(d);
        l.SetWidth(100, true);
        ASSERT_GT(l.LineCount(), 1) << letters;
        TImageCanvas canvas(160, 80);
        canvas.GetBrush()->SetColor(clWhite);
        // The canvas is filled white first, so any black pixel can only come from the layout's own
        // drawing.
        canvas.FillRect(TRect{0, 0, 160, 80});
        l.Draw(&canvas, TPoint{0, 0}, 0, 80);
        const TRichLine& first = l.Line(0);
        // A letter's width is averaged over the first line's letters, from the first one to the
        // last one.
        const double letter = (l.PosFromChar(first.Length - 1).X - l.PosFromChar(0).X) / (first.Length - 1.0);
        const int right = static_cast<int>(l.PosFromChar(first.Length - 1).X + letter);
        // Any black from 2 px past the last letter to the canvas's right edge, in the first line's
        // rows, would be a hyphen or some other mark after the cut.
        EXPECT_FALSE(hasPixel(canvas, TRect{right + 2, first.Top, 160, first.Top + first.Height}, clBlack))
            << letters << " letters";
    }
}

TEST(RichLayout, LineQueriesFollowEveryChangeOfTheDocument) {
    // One layout kept while the document changes answers for the text as it
    // is now: every position's line is the last line starting at or before it.
    TRichDocument d = layoutDocOf(u"one two three four five six seven\rshort\rlast line of text here");
    TRichLayout l(d);
    l.SetWidth(90, true);
    const auto check = [&](const char* step) {
        ASSERT_GT(l.LineCount(), 3) << step;
        for (int cp = 0; cp <= d.GetLength(); ++cp) {
            int expected = 0;
            // The expected line is the last line whose start is at or before cp and whose
            // paragraph is cp's paragraph, which is worked out independently of LineFromChar.
            for (int i = 0; i < l.LineCount(); ++i)
                if (l.LineIndex(i) <= cp && d.ParagraphOf(l.LineIndex(i)) == d.ParagraphOf(cp)) expected = i;
            // An ASSERT inside the lambda returns only from the lambda. The test then goes on to
            // the next step.
            ASSERT_EQ(l.LineFromChar(cp), expected) << step << " at " << cp;
        }
        for (int i = 0; i < l.LineCount(); ++i) {
            const TRichLine& line = l.Line(i);
            EXPECT_EQ(l.LineIndex(i), line.Start) << step;
            EXPECT_EQ(l.LineLength(line.Start), line.Length) << step;
        }
        // One past the last line answers -1.
        EXPECT_EQ(l.LineIndex(l.LineCount()), -1) << step;
    };
    check("first layout");
    const int before = l.LineCount();
    // Inserts a whole new first paragraph, in the format at the start of the document, into the
    // document l already lays out.
    d.ReplaceText(0, 0, u"inserted words at the top\r", d.GetCharFormat(0, 0));
    check("paragraph inserted");
    EXPECT_GT(l.LineCount(), before);
    // The old first paragraph now starts at ParagraphStart(1). Its first line comes right after
    // the line holding the new paragraph's CR.
    EXPECT_EQ(l.LineFromChar(d.ParagraphStart(1)), l.LineFromChar(d.ParagraphStart(1) - 1) + 1);
    // Deleting from the start of paragraph 2 to the start of paragraph 3 removes paragraph 2 with
    // its CR.
    d.ReplaceText(d.ParagraphStart(2), d.ParagraphStart(3), u"", d.GetCharFormat(0, 0));
    check("paragraph deleted");
    CHARFORMAT2 big;
    big.dwMask = CFM_SIZE;
    // 400 is larger than the 200 twips the document was built with, so the first five characters
    // grow.
    big.yHeight = 400;
    // top is read before the format changes, as the baseline for the push-down check.
    const int top = l.Line(l.LineCount() - 1).Top;
    d.SetCharFormat(0, 5, big);
    check("format changed");
    EXPECT_GT(l.Line(l.LineCount() - 1).Top, top) << "larger letters push the lines down";
}

TEST(RichLayout, LinesLaidOutAsAskedAgreeWithTheWholeLayout) {
    // Paragraphs are laid out from the top only as far as a query or a
    // drawing reaches; whichever order the questions come in, the lines are
    // those of the document laid out whole.  Numbered paragraphs count on
    // across the paragraphs laid out at different times.
    std::u16string text;
    for (int i = 0; i < 30; ++i)
        text += u"paragraph " + std::u16string(1, char16_t(u'a' + i % 26)) + u" with words that wrap here\r";
    TRichDocument d = layoutDocOf(text);
    PARAFORMAT2 numbered;
    numbered.dwMask = PFM_NUMBERING | PFM_SPACEBEFORE;
    numbered.wNumbering = PFN_ARABIC;
    numbered.dySpaceBefore = 60;
    // Paragraphs 10 to 19 get numbering and 60 twips, 4 px, of space before; ParagraphStart(20) is
    // where the range ends.
    d.SetParaFormat(d.ParagraphStart(10), d.ParagraphStart(20), numbered);
    struct Case {
        const char* Name;
        std::function<void(TRichLayout&)> FirstQuestion;
    };
    TImageCanvas canvas(200, 60);
    const Case cases[] = {
        {"DrawTheTop",
         [&](TRichLayout& l) {
             l.Draw(&canvas, TPoint{0, 0}, 0, 60);
         }},
        {"LineOfTheLastCharacter", [&](TRichLayout& l) { l.LineFromChar(d.GetLength()); }},
        {"PositionInTheMiddle",
         [&](TRichLayout& l) {
             l.CharFromPos(TPoint{5, 300});
         }},
        {"LineByIndex", [&](TRichLayout& l) { l.LineIndex(25); }},
        {"FormatRangeOfTheTop",
         [&](TRichLayout& l) {
             FORMATRANGE fr;
             fr.hdc = fr.hdcTarget = &canvas;
             fr.rc = fr.rcPage = TRect{0, 0, 1800, 900};
             fr.chrg = CHARRANGE{0, -1};
             l.FormatRange(fr, true);
         }},
    };
    // whole is the reference. Asking for LineCount on it gives the lines of the whole document.
    TRichLayout whole(d);
    whole.SetWidth(120, true);
    const int lines = whole.LineCount();
    ASSERT_GT(lines, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRichLayout l(d);
        l.SetWidth(120, true);
        // The first question comes before any other query, so the layout starts out from exactly
        // the state that question leaves. Paragraph 15's line, inside the numbered run, is checked
        // next.
        c.FirstQuestion(l);
        EXPECT_EQ(l.LineFromChar(d.ParagraphStart(15)), whole.LineFromChar(d.ParagraphStart(15)));
        ASSERT_EQ(l.LineCount(), lines);
        for (int i = 0; i < lines; ++i) {
            EXPECT_EQ(l.Line(i).Start, whole.Line(i).Start) << i;
            EXPECT_EQ(l.Line(i).Top, whole.Line(i).Top) << i;
            EXPECT_EQ(l.Line(i).Height, whole.Line(i).Height) << i;
        }
        EXPECT_EQ(l.Height(), whole.Height());
        EXPECT_EQ(l.WidestLine(), whole.WidestLine());
        // A change near the end lays the rest out again where it is asked for.
        d.ReplaceText(d.ParagraphStart(28), d.ParagraphStart(28), u"more words at the end\r",
                      d.GetCharFormat(0, 0));
        whole.Update();
        EXPECT_EQ(l.LineFromChar(d.GetLength()), whole.LineFromChar(d.GetLength()));
        EXPECT_EQ(l.Height(), whole.Height());
        // The added paragraph is deleted again, so each case starts from the same text.
        d.ReplaceText(d.ParagraphStart(28), d.ParagraphStart(29), u"", d.GetCharFormat(0, 0));
    }
}

TEST(RichLayout, ATextColourRecoloursTheLinesWithoutMovingThem) {
    // The focus cell shows its rich text in one colour and takes its own
    // colours back when the focus leaves; the lines stay where they were.
    TRichDocument d = layoutDocOf(u"RRRR black\rsecond RRRR", 400);
    CHARFORMAT2 red;
    red.dwMask = CFM_COLOR;
    red.crTextColor = RGB(255, 0, 0);
    d.SetCharFormat(0, 4, red);
    d.SetCharFormat(d.ParagraphStart(1) + 7, d.ParagraphStart(1) + 11, red);
    TRichLayout l(d);
    l.SetWidth(400, true);
    const int height = l.Height();
    const int secondTop = l.Line(1).Top;
    struct Case {
        const char* Name;
        TColor TextColor;
        bool Red, White;
    };
    // clNone gives each run its own colours back. White recolours every run, red ones included.
    // The last case checks that the red comes back after white.
    const Case cases[] = {
        {"OwnColours", clNone, true, false},
        {"HighlightText", clWhite, false, true},
        {"OwnColoursAgain", clNone, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        l.SetTextColor(c.TextColor);
        TImageCanvas canvas(400, height);
        // A navy background keeps white text apart from the canvas, so a white pixel can only be
        // text.
        canvas.GetBrush()->SetColor(RGB(0, 0, 128));
        canvas.FillRect(TRect{0, 0, 400, height});
        l.Draw(&canvas, TPoint{0, 0}, 0, height);
        // Both lines are checked on their own, so each paragraph must follow the text colour.
        for (const TRect r : {TRect{0, 0, 400, secondTop}, TRect{0, secondTop, 400, height}}) {
            EXPECT_EQ(hasPixel(canvas, r, RGB(255, 0, 0)), c.Red);
            EXPECT_EQ(hasPixel(canvas, r, RGB(255, 255, 255)), c.White);
        }
        // Recolouring must not change the height or move the second line.
        EXPECT_EQ(l.Height(), height);
        EXPECT_EQ(l.Line(1).Top, secondTop);
    }
}

TEST(RichLayout, AnEditedLayoutAgreesWithAFreshLayoutOfTheEditedDocument) {
    // A kept layout lays out again only the paragraphs an edit changed and
    // moves the lines after them; whatever the edit and however much was laid
    // out before it, every line, height and position is that of a layout of
    // the edited document made afresh.
    const auto makeDoc = [] {
        std::u16string text;
        for (int i = 0; i < 40; ++i) {
            text += u"line " + std::u16string(1, char16_t(u'a' + i % 26));
            if (i % 7 == 3) text += u"\tafter a tab\tand another";
            if (i % 9 == 5) text += u" with enough words in it to wrap onto a second line or more";
            text += u"\r";
        }
        text += u"end";
        TRichDocument d = layoutDocOf(text);
        CHARFORMAT2 boldRed;
        boldRed.dwMask = CFM_BOLD | CFM_COLOR;
        boldRed.dwEffects = CFE_BOLD;
        boldRed.crTextColor = RGB(255, 0, 0);
        for (int k = 0; k < 40; k += 4)
            d.SetCharFormat(d.ParagraphStart(k), d.ParagraphStart(k) + 4, boldRed);
        PARAFORMAT2 numbered;
        numbered.dwMask = PFM_NUMBERING;
        numbered.wNumbering = PFN_ARABIC;
        d.SetParaFormat(d.ParagraphStart(30), d.ParagraphStart(35), numbered);
        return d;
    };
    CHARFORMAT2 big;
    big.dwMask = CFM_SIZE;
    big.yHeight = 360;
    // The position offset characters from the start of paragraph k. A negative offset reaches back
    // into the paragraph before: at(d, 15, -1) is the CR that ends paragraph 14.
    const auto at = [](TRichDocument& d, int k, int offset) { return d.ParagraphStart(k) + offset; };
    // Copies the document, edits the copy and hands the copy to the original with TakeContent, so
    // the kept layout sees the whole content replaced rather than a single edit.
    const auto readAgain = [](TRichDocument& d, int a, int b, std::u16string_view text) {
        TRichDocument read = d;
        read.ReplaceText(a, b, text, read.CharFormatAt(0));
        d.TakeContent(std::move(read));
    };
    struct Case {
        const char* Name;
        std::function<void(TRichDocument&)> Edit;
    };
    const Case cases[] = {
        {"a letter typed",
         [&](TRichDocument& d) {
             d.ReplaceText(at(d, 12, 2), at(d, 12, 2), u"x", d.CharFormatAt(at(d, 12, 2)));
         }},
        {"words typed until the line wraps",
         [&](TRichDocument& d) {
             d.ReplaceText(at(d, 6, 4), at(d, 6, 4), u" more words typed here to wrap the line",
                           d.CharFormatAt(0));
         }},
        {"Return splits a paragraph",
         [&](TRichDocument& d) { d.ReplaceText(at(d, 10, 3), at(d, 10, 3), u"\r", d.CharFormatAt(0)); }},
        {"BackSpace joins two paragraphs",
         [&](TRichDocument& d) { d.ReplaceText(at(d, 15, -1), at(d, 15, 0), u"", d.CharFormatAt(0)); }},
        {"a wrapped paragraph deleted",
         [&](TRichDocument& d) { d.ReplaceText(at(d, 14, 0), at(d, 15, 0), u"", d.CharFormatAt(0)); }},
        {"many lines pasted",
         [&](TRichDocument& d) {
             std::u16string lines;
             for (int i = 0; i < 200; ++i) lines += u"pasted\tline\r";
             d.ReplaceText(at(d, 20, 2), at(d, 20, 2), lines, d.CharFormatAt(0));
         }},
        {"a selection over paragraphs typed over",
         [&](TRichDocument& d) { d.ReplaceText(at(d, 8, 2), at(d, 11, 3), u"y", d.CharFormatAt(0)); }},
        {"larger letters over paragraphs",
         [&](TRichDocument& d) { d.SetCharFormat(at(d, 16, 0), at(d, 19, 2), big); }},
        {"the first paragraph changed",
         [&](TRichDocument& d) { d.ReplaceText(0, 0, u"first\r", d.CharFormatAt(0)); }},
        {"the last paragraph changed",
         [&](TRichDocument& d) {
             d.ReplaceText(d.GetLength(), d.GetLength(), u" of it\rand more", d.CharFormatAt(0));
         }},
        {"a paragraph before the numbered ones",
         [&](TRichDocument& d) { d.ReplaceText(at(d, 30, 0), at(d, 30, 0), u"plain\r", d.CharFormatAt(0)); }},
        {"a numbered paragraph split",
         [&](TRichDocument& d) { d.ReplaceText(at(d, 32, 2), at(d, 32, 2), u"\r", d.CharFormatAt(0)); }},
        {"a numbered paragraph deleted",
         [&](TRichDocument& d) { d.ReplaceText(at(d, 31, 0), at(d, 32, 0), u"", d.CharFormatAt(0)); }},
        // A whole text read in again (an editor loading its cell) is an edit
        // of where it differs from the one there (here with a to b replaced
        // by text).
        {"read in again with a paragraph added in front",
         [&](TRichDocument& d) { readAgain(d, 0, 0, u"new\r"); }},
        {"read in again with a paragraph added between two",
         [&](TRichDocument& d) { readAgain(d, at(d, 20, 0), at(d, 20, 0), u"new\r"); }},
        {"read in again without a paragraph",
         [&](TRichDocument& d) { readAgain(d, at(d, 14, 0), at(d, 15, 0), u""); }},
        {"read in again with a word changed",
         [&](TRichDocument& d) { readAgain(d, at(d, 23, 1), at(d, 23, 3), u"INE"); }},
    };
    // A new layout of the edited document, at the same 150 px width, is the reference. Lines are
    // compared with ExpectSameLines, and the middle character's line with LineFromChar.
    const auto agree = [](TRichLayout& kept, TRichDocument& d, const std::string& step) {
        TRichLayout fresh(d);
        fresh.SetWidth(150, true);
        test::ExpectSameLines(kept, fresh, step);
        EXPECT_EQ(kept.LineFromChar(d.GetLength() / 2), fresh.LineFromChar(d.GetLength() / 2)) << step;
    };
    for (const Case& c : cases)
        for (const bool whole : {true, false}) {
            // Laid out whole, as an editor with a scroll bar has it, or down to the middle.
            const std::string name = std::string(c.Name) + (whole ? " (laid out whole)" : " (half laid out)");
            TRichDocument d = makeDoc();
            TRichLayout kept(d);
            kept.SetWidth(150, true);
            // Height lays the document out whole; a line query at paragraph 20 lays it out only
            // down to there.
            if (whole)
                kept.Height();
            else
                kept.LineFromChar(d.ParagraphStart(20));
            c.Edit(d);
            // The document's own invariants are checked before the layout is compared, so a broken
            // edit fails apart from a broken layout.
            ASSERT_TRUE(d.CheckInvariants()) << name;
            agree(kept, d, name);
            // A second edit after the first, and its undo, from the layout kept.
            const TRichDocument before = d;
            // Splits paragraph 25 after its first letter and adds a "z", as a second edit made on
            // the same kept layout.
            d.ReplaceText(at(d, 25, 1), at(d, 25, 1), u"\rz", d.CharFormatAt(0));
            agree(kept, d, name + ", then a paragraph split further down");
            d.Replace(0, d.GetLength(), before, true);
            agree(kept, d, name + ", then everything replaced");
        }
}

TEST(RichLayout, ALongDocumentLaidOutWholeShowsItsLastParagraphsAsTheyAreAlone) {
    // Once a long document is laid out, most of its paragraphs keep only the
    // measures of their lines; showing them, finding positions and hits there
    // lays them out again, to the lines, numbers and pixels of the same
    // paragraphs laid out as a short document of their own.
    std::u16string text;
    // 1300 wrapping paragraphs with a tab each. The last 100 start at ParagraphStart(1200), and
    // numbering covers 1250 to 1279.
    for (int i = 0; i < 1300; ++i)
        text += u"paragraph " + std::u16string(1, char16_t(u'a' + i % 26)) + u"\twith words that wrap here\r";
    TRichDocument d = layoutDocOf(text);
    PARAFORMAT2 numbered;
    numbered.dwMask = PFM_NUMBERING;
    numbered.wNumbering = PFN_ARABIC;
    d.SetParaFormat(d.ParagraphStart(1250), d.ParagraphStart(1280), numbered);
    const int base = d.ParagraphStart(1200);
    // tail is an independent document made of paragraphs 1200 onward. Its numbered paragraphs are
    // the same ones, so their labels count the same way there.
    TRichDocument tail = d.Extract(base, d.GetLength());
    TRichLayout whole(d), alone(tail);
    whole.SetWidth(120, true);
    alone.SetWidth(120, true);
    // Lays out the whole long document before any query is made in its tail.
    whole.Height();
    const int first = whole.LineFromChar(base), lines = whole.LineCount();
    const int top = whole.Line(first).Top;
    // The tail has the same number of lines in both layouts.
    ASSERT_EQ(lines - first, alone.LineCount());
    for (int i = first; i < lines; ++i) {
        const TRichLine& line = whole.Line(i);
        // Positions in alone are offset by base in characters and by top in pixels, so each
        // whole-layout answer is compared with the alone answer moved by those amounts.
        const TPoint at = alone.PosFromChar(line.Start + 1 - base);
        ASSERT_EQ(whole.PosFromChar(line.Start + 1), (TPoint{at.X, at.Y + top})) << i;
        const TPoint end = alone.LineEndPos(i - first);
        ASSERT_EQ(whole.LineEndPos(i), (TPoint{end.X, end.Y + top})) << i;
        // The hit probe is 30 px in, halfway down each line.
        const TPoint inside{30, line.Top + line.Height / 2};
        ASSERT_EQ(whole.CharFromPos(inside) - base, alone.CharFromPos(TPoint{30, inside.Y - top})) << i;
    }
    const int shownTop = alone.Line(40).Top;
    TImageCanvas a(140, 300), b(140, 300);
    // Each layout is drawn with its origin moved up by the window's top and only that window's
    // rows asked for, so both canvases show the same paragraphs from row 0.
    whole.Draw(&a, TPoint{0, -(top + shownTop)}, top + shownTop, top + shownTop + 300);
    alone.Draw(&b, TPoint{0, -shownTop}, shownTop, shownTop + 300);
    int differing = 0, inked = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 140; ++x) {
            differing += a.GetPixel(x, y) != b.GetPixel(x, y);
            // inked counts black pixels in the alone picture, so that an empty drawing in both
            // could not pass the comparison.
            inked += b.GetPixel(x, y) == clBlack;
        }
    EXPECT_GT(inked, 0) << "the numbered lines are drawn";
    EXPECT_EQ(differing, 0);
}
