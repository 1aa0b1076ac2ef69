// The block layer of GIF files and the picture that owns it: helpers, items,
// colour maps, header and trailer, frames, the frame list and the picture.
// Extensions are in GIFExtensions.cpp, the pixel codecs in GIFCodec.cpp.
#include "gif/GIFImage.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/Files.h"

namespace kiv {

// Defaults that each new TGIFImage copies in its constructor; changing them later affects only
// pictures created afterwards. A frame with no owning picture also compresses with
// GIFImageDefaultCompression.
TGIFCompression GIFImageDefaultCompression = gcLZW;
TColorReduction GIFImageDefaultColorReduction = rmNetscape;
int GIFImageDefaultColorReductionBits = 8;
TDitherMode GIFImageDefaultDitherMode = dmNearest;
TGIFDrawOptions GIFImageDefaultDrawOptions{goAsync, goTransparent, goAnimate, goLoop, goDither, goAutoDither};
int GIFImageDefaultAnimationSpeed = 100;
// When true, every frame builds its bitmap as soon as its pixels are decoded, so loading also pays
// the rendering cost.
bool GIFImageRenderOnLoad = false;
bool DoAutoDither = false;
bool PaletteDevice = false;
UINT CF_GIF = 0;

// ---- Helpers ----

int ColorsToBits(int colorCount) {
    if (colorCount <= 0) return 0;
    if (colorCount <= 2) return 1;
    int bits = 1;
    while ((1 << bits) < colorCount) ++bits;
    return bits;
}

// Unlike a single Read, this loops until size bytes have arrived, because a stream may return
// fewer than asked. A read that yields nothing first raises sOutOfData, so callers never see a
// partly filled buffer as success.
void ReadExact(TStream& stream, void* buffer, Int64 size) {
    auto* p = static_cast<Byte*>(buffer);
    Int64 done = 0;
    while (done < size) {
        Int64 n = stream.Read(p + done, size - done);
        if (n <= 0) GIFError(gifmsg::sOutOfData);
        done += n;
    }
}

// Answers false at the end of the stream instead of raising, so callers can treat a missing byte
// as a normal stop.
bool ReadByte(TStream& stream, Byte& value) { return stream.Read(&value, 1) == 1; }

void WriteByte(TStream& stream, Byte value) { stream.WriteBuffer(&value, 1); }

// Splits each string into sub-blocks of at most 255 bytes, each led by its length byte, then ends
// the whole run with one zero byte. A 300-byte line becomes blocks of 255 and 45, and an empty
// line writes nothing.
void WriteTextBlocks(TStream& stream, const std::vector<AnsiString>& text) {
    for (const AnsiString& line : text) {
        size_t at = 0;
        while (at < line.size()) {
            size_t n = std::min<size_t>(255, line.size() - at);
            WriteByte(stream, static_cast<Byte>(n));
            stream.WriteBuffer(line.data() + at, static_cast<Int64>(n));
            at += n;
        }
    }
    WriteByte(stream, 0);
}

// Reads back one string per sub-block, so a 300-byte line written above returns as two strings of
// 255 and 45. A zero length or the end of the stream ends the run quietly; a sub-block cut short
// raises through ReadExact.
void ReadTextBlocks(TStream& stream, std::vector<AnsiString>& text) {
    text.clear();
    Byte size = 0;
    while (ReadByte(stream, size) && size != 0) {
        AnsiString line(size, '\0');
        ReadExact(stream, line.data(), size);
        text.push_back(std::move(line));
    }
}

// ---- Items ----

void TGIFItem::Warning(TGIFSeverity severity, const WideString& message) {
    // A free-standing item with no picture drops its warnings, since only the picture holds the
    // OnWarning handler.
    if (FImage) FImage->Warning(this, severity, message);
}

void TGIFItem::SaveToFile(const WideString& fileName) {
    // The whole encoding is finished in memory first, so a SaveToStream that raises leaves no file
    // written.
    TMemoryStream encoded;
    SaveToStream(encoded);
    WriteFileAtomically(fileName, encoded.Memory(), encoded.Bytes().size());
}

void TGIFItem::LoadFromFile(const WideString& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

// ---- Colour maps ----

void TGIFColorMap::grow(int size) {
    // Only the capacity figure is rounded here: up to 16 entries gives 16, otherwise the next
    // multiple of 32, e.g. 17 gives 32 and 250 gives 256, capped at 256.
    if (size < FCapacity) return;
    int capacity = size <= 16 ? 16 : (size + 31) / 32 * 32;
    FCapacity = std::min(capacity, 256);
}

int TGIFColorMap::Add(TGIFColor color) {
    // The 256-entry limit is checked before anything changes; Add marks the map unsorted because a
    // new entry breaks any order it had.
    if (FCount >= 256) GIFError(gifmsg::sTooManyColors);
    grow(FCount + 1);
    FData[static_cast<size_t>(FCount)] = color;
    FOptimized = false;
    Changed();
    return FCount++;
}

// Returns the existing index when the colour is already present, so a full map of 256 raises only
// for a colour it lacks.
int TGIFColorMap::AddUnique(TGIFColor color) {
    int index = IndexOf(color);
    return index >= 0 ? index : Add(color);
}

void TGIFColorMap::Delete(int index) {
    if (index < 0 || index >= FCount) GIFError(gifmsg::sBadColorIndex);
    // Shifts the later entries down one place, so every index above the deleted one drops by one
    // and pixels using them now point at different colours.
    std::copy(FData.begin() + index + 1, FData.begin() + FCount, FData.begin() + index);
    --FCount;
    Changed();
}

// Resets count and capacity only; the entry storage is left as it is and is overwritten by later
// adds.
void TGIFColorMap::Clear() {
    FCount = 0;
    FCapacity = 0;
    FOptimized = false;
    Changed();
}

int TGIFColorMap::IndexOf(TGIFColor color) const {
    // With duplicates, a sorted map answers the first matching index and an unsorted one the last:
    // for entries red, blue, red the answers are 0 and 2.
    if (FOptimized) {
        for (int i = 0; i < FCount; ++i) {
            if (FData[static_cast<size_t>(i)] == color) return i;
        }
    } else {
        for (int i = FCount - 1; i >= 0; --i) {
            if (FData[static_cast<size_t>(i)] == color) return i;
        }
    }
    return -1;
}

TColor TGIFColorMap::GetColors(int index) {
    // An out-of-range index is a warning, not an error, and falls back to entry 0; only an empty
    // map, which has no entry 0, raises.
    if (index < 0 || index >= FCount) {
        Warning(gsWarning, WideString(gifmsg::sBadColorIndex));
        if (FCount == 0) GIFError(gifmsg::sEmptyColorMap);
        index = 0;
    }
    return GIFColorToRGB(FData[static_cast<size_t>(index)]);
}

void TGIFColorMap::SetColors(int index, TColor color) {
    if (index < 0 || index >= FCount) GIFError(gifmsg::sBadColorIndex);
    FData[static_cast<size_t>(index)] = RGBToGIFColor(color);
    Changed();
}

void TGIFColorMap::SaveToStream(TStream& stream) const {
    // An empty map writes nothing, matching the header and descriptor flags that Prepare clears
    // when the count is zero.
    if (FCount == 0) return;
    std::array<Byte, 256 * 3> bytes{};
    for (int i = 0; i < FCount; ++i) {
        const TGIFColor& c = FData[static_cast<size_t>(i)];
        bytes[static_cast<size_t>(i) * 3] = c.Red;
        bytes[static_cast<size_t>(i) * 3 + 1] = c.Green;
        bytes[static_cast<size_t>(i) * 3 + 2] = c.Blue;
    }
    // Padded with black entries to the size the bits per pixel announce.
    stream.WriteBuffer(bytes.data(), Int64{3} << BitsPerPixel());
}

// Count is validated before the map is touched, so a bad count leaves the old colours in place.
// The raw table is read in one call into a buffer sized for 256 entries and then converted to
// colours.
void TGIFColorMap::LoadFromStream(TStream& stream, int count) {
    if (count < 0 || count > 256) GIFError(gifmsg::sTooManyColors);
    FCount = 0;
    FCapacity = 0;
    FOptimized = false;
    grow(count);
    std::array<Byte, 256 * 3> bytes{};
    ReadExact(stream, bytes.data(), Int64{3} * count);
    for (int i = 0; i < count; ++i) {
        const Byte* p = bytes.data() + static_cast<size_t>(i) * 3;
        FData[static_cast<size_t>(i)] = TGIFColor{p[0], p[1], p[2]};
    }
    FCount = count;
    Changed();
}

void TGIFColorMap::ImportColorMap(const TGIFColor* map, int count) {
    if (count < 0 || count > 256) GIFError(gifmsg::sTooManyColors);
    FCount = 0;
    FCapacity = 0;
    FOptimized = false;
    grow(count);
    std::copy(map, map + count, FData.begin());
    FCount = count;
    Changed();
}

// Each source entry is four bytes in blue, green, red, unused order, so q[2] is red and q[0] is
// blue; the fourth byte is skipped.
void TGIFColorMap::ImportColorTable(const Byte* table, int count) {
    if (count < 0 || count > 256) GIFError(gifmsg::sTooManyColors);
    FCount = 0;
    FCapacity = 0;
    FOptimized = false;
    grow(count);
    for (int i = 0; i < count; ++i) {
        const Byte* q = table + static_cast<size_t>(i) * 4;
        FData[static_cast<size_t>(i)] = TGIFColor{q[2], q[1], q[0]};
    }
    FCount = count;
    Changed();
}

void TGIFColorMap::Assign(const TGIFColorMap& source) {
    // Self-assignment returns early; otherwise data, count, capacity and the sorted flag are all
    // copied and listeners notified.
    if (&source == this) return;
    FData = source.FData;
    FCount = source.FCount;
    FCapacity = source.FCapacity;
    FOptimized = source.FOptimized;
    Changed();
}

void TGIFGlobalColorMap::Warning(TGIFSeverity severity, const WideString& message) {
    // Warnings from the screen's colour map go out through the header to the picture.
    FHeader->Warning(severity, message);
}

void TGIFLocalColorMap::Warning(TGIFSeverity severity, const WideString& message) {
    // Warnings from a frame's colour map go out through that frame.
    FSubImage->Warning(severity, message);
}

// ---- Header ----

TGIFHeader::TGIFHeader(TGIFImage* image) : TGIFItem(image), FColorMap(this) {}

// The packed field is left alone here; Prepare rebuilds it from the empty map before the next
// save.
void TGIFHeader::Clear() {
    FColorMap.Clear();
    FDescriptor.ScreenWidth = 0;
    FDescriptor.ScreenHeight = 0;
    FDescriptor.BackgroundColorIndex = 0;
    FDescriptor.AspectRatio = 0;
}

void TGIFHeader::Assign(const TGIFHeader& source) {
    if (&source == this) return;
    FColorMap.Assign(source.FColorMap);
    FDescriptor = source.FDescriptor;
}

void TGIFHeader::Assign(const TGIFColorMap& source) {
    // Clears the screen size, background index and aspect ratio before taking the colours, so only
    // the table survives from the old header.
    Clear();
    FColorMap.Assign(source);
}

// Rebuilds the packed byte of the screen descriptor from current state. For example a picture
// resolution of 7 and a sorted 256-colour table give 0x80 | 0x08 | 0x70 | 0x07 = 0xFF; without a
// table the flag and sort bits stay clear and the size bits use the picture's depth.
void TGIFHeader::Prepare() {
    int colorResolution = FImage ? FImage->ColorResolution() : ColorResolution();
    int bitsPerPixel = FImage ? FImage->BitsPerPixel() : BitsPerPixel();
    unsigned packed = 0;
    if (FColorMap.Count() > 0) {
        packed |= 0x80;
        if (FColorMap.GetOptimized()) packed |= 0x08;
        // The size field describes the table that is written, so it comes
        // from the table itself even when a frame's local table is deeper.
        bitsPerPixel = FColorMap.BitsPerPixel();
    }
    packed |= (static_cast<unsigned>(colorResolution) << 4) & 0x70;
    packed |= static_cast<unsigned>(bitsPerPixel - 1) & 0x07;
    FDescriptor.PackedFields = static_cast<Byte>(packed);
}

TGIFVersion TGIFHeader::GetVersion() const {
    // An aspect ratio or a sorted table both need the 89a format; anything else is written as 87a.
    return FColorMap.GetOptimized() || FDescriptor.AspectRatio != 0 ? gv89a : gv87a;
}

// The signature letters are compared without regard to case, and the three version bytes are read
// but not checked here.
void TGIFHeader::LoadFromStream(TStream& stream) {
    Int64 start = stream.GetPosition();
    char signature[6];
    ReadExact(stream, signature, 6);
    auto isGIF = [&] {
        return std::toupper(static_cast<unsigned char>(signature[0])) == 'G' &&
               std::toupper(static_cast<unsigned char>(signature[1])) == 'I' &&
               std::toupper(static_cast<unsigned char>(signature[2])) == 'F';
    };
    if (!isGIF()) {
        // Some writers put four bytes before the signature.
        stream.SetPosition(start + 4);
        ReadExact(stream, signature, 6);
        if (!isGIF()) GIFError(gifmsg::sBadSignature);
    }
    Byte d[7];
    ReadExact(stream, d, 7);
    // Screen sizes are little-endian: low byte first.
    FDescriptor.ScreenWidth = static_cast<Word>(d[0] | (d[1] << 8));
    FDescriptor.ScreenHeight = static_cast<Word>(d[2] | (d[3] << 8));
    FDescriptor.PackedFields = d[4];
    FDescriptor.BackgroundColorIndex = d[5];
    FDescriptor.AspectRatio = d[6];
    if (FDescriptor.PackedFields & 0x80) {
        // The low three bits n give 2 << n entries: n of 2 gives 8 colours and n of 7 gives 256.
        int count = 2 << (FDescriptor.PackedFields & 7);
        if (count < 2 || count > 256) GIFError(gifmsg::sScreenBadColorSize);
        FColorMap.LoadFromStream(stream, count);
    } else {
        FColorMap.Clear();
    }
}

void TGIFHeader::SaveToStream(TStream& stream) {
    // With a picture, the version covers every frame too, so a frame's extension forces 89a into
    // the header even when the header alone would be 87a.
    TGIFVersion version = FImage ? FImage->Version() : GetVersion();
    if (version == gvUnknown) GIFError(gifmsg::sBadVersion);
    // Prepare runs before the bytes are built because it sets the table flag that decides, below,
    // whether the colour table follows.
    Prepare();
    Byte bytes[13] = {'G', 'I', 'F'};
    std::memcpy(bytes + 3, GIFVersions[version], 3);
    bytes[6] = static_cast<Byte>(FDescriptor.ScreenWidth);
    bytes[7] = static_cast<Byte>(FDescriptor.ScreenWidth >> 8);
    bytes[8] = static_cast<Byte>(FDescriptor.ScreenHeight);
    bytes[9] = static_cast<Byte>(FDescriptor.ScreenHeight >> 8);
    bytes[10] = FDescriptor.PackedFields;
    bytes[11] = FDescriptor.BackgroundColorIndex;
    bytes[12] = FDescriptor.AspectRatio;
    stream.WriteBuffer(bytes, sizeof bytes);
    if (FDescriptor.PackedFields & 0x80) FColorMap.SaveToStream(stream);
}

void TGIFHeader::SetBackgroundColorIndex(Byte index) {
    // Any index is accepted while the map is empty; with colours present, an index past the end is
    // replaced by 0 after a warning.
    if (index >= FColorMap.Count() && FColorMap.Count() > 0) {
        Warning(gsWarning, WideString(gifmsg::sBadColorIndex));
        index = 0;
    }
    FDescriptor.BackgroundColorIndex = index;
}

TColor TGIFHeader::GetBackgroundColor() { return FColorMap.GetColors(FDescriptor.BackgroundColorIndex); }

void TGIFHeader::SetBackgroundColor(TColor color) {
    // Adds the colour when it is not yet present, so setting a background can grow the screen
    // table and raises once all 256 entries are used.
    FDescriptor.BackgroundColorIndex = static_cast<Byte>(FColorMap.AddUnique(RGBToGIFColor(color)));
}

// ---- Trailer ----

void TGIFTrailer::SaveToStream(TStream& stream) { WriteByte(stream, ';'); }

void TGIFTrailer::LoadFromStream(TStream& stream) {
    Byte b = 0;
    // Only a wrong byte warns; a stream that simply ends with no trailer passes without a message.
    if (ReadByte(stream, b) && b != ';') Warning(gsWarning, WideString(gifmsg::sBadTrailer));
}

// ---- Frame ----

TGIFSubImage::TGIFSubImage(TGIFImage* image) : TGIFItem(image), FColorMap(this), FExtensions(image) {}

TGIFSubImage::~TGIFSubImage() {
    // Extensions first: the graphic control extension unregisters itself.
    FExtensions.Clear();
}

void TGIFSubImage::Clear() {
    // Extensions go first, as in the destructor, before the pixels, bitmap and palette are freed;
    // the graphic control pointer is then set to null.
    FExtensions.Clear();
    FColorMap.Clear();
    FreeImage();
    FImageDescriptor.Width = 0;
    FImageDescriptor.Height = 0;
    FTransparent = false;
    FGraphicControlExtension = nullptr;
    FreeBitmap();
    FreePalette();
}

void TGIFSubImage::FreeBitmap() {
    FBitmap.reset();
    FreeMask();
}

void TGIFSubImage::FreeMask() {
    FMask.reset();
    // Freeing the mask flags that it must be rebuilt before the next draw that uses it.
    FNeedMask = true;
}

void TGIFSubImage::SetTransparency(bool transparent, Byte index) {
    // Turning transparency off on a frame with no graphic control extension only clears the flag
    // and adds no extension.
    if (!FGraphicControlExtension) {
        if (!transparent) {
            FTransparent = false;
            return;
        }
        FExtensions.Add(std::make_unique<TGIFGraphicControlExtension>(this));
    }
    // FGraphicControlExtension is dereferenced right after the Add, so the new extension must have
    // registered itself with this frame when it was added.
    FGraphicControlExtension->SetTransparent(transparent);
    FGraphicControlExtension->SetTransparentColorIndex(index);
}

int TGIFSubImage::GetBounds(int index) const {
    // Indexes 1 to 4 select left, top, width and height; any other index reads as 0 and is ignored
    // by SetBounds.
    switch (index) {
        case 1:
            return Left();
        case 2:
            return Top();
        case 3:
            return Width();
        case 4:
            return Height();
        default:
            return 0;
    }
}

void TGIFSubImage::SetBounds(int index, int value) {
    switch (index) {
        case 1:
            DoSetBounds(value, Top(), Width(), Height());
            break;
        case 2:
            DoSetBounds(Left(), value, Width(), Height());
            break;
        case 3:
            DoSetBounds(Left(), Top(), value, Height());
            break;
        case 4:
            DoSetBounds(Left(), Top(), Width(), value);
            break;
        default:
            break;
    }
}

TRect TGIFSubImage::GetBoundsRect() const { return Rect(Left(), Top(), Left() + Width(), Top() + Height()); }

void TGIFSubImage::SetBoundsRect(const TRect& rect) {
    // The rectangle's own extent (right and bottom exclusive), so setting
    // what GetBoundsRect answered leaves the frame as it was.
    DoSetBounds(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

void TGIFSubImage::DoSetBounds(int left, int top, int width, int height) {
    // Each value must fit the descriptor's 16-bit fields; all four are checked before any field
    // changes, so a bad value leaves the frame untouched.
    auto toWord = [](int v) {
        if (v < 0 || v > 0xFFFF) GIFError(gifmsg::sBadDimension);
        return static_cast<Word>(v);
    };
    Word l = toWord(left), t = toWord(top), w = toWord(width), h = toWord(height);
    bool resized = w != FImageDescriptor.Width || h != FImageDescriptor.Height;
    FImageDescriptor.Left = l;
    FImageDescriptor.Top = t;
    FImageDescriptor.Width = w;
    FImageDescriptor.Height = h;
    // A new size throws the old pixels away: NewImage gives a zero-filled buffer of the new area,
    // and the bitmap rendered at the old size is dropped first.
    if (resized) {
        FreeBitmap();  // a rendering of the old size
        NewImage();
    }
    if (!FImage) return;
    bool exceeded = false;
    // The screen grows to hold the frame. A screen of width 100 and a frame at left 80 with width
    // 40 warns and becomes 120 wide; a screen still at 0 grows silently, as for the first frame.
    if (FImage->GetWidth() < left + width) {
        if (FImage->GetWidth() > 0) {
            Warning(gsWarning, WideString(gifmsg::sBadWidth));
            exceeded = true;
        }
        FImage->Header().SetWidth(left + width);
    }
    if (FImage->GetHeight() < top + height) {
        if (FImage->GetHeight() > 0) {
            Warning(gsWarning, WideString(gifmsg::sBadHeight));
            exceeded = true;
        }
        FImage->Header().SetHeight(top + height);
    }
    if (exceeded) Warning(gsWarning, WideString(gifmsg::sScreenSizeExceeded));
}

Byte TGIFSubImage::Pixels(int x, int y) {
    // Only x is checked here; Scanline checks y.
    if (x < 0 || x >= Width()) GIFError(gifmsg::sBadPixelCoordinates);
    return Scanline(y)[x];
}

Byte* TGIFSubImage::Scanline(int y) {
    if (y < 0 || y >= Height()) GIFError(gifmsg::sBadPixelCoordinates);
    NeedImage();
    // Pixels are stored row by row with no padding, so in a frame 10 wide row 3 starts at offset
    // 30.
    return FData.data() + static_cast<size_t>(y) * static_cast<size_t>(Width());
}

void TGIFSubImage::NeedImage() {
    // Pixels are allocated on first use; a frame of zero area still has no buffer afterwards and
    // raises sEmptyImage.
    if (FData.empty()) NewImage();
    if (FData.empty()) GIFError(gifmsg::sEmptyImage);
}

void TGIFSubImage::NewImage() {
    Int64 pixels = Int64{Width()} * Height();
    // The product is taken in 64 bits, so a 65535 by 65535 frame is compared with the limit
    // without overflowing.
    if (pixels > GIFMaxFramePixels) GIFError(gifmsg::sBadDimension);
    FData.assign(static_cast<size_t>(pixels), 0);
}

TGIFColorMap& TGIFSubImage::ActiveColorMap() {
    // Tries the frame's own table, then the screen table, and as a last resort returns the empty
    // local table.
    if (FColorMap.Count() > 0) return FColorMap;
    if (FImage && FImage->ColorMap().Count() > 0) return FImage->ColorMap();
    return FColorMap;
}

void TGIFSubImage::SetInterlaced(bool value) {
    if (value) {
        // Bit 0x40 of the descriptor's packed byte is the interlace flag.
        FImageDescriptor.PackedFields |= 0x40;
    } else {
        FImageDescriptor.PackedFields &= static_cast<Byte>(~0x40);
    }
}

TGIFVersion TGIFSubImage::GetVersion() const {
    // A sorted local table or any extension in front of the frame needs the 89a format.
    return FColorMap.GetOptimized() || FExtensions.Count() > 0 ? gv89a : gv87a;
}

void TGIFSubImage::Prepare() {
    // Rebuilds the table flag 0x80, sort flag 0x20 and size bits from the local map. For example
    // an interlaced frame with a 16-colour unsorted table has 0x80 | 0x40 | 0x03 = 0xC3 if its map
    // reports 4 bits per pixel.
    Byte packed = FImageDescriptor.PackedFields & 0x58;  // interlace and reserved bits stay
    if (FColorMap.Count() > 0) {
        packed |= 0x80;
        if (FColorMap.GetOptimized()) packed |= 0x20;
        packed |= static_cast<Byte>((BitsPerPixel() - 1) & 0x07);
    }
    FImageDescriptor.PackedFields = packed;
}

void TGIFSubImage::SaveToStream(TStream& stream) {
    // Extensions are written even when the frame has no image, so a frame made only of extensions
    // still keeps them in the file.
    FExtensions.SaveToStream(stream);
    if (Empty()) return;
    Prepare();
    const TImageDescriptor& d = FImageDescriptor;
    Byte bytes[10] = {d.Separator,
                      static_cast<Byte>(d.Left),
                      static_cast<Byte>(d.Left >> 8),
                      static_cast<Byte>(d.Top),
                      static_cast<Byte>(d.Top >> 8),
                      static_cast<Byte>(d.Width),
                      static_cast<Byte>(d.Width >> 8),
                      static_cast<Byte>(d.Height),
                      static_cast<Byte>(d.Height >> 8),
                      d.PackedFields};
    stream.WriteBuffer(bytes, sizeof bytes);
    // An empty local map writes nothing, matching the flag Prepare cleared.
    FColorMap.SaveToStream(stream);
    Compress(stream);
}

void TGIFSubImage::LoadFromStream(TStream& stream) {
    // Clear runs first, so a frame object reused for loading keeps nothing of its previous
    // content.
    Clear();
    FExtensions.LoadFromStream(stream, this);
    Byte b = 0;
    if (!ReadByte(stream, b)) return;
    // The byte is peeked, not consumed, so the separator is read again as part of the ten
    // descriptor bytes.
    stream.Seek(-1, soCurrent);
    // Only an image separator starts a descriptor; the trailer, a zero byte or
    // anything the extension list stopped at leaves the frame without pixels.
    if (b != ',') return;
    Byte bytes[10];
    ReadExact(stream, bytes, 10);
    TImageDescriptor& d = FImageDescriptor;
    d.Separator = bytes[0];
    d.Left = static_cast<Word>(bytes[1] | (bytes[2] << 8));
    d.Top = static_cast<Word>(bytes[3] | (bytes[4] << 8));
    d.Width = static_cast<Word>(bytes[5] | (bytes[6] << 8));
    d.Height = static_cast<Word>(bytes[7] | (bytes[8] << 8));
    d.PackedFields = bytes[9];
    // A zero width or height is replaced by the screen size, with a warning, so the frame still
    // decodes to a usable area.
    if (d.Width == 0 || d.Height == 0) {
        d.Width = static_cast<Word>(FImage ? FImage->GetWidth() : 0);
        d.Height = static_cast<Word>(FImage ? FImage->GetHeight() : 0);
        Warning(gsWarning, WideString(gifmsg::sScreenSizeExceeded));
    }
    // A local table uses the same 2 << n size rule as the screen table.
    if (d.PackedFields & 0x80) FColorMap.LoadFromStream(stream, 2 << (d.PackedFields & 7));
    // The sizes are checked before anything is allocated.
    Int64 pixels = Int64{d.Width} * d.Height;
    if (pixels > GIFMaxFramePixels) GIFError(gifmsg::sBadDimension);
    // The pixel budget counts across all frames of one load, so many frames that each pass the
    // per-frame limit can still be refused together.
    if (FImage) FImage->ReserveLoadPixels(pixels);
    // The screen is fitted before decoding, so a frame larger than the screen warns before its
    // pixels are read.
    fitScreen();
    Decompress(stream);
    // Runs after decoding because it looks at the highest pixel value actually present.
    fitColorMap();
    if (GIFImageRenderOnLoad) GetBitmap();
}

void TGIFSubImage::fitScreen() {
    if (!FImage) return;
    // The screen grows as far as the format lets it; a frame that still does
    // not fit is saved as it came, and nothing on the save path needs it to.
    const int right = Left() + Width();
    const int bottom = Top() + Height();
    bool exceeded = false;
    if (right > FImage->GetWidth()) {
        Warning(gsWarning, WideString(gifmsg::sBadWidth));
        // Clamped at 0xFFFF because the screen size is stored in 16 bits; a frame reaching past
        // that keeps its size and position.
        FImage->Header().SetWidth(std::min(right, 0xFFFF));
        exceeded = true;
    }
    if (bottom > FImage->GetHeight()) {
        Warning(gsWarning, WideString(gifmsg::sBadHeight));
        FImage->Header().SetHeight(std::min(bottom, 0xFFFF));
        exceeded = true;
    }
    if (exceeded) Warning(gsWarning, WideString(gifmsg::sScreenSizeExceeded));
}

void TGIFSubImage::fitColorMap() {
    if (FData.empty()) return;
    // The map the encoder will check these pixels against: the frame's own, else the screen's.
    TGIFColorMap* map = &FColorMap;
    if (FColorMap.Count() == 0) {
        if (!FImage) return;
        map = &FImage->ColorMap();
    }
    // For example a 4-colour map and a highest pixel of 6 adds three black entries, giving 7.
    const int highest = *std::max_element(FData.begin(), FData.end());
    if (highest < map->Count()) return;
    // Decoders show such pixels black; black entries keep that look and let the frame be saved.
    Warning(gsWarning, WideString(gifmsg::sBadColorIndex));
    while (map->Count() <= highest) map->Add(TGIFColor{});
}

void TGIFSubImage::Decompress(TStream& stream) {
    FreeBitmap();
    // Resized to the full frame before decoding, so the decoder always writes into a buffer of
    // exactly Width times Height bytes.
    FData.resize(static_cast<size_t>(Width()) * static_cast<size_t>(Height()));
    // The fill value is the transparent index when the frame is transparent, otherwise 0; warnings
    // from the decoder go out through this frame.
    Byte fill =
        FTransparent && FGraphicControlExtension ? FGraphicControlExtension->GetTransparentColorIndex() : 0;
    GIFDecompress(stream, FData.data(), Width(), Height(), GetInterlaced(), fill,
                  [this](TGIFSeverity severity, const WideString& message) { Warning(severity, message); });
}

void TGIFSubImage::Compress(TStream& stream) {
    int bitsPerPixel;
    int maxColor;
    // With no local table the colour limit is the full range of the picture's depth: 8 bits allow
    // indexes below 256. A frame without a picture gets 0 bits and a limit of 1.
    if (FColorMap.Count() > 0) {
        maxColor = FColorMap.Count();
        bitsPerPixel = FColorMap.BitsPerPixel();
    } else {
        bitsPerPixel = FImage ? FImage->BitsPerPixel() : 0;
        maxColor = 1 << bitsPerPixel;
    }
    TGIFCompression compression = FImage ? FImage->GetCompression() : GIFImageDefaultCompression;
    // A frame whose pixels were never allocated passes a null buffer to the encoder.
    GIFCompress(stream, FData.empty() ? nullptr : FData.data(), Width(), Height(), GetInterlaced(),
                bitsPerPixel, maxColor, compression);
}

// ---- Frame list ----

void TGIFImageList::LoadFromStream(TStream& stream, TGIFImage* parent) {
    for (;;) {
        Byte b = 0;
        bool more;
        // Zero bytes between blocks are skipped before the next block type is looked at.
        while ((more = ReadByte(stream, b)) && b == 0) {
        }
        if (!more) {
            // A missing trailer after the frames is tolerated; data that ends
            // before any frame is a file cut short, not an empty picture.
            if (Count() == 0) Warning(gsWarning, WideString(gifmsg::sOutOfData));
            return;
        }
        // The byte is put back so the trailer check or the frame loader reads it themselves.
        stream.Seek(-1, soCurrent);
        if (b == ';') return;
        if (b != '!' && b != ',') {
            // Left on the unknown byte, so that the trailer check reports it.
            Warning(gsWarning, WideString(gifmsg::sBadBlock));
            return;
        }
        // Each frame is loaded with its own extensions; a sequence such as '!', '!', ',' becomes
        // one frame holding two extensions and an image.
        auto frame = std::make_unique<TGIFSubImage>(parent);
        frame->LoadFromStream(stream);
        Add(std::move(frame));
    }
}

// ---- Picture ----

TGIFImage::TGIFImage()
    : FImages(std::make_unique<TGIFImageList>(this)),
      FHeader(std::make_unique<TGIFHeader>(this)),
      FCompression(GIFImageDefaultCompression),
      FColorReduction(GIFImageDefaultColorReduction),
      FReductionBits(GIFImageDefaultColorReductionBits),
      FDitherMode(GIFImageDefaultDitherMode),
      FDrawOptions(GIFImageDefaultDrawOptions),
      FAnimationSpeed(std::clamp(GIFImageDefaultAnimationSpeed, 0, 1000)) {
    NewImage();
}

TGIFImage::~TGIFImage() {
    // Painters are stopped before the frames go, since a running painter reads them.
    PaintStop();
    FImages->Clear();
}

void TGIFImage::PaintStop() {
    std::vector<std::unique_ptr<TGIFPainterBase>> stopping;
    {
        std::lock_guard lock(FPainterLock);
        // Painters are stopped newest first, the reverse of the order they were added.
        for (auto it = FPainters.rbegin(); it != FPainters.rend(); ++it) (*it)->Stop();
        stopping = std::move(FPainters);
        // Cleared again after the move so the list is in a known empty state whatever the move
        // left.
        FPainters.clear();
        FDrawPainter = nullptr;
    }
    // Freed outside the lock: each waits for its thread, which may first
    // need this thread to run a Synchronize call.
    stopping.clear();
    FBitmap.reset();
}

void TGIFImage::StopDraw() {
    // Only the painter used for drawing is stopped; painters started for other canvases keep
    // running.
    std::unique_ptr<TGIFPainterBase> stopping;
    {
        std::lock_guard lock(FPainterLock);
        if (FDrawPainter) {
            FDrawPainter->Stop();
            // The draw painter is looked up by address in the owning list, so its ownership can
            // leave the list before it is freed outside the lock.
            for (auto it = FPainters.begin(); it != FPainters.end(); ++it) {
                if (it->get() != FDrawPainter) continue;
                stopping = std::move(*it);
                FPainters.erase(it);
                break;
            }
            FDrawPainter = nullptr;
        }
    }
    stopping.reset();  // joins the thread, serving its Synchronize calls
    FBitmap.reset();
}

TGIFPainterBase* TGIFImage::DrawPainter() {
    // The lock guards the pointer read, which painter threads can change through StopDraw.
    std::lock_guard lock(FPainterLock);
    return FDrawPainter;
}

void TGIFImage::PaintStart() {
    std::lock_guard lock(FPainterLock);
    // Finished painters are left alone, so a completed run that does not loop is not resumed.
    for (auto& painter : FPainters)
        if (!painter->Finished()) painter->Start();
}

void TGIFImage::PaintPause() {
    std::lock_guard lock(FPainterLock);
    for (auto& painter : FPainters)
        if (!painter->Finished()) painter->Suspend();
}

void TGIFImage::PaintRestart() {
    std::lock_guard lock(FPainterLock);
    // Unlike PaintStart, every painter is restarted, finished ones included.
    for (auto& painter : FPainters) painter->Restart();
}

void TGIFImage::FreeBitmap() {
    // The draw painter is stopped before the cached bitmap is dropped.
    if (DrawPainter()) StopDraw();
    FBitmap.reset();
}

void TGIFImage::Pack() {
    FreeBitmap();
    SetPalette({});
    for (int i = 0; i < FImages->Count(); ++i) {
        FImages->Items(i)->FreeBitmap();
        FImages->Items(i)->FreePalette();
    }
    // A lone frame's own colour table serves as the global one.
    if (ColorMap().Count() == 0 && FImages->Count() == 1) {
        TGIFSubImage* frame = FImages->Items(0);
        ColorMap().Assign(frame->ColorMap());
        frame->ColorMap().Clear();
    }
}

void TGIFImage::SetDrawOptions(TGIFDrawOptions value) {
    // Setting the same options does nothing; a real change stops drawing, drops every rendered
    // bitmap and palette through Pack, and notifies listeners.
    if (value == FDrawOptions) return;
    if (DrawPainter()) StopDraw();
    FDrawOptions = value;
    Pack();
    Changed(this);
}

void TGIFImage::SetAnimationSpeed(int value) {
    // Values are clamped rather than rejected: 1500 becomes 1000 and -5 becomes 0.
    value = std::clamp(value, 0, 1000);
    if (value == FAnimationSpeed) return;
    FAnimationSpeed = value;
    std::lock_guard lock(FPainterLock);
    // Only the draw painter receives the new speed; other painters keep the speed they had.
    if (FDrawPainter) FDrawPainter->SetAnimationSpeed(value);
}

void TGIFImage::Changed(TObject* sender) { TGraphic::Changed(sender); }

int TGIFImage::PainterCount() {
    std::lock_guard lock(FPainterLock);
    return static_cast<int>(FPainters.size());
}

void TGIFImage::Clear() {
    // Painters are stopped before the frames are freed, since they read them.
    PaintStop();
    FBitmap.reset();
    FImages->Clear();
    FHeader->ColorMap().Clear();
    FHeader->SetWidth(0);
    FHeader->SetHeight(0);
    // Prepare recomputes the packed byte so the empty header no longer announces a colour table.
    FHeader->Prepare();
    SetPalette({});
}

int TGIFImage::Add(std::unique_ptr<TGIFSubImage> frame) {
    // A null frame raises before the cached bitmap is dropped or anything else changes.
    if (!frame) GIFError(gifmsg::sUnsupportedClass);
    FreeBitmap();
    const int index = FImages->Add(std::move(frame));
    Changed(this);
    return index;
}

void TGIFImage::LoadFromStream(TStream& stream) {
    Progress(this, psStarting, 0, false, TRect{}, WideString(gifmsg::sProgressLoading));
    // A failed load must leave the picture as it was (a cell's picture, say,
    // must not turn into half a file), so a picture with content keeps a
    // saved copy of itself to restore from.
    std::unique_ptr<TMemoryStream> before;
    bool done = false;
    try {
        // The copy is taken in the picture's own encoding, so a picture that cannot be encoded
        // raises here before anything is cleared.
        if (!Empty()) {
            before = std::make_unique<TMemoryStream>();
            encode(*before);
        }
        Clear();
        Int64 start = stream.GetPosition();
        FLoadPixels = 0;
        try {
            FHeader->LoadFromStream(stream);
            FImages->LoadFromStream(stream, this);
            TGIFTrailer trailer(this);
            trailer.LoadFromStream(stream);
        } catch (...) {
            // The source stream goes back to where loading began, and the picture is rebuilt from
            // the saved copy before the error is passed on; an empty picture simply stays empty.
            stream.SetPosition(start);
            Clear();
            if (before) {
                before->SetPosition(0);
                FHeader->LoadFromStream(*before);
                FImages->LoadFromStream(*before, this);
            }
            throw;
        }
        done = true;
    } catch (...) {
        // Progress listeners always receive an ending call, with 0 percent when the load fails.
        Progress(this, psEnding, 0, false, TRect{}, WideString(gifmsg::sProgressLoading));
        throw;
    }
    Progress(this, psEnding, done ? 100 : 0, false, TRect{}, WideString(gifmsg::sProgressLoading));
}

void TGIFImage::encode(TStream& stream) {
    // The order is fixed by the format: header with screen table, then each frame with its
    // extensions, then the trailer byte.
    FHeader->SaveToStream(stream);
    FImages->SaveToStream(stream);
    TGIFTrailer trailer(this);
    trailer.SaveToStream(stream);
}

void TGIFImage::SaveToStream(TStream& stream) {
    Progress(this, psStarting, 0, false, TRect{}, WideString(gifmsg::sProgressSaving));
    try {
        // Encoded whole before any byte reaches the stream: a frame that
        // cannot be encoded ("Color not in color table") raises with the
        // stream untouched.
        TMemoryStream encoded;
        encode(encoded);
        stream.WriteBuffer(encoded.Memory(), encoded.GetSize());
    } catch (...) {
        Progress(this, psEnding, 0, false, TRect{}, WideString(gifmsg::sProgressSaving));
        throw;
    }
    Progress(this, psEnding, 100, false, TRect{}, WideString(gifmsg::sProgressSaving));
}

void TGIFImage::SetWidth(int value) {
    // Every frame must still fit the new width; the check runs first, so a refusal leaves the
    // header unchanged.
    for (int i = 0; i < FImages->Count(); ++i) {
        const TGIFSubImage* f = FImages->Items(i);
        if (f->Left() + f->Width() > value) GIFError(gifmsg::sBadWidth);
    }
    // An unchanged width neither drops the bitmap nor notifies listeners.
    if (value == FHeader->GetWidth()) return;
    FHeader->SetWidth(value);
    FreeBitmap();
    Changed(this);
}

void TGIFImage::SetHeight(int value) {
    // Same rule as SetWidth: each frame's bottom edge must fit, checked before any change.
    for (int i = 0; i < FImages->Count(); ++i) {
        const TGIFSubImage* f = FImages->Items(i);
        if (f->Top() + f->Height() > value) GIFError(gifmsg::sBadHeight);
    }
    if (value == FHeader->GetHeight()) return;
    FHeader->SetHeight(value);
    FreeBitmap();
    Changed(this);
}

TGIFVersion TGIFImage::Version() const {
    TGIFVersion version = FHeader->GetVersion();
    // Stops at the first 89a, since nothing can raise it further; std::max picks 89a over 87a.
    for (int i = 0; i < FImages->Count() && version != gv89a; ++i) {
        version = std::max(version, FImages->Items(i)->GetVersion());
    }
    return version;
}

int TGIFImage::ColorResolution() const {
    // The largest resolution among the header and all frames, so one deep frame raises it for the
    // whole picture.
    int result = FHeader->ColorResolution();
    for (int i = 0; i < FImages->Count(); ++i)
        result = std::max(result, FImages->Items(i)->ColorResolution());
    return result;
}

int TGIFImage::BitsPerPixel() const {
    // For example a 4-bit screen table and one frame at 8 bits gives 8, which the header then uses
    // when a frame has no table of its own.
    int result = FHeader->BitsPerPixel();
    for (int i = 0; i < FImages->Count(); ++i) result = std::max(result, FImages->Items(i)->BitsPerPixel());
    return result;
}

bool TGIFImage::IsTransparent() const {
    // One transparent frame is enough to make the whole picture count as transparent.
    for (int i = 0; i < FImages->Count(); ++i) {
        const TGIFGraphicControlExtension* gce = FImages->Items(i)->GraphicControlExtension();
        if (gce && gce->GetTransparent()) return true;
    }
    return false;
}

void TGIFImage::Warning(TObject* sender, TGIFSeverity severity, const WideString& message) {
    // Without a handler, warnings are dropped and loading carries on.
    if (OnWarning) OnWarning(sender, severity, message);
}

void TGIFImage::Progress(TObject* sender, TProgressStage stage, int percentDone, bool redrawNow,
                         const TRect& rect, const WideString& message) {
    if (OnProgress) OnProgress(sender, stage, percentDone, redrawNow, rect, message);
}

void TGIFImage::SetReductionBits(int value) {
    // Only 3 to 8 bits are accepted; anything else raises and keeps the old value.
    if (value < 3 || value > 8) GIFError(gifmsg::sInvalidBitSize);
    FReductionBits = value;
}

void TGIFImage::ReserveLoadPixels(Int64 pixels) {
    // Written as a subtraction so the total is never formed before the check. With a limit of 100
    // million and 90 million already reserved, a frame of 20 million raises because 20 exceeds the
    // remaining 10.
    if (pixels > GIFMaxPicturePixels - FLoadPixels) GIFError(gifmsg::sBadDimension);
    FLoadPixels += pixels;
}

}  // namespace kiv
