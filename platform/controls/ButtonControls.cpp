// The button family: the shared press-and-notify behaviour of
// TButtonControl, then TButton, TCheckBox, TRadioButton, TGroupBox and
// TRadioGroup, each with its painting in the classic look.
#include "platform/controls/ButtonControls.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/graphics/DrawParts.h"
#include "platform/graphics/Text.h"

namespace kiv {

namespace {

// Side of the check box and radio button squares.
constexpr int kBoxSize = 13;

// Measures the height of "0" in the given font on a throwaway 1×1 image canvas, so a height is
// available before the control has a window or paints.
int fontHeight(TFont* font) {
    TImageCanvas measure(1, 1);
    measure.SetFont(font);
    return measure.TextHeight(u"0");
}

}  // namespace

// ---- TButtonControl ----

TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
    // The control captures the mouse and clicks by itself (BN_CLICKED), not
    // through the generic click of every control.
    FControlStyle = csSetCaption | csOpaque;
    FColor = clBtnFace;
    FTabStop = true;
}

void TButtonControl::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style &= ~WS_CLIPCHILDREN;
    // A quick second press is a second click, not a double click.
    Params.WindowClass.style &= ~CS_DBLCLKS;
}

// Repaints only when the pressed look really changes, so repeated mouse moves inside a held button
// cost no redraws.
void TButtonControl::setPressed(bool Value) {
    if (FPressed == Value) return;
    FPressed = Value;
    Invalidate();
}

// Without a window handle, Clicked runs at once. With one, the click is sent to the parent as
// WM_COMMAND carrying the control's id and BN_CLICKED. The CN_COMMAND case in Dispatch is where
// such a notification becomes Clicked.
void TButtonControl::notifyClicked() {
    if (!HandleAllocated()) {
        Clicked();
        return;
    }
    const int id = static_cast<int>(GetWindowLong(FHandle, GWL_ID));
    NotifyParent(WM_COMMAND, MAKEWPARAM(id, static_cast<int>(BN_CLICKED)), reinterpret_cast<LPARAM>(FHandle));
}

// Focuses the control when it can, then clicks through the same route as a mouse or space press;
// TButton overrides this to call Click directly.
void TButtonControl::Accelerated() {
    if (CanFocus()) SetFocus();
    notifyClicked();
}

// The caller's horizontal format is always widened to a single, vertically centred line. A
// disabled caption is drawn twice: a highlight copy shifted one pixel down and right, then a
// shadow copy in place. For example, r = (10,10,50,30) puts the light copy at (11,11,51,31). An
// enabled caption keeps the font's own colour.
void TButtonControl::drawCaption(TCanvas* c, TRect r, unsigned format) {
    c->SetFont(GetFont());
    c->GetBrush()->SetStyle(bsClear);
    format |= DT_SINGLELINE | DT_VCENTER;
    if (!FEnabled) {
        // Disabled: the caption embossed, a light copy under a grey one.
        TRect lit = r;
        lit.Left += 1;
        lit.Top += 1;
        lit.Right += 1;
        lit.Bottom += 1;
        c->GetFont()->SetColor(clBtnHighlight);
        DrawText(c, FText, lit, format);
        c->GetFont()->SetColor(clBtnShadow);
    }
    DrawText(c, FText, r, format);
}

void TButtonControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_LBUTTONDOWN:
            // Capturing the mouse makes the matching WM_LBUTTONUP arrive here even if the pointer
            // is released outside the control.
            if (CanFocus() && !Focused()) SetFocus();
            if (HandleAllocated()) ::kiv::SetCapture(FHandle);
            setPressed(true);
            break;
        case WM_MOUSEMOVE:
            // Only during a mouse press (not a space press) does the pushed look follow the
            // pointer: dragging out raises the button and dragging back in presses it again.
            if (HandleAllocated() && GetCapture() == FHandle && !FSpaceDown)
                setPressed(GetClientRect().Contains(LParamToPoint(Message.LParam)));
            break;
        case WM_LBUTTONUP: {
            // A click needs both the capture and a release inside the client rectangle, so
            // releasing outside cancels the press.
            const bool held = HandleAllocated() && GetCapture() == FHandle;
            const bool inside = GetClientRect().Contains(LParamToPoint(Message.LParam));
            if (held) ReleaseCapture();
            setPressed(false);
            if (held && inside) notifyClicked();
            break;
        }
        case WM_CAPTURECHANGED:
            // Losing the capture ends a mouse press, but a press held by the space key stays down.
            if (!FSpaceDown) setPressed(false);
            break;
        case WM_CANCELMODE:
            // A modal window or menu takes over: the press ends without a click.
            FSpaceDown = false;
            if (HandleAllocated() && GetCapture() == FHandle) ReleaseCapture();
            setPressed(false);
            break;
        case WM_KEYDOWN:
            // Auto-repeat sends WM_KEYDOWN again and again; the FSpaceDown guard makes only the
            // first one count.
            if (Message.WParam == VK_SPACE && !FSpaceDown) {
                FSpaceDown = true;
                setPressed(true);
            }
            break;
        case WM_KEYUP:
            // A space release clicks only if the press began on this control, so a release that
            // arrives after focus moved here does nothing.
            if (Message.WParam == VK_SPACE && FSpaceDown) {
                FSpaceDown = false;
                setPressed(false);
                notifyClicked();
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Losing focus drops a space press without a click. Both focus messages repaint,
            // because the focus rectangle appears or disappears.
            if (Message.Msg == WM_KILLFOCUS) {
                FSpaceDown = false;
                setPressed(false);
            }
            Invalidate();
            break;
        case WM_GETDLGCODE:
            // The cases that return skip the inherited Dispatch; the cases that break also pass
            // the message on at the end.
            Message.Result = DialogCode();
            return;
        case BM_CLICK:
            notifyClicked();
            return;
        case BM_GETSTATE:
            // Both bits can be set at once, e.g. BST_PUSHED | BST_FOCUS while the focused button
            // is held down.
            Message.Result = (FPressed ? BST_PUSHED : 0) | (Focused() ? BST_FOCUS : 0);
            return;
        case CN_COMMAND:
            if (HIWORD(Message.WParam) == BN_CLICKED) Clicked();
            return;
        case CM_DIALOGCHAR:
            // The character must be this caption's accelerator, and the control must be enabled
            // and showing. Result 1 tells the dialog the character was used.
            if (IsAccel(static_cast<Word>(Message.WParam), FText) && FEnabled && IsShowing()) {
                Accelerated();
                Message.Result = 1;
            }
            return;
        case CM_TEXTCHANGED:
            Invalidate();
            return;
        default:
            break;
    }
    TCustomControl::Dispatch(Message);
}

// ---- TButton ----

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    // Default size of a new button: 75 × 25.
    FWidth = 75;
    FHeight = 25;
}

namespace {

// Walks the child controls depth first, so buttons inside nested containers are reached too; a
// button that is also a windowed control is both visited and searched.
void forEachButton(TWinControl* parent, const std::function<void(TButton*)>& fn) {
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* c = parent->GetControls(i);
        if (auto* b = dynamic_cast<TButton*>(c)) fn(b);
        if (auto* w = dynamic_cast<TWinControl*>(c)) forEachButton(w, fn);
    }
}

}  // namespace

// While focus is on a button of the same form, only that button acts as the default. Otherwise the
// Default flag decides. For example, with focus on OK and Default set on Cancel, OK answers true
// and Cancel false; with focus in an edit box, Cancel answers true.
bool TButton::IsActiveDefault() const {
    TWinControl* focused = TWinControl::FindControl(GetFocus());
    if (auto* b = dynamic_cast<TButton*>(focused); b && GetParentForm(b) == GetParentForm(this))
        return b == this;
    return FDefault;
}

// Focus moving onto or off a button changes which button shows the default ring, so every button
// with Default set in the form is repainted, as well as this one.
void TButton::defaultLookChanged() {
    if (TCustomForm* form = GetParentForm(this)) {
        forEachButton(form, [](TButton* b) {
            if (b->FDefault) b->Invalidate();
        });
    }
    Invalidate();
}

void TButton::SetDefault(bool Value) {
    if (FDefault == Value) return;
    FDefault = Value;
    Invalidate();
}

