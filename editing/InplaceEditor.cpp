// TInplaceEditor: the grid's in-place text editor.
//
//   ---- Construction and style ----  constructor, CreateParams, SetWordWrap, SetAlignment
//   ---- Placement ----               internalMove, UpdatePos, BoundsChanged, HideEditor
//   ---- Contents ----                UpdateContents, EditCanModify
//   ---- Messages ----                WndProc (focus report, double click), Dispatch
//                                     (dialog code, paste, clear, cut)
//   ---- Keys and mouse ----          KeyDown (the routing table), KeyPress, KeyUp,
//                                     MouseDown, DblClick, DoMouseWheel
//
// The editor holds UTF-16 text like every control here; a commit hands the
// grid that text unchanged, so no character is lost on the way to the cell.
#include "editing/InplaceEditor.h"

#include <algorithm>
#include <string_view>

#include "editing/CellEditorKeys.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/Utils.h"
#include "platform/core/Clipboard.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kiv {

// ---- Construction and style ----

TInplaceEditor::TInplaceEditor(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
    SetHideSelection(false);
    SetParentCtl3D(false);
    SetCtl3D(false);
    SetTabStop(false);
    SetBorderStyle(bsNone);
    SetDoubleBuffered(false);
    // The grid sets the caret when the editor opens (selected, at the end,
    // under the mouse); taking the focus leaves it there.
    SetAutoSelect(false);
}

void TInplaceEditor::CreateParams(TCreateParams& Params) {
    TCustomMaskEdit::CreateParams(Params);
    Params.Style |= WS_CLIPCHILDREN;
    if (GetPasswordChar() == 0) Params.Style |= ES_MULTILINE;
    Params.Style &= ~(ES_RIGHT | ES_CENTER);
    const bool rtl = GetBiDiMode() != bdLeftToRight;
    switch (FAlignment) {
        case taRightJustify:
            Params.Style |= rtl ? 0 : ES_RIGHT;
            break;
        case taCenter:
            Params.Style |= ES_CENTER;
            break;
        default:
            Params.Style |= rtl ? ES_RIGHT : 0;
            break;
    }
    if (FWordWrap) Params.Style &= ~ES_AUTOHSCROLL;
}

void TInplaceEditor::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    RecreateWnd();
}

void TInplaceEditor::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    RecreateWnd();
}

// ---- Placement ----

void TInplaceEditor::internalMove(const TRect& Loc, bool Redraw) {
    if (Loc.Right <= Loc.Left || Loc.Bottom <= Loc.Top) {
        HideEditor();
        return;
    }
    if (GetPasswordChar() != 0 && HandleAllocated()) {
        // A password editor keeps its text and caret across the new window.
        const WideString text = GetText();
        const int start = GetSelStart();
        RecreateWnd();
        SetText(text);
        SetSelStart(start);
    }
    HWND wnd = GetHandle();
    if (!IsWindowVisible(wnd)) Redraw = true;
    FRepaintCell = false;
    Invalidate();
    SetWindowPos(wnd, nullptr, Loc.Left, Loc.Top, Loc.Width(), Loc.Height(), SWP_SHOWWINDOW | SWP_NOREDRAW);
    BoundsChanged();
    FRepaintCell = true;
    if (Redraw) Invalidate();
    if (FGrid && FGrid->HandleAllocated() && GetFocus() == FGrid->GetHandle()) kiv::SetFocus(wnd);
}

void TInplaceEditor::UpdatePos(const TRect& Loc) {
    if (!FGrid || PosEqual(Loc)) return;
    SetWindowPos(GetHandle(), nullptr, Loc.Left, Loc.Top, Loc.Width(), Loc.Height(),
                 SWP_SHOWWINDOW | SWP_NOREDRAW);
}

bool TInplaceEditor::PosEqual(const TRect& Loc) { return CellEditorPosEqual(*this, FGrid, Loc); }

bool TInplaceEditor::IsShown() const {
    return HandleAllocated() && IsWindowVisible(const_cast<TInplaceEditor*>(this)->GetHandle());
}

void TInplaceEditor::BoundsChanged() {
    if (!HandleAllocated()) return;
    TRect r{2 + FLeftMargin, 2, GetWidth() - 2 - FRightMargin, GetHeight()};
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    SendMessage(GetHandle(), EM_SCROLLCARET_USER, 0, 0);
}

