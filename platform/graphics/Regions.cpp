// Regions as banded rectangle lists, the HRGN functions, clipping on a
// canvas and the path functions that build regions.
//
// Every region is kept canonical: rectangles sorted by top then left, grouped
// in horizontal bands that do not overlap, and vertically adjacent bands with
// the same x intervals merged.  Two regions with the same pixels therefore
// hold the same rectangles, which makes equality a plain comparison.
#include "platform/graphics/Regions.h"

#include <algorithm>
#include <climits>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Raster.h"

namespace kiv {

// ---- Band algebra ----

namespace {

// A half-open span [X0, X1) of one band; the defaulted == lets CombineBands tell whether a band
// repeats the one above it.
struct Interval {
    int X0;
    int X1;
    friend bool operator==(const Interval&, const Interval&) = default;
};

// Disjoint sorted intervals of the rectangles covering the band starting at y.
std::vector<Interval> BandIntervals(const std::vector<TRect>& rects, int y) {
    // Since y is always a band boundary taken from every rectangle's Top and Bottom, a rectangle
    // covering row y covers the whole band down to the next boundary.
    std::vector<Interval> out;
    for (const TRect& r : rects)
        if (r.Top <= y && r.Bottom > y) out.push_back({r.Left, r.Right});
    std::sort(out.begin(), out.end(), [](const Interval& a, const Interval& b) { return a.X0 < b.X0; });
    std::vector<Interval> merged;
    for (const Interval& iv : out) {
        // Overlapping or touching spans merge, so [0,5), [3,8) and [8,10) become one [0,10); the
        // result is sorted and disjoint.
        if (!merged.empty() && iv.X0 <= merged.back().X1)
            merged.back().X1 = std::max(merged.back().X1, iv.X1);
        else
            merged.push_back(iv);
    }
    return merged;
}

// Sweeps both inputs band by band: every top and bottom of either input is a boundary, so inside
// [y0, y1) neither input changes, and op decides each elementary x span by whether it lies in a
// and in b.
template <class Op>
std::vector<TRect> CombineBands(const std::vector<TRect>& a, const std::vector<TRect>& b, Op op) {
    std::vector<int> ys;
    ys.reserve((a.size() + b.size()) * 2);
    for (const TRect& r : a) ys.insert(ys.end(), {r.Top, r.Bottom});
    for (const TRect& r : b) ys.insert(ys.end(), {r.Top, r.Bottom});
    std::sort(ys.begin(), ys.end());
    // Duplicate boundaries are dropped so no empty band [y, y) is visited.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<TRect> out;
    std::vector<Interval> prevBand;
    // Needed for the vertical merge: the rectangles from prevStart to the end of out are the
    // previous band's, whose Bottom gets stretched.
    size_t prevStart = 0;  // index in out of the previous band's first rectangle
    int prevBottom = INT_MIN;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const int y0 = ys[i], y1 = ys[i + 1];
        const auto ia = BandIntervals(a, y0);
        const auto ib = BandIntervals(b, y0);
        std::vector<int> xs;
        for (const auto& iv : ia) xs.insert(xs.end(), {iv.X0, iv.X1});
        for (const auto& iv : ib) xs.insert(xs.end(), {iv.X0, iv.X1});
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        std::vector<Interval> band;
        size_t pa = 0, pb = 0;
        // The spans between consecutive x boundaries have constant membership; pa and pb only move
        // forward because xs is sorted.
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            const int x = xs[k];
            while (pa < ia.size() && ia[pa].X1 <= x) ++pa;
            while (pb < ib.size() && ib[pb].X1 <= x) ++pb;
            // Example: ia = [0,4), ib = [2,6) gives xs 0, 2, 4, 6 and spans [0,2) in a only, [2,4)
            // in both, [4,6) in b only; Union keeps all three, Subtract only [0,2).
            const bool inA = pa < ia.size() && ia[pa].X0 <= x;
            const bool inB = pb < ib.size() && ib[pb].X0 <= x;
            if (!op(inA, inB)) continue;
            // Accepted spans that touch are joined, so each band holds maximal intervals, as the
            // canonical form needs.
            if (!band.empty() && band.back().X1 == x)
                band.back().X1 = xs[k + 1];
            else
                band.push_back({x, xs[k + 1]});
        }
        // An empty band adds nothing and leaves prevBottom behind, so the band after a vertical
        // gap never merges with the one before it.
        if (band.empty()) continue;
        // A band directly under the previous one with the same intervals extends those rectangles
        // instead of adding new ones; this keeps equal pixel sets equal as rectangle lists.
        if (prevBottom == y0 && band == prevBand) {
            for (size_t k = prevStart; k < out.size(); ++k) out[k].Bottom = y1;
        } else {
            prevStart = out.size();
            for (const auto& iv : band) out.push_back({iv.X0, y0, iv.X1, y1});
            prevBand = std::move(band);
        }
        prevBottom = y1;
    }
    return out;
}

}  // namespace

