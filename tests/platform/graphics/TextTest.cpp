// Text: the repository's fonts and their metrics, font size rules, text
// placement and clipping, DrawText line breaking and CALCRECT, and rotated
// text.  Exact numbers hold for the bundled Liberation and WenQuanYi fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PixelTestUtil.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"

namespace kiv {
namespace {

using test::MakeCanvas;
using test::PixelAt;

// Bounding box of every pixel that is not the background colour.
TRect InkBounds(TCanvas& canvas, TColor background = clWhite) {
    TRect box{canvas.Width(), canvas.Height(), 0, 0};
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (PixelAt(canvas, x, y) != background) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box.IsEmpty() ? TRect{} : box;
}

void UseFont(TCanvas& canvas, const WideString& name, int height) {
    canvas.GetFont()->SetName(name);
    canvas.GetFont()->SetHeight(height);
}

// ---- Fonts and metrics ----

TEST(TextFonts, TheRepositoryFontConfigurationIsLoaded) {
    const std::string& file = EnsureFontsLoaded();
    ASSERT_FALSE(file.empty());
    EXPECT_NE(file.find("kivfonts.conf"), std::string::npos);
}

TEST(TextFonts, MetricsOfTheBundledFonts) {
    struct Case {
        const char* name;
        WideString face;
        int height;
        int tmHeight, ascent, descent, internalLeading;
        int invoiceWidth;  // TextWidth("Invoice")
    };
    const Case cases[] = {
        {"Arial -12", u"Arial", -12, 14, 11, 3, 2, 38},
        {"Arial -11", u"Arial", -11, 13, 10, 3, 2, 35},
        {"MS Sans Serif -11 (the default font)", u"MS Sans Serif", -11, 13, 10, 3, 2, 35},
        {"Tahoma -11", u"Tahoma", -11, 13, 10, 3, 2, 35},
        {"Arial -16", u"Arial", -16, 19, 15, 4, 3, 51},
        {"Arial cell height 12", u"Arial", 12, 12, 10, 2, 1, 34},
        {"宋体 -12", u"宋体", -12, 15, 12, 3, 3, 39},
        {"Times New Roman -12", u"Times New Roman", -12, 14, 11, 3, 2, 36},
        {"Courier New -12", u"Courier New", -12, 14, 10, 4, 2, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = MakeCanvas(10, 10);
        UseFont(*canvas, c.face, c.height);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(canvas.get(), tm));
        EXPECT_EQ(tm.tmHeight, c.tmHeight);
        EXPECT_EQ(tm.tmAscent, c.ascent);
        EXPECT_EQ(tm.tmDescent, c.descent);
        EXPECT_EQ(tm.tmInternalLeading, c.internalLeading);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);  // every face is scalable
        EXPECT_EQ(canvas->TextHeight(u"Invoice"), c.tmHeight);
        EXPECT_EQ(canvas->TextWidth(u"Invoice"), c.invoiceWidth);
    }
}

TEST(TextFonts, ChineseCharactersAreOneEmWideAndFallBackFromLatinFaces) {
    auto canvas = MakeCanvas(10, 10);
    UseFont(*canvas, u"宋体", -12);
    EXPECT_EQ(canvas->TextWidth(u"发票金额"), 48);
    // A Latin face has no Chinese glyphs; they come from the CJK fallback.
    UseFont(*canvas, u"Arial", -12);
    EXPECT_EQ(canvas->TextWidth(u"发票金额"), 48);
    EXPECT_EQ(canvas->TextWidth(u""), 0);
    EXPECT_EQ(canvas->TextHeight(u""), 14);
}

TEST(TextFonts, WidthsAddUpAndBoldIsWider) {
    auto canvas = MakeCanvas(10, 10);
    UseFont(*canvas, u"Arial", -12);
    const int a = canvas->TextWidth(u"Total"), b = canvas->TextWidth(u" amount");
    EXPECT_NEAR(canvas->TextWidth(u"Total amount"), a + b, 1);
    const int plain = canvas->TextWidth(u"Total amount");
    canvas->GetFont()->SetStyle(fsBold);
    EXPECT_GT(canvas->TextWidth(u"Total amount"), plain);
}

TEST(TextFonts, SizeAndHeightFollowTheLogicalFontRule) {
    TFont font;
    EXPECT_EQ(font.GetName(), u"MS Sans Serif");
    EXPECT_EQ(font.GetHeight(), -11);
    EXPECT_EQ(font.GetSize(), 8);
    EXPECT_EQ(font.GetColor(), clWindowText);
    EXPECT_EQ(font.GetCharset(), DEFAULT_CHARSET);
    font.SetSize(9);
    EXPECT_EQ(font.GetHeight(), -12);
    font.SetHeight(-16);
    EXPECT_EQ(font.GetSize(), 12);
    font.SetHeight(20);  // a cell height gives a negative size, as the framework reports it
    EXPECT_EQ(font.GetSize(), -15);
}

// ---- Placement ----

TEST(TextOutput, TextOutDrawsInsideItsCellAndMovesThePen) {
    auto canvas = MakeCanvas(80, 40);
    UseFont(*canvas, u"Arial", -12);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->TextOut(10, 10, u"Hxg");
    const int w = canvas->TextWidth(u"Hxg");
    const TRect ink = InkBounds(*canvas);
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Right, 10 + w + 1);
    EXPECT_GE(ink.Top, 10);
    EXPECT_LE(ink.Bottom, 10 + 14);
    // "H" reaches from the cap height to the baseline at y + ascent.
    EXPECT_LE(ink.Top, 10 + 3);
    EXPECT_GE(ink.Bottom, 10 + 11 + 2);  // the descender of "g"
    EXPECT_EQ(canvas->GetPenPos(), Point(10 + w, 10));
}

