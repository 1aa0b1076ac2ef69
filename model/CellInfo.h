// TCellInfo, one touched cell of a grid, and TCellRec, the attribute record a
// cell gets when one of its attributes first differs from what it inherits.
//
// The getter rule: with a record, an attribute is read from it; without one,
// from the cell's column (TKivColumn), from the grid's default for the
// position, or from a fixed value.  Getters never create anything.
// The setter rule: compare with the getter; on a real change create the
// record (CheckNil, filled from the column), close the editor first where the
// attribute asks for it, store, run the attribute's extra step and redraw the
// cell through DrawSelf.
//
// Most attributes are described by a table (the X-lists below): where the
// value lives in the record, what a cell without a record answers, and what a
// change does besides storing.  The few attributes with steps of their own
// (Alignment, CellType, BackColor, WordWrap, AutoHeight, BiasWidth, the side
// texts, Ctl3D, Digits and the text-side members) are written out by hand.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "grid/GridTypes.h"
#include "platform/core/Currency.h"
#include "platform/core/Types.h"
#include "platform/core/Variant.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Cursors.h"

namespace kiv {

class TCustomKivGrid;
class TKivColumn;
class TMemoryStream;
class TStream;
class TCellInfo;
class TKivCustomRichEdit;

struct TCompiledFormula;

// ---- The attribute record ----

// Where a packed attribute lives: a word of the record, its lowest bit and
// its width in bits.
struct TCellRec;
struct TRecBits {
    std::uint32_t TCellRec::*Word;
    unsigned char Shift;
    unsigned char Width;
    constexpr std::uint32_t Mask() const { return ((std::uint64_t{1} << Width) - 1) << Shift; }
};

// A text attribute of the record.  Most cells never set one, and a record
// made for one attribute should not pay for nine strings, so an empty text
// takes one pointer instead of a whole string.  It reads as the WideString it holds.
class TRecText {
public:
    TRecText() = default;
    explicit TRecText(const WideString& Value) { *this = Value; }
    TRecText(const TRecText& Other) { *this = Other.str(); }
    TRecText(TRecText&&) noexcept = default;
    TRecText& operator=(const TRecText& Other) {
        if (this != &Other) *this = Other.str();
        return *this;
    }
    TRecText& operator=(TRecText&&) noexcept = default;
    TRecText& operator=(const WideString& Value) {
        if (Value.empty())
            FText.reset();
        else if (FText)
            *FText = Value;
        else
            FText = std::make_unique<WideString>(Value);
        return *this;
    }

    const WideString& str() const { return FText ? *FText : emptyText(); }
    operator const WideString&() const { return str(); }
    bool empty() const { return !FText || FText->empty(); }
    void clear() { FText.reset(); }
    friend bool operator==(const TRecText& A, const WideString& B) { return A.str() == B; }
    friend bool operator==(const TRecText& A, const TRecText& B) { return A.str() == B.str(); }

private:
    static const WideString& emptyText() {
        static const WideString empty;
        return empty;
    }
    std::unique_ptr<WideString> FText;
};

// The record, fields in their reference order.  Flags, enumerations, bytes
// and the 16-bit margins are packed into 32-bit words (see CellRecBits); the
// record is an in-memory layout only, never copied into a stream as a block.
struct TCellRec {
    std::uint32_t FlagWord = 0;
    std::uint32_t LayoutWord = 0;
    std::uint32_t StyleWord = 0;
    std::uint32_t CharWidthWord = 0;    // PasswordChar, left, bottom and right frame widths
    std::uint32_t WidthDigitsWord = 0;  // top frame width, Digits, BiasWidth
    std::int16_t Cursor = 0;
    TColor BackColor = 0;
    TColor BiasColor = 0;
    TColor RightFrameColor = 0;
    TColor LeftFrameColor = 0;
    TColor TopFrameColor = 0;
    TColor BottomFrameColor = 0;
    TColor TransparentColor = 0;
    std::int32_t MaxLength = 0;
    std::int32_t Rows = 0;
    std::int32_t Cols = 0;
    std::int32_t MergeCol = 0;
    std::int32_t MergeRow = 0;
    Word ComboItemHeight = 0;
    std::uint32_t TextMargins1 = 0;     // TextLMargin, TextTMargin
    std::uint32_t TextMargins2 = 0;     // TextRMargin, TextBMargin
    std::uint32_t GraphicMargins1 = 0;  // GraphicLMargin, GraphicTMargin
    std::uint32_t GraphicMargins2 = 0;  // GraphicRMargin, GraphicBMargin
    std::int32_t ItemIndex = 0;
    std::int32_t ImageIndex = 0;
    Extended Increment = 0;
    TRecText LeftText;
    TRecText RightText;
    TRecText Name;
    TRecText Mask;
    TRecText Tag;
    TRecText Hint;
    TRecText ValueChecked;
    TRecText ValueUnChecked;
    TRecText FieldName;
    std::int32_t FontAngle = 0;
    std::int32_t VerticalTextSpace = 0;
    std::int32_t TabNextRow = 0;
    std::int32_t TabNextCol = 0;
    std::int32_t DropDownCount = 0;

