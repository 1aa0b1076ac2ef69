// Scan-line access: row sizes, the writer's colour table and row order, a
// writer that writes nothing, the reader's copy, and the errors; a bitmap
// described and copied out as a DIB in each format.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gif/raster/GIFBitmapAccess.h"
#include "tests/gif/GIFColorTestUtil.h"

namespace kiv {
namespace {

using namespace giftest;

// ScanlineBytes rounds width times bits up to a whole number of alignment bits and answers bytes:
// 3 x 24 = 72 bits rounds to 96 at 32-bit alignment, 12 bytes, but stays 72, 9 bytes, at 8-bit; 33
// x 1 = 33 bits needs two 32-bit words, 8 bytes.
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
        // Writing index 15 at pixel (1,0) reads back as palette[15], so the indexes refer straight
        // to the given entries.
        writer.GetScanline(0)[1] = 15;
        // ClrUsed counts the full 256-entry table; ClrImportant counts only the 16 entries the
        // palette supplied.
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

// GetScanline hands out rows top-down, row 0 being y 0, even though the DIB stores them bottom-up
// (see the DIB test below); a 24-bit pixel's bytes go blue, green, red.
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
    // The 8-bit format and its palette differ from the writer's 24 bits, so any change the unused
    // writer made would show.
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
    // The reader converts a copy: from 32 bits, each 24-bit pixel takes three blue-first bytes, so
    // row[3] = 6 is the second pixel's blue and row[5] = 4 its red.
    TDIBReader reader(source, pf24bit);
    const Byte* row = reader.GetScanline(0);
    EXPECT_EQ(row[0], 3);
    EXPECT_EQ(row[2], 1);
    EXPECT_EQ(row[3], 6);  // second pixel three bytes on
    EXPECT_EQ(row[5], 4);
    // The caller's bitmap is not converted.
    EXPECT_EQ(source.GetPixelFormat(), pf32bit);
}

// Each case must throw with the given message as MessageOf reports it; row indexes are checked
// against 0 and the height, so for height 2 only rows 0 and 1 are allowed.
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
             // Finish hands the rows over; after it even row 0, allowed before, is refused.
             w.Finish();
             w.GetScanline(0);
         },
         "Image has no DIB"},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageOf(c.run), c.expected) << c.name;
}

// ---- The bitmap as a DIB ----

