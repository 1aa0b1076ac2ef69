// Pens, brushes, fonts and the GDI objects behind their handles.
#include "platform/graphics/GraphicsObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace kiv {

// ---- GDI object registry ----

namespace {

// Built on first use as a function-local static, so GDI objects constructed during other files'
// static initialisation still find a live mutex; it guards every access to the registry set.
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
// Holds the address of each constructed TGdiObject until its destructor runs, which lets
// IsGdiObject turn away a freed or foreign pointer without dereferencing it.
std::unordered_set<const TGdiObject*>& Registry() {
    static std::unordered_set<const TGdiObject*> live;
    return live;
}

template <class T>
T* MakeCallerOwned(T* object) {
    // Only objects marked here pass DeleteObject's ownership check; system brushes and TFont's
    // cached handle stay unmarked.
    object->CallerOwned = true;
    return object;
}

}  // namespace

int MulDiv(long long a, long long b, long long c) {
    if (c == 0) return -1;
    const long long n = a * b;
    // Rounds half away from zero on magnitudes, then restores the sign. Example: MulDiv(-11, 72,
    // 96) gives n = -792, q = (1584 + 96) / 192 = 8, r = -8.
    const long long q = (2 * std::llabs(n) + std::llabs(c)) / (2 * std::llabs(c));
    const long long r = ((n < 0) != (c < 0)) ? -q : q;
    return static_cast<int>(std::clamp<long long>(r, INT32_MIN, INT32_MAX));
}

TGdiObject::TGdiObject() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    // Registering in the base constructor covers pens, brushes and fonts alike; the destructor's
    // erase makes a deleted pointer fail IsGdiObject from then on.
    Registry().insert(this);
}

TGdiObject::~TGdiObject() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(this);
}

bool IsGdiObject(const TGdiObject* object) {
    if (!object) return false;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return Registry().count(object) != 0;
}

// ---- Handle functions ----

HPEN CreatePen(int style, int width, TColor color) {
    TLogPen lp;
    // Only the line-style nibble is kept, so caps, joins and type bits passed in are dropped. A
    // negative width becomes 0.
    lp.Style = static_cast<unsigned>(style) & PS_STYLE_MASK;
    lp.Width = std::max(width, 0);
    lp.Color = color;
    // A wide pen made this way is geometric with round ends and joins.
    if (lp.Width > 1) lp.Style |= PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND;
    return MakeCallerOwned(new TGdiPen(lp));
}

HPEN ExtCreatePen(unsigned style, int width, const TLogBrush& brush, unsigned styleCount,
                  const unsigned* styles) {
    (void)styleCount;
    (void)styles;
    TLogPen lp;
    lp.Style = style;
    // A cosmetic pen is always one pixel wide.
    lp.Width = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? std::max(width, 0) : 1;
    lp.Color = brush.Style == BS_NULL ? clNone : brush.Color;
    // A null brush turns the pen invisible: the line style becomes PS_NULL and the colour clNone,
    // whatever style was asked for.
    if (brush.Style == BS_NULL) lp.Style = (lp.Style & ~PS_STYLE_MASK) | PS_NULL;
    return MakeCallerOwned(new TGdiPen(lp));
}

HBRUSH CreateSolidBrush(TColor color) { return CreateBrushIndirect(TLogBrush{BS_SOLID, color, 0}); }

HBRUSH CreateHatchBrush(int hatch, TColor color) {
    // An out-of-range hatch is pulled to the nearest valid one, e.g. 9 becomes HS_DIAGCROSS.
    return CreateBrushIndirect(TLogBrush{BS_HATCHED, color, std::clamp(hatch, HS_HORIZONTAL, HS_DIAGCROSS)});
}

HBRUSH CreateBrushIndirect(const TLogBrush& brush) { return MakeCallerOwned(new TGdiBrush(brush)); }

HFONT CreateFontIndirect(const LOGFONT& lf) { return MakeCallerOwned(new TGdiFont(lf)); }

HBRUSH GetSysColorBrush(int index) {
    // The lambda runs once, on the first call, and builds one solid brush per system colour index.
    // The brushes are never marked caller-owned, so DeleteObject refuses them.
    static const auto brushes = [] {
        std::vector<std::unique_ptr<TGdiBrush>> list;
        for (int i = 0; i <= MaxSystemColorIndex; ++i)
            list.push_back(std::make_unique<TGdiBrush>(TLogBrush{BS_SOLID, GetSysColor(i), 0}));
        return list;
    }();
    if (index < 0 || index > MaxSystemColorIndex) return nullptr;
    return brushes[static_cast<size_t>(index)].get();
}

