// The size tip.
#include "editing/HintPanel.h"

#include "model/TextOut.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

// The light edge: the button face's grey, written as the colour value the
// panel has always used.
constexpr TColor kLightEdge = static_cast<TColor>(0xC8D0D4);

}  // namespace

// The panel starts hidden, keeps its own Tahoma font rather than the parent's, and takes no child
// controls.
THintPanel::THintPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    FVisible = false;
    FParentFont = false;
    FFont->SetName(u"Tahoma");
    FControlStyle &= ~csAcceptsControls;
}

void THintPanel::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // As a popup with no parent window it can stand outside the grid; the tool-window style keeps
    // it off the taskbar.
    Params.Style = WS_POPUP;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WndParent = nullptr;
    // CS_SAVEBITS lets the system restore what the panel covered when it hides, instead of asking
    // that window to repaint.
    Params.WindowClass.style |= CS_SAVEBITS;
}

void THintPanel::SetTipText(const WideString& Text) {
    SetText(Text);
    // A 1×1 canvas is enough to measure the text in the panel's font; for example, text 40 wide
    // and 13 high gives a 60×17 panel.
    TImageCanvas measure(1, 1);
    measure.SetFont(GetFont());
    SetBounds(GetLeft(), GetTop(), CanvasTextWidth(&measure, Text) + 20,
              CanvasTextHeight(&measure, Text) + 4);
    if (GetVisible()) Invalidate();
}

void THintPanel::ShowAt(TPoint P, const WideString& Text) {
    if (!Text.empty()) SetTipText(Text);
    // A shown panel keeps its place, and only its text and size change.
    if (GetVisible()) return;
    SetBounds(P.X, P.Y, GetWidth(), GetHeight());
    FVisible = true;
    UpdateShowing();
    // SWP_NOSIZE keeps the size SetTipText set, and SWP_NOACTIVATE leaves the focus with the
    // window being dragged in.
    SetWindowPos(GetHandle(), HWND_TOPMOST, P.X, P.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void THintPanel::Paint() {
    TCanvas* c = GetCanvas();
    const TRect r = GetClientRect();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clInfoBk);
    c->FillRect(r);
    c->GetPen()->SetStyle(psSolid);
    c->GetPen()->SetWidth(1);
    c->GetPen()->SetColor(kLightEdge);
    // LineTo stops short of its end point, so the ends r.Right and r.Left - 1 make each line reach
    // its corner.
    c->MoveTo(r.Left, r.Bottom - 1);
    c->LineTo(r.Left, r.Top);
    c->LineTo(r.Right, r.Top);
    c->GetPen()->SetColor(clBlack);
    c->MoveTo(r.Right - 1, r.Top);
    c->LineTo(r.Right - 1, r.Bottom - 1);
    c->LineTo(r.Left - 1, r.Bottom - 1);
    c->SetFont(GetFont());
    // bsClear draws the text over the filled background without a box of its own.
    c->GetBrush()->SetStyle(bsClear);
    CanvasTextRect(c, r, r.Left + 10, r.Top + 2, GetText());
}

}  // namespace kiv
