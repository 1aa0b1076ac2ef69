// The tip window.
#include "platform/controls/HintWindow.h"

#include "platform/graphics/Text.h"

namespace kiv {

// Starts hidden, in the tip colours, and takes no child controls.
THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    FVisible = false;
    FColor = clInfoBk;
    FParentFont = false;
    FFont->SetColor(clInfoText);
    FControlStyle &= ~csAcceptsControls;
}

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // A bordered popup with no owner; the tool-window style keeps it off the taskbar and TOPMOST
    // keeps it above other windows.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WndParent = nullptr;
    Params.WindowClass.style |= CS_SAVEBITS;
}

void THintWindow::ActivateHint(const TRect& Rect, const WideString& AHint) {
    SetText(AHint);
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    // Showing is switched on once; later calls only retext, move and repaint the tip.
    if (!FVisible) {
        FVisible = true;
        UpdateShowing();
    }
    // Raised to the top on every call, without activation, so the focus stays where it was.
    SetWindowPos(GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

void THintWindow::ReleaseHandle() {
    // Cleared first so the tip stays hidden until the next ActivateHint.
    FVisible = false;
    DestroyHandle();
}

TRect THintWindow::CalcHintRect(int MaxWidth, const WideString& AHint) {
    TImageCanvas measure(1, 1);
    measure.SetFont(GetFont());
    TRect r = Rect(0, 0, MaxWidth, 0);
    DrawText(&measure, AHint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // The extra 6 x 4 covers Paint's 2-pixel side and 1-pixel top and bottom insets, plus 2 pixels
    // more each way.
    return Rect(0, 0, r.Right + 6, r.Bottom + 4);
}

void THintWindow::Paint() {
    TCanvas* c = GetCanvas();
    TRect r = GetClientRect();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(r);
    c->SetFont(GetFont());
    c->GetBrush()->SetStyle(bsClear);
    r = Rect(r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1);
    // The same wrapping flags as CalcHintRect, so the text breaks where it was measured.
    DrawText(c, FText, r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

}  // namespace kiv
