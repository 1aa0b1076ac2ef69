// TCustomKivGrid: the grid's own cell buttons at work, without an editor
// (kgoAlwaysShowButton): painting them, the pick list a combo cell drops
// under itself, the calendar of a date cell and the spin steps.
//
//   ---- Painting ----     PaintButton, PaintSpinButton (a face, a frame, the
//                          glyph, ellipsis dots or arrows)
//   ---- Spin steps ----   GetCellValue, SetCellValue, Inc/DecCellText, OnSpinTimer
//   ---- Pick list ----    GetPickList, InitPopupList -> DropDownPopupList ->
//                          CloseUp (ListMouseUp, keys)
//   ---- Keys ----         WndProc -> DoDropDownKeys; KeyDown -> DoPopupListKeyDown
//   ---- Calendar ----     CreatePopupCalendar, HidePopupCalendar, CommitPopupDate
//   ---- Mouse ----        pressCellButton (press step), releaseCellButton (release step)
#include <algorithm>
#include <cmath>

#include "editing/InplaceEditorList.h"
#include "grid/GridFlags.h"
#include "grid/KivGrid.h"
#include "model/CellData.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/TextOut.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DBCtrls.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/RasterOps.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

constexpr int kDefaultDropDownRows = 7;

// The face of a cell button or of one spin half: the rectangle less one
// pixel at the left, right and bottom, a clBtnFace fill, a light edge along
// the left and top and a dark one along the right and bottom (swapped when
// pressed).  Answers the face rectangle.
TRect paintFace(TCanvas* Canvas, TRect R, bool Pressed) {
    // The face is inset one pixel at the left, right and bottom only, so a 17 by 17 button
    // rectangle gives a 15 by 16 face that keeps its top row.
    R.Left += 1;
    R.Right -= 1;
    R.Bottom -= 1;
    // An empty face comes back unpainted; PaintButton checks the same width and height and then
    // skips the glyph.
    if (R.Width() <= 0 || R.Height() <= 0) return R;
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(clBtnFace);
    Canvas->FillRect(R);
    Canvas->GetPen()->SetStyle(psSolid);
    Canvas->GetPen()->SetWidth(1);
    Canvas->GetPen()->SetMode(pmCopy);
    // The light edge runs up the left and across the top, and the dark edge runs down the right
    // and back along the bottom; pressing swaps the two colours so the face looks sunken.
    Canvas->GetPen()->SetColor(Pressed ? clBtnShadow : clSilver);
    Canvas->MoveTo(R.Left, R.Bottom - 1);
    Canvas->LineTo(R.Left, R.Top);
    Canvas->LineTo(R.Right - 1, R.Top);
    Canvas->GetPen()->SetColor(Pressed ? clSilver : clBtnShadow);
    Canvas->LineTo(R.Right - 1, R.Bottom - 1);
    Canvas->LineTo(R.Left - 1, R.Bottom - 1);
    return R;
}

// Cells of these value types are parsed as integers and written back rounded, and every other type
// is treated as a float.
bool integerValueType(TValueType Type) { return Type == vtWord || Type == vtInteger || Type == vtNegInt; }

}  // namespace

// ---- Painting ----

void TCustomKivGrid::PaintButton(TCanvas* Canvas, const TRect& R, TEditStyle EditStyle, bool Pressed) {
    if (!Canvas) return;
    // CellButtonRect picks the button's part of the cell, and the glyph is centred in the face
    // that paintFace answers.
    const TRect face = paintFace(Canvas, CellButtonRect(R), Pressed);
    if (face.Width() <= 0 || face.Height() <= 0) return;
    // A pressed glyph moves one pixel right and one pixel down, which follows the sunken face.
    const int shift = Pressed ? 1 : 0;
    if (EditStyle == esPickList) {
        // The arrow bitmap is centred as a 7 by 4 glyph; for a face 15 wide it starts at face.Left
        // + 4 + 1.
        if (FButtonArrow)
            Canvas->Draw(face.Left + (face.Width() - 7) / 2 + 1 + shift,
                         face.Top + (face.Height() - 4) / 2 + 1 + shift, FButtonArrow.get());
    } else if (EditStyle == esEllipsis) {
        // The ellipsis dots scale with the scroll bar width: a width of 17 gives side 2, so three
        // 2 by 2 dots sit at cx-4, cx and cx+4; a width below 8 still gives 1-pixel dots.
        const int side = std::max(1, GetSystemMetrics(SM_CXVSCROLL) / 8);
        const int cx = face.Left + face.Width() / 2 - 1 + shift;
        const int cy = face.Top + face.Height() / 2 - 1 + shift;
        for (int dx : {-2 * side, 0, 2 * side}) PatBlt(Canvas, cx + dx, cy, side, side, BLACKNESS);
    }
}

