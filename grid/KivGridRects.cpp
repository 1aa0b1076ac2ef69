// TCustomKivGrid: cell rectangles, hit tests and view regions.  The running
// edges of the sizes code (GetColsW, GetRowsH) become client rectangles here,
// and client points become cells again by binary search over those edges, so
// that every lookup costs O(log n) on a sheet of any length.
//
//   ---- Rectangles ----     GetCellRect, InternalCellRect, RegionRect, text blocks
//   ---- Searching ----      the edge search behind GetFirstCell and the regions
//   ---- View regions ----   CalViewRegion, CalPrintViewRegion, DrawPrn
//   ---- Hit tests ----      InternalCellFromPoint, CellFromPoint, HintCellFromPoint
//   ---- Invalidation ----   InvalidateRect, UpdatePanel
//   ---- Messages ----       placement, hit-test and title-panel messages
//
// Frozen rows and columns (spreadsheet and plain grids) are measured from the
// title bands and never scroll; every other row and column is measured from
// the scroll origin.  Within one of those two bands the edges grow with the
// index, which is what the searches rely on.
#include <algorithm>
#include <climits>

#include "content/ObjectPrint.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Utils.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"

namespace kiv {

namespace {

constexpr UINT WM_RELEASEMOUSE = WM_USER + 0x6E;
constexpr UINT WM_SHOWEDITOR = WM_USER + 0x6F;

TRect intersection(const TRect& A, const TRect& B) {
    const TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                  std::min(A.Bottom, B.Bottom)};
    return r.IsEmpty() ? TRect{} : r;
}

TRect moved(const TRect& R, int Dx, int Dy) {
    return TRect{R.Left + Dx, R.Top + Dy, R.Right + Dx, R.Bottom + Dy};
}

// The lines of a text, split at CR LF, CR or LF.
std::vector<WideString> splitLines(const WideString& Text) {
    std::vector<WideString> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != u'\r' && Text[i] != u'\n') continue;
        lines.push_back(Text.substr(start, i - start));
        if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < Text.size()) lines.push_back(Text.substr(start));
    return lines;
}

}  // namespace

// ---- Rectangles ----

TRect TCustomKivGrid::GetCellRect(int Row, int Col) const {
    const bool frozenTypes = FGridType != gtInvoice;
    const int x = frozenTypes && FFixColCount > 0 && Col < FFixColCount ? FTitleWidth : FOriginX;
    const int y = frozenTypes && FFixRowCount > 0 && Row < FFixRowCount ? FTitleHeight : FOriginY;
    return TRect{GetColsW(Col - 1) + FLeftMargin + x, GetRowsH(Row - 1) + FTopMargin + y,
                 GetColsW(Col) + FLeftMargin + x, GetRowsH(Row) + FTopMargin + y};
}

TRect TCustomKivGrid::InternalCellRect(int Row, int Col) const {
    return TRect{GetColsW(Col - 1) + FLeftMargin + FOriginX, GetRowsH(Row - 1) + FTopMargin + FOriginY,
                 GetColsW(Col) + FLeftMargin + FOriginX, GetRowsH(Row) + FTopMargin + FOriginY};
}

TRect TCustomKivGrid::cellObjectRect(int Row, int Col) {
    if (const TCellInfo* cell = PeekCell(Row, Col)) return cell->GetRect();
    return GetCellRect(Row, Col);
}

TRect TCustomKivGrid::RegionRect(int Row1, int Col1, int Row2, int Col2) {
    if (Row1 == -1 || Col1 == -1 || Row2 == -1 || Col2 == -1) return TRect{};
    const TRect first = cellObjectRect(Row1, Col1);
    const TRect second = cellObjectRect(Row2, Col2);
    return TRect{first.Left, first.Top, second.Right, second.Bottom};
}

TRect TCustomKivGrid::GetRectInClient(const TRect& Rect) const {
    return intersection(Rect, TRect{0, 0, GetClientWidth(), GetClientHeight()});
}

