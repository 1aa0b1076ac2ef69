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
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kiv {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Deflate's best case: 258 bytes of output per 2 bits, about 1032:1.  Any
// longer output from this many compressed bytes is impossible.
constexpr Int64 kMaxInflateRatio = 1032;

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
    Int64 TotalIn = 0;
    std::vector<Byte> Out = std::vector<Byte>(kChunk);
    explicit State(TStream& d) : Dest(d) {}

    // Runs deflate until it has taken all input (or finished with Z_FINISH).
    void pump(int flush) {
        for (;;) {
            Z.next_out = Out.data();
            Z.avail_out = static_cast<uInt>(Out.size());
            const int rc = deflate(&Z, flush);
            if (rc == Z_STREAM_ERROR)
                throw ECompressionError(zlibMessage(Z, rc, "compression error").c_str());
            const std::size_t produced = Out.size() - Z.avail_out;
            if (produced > 0) Dest.WriteBuffer(Out.data(), static_cast<Int64>(produced));
            if (flush == Z_FINISH ? rc == Z_STREAM_END : (Z.avail_in == 0 && Z.avail_out != 0)) return;
        }
    }
};

TCompressionStream::TCompressionStream(TStream& Dest, TCompressionLevel Level)
    : FState(std::make_unique<State>(Dest)) {
    const int rc = deflateInit(&FState->Z, static_cast<int>(Level));
    if (rc != Z_OK) throw ECompressionError(zlibMessage(FState->Z, rc, "compression error").c_str());
}

TCompressionStream::~TCompressionStream() {
    try {
        Finish();
    } catch (const std::exception&) {
        // A destructor cannot report; callers that care call Finish.
    }
    deflateEnd(&FState->Z);
}

