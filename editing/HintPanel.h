// THintPanel: the size tip, a small panel that shows a row height or column
// width beside the pointer while the user drags a border.  It is a popup on
// the desktop that never takes the activation; once shown it stays where it
// is (the drag only changes its text, and it grows with a longer one).
#pragma once

#include "platform/windows/Controls.h"

namespace kiv {

class THintPanel : public TCustomControl {
public:
    explicit THintPanel(TComponent* AOwner);

    // Stores the text (the control's text) and sizes the panel to it (text width + 20, text
    // height + 4); a shown panel is repainted.
    void SetTipText(const WideString& Text);
    // A non-empty Text is set first; a hidden panel is placed at P (screen
    // coordinates) and shown without activation, a shown one keeps its place.
    void ShowAt(TPoint P, const WideString& Text);

protected:
    void CreateParams(TCreateParams& Params) override;
    bool ShowsWithoutParent() const override { return true; }
    // clInfoBk, a light line left and top, a black one right and bottom,
    // the text at (10, 2).
    void Paint() override;
};

}  // namespace kiv
