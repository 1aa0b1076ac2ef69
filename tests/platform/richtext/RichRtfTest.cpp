// RTF reading and writing, and the EM_STREAMIN / EM_STREAMOUT transfers:
// tables of RTF inputs with the text and formats they give, round trips,
// refused streams that leave the document alone, plain-text line breaks and
// files, raised text at a paragraph's end, and surrogate halves from \u.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/core/Streams.h"
#include "platform/core/Strings.h"
#include "platform/richtext/RichRtf.h"
#include "tests/platform/core/TempDir.h"

using namespace kiv;

namespace {

// Parses rtf into a new document. It records a non-fatal failure, tagged with the input, when
// ReadRtf reports an error or the document breaks its invariants, and it still returns the
// document so the caller can check the text.
TRichDocument read(std::string_view rtf) {
    TRichDocument d;
    EXPECT_EQ(ReadRtf(rtf, d), TRtfError::None) << rtf;
    EXPECT_TRUE(d.CheckInvariants()) << rtf;
    return d;
}

// A callback source over a byte string, handing out at most `chunk` bytes per call.
struct Source {
    // Bytes still to be handed out by in, or the bytes collected so far by out.
    std::string data;
    // How many bytes of data in has handed out so far. out never uses it.
    size_t pos = 0;
    // With 7 bytes per call, any longer stream arrives in pieces, so tokens and multi-byte
    // characters can be split across calls.
    LONG chunk = 7;
    // Hands back the smallest of the buffer size cb, chunk and the bytes left. For 20 bytes the
    // calls give 7, 7, 6 and then 0, and the count of 0 ends the stream. Returning 0 reports no
    // error.
    static DWORD in(ULONG_PTR cookie, std::uint8_t* buf, LONG cb, LONG* pcb) {
        auto* s = reinterpret_cast<Source*>(cookie);
        const LONG n = std::min<LONG>({cb, s->chunk, static_cast<LONG>(s->data.size() - s->pos)});
        std::copy_n(s->data.data() + s->pos, n, reinterpret_cast<char*>(buf));
        s->pos += static_cast<size_t>(n);
        *pcb = n;
        return 0;
    }
    // Accepts all cb bytes at once, so the writer never has to retry. pos and chunk play no part.
    static DWORD out(ULONG_PTR cookie, std::uint8_t* buf, LONG cb, LONG* pcb) {
        auto* s = reinterpret_cast<Source*>(cookie);
        s->data.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(cb));
        *pcb = cb;
        return 0;
    }
};

// Reads data into d through a chunked Source at selection {0, 0}. Incoming text takes the
// document's default character format. The result of RichStreamIn is returned, and dwError is
// copied out when the caller asks for it.
LRESULT streamIn(TRichDocument& d, WPARAM flags, std::string data, DWORD* error = nullptr) {
    Source src{std::move(data)};
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<ULONG_PTR>(&src);
    es.pfnCallback = &Source::in;
    // RichStreamIn takes the range by reference and may change it. This helper throws the change
    // away.
    CHARRANGE sel{0, 0};
    LRESULT r = RichStreamIn(d, sel, flags, es, d.GetDefaultCharFormat());
    if (error) *error = es.dwError;
    return r;
}

// Collects what RichStreamOut writes for the given flags. The default range {0, -1} runs to the
// end of the document, and the range only matters when the flags include SFF_SELECTION.
std::string streamOut(const TRichDocument& d, WPARAM flags, CHARRANGE sel = {0, -1}) {
    Source dst;
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<ULONG_PTR>(&dst);
    es.pfnCallback = &Source::out;
    RichStreamOut(d, sel, flags, es);
    return dst.data;
}

}  // namespace

