// TScrollBar (see ScrollBarControl.h).
#include "platform/controls/ScrollBarControl.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/graphics/DrawParts.h"
#include "platform/windows/Input.h"

namespace kiv {

namespace {

// The smallest thumb, and the track colour the window's own bars use.
constexpr int MinThumb = 8;
// This colour fills the whole client area under the arrows and the thumb.
constexpr TColor TrackColor = RGB(236, 233, 216);

}  // namespace

TScrollBar::TScrollBar(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = csCaptureMouse | csOpaque;
    FWidth = 121;
    FHeight = 17;
    FColor = clBtnFace;
    // The bar joins the tab order so that it can receive the arrow and page keys.
    FTabStop = true;
}

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (Value == FKind) return;
    FKind = Value;
    // Width and height are passed swapped, which turns a 121x17 horizontal bar into a 17x121
    // vertical one.
    SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    Invalidate();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    if (AMax < AMin) throw EInvalidOperation("Scroll bar property out of range");
    const bool rangeChanged = AMin != FMin || AMax != FMax;
    FMin = AMin;
    FMax = AMax;
    // PageSize is cut down to the new span (Max - Min + 1) before the position is clamped, so that
    // MaxPosition is computed from a page that fits.
    if (FPageSize > FMax - FMin + 1) FPageSize = FMax - FMin + 1;
    const int position = std::clamp(APosition, FMin, MaxPosition());
    const bool moved = position != FPosition;
    FPosition = position;
    if (rangeChanged || moved) Invalidate();
    // OnChange fires after the repaint is queued, and only when the position actually moved; a
    // change of range alone does not fire it.
    if (moved && OnChange) OnChange(this);
}

void TScrollBar::SetPageSize(int Value) {
    if (Value == FPageSize) return;
    if (Value < 0 || Value > FMax - FMin + 1) throw EInvalidOperation("Scroll bar property out of range");
    FPageSize = Value;
    // Reapplying the same values re-clamps the position, because a larger page lowers MaxPosition.
    SetParams(FPosition, FMin, FMax);
    Invalidate();
}

// For example, Min 0, Max 100 and PageSize 10 give 91, so a full page still fits at the end. With
// no page the result is Max.
int TScrollBar::MaxPosition() const { return std::max(FMin, FMax - std::max(FPageSize - 1, 0)); }

// ---- Geometry ----

int TScrollBar::length() const { return vertical() ? GetClientHeight() : GetClientWidth(); }
int TScrollBar::thickness() const { return vertical() ? GetClientWidth() : GetClientHeight(); }
// Each arrow is square at the bar's thickness, but it takes at most half the length, so on a short
// bar the two arrows share the length evenly.
int TScrollBar::arrowLength() const { return std::max(0, std::min(thickness(), length() / 2)); }

void TScrollBar::thumbSpan(int& Start, int& Length) const {
    Start = Length = 0;
    const int track = length() - 2 * arrowLength();
    if (!FEnabled || MaxPosition() <= FMin || track <= 0) return;
    int thumb = thickness();
    if (FPageSize > 0)
        thumb = std::max(MinThumb, static_cast<int>(static_cast<Int64>(track) * FPageSize /
                                                    (static_cast<Int64>(FMax) - FMin + 1)));
    // When the thumb cannot fit in the track, no thumb is shown at all.
    if (thumb > track) return;
    const Int64 travel = track - thumb;
    // Start is in client coordinates, just past the first arrow. For example, a 121x17 bar has
    // arrows of 17 and a track of 87. With page 10 on 0..100 the thumb is max(8, 870/101) = 8, the
    // travel is 79, and at Position 45 the start is 17 + 79*45/91 = 56.
    Start = arrowLength() + static_cast<int>(travel * (FPosition - FMin) / (MaxPosition() - FMin));
    Length = thumb;
}

TRect TScrollBar::LineUpRect() const {
    const int a = arrowLength();
    return vertical() ? TRect{0, 0, thickness(), a} : TRect{0, 0, a, thickness()};
}

TRect TScrollBar::LineDownRect() const {
    const int a = arrowLength(), l = length();
    return vertical() ? TRect{0, l - a, thickness(), l} : TRect{l - a, 0, l, thickness()};
}

TRect TScrollBar::ThumbRect() const {
    int start = 0, size = 0;
    thumbSpan(start, size);
    if (size == 0) return TRect{};
    return vertical() ? TRect{0, start, thickness(), start + size}
                      : TRect{start, 0, start + size, thickness()};
}

// ---- Painting ----

