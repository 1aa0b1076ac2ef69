// TBitmap: pixel formats, scan lines and the canvas kept in step, BMP round
// trips of every format, hand-written BMP files (both row orders, bit
// fields, the old core header), rejected files, PNG output.
#include <gtest/gtest.h>

#include <cstring>

#include "BytesTestUtil.h"
#include "PixelTestUtil.h"
#include "platform/graphics/Bitmap.h"

namespace kiv {
namespace {

using test::put16;
using test::put32;
using test::streamOf;

// ---- Building BMP files by hand ----


struct TBmpLayout {
    // Defaults describe a 2 x 2, 24-bit, uncompressed file. Tests brace-initialise the fields in
    // declaration order, so the order of these members is part of every case below.
    int Width = 2;
    int Height = 2;  // negative: top-down
    int Bits = 24;
    unsigned Compression = 0;
    unsigned ColorsUsed = 0;
    std::vector<unsigned> Masks;    // written after the header (BI_BITFIELDS)
    std::vector<unsigned> Palette;  // 0x00RRGGBB entries
    std::vector<Byte> Pixels;       // the stored rows, padding included
    int OffBitsDelta = 0;           // added to the correct offset
};

// Writes the 14-byte file header, then a 40-byte info header, then any masks, the colour table and
// the stored rows, all little-endian. Every size and offset is computed from the layout, so a case
// only changes what it is testing.
std::vector<Byte> makeBmp(const TBmpLayout& s) {
    std::vector<Byte> v;
    // Pixel data starts after both headers and the 4-byte masks and colour entries. For example,
    // three masks and no palette give 14 + 40 + 12 = 66.
    const unsigned off = 14 + 40 + 4 * static_cast<unsigned>(s.Masks.size() + s.Palette.size());
    v.push_back('B');
    v.push_back('M');
    // bfSize counts the whole file. For kGood that is 54 + 16 = 70.
    put32(v, off + static_cast<unsigned>(s.Pixels.size()));
    put32(v, 0);
    // OffBitsDelta lets a layout move bfOffBits away from where the pixels really start.
    put32(v, off + s.OffBitsDelta);
    put32(v, 40);
    put32(v, static_cast<unsigned>(s.Width));
    // A negative height survives the unsigned cast as its two's-complement bits, so -2 is written
    // as 0xFFFFFFFE and marks the rows as top-down.
    put32(v, static_cast<unsigned>(s.Height));
    // biPlanes is always 1 here, and the rejection case ZeroPlanes patches this field.
    put16(v, 1);
    put16(v, static_cast<unsigned>(s.Bits));
    put32(v, s.Compression);
    // biSizeImage is set to the stored row bytes, padding included.
    put32(v, static_cast<unsigned>(s.Pixels.size()));
    put32(v, 0);
    put32(v, 0);
    // biClrUsed is written as given and is not derived from Palette. A case can therefore declare
    // a shorter or larger table than it stores.
    put32(v, s.ColorsUsed);
    put32(v, 0);
    for (unsigned m : s.Masks) put32(v, m);
    for (unsigned c : s.Palette) put32(v, c);
    v.insert(v.end(), s.Pixels.begin(), s.Pixels.end());
    return v;
}


// Prints rows top to bottom as six-digit hex TColor values, with "| " after each row. A 2 x 1
// bitmap of red then white gives "0000FF FFFFFF | ".
std::string pixelsOf(const TBitmap& b) {
    std::string out;
    // Sixteen bytes hold eight hex digits, the space and the terminator, so no value of an
    // unsigned can overflow the buffer.
    char buf[16];
    for (int y = 0; y < b.GetHeight(); ++y) {
        for (int x = 0; x < b.GetWidth(); ++x) {
            std::snprintf(buf, sizeof buf, "%06X ", static_cast<unsigned>(b.GetPixels(x, y)));
            out += buf;
        }
        out += "| ";
    }
    return out;
}

// ---- Formats and round trips ----

struct TFormatCase {
    const char* Name;
    TPixelFormat Format;
    // Bits is the biBitCount the saved file must carry for this format.
    int Bits;
    // An empty Palette means none is set and no colour table is expected in the file.
    TPalette Palette;
};

class BitmapRoundTrip : public testing::TestWithParam<TFormatCase> {};

TEST_P(BitmapRoundTrip, SaveAndLoadKeepFormatPaletteAndPixels) {
    const TFormatCase& c = GetParam();
    TBitmap b;
    b.SetPixelFormat(c.Format);
    if (!c.Palette.empty()) b.SetPalette(c.Palette);
    b.SetSize(13, 5);  // 13 pixels: every format needs row padding
    // Indexed formats draw only colours from their own table, so every pixel must survive the
    // round trip exactly. Pixel (2, 1) takes entry (2*3 + 1) % size.
    const TPalette colours =
        c.Palette.empty() ? TPalette{clRed, clLime, clBlue, RGB(1, 2, 3), clWhite} : c.Palette;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            b.SetPixels(x, y, colours[static_cast<size_t>(x * 3 + y) % colours.size()]);

    TMemoryStream stream;
    b.SaveToStream(stream);
    const std::vector<Byte>& bytes = stream.Bytes();
    // Truecolour cases have an empty palette, so they expect no table bytes and biClrUsed of 0.
    const unsigned colorCount = c.Palette.size();
    // Stored rows are padded to 32 bits. Thirteen 24-bit pixels need 39 bytes and are stored in
    // 40, so pf24bit expects 54 + 40 * 5 = 254 bytes.
    const unsigned stride = static_cast<unsigned>(BytesPerScanline(13, c.Bits, 32));
    ASSERT_EQ(bytes.size(), 54 + 4 * colorCount + stride * 5);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[28], c.Bits);                                  // biBitCount
    // Only the low 16 bits are compared, which is enough for these small offsets.
    EXPECT_EQ(bytes[10] | (bytes[11] << 8), 54 + 4 * colorCount);  // bfOffBits
    EXPECT_EQ(bytes[46] | (bytes[47] << 8), colorCount);           // biClrUsed

