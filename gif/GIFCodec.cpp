// The GIF pixel codecs.  Sections in the order a frame meets them:
//   sub-block gathering   the data sub-blocks of one frame into one buffer
//                         (per-thread scratch memory, reused between frames)
//   LZW decoder           codes -> palette indexes, tolerant of damage
//   code writer           bit packing and the 255-byte sub-block cutter
//   LZW encoder           greedy LZW with a hashed string table
//   RLE encoder           run codes that any LZW decoder's table holds
//   entry points          GIFDecompress, GIFCompress
#include "gif/GIFCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace kiv {

void GIFError(std::u16string_view message) { throw GIFException(WideString(message)); }

namespace {

constexpr int kTableSize = 4096;  // codes are at most 12 bits
constexpr int kMaxCodeBits = 12;

void warn(const TGIFWarningHandler& warning, std::u16string_view message) {
    if (warning) warning(gsWarning, WideString(message));
}

// The rows of a frame in the order its data stores them.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    static constexpr int start[4] = {0, 4, 2, 1};
    static constexpr int step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
    }
    return rows;
}

// ---- Sub-block gathering ----

// Scratch memory of the codecs, kept per thread between frames so that the
// hot paths do not fault in fresh pages for every frame; a block that grew
// beyond kKeepScratch is given back after use.
constexpr size_t kKeepScratch = size_t{8} << 20;

struct Scratch {
    // Sizes are the usable capacities: grown when needed, never shrunk
    // while kept, so reuse writes no zeros.
    std::vector<Byte> Codes;   // gathered or produced code bytes
    std::vector<Byte> Framed;  // produced code bytes cut into sub-blocks
    bool InUse = false;
};

// Lends the thread's scratch block; a nested user (none today) gets its own.
class ScratchLease {
public:
    ScratchLease() {
        static thread_local Scratch scratch;
        if (!scratch.InUse) {
            FScratch = &scratch;
            scratch.InUse = true;
        } else {
            FOwn = std::make_unique<Scratch>();
            FScratch = FOwn.get();
        }
    }
    ~ScratchLease() {
        if (FScratch->Codes.size() > kKeepScratch) std::vector<Byte>().swap(FScratch->Codes);
        if (FScratch->Framed.size() > kKeepScratch) std::vector<Byte>().swap(FScratch->Framed);
        if (!FOwn) FScratch->InUse = false;
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    std::vector<Byte>& Codes() { return FScratch->Codes; }
    std::vector<Byte>& Framed() { return FScratch->Framed; }

private:
    Scratch* FScratch = nullptr;
    std::unique_ptr<Scratch> FOwn;
};

// The code bytes of one frame without their size bytes, followed by zero
// padding so that a code read may load four bytes at any byte position.
struct CodeData {
    const Byte* Bytes = nullptr;
    size_t Size = 0;
    static constexpr size_t kPadding = 8;
};

// A byte source over either a stream or a memory block.
class StreamSource {
public:
    explicit StreamSource(TStream& stream) : FStream(stream) {}
    bool ReadByte(Byte& b) { return FStream.Read(&b, 1) == 1; }
    size_t ReadInto(Byte* dest, size_t count) {
        return static_cast<size_t>(FStream.Read(dest, static_cast<Int64>(count)));
    }

private:
    TStream& FStream;
};

class MemorySource {
public:
    MemorySource(const Byte* data, size_t size) : FData(data), FSize(size) {}
    bool ReadByte(Byte& b) {
        if (FPos >= FSize) return false;
        b = FData[FPos++];
        return true;
    }
    size_t ReadInto(Byte* dest, size_t count) {
        size_t n = std::min(count, FSize - FPos);
        std::memcpy(dest, FData + FPos, n);
        FPos += n;
        return n;
    }
    size_t Position() const { return FPos; }

private:
    const Byte* FData;
    size_t FSize;
    size_t FPos = 0;
};

// Reads sub-blocks up to and including the terminator (or to the end of the
// source).  A sub-block cut short by the end of the data warns and keeps the
// bytes that are there.
template <class Source>
CodeData gatherSubBlocks(Source& source, std::vector<Byte>& storage, const TGIFWarningHandler& warning) {
    size_t size = 0;
    Byte blockSize = 0;
    while (source.ReadByte(blockSize) && blockSize != 0) {
        if (storage.size() < size + 255 + CodeData::kPadding) {
            storage.resize(std::max<size_t>(storage.size() * 2, 65536));
        }
        size_t got = source.ReadInto(storage.data() + size, blockSize);
        size += got;
        if (got < blockSize) {
            warn(warning, gifmsg::sOutOfData);
            break;
        }
    }
    if (storage.size() < size + CodeData::kPadding) storage.resize(size + CodeData::kPadding);
    std::memset(storage.data() + size, 0, CodeData::kPadding);
    return CodeData{storage.data(), size};
}

// ---- LZW decoder ----

// The code table follows the GIF decoder's classic shape (Prefix, Suffix,
// first value of each string), plus the length of each string so that a
// string is written straight into the output, last value first.  Entries that
// were created from a code beyond the table (damaged data) may change meaning
// when that code is created later; they carry length 0 and are unwound
// through a bounded stack, which also catches prefix chains that loop.
class LZWDecoder {
public:
    LZWDecoder(const CodeData& data, int minCodeSize, const TGIFWarningHandler& warning)
        : FCodes(data.Bytes),
          FTotalBits(static_cast<uint64_t>(data.Size) * 8),
          FMinCodeSize(minCodeSize),
          FClearCode(1 << minCodeSize),
          FEndCode(FClearCode + 1),
          FWarning(warning) {
        for (int i = 0; i < kTableSize; ++i) {
            if (i < FClearCode) {
                setRoot(i);
            } else {
                setStale(i);
            }
        }
    }

