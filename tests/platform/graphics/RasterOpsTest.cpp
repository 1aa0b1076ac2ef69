// Raster operations: each ternary code on one pixel, origin and clip,
// stretching in every mode, mirroring, patterns, MaskBlt, key-colour
// transparency, and the canvas' Draw/StretchDraw/CopyRect.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "PixelTestUtil.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/RasterOps.h"
#include "platform/graphics/Regions.h"

namespace kiv {
namespace {

using test::MakeCanvas;
using test::PixelAt;

// ---- One pixel through every code ----

struct TRopCase {
    // Becomes the suffix of the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P,
    // so each case needs its own distinct name.
    const char* Name;
    // The ternary raster code passed as BitBlt's last argument.
    unsigned Rop;
    // Colour of the one-pixel source canvas; Dest fills all three destination pixels and Brush
    // becomes the destination brush, so the pattern is one solid colour.
    TColor Source;
    TColor Dest;
    TColor Brush;
    // Colour expected at destination pixel (1, 0), worked out with the same bit operations on
    // whole TColor words.
    TColor Expected;
};

class RopTable : public testing::TestWithParam<TRopCase> {};

// The destination is three pixels wide so that pixels 0 and 2 show the one-pixel rectangle at
// column 1 touched nothing around it.
TEST_P(RopTable, CombinesPatternSourceAndDestination) {
    const TRopCase& c = GetParam();
    auto src = MakeCanvas(1, 1, c.Source);
    auto dst = MakeCanvas(3, 1, c.Dest);
    dst->GetBrush()->SetColor(c.Brush);
    // ASSERT ends the case if the code is refused, so the pixel checks never read an unpainted
    // result.
    ASSERT_TRUE(BitBlt(dst.get(), 1, 0, 1, 1, src.get(), 0, 0, c.Rop));
    EXPECT_EQ(PixelAt(*dst, 1, 0), c.Expected);
    EXPECT_EQ(PixelAt(*dst, 0, 0), c.Dest);  // outside the rectangle
    EXPECT_EQ(PixelAt(*dst, 2, 0), c.Dest);
}

// The three colours differ bit by bit, so each operation gives its own answer: kS & kD is
// 0x0030480A, kS | kD is 0x00FCDEAF and kS ^ kD is 0x00CC96A5.
constexpr TColor kS = 0x00F0CC0F;
constexpr TColor kD = 0x003C5AAA;
constexpr TColor kP = 0x0033FF00;

// Complements are masked with 0xFFFFFF because ~ also sets the top byte of TColor; NOTSRCCOPY, for
// example, expects ~0x00F0CC0F & 0xFFFFFF = 0x000F33F0.
INSTANTIATE_TEST_SUITE_P(Codes, RopTable,
                         testing::Values(TRopCase{"SrcCopy", SRCCOPY, kS, kD, kP, kS},
                                         TRopCase{"SrcAnd", SRCAND, kS, kD, kP, kS& kD},
                                         TRopCase{"SrcPaint", SRCPAINT, kS, kD, kP, kS | kD},
                                         TRopCase{"SrcInvert", SRCINVERT, kS, kD, kP, kS ^ kD},
                                         TRopCase{"NotSrcCopy", NOTSRCCOPY, kS, kD, kP, ~kS & 0xFFFFFF},
                                         TRopCase{"DstInvert", DSTINVERT, kS, kD, kP, ~kD & 0xFFFFFF},
                                         TRopCase{"PatCopy", PATCOPY, kS, kD, kP, kP},
                                         TRopCase{"Blackness", BLACKNESS, kS, kD, kP, clBlack},
                                         TRopCase{"Whiteness", WHITENESS, kS, kD, kP, clWhite},
                                         TRopCase{"PatternAndDest", 0x00A000C9, kS, kD, kP, kP& kD},
                                         TRopCase{"DstCopy", DSTCOPY, kS, kD, kP, kD},
                                         TRopCase{"MergeCopy", MERGECOPY, kS, kD, kP, kS& kP},
                                         TRopCase{"SrcErase", SRCERASE, kS, kD, kP, kS & ~kD & 0xFFFFFF}),
                         [](const auto& info) { return info.param.Name; });

// PatBlt has no source, so SRCCOPY must fail, while BLACKNESS, which reads nothing, is accepted;
// with bsClear, PATCOPY still succeeds but leaves pixel 1 red.
TEST(RasterOps, PatBltUsesTheBrushAndRejectsSourceCodes) {
    auto dst = MakeCanvas(4, 1, clWhite);
    dst->GetBrush()->SetColor(clRed);
    EXPECT_TRUE(PatBlt(dst.get(), 1, 0, 2, 1, PATCOPY));
    EXPECT_EQ(test::RowString(*dst, 0, 0, 4, clRed), ".##.");
    EXPECT_FALSE(PatBlt(dst.get(), 0, 0, 4, 1, SRCCOPY));
    EXPECT_TRUE(PatBlt(dst.get(), 0, 0, 1, 1, BLACKNESS));
    EXPECT_EQ(PixelAt(*dst, 0, 0), clBlack);
    dst->GetBrush()->SetStyle(bsClear);  // no pattern: pattern codes paint nothing
    EXPECT_TRUE(PatBlt(dst.get(), 0, 0, 4, 1, PATCOPY));
    EXPECT_EQ(PixelAt(*dst, 1, 0), clRed);
}

TEST(RasterOps, PatternBitmapShadesWithPatternAndDest) {
    // The shading of an object open elsewhere: 8 x 8 monochrome pattern, rows
    // 0x11 0x22 0x44 0x88 repeated, text white, background black, 0x00A000C9.
    TBitmap pattern;
    // Monochrome rows use one bit per pixel with the first pixel in the high bit: 0x11 sets pixels
    // 3 and 7, 0x22 sets pixels 2 and 6, which gives the two expected strings.
    pattern.SetMonochrome(true);
    pattern.SetSize(8, 8);
    const Byte rows[4] = {0x11, 0x22, 0x44, 0x88};
    for (int y = 0; y < 8; ++y) pattern.ScanLine(y)[0] = rows[y % 4];
    // Red makes both outcomes visible: set bits give black AND red = black, and clear bits give
    // white AND red = red.
    auto dst = MakeCanvas(8, 2, clRed);
    SetTextColor(dst.get(), clWhite);
    SetBkColor(dst.get(), clBlack);
    // The overload that takes a bitmap uses it as the pattern in place of the brush, with the text
    // and background colours above.
    EXPECT_TRUE(PatBlt(dst.get(), 0, 0, 8, 2, 0x00A000C9, pattern));
    EXPECT_EQ(test::RowString(*dst, 0, 0, 8, clBlack), "...#...#");
    EXPECT_EQ(test::RowString(*dst, 1, 0, 8, clBlack), "..#...#.");
    EXPECT_EQ(PixelAt(*dst, 0, 0), clRed);
}

// The origin (2, 0) moves logical x by +2. The clip's logical -2..1 is device 0..3, and the blit's
// logical -1..3 is device 1..5, so only device columns 1 and 2 turn blue.
TEST(RasterOps, HonoursTheDestinationOriginAndClip) {
    auto src = MakeCanvas(4, 4, clBlue);
    auto dst = MakeCanvas(6, 1, clWhite);
    dst->SetOrigin(Point(2, 0));
    IntersectClipRect(dst.get(), -2, 0, 1, 1);  // device columns 0..2
    BitBlt(dst.get(), -1, 0, 4, 1, src.get(), 0, 0, SRCCOPY);
    EXPECT_EQ(test::RowString(*dst, 0, 0, 6, clBlue), ".##...");
}

// A source x of -1 shifts the read by one: destination 0 and 3 map to source -1 and 2, outside its
// two pixels, and stay white; destinations 1 and 2 get blue.
TEST(RasterOps, SourceOutsideItsSurfaceLeavesTheDestination) {
    auto src = MakeCanvas(2, 1, clBlue);
    auto dst = MakeCanvas(4, 1, clWhite);
    BitBlt(dst.get(), 0, 0, 4, 1, src.get(), -1, 0, SRCCOPY);
    EXPECT_EQ(test::RowString(*dst, 0, 0, 4, clBlue), ".##.");
}

// Copying one pixel to the right within one row: writing left to right in place would spread red
// along the row. Reading the old pixels gives red, blue, then the old white of pixel 2.
TEST(RasterOps, OverlappingCopyOnOneSurfaceReadsTheOldPixels) {
    auto c = MakeCanvas(4, 1, clWhite);
    c->SetPixel(0, 0, clRed);
    c->SetPixel(1, 0, clBlue);
    BitBlt(c.get(), 1, 0, 3, 1, c.get(), 0, 0, SRCCOPY);
    EXPECT_EQ(PixelAt(*c, 1, 0), clRed);
    EXPECT_EQ(PixelAt(*c, 2, 0), clBlue);
    EXPECT_EQ(PixelAt(*c, 3, 0), clWhite);
}

// ---- Direct copies and fills ----

// A canvas on a surface of its own in the given format, every pixel its own
// colour (seed changes them); on ARGB32 every fifth diagonal stays transparent.
std::unique_ptr<TCanvas> PatternCanvas(cairo_format_t format, int width, int height, int seed) {
    // Cairo image surfaces start zeroed, so ARGB32 pixels the loop skips stay fully transparent.
    cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
    auto canvas = std::make_unique<TCanvas>(surface);
    cairo_surface_destroy(surface);  // the canvas holds its own reference
    // With seed 7, pixel (1, 2) gets RGB(44, 127, 9): (37 + 7) & 255, (106 + 21) & 255 and (2 + 7)
    // & 255.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (format != CAIRO_FORMAT_ARGB32 || (x + y) % 5 != 0)
                canvas->SetPixel(x, y,
                                 RGB((x * 37 + seed) & 255, (y * 53 + seed * 3) & 255, (x * y + seed) & 255));
    return canvas;
}

// The raw words of a canvas' surface, alpha included.
std::vector<std::uint32_t> RawPixels(TCanvas& canvas) {
    cairo_surface_t* s = canvas.Surface();
    // Flush so drawing still pending on the surface is in memory before its bytes are read.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y) {
        // Rows are reached through the stride, which may be wider than width * 4. The result is w
        // * h words, row by row, alpha byte kept, unlike SurfacePixel.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        out.insert(out.end(), row, row + w);
    }
    return out;
}

// Plain copies (BitBlt, and StretchBlt without stretching) and solid PATCOPY
// fills take a path of their own; they must leave exactly the pixels that
// the general per-pixel path leaves.  The general path is reached through
// operations that mean the same: MaskBlt with a mask that is 1 everywhere,
// and PatBlt with a one-pixel pattern bitmap of the brush colour.
TEST(RasterOps, DirectCopiesAndFillsMatchTheGeneralPath) {
    // Three operations, each with a dedicated fast path that the test compares against the general
    // path.
    enum class Op { BitBltCopy, StretchBltCopy, PatCopy };
    struct Case {
        const char* name;
        Op op;
        bool oneSurface;  // source and destination are the same canvas
        // ARGB32 cases also check that the alpha of transparent pixels ends up the same on both
        // paths.
        cairo_format_t destFormat;
        TPoint origin;   // destination origin
        TRect excluded;  // cut out of the destination clip (empty: no clip)
        TRect dest;      // X, Y, X + Width, Y + Height (logical)
        TPoint src;      // XSrc, YSrc
    };
    constexpr cairo_format_t rgb = CAIRO_FORMAT_RGB24, argb = CAIRO_FORMAT_ARGB32;
    // Each case is one geometry. Excluding a rectangle from the middle of the clip leaves four
    // clip rectangles around the hole, and the oneSurface cases overlap in each direction.
    const Case cases[] = {
        {"plain copy", Op::BitBltCopy, false, rgb, {0, 0}, {}, {2, 1, 8, 6}, {3, 2}},
        {"identity stretch", Op::StretchBltCopy, false, rgb, {0, 0}, {}, {2, 1, 8, 6}, {3, 2}},
        {"source partly outside its surface", Op::BitBltCopy, false, rgb, {0, 0}, {}, {1, 1, 11, 9}, {-2, 4}},
        {"destination partly outside its surface",
         Op::BitBltCopy,
         false,
         rgb,
         {0, 0},
         {},
         {-3, -2, 6, 5},
         {0, 0}},
        {"origin and a clip of four rectangles",
         Op::BitBltCopy,
         false,
         rgb,
         {2, -1},
         {3, 3, 6, 5},
         {0, 1, 9, 9},
         {1, 0}},
        {"onto ARGB32", Op::BitBltCopy, false, argb, {0, 0}, {4, 2, 6, 4}, {1, 1, 9, 8}, {0, 0}},
        {"one surface, right and down", Op::BitBltCopy, true, rgb, {0, 0}, {}, {3, 2, 11, 9}, {1, 1}},
        {"one surface, left and up", Op::BitBltCopy, true, rgb, {0, 0}, {}, {1, 1, 9, 8}, {3, 2}},
        {"one surface along its rows", Op::BitBltCopy, true, rgb, {0, 0}, {}, {2, 3, 12, 5}, {0, 3}},
        {"one surface, clipped into parts",
         Op::BitBltCopy,
         true,
         rgb,
         {0, 0},
         {3, 4, 7, 6},
         {1, 2, 11, 10},
         {0, 0}},
        {"one ARGB32 surface with transparent pixels",
         Op::StretchBltCopy,
         true,
         argb,
         {1, 0},
         {2, 2, 4, 4},
         {0, 0, 8, 8},
         {2, 1}},
        {"solid fill", Op::PatCopy, false, rgb, {0, 0}, {}, {2, 1, 8, 6}, {}},
        {"solid fill, clipped, with origin",
         Op::PatCopy,
         false,
         argb,
         {-1, 2},
         {3, 2, 5, 6},
         {0, 0, 10, 7},
         {}},
    };
    // Every canvas has the same size. The source uses seed 7 and the destinations seed 100, so
    // copied pixels differ from the ones they replace.
    constexpr int kWidth = 12, kHeight = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For example, dest {2, 1, 8, 6} gives x = 2, y = 1, w = 6, h = 5.
        const int x = c.dest.Left, y = c.dest.Top, w = c.dest.Width(), h = c.dest.Height();
        auto source = PatternCanvas(rgb, kWidth, kHeight, 7);
        // Builds the destination the same way twice, so both paths start from equal pixels,
        // origin, clip and brush.
        auto prepared = [&] {
            auto dest = PatternCanvas(c.destFormat, kWidth, kHeight, 100);
            dest->SetOrigin(c.origin);
            if (!c.excluded.IsEmpty())
                ExcludeClipRect(dest.get(), c.excluded.Left, c.excluded.Top, c.excluded.Right,
                                c.excluded.Bottom);
            // The brush colour matches the one-pixel pattern bitmap used for the general fill
            // below.
            dest->GetBrush()->SetColor(RGB(10, 200, 30));
            return dest;
        };
        auto direct = prepared();
        auto general = prepared();
        // Snapshot taken before the direct call so the check below can prove it painted something.
        const std::vector<std::uint32_t> before = RawPixels(*direct);
        // On one surface each path reads from its own canvas, so an overlapping copy is compared
        // fairly.
        TCanvas* directSource = c.oneSurface ? direct.get() : source.get();
        TCanvas* generalSource = c.oneSurface ? general.get() : source.get();
        switch (c.op) {
            case Op::BitBltCopy:
                ASSERT_TRUE(BitBlt(direct.get(), x, y, w, h, directSource, c.src.X, c.src.Y, SRCCOPY));
                break;
            case Op::StretchBltCopy:
                ASSERT_TRUE(
                    StretchBlt(direct.get(), x, y, w, h, directSource, c.src.X, c.src.Y, w, h, SRCCOPY));
                break;
            case Op::PatCopy:
                ASSERT_TRUE(PatBlt(direct.get(), x, y, w, h, PATCOPY));
                break;
        }
        if (c.op == Op::PatCopy) {
            TBitmap pattern(1, 1);
            pattern.SetPixels(0, 0, RGB(10, 200, 30));
            ASSERT_TRUE(PatBlt(general.get(), x, y, w, h, PATCOPY, pattern));
        } else {
            // An all-white mask makes every pixel take the foreground code, and both halves of
            // MAKEROP4 are SRCCOPY anyway.
            TBitmap mask(w, h);
            mask.Canvas()->GetBrush()->SetColor(clWhite);
            mask.Canvas()->FillRect(Rect(0, 0, w, h));
            ASSERT_TRUE(MaskBlt(general.get(), x, y, w, h, generalSource, c.src.X, c.src.Y, &mask, 0, 0,
                                MAKEROP4(SRCCOPY, SRCCOPY)));
        }
        const std::vector<std::uint32_t> after = RawPixels(*direct);
        EXPECT_NE(after, before) << "the operation painted nothing";
        EXPECT_EQ(after, RawPixels(*general));
    }
}

