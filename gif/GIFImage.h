// GIF87a and GIF89a files as a tree of block objects: the picture
// (TGIFImage) owns the header with the logical screen descriptor and global
// colour map, and the frame list; each frame (TGIFSubImage) owns its
// extensions, its local colour map and its pixels, one palette index byte
// per pixel.  Loading reads header, frames and trailer in file order and is
// tolerant: damaged data gives warnings (routed to the picture's OnWarning)
// and a partly filled picture; only structural impossibilities raise
// GIFException.  The pixel codecs are in GIFCodec.h.
//
// Sections: versions and helpers, items and lists, colour maps, header and
// trailer, extensions and their registries, frame, picture.
//
// Colour work is split by what it needs.  Optimizing colour maps
// (GIFColorMapOptimizer.cpp) and the frame editing Crop and Merge
// (GIFFrameEdit.cpp) work on palette indexes alone; turning bitmaps and other
// pictures into frames, rendering, drawing and the painters need the
// graphics layer and live in gif/raster/.  The picture is a TGraphic that
// TPicture knows as "gif" once GIFImageInitialize ran (the grid runs it).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gif/GIFCodec.h"
#include "platform/core/Streams.h"
#include "platform/core/Threads.h"
#include "platform/core/Types.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphic.h"

namespace kiv {

class TGIFImage;
class TGIFSubImage;
class TBitmap;
class TCanvas;

// How a true-colour picture is given at most 256 colours (gif/raster/GIFColorReduction.h).
enum TColorReduction {
    rmNone,
    rmWindows20,
    rmWindows256,
    rmWindowsGray,
    rmMonochrome,
    rmGrayScale,
    rmNetscape,
    rmQuantize,
    rmQuantizeWindows,
    rmPalette
};
// The error-diffusion filter of a colour reduction; dmNearest diffuses nothing.
enum TDitherMode { dmNearest, dmFloydSteinberg, dmStucki, dmSierra, dmJaJuNI, dmSteveArche, dmBurkes };

// The stages of a long operation's progress reports.
enum TProgressStage { psStarting, psRunning, psEnding };

// How a picture draws and animates.
enum TGIFDrawOption {
    goAsync,
    goTransparent,
    goAnimate,
    goLoop,
    goLoopContinously,
    goValidateCanvas,
    goDirectDraw,
    goClearOnLoop,
    goTile,
    goDither,
    goAutoDither
};

// A set of draw options: bit n stands for option n.
class TGIFDrawOptions {
public:
    constexpr TGIFDrawOptions() = default;
    constexpr TGIFDrawOptions(std::initializer_list<TGIFDrawOption> options) {
        for (TGIFDrawOption o : options) FBits |= bit(o);
    }
    constexpr bool Contains(TGIFDrawOption o) const { return (FBits & bit(o)) != 0; }
    constexpr TGIFDrawOptions& Include(TGIFDrawOption o) {
        FBits |= bit(o);
        return *this;
    }
    constexpr TGIFDrawOptions& Exclude(TGIFDrawOption o) {
        FBits = static_cast<std::uint16_t>(FBits & ~bit(o));
        return *this;
    }
    friend constexpr bool operator==(TGIFDrawOptions, TGIFDrawOptions) = default;

private:
    static constexpr std::uint16_t bit(TGIFDrawOption o) {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(o));
    }
    std::uint16_t FBits = 0;
};

// The passes of TGIFImage::Optimize.
enum TGIFOptimizeOption { ooCrop, ooMerge, ooCleanup, ooColorMap, ooReduceColors };

class TGIFOptimizeOptions {
public:
    constexpr TGIFOptimizeOptions() = default;
    constexpr TGIFOptimizeOptions(std::initializer_list<TGIFOptimizeOption> options) {
        for (TGIFOptimizeOption o : options) FBits |= static_cast<std::uint8_t>(1u << o);
    }
    constexpr bool Contains(TGIFOptimizeOption o) const { return (FBits & (1u << o)) != 0; }

private:
    std::uint8_t FBits = 0;
};

// What new pictures draw with.
extern TGIFDrawOptions GIFImageDefaultDrawOptions;
// The speed new pictures play at, percent.
extern int GIFImageDefaultAnimationSpeed;
// When set, every frame renders its bitmap as soon as it is loaded.
extern bool GIFImageRenderOnLoad;
// True when the screen has 8 or fewer bits per pixel (ours has 32); set by
// GIFImageInitialize, as is PaletteDevice.
extern bool DoAutoDither;
extern bool PaletteDevice;
// The clipboard format "GIF Image", registered by GIFImageInitialize.
extern UINT CF_GIF;

// Start-up of the GIF unit: registers the picture with TPicture as "gif"
// ("GIF Image", recognised by its signature) and for the clipboard format
// "GIF Image", and reads the screen's depth.  The grid runs it when it makes
// its first grid (a static initialiser could be dropped by the linker).
// Calls nest; only the first start-up and the last shut-down act.
void GIFImageInitialize();
void GIFImageFinalize();
// Whether the bytes at the stream's position begin "GIF" (any case); the
// position is kept.
bool IsGIFStream(TStream& stream);

// ---- Versions and helpers ----

enum TGIFVersion { gvUnknown, gv87a, gv89a };
// The three-character version texts, indexed by TGIFVersion ("" for gvUnknown).
inline constexpr const char* GIFVersions[3] = {"", "87a", "89a"};

// 0 for 0 colours, 1 for up to 2, else the smallest n with 2^n >= count.
int ColorsToBits(int colorCount);

