// TSplitter: finding the neighbour, dragging and painting.
#include "platform/controls/Splitter.h"

#include <algorithm>

namespace kiv {

// The default is a 3-pixel bar aligned to the left, 100 high, taking its parent's colour.
TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    FAlign = alLeft;
    FWidth = 3;
    FHeight = 100;
    FCursor = crHSplit;
    FParentColor = true;
}

void TSplitter::SetBeveled(bool Value) {
    if (FBeveled == Value) return;
    FBeveled = Value;
    Invalidate();
}

TControl* TSplitter::FindControl() const {
    // Only a splitter that has a parent and is aligned to one side can have a neighbour.
    if (!FParent || FAlign == alNone || FAlign == alClient) return nullptr;
    // The edge of the neighbour that touches the splitter.
    for (int i = 0; i < FParent->GetControlCount(); ++i) {
        TControl* c = FParent->GetControls(i);
        if (c == this || !c->GetVisible() || c->GetAlign() != FAlign) continue;
        const TRect b = c->GetBoundsRect();
        // For an alLeft splitter at FLeft = 120, the neighbour is a visible alLeft control whose
        // Right is 120. For alRight, the neighbour's Left must equal the splitter's right edge.
        // The first match in the parent's control order wins.
        const bool touches =
            (FAlign == alLeft && b.Right == FLeft) || (FAlign == alRight && b.Left == FLeft + FWidth) ||
            (FAlign == alTop && b.Bottom == FTop) || (FAlign == alBottom && b.Top == FTop + FHeight);
        if (touches) return c;
    }
    return nullptr;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FControl = FindControl();
    if (!FControl) return;
    // The start is kept in screen coordinates because the splitter itself moves as its neighbour
    // resizes, so client coordinates would drift during the drag.
    FDownPos = ClientToScreen(TPoint{X, Y});
    FStartSize = FAlign == alLeft || FAlign == alRight ? FControl->GetWidth() : FControl->GetHeight();
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FControl || !FParent) return;
    const TPoint p = ClientToScreen(TPoint{X, Y});
    const bool horizontal = FAlign == alLeft || FAlign == alRight;
    int delta = horizontal ? p.X - FDownPos.X : p.Y - FDownPos.Y;
    // For right and bottom splitters, dragging toward the neighbour's own edge grows it, so the
    // sign flips.
    if (FAlign == alRight || FAlign == alBottom) delta = -delta;
    // Room: the neighbour and the splitter may take all but MinSize of what
    // the neighbour and the unaligned rest hold together.
    const TRect client = FParent->GetClientRect();
    // The other controls aligned on the same axis are counted, the splitter included, while the
    // neighbour is left out.
    int others = 0;
    for (int i = 0; i < FParent->GetControlCount(); ++i) {
        TControl* c = FParent->GetControls(i);
        if (c == FControl || !c->GetVisible()) continue;
        const bool sameAxis = horizontal ? (c->GetAlign() == alLeft || c->GetAlign() == alRight)
                                         : (c->GetAlign() == alTop || c->GetAlign() == alBottom);
        if (sameAxis) others += horizontal ? c->GetWidth() : c->GetHeight();
    }
    const int total = horizontal ? client.Width() : client.Height();
    // Taking the larger with FMinSize keeps the lower bound of std::clamp no greater than the
    // upper one. With a 400-wide client, a 3-pixel splitter and a 100-wide panel, others = 103 and
    // maxSize = 400 - 103 - 30 = 267; a start of 150 dragged 200 to the right clamps to 267.
    const int maxSize = std::max(FMinSize, total - others - FMinSize);
    const int size = std::clamp(FStartSize + delta, FMinSize, maxSize);
    if (horizontal) {
        FControl->SetWidth(size);
    } else {
        FControl->SetHeight(size);
    }
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    // Only a left-button release after a started drag clears FControl and fires OnMoved.
    if (!FControl || Button != mbLeft) return;
    FControl = nullptr;
    if (OnMoved) OnMoved(this);
}

// The face is filled with the splitter's colour. Beveled adds a highlight on the first edge and a
// shadow on the last, across the bar's thin axis.
void TSplitter::Paint() {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(GetClientRect());
    if (!FBeveled) return;
    const bool vertical = FAlign == alLeft || FAlign == alRight;
    c->GetBrush()->SetColor(clBtnHighlight);
    c->FillRect(vertical ? Rect(0, 0, 1, FHeight) : Rect(0, 0, FWidth, 1));
    c->GetBrush()->SetColor(clBtnShadow);
    c->FillRect(vertical ? Rect(FWidth - 1, 0, FWidth, FHeight) : Rect(0, FHeight - 1, FWidth, FHeight));
}

}  // namespace kiv
