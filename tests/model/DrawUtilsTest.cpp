// Drawing helpers, probed pixel by pixel on small canvases: transparent and
// stretched bitmaps, tiled pictures, title cells (face, edges, caption and
// the OnDrawTitle backdrop), raised faces, hint marks, shrinking a font to
// fit, regions from bitmaps, control hit tests and the rich-edit line
// spacing message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "grid/KivGrid.h"
#include "model/DrawUtils.h"
#include "model/TextOut.h"
#include "platform/controls/Panel.h"
#include "platform/graphics/Bitmap.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/graphics/PixelTestUtil.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

using test::MakeCanvas;
using test::PixelAt;

// The mid-grey that DrawRaisedRect is expected to paint on the bottom and right edges of a raised
// face.
constexpr TColor Grey = 0x808080;

// A Width x Height bitmap in Fill with one pixel of Mark at (MarkX, MarkY).
std::unique_ptr<TBitmap> MarkedBitmap(int width, int height, TColor fill, TColor mark, int markX, int markY) {
    // Every pixel is filled first and the mark is written last, so the mark is not overwritten by
    // the fill loop.
    auto bitmap = std::make_unique<TBitmap>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap->SetPixels(x, y, fill);
    bitmap->SetPixels(markX, markY, mark);
    return bitmap;
}

// ---- Transparent bitmaps ----

TEST(DrawBitmapTransparentTest, LeavesTheTransparentColourUnpainted) {
    // Each case draws the same 3x3 lime bitmap with a blue centre, changing only the colour passed
    // as transparent.
    struct Case {
        const char* name;
        TColor transparent;
        TColor expectedAtFill;  // canvas pixel under a fill pixel of the bitmap
    };
    // With clDefault the bottom-left pixel decides, and it is lime, so lime is hidden just as when
    // clLime is passed. clNone hides nothing. No pixel is red, so clRed also draws all nine
    // pixels.
    const Case cases[] = {
        {"fill colour is transparent", clLime, clWhite},
        {"clDefault takes the bottom-left pixel", clDefault, clWhite},
        {"clNone draws every pixel", clNone, clLime},
        {"another colour hides nothing here", clRed, clLime},
    };
    // Drawn at (5, 5), the bitmap covers canvas pixels 5..7 in both directions, so its blue centre
    // lands on (6, 6).
    const auto bitmap = MarkedBitmap(3, 3, clLime, clBlue, 1, 1);
    for (const Case& c : cases) {
        // Each case gets a fresh canvas, so pixels painted by an earlier case cannot satisfy a
        // later one. Untouched pixels read clWhite.
        auto canvas = MakeCanvas(12, 12);
        DrawBitmapTransparent(canvas.get(), 5, 5, bitmap.get(), c.transparent);
        EXPECT_EQ(PixelAt(*canvas, 6, 6), clBlue) << c.name;
        EXPECT_EQ(PixelAt(*canvas, 5, 5), c.expectedAtFill) << c.name;
        EXPECT_EQ(PixelAt(*canvas, 7, 7), c.expectedAtFill) << c.name;
        // (8, 8) is one pixel past the bitmap's right and bottom edges.
        EXPECT_EQ(PixelAt(*canvas, 8, 8), clWhite) << c.name << ": outside the bitmap";
    }
}

TEST(DrawBitmapTransparentTest, StretchesAPartOfTheBitmap) {
    const auto bitmap = MarkedBitmap(3, 3, clLime, clBlue, 1, 1);
    auto canvas = MakeCanvas(20, 20);
    // The bitmap's right column pair (1..2, 0..2) doubled in width and height.
    StretchDrawBitmapTransparent(canvas.get(), bitmap.get(), clLime, 1, 0, 2, 3, 4, 6, 2, 2);
    EXPECT_EQ(PixelAt(*canvas, 2, 4), clBlue);
    EXPECT_EQ(PixelAt(*canvas, 3, 5), clBlue);
    EXPECT_EQ(PixelAt(*canvas, 4, 4), clWhite) << "source column 2 is transparent";
    EXPECT_EQ(PixelAt(*canvas, 2, 3), clWhite) << "source row 0 is transparent";
    EXPECT_EQ(PixelAt(*canvas, 2, 6), clWhite) << "source row 2 is transparent";
}

