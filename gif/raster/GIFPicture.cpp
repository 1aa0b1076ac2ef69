// The picture as a graphic: its palette, its bitmap (GetBitmap, and the
// bitmap an animation plays on), copies (Assign, AssignTo, Add of a graphic),
// drawing (Draw, Paint and the painter controls that need the painter's
// class), the clipboard, and the unit's start-up, which registers the picture
// with TPicture.
//
// Draw shows a still picture through its first frame.  An animation plays
// through a painter: on the picture's bitmap (unless goDirectDraw), which
// Draw stretches into the caller's rectangle; the painter keeps that bitmap
// current and raises OnChange after every frame, so a cell or control that
// shows the picture repaints, and each repaint only stretches the bitmap.
// The painters themselves are owned by the picture (gif/GIFImage.cpp stops
// and frees them).
//
// Sections: palette, bitmap, copies, drawing, clipboard, start-up.
#include <algorithm>
#include <mutex>

#include "gif/GIFImage.h"
#include "gif/raster/GIFColorReduction.h"
#include "gif/raster/GIFPainter.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/RasterOps.h"

namespace kiv {

namespace {

constexpr std::u16string_view sCopying = u"Copying...";
constexpr std::u16string_view sClipboardFailed = u"Failed to store GIF on clipboard";

}  // namespace

// ---- Palette ----

TPalette TGIFImage::GetPalette() {
    if (FGettingPalette) GIFError(gifmsg::sNoColorTable);
    FGettingPalette = true;
    struct TGuard {
        bool& Flag;
        ~TGuard() { Flag = false; }
    } guard{FGettingPalette};
    if (FBitmap && !FBitmap->GetPalette().empty()) return FBitmap->GetPalette();
    if (!FGlobalPalette.empty()) return FGlobalPalette;
    if (DoDither()) {
        FGlobalPalette = WebPalette();
        return FGlobalPalette;
    }
    if (ColorMap().Count() > 0) {
        for (int i = 0; i < ColorMap().Count(); ++i)
            FGlobalPalette.push_back(GIFColorToRGB(ColorMap().Entry(i)));
        return FGlobalPalette;
    }
    if (!Empty()) return FImages->Items(0)->GetPalette();
    return {};
}

void TGIFImage::SetPalette(TPalette value) {
    if (value == FGlobalPalette) return;
    FGlobalPalette = std::move(value);
    if (FBitmap && FBitmap->GetPalette() != FGlobalPalette) {
        FreeBitmap();
        Changed(this);
    }
}

// ---- Bitmap ----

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
    FDrawBitmap = false;
    return FBitmap.get();
}

TBitmap* TGIFImage::newBitmap() {
    auto bitmap = std::make_shared<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(GetWidth(), GetHeight());
    FBitmap = std::move(bitmap);
    FDrawBitmap = true;
    return FBitmap.get();
}

void TGIFImage::bitmapPainted() {
    // Not while Draw waits for the first frame: it shows the bitmap itself.
    if (!FDrawing) Changed(this);
}

// ---- Copies ----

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
    Progress(this, psStarting, 0, false, TRect{}, WideString(sCopying));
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
            Progress(this, psRunning, MulDiv(i + 1, 100, count), false, TRect{}, WideString(sCopying));
        }
    } catch (...) {
        Progress(this, psEnding, 0, false, TRect{}, WideString(sCopying));
        throw;
    }
    Progress(this, psEnding, 100, false, TRect{}, WideString(sCopying));
}

void TGIFImage::Assign(const TPersistent* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        return;
    }
    if (const auto* gif = dynamic_cast<const TGIFImage*>(source)) {
        Assign(*gif);
        return;
    }
    if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
        if (const auto* gif = dynamic_cast<const TGIFImage*>(picture->GetGraphic())) {
            Assign(*gif);
            return;
        }
    }
    Clear();
    auto frame = std::make_unique<TGIFSubImage>(this);
    try {
        frame->Assign(source);
    } catch (const EConvertError&) {
        // Not a graphic a frame is made from: the source may know how to
        // copy itself here, else the conversion error stands.
        frame.reset();
        TGraphic::Assign(source);
        return;
    }
    Add(std::move(frame));
}