    bool operator==(const TCellRec&) const = default;
    std::uint32_t Get(TRecBits b) const { return (this->*b.Word & b.Mask()) >> b.Shift; }
    void Set(TRecBits b, std::uint32_t Value) {
        this->*b.Word = (this->*b.Word & ~b.Mask()) | ((Value << b.Shift) & b.Mask());
    }
};

// The packed attributes.  A column setter writes its new default into an
// existing record with Record->Set(CellRecBits::X, value).
namespace CellRecBits {
#define KIV_BITS(Name, WordName, Shift, Width) \
    inline constexpr TRecBits Name{&TCellRec::WordName, Shift, Width};
KIV_BITS(ReadOnly, FlagWord, 0, 1)
KIV_BITS(FixCell, FlagWord, 1, 1)
KIV_BITS(WordWrap, FlagWord, 2, 1)
KIV_BITS(AutoHeight, FlagWord, 3, 1)
KIV_BITS(ParentFont, FlagWord, 5, 1)
KIV_BITS(Checked, FlagWord, 7, 1)
KIV_BITS(BottomLine, FlagWord, 8, 1)
KIV_BITS(LeftLine, FlagWord, 9, 1)
KIV_BITS(TopLine, FlagWord, 10, 1)
KIV_BITS(RightLine, FlagWord, 11, 1)
KIV_BITS(NeedDraw, FlagWord, 12, 1)
KIV_BITS(ThousandSeparators, FlagWord, 13, 1)
KIV_BITS(DirectInput, FlagWord, 14, 1)
KIV_BITS(TopFrame, FlagWord, 15, 1)
KIV_BITS(BottomFrame, FlagWord, 16, 1)
KIV_BITS(RightFrame, FlagWord, 17, 1)
KIV_BITS(LeftFrame, FlagWord, 18, 1)
KIV_BITS(TileGraphic, FlagWord, 19, 1)
KIV_BITS(StretchFine, FlagWord, 20, 1)
KIV_BITS(Stretch, FlagWord, 21, 1)
KIV_BITS(Added, FlagWord, 23, 1)
KIV_BITS(VerticalText, FlagWord, 24, 1)
KIV_BITS(LeftLineR, FlagWord, 25, 1)
KIV_BITS(TopLineR, FlagWord, 26, 1)
KIV_BITS(RightLineR, FlagWord, 27, 1)
KIV_BITS(BottomLineR, FlagWord, 28, 1)
KIV_BITS(Transparent, FlagWord, 29, 1)
KIV_BITS(Ctl3D, FlagWord, 30, 1)
KIV_BITS(Alignment, LayoutWord, 0, 2)
KIV_BITS(VerAlignment, LayoutWord, 4, 2)
KIV_BITS(GraphicHorAlignment, LayoutWord, 6, 2)
KIV_BITS(GraphicVerAlignment, LayoutWord, 8, 2)
KIV_BITS(ValueType, LayoutWord, 10, 4)
KIV_BITS(CellType, LayoutWord, 14, 4)
KIV_BITS(TopFrameStyle, LayoutWord, 18, 4)
KIV_BITS(LeftFrameStyle, LayoutWord, 22, 4)
KIV_BITS(RightFrameStyle, LayoutWord, 26, 4)
KIV_BITS(BottomFrameStyle, StyleWord, 0, 4)
KIV_BITS(BiasStyle, StyleWord, 4, 4)
KIV_BITS(BrushStyle, StyleWord, 8, 4)
KIV_BITS(BiasDirection, StyleWord, 12, 2)
KIV_BITS(TrimZero, StyleWord, 14, 1)
KIV_BITS(IsNumber, StyleWord, 15, 1)
KIV_BITS(ShrinkToFit, StyleWord, 16, 1)
KIV_BITS(Printable, StyleWord, 17, 1)
KIV_BITS(PrintCurrencyLine, StyleWord, 18, 1)
KIV_BITS(ShowCurrencyLine, StyleWord, 19, 1)
KIV_BITS(CharCase, StyleWord, 20, 2)
KIV_BITS(PasswordChar, CharWidthWord, 0, 8)
KIV_BITS(LeftFrameWidth, CharWidthWord, 8, 8)
KIV_BITS(BottomFrameWidth, CharWidthWord, 16, 8)
KIV_BITS(RightFrameWidth, CharWidthWord, 24, 8)
KIV_BITS(TopFrameWidth, WidthDigitsWord, 0, 8)
KIV_BITS(Digits, WidthDigitsWord, 8, 8)
KIV_BITS(BiasWidth, WidthDigitsWord, 16, 8)
KIV_BITS(TextLMargin, TextMargins1, 0, 16)
KIV_BITS(TextTMargin, TextMargins1, 16, 16)
KIV_BITS(TextRMargin, TextMargins2, 0, 16)
KIV_BITS(TextBMargin, TextMargins2, 16, 16)
KIV_BITS(GraphicLMargin, GraphicMargins1, 0, 16)
KIV_BITS(GraphicTMargin, GraphicMargins1, 16, 16)
KIV_BITS(GraphicRMargin, GraphicMargins2, 0, 16)
KIV_BITS(GraphicBMargin, GraphicMargins2, 16, 16)
#undef KIV_BITS
// The parent-font flag under the name of its accessors.
inline constexpr TRecBits SetParentFont = ParentFont;
}  // namespace CellRecBits

// ---- The attribute table ----

// What a change does besides storing (the table's E and D marks and the
// conditional redraws).
enum TCellEffect : unsigned {
    ceNone = 0,
    ceHideEditor = 1,   // close the in-place editor on this cell before storing
    ceDraw = 2,         // redraw the cell after storing
    ceDrawPicture = 4,  // redraw only when the cell's picture is not empty
    ceDrawImages = 8,   // redraw only when the grid has an image list
};

// Packed attributes whose inherited value is the column's:
// X(type, name, effects).  The record position is CellRecBits::name.
#define KIV_CELL_COLUMN_BITS(X)                   \
    X(TVerAlignment, VerAlignment, ceDraw)        \
    X(TAlignment, GraphicHorAlignment, ceDraw)    \
    X(TVerAlignment, GraphicVerAlignment, ceDraw) \
    X(bool, ReadOnly, ceHideEditor)               \
    X(bool, DirectInput, ceHideEditor)            \
    X(bool, FixCell, ceHideEditor | ceDraw)       \
    X(TEditCharCase, CharCase, ceHideEditor)      \
    X(bool, ThousandSeparators, ceDraw)           \
    X(bool, VerticalText, ceDraw)                 \
    X(bool, TileGraphic, ceDraw)                  \
    X(bool, Stretch, ceDraw)                      \
    X(bool, StretchFine, ceDraw)                  \
    X(bool, TrimZero, ceDraw)                     \
    X(bool, ShrinkToFit, ceDraw)                  \
    X(bool, ShowCurrencyLine, ceDraw)             \
    X(bool, Printable, ceNone)                    \
    X(bool, PrintCurrencyLine, ceNone)            \
    X(bool, Transparent, ceDrawPicture)           \
    X(TBrushStyle, BrushStyle, ceDraw)            \
    X(TBiasDirection, BiasDirection, ceDraw)      \
    X(TPenStyle, BiasStyle, ceDraw)               \
    X(Word, TextLMargin, ceDraw)                  \
    X(Word, TextTMargin, ceDraw)                  \
    X(Word, TextRMargin, ceDraw)                  \
    X(Word, TextBMargin, ceDraw)                  \
    X(Word, GraphicLMargin, ceDraw)               \
    X(Word, GraphicTMargin, ceDraw)               \
    X(Word, GraphicRMargin, ceDraw)               \
    X(Word, GraphicBMargin, ceDraw)

// Record fields whose inherited value is the column's: X(type, name, effects).
// The record field is TCellRec::name.
#define KIV_CELL_COLUMN_FIELDS(X)              \
    X(TColor, BiasColor, ceDraw)               \
    X(TColor, TransparentColor, ceDrawPicture) \
    X(Word, ComboItemHeight, ceNone)           \
    X(int, DropDownCount, ceNone)              \
    X(int, ImageIndex, ceDrawImages)           \
    X(TCursor, Cursor, ceNone)                 \
    X(Extended, Increment, ceNone)             \
    X(WideString, Tag, ceNone)                 \
    X(WideString, Hint, ceDraw)                \
    X(WideString, ValueChecked, ceDraw)        \
    X(WideString, ValueUnChecked, ceDraw)      \
    X(int, FontAngle, ceDraw)                  \
    X(int, VerticalTextSpace, ceDraw)

// Packed attributes with a fixed inherited value: X(type, name, fixed, effects).
// The frames and grid lines of the four sides are not here: their setters
// keep both halves of a shared edge equal (model/CellFrames.cpp).  The
// restore flags are plain stores.
#define KIV_CELL_FIXED_BITS(X)            \
    X(bool, Added, false, ceNone)         \
    X(bool, SetParentFont, false, ceNone) \
    X(bool, LeftLineR, false, ceNone)     \
    X(bool, TopLineR, false, ceNone)      \
    X(bool, RightLineR, false, ceNone)    \
    X(bool, BottomLineR, false, ceNone)

// Record fields with a fixed inherited value: X(type, name, fixed, effects).
#define KIV_CELL_FIXED_FIELDS(X)           \
    X(WideString, FieldName, u"", ceDraw)  \
    X(int, TabNextRow, -1, ceNone)         \
    X(int, TabNextCol, -1, ceNone)

// An application's attachment point on a cell (the package implements none).
class ICellAdapter {
public:
    virtual ~ICellAdapter() = default;
    virtual void Attach(TCellInfo* Cell) = 0;
    virtual void Detach() = 0;
};

// ---- The formula value ----

// The last value of a cell's formula.  Nearly every result is a number: it is
// held in place, so a formula cell needs no attribute record for its value;
// any other value (a text, a date) takes an allocation of its own.  Empty
// answers the integer 0.
class TFormulaValueSlot {
public:
    Variant Get() const;
    void Set(const Variant& Value);
    // Whether the value is the number 0, as it is until a formula sets one.
    bool IsZero() const {
        return FKind == Kind::Zero || ((FKind == Kind::Integer || FKind == Kind::Int64) && FInt == 0) ||
               (FKind == Kind::Double && FFloat == 0);
    }

private:
    enum class Kind : unsigned char { Zero, Integer, Int64, Double, Other };
    std::unique_ptr<Variant> FOther;
    union {
        Int64 FInt = 0;
        double FFloat;
    };
    Kind FKind = Kind::Zero;
};

// ---- The cell ----

class TCellInfo : public TObject {
public:
    // Stores the grid and the position; creates nothing else.
    TCellInfo(TCustomKivGrid* AGrid, int ARow, int ACol);
    ~TCellInfo() override;
    TCellInfo(const TCellInfo&) = delete;
    TCellInfo& operator=(const TCellInfo&) = delete;

