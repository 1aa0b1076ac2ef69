// Sections: compression stream, decompression stream, reading a packed stream,
// whole-stream routines.
#include "persistence/ZStreams.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kiv {

namespace {

// This is the size of the deflate output buffer, the inflate input buffer, the packed reader's
// buffer and the copy chunk in CompressStream.
constexpr std::size_t kChunk = 64 * 1024;

// Deflate's best case: 258 bytes of output per 2 bits, about 1032:1.  Any
// longer output from this many compressed bytes is impossible.
constexpr Int64 kMaxInflateRatio = 1032;

// Uses zlib's own message when it set one, and otherwise the generic text for the return code.
std::string zlibMessage(const z_stream& z, int code, const char* what) {
    std::string text = what;
    text += ": ";
    text += z.msg != nullptr ? z.msg : zError(code);
    return text;
}

}  // namespace

// ---- Compression stream ----

struct TCompressionStream::State {
    TStream& Dest;
    z_stream Z{};
    bool Finished = false;
    // Counts the plain bytes accepted so far; Seek(0, soCurrent) reports this value.
    Int64 TotalIn = 0;
    std::vector<Byte> Out = std::vector<Byte>(kChunk);
    explicit State(TStream& d) : Dest(d) {}

    // Runs deflate until it has taken all input (or finished with Z_FINISH).
    void pump(int flush) {
        for (;;) {
            // Each pass hands deflate a fresh full buffer and writes out whatever it produced.
            Z.next_out = Out.data();
            Z.avail_out = static_cast<uInt>(Out.size());
            const int rc = deflate(&Z, flush);
            if (rc == Z_STREAM_ERROR)
                throw ECompressionError(zlibMessage(Z, rc, "compression error").c_str());
            const std::size_t produced = Out.size() - Z.avail_out;
            if (produced > 0) Dest.WriteBuffer(Out.data(), static_cast<Int64>(produced));
            // Without Z_FINISH, a filled output buffer can mean more output is pending, so the
            // loop stops only once the input is gone and space was left over. With Z_FINISH it
            // runs until deflate reports the end of the stream.
            if (flush == Z_FINISH ? rc == Z_STREAM_END : (Z.avail_in == 0 && Z.avail_out != 0)) return;
        }
    }
};

TCompressionStream::TCompressionStream(TStream& Dest, TCompressionLevel Level)
    : FState(std::make_unique<State>(Dest)) {
    // The level enumerator's value is passed straight to zlib as the compression level.
    const int rc = deflateInit(&FState->Z, static_cast<int>(Level));
    if (rc != Z_OK) throw ECompressionError(zlibMessage(FState->Z, rc, "compression error").c_str());
}

TCompressionStream::~TCompressionStream() {
    try {
        // Finish does nothing if the caller already finished. Errors raised here are lost, so
        // callers that need them call Finish first.
        Finish();
    } catch (const std::exception&) {
        // A destructor cannot report; callers that care call Finish.
    }
    // zlib's state is freed even when Finish threw.
    deflateEnd(&FState->Z);
}

Int64 TCompressionStream::Write(const void* buffer, Int64 count) {
    if (FState->Finished) throw ECompressionError("compression error: stream already finished");
    const Byte* bytes = static_cast<const Byte*>(buffer);
    Int64 left = count;
    while (left > 0) {
        // avail_in is a uInt, so input goes in slices of at most 2^30 bytes.
        const uInt step = static_cast<uInt>(std::min<Int64>(left, 1 << 30));
        FState->Z.next_in = const_cast<Byte*>(bytes);
        FState->Z.avail_in = step;
        FState->pump(Z_NO_FLUSH);
        bytes += step;
        left -= step;
    }
    FState->TotalIn += count;
    return count;
}

Int64 TCompressionStream::Read(void*, Int64) { throw ECompressionError("Invalid stream operation"); }

Int64 TCompressionStream::Seek(Int64 offset, TSeekOrigin origin) {
    if (offset == 0 && origin == soCurrent) return FState->TotalIn;
    throw ECompressionError("Invalid stream operation");
}