TEST(TextOutput, OpaqueBackgroundFillsTheTextCell) {
    auto canvas = MakeCanvas(80, 40);
    UseFont(*canvas, u"Arial", -12);
    canvas->GetBrush()->SetColor(clYellow);
    canvas->TextOut(5, 5, u"ab");
    const int w = canvas->TextWidth(u"ab");
    EXPECT_EQ(PixelAt(*canvas, 5, 5), clYellow);
    EXPECT_EQ(PixelAt(*canvas, 5 + w - 1, 5 + 13), clYellow);
    EXPECT_EQ(PixelAt(*canvas, 5 + w, 5), clWhite);
    EXPECT_EQ(PixelAt(*canvas, 5, 5 + 14), clWhite);
}

TEST(TextOutput, TextRectClipsToTheRectangleAndFillsIt) {
    auto canvas = MakeCanvas(100, 40);
    UseFont(*canvas, u"Arial", -13);
    canvas->GetBrush()->SetColor(clInfoBk);
    const TRect r = Rect(10, 10, 40, 24);
    canvas->TextRect(r, 12, 11, u"A long text cut at the edge");
    const TRect ink = InkBounds(*canvas);
    EXPECT_EQ(ink, r);  // the fill covers r exactly; no text escapes it
    EXPECT_EQ(PixelAt(*canvas, 10, 10), ColorToRGB(clInfoBk));
}

TEST(TextOutput, BaselineAlignmentPutsTheTextAboveY) {
    auto canvas = MakeCanvas(60, 40);
    UseFont(*canvas, u"Arial", -12);
    canvas->GetBrush()->SetStyle(bsClear);
    SetTextAlign(canvas.get(), TA_BASELINE | TA_LEFT);
    canvas->TextOut(5, 30, u"HH");
    const TRect ink = InkBounds(*canvas);
    EXPECT_EQ(ink.Bottom, 30);  // no descender: the ink ends on the baseline
    EXPECT_LT(ink.Top, 30 - 6);
    // Right alignment ends the text at x.
    auto right = MakeCanvas(60, 40);
    UseFont(*right, u"Arial", -12);
    right->GetBrush()->SetStyle(bsClear);
    SetTextAlign(right.get(), TA_RIGHT | TA_TOP);
    right->TextOut(50, 5, u"HH");
    EXPECT_LE(InkBounds(*right).Right, 50);
    EXPECT_GE(InkBounds(*right).Right, 48);
}

TEST(TextOutput, TextColourAndUnderline) {
    auto canvas = MakeCanvas(60, 30);
    UseFont(*canvas, u"Arial", -12);
    canvas->GetFont()->SetColor(clRed);
    canvas->GetFont()->SetStyle(fsUnderline);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->TextOut(5, 5, u"____");
    bool red = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) red |= PixelAt(*canvas, x, y) == clRed;
    EXPECT_TRUE(red);
    // Underlined text of spaces still shows a line.
    auto spaces = MakeCanvas(60, 30);
    UseFont(*spaces, u"Arial", -12);
    spaces->GetFont()->SetStyle(fsUnderline);
    spaces->GetBrush()->SetStyle(bsClear);
    spaces->TextOut(5, 5, u"      ");
    EXPECT_FALSE(InkBounds(*spaces).IsEmpty());
}