    TBitmap loaded;
    stream.SetPosition(0);
    loaded.LoadFromStream(stream);
    // Loading must consume exactly the saved file and leave nothing unread.
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    // pfDevice is saved as 32 bits per pixel, so it comes back as pf32bit.
    EXPECT_EQ(loaded.GetPixelFormat(), c.Format == pfDevice ? pf32bit : c.Format);
    EXPECT_EQ(loaded.GetPalette(), b.GetPalette());
    EXPECT_EQ(pixelsOf(loaded), pixelsOf(b));
    // Rows are compared only up to their last byte-aligned pixel byte, so padding bytes are
    // allowed to differ.
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(std::memcmp(loaded.ScanLine(y), b.ScanLine(y),
                              static_cast<size_t>(BytesPerScanline(13, c.Bits, 8))),
                  0)
            << "row " << y;
}

// Each case is named by its Name field in the test output.
INSTANTIATE_TEST_SUITE_P(
    Formats, BitmapRoundTrip,
    testing::Values(
        TFormatCase{"OneBit", pf1bit, 1, {RGB(10, 20, 30), RGB(200, 100, 50)}},
        TFormatCase{"FourBit", pf4bit, 4, {clBlack, clRed, clLime, clBlue, clYellow, clWhite}},
        TFormatCase{"EightBit", pf8bit, 8, {clBlack, clRed, RGB(1, 2, 3), clBlue, clWhite, clAqua, clGray}},
        TFormatCase{"TwentyFourBit", pf24bit, 24, {}}, TFormatCase{"ThirtyTwoBit", pf32bit, 32, {}},
        TFormatCase{"Device", pfDevice, 32, {}}),
    [](const auto& info) { return info.param.Name; });

TEST(Bitmap, ScanLineLayoutFollowsThePixelFormat) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(3, 2);
    // Three 24-bit pixels take 9 bytes, and the row is padded to 12.
    EXPECT_EQ(b.GetScanLineSize(), 12);
    Byte* row = b.ScanLine(1);
    row[3] = 0x11;  // pixel 1: blue, green, red
    row[4] = 0x22;
    row[5] = 0x33;
    // The scan line stores blue, green, red, so the bytes 0x11, 0x22, 0x33 read back as RGB(0x33,
    // 0x22, 0x11).
    EXPECT_EQ(b.GetPixels(1, 1), RGB(0x33, 0x22, 0x11));
    EXPECT_EQ(b.Canvas()->GetPixel(1, 1), RGB(0x33, 0x22, 0x11));

