// The up-down control.
//
// Order of the file: settings and the associate (placing the control beside
// it, the hook that gives it the arrow keys, reading and writing its text);
// stepping (ask, move, tell); holding a button (capture, first delay and
// repeat on the timer); the message table with the UDM_ messages; painting.
#include "platform/controls/UpDown.h"

#include <algorithm>
#include <climits>

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/DrawParts.h"
#include "platform/windows/Timers.h"

namespace kiv {

namespace {

// Identifies the repeat timer in SetTimer, KillTimer and the WM_TIMER check in udMessage.
constexpr std::uintptr_t kRepeatTimer = 1;
// A held button steps once, again after the first delay, then at the rate.
constexpr UINT kFirstDelay = 500;
// The first delay is applied in press and the rate in timer, which re-arms the same timer on its
// first tick.
constexpr UINT kRepeatRate = 100;

// "1,234" with thousands, "-56", or "0x1F" in base 16.
WideString positionText(int value, bool thousands, int base) {
    // Hex ignores Thousands. Decimal formats the magnitude and adds the sign afterwards, widening
    // to Int64 first so negating INT_MIN cannot overflow.
    if (base == 16) return Format(u"0x%X", {value});
    WideString digits = IntToStr(value < 0 ? -static_cast<Int64>(value) : value);
    if (thousands) {
        // Commas go in from the right every three digits. Earlier positions don't move, so
        // "1234567" gets one at 4 and then at 1: "1,234,567". Three digits or fewer get none.
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<size_t>(i), 1, u',');
    }
    if (value < 0) digits.insert(digits.begin(), u'-');
    return digits;
}

// The number an associate's text holds, separators of thousands allowed.
bool parsePosition(const WideString& text, int base, int& value) {
    // Commas and spaces are dropped anywhere, so "1 234" and "1,234" both read as 1234.
    WideString plain;
    for (char16_t c : text)
        if (c != u',' && c != u' ') plain += c;
    if (base == 16) {
        // In base 16 a leading "0x" becomes "$" ("0x1F" to "0$1F" to "$1F"), and any other text
        // gets "$" prepended unless it already starts with one. A bare "0x" is too short for the
        // first branch and becomes "$0x".
        if (plain.size() > 2 && plain[0] == u'0' && (plain[1] == u'x' || plain[1] == u'X')) {
            plain[1] = u'$';
            plain.erase(plain.begin());
        } else if (!plain.empty() && plain[0] != u'$') {
            plain.insert(plain.begin(), u'$');
        }
    }
    // When parsing fails the caller keeps its old position.
    return TryStrToInt(plain, value);
}

}  // namespace

TCustomUpDown::TCustomUpDown(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = csCaptureMouse | csOpaque | csFixedWidth;
    FWidth = 17;
    FHeight = 25;
    FColor = clBtnFace;
    // One acceleration entry: step 1 from the start of a hold.
    FAccel = {UDACCEL{0, 1}};
}

TCustomUpDown::~TCustomUpDown() {
    // The associate's window procedure is restored before the up-down stops hearing of its
    // destruction.
    unhookAssociate();
    if (FAssociate) FAssociate->RemoveFreeNotification(this);
}

// ---- Settings and the associate ----

void TCustomUpDown::SetAssociate(TWinControl* Value) {
    if (Value == FAssociate) return;
    // Self-association is refused before anything changes.
    if (Value == this) throw EInvalidArgument("An up-down cannot be its own associate");
    // The old associate gets its window procedure back before FAssociate is overwritten, because
    // unhookAssociate works through FAssociate.
    if (FAssociate) {
        unhookAssociate();
        FAssociate->RemoveFreeNotification(this);
    }
    FAssociate = Value;
    if (!FAssociate) return;
    FAssociate->FreeNotification(this);
    hookAssociate();
    // The new associate is resized and filled with the current position straight away.
    placeBeside();
    writeAssociate();
}

void TCustomUpDown::SetAlignButton(TUDAlignButton Value) {
    if (FAlignButton == Value) return;
    FAlignButton = Value;
    placeBeside();
}

