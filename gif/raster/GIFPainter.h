// The animation painter: plays a picture's frames onto one canvas rectangle
// with their delays, loops and disposal methods, on a thread of its own
// (goAsync) or, when the caller runs Execute itself, on the caller's thread.
#pragma once

#include <exception>
#include <memory>

#include "gif/GIFImage.h"
#include "platform/core/Threads.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace kiv {

// Timing: milliseconds per delay unit at speed 100, the delay of a frame
// that gives none, and the bounds a frame's delay is held to (the upper one
// for synchronous painters only), in delay units.
extern int GIFDelayExp;
extern int GIFDefaultDelay;
extern int GIFMinimumDelay;
extern int GIFMaximumDelay;

class TGIFPainter : public TGIFPainterBase {
public:
    // Created suspended; the picture, canvas and rectangle must outlive it.
    // The paint events are copied from nothing: assign them before Start.
    TGIFPainter(TGIFImage* image, TCanvas* canvas, const TRect& rect, TGIFDrawOptions options);
    // Stops and waits for a running asynchronous painter.
    ~TGIFPainter() override;

    // An asynchronous painter starts its thread; a synchronous one is run
    // by calling Execute.
    void Start();
    // Ends the animation: a waiting asynchronous painter wakes at once.
    void Stop() override;
    // Starts again from the first frame when the current wait ends.
    void Restart() override;
    int GetAnimationSpeed() const { return FAnimationSpeed; }
    // Clamped to 0..1000; a change ends an asynchronous painter's wait.
    void SetAnimationSpeed(int value) override;
    int GetActiveImage() const { return FActiveImage; }
    // Accepted for an existing frame only; from an event handler it decides
    // the next frame.
    void SetActiveImage(int value);
    TDisposalMethod Disposal() const { return FDisposal; }
    TDisposalMethod OldDisposal() const { return FOldDisposal; }
    bool Started() const override { return FStarted; }
    TGIFDrawOptions DrawOptions() const { return FDrawOptions; }
    bool Async() const override { return FDrawOptions.Contains(goAsync); }
    // A failure Execute caught (null when none).  A synchronous painter
    // raises it again from Execute after cleaning up; an asynchronous one
    // passes its message to the picture's Warning.
    std::exception_ptr PaintException() const { return FPaintException; }
    // The buffers of a painter that restores what frames leave behind.
    TBitmap* BackupBuffer() const { return FBackupBuffer.get(); }

    // The animation loop (public: the picture runs a synchronous painter).
    void Execute() override;

    // Set when the painter plays on the picture's own bitmap: the picture
    // then hears of every painted frame (and raises its OnChange).
    bool NotifyPicture = false;

    // Fired on the GUI thread, with this painter as Sender.
    TNotifyEvent OnPaintStart;
    TNotifyEvent OnBeforeFrame;
    TNotifyEvent OnAfterFrame;
    TNotifyEvent OnLoopPass;
    TNotifyEvent OnPaintEnd;

private:
    void run();
    void waitFrame(int& delay, Int64& mark, Int64& lag);
    void doSynchronize(const std::function<void()>& method);
    void fire(const TNotifyEvent& handler);
    void doPaint();
    void doPaintFrame();
    void restoreBackground(TGIFSubImage& frame);
    void copyRect(TCanvas& dest, const TRect& destRect, TCanvas& source, const TRect& sourceRect);

    TGIFImage* FImage;
    TCanvas* FCanvas;
    TRect FRect;
    TGIFDrawOptions FDrawOptions;
    std::atomic<int> FAnimationSpeed;
    std::atomic<int> FActiveImage{-1};
    bool FActiveImageSet = false;
    TDisposalMethod FDisposal = dmNoDisposal;
    TDisposalMethod FOldDisposal = dmNoDisposal;
    TColor FBackgroundColor;
    std::unique_ptr<TBitmap> FBackupBuffer;
    std::unique_ptr<TBitmap> FFrameBuffer;
    std::unique_ptr<TBitmap> FBackground;
    std::atomic<bool> FRestart{false};
    std::atomic<bool> FStarted{false};
    std::unique_ptr<TEvent> FEvent;
    std::exception_ptr FPaintException;
};

}  // namespace kiv