    // Decodes into out[0..total); answers the count of values written.
    size_t Run(Byte* out, size_t total);

private:
    int readCode(int width) {
        if (FBitPos + static_cast<uint64_t>(width) > FTotalBits) return -1;
        uint32_t v;
        std::memcpy(&v, FCodes + (FBitPos >> 3), sizeof v);
        v = (v >> (FBitPos & 7)) & ((1u << width) - 1);
        FBitPos += static_cast<uint64_t>(width);
        return static_cast<int>(v);
    }
    void setRoot(int i) {
        FPrefix[i] = 0;
        FSuffix[i] = static_cast<Byte>(i);
        FFirst[i] = static_cast<Byte>(i);
        FLength[i] = 1;
    }
    // An entry not created since the last clear reads as the values 0, 0
    // (prefix 0, suffix 0), as the classic table does.
    void setStale(int i) {
        FPrefix[i] = 0;
        FSuffix[i] = 0;
        FFirst[i] = 0;
        FLength[i] = 2;
    }
    // Writes the string of `code` at out[pos], clipped at total; answers its
    // first value.
    int writeString(int code, Byte* out, size_t& pos, size_t total);

    const Byte* FCodes;
    uint64_t FTotalBits;
    uint64_t FBitPos = 0;
    int FMinCodeSize;
    int FClearCode;
    int FEndCode;
    const TGIFWarningHandler& FWarning;
    bool FClipped = false;  // the last string did not fit in the frame

