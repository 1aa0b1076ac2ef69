// The lists a font chooser shows, filled from the font-family service
// (platform/graphics/FontFamilies.h): the families, the point sizes of one
// face and the scripts (character sets) of one face.  The font dialog of our
// own and the format dialog's font page both fill their lists here, so a
// face shows the same sizes and scripts wherever it is chosen.
//
// The List* routines answer plain values; the Fill* routines put them into a
// list's items (clearing it first), with the family's font-type bits or the
// script's character set as each item's object.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/graphics/FontFamilies.h"

namespace kiv {

// The sizes offered for a scalable face (TrueType, vector and device fonts).
inline constexpr int StandardFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

struct TFontListFamily {
    WideString Name;
    DWORD FontType = 0;  // RASTER_FONTTYPE, DEVICE_FONTTYPE, TRUETYPE_FONTTYPE bits; 0 for a vector font
    bool FixedPitch = false;
    Byte Charset = DEFAULT_CHARSET;  // the first character set the family offers
};

// The families of the screen and, when Printer is given, of that printer,
// each once (names compared without regard to case), sorted by name the way
// a sorted string list sorts.
std::vector<TFontListFamily> ListFontFamilies(HDC Printer = nullptr);

// The point sizes of Face, ascending: the standard sizes for a scalable face;
// for a raster face the sizes its pixel heights make at the screen's pixels
// per inch, each once.  Empty for a face no family has.
std::vector<int> ListFontSizes(const WideString& Face);

// The scripts Face offers, in the order the enumeration reports them, each
// character set once.
std::vector<TFontScript> ListFontScripts(const WideString& Face);

// The item object of a filled list: the family's font-type bits (family
// lists) or the script's character set (script lists).
inline std::intptr_t FontListItemData(const TStrings* Items, int Index) {
    return reinterpret_cast<std::intptr_t>(Items->GetObjects(Index));
}

void FillFontFamilies(TStrings* Items, HDC Printer = nullptr);
void FillFontSizes(TStrings* Items, const WideString& Face);
void FillFontScripts(TStrings* Items, const WideString& Face);

}  // namespace kiv
