/*
 * Provides byte streams behind one TStream interface: in-memory vector and string streams,
 * read-only shared bytes, a buffered read-only window on another stream, and POSIX file handles.
 * Each kind supplies Read, Write, Seek and SetSize. TStream builds GetSize, the all-or-nothing
 * ReadBuffer and WriteBuffer, and CopyFrom on top of those. The in-memory kinds share seekInMemory
 * for positions and readFromBlock for reads, and cap their sizes at kMaxMemoryStream. A position
 * may lie past the end; a later write to a memory stream fills the gap with zeros.
 */
#include "platform/core/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/Files.h"
#include "platform/core/Strings.h"

namespace kiv {

namespace {

// Positions of the in-memory streams: answers the new position or raises.
Int64 seekInMemory(Int64 current, Int64 size, Int64 offset, TSeekOrigin origin) {
    // Positions past the end are allowed; only a negative result or an Int64 overflow raises. For
    // example, with size 10, soEnd with -4 gives 6, and soBeginning with -1 throws.
    Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? current : size;
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset)) {
        throw EStreamError("Invalid stream position");
    }
    return base + offset;
}

// Reads from a byte block at pos; answers the count actually read.
Int64 readFromBlock(const Byte* data, Int64 size, Int64& pos, void* buffer, Int64 count) {
    // Reading at or past the end gives 0 rather than an error. For example, with size 10 and pos
    // 8, a count of 5 copies 2 bytes and leaves pos at 10.
    if (count <= 0 || pos >= size) return 0;
    Int64 n = std::min(count, size - pos);
    std::memcpy(buffer, data + pos, static_cast<size_t>(n));
    pos += n;
    return n;
}

// 1 TiB. A memory stream's size, or the end of any write, beyond this is refused.
constexpr Int64 kMaxMemoryStream = Int64{1} << 40;

}  // namespace

// ---- TStream ----