// Reads exactly size bytes or raises "Premature end of data".
void ReadExact(TStream& stream, void* buffer, Int64 size);
// Reads one byte; false at the end of the stream.
bool ReadByte(TStream& stream, Byte& value);
void WriteByte(TStream& stream, Byte value);
// Texts as data sub-blocks: each line cut into sub-blocks of at most 255
// bytes (empty lines write nothing), then one terminator.  Reading gives one
// line per sub-block.  Texts are bytes as stored; the file names no encoding.
void WriteTextBlocks(TStream& stream, const std::vector<AnsiString>& text);
void ReadTextBlocks(TStream& stream, std::vector<AnsiString>& text);

// ---- Items and lists ----

// A block of the file; it knows its picture (not owned, may be null).
class TGIFItem : public TObject {
public:
    explicit TGIFItem(TGIFImage* image) : FImage(image) {}
    TGIFImage* Image() const { return FImage; }
    virtual TGIFVersion GetVersion() const { return gv87a; }
    // Routes a non-fatal problem to the picture, with this item as sender.
    virtual void Warning(TGIFSeverity severity, const WideString& message);
    virtual void SaveToStream(TStream& stream) = 0;
    virtual void LoadFromStream(TStream& stream) = 0;
    void SaveToFile(const WideString& fileName);
    void LoadFromFile(const WideString& fileName);

protected:
    TGIFImage* FImage;
};

// An owning list of items in file order.
template <class T>
class TGIFList : public TObject {
public:
    explicit TGIFList(TGIFImage* image) : FImage(image) {}
    TGIFImage* Image() const { return FImage; }
    virtual void Warning(TGIFSeverity severity, const WideString& message);

    int Add(std::unique_ptr<T> item) {
        FItems.push_back(std::move(item));
        return Count() - 1;
    }
    void Insert(int index, std::unique_ptr<T> item) {
        FItems.insert(FItems.begin() + checkIndex(index, true), std::move(item));
    }
    // Frees the item.  The item is taken out of the list before it is freed,
    // so its destructor sees the list without it.
    void Delete(int index) {
        std::unique_ptr<T> item = std::move(FItems[checkIndex(index, false)]);
        FItems.erase(FItems.begin() + index);
    }
    void Clear() {
        while (!FItems.empty()) Delete(0);
    }
    // Takes the item out without freeing it; null when it is not listed.
    std::unique_ptr<T> Remove(const T* item) {
        int index = IndexOf(item);
        if (index < 0) return nullptr;
        std::unique_ptr<T> owned = std::move(FItems[static_cast<size_t>(index)]);
        FItems.erase(FItems.begin() + index);
        return owned;
    }
    void Exchange(int a, int b) { std::swap(FItems[checkIndex(a, false)], FItems[checkIndex(b, false)]); }
    void Move(int from, int to) {
        std::unique_ptr<T> item = std::move(FItems[checkIndex(from, false)]);
        FItems.erase(FItems.begin() + from);
        FItems.insert(FItems.begin() + checkIndex(to, true), std::move(item));
    }
    int IndexOf(const T* item) const {
        for (size_t i = 0; i < FItems.size(); ++i) {
            if (FItems[i].get() == item) return static_cast<int>(i);
        }
        return -1;
    }
    T* First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
    T* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    T* Items(int index) const { return FItems[checkIndex(index, false)].get(); }
    // Each item's SaveToStream in list order.
    virtual void SaveToStream(TStream& stream) {
        for (auto& item : FItems) item->SaveToStream(stream);
    }

protected:
    size_t checkIndex(int index, bool insertion) const {
        if (index < 0 || index > Count() || (!insertion && index == Count())) {
            throw EListError(("List index out of bounds (" + std::to_string(index) + ")").c_str());
        }
        return static_cast<size_t>(index);
    }

    TGIFImage* FImage;
    std::vector<std::unique_ptr<T>> FItems;
};

// ---- Colour maps ----

struct TGIFColor {
    Byte Red = 0;
    Byte Green = 0;
    Byte Blue = 0;
    friend bool operator==(const TGIFColor&, const TGIFColor&) = default;
};

// Framework colour values (red in the low byte) to and from map entries.
inline TColor GIFColorToRGB(TGIFColor c) {
    return static_cast<TColor>(c.Red | (c.Green << 8) | (c.Blue << 16));
}
inline TGIFColor RGBToGIFColor(TColor rgb) {
    return TGIFColor{static_cast<Byte>(rgb), static_cast<Byte>(rgb >> 8), static_cast<Byte>(rgb >> 16)};
}

// Up to 256 three-byte entries.  Every change calls Changed.
class TGIFColorMap : public TObject {
public:
    int Add(TGIFColor color);
    // The index of an equal entry, or of a new one.
    int AddUnique(TGIFColor color);
    void Delete(int index);
    // Frees the entries; Count, Capacity and Optimized become zero.
    void Clear();
    // Searches from the last entry down while the map is not optimized (a
    // later duplicate wins), from the first up once it is sorted by use.
    int IndexOf(TGIFColor color) const;
    TColor GetColors(int index);
    void SetColors(int index, TColor color);
    int Count() const { return FCount; }
    int Capacity() const { return FCapacity; }
    bool GetOptimized() const { return FOptimized; }
    void SetOptimized(bool value) { FOptimized = value; }
    const TGIFColor* Data() const { return FData.data(); }
    TGIFColor Entry(int index) const { return FData[static_cast<size_t>(index)]; }
    int BitsPerPixel() const { return ColorsToBits(FCount); }
    // Count entries, then black entries up to 2^BitsPerPixel; nothing when empty.
    void SaveToStream(TStream& stream) const;
    void LoadFromStream(TStream& stream, int count);
    // count entries of red, green, blue bytes.
    void ImportColorMap(const TGIFColor* map, int count);
    // count four-byte entries in blue, green, red, reserved order.
    void ImportColorTable(const Byte* table, int count);
    void Assign(const TGIFColorMap& source);

