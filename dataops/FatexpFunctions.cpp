// The 61 built-in functions of the expression evaluator, one table in the
// order the evaluator knows them, with the fewest arguments each accepts.
//
// Arguments arrive calculated.  N(x) is an argument's text read as a float
// (0 when it does not read), T(x) its text, I(x) its conversion to an
// integer (which raises for text that is not a number).  Domain errors give
// the integer 0, and so does a float result that a double cannot hold.  Every
// loop is bounded by the size of its result: factorials, binomials, GCD and
// LCM never run long on large arguments.
#include "dataops/FatexpFunctions.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <random>
#include <unordered_map>

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

namespace {

using Args = std::span<const Variant>;

constexpr Extended kPi = std::numbers::pi_v<long double>;
constexpr Extended kTwo63 = 9223372036854775808.0L;  // 2^63

// ---- Argument conversions ----

WideString T(const Variant& v) { return VarToStr(v); }

// A double's value as its 15-digit text reads back, without the text: when
// the shortest decimal that gives the double back has at most 15 digits, the
// 15-digit text is that decimal, and a decimal of few digits and a small
// exponent converts exactly (or with one correct rounding) in an Extended.
bool ShortDecimal(double d, Extended& value) {
    // A whole number below 10^15 is its own 15-digit text.
    if (std::fabs(d) < 1e15 && d == std::trunc(d)) {
        value = d;
        return true;
    }
    char buffer[40];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific);
    if (ec != std::errc()) return false;
    const std::string_view text(buffer, static_cast<size_t>(end - buffer));  // "-d.ddde+xx"
    const size_t e = text.find('e');
    if (e == std::string_view::npos) return false;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (const char c : text.substr(0, e)) {
        if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++digits;
            if (point) ++fraction;
        }
    }
    int exponent = 0;
    const std::string_view exp = text.substr(e + 1);
    if (std::from_chars(exp.data() + (exp.front() == '+' ? 1 : 0), exp.data() + exp.size(), exponent).ec !=
        std::errc())
        return false;
    const int scale = exponent - fraction;
    if (digits > 15 || scale > 27 || scale < -27) return false;
    Extended power = 1;
    for (int i = 0; i < (scale < 0 ? -scale : scale); ++i) power *= 10;
    const Extended magnitude = scale < 0 ? static_cast<Extended>(mantissa) / power : mantissa * power;
    value = text.front() == '-' ? -magnitude : magnitude;
    return true;
}

Extended N(const Variant& v) {
    switch (v.VarType()) {
        case varSmallint:
        case varInteger:
        case varByte:
        case varInt64:
            return static_cast<Extended>(v.AsInt64());
        case varDouble: {
            const double d = v.AsDouble();
            if (!std::isfinite(d) || d == 0) return 0;  // "INF" and "NAN" do not read; "-0" reads as 0
            Extended value = 0;
            if (ShortDecimal(d, value)) return value;
            break;
        }
        default:
            break;
    }
    Extended value = 0;
    return TryStrToFloat(T(v), value) ? value : 0;
}

Integer I(const Variant& v) { return v.AsInteger(); }

// ---- Results ----

Variant Zero() { return Variant(0); }

Variant FloatResult(Extended value) {
    const double d = static_cast<double>(value);
    if (!std::isfinite(d)) return Zero();
    return Variant(d == 0 ? 0.0 : d);  // no negative zero
}

Variant IntResult(Int64 value) {
    if (value >= INT32_MIN && value <= INT32_MAX) return Variant(static_cast<Integer>(value));
    return Variant(static_cast<long long>(value));
}

std::mt19937_64& RandomEngine() {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

// A random whole number of [lo, hi].
Integer RandomBetween(Int64 lo, Int64 hi) {
    std::uniform_int_distribution<Int64> dist(lo, hi);
    return static_cast<Integer>(dist(RandomEngine()));
}

// Truncates a float that lies within 32-bit integers; false otherwise.
bool TruncInt32(Extended x, Int64& out) {
    const Extended t = std::trunc(x);
    if (!(t >= INT32_MIN && t <= INT32_MAX)) return false;
    out = static_cast<Int64>(t);
    return true;
}

// ---- Substrings ----

// 1-based copy: a start below 1 counts as 1, a count past the end is cut, a
// start past the end or a count <= 0 gives "".  Works on 64-bit positions so
// that extreme arguments cannot overflow.
WideString SubString(const WideString& s, Int64 start, Int64 count) {
    if (start < 1) start = 1;
    const Int64 length = static_cast<Int64>(s.size());
    if (count <= 0 || start > length) return WideString();
    const Int64 available = length - start + 1;
    return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(std::min(count, available)));
}