    TCustomKivGrid* GetGrid() const { return FGrid; }
    int GetRow() const { return FRow; }
    int GetCol() const { return FCol; }
    // A new place for the cell; the grid's merge index is told.
    void SetRow(int Value);
    void SetCol(int Value);
    bool GetLoading() const { return FLoading; }
    void SetLoading(bool Value) { FLoading = Value; }

    // The record, or nullptr while the cell inherits everything.
    TCellRec* PeekRecord() const { return FRecord.get(); }
    // Creates and fills the record when the cell has none.
    void CheckNil();
    // The column the cell inherits from (the grid's column object at Col).
    TKivColumn* GetColumn() const;

    void SetCellAdapter(std::shared_ptr<ICellAdapter> AAdapter);
    const std::shared_ptr<ICellAdapter>& GetCellAdapter() const { return FAdapter; }

    // ---- Companions ----
    TFont* GetFont();
    TKivStrings* GetItems();
    TPicture* GetGraphic();
    bool PeekFont() const { return FFont != nullptr; }
    bool PeekItems() const { return FItems != nullptr; }
    bool PeekGraphic() const { return FGraphic != nullptr; }
    void SetFont(const TFont* AFont);
    void SetGraphic(const TPicture* APicture);
    void SetItems(const TStrings* AItems);
    TMemoryStream* PeekRichText() const { return FRichText.get(); }
    void FontChanged(TObject* Sender);
    void ItemsChange(TObject* Sender);
    void bmpChange(TObject* Sender);

