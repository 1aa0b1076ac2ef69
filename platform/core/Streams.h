// Byte streams: the abstract TStream with its checked buffer calls, the
// growable TMemoryStream, TFileStream on POSIX files and TStringStream.
// ReadBuffer/WriteBuffer either move the whole count or raise; on a short
// read or write the position is put back where the call found it.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

namespace kiv {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };
using enum TSeekOrigin;

// File open modes (the values are the framework's).
constexpr Word fmCreate = 0xFFFF;
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;

class TStream : public TObject {
public:
    // Reads up to count bytes; answers how many were read (0 at the end).
    virtual Int64 Read(void* buffer, Int64 count) = 0;
    // Writes up to count bytes; answers how many were written.
    virtual Int64 Write(const void* buffer, Int64 count) = 0;
    // Moves the position; answers the new position.  Seeking before the
    // start raises EStreamError; seeking past the end is allowed.
    virtual Int64 Seek(Int64 offset, TSeekOrigin origin) = 0;

    virtual Int64 GetSize();
    virtual void SetSize(Int64 newSize);
    Int64 GetPosition() { return Seek(0, soCurrent); }
    void SetPosition(Int64 pos) { Seek(pos, soBeginning); }
    Int64 Remaining() { return GetSize() - GetPosition(); }

    // Raises EReadError "Stream read error" unless all count bytes are read.
    void ReadBuffer(void* buffer, Int64 count);
    // Raises EWriteError "Stream write error" unless all count bytes are written.
    void WriteBuffer(const void* buffer, Int64 count);
    // Copies count bytes from source (count 0: the whole source from its
    // start); answers the number copied.
    Int64 CopyFrom(TStream& source, Int64 count);

    // Little-endian fixed-size values, as the package's records store them.
    template <class T>
    T ReadValue() {
        T v{};
        ReadBuffer(&v, sizeof v);
        return v;
    }
    template <class T>
    void WriteValue(const T& v) {
        WriteBuffer(&v, sizeof v);
    }
};

// A stream over a growable block of memory.  Writes at the end append
// without clearing the room first; the block grows geometrically.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 GetSize() override { return static_cast<Int64>(FData.size()); }
    void SetSize(Int64 newSize) override;

    void Clear();
    // Reserves room for NewCapacity bytes, so that writing up to that size
    // neither moves the content nor allocates again; never shrinks.  A writer
    // that knows its total size sets it first.
    void SetCapacity(Int64 NewCapacity);
    // Copies the next count bytes and moves past them; false, reading
    // nothing, when fewer remain.  Readers of small fixed fields use it
    // without a virtual call per field.
    bool TakeBytes(void* buffer, std::size_t count) {
        const auto size = static_cast<Int64>(FData.size());
        if (FPosition > size || static_cast<std::size_t>(size - FPosition) < count) return false;
        if (count > 0) std::memcpy(buffer, FData.data() + FPosition, count);
        FPosition += static_cast<Int64>(count);
        return true;
    }
    Byte* Memory() { return FData.data(); }
    const Byte* Memory() const { return FData.data(); }
    const std::vector<Byte>& Bytes() const { return FData; }

    void LoadFromStream(TStream& source);  // replaces the content, position 0
    void SaveToStream(TStream& dest);      // writes the whole content
    void LoadFromFile(const WideString& fileName);
    void SaveToFile(const WideString& fileName);

private:
    std::vector<Byte> FData;
    Int64 FPosition = 0;
};

// A stream that reads the first Size bytes of a block it shares with others
// (clipboard data, for one), so that a large block is read where it lies
// instead of being copied into a stream of its own.  It never writes: Write
// answers 0 and SetSize raises EStreamError.
class TSharedBytesStream : public TStream {
public:
    TSharedBytesStream(std::shared_ptr<const std::vector<Byte>> bytes, std::size_t size);
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 GetSize() override { return FSize; }
    void SetSize(Int64 newSize) override;

private:
    std::shared_ptr<const std::vector<Byte>> FBytes;
    Int64 FSize = 0;
    Int64 FPosition = 0;
};

// A read-only window on another stream: the Size bytes that follow the
// source's position when the window is made, read a block at a time into a
// buffer of its own, so that a large stream (a file) is read through, as
// often as needed, without being held in memory whole.  Seeks go anywhere, as
// in a memory stream; Write answers 0 and SetSize raises EStreamError.  The
// source (not owned) is positioned by the window as it reads.
class TStreamWindow : public TStream {
public:
    TStreamWindow(TStream& Source, Int64 Size, std::size_t BlockSize = std::size_t{1} << 20);
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 GetSize() override { return FSize; }
    void SetSize(Int64 newSize) override;

private:
    TStream& FSource;
    Int64 FStart;
    Int64 FSize;
    Int64 FPosition = 0;
    std::vector<Byte> FBlock;
    Int64 FBlockStart = 0;  // the window position of FBlock's first byte
    std::size_t FBlockLength = 0;
};

// A stream on a file.  fmCreate creates or truncates; the other modes open an
// existing file.  Failures raise EFCreateError/EFOpenError naming the file.
class TFileStream : public TStream {
public:
    TFileStream(const WideString& fileName, Word mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    void SetSize(Int64 newSize) override;
    const WideString& FileName() const { return FFileName; }

private:
    WideString FFileName;
    int FHandle = -1;
};

// A memory stream whose content is seen as a byte string.
class TStringStream : public TStream {
public:
    explicit TStringStream(std::string data = {});
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 GetSize() override { return static_cast<Int64>(FData.size()); }
    void SetSize(Int64 newSize) override;
    const std::string& DataString() const { return FData; }
    // Reads count bytes (or up to the end) from the position as a string.
    std::string ReadString(Int64 count);
    void WriteString(const std::string& s) { WriteBuffer(s.data(), static_cast<Int64>(s.size())); }

private:
    std::string FData;
    Int64 FPosition = 0;
};

}  // namespace kiv
