// The zlib streams, the packed-stream reader and CompressStream/
// DecompressStream: the exact bytes of the compressed form (checked by
// inflating with zlib directly, never by comparing deflate output) and the
// refusal of damaged data.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "persistence/ZStreams.h"

namespace kiv {
namespace {

std::vector<Byte> bytesOf(TMemoryStream& s) { return s.Bytes(); }

TMemoryStream streamOf(const std::vector<Byte>& bytes) {
    TMemoryStream s;
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    s.SetPosition(0);
    return s;
}

std::vector<Byte> sample(std::size_t n) {
    std::vector<Byte> v(n);
    std::uint32_t x = 12345;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<Byte>((x >> 16) % 7);  // compressible but not trivial
    }
    return v;
}

// Inflates with zlib itself, independent of the classes under test.
std::vector<Byte> zlibInflate(const Byte* data, std::size_t size, std::size_t expected) {
    std::vector<Byte> out(expected + 1);
    uLongf outLen = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &outLen, data, static_cast<uLong>(size)), Z_OK);
    out.resize(outLen);
    return out;
}

std::vector<Byte> zlibDeflate(const std::vector<Byte>& plain) {
    uLongf len = compressBound(static_cast<uLong>(plain.size()));
    std::vector<Byte> out(len);
    EXPECT_EQ(compress2(out.data(), &len, plain.data(), static_cast<uLong>(plain.size()), 9), Z_OK);
    out.resize(len);
    return out;
}

TEST(CompressStream, EmptyStreamGivesTheExactTwelveBytes) {
    TMemoryStream s;
    CompressStream(s);
    const std::vector<Byte> expected = {0, 0, 0, 0, 0x78, 0xDA, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(bytesOf(s), expected);
    EXPECT_EQ(s.GetPosition(), 0);
    DecompressStream(s);
    EXPECT_EQ(s.GetSize(), 0);
}

TEST(CompressStream, LengthPrefixAndLevelNineZlibStreamThatZlibInflates) {
    const std::vector<Byte> plain = sample(300000);
    TMemoryStream s = streamOf(plain);
    s.SetPosition(1234);  // the whole stream is taken whatever the position
    CompressStream(s);
    const std::vector<Byte>& packed = s.Bytes();
    ASSERT_GT(packed.size(), 6u);
    std::int32_t n;
    std::memcpy(&n, packed.data(), 4);
    EXPECT_EQ(n, 300000);
    EXPECT_EQ(packed[4], 0x78);
    EXPECT_EQ(packed[5], 0xDA);
    EXPECT_EQ(zlibInflate(packed.data() + 4, packed.size() - 4, plain.size()), plain);
}

TEST(DecompressStream, ExpandsWhatZlibCompressed) {
    const std::vector<Byte> plain = sample(200000);
    std::vector<Byte> packed = {0x40, 0x0D, 0x03, 0x00};  // 200000
    const std::vector<Byte> z = zlibDeflate(plain);
    for (const Byte b : z) packed.push_back(b);
    TMemoryStream s = streamOf(packed);
    DecompressStream(s);
    EXPECT_EQ(bytesOf(s), plain);
    EXPECT_EQ(s.GetPosition(), 0);
}

TEST(DecompressStream, RefusesDamageAndLeavesTheStreamAsItWas) {
    const std::vector<Byte> plain = sample(5000);
    const std::vector<Byte> z = zlibDeflate(plain);
    auto withLength = [&](std::int32_t n, std::vector<Byte> body) {
        std::vector<Byte> v;
        v.reserve(4 + body.size());
        for (int k = 0; k < 4; ++k) v.push_back(static_cast<Byte>(static_cast<std::uint32_t>(n) >> (8 * k)));
        for (const Byte b : body) v.push_back(b);
        return v;
    };
    std::vector<Byte> corrupt = z;
    for (std::size_t k = 2; k < corrupt.size(); k += 3) corrupt[k] ^= 0x5A;
    struct Case {
        const char* name;
        std::vector<Byte> input;
    };
    const Case cases[] = {
        {"negative length", withLength(-1, z)},
        {"length beyond what the data can expand to", withLength(INT32_MAX, z)},
        {"length larger than the data gives", withLength(5001, z)},
        {"length smaller than the data gives", withLength(4999, z)},
        {"zlib stream cut short", withLength(5000, std::vector<Byte>(z.begin(), z.end() - 6))},
        {"corrupt zlib data", withLength(5000, corrupt)},
        {"not zlib at all", withLength(10, {1, 2, 3, 4, 5, 6, 7, 8})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream s = streamOf(c.input);
        EXPECT_THROW(DecompressStream(s), EDecompressionError);
        EXPECT_EQ(bytesOf(s), c.input);
    }
}

// Pieces that straddle the reader's chunks, a forward seek that inflates and
// drops, and a seek back refused; the end checked after the N bytes.
TEST(PackedStreamReader, ReadsInPiecesAndSeeksForwardOnly) {
    const std::vector<Byte> plain = sample(200003);
    TMemoryStream packed;
    packed.WriteValue(static_cast<std::int32_t>(plain.size()));
    const std::vector<Byte> z = zlibDeflate(plain);
    packed.WriteBuffer(z.data(), static_cast<Int64>(z.size()));
    packed.SetPosition(0);

    TPackedStreamReader reader(packed);
    EXPECT_EQ(reader.GetSize(), static_cast<Int64>(plain.size()));
    std::vector<Byte> piece(70001);
    reader.ReadBuffer(piece.data(), 70001);
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), plain.begin()));
    EXPECT_EQ(reader.Seek(60000, soCurrent), 130001);
    EXPECT_THROW(reader.SetPosition(130000), EReadError);
    reader.ReadBuffer(piece.data(), 3);
    EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + 3, plain.begin() + 130001));
    // Reading stops at N, whatever is asked.
    EXPECT_EQ(reader.Read(piece.data(), 70001), 69999);
    EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + 69999, plain.begin() + 130004));
    EXPECT_EQ(reader.Remaining(), 0);
    EXPECT_NO_THROW(reader.CheckEnd());
}