    std::array<uint16_t, kTableSize> FPrefix;
    std::array<Byte, kTableSize> FSuffix;
    std::array<Byte, kTableSize> FFirst;
    std::array<uint16_t, kTableSize> FLength;  // 0: unwind through the stack
    std::array<Byte, kTableSize + 1> FStack;
};

int LZWDecoder::writeString(int code, Byte* out, size_t& pos, size_t total) {
    size_t length = FLength[code];
    if (length != 0) {
        int firstValue = FFirst[code];
        size_t room = total - pos;
        if (length > room) {
            for (size_t skip = length - room; skip > 0; --skip) code = FPrefix[code];
            length = room;
            FClipped = true;
        }
        Byte* p = out + pos + length;
        for (size_t i = 0; i < length; ++i) {
            *--p = FSuffix[code];
            code = FPrefix[code];
        }
        pos += length;
        return firstValue;
    }
    // Unwind the chain; a chain can visit each table entry at most once unless
    // it loops, so the stack bounds it.
    size_t n = 0;
    while (code >= FClearCode) {
        if (n >= kTableSize || FPrefix[code] == code) GIFError(gifmsg::sDecodeCircular);
        FStack[n++] = FSuffix[code];
        code = FPrefix[code];
    }
    FStack[n++] = FSuffix[code];
    int firstValue = FSuffix[code];
    size_t room = total - pos;
    if (n > room) FClipped = true;
    for (size_t i = 0; i < n && i < room; ++i) out[pos + i] = FStack[n - 1 - i];
    pos += std::min(n, room);
    return firstValue;
}

size_t LZWDecoder::Run(Byte* out, size_t total) {
    size_t pos = 0;
    int codeSize = FMinCodeSize + 1;
    int maxCode = FClearCode + 2;
    int maxCodeSize = 2 * FClearCode;
    int oldCode = 0;
    int firstCode = 0;
    int created = FClearCode + 2;  // entries below this may have been set since the last clear
    bool sawEnd = false;
    bool underrun = false;
    int code = FClearCode;  // the first request initialises the table
    while (pos < total) {
        if (code == FClearCode) {
            for (int i = FClearCode + 2; i < created; ++i) setStale(i);
            created = FClearCode + 2;
            codeSize = FMinCodeSize + 1;
            maxCodeSize = 2 * FClearCode;
            maxCode = FClearCode + 2;
            do {
                code = readCode(codeSize);
            } while (code == FClearCode);
            if (code < 0) {
                underrun = true;
                break;
            }
            if (code == FEndCode) {
                sawEnd = true;
                break;
            }
            // The first code after a clear is its own value (its low byte).
            firstCode = oldCode = code;
            out[pos++] = static_cast<Byte>(code);
        } else if (code == FEndCode) {
            sawEnd = true;
            break;
        } else {
            int inCode = code;
            int newFirst;
            if (code >= maxCode) {
                // Not in the table yet: the previous string plus its first value.
                newFirst = writeString(oldCode, out, pos, total);
                if (pos < total) {
                    out[pos++] = static_cast<Byte>(firstCode);
                } else {
                    FClipped = true;
                }
            } else {
                newFirst = writeString(code, out, pos, total);
            }
            firstCode = newFirst;
            if (maxCode < kTableSize) {
                FPrefix[maxCode] = static_cast<uint16_t>(oldCode);
                FSuffix[maxCode] = static_cast<Byte>(firstCode);
                if (oldCode < maxCode && FLength[oldCode] != 0) {
                    FLength[maxCode] = static_cast<uint16_t>(FLength[oldCode] + 1);
                    FFirst[maxCode] = FFirst[oldCode];
                } else {
                    FLength[maxCode] = 0;
                }
                ++maxCode;
                created = maxCode;
                if (maxCode >= maxCodeSize && maxCodeSize < kTableSize) {
                    maxCodeSize *= 2;
                    ++codeSize;
                }
            }
            oldCode = inCode;
        }
        if (pos >= total) break;
        code = readCode(codeSize);
        if (code < 0) {
            underrun = true;
            break;
        }
    }
    // A complete frame is followed by its end code; data that simply stops
    // there lacks it.
    if (!underrun && !sawEnd && !FClipped && pos == total && readCode(codeSize) < 0) underrun = true;
    if (underrun) warn(FWarning, gifmsg::sDecodeTooFewBits);
    return pos;
}

// Decodes gathered code data into pixels, rows in their places; whatever
// the data does not reach (or all of it, when decoding fails) gets `fill`.
void decodeFrame(const CodeData& data, int minCodeSize, Byte* pixels, size_t total, int width, int height,
                 bool interlaced, Byte fill, const TGIFWarningHandler& warning) {
    auto decoder = std::make_unique<LZWDecoder>(data, minCodeSize, warning);
    if (!interlaced || height == 1) {
        size_t done = 0;
        try {
            done = decoder->Run(pixels, total);
        } catch (...) {
            std::memset(pixels, fill, total);
            throw;
        }
        std::memset(pixels + done, fill, total - done);
        return;
    }
    std::vector<Byte> stored(total, fill);
    try {
        decoder->Run(stored.data(), total);
    } catch (...) {
        std::memset(pixels, fill, total);
        throw;
    }
    std::vector<int> rows = rowOrder(height, true);
    size_t w = static_cast<size_t>(width);
    for (size_t i = 0; i < rows.size(); ++i) {
        std::memcpy(pixels + static_cast<size_t>(rows[i]) * w, stored.data() + i * w, w);
    }
}

template <class Source>
void decompress(Source& source, Byte* pixels, int width, int height, bool interlaced, Byte fill,
                const TGIFWarningHandler& warning) {
    size_t total = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    Byte minCodeSize = 0;
    if (!source.ReadByte(minCodeSize) || minCodeSize > GIFMaxMinimumCodeSize) {
        // No data: the frame keeps its fill.  A code size whose clear code
        // does not fit the table is refused.
        if (total > 0) std::memset(pixels, fill, total);
        if (minCodeSize > GIFMaxMinimumCodeSize) GIFError(gifmsg::sInvalidData);
        return;
    }
    ScratchLease scratch;
    CodeData data = gatherSubBlocks(source, scratch.Codes(), warning);
    if (total > 0) decodeFrame(data, minCodeSize, pixels, total, width, height, interlaced, fill, warning);
}

// ---- Code writer ----

// The bit packer of the encoders: codes least significant bit first, in a
// 64-bit bucket flushed four bytes at a time into one contiguous buffer.  The
// encoders keep it as a local so that its state stays in registers.
struct BitSink {
    Byte* Out;
    size_t Pos = 0;
    size_t Capacity;
    uint64_t Bucket = 0;
    int Bits = 0;
    std::vector<Byte>& Storage;