// POS, FIND and SEARCH: a start outside the text gives 0.
Variant Position(const WideString& sub, const WideString& s, Args a) {
    const Integer start = a.size() >= 3 ? I(a[2]) : 1;
    if (sub.empty() || s.empty()) return Zero();
    if (start < 1 || start > static_cast<Int64>(s.size())) return Zero();
    return Variant(PosEx(sub, s, start));
}

// ---- Numbers ----

Variant Pi(Args) { return FloatResult(kPi); }
Variant Abs(Args a) { return FloatResult(std::fabs(N(a[0]))); }
Variant Power(Args a) { return FloatResult(std::pow(N(a[0]), N(a[1]))); }

Variant Ceiling(Args a) {
    const Extended x = N(a[0]);
    if (!(x < 2147483647.0L)) return Zero();
    const Extended c = std::ceil(x);
    if (c < INT32_MIN) return Zero();  // below the integer range
    return Variant(static_cast<Integer>(c));
}

Variant Floor(Args a) {
    const Extended x = N(a[0]);
    if (!(std::fabs(x) <= 2147483647.0L)) return Zero();
    return Variant(static_cast<Integer>(std::floor(x)));
}

// n! in 64 bits: 1 for n <= 1, 0 past 20! (the largest that fits).
Variant Fact(Args a) {
    const Extended n = std::trunc(N(a[0]));
    if (n <= 1) return Variant(1);
    if (n > 20) return Zero();
    Int64 r = 1;
    for (Int64 i = 2; i <= static_cast<Int64>(n); ++i) r *= i;
    return IntResult(r);
}

// n!! in 64 bits: 1 for n <= 1, 0 past 33!! (the largest that fits).
Variant FactDouble(Args a) {
    const Extended n = std::trunc(N(a[0]));
    if (n <= 1) return Variant(1);
    if (n > 33) return Zero();
    Int64 r = 1;
    for (Int64 i = static_cast<Int64>(n); i > 1; i -= 2) r *= i;
    return IntResult(r);
}

// C(n, k) by the multiplicative rule on the smaller of k and n - k.  Each
// partial product is itself a binomial at least 2^i, so the loop ends at a
// double's overflow after about a thousand steps whatever n is.
Variant Combin(Args a) {
    const Extended n = std::trunc(N(a[0]));
    Extended k = std::trunc(N(a[1]));
    if (n < 0 || k < 0 || k > n) return Zero();
    k = std::min(k, n - k);
    Extended r = 1;
    for (Extended i = 1; i <= k; ++i) {
        r = r * (n - k + i) / i;
        if (r > DBL_MAX) return Zero();
    }
    if (r < kTwo63) r = std::nearbyint(r);  // whole, free of rounding dust
    return FloatResult(r);
}

// GCD: 0 when an argument is below 1 (or past 2^63); else Euclid over the
// integer parts.
Variant Gcd(Args a) {
    std::uint64_t g = 0;
    for (const Variant& v : a) {
        const Extended x = N(v);
        if (!(x >= 1) || x >= kTwo63) return Zero();
        g = std::gcd(g, static_cast<std::uint64_t>(std::trunc(x)));
    }
    return FloatResult(static_cast<Extended>(g));
}

// LCM: a divisor (second argument on) that truncates to 0 raises the integer
// division by zero; a first argument of 0 gives 0.  The multiple keeps the
// sign of the first argument; past 2^63 (arguments or result) the answer is 0.
Variant Lcm(Args a) {
    for (size_t i = 1; i < a.size(); ++i) {
        if (std::trunc(N(a[i])) == 0) throw EDivByZero("Division by zero");
    }
    const Extended first = std::trunc(N(a[0]));
    if (first == 0) return FloatResult(0);
    std::uint64_t m = 1;
    for (const Variant& v : a) {
        const Extended x = std::fabs(std::trunc(N(v)));
        if (x >= kTwo63) return Zero();
        const std::uint64_t d = static_cast<std::uint64_t>(x);
        const std::uint64_t step = d / std::gcd(m, d);
        if (__builtin_mul_overflow(m, step, &m) || m >= static_cast<std::uint64_t>(kTwo63)) return Zero();
    }
    const Extended r = static_cast<Extended>(m);
    return FloatResult(first < 0 ? -r : r);
}

