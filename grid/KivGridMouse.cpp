// TCustomKivGrid: the grid's mouse: a press focuses a cell and may toggle a
// check box, pick a radio item or open the editor; a drag selects through
// window timer 1, which keeps scrolling while the pointer stays past an
// edge; a press on a border of the sheet (or of the title bands, which hand
// it on) sizes a row or column with an XOR line and a size tip; a release on
// a hyperlink opens it; while a formula is typed a click inserts the cell's
// label.  WMSetCursor picks the sizing and cell cursors.
//
//   ---- Press ----      MouseDown -> StartSizing | cellPress (formula point mode)
//   ---- Move ----       MouseMove: the sizing line, panning
//   ---- Drag timer ---- Timer (WM_TIMER 1)
//   ---- Lost mouse ---- mouseLost: the capture taken by another window ends the press
//   ---- Release ----    MouseUp -> applied size, end of drag, pressed cell, hyperlink
//   ---- Wheel ----      DoMouseWheelDown, DoMouseWheelUp: one line per notch
//   ---- Cell types ---- TestCellType: what a position acts as under the mouse
//   ---- Cursor ----     WMSetCursor
//   ---- Cell hint ----  updateCellHint: the hint window over the cell under the pointer
//   ---- Size tip ----   CheckHintPanel, SetSizeTipText, ShowSizeTip, HideSizeTip
#include <algorithm>
#include <cstdlib>
#include <cwctype>

#include "controls/KivHint.h"
#include "editing/HintPanel.h"
#include "editing/InplaceEditorList.h"
#include "grid/GridFlags.h"
#include "grid/KivGrid.h"
#include "grid/KivTitlePanel.h"
#include "model/CellData.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Shell.h"
#include "platform/windows/Timers.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

constexpr std::uintptr_t DragTimer = 1;
constexpr UINT DragTimerMs = 60;
constexpr int DragThreshold = 3;
constexpr char16_t OpenLinkQuestion[] = u"确定要打开“%s”吗？";

// Characters after which a clicked cell's label starts a new operand.
bool separatesOperands(WideChar C) { return WideString(u"!%()*+,-/:=^").find(C) != WideString::npos; }

// Texts the shell may open without asking: web and mail addresses.
bool plainLink(const WideString& Text) {
    auto starts = [&](std::u16string_view Prefix) {
        if (Text.size() < Prefix.size()) return false;
        for (std::size_t i = 0; i < Prefix.size(); ++i)
            if (std::towlower(Text[i]) != Prefix[i]) return false;
        return true;
    };
    return starts(u"http://") || starts(u"https://") || starts(u"mailto:") || starts(u"www.");
}

}  // namespace

// ---- Press ----

void TCustomKivGrid::StartSizing(bool Cols, int Index, TPoint P) {
    FMouseIsDown = true;
    FState = Cols ? gsColSizing : gsRowSizing;
    SetSizingIndex(Cols ? -1 : Index, Cols ? Index : -1);
    FTrackingPoint = FMovingLinePoint = P;
    const int shadow = ShadowWidth();
    if (Cols)
        DrawMovingLine({P.X, FTopMargin + FOriginY}, {P.X, FTotalHeight - shadow - FBottomMargin + FOriginY});
    else
        DrawMovingLine({FLeftMargin + FOriginX, P.Y}, {FTotalWidth - shadow - FRightMargin + FOriginX, P.Y});
    if (!FDesignerGrid && !FOptions.Contains(kgoShowSizeInfo)) return;
    CheckHintPanel();
    SetSizeTipText(Cols ? WidthInfo(GetColWidth(Index)) : HeightInfo(GetRowHeight(Index)));
    // The tip is a popup: its place is a screen point, above the pointer.
    TPoint at = ClientToScreen(P);
    at.Y -= FHintPanel->GetHeight() + 10;
    ShowSizeTip(at, WideString());
}

bool TCustomKivGrid::inFormulaPointMode() const {
    return FEditorMode && FEditControlType == ectEdit && FEditor && !FEditor->GetText().empty() &&
           FEditor->GetText()[0] == u'=';
}

