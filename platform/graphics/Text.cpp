// Text on a canvas with pango.
//
// Fonts: the repository's fontconfig file is loaded once into a fontconfig
// configuration of our own, and one pango font map uses it.  Text is laid
// out without hinting and without rounding glyph positions, so widths do not
// depend on the device (screen and printer agree); the layout context keeps
// an identity matrix and the cairo matrix alone places and rotates the glyphs.
// cairo's image backend puts every glyph at a whole pixel, which makes small
// Latin text uneven ("rn" closes up into "m"); so glyphs are drawn from masks
// of our own, rendered at quarter-pixel phases, at their unrounded positions.
// Shaped texts are kept per font and text, so measuring a text and drawing it,
// and painting it again, shape it once.
//
// Metrics follow the Windows rules: a negative LOGFONT height is the em size
// in pixels, a positive one the cell height (ascent + descent); ascent and
// descent are rounded up to whole pixels, the cell height is their sum, and
// a text's extent is its advance width (rounded) by the cell height.
//
// Order in this file: fonts and contexts, UTF-16 text, metrics and measuring,
// shaped texts, long lines (a line too wide for one layout, in pieces),
// glyph masks, drawing a run (ExtTextOut), line breaking and DrawText, canvas
// members.
#include "platform/graphics/Text.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <tuple>
#include <unordered_map>

#include "platform/core/Strings.h"

// AddressSanitizer as GCC and as clang announce it.
#if defined(__SANITIZE_ADDRESS__)
#define KIV_TEXT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIV_TEXT_ASAN 1
#endif
#endif
#if defined(KIV_TEXT_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace kiv {

// ---- Fonts and contexts ----

namespace {

// The process-wide text objects.  They live until the process ends; then
// everything pango and fontconfig hold is given back, so leak checkers see a
// clean exit.
struct TextSystem {
    std::string ConfigFile;
    PangoFontMap* FontMap = nullptr;
    PangoContext* Context = nullptr;     // left to right
    PangoContext* RtlContext = nullptr;  // right-to-left reading
    ~TextSystem() {
        if (Context) g_object_unref(Context);
        if (RtlContext) g_object_unref(RtlContext);
        if (FontMap) {
            pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(FontMap));
            g_object_unref(FontMap);
        }
    }
};

std::mutex& TextMutex() {
    static std::mutex m;
    return m;
}

// The fonts configuration: the file KIV_FONTCONFIG_FILE names; else an
// installed copy found from the program's own folder (<prefix>/bin/app reads
// <prefix>/share/kivlib/kivfonts.conf, wherever the prefix was put); else
// the source tree's; else the copy in the prefix the library was built for.
std::string FindConfigFile() {
    if (const char* env = std::getenv("KIV_FONTCONFIG_FILE"); env && *env) return env;
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> candidates;
#ifdef KIV_FONTCONFIG_FROM_BINDIR
    if (const fs::path program = fs::read_symlink("/proc/self/exe", ec); !ec)
        candidates.push_back(program.parent_path() / KIV_FONTCONFIG_FROM_BINDIR);
#endif
#ifdef KIV_SOURCE_DIR
    candidates.push_back(fs::path(KIV_SOURCE_DIR) / "fonts/kivfonts.conf");
#endif
#ifdef KIV_FONTCONFIG_INSTALLED
    candidates.push_back(KIV_FONTCONFIG_INSTALLED);
#endif
    for (const fs::path& file : candidates)
        if (fs::is_regular_file(file, ec)) return file.lexically_normal().string();
    return std::string();
}

PangoContext* NewContext(PangoFontMap* map, PangoDirection dir) {
    PangoContext* ctx = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(ctx, 96);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    pango_context_set_matrix(ctx, nullptr);
    pango_context_set_base_dir(ctx, dir);
    PangoLanguage* zh = pango_language_from_string("zh-cn");
    pango_context_set_language(ctx, zh);
    return ctx;
}

TextSystem& Text() {
    static TextSystem system;
    static std::once_flag once;
    std::call_once(once, [] {
        system.ConfigFile = FindConfigFile();
        FcConfig* config = nullptr;
        if (!system.ConfigFile.empty()) {
            config = FcConfigCreate();
#if defined(KIV_TEXT_ASAN)
            // fontconfig's parser drops a few patterns of the system files'
            // selectfont rules without freeing them; they would outlive the
            // process anyway, so the leak checker is told to look away.
            __lsan_disable();
#endif
            const bool loaded = FcConfigParseAndLoad(
                config, reinterpret_cast<const FcChar8*>(system.ConfigFile.c_str()), FcTrue);
#if defined(KIV_TEXT_ASAN)
            __lsan_enable();
#endif
            if (!loaded || !FcConfigBuildFonts(config)) {
                FcConfigDestroy(config);
                config = nullptr;
                system.ConfigFile.clear();
            }
        }
        system.FontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (config) {
            // The font map and fontconfig's current configuration both use it,
            // so cairo's own substitutions agree with pango's choice.
            FcConfigSetCurrent(config);
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(system.FontMap), config);
            FcConfigDestroy(config);  // both hold their own reference now
        }
        system.Context = NewContext(system.FontMap, PANGO_DIRECTION_LTR);
        system.RtlContext = NewContext(system.FontMap, PANGO_DIRECTION_RTL);
    });
    return system;
}

}  // namespace

const std::string& EnsureFontsLoaded() { return Text().ConfigFile; }

// ---- UTF-16 text ----

