// Frames made from pictures (bitmaps of each depth, icons, metafiles, other
// frames), the picture's colour settings, and the two frame edits Crop and
// Merge.
#include <gtest/gtest.h>

#include "gif/raster/GIFColorReduction.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Metafile.h"
#include "tests/gif/GIFColorTestUtil.h"
#include "tests/gif/GIFTestUtil.h"

namespace kiv {
namespace {

using namespace giftest;

// Records every OnProgress call of an image in order. The handler captures this, so a Progress
// must outlive the image's use of it.
struct Progress {
    std::vector<std::pair<TProgressStage, int>> Steps;
    std::vector<WideString> Messages;
    void Attach(TGIFImage& image) {
        image.OnProgress = [this](TObject*, TProgressStage stage, int percent, bool, const TRect&,
                                  const WideString& message) {
            Steps.emplace_back(stage, percent);
            Messages.push_back(message);
        };
    }
};

// ---- Bitmaps ----

TEST(GIFFrameConvert, EightBitKeepsTableOrderAndIndexes) {
    const TPalette palette = {RGB(9, 8, 7), RGB(200, 0, 100), RGB(1, 2, 3)};
    // A 3 x 1 8-bit bitmap whose pixels are indexes into its three-entry palette.
    auto bitmap = Bitmap8(3, 1, palette, {2, 0, 1});
    TGIFImage image;
    TGIFSubImage frame(&image);
    frame.Assign(bitmap.get());
    EXPECT_EQ(Entries(frame.ColorMap()), (std::vector<TGIFColor>{{9, 8, 7}, {200, 0, 100}, {1, 2, 3}}));
    EXPECT_EQ(FramePixels(frame), (std::vector<int>{2, 0, 1}));
    // Converting leaves the frame's rendering already cached.
    EXPECT_TRUE(frame.HasBitmap());
}

// Width 3 at 4 bits needs two bytes: 0x12 gives pixels 1 and 2, high nibble first, and the odd
// third pixel, 3, is the high nibble of 0x3F, whose low nibble F is padding.
TEST(GIFFrameConvert, FourBitOddWidthTakesTheHighNibbleLast) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf4bit);
    TPalette palette;
    for (int i = 0; i < 16; ++i) palette.push_back(RGB(i * 16, 0, 0));
    bitmap.SetPalette(palette);
    bitmap.SetSize(3, 1);
    Byte* row = bitmap.ScanLine(0);
    row[0] = 0x12;
    row[1] = 0x3F;
    TGIFSubImage frame(nullptr);
    frame.Assign(&bitmap);
    EXPECT_EQ(FramePixels(frame), (std::vector<int>{1, 2, 3}));
    // All 16 palette entries are kept even though only three are used.
    EXPECT_EQ(frame.ColorMap().Count(), 16);
}

TEST(GIFFrameConvert, OneBitMostSignificantBitFirst) {
    TBitmap bitmap;
    bitmap.SetMonochrome(true);
    bitmap.SetSize(10, 1);
    Byte* row = bitmap.ScanLine(0);
    // Ten pixels at one bit each: the 8 bits of this byte, most significant first, then the top
    // two bits of the next.
    row[0] = 0xA1;  // 1010 0001
    row[1] = 0x80;  // 10
    TGIFSubImage frame(nullptr);
    frame.Assign(&bitmap);
    EXPECT_EQ(FramePixels(frame), (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 1, 1, 0}));
    // The monochrome bitmap's map is black at 0 and white at 1.
    EXPECT_EQ(Entries(frame.ColorMap()), (std::vector<TGIFColor>{kBlack, kWhite}));
}

