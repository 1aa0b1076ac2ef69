// Text encodings and string helpers.  In memory every text is UTF-16
// (WideString); the operating system boundary speaks UTF-8; bytes that the
// package's files and clipboard define as ANSI are GBK (code page 936).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Types.h"

namespace kiv {

// UTF-8 <-> UTF-16.  Malformed input never raises: a bad byte sequence or a
// lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
WideString Utf8ToUtf16(std::string_view text);

}  // namespace kiv
