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
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"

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
    ~TMetafileCanvas() override;

private:
    TMetafile* FMetafile;                   // not owned
    cairo_surface_t* FRecording = nullptr;  // owned until handed to the metafile
    std::unique_ptr<TEmfWriter> FWriter;
};

}  // namespace kiv
