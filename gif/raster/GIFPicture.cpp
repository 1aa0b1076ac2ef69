// The picture copied (Assign: frames copy through the frame conversion of
// GIFFrameConvert.cpp), as one bitmap (GetBitmap), and drawn: Draw shows a still picture through its first
// frame and plays an animation through a painter; Paint starts painters, which the picture owns until
// PaintStop, StopDraw, Clear or its destruction stops and frees them (gif/GIFImage.cpp), finished ones when
// the next starts.
#include <algorithm>

#include "gif/GIFImage.h"
#include "gif/raster/GIFPainter.h"

namespace kiv {

TBitmap* TGIFImage::GetBitmap() {
    if (FBitmap) return FBitmap.get();
    if (Empty()) return nullptr;
    auto bitmap = std::make_shared<TBitmap>();
    TGIFSubImage* first = FImages->Items(0);
    if (first->Width() == GetWidth() && first->Height() == GetHeight() && first->GetBitmap()) {
        bitmap->Assign(first->GetBitmap());
    } else {
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(GetWidth(), GetHeight());
        first->Draw(*bitmap->Canvas(), Rect(0, 0, GetWidth(), GetHeight()), false, false);
    }
    FBitmap = std::move(bitmap);
    return FBitmap.get();
}

void TGIFImage::Assign(const TGIFImage& source) {
    if (&source == this) return;
    // The source's handlers hear of the copy; this picture keeps its own.
    const TGIFWarning ownWarning = OnWarning;
    const TGIFProgressEvent ownProgress = OnProgress;
    struct TRestore {
        TGIFImage& Image;
        const TGIFWarning& Warning;
        const TGIFProgressEvent& Progress;
        ~TRestore() {
            Image.OnWarning = Warning;
            Image.OnProgress = Progress;
        }
    } restore{*this, ownWarning, ownProgress};
    Clear();
    OnWarning = source.OnWarning;
    OnProgress = source.OnProgress;
    Progress(this, psStarting, 0, false, TRect{}, u"Copying...");
    bool done = false;
    try {
        TMemoryStream header;
        const_cast<TGIFHeader&>(*source.FHeader).SaveToStream(header);
        header.SetPosition(0);
        FHeader->LoadFromStream(header);
        FHeader->ColorMap().Assign(source.FHeader->ColorMap());  // unpadded, as the source holds it
        FDrawBackgroundColor = source.FDrawBackgroundColor;
        FDrawOptions = source.FDrawOptions;
        FColorReduction = source.FColorReduction;
        FDitherMode = source.FDitherMode;
        const int count = source.FImages->Count();
        for (int i = 0; i < count; ++i) {
            auto frame = std::make_unique<TGIFSubImage>(this);
            frame->Assign(*source.FImages->Items(i));
            Add(std::move(frame));
            Progress(this, psRunning, static_cast<int>(Int64{i + 1} * 100 / count), false, TRect{},
                     u"Copying...");
        }
        done = true;
    } catch (...) {
        Progress(this, psEnding, 0, false, TRect{}, u"Copying...");
        throw;
    }
    Progress(this, psEnding, done ? 100 : 0, false, TRect{}, u"Copying...");
}

TGIFPainterBase* TGIFImage::Paint(TCanvas& canvas, const TRect& rect, TGIFDrawOptions options) {
    if (Empty() || rect.Left >= rect.Right || rect.Top >= rect.Bottom) return nullptr;
    if (FImages->Count() == 1) options.Exclude(goAsync).Exclude(goAnimate);
    auto painter = std::make_unique<TGIFPainter>(this, &canvas, rect, options);
    if (!options.Contains(goAsync)) {
        painter->Execute();
        return nullptr;
    }
    std::vector<std::unique_ptr<TGIFPainterBase>> finished;
    TGIFPainter* started = painter.get();
    {
        std::lock_guard lock(FPainterLock);
        auto ended = std::stable_partition(FPainters.begin(), FPainters.end(), [&](const auto& p) {
            return !p->Finished() || p.get() == FDrawPainter;
        });
        std::move(ended, FPainters.end(), std::back_inserter(finished));
        FPainters.erase(ended, FPainters.end());
        FPainters.push_back(std::move(painter));
    }
    started->Start();
    return started;
}

void TGIFImage::Draw(TCanvas& canvas, const TRect& rect) {
    if (FDrawing || Empty() || rect.Left >= rect.Right || rect.Top >= rect.Bottom) return;
    FDrawing = true;
    struct TDrawing {
        bool& Flag;
        ~TDrawing() { Flag = false; }
    } drawing{FDrawing};
    if (FImages->Count() == 1 || !FDrawOptions.Contains(goAnimate)) {
        FImages->Items(0)->Draw(canvas, rect, FDrawOptions.Contains(goTransparent),
                                FDrawOptions.Contains(goTile));
        return;
    }
    {
        std::lock_guard lock(FPainterLock);
        // Painting here already: a repaint must not restart the animation.
        if (FDrawPainter && FDrawCanvas == &canvas && FDrawRect == rect && !FDrawPainter->Finished()) return;
    }
    StopDraw();
    TGIFPainterBase* painter = Paint(canvas, rect, FDrawOptions);
    std::lock_guard lock(FPainterLock);
    FDrawPainter = painter;
    FDrawCanvas = &canvas;
    FDrawRect = rect;
}

}  // namespace kiv