Int64 TStream::GetSize() {
    // Costs three seeks and puts the position back where it was.
    Int64 pos = Seek(0, soCurrent);
    Int64 size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(Int64) { throw EStreamError("Stream size cannot be changed"); }

// Loops because Read may return fewer bytes than asked. After a short read the position goes back
// to start, so a failed call leaves the stream where it was.
void TStream::ReadBuffer(void* buffer, Int64 count) {
    if (count < 0) throw EReadError("Stream read error");
    if (count == 0) return;
    Int64 start = GetPosition();
    Int64 done = 0;
    auto* p = static_cast<Byte*>(buffer);
    while (done < count) {
        Int64 n = Read(p + done, count - done);
        if (n <= 0) break;
        done += n;
    }
    if (done != count) {
        SetPosition(start);
        throw EReadError("Stream read error");
    }
}

// Streams whose Write returns 0, such as the read-only ones, fail here at once with EWriteError.
void TStream::WriteBuffer(const void* buffer, Int64 count) {
    if (count < 0) throw EWriteError("Stream write error");
    if (count == 0) return;
    Int64 start = GetPosition();
    Int64 done = 0;
    const auto* p = static_cast<const Byte*>(buffer);
    while (done < count) {
        Int64 n = Write(p + done, count - done);
        if (n <= 0) break;
        done += n;
    }
    if (done != count) {
        SetPosition(start);
        throw EWriteError("Stream write error");
    }
}

Int64 TStream::CopyFrom(TStream& source, Int64 count) {
    // A count of 0 copies the whole source from its beginning. Any other count copies from the
    // source's current position.
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    if (count < 0) throw EReadError("Stream read error");
    // The buffer is at most 64 KiB. For example, a count of 100000 goes in pieces of 65536 and
    // 34464. A short source raises from ReadBuffer, and the pieces already written stay written.
    std::vector<Byte> buf(static_cast<size_t>(std::min<Int64>(count, 64 * 1024)));
    Int64 left = count;
    while (left > 0) {
        Int64 n = std::min<Int64>(left, static_cast<Int64>(buf.size()));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        left -= n;
    }
    return count;
}

// ---- TMemoryStream ----

Int64 TMemoryStream::Read(void* buffer, Int64 count) {
    return readFromBlock(FData.data(), GetSize(), FPosition, buffer, count);
}

Int64 TMemoryStream::Write(const void* buffer, Int64 count) {
    if (count <= 0) return 0;
    // The check is written as FPosition > max - count so that a huge count cannot overflow the
    // sum.
    if (FPosition > kMaxMemoryStream - count) throw EOutOfMemory("Out of memory");
    const Int64 end = FPosition + count;
    if (static_cast<size_t>(end) > FData.capacity()) {
        // Reserves at least double the capacity, so a run of small writes does not reallocate each
        // time.
        FData.reserve(std::max<size_t>(static_cast<size_t>(end), FData.capacity() * 2));
    }
    const auto* bytes = static_cast<const Byte*>(buffer);
    // For example, with size 4 and position 6, a 3-byte write resizes to 6 (zeros at 4 and 5),
    // then appends, giving size 9.
    if (FPosition >= GetSize()) {
        // Appending (after a gap of zeros when the position is past the end):
        // the bytes are copied in once, the room not cleared before.
        FData.resize(static_cast<size_t>(FPosition));
        FData.insert(FData.end(), bytes, bytes + count);
    } else {
        // For example, with size 10 and position 8, a 5-byte write grows the size to 13 and then
        // copies over bytes 8 to 12.
        if (end > GetSize()) FData.resize(static_cast<size_t>(end));
        std::memcpy(FData.data() + FPosition, bytes, static_cast<size_t>(count));
    }
    FPosition = end;
    return count;
}

Int64 TMemoryStream::Seek(Int64 offset, TSeekOrigin origin) {
    FPosition = seekInMemory(FPosition, GetSize(), offset, origin);
    return FPosition;
}

// Growing fills with zeros. Shrinking below the position pulls the position back to the new end.
void TMemoryStream::SetSize(Int64 newSize) {
    if (newSize < 0 || newSize > kMaxMemoryStream) throw EStreamError("Invalid stream size");
    FData.resize(static_cast<size_t>(newSize));
    if (FPosition > newSize) FPosition = newSize;
}

// Only reserves room: the size is unchanged, and a smaller value does not shrink the room.
void TMemoryStream::SetCapacity(Int64 NewCapacity) {
    if (NewCapacity < 0 || NewCapacity > kMaxMemoryStream) throw EStreamError("Invalid stream size");
    FData.reserve(static_cast<size_t>(NewCapacity));
}

void TMemoryStream::Clear() {
    FData.clear();
    // Gives the memory back as well, not just the contents.
    FData.shrink_to_fit();
    FPosition = 0;
}

// ---- TSharedBytesStream ----

TSharedBytesStream::TSharedBytesStream(std::shared_ptr<const std::vector<Byte>> bytes, std::size_t size)
    : FBytes(std::move(bytes)) {
    // The size is clipped to the shared vector's length, and no vector at all gives an empty
    // stream. The bytes are only ever read.
    FSize = FBytes ? static_cast<Int64>(std::min(size, FBytes->size())) : 0;
}

Int64 TSharedBytesStream::Read(void* buffer, Int64 count) {
    return readFromBlock(FBytes ? FBytes->data() : nullptr, FSize, FPosition, buffer, count);
}

// Returns 0 bytes written, so WriteBuffer fails with EWriteError.
Int64 TSharedBytesStream::Write(const void*, Int64) { return 0; }

Int64 TSharedBytesStream::Seek(Int64 offset, TSeekOrigin origin) {
    FPosition = seekInMemory(FPosition, FSize, offset, origin);
    return FPosition;
}

void TSharedBytesStream::SetSize(Int64) { throw EStreamError("Stream is read-only"); }

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    Int64 size = source.GetSize();
    if (size > kMaxMemoryStream) throw EOutOfMemory("Out of memory");
    // Reads into a fresh vector that is moved in only after ReadBuffer succeeds. A failed load
    // therefore leaves this stream's contents unchanged.
    std::vector<Byte> data(static_cast<size_t>(std::max<Int64>(size, 0)));
    source.ReadBuffer(data.data(), size);
    FData = std::move(data);
    FPosition = 0;
}

