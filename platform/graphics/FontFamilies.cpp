// Font families.  The file reads in three steps: the script table, the
// source of families (fontconfig or a test's list, read once into a shared
// snapshot), and the two enumerations, which walk a snapshot so a callback
// that changes the source does not pull the list from under them.
#include "platform/graphics/FontFamilies.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"

namespace kiv {

// ---- The script table ----

const std::vector<TFontScript>& FontScripts() {
    // Built once, on first call. The order of the entries is the order in which every enumeration
    // reports a family's character sets, because scriptOrder uses a set's index here as the sort
    // key.
    static const std::vector<TFontScript> scripts = {
        {ANSI_CHARSET, u"Western"},     {EASTEUROPE_CHARSET, u"Central European"},
        {RUSSIAN_CHARSET, u"Cyrillic"}, {GREEK_CHARSET, u"Greek"},
        {TURKISH_CHARSET, u"Turkish"},  {BALTIC_CHARSET, u"Baltic"},
        {GB2312_CHARSET, u"GB2312"},    {CHINESEBIG5_CHARSET, u"Big5"},
        {HANGUL_CHARSET, u"Hangul"},    {SHIFTJIS_CHARSET, u"Japanese"},
        {SYMBOL_CHARSET, u"Symbol"},
    };
    return scripts;
}

// A linear search of the script table. A character set outside the table gives an empty name, and
// report passes that empty name on as elfScript.
WideString FontScriptName(Byte charset) {
    for (const TFontScript& s : FontScripts())
        if (s.Charset == charset) return s.Name;
    return {};
}

namespace font_families_detail {

// Gives the set's index in FontScripts, or -1 when the set is not in the table. mergeFamilies
// drops the sets that give -1 and sorts the rest by index, so Symbol, at index 10, always comes
// last.
int scriptOrder(Byte charset) {
    const auto& scripts = FontScripts();
    for (size_t i = 0; i < scripts.size(); ++i)
        if (scripts[i].Charset == charset) return static_cast<int>(i);
    return -1;
}

// ---- The source ----

// The languages whose coverage offers each character set (any one suffices).
struct CharsetLanguages {
    Byte Charset;
    std::vector<const char*> Languages;
};

// There is no Symbol entry here. FontconfigFamilies gives SYMBOL_CHARSET only to a face that
// matches none of these languages.
const std::vector<CharsetLanguages>& charsetLanguages() {
    static const std::vector<CharsetLanguages> table = {
        {ANSI_CHARSET, {"en", "fr", "de"}}, {EASTEUROPE_CHARSET, {"pl", "cs", "hu"}},
        {RUSSIAN_CHARSET, {"ru"}},          {GREEK_CHARSET, {"el"}},
        {TURKISH_CHARSET, {"tr"}},          {BALTIC_CHARSET, {"lt", "lv"}},
        {GB2312_CHARSET, {"zh-cn"}},        {CHINESEBIG5_CHARSET, {"zh-tw"}},
        {HANGUL_CHARSET, {"ko"}},           {SHIFTJIS_CHARSET, {"ja"}},
    };
    return table;
}

// Lock guards both Source and Families. A null Families means the list has not been read yet or
// has been forgotten. Because the list is shared, an enumeration that holds a snapshot keeps it
// alive after a reset.
struct SourceState {
    std::mutex Lock;
    TFontFamilySource Source;
    std::shared_ptr<const std::vector<TFontFamilyInfo>> Families;
};

SourceState& State() {
    static SourceState state;
    return state;
}

// This is a case-sensitive substring test, so "Bold Italic" and "SemiBold" both count as bold.
bool isBold(const WideString& style) { return style.find(u"Bold") != WideString::npos; }
bool isItalic(const WideString& style) {
    return style.find(u"Italic") != WideString::npos || style.find(u"Oblique") != WideString::npos;
}

// Metrics of a scalable face measured at 12 points on the screen.
TEXTMETRIC measure(const WideString& face, const WideString& style) {
    TImageCanvas canvas(1, 1);
    TFont* font = canvas.GetFont();
    font->SetName(face);
    // A negative height asks for the character height. 16 pixels on the 96 dpi screen is 16 × 72 /
    // 96 = 12 points.
    font->SetHeight(-16);
    font->SetStyle((isBold(style) ? fsBold : 0) | (isItalic(style) ? fsItalic : 0));
    canvas.RequiredState();
    TEXTMETRIC tm;
    GetTextMetrics(&canvas, tm);
    return tm;
}

// Merges families of one name (compared without regard to case): character
// sets, styles and sizes are joined, the first entry's type and pitch kept.
std::vector<TFontFamilyInfo> mergeFamilies(std::vector<TFontFamilyInfo> in) {
    // A family keeps the position of its first appearance, so the source's order survives the
    // merge.
    std::vector<TFontFamilyInfo> out;
    for (TFontFamilyInfo& f : in) {
        // Entries without a name are dropped, so a nameless family never reaches an enumeration.
        if (f.Name.empty()) continue;
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const TFontFamilyInfo& o) { return SameText(o.Name, f.Name); });
        if (same == out.end()) {
            // The first entry is moved whole, so its FontType and FixedPitch are the ones kept.
            out.push_back(std::move(f));
            continue;
        }
        for (Byte c : f.Charsets)
            if (std::find(same->Charsets.begin(), same->Charsets.end(), c) == same->Charsets.end())
                same->Charsets.push_back(c);
        for (WideString& s : f.Styles)
            if (std::find(same->Styles.begin(), same->Styles.end(), s) == same->Styles.end())
                same->Styles.push_back(std::move(s));
        // Sizes are matched by tmHeight alone, so a later size of the same height with other
        // metrics is discarded.
        for (TFontFamilySize& z : f.Sizes) {
            const bool known = std::any_of(
                same->Sizes.begin(), same->Sizes.end(),
                [&](const TFontFamilySize& o) { return o.Metrics.tmHeight == z.Metrics.tmHeight; });
            if (!known) same->Sizes.push_back(z);
        }
    }
    // These rules apply to every merged family, including a test source's, so the enumerations can
    // rely on at least one character set and one style.
    for (TFontFamilyInfo& f : out) {
        // Only the table's sets, in the table's order.
        std::erase_if(f.Charsets, [](Byte c) { return scriptOrder(c) < 0; });
        std::sort(f.Charsets.begin(), f.Charsets.end(),
                  [](Byte a, Byte b) { return scriptOrder(a) < scriptOrder(b); });
        // For example, a family that lists only sets outside the table ends up with Western alone.
        if (f.Charsets.empty()) f.Charsets.push_back(ANSI_CHARSET);
        if (f.Styles.empty()) f.Styles.push_back(u"Regular");
        // A scalable face's metrics are measured once, in its first style.
        if (!(f.FontType & RASTER_FONTTYPE) && f.Sizes.empty())
            f.Sizes.push_back(TFontFamilySize{measure(f.Name, f.Styles.front())});
        // Raster sizes are sorted by ascending height, so a whole-family enumeration reports the
        // smallest first, and a single-font enumeration reports only the smallest.
        if (f.FontType & RASTER_FONTTYPE)
            std::sort(f.Sizes.begin(), f.Sizes.end(), [](const TFontFamilySize& a, const TFontFamilySize& b) {
                return a.Metrics.tmHeight < b.Metrics.tmHeight;
            });
    }
    return out;
}

