// Print units and printer helpers.  Order: screen conversions, printer
// queries, device-mode writers, numbers and text, the helpers no printing
// step calls.
#include "platform/print/PrintUnits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/Text.h"
#include "platform/print/Printers.h"

namespace kiv {

namespace {

constexpr Extended kMmPerInch = 25.4L;

// Passing a null handle asks for the screen's capabilities; the result comes back as Extended, so
// the divisions below are done in floating point.
Extended ScreenDpi(int index) { return GetDeviceCaps(nullptr, index); }

// Nearest integer, ties to even (the current rounding mode).
int RoundEven(Extended v) { return static_cast<int>(std::nearbyintl(v)); }

// Every printer query is gated on this check, and each returns a fixed fallback when no printer
// exists.
bool HavePrinter() { return Printer()->PrinterCount() >= 1; }

int PrinterCaps(int index, int fallback) {
    return HavePrinter() ? GetDeviceCaps(Printer()->GetHandle(), index) : fallback;
}

// The printer's device mode, locked; nullptr without one.
struct LockedDevMode {
    HGLOBAL Handle = nullptr;
    DEVMODE* Mode = nullptr;
    // Mode is set only when the printer hands back a handle and it locks. The destructor unlocks
    // only in that case, and copying is barred so the lock is released exactly once.
    LockedDevMode() {
        if (!HavePrinter()) return;
        WideString device, driver, port;
        Printer()->GetPrinter(device, driver, port, Handle);
        if (Handle) Mode = static_cast<DEVMODE*>(GlobalLock(Handle));
    }
    ~LockedDevMode() {
        if (Mode) GlobalUnlock(Handle);
    }
    LockedDevMode(const LockedDevMode&) = delete;
    LockedDevMode& operator=(const LockedDevMode&) = delete;
};

void SetSourceAndOrientation(DEVMODE& m, Word source, int orientation) {
    // A source of 65535 or an orientation of -1 leaves that setting alone; each value that is set
    // also sets its field bit.
    if (source != 65535) {
        m.dmDefaultSource = static_cast<short>(source);
        m.dmFields |= DM_DEFAULTSOURCE;
    }
    if (orientation != -1) {
        m.dmOrientation = static_cast<short>(orientation);
        m.dmFields |= DM_ORIENTATION;
    }
}

}  // namespace

// ---- Screen conversions ----

double PixelToXmm(int Px) { return static_cast<double>(Px / ScreenDpi(LOGPIXELSX) * kMmPerInch); }
// The result is rounded to whole millimetres, ties to even; for example, 100 px at 96 dpi gives
// 26.46, which becomes 26.
double PixelToYmm(int Px) { return RoundEven(Px / ScreenDpi(LOGPIXELSY) * kMmPerInch); }
double PixelToXInch(int Px) { return static_cast<double>(Px / ScreenDpi(LOGPIXELSX)); }
double PixelToYInch(int Px) { return static_cast<double>(Px / ScreenDpi(LOGPIXELSY)); }
// For example, 10 mm at 96 dpi gives 37.8 pixels, which rounds to 38.
int XmmToPixel(double Mm) { return RoundEven(ScreenDpi(LOGPIXELSX) * Mm / kMmPerInch); }
int YmmToPixel(double Mm) { return RoundEven(ScreenDpi(LOGPIXELSY) * Mm / kMmPerInch); }
int XInchToPixel(double Inch) { return RoundEven(ScreenDpi(LOGPIXELSX) * Inch); }
int YInchToPixel(double Inch) { return RoundEven(ScreenDpi(LOGPIXELSY) * Inch); }

// ---- Printer queries ----

int PrinterWidth() { return PrinterCaps(PHYSICALWIDTH, 793); }
int PrinterHeight() { return PrinterCaps(PHYSICALHEIGHT, 1122); }
int PrinterOffsetX() { return PrinterCaps(PHYSICALOFFSETX, 0); }
int PrinterOffsetY() { return PrinterCaps(PHYSICALOFFSETY, 0); }
// Without a printer, 96 is returned whatever dc is passed.
int HPointsPerInch(HDC dc) { return HavePrinter() ? GetDeviceCaps(dc, LOGPIXELSX) : 96; }
int VPointsPerInch(HDC dc) { return HavePrinter() ? GetDeviceCaps(dc, LOGPIXELSY) : 96; }
HDC ConvertDC() { return HavePrinter() ? Printer()->GetHandle() : nullptr; }
// This is the ratio of the device's resolution to the screen's; a 600 dpi printer against a 96 dpi
// screen gives 6.25.
double ScalX(HDC dc) { return static_cast<double>(HPointsPerInch(dc)) / GetDeviceCaps(nullptr, LOGPIXELSX); }
double ScalY(HDC dc) { return static_cast<double>(VPointsPerInch(dc)) / GetDeviceCaps(nullptr, LOGPIXELSY); }

// For example, 600 dpi gives 600 * 100 / 25.4 = 2362.2, which rounds to 2362.
Int64 PrinterPixelsPer100mmX() { return RoundHalfAway(HPointsPerInch(ConvertDC()) * 100 / kMmPerInch); }
Int64 PrinterPixelsPer100mmY() { return RoundHalfAway(VPointsPerInch(ConvertDC()) * 100 / kMmPerInch); }
// The rounded per-100 mm count is used, so its rounding carries over; 10 mm at 600 dpi gives 2362
// * 10 / 100 = 236.2, which becomes 236.
Int64 XmmToPrinterPixel(Extended Mm) { return RoundHalfAway(PrinterPixelsPer100mmX() * Mm / 100); }
Int64 YmmToPrinterPixel(Extended Mm) { return RoundHalfAway(PrinterPixelsPer100mmY() * Mm / 100); }

// Sizes are in tenths of a millimetre. Without a printer the result is the A4 code with 2100 by
// 2970; with a printer but no device mode it is the A4 code with 0 by 0.
int GetPaperSize(TSize& Size) {
    if (!HavePrinter()) {
        Size = TSize{2100, 2970};
        return DMPAPER_A4;
    }
    LockedDevMode locked;
    if (!locked.Mode) {
        Size = TSize{0, 0};
        return DMPAPER_A4;
    }
    Size = TSize{locked.Mode->dmPaperWidth, locked.Mode->dmPaperLength};
    return locked.Mode->dmPaperSize;
}

// Dividing by 10 truncates tenths of a millimetre, so 2975 becomes 297.
TPoint GetPhicalPaperMM() {
    TSize size;
    GetPaperSize(size);
    return TPoint{size.cx / 10, size.cy / 10};
}

// ---- Device-mode writers ----

void SetPrinterPaper(Word PaperCode, Word Source, int Orientation) {
    LockedDevMode locked;
    if (!locked.Mode) return;
    DEVMODE& m = *locked.Mode;
    m.dmPaperSize = static_cast<short>(PaperCode);
    // The custom length and width bits are cleared so that the paper code alone decides the size.
    m.dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
    SetSourceAndOrientation(m, Source, Orientation);
    m.dmFields |= DM_PAPERSIZE;
    // The changed mode goes to the printer's handle while the mode is still locked; it is unlocked
    // when locked goes out of scope.
    ResetDC(Printer()->GetHandle(), &m);
}

void SetPrinterCustomPaper(Word Source, int Orientation, float LengthMm, float WidthMm) {
    LockedDevMode locked;
    if (!locked.Mode) return;
    DEVMODE& m = *locked.Mode;
    m.dmPaperSize = DMPAPER_USER;
    // Millimetres become tenths of a millimetre, so 297.04 becomes 2970.
    m.dmPaperLength = static_cast<short>(RoundHalfAway(static_cast<Extended>(LengthMm) * 10));
    m.dmPaperWidth = static_cast<short>(RoundHalfAway(static_cast<Extended>(WidthMm) * 10));
    SetSourceAndOrientation(m, Source, Orientation);
    m.dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    ResetDC(Printer()->GetHandle(), &m);
}

// ---- Numbers and text ----

Int64 RoundHalfAway(Extended Value) {
    // As a currency value (four decimals, ties away from zero), then by the
    // first decimal.
    const Int64 scaled = Currency(Value).Scaled();
    const Int64 magnitude = scaled < 0 ? -scaled : scaled;
    Int64 whole = magnitude / Currency::Scale;
    // The four-decimal remainder divided by 1000 is the first decimal digit, and 5 or more rounds
    // the magnitude up. For example, 2.5 gives 25000, whole 2, digit 5, result 3; -2.5 gives -3.
    if ((magnitude % Currency::Scale) / 1000 >= 5) ++whole;
    return scaled < 0 ? -whole : whole;
}

Currency StrToCurrDefault(const WideString& Text, Currency Default) {
    Currency value;
    return TryStrToCurr(Text, value) ? value : Default;
}

// Spaces and tabs are dropped, a trailing "-" runs to LastPage, and a final comma is added so the
// last number is flushed. For example, "1-3, 5" adds 1, 2, 3 and 5, and "7-" with LastPage 9 adds
// 7, 8 and 9.
void ParsePageRange(const WideString& Text, TStrings* List, int LastPage) {
    WideString s;
    for (char16_t c : Text)
        if (c != u' ' && c != u'\t') s.push_back(c);
    if (s.empty()) return;
    if (s.back() == u'-') s += IntToStr(LastPage);
    s.push_back(u',');
    size_t start = 0;  // first character of the current number
    bool inRange = false;
    int rangeStart = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'-') {
            rangeStart = StrToInt(std::u16string_view(s).substr(start, i - start));
            inRange = true;
            start = i + 1;
        } else if (s[i] == u',') {
            const int n = StrToInt(std::u16string_view(s).substr(start, i - start));
            if (inRange) {
                // k is 64-bit so the loop still ends when n is the largest int; a range whose
                // start is above its end adds nothing.
                for (Int64 k = rangeStart; k <= n; ++k) List->Add(IntToStr(k));
            } else {
                List->Add(IntToStr(n));
            }
            inRange = false;
            start = i + 1;
        }
    }
}

