// The in-process clipboard; see Clipboard.h.
#include "platform/core/Clipboard.h"

#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

namespace {

constexpr UINT kFirstRegisteredFormat = 0xC000;
constexpr UINT kLastRegisteredFormat = 0xFFFF;

struct FormatRegistry {
    std::mutex lock;
    std::vector<WideString> names;  // names[i] has id 0xC000 + i
};

FormatRegistry& formatRegistry() {
    static FormatRegistry registry;
    return registry;
}

}  // namespace

UINT RegisterClipboardFormat(std::u16string_view Name) {
    if (Name.empty()) return 0;
    FormatRegistry& registry = formatRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (size_t i = 0; i < registry.names.size(); ++i) {
        if (AnsiSameText(registry.names[i], Name)) return kFirstRegisteredFormat + static_cast<UINT>(i);
    }
    if (registry.names.size() > kLastRegisteredFormat - kFirstRegisteredFormat) return 0;
    registry.names.emplace_back(Name);
    return kFirstRegisteredFormat + static_cast<UINT>(registry.names.size() - 1);
}

WideString GetClipboardFormatName(UINT Format) {
    FormatRegistry& registry = formatRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    if (Format < kFirstRegisteredFormat || Format - kFirstRegisteredFormat >= registry.names.size())
        return {};
    return registry.names[Format - kFirstRegisteredFormat];
}

// ---- TClipboard ----

void TClipboard::Open() {
    std::lock_guard<std::mutex> guard(FLock);
    ++FOpenCount;
}

void TClipboard::Close() {
    std::lock_guard<std::mutex> guard(FLock);
    if (FOpenCount > 0) --FOpenCount;
}

void TClipboard::Clear() {
    std::lock_guard<std::mutex> guard(FLock);
    FData.clear();
    ++FChangeCount;
}

void TClipboard::SetData(UINT Format, std::vector<Byte> Data) {
    std::lock_guard<std::mutex> guard(FLock);
    FData[Format] = std::move(Data);
    ++FChangeCount;
}

void TClipboard::SetData(UINT Format, const void* Data, size_t Size) {
    const auto* bytes = static_cast<const Byte*>(Data);
    SetData(Format, std::vector<Byte>(bytes, bytes + (bytes ? Size : 0)));
}

std::vector<Byte> TClipboard::GetData(UINT Format) const {
    std::lock_guard<std::mutex> guard(FLock);
    auto it = FData.find(Format);
    return it == FData.end() ? std::vector<Byte>() : it->second;
}

bool TClipboard::HasFormat(UINT Format) const {
    std::lock_guard<std::mutex> guard(FLock);
    return FData.count(Format) != 0;
}

int TClipboard::GetFormatCount() const {
    std::lock_guard<std::mutex> guard(FLock);
    return static_cast<int>(FData.size());
}

UINT TClipboard::GetFormats(int Index) const {
    std::lock_guard<std::mutex> guard(FLock);
    if (Index < 0 || Index >= static_cast<int>(FData.size())) {
        throw EListError(Format(u"List index out of bounds (%d)", {Index}));
    }
    return std::next(FData.begin(), Index)->first;
}

WideString TClipboard::GetAsText() const {
    std::lock_guard<std::mutex> guard(FLock);
    if (auto it = FData.find(CF_UNICODETEXT); it != FData.end()) {
        const std::vector<Byte>& bytes = it->second;
        WideString text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            auto c = static_cast<WideChar>(bytes[i] | (bytes[i + 1] << 8));
            if (c == 0) break;
            text += c;
        }
        return text;
    }
    if (auto it = FData.find(CF_TEXT); it != FData.end()) {
        const std::vector<Byte>& bytes = it->second;
        size_t length = 0;
        while (length < bytes.size() && bytes[length] != 0) ++length;
        return AnsiToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), length));
    }
    return {};
}

void TClipboard::SetAsText(std::u16string_view Value) {
    std::vector<Byte> unicode;
    unicode.reserve(Value.size() * 2 + 2);
    for (WideChar c : Value) {
        unicode.push_back(static_cast<Byte>(c & 0xFF));
        unicode.push_back(static_cast<Byte>(c >> 8));
    }
    unicode.push_back(0);
    unicode.push_back(0);
    AnsiString ansi = WideToAnsi(Value);
    std::vector<Byte> text(ansi.begin(), ansi.end());
    text.push_back(0);

    std::lock_guard<std::mutex> guard(FLock);
    FData.clear();
    FData[CF_UNICODETEXT] = std::move(unicode);
    FData[CF_TEXT] = std::move(text);
    ++FChangeCount;
}

std::uint64_t TClipboard::GetChangeCount() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FChangeCount;
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

}  // namespace kiv