LRESULT TButton::DialogCode() const {
    return DLGC_BUTTON | (IsActiveDefault() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

// Skips the focus change and the WM_COMMAND route: the button clicks itself directly, which also
// applies its modal result.
void TButton::Accelerated() { Click(); }

void TButton::Click() {
    // A modal result other than mrNone is passed to the parent form before the inherited Click
    // runs.
    if (FModalResult != mrNone) {
        if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
    }
    TButtonControl::Click();
}

void TButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CM_DIALOGKEY: {
            const Word key = static_cast<Word>(Message.WParam);
            // Enter and Escape count only with no Shift, Alt or Ctrl held. Enter goes to the
            // active default button, Escape to a button with Cancel set. Result 1 claims the key,
            // so it goes no further.
            const bool plain =
                (KeyDataToShiftState(static_cast<LONG>(Message.LParam)) & (ssShift | ssAlt | ssCtrl)) == 0;
            if (plain && ((key == VK_RETURN && IsActiveDefault()) || (key == VK_ESCAPE && FCancel)) &&
                CanFocus()) {
                Click();
                Message.Result = 1;
            }
            return;
        }
        // The base handles the focus change first; then the default ring of the other buttons is
        // brought up to date.
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TButtonControl::Dispatch(Message);
            defaultLookChanged();
            return;
        default:
            TButtonControl::Dispatch(Message);
            return;
    }
}

// An active default or focused button gets a one-pixel window-frame ring, and the face is drawn
// one pixel further in. A pressed face is a flat shadow frame around a fill; an unpressed face is
// the raised frame control. A pressed caption moves one pixel down and right. The focus rectangle
// sits 4 pixels inside the client area; for 75 × 25 it is (4,4,71,21).
void TButton::Paint() {
    TCanvas* c = GetCanvas();
    TRect r = GetClientRect();
    const bool frame = IsActiveDefault() || Focused();
    c->GetBrush()->SetStyle(bsSolid);
    if (frame) {
        // The default button's extra black ring.
        c->GetBrush()->SetColor(clWindowFrame);
        c->FrameRect(r);
        r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
    if (FPressed) {
        c->GetBrush()->SetColor(clBtnShadow);
        c->FrameRect(r);
        c->GetBrush()->SetColor(FColor);
        c->FillRect(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
    } else {
        TRect face = r;
        DrawFrameControl(c, face, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    TRect text = GetClientRect();
    if (FPressed) {
        text.Left += 1;
        text.Top += 1;
        text.Right += 1;
        text.Bottom += 1;
    }
    drawCaption(c, text, DT_CENTER);
    if (Focused()) {
        const TRect fr = GetClientRect();
        c->DrawFocusRect(Rect(fr.Left + 4, fr.Top + 4, fr.Right - 4, fr.Bottom - 4));
    }
}

// ---- Check boxes and radio buttons ----

namespace {

// The box and the caption of a check box or radio button: the box at the
// left edge (taRightJustify) or the right edge, centred vertically.
void boxLayout(const TRect& client, TAlignment alignment, TRect& box, TRect& caption) {
    // Centres the 13-pixel box vertically: in a 17-pixel-high client with Top 0, top = (17 − 13) /
    // 2 = 2. With taLeftJustify the box goes on the right and the caption on the left, with a
    // 4-pixel gap between them.
    const int top = client.Top + (client.Height() - kBoxSize) / 2;
    if (alignment == taLeftJustify) {
        box = Bounds(client.Right - kBoxSize, top, kBoxSize, kBoxSize);
        caption = Rect(client.Left, client.Top, client.Right - kBoxSize - 4, client.Bottom);
    } else {
        box = Bounds(client.Left, top, kBoxSize, kBoxSize);
        caption = Rect(client.Left + kBoxSize + 4, client.Top, client.Right, client.Bottom);
    }
}

// The focus frame hugs the caption's text.
TRect captionFocusRect(TCanvas* c, const WideString& text, const TRect& caption) {
    // The text is measured with DT_CALCRECT and centred as DT_VCENTER centres it. The rectangle
    // gets one pixel of margin, and its right edge is clipped to the caption area.
    TRect m = caption;
    DrawText(c, text, m, DT_CALCRECT | DT_SINGLELINE);
    const int top = caption.Top + (caption.Height() - m.Height()) / 2;
    return Rect(caption.Left - 1, top - 1, std::min(caption.Right, caption.Left + m.Width() + 1),
                top + m.Height() + 1);
}

}  // namespace

// Default size of a new check box: 97 × 17.
TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    FWidth = 97;
    FHeight = 17;
}

// Click fires on every real change of state, including changes set through BM_SETCHECK or code,
// not only user clicks.
void TCheckBox::SetState(TCheckBoxState Value) {
    if (FState == Value) return;
    FState = Value;
    Invalidate();
    Click();
}

void TCheckBox::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Invalidate();
}

// Cycles unchecked → grayed (only when AllowGrayed) → checked → unchecked. Without AllowGrayed the
// cycle is just unchecked ↔ checked.
void TCheckBox::Toggle() {
    switch (FState) {
        case cbUnchecked:
            SetState(FAllowGrayed ? cbGrayed : cbChecked);
            break;
        case cbChecked:
            SetState(cbUnchecked);
            break;
        case cbGrayed:
            SetState(cbChecked);
            break;
    }
}

void TCheckBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case BM_GETCHECK:
            Message.Result = FState == cbChecked ? BST_CHECKED : FState == cbGrayed ? BST_INDETERMINATE : 0;
            return;
        case BM_SETCHECK:
            // Any WParam other than BST_CHECKED or BST_INDETERMINATE unchecks the box.
            SetState(Message.WParam == BST_CHECKED         ? cbChecked
                     : Message.WParam == BST_INDETERMINATE ? cbGrayed
                                                           : cbUnchecked);
            return;
        default:
            TButtonControl::Dispatch(Message);
    }
}

