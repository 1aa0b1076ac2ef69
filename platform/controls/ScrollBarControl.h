// TScrollBar: a scroll bar standing on its own as a control (the bars a
// window has at its edges are in platform/windows/ScrollBar.h).  It keeps a
// Position within Min..Max, less PageSize - 1 when a page is set; its
// arrows step by SmallChange, the track beside the thumb by LargeChange,
// and dragging the thumb follows the mouse.  Every move asks OnScroll first
// (which may change the position it is given) and then sets the position,
// which fires OnChange when it changed.  The arrow and page keys move it
// the same way while it has the focus.  A disabled bar draws its arrows
// grey, has no thumb and ignores input.
#pragma once

#include <functional>

#include "platform/controls/ScrollBarKind.h"
#include "platform/windows/Controls.h"

namespace kiv {

enum TScrollCode {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};

using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TCustomControl {
public:
    explicit TScrollBar(TComponent* AOwner);

    TScrollBarKind GetKind() const { return FKind; }
    // Turning the bar swaps its width and height.
    void SetKind(TScrollBarKind Value);
    int GetMin() const { return FMin; }
    void SetMin(int Value) { SetParams(FPosition, Value, FMax); }
    int GetMax() const { return FMax; }
    void SetMax(int Value) { SetParams(FPosition, FMin, Value); }
    int GetPosition() const { return FPosition; }
    void SetPosition(int Value) { SetParams(Value, FMin, FMax); }
    // Max below Min is refused (EInvalidOperation) and changes nothing; the
    // position is brought into the range; OnChange fires when it moved.
    void SetParams(int APosition, int AMin, int AMax);
    int GetSmallChange() const { return FSmallChange; }
    void SetSmallChange(int Value) { FSmallChange = Value; }
    int GetLargeChange() const { return FLargeChange; }
    void SetLargeChange(int Value) { FLargeChange = Value; }
    int GetPageSize() const { return FPageSize; }
    // Above the range's span it is refused (EInvalidOperation).
    void SetPageSize(int Value);
    // The largest position: Max, less PageSize - 1 with a page.
    int MaxPosition() const;

    // The parts in client coordinates; the thumb is empty while the bar is
    // disabled, its range empty, or there is no room for it.
    TRect LineUpRect() const;
    TRect LineDownRect() const;
    TRect ThumbRect() const;

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    // OnScroll, then the position it leaves.
    virtual void Scroll(TScrollCode ScrollCode, int& ScrollPos);

private:
    bool vertical() const { return FKind == sbVertical; }
    int length() const;
    int thickness() const;
    int arrowLength() const;
    // The track's start and length along the bar, and the thumb's.
    void thumbSpan(int& Start, int& Length) const;
    void scrollBy(TScrollCode Code, int Delta);
    void scrollTo(TScrollCode Code, int Position);

    TScrollBarKind FKind = sbHorizontal;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FSmallChange = 1;
    int FLargeChange = 1;
    int FPageSize = 0;
    // A drag of the thumb: the grab point's offset into it.
    bool FTracking = false;
    int FGrab = 0;
};

}  // namespace kiv
