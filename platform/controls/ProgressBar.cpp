// TProgressBar: range rules, the PBM_ messages and painting.
#include "platform/controls/ProgressBar.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/graphics/DrawParts.h"

namespace kiv {

TProgressBar::TProgressBar(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks;
    // A progress bar does not take child controls, even if the style set above included that bit.
    FControlStyle &= ~csAcceptsControls;
    FWidth = 150;
    FHeight = 16;
    FColor = clBtnFace;
}

void TProgressBar::SetMin(int Value) {
    // The check runs before anything is assigned, so a refused Min leaves Min, Max and Position
    // exactly as they were.
    if (Value > FMax) throw EInvalidArgument("Progress bar Min must not be above Max");
    if (Value == FMin) return;
    FMin = Value;
    // Raising Min can leave Position below it, so Position is lifted up to the new Min.
    FPosition = std::max(FPosition, FMin);
    Invalidate();
}

void TProgressBar::SetMax(int Value) {
    if (Value < FMin) throw EInvalidArgument("Progress bar Max must not be below Min");
    if (Value == FMax) return;
    FMax = Value;
    FPosition = std::min(FPosition, FMax);
    Invalidate();
}

void TProgressBar::SetPosition(int Value) {
    Value = std::clamp(Value, FMin, FMax);
    if (Value == FPosition) return;
    FPosition = Value;
    Invalidate();
}

void TProgressBar::StepIt() {
    // The sum is formed in 64 bits so that Position + Step cannot overflow int before it is
    // compared with Max.
    const long long next = static_cast<long long>(FPosition) + FStep;
    // Past Max, the overshoot wraps around the span. For example, with Min 0, Max 100, Position 95
    // and Step 10, next is 105 and the new position is 0 + 105 % 100 = 5. A zero span stays at
    // Min.
    if (next > FMax) {
        const long long span = static_cast<long long>(FMax) - FMin;
        SetPosition(span > 0 ? FMin + static_cast<int>((next - FMin) % span) : FMin);
    } else if (next < FMin) {
        // A negative step that goes below Min wraps to Max.
        SetPosition(FMax);
    } else {
        SetPosition(static_cast<int>(next));
    }
}

void TProgressBar::SetSmooth(bool Value) {
    if (FSmooth == Value) return;
    FSmooth = Value;
    Invalidate();
}

void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
    if (FOrientation == Value) return;
    FOrientation = Value;
    Invalidate();
}

TRect TProgressBar::FilledRect() const {
    // Inside the sunken edge and a one-pixel gap.
    const TRect inner = Rect(2, 2, std::max(2, FWidth - 2), std::max(2, FHeight - 2));
    const long long span = static_cast<long long>(FMax) - FMin;
    const long long done = static_cast<long long>(FPosition) - FMin;
    if (span <= 0 || done <= 0) return Rect(inner.Left, inner.Top, inner.Left, inner.Top);
    if (FOrientation == pbHorizontal) {
        // The width is proportional to Position within the range. For a 150x16 bar, inner is
        // (2,2,148,14); at Position 50 of 0..100 the width is 50*146/100 = 73.
        const int w = static_cast<int>(done * inner.Width() / span);
        return Rect(inner.Left, inner.Top, inner.Left + w, inner.Bottom);
    }
    const int h = static_cast<int>(done * inner.Height() / span);
    // A vertical bar fills from the bottom upward.
    return Rect(inner.Left, inner.Bottom - h, inner.Right, inner.Bottom);
}

void TProgressBar::Paint() {
    TCanvas* c = GetCanvas();
    TRect r = GetClientRect();
    // BF_ADJUST shrinks r past the sunken edge, so the fill below covers only the inside.
    DrawEdge(c, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(r);
    const TRect filled = FilledRect();
    c->GetBrush()->SetColor(clHighlight);
    if (FSmooth) {
        c->FillRect(filled);
        return;
    }
    // Blocks two thirds of the bar's thickness wide with a gap of two.
    const bool horizontal = FOrientation == pbHorizontal;
    const int thick = horizontal ? filled.Height() : filled.Width();
    // For a 16-pixel bar the filled height is 12, so blocks are 8 wide and begin every 10 pixels.
    // The last block is clipped to the filled edge. An empty fill draws nothing.
    const int block = std::max(2, thick * 2 / 3);
    if (horizontal) {
        for (int x = filled.Left; x < filled.Right; x += block + 2)
            c->FillRect(Rect(x, filled.Top, std::min(x + block, filled.Right), filled.Bottom));
    } else {
        for (int y = filled.Bottom; y > filled.Top; y -= block + 2)
            c->FillRect(Rect(filled.Left, std::max(y - block, filled.Top), filled.Right, y));
    }
}

void TProgressBar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            // PBM_SETRANGE carries the range as two 16-bit words in LParam, while PBM_SETRANGE32
            // carries full ints in WParam and LParam.
            const int lo =
                Message.Msg == PBM_SETRANGE ? LOWORD(Message.LParam) : static_cast<int>(Message.WParam);
            const int hi =
                Message.Msg == PBM_SETRANGE ? HIWORD(Message.LParam) : static_cast<int>(Message.LParam);
            const int oldMin = FMin, oldMax = FMax;
            if (lo > hi) {
                Message.Result = 0;  // refused: the range stays
                return;
            }
            FMin = lo;
            FMax = hi;
            FPosition = std::clamp(FPosition, FMin, FMax);
            Invalidate();
            // The reply packs the low 16 bits of the old Min and Max.
            Message.Result = MAKELPARAM(oldMin & 0xFFFF, oldMax & 0xFFFF);
            return;
        }
        case PBM_SETPOS: {
            const int old = FPosition;
            SetPosition(static_cast<int>(Message.WParam));
            Message.Result = old;
            return;
        }
        case PBM_DELTAPOS: {
            const int old = FPosition;
            StepBy(static_cast<int>(Message.WParam));
            Message.Result = old;
            return;
        }
        case PBM_SETSTEP: {
            const int old = FStep;
            // The step is stored without a repaint because it does not change how the bar looks.
            FStep = static_cast<int>(Message.WParam);
            Message.Result = old;
            return;
        }
        case PBM_STEPIT: {
            const int old = FPosition;
            StepIt();
            Message.Result = old;
            return;
        }
        case PBM_GETRANGE:
            // A nonzero WParam asks for the low end of the range, and zero asks for the high end.
            Message.Result = Message.WParam ? FMin : FMax;
            return;
        case PBM_GETPOS:
            Message.Result = FPosition;
            return;
        default:
            TCustomControl::Dispatch(Message);
    }
}

}  // namespace kiv
