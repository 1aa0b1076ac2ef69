// Colour-map optimizing: one map sorted by use, and all maps of a picture
// merged into one global map.  Fixtures have no ties in their counts.
#include <gtest/gtest.h>

#include "tests/gif/GIFColorTestUtil.h"
#include "tests/gif/GIFTestUtil.h"

namespace kiv {
namespace {

using namespace giftest;

// Tests of colour-map optimizing, where each test builds a TGIFImage with SetGlobal and AddFrame,
// runs either one map's Optimize or the picture's OptimizeColorMap, then compares the map's
// entries, the frames' pixel indexes and their transparency. Entries become ordered by use, and
// pixels are renumbered to match.
TGIFColor Grey(int v) { return TGIFColor{static_cast<Byte>(v), static_cast<Byte>(v), static_cast<Byte>(v)}; }

// A frame of the picture with the given pixels, and a local map when one is given.
TGIFSubImage* AddFrame(TGIFImage& image, int width, int height, const std::vector<Byte>& pixels,
                       const std::vector<TGIFColor>& local = {}) {
    // The frame is made with the picture as its parent, and its pointer is kept at the next steps
    // because ownership passes to the picture on Add.
    auto frame = std::make_unique<TGIFSubImage>(&image);
    frame->DoSetBounds(0, 0, width, height);
    frame->Data() = pixels;
    // With no local map given, the frame draws from the picture's global map.
    if (!local.empty()) frame->ColorMap().ImportColorMap(local.data(), static_cast<int>(local.size()));
    TGIFSubImage* result = frame.get();
    image.Add(std::move(frame));
    return result;
}

void SetGlobal(TGIFImage& image, const std::vector<TGIFColor>& colors) {
    image.ColorMap().ImportColorMap(colors.data(), static_cast<int>(colors.size()));
}

std::vector<TGIFColor> Greys256() {
    std::vector<TGIFColor> colors;
    for (int i = 0; i < 256; ++i) colors.push_back(Grey(i));
    return colors;
}

// Both ways of optimizing agree on a single frame with the global map.
TEST(GIFColorMapOptimizer, ThreeOf256ColoursMostUsedFirst) {
    // The same checks run for both ways of optimizing, and streaming merge into each expectation
    // labels a failure with the path that produced it.
    for (bool merge : {false, true}) {
        TGIFImage image;
        SetGlobal(image, Greys256());
        // Counts are 7 three times, 200 twice and 50 once, so the map becomes 7, 200, 50. Pixel 50
        // becomes 2, 7 becomes 0 and 200 becomes 1.
        TGIFSubImage* frame = AddFrame(image, 3, 2, {50, 7, 200, 7, 200, 7});
        if (merge) {
            image.OptimizeColorMap();
        } else {
            EXPECT_TRUE(image.ColorMap().Optimize());
        }
        EXPECT_EQ(Entries(image.ColorMap()), (std::vector<TGIFColor>{Grey(7), Grey(200), Grey(50)})) << merge;
        EXPECT_EQ(FramePixels(*frame), (std::vector<int>{2, 0, 1, 0, 1, 0})) << merge;
        EXPECT_TRUE(image.ColorMap().GetOptimized()) << merge;
    }
}

TEST(GIFColorMapOptimizer, SharedLocalColourIsKeptOnce) {
    const TGIFColor red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    TGIFImage image;
    // Red is used three times here and once in b, blue twice in b, and green once, so the merged
    // order is red (4), blue (2), green (1).
    TGIFSubImage* a = AddFrame(image, 2, 2, {0, 0, 1, 0}, {red, green});
    TGIFSubImage* b = AddFrame(image, 3, 1, {0, 1, 0}, {blue, red});
    image.OptimizeColorMap();
    EXPECT_EQ(Entries(image.ColorMap()), (std::vector<TGIFColor>{red, blue, green}));
    EXPECT_EQ(a->ColorMap().Count(), 0);
    EXPECT_EQ(b->ColorMap().Count(), 0);
    EXPECT_EQ(FramePixels(*a), (std::vector<int>{0, 0, 2, 0}));
    EXPECT_EQ(FramePixels(*b), (std::vector<int>{1, 0, 1}));
}

TEST(GIFColorMapOptimizer, UnusedTransparencyIsDropped) {
    TGIFImage image;
    SetGlobal(image, {Grey(0), Grey(10), Grey(20), Grey(30), Grey(40), Grey(50)});
    TGIFSubImage* frame = AddFrame(image, 3, 1, {1, 2, 1});
    // Index 5 is never drawn, since the pixels are only 1 and 2, so the merge drops the
    // transparency and keeps just the two used greys, 10 drawn twice ahead of 20.
    frame->SetTransparency(true, 5);
    image.OptimizeColorMap();
    EXPECT_FALSE(frame->Transparent());
    ASSERT_NE(frame->GraphicControlExtension(), nullptr);
    EXPECT_FALSE(frame->GraphicControlExtension()->GetTransparent());
    EXPECT_EQ(Entries(image.ColorMap()), (std::vector<TGIFColor>{Grey(10), Grey(20)}));
}

// 256 used colours, colour i drawn i + 1 times, and a frame drawn only in
// its transparent colour: 255 colours stay, the least used (0, 0, 0) takes
// its nearest kept colour (1, 0, 0), and entry 255 is the black
// transparent entry.
TEST(GIFColorMapOptimizer, FullMapAndATransparentFrame) {
    std::vector<TGIFColor> reds;
    for (int i = 0; i < 256; ++i) reds.push_back(TGIFColor{static_cast<Byte>(i), 0, 0});
    std::vector<Byte> pixels;
    // The counts total 256 * 257 / 2 = 32896 pixels, exactly the 257 x 128 frame below.
    for (int i = 0; i < 256; ++i)
        pixels.insert(pixels.end(), static_cast<size_t>(i + 1), static_cast<Byte>(i));
    TGIFImage image;
    SetGlobal(image, reds);
    TGIFSubImage* all = AddFrame(image, 257, 128, pixels);
    // This frame draws only its transparent index 7, which then needs its own entry beside 255
    // used colours.
    TGIFSubImage* clear = AddFrame(image, 2, 2, {7, 7, 7, 7});
    clear->SetTransparency(true, 7);
    image.OptimizeColorMap();

    ASSERT_EQ(image.ColorMap().Count(), 256);
    EXPECT_EQ(image.ColorMap().Entry(0), (TGIFColor{255, 0, 0}));
    EXPECT_EQ(image.ColorMap().Entry(254), (TGIFColor{1, 0, 0}));
    EXPECT_EQ(image.ColorMap().Entry(255), (TGIFColor{0, 0, 0}));
    // Colour 0, drawn once, merges into (1, 0, 0), which is drawn twice and so sits at 254. Colour
    // 255, drawn 256 times, lands at 0.
    EXPECT_EQ(all->Data()[0], 254);    // was colour 0
    EXPECT_EQ(all->Data()[1], 254);    // colour 1
    EXPECT_EQ(all->Data().back(), 0);  // colour 255
    EXPECT_TRUE(clear->Transparent());
    EXPECT_EQ(clear->GraphicControlExtension()->GetTransparentColorIndex(), 255);
    EXPECT_EQ(FramePixels(*clear), std::vector<int>(4, 255));
}

TEST(GIFColorMapOptimizer, OrderedMapKeepsItsUnusedEntries) {
    TGIFImage image;
    SetGlobal(image, {Grey(1), Grey(2), Grey(3), Grey(4)});
    // Index 0 is used three times and 1 twice, already in use order, so the pixels stay the same
    // and the two unused entries remain.
    TGIFSubImage* frame = AddFrame(image, 5, 1, {0, 1, 0, 1, 0});
    EXPECT_TRUE(image.ColorMap().Optimize());
    EXPECT_EQ(image.ColorMap().Count(), 4);
    EXPECT_TRUE(image.ColorMap().GetOptimized());
    EXPECT_EQ(FramePixels(*frame), (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST(GIFColorMapOptimizer, NothingToOptimize) {
    TGIFImage image;
    SetGlobal(image, {Grey(1), Grey(2)});
    // With no frame drawing from the map there are no counts, so Optimize reports false.
    EXPECT_FALSE(image.ColorMap().Optimize()) << "a global map without frames";
    TGIFSubImage* frame = AddFrame(image, 1, 1, {0}, {Grey(9)});
    EXPECT_FALSE(frame->ColorMap().Optimize()) << "a single entry";
}

TEST(GIFColorMapOptimizer, LocalMapTranslatesTheTransparentIndex) {
    TGIFImage image;
    // Grey(3) is drawn three times and Grey(1) once as the transparent pixel. Grey(2) is unused
    // and dropped, so index 0 moves to 1 and the transparent index follows it.
    TGIFSubImage* frame = AddFrame(image, 4, 1, {2, 2, 0, 2}, {Grey(1), Grey(2), Grey(3)});
    frame->SetTransparency(true, 0);
    EXPECT_TRUE(frame->ColorMap().Optimize());
    EXPECT_EQ(Entries(frame->ColorMap()), (std::vector<TGIFColor>{Grey(3), Grey(1)}));
    EXPECT_EQ(FramePixels(*frame), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(frame->GraphicControlExtension()->GetTransparentColorIndex(), 1);
}

// A pixel beyond the map is repaired to 0 with a warning, as the merge does,
// and the picture then saves.
TEST(GIFColorMapOptimizer, PixelBeyondTheMapIsRepaired) {
    for (bool merge : {false, true}) {
        TGIFImage image;
        Warnings warnings;
        // Warnings are attached before optimizing so the invalid-colour message raised during it
        // is caught.
        warnings.Attach(image);
        SetGlobal(image, {Grey(10), Grey(20), Grey(30)});
        // Pixel 5 lies beyond the three entries and becomes 0. The counts are then 30 three times,
        // 20 twice and 10 once, which gives 30, 20, 10.
        TGIFSubImage* frame = AddFrame(image, 6, 1, {1, 1, 5, 2, 2, 2});
        if (merge) {
            image.OptimizeColorMap();
        } else {
            image.ColorMap().Optimize();
        }
        EXPECT_TRUE(warnings.Has(gifmsg::sInvalidColor)) << merge;
        EXPECT_EQ(Entries(image.ColorMap()), (std::vector<TGIFColor>{Grey(30), Grey(20), Grey(10)})) << merge;
        EXPECT_EQ(FramePixels(*frame), (std::vector<int>{1, 1, 2, 0, 0, 0})) << merge;
        // Saving succeeds only when no pixel is left out of the map's range.
        TMemoryStream out;
        EXPECT_NO_THROW(image.SaveToStream(out)) << merge;
    }
}

}  // namespace
}  // namespace kiv