    virtual void Warning(TGIFSeverity severity, const WideString& message) = 0;
    virtual void Changed() = 0;

    // Sorts the entries by use, most used first, drops the unused ones and
    // renumbers the pixels of the frames that use this map; the map is then
    // flagged Optimized.  False when nothing was done (0 or 1 entries, or a
    // global map of a picture without frames).  A pixel at or beyond the
    // map's count is repaired to 0 with "Color not in color table".
    virtual bool Optimize();

protected:
    // Counts every pixel of the frames that use this map into counts[index]
    // (pixels beyond the map repaired as above).
    virtual void BuildHistogram(std::array<Int64, 256>& counts) = 0;
    // Every pixel p of those frames becomes map[p]; so does the transparent
    // index of a transparent one.
    virtual void MapImages(const std::array<Byte, 256>& map) = 0;
    bool DoOptimize();

private:
    void grow(int size);

    std::array<TGIFColor, 256> FData{};
    int FCount = 0;
    int FCapacity = 0;
    bool FOptimized = false;
};

class TGIFHeader;

class TGIFGlobalColorMap : public TGIFColorMap {
public:
    explicit TGIFGlobalColorMap(TGIFHeader* header) : FHeader(header) {}
    void Warning(TGIFSeverity severity, const WideString& message) override;
    // The picture keeps no palette cache yet, so there is nothing to drop.
    void Changed() override {}
    // Only when the picture has at least one frame.
    bool Optimize() override;

protected:
    // The frames whose active colour map is this one.
    void BuildHistogram(std::array<Int64, 256>& counts) override;
    void MapImages(const std::array<Byte, 256>& map) override;

private:
    TGIFHeader* FHeader;
};

class TGIFLocalColorMap : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGIFSubImage* subImage) : FSubImage(subImage) {}
    void Warning(TGIFSeverity severity, const WideString& message) override;
    void Changed() override {}

protected:
    // Its own frame.
    void BuildHistogram(std::array<Int64, 256>& counts) override;
    void MapImages(const std::array<Byte, 256>& map) override;

private:
    TGIFSubImage* FSubImage;
};

// ---- Header and trailer ----

// The logical screen descriptor, held as stored.
struct TLogicalScreenDescriptor {
    Word ScreenWidth = 0;
    Word ScreenHeight = 0;
    Byte PackedFields = 0;  // bit 7 global map, 6-4 colour resolution, 3 sorted, 2-0 map size
    Byte BackgroundColorIndex = 0;
    Byte AspectRatio = 0;
};

class TGIFHeader : public TGIFItem {
public:
    explicit TGIFHeader(TGIFImage* image);
    void Clear();
    void Assign(const TGIFHeader& source);
    // Clears, then takes the colours.
    void Assign(const TGIFColorMap& source);
    // Rebuilds PackedFields for writing.
    void Prepare();
    // Signature (retried 4 bytes further on), descriptor, global colour map.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    TGIFVersion GetVersion() const override;

    TGIFGlobalColorMap& ColorMap() { return FColorMap; }
    const TGIFGlobalColorMap& ColorMap() const { return FColorMap; }
    const TLogicalScreenDescriptor& Descriptor() const { return FDescriptor; }
    int GetWidth() const { return FDescriptor.ScreenWidth; }
    void SetWidth(int value) { FDescriptor.ScreenWidth = static_cast<Word>(value); }
    int GetHeight() const { return FDescriptor.ScreenHeight; }
    void SetHeight(int value) { FDescriptor.ScreenHeight = static_cast<Word>(value); }
    Byte GetAspectRatio() const { return FDescriptor.AspectRatio; }
    void SetAspectRatio(Byte value) { FDescriptor.AspectRatio = value; }
    Byte GetBackgroundColorIndex() const { return FDescriptor.BackgroundColorIndex; }
    // An index outside a non-empty map warns "Invalid color index" and stores 0.
    void SetBackgroundColorIndex(Byte index);
    TColor GetBackgroundColor();
    void SetBackgroundColor(TColor color);
    int BitsPerPixel() const { return FColorMap.BitsPerPixel(); }
    int ColorResolution() const { return BitsPerPixel() - 1; }

private:
    TLogicalScreenDescriptor FDescriptor;
    TGIFGlobalColorMap FColorMap;
};

class TGIFTrailer : public TGIFItem {
public:
    using TGIFItem::TGIFItem;
    void SaveToStream(TStream& stream) override;
    // A byte other than ';' warns "Invalid Image trailer"; no byte is accepted.
    void LoadFromStream(TStream& stream) override;
};

// ---- Extensions ----

class TGIFExtension;

// What a class reference does for the extension registries: create an
// extension for a frame, and refine the class by looking at the stream
// (null: the class answers itself).
struct TGIFExtensionClass {
    std::unique_ptr<TGIFExtension> (*Create)(TGIFSubImage* subImage);
    const TGIFExtensionClass* (*FindSubExtension)(TStream& stream);
};

// The 8 identifier and 3 authentication bytes of an application extension.
struct TGIFApplicationRec {
    std::array<char, 8> Identifier{};
    std::array<char, 3> Authentication{};
    friend bool operator==(const TGIFApplicationRec&, const TGIFApplicationRec&) = default;
};