// Writes the whole contents, whatever the current position.
void TMemoryStream::SaveToStream(TStream& dest) { dest.WriteBuffer(FData.data(), GetSize()); }

void TMemoryStream::LoadFromFile(const WideString& fileName) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

void TMemoryStream::SaveToFile(const WideString& fileName) {
    WriteFileAtomically(fileName, FData.data(), FData.size());
}

// ---- TStreamWindow ----

TStreamWindow::TStreamWindow(TStream& Source, Int64 Size, std::size_t BlockSize)
    : FSource(Source),
      FStart(Source.GetPosition()),
      FSize(std::max<Int64>(Size, 0)),
      // A small stream gets a block of its own size: each pass of a load
      // makes a window, and zeroing a whole block for a few bytes cost more
      // than reading them.
      FBlock(static_cast<std::size_t>(
          std::clamp<Int64>(FSize, 1, static_cast<Int64>(std::max<std::size_t>(BlockSize, 1))))) {}

// The window starts where the source stood when the window was made. When the position is outside
// the cached block, the source is repositioned each time: a read of at least a block goes straight
// to the caller, and anything smaller refills the block and loops to copy from it. For example,
// with a 4096-byte block, reading 100 bytes at 0 fills the block, and a following read at 100 does
// not touch the source.
Int64 TStreamWindow::Read(void* buffer, Int64 count) {
    if (count <= 0 || FPosition >= FSize) return 0;
    count = std::min(count, FSize - FPosition);
    auto* out = static_cast<Byte*>(buffer);
    Int64 done = 0;
    while (done < count) {
        const Int64 blockEnd = FBlockStart + static_cast<Int64>(FBlockLength);
        if (FPosition < FBlockStart || FPosition >= blockEnd) {
            FSource.SetPosition(FStart + FPosition);
            // A read as large as a block goes straight to the caller.
            if (count - done >= static_cast<Int64>(FBlock.size())) {
                const Int64 n = FSource.Read(out + done, count - done);
                if (n <= 0) break;
                FPosition += n;
                done += n;
                continue;
            }
            const Int64 want = std::min(static_cast<Int64>(FBlock.size()), FSize - FPosition);
            const Int64 n = FSource.Read(FBlock.data(), want);
            // The source ended before the window did, so fewer bytes are returned.
            if (n <= 0) break;
            FBlockStart = FPosition;
            FBlockLength = static_cast<std::size_t>(n);
            continue;
        }
        const Int64 n = std::min(count - done, blockEnd - FPosition);
        std::memcpy(out + done, FBlock.data() + (FPosition - FBlockStart), static_cast<size_t>(n));
        FPosition += n;
        done += n;
    }
    return done;
}

// The window is read-only, so writes report 0 bytes.
Int64 TStreamWindow::Write(const void*, Int64) { return 0; }

Int64 TStreamWindow::Seek(Int64 offset, TSeekOrigin origin) {
    FPosition = seekInMemory(FPosition, FSize, offset, origin);
    return FPosition;
}

void TStreamWindow::SetSize(Int64) { throw EStreamError("Stream is read-only"); }

// ---- TFileStream ----

