// The font chooser's lists (see FontLists.h).
#include "platform/controls/FontLists.h"

#include <algorithm>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/DeviceCaps.h"

namespace kiv {

namespace {

// Fills Items with Values, each with its object, in one update.
template <class T, class TextOf, class DataOf>
void fillItems(TStrings* Items, const std::vector<T>& Values, TextOf text, DataOf data) {
    // BeginUpdate lets the list redraw once for the whole fill; the catch below pairs it with
    // EndUpdate when a text or data call throws and then rethrows, so the list never stays in the
    // updating state.
    Items->BeginUpdate();
    try {
        Items->Clear();
        // Each value's data goes into the item's object slot as an integer cast to a pointer;
        // FontListItemData casts it back.
        for (const T& v : Values) Items->AddObject(text(v), reinterpret_cast<TObject*>(data(v)));
    } catch (...) {
        Items->EndUpdate();
        throw;
    }
    Items->EndUpdate();
}

void addFamilies(HDC dc, std::vector<TFontListFamily>& families) {
    EnumFontFamilies(
        dc, nullptr,
        [&families](const ENUMLOGFONTEX* font, const NEWTEXTMETRICEX*, DWORD type, LPARAM) {
            const LOGFONT& lf = font->elfLogFont;
            const WideString name = FaceNameOf(lf);
            // Names are compared without regard to case and the first entry seen wins, so a family
            // keeps the type, pitch and character set of its first entry.
            const bool known = std::any_of(families.begin(), families.end(),
                                           [&](const TFontListFamily& f) { return SameText(f.Name, name); });
            if (!name.empty() && !known)
                families.push_back(
                    TFontListFamily{name, type, (lf.lfPitchAndFamily & 0x3) == FIXED_PITCH, lf.lfCharSet});
            // Returning 1 goes on with the enumeration.
            return 1;
        },
        0);
}

}  // namespace

std::vector<TFontListFamily> ListFontFamilies(HDC Printer) {
    std::vector<TFontListFamily> families;
    // Screen families are added before printer ones, so on a shared name the screen's entry is the
    // one kept.
    addFamilies(nullptr, families);
    if (Printer) addFamilies(Printer, families);
    // The stable sort keeps enumeration order among names that compare equal.
    std::stable_sort(families.begin(), families.end(),
                     [](const TFontListFamily& a, const TFontListFamily& b) {
                         return AnsiCompareText(a.Name, b.Name) < 0;
                     });
    return families;
}

std::vector<int> ListFontSizes(const WideString& Face) {
    std::vector<int> sizes;
    if (Face.empty()) return sizes;
    // The screen's pixels per inch, at least 1 so the division below is never by zero.
    const int ppi = std::max(1, GetDeviceCaps(nullptr, LOGPIXELSY));
    bool scalable = false;
    LOGFONT wanted;
    wanted.lfCharSet = DEFAULT_CHARSET;
    SetFaceName(wanted, Face);
    EnumFontFamiliesEx(
        nullptr, &wanted,
        [&](const ENUMLOGFONTEX*, const NEWTEXTMETRICEX* metrics, DWORD type, LPARAM) {
            // Scalable fonts (TrueType, vector, a device font of no other
            // kind) offer the standard sizes; that is the whole answer.
            if ((type & TRUETYPE_FONTTYPE) || type == 0 || type == DEVICE_FONTTYPE) {
                scalable = true;
                // Returning 0 stops the enumeration, and any raster sizes gathered before it are
                // dropped below in favour of the standard list.
                return 0;
            }
            // An entry that is neither scalable nor raster adds no size.
            if (!(type & RASTER_FONTTYPE)) return 1;
            // A raster size's points: its cell less the internal leading, rounded.
            const long pixels = static_cast<long>(metrics->ntmTm.tmHeight) - metrics->ntmTm.tmInternalLeading;
            if (pixels <= 0) return 1;
            // Rounds to the nearest point: 13 pixels at 96 per inch give (13*144 + 96) / 192 = 10,
            // from 9.75.
            const int points = static_cast<int>((pixels * 72 * 2 + ppi) / (2L * ppi));
            if (points <= 0) return 1;
            // The binary insertion keeps the sizes ascending and each value once.
            const auto at = std::lower_bound(sizes.begin(), sizes.end(), points);
            if (at == sizes.end() || *at != points) sizes.insert(at, points);
            return 1;
        },
        0);
    if (scalable) return std::vector<int>(std::begin(StandardFontSizes), std::end(StandardFontSizes));
    return sizes;
}

std::vector<TFontScript> ListFontScripts(const WideString& Face) {
    std::vector<TFontScript> scripts;
    if (Face.empty()) return scripts;
    // Every family in every character set, once each: the face's own entries
    // name its scripts.
    LOGFONT all;
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesEx(
        nullptr, &all,
        [&](const ENUMLOGFONTEX* font, const NEWTEXTMETRICEX*, DWORD, LPARAM) {
            const LOGFONT& lf = font->elfLogFont;
            // The enumeration reports every face; only entries whose name matches Face, case
            // ignored, add scripts.
            if (!SameText(FaceNameOf(lf), Face)) return 1;
            const bool listed = std::any_of(scripts.begin(), scripts.end(),
                                            [&](const TFontScript& s) { return s.Charset == lf.lfCharSet; });
            if (!listed) {
                // The table's own text lives as long as the program.
                for (const TFontScript& s : FontScripts())
                    if (s.Charset == lf.lfCharSet) scripts.push_back(s);
            }
            return 1;
        },
        0);
    return scripts;
}

void FillFontFamilies(TStrings* Items, HDC Printer) {
    fillItems(
        Items, ListFontFamilies(Printer), [](const TFontListFamily& f) { return f.Name; },
        [](const TFontListFamily& f) { return static_cast<std::intptr_t>(f.FontType); });
}

void FillFontSizes(TStrings* Items, const WideString& Face) {
    fillItems(
        Items, ListFontSizes(Face), [](int size) { return IntToStr(size); },
        [](int) { return std::intptr_t{0}; });
}

void FillFontScripts(TStrings* Items, const WideString& Face) {
    fillItems(
        Items, ListFontScripts(Face), [](const TFontScript& s) { return WideString(s.Name); },
        [](const TFontScript& s) { return static_cast<std::intptr_t>(s.Charset); });
}

}  // namespace kiv