// 3 x 2: black, white, red over red, red, white.  Each format's rows are
// padded to 4 bytes and stored bottom-up; the indexed formats without a
// palette take the standard tables (black and white; the 16 colours, red at
// 9 and white at 15; those 16 first in the 256).
TEST(GIFBitmapAccess, InternalGetDIBCopiesTheRowsBottomUpInEachFormat) {
    auto truecolour = Bitmap24(3, 2, {clBlack, clWhite, clRed, clRed, clRed, clWhite});
    // An 8-bit bitmap keeps its own table and indexes.
    auto indexed = Bitmap8(3, 2, {RGB(1, 2, 3), RGB(4, 5, 6)}, {0, 1, 1, 1, 0, 0});
    const TPalette custom = {clWhite, RGB(200, 0, 0), clBlack};
    struct Case {
        const char* Name;
        const TBitmap* Source;
        TPixelFormat Format;
        const TPalette* Palette;
        // InfoSize is the 40-byte header plus 4 bytes per table entry: 48 = 40 + 2 x 4 at 1 bit,
        // 104 = 40 + 16 x 4 at 4 bits, 1064 = 40 + 256 x 4 at 8 bits, and 40 at 24 bits, which has
        // no table.
        int BitCount, InfoSize;
        // Each row is padded to 4 bytes: at 24 bits 3 pixels take 9 bytes, padded to 12, so 24 for
        // both rows; every other format fits a row in 4, so 8.
        std::vector<Byte> Bits;       // bottom row first
        std::vector<TRGBQuad> Table;  // the whole table, zeros after these (none given: standard)
    };
    const TRGBQuad black{0, 0, 0, 0}, white{255, 255, 255, 0};
    const Case cases[] = {
        {"1 bit: red is nearest black",
         truecolour.get(),
         pf1bit,
         nullptr,
         1,
         48,
         {0x20, 0, 0, 0, 0x40, 0, 0, 0},
         {black, white}},
        {"4 bits, two pixels a byte, high nibble first",
         truecolour.get(),
         pf4bit,
         nullptr,
         4,
         104,
         {0x99, 0xF0, 0, 0, 0x0F, 0x90, 0, 0},
         {}},
        {"8 bits", truecolour.get(), pf8bit, nullptr, 8, 1064, {9, 9, 15, 0, 0, 15, 9, 0}, {}},
        {"24 bits, blue green red",
         truecolour.get(),
         pf24bit,
         nullptr,
         24,
         40,
         {0, 0, 255, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 0},
         {}},
        {"8 bits through a palette: nearest entries",
         truecolour.get(),
         pf8bit,
         &custom,
         8,
         1064,
         {1, 1, 0, 0, 2, 0, 1, 0},
         {white, {0, 0, 200, 0}, black}},
        {"an 8-bit bitmap keeps its table",
         indexed.get(),
         pf8bit,
         nullptr,
         8,
         1064,
         {1, 0, 0, 0, 0, 1, 1, 0},
         {{3, 2, 1, 0}, {6, 5, 4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int infoSize = 0, imageSize = 0;
        InternalGetDIBSizes(c.Source, infoSize, imageSize, c.Format);
        EXPECT_EQ(infoSize, c.InfoSize);
        EXPECT_EQ(imageSize, static_cast<int>(c.Bits.size()));

        TBitmapInfo info;
        // The table is pre-filled with 7s and the bits with 0xEE, so any entry or byte the call
        // leaves unwritten fails the comparisons below.
        info.Colors.fill(TRGBQuad{7, 7, 7, 7});
        std::vector<Byte> bits(static_cast<size_t>(imageSize), 0xEE);
        ASSERT_TRUE(InternalGetDIB(c.Source, c.Palette, info, bits, c.Format));
        const TBitmapInfoHeader& h = info.Header;
        EXPECT_EQ(h.Size, 40u);
        EXPECT_EQ(h.Width, 3);
        EXPECT_EQ(h.Height, 2);  // positive: bottom-up
        EXPECT_EQ(h.Planes, 1);
        EXPECT_EQ(h.BitCount, c.BitCount);
        EXPECT_EQ(h.Compression, 0u);
        EXPECT_EQ(h.SizeImage, c.Bits.size());
        EXPECT_EQ(bits, c.Bits);

        // entries is the table length for the format: 2, 16 or 256, and 0 at 24 bits. Cases
        // without a Table skip those first entries (a standard table), but every entry past them,
        // and every entry at 24 bits, must be zero.
        const size_t entries = c.BitCount <= 8 ? size_t{1} << c.BitCount : 0;
        for (size_t i = 0; i < info.Colors.size(); ++i) {
            const TRGBQuad q = info.Colors[i];
            const TRGBQuad want = i < c.Table.size() ? c.Table[i] : TRGBQuad{};
            if (c.Table.empty() && i < entries) continue;  // a standard table
            EXPECT_TRUE(q.Blue == want.Blue && q.Green == want.Green && q.Red == want.Red && q.Reserved == 0)
                << "entry " << i;
        }
        // Of the standard tables only entries 9 and 15 are pinned, the two that the expected
        // indexes use.
        if (c.Format == pf4bit || (c.Format == pf8bit && !c.Palette && c.Source == truecolour.get())) {
            // The standard table: the indexes above show the source's colours.
            EXPECT_EQ(RGB(info.Colors[9].Red, info.Colors[9].Green, info.Colors[9].Blue), clRed);
            EXPECT_EQ(RGB(info.Colors[15].Red, info.Colors[15].Green, info.Colors[15].Blue), clWhite);
        }
    }
    // The bitmaps themselves are not converted.
    EXPECT_EQ(truecolour->GetPixelFormat(), pf24bit);
    EXPECT_EQ(indexed->GetPalette().size(), 2u);
}

TEST(GIFBitmapAccess, DIBRoutineErrors) {
    auto bitmap = SolidBitmap24(2, 2, clRed);
    TBitmap empty;
    TBitmapInfoHeader header;
    TBitmapInfo info;
    std::vector<Byte> bits(64);
    int infoSize = 0, imageSize = 0;
    struct Case {
        const char* Name;
        std::function<void()> Run;
        std::string Expected;
    };
    // The refused formats are spread across InitBitmapInfoHeader, InternalGetDIBSizes and
    // InternalGetDIB, and a null bitmap and an empty one give the same message.
    const Case cases[] = {
        {"no bitmap", [&] { InitBitmapInfoHeader(nullptr, header, pf8bit); }, "Bitmap image is not valid"},
        {"an empty bitmap", [&] { InternalGetDIBSizes(&empty, infoSize, imageSize, pf24bit); },
         "Bitmap image is not valid"},
        {"an empty bitmap copied", [&] { InternalGetDIB(&empty, nullptr, info, bits, pf24bit); },
         "Bitmap image is not valid"},
        {"32 bits", [&] { InitBitmapInfoHeader(bitmap.get(), header, pf32bit); }, "Unsupported PixelFormat"},
        {"16 bits", [&] { InternalGetDIBSizes(bitmap.get(), infoSize, imageSize, pf16bit); },
         "Unsupported PixelFormat"},
        {"the device's format", [&] { InternalGetDIB(bitmap.get(), nullptr, info, bits, pfDevice); },
         "Unsupported PixelFormat"},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageOf(c.Run), c.Expected) << c.Name;
    EXPECT_THROW(InitBitmapInfoHeader(&empty, header, pf8bit), GIFException);

    // Room for one row of two: nothing is written.
    std::vector<Byte> small(static_cast<size_t>(ScanlineBytes(2, 24, 32)), 0xEE);
    // 2 pixels at 24 bits is 6 bytes, padded to 8, the size of one row; two rows need 16, so the
    // call answers false and no 0xEE byte is overwritten.
    EXPECT_FALSE(InternalGetDIB(bitmap.get(), nullptr, info, small, pf24bit));
    EXPECT_EQ(small, std::vector<Byte>(small.size(), 0xEE));
}

TEST(GIFBitmapAccess, ScanLineRangeErrorIsAnInvalidGraphicOperation) {
    TBitmap bitmap;
    TDIBWriter writer(bitmap, pf24bit, 1, 1, nullptr);
    // Row 1 of a one-row bitmap is the out-of-range case that the Errors test checks by its
    // message; here its exception type is checked.
    EXPECT_THROW(writer.GetScanline(1), EInvalidGraphicOperation);
}

}  // namespace
}  // namespace kiv