// Text set with explicit advances is underlined along exactly the advances:
// to where the last character's advance ends, however wide or narrow that is.
TEST(TextOutput, AnUnderlineWithExplicitAdvancesRunsToTheirEnd) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<int> dx;
    };
    const Case cases[] = {
        {"a wide last advance", u"ab", {7, 40}},
        {"a narrow last advance", u"WW", {12, 2}},
        {"spaces", u"   ", {5, 5, 30}},
        {"one character", u"i", {25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = MakeCanvas(80, 30);
        UseFont(*canvas, u"Arial", -12);
        canvas->GetFont()->SetStyle(fsUnderline);
        canvas->GetBrush()->SetStyle(bsClear);
        ExtTextOut(canvas.get(), 5, 5, 0, nullptr, c.text.data(), static_cast<int>(c.text.size()),
                   c.dx.data());
        int end = 5;
        for (int d : c.dx) end += d;
        // The underline's row: the lowest row with ink.
        const int row = InkBounds(*canvas).Bottom - 1;
        int right = 0;
        for (int x = 0; x < 80; ++x)
            if (PixelAt(*canvas, x, row) != clWhite) right = x + 1;
        EXPECT_EQ(right, end);
    }
}

// Advances rounded to whole pixels, as a recording played at another size
// gives them, alternate 4 and 6 under letters about 4.9 pixels apart.  The
// word goes down shaped whole and fitted to the room its advances give, its
// letters evenly spaced; placed one by one, the i's stood 4 and 6 apart, a
// small font's letters a space's width apart here and there.
TEST(TextOutput, AWordSetWithRoundedAdvancesKeepsItsLettersEvenlySpaced) {
    auto canvas = MakeCanvas(80, 40);
    UseFont(*canvas, u"Arial", -22);
    canvas->GetBrush()->SetStyle(bsClear);
    const std::u16string text(8, u'i');
    const std::vector<int> dx{4, 6, 4, 6, 4, 6, 4, 6};
    ExtTextOut(canvas.get(), 5, 5, 0, nullptr, text.data(), 8, dx.data());
    // Each stem's ink, weighted by its darkness: where its middle is.
    std::vector<double> middles;
    double weight = 0, moment = 0;
    for (int x = 0; x <= canvas->Width(); ++x) {
        double column = 0;
        for (int y = 0; x < canvas->Width() && y < canvas->Height(); ++y)
            column += 255 - (PixelAt(*canvas, x, y) & 0xFF);
        if (column > 0) {
            weight += column;
            moment += column * x;
        } else if (weight > 0) {
            middles.push_back(moment / weight);
            weight = moment = 0;
        }
    }
    ASSERT_EQ(middles.size(), 8u);
    for (size_t k = 0; k + 1 < middles.size(); ++k) EXPECT_NEAR(middles[k + 1] - middles[k], 5.0, 0.5) << k;
}

TEST(TextOutput, ExtTextOutOpaqueRectangleWithoutText) {
    auto canvas = MakeCanvas(20, 20);
    SetBkColor(canvas.get(), clLime);
    const TRect r = Rect(2, 3, 9, 7);
    ExtTextOut(canvas.get(), 0, 0, ETO_OPAQUE, &r, u"", 0);
    EXPECT_EQ(InkBounds(*canvas), r);
}

TEST(TextOutput, RightToLeftReadingStaysInTheClipRectangle) {
    auto canvas = MakeCanvas(100, 30);
    UseFont(*canvas, u"Arial", -12);
    canvas->SetTextFlags(ETO_RTLREADING);
    canvas->GetBrush()->SetStyle(bsClear);
    const TRect r = Rect(10, 5, 60, 25);
    canvas->TextRect(r, 12, 6, u"abc (1)");
    const TRect ink = InkBounds(*canvas);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Right, 60);
}

