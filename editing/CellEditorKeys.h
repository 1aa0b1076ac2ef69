// What a cell's editors (one-line, memo, rich text) do alike: the read-only
// check, the focus, double-click and message steps, and the keys.  The
// arrows, Home and End pass to the grid at the text's edges (or with Ctrl)
// when the editor always shows, and Left and Right whenever typing opened
// it; Esc, Tab (without Alt), a plain Insert and Ctrl+Delete go to the grid;
// Shift+Insert and Delete are dropped in a cell that cannot change; F2, when
// the grid's OnKeyDown leaves it, drops the selection.
#pragma once

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"

namespace kiv {

// Whether the cell under an editor may change: not a read-only cell, and a
// maximum length that is not negative.
inline bool CellEditorCanModify(TCustomKivGrid* Grid, int Row, int Col, int MaxLength) {
    if (Grid && !Grid->ErrorRowCol(Row, Col))
        if (TCellInfo* c = Grid->PeekCell(Row, Col); c && Grid->CellReadOnly(c)) return false;
    return MaxLength >= 0;
}

// The message steps the editors take before their control's own: the grid
// stays the form's focused control while its editor types, and a press soon
// after the click that opened the editor is a double click.  True when the
// message is done with.
template <class Editor>
bool CellEditorWndProc(Editor& E, TCustomKivGrid* Grid, TMessage& Message, DWORD& LastClickTime) {
    if (Message.Msg == WM_SETFOCUS) {
        TCustomForm* form = GetParentForm(&E);
        if (!form || !Grid || form->SetFocusedControl(Grid)) E.Dispatch(Message);
        return true;
    }
    if (Message.Msg == WM_LBUTTONDOWN && LastClickTime != 0) {
        if (GetMessageTime() - LastClickTime < GetDoubleClickTime()) Message.Msg = WM_LBUTTONDBLCLK;
        LastClickTime = 0;
    }
    return false;
}

// The messages the memo and rich-text editors handle alike before their
// control (Base) does: the dialog code asks for Tab as well, paste, cut and
// clear act only while typed input is allowed, and a change of showing is the
// grid's business.
template <class Base>
void CellEditorDispatch(TMessage& Message, bool DirectInput, Base&& base) {
    switch (Message.Msg) {
        case WM_GETDLGCODE:
            base(Message);
            Message.Result |= DLGC_WANTTAB;
            return;
        case WM_PASTE:
        case WM_CUT:
        case WM_CLEAR:
            if (DirectInput) base(Message);
            return;
        case CM_SHOWINGCHANGED:
            return;
        default:
            base(Message);
    }
}

// Whether an editor's window stands at Loc, in the grid's client
// coordinates.
inline bool CellEditorPosEqual(TWinControl& E, TCustomKivGrid* Grid, const TRect& Loc) {
    if (!Grid || !E.HandleAllocated() || !Grid->HandleAllocated()) return false;
    TRect r;
    GetWindowRect(E.GetHandle(), r);
    MapWindowPoints(nullptr, Grid->GetHandle(), r);
    return r == Loc;
}

// The grid's OnKeyDown sees an editor's key as the grid's own.
inline void GridOnKeyDown(TCustomKivGrid* Grid, Word& Key, TShiftState Shift) {
    if (Grid && Grid->OnKeyDown) Grid->OnKeyDown(Grid, Key, Shift);
}

// Handles the shared keys (others are left alone); CanModify answers whether
// the cell may change.  False when the key is done with: F2 dropped the
// selection.  The editors befriend it: it hands keys on through their
// sendToGrid and reads their caret.
template <class Editor, class CanModify>
bool CellEditorKeyDown(Editor& E, TCustomKivGrid* Grid, Word& Key, TShiftState Shift, CanModify&& canModify) {
    // The caret at the text's start (or end) with no selection or the whole
    // text selected.
    const auto atLeftEdge = [&E] {
        const int length = static_cast<int>(E.GetText().size());
        const int start = E.GetSelStart(), end = start + E.GetSelLength();
        return E.GetCaretIndex() == 0 && start == 0 && (end == 0 || end == length);
    };
    const auto atRightEdge = [&E] {
        const int length = static_cast<int>(E.GetText().size());
        const int start = E.GetSelStart(), end = start + E.GetSelLength();
        return E.GetCaretIndex() == length && (start == 0 || start == end) && end == length;
    };
    const bool forward = Grid && Grid->GetOptions().Contains(kgoAlwaysShowEditor);
    const bool typed = Grid && Grid->GetTypedOpen();
    const bool ctrl = (Shift & ssCtrl) != 0;
    switch (Key) {
        case VK_LEFT:
            if ((forward && (ctrl || atLeftEdge())) || typed) E.sendToGrid(Key, Shift);
            break;
        case VK_RIGHT:
            if ((forward && (ctrl || atRightEdge())) || typed) E.sendToGrid(Key, Shift);
            break;
        case VK_HOME:
            if (forward && (ctrl || atLeftEdge())) E.sendToGrid(Key, Shift);
            break;
        case VK_END:
            if (forward && (ctrl || atRightEdge())) E.sendToGrid(Key, Shift);
            break;
        case VK_ESCAPE:
            E.sendToGrid(Key, Shift);
            break;
        case VK_TAB:
            if ((Shift & ssAlt) == 0) E.sendToGrid(Key, Shift);
            break;
        case VK_INSERT:
            if (Shift == 0)
                E.sendToGrid(Key, Shift);
            else if (Shift == ssShift && !canModify())
                Key = 0;
            break;
        case VK_DELETE:
            if (ctrl)
                E.sendToGrid(Key, Shift);
            else if (!canModify())
                Key = 0;
            break;
        case VK_F2:
            GridOnKeyDown(Grid, Key, Shift);
            if (Key == VK_F2) {
                E.Deselect();
                return false;
            }
            break;
        default:
            break;
    }
    return true;
}

}  // namespace kiv
