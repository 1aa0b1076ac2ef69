// Little-endian integers read from byte buffers, as picture and record
// formats store them.
#pragma once

#include <cstdint>

#include "platform/core/Types.h"

namespace kiv {

inline std::uint16_t ReadLE16(const Byte* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t ReadLE32(const Byte* p) {
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

}  // namespace kiv
