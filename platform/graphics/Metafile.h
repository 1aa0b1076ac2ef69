// Metafiles: TMetafile holds an enhanced metafile (EMF) and draws it scaled
// into any rectangle; TMetafileCanvas is the canvas that records into it.
//
// Recording is vector: the canvas draws on a cairo recording surface as on
// any vector page (fills as rectangles of the pixels they cover at the
// metafile's own size, text as glyphs, pictures as images) and at the same
// time writes the EMF records of what it draws (Emf.h).  Drawing replays the
// recording, so at 1:1 it gives the pixels of drawing directly and on a PDF
// page it stays vectors and searchable text.  A metafile read from a stream
// keeps its bytes (it saves back byte for byte) and is played once into a
// recording of its own size when first drawn.
//
// The content is immutable and shared between metafiles that Assign each
// other; sizes are each metafile's own.
//
// For code written against the system's enhanced-metafile calls, a handle
// (HENHMETAFILE) names one immutable metafile: SetEnhMetaFileBits,
// GetEnhMetaFileBits, CopyEnhMetaFile, DeleteEnhMetaFile, the header, the
// palette entries and PlayEnhMetaFile, with the palettes (HPALETTE) made
// from them.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Emf.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kiv {

class TEmfWriter;

class TMetafile : public TGraphic {
public:
    TMetafile();
    ~TMetafile() override;

    // Draws the picture so that (0, 0, Width, Height) fills Rect.
    void Draw(TCanvas& ACanvas, const TRect& Rect) override;
    bool GetEmpty() const override { return FContent == nullptr; }
    // The size in pixels at 96 dpi that a canvas records over.
    int GetWidth() const override { return FWidth; }
    int GetHeight() const override { return FHeight; }
    // Setting a size in pixels sets the size in 0.01 mm with it.
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    // The size in 0.01 mm; the pixel size follows.
    int GetMMWidth() const { return FMMWidth; }
    int GetMMHeight() const { return FMMHeight; }
    void SetMMWidth(int Value);
    void SetMMHeight(int Value);
    // From another metafile: shares its content.
    void Assign(const TPersistent* Source) override;
    std::unique_ptr<TGraphic> NewGraphic() const override { return std::make_unique<TMetafile>(); }

    // Reads an EMF, or a placeable WMF (to the stream's end), at the
    // stream's position; a stream that is neither raises EInvalidGraphic
    // "Invalid metafile" and leaves the metafile as it was.  A WMF leaves
    // Enhanced false and Inch at its header's units per inch.
    void LoadFromStream(TStream& Stream) override;
    // Writes the EMF when Enhanced, else a placeable WMF (the file read, byte
    // for byte, when the metafile came from one); nothing when empty.
    void SaveToStream(TStream& Stream) override;
    // A ".wmf" file (any letter case) is a placeable WMF whatever Enhanced says.
    void SaveToFile(const WideString& FileName) override;
    bool GetEnhanced() const { return FEnhanced; }
    void SetEnhanced(bool Value) { FEnhanced = Value; }
    // Units per inch of a placeable WMF (0: 96 is used).
    std::uint16_t GetInch() const { return FInch; }
    void SetInch(std::uint16_t Value) { FInch = Value; }

    // The two strings of the EMF's description ("" without one).
    WideString GetCreatedBy() const;
    WideString GetDescription() const;
    // The EMF bytes (empty when empty).
    std::vector<Byte> EmfBytes() const;
    // The EMF's header (nullptr when empty).
    const TEmfHeader* GetHeader() const;

    void Clear();
    // The recording drawn from (nullptr when empty); owned by the content.
    cairo_surface_t* Recording() const;

    // Whether more than 100 bytes at the stream's position start with an EMF
    // header; the position is kept.
    static bool TestEMF(TStream& Stream);
    // Whether more than 22 bytes at the stream's position start with a
    // placeable WMF header whose checksum holds; the position is kept.
    static bool TestWMF(TStream& Stream);

private:
    friend class TMetafileCanvas;
    struct TContent;
    void setContent(std::shared_ptr<TContent> content);

    int FWidth = 0;
    int FHeight = 0;
    int FMMWidth = 0;
    int FMMHeight = 0;
    bool FEnhanced = true;
    std::uint16_t FInch = 0;
    std::shared_ptr<TContent> FContent;
};

