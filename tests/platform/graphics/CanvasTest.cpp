// Pixel tests of TCanvas: lines and their end points, geometric pens with
// square caps, dash patterns, FillRect against Rectangle, pen modes (the XOR
// moving line), origin, clipping and the device-context functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PixelTestUtil.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Regions.h"

namespace kiv {
namespace {

using test::ColumnString;
using test::MakeCanvas;
using test::PixelAt;
using test::RowString;

// ---- Cosmetic lines ----

struct LineCase {
    const char* name;
    TPoint from;
    TPoint to;
    std::vector<TPoint> painted;
    std::vector<TPoint> unpainted;
};

// Each case draws with the default one-pixel black pen on a fresh 10x10 canvas, so no case sees
// pixels left by another. The backwards case paints 6 but not 1. The pixel left out is therefore
// the destination given to LineTo, not the rightmost or lowest pixel of the line.
TEST(CanvasLines, OnePixelLineCoversItsPixelsButNotItsEndPoint) {
    // In the far-reaching diagonal, both ends lie on x == y far outside the canvas. (5,5) and
    // (9,9) are painted while (1,0) and (0,1) stay white, so walking only the visible part keeps
    // the line's original slope.
    const LineCase cases[] = {
        {"horizontal", {1, 3}, {6, 3}, {{1, 3}, {3, 3}, {5, 3}}, {{0, 3}, {6, 3}, {3, 2}, {3, 4}}},
        {"horizontal backwards", {6, 3}, {1, 3}, {{6, 3}, {2, 3}}, {{1, 3}, {7, 3}}},
        {"vertical", {4, 0}, {4, 5}, {{4, 0}, {4, 4}}, {{4, 5}, {3, 2}, {5, 2}}},
        {"diagonal", {0, 0}, {5, 5}, {{0, 0}, {2, 2}, {4, 4}}, {{5, 5}, {1, 0}, {0, 1}}},
        {"single point", {3, 3}, {3, 3}, {}, {{3, 3}}},
        // Only the part over the canvas is walked: a line from a damaged
        // metafile must not take billions of steps.
        {"far reaching horizontal", {-2000000000, 3}, {2000000000, 3}, {{0, 3}, {9, 3}}, {{3, 2}, {3, 4}}},
        {"far reaching diagonal",
         {-1000000000, -1000000000},
         {1000000000, 1000000000},
         {{0, 0}, {5, 5}, {9, 9}},
         {{1, 0}, {0, 1}}},
    };
    // Each case renews the canvas and its trace label, so a failing pixel names both its case and
    // its coordinates.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = MakeCanvas(10, 10);
        canvas->MoveTo(c.from.X, c.from.Y);
        canvas->LineTo(c.to.X, c.to.Y);
        for (TPoint p : c.painted) EXPECT_EQ(PixelAt(*canvas, p.X, p.Y), clBlack) << p.X << "," << p.Y;
        for (TPoint p : c.unpainted) EXPECT_EQ(PixelAt(*canvas, p.X, p.Y), clWhite) << p.X << "," << p.Y;
        // The pen position becomes the destination even for the zero-length case and for ends far
        // off the canvas.
        EXPECT_EQ(canvas->GetPenPos(), c.to);
    }
}

// The corner (6,1) is painted, so the first segment's excluded end point is covered by the start
// of the second. Only the last point (6,6) is left out: column 6 reads rows 1..5.
TEST(CanvasLines, PolylineJoinsWithoutGapsAndLeavesLastPoint) {
    auto canvas = MakeCanvas(10, 10);
    const TPoint pts[] = {{1, 1}, {6, 1}, {6, 6}};
    canvas->Polyline(pts);
    EXPECT_EQ(RowString(*canvas, 1, 0, 8, clBlack), ".######.");
    EXPECT_EQ(ColumnString(*canvas, 6, 0, 8, clBlack), ".#####..");
}

// ---- Geometric pens ----

// The grid draws frame sides with a square-capped geometric pen after
// pulling the ends in by half the width; the side must then cover exactly
// the pixels from its start to its end point, W pixels thick.
TEST(CanvasGeometricPen, SquareCappedFrameSidesCoverStartToEnd) {
    // Each case pulls the ends in by the amounts given and expects the square cap to cover x 2..10
    // again. The expected thickness lies in the column strings.
    struct Case {
        const char* name;
        int width;
        int pullStart;
        int pullEnd;
        std::string row;     // row 10 from x = 0
        std::string column;  // column 8 from y = 6
    };
    // The side always reads x = 2..10 inclusive. Width 1 is not pulled, so its cap covers the end
    // point 10 that a cosmetic line would leave out. Width 3 draws 3..9 and its cap adds one pixel
    // at each end. For thickness, width 2 covers rows 9-10 and width 3 covers rows 9-11, so an
    // even width adds its extra pixel above the line.
    const Case cases[] = {
        {"width 1", 1, 0, 0, "..#########....", "....#...."},
        {"width 2", 2, 1, 0, "..#########....", "...##...."},
        {"width 3", 3, 1, 1, "..#########....", "...###..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = MakeCanvas(15, 15);
        // PS_GEOMETRIC makes the width and the cap style count. The pen goes in and out through
        // the device-context calls, and DeleteObject is checked only after the previous object is
        // selected again.
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, c.width,
                                TLogBrush{BS_SOLID, clBlack, 0});
        HGDIOBJ old = SelectObject(canvas.get(), pen);
        MoveToEx(canvas.get(), 2 + c.pullStart, 10, nullptr);
        LineTo(canvas.get(), 10 - c.pullEnd, 10);
        SelectObject(canvas.get(), old);
        EXPECT_TRUE(DeleteObject(pen));
        EXPECT_EQ(RowString(*canvas, 10, 0, 15, clBlack), c.row);
        EXPECT_EQ(ColumnString(*canvas, 8, 6, 15, clBlack), c.column);
    }
}

TEST(CanvasGeometricPen, ThreePixelSquarePenReachesPastBothEnds) {
    auto canvas = MakeCanvas(20, 20);
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE, 3, TLogBrush{BS_SOLID, clRed, 0});
    SelectObject(canvas.get(), pen);
    MoveToEx(canvas.get(), 5, 5, nullptr);
    LineTo(canvas.get(), 5, 12);
    // The line runs from y 5 to 12 and covers y 4..13. The 3-pixel square cap reaches one pixel
    // before the start and one pixel past the end point.
    EXPECT_EQ(ColumnString(*canvas, 5, 0, 16, clRed), "....##########..");  // 4 .. 13
    // Row 8 lies in the middle of the line; its three pixels 4..6 centre the width on x = 5.
    EXPECT_EQ(RowString(*canvas, 8, 0, 10, clRed), "....###...");
    DeleteObject(pen);
}

