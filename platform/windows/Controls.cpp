// TControl, TWinControl, TCustomControl and TGraphicControl.
//
// Order of the file: the window procedure that joins windows to controls;
// TControl (messages, geometry, appearance, mouse); TWinControl (handle life,
// showing, children and alignment, focus and keys, painting, its message
// table); TCustomControl and TGraphicControl.
#include "platform/windows/Controls.h"

#include <algorithm>
#include <optional>

#include "platform/controls/MenuWindow.h"
#include "platform/controls/Menus.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Regions.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WindowsInternal.h"

namespace kiv {

namespace {

// Each window carries its control's pointer under this property name. MainWndProc and CreateHandle
// set it, FindControl reads it, and WMNCDestroy removes it, so a window that has been torn down no
// longer leads back to its control.
const char16_t* const kControlProp = u"KivControl";
// The control whose window is being made: its first messages arrive before
// CreateWindowEx has answered the handle.
thread_local TWinControl* gCreating = nullptr;
// A windowless control that holds the mouse (its parent's window has the capture).
TControl* gCaptureControl = nullptr;
// The control the pointer was last over (CM_MOUSEENTER / CM_MOUSELEAVE).
TControl* gMouseControl = nullptr;

// Any message other than a right or middle button message answers mbLeft. WMMouseButton relies on
// Dispatch sending it only the nine button messages.
TMouseButton buttonOf(UINT msg) {
    switch (msg) {
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            return mbRight;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            return mbMiddle;
        default:
            return mbLeft;
    }
}

}  // namespace

// ---- Window procedure ----

TWinControl* TWinControl::FindControl(HWND Handle) {
    // A stale or null handle answers nullptr rather than reading a property of a window that no
    // longer exists; ReflectToControl relies on this when no window is named.
    if (!IsWindow(Handle)) return nullptr;
    return static_cast<TWinControl*>(GetProp(Handle, kControlProp));
}

// This is the procedure of every control window class (CreateWnd registers it). Messages sent
// while CreateWindowEx is still running find no property yet, so the first one is claimed by
// gCreating, which is cleared at once so a later unrelated window cannot take the same control.
LRESULT TWinControl::MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWinControl* control = FindControl(hwnd);
    if (!control && gCreating) {
        control = gCreating;
        gCreating = nullptr;
        control->FHandle = hwnd;
        SetProp(hwnd, kControlProp, control);
    }
    // Messages for windows with no control go to the default procedure. This covers windows whose
    // property WMNCDestroy has already removed.
    if (!control) return DefWindowProc(hwnd, msg, wParam, lParam);
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    // A silent abort (EAbort) ends the handling of this one message and goes
    // no further; every other exception reaches the caller.
    try {
        // WindowProc can be replaced to intercept every message of the control; when it is empty,
        // the virtual WndProc handles the message directly.
        if (control->WindowProc) {
            control->WindowProc(m);
        } else {
            control->WndProc(m);
        }
    } catch (const EAbort&) {
        // Swallowed: the abort was meant to stop only this message.
    }
    // After an EAbort, the answer is whatever the handler had stored in m.Result before aborting.
    return m.Result;
}

// ---- TControl ----

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
    // Font changes go through fontChanged, which drops ParentFont unless the change is the
    // parent's font being copied in.
    FFont->OnChange = [this](TObject* s) { fontChanged(s); };
    // Perform and MainWndProc both go through WindowProc, so it starts as the control's own
    // WndProc.
    WindowProc = [this](TMessage& m) { WndProc(m); };
}

// Emptying WindowProc first means any Perform on this control during teardown reaches WndProc, not
// a replaced handler whose owner may already be gone.
TControl::~TControl() {
    WindowProc = nullptr;
    // The module's mouse markers must not keep pointing at a freed control; later capture routing
    // and UpdateMouseControl would dereference them.
    if (gCaptureControl == this) gCaptureControl = nullptr;
    if (gMouseControl == this) gMouseControl = nullptr;
    // The form's active control is cleared here too, in case this control is destroyed without
    // passing through removeControl's check.
    if (TCustomForm* form = GetParentForm(this); form && form->FActiveControl == this)
        form->FActiveControl = nullptr;
    if (FParent) FParent->removeControl(this);
    FParent = nullptr;
}

// Perform delivers a message synchronously with no window involved, so it works for windowless
// controls and for windowed ones whose handle is not yet made. Its answer is whatever the handler
// left in Result.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    if (WindowProc) {
        WindowProc(m);
    } else {
        WndProc(m);
    }
    return m.Result;
}

// Subtracting the left button's double-click-to-down distance relies on each button's double-click
// message sitting the same distance above its down message. For example, WM_RBUTTONDBLCLK becomes
// WM_RBUTTONDOWN.
void TControl::WndProc(TMessage& Message) {
    // Without csDoubleClicks a second press is an ordinary press.
    if (!(FControlStyle & csDoubleClicks) &&
        (Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK ||
         Message.Msg == WM_MBUTTONDBLCLK)) {
        Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    Dispatch(Message);
}

// TControl's message table. Anything not listed falls to DefaultHandler, which answers 0 here and
// calls the window's default procedure in TWinControl.
void TControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            WMMouseButton(Message);
            break;
        case WM_MOUSEMOVE:
            DispatchAs<TWMMouse>(Message, [this](TWMMouse& m) { WMMouseMove(m); });
            break;
        case WM_CONTEXTMENU: {
            // (-1, -1) comes from the keyboard: the menu opens at the control's corner.
            TPoint p = LParamToPoint(Message.LParam);
            // A keyboard-raised context menu carries no pointer position, so the control's client
            // origin in screen coordinates is used instead.
            if (p.X == -1 && p.Y == -1) p = ClientToScreen(TPoint{0, 0});
            // DoContextPopup answers true only when a pop-up menu is assigned; otherwise the
            // message goes on to the default handler.
            if (DoContextPopup(p))
                Message.Result = 1;
            else
                DefaultHandler(Message);
            break;
        }
        case WM_MOUSEWHEEL:
        // CM_MOUSEWHEEL is handled exactly like the window message, since both are read through
        // TWMMouseWheel.
        case CM_MOUSEWHEEL:
            WMMouseWheel(Message);
            break;
        case CM_FONTCHANGED:
            CMFontChanged(Message);
            break;
        case CM_COLORCHANGED:
            CMColorChanged(Message);
            break;
        case CM_PARENTFONTCHANGED:
            CMParentFontChanged(Message);
            break;
        case CM_PARENTCOLORCHANGED:
            CMParentColorChanged(Message);
            break;
        case CM_VISIBLECHANGED:
        case CM_ENABLEDCHANGED:
        case CM_BIDIMODECHANGED:
            // For a windowless control these changes only need its area on the parent repainted.
            // TWinControl::Dispatch takes the visible and enabled messages before they get here.
            Invalidate();
            break;
        case CM_PARENTBIDIMODECHANGED:
            // A control that follows its parent re-announces the change as its own. In a
            // TWinControl that passes it on to its children in turn, so the change cascades down
            // the tree.
            if (FParentBiDiMode) Perform(CM_BIDIMODECHANGED, 0, 0);
            break;
        default:
            DefaultHandler(Message);
            break;
    }
}

void TControl::DefaultHandler(TMessage& Message) { Message.Result = 0; }

// ---- Pop-up menu ----