TEST(RtfRead, TextOfTheSubset) {
    struct Case {
        const char* name;
        std::string input;
        std::u16string expected;
    };
    const Case cases[] = {
        {"plain", "{\\rtf1 Hello}", u"Hello"},
        {"paragraphs", "{\\rtf1 a\\par b\\par}", u"a\rb"},
        {"escapes", "{\\rtf1 \\{x\\}\\\\}", u"{x}\\"},
        {"unicode with uc1", "{\\rtf1\\uc1 \\u20013?\\u25991?}", u"中文"},
        {"negative unicode", "{\\rtf1 \\u-3913?}", std::u16string(1, char16_t(0xF0B7))},
        {"uc2 skips two", "{\\rtf1\\uc2 \\u20013\\'d6\\'d0x}", u"中x"},
        {"ansicpg GBK", "{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4}", u"中文"},
        {"font charset 1252", "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 caf\\'e9}", u"café"},
        {"font charset GBK", "{\\rtf1\\ansicpg1252{\\fonttbl{\\f1\\fcharset134 SimSun;}}\\f1 \\'d6\\'d0}",
         u"中"},
        {"specials", "{\\rtf1 a\\tab b\\emdash\\bullet\\~}", u"a\tb\u2014\u2022\u00A0"},
        {"skipped destinations", "{\\rtf1{\\info{\\title T}}{\\*\\unknown x}{\\stylesheet{s;}}body}",
         u"body"},
        {"unknown words ignored", "{\\rtf1\\foo\\bar12 text}", u"text"},
        {"table cells", "{\\rtf1\\trowd a\\cell b\\cell\\row c}", u"a\tb\rc"},
        {"field result", "{\\rtf1{\\field{\\*\\fldinst{HYPERLINK \"http://x\"}}{\\fldrslt{site}}} end}",
         u"site end"},
        {"open groups at the end", "{\\rtf1 one{\\b two", u"onetwo"},
        {"control characters dropped", "{\\rtf1 a\\u1c\\u13?\\'0db\\u9?c}", u"ab\tc"},
        {"bin data skipped", "{\\rtf1 a{\\*\\blob\\bin3 }}}}b}", u"ab"},
    };
    for (const auto& c : cases) {
        // read already reports parse errors and invariant failures, so each case only compares the
        // text.
        TRichDocument d = read(c.input);
        EXPECT_EQ(d.GetText(), c.expected) << c.name;
    }
}

TEST(RtfRead, CharacterFormats) {
    // The colour table starts with an empty entry, so \cf1 is red, \cf2 names the empty third
    // entry and \cf9 lies past the end. \deff0 makes Arial the font for text before any \f.
    TRichDocument d = read(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;;}"
        "\\b B\\b0\\i I\\plain\\ul U\\uldb D\\ulwave W\\ulnone\\strike S\\strike0\\f1 F\\f0\\fs36 Z\\plain"
        "\\cf1 R\\cf2 A\\cf9 K\\plain\\super P\\nosupersub\\up6 O\\plain\\v H\\plain\\protect T}");
    struct Case {
        const char* name;
        int cp;
        std::uint32_t effects;  // checked under mask
        std::uint32_t mask;
    };
    // Each letter of the text is one cp: B0 I1 U2 D3 W4 S5 F6 Z7 R8 A9 K10 P11 O12 H13 T14.
    const Case cases[] = {
        {"bold", 0, CFE_BOLD, CFE_BOLD | CFE_ITALIC},
        {"italic", 1, CFE_ITALIC, CFE_BOLD | CFE_ITALIC},
        {"underline", 2, CFE_UNDERLINE, CFE_UNDERLINE | CFE_ITALIC},
        {"strike", 5, CFE_STRIKEOUT, CFE_STRIKEOUT | CFE_UNDERLINE},
        {"auto colour for an empty entry", 9, CFE_AUTOCOLOR, CFE_AUTOCOLOR},
        {"auto colour past the table", 10, CFE_AUTOCOLOR, CFE_AUTOCOLOR},
        {"superscript", 11, CFE_SUPERSCRIPT, CFE_SUPERSCRIPT | CFE_SUBSCRIPT},
        {"hidden", 13, CFE_HIDDEN, CFE_HIDDEN},
        {"protected", 14, CFE_PROTECTED, CFE_PROTECTED},
    };
    ASSERT_EQ(d.GetText(), u"BIUDWSFZRAKPOHT");
    for (const auto& c : cases)
        EXPECT_EQ(d.GetCharFormat(c.cp, c.cp + 1).dwEffects & c.mask, c.effects) << c.name;
    EXPECT_EQ(d.GetCharFormat(3, 4).bUnderlineType, CFU_UNDERLINEDOUBLE);
    EXPECT_EQ(d.GetCharFormat(4, 5).bUnderlineType, CFU_UNDERLINEWAVE);
    EXPECT_EQ(CharFormatFace(d.GetCharFormat(6, 7)), u"宋体");
    EXPECT_EQ(d.GetCharFormat(6, 7).bCharSet, 134);
    EXPECT_EQ(CharFormatFace(d.GetCharFormat(0, 1)), u"Arial") << "the default font of the table";
    // \fs counts half-points: 36 half-points is 18 points, which is 360 twips.
    EXPECT_EQ(d.GetCharFormat(7, 8).yHeight, 360);
    // COLORREF keeps red in the low byte, so red 255 reads as 0x0000FF.
    EXPECT_EQ(d.GetCharFormat(8, 9).crTextColor, 0x0000FFu);
    EXPECT_EQ(d.GetCharFormat(12, 13).yOffset, 60);
}

