// Cell text on paper, probed on printed pages: the test printer keeps its
// pages as images at 96 and 150 dpi (margins 0, so grid print coordinates
// land at their scaled place), and a PDF printer's file is read back with
// pdftotext where the text itself must be checked.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/ChineseMoney.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "printing/KivPrint.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/printing/PdfReading.h"

namespace kiv {
namespace {

// Text ink: dark and grey.
bool isInk(TColor C) {
    // TColor keeps red in the low byte, so the shifts give red, green and blue. Ink means every
    // channel below 160 and no two neighbouring channels more than 40 apart. Black and 0x808080
    // count as ink. clSilver (192 each), clRed, clGreen and clBlue all fail, so a cell's coloured
    // lines never count as text.
    const int r = C & 0xFF, g = (C >> 8) & 0xFF, b = (C >> 16) & 0xFF;
    return r < 160 && g < 160 && b < 160 && std::abs(r - g) < 40 && std::abs(g - b) < 40;
}
// Strong blue with little red or green; clBlue passes. No colour passes both this and isInk,
// because blue above 150 beside green below 100 breaks the 40 limit.
bool isBlueInk(TColor C) {
    const int r = C & 0xFF, g = (C >> 8) & 0xFF, b = (C >> 16) & 0xFF;
    return b > 150 && r < 100 && g < 100;
}

// Prints a real report for each probe and reads its first page back pixel by pixel. Each grid
// print coordinate reaches the device through dev, using the scale that printAt sets.
class PrintCellTextTest : public test::GridTest<> {
protected:
    PrintCellTextTest() : test::GridTest<>(test::GridHost::TopLevel) {}
    // A 3 x 3 grid with column 0 160 units wide and row 0 40 high. With no centring, no grid lines
    // and zero margins, a print rectangle lands on the page at its own coordinates times scale.
    void SetUp() override {
        GridTest::SetUp();
        print = std::make_unique<TKivPrint>(nullptr);
        grid->SetCols(3);
        grid->SetRows(3);
        grid->SetColWidth(0, 160);
        grid->SetRowHeight(0, 40);
        print->SetKivGrid(grid.get());
        print->SetHorzAutoCenter(false);
        print->SetShowProgress(false);
        print->SetPrintGridLine(false);
        TPageMargins none;
        none.SetLeft(0);
        none.SetTop(0);
        none.SetRight(0);
        none.SetBottom(0);
        print->SetPageMargins(none);
    }
    // The report object, which holds grid.get(), goes first. The printer list set by printAt is
    // then reset before the base teardown, so it does not reach the next test.
    void TearDown() override {
        print.reset();
        Printer()->ResetPrinterList();
        GridTest::TearDown();
    }
    // Prints the report on the test printer at Dpi; the first page is kept.
    void printAt(int Dpi) {
        // Offers one printer only, an image printer at Dpi. Init runs after the list is set, then
        // the whole report prints. scale is Dpi / 96, so 150 gives 1.5625.
        Printer()->SetPrinterList({TPrinterInfo{u"Test", TPrinterKind::pkImages, Dpi, 0, 0}});
        scale = Dpi / 96.0;
        print->Init();
        print->PrintReport();
        ASSERT_FALSE(Printer()->Pages().empty());
        page = Printer()->Pages()[0];
        // Cairo needs a flush before its image data is read directly. Set KIV_DUMP_PAGE to a file
        // name to get the page as a PNG.
        cairo_surface_flush(page);
        if (const char* dump = std::getenv("KIV_DUMP_PAGE")) cairo_surface_write_to_png(page, dump);
    }
    // Positions off the page read as white paper, so a scan that runs past an edge stops there
    // instead of reading outside the buffer.
    TColor pixel(int X, int Y) const {
        const unsigned char* data = cairo_image_surface_get_data(page);
        const int stride = cairo_image_surface_get_stride(page);
        if (X < 0 || Y < 0 || X >= cairo_image_surface_get_width(page) ||
            Y >= cairo_image_surface_get_height(page))
            return clWhite;
        // Rows are stride bytes apart, which can be more than the width times four.
        const auto* p = reinterpret_cast<const uint32_t*>(data + Y * stride) + X;
        const uint32_t v = *p;
        // Cairo's 32-bit pixels hold red in bits 16 to 23 and blue in bits 0 to 7, the reverse of
        // TColor, so the two swap and alpha is dropped: 0xFFFF0000 becomes 0x0000FF, which is
        // clRed.
        return static_cast<TColor>(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
    }
    // A grid print coordinate on the device.
    int dev(int V) const { return static_cast<int>(RoundHalfAway(static_cast<Extended>(V) * scale)); }
    // Each edge is scaled and rounded half away from zero on its own, as dev does. At 150 dpi a
    // left of 1 becomes 2 (1.5625 rounded) and a right of 160 becomes 250.
    TRect devRect(const TRect& R) const {
        return TRect{dev(R.Left), dev(R.Top), dev(R.Right), dev(R.Bottom)};
    }
    // Counts matches over the half-open rectangle: Left and Top are in, Right and Bottom are out.
    int count(const TRect& R, const std::function<bool(TColor)>& Match) const {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                if (Match(pixel(x, y))) ++n;
        return n;
    }
    // The bounding box of ink in R.
    TRect inkBox(const TRect& R, const std::function<bool(TColor)>& Match = isInk) const {
        // The box starts inverted, with Left at R.Right and Right at R.Left, so with no ink it
        // stays empty (Left >= Right), which the tests check before using it. The grown Right and
        // Bottom edges are exclusive.
        TRect box{R.Right, R.Bottom, R.Left, R.Top};
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                if (Match(pixel(x, y))) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box;
    }
    // Runs of columns with ink in R, left to right.
    int inkColumns(const TRect& R) const {
        // A run starts at each x whose column holds ink while the column to its left holds none,
        // so ink, ink, blank, ink gives 2.
        int runs = 0;
        bool in = false;
        for (int x = R.Left; x < R.Right; ++x) {
            bool any = false;
            for (int y = R.Top; y < R.Bottom && !any; ++y) any = isInk(pixel(x, y));
            if (any && !in) ++runs;
            in = any;
        }
        return runs;
    }

    // Created in SetUp for the test grid and released first in TearDown.
    std::unique_ptr<TKivPrint> print;
    // Taken from Printer()->Pages() by the last printAt, so read it only after the print it
    // belongs to.
    cairo_surface_t* page = nullptr;
    // Device pixels per grid print unit, Dpi / 96; it stays 1 until printAt runs.
    double scale = 1;
};

// Each probe that loops over these runs once where scale is 1 and once where it is 1.5625.
const int Dpis[] = {96, 150};

TEST_F(PrintCellTextTest, CurrencyLinesTakeTheirColoursAndDigitsFromTheRight) {
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetValueType(vtCurrency);
    cell->SetShowCurrencyLine(true);
    cell->SetPrintCurrencyLine(true);
    cell->SetText(u"1234.56");
    for (int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        printAt(dpi);
        const TRect pr = cell->GetPrintRect();
        const int right = pr.Right - 1;  // inside the right grid line
        // Probes the line colours five units below the cell's top.
        const int midY = dev(pr.Top + 5);
        // Expected colours at 12, 24 … 84 units left of the right edge. Red at k = 2 sits between
        // the cents and the units, green at k = 5 between the hundreds and the thousands, and
        // silver is everywhere else.
        const TColor expected[] = {clSilver, clRed, clSilver, clSilver, clGreen, clSilver, clSilver};
        for (int k = 1; k <= 7; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(pixel(dev(right - 12 * k), midY), expected[k - 1]);
        }
        // Six digit cells hold ink, the seventh none; no "." and no ",".
        for (int k = 1; k <= 7; ++k) {
            // Digit cell k runs in device pixels from just right of line k to just left of line k
            // - 1, over the whole row height.
            const TRect digitCell{dev(right - 12 * k) + 2, dev(pr.Top), dev(right - 12 * (k - 1)) - 1,
                                  dev(pr.Bottom)};
            // 1234.56 has six digits, so cells 1 to 6 hold ink and cell 7 stays blank: no cell
            // goes to the point or a comma.
            EXPECT_EQ(count(digitCell, isInk) > 0, k <= 6) << "digit cell " << k;
        }
    }
}

TEST_F(PrintCellTextTest, CurrencyWithoutLinesPrintsThePointAndZeroPrintsLinesOnly) {
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetValueType(vtCurrency);
    cell->SetShowCurrencyLine(true);
    cell->SetPrintCurrencyLine(false);
    cell->SetText(u"1234.56");
    TCellInfo* zero = grid->Cells(1, 0);
    zero->SetValueType(vtCurrency);
    zero->SetShowCurrencyLine(true);
    zero->SetPrintCurrencyLine(true);
    zero->SetText(u"0");
    for (int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        printAt(dpi);
        const TRect pr = cell->GetPrintRect();
        // The red line's place when lines print; with lines off, the decimal point is expected
        // there, so ink is sought from one unit left of it to two units right.
        const int boundary = pr.Right - 1 - 24;
        // With PrintCurrencyLine off no line colour appears, even though ShowCurrencyLine is on.
        EXPECT_EQ(count(devRect(pr), [](TColor c) { return c == clSilver || c == clRed || c == clGreen; }),
                  0);
        EXPECT_GT(count(TRect{dev(boundary - 1), dev(pr.Top), dev(boundary + 2), dev(pr.Bottom)}, isInk), 0);
        const TRect zr = zero->GetPrintRect();
        // Zero prints no digits at all, yet its red line is still there.
        EXPECT_EQ(count(devRect(zr), isInk), 0);
        EXPECT_EQ(pixel(dev(zr.Right - 1 - 24), dev(zr.Top + 5)), clRed);
    }
}

TEST_F(PrintCellTextTest, SeparatorAndDiagonalLinesPrintAsThinAsTheFrames) {
    // A small paper keeps a 600-dpi page a few megabytes.
    print->SetPageSize(DMPAPER_USER);
    print->SetPageWidth(80);
    print->SetPageHeight(40);
    print->SetPrintGridLine(true);
    // The framed row goes to paper first, as a title region of its own.
    print->SetTitleRows(1);
    for (int c = 0; c < 3; ++c) {
        TCellInfo* framed = grid->Cells(0, c);
        framed->SetLeftFrame(true);
        framed->SetTopFrame(true);
        framed->SetRightFrame(true);
        framed->SetBottomFrame(true);
    }
    grid->SetRowHeight(1, 40);
    TCellInfo* amount = grid->Cells(1, 0);
    amount->SetValueType(vtCurrency);
    amount->SetShowCurrencyLine(true);
    amount->SetPrintCurrencyLine(true);
    amount->SetText(u"1234.56");
    TCellInfo* diagonal = grid->Cells(1, 1);
    diagonal->SetBiasColor(clBlue);
    diagonal->SetRightText(u"R");
    // At 600 dpi scale is 6.25, so one screen pixel could come out 6 or 7 device pixels wide; the
    // probes below expect 6.
    printAt(600);
    // 80 mm at 600 dpi is about 1890 pixels.
    ASSERT_LT(cairo_image_surface_get_width(page), 2000);  // 80 mm

    // A run of Colour along the row through (X, Y).
    const auto across = [this](int X, int Y, TColor Colour) {
        // Returns zero if the probe misses the colour. Otherwise the run grows both ways over
        // exact matches, and since off-page pixels read white, it ends at the page edge for any
        // non-white colour.
        if (pixel(X, Y) != Colour) return 0;
        int left = X, right = X;
        while (pixel(left - 1, Y) == Colour) --left;
        while (pixel(right + 1, Y) == Colour) ++right;
        return right - left + 1;
    };
    // 6.25 truncated gives 6.
    const int thin = static_cast<int>(600 / 96.0);  // one screen pixel, scaled once
    const TRect frame = grid->Cells(0, 1)->GetPrintRect();
    // The left frame of the framed title cell, crossed ten units below its top.
    EXPECT_EQ(across(dev(frame.Left), dev(frame.Top + 10), clBlack), thin);
    const TRect pr = amount->GetPrintRect();
    // Crosses the amount cell's vertical digit lines four units below its top: silver at 12 units,
    // red at 24 and green at 60, matching the image-page currency probes.
    const int right = pr.Right - 1, y = dev(pr.Top + 4);
    EXPECT_EQ(across(dev(right - 12), y, clSilver), thin);
    EXPECT_EQ(across(dev(right - 24), y, clRed), thin);
    EXPECT_EQ(across(dev(right - 60), y, clGreen), thin);
    // The diagonal: its ink over its length.
    const TRect d = devRect(diagonal->GetPrintRect());
    // A line of width w and length L covers about w times L pixels, so the exact-clBlue count must
    // fall between (thin - 1) and (thin + 2) times the diagonal of the cell.
    const double length = std::hypot(d.Right - d.Left, d.Bottom - d.Top);
    const int blue = count(d, [](TColor c) { return c == clBlue; });
    EXPECT_GE(blue, (thin - 1) * length);
    EXPECT_LE(blue, (thin + 2) * length);
}

TEST_F(PrintCellTextTest, AnEmptyPositionOfACurrencyLineColumnPrintsItsLines) {
    TKivColumn* column = grid->GetColumns(1);
    column->SetValueType(vtCurrency);
    column->SetShowCurrencyLine(true);
    column->SetPrintCurrencyLine(true);
    for (int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        printAt(dpi);
        // Only the column is set up here, no cell object, so the rectangle comes from the grid by
        // position.
        const TRect pr = grid->GetCellPrintRect(0, 1);
        // The same red and silver places as a cell with text: 24 and 12 units left of the right
        // edge.
        EXPECT_EQ(pixel(dev(pr.Right - 1 - 24), dev(pr.Top + 5)), clRed);
        EXPECT_EQ(pixel(dev(pr.Right - 1 - 12), dev(pr.Top + 5)), clSilver);
    }
}

TEST_F(PrintCellTextTest, ARightTextUnderADownLineSitsTopRight) {
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetRightText(u"RT");
    cell->SetBiasDirection(bdDown);
    cell->SetBiasColor(clRed);
    for (int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        printAt(dpi);
        const TRect r = devRect(cell->GetPrintRect());
        const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
        // The red line fails isInk, so the box holds the right text alone, and it must end within
        // six grid units of the right edge.
        const TRect ink = inkBox(r);
        ASSERT_LT(ink.Left, ink.Right);
        EXPECT_GT(ink.Left, midX);  // top right only
        EXPECT_LT(ink.Bottom, midY);
        EXPECT_LE(r.Right - ink.Right, dev(6));  // against the right margin
        // The line runs through the cell from top left to bottom right.
        EXPECT_GT(count(TRect{r.Left, r.Top, midX, midY}, [](TColor c) { return c == clRed; }), 0);
        EXPECT_GT(count(TRect{midX, midY, r.Right, r.Bottom}, [](TColor c) { return c == clRed; }), 0);
    }
}

TEST_F(PrintCellTextTest, HyperlinksAreBlueOnlyOnColourReports) {
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetCellType(ctHyperLink);
    cell->SetText(u"www.example.com");
    for (bool colour : {true, false}) {
        SCOPED_TRACE(colour);
        // Each pass prints anew at 96 dpi, because printAt runs Init and the report again after
        // the colour setting changes.
        print->SetColorPrinter(colour);
        printAt(96);
        const TRect r = devRect(cell->GetPrintRect());
        // Colour paper must show blue ink and nothing that passes isInk; monochrome paper must
        // show dark ink and no blue. The two kinds are disjoint.
        EXPECT_EQ(count(r, isBlueInk) > 0, colour);
        EXPECT_EQ(count(r, isInk) > 0, !colour);
    }
}

TEST_F(PrintCellTextTest, TurnedTextStandsUpAndAFullTurnPrintsFlat) {
    // 120 units high, so text turned to 90 degrees has room to stand.
    grid->SetRowHeight(0, 120);
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetText(u"Turned text");
    cell->SetAlignment(taCenter);
    for (int angle : {90, 360}) {
        SCOPED_TRACE(angle);
        cell->SetFontAngle(angle);
        printAt(150);
        const TRect ink = inkBox(devRect(cell->GetPrintRect()));
        ASSERT_LT(ink.Left, ink.Right);
        // Upright means the ink box is taller than wide; 360 degrees must come out as flat as no
        // turn.
        const bool upright = ink.Bottom - ink.Top > ink.Right - ink.Left;
        EXPECT_EQ(upright, angle == 90);
    }
}

TEST_F(PrintCellTextTest, VerticalTextWrapsIntoColumnsOnlyWhenTooTall) {
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetVerticalText(true);
    cell->SetText(u"ABCDEFGH");
    for (int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        // The height is set again each pass, because the 60 from the pass before would otherwise
        // remain.
        grid->SetRowHeight(0, 200);
        printAt(dpi);
        EXPECT_EQ(inkColumns(devRect(cell->GetPrintRect())), 1);
        grid->SetRowHeight(0, 60);
        printAt(dpi);
        EXPECT_GE(inkColumns(devRect(cell->GetPrintRect())), 2);
    }
}

TEST_F(PrintCellTextTest, BracketsInVerticalTextLieOnTheirSide) {
    grid->SetRowHeight(0, 200);
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetVerticalText(true);
    cell->GetFont()->SetSize(20);
    for (int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        for (const WideString& text : {WideString(u"("), WideString(u"l")}) {
            cell->SetText(text);
            printAt(dpi);
            const TRect ink = inkBox(devRect(cell->GetPrintRect()));
            ASSERT_LT(ink.Left, ink.Right);
            // A bracket lying on its side is wider than tall, while an l keeps its upright box, so
            // only the bracket is turned.
            EXPECT_EQ(ink.Right - ink.Left > ink.Bottom - ink.Top, text == u"(");
        }
    }
}

TEST_F(PrintCellTextTest, RichTextPrintsAtEveryZoom) {
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetCellType(ctRichEdit);
    // Colour table entry 1 is pure blue, and \cf1 applies it to the second word; the test needs
    // both dark and blue ink in the cell.
    cell->SetRichText(u"{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue255;}\\fs20 plain {\\cf1 blue}}");
    for (int zoom : {100, 150}) {
        SCOPED_TRACE(zoom);
        // The zoom is set before printAt, so each report prints at the new zoom.
        print->SetPrintZoom(zoom);
        printAt(96);
        const TRect r = devRect(cell->GetPrintRect());
        EXPECT_GT(count(r, isInk), 0);
        EXPECT_GT(count(r, isBlueInk), 0);
    }
}

TEST_F(PrintCellTextTest, WrappedTextSitsFlushWithTheBottomForBottomAlignment) {
    grid->SetRowHeight(0, 120);
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetWordWrap(true);
    cell->SetText(u"several words that wrap over more than one line here");
    for (int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        // Set on each pass, because the later steps change the alignment and the wrap.
        cell->SetVerAlignment(vtaBottom);
        printAt(dpi);
        const TRect r = devRect(cell->GetPrintRect());
        TRect ink = inkBox(r);
        ASSERT_LT(ink.Top, ink.Bottom);
        // With bottom alignment the ink must begin below the cell's middle and end within eight
        // units of its bottom.
        EXPECT_GT(ink.Top, (r.Top + r.Bottom) / 2);
        EXPECT_LE(r.Bottom - ink.Bottom, dev(8));
        cell->SetVerAlignment(vtaTop);
        printAt(dpi);
        // r is reused, since the grid layout does not change between these prints.
        ink = inkBox(r);
        EXPECT_LT(ink.Bottom, (r.Top + r.Bottom) / 2);
        // Neither AutoHeight nor WordWrap: one clipped line instead.
        cell->SetWordWrap(false);
        printAt(dpi);
        ink = inkBox(r);
        // A single line is expected to stay under 20 units tall.
        EXPECT_LT(ink.Bottom - ink.Top, dev(20));
        // Restored so that the next resolution starts with wrapping on.
        cell->SetWordWrap(true);
    }
}

TEST_F(PrintCellTextTest, ColumnTitlesWithoutColourHaveNoFillAndBlackLines) {
    grid->GetColumns(0)->GetTitle()->SetCaption(u"Amount");
    grid->GetColumns(0)->GetTitle()->SetColor(clYellow);
    // Drawn straight onto a bitmap: the probes read bitmap pixels at grid print coordinates, with
    // no device scale.
    TBitmap bitmap(300, 60);
    for (bool colour : {true, false}) {
        SCOPED_TRACE(colour);
        print->SetColorPrinter(colour);
        bitmap.Canvas()->GetBrush()->SetColor(clWhite);
        bitmap.Canvas()->FillRect(TRect{0, 0, 300, 60});
        print->DrawColumnTitles(bitmap.Canvas(), TRect{0, 0, 300, 40}, 0, 300);
        TCanvas* c = bitmap.Canvas();
        const int right = grid->GetCellPrintRect(0, 0).Right;
        // Three units below the top, in the middle of column 0's title: the title colour on colour
        // paper, white paper without it.
        EXPECT_EQ(c->GetPixel(right / 2, 3), colour ? clYellow : clWhite);
        // Checks both side lines of the title box, at x 0 and at column 0's right edge.
        EXPECT_EQ(c->GetPixel(0, 10), colour ? grid->GetTitleLineColor() : clBlack);
        EXPECT_EQ(c->GetPixel(right, 10), colour ? grid->GetTitleLineColor() : clBlack);
        // The caption is written (grey ink over white without colour) and
        // nothing inside the box has a colour of its own then.
        bool ink = false, coloured = false;
        for (int y = 1; y < grid->GetTitleHeight(); ++y)
            for (int x = 1; x < right; ++x) {
                const TColor p = c->GetPixel(x, y);
                ink = ink || isInk(p);
                const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
                // Coloured means the channels spread by more than 40, as clYellow (0x00FFFF) does
                // and grey ink never does.
                coloured = coloured || std::max({r, g, b}) - std::min({r, g, b}) > 40;
            }
        // Ink is required only without colour, where the caption prints dark or grey over white.
        if (!colour) {
            EXPECT_TRUE(ink);
        }
        EXPECT_EQ(coloured, colour);
    }
}

TEST_F(PrintCellTextTest, RadioItemsThatDoNotFitContinueInASecondColumn) {
    TKivStrings items;
    items.Add(u"First");
    items.Add(u"Second");
    items.Add(u"Third");
    TBitmap bitmap(400, 100);
    TCanvas* c = bitmap.Canvas();
    const auto draw = [&](const TRect& R) {
        c->GetBrush()->SetColor(clWhite);
        c->FillRect(TRect{0, 0, 400, 100});
        // Item index 1 with both scales 1, so R is in bitmap pixels.
        print->DrawRadioButton(c, R, &items, 1, 1.0, 1.0);
    };
    // Any non-white pixel in the 12 x 12 square at (X, Y) counts as a radio glyph.
    const auto glyphAt = [&](int X, int Y) {
        for (int y = Y; y < Y + 12; ++y)
            for (int x = X; x < X + 12; ++x)
                if (c->GetPixel(x, y) != clWhite) return true;
        return false;
    };
    draw(TRect{0, 0, 400, 100});  // all on one line
    EXPECT_TRUE(glyphAt(0, 0));
    EXPECT_FALSE(glyphAt(0, 20));
    // Rows are expected one text height plus 3 pixels apart.
    const int h = c->TextHeight(u"Wg");
    // 120 wide with room for only two rows, so the third item must go to a second column.
    draw(TRect{0, 0, 120, 2 * h + 6});  // two rows, then a second column
    EXPECT_TRUE(glyphAt(0, 0));
    EXPECT_TRUE(glyphAt(0, h + 3));
    // The second column is expected 18 pixels plus the wider of the first column's two captions to
    // the right.
    const int second = 18 + std::max(c->TextWidth(u"First"), c->TextWidth(u"Second"));
    EXPECT_TRUE(glyphAt(second, 0));
    EXPECT_FALSE(glyphAt(second, h + 3));
}

// ---- Texts read back from a PDF ----

TEST_F(PrintCellTextTest, PrintedTextsReadBackFromThePdf) {
    grid->SetRows(12);
    grid->SetCurrencySymbol(u"$");
    int row = 0;
    // Each call takes the next row. Shape sets the type and format before SetText, so the text
    // arrives under them.
    const auto put = [&](const WideString& Text, const std::function<void(TCellInfo*)>& Shape) {
        TCellInfo* cell = grid->Cells(row++, 0);
        Shape(cell);
        cell->SetText(Text);
        return cell;
    };
    // Two formula cells showing 3.14159, one with 2 digits and one with 0; the expected lines are
    // 3.14, and 3. with its point kept.
    for (int digits : {2, 0}) {
        TCellInfo* f = put(u"=3.14159", [&](TCellInfo* c) { c->SetDigits(digits); });
        // The result is given directly instead of being computed from the formula text.
        f->SetFormulaValue(Variant(3.14159L));
        f->SetNumber(true);
    }
    put(u"1234.5", [](TCellInfo* c) {
        c->SetValueType(vtCurrency);
        c->SetShowCurrencyLine(false);
        c->SetThousandSeparators(true);
    });
    // An empty currency cell, whose row must not print the symbol alone.
    put(u"", [](TCellInfo* c) {
        c->SetValueType(vtCurrency);
        c->SetShowCurrencyLine(false);
    });
    put(u"305", [](TCellInfo* c) { c->SetValueType(vtChineseShortCurr); });
    put(u"2011-05-02", [](TCellInfo* c) { c->SetValueType(vtChineseDate); });
    put(u"secret", [](TCellInfo* c) { c->SetPasswordChar('*'); });
    put(u"305", [](TCellInfo* c) {
        c->SetValueType(vtChineseCurrency);
        c->SetPrintCurrencyLine(true);
    });
    // Thousand separators are on, yet the expected line is -1234 with no comma.
    put(u"-1234", [](TCellInfo* c) {
        c->SetValueType(vtNegInt);
        c->SetThousandSeparators(true);
    });

    // A PDF printer at 600 dpi writes to a file in the temp directory, which is read back as text
    // and then removed.
    Printer()->SetPrinterList({TPrinterInfo{u"Pdf", TPrinterKind::pkPdf, 600, 0, 0}});
    const std::string file = (std::filesystem::temp_directory_path() / "kiv_print_cell_text.pdf").string();
    Printer()->SetFileName(WideString(file.begin(), file.end()));
    print->PrintReport();
    std::string text = test::pdfToolOutput("pdftotext -layout '" + file + "' -");
    std::filesystem::remove(file);
    // Spaces are dropped, so the layout's column padding does not matter.
    std::string squeezed;
    for (char ch : text)
        if (ch != ' ') squeezed.push_back(ch);
    const auto line = [&](const std::string& Expected) {
        // The leading newline lets the first line match too, and the newline after Expected
        // demands the whole line.
        return ("\n" + squeezed).find("\n" + Expected + "\n") != std::string::npos;
    };
    EXPECT_TRUE(line("3.14")) << text;
    EXPECT_TRUE(line("3.")) << text;
    EXPECT_TRUE(line("$1,234.50")) << text;
    // Built with the same ChineseMoney conversion instead of a literal.
    EXPECT_TRUE(line(Utf16ToUtf8(ChineseMoney(StrToCurr(u"305"))))) << text;
    EXPECT_TRUE(line("二○一一年五月二日")) << text;
    EXPECT_TRUE(line("******")) << text;
    EXPECT_TRUE(line("$叁零伍零零")) << text;  // the symbol in a digit cell of its own
    EXPECT_TRUE(line("-1234")) << text;
    EXPECT_EQ(squeezed.find("$\n"), std::string::npos) << "an empty currency cell prints no symbol";
}

// Numeric results that need an exponent print it whole: the cut to the
// cell's digits stops before the exponent, plain and wrapped.
TEST_F(PrintCellTextTest, ExponentsOfNumericResultsPrintWhole) {
    struct Case {
        const char* name;
        long double value;
        const char* printed;
    };
    const Case cases[] = {
        {"small quotient", 1.5e-10L, "1.5E-10"},
        {"small quotient cut", 1.234e-10L, "1.23E-10"},
        {"power", 1.0715086071862673e301L, "1.07E301"},
        {"negative", -7.777e300L, "-7.77E300"},
        {"eighteen digits", 123456789012345678.0L, "1.23E17"},
    };
    const int count = static_cast<int>(std::size(cases));
    grid->SetRows(2 * count);
    grid->SetColWidth(0, 200);
    // Twice as many rows: the first half plain, the second half the same values with word wrap.
    for (int row = 0; row < 2 * count; ++row) {
        TCellInfo* cell = grid->Cells(row, 0);
        cell->SetText(u"=0");
        cell->SetDigits(2);
        cell->SetWordWrap(row >= count);
        // Row and row + count share a case.
        cell->SetFormulaValue(Variant(cases[row % count].value));
        cell->SetNumber(true);
    }
    Printer()->SetPrinterList({TPrinterInfo{u"Pdf", TPrinterKind::pkPdf, 600, 0, 0}});
    const std::string file = (std::filesystem::temp_directory_path() / "kiv_print_exponents.pdf").string();
    Printer()->SetFileName(WideString(file.begin(), file.end()));
    print->PrintReport();
    const std::string text = test::pdfToolOutput("pdftotext -layout '" + file + "' -");
    std::filesystem::remove(file);
    // Starts with a newline so the first line can match; form feeds between pages are dropped as
    // well.
    std::string squeezed = "\n";
    for (char ch : text)
        if (ch != ' ' && ch != '\f') squeezed.push_back(ch);
    for (int row = 0; row < 2 * count; ++row) {
        const Case& c = cases[row % count];
        SCOPED_TRACE(std::string(c.name) + (row >= count ? ", wrapped" : ""));
        // The display text must already be the whole string before the PDF is checked: 1.234e-10
        // at 2 digits gives 1.23E-10, with the mantissa cut and the exponent whole.
        EXPECT_EQ(Utf16ToUtf8(grid->CellDisplayText(row, 0)), c.printed);
    }
    for (const Case& c : cases) {
        // Each value prints twice, plain and wrapped, on lines of its own.
        const std::string line = "\n" + std::string(c.printed) + "\n";
        // A second find after the first hit proves the string appears at least twice.
        const size_t first = squeezed.find(line);
        ASSERT_NE(first, std::string::npos) << c.name << "\n" << text;
        EXPECT_NE(squeezed.find(line, first + 1), std::string::npos) << c.name << "\n" << text;
    }
}

// Whole-number cells grouped by thousands print a result that needs an
// exponent with it, as float cells do; an ordinary result prints without
// decimals as before.
TEST_F(PrintCellTextTest, WholeNumberCellsPrintTheExponentOfResults) {
    struct Case {
        const char* name;
        TValueType type;
        long double value;
        const char* printed;
    };
    // Integer cells round to whole numbers with separators (1234.996 gives 1,235 and 0.4 gives 0)
    // unless the result needs an exponent. Float cells keep 2 digits, so 0.4 gives 0.40.
    const Case cases[] = {
        {"integer power", vtInteger, 1.0715086071862673e301L, "1.07E301"},
        {"integer small quotient", vtInteger, 1.5e-10L, "1.5E-10"},
        {"integer negative", vtInteger, -1.1805916207174113e21L, "-1.18E21"},
        {"integer rounded", vtInteger, 1234.996L, "1,235"},
        {"integer fraction", vtInteger, 0.4L, "0"},
        {"float power", vtFloat, 1.0715086071862673e301L, "1.07E301"},
        {"float fraction", vtFloat, 0.4L, "0.40"},
    };
    const int count = static_cast<int>(std::size(cases));
    grid->SetRows(count);
    grid->SetColWidth(0, 200);
    for (int row = 0; row < count; ++row) {
        TCellInfo* cell = grid->Cells(row, 0);
        cell->SetValueType(cases[row].type);
        cell->SetThousandSeparators(true);
        cell->SetText(u"=0");
        cell->SetDigits(2);
        cell->SetFormulaValue(Variant(cases[row].value));
        cell->SetNumber(true);
    }
    Printer()->SetPrinterList({TPrinterInfo{u"Pdf", TPrinterKind::pkPdf, 600, 0, 0}});
    const std::string file =
        (std::filesystem::temp_directory_path() / "kiv_print_whole_numbers.pdf").string();
    Printer()->SetFileName(WideString(file.begin(), file.end()));
    print->PrintReport();
    const std::string text = test::pdfToolOutput("pdftotext -layout '" + file + "' -");
    std::filesystem::remove(file);
    std::string squeezed = "\n";
    for (char ch : text)
        if (ch != ' ' && ch != '\f') squeezed.push_back(ch);
    for (int row = 0; row < count; ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToUtf8(grid->CellDisplayText(row, 0)), c.printed);
        // Each printed string must stand on a line of its own.
        EXPECT_NE(squeezed.find("\n" + std::string(c.printed) + "\n"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace kiv