void TCustomUpDown::SetMin(int Value) {
    // The check comes first, so a refused value leaves Min and Position untouched. SetPosition
    // then re-clamps and rewrites the associate's text.
    if (Value > FMax) throw EInvalidArgument("Up-down Min must not be above Max");
    FMin = Value;
    SetPosition(FPosition);
}

void TCustomUpDown::SetMax(int Value) {
    if (Value < FMin) throw EInvalidArgument("Up-down Max must not be below Min");
    FMax = Value;
    SetPosition(FPosition);
}

void TCustomUpDown::SetPosition(int Value) {
    // Every position set here is clamped and echoed to the associate.
    FPosition = std::clamp(Value, FMin, FMax);
    writeAssociate();
}

void TCustomUpDown::SetIncrement(int Value) {
    FIncrement = Value;
    // Replaces any table set by UDM_SETACCEL with a single entry stepping by the magnitude of
    // Value from the first second.
    FAccel = {UDACCEL{0, static_cast<UINT>(std::abs(Value))}};
}

void TCustomUpDown::SetOrientation(TUDOrientation Value) {
    if (FOrientation == Value) return;
    FOrientation = Value;
    Invalidate();
}

void TCustomUpDown::SetThousands(bool Value) {
    if (FThousands == Value) return;
    FThousands = Value;
    writeAssociate();
}

void TCustomUpDown::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    // The saved procedure is dropped, not put back, since the associate is going away.
    if (Operation == opRemove && AComponent == FAssociate) {
        FAssociate = nullptr;  // its window procedure goes with it
        FAssociateProc = nullptr;
    }
}

// The up-down takes the side of the associate it is aligned to, inside
// the associate's former width, and the associate's height.
void TCustomUpDown::placeBeside() {
    if (!FAssociate) return;
    // The up-down moves into the associate's parent so that both share coordinates.
    if (FAssociate->GetParent() && FAssociate->GetParent() != GetParent()) SetParent(FAssociate->GetParent());
    const TRect a = FAssociate->GetBoundsRect();
    // The width is capped so at least one pixel of associate remains. A 100-wide associate with
    // FWidth 17 keeps 83, while a 10-wide one gets w = 9 and keeps 1.
    const int w = std::min(FWidth, std::max(0, a.Width() - 1));
    if (FAlignButton == udRight) {
        FAssociate->SetBounds(a.Left, a.Top, a.Width() - w, a.Height());
        SetBounds(a.Right - w, a.Top, w, a.Height());
    } else {
        FAssociate->SetBounds(a.Left + w, a.Top, a.Width() - w, a.Height());
        SetBounds(a.Left, a.Top, w, a.Height());
    }
}

// Up and Down in the associate step the position, when ArrowKeys says so.
void TCustomUpDown::hookAssociate() {
    FAssociateProc = FAssociate->WindowProc;
    // The hook captures this, so it must be removed (unhookAssociate) before the up-down or the
    // associate changes. Every other message goes to the previous procedure.
    FAssociate->WindowProc = [this](TMessage& m) {
        if (m.Msg == WM_KEYDOWN && FArrowKeys && FEnabled && (m.WParam == VK_UP || m.WParam == VK_DOWN)) {
            step(m.WParam == VK_UP ? btNext : btPrev);
            // A key press has no matching release, so it ends the scroll at once.
            notifyScroll(SB_ENDSCROLL);
            m.Result = 0;
            return;
        }
        if (FAssociateProc) FAssociateProc(m);
    };
}

void TCustomUpDown::unhookAssociate() {
    if (FAssociate && FAssociateProc) FAssociate->WindowProc = FAssociateProc;
    FAssociateProc = nullptr;
}

// A number typed into the associate is where the next step starts.
void TCustomUpDown::readAssociate() {
    if (!FAssociate) return;
    int value;
    // An unparseable text leaves FPosition as it was.
    if (parsePosition(FAssociate->GetText(), FBase, value)) FPosition = std::clamp(value, FMin, FMax);
}

