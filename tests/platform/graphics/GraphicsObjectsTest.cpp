// Pens, brushes and fonts: change notification, Assign, the logical records
// they hand to a canvas, and the handle functions.
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kiv {
namespace {

TEST(GraphicsObjects, OnChangeFiresOncePerRealChange) {
    TPen pen;
    int changes = 0;
    pen.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &pen);
        ++changes;
    };
    pen.SetColor(clRed);
    pen.SetColor(clRed);  // no change
    pen.SetWidth(3);
    pen.SetWidth(-1);  // refused
    pen.SetStyle(psDot);
    pen.SetMode(pmXor);
    // The four changes are the first red, width 3, the dot style and xor mode; the repeated red
    // and the negative width leave the count and the width of 3 as they were.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(pen.GetWidth(), 3);

    TFont font;
    int fontChanges = 0;
    font.OnChange = [&](TObject*) { ++fontChanges; };
    font.SetName(u"");  // ignored
    font.SetName(u"Arial");
    font.SetSize(12);
    font.SetStyle(fsBold | fsItalic);
    font.SetColor(clRed);
    // The four changes are name, size, style and colour; the empty name leaves the font as it was.
    EXPECT_EQ(fontChanges, 4);
}

TEST(GraphicsObjects, AssignCopiesEveryPropertyAndNotifies) {
    TPen a, b;
    a.SetColor(clBlue);
    a.SetWidth(2);
    a.SetStyle(psDash);
    a.SetMode(pmNotXor);
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    b.Assign(a);
    EXPECT_EQ(b.GetColor(), clBlue);
    EXPECT_EQ(b.GetWidth(), 2);
    EXPECT_EQ(b.GetStyle(), psDash);
    EXPECT_EQ(b.GetMode(), pmNotXor);
    // Assign copies four changed properties yet fires OnChange just once, not once for each
    // property.
    EXPECT_EQ(changes, 1);

    TBrush x, y;
    x.SetColor(clYellow);
    x.SetStyle(bsDiagCross);
    y.Assign(x);
    EXPECT_EQ(y.GetColor(), clYellow);
    EXPECT_EQ(y.GetStyle(), bsDiagCross);

    TFont f, g;
    f.SetName(u"宋体");
    f.SetHeight(-12);
    f.SetStyle(fsUnderline);
    f.SetCharset(GB2312_CHARSET);
    f.SetColor(clRed);
    f.SetPitch(fpFixed);
    f.SetOrientation(450);
    // Assign carries charset, pitch and orientation along with name, height, style and colour, so
    // a copy keeps a Chinese charset and a 45-degree slant.
    g.Assign(f);
    EXPECT_EQ(g.GetName(), u"宋体");
    EXPECT_EQ(g.GetHeight(), -12);
    EXPECT_EQ(g.GetStyle(), static_cast<TFontStyles>(fsUnderline));
    EXPECT_EQ(g.GetCharset(), GB2312_CHARSET);
    EXPECT_EQ(g.GetColor(), clRed);
    EXPECT_EQ(g.GetPitch(), fpFixed);
    EXPECT_EQ(g.GetOrientation(), 450);
}

TEST(GraphicsObjects, FontsAssignAsPersistentObjects) {
    // Through the persistent base a font copies another font and refuses
    // what it cannot take, naming both classes.
    TFont f, g;
    f.SetName(u"Arial");
    f.SetStyle(fsBold);
    const TPersistent* source = &f;
    // Passing a const TPersistent pointer picks the persistent-base overload of Assign, which must
    // then find that the source is a font.
    g.Assign(source);
    EXPECT_EQ(g.GetName(), u"Arial");
    EXPECT_EQ(g.GetStyle(), static_cast<TFontStyles>(fsBold));
    TPen pen;
    try {
        // The message names the source class first and the receiving class second.
        g.Assign(static_cast<const TPersistent*>(&pen));
        FAIL() << "a pen is not a font";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a TPen to a TFont");
    }
}

TEST(GraphicsObjects, AssignBetweenResolutionsKeepsThePointSize) {
    TFont screen, printer;
    printer.SetPixelsPerInch(600);
    screen.SetSize(9);  // -12 at 96 dpi
    // Assign keeps the point size and works the height out again from the receiver's resolution: 9
    // pt at 600 dpi is 9 * 600 / 72 = 75 pixels, held as -75.
    printer.Assign(screen);
    EXPECT_EQ(printer.GetSize(), 9);
    EXPECT_EQ(printer.GetHeight(), -75);
}

