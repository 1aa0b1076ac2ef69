// The animation painter.
//
// Execute walks the frames: it waits each frame's delay (on its event, which
// Stop and a speed change signal, when asynchronous; advancing through the
// message loop's messages when synchronous), reads the frame's disposal and
// the looping extension, paints, and repeats passes as the loop count and
// the draw options say.  Everything that touches the canvas, the frames'
// bitmaps or the buffers, and every event, runs through doSynchronize: on
// the GUI thread for an asynchronous painter, so its own thread only waits,
// computes delays and walks the frame list.  All waits use the platform
// clock, so the manual test clock drives an animation without real time.
//
// Sections: construction, control, the loop, painting, disposal.
#include "gif/raster/GIFPainter.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/RasterOps.h"
#include "platform/windows/Window.h"

namespace kiv {

int GIFDelayExp = 12;
int GIFDefaultDelay = 10;
int GIFMinimumDelay = 3;
int GIFMaximumDelay = 1000;

// ---- Construction ----

TGIFPainter::TGIFPainter(TGIFImage* image, TCanvas* canvas, const TRect& rect, TGIFDrawOptions options)
    : FImage(image),
      FCanvas(canvas),
      FRect(rect),
      FDrawOptions(options),
      FAnimationSpeed(image->GetAnimationSpeed()) {
    if (Async() && options.Contains(goAnimate) && image->Images().Count() >= 2)
        FEvent = std::make_unique<TEvent>(false, false);
    if (image->GetDrawBackgroundColor() != clNone) {
        FBackgroundColor = image->GetDrawBackgroundColor();
    } else if (image->ColorMap().Count() > 0) {
        FBackgroundColor = image->GetBackgroundColor();
    } else {
        FBackgroundColor = clWindow;
    }
    bool background = options.Contains(goClearOnLoop), previous = false;
    for (int i = 0; i < image->Images().Count(); ++i) {
        if (TGIFGraphicControlExtension* gce = image->Images().Items(i)->GraphicControlExtension()) {
            background = background || gce->GetDisposal() == dmBackground;
            previous = previous || gce->GetDisposal() == dmPrevious;
        }
    }
    const int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
    if (w <= 0 || h <= 0) return;
    auto copyOfDestination = [&] {
        auto b = std::make_unique<TBitmap>();
        b->SetPixelFormat(pf32bit);
        b->SetSize(w, h);
        copyRect(*b->Canvas(), Rect(0, 0, w, h), *canvas, rect);
        return b;
    };
    if (background && options.Contains(goTransparent)) FBackground = copyOfDestination();
    if (background || previous) {
        FBackupBuffer = copyOfDestination();
        FBackupBuffer->Canvas()->GetBrush()->SetColor(FBackgroundColor);
        FFrameBuffer = std::make_unique<TBitmap>();
        FFrameBuffer->SetPixelFormat(pf32bit);
        FFrameBuffer->SetSize(w, h);
    }
}

TGIFPainter::~TGIFPainter() {
    if (Async() && !Finished()) {
        Stop();
        try {
            WaitFor();
        } catch (const EThread&) {
            // never started: nothing runs
        }
    }
}

// ---- Control ----

void TGIFPainter::Start() {
    if (Async()) TThread::Start();
}

void TGIFPainter::Stop() {
    Terminate();
    if (Async() && FEvent) FEvent->SetEvent();
}

void TGIFPainter::Restart() { FRestart = true; }

void TGIFPainter::SetAnimationSpeed(int value) {
    value = std::clamp(value, 0, 1000);
    if (value == FAnimationSpeed) return;
    FAnimationSpeed = value;
    if (FEvent) {
        FEvent->SetEvent();
    } else {
        FRestart = true;
    }
}

void TGIFPainter::SetActiveImage(int value) {
    if (value < 0 || value >= FImage->Images().Count()) return;
    FActiveImage = value;
    FActiveImageSet = true;
}

// ---- The loop ----

void TGIFPainter::Execute() {
    try {
        run();
    } catch (...) {
        FPaintException = std::current_exception();
        Terminate();
    }
    FActiveImage = -1;
    try {
        fire(OnPaintEnd);
    } catch (...) {
        if (!FPaintException) FPaintException = std::current_exception();
    }
    if (!FPaintException) return;
    if (!Async()) std::rethrow_exception(FPaintException);
    // A thread of its own has nobody to raise to: the picture hears of it.
    try {
        std::rethrow_exception(FPaintException);
    } catch (const Exception& e) {
        const WideString message = e.Message();
        TThread::Synchronize(this, [&] { FImage->Warning(FImage, gsWarning, message); });
    } catch (...) {
    }
}

void TGIFPainter::run() {
    TGIFImageList& frames = FImage->Images();
    const bool async = Async();
    FRestart = true;
    std::vector<bool> rendered;  // frames rendered ahead, by index
    while (FRestart && !Terminated()) {
        FActiveImage = 0;
        fire(OnPaintStart);
        FStarted = false;
        FRestart = false;
        int loopCount = 1, loopFrame = 0;
        bool loopSeen = false;
        int delay = async ? 0 : 1;
        FOldDisposal = dmNoDisposal;
        Int64 mark = GetTickCount64(), lag = 0;
        while ((loopCount != 0 || FDrawOptions.Contains(goLoopContinously)) && !Terminated() && !FRestart) {
            FActiveImage = loopFrame;
            if (FStarted) fire(OnLoopPass);
            while (FActiveImage < frames.Count() && !Terminated() && !FRestart) {
                TGIFSubImage* frame = frames.Items(FActiveImage);
                if (frame->Empty()) break;
                if (rendered.size() < static_cast<std::size_t>(frames.Count()))
                    rendered.resize(static_cast<std::size_t>(frames.Count()));
                if (delay > 0 && !rendered[static_cast<std::size_t>(FActiveImage)]) {
                    // Rendered before the wait, so the paint after it is quick;
                    // on the GUI thread, where the frames live.  Once per
                    // frame: the frame keeps its rendering (one dropped since
                    // is rendered by the paint), and a call handed to the GUI
                    // thread for nothing costs two thread switches a frame.
                    doSynchronize([frame] { frame->GetBitmap(); });
                    rendered[static_cast<std::size_t>(FActiveImage)] = true;
                }
                waitFrame(delay, mark, lag);
                if (Terminated()) break;
                fire(OnBeforeFrame);
                if (Terminated()) break;

                FDisposal = dmNoDisposal;
                TGIFGraphicControlExtension* gce = nullptr;
                for (int i = 0; i < frame->Extensions().Count(); ++i) {
                    TGIFExtension* ext = frame->Extensions().Items(i);
                    if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(ext)) {
                        if (loopSeen) continue;
                        loopSeen = true;
                        loopCount = loop->Loops;
                        loopFrame = FActiveImage;
                        if ((loopCount == 0 || FDrawOptions.Contains(goLoopContinously)) && async)
                            loopCount = -1;
                    } else if (auto* control = dynamic_cast<TGIFGraphicControlExtension*>(ext)) {
                        gce = control;
                        FDisposal = control->GetDisposal();
                    }
                }

                doSynchronize([this] {
                    // A canvas that went away is not painted on: the painter ends.
                    if (FDrawOptions.Contains(goValidateCanvas) && GetObjectType(FCanvas) != OBJ_DC) {
                        Terminate();
                        return;
                    }
                    if (FBackupBuffer) {
                        doPaintFrame();
                    } else {
                        doPaint();
                    }
                    if (NotifyPicture && FStarted) FImage->bitmapPainted();
                });
                FOldDisposal = FDisposal;
                if (Terminated()) break;

                delay = GIFDefaultDelay;
                if (gce && gce->GetDelay() > 0) {
                    delay = std::max<int>(gce->GetDelay(), GIFMinimumDelay);
                    if (!async) delay = std::min(delay, GIFMaximumDelay);
                }
                FActiveImageSet = false;
                fire(OnAfterFrame);
                if (Terminated()) break;
                if (!FActiveImageSet) ++FActiveImage;
                if (!FDrawOptions.Contains(goAnimate)) break;
            }
            if (loopCount > 0) --loopCount;
            if (!(FDrawOptions.Contains(goAnimate) && FDrawOptions.Contains(goLoop))) break;
        }
    }
}

