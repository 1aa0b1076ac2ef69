// The dispatch tables' common rules: the key a row name gives, the value
// conversions (refusing what a row cannot hold) and the password character.
#include <gtest/gtest.h>

#include "designer/DesignDispatch.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"

namespace kiv {
namespace {

// A key is the row name with its leading and trailing spaces removed and its letters lower-cased,
// so a padded name such as "  BackColor" still finds its row. A key that a page has no row for
// gives nullptr: "font" on the cell page and "rows" on the column page.
TEST(DesignDispatchTest, KeysAreTrimmedAndLowerCased) {
    EXPECT_EQ(DispatchKey(u"    LeftFrameWidth"), u"leftframewidth");
    EXPECT_EQ(DispatchKey(u"HorAlignment "), u"horalignment");
    EXPECT_NE(FindDispatchRow(CellPageDispatch(), DispatchKey(u"  BackColor")), nullptr);
    EXPECT_EQ(FindDispatchRow(CellPageDispatch(), u"font"), nullptr);
    EXPECT_EQ(FindDispatchRow(ColumnPageDispatch(), u"rows"), nullptr);
}

// Each conversion must either return exactly the expected value or throw. An empty expected
// Variant marks a refused case, so this table cannot expect a conversion to return an empty
// Variant.
TEST(DesignDispatchTest, ConversionsGiveOneTypeOrRefuse) {
    struct Case {
        const char* Name;
        TDispatchConversion Conversion;
        Variant In;
        Variant Out;  // empty: refused
    };
    const Case cases[] = {
        {"integer from text", TDispatchConversion::Integer, Variant(u"42"), Variant(42)},
        {"integer from letters", TDispatchConversion::Integer, Variant(u"wide"), Variant()},
        {"boolean", TDispatchConversion::Boolean, Variant(true), Variant(true)},
        {"text from a number", TDispatchConversion::Text, Variant(7), Variant(u"7")},
        {"real", TDispatchConversion::Real, Variant(2.5), Variant(2.5)},
        {"password none", TDispatchConversion::PasswordChar, Variant(u""), Variant(u"")},
        {"password ASCII", TDispatchConversion::PasswordChar, Variant(u"*x"), Variant(u"*x")},
        {"password wide", TDispatchConversion::PasswordChar, Variant(u"中"), Variant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Out.IsEmpty()) {
            // Any std::exception counts as a refusal, whatever its type or message.
            EXPECT_THROW(ConvertDispatchValue(c.Conversion, c.In), std::exception);
        } else {
            const Variant out = ConvertDispatchValue(c.Conversion, c.In);
            // The type is checked apart from the value, so an equal value of another type still
            // fails this case.
            EXPECT_EQ(out.VarType(), c.Out.VarType());
            EXPECT_EQ(out, c.Out);
        }
    }
}

// Only the exact text "#0" gives byte 0; "#00" and "ab" give their first character. Any character
// outside ASCII is refused.
TEST(DesignDispatchTest, PasswordCharacterIsOneByte) {
    struct Case {
        const char16_t* Text;
        bool Taken;
        char Byte;
    };
    const Case cases[] = {
        {u"", true, 0},    {u"#0", true, 0},    {u"*", true, '*'},
        {u"#", true, '#'}, {u"#00", true, '#'}, {u"ab", true, 'a'},
        {u"中", false, 0}, {u"é", false, 0},    {u"\U0001F600", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Text));
        // No case expects 'z', so a taken case proves that the call wrote the byte.
        char byte = 'z';
        EXPECT_EQ(PasswordCharFromText(c.Text, byte), c.Taken);
        if (c.Taken) {
            // The text written back is "#0" for byte 0 and the first typed character otherwise, so
            // "ab" shows as "a".
            EXPECT_EQ(byte, c.Byte);
            // The row shows the character again as it was typed.
            EXPECT_EQ(PasswordCharText(byte), byte == 0 ? WideString(u"#0") : WideString(1, c.Text[0]));
        }
    }
}

}  // namespace
}  // namespace kiv
