// TCustomKivGrid: opening, feeding and closing the in-place editor on the
// focus cell, and committing its text into the cell.
//
//   ---- Read-only ----   CellReadOnly, InternalCellReadOnly
//   ---- Opening ----     ShowEditor (posted inside key handlers) -> InternalShowEditor
//                         -> UpdateEdit -> setupEditor; Edit (F2), ShowEditorChar (typing)
//   ---- Geometry ----    CanEditShow, CellRect, CellEditRect
//   ---- Commit ----      WM_COMMAND EN_CHANGE -> UpdateText -> editorTextChanged
//                         (live, OnChange; the cell takes the editor's text when
//                         read, TCellInfo::StoreEditorTextLater);
//                         HideEditor -> HideEdit -> UpdateText (final: OnSetText,
//                         OnUpdateData, OnAfterEdit); UpdateRoundCell
//   ---- Closing ----     HideEditor, Cancel, restoreEditorText
//   ---- Editor as cells see it ---- EditorOnCell, EditorVisible, Get/SetEditorText, ...
//
// The text editor (list or spin editor) opens on text cells, the memo editor
// on memo cells and the rich-text editor on rich-text cells; the rich editor
// commits RTF (SetRichEditText) and Esc puts back the RTF it opened with.
#include <algorithm>
#include <string_view>

#include "editing/InplaceEditorList.h"
#include "editing/InplaceMemo.h"
#include "grid/GridFlags.h"
#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "grid/KivTitlePanel.h"
#include "model/CellData.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/TextOut.h"
#include "model/Utils.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

constexpr UINT WM_SHOWEDITOR = WM_USER + 0x6F;

