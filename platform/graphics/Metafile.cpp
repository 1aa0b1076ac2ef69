// TMetafile and TMetafileCanvas: the shared content (EMF bytes and the
// recording drawn from), streams, and the recording canvas.
#include "platform/graphics/Metafile.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/Emf.h"
#include "platform/graphics/Wmf.h"

namespace kiv {

// The content: the EMF bytes with their header, and the recording drawn
// from, made on first use for a metafile that was read.
struct TMetafile::TContent {
    std::vector<Byte> Emf;
    std::vector<Byte> Wmf;  // the placeable file read, when it came from one
    TEmfHeader Header;
    int Width = 0;  // pixels of the recording
    int Height = 0;
    std::once_flag Played;
    cairo_surface_t* Recording = nullptr;
    ~TContent() {
        if (Recording) cairo_surface_destroy(Recording);
    }
    cairo_surface_t* Get() {
        std::call_once(Played, [this] {
            if (Recording) return;
            const cairo_rectangle_t extents{0, 0, static_cast<double>(Width), static_cast<double>(Height)};
            cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
            {
                TCanvas canvas;
                canvas.SetVectorTarget(recording, Width, Height);
                PlayEmf(Emf, canvas, TRect{0, 0, Width, Height});
            }
            Recording = recording;
        });
        return Recording;
    }
};

namespace {

constexpr int kLargestPlay = 4096;

int PixelsOfMM(int mm) {
    return static_cast<int>(std::lround(mm * static_cast<double>(ScreenPixelsPerInch) / 2540));
}
int MMOfPixels(int px) { return static_cast<int>(std::lround(px * 2540.0 / ScreenPixelsPerInch)); }

}  // namespace

// The picture starts transparent, so whatever a replay leaves undrawn shows what lies beneath it.
TMetafile::TMetafile() {
    TGraphic::SetTransparent(true);
    SetModified(false);
}

TMetafile::~TMetafile() = default;

// A negative size becomes 0, and an unchanged size returns without calling Changed. The size in
// 0.01 mm is derived from the pixels, so with ScreenPixelsPerInch at 96, SetWidth(96) gives
// FMMWidth 2540.
void TMetafile::SetWidth(int Value) {
    Value = std::max(Value, 0);
    if (Value == FWidth) return;
    FWidth = Value;
    FMMWidth = MMOfPixels(Value);
    Changed(this);
}

void TMetafile::SetHeight(int Value) {
    Value = std::max(Value, 0);
    if (Value == FHeight) return;
    FHeight = Value;
    FMMHeight = MMOfPixels(Value);
    Changed(this);
}

// The pixel size is rounded from the size in 0.01 mm, so a round trip can move it. With
// ScreenPixelsPerInch at 96, SetMMWidth(100) gives lround(3.78) = 4 pixels, and setting 4 pixels
// back gives 106.
void TMetafile::SetMMWidth(int Value) {
    Value = std::max(Value, 0);
    if (Value == FMMWidth) return;
    FMMWidth = Value;
    FWidth = PixelsOfMM(Value);
    Changed(this);
}

void TMetafile::SetMMHeight(int Value) {
    Value = std::max(Value, 0);
    if (Value == FMMHeight) return;
    FMMHeight = Value;
    FHeight = PixelsOfMM(Value);
    Changed(this);
}

// Every change of content goes through here, so listeners hear of Load, Assign, Clear and a
// finished canvas alike.
void TMetafile::setContent(std::shared_ptr<TContent> content) {
    FContent = std::move(content);
    Changed(this);
}

void TMetafile::Clear() { setContent(nullptr); }

// Asking for the recording may play the EMF for the first time; see TContent::Get.
cairo_surface_t* TMetafile::Recording() const { return FContent ? FContent->Get() : nullptr; }

WideString TMetafile::GetCreatedBy() const { return FContent ? FContent->Header.CreatedBy : WideString(); }
WideString TMetafile::GetDescription() const {
    return FContent ? FContent->Header.Description : WideString();
}
std::vector<Byte> TMetafile::EmfBytes() const { return FContent ? FContent->Emf : std::vector<Byte>(); }
const TEmfHeader* TMetafile::GetHeader() const { return FContent ? &FContent->Header : nullptr; }

// The four sizes, Enhanced and Inch are copied, but the content is shared by pointer. Both
// metafiles then draw the same recording, each scaled to its own size. Any other kind of source is
// handed to TGraphic::Assign.
void TMetafile::Assign(const TPersistent* Source) {
    if (Source == this) return;
    if (!Source) {
        Clear();
        return;
    }
    auto* other = dynamic_cast<const TMetafile*>(Source);
    if (!other) {
        TGraphic::Assign(Source);
        return;
    }
    FWidth = other->FWidth;
    FHeight = other->FHeight;
    FMMWidth = other->FMMWidth;
    FMMHeight = other->FMMHeight;
    FEnhanced = other->FEnhanced;
    FInch = other->FInch;
    setContent(other->FContent);
}

// The two fields are read little-endian: the first record's type must be 1 (the EMF header record)
// and offset 40 must hold the EMF signature. The stream needs strictly more than 100 bytes left.
bool TMetafile::TestEMF(TStream& Stream) {
    const Int64 position = Stream.GetPosition();
    if (Stream.GetSize() - position <= 100) return false;
    Byte head[100];
    const bool read = Stream.Read(head, 100) == 100;
    Stream.SetPosition(position);
    const auto u32 = [&](int o) {
        return static_cast<std::uint32_t>(head[o] | head[o + 1] << 8 | head[o + 2] << 16 | head[o + 3] << 24);
    };
    return read && u32(0) == 1 && u32(40) == EMF_SIGNATURE;
}

bool TMetafile::TestWMF(TStream& Stream) {
    const Int64 position = Stream.GetPosition();
    if (Stream.GetSize() - position <= 22) return false;
    Byte head[23];
    const bool read = Stream.Read(head, 23) == 23;
    Stream.SetPosition(position);
    return read && IsPlaceableWmf(head);
}

// Everything is built in a local content object and assigned to members only after the try block
// succeeds. A failure therefore leaves the metafile untouched, and the stream is put back at its
// starting position.
void TMetafile::LoadFromStream(TStream& Stream) {
    const Int64 position = Stream.GetPosition();
    const Int64 left = Stream.GetSize() - position;
    auto content = std::make_shared<TContent>();
    std::uint16_t inch = 0;
    bool enhanced = true;
    try {
        if (TestEMF(Stream)) {
            // The header says how long the file is; it must be there.
            Byte head[100];
            Stream.ReadBuffer(head, 100);
            // Offset 48 of the header is the whole file's length in bytes. A length below 100 or
            // beyond the bytes left is refused before ReadBuffer runs, so no read runs past the
            // stream.
            const std::uint32_t total =
                static_cast<std::uint32_t>(head[48] | head[49] << 8 | head[50] << 16 | head[51] << 24);
            if (total < 100 || total > left) throw EInvalidGraphic("Invalid metafile");
            content->Emf.assign(head, head + 100);
            content->Emf.resize(total);
            Stream.ReadBuffer(content->Emf.data() + 100, total - 100);
        } else if (TestWMF(Stream)) {
            // A placeable file runs to the stream's end.
            if (left > 0x40000000) throw EInvalidGraphic("Invalid metafile");
            // Reads are capped at 0x40000000 bytes. WmfToEmf converts the file and reports the
            // file's units per inch through inch.
            content->Wmf.resize(static_cast<size_t>(left));
            Stream.ReadBuffer(content->Wmf.data(), left);
            content->Emf = WmfToEmf(content->Wmf, inch);
            enhanced = false;
        } else {
            throw EInvalidGraphic("Invalid metafile");
        }
        content->Header = ReadEmfHeader(content->Emf);
    } catch (...) {
        Stream.SetPosition(position);
        throw;
    }
    const TEmfHeader& h = content->Header;
    // A file may give any frame: its extent is taken in 64 bits, then held
    // to 100 m a side.
    const auto extent = [](std::int32_t from, std::int32_t to) {
        // Example: a frame with Left 100 and Right 50 gives -50, which is clamped to 0.
        return std::clamp(ClampedSum(to, -std::int64_t{from}), 0, 10000000);
    };
    const int mmWidth = extent(h.Frame.Left, h.Frame.Right);
    const int mmHeight = extent(h.Frame.Top, h.Frame.Bottom);
    FMMWidth = mmWidth;
    FMMHeight = mmHeight;
    FWidth = PixelsOfMM(mmWidth);
    FHeight = PixelsOfMM(mmHeight);
    // The recording it is played into once: its own size, but no larger
    // than kLargestPlay pixels a side (a file may claim any size).
    const double shrink = std::min(1.0, kLargestPlay / static_cast<double>(std::max({FWidth, FHeight, 1})));
    content->Width = static_cast<int>(FWidth * shrink);
    content->Height = static_cast<int>(FHeight * shrink);
    // Enhanced and Inch follow the file just read: an EMF sets Inch to 0.
    FEnhanced = enhanced;
    FInch = inch;
    setContent(std::move(content));
}

void TMetafile::SaveToStream(TStream& Stream) {
    if (!FContent) return;
    // When not Enhanced, the WMF that was read is written back as it was. A metafile recorded or
    // read as EMF is converted at FInch units per inch.
    if (FEnhanced) {
        Stream.WriteBuffer(FContent->Emf.data(), static_cast<Int64>(FContent->Emf.size()));
        return;
    }
    const std::vector<Byte> wmf = FContent->Wmf.empty() ? EmfToWmf(FContent->Emf, FInch) : FContent->Wmf;
    Stream.WriteBuffer(wmf.data(), static_cast<Int64>(wmf.size()));
}

// Enhanced is switched only for the duration of the save and restored on both the normal and the
// throwing path, so saving never changes the setting.
void TMetafile::SaveToFile(const WideString& FileName) {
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

void TMetafile::Draw(TCanvas& ACanvas, const TRect& Rect) {
    // Nothing is drawn for an empty metafile, an empty rectangle or a canvas with no surface.
    if (!FContent || Rect.IsEmpty() || !ACanvas.Surface()) return;
    const int width = FContent->Width, height = FContent->Height;
    cairo_surface_t* recording = FContent->Get();
    if (!recording || width <= 0 || height <= 0) return;
    ACanvas.Changing();
    // Here the records themselves are played into the outer canvas. That lets its writer record
    // them rather than only the image of the recording.
    if (ACanvas.Recorder()) {
        // Recorded into another metafile: its records are played there.
        PlayEmf(FContent->Emf, ACanvas, Rect);
        ACanvas.Changed();
        return;
    }
    cairo_t* cr = ACanvas.NewCairoContext();
    cairo_rectangle(cr, Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    cairo_clip(cr);
    cairo_translate(cr, Rect.Left, Rect.Top);
    // The recording is scaled to fill Rect. Example: a 4096-wide recording drawn into a 2048-wide
    // Rect is scaled by 0.5.
    cairo_scale(cr, static_cast<double>(Rect.Width()) / width, static_cast<double>(Rect.Height()) / height);
    cairo_set_source_surface(cr, recording, 0, 0);
    // Whole pixels, so that a replay at any scale keeps colours exact.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    ACanvas.Changed();
}

// ---- TMetafileCanvas ----

TMetafileCanvas::TMetafileCanvas(TMetafile* AMetafile, const WideString& CreatedBy,
                                 const WideString& Description)
    : FMetafile(AMetafile) {
    // A negative size records as 0. A null metafile still gets a 0 x 0 recording, which Finish
    // then discards.
    const int width = AMetafile ? std::max(AMetafile->GetWidth(), 0) : 0;
    const int height = AMetafile ? std::max(AMetafile->GetHeight(), 0) : 0;
    FWriter = std::make_unique<TEmfWriter>(width, height, CreatedBy, Description);
    start(width, height);
}

TMetafileCanvas::TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice, int MMWidth, int MMHeight,
                                 const WideString& CreatedBy, const WideString& Description)
    : FMetafile(AMetafile), FHasReference(true), FFrame{std::max(MMWidth, 0), std::max(MMHeight, 0)} {
    // Fourteen capabilities of the reference device are captured now, so DeviceCaps can answer
    // them later without keeping the device.
    for (int index :
         {HORZSIZE, VERTSIZE, HORZRES, VERTRES, BITSPIXEL, PLANES, NUMCOLORS, RASTERCAPS, LOGPIXELSX,
          LOGPIXELSY, PHYSICALWIDTH, PHYSICALHEIGHT, PHYSICALOFFSETX, PHYSICALOFFSETY})
        FReferenceCaps.emplace_back(index, GetDeviceCaps(ReferenceDevice, index));
    // Each value is at least 1, so the division below never divides by zero.
    const int horzRes = std::max(GetDeviceCaps(ReferenceDevice, HORZRES), 1);
    const int vertRes = std::max(GetDeviceCaps(ReferenceDevice, VERTRES), 1);
    const int horzSize = std::max(GetDeviceCaps(ReferenceDevice, HORZSIZE), 1);
    const int vertSize = std::max(GetDeviceCaps(ReferenceDevice, VERTSIZE), 1);
    // The frame in the device's pixels, as the reference device counts them.
    const auto pixels = [](int mm, int res, int size) {
        // The frame is rounded to the nearest device pixel and capped at 1 << 20. Example: 21000
        // (210 mm) on a device 420 mm and 4960 pixels wide gives (104160000 + 21000) / 42000 =
        // 2480.
        return static_cast<int>(
            std::min<long long>((static_cast<long long>(mm) * res + size * 50LL) / (size * 100LL), 1 << 20));
    };
    const int width = pixels(FFrame.cx, horzRes, horzSize);
    const int height = pixels(FFrame.cy, vertRes, vertSize);
    FWriter = std::make_unique<TEmfWriter>(width, height, CreatedBy, Description);
    FWriter->SetReference(TSize{horzRes, vertRes}, TSize{horzSize, vertSize},
                          TRect{0, 0, FFrame.cx, FFrame.cy});
    start(width, height);
    // Font sizes in points then convert at the device's vertical resolution rather than the
    // screen's.
    GetFont()->SetPixelsPerInch(GetDeviceCaps(ReferenceDevice, LOGPIXELSY));
}

// Drawing goes to a cairo recording surface of the given size while the writer records EMF records
// of the same drawing. SetRecorder is what connects the two.
void TMetafileCanvas::start(int width, int height) {
    FRecordWidth = width;
    FRecordHeight = height;
    const cairo_rectangle_t extents{0, 0, static_cast<double>(width), static_cast<double>(height)};
    FRecording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    SetVectorTarget(FRecording, width, height);
    SetRecorder(FWriter.get());
}

// Only the captured indices are answered, by a linear search; any other index, or any index on a
// canvas made without a reference device, answers false.
bool TMetafileCanvas::DeviceCaps(int index, int& value) const {
    for (const auto& [known, answer] : FReferenceCaps)
        if (known == index) {
            value = answer;
            return true;
        }
    return false;
}

TMetafileCanvas::~TMetafileCanvas() { Finish(); }

void TMetafileCanvas::Finish() {
    if (FFinished) return;
    FFinished = true;
    // The canvas lets go of its target and recorder first, so nothing more is drawn after the
    // recording is handed over.
    SetTarget(nullptr);
    SetRecorder(nullptr);
    // Only a live metafile and an intact surface receive the recording; otherwise the surface is
    // destroyed below.
    if (FMetafile && cairo_surface_status(FRecording) == CAIRO_STATUS_SUCCESS) {
        auto content = std::make_shared<TMetafile::TContent>();
        content->Emf = FWriter->Finish();
        try {
            content->Header = ReadEmfHeader(content->Emf);
        } catch (const Exception&) {
            // The writer's own file always reads back; nothing to do here.
        }
        // The recording already exists, so the content's Get will not play the EMF again. Its size
        // is the canvas's, in device pixels.
        content->Width = FRecordWidth;
        content->Height = FRecordHeight;
        content->Recording = FRecording;  // takes our reference
        FRecording = nullptr;
        // With a reference device, the metafile takes the frame as its size. Without one, its size
        // stays what it was when the canvas was made.
        if (FHasReference) {
            FMetafile->FMMWidth = FFrame.cx;
            FMetafile->FMMHeight = FFrame.cy;
            FMetafile->FWidth = PixelsOfMM(FFrame.cx);
            FMetafile->FHeight = PixelsOfMM(FFrame.cy);
        }
        FMetafile->setContent(std::move(content));
        return;
    }
    cairo_surface_destroy(FRecording);
    FRecording = nullptr;
}

// ---- Palettes ----

HPALETTE CreatePalette(std::span<const PALETTEENTRY> entries) {
    // The palette is marked CallerOwned, which matches the header's note that the caller frees it
    // with DeleteObject.
    auto* palette = new TGdiPalette(std::vector<PALETTEENTRY>(entries.begin(), entries.end()));
    palette->CallerOwned = true;
    return palette;
}

// A null entries pointer asks for the count. Example: for 16 entries with start 10 and count 10,
// six entries are copied and 6 is returned.
unsigned GetPaletteEntries(HPALETTE palette, unsigned start, unsigned count, PALETTEENTRY* entries) {
    if (!IsGdiObject(palette)) return 0;
    const size_t size = palette->Entries.size();
    if (!entries) return static_cast<unsigned>(size);
    if (start >= size) return 0;
    const size_t n = std::min<size_t>(count, size - start);
    std::copy_n(palette->Entries.begin() + static_cast<std::ptrdiff_t>(start), n, entries);
    return static_cast<unsigned>(n);
}

// ---- Enhanced-metafile handles ----

HENHMETAFILE SetEnhMetaFileBits(std::span<const Byte> bits) {
    // The bytes are copied into a memory stream. TestEMF runs first because LoadFromStream would
    // also accept a placeable WMF, which a handle of EMF bits must refuse.
    TMemoryStream stream;
    stream.WriteBuffer(bits.data(), static_cast<Int64>(bits.size()));
    stream.SetPosition(0);
    if (!TMetafile::TestEMF(stream)) return nullptr;
    auto handle = std::make_unique<TEnhMetaFile>();
    try {
        // If loading throws, nullptr is returned and the unique_ptr frees the unused handle.
        handle->Picture.LoadFromStream(stream);
    } catch (const Exception&) {
        return nullptr;
    }
    return handle.release();
}

HENHMETAFILE CopyEnhMetaFile(const TMetafile& source) {
    if (source.GetEmpty()) return nullptr;
    auto* handle = new TEnhMetaFile;
    // Assign shares the content, so the handle's picture and source draw the same recording.
    handle->Picture.Assign(&source);
    return handle;
}

bool IsEnhMetaFile(HENHMETAFILE handle) {
    // The handle may be stale: it is looked up as an address (its one base
    // is at its start) before anything is read through it.
    const auto* object = static_cast<const TGdiObject*>(static_cast<const void*>(handle));
    // The dynamic_cast refuses live GDI objects of other kinds, such as palettes.
    return object && IsGdiObject(object) && dynamic_cast<const TEnhMetaFile*>(object);
}

HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE source) {
    return IsEnhMetaFile(source) ? CopyEnhMetaFile(source->Picture) : nullptr;
}

bool DeleteEnhMetaFile(HENHMETAFILE handle) {
    if (!IsEnhMetaFile(handle)) return false;
    delete handle;
    return true;
}

unsigned GetEnhMetaFileBits(HENHMETAFILE handle, unsigned size, Byte* buffer) {
    if (!IsEnhMetaFile(handle)) return 0;
    // An empty picture has no header, so it answers 0.
    const TEmfHeader* header = handle->Picture.GetHeader();
    if (!header) return 0;
    // With no buffer, the size the header states is what a caller should allocate.
    if (!buffer) return header->Bytes;
    if (size < header->Bytes) return 0;
    const std::vector<Byte> bytes = handle->Picture.EmfBytes();
    std::copy(bytes.begin(), bytes.end(), buffer);
    return static_cast<unsigned>(bytes.size());
}

bool GetEnhMetaFileHeader(HENHMETAFILE handle, TEmfHeader& header) {
    if (!IsEnhMetaFile(handle) || !handle->Picture.GetHeader()) return false;
    header = *handle->Picture.GetHeader();
    return true;
}

unsigned GetEnhMetaFilePaletteEntries(HENHMETAFILE handle, unsigned count, PALETTEENTRY* entries) {
    if (!IsEnhMetaFile(handle) || handle->Picture.GetEmpty()) return 0;
    // Each entry is packed with red in the low byte, then green, then blue, then the flags.
    // Example: 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF and flags 0.
    const std::vector<std::uint32_t> found = EmfPaletteEntries(handle->Picture.EmfBytes());
    if (!entries) return static_cast<unsigned>(found.size());
    const size_t n = std::min<size_t>(count, found.size());
    for (size_t i = 0; i < n; ++i)
        entries[i] = PALETTEENTRY{static_cast<Byte>(found[i]), static_cast<Byte>(found[i] >> 8),
                                  static_cast<Byte>(found[i] >> 16), static_cast<Byte>(found[i] >> 24)};
    return static_cast<unsigned>(n);
}

bool PlayEnhMetaFile(HDC dc, HENHMETAFILE handle, const TRect& rect) {
    if (!dc || !IsEnhMetaFile(handle)) return false;
    // Drawing goes through TMetafile::Draw, so rect is filled by the whole frame.
    handle->Picture.Draw(*dc, rect);
    return true;
}

std::vector<Byte> GetPlaceableMetaFileBits(HENHMETAFILE handle, std::uint16_t inch) {
    if (!IsEnhMetaFile(handle)) return {};
    // The copy shares the content, so setting Enhanced and Inch on it leaves the handle's metafile
    // unchanged. SaveToStream then writes the stored WMF when there is one, else a conversion at
    // inch.
    TMetafile copy;
    copy.Assign(&handle->Picture);
    copy.SetEnhanced(false);
    copy.SetInch(inch);
    TMemoryStream stream;
    copy.SaveToStream(stream);
    return std::vector<Byte>(stream.Memory(), stream.Memory() + stream.GetSize());
}

}  // namespace kiv