bool DeleteObject(HGDIOBJ object) {
    // Registry membership is checked before CallerOwned is read, so a stale pointer is never
    // dereferenced.
    if (!object || !IsGdiObject(object) || !object->CallerOwned) return false;
    delete object;
    return true;
}

bool GetObject(HFONT font, LOGFONT& lf) {
    if (!IsGdiObject(font)) return false;
    lf = font->LogFont;
    return true;
}

WideString FaceNameOf(const LOGFONT& lf) {
    // Stops at the first NUL, or after all LF_FACESIZE characters when the array holds no NUL.
    const char16_t* end = std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0');
    return WideString(lf.lfFaceName, end);
}

void SetFaceName(LOGFONT& lf, const WideString& name) {
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
    // Copies at most LF_FACESIZE - 1 characters after zeroing the array, so a terminating NUL
    // always remains.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), LF_FACESIZE - 1), lf.lfFaceName);
}

int PenModeToRop2(TPenMode mode) {
    // The table follows TPenMode's order, e.g. pmXor (14) maps to R2_XORPEN. Any value outside
    // 0..15 falls back to R2_COPYPEN.
    static constexpr int kRop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                    R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                    R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                    R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    const int i = static_cast<int>(mode);
    return i >= 0 && i < 16 ? kRop2[i] : R2_COPYPEN;
}

// ---- TGraphicsObject ----

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(this);
}

// ---- TPen ----

void TPen::SetColor(TColor value) {
    // Each setter returns early on an unchanged value, so OnChange fires only on real changes.
    if (FColor == value) return;
    FColor = value;
    Changed();
}

void TPen::SetWidth(int value) {
    if (value < 0 || FWidth == value) return;
    FWidth = value;
    Changed();
}

void TPen::SetStyle(TPenStyle value) {
    if (FStyle == value) return;
    FStyle = value;
    Changed();
}

void TPen::SetMode(TPenMode value) {
    if (FMode == value) return;
    FMode = value;
    Changed();
}

void TPen::Assign(const TPen& source) {
    // Self-assignment returns at once and raises no OnChange.
    if (&source == this) return;
    FColor = source.FColor;
    FWidth = source.FWidth;
    FStyle = source.FStyle;
    FMode = source.FMode;
    Changed();
}

TLogPen TPen::LogPen() const {
    static constexpr unsigned kStyles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                           PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    TLogPen lp;
    lp.Style = kStyles[static_cast<int>(FStyle)];
    lp.Width = FWidth;
    lp.Color = FColor;
    // Widths above 1 become geometric pens with round ends and joins, the same rule CreatePen
    // applies.
    if (FWidth > 1) lp.Style |= PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND;
    return lp;
}

// ---- TBrush ----

void TBrush::SetColor(TColor value) {
    // A clear brush is not skipped even when its colour is unchanged. Setting any colour turns it
    // solid and raises OnChange.
    if (FColor == value && FStyle != bsClear) return;
    FColor = value;
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
    if (FStyle == value) return;
    FStyle = value;
    Changed();
}

void TBrush::Assign(const TBrush& source) {
    if (&source == this) return;
    FColor = source.FColor;
    FStyle = source.FStyle;
    Changed();
}

TLogBrush TBrush::LogBrush() const {
    TLogBrush lb;
    lb.Color = FColor;
    switch (FStyle) {
        case bsSolid:
            lb.Style = BS_SOLID;
            break;
        case bsClear:
            lb.Style = BS_NULL;
            break;
        default:
            lb.Style = BS_HATCHED;
            // The hatched styles run in the same order as the HS_ constants, e.g. bsCross is 6 - 2
            // + 0 = 4, HS_CROSS. Solid and clear brushes keep the default Hatch.
            lb.Hatch = static_cast<int>(FStyle) - static_cast<int>(bsHorizontal) + HS_HORIZONTAL;
            break;
    }
    return lb;
}

// ---- TFont ----

WideString DefaultFontName() { return u"MS Sans Serif"; }

TFont::TFont() : FName(DefaultFontName()) {}

TFont::~TFont() = default;

void TFont::FontChanged() {
    // Drops the cached handle, so the next GetHandle builds one from the new properties.
    FHandle.reset();
    Changed();
}

void TFont::SetName(const WideString& value) {
    if (value.empty() || FName == value) return;
    FName = value;
    FontChanged();
}

// With the default -11 at 96 dpi: MulDiv(-11, 72, 96) = -8, so the size is 8.
int TFont::GetSize() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