// rmNone leaves true colour to the frame's own table: 256 colours fit, the
// 257th does not, and the failed frame is left empty.
TEST(GIFFrameConvert, TrueColourTableHoldsAt256) {
    for (int colours : {256, 257}) {
        std::vector<TColor> pixels;
        // Red steps through 0..255 and green counts the wraps, so every pixel is a distinct
        // colour; pixel 256 is RGB(0, 1, 7), the 257th colour.
        for (int i = 0; i < colours; ++i) pixels.push_back(RGB(i % 256, i / 256, 7));
        auto bitmap = Bitmap24(colours, 1, pixels);
        TGIFImage image;
        image.SetColorReduction(rmNone);
        Progress progress;
        progress.Attach(image);
        TGIFSubImage frame(&image);
        std::string message = MessageOf([&] { frame.Assign(bitmap.get()); });
        ASSERT_FALSE(progress.Steps.empty()) << colours;
        // Conversion reports psStarting at 0 both when it succeeds and when it fails.
        EXPECT_EQ(progress.Steps.front(), std::make_pair(psStarting, 0)) << colours;
        EXPECT_EQ(progress.Messages.back(), u"Converting...");
        if (colours == 256) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(frame.ColorMap().Count(), 256);
            // Pixel 200 is RGB(200, 0, 7), found through the index the frame stored.
            EXPECT_EQ(frame.ColorMap().Entry(frame.Data()[200]), (TGIFColor{200, 0, 7}));
            EXPECT_EQ(progress.Steps.back(), std::make_pair(psEnding, 100));
        } else {
            EXPECT_EQ(message, "Color table overflow");
            EXPECT_TRUE(frame.Empty());
            EXPECT_EQ(frame.ColorMap().Count(), 0);
            EXPECT_FALSE(frame.HasBitmap());
            // The failed conversion still sends psEnding, but at 0 instead of 100.
            EXPECT_EQ(progress.Steps.back(), std::make_pair(psEnding, 0));
        }
    }
}

TEST(GIFFrameConvert, TrueColourFollowsThePicturesReduction) {
    // The default reduction maps to the web palette by nearest colour: white goes to 215 and grey
    // 48 to index 43 (51,51,51), while grey 47 is expected at index 0, black.
    auto bitmap = Bitmap24(2, 2, {RGB(255, 255, 255), RGB(48, 48, 48), RGB(47, 47, 47), RGB(255, 255, 255)});
    TGIFImage image;  // rmNetscape, dmNearest
    TGIFSubImage frame(&image);
    frame.Assign(bitmap.get());
    EXPECT_EQ(FramePixels(frame), (std::vector<int>{215, 43, 0, 215}));
    EXPECT_EQ(frame.ColorMap().Count(), 256);
    EXPECT_EQ(frame.ColorMap().Entry(43), (TGIFColor{51, 51, 51}));
    // The source bitmap's format is left as it was.
    EXPECT_EQ(bitmap->GetPixelFormat(), pf24bit);
}

TEST(GIFFrameConvert, PictureAndFrameSources) {
    TPicture picture;
    // A TPicture wrapping an 8-bit bitmap: Assign goes through the picture to its graphic.
    picture.TakeGraphic(Bitmap8(2, 1, {RGB(1, 1, 1), RGB(2, 2, 2)}, {1, 0}));
    TGIFImage image;
    TGIFSubImage frame(&image);
    frame.Assign(&picture);
    EXPECT_EQ(FramePixels(frame), (std::vector<int>{1, 0}));

    frame.SetTransparency(true, 1);
    TGIFSubImage copy(&image);
    // Assigning from a frame copies pixels and colour map and builds a control extension of its
    // own instead of sharing the source's.
    copy.Assign(frame);
    EXPECT_EQ(FramePixels(copy), (std::vector<int>{1, 0}));
    EXPECT_EQ(Entries(copy.ColorMap()), Entries(frame.ColorMap()));
    ASSERT_NE(copy.GraphicControlExtension(), nullptr);
    EXPECT_NE(copy.GraphicControlExtension(), frame.GraphicControlExtension());
    EXPECT_TRUE(copy.Transparent());
    EXPECT_EQ(copy.GraphicControlExtension()->GetTransparentColorIndex(), 1);

    // A null source clears the frame.
    copy.Assign(static_cast<const TPersistent*>(nullptr));
    EXPECT_TRUE(copy.Empty());
    TStringList notAPicture;
    // Any other source type throws with both class names in the message.
    EXPECT_EQ(MessageOf([&] { copy.Assign(&notAPicture); }), "Cannot assign a TStringList to a TGIFSubImage");
}

