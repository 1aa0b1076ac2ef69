// Regions: the band algebra behind CombineRgn, the HRGN functions, paths
// turned into regions, and the invariant that a region is kept canonical.
#include <gtest/gtest.h>

#include <vector>

#include "PixelTestUtil.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Regions.h"

namespace kiv {
namespace {

// Every region must hold non-empty, non-overlapping rectangles sorted by top
// then left; the pixel set decides everything else.
void ExpectCanonical(const TRegionData& region) {
    const auto& rects = region.RectList();
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_FALSE(rects[i].IsEmpty());
        if (i > 0) {
            const TRect& p = rects[i - 1];
            EXPECT_TRUE(p.Top < rects[i].Top || (p.Top == rects[i].Top && p.Right <= rects[i].Left));
        }
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const TRect& a = rects[i];
            const TRect& b = rects[j];
            const bool overlap = a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
            EXPECT_FALSE(overlap);
        }
    }
}

int PixelCount(const TRegionData& region) {
    int n = 0;
    for (const TRect& r : region.RectList()) n += r.Width() * r.Height();
    return n;
}

TEST(Regions, CombineModes) {
    struct Case {
        const char* name;
        int mode;
        int pixels;
        std::vector<TPoint> inside;
        std::vector<TPoint> outside;
    };
    // a = (0,0)-(10,10), b = (5,5)-(15,15): 100 pixels each, 25 shared.
    const Case cases[] = {
        {"and", RGN_AND, 25, {{5, 5}, {9, 9}}, {{4, 4}, {10, 10}}},
        {"or", RGN_OR, 175, {{0, 0}, {14, 14}, {9, 12}}, {{12, 2}, {2, 12}}},
        {"diff", RGN_DIFF, 75, {{0, 0}, {9, 4}}, {{5, 5}, {12, 12}}},
        {"xor", RGN_XOR, 150, {{0, 0}, {14, 14}}, {{7, 7}, {12, 2}}},
        {"copy", RGN_COPY, 100, {{0, 0}, {9, 9}}, {{12, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HRGN a = CreateRectRgn(0, 0, 10, 10);
        HRGN b = CreateRectRgn(5, 5, 15, 15);
        HRGN dest = CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(CombineRgn(dest, a, b, c.mode), RGN_ERROR);
        ExpectCanonical(dest->Data);
        EXPECT_EQ(PixelCount(dest->Data), c.pixels);
        for (TPoint p : c.inside) EXPECT_TRUE(PtInRegion(dest, p.X, p.Y)) << p.X << "," << p.Y;
        for (TPoint p : c.outside) EXPECT_FALSE(PtInRegion(dest, p.X, p.Y)) << p.X << "," << p.Y;
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(dest);
    }
}

TEST(Regions, SamePixelsGiveEqualRegionsWhateverTheirHistory) {
    HRGN left = CreateRectRgn(0, 0, 5, 10);
    HRGN right = CreateRectRgn(5, 0, 10, 10);
    HRGN joined = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(joined, left, right, RGN_OR);
    HRGN whole = CreateRectRgn(0, 0, 10, 10);
    EXPECT_TRUE(EqualRgn(joined, whole));
    EXPECT_EQ(joined->Data.RectList().size(), 1u);
    // Subtracting and adding back a middle strip leaves one rectangle too.
    HRGN strip = CreateRectRgn(0, 4, 10, 6);
    CombineRgn(joined, joined, strip, RGN_DIFF);
    EXPECT_EQ(RegionKind(joined->Data), COMPLEXREGION);
    CombineRgn(joined, joined, strip, RGN_OR);
    EXPECT_TRUE(EqualRgn(joined, whole));
    for (HRGN r : {left, right, joined, whole, strip}) DeleteObject(r);
}

TEST(Regions, BoxOffsetAndKinds) {
    HRGN r = CreateRectRgn(10, 20, 2, 4);  // corners in any order
    TRect box;
    EXPECT_EQ(GetRgnBox(r, box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(2, 4, 10, 20));
    EXPECT_EQ(OffsetRgn(r, 3, -4), SIMPLEREGION);
    GetRgnBox(r, box);
    EXPECT_EQ(box, Rect(5, 0, 13, 16));
    EXPECT_TRUE(RectInRegion(r, Rect(0, 0, 6, 1)));
    EXPECT_FALSE(RectInRegion(r, Rect(0, 0, 5, 1)));
    SetRectRgn(r, 0, 0, 0, 0);
    EXPECT_EQ(GetRgnBox(r, box), NULLREGION);
    DeleteObject(r);
}

TEST(Regions, BadHandlesAreRefused) {
    HRGN r = CreateRectRgn(0, 0, 1, 1);
    EXPECT_TRUE(DeleteObject(r));
    EXPECT_FALSE(DeleteObject(r));
    HRGN ok = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(CombineRgn(ok, ok, nullptr, RGN_OR), RGN_ERROR);
    EXPECT_EQ(CombineRgn(ok, ok, ok, 99), RGN_ERROR);
    EXPECT_FALSE(PtInRegion(nullptr, 0, 0));
    DeleteObject(ok);
}

TEST(Regions, PolygonRegionsTakePixelCentresInside) {
    // A right triangle with legs of 4: the centres of 3, 2 and 1 pixels of
    // rows 0..2 lie inside; pixels cut by the slanted edge at their centre
    // are outside, as the right edge of a rectangle is.
    const TPoint tri[] = {{0, 0}, {4, 0}, {0, 4}};
    HRGN r = CreatePolygonRgn(tri, 3, ALTERNATE);
    ExpectCanonical(r->Data);
    EXPECT_EQ(PixelCount(r->Data), 3 + 2 + 1);
    EXPECT_TRUE(PtInRegion(r, 2, 0));
    EXPECT_FALSE(PtInRegion(r, 3, 0));
    EXPECT_FALSE(PtInRegion(r, 2, 1));
    DeleteObject(r);

    // Winding against alternate: a self-overlapping outline.
    const TPoint twice[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    HRGN alt = CreatePolygonRgn(twice, 8, ALTERNATE);
    HRGN wind = CreatePolygonRgn(twice, 8, WINDING);
    EXPECT_FALSE(PtInRegion(alt, 5, 5));
    EXPECT_TRUE(PtInRegion(wind, 5, 5));
    DeleteObject(alt);
    DeleteObject(wind);
}

TEST(Regions, EllipticRegionStaysInItsBox) {
    HRGN r = CreateEllipticRgn(0, 0, 10, 6);
    TRect box;
    GetRgnBox(r, box);
    EXPECT_EQ(box, Rect(0, 0, 10, 6));
    EXPECT_TRUE(PtInRegion(r, 5, 3));
    EXPECT_FALSE(PtInRegion(r, 0, 0));
    DeleteObject(r);
}

// A shaped-window outline built the way a bitmap's opaque pixels are: one
// rectangle figure per run of a pixel column, inside a path.
TEST(Regions, PathOfColumnRunsBecomesTheirRegion) {
    auto canvas = test::MakeCanvas(10, 10);
    ASSERT_TRUE(BeginPath(canvas.get()));
    canvas->Rectangle(0, 0, 1, 3);
    canvas->Rectangle(1, 1, 2, 3);
    canvas->Rectangle(2, 0, 3, 1);
    ASSERT_TRUE(EndPath(canvas.get()));
    // Nothing was drawn while recording.
    EXPECT_EQ(test::PixelAt(*canvas, 0, 0), clWhite);
    HRGN r = PathToRegion(canvas.get());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(PtInRegion(r, 0, 0));
    EXPECT_TRUE(PtInRegion(r, 0, 2));
    EXPECT_TRUE(PtInRegion(r, 1, 1));
    EXPECT_FALSE(PtInRegion(r, 1, 0));
    EXPECT_TRUE(PtInRegion(r, 2, 0));
    EXPECT_FALSE(PtInRegion(r, 0, 3));
    ExpectCanonical(r->Data);
    DeleteObject(r);
    EXPECT_EQ(PathToRegion(canvas.get()), nullptr);  // the path is used up
}

TEST(Regions, PathFromLinesAndPolygon) {
    auto canvas = test::MakeCanvas(20, 20);
    BeginPath(canvas.get());
    canvas->MoveTo(0, 0);
    canvas->LineTo(8, 0);
    canvas->LineTo(8, 8);
    canvas->LineTo(0, 8);
    CloseFigure(canvas.get());
    const TPoint tri[] = {{10, 10}, {18, 10}, {10, 18}};
    canvas->Polygon(tri);
    EndPath(canvas.get());
    HRGN r = PathToRegion(canvas.get());
    EXPECT_TRUE(PtInRegion(r, 4, 4));
    EXPECT_FALSE(PtInRegion(r, 8, 4));
    EXPECT_TRUE(PtInRegion(r, 11, 11));
    EXPECT_FALSE(PtInRegion(r, 17, 17));
    DeleteObject(r);
}

TEST(Regions, ClipToAComplexRegion) {
    auto canvas = test::MakeCanvas(12, 4);
    HRGN a = CreateRectRgn(0, 0, 3, 4);
    HRGN b = CreateRectRgn(6, 0, 9, 4);
    CombineRgn(a, a, b, RGN_OR);
    EXPECT_EQ(SelectClipRgn(canvas.get(), a), COMPLEXREGION);
    // The canvas keeps its own copy: changing the region later changes nothing.
    OffsetRgn(a, 1, 0);
    canvas->GetBrush()->SetColor(clRed);
    canvas->FillRect(Rect(0, 0, 12, 4));
    EXPECT_EQ(test::RowString(*canvas, 1, 0, 12, clRed), "###...###...");
    DeleteObject(a);
    DeleteObject(b);
}

}  // namespace
}  // namespace kiv