void TCustomUpDown::writeAssociate() {
    if (FAssociate) FAssociate->SetText(positionText(FPosition, FThousands, FBase));
}

// ---- Stepping ----

int TCustomUpDown::currentIncrement() const {
    const Int64 heldSeconds = FHeld ? (GetTickCount64() - FHeldSince) / 1000 : 0;
    // The last entry whose second count has passed wins, so the table is read in order. With
    // {0,1},{2,5},{5,20}, a 3-second hold gives 5.
    UINT inc = FAccel.empty() ? 1 : FAccel.front().nInc;
    for (const UDACCEL& a : FAccel)
        if (static_cast<Int64>(a.nSec) <= heldSeconds) inc = a.nInc;
    // nInc is unsigned, so it is capped at INT_MAX before iDelta negates it.
    return static_cast<int>(std::min<UINT>(inc, INT_MAX));
}

void TCustomUpDown::step(TUDBtnType button) {
    // Text typed into the associate becomes the starting point before the parent is asked.
    readAssociate();
    NMUPDOWN nm;
    nm.hdr.hwndFrom = FHandle;
    nm.hdr.idFrom = FHandle ? static_cast<UINT_PTR>(GetWindowLong(FHandle, GWL_ID)) : 0;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = FPosition;
    // currentIncrement is called once on whichever branch runs, so the magnitude is the same for
    // either button.
    nm.iDelta = button == btNext ? currentIncrement() : -currentIncrement();
    // A nonzero answer from the parent cancels the step entirely. Only with a handle is the parent
    // asked, and nm.iDelta is read back afterwards, so a parent that edits it changes the step.
    if (FHandle && NotifyParent(WM_NOTIFY, nm.hdr.idFrom, PtrToLParam(&nm)) != 0) return;
    // Summed in Int64 so that a position near INT_MAX plus the increment cannot overflow.
    const Int64 wanted = static_cast<Int64>(FPosition) + nm.iDelta;
    int next;
    if (wanted > FMax) {
        // A step past an end stops on that end. It wraps only when the position is already there:
        // Min 0, Max 100, position 95 plus 10 gives 100, and the next step with Wrap gives 0.
        next = FWrap && FPosition == FMax ? FMin : FMax;
    } else if (wanted < FMin) {
        next = FWrap && FPosition == FMin ? FMax : FMin;
    } else {
        next = static_cast<int>(wanted);
    }
    FPosition = next;
    writeAssociate();
    notifyScroll(SB_THUMBPOSITION);
    Click(button);
}

void TCustomUpDown::notifyScroll(int code) {
    if (!FHandle) return;
    // The position rides in the high word only for SB_THUMBPOSITION. SB_ENDSCROLL carries 0.
    NotifyParent(FOrientation == udVertical ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(code, code == SB_THUMBPOSITION ? FPosition : 0),
                 reinterpret_cast<LPARAM>(FHandle));
}

