// Text output and measuring: the bounding box of rotated text, rotated fonts,
// text written on a canvas (left-to-right and right-to-left, clipped and
// filled), measuring, and the buffer and window-text helpers.
#include <gtest/gtest.h>

#include <memory>

#include "model/TextOut.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Window.h"
#include "tests/platform/graphics/PixelTestUtil.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

using test::MakeCanvas;
using test::PixelAt;

// ---- Rotated extents ----

struct ExtentCase {
    const char* name;
    int width, height, angle;
    // The expected values are the bounding box of the turned text and the offset of the text
    // origin inside that box.
    int expectedWidth, expectedHeight, expectedTop, expectedLeft;
};

class RotatedExtentTest : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(RotatedExtentTest, BoundingBoxAndOrigin) {
    const ExtentCase& c = GetParam();
    // -99 marks an output the call never wrote, so every case also shows that top and left are
    // always assigned.
    int width = c.width, height = c.height, top = -99, left = -99;
    // width and height are replaced in place by the size of the turned box.
    CalcRotatedExtent(width, height, c.angle, top, left);
    EXPECT_EQ(width, c.expectedWidth);
    EXPECT_EQ(height, c.expectedHeight);
    EXPECT_EQ(top, c.expectedTop);
    EXPECT_EQ(left, c.expectedLeft);

    // The values-only form answers the same offsets and keeps its inputs.
    int valuesTop = -99, valuesLeft = -99;
    CalcRotatedExtentValues(c.width, c.height, c.angle, valuesTop, valuesLeft);
    EXPECT_EQ(valuesTop, c.expectedTop);
    EXPECT_EQ(valuesLeft, c.expectedLeft);
}

