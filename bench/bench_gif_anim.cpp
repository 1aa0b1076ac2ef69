// bench_gif_anim: plays two animations written by our encoder, 480 x 360:
// 60 full frames (a shape moving over a noisy gradient, each frame its own
// colour table) and 60 frames of a 64 x 48 transparent sprite over a full
// first frame (disposal alternating dmNone and dmBackground).  Ours: load,
// then every frame once through a synchronous painter onto a 480 x 360
// bitmap.  Yardstick, same run: giflib's DGifSlurp, then per frame the
// disposal, the opaque pixels through the colour table into a 32-bit canvas
// and a copy of the whole canvas into a destination image.  Thread CPU
// time; delays do not count (the painter runs on the manual clock).  The
// last line is the larger per-frame ratio, ours / yardstick:
//   frame ratio: X
#include <gif_lib.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "gif/GIFImage.h"
#include "gif/raster/GIFPainter.h"
#include "platform/core/Clock.h"

namespace {

using namespace kiv;
using Bytes = std::vector<Byte>;

// Builds two animations in memory with addFrame, gradient and ramp and encodes each with encode;
// main then times both players three times over and keeps the fastest run of each. Both ours and
// yardstick report their frame count through a reference, and main divides the best time by that
// count. ours switches Clock to manual for the whole load and play and back to real afterwards.
// yardstick keeps its own canvas, a saved copy and the previous frame's bounds and disposal, so
// each frame's disposal is applied when the next frame starts.
constexpr int kW = 480, kH = 360, kFrames = 60, kSpriteW = 64, kSpriteH = 48;

// Counts only the calling thread's CPU time, so sleeping and other threads cost nothing; 2 s and
// 500000000 ns give 2.5.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void addFrame(TGIFImage& picture, int left, int top, int w, int h, const Bytes& pixels,
              const std::vector<TGIFColor>& colors, TDisposalMethod disposal, int transparent) {
    auto frame = std::make_unique<TGIFSubImage>(&picture);
    frame->DoSetBounds(left, top, w, h);
    frame->Data() = pixels;
    for (const TGIFColor& c : colors) frame->ColorMap().Add(c);
    // The extension is added first because SetTransparency, SetDelay and SetDisposal below reach
    // it through GraphicControlExtension().
    frame->Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(frame.get()));
    // A negative index leaves the frame opaque: the full frames pass -1, the sprite frames 255,
    // the value their pixels outside the ellipse hold.
    if (transparent >= 0) frame->SetTransparency(true, static_cast<Byte>(transparent));
    frame->GraphicControlExtension()->SetDelay(4);
    frame->GraphicControlExtension()->SetDisposal(disposal);
    picture.Add(std::move(frame));
}

Bytes gradient(std::mt19937& rng, int shapeX) {
    Bytes p(static_cast<size_t>(kW) * kH);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // An 80 x 80 square gets index 255, while the background is clamped to 0..254, so the
            // two never share an index; at x=479, y=359 the ramp gives 838*254/840 = 253 before
            // noise.
            const bool shape = x >= shapeX && x < shapeX + 80 && y >= 140 && y < 220;
            p[static_cast<size_t>(y) * kW + x] =
                shape ? 255 : static_cast<Byte>(std::clamp((x + y) * 254 / (kW + kH) + noise(rng), 0, 254));
        }
    return p;
}

std::vector<TGIFColor> ramp(int shift) {
    std::vector<TGIFColor> c;
    for (int i = 0; i < 256; ++i)
        c.push_back(TGIFColor{static_cast<Byte>(i), static_cast<Byte>((i + shift) & 255),
                              static_cast<Byte>(255 - i)});
    return c;
}

Bytes encode(TGIFImage& picture) {
    TMemoryStream s;
    picture.SaveToStream(s);
    return s.Bytes();
}

Bytes fullFrames() {
    TGIFImage picture;
    picture.SetWidth(kW);
    picture.SetHeight(kH);
    std::mt19937 rng(1);
    for (int i = 0; i < kFrames; ++i)
        addFrame(picture, 0, 0, kW, kH, gradient(rng, i * 6), ramp(i * 4), dmNone, -1);
    return encode(picture);
}

Bytes sprites() {
    TGIFImage picture;
    picture.SetWidth(kW);
    picture.SetHeight(kH);
    for (const TGIFColor& c : ramp(0)) picture.ColorMap().Add(c);
    std::mt19937 rng(2);
    // An empty colour list leaves this frame on the global ramp(0) table set just above.
    addFrame(picture, 0, 0, kW, kH, gradient(rng, 0), {}, dmNone, -1);
    Bytes sprite(static_cast<size_t>(kSpriteW) * kSpriteH);
    for (int y = 0; y < kSpriteH; ++y)
        for (int x = 0; x < kSpriteW; ++x) {
            const double dx = (x - kSpriteW / 2.0) / (kSpriteW / 2.0),
                         dy = (y - kSpriteH / 2.0) / (kSpriteH / 2.0);
            // Inside the ellipse fitted to the 64 x 48 box the index is x*3, at most 189; outside
            // it is 255, the transparent index.
            sprite[static_cast<size_t>(y) * kSpriteW + x] =
                dx * dx + dy * dy < 1 ? static_cast<Byte>(x * 3) : 255;
        }
    for (int i = 1; i < kFrames; ++i)
        addFrame(picture, (i * 7) % (kW - kSpriteW), (i * 5) % (kH - kSpriteH), kSpriteW, kSpriteH, sprite,
                 {}, i % 2 ? dmNone : dmBackground, 255);
    return encode(picture);
}

