// TCustomKivGrid: the nodes of a grouped grid.  Every group header is a node
// that shows (opens) or hides (closes) the rows of its group; a closed inner
// node keeps its rows hidden when an outer node opens again.
//
//   ---- Extents ----     nodeEnd: where a node's rows end
//   ---- One node ----    Expanded, SetRowState, ExpandNode, CloseNode,
//                         InternalExpandNode, SetExpandNode (the group-end
//                         marks the line drawing reads)
//   ---- All nodes ----   ExpandAllNode, CloseAllNode
//   ---- Mouse ----       ClickGroupHeader, Click (the 9 x 9 box), DblClick
//   ---- Rows ----        SelectRow
#include <algorithm>

#include "grid/KivGrid.h"
#include "grid/KivResources.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kiv {

// ---- Extents ----

namespace {

bool endsWalk(const TRowInfo& Info, int Level) { return Info.RowType != 0 && Info.Level <= Level; }

}  // namespace

bool TCustomKivGrid::isGroupHeader(int Row) const {
    return Row >= 0 && Row < FRows && FRowInfos[static_cast<std::size_t>(Row)].RowType == 1;
}

void TCustomKivGrid::showGroupRow(int Row) {
    TRowInfo& info = FRowInfos[static_cast<std::size_t>(Row)];
    info.Visible = true;
    info.Height = info.SavedHeight;
    info.UnitHeight = info.SavedUnitHeight;
}

void TCustomKivGrid::hideGroupRow(int Row) {
    TRowInfo& info = FRowInfos[static_cast<std::size_t>(Row)];
    info.Visible = false;
    info.Height = 0;
    info.UnitHeight = 0;
}

void TCustomKivGrid::setNodePicture(int Row, bool Open) {
    const int col = FRowInfos[static_cast<std::size_t>(Row)].Level - 1;
    if (ErrorCol(col)) return;
    Cells(Row, col)->GetGraphic()->TakeGraphic(LoadResourceBitmap(Open ? "GroupExpand" : "GroupClose"));
}

// The last row of the node at header Row: the rows up to the next header
// or footer of its level or an outer one (its own footer included), or to
// the end of the group range.
int TCustomKivGrid::nodeEnd(int Row) const {
    const int level = FRowInfos[static_cast<std::size_t>(Row)].Level;
    int r = Row + 1;
    while (r <= FGroupEndRow && !endsWalk(FRowInfos[static_cast<std::size_t>(r)], level)) ++r;
    if (r <= FGroupEndRow) {
        const TRowInfo& stop = FRowInfos[static_cast<std::size_t>(r)];
        if (stop.RowType == 2 && stop.Level == level) return r;
    }
    return r - 1;
}

// ---- One node ----

bool TCustomKivGrid::Expanded(int Row) const {
    return Row >= 0 && Row < FRows && (FRowInfos[static_cast<std::size_t>(Row)].Expanded & 1) != 0;
}

void TCustomKivGrid::SetRowState(int Row, bool Expanded) {
    if (Row < 0 || Row >= FRows) return;
    std::int32_t& state = FRowInfos[static_cast<std::size_t>(Row)].Expanded;
    state = Expanded ? (state | 1) : (state & ~1);
}

int TCustomKivGrid::InternalExpandNode(int Row, bool Show) {
    const int level = isGroupHeader(Row) ? FRowInfos[static_cast<std::size_t>(Row)].Level : -1;
    int r = Row + 1;
    while (r <= FGroupEndRow) {
        const TRowInfo& info = FRowInfos[static_cast<std::size_t>(r)];
        if (endsWalk(info, level)) break;
        if (Show) showGroupRow(r);
        if (info.RowType == 1) {
            // A closed inner node keeps its rows hidden.
            r += InternalExpandNode(r, Show && Expanded(r)) + 1;
            continue;
        }
        ++r;
    }
    if (r <= FGroupEndRow) {
        const TRowInfo& stop = FRowInfos[static_cast<std::size_t>(r)];
        if (stop.RowType == 2 && stop.Level == level) {
            if (Show) showGroupRow(r);
            ++r;
        }
    }
    return r - Row - 1;
}

