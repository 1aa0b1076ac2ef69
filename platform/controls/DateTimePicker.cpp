// TDateTimePicker (see DateTimePicker.h): the field, the drop-down calendar
// and the keys.
#include "platform/controls/DateTimePicker.h"

#include <cmath>

#include "platform/graphics/DrawParts.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Input.h"

namespace kiv {

// The calendar dropped below the field: a window of its own on the desktop
// that never takes the focus; picking a day closes it through the picker.
class TDateTimePicker::TDropCalendar : public TMonthCalendar {
public:
    // The calendar starts hidden and out of the tab order; it appears only when dropDown calls
    // SetVisible(true), and closeUp hides it again.
    explicit TDropCalendar(TDateTimePicker* Picker) : TMonthCalendar(Picker), FPicker(Picker) {
        FVisible = false;
        SetTabStop(false);
        SetAutoSize(true);
    }
    // The calendar handles the message first; only after that is an MCN_SELECT notification,
    // reflected back to it as CN_NOTIFY, turned into closeUp(true), which reads the calendar's
    // date with GetDate, fires OnChange when the day differs and then OnCloseUp.
    void Dispatch(TMessage& Message) override {
        TMonthCalendar::Dispatch(Message);
        if (Message.Msg != CN_NOTIFY) return;
        const auto* hdr = LParamToPtr<NMHDR>(Message.LParam);
        if (hdr && hdr->code == MCN_SELECT) FPicker->closeUp(true);
    }

protected:
    // The calendar counts as able to show without a parent window only while the picker it was
    // given as parent has a window of its own.
    bool ShowsWithoutParent() const override { return GetParent() && GetParent()->HandleAllocated(); }
    void CreateParams(TCreateParams& Params) override {
        TMonthCalendar::CreateParams(Params);
        // WS_VISIBLE is cleared so making the window never shows it early; WS_EX_TOPMOST keeps it
        // above other windows while it is dropped.
        Params.Style = (Params.Style & ~(WS_TABSTOP | WS_VISIBLE)) | WS_CHILD | WS_BORDER;
        Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    }
    // Once the window exists it is moved onto the desktop, so it is not clipped to the picker's
    // small field; the parent set in the picker's constructor stays, and that is what
    // ShowsWithoutParent checks.
    void CreateWnd() override {
        TMonthCalendar::CreateWnd();
        ::kiv::SetParent(FHandle, nullptr);
    }

private:
    TDateTimePicker* FPicker;
};

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = csOpaque | csDoubleClicks | csFixedHeight | csCaptureMouse | csClickEvents;
    FColor = clWindow;
    SetTabStop(true);
    // The date holds whole days only: floor drops the fraction, so a Now() of 45000.75 becomes
    // 45000.
    FDate = std::floor(Now());
    TImageCanvas measure(1, 1);
    measure.SetFont(GetFont());
    // The height is one line of the font, measured on a scratch canvas because there is no window
    // yet, plus 8 pixels.
    SetBounds(0, 0, 186, measure.TextHeight(u"Wg") + 8);
    // The picker is the calendar's owner (it frees it) and its parent, so the calendar's
    // ShowsWithoutParent sees the picker's window.
    FCalendar = new TDropCalendar(this);
    FCalendar->SetParent(this);
}

// With FDropped cleared, a closeUp reached while the picker and its calendar are torn down returns
// at once, firing neither OnChange nor OnCloseUp.
TDateTimePicker::~TDateTimePicker() { FDropped = false; }

TMonthCalendar* TDateTimePicker::GetCalendar() const { return FCalendar; }

// Only floors, stores and repaints: a date set from code fires no OnChange, unlike changeByUser.
void TDateTimePicker::SetDate(TDateTime Value) {
    Value = std::floor(Value);
    if (Value == FDate) return;
    FDate = Value;
    Invalidate();
}

WideString TDateTimePicker::GetText() const { return DateToStr(FDate); }

void TDateTimePicker::changeByUser(TDateTime Value) {
    Value = std::floor(Value);
    if (Value == FDate) return;
    FDate = Value;
    Invalidate();
    if (OnChange) OnChange(this);
}

// The button is as wide as a vertical scroll bar, but never wider than the client area, and takes
// its full height.
TRect TDateTimePicker::ButtonRect() const {
    const TRect c = GetClientRect();
    const int w = std::min(GetSystemMetrics(SM_CXVSCROLL), c.Width());
    return Rect(c.Right - w, c.Top, c.Right, c.Bottom);
}

