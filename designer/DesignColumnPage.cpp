// The Column page of the designer's inspector: its dispatch table, the
// dispatcher OnColumnModify, the column form of the apply rule, the setters
// with rules of their own (field name, name, title caption, footer formula,
// check values, password character), the five row editors and what the
// refresh after selection writes into the page (writeColumnPage).
//
// A column setter also rewrites the existing cells of its column, so the
// batched form runs inside one update batch of the design grid.
#include <memory>

#include "controls/InspForm.h"
#include "controls/KivDialogs.h"
#include "controls/KivMaskDialog.h"
#include "controls/KivPictureEditor.h"
#include "controls/KivSmallDialogs.h"
#include "designer/DesignDispatch.h"
#include "designer/KivDesign.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Mask.h"
#include "platform/data/DB.h"
#include "platform/windows/Dialogs.h"

namespace kiv {

// ---- The Column page's dispatch table ----

namespace {

using TColumnRow = TDispatchRow<TKivColumn>;

// These macros bind the shared dispatch macros to TKivColumn for the table below, and are
// undefined right after it.
#define KIV_COLUMN_INT(Key, Prop, Type, Form) KIV_DISPATCH_INT(TKivColumn, Key, Prop, Type, Form)
#define KIV_COLUMN_BOOL(Key, Prop, Form) KIV_DISPATCH_BOOL(TKivColumn, Key, Prop, Form)
#define KIV_COLUMN_TEXT(Key, Prop, Form) KIV_DISPATCH_TEXT(TKivColumn, Key, Prop, Form)

// Row keys match the Cell page where the property is shared, but the apply forms differ. The
// "alignment", "caption" and "color" rows write the column's title, not the column. Five rows use
// OwnRule and are handled by the setters further down: fieldname, formulatype, valuechecked,
// valueunchecked and passwordchar.
const TColumnRow kColumnPageRows[] = {
    KIV_COLUMN_INT(u"horalignment", Alignment, TAlignment, Batched),
    KIV_COLUMN_BOOL(u"autoheight", AutoHeight, Batched),
    KIV_COLUMN_INT(u"backcolor", BackColor, TColor, Batched),
    KIV_COLUMN_INT(u"biascolor", BiasColor, TColor, Batched),
    KIV_COLUMN_INT(u"biasdirection", BiasDirection, TBiasDirection, Batched),
    KIV_COLUMN_INT(u"digits", Digits, int, Batched),
    KIV_COLUMN_INT(u"celltype", CellType, TCellType, Batched),
    KIV_COLUMN_BOOL(u"fixcell", FixCell, Batched),
    KIV_COLUMN_INT(u"graphichoralign", GraphicHorAlignment, TAlignment, Batched),
    KIV_COLUMN_INT(u"graphicveralign", GraphicVerAlignment, TVerAlignment, Batched),
    KIV_COLUMN_INT(u"graphiclmargin", GraphicLMargin, Word, Batched),
    KIV_COLUMN_INT(u"graphictmargin", GraphicTMargin, Word, Batched),
    KIV_COLUMN_INT(u"graphicrmargin", GraphicRMargin, Word, Batched),
    KIV_COLUMN_INT(u"graphicbmargin", GraphicBMargin, Word, Batched),
    KIV_COLUMN_INT(u"textlmargin", TextLMargin, Word, Batched),
    KIV_COLUMN_INT(u"texttmargin", TextTMargin, Word, Batched),
    KIV_COLUMN_INT(u"textrmargin", TextRMargin, Word, Batched),
    KIV_COLUMN_INT(u"textbmargin", TextBMargin, Word, Batched),
    KIV_COLUMN_TEXT(u"mask", Mask, Batched),
    KIV_COLUMN_INT(u"maxlength", MaxLength, int, Batched),
    TColumnRow{u"passwordchar", TDispatchConversion::PasswordChar, TApplyForm::OwnRule,
               [](TKivColumn& c, const Variant& v) { c.SetPasswordChar(static_cast<char>(v.AsInteger())); },
               [](const TKivColumn& c) { return Variant(PasswordCharText(c.GetPasswordChar())); },
               &TfrmDesign::ColumnPasswordCharChange},
    KIV_COLUMN_BOOL(u"readonly", ReadOnly, Batched),
    KIV_COLUMN_BOOL(u"thousandsept", ThousandSeparators, Batched),
    KIV_COLUMN_BOOL(u"wordwrap", WordWrap, Batched),
    KIV_COLUMN_INT(u"valuetype", ValueType, TValueType, Batched),
    KIV_COLUMN_BOOL(u"directinput", DirectInput, Batched),
    KIV_COLUMN_BOOL(u"tilegraphic", TileGraphic, Batched),
    KIV_COLUMN_BOOL(u"stretch", Stretch, Batched),
    KIV_COLUMN_BOOL(u"stretchfine", StretchFine, Batched),
    KIV_COLUMN_BOOL(u"verticaltext", VerticalText, Batched),
    KIV_COLUMN_INT(u"biasstyle", BiasStyle, TPenStyle, Batched),
    KIV_COLUMN_INT(u"biaswidth", BiasWidth, int, Batched),
    KIV_COLUMN_INT(u"transparentcolor", TransparentColor, TColor, Batched),
    KIV_COLUMN_INT(u"veralignment", VerAlignment, TVerAlignment, Batched),
    KIV_COLUMN_BOOL(u"transparent", Transparent, Batched),
    KIV_COLUMN_INT(u"comboitemheight", ComboItemHeight, int, Batched),
    KIV_COLUMN_INT(u"imageindex", ImageIndex, int, Batched),
    KIV_COLUMN_INT(u"cursor", Cursor, TCursor, Batched),
    KIV_COLUMN_TEXT(u"hint", Hint, Batched),
    TColumnRow{u"increment", TDispatchConversion::Real, TApplyForm::Batched,
               [](TKivColumn& c, const Variant& v) { c.SetIncrement(v.AsExtended()); },
               [](const TKivColumn& c) { return Variant(c.GetIncrement()); }},
    KIV_COLUMN_INT(u"brushstyle", BrushStyle, TBrushStyle, Batched),
    // The title's alignment, caption and colour.
    TColumnRow{u"alignment", TDispatchConversion::Integer, TApplyForm::Batched,
               [](TKivColumn& c, const Variant& v) {
                   // The inspector hands the choice over as an integer, which is cast back to the
                   // enum. The getter below casts it to int the same way.
                   c.GetTitle()->SetAlignment(static_cast<TAlignment>(v.AsInteger()));
               },
               [](const TKivColumn& c) { return Variant(static_cast<int>(c.GetTitle()->GetAlignment())); }},
    TColumnRow{u"caption", TDispatchConversion::Text, TApplyForm::Batched,
               [](TKivColumn& c, const Variant& v) { c.GetTitle()->SetCaption(v.StringValue()); },
               [](const TKivColumn& c) { return Variant(c.GetTitle()->GetCaption()); }},
    TColumnRow{
        u"color", TDispatchConversion::Integer, TApplyForm::Batched,
        [](TKivColumn& c, const Variant& v) { c.GetTitle()->SetColor(static_cast<TColor>(v.AsInteger())); },
        [](const TKivColumn& c) { return Variant(static_cast<int>(c.GetTitle()->GetColor())); }},
    KIV_COLUMN_INT(u"width", Width, int, Batched),
    KIV_COLUMN_BOOL(u"visible", Visible, Batched),
    TColumnRow{u"fieldname", TDispatchConversion::Text, TApplyForm::OwnRule,
               [](TKivColumn& c, const Variant& v) { c.SetFieldName(v.StringValue()); },
               [](const TKivColumn& c) { return Variant(c.GetFieldName()); }, &TfrmDesign::FieldNameChange},
    TColumnRow{
        u"formulatype", TDispatchConversion::Integer, TApplyForm::OwnRule,
        [](TKivColumn& c, const Variant& v) { c.SetFormulaType(static_cast<TFormulaType>(v.AsInteger())); },
        [](const TKivColumn& c) { return Variant(static_cast<int>(c.GetFormulaType())); },
        &TfrmDesign::FormulaTypeChange},
    TColumnRow{u"valuechecked", TDispatchConversion::Text, TApplyForm::OwnRule,
               [](TKivColumn& c, const Variant& v) { c.SetValueChecked(v.StringValue()); },
               [](const TKivColumn& c) { return Variant(c.GetValueChecked()); },
               &TfrmDesign::ColumnValueCheckChange},
    TColumnRow{u"valueunchecked", TDispatchConversion::Text, TApplyForm::OwnRule,
               [](TKivColumn& c, const Variant& v) { c.SetValueUnChecked(v.StringValue()); },
               [](const TKivColumn& c) { return Variant(c.GetValueUnChecked()); },
               &TfrmDesign::ColumnValueUnCheckChange},
    KIV_COLUMN_BOOL(u"trimzero", TrimZero, Batched),
    KIV_COLUMN_TEXT(u"tag", Tag, Unbatched),
    // Names are unique in the grid.
    KIV_COLUMN_TEXT(u"name", Name, FocusOnly),
    KIV_COLUMN_INT(u"fontangle", FontAngle, int, Batched),
    KIV_COLUMN_BOOL(u"shrinktofit", ShrinkToFit, Batched),
    KIV_COLUMN_BOOL(u"printable", Printable, Unbatched),
    KIV_COLUMN_BOOL(u"printcurrencyline", PrintCurrencyLine, Unbatched),
    KIV_COLUMN_INT(u"verticaltextspace", VerticalTextSpace, int, Batched),
    TColumnRow{u"phywidth", TDispatchConversion::Real, TApplyForm::Batched,
               [](TKivColumn& c, const Variant& v) { c.SetPhyWidth(v.AsDouble()); },
               [](const TKivColumn& c) { return Variant(c.GetPhyWidth()); }},
    KIV_COLUMN_BOOL(u"showcurrencyline", ShowCurrencyLine, Unbatched),
    KIV_COLUMN_INT(u"dropdowncount", DropDownCount, int, Unbatched),
    KIV_COLUMN_INT(u"charcase", CharCase, TEditCharCase, Unbatched),
};

#undef KIV_COLUMN_INT
#undef KIV_COLUMN_BOOL
#undef KIV_COLUMN_TEXT

// The order in which writeColumnPage writes the rows. The title rows come after "phywidth", and
// "name" comes near the end.
const char16_t* const kColumnPageRefresh[] = {
    u"horalignment",
    u"readonly",
    u"backcolor",
    u"fixcell",
    u"wordwrap",
    u"mask",
    u"autoheight",
    u"celltype",
    u"graphichoralign",
    u"graphicveralign",
    u"graphiclmargin",
    u"graphictmargin",
    u"graphicrmargin",
    u"graphicbmargin",
    u"textlmargin",
    u"texttmargin",
    u"textrmargin",
    u"textbmargin",
    u"biascolor",
    u"thousandsept",
    u"valuetype",
    u"digits",
    u"passwordchar",
    u"maxlength",
    u"directinput",
    u"tilegraphic",
    u"stretch",
    u"stretchfine",
    u"verticaltext",
    u"biasdirection",
    u"biasstyle",
    u"biaswidth",
    u"transparentcolor",
    u"transparent",
    u"veralignment",
    u"comboitemheight",
    u"imageindex",
    u"cursor",
    u"hint",
    u"increment",
    u"brushstyle",
    u"visible",
    u"width",
    u"phywidth",
    u"alignment",
    u"caption",
    u"color",
    u"fieldname",
    u"formulatype",
    u"valuechecked",
    u"valueunchecked",
    u"trimzero",
    u"tag",
    u"name",
    u"fontangle",
    u"shrinktofit",
    u"printable",
    u"printcurrencyline",
    u"verticaltextspace",
    u"showcurrencyline",
    u"dropdowncount",
    u"charcase",
};

// Dereferences the lookup result directly. The only keys passed here are "caption", "formulatype",
// "valuechecked" and "valueunchecked", and all four are in kColumnPageRows.
const TColumnRow& columnRow(std::u16string_view Key) {
    return *FindDispatchRow(std::span<const TColumnRow>(kColumnPageRows), Key);
}

}  // namespace

// Whole-table span used by ReadDispatchCommit and WriteDispatchRows for the Column page.
std::span<const TDispatchRow<TKivColumn>> ColumnPageDispatch() { return kColumnPageRows; }
std::span<const char16_t* const> ColumnPageRefreshOrder() { return kColumnPageRefresh; }

// ---- The column form of the apply rule ----

void TfrmDesign::applyToColumns(bool Batched, const std::function<void(TKivColumn&)>& Set) {
    // Only the selection's column bounds are used; its rows play no part in which columns are set.
    TKivGrid* grid = KivGrid1;
    TKivColumn* focus = focusColumn();
    // With no area, the focus column is set alone and no update batch is opened.
    if (grid->GetSelectionArea().FirstRow == -1) {
        if (focus) Set(*focus);
        return;
    }
    // Only the Batched form opens a batch. Unbatched rows change each column with no batch around
    // them.
    if (Batched) grid->BeginUpdate();
    try {
        if (focus) Set(*focus);
        const TGridRegion area = grid->GetSelectionArea();
        // Example: an area over columns 3..5 with the focus in column 4 gives four Set calls (4,
        // then 3, 4 and 5) inside one batch when Batched is true.
        for (int c = area.FirstCol; c <= area.LastCol; ++c)
            if (TKivColumn* column = grid->GetColumns(c)) Set(*column);
    } catch (...) {
        // Ends the batch only if this call opened one, then rethrows.
        if (Batched) grid->EndUpdate();
        throw;
    }
    if (Batched) grid->EndUpdate();
}

// ---- The dispatcher ----

void TfrmDesign::OnColumnModify(int Index) {
    // Same re-entry guard as OnModify: rows the refresh writes are not applied back.
    if (FUpdatingInspector) return;
    // The Column page also needs a focus cell, since the focus column is the one under it.
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectAColumn), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    TInspector* page = columnPage();
    if (!page) return;
    // Unlike OnModify, no FCellModifying flag is held around this read and apply.
    const TDispatchCommit<TKivColumn> commit = ReadDispatchCommit(*page, Index, ColumnPageDispatch());
    // The design is marked modified before the row check, so a commit with no matching row still
    // sets the flag.
    SetModifiedTrue();
    const TColumnRow* row = commit.Row;
    if (!row) return;
    const Variant& value = commit.Value;
    auto set = [row, &value](TKivColumn& c) { row->Set(c, value); };
    switch (row->Form) {
        case TApplyForm::Batched:
            applyToColumns(true, set);
            break;
        case TApplyForm::Unbatched:
            applyToColumns(false, set);
            break;
        case TApplyForm::FocusOnly:
            // Names go to the focus column only. The page row is not rewritten from the column
            // afterwards.
            if (TKivColumn* focus = focusColumn()) row->Set(*focus, value);
            break;
        case TApplyForm::OwnRule:
            (this->*row->Own)(value);
            break;
    }
}