Int64 TCompressionStream::Write(const void* buffer, Int64 count) {
    if (FState->Finished) throw ECompressionError("compression error: stream already finished");
    const Byte* bytes = static_cast<const Byte*>(buffer);
    Int64 left = count;
    while (left > 0) {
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
    FState->Finished = true;
    FState->Z.next_in = nullptr;
    FState->Z.avail_in = 0;
    FState->pump(Z_FINISH);
}

// ---- Background compression stream ----

struct TBackgroundCompressionStream::State {
    static constexpr std::size_t kChunkBytes = 1 << 20;
    static constexpr std::size_t kMaxQueued = 4;
    TCompressionStream Z;
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<std::vector<Byte>> Queue;
    std::vector<Byte> Current;
    std::exception_ptr Error;
    bool Closing = false;
    bool Finished = false;
    Int64 Total = 0;
    std::thread Worker;

    State(TStream& dest, TCompressionLevel level) : Z(dest, level) { Current.reserve(kChunkBytes); }

    void run() {
        for (;;) {
            std::vector<Byte> chunk;
            {
                std::unique_lock<std::mutex> hold(Lock);
                Changed.wait(hold, [&] { return !Queue.empty() || Closing; });
                if (Queue.empty()) return;
                chunk = std::move(Queue.front());
                Queue.pop_front();
            }
            Changed.notify_all();
            try {
                Z.WriteBuffer(chunk.data(), static_cast<Int64>(chunk.size()));
            } catch (...) {
                std::lock_guard<std::mutex> hold(Lock);
                Error = std::current_exception();
                Queue.clear();
                Closing = true;
                Changed.notify_all();
                return;
            }
        }
    }

    void push() {
        if (Current.empty()) return;
        std::unique_lock<std::mutex> hold(Lock);
        Changed.wait(hold, [&] { return Queue.size() < kMaxQueued || Error != nullptr; });
        if (Error != nullptr) std::rethrow_exception(Error);
        Queue.push_back(std::move(Current));
        hold.unlock();
        Changed.notify_all();
        Current = std::vector<Byte>();
        Current.reserve(kChunkBytes);
    }

    void stop() {
        {
            std::lock_guard<std::mutex> hold(Lock);
            Closing = true;
        }
        Changed.notify_all();
        if (Worker.joinable()) Worker.join();
    }
};

TBackgroundCompressionStream::TBackgroundCompressionStream(TStream& Dest, TCompressionLevel Level)
    : FState(std::make_unique<State>(Dest, Level)) {
    FState->Worker = std::thread([state = FState.get()] { state->run(); });
}

TBackgroundCompressionStream::~TBackgroundCompressionStream() { FState->stop(); }

Int64 TBackgroundCompressionStream::Write(const void* buffer, Int64 count) {
    State& s = *FState;
    if (s.Finished) throw ECompressionError("compression error: stream already finished");
    const Byte* bytes = static_cast<const Byte*>(buffer);
    Int64 left = count;
    while (left > 0) {
        const std::size_t room = State::kChunkBytes - s.Current.size();
        const std::size_t step = static_cast<std::size_t>(std::min<Int64>(left, static_cast<Int64>(room)));
        s.Current.insert(s.Current.end(), bytes, bytes + step);
        bytes += step;
        left -= static_cast<Int64>(step);
        if (s.Current.size() == State::kChunkBytes) s.push();
    }
    s.Total += count;
    return count;
}

Int64 TBackgroundCompressionStream::Read(void*, Int64) {
    throw ECompressionError("Invalid stream operation");
}

Int64 TBackgroundCompressionStream::Seek(Int64 offset, TSeekOrigin origin) {
    if (offset == 0 && origin == soCurrent) return FState->Total;
    throw ECompressionError("Invalid stream operation");
}

void TBackgroundCompressionStream::Finish() {
    State& s = *FState;
    if (s.Finished) return;
    s.Finished = true;
    s.push();
    s.stop();
    if (s.Error != nullptr) std::rethrow_exception(s.Error);
    s.Z.Finish();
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
            if (got <= 0) throw EDecompressionError("decompression error: unexpected end of data");
            s.Z.next_in = s.In.data();
            s.Z.avail_in = static_cast<uInt>(got);
        }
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

bool TDecompressionStream::AtEnd() const { return FState->Ended; }

// ---- Reading a packed stream ----

namespace {

// The plain length at Source's position, checked against the data after it.
Int64 packedLength(TStream& Source) {
    const auto n = Source.ReadValue<std::int32_t>();
    if (n < 0 || static_cast<Int64>(n) > Source.Remaining() * kMaxInflateRatio)
        throw EDecompressionError("decompression error: invalid length");
    return n;
}

}  // namespace

TPackedStreamReader::TPackedStreamReader(TStream& Source)
    : FSize(packedLength(Source)), FInflater(Source), FBuffer(kChunk) {}

TPackedStreamReader::~TPackedStreamReader() = default;

void TPackedStreamReader::refill() {
    const Int64 inflated = FPosition + static_cast<Int64>(FEnd - FAt);
    const auto step = static_cast<std::size_t>(std::min<Int64>(static_cast<Int64>(kChunk), FSize - inflated));
    const Int64 got = FInflater.Read(FBuffer.data(), static_cast<Int64>(step));
    if (got != static_cast<Int64>(step))
        throw EDecompressionError("decompression error: length does not match the data");
    FAt = 0;
    FEnd = step;
}

Int64 TPackedStreamReader::Read(void* buffer, Int64 count) {
    auto* out = static_cast<Byte*>(buffer);
    Int64 done = 0;
    count = std::min(count, FSize - FPosition);
    while (done < count) {
        if (FAt == FEnd) refill();
        const auto n =
            static_cast<std::size_t>(std::min<Int64>(count - done, static_cast<Int64>(FEnd - FAt)));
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
    if (target < FPosition) throw EReadError("Stream read error");
    // Passing bytes inflates them; a target beyond the end stops there.
    Read(nullptr, target - FPosition);
    return FPosition;
}

void TPackedStreamReader::CheckEnd() {
    Read(nullptr, FSize - FPosition);
    Byte probe;
    if (FInflater.Read(&probe, 1) != 0 || !FInflater.AtEnd())
        throw EDecompressionError("decompression error: length does not match the data");
}

// ---- Whole-stream routines ----

void CompressStream(TStream& Stream) {
    const Int64 n = Stream.GetSize();
    if (n > INT32_MAX) throw ECompressionError("compression error: stream too large");
    TMemoryStream packed;
    const std::int32_t length = static_cast<std::int32_t>(n);
    packed.WriteValue(length);
    {
        TCompressionStream z(packed, TCompressionLevel::clMax);
        Stream.SetPosition(0);
        std::vector<Byte> chunk(kChunk);
        for (Int64 got; (got = Stream.Read(chunk.data(), static_cast<Int64>(chunk.size()))) > 0;)
            z.WriteBuffer(chunk.data(), got);
        z.Finish();
    }
    Stream.SetSize(0);
    Stream.SetPosition(0);
    Stream.WriteBuffer(packed.Memory(), packed.GetSize());
    Stream.SetPosition(0);
}

void DecompressStream(TStream& Stream) {
    Stream.SetPosition(0);
    // The output grows chunk by chunk as the data gives it, never to more
    // than N, so a lying N costs nothing up front.
    std::vector<Byte> plain;
    {
        TPackedStreamReader z(Stream);
        while (z.Remaining() > 0) {
            const std::size_t have = plain.size();
            const Int64 step = std::min<Int64>(static_cast<Int64>(kChunk) * 4, z.Remaining());
            plain.resize(have + static_cast<std::size_t>(step));
            z.ReadBuffer(plain.data() + have, step);
        }
        z.CheckEnd();
    }
    Stream.SetSize(0);
    Stream.SetPosition(0);
    if (!plain.empty()) Stream.WriteBuffer(plain.data(), static_cast<Int64>(plain.size()));
    Stream.SetPosition(0);
}

}  // namespace kiv
