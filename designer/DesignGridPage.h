// The tables behind the designer's Grid and Report pages and the compound
// rows of all four pages.
//
// Each page's dispatch table lists its keys (lower-case row names) in the
// order the dispatcher compares them, with the setter's name, the conversion
// of the committed value, the apply form and two functions: one writes the
// value into the design grid or the design print component, one reads the
// current value back.  The dispatcher (OnGridModify, OnReportModify) applies a
// row through the table and shows what the target holds afterwards; the
// refreshes (UpdateGridProperty, UpdateReportProperty) read through the same
// table, and so do the children of a compound row of these pages when it
// opens.
//
// The expand tables give, for each compound row of a page, its children in
// display order with their kinds, item lists and defaults; the children of
// the Cell and Column pages carry their own reader, those of the Grid and
// Report pages are read through the page's dispatch table by name.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "designer/DesignCatalogue.h"
#include "platform/core/Variant.h"

namespace kiv {

class TfrmDesign;
class TCellInfo;
class TKivColumn;

// How a committed value is converted before it reaches the setter.
enum class TDesignConversion : unsigned char { Integer, Boolean, Double, String };

// Plain: the common setter (convert, store, mark the design modified).
// OwnRule: a setter with steps of its own (asks first, or refreshes pages).
enum class TDesignApply : unsigned char { Plain, OwnRule };

struct TDesignPageKey {
    const char16_t* Key;  // the row's name, lower-case
    const char* Setter;   // the setter's name
    TDesignConversion Conversion;
    TDesignApply Form;
    // Writes Value (already converted) into the target.
    void (*Apply)(TfrmDesign& Form, const Variant& Value);
    // The target's current value, as the row shows it.
    Variant (*Read)(const TfrmDesign& Form);
};

// The dispatch tables, in dispatch order.
std::span<const TDesignPageKey> GridPageKeys();
std::span<const TDesignPageKey> ReportPageKeys();
// The row names the refreshes write, in the order they write them.
std::span<const char16_t* const> GridRefreshNames();
std::span<const char16_t* const> ReportRefreshNames();
// The entry whose key equals Name trimmed and lower-cased; nullptr for none.
const TDesignPageKey* FindDesignKey(std::span<const TDesignPageKey> Keys, const WideString& Name);
// Converts Value as the conversion says; raises EConvertError (or the
// variant's cast error) for a value that is no such thing.
Variant ConvertDesignValue(const Variant& Value, TDesignConversion Conversion);

// ---- Paper list ----

// The lines of the PageSize row and the paper code of each.
struct TPaperLines {
    std::vector<WideString> Names;
    std::vector<int> Codes;
};
// The printer's papers the list keeps at most; "[Custom]" follows them.
inline constexpr int kMaxPapers = 255;
// Asks the printer for a capability (DC_PAPERS, DC_PAPERNAMES) into Output,
// or for the count when Output is nullptr; answers the count, negative for
// an error.
using TDeviceCapsQuery = std::function<int(int Capability, void* Output)>;
// The printer's papers (at most kMaxPapers, each name up to its first NUL)
// and "[Custom]" with code 256.  The count is asked first and the tables
// sized from it; an error answer counts as no papers.
TPaperLines ReadPaperLines(const TDeviceCapsQuery& Query);

// ---- Compound rows ----

// What a Cell or Column page child reads its value from.
struct TExpandSource {
    TCellInfo* Cell = nullptr;
    TKivColumn* Column = nullptr;
};

// How a child's default is made.
enum class TExpandDefault : unsigned char {
    Number,     // Default as the kind's value
    PhyMargin,  // 30 pixels in the grid's unit (horizontal or vertical per Vertical)
};

struct TExpandChild {
    const char16_t* Name;     // the row's name
    const char16_t* Caption;  // nullptr: the name
    TDesignKind Kind;
    TDesignList List = TDesignList::None;
    long long Default = 0;
    TExpandDefault DefaultRule = TExpandDefault::Number;
    bool Vertical = false;  // PhyMargin defaults: a top or bottom margin
    // The editor of a font row.
    void (TfrmDesign::*Editor)(TObject* Sender) = nullptr;
    // Cell and Column pages: the value from the source; nullptr on the Grid
    // and Report pages, whose children read through the dispatch table.
    Variant (*Read)(const TExpandSource& Source) = nullptr;
};

struct TExpandGroup {
    TDesignPage Page;
    const char16_t* Parent;  // the compound row's name
    std::span<const TExpandChild> Children;
};

// Every compound row of the four pages.
std::span<const TExpandGroup> ExpandGroups();
// The group of Page whose parent equals Name trimmed and lower-cased.
const TExpandGroup* FindExpandGroup(TDesignPage Page, const WideString& Name);

}  // namespace kiv
