// The Cell page of the designer's inspector: its dispatch table, the
// dispatcher OnModify, the selection-wide apply rule, the five row editors
// and the refresh after every focus move (KivGrid1AfterSelectCell), which
// also writes the Column page (DesignColumnPage.cpp) and the size edits.
//
// A committed row reaches the cells like this: OnModify reads and converts
// the row's value by the table (nothing changes when that fails), marks the
// design modified and applies the value in the row's form through
// applyToCells: the batched form sets the focus cell and every cell of the
// selection inside one BeginUpdate/EndUpdate (one repaint), the unbatched
// form the same cells without the batch, the focus-only form the focus cell.
#include <memory>

#include "controls/InspForm.h"
#include "controls/KivDialogs.h"
#include "controls/KivFlatControls.h"
#include "controls/KivMaskDialog.h"
#include "controls/KivPictureEditor.h"
#include "controls/KivSmallDialogs.h"
#include "designer/DesignDispatch.h"
#include "designer/DesignScopes.h"
#include "designer/KivDesign.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Mask.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DB.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Messages.h"

namespace kiv {

// ---- The Cell page's dispatch table ----

namespace {

using TCellRow = TDispatchRow<TCellInfo>;

// These three macros bind the shared dispatch macros to TCellInfo, so each row below names only
// its key, the cell property, the integer type where one is needed and its apply form. They are
// undefined right after the table, so they never reach the Column page's code.
#define KIV_CELL_INT(Key, Prop, Type, Form) KIV_DISPATCH_INT(TCellInfo, Key, Prop, Type, Form)
#define KIV_CELL_BOOL(Key, Prop, Form) KIV_DISPATCH_BOOL(TCellInfo, Key, Prop, Form)
#define KIV_CELL_TEXT(Key, Prop, Form) KIV_DISPATCH_TEXT(TCellInfo, Key, Prop, Form)

// Each row pairs an inspector key with a setter, a getter and the apply form that OnModify
// switches on. Rows with TApplyForm::OwnRule also carry a TfrmDesign member that OnModify calls
// instead of the apply rule. OnModify tells the alignment row apart by its address
// (&kCellPageRows[0]), so "horalignment" has to stay the first entry, or the tool bar stops
// following alignment changes. The order of the other rows does not decide the refresh order;
// kCellPageRefresh does.
const TCellRow kCellPageRows[] = {
    KIV_CELL_INT(u"horalignment", Alignment, TAlignment, Batched),
    KIV_CELL_BOOL(u"autoheight", AutoHeight, Batched),
    KIV_CELL_INT(u"backcolor", BackColor, TColor, Batched),
    KIV_CELL_INT(u"biascolor", BiasColor, TColor, Batched),
    KIV_CELL_INT(u"biasdirection", BiasDirection, TBiasDirection, Batched),
    KIV_CELL_BOOL(u"checked", Checked, Batched),
    // Spans belong to one cell: never spread over an area.
    KIV_CELL_INT(u"cols", Cols, int, FocusOnly),
    KIV_CELL_INT(u"digits", Digits, int, Batched),
    KIV_CELL_BOOL(u"leftline", LeftLine, Batched),
    KIV_CELL_BOOL(u"topline", TopLine, Batched),
    KIV_CELL_BOOL(u"rightline", RightLine, Batched),
    KIV_CELL_BOOL(u"bottomline", BottomLine, Batched),
    KIV_CELL_INT(u"celltype", CellType, TCellType, Batched),
    KIV_CELL_BOOL(u"fixcell", FixCell, Batched),
    KIV_CELL_INT(u"graphichoralign", GraphicHorAlignment, TAlignment, Batched),
    KIV_CELL_INT(u"graphicveralign", GraphicVerAlignment, TVerAlignment, Batched),
    KIV_CELL_INT(u"graphiclmargin", GraphicLMargin, Word, Batched),
    KIV_CELL_INT(u"graphictmargin", GraphicTMargin, Word, Batched),
    KIV_CELL_INT(u"graphicrmargin", GraphicRMargin, Word, Batched),
    KIV_CELL_INT(u"graphicbmargin", GraphicBMargin, Word, Batched),
    KIV_CELL_INT(u"textlmargin", TextLMargin, Word, Batched),
    KIV_CELL_INT(u"texttmargin", TextTMargin, Word, Batched),
    KIV_CELL_INT(u"textrmargin", TextRMargin, Word, Batched),
    KIV_CELL_INT(u"textbmargin", TextBMargin, Word, Batched),
    KIV_CELL_TEXT(u"text", Text, Batched),
    KIV_CELL_TEXT(u"lefttext", LeftText, Batched),
    KIV_CELL_TEXT(u"mask", Mask, Batched),
    KIV_CELL_INT(u"maxlength", MaxLength, int, Batched),
    // Names are unique in the grid.
    KIV_CELL_TEXT(u"name", Name, FocusOnly),
    // The character is computed once (PasswordCharChange); the setter takes
    // its byte as an integer.
    TCellRow{u"passwordchar", TDispatchConversion::PasswordChar, TApplyForm::OwnRule,
             [](TCellInfo& c, const Variant& v) { c.SetPasswordChar(static_cast<char>(v.AsInteger())); },
             [](const TCellInfo& c) { return Variant(PasswordCharText(c.GetPasswordChar())); },
             &TfrmDesign::PasswordCharChange},
    KIV_CELL_BOOL(u"readonly", ReadOnly, Unbatched),
    KIV_CELL_TEXT(u"righttext", RightText, Batched),
    KIV_CELL_INT(u"rows", Rows, int, FocusOnly),
    KIV_CELL_BOOL(u"thousandsept", ThousandSeparators, Batched),
    KIV_CELL_BOOL(u"wordwrap", WordWrap, Batched),
    KIV_CELL_INT(u"valuetype", ValueType, TValueType, Batched),
    KIV_CELL_BOOL(u"directinput", DirectInput, Batched),
    KIV_CELL_BOOL(u"leftframe", LeftFrame, Batched),
    KIV_CELL_BOOL(u"topframe", TopFrame, Batched),
    KIV_CELL_BOOL(u"rightframe", RightFrame, Batched),
    KIV_CELL_BOOL(u"bottomframe", BottomFrame, Batched),
    KIV_CELL_BOOL(u"tilegraphic", TileGraphic, Batched),
    KIV_CELL_BOOL(u"stretch", Stretch, Batched),
    KIV_CELL_BOOL(u"stretchfine", StretchFine, Batched),
    KIV_CELL_TEXT(u"tag", Tag, Unbatched),
    KIV_CELL_BOOL(u"verticaltext", VerticalText, Batched),
    KIV_CELL_INT(u"leftframewidth", LeftFrameWidth, int, Batched),
    KIV_CELL_INT(u"topframewidth", TopFrameWidth, int, Batched),
    KIV_CELL_INT(u"rightframewidth", RightFrameWidth, int, Batched),
    KIV_CELL_INT(u"bottomframewidth", BottomFrameWidth, int, Batched),
    KIV_CELL_INT(u"leftframecolor", LeftFrameColor, TColor, Batched),
    KIV_CELL_INT(u"topframecolor", TopFrameColor, TColor, Batched),
    KIV_CELL_INT(u"rightframecolor", RightFrameColor, TColor, Batched),
    KIV_CELL_INT(u"bottomframecolor", BottomFrameColor, TColor, Batched),
    KIV_CELL_INT(u"leftframestyle", LeftFrameStyle, TPenStyle, Batched),
    KIV_CELL_INT(u"topframestyle", TopFrameStyle, TPenStyle, Batched),
    KIV_CELL_INT(u"rightframestyle", RightFrameStyle, TPenStyle, Batched),
    KIV_CELL_INT(u"bottomframestyle", BottomFrameStyle, TPenStyle, Batched),
    KIV_CELL_INT(u"biasstyle", BiasStyle, TPenStyle, Batched),
    KIV_CELL_INT(u"biaswidth", BiasWidth, int, Batched),
    KIV_CELL_INT(u"transparentcolor", TransparentColor, TColor, Batched),
    KIV_CELL_INT(u"veralignment", VerAlignment, TVerAlignment, Batched),
    KIV_CELL_BOOL(u"transparent", Transparent, Batched),
    KIV_CELL_INT(u"comboitemheight", ComboItemHeight, Word, Unbatched),
    KIV_CELL_INT(u"imageindex", ImageIndex, int, Batched),
    KIV_CELL_BOOL(u"ctl3d", Ctl3D, Batched),
    KIV_CELL_INT(u"cursor", Cursor, TCursor, Unbatched),
    KIV_CELL_TEXT(u"hint", Hint, Unbatched),
    KIV_CELL_INT(u"itemindex", ItemIndex, int, Batched),
    TCellRow{u"increment", TDispatchConversion::Real, TApplyForm::Unbatched,
             [](TCellInfo& c, const Variant& v) { c.SetIncrement(v.AsExtended()); },
             [](const TCellInfo& c) { return Variant(c.GetIncrement()); }},
    KIV_CELL_INT(u"brushstyle", BrushStyle, TBrushStyle, Batched),
    KIV_CELL_TEXT(u"valuechecked", ValueChecked, Unbatched),
    KIV_CELL_TEXT(u"valueunchecked", ValueUnChecked, Unbatched),
    KIV_CELL_TEXT(u"fieldname", FieldName, FocusOnly),
    KIV_CELL_BOOL(u"trimzero", TrimZero, Batched),
    KIV_CELL_INT(u"fontangle", FontAngle, int, Batched),
    KIV_CELL_BOOL(u"shrinktofit", ShrinkToFit, Batched),
    KIV_CELL_BOOL(u"printable", Printable, Unbatched),
    KIV_CELL_BOOL(u"printcurrencyline", PrintCurrencyLine, Unbatched),
    KIV_CELL_INT(u"verticaltextspace", VerticalTextSpace, int, Batched),
    KIV_CELL_INT(u"tabnextrow", TabNextRow, int, Unbatched),
    KIV_CELL_INT(u"tabnextcol", TabNextCol, int, Unbatched),
    KIV_CELL_BOOL(u"showcurrencyline", ShowCurrencyLine, Unbatched),
    KIV_CELL_INT(u"dropdowncount", DropDownCount, int, Unbatched),
    KIV_CELL_INT(u"charcase", CharCase, TEditCharCase, Unbatched),
};

#undef KIV_CELL_INT
#undef KIV_CELL_BOOL
#undef KIV_CELL_TEXT

// The order in which the refresh writes the rows.
const char16_t* const kCellPageRefresh[] = {
    u"text",
    u"horalignment",
    u"readonly",
    u"backcolor",
    u"rows",
    u"cols",
    u"fixcell",
    u"lefttext",
    u"righttext",
    u"wordwrap",
    u"name",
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
    u"checked",
    u"leftline",
    u"topline",
    u"rightline",
    u"bottomline",
    u"thousandsept",
    u"valuetype",
    u"digits",
    u"passwordchar",
    u"maxlength",
    u"directinput",
    u"leftframe",
    u"topframe",
    u"rightframe",
    u"bottomframe",
    u"tilegraphic",
    u"stretch",
    u"stretchfine",
    u"tag",
    u"verticaltext",
    u"leftframewidth",
    u"topframewidth",
    u"rightframewidth",
    u"bottomframewidth",
    u"leftframecolor",
    u"topframecolor",
    u"rightframecolor",
    u"bottomframecolor",
    u"leftframestyle",
    u"topframestyle",
    u"rightframestyle",
    u"bottomframestyle",
    u"biasdirection",
    u"biasstyle",
    u"biaswidth",
    u"transparentcolor",
    u"transparent",
    u"veralignment",
    u"comboitemheight",
    u"imageindex",
    u"ctl3d",
    u"cursor",
    u"hint",
    u"increment",
    u"itemindex",
    u"brushstyle",
    u"valuechecked",
    u"valueunchecked",
    u"fieldname",
    u"trimzero",
    u"fontangle",
    u"shrinktofit",
    u"printable",
    u"printcurrencyline",
    u"verticaltextspace",
    u"tabnextrow",
    u"tabnextcol",
    u"showcurrencyline",
    u"dropdowncount",
    u"charcase",
};

}  // namespace

// Gives the whole table as a span. ReadDispatchCommit resolves a committed row index against it,
// and WriteDispatchRows reads values from it with each row's getter.
std::span<const TDispatchRow<TCellInfo>> CellPageDispatch() { return kCellPageRows; }
// The refresh walks this list of keys, not the table, so a row added to the table shows its value
// after a focus move only if its key is also listed here.
std::span<const char16_t* const> CellPageRefreshOrder() { return kCellPageRefresh; }

// ---- Shared helpers of the two pages ----

TKivColumn* TfrmDesign::focusColumn() const { return KivGrid1->GetColumns(KivGrid1->GetRealCol()); }

// This is null while no inspector form exists. Each caller in these two pages checks for null, so
// page reads and writes are then skipped instead of failing.
TInspector* TfrmDesign::cellPage() const { return FInspectorForm ? FInspectorForm->CellInspector : nullptr; }

// Same rule as cellPage, for the Column page of the same inspector form.
TInspector* TfrmDesign::columnPage() const {
    return FInspectorForm ? FInspectorForm->ColumnInspector : nullptr;
}

// The format tool bar shows the given cell, which may be the refresh's
// scratch cell: the form that takes the cell is used where the tool bar has
// it, so no cell is made at the focus position for the scratch cell.
namespace {
// This overload takes part in overload resolution only when UpdateToolBarControl accepts a cell
// pointer, because of the decltype return. The int parameter makes it the better match for the
// literal 0 passed by showCellInToolBar, so it wins whenever it is viable.
template <class Form>
auto toolBarShows(Form& Designer, TCellInfo* Cell, int) -> decltype(Designer.UpdateToolBarControl(Cell)) {
    return Designer.UpdateToolBarControl(Cell);
}
// This fallback is chosen when the tool bar only knows the focus cell. It refreshes the tool bar
// only when the given cell is the object the grid holds at that cell's row and column. A null
// cell, or the refresh's scratch cell (which never enters the grid), leaves the tool bar as it
// was.
template <class Form>
void toolBarShows(Form& Designer, TCellInfo* Cell, long) {
    // PeekCell only looks the position up, so this comparison never makes a cell at the focus
    // position.
    if (Cell && Cell == Designer.KivGrid1->PeekCell(Cell->GetRow(), Cell->GetCol()))
        Designer.UpdateToolBarControl();
}
}  // namespace

// The literal 0 is an int, which selects the cell-taking overload of toolBarShows when it compiles
// and the long fallback otherwise.
void TfrmDesign::showCellInToolBar(TCellInfo* Cell) { toolBarShows(*this, Cell, 0); }

// ---- The apply rule ----

template <class Setter>
void TfrmDesign::applyToCells(bool Batched, bool ToolBar, const Setter& Set) {
    // Every Set call goes through the grid pointer read once here. The lambda a caller passes must
    // be fine with running twice on one cell, because the focus cell can also lie inside the
    // selection area.
    TKivGrid* grid = KivGrid1;
    // A FirstRow of -1 means there is no selection area, only the focus position.
    const bool hasArea = grid->GetSelectionArea().FirstRow != -1;
    // The unbatched form repaints per change, because the grid is never put in an update batch
    // here.
    if (!Batched) {
        if (focusOnCell())
            if (TCellInfo* focus = grid->GetSelCell()) Set(*focus);
        // Without an area, the focus cell is the only target.
        if (!hasArea) return;
        // The bounds are read after the focus cell is set, matching the batched path below.
        const TGridRegion area = grid->GetSelectionArea();
        for (int r = area.FirstRow; r <= area.LastRow; ++r)
            for (int c = area.FirstCol; c <= area.LastCol; ++c)
                if (TCellInfo* cell = grid->Cells(r, c)) Set(*cell);
        return;
    }
    // A single cell needs no update batch, so the batch is opened only when an area exists.
    if (!hasArea) {
        if (!focusOnCell()) return;
        TCellInfo* focus = grid->GetSelCell();
        if (!focus) return;
        Set(*focus);
        // Only the focus cell is shown in the tool bar; cells of the area never are.
        if (ToolBar) showCellInToolBar(focus);
        return;
    }
    // Example: an area of rows 2..3 and columns 1..2 with the focus at (2,1) gives five Set calls:
    // the focus cell first, then (2,1), (2,2), (3,1) and (3,2), with one repaint at EndUpdate.
    grid->BeginUpdate();
    try {
        if (TCellInfo* focus = focusOnCell() ? grid->GetSelCell() : nullptr) {
            Set(*focus);
            if (ToolBar) showCellInToolBar(focus);
        }
        // The setters may change the grid's shape: the bounds are read again.
        const TGridRegion area = grid->GetSelectionArea();
        // Row-major walk over the inclusive bounds. An area whose LastRow is below its FirstRow
        // sets no area cell.
        for (int r = area.FirstRow; r <= area.LastRow; ++r)
            for (int c = area.FirstCol; c <= area.LastCol; ++c)
                if (TCellInfo* cell = grid->Cells(r, c)) Set(*cell);
    } catch (...) {
        grid->EndUpdate();
        throw;
    }
    // Normal path: this single EndUpdate pairs with the BeginUpdate above.
    grid->EndUpdate();
}

// ---- The dispatcher ----

void TfrmDesign::OnModify(int Index) {
    // While the refresh (or the FocusOnly write-back below) holds FUpdatingInspector, a commit is
    // ignored, so values written into the page are not applied back to the cells.
    if (FUpdatingInspector) return;
    if (!focusOnCell()) {
        // Nothing is read from the page when there is no focus cell, so the apply forms below can
        // rely on a focus cell existing.
        MessageBox(LoadResString(SNeedSelectACell), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    TInspector* page = cellPage();
    // Without a Cell page there is no row to read, so nothing is applied and the design is not
    // marked modified.
    if (!page) return;
    // FCellModifying stays true for the whole read and apply, and is reset on both the normal and
    // the exception path.
    FCellModifying = true;
    try {
        // The commit holds the matched row and its converted value. SetModifiedTrue runs before
        // the row pointer is checked, so a null Row still marks the design modified.
        const TDispatchCommit<TCellInfo> commit = ReadDispatchCommit(*page, Index, CellPageDispatch());
        SetModifiedTrue();
        if (const TCellRow* row = commit.Row) {
            const Variant& value = commit.Value;
            // The lambda keeps a reference to the commit's value, which lives until OnModify
            // returns, so it stays valid for every Set call of the apply rule.
            auto set = [row, &value](TCellInfo& c) { row->Set(c, value); };
            switch (row->Form) {
                case TApplyForm::Batched:
                    // The tool bar's justify buttons follow the alignment.
                    applyToCells(true, row == &kCellPageRows[0], set);
                    break;
                case TApplyForm::Unbatched:
                    applyToCells(false, false, set);
                    break;
                case TApplyForm::FocusOnly:
                    // Spans, name and field name go to the focus cell only, never over the
                    // selection area.
                    if (TCellInfo* focus = KivGrid1->GetSelCell()) {
                        row->Set(*focus, value);
                        // A value the cell refused (a name another cell has)
                        // leaves the row showing what the cell really holds.
                        TDesignFlag updating(FUpdatingInspector);
                        // The row shows row->Get of the focus cell, not the value that was typed.
                        // For example, a duplicate name the cell kept from before shows the kept
                        // name.
                        page->SetPropValueByName(row->Key, row->Get(*focus));
                    }
                    break;
                case TApplyForm::OwnRule:
                    (this->*row->Own)(value);
                    break;
            }
        }
    } catch (...) {
        // The flag is cleared before rethrowing, so a failing setter does not leave later code
        // seeing a modification in progress.
        FCellModifying = false;
        throw;
    }
    FCellModifying = false;
}

// Empty text is shown as "#0"; the character went through the conversion
// already, so a refused one never gets here.
void TfrmDesign::PasswordCharChange(const Variant& Value) {
    // The method repeats the dispatcher's guards, because it takes a Variant and can be called on
    // its own as well as through the OwnRule row.
    if (FUpdatingInspector || !focusOnCell()) return;
    WideString text = Value.AsString();
    // An empty entry is replaced by "#0", both in the page row and in the text parsed below.
    if (text.empty()) {
        if (TInspector* page = cellPage()) page->SetPropValueByName(u"PasswordChar", u"#0");
        text = u"#0";
    }
    char ch = 0;
    // When PasswordCharFromText rejects the text, no cell changes.
    if (!PasswordCharFromText(text, ch)) return;
    // The round trip through unsigned char keeps high bytes positive. A char of -1 becomes 255
    // here, and static_cast<char> turns it back into the same byte in the setter.
    const Variant byte(static_cast<int>(static_cast<unsigned char>(ch)));
    // Batched over the focus cell and the area, without refreshing the tool bar.
    applyToCells(true, false,
                 [&byte](TCellInfo& c) { c.SetPasswordChar(static_cast<char>(byte.AsInteger())); });
}

// ---- Row editors ----

void TfrmDesign::SelFont(TObject*) {
    // Same focus guard as OnModify, shown before any dialog opens.
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectACell), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    // The try block makes the design grid get the keyboard focus back even when the dialog or a
    // setter throws.
    try {
        if (FFontDialog) {
            // The dialog starts with the focus cell's font, so OK without changes applies that
            // font to the whole selection.
            FFontDialog->GetFont()->Assign(*KivGrid1->GetSelCell()->GetFont());
            if (FFontDialog->Execute()) {
                SetModifiedTrue();
                const TFont* font = FFontDialog->GetFont();
                // Passing true for the tool bar lets the font controls show the new font of the
                // focus cell. Each cell receives the same dialog font pointer.
                applyToCells(true, true, [font](TCellInfo& c) { c.SetFont(font); });
            }
        }
    } catch (...) {
        focusDesignGrid();
        throw;
    }
    focusDesignGrid();
}

// The picture editor starts from the focus cell's graphic and is freed by unique_ptr on every
// return.
void TfrmDesign::SelGraphic(TObject*) {
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectACell), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    std::unique_ptr<TPictureEditor> editor(new TPictureEditor(this));
    editor->SetPicture(KivGrid1->GetSelCell()->GetGraphic());
    // A cancelled editor changes nothing and does not mark the design modified.
    if (!editor->Execute()) return;
    SetModifiedTrue();
    // The picture pointer belongs to the editor, so the apply must run before the editor goes out
    // of scope at the end of this method.
    const TPicture* picture = editor->GetPicture();
    applyToCells(true, false, [picture](TCellInfo& c) { c.SetGraphic(picture); });
}

// Like SelGraphic: the memo starts with the focus cell's items, and a cancel leaves everything as
// it was.
void TfrmDesign::SelItems(TObject*) {
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectACell), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    std::unique_ptr<TItemEditForm> editor(new TItemEditForm(this));
    editor->SetCaption(LoadResString(SStringsEditor));
    editor->Memo->GetLines()->Assign(KivGrid1->GetSelCell()->GetItems());
    if (editor->ShowModal() != mrOk) return;
    SetModifiedTrue();
    // The lines pointer belongs to the editor's memo, which lives until this method returns, after
    // the apply.
    const TStrings* lines = editor->Memo->GetLines();
    applyToCells(true, false, [lines](TCellInfo& c) { c.SetItems(lines); });
}

