// Money words: a currency amount spelled in Chinese capital numerals, for
// cells of the Chinese currency value types on screen and in print.
#pragma once

#include "platform/core/Currency.h"
#include "platform/core/Types.h"

namespace kiv {

// The short form used on cheques and invoices: zeros collapsed, "整" for a
// whole amount ("壹仟零壹元整", "壹佰贰拾叁元.肆角伍分").  0 gives "零元".
// A negative amount is the words of its magnitude after "负".
WideString ChineseMoney(Currency Amount);
// The full form that names every digit position down to the fen
// ("壹仟零佰零拾零元零角零分").  0 gives "零元"; negatives as above.
WideString ChineseFullMoney(Currency Amount);

}  // namespace kiv