    // ---- Attributes from the table ----
#define KIV_DECLARE_ATTR(Type, Name, ...) \
    Type Get##Name() const;               \
    void Set##Name(Type Value);
    KIV_CELL_COLUMN_BITS(KIV_DECLARE_ATTR)
    KIV_CELL_FIXED_BITS(KIV_DECLARE_ATTR)
#undef KIV_DECLARE_ATTR
#define KIV_DECLARE_ATTR(Type, Name, ...) \
    Type Get##Name() const;               \
    void Set##Name(const Type& Value);
    KIV_CELL_COLUMN_FIELDS(KIV_DECLARE_ATTR)
    KIV_CELL_FIXED_FIELDS(KIV_DECLARE_ATTR)
#undef KIV_DECLARE_ATTR
    // The published name of the parent-font flag setter.
    void SetParent_Font(bool Value) { SetSetParentFont(Value); }
    void SetNumber(bool Value) { SetIsNumber(Value); }
    // The number flag follows the setter rule (a change creates the record);
    // a formula's evaluation sets it through SetFormulaNumber, which keeps it
    // on the cell while the cell has no record.
    bool GetIsNumber() const;
    void SetIsNumber(bool Value);
    void SetFormulaNumber(bool Value);

    // ---- Frames and lines (model/CellFrames.cpp) ----
    // Getters answer the stored value, or the default without a record
    // (frame off, width 1, colour 0, psSolid, line on); they never create one.
    // GetTopLine and GetBottomLine hide the line inside grouped columns; the
    // Internal forms answer the stored flag alone.  The edge setters create
    // the record, store, push the value along the merged area's outer edge
    // on that side and into the facing side of the cells across it (creating
    // those that must hold a non-default value), and repaint the cell, also
    // for an unchanged value.  Widths are clamped to 1..3.
#define KIV_DECLARE_SIDE(Side)                   \
    bool Get##Side##Frame() const;               \
    int Get##Side##FrameWidth() const;           \
    TColor Get##Side##FrameColor() const;        \
    TPenStyle Get##Side##FrameStyle() const;     \
    bool Get##Side##Line() const;                \
    void Set##Side##Frame(bool Value);           \
    void Set##Side##Line(bool Value);            \
    void Set##Side##FrameWidth(int Value);       \
    void Set##Side##FrameColor(TColor Value);    \
    void Set##Side##FrameStyle(TPenStyle Value);
    KIV_DECLARE_SIDE(Left)
    KIV_DECLARE_SIDE(Top)
    KIV_DECLARE_SIDE(Right)
    KIV_DECLARE_SIDE(Bottom)
#undef KIV_DECLARE_SIDE
    bool InternalTopLine() const;
    bool InternalBottomLine() const;