// For a monochrome bitmap the white pixels are treated as transparent, whatever colour is passed.
TEST(DrawBitmapTransparentTest, MonochromeBitmapsLeaveWhiteOut) {
    auto bitmap = MarkedBitmap(3, 3, clWhite, clBlack, 1, 1);
    bitmap->SetMonochrome(true);
    // A yellow canvas makes a skipped white pixel tell apart from a painted one.
    auto canvas = MakeCanvas(12, 12, clYellow);
    DrawBitmapTransparent(canvas.get(), 5, 5, bitmap.get(), clBlack);  // the colour is overruled
    EXPECT_EQ(PixelAt(*canvas, 6, 6), clBlack);
    EXPECT_EQ(PixelAt(*canvas, 5, 5), clYellow);
}

// ---- Tiled pictures ----

class DrawTiledGraphicTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = MakeCanvas(40, 40);
        // Green is the brush colour, which the single-tile mode uses to fill the part of Dest that
        // the picture does not cover.
        canvas->GetBrush()->SetColor(clGreen);
        // Red 4x4 tiles make each tile corner easy to find, because only the corner is blue.
        tile = MarkedBitmap(4, 4, clRed, clBlue, 0, 0);  // blue marks each tile's corner
    }
    std::unique_ptr<TImageCanvas> canvas;
    std::unique_ptr<TBitmap> tile;
};

TEST_F(DrawTiledGraphicTest, FreeRangeTilesThePlane) {
    // Plane (2, 0) lands on (10, 10): tile corners at plane x 4 and 8.
    DrawTiledGraphic(true, canvas.get(), tile.get(), TRect{10, 10, 22, 18}, TRect{2, 0, 14, 8}, 4, 4);
    // Canvas x 12 is plane x 4 and canvas x 16 is plane x 8. Canvas y 14 is plane y 4. Those
    // points are tile corners, so they read blue, and (10, 10) lies inside a tile, so it reads
    // red.
    EXPECT_EQ(PixelAt(*canvas, 10, 10), clRed);
    EXPECT_EQ(PixelAt(*canvas, 12, 10), clBlue);
    EXPECT_EQ(PixelAt(*canvas, 16, 14), clBlue);
    EXPECT_EQ(PixelAt(*canvas, 21, 17), clRed);
    // Dest's right edge (22) and bottom edge (18) are exclusive. The left edge (9) lies just
    // outside.
    EXPECT_EQ(PixelAt(*canvas, 22, 10), clWhite) << "clipped to Dest";
    EXPECT_EQ(PixelAt(*canvas, 9, 10), clWhite);
    EXPECT_EQ(PixelAt(*canvas, 10, 18), clWhite);
}

// With tiling off, the 4x4 picture sits once at Dest's top-left (10..13) and the rest of Dest gets
// the green brush. (20, 20) lies past Dest.
TEST_F(DrawTiledGraphicTest, SingleTileDrawsThePictureOnceAndFillsTheRest) {
    DrawTiledGraphic(false, canvas.get(), tile.get(), TRect{10, 10, 20, 20}, TRect{0, 0, 10, 10}, 4, 4);
    EXPECT_EQ(PixelAt(*canvas, 10, 10), clBlue);
    EXPECT_EQ(PixelAt(*canvas, 13, 13), clRed);
    EXPECT_EQ(PixelAt(*canvas, 14, 10), clGreen) << "no second tile";
    EXPECT_EQ(PixelAt(*canvas, 10, 14), clGreen);
    EXPECT_EQ(PixelAt(*canvas, 19, 19), clGreen);
    EXPECT_EQ(PixelAt(*canvas, 20, 20), clWhite);
}

