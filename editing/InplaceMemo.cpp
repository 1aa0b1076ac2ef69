// TBaseMemo and TInplaceMemo, the memo editor.
//
//   ---- Construction ----   the grid's memo: no 3-D frame, no tab stop, no border
//   ---- Placement ----      internalMove, UpdatePos, HideEditor, Invalidate
//   ---- Contents ----       UpdateContents, EditCanModify
//   ---- Messages ----       WndProc (focus report, double click), Dispatch
//                            (dialog code, paste, cut and clear gates)
//   ---- Keys and mouse ---- KeyDown (the routing table without Up, Down,
//                            PgUp, PgDn), KeyPress, KeyUp, MouseDown, DblClick
#include "editing/InplaceMemo.h"

#include "editing/CellEditorKeys.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kiv {

// ---- Construction ----

TBaseMemo::TBaseMemo(TComponent* AOwner) : TCustomMemo(AOwner) {
    SetParentCtl3D(false);
    SetCtl3D(false);
    SetTabStop(false);
    SetDoubleBuffered(false);
}

TInplaceMemo::TInplaceMemo(TComponent* AOwner) : TBaseMemo(AOwner) { SetBorderStyle(bsNone); }

// ---- Placement ----

void TInplaceMemo::internalMove(const TRect& Loc, bool Redraw) {
    if (Loc.Right <= Loc.Left || Loc.Bottom <= Loc.Top) {
        HideEditor();
        return;
    }
    HWND wnd = GetHandle();
    if (!IsWindowVisible(wnd)) Redraw = true;
    FRepaintCell = false;
    Invalidate();
    SetWindowPos(wnd, nullptr, Loc.Left, Loc.Top, Loc.Width(), Loc.Height(), SWP_SHOWWINDOW);
    BoundsChanged();
    FRepaintCell = true;
    if (Redraw) Invalidate();
    if (FGrid && FGrid->HandleAllocated() && GetFocus() == FGrid->GetHandle()) kiv::SetFocus(wnd);
}

void TInplaceMemo::UpdatePos(const TRect& Loc) {
    if (!FGrid || PosEqual(Loc)) return;
    SetWindowPos(GetHandle(), nullptr, Loc.Left, Loc.Top, Loc.Width(), Loc.Height(), SWP_SHOWWINDOW);
}

bool TInplaceMemo::PosEqual(const TRect& Loc) { return CellEditorPosEqual(*this, FGrid, Loc); }

bool TInplaceMemo::IsShown() const {
    return HandleAllocated() && IsWindowVisible(const_cast<TInplaceMemo*>(this)->GetHandle());
}

void TInplaceMemo::BoundsChanged() {
    if (HandleAllocated()) SendMessage(GetHandle(), EM_SCROLLCARET_USER, 0, 0);
}

void TInplaceMemo::HideEditor() {
    if (!HandleAllocated() || !IsWindowVisible(GetHandle())) return;
    HWND wnd = GetHandle();
    const bool hadFocus = GetFocus() == wnd;
    FRepaintCell = false;
    Invalidate();
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW);
    FRepaintCell = true;
    Invalidate();
    if (hadFocus && FGrid && FGrid->HandleAllocated() && IsWindowEnabled(FGrid->GetHandle()) &&
        IsWindowVisible(FGrid->GetHandle()))
        kiv::SetFocus(FGrid->GetHandle());
}

void TInplaceMemo::Invalidate() {
    if (!HandleAllocated()) return;
    ValidateRect(GetHandle(), nullptr);
    InvalidateRect(GetHandle(), nullptr, true);
    if (!FRepaintCell || !FGrid || !FGrid->HandleAllocated()) return;
    try {
        if (TCellInfo* c = cell()) FGrid->DrawCell(FGrid->GetCanvas(), c, 0, 0, false, false);
    } catch (const std::exception&) {
    }
}

void TInplaceMemo::Deselect() { SendMessage(GetHandle(), EM_SETSEL, 0x7FFFFFFF, static_cast<LPARAM>(-1)); }

void TInplaceMemo::SetFocus() {
    if (!CanFocus() || !HandleAllocated() || !IsWindowEnabled(GetHandle()) || !IsWindowVisible(GetHandle()))
        return;
    kiv::SetFocus(GetHandle());
}

// ---- Contents ----

TCellInfo* TInplaceMemo::cell() {
    if (!FGrid || FGrid->ErrorRowCol(FRow, FCol)) return nullptr;
    return FGrid->Cells(FRow, FCol);
}

void TInplaceMemo::UpdateContents() {
    TCellInfo* c = cell();
    if (!c || !FGrid) return;
    TCustomKivGrid::NotificationGuard guard(*FGrid);
    SetText(FGrid->GetEditText(c, c->GetText()));
}

bool TInplaceMemo::EditCanModify() { return CellEditorCanModify(FGrid, FRow, FCol, GetMaxLength()); }

// ---- Messages ----

void TInplaceMemo::WndProc(TMessage& Message) {
    if (!CellEditorWndProc(*this, FGrid, Message, FLastClickTime)) TBaseMemo::WndProc(Message);
}

void TInplaceMemo::Dispatch(TMessage& Message) {
    CellEditorDispatch(Message, FDirectInput, [this](TMessage& M) { TBaseMemo::Dispatch(M); });
}

// ---- Keys and mouse ----

void TInplaceMemo::sendToGrid(Word& Key, TShiftState Shift) {
    if (FGrid) FGrid->KeyDown(Key, Shift);
    Key = 0;
}

void TInplaceMemo::parentKeyDown(Word& Key, TShiftState Shift) { GridOnKeyDown(FGrid, Key, Shift); }

void TInplaceMemo::KeyDown(Word& Key, TShiftState Shift) {
    // Up, Down, PgUp and PgDn are not shared: they move the caret between lines.
    if (!CellEditorKeyDown(*this, FGrid, Key, Shift, [this] { return EditCanModify(); })) return;
    if (Key == 0) return;
    parentKeyDown(Key, Shift);
    if (Key != 0) TBaseMemo::KeyDown(Key, Shift);
}

void TInplaceMemo::KeyPress(WideChar& Key) {
    if (FGrid) FGrid->KeyPress(Key);
    if (Key == 9 || Key == 27) Key = 0;
    if ((Key == 8 || Key == 22 || Key == 24 || Key >= 32) && !EditCanModify()) Key = 0;
    if (!FDirectInput) Key = 0;
    // Enter goes on to the memo: a line break.
    if (Key != 0) TBaseMemo::KeyPress(Key);
}

void TInplaceMemo::KeyUp(Word& Key, TShiftState Shift) {
    TBaseMemo::KeyUp(Key, Shift);
    if (FGrid) FGrid->KeyUp(Key, Shift);
}

void TInplaceMemo::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FGrid) FGrid->SetTypedOpen(false);
    TBaseMemo::MouseDown(Button, Shift, X, Y);
}

void TInplaceMemo::DblClick() {
    TBaseMemo::DblClick();
    if (FGrid) FGrid->DblClick();
}

bool TInplaceMemo::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    return FGrid ? FGrid->DoMouseWheel(Shift, WheelDelta, MousePos) : false;
}

}  // namespace kiv
