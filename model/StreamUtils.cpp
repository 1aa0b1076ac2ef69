// Sections: records (text, font), clipboard, temporary files.
#include "model/StreamUtils.h"

#include <vector>

#include "model/Messages.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kiv {

// Starts at 14, which is not below 9, so unless a reader lowers it the UTF-16 text form is the one
// chosen.
int StreamVersion = 14;

// ---- Records ----

namespace {

// The largest size in points, either sign, that a font record may hold (a
// negative size is a cell height, as the font's own Size gives it).  Far
// beyond any real font, and small enough that the height in pixels at any
// resolution a device has stays an int.
constexpr std::int32_t kMaxFontRecordSize = 16384;

// Every malformed-length case ends here, so each raises the same EReadError with the
// invalid-data-format message.
[[noreturn]] void invalidData() { throw EReadError(LoadResString(SInvalidDataType)); }

// Written byte by byte, low byte first, so the record layout does not depend on the host's byte
// order; e.g. 4 becomes 04 00 00 00.
void writeInt32(TStream& stream, std::int32_t value) {
    const Byte bytes[4] = {static_cast<Byte>(value), static_cast<Byte>(value >> 8),
                           static_cast<Byte>(value >> 16), static_cast<Byte>(value >> 24)};
    stream.WriteBuffer(bytes, 4);
}

std::int32_t readInt32(TStream& stream) {
    Byte bytes[4];
    stream.ReadBuffer(bytes, 4);
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24));
}

// A stored length that the rest of the stream can hold.
std::int32_t readLength(TStream& stream) {
    const std::int32_t length = readInt32(stream);
    // Checked before anything is allocated: a damaged length such as 2147483647 in a 100-byte
    // stream throws here instead of asking for about 2 GB.
    if (length < 0 || length > stream.Remaining()) invalidData();
    return length;
}

std::vector<Byte> readBytes(TStream& stream, std::int32_t count) {
    std::vector<Byte> bytes(static_cast<std::size_t>(count));
    // A zero count skips ReadBuffer, so an empty record reads only its length word.
    if (count > 0) stream.ReadBuffer(bytes.data(), count);
    return bytes;
}

AnsiString readAnsi(TStream& stream) {
    const std::vector<Byte> bytes = readBytes(stream, readLength(stream));
    return AnsiString(bytes.begin(), bytes.end());
}

}  // namespace

void SaveTextToStream(TStream& Stream, const WideString& Text) {
    // The byte length is twice the code units and is computed in Int64, so a text of more than
    // INT32_MAX / 2 units is refused rather than wrapped; e.g. "ab" writes 4, then 61 00 62 00.
    const Int64 length = 2 * static_cast<Int64>(Text.size());
    if (length > INT32_MAX) throw EWriteError(LoadResString(SInvalidDataType));
    writeInt32(Stream, static_cast<std::int32_t>(length));
    if (length == 0) return;
    std::vector<Byte> bytes;
    bytes.reserve(static_cast<std::size_t>(length));
    for (const char16_t unit : Text) {
        bytes.push_back(static_cast<Byte>(unit));
        bytes.push_back(static_cast<Byte>(unit >> 8));
    }
    Stream.WriteBuffer(bytes.data(), length);
}

WideString LoadTextFromStream(TStream& Stream) {
    const std::int32_t length = readLength(Stream);
    // An odd byte count cannot hold whole UTF-16 units, so it is treated as damage like a bad
    // length.
    if (length % 2 != 0) invalidData();
    const std::vector<Byte> bytes = readBytes(Stream, length);
    WideString text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return text;
}

WideString LoadTextFromStream2(TStream& Stream, int Version) {
    // Old streams hold GBK bytes counted by the same length word; they are converted to UTF-16
    // only after the whole record is read.
    return Version < 9 ? AnsiToWide(readAnsi(Stream)) : LoadTextFromStream(Stream);
}

