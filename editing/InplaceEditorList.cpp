// TInplaceEditorList and its drop-down list TPopupEditListbox.
//
//   ---- TPopupEditListbox ----   window on the desktop, type-ahead, mouse
//   ---- TPopupMonthCalendar ---- window on the desktop, a picked day closes
//   ---- Construction ----        button width, GetPickList
//   ---- Contents and geometry -- UpdateContents (edit style, active list),
//                                 ButtonRect, BoundsChanged
//   ---- Drop-down ----           DropDown, CloseUp, commitChoice, ListMouseUp,
//                                 RestoreContents
//   ---- Messages ----            WndProc (drop-down keys), Dispatch (focus loss)
//   ---- Painting ----            the button, then the text beside it
//   ---- Keys and mouse ----      KeyDown (Ctrl+Enter, Up/Down steps), KeyUp
//                                 (completion), KeyPress, button tracking, DblClick
//   ---- TInplaceSpinEditor ----  value by type, steps, keys, held buttons on a timer
//
// A choice reaches the cell as a live update under the grid's
// change-notification flag: OnSetText, the cell text, OnChange and
// OnUpdateData.  Recalculation and OnAfterEdit wait for the final commit.
#include "editing/InplaceEditorList.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "grid/GridFlags.h"
#include "model/CellData.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/TextOut.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/RasterOps.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

// The row height the pick list gets when GetPickList makes it; TakeItems replaces it whenever a
// cell gives a positive combo item height.
constexpr int kItemHeight = 11;
// Milliseconds, as GetTickCount counts them, that may pass between two keys before type-ahead
// starts over. Keys at 1000 and 3500 are 2500 apart, so the second key begins a new search.
constexpr LongWord kSearchPause = 2000;
// The type-ahead text keeps at most 32 characters; a printable key typed beyond that is not added,
// and the search runs again with the text as it stands.
constexpr std::size_t kSearchLimit = 32;

}  // namespace

// ---- TPopupEditListbox ----

TPopupEditListbox::TPopupEditListbox(TComponent* AOwner) : TCustomListBox(AOwner) {
    FVisible = false;
    SetTabStop(false);
    // The window's own one-pixel border is its only frame.
    SetBorderStyle(bsNone);
}

void TPopupEditListbox::CreateParams(TCreateParams& Params) {
    TCustomListBox::CreateParams(Params);
    // Clearing the tab-stop and visible bits creates the window hidden and out of the tab order.
    // WS_CHILD lets it be made on its parent before CreateWnd moves it to the desktop. WS_BORDER
    // draws the one-pixel frame.
    Params.Style = (Params.Style & ~(WS_TABSTOP | WS_VISIBLE)) | WS_CHILD | WS_BORDER;
    // A tool window stays off the taskbar, and topmost keeps it above other windows once it is a
    // desktop window.
    Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    AddBiDiModeExStyle(Params.ExStyle);
    // With CS_SAVEBITS the system keeps the pixels under the list, so hiding it restores them
    // without repainting the grid beneath.
    Params.WindowClass.style |= CS_SAVEBITS;
}

void TPopupEditListbox::CreateWnd() {
    TCustomListBox::CreateWnd();
    // This applies a row height that TakeItems stored before the window existed.
    if (GetStyle() == lbStandard && FStandardRowHeight > 0)
        SendMessage(FHandle, LB_SETITEMHEIGHT, 0, MAKELPARAM(FStandardRowHeight, 0));
    // Made on its parent, then put on the desktop: a top-level window that
    // is never activated, so the editor keeps the keyboard.
    ::kiv::SetParent(FHandle, nullptr);
}

void TPopupEditListbox::TakeItems(const TStrings* Items, int ItemHeight) {
    // The style follows the grid's handlers. No draw handler gives a standard list. Draw plus
    // measure gives variable rows, and draw alone gives fixed rows. A measure handler without a
    // draw handler is ignored.
    TDrawItemEvent draw = FGrid ? FGrid->OnDrawComboItem : nullptr;
    TMeasureItemEvent measure = draw ? FGrid->OnMeasureComboItem : nullptr;
    SetStyle(!draw ? lbStandard : measure ? lbOwnerDrawVariable : lbOwnerDrawFixed);
    OnDrawItem = std::move(draw);
    OnMeasureItem = std::move(measure);
    SetItems(Items);
    // A height of zero or less keeps the list's current row height.
    if (ItemHeight <= 0) return;
    if (GetStyle() != lbStandard) {
        SetItemHeight(ItemHeight);
        return;
    }
    // A standard list's rows follow its font unless the height is set on its
    // window.  The window is made now when its parent's is there, so that
    // the list answers its item height from its setup on; a list whose
    // parent has no window yet takes it when its own is made.
    FStandardRowHeight = ItemHeight;
    if (!HandleAllocated() && ShowsWithoutParent()) HandleNeeded();
    if (HandleAllocated()) SendMessage(FHandle, LB_SETITEMHEIGHT, 0, MAKELPARAM(ItemHeight, 0));
}