// The test edit gets the current mask as its edit mask, so the dialog opens able to try the mask
// that is already set.
void TfrmDesign::SelMask(TObject*) {
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectACell), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    std::unique_ptr<TfrmMasks> dialog(new TfrmMasks(this));
    const WideString current = KivGrid1->GetSelCell()->GetMask();
    dialog->edtInput->SetText(current);
    dialog->edtTest->SetEditMask(current);
    if (dialog->ShowModal() != mrOk) return;
    // The mask is copied out of the dialog before anything is written.
    const WideString mask = dialog->edtInput->GetText();
    // The page row is updated before the cells, and is skipped when there is no Cell page.
    if (TInspector* page = cellPage()) {
        writingPages([&] { page->SetPropValueByName(u"Mask", mask); });
    }
    SetModifiedTrue();
    // The lambda captures the local mask by reference. That is valid because applyToCells finishes
    // before this method returns.
    applyToCells(true, false, [&mask](TCellInfo& c) { c.SetMask(mask); });
}

// Returns false only when the grid has no data source or the source has no dataset; then the
// caller does not open the dialog. A dataset without fields gives true and an empty list.
bool TfrmDesign::listFieldNames(TStrings* List) const {
    TDataSource* source = KivGrid1->GetDataSource();
    TDataSet* data = source ? source->GetDataSet() : nullptr;
    if (!data) return false;
    // A std::exception thrown partway through ends the loop, but keeps the names added so far and
    // still returns true.
    try {
        for (int i = 0; i < data->GetFieldCount(); ++i)
            if (TField* field = data->GetFields(i)) List->Add(field->GetFieldName());
    } catch (const std::exception&) {
        // The dialog opens with what was listed.
    }
    return true;
}

