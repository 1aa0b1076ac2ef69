/*
 * Answers the string requests that list boxes and combo boxes share, working on a TStrings. Each
 * request reads a signed index from WParam through MessageIndexArg and its text or buffer from
 * LParam. An index out of range answers kListError. The search helper compares without regard to
 * case, through WideUpperCase. It walks once round the list, starting just after the given index.
 */
#include "platform/controls/StringListMessages.h"

#include <algorithm>
#include <string_view>

#include "platform/core/Strings.h"

namespace kiv {

namespace {

constexpr LRESULT kListError = -1;

// A prefix longer than the text never matches, and an empty prefix matches every item.
bool startsWithText(std::u16string_view text, std::u16string_view prefix) {
    if (prefix.size() > text.size()) return false;
    return WideUpperCase(text.substr(0, prefix.size())) == WideUpperCase(prefix);
}

WideString textArg(LPARAM lParam) {
    const auto* text = LParamToPtr<const char16_t>(lParam);
    // A null LParam gives an empty string, so Add or Insert with no text adds an empty item.
    return text ? WideString(text) : WideString();
}

}  // namespace

LRESULT AnswerStringListRequest(TStrings& Items, TStringListRequest Request, WPARAM wParam, LPARAM lParam) {
    const Int64 index = MessageIndexArg(wParam);
    const int count = Items.GetCount();
    const bool valid = index >= 0 && index < count;
    switch (Request) {
        case TStringListRequest::Add:
            return Items.Add(textArg(lParam));
        case TStringListRequest::Insert: {
            // An index of -1 or equal to count appends. With count = 3, index 3 inserts at 3,
            // while index 5 answers kListError.
            if (index > count || index < -1) return kListError;
            const int where = index == -1 ? count : static_cast<int>(index);
            Items.Insert(where, textArg(lParam));
            return where;
        }
        case TStringListRequest::Delete:
            if (!valid) return kListError;
            Items.Delete(static_cast<int>(index));
            // The answer is the number of items left after the delete.
            return Items.GetCount();
        case TStringListRequest::Reset:
            Items.Clear();
            return 0;
        case TStringListRequest::GetText: {
            if (!valid) return kListError;
            const WideString text = Items.Get(static_cast<int>(index));
            // The text is copied with a terminating zero, so the buffer must hold size + 1
            // characters; a null buffer just returns the length.
            if (auto* buffer = LParamToPtr<char16_t>(lParam)) {
                std::copy(text.begin(), text.end(), buffer);
                buffer[text.size()] = 0;
            }
            return static_cast<LRESULT>(text.size());
        }
        case TStringListRequest::GetTextLength:
            return valid ? static_cast<LRESULT>(Items.Get(static_cast<int>(index)).size()) : kListError;
    }
    return kListError;
}

int FindListString(const TStrings& Items, WPARAM Start, const char16_t* Text, bool Exact) {
    const int count = Items.GetCount();
    if (count == 0) return static_cast<int>(kListError);
    const std::u16string_view wanted = Text ? std::u16string_view(Text) : std::u16string_view();
    const WideString upperWanted = WideUpperCase(wanted);
    Int64 from = MessageIndexArg(Start);
    // A start of -1 makes the search begin at item 0. With count = 4 and Start = 2, the items are
    // tried in the order 3, 0, 1, 2, so the start item is tried last.
    if (Start == 0xFFFF || from < 0 || from >= count) from = -1;
    for (int n = 1; n <= count; ++n) {
        const int i = static_cast<int>((from + n) % count);
        const WideString item = Items.Get(i);
        if (Exact ? WideUpperCase(item) == upperWanted : startsWithText(item, wanted)) return i;
    }
    return static_cast<int>(kListError);
}

}  // namespace kiv