    // Switching to pf4bit on the same 3 x 2 bitmap lets the next lines write indexes into row 0.
    b.SetPixelFormat(pf4bit);
    b.SetPalette({clBlack, clRed, clLime});
    // 0x21 puts index 2 (clLime) in pixel 0 and index 1 (clRed) in pixel 1.
    b.ScanLine(0)[0] = 0x21;  // high nibble first
    EXPECT_EQ(b.GetPixels(0, 0), clLime);
    EXPECT_EQ(b.GetPixels(1, 0), clRed);
    // With a height of 2, valid rows are 0 and 1 only, so row 2 and row -1 both throw.
    EXPECT_THROW(b.ScanLine(2), EInvalidGraphicOperation);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
}

TEST(Bitmap, CanvasAndScanLinesStayInStep) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(4, 3);
    TCanvas* canvas = b.Canvas();  // kept across the scan-line writes below
    canvas->GetBrush()->SetColor(clRed);
    canvas->FillRect(Rect(0, 0, 4, 1));
    // In a 24-bit row byte 2 is pixel 0's red.
    EXPECT_EQ(b.ScanLine(0)[2], 0xFF);  // red byte of pixel 0

    Byte* row = b.ScanLine(2);
    row[0] = 0xFF;  // pixel (0, 2) becomes blue
    row[1] = row[2] = 0;
    canvas->GetBrush()->SetColor(clLime);
    canvas->FillRect(Rect(0, 1, 4, 2));  // drawing must not lose the scan-line write
    // The blue written directly into row 2 must survive the canvas fill of row 1.
    EXPECT_EQ(b.GetPixels(0, 2), clBlue);
    EXPECT_EQ(b.GetPixels(0, 1), clLime);
    EXPECT_EQ(b.GetPixels(3, 0), clRed);
    // Reading through the same canvas must also see the scan-line write.
    EXPECT_EQ(test::PixelAt(*canvas, 0, 2), clBlue);
}

TEST(Bitmap, IndexedPixelsKeepTheirIndexesThroughTheCanvas) {
    // Two entries share a colour; drawing elsewhere must not renumber them.
    TBitmap b;
    b.SetPixelFormat(pf8bit);
    // Entries 0 and 2 are both black. A renumbering pass could turn the stored 2s into 0s, and the
    // expectations below would catch that.
    b.SetPalette({clBlack, clWhite, clBlack, clRed});
    b.SetSize(4, 1);
    Byte* row = b.ScanLine(0);
    row[0] = 2;
    row[1] = 0;
    row[2] = 1;
    row[3] = 2;
    b.Canvas()->GetBrush()->SetColor(clRed);
    b.Canvas()->FillRect(Rect(2, 0, 3, 1));
    // The row pointer is fetched again after drawing rather than reusing the earlier one.
    row = b.ScanLine(0);
    EXPECT_EQ(row[0], 2);
    EXPECT_EQ(row[1], 0);
    EXPECT_EQ(row[2], 3);  // red, the nearest entry
    EXPECT_EQ(row[3], 2);
}