int TCustomKivGrid::SetExpandNode(int Row) {
    if (!isGroupHeader(Row)) return 0;
    const int level = FRowInfos[static_cast<std::size_t>(Row)].Level;
    FRowInfos[static_cast<std::size_t>(Row)].GroupLine = 0;
    int lastShown = FRowInfos[static_cast<std::size_t>(Row)].Height > 0 ? Row : -1;
    int r = Row + 1;
    while (r <= FGroupEndRow) {
        TRowInfo& info = FRowInfos[static_cast<std::size_t>(r)];
        if (endsWalk(info, level)) break;
        info.GroupLine = 0;
        if (info.RowType == 1) {
            const int span = SetExpandNode(r);
            for (int s = r + span; s >= r; --s)
                if (FRowInfos[static_cast<std::size_t>(s)].Height > 0) {
                    lastShown = std::max(lastShown, s);
                    break;
                }
            r += span + 1;
            continue;
        }
        if (info.Height > 0) lastShown = r;
        ++r;
    }
    if (r <= FGroupEndRow) {
        TRowInfo& stop = FRowInfos[static_cast<std::size_t>(r)];
        if (stop.RowType == 2 && stop.Level == level) {
            stop.GroupLine = level;
            return r - Row;
        }
    }
    if (lastShown >= 0) FRowInfos[static_cast<std::size_t>(lastShown)].GroupLine = level;
    if (r > FGroupEndRow) {
        // The last node of the range: its last shown row closes the outline.
        for (int s = FGroupEndRow; s >= FGroupBeginRow; --s)
            if (FRowInfos[static_cast<std::size_t>(s)].Height > 0) {
                FRowInfos[static_cast<std::size_t>(s)].GroupLine = 1;
                break;
            }
    }
    return r - Row - 1;
}

// The nearest level-1 header at or above Row.
int TCustomKivGrid::topNodeOf(int Row) const {
    for (int r = Row; r >= FGroupBeginRow && r >= 0; --r)
        if (isGroupHeader(r) && FRowInfos[static_cast<std::size_t>(r)].Level == 1) return r;
    return -1;
}

void TCustomKivGrid::CloseNode(int Row) {
    if (!FGrouped || !isGroupHeader(Row) || !Expanded(Row)) return;
    IncUpdateCount();
    const int last = nodeEnd(Row);
    for (int r = Row + 1; r <= last; ++r) hideGroupRow(r);
    const int top = topNodeOf(Row);
    if (top >= 0) SetExpandNode(top);
    SetRowState(Row, false);
    setNodePicture(Row, false);
    CalTotalWH(1, Row);
    LowerUpdateCount();
    CalHeight(Row);
}

void TCustomKivGrid::ExpandNode(int Row) {
    if (!FGrouped || !isGroupHeader(Row) || Expanded(Row)) return;
    IncUpdateCount();
    SetRowState(Row, true);
    showGroupRow(Row);
    InternalExpandNode(Row, true);
    const int top = topNodeOf(Row);
    if (top >= 0) SetExpandNode(top);
    setNodePicture(Row, true);
    CalTotalWH(1, Row);
    LowerUpdateCount();
    CalHeight(Row);
}

// ---- All nodes ----

void TCustomKivGrid::ExpandAllNode() { setAllNodes(true); }
void TCustomKivGrid::CloseAllNode() { setAllNodes(false); }

void TCustomKivGrid::setAllNodes(bool Open) {
    if (!FGrouped) return;
    IncUpdateCount();
    int first = -1;
    std::vector<int> tops;
    for (int r = FGroupBeginRow; r <= FGroupEndRow && r < FRows; ++r) {
        if (first < 0 && !isGroupHeader(r)) continue;
        if (first < 0) first = r;
        TRowInfo& info = FRowInfos[static_cast<std::size_t>(r)];
        info.GroupLine = 0;
        const bool header = info.RowType == 1;
        const bool top = header && info.Level == 1;
        // The grand footer belongs to no node: closing every node keeps it.
        if (Open || top || info.RowType == 3)
            showGroupRow(r);
        else
            hideGroupRow(r);
        if (header) {
            SetRowState(r, Open);
            setNodePicture(r, Open);
        }
        if (Open && top) tops.push_back(r);
    }
    for (const int top : tops) SetExpandNode(top);
    LowerUpdateCount();
    if (first >= 0) {
        CalTotalWH(1, first);
        CalHeight(first);
    }
}

