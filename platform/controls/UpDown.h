// TCustomUpDown and TUpDown: a pair of arrow buttons that step an integer
// Position within Min..Max by Increment (Wrap: past one end to the other),
// writing it into an associated control (an edit) as text.  A held button
// repeats on the platform timer (a first delay, then a steady rate, the step
// growing as the accelerations of UDM_SETACCEL say); with ArrowKeys, Up and
// Down in the associated control step it too.
//
// Every step asks first: UDN_DELTAPOS goes to the parent (WM_NOTIFY with an
// NMUPDOWN), which reflects it back as CN_NOTIFY, where OnChanging may refuse
// it; then the new position goes to the parent as WM_VSCROLL (WM_HSCROLL
// when horizontal) with SB_THUMBPOSITION, OnClick fires, and the release of
// a button ends with SB_ENDSCROLL.  The UDM_ messages are answered as the
// system control does.
#pragma once

#include <functional>
#include <vector>

#include "platform/windows/Controls.h"

namespace kiv {

enum TUDAlignButton { udLeft, udRight };
enum TUDOrientation { udHorizontal, udVertical };
enum TUDBtnType { btNext, btPrev };

using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TCustomUpDown : public TCustomControl {
public:
    explicit TCustomUpDown(TComponent* AOwner);
    ~TCustomUpDown() override;

    // ---- Properties ----
    // The control the position is written into (as text); the up-down
    // takes its place beside it, on the side AlignButton names, inside its
    // former width.
    TWinControl* GetAssociate() const { return FAssociate; }
    void SetAssociate(TWinControl* Value);
    TUDAlignButton GetAlignButton() const { return FAlignButton; }
    void SetAlignButton(TUDAlignButton Value);
    int GetMin() const { return FMin; }
    int GetMax() const { return FMax; }
    // Min above Max is refused (EInvalidArgument) and changes nothing; the
    // position is brought into the new range.
    void SetMin(int Value);
    void SetMax(int Value);
    int GetPosition() const { return FPosition; }
    // Brought into Min..Max; written into the associate.
    void SetPosition(int Value);
    int GetIncrement() const { return FIncrement; }
    void SetIncrement(int Value);
    bool GetWrap() const { return FWrap; }
    void SetWrap(bool Value) { FWrap = Value; }
    TUDOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TUDOrientation Value);
    bool GetArrowKeys() const { return FArrowKeys; }
    void SetArrowKeys(bool Value) { FArrowKeys = Value; }
    // The associate's text groups thousands ("1,234").
    bool GetThousands() const { return FThousands; }
    void SetThousands(bool Value);

    // The button a client point lies on.
    TUDBtnType ButtonAt(TPoint P) const;
    TRect ButtonRect(TUDBtnType Button) const;

    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;

    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    void Paint() override;
    // UDN_DELTAPOS came back: OnChanging decides.
    virtual bool CanChange();
    // The control's own Click (OnClick) stays reachable beside the arrow one.
    using TCustomControl::Click;
    virtual void Click(TUDBtnType Button);

private:
    // ---- Stepping ----
    void step(TUDBtnType button);
    int currentIncrement() const;
    void readAssociate();
    void writeAssociate();
    void placeBeside();
    void hookAssociate();
    void unhookAssociate();
    void notifyScroll(int code);

    // ---- Holding a button ----
    void press(TPoint p);
    void release();
    void timer();

    LRESULT udMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

    TWinControl* FAssociate = nullptr;
    TWndMethod FAssociateProc;  // the associate's window procedure before the hook
    TUDAlignButton FAlignButton = udRight;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FIncrement = 1;
    bool FWrap = false;
    TUDOrientation FOrientation = udVertical;
    bool FArrowKeys = true;
    bool FThousands = true;
    int FBase = 10;
    std::vector<UDACCEL> FAccel;
    bool FHeld = false;
    TUDBtnType FHeldButton = btNext;
    bool FOverHeld = false;  // the pointer is over the held button
    Int64 FHeldSince = 0;
};

class TUpDown : public TCustomUpDown {
public:
    explicit TUpDown(TComponent* AOwner) : TCustomUpDown(AOwner) {}
};

}  // namespace kiv