Variant IntPart(Args a) { return FloatResult(std::trunc(N(a[0]))); }
Variant FracPart(Args a) {
    const Extended x = N(a[0]);
    return FloatResult(x - std::trunc(x));
}

Variant Log(Args a) {
    const Extended x = N(a[0]);
    if (x <= 0) return Zero();
    if (a.size() == 1) return FloatResult(std::log10(x));
    return FloatResult(std::log(x) / std::log(N(a[1])));  // a base <= 0 or 1 gives no finite value: 0
}

Variant Log10(Args a) {
    const Extended x = N(a[0]);
    return x <= 0 ? Zero() : FloatResult(std::log10(x));
}

// MOD: truncated to 64-bit integers, the remainder has the sign of the first.
Variant Mod(Args a) {
    const Extended x = std::trunc(static_cast<double>(N(a[0])));
    const Extended y = std::trunc(static_cast<double>(N(a[1])));
    if (y == 0) throw EDivByZero("Division by zero");
    if (!(std::fabs(x) < kTwo63) || !(std::fabs(y) < kTwo63)) return Zero();
    const Int64 d = static_cast<Int64>(y);
    if (d == -1) return FloatResult(0);
    return FloatResult(static_cast<Extended>(static_cast<Int64>(x) % d));
}

Variant Rand(Args a) {
    Int64 range = 0;
    if (!TruncInt32(N(a[0]) + 1, range) || range <= 0) return Zero();
    return Variant(RandomBetween(0, range - 1));
}

Variant RandBetween(Args a) {
    const Extended x = N(a[0]);
    const Extended y = N(a[1]);
    Int64 lo = 0;
    Int64 hi = 0;
    if (!TruncInt32(std::min(x, y), lo) || !TruncInt32(std::max(x, y) + 1, hi)) return Zero();
    hi -= 1;
    if (hi < lo) return Variant(static_cast<Integer>(lo));
    return Variant(RandomBetween(lo, hi));
}

Variant Max(Args a) {
    Extended best = N(a[0]);
    for (size_t i = 1; i < a.size(); ++i) best = std::max(best, N(a[i]));
    return FloatResult(best);
}

Variant Min(Args a) {
    Extended best = N(a[0]);
    for (size_t i = 1; i < a.size(); ++i) best = std::min(best, N(a[i]));
    return FloatResult(best);
}

Variant Radians(Args a) { return FloatResult(N(a[0]) * kPi / 180); }
Variant Degrees(Args a) { return FloatResult(N(a[0]) * 180 / kPi); }
Variant Tan(Args a) { return FloatResult(std::tan(N(a[0]))); }
Variant Tanh(Args a) { return FloatResult(std::tanh(N(a[0]))); }
Variant Atan(Args a) { return FloatResult(std::atan(N(a[0]))); }
Variant Atan2(Args a) { return FloatResult(std::atan2(N(a[0]), N(a[1]))); }

// ATANH only on the open interval (-1, 1), where it is finite.
Variant Atanh(Args a) {
    const Extended x = N(a[0]);
    return (x <= -1 || x >= 1) ? Zero() : FloatResult(std::atanh(x));
}

Variant Cos(Args a) {
    const Extended x = N(a[0]);
    return std::fabs(x) > 9e18L ? Zero() : FloatResult(std::cos(x));
}

Variant Sin(Args a) {
    const Extended x = N(a[0]);
    return std::fabs(x) > 9e18L ? Zero() : FloatResult(std::sin(x));
}

Variant Exp(Args a) {
    const Extended x = N(a[0]);
    return std::fabs(x) > 11356 ? Zero() : FloatResult(std::exp(x));
}

Variant Ln(Args a) {
    const Extended x = N(a[0]);
    return x <= 0 ? Zero() : FloatResult(std::log(x));
}

Variant Round(Args a) {
    const Extended x = N(a[0]);
    return std::fabs(x) > 1e9L ? Zero() : FloatResult(RoundWholeHalfAway(x));
}

