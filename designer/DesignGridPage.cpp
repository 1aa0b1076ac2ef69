// The Grid page of the designer's inspector: its dispatch table, the
// dispatcher shared with the Report page, the setters with steps of their own
// (Cols, Rows, UnitType), the refresh and the four editor rows.
//
//   ---- Grid page table ----   the keys in dispatch order, the refresh order
//   ---- Dispatch ----          OnGridModify -> applyPageKey -> the entry
//   ---- Own rules ----         GridColsChange, GridRowsChange, UnitTypeChange
//   ---- Refresh ----           UpdateGridProperty
//   ---- Editors ----           SelGridFont, the three picture rows
#include "designer/DesignGridPage.h"

#include <algorithm>
#include <memory>

#include "controls/InspForm.h"
#include "controls/KivDialogs.h"
#include "controls/KivPictureEditor.h"
#include "designer/KivDesign.h"
#include "model/Messages.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Messages.h"

namespace kiv {

// ---- Grid page table ----

namespace {

using Cv = TDispatchConversion;
using Ap = TApplyForm;
using TGridRow = TDispatchRow<TCustomKivGrid>;

// The common setter's rows: the grid's property of that name.  The setter the
// row stands for is named after the property (LeftMarginChange) and appears
// beside the row where its name differs.
#define KIV_GRID_INT(key, Prop) KIV_DISPATCH_INT(TCustomKivGrid, key, Prop, int, FocusOnly)
#define KIV_GRID_BOOL(key, Prop) KIV_DISPATCH_BOOL(TCustomKivGrid, key, Prop, FocusOnly)
// A real row reads its Variant as a double and reads back through a cast to double, so a getter of
// any numeric type still fills the row with a real value.
#define KIV_GRID_REAL(key, Prop)                                                                \
    TGridRow {                                                                                  \
        key, Cv::Real, Ap::FocusOnly,                                                           \
            [](TCustomKivGrid& g, const Variant& v) { g.Set##Prop(v.AsDouble()); },             \
            [](const TCustomKivGrid& g) { return Variant(static_cast<double>(g.Get##Prop())); } \
    }
// An enumeration stored by ordinal: a number outside 0..Last names no member,
// and the grid keeps what it has.
#define KIV_GRID_ENUM(key, Prop, Type, Last)                                                  \
    TGridRow {                                                                                \
        key, Cv::Integer, Ap::FocusOnly,                                                      \
            [](TCustomKivGrid& g, const Variant& v) {                                         \
                const int n = v.AsInteger();                                                  \
                if (n >= 0 && n <= static_cast<int>(Last)) g.Set##Prop(static_cast<Type>(n)); \
            },                                                                                \
            [](const TCustomKivGrid& g) { return Variant(static_cast<int>(g.Get##Prop())); }  \
    }
// A setter with steps of its own on the form; the row still reads the grid.
#define KIV_GRID_OWN(key, Getter, Own)                                                         \
    TGridRow {                                                                                 \
        key, Cv::Integer, Ap::OwnRule, nullptr,                                                \
            [](const TCustomKivGrid& g) { return Variant(static_cast<int>(g.Getter())); }, Own \
    }

// An option row sets or clears exactly its own member of Options.
template <TKivGridOption Option>
void setOption(TCustomKivGrid& g, const Variant& v) {
    // The whole Options set is read, one member is changed and the whole set is written back, so
    // every other option keeps its state: with {kgoShadow, kgoEditing} on and the kgoediting row
    // set to false, the grid gets {kgoShadow}.
    TKivGridOptions options = g.GetOptions();
    // True puts the option in and false takes it out, whatever the set held before, so repeating
    // the same edit gives the same set.
    if (v.AsBoolean())
        options.Include(Option);
    else
        options.Exclude(Option);
    g.SetOptions(options);
}

// Reads one option as a boolean Variant, which matches the Cv::Boolean conversion the option rows
// declare.
template <TKivGridOption Option>
Variant getOption(const TCustomKivGrid& g) {
    return Variant(g.GetOptions().Contains(Option));
}

// Each option gets its own instance of the two templates, so the row holds plain functions with
// nothing captured, just as the lambda rows do.
#define KIV_GRID_OPTION(key, Option) \
    TGridRow { key, Cv::Boolean, Ap::FocusOnly, setOption<Option>, getOption<Option> }

// One row per page property: its key, how the page's value is converted, how it is applied, and
// the setter and getter on the grid. OwnRule rows have no setter and name a member of the form
// instead. The header calls this order the dispatch order; the refresh uses kGridPageRefresh.
const TGridRow kGridPageRows[] = {
    KIV_GRID_INT(u"leftmargin", LeftMargin),
    KIV_GRID_INT(u"topmargin", TopMargin),
    KIV_GRID_INT(u"rightmargin", RightMargin),
    KIV_GRID_INT(u"bottommargin", BottomMargin),
    KIV_GRID_INT(u"leftspace", LeftSpace),
    KIV_GRID_INT(u"topspace", TopSpace),
    KIV_GRID_INT(u"rightspace", RightSpace),
    KIV_GRID_INT(u"bottomspace", BottomSpace),
    KIV_GRID_INT(u"backcolor", BackColor),  // GridBackColorChange
    KIV_GRID_INT(u"color", Color),          // GridColorChange
    KIV_GRID_ENUM(u"borderstyle", BorderStyle, TBorderStyle, bsSingle),
    KIV_GRID_BOOL(u"ctl3d", Ctl3D),   // GridCtl3DChange
    KIV_GRID_INT(u"cursor", Cursor),  // GridCursorChange
    KIV_GRID_BOOL(u"showhint", ShowHint),
    KIV_GRID_INT(u"fixcolcount", FixColCount),
    KIV_GRID_INT(u"fixrowcount", FixRowCount),
    KIV_GRID_INT(u"linecolor", LineColor),
    KIV_GRID_INT(u"resizecolonrow", ResizeColOnRow),
    KIV_GRID_INT(u"resizerowoncol", ResizeRowOnCol),
    KIV_GRID_INT(u"shadowcolor", ShadowColor),
    KIV_GRID_INT(u"sortbeginrow", SortBeginRow),
    KIV_GRID_INT(u"sortendrow", SortEndRow),
    KIV_GRID_INT(u"filterbeginrow", FilterBeginRow),
    KIV_GRID_INT(u"filterendrow", FilterEndRow),
    KIV_GRID_ENUM(u"gridtype", GridType, TGridType, gtGrid),
    KIV_GRID_INT(u"defaultrowheight", DefaultRowHeight),
    KIV_GRID_INT(u"defaultcolwidth", DefaultColWidth),
    KIV_GRID_REAL(u"rtflinespace", RTFLineSpace),
    KIV_GRID_BOOL(u"showgroupfooter", ShowGroupFooter),
    KIV_GRID_BOOL(u"showpagesline", ShowPagesLine),
    KIV_GRID_INT(u"footerrows", FooterRows),
    KIV_GRID_INT(u"titlerows", TitleRows),
    KIV_GRID_BOOL(u"autoshowblobfield", AutoShowBlobField),
    KIV_GRID_BOOL(u"includehiddendata", IncludeHiddenData),
    {u"currencysymbol", Cv::Text, Ap::FocusOnly,
     [](TCustomKivGrid& g, const Variant& v) { g.SetCurrencySymbol(v.AsString()); },
     [](const TCustomKivGrid& g) { return Variant(g.GetCurrencySymbol()); }},
    KIV_GRID_INT(u"currencydecimalseparatorcolor",
                 DecimalSeparatorColor),  // CurrencyDecimalSeparatorColorChange
    KIV_GRID_INT(u"currencythousandseparatorcolor",
                 ThousandSeparatorColor),  // CurrencyThousandSeparatorColorChange
    KIV_GRID_INT(u"currencyseparatorcolor", CurrencySeparatorColor),
    KIV_GRID_INT(u"currencycellwidth", CurrencyCellWidth),
    KIV_GRID_INT(u"currencydigits", CurrencyDigits),
    KIV_GRID_INT(u"titlecolor", TitleColor),
    KIV_GRID_INT(u"titleheight", TitleHeight),
    KIV_GRID_INT(u"titlewidth", TitleWidth),
    KIV_GRID_INT(u"titlelinecolor", TitleLineColor),
    KIV_GRID_BOOL(u"tilebackground", TileBackGround),
    KIV_GRID_BOOL(u"lockbackground", LockBackGround),
    KIV_GRID_INT(u"focuscolor", FocusColor),
    KIV_GRID_BOOL(u"horzscrolltracking", HorzScrollTracking),
    KIV_GRID_BOOL(u"vertscrolltracking", VertScrollTracking),
    KIV_GRID_ENUM(u"movedirenter", MoveDirEnter, TMoveDirectory, mdBottom),
    KIV_GRID_REAL(u"phyleftmargin", PhyLeftMargin),
    KIV_GRID_REAL(u"phytopmargin", PhyTopMargin),
    KIV_GRID_REAL(u"phyrightmargin", PhyRightMargin),
    KIV_GRID_REAL(u"phybottommargin", PhyBottomMargin),
    // Export of hidden columns and rows: the grid takes the edit like any
    // other flag of this page.
    KIV_GRID_BOOL(u"exporthiddencol", ExportHiddenCol),
    KIV_GRID_BOOL(u"exporthiddenrow", ExportHiddenRow),
    KIV_GRID_OWN(u"cols", GetCols, &TfrmDesign::GridColsChange),
    KIV_GRID_OWN(u"rows", GetRows, &TfrmDesign::GridRowsChange),
    KIV_GRID_OWN(u"unittype", GetUnitType, &TfrmDesign::UnitTypeChange),
    KIV_GRID_OPTION(u"kgoshadow", kgoShadow),                      // ShowShadowChange
    KIV_GRID_OPTION(u"kgoalwaysshoweditor", kgoAlwaysShowEditor),  // AlwaysShowEditorChange
    KIV_GRID_OPTION(u"kgorowsizing", kgoRowSizing),                // RowSizingChange
    KIV_GRID_OPTION(u"kgocolsizing", kgoColSizing),                // ColSizingChange
    KIV_GRID_OPTION(u"kgohiddensizing", kgoHiddenSizing),          // HiddenSizingChange
    KIV_GRID_OPTION(u"kgomultiselect", kgoMultiSelect),            // MultiSelectChange
    KIV_GRID_OPTION(u"kgoshowcolindex", kgoShowColIndex),          // ShowColIndexChange
    KIV_GRID_OPTION(u"kgoshowexceltitle", kgoShowExcelTitle),      // ShowExcelTitleChange
    KIV_GRID_OPTION(u"kgoediting", kgoEditing),                    // EditingChange
    KIV_GRID_OPTION(u"kgorowmoving", kgoRowMoving),                // RowMovingChange
    KIV_GRID_OPTION(u"kgocolmoving", kgoColMoving),                // ColMovingChange
    KIV_GRID_OPTION(u"kgosorting", kgoSorting),                    // SortingChange
    KIV_GRID_OPTION(u"kgoshowfilter", kgoShowFilter),              // ShowFilterChange
    KIV_GRID_OPTION(u"kgorowselect", kgoRowSelect),                // RowSelectChange
    KIV_GRID_OPTION(u"kgocancopy", kgoCanCopy),                    // CanCopyChange
    KIV_GRID_OPTION(u"kgocanpaste", kgoCanPaste),                  // CanPasteChange
    KIV_GRID_OPTION(u"kgocanselectall", kgoCanSelectAll),          // CanSelectAllChange
    KIV_GRID_OPTION(u"kgocaninsert", kgoCanInsert),                // CanInsertChange
    KIV_GRID_OPTION(u"kgocanappend", kgoCanAppend),                // CanAppendChange
    KIV_GRID_OPTION(u"kgocandelete", kgoCanDelete),                // CanDeleteChange
    KIV_GRID_OPTION(u"kgoconfirmdelete", kgoConfirmDelete),        // ConfirmDeleteChange
    KIV_GRID_OPTION(u"kgocancut", kgoCanCut),                      // CanCutChange
    KIV_GRID_OPTION(u"kgoautocalformula", kgoAutoCalFormula),      // AutoCalFormulaChange
    KIV_GRID_OPTION(u"kgoautoselectrow", kgoAutoSelectRow),        // AutoSelectRowChange
    KIV_GRID_OPTION(u"kgoautoselectcol", kgoAutoSelectCol),        // AutoSelectColChange
    KIV_GRID_OPTION(u"kgoselallonedit", kgoSelAllOnEdit),          // SelAllOnEditChange
    KIV_GRID_OPTION(u"kgoshowhintsymbol", kgoShowHintSymbol),      // ShowHintSymbolChange
    KIV_GRID_OPTION(u"kgoquickshowhint", kgoQuickShowHint),        // QuickShowHintChange
    KIV_GRID_OPTION(u"kgoshowsizeinfo", kgoShowSizeInfo),          // ShowSizeInfoChange
    KIV_GRID_OPTION(u"kgoautonextrowcol", kgoAutoNextRowCol),      // AutoNextRowColChange
    KIV_GRID_OPTION(u"kgoautomerge", kgoAutoMerge),                // AutoMergeChange
    KIV_GRID_OPTION(u"kgoalwaysshowbutton", kgoAlwaysShowButton),  // AlwaysShowButtonChange
};

#undef KIV_GRID_INT
#undef KIV_GRID_BOOL
#undef KIV_GRID_REAL
#undef KIV_GRID_ENUM
#undef KIV_GRID_OWN
#undef KIV_GRID_OPTION

// The refresh writes the physical margins and the unit first, then the flags
// of export, then everything else; the option rows last.
const char16_t* const kGridPageRefresh[] = {
    u"phyleftmargin",
    u"phytopmargin",
    u"phyrightmargin",
    u"phybottommargin",
    u"unittype",
    u"exporthiddencol",
    u"exporthiddenrow",
    u"autoshowblobfield",
    u"leftmargin",
    u"topmargin",
    u"rightmargin",
    u"bottommargin",
    u"leftspace",
    u"topspace",
    u"rightspace",
    u"bottomspace",
    u"defaultrowheight",
    u"defaultcolwidth",
    u"rtflinespace",
    u"showgroupfooter",
    u"showpagesline",
    u"footerrows",
    u"titlerows",
    u"includehiddendata",
    u"backcolor",
    u"borderstyle",
    u"color",
    u"cols",
    u"rows",
    u"ctl3d",
    u"cursor",
    u"fixcolcount",
    u"fixrowcount",
    u"gridtype",
    u"linecolor",
    u"resizecolonrow",
    u"resizerowoncol",
    u"shadowcolor",
    u"showhint",
    u"sortbeginrow",
    u"sortendrow",
    u"filterbeginrow",
    u"filterendrow",
    u"currencysymbol",
    u"currencydecimalseparatorcolor",
    u"currencythousandseparatorcolor",
    u"currencycellwidth",
    u"currencydigits",
    u"titlecolor",
    u"titleheight",
    u"titlewidth",
    u"currencyseparatorcolor",
    u"tilebackground",
    u"focuscolor",
    u"lockbackground",
    u"horzscrolltracking",
    u"vertscrolltracking",
    u"movedirenter",
    u"titlelinecolor",
    u"kgoshadow",
    u"kgoalwaysshoweditor",
    u"kgorowsizing",
    u"kgocolsizing",
    u"kgohiddensizing",
    u"kgomultiselect",
    u"kgoshowcolindex",
    u"kgoshowexceltitle",
    u"kgoediting",
    u"kgorowmoving",
    u"kgocolmoving",
    u"kgosorting",
    u"kgoshowfilter",
    u"kgorowselect",
    u"kgocancopy",
    u"kgocanpaste",
    u"kgocanselectall",
    u"kgocaninsert",
    u"kgocanappend",
    u"kgocandelete",
    u"kgoconfirmdelete",
    u"kgocancut",
    u"kgoautocalformula",
    u"kgoautoselectrow",
    u"kgoautoselectcol",
    u"kgoselallonedit",
    u"kgoshowhintsymbol",
    u"kgoquickshowhint",
    u"kgoshowsizeinfo",
    u"kgoautonextrowcol",
    u"kgoautomerge",
    u"kgoalwaysshowbutton",
};

}  // namespace

// Both spans view namespace-scope arrays that live as long as the program, so a caller may keep
// them.
std::span<const TDispatchRow<TCustomKivGrid>> GridPageDispatch() { return kGridPageRows; }
std::span<const char16_t* const> GridPageRefreshOrder() { return kGridPageRefresh; }

// ---- Dispatch ----

template <class Target>
void TfrmDesign::dispatchPageRow(TInspector* Page, int Index, std::span<const TDispatchRow<Target>> Table,
                                 Target* Item) {
    // While FUpdatingInspector is set the pages are being written by the form itself, so the
    // change events that raises are ignored rather than applied back. With no page or no target
    // there is nothing to apply.
    if (FUpdatingInspector || !Page || !Item) return;
    // The commit pairs the edited property with its table row and the converted value; a property
    // with no row gives a null Row.
    const TDispatchCommit<Target> commit = ReadDispatchCommit(*Page, Index, Table);
    // Set before the row check, so any edit on the page marks the design modified, even one on a
    // property the table does not know.
    FModified = true;
    const TDispatchRow<Target>* row = commit.Row;
    if (!row) return;
    // OwnRule rows (cols, rows, unittype) go to the form's member, which may ask the user or
    // rewrite pages; every other row calls its setter on the target.
    if (row->Form == TApplyForm::OwnRule)
        (this->*row->Own)(commit.Value);
    else
        row->Set(*Item, commit.Value);
    // Set again after the setter, so the flag stands whatever the setter did along the way.
    FModified = true;
    // The row shows what the target took, so a value it refused or clamped
    // does not stay on show.  The setter may have rebuilt the page.
    if (!row->Get || Index >= Page->GetCount() || DispatchKey(Page->GetProps()->Get(Index)) != row->Key)
        return;
    // The row is written from the target's getter: an enum ordinal of 7 for borderstyle, which
    // KIV_GRID_ENUM refused, shows the grid's kept value again. The key check above skips this
    // when the setter rebuilt the page and Index now names another property or none.
    writingPages([&] { Page->SetPropValue(Index, row->Get(*Item)); });
}

// Rewrites every row listed in Order from the target, then tells the page its items changed once,
// after all of them.
template <class Target>
void TfrmDesign::writePageRows(TInspector* Page, std::span<const TDispatchRow<Target>> Table,
                               std::span<const char16_t* const> Order, const Target* Item) {
    if (!Page || !Item) return;
    writingPages([&] {
        WriteDispatchRows(*Page, Table, Order, *Item);
        Page->ItemsChanged();
    });
}

// Explicit instantiations for the print target: the templates are defined in this file, so the
// Report page's calls with TKivPrint link against these. The TCustomKivGrid versions come from
// OnGridModify and UpdateGridProperty below.
template void TfrmDesign::dispatchPageRow(TInspector*, int, std::span<const TDispatchRow<TKivPrint>>,
                                          TKivPrint*);
template void TfrmDesign::writePageRows(TInspector*, std::span<const TDispatchRow<TKivPrint>>,
                                        std::span<const char16_t* const>, const TKivPrint*);

// Null while no inspector form exists; both dispatchers return at once on a null page.
TInspector* TfrmDesign::gridPage() const { return FInspectorForm ? FInspectorForm->GridInspector : nullptr; }

// Index is the position, on the Grid page, of the property just edited.
void TfrmDesign::OnGridModify(int Index) {
    dispatchPageRow<TCustomKivGrid>(gridPage(), Index, GridPageDispatch(), KivGrid1);
}

// ---- Own rules ----

void TfrmDesign::askAndSetCount(const Variant& Value, bool Columns) {
    // The same guard dispatchPageRow keeps, here for direct calls: a count written by a refresh
    // must not bring up the question.
    if (FUpdatingInspector) return;
    // A new count is applied only after the user answers the question from the resource strings;
    // any answer other than Yes counts as No.
    const int answer = MessageBox(LoadResString(SClearContentTip), LoadResString(SErrorCaption),
                                  MB_YESNO | MB_ICONINFORMATION);
    if (answer == IDYES) {
        // The count is set inside writingPages, as the other writes the form makes while pages are
        // open.
        writingPages([&] {
            if (Columns)
                KivGrid1->SetCols(Value.AsInteger());
            else
                KivGrid1->SetRows(Value.AsInteger());
        });
        FModified = true;
        return;
    }
    // No: the row takes the grid's count back; the grid is not touched.
    if (TInspector* page = gridPage()) {
        // On No the page row goes back to the grid's count: with 10 columns and 20 typed, the Cols
        // row shows 10 again and the grid keeps its 10.
        writingPages([&] {
            page->SetPropValueByName(Columns ? u"Cols" : u"Rows",
                                     Variant(Columns ? KivGrid1->GetCols() : KivGrid1->GetRows()));
        });
    }
}

void TfrmDesign::GridColsChange(const Variant& Value) { askAndSetCount(Value, true); }

void TfrmDesign::GridRowsChange(const Variant& Value) { askAndSetCount(Value, false); }

void TfrmDesign::UnitTypeChange(const Variant& Value) {
    // An ordinal outside utPixel..utInch leaves the unit as it was, but the design is still marked
    // and the pages are still refreshed.
    const int n = Value.AsInteger();
    if (n >= utPixel && n <= utInch) KivGrid1->SetUnitType(static_cast<TUnitType>(n));
    FModified = true;
    // The Cell and Column pages show physical sizes in the unit.
    KivGrid1AfterSelectCell(KivGrid1, KivGrid1->GetRealRow(), KivGrid1->GetRealCol());
    // The whole Grid page is rewritten, so the physical margins listed first in the refresh order
    // show their values in the new unit.
    UpdateGridProperty();
}

// ---- Refresh ----

void TfrmDesign::UpdateGridProperty() {
    // A full refresh in kGridPageRefresh order, not table order; with no inspector form it does
    // nothing.
    writePageRows<TCustomKivGrid>(gridPage(), GridPageDispatch(), GridPageRefreshOrder(), KivGrid1);
}

// ---- Editors ----

void TfrmDesign::editFont(TFont& Font) {
    // Without a font dialog nothing is edited, but the focus still goes back to the design grid.
    if (FFontDialog) {
        // The dialog opens on a copy of the current font; Font takes the dialog's font back only
        // when Execute returns true, and only then is the design marked.
        FFontDialog->GetFont()->Assign(Font);
        if (FFontDialog->Execute()) {
            FModified = true;
            Font.Assign(*FFontDialog->GetFont());
        }
    }
    focusDesignGrid();
}

void TfrmDesign::editPicture(TPicture& Picture) {
    // The editor lives until this function returns; it works on the picture it was given, and
    // Picture is assigned from its result only when Execute returns true.
    auto editor = std::make_unique<TPictureEditor>(this);
    editor->SetPicture(&Picture);
    if (editor->Execute()) {
        FModified = true;
        Picture.Assign(editor->GetPicture());
    }
}

// Each editor row passes the grid's own font or picture object by reference, so an accepted edit
// changes the grid in place and nothing has to be written back.
void TfrmDesign::SelGridFont(TObject*) { editFont(*KivGrid1->GetFont()); }
void TfrmDesign::SelBackGroundGraphic(TObject*) { editPicture(*KivGrid1->GetBackGround()); }
void TfrmDesign::SelScroll16Bitmap(TObject*) { editPicture(*KivGrid1->GetScroll16Bitmap()); }
void TfrmDesign::SelScroll18Bitmap(TObject*) { editPicture(*KivGrid1->GetScroll18Bitmap()); }

}  // namespace kiv
