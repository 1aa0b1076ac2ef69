// TScrollBox and its TControlScrollBar pair: ranges (automatic or set),
// positions, moving the children, the bars' messages and the wheel.
#include "platform/controls/ScrollBox.h"

#include <algorithm>

#include "platform/windows/ScrollBar.h"

namespace kiv {

// ---- TControlScrollBar ----

void TControlScrollBar::SetRange(int Value) {
    // A range that is set explicitly switches off the automatic range for this bar, so
    // UpdateScrollBars keeps it from then on.
    FAutoRange = false;
    FRange = std::max(0, Value);
    FOwner.UpdateScrollBars();
}

void TControlScrollBar::SetPosition(int Value) {
    // The position can reach the range less the client extent. For example, a range of 500 in a
    // 200-pixel client allows up to 300.
    const int limit = std::max(0, FRange - FOwner.clientExtent(*this));
    Value = std::clamp(Value, 0, limit);
    if (Value == FPosition) return;
    // The children move by the opposite of the change: going from 0 to 100 gives a delta of -100,
    // which shifts every child 100 pixels left or up.
    const int delta = FPosition - Value;
    FPosition = Value;
    if (FKind == sbHorizontal) {
        FOwner.ScrollBy(delta, 0);
    } else {
        FOwner.ScrollBy(0, delta);
    }
    if (FOwner.HandleAllocated())
        SetScrollPos(FOwner.GetHandle(), FKind == sbHorizontal ? SB_HORZ : SB_VERT, Value, true);
}

void TControlScrollBar::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    FOwner.UpdateScrollBars();
}

bool TControlScrollBar::IsScrollBarVisible() const {
    // Without a window handle, the bar is reported as not visible.
    return FOwner.HandleAllocated() &&
           kiv::IsScrollBarVisible(FOwner.GetHandle(), FKind == sbHorizontal ? SB_HORZ : SB_VERT);
}

// ---- TScrollBox ----

TScrollBox::TScrollBox(TComponent* AOwner)
    : TCustomControl(AOwner),
      FHorz(std::make_unique<TControlScrollBar>(*this, sbHorizontal)),
      FVert(std::make_unique<TControlScrollBar>(*this, sbVertical)) {
    FControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    FWidth = 185;
    FHeight = 41;
    FColor = clBtnFace;
}

TScrollBox::~TScrollBox() = default;

void TScrollBox::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // A single border is drawn as a sunken client edge. Because it is an extended style set at
    // window creation, SetBorderStyle recreates the window.
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TScrollBox::SetAutoScroll(bool Value) {
    if (FAutoScroll == Value) return;
    FAutoScroll = Value;
    UpdateScrollBars();
}

void TScrollBox::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

int TScrollBox::clientExtent(const TControlScrollBar& Bar) {
    const TRect r = GetClientRect();
    // The horizontal bar is measured against the client width, and the vertical bar against the
    // client height.
    return Bar.FKind == sbHorizontal ? r.Width() : r.Height();
}

void TScrollBox::ScrollBy(int DeltaX, int DeltaY) {
    if (DeltaX == 0 && DeltaY == 0) return;
    // Alignment is held off during the moves, and FScrolling tells ControlBoundsChanged that these
    // moves are not edits, so the ranges are not recomputed once per child.
    DisableAlign();
    FScrolling = true;
    for (int i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControls(i);
        c->SetBounds(c->GetLeft() + DeltaX, c->GetTop() + DeltaY, c->GetWidth(), c->GetHeight());
    }
    FScrolling = false;
    EnableAlign();
    Invalidate();
}

void TScrollBox::ScrollInView(TControl* AControl) {
    if (!AControl || !ContainsControl(AControl)) return;
    const TRect client = GetClientRect();
    TPoint p = AControl->ClientToScreen(TPoint{0, 0});
    // The child's origin goes through screen coordinates to land in this box's client coordinates.
    p = ScreenToClient(p);
    if (p.X < 0) {
        FHorz->SetPosition(FHorz->FPosition + p.X);
    } else if (p.X + AControl->GetWidth() > client.Width()) {
        // The scroll moves the child's far edge into view, but never by more than p.X, so a child
        // wider than the view shows its near edge. For example, in a 200-pixel view, a child at
        // 150 that is 100 wide scrolls by 50, while a child at 50 that is 300 wide scrolls by 50
        // as well.
        FHorz->SetPosition(FHorz->FPosition + std::min(p.X, p.X + AControl->GetWidth() - client.Width()));
    }
    if (p.Y < 0) {
        FVert->SetPosition(FVert->FPosition + p.Y);
    } else if (p.Y + AControl->GetHeight() > client.Height()) {
        FVert->SetPosition(FVert->FPosition + std::min(p.Y, p.Y + AControl->GetHeight() - client.Height()));
    }
}

