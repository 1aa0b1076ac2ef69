// TPanel painting and settings.
#include "platform/controls/Panel.h"

#include <algorithm>

#include "platform/graphics/Text.h"

namespace kiv {

// The caption is shown because of csSetCaption, and csAcceptsControls lets other controls be
// placed inside the panel. The default size is 185 by 41 on the button-face colour.
TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque |
                    csDoubleClicks | csReplicatable;
    FWidth = 185;
    FHeight = 41;
    FColor = clBtnFace;
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // WS_BORDER only takes effect when the window is created, which is why SetBorderStyle
    // recreates the window rather than just repainting.
    if (FBorderStyle == bsSingle) Params.Style |= WS_BORDER;
    // With these class bits cleared, a resize does not force the whole window to be redrawn.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
    if (FBevelOuter == Value) return;
    FBevelOuter = Value;
    // Realign comes before Invalidate because the bevels and border narrow the area left for
    // aligned children.
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
    if (FBevelInner == Value) return;
    FBevelInner = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value) {
    // The bevel is at least one pixel wide, so 0 or a negative value is stored as 1.
    Value = std::max(1, Value);
    if (FBevelWidth == Value) return;
    FBevelWidth = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderWidth(int Value) {
    Value = std::max(0, Value);
    if (FBorderWidth == Value) return;
    FBorderWidth = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Invalidate();
}

namespace {

// A bevel `width` pixels wide inside r: top-left in one colour, bottom-right
// in the other; r shrinks past it.
void frame3D(TCanvas* c, TRect& r, TColor topLeft, TColor bottomRight, int width) {
    for (int i = 0; i < width; ++i) {
        c->GetBrush()->SetColor(topLeft);
        // Each pass paints top and left in one colour, stopping one pixel short of the far
        // corners, then bottom and right in the other colour, then shrinks r by one pixel on every
        // side. With width 2, r therefore loses 2 pixels on each side.
        c->FillRect(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1));
        c->FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1));
        c->GetBrush()->SetColor(bottomRight);
        c->FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
        c->FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom));
        r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
}

void bevel(TCanvas* c, TRect& r, TBevelCut cut, int width, TColor face) {
    switch (cut) {
        case bvRaised:
            frame3D(c, r, clBtnHighlight, clBtnShadow, width);
            break;
        case bvLowered:
            frame3D(c, r, clBtnShadow, clBtnHighlight, width);
            break;
        case bvSpace:
            // bvSpace still uses up width pixels, painted in the face colour, so the inner parts
            // shift inward just as they do for a real bevel.
            frame3D(c, r, face, face, width);
            break;
        case bvNone:
            break;
    }
}

}  // namespace

void TCustomPanel::Paint() {
    TCanvas* c = GetCanvas();
    TRect r = GetClientRect();
    c->GetBrush()->SetStyle(bsSolid);
    // The order is outer bevel, then border in the face colour, then inner bevel, and each step
    // shrinks r. For example, a 185x41 client with a raised outer bevel of width 1 and no border
    // or inner bevel leaves r = (1,1,184,40) to be filled and to hold the text.
    bevel(c, r, FBevelOuter, FBevelWidth, FColor);
    frame3D(c, r, FColor, FColor, FBorderWidth);
    bevel(c, r, FBevelInner, FBevelWidth, FColor);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(r);
    if (FText.empty()) return;
    c->SetFont(GetFont());
    // A clear brush lets the face already filled show behind the glyphs.
    c->GetBrush()->SetStyle(bsClear);
    const unsigned align = FAlignment == taLeftJustify    ? DT_LEFT
                           : FAlignment == taRightJustify ? DT_RIGHT
                                                          : DT_CENTER;
    // DT_VCENTER only works together with DT_SINGLELINE, and DT_NOPREFIX draws '&' literally
    // instead of underlining the next character.
    DrawText(c, FText, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
}

void TCustomPanel::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_TEXTCHANGED) {
        // A caption change only needs a repaint, and this message is handled here without being
        // passed to the base class.
        Invalidate();
        return;
    }
    TCustomControl::Dispatch(Message);
}

}  // namespace kiv