Variant Sqrt(Args a) {
    const Extended x = N(a[0]);
    return x < 0 ? Zero() : FloatResult(std::sqrt(x));
}

Variant Sqr(Args a) {
    const Extended x = N(a[0]);
    return FloatResult(x * x);
}

Variant Trunc(Args a) {
    const Extended x = N(a[0]);
    return std::fabs(x) > 1e9L ? Zero() : FloatResult(std::trunc(x));
}

Variant Asin(Args a) {
    const Extended x = N(a[0]);
    return std::fabs(x) > 1 ? Zero() : FloatResult(std::asin(x));
}

Variant Acos(Args a) {
    const Extended x = N(a[0]);
    return std::fabs(x) > 1 ? Zero() : FloatResult(std::acos(x));
}

Variant Cosh(Args a) {
    const Extended x = N(a[0]);
    return std::fabs(x) > 11356 ? Zero() : FloatResult(std::cosh(x));
}

Variant Acosh(Args a) {
    const Extended x = N(a[0]);
    return x < 1 ? Zero() : FloatResult(std::acosh(x));
}

Variant Sinh(Args a) {
    const Extended x = N(a[0]);
    return std::fabs(x) > 11356 ? Zero() : FloatResult(std::sinh(x));
}

Variant Asinh(Args a) { return FloatResult(std::asinh(N(a[0]))); }

Extended SumOf(Args a) {
    Extended sum = 0;
    for (const Variant& v : a) sum += N(v);
    return sum;
}

Variant Sum(Args a) { return FloatResult(SumOf(a)); }
Variant Avg(Args a) { return FloatResult(SumOf(a) / static_cast<Extended>(a.size())); }

// ---- Texts ----

Variant Concatenate(Args a) {
    WideString s;
    for (const Variant& v : a) s += T(v);
    return Variant(std::move(s));
}

Variant Len(Args a) { return Variant(static_cast<Integer>(T(a[0]).size())); }
Variant PosFn(Args a) { return Position(T(a[0]), T(a[1]), a); }
Variant Search(Args a) { return Position(AnsiUpperCase(T(a[0])), AnsiUpperCase(T(a[1])), a); }
Variant Left(Args a) { return Variant(SubString(T(a[0]), 1, I(a[1]))); }
Variant Lower(Args a) { return Variant(AnsiLowerCase(T(a[0]))); }
Variant Upper(Args a) { return Variant(AnsiUpperCase(T(a[0]))); }
Variant Mid(Args a) { return Variant(SubString(T(a[0]), I(a[1]), I(a[2]))); }

Variant Right(Args a) {
    const WideString s = T(a[0]);
    const Int64 n = I(a[1]);
    return Variant(SubString(s, static_cast<Int64>(s.size()) - n + 1, n));
}

Variant Text(Args a) { return Variant(FloatToStr(a[0].AsExtended())); }
Variant IntToStrFn(Args a) { return Variant(IntToStr(I(a[0]))); }
Variant TrimFn(Args a) { return Variant(Trim(T(a[0]))); }

Variant Value(Args a) {
    Extended value = 0;
    return TryStrToFloat(T(a[0]), value) ? FloatResult(value) : Zero();
}

Variant StrToIntFn(Args a) {
    Integer value = 0;
    return TryStrToInt(T(a[0]), value) ? Variant(value) : Zero();
}

// ---- The table ----

struct Builtin {
    std::u16string_view Name;
    size_t MinArgs;
    Variant (*Function)(Args);
};