void ShrinkFontToWidth(TCanvas* Canvas, const WideString& Text, const TRect& R) {
    int width = Canvas->TextWidth(Text);
    // The text is left alone when it already fits within two pixels less than the rectangle's
    // width, or when it measures no width.
    if (width <= R.Width() - 2 || width <= 0) return;
    TFont* font = Canvas->GetFont();
    // The height is scaled by the width ratio in 64 bits; for example, height 20, text width 200
    // and rectangle width 102 give 20 * 100 / 200 = 10.
    int height = static_cast<int>(static_cast<Int64>(font->GetHeight()) * (R.Width() - 2) / width);
    font->SetHeight(height);
    width = Canvas->TextWidth(Text);
    // The height is then stepped one unit at a time while the text is wider than the rectangle.
    // The loop stops at height zero, or when a step no longer changes the measured width.
    while (width > R.Width() && height != 0) {
        ++height;
        font->SetHeight(height);
        const int next = Canvas->TextWidth(Text);
        if (next == width) break;
        width = next;
    }
}

void PrintTextRect(TCanvas* Canvas, const TRect& R, int X, int Y, const WideString& Text) {
    // Output is always clipped to R, the canvas's text flags are added, and unless the brush is
    // clear R is also filled with the background.
    unsigned options = ETO_CLIPPED | static_cast<unsigned>(Canvas->GetTextFlags());
    if (Canvas->GetBrush()->GetStyle() != bsClear) options |= ETO_OPAQUE;
    // For right-to-left reading on a right-to-left canvas, X is moved right by the text's width
    // plus one.
    if ((Canvas->GetTextFlags() & ETO_RTLREADING) && Canvas->GetCanvasOrientation() == coRightToLeft)
        X += Canvas->TextWidth(Text) + 1;
    Canvas->Changing();
    Canvas->RequiredState();
    ExtTextOut(Canvas, X, Y, options, &R, Text.c_str(), static_cast<int>(Text.size()));
    Canvas->Changed();
}