void TControl::SetPopupMenu(TPopupMenu* Value) {
    // The free notification makes Notification clear FPopupMenu when the menu is destroyed; the
    // old menu's registration is removed so it stops notifying this control.
    if (Value == FPopupMenu) return;
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // A menu being removed leaves no dangling pointer. Any other component's removal is left to
    // TComponent.
    if (Operation == opRemove && AComponent && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

bool TControl::DoContextPopup(TPoint ScreenPoint) {
    if (!FPopupMenu) return false;
    // The menu is told which control opened it before it shows at the given screen point.
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(ScreenPoint.X, ScreenPoint.Y);
    return true;
}

// WMMouseButton drives press, click, double-click and pop-up for all three buttons. Press state
// lives in FControlState's csClicked flag between the down and the up.
void TControl::WMMouseButton(TMessage& Message) {
    const TMouseButton button = buttonOf(Message.Msg);
    const TPoint p = LParamToPoint(Message.LParam);
    TShiftState shift = KeysToShiftState(Message.WParam);
    const UINT base = button == mbLeft ? WM_LBUTTONDOWN : button == mbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    // This relies on up and double-click sitting 1 and 2 above the down message. For example,
    // WM_RBUTTONUP minus WM_RBUTTONDOWN gives 1, an up.
    const UINT kind = Message.Msg - base;  // 0 down, 1 up, 2 double click
    // Down and double-click both start a press. Only the left button captures the mouse and marks
    // csClicked, so only it can produce Click later.
    if (kind == 0 || kind == 2) {
        if (button == mbLeft) {
            if (FControlStyle & csCaptureMouse) SetMouseCapture(true);
            if (FControlStyle & csClickEvents) FControlState |= csClicked;
        }
        if (kind == 2) {
            shift |= ssDouble;
            // DblClick fires before MouseDown, and MouseDown then sees ssDouble in its shift
            // state.
            if (button == mbLeft && (FControlStyle & csClickEvents)) DblClick();
        }
        if (!(FControlStyle & csNoStdEvents)) MouseDown(button, shift, p.X, p.Y);
    } else {
        // Click needs both a press that began here and a release inside the client area. For
        // example, pressing at (5,5) on a 100-wide control and releasing at (200,5) clears
        // csClicked without a Click.
        if (button == mbLeft && (FControlStyle & csCaptureMouse)) SetMouseCapture(false);
        const bool clicked = button == mbLeft && (FControlState & csClicked);
        if (button == mbLeft) FControlState &= ~csClicked;
        if (clicked && GetClientRect().Contains(p)) Click();
        if (!(FControlStyle & csNoStdEvents)) MouseUp(button, shift, p.X, p.Y);
        // A control without a window of its own gets no WM_CONTEXTMENU.
        if (button == mbRight && FPopupMenu && !dynamic_cast<TWinControl*>(this) &&
            DoContextPopup(ClientToScreen(p))) {
            // The pop-up has handled the right button, so the default handler is skipped.
            Message.Result = 0;
            return;
        }
    }
    DefaultHandler(Message);
}

void TControl::WMMouseMove(TWMMouse& Message) {
    if (!(FControlStyle & csNoStdEvents))
        MouseMove(KeysToShiftState(Message.WParam), Message.XPos(), Message.YPos());
    // XPos and YPos are in the receiving control's client coordinates; TWinControl::WndProc has
    // already shifted them for windowless children.
    DefaultHandler(Message);
}

void TControl::WMMouseWheel(TMessage& Message) {
    const TWMMouseWheel m(Message);
    // The key bits are widened to WPARAM so the same conversion as for button messages reads them.
    const TShiftState shift = KeysToShiftState(static_cast<WPARAM>(m.Keys()));
    if (DoMouseWheel(shift, m.WheelDelta(), m.Pos())) {
        Message.Result = 1;
        return;
    }
    DefaultHandler(Message);
}

// OnMouseWheel gets the first chance. When it does not set handled, the sign of the delta picks
// the direction: −120 goes to DoMouseWheelDown and 120 to DoMouseWheelUp, while a zero delta is
// not handled.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (handled) return true;
    if (WheelDelta < 0) return DoMouseWheelDown(Shift, MousePos);
    if (WheelDelta > 0) return DoMouseWheelUp(Shift, MousePos);
    return false;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// A windowed control asks the window system directly. A windowless one holds the mouse through its
// parent's window, so both the module marker and the parent's capture must agree; a parent with no
// handle answers false.
bool TControl::GetMouseCapture() const {
    if (auto* self = dynamic_cast<const TWinControl*>(this)) {
        return self->FHandle && GetCapture() == self->FHandle;
    }
    return gCaptureControl == this && FParent && FParent->FHandle && GetCapture() == FParent->FHandle;
}

// Nothing happens when the state already matches. A windowed control still records itself in
// gCaptureControl, so that marker is cleared whenever capture is released through here.
void TControl::SetMouseCapture(bool Value) {
    if (GetMouseCapture() == Value) return;
    if (auto* self = dynamic_cast<TWinControl*>(this)) {
        gCaptureControl = Value ? this : nullptr;
        if (Value) {
            ::kiv::SetCapture(self->GetHandle());
        } else {
            ReleaseCapture();
        }
        return;
    }
    // A windowless control without a parent cannot capture. Otherwise its parent's window takes
    // the capture, which GetHandle may create, and the parent's WndProc sends the mouse messages
    // on to gCaptureControl.
    if (Value) {
        if (!FParent) return;
        gCaptureControl = this;
        ::kiv::SetCapture(FParent->GetHandle());
    } else {
        gCaptureControl = nullptr;
        ReleaseCapture();
    }
}

// ---- Geometry ----

void TControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    // This check runs before anything changes, so a refused call leaves the old parent in place.
    if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent) FParent->removeControl(this);
    FParent = AParent;
    // Clearing FAlignPlaced makes the control sort after children already placed in the new
    // parent, so it stacks at the end of its align kind.
    FAlignPlaced = false;
    if (AParent) {
        AParent->insertControl(this);
        // Inherited font and colour are taken only once the control is listed, through the same
        // messages a parent's change would send.
        if (FParentFont) Perform(CM_PARENTFONTCHANGED, 0, 0);
        if (FParentColor) Perform(CM_PARENTCOLORCHANGED, 0, 0);
    }
    updateAnchorRules();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Negative sizes become 0. Unchanged bounds return before any Invalidate, Realign or Resize,
    // which also stops alignment from looping on controls already in place.
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    UpdateBoundsRect(Bounds(ALeft, ATop, AWidth, AHeight));
}

void TControl::UpdateBoundsRect(const TRect& R) {
    const bool resized = R.Width() != FWidth || R.Height() != FHeight;
    // Invalidating before and after the change repaints both the vacated area and the new one on
    // the parent.
    Invalidate();
    FLeft = R.Left;
    FTop = R.Top;
    FWidth = R.Width();
    FHeight = R.Height();
    Invalidate();
    // While AlignControls moves an anchored child, FAnchorMove keeps its recorded bounds as the
    // baseline; otherwise each parent resize would be measured from the moved position.
    if (!FAnchorMove) updateAnchorRules();
    if (FParent && FAlign != alNone) FParent->Realign();
    if (FParent) FParent->ControlBoundsChanged(this);
    // Resize fires only when the size changed, after the parent has realigned and heard of the
    // change.
    if (resized) Resize();
}

TRect TControl::GetClientRect() const { return Rect(0, 0, FWidth, FHeight); }

void TControl::SetClientWidth(int Value) {
    const auto* w = dynamic_cast<const TWinControl*>(this);
    // The frame is added so the client area gets the asked size. For example, a frame extent of 4
    // by 20 turns SetClientWidth(100) into width 104.
    SetWidth(Value + (w ? w->FrameExtent().cx : 0));
}

void TControl::SetClientHeight(int Value) {
    const auto* w = dynamic_cast<const TWinControl*>(this);
    SetHeight(Value + (w ? w->FrameExtent().cy : 0));
}