// A pixel set on an indexed bitmap takes the index of the nearest entry of
// its colour table: the first of equally near entries, system colours as
// the colours they stand for.
TEST(Bitmap, IndexedSetPixelsTakesTheNearestEntry) {
    struct Case {
        const char* name;
        TPixelFormat format;
        TPalette palette;  // empty: the format's default table
        TColor colour;
        int index;
    };
    // NearCube expects 16 + 72 + 18 + 4 = 110. SystemColourEntry can only pass if clBtnFace is
    // matched as RGB(212, 208, 200).
    const Case cases[] = {
        {"ExactDefault16", pf4bit, {}, clBlue, 12},
        {"NearDefault16", pf4bit, {}, RGB(250, 10, 10), 9},
        {"NearCube", pf8bit, {}, RGB(100, 150, 210), 16 + 2 * 36 + 3 * 6 + 4},
        {"FirstOfRepeated", pf8bit, {clRed, clBlack, clBlack}, clBlack, 1},
        {"FirstOfEquallyNear", pf8bit, {RGB(0, 0, 0), RGB(2, 0, 0)}, RGB(1, 0, 0), 0},
        {"SystemColourEntry", pf8bit, {clWhite, clBtnFace}, RGB(212, 208, 200), 1},
        {"OneBit", pf1bit, {}, RGB(140, 140, 140), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap b;
        b.SetPixelFormat(c.format);
        if (!c.palette.empty()) b.SetPalette(c.palette);
        b.SetSize(3, 1);
        b.SetPixels(1, 0, c.colour);
        const Byte* row = b.ScanLine(0);
        // On a 3-pixel row, pixel 1 is byte 1 at 8 bits, the low nibble of byte 0 at 4 bits, and
        // bit 6 of byte 0 at 1 bit (most significant bit first).
        const int index = c.format == pf8bit   ? row[1]
                          : c.format == pf4bit ? row[0] & 0x0F
                                               : (row[0] >> 6) & 1;
        EXPECT_EQ(index, c.index);
    }
}

TEST(Bitmap, ResizeKeepsTheTopLeftAndFillsWhite) {
    TBitmap b(2, 2);
    b.SetPixels(0, 0, clRed);
    b.SetPixels(1, 1, clBlue);
    // Going from 2 x 2 to 3 x 1 keeps the red at (0, 0), adds a white column and drops the blue at
    // (1, 1).
    b.SetSize(3, 1);
    EXPECT_EQ(b.GetPixels(0, 0), clRed);
    EXPECT_EQ(b.GetPixels(1, 0), clWhite);
    EXPECT_EQ(b.GetPixels(2, 0), clWhite);
    // Row 1 no longer exists, so reading it gives clNone rather than throwing.
    EXPECT_EQ(b.GetPixels(0, 1), clNone);
    EXPECT_THROW(b.SetSize(MaxBitmapDimension + 1, 1), EOutOfResources);
    // 20000 x 20000 is 400 million pixels, so it is refused even though each side may be allowed
    // on its own.
    EXPECT_THROW(b.SetSize(20000, 20000), EOutOfResources);
    // A failed resize leaves the previous size in place.
    EXPECT_EQ(b.GetWidth(), 3);
}

TEST(Bitmap, MonochromeMapsToTheNearestOfBlackAndWhite) {
    TBitmap b(3, 1);
    b.SetPixels(0, 0, RGB(30, 30, 30));
    // This light colour is nearer white, while the dark grey and black are nearer black.
    b.SetPixels(1, 0, RGB(220, 200, 230));
    b.SetPixels(2, 0, clBlack);
    b.SetMonochrome(true);
    EXPECT_TRUE(b.GetMonochrome());
    EXPECT_EQ(b.GetPixelFormat(), pf1bit);
    // Three pixels occupy the top three bits, so 0 1 0 reads as 0x40 under the mask 0xE0.
    EXPECT_EQ(b.ScanLine(0)[0] & 0xE0, 0x40);  // 0 1 0, most significant bit first
    b.SetMonochrome(false);
    // Leaving monochrome switches to pf24bit, and the stored white reads back as clWhite.
    EXPECT_EQ(b.GetPixelFormat(), pf24bit);
    EXPECT_EQ(b.GetPixels(1, 0), clWhite);
    EXPECT_THROW(b.SetPixelFormat(pf16bit), EInvalidGraphicOperation);
}

TEST(Bitmap, TransparentColorFollowsTheMode) {
    TBitmap b(2, 2);
    // In a 2-high bitmap, (0, 1) is the bottom-left pixel that tmAuto reads.
    b.SetPixels(0, 1, clLime);  // bottom-left
    EXPECT_EQ(b.GetTransparentMode(), tmAuto);
    EXPECT_EQ(b.GetTransparentColor(), clLime);
    // Setting a colour switches the mode to tmFixed.
    b.SetTransparentColor(clRed);
    EXPECT_EQ(b.GetTransparentMode(), tmFixed);
    EXPECT_EQ(b.GetTransparentColor(), clRed);
    // Going back to tmAuto reads the pixel again.
    b.SetTransparentMode(tmAuto);
    EXPECT_EQ(b.GetTransparentColor(), clLime);
    // A bitmap with no pixels reports clDefault in tmAuto.
    EXPECT_EQ(TBitmap().GetTransparentColor(), clDefault);
}

TEST(Bitmap, AssignCopiesIndependently) {
    TBitmap a(2, 1);
    a.SetPixels(0, 0, clRed);
    a.SetTransparent(true);
    TBitmap b;
    b.Assign(&a);
    // After Assign, changing the source must not reach the copy, and the copy keeps the
    // Transparent flag.
    a.SetPixels(0, 0, clBlue);
    EXPECT_EQ(b.GetPixels(0, 0), clRed);
    EXPECT_TRUE(b.GetTransparent());
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    // Drawing on the copy's canvas must fire its OnChange at least once.
    b.Canvas()->FillRect(Rect(0, 0, 1, 1));
    EXPECT_GE(changes, 1);
}

// ---- Hand-written files ----

struct TLoadCase {
    const char* Name;
    TBmpLayout Layout;
    TPixelFormat Format;
    // Pixels holds the expected pixelsOf text for the loaded bitmap, read top row first.
    std::string Pixels;  // as pixelsOf prints them
};

class BitmapLoad : public testing::TestWithParam<TLoadCase> {};

// In BottomUp24 the first stored row (red, green) is the bottom row, so it prints last. In
// TopDown24 the same bytes print first.
TEST_P(BitmapLoad, ReadsThePixels) {
    const TLoadCase& c = GetParam();
    TMemoryStream s = streamOf(makeBmp(c.Layout));
    TBitmap b;
    b.LoadFromStream(s);
    // Both 16-bit cases expect pf24bit, and BitFields32 expects pf32bit.
    EXPECT_EQ(b.GetPixelFormat(), c.Format);
    // In BitFields32 the red mask 0xFF picks 0x10, green picks 0x20 and blue picks 0x30, which
    // prints as 302010. In the one-bit case the set bits are pixels 0 and 8.
    EXPECT_EQ(pixelsOf(b), c.Pixels);
}

// Pixels print as 0x00BBGGRR (TColor).
INSTANTIATE_TEST_SUITE_P(
    Files, BitmapLoad,
    testing::Values(
        TLoadCase{
            "BottomUp24",
            {2, 2, 24, 0, 0, {}, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}},
            pf24bit,
            "FF0000 FFFFFF | 0000FF 00FF00 | "},
        TLoadCase{
            "TopDown24",
            {2, -2, 24, 0, 0, {}, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}},
            pf24bit,
            "0000FF 00FF00 | FF0000 FFFFFF | "},
        TLoadCase{"EightBitShortTable",
                  {3, 1, 8, 0, 2, {}, {0x000000, 0x00FF00}, {1, 0, 1, 0}},
                  pf8bit,
                  "00FF00 000000 00FF00 | "},
        TLoadCase{"IndexPastTheTableIsBlack",
                  {1, 1, 8, 0, 2, {}, {0xFFFFFF, 0xFFFFFF}, {7, 0, 0, 0}},
                  pf8bit,
                  "000000 | "},
        TLoadCase{"OneBit",
                  {9, 1, 1, 0, 0, {}, {0x000000, 0xFF0000}, {0x80, 0x80, 0, 0}},
                  pf1bit,
                  "0000FF 000000 000000 000000 000000 000000 000000 000000 0000FF | "},
        TLoadCase{"Rgb565",
                  {2, 1, 16, 3, 0, {0xF800, 0x07E0, 0x001F}, {}, {0x00, 0xF8, 0x1F, 0x00}},
                  pf24bit,
                  "0000FF FF0000 | "},
        TLoadCase{"Rgb555Default", {1, 1, 16, 0, 0, {}, {}, {0xE0, 0x03, 0, 0}}, pf24bit, "00FF00 | "},
        TLoadCase{"BitFields32",
                  {1, 1, 32, 3, 0, {0xFF, 0xFF00, 0xFF0000}, {}, {0x10, 0x20, 0x30, 0}},
                  pf32bit,
                  "302010 | "}),
    [](const auto& info) { return info.param.Name; });