void TCompressionStream::Finish() {
    if (FState->Finished) return;
    // The flag is set before pumping, so a throw still leaves the stream finished and the
    // destructor does not retry.
    FState->Finished = true;
    FState->Z.next_in = nullptr;
    FState->Z.avail_in = 0;
    FState->pump(Z_FINISH);
}

// ---- Parallel compression stream ----

namespace {

// This value is shared by every caller. TPackedLengthLimit swaps it in and puts the old value back
// on destruction. The default matches the int32 length prefix that CompressStream writes.
Int64 gPackedLengthLimit = INT32_MAX;

// Deflate's window: the most a match reaches back, so all of the past a
// piece needs to compress as one deflater would.
constexpr std::size_t kWindow = 32 * 1024;

// The two bytes that open a zlib stream of 32 KB windows at Level, as
// deflate writes them: the level's class in the flags, no dictionary, and a
// check making the pair a multiple of 31.
void zlibHeader(int level, Byte out[2]) {
    const unsigned cmf = 0x78;
    // Maps the level to zlib's two-bit level class: 0-1, 2-5, 6, and 7 and up.
    const unsigned levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned flg = levelClass << 6;
    // Worked for level 9: flg = 0xC0, and (0x7800 + 0xC0) % 31 = 5, so 26 is added, giving 0xDA
    // and the header 78 DA. Level 6 gives 78 9C.
    flg += 31 - ((cmf << 8) + flg) % 31;
    out[0] = static_cast<Byte>(cmf);
    out[1] = static_cast<Byte>(flg);
}

[[noreturn]] void refuseTooLarge(Int64 limit) {
    throw ECompressionError(("compression error: stream too large (more than the " + std::to_string(limit) +
                             " bytes a compressed stream holds)")
                                .c_str());
}

}  // namespace

Int64 PackedLengthLimit() { return gPackedLengthLimit; }

TPackedLengthLimit::TPackedLengthLimit(Int64 Limit) : FSaved(gPackedLengthLimit) {
    gPackedLengthLimit = Limit;
}

TPackedLengthLimit::~TPackedLengthLimit() { gPackedLengthLimit = FSaved; }

struct TParallelCompressionStream::State {
    struct Piece {
        std::vector<Byte> Plain;
        std::vector<Byte> Dictionary;  // the 32 KB before Plain
        bool Last = false;
        // Set by the deflater that took the piece.
        std::vector<Byte> Packed;
        // 1 is the Adler-32 of no bytes, which is the identity for adler32_combine.
        uLong Adler = 1;
        // Kept after Plain is freed, because combining checksums needs each piece's length.
        uLong PlainSize = 0;
        std::exception_ptr Error;
        bool Done = false;
    };

    TStream& Dest;
    const int Level;
    const Int64 MaxSize;
    // At least kWindow, so every full piece can supply a whole dictionary for the next one; at
    // most 2^30, so a piece fits zlib's uInt counts.
    const std::size_t PieceSize;
    // hardware_concurrency may answer 0, so there is always at least one worker.
    const std::size_t MaxWorkers;

    std::mutex Lock;
    std::condition_variable Changed;
    // Both queues hold the same pieces. Workers take from Waiting in any order, while the writer
    // writes from InOrder in submission order.
    std::deque<std::shared_ptr<Piece>> Waiting;  // not taken by a deflater yet
    std::deque<std::shared_ptr<Piece>> InOrder;  // not written to Dest yet
    bool Stopping = false;
    std::vector<std::thread> Workers;

    // The writer's side.
    std::vector<Byte> Current;
    std::vector<Byte> NextDictionary;
    Int64 Total = 0;
    uLong Adler = 1;
    // Records whether the zlib header has been written to Dest.
    bool Started = false;
    bool Finished = false;

    State(TStream& dest, int level, Int64 maxSize, std::size_t pieceSize)
        : Dest(dest),
          Level(level),
          MaxSize(maxSize),
          PieceSize(std::clamp<std::size_t>(pieceSize, kWindow, std::size_t{1} << 30)),
          MaxWorkers(std::max(1u, std::thread::hardware_concurrency())) {
        Current.reserve(PieceSize);
    }

