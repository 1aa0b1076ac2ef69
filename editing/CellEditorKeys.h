// What a cell's editors (one-line, memo, rich text) do alike: the read-only
// check, the focus, double-click and message steps, and the keys.  The
// arrows, Home and End pass to the grid at the text's edges (or with Ctrl)
// when the editor always shows, and Left and Right whenever typing opened
// it; Esc, Tab (without Alt), a plain Insert and Ctrl+Delete go to the grid;
// Shift+Insert and Delete are dropped in a cell that cannot change; F2, when
// the grid's OnKeyDown leaves it, drops the selection.  The members of the
// memo and rich-text editors' common layer (CellEditor.h) follow at the end.
#pragma once

#include <exception>

#include "editing/CellEditor.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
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

// ---- TCellEditor (CellEditor.h) ----

namespace kiv {

template <class Base>
TCellEditor<Base>::TCellEditor(TComponent* AOwner) : Base(AOwner) {
    this->SetBorderStyle(bsNone);
}

template <class Base>
void TCellEditor<Base>::internalMove(const TRect& Loc, bool Redraw) {
    if (Loc.Right <= Loc.Left || Loc.Bottom <= Loc.Top) {
        HideEditor();
        return;
    }
    TCustomKivGrid* grid = this->GetGrid();
    HWND wnd = this->GetHandle();
    if (!IsWindowVisible(wnd)) Redraw = true;
    FRepaintCell = false;
    Invalidate();
    SetWindowPos(wnd, nullptr, Loc.Left, Loc.Top, Loc.Width(), Loc.Height(), SWP_SHOWWINDOW);
    BoundsChanged();
    FRepaintCell = true;
    if (Redraw) Invalidate();
    if (grid && grid->HandleAllocated() && GetFocus() == grid->GetHandle()) kiv::SetFocus(wnd);
}

template <class Base>
void TCellEditor<Base>::UpdatePos(const TRect& Loc) {
    if (!this->GetGrid() || PosEqual(Loc)) return;
    SetWindowPos(this->GetHandle(), nullptr, Loc.Left, Loc.Top, Loc.Width(), Loc.Height(), SWP_SHOWWINDOW);
}

template <class Base>
bool TCellEditor<Base>::PosEqual(const TRect& Loc) {
    return CellEditorPosEqual(*this, this->GetGrid(), Loc);
}

template <class Base>
bool TCellEditor<Base>::IsShown() const {
    return this->HandleAllocated() && IsWindowVisible(const_cast<TCellEditor*>(this)->GetHandle());
}

template <class Base>
void TCellEditor<Base>::HideEditor() {
    if (!this->HandleAllocated() || !IsWindowVisible(this->GetHandle())) return;
    TCustomKivGrid* grid = this->GetGrid();
    HWND wnd = this->GetHandle();
    const bool hadFocus = GetFocus() == wnd;
    FRepaintCell = false;
    Invalidate();
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW);
    FRepaintCell = true;
    Invalidate();
    if (hadFocus && grid && grid->HandleAllocated() && IsWindowEnabled(grid->GetHandle()) &&
        IsWindowVisible(grid->GetHandle()))
        kiv::SetFocus(grid->GetHandle());
}

template <class Base>
void TCellEditor<Base>::Invalidate() {
    if (!this->HandleAllocated()) return;
    ValidateRect(this->GetHandle(), nullptr);
    InvalidateRect(this->GetHandle(), nullptr, true);
    TCustomKivGrid* grid = this->GetGrid();
    if (!FRepaintCell || !grid || !grid->HandleAllocated()) return;
    // The cell under the editor is drawn at once so its edges never lag.
    try {
        if (TCellInfo* c = cell()) grid->DrawCell(grid->GetCanvas(), c, 0, 0, false, false);
    } catch (const std::exception&) {
    }
}

template <class Base>
void TCellEditor<Base>::Deselect() {
    SendMessage(this->GetHandle(), EM_SETSEL, 0x7FFFFFFF, static_cast<LPARAM>(-1));
}

template <class Base>
void TCellEditor<Base>::SetFocus() {
    if (!this->CanFocus() || !this->HandleAllocated() || !IsWindowEnabled(this->GetHandle()) ||
        !IsWindowVisible(this->GetHandle()))
        return;
    kiv::SetFocus(this->GetHandle());
}

template <class Base>
TCellInfo* TCellEditor<Base>::cell() {
    TCustomKivGrid* grid = this->GetGrid();
    if (!grid || grid->ErrorRowCol(FRow, FCol)) return nullptr;
    return grid->Cells(FRow, FCol);
}

template <class Base>
bool TCellEditor<Base>::EditCanModify() {
    return CellEditorCanModify(this->GetGrid(), FRow, FCol, this->GetMaxLength());
}

template <class Base>
void TCellEditor<Base>::WndProc(TMessage& Message) {
    if (!CellEditorWndProc(*this, this->GetGrid(), Message, FLastClickTime)) Base::WndProc(Message);
}

template <class Base>
void TCellEditor<Base>::Dispatch(TMessage& Message) {
    // A text set from outside replaces the typed one silently: the cell
    // takes the typed text first, as a key's change left it.
    if (Message.Msg == WM_SETTEXT)
        if (TCustomKivGrid* grid = this->GetGrid()) grid->takeEditorText(FRow, FCol);
    CellEditorDispatch(Message, FDirectInput, [this](TMessage& M) { Base::Dispatch(M); });
}

template <class Base>
void TCellEditor<Base>::sendToGrid(Word& Key, TShiftState Shift) {
    if (TCustomKivGrid* grid = this->GetGrid()) grid->KeyDown(Key, Shift);
    Key = 0;
}

template <class Base>
void TCellEditor<Base>::KeyDown(Word& Key, TShiftState Shift) {
    // Up, Down, PgUp and PgDn are not shared: they move the caret between lines.
    if (!CellEditorKeyDown(*this, this->GetGrid(), Key, Shift, [this] { return EditCanModify(); })) return;
    if (Key == 0) return;
    GridOnKeyDown(this->GetGrid(), Key, Shift);
    if (Key != 0) Base::KeyDown(Key, Shift);
}

template <class Base>
void TCellEditor<Base>::KeyPress(WideChar& Key) {
    if (TCustomKivGrid* grid = this->GetGrid()) grid->KeyPress(Key);
    if (Key == 9 || Key == 27) Key = 0;
    if ((Key == 8 || Key == 22 || Key == 24 || Key >= 32) && !EditCanModify()) Key = 0;
    if (!FDirectInput) Key = 0;
    // Enter goes on to the control: a line break.
    if (Key != 0) Base::KeyPress(Key);
}

template <class Base>
void TCellEditor<Base>::KeyUp(Word& Key, TShiftState Shift) {
    Base::KeyUp(Key, Shift);
    if (TCustomKivGrid* grid = this->GetGrid()) grid->KeyUp(Key, Shift);
}

template <class Base>
void TCellEditor<Base>::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (TCustomKivGrid* grid = this->GetGrid()) grid->SetTypedOpen(false);
    Base::MouseDown(Button, Shift, X, Y);
}

template <class Base>
void TCellEditor<Base>::DblClick() {
    Base::DblClick();
    if (TCustomKivGrid* grid = this->GetGrid()) grid->DblClick();
}

template <class Base>
bool TCellEditor<Base>::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    TCustomKivGrid* grid = this->GetGrid();
    return grid ? grid->DoMouseWheel(Shift, WheelDelta, MousePos) : false;
}

}  // namespace kiv