    // ---- Attributes with steps of their own ----
    TAlignment GetAlignment() const;
    void SetAlignment(TAlignment Value);
    TCellType GetCellType() const;
    void SetCellType(TCellType Value);
    TColor GetBackColor() const;
    void SetBackColor(TColor Value);
    bool GetWordWrap() const;
    void SetWordWrap(bool Value);
    bool GetAutoHeight() const;
    void SetAutoHeight(bool Value);
    int GetBiasWidth() const;
    void SetBiasWidth(int Value);  // negative ignored, above 3 taken as 3
    WideString GetLeftText() const;
    void SetLeftText(const WideString& Value);
    WideString GetRightText() const;
    void SetRightText(const WideString& Value);
    bool GetCtl3D() const;
    void SetCtl3D(bool Value);
    int GetDigits() const;
    void SetDigits(int Value);  // creates the record even for the current value
    char GetPasswordChar() const;
    void SetPasswordChar(char Value);
    int GetMaxLength() const;
    void SetMaxLength(int Value);
    WideString GetMask() const;
    void SetMask(const WideString& Value);
    int GetItemIndex() const;
    void SetItemIndex(int Value);
    bool GetChecked() const;
    void SetChecked(bool Value);
    WideString GetName() const;
    void SetName(const WideString& Value);
    // ---- Merge span, geometry and neighbours (model/CellMerge.cpp) ----
    // The span of a master (1 x 1 otherwise), the master covering the cell
    // (-1, -1 when not covered) and whether the cell draws itself.
    int GetRows() const;
    int GetCols() const;
    int GetMergeRow() const;
    int GetMergeCol() const;
    bool GetNeedDraw() const;
    // Change the span: cut at the sheet's edge, widened over every merged
    // area it touches (the top-left cell of the result becomes the master);
    // Value <= 0 is ignored.
    void SetRows(int Value);
    void SetCols(int Value);
    // Mark (unmark) the covered cells of the current span that exist; a
    // position without a cell object is covered by its master's span alone.
    void CalNeedDraw();
    void RestoreNeedDraw();
    // Marks the cell covered by the master at (MasterRow, MasterCol); a
    // master it was gives up its span and its place in the merge list.
    void Cover(int MasterRow, int MasterCol);
    // Covered, and holding nothing that the cell made fresh at its place
    // and covered would not hold: its master's span says all it says.
    bool HoldsOnlyItsCover() const;
    // The cell's client rectangle: a covered cell answers its master's, a
    // master its whole area cut at the frozen bands.
    TRect GetRect() const;
    // The cell's own rectangle, merges ignored.
    TRect GetFR() const;
    // The rectangle on the printed sheet, merges resolved.
    TRect GetPrintRect() const;
    // List indexes (Row * Cols + Col) of the neighbours, -1 off the sheet;
    // right and bottom step over the cell's own span.
    int LeftCell() const;
    int TopCell() const;
    int RightCell() const;
    int BottomCell() const;
    // One step from the position at list index Index.
    int LeftCellByIndex(int Index) const;
    int TopCellByIndex(int Index) const;
    int RightCellByIndex(int Index) const;
    int BottomCellByIndex(int Index) const;
    // The neighbour objects; nullptr for an empty slot.  They create nothing.
    TCellInfo* GetLeftCell() const;
    TCellInfo* GetTopCell() const;
    TCellInfo* GetRightCell() const;
    TCellInfo* GetBottomCell() const;
    Variant GetFormulaValue() const;
    void SetFormulaValue(const Variant& Value);