// Rows is clamped to 0..count. With fixed rows of 11 px, Rows 5 and 3 items give 33. Variable rows
// are summed from each row's height as the window reports it.
int TPopupEditListbox::RowsHeight(int Rows) {
    // Measured rows and a standard list's row height need the window.
    HandleNeeded();
    Rows = std::clamp(Rows, 0, GetCount());
    if (GetStyle() != lbOwnerDrawVariable) return GetItemHeight() * Rows;
    int height = 0;
    for (int i = 0; i < Rows; ++i)
        height += static_cast<int>(SendMessage(FHandle, LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
    return height;
}

void TPopupEditListbox::KeyPress(WideChar& Key) {
    const LongWord now = GetTickCount();
    // The unsigned subtraction gives the elapsed time even when the tick count wraps past its
    // maximum.
    if (now - FLastKeyTime > kSearchPause) FSearchText.clear();
    FLastKeyTime = now;
    // Character 8 is Backspace; it removes the last typed character.
    if (Key == 8) {
        if (!FSearchText.empty()) FSearchText.pop_back();
    } else if (Key >= 32 && FSearchText.size() < kSearchLimit) {
        FSearchText.push_back(Key);
    }
    // Printable keys and Backspace are consumed, so the base list box never runs its own search on
    // them. The first item that starts with the search text, compared without case, is selected.
    // With items "Apple" and "apricot", typing "ap" selects "Apple".
    if (Key >= 32 || Key == 8) {
        Key = 0;
        // When Backspace empties the text, the selection stays where it was.
        if (FSearchText.empty()) return;
        TStrings* items = GetItems();
        for (int i = 0; i < items->GetCount(); ++i) {
            const WideString& item = items->Get(i);
            // Comparing the sizes first keeps items shorter than the search text from matching.
            if (item.size() >= FSearchText.size() &&
                SameText(std::u16string_view(item).substr(0, FSearchText.size()), FSearchText)) {
                SetItemIndex(i);
                break;
            }
        }
    }
    TCustomListBox::KeyPress(Key);
}

// The item under the pointer becomes the selection, so CloseUp takes the item under the pointer
// when the button is released. A point outside the items gives a negative index and keeps the
// selection.
void TPopupEditListbox::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomListBox::MouseMove(Shift, X, Y);
    const int index = ItemAtPos(Point(X, Y), true);
    if (index >= 0) SetItemIndex(index);
}

// A release goes to the owning editor's ListMouseUp. A list used by the grid without an editor
// reports to the grid instead.
void TPopupEditListbox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomListBox::MouseUp(Button, Shift, X, Y);
    if (FEditor)
        FEditor->ListMouseUp(this, Button, Shift, X, Y);
    else if (FGrid)
        FGrid->ListMouseUp(this, Button, Shift, X, Y);
}

// ---- TPopupMonthCalendar ----

TPopupMonthCalendar::TPopupMonthCalendar(TComponent* AOwner) : TMonthCalendar(AOwner) {
    FVisible = false;
    SetTabStop(false);
}

// This is built the same way as the pick list: hidden, out of the tab order, a topmost tool window
// with saved bits.
void TPopupMonthCalendar::CreateParams(TCreateParams& Params) {
    TMonthCalendar::CreateParams(Params);
    Params.Style = (Params.Style & ~(WS_TABSTOP | WS_VISIBLE)) | WS_CHILD | WS_BORDER;
    Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    AddBiDiModeExStyle(Params.ExStyle);
    Params.WindowClass.style |= CS_SAVEBITS;
}

void TPopupMonthCalendar::CreateWnd() {
    TMonthCalendar::CreateWnd();
    ::kiv::SetParent(FHandle, nullptr);
}

// Only an MCN_SELECT notification reflected to the calendar acts. Inside an editor it closes the
// drop-down and accepts the picked date. When the grid uses the calendar directly, any mouse
// capture is cancelled first, and then the grid commits the date as text.
void TPopupMonthCalendar::Dispatch(TMessage& Message) {
    TMonthCalendar::Dispatch(Message);
    if (Message.Msg != CN_NOTIFY) return;
    const auto* hdr = LParamToPtr<NMHDR>(Message.LParam);
    if (!hdr || hdr->code != MCN_SELECT) return;
    if (FEditor) {
        FEditor->CloseUp(true);
    } else if (FGrid) {
        if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
        FGrid->CommitPopupDate(FRow, FCol, DateToStr(GetDate()));
    }
}

// ---- Construction ----

TInplaceEditorList::TInplaceEditorList(TComponent* AOwner)
    : TInplaceEditor(AOwner), FButtonWidth(GetSystemMetrics(SM_CXVSCROLL)) {}

// Both popups are made on the first call, each with this editor as owner and parent, and later
// calls return the same pick list.
TPopupEditListbox* TInplaceEditorList::GetPickList() {
    if (!FPickList) {
        FPickList = new TPopupEditListbox(this);
        FPickList->SetGrid(GetGrid());
        FPickList->SetOwnerEditor(this);
        // UpdateContents points the list at each new cell again; this call only sets the first
        // one.
        FPickList->SetCell(GetRow(), GetCol());
        FPickList->SetParent(this);
        // Drawn as the grid's item events say, each time it takes a cell's items.
        FPickList->SetIntegralHeight(true);
        // Integral height shows whole rows only. The 11 px start height holds until TakeItems sets
        // another.
        FPickList->SetItemHeight(kItemHeight);
    }
    if (!FCalendar) {
        FCalendar = new TPopupMonthCalendar(this);
        FCalendar->SetOwnerEditor(this);
        FCalendar->SetParentFont(false);
        FCalendar->SetParent(this);
        // AutoSize lets the calendar take its own size, because DropDown only positions it
        // (SWP_NOSIZE).
        FCalendar->SetAutoSize(true);
    }
    return FPickList;
}

// ---- Contents and geometry ----

TCellInfo* TInplaceEditorList::focusCell() {
    TCustomKivGrid* grid = GetGrid();
    // There is no cell without a grid or while the row and column are invalid, for example -1, -1.
    if (!grid || grid->ErrorRowCol(GetRow(), GetCol())) return nullptr;
    return grid->Cells(GetRow(), GetCol());
}

