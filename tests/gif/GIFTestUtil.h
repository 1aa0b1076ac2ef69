// Helpers shared by the GIF tests: byte builders for hand-made code streams
// and files, memory streams over bytes, collected warnings, random images,
// and a reference decoder (giflib) for cross-checks.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gif/GIFCodec.h"
#include "gif/GIFImage.h"
#include "platform/core/Streams.h"

namespace kiv::giftest {

using Bytes = std::vector<Byte>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Codes packed least significant bit first, each with its own width.
class CodePacker {
public:
    CodePacker& Put(int code, int width) {
        for (int i = 0; i < width; ++i) {
            if (FBits % 8 == 0) FBytes.push_back(0);
            if ((code >> i) & 1) FBytes.back() |= static_cast<Byte>(1 << (FBits % 8));
            ++FBits;
        }
        return *this;
    }
    const Bytes& Data() const { return FBytes; }

private:
    Bytes FBytes;
    int FBits = 0;
};

// Minimum code size, the data cut into sub-blocks of at most blockSize bytes,
// and the terminator.
inline Bytes ImageData(int minCodeSize, const Bytes& codes, size_t blockSize = 255) {
    Bytes out{static_cast<Byte>(minCodeSize)};
    for (size_t at = 0; at < codes.size(); at += blockSize) {
        size_t n = std::min(blockSize, codes.size() - at);
        out.push_back(static_cast<Byte>(n));
        out.insert(out.end(), codes.begin() + static_cast<long>(at),
                   codes.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
    return out;
}

inline void Fill(TMemoryStream& stream, const Bytes& bytes) {
    stream.Clear();
    stream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    stream.SetPosition(0);
}

inline Bytes Contents(TMemoryStream& stream) { return stream.Bytes(); }

// Warnings collected from a codec run or a picture.
struct Warnings {
    std::vector<WideString> Messages;
    TGIFWarningHandler Handler() {
        return [this](TGIFSeverity, const WideString& m) { Messages.push_back(m); };
    }
    void Attach(TGIFImage& image) {
        image.OnWarning = [this](TObject*, TGIFSeverity, const WideString& m) { Messages.push_back(m); };
    }
    bool Has(std::u16string_view m) const {
        for (const auto& s : Messages) {
            if (s == m) return true;
        }
        return false;
    }
};

struct TestImage {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 8;
    Bytes Pixels;
};

// Noise, long runs, a flat colour or smooth gradients, by `kind` 0..3.
inline TestImage RandomImage(std::mt19937& rng, int width, int height, int bitsPerPixel, int kind) {
    TestImage image{width, height, bitsPerPixel, Bytes(static_cast<size_t>(width) * height)};
    int colors = 1 << bitsPerPixel;
    std::uniform_int_distribution<int> color(0, colors - 1);
    std::uniform_int_distribution<int> runLength(1, 300);
    int value = color(rng);
    int left = 0;
    for (size_t i = 0; i < image.Pixels.size(); ++i) {
        switch (kind) {
            case 0:
                value = color(rng);
                break;
            case 1:
                if (left-- <= 0) {
                    value = color(rng);
                    left = runLength(rng);
                }
                break;
            case 2:
                break;
            default:
                value =
                    static_cast<int>((i % static_cast<size_t>(width) + i / static_cast<size_t>(width)) / 3) %
                    colors;
        }
        image.Pixels[i] = static_cast<Byte>(value);
    }
    return image;
}

// Encodes pixels as a frame's image data with our encoder.
inline Bytes Encode(const TestImage& image, bool interlaced, TGIFCompression compression) {
    TMemoryStream stream;
    GIFCompress(stream, image.Pixels.data(), image.Width, image.Height, interlaced, image.BitsPerPixel,
                1 << image.BitsPerPixel, compression);
    return stream.Bytes();
}

// A whole one-frame GIF87a file around image data: grey global map of
// 2^bitsPerPixel entries.
inline Bytes WrapFile(int width, int height, int bitsPerPixel, bool interlaced, const Bytes& imageData) {
    int bpp = std::max(bitsPerPixel, 1);
    Bytes out = Str("GIF87a");
    out.push_back(static_cast<Byte>(width));
    out.push_back(static_cast<Byte>(width >> 8));
    out.push_back(static_cast<Byte>(height));
    out.push_back(static_cast<Byte>(height >> 8));
    out.push_back(static_cast<Byte>(0x80 | ((bpp - 1) << 4) | (bpp - 1)));
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < (1 << bpp); ++i) {
        Byte g = static_cast<Byte>(i * 255 / ((1 << bpp) - 1));
        out.insert(out.end(), {g, g, g});
    }
    out.insert(out.end(), {',', 0, 0, 0, 0, static_cast<Byte>(width), static_cast<Byte>(width >> 8),
                           static_cast<Byte>(height), static_cast<Byte>(height >> 8),
                           static_cast<Byte>(interlaced ? 0x40 : 0)});
    out = out + imageData;
    out.push_back(';');
    return out;
}

// giflib's reading of the first frame of a file, rows in their places; empty
// when giflib refuses the file.
Bytes GiflibDecode(const Bytes& file, int& width, int& height);

// giflib's encoding of one frame as a whole file (grey map of 2^bitsPerPixel).
Bytes GiflibEncode(const TestImage& image, bool interlaced);

// One frame of an animation written by giflib: its place, its pixels row by
// row, its delay and its transparent index (-1: opaque).
struct GiflibFrame {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    Bytes Pixels;
    int Delay = 10;
    int Transparent = -1;
};

// An animation as other programs write one: a GIF89a file with a global map
// of red, green, blue and black, the looping extension (when loops >= 0)
// right after it, then each frame with its graphic control extension.
Bytes GiflibEncodeAnimation(int width, int height, const std::vector<GiflibFrame>& frames, int loops);

// The loop count of the looping extension giflib meets before the first
// frame's image: where players look for it.  -1 when there is none.
int GiflibLoopCount(const Bytes& file);

// The primaries most colour tests use, black and white.
inline const TGIFColor kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0},
    kWhite{255, 255, 255};

// The colours of a colour map, in order.
inline std::vector<TGIFColor> Entries(const TGIFColorMap& map) {
    return std::vector<TGIFColor>(map.Data(), map.Data() + map.Count());
}

// The message of the GIF error that action raises.
inline WideString raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const GIFException& e) {
        return e.Message();
    }
    return u"(nothing raised)";
}

// A 1 x 1 picture of count frames cycling red, green and blue, each shown for
// 10 hundredths of a second.
inline void Build(TGIFImage& image, int count) {
    image.SetWidth(1);
    image.SetHeight(1);
    for (TGIFColor c : {TGIFColor{255, 0, 0}, TGIFColor{0, 255, 0}, TGIFColor{0, 0, 255}})
        image.ColorMap().Add(c);
    for (int i = 0; i < count; ++i) {
        auto frame = std::make_unique<TGIFSubImage>(&image);
        frame->DoSetBounds(0, 0, 1, 1);
        frame->Data()[0] = static_cast<Byte>(i % 3);
        frame->Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(frame.get()));
        frame->GraphicControlExtension()->SetDelay(10);
        image.Add(std::move(frame));
    }
}

}  // namespace kiv::giftest
