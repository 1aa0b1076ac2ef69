// TInnerPanel's mouse handling on the title bands, and TDragControl.
//
// A press on a band starts one of: a divider drag (the grid's state becomes
// gsColSizing or gsRowSizing; the grid's MouseMove carries the dotted line,
// the release here applies the size), the corner's select-all, a filter
// button press (the release opens the filter menu), or a held title (whole
// column or row selection, drag-selection along the band, a move-drag with
// the arrow window, a click that sorts).  Every press, move and release the
// panel does not consume goes on to the grid's own handlers in grid client
// coordinates.
//
//   ---- Arrow window ----     TDragControl
//   ---- Press ----            MouseDown and its divider-drag start
//   ---- Move ----             MouseMove
//   ---- Release ----          MouseUp, the drop and the sort
//   ---- Clicks and messages ---- Click, DblClick, Dispatch
//   ---- Filter menu ----      CreateMenus, ClickMenu, GetCustomFilter
//   ---- Move-drag arrow ----  CheckDragControl, DrawMoveLine
#include <cstdlib>
#include <memory>

#include "dataops/FilterDialogs.h"
#include "grid/KivGrid.h"
#include "grid/KivResources.h"
#include "grid/KivTitlePanel.h"
#include "model/DrawUtils.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "platform/core/Exceptions.h"
#include "platform/windows/Paint.h"

namespace kiv {

namespace {

// How far the pointer must leave the press point along the band before a
// held title starts a move-drag.
constexpr int DragThreshold = 3;

// A stored condition index outside the operators means no condition.
TFilterCondition conditionOf(int Index) {
    return Index >= fcEquals && Index <= fcDoesNotContain ? static_cast<TFilterCondition>(Index) : fcNone;
}

bool inDesign(const TCustomKivGrid* Grid) { return (Grid->GetComponentState() & csDesigning) != 0; }

}  // namespace

// ---- Arrow window ----

TDragControl::TDragControl(TWinControl* AParent, const char* ResName)
    : TCustomControl(nullptr), FBitmap(LoadResourceBitmap(ResName)) {
    FVisible = false;
    FControlStyle &= ~csAcceptsControls;
    SetParent(AParent);
    SetBounds(0, -100, FBitmap ? FBitmap->GetWidth() : 0, FBitmap ? FBitmap->GetHeight() : 0);
    HandleNeeded();
}

void TDragControl::CreateWnd() {
    TCustomControl::CreateWnd();
    // Only the arrow shows and takes the mouse: the window's region is the
    // picture's non-white pixels.
    if (FBitmap) {
        HRGN shape = CreateRegionFromBitmap(FBitmap.get(), clWhite);
        if (shape && !SetWindowRgn(GetHandle(), shape, false)) DeleteObject(shape);
    }
}

TDragControl::~TDragControl() = default;

void TDragControl::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_CLIPCHILDREN;
    Params.WindowClass.style |= CS_SAVEBITS;
}

void TDragControl::Paint() {
    if (FBitmap) GetCanvas()->Draw(0, 0, FBitmap.get());
}

void TDragControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (auto* panel = dynamic_cast<TInnerPanel*>(GetParent())) {
        const TPoint p = panel->ScreenToClient(ClientToScreen(TPoint{X, Y}));
        panel->MouseUp(Button, Shift, p.X, p.Y);
    }
}

// ---- Press ----

void TInnerPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (inDesign(FGrid)) return;
    FDownPos = FPressPos = TPoint{X, Y};
    FDownRow = FDownCol = FFilterCol = -1;
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    TCustomKivGrid& grid = *FGrid;
    const TPoint p = grid.ScreenToClient(ClientToScreen(TPoint{X, Y}));
    const TKivGridOptions options = grid.GetOptions();

    int index = -1;
    if (Button == mbLeft && options.Contains(kgoColSizing) && grid.ToMoveCol(p, index)) {
        startSizing(true, index, p);
        return;
    }
    if (Button == mbLeft && options.Contains(kgoRowSizing) && grid.ToMoveRow(p, index)) {
        startSizing(false, index, p);
        return;
    }

    const int rows = grid.GetRows(), cols = grid.GetCols();
    int row = -1, col = -1;
    if (FKind == 0) {
        if (p.X <= grid.GetTitleWidth()) {
            if (options.Contains(kgoAutoSelectCol) && options.Contains(kgoAutoSelectRow) &&
                options.Contains(kgoMultiSelect) && rows > 0 && cols > 0)
                grid.SelectCells(0, 0, rows - 1, cols - 1);
            return;
        }
        grid.RealCellFromPoint(p, row, col);
        if (col >= 0) {
            const TRect r = ColTitleRect(col);
            if (Button == mbLeft && options.Contains(kgoShowFilter) && FFilterDownBmp) {
                const int w = FFilterDownBmp->GetWidth(), h = FFilterDownBmp->GetHeight();
                const TRect button{r.Right - 3 - w, r.Bottom - 3 - h, r.Right - 3, r.Bottom - 3};
                const TRect widened{button.Left - 1, button.Top - 1, button.Right + 1, button.Bottom + 1};
                if (widened.Contains(TPoint{X, Y})) {
                    FFilterPressed = true;
                    kiv::InvalidateRect(GetHandle(), &button, false);
                    FFilterCol = col;
                    return;
                }
            }
            const bool selects = options.Contains(kgoAutoSelectCol) && options.Contains(kgoMultiSelect) &&
                                 !options.Contains(kgoColMoving);
            holdTitle(row, col, r, selects, col == grid.GetRealCol());
            if (selects) {
                if ((Shift & ssShift) && grid.GetRealRow() >= 0 && grid.GetRealCol() >= 0)
                    grid.SelectCells(0, grid.GetRealCol(), rows - 1, FDownCol);
                else
                    grid.SelectCells(0, FDownCol, rows - 1, FDownCol);
            }
        }
    } else {
        grid.RealCellFromPoint(p, row, col);
        if (row >= 0) {
            const TRect r = RowTitleRect(row);
            const bool selects = options.Contains(kgoAutoSelectRow) && options.Contains(kgoMultiSelect) &&
                                 !options.Contains(kgoRowMoving);
            holdTitle(row, col, r, selects, row == grid.GetRealRow());
            if (selects) {
                if ((Shift & ssShift) && grid.GetRealRow() >= 0 && grid.GetRealCol() >= 0)
                    grid.SelectCells(grid.GetRealRow(), 0, FDownRow, cols - 1);
                else
                    grid.SelectCells(FDownRow, 0, FDownRow, cols - 1);
            }
        }
    }
    grid.MouseDown(Button, Shift, p.X, p.Y);
}

// The title at R is held from now on: the press's cell, the pressed frame
// (unless the press selects the whole column or row), the drag origin.
void TInnerPanel::holdTitle(int Row, int Col, const TRect& R, bool Selects, bool Focused) {
    FDownRow = Row;
    FDownCol = Col;
    if (!Selects) drawPressedFrame(R, Focused, true);
    FDragging = false;
    FButtonDown = true;
    FCellOrigin = FDragPos = TPoint{R.Left, R.Top};
}

void TInnerPanel::startSizing(bool Cols, int Index, TPoint P) { FGrid->StartSizing(Cols, Index, P); }

// ---- Move ----

void TInnerPanel::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseMove(Shift, X, Y);
    if (inDesign(FGrid)) return;
    TCustomKivGrid& grid = *FGrid;
    const TPoint p = grid.ScreenToClient(ClientToScreen(TPoint{X, Y}));
    const TKivGridOptions options = grid.GetOptions();
    if (FButtonDown && (Shift & ssLeft)) {
        const bool column = FKind == 0;
        const bool moving = options.Contains(column ? kgoColMoving : kgoRowMoving);
        if (moving) {
            const int along = column ? X - FDownPos.X : Y - FDownPos.Y;
            if (!FDragging && std::abs(along) >= DragThreshold) {
                DrawMoveLine();
                FDragging = true;
            }
            if (FDragging) {
                FDragPos = TPoint{FCellOrigin.X + X - FDownPos.X, FCellOrigin.Y + Y - FDownPos.Y};
                DrawMoveLine();
            }
            return;
        }
        const bool selects = options.Contains(column ? kgoAutoSelectCol : kgoAutoSelectRow) &&
                             options.Contains(kgoMultiSelect);
        const bool moved = column ? X != FPressPos.X : Y != FPressPos.Y;
        if (selects && moved) {
            int row = -1, col = -1;
            grid.RealCellFromPoint(p, row, col);
            const int rows = grid.GetRows(), cols = grid.GetCols();
            if (column && col >= 0 && FDownCol >= 0 && FDownCol < cols) {
                grid.SelectCells(0, FDownCol, rows - 1, col);
                grid.ShowCell(-1, col);
            } else if (!column && row >= 0 && FDownRow >= 0 && FDownRow < rows) {
                grid.SelectCells(FDownRow, 0, row, cols - 1);
                grid.ShowCell(row, -1);
            }
            Invalidate();
            const TGridRegion s = grid.GetSelection();
            if (s == TGridRegion{0, 0, rows - 1, cols - 1}) {
                if (TInnerPanel* other = column ? grid.GetRowTitlePanel() : grid.GetColTitlePanel())
                    other->PaintNow();
            }
        }
    }
    grid.MouseMove(Shift, p.X, p.Y);
}

