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

using Cv = TDesignConversion;
using Ap = TDesignApply;

// The common setter's entries: the grid's property of that name.
#define KIV_GRID_INT(key, setter, Prop)                                                                    \
    TDesignPageKey {                                                                                       \
        key, setter, Cv::Integer, Ap::Plain,                                                               \
            [](TfrmDesign& d, const Variant& v) { d.KivGrid1->Set##Prop(v.AsInteger()); },                 \
            [](const TfrmDesign& d) { return Variant(static_cast<int>(d.KivGrid1->Get##Prop())); }         \
    }
#define KIV_GRID_BOOL(key, setter, Prop)                                                                   \
    TDesignPageKey {                                                                                       \
        key, setter, Cv::Boolean, Ap::Plain,                                                               \
            [](TfrmDesign& d, const Variant& v) { d.KivGrid1->Set##Prop(v.AsBoolean()); },                 \
            [](const TfrmDesign& d) { return Variant(d.KivGrid1->Get##Prop()); }                           \
    }
#define KIV_GRID_DOUBLE(key, setter, Prop)                                                                 \
    TDesignPageKey {                                                                                       \
        key, setter, Cv::Double, Ap::Plain,                                                                \
            [](TfrmDesign& d, const Variant& v) { d.KivGrid1->Set##Prop(v.AsDouble()); },                  \
            [](const TfrmDesign& d) { return Variant(d.KivGrid1->Get##Prop()); }                           \
    }
// An enumeration stored by ordinal: a number outside First..Last is no
// member, and the grid keeps what it has.
#define KIV_GRID_ENUM(key, setter, Prop, Type, Last)                                                       \
    TDesignPageKey {                                                                                       \
        key, setter, Cv::Integer, Ap::Plain,                                                               \
            [](TfrmDesign& d, const Variant& v) {                                                          \
                const int n = v.AsInteger();                                                               \
                if (n >= 0 && n <= static_cast<int>(Last)) d.KivGrid1->Set##Prop(static_cast<Type>(n));    \
            },                                                                                             \
            [](const TfrmDesign& d) { return Variant(static_cast<int>(d.KivGrid1->Get##Prop())); }         \
    }

template <TKivGridOption Option>
void applyOption(TfrmDesign& d, const Variant& v) {
    TKivGridOptions options = d.KivGrid1->GetOptions();
    if (v.AsBoolean())
        options.Include(Option);
    else
        options.Exclude(Option);
    d.KivGrid1->SetOptions(options);
}

template <TKivGridOption Option>
Variant readOption(const TfrmDesign& d) {
    return Variant(d.KivGrid1->GetOptions().Contains(Option));
}

#define KIV_GRID_OPTION(key, setter, Option) \
    TDesignPageKey { key, setter, Cv::Boolean, Ap::Plain, applyOption<Option>, readOption<Option> }

const TDesignPageKey kGridKeys[] = {
    KIV_GRID_INT(u"leftmargin", "LeftMarginChange", LeftMargin),
    KIV_GRID_INT(u"topmargin", "TopMarginChange", TopMargin),
    KIV_GRID_INT(u"rightmargin", "RightMarginChange", RightMargin),
    KIV_GRID_INT(u"bottommargin", "BottomMarginChange", BottomMargin),
    KIV_GRID_INT(u"leftspace", "LeftSpaceChange", LeftSpace),
    KIV_GRID_INT(u"topspace", "TopSpaceChange", TopSpace),
    KIV_GRID_INT(u"rightspace", "RightSpaceChange", RightSpace),
    KIV_GRID_INT(u"bottomspace", "BottomSpaceChange", BottomSpace),
    KIV_GRID_INT(u"backcolor", "GridBackColorChange", BackColor),
    KIV_GRID_INT(u"color", "GridColorChange", Color),
    KIV_GRID_ENUM(u"borderstyle", "BorderStyleChange", BorderStyle, TBorderStyle, bsSingle),
    KIV_GRID_BOOL(u"ctl3d", "GridCtl3DChange", Ctl3D),
    KIV_GRID_INT(u"cursor", "GridCursorChange", Cursor),
    KIV_GRID_BOOL(u"showhint", "ShowHintChange", ShowHint),
    KIV_GRID_INT(u"fixcolcount", "FixColCountChange", FixColCount),
    KIV_GRID_INT(u"fixrowcount", "FixRowCountChange", FixRowCount),
    KIV_GRID_INT(u"linecolor", "LineColorChange", LineColor),
    KIV_GRID_INT(u"resizecolonrow", "ResizeColOnRowChange", ResizeColOnRow),
    KIV_GRID_INT(u"resizerowoncol", "ResizeRowOnColChange", ResizeRowOnCol),
    KIV_GRID_INT(u"shadowcolor", "ShadowColorChange", ShadowColor),
    KIV_GRID_INT(u"sortbeginrow", "SortBeginRowChange", SortBeginRow),
    KIV_GRID_INT(u"sortendrow", "SortEndRowChange", SortEndRow),
    KIV_GRID_INT(u"filterbeginrow", "FilterBeginRowChange", FilterBeginRow),
    KIV_GRID_INT(u"filterendrow", "FilterEndRowChange", FilterEndRow),
    KIV_GRID_ENUM(u"gridtype", "GridTypeChange", GridType, TGridType, gtGrid),
    KIV_GRID_INT(u"defaultrowheight", "DefaultRowHeightChange", DefaultRowHeight),
    KIV_GRID_INT(u"defaultcolwidth", "DefaultColWidthChange", DefaultColWidth),
    KIV_GRID_DOUBLE(u"rtflinespace", "RTFLineSpaceChange", RTFLineSpace),
    KIV_GRID_BOOL(u"showgroupfooter", "ShowGroupFooterChange", ShowGroupFooter),
    KIV_GRID_BOOL(u"showpagesline", "ShowPagesLineChange", ShowPagesLine),
    KIV_GRID_INT(u"footerrows", "FooterRowsChange", FooterRows),
    KIV_GRID_INT(u"titlerows", "TitleRowsChange", TitleRows),
    KIV_GRID_BOOL(u"autoshowblobfield", "AutoShowBlobFieldChange", AutoShowBlobField),
    KIV_GRID_BOOL(u"includehiddendata", "IncludeHiddenDataChange", IncludeHiddenData),
    {u"currencysymbol", "CurrencySymbolChange", Cv::String, Ap::Plain,
     [](TfrmDesign& d, const Variant& v) { d.KivGrid1->SetCurrencySymbol(v.AsString()); },
     [](const TfrmDesign& d) { return Variant(d.KivGrid1->GetCurrencySymbol()); }},
    KIV_GRID_INT(u"currencydecimalseparatorcolor", "CurrencyDecimalSeparatorColorChange", DecimalSeparatorColor),
    KIV_GRID_INT(u"currencythousandseparatorcolor", "CurrencyThousandSeparatorColorChange",
                 ThousandSeparatorColor),
    KIV_GRID_INT(u"currencyseparatorcolor", "CurrencySeparatorColorChange", CurrencySeparatorColor),
    KIV_GRID_INT(u"currencycellwidth", "CurrencyCellWidthChange", CurrencyCellWidth),
    KIV_GRID_INT(u"currencydigits", "CurrencyDigitsChange", CurrencyDigits),
    KIV_GRID_INT(u"titlecolor", "TitleColorChange", TitleColor),
    KIV_GRID_INT(u"titleheight", "TitleHeightChange", TitleHeight),
    KIV_GRID_INT(u"titlewidth", "TitleWidthChange", TitleWidth),
    KIV_GRID_INT(u"titlelinecolor", "TitleLineColorChange", TitleLineColor),
    KIV_GRID_BOOL(u"tilebackground", "TileBackGroundChange", TileBackGround),
    KIV_GRID_BOOL(u"lockbackground", "LockBackGroundChange", LockBackGround),
    KIV_GRID_INT(u"focuscolor", "FocusColorChange", FocusColor),
    KIV_GRID_BOOL(u"horzscrolltracking", "HorzScrollTrackingChange", HorzScrollTracking),
    KIV_GRID_BOOL(u"vertscrolltracking", "VertScrollTrackingChange", VertScrollTracking),
    KIV_GRID_ENUM(u"movedirenter", "MoveDirEnterChange", MoveDirEnter, TMoveDirectory, mdBottom),
    KIV_GRID_DOUBLE(u"phyleftmargin", "PhyLeftMarginChange", PhyLeftMargin),
    KIV_GRID_DOUBLE(u"phytopmargin", "PhyTopMarginChange", PhyTopMargin),
    KIV_GRID_DOUBLE(u"phyrightmargin", "PhyRightMarginChange", PhyRightMargin),
    KIV_GRID_DOUBLE(u"phybottommargin", "PhyBottomMarginChange", PhyBottomMargin),
    // Export of hidden columns and rows: the grid takes the edit like any
    // other flag of this page.
    KIV_GRID_BOOL(u"exporthiddencol", "ExportHiddenColChange", ExportHiddenCol),
    KIV_GRID_BOOL(u"exporthiddenrow", "ExportHiddenRowChange", ExportHiddenRow),
    {u"cols", "GridColsChange", Cv::Integer, Ap::OwnRule,
     [](TfrmDesign& d, const Variant& v) { d.GridColsChange(v); },
     [](const TfrmDesign& d) { return Variant(d.KivGrid1->GetCols()); }},
    {u"rows", "GridRowsChange", Cv::Integer, Ap::OwnRule,
     [](TfrmDesign& d, const Variant& v) { d.GridRowsChange(v); },
     [](const TfrmDesign& d) { return Variant(d.KivGrid1->GetRows()); }},
    {u"unittype", "UnitTypeChange", Cv::Integer, Ap::OwnRule,
     [](TfrmDesign& d, const Variant& v) { d.UnitTypeChange(v); },
     [](const TfrmDesign& d) { return Variant(static_cast<int>(d.KivGrid1->GetUnitType())); }},
    KIV_GRID_OPTION(u"kgoshadow", "ShowShadowChange", kgoShadow),
    KIV_GRID_OPTION(u"kgoalwaysshoweditor", "AlwaysShowEditorChange", kgoAlwaysShowEditor),
    KIV_GRID_OPTION(u"kgorowsizing", "RowSizingChange", kgoRowSizing),
    KIV_GRID_OPTION(u"kgocolsizing", "ColSizingChange", kgoColSizing),
    KIV_GRID_OPTION(u"kgohiddensizing", "HiddenSizingChange", kgoHiddenSizing),
    KIV_GRID_OPTION(u"kgomultiselect", "MultiSelectChange", kgoMultiSelect),
    KIV_GRID_OPTION(u"kgoshowcolindex", "ShowColIndexChange", kgoShowColIndex),
    KIV_GRID_OPTION(u"kgoshowexceltitle", "ShowExcelTitleChange", kgoShowExcelTitle),
    KIV_GRID_OPTION(u"kgoediting", "EditingChange", kgoEditing),
    KIV_GRID_OPTION(u"kgorowmoving", "RowMovingChange", kgoRowMoving),
    KIV_GRID_OPTION(u"kgocolmoving", "ColMovingChange", kgoColMoving),
    KIV_GRID_OPTION(u"kgosorting", "SortingChange", kgoSorting),
    KIV_GRID_OPTION(u"kgoshowfilter", "ShowFilterChange", kgoShowFilter),
    KIV_GRID_OPTION(u"kgorowselect", "RowSelectChange", kgoRowSelect),
    KIV_GRID_OPTION(u"kgocancopy", "CanCopyChange", kgoCanCopy),
    KIV_GRID_OPTION(u"kgocanpaste", "CanPasteChange", kgoCanPaste),
    KIV_GRID_OPTION(u"kgocanselectall", "CanSelectAllChange", kgoCanSelectAll),
    KIV_GRID_OPTION(u"kgocaninsert", "CanInsertChange", kgoCanInsert),
    KIV_GRID_OPTION(u"kgocanappend", "CanAppendChange", kgoCanAppend),
    KIV_GRID_OPTION(u"kgocandelete", "CanDeleteChange", kgoCanDelete),
    KIV_GRID_OPTION(u"kgoconfirmdelete", "ConfirmDeleteChange", kgoConfirmDelete),
    KIV_GRID_OPTION(u"kgocancut", "CanCutChange", kgoCanCut),
    KIV_GRID_OPTION(u"kgoautocalformula", "AutoCalFormulaChange", kgoAutoCalFormula),
    KIV_GRID_OPTION(u"kgoautoselectrow", "AutoSelectRowChange", kgoAutoSelectRow),
    KIV_GRID_OPTION(u"kgoautoselectcol", "AutoSelectColChange", kgoAutoSelectCol),
    KIV_GRID_OPTION(u"kgoselallonedit", "SelAllOnEditChange", kgoSelAllOnEdit),
    KIV_GRID_OPTION(u"kgoshowhintsymbol", "ShowHintSymbolChange", kgoShowHintSymbol),
    KIV_GRID_OPTION(u"kgoquickshowhint", "QuickShowHintChange", kgoQuickShowHint),
    KIV_GRID_OPTION(u"kgoshowsizeinfo", "ShowSizeInfoChange", kgoShowSizeInfo),
    KIV_GRID_OPTION(u"kgoautonextrowcol", "AutoNextRowColChange", kgoAutoNextRowCol),
    KIV_GRID_OPTION(u"kgoautomerge", "AutoMergeChange", kgoAutoMerge),
    KIV_GRID_OPTION(u"kgoalwaysshowbutton", "AlwaysShowButtonChange", kgoAlwaysShowButton),
};

#undef KIV_GRID_INT
#undef KIV_GRID_BOOL
#undef KIV_GRID_DOUBLE
#undef KIV_GRID_ENUM
#undef KIV_GRID_OPTION

// The refresh writes the physical margins and the unit first, then the flags
// of export, then everything else; the option rows last.
const char16_t* const kGridRefresh[] = {
    u"PhyLeftMargin", u"PhyTopMargin", u"PhyRightMargin", u"PhyBottomMargin", u"UnitType",
    u"ExportHiddenCol", u"ExportHiddenRow", u"AutoShowBlobField",
    u"LeftMargin", u"TopMargin", u"RightMargin", u"BottomMargin",
    u"LeftSpace", u"TopSpace", u"RightSpace", u"BottomSpace",
    u"DefaultRowHeight", u"DefaultColWidth", u"RTFLineSpace", u"ShowGroupFooter", u"ShowPagesLine",
    u"FooterRows", u"TitleRows", u"IncludeHiddenData", u"BackColor", u"BorderStyle", u"Color", u"Cols",
    u"Rows", u"Ctl3D", u"Cursor", u"FixColCount", u"FixRowCount", u"GridType", u"LineColor",
    u"ResizeColOnRow", u"ResizeRowOnCol", u"ShadowColor", u"ShowHint", u"SortBeginRow", u"SortEndRow",
    u"FilterBeginRow", u"FilterEndRow", u"CurrencySymbol", u"CurrencyDecimalSeparatorColor",
    u"CurrencyThousandSeparatorColor", u"CurrencyCellWidth", u"CurrencyDigits", u"TitleColor",
    u"TitleHeight", u"TitleWidth", u"CurrencySeparatorColor", u"TileBackGround", u"FocusColor",
    u"LockBackGround", u"HorzScrollTracking", u"VertScrollTracking", u"MoveDirEnter", u"TitleLineColor",
    u"kgoShadow", u"kgoAlwaysShowEditor", u"kgoRowSizing", u"kgoColSizing", u"kgoHiddenSizing",
    u"kgoMultiSelect", u"kgoShowColIndex", u"kgoShowExcelTitle", u"kgoEditing", u"kgoRowMoving",
    u"kgoColMoving", u"kgoSorting", u"kgoShowFilter", u"kgoRowSelect", u"kgoCanCopy", u"kgoCanPaste",
    u"kgoCanSelectAll", u"kgoCanInsert", u"kgoCanAppend", u"kgoCanDelete", u"kgoConfirmDelete",
    u"kgoCanCut", u"kgoAutoCalFormula", u"kgoAutoSelectRow", u"kgoAutoSelectCol", u"kgoSelAllOnEdit",
    u"kgoShowHintSymbol", u"kgoQuickShowHint", u"kgoShowSizeInfo", u"kgoAutoNextRowCol", u"kgoAutoMerge",
    u"kgoAlwaysShowButton",
};

}  // namespace

std::span<const TDesignPageKey> GridPageKeys() { return kGridKeys; }
std::span<const char16_t* const> GridRefreshNames() { return kGridRefresh; }

const TDesignPageKey* FindDesignKey(std::span<const TDesignPageKey> Keys, const WideString& Name) {
    const WideString key = LowerCase(Trim(Name));
    for (const TDesignPageKey& entry : Keys)
        if (key == entry.Key) return &entry;
    return nullptr;
}

Variant ConvertDesignValue(const Variant& Value, TDesignConversion Conversion) {
    switch (Conversion) {
        case TDesignConversion::Integer:
            return Variant(Value.AsInteger());
        case TDesignConversion::Boolean:
            return Variant(Value.AsBoolean());
        case TDesignConversion::Double:
            return Variant(Value.AsDouble());
        case TDesignConversion::String:
            return Variant(Value.AsString());
    }
    return Value;
}

// ---- Dispatch ----

void TfrmDesign::applyPageKey(TInspector* Inspector, std::span<const TDesignPageKey> Keys, int Index) {
    if (FUpdatingInspector || !Inspector) return;
    TProp* prop = Index >= 0 && Index < Inspector->GetCount()
                      ? dynamic_cast<TProp*>(Inspector->GetProps()->GetObject(Index))
                      : nullptr;
    if (!prop) return;
    const WideString name = Inspector->GetProps()->Get(Index);
    const TDesignPageKey* entry = FindDesignKey(Keys, name);
    // The value is converted before anything is marked: a text the row's kind
    // cannot take raises here, the inspector puts the old text back and the
    // design stays as it was, modified flag included.  A real row must hold
    // a real number too (the inspector reads an unreadable real as 0).
    Variant value = Inspector->GetPropValue(Index);
    if (prop->DataType.Contains(dtFloat)) value = Variant(static_cast<double>(StrToFloat(Trim(prop->Text))));
    if (entry) value = ConvertDesignValue(value, entry->Conversion);
    FModified = true;
    if (!entry) return;
    entry->Apply(*this, value);
    FModified = true;
    // The row shows what the target took: a value it refused or clamped does
    // not stay on show.
    if (Index < Inspector->GetCount() && SameText(Inspector->GetProps()->Get(Index), name)) {
        FUpdatingInspector = true;
        try {
            Inspector->SetPropValue(Index, entry->Read(*this));
        } catch (...) {
            FUpdatingInspector = false;
            throw;
        }
        FUpdatingInspector = false;
    }
}

void TfrmDesign::OnGridModify(int Index) {
    applyPageKey(FInspectorForm ? FInspectorForm->GridInspector : nullptr, GridPageKeys(), Index);
}

// ---- Own rules ----

void TfrmDesign::askAndSetCount(const Variant& Value, bool Columns) {
    if (FUpdatingInspector) return;
    const int answer = MessageBox(LoadResString(SClearContentTip), LoadResString(SErrorCaption),
                                  MB_YESNO | MB_ICONINFORMATION);
    if (answer == IDYES) {
        FUpdatingInspector = true;
        try {
            if (Columns)
                KivGrid1->SetCols(Value.AsInteger());
            else
                KivGrid1->SetRows(Value.AsInteger());
        } catch (...) {
            FUpdatingInspector = false;
            throw;
        }
        FUpdatingInspector = false;
        FModified = true;
        return;
    }
    // No: the row takes the grid's count back; the grid is not touched.
    if (TInspector* page = FInspectorForm ? FInspectorForm->GridInspector : nullptr) {
        const bool updating = FUpdatingInspector;
        FUpdatingInspector = true;
        page->SetPropValueByName(Columns ? u"Cols" : u"Rows",
                                 Variant(Columns ? KivGrid1->GetCols() : KivGrid1->GetRows()));
        FUpdatingInspector = updating;
    }
}

void TfrmDesign::GridColsChange(const Variant& Value) { askAndSetCount(Value, true); }

void TfrmDesign::GridRowsChange(const Variant& Value) { askAndSetCount(Value, false); }

void TfrmDesign::UnitTypeChange(const Variant& Value) {
    const int n = Value.AsInteger();
    if (n >= utPixel && n <= utInch) KivGrid1->SetUnitType(static_cast<TUnitType>(n));
    FModified = true;
    // The Cell and Column pages show physical sizes in the unit.
    KivGrid1AfterSelectCell(KivGrid1, KivGrid1->GetRealRow(), KivGrid1->GetRealCol());
    UpdateGridProperty();
}

// ---- Refresh ----

void TfrmDesign::writePageRows(TInspector* Inspector, std::span<const TDesignPageKey> Keys,
                               std::span<const char16_t* const> Names) {
    if (!Inspector) return;
    const bool updating = FUpdatingInspector;
    FUpdatingInspector = true;
    try {
        for (const char16_t* name : Names)
            if (const TDesignPageKey* entry = FindDesignKey(Keys, name))
                Inspector->SetPropValueByName(name, entry->Read(*this));
        Inspector->ItemsChanged();
    } catch (...) {
        FUpdatingInspector = updating;
        throw;
    }
    FUpdatingInspector = updating;
}

void TfrmDesign::UpdateGridProperty() {
    writePageRows(FInspectorForm ? FInspectorForm->GridInspector : nullptr, GridPageKeys(), GridRefreshNames());
}

// ---- Editors ----

void TfrmDesign::giveGridTheFocus() {
    if (KivGrid1->CanFocus()) KivGrid1->SetFocus();
    KivGrid1->Perform(CM_UIACTIVATE, 0, 0);
}

void TfrmDesign::editFont(TFont& Font) {
    if (FFontDialog) {
        FFontDialog->GetFont()->Assign(Font);
        if (FFontDialog->Execute()) {
            FModified = true;
            Font.Assign(*FFontDialog->GetFont());
        }
    }
    giveGridTheFocus();
}

void TfrmDesign::editPicture(TPicture& Picture) {
    auto editor = std::make_unique<TPictureEditor>(this);
    editor->SetPicture(&Picture);
    if (editor->Execute()) {
        FModified = true;
        Picture.Assign(editor->GetPicture());
    }
}

void TfrmDesign::SelGridFont(TObject*) { editFont(*KivGrid1->GetFont()); }
void TfrmDesign::SelBackGroundGraphic(TObject*) { editPicture(*KivGrid1->GetBackGround()); }
void TfrmDesign::SelScroll16Bitmap(TObject*) { editPicture(*KivGrid1->GetScroll16Bitmap()); }
void TfrmDesign::SelScroll18Bitmap(TObject*) { editPicture(*KivGrid1->GetScroll18Bitmap()); }

}  // namespace kiv
