// The clipboard, in-process or in front of a host; see Clipboard.h.
#include "platform/core/Clipboard.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Exceptions.h"
#include "platform/core/ProcessMemory.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

namespace {

// Registered format ids run from 0xC000 to 0xFFFF, so the registry can hold 0x4000 names.
constexpr UINT kFirstRegisteredFormat = 0xC000;
constexpr UINT kLastRegisteredFormat = 0xFFFF;

// Process-wide table of registered format names. A name's id is fixed by its position, so entries
// are only ever appended.
struct FormatRegistry {
    std::mutex lock;
    std::vector<WideString> names;  // names[i] has id 0xC000 + i
};

FormatRegistry& formatRegistry() {
    static FormatRegistry registry;
    return registry;
}

// The id of a registered name, 0 when there is none; the registry's lock held.
UINT findRegisteredFormat(const FormatRegistry& registry, std::u16string_view name) {
    // Linear search, case-insensitive through AnsiSameText, so "MyFormat" and "MYFORMAT" share one
    // id.
    for (size_t i = 0; i < registry.names.size(); ++i) {
        if (AnsiSameText(registry.names[i], name)) return kFirstRegisteredFormat + static_cast<UINT>(i);
    }
    return 0;
}

}  // namespace

// Registering an existing name answers its old id. An empty name, or a full table, answers 0.
UINT RegisterClipboardFormat(std::u16string_view Name) {
    if (Name.empty()) return 0;
    FormatRegistry& registry = formatRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    if (UINT found = findRegisteredFormat(registry, Name)) return found;
    // With 0x4000 names already stored, size exceeds 0xFFFF - 0xC000 = 0x3FFF, so 0 is returned
    // instead of an id past 0xFFFF.
    if (registry.names.size() > kLastRegisteredFormat - kFirstRegisteredFormat) return 0;
    registry.names.emplace_back(Name);
    return kFirstRegisteredFormat + static_cast<UINT>(registry.names.size() - 1);
}

WideString GetClipboardFormatName(UINT Format) {
    FormatRegistry& registry = formatRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Ids below 0xC000 and unregistered ids give an empty name.
    if (Format < kFirstRegisteredFormat || Format - kFirstRegisteredFormat >= registry.names.size())
        return {};
    return registry.names[Format - kFirstRegisteredFormat];
}

UINT FindClipboardFormat(std::u16string_view Name) {
    if (Name.empty()) return 0;
    FormatRegistry& registry = formatRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return findRegisteredFormat(registry, Name);
}