// delay comes in units and leaves in milliseconds; half the time lost since
// the last wait (painting, a late wake) is taken off.
void TGIFPainter::waitFrame(int& delay, Int64& mark, Int64& lag) {
    const bool async = Async();
    Int64 ms = delay;
    bool endless = false;
    if (delay > 0) {
        const Int64 now = GetTickCount64();
        const int speed = FAnimationSpeed;
        if (speed > 0) {
            const Int64 lost = (now - mark - lag) / 2;
            // 64-bit: no delay and speed can make this overflow.
            ms = MulDiv(Int64{delay} * GIFDelayExp - lost, 100, speed);
            lag = ms;
        } else if (async) {
            endless = true;
        } else {
            ms = Int64{GIFMaximumDelay} * GIFDelayExp;
        }
        mark = now;
    }
    if (async) {
        // Speed 0 freezes even the first frame until a change or Stop.
        endless = endless || FAnimationSpeed == 0;
        if ((ms > 0 || endless) && FEvent) {
            const Cardinal timeout = endless ? INFINITE : static_cast<Cardinal>(ms);
            if (FEvent->WaitFor(timeout) == wrSignaled) {
                lag = 0;
                mark = GetTickCount64();
            }
        }
        return;
    }
    // Synchronous: the caller's thread keeps its messages flowing meanwhile.
    ms = std::max<Int64>(ms, 1);
    while (ms > 0 && !Terminated() && !FRestart) {
        const Int64 step = std::min<Int64>(ms, 100);
        const Int64 before = GetTickCount64();
        if (Clock::IsManual()) {
            Clock::Advance(step);
        } else {
            TEvent pause;
            pause.WaitFor(static_cast<Cardinal>(step));
        }
        ms -= GetTickCount64() - before;
        MSG msg;
        while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                Terminate();
                break;
            }
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
    }
}