// Shared by check boxes and radio buttons: fills the whole client with the face colour, then adds
// the pushed and inactive flags to the caller's state. The focus frame is drawn only when there is
// caption text to hug.
void TButtonControl::paintBoxButton(unsigned State, TAlignment Alignment) {
    TCanvas* c = GetCanvas();
    const TRect client = GetClientRect();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(client);
    TRect box, caption;
    boxLayout(client, Alignment, box, caption);
    if (FPressed) State |= DFCS_PUSHED;
    if (!FEnabled) State |= DFCS_INACTIVE;
    DrawFrameControl(c, box, DFC_BUTTON, State);
    drawCaption(c, caption, DT_LEFT);
    if (Focused() && !FText.empty()) c->DrawFocusRect(captionFocusRect(c, FText, caption));
}

// Width the box and caption need: 13 for the box, 4 for the gap, the text width, and 1 spare pixel
// for the focus frame. A 40-pixel caption gives 58; an empty caption gives 17.
int TButtonControl::boxFaceWidth() {
    TImageCanvas measure(1, 1);
    measure.SetFont(GetFont());
    TRect m = Rect(0, 0, 0, 0);
    // Measured as drawCaption draws it: the accelerator's "&" takes no room.
    // The focus frame hugs the caption with a pixel to spare on its right.
    if (!FText.empty()) DrawText(&measure, FText, m, DT_CALCRECT | DT_SINGLELINE);
    return kBoxSize + 4 + m.Width() + (FText.empty() ? 0 : 1);
}

void TCheckBox::Paint() {
    unsigned state = DFCS_BUTTONCHECK;
    if (FState == cbChecked) state |= DFCS_CHECKED;
    // Grayed is drawn as a checked three-state box.
    if (FState == cbGrayed) state |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    paintBoxButton(state, FAlignment);
}

// Default size of a new radio button: 113 × 17.
TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    FWidth = 113;
    FHeight = 17;
    FTabStop = false;  // only the checked button of a group is a tab stop
}

// Checking a button unchecks every other radio button with the same parent; buttons in nested
// containers are not affected. Those siblings return before Click, because they are being
// unchecked, so only the newly checked button fires Click. The tab stop moves with the check.
void TRadioButton::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    SetTabStop(Value);
    Invalidate();
    if (!Value) return;
    if (FParent) {
        for (int i = 0; i < FParent->GetControlCount(); ++i) {
            if (auto* r = dynamic_cast<TRadioButton*>(FParent->GetControls(i)); r && r != this)
                r->SetChecked(false);
        }
    }
    Click();
}