class TGIFExtension : public TGIFItem {
public:
    explicit TGIFExtension(TGIFSubImage* subImage);
    TGIFSubImage* SubImage() const { return FSubImage; }
    // Names another frame of the same picture as this extension's frame,
    // for a block that its list hands on when its own frame goes away.
    // Only comment and application extensions move: nothing of a frame
    // refers to them.
    void SetSubImage(TGIFSubImage* subImage) { FSubImage = subImage; }
    virtual Byte GetExtensionType() const = 0;
    TGIFVersion GetVersion() const override { return gv89a; }

    // Registries: a later registration of the same label (identifier) wins.
    static void RegisterExtension(Byte label, const TGIFExtensionClass* extensionClass);
    // The class for the extension whose label is at the stream position
    // (after the introducer); null when none.  The position is kept.
    static const TGIFExtensionClass* FindExtension(TStream& stream);

protected:
    // '!' and the label; loading checks both.
    void WriteIntroducer(TStream& stream);
    void ReadIntroducer(TStream& stream);

    TGIFSubImage* FSubImage;
};

enum TDisposalMethod { dmNone, dmNoDisposal, dmBackground, dmPrevious };

struct TGIFGCERec {
    Byte BlockSize = 4;
    Byte PackedFields = 0;  // bit 0 transparent, bit 1 user input, bits 2-4 disposal
    Word DelayTime = 0;     // hundredths of a second
    Byte TransparentColorIndex = 0;
    Byte Terminator = 0;
};

class TGIFGraphicControlExtension : public TGIFExtension {
public:
    static constexpr Byte Label = 0xF9;
    // Becomes its frame's graphic control extension when the frame has none.
    explicit TGIFGraphicControlExtension(TGIFSubImage* subImage);
    ~TGIFGraphicControlExtension() override;
    Byte GetExtensionType() const override { return Label; }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;

    const TGIFGCERec& Record() const { return FRec; }
    bool GetTransparent() const { return (FRec.PackedFields & 0x01) != 0; }
    // Also sets the frame's transparent flag.
    void SetTransparent(bool value);
    Byte GetTransparentColorIndex() const { return FRec.TransparentColorIndex; }
    // An index outside a non-empty active colour map warns and stores 0.
    void SetTransparentColorIndex(Byte index);
    TColor GetTransparentColor();
    void SetTransparentColor(TColor color);
    Word GetDelay() const { return FRec.DelayTime; }
    void SetDelay(Word value) { FRec.DelayTime = value; }
    bool GetUserInput() const { return (FRec.PackedFields & 0x02) != 0; }
    void SetUserInput(bool value);
    TDisposalMethod GetDisposal() const { return static_cast<TDisposalMethod>((FRec.PackedFields >> 2) & 7); }
    void SetDisposal(TDisposalMethod value);

private:
    TGIFGCERec FRec;
};

struct TGIFPlainTextExtensionRec {
    Byte BlockSize = 12;
    Word Left = 0;
    Word Top = 0;
    Word Width = 0;
    Word Height = 0;
    Byte CellWidth = 0;
    Byte CellHeight = 0;
    Byte TextFGColorIndex = 0;
    Byte TextBGColorIndex = 0;
};

class TGIFTextExtension : public TGIFExtension {
public:
    static constexpr Byte Label = 0x01;
    using TGIFExtension::TGIFExtension;
    Byte GetExtensionType() const override { return Label; }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;

    TGIFPlainTextExtensionRec& Record() { return FRec; }
    // 1 Left, 2 Top, 3 Width, 4 Height.
    int GetBounds(int index) const;
    void SetBounds(int index, int value);
    // 1 cell width, 2 cell height.
    int GetCharWidthHeight(int index) const;
    void SetCharWidthHeight(int index, int value);
    // 1 foreground, 2 background.
    int GetColorIndex(int index) const;
    void SetColorIndex(int index, int value);
    TColor GetForegroundColor();
    void SetForegroundColor(TColor color);
    TColor GetBackgroundColor();
    void SetBackgroundColor(TColor color);
    std::vector<AnsiString>& Text() { return FText; }

private:
    TGIFPlainTextExtensionRec FRec;
    std::vector<AnsiString> FText;
};

class TGIFCommentExtension : public TGIFExtension {
public:
    static constexpr Byte Label = 0xFE;
    using TGIFExtension::TGIFExtension;
    Byte GetExtensionType() const override { return Label; }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;
    std::vector<AnsiString>& Text() { return FText; }

private:
    std::vector<AnsiString> FText;
};

class TGIFApplicationExtension : public TGIFExtension {
public:
    static constexpr Byte Label = 0xFF;
    using TGIFExtension::TGIFExtension;
    Byte GetExtensionType() const override { return Label; }
    void SaveToStream(TStream& stream) override;
    // Block size 10 is accepted (the record then takes the byte after it and
    // the stream steps back one); below 10 raises "Unsupported Application
    // Extension block size"; bytes beyond 11 are skipped.
    void LoadFromStream(TStream& stream) override;

    const TGIFApplicationRec& Record() const { return FRec; }
    AnsiString GetIdentifier() const { return AnsiString(FRec.Identifier.data(), FRec.Identifier.size()); }
    // The first 8 characters, padded with spaces.
    void SetIdentifier(const AnsiString& value);
    AnsiString GetAuthentication() const {
        return AnsiString(FRec.Authentication.data(), FRec.Authentication.size());
    }
    // The first 3 characters, padded with spaces.
    void SetAuthentication(const AnsiString& value);

    static void RegisterExtension(const TGIFApplicationRec& id, const TGIFExtensionClass* extensionClass);

protected:
    // The data sub-blocks after the record, terminator included.  This class
    // has no reader of its own: it stands for application blocks whose size
    // no class reads, which are refused.
    virtual void SaveData(TStream& stream);
    virtual void LoadData(TStream& stream);

