// TCustomKivGrid: scrolling.  The window's two standard scroll bars carry the
// scroll position in pixels; OriginX (OriginY), the client position of the
// page's top-left corner, is LeftSpace (TopSpace) minus that position after
// every applied scroll.  Positions are plain 32-bit integers everywhere: the
// thumb position is read from the bar (SIF_TRACKPOS), never from the 16-bit
// field of the scroll message, so tall sheets scroll past 65,535 pixels.
#include <algorithm>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/windows/Forms.h"
#include "platform/windows/ScrollBar.h"

namespace kiv {

namespace {

// The private scroll code that makes the grid take over the bar's position.
constexpr int kReapplyCode = 255;
// Live thumb tracking on invoice grids stops at this many rows (columns).
constexpr int kTrackingLimit = 5000;

// Any kind other than sbVertical maps to SB_HORZ, so callers only ever reach the window's two
// standard bars.
int barOf(TScrollBarKind Kind) { return Kind == sbVertical ? SB_VERT : SB_HORZ; }

// The window of a grid whose handle exists; asking for it makes nothing then.
HWND windowOf(const TCustomKivGrid& Grid) {
    return Grid.HandleAllocated() ? const_cast<TCustomKivGrid&>(Grid).GetHandle() : nullptr;
}

// Only these two grid types snap scroll positions to cell edges, in ScrollMessage, CheckScroll and
// ShowCell; invoice grids scroll by plain pixels.
bool spreadsheetType(TGridType Type) { return Type == gtExcel || Type == gtGrid; }

// Puts a value back when the scope ends, also when an exception passes.
class RestoreInt {
public:
    // snapScroll and CheckScroll use this to move the origin to a trial position while they
    // measure cells, and the destructor then puts the saved value back.
    explicit RestoreInt(int& Slot) : slot(Slot), saved(Slot) {}
    ~RestoreInt() { slot = saved; }
    RestoreInt(const RestoreInt&) = delete;
    RestoreInt& operator=(const RestoreInt&) = delete;

private:
    int& slot;
    int saved;
};

class ClearFlag {
public:
    // The flag is true for the guard's lifetime and always false afterwards, not its earlier
    // value, so a nested guard on the same flag clears it when the inner scope ends.
    explicit ClearFlag(bool& Flag) : flag(Flag) { flag = true; }
    ~ClearFlag() { flag = false; }
    ClearFlag(const ClearFlag&) = delete;
    ClearFlag& operator=(const ClearFlag&) = delete;

private:
    bool& flag;
};

}  // namespace

// ---- Bars ----

int TCustomKivGrid::Position(TScrollBarKind Kind) const {
    // Without a window handle there is no bar, so 0 is reported and callers treat the grid as
    // scrolled to its top-left.
    return HandleAllocated() ? GetScrollPos(windowOf(*this), barOf(Kind)) : 0;
}

// Only the bar's maximum is returned; the minimum is always set to 0 by the code that fills the
// range.
int TCustomKivGrid::GetRang(TScrollBarKind Kind) const {
    int minPos = 0, maxPos = 0;
    if (HandleAllocated()) GetScrollRange(windowOf(*this), barOf(Kind), minPos, maxPos);
    return maxPos;
}

// The bar's own rule: the largest position is max - max(page - 1, 0).  With
// the page at 0 that is the maximum itself, so the origin computed from a
// clamped position always matches the bar.
int TCustomKivGrid::RealRange(TScrollBarKind Kind) const {
    SCROLLINFO info;
    // Only the page is asked for; if GetScrollInfo fails, the page stays 0 and the maximum itself
    // is the largest position.
    info.fMask = SIF_PAGE;
    int page = 0;
    if (HandleAllocated() && GetScrollInfo(windowOf(*this), barOf(Kind), info))
        page = static_cast<int>(info.nPage);
    // Example: with a range of 600 and a client height of 400, SetScrollPageSize stores page 401
    // and max 1000, and this gives 1000 - 400 = 600, the original range.
    return std::max(0, GetRang(Kind) - std::max(page - 1, 0));
}

void TCustomKivGrid::SetPosition(int Pos, TScrollBarKind Kind) {
    if (!HandleAllocated()) return;
    // Requests are clamped first, so anything past either end lands on 0 or the largest position,
    // and a request equal to the current one makes no call and no bar redraw.
    Pos = std::clamp(Pos, 0, RealRange(Kind));
    if (Pos != Position(Kind)) SetScrollPos(GetHandle(), barOf(Kind), Pos, true);
}

void TCustomKivGrid::SetPosition(int HorzPos, int VertPos) {
    // The horizontal bar is set before the vertical one.
    SetPosition(HorzPos, sbHorizontal);
    SetPosition(VertPos, sbVertical);
}

// This returns the client extent along Kind, adjusted as if the other bar were shown (WillShow) or
// hidden. Fixed, or a missing handle, returns the raw client size.
int TCustomKivGrid::ControlSize(TScrollBarKind Kind, bool Fixed, bool WillShow) const {
    int size = Kind == sbVertical ? GetClientHeight() : GetClientWidth();
    if (Fixed || !HandleAllocated()) return size;
    const LONG style = GetWindowLong(windowOf(*this), GWL_STYLE);
    // The other bar takes room across Kind.
    const DWORD otherBit = Kind == sbVertical ? WS_HSCROLL : WS_VSCROLL;
    int barSize = GetSystemMetrics(Kind == sbVertical ? SM_CYHSCROLL : SM_CXVSCROLL);
    if (style & (WS_BORDER | WS_THICKFRAME)) --barSize;
    const bool shown = (style & otherBit) != 0;
    // Example: a client height of 300 with no horizontal bar yet and WillShow set gives 300 minus
    // the bar thickness (one less when bordered).
    if (WillShow && !shown) size -= barSize;
    if (!WillShow && shown) size += barSize;
    return size;
}

// Range and page are set so that RealRange's rule gives back exactly Range as the largest
// position; other bar ids and a missing handle are ignored.
void TCustomKivGrid::SetScrollPageSize(int Bar, int Range) {
    if (!HandleAllocated() || (Bar != SB_HORZ && Bar != SB_VERT)) return;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    // Zero or negative content leaves nothing to scroll, so both the page and the maximum are 0.
    if (Range <= 0) {
        info.nPage = 0;
        info.nMax = 0;
    } else {
        // The vertical page is the raw client height plus one. The horizontal page allows for the
        // vertical bar only when that bar is not visible now. With Range 600 and a height of 400,
        // page is 401 and nMax is 1000.
        const int page =
            (Bar == SB_VERT ? ControlSize(sbVertical, true, false)
                            : ControlSize(sbHorizontal, IsScrollBarVisible(GetHandle(), SB_VERT), true)) +
            1;
        info.nPage = static_cast<UINT>(std::max(page, 0));
        info.nMax = Range + page - 1;
    }
    SetScrollInfo(GetHandle(), Bar, info, true);
}

// Both directions go back to the top through the normal handlers inside an update batch, then the
// window is recreated so that the new bar style takes effect.
void TCustomKivGrid::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars) return;
    FScrollBars = Value;
    BeginUpdate();
    TWMScroll vertical(WM_VSCROLL, SB_TOP), horizontal(WM_HSCROLL, SB_TOP);
    WMVScroll(vertical);
    WMHScroll(horizontal);
    EndUpdate();
    RecreateWnd();
}