TPoint TControl::ClientOrigin() const {
    // The sum of positions walks up the parents until an ancestor with a handle answers its
    // window's screen position; a control without a parent takes its own position as the origin.
    if (!FParent) return TPoint{FLeft, FTop};
    const TPoint p = FParent->ClientOrigin();
    return TPoint{p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint P) const {
    const TPoint o = ClientOrigin();
    return TPoint{P.X + o.X, P.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint P) const {
    const TPoint o = ClientOrigin();
    return TPoint{P.X - o.X, P.Y - o.Y};
}

void TControl::SetAlign(TAlign Value) {
    if (FAlign == Value) return;
    FAlign = Value;
    // A changed alignment re-enters its new kind after the children already placed there.
    FAlignPlaced = false;
    if (FParent) FParent->Realign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (FAnchors == Value) return;
    FAnchors = Value;
    updateAnchorRules();
}

// The bounds and parent client size recorded here are the baseline AlignControls measures anchor
// moves from. A width of −1 marks a control without a parent, which AlignControls skips.
void TControl::updateAnchorRules() {
    if (!FParent) {
        FAnchorParentSize = TSize{-1, -1};
        return;
    }
    FAnchorBounds = GetBoundsRect();
    const TRect client = FParent->GetClientRect();
    FAnchorParentSize = TSize{client.Width(), client.Height()};
}

// ---- State and appearance ----

void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    // Invalidate returns early for a hidden control, so the area is marked before FVisible turns
    // false.
    if (!Value) Invalidate();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

bool TControl::IsShowing() const { return FVisible && FParent && FParent->IsShowing(); }

void TControl::fontChanged(TObject*) {
    // An explicit font change detaches the control from its parent's font; a copy from the parent
    // sets FTakingParentFont and keeps the link.
    if (!FTakingParentFont) FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
    if (FParentFont == Value) return;
    FParentFont = Value;
    if (Value && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
    // Assigning a colour always detaches from the parent's colour, even when the value is already
    // current; CM_COLORCHANGED is sent only for a real change.
    if (FColor == Value) {
        FParentColor = false;
        return;
    }
    FColor = Value;
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
    if (FParentColor == Value) return;
    FParentColor = Value;
    if (Value && FParent) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

TBiDiMode TControl::GetBiDiMode() const {
    // Following the parent walks up the chain; the top-level control follows the application.
    if (!FParentBiDiMode) return FBiDiMode;
    return FParent ? FParent->GetBiDiMode() : Application->GetBiDiMode();
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    // The message is sent only when the effective mode changes. For example, setting right-to-left
    // on a control that already follows a right-to-left parent just detaches it, with no message.
    const TBiDiMode before = GetBiDiMode();
    FBiDiMode = Value;
    FParentBiDiMode = false;
    if (Value != before) Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool Value) {
    // Turning the link on sends a message only if the parent's mode differs from the control's
    // own.
    if (FParentBiDiMode == Value) return;
    const TBiDiMode before = GetBiDiMode();
    if (!Value) FBiDiMode = before;  // the mode followed so far stays
    FParentBiDiMode = Value;
    if (GetBiDiMode() != before) Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
    if (FCursor == Value) return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMParentFontChanged(TMessage&) {
    if (!FParentFont || !FParent) return;
    // Assign fires the font's OnChange, which reaches fontChanged. The flag keeps FParentFont true
    // there, while CM_FONTCHANGED is still sent.
    FTakingParentFont = true;
    FFont->Assign(*FParent->GetFont());
    FTakingParentFont = false;
}

void TControl::CMParentColorChanged(TMessage&) {
    if (!FParentColor || !FParent) return;
    // FColor is written directly, not through SetColor, because SetColor would clear FParentColor
    // and break the link.
    if (FColor != FParent->GetColor()) {
        FColor = FParent->GetColor();
        Perform(CM_COLORCHANGED, 0, 0);
    }
}

WideString TControl::GetText() const { return FText; }

void TControl::SetText(const WideString& Value) {
    if (FText == Value) return;
    FText = Value;
    // The window's text follows only when a handle exists; a window made later gets FText through
    // CreateParams' Caption.
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
        SetWindowText(w->FHandle, Value);
    Perform(CM_TEXTCHANGED, 0, 0);
    Invalidate();
}

// ---- Painting ----

void TControl::Invalidate() {
    // A windowless control paints on its parent's window, so its bounds rectangle there is
    // invalidated. The background is erased unless the control is csOpaque.
    if (!FParent || !FParent->HandleAllocated() || !FVisible) return;
    const TRect r = GetBoundsRect();
    InvalidateRect(FParent->FHandle, &r, !(FControlStyle & csOpaque));
}

void TControl::Update() {
    // A windowless control is painted by its parent, so updating means updating the parent.
    if (FParent) FParent->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::BringToFront() {
    if (!FParent) return;
    // FControls order is the z-order: PaintControls paints in list order and ControlAtPos searches
    // from the back, so the last entry is the topmost.
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated()) {
        SetWindowPos(w->FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    Invalidate();
}

void TControl::SendToBack() {
    if (!FParent) return;
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The front of the list is painted first and found last, which puts the control underneath its
    // siblings.
    list.insert(list.begin(), this);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated()) {
        SetWindowPos(w->FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    Invalidate();
}

// ---- TWinControl: life of the handle ----

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FBrush(std::make_unique<TBrush>()) {}

TWinControl::~TWinControl() {
    // Messages of the teardown come here, not to a replaced procedure whose owner is gone.
    WindowProc = [this](TMessage& m) { TWinControl::WndProc(m); };
    // Nothing may raise out of a destructor: an error of a handler the
    // teardown reaches (a sibling realigned as a child leaves) is held for
    // the loop, and the child leaves all the same.
    while (!FControls.empty()) {
        // Children leave from the back of the list.
        TControl* child = FControls.back();
        // A true answer means SetParent ran through and unlinked the child. On a false one, the
        // child is taken out of both lists, its window destroyed and its parent pointer cleared by
        // hand, so the loop always shrinks.
        if (RunHoldingErrors([child] { child->SetParent(nullptr); })) continue;
        std::erase(FControls, child);
        if (auto* w = dynamic_cast<TWinControl*>(child)) {
            std::erase(FTabList, w);
            RunHoldingErrors([w] { w->DestroyHandle(); });
        }
        child->FParent = nullptr;
    }
    RunHoldingErrors([this] { DestroyHandle(); });
    // The parent's lists are left here, while this is still a window control:
    // the base destructor no longer sees one and would leave it in the tab list.
    if (FParent) FParent->removeControl(this);
    FParent = nullptr;
}

// Derived controls extend these parameters. Only controls that accept children clip them, and the
// window parent is the parent's handle only if it already exists; CreateWnd replaces it with the
// parent's handle anyway, creating it if needed.
void TWinControl::CreateParams(TCreateParams& Params) {
    Params = TCreateParams{};
    Params.Caption = FText;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (FControlStyle & csAcceptsControls) Params.Style |= WS_CLIPCHILDREN;
    if (!FEnabled) Params.Style |= WS_DISABLED;
    if (FTabStop) Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    Params.WndParent = FParent && FParent->HandleAllocated() ? FParent->FHandle : FParentWindow;
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    // This becomes FDefWndProc, the procedure DefaultHandler forwards to. The registered class
    // itself always uses MainWndProc.
    Params.WindowClass.lpfnWndProc = DefWindowProc;
    Params.WindowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    Params.WinClassName = ClassName();
}

void TWinControl::AddBiDiModeExStyle(DWORD& ExStyle) const {
    if (UseRightToLeftAlignment()) ExStyle |= WS_EX_RIGHT;
    if (UseRightToLeftReading()) ExStyle |= WS_EX_RTLREADING;
    if (UseRightToLeftScrollBar()) ExStyle |= WS_EX_LEFTSCROLLBAR;
}

// For a child window, the parent's window is created first through GetHandle, so creation runs up
// the chain. A child with neither parent nor parent window throws.
void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    if (params.Style & WS_CHILD) {
        if (FParent) {
            params.WndParent = FParent->GetHandle();
        } else if (!params.WndParent) {
            throw EInvalidOperation(u"Control '" + GetName() + u"' has no parent window");
        }
    }
    // FDefWndProc is captured before the class is registered with MainWndProc, so DefaultHandler
    // reaches the default procedure rather than MainWndProc again.
    FDefWndProc = params.WindowClass.lpfnWndProc ? params.WindowClass.lpfnWndProc : DefWindowProc;
    // Every control class gets a window class of its own name; the window
    // procedure is always the one that reaches the control.
    WNDCLASS existing;
    // A class name is registered once. Later controls with the same name and different WindowClass
    // fields keep the first registration.
    if (!GetClassInfo(params.WinClassName, existing)) {
        WNDCLASS wc = params.WindowClass;
        wc.lpfnWndProc = MainWndProc;
        wc.lpszClassName = params.WinClassName;
        RegisterClass(wc);
    }
    CreateWindowHandle(params);
    if (!FHandle) throw EOutOfResources(u"Error creating window '" + params.WinClassName + u"'");
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    // gCreating is cleared afterwards even when no message claimed it, so a failed creation cannot
    // hand this control to some later window. A null answer leaves FHandle as MainWndProc may
    // already have set it.
    gCreating = this;
    HWND h =
        CreateWindowEx(Params.ExStyle, Params.WinClassName, Params.Caption, Params.Style, Params.X, Params.Y,
                       Params.Width, Params.Height, Params.WndParent, nullptr, nullptr, Params.Param);
    gCreating = nullptr;
    if (h) FHandle = h;
}

void TWinControl::CreateHandle() {
    if (FHandle) return;
    CreateWnd();
    // The property is set again here, which also covers a window that got no message through
    // MainWndProc while it was created.
    SetProp(FHandle, kControlProp, this);
    // The window now tells the real size (a frame may have changed the client).
    for (TControl* c : FControls) {
        // Children that should be showing get their windows now, under the new parent window.
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
    }
}

void TWinControl::HandleNeeded() {
    if (!FHandle) CreateHandle();
}

// Reading the handle creates the window when it does not exist yet, together with any parent
// windows it needs.
HWND TWinControl::GetHandle() {
    HandleNeeded();
    return FHandle;
}

void TWinControl::DestroyWnd() {
    if (FHandle) DestroyWindow(FHandle);
}

// csDestroyingHandle lets handlers reached during DestroyWindow tell a handle teardown from an
// ordinary one. FHandle is cleared here as well, in case WMNCDestroy did not run.
void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    FControlState |= csDestroyingHandle;
    DestroyWnd();
    FControlState &= ~csDestroyingHandle;
    FHandle = nullptr;
    FShowing = false;
}

// Only a control that has a window gets a new one. UpdateShowing makes it if the control is
// showing, and HandleNeeded makes it otherwise.
void TWinControl::RecreateWnd() {
    if (!FHandle) return;
    DestroyHandle();
    UpdateShowing();
    HandleNeeded();
}

void TWinControl::SetParentWindow(HWND Value) {
    // A control with a parent control always uses its parent's window, so a parent window given
    // from outside applies only to parentless controls.
    if (FParent || FParentWindow == Value) return;
    DestroyHandle();
    FParentWindow = Value;
    UpdateShowing();
}

void TWinControl::WMNCDestroy(TMessage& Message) {
    // The default procedure runs first while FHandle is still valid. Removing the property
    // afterwards sends any later message for this window to DefWindowProc.
    DefaultHandler(Message);
    if (FHandle) RemoveProp(FHandle, kControlProp);
    FHandle = nullptr;
    FShowing = false;
}

// ---- Showing ----

void TWinControl::UpdateShowing() {
    bool parentShowing;
    if (FParent) {
        parentShowing = FParent->FShowing;
    } else if (FParentWindow) {
        parentShowing = IsWindow(FParentWindow);
    } else {
        parentShowing = ShowsWithoutParent();
    }
    // Showing means visible, under a showing parent, and not being destroyed. A showing control
    // gets its window here, before CM_SHOWINGCHANGED shows it.
    const bool showing = FVisible && parentShowing && !(GetComponentState() & csDestroying);
    if (showing) HandleNeeded();
    if (showing != FShowing) {
        FShowing = showing;
        Perform(CM_SHOWINGCHANGED, 0, 0);
    }
    // The loop runs over a copy because CM_SHOWINGCHANGED handlers may add or remove children.
    for (TControl* c : std::vector<TControl*>(FControls)) {
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
    }
}

void TWinControl::CMShowingChanged(TMessage&) {
    if (!FHandle) return;
    // Only showing or hiding is done: position, size, z-order and activation stay as they are.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage&) { UpdateShowing(); }

void TWinControl::CMEnabledChanged(TMessage&) {
    // Any windowless children stay painted as before, so the whole window is invalidated.
    if (FHandle) EnableWindow(FHandle, FEnabled);
    Invalidate();
}

// ---- Children ----

TControl* TWinControl::GetControls(int Index) const {
    // Out-of-range indexes throw EListError with the index in its text.
    if (Index < 0 || Index >= GetControlCount()) {
        throw EListError(u"List index out of bounds (" + Utf8ToUtf16(std::to_string(Index)) + u")");
    }
    return FControls[static_cast<size_t>(Index)];
}

bool TWinControl::ContainsControl(const TControl* Control) const {
    // The walk starts at the control itself, so a control contains itself.
    for (const TControl* c = Control; c; c = c->FParent) {
        if (c == this) return true;
    }
    return false;
}

// Pos is in this control's client coordinates, the same space as its children's bounds. The search
// goes from the topmost child down; hidden children are always skipped, disabled ones unless
// AllowDisabled is set, and windowed ones unless AllowWinControls is set.
TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) const {
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (!AllowWinControls && dynamic_cast<TWinControl*>(c)) continue;
        if (!c->FVisible || (!AllowDisabled && !c->FEnabled)) continue;
        if (c->GetBoundsRect().Contains(Pos)) return c;
    }
    return nullptr;
}

void TWinControl::insertControl(TControl* AControl) {
    // A new child becomes the topmost and the last in tab order. UpdateShowing may create a
    // windowed child's window right away.
    FControls.push_back(AControl);
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        FTabList.push_back(w);
        w->UpdateShowing();
    } else {
        AControl->Invalidate();
    }
    if (AControl->FAlign != alNone) Realign();
    // The parent hears of every control that joins it (WParam the control,
    // LParam 1), after the control is in its lists.
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

void TWinControl::removeControl(TControl* AControl) {
    // ... and of every control that leaves it (LParam 0), while the control
    // is still listed.
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    // The form drops its active control when that control or anything inside it leaves.
    if (TCustomForm* form = GetParentForm(this);
        form && form->FActiveControl &&
        (form->FActiveControl == AControl ||
         (dynamic_cast<TWinControl*>(AControl) &&
          static_cast<TWinControl*>(AControl)->ContainsControl(form->FActiveControl)))) {
        form->FActiveControl = nullptr;
    }
    if (gCaptureControl == AControl) gCaptureControl = nullptr;
    // This invalidation runs while the child still has this parent, since Invalidate returns early
    // without one.
    AControl->Invalidate();
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
        // A leaving windowed child loses its window, which would otherwise stay under this
        // parent's window.
        w->DestroyHandle();
    }
    if (AControl->FAlign != alNone) Realign();
}

void TWinControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent) {
        // Detaching first goes through removeControl, which also destroys the window, so a new one
        // is made under the new parent.
        TControl::SetParent(nullptr);  // removeControl destroys the window
    }
    TControl::SetParent(AParent);
    // A control left without a parent re-checks showing, since a parent window or
    // ShowsWithoutParent may still let it show.
    if (!AParent) UpdateShowing();
}

// ---- Geometry and alignment ----

TRect TWinControl::GetClientRect() const {
    // With no window yet, the client size is worked out from the styles CreateParams would give
    // the window.
    if (FHandle) {
        TRect r;
        ::kiv::GetClientRect(FHandle, r);
        return r;
    }
    // Without a window the frame comes from the styles the window will have.
    TCreateParams p;
    const_cast<TWinControl*>(this)->CreateParams(p);
    detail::WindowRecord tmp;
    tmp.Style = p.Style;
    tmp.ExStyle = p.ExStyle;
    tmp.Rect = Rect(0, 0, FWidth, FHeight);
    const TRect c = detail::ClientInWindow(tmp);
    return Rect(0, 0, c.Width(), c.Height());
}

// The frame is measured on a 10000 by 10000 window so nothing is cut. For example, a client of
// 9996 by 9980 gives a frame of 4 by 20.
TSize TWinControl::FrameExtent() const {
    // Measured on a window large enough that nothing is cut to fit.
    TCreateParams p;
    const_cast<TWinControl*>(this)->CreateParams(p);
    detail::WindowRecord tmp;
    tmp.Style = FHandle ? static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE)) : p.Style;
    tmp.ExStyle = FHandle ? static_cast<DWORD>(GetWindowLong(FHandle, GWL_EXSTYLE)) : p.ExStyle;
    if (const auto* live = detail::Find(FHandle)) tmp.OwnFrame = live->OwnFrame;  // a frame of its own
    tmp.Rect = Rect(0, 0, 10000, 10000);
    const TRect c = detail::ClientInWindow(tmp);
    return TSize{10000 - c.Width(), 10000 - c.Height()};
}