TEST(Bitmap, ReadsTheCoreHeader) {
    // 12-byte header, 3-byte colour entries, 1 bit per pixel, 2 x 1.
    std::vector<Byte> v = {'B',  'M', 0, 0,    0,    0,    0, 0, 0, 0, 32, 0,
                           0,    0,                                            // file header, bits at 32
                           12,   0,   0, 0,    2,    0,    1, 0, 1, 0, 1,  0,  // core header
                           0,    0,   0, 0xFF, 0xFF, 0xFF,                     // black, white
                           0x40, 0,   0, 0};                                   // 0 1
    // The pixels start at 32 = 14 + 12 + 6, and the byte 0x40 makes pixel 1 take the white entry.
    TMemoryStream s = streamOf(v);
    TBitmap b;
    b.LoadFromStream(s);
    EXPECT_EQ(pixelsOf(b), "000000 FFFFFF | ");
}

struct TBadCase {
    const char* Name;
    std::vector<Byte> Bytes;
    // MessagePart must appear somewhere in the exception's what() text.
    const char* MessagePart;
};

// The vector is taken by value, so kGood stays unchanged and patches can be nested.
std::vector<Byte> patched(std::vector<Byte> v, size_t at, std::vector<Byte> bytes) {
    std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<long>(at));
    return v;
}