    TGIFApplicationRec FRec;
};

// The looping extension, "NETSCAPE2.0" (and "ANIMEXTS1.0").
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
public:
    explicit TGIFAppExtNSLoop(TGIFSubImage* subImage);
    Word Loops = 0;
    LongWord BufferSize = 0;

protected:
    void SaveData(TStream& stream) override;
    void LoadData(TStream& stream) override;
};

// An application block no class reads: its sub-blocks kept raw.
struct TGIFBlock {
    std::vector<Byte> Data;  // 0..255 bytes
};

class TGIFUnknownAppExtension : public TGIFApplicationExtension {
public:
    using TGIFApplicationExtension::TGIFApplicationExtension;
    std::vector<TGIFBlock>& Blocks() { return FBlocks; }

protected:
    void SaveData(TStream& stream) override;
    void LoadData(TStream& stream) override;

private:
    std::vector<TGIFBlock> FBlocks;
};

// The class references of the built-in extensions.
extern const TGIFExtensionClass GIFTextExtensionClass;
extern const TGIFExtensionClass GIFGraphicControlExtensionClass;
extern const TGIFExtensionClass GIFCommentExtensionClass;
extern const TGIFExtensionClass GIFApplicationExtensionClass;
extern const TGIFExtensionClass GIFAppExtNSLoopClass;
extern const TGIFExtensionClass GIFUnknownAppExtensionClass;

// The extensions before one frame's image descriptor, in file order.
class TGIFExtensionList : public TGIFList<TGIFExtension> {
public:
    using TGIFList::TGIFList;
    // Reads extensions up to the image separator or trailer and leaves the
    // stream on that byte.
    void LoadFromStream(TStream& stream, TGIFSubImage* parent);
};

// ---- Frame ----

// The image descriptor, stored exactly as held.
struct TImageDescriptor {
    Byte Separator = ',';
    Word Left = 0;
    Word Top = 0;
    Word Width = 0;
    Word Height = 0;
    Byte PackedFields = 0;  // bit 7 local map, 6 interlaced, 5 sorted, 4-3 reserved, 2-0 map size
};

// One frame.  Its pixels are palette indexes, Width bytes per row, rows from
// the top; rendering them into bitmaps belongs to the picture painting layer.
class TGIFSubImage : public TGIFItem {
public:
    explicit TGIFSubImage(TGIFImage* image);
    ~TGIFSubImage() override;

    // Clears extensions, local map and pixels; size 0.
    void Clear();
    bool Empty() const { return FData.empty() || Width() == 0 || Height() == 0; }

    // 1 Left, 2 Top, 3 Width, 4 Height; other indexes read 0 and are ignored.
    int GetBounds(int index) const;
    void SetBounds(int index, int value);
    int Left() const { return FImageDescriptor.Left; }
    int Top() const { return FImageDescriptor.Top; }
    int Width() const { return FImageDescriptor.Width; }
    int Height() const { return FImageDescriptor.Height; }
    TRect GetBoundsRect() const;
    // Takes Left, Top and the rectangle's extent: the inverse of GetBoundsRect.
    void SetBoundsRect(const TRect& rect);
    TRect ClientRect() const { return Rect(0, 0, Width(), Height()); }
    // Stores the bounds; a new size gives fresh zero pixels.  A frame reaching
    // beyond the picture grows the logical screen, with warnings.
    void DoSetBounds(int left, int top, int width, int height);

    Byte Pixels(int x, int y);
    Byte* Scanline(int y);
    // Allocates the pixels when there are none; raises "Image is empty" for size 0.
    void NeedImage();
    // Width * Height zero bytes; "Invalid image dimensions" above GIFMaxFramePixels.
    void NewImage();
    void FreeImage() { FData = {}; }
    std::vector<Byte>& Data() { return FData; }
    const std::vector<Byte>& Data() const { return FData; }
    size_t DataSize() const { return FData.size(); }

    // The local map when it has entries, else the picture's global map when it
    // has entries, else the (empty) local map.
    TGIFColorMap& ActiveColorMap();
    TGIFLocalColorMap& ColorMap() { return FColorMap; }
    TImageDescriptor& ImageDescriptor() { return FImageDescriptor; }
    TGIFExtensionList& Extensions() { return FExtensions; }
    bool GetInterlaced() const { return (FImageDescriptor.PackedFields & 0x40) != 0; }
    void SetInterlaced(bool value);
    int BitsPerPixel() const { return FColorMap.BitsPerPixel(); }
    int ColorResolution() const { return BitsPerPixel() - 1; }
    bool Transparent() const { return FTransparent; }
    TGIFGraphicControlExtension* GraphicControlExtension() const { return FGraphicControlExtension; }

    // ---- Conversion and editing ----
    // Copies a frame, or converts a TBitmap, any other TGraphic, or the
    // graphic of a TPicture into this frame (gif/raster/GIFFrameConvert.cpp):
    // indexed bitmaps keep their colour table and indexes, others pass
    // through the picture's ColorReduction, DitherMode and ReductionBits; an
    // icon's mask and a metafile's uncovered area become transparency.  On
    // failure the frame is left empty.  Null clears; other sources raise
    // EConvertError.
    void Assign(const TPersistent* source);
    // Copies another frame (descriptor, pixels, colour map, extensions).
    void Assign(const TGIFSubImage& source);
    // Trims a transparent frame to the smallest rectangle holding a pixel
    // that is not transparent; a frame that is all transparent is cleared.
    void Crop();
    // Makes the pixels transparent that show the same colour as the earlier
    // frame previous at the same place on the logical screen.
    void Merge(TGIFSubImage* previous);

