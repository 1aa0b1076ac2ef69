// The built-in functions: one table of calls with the kind and value each
// gives, then the random functions, the errors they raise and the bounds
// that keep large arguments cheap.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <numbers>

#include "dataops/Fatexp.h"
#include "tests/dataops/FatexpTestUtil.h"

namespace kiv {
namespace {

using testing::ErrorOf;
using testing::EvalText;
using testing::SameValue;

// One row of the builtins table: a name shown by SCOPED_TRACE, the expression text given to
// EvalText, and the expected Variant. The expected kind matters as well as the value. Integer
// Variant(0) marks cases that give integer 0, such as a missing call or a result out of range.
// Double results are written as doubles, for example Variant(0.0) for LN(1).
struct Case {
    const char* name;
    std::u16string text;
    Variant expected;
};

// Several limits show up in the rows. CEILING, FLOOR, ROUND and TRUNC give integer 0 past 32-bit
// integers: 3E9 and 2E9 are both above 2147483647. FACT(20) = 2432902008176640000 fits in 64 bits,
// but FACT(21) ≈ 5.1E19 does not and gives 0. FACTDOUBLE(33) = 6332659870762850625 fits, but
// FACTDOUBLE(34) = 2^17 × 17! ≈ 4.66E19 gives 0.
TEST(Builtins, Table) {
    const double pi = std::numbers::pi;
    // Negative numbers are written as 0-x and texts in square brackets. ABS([-3]) reads its text
    // as 3.0, while the comma in [1,000] makes it unreadable, giving 0.0. GCD and LCM give 0 past
    // 2^63 ≈ 9.22E18. 1E19 is past it, and LCM(1E18,7,11) = 7.7E19 is too. LCM(0-4,6) keeps the
    // first argument's sign and gives -12.
    const Case cases[] = {
        {"PI", u"PI", Variant(pi)},
        {"PI with an argument", u"PI(1)", Variant(pi)},
        {"pi in lower case", u"pi", Variant(pi)},
        {"ABS", u"ABS(0-2.5)", Variant(2.5)},
        {"ABS without arguments is no call", u"ABS", Variant(0)},
        {"ABS of text reads it", u"ABS([-3])", Variant(3.0)},
        {"ABS of thousands text is 0", u"ABS([1,000])", Variant(0.0)},
        {"POWER", u"POWER(2,10)", Variant(1024.0)},
        {"POWER with one argument is no call", u"POWER(2)", Variant(0)},
        {"POWER overflowing a double", u"POWER(10,400)", Variant(0)},
        {"POWER without a real value", u"POWER(0-8,0.5)", Variant(0)},
        {"CEILING", u"CEILING(1.2)", Variant(2)},
        {"CEILING negative", u"CEILING(0-1.8)", Variant(-1)},
        {"CEILING too large", u"CEILING(3E9)", Variant(0)},
        {"CEILING below the integers", u"CEILING(0-3E9)", Variant(0)},
        {"FLOOR", u"FLOOR(0-1.2)", Variant(-2)},
        {"FLOOR too large", u"FLOOR(3E9)", Variant(0)},
        {"COMBIN", u"COMBIN(5,2)", Variant(10.0)},
        {"COMBIN large stays exact", u"COMBIN(60,30)", Variant(118264581564861424.0)},
        {"COMBIN k above n", u"COMBIN(3,5)", Variant(0)},
        {"COMBIN overflow", u"COMBIN(5000,2500)", Variant(0)},
        {"COMBIN huge n small k", u"COMBIN(1E15,1)", Variant(1e15)},
        {"GCD", u"GCD(12,18)", Variant(6.0)},
        {"GCD equal", u"GCD(7,7)", Variant(7.0)},
        {"GCD below 1", u"GCD(0,5)", Variant(0)},
        {"GCD of integer parts", u"GCD(12.9,18.2,30)", Variant(6.0)},
        {"GCD coprime", u"GCD(7,9)", Variant(1.0)},
        {"GCD of large values", u"GCD(1E18,5E17)", Variant(5e17)},
        {"GCD past 2^63", u"GCD(1E19,2)", Variant(0)},
        {"LCM", u"LCM(4,6)", Variant(12.0)},
        {"LCM single", u"LCM(5.5)", Variant(5.0)},
        {"LCM first zero", u"LCM(0,3)", Variant(0.0)},
        {"LCM keeps the first sign", u"LCM(0-4,6)", Variant(-12.0)},
        {"LCM of large coprimes", u"LCM(1000000007,998244353)", Variant(998244359987710471.0)},
        {"LCM past 2^63", u"LCM(1E18,7,11)", Variant(0)},
        {"INT", u"INT(0-2.7)", Variant(-2.0)},
        {"FRAC", u"FRAC(2.75)", Variant(0.75)},
        {"FACT 0", u"FACT(0)", Variant(1)},
        {"FACT of a negative is 1", u"FACT(0-3)", Variant(1)},
        {"FACT 5", u"FACT(5)", Variant(120)},
        {"FACT truncates", u"FACT(5.9)", Variant(120)},
        {"FACT 13 past 32 bits", u"FACT(13)", Variant(6227020800LL)},
        {"FACT 20", u"FACT(20)", Variant(2432902008176640000LL)},
        {"FACT 21 overflows", u"FACT(21)", Variant(0)},
        {"FACT huge", u"FACT(1E300)", Variant(0)},
        {"FACTDOUBLE 7", u"FACTDOUBLE(7)", Variant(105)},
        {"FACTDOUBLE 8", u"FACTDOUBLE(8)", Variant(384)},
        {"FACTDOUBLE 33", u"FACTDOUBLE(33)", Variant(6332659870762850625LL)},
        {"FACTDOUBLE 34 overflows", u"FACTDOUBLE(34)", Variant(0)},
        {"LOG", u"LOG(100)", Variant(2.0)},
        {"LOG base", u"LOG(8,2)", Variant(3.0)},
        {"LOG 0", u"LOG(0)", Variant(0)},
        {"LOG base 1", u"LOG(8,1)", Variant(0)},
        {"LOG10", u"LOG10(1000)", Variant(3.0)},
        {"MOD", u"MOD(7,3)", Variant(1.0)},
        {"MOD negative", u"MOD(0-7,3)", Variant(-1.0)},
        {"MOD truncates", u"MOD(7.9,3.9)", Variant(1.0)},
        {"MOD by -1", u"MOD(0-9E18,0-1)", Variant(0.0)},
        {"MAX", u"MAX(1,[5],3)", Variant(5.0)},
        {"MIN", u"MIN(4,0-2,3)", Variant(-2.0)},
        {"RADIANS", u"RADIANS(180)", Variant(pi)},
        {"DEGREES", u"DEGREES(PI)", Variant(180.0)},
        {"TAN", u"TAN(0)", Variant(0.0)},
        {"TANH", u"TANH(0)", Variant(0.0)},
        {"ATAN", u"ATAN(1)", Variant(pi / 4)},
        {"ATAN2", u"ATAN2(1,0-1)", Variant(3 * pi / 4)},
        {"ATANH", u"ATANH(0.5)", Variant(std::atanh(0.5))},
        {"ATANH at 1", u"ATANH(1)", Variant(0)},
        {"ATANH at -1", u"ATANH(0-1)", Variant(0)},
        {"COS", u"COS(0)", Variant(1.0)},
        {"COS huge", u"COS(1E19)", Variant(0)},
        {"SIN", u"SIN(PI/2)", Variant(1.0)},
        {"EXP", u"EXP(1)", Variant(std::numbers::e)},
        {"EXP past the guard", u"EXP(20000)", Variant(0)},
        {"EXP past a double", u"EXP(1000)", Variant(0)},
        {"LN", u"LN(1)", Variant(0.0)},
        {"LN negative", u"LN(0-1)", Variant(0)},
        {"ROUND half up", u"ROUND(2.5)", Variant(3.0)},
        {"ROUND half away from zero", u"ROUND(0-2.5)", Variant(-3.0)},
        {"ROUND below half", u"ROUND(2.45)", Variant(2.0)},
        {"ROUND on four decimals", u"ROUND(2.49996)", Variant(3.0)},
        {"ROUND just below", u"ROUND(2.4999)", Variant(2.0)},
        {"ROUND whole", u"ROUND(7)", Variant(7.0)},
        {"ROUND too large", u"ROUND(2E9)", Variant(0)},
        {"ROUND small negative", u"ROUND(0-0.00001)", Variant(0.0)},
        {"SQRT", u"SQRT(16)", Variant(4.0)},
        {"SQRT negative", u"SQRT(0-4)", Variant(0)},
        {"SQR", u"SQR(3)", Variant(9.0)},
        {"TRUNC", u"TRUNC(0-2.7)", Variant(-2.0)},
        {"TRUNC too large", u"TRUNC(2E9)", Variant(0)},
        {"ASIN", u"ASIN(1)", Variant(pi / 2)},
        {"ASIN out of range", u"ASIN(2)", Variant(0)},
        {"ACOS", u"ACOS(1)", Variant(0.0)},
        {"ACOS out of range", u"ACOS(0-2)", Variant(0)},
        {"COSH", u"COSH(0)", Variant(1.0)},
        {"COSH past the guard", u"COSH(12000)", Variant(0)},
        {"ACOSH", u"ACOSH(1)", Variant(0.0)},
        {"ACOSH below 1", u"ACOSH(0.5)", Variant(0)},
        {"SINH", u"SINH(0)", Variant(0.0)},
        {"ASINH", u"ASINH(0)", Variant(0.0)},
        {"SUM", u"SUM(1,2,3)", Variant(6.0)},
        {"SUM reads texts", u"SUM(1,[2],[x])", Variant(3.0)},
        {"AVG", u"AVG(1,2,3,4)", Variant(2.5)},
        {"CONCATENATE", u"CONCATENATE([a],1,[b])", Variant(u"a1b")},
        {"CONCATENATE a float", u"CONCATENATE(0.1+0.2)", Variant(u"0.3")},
        {"LEN", u"LEN([abc])", Variant(3)},
        {"LEN of a number", u"LEN(12.5)", Variant(4)},
        {"LEN counts UTF-16 units", u"LENGTH([\u4E2D\u6587])", Variant(2)},
        {"POS", u"POS([c],[abcabc],4)", Variant(6)},
        {"POS from 1", u"POS([c],[abcabc])", Variant(3)},
        {"POS absent", u"POS([x],[abc])", Variant(0)},
        {"POS empty", u"POS([],[abc])", Variant(0)},
        {"POS start below 1", u"POS([a],[abc],0)", Variant(0)},
        {"POS start past the end", u"POS([a],[abc],9)", Variant(0)},
        {"FIND is case-sensitive", u"FIND([B],[abc])", Variant(0)},
        {"SEARCH ignores case", u"SEARCH([B],[abc])", Variant(2)},
        {"SEARCH beyond ASCII", u"SEARCH([\u00C9],[caf\u00E9])", Variant(4)},
        {"LEFT", u"LEFT([abcdef],2)", Variant(u"ab")},
        {"LEFT negative", u"LEFT([abc],0-1)", Variant(u"")},
        {"RIGHT", u"RIGHT([abcdef],2)", Variant(u"ef")},
        {"RIGHT longer than the text", u"RIGHT([abc],5)", Variant(u"abc")},
        {"RIGHT with the smallest integer", u"RIGHT([abc],0-2147483648)", Variant(u"")},
        {"MID", u"MID([abcdef],2,3)", Variant(u"bcd")},
        {"MID start below 1", u"MID([abcdef],0-5,2)", Variant(u"ab")},
        {"MID start past the end", u"MID([abc],4,2)", Variant(u"")},
        {"COPY", u"COPY([abcdef],5,10)", Variant(u"ef")},
        {"LOWER", u"LOWER([AbC\u00C9])", Variant(u"abc\u00E9")},
        {"UPPER", u"UPPER([abc\u00E9])", Variant(u"ABC\u00C9")},
        {"TEXT", u"TEXT(1/3)", Variant(u"0.333333333333333")},
        {"TEXT of numeric text", u"TEXT([2.50])", Variant(u"2.5")},
        {"FLOATTOSTR", u"FLOATTOSTR(1E20)", Variant(u"1E20")},
        {"INTTOSTR rounds to even", u"INTTOSTR(2.5)", Variant(u"2")},
        {"TRIM", u"TRIM([  a b  ])", Variant(u"a b")},
        {"VALUE", u"VALUE([ 2.5 ])", Variant(2.5)},
        {"VALUE unreadable", u"VALUE([abc])", Variant(0)},
        {"STRTOFLOAT", u"STRTOFLOAT([1E3])", Variant(1000.0)},
        {"STRTOINT", u"STRTOINT([42])", Variant(42)},
        {"STRTOINT hexadecimal", u"STRTOINT([$1F])", Variant(31)},
        {"STRTOINT unreadable", u"STRTOINT([4.2])", Variant(0)},
        {"names ignore case", u"Sum(1,2)+sUm(3)", Variant(6.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SameValue is used instead of EXPECT_EQ so that the kind and the value of each result are
        // checked together.
        EXPECT_TRUE(SameValue(EvalText(c.text), c.expected));
    }
}

// The 15-digit text of 0.1+0.2 = 0.30000000000000004 is "0.3", so the function receives exactly
// 0.3.
TEST(Builtins, NumbersAreReadAsTheirFifteenDigitText) {
    // N(x) reads an argument's text, so a float arrives as its 15 significant
    // digits: 0.1 + 0.2 passes as 0.3 and sums to exactly 0.3.
    EXPECT_EQ(EvalText(u"SUM(0.1,0.2)").AsDouble(), 0.3);
    EXPECT_EQ(EvalText(u"ABS(0.1+0.2)").AsDouble(), 0.3);
    EXPECT_EQ(EvalText(u"ABS(1/3)").AsDouble(), 0.333333333333333);
    // 2^60 = 1152921504606846976 becomes 1.15292150460685E18 at 15 digits, so ABS returns
    // 1152921504606850000.
    EXPECT_EQ(EvalText(u"ABS(2^60)").AsDouble(), 1152921504606850000.0);
    // signbit is checked because -0.0 == 0.0 would pass an equality test. ABS(0-0) must return
    // positive zero.
    EXPECT_FALSE(std::signbit(EvalText(u"ABS(0-0)").AsDouble()));
}

TEST(Builtins, RandomStayInRange) {
    // 200 rounds, because a single draw could land in range by chance.
    for (int i = 0; i < 200; ++i) {
        const Variant r = EvalText(u"RAND(5)");
        ASSERT_EQ(r.VarType(), varInteger);
        EXPECT_GE(r.AsInteger(), 0);
        EXPECT_LE(r.AsInteger(), 5);
        // The bounds are given high-low, yet the result still lies in 1..5.
        const Variant b = EvalText(u"RANDBETWEEN(5,1)");
        ASSERT_EQ(b.VarType(), varInteger);
        EXPECT_GE(b.AsInteger(), 1);
        EXPECT_LE(b.AsInteger(), 5);
        // Non-integer negative bounds still keep the draw between -2 and -1.
        const Variant n = EvalText(u"RANDBETWEEN(0-2.5,0-1.5)");
        EXPECT_GE(n.AsInteger(), -2);
        EXPECT_LE(n.AsInteger(), -1);
    }
    // A negative bound and one above 32-bit integers (1E10) both give integer 0. Equal bounds give
    // that bound.
    EXPECT_TRUE(SameValue(EvalText(u"RAND(0-5)"), Variant(0)));
    EXPECT_TRUE(SameValue(EvalText(u"RAND(1E10)"), Variant(0)));
    EXPECT_TRUE(SameValue(EvalText(u"RANDBETWEEN(3,3)"), Variant(3)));
}

TEST(Builtins, IntegerDivisionByZeroRaises) {
    EXPECT_THROW(EvalText(u"MOD(7,0)"), EDivByZero);
    // 0.5 truncates to a zero divisor, as MOD truncates its arguments: MOD(7.9,3.9) works out as 7
    // mod 3 in the table.
    EXPECT_THROW(EvalText(u"MOD(7,0.5)"), EDivByZero);
    // A zero after the first LCM argument raises. A zero first, as in LCM(0,3) in the table, gives
    // 0.0 instead.
    EXPECT_THROW(EvalText(u"LCM(4,0)"), EDivByZero);
    EXPECT_THROW(EvalText(u"LCM(0,6,0.2)"), EDivByZero);
    // ErrorOf gives the raised message text, here "Division by zero".
    EXPECT_EQ(ErrorOf(u"MOD(1,0)"), "Division by zero");
}

// These conversions raise on text that is not a number. SUM and ABS instead read such text as 0.
// "[1,5]" counts as unreadable because of its comma.
TEST(Builtins, ConversionsRaiseForTextThatIsNoNumber) {
    const char16_t* texts[] = {u"TEXT([abc])",     u"FLOATTOSTR([1,5])", u"INTTOSTR([x])",
                               u"LEFT([abc],[x])", u"MID([abc],1,[x])",  u"POS([a],[abc],[x])"};
    for (const char16_t* text : texts) {
        SCOPED_TRACE(testing::Utf8(text));
        EXPECT_THROW(EvalText(text), EVariantTypeCastError);
    }
}

TEST(Builtins, LargeArgumentsStayCheap) {
    // Each would loop for a very long time (or recurse deeply) if computed
    // the naive way.  Processor time, so a busy machine does not decide.
    const std::clock_t start = std::clock();
    // FACT(2E9) alone would mean two billion multiplications if computed step by step. "1E9!" is
    // the postfix factorial form.
    for (const char16_t* text : {u"FACT(2E9)", u"FACTDOUBLE(2E9)", u"COMBIN(2E9,1E9)", u"GCD(999999999989,2)",
                                 u"LCM(2147483647,2147483629)", u"1E9!", u"COMBIN(1E300,1E299)"}) {
        SCOPED_TRACE(testing::Utf8(text));
        (void)EvalText(text);
    }
    // One second of processor time for the whole list; any one expression computed step by step
    // would blow past it.
    EXPECT_LT(std::clock() - start, CLOCKS_PER_SEC);
    // 2147483647 and 2147483629 are coprime, so the LCM is their product: 2147483647² − 18 ×
    // 2147483647 = 4611685975477714963. That is below 2^63, so it is not replaced by 0.
    EXPECT_TRUE(SameValue(EvalText(u"LCM(2147483647,2147483629)"), Variant(4611685975477714963.0)));
}

}  // namespace
}  // namespace kiv