WideString UnicodeClipboardText(const std::vector<Byte>& Bytes) {
    WideString text;
    // Reads little-endian pairs: {0x41, 0x00} gives 'A'. An odd trailing byte is ignored, and the
    // first zero character ends the text.
    for (size_t i = 0; i + 1 < Bytes.size(); i += 2) {
        auto c = static_cast<WideChar>(Bytes[i] | (Bytes[i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    return text;
}

// CF_UNICODETEXT wins over CF_TEXT when both are present. A content with neither gives empty text.
WideString ClipboardContentText(const TSharedClipboardContent& Content) {
    if (auto it = Content.find(CF_UNICODETEXT); it != Content.end()) return UnicodeClipboardText(*it->second);
    if (auto it = Content.find(CF_TEXT); it != Content.end()) {
        const std::vector<Byte>& bytes = *it->second;
        // The ANSI text ends at the first zero byte, or at the vector's end when there is none.
        size_t length = 0;
        while (length < bytes.size() && bytes[length] != 0) ++length;
        return AnsiToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), length));
    }
    return {};
}

std::vector<Byte> UnicodeClipboardBytes(std::u16string_view Text, bool Terminated) {
    std::vector<Byte> bytes;
    bytes.reserve(Text.size() * 2 + 2);
    for (WideChar c : Text) {
        bytes.push_back(static_cast<Byte>(c & 0xFF));
        bytes.push_back(static_cast<Byte>(c >> 8));
    }
    // The terminator is two zero bytes, one UTF-16 zero character.
    if (Terminated) bytes.insert(bytes.end(), 2, 0);
    return bytes;
}

// CF_TEXT data always gets a single zero byte after the converted text.
std::vector<Byte> AnsiClipboardBytes(std::u16string_view Text) {
    const AnsiString ansi = WideToAnsi(Text);
    std::vector<Byte> bytes(ansi.begin(), ansi.end());
    bytes.push_back(0);
    return bytes;
}

// ---- The limit of a read ----

std::size_t ForeignDataLimit() { return ProcessMemoryRoom() / 4; }

// ---- TClipboard ----

bool TClipboard::holdsContent() const {
    // Content is local without a host. With a host, it is local only while this object holds
    // content and the host's change count still equals the mark taken when holding began. Any
    // later change by another program makes it foreign.
    return !FHost || (FHolding && FHost->GetChangeCount() == FHoldingAt);
}

// When foreign content is current, the change starts from an empty set rather than editing it. The
// host's count is recorded so that reads come from FData from then on.
void TClipboard::beginChange() {
    if (holdsContent()) return;
    FData.clear();
    FHolding = true;
    FHoldingAt = FHost->GetChangeCount();
}

void TClipboard::endChange() {
    ++FChangeCount;
    if (!FHost) return;
    // While the clipboard is open, publishing waits for the last Close.
    if (FOpenCount > 0) {
        FUnpublished = true;
        return;
    }
    publish();
}

// The value Publish answers becomes the mark holdsContent compares with the host's count.
void TClipboard::publish() {
    FUnpublished = false;
    FHoldingAt = FHost->Publish(FData);
    FHolding = true;
}

void TClipboard::Open() {
    std::lock_guard<std::mutex> guard(FLock);
    ++FOpenCount;
}

void TClipboard::Close() {
    std::lock_guard<std::mutex> guard(FLock);
    // An extra Close leaves the count at 0 instead of going negative.
    if (FOpenCount > 0) --FOpenCount;
    // A change deferred during Open is published once the last Close brings the count to 0.
    if (FOpenCount == 0 && FUnpublished && FHost) publish();
}

void TClipboard::Clear() {
    std::lock_guard<std::mutex> guard(FLock);
    beginChange();
    FData.clear();
    endChange();
}

void TClipboard::SetData(UINT Format, std::vector<Byte> Data) {
    std::lock_guard<std::mutex> guard(FLock);
    beginChange();
    FData[Format] = std::make_shared<const std::vector<Byte>>(std::move(Data));
    endChange();
}

void TClipboard::SetData(UINT Format, const void* Data, size_t Size) {
    const auto* bytes = static_cast<const Byte*>(Data);
    // A null Data pointer stores an empty vector whatever Size says.
    SetData(Format, std::vector<Byte>(bytes, bytes + (bytes ? Size : 0)));
}

std::vector<Byte> TClipboard::GetData(UINT Format) const {
    const std::shared_ptr<const std::vector<Byte>> data = GetSharedData(Format);
    return data ? *data : std::vector<Byte>();
}

std::shared_ptr<const std::vector<Byte>> TClipboard::GetSharedData(UINT Format) const {
    return ReadData(Format).Data;
}

// Local content is looked up under the lock. Foreign content is fetched after the lock is
// released, so a slow host does not block other callers.
TClipboardData TClipboard::ReadData(UINT Format) const {
    std::shared_ptr<TClipboardHost> host;
    {
        std::lock_guard<std::mutex> guard(FLock);
        if (holdsContent()) {
            auto it = FData.find(Format);
            return {it == FData.end() ? nullptr : it->second, 0};
        }
        host = FHost;
    }
    // Another program's content: the host may wait for it, unlocked.
    TClipboardData foreign = host->GetForeignData(Format);
    // An empty foreign result is reported as null, the same as an absent format.
    if (foreign.Data && foreign.Data->empty()) foreign.Data = nullptr;
    return foreign;
}

namespace {

// The formats of a content, ascending.
std::vector<UINT> contentFormats(const TSharedClipboardContent& content) {
    std::vector<UINT> formats;
    formats.reserve(content.size());
    for (const auto& entry : content) formats.push_back(entry.first);
    return formats;
}

}  // namespace

std::vector<UINT> TClipboard::formats() const {
    std::shared_ptr<TClipboardHost> host;
    {
        std::lock_guard<std::mutex> guard(FLock);
        if (holdsContent()) return contentFormats(FData);
        host = FHost;
    }
    return host->GetForeignFormats();
}

// binary_search relies on formats() being in ascending order.
bool TClipboard::HasFormat(UINT Format) const {
    const std::vector<UINT> all = formats();
    return std::binary_search(all.begin(), all.end(), Format);
}

int TClipboard::GetFormatCount() const { return static_cast<int>(formats().size()); }

UINT TClipboard::GetFormats(int Index) const {
    const std::vector<UINT> all = formats();
    if (Index < 0 || Index >= static_cast<int>(all.size())) {
        // The same EListError that TList raises for a bad index.
        throw EListError(Format(u"List index out of bounds (%d)", {Index}));
    }
    return all[static_cast<size_t>(Index)];
}

WideString TClipboard::GetAsText() const {
    std::shared_ptr<TClipboardHost> host;
    {
        std::lock_guard<std::mutex> guard(FLock);
        if (holdsContent()) return ClipboardContentText(FData);
        host = FHost;
    }
    // Another program's text comes as CF_UNICODETEXT (CF_TEXT only beside it).
    const TClipboardData text = host->GetForeignData(CF_UNICODETEXT);
    return text.Data ? UnicodeClipboardText(*text.Data) : WideString();
}

// Both encodings are built before taking the lock. Setting text replaces every other format.
void TClipboard::SetAsText(std::u16string_view Value) {
    auto unicode = std::make_shared<const std::vector<Byte>>(UnicodeClipboardBytes(Value, true));
    auto text = std::make_shared<const std::vector<Byte>>(AnsiClipboardBytes(Value));
    std::lock_guard<std::mutex> guard(FLock);
    beginChange();
    FData.clear();
    FData[CF_UNICODETEXT] = std::move(unicode);
    FData[CF_TEXT] = std::move(text);
    endChange();
}

std::uint64_t TClipboard::GetChangeCount() const {
    std::lock_guard<std::mutex> guard(FLock);
    // Adding the host's count makes a change by another program visible as a change here too.
    return FChangeCount + (FHost ? FHost->GetChangeCount() : 0);
}

// old is declared before guard, so it is destroyed after the lock is released. The old host's
// destructor therefore runs unlocked.
void TClipboard::SetHost(std::unique_ptr<TClipboardHost> Host) {
    std::shared_ptr<TClipboardHost> old;
    std::lock_guard<std::mutex> guard(FLock);
    // Local content is kept for the new host; foreign content is dropped.
    if (!holdsContent()) FData.clear();
    // The count goes on from where it stood, and moves: the content may have
    // changed hands.
    if (FHost) FChangeCount += FHost->GetChangeCount();
    // Example: 3 local changes plus an old host count of 5 gives 8, then 9. This way the value
    // reported next is never equal to the one before the switch.
    ++FChangeCount;
    old = std::move(FHost);
    FHost = std::move(Host);
    // The new host's count has no mark yet, so existing content is treated as foreign until the
    // next change.
    FHolding = false;
    FUnpublished = false;
}

// One clipboard for the process, created on first use.
TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

}  // namespace kiv
