// A test-only builder of record bytes, independent of the writers under
// test: every value is laid down byte by byte, little-endian.  Extended
// floats are given as their ten bytes (ext80One, ext80Zero).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Streams.h"
#include "platform/core/Types.h"

namespace kiv::test {

class ByteBuilder {
public:
    ByteBuilder& i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<Byte>(u >> (8 * i)));
        return *this;
    }
    ByteBuilder& i16(std::int16_t v) {
        const auto u = static_cast<std::uint16_t>(v);
        bytes.push_back(static_cast<Byte>(u));
        bytes.push_back(static_cast<Byte>(u >> 8));
        return *this;
    }
    ByteBuilder& u8(unsigned v) {
        bytes.push_back(static_cast<Byte>(v));
        return *this;
    }
    ByteBuilder& b(bool v) { return u8(v ? 1 : 0); }
    ByteBuilder& f64(double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<Byte>(u >> (8 * i)));
        return *this;
    }
    ByteBuilder& raw(std::initializer_list<unsigned> list) {
        for (unsigned v : list) bytes.push_back(static_cast<Byte>(v));
        return *this;
    }
    ByteBuilder& raw(const std::vector<Byte>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    ByteBuilder& ascii(const std::string& s) {
        for (const char c : s) bytes.push_back(static_cast<Byte>(c));
        return *this;
    }
    // The 1.0 and 0.0 of the x87 80-bit form.
    ByteBuilder& ext80One() { return raw({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}); }
    ByteBuilder& ext80Zero() { return raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }
    // A UTF-16 text record (length in bytes, then the code units).
    ByteBuilder& text(const std::u16string& s) {
        i32(static_cast<std::int32_t>(2 * s.size()));
        for (char16_t c : s) {
            bytes.push_back(static_cast<Byte>(c));
            bytes.push_back(static_cast<Byte>(c >> 8));
        }
        return *this;
    }
    // An 8-bit text record (older streams, font names).
    ByteBuilder& ansiText(const std::string& s) {
        i32(static_cast<std::int32_t>(s.size()));
        return ascii(s);
    }
    // int32 size, then the bytes of another builder.
    ByteBuilder& sized(const ByteBuilder& inner) {
        i32(static_cast<std::int32_t>(inner.bytes.size()));
        return raw(inner.bytes);
    }
    std::size_t size() const { return bytes.size(); }
    // A memory stream holding the bytes, at position 0.
    void into(TMemoryStream& s) const {
        s.Clear();
        if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        s.SetPosition(0);
    }

    std::vector<Byte> bytes;
};

}  // namespace kiv::test