// ---- Release ----

void TInnerPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (inDesign(FGrid)) return;
    TCustomKivGrid& grid = *FGrid;
    grid.HideSizeTip();
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    const TPoint p = grid.ScreenToClient(ClientToScreen(TPoint{X, Y}));
    bool sortPending = grid.GetOptions().Contains(kgoSorting);

    if (FButtonDown) {
        FButtonDown = false;
        if (FDragging) {
            drop(X, Y);
            sortPending = false;  // a drop never sorts
        }
    }

    const int rows = grid.GetRows(), cols = grid.GetCols();
    // A click handler may have taken rows or columns away since the press.
    if (FKind == 0 && FDownCol >= 0 && FDownCol < cols && Button == mbLeft) {
        grid.UpdatePanelRect(2, grid.GetCellRect(0, FDownCol));
        if (sortPending) {
            // A first sort is ascending; the sorted column turns round; another
            // column keeps the current direction.
            if (grid.GetSortingColIndex() == -1)
                grid.SetSortingColASC(true);
            else if (grid.GetSortingColIndex() == FDownCol)
                grid.SetSortingColASC(!grid.GetSortingColASC());
            grid.Sort(FDownCol, grid.GetSortingColASC());
        }
    } else if (FKind == 1 && FDownRow >= 0 && FDownRow < rows && Button == mbLeft) {
        TRect r = grid.GetCellRect(FDownRow, 0);
        r.Bottom += 2;
        grid.UpdatePanelRect(1, r);
    }

    if (FKind == 0 && FFilterPressed && Button == mbLeft && FFilterCol >= 0 && FFilterCol < cols) {
        FFilterPressed = false;
        grid.UpdatePanelRect(2, grid.GetCellRect(0, FFilterCol));
        CreateMenus();
        FFilterMenu->SetTag(FFilterCol);
        const int kind = grid.GetColumns(FFilterCol)->GetFilterType();
        TMenuItem* items = FFilterMenu->GetItems();
        for (int i = 0; i < items->GetCount(); ++i)
            if (items->GetItems(i)->GetTag() == kind) items->GetItems(i)->SetChecked(true);
        const TRect r = ColTitleRect(FFilterCol);
        const int w = FFilterDownBmp ? FFilterDownBmp->GetWidth() : 0;
        const TPoint at = ClientToScreen(TPoint{r.Right - 3 - w, GetHeight()});
        FFilterMenu->Popup(at.X, at.Y);
    }

    FFilterPressed = false;
    FDownPos = TPoint{-1, -1};
    if (grid.HandleAllocated()) grid.GetCanvas()->GetPen()->SetMode(pmCopy);

    // A divider drag ends at the first release of any button: that release
    // applies the size once and returns the grid to gsNormal, so a second
    // release (the left after a right) finds nothing left to apply.
    const TState state = grid.GetState();
    if (state == gsColSizing || state == gsRowSizing) {
        grid.FMouseIsDown = false;
        const int shadow = grid.ShadowWidth();
        const TPoint line = grid.FMovingLinePoint;
        if (state == gsRowSizing && grid.FSizingRow >= 0 && grid.FSizingRow < rows) {
            if (line != TPoint{-1, -1})
                grid.DrawMovingLine(
                    {grid.GetLeftMargin() + grid.GetOriginX(), line.Y},
                    {grid.GetTotalWidth() - shadow - grid.GetRightMargin() + grid.GetOriginX(), line.Y});
            grid.FMovingLinePoint = TPoint{-1, -1};
            const int height = grid.GetRowInfos()[static_cast<std::size_t>(grid.FSizingRow)].Height;
            grid.SetRowHeight(grid.FSizingRow, std::max(0, height + p.Y - grid.FTrackingPoint.Y));
        } else if (state == gsColSizing && grid.FSizingCol >= 0 && grid.FSizingCol < cols) {
            if (line != TPoint{-1, -1})
                grid.DrawMovingLine(
                    {line.X, grid.GetTopMargin() + grid.GetOriginY()},
                    {line.X, grid.GetTotalHeight() - shadow - grid.GetBottomMargin() + grid.GetOriginY()});
            grid.FMovingLinePoint = TPoint{-1, -1};
            grid.SetColWidth(grid.FSizingCol,
                             std::max(0, grid.GetColWidth(grid.FSizingCol) + p.X - grid.FTrackingPoint.X));
        }
        endMouseState();
    } else if (state != gsSelecting && Button == mbLeft) {
        endMouseState();
    }
    grid.MouseUp(Button, Shift, p.X, p.Y);
}

