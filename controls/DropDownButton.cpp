// The split tool-bar button and the colour button.  Mouse input decides the
// state (TBtnState), painting draws the state's frames over the pictures; the
// colour button adds the palette round trip: a press on the drop-down part
// shows TfrmColor, whose messages (WM_COLOR...) close it again.
#include "controls/DropDownButton.h"

#include "controls/ColorForm.h"
#include "controls/KivControlResources.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

// A picture drawn at (x, y) with one of its pixels as the transparent colour.
void drawKeyed(TCanvas& canvas, TBitmap& picture, int x, int y, TPoint keyPixel) {
    // The transparent colour is read from the picture itself, so each picture chooses its own key:
    // Paint passes the top-left pixel for the graphic and the bottom-left pixel for the arrow.
    picture.SetTransparentColor(picture.GetPixels(keyPixel.X, keyPixel.Y));
    picture.SetTransparent(true);
    canvas.Draw(x, y, &picture);
}

// The frame of a part: the first pen up the left side and across the top,
// the second along the bottom and up the right side.
void partFrame(TCanvas& canvas, const TRect& r, bool raised) {
    // Raised puts the highlight on the left and top and the shadow on the bottom and right; sunken
    // swaps the two pens. The left side starts at Bottom - 2, so it stops short of the bottom line
    // that the second pen draws at Bottom - 1.
    canvas.GetPen()->SetColor(raised ? clBtnHighlight : clBtnShadow);
    canvas.MoveTo(r.Left, r.Bottom - 2);
    canvas.LineTo(r.Left, r.Top);
    canvas.LineTo(r.Right, r.Top);
    canvas.GetPen()->SetColor(raised ? clBtnShadow : clBtnHighlight);
    canvas.MoveTo(r.Left, r.Bottom - 1);
    canvas.LineTo(r.Right, r.Bottom - 1);
    canvas.LineTo(r.Right, r.Top);
}

}  // namespace

// ---- TDropDownButton ----

TDropDownButton::TDropDownButton(TComponent* AOwner)
    : TCustomControl(AOwner), FGraphic(std::make_unique<TBitmap>()), FDownArrow(LoadControlBitmap("Down")) {
    // At this default size OnDropPart treats X >= 25 as the drop-down part, and Paint lays out the
    // main part over 0..23 and the arrow part over 24..34.
    SetBounds(0, 0, 34, 23);
    SetColor(clBtnFace);
}

TDropDownButton::~TDropDownButton() = default;

void TDropDownButton::SetGraphic(const TBitmap* Value) {
    // A null value empties the picture instead of keeping the old one, and Paint then skips the
    // picture because GetEmpty is true.
    if (Value)
        FGraphic->Assign(Value);
    else
        FGraphic->SetSize(0, 0);
    Invalidate();
}

void TDropDownButton::SetState(TBtnState Value) {
    // Setting the state it already has does nothing, so the repeated enter, leave and mouse events
    // cause no extra repaints.
    if (Value == FState) return;
    FState = Value;
    Invalidate();
}

void TDropDownButton::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    Invalidate();
}

void TDropDownButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // FPressed makes Dispatch ignore mouse enter and leave until the release. FPressPoint keeps
    // the press position for Click, which runs after MouseUp and decides from where the press
    // began.
    FPressed = true;
    FPressPoint = TPoint{X, Y};
    if (OnDropPart(X)) {
        SetState(TBtnState::bsDropDown);
        // OnInitData runs before OnDropMouseDown, so the drop handler sees data that the owner has
        // just prepared.
        if (OnInitData) OnInitData(this);
        if (OnDropMouseDown) OnDropMouseDown(this, Button, Shift, X, Y);
    } else {
        SetState(TBtnState::bsDown);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TDropDownButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FPressed = false;
    // A release outside the client area leaves the button flat, and one inside leaves it raised.
    // For example, a release at X = -3 gives bsNormal.
    const bool inside = X >= 0 && Y >= 0 && X < GetWidth() && Y < GetHeight();
    SetState(inside ? TBtnState::bsFocus : TBtnState::bsNormal);
    // This test uses the release position, while Click uses the press position, so a press and its
    // release can be judged against different parts.
    if (OnDropPart(X) && OnDropMouseUp) OnDropMouseUp(this, Button, Shift, X, Y);
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TDropDownButton::Click() {
    // A press that began on the drop-down part never reaches the base Click, even when the release
    // lands on the main part.
    if (!OnDropPart(FPressPoint.X)) TCustomControl::Click();
}

void TDropDownButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CM_MOUSEENTER:
            // While the button is held, entering or leaving does not change the state, so the
            // pressed frame stays drawn when the mouse is dragged off. MouseUp then sets the final
            // state.
            if (!FPressed) {
                SetState(TBtnState::bsFocus);
                if (OnMouseEnter) OnMouseEnter(this);
            }
            break;
        case CM_MOUSELEAVE:
            if (!FPressed) {
                SetState(TBtnState::bsNormal);
                if (OnMouseLeave) OnMouseLeave(this);
            }
            break;
        default:
            break;
    }
    // The base handler runs for every message, including the two handled above.
    TCustomControl::Dispatch(Message);
}