// ---- Range ----

int TCustomKivGrid::scrollRange(TScrollBarKind Kind) const {
    // Example: TopSpace 10, TotalHeight 1000, BottomSpace 10 and a client height of 400 give 620
    // pixels to scroll; content that fits gives 0.
    const int range = Kind == sbVertical ? FTopSpace + FTotalHeight + FBottomSpace - GetClientHeight()
                                         : FLeftSpace + FTotalWidth + FRightSpace - GetClientWidth();
    return std::max(range, 0);
}

bool TCustomKivGrid::scrollReapplyAllowed() const {
    // A re-apply sends scroll messages that move the origin and repaint, so it runs only outside
    // update batches, while the grid is visible and not during a layout sizing.
    return FUpdateCount == 0 && IsGridVisible() && !FSizingLayout;
}

void TCustomKivGrid::UpdateScrollRange() {
    // FScrollRangeBusy is set by the re-apply block below, so any nested call made from there
    // returns at once.
    if (FFirstShow || FScrollRangeBusy || !HandleAllocated()) return;
    // Positions are read before the ranges change, so the re-apply below can restore them after
    // SetScrollRange has clamped them.
    const int vertPos = Position(sbVertical), horzPos = Position(sbHorizontal);
    const bool horzBar = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool vertBar = FScrollBars == ssVertical || FScrollBars == ssBoth;
    int horzRange = 0, vertRange = 0;
    // A bar that appears or vanishes changes the other direction's client
    // extent: set both again until the client area stays the same.
    for (int pass = 0; pass < 3; ++pass) {
        const int width = GetClientWidth(), height = GetClientHeight();
        horzRange = scrollRange(sbHorizontal);
        // A range is computed for every direction, even one whose bar the style hides, because the
        // non-zero flags below are kept for both.
        if (horzBar) SetScrollRange(GetHandle(), SB_HORZ, 0, horzRange, true);
        vertRange = scrollRange(sbVertical);
        if (vertBar) SetScrollRange(GetHandle(), SB_VERT, 0, vertRange, true);
        if (width == GetClientWidth() && height == GetClientHeight()) break;
    }
    {
        const ClearFlag busy(FScrollRangeBusy);
        const bool reapply = scrollReapplyAllowed();
        // This runs only when the range goes from non-zero to zero: the content now fits, so the
        // origin is reset straight to the left space instead of going through a scroll message.
        if (horzRange == 0 && FHorzRangeNonZero) {
            SetPosition(0, sbHorizontal);
            FOriginX = FLeftSpace;
            UpdateTitlePanelSize();
            CalViewRegion();
            if (reapply) {
                SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
                Invalidate();
            }
        } else if (reapply) {
            SetPosition(horzPos, sbHorizontal);
            TWMScroll msg(WM_HSCROLL, kReapplyCode);
            WMHScroll(msg);
        }
        if (vertRange == 0 && FVertRangeNonZero) {
            SetPosition(0, sbVertical);
            FOriginY = FTopSpace;
            UpdateTitlePanelSize();
            CalViewRegion();
            if (reapply) {
                SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
                Invalidate();
            }
        } else if (reapply) {
            SetPosition(vertPos, sbVertical);
            TWMScroll msg(WM_VSCROLL, kReapplyCode);
            WMVScroll(msg);
        }
        // Control positions are updated once, and only when a bar has collapsed in either
        // direction.
        if ((horzRange == 0 && FHorzRangeNonZero) || (vertRange == 0 && FVertRangeNonZero))
            UpdateControlPos();
    }
    // The flags are stored after the re-apply so that the next call can detect a change from
    // non-zero to zero.
    FHorzRangeNonZero = horzRange > 0;
    FVertRangeNonZero = vertRange > 0;
    CalViewRegion();
}