void TInnerPanel::endMouseState() {
    TCustomKivGrid& grid = *FGrid;
    grid.SetSizingIndex(-1, -1);
    grid.FDragTop = grid.FDragBottom = grid.FAnchorRow;
    grid.FDragLeft = grid.FDragRight = grid.FAnchorCol;
    grid.FTrackingPoint = grid.FMovingLinePoint = TPoint{-1, -1};
    grid.FState = gsNormal;
}

void TInnerPanel::hideDragControl() {
    if (FDragControl && FDragControl->HandleAllocated())
        SetWindowPos(FDragControl->GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW);
    FDragging = false;
}

void TInnerPanel::drop(int X, int Y) {
    hideDragControl();
    TCustomKivGrid& grid = *FGrid;
    // The dragged title's corner in grid coordinates: the row band starts
    // TitleHeight lower than the grid's client area.
    const TPoint q = FKind == 0 ? FDragPos : TPoint{FDragPos.X, FDragPos.Y + grid.GetTitleHeight()};
    int row = -1, col = -1;
    grid.RealCellFromPoint(q, row, col);
    if (FKind == 0) {
        if (col < 0 || col == FDownCol || FDownCol < 0 || FDownCol >= grid.GetCols()) return;
        const TRect c = grid.GetCellRect(0, col);
        const int mid = c.Right - (c.Right - c.Left) / 2;
        if (X < FDownPos.X)
            grid.MoveCol(FDownCol, 1, q.X < mid ? col : col + 1);
        else
            grid.MoveCol(FDownCol, 1, q.X < mid ? col - 1 : col);
    } else {
        if (row < 0 || row == FDownRow || FDownRow < 0 || FDownRow >= grid.GetRows()) return;
        const TRect c = grid.GetCellRect(row, 0);
        const int mid = c.Bottom - (c.Bottom - c.Top) / 2;
        if (Y < FDownPos.Y)
            grid.MoveRow(FDownRow, 1, q.Y < mid ? row : row + 1);
        else
            grid.MoveRow(FDownRow, 1, q.Y < mid ? row - 1 : row);
    }
}

// ---- Clicks and messages ----

void TInnerPanel::Click() {
    if (inDesign(FGrid)) return;
    TCustomPanel::Click();
    if (FKind == 0 && FDownCol != -1) {
        if (FGrid->OnClickColumnTitle) FGrid->OnClickColumnTitle(FGrid, FDownCol);
    } else if (FKind == 1 && FDownRow != -1) {
        if (FGrid->OnClickRowTitle) FGrid->OnClickRowTitle(FGrid, FDownRow);
    }
}

void TInnerPanel::DblClick() {
    TCustomPanel::DblClick();
    if (!FGrid->GetOptions().Contains(kgoColSizing)) return;
    TPoint p;
    GetCursorPos(p);
    // On the column band panel and grid coordinates agree; the row band's
    // dividers are found in the grid's.
    p = FGrid->ScreenToClient(p);
    int col = -1;
    if (FGrid->ToMoveCol(p, col) && col >= 0) {
        if (TKivColumn* column = FGrid->GetColumns(col)) column->AutoWidth();
        // Nothing else of this double click may run (the press it stands for
        // would start a new divider drag); the message loop swallows it.
        throw EAbort(u"Operation aborted");
    }
}

void TInnerPanel::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_SETCURSOR:
            FGrid->WMSetCursor(Message);
            return;
        case WM_NCHITTEST:
            TCustomPanel::Dispatch(Message);
            FGrid->FHitTestPos = LParamToPoint(Message.LParam);
            return;
        case WM_CONTEXTMENU:
            return;  // no context menu on the bands
        case WM_CANCELMODE:
            // The capture is taken away in the middle of a press (a modal
            // box): no arrow window, divider line or size tip may stay.
            if (FDragging) hideDragControl();
            FButtonDown = false;
            FFilterPressed = false;
            if (FGrid->GetState() == gsColSizing || FGrid->GetState() == gsRowSizing) {
                FGrid->FMouseIsDown = false;
                FGrid->HideSizeTip();
                FGrid->CancelMode();
            }
            TCustomPanel::Dispatch(Message);
            return;
        default:
            TCustomPanel::Dispatch(Message);
    }
}

// ---- Filter menu ----

