// Byte helpers the picture tests share: little-endian integers appended to a
// buffer, and a memory stream holding given bytes, read from its start.
#pragma once

#include <vector>

#include "platform/core/Streams.h"
#include "platform/core/Types.h"

namespace kiv::test {

inline void put16(std::vector<Byte>& v, unsigned x) {
    v.push_back(static_cast<Byte>(x));
    v.push_back(static_cast<Byte>(x >> 8));
}

inline void put32(std::vector<Byte>& v, unsigned x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

inline TMemoryStream streamOf(const std::vector<Byte>& bytes) {
    TMemoryStream s;
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    s.SetPosition(0);
    return s;
}

}  // namespace kiv::test
