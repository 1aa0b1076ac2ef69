// The rich-text document: record layouts, positions with one CR between
// paragraphs, editing through fragments, and masked format reads and writes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/richtext/RichDocument.h"

using namespace kiv;

namespace {

// Only CFM_BOLD is in the mask, so writing this record changes boldness alone. The effect bits and
// members outside the mask are ignored, as WritingAppliesOnlyMaskedMembers shows.
CHARFORMAT2 boldFormat() {
    CHARFORMAT2 f;
    f.dwMask = CFM_BOLD;
    f.dwEffects = CFE_BOLD;
    return f;
}

// Builds a document by replacing the empty range at 0 in the default format. Line breaks in the
// text therefore go through the same conversion to single CRs that every other edit gets.
TRichDocument docOf(std::u16string_view text) {
    TRichDocument d;
    d.ReplaceText(0, 0, text, d.GetDefaultCharFormat());
    return d;
}

}  // namespace

// Compares byte sizes and offsets with fixed numbers, so records passed by pointer through
// messages keep the layout the readers of those messages expect. Each failure is reported with the
// member's name.
TEST(RichRecords, LayoutsAtThePublishedOffsets) {
    struct Case {
        const char* name;
        size_t offset;
        size_t expected;
    };
    const Case cases[] = {
        {"CHARFORMAT2 size", sizeof(CHARFORMAT2), 84},
        {"dwEffects", offsetof(CHARFORMAT2, dwEffects), 8},
        {"yHeight", offsetof(CHARFORMAT2, yHeight), 12},
        {"crTextColor", offsetof(CHARFORMAT2, crTextColor), 20},
        {"bCharSet", offsetof(CHARFORMAT2, bCharSet), 24},
        {"szFaceName", offsetof(CHARFORMAT2, szFaceName), 26},
        {"wWeight", offsetof(CHARFORMAT2, wWeight), 58},
        {"crBackColor", offsetof(CHARFORMAT2, crBackColor), 64},
        {"bUnderlineType", offsetof(CHARFORMAT2, bUnderlineType), 80},
        {"bRevAuthor", offsetof(CHARFORMAT2, bRevAuthor), 82},
        {"PARAFORMAT2 size", sizeof(PARAFORMAT2), 188},
        {"wAlignment", offsetof(PARAFORMAT2, wAlignment), 24},
        {"cTabCount", offsetof(PARAFORMAT2, cTabCount), 26},
        {"rgxTabs", offsetof(PARAFORMAT2, rgxTabs), 28},
        {"dySpaceBefore", offsetof(PARAFORMAT2, dySpaceBefore), 156},
        {"dyLineSpacing", offsetof(PARAFORMAT2, dyLineSpacing), 164},
        {"bLineSpacingRule", offsetof(PARAFORMAT2, bLineSpacingRule), 170},
        {"wNumberingStyle", offsetof(PARAFORMAT2, wNumberingStyle), 178},
        {"wNumberingTab", offsetof(PARAFORMAT2, wNumberingTab), 180},
    };
    for (const auto& c : cases) EXPECT_EQ(c.offset, c.expected) << c.name;
}

TEST(RichDocument, PositionsCountOneCrBetweenParagraphs) {
    struct Case {
        const char* name;
        std::u16string input;
        int paragraphs;
        int length;
        std::u16string text;
    };
    // CR LF counts as one break, but LF followed by CR counts as two. So "ab\n\rcd" becomes
    // a,b,CR,CR,c,d: 6 units in 3 paragraphs. An empty input still has one paragraph, and a
    // trailing break leaves an empty last paragraph: "ab\r\n" gives 2 paragraphs of total length
    // 3.
    const Case cases[] = {
        {"empty", u"", 1, 0, u""},
        {"LF", u"ab\ncd", 2, 5, u"ab\rcd"},
        {"CR", u"ab\rcd", 2, 5, u"ab\rcd"},
        {"CR LF is one break", u"ab\r\ncd", 2, 5, u"ab\rcd"},
        {"LF CR is two", u"ab\n\rcd", 3, 6, u"ab\r\rcd"},
        {"trailing break", u"ab\r\n", 2, 3, u"ab\r"},
    };
    for (const auto& c : cases) {
        TRichDocument d = docOf(c.input);
        EXPECT_EQ(d.ParagraphCount(), c.paragraphs) << c.name;
        EXPECT_EQ(d.GetLength(), c.length) << c.name;
        EXPECT_EQ(d.GetText(), c.text) << c.name;
        // The invariants are checked after every case, including the empty one.
        EXPECT_TRUE(d.CheckInvariants()) << c.name;
    }
    // Positions here are a0 b1 CR2 c3 d4 CR5 e6 f7, and the paragraphs start at 0, 3 and 6.
    TRichDocument d = docOf(u"ab\rcd\ref");
    // A paragraph's closing CR counts as part of that paragraph, so position 2 is still in
    // paragraph 0 and position 3 is the first unit of paragraph 1.
    EXPECT_EQ(d.ParagraphOf(2), 0);  // the CR after "ab"
    EXPECT_EQ(d.ParagraphOf(3), 1);
    // 3 units for "ab\r" plus 3 for "cd\r" put paragraph 2 at 6.
    EXPECT_EQ(d.ParagraphStart(2), 6);
    // The range 1..7 holds b, CR, c, d, CR, e. Each CR is written as the given separator, so 6
    // units come out as 8.
    EXPECT_EQ(d.GetText(1, 7, u"\r\n"), u"b\r\ncd\r\ne");
}

