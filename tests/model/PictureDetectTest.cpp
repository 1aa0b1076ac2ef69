/*
 * Checks the picture-format sniffers. The detectors that look at the start of a stream ignore the
 * current position, read from offset zero and leave the stream at zero. The two metafile detectors
 * read from wherever the stream stands and put it back there. The helpers build zero-padded memory
 * streams and synthetic headers, with little-endian fields written by put32. IsParadoxGraphic
 * works on a byte vector and checks a small header plus a length field against the vector's size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/PictureDetect.h"

using namespace kiv;

namespace {

// A memory stream holding `bytes`, then `size - bytes.size()` zeros.
std::unique_ptr<TMemoryStream> sniffStreamOf(std::vector<Byte> bytes, std::size_t size = 0) {
    // Pads with zeros up to size. The default size of 0 leaves bytes as given, because max keeps
    // the larger length.
    bytes.resize(std::max(size, bytes.size()), 0);
    auto s = std::make_unique<TMemoryStream>();
    // An empty vector writes nothing, which leaves the stream empty. The empty-stream checks rely
    // on that state.
    if (!bytes.empty()) s->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    return s;
}

void put32(std::vector<Byte>& b, std::size_t at, std::uint32_t v) {
    // Writes v little-endian: byte i holds bits 8*i to 8*i+7, so put32(b, 0, 1) sets b[0] to 1 and
    // b[1] through b[3] to 0.
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<Byte>(v >> (8 * i));
}

// Builds a 100-byte header with 1 in the first 32-bit field and a fixed 32-bit value at offset 40.
// The metafile test treats that value as the signature it breaks.
std::vector<Byte> emfHeader() {
    std::vector<Byte> b(100, 0);
    put32(b, 0, 1);
    put32(b, 40, 0x464D4520);
    return b;
}

// Builds a 22-byte header with a fixed 32-bit value at offset 0 and a checksum in bytes 20 and 21.
std::vector<Byte> wmfHeader() {
    std::vector<Byte> b(22, 0);
    put32(b, 0, 0x9AC6CDD7);
    b[6] = 0x10;  // part of the bounding box
    std::uint16_t sum = 0;
    // The checksum is the XOR of the ten little-endian 16-bit words in bytes 0 to 19. Changing any
    // of those bytes, such as byte 6, changes it.
    for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(b[i] | (b[i + 1] << 8));
    b[20] = static_cast<Byte>(sum);
    b[21] = static_cast<Byte>(sum >> 8);
    return b;
}

}  // namespace

// Every stream is moved to position 1 before detection. The detector must still judge from offset
// zero and leave the position at 0. The size thresholds come in pairs: a bitmap needs 15 bytes,
// not 14; a JPEG needs 3, not 2; a GIF needs 7, not 6, and its letters match in either case; an
// icon needs 6, not 5, and accepts types 0 and 1 but not 2.
TEST(PictureDetect, StartDetectorsBySizeThresholdAndLeaveStreamAtZero) {
    using Detector = bool (*)(TStream&);
    struct Case {
        const char* name;
        Detector detect;
        std::vector<Byte> start;
        std::size_t size;
        bool expected;
    };
    const Case cases[] = {
        {"bitmap of 14 bytes is too short", IsBitmap, {'B', 'M'}, 14, false},
        {"bitmap of 15 bytes", IsBitmap, {'B', 'M'}, 15, true},
        {"not BM", IsBitmap, {'M', 'B'}, 15, false},
        {"jpeg of 2 bytes is too short", IsJpegImage, {0xFF, 0xD8}, 2, false},
        {"jpeg of 3 bytes", IsJpegImage, {0xFF, 0xD8}, 3, true},
        {"jpeg wrong second byte", IsJpegImage, {0xFF, 0xD9}, 3, false},
        {"gif upper case", IsGifImage, {'G', 'I', 'F', '8', '9', 'a'}, 7, true},
        {"gif lower case", IsGifImage, {'g', 'i', 'f', '8', '9', 'a'}, 7, true},
        {"gif of 6 bytes is too short", IsGifImage, {'G', 'I', 'F', '8', '9', 'a'}, 6, false},
        {"icon type 0", IsIconImage, {0, 0, 0, 0, 1, 0}, 6, true},
        {"icon type 1", IsIconImage, {0, 0, 1, 0, 1, 0}, 6, true},
        {"cursor type 2", IsIconImage, {0, 0, 2, 0, 1, 0}, 6, false},
        {"icon of 5 bytes", IsIconImage, {0, 0, 1, 0, 1}, 5, false},
    };
    for (const Case& c : cases) {
        auto s = sniffStreamOf(c.start, c.size);
        s->SetPosition(1);
        EXPECT_EQ(c.detect(*s), c.expected) << c.name;
        EXPECT_EQ(s->GetPosition(), 0) << c.name;
    }
    // An empty stream must be rejected rather than read past its end.
    TMemoryStream empty;
    EXPECT_FALSE(IsBitmap(empty));
    EXPECT_FALSE(IsIconImage(empty));
}

// Each header starts after three filler bytes, and detection starts at position 3. A detector that
// rewinds to zero would see the filler instead and fail the positive cases.
TEST(PictureDetect, MetafilesAreSeenAtTheCurrentPositionWhichIsKept) {
    struct Case {
        const char* name;
        bool (*detect)(TStream&);
        std::vector<Byte> header;
        std::size_t extra;  // bytes after the header
        bool expected;
    };
    std::vector<Byte> badSum = wmfHeader();
    // Flipping the low bit of the stored checksum is enough to break the XOR match.
    badSum[20] ^= 1;
    std::vector<Byte> badSignature = emfHeader();
    // Zeroing byte 40 damages the 32-bit value that emfHeader writes there.
    badSignature[40] = 0;
    // The extra byte count decides the size cases. An EMF header needs more than its 100 bytes in
    // the stream and a WMF header more than its 22, so an extra of 0 fails and an extra of 1
    // passes.
    const Case cases[] = {
        {"emf with more than 100 bytes", IsEmfImage, emfHeader(), 1, true},
        {"emf of exactly 100 bytes", IsEmfImage, emfHeader(), 0, false},
        {"emf without signature", IsEmfImage, badSignature, 1, false},
        {"wmf with correct checksum", IsWmfImage, wmfHeader(), 1, true},
        {"wmf of exactly 22 bytes", IsWmfImage, wmfHeader(), 0, false},
        {"wmf with wrong checksum", IsWmfImage, badSum, 1, false},
    };
    for (const Case& c : cases) {
        // Three bytes of other data first: the detector starts where it is.
        std::vector<Byte> bytes = {7, 7, 7};
        bytes.insert(bytes.end(), c.header.begin(), c.header.end());
        auto s = sniffStreamOf(bytes, bytes.size() + c.extra);
        s->SetPosition(3);
        EXPECT_EQ(c.detect(*s), c.expected) << c.name;
        // The metafile detectors must restore the position they were called at, not reset it to
        // zero.
        EXPECT_EQ(s->GetPosition(), 3) << c.name;
    }
}

TEST(PictureDetect, ParadoxGraphic) {
    // Layout traced from the cases: four leading bytes, then a little-endian 32-bit length at
    // bytes 4 to 7, then that many data bytes. Here the length is 3 and the total is 8 + 3 = 11,
    // so the blob matches.
    std::vector<Byte> blob = {1, 0, 0, 1, 3, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_TRUE(IsParadoxGraphic(blob));
    blob.push_back('d');  // the length word no longer matches
    EXPECT_FALSE(IsParadoxGraphic(blob));
    // Seven bytes are one short of the eight-byte header, so the blob is rejected.
    EXPECT_FALSE(IsParadoxGraphic(std::vector<Byte>{1, 0, 0, 1, 0, 0, 0}));
    // A length of 0 with exactly the eight header bytes is accepted.
    EXPECT_TRUE(IsParadoxGraphic(std::vector<Byte>{1, 0, 0, 1, 0, 0, 0, 0}));
    // A first byte of 2 instead of 1 is rejected, although the length still matches.
    EXPECT_FALSE(IsParadoxGraphic(std::vector<Byte>{2, 0, 0, 1, 0, 0, 0, 0}));
}