// Glyphs sit at their unrounded advances, so a run of one letter shows the
// same spacing everywhere ("rn" must not close up into "m").  Rounding each
// glyph to a whole pixel moves its ink by up to half a pixel; the ink centre
// of every letter must follow the measured advance within a quarter of one.
TEST(TextOutput, GlyphSpacingFollowsTheUnroundedAdvances) {
    struct Case {
        const char* name;
        const char16_t* letter;
        int height;
        bool drawText;
    };
    const Case cases[] = {
        {"n at 9 points, ExtTextOut", u"n", -12, false},
        {"n at 9 points, DrawText", u"n", -12, true},
        {"r at 8 points, ExtTextOut", u"r", -11, false},
        {"o at 8 points, ExtTextOut", u"o", -11, false},
        {"n at 9 points on a 600 dpi page", u"n", -75, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kLetters = 12;
        WideString run, longRun;
        for (int i = 0; i < kLetters; ++i) run += c.letter;
        for (int i = 0; i < 100; ++i) longRun += c.letter;
        auto canvas = MakeCanvas(-16 * c.height, -2 * c.height);
        UseFont(*canvas, u"Arial", c.height);
        canvas->GetBrush()->SetStyle(bsClear);
        const double advance = canvas->TextWidth(longRun) / 100.0;
        constexpr int x0 = 4;
        if (c.drawText) {
            TRect r = Rect(x0, 2, canvas->Width(), canvas->Height());
            DrawText(canvas.get(), run, r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        } else {
            canvas->TextOut(x0, 2, run);
        }
        // The ink of letter i lies within its advance cell [x0 + i * advance,
        // x0 + (i + 1) * advance); columns are weighted by their darkness.
        std::vector<double> weight(static_cast<size_t>(canvas->Width()), 0.0);
        for (int x = 0; x < canvas->Width(); ++x)
            for (int y = 0; y < canvas->Height(); ++y)
                weight[static_cast<size_t>(x)] += 255 - GetGValue(PixelAt(*canvas, x, y));
        std::vector<double> centres;
        for (int i = 0; i < kLetters; ++i) {
            const double from = x0 + i * advance, to = from + advance;
            double sum = 0, moment = 0;
            for (int x = 0; x < canvas->Width(); ++x) {
                const double centre = x + 0.5;
                if (centre < from || centre >= to) continue;
                sum += weight[static_cast<size_t>(x)];
                moment += weight[static_cast<size_t>(x)] * centre;
            }
            ASSERT_GT(sum, 0) << "letter " << i;
            centres.push_back(moment / sum);
        }
        double worst = 0;
        for (int i = 1; i < kLetters; ++i)
            worst = std::max(worst, std::abs(centres[static_cast<size_t>(i)] - centres[0] - i * advance));
        EXPECT_LT(worst, 0.25) << "advance " << advance;
        // Measuring still answers what is drawn: the run's ink ends inside its extent.
        EXPECT_LE(InkBounds(*canvas).Right, x0 + canvas->TextWidth(run) + 1);
    }
    auto word = MakeCanvas(60, 20);
    UseFont(*word, u"Arial", -12);
    word->GetBrush()->SetStyle(bsClear);
    word->TextOut(2, 2, u"returns");
    test::DumpPng(*word, "text-returns-9pt");
}

// Rotated text turns about its reference point: at 90 degrees it runs
// upwards from (x, y) and its cell lies to the right of x.
// The widest line of a text, each line measured alone.  A long text's
// answer is kept; another text of the same length (only its last line
// wider) is measured anew.
TEST(TextOutput, LinesWidthIsTheWidestLineMeasuredAlone) {
    auto canvas = MakeCanvas(20, 20);
    UseFont(*canvas, u"Arial", -12);
    const auto widthOf = [&](const WideString& Line) { return canvas->TextWidth(Line); };
    WideString many;
    for (int i = 0; i < 1000; ++i) many += u"row " + IntToStr(1000 + i) + u"\r\n";
    struct Case {
        const char* name;
        WideString text;
        int expected;
    };
    const Case cases[] = {
        {"no text", u"", 0},
        {"only breaks", u"\r\n\n\r", 0},
        {"one line", u"abc", widthOf(u"abc")},
        {"the widest in the middle", u"ab\r\nWWWW\nx\r", widthOf(u"WWWW")},
        {"the widest last, after an empty line", u"ab\r\n\r\nWWWWW", widthOf(u"WWWWW")},
        {"long", many + u"WWWWWWW", widthOf(u"WWWWWWW")},
        {"long again", many + u"WWWWWWW", widthOf(u"WWWWWWW")},
        {"long, of the same length", many + u"iiiiiii", widthOf(u"row 1000")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetTextLinesWidth(canvas.get(), c.text.c_str(), static_cast<int>(c.text.size())),
                  c.expected)
            << c.name;
    }
    EXPECT_EQ(GetTextLinesWidth(nullptr, u"abc", 3), 0);
}

// Lines wider than pango's 32-bit units of 1/1024 pixel hold in one layout
// (some 180,000 characters of 16 pt bold): measured whole, and drawn where
// they show, from either end, left to right or holding right-to-left words.
TEST(TextOutput, ALineWiderThanOneLayoutMeasuresAndShowsItsEnds) {
    auto canvas = MakeCanvas(300, 40);
    UseFont(*canvas, u"Arial", -21);
    canvas->GetFont()->SetStyle(TFontStyles() << fsBold);
    canvas->GetBrush()->SetStyle(bsClear);
    const double perX = canvas->TextWidth(WideString(64, u'x')) / 64.0;
    const int tail = canvas->TextWidth(u" THE END");
    const WideString xs(3000000, u'x');
    const double xsWidth = perX * 3000000;
    // 20,000 lines holding Hebrew and Arabic words, drawn as one line with
    // their breaks as boxes.
    WideString lines;
    for (int i = 0; i < 20000; ++i)
        lines += u"line " + IntToStr(10000 + i) +
                 (i % 2 ? u" \u05E9\u05DC\u05D5\u05DD" : u" \u0645\u0631\u062D\u0628\u0627") + u"\r\n";
    const double lineWidth = canvas->TextWidth(u"line 10000 \u05E9\u05DC\u05D5\u05DD") * 20000.0;
    struct Case {
        const char* name;
        WideString text;
        double least, most;  // the width
    };
    const Case cases[] = {
        {"left to right", u"START " + xs + u" THE END", xsWidth, xsWidth * 1.001},
        {"a Hebrew word near the start", u"START \u05E9\u05DC\u05D5\u05DD " + xs + u" THE END", xsWidth,
         xsWidth * 1.001},
        {"an Arabic word near the end", u"START " + xs + u" \u0645\u0631\u062D\u0628\u0627 THE END", xsWidth,
         xsWidth * 1.001},
        {"20,000 lines with right-to-left words", lines + u"THE END", lineWidth * 0.8, lineWidth * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = canvas->TextWidth(c.text);
        EXPECT_GE(width, c.least);
        EXPECT_LE(width, c.most);
        // Set from its right end at x = 290, and from its left end where that
        // puts it (a right-aligned cell): " THE END" ends at 290 either way.
        for (const bool fromRight : {true, false}) {
            canvas->GetBrush()->SetColor(clWhite);
            canvas->GetBrush()->SetStyle(bsSolid);
            canvas->FillRect(Rect(0, 0, 300, 40));
            canvas->GetBrush()->SetStyle(bsClear);
            SetTextAlign(canvas.get(), fromRight ? TA_RIGHT : TA_LEFT);
            canvas->TextRect(Rect(0, 0, 300, 40), fromRight ? 290 : 290 - width, 5, c.text);
            SetTextAlign(canvas.get(), TA_LEFT);
            const TRect ink = InkBounds(*canvas);
            EXPECT_GE(ink.Right, 290 - 3) << fromRight;
            EXPECT_LE(ink.Right, 290 + 2) << fromRight;
            // Ink of the tail's letters, not a bar: white between them.
            int dark = 0, light = 0;
            for (int x = 290 - tail; x < 290; ++x) (PixelAt(*canvas, x, 12) == clWhite ? light : dark)++;
            EXPECT_GT(dark, 3) << fromRight;
            EXPECT_GT(light, 3) << fromRight;
            EXPECT_EQ(PixelAt(*canvas, 150, 35), clWhite) << fromRight;
        }
        // DrawText sets it as one line at the right of its rectangle.
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->FillRect(Rect(0, 0, 300, 40));
        canvas->GetBrush()->SetStyle(bsClear);
        TRect r = Rect(0, 5, 290, 40);
        DrawText(canvas.get(), c.text, r, DT_SINGLELINE | DT_RIGHT | DT_NOPREFIX);
        const TRect ink = InkBounds(*canvas);
        EXPECT_GE(ink.Right, 290 - 3);
        EXPECT_LE(ink.Right, 290);
        EXPECT_LE(ink.Left, 1);
        int dark = 0, light = 0;
        for (int x = 290 - tail; x < 290; ++x) (PixelAt(*canvas, x, 12) == clWhite ? light : dark)++;
        EXPECT_GT(dark, 3);
        EXPECT_GT(light, 3);
    }
}

TEST(TextOutput, RotatedTextBounds) {
    struct Case {
        const char* name;
        int escapement;
    };
    const Case cases[] = {
        {"90 degrees", 900}, {"-90 degrees", -900}, {"45 degrees", 450}, {"180 degrees", 1800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = MakeCanvas(120, 120);
        UseFont(*canvas, u"Arial", -14);
        const int w = canvas->TextWidth(u"Rotated");
        const int h = canvas->TextHeight(u"Rotated");
        canvas->GetFont()->SetOrientation(c.escapement);
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->TextOut(60, 60, u"Rotated");
        const TRect ink = InkBounds(*canvas);
        ASSERT_FALSE(ink.IsEmpty());
        switch (c.escapement) {
            case 900:
                EXPECT_GE(ink.Left, 60);
                EXPECT_LE(ink.Right, 60 + h);
                EXPECT_LE(ink.Bottom, 61);
                EXPECT_GE(ink.Top, 60 - w - 1);
                EXPECT_GT(ink.Height(), w - 6);
                break;
            case -900:
                EXPECT_LE(ink.Right, 61);
                EXPECT_GE(ink.Left, 60 - h);
                EXPECT_GE(ink.Top, 60);
                EXPECT_LE(ink.Bottom, 60 + w + 1);
                break;
            case 450:
                EXPECT_GE(ink.Left, 59);
                EXPECT_LE(ink.Bottom, 60 + h);
                EXPECT_LE(ink.Right, 60 + w * 71 / 100 + h + 1);
                EXPECT_LT(ink.Top, 60 - w / 2);
                break;
            case 1800:
                EXPECT_LE(ink.Right, 61);
                EXPECT_GE(ink.Left, 60 - w - 1);
                EXPECT_LE(ink.Bottom, 61);
                EXPECT_GE(ink.Top, 60 - h);
                break;
        }
    }
}

// ---- Line breaking ----

TEST(TextBreaking, BreakTextLinesCases) {
    // Every character is 10 pixels wide.
    const auto width = [](int start, int end) { return (end - start) * 10; };
    struct Case {
        const char* name;
        WideString text;
        unsigned format;
        int maxWidth;
        std::vector<WideString> lines;
    };
    const Case cases[] = {
        {"no wrap keeps the line", u"one two three", 0, 50, {u"one two three"}},
        {"breaks at spaces", u"one two three", DT_WORDBREAK, 70, {u"one two", u"three"}},
        {"trailing spaces do not force a break", u"one two  three", DT_WORDBREAK, 70, {u"one two", u"three"}},
        {"a long word stays whole", u"a abcdefgh b", DT_WORDBREAK, 50, {u"a", u"abcdefgh", u"b"}},
        {"edit controls cut long words",
         u"abcdefgh",
         DT_WORDBREAK | DT_EDITCONTROL,
         30,
         {u"abc", u"def", u"gh"}},
        {"CJK breaks between characters", u"发票金额合计", DT_WORDBREAK, 20, {u"发票", u"金额", u"合计"}},
        {"CJK next to Latin", u"ab发票", DT_WORDBREAK, 30, {u"ab发", u"票"}},
        {"CR LF breaks", u"one\r\ntwo\nthree", 0, 1000, {u"one", u"two", u"three"}},
        {"blank line kept", u"one\n\nthree", 0, 1000, {u"one", u"", u"three"}},
        {"final break adds no line", u"one\n", 0, 1000, {u"one"}},
        {"single line ignores breaks", u"one\ntwo", DT_SINGLELINE | DT_WORDBREAK, 10, {u"one\ntwo"}},
        {"exact fit", u"abc def", DT_WORDBREAK, 70, {u"abc def"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = BreakTextLines(c.text, c.format, c.maxWidth, width);
        std::vector<WideString> got;
        for (const TTextLine& l : lines)
            got.push_back(c.text.substr(static_cast<size_t>(l.Start), static_cast<size_t>(l.End - l.Start)));
        EXPECT_EQ(got, c.lines);
    }
}

// ---- DrawText ----

TEST(TextDrawText, CalcRectHeightsAndWidths) {
    auto canvas = MakeCanvas(10, 10);
    UseFont(*canvas, u"Arial", -12);
    const int lineHeight = 14;
    const int twoWords = canvas->TextWidth(u"one two");
    struct Case {
        const char* name;
        WideString text;
        unsigned format;
        int width;
        int lines;
    };
    const Case cases[] = {
        {"single line", u"one two three", DT_SINGLELINE, 10, 1},
        {"wraps to two lines", u"one two three", DT_WORDBREAK, twoWords, 2},
        {"wraps to three lines", u"one two three", DT_WORDBREAK, twoWords - 1, 3},
        {"long word alone", u"Unbreakable", DT_WORDBREAK, 20, 1},
        {"long word cut for edit controls", u"Unbreakable", DT_WORDBREAK | DT_EDITCONTROL, 20, 4},
        {"chinese wraps by characters", u"发票金额合计", DT_WORDBREAK, 25, 3},
        {"line feeds", u"a\nb\nc", 0, 100, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRect r = Rect(5, 7, 5 + c.width, 8);
        const int height = DrawText(canvas.get(), c.text, r, c.format | DT_CALCRECT);
        EXPECT_EQ(height, c.lines * lineHeight);
        EXPECT_EQ(r.Top, 7);
        EXPECT_EQ(r.Bottom, 7 + c.lines * lineHeight);
        EXPECT_EQ(r.Left, 5);
    }
    // CALCRECT grows a narrow rectangle to the longest line and draws nothing.
    TRect r = Rect(0, 0, 20, 0);
    DrawText(canvas.get(), u"Unbreakable", r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(r.Right, canvas->TextWidth(u"Unbreakable"));
    EXPECT_TRUE(InkBounds(*canvas).IsEmpty());
    // Empty text measures nothing.
    TRect e = Rect(0, 0, 50, 50);
    EXPECT_EQ(DrawText(canvas.get(), u"", e, DT_CALCRECT), 0);
    EXPECT_EQ(e, Rect(0, 0, 0, 0));
}

TEST(TextDrawText, PrefixesTabsAndNoPrefix) {
    auto canvas = MakeCanvas(10, 10);
    UseFont(*canvas, u"Arial", -12);
    TRect r = Rect(0, 0, 500, 0);
    DrawText(canvas.get(), u"&File", r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Right, canvas->TextWidth(u"File"));
    r = Rect(0, 0, 500, 0);
    DrawText(canvas.get(), u"&File", r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(r.Right, canvas->TextWidth(u"&File"));
    r = Rect(0, 0, 500, 0);
    DrawText(canvas.get(), u"a && b", r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Right, canvas->TextWidth(u"a & b"));
    r = Rect(0, 0, 500, 0);
    DrawText(canvas.get(), u"a\tb", r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_EQ(r.Right, canvas->TextWidth(u"a       b"));
}

TEST(TextDrawText, AlignmentInsideTheRectangle) {
    struct Case {
        const char* name;
        unsigned format;
    };
    const Case cases[] = {
        {"left top", DT_LEFT | DT_TOP | DT_SINGLELINE},
        {"right", DT_RIGHT | DT_SINGLELINE},
        {"centre, vertical centre", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {"bottom", DT_BOTTOM | DT_SINGLELINE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = MakeCanvas(120, 60);
        UseFont(*canvas, u"Arial", -12);
        canvas->GetBrush()->SetStyle(bsClear);
        TRect r = Rect(10, 10, 110, 50);
        const int w = canvas->TextWidth(u"HHH");
        const int height = DrawText(canvas.get(), u"HHH", r, c.format);
        const TRect ink = InkBounds(*canvas);
        ASSERT_FALSE(ink.IsEmpty());
        // The ink of "H" spans the cap height: ascent 11 minus about 3 above it.
        if (c.format & DT_RIGHT) {
            EXPECT_GE(ink.Right, 110 - 2);
            EXPECT_LE(ink.Right, 110);
        } else if (c.format & DT_CENTER) {
            EXPECT_NEAR((ink.Left + ink.Right) / 2, 60, 2);
            EXPECT_EQ(height, 13 + 14);  // top offset (40 - 14) / 2 plus one line
            EXPECT_NEAR(ink.Top, 23 + 3, 1);
        } else {
            EXPECT_LE(ink.Left, 12);
            EXPECT_LE(ink.Right, 10 + w + 1);
        }
        if (c.format & DT_BOTTOM) {
            EXPECT_EQ(height, 40);
            EXPECT_EQ(ink.Bottom, 50 - 3);  // baseline of the last line, descent 3 above the bottom
        } else if (!(c.format & DT_VCENTER)) {
            EXPECT_EQ(ink.Bottom, 10 + 11);
            EXPECT_EQ(height, 14);
        }
    }
}

TEST(TextDrawText, ClipsToTheRectangleUnlessNoClip) {
    auto canvas = MakeCanvas(100, 40);
    UseFont(*canvas, u"Arial", -12);
    canvas->GetBrush()->SetStyle(bsClear);
    TRect r = Rect(10, 10, 30, 30);
    DrawText(canvas.get(), u"Overflowing text", r, DT_SINGLELINE);
    EXPECT_LE(InkBounds(*canvas).Right, 30);
    auto noclip = MakeCanvas(100, 40);
    UseFont(*noclip, u"Arial", -12);
    noclip->GetBrush()->SetStyle(bsClear);
    TRect r2 = Rect(10, 10, 30, 30);
    DrawText(noclip.get(), u"Overflowing text", r2, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(InkBounds(*noclip).Right, 40);
}

TEST(TextDrawText, WrappedChineseTextDrawsEveryLine) {
    auto canvas = MakeCanvas(60, 80);
    UseFont(*canvas, u"宋体", -12);
    canvas->GetBrush()->SetStyle(bsClear);
    TRect r = Rect(0, 0, 30, 80);
    const int height = DrawText(canvas.get(), u"发票金额合计", r, DT_WORDBREAK);
    EXPECT_EQ(height, 3 * 15);
    const TRect ink = InkBounds(*canvas);
    EXPECT_GT(ink.Bottom, 2 * 15);
    EXPECT_LE(ink.Bottom, 3 * 15);
    EXPECT_LE(ink.Right, 24 + 1);
}

// A text of many lines measures every line and draws only the ones inside
// its rectangle, each exactly as that line drawn alone: with the rectangle's
// top above the canvas, the lines that fall on it are the ones shown.
TEST(TextDrawText, ManyLinesMeasureWholeAndDrawAsEachLineAlone) {
    const int count = 2000, lineHeight = 14;
    auto lineText = [](int N) { return u"line " + IntToStr(N); };
    WideString text;
    for (int i = 1; i <= count; ++i) text += (i > 1 ? u"\r\n" : u"") + lineText(i);
    const unsigned wrapped = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;

    auto canvas = MakeCanvas(80, 50);
    UseFont(*canvas, u"Arial", -12);
    TRect measured = Rect(0, 0, 80, 0);
    EXPECT_EQ(DrawText(canvas.get(), text, measured, wrapped | DT_CALCRECT), count * lineHeight);
    EXPECT_EQ(measured.Right, canvas->TextWidth(lineText(count)));

    struct Case {
        const char* name;
        int top;        // the rectangle's top
        int firstLine;  // the first line that falls on the canvas
    };
    const Case cases[] = {
        {"from the first line", 0, 1},
        {"scrolled to line 1000", -999 * lineHeight, 1000},
        {"the last lines", -(count - 2) * lineHeight, count - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto whole = MakeCanvas(80, 50);
        UseFont(*whole, u"Arial", -12);
        whole->GetBrush()->SetStyle(bsClear);
        TRect r = Rect(0, c.top, 80, c.top + count * lineHeight);
        DrawText(whole.get(), text, r, wrapped);

        auto alone = MakeCanvas(80, 50);
        UseFont(*alone, u"Arial", -12);
        alone->GetBrush()->SetStyle(bsClear);
        for (int n = c.firstLine, y = c.top + (c.firstLine - 1) * lineHeight; n <= count && y < 50;
             ++n, y += lineHeight) {
            TRect line = Rect(0, y, 80, y + lineHeight);
            DrawText(alone.get(), lineText(n), line, DT_SINGLELINE | DT_NOPREFIX);
        }
        ASSERT_FALSE(InkBounds(*alone).IsEmpty());
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(PixelAt(*whole, x, y), PixelAt(*alone, x, y)) << x << "," << y;
    }
}

// Tabs expand to stops counted from the start of their own line.
TEST(TextDrawText, TabStopsCountFromEachLinesStart) {
    auto canvas = MakeCanvas(10, 10);
    UseFont(*canvas, u"Courier New", -12);
    TRect r = Rect(0, 0, 500, 0);
    DrawText(canvas.get(), u"ab\r\n\tx", r, DT_CALCRECT | DT_EXPANDTABS);
    EXPECT_EQ(r.Right, canvas->TextWidth(u"        x"));
    r = Rect(0, 0, 500, 0);
    DrawText(canvas.get(), u"abc\r\nabcdefghijk\tx", r, DT_CALCRECT | DT_EXPANDTABS);
    EXPECT_EQ(r.Right, canvas->TextWidth(u"abcdefghijk     x"));
}

}  // namespace
}  // namespace kiv