TStrings* TInplaceEditorList::cellItems() {
    TCellInfo* c = focusCell();
    if (!c) return nullptr;
    // The cell's own items win when it has a non-empty list. Otherwise the column's non-empty
    // items are used. Neither gives nullptr, and callers take that to mean "no list".
    if (c->PeekItems() && c->GetItems()->GetCount() > 0) return c->GetItems();
    if (TKivColumn* column = c->GetColumn();
        column && column->GetItems() && column->GetItems()->GetCount() > 0)
        return column->GetItems();
    return nullptr;
}

bool TInplaceEditorList::comboWithItems() {
    TCellInfo* c = focusCell();
    return c && c->GetCellType() == ctCombo && cellItems() != nullptr;
}

// The popup is chosen before the base class loads the text. A combo with items gets the pick list,
// a date cell gets the calendar, and anything else gets none. The lookup list, when flagged,
// replaces whatever was chosen.
void TInplaceEditorList::UpdateContents() {
    FActiveList = nullptr;
    TCustomKivGrid* grid = GetGrid();
    FEditStyle = grid ? grid->GetEditStyle(GetCol(), GetRow()) : esSimple;
    if (comboWithItems()) {
        TPopupEditListbox* list = GetPickList();
        list->SetCell(GetRow(), GetCol());
        // The list serves this cell from now on, dropped or not (type-ahead, Up and Down).
        list->TakeItems(cellItems(), focusCell()->GetComboItemHeight());
        FActiveList = list;
    } else if (TCellInfo* c = focusCell(); c && c->GetCellType() == ctDate) {
        FActiveList = GetCalendar();
    }
    TInplaceEditor::UpdateContents();
    if (FLookupFlag) useLookupList();
}

// The data list is made once. Its mouse-up goes to ListMouseUp, as the pick list's does, so both
// close the same way.
void TInplaceEditorList::useLookupList() {
    if (!FLookupList) {
        FLookupList = new TPopupDataList(this);
        FLookupList->SetParent(this);
        FLookupList->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                        int Y) { ListMouseUp(Sender, Button, Shift, X, Y); };
    }
    FActiveList = FLookupList;
}

// Right-to-left puts the button at the left edge. For a width of 100 and a button width of 17,
// left-to-right gives x from 84 to 100 and right-to-left gives x from 0 to 17.
TRect TInplaceEditorList::ButtonRect() {
    if (GetBiDiMode() != bdLeftToRight) return Rect(0, 0, FButtonWidth, GetHeight());
    return Rect(GetWidth() - FButtonWidth + 1, 0, GetWidth(), GetHeight());
}

