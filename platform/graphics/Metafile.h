// A metafile: TMetafile holds a cairo recording surface and replays it
// scaled into any rectangle; TMetafileCanvas is the canvas that records into
// it.  The recording is vector: the canvas sends its shapes as rectangles of
// the pixels they cover at the metafile's own size, text as glyphs and
// pictures as images, so a replay at 1:1 gives the pixels of drawing
// directly and a replay on a PDF page stays vectors and searchable text.
// Streams, enhanced-metafile records and the physical size in 0.01 mm are
// left to the printing code.
#pragma once

#include <cairo.h>

#include <memory>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"

namespace kiv {

class TMetafile : public TGraphic {
public:
    TMetafile();
    ~TMetafile() override;

    // Replays the recording so that (0, 0, Width, Height) fills Rect.
    void Draw(TCanvas& ACanvas, const TRect& Rect) override;
    bool GetEmpty() const override { return FRecording == nullptr; }
    int GetWidth() const override { return FWidth; }
    int GetHeight() const override { return FHeight; }
    // The size in pixels that a canvas records over and Draw maps to Rect.
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    // From another metafile: shares its (unchangeable) recording.
    void Assign(const TPersistent* Source) override;
    std::unique_ptr<TGraphic> NewGraphic() const override { return std::make_unique<TMetafile>(); }

    // Metafile files are not read or written yet: both raise
    // EInvalidGraphicOperation "Metafile streams are not supported".
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;

    void Clear();
    // The recording surface (nullptr when empty), owned by the metafile.
    cairo_surface_t* Recording() const { return FRecording; }

private:
    friend class TMetafileCanvas;
    void setRecording(cairo_surface_t* recording);  // takes the reference

    int FWidth = 0;
    int FHeight = 0;
    cairo_surface_t* FRecording = nullptr;
};

// Records drawing into a metafile: the drawing replaces the metafile's
// contents when the canvas is destroyed.  The canvas covers (0, 0, Width,
// Height) of the metafile, which needs its size set first; outside the
// canvas starts transparent.
class TMetafileCanvas : public TCanvas {
public:
    explicit TMetafileCanvas(TMetafile* AMetafile);
    ~TMetafileCanvas() override;

private:
    TMetafile* FMetafile;                   // not owned
    cairo_surface_t* FRecording = nullptr;  // owned until handed to the metafile
};

}  // namespace kiv
