// The workbook model of the office engine: sheets with names, cells (value,
// formula, style, comment), merged areas, column widths, row heights and
// pictures.  The automation objects (ExcelAutomation.h) edit it, the writer
// (XlsxWriter.h) saves it through libxlsxwriter and the reader (XlsxReader.h)
// fills it from a file.
//
// Rows and columns are 1-based, as on a sheet.  Colours are ARGB (0xAARRGGBB),
// as in the file.  Styles are kept once each in the workbook's style table;
// a cell holds the index of its style, 0 being the default style.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Types.h"

namespace kiv::office {

// The sheet's limits.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

// ---- Styles ----

// The file's border styles.
enum class TXlBorderStyle : std::uint8_t {
    None,
    Thin,
    Medium,
    Thick,
    Dashed,
    MediumDashed,
    Dotted,
    DashDot,
    MediumDashDot,
    DashDotDot,
    MediumDashDotDot,
    Hair,
    Double,
    SlantDashDot,
};

enum class TXlHAlign : std::uint8_t {
    General,
    Left,
    Center,
    Right,
    Fill,
    Justify,
    CenterContinuous,
    Distributed
};
enum class TXlVAlign : std::uint8_t { Bottom, Top, Center, Justify, Distributed };
enum class TXlUnderline : std::uint8_t { None, Single, Double, SingleAccounting, DoubleAccounting };

// Border sides in the order the model keeps them.
enum TXlSide : int { xsLeft = 0, xsTop = 1, xsRight = 2, xsBottom = 3 };

struct TXlBorder {
    TXlBorderStyle Style = TXlBorderStyle::None;
    std::uint32_t Color = 0xFF000000;
    bool operator==(const TXlBorder&) const = default;
};

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

struct TXlStyle {
    WideString NumberFormat = u"General";
    WideString FontName = u"Calibri";
    double FontSize = 11;
    std::uint32_t FontColor = kBlack;
    bool Bold = false;
    bool Italic = false;
    bool Strike = false;
    TXlUnderline Underline = TXlUnderline::None;
    bool HasFill = false;
    std::uint32_t FillColor = kWhite;  // meaningful when HasFill
    TXlHAlign HAlign = TXlHAlign::General;
    TXlVAlign VAlign = TXlVAlign::Bottom;
    bool Wrap = false;
    bool Shrink = false;
    TXlBorder Borders[4];

    bool operator==(const TXlStyle&) const = default;
    std::size_t Hash() const;
};

// Every distinct style once; index 0 is the default style.
class TXlStyleTable {
public:
    TXlStyleTable();
    // The index of a style equal to `style`, adding it when new.
    std::uint32_t Intern(const TXlStyle& style);
    const TXlStyle& Get(std::uint32_t id) const { return FStyles[id < FStyles.size() ? id : 0]; }
    std::size_t Count() const { return FStyles.size(); }

private:
    std::vector<TXlStyle> FStyles;
    std::unordered_multimap<std::size_t, std::uint32_t> FByHash;
};

// ---- Cells and sheets ----

enum class TXlValueKind : std::uint8_t { Empty, Number, Text, Boolean, Error };

// A text that most cells lack (a formula, a comment): one pointer in the
// cell, the text itself only where there is one.
class TXlRareText {
public:
    TXlRareText() = default;
    TXlRareText(const TXlRareText& other)
        : FText(other.FText ? std::make_unique<WideString>(*other.FText) : nullptr) {}
    TXlRareText(TXlRareText&&) noexcept = default;
    TXlRareText& operator=(const TXlRareText& other) {
        if (this != &other) FText = other.FText ? std::make_unique<WideString>(*other.FText) : nullptr;
        return *this;
    }
    TXlRareText& operator=(TXlRareText&&) noexcept = default;
    TXlRareText& operator=(WideString text) {
        if (text.empty())
            FText.reset();
        else if (FText)
            *FText = std::move(text);
        else
            FText = std::make_unique<WideString>(std::move(text));
        return *this;
    }

    bool empty() const { return !FText; }
    void clear() { FText.reset(); }
    const WideString& str() const { return FText ? *FText : Empty(); }
    operator const WideString&() const { return str(); }
    operator std::u16string_view() const { return str(); }

private:
    static const WideString& Empty() {
        static const WideString empty;
        return empty;
    }
    std::unique_ptr<WideString> FText;  // null when empty
};

struct TXlCell {
    double Number = 0;    // Number, and Boolean as 0 or 1
    WideString Text;      // Text, and the error's text ("#DIV/0!")
    TXlRareText Formula;  // without "="; empty when none
    TXlRareText Comment;  // empty when none
    std::uint32_t StyleId = 0;
    TXlValueKind Kind = TXlValueKind::Empty;
    bool HasComment = false;
    bool CommentVisible = false;

