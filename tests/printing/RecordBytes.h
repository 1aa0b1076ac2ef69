// Byte builders for the print tests: little-endian integers, text records
// and font records written out by hand, so expected record bytes do not come
// from the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Streams.h"
#include "platform/core/Types.h"

namespace kiv::test {

using Bytes = std::vector<Byte>;

inline void putInt(Bytes& b, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<Byte>(u >> (8 * i)));
}
inline void putByte(Bytes& b, Byte v) { b.push_back(v); }
inline void putAscii(Bytes& b, const std::string& s) {
    for (char c : s) b.push_back(static_cast<Byte>(c));
}
// The bytes [from, to) of b.
inline Bytes slice(const Bytes& b, size_t from, size_t to) {
    Bytes out;
    for (size_t i = from; i < to; ++i) out.push_back(b[i]);
    return out;
}
inline void append(Bytes& b, const Bytes& more) {
    for (Byte v : more) b.push_back(v);
}
// A UTF-16 text record of ASCII text.
inline void putText(Bytes& b, const std::string& s) {
    putInt(b, static_cast<std::int32_t>(2 * s.size()));
    for (char c : s) {
        b.push_back(static_cast<Byte>(c));
        b.push_back(0);
    }
}
// A font record: name, size in points, charset, colour, bold, italic,
// underline, strike-out.
inline void putFont(Bytes& b, const std::string& name, int size, Byte charset, std::int32_t color,
                    bool bold = false, bool italic = false, bool underline = false, bool strike = false) {
    putInt(b, static_cast<std::int32_t>(name.size()));
    putAscii(b, name);
    putInt(b, size);
    putByte(b, charset);
    putInt(b, color);
    putByte(b, bold);
    putByte(b, italic);
    putByte(b, underline);
    putByte(b, strike);
}
// The default band font: "Arial" 8, default charset, window-text colour.
inline void putDefaultFont(Bytes& b, bool bold = false) {
    putFont(b, "Arial", 8, 1, static_cast<std::int32_t>(0x80000008u), bold);
}

inline Bytes streamBytes(const TMemoryStream& s) { return s.Bytes(); }
inline void load(TMemoryStream& s, const Bytes& b) {
    s.Clear();
    if (!b.empty()) s.WriteBuffer(b.data(), static_cast<Int64>(b.size()));
    s.SetPosition(0);
}

}  // namespace kiv::test