void TRadioButton::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Invalidate();
}

void TRadioButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case BM_GETCHECK:
            Message.Result = FChecked ? BST_CHECKED : BST_UNCHECKED;
            return;
        case BM_SETCHECK:
            // Any WParam other than BST_CHECKED unchecks the button.
            SetChecked(Message.WParam == BST_CHECKED);
            return;
        default:
            TButtonControl::Dispatch(Message);
    }
}

void TRadioButton::Paint() { paintBoxButton(DFCS_BUTTONRADIO | (FChecked ? DFCS_CHECKED : 0), FAlignment); }

// ---- TGroupBox ----

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    // A group box holds child controls.
    FControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque |
                    csDoubleClicks | csReplicatable;
    FWidth = 185;
    FHeight = 105;
    FColor = clBtnFace;
}

// The font height is cached; a negative value means not measured. Text and font changes reset it
// to -1.
int TCustomGroupBox::captionHeight() {
    if (FCaptionHeight < 0) FCaptionHeight = fontHeight(GetFont());
    return FCaptionHeight;
}

// Children sit below the caption and 2 pixels in from each edge. A 185 × 105 client with a
// 13-pixel caption gives (2,15,183,103).
void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
    Rect.Top += captionHeight();
    Rect = kiv::Rect(Rect.Left + 2, Rect.Top + 2, Rect.Right - 2, Rect.Bottom - 2);
}

// The frame's top line runs through the middle of the caption. With h = 13 it lies at 13 / 2 − 1 =
// 5. The caption is measured from x = 8, and its rectangle is filled with the face colour so the
// line does not show behind the text. A disabled caption is drawn in the grey text colour.
void TCustomGroupBox::Paint() {
    TCanvas* c = GetCanvas();
    const TRect client = GetClientRect();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(client);
    c->SetFont(GetFont());
    const int h = c->TextHeight(u"0");
    // The etched frame: a light ring one pixel down-right of a dark one.
    TRect frame = Rect(client.Left, client.Top + h / 2 - 1, client.Right, client.Bottom);
    c->GetBrush()->SetColor(clBtnHighlight);
    c->FrameRect(Rect(frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom));
    c->GetBrush()->SetColor(clBtnShadow);
    c->FrameRect(Rect(frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1));
    if (FText.empty()) return;
    TRect text = Rect(8, 0, client.Right - 8, h);
    DrawText(c, FText, text, DT_CALCRECT | DT_SINGLELINE);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(text);
    c->GetBrush()->SetStyle(bsClear);
    if (!FEnabled) c->GetFont()->SetColor(clGrayText);
    DrawText(c, FText, text, DT_LEFT | DT_SINGLELINE);
}

void TCustomGroupBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CM_DIALOGCHAR:
            // The caption's accelerator focuses the first control inside.
            if (IsAccel(static_cast<Word>(Message.WParam), FText) && CanFocus() && IsShowing()) {
                SelectNext(nullptr, true, true);
                Message.Result = 1;
                return;
            }
            TCustomControl::Dispatch(Message);
            return;
        case CM_TEXTCHANGED:
        case CM_FONTCHANGED:
            // Clearing the cached height makes the next layout measure the new font; Realign moves
            // the children under the caption's new height.
            FCaptionHeight = -1;
            Realign();
            Invalidate();
            TCustomControl::Dispatch(Message);
            return;
        default:
            TCustomControl::Dispatch(Message);
    }
}

// ---- TRadioGroup ----

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), FItems(std::make_unique<TStringList>()) {
    // Any change to the item list rebuilds the buttons.
    FItems->OnChange = [this](TObject*) { updateButtons(); };
}

TRadioGroup::~TRadioGroup() {
    // The OnChange handler holds this group, so it is cleared before the buttons go.
    FItems->OnChange = nullptr;
    FButtons.clear();
}

TRadioButton* TRadioGroup::GetButtons(int Index) const {
    // An out-of-range index raises EListError with the index in the message.
    if (Index < 0 || Index >= static_cast<int>(FButtons.size()))
        throw EListError(u"List index out of bounds (" + Utf8ToUtf16(std::to_string(Index)) + u")");
    return FButtons[static_cast<size_t>(Index)].get();
}