// After rows or columns were deleted the origin may lie beyond the new end.
bool TCustomKivGrid::CalPosition(TScrollBarKind Kind) {
    const bool vertical = Kind == sbVertical;
    const int space = vertical ? FTopSpace : FLeftSpace;
    int& origin = vertical ? FOriginY : FOriginX;
    int pos = space - origin;
    bool moved = false;
    const int largest = RealRange(Kind);
    if (pos > largest) {
        pos = largest;
        moved = true;
    }
    pos = std::max(pos, 0);
    origin = space - pos;
    SetPosition(pos, Kind);
    return moved;
}

// ---- Messages ----

bool TCustomKivGrid::dispatchScroll(TMessage& Message) {
    // Any other message returns false, so the caller handles it.
    if (Message.Msg != WM_VSCROLL && Message.Msg != WM_HSCROLL) return false;
    TWMScroll& msg = static_cast<TWMScroll&>(Message);
    if (Message.Msg == WM_VSCROLL)
        WMVScroll(msg);
    else
        WMHScroll(msg);
    // The result is 0 for both scroll messages once the handler has run.
    Message.Result = 0;
    return true;
}

// A user's scroll brings the focus to the grid.  The grid's own re-apply
// (code 255, sent on every range or size change) does not: a layout change
// must not take the focus from the control the user works in.
void TCustomKivGrid::takeScrollFocus(int Code) {
    if (Code == kReapplyCode) return;
    TCustomForm* form = GetParentForm(this);
    // A grid with no parent form counts as ready.
    const bool formReady = !form || (form->GetVisible() && form->GetEnabled());
    const TComponentState state = GetComponentState();
    if (!formReady || !GetVisible() || !GetEnabled() || !CanFocus() || !GetTabStop() ||
        (state & (csDesigning | csLoading)))
        return;
    // SetFocus can throw; the empty handler lets the scroll go on.
    try {
        SetFocus();
    } catch (...) {
        // A window that refuses the focus does not stop the scroll.
    }
}