// RTF's size for text whose formatting names none is 12 points (\fs24), at
// the start and after \plain; the document's default format (here 8 points,
// like a control's font) gives the face, never the size.
TEST(RtfRead, TextNamingNoSizeIsTwelvePoints) {
    // A position in the text and the height in twips expected there. 240 twips is \fs24.
    struct Probe {
        int cp;
        int twips;
    };
    struct Case {
        const char* name;
        std::string rtf;
        std::u16string text;
        std::vector<Probe> probes;
    };
    // In the last case, \dbch\af1 switches the font but names no \afs, so the double-byte
    // character keeps 240.
    const Case cases[] = {
        {"no size anywhere",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain hello\\par}",
         u"hello",
         {{0, 240}, {4, 240}}},
        {"before any word", "{\\rtf1 x}", u"x", {{0, 240}}},
        {"\\plain after \\fs16", "{\\rtf1\\fs16 a\\plain b}", u"ab", {{0, 160}, {1, 240}}},
        {"\\plain inside a sized group",
         "{\\rtf1\\fs40 a{\\plain b}c}",
         u"abc",
         {{0, 400}, {1, 240}, {2, 400}}},
        {"a group's size ends with it", "{\\rtf1 a{\\fs40 b}c}", u"abc", {{0, 240}, {1, 400}, {2, 240}}},
        {"every paragraph",
         "{\\rtf1\\pard\\plain one\\par\\pard\\plain two\\par}",
         u"one\rtwo",
         {{0, 240}, {4, 240}}},
        {"double-byte text without \\afs",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset134 SimSun;}}\\plain\\dbch\\af1\\loch a\\u20013?}",
         u"a中",
         {{0, 240}, {1, 240}}},
    };
    // SCOPED_TRACE tags every failure in this pass with the case name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRichDocument d = read(c.rtf);
        ASSERT_EQ(d.GetText(), c.text);
        // Each probe reads the height of the single character at its cp.
        for (const Probe& p : c.probes) EXPECT_EQ(d.GetCharFormat(p.cp, p.cp + 1).yHeight, p.twips) << p.cp;
        // Written back, the size is named.
        EXPECT_NE(WriteRtf(d, 0, d.GetLength()).find("\\fs24"), std::string::npos);
        // A stream takes it the same way, whatever the document held.
        TRichDocument streamed;
        // Existing text in the default format must not lend its size to the streamed RTF.
        streamed.ReplaceText(0, 0, u"old", streamed.GetDefaultCharFormat());
        // A positive result means the stream was accepted. Zero is what a refused stream gives.
        ASSERT_GT(streamIn(streamed, SF_RTF, c.rtf), 0);
        for (const Probe& p : c.probes)
            EXPECT_EQ(streamed.GetCharFormat(p.cp, p.cp + 1).yHeight, p.twips) << "streamed, at " << p.cp;
    }
}

// RTF written here names every size, so reading it back gives the document
// it was written from, sizes equal to the default's included, and writing
// that again gives the same bytes.
TEST(RtfWrite, OurRtfReadsBackUnchanged) {
    TRichDocument d;
    // Positions: "default " is 0-7, 中文 is 8-9, then breaks at 10, 14 and 15, "small" is 16-20 and
    // "bold" is 22-25, so the length is 26.
    d.ReplaceText(0, 0, u"default 中文\rbig\r\rsmall bold", d.GetDefaultCharFormat());
    struct Sized {
        int from, to;
        int twips;
        DWORD effects;
    };
    const Sized sized[] = {{11, 14, 400, 0}, {16, 21, 120, 0}, {22, 26, 240, CFE_BOLD}};
    for (const Sized& s : sized) {
        CHARFORMAT2 f;
        // CFM_BOLD is in the mask, so an effects value of 0 turns bold off on the first two
        // ranges.
        f.dwMask = CFM_SIZE | CFM_BOLD;
        f.yHeight = s.twips;
        f.dwEffects = s.effects;
        d.SetCharFormat(s.from, s.to, f);
    }
    const std::string rtf = WriteRtf(d, 0, d.GetLength());
    const TRichDocument back = read(rtf);
    ASSERT_EQ(back.GetText(), d.GetText());
    // Compares each cp one by one, because runs could be merged or split differently and still
    // give the same formats.
    for (int cp = 0; cp < d.GetLength(); ++cp) {
        const CHARFORMAT2 a = d.GetCharFormat(cp, cp + 1), b = back.GetCharFormat(cp, cp + 1);
        EXPECT_EQ(b.yHeight, a.yHeight) << "at " << cp;
        EXPECT_EQ(b.dwEffects, a.dwEffects) << "at " << cp;
        EXPECT_EQ(CharFormatFace(b), CharFormatFace(a)) << "at " << cp;
    }
    // 160 twips is 8 points, the document's default size. The reader would take a missing size as
    // 240, so the writer has to name \fs16.
    EXPECT_EQ(back.GetCharFormat(0, 1).yHeight, 160) << "the default's size is named, not assumed";
    // Writing the document that was read back must give byte-identical RTF.
    EXPECT_EQ(WriteRtf(back, 0, back.GetLength()), rtf);
}