// The escapement is in tenths of a degree, so 45 becomes 450. Bold maps to weight 700 and normal
// to 400, and the pitch maps variable to 2, fixed to 1 and anything else to 0. The caller owns the
// returned font.
HFONT CreateRotatedFont(const TFont& Font, int AngleDegrees) {
    LOGFONT lf = Font.GetLogFont();  // the face name "Default" is resolved there
    lf.lfHeight = Font.GetHeight();
    lf.lfWidth = 0;
    lf.lfEscapement = AngleDegrees * 10;
    lf.lfOrientation = 0;
    lf.lfWeight = (Font.GetStyle() & fsBold) ? 700 : 400;
    lf.lfItalic = (Font.GetStyle() & fsItalic) ? 1 : 0;
    lf.lfUnderline = (Font.GetStyle() & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (Font.GetStyle() & fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = static_cast<Byte>(Font.GetCharset());
    lf.lfPitchAndFamily = Font.GetPitch() == fpVariable ? 2 : (Font.GetPitch() == fpFixed ? 1 : 0);
    return CreateFontIndirect(lf);
}

// The corners of a Width by Height rectangle are rotated about the origin, and Width and Height
// are replaced by their bounding box. For example, 100 by 20 at 90 degrees becomes 20 by 100 with
// XOffset 0 and YOffset 100. A zero Width leaves the sizes as they were with both offsets zero.
void RotatedTextBounds(int& Width, int& Height, double AngleDegrees, int& YOffset, int& XOffset) {
    YOffset = XOffset = 0;
    if (Width == 0) return;
    const double toRad = std::numbers::pi / 180.0;
    const double diagonal = std::hypot(static_cast<double>(Width), static_cast<double>(Height));
    // This is the direction of the far corner: the rotation angle less the rectangle's own
    // diagonal angle, atan(Height / Width).
    const double diagonalAngle =
        AngleDegrees - std::atan(static_cast<double>(Height) / static_cast<double>(Width)) / toRad;
    auto corner = [&](double length, double degrees) {
        return TPoint{static_cast<int>(RoundHalfAway(length * std::cos(degrees * toRad))),
                      static_cast<int>(RoundHalfAway(length * std::sin(degrees * toRad)))};
    };
    const TPoint points[] = {{0, 0},
                             corner(Height, AngleDegrees + 270),
                             corner(diagonal, diagonalAngle),
                             corner(Width, AngleDegrees)};
    // The bounds start at zero because the origin is itself one of the corners.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const TPoint& p : points) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    Width = maxX - minX;
    Height = maxY - minY;
    // XOffset is how far the box reaches left of the origin and YOffset how far it reaches up.
    XOffset = std::abs(minX);
    YOffset = maxY;
}

// Width and Height are taken by value, so only the two offsets come back to the caller.
void RotatedTextBoundsOf(int Width, int Height, double AngleDegrees, int& YOffset, int& XOffset) {
    RotatedTextBounds(Width, Height, AngleDegrees, YOffset, XOffset);
}

// ---- Helpers no printing step calls ----

TPoint GetPhysPageSize() {
    if (!HavePrinter()) return TPoint{793, 1122};
    return TPoint{PrinterWidth(), PrinterHeight()};
}

TPoint GetPaperCodeSize(int PaperCode) {
    if (!HavePrinter()) return TPoint{793, 1122};
    WideString device, driver, port;
    HGLOBAL handle = nullptr;
    Printer()->GetPrinter(device, driver, port, handle);
    // The first call, with no buffers, only counts the papers; the next two calls fill codes and
    // sizes index by index.
    const int count = DeviceCapabilities(device, port, DC_PAPERS, nullptr, nullptr);
    // A zero size means the device lists no papers or does not offer the code.
    if (count <= 0) return TPoint{0, 0};
    std::vector<Word> codes(static_cast<size_t>(count));
    std::vector<TPoint> sizes(static_cast<size_t>(count));
    DeviceCapabilities(device, port, DC_PAPERS, codes.data(), nullptr);
    DeviceCapabilities(device, port, DC_PAPERSIZE, sizes.data(), nullptr);
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == PaperCode) return sizes[i];
    return TPoint{0, 0};
}

void TileGraphic(TCanvas* Canvas, const TRect& R, TGraphic* Graphic) {
    if (!Canvas || !Graphic || Graphic->GetEmpty() || R.IsEmpty()) return;
    const int gw = Graphic->GetWidth(), gh = Graphic->GetHeight();
    if (gw <= 0 || gh <= 0) return;
    TBitmap tiles;
    tiles.SetSize(R.Width(), R.Height());
    // Tiles are drawn into a bitmap of R's size, so the last tile in each row and column is cut at
    // R's edge; for example, a 40-pixel-wide graphic in R 100 wide is drawn at x 0, 40 and 80.
    for (int y = 0; y < R.Height(); y += gh)
        for (int x = 0; x < R.Width(); x += gw) tiles.Canvas()->Draw(x, y, Graphic);
    Canvas->Draw(R.Left, R.Top, &tiles);
}

}  // namespace kiv