TEST(DecompressStream, ShorterThanTheLengthFieldIsAReadError) {
    TMemoryStream s = streamOf({1, 0});
    EXPECT_THROW(DecompressStream(s), EReadError);
}

TEST(ZlibStreams, WriteInPiecesReadInPieces) {
    const std::vector<Byte> plain = sample(150001);
    TMemoryStream packed;
    {
        TCompressionStream z(packed);
        for (std::size_t at = 0; at < plain.size(); at += 777) {
            const std::size_t n = std::min<std::size_t>(777, plain.size() - at);
            z.WriteBuffer(plain.data() + at, static_cast<Int64>(n));
        }
        EXPECT_EQ(z.GetPosition(), static_cast<Int64>(plain.size()));
        z.Finish();
        EXPECT_THROW(z.WriteBuffer(plain.data(), 1), ECompressionError);
    }
    EXPECT_EQ(zlibInflate(packed.Memory(), packed.Bytes().size(), plain.size()), plain);

    // Bytes after the zlib stream are given back to the source.
    packed.SetPosition(packed.GetSize());
    packed.WriteBuffer("Encrypt", 7);
    packed.SetPosition(0);
    TDecompressionStream d(packed);
    std::vector<Byte> back(plain.size() + 10);
    std::size_t have = 0;
    for (Int64 got; (got = d.Read(back.data() + have, 1000)) > 0;) have += static_cast<std::size_t>(got);
    back.resize(have);
    EXPECT_EQ(back, plain);
    EXPECT_TRUE(d.AtEnd());
    EXPECT_EQ(packed.Remaining(), 7);
    EXPECT_THROW(d.Seek(0, soBeginning), EDecompressionError);
}

// The pieces deflated apart, each primed with the 32 KB before it, make one
// zlib stream that zlib itself inflates to exactly what was written: sizes
// around the piece boundaries, written in chunks that straddle them.
TEST(ParallelCompression, PiecesFormOneZlibStreamThatZlibInflates) {
    constexpr std::size_t kPiece = 32 * 1024;
    struct Case {
        const char* name;
        std::size_t size;
    };
    const Case cases[] = {
        {"nothing", 0},
        {"one byte", 1},
        {"a piece less one", kPiece - 1},
        {"a piece", kPiece},
        {"a piece and one", kPiece + 1},
        {"several pieces", 7 * kPiece + 123},
        {"several whole pieces", 9 * kPiece},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first 30,000 bytes repeated: a piece finds its matches only in
        // the dictionary it was primed with.
        std::vector<Byte> plain = sample(c.size);
        for (std::size_t k = 30000; k < plain.size(); ++k) plain[k] = plain[k - 30000];
        TMemoryStream packed;
        TParallelCompressionStream z(packed, TCompressionLevel::clMax, INT64_MAX, kPiece);
        for (std::size_t at = 0; at < plain.size(); at += 10007) {
            const std::size_t n = std::min<std::size_t>(10007, plain.size() - at);
            z.WriteBuffer(plain.data() + at, static_cast<Int64>(n));
        }
        EXPECT_EQ(z.GetPosition(), static_cast<Int64>(plain.size()));
        z.Finish();
        EXPECT_THROW(z.WriteBuffer(plain.data(), 1), ECompressionError);
        ASSERT_GT(packed.GetSize(), 6);
        EXPECT_EQ(packed.Memory()[0], 0x78);
        EXPECT_EQ(packed.Memory()[1], 0xDA);
        EXPECT_EQ(zlibInflate(packed.Memory(), packed.Bytes().size(), plain.size()), plain);
        if (c.size == 0) {
            EXPECT_EQ(packed.Bytes(), zlibDeflate(plain));
        }
        // No larger than one deflater's stream but for the joins.
        EXPECT_LE(packed.Bytes().size(), zlibDeflate(plain).size() + 16 * (plain.size() / kPiece + 1));
    }
}

// Passing the size limit raises at once, without waiting for the deflaters,
// and the stream can be dropped unfinished.
TEST(ParallelCompression, RefusesMoreThanItsLimit) {
    const std::vector<Byte> plain = sample(200000);
    TMemoryStream packed;
    TParallelCompressionStream z(packed, TCompressionLevel::clMax, 150000, 32 * 1024);
    z.WriteBuffer(plain.data(), 100000);
    z.WriteBuffer(plain.data(), 50000);
    try {
        z.WriteBuffer(plain.data(), 1);
        FAIL() << "no refusal";
    } catch (const ECompressionError& e) {
        EXPECT_NE(std::string(e.what()).find("stream too large"), std::string::npos) << e.what();
    }
    EXPECT_EQ(z.GetPosition(), 150000);
}

TEST(CompressStream, RefusesMoreThanThePackedLengthHoldsAndLeavesTheStream) {
    const std::vector<Byte> plain = sample(1000);
    TMemoryStream s = streamOf(plain);
    {
        TPackedLengthLimit limit(999);
        EXPECT_THROW(CompressStream(s), ECompressionError);
        EXPECT_EQ(bytesOf(s), plain);
    }
    EXPECT_NO_THROW(CompressStream(s));
}

}  // namespace
}  // namespace kiv
