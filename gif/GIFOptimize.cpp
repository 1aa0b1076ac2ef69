// TGIFImage::Optimize: the passes that make an animation's file smaller
// while it shows the same pictures, in their fixed order (colour tables,
// first cleanup, merge, crop, final cleanup), under the painter lock, with
// "Optimizing..." progress: each frame a pass examines is one step of six
// per frame (colour tables 1, cleanup 2, merge 1, crop 1, final 1), a
// skipped pass counts its steps at once.
//
// Sections: helpers, the passes.
#include <algorithm>
#include <memory>

#include "gif/GIFImage.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kiv {

namespace {

// ---- Helpers ----

bool usesIndex(const TGIFSubImage& frame, Byte index) {
    const auto& data = frame.Data();
    return std::find(data.begin(), data.end(), index) != data.end();
}

// Every pixel of a transparent frame is its transparent index.
bool showsNothing(const TGIFSubImage& frame) {
    const Byte t = frame.GraphicControlExtension()->GetTransparentColorIndex();
    const auto& data = frame.Data();
    return std::all_of(data.begin(), data.end(), [t](Byte p) { return p == t; });
}

TRect intersection(const TRect& a, const TRect& b) {
    return Rect(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom));
}

bool clearsOnDisposal(const TGIFSubImage& frame) {
    const TGIFGraphicControlExtension* gce = frame.GraphicControlExtension();
    return gce && (gce->GetDisposal() == dmBackground || gce->GetDisposal() == dmPrevious);
}

// Hands the comment and application extensions of a frame about to be
// deleted to the frame that follows it, ahead of that frame's own, so they
// keep their place in the file; the last frame's go to the one before it.
// The looping extension of a deleted first frame thus stays on the first
// frame, where players look for it.
void handOnExtensions(TGIFImageList& frames, int index) {
    const int count = frames.Count();
    if (count < 2) return;
    TGIFSubImage* frame = frames.Items(index);
    const bool toNext = index + 1 < count;
    TGIFSubImage* heir = frames.Items(toNext ? index + 1 : index - 1);
    TGIFExtensionList& from = frame->Extensions();
    TGIFExtensionList& to = heir->Extensions();
    int at = toNext ? 0 : to.Count();
    for (int e = 0; e < from.Count();) {
        TGIFExtension* ext = from.Items(e);
        if (!dynamic_cast<TGIFCommentExtension*>(ext) && !dynamic_cast<TGIFApplicationExtension*>(ext)) {
            ++e;
            continue;
        }
        std::unique_ptr<TGIFExtension> moved = from.Remove(ext);
        moved->SetSubImage(heir);
        to.Insert(at++, std::move(moved));
    }
}

// The progress counter of one run.
class TSteps {
public:
    TSteps(TGIFImage& image, int frames) : FImage(image), FTotal(std::max(1, 6 * frames)) {}
    void Add(int steps) { FDone += steps; }
    void Report() {
        FImage.Progress(&FImage, psRunning, MulDiv(FDone, 100, FTotal), false, TRect{},
                        WideString(gifmsg::sProgressOptimizing));
    }

private:
    TGIFImage& FImage;
    int FTotal;
    int FDone = 0;
};

}  // namespace

// ---- The passes ----