// The range starts at plane (8, 8), past the only tile, which covers plane 0..3. No part of the
// picture shows, and the whole of Dest is brush fill.
TEST_F(DrawTiledGraphicTest, RangeMissingTheSingleTileOnlyFills) {
    DrawTiledGraphic(false, canvas.get(), tile.get(), TRect{10, 10, 20, 20}, TRect{8, 8, 18, 18}, 4, 4);
    EXPECT_EQ(PixelAt(*canvas, 10, 10), clGreen);
    EXPECT_EQ(PixelAt(*canvas, 19, 19), clGreen);
}

TEST_F(DrawTiledGraphicTest, RestoresTheClip) {
    DrawTiledGraphic(true, canvas.get(), tile.get(), TRect{0, 0, 8, 8}, TRect{0, 0, 8, 8}, 4, 4);
    EXPECT_EQ(canvas->ClipRegion(), nullptr) << "no clip before, none after";

    IntersectClipRect(canvas.get(), 2, 2, 30, 30);
    // The clip is copied by value, so the later check compares region contents rather than a
    // pointer that may change.
    const TRegionData before = *canvas->ClipRegion();
    // This Dest (x 28..36) crosses the caller's clip at x 30. The drawing must stay inside both
    // rectangles, and the caller's clip must come back unchanged afterwards.
    DrawTiledGraphic(true, canvas.get(), tile.get(), TRect{28, 0, 36, 8}, TRect{0, 0, 8, 8}, 4, 4);
    ASSERT_NE(canvas->ClipRegion(), nullptr);
    EXPECT_EQ(*canvas->ClipRegion(), before);
    // (29, 3) is plane (1, 3), inside a tile but not at its corner, so it reads red.
    EXPECT_EQ(PixelAt(*canvas, 29, 3), clRed);
    EXPECT_EQ(PixelAt(*canvas, 29, 1), clWhite) << "the caller's clip held while drawing";
    EXPECT_EQ(PixelAt(*canvas, 30, 3), clWhite);
}

// ---- Raised faces and hint marks ----

TEST(DrawRaisedRectTest, WhiteTopLeftGreyBottomRightAndKeepsPenAndBrush) {
    // The pen and brush are set to values other than the defaults, so the last three checks show
    // that DrawRaisedRect restores them.
    auto canvas = MakeCanvas(20, 20);
    canvas->GetPen()->SetColor(clBlue);
    canvas->GetPen()->SetWidth(3);
    canvas->GetBrush()->SetColor(clYellow);
    // The face colour differs from both edge colours, so a face pixel cannot pass for an edge.
    const TColor face = RGB(200, 190, 180);
    DrawRaisedRect(canvas.get(), TRect{2, 2, 10, 8}, face);
    EXPECT_EQ(PixelAt(*canvas, 5, 5), face);
    EXPECT_EQ(PixelAt(*canvas, 2, 5), clWhite);
    EXPECT_EQ(PixelAt(*canvas, 5, 2), clWhite);
    // The edges are drawn on the rectangle's Right (10) and Bottom (8) coordinates themselves, not
    // one pixel inside them.
    EXPECT_EQ(PixelAt(*canvas, 10, 5), Grey);
    EXPECT_EQ(PixelAt(*canvas, 5, 8), Grey);
    EXPECT_EQ(PixelAt(*canvas, 10, 2), Grey) << "the grey edge starts at the top-right corner";
    EXPECT_EQ(PixelAt(*canvas, 2, 8), Grey) << "and runs to the left edge";
    // The pixels just beyond the edges stay untouched.
    EXPECT_EQ(PixelAt(*canvas, 1, 8), clWhite);
    EXPECT_EQ(PixelAt(*canvas, 11, 5), clWhite);
    EXPECT_EQ(canvas->GetPen()->GetColor(), clBlue);
    EXPECT_EQ(canvas->GetPen()->GetWidth(), 3);
    EXPECT_EQ(canvas->GetBrush()->GetColor(), clYellow);
}