int TGIFImage::Add(const TPersistent* source) {
    if (!dynamic_cast<const TGraphic*>(source) && !dynamic_cast<const TPicture*>(source))
        GIFError(gifmsg::sUnsupportedClass);
    auto frame = std::make_unique<TGIFSubImage>(this);
    frame->Assign(source);
    return Add(std::move(frame));
}

void TGIFImage::AssignTo(TPersistent* dest) const {
    if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
        TBitmap* own = const_cast<TGIFImage*>(this)->GetBitmap();
        if (own) {
            bitmap->Assign(own);
        } else {
            bitmap->Assign(nullptr);
        }
        return;
    }
    TGraphic::AssignTo(dest);
}

// ---- Drawing ----

void TGIFImage::drawCachedBitmap(TCanvas& canvas, const TRect& rect) {
    TBitmap* bitmap = FBitmap.get();
    if (!bitmap || bitmap->GetEmpty()) return;
    if (!FDrawOptions.Contains(goTile)) {
        canvas.StretchDraw(rect, bitmap);
        return;
    }
    const int w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0) return;
    for (int x = rect.Left; x < rect.Right; x += w)
        for (int y = rect.Top; y < rect.Bottom; y += h) canvas.StretchDraw(Rect(x, y, x + w, y + h), bitmap);
}

TGIFPainterBase* TGIFImage::internalPaint(TCanvas& canvas, const TRect& rect, TGIFDrawOptions options,
                                          bool onBitmap) {
    if (Empty() || rect.Left >= rect.Right || rect.Top >= rect.Bottom) return nullptr;
    if (FImages->Count() == 1) options.Exclude(goAsync).Exclude(goAnimate);
    auto painter = std::make_unique<TGIFPainter>(this, &canvas, rect, options);
    painter->OnPaintStart = OnPaintStart;
    painter->OnBeforeFrame = OnBeforeFrame;
    painter->OnAfterFrame = OnAfterFrame;
    painter->OnLoopPass = OnLoopPass;
    painter->OnPaintEnd = OnPaintEnd;
    painter->NotifyPicture = onBitmap;
    if (!options.Contains(goAsync)) {
        painter->Execute();
        return nullptr;
    }
    std::vector<std::unique_ptr<TGIFPainterBase>> finished;
    TGIFPainter* added = painter.get();
    {
        std::lock_guard lock(FPainterLock);
        // Painters that ended are freed when the next one comes.
        auto ended = std::stable_partition(FPainters.begin(), FPainters.end(), [&](const auto& p) {
            return !p->Finished() || p.get() == FDrawPainter;
        });
        std::move(ended, FPainters.end(), std::back_inserter(finished));
        FPainters.erase(ended, FPainters.end());
        FPainters.push_back(std::move(painter));
    }
    return added;
}