// No dataset means no dialog and no change.
void TfrmDesign::SelCellFieldName(TObject*) {
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectACell), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    std::unique_ptr<TfrmFieldNames> dialog(new TfrmFieldNames(this));
    if (!listFieldNames(dialog->ListBox1->GetItems())) return;
    if (dialog->ShowModal() != mrOk) return;
    const int chosen = dialog->ListBox1->GetItemIndex();
    // An item index of -1 (nothing picked) or one past the list ends the method without marking
    // the design modified.
    if (chosen < 0 || chosen >= dialog->ListBox1->GetItems()->GetCount()) return;
    const WideString name = dialog->ListBox1->GetItems()->Get(chosen);
    SetModifiedTrue();
    // The focus cell is the merge master: a covered position shows nothing.
    if (TCellInfo* focus = KivGrid1->GetSelCell()) focus->SetFieldName(name);
    // The page row follows the cell, and is written after the cell.
    if (TInspector* page = cellPage()) {
        writingPages([&] { page->SetPropValueByName(u"FieldName", name); });
    }
}

// ---- The refresh after selection ----

void TfrmDesign::writeCellPage(const TCellInfo& Source) {
    // Writes each key of kCellPageRefresh into the page, reading the value from Source with the
    // matching row's getter.
    if (TInspector* page = cellPage())
        WriteDispatchRows(*page, CellPageDispatch(), CellPageRefreshOrder(), Source);
}

