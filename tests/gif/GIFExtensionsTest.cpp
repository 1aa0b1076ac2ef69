// Extension blocks: what the fixture's extensions load as, text in
// sub-blocks, the application registry and its raw fallback, the looping
// extension's sub-blocks, block sizes that are refused, and the graphic
// control extension's tie to its frame.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/gif/GIFFixtures.h"

namespace kiv::giftest {
namespace {

// A one-frame GIF89a whose frame is preceded by the given extension bytes.
Bytes WithExtension(const Bytes& extension) {
    // Byte 4 of "GIF87a" becomes '9', turning the header into GIF89a, which extensions need.
    Bytes body = Fixture87a();
    body[4] = '9';
    // Offset 25 is 6 header bytes, 7 screen bytes and the 4 x 3 global map, so the extension lands
    // right before the frame's ',' separator.
    return Bytes(body.begin(), body.begin() + 25) + extension + Bytes(body.begin() + 25, body.end());
}

TEST(GIFExtensions, FixtureExtensionsLoadAsTheirClasses) {
    auto loaded = Load(Fixture89a());
    TGIFImageList& frames = loaded->Picture->Images();
    TGIFExtensionList& first = frames.Items(0)->Extensions();
    // The four blocks that precede the first frame, kept in file order.
    ASSERT_EQ(first.Count(), 4);

    auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(first.Items(0));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Loops, 5);
    EXPECT_EQ(loop->GetIdentifier(), "NETSCAPE");

    auto* comment = dynamic_cast<TGIFCommentExtension*>(first.Items(1));
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->Text(), (std::vector<AnsiString>{"hello"}));

    auto* raw = dynamic_cast<TGIFUnknownAppExtension*>(first.Items(2));
    ASSERT_NE(raw, nullptr);
    // The 11 bytes after the block size split into an identifier and an authentication part;
    // together they give back the whole string.
    EXPECT_EQ(raw->GetIdentifier() + raw->GetAuthentication(), "XMP DataXMP");
    ASSERT_EQ(raw->Blocks().size(), 2u);
    EXPECT_EQ(raw->Blocks()[1].Data, Str("de"));

    auto* control = dynamic_cast<TGIFGraphicControlExtension*>(first.Items(3));
    ASSERT_NE(control, nullptr);
    // The frame's accessor returns the very control extension held in its list, not a copy.
    EXPECT_EQ(frames.Items(0)->GraphicControlExtension(), control);
    EXPECT_TRUE(control->GetTransparent());
    EXPECT_EQ(control->GetTransparentColorIndex(), 1);
    EXPECT_EQ(control->GetDelay(), 10);
    EXPECT_EQ(control->GetDisposal(), dmNoDisposal);
    EXPECT_TRUE(frames.Items(0)->Transparent());