    // ---- Text, values and input state (model/CellText.cpp) ----
    // The current text: an open editor's, a bound field's, else the stored one.
    WideString GetText() const;
    // The stored text alone.  While the text waits in the cell's open editor
    // (StoreEditorTextLater), reading it first takes the editor's text.
    const WideString& GetStoredText() const {
        if (FTextInEditor) const_cast<TCellInfo*>(this)->TakeEditorText();
        return FText;
    }
    // The stored text when it is what GetText answers (no open editor on the
    // cell, no field behind it), else nullptr; reads without a copy.
    const WideString* PeekText() const;
    // Writes the stored text alone: no field, no evaluation, no event (for
    // rewriting the references of a formula after rows or columns move).
    void SetStoredText(const WideString& Value) { storeText(Value); }
    // The compiled form of the stored text as the grid compiled it last, so a
    // formula is compiled once and calculated with the current values.  Null
    // before, once the text changes, and while the cell stands elsewhere than
    // where it was compiled (the form reads positions relative to the cell;
    // moving a cell leaves the form alone, so that moving many cells costs
    // no more than storing their positions).
    std::shared_ptr<const TCompiledFormula> GetCompiledFormula() const {
        return FCompiledRow == FRow && FCompiledCol == FCol ? FCompiled : nullptr;
    }
    void SetCompiledFormula(std::shared_ptr<const TCompiledFormula> Value) {
        FCompiled = std::move(Value);
        FCompiledRow = FRow;
        FCompiledCol = FCol;
    }
    // Where the cell stands in the grid's formula-cell list, -1 outside it
    // (kept by the grid, so joining and leaving the list need no search).
    int GetFormulaListIndex() const { return FFormulaListIndex; }
    void SetFormulaListIndex(int Value) { FFormulaListIndex = Value; }
    // The registration number of the cell's formula in the grid's index of
    // what formulas read, 0 before any (kept by the grid, so taking the
    // registration out finds its entries without a search).
    std::uint32_t GetFormulaSeq() const { return FFormulaSeq; }
    void SetFormulaSeq(std::uint32_t Value) { FFormulaSeq = Value; }
    // Writes a bound field first, keeps formulas registered, the open editor
    // in step, and raises OnChange and OnUpdateData (unless the change guard).
    void SetText(const WideString& Value);
    // The in-place editor's commit: the text alone, without the setter's
    // field write, formula work, repaint and events, which the editing
    // protocol runs in its own order.
    void StoreEditorText(const WideString& Value);
    // The live form of StoreEditorText for a change typed into the text or
    // memo editor open on the cell: the editor's text is the cell's, but it
    // is copied only when something reads the stored text (or the editor
    // leaves the cell), not for every key of a long text.  The rest of the
    // store (the number flag, the compiled formula, the side texts when the
    // text is not Empty) happens now.
    void StoreEditorTextLater(bool Empty);
    // The stored text brought up to date from the editor it waits in; the
    // grid calls it before that editor leaves the cell.
    void TakeEditorText();
    WideString GetDisplayText() const;
    // Typed reading of GetText: 0 (false) for a text that is no such value;
    // GetAsDateTime raises EConvertError for a text that is no date.
    int GetAsInteger() const;
    Extended GetAsFloat() const;
    Currency GetAsCurrency() const;
    TDateTime GetAsDateTime() const;
    bool GetAsBoolean() const;
    // Typed writing through SetText; the numeric ones set the number flag.
    void SetAsInteger(int Value);
    void SetAsFloat(Extended Value);
    void SetAsCurrency(Currency Value);
    void SetAsDateTime(TDateTime Value);
    void SetAsBoolean(bool Value);
    // A changed type rewrites a plain numeric text to the type's form.
    TValueType GetValueType() const;
    void SetValueType(TValueType Value);
    // Inside the grid's selection rectangle.
    bool GetSelected() const;
    // Evaluates the cell's formula into its formula value (the formula work
    // completes it).
    void EvaluateFormula();

