// The picture, its header, colour maps and frames: byte-exact load and save
// of small files, the signature retry, version choice, colour map padding,
// tolerant block reading, size caps and the frame's own rules.
#include <gtest/gtest.h>

#include "tests/gif/GIFFixtures.h"

namespace kiv::giftest {
namespace {

// ---- Whole files ----

TEST(GIFImage, FixturesLoadAndSaveByteForByte) {
    // Each case pairs a fixture with its frame count; the save must give back the input byte for
    // byte, so any change to field values, padding or block order shows up here.
    struct Case {
        const char* name;
        Bytes file;
        int frames;
    };
    const Case cases[] = {{"GIF87a", Fixture87a(), 1}, {"GIF89a with extensions", Fixture89a(), 3}};
    for (const Case& c : cases) {
        auto loaded = Load(c.file);
        // A clean fixture must load without a single warning.
        EXPECT_TRUE(loaded->Warned.Messages.empty()) << c.name;
        EXPECT_EQ(loaded->Picture->Images().Count(), c.frames) << c.name;
        EXPECT_EQ(Save(*loaded->Picture), c.file) << c.name;
    }
}

// giflib's decode of the same fixture is the reference, so our loader and giflib must agree on
// every pixel.
TEST(GIFImage, FixtureContentIsWhatGiflibSees) {
    int width = 0, height = 0;
    EXPECT_EQ(GiflibDecode(Fixture87a(), width, height), kFixture87aPixels);
    auto loaded = Load(Fixture87a());
    TGIFImage& picture = *loaded->Picture;
    EXPECT_EQ(picture.GetWidth(), 3);
    EXPECT_EQ(picture.GetHeight(), 2);
    EXPECT_EQ(picture.ColorMap().Count(), 4);
    EXPECT_EQ(picture.ColorMap().GetColors(3), 0xFF0000u);  // blue, red in the low byte
    EXPECT_EQ(picture.Images().Items(0)->Data(), kFixture87aPixels);
    EXPECT_EQ(picture.Version(), gv87a);
}

// Each case damages only the first six bytes of the same file, yet each must still load one frame
// with the fixture's pixels.
TEST(GIFImage, SignatureIsRetriedFourBytesOn) {
    Bytes body = Fixture87a();
    Bytes lower = body;
    lower[0] = 'g', lower[1] = 'i', lower[2] = 'f';
    Bytes unknownVersion = body;
    unknownVersion[3] = '0', unknownVersion[4] = '0', unknownVersion[5] = 'x';
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"four bytes before the signature", Bytes{1, 2, 3, 4} + body},
        {"lower case", lower},
        {"unknown version text", unknownVersion},
    };
    for (const Case& c : cases) {
        auto loaded = Load(c.file);
        EXPECT_EQ(loaded->Picture->Images().Count(), 1) << c.name;
        EXPECT_EQ(loaded->Picture->Images().Items(0)->Data(), kFixture87aPixels) << c.name;
    }
}

// The stream holds two junk bytes before the file and starts at position 2, so a failed load must
// return to 2, not to 0 and not to where reading stopped.
TEST(GIFImage, FailedLoadRaisesAndPutsTheStreamBack) {
    struct Case {
        const char* name;
        Bytes file;
        std::u16string_view message;
    };
    Bytes cutDescriptor = Fixture87a();
    // 6 signature bytes, a 7-byte screen descriptor and a 12-byte map (4 entries of 3 bytes) bring
    // us to the frame; 5 more bytes stop half-way through its 10-byte descriptor.
    cutDescriptor.resize(6 + 7 + 12 + 5);
    const Case cases[] = {
        {"bad signature", Bytes{0, 0} + Str("JPEG89a") + Bytes(20, 0), gifmsg::sBadSignature},
        {"short header", Str("GIF89a") + Bytes{1, 0}, gifmsg::sOutOfData},
        {"descriptor cut short", cutDescriptor, gifmsg::sOutOfData},
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        Fill(stream, Bytes{9, 9} + c.file);
        stream.SetPosition(2);
        TGIFImage picture;
        EXPECT_EQ(raised([&] { picture.LoadFromStream(stream); }), c.message) << c.name;
        EXPECT_EQ(stream.GetPosition(), 2) << c.name;
    }
}

