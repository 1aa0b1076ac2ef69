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

#include "grid/GridTypes.h"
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
class TCellInfo;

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
    Variant FormulaValue;
    WideString LeftText;
    WideString RightText;
    WideString Name;
    WideString Mask;
    WideString Tag;
    WideString Hint;
    WideString ValueChecked;
    WideString ValueUnChecked;
    WideString FieldName;
    std::int32_t FontAngle = 0;
    std::int32_t VerticalTextSpace = 0;
    std::int32_t TabNextRow = 0;
    std::int32_t TabNextCol = 0;
    std::int32_t DropDownCount = 0;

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
    X(TValueType, ValueType, ceNone)              \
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
// The frame and grid-line members here are the plain stores; the edge rules
// that keep neighbouring cells equal belong to the frame setters of the
// cell-borders work, which replaces them.
#define KIV_CELL_FIXED_BITS(X)                      \
    X(bool, IsNumber, false, ceNone)                \
    X(bool, Added, false, ceNone)                   \
    X(bool, SetParentFont, false, ceNone)           \
    X(bool, LeftFrame, false, ceDraw)               \
    X(bool, TopFrame, false, ceDraw)                \
    X(bool, RightFrame, false, ceDraw)              \
    X(bool, BottomFrame, false, ceDraw)             \
    X(int, LeftFrameWidth, 1, ceDraw)               \
    X(int, TopFrameWidth, 1, ceDraw)                \
    X(int, RightFrameWidth, 1, ceDraw)              \
    X(int, BottomFrameWidth, 1, ceDraw)             \
    X(TPenStyle, LeftFrameStyle, psSolid, ceDraw)   \
    X(TPenStyle, TopFrameStyle, psSolid, ceDraw)    \
    X(TPenStyle, RightFrameStyle, psSolid, ceDraw)  \
    X(TPenStyle, BottomFrameStyle, psSolid, ceDraw) \
    X(bool, LeftLine, true, ceDraw)                 \
    X(bool, TopLine, true, ceDraw)                  \
    X(bool, RightLine, true, ceDraw)                \
    X(bool, BottomLine, true, ceDraw)               \
    X(bool, LeftLineR, false, ceNone)               \
    X(bool, TopLineR, false, ceNone)                \
    X(bool, RightLineR, false, ceNone)              \
    X(bool, BottomLineR, false, ceNone)

// Record fields with a fixed inherited value: X(type, name, fixed, effects).
#define KIV_CELL_FIXED_FIELDS(X)           \
    X(TColor, LeftFrameColor, 0, ceDraw)   \
    X(TColor, TopFrameColor, 0, ceDraw)    \
    X(TColor, RightFrameColor, 0, ceDraw)  \
    X(TColor, BottomFrameColor, 0, ceDraw) \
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
    void SetRow(int Value) { FRow = Value; }
    void SetCol(int Value) { FCol = Value; }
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
    // The spec's name for the parent-font flag setter.
    void SetParent_Font(bool Value) { SetSetParentFont(Value); }
    void SetNumber(bool Value) { SetIsNumber(Value); }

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
    // Span and merge members: the merge work completes the span setters.
    int GetRows() const;
    int GetCols() const;
    int GetMergeRow() const;
    int GetMergeCol() const;
    bool GetNeedDraw() const;
    Variant GetFormulaValue() const;
    void SetFormulaValue(const Variant& Value);

    // ---- Text (the stored text; display and value rules come later) ----
    const WideString& GetText() const { return FText; }
    void SetText(const WideString& Value);

    // ---- Editor and repaint ----
    // Closes the grid's in-place editor when it is open on this cell.
    void HideEditor();
    // Repaints the cell now; nothing while the grid's update batch is open.
    void DrawSelf();

private:
    void applyEffects(unsigned Effects);
    bool pictureNotEmpty() const;
    // Fills a fresh record with what the cell inherits.
    void SetDefault(TCellRec& Rec) const;
    void storeBits(TRecBits Bits, std::uint32_t Value, unsigned Effects);
    void hookFont();

    std::shared_ptr<ICellAdapter> FAdapter;
    TCustomKivGrid* FGrid;  // not owned
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TKivStrings> FItems;
    std::unique_ptr<TPicture> FGraphic;
    std::unique_ptr<TMemoryStream> FRichText;
    int FRow;
    int FCol;
    bool FLoading = false;
    std::unique_ptr<TCellRec> FRecord;
    WideString FText;
};

}  // namespace kiv
