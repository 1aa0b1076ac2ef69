// The built-in functions of the expression evaluator, and the rounding and
// factorial rules that the "!" operator shares with them.  Internal to
// dataops: the public entry is VIziDiderazizi::Evaluate.
#pragma once

#include <span>
#include <string_view>

#include "platform/core/Types.h"
#include "platform/core/Variant.h"

namespace kiv {

// Answers a call of the built-in named UpperName (already in upper case).
// False when there is no such built-in or it was given too few arguments;
// Result is then untouched.
bool EvaluateBuiltin(std::u16string_view UpperName, std::span<const Variant> Args, Variant& Result);

// The evaluator's rounding to a whole number: the value held to 4 decimals
// decides by its first decimal, halves away from zero (2.5 -> 3, -2.5 -> -3,
// 2.45 -> 2, 2.49996 -> 3).  Not finite stays as it is.
Extended RoundWholeHalfAway(Extended x);

// n! as a float for a whole n: 1 for 0, n itself for any other n <= 1, 0 when
// it overflows a double.
Variant FloatFactorial(Extended n);

// A text's value as the evaluator's operators read it: the empty text is 0;
// otherwise, with every "," removed, it must read whole as a float.
bool NumericText(std::u16string_view Text, Extended& Value);

}  // namespace kiv