TGIFPainterBase* TGIFImage::Paint(TCanvas& canvas, const TRect& rect, TGIFDrawOptions options) {
    TGIFPainterBase* painter = internalPaint(canvas, rect, options, false);
    if (painter) painter->Start();
    return painter;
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
    const bool direct = FDrawOptions.Contains(goDirectDraw);
    // The bitmap a painter keeps current (a bitmap GetBitmap built shows the
    // first frame only and does not stand for the animation).
    if (FBitmap && FDrawBitmap && !direct) {
        drawCachedBitmap(canvas, rect);
        return;
    }
    {
        std::lock_guard lock(FPainterLock);
        // Painting here already: a repaint must not restart the animation.
        if (FDrawPainter && FDrawCanvas == &canvas && FDrawRect == rect && !FDrawPainter->Finished()) return;
    }
    StopDraw();
    TCanvas* target = &canvas;
    TRect targetRect = rect;
    if (!direct) {
        // The painter plays on the picture's bitmap, over a copy of what lies
        // under the picture.
        TBitmap* bitmap = newBitmap();
        target = bitmap->Canvas();
        targetRect = Rect(0, 0, GetWidth(), GetHeight());
        StretchBlt(target, 0, 0, GetWidth(), GetHeight(), &canvas, rect.Left, rect.Top,
                   rect.Right - rect.Left, rect.Bottom - rect.Top, SRCCOPY);
    }
    TGIFPainterBase* painter = internalPaint(*target, targetRect, FDrawOptions, !direct);
    if (painter) {
        {
            std::lock_guard lock(FPainterLock);
            FDrawPainter = painter;
            FDrawCanvas = &canvas;
            FDrawRect = rect;
        }
        painter->Start();
        if (!direct) {
            // Its first frame, running its Synchronize calls meanwhile; a
            // frozen painter (speed 0) shows what lies under it until then.
            // FDrawPainter changes on this thread only: a handler that stops
            // the painter from a paint event ends the wait too.
            WaitServingSynchronize(-1, [painter, this] {
                return FDrawPainter != painter || painter->Started() || painter->Finished() ||
                       painter->Terminated() || FAnimationSpeed == 0;
            });
        }
    }
    if (!direct) drawCachedBitmap(canvas, rect);
}

// ---- Clipboard ----

void TGIFImage::LoadFromClipboardFormat(UINT format, const std::vector<Byte>& data) {
    const std::vector<Byte> block = data.empty() ? Clipboard().GetData(format) : data;
    if (CF_GIF != 0 && format == CF_GIF && !block.empty()) {
        TMemoryStream stream;
        stream.WriteBuffer(block.data(), static_cast<Int64>(block.size()));
        stream.SetPosition(0);
        LoadFromStream(stream);
        return;
    }
    if (format == CF_BITMAP && !block.empty()) {
        TBitmap bitmap;
        bitmap.LoadFromClipboardFormat(format, block);
        Assign(&bitmap);
        return;
    }
    TGraphic::LoadFromClipboardFormat(format, data);
}

void TGIFImage::SaveToClipboardFormat(UINT& format, std::vector<Byte>& data) {
    if (Empty()) return;
    GetBitmap()->SaveToClipboardFormat(format, data);
    TMemoryStream stream;
    SaveToStream(stream);
    if (CF_GIF == 0) GIFError(sClipboardFailed);
    Clipboard().SetData(CF_GIF, stream.Memory(), static_cast<size_t>(stream.GetSize()));
}

// ---- Start-up ----

namespace {

std::mutex unitLock;
int unitCount = 0;

std::unique_ptr<TGraphic> newGIFImage() { return std::make_unique<TGIFImage>(); }

}  // namespace

bool IsGIFStream(TStream& stream) {
    const Int64 position = stream.GetPosition();
    char signature[3] = {};
    const Int64 got = stream.Read(signature, 3);
    stream.SetPosition(position);
    if (got != 3) return false;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return upper(signature[0]) == 'G' && upper(signature[1]) == 'I' && upper(signature[2]) == 'F';
}

void GIFImageInitialize() {
    std::lock_guard guard(unitLock);
    if (unitCount++ > 0) return;
    const WideString name(gifmsg::sGIFImageFile);
    TPicture::RegisterFileFormat(u"gif", name, newGIFImage, IsGIFStream);
    CF_GIF = RegisterClipboardFormat(name);
    TPicture::RegisterClipboardFormat(CF_GIF, newGIFImage);
    const int depth = GetDeviceCaps(nullptr, BITSPIXEL) * GetDeviceCaps(nullptr, PLANES);
    PaletteDevice = depth <= 8;
    DoAutoDither = PaletteDevice;
}

void GIFImageFinalize() {
    std::lock_guard guard(unitLock);
    if (unitCount == 0 || --unitCount > 0) return;
    TPicture::UnregisterFileFormat(u"gif");
    TPicture::UnregisterClipboardFormat(CF_GIF);
}

}  // namespace kiv