// ---- Ours ----

double ours(const Bytes& file, int& frames) {
    Clock::SetManual(0);
    const double start = threadSeconds();
    TGIFImage picture;
    TMemoryStream s;
    s.WriteBuffer(file.data(), static_cast<Int64>(file.size()));
    s.SetPosition(0);
    picture.LoadFromStream(s);
    TBitmap dest;
    dest.SetPixelFormat(pf32bit);
    dest.SetSize(kW, kH);
    TGIFPainter painter(&picture, dest.Canvas(), Rect(0, 0, kW, kH), {goAnimate, goTransparent});
    frames = 0;
    // Each painted frame bumps the caller's count through this reference capture.
    painter.OnAfterFrame = [&](TObject*) { ++frames; };
    painter.Execute();
    const double seconds = threadSeconds() - start;
    Clock::SetReal();
    return seconds;
}

// ---- Yardstick ----

struct Reader {
    const Bytes* File;
    size_t At = 0;
};

int readGif(GifFileType* gif, GifByteType* buffer, int size) {
    auto* r = static_cast<Reader*>(gif->UserData);
    // Clamps to the bytes left, so a read at the end of the file returns 0.
    const size_t n = std::min(static_cast<size_t>(size), r->File->size() - r->At);
    std::memcpy(buffer, r->File->data() + r->At, n);
    r->At += n;
    return static_cast<int>(n);
}

double yardstick(const Bytes& file, int& frames) {
    const double start = threadSeconds();
    Reader reader{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readGif, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        std::fprintf(stderr, "giflib failed\n");
        return 0;
    }
    std::vector<std::uint32_t> canvas(static_cast<size_t>(kW) * kH, 0xFFFFFFFF), dest(canvas.size()),
        saved(canvas.size());
    int previousDisposal = DISPOSAL_UNSPECIFIED;
    GifImageDesc previous{};
    for (int i = 0; i < gif->ImageCount; ++i) {
        // The previous frame's disposal runs before this frame draws: background refills its
        // rectangle with opaque white, previous restores the copy taken for it.
        if (previousDisposal == DISPOSE_BACKGROUND) {
            for (int y = previous.Top; y < previous.Top + previous.Height; ++y)
                std::fill_n(&canvas[static_cast<size_t>(y) * kW + previous.Left], previous.Width, 0xFFFFFFFF);
        } else if (previousDisposal == DISPOSE_PREVIOUS) {
            canvas = saved;
        }
        const SavedImage& img = gif->SavedImages[i];
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        // The copy is taken before this frame draws, so restoring it undoes exactly this frame.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
        const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
        std::uint32_t table[256] = {};
        // Colours become ARGB with full alpha, so red 255, green 0, blue 0 gives 0xFFFF0000;
        // entries beyond ColorCount stay 0.
        for (int c = 0; c < map->ColorCount; ++c)
            table[c] =
                0xFF000000u | (map->Colors[c].Red << 16) | (map->Colors[c].Green << 8) | map->Colors[c].Blue;
        const GifImageDesc& d = img.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            const GifByteType* src = img.RasterBits + static_cast<size_t>(y) * d.Width;
            std::uint32_t* row = &canvas[static_cast<size_t>(y + d.Top) * kW + d.Left];
            for (int x = 0; x < d.Width; ++x)
                if (src[x] != gcb.TransparentColor) row[x] = table[src[x]];
        }
        // Copying the whole canvas each frame matches ours painting every frame onto its
        // destination bitmap.
        std::memcpy(dest.data(), canvas.data(), canvas.size() * 4);
        previousDisposal = gcb.DisposalMode;
        previous = d;
    }
    frames = gif->ImageCount;
    DGifCloseFile(gif, &error);
    return threadSeconds() - start;
}

}  // namespace

int main() {
    struct Animation {
        const char* Name;
        Bytes File;
    };
    const Animation animations[] = {{"full frames", fullFrames()}, {"sprites", sprites()}};
    double worst = 0;
    for (const Animation& a : animations) {
        int oursFrames = 0, theirFrames = 0;
        double bestOurs = 1e9, bestTheirs = 1e9;
        // The two players alternate within each run, and each keeps its fastest of three.
        for (int run = 0; run < 3; ++run) {
            bestOurs = std::min(bestOurs, ours(a.File, oursFrames));
            bestTheirs = std::min(bestTheirs, yardstick(a.File, theirFrames));
        }
        // std::max(1, ...) keeps a count of zero frames from dividing by zero.
        const double perOurs = bestOurs / std::max(1, oursFrames),
                     perTheirs = bestTheirs / std::max(1, theirFrames);
        // A yardstick that returned 0 s gives a ratio of 0 instead of dividing by zero.
        const double ratio = perTheirs > 0 ? perOurs / perTheirs : 0;
        std::printf("%s: %d frames, ours %.3f ms/frame, giflib loop %.3f ms/frame, ratio %.2f\n", a.Name,
                    oursFrames, perOurs * 1e3, perTheirs * 1e3, ratio);
        // The larger ratio, the animation where ours compares worse, is the one reported.
        worst = std::max(worst, ratio);
    }
    std::printf("frame ratio: %.2f\n", worst);
    return 0;
}