void TCustomKivGrid::PaintSpinButton(TCanvas* Canvas, const TRect& R, bool UpPressed, bool DownPressed) {
    if (!Canvas) return;
    const TRect strip = CellSpinButtonRect(R);
    // The strip is split into two halves of equal height: for Top 10 and Bottom 31, mid is 20, the
    // upper half is 10..20 and the lower half 20..30, so an odd pixel at the bottom is left
    // unpainted.
    const int mid = strip.Top + (strip.Bottom - strip.Top) / 2;
    const TRect halves[2] = {Rect(strip.Left, strip.Top, strip.Right, mid),
                             Rect(strip.Left, mid, strip.Right, 2 * mid - strip.Top)};
    for (int i = 0; i < 2; ++i) {
        const TRect& half = halves[i];
        // A half too small to hold a face and an arrow is skipped, while the other half can still
        // be drawn.
        if (half.Width() <= 2 || half.Height() <= 1) continue;
        paintFace(Canvas, half, i == 0 ? UpPressed : DownPressed);
        const int cx = half.Left + half.Width() / 2, cy = half.Top + half.Height() / 2;
        // The up arrow points to cy-1 with its base on cy+1, and the down arrow is the mirror,
        // giving a filled triangle 5 pixels wide.
        const int tip = i == 0 ? cy - 1 : cy + 1, base = i == 0 ? cy + 1 : cy - 1;
        const TPoint arrow[3] = {Point(cx, tip), Point(cx + 2, base), Point(cx - 2, base)};
        Canvas->GetPen()->SetColor(clBlack);
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(clBlack);
        Canvas->Polygon(arrow);
    }
}

// ---- Spin steps ----

Extended TCustomKivGrid::GetCellValue(TCellInfo* Cell) {
    if (!Cell) return 0;
    const WideString text = Cell->GetText();
    // Integer cells fall back to 0 on text that isn't an integer, so "12.5" in a vtInteger cell
    // counts as 0 and one step up gives the increment itself.
    if (integerValueType(Cell->GetValueType())) return StrToIntDef(text, 0);
    return StrToFloatDef(text, 0);
}

void TCustomKivGrid::SetCellValue(TCellInfo* Cell, Extended Value) {
    if (!Cell) return;
    // std::nearbyint follows the current rounding mode; under the default mode 2.5 becomes 2 and
    // 3.5 becomes 4.
    if (integerValueType(Cell->GetValueType()))
        Cell->SetText(IntToStr(static_cast<Int64>(std::nearbyint(Value))));
    else
        Cell->SetText(FloatToStr(Value));
}

void TCustomKivGrid::IncCellText(TCellInfo* Cell) {
    // Each step is read, changed and written back through the cell's text: "4" with increment 2
    // becomes "6".
    if (Cell) SetCellValue(Cell, GetCellValue(Cell) + Cell->GetIncrement());
}

void TCustomKivGrid::DecCellText(TCellInfo* Cell) {
    if (Cell) SetCellValue(Cell, GetCellValue(Cell) - Cell->GetIncrement());
}

void TCustomKivGrid::OnSpinTimer(TObject*) {
    // A tick that arrives after releaseCellButton has cleared FSpinning, or that points at a
    // position no longer valid, does nothing.
    if (!FSpinning || ErrorRowCol(FSpinRow, FSpinCol)) return;
    TCellInfo* cell = Cells(FSpinRow, FSpinCol);
    // The direction and the cell come from pressCellButton, which also calls this once by hand for
    // the first step.
    if (FSpinUp)
        IncCellText(cell);
    else
        DecCellText(cell);
}

