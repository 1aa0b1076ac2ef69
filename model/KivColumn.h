// TKivColumn: one column of a grid - the default of every cell attribute, the
// column's width and visibility (pixels and the grid's unit), its data-field
// binding, its unique name, its group-footer formula, its filter settings and
// its title (TKivColumnTitle).
//
// A cell without an attribute record reads its attributes from its column; a
// column setter writes the new value into the record of every existing cell of
// the column (never creating a cell or a record), so changing a column
// restyles the whole column.  Repainting setters run their loop inside one
// grid update batch, so the column repaints once.
#pragma once

#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "grid/GridTypes.h"
#include "grid/SortData.h"
#include "platform/core/Classes.h"
#include "platform/core/Types.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Cursors.h"

namespace kiv {

class TCustomKivGrid;
class TKivColumn;
class TKivColumnTitle;
class TField;
class TCanvas;
class TCellData;
class TStream;
struct TCellRec;

// A custom filter condition of a column; a stored value outside
// fcEquals .. fcDoesNotContain acts as fcNone.
enum TFilterCondition {
    fcNone,
    fcEquals,
    fcDoesNotEqual,
    fcIsGreaterThan,
    fcIsGreaterThanOrEqual,
    fcIsLessThan,
    fcIsLessThanOrEqual,
    fcBeginsWith,
    fcDoesNotBeginWith,
    fcEndsWith,
    fcDoesNotEndWith,
    fcContains,
    fcDoesNotContain,
};

// A top-10 column's keys while the auto-filter runs: one record per row of
// the filter range, sorted from the most wanted key down.  The records' texts
// are views of Texts, which keeps them in place as it grows.
struct TTop10Data {
    std::vector<TSortData> Records;
    std::deque<WideString> Texts;
};

// Attachment points for application code: Attach is called with the column
// (title) when the adapter is set, Detach on the previous adapter before it is
// replaced.  The package implements none.
class IColumnAdapter {
public:
    virtual ~IColumnAdapter() = default;
    virtual void Attach(TKivColumn* Column) = 0;
    virtual void Detach() = 0;
};

class IColumnTitleAdapter {
public:
    virtual ~IColumnTitleAdapter() = default;
    virtual void Attach(TKivColumnTitle* Title) = 0;
    virtual void Detach() = 0;
};

// ---- TKivColumnTitle ----

class TKivColumnTitle : public TObject {
public:
    // Font: a copy of the grid's Font; Color: the grid's TitleColor.
    explicit TKivColumnTitle(TKivColumn* Column);
    ~TKivColumnTitle() override;
    TKivColumnTitle(const TKivColumnTitle&) = delete;
    TKivColumnTitle& operator=(const TKivColumnTitle&) = delete;

    // Alignment, caption and colour without invalidating, then the font.
    void Assign(const TKivColumnTitle* Source);

    TKivColumn* GetColumn() const { return FColumn; }
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    const WideString& GetCaption() const { return FCaption; }
    virtual void SetCaption(const WideString& Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(const TFont* Value);
    const std::shared_ptr<IColumnTitleAdapter>& GetColumnTitleAdapter() const { return FColumnTitleAdapter; }
    void SetColumnTitleAdapter(std::shared_ptr<IColumnTitleAdapter> Adapter);

    // Invalidates the grid's column-title panel, unless change notifications
    // are suspended, an update batch is open or the panel does not exist.
    void Invalidate();
    void FontChanged(TObject* Sender);

private:
    TKivColumn* FColumn;  // owner
    WideString FCaption;
    std::unique_ptr<TFont> FFont;
    TColor FColor = clBtnFace;
    TAlignment FAlignment = taCenter;
    std::shared_ptr<IColumnTitleAdapter> FColumnTitleAdapter;
};

// ---- TKivColumn ----

class TKivColumn : public TObject {
public:
    explicit TKivColumn(TCustomKivGrid* Grid);
    // Removes the name from the grid's column-name index; frees items,
    // picture and title with their change handlers detached first.
    ~TKivColumn() override;
    TKivColumn(const TKivColumn&) = delete;
    TKivColumn& operator=(const TKivColumn&) = delete;