    static void deflatePiece(int level, Piece& piece) {
        z_stream z{};
        // A raw deflate stream: the one zlib header and trailer are written
        // around all the pieces.
        int rc = deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        if (rc != Z_OK) throw ECompressionError(zlibMessage(z, rc, "compression error").c_str());
        // Ends the deflater on every exit from the function, including the throws below.
        struct End {
            z_stream& z;
            ~End() { deflateEnd(&z); }
        } end{z};
        // Priming with the previous piece's last 32 KB lets matches reach across the piece
        // boundary, as a single deflater would.
        if (!piece.Dictionary.empty())
            deflateSetDictionary(&z, piece.Dictionary.data(), static_cast<uInt>(piece.Dictionary.size()));
        piece.PlainSize = static_cast<uLong>(piece.Plain.size());
        // Each piece's checksum is computed here on its worker thread; drain merges the checksums
        // in order.
        piece.Adler = adler32(1, piece.Plain.data(), static_cast<uInt>(piece.Plain.size()));
        // deflateBound plus 64 bytes of slack; the loop below doubles the buffer if it still
        // fills.
        piece.Packed.resize(deflateBound(&z, piece.PlainSize) + 64);
        z.next_in = piece.Plain.data();
        z.avail_in = static_cast<uInt>(piece.Plain.size());
        // A non-last piece ends with a sync flush, which byte-aligns its output without ending the
        // stream, so the pieces concatenate into one deflate stream. Only the last piece ends the
        // stream, with Z_FINISH.
        const int flush = piece.Last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            if (z.total_out == piece.Packed.size()) piece.Packed.resize(piece.Packed.size() * 2);
            z.next_out = piece.Packed.data() + z.total_out;
            z.avail_out = static_cast<uInt>(piece.Packed.size() - z.total_out);
            rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR)
                throw ECompressionError(zlibMessage(z, rc, "compression error").c_str());
            // The same stopping rule as pump: the last piece runs until the stream ends, and the
            // others until the input is gone with output space to spare.
            if (piece.Last ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) break;
        }
        piece.Packed.resize(z.total_out);
        // The input and dictionary are freed now, because the piece may wait in InOrder long after
        // it is deflated.
        std::vector<Byte>().swap(piece.Plain);
        std::vector<Byte>().swap(piece.Dictionary);
    }

    void work() {
        for (;;) {
            std::shared_ptr<Piece> piece;
            {
                std::unique_lock<std::mutex> hold(Lock);
                // A worker takes any queued piece even while stopping. Because stop clears
                // Waiting, a stopping worker exits after its current piece.
                Changed.wait(hold, [&] { return !Waiting.empty() || Stopping; });
                if (Waiting.empty()) return;
                piece = std::move(Waiting.front());
                Waiting.pop_front();
            }
            try {
                deflatePiece(Level, *piece);
            } catch (...) {
                // The error is carried to the writer thread, which rethrows it in drain.
                piece->Error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> hold(Lock);
                // Done is set under the lock so that drain's wait predicate sees it; notify_all
                // then wakes both drain and idle workers.
                piece->Done = true;
            }
            Changed.notify_all();
        }
    }

    void start() {
        if (Started) return;
        Started = true;
        // The header is written once, before any piece's bytes. Finish also calls start, so an
        // empty stream still gets a header.
        Byte head[2];
        zlibHeader(Level, head);
        Dest.WriteBuffer(head, 2);
    }

    // Queues what the writer gathered as the next piece; its last 32 KB
    // prime the piece after it.
    void submit(bool last) {
        auto piece = std::make_shared<Piece>();
        piece->Last = last;
        piece->Plain = std::move(Current);
        piece->Dictionary = std::move(NextDictionary);
        // The moved-from vectors are reset to a known empty state before reuse.
        Current = std::vector<Byte>();
        NextDictionary = std::vector<Byte>();
        if (!last) {
            Current.reserve(PieceSize);
            // A non-last piece is exactly PieceSize, which is at least kWindow, so its last 32 KB
            // always exist.
            NextDictionary.assign(piece->Plain.end() - static_cast<std::ptrdiff_t>(kWindow),
                                  piece->Plain.end());
        }
        {
            std::lock_guard<std::mutex> hold(Lock);
            Waiting.push_back(piece);
            InOrder.push_back(piece);
            // Workers start lazily, one per submitted piece, until MaxWorkers is reached; on 4
            // hardware threads, the first 4 pieces each start one.
            if (Workers.size() < MaxWorkers) Workers.emplace_back([this] { work(); });
        }
        Changed.notify_all();
    }

    // Writes the pieces deflated so far that are next in order; with Wait,
    // waits for all of them.
    void drain(bool wait) {
        for (;;) {
            std::shared_ptr<Piece> piece;
            {
                std::unique_lock<std::mutex> hold(Lock);
                // With wait set, this blocks until the front piece is done or the queue is empty.
                if (wait) Changed.wait(hold, [&] { return InOrder.empty() || InOrder.front()->Done; });
                // Pieces are written strictly in order, so a done piece behind an unfinished one
                // waits.
                if (InOrder.empty() || !InOrder.front()->Done) return;
                piece = std::move(InOrder.front());
                InOrder.pop_front();
            }
            // A piece's failure surfaces on the writer's thread, before any later piece is
            // written.
            if (piece->Error != nullptr) std::rethrow_exception(piece->Error);
            if (!piece->Packed.empty())
                Dest.WriteBuffer(piece->Packed.data(), static_cast<Int64>(piece->Packed.size()));
            // adler32_combine joins the running checksum with the piece's checksum, given the
            // piece's plain length.
            Adler = adler32_combine(Adler, piece->Adler, static_cast<z_off_t>(piece->PlainSize));
        }
    }

    void stop() {
        {
            std::lock_guard<std::mutex> hold(Lock);
            Stopping = true;
            // Queued pieces are dropped; only pieces already taken run to completion before the
            // joins return.
            Waiting.clear();
        }
        Changed.notify_all();
        for (std::thread& worker : Workers) worker.join();
        Workers.clear();
    }
};

