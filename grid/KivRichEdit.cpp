// The grid's rich-edit controls (see KivRichEdit.h).
//
//   ---- Construction ----   no 3-D frame, no tab stop, a vertical scroll bar
//   ---- Placement ----      internalMove (line spacing applied), UpdatePos, HideEditor
//   ---- Contents ----       UpdateContents (the cell's RTF), EditCanModify
//   ---- Messages ----       WndProc, Dispatch (dialog code, paste, cut, clear gates)
//   ---- Keys and mouse ---- the memo editor's table: Up, Down, PgUp, PgDn stay inside
#include "grid/KivRichEdit.h"

#include "editing/CellEditorKeys.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/DrawUtils.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kiv {

// ---- Construction ----

TBaseRichEdit::TBaseRichEdit(TComponent* AOwner) : TKivRichEdit(AOwner) {
    SetScrollBars(ssVertical);
    SetParentCtl3D(false);
    SetCtl3D(false);
    SetTabStop(false);
    SetDoubleBuffered(false);
}

// ---- Pooled controls and RTF transfers ----

TPooledRichEdit::TPooledRichEdit(TCustomKivGrid* Grid, bool Measuring)
    : FGrid(Grid),
      FEditor(Grid->GetRichEdt(Measuring ? Grid->GetRichMeasurePool() : Grid->GetRichEditPool(),
                               Measuring ? 3 : 5)) {}

TPooledRichEdit::~TPooledRichEdit() { FGrid->ReleaseRichEdt(FEditor); }

void LoadRichEditLines(TKivCustomRichEdit* RichEdit, TMemoryStream* Rtf) {
    if (!RichEdit) return;
    if (!Rtf || Rtf->GetSize() == 0) {
        RichEdit->Clear();
        return;
    }
    Rtf->SetPosition(0);
    RichEdit->GetLines()->LoadFromStream(*Rtf);
}

void SaveRichEditLines(TKivCustomRichEdit* RichEdit, TMemoryStream& Rtf) {
    Rtf.Clear();
    if (RichEdit) RichEdit->GetLines()->SaveToStream(Rtf);
    Rtf.SetPosition(0);
}

void SetRichEditDefaultFont(TKivCustomRichEdit* RichEdit, const TFont& Font) {
    TKivTextAttributes* a = RichEdit->GetDefAttributes();
    a->SetName(Font.GetName());
    a->SetSize(Font.GetSize());
    a->SetStyle(Font.GetStyle());
    a->SetCharset(Font.GetCharset());
    a->SetColor(Font.GetColor());
}

TInplaceRichEdit::TInplaceRichEdit(TComponent* AOwner) : TBaseRichEdit(AOwner) { SetBorderStyle(bsNone); }

TInplaceRichEdit::~TInplaceRichEdit() {
    if (FAdapter) FAdapter->DetachRichEdit(this);
}

void TInplaceRichEdit::SetRichEditAdapter(std::shared_ptr<IRichEditAdapter> Value) {
    if (FAdapter) FAdapter->DetachRichEdit(this);
    FAdapter = std::move(Value);
    if (FAdapter) FAdapter->AttachRichEdit(this);
}

// ---- Placement ----

void TInplaceRichEdit::internalMove(const TRect& Loc, bool Redraw) {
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
    if (FGrid) SetRichEditLineSpacing(wnd, FGrid->GetRTFLineSpaceTwips());
    FRepaintCell = true;
    if (Redraw) Invalidate();
    if (FGrid && FGrid->HandleAllocated() && GetFocus() == FGrid->GetHandle()) kiv::SetFocus(wnd);
}

void TInplaceRichEdit::UpdatePos(const TRect& Loc) {
    if (!FGrid || PosEqual(Loc)) return;
    SetWindowPos(GetHandle(), nullptr, Loc.Left, Loc.Top, Loc.Width(), Loc.Height(), SWP_SHOWWINDOW);
}

bool TInplaceRichEdit::PosEqual(const TRect& Loc) { return CellEditorPosEqual(*this, FGrid, Loc); }

bool TInplaceRichEdit::IsShown() const {
    return HandleAllocated() && IsWindowVisible(const_cast<TInplaceRichEdit*>(this)->GetHandle());
}