    // Stores the default of every cell attribute (BackColor: the grid's Color).
    void SetDefault();
    // Copies everything but identity, filters and grouping; then writes the
    // copied attributes into the records of the column's cells.  nullptr: nothing.
    void Assign(const TKivColumn* Source);

    TCustomKivGrid* GetGrid() const { return FGrid; }
    int GetColIndex() const { return FColIndex; }
    void SetColIndex(int Value) { FColIndex = Value; }
    bool GetAssigning() const { return FAssigning; }

    // ---- Attributes written into existing cell records ----
    // Each setter compares first; an unchanged value does nothing.
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TVerAlignment GetVerAlignment() const { return FVerAlignment; }
    void SetVerAlignment(TVerAlignment Value);
    TAlignment GetGraphicHorAlignment() const { return FGraphicHorAlignment; }
    void SetGraphicHorAlignment(TAlignment Value);
    TVerAlignment GetGraphicVerAlignment() const { return FGraphicVerAlignment; }
    void SetGraphicVerAlignment(TVerAlignment Value);
    TColor GetBackColor() const { return FBackColor; }
    void SetBackColor(TColor Value);
    TBrushStyle GetBrushStyle() const { return FBrushStyle; }
    void SetBrushStyle(TBrushStyle Value);
    TColor GetBiasColor() const { return FBiasColor; }
    void SetBiasColor(TColor Value);
    TBiasDirection GetBiasDirection() const { return FBiasDirection; }
    void SetBiasDirection(TBiasDirection Value);
    TPenStyle GetBiasStyle() const { return FBiasStyle; }
    void SetBiasStyle(TPenStyle Value);
    int GetBiasWidth() const { return FBiasWidth; }
    void SetBiasWidth(int Value);  // negative ignored, above 3 stored as 3
    int GetDigits() const { return FDigits; }
    void SetDigits(int Value);  // clamped to 0..255, as a cell stores it
    bool GetThousandSeparators() const { return FThousandSeparators; }
    void SetThousandSeparators(bool Value);
    bool GetTrimZero() const { return FTrimZero; }
    void SetTrimZero(bool Value);
    TValueType GetValueType() const { return FValueType; }
    void SetValueType(TValueType Value);
    TCellType GetCellType() const { return FCellType; }
    void SetCellType(TCellType Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool GetVerticalText() const { return FVerticalText; }
    void SetVerticalText(bool Value);
    int GetVerticalTextSpace() const { return FVerticalTextSpace; }
    void SetVerticalTextSpace(int Value);
    int GetFontAngle() const { return FFontAngle; }
    void SetFontAngle(int Value);
    bool GetShrinkToFit() const { return FShrinkToFit; }
    void SetShrinkToFit(bool Value);
    bool GetShowCurrencyLine() const { return FShowCurrencyLine; }
    void SetShowCurrencyLine(bool Value);
    bool GetPrintable() const { return FPrintable; }
    void SetPrintable(bool Value);
    bool GetPrintCurrencyLine() const { return FPrintCurrencyLine; }
    void SetPrintCurrencyLine(bool Value);
    bool GetTileGraphic() const { return FTileGraphic; }
    void SetTileGraphic(bool Value);
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool GetStretchFine() const { return FStretchFine; }
    void SetStretchFine(bool Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TColor GetTransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor Value);
    Word GetTextLMargin() const { return FTextLMargin; }
    void SetTextLMargin(Word Value);
    Word GetTextTMargin() const { return FTextTMargin; }
    void SetTextTMargin(Word Value);
    Word GetTextRMargin() const { return FTextRMargin; }
    void SetTextRMargin(Word Value);
    Word GetTextBMargin() const { return FTextBMargin; }
    void SetTextBMargin(Word Value);
    Word GetGraphicLMargin() const { return FGraphicLMargin; }
    void SetGraphicLMargin(Word Value);
    Word GetGraphicTMargin() const { return FGraphicTMargin; }
    void SetGraphicTMargin(Word Value);
    Word GetGraphicRMargin() const { return FGraphicRMargin; }
    void SetGraphicRMargin(Word Value);
    Word GetGraphicBMargin() const { return FGraphicBMargin; }
    void SetGraphicBMargin(Word Value);
    const WideString& GetValueChecked() const { return FValueChecked; }
    void SetValueChecked(const WideString& Value);
    const WideString& GetValueUnChecked() const { return FValueUnChecked; }
    void SetValueUnChecked(const WideString& Value);
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    char GetPasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char Value);
    int GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    const WideString& GetMask() const { return FMask; }
    void SetMask(const WideString& Value);
    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    int GetComboItemHeight() const { return FComboItemHeight; }
    void SetComboItemHeight(int Value);
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    int GetDropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value);
    const WideString& GetHint() const { return FHint; }
    void SetHint(const WideString& Value);
    Extended GetIncrement() const { return FIncrement; }
    void SetIncrement(Extended Value);
    const WideString& GetTag() const { return FTag; }
    void SetTag(const WideString& Value);
    bool GetDirectInput() const { return FDirectInput; }
    void SetDirectInput(bool Value);
    bool GetFixCell() const { return FFixCell; }
    void SetFixCell(bool Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);

