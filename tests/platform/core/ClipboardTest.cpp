// The in-process clipboard: registered formats, data by format, text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

    // The shared form is the block the clipboard keeps, not a copy.
    const auto kept = clip.GetSharedData(format);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept, clip.GetSharedData(format));
    EXPECT_EQ(*kept, bytes("{\\rtf1}"));
    EXPECT_EQ(clip.GetSharedData(CF_TEXT), nullptr);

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
        {"reads", [](TClipboard& c) { (void)c.GetAsText(), (void)c.GetData(CF_TEXT), (void)c.HasFormat(1); },
         0},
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

namespace {

// A shared clipboard as a host sees it: what was published, another
// program's content, and a count of the other programs' changes.
struct FakeHostState {
    std::vector<TClipboardContent> Published;
    std::vector<TSharedClipboardContent> PublishedBlocks;  // as the host was handed them
    TClipboardContent Foreign;
    std::uint64_t Changes = 0;
    int ForeignReads = 0;
};

class FakeHost : public TClipboardHost {
public:
    explicit FakeHost(FakeHostState& state) : FState(state) {}
    std::uint64_t Publish(const TSharedClipboardContent& Content) override {
        TClipboardContent copy;
        for (const auto& [format, bytes] : Content) copy[format] = *bytes;
        FState.Published.push_back(std::move(copy));
        FState.PublishedBlocks.push_back(Content);
        return FState.Changes;
    }
    std::uint64_t GetChangeCount() override { return FState.Changes; }
    std::vector<UINT> GetForeignFormats() override {
        ++FState.ForeignReads;
        std::vector<UINT> formats;
        for (const auto& entry : FState.Foreign) formats.push_back(entry.first);
        return formats;
    }
    TClipboardData GetForeignData(UINT Format) override {
        ++FState.ForeignReads;
        auto it = FState.Foreign.find(Format);
        if (it == FState.Foreign.end()) return {};
        return {std::make_shared<const std::vector<Byte>>(it->second), 0};
    }

private:
    FakeHostState& FState;
};

// Another program takes the shared clipboard with `content`.
void otherProgramPuts(FakeHostState& state, TClipboardContent content) {
    state.Foreign = std::move(content);
    ++state.Changes;
}

}  // namespace

// A clipboard of its own in front of a fake host.
class HostedClipboard : public ::testing::Test {
protected:
    void SetUp() override { FClip.SetHost(std::make_unique<FakeHost>(FState)); }
    FakeHostState FState;
    TClipboard FClip;
};

TEST_F(HostedClipboard, AnotherProgramsContentIsReadThroughTheHost) {
    otherProgramPuts(FState, {{CF_UNICODETEXT, UnicodeClipboardBytes(u"表\tb", true)},
                              {CF_TEXT, AnsiClipboardBytes(u"表\tb")}});
    EXPECT_TRUE(FClip.HasFormat(CF_UNICODETEXT));
    EXPECT_FALSE(FClip.HasFormat(CF_DIB));
    EXPECT_EQ(FClip.GetFormatCount(), 2);
    EXPECT_EQ(FClip.GetFormats(1), CF_UNICODETEXT);
    EXPECT_THROW(FClip.GetFormats(2), EListError);
    EXPECT_EQ(FClip.GetAsText(), u"表\tb");
    EXPECT_EQ(FClip.GetData(CF_TEXT), (std::vector<Byte>{0xB1, 0xED, '\t', 'b', 0}));
    ASSERT_NE(FClip.GetSharedData(CF_TEXT), nullptr);
    EXPECT_EQ(*FClip.GetSharedData(CF_TEXT), (std::vector<Byte>{0xB1, 0xED, '\t', 'b', 0}));
    EXPECT_EQ(FClip.GetSharedData(CF_DIB), nullptr);
    EXPECT_TRUE(FState.Published.empty()) << "reading publishes nothing";
}

