// The clipboard: an in-process store of byte blocks keyed by format, the
// standard format numbers, registered formats (ids from 0xC000, one per
// name), and the TClipboard object with its text helpers.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"

namespace kiv {

using UINT = unsigned int;

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_SYLK = 4;
constexpr UINT CF_DIF = 5;
constexpr UINT CF_TIFF = 6;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_PALETTE = 9;
constexpr UINT CF_PENDATA = 10;
constexpr UINT CF_RIFF = 11;
constexpr UINT CF_WAVE = 12;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_ENHMETAFILE = 14;
constexpr UINT CF_HDROP = 15;
constexpr UINT CF_LOCALE = 16;
constexpr UINT CF_DIBV5 = 17;

// The id of a named format: the same id for the same name (compared without
// regard to case), new names numbered from 0xC000 up.  0 for an empty name or
// when the range is used up.
UINT RegisterClipboardFormat(std::u16string_view Name);
// The name a registered format was given; empty for other ids.
WideString GetClipboardFormatName(UINT Format);

class TClipboard : public TObject {
public:
    // Open and Close nest; they mark a batch of changes and guard nothing, the
    // store being in-process.
    void Open();
    void Close();
    // Empties the clipboard.
    void Clear();

    // Puts Data under Format, replacing only that format's data (the other
    // formats stay, as with the system call; Clear first for a fresh content).
    void SetData(UINT Format, std::vector<Byte> Data);
    void SetData(UINT Format, const void* Data, size_t Size);
    // The data of Format, empty when absent.
    std::vector<Byte> GetData(UINT Format) const;
    bool HasFormat(UINT Format) const;
    int GetFormatCount() const;
    // Format ids in ascending order; EListError on a bad index.
    UINT GetFormats(int Index) const;

    // The text: CF_UNICODETEXT when present, else CF_TEXT read as GBK; each
    // ends at its first NUL.  Setting empties the clipboard and puts the text
    // as CF_UNICODETEXT and as CF_TEXT in GBK, each with its terminating NUL.
    WideString GetAsText() const;
    void SetAsText(std::u16string_view Value);

    // Counts the changes of the content: every Clear, SetData and SetAsText
    // raises it by one.  Whoever put data on the clipboard can tell from an
    // unchanged count that the clipboard still holds exactly that data.
    std::uint64_t GetChangeCount() const;

private:
    mutable std::mutex FLock;
    std::map<UINT, std::vector<Byte>> FData;
    int FOpenCount = 0;
    std::uint64_t FChangeCount = 0;
};

// The process's clipboard.
TClipboard& Clipboard();

}  // namespace kiv