    // ---- Column-only attributes ----
    bool GetAutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool Value);  // refreshes the whole grid
    TFormulaType GetFormulaType() const { return FFormulaType; }
    void SetFormulaType(TFormulaType Value);  // regroups the grid

    // ---- Owned companions ----
    TKivStrings* GetItems() const { return FItems.get(); }
    void SetItems(const TStrings* Value);
    TPicture* GetGraphic() const { return FGraphic.get(); }
    void SetGraphic(const TPicture* Value);
    TKivColumnTitle* GetTitle() const { return FTitle.get(); }
    void SetTitle(const TKivColumnTitle* Value);
    // Change handlers of Items and Graphic: copy into the cells' own lists
    // and pictures (unless Assigning or notifications are suspended).
    void ItemsChange(TObject* Sender);
    void PictureChange(TObject* Sender);

    // ---- Width and visibility ----
    int GetWidth() const { return FWidth; }
    // Pixels; ignored without a window handle.  Also stores PhyWidth.
    void SetWidth(int Pixels);
    void InternalSetWidth(int Pixels);
    double GetPhyWidth() const { return FPhyWidth; }
    // Width in the grid's unit (millimetres, inches or pixels).
    void SetPhyWidth(double Width);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    int GetSavedWidth() const { return FSavedWidth; }
    void SetSavedWidth(int Value) { FSavedWidth = Value; }
    double GetSavedPhyWidth() const { return FSavedPhyWidth; }
    void SetSavedPhyWidth(double Value) { FSavedPhyWidth = Value; }
    // Plain stores for the grid's own column bookkeeping (creation, zoom,
    // stream loading): no repaint, no size recomputation.
    void StoreWidth(int Pixels) { FWidth = Pixels; }
    void StorePhyWidth(double Value) { FPhyWidth = Value; }
    void StoreVisible(bool Value) { FVisible = Value; }
    // Sets the width to fit the column's content and title.
    void AutoWidth();

    // ---- Name and data binding ----
    const WideString& GetName() const { return FName; }
    // Unique ignoring case; a duplicate is refused with a message box.
    void SetName(const WideString& Value);
    const WideString& GetFieldName() const { return FFieldName; }
    void SetFieldName(const WideString& Value);
    TField* GetField() const { return FField; }
    // The resolved field, without touching the name or the layout flag.
    void SetField(TField* Value);