TRect TCustomKivGrid::GetTextRect(TCanvas* Canvas, const WideString& Text, const TRect& Rect,
                                  TAlignment Align, TVerAlignment VAlign, int Angle) const {
    return placeTextBlock(Canvas, Text, Rect, Align, VAlign, Angle, true);
}

TRect TCustomKivGrid::placeTextBlock(TCanvas* Canvas, const WideString& Text, const TRect& Rect,
                                     TAlignment Align, TVerAlignment VAlign, int Angle, bool Exact) const {
    int width = 0, height = 0;
    if (Angle % 360 == 0) {
        // Every level line is as high as the font: the first non-empty line
        // is measured and the others counted, without Exact only as far as
        // the vertical placing needs: a block from the top needs none, one
        // in the middle only until it fills Rect, one from the bottom only
        // until it rises two lines above Rect, where its first line (the
        // only one drawn) no longer shows.  The widest line comes from one
        // measuring of them all, kept for a long text.  Without Exact a very
        // long first line is measured by its head: it is as high, and wider
        // than any cell, so a centred block starts at the cell's left either
        // way.
        constexpr std::size_t kMeasuredHead = 4096;
        const std::size_t first = Text.find_first_not_of(u"\r\n");
        if (first != WideString::npos) {
            const std::size_t looked = Exact ? Text.size() : std::min(Text.size(), first + kMeasuredHead);
            const std::size_t firstEnd =
                std::min(FindLineBreak(std::u16string_view(Text).substr(0, looked), first), looked);
            const TSize extent = Canvas->TextExtent(Text.substr(first, firstEnd - first));
            width = extent.cx;
            height = extent.cy;
            const int enough = Exact                 ? INT_MAX
                               : VAlign == vtaBottom ? Rect.Height() + 2 * extent.cy
                               : VAlign == vtaCenter ? Rect.Height()
                                                     : 0;
            // Each run of breaks that text follows starts a line.
            for (std::size_t i = firstEnd; height < enough;) {
                std::size_t after = FindLineBreak(Text, i);
                if (after == WideString::npos) break;
                while (after < Text.size() && (Text[after] == u'\r' || Text[after] == u'\n')) ++after;
                if (after >= Text.size()) break;
                height += extent.cy;
                i = after;
            }
            // A centred block at least as wide as Rect starts at its left,
            // which a first line that wide already tells; a block above
            // Rect shows nowhere.
            const bool aboveRect = height >= enough && VAlign == vtaBottom;
            if (Exact ||
                (!aboveRect && (Align == taRightJustify || (Align == taCenter && width < Rect.Width()))))
                width = GetTextLinesWidth(Canvas, Text.c_str(), static_cast<int>(Text.size()));
        }
    } else {
        for (const WideString& line : splitLines(Text)) {
            if (line.empty()) continue;
            const TSize extent = Canvas->TextExtent(line);
            int w = extent.cx, h = extent.cy;
            rotatedTextExtent(w, h, Angle);
            width = std::max(width, w);
            height += h;
        }
    }
    int left = Rect.Left, top = Rect.Top;
    if (Align == taRightJustify)
        left = Rect.Right - width;
    else if (Align == taCenter)
        left = Rect.Left + std::max((Rect.Width() - width) / 2, 0);
    if (VAlign == vtaBottom)
        top = Rect.Bottom - height;
    else if (VAlign == vtaCenter)
        top = Rect.Top + std::max((Rect.Height() - height) / 2, 0);
    return TRect{left, top, left + width, top + height};
}

bool TCustomKivGrid::Selected(int Row, int Col) const {
    return FSelTop != -1 && Row >= FSelTop && Row <= FSelBottom && Col >= FSelLeft && Col <= FSelRight;
}

WideString TCustomKivGrid::ColToText(int Col) const { return ColToColText(Col); }
int TCustomKivGrid::TextToCol(const WideString& Text) const { return ColTextToCol(Text); }

// ---- Searching ----

