// Shared helpers of the evaluator tests: evaluate a text and compare a
// result's kind (integer, float, string) and value.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dataops/Fatexp.h"
#include "platform/core/Strings.h"

namespace kiv::testing {

inline Variant EvalText(std::u16string_view text) {
    VIziDiderazizi evaluator;
    evaluator.SetText(WideString(text));
    return evaluator.GetValue();
}

inline std::string Utf8(std::u16string_view s) { return Utf16ToUtf8(s); }

// Integers must come back as varInteger, floats as varDouble (within a
// relative 1e-12), texts as a string type with the same code units.
inline ::testing::AssertionResult SameValue(const Variant& actual, const Variant& expected) {
    if (expected.IsString()) {
        if (!actual.IsString())
            return ::testing::AssertionFailure() << "not a string: type " << actual.VarType();
        if (actual.StringValue() != expected.StringValue())
            return ::testing::AssertionFailure() << "\"" << Utf8(actual.StringValue()) << "\" != \""
                                                 << Utf8(expected.StringValue()) << "\"";
        return ::testing::AssertionSuccess();
    }
    if (actual.VarType() != expected.VarType())
        return ::testing::AssertionFailure() << "type " << actual.VarType() << " (" << Utf8(VarToStr(actual))
                                             << ") != type " << expected.VarType();
    if (expected.VarType() == varDouble) {
        const double a = actual.AsDouble();
        const double e = expected.AsDouble();
        if (std::fabs(a - e) > 1e-12 * std::max(1.0, std::fabs(e)))
            return ::testing::AssertionFailure() << a << " != " << e;
        return ::testing::AssertionSuccess();
    }
    if (actual.AsInt64() != expected.AsInt64())
        return ::testing::AssertionFailure() << actual.AsInt64() << " != " << expected.AsInt64();
    return ::testing::AssertionSuccess();
}

// The message an evaluation raises, or "" when it raises nothing.
inline std::string ErrorOf(VIziDiderazizi& evaluator) {
    try {
        (void)evaluator.GetValue();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

inline std::string ErrorOf(std::u16string_view text) {
    VIziDiderazizi evaluator;
    evaluator.SetText(WideString(text));
    return ErrorOf(evaluator);
}

}  // namespace kiv::testing
