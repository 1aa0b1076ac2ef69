// The tables behind the designer's Grid and Report pages and the compound
// rows of all four pages.
//
// The Grid and Report pages' dispatch tables have the shape of every page's
// (DesignDispatch.h): the dispatchers (OnGridModify, OnReportModify) apply a
// row through them and then show what the target holds; the refreshes
// (UpdateGridProperty, UpdateReportProperty) read through the same tables,
// and so do the children of a compound row of these pages when it opens.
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
#include "designer/DesignDispatch.h"
#include "platform/core/Variant.h"

namespace kiv {

class TfrmDesign;
class TCellInfo;
class TKivColumn;
class TCustomKivGrid;
class TKivPrint;

// The Grid and Report pages each edit one object, so their plain rows apply
// in the FocusOnly form: the one target, nothing spread over a selection.

// The Grid page: its dispatch keys in the order the dispatcher compares them,
// and the order in which the refresh writes the rows.
std::span<const TDispatchRow<TCustomKivGrid>> GridPageDispatch();
std::span<const char16_t* const> GridPageRefreshOrder();
// The Report page, alike, on the design print component.
std::span<const TDispatchRow<TKivPrint>> ReportPageDispatch();
std::span<const char16_t* const> ReportPageRefreshOrder();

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
// The current printer's paper lines, read through ReadPaperLines; false, and
// Lines left empty, without a printer or when its device mode cannot be
// locked.
bool ReadPrinterPaperLines(TPaperLines& Lines);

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
