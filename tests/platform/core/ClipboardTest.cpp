// The in-process clipboard: registered formats, data by format, text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/core/Clipboard.h"
#include "platform/core/Exceptions.h"

using namespace kiv;

namespace {

// Each test starts from an empty clipboard.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { Clipboard().Clear(); }
    void TearDown() override { Clipboard().Clear(); }
};

std::vector<Byte> bytes(const std::string& s) { return std::vector<Byte>(s.begin(), s.end()); }

}  // namespace

TEST(ClipboardFormats, StandardNumbers) {
    EXPECT_EQ(CF_TEXT, 1u);
    EXPECT_EQ(CF_BITMAP, 2u);
    EXPECT_EQ(CF_DIB, 8u);
    EXPECT_EQ(CF_UNICODETEXT, 13u);
    EXPECT_EQ(CF_ENHMETAFILE, 14u);
}

TEST(ClipboardFormats, RegistrationGivesOneIdPerName) {
    UINT grid = RegisterClipboardFormat(u"KivGridFormat");
    UINT csv = RegisterClipboardFormat(u"CSV");
    EXPECT_GE(grid, 0xC000u);
    EXPECT_GE(csv, 0xC000u);
    EXPECT_NE(grid, csv);
    EXPECT_EQ(RegisterClipboardFormat(u"KivGridFormat"), grid);
    EXPECT_EQ(RegisterClipboardFormat(u"kivgridformat"), grid) << "names compare without case";
    EXPECT_EQ(RegisterClipboardFormat(u""), 0u);
    EXPECT_EQ(GetClipboardFormatName(grid), u"KivGridFormat");
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT), u"");
    EXPECT_EQ(GetClipboardFormatName(0xFFFF), u"");
}

TEST_F(ClipboardTest, DataByFormat) {
    TClipboard& clip = Clipboard();
    UINT format = RegisterClipboardFormat(u"Rich Text Format");
    clip.Open();
    clip.SetData(format, bytes("{\\rtf1}"));
    clip.SetData(CF_DIB, "\x01\x02", 2);
    clip.Close();
    EXPECT_TRUE(clip.HasFormat(format));
    EXPECT_TRUE(clip.HasFormat(CF_DIB));
    EXPECT_FALSE(clip.HasFormat(CF_TEXT));
    EXPECT_EQ(clip.GetData(format), bytes("{\\rtf1}"));
    EXPECT_EQ(clip.GetData(CF_TEXT), std::vector<Byte>());
    EXPECT_EQ(clip.GetFormatCount(), 2);
    EXPECT_EQ(clip.GetFormats(0), CF_DIB);
    EXPECT_EQ(clip.GetFormats(1), format);
    EXPECT_THROW(clip.GetFormats(2), EListError);

    clip.SetData(CF_DIB, bytes("new"));  // replaces that format only
    EXPECT_EQ(clip.GetData(CF_DIB), bytes("new"));
    EXPECT_TRUE(clip.HasFormat(format));
    clip.Clear();
    EXPECT_EQ(clip.GetFormatCount(), 0);
}

TEST_F(ClipboardTest, TextIsPutInBothFormsWithTheirTerminators) {
    TClipboard& clip = Clipboard();
    clip.SetData(CF_DIB, bytes("x"));
    clip.SetAsText(u"表a");
    EXPECT_FALSE(clip.HasFormat(CF_DIB)) << "setting text replaces the content";
    const std::vector<Byte> unicode = {0x68, 0x88, 'a', 0, 0, 0};
    EXPECT_EQ(clip.GetData(CF_UNICODETEXT), unicode);
    const std::vector<Byte> ansi = {0xB1, 0xED, 'a', 0};
    EXPECT_EQ(clip.GetData(CF_TEXT), ansi);
    EXPECT_EQ(clip.GetAsText(), u"表a");
}

TEST_F(ClipboardTest, TextReading) {
    struct Case {
        const char* name;
        std::vector<Byte> unicode;  // empty: absent
        std::vector<Byte> ansi;     // empty: absent
        const char16_t* expected;
    };
    const Case cases[] = {
        {"Unicode first", {'u', 0, 0, 0}, {'a', 0}, u"u"},
        {"ANSI as GBK when there is no Unicode", {}, {0xB8, 0xF1, 0}, u"格"},
        {"stops at the first NUL", {'a', 0, 0, 0, 'b', 0}, {}, u"a"},
        {"no terminator", {'a', 0, 'b', 0}, {}, u"ab"},
        {"odd byte count", {'a', 0, 'b'}, {}, u"a"},
        {"nothing", {}, {}, u""},
    };
    TClipboard& clip = Clipboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clip.Clear();
        if (!c.unicode.empty()) clip.SetData(CF_UNICODETEXT, c.unicode);
        if (!c.ansi.empty()) clip.SetData(CF_TEXT, c.ansi);
        EXPECT_EQ(clip.GetAsText(), c.expected);
    }
}

// Every change of the content moves the count on, reading never does, so an
// owner of the content can tell it is still there.
TEST_F(ClipboardTest, ChangeCountMovesWithEveryChangeOnly) {
    struct Case {
        const char* name;
        std::function<void(TClipboard&)> act;
        std::uint64_t moves;
    };
    const Case cases[] = {
        {"Clear", [](TClipboard& c) { c.Clear(); }, 1},
        {"SetData", [](TClipboard& c) { c.SetData(CF_TEXT, "a", 2); }, 1},
        {"SetData of the same bytes", [](TClipboard& c) { c.SetData(CF_TEXT, "a", 2); }, 1},
        {"SetAsText", [](TClipboard& c) { c.SetAsText(u"x"); }, 1},
        {"reads", [](TClipboard& c) { (void)c.GetAsText(), (void)c.GetData(CF_TEXT), (void)c.HasFormat(1); }, 0},
        {"Open and Close", [](TClipboard& c) { c.Open(), c.Close(); }, 0},
    };
    TClipboard& clip = Clipboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = clip.GetChangeCount();
        c.act(clip);
        EXPECT_EQ(clip.GetChangeCount() - before, c.moves);
    }
}