TEST(DrawHintMarkTest, RedTriangleInTheTopRightCorner) {
    auto canvas = MakeCanvas(30, 30);
    canvas->GetBrush()->SetColor(clYellow);
    // The mark is expected in the top-right of the 20x20 rectangle: above the diagonal, inside the
    // right edge (x 20 is excluded), and not on row 0.
    DrawHintMark(canvas.get(), TRect{0, 0, 20, 20});
    EXPECT_EQ(PixelAt(*canvas, 18, 2), clRed);
    EXPECT_EQ(PixelAt(*canvas, 16, 1), clRed);
    EXPECT_EQ(PixelAt(*canvas, 16, 4), clWhite) << "below the diagonal";
    EXPECT_EQ(PixelAt(*canvas, 20, 2), clWhite) << "inside the cell only";
    EXPECT_EQ(PixelAt(*canvas, 18, 0), clWhite);
    // The caller's brush colour comes back after the red fill.
    EXPECT_EQ(canvas->GetBrush()->GetColor(), clYellow);
}

// ---- Shrinking a font ----

class ShrinkFontToFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = MakeCanvas(10, 10);
        // A fixed face keeps the width measurements below tied to one font.
        canvas->GetFont()->SetName(u"Arial");
    }
    std::unique_ptr<TImageCanvas> canvas;
    const WideString text = u"ABCDEFGHIJ";
};

TEST_F(ShrinkFontToFitTest, ShrinksUntilTheTextFitsWhateverTheHeightSign) {
    // In Windows font heights, a negative value gives the character height and a positive value
    // gives the cell height, so both signs are tried.
    for (const int startHeight : {-20, 20}) {
        canvas->GetFont()->SetHeight(startHeight);
        const TRect r{0, 0, 50, 20};
        // This precondition makes the text wider than the rectangle less 2 pixels, so the
        // shrinking path is actually taken.
        ASSERT_GT(CanvasTextWidth(canvas.get(), text), r.Width() - 2);
        ShrinkFontToFit(canvas.get(), text, r);
        const int height = canvas->GetFont()->GetHeight();
        EXPECT_LE(CanvasTextWidth(canvas.get(), text), r.Width()) << startHeight;
        EXPECT_LT(std::abs(height), std::abs(startHeight)) << startHeight;
        // The product of the two heights is positive only when both have the same sign.
        EXPECT_GT(height * startHeight, 0) << "the sign stays: " << startHeight;
    }
}

TEST_F(ShrinkFontToFitTest, LeavesAFittingFontAlone) {
    canvas->GetFont()->SetHeight(-12);
    const int width = CanvasTextWidth(canvas.get(), text);
    // A rectangle 2 pixels wider than the text counts as fitting, so the height stays -12.
    ShrinkFontToFit(canvas.get(), text, TRect{0, 0, width + 2, 20});
    EXPECT_EQ(canvas->GetFont()->GetHeight(), -12);
    // An empty text has nothing to fit, so even a 1-pixel-wide rectangle changes nothing.
    ShrinkFontToFit(canvas.get(), u"", TRect{0, 0, 1, 20});  // an empty text in a sliver
    EXPECT_EQ(canvas->GetFont()->GetHeight(), -12);
}

TEST_F(ShrinkFontToFitTest, NeverReachesTheDefaultSize) {
    for (const int startHeight : {-20, 20}) {
        canvas->GetFont()->SetHeight(startHeight);
        // Nothing fits in a 1-pixel-wide rectangle. Shrinking stops at a magnitude of 1 rather
        // than going on to 0, which Windows treats as the default size.
        ShrinkFontToFit(canvas.get(), text, TRect{0, 0, 1, 20});
        EXPECT_EQ(canvas->GetFont()->GetHeight(), startHeight < 0 ? -1 : 1);
    }
}

// ---- Regions from bitmaps ----