void TRadioGroup::SetItemIndex(int Value) {
    const int count = static_cast<int>(FButtons.size());
    // Out-of-range values are clamped rather than refused. With 5 buttons, 9 becomes 4 and −7
    // becomes −1 (no selection).
    Value = std::clamp(Value, -1, count - 1);
    if (Value == FItemIndex) return;
    // FUpdating keeps the buttons' own clicks from reaching buttonClicked, so a change fires
    // exactly one Click of the group.
    FUpdating = true;
    if (FItemIndex >= 0 && FItemIndex < count) FButtons[static_cast<size_t>(FItemIndex)]->SetChecked(false);
    FItemIndex = Value;
    if (Value >= 0) FButtons[static_cast<size_t>(Value)]->SetChecked(true);
    FUpdating = false;
    Click();
}

void TRadioGroup::SetColumns(int Value) {
    // Columns outside 1..16 raise EInvalidArgument.
    if (Value < 1 || Value > 16) throw EInvalidArgument("Columns must be between 1 and 16");
    if (FColumns == Value) return;
    FColumns = Value;
    arrangeButtons();
}

// Ignored while the group sets checks itself. Only a button that is checked after its click
// updates ItemIndex and fires the group's Click.
void TRadioGroup::buttonClicked(TObject* Sender) {
    if (FUpdating) return;
    for (size_t i = 0; i < FButtons.size(); ++i) {
        if (FButtons[i].get() == Sender && FButtons[i]->GetChecked()) {
            FItemIndex = static_cast<int>(i);
            Click();
        }
    }
}

// Makes the buttons match the items: it trims or adds buttons owned by FButtons and parented to
// the group, then resets each caption and check. A selection at or beyond the new count becomes
// −1.
void TRadioGroup::updateButtons() {
    const int count = FItems->GetCount();
    FUpdating = true;
    while (static_cast<int>(FButtons.size()) > count) FButtons.pop_back();
    while (static_cast<int>(FButtons.size()) < count) {
        auto b = std::make_unique<TRadioButton>(nullptr);
        b->OnClick = [this](TObject* s) { buttonClicked(s); };
        b->SetParent(this);
        FButtons.push_back(std::move(b));
    }
    for (int i = 0; i < count; ++i) {
        TRadioButton* b = FButtons[static_cast<size_t>(i)].get();
        b->SetCaption(FItems->Get(i));
        b->SetChecked(i == FItemIndex);
    }
    FUpdating = false;
    if (FItemIndex >= count) FItemIndex = -1;
    arrangeButtons();
}

// Fills the buttons column by column. Example: 5 buttons, 2 columns, 185 × 105, caption 13 → 3 per
// column, width (185 − 10) / 2 = 87, room 87, height 29, top margin 14. Button 4 (column 1, row 1)
// lands at (95, 43).
void TRadioGroup::arrangeButtons() {
    const int count = static_cast<int>(FButtons.size());
    if (count == 0) return;
    const int h = captionHeight();
    const int perColumn = (count + FColumns - 1) / FColumns;
    const int width = (FWidth - 10) / FColumns;
    const int room = FHeight - h - 5;
    // Keeps the height at least 1 when the room is smaller than the number of rows.
    const int height = std::max(1, room / perColumn);
    const int topMargin = h + 1 + (room % perColumn) / 2;
    for (int i = 0; i < count; ++i) {
        FButtons[static_cast<size_t>(i)]->SetBounds((i / perColumn) * width + 8,
                                                    (i % perColumn) * height + topMargin, width, height);
    }
}

void TRadioGroup::Resize() {
    arrangeButtons();
    TCustomGroupBox::Resize();
}

void TRadioGroup::Dispatch(TMessage& Message) {
    // The base runs first so the cached caption height is cleared before the buttons are laid out
    // for the new font.
    if (Message.Msg == CM_FONTCHANGED) {
        TCustomGroupBox::Dispatch(Message);
        arrangeButtons();
        return;
    }
    TCustomGroupBox::Dispatch(Message);
}

}  // namespace kiv