void TScrollBox::UpdateScrollBars() {
    // While an update is running, a nested call returns at once.
    if (FUpdatingBars) return;
    FUpdatingBars = true;
    // The automatic ranges reach the farthest child edge, in content
    // coordinates (the current position added back).
    if (FAutoScroll) {
        int right = 0, bottom = 0;
        for (int i = 0; i < GetControlCount(); ++i) {
            TControl* c = GetControls(i);
            if (!c->GetVisible()) continue;
            // Children aligned left or to the client do not add to the horizontal range, and
            // children aligned top or to the client do not add to the vertical one.
            if (c->GetAlign() != alLeft && c->GetAlign() != alClient)
                right = std::max(right, c->GetLeft() + c->GetWidth() + FHorz->FPosition);
            if (c->GetAlign() != alTop && c->GetAlign() != alClient)
                bottom = std::max(bottom, c->GetTop() + c->GetHeight() + FVert->FPosition);
        }
        if (FHorz->FAutoRange) FHorz->FRange = right;
        if (FVert->FAutoRange) FVert->FRange = bottom;
    }
    if (HandleAllocated()) {
        // Twice: showing one bar narrows the room for the other.
        for (int pass = 0; pass < 2; ++pass) {
            for (TControlScrollBar* bar : {FHorz.get(), FVert.get()}) {
                SCROLLINFO info;
                info.fMask = SIF_ALL;
                info.nMin = 0;
                const int extent = clientExtent(*bar);
                // A bar is shown only when it is enabled and its range exceeds the view. The page
                // is the view's extent, so the system bar's thumb is sized to it.
                const bool show = bar->FVisible && bar->FRange > extent;
                info.nMax = show ? bar->FRange - 1 : 0;
                info.nPage = show ? static_cast<UINT>(extent) : 0;
                info.nPos = show ? bar->FPosition : 0;
                SetScrollInfo(FHandle, bar->FKind == sbHorizontal ? SB_HORZ : SB_VERT, info, true);
            }
        }
    }
    // The guard is cleared before the positions are corrected, because those corrections scroll
    // the children.
    FUpdatingBars = false;
    // A shorter range pulls the position back.
    for (TControlScrollBar* bar : {FHorz.get(), FVert.get()}) {
        const int extent = clientExtent(*bar);
        if (!bar->FVisible || bar->FRange <= extent) {
            // A hidden bar, or a range that fits the view, returns to 0, which moves the children
            // back to their unscrolled places. Otherwise the current position is clamped to the
            // new limit.
            bar->SetPosition(0);
        } else {
            bar->SetPosition(bar->FPosition);
        }
    }
}

void TScrollBox::ControlBoundsChanged(TControl*) {
    // A child moved by hand may change the automatic ranges; moves made by
    // scrolling or by the alignment are accounted for there.
    if (!FScrolling && FAlignLevel == 0) UpdateScrollBars();
}

void TScrollBox::AlignControls(TControl* AControl, TRect& Rect) {
    TCustomControl::AlignControls(AControl, Rect);
    // Aligning the children can change how far they reach, so the bars are recomputed afterwards.
    UpdateScrollBars();
}

void TScrollBox::scrollMessage(TControlScrollBar& Bar, int Code) {
    const int extent = clientExtent(Bar);
    int pos = Bar.FPosition;
    switch (Code) {
        case SB_LINEUP:
            pos -= Bar.FIncrement;
            break;
        case SB_LINEDOWN:
            pos += Bar.FIncrement;
            break;
        case SB_PAGEUP:
            // One page is the whole client extent along the bar.
            pos -= extent;
            break;
        case SB_PAGEDOWN:
            pos += extent;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO info;
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(FHandle, Bar.FKind == sbHorizontal ? SB_HORZ : SB_VERT, info);
            // The 32-bit track position is read from the system bar instead of the 16-bit value
            // carried in the message.
            pos = info.nTrackPos;
            break;
        }
        case SB_TOP:
            pos = 0;
            break;
        case SB_BOTTOM:
            // The full range is requested here, and SetPosition clamps it down to range less
            // extent.
            pos = Bar.FRange;
            break;
        default:
            // Any other code, such as the end of a scroll, leaves the position alone.
            return;
    }
    Bar.SetPosition(pos);
}

bool TScrollBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    // A notch away from the user scrolls three increments up.
    FVert->SetPosition(FVert->FPosition - WheelDelta * 3 * FVert->FIncrement / WHEEL_DELTA);
    return true;
}

void TScrollBox::Paint() {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(GetClientRect());
}

void TScrollBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_HSCROLL:
        case WM_VSCROLL:
            // A child control's scroll notice (an up-down's) is not the box's own.
            if (Message.LParam != 0) break;
            scrollMessage(Message.Msg == WM_HSCROLL ? *FHorz : *FVert, LOWORD(Message.WParam));
            Message.Result = 0;
            return;
        case WM_PAINT:
            // Children moved since the last paint may have changed the ranges.
            UpdateScrollBars();
            break;
        default:
            break;
    }
    TCustomControl::Dispatch(Message);
}

}  // namespace kiv