void TInplaceEditor::HideEditor() {
    FOpeningKey = 0;
    if (!HandleAllocated()) return;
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

void TInplaceEditor::Invalidate() {
    if (!HandleAllocated()) return;
    ValidateRect(GetHandle(), nullptr);
    InvalidateRect(GetHandle(), nullptr, true);
    if (!FRepaintCell || !FGrid || !FGrid->HandleAllocated()) return;
    // The cell under the editor is drawn at once so its edges never lag.
    try {
        if (TCellInfo* c = cell()) FGrid->DrawCell(FGrid->GetCanvas(), c, 0, 0, false, false);
    } catch (const std::exception&) {
    }
}

void TInplaceEditor::Deselect() { SendMessage(GetHandle(), EM_SETSEL, 0x7FFFFFFF, static_cast<LPARAM>(-1)); }

void TInplaceEditor::SetFocus() {
    if (!CanFocus() || !HandleAllocated() || !IsWindowEnabled(GetHandle()) || !IsWindowVisible(GetHandle()))
        return;
    kiv::SetFocus(GetHandle());
}

// ---- Contents ----

TCellInfo* TInplaceEditor::cell() {
    if (!FGrid || FGrid->ErrorRowCol(FRow, FCol)) return nullptr;
    return FGrid->Cells(FRow, FCol);
}

void TInplaceEditor::UpdateContents() {
    TCellInfo* c = cell();
    if (!c || !FGrid) return;
    FOpeningKey = 0;
    TCustomKivGrid::NotificationGuard guard(*FGrid);
    SetText(WideString());
    SetEditMask(c->GetMask());
    SetText(FGrid->GetEditText(c, c->GetText()));
    SetMaxLength(c->GetMaxLength());
}

bool TInplaceEditor::EditCanModify() { return CellEditorCanModify(FGrid, FRow, FCol, GetMaxLength()); }

TValueType TInplaceEditor::valueType() {
    // A bound cell takes the type of its field, whatever the cell says.
    TCellInfo* c = cell();
    const TValueType own = c ? c->GetValueType() : vtString;
    return FGrid ? FGrid->CellFieldValueType(FRow, FCol, own) : own;
}

std::u16string_view TInplaceEditor::TextView(WideString& Scratch) const {
    if (!IsMasked()) return FText;
    Scratch = GetText();
    return Scratch;
}

bool TInplaceEditor::textHasLineBreak() const {
    // A multi-line edit has cut its text into paragraphs already: a long
    // line is not searched through for every Up or Down.
    if (IsMultiLine() && !IsMasked()) {
        for (int k = 0; k + 1 < ParagraphCount(); ++k)
            if (ParagraphBreakLength(k) == 2) return true;
        return false;
    }
    WideString masked;
    return TextView(masked).find(u"\r\n") != std::u16string_view::npos;
}

bool TInplaceEditor::pasteFits(const WideString& Pasted) {
    const TValueType type = valueType();
    // The filter takes every character into a text or Chinese-date cell, so
    // such a paste is not played through character by character: a long one
    // into a long text would cost the text's length for each character.
    if (type == vtString || type == vtChineseDate) return true;
    TCellInfo* c = cell();
    const int digits = c ? c->GetDigits() : 0;
    WideString text = GetText();
    const int start = std::clamp(GetSelStart(), 0, static_cast<int>(text.size()));
    const int length = std::clamp(GetSelLength(), 0, static_cast<int>(text.size()) - start);
    text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    int caret = start;
    for (WideChar ch : Pasted) {
        WideChar key = ch;
        MxFormatKeyPress(text, caret, 0, key, type, digits, true);
        if (key == 0) return false;
        text.insert(static_cast<std::size_t>(caret), 1, key);
        ++caret;
    }
    return true;
}

// ---- Messages ----

void TInplaceEditor::WndProc(TMessage& Message) {
    if (!CellEditorWndProc(*this, FGrid, Message, FLastClickTime)) TCustomMaskEdit::WndProc(Message);
}

void TInplaceEditor::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_GETDLGCODE: {
            TCustomMaskEdit::Dispatch(Message);
            const bool tabDown = (GetKeyState(VK_TAB) & 0x8000) != 0;
            if (!(tabDown && FGrid && FGrid->IsLastTabCell(FRow, FCol))) Message.Result |= DLGC_WANTTAB;
            return;
        }
        case WM_PASTE: {
            if (!EditCanModify() || !FDirectInput) return;
            if (TCellInfo* c = cell(); !c || (FGrid && FGrid->CellReadOnly(c))) return;
            const WideString pasted = Clipboard().GetAsText();
            if (!pasted.empty() && !pasteFits(pasted)) return;
            TCustomMaskEdit::Dispatch(Message);
            return;
        }
        case WM_CLEAR:
        case WM_CUT:
            if (EditCanModify() && FDirectInput) TCustomMaskEdit::Dispatch(Message);
            return;
        case WM_SETTEXT:
            // A text set from outside replaces the typed one silently: the
            // cell takes the typed text first, as a key's change left it.
            if (FGrid) FGrid->takeEditorText(FRow, FCol);
            TCustomMaskEdit::Dispatch(Message);
            return;
        case CM_SHOWINGCHANGED:
            // Only the grid's own window placement shows and hides the editor.
            return;
        default:
            TCustomMaskEdit::Dispatch(Message);
    }
}

