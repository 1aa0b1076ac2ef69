// Enhanced metafiles (EMF): the record stream a recording canvas writes and
// the player that draws one, ours or another program's, onto any canvas.
//
// TEmfWriter is the recorder of a metafile canvas: filled rectangles become
// a solid brush and a filled region, images stretched device-independent
// bitmaps (with an alpha blend where they have holes), lines of text a font
// and a wide-character text record.  Coordinates are the pixels of a 96 dpi
// reference screen.
//
// ReadEmfHeader checks a file's header and walks its record chain against
// the bytes present; PlayEmf draws the common records (lines and
// poly-shapes, rectangles, ellipses, text, stretched bitmaps, pens, brushes,
// fonts, stock objects, window and viewport mapping, saved states, clip
// rectangles) and skips the rest.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Canvas.h"

namespace kiv {

constexpr std::uint32_t EMF_SIGNATURE = 0x464D4520;  // " EMF"

struct TEmfHeader {
    TRect Bounds;       // device units, inclusive
    TRect Frame;        // 0.01 mm
    TSize Device;       // reference device in pixels
    TSize Micrometers;  // reference device in micrometres
    TSize Millimeters;  // the same in whole millimetres, as the header has them
    std::uint32_t Bytes = 0;
    std::uint32_t Records = 0;
    std::uint16_t Handles = 0;
    WideString CreatedBy;    // the description's first string
    WideString Description;  // its second
};

// The header of the EMF in data after its whole record chain has been
// checked (each record's size in bounds and a multiple of 4, the last one
// EMR_EOF); EInvalidGraphic "Invalid metafile" otherwise.
TEmfHeader ReadEmfHeader(std::span<const Byte> data);

// The palette entries (0x00BBGGRR with the flags in the top byte) that the
// EMR_EOF record of a checked EMF carries; none when they would run past it.
std::vector<std::uint32_t> EmfPaletteEntries(std::span<const Byte> data);

// Draws a checked EMF so that its frame fills rect on the canvas.
void PlayEmf(std::span<const Byte> data, TCanvas& canvas, const TRect& rect);

// Raises EInvalidGraphic "Invalid metafile": the verdict of the EMF and WMF
// readers on damaged data.
[[noreturn]] void InvalidMetafile();

// A sum of two of a file's 32-bit coordinates (a record's origin and its
// extent, or one edge and the other edge negated), taken in 64 bits and held
// to the 32-bit range: a file may give any values, and the sum must not
// overflow.
inline std::int32_t ClampedSum(std::int64_t A, std::int64_t B) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(A + B, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

class TEmfWriter : public TCanvasRecorder {
public:
    // A picture of width x height reference pixels; the description is
    // written when either text is given.
    TEmfWriter(int width, int height, const WideString& createdBy, const WideString& description);

    // The device recorded against when it is not the 96 dpi screen: its size
    // in pixels and in millimetres, and the picture's frame in 0.01 mm.
    void SetReference(TSize devicePixels, TSize millimetres, const TRect& frame);

    void FillRects(std::span<const TRect> rects, std::uint32_t colour) override;
    void PutImage(int x, int y, cairo_surface_t* image) override;
    void TextOut(const TTextRun& run) override;
    void FrameRect(const TRect& r, std::uint32_t colour, std::span<const TRect> clip) override;

    // The finished file: header completed, EMR_EOF appended.
    std::vector<Byte> Finish();

private:
    void Begin(std::uint32_t type);
    void End();
    void U32(std::uint32_t v);
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void Rect(const TRect& r);  // as an inclusive RECTL
    void Simple(std::uint32_t type, std::uint32_t value);
    void RegionData(std::span<const TRect> rects);
    void SaveAndClip(std::span<const TRect> clip);  // a saved state clipped to clip

    std::vector<Byte> FData;
    size_t FRecordStart = 0;
    std::uint32_t FRecords = 0;
    int FWidth;
    int FHeight;
    bool FHasReference = false;
    TSize FDevice;
    TSize FMillimeters;
    TRect FFrame;
};

}  // namespace kiv