int TCustomKivGrid::findCell(int Pos, bool IsCol, int First, int Last, bool Frozen) const {
    // The far edge (right or bottom) of index i in client pixels.
    const bool frozenTypes = Frozen && FGridType != gtInvoice;
    const auto farEdge = [&](int i) {
        if (IsCol) {
            const int x = frozenTypes && FFixColCount > 0 && i < FFixColCount ? FTitleWidth : FOriginX;
            return GetColsW(i) + FLeftMargin + x;
        }
        const int y = frozenTypes && FFixRowCount > 0 && i < FFixRowCount ? FTitleHeight : FOriginY;
        return GetRowsH(i) + FTopMargin + y;
    };
    int lo = First, hi = Last + 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (farEdge(mid) > Pos)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo <= Last ? lo : -1;
}

namespace {

// GetFirstCell and InternalFirstCell: the row (column) whose span [near, far)
// holds Pos.  An edge shared by two rows belongs to the lower one, and rows
// without height are stepped over, so a point never lands in a hidden row.
// Pos on the far edge of the sheet's last row answers that row.
template <class Rect>
int firstCell(const TCustomKivGrid& Grid, int Pos, bool IsCol, int First, int Last, int Found, Rect rectOf) {
    const int count = IsCol ? Grid.GetCols() : Grid.GetRows();
    const auto nearEdge = [&](int i) { return IsCol ? rectOf(0, i).Left : rectOf(i, 0).Top; };
    const auto farEdge = [&](int i) { return IsCol ? rectOf(0, i).Right : rectOf(i, 0).Bottom; };
    if (Found >= 0) return nearEdge(Found) <= Pos ? Found : -1;
    if (Last != count - 1 || Last < First || farEdge(Last) != Pos) return -1;
    // Every far edge is at most Pos: the first that reaches it is the last
    // row with a size.
    int lo = First, hi = Last;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (farEdge(mid) >= Pos)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

}  // namespace

int TCustomKivGrid::GetFirstCell(int Pos, bool IsCol, int First, int Last) const {
    const int count = IsCol ? FCols : FRows;
    if (First < 0) First = 0;
    if (Last < 0 || Last > count - 1) Last = count - 1;
    if (count <= 0 || First > Last) return -1;
    const int found = findCell(Pos, IsCol, First, Last, true);
    return firstCell(*this, Pos, IsCol, First, Last, found,
                     [this](int Row, int Col) { return GetCellRect(Row, Col); });
}

int TCustomKivGrid::InternalFirstCell(int Pos, bool IsCol, int First, int Last) const {
    const int count = IsCol ? FCols : FRows;
    if (First < 0) First = 0;
    if (Last < 0 || Last > count - 1) Last = count - 1;
    if (count <= 0 || First > Last) return -1;
    const int found = findCell(Pos, IsCol, First, Last, false);
    return firstCell(*this, Pos, IsCol, First, Last, found,
                     [this](int Row, int Col) { return InternalCellRect(Row, Col); });
}

// ---- View regions ----

void TCustomKivGrid::CalViewRegion() {
    const int oldTop = FTopRow, oldLeft = FLeftCol;
    const bool frozenRows = CheckFixRowCount(), frozenCols = CheckFixColCount();
    const int startRow = frozenRows ? FFixRowCount : 0;
    const int startCol = frozenCols ? FFixColCount : 0;
    const bool titled = FGridType == gtExcel || FGridType == gtGrid;
    // Where the scrolling body begins in the window.
    const int topEdge = frozenRows ? GetRowsH(FFixRowCount - 1) + FTopSpace : titled ? FTopSpace : 0;
    const int leftEdge = frozenCols ? GetColsW(FFixColCount - 1) + FLeftSpace : titled ? FLeftSpace : 0;

    // The first body row whose bottom lies below the edge: a row ending
    // exactly on the edge is out of sight, so the next one is the top row.
    const auto firstShown = [&](bool IsCol, int Start, int Edge) {
        const int count = IsCol ? FCols : FRows;
        if (Start > count - 1) return Start;
        const int found = findCell(Edge, IsCol, Start, count - 1, true);
        if (found >= 0) return found;
        const TRect last = IsCol ? GetCellRect(0, count - 1) : GetCellRect(count - 1, 0);
        return (IsCol ? last.Right : last.Bottom) == Edge ? count - 1 : Start;
    };
    FTopRow = std::max(std::min(firstShown(false, startRow, topEdge), FRows - 1), 0);
    FLeftCol = std::max(std::min(firstShown(true, startCol, leftEdge), FCols - 1), 0);
    // Rows and columns without size directly before them join the region,
    // but the frozen band stays out of the body.
    FTopRow = std::max(GetFirstNoHeightRow(FTopRow), std::min(startRow, FTopRow));
    FLeftCol = std::max(GetFirstNoWidthCol(FLeftCol), std::min(startCol, FLeftCol));

    // The last row reaching the window's bottom edge, else the last row.
    const auto lastShown = [&](bool IsCol, int From, int Extent) {
        const int count = IsCol ? FCols : FRows;
        if (From > count - 1) return count - 1;
        const int found = findCell(Extent - 1, IsCol, From, count - 1, true);
        if (found < 0) return count - 1;
        const TRect r = IsCol ? GetCellRect(0, found) : GetCellRect(found, 0);
        return (IsCol ? r.Left : r.Top) < Extent ? found : count - 1;
    };
    FBottomRow = lastShown(false, FTopRow, GetClientHeight());
    FRightCol = lastShown(true, FLeftCol, GetClientWidth());

    CalFixViewRegion();
    if ((FTopRow != oldTop || FLeftCol != oldLeft) && OnLeftTopChange) OnLeftTopChange(this);
}

TGridRegion TCustomKivGrid::CalPrintViewRegion(int Width, int Height, int X, int Y) const {
    TGridRegion region{0, 0, FRows - 1, FCols - 1};
    // Rectangles are GetCellRect moved by (-X, -Y): an edge e lies at e - X.
    if (FRows > 0) {
        const int first = findCell(Y, false, 0, FRows - 1, true);
        if (first >= 0)
            region.FirstRow = first;
        else if (GetCellRect(FRows - 1, 0).Bottom == Y)
            region.FirstRow = FRows - 1;
        const int last = findCell(Y + Height - 1, false, region.FirstRow, FRows - 1, true);
        if (last >= 0 && GetCellRect(last, 0).Top - Y < Height) region.LastRow = last;
    }
    if (FCols > 0) {
        const int first = findCell(X, true, 0, FCols - 1, true);
        if (first >= 0)
            region.FirstCol = first;
        else if (GetCellRect(0, FCols - 1).Right == X)
            region.FirstCol = FCols - 1;
        const int last = findCell(X + Width - 1, true, region.FirstCol, FCols - 1, true);
        if (last >= 0 && GetCellRect(0, last).Left - X < Width) region.LastCol = last;
    }
    return region;
}

void TCustomKivGrid::DrawPrn(TCanvas* Canvas, int Width, int Height, int X, int Y, bool Flag) {
    if (!Canvas || (FUpdateCount > 0 && Canvas == GetCanvas())) return;
    const int sx = X + FOriginX, sy = Y + FOriginY;
    Canvas->GetPen()->SetMode(pmCopy);
    const TGridRegion region = CalPrintViewRegion(Width, Height, FLeftMargin + sx, FTopMargin + sy);
    const TRect window{0, 0, Width, Height};
    for (int r = region.FirstRow; r <= region.LastRow; ++r) {
        for (int c = region.FirstCol; c <= region.LastCol; ++c) {
            const TRect cellRect = moved(cellObjectRect(r, c), -(sx + FLeftMargin), -(sy + FTopMargin));
            if (intersection(cellRect, window).IsEmpty()) continue;
            Canvas->GetBrush()->SetStyle(bsSolid);
            Canvas->GetPen()->SetColor(FLineColor);
            Canvas->GetPen()->SetWidth(1);
            if (TCellInfo* cell = PeekCell(r, c))
                DrawCell(Canvas, cell, sx, sy, Flag, false);
            else
                DrawEmptyCell(Canvas, r, c, sx, sy, false, Flag);
        }
    }
    // Then the objects on cells: user controls, charts, OLE containers.
    PaintCellObjects(*this, *Canvas, Width, Height, TPoint{sx + FLeftMargin, sy + FTopMargin});
}

// ---- Hit tests ----

TCellInfo* TCustomKivGrid::cellFromPoint(TPoint P, int& Row, int& Col, bool Clamp, bool ToSpanMaster) {
    Row = Col = -1;
    if (FCellList->GetCount() == 0 || FRows <= 0 || FCols <= 0) return nullptr;
    const TRect first = cellObjectRect(0, 0);
    if (Clamp) {
        P.X = std::max(P.X, first.Left);
        P.Y = std::max(P.Y, first.Top);
    }
    // The first cell answers within one pixel around it (two across when it
    // has no size), so its borders stay easy to hit.
    const TRect around{first.Left - 1, first.Top - 1, first.Right + 1 + (first.Width() == 0 ? 1 : 0),
                       first.Bottom + 1 + (first.Height() == 0 ? 1 : 0)};
    if (around.Contains(P)) {
        Row = Col = 0;
        return PeekCell(0, 0);
    }
    if (Clamp) {
        const TRect last = cellObjectRect(FRows - 1, FCols - 1);
        P.X = std::min(P.X, last.Right);
        P.Y = std::min(P.Y, last.Bottom);
    }
    // Frozen rows first; the scrolling rows are searched on their own, since
    // the two bands are measured from different origins.
    if (CheckFixRowCount()) {
        Row = GetFirstCell(P.Y, false, 0, FFixRowCount - 1);
        if (Row < 0) Row = GetFirstCell(P.Y, false, FFixRowCount, -1);
    } else {
        Row = GetFirstCell(P.Y, false, 0, -1);
    }
    if (CheckFixColCount()) {
        Col = GetFirstCell(P.X, true, 0, FFixColCount - 1);
        if (Col < 0) Col = GetFirstCell(P.X, true, FFixColCount, -1);
    } else {
        Col = GetFirstCell(P.X, true, 0, -1);
    }
    if (Row < 0 || Col < 0) return nullptr;
    TCellInfo* cell = PeekCell(Row, Col);
    if (cell && !cell->GetNeedDraw() && cell->GetMergeRow() >= 0 && cell->GetMergeCol() >= 0 &&
        (ToSpanMaster || selectionSpan(cell))) {
        Row = cell->GetMergeRow();
        Col = cell->GetMergeCol();
        cell = PeekCell(Row, Col);
    }
    return cell;
}

TCellInfo* TCustomKivGrid::InternalCellFromPoint(TPoint P, int& Row, int& Col) {
    return cellFromPoint(P, Row, Col, true);
}

TCellInfo* TCustomKivGrid::selectionCellFromPoint(TPoint P, int& Row, int& Col) {
    return cellFromPoint(P, Row, Col, true, false);
}

TCellInfo* TCustomKivGrid::CellFromPoint(TPoint P) {
    int row = -1, col = -1;
    if (TCellInfo* cell = InternalCellFromPoint(P, row, col)) return cell;
    // A slot covered by a merge always has its object, so a position
    // without one is its own master.
    return ErrorRowCol(row, col) ? nullptr : Cells(row, col);
}

TCellInfo* TCustomKivGrid::HintCellFromPoint(TPoint P, int& Row, int& Col) {
    return cellFromPoint(P, Row, Col, false);
}

bool TCustomKivGrid::PeekCell(TPoint P) {
    int row, col;
    return InternalCellFromPoint(P, row, col) != nullptr;
}

// ---- Invalidation ----

void TCustomKivGrid::InvalidateRect(const TRect& Rect, bool Erase) {
    if (!HandleAllocated()) return;
    RestoreFocus();
    TRect grown = Rect;
    if (!grown.IsEmpty()) grown = TRect{Rect.Left - 2, Rect.Top - 2, Rect.Right + 2, Rect.Bottom + 2};
    InternalUpdate(GetHandle(), &grown, Erase);
}

bool TCustomKivGrid::InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase) {
    return kiv::InvalidateRect(Wnd, Rect, Erase);
}

