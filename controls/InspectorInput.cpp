// The inspector's input: keys and double clicks in the edit box, the ellipsis
// and drop-down buttons, the drop-down list, the mouse and the wheel on the
// control (row choice, compound-row marks, the splitter).
#include <algorithm>

#include "controls/Inspector.h"
#include "controls/InspectorDropDown.h"
#include "controls/KivDialogs.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/graphics/ColorTables.h"
#include "platform/windows/Forms.h"

namespace kiv {

// ---- The drop-down list ----

bool TInspector::popupListVisible() const { return PopupList && PopupList->GetVisible(); }

// Hides the list with SetWindowPos and without changing activation; the list's own message handler
// sees SWP_HIDEWINDOW and clears its Visible flag, so popupListVisible turns false again. When the
// list is already hidden, nothing is sent.
void TInspector::hidePopupList() {
    if (popupListVisible())
        SetWindowPos(PopupList->GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A press on the drop-down button toggles the list: it closes an open list, otherwise
// ComboBtnClick fills and shows it.
void TInspector::ComboBtnMouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
    if (popupListVisible())
        hidePopupList();
    else
        ComboBtnClick(Sender);
}

// Fills the list by the selected row's kind, sizes it and shows it under the edit box. PaintLock
// is held throughout and released on both return paths.
void TInspector::ComboBtnClick(TObject*) {
    TProp* prop = CurItem();
    PaintLock = true;
    PopupList->ColorMode = false;
    if (popupListVisible()) {
        hidePopupList();
        if (Edit->CanFocus()) Edit->SetFocus();
        PaintLock = false;
        return;
    }
    // The owner-draw link is cleared first, so boolean and colour rows never reach the owner's
    // OnDrawItem; only enumeration rows set it again below.
    PopupList->PropName.clear();
    PopupList->Prop = nullptr;
    PopupList->OwnerInspector = nullptr;
    if (Edit->CanFocus()) Edit->SetFocus();
    TStrings* entries = PopupList->GetItems();
    entries->Clear();
    // Entries default to 13 pixels high; the owner's OnGetItemHeight may change that height and
    // ask for extra width for its pictures.
    PopupList->SetItemHeight(13);
    int extraWidth = 0;
    const WideString name = ItemIndex >= 0 ? Trim(Props->Get(ItemIndex)) : WideString();
    if (OnGetItemHeight) {
        int itemHeight = 13;
        OnGetItemHeight(this, name, itemHeight, extraWidth);
        PopupList->SetItemHeight(itemHeight);
    }
    if (prop) {
        if (prop->DataType.Contains(dtBoolean)) {
            entries->Add(u"False");
            entries->Add(u"True");
        } else if (prop->DataType.Contains(dtColor)) {
            // A colour row lists every name of the shared colour table and switches the list to
            // swatch mode with 18-pixel entries, which replaces the owner's height.
            for (const TColorName& c : kColorNames) entries->Add(WideString(c.Name));
            PopupList->ColorMode = true;
            PopupList->SetItemHeight(18);
        } else if (prop->DataType.Contains(dtEnum)) {
            if (prop->Items) entries->AddStrings(prop->Items);
            PopupList->PropName = name;
            PopupList->Prop = prop;
            PopupList->OwnerInspector = this;
        }
    }
    const int count = entries->GetCount();
    int width = 0;
    int rows = 0;
    if (count > 0) {
        // Selects the entry that equals the row's current text; IndexOf answers -1 when there is
        // none, which leaves nothing selected.
        PopupList->SetItemIndex(entries->IndexOf(prop ? prop->Text : WideString()));
        TCanvas* canvas = PopupList->GetCanvas();
        canvas->SetFont(PopupList->GetFont());
        // Width is the widest text plus 8, plus 16 for a scroll bar past 8 entries, plus the
        // owner's extra width. For example, widest 60, 10 entries and extra 20 give 60+8+16+20 =
        // 104, with 8 rows shown.
        for (int i = 0; i < count; ++i) width = std::max(width, canvas->TextWidth(entries->Get(i)));
        width += 8;
        rows = std::min(count, 8);
        if (count > 8) width += 16;  // room for the list's scroll bar
        width += extraWidth;
    }
    TPoint below{0, Edit->GetTop() + Edit->GetHeight()};
    below = ClientToScreen(below);
    const int clientWidth = GetClientWidth();
    int left;
    // When the value column is wider than the entries need, the list spans it exactly. For
    // example, client width 200 and SplitPos 80 with width 104 give left 81 and width 121.
    // Otherwise the list is right-aligned: width 130 gives left 72.
    if (clientWidth - SplitPos > width) {
        left = SplitPos + 1;
        width = clientWidth - SplitPos + 1;
    } else {
        left = clientWidth - width + 2;
    }
    // Each row takes one pixel more than the entry height, plus 2 for the border. For example, 8
    // rows of 13 give 114. An empty list has 0 rows and stays 2 pixels high.
    const int height = (PopupList->GetItemHeight() + 1) * rows + 2;
    const int screenLeft = std::max(0, ClientToScreen(TPoint{left, 0}).X);
    // Shown above everything without taking the activation: the edit box
    // keeps the focus and the typing.
    SetWindowPos(PopupList->GetHandle(), HWND_TOPMOST, screenLeft, below.Y, width, height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    PaintLock = false;
}

// A click without a valid selection is ignored. Otherwise the entry's text goes into the edit box
// and is committed through SetItemValue after the list is hidden.
void TInspector::LB1Click(TObject*) {
    const int index = PopupList->GetItemIndex();
    if (index < 0 || index >= PopupList->GetItems()->GetCount()) return;
    const WideString text = PopupList->GetItems()->Get(index);
    Edit->SetText(text);
    hidePopupList();
    if (Edit->CanFocus()) Edit->SetFocus();
    SetItemValue(text);
}

// ---- The edit box ----

void TInspector::EditBtnClick(TObject*) {
    // The row's callback is called with a null sender; afterwards the whole edit text is selected,
    // ready for typing.
    if (Disabled) return;
    TProp* prop = CurItem();
    if (prop && prop->OnButtonClick) prop->OnButtonClick(nullptr);
    Edit->SelectAll();
}

// SetValue turns the value into the row's canonical text and may raise when the kind cannot take
// it. That text is then committed, and Modified is cleared so a later Enter does not commit it
// again.
void TInspector::commitValue(const Variant& Value) {
    TProp* prop = CurItem();
    if (!prop) return;
    prop->SetValue(Value);
    SetItemValue(prop->Text);
    Edit->SetModified(false);
    Edit->SelectAll();
}

// A double click acts by the row's kind: an editor row runs its callback, a colour row opens the
// colour dialog, a boolean row toggles, and an enumeration row steps to its next value.
void TInspector::Edit1DblClick(TObject*) {
    TProp* prop = CurItem();
    if (!prop || Disabled) return;
    const TDataTypes kind = prop->DataType;
    if (kind.Contains(dtHasEditor)) {
        EditBtnClick(nullptr);
    } else if (kind.Contains(dtColor)) {
        TKivColorDialog dialog(nullptr);
        TColor current = 0;
        try {
            current = static_cast<TColor>(prop->GetValue().AsInteger());
        } catch (const Exception&) {
            current = 0;  // a text that is no colour opens the dialog on black
        }
        dialog.SetColor(current);
        if (dialog.Execute()) commitValue(Variant(static_cast<int>(dialog.GetColor())));
    } else if (kind.Contains(dtBoolean)) {
        commitValue(Variant(!prop->GetValue().AsBoolean()));
    } else if (kind.Contains(dtEnum)) {
        if (prop->IsEnumNull()) {
            // Without a value map, the row cycles its Items by a case-insensitive match. For
            // example, items A, B, C with text "c" match at 2 and wrap to "A". An unknown text
            // also steps to the first item.
            if (!prop->Items || prop->Items->GetCount() == 0) return;
            const TStringList& items = *prop->Items;
            int at = -1;
            for (int i = 0; i < items.GetCount(); ++i) {
                if (SameText(items.Get(i), prop->Text)) {
                    at = i;
                    break;
                }
            }
            const int next = at < 0 || at + 1 >= items.GetCount() ? 0 : at + 1;
            commitValue(Variant(items.Get(next)));
        } else {
            // With a value map, the element equal to the current value is found and the next one
            // is taken, wrapping from the high bound to the low one. For example, bounds 0..2 with
            // a match at 2 give 0. No match leaves next at low.
            const Variant& values = prop->EnumValues;
            const int low = values.ArrayLowBound(1), high = values.ArrayHighBound(1);
            if (high < low) return;
            int next = low;
            try {
                const Variant current = prop->GetValue();
                for (int i = low; i <= high; ++i) {
                    bool equal = false;
                    try {
                        equal = values.GetElement(i) == current;
                    } catch (const Exception&) {
                        equal = false;
                    }
                    if (equal) {
                        next = i + 1 > high ? low : i + 1;
                        break;
                    }
                }
            } catch (const Exception&) {
                next = low;  // a text that is no value steps to the first
            }
            commitValue(values.GetElement(next));
        }
    }
}

// While disabled, Escape, Up and Down do nothing, but Enter still works. Setting Key to 0 keeps Up
// and Down from also moving the edit box's caret.
void TInspector::Edit1KeyDown(TObject*, Word& Key, TShiftState) {
    switch (Key) {
        case VK_ESCAPE:
            if (Disabled) return;
            // Escape undoes the edit box's last change and clears Modified, so the restored text
            // is not committed.
            Edit->Perform(EM_UNDO, 0, 0);
            Edit->SetModified(false);
            break;
        case VK_UP:
            if (Disabled) return;
            if (ItemIndex > 0) SetItemIndex(ItemIndex - 1);
            Key = 0;
            break;
        case VK_DOWN:
            if (Disabled) return;
            if (ItemIndex < GetCount() - 1) SetItemIndex(ItemIndex + 1);
            Key = 0;
            break;
        case VK_RETURN: {
            TProp* prop = CurItem();
            // An editor row answers Enter with its callback; any other row commits the typed text
            // only when it was changed.
            if (prop && prop->DataType.Contains(dtHasEditor)) {
                EditBtnClick(nullptr);
            } else if (Edit->GetModified()) {
                SetItemValue(Edit->GetText());
                Edit->SetModified(false);
            }
            Edit->SelectAll();
            Key = 0;
            break;
        }
        default:
            break;
    }
}

void TInspector::Edit1KeyPress(TObject*, WideChar& Key) {
    // Enter and Escape were handled as keys; their characters go nowhere.
    if (Key == u'\r' || Key == 0x1B) Key = 0;
}

void TInspector::Edit1MouseDown(TObject*, TMouseButton Button, TShiftState Shift, int, int) {
    // Only a single left press can complete the double click begun on the control, because
    // MouseDown recorded LastClickTick.
    if (Button != mbLeft || (Shift & ssDouble)) return;
    // The first press landed on the control and showed the edit box under
    // the pointer; a second one here soon after is the double click.
    if (GetTickCount() - LastClickTick < GetDoubleClickTime()) Edit1DblClick(Edit);
}

void TInspector::OnEdit1Exit(TObject*) { Deactivate(); }

// While the list is open, the wheel scrolls the list one line instead of the rows. Handled is set
// so nothing else scrolls.
void TInspector::MouseWheelDown(TObject*, TShiftState, TPoint, bool& Handled) {
    if (popupListVisible())
        SendMessage(PopupList->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
    else
        scrollLine(true);
    Handled = true;
}

void TInspector::MouseWheelUp(TObject*, TShiftState, TPoint, bool& Handled) {
    if (popupListVisible())
        SendMessage(PopupList->GetHandle(), WM_VSCROLL, SB_LINEUP, 0);
    else
        scrollLine(false);
    Handled = true;
}

// ---- The mouse on the control ----

bool TInspector::inMark(int X, int Y) const {
    // The mark is a 9-pixel square at X 3..11, vertically centred in the selected row only. For
    // example, ItemHeight 16, ItemIndex 2 and TopOffset 0 give Y 35..43. Callers must therefore
    // select the row first.
    const int m = ItemIndex * ItemHeight + TopOffset + 1 + (ItemHeight - 11) / 2;
    return X >= 3 && X < 12 && Y >= m && Y < m + 9;
}

void TInspector::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Disabled) return;
    // MouseMove set the split cursor near the split line, so this press starts a splitter drag
    // instead of choosing a row.
    if (GetCursor() == crHSplit) {
        SplitDragging = true;
        return;
    }
    if (GetCount() > 0 && ItemHeight > 0) {
        // The row comes from Y shifted by the scroll offset. For example, TopOffset -32, Y 10 and
        // height 16 give 42/16 = 2, clamped to the existing rows.
        SetItemIndex(std::clamp((Y - TopOffset) / ItemHeight, 0, GetCount() - 1));
        if (Edit->GetVisible() && Edit->CanFocus()) Edit->SetFocus();
        TProp* prop = CurItem();
        // The second press of a double click on the mark leaves it: a double
        // click there toggles once.
        if (prop && prop->DataType.Contains(dtSets) && OnClickSetsProp && inMark(X, Y) && !(Shift & ssDouble))
            ClickNote();
    }
    // DblClick and Edit1MouseDown read this position and time.
    LastPress = TPoint{X, Y};
    LastClickTick = GetTickCount();
}

void TInspector::MouseMove(TShiftState Shift, int X, int Y) {
    if (SplitDragging) {
        // A drag ignores X of 5 or less, as SetSplitPos does, and skips the relayout when the
        // position is unchanged.
        if (X > 5 && X != SplitPos) {
            SplitPos = X;
            Resize();
        }
    } else {
        // The split cursor shows within one pixel either side of SplitPos, and only when there are
        // rows.
        SetCursor(X > SplitPos - 2 && X < SplitPos + 2 && GetCount() > 0 ? crHSplit : crDefault);
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TInspector::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    SplitDragging = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TInspector::DblClick() {
    TProp* prop = CurItem();
    // A double click off the mark toggles the compound row; on the mark, the first press has
    // already toggled it.
    if (prop && OnClickSetsProp && prop->DataType.Contains(dtSets) && !inMark(LastPress.X, LastPress.Y))
        ClickNote();
    TCustomControl::DblClick();
}

void TInspector::ClickNote() {
    TProp* prop = CurItem();
    if (!OnClickSetsProp || !prop || !prop->DataType.Contains(dtSets)) return;
    TSetsState state = prop->SetsState;
    // The handler gets the current state and leaves the new one. It may insert or remove rows, so
    // the selected row is looked up again before the state is stored.
    OnClickSetsProp(this, ItemIndex, Props->Get(ItemIndex), state);
    if (TProp* selected = CurItem()) selected->SetsState = state;
    Invalidate();
}

// Each wheel notch on the control scrolls one row before the base class handles it.
bool TInspector::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    scrollLine(true);
    return TCustomControl::DoMouseWheelDown(Shift, MousePos);
}

bool TInspector::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    scrollLine(false);
    return TCustomControl::DoMouseWheelUp(Shift, MousePos);
}

}  // namespace kiv
