// The clipboard texts of a block of cells; see ClipboardText.h.
#include "persistence/ClipboardText.h"

namespace kiv {

void AppendQuotedText(WideString& Out, std::u16string_view Text) {
    Out.push_back(u'"');
    std::size_t from = 0;
    for (std::size_t quote = Text.find(u'"'); quote != std::u16string_view::npos;
         quote = Text.find(u'"', from)) {
        Out.append(Text.substr(from, quote + 1 - from));
        Out.push_back(u'"');
        from = quote + 1;
    }
    Out.append(Text.substr(from));
    Out.push_back(u'"');
}

void AppendPlainField(WideString& Out, std::u16string_view Text) {
    const bool mustQuote = (!Text.empty() && Text.front() == u'"') ||
                           Text.find_first_of(u"\t\r\n") != std::u16string_view::npos;
    if (mustQuote)
        AppendQuotedText(Out, Text);
    else
        Out.append(Text);
}

std::vector<Byte> TextToClipboardBytes(std::u16string_view Text, bool Terminate) {
    std::vector<Byte> bytes((Text.size() + (Terminate ? 1 : 0)) * 2);
    Byte* out = bytes.data();
    for (const char16_t c : Text) {
        *out++ = static_cast<Byte>(c & 0xFF);
        *out++ = static_cast<Byte>(c >> 8);
    }
    return bytes;  // the terminator, when asked for, is already zero
}

namespace {

// Reads the quoted part of a field whose opening quote is at Open.  On a
// closing quote, Field takes the unquoted content and the answer is the
// index after the closing quote; without one the answer is npos and Field
// is left as it was.
std::size_t readQuoted(std::u16string_view Text, std::size_t Open, WideString& Field) {
    WideString content;
    std::size_t i = Open + 1;
    while (i < Text.size()) {
        const std::size_t quote = Text.find(u'"', i);
        if (quote == std::u16string_view::npos) return std::u16string_view::npos;
        content.append(Text.substr(i, quote - i));
        if (quote + 1 < Text.size() && Text[quote + 1] == u'"') {
            content.push_back(u'"');
            i = quote + 2;
            continue;
        }
        Field = std::move(content);
        return quote + 1;
    }
    return std::u16string_view::npos;
}

}  // namespace

TTableText SplitTableText(std::u16string_view Text) {
    TTableText table;
    table.LineStart.push_back(0);
    const std::size_t n = Text.size();
    std::size_t i = 0;
    // Every pass reads one line; a pass starts only where text remains, so
    // a trailing empty line is never counted.
    while (i < n) {
        for (;;) {
            const std::size_t fieldStart = i;
            WideString field;
            if (Text[i] == u'"') {
                const std::size_t after = readQuoted(Text, i, field);
                if (after != std::u16string_view::npos) i = after;
            }
            // The unquoted rest of the field, up to its separator.
            std::size_t end = i;
            while (end < n) {
                const char16_t c = Text[end];
                if (c == u'\t' || c == u'\n' || (c == u'\r' && end + 1 < n && Text[end + 1] == u'\n')) break;
                ++end;
            }
            field.append(Text.substr(i, end - i));
            i = end;
            if (i < n && Text[i] == u'\t') {
                table.Fields.push_back(std::move(field));
                ++i;
                if (i < n) continue;
                break;
            }
            // The field after the last TAB counts when it is not empty.
            if (i > fieldStart) table.Fields.push_back(std::move(field));
            if (i < n) i += Text[i] == u'\r' ? 2 : 1;
            break;
        }
        table.LineStart.push_back(table.Fields.size());
    }
    return table;
}

}  // namespace kiv