// The picture already holds the three-frame 89a fixture, and a load that runs out of data must
// leave it whole, so saving still yields that fixture's bytes.
TEST(GIFImage, FailedLoadKeepsThePictureItHad) {
    auto loaded = Load(Fixture89a());
    TGIFImage& picture = *loaded->Picture;
    Bytes cut = Fixture87a();
    cut.resize(6 + 7 + 12 + 5);
    TMemoryStream stream;
    Fill(stream, cut);
    stream.SetPosition(0);
    EXPECT_EQ(raised([&] { picture.LoadFromStream(stream); }), gifmsg::sOutOfData);
    EXPECT_EQ(picture.Images().Count(), 3);
    EXPECT_EQ(Save(picture), Fixture89a());
}

TEST(GIFImage, BlocksAreReadTolerantly) {
    Bytes body = Fixture87a();
    Bytes withZeros(body.begin(), body.begin() + 25);  // up to the frame
    // Two zero bytes go between the global map and the frame's ',', and a zero goes before the
    // trailer, which is re-added after dropping the body's last byte.
    withZeros = withZeros + Bytes{0, 0} + Bytes(body.begin() + 25, body.end() - 1) + Bytes{0, ';'};
    Bytes noTrailer(body.begin(), body.end() - 1);
    // An 'X' where the trailer belongs must give two warnings in this order: an unknown block,
    // then a bad trailer.
    Bytes badTrailer = noTrailer + Bytes{'X'};
    struct Case {
        const char* name;
        Bytes file;
        std::vector<std::u16string_view> warnings;
    };
    const Case cases[] = {
        {"zero bytes between blocks", withZeros, {}},
        {"no trailer", noTrailer, {}},
        {"unknown block instead of the trailer", badTrailer, {gifmsg::sBadBlock, gifmsg::sBadTrailer}},
    };
    for (const Case& c : cases) {
        auto loaded = Load(c.file);
        EXPECT_EQ(loaded->Picture->Images().Count(), 1) << c.name;
        EXPECT_EQ(loaded->Picture->Images().Items(0)->Data(), kFixture87aPixels) << c.name;
        // ASSERT stops the case before the loop could index past the messages actually recorded.
        ASSERT_EQ(loaded->Warned.Messages.size(), c.warnings.size()) << c.name;
        for (size_t i = 0; i < c.warnings.size(); ++i)
            EXPECT_EQ(loaded->Warned.Messages[i], c.warnings[i]) << c.name;
    }
}

// ---- Saving: version, descriptor fields, colour maps ----

// A picture with a global map of `colors` grey entries and one frame.
std::unique_ptr<TGIFImage> Picture(int colors, int width = 1, int height = 1) {
    // The entry values are i*20, so three colours give 0, 20 and 40, the bytes the padding test
    // expects.
    auto picture = std::make_unique<TGIFImage>();
    for (int i = 0; i < colors; ++i)
        picture->ColorMap().Add(TGIFColor{Byte(i * 20), Byte(i * 20), Byte(i * 20)});
    auto frame = std::make_unique<TGIFSubImage>(picture.get());
    // Bounds of width by height also size the frame's pixel data, 1x1 by default.
    frame->DoSetBounds(0, 0, width, height);
    picture->Add(std::move(frame));
    return picture;
}

// Bytes 3 to 5 of the save hold the version text, which must be "87a" unless an aspect ratio, a
// sorted global map or an extension is present.
TEST(GIFImage, VersionIs89aOnlyWhenSomethingNeedsIt) {
    struct Case {
        const char* name;
        std::function<void(TGIFImage&)> change;
        const char* version;
    };
    const Case cases[] = {
        {"plain", [](TGIFImage&) {}, "87a"},
        {"aspect ratio", [](TGIFImage& p) { p.Header().SetAspectRatio(49); }, "89a"},
        {"global map sorted by use", [](TGIFImage& p) { p.ColorMap().SetOptimized(true); }, "89a"},
        {"an extension",
         [](TGIFImage& p) {
             TGIFSubImage* f = p.Images().Items(0);
             f->Extensions().Add(std::make_unique<TGIFCommentExtension>(f));
         },
         "89a"},
    };
    for (const Case& c : cases) {
        auto picture = Picture(2);
        c.change(*picture);
        Bytes saved = Save(*picture);
        EXPECT_EQ(std::string(saved.begin() + 3, saved.begin() + 6), c.version) << c.name;
    }
    auto sorted = Picture(2);
    sorted->ColorMap().SetOptimized(true);
    // Byte 10 is the screen's packed field, and 0x08 in it is the sorted-map flag.
    EXPECT_EQ(Save(*sorted)[10] & 0x08, 0x08);
}