void TInplaceEditorList::BoundsChanged() {
    TInplaceEditor::BoundsChanged();
    // A simple edit style has no button, so it keeps the full rectangle the base class set.
    if (!HandleAllocated() || FEditStyle == esSimple) return;
    // The text keeps clear of the button.
    TRect r;
    SendMessage(GetHandle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    if (GetBiDiMode() != bdLeftToRight)
        r.Left += FButtonWidth - 2;
    else
        r.Right -= FButtonWidth;
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    SendMessage(GetHandle(), EM_SCROLLCARET_USER, 0, 0);
}

// ---- Drop-down ----

void TInplaceEditorList::DropDown() {
    // The row count comes from OnGetCellData when that event assigns it, otherwise from the cell.
    // A result of zero or less falls back to FDropDownRows. Nothing happens while a list is
    // already shown.
    TCustomKivGrid* grid = GetGrid();
    TCellInfo* c = focusCell();
    if (!grid || !c || !FActiveList || FListVisible) return;
    int rows = FDropDownRows;
    TCellData data;
    if (grid->OnGetCellData) grid->OnGetCellData(grid, GetRow(), GetCol(), &data);
    if (data.IsAssigned(TCellDataMember::DropDownCount))
        rows = data.GetDropDownCount();
    else
        rows = c->GetDropDownCount();
    if (rows <= 0) rows = FDropDownRows;

    if (FActiveList == FPickList) {
        TPopupEditListbox* list = FPickList;
        DoGetPickListItems();
        // The items are taken from the cell again at each drop-down, so later changes to them
        // show.
        list->SetItems(cellItems());
        list->SetWidth(GetWidth());
        list->SetColor(GetColor());
        list->GetFont()->Assign(*GetFont());
        const int count = list->GetCount();
        // The height covers the asked rows when 1 ≤ rows ≤ count, otherwise every item, plus 4 px
        // of border. With rows 8, three items and 11 px rows, that gives 33 + 4 = 37.
        list->SetHeight(list->RowsHeight(rows >= 1 && rows <= count ? rows : count) + 4);
        const WideString text = GetText();
        // The selection is the item that exactly equals the text; an empty text selects nothing.
        list->SetItemIndex(text.empty() ? -1 : list->GetItems()->IndexOf(text));
        // The widest item decides the client width, each item measured once.
        int widest = 0;
        TCanvas* canvas = list->GetCanvas();
        canvas->GetFont()->Assign(*GetFont());
        TStrings* items = list->GetItems();
        for (int i = 0; i < count; ++i) widest = std::max(widest, CanvasTextWidth(canvas, items->Get(i)));
        // The list only grows past the editor's width, never shrinks below it. With width 80 and
        // client width 78 the border is 2, and a widest item of 90 makes 95 > 78, so the width
        // becomes 97.
        const int border = list->GetWidth() - list->GetClientWidth();
        if (widest + 5 > list->GetClientWidth()) list->SetWidth(widest + 5 + border);
    } else if (FActiveList == FLookupList && FLookupList) {
        TField* field = grid->editableLookupField(GetRow(), GetCol());
        // A cell without an editable lookup field opens nothing.
        if (!field) return;
        // The data source is made on the first lookup drop-down and kept for later ones.
        if (!FLookupSource) FLookupSource = std::make_unique<TDataSource>(nullptr);
        FLookupList->SetColor(GetColor());
        FLookupList->GetFont()->Assign(*GetFont());
        FLookupList->SetRowCount(rows);
        FLookupList->SetWidth(GetWidth());
        grid->fillLookupList(FLookupList, FLookupSource.get(), field, GetRow(), GetCol());
    } else if (FActiveList == FCalendar) {
        // An empty text or one that is no date opens on today.
        TDateTime date = Date();
        const WideString text = GetText();
        if (!text.empty() && !TryStrToDate(text, date)) date = Date();
        FCalendar->SetDate(date);
    }

    // The popup opens under the editor and flips above it when it would pass the screen's bottom.
    // With the editor at screen y 700, height 20, a popup of 150 and a screen of 768, 870 > 768
    // gives y = 550.
    TPoint p = ClientToScreen(Point(0, 0));
    const int listHeight = FActiveList->GetHeight();
    int y = p.Y + GetHeight();
    if (y + listHeight > Screen->GetHeight()) y = p.Y - listHeight;
    // The popup is shown without activation and keeps its size, so the editor stays the active
    // window. The next line focuses the editor.
    SetWindowPos(FActiveList->GetHandle(), HWND_TOP, p.X, y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    FListVisible = true;
    Invalidate();
    kiv::SetFocus(GetHandle());
}

void TInplaceEditorList::CloseUp(bool Accept) {
    // Closing a list that is not shown does nothing.
    if (!FListVisible || !FActiveList) return;
    // Any window holding the mouse is told to cancel its mode before the list hides.
    if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
    WideString value;
    bool selected = false;
    // The value is read before the list hides: the pick list's selected item, or the calendar's
    // date as text. A pick list with no selection yields nothing.
    if (FActiveList == FPickList && FPickList->GetItemIndex() >= 0) {
        value = FPickList->GetItems()->Get(FPickList->GetItemIndex());
        selected = true;
    } else if (FActiveList == FCalendar) {
        value = DateToStr(FCalendar->GetDate());
        selected = true;
    }
    SetWindowPos(FActiveList->GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    FListVisible = false;
    // The lookup list's keys are read before its source is detached. They are written to the cell
    // only when the close is an accept.
    if (FActiveList == FLookupList) {
        const std::vector<Variant> keys = FLookupList->GetKeyValues();
        FLookupList->SetListSource(nullptr);
        if (FLookupSource) FLookupSource->SetDataSet(nullptr);
        Invalidate();
        if (Accept) UpdateDataList(keys);
        return;
    }
    Invalidate();
    // Accepting a list with nothing selected leaves the text as it was.
    if (Accept && selected && value != GetText()) commitChoice(value);
}

// The order is: editor text, then the modified flag, then the grid's live update with
// FChangeNotifying raised until the function returns. OnSetText may change the value before
// SetEditText stores it, and OnUpdateData follows.
void TInplaceEditorList::commitChoice(const WideString& Value) {
    TCustomKivGrid* grid = GetGrid();
    if (!grid) return;
    SetText(Value);
    SetModified(true);
    RaisedFlag notifying(grid->FChangeNotifying);
    WideString value = Value;
    if (grid->OnSetText) grid->OnSetText(grid, GetRow(), GetCol(), value);
    grid->SetEditText(GetCol(), GetRow(), value, true);
    if (grid->OnUpdateData) grid->OnUpdateData(grid, GetRow(), GetCol());
}

void TInplaceEditorList::UpdateDataList(const std::vector<Variant>& Values) {
    TCustomKivGrid* grid = GetGrid();
    // The keys are written only to a cell that has an editable lookup field.
    if (!grid || !grid->editableLookupField(GetRow(), GetCol())) return;
    grid->writeLookupKeys(GetRow(), GetCol(), Values);
    // The cell shows the lookup field's text, so that text (not the key) is
    // what the editor and the cell take; writing the key's text into the
    // lookup field would ask it for a result that is no result.
    const WideString text = grid->GetCellFieldText(GetRow(), GetCol());
    SetText(text);
    SetModified(true);
    RaisedFlag notifying(grid->FChangeNotifying);
    WideString value = text;
    if (grid->OnSetText) grid->OnSetText(grid, GetRow(), GetCol(), value);
    grid->SetEditText(GetCol(), GetRow(), value, false);
    grid->FSavedText = value;
    if (grid->OnUpdateData) grid->OnUpdateData(grid, GetRow(), GetCol());
}

// Only the left button acts. A release inside the list's client area accepts, and a release
// outside it closes without accepting.
void TInplaceEditorList::ListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft || !FActiveList) return;
    CloseUp(FActiveList->GetClientRect().Contains(Point(X, Y)));
}

void TInplaceEditorList::RestoreContents() {
    Reset();
    if (TCustomKivGrid* grid = GetGrid()) grid->UpdateText();
}

// ---- Messages ----

void TInplaceEditorList::WndProc(TMessage& Message) {
    const bool key = Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR || Message.Msg == WM_SYSKEYDOWN;
    // Only key-down messages are handled before the editor; WM_CHAR passes straight on.
    if (key && FEditStyle == esPickList && FListVisible && Message.Msg != WM_CHAR) {
        // Enter and Esc close a shown list before the editor sees them: the
        // key and the character it types belong to the list, so the grid
        // neither commits nor leaves the cell.
        Word code = static_cast<Word>(Message.WParam);
        DoDropDownKeys(code, KeyDataToShiftState(static_cast<LONG>(Message.LParam)));
        // When DoDropDownKeys consumed the key, the WM_CHAR it queued is removed too, and the
        // message ends there.
        if (code == 0) {
            MSG msg;
            if (HandleAllocated()) PeekMessage(msg, GetHandle(), WM_CHAR, WM_CHAR, PM_REMOVE);
            Message.Result = 0;
            return;
        }
    }
    TInplaceEditor::WndProc(Message);
    if (!key || FEditStyle != esPickList || !FListVisible || !FActiveList) return;
    const Word code = static_cast<Word>(Message.WParam);
    // Up and Down are not forwarded, because the editor's KeyDown steps through the items itself.
    if (code == VK_UP || code == VK_DOWN) return;
    // Other keys also reach the shown list (its type-ahead).
    SendMessage(FActiveList->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
}

void TInplaceEditorList::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        // Losing focus closes a shown list without accepting, after the base class has handled the
        // message.
        case WM_KILLFOCUS:
            TInplaceEditor::Dispatch(Message);
            CloseUp(false);
            return;
        case WM_CANCELMODE:
        case CM_CANCELMODE:
            // A cancelled mode ends button tracking, releasing capture, before the base class sees
            // the message.
            StopTracking();
            TInplaceEditor::Dispatch(Message);
            return;
        case WM_LBUTTONDBLCLK: {
            const TPoint p = Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
            // A double click on the button clears FDblClickAllowed, so the DblClick that follows
            // is swallowed.
            FDblClickAllowed = !(FEditStyle != esSimple && OverButton(p));
            TInplaceEditor::Dispatch(Message);
            return;
        }
        default:
            TInplaceEditor::Dispatch(Message);
    }
}