    // ---- Copy, comparison and rich text (model/CellCopy.cpp) ----
    // The public copy: every attribute, the merge span, text and companions;
    // never the name.  A plain source onto a plain target copies text and
    // companions only and creates no record.
    void Assign(const TCellInfo* Source);
    // The copy the grid uses for inserted rows and columns: as Assign but the
    // target keeps its merge span (and its name); a source without a record
    // resets a target that has one to its column's defaults.
    void InternalAssign(const TCellInfo* Source);
    // True when Cell differs from a plain cell of a fresh column in any
    // attribute; false for nullptr.
    bool notDefaultCell(const TCellInfo* Cell) const;
    // The RTF bytes of the cell.  Loading replaces them (a ctRichEdit cell is
    // redrawn and raises its change events); saving appends them at the
    // stream's position.  nullptr is ignored.
    void LoadRichTextFromStream(TStream* Stream);
    void SaveRichTextToStream(TStream* Stream) const;
    // A missing file changes nothing.
    void LoadRichTextFromFile(const WideString& FileName);
    // Only a cell with rich text writes: to a temporary file beside FileName
    // that then replaces it; a failure raises and leaves FileName as it was.
    void SaveRichTextToFile(const WideString& FileName) const;
    // The cell's RTF built by a scratch editor of the grid's pool with the
    // cell's font as its default attributes; a text starting "{\rtf" is read
    // as RTF, any other as plain text.  No redraw.
    void SetRichText(const WideString& RTF);
    // The control's content as the cell's RTF; then, for a ctRichEdit cell,
    // an open editor on it reloads, the cell is redrawn and the change
    // events fire.
    void LoadRichTextFromRichEdit(TKivCustomRichEdit* RichEdit);
    // The control shows the cell's RTF (emptied without one).
    void SaveRichTextToRichEdit(TKivCustomRichEdit* RichEdit);
    // The control's content as the cell's RTF, silently.
    void AssignRich(TKivCustomRichEdit* RichEdit);
    // As SaveRichTextToRichEdit, after taking in what an open editor on the
    // cell holds.
    void AssignToRich(TKivCustomRichEdit* RichEdit);
    // The content conversion of a type change to or from ctRichEdit (the
    // cell's and its column's SetCellType): entering builds the RTF from the
    // text in the cell's font (else the grid's), leaving sets the RTF's plain
    // text through SetText and empties the RTF.
    void convertRichType(TCellType Old, TCellType New);
    // A ctRichEdit cell takes the clipboard's rich or plain content as RTF;
    // another cell takes clipboard text as its text.
    void PasteFromClipboard();