void TCustomKivGrid::UpdatePanel(int Kind) {
    if (FGridType != gtExcel && FGridType != gtGrid) return;
    TInnerPanel* panel = Kind == 1 ? FRowTitlePanel : Kind == 2 ? FColTitlePanel : nullptr;
    if (panel) panel->Invalidate();
}

// ---- Messages ----

bool TCustomKivGrid::DispatchPlacement(TMessage& Message) {
    switch (Message.Msg) {
        case CM_CTL3DCHANGED:
            CMCtl3DChanged(Message);
            return true;
        case CM_DESIGNHITTEST:
            CMDesignHitTest(Message);
            return true;
        case WM_NCLBUTTONDOWN:
            WMNCLButtonDown(Message);
            return true;
        case WM_NCHITTEST:
            WMNCHitTest(Message);
            return true;
        case WM_RELEASEMOUSE:
            WMReleaseMouse(Message);
            return true;
        case WM_SHOWEDITOR:
            WMShowEditor(Message);
            return true;
        case CM_HINTSHOW:
            CMHintShow(Message);
            return true;
        case CM_COLORCHANGED:
            CMColorChanged(Message);
            return true;
        case CM_FONTCHANGED:
            CMFontChanged(Message);
            return true;
        case WM_WINDOWPOSCHANGED:
            WMPosChanged(Message);
            return true;
        default:
            return false;
    }
}