void SaveFontToStream(const TFont& Font, TStream& Stream) {
    const AnsiString name = WideToAnsi(Font.GetName());
    // The length counts the GBK bytes produced by WideToAnsi, not the name's UTF-16 units.
    writeInt32(Stream, static_cast<std::int32_t>(name.size()));
    if (!name.empty()) Stream.WriteBuffer(name.data(), static_cast<Int64>(name.size()));
    writeInt32(Stream, Font.GetSize());
    const TFontStyles style = Font.GetStyle();
    // The 9 bytes after the size: charset, the colour low byte first, then bold, italic, underline
    // and strike-out as 0 or 1.
    Byte tail[9];
    tail[0] = Font.GetCharset();
    const auto color = static_cast<std::uint32_t>(Font.GetColor());
    for (int i = 0; i < 4; ++i) tail[1 + i] = static_cast<Byte>(color >> (8 * i));
    tail[5] = (style & fsBold) != 0 ? 1 : 0;
    tail[6] = (style & fsItalic) != 0 ? 1 : 0;
    tail[7] = (style & fsUnderline) != 0 ? 1 : 0;
    tail[8] = (style & fsStrikeOut) != 0 ? 1 : 0;
    Stream.WriteBuffer(tail, sizeof tail);
}

void LoadFontFromStream(TFont& Font, TStream& Stream) {
    const AnsiString name = readAnsi(Stream);
    const std::int32_t size = readInt32(Stream);
    // A size no font can have is damage, not a font: refused before the
    // conversion to a height could overflow.
    if (size < -kMaxFontRecordSize || size > kMaxFontRecordSize) invalidData();
    Byte tail[9];
    Stream.ReadBuffer(tail, sizeof tail);
    const auto color = static_cast<TColor>(
        static_cast<std::uint32_t>(tail[1]) | (static_cast<std::uint32_t>(tail[2]) << 8) |
        (static_cast<std::uint32_t>(tail[3]) << 16) | (static_cast<std::uint32_t>(tail[4]) << 24));
    TFontStyles style = 0;
    // Any non-zero flag byte counts as set, not only 1.
    if (tail[5] != 0) style |= fsBold;
    if (tail[6] != 0) style |= fsItalic;
    if (tail[7] != 0) style |= fsUnderline;
    if (tail[8] != 0) style |= fsStrikeOut;

    if (!name.empty()) Font.SetName(AnsiToWide(name));
    Font.SetSize(size);
    Font.SetCharset(tail[0]);
    Font.SetColor(color);
    Font.SetStyle(style);
}

// ---- Clipboard ----

namespace {

// Keeps the clipboard open for one transfer, also when it fails.
class TClipboardOpen {
public:
    TClipboardOpen() : FClipboard(Clipboard()) { FClipboard.Open(); }
    ~TClipboardOpen() { FClipboard.Close(); }
    TClipboardOpen(const TClipboardOpen&) = delete;
    TClipboardOpen& operator=(const TClipboardOpen&) = delete;
    // Reaches the open clipboard; the holder is neither copyable nor assignable, so only one Close
    // follows each Open.
    TClipboard& operator*() { return FClipboard; }

private:
    TClipboard& FClipboard;
};

}  // namespace

void CopyToClipbrd(TMemoryStream& Stream, UINT Format) {
    TClipboardOpen clipboard;
    // Rewinds first, so the whole stream is copied whatever its position; the read then leaves the
    // position at the end.
    Stream.SetPosition(0);
    std::vector<Byte> data(static_cast<std::size_t>(Stream.GetSize()));
    if (!data.empty()) Stream.ReadBuffer(data.data(), static_cast<Int64>(data.size()));
    (*clipboard).SetData(Format, std::move(data));
}

void LoadFromClipBoard(TMemoryStream& Stream, UINT Format) {
    TClipboardOpen clipboard;
    // A clipboard without Format leaves the stream untouched and raises nothing.
    if (!(*clipboard).HasFormat(Format)) return;
    const std::vector<Byte> data = (*clipboard).GetData(Format);
    // Appends at the stream's current position; the stream is neither rewound nor cleared, and
    // nothing is written when the data is empty.
    if (!data.empty()) Stream.WriteBuffer(data.data(), static_cast<Int64>(data.size()));
}

WideString GetClipboardText() { return Clipboard().GetAsText(); }

// ---- Temporary files ----

WideString GetTempFile(const WideString& /*Prefix*/, const WideString& Extension) {
    TGUID guid;
    // A fresh GUID gives each call its own name without looking into the folder.
    CreateGUID(guid);
    return IncludeTrailingPathDelimiter(GetTempDir()) + GUIDToString(guid) + Extension;
}

WideString GetTempStreamFile() { return GetTempFile(u"", u".tmp"); }

}  // namespace kiv