void TGIFImage::Optimize(TGIFOptimizeOptions options, TColorReduction colorReduction, TDitherMode, int) {
    if (Empty()) return;
    if (!options.Contains(ooCleanup) && options.Contains(ooReduceColors) && colorReduction == rmPalette)
        GIFError(gifmsg::sInvalidReduction);
    PaintStop();
    std::lock_guard lock(FPainterLock);
    TGIFImageList& frames = *FImages;
    Progress(this, psStarting, 0, false, TRect{}, WideString(gifmsg::sProgressOptimizing));
    bool failed = true;
    struct TEnding {
        TGIFImage& Image;
        bool& Failed;
        ~TEnding() {
            Image.Progress(&Image, psEnding, Failed ? 0 : 100, false, TRect{},
                           WideString(gifmsg::sProgressOptimizing));
        }
    } ending{*this, failed};
    TSteps steps(*this, frames.Count());

    if (options.Contains(ooColorMap)) {
        if (ColorMap().Count() > 0) ColorMap().Optimize();
        for (int i = 0; i < frames.Count(); ++i) {
            steps.Add(1);
            TGIFSubImage* frame = frames.Items(i);
            if (frame->ColorMap().Count() > 0 && frame->ColorMap().Optimize()) steps.Report();
        }
    } else {
        steps.Add(frames.Count());
    }

    if (options.Contains(ooCleanup)) {
        for (int i = 0; i < frames.Count(); ++i) {
            steps.Add(1);
            TGIFSubImage* frame = frames.Items(i);
            TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
            if (frame->Transparent() && gce && !usesIndex(*frame, gce->GetTransparentColorIndex())) {
                gce->SetTransparent(false);
                steps.Report();
            }
        }
        for (int i = 0; i < frames.Count(); ++i) {
            steps.Add(1);
            if (i + 1 >= frames.Count()) continue;
            TGIFSubImage* frame = frames.Items(i);
            TGIFSubImage* next = frames.Items(i + 1);
            if (!clearsOnDisposal(*frame) || next->Transparent() || next->Empty()) continue;
            // Only when the next opaque frame covers all this frame cleared:
            // a smaller one would leave the cleared border showing old pixels.
            const TRect mine = frame->GetBoundsRect();
            if (intersection(mine, next->GetBoundsRect()) == mine) {
                frame->GraphicControlExtension()->SetDisposal(dmNone);
                steps.Report();
            }
        }
    } else {
        steps.Add(2 * frames.Count());
    }

    if (options.Contains(ooMerge)) {
        steps.Add(1);  // the first frame has nothing before it
        for (int i = frames.Count() - 1; i >= 1; --i) {
            steps.Add(1);
            int previous = i - 1;
            while (previous >= 1 && frames.Items(previous)->GraphicControlExtension() &&
                   frames.Items(previous)->GraphicControlExtension()->GetDisposal() == dmPrevious)
                --previous;
            frames.Items(i)->Merge(frames.Items(previous));
            steps.Report();
        }
    } else {
        steps.Add(frames.Count());
    }

    if (options.Contains(ooCrop)) {
        for (int i = frames.Count() - 1; i >= 0; --i) {
            steps.Add(1);
            TGIFSubImage* frame = frames.Items(i);
            // A frame that clears its area on disposal stays whole: cropped,
            // it would clear less.
            if (frame->Empty() || !frame->Transparent() || !frame->GraphicControlExtension() ||
                clearsOnDisposal(*frame))
                continue;
            const int delay = frame->GraphicControlExtension()->GetDelay();
            // A frame that shows nothing would crop to nothing (a crop that
            // empties a frame clears its extensions too): it is deleted.
            if (!showsNothing(*frame)) {
                frame->Crop();
                steps.Report();
                continue;
            }
            if (i > 0 && delay > 0) {
                // The time the emptied frame stood goes to the frame before,
                // or the animation would run faster.
                TGIFSubImage* before = frames.Items(i - 1);
                if (!before->GraphicControlExtension())
                    before->Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(before));
                TGIFGraphicControlExtension* b = before->GraphicControlExtension();
                b->SetDelay(static_cast<Word>(std::min(0xFFFF, b->GetDelay() + delay)));
            }
            handOnExtensions(frames, i);
            frames.Delete(i);
            steps.Report();
        }
    } else {
        steps.Add(frames.Count());
    }

    if (options.Contains(ooCleanup)) {
        const bool single = frames.Count() == 1;
        for (int i = frames.Count() - 1; i >= 0; --i) {
            TGIFSubImage* frame = frames.Items(i);
            TGIFExtensionList& extensions = frame->Extensions();
            for (int e = extensions.Count() - 1; e >= 0; --e) {
                TGIFExtension* ext = extensions.Items(e);
                bool drop = dynamic_cast<TGIFCommentExtension*>(ext) ||
                            dynamic_cast<TGIFTextExtension*>(ext) ||
                            dynamic_cast<TGIFUnknownAppExtension*>(ext) ||
                            (dynamic_cast<TGIFAppExtNSLoop*>(ext) && (i > 0 || single));
                if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(ext)) {
                    const bool plainDisposal =
                        gce->GetDisposal() == dmNone || gce->GetDisposal() == dmNoDisposal;
                    drop = (gce->GetDelay() == 0 || single) && !gce->GetTransparent() &&
                           !gce->GetUserInput() && (plainDisposal || single);
                }
                if (drop) extensions.Delete(e);
            }
            if (frame->Empty() && extensions.Count() == 0) frames.Delete(i);
        }
        steps.Add(frames.Count());
        steps.Report();
    }
    failed = false;
}

}  // namespace kiv
