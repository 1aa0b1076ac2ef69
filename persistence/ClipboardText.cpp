// The clipboard texts of a block of cells; see ClipboardText.h.
#include "persistence/ClipboardText.h"

#include <bit>

namespace kiv {

void AppendClipboardBytes(std::vector<Byte>& Out, std::u16string_view Text) {
    if constexpr (std::endian::native == std::endian::little) {
        // The characters' memory is their UTF-16LE bytes.
        const auto* bytes = reinterpret_cast<const Byte*>(Text.data());
        Out.insert(Out.end(), bytes, bytes + Text.size() * 2);
    } else {
        for (const char16_t c : Text) {
            Out.push_back(static_cast<Byte>(c & 0xFF));
            Out.push_back(static_cast<Byte>(c >> 8));
        }
    }
}

namespace {

void appendText(WideString& Out, std::u16string_view Text) { Out.append(Text); }
void appendText(std::vector<Byte>& Out, std::u16string_view Text) { AppendClipboardBytes(Out, Text); }

template <class TOut>
void appendQuoted(TOut& Out, std::u16string_view Text) {
    appendText(Out, u"\"");
    std::size_t from = 0;
    for (std::size_t quote = Text.find(u'"'); quote != std::u16string_view::npos;
         quote = Text.find(u'"', from)) {
        appendText(Out, Text.substr(from, quote + 1 - from));
        appendText(Out, u"\"");
        from = quote + 1;
    }
    appendText(Out, Text.substr(from));
    appendText(Out, u"\"");
}

template <class TOut>
void appendPlain(TOut& Out, std::u16string_view Text) {
    const bool mustQuote = (!Text.empty() && Text.front() == u'"') ||
                           Text.find_first_of(u"\t\r\n") != std::u16string_view::npos;
    if (mustQuote)
        appendQuoted(Out, Text);
    else
        appendText(Out, Text);
}

}  // namespace

void AppendQuotedText(WideString& Out, std::u16string_view Text) { appendQuoted(Out, Text); }
void AppendQuotedText(std::vector<Byte>& Out, std::u16string_view Text) { appendQuoted(Out, Text); }
void AppendPlainField(WideString& Out, std::u16string_view Text) { appendPlain(Out, Text); }
void AppendPlainField(std::vector<Byte>& Out, std::u16string_view Text) { appendPlain(Out, Text); }

std::vector<Byte> TextToClipboardBytes(std::u16string_view Text, bool Terminate) {
    std::vector<Byte> bytes;
    bytes.reserve((Text.size() + (Terminate ? 1 : 0)) * 2);
    AppendClipboardBytes(bytes, Text);
    if (Terminate) bytes.insert(bytes.end(), 2, 0);
    return bytes;
}

namespace {

// Appends the unquoted content of a quoted field whose opening quote is at
// Open to Out and answers the index after its closing quote.  Without a
// closing quote Out is left as it was and the answer is npos.
std::size_t readQuoted(std::u16string_view Text, std::size_t Open, WideString& Out) {
    const std::size_t mark = Out.size();
    std::size_t i = Open + 1;
    for (;;) {
        const std::size_t quote = Text.find(u'"', i);
        if (quote == std::u16string_view::npos) break;
        Out.append(Text.substr(i, quote - i));
        if (quote + 1 < Text.size() && Text[quote + 1] == u'"') {
            Out.push_back(u'"');
            i = quote + 2;
            continue;
        }
        return quote + 1;
    }
    Out.resize(mark);
    return std::u16string_view::npos;
}

}  // namespace

TTableText SplitTableText(std::u16string_view Text) {
    TTableText table;
    table.Buffer.reserve(Text.size());
    table.LineStart.push_back(0);
    const std::size_t n = Text.size();
    std::size_t i = 0;
    // Every pass reads one line; a pass starts only where text remains, so
    // a trailing empty line is never counted.
    while (i < n) {
        for (;;) {
            const std::size_t fieldStart = i;
            const std::size_t bufferStart = table.Buffer.size();
            if (Text[i] == u'"') {
                const std::size_t after = readQuoted(Text, i, table.Buffer);
                if (after != std::u16string_view::npos) i = after;
            }
            // The unquoted rest of the field, up to its separator.
            std::size_t end = i;
            while (end < n) {
                const char16_t c = Text[end];
                if (c == u'\t' || c == u'\n' || (c == u'\r' && end + 1 < n && Text[end + 1] == u'\n')) break;
                ++end;
            }
            table.Buffer.append(Text.substr(i, end - i));
            i = end;
            if (i < n && Text[i] == u'\t') {
                table.FieldEnd.push_back(table.Buffer.size());
                ++i;
                if (i < n) continue;
                break;
            }
            // The field after the last TAB counts when it is not empty.
            if (i > fieldStart)
                table.FieldEnd.push_back(table.Buffer.size());
            else
                table.Buffer.resize(bufferStart);
            if (i < n) i += Text[i] == u'\r' ? 2 : 1;
            break;
        }
        table.LineStart.push_back(table.FieldEnd.size());
    }
    return table;
}

}  // namespace kiv