// If a list is kept, it is returned at once. Otherwise the source is copied under the lock, the
// list is built without the lock and then stored. Two callers may both build a list, but all of
// them get the one that was stored.
std::shared_ptr<const std::vector<TFontFamilyInfo>> Snapshot() {
    SourceState& state = State();
    std::unique_lock lock(state.Lock);
    if (state.Families) return state.Families;
    TFontFamilySource source = state.Source;
    lock.unlock();  // fontconfig and a test's source run without the lock
    auto families = std::make_shared<const std::vector<TFontFamilyInfo>>(
        mergeFamilies(source ? source() : FontconfigFamilies()));
    lock.lock();
    // Another caller may have stored a list while the lock was released. In that case its list
    // wins and this one is dropped.
    if (!state.Families) state.Families = std::move(families);
    return state.Families;
}

}  // namespace font_families_detail
using namespace font_families_detail;

std::vector<TFontFamilyInfo> FontconfigFamilies() {
    EnsureFontsLoaded();  // the configuration the text calls use is the current one
    std::vector<TFontFamilyInfo> families;
    FcPattern* pattern = FcPatternCreate();
    // FcObjectSetBuild takes a variable argument list that ends with a null pointer, and the cast
    // gives that terminator its expected type.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_SCALABLE, FC_SPACING, FC_PIXEL_SIZE,
                                            FC_LANG, static_cast<char*>(nullptr));
    // An empty pattern matches every installed font.
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    // fontconfig lists files in no useful order: families are gathered by
    // name first, then listed sorted so two runs agree.
    std::map<std::string, TFontFamilyInfo> byName;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* family = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
        const std::string name = reinterpret_cast<const char*>(family);
        // operator[] creates an empty entry for a new name. The empty Name is what marks the first
        // file seen for a family.
        TFontFamilyInfo& info = byName[name];
        const bool fresh = info.Name.empty();
        info.Name = Utf8ToUtf16(name);
        FcBool scalable = FcTrue;
        FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
        // The type and pitch come only from the first file of a family. Later files, even ones
        // that differ in being scalable, leave them as they are.
        if (fresh) {
            info.FontType = scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
            // Monospaced and character-cell spacing count as fixed pitch, and dual spacing counts
            // as proportional, since it lies below FC_MONO.
            info.FixedPitch = spacing >= FC_MONO;
        }
        FcChar8* style = nullptr;
        if (FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch && style) {
            WideString s = Utf8ToUtf16(reinterpret_cast<const char*>(style));
            if (std::find(info.Styles.begin(), info.Styles.end(), s) == info.Styles.end())
                info.Styles.push_back(std::move(s));
        }
        FcLangSet* langs = nullptr;
        // A table entry's set is added when any one of its languages matches exactly
        // (FcLangEqual). A match in language only, with a different territory, does not count.
        if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch && langs) {
            for (const CharsetLanguages& cl : charsetLanguages()) {
                const bool has = std::any_of(cl.Languages.begin(), cl.Languages.end(), [&](const char* lang) {
                    return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang)) == FcLangEqual;
                });
                if (has &&
                    std::find(info.Charsets.begin(), info.Charsets.end(), cl.Charset) == info.Charsets.end())
                    info.Charsets.push_back(cl.Charset);
            }
        }
        double pixels = 0;
        if (!scalable && FcPatternGetDouble(font, FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch &&
            pixels >= 1) {
            // A bitmap face carries no ascent in its pattern: the usual
            // four-fifths split of the cell stands in for it.
            TFontFamilySize size;
            size.Metrics.tmHeight = static_cast<int>(std::lround(pixels));
            // Ascent is four-fifths of the height, rounded to nearest. For height 13: (52 + 4) / 5
            // = 11, so the descent is 2.
            size.Metrics.tmAscent = (size.Metrics.tmHeight * 4 + 4) / 5;
            size.Metrics.tmDescent = size.Metrics.tmHeight - size.Metrics.tmAscent;
            // The max keeps a 1-pixel face at a width of 1 instead of 1 / 2 = 0.
            size.Metrics.tmAveCharWidth = std::max(1, size.Metrics.tmHeight / 2);
            size.Metrics.tmMaxCharWidth = size.Metrics.tmHeight;
            size.Metrics.tmWeight = FW_NORMAL;
            info.Sizes.push_back(size);
        }
    }
    // The names were already copied into std::string and WideString, so the set can be freed
    // before the final pass.
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // A std::map iterates in byte order of the UTF-8 names, so upper-case names sort before
    // lower-case ones.
    for (auto& [name, info] : byName) {
        // A face covering none of the table's languages is a symbol face.
        if (info.Charsets.empty()) info.Charsets.push_back(SYMBOL_CHARSET);
        // Regular first, the way a family's fonts are usually listed.
        std::stable_sort(
            info.Styles.begin(), info.Styles.end(),
            [](const WideString& a, const WideString& b) { return (a == u"Regular") > (b == u"Regular"); });
        families.push_back(std::move(info));
    }
    return families;
}

