#include "model/PictureDetect.h"

#include <cstring>

namespace kiv {

namespace {

std::uint16_t word16(const Byte* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t word32(const Byte* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads `count` bytes from the start when the stream is larger than `count`;
// the stream is at position 0 afterwards in every case but an empty stream,
// which is not touched.
bool readHeader(TStream& stream, Byte* buffer, Int64 count) {
    if (stream.GetSize() <= 0) return false;
    stream.SetPosition(0);
    if (stream.GetSize() <= count) return false;
    stream.ReadBuffer(buffer, count);
    stream.SetPosition(0);
    return true;
}

// Reads `count` bytes at the current position when more than that remain,
// then seeks back by as many.
bool peekHere(TStream& stream, Byte* buffer, Int64 count) {
    if (stream.Remaining() <= count) return false;
    stream.ReadBuffer(buffer, count);
    stream.Seek(-count, soCurrent);
    return true;
}

}  // namespace

bool IsBitmap(TStream& Stream) {
    Byte header[14];
    return readHeader(Stream, header, sizeof header) && word16(header) == 0x4D42;
}

bool IsJpegImage(TStream& Stream) {
    Byte header[2];
    return readHeader(Stream, header, sizeof header) && header[0] == 0xFF && header[1] == 0xD8;
}

bool IsGifImage(TStream& Stream) {
    Byte header[6];
    if (!readHeader(Stream, header, sizeof header)) return false;
    auto upper = [](Byte c) { return c >= 'a' && c <= 'z' ? static_cast<Byte>(c - 32) : c; };
    return upper(header[0]) == 'G' && upper(header[1]) == 'I' && upper(header[2]) == 'F';
}

bool IsEmfImage(TStream& Stream) {
    Byte header[100];
    return peekHere(Stream, header, sizeof header) && word32(header) == 1 &&
           word32(header + 40) == 0x464D4520;
}

bool IsWmfImage(TStream& Stream) {
    Byte header[22];
    if (!peekHere(Stream, header, sizeof header) || word32(header) != 0x9AC6CDD7u) return false;
    std::uint16_t checksum = 0;
    for (int offset = 0; offset < 20; offset += 2) checksum ^= word16(header + offset);
    return word16(header + 20) == checksum;
}

bool IsIconImage(TStream& Stream) {
    // Too short for an icon directory is no icon, not a read error.
    Stream.SetPosition(0);
    if (Stream.GetSize() < 6) return false;
    Byte header[6];
    Stream.ReadBuffer(header, sizeof header);
    Stream.SetPosition(0);
    return word16(header + 2) < 2;
}

bool IsParadoxGraphic(std::span<const Byte> Blob) {
    if (Blob.size() < 8) return false;
    return word16(Blob.data()) == 1 && word16(Blob.data() + 2) == 0x0100 &&
           word32(Blob.data() + 4) == Blob.size() - 8;
}

}  // namespace kiv
