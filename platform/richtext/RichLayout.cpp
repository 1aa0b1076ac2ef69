// Layout and drawing of a rich-text document with pango (see RichLayout.h).
// The text system's fontconfig configuration (loaded by the graphics layer)
// is shared through fontconfig's current configuration; this file keeps a
// pango context of its own with the same settings: no hinting, unrounded
// glyph positions and an identity matrix, so widths agree on every device.
#include "platform/richtext/RichLayout.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Regions.h"
#include "platform/graphics/Text.h"

namespace kiv {

namespace {

// ---- Pango context and text ----

// The engine's font map and context.  Made after the text system (whose
// fontconfig configuration they use), they are given back before it at the
// end of the process, so leak checkers see a clean exit.
struct RichTextSystem {
    PangoFontMap* FontMap = nullptr;
    PangoContext* Context = nullptr;
    RichTextSystem() {
        EnsureFontsLoaded();
        FontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (FcConfig* config = FcConfigGetCurrent())
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(FontMap), config);
        Context = pango_font_map_create_context(FontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(Context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(Context, 96);
        pango_context_set_round_glyph_positions(Context, FALSE);
        pango_context_set_matrix(Context, nullptr);
        pango_context_set_language(Context, pango_language_from_string("zh-cn"));
    }
    ~RichTextSystem() {
        g_object_unref(Context);
        pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(FontMap));
        g_object_unref(FontMap);
    }
    RichTextSystem(const RichTextSystem&) = delete;
    RichTextSystem& operator=(const RichTextSystem&) = delete;
};

PangoContext* richContext() {
    static RichTextSystem system;
    return system.Context;
}

// UTF-8 of a paragraph with the byte offset of every UTF-16 unit and one past
// the end.  A line separator (U+2028) goes in before each offset in breaks
// (ascending), and lead (a direction mark), when given, before the text;
// they belong to no unit, so the text's positions stay the document's.
void toUtf8(std::u16string_view text, std::string& bytes, std::vector<int>& offsets,
            const std::vector<int>& breaks = {}, char32_t lead = 0) {
    bytes.clear();
    offsets.clear();
    // Room for exactly the bytes there will be (a piece of a long paragraph
    // keeps them): a pair's two halves take 6 for its 4.
    size_t size = (lead ? 3 : 0) + breaks.size() * 3;
    for (const char16_t c : text) size += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    bytes.reserve(size);
    offsets.reserve(text.size() + 1);
    auto nextBreak = breaks.begin();
    auto put = [&](char32_t c) {
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    if (lead) put(lead);
    for (size_t i = 0; i < text.size(); ++i) {
        if (nextBreak != breaks.end() && *nextBreak == static_cast<int>(i)) {
            put(0x2028);
            ++nextBreak;
        }
        offsets.push_back(static_cast<int>(bytes.size()));
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            put(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            offsets.push_back(static_cast<int>(bytes.size()));  // the low half starts nothing
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            put(0xFFFD);
        } else if (c == u'\t' || c >= 0x20) {
            put(c);
        } else {
            put(0x20);  // control characters show as spaces
        }
    }
    offsets.push_back(static_cast<int>(bytes.size()));
}

guint16 channel(std::uint32_t rgb, int shift) { return static_cast<guint16>(((rgb >> shift) & 0xFF) * 257); }

PangoAttribute* ranged(PangoAttribute* a, int start, int end) {
    a->start_index = static_cast<guint>(start);
    a->end_index = static_cast<guint>(end);
    return a;
}

// The pango font of a character format at dpi, scaled (sub- and superscripts).
PangoFontDescription* fontFor(const CHARFORMAT2& f, double scale, int dpi) {
    PangoFontDescription* d = pango_font_description_new();
    const std::string family = Utf16ToUtf8(CharFormatFace(f));
    pango_font_description_set_family(d, family.empty() ? "MS Sans Serif" : family.c_str());
    const double px = std::max(1.0, f.yHeight * dpi / 1440.0 * scale);
    pango_font_description_set_absolute_size(d, px * PANGO_SCALE);
    int weight = f.wWeight ? f.wWeight : ((f.dwEffects & CFE_BOLD) ? 700 : 400);
    if (f.dwEffects & CFE_BOLD) weight = std::max(weight, 700);
    pango_font_description_set_weight(d, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
    pango_font_description_set_style(d, (f.dwEffects & CFE_ITALIC) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// A stretch without a break opportunity longer than this many characters is
// measured and broken by the layout itself: pango breaks such a word by
// looking over the rest of it at every line, a cost that grows with the
// square of its length.
constexpr int kLongWord = 64;

// How many paragraphs keep a pango layout once a long document is laid out:
// far more than a page shows.
constexpr int kLiveLayouts = 1000;

// How many pieces after an edit are laid out anew before the lines of the
// unchanged pieces after them are taken as they were.
constexpr int kCascadePieces = 4;

// How many pieces of a long paragraph keep their pango layouts: far more
// than a view shows at once.  The others keep the measures of their lines
// alone (pango holds some 45 bytes for each character it lays out).
constexpr int kLivePieces = 16;

// Whether text may hold a stretch of more than kLongWord units without a
// break opportunity.  A quick look at the characters that break lines in most
// text (spaces, hyphens, ideographs) answers no for ordinary paragraphs; a yes
// is then checked against pango's own break rules.
bool mayHoldLongWord(std::u16string_view text) {
    int run = 0;
    for (const char16_t c : text) {
        const bool breaks =
            c == u' ' || c == u'\t' || c == u'-' || c == 0x3000 || (c >= 0x2E80 && c < 0xA000);
        run = breaks ? 0 : run + 1;
        if (run > kLongWord) return true;
    }
    return false;
}

// Whether text holds a tab, looked for without stopping at one so that the
// compiler compares many units at a time: a paragraph of megabytes, laid
// out again in part at every key, is looked through in a millisecond.
bool holdsTab(std::u16string_view text) {
    unsigned found = 0;
    for (const char16_t c : text) found |= c == u'\t';
    return found != 0;
}

}  // namespace

// ---- Numbering labels ----

WideString RichNumberingLabel(const PARAFORMAT2& p, int number) {
    if (p.wNumbering == 0) return {};
    if (p.wNumbering == PFN_BULLET) return u"\u2022";
    std::string body;
    number = std::max(1, number);
    switch (p.wNumbering) {
        case PFN_LCLETTER:
        case PFN_UCLETTER: {
            // a..z, then aa, bb, ...
            const char base = p.wNumbering == PFN_LCLETTER ? 'a' : 'A';
            body.assign(static_cast<size_t>((number - 1) / 26 + 1),
                        static_cast<char>(base + (number - 1) % 26));
            break;
        }
        case PFN_LCROMAN:
        case PFN_UCROMAN: {
            static const std::pair<int, const char*> numerals[] = {
                {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
            int n = std::min(number, 3999);
            for (const auto& [value, text] : numerals)
                while (n >= value) {
                    body += text;
                    n -= value;
                }
            if (p.wNumbering == PFN_UCROMAN)
                for (char& c : body) c = static_cast<char>(c - 'a' + 'A');
            break;
        }
        default:
            body = std::to_string(number);
            break;
    }
    switch (p.wNumberingStyle & 0xFF00) {
        case PFNS_PAREN:
            body += ")";
            break;
        case PFNS_PARENS:
            body = "(" + body + ")";
            break;
        case PFNS_PERIOD:
            body += ".";
            break;
        default:
            break;
    }
    return WideString(body.begin(), body.end());
}

// ---- Address detection ----

std::vector<std::pair<int, int>> FindUrls(std::u16string_view text) {
    static const std::u16string_view prefixes[] = {u"http://", u"https://", u"ftp://",
                                                   u"mailto:", u"file:",    u"www."};
    std::vector<std::pair<int, int>> out;
    auto ends = [](char16_t c) { return c <= u' ' || c == u'"' || c == u'<' || c == u'>' || c >= 0x3000; };
    size_t i = 0;
    while (i < text.size()) {
        size_t best = std::u16string_view::npos;
        for (auto prefix : prefixes) {
            size_t at = i;
            while (at < text.size()) {
                at = text.find(prefix, at);
                if (at == std::u16string_view::npos) break;
                // Case-blind for ASCII would need a copy; addresses come lower-case.
                if (at == 0 || ends(text[at - 1]) || text[at - 1] == u'(') break;
                ++at;
            }
            if (at != std::u16string_view::npos && at < best) best = at;
        }
        if (best == std::u16string_view::npos) break;
        size_t end = best;
        while (end < text.size() && !ends(text[end])) ++end;
        // Trailing punctuation belongs to the sentence.
        while (end > best &&
               std::u16string_view(u".,;:!?)'").find(text[end - 1]) != std::u16string_view::npos)
            --end;
        if (end > best + 4) out.emplace_back(static_cast<int>(best), static_cast<int>(end));
        i = std::max(end, best + 1);
    }
    return out;
}

// ---- Paragraph layouts ----

// A stretch of the paragraph laid out as one pango layout.  Most
// paragraphs are one piece; a paragraph too long for one layout to
// measure (pieceUnits) is laid out in pieces, each starting at one of
// its lines.  A piece's text may run on past the lines taken from it:
// the next piece lays that part out again.
struct TRichLayout::Piece {
    PangoLayout* Layout = nullptr;  // owned: given back by the paragraph
    int Start = 0;                  // UTF-16 offset of its text in the paragraph
    int Length = 0;                 // UTF-16 units of its text
    std::vector<int> Breaks;        // the line separators put into its text (piece offsets)
    // A piece after the first starts with a mark of the paragraph's direction
    // (LRM or RLM, in no unit), so that its lines take the direction the
    // whole paragraph has from its first strong character.
    char32_t Lead = 0;
    bool Wrapped = false;    // pango wraps it at its room (else only its separators break its lines)
    std::uint64_t Used = 0;  // when its layout was last made or asked for (see keepPiecesLive)
    std::string Bytes;
    std::vector<int> Offsets;  // the byte of each unit of its text, and the end

    // Its pango layout given back, with the text it held; its lines stay measured.
    void letGo() {
        if (Layout) g_object_unref(Layout);
        Layout = nullptr;
        std::string().swap(Bytes);
        std::vector<int>().swap(Offsets);
    }

    int toUtf16(int byte) const {
        auto it = std::lower_bound(Offsets.begin(), Offsets.end(), byte);
        return static_cast<int>(it - Offsets.begin());
    }
    int toByte(int offset) const {
        return Offsets[static_cast<size_t>(std::clamp(offset, 0, static_cast<int>(Offsets.size()) - 1))];
    }
    // The byte of a paragraph offset, and the paragraph offset of a byte.
    int byteOf(int paraOffset) const { return toByte(paraOffset - Start); }
    int offsetOf(int byte) const { return Start + toUtf16(byte); }
};

struct TRichLayout::ParaLayout {
    using Piece = TRichLayout::Piece;
    struct Line {
        PangoLayoutLine* Pango = nullptr;  // its piece's, valid while that is unchanged
        int Piece = 0;
        int Start = 0;   // UTF-16 offset in the paragraph
        int Length = 0;  // UTF-16 units
        int X = 0;       // from the layout's left edge
        int Height = 0;
        int Baseline = 0;
        int Reach = 0;  // its indent, width and right indent: how wide it makes the paragraph
    };
    std::uint64_t Stamp = 0;
    TColor Color = clNone;  // the text colour its runs were given
    WideString Label;
    PangoLayout* LabelLayout = nullptr;
    int LabelX = 0;
    std::vector<Piece> Pieces;  // none while let go; a piece let go alone has no Layout
    std::vector<Line> Lines;
    int LeftFirst = 0, LeftRest = 0,
        Right = 0;  // the first line's indent (after the label), the others', the right one
    // Of a paragraph in several pieces, what it was laid out from, so that
    // after an edit the pieces before and after the change can be kept.
    PARAFORMAT2 Para;
    int MarkFormat = 0;
    int Units = 0;   // the most a piece takes (cut elsewhere, a word wider than a line wraps otherwise)
    int Length = 0;  // UTF-16 units
    int SpaceBefore = 0;
    int Height = 0;  // spacing included
    int Widest = 0;
    bool RightToLeft = false;  // its direction, as its first piece resolves it
    bool Partial = false;      // only its first lines laid out (see TRichLayout::FPartial)

    ParaLayout() = default;
    ParaLayout(const ParaLayout&) = delete;
    ParaLayout& operator=(const ParaLayout&) = delete;
    ~ParaLayout() {
        dropPieces();
        if (LabelLayout) g_object_unref(LabelLayout);
    }
    bool laidOut() const { return !Pieces.empty(); }
    void dropPieces() {
        for (Piece& p : Pieces)
            if (p.Layout) g_object_unref(p.Layout);
        std::vector<Piece>().swap(Pieces);
        for (Line& l : Lines) l.Pango = nullptr;
    }
    // Piece i let go, and its lines' pango lines with it.
    void letGoPiece(size_t i) {
        Pieces[i].letGo();
        for (size_t li = firstLineOf(i); li < Lines.size() && static_cast<size_t>(Lines[li].Piece) == i; ++li)
            Lines[li].Pango = nullptr;
    }
    // The lines of piece i, from its layout.
    void linkLines(size_t i) {
        size_t li = firstLineOf(i);
        for (GSList* it = pango_layout_get_lines_readonly(Pieces[i].Layout);
             it && li < Lines.size() && static_cast<size_t>(Lines[li].Piece) == i; it = it->next, ++li)
            Lines[li].Pango = static_cast<PangoLayoutLine*>(it->data);
    }
    // Piece i handed over to another paragraph layout.
    Piece takePiece(size_t i) {
        Piece p = std::move(Pieces[i]);
        Pieces[i].Layout = nullptr;
        return p;
    }
    const Piece& pieceOf(const Line& l) const { return Pieces[static_cast<size_t>(l.Piece)]; }
    // The first of the lines taken from piece i (the lines go piece by piece).
    size_t firstLineOf(size_t i) const {
        return static_cast<size_t>(std::lower_bound(Lines.begin(), Lines.end(), i,
                                                    [](const Line& l, size_t piece) {
                                                        return static_cast<size_t>(l.Piece) < piece;
                                                    }) -
                                   Lines.begin());
    }
};

TRichLayout::TRichLayout(const TRichDocument& doc) : FDoc(doc) {}
TRichLayout::~TRichLayout() = default;

int TRichLayout::objectSide(const CHARFORMAT2& f) const {
    return static_cast<int>(std::lround(f.yHeight * FDpi / 1440.0 * 1.2));
}

int TRichLayout::TwipsToPixels(int twips) const {
    return static_cast<int>(std::lround(static_cast<double>(twips) * FDpi / 1440.0));
}

void TRichLayout::SetWidth(int width, bool wrap) {
    if (width == FWidth && wrap == FWrap) return;
    FWidth = width;
    FWrap = wrap;
    FParas.clear();
    FParasValid = false;
}

void TRichLayout::SetDetectUrls(bool Value) {
    if (Value == FDetectUrls) return;
    FDetectUrls = Value;
    FParas.clear();
    FParasValid = false;
}

void TRichLayout::SetTextColor(TColor Value) {
    // Colours move no line: each paragraph takes the new one when drawn.
    FTextColor = Value;
}

void TRichLayout::SetDpi(int dpi) {
    dpi = std::clamp(dpi, 1, 9600);
    if (dpi == FDpi) return;
    FDpi = dpi;
    FParas.clear();
    FParasValid = false;
}

void TRichLayout::setPieceText(int k, Piece& pc, const std::vector<int>& breaks, TColor color) {
    const TRichParagraph& para = FDoc.Paragraph(k);
    const std::u16string_view text =
        std::u16string_view(para.Text).substr(static_cast<size_t>(pc.Start), static_cast<size_t>(pc.Length));
    toUtf8(text, pc.Bytes, pc.Offsets, breaks, pc.Lead);
    pc.Breaks = breaks;
    PangoLayout* layout = pc.Layout;
    pango_layout_set_text(layout, pc.Bytes.data(), static_cast<int>(pc.Bytes.size()));
    const int pieceEnd = pc.Start + pc.Length;

    PangoAttrList* attrs = pango_attr_list_new();
    // A word broken for want of room shows as typed, without an added hyphen.
    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
    int at = 0;
    for (const TRichRun& r : para.Runs) {
        // The run's part in the piece, in paragraph offsets.
        const int from = std::max(at, pc.Start), to = std::min(at + r.Length, pieceEnd);
        at += r.Length;
        if (from >= to) continue;
        const CHARFORMAT2& f = FDoc.Format(r.Format);
        const int b0 = pc.byteOf(from), b1 = pc.byteOf(to);
        // The direction mark in front of a piece measures as its first
        // character does, so the line holding it is as high wherever the
        // pieces were cut (the mark's format may be larger than its text).
        const int metricsFrom = from == pc.Start ? 0 : b0;
        const bool script = (f.dwEffects & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT)) != 0;
        const double sizePx = f.yHeight * FDpi / 1440.0;
        PangoFontDescription* d = fontFor(f, script ? 2.0 / 3.0 : 1.0, FDpi);
        pango_attr_list_insert(attrs, ranged(pango_attr_font_desc_new(d), metricsFrom, b1));
        pango_font_description_free(d);
        if (r.Object >= 0 || (f.dwEffects & CFE_HIDDEN)) {
            // An object is a box a line high; hidden text takes no room at all.
            const int side = r.Object >= 0 ? objectSide(f) : 0;
            PangoRectangle rect{0, -side * PANGO_SCALE * 4 / 5, side * PANGO_SCALE, side * PANGO_SCALE};
            pango_attr_list_insert(attrs, ranged(pango_attr_shape_new(&rect, &rect), b0, b1));
            continue;
        }
        const bool link = (f.dwEffects & CFE_LINK) != 0;
        std::uint32_t fg = (f.dwEffects & CFE_AUTOCOLOR)
                               ? static_cast<std::uint32_t>(ColorToRGB(clWindowText))
                               : f.crTextColor;
        if (link) fg = 0xFF0000;  // blue
        if (color != clNone) fg = static_cast<std::uint32_t>(ColorToRGB(color));
        pango_attr_list_insert(
            attrs,
            ranged(pango_attr_foreground_new(channel(fg, 0), channel(fg, 8), channel(fg, 16)), b0, b1));
        if (!(f.dwEffects & CFE_AUTOBACKCOLOR))
            pango_attr_list_insert(
                attrs, ranged(pango_attr_background_new(channel(f.crBackColor, 0), channel(f.crBackColor, 8),
                                                        channel(f.crBackColor, 16)),
                              b0, b1));
        if ((f.dwEffects & CFE_UNDERLINE) || link) {
            PangoUnderline u = PANGO_UNDERLINE_SINGLE;
            if (!link && f.bUnderlineType == CFU_UNDERLINEDOUBLE) u = PANGO_UNDERLINE_DOUBLE;
            if (!link && f.bUnderlineType == CFU_UNDERLINEWAVE) u = PANGO_UNDERLINE_ERROR;
            if (!link && f.bUnderlineType == CFU_UNDERLINEWORD) {
                // Words only: the stretches between spaces.
                int s = -1;
                for (int i = from; i <= to; ++i) {
                    const bool space = i == to || para.Text[static_cast<size_t>(i)] == u' ' ||
                                       para.Text[static_cast<size_t>(i)] == u'\t';
                    if (!space && s < 0) s = i;
                    if (space && s >= 0) {
                        pango_attr_list_insert(
                            attrs, ranged(pango_attr_underline_new(u), pc.byteOf(s), pc.byteOf(i)));
                        s = -1;
                    }
                }
            } else {
                pango_attr_list_insert(attrs, ranged(pango_attr_underline_new(u), b0, b1));
            }
        }
        if (f.dwEffects & CFE_STRIKEOUT)
            pango_attr_list_insert(attrs, ranged(pango_attr_strikethrough_new(TRUE), b0, b1));
        double rise = f.yOffset * FDpi / 1440.0;
        if (f.dwEffects & CFE_SUPERSCRIPT) rise += sizePx / 3.0;
        if (f.dwEffects & CFE_SUBSCRIPT) rise -= sizePx / 5.0;
        if (rise != 0)
            pango_attr_list_insert(
                attrs, ranged(pango_attr_rise_new(static_cast<int>(rise * PANGO_SCALE)), metricsFrom, b1));
    }
    if (FDetectUrls)
        for (const auto& [a, b] : FindUrls(text)) {
            const int b0 = pc.toByte(a), b1 = pc.toByte(b);
            if (color == clNone)
                pango_attr_list_insert(attrs, ranged(pango_attr_foreground_new(0, 0, 0xFFFF), b0, b1));
            pango_attr_list_insert(attrs, ranged(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), b0, b1));
        }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
}

bool TRichLayout::linesOverflow(const Piece& pc, int availFirst, int availRest) {
    bool firstLine = true;
    for (GSList* it = pango_layout_get_lines_readonly(pc.Layout); it; it = it->next) {
        auto* line = static_cast<PangoLayoutLine*>(it->data);
        const int avail = (firstLine ? availFirst : availRest) + 1;
        firstLine = false;
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        if (logical.width <= avail * PANGO_SCALE) continue;
        // Spaces and the separator at the end may hang past the edge.
        const char* text = pc.Bytes.data();
        const char* begin = text + line->start_index;
        const char* end = begin + line->length;
        if (end - begin >= 3 && std::string_view(end - 3, 3) == "\xE2\x80\xA8") end -= 3;
        while (end > begin && end[-1] == ' ') --end;
        if (end == begin || g_utf8_find_prev_char(begin, end) == begin) continue;  // one character
        int x = 0;
        pango_layout_line_index_to_x(line, static_cast<int>(end - text), FALSE, &x);
        if (x - logical.x > avail * PANGO_SCALE) return true;
    }
    return false;
}

std::vector<int> TRichLayout::lineBreaks(int k, const Piece& pc, int availFirst, int availRest, bool AllLines,
                                         bool Shaped) {
    std::vector<int> breaks;
    const TRichParagraph& para = FDoc.Paragraph(k);
    if (!mayHoldLongWord(std::u16string_view(para.Text).substr(static_cast<size_t>(pc.Start),
                                                               static_cast<size_t>(pc.Length))))
        return breaks;
    // Where the paragraph may break, and how wide each character is in it:
    // itemized as its layout does and shaped (or each character's advance
    // in its font alone, as often as not the same), not broken into lines.
    const char* text = pc.Bytes.data();
    const int bytes = static_cast<int>(pc.Bytes.size());
    const int chars = static_cast<int>(g_utf8_strlen(text, bytes));
    std::vector<PangoLogAttr> logAttrs(static_cast<size_t>(chars) + 1);
    pango_get_log_attrs(text, bytes, -1, pango_context_get_language(richContext()), logAttrs.data(),
                        chars + 1);
    std::vector<int> charBytes;  // the byte where each character starts, and the end
    charBytes.reserve(static_cast<size_t>(chars) + 1);
    for (const char* c = text; c < text + bytes; c = g_utf8_next_char(c))
        charBytes.push_back(static_cast<int>(c - text));
    charBytes.resize(static_cast<size_t>(chars) + 1, bytes);
    const auto charAt = [&](int byte) {
        return static_cast<size_t>(std::lower_bound(charBytes.begin(), charBytes.end(), byte) -
                                   charBytes.begin());
    };
    std::vector<std::pair<int, int>> longWords;  // [first, end) characters
    for (int start = 0, c = 1; c <= chars; ++c)
        if (c == chars || logAttrs[static_cast<size_t>(c)].is_line_break) {
            if (c - start > kLongWord) longWords.emplace_back(start, c);
            start = c;
        }
    if (longWords.empty()) return breaks;
    std::vector<int> widths(static_cast<size_t>(chars) + 1, 0);
    GList* items =
        pango_itemize(richContext(), text, 0, bytes, pango_layout_get_attributes(pc.Layout), nullptr);
    PangoGlyphString* glyphs = pango_glyph_string_new();
    std::unordered_map<PangoFont*, std::unordered_map<gunichar, int>> advances;
    for (GList* i = items; i; i = i->next) {
        auto* item = static_cast<PangoItem*>(i->data);
        const size_t first = charAt(item->offset);
        if (first + static_cast<size_t>(item->num_chars) > static_cast<size_t>(chars)) {
            // An item always ends on a character.
        } else if (Shaped) {
            pango_shape_with_flags(text + item->offset, item->length, text, bytes, &item->analysis, glyphs,
                                   PANGO_SHAPE_NONE);
            pango_glyph_string_get_logical_widths(glyphs, text + item->offset, item->length,
                                                  item->analysis.level, widths.data() + first);
        } else {
            auto& known = advances[item->analysis.font];
            const char* p = text + item->offset;
            for (size_t c = first; c < first + static_cast<size_t>(item->num_chars); ++c) {
                const char* next = g_utf8_next_char(p);
                const auto [advance, added] = known.try_emplace(g_utf8_get_char(p), 0);
                if (added) {
                    const int length = static_cast<int>(next - p);
                    pango_shape_with_flags(p, length, p, length, &item->analysis, glyphs, PANGO_SHAPE_NONE);
                    advance->second = pango_glyph_string_get_width(glyphs);
                }
                widths[c] = advance->second;
                p = next;
            }
        }
        pango_item_free(item);
    }
    g_list_free(items);
    pango_glyph_string_free(glyphs);
    // Objects and hidden text take the room their shapes give them.
    int at = 0;
    for (const TRichRun& r : para.Runs) {
        const CHARFORMAT2& f = FDoc.Format(r.Format);
        const int from = std::max(at, pc.Start), to = std::min(at + r.Length, pc.Start + pc.Length);
        if (from < to && (r.Object >= 0 || (f.dwEffects & CFE_HIDDEN))) {
            const int side = r.Object >= 0 ? objectSide(f) : 0;
            for (size_t c = charAt(pc.byteOf(from)), end = charAt(pc.byteOf(to)); c < end; ++c)
                widths[c] = side * PANGO_SCALE;
        }
        at += r.Length;
    }
    const auto cutBefore = [&](int c) { breaks.push_back(pc.toUtf16(charBytes[static_cast<size_t>(c)])); };
    // A pixel to spare: the character before a cut loses its kerning with the next.
    const int first = std::max(1, availFirst - 1) * PANGO_SCALE,
              rest = std::max(1, availRest - 1) * PANGO_SCALE;

    if (!AllLines) {
        // Each long word is cut where the next character would pass the
        // width; pango puts the word on a line of its own.
        for (const auto& [from, to] : longWords) {
            int limit = from == 0 ? first : rest;
            long long width = 0;
            for (int c = from; c < to; ++c) {
                if (width > 0 && width + widths[static_cast<size_t>(c)] > limit &&
                    logAttrs[c].is_char_break) {
                    cutBefore(c);
                    width = 0;
                    limit = rest;
                }
                width += widths[static_cast<size_t>(c)];
            }
        }
        return breaks;
    }

    // Lines filled greedily: a line ends at its last break opportunity
    // before the first character that passes the width (spaces at its end
    // hang past it); a line without one is cut before that character.
    int lineStart = 0, lastBreak = -1, limit = first;
    long long width = 0, inked = 0;  // of the line so far, and without its trailing spaces
    for (int c = 0; c < chars; ++c) {
        if (c > lineStart && logAttrs[c].is_mandatory_break) {
            lineStart = c;
            lastBreak = -1;
            width = inked = 0;
            limit = rest;
        } else if (c > lineStart && logAttrs[c].is_line_break) {
            lastBreak = c;
        }
        width += widths[static_cast<size_t>(c)];
        if (!logAttrs[c].is_white) inked = width;
        if (c == lineStart || inked <= limit) continue;
        int cut = lastBreak;
        if (cut <= lineStart) {
            cut = c;
            while (cut > lineStart && !logAttrs[cut].is_char_break) --cut;
            if (cut <= lineStart) continue;  // inside the line's first cluster
        }
        cutBefore(cut);
        lineStart = cut;
        lastBreak = -1;
        limit = rest;
        width = inked = 0;
        c = cut - 1;  // the characters moved count again on the new line
    }
    return breaks;
}

int TRichLayout::pieceUnits(int k) const {
    // No character advances more than 8 em (an object's box is 1.2), so a
    // piece of this many units stays under 2^20 pixels, half of what pango
    // counts.
    const TRichParagraph& para = FDoc.Paragraph(k);
    int em = FDoc.Format(para.MarkFormat).yHeight;
    for (const TRichRun& r : para.Runs) em = std::max(em, FDoc.Format(r.Format).yHeight);
    const long long px = std::max(1LL, static_cast<long long>(em) * FDpi / 1440 + 1);
    return static_cast<int>(std::clamp<long long>((1LL << 20) / (8 * px), 16, 8192));
}

void TRichLayout::layoutPara(int k, int number, ParaLayout& pl, const Reuse* reuse, int stopOffset,
                             int stopHeight) {
    const TRichParagraph& para = FDoc.Paragraph(k);
    const PARAFORMAT2& pf = para.Para;
    pl.Stamp = para.Stamp;
    pl.Color = FTextColor;
    pl.Label = RichNumberingLabel(pf, number);
    pl.dropPieces();
    // The paragraph mark's font sets the height of an empty paragraph.
    PangoFontDescription* base = fontFor(FDoc.Format(para.MarkFormat), 1.0, FDpi);

    // Indents: the first line at the start indent, the others at start + offset.
    int leftFirst = TwipsToPixels(pf.dxStartIndent);
    const int leftRest = TwipsToPixels(pf.dxStartIndent + pf.dxOffset);
    const int right = TwipsToPixels(pf.dxRightIndent);
    if (pl.LabelLayout) {
        g_object_unref(pl.LabelLayout);
        pl.LabelLayout = nullptr;
    }
    if (!pl.Label.empty()) {
        pl.LabelLayout = pango_layout_new(richContext());
        pango_layout_set_font_description(pl.LabelLayout, base);
        const std::string label = Utf16ToUtf8(pl.Label);
        pango_layout_set_text(pl.LabelLayout, label.data(), static_cast<int>(label.size()));
        int w = 0, h = 0;
        pango_layout_get_pixel_size(pl.LabelLayout, &w, &h);
        pl.LabelX = leftFirst;
        leftFirst += std::max(TwipsToPixels(pf.wNumberingTab), w + TwipsToPixels(120));
    }
    pl.LeftFirst = leftFirst;
    pl.LeftRest = leftRest;
    pl.Right = right;
    // A paragraph with words too long for a line is broken here, all of it
    // unless tab stops or justification need pango's own wrapping.
    const bool allLines = pf.cTabCount <= 0 && pf.wAlignment != PFA_JUSTIFY && !holdsTab(para.Text);

    pl.Lines.clear();
    pl.Widest = 0;
    pl.Partial = false;
    pl.SpaceBefore = TwipsToPixels(pf.dySpaceBefore);
    int height = pl.SpaceBefore;
    int stopTop = -1;  // the top of the line holding stopOffset, once laid out
    const auto take = [&](const ParaLayout::Line& l) {
        if (stopOffset >= 0 && stopTop < 0 && l.Start + l.Length > stopOffset) stopTop = height;
        pl.Lines.push_back(l);
        height += l.Height;
        pl.Widest = std::max(pl.Widest, l.Reach);
    };
    // A paragraph longer than a piece is laid out a piece at a time.  With
    // wrapping, each piece gives the lines before its last (which its end
    // may have cut short) and the next piece starts where that line starts:
    // the lines come out as one layout of the whole would give them.
    // Without wrapping, a line that long goes on on the next line.
    const int length = static_cast<int>(para.Text.size()), units = pieceUnits(k);

    // After an edit, the old pieces before the line ahead of the change are
    // kept (of the layout the paragraph's head comes from), and so are those
    // after it (of the layout its tail comes from) once a line laid out anew
    // starts where one of them does: the text after that is what it was, so
    // are its lines.  The tail's first piece never serves: it starts a
    // paragraph.
    const auto usable = [&](ParaLayout* src) {
        return src && src->Pieces.size() > 1 && !src->Partial && src->Units == units &&
               src->Label == pl.Label && src->Color == FTextColor &&
               ParaFormatDifference(src->Para, pf) == 0 &&
               (pl.Label.empty() || src->MarkFormat == para.MarkFormat);
    };
    ParaLayout* head = reuse && usable(reuse->Head) ? reuse->Head : nullptr;
    ParaLayout* tail = reuse && usable(reuse->Tail) ? reuse->Tail : nullptr;
    int start = 0, delta = 0, unchangedFrom = 0;
    size_t resume = 1;  // the first of the tail's pieces that may be taken again
    // The tail's pieces from aim on with their lines, moved by what the edit changed.
    const auto takeRest = [&](size_t aim) {
        const int shift = static_cast<int>(pl.Pieces.size()) - static_cast<int>(aim);
        for (size_t li = tail->firstLineOf(aim); li < tail->Lines.size(); ++li) {
            ParaLayout::Line moved = tail->Lines[li];
            moved.Piece += shift;
            moved.Start += delta;
            take(moved);
        }
        for (size_t m = aim; m < tail->Pieces.size(); ++m) {
            pl.Pieces.push_back(tail->takePiece(m));
            pl.Pieces.back().Start += delta;
        }
    };
    const auto resolvedRightToLeft = [](PangoLayout* layout) {
        const PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
        return line && line->resolved_dir == PANGO_DIRECTION_RTL;
    };
    if (head || tail) {
        // About as many lines as the old ones about the unchanged text,
        // reserved at once: a long paragraph's lines are not moved as they grow.
        const auto linesBefore = [](const ParaLayout& src, int offset) {
            return static_cast<size_t>(
                std::lower_bound(src.Lines.begin(), src.Lines.end(), offset,
                                 [](const ParaLayout::Line& l, int at) { return l.Start < at; }) -
                src.Lines.begin());
        };
        size_t lines = 64;
        if (head) lines += linesBefore(*head, reuse->HeadUnits);
        if (tail) lines += tail->Lines.size() - linesBefore(*tail, tail->Length - reuse->TailUnits);
        pl.Lines.reserve(lines);
    }
    // The paragraph's direction, as its first piece resolves it.
    bool rightToLeft = false;
    if (head) {
        const auto changed = std::upper_bound(head->Lines.begin(), head->Lines.end(), reuse->HeadUnits,
                                              [](int at, const ParaLayout::Line& l) { return at < l.Start; });
        const size_t line =
            static_cast<size_t>(std::max<std::ptrdiff_t>(0, changed - head->Lines.begin() - 2));
        const int j = head->Lines[line].Piece;
        for (size_t i = 0; i < static_cast<size_t>(j); ++i) pl.Pieces.push_back(head->takePiece(i));
        for (const ParaLayout::Line& l : head->Lines) {
            if (l.Piece >= j) break;
            take(l);
        }
        start = head->Pieces[static_cast<size_t>(j)].Start;
        if (tail == head) resume = static_cast<size_t>(j) + 1;
        rightToLeft = head->RightToLeft;
    }
    if (tail) {
        delta = length - tail->Length;
        unchangedFrom = tail->Length - reuse->TailUnits;
        // Its pieces after the first start with its direction's mark.
        if (!pl.Pieces.empty() && rightToLeft != tail->RightToLeft) tail = nullptr;
    }

    int laidAnew = 0;  // pieces laid out since the last one kept before the change
    for (bool done = false;;) {
        const bool first = pl.Pieces.empty();
        int end = length;
        if (length - start > units) {
            const std::u16string_view rest =
                std::u16string_view(para.Text).substr(static_cast<size_t>(start));
            const int cut = static_cast<int>(TextCutNear(rest, static_cast<size_t>(units), true));
            end = start + (cut > 0 ? cut : units);
        }
        // Aimed at the next old piece in the unchanged end: the piece laid
        // out now reaches three of its lines past its start (without
        // wrapping, ends there), so a line starting there shows.  Such a
        // piece may be a quarter longer than others: pieces are measured
        // with room to spare.
        // Lines that go on changing far past the edit (text without spaces
        // wrapped letter by letter, or repeating words, whose lines all move
        // along) would have every key lay out the rest of the paragraph:
        // some thousand lines on, the new lines end where an old piece
        // starts, and the old lines follow from there.
        size_t aim = tail ? resume : 0;
        int target = -1;
        bool forced = false;
        if (tail) {
            while (aim < tail->Pieces.size() &&
                   (tail->Pieces[aim].Start < unchangedFrom || tail->Pieces[aim].Start + delta <= start))
                ++aim;
            if (aim < tail->Pieces.size()) {
                const int at = tail->Pieces[aim].Start + delta;
                forced = laidAnew >= kCascadePieces && at - start <= units + units / 4;
                int reach = at;
                if (FWrap && !forced) {
                    const size_t li = std::min(tail->firstLineOf(aim) + 3, tail->Lines.size());
                    reach = li < tail->Lines.size() ? tail->Lines[li].Start + delta : length;
                }
                if (reach - start <= units + units / 4 && (FWrap || at - start >= units / 2)) {
                    end = std::min(length, reach);
                    target = at;
                }
            }
        }

        ParaLayout::Piece& pc = pl.Pieces.emplace_back();
        const int pieceIndex = static_cast<int>(pl.Pieces.size()) - 1;
        pc.Start = start;
        pc.Length = end - start;
        if (!first) pc.Lead = rightToLeft ? 0x200F : 0x200E;
        pc.Used = ++FPieceUses;
        newPieceLayout(k, pl, pc, first, base);
        PangoLayout* layout = pc.Layout;
        setPieceText(k, pc, {}, pl.Color);

        if (FWrap) {
            const int availRest = FWidth - right - leftRest;
            const int availFirst = first ? FWidth - right - leftFirst : availRest;
            std::vector<int> breaks = lineBreaks(k, pc, availFirst, availRest, allLines, false);
            if (!breaks.empty()) setPieceText(k, pc, breaks, pl.Color);
            // Widths estimated letter by letter miss what shaping does to
            // neighbours; a line that comes out wider than its room has the
            // piece measured shaped.
            if (!breaks.empty() && allLines && linesOverflow(pc, availFirst, availRest)) {
                breaks = lineBreaks(k, pc, availFirst, availRest, allLines, true);
                setPieceText(k, pc, breaks, pl.Color);
            }
            pc.Wrapped = breaks.empty() || !allLines;
            if (pc.Wrapped) pango_layout_set_width(layout, std::max(1, pieceRoom(pl, first)) * PANGO_SCALE);
        }

        // Lines, with the spacing rule applied to each.
        const bool last = end == length;
        GSList* lines = pango_layout_get_lines_readonly(layout);
        if (first) {
            rightToLeft = resolvedRightToLeft(layout);
            // The tail's pieces start with its direction's mark.
            if (tail && rightToLeft != tail->RightToLeft) {
                tail = nullptr;
                target = -1;
            }
        }
        const int count = static_cast<int>(g_slist_length(lines));
        const int keep = last || !FWrap || forced ? count : std::max(1, count - 1);
        int next = end;
        int i = 0;
        for (GSList* it = lines; it; it = it->next, ++i) {
            auto* line = static_cast<PangoLayoutLine*>(it->data);
            const int lineStart = pc.offsetOf(line->start_index);
            if (i > 0 && lineStart == target) {
                takeRest(aim);
                done = true;
                break;
            }
            if (i == keep) {
                next = lineStart;
                break;
            }
            PangoRectangle logical;
            pango_layout_line_get_extents(line, nullptr, &logical);
            const int natural =
                std::max(1, static_cast<int>(std::ceil(logical.height / double(PANGO_SCALE))));
            const int ascent = static_cast<int>(std::ceil(-logical.y / double(PANGO_SCALE)));
            const int width = static_cast<int>(std::ceil(logical.width / double(PANGO_SCALE)));
            int h = natural;
            switch (pf.bLineSpacingRule) {
                case LS_ONEANDHALF:
                    h = natural * 3 / 2;
                    break;
                case LS_DOUBLE:
                    h = natural * 2;
                    break;
                case LS_ATLEAST:
                    h = std::max(natural, TwipsToPixels(pf.dyLineSpacing));
                    break;
                case LS_EXACTLY:
                    h = std::max(1, TwipsToPixels(std::abs(pf.dyLineSpacing)));
                    break;
                case LS_MULTIPLE:
                    h = std::max(1, natural * pf.dyLineSpacing / 20);
                    break;
                default:
                    break;
            }
            ParaLayout::Line l;
            l.Pango = line;
            l.Piece = pieceIndex;
            l.Start = lineStart;
            l.Length = pc.offsetOf(line->start_index + line->length) - l.Start;
            l.Height = h;
            l.Baseline = h - (natural - ascent);  // the descent stays at the bottom
            const int lineLeft = pl.Lines.empty() ? leftFirst : leftRest;
            const int lineAvail = FWidth - right - lineLeft;
            l.X = lineLeft;
            if (pf.wAlignment == PFA_CENTER && lineAvail > width) l.X += (lineAvail - width) / 2;
            if (pf.wAlignment == PFA_RIGHT && lineAvail > width) l.X += lineAvail - width;
            l.Reach = lineLeft + width + right;
            take(l);
        }
        keepPiecesLive(pl, static_cast<size_t>(pieceIndex));
        if (done || last) break;
        if (stopTop >= 0 && height - stopTop > stopHeight) {
            pl.Partial = true;  // the lines asked for are there
            break;
        }
        if (next == target) {
            takeRest(aim);  // the piece ended where an old one starts
            break;
        }
        start = next;
        resume = aim;
        ++laidAnew;
    }
    pango_font_description_free(base);
    pl.Height = height + TwipsToPixels(pf.dySpaceAfter);
    pl.RightToLeft = rightToLeft;
    if (pl.Pieces.size() > 1 && !pl.Partial) {
        pl.Para = pf;
        pl.MarkFormat = para.MarkFormat;
        pl.Units = units;
        pl.Length = length;
    }
}

int TRichLayout::pieceRoom(const ParaLayout& pl, bool first) const {
    // The piece's left edge: the smaller indent for the first piece, whose
    // first line pango indents; the others hold later lines alone.
    return FWidth - (first ? std::min(pl.LeftFirst, pl.LeftRest) : pl.LeftRest) - pl.Right;
}

void TRichLayout::newPieceLayout(int k, const ParaLayout& pl, Piece& pc, bool first, const void* base) {
    const PARAFORMAT2& pf = FDoc.Paragraph(k).Para;
    pc.Layout = pango_layout_new(richContext());
    PangoLayout* layout = pc.Layout;
    pango_layout_set_font_description(layout, static_cast<const PangoFontDescription*>(base));
    const int pieceLeft = first ? std::min(pl.LeftFirst, pl.LeftRest) : pl.LeftRest;
    pango_layout_set_indent(layout, first ? (pl.LeftFirst - pl.LeftRest) * PANGO_SCALE : 0);
    pango_layout_set_width(layout, -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_justify(layout, FWrap && pf.wAlignment == PFA_JUSTIFY);

    // Tab stops from the page's left edge; without any, every 720 twips.
    const int tabs = std::clamp<int>(pf.cTabCount, 0, 32);
    PangoTabArray* tabArray = pango_tab_array_new(std::max(1, tabs), FALSE);
    if (tabs == 0) {
        pango_tab_array_set_tab(tabArray, 0, PANGO_TAB_LEFT, std::max(1, TwipsToPixels(720)) * PANGO_SCALE);
    } else {
        for (int i = 0; i < tabs; ++i)
            pango_tab_array_set_tab(tabArray, i, PANGO_TAB_LEFT,
                                    std::max(0, TwipsToPixels(pf.rgxTabs[i]) - pieceLeft) * PANGO_SCALE);
    }
    pango_layout_set_tabs(layout, tabArray);
    pango_tab_array_free(tabArray);
}

void TRichLayout::livePiece(int k, ParaLayout& pl, size_t i) {
    Piece& pc = pl.Pieces[i];
    pc.Used = ++FPieceUses;
    if (pc.Layout) return;
    // Made again as it was: the same text, separators and room give the same lines.
    PangoFontDescription* base = fontFor(FDoc.Format(FDoc.Paragraph(k).MarkFormat), 1.0, FDpi);
    newPieceLayout(k, pl, pc, i == 0, base);
    pango_font_description_free(base);
    setPieceText(k, pc, std::vector<int>(pc.Breaks), pl.Color);
    if (pc.Wrapped) pango_layout_set_width(pc.Layout, std::max(1, pieceRoom(pl, i == 0)) * PANGO_SCALE);
    pl.linkLines(i);
    keepPiecesLive(pl, i);
}

void TRichLayout::keepPiecesLive(ParaLayout& pl, size_t keep) {
    if (pl.Pieces.size() <= static_cast<size_t>(kLivePieces)) return;
    for (;;) {
        int live = 0;
        size_t oldest = pl.Pieces.size();
        for (size_t i = 0; i < pl.Pieces.size(); ++i) {
            if (!pl.Pieces[i].Layout) continue;
            ++live;
            if (i != keep && (oldest == pl.Pieces.size() || pl.Pieces[i].Used < pl.Pieces[oldest].Used))
                oldest = i;
        }
        if (live <= kLivePieces || oldest == pl.Pieces.size()) return;
        pl.letGoPiece(oldest);
    }
}

TRichLayout::ParaLayout& TRichLayout::liveLine(int li) {
    const TRichLine& line = FLines[static_cast<size_t>(li)];
    ParaLayout& pl = live(line.Para);
    const auto& l = pl.Lines[static_cast<size_t>(li - FParaFirstLine[static_cast<size_t>(line.Para)])];
    livePiece(line.Para, pl, static_cast<size_t>(l.Piece));
    return pl;
}

void TRichLayout::recolour(int k, ParaLayout& pl) {
    // New attributes make pango lay each piece out again, with the same
    // text, width and breaks: the same lines, which only need finding anew.
    // A piece let go takes the colour when made again.
    pl.Color = FTextColor;
    for (size_t i = 0; i < pl.Pieces.size(); ++i) {
        ParaLayout::Piece& pc = pl.Pieces[i];
        if (!pc.Layout) continue;
        setPieceText(k, pc, std::vector<int>(pc.Breaks), pl.Color);
        pl.linkLines(i);
    }
}

void TRichLayout::Update() {
    // A paragraph laid out in part serves the page range that asked for it
    // alone, and only while the document is unchanged.
    const bool current = FParasValid && FRevision == FDoc.Revision();
    if (FPartial >= 0 && (!FPartialAllowed || !current)) dropPartial();
    // The document's revision names its content: unchanged, so is the layout.
    if (current) return;
    const int n = FDoc.ParagraphCount();
    if (!FParasValid) {
        FPrevious.clear();
        FLetGoFrom = 0;
        FParas.clear();
        FParas.resize(static_cast<size_t>(n));
        FLive = 0;
        FStamps.clear();
        truncatePlaced(0);
    } else {
        // An edit changes a stretch of paragraphs and stamps them anew: the
        // paragraphs before it and after it keep their stamps, layouts and
        // lines (those after move by what the stretch changed).
        const int oldCount = static_cast<int>(FStamps.size()), common = std::min(oldCount, n);
        int first = 0;
        while (first < common && FStamps[static_cast<size_t>(first)] == FDoc.Paragraph(first).Stamp) ++first;
        int kept = 0;
        while (kept < common - first &&
               FStamps[static_cast<size_t>(oldCount - 1 - kept)] == FDoc.Paragraph(n - 1 - kept).Stamp)
            ++kept;
        const int oldEnd = oldCount - kept, newEnd = n - kept;
        // Numbering runs on from paragraph to paragraph: where the stretch or
        // the paragraph after it is numbered, the lines are placed again from
        // the stretch on.
        bool numbered = newEnd < n && FDoc.Paragraph(newEnd).Para.wNumbering != 0;
        for (int k = first; k < oldEnd; ++k)
            if (const auto& pl = FParas[static_cast<size_t>(k)]; pl && !pl->Label.empty()) numbered = true;
        for (int k = first; k < newEnd; ++k)
            if (FDoc.Paragraph(k).Para.wNumbering != 0) numbered = true;
        for (int k = first; k < oldEnd; ++k)
            if (const auto& pl = FParas[static_cast<size_t>(k)]; pl && pl->laidOut()) --FLive;
        // The layouts in pieces at the stretch's ends are kept until the
        // paragraphs there are laid out again, so that the pieces the edit
        // left alone serve again: the stretch's first paragraph started where
        // the new first one starts (its head may be theirs), its last ended
        // as far from the text's end as the new last one ends (its tail may
        // be theirs).  Typing changes one paragraph, Return splits one in two,
        // BackSpace at a paragraph's start joins two.  Layouts kept from
        // before serve on while the document tells what changed since they
        // were laid out, unless this edit brings its own.
        const int length = FDoc.GetLength();
        std::vector<Previous> previous;
        if (newEnd > first && oldEnd > first) {
            const int headStart = FDoc.ParagraphStart(first);
            const int tailFromEnd = length - FDoc.ParagraphStart(newEnd - 1) -
                                    static_cast<int>(FDoc.Paragraph(newEnd - 1).Text.size());
            for (const int k : {first, oldEnd - 1}) {
                std::unique_ptr<ParaLayout>& slot = FParas[static_cast<size_t>(k)];
                if (!slot || slot->Pieces.size() < 2 || slot->Partial) continue;
                const int start = k == first ? headStart : FLength - tailFromEnd - slot->Length;
                const int fromEnd = FLength - start - slot->Length;
                previous.push_back(Previous{std::move(slot), FRevision, start, fromEnd});
            }
        }
        if (!previous.empty()) {
            FPrevious = std::move(previous);
        } else {
            int head = 0, tail = 0;
            std::erase_if(FPrevious,
                          [&](const Previous& p) { return !FDoc.UnchangedSince(p.Revision, head, tail); });
        }
        if (FLetGoFrom > first) FLetGoFrom = std::max(first, FLetGoFrom + newEnd - oldEnd);
        FParas.erase(FParas.begin() + first, FParas.begin() + oldEnd);
        std::vector<std::unique_ptr<ParaLayout>> fresh(static_cast<size_t>(newEnd - first));
        FParas.insert(FParas.begin() + first, std::make_move_iterator(fresh.begin()),
                      std::make_move_iterator(fresh.end()));
        FStamps.erase(FStamps.begin() + first, FStamps.begin() + oldEnd);
        FStamps.insert(FStamps.begin() + first, static_cast<size_t>(newEnd - first), 0);
        for (int k = first; k < newEnd; ++k) FStamps[static_cast<size_t>(k)] = FDoc.Paragraph(k).Stamp;
        FParasValid = true;
        FRevision = FDoc.Revision();
        FLength = length;
        if (first < FLaidOut) replacePlaced(first, oldEnd, newEnd, numbered);
        // Laid out again, the stretch needs the old layouts no more.
        if (FLaidOut >= newEnd) FPrevious.clear();
        return;
    }
    FStamps.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) FStamps[static_cast<size_t>(k)] = FDoc.Paragraph(k).Stamp;
    FParasValid = true;
    FRevision = FDoc.Revision();
    FLength = FDoc.GetLength();
}

TRichLayout::Reuse TRichLayout::reuseFor(int k) const {
    Reuse r;
    if (FPrevious.empty()) return r;
    const int start = FDoc.ParagraphStart(k), length = static_cast<int>(FDoc.Paragraph(k).Text.size());
    const int fromEnd = FDoc.GetLength() - start - length;
    for (const Previous& p : FPrevious) {
        // The text before head and after tail is as it was: a paragraph
        // starting where p's did, before head, begins as p's did; one ending
        // as far from the end as p's did, past tail, ends as p's did.
        int head = 0, tail = 0;
        if (!FDoc.UnchangedSince(p.Revision, head, tail)) continue;
        const int most = std::min(length, p.Layout->Length);
        if (!p.HeadTaken && p.Start == start && head > start) {
            r.Head = p.Layout.get();
            r.HeadUnits = std::min(head - start, most);
        }
        if (!p.TailTaken && p.FromEnd == fromEnd && tail > fromEnd) {
            r.Tail = p.Layout.get();
            r.TailUnits = std::min(tail - fromEnd, most);
        }
    }
    // One layout's head and tail do not overlap.
    if (r.Head && r.Head == r.Tail)
        r.TailUnits = std::min(r.TailUnits, std::min(length, r.Head->Length) - r.HeadUnits);
    return r;
}

void TRichLayout::placeNextInPart(int stopOffset, int stopHeight) {
    const int k = FLaidOut;
    if (FPartial < 0 && !FParas[static_cast<size_t>(k)] &&
        FDoc.Paragraph(k).Text.size() > 2 * static_cast<size_t>(pieceUnits(k)))
        placeNext(stopOffset, stopHeight);
    else
        placeNext();
}

void TRichLayout::dropPartial() {
    const int k = FPartial;
    if (k < 0) return;
    FPartial = -1;
    truncatePlaced(k);
    if (k < static_cast<int>(FParas.size()))
        if (std::unique_ptr<ParaLayout>& slot = FParas[static_cast<size_t>(k)]) {
            if (slot->laidOut()) --FLive;
            slot.reset();
        }
}

void TRichLayout::truncatePlaced(int k) {
    if (FPartial >= k) FPartial = -1;
    // Paragraphs placed again from k on are then the ones placed longest ago.
    FLetGoFrom = std::min(FLetGoFrom, k);
    if (k >= FLaidOut) return;
    FLines.resize(static_cast<size_t>(FParaFirstLine[static_cast<size_t>(k)]));
    FNextTop = FPlaced[static_cast<size_t>(k)].Top;
    FParaFirstLine.resize(static_cast<size_t>(k));
    FPlaced.resize(static_cast<size_t>(k));
    FLaidOut = k;
    FWidest = 0;
    for (const PlacedPara& p : FPlaced) FWidest = std::max(FWidest, p.Widest);
}

void TRichLayout::replacePlaced(int first, int oldEnd, int newEnd, bool renumber) {
    if (renumber || oldEnd > FLaidOut) {
        truncatePlaced(first);
        return;
    }
    // The placed paragraphs after the stretch, set aside as they stood.
    const size_t tailLine =
        oldEnd < FLaidOut ? static_cast<size_t>(FParaFirstLine[static_cast<size_t>(oldEnd)]) : FLines.size();
    std::vector<TRichLine> tail(FLines.begin() + static_cast<std::ptrdiff_t>(tailLine), FLines.end());
    std::vector<int> tailFirst(FParaFirstLine.begin() + oldEnd, FParaFirstLine.end());
    std::vector<PlacedPara> tailPlaced(FPlaced.begin() + oldEnd, FPlaced.end());
    const int oldTailTop = oldEnd < FLaidOut ? FPlaced[static_cast<size_t>(oldEnd)].Top : FNextTop;
    const int oldBottom = FNextTop, oldLaidOut = FLaidOut;
    // Every paragraph's first line starts at the paragraph.
    const int oldTailStart = tail.empty() ? 0 : tail.front().Start;
    // The stretch laid out and placed anew, then the rest moved after it.
    truncatePlaced(first);
    while (FLaidOut < newEnd) placeNext();
    const int dk = newEnd - oldEnd, dy = FNextTop - oldTailTop;
    const int dcp = tail.empty() ? 0 : FDoc.ParagraphStart(newEnd) - oldTailStart;
    const int dl = static_cast<int>(FLines.size()) - static_cast<int>(tailLine);
    for (TRichLine& l : tail) {
        l.Para += dk;
        l.Start += dcp;
        l.Top += dy;
    }
    for (int& f : tailFirst) f += dl;
    for (PlacedPara& p : tailPlaced) {
        p.Top += dy;
        FWidest = std::max(FWidest, p.Widest);
    }
    FLines.insert(FLines.end(), tail.begin(), tail.end());
    FParaFirstLine.insert(FParaFirstLine.end(), tailFirst.begin(), tailFirst.end());
    FPlaced.insert(FPlaced.end(), tailPlaced.begin(), tailPlaced.end());
    FNextTop = oldBottom + dy;
    FLaidOut = oldLaidOut + dk;
}

void TRichLayout::placeNext(int stopOffset, int stopHeight) {
    const int k = FLaidOut;
    const TRichParagraph& p = FDoc.Paragraph(k);
    // A numbered paragraph counts on from the paragraphs before it with the same numbering.
    const int run = k > 0 && p.Para.wNumbering && FDoc.Paragraph(k - 1).Para.wNumbering == p.Para.wNumbering
                        ? FPlaced.back().Run + 1
                        : 0;
    const int number = std::max<int>(1, p.Para.wNumberingStart) + run;
    std::unique_ptr<ParaLayout>& slot = FParas[static_cast<size_t>(k)];
    if (!slot) {
        slot = std::make_unique<ParaLayout>();
        // After an edit, laid out whole with what the old layouts offer.
        const Reuse reuse = reuseFor(k);
        const bool edited = reuse.Head || reuse.Tail;
        layoutPara(k, number, *slot, edited ? &reuse : nullptr, edited ? -1 : stopOffset, stopHeight);
        for (Previous& p : FPrevious) {
            p.HeadTaken = p.HeadTaken || p.Layout.get() == reuse.Head;
            p.TailTaken = p.TailTaken || p.Layout.get() == reuse.Tail;
        }
        if (slot->Partial) FPartial = k;
        ++FLive;
    } else if (p.Para.wNumbering && slot->Label != RichNumberingLabel(p.Para, number)) {
        if (!slot->laidOut()) ++FLive;
        layoutPara(k, number, *slot);
    }
    // Past the budget, paragraphs placed keep the measures of their lines
    // alone until they are shown or asked about.  Those placed longest ago go
    // first: paragraphs are placed from the top, so those stand furthest up
    // (a page printed, lines scrolled past), while the one just placed is
    // about to be drawn (letting it go laid every paragraph of a long
    // document's later pages out twice when printed).
    while (FLive > kLiveLayouts && FLetGoFrom < k) {
        ParaLayout* older = FParas[static_cast<size_t>(FLetGoFrom)].get();
        if (older && older->laidOut() && !older->Partial) letGo(*older);
        ++FLetGoFrom;
    }
    const ParaLayout& pl = *slot;
    const int start = FDoc.ParagraphStart(k);
    FParaFirstLine.push_back(static_cast<int>(FLines.size()));
    FPlaced.push_back(PlacedPara{FNextTop, run, pl.Widest});
    int y = FNextTop + pl.SpaceBefore;
    for (const auto& l : pl.Lines) {
        FLines.push_back(TRichLine{k, start + l.Start, l.Length, y, l.Height, l.Baseline});
        y += l.Height;
    }
    FNextTop += pl.Height;
    FWidest = std::max(FWidest, pl.Widest);
    FLaidOut = k + 1;
}

void TRichLayout::letGo(ParaLayout& pl) {
    pl.dropPieces();
    if (pl.LabelLayout) g_object_unref(pl.LabelLayout);
    pl.LabelLayout = nullptr;
    --FLive;
}

TRichLayout::ParaLayout& TRichLayout::live(int k) {
    ParaLayout& pl = *FParas[static_cast<size_t>(k)];
    if (!pl.laidOut()) {
        // Laid out as before: the same text, width and number give the same lines.
        const PARAFORMAT2& pf = FDoc.Paragraph(k).Para;
        layoutPara(k, std::max<int>(1, pf.wNumberingStart) + FPlaced[static_cast<size_t>(k)].Run, pl);
        ++FLive;
    }
    return pl;
}

void TRichLayout::layoutThrough(int last) {
    Update();
    last = std::min(last, static_cast<int>(FParas.size()) - 1);
    if (FPartial >= 0 && last > FPartial) dropPartial();  // it is laid out whole, then those after it
    while (FLaidOut <= last) placeNext();
}

void TRichLayout::placeNextShowing(int stopHeight) {
    if (FPartial >= 0) {
        dropPartial();  // its first lines did not reach: all of it
        placeNext();
    } else {
        placeNextInPart(0, stopHeight);
    }
}

bool TRichLayout::haveLineShowing(int li, int stopHeight) {
    Update();
    while (static_cast<int>(FLines.size()) <= li && FLaidOut < static_cast<int>(FParas.size()))
        placeNextShowing(stopHeight);
    return li >= 0 && li < static_cast<int>(FLines.size());
}

bool TRichLayout::haveLine(int li) {
    Update();
    while (static_cast<int>(FLines.size()) <= li && FLaidOut < static_cast<int>(FParas.size()))
        layoutThrough(FLaidOut);
    return li >= 0 && li < static_cast<int>(FLines.size());
}

void TRichLayout::layoutDownTo(int y) {
    Update();
    while (FNextTop < y && FLaidOut < static_cast<int>(FParas.size())) layoutThrough(FLaidOut);
}

// ---- Lines and positions ----

int TRichLayout::LineCount() {
    layoutAll();
    return static_cast<int>(FLines.size());
}

const TRichLine& TRichLayout::Line(int index) {
    if (!haveLine(index)) layoutAll();
    return FLines[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(FLines.size()) - 1))];
}

bool TRichLayout::TallerThan(int height) {
    const TPartialScope partial(FPartialAllowed);
    Update();
    while (FNextTop <= height && FLaidOut < static_cast<int>(FParas.size()))
        placeNextShowing(height - FNextTop + 1);
    return FNextTop > height;
}

int TRichLayout::Height() {
    layoutAll();
    return FNextTop;
}

int TRichLayout::WidestLine() {
    layoutAll();
    return FWidest;
}

int TRichLayout::LineFromChar(int cp) {
    Update();
    const int k = FDoc.ParagraphOf(cp);
    layoutThrough(k);
    if (k == FPartial && cp >= FLines.back().Start + FLines.back().Length) {
        dropPartial();  // past the lines laid out so far
        layoutThrough(k);
    }
    live(k);
    const int first = FParaFirstLine[static_cast<size_t>(k)];
    const int last = k + 1 < static_cast<int>(FParaFirstLine.size())
                         ? FParaFirstLine[static_cast<size_t>(k) + 1]
                         : static_cast<int>(FLines.size());
    // The last of the paragraph's lines starting at or before cp.
    const auto begin = FLines.begin() + first, end = FLines.begin() + last;
    const auto it =
        std::upper_bound(begin + 1, end, cp, [](int c, const TRichLine& l) { return c < l.Start; });
    return static_cast<int>(it - FLines.begin()) - 1;
}

int TRichLayout::LineIndex(int line) {
    if (!haveLine(line)) return -1;
    return FLines[static_cast<size_t>(line)].Start;
}

int TRichLayout::LineLength(int cp) { return Line(LineFromChar(cp)).Length; }

namespace {

// Where x (pango units along a line) stands from the line's logical left
// edge, in pixels from a line placed at lineX, clamped to what an int holds;
// subtracted in doubles.
int pixelsAlong(int lineX, int x, const PangoRectangle& logical) {
    constexpr double limit = 1 << 30;
    const double fromEdge = (static_cast<double>(x) - logical.x) / PANGO_SCALE;
    return static_cast<int>(std::lround(std::clamp(lineX + fromEdge, -limit, limit)));
}

}  // namespace

TPoint TRichLayout::PosFromChar(int cp) {
    cp = std::clamp(cp, 0, FDoc.GetLength());
    const int li = LineFromChar(cp);
    const TRichLine& line = FLines[static_cast<size_t>(li)];
    const ParaLayout& pl = liveLine(li);
    const auto& l = pl.Lines[static_cast<size_t>(li - FParaFirstLine[static_cast<size_t>(line.Para)])];
    int x = 0;
    pango_layout_line_index_to_x(l.Pango, pl.pieceOf(l).byteOf(cp - FDoc.ParagraphStart(line.Para)), FALSE,
                                 &x);
    // pango counts x from the layout's edge, which sits at the smaller indent.
    PangoRectangle logical;
    pango_layout_line_get_extents(l.Pango, nullptr, &logical);
    return TPoint{pixelsAlong(l.X, x, logical), line.Top};
}

TPoint TRichLayout::LineEndPos(int li) {
    Update();
    if (FLines.empty()) return TPoint{0, 0};
    li = std::clamp(li, 0, static_cast<int>(FLines.size()) - 1);
    const TRichLine& line = FLines[static_cast<size_t>(li)];
    if (line.Length == 0) return PosFromChar(line.Start);
    const ParaLayout& pl = liveLine(li);
    const auto& l = pl.Lines[static_cast<size_t>(li - FParaFirstLine[static_cast<size_t>(line.Para)])];
    // The trailing edge of the last character (a pair's high half stands for it).
    int last = line.Start + line.Length - 1;
    if (last > line.Start && FDoc.CharAt(last) >= 0xDC00 && FDoc.CharAt(last) <= 0xDFFF) --last;
    int x = 0;
    pango_layout_line_index_to_x(l.Pango, pl.pieceOf(l).byteOf(last - FDoc.ParagraphStart(line.Para)), TRUE,
                                 &x);
    PangoRectangle logical;
    pango_layout_line_get_extents(l.Pango, nullptr, &logical);
    return TPoint{pixelsAlong(l.X, x, logical), line.Top};
}

int TRichLayout::CharFromPos(TPoint p) {
    // Every line starting at or above p.Y.
    layoutDownTo(p.Y + 1);
    if (FLines.empty()) return 0;
    auto it = std::upper_bound(FLines.begin(), FLines.end(), p.Y,
                               [](int y, const TRichLine& l) { return y < l.Top; });
    const int li = it == FLines.begin() ? 0 : static_cast<int>(it - FLines.begin()) - 1;
    const TRichLine& line = FLines[static_cast<size_t>(li)];
    const ParaLayout& pl = liveLine(li);
    const auto& l = pl.Lines[static_cast<size_t>(li - FParaFirstLine[static_cast<size_t>(line.Para)])];
    const ParaLayout::Piece& pc = pl.pieceOf(l);
    PangoRectangle logical;
    pango_layout_line_get_extents(l.Pango, nullptr, &logical);
    // In pango units, held to what an int holds (a point far past a line's end is past it all the same).
    const long long px = (static_cast<long long>(p.X) - l.X) * PANGO_SCALE + logical.x;
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(
        l.Pango, static_cast<int>(std::clamp<long long>(px, INT_MIN / 2, INT_MAX / 2)), &index, &trailing);
    int off = pc.offsetOf(index);
    if (trailing > 0) off = pc.offsetOf(pc.byteOf(off) + 1);  // past the whole character
    off = std::clamp(off, l.Start, l.Start + l.Length);
    return FDoc.ParagraphStart(line.Para) + off;
}

// ---- Drawing ----

struct TRichLayout::PlacedLine {
    ParaLayout* Para = nullptr;
    const ParaLayout::Piece* Piece = nullptr;  // the line's
    int LineInPara = 0;
    PangoLayoutLine* Pango = nullptr;
    double Left = 0;      // where pango draws the line from
    double Baseline = 0;  // the baseline's y
    double Top = 0;       // the line's top
};

TRichLayout::PlacedLine TRichLayout::placeLine(int li, double x, double y) {
    const TRichLine& line = FLines[static_cast<size_t>(li)];
    ParaLayout& pl = live(line.Para);
    if (pl.Color != FTextColor) recolour(line.Para, pl);
    liveLine(li);
    PlacedLine p;
    p.Para = &pl;
    p.LineInPara = li - FParaFirstLine[static_cast<size_t>(line.Para)];
    const auto& l = pl.Lines[static_cast<size_t>(p.LineInPara)];
    p.Pango = l.Pango;
    p.Piece = &pl.pieceOf(l);
    PangoRectangle logical;
    pango_layout_line_get_extents(p.Pango, nullptr, &logical);
    p.Left = x + l.X - logical.x / double(PANGO_SCALE);
    p.Top = y + line.Top;
    p.Baseline = p.Top + line.Baseline;
    return p;
}

std::uint32_t TRichLayout::labelColour(int k) const {
    const CHARFORMAT2& mark = FDoc.Format(FDoc.Paragraph(k).MarkFormat);
    return FTextColor != clNone               ? static_cast<std::uint32_t>(ColorToRGB(FTextColor))
           : (mark.dwEffects & CFE_AUTOCOLOR) ? 0
                                              : mark.crTextColor;
}

std::vector<std::pair<double, double>> TRichLayout::objectSpans(int li, const PlacedLine& p) {
    std::vector<std::pair<double, double>> spans;
    const TRichLine& line = FLines[static_cast<size_t>(li)];
    const ParaLayout& pl = *p.Para;
    const auto& l = pl.Lines[static_cast<size_t>(p.LineInPara)];
    int at = 0;
    for (const TRichRun& r : FDoc.Paragraph(line.Para).Runs) {
        if (r.Object >= 0 && at >= l.Start && at < l.Start + l.Length) {
            PangoRectangle pos;
            pango_layout_index_to_pos(p.Piece->Layout, p.Piece->byteOf(at), &pos);
            int xpos = 0;
            pango_layout_line_index_to_x(p.Pango, p.Piece->byteOf(at), FALSE, &xpos);
            spans.emplace_back(p.Left + xpos / double(PANGO_SCALE), pos.width / double(PANGO_SCALE));
        }
        at += r.Length;
    }
    return spans;
}

void TRichLayout::drawLine(void* crp, int li, double x, double y, int selMin, int selMax) {
    cairo_t* cr = static_cast<cairo_t*>(crp);
    const TRichLine& line = FLines[static_cast<size_t>(li)];
    const PlacedLine p = placeLine(li, x, y);
    const ParaLayout& pl = *p.Para;
    const int lineInPara = p.LineInPara;
    PangoLayoutLine* pline = p.Pango;
    const double lx = p.Left;
    if (lineInPara == 0 && pl.LabelLayout) {
        const std::uint32_t c = labelColour(line.Para);
        cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
        cairo_move_to(cr, x + pl.LabelX,
                      p.Baseline - pango_layout_get_baseline(pl.LabelLayout) / double(PANGO_SCALE));
        pango_cairo_show_layout(cr, pl.LabelLayout);
    }
    cairo_move_to(cr, lx, p.Baseline);
    pango_cairo_show_layout_line(cr, pline);

    // Objects: a frame in the box pango left for each.
    for (const auto& [left, w] : objectSpans(li, p)) {
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, std::floor(left) + 0.5, p.Top + 0.5, std::max(1.0, w - 1),
                        std::max(1, line.Height - 1));
        cairo_stroke(cr);
    }

    // The selection, inverted.
    const int ps = FDoc.ParagraphStart(line.Para);
    const int a = std::max(selMin, line.Start), b = std::min(selMax, line.Start + line.Length);
    const bool markSelected = selMin <= line.Start + line.Length && selMax > line.Start + line.Length &&
                              lineInPara + 1 == static_cast<int>(pl.Lines.size());
    if (a < b || markSelected) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        if (a < b) {
            int* ranges = nullptr;
            int n = 0;
            pango_layout_line_get_x_ranges(pline, p.Piece->byteOf(a - ps), p.Piece->byteOf(b - ps), &ranges,
                                           &n);
            for (int i = 0; i < n; ++i) {
                const double r0 = std::round(lx + ranges[2 * i] / double(PANGO_SCALE));
                const double r1 = std::round(lx + ranges[2 * i + 1] / double(PANGO_SCALE));
                cairo_rectangle(cr, r0, p.Top, std::max(1.0, r1 - r0), line.Height);
            }
            g_free(ranges);
        }
        if (markSelected) {
            PangoRectangle logical;
            pango_layout_line_get_extents(pline, nullptr, &logical);
            const double end = std::round(lx + (logical.x + logical.width) / double(PANGO_SCALE));
            cairo_rectangle(cr, end, p.Top, std::max(2, TwipsToPixels(60)), line.Height);
        }
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void TRichLayout::Draw(TCanvas* canvas, TPoint origin, int clipTop, int clipBottom, int selMin, int selMax) {
    layoutDownTo(clipBottom);
    if (!canvas) return;
    cairo_t* cr = canvas->NewCairoContext();
    if (!cr) return;
    auto it = std::upper_bound(FLines.begin(), FLines.end(), clipTop,
                               [](int y, const TRichLine& l) { return y < l.Top + l.Height; });
    for (int li = static_cast<int>(it - FLines.begin()); li < static_cast<int>(FLines.size()); ++li) {
        if (FLines[static_cast<size_t>(li)].Top >= clipBottom) break;
        drawLine(cr, li, origin.X, origin.Y, selMin, selMax);
    }
    cairo_destroy(cr);
}

// ---- Recording ----

namespace {

// What a recorder is told of drawn lines goes through here: text runs and
// filled boxes in device pixels, clipped to the rectangles the lines were
// drawn in.
struct TLineRecorder {
    explicit TLineRecorder(TCanvasRecorder& ARecorder) : Recorder(ARecorder) { Measure.RequiredState(); }

    TCanvasRecorder& Recorder;
    std::vector<TRect> Clip;
    TCanvas Measure;  // answers the cell ascent of a recorded font

    void Fill(const TRect& r, std::uint32_t rgb) {
        std::vector<TRect> parts;
        for (const TRect& c : Clip) {
            const TRect part{std::max(r.Left, c.Left), std::max(r.Top, c.Top), std::min(r.Right, c.Right),
                             std::min(r.Bottom, c.Bottom)};
            if (!part.IsEmpty()) parts.push_back(part);
        }
        if (!parts.empty()) Recorder.FillRects(parts, rgb & 0xFFFFFF);
    }

    int ascent(const LOGFONT& lf) {
        HFONT font = CreateFontIndirect(lf);
        HGDIOBJ old = SelectObject(&Measure, font);
        TEXTMETRIC tm;
        GetTextMetrics(&Measure, tm);
        SelectObject(&Measure, old);
        DeleteObject(font);
        return tm.tmAscent;
    }

    // Text in lf and colour rgb with its cell's left edge at device x and
    // its baseline at base, each character placed by its advance in dx.
    void Text(const LOGFONT& lf, std::uint32_t rgb, std::u16string text, std::vector<int> dx, int x,
              double base, bool rtl) {
        if (text.empty()) return;
        TTextRun run;
        run.Font = lf;
        run.TextColor = static_cast<TColor>(rgb & 0xFFFFFF);
        run.BkColor = clWhite;
        run.BkMode = TRANSPARENT;
        run.X = x;
        run.Y = static_cast<int>(std::lround(base)) - ascent(lf);
        run.Options = rtl ? ETO_RTLREADING : 0;
        for (char16_t& c : text)
            if (c < 0x20) c = u' ';  // tabs and control characters show as spaces
        run.Text = std::move(text);
        run.Dx = std::move(dx);
        run.Clipped = true;
        run.Clip = Clip;
        Recorder.TextOut(run);
    }

    // The glyph runs of a pango line drawn with the left end of its baseline
    // at (x, base).  units are the text whose UTF-8 the line's layout holds,
    // offsets the byte where each unit starts (and the end); bytes the
    // layout has beyond them (line separators) draw nothing.  Runs without
    // a colour of their own are in rgb.
    //
    // Each run goes to the recorder whole, every character with the advance
    // pango gave it: played at another size, the characters are placed where
    // that size puts them, whatever width a font rounded to whole pixels
    // there would give a word, so words keep their spaces and an underline
    // runs the run's length.  The advances are the differences of the
    // characters' rounded ends along the line, so runs side by side meet
    // without a gap.  A right-to-left run goes left to right, in the order
    // its characters show.
    void Line(PangoLayoutLine* line, const char* bytes, std::u16string_view units,
              const std::vector<int>& offsets, double x, double base, std::uint32_t rgb) {
        long long pen = 0;  // along the line from x, in pango units
        for (GSList* r = line->runs; r; r = r->next) {
            auto* run = static_cast<PangoGlyphItem*>(r->data);
            const PangoItem* item = run->item;
            const int width = pango_glyph_string_get_width(run->glyphs);
            const double left = x + pen / double(PANGO_SCALE);
            const long long runStart = pen;
            std::uint32_t fg = rgb;
            std::optional<std::uint32_t> bg;
            bool shaped = false, underline = false, strike = false;
            for (GSList* a = item->analysis.extra_attrs; a; a = a->next) {
                const auto* attr = static_cast<const PangoAttribute*>(a->data);
                const auto colour = [attr] {
                    const PangoColor& c = reinterpret_cast<const PangoAttrColor*>(attr)->color;
                    return static_cast<std::uint32_t>((c.red >> 8) | (c.green >> 8) << 8 |
                                                      (c.blue >> 8) << 16);
                };
                switch (attr->klass->type) {
                    case PANGO_ATTR_SHAPE:
                        shaped = true;  // an object's box or hidden text: no characters to show
                        break;
                    case PANGO_ATTR_FOREGROUND:
                        fg = colour();
                        break;
                    case PANGO_ATTR_BACKGROUND:
                        bg = colour();
                        break;
                    case PANGO_ATTR_UNDERLINE:
                        underline =
                            reinterpret_cast<const PangoAttrInt*>(attr)->value != PANGO_UNDERLINE_NONE;
                        break;
                    case PANGO_ATTR_STRIKETHROUGH:
                        strike = reinterpret_cast<const PangoAttrInt*>(attr)->value != 0;
                        break;
                    default:
                        break;
                }
            }
            pen += width;
            if (shaped) continue;
            const double runBase = base - run->y_offset / double(PANGO_SCALE);
            if (bg) {
                PangoRectangle logical;
                pango_glyph_string_extents(run->glyphs, item->analysis.font, nullptr, &logical);
                Fill(TRect{static_cast<int>(std::lround(left)),
                           static_cast<int>(std::lround(runBase + logical.y / double(PANGO_SCALE))),
                           static_cast<int>(std::lround(x + pen / double(PANGO_SCALE))),
                           static_cast<int>(
                               std::lround(runBase + (logical.y + logical.height) / double(PANGO_SCALE)))},
                     *bg);
            }
            LOGFONT lf;
            PangoFontDescription* desc = pango_font_describe_with_absolute_size(item->analysis.font);
            SetFaceName(lf, Utf8ToUtf16(pango_font_description_get_family(desc)
                                            ? pango_font_description_get_family(desc)
                                            : ""));
            lf.lfHeight = -std::max(1, static_cast<int>(std::lround(pango_font_description_get_size(desc) /
                                                                    double(PANGO_SCALE))));
            lf.lfWeight = pango_font_description_get_weight(desc);
            lf.lfItalic = pango_font_description_get_style(desc) != PANGO_STYLE_NORMAL;
            lf.lfUnderline = underline;
            lf.lfStrikeOut = strike;
            pango_font_description_free(desc);

            // The characters with their advances, in the order they show.
            struct Shown {
                std::u16string_view Units;  // empty for a byte beyond the text
                int Advance;
            };
            std::vector<int> advances(static_cast<size_t>(std::max(0, item->num_chars)));
            pango_glyph_item_get_logical_widths(run, bytes, advances.data());
            std::vector<Shown> chars;
            chars.reserve(advances.size());
            const char* c = bytes + item->offset;
            for (size_t i = 0; i < advances.size(); ++i, c = g_utf8_next_char(c)) {
                const int byte = static_cast<int>(c - bytes);
                const auto unit = std::lower_bound(offsets.begin(), offsets.end(), byte);
                std::u16string_view shown;
                if (unit != offsets.end() && *unit == byte && unit + 1 != offsets.end()) {
                    const size_t u = static_cast<size_t>(unit - offsets.begin());
                    // A pair's low half has its high half's byte.
                    shown = units.substr(u, u + 1 < units.size() && offsets[u + 1] == byte ? 2 : 1);
                }
                chars.push_back(Shown{shown, advances[i]});
            }
            const bool rtl = item->analysis.level % 2 != 0;
            if (rtl) std::reverse(chars.begin(), chars.end());

            // A character that shows nothing gives its room to the one
            // before it, or moves the run's start when it leads.
            long long end = runStart;
            const auto device = [x](long long along) {
                return static_cast<int>(std::lround(x + along / double(PANGO_SCALE)));
            };
            int start = device(runStart), placed = start;
            std::u16string text;
            std::vector<int> dx;
            for (const Shown& ch : chars) {
                end += ch.Advance;
                const int to = device(end);
                if (ch.Units.empty()) {
                    if (dx.empty())
                        start = to;
                    else
                        dx.back() += to - placed;
                } else {
                    text += ch.Units;
                    dx.push_back(to - placed);
                    if (ch.Units.size() == 2) dx.push_back(0);
                }
                placed = to;
            }
            Text(lf, fg, std::move(text), std::move(dx), start, runBase, rtl);
        }
    }
};

}  // namespace

void TRichLayout::recordLines(TCanvas& canvas, const TRect& area, int first, int last, int x, int y) {
    // A metafile's records hear only what goes through its recorder.  The
    // lines drawn with pango are told to it as what they are: text in its
    // fonts and colours, each word where pango put it, with the boxes of
    // back colours and objects.  Played into another metafile (a preview
    // page) at any scale, they are drawn as text at that scale, as crisp as
    // the plain texts beside them.
    TCanvasRecorder* recorder = canvas.Recorder();
    if (!recorder) return;
    const TPoint o = canvas.GetOrigin();
    TRect box{area.Left + o.X, area.Top + o.Y, area.Right + o.X, area.Bottom + o.Y};
    if (canvas.Width() > 0 && canvas.Height() > 0)
        box = TRect{std::max(box.Left, 0), std::max(box.Top, 0), std::min(box.Right, canvas.Width()),
                    std::min(box.Bottom, canvas.Height())};
    TLineRecorder out(*recorder);
    if (const TRegionData* clip = canvas.ClipRegion()) {
        for (const TRect& r : clip->RectList()) {
            const TRect part{std::max(r.Left, box.Left), std::max(r.Top, box.Top),
                             std::min(r.Right, box.Right), std::min(r.Bottom, box.Bottom)};
            if (!part.IsEmpty()) out.Clip.push_back(part);
        }
    } else if (!box.IsEmpty()) {
        out.Clip.push_back(box);
    }
    if (out.Clip.empty()) return;
    for (int li = first; li <= last; ++li) {
        const TRichLine& line = FLines[static_cast<size_t>(li)];
        const PlacedLine p = placeLine(li, x + o.X, y + o.Y);
        const ParaLayout& pl = *p.Para;
        if (p.LineInPara == 0 && pl.LabelLayout) {
            std::string bytes;
            std::vector<int> offsets;
            toUtf8(pl.Label, bytes, offsets);
            out.Line(pango_layout_get_line_readonly(pl.LabelLayout, 0), pango_layout_get_text(pl.LabelLayout),
                     pl.Label, offsets, x + o.X + pl.LabelX, p.Baseline, labelColour(line.Para));
        }
        const ParaLayout::Piece& pc = *p.Piece;
        out.Line(p.Pango, pc.Bytes.data(),
                 std::u16string_view(FDoc.Paragraph(line.Para).Text)
                     .substr(static_cast<size_t>(pc.Start), static_cast<size_t>(pc.Length)),
                 pc.Offsets, p.Left, p.Baseline, 0);
        for (const auto& [left, w] : objectSpans(li, p)) {
            // The frame drawLine strokes: one pixel wide, just inside the box.
            const int l = static_cast<int>(std::floor(left)), t = static_cast<int>(std::floor(p.Top));
            const int r = l + static_cast<int>(std::lround(std::max(1.0, w - 1))) + 1;
            const int b = t + std::max(1, line.Height - 1) + 1;
            recorder->FrameRect(TRect{l, t, r, b}, 0x808080, out.Clip);
        }
    }
}

// ---- EM_FORMATRANGE ----

int TRichLayout::FormatRange(FORMATRANGE& fr, bool render) {
    const int len = FDoc.GetLength();
    const int cpMin = std::clamp(static_cast<int>(fr.chrg.cpMin), 0, len);
    const int cpMax = fr.chrg.cpMax < 0 ? len : std::clamp(static_cast<int>(fr.chrg.cpMax), cpMin, len);
    const int left = TwipsToPixels(fr.rc.Left), top = TwipsToPixels(fr.rc.Top);
    const int width = TwipsToPixels(fr.rc.Right) - left;
    const int avail = TwipsToPixels(fr.rc.Bottom) - top;
    if (cpMin >= cpMax) {
        if (!render) fr.rc.Bottom = fr.rc.Top;
        return cpMin;
    }
    SetWidth(std::max(1, width), true);
    // A page (or a cell) shows a few lines: of a paragraph too long for one
    // layout, only the pieces down to them are laid out.
    const TPartialScope partial(FPartialAllowed);
    Update();
    if (const int k = FDoc.ParagraphOf(cpMin); k >= FLaidOut && FPartial < 0) {
        layoutThrough(k - 1);
        placeNextInPart(cpMin - FDoc.ParagraphStart(k), std::max(0, avail));
    }
    const int first = LineFromChar(cpMin);
    const int y0 = FLines[static_cast<size_t>(first)].Top;
    int last = first;
    int used = 0;
    // Lines are laid out as they are placed: a long document costs the lines
    // that fit, and a long paragraph after the first only its first lines.
    for (int li = first; haveLineShowing(li, std::max(0, avail)); ++li) {
        const TRichLine& l = FLines[static_cast<size_t>(li)];
        if (l.Start >= cpMax && li > first) break;
        const int bottom = l.Top + l.Height - y0;
        if (li > first && bottom > avail) break;
        last = li;
        used = bottom;
    }
    if (render && fr.hdc) {
        cairo_t* cr = fr.hdc->NewCairoContext();
        if (cr) {
            cairo_rectangle(cr, left, top, width, std::max(0, avail));
            cairo_clip(cr);
            for (int li = first; li <= last; ++li) drawLine(cr, li, left, top - y0, 0, 0);
            cairo_destroy(cr);
        }
        recordLines(*fr.hdc, TRect{left, top, left + width, top + std::max(0, avail)}, first, last, left,
                    top - y0);
    }
    if (!render)
        fr.rc.Bottom =
            fr.rc.Top + static_cast<int>(std::lround(std::min(used, std::max(used, avail)) * 1440.0 / FDpi));
    const int next =
        haveLineShowing(last + 1, std::max(0, avail)) ? FLines[static_cast<size_t>(last) + 1].Start : len;
    return std::min(next, cpMax);
}

// ---- Layout cache ----

TRichLayout* TRichLayoutCache::Find(const void* Key, std::string_view Source, const CHARFORMAT2& Format) {
    const auto found = FIndex.find(Key);
    if (found == FIndex.end()) return nullptr;
    const auto it = found->second;
    if (it->Source != Source || CharFormatDifference(it->Format, Format) != 0) return nullptr;
    FEntries.splice(FEntries.begin(), FEntries, it);
    return it->Layout.get();
}

TRichLayout& TRichLayoutCache::Store(const void* Key, std::string_view Source, const CHARFORMAT2& Format,
                                     const TRichDocument& Doc) {
    if (const auto found = FIndex.find(Key); found != FIndex.end()) remove(found->second);
    Entry& e = FEntries.emplace_front();
    e.Key = Key;
    e.Source.assign(Source);
    e.Format = Format;
    e.Doc = Doc;
    e.Layout = std::make_unique<TRichLayout>(e.Doc);
    FIndex.emplace(Key, FEntries.begin());
    FChars += e.Doc.GetLength() + 1;
    while (FChars > FBudget && FEntries.size() > 1) remove(std::prev(FEntries.end()));
    return *e.Layout;
}

void TRichLayoutCache::remove(std::list<Entry>::iterator it) {
    FChars -= it->Doc.GetLength() + 1;
    FIndex.erase(it->Key);
    FEntries.erase(it);
}

}  // namespace kiv
