// TZezaHint: show beside a point, hide on request or by its timer.
#include "controls/KivHint.h"

#include "platform/windows/Messages.h"
#include "platform/windows/Timers.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

constexpr std::uintptr_t HideTimer = 1;
// Below the pointer's hot spot, clear of a standard arrow cursor.
constexpr int PointerHeight = 20;
constexpr int MaxHintWidth = 300;

}  // namespace

TZezaHint::TZezaHint(TComponent* AOwner) : THintWindow(AOwner) {}

void TZezaHint::ActivateHintPos(const WideString& Text, const TPoint& P, int ShowTime) {
    StopTimer();
    TRect r = CalcHintRect(MaxHintWidth, Text);
    r = Bounds(P.X, P.Y + PointerHeight, r.Width(), r.Height());
    ActivateHint(r, Text);
    if (ShowTime > 0 && HandleAllocated()) {
        SetTimer(GetHandle(), HideTimer, static_cast<UINT>(ShowTime), nullptr);
        FTimed = true;
    }
}

void TZezaHint::StopTimer() {
    if (FTimed && HandleAllocated()) KillTimer(GetHandle(), HideTimer);
    FTimed = false;
}

void TZezaHint::CancelHint() {
    StopTimer();
    if (IsHintShowing()) ReleaseHandle();
}

void TZezaHint::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_TIMER && Message.WParam == HideTimer) {
        CancelHint();
        return;
    }
    THintWindow::Dispatch(Message);
}

}  // namespace kiv
