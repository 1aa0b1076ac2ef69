// Variant: type codes, conversions with the framework's cast errors, and the
// arithmetic and comparison operators.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/core/Automation.h"
#include "platform/core/Strings.h"
#include "platform/core/Variant.h"

namespace kiv {
namespace {

// Converts to UTF-8 so type names and texts can be compared against narrow literals.
std::string Utf8(const WideString& s) { return Utf16ToUtf8(s); }

TEST(Variant, ConstructorsGiveTheFrameworkTypes) {
    struct Case {
        const char* name;
        Variant value;
        TVarType type;
    };
    // Long double is stored as varDouble, since no wider float type is produced. A text is
    // varUString unless FromString is given another string type.
    const Case cases[] = {
        {"default", Variant(), varEmpty},
        {"null", Null(), varNull},
        {"short", Variant(short(3)), varSmallint},
        {"int", Variant(3), varInteger},
        {"int64", Variant(3LL), varInt64},
        {"byte", Variant(Byte(3)), varByte},
        {"float", Variant(1.5f), varSingle},
        {"double", Variant(1.5), varDouble},
        {"long double", Variant(1.5L), varDouble},
        {"bool", Variant(true), varBoolean},
        {"currency", Variant(Currency(2)), varCurrency},
        {"date", VarFromDateTime(45000.5), varDate},
        {"text", Variant(u"abc"), varUString},
        {"ole text", Variant::FromString(u"abc", varOleStr), varOleStr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VarType(c.value), c.type);
    }
}

TEST(Variant, Predicates) {
    EXPECT_TRUE(VarIsEmpty(Unassigned()));
    EXPECT_TRUE(VarIsNull(Null()));
    EXPECT_FALSE(VarIsNull(Variant()));
    EXPECT_TRUE(VarIsNumeric(Variant(1)));
    EXPECT_TRUE(VarIsNumeric(Variant(Currency(1))));
    EXPECT_TRUE(VarIsNumeric(Variant(1.5)));
    EXPECT_FALSE(VarIsNumeric(Variant(true)));
    // Text that holds digits is still not numeric; only number and currency types count.
    EXPECT_FALSE(VarIsNumeric(Variant(u"1")));
    EXPECT_TRUE(VarIsStr(Variant(u"")));
    EXPECT_TRUE(VarIsStr(Variant::FromString(u"x", varString)));
    EXPECT_FALSE(VarIsStr(Variant(1)));
}

TEST(Variant, ToText) {
    struct Case {
        const char* name;
        Variant value;
        std::u16string text;
    };
    // Doubles are printed with 15 significant digits, so 0.1 + 0.2 prints as 0.3. Large values use
    // an upper-case exponent, as in "1E20".
    const Case cases[] = {
        {"empty", Variant(), u""},
        {"integer", Variant(-42), u"-42"},
        {"int64", Variant(9000000000LL), u"9000000000"},
        {"double keeps 15 digits", Variant(0.1 + 0.2), u"0.3"},
        {"large double", Variant(1e20), u"1E20"},
        {"boolean", Variant(true), u"True"},
        {"currency", Variant(Currency(2.5)), u"2.5"},
        {"text", Variant(u"\u4E2D\u6587"), u"\u4E2D\u6587"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.AsString(), c.text);
    }
    // VarToStr turns Null into an empty text, while AsString on Null throws (see the cast error
    // cases).
    EXPECT_EQ(VarToStr(Null()), u"");
}

TEST(Variant, ToNumbers) {
    EXPECT_DOUBLE_EQ(Variant(u"1.5").AsDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Variant(u" -2.5E3 ").AsDouble(), -2500);
    EXPECT_DOUBLE_EQ(Variant().AsDouble(), 0);
    // True converts to -1 as a number, in every numeric conversion.
    EXPECT_DOUBLE_EQ(Variant(true).AsDouble(), -1);
    EXPECT_DOUBLE_EQ(Variant(Currency(1.25)).AsDouble(), 1.25);
    // Floats become integers with banker's rounding.
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(-2.7).AsInteger(), -3);
    EXPECT_EQ(Variant(u"12").AsInteger(), 12);
    // A leading '$' marks hexadecimal: "$FF" gives 255.
    EXPECT_EQ(Variant(u"$FF").AsInteger(), 255);
    // An integer is read from text through a float, so "2.7" is rounded to 3 rather than refused.
    EXPECT_EQ(Variant(u"2.7").AsInteger(), 3);
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant(9000000000LL).AsInt64(), 9000000000LL);
    EXPECT_TRUE(Variant(u"true").AsBoolean());
    EXPECT_FALSE(Variant(u"FALSE").AsBoolean());
    // Any nonzero number in text reads as true. Only "true" or "false" in any case, or a number,
    // is accepted; "yes" throws (see below).
    EXPECT_TRUE(Variant(u"2").AsBoolean());
    EXPECT_FALSE(Variant(0.0).AsBoolean());
}