    // ---- Filter and grouping state (kept for filtering and row grouping) ----
    TFilterType GetFilterType() const { return FFilterType; }
    void SetFilterType(TFilterType Value) { FFilterType = Value; }
    void SetTop10Filter(bool Top, int Count, bool ByCount);
    void SetCustomFilter(TFilterCondition Condition1, const WideString& Value1, bool AndJoin,
                         TFilterCondition Condition2, const WideString& Value2, bool Numeric);
    void SetCustomFilter(TFilterCondition Condition, const WideString& Value, bool Numeric);
    // The top-10 work data, alive only while DoFilter runs: the column's keys
    // sorted from the most wanted down, and whether every key converted to a
    // number.  DoFilter fills them before the rows are tested and clears them
    // afterwards.
    TTop10Data* GetTop10Data() const { return FTop10Data.get(); }
    void SetTop10Data(std::unique_ptr<TTop10Data> Data) { FTop10Data = std::move(Data); }
    bool GetTop10Numeric() const { return FTop10Numeric; }
    void SetTop10Numeric(bool Value) { FTop10Numeric = Value; }
    // Whether a cell text passes this column's filter (Numeric: the keys of a
    // top-10 filter are numbers).  A top-10 filter without its work data
    // passes everything; one whose count comes out below 1 passes nothing.
    bool Filter(std::u16string_view Text, bool Numeric) const;
    bool GetTop10Top() const { return FTop10Top; }
    int GetTop10Count() const { return FTop10Count; }
    bool GetTop10ByCount() const { return FTop10ByCount; }
    TFilterCondition GetFilterCondition1() const { return FFilterCondition1; }
    const WideString& GetFilterValue1() const { return FFilterValue1; }
    bool GetFilterAnd() const { return FFilterAnd; }
    TFilterCondition GetFilterCondition2() const { return FFilterCondition2; }
    const WideString& GetFilterValue2() const { return FFilterValue2; }
    bool GetFilterNumeric() const { return FFilterNumeric; }
    bool GetGrouped() const { return FGrouped; }
    void SetGrouped(bool Value) { FGrouped = Value; }
    bool GetGroupAscending() const { return FGroupAscending; }
    void SetGroupAscending(bool Value) { FGroupAscending = Value; }
    bool GetGroupOption() const { return FGroupOption; }
    void SetGroupOption(bool Value) { FGroupOption = Value; }
    int GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    // The 32-bit value the column record stream keeps; no behaviour here.
    int GetStreamValue() const { return FStreamValue; }
    void SetStreamValue(int Value) { FStreamValue = Value; }

    // ---- The column record (persistence/ColumnRecord.cpp) ----
    // Appends int32 S and the S content bytes at Stream's position.
    void SaveToStream(TStream* Stream);
    // Reads int32 S and S bytes from Stream's position and applies them;
    // Stream always ends S + 4 bytes on.  A record may end at any field from
    // FilterType on; the fields after its end keep their values.
    void LoadFromStream(TStream* Stream);

    const std::shared_ptr<IColumnAdapter>& GetColumnAdapter() const { return FColumnAdapter; }
    void SetColumnAdapter(std::shared_ptr<IColumnAdapter> Adapter);

    // Closes the grid's in-place editor when it is open on this column.
    void HideGridEditor();

private:
    enum class Repaint { None, Batch };
    template <class T, class Write>
    void setAttribute(T& field, const T& value, Repaint repaint, Write write);
    // Calls fn with the record of every existing cell of the column that has one.
    template <class Fn>
    void forEachRecord(Fn&& fn) const;
    // Calls fn with every existing cell of the column.
    template <class Fn>
    void forEachCell(Fn&& fn) const;
    // Recalculates formula dependants of every cell of the column.
    void updateColumnFormulas();
    // Invalidates grid and column titles from the right edge of edgeCol on.
    void invalidateFromColumn(int edgeCol) const;
    int pixelsForPhyWidth(double width) const;
    // AutoWidth's measures: the assigned font members of an override record
    // applied to a font; the word-wrapped width of a text in a row's cell.
    int wrappedWidth(TCanvas& canvas, const WideString& text, int row, int margins) const;

