// TProgressBar: a sunken bar filled from the left (or bottom) in proportion
// to Position within Min..Max, in blocks or, with Smooth, as one band.  The
// PBM_ messages are answered as the system control does.
#pragma once

#include "platform/windows/Controls.h"

namespace kiv {

enum TProgressBarOrientation { pbHorizontal, pbVertical };

class TProgressBar : public TCustomControl {
public:
    explicit TProgressBar(TComponent* AOwner);

    int GetMin() const { return FMin; }
    int GetMax() const { return FMax; }
    // Min above Max is refused (EInvalidArgument) and changes nothing;
    // Position is brought into the new range.
    void SetMin(int Value);
    void SetMax(int Value);
    int GetPosition() const { return FPosition; }
    // Brought into Min..Max.
    void SetPosition(int Value);
    int GetStep() const { return FStep; }
    void SetStep(int Value) { FStep = Value; }
    // Position += Step; past Max it starts again from Min, as the system bar does.
    void StepIt();
    void StepBy(int Delta) { SetPosition(FPosition + Delta); }
    bool GetSmooth() const { return FSmooth; }
    void SetSmooth(bool Value);
    TProgressBarOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TProgressBarOrientation Value);
    // The filled part, in client coordinates (empty at Min).
    TRect FilledRect() const;

    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;

private:
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FStep = 10;
    bool FSmooth = false;
    TProgressBarOrientation FOrientation = pbHorizontal;
};

}  // namespace kiv