    // ---- The cell record (persistence/CellRecord.cpp) ----
    // Empties Stream, writes the record from its start, leaves it at 0.
    void SaveToStream(TStream* Stream);
    // Appends the same record to Bytes (a block of cells writes a million).
    void AppendRecord(std::vector<Byte>& Bytes);
    // Read one record from Stream's position.  The grid stream's reader keeps
    // a "Cel_" cell without an attribute record; ApplySizes lets the record's
    // column width and row height size the grid.  A record may end at any
    // field from Transparent on; a wrong tag applies nothing.
    void InternalLoadFromStream2(TStream* Stream, bool ApplySizes);
    void LoadFromStream(TStream* Stream, bool ApplySizes);
    // Text, LeftText and RightText alone.
    void CopyTextFromStream(TStream* Stream);

    // ---- Editor and repaint ----
    // Closes the grid's in-place editor when it is open on this cell.
    void HideEditor();
    // Repaints the cell now; nothing while the grid's update batch is open.
    void DrawSelf();
    // Repaints what a removed thick frame left outside the cell (the
    // sheet's outer edge, the diagonal neighbours, the cells across each
    // side whose restore flag is set) and clears those flags.
    void DrawOutCell();

private:
    void setSpan(int Value, bool Horizontal);
    // Unmarks the made cells of the Rows x Cols from this cell, but for those
    // inside its KeepRows x KeepCols (the cell itself aside), which the caller
    // marks again.
    void uncover(int Rows, int Cols, int KeepRows, int KeepCols);
    // The master named by the cover mark, nullptr when not covered (or the
    // mark names no other cell).
    TCellInfo* coveringMaster() const;
    // The rectangle of the area this cell is master of.
    TRect areaRect() const;
    int indexAt(int Row, int Col) const;
    int neighbourByIndex(int Index, int DRow, int DCol) const;
    TCellInfo* cellAtIndex(int Index) const;
    void applyEffects(unsigned Effects);
    bool pictureNotEmpty() const;
    // Fills a fresh record with what the cell inherits.
    void SetDefault(TCellRec& Rec) const;
    // The copy steps of Assign and InternalAssign (model/CellCopy.cpp).
    void copyCompanions(const TCellInfo& Source);
    void copyAttributes(const TCellInfo& Source, bool CopySpan, bool StoredLines);
    void resetRecordKeepingPlace();
    void storeBits(TRecBits Bits, std::uint32_t Value, unsigned Effects);
    void hookFont();

    std::shared_ptr<ICellAdapter> FAdapter;
    TCustomKivGrid* FGrid;  // not owned
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TKivStrings> FItems;
    std::unique_ptr<TPicture> FGraphic;
    // The plain text of the RTF, through a scratch editor.
    WideString richPlainText() const;
    std::unique_ptr<TMemoryStream> FRichText;
    int FRow;
    int FCol;
    bool FLoading = false;
    bool FNumber = false;        // the number flag while there is no record
    bool FTextInEditor = false;  // FText lags behind the open editor's text
    std::unique_ptr<TCellRec> FRecord;
    WideString FText;
    // Every write of the stored text goes through here: it drops the
    // compiled form of the old text, and the text is no longer waiting in
    // an editor.
    void storeText(const WideString& Value) {
        FText = Value;
        FCompiled.reset();
        FTextInEditor = false;
    }
    void storeText(WideString&& Value) {
        FText = std::move(Value);
        FCompiled.reset();
        FTextInEditor = false;
    }
    std::shared_ptr<const TCompiledFormula> FCompiled;
    int FCompiledRow = -1;
    int FCompiledCol = -1;
    int FFormulaListIndex = -1;
    std::uint32_t FFormulaSeq = 0;
    TFormulaValueSlot FFormulaValue;
};

}  // namespace kiv
