// Print units: screen conversions (ties to even), the printing rounding rule
// (ties away from zero after four decimals), printer queries with and without
// a printer, the device-mode writers, the page-range parser and the text and
// font helpers.
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/Text.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"

namespace kiv {
namespace {

// Each test starts from the system's printer list with A4 portrait.
class PrintUnitsTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps a test that empties the printer list or rewrites the device
    // mode from reaching the next test.
    void SetUp() override { Printer()->ResetPrinterList(); }
    void TearDown() override { Printer()->ResetPrinterList(); }
    // Copies the current printer's device mode while the handle is locked and unlocks before
    // returning, so the caller holds a value and no pointer into handle memory.
    static DEVMODE Mode() {
        WideString d, drv, port;
        HGLOBAL h = nullptr;
        Printer()->GetPrinter(d, drv, port, h);
        DEVMODE m = *static_cast<DEVMODE*>(GlobalLock(h));
        GlobalUnlock(h);
        return m;
    }
};

TEST(PrintUnits, ScreenConversions) {
    EXPECT_NEAR(PixelToXmm(37), 9.7895833333, 1e-9);
    EXPECT_EQ(PixelToYmm(37), 10.0);
    EXPECT_EQ(XmmToPixel(210), 794);  // 793.7
    EXPECT_EQ(YmmToPixel(297), 1123);
    EXPECT_EQ(PixelToXInch(48), 0.5);
    EXPECT_EQ(XInchToPixel(2.5), 240);
}

// The cases near 1.5 show the four-decimal step: 1.49996 becomes 1.5000 and then rounds away to 2,
// while 1.49994 becomes 1.4999 and stays 1.
TEST(PrintUnits, RoundHalfAway) {
    struct Case {
        const char* name;
        long double value;
        Int64 expected;
    };
    const Case cases[] = {
        {"half", 0.5L, 1},
        {"minus half", -0.5L, -1},
        {"below half", 1.49994L, 1},
        {"rounds to half", 1.49996L, 2},
        {"2.49996 to 3", 2.49996L, 3},
        {"2.5", 2.5L, 3},
        {"-2.5", -2.5L, -3},
        {"whole", 7.0L, 7},
        {"small negative", -0.4L, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundHalfAway(c.value), c.expected) << c.name;
}

// A4 at 600 dpi: 210 mm is 4960.6 px, giving 4961, and 297 mm gives 7016; 100 mm is 2362.2 px,
// giving 2362; 15 mm is 354.3 px, giving 354; 6.25 is 600/96. Paper sizes come in tenths of a
// millimetre, and an unknown paper code gives 0.
TEST_F(PrintUnitsTest, PrinterQueriesAtSixHundredDpi) {
    EXPECT_EQ(PrinterWidth(), 4961);
    EXPECT_EQ(PrinterHeight(), 7016);
    EXPECT_EQ(PrinterOffsetX(), 0);
    EXPECT_EQ(HPointsPerInch(ConvertDC()), 600);
    EXPECT_EQ(PrinterPixelsPer100mmX(), 2362);
    EXPECT_EQ(PrinterPixelsPer100mmY(), 2362);
    EXPECT_EQ(XmmToPrinterPixel(15), 354);
    EXPECT_EQ(ScalX(ConvertDC()), 6.25);
    TSize size;
    EXPECT_EQ(GetPaperSize(size), DMPAPER_A4);
    EXPECT_EQ(size.cx, 2100);
    EXPECT_EQ(size.cy, 2970);
    EXPECT_EQ(GetPhicalPaperMM().X, 210);
    EXPECT_EQ(GetPhysPageSize().Y, 7016);
    EXPECT_EQ(GetPaperCodeSize(DMPAPER_LETTER).X, 2159);
    EXPECT_EQ(GetPaperCodeSize(77).X, 0);
}

// With no printer the queries fall back to 96 dpi: A4 gives 793 and 1122 with the fraction
// dropped, while 100 mm gives 378 from 377.95 rounded.
TEST_F(PrintUnitsTest, FallbacksWithoutAPrinter) {
    Printer()->SetPrinterList({});
    EXPECT_EQ(PrinterWidth(), 793);
    EXPECT_EQ(PrinterHeight(), 1122);
    EXPECT_EQ(PrinterOffsetX(), 0);
    EXPECT_EQ(PrinterOffsetY(), 0);
    EXPECT_EQ(HPointsPerInch(nullptr), 96);
    EXPECT_EQ(ConvertDC(), nullptr);
    EXPECT_EQ(PrinterPixelsPer100mmX(), 378);
    EXPECT_EQ(ScalY(nullptr), 1.0);
    TSize size;
    // The code 9 is the A4 code, reported even with no printer, together with the A4 size.
    EXPECT_EQ(GetPaperSize(size), 9);
    EXPECT_EQ(size.cx, 2100);
    EXPECT_EQ(size.cy, 2970);
    EXPECT_EQ(GetPhysPageSize().X, 793);
    EXPECT_EQ(GetPaperCodeSize(DMPAPER_A4).Y, 1122);
    // With no device mode to write into, the writer must return without throwing.
    SetPrinterPaper(DMPAPER_A3, 65535, 2);  // nothing to write to
    // A printer whose driver has no device mode.
    TPrinterInfo bare{u"Bare", TPrinterKind::pkImages, 300, 0, 0};
    bare.HasDevMode = false;
    Printer()->SetPrinterList({bare});
    // A printer without a device mode still answers the A4 code but a size of zero.
    EXPECT_EQ(GetPaperSize(size), 9);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
}

TEST_F(PrintUnitsTest, DeviceModeWriters) {
    SetPrinterPaper(DMPAPER_A3, 65535, 2);
    DEVMODE m = Mode();
    EXPECT_EQ(m.dmPaperSize, DMPAPER_A3);
    EXPECT_EQ(m.dmOrientation, 2);
    EXPECT_EQ(m.dmDefaultSource, DMBIN_AUTO);  // 65535 leaves the source
    EXPECT_EQ(m.dmFields & (DM_PAPERSIZE | DM_ORIENTATION), DM_PAPERSIZE | DM_ORIENTATION);
    // 420 mm of A3, now across the page, at 600 dpi is 9921.3 px.
    EXPECT_EQ(PrinterWidth(), 9921);  // A3 landscape at 600 dpi
    // The third argument becomes the paper length and the fourth the width, in tenths of a
    // millimetre: 210.25 mm is 2102.5, rounded to 2103, and 100 mm is 1000.
    SetPrinterCustomPaper(DMBIN_MANUAL, -1, 210.25f, 100.0f);
    m = Mode();
    EXPECT_EQ(m.dmPaperSize, DMPAPER_USER);
    EXPECT_EQ(m.dmPaperLength, 2103);
    EXPECT_EQ(m.dmPaperWidth, 1000);
    EXPECT_EQ(m.dmDefaultSource, DMBIN_MANUAL);
    EXPECT_EQ(m.dmOrientation, 2);  // -1 leaves the orientation
    EXPECT_TRUE(m.dmFields & DM_PAPERLENGTH);
    SetPrinterPaper(DMPAPER_LETTER, DMBIN_UPPER, 1);
    m = Mode();
    // Going back to a standard paper clears the custom length and width flags.
    EXPECT_FALSE(m.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH));
    EXPECT_EQ(PrinterWidth(), 5100);
    EXPECT_EQ(PrinterHeight(), 6600);
    TSize size;
    EXPECT_EQ(GetPaperSize(size), DMPAPER_LETTER);
    EXPECT_EQ(size.cy, 2794);
}

// An open end runs to lastPage, a backwards range yields no pages, and duplicates stay in the
// order written.
TEST(PrintUnits, ParsePageRange) {
    struct Case {
        const char* name;
        WideString text;
        int lastPage;
        WideString expected;  // the pages joined by commas
    };
    const Case cases[] = {
        {"list and range", u"1,3,5-7", 9, u"1,3,5,6,7"},
        {"open end", u"4-", 6, u"4,5,6"},
        {"blanks", u"2 - 4", 9, u"2,3,4"},
        {"backwards range", u"7-5", 9, u""},
        {"empty", u"", 9, u""},
        {"duplicates stay", u"3,1-2,3", 9, u"3,1,2,3"},
    };
    for (const Case& c : cases) {
        TStringList list;
        ParsePageRange(c.text, &list, c.lastPage);
        WideString joined;
        for (int i = 0; i < list.GetCount(); ++i) {
            if (i > 0) joined.push_back(u',');
            joined.append(list.Get(i));
        }
        EXPECT_EQ(joined, c.expected) << c.name;
    }
    TStringList list;
    // A range with no start and a page that is not a number both raise EConvertError rather than
    // being skipped.
    EXPECT_THROW(ParsePageRange(u"-3", &list, 9), EConvertError);
    EXPECT_THROW(ParsePageRange(u"1,x", &list, 9), EConvertError);
}

TEST(PrintUnits, StrToCurrDefault) {
    EXPECT_EQ(StrToCurrDefault(u"12.5", Currency(1)), Currency(12.5));
    // Text that does not parse gives back the default unchanged.
    EXPECT_EQ(StrToCurrDefault(u"abc", Currency(7)), Currency(7));
}

// At 90 degrees width and height swap and the y offset is the text width; at 180 the offsets are
// the height and the width; zero width leaves everything at zero.
TEST(PrintUnits, RotatedTextBounds) {
    struct Case {
        const char* name;
        int width, height;
        double angle;
        int expectWidth, expectHeight, yOffset, xOffset;
    };
    const Case cases[] = {
        {"level", 100, 20, 0, 100, 20, 0, 0},
        {"upright", 100, 20, 90, 20, 100, 100, 0},
        {"upside down", 100, 20, 180, 100, 20, 20, 100},
        {"zero width", 0, 20, 45, 0, 20, 0, 0},
    };
    for (const Case& c : cases) {
        // The offsets start at -1 so that the check shows they are written even when the answer is
        // zero.
        int w = c.width, h = c.height, y = -1, x = -1;
        RotatedTextBounds(w, h, c.angle, y, x);
        EXPECT_EQ(w, c.expectWidth) << c.name;
        EXPECT_EQ(h, c.expectHeight) << c.name;
        EXPECT_EQ(y, c.yOffset) << c.name;
        EXPECT_EQ(x, c.xOffset) << c.name;
    }
}

TEST(PrintUnits, CreateRotatedFont) {
    TFont font;
    font.SetName(u"Default");
    font.SetHeight(-20);
    font.SetStyle(fsBold | fsItalic);
    font.SetPitch(fpFixed);
    HFONT h = CreateRotatedFont(font, 45);
    ASSERT_NE(h, nullptr);
    // Escapement is in tenths of a degree, so 45 gives 450; bold gives weight 700, italic 1, and
    // fixed pitch 1.
    EXPECT_EQ(h->LogFont.lfEscapement, 450);
    EXPECT_EQ(h->LogFont.lfHeight, -20);
    EXPECT_EQ(h->LogFont.lfWeight, 700);
    EXPECT_EQ(h->LogFont.lfItalic, 1);
    EXPECT_EQ(h->LogFont.lfPitchAndFamily, 1);
    // The face name "Default" is stored as the default font's real name.
    EXPECT_EQ(FaceNameOf(h->LogFont), DefaultFontName());
    DeleteObject(h);
}

TEST(PrintUnits, ShrinkFontToWidthAndPrintTextRect) {
    TImageCanvas canvas(200, 40);
    canvas.GetFont()->SetName(u"Arial");
    canvas.GetFont()->SetHeight(-30);
    const WideString text = u"A rather long heading";
    const TRect r{0, 0, 120, 40};
    // This precondition makes sure the shrink has work to do, so the later checks cannot pass
    // trivially.
    ASSERT_GT(canvas.TextWidth(text), r.Width());
    ShrinkFontToWidth(&canvas, text, r);
    EXPECT_LE(canvas.TextWidth(text), r.Width());
    // Heights are negative, so a value above -30 means a smaller font.
    EXPECT_GT(canvas.GetFont()->GetHeight(), -30);
    // Opaque in the brush colour, clipped to the rectangle.
    canvas.GetBrush()->SetColor(clYellow);
    canvas.GetFont()->SetColor(clBlack);
    PrintTextRect(&canvas, TRect{10, 5, 60, 35}, 12, 6, u"WWWWWWWWWW");
    EXPECT_EQ(canvas.GetPixel(10, 5), clYellow);
    // The point (70, 20) lies right of the rectangle, which ends at x 60, so the opaque fill and
    // the ten wide letters must not reach it.
    EXPECT_EQ(canvas.GetPixel(70, 20), clWhite);  // outside the rectangle
}

}  // namespace
}  // namespace kiv
