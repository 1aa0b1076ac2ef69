// Compound rows of the designer's inspector: the children each of the 20
// compound rows opens into, and the handler that inserts them below their
// parent (filled from the object the page edits) or removes them again.
//
//   ---- Cell and Column children ----   each with its reader
//   ---- Grid and Report children ----   read through the page's table
//   ---- The groups ----                 ExpandGroups, FindExpandGroup
//   ---- Expand and collapse ----        OnClickSetsPropEvent
#include <memory>

#include "controls/InspForm.h"
#include "designer/DesignGridPage.h"
#include "designer/KivDesign.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

using K = TDesignKind;
using L = TDesignList;

// ---- Cell and Column children ----

#define KIV_CELL_CHILD(Name, Kind, Default, Getter)                                             \
    TExpandChild {                                                                              \
        u"    " #Name, nullptr, Kind, L::None, Default, TExpandDefault::Number, false, nullptr, \
            [](const TExpandSource& s) { return Variant(s.Cell->Getter()); }                    \
    }
// KIV_CELL_CHILD builds one cell child whose reader calls the named getter on the source's Cell
// and wraps the result in a Variant. KIV_CELL_SIDES expands to four of them in bottom, left,
// right, top order, so Frame gives BottomFrame read by GetBottomFrame, then LeftFrame, RightFrame
// and TopFrame. Every name carries four leading spaces, which indent the child under its parent;
// they are trimmed off again before values are set by name.
#define KIV_CELL_SIDES(Suffix, Kind, Default)                           \
    KIV_CELL_CHILD(Bottom##Suffix, Kind, Default, GetBottom##Suffix),   \
        KIV_CELL_CHILD(Left##Suffix, Kind, Default, GetLeft##Suffix),   \
        KIV_CELL_CHILD(Right##Suffix, Kind, Default, GetRight##Suffix), \
        KIV_CELL_CHILD(Top##Suffix, Kind, Default, GetTop##Suffix)
// One margin of a cell or a column (Member), read as a number.
#define KIV_MARGIN(Member, Name, Default)                                                             \
    TExpandChild {                                                                                    \
        u"    " #Name, nullptr, K::Integer, L::None, Default, TExpandDefault::Number, false, nullptr, \
            [](const TExpandSource& s) { return Variant(static_cast<int>(s.Member->Get##Name())); }   \
    }
// The four margins of one kind in display order: bottom, left, right, top.
#define KIV_MARGINS(Member, Kind, B, Lf, R, T)                                   \
    KIV_MARGIN(Member, Kind##BMargin, B), KIV_MARGIN(Member, Kind##LMargin, Lf), \
        KIV_MARGIN(Member, Kind##RMargin, R), KIV_MARGIN(Member, Kind##TMargin, T)

// Defaults differ per table: a frame side starts off (0) and a frame colour at 0, while a frame
// width starts at 1 and a line side starts on (1). numberValue turns these numbers into the row's
// Boolean, colour or integer variant when the group expands.
const TExpandChild kCellFrame[] = {KIV_CELL_SIDES(Frame, K::Boolean, 0)};
const TExpandChild kCellFrameColor[] = {KIV_CELL_SIDES(FrameColor, K::Color, 0)};
const TExpandChild kCellFrameWidth[] = {KIV_CELL_SIDES(FrameWidth, K::Integer, 1)};
const TExpandChild kCellLine[] = {KIV_CELL_SIDES(Line, K::Boolean, 1)};
// Margin defaults are listed bottom, left, right, top: graphic margins 2, 4, 4, 2 and text margins
// 2, 3, 4, 2, the same for a cell and a column. Cell tables read through the source's Cell and
// column tables through its Column, so the column's GraphicBMargin row calls
// Column->GetGraphicBMargin() and casts it to int.
const TExpandChild kCellGraphicMargin[] = {KIV_MARGINS(Cell, Graphic, 2, 4, 4, 2)};
const TExpandChild kCellTextMargin[] = {KIV_MARGINS(Cell, Text, 2, 3, 4, 2)};
const TExpandChild kColumnGraphicMargin[] = {KIV_MARGINS(Column, Graphic, 2, 4, 4, 2)};
const TExpandChild kColumnTextMargin[] = {KIV_MARGINS(Column, Text, 2, 3, 4, 2)};

// A frame style side is an Enum row filled from the PenStyle item list. Its reader casts the
// cell's style to int, the same form numberValue gives the Enum default of 0.
#define KIV_FRAME_STYLE(Side)                                                                        \
    TExpandChild {                                                                                   \
        u"    " #Side "FrameStyle", nullptr, K::Enum, L::PenStyle, 0, TExpandDefault::Number, false, \
            nullptr, [](const TExpandSource& s) {                                                    \
                return Variant(static_cast<int>(s.Cell->Get##Side##FrameStyle()));                   \
            }                                                                                        \
    }
const TExpandChild kCellFrameStyle[] = {KIV_FRAME_STYLE(Bottom), KIV_FRAME_STYLE(Left),
                                        KIV_FRAME_STYLE(Right), KIV_FRAME_STYLE(Top)};

// The Title children read through the column's title object. Alignment offers the HorAlignment
// list with taCenter as default, Caption starts as an empty string and Color defaults to
// clBtnFace. Font has an editor member instead of a reader, so the expand handler gives it a click
// handler and never sets a value into it.
const TExpandChild kColumnTitle[] = {
    {u"    Alignment", nullptr, K::Enum, L::HorAlignment, taCenter, TExpandDefault::Number, false, nullptr,
     [](const TExpandSource& s) { return Variant(static_cast<int>(s.Column->GetTitle()->GetAlignment())); }},
    {u"    Caption", nullptr, K::String, L::None, 0, TExpandDefault::Number, false, nullptr,
     [](const TExpandSource& s) { return Variant(s.Column->GetTitle()->GetCaption()); }},
    {u"    Color", nullptr, K::Color, L::None, clBtnFace, TExpandDefault::Number, false, nullptr,
     [](const TExpandSource& s) { return Variant(static_cast<int>(s.Column->GetTitle()->GetColor())); }},
    // The font is not filled: the row shows its class text and opens the editor.
    {u"    Font", nullptr, K::Editor, L::None, 0, TExpandDefault::Number, false,
     &TfrmDesign::SelColumnTitleFont},
};

#undef KIV_CELL_CHILD
#undef KIV_CELL_SIDES
#undef KIV_MARGIN
#undef KIV_MARGINS
#undef KIV_FRAME_STYLE

// ---- Grid and Report children ----

constexpr TExpandChild gridChild(const char16_t* Name, TDesignKind Kind, long long Default) {
    // Grid children have no reader: their values come from the Grid page's dispatch table, looked
    // up by the key made from the trimmed row name. The fields after Default keep the aggregate's
    // own defaults.
    return {Name, nullptr, Kind, L::None, Default};
}
// A physical margin is a Float row whose default is worked out when the group expands, from the
// grid's unit. Vertical picks the Y conversion: true for bottom and top, false for left and right.
constexpr TExpandChild phyMargin(const char16_t* Name, bool Vertical) {
    return {Name, nullptr, K::Float, L::None, 0, TExpandDefault::PhyMargin, Vertical};
}
// An option row; its default is whether a new grid has the option.
constexpr TExpandChild option(const char16_t* Name, TKivGridOption Option) {
    // Being constexpr, this needs KivGridStartOptions.Contains to work in constant evaluation. An
    // option in the start set gives 1, shown as a ticked Boolean; any other gives 0.
    return gridChild(Name, K::Boolean, KivGridStartOptions.Contains(Option) ? 1 : 0);
}

// Margin and Space rows are integers with 30 and 10 on every side, in the bottom, left, right, top
// order of the cell tables.
const TExpandChild kGridMargin[] = {
    gridChild(u"    BottomMargin", K::Integer, 30), gridChild(u"    LeftMargin", K::Integer, 30),
    gridChild(u"    RightMargin", K::Integer, 30), gridChild(u"    TopMargin", K::Integer, 30)};
const TExpandChild kGridPhyMargin[] = {
    phyMargin(u"    PhyBottomMargin", true), phyMargin(u"    PhyLeftMargin", false),
    phyMargin(u"    PhyRightMargin", false), phyMargin(u"    PhyTopMargin", true)};
const TExpandChild kGridSpace[] = {
    gridChild(u"    BottomSpace", K::Integer, 10), gridChild(u"    LeftSpace", K::Integer, 10),
    gridChild(u"    RightSpace", K::Integer, 10), gridChild(u"    TopSpace", K::Integer, 10)};
// Alphabetical order.
const TExpandChild kGridOptions[] = {
    option(u"    kgoAlwaysShowButton", kgoAlwaysShowButton),
    option(u"    kgoAlwaysShowEditor", kgoAlwaysShowEditor),
    option(u"    kgoAutoCalFormula", kgoAutoCalFormula),
    option(u"    kgoAutoMerge", kgoAutoMerge),
    option(u"    kgoAutoNextRowCol", kgoAutoNextRowCol),
    option(u"    kgoAutoSelectCol", kgoAutoSelectCol),
    option(u"    kgoAutoSelectRow", kgoAutoSelectRow),
    option(u"    kgoCanAppend", kgoCanAppend),
    option(u"    kgoCanCopy", kgoCanCopy),
    option(u"    kgoCanCut", kgoCanCut),
    option(u"    kgoCanDelete", kgoCanDelete),
    option(u"    kgoCanInsert", kgoCanInsert),
    option(u"    kgoCanPaste", kgoCanPaste),
    option(u"    kgoCanSelectAll", kgoCanSelectAll),
    option(u"    kgoColMoving", kgoColMoving),
    option(u"    kgoColSizing", kgoColSizing),
    option(u"    kgoConfirmDelete", kgoConfirmDelete),
    option(u"    kgoEditing", kgoEditing),
    option(u"    kgoHiddenSizing", kgoHiddenSizing),
    option(u"    kgoMultiSelect", kgoMultiSelect),
    option(u"    kgoQuickShowHint", kgoQuickShowHint),
    option(u"    kgoRowMoving", kgoRowMoving),
    option(u"    kgoRowSelect", kgoRowSelect),
    option(u"    kgoRowSizing", kgoRowSizing),
    option(u"    kgoSelAllOnEdit", kgoSelAllOnEdit),
    option(u"    kgoShadow", kgoShadow),
    option(u"    kgoShowColIndex", kgoShowColIndex),
    option(u"    kgoShowExcelTitle", kgoShowExcelTitle),
    option(u"    kgoShowFilter", kgoShowFilter),
    option(u"    kgoShowHintSymbol", kgoShowHintSymbol),
    option(u"    kgoShowSizeInfo", kgoShowSizeInfo),
    option(u"    kgoSorting", kgoSorting),
};

// A Report child: named band + "_" + member, captioned by the member.
constexpr TExpandChild band(const char16_t* Name, const char16_t* Caption, TDesignKind Kind,
                            long long Default = 0, TDesignList List = L::None) {
    // Name is the key the row carries and the one the Report dispatch table is searched with, such
    // as Footer_Color; Caption is what the row displays. The parameters take Default before List,
    // while the aggregate takes List before Default, so the two are swapped when the row is built.
    return {Name, Caption, Kind, List, Default};
}
// The name stays the indented Font with no caption, so font rows of different bands share one
// name; only the editor member differs between them.
constexpr TExpandChild bandFont(const char16_t* Name, void (TfrmDesign::*Editor)(TObject*)) {
    return {Name, nullptr, K::Editor, L::None, 0, TExpandDefault::Number, false, Editor};
}

// KIV_FOOTER_BAND expands to five children for one band: Color defaulting to clWhite, Font with
// the band's editor, then LeftText, MiddleText and RightText as empty strings. Each key joins the
// band name, an underscore and the member, as in Summary_LeftText.
#define KIV_FOOTER_BAND(Band, Editor)                                                         \
    band(u"" #Band "_Color", u"    Color", K::Color, clWhite), bandFont(u"    Font", Editor), \
        band(u"" #Band "_LeftText", u"    LeftText", K::String),                              \
        band(u"" #Band "_MiddleText", u"    MiddleText", K::String),                          \
        band(u"" #Band "_RightText", u"    RightText", K::String)

const TExpandChild kReportFooter[] = {KIV_FOOTER_BAND(Footer, &TfrmDesign::SelFooterFont)};
const TExpandChild kReportPageFooter[] = {KIV_FOOTER_BAND(PageFooter, &TfrmDesign::SelPageFooterFont)};
const TExpandChild kReportSummary[] = {KIV_FOOTER_BAND(Summary, &TfrmDesign::SelSummaryFont)};
#undef KIV_FOOTER_BAND

// The page header has two font rows, DetailFont and Font, each opening its own editor. Align
// offers the HorAlignment list with taCenter as default.
const TExpandChild kReportPageHeader[] = {
    band(u"PageHeader_Align", u"    Align", K::Enum, taCenter, L::HorAlignment),
    band(u"PageHeader_Color", u"    Color", K::Color, clWhite),
    bandFont(u"    DetailFont", &TfrmDesign::SelPageHeaderDetailFont),
    bandFont(u"    Font", &TfrmDesign::SelPageHeaderFont),
    band(u"PageHeader_LeftText", u"    LeftText", K::String),
    band(u"PageHeader_MiddleText", u"    MiddleText", K::String),
    band(u"PageHeader_RightText", u"    RightText", K::String),
    band(u"PageHeader_Text", u"    Text", K::String),
};
// Page margins default to 15 on every side.
const TExpandChild kReportPageMargins[] = {
    band(u"PageMargins_Bottom", u"    Bottom", K::Integer, 15),
    band(u"PageMargins_Left", u"    Left", K::Integer, 15),
    band(u"PageMargins_Right", u"    Right", K::Integer, 15),
    band(u"PageMargins_Top", u"    Top", K::Integer, 15),
};
const TExpandChild kReportTitle[] = {
    band(u"ReportTitle_Align", u"    Align", K::Enum, taCenter, L::HorAlignment),
    band(u"ReportTitle_Color", u"    Color", K::Color, clWhite),
    bandFont(u"    Font", &TfrmDesign::SelReportTitleFont),
    band(u"ReportTitle_Text", u"    Text", K::String),
};

// ---- The groups ----

using P = TDesignPage;
// Each group pairs an inspector page with the parent row's name and its children. The Children
// span takes its size from the array, so expanding inserts and collapsing removes exactly that
// many rows. A parent name may repeat across pages, such as GraphicMargin on Cell and Column,
// because FindExpandGroup matches the page as well.
const TExpandGroup kExpandGroups[] = {
    {P::Cell, u"Frame", kCellFrame},
    {P::Cell, u"FrameColor", kCellFrameColor},
    {P::Cell, u"FrameStyle", kCellFrameStyle},
    {P::Cell, u"FrameWidth", kCellFrameWidth},
    {P::Cell, u"GraphicMargin", kCellGraphicMargin},
    {P::Cell, u"Line", kCellLine},
    {P::Cell, u"TextMargin", kCellTextMargin},
    {P::Column, u"GraphicMargin", kColumnGraphicMargin},
    {P::Column, u"TextMargin", kColumnTextMargin},
    {P::Column, u"Title", kColumnTitle},
    {P::Grid, u"Margin", kGridMargin},
    {P::Grid, u"PhyMargin", kGridPhyMargin},
    {P::Grid, u"Options", kGridOptions},
    {P::Grid, u"Space", kGridSpace},
    {P::Report, u"Footer", kReportFooter},
    {P::Report, u"PageFooter", kReportPageFooter},
    {P::Report, u"Summary", kReportSummary},
    {P::Report, u"PageHeader", kReportPageHeader},
    {P::Report, u"PageMargins", kReportPageMargins},
    {P::Report, u"ReportTitle", kReportTitle},
};

// A child's value as its kind's variant.
Variant numberValue(TDesignKind Kind, long long Number) {
    // Only String, StringEditor and Editor ignore Number: string rows start empty, and an editor
    // row shows the fixed text (TFont). Integer, Color, Enum and any other kind become an int, so
    // a stored default such as clWhite is narrowed from long long to int.
    switch (Kind) {
        case K::Boolean:
            return Variant(Number != 0);
        case K::Float:
            return Variant(static_cast<double>(Number));
        case K::String:
        case K::StringEditor:
            return Variant(WideString());
        case K::Editor:
            return Variant(WideString(u"(TFont)"));
        default:
            return Variant(static_cast<int>(Number));
    }
}

}  // namespace

// Hands out the whole table in declaration order, for callers that walk every group.
std::span<const TExpandGroup> ExpandGroups() { return kExpandGroups; }

// The asked-for name is trimmed and lower-cased, while the stored parent is only lower-cased, so "
// frame " on the Cell page finds Frame. The first group matching both page and name wins; null
// means the row is not a compound one.
const TExpandGroup* FindExpandGroup(TDesignPage Page, const WideString& Name) {
    const WideString key = LowerCase(Trim(Name));
    for (const TExpandGroup& group : kExpandGroups)
        if (group.Page == Page && key == LowerCase(group.Parent)) return &group;
    return nullptr;
}

// ---- Expand and collapse ----

void TfrmDesign::OnClickSetsPropEvent(TObject* Sender, int Index, const WideString& Name, TSetsState& State) {
    // Sender must be one of the four page inspectors. With no inspector window, no sender or any
    // other sender nothing changes, and State keeps its value.
    if (!FInspectorForm || !Sender) return;
    TInspector* inspector = nullptr;
    TDesignPage page = TDesignPage::Cell;
    const std::pair<TInspector*, TDesignPage> pages[] = {
        {FInspectorForm->CellInspector, TDesignPage::Cell},
        {FInspectorForm->ColumnInspector, TDesignPage::Column},
        {FInspectorForm->GridInspector, TDesignPage::Grid},
        {FInspectorForm->ReportInspector, TDesignPage::Report}};
    // Pages are compared by pointer, so a page whose inspector is null can never match.
    for (const auto& [candidate, which] : pages)
        if (candidate && candidate == Sender) {
            inspector = candidate;
            page = which;
        }
    if (!inspector) return;

    // The source of the children's values.  A Cell page position without a
    // cell object reads a scratch cell with the column's defaults, so no
    // cell is made in the grid.
    TExpandSource source;
    // scratch owns the temporary cell until the handler returns, so source.Cell stays valid
    // through the reading loop further down.
    std::unique_ptr<TCellInfo> scratch;
    bool hasSource = true;
    // Row and column are checked against the grid before any cell or column is fetched. A position
    // of -1, or one at or past the grid's count, leaves the Cell and Column children at their
    // defaults.
    const int row = KivGrid1->GetRealRow(), col = KivGrid1->GetRealCol();
    if (page == TDesignPage::Cell || page == TDesignPage::Column) {
        hasSource = row >= 0 && col >= 0 && row < KivGrid1->GetRows() && col < KivGrid1->GetCols();
        if (hasSource && page == TDesignPage::Cell) {
            // When PeekCell finds a cell at the position, the grid's selected cell is read;
            // otherwise a scratch cell for that row and column is built and read instead.
            if (KivGrid1->PeekCell(row, col)) {
                source.Cell = KivGrid1->GetSelCell();
            } else {
                scratch = std::make_unique<TCellInfo>(KivGrid1, row, col);
                source.Cell = scratch.get();
            }
            hasSource = source.Cell != nullptr;
        } else if (hasSource) {
            // The Column page reads the column object at the current column.
            source.Column = KivGrid1->GetColumns(col);
            hasSource = source.Column != nullptr;
        }
    } else if (page == TDesignPage::Report) {
        // The Grid page keeps hasSource true because it reads the grid itself; the Report page
        // needs the design print component.
        hasSource = FDesignPrint != nullptr;
    }

    // The update bracket is closed on both ways out: the catch ends it and rethrows, and the last
    // statement ends it on the normal path.
    inspector->BeginUpdate();
    try {
        const TExpandGroup* group = FindExpandGroup(page, Name);
        // ssClose means the parent is collapsed, so this click expands it and anything else
        // collapses it. A name without a group does nothing and leaves State alone.
        if (group && State == ssClose) {
            // Inserted at Index + 1 from the last child up, so that they
            // stand in table order below the parent.
            for (auto it = group->Children.rbegin(); it != group->Children.rend(); ++it) {
                // For children A, B, C: C goes in at Index + 1, then B pushes it to Index + 2,
                // then A pushes both down, leaving A, B, C.
                const TExpandChild& child = *it;
                const bool listed = child.List != TDesignList::None;
                // The first value is the default; the reading loop below overwrites it when a
                // source exists.
                Variant value = numberValue(child.Kind, child.Default);
                // A physical margin defaults to 30 pixels in the grid's unit: 30.0 in pixels,
                // otherwise the grid's millimetre or inch conversion of 30 pixels along Y for
                // bottom and top and along X for left and right. Any other unit keeps the 0.0 from
                // numberValue.
                if (child.DefaultRule == TExpandDefault::PhyMargin) {
                    switch (KivGrid1->GetUnitType()) {
                        case utPixel:
                            value = Variant(30.0);
                            break;
                        case utMillimeter:
                            value =
                                Variant(child.Vertical ? KivGrid1->PixelToYmm(30) : KivGrid1->PixelToXmm(30));
                            break;
                        case utInch:
                            value = Variant(child.Vertical ? KivGrid1->PixelToYInch(30)
                                                           : KivGrid1->PixelToXInch(30));
                            break;
                    }
                }
                TNotifyEvent click;
                // Only editor rows get a click handler; it calls the table's member function on
                // this form.
                if (child.Editor) click = [this, editor = child.Editor](TObject* S) { (this->*editor)(S); };
                // An editor row shows (TFont) while its default is an empty string.
                const Variant def = child.Kind == K::Editor ? Variant(WideString()) : value;
                // Rows with a list get that list's texts and values from FItemLists; others get
                // null. The text shown is Caption when set, otherwise the indented name.
                inspector->InsertProperty(Index + 1, child.Name, value, DesignKindTypes(child.Kind),
                                          listed ? FItemLists->Items(child.List) : nullptr,
                                          listed ? FItemLists->Values(child.List) : Variant::FromNull(),
                                          std::move(click), def, ssOpen,
                                          child.Caption ? WideString(child.Caption) : WideString(child.Name));
            }
            // Values are set only after every row exists, by name and in table order; without a
            // source the rows keep their defaults.
            if (hasSource) {
                for (const TExpandChild& child : group->Children) {
                    // The inspector trims the rows' names, not the one asked for.
                    const WideString name = Trim(child.Name);
                    // The dispatch key is built from the trimmed name, never from the indented
                    // one.
                    const WideString key = DispatchKey(name);
                    // A reader wins. Otherwise the page's dispatch row for the key supplies the
                    // getter, and a missing row or getter leaves the default. Cell and Column
                    // children without a reader, such as the title Font, are never set.
                    if (child.Read) {
                        inspector->SetPropValueByName(name, child.Read(source));
                    } else if (page == TDesignPage::Grid) {
                        if (const auto* row = FindDispatchRow(GridPageDispatch(), key); row && row->Get)
                            inspector->SetPropValueByName(name, row->Get(*KivGrid1));
                    } else if (page == TDesignPage::Report) {
                        if (const auto* row = FindDispatchRow(ReportPageDispatch(), key); row && row->Get)
                            inspector->SetPropValueByName(name, row->Get(*FDesignPrint));
                    }
                }
            }
            // The parent now counts as expanded, so the next click collapses it.
            State = ssOpen;
        } else if (group) {
            // Each removal shifts the next child up to Index + 1, so removing at the same index as
            // many times as the group has children clears the rows that expanding inserted, as
            // long as they still sit right below the parent.
            for (std::size_t i = 0; i < group->Children.size(); ++i) inspector->RemoveItem(Index + 1);
            State = ssClose;
        }
    } catch (...) {
        inspector->EndUpdate();
        throw;
    }
    inspector->EndUpdate();
}

}  // namespace kiv