TPoint TWinControl::ClientOrigin() const {
    if (FHandle) {
        TPoint p{0, 0};
        ::kiv::ClientToScreen(FHandle, p);
        return p;
    }
    return TControl::ClientOrigin();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    UpdateBoundsRect(Bounds(ALeft, ATop, AWidth, AHeight));
}

void TWinControl::UpdateBoundsRect(const TRect& R) {
    // With a window the fields change only when the window answers. The parent is realigned and
    // told now, while this control's own children are realigned by WMSize.
    if (FHandle) {
        // The window answers with WM_WINDOWPOSCHANGED and WM_SIZE, which update the fields.
        SetWindowPos(FHandle, nullptr, R.Left, R.Top, R.Width(), R.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        if (!FAnchorMove) updateAnchorRules();
        if (FParent && FAlign != alNone) FParent->Realign();
        if (FParent) FParent->ControlBoundsChanged(this);
        return;
    }
    const bool resized = R.Width() != FWidth || R.Height() != FHeight;
    FLeft = R.Left;
    FTop = R.Top;
    FWidth = R.Width();
    FHeight = R.Height();
    if (!FAnchorMove) updateAnchorRules();
    if (FParent && FAlign != alNone) FParent->Realign();
    if (FParent) FParent->ControlBoundsChanged(this);
    // Without a window there is no WM_SIZE, so the control's own children are realigned and Resize
    // is fired here.
    if (resized) {
        Realign();
        Resize();
    }
}

void TWinControl::WMWindowPosChanged(TMessage& Message) {
    if (FHandle) {
        TRect w;
        // The window rectangle is in screen coordinates and is mapped into the parent's client
        // space; a top-level window keeps screen coordinates.
        GetWindowRect(FHandle, w);
        HWND parent = GetAncestor(FHandle, GA_PARENT);
        if (parent && parent != GetDesktopWindow()) MapWindowPoints(nullptr, parent, w);
        FLeft = w.Left;
        FTop = w.Top;
        FWidth = w.Width();
        FHeight = w.Height();
    }
    DefaultHandler(Message);
}

void TWinControl::WMSize(TWMSize& Message) {
    // Realign comes before Resize, so OnResize sees the children already in place.
    Realign();
    Resize();
    DefaultHandler(Message);
}

// FAlignLevel guards against re-entry, and DisableAlign and EnableAlign share it to batch changes.
// The level is restored on an exception, so a failed alignment does not block later ones.
void TWinControl::Realign() {
    // Children placed during an alignment ask for another one; the running
    // alignment already places them, so the request is only remembered.
    if (FAlignLevel > 0) {
        FControlState |= csAlignmentNeeded;
        return;
    }
    ++FAlignLevel;
    try {
        TRect r = GetClientRect();
        AdjustClientRect(r);
        AlignControls(nullptr, r);
    } catch (...) {
        --FAlignLevel;
        throw;
    }
    --FAlignLevel;
    // Requests made during this pass are cleared here, because the pass itself has placed those
    // children.
    FControlState &= ~csAlignmentNeeded;
}

void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
    // Only the call that brings the level back to zero realigns, and only if a request came in
    // meanwhile.
    if (FAlignLevel > 0 && --FAlignLevel == 0 && (FControlState & csAlignmentNeeded)) Realign();
}

