// Sections: extended floats, writer, reader, pictures.
#include "persistence/RecordIO.h"

#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "model/Messages.h"
#include "model/PictureDetect.h"
#include "model/StreamUtils.h"
#include "platform/graphics/Graphic.h"

namespace kiv {

// ---- Extended floats ----

void EncodeExt80(Extended Value, Byte Out[10]) {
    // Zero of either sign leaves mantissa and exponent at 0, so only the sign bit can be set: -0.0
    // writes nine zero bytes and then 0x80.
    std::uint64_t mantissa = 0;
    unsigned exponent = 0;
    const bool negative = std::signbit(Value);
    if (std::isnan(Value)) {
        // Every NaN becomes one pattern: an all-ones exponent with the top two mantissa bits set,
        // the explicit integer bit among them. Only the input's sign survives.
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(Value)) {
        // Infinity keeps only the explicit integer bit.
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (Value != 0) {
        int e = 0;
        const Extended m = std::frexp(std::fabs(Value), &e);  // [0.5, 1) * 2^e
        // Example: 1.0 gives m = 0.5 and e = 1, so biased = 16383 (0x3FFF) and mantissa = 0.5 *
        // 2^64 = 2^63, the integer bit alone. frexp's [0.5, 1) range scaled by 2^64 lands in
        // [2^63, 2^64).
        const int biased = e - 1 + 16383;
        if (biased > 0) {
            exponent = static_cast<unsigned>(biased);
            mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
        } else {  // denormal: exponent field 0 stands for 2^-16382
            // Here Value = mantissa * 2^(-16382-63), so the mantissa is |Value| scaled up by
            // 2^(16382+63), and the integer bit stays clear.
            mantissa = static_cast<std::uint64_t>(std::ldexp(std::fabs(Value), 16382 + 63));
        }
    }
    // The mantissa goes low byte first, then the 16-bit sign-and-exponent word, also
    // little-endian.
    for (int i = 0; i < 8; ++i) Out[i] = static_cast<Byte>(mantissa >> (8 * i));
    const unsigned top = exponent | (negative ? 0x8000u : 0u);
    Out[8] = static_cast<Byte>(top);
    Out[9] = static_cast<Byte>(top >> 8);
}

Extended DecodeExt80(const Byte In[10]) {
    std::uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i) mantissa |= static_cast<std::uint64_t>(In[i]) << (8 * i);
    const unsigned top = In[8] | (In[9] << 8);
    const bool negative = (top & 0x8000u) != 0;
    const int exponent = static_cast<int>(top & 0x7FFFu);
    Extended value{};
    // For an all-ones exponent, shifting out the integer bit tells infinity (no other bit set)
    // from NaN.
    if (exponent == 0x7FFF) {
        value = (mantissa << 1) == 0 ? HUGE_VALL : NAN;
    } else {
        // An exponent field of 0 counts as 1, the denormal scale, and the 63 turns the integer-bit
        // mantissa into a fraction. For 0x3FFF and 2^63, e = -63, which gives 1.0.
        const int e = (exponent == 0 ? 1 : exponent) - 16383 - 63;
        value = std::ldexp(static_cast<Extended>(mantissa), e);
    }
    // The sign is applied last, so a zero with the sign bit set decodes as -0.
    return negative ? -value : value;
}

// ---- Writer ----

void TRecordWriter::Int32(std::int32_t Value) {
    // The unsigned cast gives two's-complement bytes: -1 writes FF FF FF FF.
    const auto u = static_cast<std::uint32_t>(Value);
    const Byte b[4] = {static_cast<Byte>(u), static_cast<Byte>(u >> 8), static_cast<Byte>(u >> 16),
                       static_cast<Byte>(u >> 24)};
    put(b, 4);
}

void TRecordWriter::Int16(std::int16_t Value) {
    const auto u = static_cast<std::uint16_t>(Value);
    const Byte b[2] = {static_cast<Byte>(u), static_cast<Byte>(u >> 8)};
    put(b, 2);
}

void TRecordWriter::Ext80(Extended Value) {
    Byte b[10];
    EncodeExt80(Value, b);
    put(b, 10);
}

void TRecordWriter::F64(double Value) {
    std::uint64_t u;
    std::memcpy(&u, &Value, 8);
    Byte b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<Byte>(u >> (8 * i));
    put(b, 8);
}

void TRecordWriter::Text(const WideString& Value) {
    // Without a byte buffer, the stream's own text saver writes the record.
    if (!FBytes) {
        SaveTextToStream(*FStream, Value);
        return;
    }
    // The text record: int32 byte length, then the UTF-16LE code units.
    const Int64 length = 2 * static_cast<Int64>(Value.size());
    // The byte count must fit the int32 prefix, so a string of more than about 2^30 code units
    // raises instead of writing a wrapped length.
    if (length > INT32_MAX) throw EWriteError(LoadResString(SInvalidDataType));
    Int32(static_cast<std::int32_t>(length));
    const std::size_t at = FBytes->size();
    // The buffer grows once for the whole text, and the units are stored in place, two bytes each,
    // low byte first.
    FBytes->resize(at + static_cast<std::size_t>(length));
    Byte* out = FBytes->data() + at;
    for (const char16_t unit : Value) {
        *out++ = static_cast<Byte>(unit);
        *out++ = static_cast<Byte>(unit >> 8);
    }
}

void TRecordWriter::Blob(const void* Data, Int64 Count) {
    // Count is stored as an int32 prefix; a count of zero writes only the prefix.
    if (Count > INT32_MAX) throw EWriteError(LoadResString(SInvalidDataType));
    Int32(static_cast<std::int32_t>(Count));
    if (Count > 0) put(Data, static_cast<std::size_t>(Count));
}

void TRecordWriter::Picture(TPicture* Picture) {
    TGraphic* graphic = Picture != nullptr ? Picture->GetGraphic() : nullptr;
    // No picture, no graphic, or a graphic with no area all write the same four zero bytes as an
    // empty blob.
    if (graphic == nullptr || graphic->GetWidth() <= 0 || graphic->GetHeight() <= 0) {
        Int32(0);
        return;
    }
    TMemoryStream bytes;
    // The graphic is serialised to memory first so that its byte count is known for the blob
    // prefix.
    graphic->SaveToStream(bytes);
    Blob(bytes.Memory(), bytes.GetSize());
}

// ---- Reader ----

TRecordReader::TRecordReader(TStream& Stream)
    : FStream(Stream),
      FMemory(typeid(Stream) == typeid(TMemoryStream) ? static_cast<TMemoryStream*>(&Stream) : nullptr) {}

bool TRecordReader::take(void* Out, std::size_t Count) {
    // FMemory is set only when the stream's dynamic type is exactly TMemoryStream, not a subclass;
    // every other stream takes the checked path below.
    if (FMemory) return FMemory->TakeBytes(Out, Count);
    // Remaining is checked before ReadBuffer, so a short field answers false with the position
    // unchanged.
    if (!Has(static_cast<Int64>(Count))) return false;
    FStream.ReadBuffer(Out, static_cast<Int64>(Count));
    return true;
}

bool TRecordReader::Tag(char (&Out)[5]) {
    if (!take(Out, 4)) return false;
    Out[4] = 0;
    return true;
}

bool TRecordReader::Int32(std::int32_t& Out) {
    Byte b[4];
    if (!take(b, 4)) return false;
    Out = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
    return true;
}

bool TRecordReader::Int16(std::int16_t& Out) {
    Byte b[2];
    if (!take(b, 2)) return false;
    // The bytes FF FF give 0xFFFF as an int, which the cast turns into -1.
    Out = static_cast<std::int16_t>(b[0] | (b[1] << 8));
    return true;
}

bool TRecordReader::Uint8(Byte& Out) { return take(&Out, 1); }

bool TRecordReader::Bool(bool& Out) {
    Byte b{};
    if (!Uint8(b)) return false;
    // Any nonzero byte reads as true.
    Out = b != 0;
    return true;
}

bool TRecordReader::Ext80(Extended& Out) {
    Byte b[10];
    if (!take(b, 10)) return false;
    Out = DecodeExt80(b);
    return true;
}

bool TRecordReader::F64(double& Out) {
    Byte b[8];
    if (!take(b, 8)) return false;
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    std::memcpy(&Out, &u, 8);
    return true;
}

bool TRecordReader::Text(WideString& Out) {
    // Only the four-byte length is checked here; the text loader handles the rest according to
    // StreamVersion.
    if (!Has(4)) return false;
    Out = LoadTextFromStream2(FStream, StreamVersion);
    return true;
}

bool TRecordReader::Skip(Int64 Count) {
    // A negative count, or one past the end, answers false without moving.
    if (Count < 0 || !Has(Count)) return false;
    FStream.Seek(Count, soCurrent);
    return true;
}

// ---- Pictures ----

void LoadPictureBytes(TPicture& Picture, TMemoryStream& Bytes) {
    const char16_t* extension = nullptr;
    // Detection starts from the beginning, and the EMF and WMF tests rewind again through their
    // comma expressions.
    Bytes.SetPosition(0);
    if (IsBitmap(Bytes))
        extension = u".bmp";
    else if (IsJpegImage(Bytes))
        extension = u".jpg";
    else if (IsGifImage(Bytes))
        extension = u".gif";
    else if ((Bytes.SetPosition(0), IsEmfImage(Bytes)))
        extension = u".emf";
    else if ((Bytes.SetPosition(0), IsWmfImage(Bytes)))
        extension = u".wmf";
    else if (IsIconImage(Bytes))
        extension = u".ico";
    // Unrecognised bytes return here and leave Picture unchanged.
    if (extension == nullptr) return;
    // The bytes are loaded from memory by the class registered for the
    // extension, the same class a temporary file of that name would reach.
    try {
        std::unique_ptr<TGraphic> graphic = TPicture::CreateForExtension(extension);
        if (graphic == nullptr) return;  // no class yet for this format
        // The stream is rewound so the load reads from byte 0, wherever the detectors left the
        // position.
        Bytes.SetPosition(0);
        graphic->LoadFromStream(Bytes);
        // The new graphic replaces the old one only after LoadFromStream returns; a throw before
        // this point keeps the old graphic.
        Picture.TakeGraphic(std::move(graphic));
    } catch (const Exception&) {
        // A picture that does not load leaves the old one.
    }
}

}  // namespace kiv
