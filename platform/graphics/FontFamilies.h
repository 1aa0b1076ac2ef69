// Font families: EnumFontFamiliesEx and EnumFontFamilies over the fonts that
// fontconfig offers (the repository's configuration), with the character sets
// each family covers and their script names.
//
// The families come from one source: fontconfig by default, or a list that
// tests install with SetFontFamilySource (fake raster, device and TrueType
// families).  The list is read once and kept until the source changes; a
// change tells every top-level window with WM_FONTCHANGE.  Every device
// context answers the same families: the screen's, which are also the PDF
// printer's.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Text.h"
#include "platform/windows/WinTypes.h"

namespace kiv {

// The font-type bits an enumeration reports (0 is a vector font).
constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// Character sets beyond those of GraphicsObjects.h.
constexpr Byte SHIFTJIS_CHARSET = 128;
constexpr Byte HANGUL_CHARSET = 129;
constexpr Byte GREEK_CHARSET = 161;
constexpr Byte TURKISH_CHARSET = 162;
constexpr Byte BALTIC_CHARSET = 186;
constexpr Byte RUSSIAN_CHARSET = 204;
constexpr Byte EASTEUROPE_CHARSET = 238;

// tmPitchAndFamily bits besides TMPF_TRUETYPE: TMPF_FIXED_PITCH is set for a
// variable-pitch font (the bit's name says the opposite of its meaning).
constexpr Byte TMPF_FIXED_PITCH = 0x01;
constexpr Byte TMPF_VECTOR = 0x02;
constexpr Byte TMPF_DEVICE = 0x08;

// ---- The script table ----

struct TFontScript {
    Byte Charset;
    const char16_t* Name;
};
// The character sets a family may offer, in the order an enumeration reports
// them: Western, Central European, Cyrillic, Greek, Turkish, Baltic, GB2312,
// Big5, Hangul, Japanese, Symbol.
const std::vector<TFontScript>& FontScripts();
// The script name of a character set; empty for one outside the table.
WideString FontScriptName(Byte charset);

// ---- Enumeration ----

struct ENUMLOGFONTEX {
    LOGFONT elfLogFont;
    WideString elfFullName;  // face and style ("Liberation Sans Bold"; the face alone for Regular)
    WideString elfStyle;     // "Regular", "Bold", "Italic", "Bold Italic", ...
    WideString elfScript;    // the script name of elfLogFont.lfCharSet
};

struct NEWTEXTMETRIC : TEXTMETRIC {
    DWORD ntmFlags = 0;  // NTM_REGULAR, NTM_BOLD, NTM_ITALIC
    unsigned ntmSizeEM = 0;
    unsigned ntmCellHeight = 0;
    unsigned ntmAvgWidth = 0;
};
constexpr DWORD NTM_ITALIC = 0x00000001;
constexpr DWORD NTM_BOLD = 0x00000020;
constexpr DWORD NTM_REGULAR = 0x00000040;

struct NEWTEXTMETRICEX {
    NEWTEXTMETRIC ntmTm;
};

// Called once per enumerated font; answering 0 stops the enumeration.
using FONTENUMPROC = std::function<int(const ENUMLOGFONTEX* font, const NEWTEXTMETRICEX* metrics,
                                       DWORD fontType, LPARAM data)>;

// Enumerates what `logFont` asks for (a null logFont asks for everything):
//   lfCharSet DEFAULT_CHARSET, no face name: every family once per character set it offers;
//   DEFAULT_CHARSET, a face name:            that family's fonts once per character set;
//   a character set, no face name:           every family offering it, once;
//   a character set and a face name:         that family's fonts in it.
// A family's fonts are its styles (scalable faces) or its pixel sizes (raster
// faces).  Face names compare without regard to case.  Answers the last value
// the callback gave (1 when it was never called).  flags must be 0.
int EnumFontFamiliesEx(HDC dc, const LOGFONT* logFont, const FONTENUMPROC& proc, LPARAM data,
                       DWORD flags = 0);
// The families (an empty or null family: one font per family, in its first
// character set) or one family's fonts in its first character set.
int EnumFontFamilies(HDC dc, const char16_t* family, const FONTENUMPROC& proc, LPARAM data);

// ---- The source of families ----

// One size of a raster family, or the metrics of a scalable one.
struct TFontFamilySize {
    TEXTMETRIC Metrics;
};

struct TFontFamilyInfo {
    WideString Name;
    DWORD FontType = TRUETYPE_FONTTYPE;  // RASTER_FONTTYPE, DEVICE_FONTTYPE, TRUETYPE_FONTTYPE or 0
    bool FixedPitch = false;
    // The character sets offered, in any order (reported in the table's order;
    // sets outside the table are dropped).
    std::vector<Byte> Charsets;
    // Style names; empty means {"Regular"}.  Raster and device fonts report
    // only their first style.
    std::vector<WideString> Styles;
    // Raster families: one entry per pixel size.  Others: the first entry,
    // when present, gives the metrics reported; else they are measured.
    std::vector<TFontFamilySize> Sizes;
};

using TFontFamilySource = std::function<std::vector<TFontFamilyInfo>()>;

// Replaces the families (an empty source goes back to fontconfig), forgets
// the list read so far and sends WM_FONTCHANGE to every top-level window.
void SetFontFamilySource(TFontFamilySource source);
// Forgets the list read so far (fonts were installed or removed) and sends
// WM_FONTCHANGE to every top-level window.
void NotifyFontChange();
// The families as the current source gives them (read once, then kept), in
// the source's order.  A family listed twice by the source is merged into one.
std::vector<TFontFamilyInfo> FontFamilies();
// The families fontconfig offers: scalable faces TrueType, bitmap faces
// raster with one size per pixel size; character sets from the languages
// each family covers.
std::vector<TFontFamilyInfo> FontconfigFamilies();

}  // namespace kiv
