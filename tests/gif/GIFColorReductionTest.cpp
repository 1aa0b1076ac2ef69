// Colour reduction: the fixed lookups, the six error-diffusion filters on a
// small picture worked by hand from their weight tables, the octree, the
// palettes of each method, and the source left as it was.
#include <gtest/gtest.h>

#include <set>

#include "gif/raster/GIFColorReduction.h"
#include "tests/gif/GIFColorTestUtil.h"

namespace kiv {
namespace {

using namespace giftest;

TEST(GIFColorReduction, NetscapeSteps) {
    struct Case {
        const char* name;
        TColor color;
        int expected;
    };
    const Case cases[] = {
        {"white is the last entry", RGB(255, 255, 255), 215},
        {"47 still rounds down to 0", RGB(47, 47, 47), 0},
        {"48 is the first value of step 1", RGB(48, 48, 48), 43},
        {"channels weigh 36, 6 and 1", RGB(255, 0, 102), 5 * 36 + 2},
    };
    for (const Case& c : cases) {
        auto source = SolidBitmap24(2, 2, c.color);
        auto result = ReduceColors(*source, rmNetscape, dmNearest, 8, nullptr);
        ASSERT_EQ(result->GetPixelFormat(), pf8bit) << c.name;
        EXPECT_EQ(Indexes8(*result), std::vector<int>(4, c.expected)) << c.name;
        auto step = [](int v) { return (v + 3) / 51 * 51; };
        EXPECT_EQ(result->GetPalette()[static_cast<size_t>(c.expected)],
                  RGB(step(GetRValue(c.color)), step(GetGValue(c.color)), step(GetBValue(c.color))))
            << c.name;
    }
}

TEST(GIFColorReduction, MidGreyUnderMonochrome) {
    auto source = SolidBitmap24(4, 4, RGB(128, 128, 128));
    // 77 + 150 + 29 = 256, and 256 * 128 = 32768 is not below 32513: white.
    auto nearest = ReduceColors(*source, rmMonochrome, dmNearest, 8, nullptr);
    EXPECT_EQ(Indexes8(*nearest), std::vector<int>(16, 1));
    EXPECT_EQ(nearest->GetPalette()[1], RGB(255, 255, 255));
    auto dithered = ReduceColors(*source, rmMonochrome, dmFloydSteinberg, 8, nullptr);
    std::vector<int> pixels = Indexes8(*dithered);
    EXPECT_EQ(std::set<int>(pixels.begin(), pixels.end()), (std::set<int>{0, 1}));
}

// Grey 100 on a 5 x 4 picture, black or white: each filter's pattern worked
// from its weights, rows in serpentine order, (sum + divisor / 2) div divisor
// truncated toward zero, errors past a row's ends lost.
TEST(GIFColorReduction, DitherersOnGrey100) {
    struct Case {
        const char* name;
        TDitherMode mode;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"Floyd-Steinberg", dmFloydSteinberg, {0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0}},
        {"Stucki", dmStucki, {0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}},
        {"Sierra", dmSierra, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0}},
        {"Jarvis-Judice-Ninke", dmJaJuNI, {0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}},
        {"Stevenson-Arce", dmSteveArche, {0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0}},
        {"Burkes", dmBurkes, {0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1}},
    };
    auto source = SolidBitmap24(5, 4, RGB(100, 100, 100));
    for (const Case& c : cases) {
        auto result = ReduceColors(*source, rmMonochrome, c.mode, 8, nullptr);
        EXPECT_EQ(Indexes8(*result), c.expected) << c.name;
    }
}

// Floyd-Steinberg on 4 x 2 grey 100, step by step.  Row 0 left to right:
// 100 -> black (error 100: 700 ahead, 500 and 100 below); 100 + (708 div 16
// = 44) = 144 -> white (error -111); 100 + (-769 div 16 = -48) = 52 -> black;
// 100 + 23 = 123 -> black, its 861 ahead lost.  Row 1 right to left: 100 +
// 42 -> white; 100 - 16 -> black; 100 + 18 -> black; 100 + 62 -> white.
TEST(GIFColorReduction, FloydSteinbergStepByStep) {
    auto source = SolidBitmap24(4, 2, RGB(100, 100, 100));
    auto result = ReduceColors(*source, rmMonochrome, dmFloydSteinberg, 8, nullptr);
    EXPECT_EQ(Indexes8(*result), (std::vector<int>{0, 1, 0, 0, 1, 0, 0, 1}));
}