namespace {

// UTF-8 of a UTF-16 text with the byte offset of every code unit (and one
// past the end); unpaired surrogates become U+FFFD.
struct Utf8Text {
    std::string Bytes;
    std::vector<int> Offsets;
};

Utf8Text ToUtf8(std::u16string_view text) {
    Utf8Text out;
    out.Offsets.reserve(text.size() + 1);
    auto put = [&](char32_t c) {
        if (c < 0x80) {
            out.Bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            out.Bytes += static_cast<char>(0xC0 | (c >> 6));
            out.Bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out.Bytes += static_cast<char>(0xE0 | (c >> 12));
            out.Bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out.Bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out.Bytes += static_cast<char>(0xF0 | (c >> 18));
            out.Bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out.Bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out.Bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        out.Offsets.push_back(static_cast<int>(out.Bytes.size()));
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            put(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            out.Offsets.push_back(static_cast<int>(out.Bytes.size()));  // the low half starts nothing
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            put(0xFFFD);
        } else if (c == 0) {
            put(0x20);  // pango stops at NUL; a NUL inside the count shows as a blank
        } else {
            put(c);
        }
    }
    out.Offsets.push_back(static_cast<int>(out.Bytes.size()));
    return out;
}

std::u16string_view TextOf(const char16_t* text, int count) {
    if (!text) return {};
    if (count < 0) return std::u16string_view(text);
    return std::u16string_view(text, static_cast<size_t>(count));
}

bool IsCjk(char16_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Characters that may run right to left, or change the direction of those
// around them: Hebrew to the Syriac supplements, the presentation forms,
// the marks and embeddings, and the right-to-left blocks beyond the first
// plane (by their high surrogates).
bool MayRunRightToLeft(char16_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0xD802 || c == 0xD803 || c == 0xD83A || c == 0xD83B;
}

// Characters that shaping never joins with a neighbour, nor moves: printable
// ASCII, CJK ideographs, kana, Hangul syllables and full-width forms.
bool StandsAlone(char16_t c) {
    return (c >= 0x0020 && c <= 0x007E) || (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xFF01 && c <= 0xFF60);
}

}  // namespace

// ---- Metrics and measuring ----

namespace {

struct FontInfo {
    PangoFontDescription* Desc = nullptr;  // owned by the cache
    int Ascent = 0;
    int Descent = 0;
    int EmPixels = 0;
    int AveCharWidth = 0;
    int MaxCharWidth = 0;
    bool Underline = false;
    bool StrikeOut = false;
    // Lines of underlined and struck-out text, in pixels from the baseline
    // (underline below, strike-out above) and their thickness.
    int UnderlineOffset = 1;
    int StrikeOffset = 3;
    int LineThickness = 1;
    double AngleDegrees = 0;
};

using FontKey = std::tuple<std::u16string, int, int, int, int, int, int>;

PangoFontDescription* DescriptionFor(const LOGFONT& lf, double emPixels) {
    PangoFontDescription* desc = pango_font_description_new();
    WideString face = FaceNameOf(lf);
    WideString lower = face;
    for (auto& c : lower) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (face.empty() || lower == u"default") face = DefaultFontName();
    const std::string family = Utf16ToUtf8(face);
    pango_font_description_set_family(desc, family.c_str());
    pango_font_description_set_absolute_size(desc, emPixels * PANGO_SCALE);
    const int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp(lf.lfWeight, 100, 1000);
    pango_font_description_set_weight(desc, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(desc, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return desc;
}

struct RawFontMetrics {
    double Ascent = 0;
    double Descent = 0;
    int AveWidth = 0;
    int MaxWidth = 0;
    double UnderlinePosition = -1;  // pango: above the baseline is positive
    double StrikePosition = 3;
    double Thickness = 1;
};

// Metrics of the first font of a description, in pixels (unrounded).
RawFontMetrics RawMetrics(PangoFontDescription* desc) {
    PangoContext* ctx = Text().Context;
    PangoFont* font = pango_font_map_load_font(Text().FontMap, ctx, desc);
    RawFontMetrics out;
    if (font) {
        PangoFontMetrics* m = pango_font_get_metrics(font, pango_context_get_language(ctx));
        auto px = [](int v) { return static_cast<double>(v) / PANGO_SCALE; };
        out.Ascent = px(pango_font_metrics_get_ascent(m));
        out.Descent = px(pango_font_metrics_get_descent(m));
        out.AveWidth = static_cast<int>(std::lround(px(pango_font_metrics_get_approximate_char_width(m))));
        out.MaxWidth = static_cast<int>(std::lround(px(pango_font_metrics_get_approximate_digit_width(m))));
        out.UnderlinePosition = px(pango_font_metrics_get_underline_position(m));
        out.StrikePosition = px(pango_font_metrics_get_strikethrough_position(m));
        out.Thickness = px(pango_font_metrics_get_underline_thickness(m));
        pango_font_metrics_unref(m);
        g_object_unref(font);
    }
    return out;
}

int RoundWidth(double w);
double MeasureUtf16(const FontInfo& font, std::u16string_view text);

// The font of a logical font record; cached for the life of the process.
// Caller holds TextMutex.
const FontInfo& FontFor(const LOGFONT& lf) {
    struct Cache : std::map<FontKey, FontInfo> {
        ~Cache() {
            for (auto& entry : *this) pango_font_description_free(entry.second.Desc);
        }
    };
    static Cache cache;
    const FontKey key{FaceNameOf(lf), lf.lfHeight,    lf.lfWeight,    lf.lfItalic,
                      lf.lfUnderline, lf.lfStrikeOut, lf.lfEscapement};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    FontInfo info;
    // A height of 0 asks for the default size; positive heights are cell heights.
    double em = lf.lfHeight < 0 ? -static_cast<double>(lf.lfHeight) : 12.0;
    if (lf.lfHeight > 0) {
        PangoFontDescription* probe = DescriptionFor(lf, 100.0);
        const RawFontMetrics m = RawMetrics(probe);
        pango_font_description_free(probe);
        if (m.Ascent + m.Descent > 0) em = lf.lfHeight * 100.0 / (m.Ascent + m.Descent);
    }
    em = std::clamp(em, 1.0, 10000.0);
    info.Desc = DescriptionFor(lf, em);
    const RawFontMetrics raw = RawMetrics(info.Desc);
    const double ascent = raw.Ascent, descent = raw.Descent;
    info.AveCharWidth = raw.AveWidth;
    info.MaxCharWidth = raw.MaxWidth;
    info.LineThickness = std::max(1, static_cast<int>(std::lround(raw.Thickness)));
    info.UnderlineOffset = std::max(1, static_cast<int>(std::lround(-raw.UnderlinePosition)));
    info.StrikeOffset = std::max(1, static_cast<int>(std::lround(raw.StrikePosition)));
    if (lf.lfHeight > 0) {
        // A cell height is kept exactly: the ascent is rounded, the descent takes the rest.
        info.Ascent = static_cast<int>(std::lround(ascent));
        info.Descent = std::max(0, lf.lfHeight - info.Ascent);
    } else {
        // Tiny tolerances keep values like 11.0000001 from rounding up a pixel.
        info.Ascent = static_cast<int>(std::ceil(ascent - 1e-6));
        info.Descent = static_cast<int>(std::ceil(descent - 1e-6));
    }
    info.EmPixels = static_cast<int>(std::lround(em));
    info.Underline = lf.lfUnderline != 0;
    info.StrikeOut = lf.lfStrikeOut != 0;
    info.AngleDegrees = lf.lfEscapement / 10.0;
    // Shaped texts are kept by the address of their font: only a font that
    // lives in this cache may be measured, never a local copy.
    FontInfo& stored = cache.emplace(key, info).first->second;
    if (stored.AveCharWidth <= 0) stored.AveCharWidth = RoundWidth(MeasureUtf16(stored, u"x"));
    return stored;
}

// A single-paragraph layout of a UTF-8 text in a font.
PangoLayout* NewLayout(const FontInfo& font, const std::string& utf8, bool rtl) {
    PangoLayout* layout = pango_layout_new(rtl ? Text().RtlContext : Text().Context);
    pango_layout_set_font_description(layout, font.Desc);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

// Advance width of a layout in pixels (unrounded).
double LayoutWidth(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

int RoundWidth(double w) { return static_cast<int>(std::floor(std::min(w, double{1 << 30}) + 0.5)); }

// A pixel coordinate as an int; one past the int range (a line millions of
// pixels wide) is clipped to it, never wrapped.
int ClampedPixel(double v) {
    constexpr double limit = 1 << 30;
    return static_cast<int>(std::lround(std::clamp(v, -limit, limit)));
}

// ---- Shaped texts ----

// One glyph of a shaped text: its font, index and pen position in pixels
// from the layout's top-left corner.
struct PlacedGlyph {
    cairo_scaled_font_t* Font = nullptr;  // held by the layout
    unsigned Index = 0;
    double X = 0;
    double Y = 0;
};

// A text laid out in one font: the layout and what drawing and measuring ask
// of it.  Simple texts (every glyph found, in fonts no taller than
// kLargestMaskedFont pixels) are drawn from the glyph list and its masks.
struct ShapedText {
    PangoLayout* Layout = nullptr;
    double Width = 0;
    double Baseline = 0;
    bool Simple = true;
    bool Large = false;  // a font taller than kLargestMaskedFont
    std::vector<PlacedGlyph> Glyphs;
};

constexpr double kLargestMaskedFont = 300;

void Place(ShapedText& shaped) {
    shaped.Width = LayoutWidth(shaped.Layout);
    shaped.Baseline = static_cast<double>(pango_layout_get_baseline(shaped.Layout)) / PANGO_SCALE;
    PangoLayoutIter* iter = pango_layout_get_iter(shaped.Layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        if (!run) continue;
        PangoRectangle logical;
        pango_layout_iter_get_run_extents(iter, nullptr, &logical);
        const int baseline = pango_layout_iter_get_baseline(iter);
        cairo_scaled_font_t* font =
            PANGO_IS_CAIRO_FONT(run->item->analysis.font)
                ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font))
                : nullptr;
        if (!font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
            shaped.Simple = false;
            continue;
        }
        cairo_font_extents_t extents;
        cairo_scaled_font_extents(font, &extents);
        if (extents.height > kLargestMaskedFont) {
            shaped.Simple = false;
            shaped.Large = true;
        }
        int x = logical.x;
        const PangoGlyphString* glyphs = run->glyphs;
        for (int i = 0; i < glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& g = glyphs->glyphs[i];
            if (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
                shaped.Simple = false;  // pango draws its own box for these
            } else if (g.glyph != PANGO_GLYPH_EMPTY) {
                shaped.Glyphs.push_back({font, g.glyph,
                                         static_cast<double>(x + g.geometry.x_offset) / PANGO_SCALE,
                                         static_cast<double>(baseline + g.geometry.y_offset) / PANGO_SCALE});
            }
            x += g.geometry.width;
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
}

// The shaped texts of the process, by font, direction and UTF-8 text.  A
// grid paints the same few thousand short texts again and again; the cache
// is emptied when it grows past that.  A long text (a memo's contents) is
// kept alone, until the next long one.  What Get answers stays valid until
// the next call.  Caller holds TextMutex.
class ShapedCache {
public:
    ~ShapedCache() {
        Clear();
        if (FLong.Layout) g_object_unref(FLong.Layout);
    }

    const ShapedText& Get(const FontInfo& font, const std::string& utf8, bool rtl) {
        const FontInfo* address = &font;
        FKey.assign(reinterpret_cast<const char*>(&address), sizeof(address));
        FKey += rtl ? 'R' : 'L';
        FKey += utf8;
        if (utf8.size() > kLongText) {
            if (FLong.Layout && FLongKey == FKey) return FLong;
            if (FLong.Layout) g_object_unref(FLong.Layout);
            FLong = Make(font, utf8, rtl);
            FLongKey = FKey;
            return FLong;
        }
        if (auto it = FEntries.find(FKey); it != FEntries.end()) return it->second;
        if (FEntries.size() >= kCapacity) Clear();
        return FEntries.emplace(FKey, Make(font, utf8, rtl)).first->second;
    }

    void Clear() {
        for (auto& entry : FEntries) g_object_unref(entry.second.Layout);
        FEntries.clear();
    }

private:
    static constexpr size_t kCapacity = 8192;
    static constexpr size_t kLongText = 1024;  // bytes of UTF-8

    static ShapedText Make(const FontInfo& font, const std::string& utf8, bool rtl) {
        ShapedText shaped;
        shaped.Layout = NewLayout(font, utf8, rtl);
        Place(shaped);
        return shaped;
    }

    std::unordered_map<std::string, ShapedText> FEntries;
    std::string FKey;
    ShapedText FLong;
    std::string FLongKey;
};

ShapedCache& Shaped() {
    static ShapedCache cache;
    return cache;
}

// ---- Long lines ----
//
// pango counts a line's extent in 1/1024 pixel in 32-bit integers, so one
// layout of a line wider than about two million pixels (some 180,000
// characters of a large bold font) wraps around.  A line longer than
// PieceUnits is therefore laid out in pieces, each short enough that its
// extent cannot reach that, cut where the glyphs on either side do not
// interact (TextCutNear); a text holding right-to-left characters is first
// cut into its runs of one embedding level, and the pieces are put in
// visual order as the bidirectional algorithm orders those runs.  Widths
// are added in doubles, and drawing puts down only the pieces that show.

// Units of one piece: no character advances more than 8 em, so a piece
// reaches at most 2^20 pixels, half the extent pango can count.
std::size_t PieceUnits(const FontInfo& font) {
    const std::size_t em = static_cast<std::size_t>(std::max(font.EmPixels, 1));
    return std::clamp<std::size_t>((std::size_t{1} << 20) / (8 * em), 16, 8192);
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether text may be cut before unit at (0 < at < size) without changing
// what either side draws.
bool CleanCut(std::u16string_view text, std::size_t at) {
    const char16_t before = text[at - 1], after = text[at];
    if (IsLowSurrogate(after) || g_unichar_ismark(after) || after == 0x200D || before == 0x200D) return false;
    auto apart = [](char16_t c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    return apart(before) || apart(after) || (StandsAlone(before) && StandsAlone(after));
}

// Whether the cut keeps a character whole: no pair split, no mark torn
// from its base.
bool WholeCut(std::u16string_view text, std::size_t at) {
    return !(IsHighSurrogate(text[at - 1]) && IsLowSurrogate(text[at])) && !g_unichar_ismark(text[at]);
}

std::size_t CutNear(std::u16string_view text, std::size_t at, bool backward, std::size_t reach) {
    const std::size_t n = text.size();
    at = std::min(at, n);
    if (at == 0 || at == n) return at;
    if (backward) {
        const std::size_t low = at > reach ? at - reach : 0;
        for (std::size_t c = at; c > low; --c)
            if (CleanCut(text, c)) return c;
        if (low == 0) return 0;
        for (std::size_t c = at; c > low; --c)
            if (WholeCut(text, c)) return c;
    } else {
        const std::size_t high = std::min(n, at + reach);
        for (std::size_t c = at; c < high; ++c)
            if (CleanCut(text, c)) return c;
        if (high == n) return n;
        for (std::size_t c = at; c < high; ++c)
            if (WholeCut(text, c)) return c;
    }
    return at;
}

// One piece of a long line: units [Start, End), laid out right to left or
// not; Width is measured when first needed (negative until then).
struct TextPiece {
    std::size_t Start = 0;
    std::size_t End = 0;
    std::uint8_t Level = 0;
    double Width = -1;
};

// A long line cut into pieces in visual order, left to right.
struct LongLine {
    const FontInfo* Font = nullptr;
    bool Rtl = false;
    WideString Text;
    std::vector<TextPiece> Pieces;
    double Width = -1;  // of them all, once measured
    // A line holding a break draws it as a box, which pango draws: as the
    // whole line would be, every piece is then drawn as outlines, so a long
    // text looks the same as a short one showing the same.
    bool Outlined = false;
};

// The embedding level of every UTF-16 unit of text (the low half of a pair
// takes its high half's), with a base direction of rtl; empty when the text
// is left to right throughout.
std::vector<std::uint8_t> EmbeddingLevels(std::u16string_view text, bool rtl) {
    std::vector<std::uint8_t> levels;
    if (!rtl && std::none_of(text.begin(), text.end(), MayRunRightToLeft)) return levels;
    const Utf8Text utf8 = ToUtf8(text);
    PangoDirection dir = rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
    guint8* perChar =
        pango_log2vis_get_embedding_levels(utf8.Bytes.data(), static_cast<int>(utf8.Bytes.size()), &dir);
    levels.resize(text.size(), rtl ? 1 : 0);
    if (!perChar) return levels;
    // ToUtf8 makes one character of a pair and of every other unit.
    std::size_t ch = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        levels[i] = perChar[ch];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            levels[++i] = perChar[ch];
        ++ch;
    }
    g_free(perChar);
    return levels;
}

// The pieces of one line of text that holds no break, at text[offset ..]:
// its runs of one embedding level cut to pieces no longer than limit, in
// visual order (from the highest level down to the lowest odd one, every
// stretch of pieces at that level or above is reversed).
void CutLine(std::u16string_view text, std::size_t offset, bool rtl, std::size_t limit,
             std::vector<TextPiece>& out) {
    const std::vector<std::uint8_t> levels = EmbeddingLevels(text, rtl);
    const std::size_t n = text.size(), first = out.size();
    for (std::size_t start = 0; start < n;) {
        std::size_t runEnd = n;
        const std::uint8_t level = levels.empty() ? 0 : levels[start];
        if (!levels.empty())
            for (runEnd = start + 1; runEnd < n && levels[runEnd] == level;) ++runEnd;
        while (start < runEnd) {
            std::size_t end = runEnd;
            if (end - start > limit) {
                end = start + CutNear(text.substr(start, runEnd - start), limit, true, limit / 2);
                if (end == start) end = start + limit;
            }
            out.push_back({offset + start, offset + end, level, -1});
            start = end;
        }
    }
    std::uint8_t highest = 0, lowestOdd = 255;
    for (std::size_t i = first; i < out.size(); ++i) {
        highest = std::max(highest, out[i].Level);
        if (out[i].Level & 1) lowestOdd = std::min(lowestOdd, out[i].Level);
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = first; i < out.size();) {
            if (out[i].Level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < out.size() && out[j].Level >= level) ++j;
            std::reverse(out.begin() + static_cast<std::ptrdiff_t>(i),
                         out.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
}

// A line break is drawn as a box, and the bidirectional algorithm orders
// the text between two breaks on its own: so a text of many lines is cut
// just after breaks (a CR LF pair kept whole), as many lines to a piece as
// fit in limit, and each piece is laid out as the whole text would lay it
// out; only a line longer than limit is cut further, by CutLine.  With a
// right-to-left base the pieces between breaks run from the right.
void CutIntoPieces(LongLine& line, std::size_t limit) {
    const std::u16string_view text = line.Text;
    const std::size_t n = text.size();
    // Where the line that starts at `from` ends, its break included.
    auto lineEnd = [&](std::size_t from) {
        const std::size_t at = FindLineBreak(text, from);
        if (at == std::u16string_view::npos) return n;
        return text[at] == u'\r' && at + 1 < n && text[at + 1] == u'\n' ? at + 2 : at + 1;
    };
    std::vector<std::vector<TextPiece>> groups;  // in the text's order
    for (std::size_t start = 0; start < n;) {
        std::size_t end = lineEnd(start);
        if (end - start > limit) {
            groups.emplace_back();
            CutLine(text.substr(start, end - start), start, line.Rtl, limit, groups.back());
            start = end;
            continue;
        }
        for (std::size_t next; end < n && (next = lineEnd(end)) - start <= limit;) end = next;
        groups.push_back({TextPiece{start, end, static_cast<std::uint8_t>(line.Rtl ? 1 : 0), -1}});
        start = end;
    }
    if (line.Rtl) std::reverse(groups.begin(), groups.end());
    for (std::vector<TextPiece>& group : groups)
        line.Pieces.insert(line.Pieces.end(), group.begin(), group.end());
}

// The pieces of a long line; the last few lines asked keep theirs, widths
// included: a cell measures its text and then draws it, on every paint.
// Caller holds TextMutex; the answer stays valid until the next call.
LongLine& LongLineOf(const FontInfo& font, std::u16string_view text, bool rtl) {
    static constexpr std::size_t kKept = 3;
    static std::vector<LongLine> kept;  // the latest first
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const LongLine& k = kept[i];
        if (k.Font != &font || k.Rtl != rtl || k.Text.size() != text.size() ||
            std::memcmp(k.Text.data(), text.data(), text.size() * sizeof(char16_t)) != 0)
            continue;
        std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                    kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return kept.front();
    }
    if (kept.size() == kKept) kept.pop_back();
    LongLine line;
    line.Font = &font;
    line.Rtl = rtl;
    line.Text.assign(text);
    line.Outlined = FindLineBreak(text) != std::u16string_view::npos;
    CutIntoPieces(line, PieceUnits(font));
    kept.insert(kept.begin(), std::move(line));
    return kept.front();
}

double PieceWidth(const FontInfo& font, LongLine& line, TextPiece& piece) {
    if (piece.Width < 0) {
        const std::u16string_view text =
            std::u16string_view(line.Text).substr(piece.Start, piece.End - piece.Start);
        piece.Width = Shaped().Get(font, ToUtf8(text).Bytes, line.Rtl).Width;
    }
    return piece.Width;
}

double LongWidth(const FontInfo& font, LongLine& line) {
    if (line.Width < 0) {
        double sum = 0;
        for (TextPiece& piece : line.Pieces) sum += PieceWidth(font, line, piece);
        line.Width = sum;
    }
    return line.Width;
}

double MeasureUtf16(const FontInfo& font, std::u16string_view text) {
    if (text.empty()) return 0;
    if (text.size() > PieceUnits(font)) return LongWidth(font, LongLineOf(font, text, false));
    return Shaped().Get(font, ToUtf8(text).Bytes, false).Width;
}

// ---- Glyph masks ----

// A glyph's coverage at one quarter-pixel phase: an 8-bit mask whose
// top-left pixel lies at (Left, Top) from the pen position rounded down.
struct GlyphMask {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Bits;
};

constexpr int kPhases = 4;

// Glyph masks by scaled font, glyph and phase; the fonts are referenced for
// as long as their masks are kept.  Caller holds TextMutex.
class GlyphMasks {
public:
    ~GlyphMasks() { Clear(); }

    // Makes room for count more masks; masks got before stay valid until the
    // next call.
    void Reserve(size_t count) {
        if (FMasks.size() + count > kCapacity) Clear();
    }

    const GlyphMask& Get(cairo_scaled_font_t* font, unsigned index, int phase) {
        const Key key{font, index, phase};
        if (auto it = FMasks.find(key); it != FMasks.end()) return it->second;
        if (FFonts.emplace(font).second) cairo_scaled_font_reference(font);
        return FMasks.emplace(key, Render(font, index, phase)).first->second;
    }

    void Clear() {
        FMasks.clear();
        for (cairo_scaled_font_t* font : FFonts) cairo_scaled_font_destroy(font);
        FFonts.clear();
    }

private:
    struct Key {
        cairo_scaled_font_t* Font;
        unsigned Index;
        int Phase;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.Font) ^
                   (static_cast<size_t>(k.Index) * 4 + k.Phase) * 0x9E3779B97F4A7C15ull;
        }
    };
    static constexpr size_t kCapacity = 16384;

    // The glyph's outline filled with anti-aliasing at (phase / 4, 0).
    static GlyphMask Render(cairo_scaled_font_t* font, unsigned index, int phase) {
        GlyphMask mask;
        const double shift = static_cast<double>(phase) / kPhases;
        cairo_glyph_t glyph{index, shift, 0};
        cairo_text_extents_t ink;
        cairo_scaled_font_glyph_extents(font, &glyph, 1, &ink);
        if (ink.width <= 0 || ink.height <= 0) return mask;
        mask.Left = static_cast<int>(std::floor(ink.x_bearing + shift)) - 1;
        mask.Top = static_cast<int>(std::floor(ink.y_bearing)) - 1;
        mask.Width = static_cast<int>(std::ceil(ink.x_bearing + shift + ink.width)) + 1 - mask.Left;
        mask.Height = static_cast<int>(std::ceil(ink.y_bearing + ink.height)) + 1 - mask.Top;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, mask.Width, mask.Height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_scaled_font(cr, font);
        glyph.x = shift - mask.Left;
        glyph.y = -mask.Top;
        cairo_glyph_path(cr, &glyph, 1);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        mask.Bits.resize(static_cast<size_t>(mask.Width) * static_cast<size_t>(mask.Height));
        for (int y = 0; y < mask.Height; ++y)
            std::copy_n(data + static_cast<size_t>(y) * stride, mask.Width,
                        mask.Bits.begin() + static_cast<std::ptrdiff_t>(y) * mask.Width);
        cairo_surface_destroy(surface);
        return mask;
    }

    std::unordered_map<Key, GlyphMask, KeyHash> FMasks;
    std::set<cairo_scaled_font_t*> FFonts;
};

GlyphMasks& Masks() {
    static GlyphMasks masks;
    return masks;
}

// Whether cr draws on an image surface with a plain translation, where glyph
// masks can be put down pixel for pixel.
bool PixelAligned(cairo_t* cr) {
    if (cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0;
}

// Draws a shaped text with its top-left corner at (x, y) in the source of cr.
// Glyphs go down at their unrounded positions: on an image surface from the
// quarter-pixel masks, composed into one mask for the run; elsewhere (turned
// or scaled text) as filled outlines; on a vector surface as glyphs.
void ShowShaped(cairo_t* cr, const ShapedText& shaped, double x, double y) {
    const cairo_surface_type_t target = cairo_surface_get_type(cairo_get_target(cr));
    if (target != CAIRO_SURFACE_TYPE_IMAGE && (target != CAIRO_SURFACE_TYPE_RECORDING || !shaped.Large)) {
        // A PDF page or a recording keeps the glyphs as text of embedded fonts.
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, shaped.Layout);
        return;
    }
    // A recording (a metafile) is played later, mostly onto pixels, where
    // cairo keeps an image of every glyph it puts down for as long as the
    // font lives: glyphs too large for our own masks would fill that store
    // with images hundreds of pixels wide, so they are recorded as outlines,
    // as they are drawn on pixels here.
    if (!shaped.Simple || !PixelAligned(cr)) {
        cairo_move_to(cr, x, y);
        pango_cairo_layout_path(cr, shaped.Layout);
        cairo_fill(cr);
        return;
    }
    if (shaped.Glyphs.empty()) return;
    double dx = x, dy = y;
    cairo_user_to_device(cr, &dx, &dy);
    // Only what the clip lets through is composed (a long text in a narrow cell).
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_user_to_device(cr, &cx0, &cy0);
    cairo_user_to_device(cr, &cx1, &cy1);
    const TRect clip{static_cast<int>(std::floor(cx0)), static_cast<int>(std::floor(cy0)),
                     static_cast<int>(std::ceil(cx1)), static_cast<int>(std::ceil(cy1))};
    // Where each glyph's mask lands on the device, and the box of them all.
    struct Put {
        const GlyphMask* Mask;
        int X, Y;
    };
    thread_local std::vector<Put> puts;
    puts.clear();
    Masks().Reserve(shaped.Glyphs.size());
    TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const PlacedGlyph& g : shaped.Glyphs) {
        const double gx = dx + g.X;
        // Far outside the clip (explicit advances of a long text) a glyph
        // is passed over before its place is made an int.
        if (gx < clip.Left - 4 * kLargestMaskedFont || gx > clip.Right + 4 * kLargestMaskedFont) continue;
        const double scaled = std::floor(gx * kPhases + 0.5);
        const int whole = static_cast<int>(std::floor(scaled / kPhases));
        const int phase = static_cast<int>(scaled) - whole * kPhases;
        const int gy = static_cast<int>(std::floor(dy + g.Y + 0.5));
        const GlyphMask& mask = Masks().Get(g.Font, g.Index, phase);
        if (mask.Bits.empty()) continue;
        const Put put{&mask, whole + mask.Left, gy + mask.Top};
        if (put.X >= clip.Right || put.Y >= clip.Bottom || put.X + mask.Width <= clip.Left ||
            put.Y + mask.Height <= clip.Top)
            continue;
        box.Left = std::min(box.Left, put.X);
        box.Top = std::min(box.Top, put.Y);
        box.Right = std::max(box.Right, put.X + mask.Width);
        box.Bottom = std::max(box.Bottom, put.Y + mask.Height);
        puts.push_back(put);
    }
    if (puts.empty()) return;
    const int width = box.Right - box.Left, height = box.Bottom - box.Top;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    thread_local std::vector<std::uint8_t> bits;
    bits.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    for (const Put& put : puts) {
        const GlyphMask& m = *put.Mask;
        for (int row = 0; row < m.Height; ++row) {
            std::uint8_t* to =
                bits.data() + static_cast<size_t>(put.Y - box.Top + row) * stride + (put.X - box.Left);
            const std::uint8_t* from = m.Bits.data() + static_cast<size_t>(row) * m.Width;
            for (int i = 0; i < m.Width; ++i)
                to[i] = static_cast<std::uint8_t>(std::min(255, to[i] + from[i]));
        }
    }
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(bits.data(), CAIRO_FORMAT_A8, width, height, stride);
    // The mask is placed in device pixels: undo the translation for it.
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, surface, box.Left, box.Top);
    cairo_set_matrix(cr, &saved);
    cairo_surface_destroy(surface);
}

}  // namespace

std::size_t TextCutNear(std::u16string_view text, std::size_t at, bool backward) {
    return CutNear(text, at, backward, 256);
}

bool GetTextExtentPoint32(HDC dc, const char16_t* text, int count, TSize& size) {
    if (!dc) return false;
    dc->RequiredState();
    std::lock_guard<std::mutex> lock(TextMutex());
    const FontInfo& font = FontFor(dc->State().Font);
    size.cx = RoundWidth(MeasureUtf16(font, TextOf(text, count)));
    size.cy = font.Ascent + font.Descent;
    return true;
}

int GetTextLinesWidth(HDC dc, const char16_t* text, int count) {
    if (!dc) return 0;
    dc->RequiredState();
    std::lock_guard<std::mutex> lock(TextMutex());
    const FontInfo& font = FontFor(dc->State().Font);
    const std::u16string_view str = TextOf(text, count);
    // A long text's lines are laid out one after another on one layout of
    // their own, not kept in the shaped-text cache they would flood.  The
    // last few long texts keep their answers: a sheet may show several.
    static constexpr size_t kLongUnits = 4096, kKept = 4;
    struct Kept {
        const FontInfo* Font = nullptr;
        WideString Text;
        int Width = 0;
    };
    static std::vector<Kept> kept;  // the latest first
    const bool longText = str.size() >= kLongUnits;
    if (longText) {
        for (size_t i = 0; i < kept.size(); ++i) {
            const WideString& k = kept[i].Text;
            if (kept[i].Font != &font || k.size() != str.size() ||
                std::memcmp(k.data(), str.data(), str.size() * sizeof(char16_t)) != 0)
                continue;
            std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                        kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return kept.front().Width;
        }
    }
    PangoLayout* own = longText ? NewLayout(font, std::string(), false) : nullptr;
    int widest = 0;
    for (size_t start = 0; start < str.size();) {
        size_t end = start;
        while (end < str.size() && str[end] != u'\r' && str[end] != u'\n') ++end;
        if (end > start) {
            const std::u16string_view line = str.substr(start, end - start);
            double width = 0;
            if (line.size() > PieceUnits(font)) {
                width = MeasureUtf16(font, line);
            } else if (own) {
                const std::string utf8 = ToUtf8(line).Bytes;
                pango_layout_set_text(own, utf8.data(), static_cast<int>(utf8.size()));
                width = LayoutWidth(own);
            } else {
                width = MeasureUtf16(font, line);
            }
            widest = std::max(widest, RoundWidth(width));
        }
        start = end + 1;
    }
    if (own) {
        g_object_unref(own);
        if (kept.size() == kKept) kept.pop_back();
        kept.insert(kept.begin(), Kept{&font, WideString(str), widest});
    }
    return widest;
}

bool GetTextMetrics(HDC dc, TEXTMETRIC& tm) {
    if (!dc) return false;
    dc->RequiredState();
    std::lock_guard<std::mutex> lock(TextMutex());
    const LOGFONT& lf = dc->State().Font;
    const FontInfo& font = FontFor(lf);
    tm = TEXTMETRIC{};
    tm.tmAscent = font.Ascent;
    tm.tmDescent = font.Descent;
    tm.tmHeight = font.Ascent + font.Descent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - font.EmPixels);
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = font.AveCharWidth;
    tm.tmMaxCharWidth = std::max(font.MaxCharWidth, font.AveCharWidth);
    tm.tmWeight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmPitchAndFamily = lf.lfPitchAndFamily | TMPF_TRUETYPE;
    tm.tmCharSet = lf.lfCharSet;
    return true;
}

// ---- Drawing a run ----

namespace {

void SetSource(cairo_t* cr, TColor color) {
    const TColor c = ColorToRGB(color);
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Underline and strike-out of a run whose cell's top-left corner is at the
// origin of cr, turned as the run is.  They are drawn here rather than by
// pango, so they run under spaces too and sit at whole-pixel offsets from the
// baseline.
void RunLines(cairo_t* cr, const FontInfo& font, double width) {
    if (!font.Underline && !font.StrikeOut) return;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (font.Underline)
        cairo_rectangle(cr, 0, font.Ascent + font.UnderlineOffset, std::round(width), font.LineThickness);
    if (font.StrikeOut)
        cairo_rectangle(cr, 0, font.Ascent - font.StrikeOffset, std::round(width), font.LineThickness);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Draws one line of text whose top-left cell corner is at (x, y) in the
// canvas' logical coordinates, rotated about that point by the font angle.
// positions, when given, places each character: its start, and after the
// last one where the line ends.
// Caller holds TextMutex; cr is already clipped and translated.
void DrawRun(cairo_t* cr, const FontInfo& font, const Utf8Text& utf8, double x, double y, TColor textColor,
             bool rtl, const std::vector<double>* positions,
             const std::vector<int>* underlineUnits = nullptr) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    if (font.AngleDegrees != 0) cairo_rotate(cr, -font.AngleDegrees * std::numbers::pi / 180.0);
    SetSource(cr, textColor);
    double width = 0;
    if (!positions) {
        if (underlineUnits && !underlineUnits->empty()) {
            // Prefix underlines come from pango, on a layout of its own.
            ShapedText marked;
            marked.Layout = NewLayout(font, utf8.Bytes, rtl);
            PangoAttrList* list = pango_attr_list_new();
            for (int unit : *underlineUnits) {
                PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
                a->start_index = static_cast<guint>(utf8.Offsets[static_cast<size_t>(unit)]);
                a->end_index = static_cast<guint>(utf8.Offsets[static_cast<size_t>(unit) + 1]);
                pango_attr_list_insert(list, a);
            }
            pango_layout_set_attributes(marked.Layout, list);
            pango_attr_list_unref(list);
            marked.Simple = false;
            marked.Width = LayoutWidth(marked.Layout);
            marked.Baseline = static_cast<double>(pango_layout_get_baseline(marked.Layout)) / PANGO_SCALE;
            ShowShaped(cr, marked, 0, font.Ascent - marked.Baseline);
            width = marked.Width;
            g_object_unref(marked.Layout);
        } else {
            const ShapedText& shaped = Shaped().Get(font, utf8.Bytes, rtl);
            ShowShaped(cr, shaped, 0, font.Ascent - shaped.Baseline);
            width = shaped.Width;
        }
    } else {
        // Explicit advances, on the baseline of the whole text (taken from
        // its head: a long text is not laid out whole).  A word (with the
        // spaces after it) whose glyphs, shaped whole, take about the room
        // its advances give goes down whole, its glyphs drawn evenly closer
        // or further apart to fill that room: put one by one at positions
        // rounded to whole pixels, the letters of a small font sit unevenly,
        // a space's width apart here and there.  Right to left, where the
        // advances spread the letters, or for a word too long for one
        // layout, each character is placed on its own.
        const size_t head = std::min(utf8.Offsets.size() - 1, PieceUnits(font));
        const double baseline =
            Shaped().Get(font, utf8.Bytes.substr(0, static_cast<size_t>(utf8.Offsets[head])), rtl).Baseline;
        const size_t n = utf8.Offsets.size() - 1;
        const auto bytesOf = [&utf8](size_t from, size_t to) {
            const int b0 = utf8.Offsets[from], b1 = utf8.Offsets[to];
            return utf8.Bytes.substr(static_cast<size_t>(b0), static_cast<size_t>(std::max(0, b1 - b0)));
        };
        const auto isSpace = [&utf8](size_t k) {
            const size_t b = static_cast<size_t>(utf8.Offsets[k]);
            return b < utf8.Bytes.size() && utf8.Bytes[b] == ' ';
        };
        const bool imageTarget = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
        for (size_t i = 0, j = 0; i < n; i = j) {
            j = i + 1;
            if (!rtl)
                while (j < n && !(isSpace(j - 1) && !isSpace(j))) ++j;
            const ShapedText* word = nullptr;
            double ratio = 0;
            if (!rtl && j - i > 1 && j - i <= PieceUnits(font)) {
                word = &Shaped().Get(font, bytesOf(i, j), rtl);
                ratio = word->Width > 0 ? ((*positions)[j] - (*positions)[i]) / word->Width : 0;
            }
            if (word && ratio >= 0.8 && ratio <= 1.25) {
                if (imageTarget && word->Simple && PixelAligned(cr)) {
                    ShapedText fitted = *word;
                    for (PlacedGlyph& g : fitted.Glyphs) g.X *= ratio;
                    ShowShaped(cr, fitted, (*positions)[i], font.Ascent - baseline);
                } else {
                    cairo_save(cr);
                    cairo_translate(cr, (*positions)[i], 0);
                    cairo_scale(cr, ratio, 1);
                    ShowShaped(cr, *word, 0, font.Ascent - baseline);
                    cairo_restore(cr);
                }
                continue;
            }
            for (size_t k = i; k < j; ++k) {
                const std::string one = bytesOf(k, k + 1);
                if (!one.empty())
                    ShowShaped(cr, Shaped().Get(font, one, rtl), (*positions)[k], font.Ascent - baseline);
            }
        }
        // The last entry is where the last advance ends.
        width = positions->empty() ? 0 : positions->back();
    }
    RunLines(cr, font, width);
    cairo_restore(cr);
}

// The four corners of a rotated text cell (width x height) whose top-left
// corner is at (x, y).
void RotatedCellPath(cairo_t* cr, double x, double y, double width, double height, double degrees) {
    const double a = -degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    auto pt = [&](double u, double v) {
        return std::pair<double, double>{x + u * c - v * s, y + u * s + v * c};
    };
    const auto p0 = pt(0, 0), p1 = pt(width, 0), p2 = pt(width, height), p3 = pt(0, height);
    cairo_move_to(cr, p0.first, p0.second);
    cairo_line_to(cr, p1.first, p1.second);
    cairo_line_to(cr, p2.first, p2.second);
    cairo_line_to(cr, p3.first, p3.second);
    cairo_close_path(cr);
}

// Tells a recording canvas's recorder about a line of text drawn with the
// device context's state; (x, y) is the logical top-left corner of the cell.
void RecordRun(HDC dc, const LOGFONT& font, double x, double y, unsigned options, const TRect* rect,
               std::u16string_view text, const int* dx) {
    TCanvasRecorder* recorder = dc->Recorder();
    if (!recorder) return;
    const TDeviceState& s = dc->State();
    const TPoint org = dc->GetOrigin();
    TTextRun run;
    run.Font = font;
    run.TextColor = s.TextColor;
    run.BkColor = s.BkColor;
    run.BkMode = s.BkMode;
    run.X = ClampedPixel(x + org.X);
    run.Y = ClampedPixel(y + org.Y);
    run.Options = options & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING);
    if (rect) {
        run.Rect =
            TRect{std::min(rect->Left, rect->Right) + org.X, std::min(rect->Top, rect->Bottom) + org.Y,
                  std::max(rect->Left, rect->Right) + org.X, std::max(rect->Top, rect->Bottom) + org.Y};
    } else {
        run.Options &= ~(ETO_OPAQUE | ETO_CLIPPED);
    }
    run.Text.assign(text);
    if (dx) run.Dx.assign(dx, dx + text.size());
    if (const TRegionData* clip = dc->ClipRegion()) {
        run.Clipped = true;
        run.Clip = clip->RectList();
    }
    recorder->TextOut(run);
}

// Draws a long line whose cell has its top-left corner at (x, y) or, with
// fromRight, its top-right corner there; rotated about that point by the
// font angle (fromRight only for level text).  Only the pieces that reach
// into the clip are measured and drawn, going out from the end the line is
// set from; the background of an OPAQUE mode is filled where it shows.
// Caller holds TextMutex; cr is already clipped.
void DrawLong(cairo_t* cr, const FontInfo& font, LongLine& line, double x, double y, bool fromRight,
              TColor textColor, bool opaque, TColor bkColor) {
    const double a = -font.AngleDegrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // The stretch of the baseline direction, from (x, y), that the clip can
    // show: the clip box's corners projected on it, widened by how far ink
    // and a turned cell reach past a pen position.
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const double cx : {cx0, cx1})
        for (const double cy : {cy0, cy1}) {
            const double u = (cx - x) * c + (cy - y) * s;
            lo = std::min(lo, u);
            hi = std::max(hi, u);
        }
    const double reach = 2.0 * (font.EmPixels + font.AveCharWidth) + font.Ascent + font.Descent;
    lo -= reach;
    hi += reach;
    // The pieces that show, each with where it starts along the baseline.
    struct Shown {
        TextPiece* Piece;
        double U;
    };
    std::vector<Shown> shown;
    double first = 0, last = 0;  // the stretch the line covers, as far as it was measured
    if (!fromRight) {
        double u = 0;
        for (TextPiece& piece : line.Pieces) {
            if (u > hi) break;
            const double w = PieceWidth(font, line, piece);
            if (u + w >= lo) shown.push_back({&piece, u});
            u += w;
        }
        last = u;
    } else {
        double u = 0;
        for (auto it = line.Pieces.rbegin(); it != line.Pieces.rend() && u >= lo; ++it) {
            u -= PieceWidth(font, line, *it);
            if (u <= hi) shown.push_back({&*it, u});
        }
        first = u;
    }
    if (opaque) {
        const double from = std::max(first, lo), to = std::min(last, hi);
        if (to > from) {
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            SetSource(cr, bkColor);
            RotatedCellPath(cr, x + std::round(from) * c, y + std::round(from) * s, std::round(to - from),
                            font.Ascent + font.Descent, font.AngleDegrees);
            cairo_fill(cr);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        }
    }
    const std::u16string_view text = line.Text;
    auto utf8Of = [&](const TextPiece& piece) {
        return ToUtf8(text.substr(piece.Start, piece.End - piece.Start));
    };
    if (!line.Outlined || cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE) {
        for (const Shown& one : shown)
            DrawRun(cr, font, utf8Of(*one.Piece), x + one.U * c, y + one.U * s, textColor, line.Rtl, nullptr);
        return;
    }
    // A line drawn as outlines has the outlines of all its pieces that show
    // filled at once, as one layout of the whole line has them: where two
    // glyphs meet, the pixels they share are covered once.
    cairo_save(cr);
    SetSource(cr, textColor);
    cairo_new_path(cr);
    for (const Shown& one : shown) {
        const ShapedText& shaped = Shaped().Get(font, utf8Of(*one.Piece).Bytes, line.Rtl);
        cairo_save(cr);
        cairo_translate(cr, x + one.U * c, y + one.U * s);
        if (font.AngleDegrees != 0) cairo_rotate(cr, a);
        cairo_move_to(cr, 0, font.Ascent - shaped.Baseline);
        pango_cairo_layout_path(cr, shaped.Layout);
        cairo_restore(cr);
    }
    cairo_fill(cr);
    for (const Shown& one : shown) {
        cairo_save(cr);
        cairo_translate(cr, x + one.U * c, y + one.U * s);
        if (font.AngleDegrees != 0) cairo_rotate(cr, a);
        RunLines(cr, font, one.Piece->Width);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

}  // namespace

bool ExtTextOut(HDC dc, int x, int y, unsigned options, const TRect* rect, const char16_t* text, int count,
                const int* dx) {
    if (!dc) return false;
    dc->RequiredState();
    cairo_t* cr = dc->NewCairoContext();
    if (!cr) return false;
    const TDeviceState& s = dc->State();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (rect && (options & ETO_OPAQUE)) {
        const TRect r{std::min(rect->Left, rect->Right), std::min(rect->Top, rect->Bottom),
                      std::max(rect->Left, rect->Right), std::max(rect->Top, rect->Bottom)};
        SetSource(cr, s.BkColor);
        cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
        cairo_fill(cr);
    }
    if (rect && (options & ETO_CLIPPED)) {
        cairo_rectangle(cr, rect->Left, rect->Top, rect->Right - rect->Left, rect->Bottom - rect->Top);
        cairo_clip(cr);
    }
    const std::u16string_view whole = TextOf(text, count);
    if (whole.empty() && rect && (options & ETO_OPAQUE))
        RecordRun(dc, s.Font, x, y, options, rect, whole, nullptr);
    if (!whole.empty()) {
        std::lock_guard<std::mutex> lock(TextMutex());
        const FontInfo& font = FontFor(s.Font);
        const bool updateCp = (s.TextAlign & TA_UPDATECP) != 0;
        const unsigned h = s.TextAlign & TA_CENTER;
        const bool rtl = (options & ETO_RTLREADING) != 0;
        const bool longLine = !dx && whole.size() > PieceUnits(font);
        LongLine* line = longLine ? &LongLineOf(font, whole, rtl) : nullptr;
        // A long line's width is measured only where something needs it all.
        const bool needWidth = !longLine || updateCp || h == TA_CENTER || dc->Recorder() ||
                               (h == TA_RIGHT && font.AngleDegrees != 0);
        const Utf8Text utf8 = longLine ? Utf8Text{} : ToUtf8(whole);
        std::vector<double> positions;
        double width = 0;
        if (dx) {
            // Where each character starts, and where the last one ends.
            for (size_t i = 0; i < whole.size(); ++i) {
                positions.push_back(width);
                width += dx[i];
            }
            positions.push_back(width);
        } else if (longLine) {
            if (needWidth) width = LongWidth(font, *line);
        } else {
            width = Shaped().Get(font, utf8.Bytes, rtl).Width;
        }
        double px = updateCp ? dc->GetPenPos().X : x;
        double py = updateCp ? dc->GetPenPos().Y : y;
        // The reference point along the baseline direction and across it.
        double along = 0, across = 0;
        if (h == TA_RIGHT)
            along = -width;
        else if (h == TA_CENTER)
            along = -width / 2;
        const unsigned v = s.TextAlign & TA_BASELINE;
        if (v == TA_BASELINE)
            across = -font.Ascent;
        else if (v == TA_BOTTOM)
            across = -(font.Ascent + font.Descent);
        const double a = -font.AngleDegrees * std::numbers::pi / 180.0;
        const double ox = px + along * std::cos(a) - across * std::sin(a);
        const double oy = py + along * std::sin(a) + across * std::cos(a);
        if (longLine) {
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
            if (dc->Recorder()) RecordRun(dc, s.Font, ox, oy, options, rect, whole, nullptr);
            // A level line set from its right end is laid out from there, so
            // its width is not needed.
            const bool fromRight = h == TA_RIGHT && !needWidth;
            DrawLong(cr, font, *line, fromRight ? px - across * std::sin(a) : ox,
                     fromRight ? py + across * std::cos(a) : oy, fromRight, s.TextColor, s.BkMode == OPAQUE,
                     s.BkColor);
        } else {
            if (s.BkMode == OPAQUE) {
                SetSource(cr, s.BkColor);
                RotatedCellPath(cr, ox, oy, RoundWidth(width), font.Ascent + font.Descent, font.AngleDegrees);
                cairo_fill(cr);
            }
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
            RecordRun(dc, s.Font, ox, oy, options, rect, whole, dx);
            DrawRun(cr, font, utf8, ox, oy, s.TextColor, rtl, dx ? &positions : nullptr);
        }
        if (updateCp) {
            const int advance =
                (h == TA_RIGHT) ? -ClampedPixel(width) : (h == TA_CENTER ? 0 : ClampedPixel(width));
            dc->State().PenPos =
                TPoint{ClampedPixel(dc->GetPenPos().X + static_cast<double>(advance)), dc->GetPenPos().Y};
        }
    }
    cairo_destroy(cr);
    return true;
}

bool TextOut(HDC dc, int x, int y, const char16_t* text, int count) {
    return ExtTextOut(dc, x, y, 0, nullptr, text, count < 0 ? 0 : count);
}

// ---- Line breaking ----

std::vector<TTextLine> BreakTextLines(const WideString& text, unsigned format, int maxWidth,
                                      const std::function<int(int start, int end)>& widthOf) {
    std::vector<TTextLine> lines;
    const int n = static_cast<int>(text.size());
    auto at = [&](int i) { return text[static_cast<size_t>(i)]; };
    const bool single = (format & DT_SINGLELINE) != 0;
    const bool wrap = !single && (format & DT_WORDBREAK) != 0;
    const bool breakWords = (format & DT_EDITCONTROL) != 0;
    auto isBreak = [&](int i) { return !single && (at(i) == u'\r' || at(i) == u'\n'); };
    // The token starting at i: a run of spaces, one CJK character (breakable
    // on both sides) or a word.
    auto tokenEnd = [&](int i, int limit) {
        int j = i + 1;
        if (at(i) == u' ') {
            while (j < limit && at(j) == u' ') ++j;
        } else if (!IsCjk(at(i))) {
            while (j < limit && at(j) != u' ' && !IsCjk(at(j))) ++j;
        }
        return j;
    };

    int paraStart = 0;
    for (;;) {
        int paraEnd = paraStart;
        while (paraEnd < n && !isBreak(paraEnd)) ++paraEnd;
        if (!wrap || paraEnd == paraStart) {
            lines.push_back({paraStart, paraEnd});
        } else {
            int start = paraStart;
            while (start < paraEnd) {
                int end = start;  // end of the last piece that fits
                int i = start;
                while (i < paraEnd) {
                    const int j = tokenEnd(i, paraEnd);
                    if (at(i) == u' ') {
                        i = j;  // spaces at a break do not count
                        continue;
                    }
                    if (widthOf(start, j) <= maxWidth) {
                        end = j;
                        i = j;
                        continue;
                    }
                    if (end == start) {
                        // The first piece alone is too wide: a long word is cut
                        // only for edit controls, otherwise it gets its own line.
                        end = j;
                        if (breakWords) {
                            end = i + 1;
                            while (end < j && widthOf(start, end + 1) <= maxWidth) ++end;
                        }
                    }
                    break;
                }
                if (i >= paraEnd && end == start) end = paraEnd;
                int trimmed = end;
                while (trimmed > start && at(trimmed - 1) == u' ') --trimmed;
                lines.push_back({start, trimmed});
                start = end;
                while (start < paraEnd && at(start) == u' ') ++start;
            }
        }
        if (paraEnd >= n) break;
        // CR LF, LF CR, CR or LF end a paragraph; a final one adds no line.
        int next = paraEnd + 1;
        if (next < n && at(next) != at(paraEnd) && (at(next) == u'\r' || at(next) == u'\n')) ++next;
        if (next >= n) break;
        paraStart = next;
    }
    return lines;
}

// ---- DrawText ----

namespace {

struct PreparedText {
    WideString Text;
    std::vector<int> Underlined;  // indexes in Text of prefix-underlined characters
};

PreparedText Prepare(std::u16string_view in, unsigned format, int tabWidth) {
    PreparedText out;
    const bool prefixes = (format & DT_NOPREFIX) == 0;
    size_t lineStart = 0;  // where the line being prepared starts in out.Text
    for (size_t i = 0; i < in.size(); ++i) {
        char16_t c = in[i];
        if (prefixes && c == u'&') {
            if (i + 1 < in.size()) {
                ++i;
                c = in[i];
                if (c != u'&' && (format & DT_HIDEPREFIX) == 0)
                    out.Underlined.push_back(static_cast<int>(out.Text.size()));
            } else {
                continue;
            }
        }
        if (c == u'\t') {
            if (format & DT_EXPANDTABS) {
                // Tabs become spaces up to the next stop of tabWidth characters.
                const size_t col = out.Text.size() - lineStart;
                const size_t pad = static_cast<size_t>(tabWidth) - col % static_cast<size_t>(tabWidth);
                out.Text.append(pad, u' ');
            }
            continue;
        }
        if ((format & DT_SINGLELINE) && (c == u'\r' || c == u'\n')) continue;
        out.Text += c;
        if (c == u'\r' || c == u'\n') lineStart = out.Text.size();
    }
    return out;
}

// The pen positions of one paragraph, laid out alone, into X[0 .. Units]:
// before each of its UTF-16 units and after its last, from the paragraph's
// start.  Offsets[0 .. Units] are the units' byte offsets in the paragraph's
// UTF-8.  The layout is walked once, character by character: asking for
// each position apart would walk the text from its start every time.  A
// position is a character's leading edge (its right edge in a right-to-left
// run); a unit that starts no character (the low half of a pair) takes the
// position of the unit before it.
void WalkParagraph(PangoLayout* layout, const int* offsets, size_t units, double* x,
                   std::vector<double>& atByte) {
    const int first = offsets[0];
    const size_t bytes = static_cast<size_t>(offsets[units] - first);
    atByte.assign(bytes + 1, std::numeric_limits<double>::quiet_NaN());
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        const int index = pango_layout_iter_get_index(iter);
        if (index < 0 || static_cast<size_t>(index) > bytes) continue;
        PangoRectangle logical;
        pango_layout_iter_get_char_extents(iter, &logical);
        const PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        const bool rtlRun = run && (run->item->analysis.level & 1) != 0;
        atByte[static_cast<size_t>(index)] =
            static_cast<double>(rtlRun ? logical.x + logical.width : logical.x) / PANGO_SCALE;
    } while (pango_layout_iter_next_char(iter));
    pango_layout_iter_free(iter);
    // The walk stops on the last character; the end is asked for once.
    if (std::isnan(atByte.back())) {
        PangoRectangle end;
        pango_layout_index_to_pos(layout, static_cast<int>(bytes), &end);
        atByte.back() = static_cast<double>(end.x) / PANGO_SCALE;
    }
    double base = 0, last = 0;
    for (size_t i = 0; i <= units; ++i) {
        const double at = atByte[static_cast<size_t>(offsets[i] - first)];
        const double px = std::isnan(at) ? last : at;
        if (i == 0) base = px;
        x[i] = px - base;
        last = px;
    }
}

// The pen position before every UTF-16 unit of a text (and after its last),
// from the start of the unit's paragraph, so that measuring a piece of a
// line is a subtraction.  Each paragraph (ended by CR or LF) is laid out on
// its own: one layout of a text of many lines costs more than its length.
// A short text's paragraphs come from the shaped-text cache, which a grid's
// many short texts share.  A long one (a log pasted into a cell) goes
// through one layout of its own, and only its advances are kept, for the one
// text last asked: a wrapped cell measures its text and then draws it, and
// the second call finds the first one's answer.  Caller holds TextMutex; the
// answer stays valid until the next call.
const std::vector<double>& TextAdvances(const FontInfo& font, const WideString& str) {
    static constexpr size_t kLongUnits = 4096;
    static std::vector<double> shortAnswer;
    struct LongAnswer {
        const FontInfo* Font = nullptr;
        WideString Text;
        std::vector<double> X;
    };
    static LongAnswer last;
    static std::vector<double> atByte;
    const bool longText = str.size() >= kLongUnits;
    if (longText && last.Font == &font && last.Text == str) return last.X;
    const size_t limit = PieceUnits(font);

    const Utf8Text utf8 = ToUtf8(str);
    std::vector<double>& x = longText ? last.X : shortAnswer;
    x.assign(str.size() + 1, 0.0);
    PangoLayout* own = longText ? NewLayout(font, std::string(), false) : nullptr;
    const size_t n = str.size();
    for (size_t start = 0; start <= n;) {
        size_t end = start;
        while (end < n && str[end] != u'\r' && str[end] != u'\n') ++end;
        // A paragraph too long for one layout is walked piece by piece, each
        // piece's positions moved on by the pieces before it.
        const std::u16string_view para = std::u16string_view(str).substr(start, end - start);
        double offset = 0;
        for (size_t from = start; from < end;) {
            size_t to = end;
            if (to - from > limit) {
                to = start + CutNear(para, from - start + limit, true, limit / 2);
                if (to <= from) to = from + limit;
            }
            const char* bytes = utf8.Bytes.data() + utf8.Offsets[from];
            const int length = utf8.Offsets[to] - utf8.Offsets[from];
            PangoLayout* layout = own;
            if (own)
                pango_layout_set_text(own, bytes, length);
            else
                layout = Shaped().Get(font, std::string(bytes, static_cast<size_t>(length)), false).Layout;
            WalkParagraph(layout, &utf8.Offsets[from], to - from, &x[from], atByte);
            for (size_t i = from; i <= to; ++i) x[i] += offset;
            offset = x[to];
            from = to;
        }
        start = end + 1;
    }
    if (own) g_object_unref(own);
    if (longText) {
        last.Font = &font;
        last.Text = str;
    }
    return x;
}

// The advance of each UTF-16 unit of a line [start, end) of str from the pen
// positions x, for the recorder: the differences of the units' rounded ends
// from the line's start, so that they add up to the line's rounded width
// without drifting along it.  None for a line that may hold a run set right
// to left, whose pen positions do not follow its characters' order.
std::vector<int> LineAdvances(const WideString& str, const std::vector<double>& x, int start, int end) {
    const auto first = str.begin() + start, last = str.begin() + end;
    if (std::any_of(first, last, MayRunRightToLeft)) return {};
    std::vector<int> dx;
    dx.reserve(static_cast<size_t>(std::max(0, end - start)));
    int placed = 0;
    for (int i = start; i < end; ++i) {
        const int at = RoundWidth(x[static_cast<size_t>(i) + 1] - x[static_cast<size_t>(start)]);
        dx.push_back(at - placed);
        placed = at;
    }
    return dx;
}

}  // namespace

int DrawText(HDC dc, const char16_t* text, int count, TRect& r, unsigned format) {
    if (!dc) return 0;
    dc->RequiredState();
    const std::u16string_view input = TextOf(text, count);
    const int tabChars = (format & DT_TABSTOP) ? std::max(1, static_cast<int>((format >> 8) & 0xFF)) : 8;
    const unsigned layoutFormat = (format & DT_TABSTOP) ? (format & ~0xFF00u) : format;
    const PreparedText prepared = Prepare(input, layoutFormat, tabChars);
    const WideString& str = prepared.Text;
    const bool calc = (format & DT_CALCRECT) != 0;
    const bool rtl = (format & DT_RTLREADING) != 0;
    if (str.empty()) {
        if (calc) {
            r.Right = r.Left;
            r.Bottom = r.Top;
        }
        return 0;
    }

    std::lock_guard<std::mutex> lock(TextMutex());
    const FontInfo& font = FontFor(dc->State().Font);
    const int lineHeight = font.Ascent + font.Descent;

    // Advances of every prefix of each paragraph, so measuring a piece is a
    // subtraction.
    const std::vector<double>& x = TextAdvances(font, str);
    auto widthOf = [&](int start, int end) -> int {
        if (end <= start) return 0;
        // Pieces measured apart from their neighbours (kerning across the cut
        // is not counted), rounded as a drawn run is.
        return RoundWidth(std::abs(x[static_cast<size_t>(end)] - x[static_cast<size_t>(start)]));
    };

    const int maxWidth = r.Right - r.Left;
    const std::vector<TTextLine> lines = BreakTextLines(str, layoutFormat, maxWidth, widthOf);
    int blockWidth = 0;
    for (const TTextLine& line : lines) blockWidth = std::max(blockWidth, widthOf(line.Start, line.End));
    const int blockHeight = lineHeight * static_cast<int>(lines.size());

    if (calc) {
        r.Right = r.Left + blockWidth;
        r.Bottom = r.Top + blockHeight;
        return blockHeight;
    }

    int top = r.Top;
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM)
            top = r.Bottom - lineHeight;
        else if (format & DT_VCENTER)
            top = r.Top + (r.Bottom - r.Top - lineHeight) / 2;
    }

    cairo_t* cr = dc->NewCairoContext();
    if (!cr) return 0;
    if ((format & DT_NOCLIP) == 0) {
        cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        cairo_clip(cr);
    }
    const TDeviceState& s = dc->State();
    // DrawText lays out horizontally.  The upright font comes from the font
    // cache, not as a copy of `font`: shaped texts are kept by their font's
    // address, and a copy on the stack would share one address with every
    // other font drawn this way, so a text once drawn would keep its first
    // size and face.
    LOGFONT level = s.Font;
    level.lfEscapement = level.lfOrientation = 0;
    const FontInfo& upright = FontFor(level);
    // Only the lines that meet the clip are drawn: a long text in a small
    // rectangle costs what it shows.
    double clipTop = 0, clipBottom = 0, clipLeft = 0, clipRight = 0;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    int y = top;
    for (const TTextLine& line : lines) {
        if (y >= clipBottom) break;
        if (y + lineHeight <= clipTop) {
            y += lineHeight;
            continue;
        }
        const int w = widthOf(line.Start, line.End);
        int left = r.Left;
        const bool right = ((format & DT_RIGHT) != 0) != rtl;
        if (format & DT_CENTER)
            left = r.Left + (maxWidth - w) / 2;
        else if (right)
            left = r.Right - w;
        if (line.End > line.Start) {
            const WideString piece =
                str.substr(static_cast<size_t>(line.Start), static_cast<size_t>(line.End - line.Start));
            const Utf8Text pieceUtf8 = ToUtf8(piece);
            std::vector<int> underline;
            for (int u : prepared.Underlined)
                if (u >= line.Start && u < line.End) underline.push_back(u - line.Start);
            if (s.BkMode == OPAQUE) {
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                SetSource(cr, s.BkColor);
                // Only the part in the clip: a long line's box may pass what
                // cairo's coordinates hold.
                const double from = std::max<double>(left, clipLeft - 1);
                const double to = std::min<double>(static_cast<double>(left) + w, clipRight + 1);
                cairo_rectangle(cr, from, y, std::max(0.0, to - from), lineHeight);
                cairo_fill(cr);
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
            }
            // A line drawn as one run goes to a recorder with the advances it
            // was laid out with: played at another size, each character is
            // placed where the layout put it, not where a font rounded to
            // whole pixels there would, so the line keeps its length (a line
            // laid out to fill its rectangle ran past it, or fell short).
            const bool oneRun = piece.size() <= PieceUnits(upright) || !underline.empty();
            const std::vector<int> advances = oneRun && !rtl && dc->Recorder()
                                                  ? LineAdvances(str, x, line.Start, line.End)
                                                  : std::vector<int>();
            RecordRun(dc, level, left, y, (format & DT_NOCLIP) ? 0u : ETO_CLIPPED, &r, piece,
                      advances.empty() ? nullptr : advances.data());
            if (!oneRun)
                DrawLong(cr, upright, LongLineOf(upright, piece, rtl), left, y, false, s.TextColor, false,
                         s.BkColor);
            else
                DrawRun(cr, upright, pieceUtf8, left, y, s.TextColor, rtl, nullptr, &underline);
        }
        y += lineHeight;
    }
    cairo_destroy(cr);
    return (top - r.Top) + blockHeight;
}

// ---- Canvas members ----

void TCanvas::TextOut(int x, int y, const WideString& text) {
    Changing();
    RequiredState();
    ExtTextOut(this, x, y, static_cast<unsigned>(FTextFlags), nullptr, text.c_str(),
               static_cast<int>(text.size()));
    MoveTo(x + TextWidth(text), y);
    Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const WideString& text) {
    Changing();
    RequiredState();
    unsigned options = ETO_CLIPPED | static_cast<unsigned>(FTextFlags);
    if (FBrush->GetStyle() != bsClear) options |= ETO_OPAQUE;
    ExtTextOut(this, x, y, options, &r, text.c_str(), static_cast<int>(text.size()));
    Changed();
}

TSize TCanvas::TextExtent(const WideString& text) {
    TSize size;
    GetTextExtentPoint32(this, text.c_str(), static_cast<int>(text.size()), size);
    return size;
}

}  // namespace kiv