bool TCustomUpDown::CanChange() {
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TCustomUpDown::Click(TUDBtnType Button) {
    if (OnClick) OnClick(this, Button);
}

// ---- Holding a button ----

TUDBtnType TCustomUpDown::ButtonAt(TPoint P) const {
    // The vertical top half is btNext. For an odd height such as 25, mid is 12, so row 12 belongs
    // to btPrev.
    if (FOrientation == udVertical) return P.Y < FHeight / 2 ? btNext : btPrev;
    return P.X >= FWidth / 2 ? btNext : btPrev;
}

TRect TCustomUpDown::ButtonRect(TUDBtnType Button) const {
    if (FOrientation == udVertical) {
        const int mid = FHeight / 2;
        return Button == btNext ? Rect(0, 0, FWidth, mid) : Rect(0, mid, FWidth, FHeight);
    }
    const int mid = FWidth / 2;
    return Button == btNext ? Rect(mid, 0, FWidth, FHeight) : Rect(0, 0, mid, FHeight);
}

// A disabled control ignores presses.
void TCustomUpDown::press(TPoint p) {
    if (!FEnabled) return;
    FHeld = true;
    FHeldButton = ButtonAt(p);
    FOverHeld = true;
    // The hold start drives currentIncrement's acceleration lookup.
    FHeldSince = GetTickCount64();
    Invalidate();
    // The timer is armed before the immediate first step, so the first repeat comes kFirstDelay
    // later.
    SetTimer(FHandle, kRepeatTimer, kFirstDelay, nullptr);
    step(FHeldButton);
}

void TCustomUpDown::release() {
    if (!FHeld) return;
    FHeld = false;
    if (FHandle) KillTimer(FHandle, kRepeatTimer);
    Invalidate();
    // SB_ENDSCROLL is sent once per hold because FHeld is cleared above, however many release
    // messages arrive.
    notifyScroll(SB_ENDSCROLL);
}

// The held button repeats while the pointer stays on it.
void TCustomUpDown::timer() {
    // A tick after release just stops the timer.
    if (!FHeld) {
        KillTimer(FHandle, kRepeatTimer);
        return;
    }
    // Re-arming with the rate switches the first delay to the steady repeat. The timer keeps
    // running while the pointer is off the button, so steps resume when it returns.
    SetTimer(FHandle, kRepeatTimer, kRepeatRate, nullptr);
    if (FOverHeld) step(FHeldButton);
}

// ---- Message table ----

void TCustomUpDown::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CN_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(Message.LParam);
            // Returning 1 tells step that OnChanging refused the UDN_DELTAPOS.
            Message.Result = hdr && hdr->code == UDN_DELTAPOS && !CanChange() ? 1 : 0;
            return;
        }
        case WM_ERASEBKGND:
            // Paint covers the whole client area, so background erasing is skipped.
            Message.Result = 1;
            return;
        case CM_ENABLEDCHANGED:
            // A button held when the control is disabled is released, ending its scroll and timer.
            if (!FEnabled) release();
            TCustomControl::Dispatch(Message);
            Invalidate();
            return;
        default:
            TCustomControl::Dispatch(Message);
            return;
    }
}

void TCustomUpDown::DefaultHandler(TMessage& Message) {
    // Without a handle the UDM_ table is bypassed and the base handler answers.
    if (FHandle) {
        bool handled = true;
        const LRESULT result = udMessage(Message.Msg, Message.WParam, Message.LParam, handled);
        if (handled) {
            Message.Result = result;
            return;
        }
    }
    TCustomControl::DefaultHandler(Message);
}

