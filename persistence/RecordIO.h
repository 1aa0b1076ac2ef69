// Field-by-field writing and reading of the package's binary records (cell,
// column and grid records): little-endian integers, one-byte flags and
// enumerations, IEEE doubles, 80-bit extended floats coded byte by byte, text
// records and size-prefixed blobs.
//
// TRecordReader answers false when a field is not there in full (an older
// writer stopped before it), so a reader can stop at any field boundary.  A
// length that the stream cannot hold is damage and raises EReadError.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Streams.h"
#include "platform/core/Types.h"

namespace kiv {

class TPicture;

// The largest size, margin or space in pixels a record may hold, and the
// largest physical size (millimetres or inches) or spacing: far beyond any
// real grid, small enough that sums of them and conversions stay in range.
// A value beyond them is damage.
constexpr std::int32_t kMaxRecordPixels = 1 << 20;
constexpr double kMaxRecordUnits = 1e7;
inline bool SanePixels(std::int64_t Value) { return Value >= -kMaxRecordPixels && Value <= kMaxRecordPixels; }
inline bool SaneUnits(double Value) { return Value >= -kMaxRecordUnits && Value <= kMaxRecordUnits; }

// A stored ordinal as an enumerator; one beyond Last (damage) reads as the
// first enumerator.
template <class E>
E EnumFrom(std::uint32_t Value, E Last) {
    return Value <= static_cast<std::uint32_t>(Last) ? static_cast<E>(Value) : static_cast<E>(0);
}

// The x87 80-bit form: 8 bytes of mantissa (explicit integer bit), then the
// sign and 15-bit biased exponent, little-endian.  Built from the value's
// parts, so it is the same on any host.
void EncodeExt80(Extended Value, Byte Out[10]);
Extended DecodeExt80(const Byte In[10]);

// Writes each field to a stream as it comes, or appends it to a byte buffer:
// records written by the million (a block of cells) go to a buffer, which
// takes no stream call per field.
class TRecordWriter {
public:
    explicit TRecordWriter(TStream& Stream) : FStream(&Stream) {}
    explicit TRecordWriter(std::vector<Byte>& Bytes) : FBytes(&Bytes) {}
    void Tag(const char (&Tag)[5]) { put(Tag, 4); }
    void Int32(std::int32_t Value);
    void Int16(std::int16_t Value);
    void Uint8(Byte Value) { put(&Value, 1); }
    void Bool(bool Value) { Uint8(Value ? 1 : 0); }
    void Ext80(Extended Value);
    void F64(double Value);
    void Text(const WideString& Value);
    // int32 N and N bytes; N is 0 for an empty blob.
    void Blob(const void* Data, Int64 Count);
    // The picture's graphic in its own stream form, or int32 0 when there is
    // no graphic or it has no area.
    void Picture(TPicture* Picture);

private:
    void put(const void* Data, std::size_t Count) {
        if (FBytes) {
            const auto* bytes = static_cast<const Byte*>(Data);
            // A field of a few bytes goes in byte by byte: push_back's inline
            // path costs less than the call of a range insert, and a block
            // of cells takes about a hundred fields per cell.
            if (Count <= 16)
                for (std::size_t i = 0; i < Count; ++i) FBytes->push_back(bytes[i]);
            else
                FBytes->insert(FBytes->end(), bytes, bytes + Count);
        } else if (FStream) {
            FStream->WriteBuffer(Data, static_cast<Int64>(Count));
        }
    }

    TStream* FStream = nullptr;
    std::vector<Byte>* FBytes = nullptr;
};

class TRecordReader {
public:
    explicit TRecordReader(TStream& Stream);
    TStream& Stream() { return FStream; }
    bool Has(Int64 Count) { return FStream.Remaining() >= Count; }
    // Each answers false, reading nothing, when the field is not there in full.
    bool Tag(char (&Out)[5]);
    bool Int32(std::int32_t& Out);
    bool Int16(std::int16_t& Out);
    bool Uint8(Byte& Out);
    bool Bool(bool& Out);
    bool Ext80(Extended& Out);
    bool F64(double& Out);
    // False when the length cannot be read; a length beyond the data (or an
    // odd one from version 9 on) raises EReadError.  Reads by StreamVersion.
    bool Text(WideString& Out);
    bool Skip(Int64 Count);

private:
    // Copies the next Count bytes, or answers false reading nothing.  A plain
    // memory stream (every record is read from one) is read without a
    // virtual call per field.
    bool take(void* Out, std::size_t Count);

    TStream& FStream;
    TMemoryStream* FMemory;
};

// Loads picture bytes (a memory stream at position 0) into Picture: the
// format is recognised by content (bitmap, JPEG, GIF, EMF, WMF, icon, in that
// order) and loaded by the graphic class registered for it.  Bytes no class
// accepts leave Picture as it was; the load's errors are swallowed.
void LoadPictureBytes(TPicture& Picture, TMemoryStream& Bytes);

}  // namespace kiv