bool opensTextEditor(TCellType Type) {
    switch (Type) {
        case ctEdit:
        case ctCombo:
        case ctButton:
        case ctDate:
        case ctSpinEdit:
        case ctHyperLink:
        case ctMemo:
        case ctRichEdit:
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- Read-only ----

bool TCustomKivGrid::CellReadOnly(TCellInfo* Cell) {
    if (!Cell) return true;
    return GetCellReadOnly(Cell->GetRow(), Cell->GetCol());
}

bool TCustomKivGrid::InternalCellReadOnly(int ARow, int ACol) { return GetCellReadOnly(ARow, ACol); }

// ---- Opening ----

void TCustomKivGrid::ShowEditor() {
    if (FKeyHandling && HandleAllocated()) {
        PostMessage(GetHandle(), WM_SHOWEDITOR, 0, 0);
        return;
    }
    InternalShowEditor();
}

bool TCustomKivGrid::focusCellShown() {
    if (ErrorRowCol(FRealRow, FRealCol)) return false;
    const TRect r = cellObjectRect(FRealRow, FRealCol);
    return r.Width() > 0 && r.Height() > 0;
}

TCellInfo* TCustomKivGrid::editableFocusCell(int& Row, int& Col) {
    // A cell that does not show (its row filtered out or in a closed group)
    // takes no typing: nobody would see what it becomes.
    if (!focusCellShown()) return nullptr;
    Row = FRealRow;
    Col = FRealCol;
    GetRealRowCol(Row, Col);
    TCellInfo* cell = PeekCell(Row, Col);
    if (!cell) {
        // Tested without making the cell: grouping and binding have no say yet.
        bool readOnly = false;
        if (OnGetReadOnly) OnGetReadOnly(this, Row, Col, readOnly);
        const TCellType type = GetDefaultCellType(Row, Col);
        if (readOnly || !FOptions.Contains(kgoEditing) || type == ctHyperLink || !opensTextEditor(type))
            return nullptr;
        cell = Cells(Row, Col);
    }
    if (CellReadOnly(cell) || !opensTextEditor(cell->GetCellType())) return nullptr;
    return cell;
}

void TCustomKivGrid::InternalShowEditor() {
    int row, col;
    TCellInfo* cell = editableFocusCell(row, col);
    if (!cell) return;
    FEditorMode = true;
    FSavedText = cell->GetText();
    FSavedIsNumber = cell->GetIsNumber();
    prepareBoundEdit(row, col);
    const TCellType type = cell->GetCellType();
    FEditControlType = type == ctRichEdit ? ectRichEdit : type == ctMemo ? ectMemo : ectEdit;
    if (FEditControlType == ectRichEdit) {
        // What Esc puts back; a cell without RTF saves an empty editor's RTF,
        // so an unchanged empty cell commits without end events.
        if (TMemoryStream* rtf = cell->PeekRichText(); rtf && rtf->GetSize() > 0) {
            FEditUndoStream->Clear();
            FEditUndoStream->CopyFrom(*rtf, 0);
            FEditUndoStream->SetPosition(0);
        } else {
            TInplaceRichEdit* editor = richEditor();
            NotificationGuard guard(*this);
            editor->Clear();
            SaveRichEditLines(editor, *FEditUndoStream);
        }
    }
    {
        RaisedFlag preparing(FPreparing);
        UpdateEdit();
    }
    FTypedOpen = false;
    if (OnShowEditor) OnShowEditor(this, row, col);
}

void TCustomKivGrid::Edit() {
    if (FEditorMode) return;
    int row, col;
    if (!editableFocusCell(row, col)) return;
    RestoreFocus();
    if (HandleAllocated() && CanFocus() && IsWindowEnabled(GetHandle()) && IsWindowVisible(GetHandle()) &&
        !Focused())
        SetFocus();
    ShowEditor();
}

void TCustomKivGrid::ShowEditorChar(WideChar Ch) {
    ShowEditor();
    if (!FEditorMode) return;
    int row = FRealRow, col = FRealCol;
    GetRealRowCol(row, col);
    if (FEditControlType == ectMemo || FEditControlType == ectRichEdit) {
        TCustomMemo* editor = FEditControlType == ectMemo ? static_cast<TCustomMemo*>(FMemoEditor) : FRichEditor;
        if (!editor) return;
        FTypedOpen = true;
        // The memo and rich editors keep their text: the character goes at its end.
        const int end = static_cast<int>(editor->GetText().size());
        SendMessage(editor->GetHandle(), EM_SETSEL, static_cast<WPARAM>(end), end);
        PostMessage(editor->GetHandle(), WM_CHAR, Ch, 0);
        if (OnChange) OnChange(this, row, col);
        return;
    }
    if (!FEditor) return;
    FTypedOpen = true;
    if (const TCellInfo* cell = PeekCell(row, col);
        cell && cell->GetCellType() == ctCombo && !cell->GetDirectInput())
        return;
    // The editor clears its text when the character arrives and passes the
    // cell's filter; cleared here, a refused character would empty the cell.
    FEditor->ExpectOpeningKey(Ch);
    PostMessage(FEditor->GetHandle(), WM_CHAR, Ch, 0);
    if (OnChange) OnChange(this, row, col);
}

void TCustomKivGrid::UpdateEdit() {
    if (ErrorRowCol(FRealRow, FRealCol) || FUpdatingEdit || !CanEditShow()) return;
    RaisedFlag updating(FUpdatingEdit);
    int row = FRealRow, col = FRealCol;
    GetRealRowCol(row, col);
    // An open edit whose cell another's merged area now covers (a span set
    // while the editor is open) ends there, its text kept in the cell it was
    // typed into: carried over to the area's master, Esc would put the saved
    // text of one cell into the other.
    if (FEditorMode && !FPreparing && editorCellMoved(row, col)) {
        HideEditor();
        return;
    }
    if (FEditControlType == ectMemo) {
        updateMemo(row, col);
        return;
    }
    if (FEditControlType == ectRichEdit) {
        updateRich(row, col);
        return;
    }
    const bool spin = Cells(row, col)->GetCellType() == ctSpinEdit;
    if (FEditor && spin != (dynamic_cast<TInplaceSpinEditor*>(FEditor) != nullptr)) {
        takeEditorText(FEditor->GetRow(), FEditor->GetCol());
        delete FEditor;
        FEditor = nullptr;
    }
    bool caretAtMouse = false;
    if (!FEditor) {
        FEditor = spin ? CreateSpinEditor() : CreateEditor();
        FEditor->SetGrid(this);
        FEditor->SetParent(this);
        setupEditor(row, col, caretAtMouse);
    } else if (FEditor->GetRow() != row || FEditor->GetCol() != col) {
        HideEdit();
        if (CanEditShow()) setupEditor(row, col, caretAtMouse);
    }
    if (!CanEditShow()) return;
    const TRect rect = CellEditRect(col, row);
    // A paint of the cell under an open editor asks again: only a real move moves it.
    if (!FEditor->IsShown() || !FEditor->PosEqual(rect)) FEditor->Move(rect);
    if (caretAtMouse) {
        TPoint p;
        GetCursorPos(p);
        kiv::ScreenToClient(FEditor->GetHandle(), p);
        const LRESULT at = SendMessage(FEditor->GetHandle(), EM_CHARFROMPOS, 0, MAKELPARAM(p.X, p.Y));
        FEditor->SetSelStart(LOWORD(at));
    }
}

bool TCustomKivGrid::editorCellMoved(int Row, int Col) const {
    int row = -1, col = -1;
    if (FEditControlType == ectEdit && FEditor) {
        row = FEditor->GetRow();
        col = FEditor->GetCol();
    } else if (FEditControlType == ectMemo && FMemoEditor) {
        row = FMemoEditor->GetRow();
        col = FMemoEditor->GetCol();
    } else if (FEditControlType == ectRichEdit && FRichEditor) {
        row = FRichEditor->GetRow();
        col = FRichEditor->GetCol();
    }
    return row != -1 && col != -1 && (row != Row || col != Col);
}

void TCustomKivGrid::setupEditor(int Row, int Col, bool& CaretAtMouse) {
    TCellInfo* cell = Cells(Row, Col);
    FEditor->SetCell(Row, Col);
    TColor colour = cell->GetBackColor();
    if (Row < static_cast<int>(FRowInfos.size()) && FRowInfos[static_cast<std::size_t>(Row)].RowType == 0 &&
        OnDrawCellColor)
        OnDrawCellColor(this, Row, Col, colour);
    if (OnGetCellData) {
        TCellData data;
        OnGetCellData(this, Row, Col, &data);
        if (data.IsAssigned(TCellDataMember::BackColor)) colour = data.GetBackColor();
    }
    FEditor->SetColor(colour);
    FEditor->SetMaxLength(cell->GetMaxLength());
    FEditor->SetEditMask(cell->GetMask());
    {
        NotificationGuard guard(*this);
        FEditor->SetPasswordChar(static_cast<WideChar>(static_cast<unsigned char>(cell->GetPasswordChar())));
    }
    FEditor->SetCharCase(cell->GetCharCase());
    FEditor->SetWordWrap(cell->GetWordWrap());
    FEditor->SetAlignment(cell->GetAlignment());
    FEditor->SetDirectInput(cell->GetDirectInput());
    const bool readOnly = CellReadOnly(cell);
    FEditor->SetReadOnly(readOnly);
    FEditor->GetFont()->Assign(cell->PeekFont() ? *cell->GetFont() : *GetFont());
    FEditor->SetEnabled(!readOnly);
    FEditor->UpdateContents();
    if (FOptions.Contains(kgoSelAllOnEdit))
        FEditor->SelectAll();
    else if (!cell->GetMask().empty())
        FEditor->SetSelStart(0);
    else if (cell->GetWordWrap() || cell->GetVerticalText() || cell->GetAutoHeight())
        FEditor->SetSelStart(static_cast<int>(FEditor->GetText().size()));
    else
        CaretAtMouse = true;
    const int left = cell->GetTextLMargin(), right = cell->GetTextRMargin();
    FEditor->SetMargins(left - 3, right - 4);
    SendMessage(FEditor->GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(left, right));
}

void TCustomKivGrid::updateMemo(int Row, int Col) {
    bool caretAtMouse = false;
    if (!FMemoEditor) {
        FMemoEditor = new TInplaceMemo(this);
        FMemoEditor->SetGrid(this);
        FMemoEditor->SetParent(this);
        setupMemo(Row, Col, caretAtMouse);
    } else if (FMemoEditor->GetRow() != Row || FMemoEditor->GetCol() != Col) {
        HideEdit();
        if (CanEditShow()) setupMemo(Row, Col, caretAtMouse);
    }
    if (!CanEditShow()) return;
    const TRect rect = CellEditRect(Col, Row);
    if (!FMemoEditor->IsShown() || !FMemoEditor->PosEqual(rect)) FMemoEditor->Move(rect);
    if (caretAtMouse) {
        TPoint p;
        GetCursorPos(p);
        kiv::ScreenToClient(FMemoEditor->GetHandle(), p);
        const LRESULT at = SendMessage(FMemoEditor->GetHandle(), EM_CHARFROMPOS, 0, MAKELPARAM(p.X, p.Y));
        FMemoEditor->SetSelStart(LOWORD(at));
    }
}

// A wrapping editor scrolls down only; one that does not wrap scrolls both
// ways, but gets its horizontal bar only where the cell has room for a line
// of its font above the bar: in a row of normal height a bar would cover the
// line being typed, and the view follows the caret sideways without it.
TScrollStyle TCustomKivGrid::editorScrollBars(TCellInfo* Cell, int Row, int Col, TFont* Font) {
    if (Cell->GetWordWrap()) return ssVertical;
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(*Font);
    const int line = CanvasTextHeight(canvas, u"Wg");
    return CellEditRect(Col, Row).Height() >= line + GetSystemMetrics(SM_CYHSCROLL) ? ssBoth : ssVertical;
}

void TCustomKivGrid::setupMemo(int Row, int Col, bool& CaretAtMouse) {
    TCellInfo* cell = Cells(Row, Col);
    TInplaceMemo* memo = FMemoEditor;
    memo->SetCell(Row, Col);
    const bool readOnly = CellReadOnly(cell);
    memo->SetReadOnly(readOnly);
    memo->SetEnabled(!readOnly);
    memo->GetFont()->Assign(cell->PeekFont() ? *cell->GetFont() : *GetFont());
    memo->SetCharCase(cell->GetCharCase());
    memo->SetWordWrap(cell->GetWordWrap());
    memo->SetDirectInput(cell->GetDirectInput());
    memo->UpdateContents();
    memo->SetHideSelection(false);
    memo->SetScrollBars(editorScrollBars(cell, Row, Col, memo->GetFont()));
    TColor colour = cell->GetBackColor();
    if (Row < static_cast<int>(FRowInfos.size()) && FRowInfos[static_cast<std::size_t>(Row)].RowType == 0 &&
        OnDrawCellColor)
        OnDrawCellColor(this, Row, Col, colour);
    memo->SetColor(colour);
    if (FOptions.Contains(kgoSelAllOnEdit))
        memo->SelectAll();
    else if (cell->GetWordWrap() || cell->GetVerticalText() || cell->GetAutoHeight())
        memo->SetSelStart(static_cast<int>(memo->GetText().size()));
    else
        CaretAtMouse = true;
    memo->SetAlignment(cell->GetAlignment());
    // Margins narrower than the editor's own inset stay at 0 pixels: a
    // negative value would become a huge unsigned margin.
    const int left = std::max(0, cell->GetTextLMargin() - 3), right = std::max(0, cell->GetTextRMargin() - 4);
    SendMessage(memo->GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(left, right));
}

TInplaceRichEdit* TCustomKivGrid::richEditor() {
    if (!FRichEditor) {
        FRichEditor = new TInplaceRichEdit(this);
        FRichEditor->SetGrid(this);
        FRichEditor->SetParent(this);
        FRichEditor->OnSelectionChange = [this](TObject* Sender) { RichEditSelectionChange(Sender); };
    }
    return FRichEditor;
}

void TCustomKivGrid::updateRich(int Row, int Col) {
    const bool created = !FRichEditor;
    TInplaceRichEdit* editor = richEditor();
    // Set up with its view held: the text is laid out once, at the size the
    // editor shows it, not again for each step (scroll bars, size).
    const TRichViewHold held(editor);
    if (created) {
        setupRich(Row, Col);
    } else if (editor->GetRow() != Row || editor->GetCol() != Col) {
        HideEdit();
        if (CanEditShow()) setupRich(Row, Col);
    }
    if (!CanEditShow()) return;
    const TRect rect = CellEditRect(Col, Row);
    if (!editor->IsShown() || !editor->PosEqual(rect)) editor->Move(rect);
}

void TCustomKivGrid::setupRich(int Row, int Col) {
    TCellInfo* cell = Cells(Row, Col);
    TInplaceRichEdit* editor = FRichEditor;
    editor->SetCell(Row, Col);
    const bool readOnly = CellReadOnly(cell);
    editor->SetReadOnly(readOnly);
    editor->SetEnabled(!readOnly);
    editor->SetWordWrap(cell->GetWordWrap());
    editor->SetDirectInput(cell->GetDirectInput());
    editor->UpdateContents();
    editor->SetHideSelection(false);
    editor->SetScrollBars(editorScrollBars(cell, Row, Col, cell->PeekFont() ? cell->GetFont() : GetFont()));
    TColor colour = cell->GetBackColor();
    if (Row < static_cast<int>(FRowInfos.size()) && FRowInfos[static_cast<std::size_t>(Row)].RowType == 0 &&
        OnDrawCellColor)
        OnDrawCellColor(this, Row, Col, colour);
    editor->SetColor(colour);
    const int end = static_cast<int>(editor->GetText().size());
    if (FOptions.Contains(kgoSelAllOnEdit))
        editor->SetSelection(0, end, false);
    else
        editor->SetSelection(end, end, false);
}

TInplaceEditor* TCustomKivGrid::CreateEditor() { return new TInplaceEditorList(this); }

TEditStyle TCustomKivGrid::GetEditStyle(int ACol, int ARow) {
    if (ErrorRowCol(ARow, ACol)) return esSimple;
    // A lookup field whose key can be written drops the text editor's lookup list.
    auto* editor = dynamic_cast<TInplaceEditorList*>(FEditor);
    if (editor) editor->SetLookupFlag(false);
    if (editableLookupField(ARow, ACol)) {
        if (editor) editor->SetLookupFlag(true);
        return esPickList;
    }
    switch (Cells(ARow, ACol)->GetCellType()) {
        case ctButton:
            return esEllipsis;
        case ctCombo:
        case ctDate:
            return esPickList;
        default:
            return esSimple;
    }
}

TInplaceEditor* TCustomKivGrid::CreateSpinEditor() { return new TInplaceSpinEditor(this); }

WideString TCustomKivGrid::GetEditText(TCellInfo* ACell, const WideString& Value) {
    WideString text = Value;
    if (!ACell) return text;
    if (OnGetText) OnGetText(this, ACell->GetRow(), ACell->GetCol(), text);
    DeleteThousandSept(ACell, text);
    if (OnEditText) OnEditText(this, ACell->GetRow(), ACell->GetCol(), text);
    return text;
}

// ---- Geometry ----

bool TCustomKivGrid::CanEditShow() {
    return FEditorMode && !(GetComponentState() & csDesigning) && HandleAllocated() &&
           (FOptions.Contains(kgoAlwaysShowEditor) || IsActiveControl());
}

TRect TCustomKivGrid::CellRect(int ARow, int ACol) {
    if (ErrorRowCol(ARow, ACol)) return TRect{};
    return cellObjectRect(ARow, ACol);
}

TRect TCustomKivGrid::CellEditRect(int ACol, int ARow) {
    TRect r;
    if (const TCellInfo* cell = PeekCell(ARow, ACol))
        r = cell->GetRect();
    else if (!ErrorRowCol(ARow, ACol))
        r = GetCellRect(ARow, ACol);
    else
        return TRect{};
    r.Left = std::max(r.Left, 0) + 1;
    r.Top = std::max(r.Top, 0) + 1;
    return r;
}

// ---- Commit ----

void TCustomKivGrid::UpdateText() {
    if (FEditControlType == ectRichEdit) {
        if (!FRichEditor || FRichEditor->GetRow() == -1 || FRichEditor->GetCol() == -1) return;
        SetRichEditText(FRichEditor->GetCol(), FRichEditor->GetRow());
        return;
    }
    // A change notification (a key) stores the text live, without a copy
    // (editorTextChanged); the final commit copies it.
    if (FEditControlType == ectMemo) {
        if (!FMemoEditor || FMemoEditor->GetRow() == -1 || FMemoEditor->GetCol() == -1) return;
        if (FChangeNotifying)
            editorTextChanged(FMemoEditor->GetCol(), FMemoEditor->GetRow(), FMemoEditor->TextView());
        else
            SetMemoText(FMemoEditor->GetCol(), FMemoEditor->GetRow(), FMemoEditor->GetText(), false);
        return;
    }
    if (FEditControlType != ectEdit || !FEditor || FEditor->GetRow() == -1 || FEditor->GetCol() == -1) return;
    if (FChangeNotifying) {
        WideString masked;
        editorTextChanged(FEditor->GetCol(), FEditor->GetRow(), FEditor->TextView(masked));
    } else {
        SetEditText(FEditor->GetCol(), FEditor->GetRow(), FEditor->GetText(), false);
    }
}

void TCustomKivGrid::SetEditText(int ACol, int ARow, const WideString& Value, bool AFlag) {
    commitText(ACol, ARow, Value, AFlag);
}

void TCustomKivGrid::SetMemoText(int ACol, int ARow, const WideString& Value, bool AFlag) {
    commitText(ACol, ARow, Value, AFlag);
}

void TCustomKivGrid::SetRichEditText(int ACol, int ARow) {
    if (ErrorRowCol(ARow, ACol) || FPreparing || !FRichEditor) return;
    TCellInfo* cell = Cells(ARow, ACol);
    const int row = FRichEditor->GetRow(), col = FRichEditor->GetCol();
    if (FChangeNotifying) {
        if (OnChange) OnChange(this, row, col);
        return;
    }
    if (CellReadOnly(cell)) return;
    cell->AssignRich(FRichEditor);
    UpdateRoundCell(GetCanvas(), ARow, ACol);
    TMemoryStream* rtf = cell->PeekRichText();
    const bool anyRich = (rtf && rtf->GetSize() > 0) || FEditUndoStream->GetSize() > 0;
    if (anyRich && GetRichString(rtf) != GetRichString(FEditUndoStream.get())) {
        if (OnUpdateData) OnUpdateData(this, row, col);
        if (OnAfterEdit) OnAfterEdit(this, row, col);
    }
}

TCellInfo* TCustomKivGrid::commitTarget(int ARow, int ACol) {
    if (ErrorRowCol(ARow, ACol)) return nullptr;
    TCellInfo* cell = Cells(ARow, ACol);
    // A read-only cell takes nothing: no text, no formula, no end events.
    return CellReadOnly(cell) ? nullptr : cell;
}

bool TCustomKivGrid::textStored(TCellInfo* Cell, int ACol, std::u16string_view Text) {
    // Esc gives a formula back its text and the value it still holds; only
    // the number flag that storing the text cleared must come back with it.
    const bool restored = FCancelling && Text == FSavedText;
    if (restored && IsFormulaText(Text)) Cell->SetFormulaNumber(FSavedIsNumber);
    if (FSortingColIndex == ACol && Text != FSavedText) ResetSortingCol();
    return restored;
}

// AFlag writes a bound field on a live update too.
void TCustomKivGrid::commitText(int ACol, int ARow, const WideString& Value, bool AFlag) {
    TCellInfo* cell = commitTarget(ARow, ACol);
    if (!cell) return;
    const bool live = FChangeNotifying;
    WideString text = Value;
    if (!live && OnSetText) OnSetText(this, ARow, ACol, text);
    cell->CheckNil();
    cell->StoreEditorText(text);
    const bool restored = textStored(cell, ACol, text);
    if (live) {
        if (OnChange) OnChange(this, ARow, ACol);
        commitBoundField(ARow, ACol, boundFieldDiffers(ARow, ACol, text, !AFlag), AFlag ? &text : nullptr);
        return;
    }
    UpdateRoundCell(GetCanvas(), ARow, ACol);
    commitBoundField(ARow, ACol, boundFieldDiffers(ARow, ACol, text, false), &text);
    // What Esc put back is what the cell held: an unchanged formula is
    // re-registered and recalculated only on the other commits.
    if (restored) return;
    finishCommit(cell, ARow, ACol, text);
}

// The live commit of commitText for a key, without its copies of the text:
// Text is the editor's own, read in place, and the cell takes it from the
// editor only when something reads the cell's text or the editor leaves the
// cell, so a key in a long text costs what it changes.  Text is read before
// OnChange, whose handler may replace it.
void TCustomKivGrid::editorTextChanged(int ACol, int ARow, std::u16string_view Text) {
    TCellInfo* cell = commitTarget(ARow, ACol);
    if (!cell) return;
    cell->CheckNil();
    cell->StoreEditorTextLater(Text.empty());
    textStored(cell, ACol, Text);
    const bool differs = boundFieldDiffers(ARow, ACol, Text, true);
    if (OnChange) OnChange(this, ARow, ACol);
    commitBoundField(ARow, ACol, differs, nullptr);
}

void TCustomKivGrid::finishCommit(TCellInfo* Cell, int ARow, int ACol, const WideString& Text) {
    if (Text == FSavedText && !IsFormulaText(Text)) return;
    if (IsFormulaText(FSavedText)) {
        DeleteFormulaCell(Cell);
        DeleteFormulaCellList(ARow, ACol, FSavedText, false);
    }
    if (IsFormulaText(Text)) {
        AddFormulaCell(Cell);
        AddFormulaCellList(ARow, ACol, Text);
        Cell->EvaluateFormula();
    }
    ClearRecalcNames();
    UpdateFormulaFromCell(ARow, ACol);
    ClearRecalcNames();
    if (OnUpdateData) OnUpdateData(this, ARow, ACol);
    if (OnAfterEdit) OnAfterEdit(this, ARow, ACol);
}

void TCustomKivGrid::UpdateRoundCell(TCanvas* ACanvas, int ARow, int ACol) {
    if (!PeekCell(ARow, ACol)) return;
    int row = ARow, col = ACol;
    GetRealRowCol(row, col);
    TCellInfo* cell = PeekCell(row, col);
    if (!cell) return;
    UpdateCell(ACanvas, cell, 0, 0, false, false);
    TCellData data;
    if (OnGetCellData) OnGetCellData(this, row, col, &data);
    // A side counts when its line and frame are on and the frame is 2 pixels or wider.
    auto thick = [&](bool Line, bool Frame, int Width, TCellDataMember LineM, TCellDataMember FrameM,
                     TCellDataMember WidthM, bool DataLine, bool DataFrame, int DataWidth) {
        const bool line = data.IsAssigned(LineM) ? DataLine : Line;
        const bool frame = data.IsAssigned(FrameM) ? DataFrame : Frame;
        const int width = data.IsAssigned(WidthM) ? DataWidth : Width;
        return line && frame && width >= 2;
    };
    const bool left =
        thick(cell->GetLeftLine(), cell->GetLeftFrame(), cell->GetLeftFrameWidth(), TCellDataMember::LeftLine,
              TCellDataMember::LeftFrame, TCellDataMember::LeftFrameWidth, data.GetLeftLine(),
              data.GetLeftFrame(), data.GetLeftFrameWidth());
    const bool top =
        thick(cell->GetTopLine(), cell->GetTopFrame(), cell->GetTopFrameWidth(), TCellDataMember::TopLine,
              TCellDataMember::TopFrame, TCellDataMember::TopFrameWidth, data.GetTopLine(),
              data.GetTopFrame(), data.GetTopFrameWidth());
    const bool right =
        thick(cell->GetRightLine(), cell->GetRightFrame(), cell->GetRightFrameWidth(),
              TCellDataMember::RightLine, TCellDataMember::RightFrame, TCellDataMember::RightFrameWidth,
              data.GetRightLine(), data.GetRightFrame(), data.GetRightFrameWidth());
    const bool bottom =
        thick(cell->GetBottomLine(), cell->GetBottomFrame(), cell->GetBottomFrameWidth(),
              TCellDataMember::BottomLine, TCellDataMember::BottomFrame, TCellDataMember::BottomFrameWidth,
              data.GetBottomLine(), data.GetBottomFrame(), data.GetBottomFrameWidth());
    auto redraw = [&](int R, int C) {
        if (ErrorRowCol(R, C)) return false;
        if (TCellInfo* other = PeekCell(R, C))
            UpdateCell(ACanvas, other, 0, 0, false, false);
        else
            UpdateEmptyCell(ACanvas, R, C, 0, 0, Selected(R, C), false);
        return true;
    };
    const bool l = left && redraw(row, col - 1);
    const bool t = top && redraw(row - 1, col);
    const bool r = right && redraw(row, col + 1);
    const bool b = bottom && redraw(row + 1, col);
    if (l || t) redraw(row - 1, col - 1);
    if (t || r) redraw(row - 1, col + 1);
    if (r || b) redraw(row + 1, col + 1);
    if (l || b) redraw(row + 1, col - 1);
}

// ---- Closing ----

void TCustomKivGrid::parkEditor() {
    if (FEditControlType == ectRichEdit) {
        if (!FRichEditor) return;
        FRichEditor->SetCell(-1, -1);
        FRichEditor->HideEditor();
        return;
    }
    if (FEditControlType == ectMemo) {
        if (!FMemoEditor) return;
        takeEditorText(FMemoEditor->GetRow(), FMemoEditor->GetCol());
        FMemoEditor->SetCell(-1, -1);
        FMemoEditor->HideEditor();
        return;
    }
    if (!FEditor) return;
    takeEditorText(FEditor->GetRow(), FEditor->GetCol());
    FEditor->SetCell(-1, -1);
    FEditor->HideEditor();
}

void TCustomKivGrid::takeEditorText(int Row, int Col) {
    if (ErrorRowCol(Row, Col)) return;
    if (TCellInfo* cell = PeekCell(Row, Col)) cell->TakeEditorText();
}

void TCustomKivGrid::HideEdit() {
    if (FEditControlType == ectEdit ? !FEditor : FEditControlType == ectMemo ? !FMemoEditor : !FRichEditor) return;
    try {
        UpdateText();
    } catch (...) {
        parkEditor();
        throw;
    }
    parkEditor();
}

void TCustomKivGrid::HideEditor() {
    if (!FEditorMode) return;
    FEditorMode = false;
    // The flags fall and the editor is parked on every way out; an exception
    // from a handler or a recalculation then goes on to the application.
    try {
        RaisedFlag hiding(FHiding);
        HideEdit();
        // Objects over the edited cell are repainted (KivGridObjects.cpp).
        UpdateOle();
        UpdateUserControl();
        UpdateChart();
    } catch (...) {
        FSavedText.clear();
        throw;
    }
    FSavedText.clear();
    if (FOptions.Contains(kgoRowSelect))
        SelectRow();
    else if (!FFocusMoving)
        DrawFocusRect(GetCanvas());
    DrawPagesLine(GetCanvas());
}

void TCustomKivGrid::restoreEditorText() {
    if (!FEditorMode) return;
    if (FEditControlType == ectEdit && FEditor) FEditor->SetText(FSavedText);
    if (FEditControlType == ectMemo && FMemoEditor) FMemoEditor->SetText(FSavedText);
    if (FEditControlType == ectRichEdit && FRichEditor) LoadRichEditLines(FRichEditor, FEditUndoStream.get());
}

void TCustomKivGrid::Cancel() {
    if (!FEditorMode) return;
    RaisedFlag cancelling(FCancelling);
    restoreEditorText();
    HideEditor();
}

// ---- Editor as cells see it ----

bool TCustomKivGrid::EditorOnCell(TEditControlType Kind, int Row, int Col) const {
    if (!FEditorMode || Kind != FEditControlType) return false;
    if (Kind == ectEdit) return FEditor && FEditor->GetRow() == Row && FEditor->GetCol() == Col;
    if (Kind == ectMemo) return FMemoEditor && FMemoEditor->GetRow() == Row && FMemoEditor->GetCol() == Col;
    return FRichEditor && FRichEditor->GetRow() == Row && FRichEditor->GetCol() == Col;
}

bool TCustomKivGrid::EditorVisible(TEditControlType Kind) const {
    if (Kind == ectEdit) return FEditor && FEditor->IsShown();
    if (Kind == ectMemo) return FMemoEditor && FMemoEditor->IsShown();
    return FRichEditor && FRichEditor->IsShown();
}

bool TCustomKivGrid::EditorTextAt(int Row, int Col, WideString& Text) const {
    if (FEditControlType == ectEdit && FEditor && FEditor->GetRow() == Row && FEditor->GetCol() == Col) {
        Text = FEditor->GetText();
        return true;
    }
    if (FEditControlType == ectMemo && FMemoEditor && FMemoEditor->GetRow() == Row &&
        FMemoEditor->GetCol() == Col) {
        Text = FMemoEditor->GetText();
        return true;
    }
    return false;
}

WideString TCustomKivGrid::GetEditorText(TEditControlType Kind) const {
    if (Kind == ectEdit && FEditor) return FEditor->GetText();
    if (Kind == ectMemo && FMemoEditor) return FMemoEditor->GetText();
    if (Kind == ectRichEdit && FRichEditor) return FRichEditor->GetText();
    return WideString();
}

void TCustomKivGrid::SetEditorText(TEditControlType Kind, const WideString& Text) {
    if (Kind == ectEdit && FEditor) {
        FEditor->SetText(Text);
    } else if (Kind == ectMemo && FMemoEditor) {
        NotificationGuard guard(*this);
        FMemoEditor->SetText(Text);
    } else {
        return;
    }
    FSavedText = Text;
}

void TCustomKivGrid::SetEditorEditMask(const WideString& Value) {
    if (FEditor) FEditor->SetEditMask(Value);
}

void TCustomKivGrid::SetEditorPasswordChar(char Value) {
    if (!FEditor) return;
    NotificationGuard guard(*this);
    FEditor->SetPasswordChar(static_cast<WideChar>(static_cast<unsigned char>(Value)));
}

void TCustomKivGrid::SetEditorMaxLength(TEditControlType Kind, int Value) {
    if (Kind == ectEdit && FEditor) FEditor->SetMaxLength(Value);
    if (Kind == ectMemo && FMemoEditor) FMemoEditor->SetMaxLength(Value);
    if (Kind == ectRichEdit && FRichEditor) FRichEditor->SetMaxLength(Value);
}

void TCustomKivGrid::NotifyCellChanged(int ARow, int ACol) {
    if (OnChange) OnChange(this, ARow, ACol);
    if (OnUpdateData) OnUpdateData(this, ARow, ACol);
}

}  // namespace kiv
