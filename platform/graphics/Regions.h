// Regions: TRegionData is a set of pixels kept as non-overlapping rectangles
// in y-x bands (the form clipping and raster operations read); the HRGN
// handle functions (CreateRectRgn, CombineRgn, ...) work on region objects
// that their creator frees with DeleteObject.  Clip functions that act on a
// canvas (GetClipRgn, SelectClipRgn, IntersectClipRect, ...) and paths
// (BeginPath/EndPath/PathToRegion) are declared here too.
#pragma once

#include <span>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kiv {

class TCanvas;

// ---- Region data ----

class TRegionData {
public:
    TRegionData() = default;
    explicit TRegionData(const TRect& r);  // an empty rectangle gives an empty region

    bool IsEmpty() const { return FRects.empty(); }
    bool Contains(int x, int y) const;
    bool Contains(TPoint p) const { return Contains(p.X, p.Y); }
    // The rectangles, sorted by top then left; none overlap.
    std::vector<TRect> Rects() const { return FRects; }
    const std::vector<TRect>& RectList() const { return FRects; }
    TRect Bounds() const;  // (0,0,0,0) when empty
    // Same pixel set (the banded form is canonical).
    bool operator==(const TRegionData& other) const { return FRects == other.FRects; }

    void Offset(int dx, int dy);
    static TRegionData Union(const TRegionData& a, const TRegionData& b);
    static TRegionData Intersect(const TRegionData& a, const TRegionData& b);
    static TRegionData Subtract(const TRegionData& a, const TRegionData& b);
    static TRegionData Xor(const TRegionData& a, const TRegionData& b);
    // Any rectangles (overlapping or not) made into a region.
    static TRegionData FromRects(std::span<const TRect> rects);
    // The pixels whose centres lie inside a polygon (fillMode ALTERNATE or WINDING).
    static TRegionData FromPolygons(const std::vector<std::vector<TPoint>>& polygons, int fillMode);

private:
    std::vector<TRect> FRects;
};

// ---- Region objects (HRGN) ----

class TGdiRegion : public TGdiObject {
public:
    TGdiRegion() = default;
    explicit TGdiRegion(TRegionData data) : Data(std::move(data)) {}
    TRegionData Data;
};
using HRGN = TGdiRegion*;

// Region kinds answered by the region functions.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// CombineRgn modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const TRect& r);
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
// dest = src1 op src2 (src2 unused by RGN_COPY); dest may be one of the sources.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
bool PtInRegion(HRGN region, int x, int y);
bool RectInRegion(HRGN region, const TRect& r);
int GetRgnBox(HRGN region, TRect& box);
bool EqualRgn(HRGN a, HRGN b);
// Replaces a region's contents by one rectangle.
bool SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int RegionKind(const TRegionData& data);

// ---- Clipping on a canvas ----
// Regions passed to and returned from these are in device pixels (the
// canvas origin does not apply); rectangles given to IntersectClipRect and
// ExcludeClipRect are in logical coordinates.

// Copies the clip into region: 1 when there is a clip, 0 when there is none
// (region is left unchanged), -1 on a bad argument.
int GetClipRgn(TCanvas* dc, HRGN region);
// Sets the clip to a copy of region; nullptr removes the clip.  Answers the
// region kind of the new clip (SIMPLEREGION for "no clip").
int SelectClipRgn(TCanvas* dc, HRGN region);
int ExtSelectClipRgn(TCanvas* dc, HRGN region, int mode);
int IntersectClipRect(TCanvas* dc, int left, int top, int right, int bottom);
int ExcludeClipRect(TCanvas* dc, int left, int top, int right, int bottom);
int OffsetClipRgn(TCanvas* dc, int dx, int dy);
// The clip's bounding box in logical coordinates (the whole surface without
// a clip).
int GetClipBox(TCanvas* dc, TRect& box);

// The clip of a canvas as it was when made, in one region object: Restore
// puts it back (no clip when there was none).  The destructor puts it back
// too unless RestoreAtEnd is false (the clip selected last then stays), and
// frees the region on every way out.
class TSavedClip {
public:
    explicit TSavedClip(TCanvas* Canvas, bool RestoreAtEnd = true)
        : FCanvas(Canvas), FRegion(CreateRectRgn(0, 0, 0, 0)), FRestoreAtEnd(RestoreAtEnd) {
        FHad = GetClipRgn(Canvas, FRegion) == 1;
    }
    ~TSavedClip() {
        if (FRestoreAtEnd) Restore();
        DeleteObject(FRegion);
    }
    TSavedClip(const TSavedClip&) = delete;
    TSavedClip& operator=(const TSavedClip&) = delete;
    void Restore() const { SelectClipRgn(FCanvas, FHad ? FRegion : nullptr); }

private:
    TCanvas* FCanvas;
    HRGN FRegion;
    bool FRestoreAtEnd;
    bool FHad = false;
};

// ---- Paths ----
// Between BeginPath and EndPath, Rectangle, Polygon, Polyline, MoveTo/LineTo,
// Ellipse and RoundRect record figures instead of drawing.  PathToRegion turns
// the closed path into a region (in device pixels, with the canvas' polygon
// fill mode) and clears it.
bool BeginPath(TCanvas* dc);
bool EndPath(TCanvas* dc);
bool AbortPath(TCanvas* dc);
bool CloseFigure(TCanvas* dc);
HRGN PathToRegion(TCanvas* dc);
int SetPolyFillMode(TCanvas* dc, int mode);
int GetPolyFillMode(TCanvas* dc);

}  // namespace kiv
