// The enumerations and small records that the grid, its cells, columns,
// editors and painters share.  The value types of a cell live with the
// model's utilities (model/ModelTypes.h) and are re-exported here.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "model/ModelTypes.h"
#include "platform/core/Classes.h"
#include "platform/core/Types.h"
// TEditCharCase and TScrollStyle are the edit controls' own.
#include "platform/controls/Edit.h"
#include "platform/controls/ScrollBarKind.h"

namespace kiv {

// ---- Cells ----

// The kind of a cell: how it is drawn and which editor it opens.
enum TCellType {
    ctEdit,
    ctCombo,
    ctButton,
    ctCheckBox,
    ctDate,
    ctRichEdit,
    ctRadioButton,
    ctSpinEdit,
    ctHyperLink,
    ctMemo,
};

enum TVerAlignment { vtaTop, vtaBottom, vtaCenter };

// Direction of a cell's diagonal line.
enum TBiasDirection { bdDown, bdUp };

// Which in-place editor a cell uses.
enum TEditControlType { ectEdit, ectRichEdit, ectMemo };

// The string list of a cell's or a column's pick items and of the grid's
// column titles: a plain string list whose change notification its owner hooks.
class TKivStrings : public TStringList {
public:
    TKivStrings() = default;
};

// ---- Columns ----

// A column's group-footer formula.
enum TFormulaType { ftNone, ftSum, ftCount, ftMin, ftMax, ftAvg };
// A column's filter.
enum TFilterType { ftAll, ftTop10, ftCustom, ftBlanks, ftNonBlanks };

// ---- The grid ----

enum TGridType { gtExcel, gtInvoice, gtGrid };

// The unit in which sizes and margins are shown and set.
enum TUnitType { utPixel, utMillimeter, utInch };

// The grid's mouse state.
enum TState { gsNormal, gsRowSizing, gsColSizing, gsSelecting, gsSelection };

// Where column layouts are kept.
enum TLocation { slRegistry, slIniFile };

// Where the focus goes after Enter.
enum TMoveDirectory { mdNone, mdLeft, mdTop, mdRight, mdBottom };

// One of a window's two standard scroll bars: TScrollBarKind (platform).

// The grid options, bit 0 first.
enum TKivGridOption {
    kgoShadow,
    kgoAlwaysShowEditor,
    kgoRowSizing,
    kgoColSizing,
    kgoHiddenSizing,
    kgoMultiSelect,
    kgoShowColIndex,
    kgoShowExcelTitle,
    kgoEditing,
    kgoRowMoving,
    kgoColMoving,
    kgoSorting,
    kgoShowFilter,
    kgoRowSelect,
    kgoCanCopy,
    kgoCanPaste,
    kgoCanSelectAll,
    kgoCanInsert,
    kgoCanAppend,
    kgoCanDelete,
    kgoConfirmDelete,
    kgoCanCut,
    kgoAutoCalFormula,
    kgoAutoSelectRow,
    kgoAutoSelectCol,
    kgoSelAllOnEdit,
    kgoShowHintSymbol,
    kgoQuickShowHint,
    kgoShowSizeInfo,
    kgoAutoNextRowCol,
    kgoAutoMerge,
    kgoAlwaysShowButton,
};

// A set of grid options: bit n stands for option n.
class TKivGridOptions {
public:
    constexpr TKivGridOptions() = default;
    constexpr explicit TKivGridOptions(std::uint32_t Bits) : FBits(Bits) {}
    constexpr TKivGridOptions(std::initializer_list<TKivGridOption> Options) {
        for (TKivGridOption o : Options) FBits |= bit(o);
    }

    constexpr bool Contains(TKivGridOption o) const { return (FBits & bit(o)) != 0; }
    constexpr TKivGridOptions& Include(TKivGridOption o) {
        FBits |= bit(o);
        return *this;
    }
    constexpr TKivGridOptions& Exclude(TKivGridOption o) {
        FBits &= ~bit(o);
        return *this;
    }
    constexpr std::uint32_t GetBits() const { return FBits; }
    // The options set in exactly one of the two.
    constexpr TKivGridOptions Changed(TKivGridOptions Other) const {
        return TKivGridOptions(FBits ^ Other.FBits);
    }
    friend constexpr bool operator==(TKivGridOptions, TKivGridOptions) = default;

private:
    static constexpr std::uint32_t bit(TKivGridOption o) {
        return std::uint32_t{1} << static_cast<unsigned>(o);
    }
    std::uint32_t FBits = 0;
};

// The set a new grid starts with, and the default a form file leaves out
// (the same set without kgoAutoNextRowCol).
constexpr TKivGridOptions KivGridStartOptions{0x35FFC1FCu};
constexpr TKivGridOptions KivGridDeclaredOptions{0x15FFC1FCu};

// A block of cells (selection, drag rectangle, print view region), in the
// order first row, first column, last row, last column.
struct TGridRegion {
    int FirstRow = -1;
    int FirstCol = -1;
    int LastRow = -1;
    int LastCol = -1;
    friend bool operator==(const TGridRegion&, const TGridRegion&) = default;
};

// One record per row, fields in the order the grid stream carries them.
struct TRowInfo {
    std::int32_t Height = 0;  // pixels; 0 while hidden
    std::int32_t Bottom = 0;  // bottom edge measured from the top of row 0
    std::int32_t SavedHeight = 0;
    bool Visible = true;
    std::int32_t RecNo = 0;    // 1-based data record shown, 0 for non-data rows
    std::int32_t RowType = 0;  // 0 data, 1 group header, 2 group footer (3 grand footer)
    std::int32_t Level = 0;
    std::int32_t Expanded = 0;
    std::int32_t GroupLine = 0;
    double UnitHeight = 0.0;  // height in the grid's unit
    double SavedUnitHeight = 0.0;
};

}  // namespace kiv
