// The font and size RTF gives double-byte (CJK) text apart from the Latin
// text around it: \af and \afs after \dbch, as word processors write them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Strings.h"
#include "platform/richtext/RichRtf.h"

namespace kiv {
namespace {

// The font table has three entries. Font 2 has charset 134, and its name is written as escaped
// bytes in that code page.
const char kFonts[] =
    "{\\fonttbl{\\f0\\froman\\fcharset0 Liberation Serif;}{\\f1\\fswiss\\fcharset0 Arial;}"
    "{\\f2\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}";

// One expected reading: the character at Pos, its face, and its height in twips.
struct Expected {
    int Pos;
    const char16_t* Face;
    int Twips;
};

struct DoubleByteCase {
    const char* Name;
    std::string Body;
    const char16_t* Text;
    std::vector<Expected> At;
};

TEST(RichDoubleByteRuns, TakeTheFontAndSizeGivenForThem) {
    // \fs and \afs are in half-points, so \fs16 gives 160 twips and \afs36 gives 360. The
    // double-byte characters take \af/\afs from after \dbch, and the Latin ones take \f/\fs. An
    // \af given after \rtlch is not theirs. After \plain, the second character falls back to f0 at
    // 200 twips.
    const DoubleByteCase cases[] = {
        {"AfterDbchThenLatinWords",
         "\\dbch\\af2\\afs36\\rtlch \\ltrch\\loch\\f0\\fs16 Ab \\u21512\\'3f\\u35745\\'3f, cd",
         u"Ab 合计, cd",
         {{0, u"Liberation Serif", 160},
          {3, u"宋体", 360},
          {4, u"宋体", 360},
          {5, u"Liberation Serif", 160}}},
        {"EachClassNamed",
         "\\f1\\fs20\\loch\\af1\\hich\\af1\\dbch\\af2 x\\u20013\\'3f",
         u"x中",
         {{0, u"Arial", 200}, {1, u"宋体", 200}}},
        {"BytesAfterDbchInItsFontsCodePage",
         "\\f0\\fs20 {\\dbch\\af2 \\'ba\\'cf}z",
         u"合z",
         {{0, u"宋体", 200}, {1, u"Liberation Serif", 200}}},
        {"ComplexScriptFontIsNotTheirs",
         "\\rtlch\\af2\\afs40\\ltrch\\f0\\fs20 a\\u21512\\'3f",
         u"a合",
         {{0, u"Liberation Serif", 200}, {1, u"Liberation Serif", 200}}},
        {"PlainForgetsThem",
         "{\\dbch\\af2\\afs36\\loch\\f0\\fs20 \\u21512\\'3f\\plain\\f0\\fs20 \\u35745\\'3f}",
         u"合计",
         {{0, u"宋体", 360}, {1, u"Liberation Serif", 200}}},
    };
    for (const DoubleByteCase& c : cases) {
        // Each body is wrapped in the same header and font table, with \deff0 as the default font,
        // and ends with a paragraph mark.
        const std::string rtf = std::string("{\\rtf1\\ansi\\deff0") + kFonts + c.Body + "\\par}";
        TRichDocument d;
        ASSERT_EQ(ReadRtf(rtf, d), TRtfError::None) << c.Name;
        EXPECT_TRUE(d.CheckInvariants()) << c.Name;
        EXPECT_EQ(Utf16ToUtf8(d.GetText()), Utf16ToUtf8(c.Text)) << c.Name;
        // Written and read again, each character keeps what it was given.
        TRichDocument again;
        // The whole document is written back out and read again. Both the first read and this one
        // are checked below.
        ASSERT_EQ(ReadRtf(WriteRtf(d, 0, d.GetLength()), again), TRtfError::None) << c.Name;
        for (const TRichDocument* doc : {&d, &again}) {
            for (const Expected& e : c.At) {
                // Reads one character's format.
                const CHARFORMAT2 f = doc->GetCharFormat(e.Pos, e.Pos + 1);
                EXPECT_EQ(Utf16ToUtf8(CharFormatFace(f)), Utf16ToUtf8(e.Face)) << c.Name << " at " << e.Pos;
                EXPECT_EQ(f.yHeight, e.Twips) << c.Name << " at " << e.Pos;
            }
        }
    }
}

}  // namespace
}  // namespace kiv
