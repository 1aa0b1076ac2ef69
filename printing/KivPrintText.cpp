// TKivPrint: fonts and text boxes on paper.  CreateZoomFont makes a font
// handle at the print zoom, AssignFont puts a cell's font (with its
// override record) on a canvas, GetTextRect places a text's box in a cell.
//
//   ---- Fonts ----      CreateZoomFont, AssignFont
//   ---- Text boxes ---- GetTextRect
#include <algorithm>
#include <cmath>
#include <vector>

#include "grid/KivGrid.h"
#include "platform/core/ScopedValue.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Text.h"
#include "platform/print/PrintUnits.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

void setStyle(TFont& Font, TFontStyle Style, bool On) {
    const TFontStyles styles = Font.GetStyle();
    Font.SetStyle(On ? (styles | Style) : (styles & ~static_cast<TFontStyles>(Style)));
}

}  // namespace

std::vector<WideString> PrintTextLines(const WideString& Text) {
    std::vector<WideString> lines;
    size_t start = 0;
    while (true) {
        const size_t end = Text.find(u'\n', start);
        WideString line = Text.substr(start, end == WideString::npos ? WideString::npos : end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == WideString::npos) break;
        start = end + 1;
    }
    return lines;
}

// ---- Fonts ----

HFONT TKivPrint::CreateZoomFont(TCanvas* Canvas, const TFont* Font, int Zoom) {
    LOGFONT lf;
    lf.lfHeight =
        static_cast<std::int32_t>(RoundHalfAway(static_cast<Extended>(Font->GetHeight()) * Zoom / 100));
    lf.lfWidth = 0;
    lf.lfEscapement = 0;
    lf.lfOrientation = 0;
    const TFontStyles style = Font->GetStyle();
    lf.lfWeight = (style & fsBold) ? 700 : 400;
    lf.lfItalic = (style & fsItalic) ? 1 : 0;
    lf.lfUnderline = (style & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (style & fsStrikeOut) ? 1 : 0;
    lf.lfOutPrecision = 0;
    lf.lfClipPrecision = 0;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 0;
    SetFaceName(lf, Font->GetName() == u"Default" ? DefaultFontName() : Font->GetName());
    // A font that is not TrueType cannot be scaled to any height, so at
    // another zoom it is traded for the OEM character set.  The text system
    // reports every face as TrueType, so in practice the font keeps its own.
    lf.lfCharSet = Font->GetCharset();
    if (Zoom != 100 && Canvas) {
        TEXTMETRIC metrics;
        if (GetTextMetrics(Canvas->GetHandle(), metrics) && !(metrics.tmPitchAndFamily & TMPF_TRUETYPE))
            lf.lfCharSet = OEM_CHARSET;
    }
    return CreateFontIndirect(lf);
}

void TKivPrint::AssignFont(TCanvas* Canvas, const TFont* Font, TCellData* CellData) {
    TFont& font = *Canvas->GetFont();
    font.Assign(*Font);
    if (CellData) {
        if (CellData->IsAssigned(TCellDataMember::FontSize)) font.SetSize(CellData->GetFontSize());
        if (CellData->IsAssigned(TCellDataMember::FontBold)) setStyle(font, fsBold, CellData->GetFontBold());
        if (CellData->IsAssigned(TCellDataMember::FontItalic))
            setStyle(font, fsItalic, CellData->GetFontItalic());
        if (CellData->IsAssigned(TCellDataMember::FontStrikethrough))
            setStyle(font, fsStrikeOut, CellData->GetFontStrikethrough());
        if (CellData->IsAssigned(TCellDataMember::Underline))
            setStyle(font, fsUnderline, CellData->GetUnderline());
        if (CellData->IsAssigned(TCellDataMember::FontCharset)) font.SetCharset(CellData->GetFontCharset());
        if (CellData->IsAssigned(TCellDataMember::FontName)) font.SetName(CellData->GetFontName());
        if (CellData->IsAssigned(TCellDataMember::FontColor)) font.SetColor(CellData->GetFontColor());
    }
    if (!FPrinting) {
        // The screen height of the size at a fixed 96 dots per inch.
        const double height = font.GetSize() * 96.0 / 72.0 * FScaleY;
        font.SetHeight(-static_cast<int>(FScaleY == 1.0 ? RoundHalfAway(height) : std::trunc(height)));
    }
    const int zoom = FKivGrid ? FKivGrid->GetZoom() : FPrintZoom;
    HFONT zoomed = CreateZoomFont(Canvas, &font, zoom);
    font.SetHandle(zoomed);  // takes the properties; the handle stays ours
    DeleteObject(zoomed);
}

void TKivPrint::assignPaperFont(TCanvas* Canvas, const TFont* Font, TCellData* CellData) {
    TScopedValue printing(FPrinting, false);
    AssignFont(Canvas, Font, CellData);
}

// ---- Text boxes ----

void TKivPrint::GetTextRect(TCanvas* Canvas, const WideString& Text, TRect& R, TAlignment HorzAlign,
                            TVerAlignment VertAlign, int Angle) {
    int width = 0;
    int height = 0;
    for (const WideString& line : PrintTextLines(Text)) {
        if (line.empty()) continue;
        const TSize extent = Canvas->TextExtent(line);
        int w = extent.cx;
        int h = extent.cy;
        if (Angle % 360 != 0) {
            int yOffset = 0, xOffset = 0;
            RotatedTextBounds(w, h, Angle, yOffset, xOffset);
        }
        width = std::max(width, w);
        height += h;
    }
    int left = R.Left;
    if (HorzAlign == taRightJustify)
        left = R.Right - width;
    else if (HorzAlign == taCenter)
        left = R.Left + std::max(0, (R.Right - R.Left - width) / 2);
    int top = R.Top;
    if (VertAlign == vtaBottom)
        top = R.Bottom - height;
    else if (VertAlign == vtaCenter)
        top = R.Top + std::max(0, (R.Bottom - R.Top - height) / 2);
    R = TRect{left, top, left + width, top + height};
}

}  // namespace kiv