TEST(RtfRead, ParagraphFormatsAndNumbering) {
    // The second paragraph's \pn sits inside \*, and the third is a bare \pn group. Both must be
    // read.
    TRichDocument d = read(
        "{\\rtf1\\pard\\qc\\li720\\fi-360\\ri100\\sb120\\sa240\\sl360\\slmult1\\tx1440\\tx2880 a\\par"
        "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart3{\\pntxta .}}\\sl-300\\slmult0 b\\par"
        "\\pard{\\pn\\pnlvlblt{\\pntxtb\\'B7}}c\\par}");
    ASSERT_EQ(d.GetText(), u"a\rb\rc");
    const PARAFORMAT2& a = d.Paragraph(0).Para;
    EXPECT_EQ(a.wAlignment, PFA_CENTER);
    // \li720 with \fi-360 puts the first line at 720 - 360 = 360, so the start indent is 360. The
    // offset of 360 brings later lines back to 720.
    EXPECT_EQ(a.dxStartIndent, 360);
    EXPECT_EQ(a.dxOffset, 360);
    EXPECT_EQ(a.dxRightIndent, 100);
    EXPECT_EQ(a.dySpaceBefore, 120);
    EXPECT_EQ(a.dySpaceAfter, 240);
    // \sl360 with \slmult1 is 360 / 240, or 1.5 lines.
    EXPECT_EQ(a.bLineSpacingRule, LS_ONEANDHALF);
    EXPECT_EQ(a.cTabCount, 2);
    EXPECT_EQ(a.rgxTabs[1], 2880);
    const PARAFORMAT2& b = d.Paragraph(1).Para;
    EXPECT_EQ(b.wAlignment, PFA_LEFT) << "\\pard resets";
    EXPECT_EQ(b.wNumbering, PFN_ARABIC);
    EXPECT_EQ(b.wNumberingStart, 3);
    EXPECT_EQ(b.wNumberingStyle, PFNS_PERIOD);
    // A negative \sl with \slmult0 means an exact spacing of 300 twips.
    EXPECT_EQ(b.bLineSpacingRule, LS_EXACTLY);
    EXPECT_EQ(b.dyLineSpacing, 300);
    EXPECT_EQ(d.Paragraph(2).Para.wNumbering, PFN_BULLET);
}

TEST(RtfRead, LinksAndObjects) {
    // The object group, with its data and its cached picture, is kept whole as the object's data.
    const std::string object = "{\\object\\objemb{\\*\\objdata 0102}{\\result{\\pict\\wmetafile8 ff}}}";
    TRichDocument d = read("{\\rtf1 x{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt go}}" + object + "y}");
    // The object stands in the text as U+FFFC. Only the field's result, "go", becomes text.
    ASSERT_EQ(d.GetText(), u"xgo\uFFFCy");
    // The range 1 to 3 covers "go", the field result.
    EXPECT_TRUE(d.GetCharFormat(1, 3).dwEffects & CFE_LINK);
    EXPECT_FALSE(d.GetCharFormat(4, 5).dwEffects & CFE_LINK);
    ASSERT_EQ(d.ObjectCount(), 1);
    // ObjectData gives back the exact group bytes that were read.
    EXPECT_EQ(d.ObjectData(0), object);
    // Written back unchanged, or as a space without objects.
    EXPECT_NE(WriteRtf(d, 0, d.GetLength()).find(object), std::string::npos);
    // Passing true as the fourth argument writes each object as a space.
    TRichDocument noObjects = read(WriteRtf(d, 0, d.GetLength(), true));
    EXPECT_EQ(noObjects.GetText(), u"xgo y");
    EXPECT_TRUE(noObjects.GetCharFormat(1, 3).dwEffects & CFE_LINK) << "the link survives as a field";
}