void TCustomKivGrid::WMVScroll(TWMScroll& Msg) {
    // SB_ENDSCROLL changes nothing. A scroll that arrives during painting is dropped so that the
    // origin cannot move in the middle of a paint.
    if (Msg.ScrollCode() == SB_ENDSCROLL || !HandleAllocated() || FInPaint) return;
    // The in-place editor is hidden before the origin moves away from its cell.
    HideEditor();
    takeScrollFocus(Msg.ScrollCode());
    // ScrollMessage and CheckScroll read the direction from FScrollKind rather than from a
    // parameter, so it must be set first.
    FScrollKind = sbVertical;
    // A false result, when thumb tracking is skipped, leaves the origin where it was even though
    // the thumb has moved.
    if (ScrollMessage(Msg)) applyScrollOrigin(sbVertical);
}

void TCustomKivGrid::WMHScroll(TWMScroll& Msg) {
    if (Msg.ScrollCode() == SB_ENDSCROLL || !HandleAllocated() || FInPaint) return;
    HideEditor();
    takeScrollFocus(Msg.ScrollCode());
    FScrollKind = sbHorizontal;
    if (ScrollMessage(Msg)) applyScrollOrigin(sbHorizontal);
}

// The origin follows the bar; only the scrolling part of the window repaints
// when nothing (a merged area across the frozen band, an embedded object)
// ties it to the rest.
void TCustomKivGrid::applyScrollOrigin(TScrollBarKind Kind) {
    const bool vertical = Kind == sbVertical;
    // Example: LeftSpace 20 and a bar position of 300 give an origin of -280.
    const int origin = vertical ? FTopSpace - Position(sbVertical) : FLeftSpace - Position(sbHorizontal);
    int& current = vertical ? FOriginY : FOriginX;
    if (origin == current) return;
    current = origin;
    CalViewRegion();
    const ClearFlag scrolling(FInScroll);
    // Inside an update batch nothing is invalidated; the origin and view region are still updated.
    if (FUpdateCount == 0) {
        const bool crossed = (FMergeCross & (vertical ? mcRows : mcCols)) != 0;
        const bool embedded =
            FOleObjects->GetCount() > 0 || FUserControls->GetCount() > 0 || FCharts->GetCount() > 0;
        // Only the area past the frozen band is repainted when no merged area crosses it. Invoice
        // grids take this path even when they hold embedded objects.
        if (!crossed && (FGridType == gtInvoice || !embedded)) {
            int band = 0;
            if (spreadsheetType(FGridType)) {
                if (vertical && FColTitlePanel) band = FTitleHeight;
                if (!vertical && FRowTitlePanel) band = FTitleWidth;
            }
            // Frozen rows or columns override the title band, so the band becomes the whole frozen
            // space.
            if (vertical && CheckFixRowCount()) band = GetTSpace();
            if (!vertical && CheckFixColCount()) band = GetLSpace();
            const TRect r = vertical ? TRect{0, band, GetClientWidth(), GetClientHeight()}
                                     : TRect{band, 0, GetClientWidth(), GetClientHeight()};
            // The last argument false leaves the background unerased, because the cells paint over
            // it.
            InvalidateRect(GetHandle(), &r, false);
        } else {
            Invalidate();
        }
        // The titles along the scroll move with the body.
        TInnerPanel* panel = vertical ? FRowTitlePanel : FColTitlePanel;
        if (panel && panel->HandleAllocated()) panel->Invalidate();
    }
    // Placed controls follow the new origin even during an update batch.
    UpdateControlPos();
}

// ---- Scroll codes ----

int TCustomKivGrid::scrollTrackPos(TScrollBarKind Kind, const TWMScroll& Msg) const {
    SCROLLINFO info;
    info.fMask = SIF_TRACKPOS;
    // SIF_TRACKPOS gives the full 32-bit thumb position. The 16-bit message field is used only if
    // GetScrollInfo fails.
    if (GetScrollInfo(windowOf(*this), barOf(Kind), info)) return info.nTrackPos;
    return Msg.Pos();
}

bool TCustomKivGrid::scrollEndVisible(TScrollBarKind Kind) const {
    // Invoice grids never report the end as visible, so forward scrolling is never refused for
    // them.
    if (FGridType == gtInvoice) return false;
    if (Kind == sbVertical) {
        // With no rows the end counts as visible, so scrolling down is refused.
        if (FRows <= 0) return true;
        return GetCellRect(FRows - 1, 0).Bottom <= GetClientHeight();
    }
    if (FCols <= 0) return true;
    return GetCellRect(0, FCols - 1).Right <= GetClientWidth();
}

