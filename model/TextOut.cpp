// Text output and measuring on a canvas, rotated fonts and the bounding box
// of rotated text (see TextOut.h).
#include "model/TextOut.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "platform/graphics/Text.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

int LengthOf(const WideString& Text) { return static_cast<int>(Text.size()); }

// Lower-cases ASCII letters only: face names are compared that way.
bool IsDefaultFaceName(const WideString& Name) {
    constexpr std::u16string_view defaultName = u"default";
    // A length other than that of "default" fails at once; then each ASCII capital is folded, so
    // "DEFAULT" and "Default" match but a name with non-ASCII look-alikes does not.
    if (Name.size() != defaultName.size()) return false;
    for (size_t i = 0; i < Name.size(); ++i) {
        char16_t c = Name[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
        if (c != defaultName[i]) return false;
    }
    return true;
}

// Rounds to the nearest integer, halves to even.
int RoundEven(long double Value) { return static_cast<int>(std::nearbyint(Value)); }

long double DegToRad(long double Degrees) { return Degrees * std::numbers::pi_v<long double> / 180.0L; }

}  // namespace

// ---- Text into rectangles ----

int KivDrawText(HDC DC, const char16_t* Text, int Count, TRect& Rect, unsigned Format) {
    if (!DC) return 0;
    return DrawText(DC, Text, Count, Rect, Format);
}

// ---- Canvas text ----

void CanvasTextOut(TCanvas* Canvas, int X, int Y, const WideString& Text) {
    if (!Canvas) return;
    Canvas->Changing();
    Canvas->RequiredState();
    const int width = CanvasTextWidth(Canvas, Text);
    // Right-to-left example: width 40 at X 10 draws from X 51, and the pen then moves to 91.
    if (Canvas->GetCanvasOrientation() == coRightToLeft) X += width + 1;
    ExtTextOut(Canvas, X, Y, static_cast<unsigned>(Canvas->GetTextFlags()), nullptr, Text.c_str(),
               LengthOf(Text));
    Canvas->MoveTo(X + width, Y);
    Canvas->Changed();
}

void CanvasTextRect(TCanvas* Canvas, const TRect& Rect, int X, int Y, const WideString& Text) {
    if (!Canvas) return;
    Canvas->Changing();
    Canvas->RequiredState();
    const auto textFlags = static_cast<unsigned>(Canvas->GetTextFlags());
    // ETO_CLIPPED is always added so nothing draws outside Rect; ETO_OPAQUE is added only when the
    // brush is not clear.
    unsigned options = textFlags | ETO_CLIPPED;
    if (Canvas->GetBrush()->GetStyle() != bsClear) options |= ETO_OPAQUE;
    // Unlike CanvasTextOut, the shift needs the ETO_RTLREADING text flag as well as a
    // right-to-left canvas.
    if ((textFlags & ETO_RTLREADING) && Canvas->GetCanvasOrientation() == coRightToLeft)
        X += CanvasTextWidth(Canvas, Text) + 1;
    ExtTextOut(Canvas, X, Y, options, &Rect, Text.c_str(), LengthOf(Text));
    Canvas->Changed();
}

void CanvasTextExtent(TCanvas* Canvas, const WideString& Text, TSize& Size) {
    // Zeroed before the null check, which is what makes CanvasTextWidth and CanvasTextHeight
    // answer 0 for a null canvas.
    Size = TSize{0, 0};
    if (!Canvas) return;
    GetTextExtentPoint32(Canvas, Text.c_str(), LengthOf(Text), Size);
}

int CanvasTextWidth(TCanvas* Canvas, const WideString& Text) {
    TSize size;
    CanvasTextExtent(Canvas, Text, size);
    return size.cx;
}

int CanvasTextHeight(TCanvas* Canvas, const WideString& Text) {
    TSize size;
    CanvasTextExtent(Canvas, Text, size);
    return size.cy;
}

// ---- Rotated text ----