// ---- Setters with rules of their own ----

void TfrmDesign::ColumnPasswordCharChange(const Variant& Value) {
    // An empty entry becomes "#0", both in the page row and in the text parsed below.
    WideString text = Value.AsString();
    if (text.empty()) {
        if (TInspector* page = columnPage()) page->SetPropValueByName(u"PasswordChar", u"#0");
        text = u"#0";
    }
    char ch = 0;
    // A text that PasswordCharFromText rejects leaves every column unchanged.
    if (!PasswordCharFromText(text, ch)) return;
    // The parsed char is captured by value and set on the focus column and the area's columns in
    // one batch.
    applyToColumns(true, [ch](TKivColumn& c) { c.SetPasswordChar(ch); });
}

// Sets the name on the focus column only; with no focus cell, nothing changes.
void TfrmDesign::ColumnNameChange(const Variant& Value) {
    if (!focusOnCell()) return;
    if (TKivColumn* focus = focusColumn()) focus->SetName(Value.AsString());
}

// Goes through the caption row's setter, so the value lands in the title exactly as a typed
// caption would, over the focus column and the area's columns.
void TfrmDesign::ColumnTitleCaptionChange(const Variant& Value) {
    const Variant text(Value.AsString());
    const auto set = columnRow(u"caption").Set;
    applyToColumns(true, [set, &text](TKivColumn& c) { set(c, text); });
}