// kGood is a 70-byte 2 x 2 file whose 6-byte rows are padded to 8. Patches use bfOffBits at 10,
// biSize at 14, width at 18, height at 22, planes at 26, bit count at 28 and compression at 30.
const std::vector<Byte> kGood = makeBmp({2, 2, 24, 0, 0, {}, {}, std::vector<Byte>(16, 0x80)});

class BitmapReject : public testing::TestWithParam<TBadCase> {};

TEST_P(BitmapReject, RaisesAndLeavesTheBitmapAndStreamAlone) {
    const TBadCase& c = GetParam();
    TBitmap b(3, 3);
    b.SetPixels(1, 1, clRed);
    TMemoryStream s = streamOf(c.Bytes);
    try {
        b.LoadFromStream(s);
        FAIL() << "no exception";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find(c.MessagePart), std::string::npos) << e.what();
    }
    // A failed load must rewind the stream to where it started and keep the old size and pixels.
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(b.GetWidth(), 3);
    EXPECT_EQ(b.GetPixels(1, 1), clRed);
}

// TooWide sets the width to 32769. TooManyPixels sets both sides to 32768. MostNegativeHeight is
// 0x80000000, which cannot be negated. OffsetPastTheEnd points 65535 bytes into a 70-byte file.
// OffsetInsideTheHeader points at byte 20, before the 54-byte headers end.
INSTANTIATE_TEST_SUITE_P(
    Files, BitmapReject,
    testing::Values(TBadCase{"Empty", {}, "Bitmap image is not valid"},
                    TBadCase{"NoSignature", patched(kGood, 0, {'X', 'Y'}), "signature"},
                    TBadCase{"PixelsCutOff", std::vector<Byte>(kGood.begin(), kGood.end() - 1), "cut off"},
                    TBadCase{"HeaderCutOff", std::vector<Byte>(kGood.begin(), kGood.begin() + 30), "header"},
                    TBadCase{"UnknownHeaderSize", patched(kGood, 14, {20}), "header"},
                    TBadCase{"TooWide", patched(kGood, 18, {0x01, 0x80, 0, 0}), "too large"},
                    TBadCase{"TooManyPixels",
                             patched(patched(kGood, 18, {0, 0x80, 0, 0}), 22, {0, 0x80, 0, 0}), "too large"},
                    TBadCase{"NegativeWidth", patched(kGood, 18, {0xFF, 0xFF, 0xFF, 0xFF}), "negative"},
                    TBadCase{"MostNegativeHeight", patched(kGood, 22, {0, 0, 0, 0x80}), "too large"},
                    TBadCase{"ZeroPlanes", patched(kGood, 26, {0}), "planes"},
                    TBadCase{"OddBitCount", patched(kGood, 28, {7}), "bit count"},
                    TBadCase{"Rle8", makeBmp({2, 2, 8, 1, 0, {}, {0, 0xFFFFFF}, {2, 1, 0, 1}}), "RLE"},
                    TBadCase{"UnknownCompression", patched(kGood, 30, {9}), "compression"},
                    TBadCase{"HugeColorCount", makeBmp({1, 1, 8, 0, 0xFFFFFFFF, {}, {0}, {0, 0, 0, 0}}),
                             "colour table"},
                    TBadCase{"OffsetPastTheEnd", patched(kGood, 10, {0xFF, 0xFF, 0, 0}), "offset"},
                    TBadCase{"OffsetInsideTheHeader", patched(kGood, 10, {20, 0, 0, 0}), "offset"}),
    [](const auto& info) { return info.param.Name; });

