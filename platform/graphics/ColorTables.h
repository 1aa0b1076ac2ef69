// The two fixed colour tables the package's pickers share: the 42 named
// colours that colour lists show (sixteen basic colours, clNone and the system
// colours) and the 40-colour palette of the colour button and the format
// dialog. One table each, so every list shows the same names in one order.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/core/Types.h"
#include "platform/graphics/Colors.h"

namespace kiv {

struct TColorName {
    std::u16string_view Name;
    TColor Value;
};

extern const std::array<TColorName, 42> kColorNames;

// The palette by rows of eight, top row first.
extern const std::array<TColor, 40> kColorPalette;

// A name of the table, compared without case.
std::optional<TColor> ColorFromName(std::u16string_view name);
// The first name whose value matches exactly, or empty.
std::u16string_view ColorName(TColor value);
// Text to colour for a swatch: a name of the table, else an integer literal
// (decimal or "$" hexadecimal); nothing for any other text.
std::optional<TColor> ColorFromText(std::u16string_view text);

}  // namespace kiv