    explicit BitSink(std::vector<Byte>& storage)
        : Out(storage.data()), Capacity(storage.size()), Storage(storage) {}
    void Put(int code, int width) {
        Bucket |= static_cast<uint64_t>(code) << Bits;
        Bits += width;
        if (Bits >= 32) {
            if (Pos + 8 > Capacity) grow();
            uint32_t low = static_cast<uint32_t>(Bucket);
            std::memcpy(Out + Pos, &low, sizeof low);
            Pos += 4;
            Bucket >>= 32;
            Bits -= 32;
        }
    }
    // The pending bits, padded with zeros to whole bytes.
    void Flush() {
        if (Pos + 8 > Capacity) grow();
        while (Bits > 0) {
            Out[Pos++] = static_cast<Byte>(Bucket);
            Bucket >>= 8;
            Bits -= 8;
        }
        Bits = 0;
        Bucket = 0;
    }

private:
    void grow() {
        Storage.resize(Storage.size() * 2 + 64);
        Out = Storage.data();
        Capacity = Storage.size();
    }
};

// Cuts the code bytes into sub-blocks of at most 255 bytes, each preceded by
// its size, after the minimum code size byte and before the terminator, and
// writes the frame's data to the stream in one call.
void writeImageData(TStream& stream, Byte minCodeSize, const Byte* codes, size_t size,
                    std::vector<Byte>& framed) {
    size_t need = 1 + size + (size + 254) / 255 + 1;
    if (framed.size() < need) framed.resize(need);
    Byte* out = framed.data();
    size_t at = 0;
    out[at++] = minCodeSize;
    for (size_t from = 0; from < size; from += 255) {
        size_t n = std::min<size_t>(255, size - from);
        out[at++] = static_cast<Byte>(n);
        std::memcpy(out + at, codes + from, n);
        at += n;
    }
    out[at++] = 0;
    stream.WriteBuffer(out, static_cast<Int64>(at));
}

// ---- LZW encoder ----

// The string table: (prefix code, pixel) keys of 20 bits mapped to codes,
// open addressing over a power-of-two slot array kept under a quarter full.
// A slot holds (key << 12) | code; all bits set is empty, which no key
// matches because codes stop at 4094.
class StringTable {
public:
    StringTable() { Clear(); }
    void Clear() { std::memset(FSlots, 0xFF, sizeof FSlots); }
    // Answers the code of key, or -1 with `slot` set to where it belongs.
    int Find(uint32_t key, uint32_t& slot) const {
        uint32_t h = (key * 2654435761u) >> (32 - kBits);
        for (;;) {
            uint32_t s = FSlots[h];
            if ((s >> kMaxCodeBits) == key) return static_cast<int>(s & (kTableSize - 1));
            if (s == kEmpty) {
                slot = h;
                return -1;
            }
            h = (h + 1) & (kSlots - 1);
        }
    }
    void Insert(uint32_t slot, uint32_t key, int code) {
        FSlots[slot] = (key << kMaxCodeBits) | static_cast<uint32_t>(code);
    }
    // Brings the first slot of key close to the processor.
    void Prefetch(uint32_t key) const { __builtin_prefetch(&FSlots[(key * 2654435761u) >> (32 - kBits)]); }

private:
    static constexpr int kBits = 14;
    static constexpr uint32_t kSlots = 1u << kBits;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    uint32_t FSlots[kSlots];
};

// Greedy LZW: the longest string in the table is sent as its code and the
// string plus the next pixel becomes a new entry.  The code width grows once
// the next free code needs it; when the table reaches 4095 entries a clear
// code starts it afresh.  Answers the number of code bytes in storage.
size_t lzwEncode(const Byte* pixels, size_t count, int bitsPerPixel, std::vector<Byte>& storage) {
    const int clearCode = 1 << bitsPerPixel;
    const int initialBits = bitsPerPixel + 1;
    StringTable table;
    // Runs of one pixel value: the code of (code, its own last pixel) is kept
    // next to each code, so extending a run needs no hashing.  It mirrors the
    // table exactly and changes nothing in the output.
    std::array<uint16_t, kTableSize> sameChild{};
    std::array<Byte, kTableSize> lastPixel{};
    for (int i = 0; i < clearCode; ++i) lastPixel[static_cast<size_t>(i)] = static_cast<Byte>(i);
    BitSink sink(storage);
    int bits = initialBits;
    int maxCode = (1 << bits) - 1;
    int freeEntry = clearCode + 2;
    auto clear = [&] {
        sink.Put(clearCode, bits);
        bits = initialBits;
        maxCode = (1 << bits) - 1;
        table.Clear();
        std::fill(sameChild.begin(), sameChild.begin() + freeEntry, uint16_t{0});
        freeEntry = clearCode + 2;
    };
    auto output = [&](int code) {
        sink.Put(code, bits);
        if (freeEntry > maxCode) {
            ++bits;
            maxCode = bits == kMaxCodeBits ? kTableSize : (1 << bits) - 1;
        }
    };
    if (count > 0) {
        clear();
        int prefix = pixels[0];
        for (size_t i = 1; i < count; ++i) {
            int c = pixels[i];
            if (c == lastPixel[static_cast<size_t>(prefix)] && sameChild[static_cast<size_t>(prefix)] != 0) {
                prefix = sameChild[static_cast<size_t>(prefix)];
                continue;
            }
            // After a miss the next lookup starts from this pixel alone; its
            // slot is fetched while the current lookup is still resolving.
            if (i + 1 < count) table.Prefetch((static_cast<uint32_t>(c) << 8) | pixels[i + 1]);
            uint32_t key = (static_cast<uint32_t>(prefix) << 8) | static_cast<uint32_t>(c);
            uint32_t slot;
            int code = table.Find(key, slot);
            if (code >= 0) {
                prefix = code;
                continue;
            }
            output(prefix);
            if (freeEntry < kTableSize - 1) {
                table.Insert(slot, key, freeEntry);
                lastPixel[static_cast<size_t>(freeEntry)] = static_cast<Byte>(c);
                if (c == lastPixel[static_cast<size_t>(prefix)]) {
                    sameChild[static_cast<size_t>(prefix)] = static_cast<uint16_t>(freeEntry);
                }
                ++freeEntry;
            } else {
                clear();
            }
            prefix = c;
        }
        output(prefix);
    }
    sink.Put(clearCode + 1, bits);  // the end code
    sink.Flush();
    return sink.Pos;
}

// ---- RLE encoder ----

// Sends runs of equal pixels as codes that the decoder's table is known to
// hold: after a clear code the decoder adds one entry per code received, each
// one pixel longer than the last while the encoder sends the same pixel or
// run codes, so code BaseCode + n - 2 stands for a run of n pixels.  The
// encoder counts the codes it sends to follow the decoder's code width.
class RLEEncoder {
public:
    RLEEncoder(std::vector<Byte>& storage, int bitsPerPixel)
        : FSink(storage),
          FInitialBits(bitsPerPixel + 1),
          FClearCode(1 << bitsPerPixel),
          FEOICode(FClearCode + 1),
          FBaseCode(FClearCode + 2),
          FOutBumpInit(FClearCode - 1),
          FOutClearInit(bitsPerPixel <= 3 ? 9 : FOutBumpInit - 1),
          FMaxOCodes(kTableSize - 1 - FBaseCode) {}