void TInplaceEditorList::DoDropDownKeys(Word& Key, TShiftState Shift) {
    // Alt+Enter and Alt+Esc are left alone. Enter closes the list accepting its choice, Esc closes
    // it without.
    if ((Key == VK_RETURN || Key == VK_ESCAPE) && FListVisible && (Shift & ssAlt) == 0) {
        CloseUp(Key == VK_RETURN);
        Key = 0;
    }
}

void TInplaceEditorList::DoEditButtonClick() {
    TCustomKivGrid* grid = GetGrid();
    if (grid && grid->OnButtonClick) grid->OnButtonClick(grid, GetRow(), GetCol());
}

// ---- Painting ----

void TInplaceEditorList::PaintWindow(HDC DC) {
    // The text first, then the button over its end of the client area.
    TInplaceEditor::PaintWindow(DC);
    // A simple edit style has no button to paint.
    if (FEditStyle == esSimple) return;
    TRect r = ButtonRect();
    // The face is inset one pixel on each side of ButtonRect.
    r.Left += 1;
    r.Top += 1;
    r.Right -= 1;
    r.Bottom -= 1;
    DC->GetBrush()->SetStyle(bsSolid);
    DC->GetBrush()->SetColor(clBtnFace);
    DC->FillRect(r);
    // Pressing swaps the edge colours, so the raised look (light top-left, dark bottom-right)
    // turns sunken.
    const TColor light = FPressed ? clBtnShadow : clSilver;
    const TColor dark = FPressed ? clSilver : clBtnShadow;
    DC->GetPen()->SetColor(light);
    DC->MoveTo(r.Left, r.Bottom - 1);
    DC->LineTo(r.Left, r.Top);
    DC->LineTo(r.Right - 1, r.Top);
    DC->GetPen()->SetColor(dark);
    DC->LineTo(r.Right - 1, r.Bottom - 1);
    DC->LineTo(r.Left - 1, r.Bottom - 1);
    // The glyph moves one pixel down and right while the button is pressed.
    const int shift = FPressed ? 1 : 0;
    if (FEditStyle == esPickList) {
        // The top goes back up by one pixel for the arrow glyph only.
        r.Top -= 1;
        // The grid's glyph, magenta drawn transparent.
        if (TBitmap* arrow = GetGrid() ? GetGrid()->GetButtonArrow() : nullptr)
            DC->Draw(r.Left + (r.Width() - 7) / 2 + 1 + shift, r.Top + (r.Height() - 4) / 2 + 1 + shift,
                     arrow);
    } else {
        // The ellipsis is three black squares with a side of one-eighth the button width, at least
        // 1. For a width of 17 the side is 2, and the squares sit at cx-4, cx and cx+4.
        const int side = std::max(1, FButtonWidth / 8);
        const int cx = r.Left + r.Width() / 2 - 1 + shift;
        const int cy = r.Top + r.Height() / 2 - 1 + shift;
        for (int dx : {-2 * side, 0, 2 * side}) PatBlt(DC, cx + dx, cy, side, side, BLACKNESS);
    }
}

// ---- Keys and mouse ----