void TCustomKivGrid::scrollGoTo(TScrollBarKind Kind, int Pos) {
    // A target beyond the largest position grows the bar's range to fit, but only when the style
    // shows that bar. Example: Pos 700 and page 401 give max 1100, whose largest position is 700.
    // Otherwise SetPosition clamps the target.
    if (FGridType != gtInvoice && Pos > RealRange(Kind)) {
        const bool allowed = Kind == sbVertical ? (FScrollBars == ssVertical || FScrollBars == ssBoth)
                                                : (FScrollBars == ssHorizontal || FScrollBars == ssBoth);
        if (allowed) {
            SCROLLINFO info;
            info.fMask = SIF_PAGE;
            int page = 0;
            if (GetScrollInfo(GetHandle(), barOf(Kind), info)) page = static_cast<int>(info.nPage);
            SetScrollRange(GetHandle(), barOf(Kind), 0, Pos + std::max(page - 1, 0), true);
        }
    }
    SetPosition(Pos, Kind);
}

// This returns a position at which the first scrolling row or column starts exactly at the frozen
// edge. It measures with the origin moved to the trial Pos. Example: edge 30 and that cell's top
// at 10 return Pos - 20, which shows the cell whole.
int TCustomKivGrid::snapScroll(TScrollBarKind Kind, int Pos, bool EndTest, int KeepVisible) {
    const bool vertical = Kind == sbVertical;
    const int count = vertical ? FRows : FCols;
    if (count <= 0) return Pos;
    int& origin = vertical ? FOriginY : FOriginX;
    const RestoreInt restore(origin);
    origin = (vertical ? FTopSpace : FLeftSpace) - Pos;
    const int edge = vertical ? GetTSpace() : GetLSpace();
    const int extent = vertical ? GetClientHeight() : GetClientWidth();
    // A -1 from InternalFirstCell becomes index 0.
    int first = std::max(InternalFirstCell(edge, vertical ? false : true, -1, -1), 0);
    auto nearEdge = [&](int Index) {
        return vertical ? GetCellRect(Index, 0).Top : GetCellRect(0, Index).Left;
    };
    if (EndTest) {
        const int rest =
            vertical ? GetRowsH(FRows - 1) - GetRowsH(first - 1) : GetColsW(FCols - 1) - GetColsW(first - 1);
        // At the end, rows from first to the last that overflow the view mean that snapping back
        // would push the last row out, so the snap moves forward to the next row instead.
        if (rest > extent - edge) ++first;
    }
    // A cell to keep in view: the partly hidden row (column) at the edge goes
    // whole, so snapping back cannot push the cell out at the far side.
    if (KeepVisible >= 0 && first < KeepVisible && nearEdge(first) < edge) ++first;
    // The index is kept within the last row or column.
    first = std::min(first, count - 1);
    // The result may exceed RealRange; scrollGoTo then grows the range to fit it.
    return Pos + nearEdge(first) - edge;
}

