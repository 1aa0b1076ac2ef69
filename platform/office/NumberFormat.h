// Rendering a cell value through its number format, as a sheet shows it.
#pragma once

#include <string_view>

#include "platform/core/Types.h"

namespace kiv::office {

// A number through a format code: General (at most 11 characters), digit
// placeholders 0 # ? with "." and ",", percent, scientific, ";" sections
// (positive; negative; zero; text), quoted and escaped literals, "_x" as a
// blank, "*x" dropped, [$SYM] as SYM, colours and conditions ignored, and
// date and time codes in the 1900 or 1904 date system.  Never "####": a
// value a format cannot show (a negative date) falls back to General.
WideString FormatNumber(double value, std::u16string_view format, bool date1904);
// A text through a format code: the text section when there is one ("@"
// standing for the text), else the text itself.
WideString FormatText(std::u16string_view text, std::u16string_view format);
// The General rendering, at most 11 characters.
WideString FormatGeneral(double value);
// A constant as the formula bar shows it: up to 15 significant digits.
WideString FormatFormulaNumber(double value);
// True when the format shows dates or times.
bool IsDateFormat(std::u16string_view format);

}  // namespace kiv::office
