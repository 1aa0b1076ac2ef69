// A cell's text as a number, as formulas, footers and group keys read it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"

namespace kiv {

// Whole numbers of up to 15 digits directly (exactly, and without the
// general reader's cost), anything else as TryStrToFloat reads it.
inline bool ReadNumberText(std::u16string_view Text, Extended& Value) {
    const bool negative = !Text.empty() && Text[0] == u'-';
    const std::u16string_view digits = Text.substr(negative ? 1 : 0);
    if (digits.empty() || digits.size() > 15) return TryStrToFloat(Text, Value);
    std::int64_t n = 0;
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9') return TryStrToFloat(Text, Value);
        n = n * 10 + (c - u'0');
    }
    Value = static_cast<Extended>(negative ? -n : n);
    return true;
}

}  // namespace kiv