    // Nothing in it: no value, no formula, default style, no comment.
    bool IsBlank() const {
        return Kind == TXlValueKind::Empty && Formula.empty() && StyleId == 0 && !HasComment;
    }
};

// A rectangle of cells, 1-based and inclusive.
struct TXlRange {
    int Row1 = 1, Col1 = 1, Row2 = 1, Col2 = 1;
    bool Contains(int row, int col) const { return row >= Row1 && row <= Row2 && col >= Col1 && col <= Col2; }
    bool Intersects(const TXlRange& o) const {
        return Row1 <= o.Row2 && o.Row1 <= Row2 && Col1 <= o.Col2 && o.Col1 <= Col2;
    }
    bool IsSingle() const { return Row1 == Row2 && Col1 == Col2; }
    bool operator==(const TXlRange&) const = default;
};

// A picture placed with its top-left corner in a cell, offset in pixels.
struct TXlPicture {
    int Row = 1, Col = 1;
    int OffsetX = 0, OffsetY = 0;    // pixels from the cell's top-left corner
    std::vector<std::uint8_t> Data;  // the image file's bytes (PNG, JPEG, BMP or GIF)
};

// Column width in Excel's character units (the width of n digits of the
// default font), and a row height in points.  Hidden keeps the size to
// restore.
struct TXlColumn {
    double Width = 8.43;
    bool Hidden = false;
};
struct TXlRow {
    double Height = 15;
    bool Hidden = false;
};

constexpr double kDefaultColumnWidth = 8.43;  // 64 px
constexpr double kDefaultRowHeight = 15;      // points, 20 px

// The sizes of the columns that differ from the default, kept by ranges: a
// run of equal columns is one entry however many columns it spans, as a
// file's <col> element names it.  Entries never overlap.
class TXlColumns {
public:
    struct TSpan {
        int Last;  // the last column of the run
        TXlColumn Column;
    };
    using TSpans = std::map<int, TSpan>;  // by the run's first column

    // Columns first..last take `column`, as one entry.
    void Set(int first, int last, const TXlColumn& column);
    // Applies `edit` to every column of first..last, starting from the
    // default size where none is kept; runs keep their bounds.
    template <typename F>
    void Edit(int first, int last, F edit) {
        Split(first);
        Split(last + 1);
        int at = first;
        auto it = FSpans.lower_bound(first);
        while (at <= last) {
            if (it != FSpans.end() && it->first == at) {
                edit(it->second.Column);
                at = it->second.Last + 1;
                ++it;
                continue;
            }
            const int gapEnd = it != FSpans.end() && it->first <= last ? it->first - 1 : last;
            TXlColumn column;
            edit(column);
            FSpans.emplace_hint(it, at, TSpan{gapEnd, column});
            at = gapEnd + 1;
        }
    }
    // The size kept for the column, or null for the default.
    const TXlColumn* Find(int col) const;
    TSpans::const_iterator begin() const { return FSpans.begin(); }
    TSpans::const_iterator end() const { return FSpans.end(); }
    bool empty() const { return FSpans.empty(); }
    void clear() { FSpans.clear(); }

private:
    // A run holding both col - 1 and col becomes two runs, split there.
    void Split(int col);
    TSpans FSpans;
};

class TXlSheet {
public:
    explicit TXlSheet(WideString name) : Name(std::move(name)) {}
    TXlSheet(const TXlSheet&) = delete;
    TXlSheet& operator=(const TXlSheet&) = delete;

    WideString Name;

    // The cell at (row, col), or null when none is kept there.
    const TXlCell* Find(int row, int col) const;
    TXlCell* FindMutable(int row, int col);
    // The cell at (row, col), made when missing.  The cell reached last is
    // kept at hand, and a cell after all others of its row (or in a new
    // last row) is added at the end, so filling a sheet row by row and
    // editing each cell a few times in a row takes no search.  A reference
    // stays good until the next cell is made or erased.
    TXlCell& At(int row, int col) {
        if (FLastCell && FLastKey == Key(row, col)) return *FLastCell;
        return Reach(row, col);
    }
    void EraseCell(int row, int col);
    // Places cells given in address order (by Key), each in place of any
    // cell at its address, the later of two at one address winning.  Each
    // row they reach is merged with them in one pass, so cells that come
    // out of the sheet's order cost no more than cells in it.
    void PlaceCells(std::vector<std::pair<std::uint64_t, TXlCell>> cells);

    // Cells in row-major order, each as (key, cell) with key = row << 32 | col.
    class TCellRange {
    public:
        using TRows = std::map<int, std::vector<std::pair<int, TXlCell>>>;
        class iterator {
        public:
            iterator(TRows::const_iterator row, TRows::const_iterator end) : FRow(row), FEnd(end) { Skip(); }
            std::pair<std::uint64_t, const TXlCell&> operator*() const {
                const auto& [col, cell] = FRow->second[FIndex];
                return {Key(FRow->first, col), cell};
            }
            iterator& operator++() {
                if (++FIndex >= FRow->second.size()) {
                    ++FRow;
                    FIndex = 0;
                    Skip();
                }
                return *this;
            }
            bool operator==(const iterator& o) const { return FRow == o.FRow && FIndex == o.FIndex; }