TEST(CreateRegionFromBitmapTest, OpaquePixelsIncludingTheLastRow) {
    TBitmap bitmap(4, 5);                                         // white
    for (int y = 1; y < 5; ++y) bitmap.SetPixels(1, y, clBlack);  // a column reaching the bottom
    bitmap.SetPixels(3, 0, clRed);
    // Every pixel not in the transparent colour joins the region: the column at x 1 for rows 1..4,
    // and the red pixel at (3, 0).
    HRGN region = CreateRegionFromBitmap(&bitmap, clWhite);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(PtInRegion(region, 1, 1));
    EXPECT_TRUE(PtInRegion(region, 1, 4)) << "the last row";
    EXPECT_TRUE(PtInRegion(region, 3, 0));
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, 1, 0));
    EXPECT_FALSE(PtInRegion(region, 2, 4));
    TRect box;
    GetRgnBox(region, box);
    // The box's right (4) and bottom (5) are one past the last opaque column (3) and row (4), as
    // is usual for exclusive bounds.
    EXPECT_EQ(box, (TRect{1, 0, 4, 5}));
    // The caller owns the returned region and must delete it.
    EXPECT_TRUE(DeleteObject(region));

    // With black as the transparent colour, the white pixels and the red pixel form the region,
    // and the black column drops out.
    HRGN none = CreateRegionFromBitmap(&bitmap, clBlack);  // every other pixel counts now
    EXPECT_TRUE(PtInRegion(none, 0, 0));
    EXPECT_FALSE(PtInRegion(none, 1, 4));
    DeleteObject(none);
    // A null bitmap gives a null region rather than an empty one.
    EXPECT_EQ(CreateRegionFromBitmap(nullptr, clWhite), nullptr);
}

// ---- Hit tests ----