void TWinControl::AdjustClientRect(TRect&) {}

namespace {

// Whether a comes before b among the children of one align kind: by the
// edge the kind pushes against, so that a form's table of positions orders
// them; children at the same place keep their creation order.  Children
// not yet placed by an alignment come after those that were, so controls
// aligned one by one stack up in creation order.
bool alignsBefore(const TControl* a, const TControl* b, TAlign kind, bool aPlaced, bool bPlaced) {
    // Placed children come before unplaced ones. Among placed ones, the child nearest the pushed
    // edge comes first: two top-aligned panels at tops 50 and 0 put the one at 0 first, and
    // bottom-aligned ones order by bottom edge, lowest first.
    if (aPlaced != bPlaced) return aPlaced;
    switch (kind) {
        case alTop:
            return a->GetTop() < b->GetTop();
        case alBottom:
            return a->GetTop() + a->GetHeight() > b->GetTop() + b->GetHeight();
        case alLeft:
            return a->GetLeft() < b->GetLeft();
        case alRight:
            return a->GetLeft() + a->GetWidth() > b->GetLeft() + b->GetWidth();
        default:
            return false;
    }
}

// The new span of a side pair (left/right or top/bottom) of an anchored
// child when its parent grew by delta since the child was placed.
void anchorSpan(bool nearSide, bool farSide, int pos, int size, int delta, int& newPos, int& newSize) {
    // Growth goes to the size when both sides hold and to the position when only the far side
    // holds. For a growth of 40 with pos 100 and size 200, both sides give size 240, the far side
    // gives pos 140, and neither side gives pos 120. The size never drops below 0.
    newPos = pos;
    newSize = size;
    if (nearSide && farSide) {
        newSize = std::max(0, size + delta);
    } else if (farSide) {
        newPos = pos + delta;
    } else if (!nearSide) {
        newPos = pos + delta / 2;  // neither side held: keeps its place relative to the middle
    }
}

}  // namespace

// Each kind takes its strip from Rect in turn: top, bottom, left, right, then client. Every
// visible client-aligned child gets the whole remainder, and hidden children keep their bounds.
void TWinControl::AlignControls(TControl*, TRect& Rect) {
    std::vector<TControl*> kind;
    kind.reserve(FControls.size());
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        kind.clear();
        for (TControl* c : FControls) {
            if (c->FAlign == a && c->FVisible) kind.push_back(c);
        }
        // stable_sort keeps list order for ties, so children at the same place keep their creation
        // order.
        std::stable_sort(kind.begin(), kind.end(), [a](const TControl* x, const TControl* y) {
            return alignsBefore(x, y, a, x->FAlignPlaced, y->FAlignPlaced);
        });
        for (TControl* c : kind) {
            c->FAlignPlaced = true;
            switch (a) {
                case alTop:
                    c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), c->FHeight);
                    Rect.Top += c->FHeight;
                    break;
                case alBottom:
                    c->SetBounds(Rect.Left, Rect.Bottom - c->FHeight, Rect.Width(), c->FHeight);
                    Rect.Bottom -= c->FHeight;
                    break;
                case alLeft:
                    c->SetBounds(Rect.Left, Rect.Top, c->FWidth, Rect.Height());
                    Rect.Left += c->FWidth;
                    break;
                case alRight:
                    c->SetBounds(Rect.Right - c->FWidth, Rect.Top, c->FWidth, Rect.Height());
                    Rect.Right -= c->FWidth;
                    break;
                default:
                    c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
                    break;
            }
        }
    }
    // Anchored children follow the parent's size from where they were placed.
    const TRect client = GetClientRect();
    for (TControl* c : FControls) {
        // Unaligned children with the default left-top anchors, or with no recorded parent size,
        // stay where they are.
        if (c->FAlign != alNone || c->FAnchors == (akLeft | akTop) || c->FAnchorParentSize.cx < 0) continue;
        const TRect& b = c->FAnchorBounds;
        int x, w, y, h;
        // Growth is measured against the plain client rectangle, not the one AdjustClientRect
        // shrank for aligned children.
        anchorSpan(c->FAnchors & akLeft, c->FAnchors & akRight, b.Left, b.Width(),
                   client.Width() - c->FAnchorParentSize.cx, x, w);
        anchorSpan(c->FAnchors & akTop, c->FAnchors & akBottom, b.Top, b.Height(),
                   client.Height() - c->FAnchorParentSize.cy, y, h);
        c->FAnchorMove = true;
        try {
            c->SetBounds(x, y, w, h);
        } catch (...) {
            // FAnchorMove is reset on an exception too; otherwise this child's later moves would
            // never update its baseline.
            c->FAnchorMove = false;
            throw;
        }
        c->FAnchorMove = false;
    }
}