bool TCustomKivGrid::onTitleBand(TPoint P) const {
    for (const TInnerPanel* panel : {FRowTitlePanel, FColTitlePanel})
        if (panel && panel->GetVisible() && panel->GetBoundsRect().Contains(P)) return true;
    return false;
}

void TCustomKivGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const TPoint p{X, Y};
    // A press anywhere closes the grid's calendar and pick list, taking nothing.
    HidePopupCalendar();
    CloseUp(false);
    // The title bands did their own work with the press: only the events run.
    if (onTitleBand(p)) {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    RaisedFlag moving(FFocusMoving);
    FEnteredByPress = false;
    if ((Shift & ssDouble) == 0) {
        FMouseIsDown = true;
        FPanning = true;
    }
    FPanOrigin = TPoint{Position(sbHorizontal), Position(sbVertical)};
    FPanPoint = p;
    const bool formula = inFormulaPointMode();
    if (!formula) HideEditor();
    if (!(GetComponentState() & csDesigning) && CanFocus() && !Focused() && !formula) SetFocus();
    if (!IsActiveControl()) {
        ReleaseCapture();
        return;
    }
    if (Button != mbLeft && (FState == gsSelection || (Button == mbRight && FSelTop != -1))) {
        int row = -1, col = -1;
        InternalCellFromPoint(p, row, col);
        if (FState == gsSelection || Selected(row, col)) return;
    }
    if (Button == mbLeft && Shift == (ssLeft | ssShift) && FOptions.Contains(kgoMultiSelect) && !formula &&
        hasFocusCell()) {
        int row = -1, col = -1;
        if (selectionCellFromPoint(p, row, col) || !ErrorRowCol(row, col)) {
            if (!isGroupHeader(row)) GetRealRowCol(row, col);
            SelectCells(FRealRow, FRealCol, row, col);
        }
        return;
    }
    int index = -1;
    if (Button == mbLeft && !formula) {
        if (FOptions.Contains(kgoColSizing) && ToMoveCol(p, index)) {
            StartSizing(true, index, p);
            return;
        }
        if (FOptions.Contains(kgoRowSizing) && ToMoveRow(p, index)) {
            StartSizing(false, index, p);
            return;
        }
    }
    InternalClearSelection();
    FButtonPressed = false;
    FSpinUpPressed = FSpinDownPressed = false;
    int row = -1, col = -1;
    InternalCellFromPoint(p, row, col);
    if (ErrorRowCol(row, col)) {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    GetRealRowCol(row, col);
    // A press on a cell's own button only presses it (KivGridPickList.cpp).
    if (Button == mbLeft && !formula && pressCellButton(p, row, col)) {
        FMousePressed = false;
        return;
    }
    FPressedIndex = row * FCols + col;
    cellPress(Button, Shift, p, row, col, formula);
}

void TCustomKivGrid::startDrag(TMouseButton Button, TPoint P, int Row, int Col) {
    if (Button != mbLeft) return;
    FState = gsSelecting;
    FAnchorRow = FLastDragRow = Row;
    FAnchorCol = FLastDragCol = Col;
    FDragStartPoint = P;
}

void TCustomKivGrid::startDragTimer(TMouseButton Button) {
    if (Button == mbLeft && FOptions.Contains(kgoMultiSelect) && HandleAllocated())
        SetTimer(GetHandle(), DragTimer, DragTimerMs, nullptr);
}

void TCustomKivGrid::stopDragTimer() {
    if (HandleAllocated()) KillTimer(GetHandle(), DragTimer);
}

void TCustomKivGrid::cellPress(TMouseButton Button, TShiftState Shift, TPoint P, int Row, int Col,
                               bool Formula) {
    if (Formula) {
        insertFormulaLabel(Row, Col);
        return;
    }
    TCellInfo* cell = PeekCell(Row, Col);
    if (cell && CellFixed(cell) && !FDesignerGrid) {
        TCustomControl::MouseDown(Button, Shift, P.X, P.Y);
        SelectRow();
        return;
    }
    startDrag(Button, P, Row, Col);
    FMousePressed = false;
    if (Row == FRealRow && Col == FRealCol) {
        FMousePressed = true;
        TCustomControl::MouseDown(Button, Shift, P.X, P.Y);
        SelectRow();
        startDragTimer(Button);
        return;
    }
    if (hasFocusCell() && OnLeaveCell) OnLeaveCell(this, FRealRow, FRealCol);
    if (OnBeforeEnterCell) {
        bool canSelect = true;
        OnBeforeEnterCell(this, Row, Col, canSelect);
        if (!canSelect) {
            FState = gsNormal;
            SelectRow();
            return;
        }
    }
    followRowRecord(FRealRow, Row, Col);
    // Dropping a record being inserted rebuilds the rows.
    if (ErrorRowCol(Row, Col)) return;
    cell = PeekCell(Row, Col);
    setFocusCell(Row, Col);
    SelectRow();
    GetNearSelectCell(true);
    // Only now is the old focus cell no longer the focus: it paints plain.
    RestoreFocus();
    if (FOptions.Contains(kgoAlwaysShowEditor) && !GetCellReadOnly(FRealRow, FRealCol)) {
        const TCellType type = cell ? cell->GetCellType() : GetDefaultCellType(FRealRow, FRealCol);
        if (type == ctCheckBox || type == ctRadioButton) {
            pressButtonCell(Cells(FRealRow, FRealCol), P);
        } else {
            RestoreFocus();
            ShowEditor();
        }
    }
    FPrevFocusIndex = -1;
    DrawFocusRect(GetCanvas());
    FEnteredByPress = FRealRow == Row && FRealCol == Col;
    if (OnAfterEnterCell) OnAfterEnterCell(this, FRealRow, FRealCol);
    ShowBlob();
    TCustomControl::MouseDown(Button, Shift, P.X, P.Y);
    startDragTimer(Button);
}

// The cell's setters fire OnChange and OnUpdateData, once per change.
void TCustomKivGrid::pressButtonCell(TCellInfo* Cell, TPoint P) {
    if (!Cell) return;
    if (Cell->GetCellType() == ctCheckBox) {
        Cell->SetChecked(!Cell->GetChecked());
    } else if (Cell->GetCellType() == ctRadioButton) {
        const int item = GetRadioButton(Cell->GetRow(), Cell->GetCol(), P);
        if (item >= 0 && item != Cell->GetItemIndex()) Cell->SetItemIndex(item);
    }
}

void TCustomKivGrid::insertFormulaLabel(int Row, int Col) {
    TInplaceEditor* editor = FEditor;
    if (!editor) return;
    // The label a previous click put in goes first, character by character;
    // a Backspace that does not shorten the text ends it.
    for (;;) {
        const WideString text = editor->GetText();
        const int caret = editor->GetSelStart();
        if (text.empty() || caret <= 0 || caret > static_cast<int>(text.size()) ||
            separatesOperands(text[static_cast<std::size_t>(caret - 1)]))
            break;
        SendMessage(editor->GetHandle(), WM_CHAR, 8, 0);
        if (editor->GetText().size() >= text.size()) break;
    }
    editor->SetSelText(ColToText(Col) + IntToStr(Row + 1));
}

// ---- Move ----

void TCustomKivGrid::MouseMove(TShiftState Shift, int X, int Y) {
    if (FState == gsColSizing || FState == gsRowSizing) {
        const int shadow = ShadowWidth();
        const bool cols = FState == gsColSizing;
        // The dotted line is XOR: drawing it again at its old place removes it.
        auto line = [&](TPoint At) {
            if (cols)
                DrawMovingLine({At.X, FTopMargin + FOriginY},
                               {At.X, FTotalHeight - shadow - FBottomMargin + FOriginY});
            else
                DrawMovingLine({FLeftMargin + FOriginX, At.Y},
                               {FTotalWidth - shadow - FRightMargin + FOriginX, At.Y});
        };
        if (FMovingLinePoint != TPoint{-1, -1}) line(FMovingLinePoint);
        FMovingLinePoint = TPoint{X, Y};
        line(FMovingLinePoint);
        if (FHintPanel && FHintPanel->GetVisible()) {
            if (cols)
                SetSizeTipText(WidthInfo(std::max(0, GetColWidth(FSizingCol) + X - FTrackingPoint.X)));
            else
                SetSizeTipText(HeightInfo(std::max(0, GetRowHeight(FSizingRow) + Y - FTrackingPoint.Y)));
        }
    } else if (FPanning && (Shift & ssLeft) && !FEditorMode && !FOptions.Contains(kgoMultiSelect)) {
        // Without multiple selection a drag pans the sheet.
        SetPosition(FPanOrigin.Y + FPanPoint.Y - Y, sbVertical);
        TWMScroll v(WM_VSCROLL, 255);
        WMVScroll(v);
        SetPosition(FPanOrigin.X + FPanPoint.X - X, sbHorizontal);
        TWMScroll h(WM_HSCROLL, 255);
        WMHScroll(h);
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

// ---- Drag timer ----

void TCustomKivGrid::Timer(TObject*) {
    // The button came up where the grid did not see it: nothing is dragged
    // any more, and a timer left running would tick for good.
    if ((GetKeyState(VK_LBUTTON) & 0x8000) == 0) {
        stopDragTimer();
        return;
    }
    if (FTimerBusy || (FState != gsSelecting && FState != gsSelection)) return;
    RaisedFlag busy(FTimerBusy);
    TPoint p;
    GetCursorPos(p);
    p = ScreenToClient(p);
    if (FDragStartPoint != TPoint{-1, -1}) {
        if (std::abs(p.X - FDragStartPoint.X) < DragThreshold &&
            std::abs(p.Y - FDragStartPoint.Y) < DragThreshold)
            return;
        FDragStartPoint = TPoint{-1, -1};
    }
    int row = -1, col = -1;
    TCellInfo* cell = selectionCellFromPoint(p, row, col);
    if (ErrorRowCol(row, col)) return;
    if (CheckFixRowCount() && row < FFixRowCount && FTopRow > FFixRowCount && p.Y < GetTopFixSpace()) {
        ShowCell(FFixRowCount, 0);
        return;
    }
    if (CheckFixColCount() && col < FFixColCount && FLeftCol > FFixColCount && p.X < GetLeftFixSpace()) {
        ShowCell(0, FFixColCount);
        return;
    }
    if (cell && CellFixed(cell) && !FDesignerGrid) return;
    if (row == FLastDragRow && col == FLastDragCol) return;
    FLastDragRow = row;
    FLastDragCol = col;
    DrawSelection(cell, row, col);
    for (TInnerPanel* panel : {FRowTitlePanel, FColTitlePanel})
        if (panel && panel->HandleAllocated()) panel->Invalidate();
    const TRect r = GetCellRect(row, col);
    auto scroll = [this](TScrollBarKind Kind, int Pos) {
        SetPosition(Pos, Kind);
        TWMScroll msg(Kind == sbVertical ? WM_VSCROLL : WM_HSCROLL, 255);
        if (Kind == sbVertical)
            WMVScroll(msg);
        else
            WMHScroll(msg);
    };
    if (r.Left < GetLeftFixSpace() && Position(sbHorizontal) > 0)
        scroll(sbHorizontal, Position(sbHorizontal) - (GetLeftFixSpace() - r.Left) - GetUpColWidth());
    if (r.Top < GetTopFixSpace() && Position(sbVertical) > 0)
        scroll(sbVertical, Position(sbVertical) - (GetTopFixSpace() - r.Top) - GetUpRowHeight());
    if (r.Right > GetClientWidth() && r.Left > FLeftSpace)
        scroll(sbHorizontal, Position(sbHorizontal) + (r.Right - GetClientWidth()) + GetNextColWidth());
    if (r.Bottom > GetClientHeight() && r.Top > FTopSpace)
        scroll(sbVertical, Position(sbVertical) + (r.Bottom - GetClientHeight()) + GetNextRowHeight());
}

// ---- Lost mouse ----

// Another window takes the mouse while a button is held on the grid (a menu
// dropped by Alt, a box that pops up): the grid will not see the release, so
// the press ends here.  A drag selection keeps the cells it reached, as a
// release there would; a sizing drag is dropped, as Esc drops it.
void TCustomKivGrid::mouseLost() {
    stopDragTimer();
    FFocusMoving = false;
    FMouseIsDown = false;
    FPanning = false;
    FMousePressed = false;
    FEnteredByPress = false;
    FDragStartPoint = TPoint{-1, -1};
    HideSizeTip();
    if (FState == gsColSizing || FState == gsRowSizing)
        CancelMode();
    else if (FState == gsSelecting)
        FState = FSelTop != -1 ? gsSelection : gsNormal;
}

// ---- Release ----

void TCustomKivGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const TPoint p{X, Y};
    FFocusMoving = false;
    FMouseIsDown = false;
    stopDragTimer();
    HideSizeTip();
    FPanning = false;
    if (HandleAllocated()) GetCanvas()->GetPen()->SetMode(pmCopy);
    // A press on a cell button ends with its release: no OnMouseUp.
    if (releaseCellButton(p)) return;
    const int shadow = ShadowWidth();
    if (FState == gsColSizing || FState == gsRowSizing) {
        const TPoint line = FMovingLinePoint;
        if (FState == gsColSizing && !ErrorCol(FSizingCol)) {
            if (line != TPoint{-1, -1})
                DrawMovingLine({line.X, FTopMargin + FOriginY},
                               {line.X, FTotalHeight - shadow - FBottomMargin + FOriginY});
            SetColWidth(FSizingCol, std::max(0, GetColWidth(FSizingCol) + X - FTrackingPoint.X));
        } else if (FState == gsRowSizing && !ErrorRow(FSizingRow)) {
            if (line != TPoint{-1, -1})
                DrawMovingLine({FLeftMargin + FOriginX, line.Y},
                               {FTotalWidth - shadow - FRightMargin + FOriginX, line.Y});
            SetRowHeight(FSizingRow, std::max(0, GetRowHeight(FSizingRow) + Y - FTrackingPoint.Y));
        }
        SetSizingIndex(-1, -1);
        FMovingLinePoint = FTrackingPoint = TPoint{-1, -1};
        FState = gsNormal;
        SelectRow();
    } else if (FState == gsSelecting || FState == gsSelection) {
        const bool inStart =
            !ErrorRowCol(FAnchorRow, FAnchorCol) && cellObjectRect(FAnchorRow, FAnchorCol).Contains(p);
        if (inStart && FSelTop == -1) {
            FState = gsNormal;
            FLastDragRow = FLastDragCol = -1;
        } else {
            FState = FSelTop != -1 ? gsSelection : gsNormal;
        }
    } else {
        FMovingLinePoint = TPoint{-1, -1};
        FState = gsNormal;
    }
    FDragStartPoint = TPoint{-1, -1};
    // The pressed cell acts when the release lands inside it: the focus
    // cell pressed again in full, a cell the press just entered as a link.
    if ((FMousePressed || FEnteredByPress) && FPressedIndex >= 0 && FPressedIndex < FRows * FCols) {
        const int row = FPressedIndex / FCols, col = FPressedIndex % FCols;
        if (cellObjectRect(row, col).Contains(p)) {
            if (FMousePressed) {
                FMousePressed = false;
                releaseOnCell(Shift, p, row, col);
            } else if (row == FRealRow && col == FRealCol) {
                releaseOnLink(Shift, row, col);
            }
        }
    }
    FMousePressed = false;
    FEnteredByPress = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomKivGrid::releaseOnCell(TShiftState Shift, TPoint P, int Row, int Col) {
    RestoreFocus();
    TCellInfo* cell = PeekCell(Row, Col);
    const TCellType type = cell ? cell->GetCellType() : GetDefaultCellType(Row, Col);
    const bool ctrl = (Shift & ssCtrl) != 0;
    if (!GetCellReadOnly(Row, Col) && FOptions.Contains(kgoEditing)) {
        if (type == ctCheckBox || type == ctRadioButton) {
            // With the editor always shown the press has toggled it already.
            if (!FOptions.Contains(kgoAlwaysShowEditor)) pressButtonCell(Cells(Row, Col), P);
        } else if (type == ctHyperLink && ctrl) {
            Cells(Row, Col);
            ShowEditor();
        } else if (FOptions.Contains(kgoAlwaysShowEditor) && type != ctHyperLink) {
            ShowEditor();
        }
    }
    FPrevFocusIndex = -1;
    DrawFocusRect(GetCanvas());
    releaseOnLink(Shift, Row, Col);
}

void TCustomKivGrid::releaseOnLink(TShiftState Shift, int Row, int Col) {
    // With Ctrl held the link is edited instead (releaseOnCell).
    const TCellInfo* cell = PeekCell(Row, Col);
    if (cell && cell->GetCellType() == ctHyperLink && (Shift & ssCtrl) == 0) openHyperlink(Row, Col);
}

void TCustomKivGrid::openHyperlink(int Row, int Col) {
    const TCellInfo* cell = PeekCell(Row, Col);
    if (!cell) return;
    WideString text = cell->GetText();
    if (OnGetText) OnGetText(this, Row, Col, text);
    // A leading "-" would reach the opener as an option: never handed on.
    if (text.empty() || text[0] == u'-') return;
    if (!plainLink(text)) {
        // Anything but a web or mail address may start a program: the user confirms it.
        WideString question = OpenLinkQuestion;
        const auto at = question.find(u"%s");
        if (at != WideString::npos) question.replace(at, 2, text);
        if (MessageBox(question, LoadResString(SErrorCaption), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    }
    ShellExecute(HandleAllocated() ? GetHandle() : nullptr, u"open", text, WideString(), WideString(),
                 SW_SHOWNORMAL);
}

// ---- Wheel ----

// One line per notch, sideways over the horizontal scroll bar; an open
// editor keeps the wheel (the drop-down lists come with their editors).
bool TCustomKivGrid::wheelLine(bool Down, bool Handled, TPoint MousePos) {
    if (Handled || FEditorMode || !HandleAllocated()) return Handled;
    const bool sideways =
        SendMessage(GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(MousePos.X, MousePos.Y)) == HTHSCROLL;
    if (sideways)
        SendMessage(GetHandle(), WM_HSCROLL, Down ? SB_LINERIGHT : SB_LINELEFT, 0);
    else
        SendMessage(GetHandle(), WM_VSCROLL, Down ? SB_LINEDOWN : SB_LINEUP, 0);
    return true;
}

bool TCustomKivGrid::wheelList(bool Down) {
    // A shown drop-down takes the wheel: the grid's pick list, else the editor's list.
    TWinControl* list = nullptr;
    if (GetPickListOpen() && FPickList->HandleAllocated())
        list = FPickList;
    else if (auto* editor = dynamic_cast<TInplaceEditorList*>(FEditor);
             editor && editor->GetListVisible() && editor->GetActiveList())
        list = editor->GetActiveList();
    if (!list) return false;
    SendMessage(list->GetHandle(), WM_VSCROLL, Down ? SB_LINEDOWN : SB_LINEUP, 0);
    return true;
}

bool TCustomKivGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    const bool handled = TCustomControl::DoMouseWheelDown(Shift, MousePos);
    if (wheelList(true)) return true;
    return wheelLine(true, handled, MousePos);
}

bool TCustomKivGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    const bool handled = TCustomControl::DoMouseWheelUp(Shift, MousePos);
    if (wheelList(false)) return true;
    return wheelLine(false, handled, MousePos);
}

// ---- Cell types ----

TCellType TCustomKivGrid::TestCellType(int ARow, int ACol, TRect& R) {
    if (const TCellInfo* cell = PeekCell(ARow, ACol)) {
        R = cell->GetRect();
        return cell->GetCellType();
    }
    R = GetCellRect(ARow, ACol);
    return GetDefaultCellType(ARow, ACol);
}

// ---- Cursor ----

void TCustomKivGrid::WMSetCursor(TMessage& Message) {
    const bool ours = LOWORD(Message.LParam) == HTCLIENT;
    if (FDestroying || (GetComponentState() & csDesigning) || !ours) {
        TCustomControl::Dispatch(Message);
        return;
    }
    const TPoint p = ScreenToClient(FHitTestPos);
    TCursor cursor = crDefault;
    int index = -1;
    if (FState == gsColSizing)
        cursor = crHSplit;
    else if (FState == gsRowSizing)
        cursor = crVSplit;
    // Wherever a press would start sizing (MouseDown), whatever the grid type.
    else if ((FState == gsNormal || FState == gsSelection) && FOptions.Contains(kgoColSizing) &&
             ToMoveCol(p, index))
        cursor = crHSplit;
    else if ((FState == gsNormal || FState == gsSelection) && FOptions.Contains(kgoRowSizing) &&
             ToMoveRow(p, index))
        cursor = crVSplit;
    else if (reinterpret_cast<HWND>(Message.WParam) == GetHandle()) {
        updateCellHint(p);
        cursor = cellCursor(p);
    }
    if (cursor == crDefault) {
        TCustomControl::Dispatch(Message);
        return;
    }
    kiv::SetCursor(Screen->GetCursors(cursor));
    Message.Result = 1;
}

TCursor TCustomKivGrid::cellCursor(TPoint P) {
    int row = -1, col = -1;
    const TCellInfo* cell = HintCellFromPoint(P, row, col);
    if (ErrorRowCol(row, col)) return crDefault;
    TCursor cursor = GetCursor();
    if (cell) {
        if (cell->GetCellType() == ctHyperLink)
            cursor = crHandPoint;
        else if (cell->GetCursor() != 0)
            cursor = cell->GetCursor();
    } else if (GetDefaultCellType(row, col) == ctHyperLink) {
        cursor = crHandPoint;
    }
    if (OnSetCursor) OnSetCursor(this, row, col, cellObjectRect(row, col), P.X, P.Y, cursor);
    if (OnGetCellData) {
        TCellData data;
        OnGetCellData(this, row, col, &data);
        if (data.IsAssigned(TCellDataMember::Cursor)) cursor = data.GetCursor();
    }
    return cursor;
}

// ---- Cell hint ----

void TCustomKivGrid::updateCellHint(TPoint P) {
    int row = -1, col = -1;
    const TCellInfo* cell = HintCellFromPoint(P, row, col);
    // With the hint symbol (and no quick hints) a hint belongs to the 7 x 7
    // corner at its cell's top-right, not to the whole cell.
    const bool cornerOnly = FOptions.Contains(kgoShowHintSymbol) && !FOptions.Contains(kgoQuickShowHint);
    auto inCorner = [&](int Row, int Col) {
        if (ErrorRowCol(Row, Col)) return false;
        const TRect r = cellObjectRect(Row, Col);
        return P.X >= r.Right - 7 && P.X < r.Right && P.Y >= r.Top && P.Y < r.Top + 7;
    };
    if (FHintWindow && FHintRow >= 0) {
        const bool leftCell = row != FHintRow || col != FHintCol;
        if ((GetShowHint() && leftCell) || (cornerOnly && !inCorner(FHintRow, FHintCol))) {
            FHintWindow->CancelHint();
            FHintRow = FHintCol = -1;
        }
    }
    if (ErrorRowCol(row, col) || (row == FHintRow && col == FHintCol)) return;
    if (cornerOnly && !inCorner(row, col)) return;
    WideString text = cell ? cell->GetHint() : WideString();
    if (text.empty())
        if (const TKivColumn* column = GetColumns(col)) text = column->GetHint();
    if (OnGetCellData) {
        TCellData data;
        OnGetCellData(this, row, col, &data);
        if (data.IsAssigned(TCellDataMember::Hint)) text = data.GetHint();
    }
    if (text.empty()) return;
    if (!FHintWindow) {
        FHintWindow = new TZezaHint(this);
        FHintWindow->SetDirection(hdDownRight);
    }
    FHintWindow->ActivateHintPos(text, ClientToScreen(P), Application->GetHintHidePause());
    FHintRow = row;
    FHintCol = col;
}

// ---- Size tip ----

void TCustomKivGrid::CheckHintPanel() {
    if (!FHintPanel) FHintPanel = std::make_unique<THintPanel>(nullptr);
}

void TCustomKivGrid::SetSizeTipText(const WideString& Text) {
    CheckHintPanel();
    FHintPanel->SetTipText(Text);
}

void TCustomKivGrid::ShowSizeTip(TPoint P, const WideString& Text) {
    CheckHintPanel();
    FHintPanel->ShowAt(P, Text);
}

void TCustomKivGrid::HideSizeTip() {
    if (FHintPanel) FHintPanel->Hide();
}

}  // namespace kiv