TEST(RichDocument, ReplaceAcrossParagraphsJoinsHeadAndTail) {
    TRichDocument d = docOf(u"one\rtwo\rthree");
    // In "one\rtwo\rthree" the range 2..9 covers "e\rtwo\rt", leaving "on" and "hree". The LF in
    // "X\nY" becomes a CR. "on" joins the first inserted line and "hree" joins the last, so three
    // paragraphs become two: "onX\rYhree".
    d.ReplaceText(2, 9, u"X\nY", d.GetDefaultCharFormat());
    EXPECT_EQ(d.GetText(), u"onX\rYhree");
    EXPECT_TRUE(d.CheckInvariants());
    // Deleting everything leaves one empty paragraph, never zero, which matches the "empty" case
    // above.
    d.ReplaceText(0, d.GetLength(), u"", d.GetDefaultCharFormat());
    EXPECT_EQ(d.ParagraphCount(), 1);
    EXPECT_EQ(d.GetLength(), 0);
}

TEST(RichDocument, ReadingARangeMasksMembersThatDiffer) {
    TRichDocument d = docOf(u"plain bold");
    // Bolding 6..10 splits the single paragraph into two runs, "plain " and "bold", and the run
    // count below checks that split.
    d.SetCharFormat(6, 10, boldFormat());
    EXPECT_TRUE(d.CheckInvariants());
    EXPECT_EQ(d.Paragraph(0).Runs.size(), 2u);

    // Reading over both runs clears the mask bit of each member that differs between them. Members
    // both runs share keep their bits.
    CHARFORMAT2 whole = d.GetCharFormat(0, 10);
    EXPECT_EQ(whole.dwMask & CFM_BOLD, 0u) << "bold differs over the range";
    // Bolding also set wWeight to 700 in the second run, as the tail read below shows. The weight
    // differs across the range too, so its bit is cleared.
    EXPECT_EQ(whole.dwMask & CFM_WEIGHT, 0u) << "so does the weight";
    EXPECT_NE(whole.dwMask & CFM_FACE, 0u) << "the face is the same";
    EXPECT_NE(whole.dwMask & CFM_SIZE, 0u);

    // A range inside one run has nothing that differs, so every bit in CFM_ALL2 is set.
    CHARFORMAT2 tail = d.GetCharFormat(6, 10);
    EXPECT_EQ(tail.dwMask, CFM_ALL2);
    EXPECT_TRUE(tail.dwEffects & CFE_BOLD);
    EXPECT_EQ(tail.wWeight, 700);
    // The insertion point takes the character before it.
    EXPECT_TRUE(d.GetCharFormat(10, 10).dwEffects & CFE_BOLD);
    // An empty range at 6 reads the character at 5, the plain space, so it is not bold. The same
    // rule makes position 10 read the bold "d".
    EXPECT_FALSE(d.GetCharFormat(6, 6).dwEffects & CFE_BOLD);
}

