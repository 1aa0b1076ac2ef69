/*
 * Keeps each exception's UTF-16 message and its UTF-8 copy in step, so what() returns text
 * matching Message().
 */
#include "platform/core/Exceptions.h"

#include "platform/core/Strings.h"

namespace kiv {

Exception::Exception(WideString message) : FMessage(std::move(message)), FUtf8(Utf16ToUtf8(FMessage)) {}

Exception::Exception(const char* utf8Message) : Exception(Utf8ToUtf16(utf8Message ? utf8Message : "")) {}

void Exception::SetMessage(WideString message) {
    FMessage = std::move(message);
    FUtf8 = Utf16ToUtf8(FMessage);
}

}  // namespace kiv