// ---- TRegionData ----

TRegionData::TRegionData(const TRect& r) {
    // An empty rectangle leaves FRects empty, so IsEmpty and RegionKind see no region.
    if (!r.IsEmpty()) FRects.push_back(r);
}

bool TRegionData::Contains(int x, int y) const {
    for (const TRect& r : FRects) {
        // Rectangles are sorted by Top, so once one starts below y no later one can hold the
        // point.
        if (r.Top > y) break;
        if (y < r.Bottom && x >= r.Left && x < r.Right) return true;
    }
    return false;
}

TRect TRegionData::Bounds() const {
    // An empty region answers the zero rectangle, as the header promises.
    if (FRects.empty()) return TRect{};
    TRect b = FRects.front();
    for (const TRect& r : FRects) {
        b.Left = std::min(b.Left, r.Left);
        b.Top = std::min(b.Top, r.Top);
        b.Right = std::max(b.Right, r.Right);
        b.Bottom = std::max(b.Bottom, r.Bottom);
    }
    return b;
}

void TRegionData::Offset(int dx, int dy) {
    // A translation keeps the sort order and the bands, so the result stays canonical without
    // recombining.
    for (TRect& r : FRects) r = TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

TRegionData TRegionData::Union(const TRegionData& a, const TRegionData& b) {
    TRegionData out;
    out.FRects = CombineBands(a.FRects, b.FRects, [](bool x, bool y) { return x || y; });
    return out;
}

TRegionData TRegionData::Intersect(const TRegionData& a, const TRegionData& b) {
    TRegionData out;
    out.FRects = CombineBands(a.FRects, b.FRects, [](bool x, bool y) { return x && y; });
    return out;
}

TRegionData TRegionData::Subtract(const TRegionData& a, const TRegionData& b) {
    TRegionData out;
    out.FRects = CombineBands(a.FRects, b.FRects, [](bool x, bool y) { return x && !y; });
    return out;
}

TRegionData TRegionData::Xor(const TRegionData& a, const TRegionData& b) {
    TRegionData out;
    out.FRects = CombineBands(a.FRects, b.FRects, [](bool x, bool y) { return x != y; });
    return out;
}

TRegionData TRegionData::FromRects(std::span<const TRect> rects) {
    std::vector<TRect> valid;
    for (const TRect& r : rects)
        if (!r.IsEmpty()) valid.push_back(r);
    TRegionData out;
    // Combining with an empty list, and an op that copies membership in a, merges overlapping
    // input rectangles into canonical bands.
    out.FRects = CombineBands(valid, {}, [](bool x, bool) { return x; });
    return out;
}

TRegionData TRegionData::FromPolygons(const std::vector<std::vector<TPoint>>& polygons, int fillMode) {
    std::vector<std::vector<raster::TPointF>> polys;
    for (const auto& poly : polygons) {
        std::vector<raster::TPointF> p;
        for (const TPoint& pt : poly) p.push_back({static_cast<double>(pt.X), static_cast<double>(pt.Y)});
        polys.push_back(std::move(p));
    }
    std::vector<TRect> rows;
    // Each span the scan reports for row y becomes a rectangle one pixel high; FromRects then
    // merges rows with identical spans into taller rectangles.
    raster::ScanPolygons(polys, fillMode == WINDING, INT_MIN / 2, INT_MAX / 2, [&](int y, int x0, int x1) {
        rows.push_back({x0, y, x1, y + 1});
    });
    return FromRects(rows);
}

int RegionKind(const TRegionData& data) {
    if (data.IsEmpty()) return NULLREGION;
    return data.RectList().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// ---- HRGN functions ----

namespace {

bool IsRegion(HRGN region) { return IsGdiObject(region); }

// The new object is owned by the caller, who frees it with DeleteObject.
HRGN NewRegion(TRegionData data) {
    auto* r = new TGdiRegion(std::move(data));
    r->CallerOwned = true;
    return r;
}

// Reversed corners are swapped: (10, 10, 0, 0) gives (0, 0, 10, 10).
TRect Normalized(int left, int top, int right, int bottom) {
    return TRect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return NewRegion(TRegionData(Normalized(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const TRect& r) { return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom); }

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
    // Too few points, or none, still gives a valid handle to an empty region.
    if (!points || count < 3) return NewRegion(TRegionData());
    std::vector<TPoint> poly(points, points + count);
    return NewRegion(TRegionData::FromPolygons({poly}, fillMode));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    const TRect b = Normalized(left, top, right, bottom);
    // An ellipse is a rounded rectangle whose corner ellipse is the whole box.
    return CreateRoundRectRgn(b.Left, b.Top, b.Right, b.Bottom, b.Width(), b.Height());
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    const TRect b = Normalized(left, top, right, bottom);
    std::vector<TRect> rows;
    raster::ScanRoundRect(b.Left, b.Top, b.Right, b.Bottom, ellipseWidth, ellipseHeight, b.Top, b.Bottom,
                          [&](int y, int x0, int x1) {
                              rows.push_back({x0, y, x1, y + 1});
                          });
    return NewRegion(TRegionData::FromRects(rows));
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    // RGN_COPY needs only src1, so src2 is checked after it and may be null there.
    if (!IsRegion(dest) || !IsRegion(src1)) return RGN_ERROR;
    if (mode == RGN_COPY) {
        dest->Data = src1->Data;
        return RegionKind(dest->Data);
    }
    if (!IsRegion(src2)) return RGN_ERROR;
    switch (mode) {
        case RGN_AND:
            // The result is built before it is assigned, so dest may be src1 or src2.
            dest->Data = TRegionData::Intersect(src1->Data, src2->Data);
            break;
        case RGN_OR:
            dest->Data = TRegionData::Union(src1->Data, src2->Data);
            break;
        case RGN_XOR:
            dest->Data = TRegionData::Xor(src1->Data, src2->Data);
            break;
        case RGN_DIFF:
            dest->Data = TRegionData::Subtract(src1->Data, src2->Data);
            break;
        default:
            return RGN_ERROR;
    }
    return RegionKind(dest->Data);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    if (!IsRegion(region)) return RGN_ERROR;
    region->Data.Offset(dx, dy);
    return RegionKind(region->Data);
}

bool PtInRegion(HRGN region, int x, int y) { return IsRegion(region) && region->Data.Contains(x, y); }

bool RectInRegion(HRGN region, const TRect& r) {
    if (!IsRegion(region)) return false;
    // An empty rectangle makes an empty region, so it never counts as inside.
    return !TRegionData::Intersect(region->Data, TRegionData(r)).IsEmpty();
}

int GetRgnBox(HRGN region, TRect& box) {
    if (!IsRegion(region)) return RGN_ERROR;
    box = region->Data.Bounds();
    return RegionKind(region->Data);
}

bool EqualRgn(HRGN a, HRGN b) { return IsRegion(a) && IsRegion(b) && a->Data == b->Data; }

bool SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    if (!IsRegion(region)) return false;
    region->Data = TRegionData(Normalized(left, top, right, bottom));
    return true;
}

// ---- Clipping on a canvas ----

namespace {

// Clips are stored in device pixels, so logical rectangles are normalized and then moved by the
// canvas origin.
TRect ToDevice(const TCanvas& dc, int left, int top, int right, int bottom) {
    const TPoint o = dc.GetOrigin();
    TRect r = Normalized(left, top, right, bottom);
    return TRect{r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y};
}

// The clip as a region: without one, the whole surface.
TRegionData EffectiveClip(const TCanvas& dc) {
    // Without a clip the whole surface stands in, so ExcludeClipRect(10, 10, 20, 20) on an
    // unclipped 100 by 100 canvas leaves the surface minus that square, a COMPLEXREGION.
    if (const TRegionData* clip = dc.ClipRegion()) return *clip;
    return TRegionData(TRect{0, 0, dc.Width(), dc.Height()});
}

}  // namespace

int GetClipRgn(TCanvas* dc, HRGN region) {
    if (!dc || !IsRegion(region)) return -1;
    const TRegionData* clip = dc->ClipRegion();
    // With no clip, region is left untouched and 0 tells the caller so; TSavedClip relies on this.
    if (!clip) return 0;
    region->Data = *clip;
    return 1;
}

int SelectClipRgn(TCanvas* dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int ExtSelectClipRgn(TCanvas* dc, HRGN region, int mode) {
    if (!dc) return RGN_ERROR;
    auto& clip = dc->State().Clip;
    // A null region only removes the clip under RGN_COPY; combining with nothing is an error.
    if (!region) {
        if (mode != RGN_COPY) return RGN_ERROR;
        clip.reset();
        return SIMPLEREGION;
    }
    if (!IsRegion(region)) return RGN_ERROR;
    // Taken as a copy before the switch, because assigning clip replaces what EffectiveClip would
    // read.
    const TRegionData current = EffectiveClip(*dc);
    switch (mode) {
        case RGN_COPY:
            clip = region->Data;
            break;
        case RGN_AND:
            clip = TRegionData::Intersect(current, region->Data);
            break;
        case RGN_OR:
            clip = TRegionData::Union(current, region->Data);
            break;
        case RGN_XOR:
            clip = TRegionData::Xor(current, region->Data);
            break;
        case RGN_DIFF:
            clip = TRegionData::Subtract(current, region->Data);
            break;
        default:
            return RGN_ERROR;
    }
    return RegionKind(*clip);
}

int IntersectClipRect(TCanvas* dc, int left, int top, int right, int bottom) {
    if (!dc) return RGN_ERROR;
    auto& clip = dc->State().Clip;
    clip = TRegionData::Intersect(EffectiveClip(*dc), TRegionData(ToDevice(*dc, left, top, right, bottom)));
    return RegionKind(*clip);
}

int ExcludeClipRect(TCanvas* dc, int left, int top, int right, int bottom) {
    if (!dc) return RGN_ERROR;
    auto& clip = dc->State().Clip;
    clip = TRegionData::Subtract(EffectiveClip(*dc), TRegionData(ToDevice(*dc, left, top, right, bottom)));
    return RegionKind(*clip);
}

int OffsetClipRgn(TCanvas* dc, int dx, int dy) {
    if (!dc) return RGN_ERROR;
    auto& clip = dc->State().Clip;
    // With no clip there is nothing to move, and "no clip" is reported as SIMPLEREGION as
    // elsewhere.
    if (!clip) return SIMPLEREGION;
    clip->Offset(dx, dy);
    return RegionKind(*clip);
}

int GetClipBox(TCanvas* dc, TRect& box) {
    if (!dc) return RGN_ERROR;
    box = dc->GetClipRect();
    // The box comes from the canvas in logical coordinates, while the kind comes from the
    // device-pixel region.
    return dc->ClipRegion() ? RegionKind(*dc->ClipRegion()) : SIMPLEREGION;
}

// ---- Paths ----

bool BeginPath(TCanvas* dc) {
    if (!dc) return false;
    // Starting a path throws away any figures recorded or closed before.
    dc->FPath = TCanvas::TPathState{};
    dc->FPath.Recording = true;
    return true;
}

bool EndPath(TCanvas* dc) {
    if (!dc || !dc->FPath.Recording) return false;
    dc->FPath.Recording = false;
    // Closed is what PathToRegion checks; a path still recording gives no region.
    dc->FPath.Closed = true;
    dc->FPath.FigureOpen = false;
    return true;
}

bool AbortPath(TCanvas* dc) {
    if (!dc) return false;
    // Unlike EndPath this also drops Closed, so a later PathToRegion answers nullptr.
    dc->FPath = TCanvas::TPathState{};
    return true;
}

bool CloseFigure(TCanvas* dc) {
    if (!dc || !dc->FPath.Recording) return false;
    // Only ends the current figure; the next drawing call starts another.
    dc->FPath.FigureOpen = false;
    return true;
}

HRGN PathToRegion(TCanvas* dc) {
    if (!dc || !dc->FPath.Closed) return nullptr;
    // The figures are filled with the canvas' current polygon fill mode at the time of this call,
    // not at BeginPath.
    HRGN region = NewRegion(TRegionData::FromPolygons(dc->FPath.Figures, dc->State().PolyFillMode));
    // The path is cleared after use, so a second call without a new path answers nullptr.
    dc->FPath = TCanvas::TPathState{};
    return region;
}

int SetPolyFillMode(TCanvas* dc, int mode) {
    // Any mode other than ALTERNATE or WINDING leaves the state unchanged and answers 0.
    if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
    const int old = dc->State().PolyFillMode;
    dc->State().PolyFillMode = mode;
    return old;
}

int GetPolyFillMode(TCanvas* dc) { return dc ? dc->State().PolyFillMode : 0; }

}  // namespace kiv