// A control word after a closed group is not the first word of the group
// around it: "{}\object" is text followed by an unknown word, not an object
// group swallowing the rest of the document.
TEST(RtfRead, AWordAfterAnEmptyGroupStartsNoObject) {
    // The space after \object ends the control word, so the text runs straight on to b.
    TRichDocument d = read("{\\rtf1 a{}\\object b\\par c}");
    EXPECT_EQ(d.ObjectCount(), 0);
    EXPECT_EQ(d.GetText(), u"ab\rc");
    TRichDocument again = read(WriteRtf(d, 0, d.GetLength()));
    EXPECT_EQ(again.GetText(), d.GetText());
}

TEST(RtfRead, BadStreamsAreRefused) {
    struct Case {
        const char* name;
        std::string input;
        TRtfError expected;
    };
    const Case cases[] = {
        {"not RTF", "hello", TRtfError::NotRtf},
        {"empty", "", TRtfError::NotRtf},
        {"too deep", "{\\rtf1 " + std::string(2001, '{') + "x", TRtfError::TooDeep},
        {"bin beyond the data", "{\\rtf1 \\bin100 abc}", TRtfError::BadBinary},
        {"negative bin", "{\\rtf1 \\bin-5 abc}", TRtfError::BadBinary},
    };
    for (const auto& c : cases) {
        TRichDocument d;
        EXPECT_EQ(ReadRtf(c.input, d), c.expected) << c.name;
    }
    TRichDocument deepButFine;
    EXPECT_EQ(ReadRtf("{\\rtf1 " + std::string(1999, '{') + "x", deepButFine), TRtfError::None);
    TRichDocument d = read("{\\rtf1\\fs99999999999999999999\\f99\\cf77\\u99999999999?x}");
    EXPECT_EQ(d.GetText(), u"x") << "numbers saturate, unknown indexes take defaults";
}

TEST(RtfWrite, HeaderWordsAndRoundTrip) {
    TRichDocument d;
    // Positions: "Bold" is 0-3, 中文 is 5-6, "{x}" is 8-10, the break is at 11 and "centred" starts
    // at 12.
    d.ReplaceText(0, 0, u"Bold 中文 {x}\rcentred", d.GetDefaultCharFormat());
    CHARFORMAT2 f;
    f.dwMask = CFM_BOLD | CFM_COLOR | CFM_FACE;
    f.dwEffects = CFE_BOLD;
    // As a COLORREF, 0xFF0000 puts 255 in the blue byte, hence \red0\green0\blue255.
    f.crTextColor = 0xFF0000;
    SetCharFormatFace(f, u"宋体");
    d.SetCharFormat(0, 4, f);
    PARAFORMAT2 p;
    p.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT;
    p.wAlignment = PFA_CENTER;
    p.dxStartIndent = 720;
    // The range 13 to 14 lies inside "centred", so the format goes to paragraph 1.
    d.SetParaFormat(13, 14, p);
    const std::string rtf = WriteRtf(d, 0, d.GetLength());
    // rfind with position 0 returns 0 only when rtf starts with the given header.
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl", 0), 0u);
    EXPECT_NE(rtf.find("\\uc1"), std::string::npos);
    EXPECT_NE(rtf.find("\\u20013?\\u25991?"), std::string::npos);
    EXPECT_NE(rtf.find("\\red0\\green0\\blue255;"), std::string::npos);
    EXPECT_NE(rtf.find("\\qc"), std::string::npos);
    EXPECT_NE(rtf.find("\\{x\\}"), std::string::npos);

    TRichDocument back = read(rtf);
    EXPECT_EQ(back.GetText(), d.GetText());
    EXPECT_EQ(back.GetCharFormat(0, 4).dwEffects & CFE_BOLD, CFE_BOLD);
    EXPECT_EQ(back.GetCharFormat(0, 4).crTextColor, 0xFF0000u);
    EXPECT_EQ(CharFormatFace(back.GetCharFormat(0, 4)), u"宋体");
    EXPECT_FALSE(back.GetCharFormat(5, 6).dwEffects & CFE_BOLD);
    EXPECT_EQ(back.Paragraph(1).Para.wAlignment, PFA_CENTER);
    EXPECT_EQ(back.Paragraph(1).Para.dxStartIndent, 720);
    // A document ending in an empty paragraph keeps it.
    TRichDocument e;
    e.ReplaceText(0, 0, u"a\r", e.GetDefaultCharFormat());
    // The final \r must survive as its own empty paragraph and not be dropped at the end of the
    // document.
    EXPECT_EQ(read(WriteRtf(e, 0, e.GetLength())).GetText(), u"a\r");
}