void TGIFPainter::doSynchronize(const std::function<void()>& method) {
    if (Terminated()) return;
    if (Async()) {
        // Stopped while the call waited for the GUI thread (the picture, its
        // canvas or their owner is being freed, and the wait for this
        // painter runs the call): it does nothing.
        Synchronize([&] {
            if (!Terminated()) method();
        });
    } else {
        method();
    }
}

void TGIFPainter::fire(const TNotifyEvent& handler) {
    if (handler) doSynchronize([&] { handler(this); });
}

// ---- Painting ----

void TGIFPainter::copyRect(TCanvas& dest, const TRect& destRect, TCanvas& source, const TRect& sourceRect) {
    BitBlt(&dest, destRect.Left, destRect.Top, destRect.Right - destRect.Left, destRect.Bottom - destRect.Top,
           &source, sourceRect.Left, sourceRect.Top, SRCCOPY);
}

void TGIFPainter::doPaint() {
    TGIFSubImage* frame = FImage->Images().Items(FActiveImage);
    frame->Draw(*FCanvas, FRect, FDrawOptions.Contains(goTransparent), FDrawOptions.Contains(goTile));
    FStarted = true;
}

void TGIFPainter::doPaintFrame() {
    TGIFSubImage* frame = FImage->Images().Items(FActiveImage);
    const int w = FRect.Right - FRect.Left, h = FRect.Bottom - FRect.Top;
    const TRect buffer = Rect(0, 0, w, h);
    const bool clearFirst = FDrawOptions.Contains(goClearOnLoop) && FActiveImage == 0;
    TCanvas* target = FBackupBuffer->Canvas();
    TRect targetRect = buffer;
    bool copy = true;
    if (FDisposal == dmPrevious) {
        if (FOldDisposal == dmNone || FOldDisposal == dmNoDisposal) {
            // The backup keeps the picture as it was before this frame.
            target = FCanvas;
            targetRect = FRect;
            copy = false;
        } else {
            copyRect(*FFrameBuffer->Canvas(), buffer, *FBackupBuffer->Canvas(), buffer);
            target = FFrameBuffer->Canvas();
        }
    }
    if (clearFirst) restoreBackground(*frame);
    frame->Draw(*target, targetRect, FDrawOptions.Contains(goTransparent), FDrawOptions.Contains(goTile));
    if (copy) copyRect(*FCanvas, FRect, *target, buffer);
    if (FDisposal == dmBackground) restoreBackground(*frame);
    FStarted = true;
}

// ---- Disposal ----

// Puts back, in the backup buffer, what lay under the active frame.
void TGIFPainter::restoreBackground(TGIFSubImage& frame) {
    const int w = FRect.Right - FRect.Left, h = FRect.Bottom - FRect.Top;
    const int stepX = std::max(1, FImage->GetWidth()), stepY = std::max(1, FImage->GetHeight());
    const bool transparent = FDrawOptions.Contains(goTransparent) && FBackground;
    TCanvas* backup = FBackupBuffer->Canvas();
    auto restore = [&](const TRect& r) {
        if (transparent) {
            copyRect(*backup, r, *FBackground->Canvas(), r);
        } else {
            backup->GetBrush()->SetColor(FBackgroundColor);
            backup->FillRect(r);
        }
    };
    if (!FDrawOptions.Contains(goTile)) {
        restore(frame.ScaleRect(Rect(0, 0, w, h)));
        return;
    }
    for (int x = frame.Left(); x < w; x += stepX)
        for (int y = frame.Top(); y < h; y += stepY)
            restore(Rect(x, y, x + frame.Width(), y + frame.Height()));
}

}  // namespace kiv