// ---- Icons and metafiles ----

void put16(std::vector<Byte>& v, unsigned x) {
    // Little-endian 16-bit value, as ICO and DIB headers store them.
    v.push_back(static_cast<Byte>(x));
    v.push_back(static_cast<Byte>(x >> 8));
}
void put32(std::vector<Byte>& v, unsigned x) {
    // Low half first, keeping the 32-bit value little-endian.
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

// A one-image ICO file with a 24-bit DIB: colours row by row from the top,
// and the pixels marked transparent in the AND mask.
std::vector<Byte> IcoFile(int w, int h, const std::vector<TColor>& colors,
                          const std::vector<bool>& transparent) {
    std::vector<Byte> dib;
    // A 40-byte info header whose height is doubled, since the colour rows and the AND mask rows
    // are stacked.
    put32(dib, 40);
    put32(dib, static_cast<unsigned>(w));
    put32(dib, static_cast<unsigned>(h * 2));
    put16(dib, 1);
    put16(dib, 24);
    for (int i = 0; i < 6; ++i) put32(dib, 0);
    // Colour rows pad to 4 bytes and mask rows to 32 bits; for w = 3, 9 bytes pad to 12 and the
    // mask row takes 4.
    const int colorStride = (w * 3 + 3) / 4 * 4, maskStride = (w + 31) / 32 * 4;
    // DIB rows are stored bottom-up, so y counts down while colors stays top-down.
    for (int y = h - 1; y >= 0; --y) {
        std::vector<Byte> row(static_cast<size_t>(colorStride));
        for (int x = 0; x < w; ++x) {
            TColor c = colors[static_cast<size_t>(y * w + x)];
            row[static_cast<size_t>(x * 3)] = static_cast<Byte>(GetBValue(c));
            row[static_cast<size_t>(x * 3 + 1)] = static_cast<Byte>(GetGValue(c));
            row[static_cast<size_t>(x * 3 + 2)] = static_cast<Byte>(GetRValue(c));
        }
        dib.insert(dib.end(), row.begin(), row.end());
    }
    for (int y = h - 1; y >= 0; --y) {
        std::vector<Byte> row(static_cast<size_t>(maskStride));
        for (int x = 0; x < w; ++x) {
            if (transparent[static_cast<size_t>(y * w + x)])
                row[static_cast<size_t>(x / 8)] |= 0x80 >> (x % 8);
        }
        dib.insert(dib.end(), row.begin(), row.end());
    }
    std::vector<Byte> v;
    // Icon directory: reserved 0, type 1 (icon), one entry.
    put16(v, 0);
    put16(v, 1);
    put16(v, 1);
    v.push_back(static_cast<Byte>(w));
    v.push_back(static_cast<Byte>(h));
    v.push_back(0);
    v.push_back(0);
    put16(v, 1);
    put16(v, 24);
    put32(v, static_cast<unsigned>(dib.size()));
    // The image starts right after the 6-byte directory and its one 16-byte entry.
    put32(v, 22);
    v.insert(v.end(), dib.begin(), dib.end());
    return v;
}

std::unique_ptr<TIcon> Icon(int w, int h, const std::vector<TColor>& colors,
                            const std::vector<bool>& transparent) {
    TMemoryStream stream;
    Fill(stream, IcoFile(w, h, colors, transparent));
    auto icon = std::make_unique<TIcon>();
    icon->LoadFromStream(stream);
    return icon;
}

TEST(GIFFrameConvert, IconTransparencyIsABlackEntryAtTheEnd) {
    auto icon =
        Icon(3, 2, {clRed, clRed, clRed, clLime, clLime, clBlue}, {false, false, false, false, false, true});
    TGIFImage image;
    TGIFSubImage frame(&image);
    frame.Assign(icon.get());
    // Sorted by use, unused dropped, then the transparent entry.
    ASSERT_EQ(frame.ColorMap().Count(), 4);
    EXPECT_EQ(frame.ColorMap().Entry(0), kRed);
    EXPECT_EQ(frame.ColorMap().Entry(1), kGreen);
    EXPECT_EQ(frame.ColorMap().Entry(3), kBlack);
    ASSERT_NE(frame.GraphicControlExtension(), nullptr);
    EXPECT_TRUE(frame.Transparent());
    EXPECT_EQ(frame.GraphicControlExtension()->GetTransparentColorIndex(), 3);
    EXPECT_EQ(FramePixels(frame), (std::vector<int>{0, 0, 0, 1, 1, 3}));
}

TEST(GIFFrameConvert, IconWithAFullTableGetsNoTransparency) {
    // 255 colours and one transparent pixel, which draws white: 256 colours.
    std::vector<TColor> colors;
    std::vector<bool> transparent;
    for (int i = 0; i < 256; ++i) {
        colors.push_back(RGB(i, 3, 0));
        transparent.push_back(i == 255);
    }
    // 16 x 16 = 256 pixels, each a different colour, the last one marked transparent.
    auto icon = Icon(16, 16, colors, transparent);
    TGIFImage image;
    // rmNone keeps the bitmap's own colours, so the table is full at 256 and has no room for a
    // transparent entry.
    image.SetColorReduction(rmNone);
    TGIFSubImage frame(&image);
    frame.Assign(icon.get());
    EXPECT_EQ(frame.ColorMap().Count(), 256);
    EXPECT_FALSE(frame.Transparent());
    // No slot is left for a transparent index, so not even a control extension is added.
    EXPECT_EQ(frame.GraphicControlExtension(), nullptr);
}

TEST(GIFFrameConvert, MetafileUncoveredAreaIsTransparent) {
    TMetafile metafile;
    metafile.SetWidth(4);
    metafile.SetHeight(2);
    {
        TMetafileCanvas canvas(&metafile);
        canvas.GetBrush()->SetColor(clRed);
        // Only three of the four columns are painted red.
        canvas.FillRect(Rect(0, 0, 3, 2));  // the right column stays undrawn
    }
    TGIFImage image;
    TGIFSubImage frame(&image);
    frame.Assign(&metafile);
    ASSERT_TRUE(frame.Transparent());
    const int t = frame.GraphicControlExtension()->GetTransparentColorIndex();
    // Uncovered pixels get a black entry chosen as the transparent index.
    EXPECT_EQ(frame.ColorMap().Entry(t), kBlack);
    EXPECT_EQ(FramePixels(frame), (std::vector<int>{0, 0, 0, t, 0, 0, 0, t}));
    EXPECT_EQ(frame.ColorMap().Entry(0), kRed);
}

// ---- The picture's settings ----

TEST(GIFFrameConvert, PictureColourSettings) {
    TGIFImage image;
    EXPECT_EQ(image.GetColorReduction(), rmNetscape);
    EXPECT_EQ(image.GetReductionBits(), 8);
    EXPECT_EQ(image.GetDitherMode(), dmNearest);
    image.SetReductionBits(3);
    for (int bad : {2, 9}) {
        // Only 3..8 are accepted: a value out of range throws and leaves the last good setting.
        EXPECT_EQ(MessageOf([&] { image.SetReductionBits(bad); }), "Invalid Bits Per Pixel value") << bad;
        EXPECT_EQ(image.GetReductionBits(), 3) << bad;
    }
}

// ---- Crop ----

TGIFSubImage* AddFrame(TGIFImage& image, int left, int top, int width, int height,
                       const std::vector<Byte>& pixels) {
    // Sets bounds and pixels directly, with no conversion; pixels must be width * height bytes,
    // row by row. The image takes ownership and the returned pointer stays valid while it lives.
    auto frame = std::make_unique<TGIFSubImage>(&image);
    frame->DoSetBounds(left, top, width, height);
    frame->Data() = pixels;
    TGIFSubImage* result = frame.get();
    image.Add(std::move(frame));
    return result;
}

TEST(GIFFrameEdit, CropTrimsTransparentBorders) {
    TGIFImage image;
    image.ColorMap().ImportColorMap(std::vector<TGIFColor>{kBlack, kRed, kGreen}.data(), 3);
    // Frame at 1,1 of 4 x 3: only its pixels (1,1) and (2,1) differ from the transparent 0, so the
    // crop keeps picture rect (2,2)-(4,3).
    TGIFSubImage* frame = AddFrame(image, 1, 1, 4, 3, {0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0});
    frame->SetTransparency(true, 0);
    frame->Crop();
    EXPECT_EQ(frame->GetBoundsRect(), Rect(2, 2, 4, 3));
    EXPECT_EQ(FramePixels(*frame), (std::vector<int>{1, 2}));
}

TEST(GIFFrameEdit, CropOfAnAllTransparentFrameEmptiesIt) {
    TGIFImage image;
    image.ColorMap().ImportColorMap(std::vector<TGIFColor>{kBlack, kRed}.data(), 2);
    TGIFSubImage* frame = AddFrame(image, 0, 0, 2, 2, {1, 1, 1, 1});
    frame->SetTransparency(true, 1);
    // Every pixel is the transparent index, so nothing is left.
    frame->Crop();
    EXPECT_TRUE(frame->Empty());
    TGIFSubImage* opaque = AddFrame(image, 0, 0, 2, 1, {0, 0});
    opaque->Crop();
    EXPECT_EQ(opaque->Width(), 2) << "a frame without transparency is not cropped";
}

// ---- Merge ----

TEST(GIFFrameEdit, MergeMakesRepeatedPixelsTransparent) {
    // Run once with the first frame left in place and once with it cleared to background before
    // the second shows.
    for (bool background : {false, true}) {
        TGIFImage image;
        image.ColorMap().ImportColorMap(std::vector<TGIFColor>{kBlack, kRed, kGreen}.data(), 3);
        TGIFSubImage* first = AddFrame(image, 0, 0, 4, 1, {1, 1, 2, 2});
        TGIFSubImage* second = AddFrame(image, 0, 0, 4, 1, {1, 2, 2, 1});
        if (background) {
            first->Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(first));
            first->GraphicControlExtension()->SetDisposal(dmBackground);
        }
        // Pixels of the second frame that repeat the first frame's colour at the same place become
        // transparent.
        second->Merge(first);
        if (background) {
            // With dmBackground the first frame is gone by the time the second shows, so nothing
            // repeats and nothing changes.
            EXPECT_EQ(FramePixels(*second), (std::vector<int>{1, 2, 2, 1}));
            EXPECT_FALSE(second->Transparent());
            EXPECT_EQ(image.ColorMap().Count(), 3);
        } else {
            // Positions 0 and 2 repeat (1 and 2); they take a new index 3, added to the global map
            // as black and made the transparent index.
            EXPECT_EQ(FramePixels(*second), (std::vector<int>{3, 2, 3, 1}));
            EXPECT_TRUE(second->Transparent());
            EXPECT_EQ(second->GraphicControlExtension()->GetTransparentColorIndex(), 3);
            EXPECT_EQ(image.ColorMap().Entry(3), kBlack);
        }
    }
}

TEST(GIFFrameEdit, MergeComparesColoursAcrossTablesAndOffsets) {
    TGIFImage image;
    image.ColorMap().ImportColorMap(std::vector<TGIFColor>{kRed, kGreen}.data(), 2);
    TGIFSubImage* first = AddFrame(image, 0, 0, 3, 1, {0, 1, 0});
    // Offset by one; its own table lists green first.
    TGIFSubImage* second = AddFrame(image, 1, 0, 2, 1, {0, 1});
    second->ColorMap().ImportColorMap(std::vector<TGIFColor>{kGreen, kRed, kBlue}.data(), 3);
    second->Merge(first);
    // Colours are compared, not indexes: local 0 is green and 1 is red, matching the first frame
    // at x 1 and 2, so both become transparent. The new black entry goes into the local map and
    // the global map keeps 2 entries.
    EXPECT_EQ(FramePixels(*second), (std::vector<int>{3, 3}));
    EXPECT_EQ(second->ColorMap().Entry(3), kBlack);
    EXPECT_EQ(image.ColorMap().Count(), 2);
}

}  // namespace
}  // namespace kiv