TFileStream::TFileStream(const WideString& fileName, Word mode) : FFileName(fileName) {
    std::string path = Utf16ToUtf8(fileName);
    // fmCreate creates or truncates the file and opens it for reading and writing, with mode 0644
    // before the umask.
    if (mode == fmCreate) {
        FHandle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (FHandle < 0) {
            throw EFCreateError(u"Cannot create file \"" + fileName + u"\". " +
                                Utf8ToUtf16(std::strerror(errno)));
        }
        return;
    }
    int flags = O_CLOEXEC;
    // The low two bits choose the access mode; other bits, such as the share flags, are not passed
    // to open.
    switch (mode & 0x3) {
        case fmOpenWrite:
            flags |= O_WRONLY;
            break;
        case fmOpenReadWrite:
            flags |= O_RDWR;
            break;
        default:
            flags |= O_RDONLY;
            break;
    }
    FHandle = ::open(path.c_str(), flags);
    if (FHandle >= 0) {
        struct stat st {};
        // Opening a folder read-only can succeed on POSIX, so it is refused here and reported as
        // EISDIR.
        if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(FHandle);
            FHandle = -1;
            errno = EISDIR;
        }
    }
    if (FHandle < 0) {
        throw EFOpenError(u"Cannot open file \"" + fileName + u"\". " + Utf8ToUtf16(std::strerror(errno)));
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

// Retries after a signal. Any other error reads as 0 bytes, which ReadBuffer treats as a short
// read.
Int64 TFileStream::Read(void* buffer, Int64 count) {
    if (count <= 0) return 0;
    for (;;) {
        ssize_t n = ::read(FHandle, buffer, static_cast<size_t>(count));
        if (n >= 0) return n;
        if (errno != EINTR) return 0;
    }
}

// Retries after a signal. Any other error reports 0 bytes, so WriteBuffer raises.
Int64 TFileStream::Write(const void* buffer, Int64 count) {
    if (count <= 0) return 0;
    for (;;) {
        ssize_t n = ::write(FHandle, buffer, static_cast<size_t>(count));
        if (n >= 0) return n;
        if (errno != EINTR) return 0;
    }
}

Int64 TFileStream::Seek(Int64 offset, TSeekOrigin origin) {
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(FHandle, static_cast<off_t>(offset), whence);
    if (pos < 0) throw EStreamError("Invalid stream position");
    return pos;
}

// Growing the file with ftruncate makes the new part read as zeros. A position past the new end is
// pulled back to it.
void TFileStream::SetSize(Int64 newSize) {
    if (newSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0) {
        throw EStreamError("Invalid stream size");
    }
    if (GetPosition() > newSize) SetPosition(newSize);
}

// ---- TStringStream ----

TStringStream::TStringStream(std::string data) : FData(std::move(data)) {}

Int64 TStringStream::Read(void* buffer, Int64 count) {
    return readFromBlock(reinterpret_cast<const Byte*>(FData.data()), GetSize(), FPosition, buffer, count);
}

// There is no separate path for a gap here: resize fills any gap past the old end with '\0' before
// the copy.
Int64 TStringStream::Write(const void* buffer, Int64 count) {
    if (count <= 0) return 0;
    if (FPosition > kMaxMemoryStream - count) throw EOutOfMemory("Out of memory");
    Int64 end = FPosition + count;
    if (end > GetSize()) FData.resize(static_cast<size_t>(end));
    std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
    FPosition = end;
    return count;
}

Int64 TStringStream::Seek(Int64 offset, TSeekOrigin origin) {
    FPosition = seekInMemory(FPosition, GetSize(), offset, origin);
    return FPosition;
}

void TStringStream::SetSize(Int64 newSize) {
    if (newSize < 0 || newSize > kMaxMemoryStream) throw EStreamError("Invalid stream size");
    FData.resize(static_cast<size_t>(newSize));
    if (FPosition > newSize) FPosition = newSize;
}

std::string TStringStream::ReadString(Int64 count) {
    // The count is clipped to what is left, so a position past the end reads as empty. For
    // example, with size 10, position 7 and a count of 5, the result has 3 characters.
    Int64 n = std::clamp<Int64>(count, 0, std::max<Int64>(GetSize() - FPosition, 0));
    // min keeps the std::string constructor's start within the data when the position is past the
    // end.
    std::string s(FData, static_cast<size_t>(std::min(FPosition, GetSize())), static_cast<size_t>(n));
    FPosition += n;
    return s;
}

}  // namespace kiv
