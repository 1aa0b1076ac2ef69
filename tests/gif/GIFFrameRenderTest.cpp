// Frames rendered and drawn: the cached 8-bit rendering with the frame's
// palette, the mask (16-bit padded rows, none without transparent pixels),
// progress every 32 rows, the dithered path, palette get and set, ScaleRect,
// Draw, tiles, and the transparent blit (MaskBlt and the masked copy agree).
#include <gtest/gtest.h>

#include "gif/raster/GIFColorReduction.h"
#include "gif/raster/GIFFrameRender.h"
#include "tests/gif/GIFColorTestUtil.h"
#include "tests/gif/GIFTestUtil.h"

namespace kiv {
namespace {

using namespace giftest;

// A picture of the given size with its frames added through AddFrame.
struct Picture {
    // A picture sized up front, to which frames are added at chosen bounds.
    TGIFImage Image;
    Picture(int width, int height) {
        Image.SetWidth(width);
        Image.SetHeight(height);
    }
    // pixels row by row; transparent < 0 leaves the frame opaque.
    TGIFSubImage& AddFrame(TRect bounds, const std::vector<TGIFColor>& colors,
                           const std::vector<Byte>& pixels, int transparent = -1) {
        auto frame = std::make_unique<TGIFSubImage>(&Image);
        // Rect holds edges, DoSetBounds takes size, hence the subtractions; the frame's pixel
        // buffer is sized from these bounds.
        frame->DoSetBounds(bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
        for (TGIFColor c : colors) frame->ColorMap().Add(c);
        // Copied over that buffer, so pixels must hold no more than width * height bytes.
        std::copy(pixels.begin(), pixels.end(), frame->Data().begin());
        // Sets the flag and index on the frame's control extension.
        if (transparent >= 0) frame->SetTransparency(true, static_cast<Byte>(transparent));
        TGIFSubImage& result = *frame;
        Image.Add(std::move(frame));
        return result;
    }
};

std::unique_ptr<TBitmap> Canvas32(int width, int height, TColor fill) {
    // Returns a 24-bit bitmap filled with one colour.
    return SolidBitmap24(width, height, fill);
}

// A background where every pixel differs from its neighbours.
std::unique_ptr<TBitmap> Patterned(int width, int height) {
    auto b = SolidBitmap24(width, height, clWhite);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b->SetPixels(x, y, RGB(x * 20 % 256, y * 30 % 256, (x + y) * 10 % 256));
    return b;
}

// ---- Rendering ----

TEST(GIFFrameRender, RendersIndexesWithTheFramePaletteOnce) {
    Picture p(3, 2);
    TGIFSubImage& f = p.AddFrame(Rect(0, 0, 3, 2), {kRed, kGreen, kBlue}, {0, 1, 2, 2, 1, 0});
    // The first call renders the frame and caches the result.
    TBitmap* b = f.GetBitmap();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetPixelFormat(), pf8bit);
    EXPECT_EQ(b->GetPixels(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(b->GetPixels(2, 0), RGB(0, 0, 255));
    EXPECT_EQ(b->GetPixels(0, 1), RGB(0, 0, 255));
    // A second call returns the same cached bitmap.
    EXPECT_EQ(f.GetBitmap(), b);  // cached
    // The frame has no transparency, so no mask is made.
    EXPECT_EQ(f.Mask(), nullptr);
    f.FreeBitmap();
    EXPECT_FALSE(f.HasBitmap());
}

TEST(GIFFrameRender, ChangesDropTheCachesThatNoLongerHold) {
    Picture p(4, 2);
    TGIFSubImage& f = p.AddFrame(Rect(0, 0, 2, 1), {kRed, kGreen}, {0, 1});
    f.GetBitmap();
    // Same size at a new place: the pixels are unchanged, so the rendering is kept.
    f.DoSetBounds(2, 1, 2, 1);  // moved only: the rendering holds
    EXPECT_TRUE(f.HasBitmap());
    f.DoSetBounds(0, 0, 3, 1);  // resized: a rendering of the old size would not
    EXPECT_FALSE(f.HasBitmap());
    EXPECT_EQ(f.GetBitmap()->GetWidth(), 3);
    EXPECT_FALSE(f.HasMask());
    // Until now no pixel used index 1; this one does.
    f.Data()[1] = 1;
    f.SetTransparency(true, 1);  // now a pixel uses the transparent index
    ASSERT_TRUE(f.HasMask());
    EXPECT_EQ(f.Mask()->GetPixels(1, 0), clWhite);
    // Changing the index rebuilds the mask: (1,0) turns opaque and (0,0) transparent.
    f.GraphicControlExtension()->SetTransparentColorIndex(0);
    ASSERT_TRUE(f.HasMask());
    EXPECT_EQ(f.Mask()->GetPixels(1, 0), clBlack);
    EXPECT_EQ(f.Mask()->GetPixels(0, 0), clWhite);
}

TEST(GIFFrameRender, EmptyFrameHasNoBitmap) {
    TGIFImage image;
    TGIFSubImage frame(&image);
    EXPECT_EQ(frame.GetBitmap(), nullptr);
}

TEST(GIFFrameRender, FrameWithoutLocalTableUsesTheGlobalColours) {
    Picture p(2, 1);
    p.Image.ColorMap().Add(kGreen);
    p.Image.ColorMap().Add(kBlue);
    TGIFSubImage& f = p.AddFrame(Rect(0, 0, 2, 1), {}, {1, 0});
    // Without a local map the frame's palette comes from the picture's global map.
    EXPECT_EQ(f.GetPalette(), (TPalette{RGB(0, 255, 0), RGB(0, 0, 255)}));
    EXPECT_EQ(f.GetBitmap()->GetPixels(0, 0), RGB(0, 0, 255));
}

struct MaskCase {
    const char* Name;
    int Width;
    // Width 17 needs a second 16-bit word per mask row, so x 15 and 16 fall on each side of a word
    // boundary.
    std::vector<int> TransparentAt;  // x positions in row 1 holding the transparent index
    bool Transparent;
};

TEST(GIFFrameRender, MaskMarksTransparentPixelsAcrossPaddedRows) {
    const MaskCase cases[] = {
        {"one pixel", 1, {0}, true},
        {"ninth pixel, second byte", 9, {0, 8}, true},
        {"seventeenth pixel, padding past 16 bits", 17, {15, 16}, true},
        {"index never used: no mask", 17, {}, true},
        {"opaque frame: no mask", 9, {3}, false},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Picture p(c.Width, 3);
        std::vector<Byte> pixels(static_cast<size_t>(c.Width) * 3, 0);
        for (int x : c.TransparentAt) pixels[static_cast<size_t>(c.Width + x)] = 1;
        TGIFSubImage& f = p.AddFrame(Rect(0, 0, c.Width, 3), {kRed, kGreen}, pixels, c.Transparent ? 1 : -1);
        // AddFrame added no control extension for -1; this adds one with the flag off, so index 1
        // is used yet no mask is made.
        if (!c.Transparent) f.SetTransparency(false, 1);
        f.GetBitmap();
        // A mask exists only when the frame is transparent and at least one pixel holds the
        // transparent index.
        const bool wantMask = c.Transparent && !c.TransparentAt.empty();
        ASSERT_EQ(f.HasMask(), wantMask);
        if (!wantMask) continue;
        TBitmap* mask = f.Mask();
        EXPECT_EQ(mask->GetPixelFormat(), pf1bit);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < c.Width; ++x) {
                const bool t = y == 1 && std::count(c.TransparentAt.begin(), c.TransparentAt.end(), x) > 0;
                // White marks transparent and black opaque, row by row.
                EXPECT_EQ(mask->GetPixels(x, y), t ? clWhite : clBlack) << x << "," << y;
            }
        }
    }
}

TEST(GIFFrameRender, ReportsProgressEveryThirtyTwoRows) {
    Picture p(2, 70);
    TGIFSubImage& f = p.AddFrame(Rect(0, 0, 2, 70), {kRed}, std::vector<Byte>(140, 0));
    std::vector<std::pair<TProgressStage, int>> steps;
    p.Image.OnProgress = [&](TObject* sender, TProgressStage stage, int percent, bool, const TRect&,
                             const WideString& message) {
        EXPECT_EQ(sender, &f);
        EXPECT_EQ(message, u"Rendering...");
        steps.emplace_back(stage, percent);
    };
    f.GetBitmap();
    // Reported at rows 0, 32 and 64 of 70, as percentages rounded to nearest: 0, 45.7 gives 46 and
    // 91.4 gives 91.
    EXPECT_EQ(steps,
              (std::vector<std::pair<TProgressStage, int>>{
                  {psStarting, 0}, {psRunning, 0}, {psRunning, 46}, {psRunning, 91}, {psEnding, 100}}));
}

// ---- Dithering ----

TEST(GIFFrameRender, DitheredFrameUsesTheWebPaletteAndSkipsTransparentPixels) {
    Picture p(5, 2);
    p.Image.SetDrawOptions({goDither});
    // goDither alone turns dithering on for this picture.
    ASSERT_TRUE(p.Image.DoDither());
    const TGIFColor grey{25, 25, 25}, web{51, 102, 153};
    // Row 0 runs left to right, row 1 right to left; a transparent pixel in each.
    TGIFSubImage& f = p.AddFrame(Rect(0, 0, 5, 2), {grey, web, kRed}, {0, 0, 2, 0, 0, 1, 2, 1, 1, 1}, 2);
    TBitmap* b = f.GetBitmap();
    const TPalette web216 = WebPalette();
    ASSERT_GE(b->GetPalette().size(), web216.size());
    // The first 216 palette entries are the web palette.
    EXPECT_TRUE(std::equal(web216.begin(), web216.end(), b->GetPalette().begin()));
    EXPECT_EQ(b->GetPixels(0, 1), RGB(51, 102, 153));  // a web colour maps to itself
    EXPECT_EQ(b->GetPixels(4, 1), RGB(51, 102, 153));
    ASSERT_TRUE(f.HasMask());
    EXPECT_EQ(f.Mask()->GetPixels(2, 0), clWhite);
    EXPECT_EQ(f.Mask()->GetPixels(1, 1), clWhite);
    EXPECT_EQ(f.Mask()->GetPixels(0, 1), clBlack);
    // Left of the transparent pixel the first row dithers as an opaque row does.
    Picture q(5, 2);
    q.Image.SetDrawOptions({goDither});
    TGIFSubImage& g = q.AddFrame(Rect(0, 0, 5, 2), {grey, web}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
    // A second frame of the same colours with no transparency; its first two row-0 pixels must
    // match, since what the dither carries to the right has not yet reached the transparent pixel.
    for (int x = 0; x < 2; ++x) EXPECT_EQ(b->GetPixels(x, 0), g.GetBitmap()->GetPixels(x, 0)) << x;
}

TEST(GIFFrameRender, NotDitheredByDefaultOnOurScreen) {
    TGIFImage image;
    // The screen under test has colour depth enough that dithering is off unless asked for.
    EXPECT_FALSE(image.DoDither());
}

// ---- Palette ----

TEST(GIFFrameRender, SettingADifferentPaletteDropsTheRendering) {
    Picture p(2, 1);
    TGIFSubImage& f = p.AddFrame(Rect(0, 0, 2, 1), {kRed, kGreen}, {0, 1});
    // GetPalette gives the frame's map as TColor entries.
    const TPalette own = f.GetPalette();
    EXPECT_EQ(own, (TPalette{RGB(255, 0, 0), RGB(0, 255, 0)}));
    f.GetBitmap();
    // Setting the same colours keeps the rendering.
    f.SetPalette(own);
    EXPECT_TRUE(f.HasBitmap());
    f.SetPalette({RGB(1, 2, 3), RGB(4, 5, 6)});
    // Different colours drop it; the next GetBitmap renders with them.
    EXPECT_FALSE(f.HasBitmap());
    EXPECT_EQ(f.GetBitmap()->GetPixels(1, 0), RGB(4, 5, 6));
}

// ---- Drawing ----

// Each edge is mapped on its own and rounded to the nearest pixel (halves
// away from zero), so a shrunk frame lands where its edges fall.
TEST(GIFFrameRender, ScaleRectMapsTheFrameIntoTheRectangle) {
    struct Case {
        const char* Name;
        int PictureWidth, PictureHeight;
        TRect Frame;
        TRect Into;
        TRect Expected;
    };
    const Case cases[] = {
        {"same size", 4, 4, Rect(2, 1, 4, 3), Rect(0, 0, 4, 4), Rect(2, 1, 4, 3)},
        {"doubled and offset", 4, 4, Rect(2, 1, 4, 3), Rect(10, 20, 18, 28), Rect(14, 22, 18, 26)},
        {"shrunk: 0.75 and 2.25 round to 1 and 2", 4, 4, Rect(1, 1, 3, 3), Rect(0, 0, 3, 3),
         Rect(1, 1, 2, 2)},
        {"shrunk: 1.5 rounds up, 2.1 down", 10, 4, Rect(5, 1, 7, 3), Rect(0, 0, 3, 3), Rect(2, 1, 2, 2)},
        {"a 3-pixel frame at 50 of 100 in 30 keeps one pixel", 100, 1, Rect(50, 0, 53, 1), Rect(0, 0, 30, 1),
         Rect(15, 0, 16, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Picture p(c.PictureWidth, c.PictureHeight);
        // One zero byte per pixel, so every pixel shows the one red entry.
        const int pixels = (c.Frame.Right - c.Frame.Left) * (c.Frame.Bottom - c.Frame.Top);
        TGIFSubImage& f = p.AddFrame(c.Frame, {kRed}, std::vector<Byte>(static_cast<size_t>(pixels), 0));
        EXPECT_EQ(f.ScaleRect(c.Into), c.Expected);
    }
}

TEST(GIFFrameRender, ANarrowFrameDrawnSmallerStaysVisible) {
    // 100 x 1 picture, a blue 3-pixel frame at 50, drawn into 30 pixels: the
    // frame's edges fall at 15 and 15.9, so it shows as the pixel at 15.
    Picture p(100, 1);
    p.AddFrame(Rect(50, 0, 53, 1), {kBlue}, {0, 0, 0});
    auto dest = Canvas32(30, 1, clWhite);
    p.Image.Draw(*dest->Canvas(), Rect(0, 0, 30, 1));
    // Neighbouring pixels stay white, so the frame covers exactly one pixel.
    EXPECT_EQ(dest->GetPixels(14, 0), clWhite);
    EXPECT_EQ(dest->GetPixels(15, 0), RGB(0, 0, 255));
    EXPECT_EQ(dest->GetPixels(16, 0), clWhite);
}

TEST(GIFFrameRender, DrawPutsTheFrameAtItsScaledPlace) {
    Picture p(4, 4);
    TGIFSubImage& f = p.AddFrame(Rect(2, 2, 4, 4), {kRed, kBlue}, {0, 1, 1, 0});
    auto dest = Canvas32(8, 8, clWhite);
    // Picture 4 x 4 into 8 x 8: the frame at 2..4 lands at 4..8, and each frame pixel covers 2 x
    // 2.
    f.Draw(*dest->Canvas(), Rect(0, 0, 8, 8), false, false);
    EXPECT_EQ(dest->GetPixels(3, 3), clWhite);
    EXPECT_EQ(dest->GetPixels(4, 4), RGB(255, 0, 0));
    EXPECT_EQ(dest->GetPixels(6, 4), RGB(0, 0, 255));
    // (7,7) comes from frame pixel (1,1), index 0, red.
    EXPECT_EQ(dest->GetPixels(7, 7), RGB(255, 0, 0));
}

TEST(GIFFrameRender, TransparentDrawKeepsTheBackgroundAtTransparentPixels) {
    Picture p(3, 2);
    TGIFSubImage& f = p.AddFrame(Rect(0, 0, 3, 2), {kRed, kGreen}, {0, 1, 0, 1, 0, 1}, 1);
    auto dest = Canvas32(6, 4, clBlue);
    f.Draw(*dest->Canvas(), Rect(0, 0, 6, 4), true, false);  // stretched: the masked-copy path
    EXPECT_EQ(dest->GetPixels(0, 0), RGB(255, 0, 0));
    // Stretched by 2: (2,0) and (3,1) come from frame pixel (1,0), transparent index 1, so the
    // blue background stays.
    EXPECT_EQ(dest->GetPixels(2, 0), RGB(0, 0, 255));
    EXPECT_EQ(dest->GetPixels(3, 1), RGB(0, 0, 255));
    EXPECT_EQ(dest->GetPixels(2, 2), RGB(255, 0, 0));
    auto opaque = Canvas32(3, 2, clBlue);
    // Drawn without transparency, the pixel at index 1 shows its own green.
    f.Draw(*opaque->Canvas(), Rect(0, 0, 3, 2), false, false);
    EXPECT_EQ(opaque->GetPixels(1, 0), RGB(0, 255, 0));
}

TEST(GIFFrameRender, MaskBltAndMaskedCopyGiveTheSamePixelsAtOneToOne) {
    Picture p(9, 3);
    std::vector<Byte> pixels;
    // Indexes cycle 0..3, so every fourth pixel holds the transparent index 2.
    for (int i = 0; i < 27; ++i) pixels.push_back(static_cast<Byte>(i % 4));
    TGIFSubImage& f = p.AddFrame(Rect(0, 0, 9, 3), {kRed, kGreen, kBlue, {9, 9, 9}}, pixels, 2);
    ASSERT_TRUE(f.HasMask());
    auto viaMaskBlt = Patterned(11, 5);
    auto viaCopy = Patterned(11, 5);
    const TRect source = Rect(0, 0, 9, 3), dest = Rect(1, 1, 10, 4);
    GIFTransparentBlt(*viaMaskBlt->Canvas(), dest, *f.GetBitmap()->Canvas(), source, *f.Mask(), TPoint{0, 0});
    GIFTransparentBlt(*viaCopy->Canvas(), dest, *f.GetBitmap()->Canvas(), source, *f.Mask(), TPoint{0, 0},
                      false);
    auto untouched = Patterned(11, 5);
    int kept = 0;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 11; ++x) {
            ASSERT_EQ(viaMaskBlt->GetPixels(x, y), viaCopy->GetPixels(x, y)) << x << "," << y;
            // Counts pixels where both copies still match the untouched background.
            if (viaMaskBlt->GetPixels(x, y) == untouched->GetPixels(x, y)) ++kept;
        }
    }
    EXPECT_EQ(viaMaskBlt->GetPixels(1, 1), RGB(255, 0, 0));
    // Dest (3,1) is frame pixel (2,0), index 2: transparent, so the background shows.
    EXPECT_EQ(viaMaskBlt->GetPixels(3, 1), untouched->GetPixels(3, 1));  // index 2: transparent
    // The 28 pixels outside the 9 x 3 destination never change, and the transparent ones inside
    // keep the background as well.
    EXPECT_GE(kept, 11 * 5 - 27 + 6);
}

TEST(GIFFrameRender, TilesRepeatAtThePictureSizeFromTheFrameOffset) {
    Picture p(2, 2);
    // A 1 x 1 frame at (1,0) of a 2 x 2 picture.
    TGIFSubImage& f = p.AddFrame(Rect(1, 0, 2, 1), {kRed}, {0});
    auto dest = Canvas32(5, 4, clWhite);
    // With tiling, the frame repeats every 2 pixels across and down, starting from its own offset.
    f.Draw(*dest->Canvas(), Rect(0, 0, 5, 4), false, true);
    for (TPoint at : {TPoint{1, 0}, TPoint{3, 0}, TPoint{1, 2}, TPoint{3, 2}})
        EXPECT_EQ(dest->GetPixels(at.X, at.Y), RGB(255, 0, 0)) << at.X << "," << at.Y;
    EXPECT_EQ(dest->GetPixels(0, 0), clWhite);
    EXPECT_EQ(dest->GetPixels(2, 1), clWhite);
}

}  // namespace
}  // namespace kiv