TParallelCompressionStream::TParallelCompressionStream(TStream& Dest, TCompressionLevel Level, Int64 MaxSize,
                                                       std::size_t PieceSize)
    : FState(std::make_unique<State>(Dest, static_cast<int>(Level), MaxSize, PieceSize)) {}

// The destructor only stops the workers; the trailer and any unsubmitted data are written by
// Finish alone.
TParallelCompressionStream::~TParallelCompressionStream() { FState->stop(); }

Int64 TParallelCompressionStream::Write(const void* buffer, Int64 count) {
    State& s = *FState;
    if (s.Finished) throw ECompressionError("compression error: stream already finished");
    if (count <= 0) return 0;
    // Written as a subtraction so that Total + count cannot overflow. The check runs before any
    // byte is taken, so a refused write leaves nothing queued.
    if (count > s.MaxSize - s.Total) refuseTooLarge(s.MaxSize);
    s.start();
    const Byte* bytes = static_cast<const Byte*>(buffer);
    Int64 left = count;
    while (left > 0) {
        // Example: with PieceSize 1 MiB, a 2.5 MiB write submits two pieces and leaves 0.5 MiB in
        // Current for the next write or for Finish.
        const std::size_t room = s.PieceSize - s.Current.size();
        const auto step = static_cast<std::size_t>(std::min<Int64>(left, static_cast<Int64>(room)));
        s.Current.insert(s.Current.end(), bytes, bytes + step);
        bytes += step;
        left -= static_cast<Int64>(step);
        if (s.Current.size() == s.PieceSize) {
            s.submit(false);
            // Writes whatever pieces are already done without blocking, so finished output does
            // not pile up.
            s.drain(false);
        }
    }
    s.Total += count;
    return count;
}

Int64 TParallelCompressionStream::Read(void*, Int64) { throw ECompressionError("Invalid stream operation"); }

Int64 TParallelCompressionStream::Seek(Int64 offset, TSeekOrigin origin) {
    if (offset == 0 && origin == soCurrent) return FState->Total;
    throw ECompressionError("Invalid stream operation");
}

void TParallelCompressionStream::Finish() {
    State& s = *FState;
    if (s.Finished) return;
    s.Finished = true;
    s.start();
    // Submitted even when Current is empty, so the last piece always carries the final deflate
    // block.
    s.submit(true);
    s.drain(true);
    // After the full drain every worker is idle, and joining them here ends the threads before the
    // trailer is written.
    s.stop();
    // The Adler-32 trailer is big-endian, as the zlib format requires.
    const Byte tail[4] = {static_cast<Byte>(s.Adler >> 24), static_cast<Byte>(s.Adler >> 16),
                          static_cast<Byte>(s.Adler >> 8), static_cast<Byte>(s.Adler)};
    s.Dest.WriteBuffer(tail, 4);
}

