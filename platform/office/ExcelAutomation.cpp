// The automation objects over the workbook model.
//
//   application -> workbooks -> workbook -> sheets -> worksheet
//   worksheet -> range (cells, rows, columns, the whole sheet)
//   range -> font, interior, border, comment;  worksheet -> pictures -> picture
//
// Objects hold the workbook they belong to by shared pointer and a sheet by
// address; a sheet that was deleted makes further calls on its objects fail.
// Members are matched ignoring case.  Style changes go cell by cell through
// the workbook's style table, so equal styles stay one entry.
#include "platform/office/ExcelAutomation.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/office/FormulaCheck.h"
#include "platform/office/NumberFormat.h"
#include "platform/office/Workbook.h"
#include "platform/office/XlsxReader.h"
#include "platform/office/XlsxWriter.h"

namespace kiv::office {

// Converts a column width in characters to pixels. Below one character it counts 12 pixels per
// unit; from one character up it counts 7 per unit plus 5 of padding. Example: 8.43 gives
// lround(59.01) + 5 = 64, and 0.5 gives 6. Both branches give 12 at exactly 1, so there is no
// step. Zero or negative widths are 0 pixels.
int ColumnWidthToPixels(double width) {
    if (width <= 0) return 0;
    return width < 1 ? static_cast<int>(std::lround(12 * width))
                     : static_cast<int>(std::lround(7 * width)) + 5;
}

// Inverse of ColumnWidthToPixels on whole pixels, with the same break at 12 pixels: 64 gives 59 /
// 7 ≈ 8.43, and 6 gives 0.5. Passing a width through both functions snaps it to the nearest whole
// pixel, which the ColumnWidth put relies on.
double PixelsToColumnWidth(int pixels) {
    if (pixels <= 0) return 0;
    return pixels < 12 ? pixels / 12.0 : (pixels - 5) / 7.0;
}

namespace {

// Limits: the most cells one multi-cell call may touch (1 << 20, so 1024 × 1024 passes and one
// more row does not), the largest picture file read (64 MiB), and the longest cell text or
// comment.
constexpr std::size_t kMaxCellsPerCall = 1u << 20;
constexpr std::size_t kMaxPictureFile = 64u << 20;
constexpr std::size_t kMaxCellText = 32767;

// ---- Helpers ----

// ---- Member IDs ----

// Every member name the objects answer.  A call's name is resolved once to
// its ID (ignoring case, through a fixed hash table), and the objects then
// dispatch on the ID rather than comparing names.
namespace M {
// An ID is a position in kMemberNames, so both lists must keep the same order. Unknown is 0 and
// also marks an empty slot of the hash table. Count_ sizes every table indexed by ID.
enum Id : std::uint8_t {
    Unknown,
    Activate,
    ActiveSheet,
    ActiveWorkBook,
    Add,
    AddComment,
    Address,
    Bold,
    Borders,
    Cells,
    Clear,
    Close,
    Color,
    ColorIndex,
    Column,
    ColumnWidth,
    Columns,
    Comment,
    Count,
    Delete,
    DisplayAlerts,
    Font,
    Formula,
    FullName,
    HasFormula,
    Height,
    HorizontalAlignment,
    IncrementLeft,
    IncrementTop,
    Index,
    Insert,
    Interior,
    Italic,
    Item,
    LineStyle,
    Merge,
    MergeArea,
    MergeCells,
    Move,
    Name,
    NumberFormat,
    NumberFormatLocal,
    Open,
    Pattern,
    Pictures,
    Quit,
    Range,
    Row,
    RowHeight,
    Rows,
    Save,
    SaveAs,
    Saved,
    Select,
    Selection,
    ShapeRange,
    Sheets,
    ShrinkToFit,
    Size,
    Strikethrough,
    Text,
    UnMerge,
    Underline,
    UsedRange,
    Value,
    Value2,
    VerticalAlignment,
    Visible,
    Weight,
    Width,
    WorkBooks,
    Worksheets,
    WrapText,
    Count_
};
}  // namespace M

// Spellings indexed by M::Id. Entry 0 is empty, so a cached Unknown can only ever match an empty
// name in MemberOf.
constexpr std::u16string_view kMemberNames[M::Count_] = {
    u"",
    u"Activate",
    u"ActiveSheet",
    u"ActiveWorkBook",
    u"Add",
    u"AddComment",
    u"Address",
    u"Bold",
    u"Borders",
    u"Cells",
    u"Clear",
    u"Close",
    u"Color",
    u"ColorIndex",
    u"Column",
    u"ColumnWidth",
    u"Columns",
    u"Comment",
    u"Count",
    u"Delete",
    u"DisplayAlerts",
    u"Font",
    u"Formula",
    u"FullName",
    u"HasFormula",
    u"Height",
    u"HorizontalAlignment",
    u"IncrementLeft",
    u"IncrementTop",
    u"Index",
    u"Insert",
    u"Interior",
    u"Italic",
    u"Item",
    u"LineStyle",
    u"Merge",
    u"MergeArea",
    u"MergeCells",
    u"Move",
    u"Name",
    u"NumberFormat",
    u"NumberFormatLocal",
    u"Open",
    u"Pattern",
    u"Pictures",
    u"Quit",
    u"Range",
    u"Row",
    u"RowHeight",
    u"Rows",
    u"Save",
    u"SaveAs",
    u"Saved",
    u"Select",
    u"Selection",
    u"ShapeRange",
    u"Sheets",
    u"ShrinkToFit",
    u"Size",
    u"Strikethrough",
    u"Text",
    u"UnMerge",
    u"Underline",
    u"UsedRange",
    u"Value",
    u"Value2",
    u"VerticalAlignment",
    u"Visible",
    u"Weight",
    u"Width",
    u"WorkBooks",
    u"Worksheets",
    u"WrapText",
};

// Equal code units, compared as bytes: the character-wise comparison of
// u16 strings runs a loop per unit, and these checks sit on every call.
inline bool SameUnits(std::u16string_view a, std::u16string_view b) {
    // The linker merges equal literals, so a caller's member name is often
    // the very text of the table.
    return a.size() == b.size() &&
           (a.data() == b.data() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

// Upper-cases ASCII a to z only and keeps every other unit, non-ASCII letters included, so case is
// ignored only for ASCII names.
constexpr char16_t FoldCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Member names to IDs, ignoring case, by a fixed hash table built when the
// program is compiled.  The calls' own path goes through the cache below.
class TMemberTable {
public:
    // Runs when the program is compiled. Each of the 72 names goes to its hash slot or, when that
    // slot is taken, to the next free one, wrapping through kMask. With 72 names in 256 slots the
    // table always keeps empty slots, and Find's unbounded loop needs one to stop on.
    constexpr TMemberTable() {
        for (int id = 1; id < M::Count_; ++id) {
            std::size_t slot = Hash(kMemberNames[id]) & kMask;
            while (FSlots[slot] != M::Unknown) slot = (slot + 1) & kMask;
            FSlots[slot] = static_cast<M::Id>(id);
        }
    }
    // Probes from the name's slot until it finds a spelling equal when ASCII case is ignored, or
    // an empty slot, which means no member has that name. Hash folds case the same way, so "value"
    // and "VALUE" start at the slot where "Value" was placed.
    M::Id Find(std::u16string_view name) const {
        for (std::size_t slot = Hash(name) & kMask;; slot = (slot + 1) & kMask) {
            const M::Id id = FSlots[slot];
            if (id == M::Unknown) return M::Unknown;
            const std::u16string_view known = kMemberNames[id];
            if (known.size() == name.size() &&
                std::equal(known.begin(), known.end(), name.begin(),
                           [](char16_t a, char16_t b) { return FoldCase(a) == FoldCase(b); }))
                return id;
        }
    }

private:
    // A power of two, so masking with kMask replaces a modulo.
    static constexpr std::size_t kSize = 256;  // well over twice the members
    static constexpr std::size_t kMask = kSize - 1;
    // FNV-1a over the case-folded units, each 16-bit unit mixed in whole. It is constexpr so the
    // constructor can use it at compile time; the mask then picks the slot from the low bits.
    static constexpr std::size_t Hash(std::u16string_view name) {
        std::uint32_t h = 2166136261u;
        for (char16_t c : name) h = (h ^ FoldCase(c)) * 16777619u;
        return h;
    }
    M::Id FSlots[kSize] = {};
};

// Built completely at compile time, so lookups need no start-up step and no lock.
constexpr TMemberTable kMemberTable;

// Callers pass the same few literal texts over and over: a small cache by
// the text's address answers them without hashing.  A hit still compares the
// text with the member's spelling, so that a reused buffer holding another
// name is never taken for the one it held before.
struct TMemberSlot {
    // Address of the text last resolved through this slot. It is only compared, never dereferenced
    // on its own.
    const char16_t* Data = nullptr;
    M::Id Id = M::Unknown;
};
// 512 slots, one table per thread, so calls on different threads neither share nor lock it.
thread_local TMemberSlot gMemberCache[512];

// The table's answer, kept in the cache; apart from the calls' own path, so
// that the cache's hit stays a few instructions at every call.
[[gnu::noinline]] M::Id FindMember(std::u16string_view name, TMemberSlot& slot) {
    // Overwrites whatever the slot held: a later text whose address maps here simply replaces the
    // earlier one.
    slot = TMemberSlot{name.data(), kMemberTable.Find(name)};
    return slot.Id;
}

// The slot comes from the text's address: the address times a fixed 64-bit constant, shifted right
// by 55, keeps the top 9 bits, 0 to 511, the cache's size. A hit needs the same address and units
// equal to the member's own spelling. A name in another case, such as "value", or an unknown name
// (whose spelling is empty) never passes this test and goes to the table on every call.
[[gnu::always_inline]] inline M::Id MemberOf(std::u16string_view name) {
    TMemberSlot& slot =
        gMemberCache[(reinterpret_cast<std::uintptr_t>(name.data()) * 0x9E3779B97F4A7C15ull) >> 55];
    if (slot.Data == name.data() && SameUnits(kMemberNames[slot.Id], name)) return slot.Id;
    return FindMember(name, slot);
}

// Every refusal is an EOleException with the message and an empty second text; Unknown puts the
// member's name in the second text.
[[noreturn]] void Refuse(std::u16string_view why) { throw EOleException(WideString(why), WideString()); }

[[noreturn]] void Unknown(std::u16string_view member) {
    throw EOleException(WideString(u"Unknown name ").append(member), WideString(member));
}

// A missing argument is refused instead of being read past the end of the span.
const Variant& Arg(std::span<const Variant> args, std::size_t i) {
    if (i >= args.size()) Refuse(u"Parameter not optional");
    return args[i];
}

// The text of a value: the held text itself, or its conversion kept in
// `scratch`.  Most calls pass texts, which are then not copied.
const WideString& TextOf(const Variant& v, WideString& scratch) {
    // The reference returned points either into v or into scratch, so the caller must keep both
    // alive while it uses the text.
    if (v.IsString()) return v.StringValue();
    scratch = v.AsString();
    return scratch;
}

// The value of a put: its last argument.
const Variant& PutArg(std::span<const Variant> args) { return Arg(args, args.empty() ? 0 : args.size() - 1); }

// TColor (red in the low byte) to ARGB and back; values outside 0..$FFFFFF
// are refused as the application refuses them.
std::uint32_t ColorFromCall(const Variant& v) {
    // Swaps the red and blue bytes and sets alpha to full: 0x123456 becomes 0xFF563412. The range
    // check comes first, so negatives and values over 24 bits are refused before any cell changes.
    const Int64 c = v.AsInt64();
    if (c < 0 || c > 0xFFFFFF) Refuse(u"Unable to set the Color property: the value is out of range");
    const auto u = static_cast<std::uint32_t>(c);
    return 0xFF000000u | ((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF);
}

// Inverse of ColorFromCall, dropping alpha: 0xFF563412 gives 0x123456.
int ColorToCall(std::uint32_t argb) {
    return static_cast<int>(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

// The 56 colours of the palette, ColorIndex 1..56, as RGB.
constexpr std::uint32_t kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Takes the squared RGB distance to each palette entry and ignores alpha. The strict < keeps the
// lower index on a tie. The result counts from 1, like ColorIndex, so kPalette[i] is index i + 1.
int NearestPaletteIndex(std::uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    int best = 1;
    long bestDist = -1;
    for (int i = 0; i < 56; ++i) {
        const int pr = (kPalette[i] >> 16) & 0xFF, pg = (kPalette[i] >> 8) & 0xFF, pb = kPalette[i] & 0xFF;
        const long d = static_cast<long>(pr - r) * (pr - r) + static_cast<long>(pg - g) * (pg - g) +
                       static_cast<long>(pb - b) * (pb - b);
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = i + 1;
        }
    }
    return best;
}

// (LineStyle, Weight) <-> the file's border styles.
struct TLine {
    // An xl line style such as xlNone, xlContinuous or xlDash.
    int Style;
    // One of xlHairline, xlThin, xlMedium or xlThick.
    int Weight;
};

// Splits a stored border style into the two properties callers see. None reports xlThin and Double
// reports xlThick, so a later Weight or LineStyle edit on such a side starts from those values.
TLine LineOf(TXlBorderStyle s) {
    switch (s) {
        case TXlBorderStyle::None:
            return {xlNone, xlThin};
        case TXlBorderStyle::Thin:
            return {xlContinuous, xlThin};
        case TXlBorderStyle::Medium:
            return {xlContinuous, xlMedium};
        case TXlBorderStyle::Thick:
            return {xlContinuous, xlThick};
        case TXlBorderStyle::Hair:
            return {xlContinuous, xlHairline};
        case TXlBorderStyle::Dashed:
            return {xlDash, xlThin};
        case TXlBorderStyle::MediumDashed:
            return {xlDash, xlMedium};
        case TXlBorderStyle::Dotted:
            return {xlDot, xlThin};
        case TXlBorderStyle::DashDot:
            return {xlDashDot, xlThin};
        case TXlBorderStyle::MediumDashDot:
            return {xlDashDot, xlMedium};
        case TXlBorderStyle::DashDotDot:
            return {xlDashDotDot, xlThin};
        case TXlBorderStyle::MediumDashDotDot:
            return {xlDashDotDot, xlMedium};
        case TXlBorderStyle::Double:
            return {xlDouble, xlThick};
        case TXlBorderStyle::SlantDashDot:
            return {xlSlantDashDot, xlMedium};
    }
    // Reached only for a value outside the listed enumerators.
    return {xlNone, xlThin};
}

// Joins LineStyle and Weight back into one stored style; "heavy" means medium or thick. Dot,
// Double and SlantDashDot ignore the weight. Examples: (xlContinuous, xlHairline) gives Hair,
// (xlDashDot, xlThick) gives MediumDashDot, and an unknown line style is refused.
TXlBorderStyle StyleOf(int lineStyle, int weight) {
    const bool heavy = weight == xlMedium || weight == xlThick;
    switch (lineStyle) {
        case xlNone:
            return TXlBorderStyle::None;
        case xlContinuous:
            // Any other weight, including one out of range, gives Thin.
            return weight == xlHairline ? TXlBorderStyle::Hair
                   : weight == xlMedium ? TXlBorderStyle::Medium
                   : weight == xlThick  ? TXlBorderStyle::Thick
                                        : TXlBorderStyle::Thin;
        // The file has no thick dash: it becomes the medium one.
        case xlDash:
            return heavy ? TXlBorderStyle::MediumDashed : TXlBorderStyle::Dashed;
        case xlDot:
            return TXlBorderStyle::Dotted;
        case xlDashDot:
            return heavy ? TXlBorderStyle::MediumDashDot : TXlBorderStyle::DashDot;
        case xlDashDotDot:
            return heavy ? TXlBorderStyle::MediumDashDotDot : TXlBorderStyle::DashDotDot;
        case xlDouble:
            return TXlBorderStyle::Double;
        case xlSlantDashDot:
            return TXlBorderStyle::SlantDashDot;
        default:
            Refuse(u"Unable to set the LineStyle property: the value is out of range");
    }
}

// Maps a Borders(side) argument to the side index used by TXlStyle::Borders and by the range's
// border array. Any value other than the four edges is refused.
int SideIndex(const Variant& v) {
    switch (v.AsInteger()) {
        case xlEdgeLeft:
            return xsLeft;
        case xlEdgeTop:
            return xsTop;
        case xlEdgeRight:
            return xsRight;
        case xlEdgeBottom:
            return xsBottom;
        default:
            Refuse(u"Unable to get the Borders property: the side is out of range");
    }
}

// A number as written in a text, in the invariant form: optional blanks,
// sign, digits with one ".", optional exponent.
bool ParseNumberText(std::u16string_view text, double& out) {
    // Blanks are trimmed from both ends before the sign check, so "  +1.5e3 " keeps "+1.5e3".
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == u' ') ++b;
    while (e > b && text[e - 1] == u' ') --e;
    // std::from_chars does not accept a leading '+', so one is skipped here. A second sign or a
    // blank right after it ("++1", "+ 1") means the text is no number.
    if (b < e && text[b] == u'+') ++b;
    if (b == e || text[b] == u'+' || text[b] == u' ') return false;
    // Only the characters of a number, narrowed for the conversion; a text
    // with any other character (most texts, at their first) is no number.
    char buffer[64];
    std::string spill;
    char* narrow = buffer;
    // Up to 64 units fit the stack buffer; a longer text spills into a heap string of exactly its
    // length.
    if (e - b > sizeof buffer) {
        spill.resize(e - b);
        narrow = spill.data();
    }
    for (std::size_t i = b; i < e; ++i) {
        const char16_t c = text[i];
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return false;
        narrow[i - b] = static_cast<char>(c);
    }
    const char* end = narrow + (e - b);
    // from_chars must consume every character, so "1-2" stops at the '-' and is refused. "1e400"
    // is refused as out of range. Letters other than e never get this far, so "inf" and "nan" fail
    // earlier. Example: "007" reads as 7.
    const auto r = std::from_chars(narrow, end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// ---- Shared state ----

struct TBookState;

// State shared by the application object and by every object reached from it, each of which holds
// it by shared pointer.
struct TAppState {
    std::vector<std::shared_ptr<TBookState>> Books;  // open books, the last active
    // Only stored and reported back.
    bool DisplayAlerts = true;
    // The object last selected (a range or a picture), or empty. It holds a shared pointer back to
    // this state, a cycle that Close, Quit and the application's destructor break.
    Variant Selection;
};

// One style edit: the style before (high half of Head) and what was written
// where (object kind, member and side in the low half), and the value.  Two
// words, so that comparing keys is two comparisons.
struct TEditKey {
    // Bits 32 to 63 hold the style before the edit, set per cell by SetStyle; bits 0 to 31 hold
    // Edit's code.
    std::uint64_t Head = 0;
    // Either the bit pattern of the number written or, for a text, bit 62 set together with the
    // text's interned ID.
    Int64 Value = 0;
    // Puts the member in bits 8 to 15, the kind in bits 4 to 7 and the side in bits 0 to 3. Kind
    // is 0 for a range, 1 for a font, 2 for an interior and 3 for a border. Example: Font.Bold
    // (member 7, kind 1, side 0) gives 0x710.
    static std::uint32_t Edit(int kind, M::Id member, int side) {
        return (static_cast<std::uint32_t>(member) << 8) | (static_cast<std::uint32_t>(kind) << 4) |
               static_cast<std::uint32_t>(side);
    }
    // Replaces only the high half, so one key serves every cell of a range and only the style
    // changes between cells.
    void SetStyle(std::uint32_t style) {
        Head = (static_cast<std::uint64_t>(style) << 32) | (Head & 0xFFFFFFFFu);
    }
    bool operator==(const TEditKey&) const = default;
};

// Mixes Value into Head and spreads the result with a 64-bit multiply, so keys that differ only in
// style or value land apart.
struct TEditKeyHash {
    std::size_t operator()(const TEditKey& k) const {
        std::uint64_t h = k.Head;
        h ^= static_cast<std::uint64_t>(k.Value) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h * 0xff51afd7ed558ccdull);
    }
};

// One open workbook: its model, file name, saved flag, each sheet's selection, and the caches that
// speed up style edits.
struct TBookState {
    TXlWorkbook Model;
    WideString FileName;  // empty until saved or when added
    // Cleared by any call that reaches a sheet through TBase::Sheet, reads included, and by
    // Sheets.Add. Set by Save, SaveAs or a put of Saved.
    bool Saved = true;
    // The last range selected on each sheet, keyed by the sheet's address. Pictures.Insert anchors
    // a new picture at its top-left cell, and deleting a sheet drops its entry.
    std::map<const TXlSheet*, TXlRange> Selected;
    // Style edits already made: (style, edit) -> the edited style.
    std::unordered_map<TEditKey, std::uint32_t, TEditKeyHash> Transitions;
    // is_transparent, together with std::equal_to<>, lets Names be searched with a u16string_view,
    // so NameId looks up a text without building a WideString.
    struct TViewHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view v) const { return std::hash<std::u16string_view>()(v); }
    };
    // Every text written through a style edit, numbered in order of first use. Entries are never
    // removed, so an ID means one text for the life of the book.
    std::unordered_map<WideString, std::uint32_t, TViewHash, std::equal_to<>> Names;
    // A text seen before keeps its ID. A new text gets the current count, so IDs run 0, 1, 2 and
    // so on without gaps.
    std::uint32_t NameId(std::u16string_view name) {
        auto it = Names.find(name);
        if (it != Names.end()) return it->second;
        const auto id = static_cast<std::uint32_t>(Names.size());
        Names.emplace(WideString(name), id);
        return id;
    }
    // Recent style edits in a small table in front of Transitions, by a
    // cheap mix of the edit: cells edited alike pass through the same few
    // styles, so most edits are answered here without a search.
    struct TRecentEdit {
        // The full key, compared on every hit because different keys can share a slot.
        TEditKey Key;
        // ~0u while the slot has never been filled.
        std::uint32_t Style = ~0u;
    };
    // 1024 slots, so RecentEdit's shift by 54 keeps the top 10 bits of the mix.
    static constexpr std::size_t kRecentEdits = 1024;
    std::vector<TRecentEdit> RecentEdits = std::vector<TRecentEdit>(kRecentEdits);
    // Direct-mapped: a key is looked up in one slot only, and a later key that mixes to the same
    // slot overwrites it. The style half, all of Head and Value are folded together, then
    // multiplied and shifted to give 0 to 1023.
    TRecentEdit& RecentEdit(const TEditKey& k) {
        const std::uint64_t mix = ((k.Head >> 32) * 0x9E3779B1u) ^ (k.Head << 7) ^
                                  static_cast<std::uint64_t>(k.Value) ^
                                  (static_cast<std::uint64_t>(k.Value) >> 29);
        return RecentEdits[(mix * 0x9E3779B97F4A7C15ull) >> 54];
    }
    // The ID of a text written through a member.  The last two texts of
    // each member are kept: runs of cells mostly repeat them.
    struct TRecentText {
        // A copy, so the cache does not depend on the caller's buffer.
        WideString Text;
        // ~0u marks an unused entry.
        std::uint32_t Id = ~0u;
    };
    // Two entries per member ID, the more recent first.
    TRecentText Recent[M::Count_][2];
    // A two-entry list that drops the entry used longest ago. A hit on entry 0 returns at once;
    // otherwise the entries swap and the other text is tried, and failing that the new text
    // replaces it. Example: from [A, B], asking for B gives [B, A]; then asking for C gives [C,
    // B], dropping A.
    std::uint32_t TextId(M::Id member, const WideString& text) {
        TRecentText* recent = Recent[member];
        if (recent[0].Id != ~0u && SameUnits(recent[0].Text, text)) return recent[0].Id;
        std::swap(recent[0], recent[1]);
        if (recent[0].Id == ~0u || !SameUnits(recent[0].Text, text)) {
            recent[0].Text = text;
            recent[0].Id = NameId(text);
        }
        return recent[0].Id;
    }
};

using TAppPtr = std::shared_ptr<TAppState>;
using TBookPtr = std::shared_ptr<TBookState>;

// The sheet's index in its book, or a refusal when it was deleted.
int SheetIndexOf(const TBookState& book, const TXlSheet* sheet) {
    // Compares addresses only, in book order, counting from 0.
    for (int i = 0; i < book.Model.SheetCount(); ++i)
        if (book.Model.Sheets[static_cast<std::size_t>(i)].get() == sheet) return i;
    Refuse(u"The object has been deleted");
}

Variant NewSheetObject(const TAppPtr& app, const TBookPtr& book, TXlSheet* sheet);

// ---- Ranges and their parts ----

enum class TRangeMode { Cells, Rows, Columns, EntireRows, EntireColumns, EntireSheet };

// Declared early because the part objects below keep a pointer to their range.
class TRangeObj;

// Base of the objects tied to one sheet. It keeps the application and book alive by shared pointer
// but holds the sheet only by address, checked on each use.
class TBase : public TAutoObject {
public:
    TBase(TAppPtr app, TBookPtr book, TXlSheet* sheet)
        : FApp(std::move(app)), FBook(std::move(book)), FSheet(sheet) {}
    // The sheet, refused once it was deleted; its place is remembered, so
    // that the check is one comparison while the book keeps its order.
    [[gnu::always_inline]] TXlSheet& Sheet() const {
        // Fast path: the remembered position still holds this sheet's address. Otherwise
        // SheetIndexOf searches again, refusing when the sheet is gone, and the new position is
        // remembered. Example: after a Move shifts the sheet from 2 to 0, the next call finds
        // position 2 mismatched, searches, and stores 0.
        const auto& sheets = FBook->Model.Sheets;
        if (FPlace >= sheets.size() || sheets[FPlace].get() != FSheet)
            FPlace = static_cast<std::size_t>(SheetIndexOf(*FBook, FSheet));
        // Every member that reaches the sheet goes through here, so reads mark the book unsaved as
        // well.
        FBook->Saved = false;
        return *FSheet;
    }

protected:
    // The book's style table; cells hold indexes into it.
    TXlStyleTable& Styles() const { return FBook->Model.Styles; }
    TAppPtr FApp;
    TBookPtr FBook;
    // Dereferenced only after Sheet() has found it among the book's sheets, which own it.
    TXlSheet* FSheet;
    // Mutable so that const members can refresh the remembered position.
    mutable std::size_t FPlace = 0;
};

// The parts of a range.  They live inside their range object, which hands
// them out through pointers that share its ownership, so reaching a font or
// a border allocates nothing.
class TFontObj final : public TAutoObject {
public:
    // The range contains this object, so the pointer stays valid exactly as long as the object
    // does.
    explicit TFontObj(TRangeObj* range) : FRange(range) {}
    Variant Invoke(std::u16string_view m, TInvokeKind kind, std::span<const Variant> args) override;

private:
    TRangeObj* FRange;
};

class TInteriorObj final : public TAutoObject {
public:
    explicit TInteriorObj(TRangeObj* range) : FRange(range) {}
    Variant Invoke(std::u16string_view m, TInvokeKind kind, std::span<const Variant> args) override;

private:
    TRangeObj* FRange;
};

class TBorderObj final : public TAutoObject {
public:
    // The side is one of xsLeft, xsTop, xsRight or xsBottom and is fixed at construction.
    TBorderObj(TRangeObj* range, int side) : FRange(range), FSide(side) {}
    Variant Invoke(std::u16string_view m, TInvokeKind kind, std::span<const Variant> args) override;

private:
    TRangeObj* FRange;
    int FSide;
};

// Derives from enable_shared_from_this so it can hand out itself (as the selection) and its parts
// under its own ownership.
class TRangeObj final : public TBase, public std::enable_shared_from_this<TRangeObj> {
public:
    TRangeObj(TAppPtr app, TBookPtr book, TXlSheet* sheet, TXlRange r, TRangeMode mode)
        : TBase(std::move(app), std::move(book), sheet), FRange(r), FMode(mode) {}
    // Copying is refused because the parts hold `this`; a copied part would point at the source
    // range.
    TRangeObj(const TRangeObj&) = delete;
    TRangeObj& operator=(const TRangeObj&) = delete;

    const TXlRange& Range() const { return FRange; }
    // Points this object at other cells of its sheet.  Only for an object
    // that nobody else holds: its sheet reuses it rather than making a new one.
    void Retarget(const TXlRange& r, TRangeMode mode) {
        FRange = r;
        FMode = mode;
    }

    // Applies `f` to the style of every cell of the range.  The edit is
    // named by the object kind, member, side and value written, so that a
    // style met before goes to its edited style through the book's cache
    // without building and interning the style again.
    template <typename F>
    void EditStyle(int kind, M::Id member, int side, const Variant& value, F f) {
        // Sheet() comes first, so a deleted sheet is refused before any key is built.
        TXlSheet& sheet = Sheet();
        TEditKey key;
        key.Head = TEditKey::Edit(kind, member, side);
        // A text is keyed by its interned ID with bit 62 set; numbers, booleans and other values
        // by the bits of their double. The value belongs in the key because writing 10 and writing
        // 12 to the same member from the same style must lead to different styles.
        key.Value = value.IsString() ? (Int64(1) << 62) | FBook->TextId(member, value.StringValue())
                                     : std::bit_cast<Int64>(value.AsDouble());
        // For one cell: try the recent-edit slot, then EditedStyle. Either way the slot then
        // records this step, so the next cell with the same style hits it.
        auto edit = [&](TXlCell& cell) {
            key.SetStyle(cell.StyleId);
            TBookState::TRecentEdit& recent = FBook->RecentEdit(key);
            if (recent.Style != ~0u && recent.Key == key) {
                cell.StyleId = recent.Style;
                return;
            }
            cell.StyleId = EditedStyle(key, cell.StyleId, f);
            recent.Key = key;
            recent.Style = cell.StyleId;
        };
        // A single cell skips CheckSize and the loops.
        if (FRange.IsSingle()) {  // the common case: one cell
            edit(sheet.At(FRange.Row1, FRange.Col1));
            return;
        }
        // The size is checked before any cell changes, so a refused range edits nothing.
        CheckSize();
        for (int r = FRange.Row1; r <= FRange.Row2; ++r)
            for (int c = FRange.Col1; c <= FRange.Col2; ++c) edit(sheet.At(r, c));
    }
    // The style `style` becomes by the edit `key`, made by `f` when it was
    // not met before.  Apart from EditStyle, whose recent-edit hit is the
    // path of nearly every call.
    template <typename F>
    [[gnu::noinline]] std::uint32_t EditedStyle(const TEditKey& key, std::uint32_t style, F f) {
        // A step already taken in this book comes from Transitions. Otherwise the style is copied,
        // changed by f and interned, and interning returns the existing index when an equal style
        // is already in the table. Example: making two plain cells bold builds one bold style for
        // the first cell and reuses that step for the second.
        auto hit = FBook->Transitions.find(key);
        if (hit != FBook->Transitions.end()) return hit->second;
        TXlStyle s = Styles().Get(style);
        f(s);
        const std::uint32_t edited = Styles().Intern(s);
        FBook->Transitions.emplace(key, edited);
        return edited;
    }
    // Getters report the top-left cell only. A cell that Find does not return reads as style 0.
    const TXlStyle& FirstStyle() const {
        const TXlCell* cell = Sheet().Find(FRange.Row1, FRange.Col1);
        return Styles().Get(cell ? cell->StyleId : 0);
    }

    Variant Invoke(std::u16string_view m, TInvokeKind kind, std::span<const Variant> args) override;

private:
    // Counted in size_t, so whole columns do not overflow an int. Example: 1024 rows by 1024
    // columns is exactly 1 << 20 and passes.
    void CheckSize() const {
        const std::size_t n = static_cast<std::size_t>(FRange.Row2 - FRange.Row1 + 1) *
                              static_cast<std::size_t>(FRange.Col2 - FRange.Col1 + 1);
        if (n > kMaxCellsPerCall) Refuse(u"The range is too large for this operation");
    }
    // Always a new range object, never one of the sheet's spares, sharing this range's
    // application, book and sheet.
    Variant Child(const TXlRange& r, TRangeMode mode) const {
        return Variant(std::make_shared<TRangeObj>(FApp, FBook, FSheet, r, mode));
    }
    void SetValue(const Variant& v);
    void SetFormula(const Variant& v);
    Variant GetValue() const;
    WideString GetFormula() const;
    WideString GetText() const;

    TXlRange FRange;
    // Decides what Count counts and whether Delete or Clear is allowed.
    TRangeMode FMode;
    TFontObj FFont{this};
    TInteriorObj FInterior{this};
    // Position i is built with the i-th of xsLeft, xsTop, xsRight and xsBottom, and Borders
    // indexes the array with SideIndex's result.
    TBorderObj FBorders[4] = {{this, xsLeft}, {this, xsTop}, {this, xsRight}, {this, xsBottom}};
};

// Each put checks its value before EditStyle, so a refused value changes no cell; each get reads
// the top-left cell's style. Kind 1 in the edit keys keeps font edits apart from another object's
// member of the same name, such as Color.
Variant TFontObj::Invoke(std::u16string_view m, TInvokeKind kind, std::span<const Variant> args) {
    const M::Id id = MemberOf(m);
    const bool put = kind == TInvokeKind::PropertyPut;
    if (id == M::Name) {
        if (!put) return Variant(FRange->FirstStyle().FontName);
        WideString scratch;
        const WideString& name = TextOf(PutArg(args), scratch);
        // Names of 1 to 31 units are accepted.
        if (name.empty() || name.size() > 31) Refuse(u"Unable to set the Name property of the Font class");
        FRange->EditStyle(1, id, 0, PutArg(args), [&](TXlStyle& s) { s.FontName = name; });
    } else if (id == M::Size) {
        if (!put) return Variant(FRange->FirstStyle().FontSize);
        const double size = PutArg(args).AsDouble();
        // Written as a negated range test so that NaN is refused too.
        if (!(size >= 1 && size <= 409)) Refuse(u"Unable to set the Size property of the Font class");
        FRange->EditStyle(1, id, 0, PutArg(args), [&](TXlStyle& s) { s.FontSize = size; });
    } else if (id == M::Color) {
        if (!put) return Variant(ColorToCall(FRange->FirstStyle().FontColor));
        const std::uint32_t c = ColorFromCall(PutArg(args));
        FRange->EditStyle(1, id, 0, PutArg(args), [&](TXlStyle& s) { s.FontColor = c; });
    } else if (id == M::Bold || id == M::Italic || id == M::Strikethrough) {
        // A pointer to member picks the flag, so the three flags share one get path and one put
        // path.
        auto field = id == M::Bold     ? &TXlStyle::Bold
                     : id == M::Italic ? &TXlStyle::Italic
                                       : &TXlStyle::Strike;
        if (!put) return Variant(FRange->FirstStyle().*field);
        const bool on = PutArg(args).AsBoolean();
        FRange->EditStyle(1, id, 0, PutArg(args), [&](TXlStyle& s) { s.*field = on; });
    } else if (id == M::Underline) {
        static constexpr std::pair<int, TXlUnderline> kMap[] = {
            {xlNone, TXlUnderline::None},
            {1, TXlUnderline::None},  // what a caller sends for "not underlined"
            {xlUnderlineStyleSingle, TXlUnderline::Single},
            {xlUnderlineStyleDouble, TXlUnderline::Double},
            {xlUnderlineStyleSingleAccounting, TXlUnderline::SingleAccounting},
            {xlUnderlineStyleDoubleAccounting, TXlUnderline::DoubleAccounting}};
        // The get skips 1, so a plain font reports xlNone; an underline kind missing from the
        // table also reports xlNone.
        if (!put) {
            const TXlUnderline u = FRange->FirstStyle().Underline;
            for (const auto& [value, style] : kMap)
                if (style == u && value != 1) return Variant(value);
            return Variant(xlNone);
        }
        // An integer not in the table falls through the loop and is refused.
        const int v = PutArg(args).AsInteger();
        for (const auto& [value, style] : kMap) {
            if (value == v) {
                const TXlUnderline u = style;
                FRange->EditStyle(1, id, 0, PutArg(args), [&](TXlStyle& s) { s.Underline = u; });
                return Variant();
            }
        }
        Refuse(u"Unable to set the Underline property of the Font class");
    } else {
        Unknown(m);
    }
    return Variant();
}

// Kind 2 in the edit keys. Color and ColorIndex are different members in the key, so writing 3 to
// each gives different steps even from the same style.
Variant TInteriorObj::Invoke(std::u16string_view m, TInvokeKind kind, std::span<const Variant> args) {
    const M::Id id = MemberOf(m);
    const bool put = kind == TInvokeKind::PropertyPut;
    if (id == M::Color) {
        if (!put) {
            const TXlStyle& s = FRange->FirstStyle();
            // A cell without a fill reads as 0xFFFFFF, white in the caller's byte order.
            return Variant(s.HasFill ? ColorToCall(s.FillColor) : 0xFFFFFF);
        }
        const std::uint32_t c = ColorFromCall(PutArg(args));
        FRange->EditStyle(2, id, 0, PutArg(args), [&](TXlStyle& s) {
            s.HasFill = true;
            s.FillColor = c;
        });
    } else if (id == M::ColorIndex) {
        if (!put) {
            const TXlStyle& s = FRange->FirstStyle();
            // Reports the palette entry nearest the stored colour, not the index that was written,
            // so a colour set through Color reports whichever entry is closest.
            return Variant(s.HasFill ? NearestPaletteIndex(s.FillColor) : xlNone);
        }
        const int i = PutArg(args).AsInteger();
        // xlNone removes the fill and resets its colour to kWhite, the same as Pattern = xlNone.
        if (i == xlNone) {
            FRange->EditStyle(2, id, 0, PutArg(args), [](TXlStyle& s) {
                s.HasFill = false;
                s.FillColor = kWhite;
            });
        } else if (i >= 1 && i <= 56) {
            // Index i means kPalette[i - 1] with full alpha.
            const std::uint32_t c = 0xFF000000u | kPalette[i - 1];
            FRange->EditStyle(2, id, 0, PutArg(args), [&](TXlStyle& s) {
                s.HasFill = true;
                s.FillColor = c;
            });
        } else {
            Refuse(u"Unable to set the ColorIndex property of the Interior class");
        }
    } else if (id == M::Pattern) {
        // Only solid fills are kept, so the pattern reads as solid exactly when there is a fill.
        if (!put) return Variant(FRange->FirstStyle().HasFill ? xlSolid : xlNone);
        const int p = PutArg(args).AsInteger();
        if (p == xlSolid) {
            // A solid pattern keeps whatever FillColor is stored.
            FRange->EditStyle(2, id, 0, PutArg(args), [](TXlStyle& s) { s.HasFill = true; });
        } else if (p == xlNone) {
            FRange->EditStyle(2, id, 0, PutArg(args), [](TXlStyle& s) {
                s.HasFill = false;
                s.FillColor = kWhite;
            });
        } else {
            Refuse(u"Unable to set the Pattern property: only solid fills are kept");
        }
    } else {
        Unknown(m);
    }
    return Variant();
}

// Kind 3 and the side go into every edit key, so the same change on the left and on the top sides
// are separate steps.
Variant TBorderObj::Invoke(std::u16string_view m, TInvokeKind kind, std::span<const Variant> args) {
    const M::Id id = MemberOf(m);
    const bool put = kind == TInvokeKind::PropertyPut;
    const int side = FSide;
    if (id == M::Color) {
        if (!put) {
            const TXlBorder& b = FRange->FirstStyle().Borders[side];
            // A side without a line reports colour 0.
            return Variant(b.Style == TXlBorderStyle::None ? 0 : ColorToCall(b.Color));
        }
        const std::uint32_t c = ColorFromCall(PutArg(args));
        FRange->EditStyle(3, id, side, PutArg(args), [&](TXlStyle& s) {
            // A colour on a side without a line draws a thin continuous one.
            if (s.Borders[side].Style == TXlBorderStyle::None) s.Borders[side].Style = TXlBorderStyle::Thin;
            s.Borders[side].Color = c;
        });
    } else if (id == M::LineStyle) {
        if (!put) return Variant(LineOf(FRange->FirstStyle().Borders[side].Style).Style);
        const int ls = PutArg(args).AsInteger();
        // Checks the value before any cell changes. Inside the edit the same value cannot be
        // refused, since only the weight differs.
        StyleOf(ls, xlThin);  // refuses a value out of range
        FRange->EditStyle(3, id, side, PutArg(args), [&](TXlStyle& s) {
            TXlBorder& b = s.Borders[side];
            // The current weight is kept, so a medium dashed side set to xlContinuous becomes
            // Medium.
            const TLine now = LineOf(b.Style);
            b.Style = StyleOf(ls, now.Weight);
            // Removing a line resets its colour to kBlack.
            if (b.Style == TXlBorderStyle::None) b.Color = kBlack;
        });
    } else if (id == M::Weight) {
        if (!put) return Variant(LineOf(FRange->FirstStyle().Borders[side].Style).Weight);
        const int w = PutArg(args).AsInteger();
        // Only the four weights are accepted. A side without a line reads back as xlThin.
        if (w != xlHairline && w != xlThin && w != xlMedium && w != xlThick)
            Refuse(u"Unable to set the Weight property of the Border class");
        FRange->EditStyle(3, id, side, PutArg(args), [&](TXlStyle& s) {
            TXlBorder& b = s.Borders[side];
            const TLine now = LineOf(b.Style);
            // A weight on a side without a line draws a continuous one. Dot, Double and
            // SlantDashDot sides keep their style because StyleOf ignores the weight for them.
            // Example: xlThick on a dashed side gives MediumDashed.
            b.Style = StyleOf(now.Style == xlNone ? xlContinuous : now.Style, w);
        });
    } else {
        Unknown(m);
    }
    return Variant();
}

// A cell's comment, found by row and column on each call, so it follows whatever comment that cell
// holds now.
class TCommentObj final : public TBase {
public:
    TCommentObj(TAppPtr app, TBookPtr book, TXlSheet* sheet, int row, int col)
        : TBase(std::move(app), std::move(book), sheet), FRow(row), FCol(col) {}
    Variant Invoke(std::u16string_view m, TInvokeKind kind, std::span<const Variant> args) override {
        const M::Id id = MemberOf(m);
        // Looked up on every call: once the comment is deleted, through this object or any other,
        // every member is refused.
        TXlCell* cell = Sheet().FindMutable(FRow, FCol);
        if (!cell || !cell->HasComment) Refuse(u"The comment has been deleted");
        if (id == M::Visible) {
            if (kind != TInvokeKind::PropertyPut) return Variant(cell->CommentVisible);
            cell->CommentVisible = PutArg(args).AsBoolean();
        } else if (id == M::Text) {
            // Text works as a get and a set at once: a nonempty first argument replaces the text,
            // and the current text is returned either way.
            if (!args.empty() && !args[0].IsEmpty()) {
                WideString text = args[0].AsString();
                if (text.size() > kMaxCellText) Refuse(u"The comment is too long");
                cell->Comment = std::move(text);
            }
            return Variant(cell->Comment.str());
        } else if (id == M::Delete) {
            // Clears the flag, the text and the visibility; the cell itself stays.
            cell->HasComment = false;
            cell->Comment.clear();
            cell->CommentVisible = false;
        } else {
            Unknown(m);
        }
        return Variant();
    }

private:
    int FRow, FCol;
};

// ---- Range members ----

void TRangeObj::SetValue(const Variant& v) {
    // Sheet() and CheckSize run before the loops. Each cell is reached with At, and its formula is
    // removed because a value replaces it.
    TXlSheet& sheet = Sheet();
    CheckSize();
    for (int r = FRange.Row1; r <= FRange.Row2; ++r)
        for (int c = FRange.Col1; c <= FRange.Col2; ++c) {
            TXlCell& cell = sheet.At(r, c);
            cell.Formula.clear();
            // Empty and Null both empty the cell and keep its style.
            if (v.IsEmpty() || v.IsNull()) {
                cell.Kind = TXlValueKind::Empty;
                cell.Text.clear();
            } else if (v.VarType() == varBoolean) {
                cell.Kind = TXlValueKind::Boolean;
                // Booleans are stored in Number as 1 or 0; Kind tells them apart from numbers.
                cell.Number = v.AsBoolean() ? 1 : 0;
            } else if (v.IsString()) {
                const WideString& text = v.StringValue();
                double number = 0;
                if (text.empty()) {
                    cell.Kind = TXlValueKind::Empty;
                    cell.Text.clear();
                } else if (Styles().Get(cell.StyleId).NumberFormat != u"@" && ParseNumberText(text, number)) {
                    cell.Kind = TXlValueKind::Number;
                    cell.Number = number;
                    cell.Text.clear();
                } else {
                    // Only texts stored as text are limited in length.
                    if (text.size() > kMaxCellText) Refuse(u"The text is longer than a cell holds");
                    cell.Kind = TXlValueKind::Text;
                    cell.Text = text;
                }
            } else {
                const double d = v.AsDouble();
                // Non-finite numbers are refused. Any other variant type lands here and is
                // converted by AsDouble.
                if (!std::isfinite(d)) Refuse(u"The value is not a finite number");
                cell.Kind = TXlValueKind::Number;
                cell.Number = d;
                cell.Text.clear();
            }
        }
}

// Only a text starting with '=' is a formula; anything else, including an empty text, goes to
// SetValue.
void TRangeObj::SetFormula(const Variant& v) {
    if (!v.IsString() || v.StringValue().empty() || v.StringValue()[0] != u'=') {
        SetValue(v);  // a constant is stored as a value
        return;
    }
    // The '=' is dropped. Cells store the formula without it, and GetFormula adds it back.
    const std::u16string_view body = std::u16string_view(v.StringValue()).substr(1);
    WideString error;
    // Both checks run before Sheet(), so a refused formula changes nothing and leaves the book's
    // saved flag as it was.
    if (!CheckFormula(body, error)) Refuse(WideString(u"The formula is not accepted: ").append(error));
    if (body.size() > 8192) Refuse(u"The formula is too long");
    TXlSheet& sheet = Sheet();
    CheckSize();
    for (int r = FRange.Row1; r <= FRange.Row2; ++r)
        for (int c = FRange.Col1; c <= FRange.Col2; ++c) {
            TXlCell& cell = sheet.At(r, c);
            // Every cell gets the same text; references are not shifted from cell to cell.
            cell.Formula = WideString(body);
            // No cached result: the file asks for recalculation on load.
            cell.Kind = TXlValueKind::Empty;
            cell.Text.clear();
            cell.Number = 0;
        }
}

// Reads the top-left cell only; error cells return their text, just like text cells.
Variant TRangeObj::GetValue() const {
    const TXlCell* cell = Sheet().Find(FRange.Row1, FRange.Col1);
    if (!cell) return Variant();
    switch (cell->Kind) {
        case TXlValueKind::Number:
            return Variant(cell->Number);
        case TXlValueKind::Boolean:
            return Variant(cell->Number != 0);
        case TXlValueKind::Text:
        case TXlValueKind::Error:
            return Variant(cell->Text);
        case TXlValueKind::Empty:
            return Variant();
    }
    return Variant();
}

WideString TRangeObj::GetFormula() const {
    const TXlCell* cell = Sheet().Find(FRange.Row1, FRange.Col1);
    if (!cell) return WideString();
    // A formula takes precedence over the stored value. A constant is shown as typed: numbers
    // through FormatFormulaNumber, booleans as TRUE or FALSE.
    if (!cell->Formula.empty()) return WideString(u"=").append(cell->Formula);
    switch (cell->Kind) {
        case TXlValueKind::Number:
            return FormatFormulaNumber(cell->Number);
        case TXlValueKind::Boolean:
            return cell->Number != 0 ? u"TRUE" : u"FALSE";
        case TXlValueKind::Text:
        case TXlValueKind::Error:
            return cell->Text;
        case TXlValueKind::Empty:
            return WideString();
    }
    return WideString();
}

// Applies the cell's number format: numbers go through FormatNumber with the book's 1904 date
// flag, and texts through FormatText. Errors and booleans are shown as they are.
WideString TRangeObj::GetText() const {
    const TXlCell* cell = Sheet().Find(FRange.Row1, FRange.Col1);
    if (!cell) return WideString();
    const WideString& format = Styles().Get(cell->StyleId).NumberFormat;
    switch (cell->Kind) {
        case TXlValueKind::Number:
            return FormatNumber(cell->Number, format, FBook->Model.Date1904);
        case TXlValueKind::Boolean:
            return cell->Number != 0 ? u"TRUE" : u"FALSE";
        case TXlValueKind::Text:
            return FormatText(cell->Text, format);
        case TXlValueKind::Error:
            return cell->Text;
        case TXlValueKind::Empty:
            return WideString();
    }
    return WideString();
}

// A get returns early with a value or a new object; a put falls through to the empty Variant at
// the end.
Variant TRangeObj::Invoke(std::u16string_view m, TInvokeKind kind, std::span<const Variant> args) {
    const M::Id id = MemberOf(m);
    const bool put = kind == TInvokeKind::PropertyPut;
    // The members a sheet export calls most come first.
    if (id == M::Borders) {
        // Borders needs its side argument; an unknown side is refused before anything is handed
        // out.
        return Variant(TAutoObjectPtr(shared_from_this(), &FBorders[SideIndex(Arg(args, 0))]));
    } else if (id == M::Font) {
        return Variant(TAutoObjectPtr(shared_from_this(), &FFont));
    } else if (id == M::Interior) {
        return Variant(TAutoObjectPtr(shared_from_this(), &FInterior));
    } else if (id == M::Value || id == M::Value2) {
        // Value and Value2 behave the same here.
        if (!put) return GetValue();
        SetValue(PutArg(args));
    } else if (id == M::Formula) {
        if (!put) return Variant(GetFormula());
        SetFormula(PutArg(args));
    } else if (id == M::HasFormula) {
        const TXlCell* cell = Sheet().Find(FRange.Row1, FRange.Col1);
        return Variant(cell != nullptr && !cell->Formula.empty());
    } else if (id == M::Text) {
        return Variant(GetText());
    } else if (id == M::NumberFormat || id == M::NumberFormatLocal) {
        if (!put) return Variant(FirstStyle().NumberFormat);
        WideString scratch;
        const WideString& given = TextOf(PutArg(args), scratch);
        if (given.size() > 255) Refuse(u"The number format is too long");
        // Kind 0 marks edits made on the range itself. An empty format is stored as "General".
        EditStyle(0, id, 0, PutArg(args),
                  [&](TXlStyle& s) { s.NumberFormat = given.empty() ? WideString(u"General") : given; });
    } else if (id == M::HorizontalAlignment) {
        static constexpr std::pair<int, TXlHAlign> kMap[] = {
            {xlGeneral, TXlHAlign::General},
            {xlLeft, TXlHAlign::Left},
            {xlCenter, TXlHAlign::Center},
            {xlRight, TXlHAlign::Right},
            {xlFill, TXlHAlign::Fill},
            {xlJustify, TXlHAlign::Justify},
            {xlCenterAcrossSelection, TXlHAlign::CenterContinuous},
            {xlDistributed, TXlHAlign::Distributed}};
        // The get returns the first table value with the stored alignment, or xlGeneral when none
        // matches.
        if (!put) {
            for (const auto& [v, a] : kMap)
                if (a == FirstStyle().HAlign) return Variant(v);
            return Variant(xlGeneral);
        }
        const int v = PutArg(args).AsInteger();
        for (const auto& [value, align] : kMap) {
            if (value == v) {
                const TXlHAlign a = align;
                EditStyle(0, id, 0, PutArg(args), [&](TXlStyle& s) { s.HAlign = a; });
                return Variant();
            }
        }
        Refuse(u"Unable to set the HorizontalAlignment property");
    } else if (id == M::VerticalAlignment) {
        static constexpr std::pair<int, TXlVAlign> kMap[] = {{xlTop, TXlVAlign::Top},
                                                             {xlCenter, TXlVAlign::Center},
                                                             {xlBottom, TXlVAlign::Bottom},
                                                             {xlJustify, TXlVAlign::Justify},
                                                             {xlDistributed, TXlVAlign::Distributed}};
        // As for horizontal alignment, but with xlBottom as the default.
        if (!put) {
            for (const auto& [v, a] : kMap)
                if (a == FirstStyle().VAlign) return Variant(v);
            return Variant(xlBottom);
        }
        const int v = PutArg(args).AsInteger();
        for (const auto& [value, align] : kMap) {
            if (value == v) {
                const TXlVAlign a = align;
                EditStyle(0, id, 0, PutArg(args), [&](TXlStyle& s) { s.VAlign = a; });
                return Variant();
            }
        }
        Refuse(u"Unable to set the VerticalAlignment property");
    } else if (id == M::WrapText) {
        if (!put) return Variant(FirstStyle().Wrap);
        const bool on = PutArg(args).AsBoolean();
        EditStyle(0, id, 0, PutArg(args), [&](TXlStyle& s) { s.Wrap = on; });
    } else if (id == M::ShrinkToFit) {
        if (!put) return Variant(FirstStyle().Shrink);
        const bool on = PutArg(args).AsBoolean();
        EditStyle(0, id, 0, PutArg(args), [&](TXlStyle& s) { s.Shrink = on; });
    } else if (id == M::Merge) {
        // Merge and UnMerge act on the whole range, through the sheet.
        Sheet().Merge(FRange);
    } else if (id == M::UnMerge) {
        Sheet().Unmerge(FRange);
    } else if (id == M::MergeArea) {
        // The merged area around the top-left cell, as a new range object; MergeCells is true when
        // that area is more than one cell.
        return Child(Sheet().MergeArea(FRange.Row1, FRange.Col1), TRangeMode::Cells);
    } else if (id == M::MergeCells) {
        return Variant(!Sheet().MergeArea(FRange.Row1, FRange.Col1).IsSingle());
    } else if (id == M::AddComment) {
        // Only the top-left cell takes the comment. A second comment on a cell is refused, and a
        // missing or empty argument gives an empty comment, which starts hidden.
        TXlCell& cell = Sheet().At(FRange.Row1, FRange.Col1);
        if (cell.HasComment) Refuse(u"The cell has a comment already");
        WideString text = args.empty() || args[0].IsEmpty() ? WideString() : args[0].AsString();
        if (text.size() > kMaxCellText) Refuse(u"The comment is too long");
        cell.HasComment = true;
        cell.Comment = std::move(text);
        cell.CommentVisible = false;
        return Variant(std::make_shared<TCommentObj>(FApp, FBook, FSheet, FRange.Row1, FRange.Col1));
    } else if (id == M::Comment) {
        const TXlCell* cell = Sheet().Find(FRange.Row1, FRange.Col1);
        // A cell without a comment gives an empty Variant, not an object.
        if (!cell || !cell->HasComment) return Variant();
        return Variant(std::make_shared<TCommentObj>(FApp, FBook, FSheet, FRange.Row1, FRange.Col1));
    } else if (id == M::Row) {
        // Row and Column give the top-left cell, counted from 1.
        return Variant(FRange.Row1);
    } else if (id == M::Column) {
        return Variant(FRange.Col1);
    } else if (id == M::Rows) {
        // Rows and Columns keep the same cells and change only what Count counts.
        return Child(FRange, TRangeMode::Rows);
    } else if (id == M::Columns) {
        return Child(FRange, TRangeMode::Columns);
    } else if (id == M::Count) {
        // Example: rows 2 to 5 and columns 1 to 3 count 4 as Rows, 3 as Columns and 12 as cells.
        const long rows = FRange.Row2 - FRange.Row1 + 1, cols = FRange.Col2 - FRange.Col1 + 1;
        switch (FMode) {
            case TRangeMode::Rows:
            case TRangeMode::EntireRows:
                return Variant(static_cast<int>(rows));
            case TRangeMode::Columns:
            case TRangeMode::EntireColumns:
                return Variant(static_cast<int>(cols));
            default:
                return Variant(static_cast<long long>(rows * cols));
        }
    } else if (id == M::Address) {
        return Variant(RangeAddress(FRange));
    } else if (id == M::Cells && args.size() >= 2) {
        // Cells(r, c) counts from the range's top-left, so on a range starting at B3, Cells(2, 2)
        // is C4. With fewer than two arguments this branch is skipped and the call ends as an
        // unknown member.
        const int r = FRange.Row1 + Arg(args, 0).AsInteger() - 1,
                  c = FRange.Col1 + Arg(args, 1).AsInteger() - 1;
        if (r < 1 || r > kMaxRows || c < 1 || c > kMaxCols) Refuse(u"The cell lies off the sheet");
        return Child(TXlRange{r, c, r, c}, TRangeMode::Cells);
    } else if (id == M::ColumnWidth) {
        TXlSheet& sheet = Sheet();
        // The get reports the first column's width only.
        if (!put) return Variant(sheet.ColumnWidth(FRange.Col1));
        const double w = PutArg(args).AsDouble();
        // 0 to 255; NaN is refused.
        if (!(w >= 0 && w <= 255)) Refuse(u"Unable to set the ColumnWidth property");
        // Width 0 hides the columns and keeps their stored width. Other widths are snapped to
        // whole pixels: 8.5 becomes 60 + 5 = 65 pixels, stored as 60 / 7 ≈ 8.57.
        sheet.Columns.Edit(FRange.Col1, FRange.Col2, [w](TXlColumn& col) {
            if (w == 0) {
                col.Hidden = true;
            } else {
                col.Hidden = false;
                col.Width = PixelsToColumnWidth(ColumnWidthToPixels(w));
            }
        });
    } else if (id == M::Width) {
        // Sums the columns' pixel widths at 0.75 points per pixel (96 pixels to 72 points). One
        // column of 8.43 is 64 pixels, which is 48 points.
        double points = 0;
        for (int c = FRange.Col1; c <= FRange.Col2; ++c)
            points += ColumnWidthToPixels(Sheet().ColumnWidth(c)) * 0.75;
        return Variant(points);
    } else if (id == M::RowHeight || id == M::Height) {
        TXlSheet& sheet = Sheet();
        // Height can only be read; a put on it ends as an unknown member. RowHeight reads the
        // first row, Height the sum over all rows.
        if (!put || id == M::Height) {
            if (put) Unknown(m);
            double points = 0;
            for (int r = FRange.Row1; r <= FRange.Row2; ++r) points += sheet.RowHeight(r);
            return Variant(id == M::RowHeight ? sheet.RowHeight(FRange.Row1) : points);
        }
        const double h = PutArg(args).AsDouble();
        // 0 to 409 points. 0 hides the rows and leaves their height as it was.
        if (!(h >= 0 && h <= 409)) Refuse(u"Unable to set the RowHeight property");
        for (int r = FRange.Row1; r <= FRange.Row2; ++r) {
            TXlRow& row = sheet.Rows[r];
            if (h == 0) {
                row.Hidden = true;
            } else {
                // Example: 10 points are 13.33 pixels, rounded to 13, stored as 9.75 points; 15
                // points stay 15.
                row.Hidden = false;
                // Heights are whole pixels at 96 dpi.
                row.Height = std::lround(h * 96 / 72) * 0.75;
            }
        }
    } else if (id == M::Delete || id == M::Clear) {
        // Allowed only on the range from Cells() with no arguments, and it empties the whole
        // sheet.
        if (FMode != TRangeMode::EntireSheet) Refuse(u"Only the whole sheet's cells can be deleted");
        Sheet().Clear();
    } else if (id == M::Select || id == M::Activate) {
        // Called only for its check, so a deleted sheet is refused before anything is recorded.
        Sheet();
        FBook->Selected[FSheet] = FRange;
        FBook->Model.ActiveSheet = SheetIndexOf(*FBook, FSheet);
        // The selection holds this range, which holds the application state; the application's
        // destructor breaks that cycle.
        FApp->Selection = Variant(shared_from_this());
    } else {
        Unknown(m);
    }
    return Variant();
}

// ---- Pictures ----

class TPictureObj final : public TBase, public std::enable_shared_from_this<TPictureObj> {
public:
    // A picture named by its position in the sheet's list, so it follows whatever picture sits at
    // that position.
    TPictureObj(TAppPtr app, TBookPtr book, TXlSheet* sheet, std::size_t index)
        : TBase(std::move(app), std::move(book), sheet), FIndex(index) {}
    Variant Invoke(std::u16string_view m, TInvokeKind, std::span<const Variant> args) override {
        const M::Id id = MemberOf(m);
        TXlSheet& sheet = Sheet();
        if (FIndex >= sheet.Pictures.size()) Refuse(u"The picture has been deleted");
        TXlPicture& p = sheet.Pictures[FIndex];
        if (id == M::Select) {
            FApp->Selection = Variant(shared_from_this());
        } else if (id == M::ShapeRange) {
            // ShapeRange returns the same object, so its members are the picture's members.
            return Variant(shared_from_this());
        } else if (id == M::IncrementTop || id == M::IncrementLeft) {
            const double points = Arg(args, 0).AsDouble();
            // Limited to ±1e6 points before converting, so the pixel count fits an int.
            if (!std::isfinite(points) || std::fabs(points) > 1e6) Refuse(u"The distance is out of range");
            int& offset = id == M::IncrementTop ? p.OffsetY : p.OffsetX;
            // Points become pixels at 96/72, so 30 points move 40 pixels. The offset never goes
            // below 0: −100 points from an offset of 20 pixels leave 0.
            offset = std::max(0, offset + static_cast<int>(std::lround(points * 96 / 72)));
        } else {
            Unknown(m);
        }
        return Variant();
    }

private:
    std::size_t FIndex;
};

// Checks only the leading bytes against the PNG, JPEG, BMP and GIF signatures; data shorter than a
// signature fails it.
bool IsPictureFile(const std::vector<std::uint8_t>& d) {
    auto starts = [&](std::initializer_list<std::uint8_t> sig) {
        return d.size() >= sig.size() && std::equal(sig.begin(), sig.end(), d.begin());
    };
    return starts({0x89, 'P', 'N', 'G'}) || starts({0xFF, 0xD8, 0xFF}) || starts({'B', 'M'}) ||
           starts({'G', 'I', 'F', '8'});
}

class TPicturesObj final : public TBase {
public:
    using TBase::TBase;
    // Only Count and Insert are answered; any other member is unknown.
    Variant Invoke(std::u16string_view m, TInvokeKind, std::span<const Variant> args) override {
        const M::Id id = MemberOf(m);
        TXlSheet& sheet = Sheet();
        if (id == M::Count) return Variant(static_cast<int>(sheet.Pictures.size()));
        if (id != M::Insert) Unknown(m);
        const WideString file = Arg(args, 0).AsString();
        // The name is converted to UTF-8 to open the stream.
        std::ifstream in(Utf16ToUtf8(file), std::ios::binary);
        if (!in) Refuse(u"Unable to get the Insert property: the file cannot be opened");
        std::vector<std::uint8_t> data;
        char buffer[65536];
        // Reads in 64 KiB pieces and refuses before appending any piece that would push the total
        // past kMaxPictureFile. The last short read sets the stream's fail state, so its bytes are
        // kept and the loop then ends.
        while (in) {
            in.read(buffer, sizeof buffer);
            const auto n = static_cast<std::size_t>(in.gcount());
            if (data.size() + n > kMaxPictureFile) Refuse(u"The picture file is too large");
            data.insert(data.end(), buffer, buffer + n);
        }
        if (!IsPictureFile(data)) Refuse(u"The file is not a picture that can be inserted");
        TXlPicture p;
        auto selected = FBook->Selected.find(FSheet);
        // Anchored at the top-left of the sheet's last selected range, or at a default TXlRange
        // when nothing was selected on that sheet.
        const TXlRange at = selected != FBook->Selected.end() ? selected->second : TXlRange{};
        p.Row = at.Row1;
        p.Col = at.Col1;
        p.Data = std::move(data);
        sheet.Pictures.push_back(std::move(p));
        // The returned object names the new picture by its position, the last one.
        return Variant(std::make_shared<TPictureObj>(FApp, FBook, FSheet, sheet.Pictures.size() - 1));
    }
};

// ---- Worksheets ----

class TSheetObj final : public TBase, public std::enable_shared_from_this<TSheetObj> {
public:
    using TBase::TBase;
    // Used by Move to reach the other sheet's address and book.
    TXlSheet* SheetPtr() const { return FSheet; }
    const TBookPtr& Book() const { return FBook; }

    // A range of this sheet.  The range objects handed out last are used
    // again once their callers have let go of them (and of their fonts,
    // fills and borders): a caller holding a range while it asks for another
    // (a cell's format, then its borders) makes no object per cell.
    Variant NewRange(const TXlRange& r, TRangeMode mode) {
        // Scans the four spares in order. An empty slot gets a new object, kept there. A spare
        // whose only owner is this array (use count 1, so no caller holds it or any of its parts)
        // is pointed at the new cells. When all four are in use, a new object is made and not
        // kept.
        for (std::shared_ptr<TRangeObj>& spare : FSpares) {
            if (!spare) {
                spare = std::make_shared<TRangeObj>(FApp, FBook, FSheet, r, mode);
                return Variant(TAutoObjectPtr(spare));
            }
            if (spare.use_count() == 1) {
                spare->Retarget(r, mode);
                return Variant(TAutoObjectPtr(spare));
            }
        }
        return Variant(TAutoObjectPtr(std::make_shared<TRangeObj>(FApp, FBook, FSheet, r, mode)));
    }

    // Sheet() runs first for every member, so any call on a deleted sheet is refused.
    Variant Invoke(std::u16string_view m, TInvokeKind kind, std::span<const Variant> args) override {
        const M::Id id = MemberOf(m);
        TXlSheet& sheet = Sheet();
        TXlWorkbook& model = FBook->Model;
        auto range = [&](const TXlRange& r, TRangeMode mode) { return NewRange(r, mode); };
        if (id == M::Name) {
            if (kind != TInvokeKind::PropertyPut) return Variant(sheet.Name);
            const WideString name = PutArg(args).AsString();
            const int other = model.FindSheet(name);
            // A name used by another sheet is refused. Renaming a sheet to its own name is
            // allowed, because FindSheet then returns this sheet.
            if (!IsValidSheetName(name) ||
                (other >= 0 && model.Sheets[static_cast<std::size_t>(other)].get() != FSheet))
                Refuse(
                    u"Cannot rename a sheet to the same name as another sheet, or to a name that is not "
                    u"valid");
            sheet.Name = name;
        } else if (id == M::Select || id == M::Activate) {
            // Only the active index changes; the application's Selection stays as it was.
            model.ActiveSheet = SheetIndexOf(*FBook, FSheet);
        } else if (id == M::Delete) {
            if (model.SheetCount() <= 1) Refuse(u"A workbook must contain at least one visible worksheet");
            const int index = SheetIndexOf(*FBook, FSheet);
            // Once erased, this sheet's other objects fail their next Sheet() check, since no
            // position holds its address any more.
            FBook->Selected.erase(FSheet);
            model.Sheets.erase(model.Sheets.begin() + index);
            // Keeps the same active sheet when an earlier one goes, and picks a neighbour when the
            // active one goes. Examples with four sheets: active 3 and delete 1 gives active 2;
            // delete the active last sheet 3 gives 2; delete the active sheet 1 keeps 1, which is
            // now the next sheet.
            if (model.ActiveSheet >= model.SheetCount())
                model.ActiveSheet = model.SheetCount() - 1;
            else if (model.ActiveSheet > index)
                --model.ActiveSheet;
        } else if (id == M::Move) {
            // Only Move(Before) is handled, and the other sheet must belong to this book.
            auto before = std::dynamic_pointer_cast<TSheetObj>(Arg(args, 0).Dispatch());
            if (!before || before->Book() != FBook) Refuse(u"Move needs a sheet of the same workbook");
            const int from = SheetIndexOf(*FBook, FSheet);
            // The active sheet is remembered by address and found again after the move, so the
            // same sheet stays active.
            TXlSheet* activeSheet = model.Sheets[static_cast<std::size_t>(model.ActiveSheet)].get();
            auto moving = std::move(model.Sheets[static_cast<std::size_t>(from)]);
            model.Sheets.erase(model.Sheets.begin() + from);
            // The target is looked up after this sheet is removed, so the sheet lands right before
            // it: moving D before B in A, B, C, D gives A, D, B, C.
            const int to = SheetIndexOf(*FBook, before->SheetPtr());
            model.Sheets.insert(model.Sheets.begin() + to, std::move(moving));
            model.ActiveSheet = SheetIndexOf(*FBook, activeSheet);
        } else if (id == M::Index) {
            // Index counts from 1.
            return Variant(SheetIndexOf(*FBook, FSheet) + 1);
        } else if (id == M::Cells) {
            // With no arguments it is the whole sheet, the only range Delete and Clear accept.
            if (args.empty()) return range(TXlRange{1, 1, kMaxRows, kMaxCols}, TRangeMode::EntireSheet);
            const int r = Arg(args, 0).AsInteger(), c = Arg(args, 1).AsInteger();
            if (r < 1 || r > kMaxRows || c < 1 || c > kMaxCols) Refuse(u"The cell lies off the sheet");
            return range(TXlRange{r, c, r, c}, TRangeMode::Cells);
        } else if (id == M::Columns) {
            if (args.empty()) return range(TXlRange{1, 1, kMaxRows, kMaxCols}, TRangeMode::EntireColumns);
            int c = 0;
            const Variant& a = Arg(args, 0);
            // A column given as letters is converted by ColumnFromLetters, and the result is
            // range-checked like a number.
            if (a.IsString())
                c = ColumnFromLetters(a.StringValue());
            else
                c = a.AsInteger();
            if (c < 1 || c > kMaxCols) Refuse(u"The column lies off the sheet");
            return range(TXlRange{1, c, kMaxRows, c}, TRangeMode::EntireColumns);
        } else if (id == M::Rows) {
            if (args.empty()) return range(TXlRange{1, 1, kMaxRows, kMaxCols}, TRangeMode::EntireRows);
            const int r = Arg(args, 0).AsInteger();
            if (r < 1 || r > kMaxRows) Refuse(u"The row lies off the sheet");
            return range(TXlRange{r, 1, r, kMaxCols}, TRangeMode::EntireRows);
        } else if (id == M::Range) {
            TXlRange r;
            WideString scratch;
            if (!ParseRangeAddress(TextOf(Arg(args, 0), scratch), r))
                Refuse(u"The range address is not valid");
            // With two addresses the range is the smallest box holding both, so "A1" with "C3"
            // gives A1:C3 in either order.
            if (args.size() >= 2) {
                TXlRange r2;
                if (!ParseRangeAddress(args[1].AsString(), r2)) Refuse(u"The range address is not valid");
                r = TXlRange{std::min(r.Row1, r2.Row1), std::min(r.Col1, r2.Col1), std::max(r.Row2, r2.Row2),
                             std::max(r.Col2, r2.Col2)};
            }
            return range(r, TRangeMode::Cells);
        } else if (id == M::UsedRange) {
            return range(sheet.UsedRange(), TRangeMode::Cells);
        } else if (id == M::Pictures) {
            // A new Pictures object on each call; it keeps no state of its own.
            return Variant(std::make_shared<TPicturesObj>(FApp, FBook, FSheet));
        } else {
            Unknown(m);
        }
        return Variant();
    }

private:
    // The range objects NewRange reuses; each keeps the book and application alive while this
    // sheet object lives.
    std::shared_ptr<TRangeObj> FSpares[4];
};

// Every call makes a new sheet object with its own spares.
Variant NewSheetObject(const TAppPtr& app, const TBookPtr& book, TXlSheet* sheet) {
    return Variant(std::make_shared<TSheetObj>(app, book, sheet));
}

class TSheetsObj final : public TAutoObject {
public:
    TSheetsObj(TAppPtr app, TBookPtr book) : FApp(std::move(app)), FBook(std::move(book)) {}
    // Answers Count, Item and Add; any other member is unknown.
    Variant Invoke(std::u16string_view m, TInvokeKind, std::span<const Variant> args) override {
        const M::Id id = MemberOf(m);
        TXlWorkbook& model = FBook->Model;
        if (id == M::Count) return Variant(model.SheetCount());
        if (id == M::Item) return Item(FApp, FBook, Arg(args, 0));
        if (id != M::Add) Unknown(m);
        // The lowest free "SheetN", before the active sheet, and active.
        WideString name;
        // Tries Sheet1, Sheet2 and so on and takes the first name not in use: with Sheet1 and
        // Sheet3 present, Add makes Sheet2.
        for (int n = 1;; ++n) {
            name = WideString(u"Sheet").append(IntToStr(n));
            if (model.FindSheet(name) < 0) break;
        }
        // Clamped so the insert position is valid. The new sheet takes the active sheet's position
        // and pushes that sheet one place right.
        const int at = std::clamp(model.ActiveSheet, 0, model.SheetCount());
        model.Sheets.insert(model.Sheets.begin() + at, std::make_unique<TXlSheet>(name));
        model.ActiveSheet = at;
        FBook->Saved = false;
        return NewSheetObject(FApp, FBook, model.Sheets[static_cast<std::size_t>(at)].get());
    }

    // A text finds the sheet by name and a number counts from 1; both are refused the same way
    // when no sheet matches.
    static Variant Item(const TAppPtr& app, const TBookPtr& book, const Variant& index) {
        TXlWorkbook& model = book->Model;
        int i = -1;
        if (index.IsString()) {
            i = model.FindSheet(index.StringValue());
        } else {
            i = index.AsInteger() - 1;
        }
        if (i < 0 || i >= model.SheetCount()) Refuse(u"Subscript out of range");
        return NewSheetObject(app, book, model.Sheets[static_cast<std::size_t>(i)].get());
    }

private:
    TAppPtr FApp;
    TBookPtr FBook;
};

// ---- Workbooks ----

void CloseBook(TAppState& app, const TBookPtr& book) {
    // Removes the book from the open list, so objects holding it refuse their next call. Any
    // object selection is dropped, whichever book it belongs to.
    std::erase(app.Books, book);
    if (app.Selection.IsDispatch()) app.Selection = Variant();
}

class TBookObj final : public TAutoObject {
public:
    TBookObj(TAppPtr app, TBookPtr book) : FApp(std::move(app)), FBook(std::move(book)) {}
    Variant Invoke(std::u16string_view m, TInvokeKind kind, std::span<const Variant> args) override {
        const M::Id id = MemberOf(m);
        // Checks on every call that the book is still open, by a linear search of the open books.
        const bool open = std::find(FApp->Books.begin(), FApp->Books.end(), FBook) != FApp->Books.end();
        if (!open) Refuse(u"The workbook has been closed");
        if (id == M::Sheets || id == M::Worksheets) {
            // Without an argument it is the collection; with one it is Item.
            if (args.empty()) return Variant(std::make_shared<TSheetsObj>(FApp, FBook));
            return TSheetsObj::Item(FApp, FBook, args[0]);
        } else if (id == M::ActiveSheet) {
            // The sheet at the book's stored active index.
            return NewSheetObject(
                FApp, FBook, FBook->Model.Sheets[static_cast<std::size_t>(FBook->Model.ActiveSheet)].get());
        } else if (id == M::Save) {
            if (FBook->FileName.empty()) Refuse(u"The workbook has no file name yet: use SaveAs");
            // Writes the model as xlsx to the stored name. If the write throws, Saved stays as it
            // was.
            SaveWorkbookXlsx(FBook->Model, FBook->FileName);
            FBook->Saved = true;
        } else if (id == M::SaveAs) {
            const WideString file = Arg(args, 0).AsString();
            if (file.empty()) Refuse(u"The file name is empty");
            // The file name is stored only after the write returns.
            SaveWorkbookXlsx(FBook->Model, file);
            FBook->FileName = file;
            FBook->Saved = true;
        } else if (id == M::Saved) {
            if (kind != TInvokeKind::PropertyPut) return Variant(FBook->Saved);
            FBook->Saved = PutArg(args).AsBoolean();
        } else if (id == M::Close) {
            CloseBook(*FApp, FBook);
        } else if (id == M::FullName || id == M::Name) {
            // Name is the file part of FullName; both are empty for a book never saved.
            return Variant(id == M::Name ? ExtractFileName(FBook->FileName) : FBook->FileName);
        } else {
            Unknown(m);
        }
        return Variant();
    }

private:
    TAppPtr FApp;
    TBookPtr FBook;
};

class TBooksObj final : public TAutoObject {
public:
    explicit TBooksObj(TAppPtr app) : FApp(std::move(app)) {}
    Variant Invoke(std::u16string_view m, TInvokeKind, std::span<const Variant> args) override {
        const M::Id id = MemberOf(m);
        if (id == M::Open) {
            const WideString file = Arg(args, 0).AsString();
            auto book = std::make_shared<TBookState>();
            // The book joins the open list only after a successful load.
            LoadWorkbookXlsx(file, book->Model);
            book->FileName = file;
            FApp->Books.push_back(book);
            return Variant(std::make_shared<TBookObj>(FApp, book));
        }
        if (id == M::Add) {
            auto book = std::make_shared<TBookState>();
            FApp->Books.push_back(book);
            return Variant(std::make_shared<TBookObj>(FApp, book));
        }
        // Closes every book and drops the selection.
        if (id == M::Close) {
            FApp->Books.clear();
            FApp->Selection = Variant();
            return Variant();
        }
        if (id == M::Count) return Variant(static_cast<int>(FApp->Books.size()));
        Unknown(m);
    }

private:
    TAppPtr FApp;
};

class TAppObj final : public TAutoObject {
public:
    TAppObj() : FApp(std::make_shared<TAppState>()) {}
    ~TAppObj() override {
        // Objects handed out may hold the state; break the one cycle it has.
        FApp->Selection = Variant();
    }
    Variant Invoke(std::u16string_view m, TInvokeKind kind, std::span<const Variant> args) override {
        const M::Id id = MemberOf(m);
        // A new collection object on each call; all of them share the application state.
        if (id == M::WorkBooks) return Variant(std::make_shared<TBooksObj>(FApp));
        if (id == M::ActiveWorkBook) {
            if (FApp->Books.empty()) return Variant();
            // The active book is the last one in the list, the one opened or added most recently.
            return Variant(std::make_shared<TBookObj>(FApp, FApp->Books.back()));
        }
        if (id == M::DisplayAlerts) {
            if (kind != TInvokeKind::PropertyPut) return Variant(FApp->DisplayAlerts);
            FApp->DisplayAlerts = PutArg(args).AsBoolean();
            return Variant();
        }
        if (id == M::Selection) return FApp->Selection;
        // Closes every book, like Workbooks.Close; the application object stays usable.
        if (id == M::Quit) {
            FApp->Books.clear();
            FApp->Selection = Variant();
            return Variant();
        }
        Unknown(m);
    }

private:
    TAppPtr FApp;
};

class TEmptyObj final : public TAutoObject {
public:
    // Every member is refused as unknown.
    Variant Invoke(std::u16string_view m, TInvokeKind, std::span<const Variant>) override { Unknown(m); }
};

}  // namespace

// Each call makes a new application with its own state and books.
TAutoObjectPtr NewExcelApplication() { return std::make_shared<TAppObj>(); }

// Registers both class names unless they are already registered; an Excel.Sheet object answers no
// member.
void RegisterExcelAutomation() {
    RegisterOleClassIfAbsent(u"Excel.Application", [] { return NewExcelApplication(); });
    RegisterOleClassIfAbsent(u"Excel.Sheet", [] { return TAutoObjectPtr(std::make_shared<TEmptyObj>()); });
}

}  // namespace kiv::office