// One value is used three times: it becomes the focus column's field name and name, and then the
// title caption of the focus column and the area's columns.
void TfrmDesign::FieldNameChange(const Variant& Value) {
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectAColumn), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    if (TKivColumn* focus = focusColumn()) focus->SetFieldName(Value.AsString());
    ColumnNameChange(Value);
    ColumnTitleCaptionChange(Value);
}

// The three setters below check the focus again: they are also reached
// from outside the dispatcher.
void TfrmDesign::FormulaTypeChange(const Variant& Value) {
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectAColumn), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    // The value is turned into an integer first, the form the formulatype row's setter expects.
    const Variant type(Value.AsInteger());
    const auto set = columnRow(u"formulatype").Set;
    applyToColumns(true, [set, &type](TKivColumn& c) { set(c, type); });
}

void TfrmDesign::ColumnValueCheckChange(const Variant& Value) {
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectAColumn), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    const Variant text(Value.AsString());
    const auto set = columnRow(u"valuechecked").Set;
    applyToColumns(true, [set, &text](TKivColumn& c) { set(c, text); });
    // Marks the design modified after the apply. When reached through OnColumnModify, the design
    // was already marked there.
    SetModifiedTrue();
}

void TfrmDesign::ColumnValueUnCheckChange(const Variant& Value) {
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectAColumn), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    const Variant text(Value.AsString());
    const auto set = columnRow(u"valueunchecked").Set;
    applyToColumns(true, [set, &text](TKivColumn& c) { set(c, text); });
    SetModifiedTrue();
}