// ---- Focus and tab order ----

bool TWinControl::CanFocus() const {
    const TCustomForm* form = GetParentForm(this);
    // The form's own Enabled and Visible are checked, and then every control from this one up the
    // parent chain must be visible and enabled.
    if (form && (!form->GetEnabled() || !form->GetVisible())) return false;
    for (const TControl* c = this; c; c = c->FParent) {
        if (!c->FVisible || !c->FEnabled) return false;
    }
    return true;
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

void TWinControl::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    // Going through the form lets it record the active control; a form itself, or a control
    // without one, focuses its own window, creating it if needed.
    if (TCustomForm* form = GetParentForm(this); form && form != this) {
        form->FocusControl(this);
    } else {
        ::kiv::SetFocus(GetHandle());
    }
}

void TWinControl::SetTabStop(bool Value) {
    if (FTabStop == Value) return;
    FTabStop = Value;
    if (FHandle) {
        // An existing window's style follows the flag; a window made later gets WS_TABSTOP from
        // CreateParams.
        const LONG style = GetWindowLong(FHandle, GWL_STYLE);
        SetWindowLong(
            FHandle, GWL_STYLE,
            Value ? (style | static_cast<LONG>(WS_TABSTOP)) : (style & ~static_cast<LONG>(WS_TABSTOP)));
    }
}

int TWinControl::GetTabOrder() const {
    // The position is in the parent's tab list; a control without a parent, or one not in that
    // list, answers −1.
    if (!FParent) return -1;
    const auto& list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (!FParent) return;
    auto& list = FParent->FTabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The index is clamped after the control is taken out. For example, with three others in the
    // list, 10 puts the control last at index 3.
    Value = std::clamp(Value, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + Value, this);
}

namespace {

// Depth-first, each control is followed by its whole tab subtree, so nested controls are visited
// in order.
void collectTabOrder(const std::vector<TWinControl*>& list, std::vector<TWinControl*>& out,
                     const std::function<const std::vector<TWinControl*>&(TWinControl*)>& childrenOf) {
    for (TWinControl* w : list) {
        out.push_back(w);
        collectTabOrder(childrenOf(w), out, childrenOf);
    }
}

}  // namespace

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
    std::vector<TWinControl*> order;
    collectTabOrder(FTabList, order,
                    [](TWinControl* w) -> const std::vector<TWinControl*>& { return w->FTabList; });
    if (order.empty()) return nullptr;
    if (!GoForward) std::reverse(order.begin(), order.end());
    auto start = std::find(order.begin(), order.end(), CurControl);
    const size_t n = order.size();
    // When CurControl is not in the list, the start is n−1, so the first step lands on index 0.
    // For example, with order [A, A1, B] and A1 current, going forward visits B and then A.
    size_t i = start == order.end() ? n - 1 : static_cast<size_t>(start - order.begin());
    for (size_t k = 0; k < n; ++k) {
        i = (i + 1) % n;
        TWinControl* w = order[i];
        // Reaching CurControl again means a full round found nothing, so the answer is nullptr.
        if (w == CurControl) break;
        if (CheckTabStop && !w->FTabStop) continue;
        if (CheckParent && w->FParent != this) continue;
        if (w->CanFocus()) return w;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // CheckParent is off, so controls nested inside children are reachable too.
    if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, false)) next->SetFocus();
}

void TWinControl::WMSetFocus(TWMSetFocus& Message) {
    if (OnEnter) OnEnter(this);
    DefaultHandler(Message);
}

void TWinControl::WMKillFocus(TWMKillFocus& Message) {
    // OnExit is not fired while the control is being destroyed.
    if (OnExit && !(GetComponentState() & csDestroying)) OnExit(this);
    DefaultHandler(Message);
}

// ---- Keys ----

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(WideChar& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

namespace {

// The form sees keys first when it asks to (KeyPreview).
TCustomForm* previewForm(TWinControl* control) {
    TCustomForm* form = GetParentForm(control);
    return form && form != control && form->GetKeyPreview() ? form : nullptr;
}

}  // namespace

// Any handler can set the key to 0 to consume it. SetCharCode writes back a changed key for the
// default procedure.
void TWinControl::WMKeyDown(TWMKey& Message) {
    Word key = Message.CharCode();
    const TShiftState shift = KeyDataToShiftState(Message.KeyData());
    // An open menu takes every key; then shortcuts: the control's pop-up
    // menu, then the form's.
    if (MenuTracker::Active() && MenuTracker::KeyDown(key, shift)) {
        // Each consumer that takes the key answers 0 and stops; the control's own KeyDown never
        // sees it.
        Message.Result = 0;
        return;
    }
    if (TPopupMenu* popup = GetPopupMenu(); popup && popup->IsShortCut(key, shift)) {
        Message.Result = 0;
        return;
    }
    if (TCustomForm* form = GetParentForm(this); form && form->IsShortCut(key, shift)) {
        Message.Result = 0;
        return;
    }
    if (TCustomForm* form = previewForm(this); form && form->OnKeyDown) form->OnKeyDown(form, key, shift);
    if (key) KeyDown(key, shift);
    // Shift+F10 asks for the context menu as the keyboard does.
    if (key == VK_F10 && (shift & ssShift) && GetPopupMenu()) {
        // The position (−1, −1) makes Dispatch open the menu at the control's corner.
        Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetHandle()), PointToLParam(TPoint{-1, -1}));
        Message.Result = 0;
        return;
    }
    if (key == 0) {
        Message.Result = 0;
        return;
    }
    Message.SetCharCode(key);
    DefaultHandler(Message);
}

// The form's preview handler and then the control's KeyUp run in turn; either can zero the key to
// stop it reaching the default procedure.
void TWinControl::WMKeyUp(TWMKey& Message) {
    Word key = Message.CharCode();
    const TShiftState shift = KeyDataToShiftState(Message.KeyData());
    if (TCustomForm* form = previewForm(this); form && form->OnKeyUp) form->OnKeyUp(form, key, shift);
    if (key) KeyUp(key, shift);
    if (key == 0) {
        Message.Result = 0;
        return;
    }
    Message.SetCharCode(key);
    DefaultHandler(Message);
}

void TWinControl::WMChar(TWMKey& Message) {
    WideChar ch = Message.CharCode();
    // An open menu takes characters first. After that the preview form and then KeyPress may
    // change the character or zero it.
    if (MenuTracker::Active() && MenuTracker::KeyPress(ch)) {
        Message.Result = 0;
        return;
    }
    if (TCustomForm* form = previewForm(this); form && form->OnKeyPress) form->OnKeyPress(form, ch);
    if (ch) KeyPress(ch);
    if (ch == 0) {
        Message.Result = 0;
        return;
    }
    Message.SetCharCode(ch);
    DefaultHandler(Message);
}

// ---- Cursor ----