TEST(Bitmap, LoadStopsAfterThePixelData) {
    std::vector<Byte> two = kGood;
    two.insert(two.end(), kGood.begin(), kGood.end());
    TMemoryStream s = streamOf(two);
    TBitmap b;
    b.LoadFromStream(s);
    // With two files back to back, the first load must stop at byte 70, and the second load then
    // reaches the end.
    EXPECT_EQ(s.GetPosition(), static_cast<Int64>(kGood.size()));
    b.LoadFromStream(s);
    EXPECT_EQ(s.GetPosition(), s.GetSize());
}

TEST(Bitmap, EmptyBitmapRoundTrips) {
    TBitmap b;
    TMemoryStream s;
    b.SaveToStream(s);
    s.SetPosition(0);
    TBitmap loaded(2, 2);
    // Loading the saved empty bitmap must empty a bitmap that was 2 x 2.
    loaded.LoadFromStream(s);
    EXPECT_TRUE(loaded.GetEmpty());
}

// ---- PNG ----

cairo_status_t readFromVector(void* closure, unsigned char* data, unsigned int length) {
    // The closure pairs the PNG bytes with the current read position.
    auto* v = static_cast<std::pair<const std::vector<Byte>*, size_t>*>(closure);
    // A read that would run past the end reports an error instead of copying.
    if (v->second + length > v->first->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, v->first->data() + v->second, length);
    v->second += length;
    return CAIRO_STATUS_SUCCESS;
}

TEST(Bitmap, SavesPng) {
    TBitmap b(3, 2);
    b.SetPixels(2, 1, RGB(10, 20, 30));
    TMemoryStream s;
    b.SavePngToStream(s);
    ASSERT_GT(s.GetSize(), 8);
    // The stream must begin with the eight-byte PNG signature.
    EXPECT_EQ(std::memcmp(s.Memory(), "\x89PNG\r\n\x1a\n", 8), 0);
    std::pair<const std::vector<Byte>*, size_t> source{&s.Bytes(), 0};
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(readFromVector, &source);
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 3);
    EXPECT_EQ(test::SurfacePixel(png, 2, 1), RGB(10, 20, 30));
    // Pixels that were never set keep the white a new bitmap is filled with.
    EXPECT_EQ(test::SurfacePixel(png, 0, 0), clWhite);
    cairo_surface_destroy(png);
    // A bitmap with no pixels cannot be written as PNG.
    EXPECT_THROW(TBitmap().SavePngToStream(s), EInvalidGraphicOperation);
}

}  // namespace
}  // namespace kiv