// ---- Row editors ----

void TfrmDesign::SelColumnTitleFont(TObject*) {
    // Changes the title font, not the cell font. The dialog starts with the focus column's title
    // font.
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectAColumn), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    try {
        TKivColumn* focus = focusColumn();
        // With no font dialog or no focus column, nothing opens, but the grid still gets the focus
        // back.
        if (FFontDialog && focus) {
            FFontDialog->GetFont()->Assign(*focus->GetTitle()->GetFont());
            if (FFontDialog->Execute()) {
                SetModifiedTrue();
                const TFont* font = FFontDialog->GetFont();
                // Each column receives the same dialog font pointer for its title, inside one
                // batch.
                applyToColumns(true, [font](TKivColumn& c) { c.GetTitle()->SetFont(font); });
            }
        }
    } catch (...) {
        // The design grid regains the focus before the exception goes on.
        focusDesignGrid();
        throw;
    }
    focusDesignGrid();
}

// The picture editor starts from the focus column's graphic. The picture pointer comes from the
// editor, which lives until after the apply.
void TfrmDesign::SelColumnGraphic(TObject*) {
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectAColumn), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    TKivColumn* focus = focusColumn();
    if (!focus) return;
    std::unique_ptr<TPictureEditor> editor(new TPictureEditor(this));
    editor->SetPicture(focus->GetGraphic());
    // A cancelled editor changes nothing and leaves the modified flag as it was.
    if (!editor->Execute()) return;
    SetModifiedTrue();
    const TPicture* picture = editor->GetPicture();
    applyToColumns(true, [picture](TKivColumn& c) { c.SetGraphic(picture); });
}