TEST(Variant, RefusedConversionsRaiseCastErrors) {
    struct Case {
        const char* name;
        std::function<void()> convert;
        const char* message;
    };
    const Case cases[] = {
        {"text to double", [] { (void)Variant(u"abc").AsDouble(); },
         "Could not convert variant of type (UnicodeString) into type (Double)"},
        {"text to integer", [] { (void)Variant(u"1x").AsInteger(); },
         "Could not convert variant of type (UnicodeString) into type (Integer)"},
        {"null to text", [] { (void)Null().AsString(); },
         "Could not convert variant of type (Null) into type (UnicodeString)"},
        {"null to double", [] { (void)Null().AsDouble(); },
         "Could not convert variant of type (Null) into type (Double)"},
        {"double past 32 bits", [] { (void)Variant(1e10).AsInteger(); },
         "Could not convert variant of type (Double) into type (Integer)"},
        {"int64 past 32 bits", [] { (void)Variant(1LL << 40).AsInteger(); },
         "Could not convert variant of type (Int64) into type (Integer)"},
        {"nan to int64", [] { (void)Variant(std::nan("")).AsInt64(); },
         "Could not convert variant of type (Double) into type (Int64)"},
        {"text to boolean", [] { (void)Variant(u"yes").AsBoolean(); },
         "Could not convert variant of type (UnicodeString) into type (Boolean)"},
    };
    // An exception of any other type escapes the try block and fails the test anyway. Only
    // EVariantTypeCastError is caught, and its message is compared exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.convert();
            ADD_FAILURE() << "no exception";
        } catch (const EVariantTypeCastError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(Variant, ArithmeticKeepsIntegersWhileTheyFit) {
    const Variant sum = Variant(2) + Variant(3);
    EXPECT_EQ(VarType(sum), varInteger);
    EXPECT_EQ(sum.AsInteger(), 5);

    // INT_MAX + 1 does not wrap around: the result widens to Int64 and holds 2147483648.
    const Variant wide = Variant(INT_MAX) + Variant(1);
    EXPECT_EQ(VarType(wide), varInt64);
    EXPECT_EQ(wide.AsInt64(), 2147483648LL);

    // A product beyond Int64 becomes a double instead of overflowing.
    const Variant past64 = Variant(LLONG_MAX) * Variant(2);
    EXPECT_EQ(VarType(past64), varDouble);
    EXPECT_DOUBLE_EQ(past64.AsDouble(), 2.0 * 9223372036854775807.0);

    const Variant mixed = Variant(2) - Variant(0.5);
    EXPECT_EQ(VarType(mixed), varDouble);
    EXPECT_DOUBLE_EQ(mixed.AsDouble(), 1.5);

    // Currency times an integer stays currency, and 1.5 * 3 prints as "4.5".
    const Variant money = Variant(Currency(1.5)) * Variant(3);
    EXPECT_EQ(VarType(money), varCurrency);
    EXPECT_EQ(money.AsString(), u"4.5");

    // Dividing two integers always gives a double: 7 / 2 is 3.5, not 3.
    const Variant quotient = Variant(7) / Variant(2);
    EXPECT_EQ(VarType(quotient), varDouble);
    EXPECT_DOUBLE_EQ(quotient.AsDouble(), 3.5);

    // Negating INT_MIN widens to Int64, because +2147483648 does not fit in 32 bits.
    EXPECT_EQ((-Variant(INT_MIN)).AsInt64(), 2147483648LL);
    EXPECT_EQ(VarType(-Variant(1.5)), varDouble);
}

TEST(Variant, ArithmeticWithTextsAndNull) {
    // Two texts are concatenated. A text combined with a number is parsed as a number instead, so
    // "1.5" + 2 is 3.5.
    const Variant joined = Variant(u"ab") + Variant(u"cd");
    EXPECT_EQ(VarType(joined), varUString);
    EXPECT_EQ(joined.AsString(), u"abcd");

    const Variant numeric = Variant(u"1.5") + Variant(2);
    EXPECT_EQ(VarType(numeric), varDouble);
    EXPECT_DOUBLE_EQ(numeric.AsDouble(), 3.5);

    EXPECT_THROW(Variant(u"a") * Variant(2), EVariantTypeCastError);
    // Null combined with any operand gives Null, and so does dividing by Null. Dividing by a zero
    // integer throws.
    EXPECT_TRUE(VarIsNull(Null() + Variant(1)));
    EXPECT_TRUE(VarIsNull(Variant(1) / Null()));
    EXPECT_THROW(Variant(1) / Variant(0), EZeroDivide);
}

TEST(Variant, Comparison) {
    EXPECT_TRUE(Variant(1) == Variant(1.0));
    // A text compared with a number is parsed as a number. A text that cannot be parsed throws, as
    // in the last case.
    EXPECT_TRUE(Variant(u"10") == Variant(10));
    EXPECT_TRUE(Variant(u"a") < Variant(u"b"));
    EXPECT_TRUE(Variant(u"B") < Variant(u"a"));  // by code unit
    EXPECT_TRUE(Variant(2) > Variant(1.5));
    EXPECT_TRUE(Variant(LLONG_MAX - 1) < Variant(LLONG_MAX));  // exact, not through floats
    EXPECT_TRUE(Null() == Null());
    EXPECT_FALSE(Null() == Variant(0));
    // Null is equal only to Null and sorts below every number, even -1e300. Empty is equal to an
    // empty text.
    EXPECT_TRUE(Null() < Variant(-1e300));
    EXPECT_TRUE(Variant() == Variant(u""));
    EXPECT_THROW((void)(Variant(u"x") < Variant(1)), EVariantTypeCastError);
}

TEST(Variant, TypeNames) {
    EXPECT_EQ(Utf8(VarTypeAsText(varInteger)), "Integer");
    EXPECT_EQ(Utf8(VarTypeAsText(varOleStr)), "OleStr");
    // A type code with no name gives "Unknown" instead of throwing.
    EXPECT_EQ(Utf8(VarTypeAsText(0x7777)), "Unknown");
}

TEST(Variant, ArraysHoldElementsOfTheirTypeWithinTheirBounds) {
    // Bounds come in low/high pairs, one pair per dimension: here dimension 1 runs from 1 to 3 and
    // dimension 2 from 0 to 1. New elements start as zero.
    Variant grid = VarArrayCreate({1, 3, 0, 1}, varInteger);
    EXPECT_TRUE(VarIsArray(grid));
    EXPECT_EQ(VarType(grid), varArray | varInteger);
    EXPECT_EQ(VarType(grid) & varTypeMask, varInteger);
    EXPECT_EQ(VarArrayDimCount(grid), 2);
    EXPECT_EQ(VarArrayLowBound(grid, 1), 1);
    EXPECT_EQ(VarArrayHighBound(grid, 1), 3);
    EXPECT_EQ(VarArrayHighBound(grid, 2), 1);
    EXPECT_EQ(grid.GetElement(2, 1).AsInteger(), 0);
    // Text stored into an integer array is converted on the way in. Text that cannot be converted
    // throws and leaves the element unchanged.
    grid.PutElement(Variant(u"42"), 3, 1);  // converted to the element type
    EXPECT_EQ(VarType(grid.GetElement(3, 1)), varInteger);
    EXPECT_EQ(grid.GetElement(3, 1).AsInteger(), 42);
    EXPECT_EQ(grid.GetElement(3, 0).AsInteger(), 0);
    EXPECT_EQ(Utf8(VarTypeAsText(VarType(grid))), "Array Integer");

    // A copy keeps what the array held when it was made.
    const Variant before = grid;
    // The copy taken before this call still reads 0, so a copied array does not share its elements
    // with the original.
    grid.PutElement(7, 1, 0);
    EXPECT_EQ(before.GetElement(1, 0).AsInteger(), 0);
    EXPECT_EQ(grid.GetElement(1, 0).AsInteger(), 7);

    EXPECT_THROW(grid.GetElement(0, 0), EVariantError);     // below the low bound
    EXPECT_THROW(grid.GetElement(1, 2), EVariantError);     // above the high bound
    EXPECT_THROW(grid.GetElement(1), EVariantError);        // too few indices
    EXPECT_THROW(grid.PutElement(Variant(u"x"), 1, 1), EVariantTypeCastError);
    EXPECT_EQ(grid.GetElement(1, 1).AsInteger(), 0) << "a refused value leaves the element";
    // An array has no text form. Asking for a dimension past the count, or indexing a non-array
    // value, raises EVariantError.
    EXPECT_THROW(grid.AsString(), EVariantTypeCastError);
    EXPECT_THROW(VarArrayLowBound(grid, 3), EVariantError);
    EXPECT_THROW(Variant(5).GetElement(0), EVariantError);
    EXPECT_EQ(VarArrayDimCount(Variant(5)), 0);
}

TEST(Variant, ArrayOfValuesAndRefusedShapes) {
    // VarArrayOf makes a one-dimensional array of Variant elements, indexed 0 to count − 1. Each
    // element keeps its own type.
    const Variant items = VarArrayOf({Variant(u"left"), Variant(2), Null()});
    EXPECT_EQ(VarType(items), varArray | varVariant);
    EXPECT_EQ(Utf8(VarTypeAsText(VarType(items))), "Array Variant");
    EXPECT_EQ(VarArrayLowBound(items, 1), 0);
    EXPECT_EQ(VarArrayHighBound(items, 1), 2);
    EXPECT_EQ(Utf8(items.GetElement(0).AsString()), "left");
    EXPECT_EQ(VarType(items.GetElement(1)), varInteger);
    EXPECT_TRUE(VarIsNull(items.GetElement(2)));
    const Variant none = VarArrayOf({});
    // An empty list gives a high bound of -1, one below the low bound of 0, so the array has no
    // valid index.
    EXPECT_EQ(VarArrayHighBound(none, 1), -1);
    EXPECT_THROW(none.GetElement(0), EVariantError);
    const Variant texts = VarArrayCreate({0, 1}, varOleStr);
    // String arrays start with elements of their own string type, holding empty text.
    EXPECT_EQ(VarType(texts.GetElement(1)), varOleStr);
    EXPECT_EQ(Utf8(texts.GetElement(1).AsString()), "");

    struct Case {
        const char* name;
        std::initializer_list<int> bounds;
        TVarType type;
    };
    // Bounds must come in pairs and cannot be empty. A high bound may be at most one below its low
    // bound. The size is limited, and some element types cannot be used.
    const Case refused[] = {
        {"odd bounds", {0, 1, 2}, varVariant},
        {"no bounds", {}, varVariant},
        {"high below low - 1", {5, 3}, varVariant},
        {"too many elements", {0, 1 << 20, 0, 1 << 20}, varByte},
        {"no such element type", {0, 1}, varDispatch},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(VarArrayCreate(c.bounds, c.type), EVariantError);
    }
}

// A value copies, moves and is replaced by a value of any other kind
// (number, short and long text, object, array) and keeps what it holds; the
// sanitizer run checks that nothing leaks or is freed twice.
TEST(Variant, ValuesOfEveryKindCopyMoveAndReplaceEachOther) {
    // A minimal automation object whose Invoke always returns Empty. It only exists so one of the
    // values can hold an object.
    struct TObject : TAutoObject {
        Variant Invoke(std::u16string_view, TInvokeKind, std::span<const Variant>) override {
            return Variant();
        }
    };
    // The shared_ptr here counts how many values still hold the object, which is checked after the
    // loops.
    const auto object = std::make_shared<TObject>();
    const Variant kinds[] = {
        Variant(2.5),
        Variant(u"ab"),
        Variant(WideString(u"a text longer than any inline buffer")),
        Variant(TAutoObjectPtr(object)),
        VarArrayOf({Variant(1), Variant(u"x")}),
        Null(),
    };
    // Builds a comparable summary of a value. An object is shown by its pointer address, so the
    // check is about identity; an array is shown by its high bound and its element 1.
    auto describe = [](const Variant& v) {
        std::string d = std::to_string(v.VarType()) + ":";
        if (v.IsDispatch()) return d + std::to_string(reinterpret_cast<std::uintptr_t>(v.Dispatch().get()));
        if (v.IsArray()) return d + std::to_string(v.ArrayHighBound(1)) + Utf8(v.GetElement(1).AsString());
        return d + Utf8(VarToStr(v));
    };
    // Every ordered pair of kinds, including a kind with itself, goes through copy-assign,
    // move-assign, move-construct and self-assign. Each result must match the source value.
    for (const Variant& a : kinds) {
        for (const Variant& b : kinds) {
            SCOPED_TRACE(describe(a) + " <- " + describe(b));
            Variant copied = a;
            copied = b;
            EXPECT_EQ(describe(copied), describe(b));
            Variant moved = a;
            Variant source = b;
            moved = std::move(source);
            EXPECT_EQ(describe(moved), describe(b));
            const Variant constructed(std::move(moved));
            EXPECT_EQ(describe(constructed), describe(b));
            Variant self = b;
            const Variant& alias = self;
            self = alias;
            EXPECT_EQ(describe(self), describe(b));
        }
        // A value that is not a string has empty string storage, and one that is not an object
        // holds a null pointer.
        EXPECT_TRUE(a.IsString() || a.StringValue().empty());
        EXPECT_TRUE(a.IsDispatch() || a.Dispatch() == nullptr);
    }
    // Only the values still held keep the object.
    EXPECT_EQ(object.use_count(), 2);
}

}  // namespace
}  // namespace kiv