TEST(PtNearRectTest, OnePixelAroundTheRectangle) {
    struct Case {
        const char* name;
        TRect r;
        TPoint p;
        bool expected;
    };
    // The near zone reaches one pixel past each side. For {10, 10, 20, 20}, x from 9 to 20 passes,
    // while 8 and 21 fail. A zero-width rectangle at x 10 is treated as one pixel wide, so x 11
    // passes and x 12 fails.
    const Case cases[] = {
        {"inside", {10, 10, 20, 20}, {15, 15}, true},
        {"one above-left", {10, 10, 20, 20}, {9, 9}, true},
        {"one past right-bottom", {10, 10, 20, 20}, {20, 20}, true},
        {"two past right", {10, 10, 20, 20}, {21, 15}, false},
        {"two left", {10, 10, 20, 20}, {8, 15}, false},
        {"zero width counts one wide", {10, 10, 10, 20}, {11, 15}, true},
        {"zero width, two right", {10, 10, 10, 20}, {12, 15}, false},
        {"zero height counts one high", {10, 10, 20, 10}, {15, 11}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(PtNearRect(c.r, c.p), c.expected) << c.name;
}

class ControlHitTestTest : public test::WindowsTest {
protected:
    void SetUp() override {
        test::WindowsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        panel = new TPanel(form.get());
        panel->SetParent(form.get());
        // The panel sits at (10, 20) on the form and is 100x60, which sets the edges that the hit
        // cases below measure against.
        panel->SetBounds(10, 20, 100, 60);
        form->Show();
        // Showing the form and pumping messages lets the windows exist and settle before
        // ClientToScreen is used.
        Pump();
    }
    void TearDown() override {
        // The form is destroyed first, taking the panel it owns with it, while the windowing test
        // environment is still set up.
        form.reset();
        test::WindowsTest::TearDown();
    }
    LRESULT HitAt(int x, int y) {
        // ControlHitTest takes screen coordinates, so panel-client points are converted first.
        const TPoint screen = panel->ClientToScreen(TPoint{x, y});
        // The last argument is the border band. Top edge y 4 still sizes, (5, 5) is client, and
        // (96, 56) is 4 short of the panel's 100x60 size, so it hits the bottom-right corner.
        return ControlHitTest(panel, screen.X, screen.Y, 4);
    }
    std::unique_ptr<TForm> form;
    TPanel* panel = nullptr;  // owned by the form
};

TEST_F(ControlHitTestTest, BordersSizeAndCtrlMoves) {
    struct Case {
        const char* name;
        int x, y;
        LRESULT expected;
    };
    const Case cases[] = {
        {"exact top-left corner", 0, 0, HTTOPLEFT},
        {"left edge", 2, 30, HTLEFT},
        {"right edge", 98, 30, HTRIGHT},
        {"top edge", 50, 4, HTTOP},
        {"top-right", 99, 0, HTTOPRIGHT},
        {"bottom edge", 50, 59, HTBOTTOM},
        {"bottom-left", 0, 59, HTBOTTOMLEFT},
        {"bottom-right", 96, 56, HTBOTTOMRIGHT},
        {"inside", 50, 30, HTCLIENT},
        {"just inside the border", 5, 5, HTCLIENT},
    };
    for (const Case& c : cases) EXPECT_EQ(HitAt(c.x, c.y), c.expected) << c.name;

    // While Ctrl is down, the interior reports HTCAPTION, so a drag there moves the control
    // instead of sizing it.
    TestInput::KeyDown(VK_CONTROL);
    EXPECT_EQ(HitAt(50, 30), HTCAPTION);
    EXPECT_EQ(HitAt(0, 0), HTTOPLEFT) << "borders still size";
    // Releasing Ctrl brings the interior back to HTCLIENT.
    TestInput::KeyUp(VK_CONTROL);
    EXPECT_EQ(HitAt(50, 30), HTCLIENT);
}

// ---- Rich-edit line spacing ----

class RichEditSpacingTest : public test::WindowsTest {};

TEST_F(RichEditSpacingTest, SendsTheParagraphRecord) {
    HWND edit = TopLevel(0, 0, 50, 50);
    std::optional<PARAFORMAT2> seen;
    // The reaction answers only EM_SETPARAFORMAT and lets every other message pass.
    test::Reactions()[edit] = [&](UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
        if (msg != EM_SETPARAFORMAT) return false;
        PARAFORMAT2 copy;
        // The record is copied while the message is being handled, so the later checks do not read
        // through lParam after SetRichEditLineSpacing returns.
        std::memcpy(&copy, reinterpret_cast<const void*>(lParam), sizeof copy);
        seen = copy;
        // The 1 set here is the value SetRichEditLineSpacing is expected to return.
        result = 1;
        return true;
    };
    EXPECT_EQ(SetRichEditLineSpacing(edit, 360), 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->cbSize, 188u);
    EXPECT_EQ(seen->dwMask, PFM_LINESPACING);
    EXPECT_EQ(seen->dyLineSpacing, 360);
    EXPECT_EQ(seen->bLineSpacingRule, 3);

    // Clearing the copy proves that the second call sends a message of its own.
    seen.reset();
    SetRichEditLineSpacing(edit, 0);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->dyLineSpacing, 0);
    // A spacing of 0 is sent with rule 0, not with rule 3.
    EXPECT_EQ(seen->bLineSpacingRule, 0);
}

// ---- Title cells ----

class DrawTitleCellTest : public test::WindowsTest {
protected:
    void SetUp() override {
        test::WindowsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        grid = std::make_unique<TKivGrid>(nullptr);
        grid->SetParent(form.get());
        // The grid type is set before the form is shown, so the title panels are laid out for it
        // by the time of the first draw.
        grid->SetGridType(gtExcel);
        form->Show();
        Pump();
        // The cell is drawn onto a separate 100x40 image canvas, not onto the grid, so pixels can
        // be read back.
        canvas = MakeCanvas(100, 40);
    }
    void TearDown() override {
        // The grid is created without an owner, so it is freed here, before the form that is its
        // parent.
        grid.reset();
        form.reset();
        test::WindowsTest::TearDown();
    }
    void Draw(const WideString& caption, bool selected, bool rightEdge, TColor painted = -1,
              TAlignment alignment = taCenter) {
        // The helper passes the row title panel, grey lines and a clBtnFace face. A painted value
        // of -1 lets the face be filled, whereas passing the face colour marks it as already
        // painted.
        DrawTitleCell(grid.get(), grid->GetRowTitlePanel(), canvas.get(), clGray, cell, caption, false, false,
                      alignment, nullptr, nullptr, clBtnFace, nullptr, selected, rightEdge, painted);
    }
    // Whether any pixel strictly inside the cell is near the colour (glyph
    // edges are smoothed, their cores are not far from the ink).
    bool InkInside(TColor ink) {
        // Each of the three 8-bit channels must be within 0x30 of the ink, so smoothed glyph
        // pixels still count.
        const auto near = [ink](TColor c) {
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(((c >> shift) & 0xFF) - ((ink >> shift) & 0xFF)) > 0x30) return false;
            return true;
        };
        // The loops skip the top row and the left column and stop before Right and Bottom, so the
        // cell's own lines are never mistaken for ink.
        for (int y = cell.Top + 1; y < cell.Bottom; ++y)
            for (int x = cell.Left + 1; x < cell.Right; ++x)
                if (near(PixelAt(*canvas, x, y))) return true;
        return false;
    }

    std::unique_ptr<TForm> form;
    std::unique_ptr<TKivGrid> grid;
    std::unique_ptr<TImageCanvas> canvas;
    const TRect cell{10, 5, 60, 25};
    // clBtnFace is a system colour reference, while canvas pixels hold plain RGB, so it is
    // resolved once for comparisons.
    const TColor btnFace = ColorToRGB(clBtnFace);
};

