// The package's zlib streams and the two whole-stream routines of grid files.
//
// TCompressionStream deflates what is written to it into a destination
// stream; TDecompressionStream inflates a source stream as it is read.  Both
// speak zlib's RFC 1950 format; TParallelCompressionStream writes the same
// format from deflaters on several threads.  CompressStream replaces a stream's content
// by int32 N (the plain length) and one level-9 zlib stream of the N bytes;
// DecompressStream does the reverse and refuses any N the data cannot hold.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace kiv {

class ECompressionError : public Exception {
public:
    using Exception::Exception;
};
class EDecompressionError : public Exception {
public:
    using Exception::Exception;
};

// zlib levels: none, fastest, default, best.
enum class TCompressionLevel { clNone = 0, clFastest = 1, clDefault = 6, clMax = 9 };

class TCompressionStream : public TStream {
public:
    // Writes the compressed bytes at Dest's position; Dest is not owned.
    explicit TCompressionStream(TStream& Dest, TCompressionLevel Level = TCompressionLevel::clMax);
    // Finishes the zlib stream when Finish has not run (errors are lost then;
    // call Finish to see them).
    ~TCompressionStream() override;
    TCompressionStream(const TCompressionStream&) = delete;
    TCompressionStream& operator=(const TCompressionStream&) = delete;

    Int64 Write(const void* buffer, Int64 count) override;
    // Reading is not possible: raises ECompressionError.
    Int64 Read(void* buffer, Int64 count) override;
    // Only the position query (0 from the current position) is allowed.
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    // Flushes the last block and ends the zlib stream; later writes raise.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> FState;
};

// The most plain bytes a packed stream holds: the largest value of its int32
// length field.  A test lowers it for the life of a TPackedLengthLimit, so
// that the refusal of more is reached with little data.
Int64 PackedLengthLimit();
class TPackedLengthLimit {
public:
    explicit TPackedLengthLimit(Int64 Limit);
    ~TPackedLengthLimit();
    TPackedLengthLimit(const TPackedLengthLimit&) = delete;
    TPackedLengthLimit& operator=(const TPackedLengthLimit&) = delete;

private:
    Int64 FSaved;
};

// A compression stream that deflates on several threads while the writer
// goes on.  What is written is cut into pieces of PieceSize bytes (at least
// 32 KB); each piece is deflated on its own, primed with the 32 KB before
// it so that it finds the matches one deflater would, and ended on a byte
// boundary by a sync flush (the last one ends the stream).  Written in
// order between the zlib header and the Adler-32 of all the data, the
// pieces form one zlib stream of everything written, which any inflater
// reads.  Writes never wait for the deflaters, so that a writer passing
// MaxSize plain bytes is refused at once (ECompressionError, "stream too
// large"); the pieces still waiting are then dropped.  Dest (not owned) is
// written on the writer's thread only, as the pieces complete in order;
// Finish waits for the rest and raises what a deflater raised.
class TParallelCompressionStream : public TStream {
public:
    static constexpr std::size_t kDefaultPieceSize = 1 << 20;
    TParallelCompressionStream(TStream& Dest, TCompressionLevel Level, Int64 MaxSize = INT64_MAX,
                               std::size_t PieceSize = kDefaultPieceSize);
    // Drops what is not deflated yet and joins the deflaters when Finish has
    // not run (the output is then incomplete).
    ~TParallelCompressionStream() override;
    TParallelCompressionStream(const TParallelCompressionStream&) = delete;
    TParallelCompressionStream& operator=(const TParallelCompressionStream&) = delete;

    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Read(void* buffer, Int64 count) override;
    // Only the position query (plain bytes written so far) is allowed.
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    void Finish();

private:
    struct State;
    std::unique_ptr<State> FState;
};

class TDecompressionStream : public TStream {
public:
    // Reads compressed bytes from Source's position on; Source is not owned.
    explicit TDecompressionStream(TStream& Source);
    ~TDecompressionStream() override;
    TDecompressionStream(const TDecompressionStream&) = delete;
    TDecompressionStream& operator=(const TDecompressionStream&) = delete;

    // Answers fewer bytes than asked only at the end of the zlib stream;
    // corrupt or cut data raises EDecompressionError.
    Int64 Read(void* buffer, Int64 count) override;
    // Writing is not possible: raises EDecompressionError.
    Int64 Write(const void* buffer, Int64 count) override;
    // Only the position query is allowed.
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    // True once the zlib stream's end has been read.
    bool AtEnd() const;

private:
    struct State;
    std::unique_ptr<State> FState;
};

// The N plain bytes of a packed stream (int32 N, then a zlib stream of them),
// read front to back as they are inflated, never held whole: a reader that
// goes over a large stream twice inflates it twice instead of keeping it
// expanded in memory.  Its size is N; it seeks forwards only (inflating and
// dropping what it passes).  An N the data could not expand to is refused on
// opening; data that give fewer than N bytes raise as the reading reaches
// their end; CheckEnd refuses a zlib stream that gives more than N or does
// not end.  Every refusal is an EDecompressionError.
class TPackedStreamReader : public TStream {
public:
    // Reads from Source's position on; Source is not owned.  A Source of
    // fewer than 4 bytes raises the read error.
    explicit TPackedStreamReader(TStream& Source);
    ~TPackedStreamReader() override;
    TPackedStreamReader(const TPackedStreamReader&) = delete;
    TPackedStreamReader& operator=(const TPackedStreamReader&) = delete;

    Int64 Read(void* buffer, Int64 count) override;
    // Writing is not possible: raises EDecompressionError.
    Int64 Write(const void* buffer, Int64 count) override;
    // Any seek to the position or past it; backwards raises EReadError.
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 GetSize() override { return FSize; }
    // Passes the rest of the N bytes and checks that the zlib stream ends
    // right after them.
    void CheckEnd();

private:
    // Inflates the next piece of the N bytes into the buffer.
    void refill();

    Int64 FSize;  // read before the inflater starts on the data after it
    TDecompressionStream FInflater;
    Int64 FPosition = 0;
    std::vector<Byte> FBuffer;
    std::size_t FAt = 0;
    std::size_t FEnd = 0;
};

// Replaces Stream's whole content by int32 N and the level-9 zlib stream of
// its N bytes; Stream ends at position 0.  More than PackedLengthLimit bytes
// are refused (ECompressionError) with Stream unchanged.
void CompressStream(TStream& Stream);
// Replaces Stream's whole content (int32 N, then a zlib stream) by the N
// plain bytes, position 0.  Refuses (EDecompressionError) an N the data could
// not expand to, a zlib stream that gives more or fewer than N bytes or does
// not end; a stream shorter than 4 bytes raises the read error.  On a refusal
// Stream is unchanged.
void DecompressStream(TStream& Stream);

}  // namespace kiv