void TInplaceRichEdit::BoundsChanged() {
    if (!HandleAllocated()) return;
    TRect r{2, 2, GetWidth() - 2, GetHeight()};
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    SendMessage(GetHandle(), EM_SCROLLCARET_USER, 0, 0);
}

void TInplaceRichEdit::HideEditor() {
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

void TInplaceRichEdit::Invalidate() {
    if (!HandleAllocated()) return;
    ValidateRect(GetHandle(), nullptr);
    InvalidateRect(GetHandle(), nullptr, true);
    if (!FRepaintCell || !FGrid || !FGrid->HandleAllocated()) return;
    try {
        if (TCellInfo* c = cell()) FGrid->DrawCell(FGrid->GetCanvas(), c, 0, 0, false, false);
    } catch (const std::exception&) {
    }
}

void TInplaceRichEdit::Deselect() {
    SendMessage(GetHandle(), EM_SETSEL, 0x7FFFFFFF, static_cast<LPARAM>(-1));
}

void TInplaceRichEdit::SetFocus() {
    if (!CanFocus() || !HandleAllocated() || !IsWindowEnabled(GetHandle()) || !IsWindowVisible(GetHandle()))
        return;
    kiv::SetFocus(GetHandle());
}

int TInplaceRichEdit::GetCaretIndex() { return GetSelStart() + GetSelLength(); }

// ---- Contents ----

TCellInfo* TInplaceRichEdit::cell() {
    if (!FGrid || FGrid->ErrorRowCol(FRow, FCol)) return nullptr;
    return FGrid->Cells(FRow, FCol);
}

void TInplaceRichEdit::UpdateContents() {
    TCellInfo* c = cell();
    if (!c || !FGrid) return;
    TCustomKivGrid::NotificationGuard guard(*FGrid);
    LoadRichEditLines(this, c->PeekRichText());
}

bool TInplaceRichEdit::EditCanModify() { return CellEditorCanModify(FGrid, FRow, FCol, GetMaxLength()); }

// ---- Messages ----

void TInplaceRichEdit::WndProc(TMessage& Message) {
    if (!CellEditorWndProc(*this, FGrid, Message, FLastClickTime)) TBaseRichEdit::WndProc(Message);
}

void TInplaceRichEdit::Dispatch(TMessage& Message) {
    CellEditorDispatch(Message, FDirectInput, [this](TMessage& M) { TBaseRichEdit::Dispatch(M); });
}

// ---- Keys and mouse ----

void TInplaceRichEdit::sendToGrid(Word& Key, TShiftState Shift) {
    if (FGrid) FGrid->KeyDown(Key, Shift);
    Key = 0;
}

void TInplaceRichEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (!CellEditorKeyDown(*this, FGrid, Key, Shift, [this] { return EditCanModify(); })) return;
    if (Key == 0) return;
    GridOnKeyDown(FGrid, Key, Shift);
    if (Key != 0) TBaseRichEdit::KeyDown(Key, Shift);
}

void TInplaceRichEdit::KeyPress(WideChar& Key) {
    if (FGrid) FGrid->KeyPress(Key);
    if (Key == 9 || Key == 27) Key = 0;
    if ((Key == 8 || Key == 22 || Key == 24 || Key >= 32) && !EditCanModify()) Key = 0;
    if (!FDirectInput) Key = 0;
    if (Key != 0) TBaseRichEdit::KeyPress(Key);
}

void TInplaceRichEdit::KeyUp(Word& Key, TShiftState Shift) {
    TBaseRichEdit::KeyUp(Key, Shift);
    if (FGrid) FGrid->KeyUp(Key, Shift);
}

void TInplaceRichEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FGrid) FGrid->SetTypedOpen(false);
    TBaseRichEdit::MouseDown(Button, Shift, X, Y);
}

void TInplaceRichEdit::DblClick() {
    TBaseRichEdit::DblClick();
    if (FGrid) FGrid->DblClick();
}

bool TInplaceRichEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    return FGrid ? FGrid->DoMouseWheel(Shift, WheelDelta, MousePos) : false;
}

}  // namespace kiv