// ---- Pick list ----

TPopupEditListbox* TCustomKivGrid::GetPickList(int ARow, int ACol) {
    // One list is created on first use and then shared by every combo cell; later calls only point
    // it at another cell.
    if (!FPickList) {
        FPickList = new TPopupEditListbox(this);
        FPickList->SetGrid(this);
        FPickList->SetParent(this);
        // Drawn as the grid's item events say, each time it takes a cell's items.
        FPickList->SetIntegralHeight(true);
        // This item height holds only until TakeItems passes the column's combo item height.
        FPickList->SetItemHeight(11);
    }
    // An invalid position only answers the list.
    if (!ErrorRowCol(ARow, ACol)) {
        // The position is passed through GetRealRowCol before the list records it, so GetRow and
        // GetCol later answer that position.
        GetRealRowCol(ARow, ACol);
        FPickList->SetCell(ARow, ACol);
    }
    return FPickList;
}

TEditStyle TCustomKivGrid::GetSelfEditStyle(int ACol, int ARow) {
    // A lookup field whose key can be written drops its lookup list.
    FLookupFlag = editableLookupField(ARow, ACol) != nullptr;
    return FLookupFlag ? esPickList : GetEditStyle(ACol, ARow);
}

TWinControl* TCustomKivGrid::InitPopupList(int ARow, int ACol) {
    // The result is cleared first, so an invalid cell or a cell without items leaves
    // DropDownPopupList and CloseUp with nothing to act on.
    FActivePopupList = nullptr;
    if (ErrorRowCol(ARow, ACol)) return nullptr;
    GetRealRowCol(ARow, ACol);
    TPopupEditListbox* list = GetPickList(ARow, ACol);
    TCellInfo* cell = Cells(ARow, ACol);
    TStrings* items = nullptr;
    // The cell's own items win, and the column's items are used only when the cell has none;
    // PeekItems avoids creating an empty item list just to test it.
    if (cell->PeekItems() && cell->GetItems()->GetCount() > 0)
        items = cell->GetItems();
    else if (TKivColumn* column = cell->GetColumn();
             column && column->GetItems() && column->GetItems()->GetCount() > 0)
        items = column->GetItems();
    if (items) {
        const TKivColumn* column = cell->GetColumn();
        list->TakeItems(items, column ? column->GetComboItemHeight() : 0);
    }
    // This must run before FLookupFlag is tested below, because this call is what sets it.
    FListEditStyle = GetSelfEditStyle(ACol, ARow);
    // A pick-list style with no items at all opens nothing.
    if (FListEditStyle == esPickList && items) FActivePopupList = list;
    // A writable lookup field opens the data lookup list instead, even when pick-list items were
    // taken above.
    if (FLookupFlag) {
        if (!FLookupList) {
            FLookupList = new TPopupDataList(this);
            FLookupList->SetParent(this);
            // The lookup list shares ListMouseUp with the pick list, so a release inside it
            // accepts and a release outside cancels.
            FLookupList->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
                ListMouseUp(Sender, Button, Shift, X, Y);
            };
        }
        FLookupRow = ARow;
        FLookupCol = ACol;
        FActivePopupList = FLookupList;
    }
    return FActivePopupList;
}