void TInplaceEditorList::KeyDown(Word& Key, TShiftState Shift) {
    // A key that arrives while parked only hides the editor.
    if (parked()) {
        HideEditor();
        return;
    }
    // Only a combo's completion on KeyUp asks whether the key changed the
    // text: another cell's text, however long, is not copied for every key.
    if (comboWithItems())
        FPrevText = GetText();
    else
        FPrevText.clear();
    TCellInfo* c = focusCell();
    const TCellType type = c ? c->GetCellType() : ctEdit;
    // Ctrl+Enter on a button cell, or on a combo without items, fires the button click instead of
    // typing.
    if (Key == VK_RETURN && (Shift & ssCtrl) && (type == ctButton || (type == ctCombo && !cellItems()))) {
        DoEditButtonClick();
        // The character the key would type goes unread.
        MSG msg;
        if (HandleAllocated()) PeekMessage(msg, GetHandle(), WM_CHAR, WM_CHAR, PM_REMOVE);
        // Zeroing the key keeps the base class and the grid from acting on it.
        Key = 0;
        return;
    }
    TCustomKivGrid* grid = GetGrid();
    // Up and Down step through a writable combo's items and commit each step live. With items A,
    // B, C and text "B", Down commits "C".
    if ((Key == VK_UP || Key == VK_DOWN) && grid && comboWithItems() && FActiveList == FPickList &&
        !grid->CellReadOnly(c)) {
        TPopupEditListbox* list = GetPickList();
        // A list that has never taken items loads them here.
        if (list->GetCount() == 0) list->SetItems(cellItems());
        if (list->GetCount() > 0) {
            const WideString text = GetText();
            const int index = list->GetItemIndex();
            // The selection is synced to the text first. The check ignores case; IndexOf then
            // looks for the exact text.
            if (index < 0 || !SameText(list->GetItems()->Get(index), text))
                list->SetItemIndex(list->GetItems()->IndexOf(text));
            const int current = list->GetItemIndex();
            const int next = Key == VK_UP ? current - 1 : current + 1;
            // A text not among the items, or the first (last) item, stays.
            if (current >= 0 && next >= 0 && next < list->GetCount()) {
                list->SetItemIndex(next);
                commitChoice(list->GetItems()->Get(next));
            }
            // This is set whenever the list has items, even when no step was possible. The key
            // then still goes to the base KeyDown unchanged.
            grid->FSkipNextArrow = true;
        }
    }
    TInplaceEditor::KeyDown(Key, Shift);
}

void TInplaceEditorList::KeyUp(Word& Key, TShiftState Shift) {
    // Completion from the items: the first item that begins with the typed
    // text, its untyped rest selected, unless an item equals the text.
    if (comboWithItems() && Key != VK_DELETE && Key != VK_BACK) {
        const WideString text = GetText();
        // Completion runs only when the key changed the text since KeyDown stored FPrevText.
        if (!text.empty() && text != FPrevText) {
            TStrings* items = cellItems();
            int begins = -1;
            bool equal = false;
            for (int i = 0; i < items->GetCount(); ++i) {
                const WideString& item = items->Get(i);
                if (item == text) {
                    equal = true;
                    break;
                }
                // Matching here is case-sensitive and needs a longer item. With items "Berlin" and
                // "Bern", typing "Ber" sets "Berlin" and selects its last three characters; typing
                // "Bern" equals an item and is left alone.
                if (begins < 0 && item.size() > text.size() && item.compare(0, text.size(), text) == 0)
                    begins = i;
            }
            if (!equal && begins >= 0) {
                SetText(items->Get(begins));
                SetSelStart(static_cast<int>(text.size()));
                SetSelLength(static_cast<int>(items->Get(begins).size() - text.size()));
            }
        }
    }
    TInplaceEditor::KeyUp(Key, Shift);
}

void TInplaceEditorList::KeyPress(WideChar& Key) {
    const WideChar original = Key;
    TInplaceEditor::KeyPress(Key);
    if (!GetDirectInput() && FEditStyle == esPickList && FActiveList == FPickList && FPickList) {
        // The pick list gets the key as typed, from its own copy, so the base class's changes to
        // Key do not reach its type-ahead.
        WideChar key = original;
        FPickList->KeyPress(key);
    }
}

void TInplaceEditorList::TrackButton(int X, int Y) {
    const bool pressed = ButtonRect().Contains(Point(X, Y));
    // Only a change in the pressed state repaints, and then only the button's rectangle.
    if (pressed == FPressed) return;
    FPressed = pressed;
    if (HandleAllocated()) {
        const TRect r = ButtonRect();
        InvalidateRect(GetHandle(), &r, false);
    }
}

void TInplaceEditorList::StopTracking() {
    if (!FTracking) return;
    // A point outside the button clears the pressed look before capture is released.
    TrackButton(-1, -1);
    FTracking = false;
    ReleaseCapture();
}

void TInplaceEditorList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (parked()) {
        HideEditor();
        return;
    }
    TCellInfo* c = focusCell();
    // The popup is chosen again at each press, with the lookup list first, then the pick list,
    // then the calendar.
    FActiveList = nullptr;
    if (FLookupFlag)
        useLookupList();
    else if (comboWithItems())
        FActiveList = GetPickList();
    else if (c && c->GetCellType() == ctDate)
        FActiveList = GetCalendar();
    // A left press on the button toggles the popup. A shown one closes without accepting.
    // Otherwise the mouse is captured, the button pressed and the popup dropped.
    if (Button == mbLeft && FEditStyle != esSimple && OverButton(Point(X, Y))) {
        if (FListVisible) {
            CloseUp(false);
        } else {
            SetCapture(GetHandle());
            FTracking = true;
            TrackButton(X, Y);
            if (FActiveList) DropDown();
        }
    }
    TInplaceEditor::MouseDown(Button, Shift, X, Y);
}

