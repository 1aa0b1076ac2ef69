// TScrollBox: a window whose children are scrolled by its own scroll bars.
// Each bar (HorzScrollBar, VertScrollBar) has a Range (the extent of the
// content) and a Position; with AutoScroll the ranges follow the children
// (the farthest right and bottom edges); a Range set by hand turns that off
// for the bar.  Scrolling moves the children; the wheel scrolls vertically.
#pragma once

#include <memory>

#include "platform/controls/ScrollBarKind.h"
#include "platform/windows/Controls.h"

namespace kiv {


class TScrollBox;

class TControlScrollBar {
public:
    TControlScrollBar(TScrollBox& Owner, TScrollBarKind Kind) : FOwner(Owner), FKind(Kind) {}
    TScrollBarKind GetKind() const { return FKind; }
    int GetRange() const { return FRange; }
    // Setting a range stops the automatic range for this bar.
    void SetRange(int Value);
    int GetPosition() const { return FPosition; }
    // Brought into 0..Range - client extent.
    void SetPosition(int Value);
    int GetIncrement() const { return FIncrement; }
    void SetIncrement(int Value) { FIncrement = Value < 1 ? 1 : Value; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    // Whether the bar is shown now (its range exceeds the client extent).
    bool IsScrollBarVisible() const;

private:
    friend class TScrollBox;
    TScrollBox& FOwner;
    TScrollBarKind FKind;
    int FRange = 0;
    int FPosition = 0;
    int FIncrement = 8;
    bool FVisible = true;
    bool FAutoRange = true;
};

class TScrollBox : public TCustomControl {
public:
    explicit TScrollBox(TComponent* AOwner);
    ~TScrollBox() override;

    TControlScrollBar* GetHorzScrollBar() const { return FHorz.get(); }
    TControlScrollBar* GetVertScrollBar() const { return FVert.get(); }
    bool GetAutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    // Scrolls so that the control is in view.
    void ScrollInView(TControl* AControl);
    // Moves every child by (DeltaX, DeltaY).
    void ScrollBy(int DeltaX, int DeltaY);
    // Recomputes the automatic ranges and updates the bars.
    void UpdateScrollBars();

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void ControlBoundsChanged(TControl* AControl) override;

private:
    friend class TControlScrollBar;
    void scrollMessage(TControlScrollBar& Bar, int Code);
    int clientExtent(const TControlScrollBar& Bar);
    std::unique_ptr<TControlScrollBar> FHorz;
    std::unique_ptr<TControlScrollBar> FVert;
    bool FAutoScroll = true;
    TBorderStyle FBorderStyle = bsSingle;
    bool FUpdatingBars = false;
    bool FScrolling = false;
};

}  // namespace kiv