    void Compress(const Byte* pixels, size_t n) {
        clear();
        FRunPixel = -1;
        int count = 0;
        for (size_t i = 0; i < n; ++i) {
            int value = pixels[i];
            if (count > 0 && (value != FRunPixel || count == INT32_MAX)) {
                flushRun(count);
                count = 0;
            }
            if (count == 0) {
                FRunPixel = value;
                count = 1;
            } else {
                ++count;
            }
        }
        if (count > 0) flushRun(count);
    }
    // The end code and the padding; answers the number of code bytes.
    size_t End() {
        output(FEOICode);
        FSink.Flush();
        return FSink.Pos;
    }

private:
    void output(int code) { FSink.Put(code, FBits); }
    void clear() {
        FOutBump = FOutBumpInit;
        FOutClear = FOutClearInit;
        FOutCount = 0;
        FRunTableMax = 0;
        FClearFlag = true;
        output(FClearCode);
        FBits = FInitialBits;
    }
    void outputPlain(int code) {
        FClearFlag = false;
        output(code);
        ++FOutCount;
        if (FOutCount >= FOutBump) {
            ++FBits;
            FOutBump += 1 << (FBits - 1);
        }
        if (FOutCount >= FOutClear) clear();
    }
    static int integerSqrt(int x) {
        if (x < 2) return x;
        int r = 1;
        for (int v = x; v != 0; v >>= 2) r <<= 1;
        for (;;) {
            int next = (x / r + r) / 2;
            if (next == r || next == r + 1) return r;
            r = next;
        }
    }
    // Codes needed to send a run of count pixels right after a clear.
    static int runCodeCost(int count, int nRepCodes) {
        int cost = 0;
        int perRep = nRepCodes * (nRepCodes + 1) / 2;
        while (count >= perRep) {
            cost += nRepCodes;
            count -= perRep;
        }
        if (count > 0) {
            int n = integerSqrt(count);
            while (n * (n + 1) >= 2 * count) --n;
            while (n * (n + 1) < 2 * count) ++n;
            cost += n;
        }
        return cost;
    }
    void resetOutClear() {
        FOutClear = FOutClearInit;
        if (FOutCount >= FOutClear) clear();
    }
    void flushRunFromClear(int count) {
        FOutClear = FMaxOCodes;
        FRunTablePixel = FRunPixel;
        int n = 1;
        while (count > 0) {
            if (n == 1) {
                FRunTableMax = 1;
                outputPlain(FRunPixel);
                count -= 1;
            } else if (count >= n) {
                FRunTableMax = n;
                outputPlain(FBaseCode + n - 2);
                count -= n;
            } else if (count == 1) {
                ++FRunTableMax;
                outputPlain(FRunPixel);
                count = 0;
            } else {
                ++FRunTableMax;
                outputPlain(FBaseCode + count - 2);
                count = 0;
            }
            n = FOutCount == 0 ? 1 : n + 1;
        }
        resetOutClear();
    }
    void flushRunClearOrRepeat(int count) {
        if (count > 1 + runCodeCost(count, FMaxOCodes)) {
            clear();
            flushRunFromClear(count);
            return;
        }
        for (; count > 0; --count) outputPlain(FRunPixel);
    }
    void flushRunWithTable(int count) {
        int rep = count / FRunTableMax;
        int left = count % FRunTableMax;
        int repLeft = left > 0 ? 1 : 0;
        if (FOutCount + rep + repLeft > FMaxOCodes) {
            rep = FMaxOCodes - FOutCount;
            left = count - rep * FRunTableMax;
            repLeft = 1 + runCodeCost(left, FMaxOCodes);
        }
        if (1 + runCodeCost(count, FMaxOCodes) < rep + repLeft) {
            clear();
            flushRunFromClear(count);
            return;
        }
        FOutClear = FMaxOCodes;
        for (; rep > 0; --rep) outputPlain(FBaseCode + FRunTableMax - 2);
        if (left > 0) {
            if (FClearFlag) {
                flushRunFromClear(left);
            } else if (left == 1) {
                outputPlain(FRunPixel);
            } else {
                outputPlain(FBaseCode + left - 2);
            }
        }
        resetOutClear();
    }
    void flushRun(int count) {
        if (count == 1) {
            outputPlain(FRunPixel);
        } else if (FClearFlag) {
            flushRunFromClear(count);
        } else if (FRunTableMax >= 2 && FRunTablePixel == FRunPixel) {
            flushRunWithTable(count);
        } else {
            flushRunClearOrRepeat(count);
        }
    }