    // ---- Rendering (gif/raster/GIFFrameRender.cpp) ----
    // The frame as an 8-bit bitmap with the frame's palette (dithered into
    // the web palette when the picture's DoDither is on), built once and
    // cached; a bitmap a conversion made the frame from serves as it is.  A
    // transparent frame gets its mask with it.  Null for an empty frame.
    // Reports "Rendering..." progress to the picture, every 32 rows.
    TBitmap* GetBitmap();
    bool HasBitmap() const { return FBitmap != nullptr; }
    // True renders, false drops the cache.
    void SetHasBitmap(bool value);
    // The cache as it stands (null when nothing is rendered).
    TBitmap* Bitmap() const { return FBitmap.get(); }
    // Drops the rendering and the mask that goes with it.
    void FreeBitmap();
    // The monochrome mask: index 1 (white) marks transparent pixels.  None
    // when the frame is opaque or no pixel uses the transparent index.
    TBitmap* Mask() const { return FMask.get(); }
    // Renders first when a mask is due; answers whether there is one.
    bool HasMask();
    void FreeMask();
    // The frame's palette: the cached bitmap's, else the cached one, else
    // the web palette (dithering) or the active colour table's colours.
    const std::vector<TColor>& GetPalette();
    // A different palette drops a rendering made with another one.
    void SetPalette(std::vector<TColor> palette);
    bool HasPalette() const { return !FPalette.empty(); }
    void FreePalette() { FPalette.clear(); }
    // The frame's rectangle on the logical screen mapped into rect.
    TRect ScaleRect(const TRect& rect) const;
    // Draws scaled into ScaleRect(rect), or with tile into rect itself.
    void Draw(TCanvas& canvas, const TRect& rect, bool transparent, bool tile);
    // Stretches the frame into rect; with tile, unscaled copies at every tile
    // position (stepping by the picture's size from the frame's offset).  A
    // transparent draw leaves the pixels under the mask as they were.
    void StretchDraw(TCanvas& canvas, const TRect& rect, bool transparent, bool tile);

    TGIFVersion GetVersion() const override;
    // Rebuilds PackedFields for writing.
    void Prepare();
    void SaveToStream(TStream& stream) override;
    // Reads one frame.  What would keep the loaded frame from being saved is
    // repaired with a warning: a frame reaching past the logical screen grows
    // the screen ("Image exceeds Logical Screen size"), and pixels beyond the
    // colour table add black entries to it ("Invalid color index").
    void LoadFromStream(TStream& stream) override;
    // The pixel codecs on this frame's pixels.
    void Decompress(TStream& stream);
    void Compress(TStream& stream);

    // Sets or clears the transparent flag of the frame and of its graphic
    // control extension (which it then needs), with that index.
    void SetTransparency(bool transparent, Byte index);

private:
    friend class TGIFGraphicControlExtension;

    void fitScreen();
    void fitColorMap();
    void assignBitmap(const TBitmap& source);
    void convertRows(TBitmap& bitmap);
    void transparencyFromMask(const TBitmap& mask);

    void render(bool dither);

    // Shared so that this header needs no TBitmap definition: the deleter is
    // made where a bitmap is stored.
    std::shared_ptr<TBitmap> FBitmap;
    std::shared_ptr<TBitmap> FMask;
    bool FNeedMask = true;  // set whenever the mask is dropped; a rendering clears it
    std::vector<TColor> FPalette;
    TGIFLocalColorMap FColorMap;
    TImageDescriptor FImageDescriptor;
    std::vector<Byte> FData;
    bool FTransparent = false;
    TGIFGraphicControlExtension* FGraphicControlExtension = nullptr;
    TGIFExtensionList FExtensions;  // last: destroyed first, while the frame is whole
};

class TGIFImageList : public TGIFList<TGIFSubImage> {
public:
    using TGIFList::TGIFList;
    // Frames until the trailer, the end of the stream or an unknown block.
    void LoadFromStream(TStream& stream, TGIFImage* parent);
};

// ---- Picture ----

// What the picture needs of its animation painters (gif/raster/GIFPainter.h).
class TGIFPainterBase : public TThread {
public:
    TGIFPainterBase() : TThread(true) {}
    // Ends the animation as soon as the painter looks; wakes a waiting one.
    virtual void Stop() = 0;
    // Starts again from the first frame when the current wait ends.
    virtual void Restart() = 0;
    virtual void SetAnimationSpeed(int value) = 0;
    // Whether a frame was painted since the (re)start.
    virtual bool Started() const = 0;
    // Whether the painter plays on a thread of its own.
    virtual bool Async() const = 0;
};

using TGIFWarning = std::function<void(TObject* Sender, TGIFSeverity Severity, const WideString& Message)>;
using TGIFProgressEvent = std::function<void(TObject* Sender, TProgressStage Stage, int PercentDone,
                                             bool RedrawNow, const TRect& R, const WideString& Msg)>;

// The settings new pictures start with.
extern TGIFCompression GIFImageDefaultCompression;
extern TColorReduction GIFImageDefaultColorReduction;
extern int GIFImageDefaultColorReductionBits;
extern TDitherMode GIFImageDefaultDitherMode;

class TGIFImage : public TGraphic {
public:
    TGIFImage();
    ~TGIFImage() override;

    void Clear();
    void NewImage() { Clear(); }
    // Takes the frame; answers its index.
    int Add(std::unique_ptr<TGIFSubImage> frame);
    // A frame converted from a graphic (a TBitmap, a TPicture's graphic...);
    // other sources raise "Object type not supported for operation".
    int Add(const TPersistent* source);