// Each case is named from its name field, so a failure reads as
// Angles/RotatedExtentTest.BoundingBoxAndOrigin/Angle30, and names must stay letters and digits.
// For Angle30 the box spans x 0 to 97 and y -17 to 50, which makes it 97 by 67 with the origin 50
// below the top.
INSTANTIATE_TEST_SUITE_P(Angles, RotatedExtentTest,
                         ::testing::Values(
                             // Unturned: the same box, the origin at its top-left.
                             ExtentCase{"Angle0", 50, 10, 0, 50, 10, 0, 0},
                             // Reading upward: the sides swap and the origin sits at the bottom.
                             ExtentCase{"Angle90", 50, 10, 90, 10, 50, 50, 0},
                             // Upside down: the origin at the bottom-right.
                             ExtentCase{"Angle180", 50, 10, 180, 50, 10, 10, 50},
                             // Reading downward: the origin at the top-right.
                             ExtentCase{"Angle270", 50, 10, 270, 10, 50, 0, 10},
                             // Corners (87, 50), (10, -17) and the far one (97, 33) after rounding.
                             ExtentCase{"Angle30", 100, 20, 30, 97, 67, 50, 0},
                             // An empty text still answers every output (it used to leave Top and
                             // Left as they were).
                             ExtentCase{"EmptyText", 0, 12, 45, 0, 12, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Rotated fonts ----

TEST(CreateRotatedFontTest, CopiesTheFontTurnedByTheAngle) {
    TFont font;
    font.SetName(u"Arial");
    font.SetHeight(-15);
    font.SetStyle(fsBold | fsItalic | fsUnderline);
    font.SetCharset(GB2312_CHARSET);
    font.SetPitch(fpFixed);
    font.SetOrientation(300);  // the copy's turn comes from the angle, not from the font

    // The escapement is the angle in tenths of a degree, so 45 gives 450. Orientation comes out as
    // 0 whatever the source font held, while height, style, charset and pitch are copied.
    HFONT rotated = CreateRotatedFont(&font, 45);
    ASSERT_NE(rotated, nullptr);
    LOGFONT lf;
    ASSERT_TRUE(GetObject(rotated, lf));
    EXPECT_EQ(lf.lfHeight, -15);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfEscapement, 450);
    EXPECT_EQ(lf.lfOrientation, 0);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    EXPECT_EQ(lf.lfCharSet, GB2312_CHARSET);
    EXPECT_EQ(lf.lfPitchAndFamily, FIXED_PITCH);
    EXPECT_EQ(FaceNameOf(lf), u"Arial");
    EXPECT_TRUE(DeleteObject(rotated));  // the caller's to free
}

TEST(CreateRotatedFontTest, DefaultFaceInAnyCaseTakesTheFrameworkFace) {
    // The face name Default is matched without regard to case and replaced by DefaultFontName();
    // fpVariable maps to VARIABLE_PITCH, and no bold gives FW_NORMAL.
    for (const char16_t* name : {u"Default", u"dEFAULT"}) {
        TFont font;
        font.SetName(name);
        font.SetPitch(fpVariable);
        HFONT rotated = CreateRotatedFont(&font, 90);
        LOGFONT lf;
        ASSERT_TRUE(GetObject(rotated, lf));
        EXPECT_EQ(FaceNameOf(lf), DefaultFontName());
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH);
        DeleteObject(rotated);
    }
    // A null font gives a null handle, so there is nothing to delete.
    EXPECT_EQ(CreateRotatedFont(nullptr, 0), nullptr);
}

// ---- Canvas text ----

// The first and last columns in [x0, x1) of row band [y0, y1) holding ink
// (any pixel that is not the background); -1 when none.
struct InkSpan {
    int first = -1;
    int last = -1;
};
// Columns are scanned left to right, and the inner loop stops at a column's first inked pixel
// because one pixel is enough to count it. Only the first and last columns are kept, so gaps
// between letters do not show.
InkSpan InkColumns(TCanvas& canvas, int x0, int x1, int y0, int y1, TColor background = clWhite) {
    InkSpan span;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (PixelAt(canvas, x, y) != background) {
                if (span.first < 0) span.first = x;
                span.last = x;
                break;
            }
    return span;
}

class CanvasTextTest : public ::testing::Test {
protected:
    // Height -16 asks for a 16-pixel character height. The clear brush draws text without painting
    // its background, so ink counts only glyph pixels.
    void SetUp() override {
        canvas = MakeCanvas(200, 40);
        canvas->GetFont()->SetName(u"Arial");
        canvas->GetFont()->SetHeight(-16);
        canvas->GetFont()->SetColor(clBlack);
        canvas->GetBrush()->SetStyle(bsClear);
    }
    std::unique_ptr<TImageCanvas> canvas;
    // Four capital H letters give a wide, solid run of ink whose edges are easy to find.
    const WideString text = u"HHHH";
};

TEST_F(CanvasTextTest, TextOutWritesAtXAndMovesThePen) {
    const int width = CanvasTextWidth(canvas.get(), text);
    // A width above 20 confirms that the font really rendered before any positions are compared.
    ASSERT_GT(width, 20);
    CanvasTextOut(canvas.get(), 30, 5, text);
    const InkSpan ink = InkColumns(*canvas, 0, 200, 0, 40);
    // The first ink may sit up to 3 pixels right of x because of the glyph's side bearing; the pen
    // ends at x + width on the same y.
    EXPECT_GE(ink.first, 30);
    EXPECT_LE(ink.first, 33);
    EXPECT_LT(ink.last, 30 + width);
    EXPECT_EQ(canvas->GetPenPos(), (TPoint{30 + width, 5}));
}

TEST_F(CanvasTextTest, RightToLeftCanvasStartsTheTextItsWidthPlusOneRightOfX) {
    canvas->SetCanvasOrientation(coRightToLeft);
    const int width = CanvasTextWidth(canvas.get(), text);
    CanvasTextOut(canvas.get(), 30, 5, text);
    const InkSpan ink = InkColumns(*canvas, 0, 200, 0, 40);
    // With width 40 and x 30, ink begins between 71 and 74, and the pen ends at 111, one more
    // width to the right.
    EXPECT_GE(ink.first, 30 + width + 1);
    EXPECT_LE(ink.first, 30 + width + 4);
    EXPECT_EQ(canvas->GetPenPos(), (TPoint{30 + width + 1 + width, 5}));
}

TEST_F(CanvasTextTest, TextRectClipsAndFillsOnlyWithASolidBrush) {
    const TRect clip{10, 0, 30, 40};
    CanvasTextRect(canvas.get(), clip, 12, 5, text);
    // The text starts at 12 and is wider than the 20 pixels from 10 to 30, so its tail must be
    // clipped at column 30.
    EXPECT_EQ(InkColumns(*canvas, 30, 200, 0, 40).first, -1) << "text past the rectangle";
    EXPECT_NE(InkColumns(*canvas, 10, 30, 0, 40).first, -1);
    EXPECT_EQ(PixelAt(*canvas, 10, 38), clWhite) << "a clear brush fills nothing";
    EXPECT_EQ(canvas->GetPenPos(), (TPoint{0, 0})) << "TextRect leaves the pen";

    canvas->GetBrush()->SetColor(clYellow);  // solid again
    CanvasTextRect(canvas.get(), TRect{40, 0, 60, 40}, 42, 5, text);
    // A solid brush fills the whole rectangle: the left and top edges are included, and column 60,
    // the right edge, is not.
    EXPECT_EQ(PixelAt(*canvas, 40, 38), clYellow);
    EXPECT_EQ(PixelAt(*canvas, 59, 0), clYellow);
    EXPECT_EQ(PixelAt(*canvas, 60, 38), clWhite);
}

TEST_F(CanvasTextTest, ExtentIsTheDeviceContextMeasure) {
    TSize expected;
    // The reference comes straight from the device-context measure, so extent, width and height
    // must agree with it exactly.
    ASSERT_TRUE(GetTextExtentPoint32(canvas.get(), text.c_str(), static_cast<int>(text.size()), expected));
    TSize size{-1, -1};
    CanvasTextExtent(canvas.get(), text, size);
    EXPECT_EQ(size, expected);
    EXPECT_EQ(CanvasTextWidth(canvas.get(), text), expected.cx);
    EXPECT_EQ(CanvasTextHeight(canvas.get(), text), expected.cy);
    EXPECT_EQ(CanvasTextWidth(canvas.get(), u""), 0);
    // With a null canvas the size must come back as zero rather than keep the earlier measure.
    CanvasTextExtent(nullptr, text, size);
    EXPECT_EQ(size, (TSize{0, 0}));
}

TEST_F(CanvasTextTest, KivDrawTextIsDrawText) {
    const char16_t* zeroTerminated = u"Wide text";
    TRect measured{0, 0, 200, 0};
    // DT_CALCRECT measures without drawing and moves measured.Right to the text's width; a count
    // of -1 means the text runs to its zero terminator.
    const int height = KivDrawText(canvas.get(), zeroTerminated, -1, measured, DT_CALCRECT | DT_SINGLELINE);
    TRect expected{0, 0, 200, 0};
    EXPECT_EQ(height, DrawText(canvas.get(), zeroTerminated, -1, expected, DT_CALCRECT | DT_SINGLELINE));
    EXPECT_EQ(measured, expected);
    EXPECT_GT(measured.Right, 0);
    TRect r{0, 0, 10, 10};
    // A null canvas draws nothing and returns a height of 0.
    EXPECT_EQ(KivDrawText(nullptr, u"x", 1, r, 0), 0);
}

// ---- Buffers and windows ----

TEST(WideStringFromBufferTest, TakesCountCharactersButNeverPastTheZero) {
    struct Case {
        const char* name;
        const char16_t* text;
        int count;
        WideString expected;
    };
    // A count of -1 reads up to the zero, a larger count still stops there, and null text gives an
    // empty string.
    const Case cases[] = {
        {"whole text", u"abc", -1, u"abc"},
        {"first two", u"abc", 2, u"ab"},
        {"count past the end stops at the zero", u"abc", 50, u"abc"},
        {"zero count", u"abc", 0, u""},
        {"null text", nullptr, 5, u""},
    };
    for (const Case& c : cases) {
        // Starting from "old" shows that the result is overwritten in every case, including the
        // empty ones.
        WideString result = u"old";
        WideStringFromBuffer(c.text, c.count, result);
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

class SetWindowTextWideTest : public test::WindowsTest {};

TEST_F(SetWindowTextWideTest, SetsTheWideText) {
    HWND wnd = TopLevel(0, 0, 50, 50);
    // Characters outside Latin-1 check that the text comes back from the window unchanged.
    EXPECT_TRUE(SetWindowTextWide(wnd, u"单元格 A1"));
    EXPECT_EQ(GetWindowText(wnd), u"单元格 A1");
    // A null pointer succeeds and clears the text.
    EXPECT_TRUE(SetWindowTextWide(wnd, nullptr));
    EXPECT_EQ(GetWindowText(wnd), u"");
}

}  // namespace
}  // namespace kiv
