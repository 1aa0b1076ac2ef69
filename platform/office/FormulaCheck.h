// Which formulas the workbook engine accepts: A1 references and ranges,
// numbers, strings, TRUE and FALSE, the operators + - * / ^ & % = <> < > <= >=,
// parentheses, and calls of the functions of a fixed table.
#pragma once

#include <string_view>

#include "platform/core/Types.h"

namespace kiv::office {

// True when `formula` (without its "=") is accepted; otherwise false with a
// short reason in `error`.
bool CheckFormula(std::u16string_view formula, WideString& error);
// The function names of the table, upper case.
bool IsKnownFunction(std::u16string_view upperName);

}  // namespace kiv::office
