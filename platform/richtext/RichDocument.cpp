// The rich-text document: format records, positions, editing through
// fragments and the formats of ranges (see RichDocument.h).
#include "platform/richtext/RichDocument.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/core/Strings.h"

namespace kiv {

namespace {

// Effect bits whose mask bit has the same value.
constexpr std::uint32_t kPlainEffects = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT |
                                        CFM_PROTECTED | CFM_LINK | CFM_HIDDEN | CFM_DISABLED | CFM_SUBSCRIPT |
                                        CFM_SUPERSCRIPT;

// Paragraph stamps are unique in the process, so a cache keyed on them never
// mistakes a paragraph of a replaced document for an old one.
std::uint64_t nextStamp() {
    // The counter starts at 1 and counter++ answers the value before the increment, so the first
    // stamp is 1. Being atomic, documents on different threads still draw distinct stamps.
    // Paragraph stamps and document revisions share this one sequence.
    static std::atomic<std::uint64_t> counter{1};
    return counter++;
}

// How many edits a document recalls for UnchangedSince: a layout asks after
// each edit it shows, so a few would do.
constexpr size_t kEditsRecalled = 32;

// The key is the record's raw bytes, so two formats share a key only when every byte matches.
// FormatIndex therefore builds keys only from NormalizedCharFormat results, which drop unused
// effect bits and auto colours.
std::string formatKey(const CHARFORMAT2& f) {
    return std::string(reinterpret_cast<const char*>(&f), sizeof f);
}

// strncmp is bounded by the array size, so a face name that fills the array without a terminator
// is still compared within bounds. Two faces differ when the pitch-and-family byte differs, even
// if the names match.
bool sameFace(const CHARFORMAT2& a, const CHARFORMAT2& b) {
    return std::strncmp(a.szFaceName, b.szFaceName, sizeof a.szFaceName) == 0 &&
           a.bPitchAndFamily == b.bPitchAndFamily;
}

}  // namespace

// ---- Format records ----

CHARFORMAT2 DefaultRichCharFormat() {
    CHARFORMAT2 f;
    // The default record claims every member through its mask, with automatic text and back
    // colours.
    f.dwMask = CFM_ALL2;
    f.dwEffects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
    f.yHeight = 160;
    f.bCharSet = 1;
    f.wWeight = 400;
    std::memcpy(f.szFaceName, "MS Sans Serif", 13);
    return f;
}

PARAFORMAT2 DefaultRichParaFormat() {
    PARAFORMAT2 p;
    p.dwMask = PFM_ALL2;
    p.wAlignment = PFA_LEFT;
    return p;
}

std::uint32_t CharFormatDifference(const CHARFORMAT2& a, const CHARFORMAT2& b) {
    // For the plain effects the mask bit equals the effect bit, so XOR-ing the effects and masking
    // gives the CFM_ bits to report directly.
    std::uint32_t diff = (a.dwEffects ^ b.dwEffects) & kPlainEffects;
    if (a.yHeight != b.yHeight) diff |= CFM_SIZE;
    if (a.yOffset != b.yOffset) diff |= CFM_OFFSET;
    // The text colour counts as different when exactly one side is automatic, or when both are
    // explicit and the values differ. Two automatic colours always compare equal. Once the XOR is
    // zero both sides share the flag, so testing a alone is enough.
    if (((a.dwEffects ^ b.dwEffects) & CFE_AUTOCOLOR) ||
        (!(a.dwEffects & CFE_AUTOCOLOR) && a.crTextColor != b.crTextColor))
        diff |= CFM_COLOR;
    if (((a.dwEffects ^ b.dwEffects) & CFE_AUTOBACKCOLOR) ||
        (!(a.dwEffects & CFE_AUTOBACKCOLOR) && a.crBackColor != b.crBackColor))
        diff |= CFM_BACKCOLOR;
    if (a.bCharSet != b.bCharSet) diff |= CFM_CHARSET;
    if (!sameFace(a, b)) diff |= CFM_FACE;
    if (a.wWeight != b.wWeight) diff |= CFM_WEIGHT;
    if (a.bUnderlineType != b.bUnderlineType) diff |= CFM_UNDERLINETYPE;
    if (a.bRevAuthor != b.bRevAuthor) diff |= CFM_REVAUTHOR;
    return diff;
}

std::uint32_t ParaFormatDifference(const PARAFORMAT2& a, const PARAFORMAT2& b) {
    std::uint32_t diff = 0;
    if (a.dxStartIndent != b.dxStartIndent) diff |= PFM_STARTINDENT;
    if (a.dxRightIndent != b.dxRightIndent) diff |= PFM_RIGHTINDENT;
    if (a.dxOffset != b.dxOffset) diff |= PFM_OFFSET;
    if (a.wAlignment != b.wAlignment) diff |= PFM_ALIGNMENT;
    // Tab stops differ when the counts differ. Otherwise only the first cTabCount entries (clamped
    // to 0..32) are compared, so stale entries past the count are ignored.
    if (a.cTabCount != b.cTabCount ||
        !std::equal(a.rgxTabs, a.rgxTabs + std::clamp<int>(a.cTabCount, 0, 32), b.rgxTabs))
        diff |= PFM_TABSTOPS;
    if (a.wNumbering != b.wNumbering) diff |= PFM_NUMBERING;
    if (a.dySpaceBefore != b.dySpaceBefore) diff |= PFM_SPACEBEFORE;
    if (a.dySpaceAfter != b.dySpaceAfter) diff |= PFM_SPACEAFTER;
    // The spacing amount and its rule are reported as one member, PFM_LINESPACING.
    if (a.dyLineSpacing != b.dyLineSpacing || a.bLineSpacingRule != b.bLineSpacingRule)
        diff |= PFM_LINESPACING;
    if (a.sStyle != b.sStyle) diff |= PFM_STYLE;
    if (a.wNumberingStart != b.wNumberingStart) diff |= PFM_NUMBERINGSTART;
    if (a.wNumberingStyle != b.wNumberingStyle) diff |= PFM_NUMBERINGSTYLE;
    if (a.wNumberingTab != b.wNumberingTab) diff |= PFM_NUMBERINGTAB;
    if ((a.wEffects ^ b.wEffects) & PFE_RTLPARA) diff |= PFM_RTLPARA;
    if ((a.wEffects ^ b.wEffects) & PFE_TABLEROW) diff |= PFM_TABLE;
    return diff;
}

// Copies into t only the members that s's mask names, keeping linked members consistent: bold with
// weight, underline with underline type, and the colour flags with their colours.
void ApplyCharFormat(CHARFORMAT2& t, const CHARFORMAT2& s) {
    const std::uint32_t m = s.dwMask;
    // A record of the first, shorter size has no members from wWeight on.
    const bool full = s.cbSize >= sizeof(CHARFORMAT2);
    // A short record cannot carry link, hidden, disabled, subscript or superscript, so those bits
    // are removed from the set copied even when its mask names them.
    const std::uint32_t effects =
        m & kPlainEffects &
        (full ? ~0u : ~(CFM_LINK | CFM_HIDDEN | CFM_DISABLED | CFM_SUBSCRIPT | CFM_SUPERSCRIPT));
    t.dwEffects = (t.dwEffects & ~effects) | (s.dwEffects & effects);
    // Subscript and superscript exclude each other. Setting superscript clears any subscript t
    // had, and the reverse.
    if ((effects & CFM_SUPERSCRIPT) && (s.dwEffects & CFE_SUPERSCRIPT)) t.dwEffects &= ~CFE_SUBSCRIPT;
    if ((effects & CFM_SUBSCRIPT) && (s.dwEffects & CFE_SUBSCRIPT)) t.dwEffects &= ~CFE_SUPERSCRIPT;
    // A negative height is stored as 0.
    if (m & CFM_SIZE) t.yHeight = std::max(0, s.yHeight);
    if (m & CFM_OFFSET) t.yOffset = s.yOffset;
    if (m & CFM_COLOR) {
        t.dwEffects = (t.dwEffects & ~CFE_AUTOCOLOR) | (s.dwEffects & CFE_AUTOCOLOR);
        // An automatic colour is stored as 0, and an explicit one loses its top byte, so equal
        // colours keep equal bytes for the format table.
        t.crTextColor = (s.dwEffects & CFE_AUTOCOLOR) ? 0 : (s.crTextColor & 0xFFFFFF);
    }
    if (m & CFM_CHARSET) t.bCharSet = s.bCharSet;
    if (m & CFM_FACE) {
        std::memset(t.szFaceName, 0, sizeof t.szFaceName);
        // The memset plus a copy of at most one byte less than the array size leave the face
        // NUL-terminated.
        std::memcpy(t.szFaceName, s.szFaceName, strnlen(s.szFaceName, sizeof s.szFaceName - 1));
        t.bPitchAndFamily = s.bPitchAndFamily;
    }
    if (full) {
        // Weight and bold are kept in step when only one of them is named. A weight of 600 or more
        // turns bold on and 599 turns it off; bold alone sets the weight to 700, and not-bold sets
        // it to 400.
        if (m & CFM_WEIGHT) {
            t.wWeight = s.wWeight;
            if (!(m & CFM_BOLD)) t.dwEffects = (t.dwEffects & ~CFE_BOLD) | (s.wWeight >= 600 ? CFE_BOLD : 0);
        } else if (m & CFM_BOLD) {
            t.wWeight = (s.dwEffects & CFE_BOLD) ? 700 : 400;
        }
        if (m & CFM_BACKCOLOR) {
            t.dwEffects = (t.dwEffects & ~CFE_AUTOBACKCOLOR) | (s.dwEffects & CFE_AUTOBACKCOLOR);
            t.crBackColor = (s.dwEffects & CFE_AUTOBACKCOLOR) ? 0 : (s.crBackColor & 0xFFFFFF);
        }
        if (m & CFM_UNDERLINETYPE) {
            t.bUnderlineType = s.bUnderlineType;
            // A nonzero underline type switches underline on, and type 0 switches it off, unless
            // the mask also names CFM_UNDERLINE.
            if (!(m & CFM_UNDERLINE))
                t.dwEffects = (t.dwEffects & ~CFE_UNDERLINE) | (s.bUnderlineType ? CFE_UNDERLINE : 0);
        }
        if (m & CFM_REVAUTHOR) t.bRevAuthor = s.bRevAuthor;
    } else if (m & CFM_BOLD) {
        t.wWeight = (s.dwEffects & CFE_BOLD) ? 700 : 400;
    }
    // Final rule for every record: no underline means type 0, and underline with type 0 becomes
    // CFU_UNDERLINE.
    if (!(t.dwEffects & CFE_UNDERLINE))
        t.bUnderlineType = 0;
    else if (t.bUnderlineType == 0)
        t.bUnderlineType = CFU_UNDERLINE;
}

void ApplyParaFormat(PARAFORMAT2& t, const PARAFORMAT2& s) {
    const std::uint32_t m = s.dwMask;
    const bool full = s.cbSize >= sizeof(PARAFORMAT2);
    if (m & PFM_STARTINDENT) t.dxStartIndent = s.dxStartIndent;
    if (m & PFM_RIGHTINDENT) t.dxRightIndent = s.dxRightIndent;
    if (m & PFM_OFFSET) t.dxOffset = s.dxOffset;
    // An alignment outside PFA_LEFT..PFA_JUSTIFY is ignored, and t keeps its alignment.
    if ((m & PFM_ALIGNMENT) && s.wAlignment >= PFA_LEFT && s.wAlignment <= PFA_JUSTIFY)
        t.wAlignment = s.wAlignment;
    if (m & PFM_TABSTOPS) {
        // The count is clamped to 0..32 and the unused stops are zeroed. SetParaFormat and
        // SetParagraphFormat compare whole records with memcmp, so leftover stops would otherwise
        // count as a change.
        t.cTabCount = static_cast<std::int16_t>(std::clamp<int>(s.cTabCount, 0, 32));
        std::fill(std::begin(t.rgxTabs), std::end(t.rgxTabs), 0);
        std::copy(s.rgxTabs, s.rgxTabs + t.cTabCount, t.rgxTabs);
    }
    // A numbering value beyond PFN_UCROMAN becomes a bullet instead of being refused.
    if (m & PFM_NUMBERING) t.wNumbering = s.wNumbering <= PFN_UCROMAN ? s.wNumbering : PFN_BULLET;
    // A record of the first, shorter size stops here, since the members after wNumbering are not
    // in it.
    if (!full) return;
    if (m & PFM_SPACEBEFORE) t.dySpaceBefore = std::max(0, s.dySpaceBefore);
    if (m & PFM_SPACEAFTER) t.dySpaceAfter = std::max(0, s.dySpaceAfter);
    if (m & PFM_LINESPACING) {
        t.dyLineSpacing = s.dyLineSpacing;
        // An unknown line-spacing rule falls back to single spacing. The amount is kept as given.
        t.bLineSpacingRule = s.bLineSpacingRule <= LS_MULTIPLE ? s.bLineSpacingRule : LS_SINGLE;
    }
    if (m & PFM_STYLE) t.sStyle = s.sStyle;
    if (m & PFM_NUMBERINGSTART) t.wNumberingStart = s.wNumberingStart;
    if (m & PFM_NUMBERINGSTYLE) t.wNumberingStyle = s.wNumberingStyle;
    if (m & PFM_NUMBERINGTAB) t.wNumberingTab = s.wNumberingTab;
    if (m & PFM_RTLPARA) t.wEffects = (t.wEffects & ~PFE_RTLPARA) | (s.wEffects & PFE_RTLPARA);
    if (m & PFM_TABLE) t.wEffects = (t.wEffects & ~PFE_TABLEROW) | (s.wEffects & PFE_TABLEROW);
}

// Builds a fresh record holding only what is comparable, so equal formats give equal bytes for
// formatKey. The mask is always full, effects are limited to plain effects plus the auto flags,
// and auto colours are zeroed.
CHARFORMAT2 NormalizedCharFormat(const CHARFORMAT2& f) {
    CHARFORMAT2 n;
    n.dwMask = CFM_ALL2;
    n.dwEffects = f.dwEffects & (kPlainEffects | CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR);
    n.yHeight = f.yHeight;
    n.yOffset = f.yOffset;
    n.crTextColor = (f.dwEffects & CFE_AUTOCOLOR) ? 0 : (f.crTextColor & 0xFFFFFF);
    n.bCharSet = f.bCharSet;
    n.bPitchAndFamily = f.bPitchAndFamily;
    std::memcpy(n.szFaceName, f.szFaceName, strnlen(f.szFaceName, sizeof f.szFaceName - 1));
    n.wWeight = f.wWeight;
    n.crBackColor = (f.dwEffects & CFE_AUTOBACKCOLOR) ? 0 : (f.crBackColor & 0xFFFFFF);
    n.bUnderlineType = f.bUnderlineType;
    n.bRevAuthor = f.bRevAuthor;
    // A link's address goes with the link.
    if (f.dwEffects & CFE_LINK) n.dwReserved = f.dwReserved;
    return n;
}

WideString CharFormatFace(const CHARFORMAT2& f) {
    // The read is bounded by the full array, so an unterminated name of full length converts
    // without overrunning.
    return AnsiToWide(std::string_view(f.szFaceName, strnlen(f.szFaceName, sizeof f.szFaceName)));
}

void SetCharFormatFace(CHARFORMAT2& f, std::u16string_view face) {
    AnsiString bytes = WideToAnsi(face);
    // At most one byte less than the array size is kept, leaving room for the terminator.
    size_t n = std::min<size_t>(bytes.size(), sizeof f.szFaceName - 1);
    // Do not leave half of a double-byte character at the cut.
    if (n < bytes.size()) {
        size_t i = 0;
        while (i < n) {
            // The walk treats a byte of 0x81 or above as the lead of a two-byte character. For
            // example, with n = 5 and lead bytes at 0, 2 and 4, i goes 0, 2, 4; then 4+2 > 5 stops
            // it, and n becomes 4.
            size_t step = (static_cast<unsigned char>(bytes[i]) >= 0x81) ? 2 : 1;
            if (i + step > n) break;
            i += step;
        }
        n = i;
    }
    std::memset(f.szFaceName, 0, sizeof f.szFaceName);
    std::memcpy(f.szFaceName, bytes.data(), n);
}

// ---- The document: positions and text ----

TRichDocument::TRichDocument() : FDefault(DefaultRichCharFormat()) {
    // Format index 0 is the default format. It is entered in both the table and the byte index so
    // FormatIndex finds it again.
    FFormats.push_back(FDefault);
    FFormatIndex.emplace(formatKey(FDefault), 0);
    // A document always holds at least one paragraph, and the last one has no mark counted in the
    // length.
    FParas.emplace_back();
    FParas.back().Para = DefaultRichParaFormat();
    FParas.back().Stamp = nextStamp();
    FRevision = nextStamp();
}

void TRichDocument::Clear() {
    // Formats and link addresses are kept, so format indices held elsewhere stay valid. The new
    // paragraph's mark uses the current default, which FormatIndex interns.
    FParas.clear();
    FObjects.clear();
    FParas.emplace_back();
    FParas.back().Para = DefaultRichParaFormat();
    FParas.back().MarkFormat = FormatIndex(FDefault);
    FParas.back().Stamp = nextStamp();
    // Clearing is a rebuild: the edit history is dropped, so UnchangedSince answers false for any
    // earlier revision.
    noteRebuilt();
    invalidateStarts(0);
}

// FStartsValid counts how many leading FStarts entries are correct. This call only ever lowers it,
// and ParagraphStart refills lazily.
void TRichDocument::invalidateStarts(int fromPara) const { FStartsValid = std::min(FStartsValid, fromPara); }

void TRichDocument::stamp(int k) { FParas[static_cast<size_t>(k)].Stamp = nextStamp(); }

// Marks paragraph k changed without moving any text, as an edit that removes and inserts the same
// span. For a middle paragraph of 5 characters the span is 6, because its mark is included.
void TRichDocument::touch(int k) {
    stamp(k);
    // Its text and the mark after it (the last paragraph has none).
    const int span =
        static_cast<int>(FParas[static_cast<size_t>(k)].Text.size()) + (k + 1 < ParagraphCount());
    noteEdit(ParagraphStart(k), span, span);
}

void TRichDocument::noteEdit(int Pos, int Removed, int Inserted) {
    // The history is trimmed in halves. When 64 records are reached the oldest 32 go, so between
    // 32 and 64 are recalled, and an older revision then gets false from UnchangedSince.
    if (FEdits.size() >= 2 * kEditsRecalled)
        FEdits.erase(FEdits.begin(), FEdits.begin() + static_cast<std::ptrdiff_t>(kEditsRecalled));
    // Each record holds the revision the document had before the edit; the document then moves to
    // a new revision.
    FEdits.push_back(TEditRecord{FRevision, Pos, Removed, Inserted});
    FRevision = nextStamp();
}

void TRichDocument::noteRebuilt() {
    FEdits.clear();
    FRevision = nextStamp();
}

// Head answers how many units at the start and Tail how many at the end no edit has touched since
// revision Since. Both start at the current length, which is the answer when nothing changed.
bool TRichDocument::UnchangedSince(std::uint64_t Since, int& Head, int& Tail) const {
    int length = GetLength();
    Head = Tail = length;
    if (Since == FRevision) return true;
    // Back from the latest edit, each one's length after it known from the
    // one after it: what no edit since touched, from either end.
    for (size_t i = FEdits.size(); i-- > 0;) {
        // Walking back, length is the document's length after edit e. For example, a document now
        // 10 long with one edit at Pos 3 removing 2 and inserting 5 gives Head 3 and Tail 10-3-5 =
        // 2, and 7 before that edit.
        const TEditRecord& e = FEdits[i];
        Head = std::min(Head, e.Pos);
        Tail = std::min(Tail, length - e.Pos - e.Inserted);
        length += e.Removed - e.Inserted;
        // Overlapping edits can drive Tail below zero, so both values are clamped at 0 once the
        // wanted revision is reached.
        if (e.Since == Since) {
            Head = std::max(Head, 0);
            Tail = std::max(Tail, 0);
            return true;
        }
    }
    // Since is older than the recalled edits, was dropped by a rebuild, or is unknown.
    return false;
}

int TRichDocument::ParagraphStart(int index) const {
    // When the paragraph count changed, the cache is resized and only entries below the new count
    // can stay valid. The index must lie within the paragraphs.
    if (static_cast<int>(FStarts.size()) != ParagraphCount()) {
        FStarts.resize(FParas.size());
        FStartsValid = std::min(FStartsValid, ParagraphCount());
    }
    if (FStartsValid == 0 && !FStarts.empty()) {
        FStarts[0] = 0;
        FStartsValid = 1;
    }
    while (FStartsValid <= index) {
        const size_t k = static_cast<size_t>(FStartsValid);
        // Each start is the previous start plus that paragraph's text plus one unit for its mark.
        // Texts "ab", "" and "xyz" give starts 0, 3 and 4.
        FStarts[k] = FStarts[k - 1] + static_cast<int>(FParas[k - 1].Text.size()) + 1;
        ++FStartsValid;
    }
    return FStarts[static_cast<size_t>(index)];
}

int TRichDocument::GetLength() const {
    const int last = ParagraphCount() - 1;
    // Only the last paragraph's mark is left out of the length, so the three paragraphs above have
    // length 4+3 = 7.
    return ParagraphStart(last) + static_cast<int>(FParas.back().Text.size());
}

int TRichDocument::ParagraphOf(int cp) const {
    const int last = ParagraphCount() - 1;
    if (cp <= 0) return 0;
    // ParagraphStart(last) fills every start, which the search below needs.
    if (cp >= ParagraphStart(last)) return last;
    // Starts are valid up to the last paragraph now.
    auto it = std::upper_bound(FStarts.begin(), FStarts.begin() + last + 1, cp);
    return static_cast<int>(it - FStarts.begin()) - 1;
}

char16_t TRichDocument::CharAt(int cp) const {
    if (cp < 0 || cp >= GetLength()) return 0;
    const int k = ParagraphOf(cp);
    const int off = cp - ParagraphStart(k);
    const auto& text = FParas[static_cast<size_t>(k)].Text;
    // An offset equal to the text length is the paragraph's mark, read as '\r'. Positions outside
    // the document read as 0.
    return off < static_cast<int>(text.size()) ? text[static_cast<size_t>(off)] : u'\r';
}

WideString TRichDocument::GetText(int cpMin, int cpMax, std::u16string_view Separator) const {
    WideString out;
    // The reserve is a guess for a separator of one unit; AppendTextTo clamps the range itself.
    out.reserve(static_cast<size_t>(std::max(0, std::min(cpMax, GetLength()) - std::max(cpMin, 0))));
    AppendTextTo(out, cpMin, cpMax, Separator);
    return out;
}

void TRichDocument::AppendTextTo(WideString& out, int cpMin, int cpMax, std::u16string_view Separator) const {
    const int len = GetLength();
    cpMin = std::clamp(cpMin, 0, len);
    cpMax = std::clamp(cpMax, cpMin, len);
    int k = ParagraphOf(cpMin);
    int pos = cpMin;
    // Each mark crossed inside the range is written as Separator, whatever its length, while
    // counting as one position. Range 1..4 of "ab" and "c" gives "b", then Separator, then "c".
    while (pos < cpMax) {
        const int start = ParagraphStart(k);
        const auto& text = FParas[static_cast<size_t>(k)].Text;
        const int end = start + static_cast<int>(text.size());
        const int take = std::min(cpMax, end) - pos;
        out.append(text, static_cast<size_t>(pos - start), static_cast<size_t>(take));
        pos += take;
        if (pos < cpMax) {  // the CR after paragraph k
            out.append(Separator);
            ++pos;
            ++k;
        }
    }
}

// ---- Formats ----

int TRichDocument::FormatIndex(const CHARFORMAT2& f) {
    CHARFORMAT2 n = NormalizedCharFormat(f);
    // A number this document's table does not hold names no address.
    if (n.dwReserved > FLinks.size()) n.dwReserved = 0;
    std::string key = formatKey(n);
    auto it = FFormatIndex.find(key);
    // Formats are interned, so equal formats share one index. The table only grows, so indices
    // held by runs and marks stay valid.
    if (it != FFormatIndex.end()) return it->second;
    FFormats.push_back(n);
    const int index = static_cast<int>(FFormats.size()) - 1;
    FFormatIndex.emplace(std::move(key), index);
    return index;
}

void TRichDocument::SetDefaultCharFormat(const CHARFORMAT2& f) {
    // Only the default is changed. Existing text and the format table are left untouched.
    ApplyCharFormat(FDefault, f);
    FDefault = NormalizedCharFormat(FDefault);
}

CHARFORMAT2 TRichDocument::CharFormatAt(int cp) const {
    const int k = ParagraphOf(cp);
    const auto& p = FParas[static_cast<size_t>(k)];
    int off = std::clamp(cp - ParagraphStart(k), 0, static_cast<int>(p.Text.size()));
    // An empty paragraph has no runs, so its mark's format is the one found there.
    if (p.Runs.empty()) return FFormats[static_cast<size_t>(p.MarkFormat)];
    // The format at cp is that of the character before it, as typing there would continue it; at a
    // paragraph start it is the first run's. With runs of 3 bold and 2 plain units, offset 3 reads
    // bold.
    if (off > 0) --off;
    int at = 0;
    for (const auto& r : p.Runs) {
        if (off < at + r.Length) return FFormats[static_cast<size_t>(r.Format)];
        at += r.Length;
    }
    return FFormats[static_cast<size_t>(p.Runs.back().Format)];
}

CHARFORMAT2 TRichDocument::GetCharFormat(int cpMin, int cpMax) const {
    const int len = GetLength();
    cpMin = std::clamp(cpMin, 0, len);
    cpMax = std::clamp(cpMax, cpMin, len);
    // An empty range reports the format at the caret with a full mask.
    if (cpMin == cpMax) return CharFormatAt(cpMin);
    int first = -1;
    std::uint32_t diff = 0;
    const int k0 = ParagraphOf(cpMin), k1 = ParagraphOf(cpMax - 1);
    for (int k = k0; k <= k1; ++k) {
        const auto& p = FParas[static_cast<size_t>(k)];
        const int start = ParagraphStart(k);
        int at = start;
        for (const auto& r : p.Runs) {
            const int end = at + r.Length;
            if (end > cpMin && at < cpMax) {
                // Every covered run is compared with the first covered format, not with its
                // neighbour, and each differing member clears its bit from the mask.
                if (first < 0)
                    first = r.Format;
                else if (r.Format != first)
                    diff |= CharFormatDifference(FFormats[static_cast<size_t>(first)],
                                                 FFormats[static_cast<size_t>(r.Format)]);
            }
            at = end;
        }
        // A range that takes in a paragraph's mark (and nothing of an empty
        // paragraph but its mark) takes in its format too.
        if (p.Runs.empty() && at >= cpMin && at < cpMax) {
            if (first < 0)
                first = p.MarkFormat;
            else if (p.MarkFormat != first)
                diff |= CharFormatDifference(FFormats[static_cast<size_t>(first)],
                                             FFormats[static_cast<size_t>(p.MarkFormat)]);
        }
    }
    // When nothing was counted, for example a range of only marks of paragraphs with text, the
    // caret format at cpMin is used.
    CHARFORMAT2 f = first >= 0 ? FFormats[static_cast<size_t>(first)] : CharFormatAt(cpMin);
    f.dwMask = CFM_ALL2 & ~diff;
    return f;
}

void TRichDocument::splitRunAt(TRichParagraph& p, int offset) {
    int at = 0;
    for (size_t i = 0; i < p.Runs.size(); ++i) {
        TRichRun& r = p.Runs[i];
        // A split at an existing run boundary, or at or past the end of the runs, changes nothing.
        // Object runs are one unit long, so they are never cut.
        if (offset == at) return;
        if (offset < at + r.Length) {
            TRichRun tail = r;
            tail.Length = at + r.Length - offset;
            r.Length = offset - at;
            p.Runs.insert(p.Runs.begin() + static_cast<long>(i) + 1, tail);
            return;
        }
        at += r.Length;
    }
}

void TRichDocument::mergeRuns(TRichParagraph& p) {
    std::vector<TRichRun> merged;
    merged.reserve(p.Runs.size());
    for (const auto& r : p.Runs) {
        // Dropping empty runs and joining neighbours of one format keeps the rule CheckInvariants
        // tests. Object runs never join, since each names its own object.
        if (r.Length <= 0) continue;
        if (!merged.empty() && merged.back().Format == r.Format && merged.back().Object < 0 && r.Object < 0)
            merged.back().Length += r.Length;
        else
            merged.push_back(r);
    }
    p.Runs.swap(merged);
}

void TRichDocument::SetCharFormat(int cpMin, int cpMax, const CHARFORMAT2& f) {
    const int len = GetLength();
    cpMin = std::clamp(cpMin, 0, len);
    cpMax = std::clamp(cpMax, cpMin, len);
    if (cpMin == cpMax) return;
    // Each distinct old format is combined with f and interned once, however many runs use it.
    std::unordered_map<int, int> changed;  // old format -> new format
    auto mapped = [&](int old) {
        auto it = changed.find(old);
        if (it != changed.end()) return it->second;
        CHARFORMAT2 g = FFormats[static_cast<size_t>(old)];
        ApplyCharFormat(g, f);
        const int index = FormatIndex(g);
        changed.emplace(old, index);
        return index;
    };
    // cpMax is exclusive, so the last paragraph is the one holding cpMax-1.
    const int k0 = ParagraphOf(cpMin), k1 = ParagraphOf(cpMax - 1);
    for (int k = k0; k <= k1; ++k) {
        auto& p = FParas[static_cast<size_t>(k)];
        const int start = ParagraphStart(k);
        const int plen = static_cast<int>(p.Text.size());
        // Splitting at both ends of the range within the paragraph makes the runs that start
        // inside [a,b) exactly the covered ones.
        const int a = std::clamp(cpMin - start, 0, plen), b = std::clamp(cpMax - start, 0, plen);
        splitRunAt(p, a);
        splitRunAt(p, b);
        int at = 0;
        for (auto& r : p.Runs) {
            if (at >= a && at < b) r.Format = mapped(r.Format);
            at += r.Length;
        }
        // The mark is inside the range when the CR after the paragraph is.
        if (start + plen >= cpMin && start + plen < cpMax) p.MarkFormat = mapped(p.MarkFormat);
        mergeRuns(p);
        stamp(k);
    }
    // A format change is recorded as replacing the range by text of the same length, so layouts
    // see which stretch to redo.
    noteEdit(cpMin, cpMax - cpMin, cpMax - cpMin);
}

void TRichDocument::SetCharFormatAll(const CHARFORMAT2& f) {
    SetDefaultCharFormat(f);
    const int len = GetLength();
    // The range ends at the length, which is where the last mark sits, so that mark is never
    // covered; it is reformatted separately below.
    if (len > 0) SetCharFormat(0, len, f);
    // The last paragraph's mark is never inside a range.
    CHARFORMAT2 g = FFormats[static_cast<size_t>(FParas.back().MarkFormat)];
    ApplyCharFormat(g, f);
    FParas.back().MarkFormat = FormatIndex(g);
    // The last paragraph is recorded as an edit again so that its mark's change is seen.
    touch(ParagraphCount() - 1);
}

PARAFORMAT2 TRichDocument::GetParaFormat(int cpMin, int cpMax) const {
    const int len = GetLength();
    cpMin = std::clamp(cpMin, 0, len);
    cpMax = std::clamp(cpMax, cpMin, len);
    // An empty range reads the paragraph holding cpMin. A range that ends just after a mark does
    // not take in the next paragraph.
    const int k0 = ParagraphOf(cpMin), k1 = cpMax > cpMin ? ParagraphOf(cpMax - 1) : k0;
    PARAFORMAT2 f = FParas[static_cast<size_t>(k0)].Para;
    std::uint32_t diff = 0;
    // The first paragraph's record is returned, with the mask cleared for every member that
    // differs in any later paragraph of the range.
    for (int k = k0 + 1; k <= k1; ++k) diff |= ParaFormatDifference(f, FParas[static_cast<size_t>(k)].Para);
    f.cbSize = sizeof f;
    f.dwMask = PFM_ALL2 & ~diff;
    return f;
}

void TRichDocument::SetParaFormat(int cpMin, int cpMax, const PARAFORMAT2& f) {
    const int len = GetLength();
    cpMin = std::clamp(cpMin, 0, len);
    cpMax = std::clamp(cpMax, cpMin, len);
    const int k0 = ParagraphOf(cpMin), k1 = cpMax > cpMin ? ParagraphOf(cpMax - 1) : k0;
    // Only the paragraphs whose format changes are laid out again (the grid
    // sets its line spacing whenever its editor is placed).
    int changedFrom = -1, changedTo = -1;
    for (int k = k0; k <= k1; ++k) {
        PARAFORMAT2& para = FParas[static_cast<size_t>(k)].Para;
        const PARAFORMAT2 before = para;
        ApplyParaFormat(para, f);
        // A paragraph whose record comes out byte-equal is neither stamped nor recorded, so a call
        // that changes nothing creates no revision.
        if (std::memcmp(&before, &para, sizeof para) == 0) continue;
        stamp(k);
        if (changedFrom < 0) changedFrom = k;
        changedTo = k;
    }
    if (changedFrom < 0) return;
    const int from = ParagraphStart(changedFrom),
              to = ParagraphStart(changedTo) +
                   static_cast<int>(FParas[static_cast<size_t>(changedTo)].Text.size());
    // One edit spans from the first to the last changed paragraph's text. The last one's mark is
    // excluded.
    noteEdit(from, to - from, to - from);
}

void TRichDocument::SetParagraphFormat(int index, const PARAFORMAT2& f) {
    if (index < 0 || index >= ParagraphCount()) return;
    // The whole record replaces the old one with no regard to its mask, unlike SetParaFormat. The
    // index is range-checked above.
    PARAFORMAT2& para = FParas[static_cast<size_t>(index)].Para;
    // Undo puts back the formats of every paragraph it covers, most of them as they are.
    if (std::memcmp(&para, &f, sizeof f) == 0) return;
    para = f;
    touch(index);
}

// ---- Objects ----

int TRichDocument::ObjectsIn(int cpMin, int cpMax) const {
    int count = 0;
    const int len = GetLength();
    cpMin = std::clamp(cpMin, 0, len);
    cpMax = std::clamp(cpMax, cpMin, len);
    if (cpMin == cpMax || FObjects.empty()) return 0;
    // An object counts when its one-unit run starts inside the range.
    for (int k = ParagraphOf(cpMin), k1 = ParagraphOf(cpMax - 1); k <= k1; ++k) {
        int at = ParagraphStart(k);
        for (const auto& r : FParas[static_cast<size_t>(k)].Runs) {
            if (r.Object >= 0 && at >= cpMin && at < cpMax) ++count;
            at += r.Length;
        }
    }
    return count;
}

// ---- Link addresses ----

std::uint32_t TRichDocument::LinkNumber(std::u16string_view address) {
    // Equal addresses share one number. Numbers start at 1 so 0 can mean no address, and the table
    // only grows.
    std::u16string key(address);
    const auto it = FLinkIndex.find(key);
    if (it != FLinkIndex.end()) return it->second;
    FLinks.emplace_back(address);
    const auto number = static_cast<std::uint32_t>(FLinks.size());
    FLinkIndex.emplace(std::move(key), number);
    return number;
}

WideString TRichDocument::LinkAddress(const CHARFORMAT2& f) const {
    // A format that is not a link, or carries 0 or a number this table lacks, has no address.
    if (!(f.dwEffects & CFE_LINK) || f.dwReserved == 0 || f.dwReserved > FLinks.size()) return {};
    return FLinks[f.dwReserved - 1];
}

// ---- Editing ----

int TRichDocument::formatInto(const TRichDocument& from, int format) {
    // Within one document the index is already this table's.
    if (&from == this) return format;
    CHARFORMAT2 f = from.FFormats[static_cast<size_t>(format)];
    // Link numbers are the other document's: the address is looked up here.
    const WideString address = from.LinkAddress(f);
    // The address is renumbered in this document's table, adding it when new, before the format is
    // interned here.
    f.dwReserved = address.empty() ? 0 : LinkNumber(address);
    return FormatIndex(f);
}

TRichDocument TRichDocument::Extract(int cpMin, int cpMax) const {
    // out starts from its own constructor, with one paragraph and the default format 0. Its
    // paragraphs are rebuilt below while its format table is kept.
    TRichDocument out;
    const int len = GetLength();
    cpMin = std::clamp(cpMin, 0, len);
    cpMax = std::clamp(cpMax, cpMin, len);
    out.FDefault = FDefault;
    // The paragraph holding cpMax is included even when the range only reaches its start, so
    // "ab"+"cd" cut from 1 to 3 yields paragraphs "b" and "".
    const int k0 = ParagraphOf(cpMin), k1 = ParagraphOf(cpMax);
    out.FParas.clear();
    for (int k = k0; k <= k1; ++k) {
        const auto& p = FParas[static_cast<size_t>(k)];
        const int start = ParagraphStart(k);
        const int plen = static_cast<int>(p.Text.size());
        const int a = std::clamp(cpMin - start, 0, plen), b = std::clamp(cpMax - start, 0, plen);
        TRichParagraph q;
        q.Para = p.Para;
        // Each extracted paragraph keeps its source paragraph's format and mark format, including
        // the last one, whose mark lies outside the range.
        q.MarkFormat = out.formatInto(*this, p.MarkFormat);
        q.Stamp = nextStamp();
        q.Text = p.Text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
        int at = 0;
        for (const auto& r : p.Runs) {
            const int ra = std::max(at, a), rb = std::min(at + r.Length, b);
            if (ra < rb) {
                TRichRun n{rb - ra, out.formatInto(*this, r.Format), -1};
                if (r.Object >= 0) {
                    // Objects are copied into out's own table and renumbered from 0 in the order
                    // met.
                    out.FObjects.push_back(FObjects[static_cast<size_t>(r.Object)]);
                    n.Object = static_cast<int>(out.FObjects.size()) - 1;
                }
                q.Runs.push_back(n);
            }
            at += r.Length;
        }
        out.mergeRuns(q);
        out.FParas.push_back(std::move(q));
    }
    out.invalidateStarts(0);
    return out;
}

bool TRichDocument::sameFormat(int a, const TRichDocument& other, int b) const {
    // Formats are kept normalized, so their bytes compare; a link's number is its table's.
    CHARFORMAT2 f = FFormats[static_cast<size_t>(a)], g = other.FFormats[static_cast<size_t>(b)];
    // Link numbers belong to each document's own table, so addresses are compared and the numbers
    // zeroed before the bytes are.
    if (LinkAddress(f) != other.LinkAddress(g)) return false;
    f.dwReserved = g.dwReserved = 0;
    return formatKey(f) == formatKey(g);
}

int TRichDocument::alikeUnits(const TRichParagraph& p, const TRichDocument& other, const TRichParagraph& q,
                              bool fromEnd) const {
    // First the longest run of equal characters from the chosen end, then cut down to the stretch
    // whose runs also agree.
    const size_t common = std::min(p.Text.size(), q.Text.size());
    size_t alike = fromEnd
                       ? std::mismatch(p.Text.rbegin(), p.Text.rbegin() + static_cast<std::ptrdiff_t>(common),
                                       q.Text.rbegin())
                                 .first -
                             p.Text.rbegin()
                       : std::mismatch(p.Text.begin(), p.Text.begin() + static_cast<std::ptrdiff_t>(common),
                                       q.Text.begin())
                                 .first -
                             p.Text.begin();
    // The runs walked side by side from that end.
    const auto agreeing = [&](auto r, auto rEnd, auto s, auto sEnd) {
        size_t at = 0;
        int leftR = r != rEnd ? r->Length : 0, leftS = s != sEnd ? s->Length : 0;
        while (r != rEnd && s != sEnd && at < alike) {
            if (!sameFormat(r->Format, other, s->Format) || (r->Object < 0) != (s->Object < 0) ||
                (r->Object >= 0 && ObjectData(r->Object) != other.ObjectData(s->Object)))
                break;
            // The walk advances by the shorter of the two runs left, so runs of different lengths
            // still line up. It may pass alike by one step, which the min below discards.
            const int step = std::min(leftR, leftS);
            at += static_cast<size_t>(step);
            leftR -= step;
            leftS -= step;
            if (leftR == 0 && ++r != rEnd) leftR = r->Length;
            if (leftS == 0 && ++s != sEnd) leftS = s->Length;
        }
        return at;
    };
    // For example, p "abcd" with runs A:2 and B:2 and q "abxd" with run A:4 agree in 2 text units
    // from the start, and the runs agree for 2, giving 2.
    alike = std::min(alike, fromEnd ? agreeing(p.Runs.rbegin(), p.Runs.rend(), q.Runs.rbegin(), q.Runs.rend())
                                    : agreeing(p.Runs.begin(), p.Runs.end(), q.Runs.begin(), q.Runs.end()));
    return static_cast<int>(alike);
}

// Takes other's whole content, including formats, links, objects and default. Paragraphs alike at
// both ends keep their stamps, and one edit covering only the differing middle is recorded, so
// layouts keyed on stamps and UnchangedSince can reuse their work.
void TRichDocument::TakeContent(TRichDocument&& other) {
    const int n = ParagraphCount(), m = other.ParagraphCount(), common = std::min(n, m);
    const auto alikeParagraph = [&](const TRichParagraph& p, const TRichParagraph& q) {
        return p.Text.size() == q.Text.size() && std::memcmp(&p.Para, &q.Para, sizeof p.Para) == 0 &&
               sameFormat(p.MarkFormat, other, q.MarkFormat) &&
               alikeUnits(p, other, q, false) == static_cast<int>(p.Text.size());
    };
    // Whole paragraphs alike at the start and, not overlapping them, at the end.
    int first = 0;
    while (first < common &&
           alikeParagraph(FParas[static_cast<size_t>(first)], other.FParas[static_cast<size_t>(first)]))
        ++first;
    int last = 0;
    // The count from the end is limited to the paragraphs left after first, so the two alike
    // stretches never share a paragraph.
    while (last < common - first && alikeParagraph(FParas[static_cast<size_t>(n - 1 - last)],
                                                   other.FParas[static_cast<size_t>(m - 1 - last)]))
        ++last;
    // When nothing differs, this document is kept as it is and other is not taken.
    if (first == n && n == m && formatKey(FDefault) == formatKey(other.FDefault))
        return;  // the same document
    // The units alike from the start: the alike paragraphs with their marks,
    // then the start of the first that differs, when its format does not.
    int head = first < n ? ParagraphStart(first) : GetLength();
    if (first < common &&
        std::memcmp(&FParas[static_cast<size_t>(first)].Para, &other.FParas[static_cast<size_t>(first)].Para,
                    sizeof(PARAFORMAT2)) == 0)
        head += alikeUnits(FParas[static_cast<size_t>(first)], other,
                           other.FParas[static_cast<size_t>(first)], false);
    // From the end: the alike paragraphs with the marks before them, then the
    // end of the last that differs when its mark and format do not.
    const int oldLength = GetLength(), newLength = other.GetLength();
    int tail = 0;
    for (int i = 0; i < last; ++i)
        tail += static_cast<int>(FParas[static_cast<size_t>(n - 1 - i)].Text.size()) + 1;
    // Tail covers each alike trailing paragraph plus the mark before it. That last mark belongs to
    // the paragraph before them, so it counts only when that paragraph's mark format agrees;
    // otherwise one unit is taken off.
    if (last < common) {
        const TRichParagraph &p = FParas[static_cast<size_t>(n - 1 - last)],
                             &q = other.FParas[static_cast<size_t>(m - 1 - last)];
        if (std::memcmp(&p.Para, &q.Para, sizeof p.Para) == 0 &&
            (last == 0 || sameFormat(p.MarkFormat, other, q.MarkFormat)))
            tail += alikeUnits(p, other, q, true);
        else if (last > 0)
            --tail;  // the mark before the alike paragraphs differs
    } else if (last > 0) {
        // The alike stretch reaches the first paragraph of one document, so its first paragraph
        // has no mark before it.
        --tail;  // no mark before the first paragraph
    }
    // For example, old "a","x","z" and new "b","x","z" give head 0 and tail 4 of length 5, and one
    // edit at 0 removing 1 and inserting 1. The clamps keep head plus tail within the shorter
    // length.
    const int most = std::min(oldLength, newLength);
    head = std::min(head, most);
    tail = std::min(tail, most - head);

    std::vector<std::uint64_t> stamps(static_cast<size_t>(first + last));
    for (int k = 0; k < first; ++k) stamps[static_cast<size_t>(k)] = FParas[static_cast<size_t>(k)].Stamp;
    for (int i = 0; i < last; ++i)
        stamps[static_cast<size_t>(first + i)] = FParas[static_cast<size_t>(n - 1 - i)].Stamp;
    // The move assignment would bring other's history and revision, so this document's own are
    // saved and put back, keeping its revision line unbroken.
    std::vector<TEditRecord> edits = std::move(FEdits);
    const std::uint64_t revision = FRevision;
    *this = std::move(other);
    // Every paragraph first gets a fresh stamp; then the alike ones at each end get their old
    // stamps back.
    for (int k = 0; k < m; ++k) FParas[static_cast<size_t>(k)].Stamp = nextStamp();
    for (int k = 0; k < first; ++k) FParas[static_cast<size_t>(k)].Stamp = stamps[static_cast<size_t>(k)];
    for (int i = 0; i < last; ++i)
        FParas[static_cast<size_t>(m - 1 - i)].Stamp = stamps[static_cast<size_t>(first + i)];
    FEdits = std::move(edits);
    FRevision = revision;
    noteEdit(head, oldLength - head - tail, newLength - head - tail);
}

int TRichDocument::Replace(int cpMin, int cpMax, const TRichDocument& fragment, bool KeepParaFormats) {
    const int len = GetLength();
    cpMin = std::clamp(cpMin, 0, len);
    cpMax = std::clamp(cpMax, cpMin, len);
    // A cpMax sitting on a mark belongs to the paragraph before the mark, so that mark is only
    // removed when the range passes it.
    const int ka = ParagraphOf(cpMin), kb = ParagraphOf(cpMax);
    TRichParagraph& pa = FParas[static_cast<size_t>(ka)];
    TRichParagraph& pb = FParas[static_cast<size_t>(kb)];
    const int oa = cpMin - ParagraphStart(ka), ob = cpMax - ParagraphStart(kb);
    const int fragmentLength = fragment.GetLength();
    // The starts known now (through kb at least) stay known after the edit.
    const int startsKnown = FStarts.size() == FParas.size() ? FStartsValid : 0;
    const int m = fragment.ParagraphCount();
    // An edit inside one paragraph that leaves one paragraph changes its text
    // in place; otherwise the text after cpMax moves once to the paragraph it
    // ends (copied when the edit starts in the same paragraph).  Neither
    // copies the rest of a long paragraph twice.
    const bool inPlace = ka == kb && m == 1;

    // The tail after cpMax, taken off before anything moves.
    TRichParagraph tail;
    // The paragraph where the edit ends lends the tail its format and mark, which the last
    // resulting paragraph keeps.
    tail.Para = pb.Para;
    tail.MarkFormat = pb.MarkFormat;
    // pb is erased below when it differs from pa, so its text can be moved. When it is pa, the
    // head still needs that text and it is copied. In place, the tail text stays empty and only
    // its runs are used.
    if (ka != kb) {
        tail.Text = std::move(pb.Text);
        tail.Text.erase(0, static_cast<size_t>(ob));
    } else if (!inPlace) {
        tail.Text = pb.Text.substr(static_cast<size_t>(ob));
    }
    {
        int at = 0;
        for (const auto& r : pb.Runs) {
            // A run straddling ob is cut to its part after ob.
            const int ra = std::max(at, ob), rb = at + r.Length;
            if (ra < rb) tail.Runs.push_back(TRichRun{rb - ra, r.Format, r.Object});
            at += r.Length;
        }
    }
    // Objects of the removed stretch stay in the table (undo may bring them
    // back); a document rebuilt by a reader starts a fresh table.

    // Cut paragraph ka at oa.
    const PARAFORMAT2 headPara = pa.Para;
    if (!inPlace) pa.Text.resize(static_cast<size_t>(oa));
    // After the split, the runs that lie before oa are kept and the rest are dropped.
    splitRunAt(pa, oa);
    {
        int at = 0;
        size_t keep = 0;
        while (keep < pa.Runs.size() && at < oa) at += pa.Runs[keep++].Length;
        pa.Runs.resize(keep);
    }
    // Drop the paragraphs after ka up to and including kb.
    FParas.erase(FParas.begin() + ka + 1, FParas.begin() + kb + 1);

    // The fragment's paragraphs, formats translated into this document.
    std::vector<TRichParagraph> pieces;
    pieces.reserve(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        const auto& src = fragment.FParas[static_cast<size_t>(i)];
        TRichParagraph q;
        q.Text = src.Text;
        q.Para = KeepParaFormats ? src.Para : headPara;
        q.MarkFormat = formatInto(fragment, src.MarkFormat);
        for (const auto& r : src.Runs) {
            TRichRun n{r.Length, formatInto(fragment, r.Format), -1};
            if (r.Object >= 0) {
                // When the fragment is this document, its object numbers are already this table's.
                if (&fragment == this) {
                    n.Object = r.Object;
                } else {
                    FObjects.push_back(fragment.FObjects[static_cast<size_t>(r.Object)]);
                    n.Object = static_cast<int>(FObjects.size()) - 1;
                }
            }
            q.Runs.push_back(n);
        }
        pieces.push_back(std::move(q));
    }

    TRichParagraph& head = FParas[static_cast<size_t>(ka)];
    // First piece joins the head.
    if (inPlace)
        head.Text.replace(static_cast<size_t>(oa), static_cast<size_t>(ob - oa), pieces[0].Text);
    else
        head.Text += pieces[0].Text;
    head.Runs.insert(head.Runs.end(), pieces[0].Runs.begin(), pieces[0].Runs.end());
    if (m > 1) {
        // The head takes the first piece's mark, and also its paragraph format when
        // KeepParaFormats asks for it.
        if (KeepParaFormats) head.Para = pieces[0].Para;
        head.MarkFormat = pieces[0].MarkFormat;
        // Middle pieces as they are; the last joins the tail.
        TRichParagraph& last = pieces[static_cast<size_t>(m - 1)];
        // Moving the tail text into an empty last piece avoids copying it.
        if (last.Text.empty())
            last.Text = std::move(tail.Text);
        else
            last.Text += tail.Text;
        last.Runs.insert(last.Runs.end(), tail.Runs.begin(), tail.Runs.end());
        last.Para = tail.Para;
        last.MarkFormat = tail.MarkFormat;
        FParas.insert(FParas.begin() + ka + 1, std::make_move_iterator(pieces.begin() + 1),
                      std::make_move_iterator(pieces.end()));
    } else {
        // With one piece the head absorbs the tail, keeping the head's format and taking the
        // tail's mark.
        head.Text += tail.Text;
        head.Runs.insert(head.Runs.end(), tail.Runs.begin(), tail.Runs.end());
        // Deleting across paragraphs keeps the first one's format; its mark is the last one's.
        head.MarkFormat = tail.MarkFormat;
    }
    for (int k = ka; k < ka + m; ++k) {
        auto& p = FParas[static_cast<size_t>(k)];
        mergeRuns(p);
        p.Stamp = nextStamp();
    }
    noteEdit(cpMin, cpMax - cpMin, fragmentLength);
    // The cached starts are patched when they reach past kb. For example, 5 known starts with
    // ka=1, kb=2 and m=3 become 6: new paragraphs 2 and 3 are computed from their lengths, and 4
    // and 5 shift by delta.
    if (startsKnown > kb) {
        // The new paragraphs' starts follow from their lengths; those after
        // them move by the length the edit added, without a walk over every
        // paragraph after the edit.
        FStarts.erase(FStarts.begin() + ka + 1, FStarts.begin() + kb + 1);
        FStarts.insert(FStarts.begin() + ka + 1, static_cast<size_t>(m - 1), 0);
        for (int k = ka + 1; k < ka + m; ++k)
            FStarts[static_cast<size_t>(k)] =
                FStarts[static_cast<size_t>(k) - 1] +
                static_cast<int>(FParas[static_cast<size_t>(k) - 1].Text.size()) + 1;
        const int delta = fragmentLength - (cpMax - cpMin);
        const int known = startsKnown - (kb - ka) + (m - 1);
        for (int k = ka + m; k < known; ++k) FStarts[static_cast<size_t>(k)] += delta;
        FStartsValid = known;
    } else {
        // The start of paragraph ka itself does not move.
        invalidateStarts(ka + 1);
    }
    // The answer is the number of units inserted.
    return fragment.GetLength();
}

int TRichDocument::ReplaceText(int cpMin, int cpMax, std::u16string_view text, const CHARFORMAT2& format) {
    TRichDocument piece;
    piece.FParas.clear();
    // The format is this document's: a link keeps its address through the piece.
    CHARFORMAT2 g = format;
    const WideString address = LinkAddress(format);
    // The format carries this document's link number, but the piece has its own table, so the
    // address is renumbered there; Replace's formatInto maps it back.
    g.dwReserved = address.empty() ? 0 : piece.LinkNumber(address);
    const int f = piece.FormatIndex(g);
    TRichParagraph cur;
    cur.MarkFormat = f;
    auto flush = [&]() {
        // An empty paragraph gets no run and is described by its mark format alone.
        if (!cur.Text.empty()) cur.Runs.push_back(TRichRun{static_cast<int>(cur.Text.size()), f, -1});
        piece.FParas.push_back(std::move(cur));
        cur = TRichParagraph{};
        cur.MarkFormat = f;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // CR, LF and a CR-LF pair each end a paragraph, the pair counting once. "a\r\nb\n" gives
        // paragraphs "a", "b" and "".
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            flush();
        } else {
            cur.Text.push_back(c);
        }
    }
    flush();
    piece.invalidateStarts(0);
    // The pieces take the paragraph format where the edit starts.
    return Replace(cpMin, cpMax, piece, false);
}