bool TCustomKivGrid::ScrollMessage(TWMScroll& Msg) {
    const TScrollBarKind kind = FScrollKind;
    const bool vertical = kind == sbVertical;
    const bool sheet = spreadsheetType(FGridType);
    const int code = Msg.ScrollCode();
    int line = 0, page = 0;
    // Line and page amounts are measured from the neighbouring rows or columns, and only for the
    // four line and page codes.
    if (code >= SB_LINEUP && code <= SB_PAGEDOWN) {
        if (vertical) {
            line = code == SB_LINEUP ? GetUpRowHeight() : GetNextRowHeight();
            page = code == SB_PAGEUP ? GetUp18RowHeight() : GetNext18RowHeight();
        } else {
            line = code == SB_LINEUP ? GetUpColWidth() : GetNextColWidth();
            page = code == SB_PAGEUP ? GetUp18ColWidth() : GetNext18ColWidth();
        }
        if (FGridType == gtInvoice) {
            // Invoice grids fall back to 18 pixels when a measured amount is 0.
            if (line <= 0) line = 18;
            if (page <= 0) page = 18;
        }
    }
    // The thumb rule: forward only while the end is not in view; snapped on
    // spreadsheet grids.
    auto thumbTo = [&](int Target) {
        // A forward move is refused while the end is already in view; a backward move always goes
        // through.
        if (Target > Position(kind) && scrollEndVisible(kind)) return;
        // EndTest is set only when the target is exactly the largest position.
        if (sheet) Target = snapScroll(kind, Target, Target == RealRange(kind));
        scrollGoTo(kind, Target);
    };
    switch (code) {
        case SB_LINEUP:
            // Upward moves clamp at 0 through SetPosition, then CheckScroll snaps spreadsheet
            // grids to a row or column start.
            SetPosition(Position(kind) - line, kind);
            CheckScroll();
            break;
        case SB_LINEDOWN:
            // scrollGoTo may extend the range when the step passes the current end.
            if (!scrollEndVisible(kind)) scrollGoTo(kind, Position(kind) + line);
            break;
        case SB_PAGEUP:
            SetPosition(Position(kind) - page, kind);
            CheckScroll();
            break;
        case SB_PAGEDOWN: {
            if (scrollEndVisible(kind)) break;
            int pos = Position(kind) + page;
            const int largest = RealRange(kind);
            // A page step is clamped to the largest position and snapped only when it was clamped;
            // an unclamped step keeps its raw value.
            if (pos > largest) {
                pos = largest;
                if (sheet) pos = snapScroll(kind, pos, true);
            }
            scrollGoTo(kind, pos);
            break;
        }
        case SB_THUMBPOSITION:
            thumbTo(scrollTrackPos(kind, Msg));
            break;
        case SB_THUMBTRACK:
            if (!sheet) {
                // Returning false skips applyScrollOrigin, so large non-spreadsheet grids apply
                // the origin only when the thumb is released.
                if ((vertical ? FRows : FCols) >= kTrackingLimit) return false;
                SetPosition(scrollTrackPos(kind, Msg), kind);
            } else {
                // Spreadsheet grids follow a live drag only when tracking is switched on for that
                // direction.
                if (!(vertical ? FVertScrollTracking : FHorzScrollTracking)) return false;
                thumbTo(scrollTrackPos(kind, Msg));
            }
            break;
        case SB_TOP:
            SetPosition(0, kind);
            break;
        case SB_BOTTOM: {
            if (scrollEndVisible(kind)) break;
            int pos = RealRange(kind);
            if (sheet) pos = snapScroll(kind, pos, true);
            scrollGoTo(kind, pos);
            break;
        }
        case kReapplyCode:
            // The re-apply treats the current position like a thumb drop, so a change of range or
            // size is snapped like a user's scroll.
            thumbTo(Position(kind));
            break;
        default:
            break;
    }
    // Every code that reaches here, unknown ones included, lets the caller rebuild the origin from
    // the bar.
    return true;
}

// After a line or page up on a spreadsheet grid, the position is moved so that the first scrolling
// row or column starts at the frozen edge. Example: edge 30 and that cell's top at 22 move the
// position back by 8.
void TCustomKivGrid::CheckScroll() {
    if (!spreadsheetType(FGridType) || !HandleAllocated()) return;
    const bool vertical = FScrollKind == sbVertical;
    if ((vertical ? FRows : FCols) <= 0) return;
    int& origin = vertical ? FOriginY : FOriginX;
    const int pos = Position(FScrollKind);
    int moveBy = 0;
    {
        const RestoreInt restore(origin);
        origin = (vertical ? FTopSpace : FLeftSpace) - pos;
        const int edge = vertical ? GetTSpace() : GetLSpace();
        const int first = std::max(InternalFirstCell(edge, !vertical, -1, -1), 0);
        const int start = vertical ? GetCellRect(first, 0).Top : GetCellRect(0, first).Left;
        moveBy = start - edge;
    }
    // Only the bar moves here; WMVScroll or WMHScroll then builds the origin from it through
    // applyScrollOrigin.
    if (moveBy != 0) SetPosition(pos + moveBy, FScrollKind);
}

// ---- Cells into view ----

int TCustomKivGrid::GetLeftFixSpace() const {
    if (FGridType == gtInvoice) return 0;
    // GetColsW is read as a running total up to an index, so this is the left space plus the width
    // of all frozen columns.
    return FLeftSpace + (CheckFixColCount() ? GetColsW(FFixColCount - 1) : 0);
}