// Size 8 at 96 dpi: MulDiv(8, 96, 72) = 11, so the height is -11.
void TFont::SetSize(int value) { SetHeight(-MulDiv(value, FPixelsPerInch, 72)); }

void TFont::SetHeight(int value) {
    if (FHeight == value) return;
    FHeight = value;
    FontChanged();
}

void TFont::SetStyle(TFontStyles value) {
    // Bits outside the four style flags are stripped before the comparison.
    value &= fsBold | fsItalic | fsUnderline | fsStrikeOut;
    if (FStyle == value) return;
    FStyle = value;
    FontChanged();
}

void TFont::SetCharset(TFontCharset value) {
    if (FCharset == value) return;
    FCharset = value;
    FontChanged();
}

void TFont::SetColor(TColor value) {
    if (FColor == value) return;
    FColor = value;
    Changed();  // the colour is not part of the logical font
}

void TFont::SetPitch(TFontPitch value) {
    if (FPitch == value) return;
    FPitch = value;
    FontChanged();
}

void TFont::SetOrientation(int value) {
    if (FOrientation == value) return;
    FOrientation = value;
    FontChanged();
}

void TFont::SetPixelsPerInch(int value) {
    if (value < 1 || FPixelsPerInch == value) return;
    FPixelsPerInch = value;
    FontChanged();
}

void TFont::Assign(const TFont& source) {
    if (&source == this) return;
    FName = source.FName;
    FHeight = source.FHeight;
    FStyle = source.FStyle;
    FCharset = source.FCharset;
    FColor = source.FColor;
    FPitch = source.FPitch;
    FOrientation = source.FOrientation;
    // A font taken from a device of another resolution keeps its point size.
    if (source.FPixelsPerInch != FPixelsPerInch) FHeight = -MulDiv(source.GetSize(), FPixelsPerInch, 72);
    FontChanged();
}

void TFont::Assign(const TPersistent* Source) {
    // Only a TFont is copied field by field; any other source goes to TPersistent::Assign.
    if (const auto* font = dynamic_cast<const TFont*>(Source))
        Assign(*font);
    else
        TPersistent::Assign(Source);
}

LOGFONT TFont::GetLogFont() const {
    LOGFONT lf;
    lf.lfHeight = FHeight;
    lf.lfEscapement = FOrientation;
    // The font's single orientation fills both the escapement and the orientation of the record.
    lf.lfOrientation = FOrientation;
    lf.lfWeight = (FStyle & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (FStyle & fsItalic) ? 1 : 0;
    lf.lfUnderline = (FStyle & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (FStyle & fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = FCharset;
    lf.lfPitchAndFamily = FPitch == fpFixed      ? FIXED_PITCH
                          : FPitch == fpVariable ? VARIABLE_PITCH
                                                 : DEFAULT_PITCH;
    WideString name = FName;
    WideString lower = name;
    // Lowercases ASCII letters only, so "DEFAULT" and "Default" both match the check below.
    for (auto& c : lower) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (lower == u"default") name = DefaultFontName();
    SetFaceName(lf, name);
    return lf;
}

HFONT TFont::GetHandle() {
    // Built lazily and owned here. Because it is never caller-owned, DeleteObject refuses it.
    if (!FHandle) FHandle = std::make_unique<TGdiFont>(GetLogFont());
    return FHandle.get();
}

void TFont::SetHandle(HFONT font) {
    // A handle that is not a live GDI object leaves the font unchanged.
    if (!IsGdiObject(font)) return;
    const LOGFONT lf = font->LogFont;
    const WideString name = FaceNameOf(lf);
    // An empty face name keeps the current name.
    if (!name.empty()) FName = name;
    FHeight = lf.lfHeight;
    FStyle = 0;
    // Any weight of 700 or more counts as bold; 600 does not.
    if (lf.lfWeight >= FW_BOLD) FStyle |= fsBold;
    if (lf.lfItalic) FStyle |= fsItalic;
    if (lf.lfUnderline) FStyle |= fsUnderline;
    if (lf.lfStrikeOut) FStyle |= fsStrikeOut;
    FCharset = lf.lfCharSet;
    // Only the low two bits of lfPitchAndFamily are read, so the family bits are ignored.
    FPitch = (lf.lfPitchAndFamily & 3) == FIXED_PITCH      ? fpFixed
             : (lf.lfPitchAndFamily & 3) == VARIABLE_PITCH ? fpVariable
                                                           : fpDefault;
    // Orientation is taken from lfEscapement; lfOrientation and lfWidth are ignored, and
    // FPixelsPerInch is left as it was.
    FOrientation = lf.lfEscapement;
    FontChanged();
}

}  // namespace kiv