TEST(RichDocument, WritingAppliesOnlyMaskedMembers) {
    TRichDocument d = docOf(u"abc");
    CHARFORMAT2 f;
    f.dwMask = CFM_SIZE;
    f.yHeight = 240;
    f.dwEffects = CFE_BOLD | CFE_ITALIC;  // not masked: ignored
    SetCharFormatFace(f, u"Arial");       // not masked: ignored
    // Only yHeight is masked, so the effects and the face in the record have no effect.
    d.SetCharFormat(0, 3, f);
    CHARFORMAT2 r = d.GetCharFormat(0, 3);
    EXPECT_EQ(r.yHeight, 240);
    EXPECT_EQ(r.dwEffects & (CFE_BOLD | CFE_ITALIC), 0u);
    // The face read back is the document's starting default face, not the unmasked one written
    // above.
    EXPECT_EQ(CharFormatFace(r), u"MS Sans Serif");

    struct Case {
        const char* name;
        std::uint32_t mask;
        std::uint32_t effects;
        std::uint8_t underlineType;
        std::uint32_t expectEffects;
        std::uint8_t expectType;
    };
    // The first case checks that the underline effect alone gives a solid type. The second checks
    // that a type alone turns the effect on. The third masks both script bits and sets superscript
    // only, so subscript stays off. The fourth checks that clearing the effect resets the type to
    // 0.
    const Case cases[] = {
        {"underline effect gives a solid type", CFM_UNDERLINE, CFE_UNDERLINE, 0, CFE_UNDERLINE,
         CFU_UNDERLINE},
        {"type alone sets the effect", CFM_UNDERLINETYPE, 0, CFU_UNDERLINEWAVE, CFE_UNDERLINE,
         CFU_UNDERLINEWAVE},
        {"superscript clears subscript", CFM_SUBSCRIPT | CFM_SUPERSCRIPT, CFE_SUPERSCRIPT, 0, CFE_SUPERSCRIPT,
         0},
        {"no underline clears the type", CFM_UNDERLINE, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Each case works on its own fresh one-character document, so no format carries over
        // between cases.
        TRichDocument e = docOf(u"x");
        CHARFORMAT2 g;
        g.dwMask = c.mask;
        g.dwEffects = c.effects;
        g.bUnderlineType = c.underlineType;
        e.SetCharFormat(0, 1, g);
        CHARFORMAT2 got = e.GetCharFormat(0, 1);
        EXPECT_EQ(got.dwEffects & (CFE_UNDERLINE | CFE_SUBSCRIPT | CFE_SUPERSCRIPT), c.expectEffects)
            << c.name;
        EXPECT_EQ(got.bUnderlineType, c.expectType) << c.name;
    }
}

TEST(RichDocument, ShortRecordsLeaveLaterMembersAlone) {
    TRichDocument d = docOf(u"x");
    CHARFORMAT2 f;
    // With cbSize set to the short record size, the masked background colour and link lie beyond
    // what the record covers. The reads below show the background still automatic and no link set.
    f.cbSize = CHARFORMAT_SIZE;
    f.dwMask = CFM_BACKCOLOR | CFM_LINK;
    f.dwEffects = CFE_LINK;
    f.crBackColor = 0xFF;
    d.SetCharFormat(0, 1, f);
    CHARFORMAT2 r = d.GetCharFormat(0, 1);
    EXPECT_TRUE(r.dwEffects & CFE_AUTOBACKCOLOR);
    EXPECT_FALSE(r.dwEffects & CFE_LINK);
}

TEST(RichDocument, ParagraphFormatsMaskAndApply) {
    TRichDocument d = docOf(u"a\rb\rc");
    PARAFORMAT2 p;
    p.dwMask = PFM_ALIGNMENT;
    p.wAlignment = PFA_CENTER;
    // In "a\rb\rc" the positions are a0 CR1 b2 CR3 c4, so the range 2..3 touches paragraph 1 only.
    d.SetParaFormat(2, 3, p);  // paragraph "b" only
    EXPECT_EQ(d.Paragraph(1).Para.wAlignment, PFA_CENTER);
    EXPECT_EQ(d.Paragraph(0).Para.wAlignment, PFA_LEFT);
    // Read over all three paragraphs, the alignment differs and its bit is cleared. The start
    // indent is the same everywhere and keeps its bit.
    PARAFORMAT2 all = d.GetParaFormat(0, 5);
    EXPECT_EQ(all.dwMask & PFM_ALIGNMENT, 0u);
    EXPECT_NE(all.dwMask & PFM_STARTINDENT, 0u);
    // A new paragraph typed inside a centred one stays centred.
    d.ReplaceText(3, 3, u"\r", d.GetDefaultCharFormat());
    EXPECT_EQ(d.Paragraph(2).Para.wAlignment, PFA_CENTER);
}

TEST(RichDocument, ExtractAndReplaceRoundTripFormatsAndObjects) {
    TRichDocument d = docOf(u"ab\rcd");
    // Positions in "ab\rcd" are a0 b1 CR2 c3 d4, so bold covers "b\rc".
    d.SetCharFormat(1, 4, boldFormat());
    // Extract copies the range 1..4, with its formats, into a standalone document.
    TRichDocument piece = d.Extract(1, 4);
    EXPECT_EQ(piece.GetText(), u"b\rc");
    TRichDocument e = docOf(u"XY");
    // Inserting at 1 in "XY" gives "Xb\rcY", which has two paragraphs.
    e.Replace(1, 1, piece, true);
    EXPECT_EQ(e.GetText(), u"Xb\rcY");
    // The inserted 1..4 keeps its bold, and "Y" at 4..5 stays plain: the inserted formats do not
    // spread to the text after them.
    EXPECT_TRUE(e.GetCharFormat(1, 4).dwEffects & CFE_BOLD);
    EXPECT_FALSE(e.GetCharFormat(4, 5).dwEffects & CFE_BOLD);
    EXPECT_TRUE(e.CheckInvariants());

    TRichDocument o;
    o.AppendText(u"a", 0);
    o.AppendObject("{\\object x}", 0);
    o.AppendText(u"b", 0);
    EXPECT_TRUE(o.CheckInvariants());
    // The object takes one position between "a" and "b", so the document is 3 units long and holds
    // one object.
    EXPECT_EQ(o.ObjectsIn(0, 3), 1);
    // The range 1..2 covers only the object's position, and the copy carries the object's data.
    TRichDocument copy = o.Extract(1, 2);
    ASSERT_EQ(copy.ObjectCount(), 1);
    EXPECT_EQ(copy.ObjectData(0), "{\\object x}");
}

TEST(RichDocument, FaceNamesKeepThirtyOneBytes) {
    CHARFORMAT2 f;
    // The face member spans 32 bytes (offset 26 up to wWeight at 58). 40 single-byte characters
    // are cut to 31.
    SetCharFormatFace(f, std::u16string(40, u'F'));
    EXPECT_EQ(CharFormatFace(f).size(), 31u);
    SetCharFormatFace(f, std::u16string(20, u'宋'));  // 40 bytes in GBK: cut on a character
    // Each of these characters takes two bytes, so a 31-byte limit would split the 16th. The cut
    // falls before it and keeps 15 characters, 30 bytes.
    EXPECT_EQ(CharFormatFace(f), std::u16string(15, u'宋'));
}

// Each edit tells what it left alone: the first and last units of the text
// since a revision, through several edits, while the document recalls them.
TEST(RichDocument, EditsTellWhatTheyLeftAlone) {
    // Used by the "a paragraph centred" case. That case's lambda captures it by reference.
    PARAFORMAT2 centred;
    centred.dwMask = PFM_ALIGNMENT;
    centred.wAlignment = PFA_CENTER;
    struct Case {
        const char* name;
        std::function<void(TRichDocument&)> edit;
        int head, tail;  // in the text after the edit
    };
    // "one\rtwo\rthree": 13 units, paragraphs at 0, 4 and 8.
    const Case cases[] = {
        {"a letter typed", [](TRichDocument& d) { d.ReplaceText(5, 5, u"X", d.CharFormatAt(5)); }, 5, 8},
        {"a paragraph split", [](TRichDocument& d) { d.ReplaceText(5, 5, u"\r", d.CharFormatAt(5)); }, 5, 8},
        {"two paragraphs joined", [](TRichDocument& d) { d.ReplaceText(3, 4, u"", d.CharFormatAt(3)); }, 3,
         9},
        {"words made bold", [](TRichDocument& d) { d.SetCharFormat(2, 6, boldFormat()); }, 2, 7},
        {"a paragraph centred", [&](TRichDocument& d) { d.SetParaFormat(5, 5, centred); }, 4, 6},
        {"two edits",
         [](TRichDocument& d) {
             d.ReplaceText(1, 1, u"a", d.CharFormatAt(1));
             d.ReplaceText(12, 13, u"", d.CharFormatAt(12));
         },
         1, 1},
    };
    for (const Case& c : cases) {
        TRichDocument d = docOf(u"one\rtwo\rthree");
        // The revision taken before the edit is what UnchangedSince is asked about below.
        const std::uint64_t before = d.Revision();
        c.edit(d);
        EXPECT_NE(d.Revision(), before) << c.name;
        int head = -1, tail = -1;
        ASSERT_TRUE(d.UnchangedSince(before, head, tail)) << c.name;
        EXPECT_EQ(head, c.head) << c.name;
        EXPECT_EQ(tail, c.tail) << c.name;
        // Asked about the current revision, the whole text counts as unchanged, so head equals the
        // length.
        EXPECT_TRUE(d.UnchangedSince(d.Revision(), head, tail)) << c.name;
        EXPECT_EQ(head, d.GetLength()) << c.name << ": nothing since now";
    }
    // A format set as it is changes nothing.
    TRichDocument d = docOf(u"one\rtwo");
    PARAFORMAT2 left;
    left.dwMask = PFM_ALIGNMENT;
    left.wAlignment = PFA_LEFT;
    const std::uint64_t unchanged = d.Revision();
    // Every paragraph is already left-aligned, so nothing changes and the revision stays the same.
    d.SetParaFormat(0, d.GetLength(), left);
    EXPECT_EQ(d.Revision(), unchanged);
    // Too many edits ago, or a document read anew: the document cannot tell.
    for (int i = 0; i < 100; ++i) d.ReplaceText(0, 0, u"x", d.CharFormatAt(0));
    int head = 0, tail = 0;
    EXPECT_FALSE(d.UnchangedSince(unchanged, head, tail));
    const std::uint64_t recent = d.Revision();
    // Clear leaves no record to compare with, so even the most recent revision gets false.
    d.Clear();
    EXPECT_FALSE(d.UnchangedSince(recent, head, tail));
}

// A whole text read in again is an edit of where it differs: the paragraphs
// alike at either end keep their stamps (their layouts stay), and the
// stretch noted is the one that differs, formats and marks included.
TEST(RichDocument, TakingContentNotesWhereItDiffers) {
    // Changes only the last paragraph's mark format. It reads that format, adds bold with weight
    // 700, and stores it through the index FormatIndex returns.
    const auto markOfLastBold = [](TRichDocument& d) {
        CHARFORMAT2 f = d.Format(d.Paragraph(d.ParagraphCount() - 1).MarkFormat);
        f.dwEffects |= CFE_BOLD;
        f.wWeight = 700;
        d.SetMarkFormat(d.ParagraphCount() - 1, d.FormatIndex(f));
    };
    struct Case {
        const char* name;
        std::function<void(TRichDocument&)> change;
        int head, tail;
        bool firstKept, lastKept;  // the stamps of the first and last paragraphs
    };
    // "one\rtwo\rthree" read again, changed so.
    const Case cases[] = {
        {"a word in the middle", [](TRichDocument& d) { d.ReplaceText(4, 7, u"TWO", d.CharFormatAt(4)); }, 4,
         6, true, true},
        {"a letter made bold", [](TRichDocument& d) { d.SetCharFormat(9, 10, boldFormat()); }, 9, 3, true,
         false},
        {"a paragraph added at the end",
         [](TRichDocument& d) { d.ReplaceText(13, 13, u"\rfour", d.CharFormatAt(13)); }, 13, 0, true, false},
        {"the last mark alone", markOfLastBold, 13, 0, true, false},
    };
    for (const Case& c : cases) {
        // Both documents start with the same text. Only read is changed, and then d takes read's
        // content.
        TRichDocument d = docOf(u"one\rtwo\rthree"), read = docOf(u"one\rtwo\rthree");
        c.change(read);
        // The stamps are taken before the take, so the checks below can tell which paragraphs kept
        // theirs.
        const std::uint64_t before = d.Revision(), firstStamp = d.Paragraph(0).Stamp,
                            lastStamp = d.Paragraph(d.ParagraphCount() - 1).Stamp;
        const WideString text = read.GetText();
        d.TakeContent(std::move(read));
        EXPECT_EQ(d.GetText(), text) << c.name;
        EXPECT_TRUE(d.CheckInvariants()) << c.name;
        int head = -1, tail = -1;
        ASSERT_TRUE(d.UnchangedSince(before, head, tail)) << c.name;
        EXPECT_EQ(head, c.head) << c.name;
        EXPECT_EQ(tail, c.tail) << c.name;
        EXPECT_EQ(d.Paragraph(0).Stamp == firstStamp, c.firstKept) << c.name;
        EXPECT_EQ(d.Paragraph(d.ParagraphCount() - 1).Stamp == lastStamp, c.lastKept) << c.name;
    }
    // The same text read again changes nothing.
    TRichDocument d = docOf(u"one\rtwo"), same = docOf(u"one\rtwo");
    const std::uint64_t revision = d.Revision();
    // Content equal in text and formats leaves the revision untouched.
    d.TakeContent(std::move(same));
    EXPECT_EQ(d.Revision(), revision);
}
