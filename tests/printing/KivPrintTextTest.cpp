// Print fonts and text boxes: the zoomed font handle, a cell's font with its
// override record on a canvas, and where a text's box lies in a cell.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "grid/KivGrid.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "printing/KivPrint.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// The fixture gives each test the grid from GridTest, a canvas drawing on a 50 x 50 RGB cairo
// image surface, and a print component attached to that grid, so fonts and text extents are
// measured on a real canvas.
class KivPrintTextTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 50, 50);
        paper = std::make_unique<TCanvas>(surface);
        print = std::make_unique<TKivPrint>(nullptr);
        print->SetKivGrid(grid.get());
    }
    // Teardown runs in the reverse order of SetUp: the print component and the canvas go before
    // the surface they were made on is destroyed, and the grid goes last.
    void TearDown() override {
        print.reset();
        paper.reset();
        cairo_surface_destroy(surface);
        GridTest::TearDown();
    }
    TCanvas* canvas() { return paper.get(); }
    cairo_surface_t* surface = nullptr;
    std::unique_ptr<TCanvas> paper;
    std::unique_ptr<TKivPrint> print;
};

// Each case expects the base height times the zoom over 100, so -12 gives -18 at 150% and -9 at
// 75%, while the style, name and character set come through unchanged.
TEST_F(KivPrintTextTest, ZoomFontScalesTheHeightAndKeepsTheRest) {
    TFont font;
    font.SetName(u"Arial");
    font.SetHeight(-12);
    font.SetStyle(fsBold | fsUnderline);
    font.SetCharset(134);
    struct Case {
        const char* name;
        int zoom, height;
    };
    for (const Case& c : {Case{"150%", 150, -18}, Case{"100%", 100, -12}, Case{"75% rounds away", 75, -9}}) {
        SCOPED_TRACE(c.name);
        HFONT handle = TKivPrint::CreateZoomFont(canvas(), &font, c.zoom);
        TFont out;
        out.SetHandle(handle);
        // The handle is deleted once out has taken it, and the checks below read only out.
        DeleteObject(handle);
        EXPECT_EQ(out.GetHeight(), c.height);
        EXPECT_EQ(out.GetStyle(), static_cast<TFontStyles>(fsBold | fsUnderline));
        EXPECT_EQ(out.GetName(), u"Arial");
        EXPECT_EQ(out.GetCharset(), 134);  // scalable fonts keep their character set
    }
}

// The record assigns the size, bold, a false italic and the name but no colour, so each assigned
// field replaces the font's and the colour stays the font's own.
TEST_F(KivPrintTextTest, AssignFontTakesTheAssignedOverridesOnly) {
    TFont font;
    font.SetName(u"Arial");
    font.SetSize(9);
    font.SetStyle(fsItalic);
    font.SetColor(0x0000FF);
    TPrintCellData record;
    record.SetFontSize(12);
    record.SetFontBold(true);
    record.SetFontItalic(false);
    record.SetFontName(u"Courier New");
    print->AssignFont(canvas(), &font, &record);
    const TFont& out = *canvas()->GetFont();
    EXPECT_EQ(out.GetName(), u"Courier New");
    // 12 points are 12 x 96 / 72 = 16 pixels, and the negative sign asks for character height.
    EXPECT_EQ(out.GetHeight(), -16);  // 12 pt at 96 dpi
    // The record's false italic clears the font's fsItalic, and its true bold adds fsBold.
    EXPECT_EQ(out.GetStyle(), static_cast<TFontStyles>(fsBold));
    EXPECT_EQ(out.GetColor(), 0x0000FF);  // colour not assigned: the font's

    // The zoom stays on the component, so the next AssignFont scales by it, and a null record
    // leaves the font's own size and italic style.
    print->SetPrintZoom(150);
    print->AssignFont(canvas(), &font, nullptr);
    EXPECT_EQ(canvas()->GetFont()->GetHeight(), -18);  // 9 pt is 12 pixels, at 150%
    EXPECT_EQ(canvas()->GetFont()->GetStyle(), static_cast<TFontStyles>(fsItalic));
}

// The expected boxes are built from extents measured on the same canvas, so they hold whatever the
// font's metrics are.
TEST_F(KivPrintTextTest, TextBoxesFollowTheAlignments) {
    canvas()->GetFont()->SetName(u"Arial");
    canvas()->GetFont()->SetSize(10);
    const TSize one = canvas()->TextExtent(u"Wide text");
    const TSize two = canvas()->TextExtent(u"ab");
    const TRect cell{10, 20, 210, 120};
    struct Case {
        const char* name;
        WideString text;
        TAlignment horz;
        TVerAlignment vert;
        TRect cellRect;
        TRect expected;
    };
    const int w = one.cx, h = one.cy;
    const Case cases[] = {
        {"top left", u"Wide text", taLeftJustify, vtaTop, cell, {10, 20, 10 + w, 20 + h}},
        {"bottom right", u"Wide text", taRightJustify, vtaBottom, cell, {210 - w, 120 - h, 210, 120}},
        {"centred",
         u"Wide text",
         taCenter,
         vtaCenter,
         cell,
         {10 + (200 - w) / 2, 20 + (100 - h) / 2, 10 + (200 - w) / 2 + w, 20 + (100 - h) / 2 + h}},
        {"two lines stack, widest wins",
         u"Wide text\r\nab",
         taLeftJustify,
         vtaTop,
         cell,
         {10, 20, 10 + std::max(w, two.cx), 20 + h + two.cy}},
        {"oversize centred starts at the edge",
         u"Wide text",
         taCenter,
         vtaCenter,
         TRect{10, 20, 12, 22},
         {10, 20, 10 + w, 20 + h}},
    };
    // GetTextRect replaces r with the box the text takes in the cell, and the last argument is an
    // angle: 0 here, 90 below.
    for (const Case& c : cases) {
        TRect r = c.cellRect;
        TKivPrint::GetTextRect(canvas(), c.text, r, c.horz, c.vert, 0);
        EXPECT_EQ(r, c.expected) << c.name;
    }
    // A quarter turn gives a box h wide and w tall, and EXPECT_NEAR allows one pixel either way.
    TRect turned = cell;
    TKivPrint::GetTextRect(canvas(), u"Wide text", turned, taLeftJustify, vtaTop, 90);
    EXPECT_NEAR(turned.Right - turned.Left, h, 1);  // a quarter turn swaps the sides
    EXPECT_NEAR(turned.Bottom - turned.Top, w, 1);
}

}  // namespace
}  // namespace kiv