// ---- Building ----

void TRichDocument::AppendText(std::u16string_view text, int format) {
    if (text.empty()) return;
    auto& p = FParas.back();
    p.Text.append(text);
    // Text of the format of the last run extends that run, unless it is an object; format must be
    // an index in this document's table.
    if (!p.Runs.empty() && p.Runs.back().Format == format && p.Runs.back().Object < 0)
        p.Runs.back().Length += static_cast<int>(text.size());
    else
        p.Runs.push_back(TRichRun{static_cast<int>(text.size()), format, -1});
    // Building is not an edit layouts can patch, so built drops the history.
    built(ParagraphCount() - 1);
}

void TRichDocument::AppendObject(std::string data, int format) {
    FObjects.push_back(std::move(data));
    auto& p = FParas.back();
    // An object takes one character and its own run, numbered in the object table.
    p.Text.push_back(RichObjectChar);
    p.Runs.push_back(TRichRun{1, format, static_cast<int>(FObjects.size()) - 1});
    built(ParagraphCount() - 1);
}

void TRichDocument::EndParagraph(const PARAFORMAT2& para, int markFormat) {
    // The paragraph is closed with the given format and mark. The new last paragraph inherits both
    // until changed.
    FParas.back().Para = para;
    FParas.back().MarkFormat = markFormat;
    FParas.back().Stamp = nextStamp();
    FParas.emplace_back();
    FParas.back().Para = para;
    FParas.back().MarkFormat = markFormat;
    FParas.back().Stamp = nextStamp();
    // Starts need no invalidation here: the new paragraph changes the count, and ParagraphStart
    // then resizes its cache, keeping earlier entries.
    noteRebuilt();
}