TEST(CanvasGeometricPen, WidePenRectangleIsCentredOnTheEdgePixels) {
    auto canvas = MakeCanvas(20, 20);
    canvas->GetPen()->SetWidth(3);
    canvas->GetBrush()->SetColor(clLime);
    canvas->Rectangle(5, 5, 15, 15);
    // Edge pixels are 5 and 14; a 3-pixel pen covers 4..6 and 13..15.
    EXPECT_EQ(RowString(*canvas, 10, 0, 18, clBlack), "....###......###..");
    // (7,7) lies just inside the pen band that ends at 6, so the brush fill reaches right up to
    // the wide pen.
    EXPECT_EQ(PixelAt(*canvas, 10, 10), clLime);
    EXPECT_EQ(PixelAt(*canvas, 7, 7), clLime);
}

TEST(CanvasGeometricPen, InsideFrameStaysInsideTheRectangle) {
    auto canvas = MakeCanvas(20, 20);
    canvas->GetPen()->SetWidth(3);
    canvas->GetPen()->SetStyle(psInsideFrame);
    canvas->Rectangle(5, 5, 15, 15);
    // With psInsideFrame the 3-pixel bands move to 5..7 and 12..14, so no pen pixel falls outside
    // the 5..14 edge pixels a thin pen would use.
    EXPECT_EQ(RowString(*canvas, 10, 0, 18, clBlack), ".....###....###...");
}

// ---- Dash patterns ----