    auto* text = dynamic_cast<TGIFTextExtension*>(frames.Items(1)->Extensions().Items(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetBounds(1), 1);
    EXPECT_EQ(text->GetBounds(4), 8);
    EXPECT_EQ(text->GetCharWidthHeight(2), 8);
    EXPECT_EQ(text->GetForegroundColor(), 0xFF0000u);  // local map entry 1, blue
    EXPECT_TRUE(frames.Items(1)->GetInterlaced());
    // The frame is interlaced, yet Data() gives the pixels in display order.
    EXPECT_EQ(frames.Items(1)->Data(), (Bytes{1, 0, 0, 1}));

    // The comment before the trailer is kept in a trailing frame with no pixels.
    EXPECT_TRUE(frames.Items(2)->Empty());
    EXPECT_EQ(frames.Items(2)->Extensions().Count(), 1);
}

TEST(GIFExtensions, TextIsCutIntoSubBlocks) {
    // One comment object is reused by every case, so each case must overwrite Text() in full.
    auto picture = std::make_unique<TGIFImage>();
    TGIFSubImage frame(picture.get());
    TGIFCommentExtension comment(&frame);
    struct Case {
        const char* name;
        std::vector<AnsiString> lines;
        Bytes saved;
        std::vector<AnsiString> reloaded;
    };
    // 600 bytes cannot fit in one sub-block: they are written as 255, 255 and 90 bytes, each after
    // its length byte, and closed by a 0 terminator.
    Bytes long600 = Bytes{0x21, 0xFE, 255} + Bytes(255, 'x') + Bytes{255} + Bytes(255, 'x') + Bytes{90} +
                    Bytes(90, 'x') + Bytes{0};
    const Case cases[] = {
        {"empty lines write nothing", {"ab", ""}, Bytes{0x21, 0xFE, 2, 'a', 'b', 0}, {"ab"}},
        {"600 bytes are 255, 255 and 90",
         {AnsiString(600, 'x')},
         long600,
         {AnsiString(255, 'x'), AnsiString(255, 'x'), AnsiString(90, 'x')}},
        {"no text", {}, Bytes{0x21, 0xFE, 0}, {}},
    };
    for (const Case& c : cases) {
        // On reload every sub-block becomes a line of its own, so the 600-byte line comes back as
        // three, and empty lines, which write nothing, do not come back.
        comment.Text() = c.lines;
        TMemoryStream stream;
        comment.SaveToStream(stream);
        EXPECT_EQ(stream.Bytes(), c.saved) << c.name;
        // Rewound so the reload reads what was just saved.
        stream.SetPosition(0);
        comment.LoadFromStream(stream);
        EXPECT_EQ(comment.Text(), c.reloaded) << c.name;
    }
}

TEST(GIFExtensions, ApplicationBlocksByIdentifier) {
    struct Case {
        const char* name;
        Bytes extension;
        bool loop;
        int loops;
        bool sameBytes;
    };
    // Builds label 0xFF, block size 11, the 11 identifier bytes, then the given sub-blocks and
    // terminator.
    auto app = [](const char* id, const Bytes& data) { return Bytes{0x21, 0xFF, 11} + Str(id) + data; };
    const Case cases[] = {
        {"NETSCAPE2.0", app("NETSCAPE2.0", {3, 1, 7, 0, 0}), true, 7, true},
        {"ANIMEXTS1.0", app("ANIMEXTS1.0", {3, 1, 2, 0, 0}), true, 2, true},
        {"other authentication stays raw", app("NETSCAPE2.1", {3, 1, 7, 0, 0}), false, 0, true},
        {"loop id 9 counts as 1", app("NETSCAPE2.0", {3, 9, 4, 0, 0}), true, 4, false},
        {"buffer size kept", app("NETSCAPE2.0", {3, 1, 0, 0, 5, 2, 1, 2, 3, 4, 0}), true, 0, true},
        {"extra bytes in a loop sub-block skipped", app("NETSCAPE2.0", {5, 1, 3, 0, 9, 9, 0}), true, 3,
         false},
    };
    for (const Case& c : cases) {
        // sameBytes marks cases whose saved file must equal the input byte for byte; the loop-id-9
        // and extra-bytes cases load but are not written back as they came.
        Bytes file = WithExtension(c.extension);
        auto loaded = Load(file);
        TGIFExtension* ext = loaded->Picture->Images().Items(0)->Extensions().Items(0);
        auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(ext);
        EXPECT_EQ(loop != nullptr, c.loop) << c.name;
        if (loop) {
            EXPECT_EQ(loop->Loops, c.loops) << c.name;
        }
        if (c.sameBytes) {
            EXPECT_EQ(Save(*loaded->Picture), file) << c.name;
        }
        // The frame's pixels still load, so the parser stopped exactly at the end of the
        // extension.
        EXPECT_EQ(loaded->Picture->Images().Items(0)->Data(), kFixture87aPixels) << c.name;
    }
}

TEST(GIFExtensions, BadBlocksAreRefused) {
    struct Case {
        const char* name;
        Bytes extension;
        std::u16string_view message;
    };
    const Case cases[] = {
        {"unknown label", Bytes{0x21, 0x02, 1, 0, 0}, gifmsg::sUnknownExtension},
        {"application block of 9 bytes", Bytes{0x21, 0xFF, 9} + Str("NETSCAPE2") + Bytes{0},
         gifmsg::sBadBlockSize},
        {"application block of 12 bytes", Bytes{0x21, 0xFF, 12} + Str("NETSCAPE2.0x") + Bytes{0},
         gifmsg::sBadBlockSize},
        {"loop count sub-block too short", Bytes{0x21, 0xFF, 11} + Str("NETSCAPE2.0") + Bytes{2, 1, 7, 0},
         gifmsg::sInvalidData},
        {"comment cut short", Bytes{0x21, 0xFE, 40, 'a'}, gifmsg::sOutOfData},
    };
    for (const Case& c : cases) {
        Bytes file = WithExtension(c.extension);
        // Only the out-of-data case is cut right after the extension, so the comment claims 40
        // bytes but has just one.
        if (c.message == gifmsg::sOutOfData) file.resize(25 + c.extension.size());
        TMemoryStream stream;
        Fill(stream, file);
        TGIFImage picture;
        // raised() runs the load and gives the message of what it throws.
        EXPECT_EQ(raised([&] { picture.LoadFromStream(stream); }), c.message) << c.name;
    }
}

TEST(GIFExtensions, ApplicationBlockOfTenBytesIsAccepted) {
    // The ten identifier bytes, then one data sub-block.
    auto loaded = Load(WithExtension(Bytes{0x21, 0xFF, 10} + Str("ABCDEFGHIJ") + Bytes{2, 'x', 'y', 0}));
    auto* raw =
        dynamic_cast<TGIFUnknownAppExtension*>(loaded->Picture->Images().Items(0)->Extensions().Items(0));
    ASSERT_NE(raw, nullptr);
    // The 11 identifier and authentication bytes expected here are the ten given ones plus the
    // sub-block's length byte, while that sub-block still loads as "xy" below.
    EXPECT_EQ(raw->GetIdentifier() + raw->GetAuthentication(), AnsiString("ABCDEFGHIJ\x02", 11));
    ASSERT_EQ(raw->Blocks().size(), 1u);
    EXPECT_EQ(raw->Blocks()[0].Data, Str("xy"));
    EXPECT_EQ(loaded->Picture->Images().Items(0)->Data(), kFixture87aPixels);
}

TEST(GIFExtensions, StrayByteAfterAnExtensionEndsTheList) {
    // After the comment's terminator comes 'Z', which is neither an extension introducer nor a
    // frame separator.
    auto loaded = Load(WithExtension(Bytes{0x21, 0xFE, 1, 'a', 0, 'Z'}));
    EXPECT_TRUE(loaded->Warned.Has(gifmsg::sBadExtensionLabel));
    // Loading stops with a warning instead of an exception, and the frame gets no pixels.
    EXPECT_TRUE(loaded->Picture->Images().Items(0)->Empty());
}

TEST(GIFExtensions, GraphicControlExtensionBelongsToItsFrame) {
    auto loaded = Load(Fixture89a());
    TGIFSubImage* frame = loaded->Picture->Images().Items(0);
    ASSERT_TRUE(frame->Transparent());
    // Item 3 is the graphic control extension; deleting it unhooks it from the frame and with it
    // the transparency.
    frame->Extensions().Delete(3);
    EXPECT_FALSE(frame->Transparent());
    EXPECT_EQ(frame->GraphicControlExtension(), nullptr);

    // Constructing the extension with the frame ties it to that frame at once, before any Add.
    auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
    EXPECT_EQ(frame->GraphicControlExtension(), control.get());
    control->SetTransparent(true);
    EXPECT_TRUE(frame->Transparent());
    control->SetTransparentColorIndex(5);  // the global map has 2 entries
    // Index 5 is past the 2-entry global map, so the call stores 0 and reports a warning instead
    // of throwing.
    EXPECT_EQ(control->GetTransparentColorIndex(), 0);
    EXPECT_TRUE(loaded->Warned.Has(gifmsg::sBadColorIndex));
    control->SetDisposal(dmPrevious);
    control->SetUserInput(true);
    // Packed fields: bit 0 transparent, bit 1 user input, and disposal dmPrevious stored as 3 in
    // the bits from 2 up.
    EXPECT_EQ(control->Record().PackedFields, 0x01 | 0x02 | (3 << 2));
    // Destroying the extension detaches it, so the frame stops being transparent.
    control.reset();
    EXPECT_FALSE(frame->Transparent());
}

TEST(GIFExtensions, LaterRegistrationWins) {
    TGIFApplicationRec id;
    std::memcpy(id.Identifier.data(), "KIVTESTX", 8);
    std::memcpy(id.Authentication.data(), "1.0", 3);
    // Registered through the class, not an instance; this id was not recognised before, and
    // afterwards blocks carrying it load as the looping extension.
    TGIFApplicationExtension::RegisterExtension(id, &GIFAppExtNSLoopClass);
    auto loaded = Load(WithExtension(Bytes{0x21, 0xFF, 11} + Str("KIVTESTX1.0") + Bytes{3, 1, 6, 0, 0}));
    auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(loaded->Picture->Images().Items(0)->Extensions().Items(0));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Loops, 6);
    EXPECT_EQ(loop->GetIdentifier(), "KIVTESTX");
}

}  // namespace
}  // namespace kiv::giftest