void TRichDocument::SetLastParaFormat(const PARAFORMAT2& para) {
    FParas.back().Para = para;
    built(ParagraphCount() - 1);
}

void TRichDocument::SetLastMarkFormat(int format) {
    FParas.back().MarkFormat = format;
    built(ParagraphCount() - 1);
}

void TRichDocument::built(int k) {
    // The start of paragraph k stays, since only its own text changed; the starts after it do not.
    stamp(k);
    invalidateStarts(k + 1);
    noteRebuilt();
}

void TRichDocument::SetMarkFormat(int paraIndex, int format) {
    // paraIndex must be a valid paragraph index, and format an index in this table.
    FParas[static_cast<size_t>(paraIndex)].MarkFormat = format;
    touch(paraIndex);
}

bool TRichDocument::CheckInvariants() const {
    // The rules every editing call keeps are checked in turn: at least one paragraph; link numbers
    // only on links and within the table; runs positive and joined where joinable; and object runs
    // one unit on RichObjectChar.
    if (FParas.empty()) return false;
    for (const auto& f : FFormats)
        if (f.dwReserved > FLinks.size() || (f.dwReserved && !(f.dwEffects & CFE_LINK))) return false;
    for (const auto& p : FParas) {
        int total = 0;
        for (size_t i = 0; i < p.Runs.size(); ++i) {
            const auto& r = p.Runs[i];
            if (r.Length <= 0 || r.Format < 0 || r.Format >= FormatCount()) return false;
            if (r.Object >= 0) {
                if (r.Object >= ObjectCount() || r.Length != 1) return false;
                if (p.Text[static_cast<size_t>(total)] != RichObjectChar) return false;
            }
            if (i > 0 && p.Runs[i - 1].Format == r.Format && p.Runs[i - 1].Object < 0 && r.Object < 0)
                return false;
            total += r.Length;
        }
        if (total != static_cast<int>(p.Text.size())) return false;
        if (p.MarkFormat < 0 || p.MarkFormat >= FormatCount()) return false;
        // Marks are implied between paragraphs, so paragraph text never holds CR or LF.
        if (p.Text.find(u'\r') != WideString::npos || p.Text.find(u'\n') != WideString::npos) return false;
    }
    // The paragraph starts kept are those the lengths give.
    const int known = std::min(FStartsValid, static_cast<int>(std::min(FStarts.size(), FParas.size())));
    for (int k = 0, start = 0; k < known; ++k) {
        if (FStarts[static_cast<size_t>(k)] != start) return false;
        start += static_cast<int>(FParas[static_cast<size_t>(k)].Text.size()) + 1;
    }
    return true;
}

}  // namespace kiv
