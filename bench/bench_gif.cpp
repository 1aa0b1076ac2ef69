// bench_gif: decodes and encodes the same 1024 x 1024 pictures (photo-like
// and flat colour) with the package's GIF codec and with giflib, the
// yardstick, in one run, and prints per picture the pixels per second of
// each.  The last two lines are the ratios ours / giflib's, the lower of the
// two pictures:
//   decode speed ratio: X
//   encode speed ratio: Y
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "gif/GIFImage.h"

namespace {

using kiv::Byte;
using Bytes = std::vector<Byte>;

constexpr int kSize = 1024;

// Smooth shading with grain, 256 levels: what a dithered photo looks like to LZW.
Bytes photoLike() {
    Bytes pixels(static_cast<size_t>(kSize) * kSize);
    std::mt19937 rng(1);
    std::normal_distribution<double> grain(0.0, 6.0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            double v = 128 + 60 * std::sin(x / 70.0) * std::cos(y / 90.0) + 40 * std::sin((x + y) / 150.0) +
                       grain(rng);
            pixels[static_cast<size_t>(y) * kSize + x] = static_cast<Byte>(std::clamp(v, 0.0, 255.0));
        }
    }
    return pixels;
}

// Large areas of one colour each, as in charts and screenshots.
Bytes flatColor() {
    Bytes pixels(static_cast<size_t>(kSize) * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            pixels[static_cast<size_t>(y) * kSize + x] =
                static_cast<Byte>((x / 128) * 8 + (y / 256) + ((x - y) > 300 ? 100 : 0));
        }
    }
    return pixels;
}

// Best of several timed runs, in seconds.
double bestTime(const std::function<void()>& run, int repeats) {
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

// ---- giflib through its public API ----

struct MemoryReader {
    const Bytes* Data;
    size_t Pos = 0;
};

int readMemory(GifFileType* gif, GifByteType* buffer, int count) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    size_t n = std::min(static_cast<size_t>(count), reader->Data->size() - reader->Pos);
    std::memcpy(buffer, reader->Data->data() + reader->Pos, n);
    reader->Pos += n;
    return static_cast<int>(n);
}

int writeMemory(GifFileType* gif, const GifByteType* buffer, int count) {
    static_cast<Bytes*>(gif->UserData)
        ->insert(static_cast<Bytes*>(gif->UserData)->end(), buffer, buffer + count);
    return count;
}

// A fresh raster per call, as a caller that keeps the picture gets.
bool giflibDecode(const Bytes& file, Bytes& result) {
    Bytes pixels;
    MemoryReader reader{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readMemory, &error);
    if (!gif) return false;
    bool ok = false;
    GifRecordType type;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK) break;
            int count = gif->Image.Width * gif->Image.Height;
            pixels.resize(static_cast<size_t>(count));
            ok = DGifGetLine(gif, pixels.data(), count) == GIF_OK;
            break;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) break;
            while (ext && DGifGetExtensionNext(gif, &ext) == GIF_OK) {
            }
        }
    }
    DGifCloseFile(gif, &error);
    result = std::move(pixels);
    return ok;
}

// A fresh output block per call, as our encoder's stream gets.
bool giflibEncode(Bytes& pixels, const std::vector<GifColorType>& colors, Bytes& result) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeMemory, &error);
    if (!gif) return false;
    ColorMapObject* map = GifMakeMapObject(256, colors.data());
    bool ok = EGifPutScreenDesc(gif, kSize, kSize, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, kSize, kSize, false, nullptr) == GIF_OK &&
              EGifPutLine(gif, pixels.data(), kSize * kSize) == GIF_OK;
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    result = std::move(out);
    return ok;
}

}  // namespace

int main() {
    using namespace kiv;
    std::vector<GifColorType> colors(256);
    std::vector<TGIFColor> ourColors(256);
    for (int i = 0; i < 256; ++i) {
        colors[static_cast<size_t>(i)] = GifColorType{Byte(i), Byte(255 - i), Byte(i / 2)};
        ourColors[static_cast<size_t>(i)] = TGIFColor{Byte(i), Byte(255 - i), Byte(i / 2)};
    }
    struct Picture {
        const char* name;
        Bytes pixels;
    };
    Picture pictures[] = {{"photo-like", photoLike()}, {"flat colour", flatColor()}};
    const double megapixels = kSize * kSize / 1e6;
    double decodeRatio = 1e9;
    double encodeRatio = 1e9;
    bool allSame = true;

    for (const Picture& p : pictures) {
        // Our picture object, saved once to give the file both decoders read.
        TGIFImage picture;
        picture.ColorMap().ImportColorMap(ourColors.data(), 256);
        auto frame = std::make_unique<TGIFSubImage>(&picture);
        frame->DoSetBounds(0, 0, kSize, kSize);
        frame->Data() = p.pixels;
        picture.Add(std::move(frame));
        TMemoryStream file;
        picture.SaveToStream(file);
        const Bytes fileBytes = file.Bytes();

        Bytes giflibFile;
        double ourEncode = bestTime(
            [&] {
                TMemoryStream out;
                picture.SaveToStream(out);
            },
            7);
        Bytes giflibInput = p.pixels;  // giflib takes its lines as non-const
        double theirEncode = bestTime([&] { giflibEncode(giflibInput, colors, giflibFile); }, 15);

        Bytes theirPixels;
        TGIFImage loaded;
        double ourDecode = bestTime(
            [&] {
                file.SetPosition(0);
                loaded.LoadFromStream(file);
            },
            7);
        double theirDecode = bestTime([&] { giflibDecode(fileBytes, theirPixels); }, 15);

        // Both decoders must agree with the source, on both files.
        TMemoryStream other;
        other.WriteBuffer(giflibFile.data(), static_cast<Int64>(giflibFile.size()));
        other.SetPosition(0);
        TGIFImage fromGiflib;
        fromGiflib.LoadFromStream(other);
        allSame = allSame && loaded.Images().Items(0)->Data() == p.pixels && theirPixels == p.pixels &&
                  fromGiflib.Images().Items(0)->Data() == p.pixels;

        std::printf("%-12s decode: ours %7.1f Mpixel/s, giflib %7.1f Mpixel/s\n", p.name,
                    megapixels / ourDecode, megapixels / theirDecode);
        std::printf("%-12s encode: ours %7.1f Mpixel/s, giflib %7.1f Mpixel/s (%zu vs %zu bytes)\n", p.name,
                    megapixels / ourEncode, megapixels / theirEncode, fileBytes.size(), giflibFile.size());
        decodeRatio = std::min(decodeRatio, theirDecode / ourDecode);
        encodeRatio = std::min(encodeRatio, theirEncode / ourEncode);
    }
    if (!allSame) {
        std::printf("MISMATCH: a decoder did not give back the source pixels\n");
        return 1;
    }
    std::printf("decode speed ratio: %.2f\n", decodeRatio);
    std::printf("encode speed ratio: %.2f\n", encodeRatio);
    return 0;
}