TEST(RichStream, PlainTextLineBreaksAndEncodings) {
    struct Case {
        const char* name;
        WPARAM flags;
        std::string input;
        std::u16string expected;
    };
    // The explicit length of 8 keeps the embedded zero bytes, which a plain literal would cut off
    // at the first zero.
    const std::string unicode("a\0\r\0\n\0\x2D\x4E", 8);  // a CR LF 中 in UTF-16LE
    // Without SF_UNICODE, plain text is decoded as GBK. LF, CR and CR LF each become one \r.
    const Case cases[] = {
        {"LF", SF_TEXT, "a\nb", u"a\rb"},
        {"CR", SF_TEXT, "a\rb", u"a\rb"},
        {"CR LF", SF_TEXT, "a\r\nb", u"a\rb"},
        {"GBK", SF_TEXT, "\xD6\xD0", u"中"},
        {"UTF-16", SF_TEXT | SF_UNICODE, unicode, u"a\r中"},
        {"RTF", SF_RTF, "{\\rtf1 x\\par y}", u"x\ry"},
    };
    for (const auto& c : cases) {
        TRichDocument d;
        EXPECT_GT(streamIn(d, c.flags, c.input), 0) << c.name;
        EXPECT_EQ(d.GetText(), c.expected) << c.name;
    }
    TRichDocument d;
    d.ReplaceText(0, 0, u"中\rb", d.GetDefaultCharFormat());
    // Stream out turns each \r back into CR LF and encodes the text as GBK.
    EXPECT_EQ(streamOut(d, SF_TEXT), "\xD6\xD0\r\nb");
    EXPECT_EQ(streamOut(d, SF_TEXT | SF_UNICODE), std::string("\x2D\x4E\r\0\n\0b\0", 8));
    // 中 is cp 0 and the break is cp 1, so the range {2, 3} picks out only b.
    EXPECT_EQ(streamOut(d, SF_TEXT | SFF_SELECTION, CHARRANGE{2, 3}), "b");
}

TEST(RichStream, RefusedStreamLeavesTheDocument) {
    TRichDocument d;
    d.ReplaceText(0, 0, u"keep", d.GetDefaultCharFormat());
    DWORD error = 0;
    // Text without an RTF header gives a result of 0 and a nonzero dwError.
    EXPECT_EQ(streamIn(d, SF_RTF, "plain words", &error), 0);
    EXPECT_NE(error, 0u);
    EXPECT_EQ(d.GetText(), u"keep");
    // \bin999 runs past the data, so the stream fails after the reading has begun, and the text
    // must still be unchanged.
    EXPECT_EQ(streamIn(d, SF_RTF, "{\\rtf1 \\bin999 x}", &error), 0);
    EXPECT_EQ(d.GetText(), u"keep");
    // SFF_SELECTION puts RTF in place of the selection only.
    Source src{"{\\rtf1 \\b X}"};
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<ULONG_PTR>(&src);
    es.pfnCallback = &Source::in;
    CHARRANGE sel{1, 3};
    // The RTF replaces "ee" at 1-3 with one bold X, and the result counts that single character.
    EXPECT_EQ(RichStreamIn(d, sel, SF_RTF | SFF_SELECTION, es, d.GetDefaultCharFormat()), 1);
    EXPECT_EQ(d.GetText(), u"kXp");
    EXPECT_EQ(sel.cpMin, 1);
    // The selection is moved to cover the inserted text, 1 to 2.
    EXPECT_EQ(sel.cpMax, 2);
    EXPECT_TRUE(d.GetCharFormat(1, 2).dwEffects & CFE_BOLD);
}

TEST(RtfWrite, WhatIsReadWritesBackToTheSameText) {
    const char* const inputs[] = {
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fcharset134 "
        "\\'cb\\'ce\\'cc\\'e5;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;}\\uc1\\pard\\qc\\b bold\\b0 \\cf1 red \\f1 \\u20013?\\par"
        "{\\pn\\pnlvlblt{\\pntxtb\\'B7}}\\li720 item\\tab x{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt "
        "link}}"
        "{\\object{\\*\\objdata 01}}\\trowd a\\cell b\\cell\\row}",
    };
    for (const char* input : inputs) {
        TRichDocument d = read(input);
        const std::string rtf = WriteRtf(d, 0, d.GetLength());
        TRichDocument back = read(rtf);
        // Only the text is compared here. Formats have their own tests above.
        EXPECT_EQ(back.GetText(), d.GetText()) << rtf;
    }
}