TEST(GIFImage, ColorMapIsPaddedToItsPowerOfTwo) {
    // Three entries round up to 4; the size exponent 1 stands for 2^(1+1) entries, and the fourth
    // is written as zeros, so the frame's ',' lands at 13 + 12 = 25.
    auto picture = Picture(3);
    Bytes saved = Save(*picture);
    EXPECT_EQ(saved[10], 0x91);  // map present, resolution 1, size exponent 1 (4 entries)
    EXPECT_EQ(Bytes(saved.begin() + 13, saved.begin() + 25),
              (Bytes{0, 0, 0, 20, 20, 20, 40, 40, 40, 0, 0, 0}));
    EXPECT_EQ(saved[25], ',');
}

TEST(GIFImage, GlobalMapSizeFieldDescribesTheWrittenMap) {
    // A frame with a deeper local map raises the colour resolution, but the
    // size field must still match the 4 global entries actually written.
    auto picture = Picture(4, 2, 2);
    TGIFSubImage* frame = picture->Images().Items(0);
    // 256 default colours give the frame a full local map, so pixel values up to 255 are valid for
    // it but not for the 4-entry global map.
    std::vector<TGIFColor> local(256);
    frame->ColorMap().ImportColorMap(local.data(), 256);
    frame->Data() = Bytes{0, 100, 200, 255};
    Bytes saved = Save(*picture);
    // 0x80 says a map is present, 0x70 is resolution 7 taken from the 256-entry local map, and
    // 0x01 still describes the 4 global entries written.
    EXPECT_EQ(saved[10], 0x80 | 0x70 | 0x01);
    auto reloaded = Load(saved);
    EXPECT_EQ(reloaded->Picture->ColorMap().Count(), 4);
    EXPECT_EQ(reloaded->Picture->Images().Items(0)->Data(), (Bytes{0, 100, 200, 255}));
    int width = 0, height = 0;
    // giflib reading the same pixels shows the header and the written map agree.
    EXPECT_EQ(GiflibDecode(saved, width, height), (Bytes{0, 100, 200, 255}));
}

TEST(GIFImage, RunLengthPicturesReload) {
    auto picture = Picture(16, 40, 30);
    picture->SetCompression(gcRLE);
    Bytes& pixels = picture->Images().Items(0)->Data();
    // Runs of 37 equal values on 40-pixel rows cross row ends, so the run-length encoder must
    // carry runs over lines and still reload exactly.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<Byte>((i / 37) % 16);
    Bytes expected = pixels;
    EXPECT_EQ(Load(Save(*picture))->Picture->Images().Items(0)->Data(), expected);
}

TEST(GIFImage, ColorResolutionAndBitsPerPixelAreTheMaxima) {
    auto picture = Picture(4);
    // Four colours need 2 bits; the resolution reported is one less.
    EXPECT_EQ(picture->BitsPerPixel(), 2);
    EXPECT_EQ(picture->ColorResolution(), 1);
    std::vector<TGIFColor> local(32);
    picture->Images().Items(0)->ColorMap().ImportColorMap(local.data(), 32);
    // The 32-entry local map needs 5 bits and outweighs the global map's 2, so both values follow
    // the deepest map.
    EXPECT_EQ(picture->BitsPerPixel(), 5);
    EXPECT_EQ(picture->ColorResolution(), 4);
}

TEST(GIFImage, SettingTheScreenSmallerThanAFrameIsRefused) {
    // The frame is 5x4 at the origin, so width 4 or height 3 would cut it, while 9 is accepted.
    auto picture = Picture(2, 5, 4);
    EXPECT_EQ(raised([&] { picture->SetWidth(4); }), gifmsg::sBadWidth);
    EXPECT_EQ(raised([&] { picture->SetHeight(3); }), gifmsg::sBadHeight);
    picture->SetWidth(9);
    EXPECT_EQ(picture->GetWidth(), 9);
}

// ---- Colour maps ----

class ColorMapTest : public ::testing::Test {
protected:
    TGIFImage Picture;
    Warnings Warned;
    TGIFColorMap& Map() { return Picture.ColorMap(); }
    // Attaching here records every warning the map or picture raises during a test.
    void SetUp() override { Warned.Attach(Picture); }
};

// With red at 0 and 2, IndexOf returns the later 2 and AddUnique reuses it instead of adding; once
// the map is marked optimized the lookup answers 0.
TEST_F(ColorMapTest, IndexOfFindsTheLaterDuplicateUntilSorted) {
    TGIFColor red{255, 0, 0};
    Map().Add(red);
    Map().Add(TGIFColor{0, 255, 0});
    Map().Add(red);
    EXPECT_EQ(Map().IndexOf(red), 2);
    EXPECT_EQ(Map().AddUnique(red), 2);
    Map().SetOptimized(true);
    EXPECT_EQ(Map().IndexOf(red), 0);
    EXPECT_EQ(Map().IndexOf(TGIFColor{1, 2, 3}), -1);
}

