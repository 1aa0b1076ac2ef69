// The texts a block of cells travels in on the clipboard, without a grid:
// the comma-separated form, the tab-separated plain form, their UTF-16LE
// bytes, and the splitting of a pasted text into lines of fields.
//
// Quoting.  A CSV field is always enclosed in double quotes with each inner
// quote doubled.  A plain-text field is written as it is unless it would not
// read back as one field (it holds TAB, CR or LF, or starts with a double
// quote); then it is quoted the same way.
//
// Splitting.  A double quote opens a quoted field only as the first
// character of a field; inside, a doubled quote stands for one quote and a
// single one closes the quoted part (characters after it up to the next
// separator are kept as they are).  A quote that opens a field but is never
// closed is an ordinary character, as is a quote anywhere else.  Outside
// quotes a TAB ends a field and CR LF or a lone LF ends a line; a lone CR is
// an ordinary character.  A trailing empty line, and a trailing empty field
// after the last TAB, are not counted.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Types.h"

namespace kiv {

// Appends Text to Out enclosed in double quotes, inner quotes doubled; to a
// byte buffer as UTF-16LE bytes, the form the clipboard keeps.
void AppendQuotedText(WideString& Out, std::u16string_view Text);
void AppendQuotedText(std::vector<Byte>& Out, std::u16string_view Text);
// Appends Text to Out as a plain-text field (quoted only when it must be).
void AppendPlainField(WideString& Out, std::u16string_view Text);
void AppendPlainField(std::vector<Byte>& Out, std::u16string_view Text);
// Appends the UTF-16LE bytes of Text to Out.
void AppendClipboardBytes(std::vector<Byte>& Out, std::u16string_view Text);

// The UTF-16LE bytes of Text, with a terminating NUL character when asked.
std::vector<Byte> TextToClipboardBytes(std::u16string_view Text, bool Terminate);

// A pasted text split into lines of fields.  The fields' texts lie one after
// the other in Buffer (field k ends at FieldEnd[k]); the fields of line i are
// LineStart[i] .. LineStart[i + 1] - 1.
struct TTableText {
    WideString Buffer;
    std::vector<std::size_t> FieldEnd;
    std::vector<std::size_t> LineStart;  // one more entry than there are lines

    std::size_t LineCount() const { return LineStart.empty() ? 0 : LineStart.size() - 1; }
    std::size_t FieldCount(std::size_t Line) const { return LineStart[Line + 1] - LineStart[Line]; }
    std::u16string_view Field(std::size_t Line, std::size_t Index) const {
        const std::size_t k = LineStart[Line] + Index;
        const std::size_t begin = k == 0 ? 0 : FieldEnd[k - 1];
        return std::u16string_view(Buffer).substr(begin, FieldEnd[k] - begin);
    }
};

TTableText SplitTableText(std::u16string_view Text);

}  // namespace kiv