void TScrollBar::Paint() {
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(TrackColor);
    canvas->FillRect(GetClientRect());
    // The arrows are drawn grey when the bar is disabled or when there is no room to move.
    const unsigned inactive = FEnabled && MaxPosition() > FMin ? 0 : DFCS_INACTIVE;
    TRect up = LineUpRect(), down = LineDownRect();
    DrawFrameControl(canvas, up, DFC_SCROLL, (vertical() ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
    DrawFrameControl(canvas, down, DFC_SCROLL, (vertical() ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
    TRect thumb = ThumbRect();
    if (!thumb.IsEmpty()) DrawEdge(canvas, thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

// ---- Input ----

void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
    if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::scrollTo(TScrollCode Code, int Position) {
    int position = std::clamp(Position, FMin, MaxPosition());
    Scroll(Code, position);
    // OnScroll may rewrite the position, and SetPosition clamps its answer again through
    // SetParams.
    SetPosition(position);
}

void TScrollBar::scrollBy(TScrollCode Code, int Delta) {
    scrollTo(Code,
             static_cast<int>(std::clamp<Int64>(static_cast<Int64>(FPosition) + Delta, FMin, MaxPosition())));
}

void TScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // A disabled bar, or one whose range leaves nowhere to move, ignores clicks.
    if (Button != TMouseButton::mbLeft || !FEnabled || MaxPosition() <= FMin) return;
    if (GetTabStop() && CanFocus()) SetFocus();
    const TPoint p{X, Y};
    const int along = vertical() ? Y : X;
    int start = 0, size = 0;
    thumbSpan(start, size);
    if (LineUpRect().Contains(p)) {
        scrollBy(scLineUp, -FSmallChange);
    } else if (LineDownRect().Contains(p)) {
        scrollBy(scLineDown, FSmallChange);
    } else if (size > 0 && along >= start && along < start + size) {
        FTracking = true;
        // The grab offset keeps the point that was pressed under the mouse while it moves.
        FGrab = along - start;
    } else if (size > 0 && along < start) {
        // A click in the track before the thumb pages up, and a click after it pages down.
        scrollBy(scPageUp, -FLargeChange);
    } else if (size > 0) {
        scrollBy(scPageDown, FLargeChange);
    }
}

void TScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (!FTracking) return;
    int start = 0, size = 0;
    thumbSpan(start, size);
    const int travel = length() - 2 * arrowLength() - size;
    if (size == 0 || travel <= 0) return;
    // The thumb's start is recovered from the mouse, less the grab offset and the first arrow, and
    // limited to the travel.
    const int offset = std::clamp((vertical() ? Y : X) - FGrab - arrowLength(), 0, travel);
    const Int64 span = static_cast<Int64>(MaxPosition()) - FMin;
    // Rounded to the nearest position, so the thumb stays under the mouse.
    scrollTo(scTrack, FMin + static_cast<int>((offset * span + travel / 2) / travel));
}

void TScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft) return;
    if (FTracking) {
        FTracking = false;
        // When a drag ends, the resting position is reported once more, this time as scPosition.
        scrollTo(scPosition, FPosition);
    }
    if (FEnabled) {
        int position = FPosition;
        // The end of every left-button press is reported, but any change OnScroll makes to the
        // position passed here is not applied.
        Scroll(scEndScroll, position);
    }
}

void TScrollBar::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (!FEnabled) return;
    switch (Key) {
        case VK_UP:
        case VK_LEFT:
            scrollBy(scLineUp, -FSmallChange);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            scrollBy(scLineDown, FSmallChange);
            break;
        case VK_PRIOR:
            scrollBy(scPageUp, -FLargeChange);
            break;
        case VK_NEXT:
            scrollBy(scPageDown, FLargeChange);
            break;
        case VK_HOME:
            scrollTo(scTop, FMin);
            break;
        case VK_END:
            scrollTo(scBottom, MaxPosition());
            break;
        default:
            return;
    }
    // A key that moved the bar is cleared so that it is not handled again; other keys return above
    // and are left untouched.
    Key = 0;
}

void TScrollBar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_GETDLGCODE:
            // The bar asks for the arrow keys so that dialog navigation does not take them away
            // from KeyDown.
            Message.Result = DLGC_WANTARROWS;
            return;
        case WM_ERASEBKGND:
            // Paint fills the whole client area, so the background is not erased first.
            Message.Result = 1;
            return;
        case CM_ENABLEDCHANGED:
            // Disabling the bar in the middle of a drag ends the drag.
            if (!FEnabled) FTracking = false;
            TCustomControl::Dispatch(Message);
            Invalidate();
            return;
        default:
            TCustomControl::Dispatch(Message);
            return;
    }
}

}  // namespace kiv
