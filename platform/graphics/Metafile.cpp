// TMetafile and TMetafileCanvas.  The canvas draws on a cairo recording
// surface as on any vector page: fills as rectangles of the pixels they
// cover, text as glyphs, pictures as images.
#include "platform/graphics/Metafile.h"

#include <algorithm>

namespace kiv {

TMetafile::TMetafile() {
    TGraphic::SetTransparent(true);
    SetModified(false);
}

TMetafile::~TMetafile() {
    if (FRecording) cairo_surface_destroy(FRecording);
}

void TMetafile::SetWidth(int Value) {
    Value = std::max(Value, 0);
    if (Value == FWidth) return;
    FWidth = Value;
    Changed(this);
}

void TMetafile::SetHeight(int Value) {
    Value = std::max(Value, 0);
    if (Value == FHeight) return;
    FHeight = Value;
    Changed(this);
}

void TMetafile::setRecording(cairo_surface_t* recording) {
    if (FRecording) cairo_surface_destroy(FRecording);
    FRecording = recording;
    Changed(this);
}

void TMetafile::Clear() { setRecording(nullptr); }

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
    setRecording(other->FRecording ? cairo_surface_reference(other->FRecording) : nullptr);
}

void TMetafile::LoadFromStream(TStream&) {
    throw EInvalidGraphicOperation("Metafile streams are not supported");
}

void TMetafile::SaveToStream(TStream&) {
    throw EInvalidGraphicOperation("Metafile streams are not supported");
}

void TMetafile::Draw(TCanvas& ACanvas, const TRect& Rect) {
    if (!FRecording || FWidth <= 0 || FHeight <= 0 || Rect.IsEmpty() || !ACanvas.Surface()) return;
    ACanvas.Changing();
    cairo_t* cr = ACanvas.NewCairoContext();
    cairo_rectangle(cr, Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    cairo_clip(cr);
    cairo_translate(cr, Rect.Left, Rect.Top);
    cairo_scale(cr, static_cast<double>(Rect.Width()) / FWidth, static_cast<double>(Rect.Height()) / FHeight);
    cairo_set_source_surface(cr, FRecording, 0, 0);
    // Whole pixels, so that a replay at any scale keeps colours exact.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    ACanvas.Changed();
}

// ---- TMetafileCanvas ----

TMetafileCanvas::TMetafileCanvas(TMetafile* AMetafile) : FMetafile(AMetafile) {
    const int width = AMetafile ? std::max(AMetafile->GetWidth(), 0) : 0;
    const int height = AMetafile ? std::max(AMetafile->GetHeight(), 0) : 0;
    const cairo_rectangle_t extents{0, 0, static_cast<double>(width), static_cast<double>(height)};
    FRecording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    SetVectorTarget(FRecording, width, height);
}

TMetafileCanvas::~TMetafileCanvas() {
    SetTarget(nullptr);
    if (FMetafile && cairo_surface_status(FRecording) == CAIRO_STATUS_SUCCESS) {
        FMetafile->setRecording(FRecording);  // takes our reference
        return;
    }
    cairo_surface_destroy(FRecording);
}

}  // namespace kiv
