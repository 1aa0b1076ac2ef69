// Scan-line access: row sizes, the writer's colour table and row order, a
// writer that writes nothing, the reader's copy, and the errors.
#include <gtest/gtest.h>

#include "gif/raster/GIFBitmapAccess.h"
#include "tests/gif/GIFColorTestUtil.h"

namespace kiv {
namespace {

using namespace giftest;

TEST(GIFBitmapAccess, ScanlineBytes) {
    struct Case {
        const char* name;
        int width, bits, alignment;
        int expected;
    };
    const Case cases[] = {
        {"3 pixels at 24 bits pad to 12", 3, 24, 32, 12},
        {"9 pixels at 1 bit pad to 4", 9, 1, 32, 4},
        {"33 pixels at 1 bit take two words", 33, 1, 32, 8},
        {"5 pixels at 4 bits fit one word", 5, 4, 32, 4},
        {"5 pixels at 8 bits take two words", 5, 8, 32, 8},
        {"byte alignment keeps 3 pixels at 24 bits at 9", 3, 24, 8, 9},
        {"no pixels, no bytes", 0, 24, 32, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ScanlineBytes(c.width, c.bits, c.alignment), c.expected) << c.name;
}

TEST(GIFBitmapAccess, EightBitWriterPadsTheColourTableWithBlack) {
    TPalette palette;
    for (int i = 0; i < 16; ++i) palette.push_back(RGB(i * 16 + 1, 255 - i, 7));
    TBitmap bitmap;
    {
        TDIBWriter writer(bitmap, pf8bit, 2, 1, &palette);
        writer.GetScanline(0)[1] = 15;
        EXPECT_EQ(writer.Info().ClrUsed, 256);
        EXPECT_EQ(writer.Info().ClrImportant, 16);
    }
    ASSERT_EQ(bitmap.GetPixelFormat(), pf8bit);
    ASSERT_EQ(bitmap.GetPalette().size(), 256u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bitmap.GetPalette()[static_cast<size_t>(i)], palette[static_cast<size_t>(i)]);
    for (int i = 16; i < 256; ++i) EXPECT_EQ(bitmap.GetPalette()[static_cast<size_t>(i)], RGB(0, 0, 0)) << i;
    EXPECT_EQ(bitmap.GetPixels(1, 0), palette[15]);
}

TEST(GIFBitmapAccess, WriterRowZeroIsTheTop) {
    TBitmap bitmap;
    {
        TDIBWriter writer(bitmap, pf24bit, 1, 2, nullptr);
        Byte* top = writer.GetScanline(0);
        top[0] = 0, top[1] = 0, top[2] = 255;  // B, G, R: red
        Byte* bottom = writer.GetScanline(1);
        bottom[0] = 255, bottom[1] = 0, bottom[2] = 0;  // blue
    }
    EXPECT_EQ(bitmap.GetPixelFormat(), pf24bit);
    EXPECT_EQ(bitmap.GetPixels(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(bitmap.GetPixels(0, 1), RGB(0, 0, 255));
}

TEST(GIFBitmapAccess, WriterAskedForNoRowLeavesItsBitmap) {
    auto bitmap = SolidBitmap24(3, 2, RGB(10, 20, 30));
    bitmap->SetPixelFormat(pf8bit);
    const TPalette before = bitmap->GetPalette();
    { TDIBWriter writer(*bitmap, pf24bit, 5, 5, nullptr); }
    EXPECT_EQ(bitmap->GetPixelFormat(), pf8bit);
    EXPECT_EQ(bitmap->GetWidth(), 3);
    EXPECT_EQ(bitmap->GetPalette(), before);
}

TEST(GIFBitmapAccess, ReaderReadsACopyInTheAskedFormat) {
    TBitmap source;
    source.SetPixelFormat(pf32bit);
    source.SetSize(2, 1);
    source.SetPixels(0, 0, RGB(1, 2, 3));
    source.SetPixels(1, 0, RGB(4, 5, 6));
    TDIBReader reader(source, pf24bit);
    const Byte* row = reader.GetScanline(0);
    EXPECT_EQ(row[0], 3);
    EXPECT_EQ(row[2], 1);
    EXPECT_EQ(row[3], 6);  // second pixel three bytes on
    EXPECT_EQ(row[5], 4);
    // The caller's bitmap is not converted.
    EXPECT_EQ(source.GetPixelFormat(), pf32bit);
}

TEST(GIFBitmapAccess, Errors) {
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string expected;
    };
    TBitmap bitmap;
    const Case cases[] = {
        {"a 32-bit writer", [&] { TDIBWriter w(bitmap, pf32bit, 1, 1, nullptr); }, "Unsupported PixelFormat"},
        {"a 4-bit writer", [&] { TDIBWriter w(bitmap, pf4bit, 1, 1, nullptr); }, "Unsupported PixelFormat"},
        {"a 15-bit reader", [&] { TDIBReader r(bitmap, pf15bit); }, "Unsupported PixelFormat"},
        {"no width", [&] { TDIBWriter w(bitmap, pf8bit, 0, 1, nullptr); }, "Invalid image dimensions"},
        {"no height", [&] { TDIBWriter w(bitmap, pf24bit, 1, 0, nullptr); }, "Invalid image dimensions"},
        {"more pixels than a bitmap holds", [&] { TDIBWriter w(bitmap, pf8bit, 32768, 32768, nullptr); },
         "Invalid image dimensions"},
        {"a row above the top",
         [&] {
             TDIBWriter w(bitmap, pf8bit, 2, 2, nullptr);
             w.GetScanline(-1);
         },
         "Scan line index out of range"},
        {"a row below the bottom",
         [&] {
             TDIBWriter w(bitmap, pf8bit, 2, 2, nullptr);
             w.GetScanline(2);
         },
         "Scan line index out of range"},
        {"a row after the rows were handed over",
         [&] {
             TDIBWriter w(bitmap, pf8bit, 2, 2, nullptr);
             w.GetScanline(0);
             w.Finish();
             w.GetScanline(0);
         },
         "Image has no DIB"},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageOf(c.run), c.expected) << c.name;
}

TEST(GIFBitmapAccess, ScanLineRangeErrorIsAnInvalidGraphicOperation) {
    TBitmap bitmap;
    TDIBWriter writer(bitmap, pf24bit, 1, 1, nullptr);
    EXPECT_THROW(writer.GetScanline(1), EInvalidGraphicOperation);
}

}  // namespace
}  // namespace kiv
