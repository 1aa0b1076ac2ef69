// The clipboard: an in-process store of byte blocks keyed by format, the
// standard format numbers, registered formats (ids from 0xC000, one per
// name), and the TClipboard object with its text helpers.  A host
// (TClipboardHost) may stand behind the store: the clipboard then is one
// shared with other programs (a display's), published to on every change and
// read from whenever another program holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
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
// The id registered for Name (compared without regard to case), 0 when the
// name was never registered; unlike RegisterClipboardFormat it registers
// nothing, so names that come from outside cannot fill the table.
UINT FindClipboardFormat(std::u16string_view Name);

// The data of a clipboard, by format.
using TClipboardContent = std::map<UINT, std::vector<Byte>>;
// A content as the clipboard keeps it and hands it to a host: each format's
// bytes are shared, never copied, and never change once they are there.
using TSharedClipboardContent = std::map<UINT, std::shared_ptr<const std::vector<Byte>>>;

// The text forms of the clipboard.  CF_UNICODETEXT bytes (UTF-16LE) read up
// to the first NUL character, an odd last byte being no character; the text
// of a content, its CF_UNICODETEXT when present, else its CF_TEXT read as GBK
// up to the first NUL; a text as UTF-16LE bytes, with a terminating NUL when
// Terminated; a text as CF_TEXT bytes (GBK and a NUL).
WideString UnicodeClipboardText(const std::vector<Byte>& Bytes);
WideString ClipboardContentText(const TSharedClipboardContent& Content);
std::vector<Byte> UnicodeClipboardBytes(std::u16string_view Text, bool Terminated);
std::vector<Byte> AnsiClipboardBytes(std::u16string_view Text);

// The most bytes of another program's data that one read takes in: a
// quarter of the memory the process can still get (ProcessMemoryRoom).  A
// quarter, because the read holds its pieces and the data they make at once,
// and a paste then builds from the data.
std::size_t ForeignDataLimit();

// A read of the clipboard's data in one format.
struct TClipboardData {
    std::shared_ptr<const std::vector<Byte>> Data;  // null when absent or unreadable
    // Another program's data refused for its size: the most a read took in
    // then (ForeignDataLimit, or the host's own limit); 0 otherwise.
    std::size_t RefusedAbove = 0;
};

// A clipboard shared with other programs, behind the process's clipboard
// (TClipboard::SetHost).  Every member may be called from any thread.
class TClipboardHost {
public:
    virtual ~TClipboardHost() = default;
    // Makes Content the shared clipboard's: other programs are offered it from
    // now on; an empty Content empties the shared clipboard.  Returns the
    // change count (GetChangeCount) as it stands once the content is there.
    // The host may keep the bytes as long as it offers them.
    virtual std::uint64_t Publish(const TSharedClipboardContent& Content) = 0;
    // Counts the changes that other programs made: each time one took the
    // shared clipboard or emptied it.  Publish's own change is not counted.
    virtual std::uint64_t GetChangeCount() = 0;
    // The formats another program's content can be read in, ascending; the
    // data in one of them, null when it is absent or cannot be read (with
    // the limit it passed when it was too large).  The block handed out is
    // shared, never copied: a sheet's block runs to hundreds of megabytes.
    virtual std::vector<UINT> GetForeignFormats() = 0;
    virtual TClipboardData GetForeignData(UINT Format) = 0;
};

class TClipboard : public TObject {
public:
    // Open and Close nest; they mark a batch of changes and guard nothing.
    // With a host, the changes of a batch are published once, when the
    // outermost Close ends it.
    void Open();
    void Close();
    // Empties the clipboard.
    void Clear();

    // Puts Data under Format, replacing only that format's data (the other
    // formats stay, as with the system call; Clear first for a fresh content).
    // The block moved in is the one kept and published, not a copy of it.
    void SetData(UINT Format, std::vector<Byte> Data);
    void SetData(UINT Format, const void* Data, size_t Size);
    // The data of Format, empty when absent.
    std::vector<Byte> GetData(UINT Format) const;
    // The same data without a copy: the block the clipboard keeps (or, for
    // another program's content, the one read from the host); null when
    // absent.  Large data is read through this.
    std::shared_ptr<const std::vector<Byte>> GetSharedData(UINT Format) const;
    // The same read, telling also whether another program's data was
    // refused for its size.
    TClipboardData ReadData(UINT Format) const;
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
    // raises it by one, and so does every change another program makes to
    // a shared clipboard.  Whoever put data on the clipboard can tell from an
    // unchanged count that the clipboard still holds exactly that data.
    std::uint64_t GetChangeCount() const;

    // Puts the clipboard in front of Host, or back in-process alone (nullptr).
    // From then on the content is the host's: what this process puts on the
    // clipboard is published to it, and while another program holds the
    // shared clipboard every read goes to the host.  Content this process
    // published stays when the host goes; another program's does not.
    void SetHost(std::unique_ptr<TClipboardHost> Host);

private:
    // Whether the content in FData is the clipboard's (always without a
    // host).  FLock held.
    bool holdsContent() const;
    // Before a change: content that another program took since is not ours
    // to add to.  After a change: counted, and published unless a batch is
    // open.  FLock held.
    void beginChange();
    void endChange();
    void publish();
    // The formats of the content, ascending, wherever it is.
    std::vector<UINT> formats() const;

    mutable std::mutex FLock;
    TSharedClipboardContent FData;
    int FOpenCount = 0;
    std::uint64_t FChangeCount = 0;
    std::shared_ptr<TClipboardHost> FHost;
    bool FHolding = false;         // FData is what this process last published
    std::uint64_t FHoldingAt = 0;  // the host's change count when it was
    bool FUnpublished = false;     // changes of an open batch wait for its Close
};

// The process's clipboard.
TClipboard& Clipboard();

}  // namespace kiv
