// The clipboard texts without a grid: quoting on the way out, splitting a
// pasted text into lines of fields on the way in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persistence/ClipboardText.h"

namespace kiv {
namespace {

using Lines = std::vector<std::vector<std::u16string>>;

// Copies each line's fields out of the split result into nested vectors, so a whole split can be
// checked with one EXPECT_EQ; a line with no fields becomes an empty inner vector.
Lines linesOf(const TTableText& Table) {
    Lines out;
    for (std::size_t line = 0; line < Table.LineCount(); ++line) {
        out.emplace_back();
        for (std::size_t f = 0; f < Table.FieldCount(line); ++f) out.back().emplace_back(Table.Field(line, f));
    }
    return out;
}

TEST(ClipboardTextTest, SplitsLinesAndFields) {
    struct Case {
        const char* name;
        std::u16string text;
        Lines expected;
    };
    // The table pins down these rules. CR LF or a lone LF ends a line, but a lone CR is kept as a
    // character. A TAB just before a line end, or before the end of the text, adds no empty field
    // unless that field is quoted. A quote starts quoting only at the start of a field. If no
    // closing quote follows, the quote stays as a plain character and the rest of the text splits
    // as usual.
    const Case cases[] = {
        {"empty text", u"", {}},
        {"one field without a line end", u"a", {{u"a"}}},
        {"rows end with CR LF", u"a\tb\r\nc\td\r\n", {{u"a", u"b"}, {u"c", u"d"}}},
        {"a lone LF ends a line too", u"a\tb\nc\r\n", {{u"a", u"b"}, {u"c"}}},
        {"a lone CR is a character", u"a\rb\r\n", {{u"a\rb"}}},
        {"empty fields between TABs count, a trailing one does not", u"\ta\t\tb\t\r\n",
         {{u"", u"a", u"", u"b"}}},
        {"an empty line in the middle is a line without fields", u"a\r\n\r\nb", {{u"a"}, {}, {u"b"}}},
        {"the remainder after the last line end is a line", u"a\r\nb", {{u"a"}, {u"b"}}},
        {"quoted field keeps TAB and line breaks", u"\"x\ty\r\nz\"\tw\r\n", {{u"x\ty\r\nz", u"w"}}},
        {"doubled quote inside quotes is one quote", u"\"a\"\"b\"\r\n", {{u"a\"b"}}},
        {"quote inside a field is a character", u"a\"b\tc\"\r\n", {{u"a\"b", u"c\""}}},
        {"quoted empty field counts, even last", u"a\t\"\"\r\n", {{u"a", u""}}},
        {"text after the closing quote is kept", u"\"a\"b\tc", {{u"ab", u"c"}}},
        {"an unclosed quote is a character and swallows nothing", u"\"a\tb\r\nc\r\n",
         {{u"\"a", u"b"}, {u"c"}}},
        {"a lone quote at the very end", u"a\t\"", {{u"a", u"\""}}},
        {"fields after an unclosed quote still quote", u"\"a\t\"\"\"\"\tb", {{u"\"a", u"\"", u"b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linesOf(SplitTableText(c.text)), c.expected);
    }
}

// What the copy writes must split back into the same texts, and stay as it
// is where it can.
TEST(ClipboardTextTest, PlainFieldsQuoteOnlyWhatWouldNotReadBack) {
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string written;
    };
    const Case cases[] = {
        {"plain", u"abc", u"abc"},
        {"inner quote stays as it is", u"a\"b", u"a\"b"},
        {"empty", u"", u""},
        {"TAB", u"a\tb", u"\"a\tb\""},
        {"line break", u"a\r\nb", u"\"a\r\nb\""},
        {"lone LF", u"a\nb", u"\"a\nb\""},
        {"lone CR", u"a\rb", u"\"a\rb\""},
        {"leading quote", u"\"q\"x", u"\"\"\"q\"\"x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WideString out;
        AppendPlainField(out, c.text);
        EXPECT_EQ(out, c.written);
        // Adding a second field and a line end checks that the written form reads back as exactly
        // the original text. That includes the leading-quote case: the written form is wrapped in
        // quotes with each inner quote doubled, and it splits back to "q"x.
        WideString row = out;
        row.append(u"\tz\r\n");
        EXPECT_EQ(linesOf(SplitTableText(row)), (Lines{{c.text, u"z"}}));
    }
}

TEST(ClipboardTextTest, CsvQuotingAndBytes) {
    WideString csv;
    // Unlike AppendPlainField, which left a"b as it was, this writer always wraps the text in
    // quotes and doubles each inner quote.
    AppendQuotedText(csv, u"a\"b");
    EXPECT_EQ(csv, u"\"a\"\"b\"");
    // U+1F600 lies outside every 8-bit code page: its surrogates travel as they are.
    const std::vector<Byte> bytes = TextToClipboardBytes(u"A\U0001F600", true);
    // U+1F600 is the surrogate pair D83D DE00, written low byte first after 'A', 0 and followed by
    // a two-byte zero end. With false, each character takes one byte and the end is a single zero.
    const std::vector<Byte> expected = {'A', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(TextToClipboardBytes(u"A", false), (std::vector<Byte>{'A', 0}));
}

}  // namespace
}  // namespace kiv