constexpr Builtin kBuiltins[] = {
    {u"PI", 0, Pi},
    {u"ABS", 1, Abs},
    {u"POWER", 2, Power},
    {u"CEILING", 1, Ceiling},
    {u"COMBIN", 2, Combin},
    {u"GCD", 1, Gcd},
    {u"LCM", 1, Lcm},
    {u"INT", 1, IntPart},
    {u"FRAC", 1, FracPart},
    {u"FACT", 1, Fact},
    {u"FACTDOUBLE", 1, FactDouble},
    {u"LOG", 1, Log},
    {u"LOG10", 1, Log10},
    {u"MOD", 2, Mod},
    {u"RAND", 1, Rand},
    {u"RANDBETWEEN", 2, RandBetween},
    {u"MAX", 1, Max},
    {u"MIN", 1, Min},
    {u"RADIANS", 1, Radians},
    {u"DEGREES", 1, Degrees},
    {u"FLOOR", 1, Floor},
    {u"TAN", 1, Tan},
    {u"TANH", 1, Tanh},
    {u"ATAN", 1, Atan},
    {u"ATAN2", 2, Atan2},
    {u"ATANH", 1, Atanh},
    {u"COS", 1, Cos},
    {u"EXP", 1, Exp},
    {u"LN", 1, Ln},
    {u"ROUND", 1, Round},
    {u"SIN", 1, Sin},
    {u"SQRT", 1, Sqrt},
    {u"SQR", 1, Sqr},
    {u"TRUNC", 1, Trunc},
    {u"ASIN", 1, Asin},
    {u"ACOS", 1, Acos},
    {u"COSH", 1, Cosh},
    {u"ACOSH", 1, Acosh},
    {u"SINH", 1, Sinh},
    {u"ASINH", 1, Asinh},
    {u"SUM", 1, Sum},
    {u"AVG", 1, Avg},
    {u"CONCATENATE", 1, Concatenate},
    {u"LEN", 1, Len},
    {u"LENGTH", 1, Len},
    {u"POS", 2, PosFn},
    {u"FIND", 2, PosFn},
    {u"SEARCH", 2, Search},
    {u"LEFT", 2, Left},
    {u"LOWER", 1, Lower},
    {u"UPPER", 1, Upper},
    {u"MID", 3, Mid},
    {u"COPY", 3, Mid},
    {u"RIGHT", 2, Right},
    {u"TEXT", 1, Text},
    {u"FLOATTOSTR", 1, Text},
    {u"INTTOSTR", 1, IntToStrFn},
    {u"TRIM", 1, TrimFn},
    {u"VALUE", 1, Value},
    {u"STRTOFLOAT", 1, Value},
    {u"STRTOINT", 1, StrToIntFn},
};
static_assert(std::size(kBuiltins) == 61);

const Builtin* FindBuiltin(std::u16string_view upperName) {
    static const std::unordered_map<std::u16string_view, const Builtin*> index = [] {
        std::unordered_map<std::u16string_view, const Builtin*> map;
        for (const Builtin& b : kBuiltins) map.emplace(b.Name, &b);
        return map;
    }();
    const auto it = index.find(upperName);
    return it == index.end() ? nullptr : it->second;
}

}  // namespace

// ---- Shared with the evaluator ----

bool EvaluateBuiltin(std::u16string_view UpperName, std::span<const Variant> Args, Variant& Result) {
    const Builtin* builtin = FindBuiltin(UpperName);
    if (builtin == nullptr || Args.size() < builtin->MinArgs) return false;
    Result = builtin->Function(Args);
    return true;
}

Extended RoundWholeHalfAway(Extended x) {
    if (!std::isfinite(x)) return x;
    // Held to four decimals (ties to even, as a fixed-point conversion rounds);
    // only the first decimal of that value decides.
    const Extended held = std::nearbyint(x * 10000);
    const Extended fraction = std::fmod(std::fabs(held), 10000);
    Extended whole;
    if (fraction == 0) {
        whole = std::fabs(held) / 10000;
    } else {
        whole = std::trunc(std::fabs(x));
        if (fraction >= 5000) whole += 1;
    }
    if (whole == 0) return 0;
    return x < 0 ? -whole : whole;
}

Variant FloatFactorial(Extended n) {
    if (std::isnan(n)) return Zero();
    // 0! is 1; every other n up to 1 is its own factorial, so negative
    // operands keep their value (-3! is -3).
    if (n == 0) return FloatResult(1);
    if (n <= 1) return FloatResult(n);
    if (n > 170) return Zero();  // 171! is past the double range
    Extended r = 1;
    for (Extended i = 2; i <= n; ++i) r *= i;
    return FloatResult(r);
}

bool NumericText(std::u16string_view Text, Extended& Value) {
    Value = 0;
    if (Text.empty()) return true;
    WideString digits;
    digits.reserve(Text.size());
    for (const WideChar c : Text)
        if (c != u',') digits += c;
    return TryStrToFloat(digits, Value) && !std::isnan(Value);
}

}  // namespace kiv