void TDateTimePicker::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TDateTimePicker::Paint() {
    TCanvas* c = GetCanvas();
    const TRect client = GetClientRect();
    TRect button = ButtonRect();
    const TRect field = Rect(client.Left, client.Top, button.Left, client.Bottom);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FEnabled ? FColor : clBtnFace);
    c->FillRect(field);
    c->SetFont(GetFont());
    c->GetFont()->SetColor(FEnabled ? GetFont()->GetColor() : clGrayText);
    c->GetBrush()->SetStyle(bsClear);
    TRect text = Rect(field.Left + 2, field.Top, field.Right - 1, field.Bottom);
    DrawText(c, GetText(), text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    DrawFrameControl(
        c, button, DFC_SCROLL,
        DFCS_SCROLLCOMBOBOX | (FDropped ? DFCS_PUSHED | DFCS_FLAT : 0) | (FEnabled ? 0 : DFCS_INACTIVE));
}

void TDateTimePicker::SetDroppedDown(bool Value) {
    if (Value) {
        dropDown();
    } else {
        closeUp(false);
    }
}

// OnDropDown may itself drop the calendar or destroy the window, so both are checked again before
// the calendar is sized and placed.
void TDateTimePicker::dropDown() {
    if (FDropped || !HandleAllocated() || !FEnabled) return;
    if (OnDropDown) OnDropDown(this);
    if (FDropped || !HandleAllocated()) return;
    FCalendar->SetFont(GetFont());
    FCalendar->HandleNeeded();
    FCalendar->SetDate(FDate);
    const TSize size = FCalendar->MinimumSize();
    TRect field;
    GetWindowRect(FHandle, field);
    // Below the field, or above it when the work area ends first.
    const TRect area = GetWorkArea();
    int top = field.Bottom;
    // Example: field top 600, bottom 621, calendar 160 high, work area bottom 768: 621 + 160 = 781
    // passes the bottom and 600 - 160 = 440 is inside, so top becomes 440; when neither fits the
    // calendar stays below.
    if (top + size.cy > area.Bottom && field.Top - size.cy >= area.Top) top = field.Top - size.cy;
    int left = field.Left;
    // Past the right edge the calendar moves left to end at the area's right edge, but never
    // further left than the area's left edge.
    if (left + size.cx > area.Right) left = std::max(area.Left, area.Right - size.cx);
    FCalendar->SetBounds(left, top, size.cx, size.cy);
    // FDropped is set before the calendar shows, so Paint draws the button pushed and KeyDown and
    // WM_GETDLGCODE treat keys as for an open calendar.
    FDropped = true;
    FCalendar->SetVisible(true);
    Invalidate();
}

// The calendar is hidden and FDropped cleared before OnChange and OnCloseUp run, so their handlers
// see the picker closed, and a closeUp called from them returns at once.
void TDateTimePicker::closeUp(bool Take) {
    if (!FDropped) return;
    FDropped = false;
    FCalendar->SetVisible(false);
    Invalidate();
    if (Take) changeByUser(FCalendar->GetDate());
    if (OnCloseUp) OnCloseUp(this);
}

// A left press focuses the picker first; one on the button toggles the calendar, and closing it
// that way keeps the old date.
void TDateTimePicker::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        const TRect b = ButtonRect();
        if (X >= b.Left && X < b.Right && Y >= b.Top && Y < b.Bottom) {
            if (FDropped) {
                closeUp(false);
            } else {
                dropDown();
            }
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

// Alt+Up, Alt+Down and F4 toggle the calendar, and closing it by key takes its day, unlike a click
// on the button; setting Key to 0 marks each handled key before the base class sees it.
void TDateTimePicker::KeyDown(Word& Key, TShiftState Shift) {
    const bool alt = (Shift & ssAlt) != 0;
    if (((Key == VK_DOWN || Key == VK_UP) && alt) || (Key == VK_F4 && !alt)) {
        if (FDropped) {
            closeUp(true);
        } else {
            dropDown();
        }
        Key = 0;
    } else if (!alt && FDropped && (Key == VK_RETURN || Key == VK_ESCAPE)) {
        closeUp(Key == VK_RETURN);
        Key = 0;
    } else if (!alt && !FDropped && (Key == VK_UP || Key == VK_DOWN)) {
        // With the calendar closed, Up adds one day and Down takes one away, firing OnChange each
        // time.
        changeByUser(FDate + (Key == VK_UP ? 1 : -1));
        Key = 0;
    }
    TCustomControl::KeyDown(Key, Shift);
}

// Losing the focus or a cancel-mode message closes the calendar without taking its day, and the
// message then still goes on to the base class.
void TDateTimePicker::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_GETDLGCODE:
            // Arrows are the picker's; Enter and Esc too while the calendar is up.
            Message.Result = DLGC_WANTARROWS | (FDropped ? DLGC_WANTALLKEYS : 0);
            return;
        case WM_KILLFOCUS:
            closeUp(false);
            break;
        case WM_CANCELMODE:
            closeUp(false);
            break;
        default:
            break;
    }
    TCustomControl::Dispatch(Message);
}

}  // namespace kiv