// ---- Mouse ----

void TCustomKivGrid::ClickGroupHeader() {
    if (ErrorRowCol(FRealRow, FRealCol) || !isGroupHeader(FRealRow)) return;
    if (Expanded(FRealRow))
        CloseNode(FRealRow);
    else
        ExpandNode(FRealRow);
}

// The focused cell is a header's node cell (its column is the level's).
bool TCustomKivGrid::onNodeCell() const {
    return !ErrorRowCol(FRealRow, FRealCol) && isGroupHeader(FRealRow) &&
           FRealCol == FRowInfos[static_cast<std::size_t>(FRealRow)].Level - 1;
}

void TCustomKivGrid::Click() {
    const TPoint pressed = FDragStartPoint;
    TCustomControl::Click();
    if (!onNodeCell() || !HandleAllocated()) return;
    const TRect cell = GetCellRect(FRealRow, FRealCol);
    const TRect box = Rect(cell.Left + 4, cell.Top + 4, cell.Left + 13, cell.Top + 13);
    TPoint cursor{0, 0};
    GetCursorPos(cursor);
    cursor = ScreenToClient(cursor);
    if (box.Contains(pressed) && box.Contains(cursor)) ClickGroupHeader();
}

void TCustomKivGrid::DblClick() {
    TCustomControl::DblClick();
    if (FOptions.Contains(kgoColSizing) && HandleAllocated()) {
        TPoint cursor{0, 0};
        GetCursorPos(cursor);
        int col = -1;
        if (ToMoveCol(ScreenToClient(cursor), col) && !ErrorCol(col)) {
            GetColumns(col)->AutoWidth();
            return;
        }
    }
    if (onNodeCell()) ClickGroupHeader();
}

// ---- Rows ----

// After the rows' (columns') sizes changed from Row (Col) on: totals, scroll
// range, view and pages; outside a batch on a shown grid the title panels
// and the sheet repaint from there.
void TCustomKivGrid::CalHeight(int Row) { afterSizesChanged(false, Row); }
void TCustomKivGrid::CalWidth(int Col) { afterSizesChanged(true, Col); }

void TCustomKivGrid::afterSizesChanged(bool Columns, int From) {
    SetWidthHeight();
    CalViewRegion();
    if (FShowPagesLine) GetPages();
    if (FUpdateCount == 0 && HandleAllocated() && IsWindowVisible(GetHandle())) {
        UpdateTitlePanelSize();
        // The repaint starts at the changed column (row), or further left
        // (up) where a merged area reaches it from there: such an area lays
        // out its text over its whole new size.
        TRect r = GetClientRect();
        if (Columns && !ErrorCol(From)) {
            const int row = std::max(FTopRow, 0);
            r.Left = std::max(
                r.Left, std::min(GetCellRect(row, From).Left, GetCellRect(row, firstColReaching(From)).Left));
        }
        if (!Columns && !ErrorRow(From)) {
            const int col = std::max(FLeftCol, 0);
            r.Top = std::max(
                r.Top, std::min(GetCellRect(From, col).Top, GetCellRect(firstRowReaching(From), col).Top));
        }
        UpdatePanelRect(Columns ? 2 : 1, r);
        SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
        kiv::InvalidateRect(GetHandle(), &r, false);
    }
    UpdateControlPos();
}

void TCustomKivGrid::SelectRow() {
    if (!FOptions.Contains(kgoRowSelect)) return;
    ClearSelection();
    if (ErrorRowCol(FRealRow, 0)) {
        FSelTop = FSelLeft = FSelBottom = FSelRight = -1;
        FDragTop = FDragLeft = FDragBottom = FDragRight = -1;
        return;
    }
    takeSelection(InternalGetSelection(FRealRow, 0, FRealRow, FCols - 1));
    if (!HandleAllocated()) return;
    TRect r = GetSelRect();
    r = Rect(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2);
    const TRect client = GetClientRect();
    r = Rect(std::max(r.Left, client.Left), std::max(r.Top, client.Top), std::min(r.Right, client.Right),
             std::min(r.Bottom, client.Bottom));
    if (r.Right > r.Left && r.Bottom > r.Top) kiv::InvalidateRect(GetHandle(), &r, false);
}

}  // namespace kiv