// The base button draws nothing between the picture and the arrow.
void TDropDownButton::PaintContent(TCanvas&, const TRect&) {}

void TDropDownButton::Paint() {
    TCanvas& canvas = *GetCanvas();
    const int w = GetWidth();
    const int h = GetHeight();
    // The two parts leave a one-pixel gap at w - 11. For w = 34, r1 spans 0..23 and r2 spans
    // 24..34.
    const TRect r1 = Rect(0, 0, w - 11, h);
    const TRect r2 = Rect(w - 10, 0, w, h);
    // A transparent button at rest shows its parent's colour around the
    // pictures (the parent's pixels are not copied in).
    const bool seeThrough = FTransparent && FState == TBtnState::bsNormal && GetParent();
    canvas.GetBrush()->SetStyle(bsSolid);
    // Any state other than bsNormal fills with the button's own colour, so a raised or pressed
    // frame never sits on the parent's colour.
    canvas.GetBrush()->SetColor(seeThrough ? GetParent()->GetColor() : GetColor());
    canvas.FillRect(GetClientRect());
    if (!FGraphic->GetEmpty()) {
        // The picture is centred in the main part minus the bottom margin. With h = 23 and the
        // colour button's margin of 3 the area is 20, so a 16-pixel picture starts at y = 2.
        const int area = r1.Height() - GraphicBottomMargin();
        drawKeyed(canvas, *FGraphic, r1.Left + (r1.Width() - FGraphic->GetWidth()) / 2,
                  r1.Top + (area - FGraphic->GetHeight()) / 2, TPoint{0, 0});
    }
    PaintContent(canvas, r1);
    if (FDownArrow)
        drawKeyed(canvas, *FDownArrow, r2.Left + (r2.Width() - FDownArrow->GetWidth()) / 2,
                  r2.Top + (r2.Height() - FDownArrow->GetHeight()) / 2,
                  TPoint{0, FDownArrow->GetHeight() - 1});
    // r2 ends at the client width, one past the last column; r2Frame pulls that edge in by one so
    // the drop-down frame's right side lands inside the client area.
    const TRect r2Frame = Rect(r2.Left, r2.Top, r2.Right - 1, r2.Bottom);
    // bsFocus raises both parts, bsDown sinks the main part, and bsDropDown sinks the drop-down
    // part. bsNormal draws no frame.
    switch (FState) {
        case TBtnState::bsNormal:
            break;
        case TBtnState::bsFocus:
            partFrame(canvas, r1, true);
            partFrame(canvas, r2Frame, true);
            break;
        case TBtnState::bsDown:
            partFrame(canvas, r1, false);
            partFrame(canvas, r2Frame, true);
            break;
        case TBtnState::bsDropDown:
            partFrame(canvas, r1, true);
            partFrame(canvas, r2Frame, false);
            break;
    }
}

// ---- TColorButton ----

TColorButton::TColorButton(TComponent* AOwner) : TDropDownButton(AOwner) {
    SetTabStop(true);
    // The base's empty picture is replaced only when the brush bitmap loads; if it does not load,
    // Paint draws no picture and only the colour bar shows.
    if (auto brush = LoadControlBitmap("Brush")) FGraphic = std::move(brush);
    // The palette is owned by this button, and its messages come back through this button's
    // Dispatch.
    FColorForm = new TfrmColor(this);
}

TColorButton::~TColorButton() = default;

void TColorButton::SetSelected(TColor Value) {
    // Only a real change repaints and raises OnSetColor. WM_COLORCHOSEN writes FSelected directly
    // and raises the event itself.
    if (Value == FSelected) return;
    FSelected = Value;
    Invalidate();
    if (OnSetColor) OnSetColor(this);
}

void TColorButton::SetDefaultColor(TColor Value) {
    if (Value == FDefaultColor) return;
    FDefaultColor = Value;
    Invalidate();
}

// The bar takes the main part's bottom; the brush is centred above it.
int TColorButton::GraphicBottomMargin() const { return 3; }

void TColorButton::PaintContent(TCanvas& Canvas, const TRect& R1) {
    Canvas.GetBrush()->SetColor(FSelected);
    Canvas.FillRect(Rect(R1.Left + 3, R1.Bottom - 6, R1.Right - 3, R1.Bottom - 3));
}

void TColorButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TDropDownButton::MouseDown(Button, Shift, X, Y);
    if (FDroppedDown) {
        // Returning here stops a press made while the palette is open from placing and showing it
        // again; MouseUp sees the tag and hides the palette.
        FColorForm->SetTag(1);  // this press closes the palette at its release
        return;
    }
    if (!OnDropPart(X)) return;
    // The palette's right edge lines up with the button's right edge, 2 pixels below it. For
    // example, a 34-wide button and a 200-wide palette put its left edge at client X -166.
    const TPoint at = ClientToScreen(TPoint{GetWidth() - FColorForm->GetWidth(), GetHeight() + 2});
    FColorForm->SetBounds(at.X, at.Y, FColorForm->GetWidth(), FColorForm->GetHeight());
    // The default button's picture: its border kept, the inside filled with
    // the default colour.
    TBitmap picture;
    // The default button's current glyph is copied, and everything except a 2-pixel border is
    // painted over. A 20 x 14 glyph gets the rectangle (2, 2)-(18, 12) filled.
    picture.Assign(FColorForm->btnDefault->GetGlyph());
    picture.Canvas()->GetBrush()->SetColor(FDefaultColor);
    picture.Canvas()->FillRect(Rect(2, 2, picture.GetWidth() - 2, picture.GetHeight() - 2));
    FColorForm->btnDefault->SetGlyph(&picture);
    // The palette is shown without being modal, so this control goes on dispatching while it is
    // open. The palette's WM_COLOR... messages are what clear FDroppedDown.
    FColorForm->Show();
    FDroppedDown = true;
}

void TColorButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The tag is 1 only when the press came while the palette was open; that press closes it here,
    // at the release. ProcessMessages lets the windows underneath repaint before the state is
    // updated.
    if (FDroppedDown && FColorForm->GetTag() == 1) {
        FColorForm->SetTag(0);
        FColorForm->Hide();
        FDroppedDown = false;
        Application->ProcessMessages();
    }
    // While the palette stays open, the base MouseUp is skipped, so the state stays bsDropDown and
    // OnDropMouseUp is not raised.
    if (!FDroppedDown) TDropDownButton::MouseUp(Button, Shift, X, Y);
}

void TColorButton::Click() {
    TDropDownButton::Click();
    // Only a click on the main part re-applies the colour: OnInitData first, then OnSetColor with
    // the unchanged FSelected.
    if (OnDropPart(FPressPoint.X)) return;
    if (OnInitData) OnInitData(this);
    if (OnSetColor) OnSetColor(this);
}

void TColorButton::closePalette() {
    FDroppedDown = false;
    FColorForm->Hide();
    // FPressed is still set while pending messages run, so any mouse enter or leave they bring
    // does not change the state before the caller sets it.
    Application->ProcessMessages();
    FPressed = false;
}

void TColorButton::Dispatch(TMessage& Message) {
    // Only WM_COLORDEACTIVE checks the sender. The chosen and cancel messages are accepted from
    // anyone.
    const bool fromPalette = Message.WParam == reinterpret_cast<WPARAM>(FColorForm);
    switch (Message.Msg) {
        case WM_COLORCHOSEN:
            // The colour is taken even when the palette is not open. OnSetColor is raised only
            // when this message closes the palette.
            FSelected = static_cast<TColor>(Message.LParam);
            Invalidate();
            if (FDroppedDown) {
                closePalette();
                SetState(TBtnState::bsNormal);
                if (OnSetColor) OnSetColor(this);
            }
            return;
        case WM_COLORCANCEL:
            if (FDroppedDown) {
                closePalette();
                // A cancel leaves the button raised, but a choice leaves it flat.
                SetState(TBtnState::bsFocus);
            }
            return;
        case WM_COLORDEACTIVE:
            if (FDroppedDown && fromPalette) {
                // A press on the button itself closes the palette at its release.
                TPoint cursor;
                GetCursorPos(cursor);
                const TPoint p = ScreenToClient(cursor);
                const bool overButton = p.X >= 0 && p.Y >= 0 && p.X < GetWidth() && p.Y < GetHeight();
                // When the cursor is over the button, the palette is left open. The press in
                // progress then sets the tag in MouseDown, and MouseUp closes the palette, so the
                // press does not reopen it.
                if (!overButton) closePalette();
            }
            // The state is reset even when the message came from another sender or the palette was
            // already closed.
            SetState(TBtnState::bsNormal);
            return;
        default:
            break;
    }
    // Only messages other than the three palette messages reach the base, so mouse enter and leave
    // still go through TDropDownButton.
    TDropDownButton::Dispatch(Message);
}

}  // namespace kiv