TEST(CanvasDashes, StyledPensFollowTheirPatterns) {
    struct Case {
        const char* name;
        TPenStyle style;
        std::string row;  // '#' pen, '.' gap
    };
    // The 30-pixel rows show each pattern's period and its restart. Dash is 18 on and 6 off, then
    // 6 on again at pixel 24. Dash-dot is 9 on, 6 off, 3 on, 6 off, a period of 24. Dash-dot-dot
    // is 9 on, then dots of 3 with gaps of 3, also a period of 24.
    const Case cases[] = {
        {"dot alternates pixels", psDot, "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#."},
        {"dash 18 on 6 off", psDash, "##################......######"},
        {"dash dot", psDashDot, "#########......###......######"},
        {"dash dot dot", psDashDotDot, "#########...###...###...######"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = MakeCanvas(40, 5);
        canvas->GetPen()->SetStyle(c.style);
        canvas->GetBrush()->SetStyle(bsClear);  // transparent gaps
        canvas->MoveTo(0, 2);
        canvas->LineTo(30, 2);
        EXPECT_EQ(RowString(*canvas, 2, 0, 30, clBlack), c.row);
    }
}

// Setting the brush colour keeps a solid brush, which makes the background OPAQUE with the brush
// colour (see BrushDecidesBackgroundModeAndColour). The odd pixels 1, 3 and 5 of the dotted line
// therefore turn yellow instead of staying white.
TEST(CanvasDashes, GapsTakeTheBrushColourWhenTheBackgroundIsOpaque) {
    auto canvas = MakeCanvas(10, 3);
    canvas->GetPen()->SetStyle(psDot);
    canvas->GetBrush()->SetColor(clYellow);
    canvas->MoveTo(0, 1);
    canvas->LineTo(6, 1);
    EXPECT_EQ(PixelAt(*canvas, 0, 1), clBlack);
    EXPECT_EQ(PixelAt(*canvas, 1, 1), clYellow);
    EXPECT_EQ(PixelAt(*canvas, 5, 1), clYellow);
    EXPECT_EQ(PixelAt(*canvas, 6, 1), clWhite);  // the end point stays untouched
}

// The first line paints 0 and 2 and stops before 3. If the second line restarted the pattern,
// pixel 3 would be black. It reads as a gap instead, so the dot phase is carried over between
// LineTo calls.
TEST(CanvasDashes, PatternContinuesFromOneLineToTheNext) {
    auto canvas = MakeCanvas(10, 3);
    canvas->GetPen()->SetStyle(psDot);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->MoveTo(0, 1);
    canvas->LineTo(3, 1);
    canvas->LineTo(8, 1);
    EXPECT_EQ(RowString(*canvas, 1, 0, 8, clBlack), "#.#.#.#.");
}

// ---- Fills and rectangles ----

TEST(CanvasFills, FillRectExcludesRightAndBottom) {
    // FillRect(2,2,6,6) fills 2..5 in both directions; the right and bottom coordinates are
    // exclusive.
    auto canvas = MakeCanvas(10, 10);
    canvas->GetBrush()->SetColor(clRed);
    canvas->FillRect(Rect(2, 2, 6, 6));
    EXPECT_EQ(RowString(*canvas, 3, 0, 8, clRed), "..####..");
    EXPECT_EQ(ColumnString(*canvas, 3, 0, 8, clRed), "..####..");
}

// Rectangle(2,2,7,7) draws its outline on pixels 2 and 6, one less than the right and bottom
// values. The brush fills only the 3..5 inside the pen.
TEST(CanvasFills, RectangleOutlinesWithThePenAndFillsInside) {
    auto canvas = MakeCanvas(10, 10);
    canvas->GetBrush()->SetColor(clRed);
    canvas->Rectangle(2, 2, 7, 7);
    EXPECT_EQ(RowString(*canvas, 2, 0, 9, clBlack), "..#####..");
    EXPECT_EQ(RowString(*canvas, 4, 0, 9, clBlack), "..#...#..");
    EXPECT_EQ(RowString(*canvas, 4, 0, 9, clRed), "...###...");
    EXPECT_EQ(RowString(*canvas, 6, 0, 9, clBlack), "..#####..");
}

// With psClear the fill covers only 2..5, one pixel short of the 2..6 outline a visible pen would
// draw.
TEST(CanvasFills, RectangleWithoutPenIsOnePixelSmaller) {
    auto canvas = MakeCanvas(10, 10);
    canvas->GetPen()->SetStyle(psClear);
    canvas->GetBrush()->SetColor(clBlue);
    canvas->Rectangle(2, 2, 7, 7);
    EXPECT_EQ(RowString(*canvas, 3, 0, 9, clBlue), "..####...");
    EXPECT_EQ(ColumnString(*canvas, 3, 0, 9, clBlue), "..####...");
}

// FrameRect uses the brush, not the pen. For Rect(1,1,6,6) it paints a one-pixel border on 1 and 5
// and leaves 2..4 inside.
TEST(CanvasFills, FrameRectPaintsTheBorderWithTheBrush) {
    auto canvas = MakeCanvas(10, 10);
    canvas->GetBrush()->SetColor(clGreen);
    canvas->FrameRect(Rect(1, 1, 6, 6));
    EXPECT_EQ(RowString(*canvas, 1, 0, 7, clGreen), ".#####.");
    EXPECT_EQ(RowString(*canvas, 3, 0, 7, clGreen), ".#...#.");
    EXPECT_EQ(RowString(*canvas, 5, 0, 7, clGreen), ".#####.");
}

// Pixel (1,4) is on the left edge, so the pen still draws while the clear brush leaves the yellow
// inside alone.
TEST(CanvasFills, ClearBrushLeavesTheInside) {
    auto canvas = MakeCanvas(10, 10, clYellow);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->Rectangle(1, 1, 8, 8);
    EXPECT_EQ(PixelAt(*canvas, 4, 4), clYellow);
    EXPECT_EQ(PixelAt(*canvas, 1, 4), clBlack);
}

// Under an opaque background mode the gaps of a hatch take the background colour.
TEST(CanvasFills, HatchedBrushDrawsLinesOverTheBackground) {
    // With a clear pen, Rectangle(0,0,17,17) fills 0..15, the whole 16x16 canvas. Column 0 and row
    // 8 carry cross lines, as column 0 and row 0 do in the next test.
    auto canvas = MakeCanvas(16, 16);
    canvas->GetBrush()->SetColor(clRed);
    canvas->GetBrush()->SetStyle(bsCross);
    SetBkColor(canvas.get(), clYellow);
    SetBkMode(canvas.get(), OPAQUE);
    canvas->GetPen()->SetStyle(psClear);
    canvas->Rectangle(0, 0, 17, 17);
    EXPECT_EQ(PixelAt(*canvas, 0, 3), clRed);  // vertical line
    EXPECT_EQ(PixelAt(*canvas, 3, 8), clRed);  // horizontal line
    EXPECT_EQ(PixelAt(*canvas, 3, 3), clYellow);
}

// A hatched brush draws only its lines, in the brush colour, and leaves the
// pixels between them as they were: a cell filled in its colour first keeps
// that colour between the lines.  Rows 0-3 of the device, columns 0-7.
TEST(CanvasFills, HatchedBrushLeavesTheGapsAsTheyWere) {
    // Each case lists rows 0..3 over columns 0..7 as '#' for red and '.' for yellow.
    struct Case {
        const char* name;
        TBrushStyle style;
        std::vector<std::string> rows;  // '#' brush colour, '.' the colour below
    };
    const Case cases[] = {
        {"horizontal", bsHorizontal, {"########", "........", "........", "........"}},
        {"vertical", bsVertical, {"#.......", "#.......", "#.......", "#......."}},
        {"forward diagonal", bsFDiagonal, {"#.......", ".#......", "..#.....", "...#...."}},
        {"backward diagonal", bsBDiagonal, {".......#", "......#.", ".....#..", "....#..."}},
        {"cross", bsCross, {"########", "#.......", "#.......", "#......."}},
        {"diagonal cross", bsDiagCross, {"#......#", ".#....#.", "..#..#..", "...##..."}},
    };
    // Any colour other than red or yellow reads '?', so a gap painted white or in any background
    // colour fails the row comparison.
    const auto rowOf = [](TCanvas& canvas, int y) {
        std::string s;
        for (int x = 0; x < 8; ++x) {
            const TColor c = PixelAt(canvas, x, y);
            s += c == clRed ? '#' : c == clYellow ? '.' : '?';
        }
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Through a rectangle with a clear pen (how cells lay a hatch over
        // their colour) and through FillRect.
        for (const bool rectangle : {true, false}) {
            SCOPED_TRACE(rectangle ? "Rectangle" : "FillRect");
            // The yellow canvas stands for a cell already filled in its colour. Each pass gets a
            // fresh canvas, so the Rectangle pass cannot leave red lines for the FillRect pass.
            auto canvas = MakeCanvas(12, 12, clYellow);
            canvas->GetBrush()->SetColor(clRed);
            canvas->GetBrush()->SetStyle(c.style);
            // Choosing a hatch style leaves the background mode TRANSPARENT, and this is what
            // keeps the gaps yellow.
            EXPECT_EQ(GetBkMode(canvas.get()), TRANSPARENT);
            if (rectangle) {
                canvas->GetPen()->SetStyle(psClear);
                // With a clear pen, Rectangle(0,0,12,12) fills 0..10, which still covers every
                // probed pixel.
                canvas->Rectangle(0, 0, 12, 12);
            } else {
                canvas->FillRect(Rect(0, 0, 12, 12));
            }
            // c.rows has exactly four entries, matching y = 0..3.
            for (int y = 0; y < 4; ++y) EXPECT_EQ(rowOf(*canvas, y), c.rows[y]) << "row " << y;
        }
    }
}

// Ellipse(0,0,11,11) is bounded by pixels 0..10. Its four extremes at 5 are outline pixels, and 11
// lies outside and stays white.
TEST(CanvasShapes, EllipseIsSymmetricAndLeavesTheCorners) {
    auto canvas = MakeCanvas(12, 12);
    canvas->GetBrush()->SetColor(clAqua);
    canvas->Ellipse(0, 0, 11, 11);
    EXPECT_EQ(PixelAt(*canvas, 0, 0), clWhite);
    EXPECT_EQ(PixelAt(*canvas, 10, 10), clWhite);
    EXPECT_EQ(PixelAt(*canvas, 5, 0), clBlack);
    EXPECT_EQ(PixelAt(*canvas, 5, 10), clBlack);
    EXPECT_EQ(PixelAt(*canvas, 0, 5), clBlack);
    EXPECT_EQ(PixelAt(*canvas, 10, 5), clBlack);
    EXPECT_EQ(PixelAt(*canvas, 5, 5), clAqua);
    EXPECT_EQ(PixelAt(*canvas, 11, 5), clWhite);
}

// Unlike Rectangle, the polygon outline covers both 1 and 8, because the closing edge from (1,8)
// back to (1,1) is drawn too. The brush fills 2..7.
TEST(CanvasShapes, PolygonFillsInsideAndOutlinesEveryVertex) {
    auto canvas = MakeCanvas(12, 12);
    canvas->GetBrush()->SetColor(clRed);
    const TPoint square[] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}};
    canvas->Polygon(square);
    EXPECT_EQ(RowString(*canvas, 1, 0, 10, clBlack), ".########.");
    EXPECT_EQ(RowString(*canvas, 4, 0, 10, clBlack), ".#......#.");
    EXPECT_EQ(RowString(*canvas, 4, 0, 10, clRed), "..######..");
    EXPECT_EQ(RowString(*canvas, 8, 0, 10, clBlack), ".########.");
}