void TInplaceEditorList::MouseMove(TShiftState Shift, int X, int Y) {
    if (FTracking) {
        TrackButton(X, Y);
        if (FListVisible && FActiveList) {
            // Dragging from the button into the shown list ends button tracking. The list gets a
            // left-button press at the same screen point.
            TPoint p = FActiveList->ScreenToClient(ClientToScreen(Point(X, Y)));
            if (FActiveList->GetClientRect().Contains(p)) {
                StopTracking();
                SendMessage(FActiveList->GetHandle(), WM_LBUTTONDOWN, 0, MAKELPARAM(p.X, p.Y));
                return;
            }
        }
    }
    TInplaceEditor::MouseMove(Shift, X, Y);
}

void TInplaceEditorList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (parked()) return;
    // The pressed state is read before StopTracking clears it. The button click fires only when
    // the pointer was last tracked over the button.
    const bool pressed = FPressed;
    StopTracking();
    TCellInfo* c = focusCell();
    const TCellType type = c ? c->GetCellType() : ctEdit;
    if (Button == mbLeft && pressed && (type == ctButton || (type == ctCombo && !cellItems())))
        DoEditButtonClick();
    TInplaceEditor::MouseUp(Button, Shift, X, Y);
}

void TInplaceEditorList::DblClick() {
    // One double click after a press on the button is swallowed, and later ones act again.
    if (!FDblClickAllowed) {
        FDblClickAllowed = true;
        return;
    }
    TCustomKivGrid* grid = GetGrid();
    // A simple style, or a grid that handles double clicks itself, gets the base behaviour.
    if (FEditStyle == esSimple || (grid && grid->OnDblClick)) {
        TInplaceEditor::DblClick();
        return;
    }
    TCellInfo* c = focusCell();
    if (comboWithItems()) {
        DoGetPickListItems();
        TPopupEditListbox* list = GetPickList();
        list->SetItems(cellItems());
        // The item after the editor's text (the first when the text is none).
        const int index = list->GetItemIndex();
        if (index < 0 || !SameText(list->GetItems()->Get(index), GetText()))
            list->SetItemIndex(list->GetItems()->IndexOf(GetText()));
        // The index moves to the next item and wraps to the first. With items A, B, C and text "C"
        // it commits "A"; a text not among the items gives index -1 and so commits the first item.
        const int next = list->GetItemIndex() + 1 >= list->GetCount() ? 0 : list->GetItemIndex() + 1;
        list->SetItemIndex(next);
        commitChoice(list->GetItems()->Get(next));
        SelectAll();
    } else if (c && (c->GetCellType() == ctButton || c->GetCellType() == ctCombo)) {
        DoEditButtonClick();
    }
}

// ---- TInplaceSpinEditor ----

TInplaceSpinEditor::TInplaceSpinEditor(TComponent* AOwner)
    : TInplaceEditorList(AOwner), FSpinWidth(GetSystemMetrics(SM_CXVSCROLL)), FTimer(new TTimer(this)) {
    // The timer stays off until a spin button is held; each tick calls Timer.
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer([this](TObject* Sender) { Timer(Sender); });
}

TRect TInplaceSpinEditor::ButtonRect() {
    // Unlike the list editor's button, the spin area has no one-pixel overlap. For width 100 and
    // spin width 17 it spans x from 83 to 100.
    if (GetBiDiMode() != bdLeftToRight) return Rect(0, 0, FSpinWidth, GetHeight());
    return Rect(GetWidth() - FSpinWidth, 0, GetWidth(), GetHeight());
}

void TInplaceSpinEditor::UpdateContents() {
    TInplaceEditorList::UpdateContents();
    // The step size is read for each cell as it is loaded.
    if (TCustomKivGrid* grid = GetGrid(); grid && !grid->ErrorRowCol(GetRow(), GetCol()))
        FIncrement = grid->Cells(GetRow(), GetCol())->GetIncrement();
}