    // Header, frames, trailer.  On failure the stream goes back to where it
    // was and the picture is left as it was before the load.
    void LoadFromStream(TStream& stream) override;
    // The whole file is encoded before anything is written: a picture that
    // cannot be encoded raises with the stream untouched (and SaveToFile,
    // inherited, leaves the file as it was).
    void SaveToStream(TStream& stream) override;
    std::unique_ptr<TGraphic> NewGraphic() const override { return std::make_unique<TGIFImage>(); }

    bool Empty() const { return FImages->Count() == 0; }
    bool GetEmpty() const override { return Empty(); }
    int GetWidth() const override { return FHeader->GetWidth(); }
    int GetHeight() const override { return FHeader->GetHeight(); }
    // Every frame must fit: else "Image width (height) too small for contained frames".
    void SetWidth(int value) override;
    void SetHeight(int value) override;
    // Only the same object.
    bool Equals(const TGraphic* graphic) const { return graphic == this; }
    // The highest version of the header and the frames.
    TGIFVersion Version() const;
    // The maxima over the header and all frames.
    int ColorResolution() const;
    int BitsPerPixel() const;
    Byte GetBackgroundColorIndex() const { return FHeader->GetBackgroundColorIndex(); }
    void SetBackgroundColorIndex(Byte index) { FHeader->SetBackgroundColorIndex(index); }
    TColor GetBackgroundColor() { return FHeader->GetBackgroundColor(); }
    void SetBackgroundColor(TColor color) { FHeader->SetBackgroundColor(color); }
    Byte AspectRatio() const { return FHeader->GetAspectRatio(); }
    TGIFGlobalColorMap& ColorMap() { return FHeader->ColorMap(); }
    // Some frame's graphic control extension has its transparent flag set.
    bool IsTransparent() const;

    TGIFImageList& Images() { return *FImages; }
    const TGIFImageList& Images() const { return *FImages; }
    TGIFHeader& Header() { return *FHeader; }
    TGIFCompression GetCompression() const { return FCompression; }
    void SetCompression(TGIFCompression value) { FCompression = value; }

    // Calls OnWarning when it is assigned; nothing else.
    virtual void Warning(TObject* sender, TGIFSeverity severity, const WideString& message);
    TGIFWarning OnWarning;
    // Calls OnProgress when it is assigned; nothing else.
    virtual void Progress(TObject* sender, TProgressStage stage, int percentDone, bool redrawNow,
                          const TRect& rect, const WideString& message);
    TGIFProgressEvent OnProgress;
    // Marks the picture modified and raises OnChange (frames call it when a
    // palette change drops their rendering).
    void Changed(TObject* sender) override;

    // ---- Colours ----
    // How true-colour bitmaps become frames (see TGIFSubImage::Assign).
    TColorReduction GetColorReduction() const { return FColorReduction; }
    void SetColorReduction(TColorReduction value) { FColorReduction = value; }
    int GetReductionBits() const { return FReductionBits; }
    // 3..8; any other value raises "Invalid Bits Per Pixel value".
    void SetReductionBits(int value);
    TDitherMode GetDitherMode() const { return FDitherMode; }
    void SetDitherMode(TDitherMode value) { FDitherMode = value; }
    // Merges the global and every local colour map into one global map of
    // the colours in use, most used first (GIFColorMapOptimizer.cpp).
    void OptimizeColorMap();
    // Makes the file smaller without changing what the animation shows
    // (GIFOptimize.cpp), in this order: ooColorMap sorts each colour table
    // by use; ooCleanup drops transparency no pixel uses and a disposal the
    // next opaque frame covers entirely; ooMerge makes pixels transparent
    // that repeat the frame shown before; ooCrop trims transparent borders
    // (frames that clear their area on disposal stay whole) and deletes
    // frames left empty, their delay going to the frame before and their
    // comments and application blocks (the looping extension among them)
    // to the frame after; ooCleanup
    // then drops comments, texts, unknown application blocks, needless
    // looping and control extensions, and empty frames.  No pass reduces
    // colours; without ooCleanup, ooReduceColors with rmPalette raises
    // "Invalid reduction method".  Reports "Optimizing..." progress.
    void Optimize(TGIFOptimizeOptions options, TColorReduction colorReduction, TDitherMode ditherMode,
                  int reductionBits);
    // The picture's palette: the cached bitmap's, else the cached one, else
    // the web palette (when dithering) or the global colour table's colours
    // (both cached), else the first frame's.  Empty when there is none.  A
    // call from inside a call raises "No global or local color table defined".
    std::vector<TColor> GetPalette();
    // A different palette drops a rendering made with another one.
    void SetPalette(std::vector<TColor> value);

    // ---- Drawing ----
    TGIFDrawOptions GetDrawOptions() const { return FDrawOptions; }
    // A change stops the painter Draw started, drops the renderings (Pack)
    // and raises OnChange.
    void SetDrawOptions(TGIFDrawOptions value);
    // Whether frames render dithered into the web palette: goDither, and with
    // goAutoDither only on a screen of 8 bits or fewer.
    bool DoDither() const {
        return FDrawOptions.Contains(goDither) && (!FDrawOptions.Contains(goAutoDither) || DoAutoDither);
    }

    // Percent of the frames' own pace painters play at, 0..1000 (values
    // outside are clamped); 0 freezes an asynchronous painter.  A change
    // reaches the painter Draw started.
    int GetAnimationSpeed() const { return FAnimationSpeed; }
    void SetAnimationSpeed(int value);
    // What painters restore the background with; clNone: the picture's own
    // background colour.
    TColor GetDrawBackgroundColor() const { return FDrawBackgroundColor; }
    void SetDrawBackgroundColor(TColor value) { FDrawBackgroundColor = value; }