// ---- Pen modes ----

TEST(CanvasPenModes, ModesCombineWithThePixelsBelow) {
    struct Case {
        const char* name;
        TPenMode mode;
        TColor pen;
        TColor below;
        TColor expected;
    };
    // Each expected colour is the per-channel bit operation on pen and pixel. For xor, 0xFF^0x0F =
    // 0xF0, 0x0F^0x0F = 0x00 and 0x00^0xF0 = 0xF0. For mask, 0xF0&0x3C = 0x30. For not copy, red
    // RGB(255,0,0) inverts to RGB(0,255,255).
    const Case cases[] = {
        {"copy", pmCopy, clRed, clBlue, clRed},
        {"not", pmNot, clRed, RGB(0x12, 0x34, 0x56), RGB(0xED, 0xCB, 0xA9)},
        {"xor", pmXor, RGB(0xFF, 0x0F, 0x00), RGB(0x0F, 0x0F, 0xF0), RGB(0xF0, 0x00, 0xF0)},
        {"not xor", pmNotXor, RGB(0xFF, 0x0F, 0x00), RGB(0x0F, 0x0F, 0xF0), RGB(0x0F, 0xFF, 0x0F)},
        {"mask", pmMask, RGB(0xF0, 0xFF, 0x00), RGB(0x3C, 0x3C, 0x3C), RGB(0x30, 0x3C, 0x00)},
        {"merge", pmMerge, RGB(0xF0, 0x00, 0x00), RGB(0x0F, 0x3C, 0x00), RGB(0xFF, 0x3C, 0x00)},
        {"not copy", pmNotCopy, clRed, clBlue, RGB(0x00, 0xFF, 0xFF)},
        {"black", pmBlack, clRed, clBlue, clBlack},
        {"white", pmWhite, clRed, clBlue, clWhite},
        {"nop", pmNop, clRed, clBlue, clBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = MakeCanvas(6, 3, c.below);
        canvas->GetPen()->SetColor(c.pen);
        canvas->GetPen()->SetMode(c.mode);
        canvas->MoveTo(0, 1);
        canvas->LineTo(5, 1);
        // Pixel 2 is inside the line from 0 to 5 and away from its excluded end point.
        EXPECT_EQ(PixelAt(*canvas, 2, 1), c.expected);
        // The row above must keep c.below, showing that the mode changes only the pixels the
        // one-pixel pen covers.
        EXPECT_EQ(PixelAt(*canvas, 2, 0), c.below);
    }
}

// The grid's moving line: a dotted black pen in pmXor over a solid white
// brush.  The dots change nothing (black XOR), the gaps invert through the
// brush colour, so one draw shows the line and a second draw removes it.
TEST(CanvasPenModes, DottedXorLineIsVisibleAfterOneDrawAndGoneAfterTwo) {
    // The line covers x 2..27, which is 26 pixels. The black dots are XORed with 0 and change
    // nothing. The gaps take the white brush colour through the XOR: white ^ white gives black.
    // That leaves the 13 odd pixels 3..27 changed. A second draw XORs them back to white.
    auto canvas = MakeCanvas(30, 10, clWhite);
    canvas->GetPen()->SetStyle(psDot);
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetPen()->SetMode(pmXor);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(clWhite);
    auto draw = [&] {
        canvas->MoveTo(2, 5);
        canvas->LineTo(28, 5);
    };
    draw();
    int changed = 0;
    for (int x = 0; x < 30; ++x) changed += PixelAt(*canvas, x, 5) != clWhite;
    EXPECT_EQ(changed, 13);  // every other pixel of 26
    draw();
    EXPECT_EQ(RowString(*canvas, 5, 0, 30, clWhite), std::string(30, '#'));
}

TEST(CanvasPenModes, XorRectangleDrawnTwiceRestoresEveryPixel) {
    auto canvas = MakeCanvas(12, 12, clBtnFace);
    canvas->GetPen()->SetMode(pmXor);
    canvas->GetPen()->SetColor(clWhite);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->Rectangle(1, 1, 10, 10);
    // clBtnFace resolves to RGB(212,208,200), and XOR with white gives RGB(43,47,55), so the
    // corner visibly changes. The second draw applies the same XOR again and brings every pixel
    // back.
    EXPECT_NE(PixelAt(*canvas, 1, 1), ColorToRGB(clBtnFace));
    canvas->Rectangle(1, 1, 10, 10);
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(RowString(*canvas, y, 0, 12, ColorToRGB(clBtnFace)), std::string(12, '#')) << y;
}

// ---- Origin ----

TEST(CanvasOrigin, CoordinatesAreShiftedByTheOrigin) {
    auto canvas = MakeCanvas(20, 20);
    // After SetOrigin({10,5}), logical (0,0) is device (10,5). FillRect(0,0,2,2) therefore lands
    // on device 10..11 by 5..6. GetPixel takes logical coordinates while PixelAt reads the device.
    canvas->SetOrigin({10, 5});
    canvas->GetBrush()->SetColor(clRed);
    canvas->FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(PixelAt(*canvas, 10, 5), clRed);
    EXPECT_EQ(PixelAt(*canvas, 11, 6), clRed);
    EXPECT_EQ(PixelAt(*canvas, 0, 0), clWhite);
    EXPECT_EQ(canvas->GetPixel(0, 0), clRed);
    // The device bounds 0..20 minus the origin give the logical clip box (-10,-5,10,15).
    EXPECT_EQ(canvas->GetClipRect(), Rect(-10, -5, 10, 15));
}

// ---- Clipping ----

TEST(CanvasClip, SaveNarrowAndRestore) {
    auto canvas = MakeCanvas(20, 20);
    // The empty region only receives copies of the clip from GetClipRgn.
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(canvas.get(), saved), 0);  // no clip yet

    IntersectClipRect(canvas.get(), 2, 2, 10, 10);
    ASSERT_NE(canvas->ClipRegion(), nullptr);
    // GetClipRgn returns 1 once a clip exists and copies it into saved. That copy is what
    // SelectClipRgn later restores.
    EXPECT_EQ(GetClipRgn(canvas.get(), saved), 1);
    TRect box;
    EXPECT_EQ(GetRgnBox(saved, box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(2, 2, 10, 10));

    // Narrow further for a nested painter, paint, then restore the saved clip.
    IntersectClipRect(canvas.get(), 5, 0, 20, 20);
    canvas->GetBrush()->SetColor(clRed);
    canvas->FillRect(Rect(0, 0, 20, 20));
    // The two clips intersect in x 5..9 by y 2..9. Row 4 therefore reads 5..9, and (5,1) lies
    // above the clip.
    EXPECT_EQ(RowString(*canvas, 4, 0, 12, clRed), ".....#####..");
    EXPECT_EQ(PixelAt(*canvas, 5, 1), clWhite);
    SelectClipRgn(canvas.get(), saved);
    canvas->GetBrush()->SetColor(clBlue);
    canvas->FillRect(Rect(0, 0, 20, 20));
    // The saved clip 2..10 is back: row 4 covers 2..9 again.
    EXPECT_EQ(RowString(*canvas, 4, 0, 12, clBlue), "..########..");

    // nil removes the clip.
    SelectClipRgn(canvas.get(), nullptr);
    EXPECT_EQ(canvas->ClipRegion(), nullptr);
    EXPECT_EQ(GetClipRgn(canvas.get(), saved), 0);
    DeleteObject(saved);
}

TEST(CanvasClip, ExcludeClipRectMakesAHole) {
    auto canvas = MakeCanvas(10, 10);
    // The hole covers 3..5; FillRect then paints everything else.
    ExcludeClipRect(canvas.get(), 3, 3, 6, 6);
    canvas->GetBrush()->SetColor(clRed);
    canvas->FillRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(RowString(*canvas, 4, 0, 10, clRed), "###...####");
    EXPECT_EQ(RowString(*canvas, 1, 0, 10, clRed), "##########");
}

TEST(CanvasClip, ClipRectanglesAreLogicalAndRegionsAreDevicePixels) {
    auto canvas = MakeCanvas(30, 30);
    canvas->SetOrigin({10, 10});
    // The clip rectangle is given in logical units and stored as device pixels. GetClipRgn returns
    // device pixels too, so (0,0) is outside and (10,10) is inside.
    IntersectClipRect(canvas.get(), 0, 0, 5, 5);  // logical -> device 10..15
    ASSERT_NE(canvas->ClipRegion(), nullptr);
    EXPECT_EQ(canvas->ClipRegion()->Bounds(), Rect(10, 10, 15, 15));
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    GetClipRgn(canvas.get(), r);
    EXPECT_TRUE(PtInRegion(r, 10, 10));
    EXPECT_FALSE(PtInRegion(r, 0, 0));
    DeleteObject(r);
}

TEST(CanvasClip, LinesAndPixelsHonourTheClip) {
    auto canvas = MakeCanvas(10, 10);
    // The clip keeps x 0..4 of the canvas.
    IntersectClipRect(canvas.get(), 0, 0, 5, 10);
    canvas->MoveTo(0, 2);
    canvas->LineTo(10, 2);
    // The line from 0 to 10 is cut at the clip edge, so only 0..4 turn black.
    EXPECT_EQ(RowString(*canvas, 2, 0, 10, clBlack), "#####.....");
    // SetPixel outside the clip changes nothing; inside the clip it writes, and GetPixel reads the
    // value back.
    canvas->SetPixel(7, 7, clRed);
    EXPECT_EQ(PixelAt(*canvas, 7, 7), clWhite);
    canvas->SetPixel(3, 7, clRed);
    EXPECT_EQ(canvas->GetPixel(3, 7), clRed);
}

TEST(CanvasClip, SaveDCAndRestoreDCBringBackClipAndModes) {
    auto canvas = MakeCanvas(10, 10);
    // The first SaveDC returns level 1, and RestoreDC(-1) goes back to the latest save.
    const int level = SaveDC(canvas.get());
    EXPECT_EQ(level, 1);
    IntersectClipRect(canvas.get(), 1, 1, 2, 2);
    SetBkMode(canvas.get(), TRANSPARENT);
    SetTextColor(canvas.get(), clRed);
    EXPECT_TRUE(RestoreDC(canvas.get(), -1));
    EXPECT_EQ(canvas->ClipRegion(), nullptr);
    // The state restored has no clip and the OPAQUE mode it had before the save. That save is
    // consumed, so asking for level 1 again fails.
    EXPECT_EQ(GetBkMode(canvas.get()), OPAQUE);
    EXPECT_FALSE(RestoreDC(canvas.get(), 1));  // nothing saved any more
}

// ---- Objects and device-context state ----

TEST(CanvasState, SelectObjectReturnsThePreviousObjectAndRefusesStaleHandles) {
    auto canvas = MakeCanvas(10, 10);
    HPEN red = CreatePen(PS_SOLID, 1, clRed);
    // The previous object is the canvas's own pen, so it is not null and can be reselected.
    HGDIOBJ old = SelectObject(canvas.get(), red);
    EXPECT_NE(old, nullptr);
    canvas->MoveTo(0, 0);
    canvas->LineTo(5, 0);
    EXPECT_EQ(PixelAt(*canvas, 2, 0), clRed);
    EXPECT_EQ(SelectObject(canvas.get(), old), red);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(red));  // already gone
    // A deleted handle is refused: selecting it returns nullptr and the canvas keeps its pen.
    EXPECT_EQ(SelectObject(canvas.get(), red), nullptr);
    // An object owned by the canvas is not the caller's to delete.
    EXPECT_FALSE(DeleteObject(old));
}