// Returns a copy, so the caller's vector does not change when the list is later forgotten.
std::vector<TFontFamilyInfo> FontFamilies() { return *Snapshot(); }

void NotifyFontChange() {
    {
        SourceState& state = State();
        std::lock_guard lock(state.Lock);
        state.Families.reset();
    }
    // The broadcast runs after the lock is released, so a handler that calls FontFamilies can
    // rebuild the list without blocking on the lock. A window destroyed by an earlier handler
    // fails IsWindow and is skipped.
    for (HWND h : GetChildWindows(nullptr))
        if (IsWindow(h)) SendMessage(h, WM_FONTCHANGE, 0, 0);
}

// The source is replaced and the list cleared in one locked step. NotifyFontChange then clears the
// list again, which changes nothing, and broadcasts.
void SetFontFamilySource(TFontFamilySource source) {
    {
        SourceState& state = State();
        std::lock_guard lock(state.Lock);
        state.Source = std::move(source);
        state.Families.reset();
    }
    NotifyFontChange();
}

// ---- Enumeration ----

namespace font_families_detail {

// One enumerated font: the family in one character set, one style, and for
// raster faces one size.
int report(const TFontFamilyInfo& family, Byte charset, const WideString& style, const TFontFamilySize* size,
           const FONTENUMPROC& proc, LPARAM data) {
    const bool raster = family.FontType & RASTER_FONTTYPE;
    NEWTEXTMETRICEX metrics;
    NEWTEXTMETRIC& tm = metrics.ntmTm;
    // The metrics come from the given size, or else from the family's first entry (which merging
    // measures for a scalable face). When neither exists, they keep their default values.
    if (size)
        static_cast<TEXTMETRIC&>(tm) = size->Metrics;
    else if (!family.Sizes.empty())
        static_cast<TEXTMETRIC&>(tm) = family.Sizes.front().Metrics;
    // A scalable face's style decides weight and slant (its metrics are its
    // first style's).
    if (!size) {
        tm.tmWeight = isBold(style) ? FW_BOLD : FW_NORMAL;
        tm.tmItalic = isItalic(style) ? 1 : 0;
    } else if (tm.tmWeight == 0) {
        tm.tmWeight = FW_NORMAL;
    }
    tm.tmCharSet = charset;
    // Because the bit means the opposite of its name, it is set for a proportional face. For
    // example, a proportional TrueType face gets FIXED_PITCH, TRUETYPE and VECTOR; a monospaced
    // raster face gets none of these bits; and a proportional face of type 0 gets FIXED_PITCH and
    // VECTOR.
    tm.tmPitchAndFamily =
        static_cast<Byte>((family.FixedPitch ? 0 : TMPF_FIXED_PITCH) |
                          (family.FontType & TRUETYPE_FONTTYPE ? TMPF_TRUETYPE | TMPF_VECTOR : 0) |
                          (family.FontType & DEVICE_FONTTYPE ? TMPF_DEVICE : 0) |
                          (raster || family.FontType & TRUETYPE_FONTTYPE ? 0 : TMPF_VECTOR));
    // Bold italic gives NTM_BOLD | NTM_ITALIC. A style with neither gives NTM_REGULAR.
    tm.ntmFlags = (tm.tmWeight >= FW_BOLD ? NTM_BOLD : 0) | (tm.tmItalic ? NTM_ITALIC : 0);
    if (!tm.ntmFlags) tm.ntmFlags = NTM_REGULAR;
    tm.ntmSizeEM = raster ? 0 : 2048;
    // Negative values are held at 0 before the conversion to unsigned.
    tm.ntmCellHeight = static_cast<unsigned>(std::max(0, tm.tmHeight));
    tm.ntmAvgWidth = static_cast<unsigned>(std::max(0, tm.tmAveCharWidth));

    ENUMLOGFONTEX font;
    LOGFONT& lf = font.elfLogFont;
    lf.lfHeight = tm.tmHeight;
    lf.lfWidth = tm.tmAveCharWidth;
    lf.lfWeight = tm.tmWeight;
    lf.lfItalic = tm.tmItalic;
    lf.lfCharSet = charset;
    lf.lfPitchAndFamily = family.FixedPitch ? FIXED_PITCH : VARIABLE_PITCH;
    SetFaceName(lf, family.Name);
    font.elfStyle = style;
    // The full name is the family name followed by a space and the style. For Regular it is the
    // family name alone.
    font.elfFullName = style == u"Regular" ? family.Name : WideString(family.Name).append(u" ").append(style);
    font.elfScript = FontScriptName(charset);
    // The pointers handed to the callback point at locals, so they are valid only during this
    // call.
    return proc(&font, &metrics, family.FontType, data);
}

// Reports a family in one character set: one font, or (wholeFamily) every
// style of a scalable face and every size of a raster one.  Answers the
// callback's last value; 0 stops.
int reportFamily(const TFontFamilyInfo& family, Byte charset, bool wholeFamily, const FONTENUMPROC& proc,
                 LPARAM data, bool& called) {
    const bool raster = family.FontType & RASTER_FONTTYPE;
    int result = 1;
    // A raster family with no sizes skips this branch and is reported through the style path
    // below, with no size. Styles is never empty here, because merging gives every family at least
    // "Regular".
    if (raster && !family.Sizes.empty()) {
        const size_t count = wholeFamily ? family.Sizes.size() : 1;
        for (size_t i = 0; i < count && result; ++i) {
            result = report(family, charset, family.Styles.front(), &family.Sizes[i], proc, data);
            called = true;
        }
        return result;
    }
    // Only TrueType faces list every style. Raster, device and vector faces report only their
    // first style, even for a whole family.
    const bool allStyles = wholeFamily && (family.FontType & TRUETYPE_FONTTYPE);
    const size_t count = allStyles ? family.Styles.size() : 1;
    for (size_t i = 0; i < count && result; ++i) {
        result = report(family, charset, family.Styles[i], nullptr, proc, data);
        called = true;
    }
    return result;
}

}  // namespace font_families_detail
using namespace font_families_detail;