void TWinControl::WMSetCursor(TWMSetCursor& Message) {
    // Only client-area requests for this window are handled. A non-default screen cursor overrides
    // everything; otherwise the enabled windowless child under the pointer and then the control's
    // own cursor are tried, and if all are crDefault the default procedure picks one.
    if (Message.CursorWnd() == FHandle && Message.HitTest() == HTCLIENT) {
        TCursor cursor = Screen->GetCursor();
        if (cursor == crDefault) {
            TPoint p;
            GetCursorPos(p);
            p = ScreenToClient(p);
            if (TControl* c = ControlAtPos(p, false)) cursor = c->GetCursor();
            if (cursor == crDefault) cursor = FCursor;
        }
        if (cursor != crDefault) {
            ::kiv::SetCursor(Screen->GetCursors(cursor));
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message);
}

// ---- Painting ----

void TWinControl::Invalidate() {
    // The whole window is invalidated, covering any windowless children painted on it.
    if (FHandle) InvalidateRect(FHandle, nullptr, !(FControlStyle & csOpaque));
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

void TWinControl::PaintWindow(HDC) {}

// A device context in WParam (from PaintTo or WM_PRINTCLIENT) is painted directly without
// BeginPaint. Otherwise BeginPaint and EndPaint stay paired even when painting throws.
void TWinControl::PaintHandler(TWMPaint& Message) {
    if (HDC dc = Message.DC()) {
        PaintWindow(dc);
        PaintControls(dc);
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(FHandle, ps);
    if (!dc) return;
    try {
        PaintWindow(dc);
        PaintControls(dc);
    } catch (...) {
        EndPaint(FHandle, ps);
        throw;
    }
    EndPaint(FHandle, ps);
}

// Only visible graphic controls are painted here, in list order, so later ones land on top. Each
// canvas's origin is moved to the control's position in device coordinates and clipped to its
// bounds there.
void TWinControl::PaintControls(HDC DC) {
    for (TControl* c : FControls) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->FVisible) continue;
        TCanvas* canvas = g->FCanvas.get();
        canvas->SetTarget(DC->Surface());
        const TPoint o = DC->GetOrigin();
        canvas->SetOrigin(TPoint{o.X + g->FLeft, o.Y + g->FTop});
        const TRect deviceBounds = Bounds(o.X + g->FLeft, o.Y + g->FTop, g->FWidth, g->FHeight);
        const TRegionData* clip = DC->ClipRegion();
        canvas->State().Clip =
            clip ? TRegionData::Intersect(*clip, TRegionData(deviceBounds)) : TRegionData(deviceBounds);
        // A control entirely outside the area being painted is skipped.
        if (canvas->State().Clip->IsEmpty()) continue;
        g->Paint();
        // The clip is dropped afterwards, so the canvas is not clipped when GetCanvas hands it out
        // outside painting.
        canvas->State().Clip.reset();
    }
}

void TWinControl::WMPaint(TWMPaint& Message) { PaintHandler(Message); }

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    HDC dc = Message.DC();
    if (!dc) return;
    dc->GetBrush()->SetStyle(bsSolid);
    dc->GetBrush()->SetColor(FColor);
    // The client area is filled with the control's colour. The answer 1 marks the background as
    // erased.
    dc->FillRect(GetClientRect());
    Message.Result = 1;
}

void TWinControl::PaintTo(TCanvas* ACanvas, int X, int Y) {
    if (!ACanvas) return;
    HandleNeeded();
    // Controls that paint on any canvas draw straight onto the caller's. Others are painted into
    // their windows' backing images, which PaintWindowTo then copies.
    if (PaintsToAnyCanvas()) {
        // The control paints on the caller's canvas, moved to (X, Y) and
        // clipped to its bounds there; its windowed children follow in turn.
        const TPoint origin = ACanvas->GetOrigin();
        const std::optional<TRegionData> clip = ACanvas->State().Clip;
        const TPoint moved{origin.X + X, origin.Y + Y};
        const TRegionData bounds(Bounds(moved.X, moved.Y, FWidth, FHeight));
        ACanvas->SetOrigin(moved);
        ACanvas->State().Clip = clip ? TRegionData::Intersect(*clip, bounds) : bounds;
        try {
            if (!ACanvas->State().Clip->IsEmpty()) {
                SendMessage(FHandle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ACanvas), 0);
                SendMessage(FHandle, WM_PAINT, reinterpret_cast<WPARAM>(ACanvas), 0);
            }
        } catch (...) {
            ACanvas->SetOrigin(origin);
            ACanvas->State().Clip = clip;
            throw;
        }
        ACanvas->SetOrigin(origin);
        ACanvas->State().Clip = clip;
        for (TControl* c : FControls)
            if (auto* child = dynamic_cast<TWinControl*>(c); child && child->FVisible)
                child->PaintTo(ACanvas, X + child->FLeft, Y + child->FTop);
        return;
    }
    // Paint every window of the subtree now, shown or not, redraw on or off.
    std::function<void(HWND)> paintAll = [&](HWND h) {
        InvalidateRect(h, nullptr, true);
        SendMessage(h, WM_PAINT, 0, 0);
        ValidateRect(h, nullptr);
        for (HWND child : GetChildWindows(h)) paintAll(child);
    };
    paintAll(FHandle);
    PaintWindowTo(FHandle, *ACanvas, X, Y);
}

// ---- Message table ----

void TWinControl::WndProc(TMessage& Message) {
    // The form learns of the focus first and makes this control the active
    // one; a form that refuses it (being destroyed) drops the message.  A
    // control that stands for another (an in-place editor for its grid)
    // handles WM_SETFOCUS in its own WndProc and names that control instead.
    if (Message.Msg == WM_SETFOCUS) {
        // A form that refuses the focus change stops the message before any handler sees it.
        if (TCustomForm* form = GetParentForm(this); form && form != this && !form->SetFocusedControl(this))
            return;
    }
    // Mouse input over a windowless child belongs to that child.
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg < WM_MOUSEWHEEL) {
        TControl* target = nullptr;
        if (gCaptureControl && gCaptureControl->FParent == this && GetCapture() == FHandle) {
            target = gCaptureControl;
        } else if (!gCaptureControl || gCaptureControl->FParent != this) {
            target = ControlAtPos(LParamToPoint(Message.LParam), false);
        }
        if (target && !dynamic_cast<TWinControl*>(target)) {
            const TPoint p = LParamToPoint(Message.LParam);
            // Coordinates are shifted into the child's client space. Windowed children are left
            // alone, since their own windows receive their messages.
            Message.Result = target->Perform(Message.Msg, Message.WParam,
                                             MAKELPARAM(p.X - target->FLeft, p.Y - target->FTop));
            return;
        }
    }
    TControl::WndProc(Message);
}

void TWinControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_PAINT:
            DispatchAs<TWMPaint>(Message, [this](TWMPaint& m) { WMPaint(m); });
            break;
        case WM_ERASEBKGND:
            DispatchAs<TWMEraseBkgnd>(Message, [this](TWMEraseBkgnd& m) { WMEraseBkgnd(m); });
            break;
        case WM_SIZE:
            DispatchAs<TWMSize>(Message, [this](TWMSize& m) { WMSize(m); });
            break;
        case WM_WINDOWPOSCHANGED:
            WMWindowPosChanged(Message);
            break;
        case WM_SETFOCUS:
            DispatchAs<TWMSetFocus>(Message, [this](TWMSetFocus& m) { WMSetFocus(m); });
            break;
        case WM_KILLFOCUS:
            DispatchAs<TWMKillFocus>(Message, [this](TWMKillFocus& m) { WMKillFocus(m); });
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            DispatchAs<TWMKey>(Message, [this](TWMKey& m) { WMKeyDown(m); });
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            DispatchAs<TWMKey>(Message, [this](TWMKey& m) { WMKeyUp(m); });
            break;
        case WM_CHAR:
            DispatchAs<TWMKey>(Message, [this](TWMKey& m) { WMChar(m); });
            break;
        case WM_SETCURSOR:
            DispatchAs<TWMSetCursor>(Message, [this](TWMSetCursor& m) { WMSetCursor(m); });
            break;
        case WM_NCDESTROY:
            WMNCDestroy(Message);
            break;
        case WM_PRINTCLIENT:
            // The control's own painting, into the canvas given, which keeps its state.
            if (HDC dc = reinterpret_cast<HDC>(Message.WParam)) {
                // SaveDC and RestoreDC keep the caller's canvas state unchanged after the paint.
                const int level = SaveDC(dc);
                TMessage paint;
                paint.Msg = WM_PAINT;
                paint.WParam = Message.WParam;
                WndProc(paint);
                RestoreDC(dc, level);
            }
            break;
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
            // A notification whose named window has no control goes to the ordinary handling.
            if (!ReflectToControl(Message)) TControl::Dispatch(Message);
            break;
        case CM_SHOWINGCHANGED:
            CMShowingChanged(Message);
            break;
        case CM_DIALOGKEY:
        case CM_DIALOGCHAR:
            // Dialog keys and characters are offered to the children, not handled by the control
            // itself.
            BroadcastDialogMessage(Message);
            break;
        case CM_VISIBLECHANGED:
            CMVisibleChanged(Message);
            break;
        case CM_ENABLEDCHANGED:
            CMEnabledChanged(Message);
            break;
        case CM_BIDIMODECHANGED:
            TControl::Dispatch(Message);
            // Children are told after the control has handled its own change. The loop runs over a
            // copy because handlers may change the list.
            for (TControl* c : std::vector<TControl*>(FControls)) c->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
            break;
        case CM_FONTCHANGED:
        case CM_COLORCHANGED: {
            TControl::Dispatch(Message);
            const UINT toChildren =
                Message.Msg == CM_FONTCHANGED ? CM_PARENTFONTCHANGED : CM_PARENTCOLORCHANGED;
            // Children following the parent's font or colour take it up through these messages;
            // the others ignore them.
            for (TControl* c : std::vector<TControl*>(FControls)) c->Perform(toChildren, 0, 0);
            break;
        }
        default:
            TControl::Dispatch(Message);
            break;
    }
}