void TCustomKivGrid::DropDownPopupList() {
    // The lookup list has its own drop-down routine; the rest of this method handles only the pick
    // list.
    if (FActivePopupList && FActivePopupList == FLookupList && HandleAllocated()) {
        dropDownLookup();
        return;
    }
    if (!FActivePopupList || FActivePopupList != FPickList || !HandleAllocated()) return;
    const int row = FPickList->GetRow(), col = FPickList->GetCol();
    if (ErrorRowCol(row, col)) return;
    TCellInfo* cell = Cells(row, col);
    TCellData data;
    if (OnGetCellData) OnGetCellData(this, row, col, &data);
    // A drop-down count from OnGetCellData wins over the cell's own count.
    int rows =
        data.IsAssigned(TCellDataMember::DropDownCount) ? data.GetDropDownCount() : cell->GetDropDownCount();
    // A count of zero or less falls back to seven rows.
    if (rows < 1) rows = kDefaultDropDownRows;
    // An open list is left where it is; opening it a second time repositions nothing.
    if (FListShown) return;

    // The colour is built up in layers: the cell's back colour, then OnDrawCellColor for rows
    // whose RowType is 0, then a BackColor from OnGetCellData, which wins.
    TColor colour = cell->GetBackColor();
    if (row < static_cast<int>(FRowInfos.size()) && FRowInfos[static_cast<std::size_t>(row)].RowType == 0 &&
        OnDrawCellColor)
        OnDrawCellColor(this, row, col, colour);
    if (data.IsAssigned(TCellDataMember::BackColor)) colour = data.GetBackColor();
    TFont* font = cell->PeekFont() ? cell->GetFont() : GetFont();

    TPopupEditListbox* list = FPickList;
    const TRect cellRect = cellObjectRect(row, col);
    list->SetWidth(cellRect.Width());
    list->SetColor(colour);
    list->GetFont()->Assign(*font);
    const int count = list->GetCount();
    // The height holds at most the drop-down count of rows: with 12 items and a count of 7 it is
    // RowsHeight(7) + 4, and with 3 items it is RowsHeight(3) + 4.
    list->SetHeight(list->RowsHeight(std::min(count, rows)) + 4);
    const WideString text = cell->GetText();
    // An empty cell selects nothing, and a text that is not among the items gets whatever IndexOf
    // answers for it.
    list->SetItemIndex(text.empty() ? -1 : list->GetItems()->IndexOf(text));
    // The widest item decides the client width: each item measured once.
    TCanvas* canvas = list->GetCanvas();
    canvas->GetFont()->Assign(*font);
    TStrings* items = list->GetItems();
    int widest = 0;
    for (int i = 0; i < count; ++i) widest = std::max(widest, CanvasTextWidth(canvas, items->Get(i)));
    // The width only grows. With a widest item of 120 and a client width of 80, the window widens
    // so its client area becomes 125, its border width kept.
    if (widest + 5 > list->GetClientWidth())
        list->SetWidth(widest + 5 + list->GetWidth() - list->GetClientWidth());

    const TPoint topLeft = ClientToScreen(Point(cellRect.Left, cellRect.Top));
    int y = topLeft.Y + cellRect.Height();
    // A list that would run past the bottom of the screen opens above the cell instead, its bottom
    // at the cell's top.
    if (y + list->GetHeight() > Screen->GetHeight()) y = topLeft.Y - list->GetHeight();
    SetWindowPos(list->GetHandle(), HWND_TOP, topLeft.X, y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    FListShown = true;
    // Focus goes back to the grid so that keys for the list pass through WndProc; SWP_NOACTIVATE
    // keeps the list from taking it.
    if (CanFocus()) kiv::SetFocus(GetHandle());
}

void TCustomKivGrid::CloseUp(bool Accept) {
    // A shown lookup list closes through closeLookup, and everything below deals with the pick
    // list only.
    if (FListShown && FActivePopupList && FActivePopupList == FLookupList) {
        closeLookup(Accept);
        return;
    }
    if (!FListShown || !FActivePopupList || FActivePopupList != FPickList) return;
    // Any mouse capture is cancelled before the list hides, so a drag inside it doesn't outlive
    // it.
    if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
    // The selection is read before the window hides, and the grid is repainted whether or not the
    // choice is accepted.
    const int index = FPickList->GetItemIndex();
    const WideString value = index >= 0 ? FPickList->GetItems()->Get(index) : WideString();
    SetWindowPos(FPickList->GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    FListShown = false;
    Invalidate();
    // Accepting with nothing selected leaves the cell's text.
    if (!Accept || index < 0) return;
    const int row = FPickList->GetRow(), col = FPickList->GetCol();
    if (ErrorRowCol(row, col)) return;
    TCellInfo* cell = Cells(row, col);
    // Choosing the text the cell already has neither writes it nor refreshes the cell.
    if (cell->GetText() == value) return;
    cell->SetText(value);
    RefreshCell(cell);
}

void TCustomKivGrid::ListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft || !FActivePopupList) return;
    // A left release inside the list accepts the item under it, and a release outside its client
    // area cancels.
    CloseUp(FActivePopupList->GetClientRect().Contains(Point(X, Y)));
}