// The memo starts with the focus column's items, and OK applies them to the area's columns as
// well.
void TfrmDesign::SelColumnItems(TObject*) {
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectAColumn), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    TKivColumn* focus = focusColumn();
    if (!focus) return;
    std::unique_ptr<TItemEditForm> editor(new TItemEditForm(this));
    editor->SetCaption(LoadResString(SStringsEditor));
    editor->Memo->GetLines()->Assign(focus->GetItems());
    if (editor->ShowModal() != mrOk) return;
    SetModifiedTrue();
    const TStrings* lines = editor->Memo->GetLines();
    applyToColumns(true, [lines](TKivColumn& c) { c.SetItems(lines); });
}

// The test edit gets the column's current mask, so the dialog opens ready to try it.
void TfrmDesign::SelColumnMask(TObject*) {
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectAColumn), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    TKivColumn* focus = focusColumn();
    if (!focus) return;
    std::unique_ptr<TfrmMasks> dialog(new TfrmMasks(this));
    dialog->edtInput->SetText(focus->GetMask());
    dialog->edtTest->SetEditMask(focus->GetMask());
    if (dialog->ShowModal() != mrOk) return;
    const WideString mask = dialog->edtInput->GetText();
    // The page row is written before the columns change, and is skipped when there is no Column
    // page.
    if (TInspector* page = columnPage()) {
        writingPages([&] { page->SetPropValueByName(u"Mask", mask); });
    }
    SetModifiedTrue();
    applyToColumns(true, [&mask](TKivColumn& c) { c.SetMask(mask); });
}

// Opens only when listFieldNames finds a dataset. Index checks as in SelCellFieldName.
void TfrmDesign::SelFieldName(TObject*) {
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectAColumn), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    std::unique_ptr<TfrmFieldNames> dialog(new TfrmFieldNames(this));
    TStrings* names = dialog->ListBox1->GetItems();
    if (!listFieldNames(names)) return;
    if (dialog->ShowModal() != mrOk) return;
    const int chosen = dialog->ListBox1->GetItemIndex();
    if (chosen < 0 || chosen >= names->GetCount()) return;
    const WideString name = names->Get(chosen);
    SetModifiedTrue();
    // The field name is set on the focus column only, while the caption set inside the block below
    // spreads over the area.
    if (TKivColumn* focus = focusColumn()) focus->SetFieldName(name);
    // The page row, the focus column's name and the title captions are all written inside one
    // writingPages call, after the field name is set.
    writingPages([&] {
        if (TInspector* page = columnPage()) page->SetPropValueByName(u"FieldName", name);
        ColumnNameChange(Variant(name));
        ColumnTitleCaptionChange(Variant(name));
    });
}

// ---- The refresh ----

void TfrmDesign::writeColumnPage(const TKivColumn& Column) {
    // Writes each key of kColumnPageRefresh into the page, reading the value from the column with
    // the matching row's getter.
    if (TInspector* page = columnPage())
        WriteDispatchRows(*page, ColumnPageDispatch(), ColumnPageRefreshOrder(), Column);
}

}  // namespace kiv