// ---- Plain-text files, raised text at a paragraph's end, surrogate halves ----

namespace {

// EM_STREAMOUT into a real file and EM_STREAMIN from it, as a file saved
// and opened as plain text goes.
std::string saveAsFile(const TRichDocument& d, WPARAM flags, const WideString& name) {
    {
        // The inner scope closes the file before it is loaded back as bytes.
        TFileStream file(name, fmCreate);
        EDITSTREAM es;
        es.dwCookie = reinterpret_cast<ULONG_PTR>(&file);
        // The lambda captures nothing, so it converts to the plain function pointer that
        // pfnCallback needs. It reports however many bytes Write managed.
        es.pfnCallback = [](ULONG_PTR cookie, std::uint8_t* buf, LONG cb, LONG* pcb) -> DWORD {
            *pcb = static_cast<LONG>(reinterpret_cast<TFileStream*>(cookie)->Write(buf, cb));
            return 0;
        };
        // RichStreamOut returns the number of characters written, which is the whole length of the
        // document here.
        EXPECT_EQ(RichStreamOut(d, CHARRANGE{0, -1}, flags, es), d.GetLength());
        EXPECT_EQ(es.dwError, 0u);
    }
    TMemoryStream bytes;
    bytes.LoadFromFile(name);
    return std::string(reinterpret_cast<const char*>(bytes.Memory()), bytes.Bytes().size());
}

// Reads a file into a new document. The count returned by RichStreamIn is ignored, and only
// dwError is checked.
TRichDocument openFile(WPARAM flags, const WideString& name) {
    TFileStream file(name, fmOpenRead);
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<ULONG_PTR>(&file);
    es.pfnCallback = [](ULONG_PTR cookie, std::uint8_t* buf, LONG cb, LONG* pcb) -> DWORD {
        *pcb = static_cast<LONG>(reinterpret_cast<TFileStream*>(cookie)->Read(buf, cb));
        return 0;
    };
    TRichDocument d;
    CHARRANGE sel{0, 0};
    RichStreamIn(d, sel, flags, es, d.GetDefaultCharFormat());
    EXPECT_EQ(es.dwError, 0u);
    return d;
}

// Whether \super or \sub is in force at a \par of the RTF, group by group.
bool raisedAtParagraphEnd(const std::string& rtf) {
    std::vector<bool> stack;
    bool raised = false;
    for (size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            stack.push_back(raised);
        } else if (c == '}') {
            if (!stack.empty()) {
                raised = stack.back();
                stack.pop_back();
            }
        } else if (c == '\\' && i + 1 < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
            size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            const std::string word = rtf.substr(i + 1, j - i - 1);
            if (word == "plain" || word == "nosupersub") raised = false;
            if (word == "super" || word == "sub") raised = true;
            if (word == "par" && raised) return true;
            // Setting i to j - 1 makes the loop's ++i land on the first character after the word.
            i = j - 1;
        } else if (c == '\\') {
            // Skipping the escaped character means \{ and \} are not counted as group braces.
            ++i;  // a control symbol
        }
    }
    return false;
}

}  // namespace

TEST(RichStream, PlainTextFileKeepsEveryCharacter) {
    struct Case {
        const char* name;
        std::u16string text;
        bool utf8;  // written as UTF-8 behind its byte-order mark, else GBK
    };
    // Text that GBK can hold is written as GBK, and anything else as UTF-8 behind a byte-order
    // mark. The last case needs UTF-8 so that reading its GBK bytes back cannot mistake them for
    // the mark.
    const Case cases[] = {
        {"GBK holds it", u"中文 text\r第二行", false},
        {"emoji", u"smile \U0001F600", true},
        {"ideograph beyond the basic plane", u"\U00020000 extension B", true},
        {"copyright sign", u"\u00A9 2026", true},
        {"bullets", u"\u2022\tfirst\r\u2022\tsecond", true},
        {"GBK bytes that start like the mark", u"\u9518\u4E8F", true},  // EF BB BF F7 in GBK
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRichDocument d;
        d.ReplaceText(0, 0, c.text, d.GetDefaultCharFormat());
        const WideString name = dir.File("saved.txt");
        const std::string bytes = saveAsFile(d, SF_TEXT, name);
        EXPECT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0, c.utf8);
        // None of the texts contain '?', so any '?' in the bytes is a character that could not be
        // encoded.
        EXPECT_EQ(bytes.find('?'), std::string::npos) << "no character turned into '?'";
        if (!c.utf8) {
            // The GBK bytes must equal the text converted with CR LF line breaks.
            EXPECT_EQ(AnsiToWide(bytes), d.GetText(0, d.GetLength(), u"\r\n"));
        }
        // Opening the file must restore the exact text, with its \r breaks.
        EXPECT_EQ(openFile(SF_TEXT, name).GetText(), c.text);
    }
}