void TInnerPanel::CreateMenus() {
    if (FFilterMenu) return;
    FFilterMenu = new TPopupMenu(this);  // owned by the panel as its component
    FFilterMenu->SetAutoHotkeys(maManual);
    FFilterMenu->SetAutoLineReduction(maManual);
    static constexpr int captions[] = {SFilterAll, SFilterTop10, SFilterCustom, SFilterEmpty, SFilterNoEmpty};
    for (int tag = 0; tag < 5; ++tag) {
        auto* item = new TMenuItem(this);
        item->SetCaption(LoadResString(captions[tag]));
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        item->SetTag(tag);
        item->OnClick = [this](TObject* Sender) { ClickMenu(Sender); };
        FFilterMenu->GetItems()->Add(item);
    }
}

void TInnerPanel::ClickMenu(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || !FFilterMenu) return;
    const int col = static_cast<int>(FFilterMenu->GetTag());
    TKivColumn* column = FGrid->GetColumns(col);
    const int kind = static_cast<int>(item->GetTag());
    if (!column || kind < ftAll || kind > ftNonBlanks) return;
    if ((kind == ftTop10 || kind == ftCustom) && !GetCustomFilter(column, kind)) return;
    const TFilterType before = column->GetFilterType();
    column->SetFilterType(static_cast<TFilterType>(kind));
    if (before != kind && HandleAllocated()) {
        const TRect c = FGrid->GetCellRect(0, col);
        const TRect strip{c.Left, 0, c.Right, GetHeight()};
        kiv::InvalidateRect(GetHandle(), &strip, false);
    }
    FGrid->DoFilter();
}

bool TInnerPanel::GetCustomFilter(TKivColumn* Column, int Kind) {
    if (!Column) return false;
    const TObjList* columns = FGrid->GetColumnList();
    if (Kind == ftCustom) {
        auto dialog = std::make_unique<TfrmCustomFilter>(this);
        if (Column->GetFilterType() == ftCustom) {
            dialog->cbbOption1->SetItemIndex(conditionOf(Column->GetFilterCondition1()));
            dialog->cbbOption2->SetItemIndex(conditionOf(Column->GetFilterCondition2()));
            dialog->edtValue1->SetText(Column->GetFilterValue1());
            dialog->edtValue2->SetText(Column->GetFilterValue2());
            dialog->rdbAnd->SetChecked(Column->GetFilterAnd());
            dialog->rdbOR->SetChecked(!Column->GetFilterAnd());
            dialog->chbNumber->SetChecked(Column->GetFilterNumeric());
        }
        // The dialog runs a message loop: the column may be gone when it ends.
        if (dialog->ShowModal() != mrOk || columns->IndexOf(Column) < 0) return false;
        Column->SetCustomFilter(conditionOf(dialog->cbbOption1->GetItemIndex()), dialog->edtValue1->GetText(),
                                dialog->rdbAnd->GetChecked(), conditionOf(dialog->cbbOption2->GetItemIndex()),
                                dialog->edtValue2->GetText(), dialog->chbNumber->GetChecked());
        return true;
    }
    if (Kind == ftTop10) {
        auto dialog = std::make_unique<TfrmFilterTop10>(this);
        if (Column->GetFilterType() == ftTop10) {
            dialog->cbbOption->SetItemIndex(Column->GetTop10Top() ? 0 : 1);
            dialog->udValue->SetPosition(Column->GetTop10Count());
            dialog->cbbRange->SetItemIndex(Column->GetTop10ByCount() ? 0 : 1);
        }
        if (dialog->ShowModal() != mrOk || columns->IndexOf(Column) < 0) return false;
        // The position as the edit shows it, so a typed number counts; a
        // text that is no number leaves the last stepped position.
        const int value = static_cast<int>(dialog->udValue->Perform(UDM_GETPOS32, 0, 0));
        Column->SetTop10Filter(dialog->cbbOption->GetItemIndex() == 0, value, dialog->cbbRange->GetItemIndex() == 0);
        return true;
    }
    return false;
}

// ---- Move-drag arrow ----

void TInnerPanel::CheckDragControl() {
    if (!FDragControl)
        FDragControl = std::make_unique<TDragControl>(this, FKind == 0 ? "ArrowDown" : "ArrowRight");
}

void TInnerPanel::DrawMoveLine() {
    CheckDragControl();
    const TPoint at = ClientToScreen(FKind == 0 ? TPoint{FDragPos.X, 0} : TPoint{0, FDragPos.Y});
    const HWND arrow = FDragControl->GetHandle();
    constexpr UINT flags = SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW;
    if (!IsWindowVisible(arrow)) {
        SetWindowPos(arrow, HWND_TOP, at.X, at.Y, 0, 0, flags);
        Invalidate();
    }
    SetWindowPos(arrow, HWND_TOP, at.X, at.Y, 0, 0, flags);
}

}  // namespace kiv
