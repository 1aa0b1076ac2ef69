// The string-list requests that a list box and a combo box answer alike:
// adding, inserting, deleting and clearing items, reading an item's text and
// searching the items by prefix or whole text.
#pragma once

#include <cstdint>

#include "platform/core/Classes.h"
#include "platform/windows/WinTypes.h"

namespace kiv {

enum class TStringListRequest { Add, Insert, Delete, Reset, GetText, GetTextLength };

// An index argument of a message: WParam as a signed number, so that -1
// arrives as -1 whatever the width it was packed in.
inline Int64 MessageIndexArg(WPARAM wParam) { return static_cast<std::intptr_t>(wParam); }

// Answers one request on Items with the message's own arguments (WParam the
// index, LParam the text or the buffer).  A bad index answers -1, which is
// LB_ERR and CB_ERR alike.
LRESULT AnswerStringListRequest(TStrings& Items, TStringListRequest Request, WPARAM wParam, LPARAM lParam);

// The first item after Start that equals Text ignoring case, or begins with
// it when not Exact; the search wraps, and -1 (also as 0xFFFF) or an index
// out of range begins at the first item.  -1 when no item matches.
int FindListString(const TStrings& Items, WPARAM Start, const char16_t* Text, bool Exact);

}  // namespace kiv