// A child's notification comes back to the control it names as the CN_ form
// of the message, so a control handles its own notifications (OnChange,
// OnDrawItem, ...) whichever window it sits in.
HWND TWinControl::NotifyingWindow(const TMessage& Message) {
    switch (Message.Msg) {
        case WM_COMMAND:
            return reinterpret_cast<HWND>(Message.LParam);
        case WM_NOTIFY:
            // A null structure pointer answers nullptr, so no control is reflected to.
            if (auto* hdr = reinterpret_cast<const NMHDR*>(Message.LParam)) return hdr->hwndFrom;
            return nullptr;
        case WM_DRAWITEM:
            if (auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam)) return item->hwndItem;
            return nullptr;
        case WM_MEASUREITEM:
            if (auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(Message.LParam))
                return item->hwndItem;
            return nullptr;
        default:
            return nullptr;
    }
}

void TWinControl::BroadcastDialogMessage(TMessage& Message) {
    Message.Result = 0;
    // Hidden and disabled children are skipped, and the first non-zero answer ends the broadcast.
    // A copy of the list is walked, since a child's handler may change it.
    for (TControl* c : std::vector<TControl*>(FControls)) {
        if (!c->FVisible || !c->FEnabled) continue;
        if (const LRESULT r = c->Perform(Message.Msg, Message.WParam, Message.LParam)) {
            Message.Result = r;
            return;
        }
    }
}

bool TWinControl::ReflectToControl(TMessage& Message) {
    TWinControl* control = FindControl(NotifyingWindow(Message));
    if (!control) return false;
    // The message reaches the named control as CN_BASE plus the original message number.
    Message.Result = control->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
    return true;
}

LRESULT TWinControl::NotifyParent(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (!FHandle) return 0;
    HWND parent = ::kiv::GetParent(FHandle);
    // With no parent window, the message goes to the control's own window.
    return SendMessage(parent ? parent : FHandle, Msg, WParam, LParam);
}

void TWinControl::DefaultHandler(TMessage& Message) {
    if (FHandle) {
        // A windowless or handle-less control answers 0; otherwise the procedure captured in
        // CreateWnd answers.
        Message.Result = CallWindowProc(FDefWndProc, FHandle, Message.Msg, Message.WParam, Message.LParam);
    } else {
        Message.Result = 0;
    }
}

// ---- TCustomControl ----

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {
    // Custom controls accept children, which also gives their windows WS_CLIPCHILDREN.
    FControlStyle |= csAcceptsControls;
}

TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::GetCanvas() {
    // Outside painting the canvas draws on the whole window.
    if (!(FControlState & csCustomPaint)) {
        // The window is reached through GetHandle, which may create it, only when one exists or
        // can be made; otherwise the canvas is given no surface.
        cairo_surface_t* s = FHandle || FParent || FParentWindow || ShowsWithoutParent()
                                 ? GetBackingSurface(GetHandle())
                                 : nullptr;
        if (FCanvas->Surface() != s) FCanvas->SetTarget(s);
    }
    return FCanvas.get();
}

void TCustomControl::Paint() {}

void TCustomControl::PaintWindow(HDC DC) {
    // csCustomPaint tells GetCanvas not to retarget the canvas while Paint runs. The done step
    // clears it and detaches the canvas whether Paint returns or throws.
    FControlState |= csCustomPaint;
    // A vector context (a metafile's recording, a printer's page) stays
    // one: shapes and text go down as drawn, heard by its recorder.
    if (DC->IsVector())
        FCanvas->SetVectorTarget(DC->Surface(), DC->Width(), DC->Height());
    else
        FCanvas->SetTarget(DC->Surface());
    FCanvas->SetRecorder(DC->Recorder());
    FCanvas->SetImageShare(DC->ImageShare());
    FCanvas->SetOrigin(DC->GetOrigin());
    FCanvas->State().Clip = DC->State().Clip;
    const auto done = [this] {
        FControlState &= ~csCustomPaint;
        FCanvas->SetTarget(nullptr);
        FCanvas->SetRecorder(nullptr);
        FCanvas->SetImageShare(nullptr);
        FCanvas->SetOrigin(TPoint{0, 0});
    };
    try {
        Paint();
    } catch (...) {
        done();
        throw;
    }
    done();
}

// ---- TGraphicControl ----

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::GetCanvas() {
    // A graphic control draws on its parent's backing image. The origin is set to its position
    // only when the target surface changes.
    if (FParent && FParent->HandleAllocated()) {
        cairo_surface_t* s = GetBackingSurface(FParent->GetHandle());
        if (FCanvas->Surface() != s) {
            FCanvas->SetTarget(s);
            FCanvas->SetOrigin(TPoint{FLeft, FTop});
        }
    }
    return FCanvas.get();
}

void TGraphicControl::Paint() {}

// ---- Helpers ----

void UpdateMouseControl() {
    TPoint p;
    GetCursorPos(p);
    TControl* now = nullptr;
    // The window holding the capture wins over the one under the pointer, and a windowless child
    // under the pointer refines the choice.
    const HWND h = GetCapture() ? GetCapture() : WindowFromPoint(p);
    if (TWinControl* w = TWinControl::FindControl(h)) {
        now = w;
        if (TControl* g = w->ControlAtPos(w->ScreenToClient(p), false)) now = g;
    }
    if (now == gMouseControl) return;
    TControl* old = gMouseControl;
    gMouseControl = now;
    if (old) old->Perform(CM_MOUSELEAVE, 0, PtrToLParam(old));
    // Leave is sent before enter. The enter is skipped if the leave handler has already moved
    // gMouseControl on.
    if (now && gMouseControl == now) now->Perform(CM_MOUSEENTER, 0, PtrToLParam(now));
}

TControl* GetMouseControl() { return gMouseControl; }

bool IsAccel(Word VK, const WideString& Caption) {
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    // Only the first single ampersand counts, and a trailing one is ignored. For example, "Save &&
    // &Exit" matches the key code of E; letters are compared in ASCII upper case.
    for (size_t i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != u'&') continue;
        if (Caption[i + 1] == u'&') {
            ++i;  // "&&" is a plain ampersand
            continue;
        }
        return upper(Caption[i + 1]) == upper(static_cast<char16_t>(VK));
    }
    return false;
}

TCustomForm* GetParentForm(const TControl* Control) {
    // The topmost ancestor is taken, so the answer is nullptr when that ancestor is not a form,
    // even if a form sits lower in the chain.
    const TControl* top = Control;
    while (top && top->GetParent()) top = top->GetParent();
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(top));
}

}  // namespace kiv
