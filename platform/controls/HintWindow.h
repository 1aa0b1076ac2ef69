// THintWindow: a small borderless popup in the tip colours that shows a line
// or two of text next to the pointer (size tips, cell hints).  It shows
// without taking the activation or the focus.
#pragma once

#include "platform/windows/Controls.h"

namespace kiv {

class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* AOwner);

    // Shows the tip with this text over a rectangle in screen coordinates.
    virtual void ActivateHint(const TRect& Rect, const WideString& AHint);
    // Hides the tip and gives its window back.
    void ReleaseHandle();
    // The size the tip needs for a text (at most MaxWidth wide), at (0, 0).
    virtual TRect CalcHintRect(int MaxWidth, const WideString& AHint);
    bool IsHintShowing() const { return FShowing; }

protected:
    void CreateParams(TCreateParams& Params) override;
    bool ShowsWithoutParent() const override { return true; }
    void Paint() override;
};

}  // namespace kiv
