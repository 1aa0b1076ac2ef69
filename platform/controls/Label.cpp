// TLabel: settings, fitting the bounds to the text, painting and the
// accelerator that focuses FocusControl.
#include "platform/controls/Label.h"

#include "platform/graphics/Text.h"

namespace kiv {

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    // Default size 65 x 17; ParentColor makes the colour follow the parent's.
    FControlStyle |= csReplicatable;
    FWidth = 65;
    FHeight = 17;
    FParentColor = true;
    FColor = clBtnFace;
}

// Clearing the focus control removes the free notification, so that control keeps no pointer to
// this label.
TLabel::~TLabel() { SetFocusControl(nullptr); }

unsigned TLabel::textFormat() const {
    unsigned f = FAlignment == taRightJustify ? DT_RIGHT : FAlignment == taCenter ? DT_CENTER : DT_LEFT;
    if (FWordWrap) f |= DT_WORDBREAK;
    // Without accelerators "&" is drawn as it is; tabs are always expanded.
    if (!FShowAccelChar) f |= DT_NOPREFIX;
    return f | DT_EXPANDTABS;
}

void TLabel::adjustBounds() {
    if (!FAutoSize) return;
    TImageCanvas measure(1, 1);
    measure.SetFont(GetFont());
    // A zero width lets an unwrapped caption measure its full width; a wrapped one breaks at the
    // current width.
    TRect r = Rect(0, 0, FWordWrap ? FWidth : 0, 0);
    // An empty caption still takes one line.
    const WideString text = FText.empty() || (FShowAccelChar && FText == u"&") ? WideString(u" ") : FText;
    DrawText(&measure, text, r, textFormat() | DT_CALCRECT);
    int left = FLeft;
    const int width = FWordWrap ? FWidth : r.Width();
    // A right-justified label keeps its right edge: left 10, width 65 and a text 40 wide move the
    // left to 35, the right edge staying at 75.
    if (!FWordWrap && FAlignment == taRightJustify) left = FLeft + FWidth - width;
    SetBounds(left, FTop, width, r.Height());
}

void TLabel::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout Value) {
    if (FLayout == Value) return;
    FLayout = Value;
    Invalidate();
}

void TLabel::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    adjustBounds();
}

void TLabel::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    adjustBounds();
    Invalidate();
}

void TLabel::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    if (Value) {
        // Without csOpaque the label does not claim to cover its bounds, so what lies beneath
        // shows through around the text.
        FControlStyle &= ~csOpaque;
    } else {
        FControlStyle |= csOpaque;
    }
    Invalidate();
}

void TLabel::SetShowAccelChar(bool Value) {
    if (FShowAccelChar == Value) return;
    FShowAccelChar = Value;
    adjustBounds();
    Invalidate();
}

void TLabel::SetFocusControl(TWinControl* Value) {
    if (FFocusControl == Value) return;
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    // The free notification lets Notification clear the pointer when the focus control is
    // destroyed.
    if (Value) Value->FreeNotification(this);
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TLabel::Paint() {
    TCanvas* c = GetCanvas();
    const TRect client = GetClientRect();
    c->GetBrush()->SetStyle(bsSolid);
    if (!FTransparent) {
        c->GetBrush()->SetColor(FColor);
        c->FillRect(client);
    }
    c->GetBrush()->SetStyle(bsClear);
    c->SetFont(GetFont());
    const unsigned format = textFormat();
    TRect r = client;
    if (FLayout != tlTop) {
        TRect m = client;
        // Measured on a copy; the spare height moves the text down, as a 30-pixel client and a
        // 16-pixel text give 14 spare, 7 for tlCenter.
        DrawText(c, FText, m, format | DT_CALCRECT);
        const int spare = client.Height() - m.Height();
        r.Top += FLayout == tlBottom ? spare : spare / 2;
    }
    if (!FEnabled) {
        // A disabled label draws a highlight copy one pixel down and right, then the text in the
        // shadow colour over it, for an embossed look.
        TRect lit = Rect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
        c->GetFont()->SetColor(clBtnHighlight);
        DrawText(c, FText, lit, format);
        c->GetFont()->SetColor(clBtnShadow);
    }
    DrawText(c, FText, r, format);
}

void TLabel::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CM_TEXTCHANGED:
        case CM_FONTCHANGED:
            adjustBounds();
            Invalidate();
            break;
        case CM_DIALOGCHAR:
            // Handled (Result 1) only when the caption's accelerator matches and the focus control
            // can take the focus; either way the message does not reach the base handler.
            if (FFocusControl && FShowAccelChar && IsAccel(static_cast<Word>(Message.WParam), FText) &&
                FFocusControl->CanFocus()) {
                FFocusControl->SetFocus();
                Message.Result = 1;
            }
            return;
        default:
            break;
    }
    TGraphicControl::Dispatch(Message);
}

}  // namespace kiv