TEST(GraphicsObjects, ColouringAClearBrushMakesItSolid) {
    TBrush brush;
    brush.SetStyle(bsClear);
    // A colour set on a clear brush would not show, so the brush turns solid to show it.
    brush.SetColor(clRed);
    EXPECT_EQ(brush.GetStyle(), bsSolid);
    EXPECT_EQ(brush.LogBrush().Style, BS_SOLID);
    brush.SetStyle(bsBDiagonal);
    // Hatch styles become BS_HATCHED, with the matching HS_ value in Hatch.
    EXPECT_EQ(brush.LogBrush().Style, BS_HATCHED);
    EXPECT_EQ(brush.LogBrush().Hatch, HS_BDIAGONAL);
}

TEST(GraphicsObjects, LogicalRecords) {
    TPen pen;
    // A pen of the default width is cosmetic; from width 3 on, the record is geometric.
    EXPECT_FALSE(pen.LogPen().Geometric());
    pen.SetWidth(3);
    EXPECT_TRUE(pen.LogPen().Geometric());
    pen.SetStyle(psClear);
    EXPECT_EQ(pen.LogPen().LineStyle(), PS_NULL);
    EXPECT_EQ(PenModeToRop2(pmXor), R2_XORPEN);
    EXPECT_EQ(PenModeToRop2(pmCopy), R2_COPYPEN);
    EXPECT_EQ(PenModeToRop2(pmNot), R2_NOT);

    TFont font;
    font.SetName(u"DEFAULT");
    font.SetStyle(fsBold | fsStrikeOut);
    font.SetOrientation(900);
    const LOGFONT lf = font.GetLogFont();
    EXPECT_EQ(FaceNameOf(lf), u"MS Sans Serif");  // "Default" in any case
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    EXPECT_EQ(lf.lfItalic, 0);
    // The orientation goes into lfEscapement unchanged, 900 tenths of a degree, and the default
    // height gives an lfHeight of -11.
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfHeight, -11);
}

TEST(GraphicsObjects, FontHandleRoundTrip) {
    LOGFONT lf;
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH;
    SetFaceName(lf, u"黑体");
    HFONT handle = CreateFontIndirect(lf);
    TFont font;
    font.SetHandle(handle);
    // The values read back below are asked for only after the given handle is gone, so they are
    // not read from that handle.
    EXPECT_TRUE(DeleteObject(handle));
    EXPECT_EQ(font.GetName(), u"黑体");
    EXPECT_EQ(font.GetHeight(), -20);
    EXPECT_EQ(font.GetStyle(), static_cast<TFontStyles>(fsBold | fsItalic));
    EXPECT_EQ(font.GetPitch(), fpVariable);
    HFONT own = font.GetHandle();
    LOGFONT back;
    // GetObject fills a LOGFONT from the font's own handle, which carries the same height.
    ASSERT_TRUE(GetObject(own, back));
    EXPECT_EQ(back.lfHeight, -20);
    EXPECT_FALSE(DeleteObject(own));  // owned by the font
    // Face names longer than the record hold are cut, never overrun.
    SetFaceName(lf, WideString(100, u'x'));
    // LOGFONT keeps 32 face-name characters, one of them the terminator, so 31 remain.
    EXPECT_EQ(FaceNameOf(lf).size(), 31u);
}

TEST(GraphicsObjects, CosmeticExtPenIsOnePixelWide) {
    // With PS_COSMETIC the width of 7 is held to one pixel, while a plain CreatePen of width 4 is
    // geometric.
    HPEN pen = ExtCreatePen(PS_COSMETIC | PS_DOT, 7, TLogBrush{BS_SOLID, clRed, 0});
    EXPECT_EQ(pen->LogPen.Width, 1);
    EXPECT_FALSE(pen->LogPen.Geometric());
    DeleteObject(pen);
    HPEN wide = CreatePen(PS_SOLID, 4, clRed);
    EXPECT_TRUE(wide->LogPen.Geometric());
    DeleteObject(wide);
}

TEST(GraphicsObjects, SystemColourBrushesBelongToTheSystem) {
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->LogBrush.Color, RGB(212, 208, 200));
    // Asking twice gives the same handle, and that handle cannot be deleted; -1 and 99 give no
    // brush.
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    EXPECT_FALSE(DeleteObject(face));
    EXPECT_EQ(GetSysColorBrush(-1), nullptr);
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
}

}  // namespace
}  // namespace kiv
