// Pens, brushes and fonts.  TPen, TBrush and TFont are the property objects a
// canvas holds (each with OnChange and Assign); the GDI objects behind HPEN,
// HBRUSH and HFONT are the handle-style objects that ExtCreatePen,
// CreateFontIndirect and friends create and DeleteObject frees.  Both kinds
// carry the same plain logical records (TLogPen, TLogBrush, LOGFONT), which is
// what a canvas actually draws with.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Types.h"
#include "platform/graphics/Colors.h"

namespace kiv {

// a * b / c rounded half away from zero, held to the int range; -1 when c
// is 0.
int MulDiv(long long a, long long b, long long c);

// ---- Windows constants (public values) ----
constexpr unsigned PS_SOLID = 0;
constexpr unsigned PS_DASH = 1;
constexpr unsigned PS_DOT = 2;
constexpr unsigned PS_DASHDOT = 3;
constexpr unsigned PS_DASHDOTDOT = 4;
constexpr unsigned PS_NULL = 5;
constexpr unsigned PS_INSIDEFRAME = 6;
constexpr unsigned PS_USERSTYLE = 7;
constexpr unsigned PS_ALTERNATE = 8;
constexpr unsigned PS_STYLE_MASK = 0x0000000F;
constexpr unsigned PS_ENDCAP_ROUND = 0x00000000;
constexpr unsigned PS_ENDCAP_SQUARE = 0x00000100;
constexpr unsigned PS_ENDCAP_FLAT = 0x00000200;
constexpr unsigned PS_ENDCAP_MASK = 0x00000F00;
constexpr unsigned PS_JOIN_ROUND = 0x00000000;
constexpr unsigned PS_JOIN_BEVEL = 0x00001000;
constexpr unsigned PS_JOIN_MITER = 0x00002000;
constexpr unsigned PS_JOIN_MASK = 0x0000F000;
constexpr unsigned PS_COSMETIC = 0x00000000;
constexpr unsigned PS_GEOMETRIC = 0x00010000;
constexpr unsigned PS_TYPE_MASK = 0x000F0000;

constexpr unsigned BS_SOLID = 0;
constexpr unsigned BS_NULL = 1;
constexpr unsigned BS_HOLLOW = BS_NULL;
constexpr unsigned BS_HATCHED = 2;

constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Binary raster operations (SetROP2 / pen modes).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Font weights, charsets, pitch and quality of LOGFONT.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr Byte ANSI_CHARSET = 0;
constexpr Byte DEFAULT_CHARSET = 1;
constexpr Byte SYMBOL_CHARSET = 2;
constexpr Byte GB2312_CHARSET = 134;
constexpr Byte CHINESEBIG5_CHARSET = 136;
constexpr Byte OEM_CHARSET = 255;
constexpr Byte DEFAULT_PITCH = 0;
constexpr Byte FIXED_PITCH = 1;
constexpr Byte VARIABLE_PITCH = 2;
constexpr int LF_FACESIZE = 32;

// ---- Logical records ----

struct TLogPen {
    unsigned Style = PS_SOLID;  // PS_xxx style | end cap | join | PS_GEOMETRIC
    int Width = 1;
    TColor Color = clBlack;
    bool Geometric() const { return (Style & PS_TYPE_MASK) == PS_GEOMETRIC; }
    unsigned LineStyle() const { return Style & PS_STYLE_MASK; }
    unsigned EndCap() const { return Style & PS_ENDCAP_MASK; }
};

struct TLogBrush {
    unsigned Style = BS_SOLID;  // BS_SOLID, BS_NULL, BS_HATCHED
    TColor Color = clWhite;
    int Hatch = HS_HORIZONTAL;  // for BS_HATCHED
};

// The logical font of CreateFontIndirect.  Face names are UTF-16 (the whole
// system keeps text in UTF-16; a face name never passes through a code page).
struct LOGFONT {
    std::int32_t lfHeight = 0;  // < 0: character (em) height in pixels; > 0: cell height
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;  // tenths of a degree, counter-clockwise
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = FW_NORMAL;
    Byte lfItalic = 0;
    Byte lfUnderline = 0;
    Byte lfStrikeOut = 0;
    Byte lfCharSet = DEFAULT_CHARSET;
    Byte lfOutPrecision = 0;
    Byte lfClipPrecision = 0;
    Byte lfQuality = 0;
    Byte lfPitchAndFamily = DEFAULT_PITCH;
    char16_t lfFaceName[LF_FACESIZE] = {};
};

WideString FaceNameOf(const LOGFONT& lf);
void SetFaceName(LOGFONT& lf, const WideString& name);  // truncated to 31 characters

// ---- GDI objects (HPEN, HBRUSH, HFONT; regions live in Regions.h) ----

// Every live GDI object is known to the platform, so DeleteObject and
// SelectObject refuse a stale or foreign pointer instead of touching it.
class TGdiObject {
public:
    TGdiObject();
    virtual ~TGdiObject();
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    // True for objects made by the Create... functions (DeleteObject frees
    // only those; pens, brushes and fonts owned by a canvas or a TFont are not
    // the caller's).
    bool CallerOwned = false;
};
// Whether object is a live GDI object.
bool IsGdiObject(const TGdiObject* object);

class TGdiPen : public TGdiObject {
public:
    explicit TGdiPen(const TLogPen& lp) : LogPen(lp) {}
    TLogPen LogPen;
};

class TGdiBrush : public TGdiObject {
public:
    explicit TGdiBrush(const TLogBrush& lb) : LogBrush(lb) {}
    TLogBrush LogBrush;
};

class TGdiFont : public TGdiObject {
public:
    explicit TGdiFont(const LOGFONT& lf) : LogFont(lf) {}
    LOGFONT LogFont;
};

using HGDIOBJ = TGdiObject*;
using HPEN = TGdiPen*;
using HBRUSH = TGdiBrush*;
using HFONT = TGdiFont*;

// The creator owns what these return and frees it with DeleteObject.
HPEN CreatePen(int style, int width, TColor color);
HPEN ExtCreatePen(unsigned style, int width, const TLogBrush& brush, unsigned styleCount = 0,
                  const unsigned* styles = nullptr);
HBRUSH CreateSolidBrush(TColor color);
HBRUSH CreateHatchBrush(int hatch, TColor color);
HBRUSH CreateBrushIndirect(const TLogBrush& brush);
HFONT CreateFontIndirect(const LOGFONT& lf);
// The system's brush of a system colour index (COLOR_xxx); owned by the
// platform, never deleted by the caller.  nullptr for an unknown index.
HBRUSH GetSysColorBrush(int index);
// Frees a GDI object; nullptr is ignored.  Answers true when something was freed.
bool DeleteObject(HGDIOBJ object);
// Copies a font's logical record (the typed form of GetObject).
bool GetObject(HFONT font, LOGFONT& lf);

// ---- Property objects ----

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
// The ROP2 code (R2_xxx) of a pen mode.
int PenModeToRop2(TPenMode mode);

enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;  // a set of TFontStyle bits
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = Byte;

// Base of TPen, TBrush and TFont: change notification.  They are persistent
// objects, so other classes can assign to and from them (AssignTo).
class TGraphicsObject : public TPersistent {
public:
    TNotifyEvent OnChange;

protected:
    void Changed();
};

class TPen : public TGraphicsObject {
public:
    TPen() = default;
    TPen(const TPen&) = delete;
    TPen& operator=(const TPen&) = delete;

    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    int GetWidth() const { return FWidth; }
    void SetWidth(int value);  // negative widths are ignored; 0 draws as 1
    TPenStyle GetStyle() const { return FStyle; }
    void SetStyle(TPenStyle value);
    TPenMode GetMode() const { return FMode; }
    void SetMode(TPenMode value);
    using TPersistent::Assign;
    void Assign(const TPen& source);
    // The logical pen a canvas draws with (cosmetic, round caps, as CreatePen).
    TLogPen LogPen() const;

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

class TBrush : public TGraphicsObject {
public:
    TBrush() = default;
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;

    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);  // a clear brush turns solid, as the framework does
    TBrushStyle GetStyle() const { return FStyle; }
    void SetStyle(TBrushStyle value);
    using TPersistent::Assign;
    void Assign(const TBrush& source);
    TLogBrush LogBrush() const;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

// The framework's default face name ("MS Sans Serif"); a font named "Default"
// in any letter case is created with it.
WideString DefaultFontName();

class TFont : public TGraphicsObject {
public:
    TFont();
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;
    ~TFont() override;