        private:
            void Skip() {
                while (FRow != FEnd && FRow->second.empty()) ++FRow;
            }
            TRows::const_iterator FRow, FEnd;
            std::size_t FIndex = 0;
        };
        explicit TCellRange(const TRows& rows) : FRows(rows) {}
        iterator begin() const { return {FRows.begin(), FRows.end()}; }
        iterator end() const { return {FRows.end(), FRows.end()}; }
        bool empty() const { return begin() == end(); }

    private:
        const TRows& FRows;
    };
    TCellRange Cells() const { return TCellRange(FRows); }
    static std::uint64_t Key(int row, int col) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
               static_cast<std::uint32_t>(col);
    }
    static int KeyRow(std::uint64_t key) { return static_cast<int>(key >> 32); }
    static int KeyCol(std::uint64_t key) { return static_cast<int>(key & 0xFFFFFFFFu); }

    // Merged areas: never overlapping, never a single cell, in no
    // particular order.  Merge replaces the areas it overlaps; a single cell
    // changes nothing.
    const std::vector<TXlRange>& Merges() const { return FMerges; }
    void Merge(const TXlRange& area);
    void Unmerge(const TXlRange& area);  // removes the areas that overlap it
    // Replaces every merge by `areas` at once, in one sweep down the rows
    // (a file's thousands of merges cost a sort, not a scan each): an area
    // overlapping one met before it (top to bottom, then in the given order)
    // is dropped, as are single cells.
    void SetMerges(const std::vector<TXlRange>& areas);
    // The merged area holding (row, col), or the cell itself.
    TXlRange MergeArea(int row, int col) const;

    TXlColumns Columns;
    std::map<int, TXlRow> Rows;
    std::vector<TXlPicture> Pictures;

    double ColumnWidth(int col) const;  // character units; 0 when hidden
    double RowHeight(int row) const;    // points; 0 when hidden

    // Everything gone: cells, merges, sizes, pictures.
    void Clear();
    // The bounding box of the cells with a value or style and of the merges;
    // A1 alone for an empty sheet.
    TXlRange UsedRange() const;

private:
    using TRowCells = std::vector<std::pair<int, TXlCell>>;  // by column; never empty
    TXlCell* Locate(int row, int col);
    TRowCells* RowCells(int row, bool make);
    TXlCell& Reach(int row, int col);  // At for a cell other than the last one reached

    // Rows that hold cells, each with its cells in one block: a sheet made
    // row by row allocates per row, not per cell.
    std::map<int, TRowCells> FRows;
    std::uint64_t FLastKey = 0;
    TXlCell* FLastCell = nullptr;   // null after any removal
    TRowCells* FLastRow = nullptr;  // likewise
    int FLastRowNumber = 0;

    // The merges, indexed by rows as an interval tree over the row numbers:
    // an area lies at the node of its row span (the number in it with the
    // most trailing zero bits), so the areas at one node all cross that row
    // and never share a column, and are kept by first column.  The areas
    // holding a row lie at the at most 21 nodes on that row's path.
    using TMergeNode = std::map<int, std::uint32_t>;  // first column -> index in FMerges
    static int MergeNodeOf(const TXlRange& area);
    const TMergeNode* MergeNode(int node) const;
    void AddMerge(const TXlRange& area);
    void RemoveMerge(std::uint32_t index);
    std::vector<TXlRange> FMerges;
    std::map<int, TMergeNode> FMergeIndex;  // by node row
    std::uint32_t FMergesAtLevel[21] = {};  // by the node's trailing zero bits
};

class TXlWorkbook {
public:
    TXlWorkbook();  // one sheet, "Sheet1"

    std::vector<std::unique_ptr<TXlSheet>> Sheets;
    int ActiveSheet = 0;  // index into Sheets
    bool Date1904 = false;
    TXlStyleTable Styles;

    TXlSheet& Sheet(int index) { return *Sheets.at(static_cast<std::size_t>(index)); }
    const TXlSheet& Sheet(int index) const { return *Sheets.at(static_cast<std::size_t>(index)); }
    int SheetCount() const { return static_cast<int>(Sheets.size()); }
    // Index of the sheet of that name ignoring case, or -1.
    int FindSheet(std::u16string_view name) const;
};

// A sheet name is 1 to 31 characters without []:*?/\ .
bool IsValidSheetName(std::u16string_view name);

// Column letters: 1 -> "A", 27 -> "AA"; and back (0 when not letters or
// beyond the sheet).
WideString ColumnLetters(int col);
int ColumnFromLetters(std::u16string_view letters);
// "B3" -> (3, 2); false when not a plain or $-anchored cell address on the sheet.
bool ParseCellAddress(std::u16string_view text, int& row, int& col);
// "A1:C4", "B2" -> a range with its corners ordered; false when malformed.
bool ParseRangeAddress(std::u16string_view text, TXlRange& range);
WideString RangeAddress(const TXlRange& range);  // "A1" or "A1:C4"

}  // namespace kiv::office