TEST(GIFColorReduction, SolidPaletteColourStaysUnderEveryDitherer) {
    const TDitherMode modes[] = {dmNearest, dmFloydSteinberg, dmStucki, dmSierra,
                                 dmJaJuNI,  dmSteveArche,     dmBurkes};
    auto source = SolidBitmap24(7, 5, RGB(51, 102, 153));
    for (TDitherMode mode : modes) {
        auto netscape = ReduceColors(*source, rmNetscape, mode, 8, nullptr);
        EXPECT_EQ(Indexes8(*netscape), std::vector<int>(35, 36 + 12 + 3)) << mode;
        auto windows = ReduceColors(*SolidBitmap24(7, 5, RGB(0, 128, 128)), rmWindows20, mode, 8, nullptr);
        EXPECT_EQ(Indexes8(*windows), std::vector<int>(35, 6)) << mode;
    }
}

TEST(GIFColorReduction, QuantizeKeepsFewColoursExactly) {
    // In the octree's walk order: children by (red, green, blue) bits from
    // the top bit down.
    const std::vector<TColor> ordered = {
        RGB(0, 0, 0),   RGB(64, 64, 64),  RGB(0, 0, 255),   RGB(0, 255, 0),     RGB(0, 255, 255),
        RGB(255, 0, 0), RGB(255, 0, 255), RGB(255, 255, 0), RGB(128, 128, 128), RGB(255, 255, 255)};
    const std::vector<TColor> pixels = {ordered[9], ordered[3], ordered[0], ordered[8], ordered[1],
                                        ordered[5], ordered[2], ordered[7], ordered[6], ordered[4]};
    auto source = Bitmap24(5, 2, pixels);
    auto result = ReduceColors(*source, rmQuantize, dmNearest, 4, nullptr);
    const TPalette& palette = result->GetPalette();
    ASSERT_GE(palette.size(), 16u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(palette[i], ordered[i]) << i;
    for (size_t i = 10; i < 16; ++i) EXPECT_EQ(palette[i], RGB(0, 0, 0)) << i;
    std::vector<int> indexes = Indexes8(*result);
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(palette[static_cast<size_t>(indexes[i])], pixels[i]) << i;
}

TEST(GIFColorReduction, QuantizeWindowsPutsTheSystemColoursAtBothEnds) {
    auto source = SolidBitmap24(3, 3, RGB(17, 34, 51));
    auto result = ReduceColors(*source, rmQuantizeWindows, dmNearest, 8, nullptr);
    const TPalette& palette = result->GetPalette();
    ASSERT_EQ(palette.size(), 256u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(palette[static_cast<size_t>(i)], Windows20Colors[i]) << i;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(palette[static_cast<size_t>(246 + i)], Windows20Colors[10 + i]) << i;
    EXPECT_EQ(palette[10], RGB(17, 34, 51));
    EXPECT_EQ(Indexes8(*result), std::vector<int>(9, 10));
}

TEST(GIFColorReduction, FixedPalettes) {
    struct Case {
        const char* name;
        TColorReduction reduction;
        TColor color;
        int expectedIndex;
    };
    const Case cases[] = {
        {"system colours: teal", rmWindows20, RGB(0, 120, 130), 6},
        {"halftone: the first ten system colours lead", rmWindows256, RGB(192, 220, 192), 8},
        {"halftone: the cube follows them", rmWindows256, RGB(0, 0, 51), 11},
        {"halftone: the last ten system colours end it", rmWindows256, RGB(255, 251, 240), 246},
        {"windows greys: 128", rmWindowsGray, RGB(130, 125, 128), 1},
        {"grey scale by luminance", rmGrayScale, RGB(200, 100, 50), (77 * 200 + 150 * 100 + 29 * 50) >> 8},
    };
    for (const Case& c : cases) {
        auto result = ReduceColors(*SolidBitmap24(2, 1, c.color), c.reduction, dmNearest, 8, nullptr);
        EXPECT_EQ(Indexes8(*result), std::vector<int>(2, c.expectedIndex)) << c.name;
    }
    EXPECT_EQ(CreateHalftoneScreenPalette().size(), 256u);
    EXPECT_EQ(WebPalette()[43], RGB(51, 51, 51));
}

TEST(GIFColorReduction, CustomPalette) {
    const TPalette palette = {RGB(255, 0, 0), RGB(0, 0, 255)};
    auto source = Bitmap24(2, 1, {RGB(10, 0, 200), RGB(200, 10, 0)});
    auto result = ReduceColors(*source, rmPalette, dmNearest, 8, &palette);
    EXPECT_EQ(Indexes8(*result), (std::vector<int>{1, 0}));
    const TPalette empty;
    EXPECT_TRUE(ReduceColors(*source, rmPalette, dmNearest, 8, &empty)->GetEmpty());
    EXPECT_TRUE(ReduceColors(*source, rmPalette, dmFloydSteinberg, 8, nullptr)->GetEmpty());
}

TEST(GIFColorReduction, NoneGivesATrueColourCopy) {
    auto source = Bitmap24(2, 1, {RGB(1, 2, 3), RGB(4, 5, 6)});
    auto result = ReduceColors(*source, rmNone, dmNearest, 8, nullptr);
    EXPECT_EQ(result->GetPixelFormat(), pf24bit);
    EXPECT_EQ(result->GetPixels(1, 0), RGB(4, 5, 6));
}

// Reduction reads a copy: a picture its owner still holds keeps its format
// and colour table.
TEST(GIFColorReduction, SourceIsUnchanged) {
    const TPalette palette = {RGB(1, 2, 3), RGB(200, 100, 0), RGB(9, 9, 9)};
    auto indexed = Bitmap8(3, 1, palette, {2, 1, 0});
    auto result = ReduceColors(*indexed, rmNetscape, dmFloydSteinberg, 8, nullptr);
    EXPECT_EQ(indexed->GetPixelFormat(), pf8bit);
    EXPECT_EQ(indexed->GetPalette().size(), 3u);
    EXPECT_EQ(Indexes8(*indexed), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(result->GetPixels(1, 0), RGB(204, 102, 0));

    TBitmap wide;
    wide.SetPixelFormat(pf32bit);
    wide.SetSize(2, 2);
    ReduceColors(wide, rmQuantize, dmNearest, 8, nullptr);
    EXPECT_EQ(wide.GetPixelFormat(), pf32bit);
}

// The deepest reducible list is folded first, from its head (the node made
// last): of two pairs that differ only in the lowest blue bit, the pair
// added second merges.
TEST(GIFColorReduction, OctreeFoldsTheNewestDeepestNode) {
    TColorQuantizer quantizer(3, 8);
    quantizer.AddColor(0, 0, 0);
    quantizer.AddColor(0, 0, 1);
    quantizer.AddColor(255, 255, 254);
    quantizer.AddColor(255, 255, 255);
    EXPECT_EQ(quantizer.LeafCount(), 3);
    EXPECT_EQ(quantizer.GetColorTable(),
              (std::vector<TColor>{RGB(0, 0, 0), RGB(0, 0, 1), RGB(255, 255, 254)}));  // 254.5 truncated
}

// Nodes with a single child fold without lowering the leaf count, so the
// folding goes on up the levels until two leaves meet.
TEST(GIFColorReduction, OctreeFoldsUpToTheLevelWhereColoursMeet) {
    TColorQuantizer quantizer(2, 8);
    quantizer.AddColor(0, 0, 0);
    quantizer.AddColor(0, 0, 3);
    quantizer.AddColor(255, 255, 255);
    EXPECT_EQ(quantizer.GetColorTable(), (std::vector<TColor>{RGB(0, 0, 1), RGB(255, 255, 255)}));
}

TEST(GIFColorReduction, PaletteFromManyBitmaps) {
    auto red = SolidBitmap24(2, 2, RGB(255, 0, 0));
    auto blue = SolidBitmap24(1, 1, RGB(0, 0, 255));
    const std::vector<const TBitmap*> list = {red.get(), blue.get()};
    TPalette palette = CreateOptimizedPaletteFromManyBitmaps(&list, 4, 8, false);
    EXPECT_EQ(palette, (TPalette{RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0)}));
    const std::vector<const TBitmap*> none;
    EXPECT_EQ(MessageOf([&] { CreateOptimizedPaletteFromManyBitmaps(&none, 4, 8, false); }),
              "Invalid bitmap list");
    EXPECT_EQ(MessageOf([&] { CreateOptimizedPaletteFromManyBitmaps(nullptr, 4, 8, false); }),
              "Invalid bitmap list");
}

}  // namespace
}  // namespace kiv
