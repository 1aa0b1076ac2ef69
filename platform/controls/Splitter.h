// TSplitter: a thin aligned bar that resizes the control aligned to the same
// side just before it (the neighbour it touches) when dragged.  The
// neighbour keeps at least MinSize pixels, and the rest of the parent at
// least MinSize too.  OnMoved fires after a drag.
#pragma once

#include "platform/windows/Controls.h"

namespace kiv {

class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* AOwner);
    int GetMinSize() const { return FMinSize; }
    void SetMinSize(int Value) { FMinSize = Value < 1 ? 1 : Value; }
    bool GetBeveled() const { return FBeveled; }
    void SetBeveled(bool Value);
    // The control the splitter resizes now (nullptr when none touches it).
    TControl* FindControl() const;
    TNotifyEvent OnMoved;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    TControl* FControl = nullptr;  // being resized; not owned
    TPoint FDownPos;
    int FStartSize = 0;
    int FMinSize = 30;
    bool FBeveled = false;
};

}  // namespace kiv
