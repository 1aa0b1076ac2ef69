// TMetafileEn and TMetafileCanvasEn: the shared image record, sizes and
// handle, streams and form data, the clipboard, and the recording canvas.
#include "printing/KivMetafile.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/Emf.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Wmf.h"

namespace kiv {

namespace {

// The placeable header read and written below: the key at offset 0, the box at 6 to 12, the inch
// at 14 and the checksum at 20.
constexpr int kPlaceableHeaderSize = 22;
// A palette holds at most this many entries, whatever a file claims.
constexpr unsigned kLargestPalette = 256;

// The screen's pixels per inch, which sizes in 0.01 mm are shown at.
int ScreenLogPixels() {
    // Queried once and kept in a function-local static. Conversions use pixels = hundredths * dpi
    // / 2540, so 2540 (one inch) at 96 dpi gives 96.
    static const int pixels = GetDeviceCaps(nullptr, LOGPIXELSY);
    return pixels;
}

// Computes to - from with from widened to 64 bits through ClampedSum, so extreme frame edges do
// not overflow. An inverted frame gives 0.
int Extent(std::int32_t from, std::int32_t to) { return std::max(0, ClampedSum(to, -std::int64_t{from})); }

// The header's millimetres across its device (0.01 mm units), from the
// whole-millimetre fields, or the micrometre ones where those are missing.
long long HundredthsAcross(int millimetres, int micrometres) {
    // 210 mm gives 21000. With millimetres 0 and micrometres 209996, (209996 + 5) / 10 = 21000,
    // rounding to the nearest hundredth.
    return millimetres > 0 ? millimetres * 100LL : (micrometres + 5LL) / 10;
}

// Little-endian reads and writes that do not depend on the host's byte order or alignment.
std::uint16_t U16(const Byte* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const Byte* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void Put16(Byte* p, std::uint16_t v) {
    p[0] = static_cast<Byte>(v);
    p[1] = static_cast<Byte>(v >> 8);
}

// XOR of the first ten 16-bit words, bytes 0 to 19: everything before the checksum field at offset
// 20.
std::uint16_t PlaceableChecksum(const Byte* header) {
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= U16(header + 2 * i);
    return sum;
}

}  // namespace

// ---- TMetafileImage ----

TMetafileImage::~TMetafileImage() {
    // The record owns both handles. They are released when the last metafile sharing this record
    // lets go of it.
    DeleteEnhMetaFile(FHandle);
    DeleteObject(FPalette);
}

// ---- TMetafileEn ----

TMetafileEn::TMetafileEn() {
    // Transparency is set on the base directly, because this class's SetTransparent ignores its
    // argument. A freshly made empty image starts out unmodified.
    TGraphic::SetTransparent(true);
    NewImage();
    SetModified(false);
}

TMetafileEn::~TMetafileEn() = default;

// Assign lets several metafiles share one record, and every mutator calls UniqueImage first,
// making this copy-on-write.
void TMetafileEn::NewImage() { FImage = std::make_shared<TMetafileImage>(); }

// Clear swaps in a new empty record rather than emptying the shared one, so other metafiles
// sharing it keep their picture.
void TMetafileEn::Clear() {
    NewImage();
    Changed(this);
}

// Before a change, a shared record is replaced by a private copy holding its own handle copy and
// sizes. The palette is not copied; GetPalette rebuilds it from the handle when asked.
void TMetafileEn::UniqueImage() {
    if (!FImage) {
        NewImage();
        return;
    }
    if (FImage.use_count() == 1) return;
    auto image = std::make_shared<TMetafileImage>();
    if (FImage->FHandle) image->FHandle = CopyEnhMetaFile(FImage->FHandle);
    image->FWidth = FImage->FWidth;
    image->FHeight = FImage->FHeight;
    image->FInch = FImage->FInch;
    image->FTempWidth = FImage->FTempWidth;
    image->FTempHeight = FImage->FTempHeight;
    FImage = std::move(image);
}

// The cases are: self, which does nothing; a platform TMetafile, which passes through a stream;
// another TMetafileEn, which shares its record; null, which gives an empty enhanced image;
// anything else, which goes to the base class.
void TMetafileEn::Assign(const TPersistent* Source) {
    if (Source == this) return;
    if (auto* metafile = dynamic_cast<const TMetafile*>(Source)) {
        // The platform's metafile comes across as its file.
        if (metafile->GetEmpty()) {
            Assign(nullptr);
            return;
        }
        TMemoryStream stream;
        const_cast<TMetafile*>(metafile)->SaveToStream(stream);
        stream.SetPosition(0);
        LoadFromStream(stream);
        return;
    }
    auto* other = dynamic_cast<const TMetafileEn*>(Source);
    if (Source && !other) {
        TGraphic::Assign(Source);
        return;
    }
    const HPALETTE oldPalette = FImage ? FImage->FPalette : nullptr;
    if (other) {
        FImage = other->FImage;
        FEnhanced = other->FEnhanced;
        if (!FImage) NewImage();
    } else {
        NewImage();
        FEnhanced = true;
    }
    const HPALETTE palette = FImage->FPalette;
    // True only when the assignment brought a non-null palette different from the one held before.
    FPaletteModified = palette != oldPalette && palette;
    Changed(this);
}

void TMetafileEn::AssignTo(TPersistent* Dest) const {
    auto* metafile = dynamic_cast<TMetafile*>(Dest);
    if (!metafile) {
        TGraphic::AssignTo(Dest);
        return;
    }
    // With no handle allocated the destination is emptied. Otherwise it loads this image in this
    // object's own format, enhanced or placeable.
    if (!HandleAllocated()) {
        metafile->Clear();
        return;
    }
    TMemoryStream stream;
    const_cast<TMetafileEn*>(this)->SaveToStream(stream);
    stream.SetPosition(0);
    metafile->LoadFromStream(stream);
}

bool TMetafileEn::GetEmpty() const { return !FImage || !FImage->FHandle; }

// With a nonzero inch (a placeable file), hundredths convert through the screen dpi. Otherwise
// FWidth is scaled by the header's device pixels over its device hundredths. For example, 21000
// with 1920 pixels across 50800 gives about 794. Without a readable header, the width parked by
// SetWidth is returned.
int TMetafileEn::GetWidth() const {
    if (!FImage) return 0;
    if (FImage->FInch != 0) return MulDiv(FImage->FWidth, ScreenLogPixels(), 2540);
    TEmfHeader h;
    if (!GetEnhMetaFileHeader(FImage->FHandle, h)) return FImage->FTempWidth;
    return std::max(
        0, MulDiv(FImage->FWidth, h.Device.cx, HundredthsAcross(h.Millimeters.cx, h.Micrometers.cx)));
}

int TMetafileEn::GetHeight() const {
    if (!FImage) return 0;
    if (FImage->FInch != 0) return MulDiv(FImage->FHeight, ScreenLogPixels(), 2540);
    TEmfHeader h;
    if (!GetEnhMetaFileHeader(FImage->FHandle, h)) return FImage->FTempHeight;
    return std::max(
        0, MulDiv(FImage->FHeight, h.Device.cy, HundredthsAcross(h.Millimeters.cy, h.Micrometers.cy)));
}

// The inverse of GetWidth. On an image without a readable header the value is parked in
// FTempWidth, which GetWidth returns until SetMMWidth or SetHandle resets it to 0.
void TMetafileEn::SetWidth(int Value) {
    UniqueImage();
    if (FImage->FInch != 0) {
        SetMMWidth(MulDiv(Value, 2540, ScreenLogPixels()));
        return;
    }
    TEmfHeader h;
    if (GetEnhMetaFileHeader(FImage->FHandle, h))
        SetMMWidth(MulDiv(Value, HundredthsAcross(h.Millimeters.cx, h.Micrometers.cx), h.Device.cx));
    else
        FImage->FTempWidth = Value;
}

void TMetafileEn::SetHeight(int Value) {
    UniqueImage();
    if (FImage->FInch != 0) {
        SetMMHeight(MulDiv(Value, 2540, ScreenLogPixels()));
        return;
    }
    TEmfHeader h;
    if (GetEnhMetaFileHeader(FImage->FHandle, h))
        SetMMHeight(MulDiv(Value, HundredthsAcross(h.Millimeters.cy, h.Micrometers.cy), h.Device.cy));
    else
        FImage->FTempHeight = Value;
}

int TMetafileEn::GetMMWidth() const { return FImage ? FImage->FWidth : 0; }
int TMetafileEn::GetMMHeight() const { return FImage ? FImage->FHeight : 0; }

// Returns early only when neither the width nor a parked pixel width would change. Changed fires
// only if the stored hundredths actually differ.
void TMetafileEn::SetMMWidth(int Value) {
    if (FImage && FImage->FWidth == Value && FImage->FTempWidth == 0) return;
    UniqueImage();
    FImage->FTempWidth = 0;
    if (FImage->FWidth == Value) return;
    FImage->FWidth = Value;
    Changed(this);
}

void TMetafileEn::SetMMHeight(int Value) {
    if (FImage && FImage->FHeight == Value && FImage->FTempHeight == 0) return;
    UniqueImage();
    FImage->FTempHeight = 0;
    if (FImage->FHeight == Value) return;
    FImage->FHeight = Value;
    Changed(this);
}

void TMetafileEn::SetInch(std::uint16_t Value) {
    if (GetInch() == Value) return;
    UniqueImage();
    FImage->FInch = Value;
    Changed(this);
}

void TMetafileEn::SetTransparent(bool) {
    // A metafile is always drawn over what is there.
}

// The header is checked before anything is modified. The old handle is deleted unless it is the
// same one, and the palette is dropped so GetPalette rebuilds it. Sizes come from the header's
// frame, which is in 0.01 mm.
void TMetafileEn::SetHandle(HENHMETAFILE Value) {
    TEmfHeader h;
    if (Value && !GetEnhMetaFileHeader(Value, h)) InvalidMetafile();
    UniqueImage();
    if (FImage->FHandle != Value) DeleteEnhMetaFile(FImage->FHandle);
    DeleteObject(FImage->FPalette);
    FImage->FPalette = nullptr;
    FImage->FHandle = Value;
    FImage->FTempWidth = 0;
    FImage->FTempHeight = 0;
    if (Value) {
        FImage->FWidth = Extent(h.Frame.Left, h.Frame.Right);
        FImage->FHeight = Extent(h.Frame.Top, h.Frame.Bottom);
    }
    FPaletteModified = false;
    Changed(this);
}

// The caller takes ownership of the handle. The record is unshared first so that other metafiles
// keep theirs, and the sizes are left in place.
HENHMETAFILE TMetafileEn::ReleaseHandle() {
    UniqueImage();
    HENHMETAFILE handle = FImage->FHandle;
    FImage->FHandle = nullptr;
    return handle;
}

HPALETTE TMetafileEn::GetPalette() const {
    if (!FImage || !FImage->FHandle) return nullptr;
    if (FImage->FPalette) return FImage->FPalette;
    // A call with a zero count and no buffer only asks how many entries there are.
    unsigned count = GetEnhMetaFilePaletteEntries(FImage->FHandle, 0, nullptr);
    if (count == 0) return nullptr;
    // A logical palette holds 256 entries at most: more are cut to the
    // first 256 (taking the count's low byte would make 300 into 44).
    count = std::min(count, kLargestPalette);
    std::vector<PALETTEENTRY> entries(count);
    GetEnhMetaFilePaletteEntries(FImage->FHandle, count, entries.data());
    // Cached in the shared record, so later calls and sharers reuse it until SetHandle drops it.
    FImage->FPalette = CreatePalette(entries);
    return FImage->FPalette;
}

void TMetafileEn::Draw(TCanvas& ACanvas, const TRect& Rect) {
    // Canvases here are true colour, so the palette needs no realising.
    if (FImage && FImage->FHandle) PlayEnhMetaFile(&ACanvas, FImage->FHandle, Rect);
}

WideString TMetafileEn::GetCreatedBy() const {
    TEmfHeader h;
    return FImage && GetEnhMetaFileHeader(FImage->FHandle, h) ? h.CreatedBy : WideString();
}

WideString TMetafileEn::GetDescription() const {
    TEmfHeader h;
    return FImage && GetEnhMetaFileHeader(FImage->FHandle, h) ? h.Description : WideString();
}

// ---- Reading ----

bool TMetafileEn::TestEMF(TStream& Stream) { return TMetafile::TestEMF(Stream); }

// The 100-byte head carries the signature at offset 40 and the file's total length at 48. A total
// above the bytes available is rejected before the buffer grows. The stream is left just past the
// file's own bytes, which may be fewer than Length.
std::shared_ptr<TMetafileImage> TMetafileEn::ReadEMFStream(TStream& Stream, Int64 Length) const {
    std::array<Byte, 100> head{};
    Stream.ReadBuffer(head.data(), 100);
    if (U32(head.data() + 40) != EMF_SIGNATURE) InvalidMetafile();
    // The file's own length must be there before anything is allocated.
    const std::uint32_t total = U32(head.data() + 48);
    if (total < 100 || total > Length) InvalidMetafile();
    std::vector<Byte> bits(head.begin(), head.end());
    bits.resize(total);
    Stream.ReadBuffer(bits.data() + 100, total - 100);
    auto image = std::make_shared<TMetafileImage>();
    image->FHandle = SetEnhMetaFileBits(bits);
    TEmfHeader h;
    if (!GetEnhMetaFileHeader(image->FHandle, h)) InvalidMetafile();
    image->FInch = 0;
    image->FWidth = Extent(h.Frame.Left, h.Frame.Right);
    image->FHeight = Extent(h.Frame.Top, h.Frame.Bottom);
    return image;
}

std::shared_ptr<TMetafileImage> TMetafileEn::ReadWMFStream(TStream& Stream, Int64 Length) const {
    // Requires more than the 22-byte header and at most 0x40000000 bytes in total.
    if (Length <= kPlaceableHeaderSize || Length > 0x40000000) InvalidMetafile();
    std::vector<Byte> file(kPlaceableHeaderSize);
    Stream.ReadBuffer(file.data(), kPlaceableHeaderSize);
    if (U32(file.data()) != WMF_PLACEABLE_KEY || U16(file.data() + 20) != PlaceableChecksum(file.data()))
        InvalidMetafile();
    file.resize(static_cast<size_t>(Length));
    Stream.ReadBuffer(file.data() + kPlaceableHeaderSize, Length - kPlaceableHeaderSize);
    // Safe to keep, since file is not resized after this point.
    const Byte* header = file.data();
    // The platform's metafile translates the records and keeps the file.
    TMemoryStream stream;
    stream.WriteBuffer(file.data(), Length);
    stream.SetPosition(0);
    TMetafile picture;
    try {
        picture.LoadFromStream(stream);
    } catch (const Exception&) {
        // Any failure of the platform loader is reported as an invalid metafile.
        InvalidMetafile();
    }
    auto image = std::make_shared<TMetafileImage>();
    image->FHandle = CopyEnhMetaFile(picture);
    if (!image->FHandle) InvalidMetafile();
    // An inch of 0 is taken as 96. The box fields are signed 16-bit: a box from 0 to 1440 at 1440
    // per inch gives 2540 hundredths, one inch.
    image->FInch = U16(header + 14);
    const int inch = image->FInch ? image->FInch : 96;
    const auto box = [&](int offset) { return static_cast<std::int16_t>(U16(header + offset)); };
    image->FWidth = MulDiv(box(10) - box(6), 2540, inch);
    image->FHeight = MulDiv(box(12) - box(8), 2540, inch);
    return image;
}

std::shared_ptr<TMetafileImage> TMetafileEn::ReadImage(TStream& Stream, Int64 Length, bool& Enhanced) const {
    // On any failure the stream returns to where reading began, so the caller can try another
    // reader.
    const Int64 position = Stream.GetPosition();
    try {
        Enhanced = TestEMF(Stream);
        return Enhanced ? ReadEMFStream(Stream, Length) : ReadWMFStream(Stream, Length);
    } catch (...) {
        Stream.SetPosition(position);
        throw;
    }
}

void TMetafileEn::TakeImage(std::shared_ptr<TMetafileImage> Image, bool Enhanced) {
    FImage = std::move(Image);
    FEnhanced = Enhanced;
    // Builds the palette now; FPaletteModified is true exactly when the new image has one.
    FPaletteModified = GetPalette() != nullptr;
    Changed(this);
}

void TMetafileEn::LoadFromStream(TStream& Stream) {
    bool enhanced = true;
    auto image = ReadImage(Stream, Stream.GetSize() - Stream.GetPosition(), enhanced);
    TakeImage(std::move(image), enhanced);
}

// Form data holds a 32-bit length that counts itself, then the picture. A length of 4 or less
// means an empty image. A length larger than what remains restores the position and fails.
void TMetafileEn::ReadData(TStream& Stream) {
    const Int64 position = Stream.GetPosition();
    std::int32_t length = 0;
    Stream.ReadBuffer(&length, 4);
    if (length <= 4) {
        Assign(nullptr);
        return;
    }
    if (length - 4 > Stream.GetSize() - Stream.GetPosition()) {
        Stream.SetPosition(position);
        InvalidMetafile();
    }
    bool enhanced = true;
    std::shared_ptr<TMetafileImage> image;
    try {
        image = ReadImage(Stream, length - 4, enhanced);
    } catch (...) {
        Stream.SetPosition(position);
        throw;
    }
    // The next property follows the whole block, however much of it the
    // picture used.
    Stream.SetPosition(position + length);
    TakeImage(std::move(image), enhanced);
}

// ---- Writing ----

void TMetafileEn::WriteEMFStream(TStream& Stream) const {
    // The first call asks for the size and the second fills the buffer.
    const unsigned size = GetEnhMetaFileBits(FImage->FHandle, 0, nullptr);
    if (size == 0) return;
    std::vector<Byte> bits(size);
    GetEnhMetaFileBits(FImage->FHandle, size, bits.data());
    Stream.WriteBuffer(bits.data(), size);
}

void TMetafileEn::WriteWMFStream(TStream& Stream) const {
    if (!FImage->FHandle) return;
    const int inch = FImage->FInch ? FImage->FInch : 96;
    // Hundredths are converted to units at the file's inch: 2540 at 96 gives 96. The results must
    // fit the header's 16-bit box, from 0 to 32767.
    const int right = MulDiv(FImage->FWidth, inch, 2540);
    const int bottom = MulDiv(FImage->FHeight, inch, 2540);
    if (right < 0 || bottom < 0 || right > 32767 || bottom > 32767)
        throw EInvalidGraphicOperation("The metafile is too large for a placeable metafile");
    const std::vector<Byte> file =
        GetPlaceableMetaFileBits(FImage->FHandle, static_cast<std::uint16_t>(inch));
    // The header built here has the key, a box from 0, 0 to right, bottom, the inch and the
    // checksum; the remaining bytes stay zero.
    if (file.size() <= kPlaceableHeaderSize) throw EOutOfResources("Out of system resources");
    std::array<Byte, kPlaceableHeaderSize> header{};
    const auto put32 = [&](int o, std::uint32_t v) {
        Put16(header.data() + o, static_cast<std::uint16_t>(v));
        Put16(header.data() + o + 2, static_cast<std::uint16_t>(v >> 16));
    };
    put32(0, WMF_PLACEABLE_KEY);
    Put16(header.data() + 10, static_cast<std::uint16_t>(right));
    Put16(header.data() + 12, static_cast<std::uint16_t>(bottom));
    Put16(header.data() + 14, static_cast<std::uint16_t>(inch));
    Put16(header.data() + 20, PlaceableChecksum(header.data()));
    // A file read keeps its own header while it says the same size, so that
    // it saves back byte for byte (its box need not start at 0, 0).
    const Byte* own = file.data();
    const auto box = [&](int offset) { return static_cast<std::int16_t>(U16(own + offset)); };
    const bool same = U16(own + 14) == inch && box(10) - box(6) == right && box(12) - box(8) == bottom;
    Stream.WriteBuffer(same ? own : header.data(), kPlaceableHeaderSize);
    Stream.WriteBuffer(file.data() + kPlaceableHeaderSize,
                       static_cast<Int64>(file.size()) - kPlaceableHeaderSize);
}

void TMetafileEn::SaveToStream(TStream& Stream) {
    if (!FImage) return;
    if (FEnhanced)
        WriteEMFStream(Stream);
    else
        WriteWMFStream(Stream);
}

// A .wmf extension in any letter case forces the placeable format for this save only. The flag is
// restored afterwards, even if saving throws.
void TMetafileEn::SaveToFile(const WideString& FileName) {
    const bool enhanced = FEnhanced;
    if (LowerCase(ExtractFileExt(FileName)) == u".wmf") FEnhanced = false;
    try {
        TGraphic::SaveToFile(FileName);
    } catch (...) {
        FEnhanced = enhanced;
        throw;
    }
    FEnhanced = enhanced;
}

// The length is written as a placeholder and filled in once the picture is written. It counts its
// own 4 bytes, matching ReadData's length - 4. Nothing is written without an image record.
void TMetafileEn::WriteData(TStream& Stream) {
    if (!FImage) return;
    const Int64 start = Stream.GetPosition();
    const std::int32_t placeholder = 0;
    Stream.WriteBuffer(&placeholder, 4);
    SaveToStream(Stream);
    const Int64 end = Stream.GetPosition();
    const auto length = static_cast<std::int32_t>(end - start);
    Stream.SetPosition(start);
    Stream.WriteBuffer(&length, 4);
    Stream.SetPosition(end);
}

// ---- Clipboard ----

void TMetafileEn::SaveToClipboardFormat(UINT& AFormat, std::vector<Byte>& AData, HPALETTE& APalette) const {
    // The clipboard always receives enhanced bits and no palette, whatever FEnhanced says.
    if (!FImage) return;
    AFormat = CF_ENHMETAFILE;
    AData.assign(GetEnhMetaFileBits(FImage->FHandle, 0, nullptr), 0);
    if (!AData.empty())
        GetEnhMetaFileBits(FImage->FHandle, static_cast<unsigned>(AData.size()), AData.data());
    APalette = nullptr;
}

// Ignores its arguments and reads the clipboard's own CF_ENHMETAFILE data.
void TMetafileEn::LoadFromClipboardFormat(UINT, const std::vector<Byte>&, HPALETTE) {
    loadClipboardBytes(Clipboard().GetData(CF_ENHMETAFILE));
}

void TMetafileEn::LoadFromClipboardFormat(UINT AFormat, const std::vector<Byte>& AData) {
    // No bytes given: the clipboard's own CF_ENHMETAFILE.
    if (AData.empty()) {
        LoadFromClipboardFormat(AFormat, AData, nullptr);
        return;
    }
    if (AFormat != CF_ENHMETAFILE) throw EInvalidGraphic("Unsupported clipboard format");
    loadClipboardBytes(AData);
}

void TMetafileEn::loadClipboardBytes(const std::vector<Byte>& Data) {
    // Empty bytes are refused as an unsupported format. Otherwise the bytes become a new enhanced
    // image sized from its frame.
    if (Data.empty()) throw EInvalidGraphic("Unsupported clipboard format");
    auto image = std::make_shared<TMetafileImage>();
    image->FHandle = SetEnhMetaFileBits(Data);
    TEmfHeader h;
    if (!GetEnhMetaFileHeader(image->FHandle, h)) InvalidMetafile();
    image->FWidth = Extent(h.Frame.Left, h.Frame.Right);
    image->FHeight = Extent(h.Frame.Top, h.Frame.Bottom);
    TakeImage(std::move(image), true);
}

void TMetafileEn::SaveToClipboardFormat(UINT& AFormat, std::vector<Byte>& AData) {
    HPALETTE palette = nullptr;
    SaveToClipboardFormat(AFormat, AData, palette);
}

// ---- TMetafileCanvasEn ----

namespace {

// The recording's size in 0.01 mm: the metafile's own, else its pixel size
// on the reference device, else the whole device; the metafile keeps it.
int RecordingMMWidth(TMetafileEn* metafile, HDC reference) {
    // A zero millimetre width is filled in from the pixel width times the device's hundredths per
    // pixel, or the whole device width when the pixel width is 0 too. For example, HORZSIZE 300
    // gives 30000, and 800 of 2400 pixels gives 10000.
    if (!metafile) return 0;
    if (metafile->GetMMWidth() == 0) {
        const int size = GetDeviceCaps(reference, HORZSIZE) * 100;
        const int width = metafile->GetWidth();
        metafile->SetMMWidth(width == 0 ? size : MulDiv(width, size, GetDeviceCaps(reference, HORZRES)));
    }
    return metafile->GetMMWidth();
}

int RecordingMMHeight(TMetafileEn* metafile, HDC reference) {
    if (!metafile) return 0;
    if (metafile->GetMMHeight() == 0) {
        const int size = GetDeviceCaps(reference, VERTSIZE) * 100;
        const int height = metafile->GetHeight();
        metafile->SetMMHeight(height == 0 ? size : MulDiv(height, size, GetDeviceCaps(reference, VERTRES)));
    }
    return metafile->GetMMHeight();
}

}  // namespace

// Delegates with the metafile's own creator and description, so a new recording keeps them.
TMetafileCanvasEn::TMetafileCanvasEn(TMetafileEn* AMetafile, HDC ReferenceDevice)
    : TMetafileCanvasEn(AMetafile, ReferenceDevice, AMetafile ? AMetafile->GetCreatedBy() : WideString(),
                        AMetafile ? AMetafile->GetDescription() : WideString()) {}

// The sizes are worked out, and stored into the metafile, while the base canvas is constructed,
// since they are its arguments.
TMetafileCanvasEn::TMetafileCanvasEn(TMetafileEn* AMetafile, HDC ReferenceDevice, const WideString& CreatedBy,
                                     const WideString& Description)
    : TMetafileCanvas(&Recorded, ReferenceDevice, RecordingMMWidth(AMetafile, ReferenceDevice),
                      RecordingMMHeight(AMetafile, ReferenceDevice), CreatedBy, Description),
      FMetafile(AMetafile) {}

// Finish ends the recording. A copy of it is then handed to the metafile, which owns that copy
// through SetHandle.
TMetafileCanvasEn::~TMetafileCanvasEn() {
    Finish();
    if (!FMetafile) return;
    HENHMETAFILE handle = CopyEnhMetaFile(Recorded);
    if (!handle) return;
    try {
        FMetafile->SetHandle(handle);  // takes the handle before anything can raise
    } catch (const Exception&) {
        // An OnChange handler that raises must not end the program here.
    }
}

}  // namespace kiv