    BitSink FSink;
    int FInitialBits;
    int FClearCode;
    int FEOICode;
    int FBaseCode;
    int FOutBumpInit;
    int FOutClearInit;
    int FMaxOCodes;
    int FBits = FInitialBits;
    bool FClearFlag = false;
    int FRunPixel = -1;
    int FRunTablePixel = -1;
    int FRunTableMax = 0;
    int FOutCount = 0;
    int FOutBump = 0;
    int FOutClear = 0;
};

}  // namespace

// ---- Entry points ----

void GIFDecompress(TStream& stream, Byte* pixels, int width, int height, bool interlaced, Byte fill,
                   const TGIFWarningHandler& warning) {
    StreamSource source(stream);
    decompress(source, pixels, width, height, interlaced, fill, warning);
}

size_t GIFDecompress(const Byte* data, size_t size, Byte* pixels, int width, int height, bool interlaced,
                     Byte fill, const TGIFWarningHandler& warning) {
    MemorySource source(data, size);
    decompress(source, pixels, width, height, interlaced, fill, warning);
    return source.Position();
}

void GIFCompress(TStream& stream, const Byte* pixels, int width, int height, bool interlaced,
                 int bitsPerPixel, int maxColor, TGIFCompression compression) {
    if (bitsPerPixel < 2) bitsPerPixel = 2;
    if (bitsPerPixel > 8) GIFError(gifmsg::sInvalidBitSize);
    bool hasPixels = pixels != nullptr && width > 0 && height > 0;
    size_t total = hasPixels ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
    if (hasPixels && maxColor < 256) {
        // Checked before anything is written, so a refused frame leaves no
        // partial data behind.
        if (*std::max_element(pixels, pixels + total) >= maxColor) GIFError(gifmsg::sInvalidColor);
    }
    // Interlaced rows are gathered in the order they are written.
    std::vector<Byte> ordered;
    const Byte* walk = pixels;
    if (hasPixels && interlaced) {
        ordered.resize(total);
        size_t w = static_cast<size_t>(width);
        size_t at = 0;
        for (int y : rowOrder(height, true)) {
            std::memcpy(ordered.data() + at, pixels + static_cast<size_t>(y) * w, w);
            at += w;
        }
        walk = ordered.data();
    }
    ScratchLease scratch;
    std::vector<Byte>& codes = scratch.Codes();
    if (codes.size() < total + 64) codes.resize(total + 64);
    size_t size;
    if (compression == gcRLE) {
        RLEEncoder encoder(codes, bitsPerPixel);
        if (hasPixels) encoder.Compress(walk, total);
        size = encoder.End();
    } else {
        size = lzwEncode(walk, total, bitsPerPixel, codes);
    }
    writeImageData(stream, static_cast<Byte>(bitsPerPixel), codes.data(), size, scratch.Framed());
}

}  // namespace kiv