// ---- Keys and mouse ----

void TInplaceEditor::sendToGrid(Word& Key, TShiftState Shift) {
    if (FGrid) FGrid->KeyDown(Key, Shift);
    Key = 0;
}

void TInplaceEditor::parentKeyDown(Word& Key, TShiftState Shift) { GridOnKeyDown(FGrid, Key, Shift); }

void TInplaceEditor::KeyDown(Word& Key, TShiftState Shift) {
    const bool forward = FGrid && FGrid->GetOptions().Contains(kgoAlwaysShowEditor);
    const bool typed = FGrid && FGrid->GetTypedOpen();
    switch (Key) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            const TCellInfo* c = cell();
            const bool multiLine = c && c->GetWordWrap() && textHasLineBreak();
            if (typed || (forward && !multiLine)) {
                sendToGrid(Key, Shift);
            } else if (Key == VK_UP) {
                SetSelStart(0);
                SetSelLength(0);
                Key = 0;
            } else if (Key == VK_DOWN) {
                WideString masked;
                SetSelStart(static_cast<int>(TextView(masked).size()));
                SetSelLength(0);
                Key = 0;
            }
            break;
        }
        default:
            if (!CellEditorKeyDown(*this, FGrid, Key, Shift, [this] { return EditCanModify(); })) return;
            break;
    }
    if (Key == 0) return;
    parentKeyDown(Key, Shift);
    if (Key != 0) TCustomMaskEdit::KeyDown(Key, Shift);
}

void TInplaceEditor::KeyPress(WideChar& Key) {
    const bool opening = FOpeningKey != 0 && Key == FOpeningKey;
    FOpeningKey = 0;
    if (!FGrid || FGrid->ErrorRowCol(FRow, FCol)) return;
    TCellInfo* c = cell();
    FGrid->KeyPress(Key);
    switch (Key) {
        case 27:
        case 9:
            Key = 0;
            break;
        case 13: {
            WideString masked;
            const int length = static_cast<int>(TextView(masked).size());
            if (GetSelStart() == 0 && GetSelLength() == length)
                Deselect();
            else
                SelectAll();
            Key = 0;
            break;
        }
        default:
            if ((Key == 8 || Key == 22 || Key == 24 || Key >= 32) && !EditCanModify()) Key = 0;
            break;
    }
    if (Key == 0) return;
    if (!FDirectInput) {
        Key = 0;
        return;
    }
    const TValueType type = valueType();
    const int digits = c ? c->GetDigits() : 0;
    if (opening) {
        // The key that opened the editor stands for the whole new text: it is
        // judged on an empty text, and only a key the cell takes clears the
        // old one, so a refused key leaves the cell's value as it was.
        WideChar alone = Key;
        MxFormatKeyPress(WideString(), 0, 0, alone, type, digits, false);
        if (alone == 0) {
            Key = 0;
            return;
        }
        TCustomKivGrid::NotificationGuard guard(*FGrid);
        SetText(WideString());
    }
    WideString masked;
    MxFormatKeyPress(TextView(masked), GetSelStart(), GetSelLength(), Key, type, digits, false);
    if (Key != 0) TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEditor::KeyUp(Word& Key, TShiftState Shift) {
    if (FGrid) FGrid->KeyUp(Key, Shift);
}

void TInplaceEditor::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FGrid) FGrid->SetTypedOpen(false);
    TCustomMaskEdit::MouseDown(Button, Shift, X, Y);
}

void TInplaceEditor::DblClick() {
    if (FGrid) FGrid->DblClick();
}

bool TInplaceEditor::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    return FGrid ? FGrid->DoMouseWheel(Shift, WheelDelta, MousePos) : false;
}

}  // namespace kiv