TEST_F(ColorMapTest, CapacityGrowsInSteps) {
    struct Case {
        int count;
        int capacity;
    };
    // The expected capacities are listed, not computed: small counts give 16, 33 gives 64, 200
    // gives 224, and 256 fills the map, so the Add after the loop must raise.
    const Case cases[] = {{1, 16}, {16, 16}, {17, 32}, {33, 64}, {200, 224}, {256, 256}};
    for (const Case& c : cases) {
        Map().Clear();
        for (int i = 0; i < c.count; ++i) Map().Add(TGIFColor{Byte(i), 0, 0});
        EXPECT_EQ(Map().Capacity(), c.capacity) << c.count << " colours";
    }
    EXPECT_EQ(raised([&] { Map().Add(TGIFColor{}); }), gifmsg::sTooManyColors);
    Map().Clear();
    EXPECT_EQ(Map().Capacity(), 0);
}

TEST_F(ColorMapTest, BadIndexes) {
    // Reading from an empty map raises, while an out-of-range read on a non-empty map only warns
    // and returns entry 0.
    EXPECT_EQ(raised([&] { Map().GetColors(0); }), gifmsg::sEmptyColorMap);
    Map().Add(TGIFColor{1, 2, 3});
    Map().Add(TGIFColor{4, 5, 6});
    // Clearing first leaves only the bad read's warning for the Has check.
    Warned.Messages.clear();
    EXPECT_EQ(Map().GetColors(7), 0x030201u);  // entry 0, with a warning
    EXPECT_TRUE(Warned.Has(gifmsg::sBadColorIndex));
    EXPECT_EQ(raised([&] { Map().SetColors(2, 0); }), gifmsg::sBadColorIndex);
    EXPECT_EQ(raised([&] { Map().Delete(-1); }), gifmsg::sBadColorIndex);
    // Deleting entry 0 shifts the rest down, so {4,5,6} is now entry 0.
    Map().Delete(0);
    EXPECT_EQ(Map().GetColors(0), 0x060504u);
}

TEST_F(ColorMapTest, BackgroundIndexOutsideTheMapBecomesZero) {
    // With no map entries there is nothing to check the index against, so 9 is kept.
    Picture.SetBackgroundColorIndex(9);  // empty map: stored as is
    EXPECT_EQ(Picture.GetBackgroundColorIndex(), 9);
    Map().Add(TGIFColor{1, 1, 1});
    Map().Add(TGIFColor{2, 2, 2});
    Picture.SetBackgroundColorIndex(1);
    EXPECT_EQ(Picture.GetBackgroundColorIndex(), 1);
    Picture.SetBackgroundColorIndex(2);
    EXPECT_EQ(Picture.GetBackgroundColorIndex(), 0);
    EXPECT_TRUE(Warned.Has(gifmsg::sBadColorIndex));
    // 0x030303 is not in the map, so it is appended as entry 2 and the background index points at
    // it.
    Picture.SetBackgroundColor(0x030303);
    EXPECT_EQ(Picture.GetBackgroundColorIndex(), 2);
    EXPECT_EQ(Map().Count(), 3);
}

// ---- Frames ----

TEST(GIFFrame, ZeroSizedDescriptorTakesTheScreenSize) {
    Bytes file = Fixture87a();
    // The descriptor starts at 25 with ','; left and top take 26 to 29, so byte 30 is the low byte
    // of the width.
    file[30] = 0;  // descriptor width 0
    TestImage image{3, 2, 2, {3, 3, 2, 2, 1, 1}};
    Bytes data = Encode(image, false, gcLZW);
    // The old frame data lies between the 10-byte descriptor's end at 35 and the trailer, and is
    // replaced by a fresh LZW encoding of a 3x2 image.
    file.erase(file.begin() + 35, file.end() - 1);
    file.insert(file.end() - 1, data.begin(), data.end());
    auto loaded = Load(file);
    TGIFSubImage* frame = loaded->Picture->Images().Items(0);
    EXPECT_EQ(frame->Width(), 3);
    EXPECT_EQ(frame->Height(), 2);
    EXPECT_EQ(frame->Data(), image.Pixels);
    EXPECT_TRUE(loaded->Warned.Has(gifmsg::sScreenSizeExceeded));
}

