// Basic types of the platform layer: the integer and string types the package
// is written in, the root object, the plain geometry records and the notify
// event.  Every other platform header builds on this one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kiv {

using Byte = std::uint8_t;
using Word = std::uint16_t;
using LongWord = std::uint32_t;
using Cardinal = std::uint32_t;
using Integer = std::int32_t;
using Int64 = std::int64_t;
using Extended = long double;  // 80-bit on x86-64
using TDateTime = double;      // days since 1899-12-30, time as the fraction

using WideChar = char16_t;
using WideString = std::u16string;  // every text in memory is UTF-16
using UnicodeString = std::u16string;
using AnsiString = std::string;  // bytes in the ANSI code page (GBK)

// Root of the class tree; anything passed as an event's Sender derives from it.
class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle with the Windows meaning: Right and Bottom are exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(int x, int y) { return TPoint{x, y}; }
inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }
inline TRect Bounds(int left, int top, int width, int height) {
    return TRect{left, top, left + width, top + height};
}

}  // namespace kiv
