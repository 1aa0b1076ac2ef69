// The package's hint window as the grid uses it for cell hints: a plain tip
// shown at once beside a screen point, hidden on request or after a given
// time.  The balloon shape, pictures and the application-wide look are the
// shared controls' work and come later.
#pragma once

#include "platform/controls/HintWindow.h"

namespace kiv {

class TZezaHint : public THintWindow {
public:
    explicit TZezaHint(TComponent* AOwner);

    // Shows Text below and right of the screen point P.  With ShowTime > 0
    // the tip hides itself after that many milliseconds; otherwise it stays
    // until CancelHint.
    void ActivateHintPos(const WideString& Text, const TPoint& P, int ShowTime);
    // Hides the tip (and ends a timed show).
    void CancelHint();
    void StopTimer();

    void Dispatch(TMessage& Message) override;

private:
    bool FTimed = false;
};

}  // namespace kiv