bool TCustomKivGrid::GetPickListOpen() const {
    return FListShown && FActivePopupList && FActivePopupList == FPickList;
}

void TCustomKivGrid::DoPopupListKeyUp(Word&, TShiftState) {}

// ---- Keys ----

void TCustomKivGrid::WndProc(TMessage& Message) {
    const bool keyDown = Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN;
    // While the in-place editor is active, keys take the normal path and none of them are taken
    // here.
    if (keyDown && !FEditorMode) {
        const Word code = static_cast<Word>(Message.WParam);
        const TShiftState shift = KeyDataToShiftState(static_cast<LONG>(Message.LParam));
        const bool alt = (shift & ssAlt) != 0;
        // Up and Down without Alt step through the items (DoPopupListKeyDown);
        // the rest that a shown list or Alt+Up/Down means is taken here,
        // before the grid's key table can move the focus or commit.
        if ((alt && (code == VK_UP || code == VK_DOWN)) ||
            (GetPickListOpen() && FListEditStyle == esPickList && code != VK_UP && code != VK_DOWN)) {
            Word key = code;
            DoDropDownKeys(key, shift);
            // A key of 0 means DoDropDownKeys used it, and the grid's own key handling never sees
            // it.
            if (key == 0) {
                // The character the key would type goes unread.
                MSG pending;
                // The WM_CHAR that the key produces is removed if it is already queued; if Return
                // or Escape has none queued yet, FSkipNextKeyPress is set for the character still
                // to come.
                if (!PeekMessage(pending, GetHandle(), WM_CHAR, WM_CHAR, PM_REMOVE) &&
                    (code == VK_RETURN || code == VK_ESCAPE))
                    FSkipNextKeyPress = true;
                Message.Result = 0;
                return;
            }
            // Keys that DoDropDownKeys leaves alone while the list is open, such as PageDown or
            // Home, are sent to the list itself.
            if (GetPickListOpen()) {
                SendMessage(FPickList->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
                Message.Result = 0;
                return;
            }
        }
    }
    if (Message.Msg == WM_CHAR && GetPickListOpen()) {
        // Type-ahead inside the shown list.
        SendMessage(FPickList->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
        Message.Result = 0;
        return;
    }
    TCustomControl::WndProc(Message);
}

// Alt+Up or Alt+Down toggles the list, Return accepts and Escape cancels; each key used is set to
// 0 so the caller stops there.
void TCustomKivGrid::DoDropDownKeys(Word& Key, TShiftState Shift) {
    const bool alt = (Shift & ssAlt) != 0;
    if (alt && (Key == VK_UP || Key == VK_DOWN)) {
        if (GetPickListOpen()) {
            CloseUp(true);
            Key = 0;
            return;
        }
        // Only a cell whose list can drop takes the key; elsewhere Alt and
        // an arrow keep their meaning.
        if (!hasFocusCell() || !FOptions.Contains(kgoAlwaysShowButton)) return;
        int row = FRealRow, col = FRealCol;
        GetRealRowCol(row, col);
        // CellCanEdit is tested first, so a read-only cell never builds or opens a list.
        if (!CellCanEdit(row, col) || !InitPopupList(row, col)) return;
        DropDownPopupList();
        Key = 0;
        return;
    }
    if ((Key == VK_RETURN || Key == VK_ESCAPE) && !alt && GetPickListOpen()) {
        CloseUp(Key == VK_RETURN);
        // FClosedByEnter is set after CloseUp, so it records how the latest close happened.
        FClosedByEnter = Key == VK_RETURN;
        Key = 0;
    }
}

void TCustomKivGrid::DoPopupListKeyDown(Word& Key, TShiftState Shift) {
    if (!FPickList) return;
    const int row = FPickList->GetRow(), col = FPickList->GetCol();
    if (ErrorRowCol(row, col)) return;
    TCellInfo* cell = Cells(row, col);
    const TCellType type = cell->GetCellType();
    const bool hasItems = FPickList->GetCount() > 0;
    // Exactly Ctrl+Enter on a button cell, or on a combo cell with no items, removes the queued
    // character and does nothing else.
    if (Key == VK_RETURN && Shift == ssCtrl && (type == ctButton || (type == ctCombo && !hasItems))) {
        MSG pending;
        if (HandleAllocated()) PeekMessage(pending, GetHandle(), WM_CHAR, WM_CHAR, PM_REMOVE);
        return;
    }
    // Only Up and Down with no modifier step the list; Alt and the arrow are handled in
    // DoDropDownKeys.
    if ((Key != VK_UP && Key != VK_DOWN) || Shift != 0) return;
    if (type != ctCombo || !hasItems || FActivePopupList != FPickList || CellReadOnly(cell)) return;
    const WideString text = cell->GetText();
    const int selected = FPickList->GetItemIndex();
    // The selection is first brought back in line with the cell text, compared without case, so
    // each step starts from what the cell shows.
    if (selected < 0 || !SameText(FPickList->GetItems()->Get(selected), text))
        FPickList->SetItemIndex(FPickList->GetItems()->IndexOf(text));
    const int current = FPickList->GetItemIndex();
    // Steps stop at either end: with items A, B, C and text "C", Down keeps C and nothing is
    // written, while Up selects B and writes "B".
    if (Key == VK_UP && current > 0)
        FPickList->SetItemIndex(current - 1);
    else if (Key == VK_DOWN && current >= 0 && current < FPickList->GetCount() - 1)
        FPickList->SetItemIndex(current + 1);
    // A text that is no item selects nothing and stays.
    const int now = FPickList->GetItemIndex();
    if (now < 0) return;
    const WideString value = FPickList->GetItems()->Get(now);
    if (value == text) return;
    cell->SetText(value);
    RefreshCell(cell);
}

// ---- Calendar ----

TPopupMonthCalendar* TCustomKivGrid::CreatePopupCalendar() {
    if (!FPopupCalendar) {
        FPopupCalendar = new TPopupMonthCalendar(this);
        FPopupCalendar->SetGrid(this);
        FPopupCalendar->SetParentFont(false);
        FPopupCalendar->SetParent(this);
        FPopupCalendar->SetAutoSize(true);
    }
    return FPopupCalendar;
}

void TCustomKivGrid::HidePopupCalendar() {
    if (!FPopupCalendarShown || !FPopupCalendar) return;
    FPopupCalendarShown = false;
    if (FPopupCalendar->HandleAllocated())
        SetWindowPos(FPopupCalendar->GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

void TCustomKivGrid::CommitPopupDate(int Row, int Col, const WideString& Text) {
    // The calendar hides before any check, so even an unchanged or invalid date closes it.
    HidePopupCalendar();
    if (ErrorRowCol(Row, Col)) return;
    TCellInfo* cell = Cells(Row, Col);
    if (cell->GetText() == Text) return;
    // A final commit, as an edit of the cell would be: OnSetText,
    // recalculation of its dependants, OnUpdateData and OnAfterEdit.
    FSavedText = cell->GetText();
    try {
        SetEditText(Col, Row, Text, false);
    } catch (...) {
        FSavedText.clear();
        throw;
    }
    FSavedText.clear();
    RefreshCell(cell);
}

// ---- Mouse ----

void TCustomKivGrid::paintPressedButton(int Row, int Col, bool Pressed, bool Up, bool Down) {
    if (ErrorRowCol(Row, Col) || !HandleAllocated()) return;
    TRect r;
    // TestCellType gives both the cell's type and the rectangle the button is painted in.
    const TCellType type = TestCellType(Row, Col, r);
    TCanvas* canvas = GetCanvas();
    switch (type) {
        case ctCombo:
        // A date cell shows the same arrow button as a combo cell.
        case ctDate:
            PaintButton(canvas, r, esPickList, Pressed);
            break;
        case ctButton:
            PaintButton(canvas, r, esEllipsis, Pressed);
            break;
        case ctSpinEdit:
            PaintSpinButton(canvas, r, Up, Down);
            break;
        default:
            break;
    }
}

bool TCustomKivGrid::pressCellButton(TPoint P, int Row, int Col) {
    // Answering false lets the caller treat the click as an ordinary click on the cell.
    if (!FOptions.Contains(kgoAlwaysShowButton) || ErrorRowCol(Row, Col)) return false;
    GetRealRowCol(Row, Col);
    TRect r;
    const TCellType type = TestCellType(Row, Col, r);
    switch (type) {
        case ctCombo:
        case ctDate:
        case ctButton:
            // A press outside the button's part of the cell is not taken.
            if (!OverCellButton(r, P)) return false;
            paintPressedButton(Row, Col, true, false, false);
            break;
        case ctSpinEdit: {
            bool up = false, down = false;
            OverCellSpinButton(r, P, up, down);
            if (!up && !down) return false;
            FSpinUpPressed = up;
            FSpinDownPressed = down;
            FSpinRow = Row;
            FSpinCol = Col;
            paintPressedButton(Row, Col, true, up, down);
            // The half is drawn pressed even when the cell is read-only, but only an editable cell
            // steps: once right away, then every 100 ms until release.
            if (CellCanEdit(Row, Col)) {
                FSpinning = true;
                FSpinUp = up;
                OnSpinTimer(FSpinTimer);
                FSpinTimer->SetInterval(100);
                FSpinTimer->SetEnabled(true);
            }
            break;
        }
        default:
            return false;
    }
    // The position is recorded so that the release can repaint the same button and decide whether
    // it was a click.
    FButtonPressed = true;
    FButtonRow = Row;
    FButtonCol = Col;
    return true;
}

bool TCustomKivGrid::releaseCellButton(TPoint P) {
    if (!FButtonPressed) return false;
    // All pressed and spin state is cleared before any check, so a release can never leave the
    // timer running.
    FButtonPressed = false;
    const int row = FButtonRow, col = FButtonCol;
    FButtonRow = FButtonCol = -1;
    // The spin stops wherever the pointer is.
    FSpinning = false;
    FSpinTimer->SetEnabled(false);
    FSpinUpPressed = FSpinDownPressed = false;
    FSpinRow = FSpinCol = -1;
    // True still tells the caller that the press belonged to a cell button, even when no action
    // follows.
    if (ErrorRowCol(row, col)) return true;
    paintPressedButton(row, col, false, false, false);
    const TRect r = cellObjectRect(row, col);
    // Only a release over the button of an editable cell counts as a click; dragging off it
    // cancels.
    if (!OverCellButton(r, P) || !CellCanEdit(row, col)) return true;
    TCellInfo* cell = Cells(row, col);
    switch (cell->GetCellType()) {
        case ctCombo:
            if (InitPopupList(row, col)) DropDownPopupList();
            // A combo cell without items of its own also fires OnButtonClick, even when its
            // column's items have just dropped.
            if (!(cell->PeekItems() && cell->GetItems()->GetCount() > 0) && OnButtonClick)
                OnButtonClick(this, row, col);
            break;
        case ctButton:
            if (OnButtonClick) OnButtonClick(this, row, col);
            break;
        case ctDate: {
            TPopupMonthCalendar* calendar = CreatePopupCalendar();
            calendar->SetCell(row, col);
            TDateTime date = Date();
            const WideString text = cell->GetText();
            // The calendar opens on today's date when the text is empty or can't be read as a
            // date.
            if (!text.empty() && !TryStrToDate(text, date)) date = Date();
            calendar->SetDate(date);
            // The calendar opens at the cell's bottom-left corner and, unlike the pick list, is
            // not moved when it would run past the screen's bottom edge.
            const TPoint at = ClientToScreen(Point(r.Left, r.Bottom));
            SetWindowPos(calendar->GetHandle(), HWND_TOP, at.X, at.Y, 0, 0,
                         SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            FPopupCalendarShown = true;
            if (CanFocus()) kiv::SetFocus(GetHandle());
            break;
        }
        default:
            break;
    }
    return true;
}

}  // namespace kiv