void TCustomKivGrid::CMCtl3DChanged(TMessage& Message) {
    TCustomControl::Dispatch(Message);
    RecreateWnd();
}

void TCustomKivGrid::CMDesignHitTest(TMessage& Message) { TCustomControl::Dispatch(Message); }
void TCustomKivGrid::WMNCLButtonDown(TMessage& Message) { TCustomControl::Dispatch(Message); }

void TCustomKivGrid::WMNCHitTest(TMessage& Message) {
    TCustomControl::Dispatch(Message);
    FHitTestPos = LParamToPoint(Message.LParam);
}

void TCustomKivGrid::WMReleaseMouse(TMessage&) {}

void TCustomKivGrid::WMShowEditor(TMessage&) { InternalShowEditor(); }

// The framework's own tooltip never shows over the grid; the grid has its own hints.
void TCustomKivGrid::CMHintShow(TMessage& Message) { Message.Result = 1; }

void TCustomKivGrid::CMColorChanged(TMessage& Message) {
    TCustomControl::Dispatch(Message);
    if (FDestroying) return;
    if (FRowTitlePanel) FRowTitlePanel->Refresh();
    if (FColTitlePanel) FColTitlePanel->Refresh();
}

void TCustomKivGrid::CMFontChanged(TMessage& Message) {
    TCustomControl::Dispatch(Message);
    if (FDestroying || !FColumnList) return;
    ++FUpdateCount;  // the titles' font changes must not repaint one by one
    for (int i = 0; i < FColumnList->GetCount(); ++i)
        if (TKivColumn* column = GetColumns(i)) column->GetTitle()->GetFont()->Assign(*GetFont());
    --FUpdateCount;
    if (FRowTitlePanel) FRowTitlePanel->Refresh();
    if (FColTitlePanel) FColTitlePanel->Refresh();
}

// An open in-place editor follows its cell when the grid moves; the editors
// come with in-place editing.
void TCustomKivGrid::WMPosChanged(TMessage& Message) { TCustomControl::Dispatch(Message); }

}  // namespace kiv