TEST(CanvasState, ChangingTheCanvasPenReplacesASelectedPen) {
    auto canvas = MakeCanvas(10, 10);
    HPEN red = CreatePen(PS_SOLID, 1, clRed);
    SelectObject(canvas.get(), red);
    // Changing the canvas pen replaces the selected handle, so the line is drawn in blue, not red.
    canvas->GetPen()->SetColor(clBlue);
    canvas->MoveTo(0, 0);
    canvas->LineTo(5, 0);
    EXPECT_EQ(PixelAt(*canvas, 2, 0), clBlue);
    DeleteObject(red);
}

// Background mode and colour follow the brush. A solid brush is OPAQUE with its colour, and a
// clear or hatched brush is TRANSPARENT.
TEST(CanvasState, BrushDecidesBackgroundModeAndColour) {
    auto canvas = MakeCanvas(4, 4);
    canvas->GetBrush()->SetColor(clYellow);
    EXPECT_EQ(GetBkColor(canvas.get()), clYellow);
    EXPECT_EQ(GetBkMode(canvas.get()), OPAQUE);
    canvas->GetBrush()->SetStyle(bsClear);
    EXPECT_EQ(GetBkMode(canvas.get()), TRANSPARENT);
    // A hatch draws transparently too; its colour is the lines', not the gaps'.
    canvas->GetBrush()->SetColor(clRed);
    canvas->GetBrush()->SetStyle(bsDiagCross);
    EXPECT_EQ(GetBkMode(canvas.get()), TRANSPARENT);
    // The red hatch colour does not become the background; switching back to bsSolid makes red the
    // background colour.
    EXPECT_NE(GetBkColor(canvas.get()), clRed);
    canvas->GetBrush()->SetStyle(bsSolid);
    EXPECT_EQ(GetBkColor(canvas.get()), clRed);
    EXPECT_EQ(GetBkMode(canvas.get()), OPAQUE);
    // SetROP2 returns the previous mode, here the default R2_COPYPEN.
    EXPECT_EQ(SetROP2(canvas.get(), R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(GetROP2(canvas.get()), R2_XORPEN);
}

TEST(CanvasState, NotificationsAndLocking) {
    auto canvas = MakeCanvas(4, 4);
    int changing = 0, changed = 0;
    canvas->OnChanging = [&](TObject* sender) {
        EXPECT_EQ(sender, canvas.get());
        ++changing;
    };
    canvas->OnChange = [&](TObject*) { ++changed; };
    // One FillRect raises OnChanging and OnChange once each, with the canvas as sender.
    canvas->FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    // Locks nest: two Lock calls need two Unlock calls to bring the count back to 0. TryLock
    // succeeds at count 0 and also takes a lock, which the last Unlock releases.
    canvas->Lock();
    canvas->Lock();
    EXPECT_EQ(canvas->GetLockCount(), 2);
    canvas->Unlock();
    canvas->Unlock();
    EXPECT_EQ(canvas->GetLockCount(), 0);
    EXPECT_TRUE(canvas->TryLock());
    canvas->Unlock();
}

TEST(CanvasState, DrawingOutsideTheSurfaceIsHarmless) {
    auto canvas = MakeCanvas(8, 8);
    canvas->MoveTo(-100000, -5);
    canvas->LineTo(100000, 5);
    canvas->GetPen()->SetWidth(5);
    // Ends of plus or minus two billion with a 5-pixel pen must not overflow or take long.
    canvas->Rectangle(-2000000000, -2000000000, 2000000000, 2000000000);
    canvas->Ellipse(50, 50, 60, 60);
    canvas->SetPixel(-1, 100, clRed);
    // A pixel outside the surface cannot be read and gives CLR_INVALID.
    EXPECT_EQ(canvas->GetPixel(-1, 100), CLR_INVALID);
    // A default-constructed TCanvas has no surface: drawing on it does nothing, and every pixel
    // reads CLR_INVALID.
    TCanvas empty;
    empty.LineTo(10, 10);
    empty.FillRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(empty.GetPixel(0, 0), CLR_INVALID);
}

TEST(CanvasState, DrawFocusRectTwiceRestores) {
    auto canvas = MakeCanvas(10, 10, clWhite);
    // The focus frame is dotted: (1,1) turns black and (2,1) stays white, and the inside is not
    // touched. A second call over the same rectangle leaves every pixel white again.
    canvas->DrawFocusRect(Rect(1, 1, 9, 9));
    EXPECT_EQ(PixelAt(*canvas, 1, 1), clBlack);
    EXPECT_EQ(PixelAt(*canvas, 2, 1), clWhite);
    EXPECT_EQ(PixelAt(*canvas, 4, 4), clWhite);
    canvas->DrawFocusRect(Rect(1, 1, 9, 9));
    for (int y = 0; y < 10; ++y) EXPECT_EQ(RowString(*canvas, y, 0, 10, clWhite), std::string(10, '#'));
}

}  // namespace
}  // namespace kiv