    const WideString& GetName() const { return FName; }
    void SetName(const WideString& value);  // an empty name is ignored
    // Size in points = -Height * 72 / PixelsPerInch (rounded); setting a size
    // sets Height = -(Size * PixelsPerInch / 72) (rounded).
    int GetSize() const;
    void SetSize(int value);
    int GetHeight() const { return FHeight; }
    void SetHeight(int value);
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles value);
    TFontCharset GetCharset() const { return FCharset; }
    void SetCharset(TFontCharset value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    TFontPitch GetPitch() const { return FPitch; }
    void SetPitch(TFontPitch value);
    // Escapement of the text in tenths of a degree (counter-clockwise).
    int GetOrientation() const { return FOrientation; }
    void SetOrientation(int value);
    int GetPixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value);  // values below 1 are ignored
    void Assign(const TFont& source);
    // Another font is copied; any other source assigns itself (AssignTo).
    void Assign(const TPersistent* Source) override;

    // The logical font of the current properties; "Default" is replaced by
    // DefaultFontName().
    LOGFONT GetLogFont() const;
    // A handle for the current properties, owned by the font (valid until the
    // next change or the font's end).
    HFONT GetHandle();
    // Takes the properties of a logical font (the caller keeps the handle).
    void SetHandle(HFONT font);

private:
    void FontChanged();

    WideString FName;
    int FHeight = -11;
    TFontStyles FStyle = 0;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TColor FColor = clWindowText;
    TFontPitch FPitch = fpDefault;
    int FOrientation = 0;
    int FPixelsPerInch = 96;
    std::unique_ptr<TGdiFont> FHandle;
};

}  // namespace kiv