TEST(RtfWrite, RaisedTextEndingAParagraphEndsBeforeTheMark) {
    struct Case {
        const char* name;
        std::u16string text;
        int raisedFrom, raisedTo;
        DWORD effect;
    };
    // Each range is the raised text. In the first five cases it is the last text of its paragraph.
    const Case cases[] = {
        {"superscript at the end", u"E=mc2\rnext", 4, 5, CFE_SUPERSCRIPT},
        {"subscript at the end", u"H2\rO", 1, 2, CFE_SUBSCRIPT},
        {"a whole raised paragraph", u"up\rdown", 0, 2, CFE_SUPERSCRIPT},
        {"raised text then an empty paragraph", u"x2\r\rafter", 1, 2, CFE_SUPERSCRIPT},
        {"the last paragraph raised", u"a\rb2", 3, 4, CFE_SUPERSCRIPT},
        {"raised inside the paragraph", u"x2y\rz", 1, 2, CFE_SUBSCRIPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRichDocument d;
        d.ReplaceText(0, 0, c.text, d.GetDefaultCharFormat());
        CHARFORMAT2 f;
        // Both effects are in the mask, so setting one also clears the other.
        f.dwMask = CFM_SUPERSCRIPT | CFM_SUBSCRIPT;
        f.dwEffects = c.effect;
        d.SetCharFormat(c.raisedFrom, c.raisedTo, f);
        const std::string rtf = WriteRtf(d, 0, d.GetLength());
        // The written RTF must turn raising off before each \par, so the paragraph mark itself is
        // never raised.
        EXPECT_FALSE(raisedAtParagraphEnd(rtf)) << rtf;
        const TRichDocument back = read(rtf);
        EXPECT_EQ(back.GetText(), d.GetText()) << rtf;
        EXPECT_EQ(back.ParagraphCount(), d.ParagraphCount());
        // The raised text keeps its effect after the round trip.
        EXPECT_EQ(back.GetCharFormat(c.raisedFrom, c.raisedTo).dwEffects & c.effect, c.effect);
        // The text after it (past any paragraph breaks) is not raised.
        int next = c.raisedTo;
        while (next < back.GetLength() && back.CharAt(next) == u'\r') ++next;
        // Skipping the \r breaks finds the next real character, and in the last-paragraph case
        // there is none.
        if (next < back.GetLength()) {
            EXPECT_EQ(back.GetCharFormat(next, next + 1).dwEffects & c.effect, 0u) << "after it";
        }
    }
}

TEST(RtfRead, SurrogateHalvesMakeACharacterOnlyAsAPair) {
    struct Case {
        const char* name;
        std::string rtf;
        std::u16string expected;
    };
    // -10179 + 65536 = 55357, the high half, and -8704 + 65536 = 56832, the low half. Together
    // they give U+1F600. A half is dropped unless the other half follows it directly. The pair may
    // straddle a group boundary, but a skipped \* destination keeps them apart.
    const Case cases[] = {
        {"a pair", "{\\rtf1 a\\u-10179?\\u-8704?b}", u"a\U0001F600b"},
        {"a pair written unsigned", "{\\rtf1 \\u55357?\\u56832?}", u"\U0001F600"},
        {"a lone low half", "{\\rtf1 a\\u56150?b}", u"ab"},
        {"a lone high half", "{\\rtf1 a\\u-10240?b}", u"ab"},
        {"a high half before text", "{\\rtf1 \\u55357?x\\u56832?}", u"x"},
        {"two high halves", "{\\rtf1 \\u55357?\\u55357?\\u56832?}", u"\U0001F600"},
        {"low before high", "{\\rtf1 \\u56832?\\u55357?z}", u"z"},
        {"a pair across a format group", "{\\rtf1 {\\b \\u55357?}\\u56832?}", u"\U0001F600"},
        {"halves in different destinations", "{\\rtf1 \\u55357?{\\*\\x \\u56832?}y}", u"y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // read already reports parse errors and invariant failures, so only the text needs
        // checking here.
        const TRichDocument d = read(c.rtf);
        EXPECT_EQ(d.GetText(), c.expected);
        // What is written reads back to the same text.
        EXPECT_EQ(read(WriteRtf(d, 0, d.GetLength())).GetText(), d.GetText());
    }
}
