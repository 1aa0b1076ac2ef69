// TSpeedButton: settings, the press (held, released inside or outside),
// group exclusivity, the look under the mouse, and painting of frame, glyph
// and caption.
#include "platform/controls/Buttons.h"

#include <algorithm>

#include "platform/graphics/DrawParts.h"
#include "platform/graphics/Text.h"

namespace kiv {

// The button owns its glyph bitmap, and the bitmap's OnChange repaints the button, so a change
// made through GetGlyph() shows at once. The default face is 23 by 22 pixels and follows the
// parent's font.
TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    // Clicks come from MouseUp, which knows about groups and held presses.
    FControlStyle = csCaptureMouse | csDoubleClicks;
    FWidth = 23;
    FHeight = 22;
    FParentFont = true;
    FGlyph->OnChange = [this](TObject*) { Invalidate(); };
}

// The callback is cleared here, before the member bitmap is destroyed, so nothing the bitmap does
// from now on can reach this button.
TSpeedButton::~TSpeedButton() { FGlyph->OnChange = nullptr; }

void TSpeedButton::SetGlyph(const TBitmap* Value) {
    FGlyph->Assign(Value);
    // A strip whose width is a multiple of its height holds that many images.
    if (FGlyph->GetHeight() > 0 && FGlyph->GetWidth() % FGlyph->GetHeight() == 0) {
        const int n = FGlyph->GetWidth() / FGlyph->GetHeight();
        if (n >= 1 && n <= 4) FNumGlyphs = n;
    }
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int Value) {
    // A value outside 1..4, or the one already set, is ignored and causes no repaint.
    if (Value < 1 || Value > 4 || Value == FNumGlyphs) return;
    FNumGlyphs = Value;
    Invalidate();
}

void TSpeedButton::SetFlat(bool Value) {
    if (FFlat == Value) return;
    FFlat = Value;
    Invalidate();
}

// Joining a group makes the group's other buttons take this button's AllowAllUp. If this button is
// down, they are raised.
void TSpeedButton::SetGroupIndex(int Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    updateExclusive();
}

// A button outside any group is never down. When the button is already down and AllowAllUp is off,
// raising it is refused, so only another button going down can replace it. For example, in group 1
// with A down, B.SetDown(true) puts B down and updateExclusive raises A.
void TSpeedButton::SetDown(bool Value) {
    if (FGroupIndex == 0) Value = false;
    if (Value == FDown) return;
    if (FDown && !FAllowAllUp) return;
    FDown = Value;
    FState = Value ? bsExclusive : bsUp;
    Invalidate();
    if (Value) updateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
    if (FAllowAllUp == Value) return;
    FAllowAllUp = Value;
    updateExclusive();
}

// The other buttons of the group follow: one down at most, one AllowAllUp.
void TSpeedButton::updateExclusive() {
    // Only siblings under the same parent and with the same nonzero GroupIndex take part.
    if (FGroupIndex == 0 || !FParent) return;
    for (int i = 0; i < FParent->GetControlCount(); ++i) {
        auto* b = dynamic_cast<TSpeedButton*>(FParent->GetControls(i));
        if (!b || b == this || b->FGroupIndex != FGroupIndex) continue;
        // This keeps at most one button of the group down. The raised sibling's state is set
        // directly, which bypasses its SetDown and the AllowAllUp refusal.
        if (FDown && b->FDown) {
            b->FDown = false;
            b->FState = bsUp;
            b->Invalidate();
        }
        // Every member ends up with the same AllowAllUp, so a later click on any of them follows
        // the same rule.
        b->FAllowAllUp = FAllowAllUp;
    }
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
    if (FLayout == Value) return;
    FLayout = Value;
    Invalidate();
}

void TSpeedButton::SetMargin(int Value) {
    if (FMargin == Value || Value < -1) return;
    FMargin = Value;
    Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
    if (FSpacing == Value) return;
    FSpacing = Value;
    Invalidate();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

// Only an enabled left press is tracked. A button that is already down keeps its bsExclusive look
// and is not redrawn as pressed. FDragging marks the press for MouseMove and MouseUp.
void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !FEnabled) return;
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    const bool inside = GetClientRect().Contains(TPoint{X, Y});
    // While the button is held, the pointer inside draws it pressed. Outside, it takes the look it
    // would have on release: bsExclusive if Down, bsUp otherwise.
    const TButtonState held = inside ? bsDown : (FDown ? bsExclusive : bsUp);
    if (held != FState) {
        FState = held;
        Invalidate();
    }
}

// A release outside never clicks and only restores the look. Inside, an ungrouped button just
// springs up. A grouped one toggles through SetDown, which keeps the down button of a group
// without AllowAllUp down, yet OnClick still fires.
void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging || Button != mbLeft) return;
    FDragging = false;
    const bool doClick = GetClientRect().Contains(TPoint{X, Y});
    if (FGroupIndex == 0) {
        FState = bsUp;
        Invalidate();
    } else if (doClick) {
        SetDown(!FDown);
        FState = FDown ? bsExclusive : bsUp;
        Invalidate();
    } else {
        FState = FDown ? bsExclusive : bsUp;
        Invalidate();
    }
    if (doClick) Click();
}

void TSpeedButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE:
            // Only the flat look depends on the mouse, so only a flat button repaints when the
            // mouse enters or leaves.
            FMouseInControl = Message.Msg == CM_MOUSEENTER;
            if (FFlat) Invalidate();
            break;
        case CM_TEXTCHANGED:
            Invalidate();
            break;
        case CM_DIALOGCHAR:
            // A matching accelerator on an enabled, showing button clicks it, and Result 1 tells
            // the sender the key was taken. The message returns without the base handling in every
            // case.
            if (IsAccel(static_cast<Word>(Message.WParam), FText) && FEnabled && IsShowing()) {
                Click();
                Message.Result = 1;
            }
            return;
        case CM_ENABLEDCHANGED:
            // A disabled button gets bsDisabled. Re-enabling picks bsExclusive or bsUp from Down.
            FState = !FEnabled ? bsDisabled : FDown ? bsExclusive : bsUp;
            break;
        default:
            break;
    }
    TGraphicControl::Dispatch(Message);
}

// The layout works along one axis and centres on the other. Take horizontal, width 40, glyph 16,
// caption 12, spacing 4 and margin -1. The margin is (40-16-4-12)/2=4, the glyph sits at 4 and the
// caption at 24. With blGlyphRight the glyph sits at 40-4-16=20 and the caption at 20-4-12=4.
void TSpeedButton::layout(const TRect& client, TSize glyph, TSize text, TPoint& glyphPos,
                          TRect& textRect) const {
    const bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    const int extent = horizontal ? client.Width() : client.Height();
    const int glyphLen = horizontal ? glyph.cx : glyph.cy;
    const int textLen = horizontal ? text.cx : text.cy;
    // The spacing counts only when both glyph and caption are present, so a lone glyph or a lone
    // caption is centred exactly.
    const int spacing = glyphLen > 0 && textLen > 0 ? FSpacing : 0;
    int margin = FMargin;
    if (margin < 0) margin = (extent - glyphLen - spacing - textLen) / 2;
    // Glyph first (left or top) or last (right or bottom), the caption beside it.
    int glyphAt = margin, textAt = margin + glyphLen + spacing;
    if (FLayout == blGlyphRight || FLayout == blGlyphBottom) {
        glyphAt = extent - margin - glyphLen;
        textAt = glyphAt - spacing - textLen;
    }
    if (horizontal) {
        glyphPos = TPoint{client.Left + glyphAt, client.Top + (client.Height() - glyph.cy) / 2};
        textRect =
            Bounds(client.Left + textAt, client.Top + (client.Height() - text.cy) / 2, text.cx, text.cy);
    } else {
        glyphPos = TPoint{client.Left + (client.Width() - glyph.cx) / 2, client.Top + glyphAt};
        textRect =
            Bounds(client.Left + (client.Width() - text.cx) / 2, client.Top + textAt, text.cx, text.cy);
    }
}

void TSpeedButton::Paint() {
    TCanvas* c = GetCanvas();
    TRect r = GetClientRect();
    // The frame is sunken both while the button is held (bsDown) and while it stays Down
    // (bsExclusive).
    const bool sunken = FState == bsDown || FState == bsExclusive;
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clBtnFace);
    if (FFlat) {
        c->FillRect(r);
        if (sunken) {
            DrawEdge(c, r, BDR_SUNKENOUTER, BF_RECT);
        } else if (FMouseInControl && FEnabled) {
            DrawEdge(c, r, BDR_RAISEDINNER, BF_RECT);
        }
    } else {
        TRect face = r;
        DrawFrameControl(c, face, DFC_BUTTON, DFCS_BUTTONPUSH | (sunken ? DFCS_PUSHED : 0));
    }
    // The content is inset 2 pixels for the frame and moves one pixel right and down while sunken,
    // so it looks pressed in.
    const int shift = sunken ? 1 : 0;
    r = Rect(r.Left + 2 + shift, r.Top + 2 + shift, r.Right - 2 + shift, r.Bottom - 2 + shift);
    // Which image of the strip: up, disabled, pressed, down.
    TSize glyph{0, 0};
    int index = 0;
    if (!FGlyph->GetEmpty()) {
        glyph = TSize{FGlyph->GetWidth() / FNumGlyphs, FGlyph->GetHeight()};
        // The wanted image is 1 when disabled, 2 when held, 3 when down and 0 otherwise. An image
        // the strip lacks falls back to 0, so with NumGlyphs 2 a down button shows image 0.
        const int wanted = !FEnabled ? 1 : FState == bsDown ? 2 : FState == bsExclusive ? 3 : 0;
        index = wanted < FNumGlyphs ? wanted : 0;
    }
    c->SetFont(GetFont());
    TSize text{0, 0};
    if (!FText.empty()) {
        TRect m = Rect(0, 0, 0, 0);
        DrawText(c, FText, m, DT_CALCRECT | DT_SINGLELINE);
        text = TSize{m.Width(), m.Height()};
    }
    TPoint glyphPos;
    TRect textRect;
    layout(r, glyph, text, glyphPos, textRect);
    if (glyph.cx > 0) {
        // One image of the strip is copied into a bitmap of its own, which is then drawn with the
        // strip's transparent colour.
        TBitmap part(glyph.cx, glyph.cy);
        part.Canvas()->CopyRect(Rect(0, 0, glyph.cx, glyph.cy), FGlyph->Canvas(),
                                Bounds(index * glyph.cx, 0, glyph.cx, glyph.cy));
        part.SetTransparent(true);
        part.SetTransparentColor(FGlyph->GetTransparentColor());
        part.Draw(*c, Bounds(glyphPos.X, glyphPos.Y, glyph.cx, glyph.cy));
    }
    if (!FText.empty()) {
        c->GetBrush()->SetStyle(bsClear);
        // A clear brush lets the face show behind the caption. A disabled caption turns grey.
        if (!FEnabled) c->GetFont()->SetColor(clGrayText);
        DrawText(c, FText, textRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
}

}  // namespace kiv
