// The rules of the spreadsheet export that need no grid: which cell texts
// go as numbers and the number format a numeric or formula cell gets.
#pragma once

#include "model/ModelTypes.h"
#include "platform/core/Types.h"

namespace kiv {

// A float text, an unsigned integer text or a signed integer text.
bool ExcelIsNumericText(const WideString& text);
// More than 15 characters (16 with a leading sign): sent as text so that
// the sheet keeps every digit.
bool ExcelIsTooLong(const WideString& text);
// The format by value type, digits, trimmed zeros, thousand separators,
// the value's text and the grid's currency symbol.
WideString ExcelNumberFormat(TValueType type, int digits, bool trimZero, bool thousands,
                             const WideString& valueText, const WideString& currencySymbol);

}  // namespace kiv
