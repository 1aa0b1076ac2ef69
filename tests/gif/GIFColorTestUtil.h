// Helpers for the GIF colour tests: small bitmaps from colour lists, the
// message of a raised exception, and a frame's pixels as a vector.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gif/GIFImage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Bitmap.h"

namespace kiv::giftest {

// A width x height bitmap of the given format whose pixels are colors, row
// by row from the top (indexed formats: palette and indexes instead).
inline std::unique_ptr<TBitmap> Bitmap24(int width, int height, const std::vector<TColor>& colors) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        Byte* row = bitmap->ScanLine(y);
        for (int x = 0; x < width; ++x) {
            TColor c = colors[static_cast<size_t>(y * width + x)];
            row[x * 3] = static_cast<Byte>(GetBValue(c));
            row[x * 3 + 1] = static_cast<Byte>(GetGValue(c));
            row[x * 3 + 2] = static_cast<Byte>(GetRValue(c));
        }
    }
    return bitmap;
}

inline std::unique_ptr<TBitmap> SolidBitmap24(int width, int height, TColor color) {
    return Bitmap24(width, height, std::vector<TColor>(static_cast<size_t>(width * height), color));
}

// An 8-bit bitmap with the given palette and indexes.
inline std::unique_ptr<TBitmap> Bitmap8(int width, int height, const TPalette& palette,
                                        const std::vector<Byte>& indexes) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf8bit);
    bitmap->SetPalette(palette);
    bitmap->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        Byte* row = bitmap->ScanLine(y);
        for (int x = 0; x < width; ++x) row[x] = indexes[static_cast<size_t>(y * width + x)];
    }
    return bitmap;
}

// The indexes of an 8-bit bitmap, row by row.
inline std::vector<int> Indexes8(TBitmap& bitmap) {
    std::vector<int> out;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const Byte* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x) out.push_back(row[x]);
    }
    return out;
}

inline std::vector<int> FramePixels(const TGIFSubImage& frame) {
    return std::vector<int>(frame.Data().begin(), frame.Data().end());
}

// The message of the exception f raises ("" when none).
inline std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return Utf16ToUtf8(e.Message());
    }
    return "";
}

inline std::string Str8(std::u16string_view s) { return Utf16ToUtf8(WideString(s)); }

}  // namespace kiv::giftest