int TCustomKivGrid::GetTopFixSpace() const {
    if (FGridType == gtInvoice) return 0;
    return FTopSpace + (CheckFixRowCount() ? GetRowsH(FFixRowCount - 1) : 0);
}

// Each axis scrolls so the cell lies between the frozen space and the client edge; the result
// tells whether either axis scrolled.
bool TCustomKivGrid::ShowCell(int Row, int Col) {
    const bool badRow = ErrorRow(Row), badCol = ErrorCol(Col);
    // With one index bad, index 0 stands in for it when taking the rectangle, and only the other
    // axis is handled.
    if (badRow && badCol) return false;
    if (!HandleAllocated()) return false;
    const TRect r = GetCellRect(badRow ? 0 : Row, badCol ? 0 : Col);
    bool scrolled = false;
    auto showAxis = [&](TScrollBarKind Kind, int Index, int Near, int Far) {
        const bool vertical = Kind == sbVertical;
        const int fixSpace = vertical ? GetTopFixSpace() : GetLeftFixSpace();
        const int extent = vertical ? GetClientHeight() : GetClientWidth();
        int pos = Position(Kind);
        // Example: fixSpace 50 and a cell top of 30 move the position back by 20. A top exactly at
        // the fixed space still sends the re-apply and counts as scrolled.
        if (Near <= fixSpace) {
            pos += Near - fixSpace;
        } else if (Far >= extent) {
            // Example: a bottom of 450 in a height of 400 moves the position forward by 50; the
            // snap then keeps this cell's index in view.
            pos += Far - extent;
            if (spreadsheetType(FGridType)) pos = snapScroll(Kind, pos, pos == RealRange(Kind), Index);
        } else {
            return;
        }
        SetPosition(pos, Kind);
        // The private code rebuilds the origin without taking the focus.
        TWMScroll msg(vertical ? WM_VSCROLL : WM_HSCROLL, kReapplyCode);
        if (vertical)
            WMVScroll(msg);
        else
            WMHScroll(msg);
        scrolled = true;
        TInnerPanel* panel = vertical ? FRowTitlePanel : FColTitlePanel;
        if (panel && panel->HandleAllocated()) {
            panel->Invalidate();
            // Update paints the title panel at once, in step with the body.
            panel->Update();
        }
    };
    // Cells in frozen rows or columns never scroll along that axis.
    if (!badRow && !(CheckFixRowCount() && Row < FFixRowCount)) showAxis(sbVertical, Row, r.Top, r.Bottom);
    if (!badCol && !(CheckFixColCount() && Col < FFixColCount)) showAxis(sbHorizontal, Col, r.Left, r.Right);
    return scrolled;
}

void TCustomKivGrid::SetLeftCol(int Col) {
    // The rectangle is taken in FTopRow; the position moves so that Col's left edge meets the
    // frozen space. Example: position 200, r.Left 350 and a fixed space of 50 give 500.
    if (ErrorRowCol(FTopRow, Col) || !HandleAllocated()) return;
    const TRect r = GetCellRect(FTopRow, Col);
    if (!(CheckFixColCount() && Col < FFixColCount)) RestoreFocus();
    SetPosition(Position(sbHorizontal) + r.Left - GetLeftFixSpace(), sbHorizontal);
    TWMScroll msg(WM_HSCROLL, kReapplyCode);
    WMHScroll(msg);
}

void TCustomKivGrid::SetTopRow(int Row) {
    if (ErrorRowCol(Row, FLeftCol) || !HandleAllocated()) return;
    const TRect r = GetCellRect(Row, FLeftCol);
    if (!(CheckFixRowCount() && Row < FFixRowCount)) RestoreFocus();
    SetPosition(Position(sbVertical) + r.Top - GetTopFixSpace(), sbVertical);
    TWMScroll msg(WM_VSCROLL, kReapplyCode);
    WMVScroll(msg);
}

// ---- Size changes ----

void TCustomKivGrid::Resize() {
    TCustomControl::Resize();
    CalViewRegion();
    // The range is skipped during loading or a layout sizing; the view region is computed first
    // and UpdateScrollRange computes it again at its end.
    if (!FSizingLayout && !(GetComponentState() & csLoading)) UpdateScrollRange();
    UpdateTitlePanelSize();
    Invalidate();
    // An open editor is moved to its cell's new place.
    if (FEditorMode) UpdateEdit();
    UpdateControlPos();
}

}  // namespace kiv