void TInplaceSpinEditor::BoundsChanged() {
    // TInplaceEditorList's narrowing is skipped, so the text clears the spin buttons whatever the
    // edit style.
    TInplaceEditor::BoundsChanged();
    if (!HandleAllocated()) return;
    TRect r;
    SendMessage(GetHandle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    if (GetBiDiMode() != bdLeftToRight)
        r.Left += FSpinWidth - 2;
    else
        r.Right -= FSpinWidth;
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    SendMessage(GetHandle(), EM_SCROLLCARET_USER, 0, 0);
}

void TInplaceSpinEditor::PaintWindow(HDC DC) {
    // Only the base editor's painting runs: the spin buttons take the place of the list button.
    TInplaceEditor::PaintWindow(DC);
    const TRect b = ButtonRect();
    // Each half gets a one-pixel inset. For a height of 20 the upper face spans y 1–9 and the
    // lower 11–19, and a face with no size is skipped.
    const int half = b.Height() / 2;
    for (int i = 0; i < 2; ++i) {
        const bool upper = i == 0;
        const bool pressed = FSpinPressed && FUp == upper;
        TRect r = Rect(b.Left + 1, b.Top + i * half + 1, b.Right - 1, b.Top + (i + 1) * half - 1);
        if (r.Width() <= 0 || r.Height() <= 0) continue;
        DC->GetBrush()->SetStyle(bsSolid);
        DC->GetBrush()->SetColor(clBtnFace);
        DC->FillRect(r);
        DC->GetPen()->SetColor(pressed ? clBtnShadow : clSilver);
        DC->MoveTo(r.Left, r.Bottom - 1);
        DC->LineTo(r.Left, r.Top);
        DC->LineTo(r.Right - 1, r.Top);
        DC->GetPen()->SetColor(pressed ? clSilver : clBtnShadow);
        DC->LineTo(r.Right - 1, r.Bottom - 1);
        DC->LineTo(r.Left - 1, r.Bottom - 1);
        const int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
        // The arrow is a triangle 5 px wide and 3 px tall around the face's centre, pointing up on
        // the upper face and down on the lower.
        const int tip = upper ? cy - 1 : cy + 1, base = upper ? cy + 1 : cy - 1;
        const TPoint arrow[3] = {Point(cx, tip), Point(cx + 2, base), Point(cx - 2, base)};
        DC->GetPen()->SetColor(clBlack);
        DC->GetBrush()->SetColor(clBlack);
        DC->Polygon(arrow);
    }
}

bool TInplaceSpinEditor::integerType() {
    TCustomKivGrid* grid = GetGrid();
    if (!grid || grid->ErrorRowCol(GetRow(), GetCol())) return false;
    const TValueType type = grid->Cells(GetRow(), GetCol())->GetValueType();
    // Word, integer and negative-integer cells step as integers; other types step as floats, and
    // an invalid cell counts as not integer.
    return type == vtWord || type == vtInteger || type == vtNegInt;
}

Extended TInplaceSpinEditor::GetValue() {
    const WideString text = GetText();
    // Text that does not parse counts as 0, so stepping "abc" up by 1 gives "1".
    if (integerType()) return StrToIntDef(text, 0);
    return StrToFloatDef(text, 0);
}

void TInplaceSpinEditor::SetValue(Extended Value) {
    // Integer cells round to the nearest integer in the current rounding mode; with the default
    // mode, ties go to the even neighbour, so 2.5 becomes 2.
    if (integerType())
        SetText(IntToStr(static_cast<Int64>(std::nearbyint(Value))));
    else
        SetText(FloatToStr(Value));
}

void TInplaceSpinEditor::step(bool Up) {
    const WideString before = GetText();
    {
        // FChanging is raised only for the write, so Change stays silent while the value is set.
        RaisedFlag changing(FChanging);
        SetValue(Up ? GetValue() + FIncrement : GetValue() - FIncrement);
    }
    // A step that leaves the text the same, compared without case, marks nothing and notifies no
    // one.
    if (SameText(GetText(), before)) return;
    SetModified(true);
    // The text write above is silent (a multi-line edit's WM_SETTEXT): one
    // EN_CHANGE after it gives the grid its live update and, reflected
    // back, runs Change once.
    if (HandleAllocated())
        NotifyParent(WM_COMMAND, MAKEWPARAM(GetWindowLong(GetHandle(), GWL_ID), EN_CHANGE),
                     reinterpret_cast<LPARAM>(GetHandle()));
    else
        Change();
}

void TInplaceSpinEditor::Change() {
    if (!FChanging) TInplaceEditorList::Change();
}

void TInplaceSpinEditor::KeyDown(Word& Key, TShiftState Shift) {
    TCustomKivGrid* grid = GetGrid();
    // Up and Down on a valid, writable cell step the value and are consumed, so the list editor's
    // combo stepping never sees them.
    if ((Key == VK_UP || Key == VK_DOWN) && grid && !grid->ErrorRowCol(GetRow(), GetCol()) &&
        !grid->CellReadOnly(grid->Cells(GetRow(), GetCol()))) {
        step(Key == VK_UP);
        Key = 0;
        return;
    }
    TInplaceEditorList::KeyDown(Key, Shift);
}

void TInplaceSpinEditor::trackSpin(int X, int Y) {
    const TRect r = ButtonRect();
    const bool pressed = r.Contains(Point(X, Y));
    // The direction is set only while the point is on the buttons. For a height of 20, Y 10 steps
    // up and Y 11 steps down.
    if (pressed) FUp = Y <= r.Height() / 2;
    if (pressed == FSpinPressed) return;
    FSpinPressed = pressed;
    if (HandleAllocated()) InvalidateRect(GetHandle(), &r, false);
}

void TInplaceSpinEditor::stopSpin() {
    // The timer stops even when no spin tracking is under way.
    FTimer->SetEnabled(false);
    if (!FSpinTracking) return;
    trackSpin(-1, -1);
    FSpinTracking = false;
    ReleaseCapture();
}

void TInplaceSpinEditor::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TInplaceEditorList::MouseDown(Button, Shift, X, Y);
    // The list editor's press handling runs first. Only a left press inside the spin area starts
    // spinning.
    if (Button != mbLeft || !ButtonRect().Contains(Point(X, Y))) return;
    FSpinTracking = true;
    trackSpin(X, Y);
    // One step happens at once. The first repeat comes after 400 ms, and only while a button shows
    // pressed.
    step(FUp);
    FTimer->SetInterval(400);
    FTimer->SetEnabled(FSpinPressed);
}

void TInplaceSpinEditor::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TInplaceEditorList::MouseUp(Button, Shift, X, Y);
    stopSpin();
}

void TInplaceSpinEditor::Timer(TObject*) {
    // The pointer may leave the buttons: the held button keeps stepping.
    FTimer->SetInterval(100);
    try {
        if (FSpinPressed) step(FUp);
    } catch (...) {
        // A failing step disables the timer before the exception leaves, so the step does not
        // repeat.
        FTimer->SetEnabled(false);
        throw;
    }
    // The physical left-button state is checked, so a release that never reaches MouseUp still
    // stops spinning.
    if ((GetKeyState(VK_LBUTTON) & 0x8000) == 0) stopSpin();
}

void TInplaceSpinEditor::Dispatch(TMessage& Message) {
    // Spinning stops before the list editor's Dispatch ends its own button tracking.
    if (Message.Msg == WM_CANCELMODE) stopSpin();
    TInplaceEditorList::Dispatch(Message);
}

}  // namespace kiv