LRESULT TCustomUpDown::udMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            press(LParamToPoint(lParam));
            return 0;
        case WM_MOUSEMOVE:
            if (FHeld) {
                const TPoint p = LParamToPoint(lParam);
                const bool over = ButtonRect(FHeldButton).Contains(p);
                if (over != FOverHeld) {
                    FOverHeld = over;
                    Invalidate();
                }
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
        case WM_CANCELMODE:
            release();
            return 0;
        case WM_TIMER:
            if (wParam == kRepeatTimer) {
                timer();
                return 0;
            }
            handled = false;
            return 0;
        // ---- UDM_ messages ----
        case UDM_SETRANGE: {
            const auto packed = static_cast<std::uint32_t>(lParam);
            // The packed 16-bit form puts Max in the low word and Min in the high word, each
            // signed. A reversed range is ignored, not thrown.
            const int max = static_cast<SmallInt>(LOWORD(packed)),
                      min = static_cast<SmallInt>(HIWORD(packed));
            if (min <= max) {
                FMin = min;
                FMax = max;
                SetPosition(FPosition);
            }
            return 0;
        }
        case UDM_GETRANGE:
            // Packed the same way as UDM_SETRANGE reads it.
            return static_cast<LRESULT>(static_cast<std::uint32_t>(MAKELONG(FMax, FMin)));
        case UDM_SETRANGE32: {
            const int min = static_cast<int>(static_cast<std::intptr_t>(wParam));
            const int max = static_cast<int>(lParam);
            if (min <= max) {
                FMin = min;
                FMax = max;
                SetPosition(FPosition);
            }
            return 0;
        }
        case UDM_GETRANGE32:
            // Either out-pointer may be null and is then skipped.
            if (auto* min = reinterpret_cast<int*>(wParam)) *min = FMin;
            if (auto* max = LParamToPtr<int>(lParam)) *max = FMax;
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            const int old = FPosition;
            SetPosition(msg == UDM_SETPOS ? static_cast<SmallInt>(LOWORD(static_cast<std::uint32_t>(lParam)))
                                          : static_cast<int>(lParam));
            // UDM_SETPOS answers the old position truncated to an unsigned 16-bit word, while
            // UDM_SETPOS32 gives it whole.
            return msg == UDM_SETPOS ? static_cast<LRESULT>(static_cast<Word>(old)) : old;
        }
        case UDM_GETPOS:
        case UDM_GETPOS32: {
            // The associate's text is read; a text that is no number is an error.
            bool error = false;
            if (FAssociate) {
                int value;
                error = !parsePosition(FAssociate->GetText(), FBase, value);
                // A text that fails to parse keeps the old position but is reported as an error:
                // the high word for UDM_GETPOS, or the int behind lParam for UDM_GETPOS32.
                if (!error) FPosition = std::clamp(value, FMin, FMax);
            }
            if (msg == UDM_GETPOS32) {
                if (auto* e = LParamToPtr<int>(lParam)) *e = error ? 1 : 0;
                return FPosition;
            }
            return static_cast<LRESULT>(static_cast<std::uint32_t>(MAKELONG(FPosition, error ? 1 : 0)));
        }
        case UDM_SETBUDDY: {
            const HWND old = FAssociate && FAssociate->HandleAllocated() ? FAssociate->GetHandle() : nullptr;
            // A handle FindControl cannot match becomes a null associate, which detaches the
            // current one. The old associate's handle is the answer.
            SetAssociate(FindControl(reinterpret_cast<HWND>(wParam)));
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(FAssociate ? FAssociate->GetHandle() : nullptr);
        case UDM_SETACCEL: {
            const auto* accel = LParamToPtr<const UDACCEL>(lParam);
            // A null table, zero entries or more than 64 leaves the table unchanged and answers 0.
            if (!accel || wParam == 0 || wParam > 64) return 0;
            FAccel.assign(accel, accel + wParam);
            return 1;
        }
        case UDM_GETACCEL: {
            auto* accel = LParamToPtr<UDACCEL>(lParam);
            const size_t n = std::min<size_t>(wParam, FAccel.size());
            // At most wParam entries are copied, but the answer is the full table size.
            if (accel) std::copy(FAccel.begin(), FAccel.begin() + static_cast<std::ptrdiff_t>(n), accel);
            return static_cast<LRESULT>(FAccel.size());
        }
        case UDM_SETBASE: {
            // Only bases 10 and 16 are accepted. The old base is answered and the associate's text
            // is rewritten in the new one.
            if (wParam != 10 && wParam != 16) return 0;
            const int old = FBase;
            FBase = static_cast<int>(wParam);
            writeAssociate();
            return old;
        }
        case UDM_GETBASE:
            return FBase;
        default:
            handled = false;
            return 0;
    }
}

// ---- Painting ----

void TCustomUpDown::Paint() {
    TCanvas* c = GetCanvas();
    const bool vertical = FOrientation == udVertical;
    for (TUDBtnType b : {btNext, btPrev}) {
        TRect r = ButtonRect(b);
        unsigned state = vertical ? (b == btNext ? DFCS_SCROLLUP : DFCS_SCROLLDOWN)
                                  : (b == btNext ? DFCS_SCROLLRIGHT : DFCS_SCROLLLEFT);
        // A held button only looks pushed while the pointer stays over it, matching when timer
        // steps.
        if (FHeld && FOverHeld && b == FHeldButton) state |= DFCS_PUSHED;
        if (!FEnabled) state |= DFCS_INACTIVE;
        DrawFrameControl(c, r, DFC_SCROLL, state);
    }
}

}  // namespace kiv
