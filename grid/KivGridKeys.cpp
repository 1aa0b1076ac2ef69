// TCustomKivGrid: the grid window's keyboard and focus messages.
//
//   ---- Messages ----      dispatchKeys routes WM_CHAR, WM_GETDLGCODE,
//                           WM_SETFOCUS, WM_KILLFOCUS and the editor's WM_COMMAND
//   ---- Key table ----     KeyDown -> DoKeyDown: arrows (arrowMove, or
//                           extendSelection with Shift), Tab, Esc (escapeKey),
//                           paging, F2, the Ctrl shortcuts, Del, Ins
//   ---- Enter ----         KeyPress: the Tab target, else MoveDirEnter fed
//                           to DoKeyDown as an arrow (FromEnter)
//   ---- Typed characters ---- WMChar -> ShowEditorChar
//
// Shift states compare whole: "Shift" is exactly {ssShift}, so Ctrl+Shift+C
// is not Ctrl+C.
#include <algorithm>

#include "editing/InplaceEditor.h"
#include "editing/InplaceMemo.h"
#include "grid/GridFlags.h"
#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "grid/KivTitlePanel.h"
#include "model/CellInfo.h"
#include "model/Messages.h"
#include "platform/data/DB.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"

namespace kiv {

// ---- Messages ----

bool TCustomKivGrid::dispatchKeys(TMessage& Message) {
    // Returns true for the messages handled here and false for any other, so the caller can route
    // that message on. A WM_TIMER whose id is not 1 also counts as not handled.
    switch (Message.Msg) {
        case WM_CHAR:
            WMChar(Message);
            return true;
        case WM_GETDLGCODE:
            WMGetDlgCode(Message);
            return true;
        case WM_SETFOCUS:
            WMSetFocus(Message);
            return true;
        case WM_KILLFOCUS:
            WMKillFocus(Message);
            return true;
        case WM_COMMAND:
            WMCommand(Message);
            return true;
        case WM_TIMER:
            if (Message.WParam == 1) {
                Timer(this);
                return true;
            }
            return false;
        case WM_LBUTTONDOWN:
            // A press in a just-opened editor soon after this one makes a double click.
            TCustomControl::Dispatch(Message);
            if (FEditor) FEditor->SetLastClickTime(GetMessageTime());
            if (FMemoEditor) FMemoEditor->SetLastClickTime(GetMessageTime());
            if (FRichEditor) FRichEditor->SetLastClickTime(GetMessageTime());
            return true;
        default:
            return false;
    }
}

// The base dispatch runs first. The grid then reacts only to EN_CHANGE sent by the window of one
// of its three editors while that editor is shown. Nothing reaches UpdateText while the grid is
// being destroyed or FNotifyGuard is raised.
void TCustomKivGrid::WMCommand(TMessage& Message) {
    TCustomControl::Dispatch(Message);
    if (FDestroying || FNotifyGuard) return;
    // For a notification from a child control, WM_COMMAND carries that control's window handle in
    // LParam, which is compared with each editor's handle.
    const HWND from = reinterpret_cast<HWND>(Message.LParam);
    const bool text =
        FEditor && FEditor->HandleAllocated() && from == FEditor->GetHandle() && FEditor->IsShown();
    const bool memo = FMemoEditor && FMemoEditor->HandleAllocated() && from == FMemoEditor->GetHandle() &&
                      FMemoEditor->IsShown();
    const bool rich = FRichEditor && FRichEditor->HandleAllocated() && from == FRichEditor->GetHandle() &&
                      FRichEditor->IsShown();
    if (!text && !memo && !rich) return;
    // HIWORD(WParam) holds the notification code; other edit notifications, such as focus changes,
    // are ignored.
    if (HIWORD(Message.WParam) != EN_CHANGE) return;
    // FChangeNotifying is raised through RaisedFlag for as long as UpdateText runs.
    RaisedFlag notifying(FChangeNotifying);
    UpdateText();
}

void TCustomKivGrid::WMGetDlgCode(TMessage& Message) {
    // The dialog manager then leaves arrow keys and characters to the grid instead of using them
    // for dialog navigation; these two bits are set on every call.
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    // Tab stays inside the grid except from its last Tab stop.
    const bool tabDown = (GetKeyState(VK_TAB) & 0x8000) != 0;
    if (!(tabDown && IsLastTabCell(FRealRow, FRealCol))) Message.Result |= DLGC_WANTTAB;
}

// WM_SETFOCUS names in WParam the window that lost the focus. If the focus comes back from one of
// the grid's own editors, UpdateEdit is skipped.
void TCustomKivGrid::WMSetFocus(TMessage& Message) {
    TCustomControl::Dispatch(Message);
    if (FDestroying) return;
    if (FEditorMode &&
        !(FEditor && FEditor->HandleAllocated() &&
          reinterpret_cast<HWND>(Message.WParam) == FEditor->GetHandle()) &&
        !(FMemoEditor && FMemoEditor->HandleAllocated() &&
          reinterpret_cast<HWND>(Message.WParam) == FMemoEditor->GetHandle()) &&
        !(FRichEditor && FRichEditor->HandleAllocated() &&
          reinterpret_cast<HWND>(Message.WParam) == FRichEditor->GetHandle()))
        UpdateEdit();
    // A selection is repainted whole. Otherwise only the focus cell is redrawn, and only when no
    // focus move is in progress, no editor is open and no mouse button is held.
    if (FSelTop != -1) {
        Invalidate();
    } else if (hasFocusCell() && !FFocusMoving && !FEditorMode && (GetKeyState(VK_LBUTTON) & 0x8000) == 0 &&
               (GetKeyState(VK_MBUTTON) & 0x8000) == 0 && (GetKeyState(VK_RBUTTON) & 0x8000) == 0) {
        RefreshCell(FRealRow, FRealCol);
    }
}

// WM_KILLFOCUS names in WParam the window that takes the focus. Handing it to one of the grid's
// editors leaves the editor open; any other window closes it through HideEditor.
void TCustomKivGrid::WMKillFocus(TMessage& Message) {
    TCustomControl::Dispatch(Message);
    if (FDestroying) return;
    // RestoreFocus runs only when the parent form's active control is a direct child of the grid.
    if (const TCustomForm* form = GetParentForm(this))
        if (const TWinControl* active = form->GetActiveControl(); active && active->GetParent() == this)
            RestoreFocus();
    if (FEditorMode &&
        !(FEditor && FEditor->HandleAllocated() &&
          reinterpret_cast<HWND>(Message.WParam) == FEditor->GetHandle()) &&
        !(FMemoEditor && FMemoEditor->HandleAllocated() &&
          reinterpret_cast<HWND>(Message.WParam) == FMemoEditor->GetHandle()) &&
        !(FRichEditor && FRichEditor->HandleAllocated() &&
          reinterpret_cast<HWND>(Message.WParam) == FRichEditor->GetHandle()))
        HideEditor();
    // Repainting follows the same rule as on gaining focus, without the editor and mouse
    // conditions.
    if (FSelTop != -1)
        Invalidate();
    else if (hasFocusCell() && !FFocusMoving)
        RefreshCell(FRealRow, FRealCol);
}

// ---- Key table ----

void TCustomKivGrid::KeyDown(Word& Key, TShiftState Shift) {
    // While a pick list is open, it receives the key and the grid's key table is skipped.
    if (GetPickListOpen()) {
        DoPopupListKeyDown(Key, Shift);
        return;
    }
    TCustomControl::KeyDown(Key, Shift);
    // FKeyHandling and FFocusMoving stay raised through the whole key table, so code reached from
    // a key can tell it runs inside key handling.
    RaisedFlag keys(FKeyHandling);
    RaisedFlag moving(FFocusMoving);
    DoKeyDown(Key, Shift, false);
}

void TCustomKivGrid::DoKeyDown(Word& Key, TShiftState Shift, bool FromEnter) {
    // Shift+Tab becomes a plain Left arrow. It then moves back through FindLeftEnterCell instead
    // of SelectNext.
    if (Key == VK_TAB && Shift == ssShift) {
        Key = VK_LEFT;
        Shift = 0;
    }
    // Each state is one exact set. Ctrl+Shift+Del, for example, is neither ctrl nor none, so the
    // Delete case does nothing for it.
    const bool none = Shift == 0, shift = Shift == ssShift, ctrl = Shift == ssCtrl;
    const bool editing = FOptions.Contains(kgoEditing);
    switch (Key) {
        case VK_DOWN:
        case VK_UP:
        case VK_LEFT:
        case VK_RIGHT: {
            // Without multi-select, or with the editor always shown, Shift+arrow moves like a
            // plain arrow; so does Ctrl+arrow.
            if (shift && FOptions.Contains(kgoMultiSelect) && !FOptions.Contains(kgoAlwaysShowEditor)) {
                extendSelection(Key);
                return;
            }
            if (Key == VK_DOWN || Key == VK_UP) {
                // FSkipNextArrow swallows exactly one Up or Down and then clears itself.
                if (FSkipNextArrow) {
                    FSkipNextArrow = false;
                    return;
                }
                TCellInfo* cell = hasFocusCell() ? PeekCell(FRealRow, FRealCol) : nullptr;
                // On a radio-button cell, Up and Down change the chosen item instead of moving,
                // unless they come from Enter. With 3 items: index 2 plus Down stays 2; index -1
                // becomes 0 with either key.
                if (!FromEnter && cell && cell->GetCellType() == ctRadioButton && cell->PeekItems() &&
                    cell->GetItems()->GetCount() > 0) {
                    const int item = cell->GetItemIndex();
                    if (Key == VK_DOWN) {
                        if (item < cell->GetItems()->GetCount() - 1) cell->SetItemIndex(item + 1);
                    } else if (item >= 1) {
                        cell->SetItemIndex(item - 1);
                    } else if (item != 0) {
                        cell->SetItemIndex(0);
                    }
                    return;
                }
                // downOnLastRecord answering true ends the key with no move and no appended row.
                if (Key == VK_DOWN && !FromEnter && downOnLastRecord()) return;
                // Down on the last row appends a row and focuses it, but only when appending and
                // editing are both allowed and the key does not come from Enter.
                if (Key == VK_DOWN && !FromEnter && FRealRow == FRows - 1 &&
                    FOptions.Contains(kgoCanAppend) && editing) {
                    AppendRow();
                    SetRow(FRows - 1);
                    return;
                }
            }
            // Right advances through SelectNext, as Tab does; Up, Down and Left go through
            // arrowMove.
            if (Key == VK_RIGHT)
                SelectNext();
            else
                arrowMove(Key);
            return;
        }
        case VK_TAB: {
            // A cell's own Tab target is used only when both its row and column are set and valid.
            // A target that is fixed, already focused or unable to take the focus falls back to
            // SelectNext. The index is row * FCols + col; for example, row 2, column 3 in 10
            // columns gives 23.
            const TCellInfo* cell = hasFocusCell() ? PeekCell(FRealRow, FRealCol) : nullptr;
            if (cell && cell->GetTabNextRow() != -1 && cell->GetTabNextCol() != -1 &&
                !ErrorRowCol(cell->GetTabNextRow(), cell->GetTabNextCol())) {
                const int row = cell->GetTabNextRow(), col = cell->GetTabNextCol();
                if (CellFixed(PeekCell(row, col))) {
                    SelectNext();
                } else if (!EqualCellRect(row * FCols + col, FFocusIndex) &&
                           CellCanSetFocus(row * FCols + col, true)) {
                    SetFocusCell(row, col);
                } else {
                    SelectNext();
                }
                return;
            }
            SelectNext();
            return;
        }
        case VK_ESCAPE:
            escapeKey();
            return;
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME: {
            // Home and End scroll to the first and last rows, not columns. All four keys scroll
            // vertically through WMVScroll, as a scroll bar message would.
            const int code = Key == VK_PRIOR  ? SB_PAGEUP
                             : Key == VK_NEXT ? SB_PAGEDOWN
                             : Key == VK_END  ? SB_BOTTOM
                                              : SB_TOP;
            TWMScroll msg(WM_VSCROLL, code);
            WMVScroll(msg);
            return;
        }
        case VK_F2:
            if (hasFocusCell() && !FEditorMode) Edit();
            return;
        case 'A':
            // On a sheet with no rows or no columns, Ctrl+A does nothing, since SelectCells would
            // get a negative last index.
            if (ctrl && FOptions.Contains(kgoCanSelectAll) && FRows > 0 && FCols > 0)
                SelectCells(0, 0, FRows - 1, FCols - 1);
            return;
        case 'F':
            if (ctrl && hasFocusCell()) ShowFindDialog();
            return;
        case VK_DELETE:
            // Ctrl+Del deletes the row when allowed. Plain Del clears the cells. Shift+Del, or
            // Ctrl+Del without the needed options, does nothing.
            if (ctrl && FOptions.Contains(kgoCanDelete) && editing && hasFocusCell())
                deleteRowKey();
            else if (none)
                DeleteSelection();
            return;
        case VK_INSERT:
            // Insert is taken in any shift state.
            if ((FOptions.Contains(kgoCanInsert) || FOptions.Contains(kgoCanAppend)) && hasFocusCell() &&
                editing)
                insertKey();
            return;
        case 'X':
            // The virtual-key code for a letter is its uppercase character whatever the case, so
            // 'X', 'C' and 'V' match the letter keys.
            if (ctrl && FOptions.Contains(kgoCanCut)) CutToClipBoard();
            return;
        case 'C':
            if (ctrl && FOptions.Contains(kgoCanCopy)) CopyToClipBoard();
            return;
        case 'V':
            // A bound body row takes a paste only while its data set can be
            // modified.
            if (ctrl && FOptions.Contains(kgoCanPaste) && editing && pasteReachesDataSet())
                PasteFromClipBoard(false);
            return;
        default:
            return;
    }
}

// Returns true when the data set has no records, or when the focus row is a title or footer row.
// For example, with 1 title row, 10 rows and 1 footer row, body rows 1 to 8 need a modifiable
// bound data set.
bool TCustomKivGrid::pasteReachesDataSet() const {
    if (!DataSetHasRecords() || FRealRow < FTitleRows || FRealRow >= FRows - FFooterRows) return true;
    const TDataSet* data = boundDataSet();
    return data && data->GetCanModify();
}

// The Find functions move row and col in place and report whether a target exists. Any key other
// than Down or Up is treated as Left.
void TCustomKivGrid::arrowMove(Word Key) {
    if (ErrorRowCol(FRealRow, FRealCol)) return;
    const int oldRow = FRealRow, oldCol = FRealCol;
    int row = FRealRow, col = FRealCol;
    const bool found = Key == VK_DOWN ? FindBottomEnterCell(row, col)
                       : Key == VK_UP ? FindTopEnterCell(row, col)
                                      : FindLeftEnterCell(row, col);
    if (found) {
        // OnLeaveCell fires before OnBeforeEnterCell can veto the move. A veto therefore returns
        // after the leave event, with the position unchanged.
        if (OnLeaveCell) OnLeaveCell(this, oldRow, oldCol);
        if (OnBeforeEnterCell) {
            bool canSelect = true;
            OnBeforeEnterCell(this, row, col, canSelect);
            if (!canSelect) return;
        }
        followRowRecord(oldRow, row, col, Key);
        row = std::min(row, FRows - 1);  // dropping an inserted record rebuilds the rows
        // The editor closes only when the focus actually changes cell.
        if (row != oldRow || col != oldCol) HideEditor();
        InternalClearSelection();
        FRealRow = row;
        FRealCol = col;
    }
    // These run even when no target was found.
    GetNearSelectCell(false);
    SelectRow();
    // With the position unchanged, the grid neither scrolls nor calls enterFollowUp.
    if (FRealRow == oldRow && FRealCol == oldCol) return;
    ShowCell(FRealRow, FRealCol);
    InternalSetRow(true);
    // The grid and both title panels are painted at once, before the new cell's rectangle is
    // measured against the client area.
    if (HandleAllocated()) {
        UpdateWindow(GetHandle());
        for (TInnerPanel* panel : {FRowTitlePanel, FColTitlePanel})
            if (panel && panel->HandleAllocated()) UpdateWindow(panel->GetHandle());
        // A partly shown cell gets one more line so its far edge shows.
        const TRect r = GetCellRect(FRealRow, FRealCol);
        // Down scrolls one line when the cell's bottom reaches the client height. Up scrolls when
        // the bottom lies within the frozen top area. Left scrolls only for a column that is not
        // itself frozen.
        if (Key == VK_DOWN && r.Bottom >= GetClientHeight()) {
            TWMScroll msg(WM_VSCROLL, SB_LINEDOWN);
            WMVScroll(msg);
        } else if (Key == VK_UP && r.Bottom <= GetTopFixSpace()) {
            TWMScroll msg(WM_VSCROLL, SB_LINEUP);
            WMVScroll(msg);
        } else if (Key == VK_LEFT && r.Right <= GetLeftFixSpace() &&
                   !(CheckFixColCount() && FRealCol < FFixColCount)) {
            TWMScroll msg(WM_HSCROLL, SB_LINELEFT);
            WMHScroll(msg);
        }
    }
    if (found) enterFollowUp();
}

// The far corner starts at the existing selection's far corner, or at the focus cell when nothing
// is selected. The focus cell stays the fixed corner.
void TCustomKivGrid::extendSelection(Word Key) {
    if (ErrorRowCol(FRealRow, FRealCol)) return;
    int farRow = FSelTop != -1 ? FFarRow : FRealRow;
    int farCol = FSelTop != -1 ? FFarCol : FRealCol;
    if (ErrorRowCol(farRow, farCol)) farRow = FRealRow, farCol = FRealCol;
    // One step of the far corner; false at the sheet's edge.
    auto step = [&]() {
        const TCellInfo* cell = PeekCell(farRow, farCol);
        if (cell && !selectionSpan(cell)) cell = nullptr;  // a group header steps cell by cell
        const bool master = cell && cell->GetNeedDraw() && (cell->GetRows() > 1 || cell->GetCols() > 1);
        const bool covered = cell && !cell->GetNeedDraw() && cell->GetMergeRow() >= 0;
        switch (Key) {
            case VK_DOWN:
                if (master) farRow = cell->GetRow() + cell->GetRows() - 1;
                if (farRow >= FRows - 1) return false;
                ++farRow;
                return true;
            case VK_RIGHT:
                if (master) farCol = cell->GetCol() + cell->GetCols() - 1;
                if (farCol >= FCols - 1) return false;
                ++farCol;
                return true;
            case VK_UP:
                if (covered) farRow = cell->GetMergeRow();
                if (farRow < 1) return false;
                --farRow;
                return true;
            default:
                if (covered) farCol = cell->GetMergeCol();
                if (farCol < 1) return false;
                --farCol;
                return true;
        }
    };
    // A first step blocked at the sheet's edge leaves the selection as it is.
    if (!step()) return;
    TGridRegion region = InternalGetSelection(FRealRow, FRealCol, farRow, farCol);
    // A step that stays inside a merge changes nothing: go on until it shows.
    while (region == GetSelection() && step())
        region = InternalGetSelection(FRealRow, FRealCol, farRow, farCol);
    InternalClearSelection();
    SelectCells(region.FirstRow, region.FirstCol, region.LastRow, region.LastCol);
    // SelectCells stores the region's corner. The stepped corner is put back so that the next
    // Shift+arrow continues from it rather than from the widened edge.
    FFarRow = farRow;
    FFarCol = farCol;
}

void TCustomKivGrid::escapeKey() {
    const bool hadEditor = FEditorMode;
    // The editor takes its saved text back, then closes, committing it.
    if (FEditorMode) Cancel();
    // cancelBoundEdit is told whether an editor was open before Cancel closed it.
    cancelBoundEdit(hadEditor);
    // Outside a row or column sizing drag, Escape only scrolls the focus cell into view.
    if (FState != gsRowSizing && FState != gsColSizing) {
        ShowCell(FRealRow, FRealCol);
        return;
    }
    // Abort a sizing drag: the XOR line drawn again at its place erases it.
    const int shadow = ShadowWidth();
    if (FMovingLinePoint != TPoint{-1, -1}) {
        const TPoint at = FMovingLinePoint;
        if (FState == gsColSizing)
            DrawMovingLine({at.X, FTopMargin + FOriginY},
                           {at.X, FTotalHeight - shadow - FBottomMargin + FOriginY});
        else
            DrawMovingLine({FLeftMargin + FOriginX, at.Y},
                           {FTotalWidth - shadow - FRightMargin + FOriginX, at.Y});
    }
    // Every drag field returns to -1 and the state to normal, so the next mouse press starts from
    // a clean state.
    FMovingLinePoint = FTrackingPoint = TPoint{-1, -1};
    FDragTop = FDragLeft = FDragBottom = FDragRight = -1;
    FSizingRow = FSizingCol = -1;
    FMouseIsDown = false;
    FState = gsNormal;
    HideSizeTip();
    kiv::SetCursor(Screen->GetCursors(crCross));
}

void TCustomKivGrid::deleteRowKey() {
    // A bound body row deletes its record; outside the body nothing happens.
    const bool bound = DataSetHasRecords();
    // On a bound sheet, a title or footer row, or a read-only data set, ends the key before any
    // confirmation is asked.
    if (bound && !(InDBBody(FRealRow) && boundDataSet()->GetCanModify())) return;
    if (FOptions.Contains(kgoConfirmDelete) &&
        MessageBox(LoadResString(SDeleteRecordQuestion), LoadResString(SErrorCaption),
                   MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL)
        return;
    if (bound) {
        // The data set is first moved to the focus row's record, so Delete removes that record.
        SetActiveRecNo(GetActiveRow(FRealRow));
        boundDataSet()->Delete();
        return;
    }
    DeleteRow(FRealRow);
}

void TCustomKivGrid::insertKey() {
    if (DataLinkActive()) {
        // A new record in the body of a modifiable data set.
        TDataSet* data = boundDataSet();
        // An empty data set counts as the body, so Insert can add its first record.
        const bool inBody = !DataSetHasRecords() || InDBBody(FRealRow);
        if (!inBody || !data->GetCanModify()) return;
        // Insert wins over Append when both options are set, both for the data set and for plain
        // rows.
        if (FOptions.Contains(kgoCanInsert))
            data->Insert();
        else
            data->Append();
        return;
    }
    if (FOptions.Contains(kgoCanInsert)) {
        InsertRow(FRealRow, 1, true);
        return;
    }
    AppendRow();
    SetRow(FRows - 1);
}

// ---- Enter ----

void TCustomKivGrid::KeyPress(WideChar& Key) {
    // FSkipNextKeyPress swallows one character and clears itself.
    if (FSkipNextKeyPress) {
        FSkipNextKeyPress = false;
        return;
    }
    TCustomControl::KeyPress(Key);
    RaisedFlag keys(FKeyHandling);
    // Only Enter is handled below; every other character has already gone to the base class.
    if (Key != u'\r') return;
    if (hasFocusCell()) {
        const TCellInfo* cell = PeekCell(FRealRow, FRealCol);
        // A Tab target is used as in DoKeyDown, but a target that is unusable falls through to the
        // usual Enter handling instead of SelectNext.
        if (cell && cell->GetTabNextRow() != -1 && cell->GetTabNextCol() != -1 &&
            !ErrorRowCol(cell->GetTabNextRow(), cell->GetTabNextCol())) {
            const int row = cell->GetTabNextRow(), col = cell->GetTabNextCol();
            const int index = row * FCols + col;
            if (!CellFixed(PeekCell(row, col)) && !EqualCellRect(index, FFocusIndex) &&
                CellCanSetFocus(index, true)) {
                SetFocusCell(row, col);
                return;
            }
        }
    }
    TCellInfo* cell = hasFocusCell() ? PeekCell(FRealRow, FRealCol) : nullptr;
    const bool keepsEnter = cell && (cell->GetCellType() == ctRichEdit || cell->GetCellType() == ctMemo);
    // An open memo or rich editor types the line break itself.
    if (FEditorMode && keepsEnter) return;
    // With no move direction, Enter toggles the editor: it closes an open one, or opens one on a
    // focus cell that is not fixed. A checkbox cell that is not read-only flips as well, and Key
    // becomes 0 only on this path.
    if (FMoveDirEnter == mdNone) {
        if (FEditorMode) {
            if (!keepsEnter) HideEditor();
        } else if (hasFocusCell() && !CellFixed(cell)) {
            Edit();
        }
        if (cell && cell->GetCellType() == ctCheckBox && !GetCellReadOnly(FRealRow, FRealCol))
            cell->SetChecked(!cell->GetChecked());
        Key = 0;
        return;
    }
    if (FEditorMode) {
        if (keepsEnter) return;
        HideEditor();
    }
    if (!hasFocusCell()) return;
    // Any direction other than left, top or right maps to Down.
    Word arrow = FMoveDirEnter == mdLeft    ? VK_LEFT
                 : FMoveDirEnter == mdTop   ? VK_UP
                 : FMoveDirEnter == mdRight ? VK_RIGHT
                                            : VK_DOWN;
    RaisedFlag moving(FFocusMoving);
    // Shift is passed as 0 and FromEnter as true. Enter thus never extends a selection, changes a
    // radio item, stops on the last record or appends a row.
    DoKeyDown(arrow, 0, true);
}

// ---- Typed characters ----

void TCustomKivGrid::WMChar(TMessage& Message) {
    // A focus index outside the sheet gives the character to the default handling.
    if (ErrorRowCol(GetRowByIndex(FFocusIndex), GetColByIndex(FFocusIndex))) {
        TCustomControl::Dispatch(Message);
        return;
    }
    int row = GetRowByIndex(FFocusIndex), col = GetColByIndex(FFocusIndex);
    GetRealRowCol(row, col);
    TCellInfo* cell = Cells(row, col);
    const auto ch = static_cast<WideChar>(LOWORD(Message.WParam));
    // Checkboxes, radio buttons, read-only cells and fixed cells take no typed characters; fixed
    // cells are the exception in the designer grid.
    const bool refused = cell->GetCellType() == ctCheckBox || cell->GetCellType() == ctRadioButton ||
                         (CellFixed(cell) && !FDesignerGrid) || GetCellReadOnly(row, col);
    // Control characters other than Backspace (8) get the default handling; Ctrl+A, for example,
    // arrives as 1. Backspace opens the editor like a printable character.
    if (refused || (ch != 8 && ch < 32)) {
        TCustomControl::Dispatch(Message);
        return;
    }
    if (FFocusIndex >= 0) RestoreFocus();
    ShowCell(row, col);
    ShowEditorChar(ch);
    // A result of 0 marks WM_CHAR as processed.
    Message.Result = 0;
}

}  // namespace kiv