    bool FAssigning = false;
    bool FAutoHeight = false;
    bool FWordWrap = false;
    bool FVerticalText = false;
    bool FThousandSeparators = true;
    bool FDirectInput = true;
    bool FReadOnly = false;
    bool FFixCell = false;
    bool FTileGraphic = false;
    bool FStretch = false;
    bool FStretchFine = false;
    bool FTransparent = false;
    char FPasswordChar = 0;
    Extended FIncrement = 1.0L;
    int FImageIndex = -1;
    int FDigits = 2;
    int FComboItemHeight = 13;
    int FBiasWidth = 1;
    int FMaxLength = 0;
    WideString FMask;
    WideString FHint;
    TAlignment FAlignment = taLeftJustify;
    TAlignment FGraphicHorAlignment = taCenter;
    TBiasDirection FBiasDirection = TBiasDirection::bdDown;
    TBrushStyle FBrushStyle = bsSolid;
    TCellType FCellType = TCellType::ctEdit;
    TColor FTransparentColor = 0;
    TColor FBackColor = clWhite;
    TCursor FCursor = crDefault;
    TPenStyle FBiasStyle = psSolid;
    std::unique_ptr<TPicture> FGraphic;
    std::unique_ptr<TKivStrings> FItems;
    TValueType FValueType = TValueType::vtString;
    TVerAlignment FGraphicVerAlignment = TVerAlignment::vtaCenter;
    TVerAlignment FVerAlignment = TVerAlignment::vtaCenter;
    Word FGraphicLMargin = 4;
    Word FGraphicRMargin = 4;
    Word FTextBMargin = 2;
    Word FTextTMargin = 2;
    Word FGraphicTMargin = 2;
    Word FGraphicBMargin = 2;
    Word FTextLMargin = 3;
    Word FTextRMargin = 4;
    TColor FBiasColor = 0;
    TCustomKivGrid* FGrid;  // owner
    std::shared_ptr<IColumnAdapter> FColumnAdapter;
    int FColIndex = 0;
    std::unique_ptr<TKivColumnTitle> FTitle;
    int FStreamValue = 0;
    int FSavedWidth = 0;
    bool FVisible = true;
    int FWidth = 0;
    std::unique_ptr<TTop10Data> FTop10Data;
    bool FTop10Numeric = false;
    bool FTop10Top = false;
    int FTop10Count = 0;
    bool FTop10ByCount = false;
    TFilterCondition FFilterCondition1 = TFilterCondition::fcNone;
    WideString FFilterValue1;
    bool FFilterAnd = false;
    TFilterCondition FFilterCondition2 = TFilterCondition::fcNone;
    WideString FFilterValue2;
    bool FFilterNumeric = false;
    WideString FFieldName;
    TField* FField = nullptr;  // the bound data set's field, not owned
    bool FGrouped = false;
    bool FGroupAscending = false;
    bool FGroupOption = false;
    WideString FTag;
    int FGroupIndex = -1;
    TFormulaType FFormulaType = TFormulaType::ftNone;
    WideString FValueUnChecked;
    WideString FValueChecked;
    bool FTrimZero = false;
    WideString FName;
    int FFontAngle = 0;
    bool FShrinkToFit = false;
    bool FPrintable = true;
    bool FPrintCurrencyLine = true;
    int FVerticalTextSpace = 3;
    double FPhyWidth = 0;
    double FSavedPhyWidth = 0;
    bool FShowCurrencyLine = true;
    int FDropDownCount = 7;
    TEditCharCase FCharCase = TEditCharCase::ecNormal;
    TFilterType FFilterType = TFilterType::ftAll;
};

}  // namespace kiv