// The device context and the flags are not used: every device answers the same families.
int EnumFontFamiliesEx(HDC, const LOGFONT* logFont, const FONTENUMPROC& proc, LPARAM data, DWORD) {
    if (!proc) return 0;
    // The snapshot is held for the whole walk, so a callback that resets the list does not affect
    // the families still to come.
    const auto families = Snapshot();
    const WideString face = logFont ? FaceNameOf(*logFont) : WideString();
    const Byte wanted = logFont ? logFont->lfCharSet : DEFAULT_CHARSET;
    int result = 1;
    bool called = false;
    for (const TFontFamilyInfo& family : *families) {
        if (!face.empty() && !SameText(face, family.Name)) continue;
        for (Byte charset : family.Charsets) {
            if (wanted != DEFAULT_CHARSET && charset != wanted) continue;
            // A whole family (all its styles or all its sizes) is reported only when a face name
            // was given.
            const int r = reportFamily(family, charset, !face.empty(), proc, data, called);
            result = r;
            // A callback answer of 0 ends the whole enumeration at once, not just this family.
            if (!r) return 0;
        }
    }
    // When nothing matched (for example, an unknown face name), the answer is 1.
    return called ? result : 1;
}

int EnumFontFamilies(HDC, const char16_t* familyName, const FONTENUMPROC& proc, LPARAM data) {
    if (!proc) return 0;
    const auto families = Snapshot();
    const WideString face = familyName ? WideString(familyName) : WideString();
    int result = 1;
    bool called = false;
    for (const TFontFamilyInfo& family : *families) {
        if (!face.empty() && !SameText(face, family.Name)) continue;
        // Merging leaves every family at least one set, so this reports the first set in the
        // table's order.
        const Byte charset = family.Charsets.empty() ? DEFAULT_CHARSET : family.Charsets.front();
        result = reportFamily(family, charset, !face.empty(), proc, data, called);
        if (!result) return 0;
    }
    return called ? result : 1;
}

}  // namespace kiv