// Records drawing into a metafile: the drawing replaces the metafile's
// contents when the canvas is destroyed.  The canvas covers (0, 0, Width,
// Height) of the metafile, which needs its size set first; outside the
// canvas stays transparent.
class TMetafileCanvas : public TCanvas {
public:
    explicit TMetafileCanvas(TMetafile* AMetafile, const WideString& CreatedBy = u"",
                             const WideString& Description = u"");
    // Records against a reference device (a printer's canvas or handle; the
    // screen when nullptr) over a frame of MMWidth x MMHeight hundredths of a
    // millimetre: the canvas's pixels are the device's, its font counts
    // points at the device's resolution and it answers the device's facts.
    // The metafile takes the frame as its size when the recording ends.
    TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice, int MMWidth, int MMHeight,
                    const WideString& CreatedBy, const WideString& Description);
    ~TMetafileCanvas() override;

    bool DeviceCaps(int index, int& value) const override;

protected:
    // Ends the recording and hands it to the metafile; later calls (and the
    // destructor after one) do nothing.
    void Finish();

private:
    void start(int width, int height);

    TMetafile* FMetafile;                   // not owned
    cairo_surface_t* FRecording = nullptr;  // owned until handed to the metafile
    std::unique_ptr<TEmfWriter> FWriter;
    int FRecordWidth = 0;  // the recording's size in device pixels
    int FRecordHeight = 0;
    bool FFinished = false;
    bool FHasReference = false;
    TSize FFrame;                                     // 0.01 mm, with a reference device
    std::vector<std::pair<int, int>> FReferenceCaps;  // index, value
};

// ---- Palettes ----

struct PALETTEENTRY {
    Byte peRed = 0;
    Byte peGreen = 0;
    Byte peBlue = 0;
    Byte peFlags = 0;
};

class TGdiPalette : public TGdiObject {
public:
    explicit TGdiPalette(std::vector<PALETTEENTRY> entries) : Entries(std::move(entries)) {}
    std::vector<PALETTEENTRY> Entries;
};
using HPALETTE = TGdiPalette*;

// A logical palette of the entries; the caller frees it with DeleteObject.
HPALETTE CreatePalette(std::span<const PALETTEENTRY> entries);
// Copies up to count entries from start into entries (all of them counted
// when entries is nullptr); answers how many.  0 for a stale handle.
unsigned GetPaletteEntries(HPALETTE palette, unsigned start, unsigned count, PALETTEENTRY* entries);

// ---- Enhanced-metafile handles ----

// What a handle names: one metafile, never changed once made.
class TEnhMetaFile : public TGdiObject {
public:
    TMetafile Picture;
};
using HENHMETAFILE = TEnhMetaFile*;

// A metafile of an EMF's bytes; nullptr when they are not a sound EMF (a
// header whose record chain fits the bytes).  The caller frees the handle
// with DeleteEnhMetaFile.
HENHMETAFILE SetEnhMetaFileBits(std::span<const Byte> bits);
// A handle of what a metafile holds (shared, not copied); nullptr when empty.
HENHMETAFILE CopyEnhMetaFile(const TMetafile& source);
// A handle of the same metafile; nullptr for a stale handle.
HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE source);
// Frees the handle; false for nullptr or a stale handle.
bool DeleteEnhMetaFile(HENHMETAFILE handle);
// Whether handle names a live metafile.
bool IsEnhMetaFile(HENHMETAFILE handle);
// The EMF's size in bytes when buffer is nullptr, else copies the bytes into
// buffer of size bytes and answers their count; 0 for a stale handle or a
// buffer too small.
unsigned GetEnhMetaFileBits(HENHMETAFILE handle, unsigned size, Byte* buffer);
// The header; false for a stale handle.
bool GetEnhMetaFileHeader(HENHMETAFILE handle, TEmfHeader& header);
// The palette entries the metafile carries: their count when entries is
// nullptr, else up to count of them copied and their number answered.
unsigned GetEnhMetaFilePaletteEntries(HENHMETAFILE handle, unsigned count, PALETTEENTRY* entries);
// Draws the metafile so that its frame fills rect on dc.
bool PlayEnhMetaFile(HDC dc, HENHMETAFILE handle, const TRect& rect);
// The metafile as a placeable WMF at inch units per inch (96 when 0): the
// file this metafile was read from when it came from one.  Empty for a
// stale handle; EInvalidGraphicOperation when it is too large for the
// format's 16-bit box.
std::vector<Byte> GetPlaceableMetaFileBits(HENHMETAFILE handle, std::uint16_t inch);

}  // namespace kiv