// UpdateObject runs before the focus check, so it runs even when the new position has no focus
// cell.
void TfrmDesign::KivGrid1AfterSelectCell(TObject*, int Row, int Col) {
    UpdateObject();
    if (!focusOnCell()) return;
    TKivGrid* grid = KivGrid1;
    // The real row and column index the grid's size and column lookups, while the scratch cell
    // below is built from the event's Row and Col.
    const int realRow = grid->GetRealRow(), realCol = grid->GetRealCol();
    // Held over every page and tool bar write below, and cleared on both the normal and the
    // exception path, so OnModify ignores the rows this refresh writes.
    FUpdatingInspector = true;
    // A position without a cell object shows what a new cell there would
    // have, from a cell that never enters the grid.
    std::unique_ptr<TCellInfo> scratch;
    try {
        TCellInfo* source = nullptr;
        // PeekCell tests for a cell object without making one, so GetSelCell is asked only when
        // one already exists.
        if (grid->PeekCell(realRow, realCol)) source = grid->GetSelCell();
        if (!source) {
            // The scratch cell is owned here and freed when the method ends. It is never added to
            // the grid.
            scratch = std::make_unique<TCellInfo>(grid, Row, Col);
            source = scratch.get();
        }
        // For the scratch cell, the tool bar updates only when it accepts a cell pointer (see
        // toolBarShows).
        showCellInToolBar(source);
        writeCellPage(*source);
        // The size edits are optional; when either is missing, both are skipped.
        if (edtRowHeight && edtColWidth) {
            // FUpdatingSizeEdits is held only while the two texts are set, and is cleared on
            // exceptions too.
            FUpdatingSizeEdits = true;
            try {
                // Pixel units show whole numbers. Other units show the physical size with two
                // decimals, so a height of 6.3 shows as "6.30".
                if (grid->GetUnitType() == utPixel) {
                    edtRowHeight->SetText(IntToStr(grid->GetRowHeight(realRow)));
                    edtColWidth->SetText(IntToStr(grid->GetColWidth(realCol)));
                } else {
                    edtRowHeight->SetText(Format(u"%.2f", {grid->GetPhyRowHeight(realRow)}));
                    edtColWidth->SetText(Format(u"%.2f", {grid->GetPhyColWidth(realCol)}));
                }
            } catch (...) {
                FUpdatingSizeEdits = false;
                throw;
            }
            FUpdatingSizeEdits = false;
        }
        // The page is invalidated after all rows are written, so it repaints once with the new
        // values.
        if (TInspector* page = cellPage()) page->Invalidate();
        // The Column page follows the focus column even when the Cell page shows a scratch cell. A
        // null column leaves that page as it was.
        if (TKivColumn* column = grid->GetColumns(realCol)) writeColumnPage(*column);
        if (TInspector* page = columnPage()) page->Invalidate();
    } catch (...) {
        FUpdatingInspector = false;
        throw;
    }
    FUpdatingInspector = false;
}

}  // namespace kiv