// A batch goes out once, whole, when its outermost Close ends it; a change
// outside a batch goes out at once.
TEST_F(HostedClipboard, ChangesArePublishedOncePerBatch) {
    const UINT grid = RegisterClipboardFormat(u"KivGridFormat");
    FClip.Open();
    FClip.Open();
    FClip.Clear();
    FClip.SetData(grid, bytes("Cells"));
    FClip.Close();
    FClip.SetAsText(u"a");
    FClip.SetData(grid, bytes("Cells"));
    EXPECT_TRUE(FState.Published.empty()) << "the batch is still open";
    EXPECT_EQ(FClip.GetAsText(), u"a") << "the batch's own content reads back before it is published";
    FClip.Close();
    ASSERT_EQ(FState.Published.size(), 1u);
    EXPECT_EQ(FState.Published[0].size(), 3u);
    EXPECT_EQ(FState.Published[0].at(grid), bytes("Cells"));

    FClip.Clear();
    ASSERT_EQ(FState.Published.size(), 2u);
    EXPECT_TRUE(FState.Published[1].empty()) << "an emptied clipboard is published empty";
    EXPECT_EQ(FState.ForeignReads, 0) << "the process's own content is read in-process";
}

// A host is handed the very block put on the clipboard, not a copy of it, and
// keeps it unchanged while the clipboard changes on: copying a large sheet
// costs no second block.
TEST_F(HostedClipboard, TheHostIsHandedTheBlockPutThereNotACopy) {
    const UINT grid = RegisterClipboardFormat(u"KivGridFormat");
    std::vector<Byte> block(1 << 16, 0x5A);
    const Byte* where = block.data();
    FClip.SetData(grid, std::move(block));
    ASSERT_EQ(FState.PublishedBlocks.size(), 1u);
    const auto published = FState.PublishedBlocks[0].at(grid);
    EXPECT_EQ(published->data(), where);

    FClip.SetData(grid, bytes("next"));
    EXPECT_EQ(published->size(), std::size_t(1) << 16) << "what was published stays as it was";
    EXPECT_EQ(FClip.GetData(grid), bytes("next"));
}

// Once another program took the clipboard, the count has moved, our content
// is gone, and a change of ours does not bring the old formats back.
TEST_F(HostedClipboard, ContentAnotherProgramTookIsNoLongerOurs) {
    const UINT grid = RegisterClipboardFormat(u"KivGridFormat");
    FClip.Open();
    FClip.SetData(grid, bytes("cut"));
    FClip.SetAsText(u"cut");
    FClip.SetData(grid, bytes("cut"));
    FClip.Close();
    const std::uint64_t count = FClip.GetChangeCount();
    EXPECT_EQ(FClip.GetChangeCount(), count);
    EXPECT_TRUE(FClip.HasFormat(grid));

    otherProgramPuts(FState, {{CF_UNICODETEXT, UnicodeClipboardBytes(u"theirs", true)}});
    EXPECT_NE(FClip.GetChangeCount(), count);
    EXPECT_FALSE(FClip.HasFormat(grid));
    EXPECT_EQ(FClip.GetAsText(), u"theirs");

    FClip.SetData(CF_DIB, bytes("x"));
    ASSERT_FALSE(FState.Published.empty());
    EXPECT_EQ(FState.Published.back().size(), 1u) << "only what was put there since";
    EXPECT_FALSE(FClip.HasFormat(grid));
    EXPECT_TRUE(FClip.HasFormat(CF_DIB));
}

// The count never goes back when the host goes, and our content stays with
// the process; another program's does not.
TEST_F(HostedClipboard, RemovingTheHostKeepsOurContentAndTheCount) {
    FClip.SetAsText(u"ours");
    FState.Changes += 5;  // changes seen before ours was taken back
    FClip.SetAsText(u"ours again");
    const std::uint64_t count = FClip.GetChangeCount();
    FClip.SetHost(nullptr);
    EXPECT_GT(FClip.GetChangeCount(), count);
    EXPECT_EQ(FClip.GetAsText(), u"ours again");

    FakeHostState other;
    FClip.SetHost(std::make_unique<FakeHost>(other));
    otherProgramPuts(other, {{CF_UNICODETEXT, UnicodeClipboardBytes(u"theirs", true)}});
    const std::uint64_t before = FClip.GetChangeCount();
    EXPECT_EQ(FClip.GetAsText(), u"theirs");
    FClip.SetHost(nullptr);
    EXPECT_GT(FClip.GetChangeCount(), before);
    EXPECT_EQ(FClip.GetAsText(), u"") << "another program's content does not stay";
}