TEST(GIFFrame, HugeDescriptorIsRefusedBeforeAllocating) {
    Bytes file = Fixture87a();
    // A width and height of 65535 each must be refused by the per-frame cap before any pixel
    // memory is taken.
    file[30] = 0xFF, file[31] = 0xFF, file[32] = 0xFF, file[33] = 0xFF;  // 65535 x 65535
    TMemoryStream stream;
    Fill(stream, file);
    TGIFImage picture;
    EXPECT_EQ(raised([&] { picture.LoadFromStream(stream); }), gifmsg::sBadDimension);
    // Many frames within the per-frame cap still meet the picture's cap.
    picture.ReserveLoadPixels(GIFMaxPicturePixels - 10);
    EXPECT_EQ(raised([&] { picture.ReserveLoadPixels(11); }), gifmsg::sBadDimension);
}

TEST(GIFFrame, PixelAccessChecksCoordinates) {
    auto loaded = Load(Fixture87a());
    TGIFSubImage* frame = loaded->Picture->Images().Items(0);
    // Pixels takes x then y, with 0 <= x < 3 and 0 <= y < 2 for this frame.
    EXPECT_EQ(frame->Pixels(2, 1), 1);
    EXPECT_EQ(frame->Scanline(1)[0], 3);
    EXPECT_EQ(raised([&] { frame->Pixels(3, 0); }), gifmsg::sBadPixelCoordinates);
    EXPECT_EQ(raised([&] { frame->Pixels(0, 2); }), gifmsg::sBadPixelCoordinates);
    EXPECT_EQ(raised([&] { frame->Scanline(-1); }), gifmsg::sBadPixelCoordinates);
}

TEST(GIFFrame, BoundsGrowThePicture) {
    TGIFImage picture;
    Warnings warned;
    warned.Attach(picture);
    auto frame = std::make_unique<TGIFSubImage>(&picture);
    frame->DoSetBounds(0, 0, 4, 3);
    EXPECT_EQ(picture.GetWidth(), 4);
    EXPECT_TRUE(warned.Messages.empty());  // an empty screen grows silently
    // Moving the frame 2 to the right needs a 6-wide screen; a non-empty screen still grows, but
    // warns sBadWidth and then sScreenSizeExceeded.
    frame->DoSetBounds(2, 0, 4, 3);
    EXPECT_EQ(picture.GetWidth(), 6);
    EXPECT_EQ(warned.Messages, (std::vector<WideString>{WideString(gifmsg::sBadWidth),
                                                        WideString(gifmsg::sScreenSizeExceeded)}));
    // Setting what BoundsRect answers changes nothing (no pixel more each way).
    frame->Data()[0] = 7;
    // The rect is left, top, right, bottom: left 2 plus width 4 gives right 6.
    frame->SetBoundsRect(frame->GetBoundsRect());
    EXPECT_EQ(frame->GetBoundsRect(), Rect(2, 0, 6, 3));
    EXPECT_EQ(frame->DataSize(), 12u);
    EXPECT_EQ(frame->Data()[0], 7);  // same size: the pixels stay
    // Rect(1,1,4,3) is 3 wide and 2 high, so the data shrinks to 6 bytes.
    frame->SetBoundsRect(Rect(1, 1, 4, 3));
    EXPECT_EQ(frame->GetBoundsRect(), Rect(1, 1, 4, 3));
    EXPECT_EQ(frame->DataSize(), 6u);
}

TEST(GIFFrame, TransparentFrameFillsWithTheTransparentIndex) {
    // Frame data of a clear code followed by the end code.
    Bytes file = Str("GIF89a") + Bytes{2, 0, 1, 0, 0x91, 0, 0} + Bytes(12, 0) +
                 Bytes{0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x03, 0x00} +
                 Bytes{',', 0, 0, 0, 0, 2, 0, 1, 0, 0} + Bytes{0x02, 0x01, 0x2C, 0x00} + Bytes{';'};
    auto loaded = Load(file);
    TGIFSubImage* frame = loaded->Picture->Images().Items(0);
    EXPECT_TRUE(frame->Transparent());
    EXPECT_TRUE(loaded->Picture->IsTransparent());
    // No pixel codes are read, so both pixels hold the transparent index 3.
    EXPECT_EQ(frame->Data(), (Bytes{3, 3}));
    EXPECT_TRUE(loaded->Warned.Messages.empty());
}

}  // namespace
}  // namespace kiv::giftest