// ---- Decompression stream ----

struct TDecompressionStream::State {
    TStream& Source;
    z_stream Z{};
    bool Ended = false;
    Int64 TotalOut = 0;
    std::vector<Byte> In = std::vector<Byte>(kChunk);
    explicit State(TStream& s) : Source(s) {}
};

TDecompressionStream::TDecompressionStream(TStream& Source) : FState(std::make_unique<State>(Source)) {
    // inflateInit expects a zlib header, like the one both compression streams write.
    const int rc = inflateInit(&FState->Z);
    if (rc != Z_OK) throw EDecompressionError(zlibMessage(FState->Z, rc, "decompression error").c_str());
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&FState->Z); }

Int64 TDecompressionStream::Read(void* buffer, Int64 count) {
    State& s = *FState;
    Byte* out = static_cast<Byte*>(buffer);
    Int64 done = 0;
    while (done < count && !s.Ended) {
        if (s.Z.avail_in == 0) {
            const Int64 got = s.Source.Read(s.In.data(), static_cast<Int64>(s.In.size()));
            // The source ran out before the stream's end marker.
            if (got <= 0) throw EDecompressionError("decompression error: unexpected end of data");
            s.Z.next_in = s.In.data();
            s.Z.avail_in = static_cast<uInt>(got);
        }
        // avail_out is a uInt, so each inflate call produces at most 2^30 bytes.
        const uInt step = static_cast<uInt>(std::min<Int64>(count - done, 1 << 30));
        s.Z.next_out = out + done;
        s.Z.avail_out = step;
        const int rc = inflate(&s.Z, Z_NO_FLUSH);
        done += step - s.Z.avail_out;
        if (rc == Z_STREAM_END) {
            s.Ended = true;
            // Give back what was read beyond the zlib stream.
            if (s.Z.avail_in > 0) s.Source.Seek(-static_cast<Int64>(s.Z.avail_in), soCurrent);
            s.Z.avail_in = 0;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            throw EDecompressionError(zlibMessage(s.Z, rc, "decompression error").c_str());
        }
    }
    s.TotalOut += done;
    return done;
}

Int64 TDecompressionStream::Write(const void*, Int64) {
    throw EDecompressionError("Invalid stream operation");
}

Int64 TDecompressionStream::Seek(Int64 offset, TSeekOrigin origin) {
    if (offset == 0 && origin == soCurrent) return FState->TotalOut;
    throw EDecompressionError("Invalid stream operation");
}

// True only once inflate has reported the stream's end.
bool TDecompressionStream::AtEnd() const { return FState->Ended; }

// ---- Reading a packed stream ----

namespace {

// The plain length at Source's position, checked against the data after it.
Int64 packedLength(TStream& Source) {
    const auto n = Source.ReadValue<std::int32_t>();
    // A length beyond the remaining bytes times kMaxInflateRatio cannot be real: with 100 bytes
    // left, at most 103200 is accepted.
    if (n < 0 || static_cast<Int64>(n) > Source.Remaining() * kMaxInflateRatio)
        throw EDecompressionError("decompression error: invalid length");
    return n;
}

}  // namespace

// packedLength consumes the length prefix, so the inflater begins at the zlib data after it.
TPackedStreamReader::TPackedStreamReader(TStream& Source)
    : FSize(packedLength(Source)), FInflater(Source), FBuffer(kChunk) {}

TPackedStreamReader::~TPackedStreamReader() = default;

void TPackedStreamReader::refill() {
    // refill is called only when the buffer is empty, so this equals FPosition.
    const Int64 inflated = FPosition + static_cast<Int64>(FEnd - FAt);
    // Never inflates past FSize: with FSize 100000 and 65536 bytes delivered, the step is 34464.
    const auto step = static_cast<std::size_t>(std::min<Int64>(static_cast<Int64>(kChunk), FSize - inflated));
    const Int64 got = FInflater.Read(FBuffer.data(), static_cast<Int64>(step));
    // Getting fewer bytes than the length promised means the stored length and the data disagree.
    if (got != static_cast<Int64>(step))
        throw EDecompressionError("decompression error: length does not match the data");
    FAt = 0;
    FEnd = step;
}