// ---- Stretching ----

struct TStretchCase {
    const char* Name;
    int Mode;
    // Two characters, one for each destination pixel.
    std::string Expected;  // '#' = black pixels of the 2-pixel-wide result
};

class StretchModes : public testing::TestWithParam<TStretchCase> {};

// Shrinking 4 to 2, each destination pixel covers one black and one white source pixel, so the
// mode decides which of them wins.
TEST_P(StretchModes, ShrinkCombinesDroppedPixels) {
    // Source: black, white, white, black -> two destination pixels.
    auto src = MakeCanvas(4, 1, clWhite);
    src->SetPixel(0, 0, clBlack);
    src->SetPixel(3, 0, clBlack);
    auto dst = MakeCanvas(2, 1, clRed);
    // The previous mode is returned, and a fresh canvas starts in BLACKONWHITE.
    EXPECT_EQ(SetStretchBltMode(dst.get(), GetParam().Mode), BLACKONWHITE);
    StretchBlt(dst.get(), 0, 0, 2, 1, src.get(), 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(test::RowString(*dst, 0, 0, 2, clBlack), GetParam().Expected);
}

// AND keeps black in both pixels, OR keeps white, and deleting scans keeps source pixels 0 and 2,
// which are black and white.
INSTANTIATE_TEST_SUITE_P(Modes, StretchModes,
                         testing::Values(TStretchCase{"AndScans", BLACKONWHITE, "##"},
                                         TStretchCase{"OrScans", WHITEONBLACK, ".."},
                                         TStretchCase{"DeleteScans", COLORONCOLOR, "#."}),
                         [](const auto& info) { return info.param.Name; });

// HALFTONE averages black and RGB(200, 100, 50) into RGB(100, 50, 25). COLORONCOLOR then repeats
// each of the two pixels twice across four columns, giving "##..".
TEST(RasterOps, HalftoneAveragesAndEnlargingRepeatsPixels) {
    auto src = MakeCanvas(2, 1, clBlack);
    src->SetPixel(1, 0, RGB(200, 100, 50));
    auto dst = MakeCanvas(5, 1, clWhite);
    SetStretchBltMode(dst.get(), HALFTONE);
    StretchBlt(dst.get(), 0, 0, 1, 1, src.get(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(PixelAt(*dst, 0, 0), RGB(100, 50, 25));
    SetStretchBltMode(dst.get(), COLORONCOLOR);
    StretchBlt(dst.get(), 1, 0, 4, 1, src.get(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(test::RowString(*dst, 0, 1, 5, clBlack), "##..");
    // An unknown mode returns 0 and leaves the current mode unchanged.
    EXPECT_EQ(SetStretchBltMode(dst.get(), 99), 0);
    EXPECT_EQ(GetStretchBltMode(dst.get()), COLORONCOLOR);
}

TEST(RasterOps, NegativeWidthMirrors) {
    auto src = MakeCanvas(3, 1, clWhite);
    src->SetPixel(0, 0, clRed);
    auto dst = MakeCanvas(3, 1, clWhite);
    // x = 3 with width -3 covers columns 2, 1, 0 in that order, so source pixel 0 (red) lands in
    // column 2.
    StretchBlt(dst.get(), 3, 0, -3, 1, src.get(), 0, 0, 3, 1, SRCCOPY);
    EXPECT_EQ(test::RowString(*dst, 0, 0, 3, clRed), "..#");
}

// ---- Masks and transparency ----

TEST(RasterOps, MaskBltChoosesTheOperationPerMaskPixel) {
    auto src = MakeCanvas(4, 1, clBlue);
    auto dst = MakeCanvas(4, 1, clWhite);
    TBitmap mask;
    mask.SetMonochrome(true);
    mask.SetSize(4, 1);
    mask.ScanLine(0)[0] = 0xA0;  // 1 0 1 0
    // Mask bit 1 selects the foreground code (SRCCOPY) and bit 0 the background code (DSTCOPY), so
    // 1 0 1 0 becomes "#.#.".
    EXPECT_TRUE(MaskBlt(dst.get(), 0, 0, 4, 1, src.get(), 0, 0, &mask, 0, 0, MAKEROP4(SRCCOPY, DSTCOPY)));
    EXPECT_EQ(test::RowString(*dst, 0, 0, 4, clBlue), "#.#.");
    // A mask start of 1 with width 4 runs past the four-pixel mask, and the call must fail.
    EXPECT_FALSE(MaskBlt(dst.get(), 0, 0, 4, 1, src.get(), 0, 0, &mask, 1, 0, MAKEROP4(SRCCOPY, DSTCOPY)));
}

TEST(RasterOps, TransparentBlitLeavesKeyColouredPixelsUntouched) {
    auto src = MakeCanvas(3, 1, clFuchsia);
    src->SetPixel(1, 0, clBlue);
    auto dst = MakeCanvas(6, 1, clLime);
    dst->SetPixel(0, 0, clRed);
    // Stretched from 3 to 6, each source pixel covers two destination pixels. Fuchsia, blue,
    // fuchsia leave 0 and 1 alone (red, lime), paint 2 and 3 blue, and leave 4 and 5 lime.
    EXPECT_TRUE(TransparentBlt(dst.get(), 0, 0, 6, 1, src.get(), 0, 0, 3, 1, clFuchsia));
    EXPECT_EQ(PixelAt(*dst, 0, 0), clRed);  // under a key pixel: kept
    EXPECT_EQ(test::RowString(*dst, 0, 0, 6, clBlue), "..##..");
    EXPECT_EQ(test::RowString(*dst, 0, 0, 6, clLime), ".#..##");
}

TEST(RasterOps, TransparentBitmapDrawsWithoutItsKeyColour) {
    TBitmap b(2, 2);
    b.Canvas()->GetBrush()->SetColor(clYellow);
    b.Canvas()->FillRect(Rect(0, 0, 2, 2));
    b.SetPixels(1, 0, clNavy);
    b.SetTransparent(true);  // automatic: the bottom-left pixel's colour (yellow)
    auto dst = MakeCanvas(4, 4, clGray);
    // Each bitmap pixel becomes a 2 x 2 block. Navy at (1, 0) fills the top-right block, and the
    // bottom row, all yellow, is the key and is skipped.
    dst->StretchDraw(Rect(0, 0, 4, 4), &b);
    EXPECT_EQ(test::RowString(*dst, 0, 0, 4, clNavy), "..##");
    EXPECT_EQ(test::RowString(*dst, 2, 0, 4, clGray), "####");
    // Navy is now the key, so at (0, 2) the three yellow pixels are drawn and the navy one leaves
    // gray.
    b.SetTransparentColor(clNavy);
    dst->Draw(0, 2, &b);
    EXPECT_EQ(test::RowString(*dst, 2, 0, 4, clYellow), "#...");
    EXPECT_EQ(test::RowString(*dst, 3, 0, 4, clYellow), "##..");
    EXPECT_EQ(PixelAt(*dst, 1, 2), clGray);
}

TEST(RasterOps, CanvasMembersUseTheCopyMode) {
    TBitmap b(2, 1);
    b.SetPixels(0, 0, clBlack);
    auto dst = MakeCanvas(3, 1, clRed);
    dst->SetCopyMode(cmNotSrcCopy);
    // cmNotSrcCopy inverts each bitmap pixel: black becomes white at column 1, and the other
    // bitmap pixel comes out black at column 2.
    dst->Draw(1, 0, &b);
    EXPECT_EQ(test::RowString(*dst, 0, 0, 3, clWhite), ".#.");
    EXPECT_EQ(PixelAt(*dst, 2, 0), clBlack);
    dst->SetCopyMode(cmSrcCopy);
    // Copies bitmap pixel (1, 0), which the check above shows is white, to the destination's
    // top-left corner.
    dst->CopyRect(Rect(0, 0, 1, 1), b.Canvas(), Rect(1, 0, 2, 1));
    EXPECT_EQ(PixelAt(*dst, 0, 0), clWhite);
    dst->Draw(0, 0, nullptr);  // nothing to draw
}

TEST(RasterOps, BlitFromABitmapCanvasSeesScanLineWrites) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(1, 1);
    TCanvas* canvas = b.Canvas();
    // Changes the bytes directly after the canvas was obtained; the blit must read them and not an
    // older copy.
    Byte* row = b.ScanLine(0);
    row[0] = row[1] = 0;
    // The 24-bit rows are stored blue, green, red, so byte 2 is red.
    row[2] = 0xFF;  // red
    auto dst = MakeCanvas(1, 1, clWhite);
    BitBlt(dst.get(), 0, 0, 1, 1, canvas, 0, 0, SRCCOPY);
    EXPECT_EQ(PixelAt(*dst, 0, 0), clRed);
}

TEST(RasterOps, DrawingOnAnArgbSurfaceMakesOpaquePixels) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
    TCanvas dst(s);
    auto src = MakeCanvas(1, 1, clBlack);
    BitBlt(&dst, 0, 0, 1, 1, src.get(), 0, 0, SRCCOPY);
    cairo_surface_flush(s);
    const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
    // The drawn pixel gets full alpha, while pixel 1, never touched, keeps the zero the surface
    // started with.
    EXPECT_EQ(px[0], 0xFF000000u);
    EXPECT_EQ(px[1], 0u);
    // Detaches the canvas from s before the test drops its own reference to the surface.
    dst.SetTarget(nullptr);
    cairo_surface_destroy(s);
}

}  // namespace
}  // namespace kiv
