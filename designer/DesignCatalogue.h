// The designer's property catalogue: the rows of the four pages of its
// inspector window (Cell, Column, Grid, Report) and the item lists of the
// enumerated rows, kept as data.  Each page is one table of rows in display
// order; FillDesignPage appends a page's rows to a TInspector.  The rows name
// their editor callback by a slot (TDesignCallback); the designer form binds
// the slots to its handlers.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>

#include "controls/Inspector.h"
#include "platform/core/Classes.h"
#include "platform/core/Variant.h"
#include "platform/graphics/Colors.h"

namespace kiv {

// What a row holds; each kind stands for one set of TDataTypes.
enum class TDesignKind : unsigned char {
    Boolean,       // dtBoolean
    Integer,       // dtInteger
    Float,         // dtFloat
    Color,         // dtColor
    Enum,          // dtEnum, with an item list
    String,        // dtString
    StringEditor,  // dtString + dtHasEditor: typed text and an editor
    Editor,        // dtHasEditor: a fixed "(TName)" text, changed by the editor only
    Compound,      // dtSets: "(Name)", expands into sub-rows, created collapsed
};

// The item lists, in the order the designer builds them.
enum class TDesignList : unsigned char {
    FormulaType,
    HorAlignment,
    VerAlignment,
    ValueType,
    CellType,
    PenStyle,
    BiasDirection,
    Orientation,
    Cursor,
    BrushStyle,
    BorderStyle,
    GridType,
    EnterDirection,
    UnitType,
    CharCase,
    Paper,
    None,
};
inline constexpr int kDesignListCount = static_cast<int>(TDesignList::None);

// The editor callbacks the rows name.
enum class TDesignCallback : unsigned char {
    None,
    SelCellFieldName,
    SelFont,
    SelGraphic,
    SelItems,
    SelMask,
    SelFieldName,
    SelColumnGraphic,
    SelColumnItems,
    SelColumnMask,
    SelBackGroundGraphic,
    SelGridFont,
    SelScroll16Bitmap,
    SelScroll18Bitmap,
    Count,
};
inline constexpr int kDesignCallbackCount = static_cast<int>(TDesignCallback::Count);

// The four pages.
enum class TDesignPage : unsigned char { Cell, Column, Grid, Report };

// One row.  Number carries the initial value of Boolean (0/1), Integer,
// Float, Color and Enum rows (an item value of List); Text that of String
// rows and the fixed text of Editor rows (Compound rows show their name in
// parentheses).  The default equals the initial value unless HasDefault.
// GridColor marks a colour row created with the design grid's colour.
struct TDesignRow {
    const char16_t* Name;
    TDesignKind Kind;
    long long Number = 0;
    const char16_t* Text = u"";
    TDesignList List = TDesignList::None;
    TDesignCallback Callback = TDesignCallback::None;
    bool HasDefault = false;
    long long Default = 0;
    bool GridColor = false;
};

// One line of an item list and the value the row takes when it is chosen.
struct TDesignItem {
    const char16_t* Text;
    int Value;
};

// The rows of a page, in order.
std::span<const TDesignRow> DesignPageRows(TDesignPage Page);
// The fixed lines of an item list (the paper list's are the ones used when
// no printer is installed).
std::span<const TDesignItem> DesignListItems(TDesignList List);

// The set of data types of a kind.
TDataTypes DesignKindTypes(TDesignKind Kind);

// The item lists built once for all pages (each row of a list gets the same
// string list object) with their item-value arrays.
class TDesignItemLists {
public:
    TDesignItemLists();
    TDesignItemLists(const TDesignItemLists&) = delete;
    TDesignItemLists& operator=(const TDesignItemLists&) = delete;

    TStringList* Items(TDesignList List) const;
    const Variant& Values(TDesignList List) const;
    // Replaces the paper list: the printer's paper names and their codes
    // (equal lengths; extra names are dropped).
    void SetPapers(const TStrings& Names, std::span<const int> Codes);

private:
    std::array<std::unique_ptr<TStringList>, kDesignListCount> FItems;
    std::array<Variant, kDesignListCount> FValues;
};

// Binds a callback slot to the designer's handler (an empty event for none).
using TDesignCallbackBinder = std::function<TNotifyEvent(TDesignCallback)>;

// Clears Inspector and appends the rows of Page in table order, in one update
// batch, then selects the first row.  GridColor is the design grid's colour
// for the rows that take it.
void FillDesignPage(TInspector& Inspector, TDesignPage Page, const TDesignItemLists& Lists,
                    const TDesignCallbackBinder& Bind = {}, TColor GridColor = clWhite);

}  // namespace kiv