Int64 TPackedStreamReader::Read(void* buffer, Int64 count) {
    auto* out = static_cast<Byte*>(buffer);
    Int64 done = 0;
    // Reads stop at the declared length, and a short count is returned rather than an error.
    count = std::min(count, FSize - FPosition);
    while (done < count) {
        if (FAt == FEnd) refill();
        const auto n =
            static_cast<std::size_t>(std::min<Int64>(count - done, static_cast<Int64>(FEnd - FAt)));
        // A null buffer only advances the position, which is how Seek and CheckEnd use it.
        if (out != nullptr) std::memcpy(out + done, FBuffer.data() + FAt, n);
        FAt += n;
        FPosition += static_cast<Int64>(n);
        done += static_cast<Int64>(n);
    }
    return done;
}

Int64 TPackedStreamReader::Write(const void*, Int64) {
    throw EDecompressionError("Invalid stream operation");
}

Int64 TPackedStreamReader::Seek(Int64 offset, TSeekOrigin origin) {
    const Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
    const Int64 target = base + offset;
    // Only forward moves are possible, because inflated bytes are not kept.
    if (target < FPosition) throw EReadError("Stream read error");
    // Passing bytes inflates them; a target beyond the end stops there.
    Read(nullptr, target - FPosition);
    return FPosition;
}

void TPackedStreamReader::CheckEnd() {
    Read(nullptr, FSize - FPosition);
    Byte probe;
    // Past the declared length, the inflater must yield nothing more and must have seen the
    // stream's end; data that is longer or unterminated raises.
    if (FInflater.Read(&probe, 1) != 0 || !FInflater.AtEnd())
        throw EDecompressionError("decompression error: length does not match the data");
}

// ---- Whole-stream routines ----

void CompressStream(TStream& Stream) {
    // The packed form is an int32 plain length followed by a zlib stream of the bytes.
    const Int64 n = Stream.GetSize();
    if (n > PackedLengthLimit()) refuseTooLarge(PackedLengthLimit());
    TMemoryStream packed;
    const std::int32_t length = static_cast<std::int32_t>(n);
    packed.WriteValue(length);
    {
        TCompressionStream z(packed, TCompressionLevel::clMax);
        // The whole stream is packed, whatever its position was.
        Stream.SetPosition(0);
        std::vector<Byte> chunk(kChunk);
        for (Int64 got; (got = Stream.Read(chunk.data(), static_cast<Int64>(chunk.size()))) > 0;)
            z.WriteBuffer(chunk.data(), got);
        // Finished inside the scope so that errors reach the caller instead of being swallowed by
        // the destructor.
        z.Finish();
    }
    // The stream's contents are replaced by the packed form, and the stream is left at position 0.
    Stream.SetSize(0);
    Stream.SetPosition(0);
    Stream.WriteBuffer(packed.Memory(), packed.GetSize());
    Stream.SetPosition(0);
}

void DecompressStream(TStream& Stream) {
    // Reading starts at the length prefix at position 0.
    Stream.SetPosition(0);
    // The output grows chunk by chunk as the data gives it, never to more
    // than N, so a lying N costs nothing up front.
    std::vector<Byte> plain;
    {
        TPackedStreamReader z(Stream);
        while (z.Remaining() > 0) {
            const std::size_t have = plain.size();
            // The buffer grows by at most 256 KB per step, capped by what the declared length
            // still leaves.
            const Int64 step = std::min<Int64>(static_cast<Int64>(kChunk) * 4, z.Remaining());
            plain.resize(have + static_cast<std::size_t>(step));
            z.ReadBuffer(plain.data() + have, step);
        }
        // Rejects data that runs past the declared length or lacks the stream's end.
        z.CheckEnd();
    }
    Stream.SetSize(0);
    Stream.SetPosition(0);
    // The write is skipped for an empty result, which leaves the stream empty.
    if (!plain.empty()) Stream.WriteBuffer(plain.data(), static_cast<Int64>(plain.size()));
    Stream.SetPosition(0);
}

}  // namespace kiv
