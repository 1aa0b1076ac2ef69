/*
 * Checks the binary records the stream helpers read and write: a length-prefixed text record that
 * holds UTF-16 in current records and GBK in old ones, and a font record with name, size, charset,
 * color and four style flags. It also covers copying stream bytes through the clipboard, temporary
 * file names and the current stream version. Each record test builds the exact bytes by hand with
 * streamOf, reads them back and compares the written bytes through bytesOf, so a layout change
 * shows up as a byte mismatch. Malformed records must raise EReadError with the invalid-data
 * message and must leave the target font untouched.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/Messages.h"
#include "model/StreamUtils.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/graphics/GraphicsObjects.h"

using namespace kiv;

namespace {

// Returns the whole content whatever the stream's position, as the clipboard test relies on when
// the position is 1.
std::vector<Byte> bytesOf(const TMemoryStream& s) { return s.Bytes(); }

// Rewinding to 0 lets the code under test read from the first byte; an empty vector gives an empty
// stream without calling WriteBuffer.
TMemoryStream streamOf(const std::vector<Byte>& bytes) {
    TMemoryStream s;
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    s.SetPosition(0);
    return s;
}

// Runs `read` and expects the invalid-data-format error.
template <class Read>
void expectInvalidData(Read read, const char* name) {
    // An exception of any other type escapes the catch and fails the test; a normal return records
    // a failure and the caller's loop moves on to its next case.
    try {
        read();
        ADD_FAILURE() << name << ": no error";
    } catch (const EReadError& e) {
        // Comparing the message as well as the type ties the error to the invalid-data check.
        EXPECT_EQ(e.Message(), LoadResString(SInvalidDataType)) << name;
    }
}

}  // namespace

// ---- Text record ----

TEST(TextRecord, LayoutAndRoundTrip) {
    struct Case {
        const char* name;
        WideString text;
        std::vector<Byte> bytes;
    };
    // A record is a little-endian 32-bit byte count followed by UTF-16LE units: "abc" is 3 units,
    // so the count is 6; U+1F600 is the surrogate pair D83D DE00, 4 bytes, each unit written low
    // byte first.
    const Case cases[] = {
        {"empty", u"", {0, 0, 0, 0}},
        {"abc", u"abc", {6, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0}},
        {"chinese", u"\u4E2D", {2, 0, 0, 0, 0x2D, 0x4E}},
        {"surrogate pair", u"\U0001F600", {4, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}},
    };
    for (const Case& c : cases) {
        TMemoryStream s;
        SaveTextToStream(s, c.text);
        EXPECT_EQ(bytesOf(s), c.bytes) << c.name;
        s.SetPosition(0);
        EXPECT_EQ(LoadTextFromStream(s), c.text) << c.name;
        // Loading must consume exactly the counted bytes and leave nothing for a following field.
        EXPECT_EQ(s.Remaining(), 0) << c.name;
    }
}

TEST(TextRecord, OldRecordsHoldGbk) {
    // "中a" in GBK is D6 D0 61: an odd byte count is normal here.
    TMemoryStream s = streamOf({3, 0, 0, 0, 0xD6, 0xD0, 0x61});
    // At version 8 the count is of GBK bytes, so 3 bytes decode to two characters; at version 9
    // the payload is UTF-16, 2 bytes for one character.
    EXPECT_EQ(LoadTextFromStream2(s, 8), u"\u4E2Da");
    TMemoryStream wide = streamOf({2, 0, 0, 0, 0x2D, 0x4E});
    EXPECT_EQ(LoadTextFromStream2(wide, 9), u"\u4E2D");
}

TEST(TextRecord, BadLengthsAreRejectedBeforeAnyAllocation) {
    struct Case {
        const char* name;
        std::vector<Byte> bytes;
        int version;
    };
    // Counts are signed: FF FF FF FF is -1; 00 00 00 7F asks for far more than the two bytes left;
    // 4 asks for 4 bytes where 3 remain; 3 is odd, which no run of UTF-16 units can be at version
    // 14. At version 8 the sign and the remaining length are checked, but odd counts are normal.
    const Case cases[] = {
        {"negative", {0xFF, 0xFF, 0xFF, 0xFF, 0x61, 0}, 14},
        {"longer than the stream", {0x00, 0x00, 0x00, 0x7F, 0x61, 0}, 14},
        {"one byte short", {4, 0, 0, 0, 0x61, 0, 0x62}, 14},
        {"odd in a UTF-16 record", {3, 0, 0, 0, 0x61, 0, 0x62}, 14},
        {"negative in an old record", {0xFE, 0xFF, 0xFF, 0xFF}, 8},
        {"old record beyond the end", {9, 0, 0, 0, 0x61}, 8},
    };
    for (const Case& c : cases) {
        TMemoryStream s = streamOf(c.bytes);
        expectInvalidData([&] { LoadTextFromStream2(s, c.version); }, c.name);
    }
    // Only two of the four count bytes exist, so only the exception type is checked, not the
    // invalid-data message.
    TMemoryStream cut = streamOf({6, 0});
    EXPECT_THROW(LoadTextFromStream(cut), EReadError);  // the length itself is cut off
}

// ---- Font record ----

TEST(FontRecord, LayoutAndRoundTrip) {
    TFont font;
    font.SetName(u"宋体");
    font.SetSize(12);
    font.SetCharset(134);
    font.SetColor(0x00112233);
    font.SetStyle(fsBold | fsStrikeOut);
    TMemoryStream s;
    SaveFontToStream(font, s);
    // Layout: GBK name with its byte count, int32 size, one charset byte, int32 color low byte
    // first, then one byte each for bold, italic, underline and strike-out; 1,0,0,1 here is bold
    // plus strike-out.
    const std::vector<Byte> expected = {4,  0, 0, 0, 0xCB, 0xCE, 0xCC, 0xE5,  // "宋体" in GBK
                                        12, 0, 0, 0, 134,  0x33, 0x22, 0x11, 0x00, 1, 0, 0, 1};
    EXPECT_EQ(bytesOf(s), expected);

    TFont loaded;
    s.SetPosition(0);
    LoadFontFromStream(loaded, s);
    EXPECT_EQ(loaded.GetName(), u"宋体");
    EXPECT_EQ(loaded.GetSize(), 12);
    EXPECT_EQ(loaded.GetCharset(), 134);
    EXPECT_EQ(loaded.GetColor(), 0x00112233);
    EXPECT_EQ(loaded.GetStyle(), static_cast<TFontStyles>(fsBold | fsStrikeOut));
}

TEST(FontRecord, EmptyNameKeepsTheFontsNameAndAnyNonZeroFlagCounts) {
    // Bytes: name count 0, size 9, charset 1, color 0xFF, then the flags 0,7,0,0. A flag of 7
    // still sets italic, and the underline set below is dropped because the style is replaced, not
    // merged.
    TMemoryStream s = streamOf({0, 0, 0, 0, 9, 0, 0, 0, 1, 0xFF, 0, 0, 0, 0, 7, 0, 0});
    ASSERT_EQ(s.GetSize(), 17);
    TFont font;
    font.SetName(u"Arial");
    font.SetStyle(fsUnderline);
    LoadFontFromStream(font, s);
    EXPECT_EQ(font.GetName(), u"Arial");
    EXPECT_EQ(font.GetSize(), 9);
    EXPECT_EQ(font.GetColor(), 0xFF);
    EXPECT_EQ(font.GetStyle(), static_cast<TFontStyles>(fsItalic));
}

TEST(FontRecord, BadRecordsLeaveTheFontAlone) {
    TFont font;
    font.SetName(u"Arial");
    font.SetSize(10);
    TMemoryStream negative = streamOf({0xFF, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    expectInvalidData([&] { LoadFontFromStream(font, negative); }, "negative name length");
    // A name of 0x40000000 bytes cannot fit in the one byte that follows.
    TMemoryStream huge = streamOf({0x00, 0x00, 0x00, 0x40, 'A'});
    expectInvalidData([&] { LoadFontFromStream(font, huge); }, "name beyond the end");
    // Name and size parse but the stream ends inside the color. The checks after it show that
    // nothing read up to that point reached the font, so the record is only applied once it is
    // complete.
    TMemoryStream cut = streamOf({1, 0, 0, 0, 'X', 20, 0, 0, 0, 1});
    EXPECT_THROW(LoadFontFromStream(font, cut), EReadError);
    EXPECT_EQ(font.GetName(), u"Arial");
    EXPECT_EQ(font.GetSize(), 10);
}

TEST(FontRecord, SizesNoFontCanHaveAreRefused) {
    struct Case {
        const char* name;
        std::int32_t size;
        bool accepted;
    };
    // Sizes from -16384 to 16384 are accepted, zero included; anything outside raises the
    // invalid-data error.
    const Case cases[] = {
        {"largest size", 16384, true},
        {"largest cell height (negative size)", -16384, true},
        {"zero (the default height)", 0, true},
        {"one past the largest", 16385, false},
        {"one past the largest cell height", -16385, false},
        {"INT32_MAX, which overflowed into -1073741825 points", INT32_MAX, false},
        {"INT32_MIN, which overflowed into 1073741824 points", INT32_MIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is split into four bytes low first, so -16385 becomes FF BF FF FF. The rest of
        // the record is name "X", charset 1, color 0xFF and bold only.
        const auto v = static_cast<std::uint32_t>(c.size);
        TMemoryStream s =
            streamOf({1, 0, 0, 0, 'X', static_cast<Byte>(v), static_cast<Byte>(v >> 8),
                      static_cast<Byte>(v >> 16), static_cast<Byte>(v >> 24), 1, 0xFF, 0, 0, 0, 1, 0, 0, 0});
        TFont font;
        font.SetName(u"Arial");
        font.SetSize(10);
        if (c.accepted) {
            LoadFontFromStream(font, s);
            EXPECT_EQ(font.GetName(), u"X");
            EXPECT_EQ(font.GetSize(), c.size);
        } else {
            expectInvalidData([&] { LoadFontFromStream(font, s); }, c.name);
            EXPECT_EQ(font.GetName(), u"Arial");
            EXPECT_EQ(font.GetSize(), 10);
            // A refused record also leaves the style at its default, although the record asks for
            // bold.
            EXPECT_EQ(font.GetStyle(), TFontStyles{});
        }
    }
}

// ---- Clipboard ----

TEST(ClipboardStreams, RoundTripUnderAPrivateFormat) {
    // The clipboard is shared by the whole system, so each test sets its own content first; the
    // private format keeps these bytes apart from text formats.
    const UINT format = RegisterClipboardFormat(u"Kivlib test cells");
    Clipboard().Clear();
    Clipboard().SetAsText(u"kept");
    TMemoryStream out = streamOf({1, 2, 3, 4});
    out.SetPosition(2);
    // The position is 2, yet all four bytes reach the clipboard, as the load below shows, and the
    // text placed there earlier stays.
    CopyToClipbrd(out, format);
    EXPECT_EQ(GetClipboardText(), u"kept");  // the clipboard is not emptied

    TMemoryStream in = streamOf({9, 9});
    in.SetPosition(1);
    // Loading writes at the stream's position, here 1: it overwrites the second 9 and grows the
    // stream to five bytes.
    LoadFromClipBoard(in, format);
    EXPECT_EQ(bytesOf(in), (std::vector<Byte>{9, 1, 2, 3, 4}));

    TMemoryStream none;
    // A format with no data on the clipboard leaves the stream empty rather than raising an error.
    LoadFromClipBoard(none, RegisterClipboardFormat(u"Kivlib test nothing"));
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(ClipboardStreams, TextPrefersUnicode) {
    Clipboard().Clear();
    EXPECT_EQ(GetClipboardText(), u"");
    const char gbk[] = "\xD6\xD0";  // "中"
    // sizeof counts the terminating zero, so three bytes are stored; with no Unicode text present,
    // this ANSI text is decoded into one character.
    Clipboard().SetData(CF_TEXT, gbk, sizeof gbk);
    EXPECT_EQ(GetClipboardText(), u"\u4E2D");
    // Once Unicode text is present, it is what GetClipboardText returns.
    Clipboard().SetAsText(u"\u6587\u5B57");
    EXPECT_EQ(GetClipboardText(), u"\u6587\u5B57");
    Clipboard().Clear();
}

// ---- Temporary files ----

TEST(TempFiles, FolderBracedGuidAndExtensionNothingCreated) {
    // The prefix argument does not appear in the name: the result is the temp folder, a braced
    // GUID of 38 characters (32 hex digits, 4 hyphens, 2 braces) and the given extension.
    const WideString a = GetTempFile(u"ignored", u".bmp");
    const WideString b = GetTempStreamFile();
    const WideString folder = IncludeTrailingPathDelimiter(GetTempDir());
    ASSERT_EQ(a.substr(0, folder.size()), folder);
    const WideString name = a.substr(folder.size());
    ASSERT_EQ(name.size(), 38u + 4u);
    EXPECT_EQ(name[0], u'{');
    EXPECT_EQ(name[37], u'}');
    EXPECT_EQ(name.substr(38), u".bmp");
    EXPECT_EQ(b.substr(b.size() - 4), u".tmp");
    // Two calls give different GUIDs, and neither call creates a file on disk.
    EXPECT_NE(a.substr(0, a.size() - 4), b.substr(0, b.size() - 4));
    EXPECT_FALSE(FileExists(a));
    EXPECT_FALSE(FileExists(b));
}

// 14 is also the version that the current-format cases above pass to LoadTextFromStream2.
TEST(StreamVersion, StartsAtTheCurrentVersion) { EXPECT_EQ(StreamVersion, 14); }