TEST_F(DrawTitleCellTest, FaceAndRightBottomEdges) {
    Draw(u"", false, true);
    EXPECT_EQ(PixelAt(*canvas, 30, 8), btnFace);
    // The right edge runs from the cell's top (60, 5), and the bottom edge runs from its left (10,
    // 25). Both are drawn on Right and Bottom themselves.
    EXPECT_EQ(PixelAt(*canvas, 60, 10), clGray);
    EXPECT_EQ(PixelAt(*canvas, 60, 5), clGray);
    EXPECT_EQ(PixelAt(*canvas, 30, 25), clGray);
    EXPECT_EQ(PixelAt(*canvas, 10, 25), clGray);
    EXPECT_EQ(PixelAt(*canvas, 9, 25), clWhite);
    EXPECT_EQ(PixelAt(*canvas, 9, 10), clWhite) << "no left edge";
    EXPECT_EQ(PixelAt(*canvas, 30, 4), clWhite) << "no top edge";
}

TEST_F(DrawTitleCellTest, AlreadyPaintedFaceIsNotRefilled) {
    canvas->GetBrush()->SetColor(clYellow);
    canvas->FillRect(TRect{0, 0, 100, 40});
    // With painted equal to the face colour, the yellow stays as it was, but the edges are still
    // drawn.
    Draw(u"", false, true, clBtnFace);
    EXPECT_EQ(PixelAt(*canvas, 30, 8), clYellow);
    EXPECT_EQ(PixelAt(*canvas, 60, 10), clGray);
}

TEST_F(DrawTitleCellTest, SelectedCellShowsItsWhiteEdge) {
    Draw(u"", true, true);
    EXPECT_EQ(PixelAt(*canvas, 30, 8), TitleSelectedColor);
    EXPECT_EQ(PixelAt(*canvas, 60, 10), clWhite) << "column titles: white right edge";
    EXPECT_EQ(PixelAt(*canvas, 30, 25), clBlack);

    // When the right-edge flag is false, the colours swap: a black right edge and a white bottom
    // edge. The bottom edge stops at x 59, and the corner (60, 25) belongs to the black right
    // edge.
    Draw(u"", true, false);
    EXPECT_EQ(PixelAt(*canvas, 60, 10), clBlack) << "row titles: black right edge";
    EXPECT_EQ(PixelAt(*canvas, 30, 25), clWhite);
    EXPECT_EQ(PixelAt(*canvas, 59, 25), clWhite);
    EXPECT_EQ(PixelAt(*canvas, 60, 25), clBlack);
}