HFONT CreateRotatedFont(TFont* Font, int Angle) {
    if (!Font) return nullptr;
    LOGFONT lf;
    lf.lfHeight = Font->GetHeight();
    lf.lfWidth = 0;
    // LOGFONT escapement is in tenths of a degree, so Angle 90 becomes 900; each character's own
    // orientation stays 0.
    lf.lfEscapement = Angle * 10;
    lf.lfOrientation = 0;
    const TFontStyles style = Font->GetStyle();
    lf.lfWeight = (style & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style & fsItalic) ? 1 : 0;
    lf.lfUnderline = (style & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (style & fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = Font->GetCharset();
    lf.lfOutPrecision = 0;
    lf.lfClipPrecision = 0;
    lf.lfQuality = 0;
    // Any pitch other than variable or fixed maps to DEFAULT_PITCH; no font family bits are set.
    switch (Font->GetPitch()) {
        case fpVariable:
            lf.lfPitchAndFamily = VARIABLE_PITCH;
            break;
        case fpFixed:
            lf.lfPitchAndFamily = FIXED_PITCH;
            break;
        default:
            lf.lfPitchAndFamily = DEFAULT_PITCH;
            break;
    }
    // A face named "default" is swapped for DefaultFontName(); any other name goes into the
    // LOGFONT as is.
    SetFaceName(lf, IsDefaultFaceName(Font->GetName()) ? DefaultFontName() : Font->GetName());
    return CreateFontIndirect(lf);
}

void CalcRotatedExtent(int& Width, int& Height, int Angle, int& Top, int& Left) {
    if (Width == 0) {
        // Nothing to turn; every output still gets a defined value.
        Top = 0;
        Left = 0;
        return;
    }
    // Example, Width 100 and Height 20: Angle 0 gives 100 x 20 with Top 0 and Left 0; Angle 90
    // gives 20 x 100 with Top 100 and Left 0, the origin now at the bottom-left.
    const long double angle = DegToRad(Angle);
    const long double w = Width;
    const long double h = Height;
    // The text box's corners other than the origin, in y-up coordinates: the
    // top-left corner (the height turned a further 270 degrees), the far corner
    // (the diagonal) and the end of the baseline.
    const long double heightAngle = DegToRad(Angle + 270.0L);
    const int heightX = RoundEven(std::cos(heightAngle) * h);
    const int heightY = RoundEven(std::sin(heightAngle) * h);
    const long double diagonal = std::sqrt(h * h + w * w);
    // atan(-h/w) is the diagonal's angle below the baseline before the turn, about -11.3 degrees
    // for 100 x 20.
    const long double diagonalAngle = std::atan(-h / w) + angle;
    const int diagonalX = RoundEven(std::cos(diagonalAngle) * diagonal);
    const int diagonalY = RoundEven(std::sin(diagonalAngle) * diagonal);
    // Each corner is rounded to whole pixels on its own; at 90 degrees cos times 100 is about
    // 6e-15 and rounds to 0.
    const int baseX = RoundEven(std::cos(angle) * w);
    const int baseY = RoundEven(std::sin(angle) * w);

    const int minX = std::min({0, heightX, diagonalX, baseX});
    const int maxX = std::max({0, heightX, diagonalX, baseX});
    const int minY = std::min({0, heightY, diagonalY, baseY});
    const int maxY = std::max({0, heightY, diagonalY, baseY});
    Width = maxX - minX;
    Height = maxY - minY;
    // Y points up here, so Top is the highest corner's height above the origin and Left how far
    // the leftmost corner reaches behind it.
    Top = maxY;
    Left = -minX;
}

void CalcRotatedExtentValues(int Width, int Height, int Angle, int& Top, int& Left) {
    CalcRotatedExtent(Width, Height, Angle, Top, Left);
}

// ---- Windows and buffers ----

bool SetWindowTextWide(HWND Wnd, const char16_t* Text) {
    // A null pointer becomes an empty view, so the window text is cleared rather than read through
    // null.
    return SetWindowText(Wnd, Text ? std::u16string_view(Text) : std::u16string_view());
}

void WideStringFromBuffer(const char16_t* Text, int Count, WideString& Result) {
    if (!Text || Count == 0) {
        Result.clear();
        return;
    }
    // The terminating zero bounds the read even when Count claims more.
    size_t length = 0;
    // Any negative Count, not only -1, removes the limit; e.g. Text "abc" gives "abc" for Count 10
    // and "ab" for Count 2.
    const size_t limit = Count < 0 ? SIZE_MAX : static_cast<size_t>(Count);
    while (length < limit && Text[length] != 0) ++length;
    Result.assign(Text, length);
}

}  // namespace kiv