    // ---- Painters ----
    // Draws the picture into rect (gif/raster/GIFPicture.cpp).  One frame,
    // or no goAnimate: the first frame, transparent and tiled as the draw
    // options say.  An animation plays through a painter: with goDirectDraw
    // on canvas at rect, else on the picture's bitmap, which this and later
    // calls show in rect (the painter keeps it current and raises OnChange
    // after every frame).  A second Draw at the same place leaves the
    // painter playing.  Empty pictures, empty rectangles and a Draw from
    // inside a Draw (a paint handler) draw nothing.
    void Draw(TCanvas& canvas, const TRect& rect) override;
    // Starts a painter with these options and answers it while it plays on
    // its own thread (the picture owns it); a synchronous one plays to its
    // end first and null is answered.  Nothing for an empty picture or rect.
    // The five paint events are copied into the painter.
    TGIFPainterBase* Paint(TCanvas& canvas, const TRect& rect, TGIFDrawOptions options);
    // Start (and resume), pause and restart every listed painter.
    void PaintStart();
    void PaintPause();
    void PaintResume() { PaintStart(); }
    void PaintRestart();
    // Stops every painter and waits for its thread to end, serving the
    // Synchronize calls it waits on meanwhile; no thread is killed.  Drops
    // the cached bitmap.
    void PaintStop();
    // Stops the painter Draw started and drops the cached bitmap.
    void StopDraw();
    int PainterCount();
    std::recursive_mutex& PainterLock() { return FPainterLock; }
    // The painter Draw started (null when none).
    TGIFPainterBase* DrawPainter();
    // Copied into every painter the picture creates.
    TNotifyEvent OnPaintStart;
    TNotifyEvent OnBeforeFrame;
    TNotifyEvent OnAfterFrame;
    TNotifyEvent OnLoopPass;
    TNotifyEvent OnPaintEnd;

    // ---- Copies and the picture as one bitmap (gif/raster/GIFPicture.cpp) ----
    // Built once, owned by the picture until it changes: the first frame's
    // rendering when that frame fills the logical screen, else the first
    // frame drawn at its place on a bitmap of the screen's size.  Null for
    // an empty picture.
    TBitmap* GetBitmap();
    // Stops the painter Draw started, then drops the cached bitmap.
    void FreeBitmap();
    // Drops every cached rendering and palette; a lone frame's colour table
    // becomes the global one.
    void Pack();
    // Copies another picture: header, frames and drawing settings (not the
    // speed, reduction bits or compression).  The source's OnWarning and
    // OnProgress hear of the copy ("Copying..."); this picture's own stay.
    void Assign(const TGIFImage& source);
    // A GIF picture as above; null clears; a frame, or any graphic a frame
    // can be made from, becomes the only frame; others go to the source's
    // AssignTo (or raise EConvertError).
    void Assign(const TPersistent* source) override;

    // ---- Clipboard (gif/raster/GIFPicture.cpp) ----
    // CF_GIF: a GIF file; CF_BITMAP: a bitmap that becomes one frame.
    void LoadFromClipboardFormat(UINT format, const std::vector<Byte>& data) override;
    // Answers the picture's bitmap as CF_BITMAP and puts the GIF file on the
    // clipboard as CF_GIF.  Nothing for an empty picture.
    void SaveToClipboardFormat(UINT& format, std::vector<Byte>& data) override;

    // Counts the pixels a load allocates against GIFMaxPicturePixels; raises
    // "Invalid image dimensions" beyond it.  Used by frames while loading.
    void ReserveLoadPixels(Int64 pixels);

protected:
    // A TBitmap gets a copy of the picture's bitmap.
    void AssignTo(TPersistent* dest) const override;

private:
    friend class TGIFPainter;
    // Header, frames and trailer, without progress reports.
    void encode(TStream& stream);
    // The cached bitmap sized to the logical screen, without drawing.
    TBitmap* newBitmap();
    // A painter painted a frame on the cached bitmap.
    void bitmapPainted();
    void drawCachedBitmap(TCanvas& canvas, const TRect& rect);
    // A painter for these options: a synchronous one plays at once and null
    // is answered; an asynchronous one is listed, not yet started.  onBitmap:
    // it plays on the picture's bitmap and reports every frame.
    TGIFPainterBase* internalPaint(TCanvas& canvas, const TRect& rect, TGIFDrawOptions options,
                                   bool onBitmap);

    std::unique_ptr<TGIFImageList> FImages;
    std::unique_ptr<TGIFHeader> FHeader;
    TGIFCompression FCompression;
    TColorReduction FColorReduction;
    int FReductionBits;
    TDitherMode FDitherMode;
    TGIFDrawOptions FDrawOptions;
    std::vector<std::unique_ptr<TGIFPainterBase>> FPainters;  // under FPainterLock
    std::shared_ptr<TBitmap> FBitmap;
    std::vector<TColor> FGlobalPalette;
    TGIFPainterBase* FDrawPainter = nullptr;
    TCanvas* FDrawCanvas = nullptr;
    TRect FDrawRect{};
    bool FDrawing = false;
    bool FDrawBitmap = false;  // FBitmap is the one a painter plays on
    bool FGettingPalette = false;
    int FAnimationSpeed;
    TColor FDrawBackgroundColor = clNone;
    std::recursive_mutex FPainterLock;
    Int64 FLoadPixels = 0;
};

// ---- Inline list members that need the picture ----

template <class T>
void TGIFList<T>::Warning(TGIFSeverity severity, const WideString& message) {
    if (FImage) FImage->Warning(this, severity, message);
}

}  // namespace kiv