TEST_F(DrawTitleCellTest, CaptionInsideTheCellWhiteWhenSelected) {
    canvas->GetFont()->SetColor(clBlack);
    Draw(u"H1", false, true);
    EXPECT_TRUE(InkInside(clBlack));
    Draw(u"H1", true, true);
    EXPECT_TRUE(InkInside(clWhite));
    EXPECT_FALSE(InkInside(clBlack));
    // Drawing a selected caption leaves the font colour set to white.
    EXPECT_EQ(canvas->GetFont()->GetColor(), clWhite);
}

TEST_F(DrawTitleCellTest, OnDrawTitlePaintsTheBackdropInGridCoordinates) {
    TInnerPanel* panel = grid->GetRowTitlePanel();
    // A panel top above zero makes the grid-coordinate offset checked below non-trivial.
    ASSERT_GT(panel->GetTop(), 0) << "the row title panel sits below the column titles";
    std::optional<TRect> asked;
    grid->OnDrawTitle = [&](TObject* Sender, TCanvas* Canvas, const TRect& Rect) {
        EXPECT_EQ(Sender, grid.get());
        asked = Rect;
        Canvas->GetBrush()->SetColor(clAqua);
        Canvas->FillRect(Rect);
    };
    Draw(u"", false, true);
    ASSERT_TRUE(asked);
    // The handler receives the cell moved by the panel's position. Its drawing is expected on the
    // cell itself, at (30, 8).
    EXPECT_EQ(*asked, (TRect{cell.Left + panel->GetLeft(), cell.Top + panel->GetTop(),
                             cell.Right + panel->GetLeft(), cell.Bottom + panel->GetTop()}));
    // The spare back bitmap is expected at the grid's full size after the backdrop is drawn.
    EXPECT_EQ(grid->GetSpareBackBitmap()->GetWidth(), grid->GetWidth());
    EXPECT_EQ(grid->GetSpareBackBitmap()->GetHeight(), grid->GetHeight());
    EXPECT_EQ(PixelAt(*canvas, 30, 8), clAqua);
    // The grey edges are drawn after the handler's fill, so they lie on top of it.
    EXPECT_EQ(PixelAt(*canvas, 60, 10), clGray) << "edges over the backdrop";
}

TEST_F(DrawTitleCellTest, FilterButtonAndSortArrow) {
    const auto filter = MarkedBitmap(6, 6, clLime, clBlue, 3, 3);   // lime at (2, 2) is transparent
    const auto arrow = MarkedBitmap(5, 5, clFuchsia, clRed, 2, 2);  // fuchsia at (0, 0) is transparent
    // No panel is passed here, so no OnDrawTitle offset applies. The cell is 50x20 with corners
    // (10, 5) and (60, 25).
    DrawTitleCell(grid.get(), nullptr, canvas.get(), clGray, cell, u"", false, false, taCenter, nullptr,
                  arrow.get(), clBtnFace, filter.get(), false, true, -1);
    // Filter at (60 - 3 - 6, 25 - 3 - 6) = (51, 16); arrow at (10 + 3, 25 - 12) = (13, 13).
    EXPECT_EQ(PixelAt(*canvas, 54, 19), clBlue);
    // The filter's top-left pixel is lime, which is transparent, so the face shows through there.
    EXPECT_EQ(PixelAt(*canvas, 51, 16), btnFace);
    EXPECT_EQ(PixelAt(*canvas, 15, 15), clRed);
    // The arrow's own corner is fuchsia and is left out, so the face shows.
    EXPECT_EQ(PixelAt(*canvas, 13, 13), btnFace);

    // The same canvas is reused. The checks that follow show that the cell face is refilled,
    // wiping the first arrow.
    DrawTitleCell(grid.get(), nullptr, canvas.get(), clGray, cell, u"", false, false, taCenter, nullptr,
                  arrow.get(), clBtnFace, nullptr, false, true, -1);
    // Without a filter button the arrow sits at (60 - 13, 13).
    EXPECT_EQ(PixelAt(*canvas, 49, 15), clRed);
    // The arrow's earlier spot reads as plain face again.
    EXPECT_EQ(PixelAt(*canvas, 15, 15), btnFace);
}

}  // namespace
}  // namespace kiv
