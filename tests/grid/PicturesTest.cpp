// Pictures in cells and the grid's background picture: placement of
// pictures and check boxes, the picture sources' precedence, transparency
// (the picture itself untouched), tiling, radio items and their hit areas,
// the focus tint of the background and where the background is anchored.
#include <gtest/gtest.h>

#include <memory>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// A bitmap of W x H in one colour.
std::unique_ptr<TBitmap> solid(int W, int H, TColor Color) {
    // Setting the pixel format before the size, then filling the whole W x H rectangle, lets each
    // pixel read back as Color through GetPixels and the canvas probes below.
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(W, H);
    b->Canvas()->GetBrush()->SetColor(Color);
    b->Canvas()->FillRect(Rect(0, 0, W, H));
    return b;
}

// A canvas of 200 x 200 filled with Back, to paint cells on.
std::unique_ptr<TBitmap> sheet(TColor Back) { return solid(200, 200, Back); }

// The fixture hosts the grid on a form, and shapeGrid gives it 500 x 300 pixels, so cells such as
// (3, 2) and the title bands are on screen when the tests probe them.
class PicturesTest : public test::GridTest<> {
protected:
    PicturesTest() : GridTest(test::GridHost::Form) {}
    void shapeGrid() override { grid->SetBounds(0, 0, 500, 300); }

    // Cell (1, 1) with no margins and a picture of W x H in Color.
    TCellInfo* pictureCell(int W, int H, TColor Color) {
        TCellInfo* cell = grid->Cells(1, 1);
        // Zero margins make the picture's area the very rectangle handed to DrawGraphic, so each
        // expected offset below is measured from that rectangle's top-left corner.
        cell->SetGraphicLMargin(0);
        cell->SetGraphicTMargin(0);
        cell->SetGraphicRMargin(0);
        cell->SetGraphicBMargin(0);
        auto picture = solid(W, H, Color);
        cell->GetGraphic()->SetGraphic(picture.get());
        return cell;
    }
};

// ---- Placement ----

TEST_F(PicturesTest, PictureRectFollowsStretchAndAlignments) {
    struct Case {
        const char* name;
        int w, h;  // picture size
        bool stretch, fine;
        TAlignment hor;
        TVerAlignment ver;
        TRect expected;  // left, top relative to the cell; width, height
    };
    // The area is Rect(50, 50, 90, 90), 40 x 40. A 100 x 50 picture fine-stretched keeps 2:1 and
    // becomes 40 x 20, centred at (40 - 20) / 2 = 10. A 10 x 40 one is already 40 tall, centred
    // across at (40 - 10) / 2 = 15. Right-justified 10 wide gives 40 - 10 = 30. Unstretched 60
    // wide centred gives (40 - 60) / 2 = -10.
    const Case cases[] = {
        {"fine stretch keeps proportions, centred vertically", 100, 50, true, true, taCenter,
         TVerAlignment::vtaCenter, Rect(0, 10, 40, 20)},
        {"fine stretch at the bottom", 100, 50, true, true, taLeftJustify, TVerAlignment::vtaBottom,
         Rect(0, 20, 40, 20)},
        {"fine stretch of a tall picture centred across", 10, 40, true, true, taCenter, TVerAlignment::vtaTop,
         Rect(15, 0, 10, 40)},
        {"plain stretch fills the area", 100, 50, true, false, taCenter, TVerAlignment::vtaCenter,
         Rect(0, 0, 40, 40)},
        {"unstretched at the right", 10, 6, false, false, taRightJustify, TVerAlignment::vtaTop,
         Rect(30, 0, 10, 6)},
        {"larger than the area starts before it when centred", 60, 40, false, false, taCenter,
         TVerAlignment::vtaCenter, Rect(-10, 0, 60, 40)},
    };
    // All cases share one test, so SCOPED_TRACE tags each failure with the case it came from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCellInfo* cell = pictureCell(c.w, c.h, clRed);
        cell->SetStretch(c.stretch);
        cell->SetStretchFine(c.fine);
        cell->SetGraphicHorAlignment(c.hor);
        cell->SetGraphicVerAlignment(c.ver);
        // A fresh white sheet for each case, so paint left by an earlier case cannot pass for this
        // one.
        auto canvas = sheet(clWhite);
        TRect drawn;
        // For these plain pictures DrawGraphic answers false. It fills drawn with Left and Top
        // relative to the area, and Right and Bottom holding the width and height, which is how
        // the checks read them.
        EXPECT_FALSE(grid->DrawGraphic(canvas->Canvas(), cell, Rect(50, 50, 90, 90), drawn, 0, 0));
        EXPECT_EQ(drawn.Left, c.expected.Left);
        EXPECT_EQ(drawn.Top, c.expected.Top);
        EXPECT_EQ(drawn.Right, c.expected.Right);
        EXPECT_EQ(drawn.Bottom, c.expected.Bottom);
        // Inside the drawn area and the cell: the picture; outside the cell: untouched.
        const int x = 50 + std::max(drawn.Left, 0), y = 50 + std::max(drawn.Top, 0);
        // Clamping Left and Top at zero keeps the red probe inside the area in the -10 case. (45,
        // 45) lies above-left of the area and (92, 70) right of it, so neither may change.
        EXPECT_EQ(canvas->Canvas()->GetPixel(x, y), clRed);
        EXPECT_EQ(canvas->Canvas()->GetPixel(45, 45), clWhite);
        EXPECT_EQ(canvas->Canvas()->GetPixel(92, 70), clWhite);
    }
}

TEST_F(PicturesTest, RightAlignedCheckBoxSitsElevenPixelsFromTheRightAfterMargins) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetCellType(ctCheckBox);
    cell->SetGraphicLMargin(5);
    cell->SetGraphicRMargin(5);
    cell->SetGraphicTMargin(2);
    cell->SetGraphicBMargin(2);
    cell->SetGraphicHorAlignment(taRightJustify);
    cell->SetGraphicVerAlignment(TVerAlignment::vtaTop);
    auto canvas = sheet(clWhite);
    TRect drawn;
    grid->DrawGraphic(canvas->Canvas(), cell, Rect(10, 10, 50, 40), drawn, 0, 0);  // area 30 wide
    // Inside the margins the area is 40 - 5 - 5 = 30 wide. An 11-pixel box at its right starts 30
    // - 11 = 19 in, plus the left margin 5, which gives 24. Right and Bottom carry the 11 x 11 box
    // size.
    EXPECT_EQ(drawn.Left, 5 + 19);
    EXPECT_EQ(drawn.Top, 2);
    EXPECT_EQ(drawn.Right, 11);
    EXPECT_EQ(drawn.Bottom, 11);
    // The flat box's frame is drawn in the shadow colour.
    EXPECT_EQ(canvas->Canvas()->GetPixel(10 + 24, 12), ColorToRGB(clBtnShadow));
}

TEST_F(PicturesTest, EmptyRectangleOrNoPictureDrawsNothing) {
    TCellInfo* cell = pictureCell(10, 10, clRed);
    auto canvas = sheet(clWhite);
    TRect drawn = Rect(1, 2, 3, 4);
    // A zero-width rectangle (Left = Right = 50) draws nothing and must also reset drawn. Right
    // becoming 0 shows that the earlier (1, 2, 3, 4) did not survive.
    EXPECT_FALSE(grid->DrawGraphic(canvas->Canvas(), cell, Rect(50, 50, 50, 90), drawn, 0, 0));
    EXPECT_EQ(drawn.Right, 0);
    // With the own picture gone, an image index with no image list set draws nothing either, so
    // (70, 70) keeps the white sheet.
    cell->GetGraphic()->SetGraphic(nullptr);
    cell->SetImageIndex(3);  // no image list
    grid->DrawGraphic(canvas->Canvas(), cell, Rect(50, 50, 90, 90), drawn, 0, 0);
    EXPECT_EQ(drawn.Right, 0);
    EXPECT_EQ(canvas->Canvas()->GetPixel(70, 70), clWhite);
}

// ---- Sources ----

TEST_F(PicturesTest, OwnPictureWinsOverTheImageList) {
    // The list holds one 8 x 8 blue entry at index 0. The cell's own red picture is drawn first;
    // only after it is removed can the list's entry show.
    TImageList images(8, 8);
    auto blue = solid(8, 8, clBlue);
    images.Add(blue.get(), nullptr);
    grid->SetImages(&images);
    TCellInfo* cell = pictureCell(8, 8, clRed);
    cell->SetImageIndex(0);
    auto canvas = sheet(clWhite);
    TRect drawn;
    grid->DrawGraphic(canvas->Canvas(), cell, Rect(50, 50, 90, 90), drawn, 0, 0);
    EXPECT_EQ(canvas->Canvas()->GetPixel(70, 70), clRed);

    cell->GetGraphic()->SetGraphic(nullptr);
    grid->DrawGraphic(canvas->Canvas(), cell, Rect(50, 50, 90, 90), drawn, 0, 0);
    EXPECT_EQ(canvas->Canvas()->GetPixel(70, 70), clBlue);
    // Placement now comes from the list entry, so the reported width is the entry's 8.
    EXPECT_EQ(drawn.Right, 8);

    cell->SetImageIndex(1);  // past the list's end
    // A fresh sheet is needed, since the blue from the previous draw would otherwise still sit at
    // (70, 70).
    auto clean = sheet(clWhite);
    grid->DrawGraphic(clean->Canvas(), cell, Rect(50, 50, 90, 90), drawn, 0, 0);
    EXPECT_EQ(clean->Canvas()->GetPixel(70, 70), clWhite);
    // The grid is detached from the list before this local list is destroyed at the end of the
    // test.
    grid->SetImages(nullptr);
}

TEST_F(PicturesTest, ImageListFreedFirstIsForgotten) {
    auto images = std::make_unique<TImageList>(8, 8);
    auto blue = solid(8, 8, clBlue);
    images->Add(blue.get(), nullptr);
    grid->SetImages(images.get());
    grid->Cells(0, 0)->SetImageIndex(0);
    // The list is destroyed while the grid still refers to it. GetImages answering nullptr shows
    // that the grid dropped the reference, so index 0 on cell (0, 0) can no longer reach the list.
    images.reset();
    EXPECT_EQ(grid->GetImages(), nullptr);
    // Painting afterwards draws no image and reads nothing freed.
    auto canvas = sheet(clWhite);
    TRect drawn;
    EXPECT_FALSE(grid->DrawGraphic(canvas->Canvas(), grid->Cells(0, 0), Rect(50, 50, 90, 90), drawn, 0, 0));
    EXPECT_EQ(canvas->Canvas()->GetPixel(70, 70), clWhite);
}

TEST_F(PicturesTest, ColumnPictureShowsInCellsAndEmptySlots) {
    auto green = solid(6, 6, clLime);
    // The picture is set on column 2 only, and cell (3, 2) is not created here. Lime at its centre
    // therefore comes through the column, painted into a slot that holds no cell.
    grid->GetColumns(2)->GetGraphic()->SetGraphic(green.get());
    grid->Invalidate();
    Pump();
    const TRect r = grid->GetCellRect(3, 2);
    const TPoint mid{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    EXPECT_EQ(grid->GetCanvas()->GetPixel(mid.X, mid.Y), clLime);
}

// ---- Transparency ----

TEST_F(PicturesTest, TransparentPictureLeavesItsKeyColourAndThePictureUnchanged) {
    TCellInfo* cell = pictureCell(10, 10, clRed);
    auto* bitmap = static_cast<TBitmap*>(cell->GetGraphic()->GetGraphic());
    bitmap->Canvas()->GetBrush()->SetColor(clWhite);
    bitmap->Canvas()->FillRect(Rect(0, 0, 5, 10));  // left half is the key colour
    cell->SetTransparent(true);
    cell->SetTransparentColor(clWhite);
    auto canvas = sheet(clLime);
    TRect drawn;
    grid->DrawGraphic(canvas->Canvas(), cell, Rect(50, 50, 60, 60), drawn, 0, 0);
    // The key colour white fills picture columns 0 to 4, so (52, 55) shows the lime sheet through
    // it. (57, 55) falls in the red right half.
    EXPECT_EQ(canvas->Canvas()->GetPixel(52, 55), clLime);
    EXPECT_EQ(canvas->Canvas()->GetPixel(57, 55), clRed);
    // Painting never marks the cell's own picture transparent: what is saved stays as it was.
    EXPECT_FALSE(bitmap->GetTransparent());
    EXPECT_EQ(bitmap->GetTransparentMode(), tmAuto);
    // (2, 5) lies in the white half, so the key colour is still in the bitmap's own pixels after
    // the draw.
    EXPECT_EQ(bitmap->GetPixels(2, 5), clWhite);
}

// ---- Tiling ----

TEST_F(PicturesTest, TilesRepeatFromTheAreaAndStopAtItsEdge) {
    TCellInfo* cell = pictureCell(10, 10, clRed);
    auto* bitmap = static_cast<TBitmap*>(cell->GetGraphic()->GetGraphic());
    // A blue top-left pixel marks where each tile begins.
    bitmap->SetPixels(0, 0, clBlue);
    cell->SetTileGraphic(true);
    auto canvas = sheet(clWhite);
    TRect drawn;
    grid->DrawGraphic(canvas->Canvas(), cell, Rect(50, 50, 75, 75), drawn, 0, 0);
    EXPECT_EQ(drawn.Right, 25);
    EXPECT_EQ(drawn.Bottom, 25);
    // The area is 25 wide, so tiles start at 50, 60 and 70, and the third is cut at 75. Drawn
    // reports the whole 25 x 25 area, not one tile.
    for (int t = 0; t < 3; ++t) EXPECT_EQ(canvas->Canvas()->GetPixel(50 + 10 * t, 60), clBlue) << t;
    // (74, 74) lies in the third tile's kept part; (75, 60) is the first pixel past the area and
    // stays white.
    EXPECT_EQ(canvas->Canvas()->GetPixel(74, 74), clRed);
    EXPECT_EQ(canvas->Canvas()->GetPixel(75, 60), clWhite);
}

// ---- Radio items ----

TEST_F(PicturesTest, RadioItemsSideBySideOrInColumnsAndHitOnTheirBorder) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetCellType(ctRadioButton);
    TStringList items;
    items.Add(u"One");
    items.Add(u"Two");
    items.Add(u"Three");
    cell->SetItems(&items);
    cell->SetGraphicLMargin(0);
    cell->SetGraphicTMargin(0);
    cell->SetGraphicRMargin(0);
    cell->SetGraphicBMargin(0);
    auto canvas = sheet(clWhite);
    canvas->Canvas()->GetFont()->Assign(*grid->GetFont());
    const int th = canvas->Canvas()->TextHeight(u"Wg");
    const int one = canvas->Canvas()->TextWidth(u"One");
    // Besides the three text widths, the items need 3 * 18 - 6 = 48 pixels. The column is then set
    // 10 wider than that total.
    const int needed =
        one + canvas->Canvas()->TextWidth(u"Two") + canvas->Canvas()->TextWidth(u"Three") + 3 * 18 - 6;

    // Wide enough: a row; the second item starts after the first's text.
    grid->SetColWidth(1, needed + 10);
    grid->SetRowHeight(1, 2 * th + 10);
    const TRect wide = cell->GetRect();
    EXPECT_EQ(grid->GetRadioButton(1, 1, TPoint{wide.Left + 2, wide.Top + 3}), 0);
    // The second item starts 15 + the first text width + 3 pixels from the cell's left. The probe
    // sits 2 further in, on the cell's last pixel row.
    EXPECT_EQ(grid->GetRadioButton(1, 1, TPoint{wide.Left + 15 + one + 3 + 2, wide.Bottom - 1}), 1);
    // One pixel outside the first item's area still hits it.
    EXPECT_EQ(grid->GetRadioButton(1, 1, TPoint{wide.Left + 15 + one, wide.Top + 3}), 0);
    EXPECT_EQ(grid->GetRadioButton(1, 1, TPoint{wide.Left + 15 + one + 1, wide.Top + 3}), -1);  // the gap

    // Too narrow: columns of as many items as the height takes.
    grid->SetColWidth(1, 60);
    const TRect narrow = cell->GetRect();
    // At 60 wide the items stack. With a height of 2 * th + 10, a point one text height below the
    // first probe (plus 2) hits the second item.
    EXPECT_EQ(grid->GetRadioButton(1, 1, TPoint{narrow.Left + 2, narrow.Top + th + 3 + 2}), 1);
    const int drawnWidth = grid->DrawRadioButton(canvas->Canvas(), Rect(0, 0, 60, 2 * th + 10), &items, 2);
    EXPECT_LE(drawnWidth, 60);
    EXPECT_GT(drawnWidth, 15);
}

// ---- Background ----

TEST_F(PicturesTest, AlphaBlendMovesEveryPixelTowardsTheFocusColour) {
    grid->SetFocusColor(clHighlight);  // a system colour: blended through its RGB (10, 36, 106)
    auto b = solid(3, 2, clWhite);
    // The bitmap is changed in place. Each byte becomes 0.4 of its own value plus 0.6 of the focus
    // colour's byte, rounded.
    grid->AlphaBlendColor(b.get());
    // 255 * 0.4 + 10 * 0.6 = 108; 102 + 21.6 = 123.6; 102 + 63.6 = 165.6.
    EXPECT_EQ(b->GetPixels(2, 1), RGB(108, 124, 166));
    auto black = solid(1, 1, clBlack);
    grid->AlphaBlendColor(black.get());
    EXPECT_EQ(black->GetPixels(0, 0), RGB(6, 22, 64));  // 21.6 -> 22, 63.6 -> 64
}

TEST_F(PicturesTest, BackgroundFillsEmptySlotsTintedWhenSelectedAndClearingRestoresColours) {
    auto picture = solid(400, 300, clYellow);
    // A 400 x 300 yellow picture covers the sheet, so the empty slot (2, 2) paints yellow.
    grid->GetBackGround()->SetGraphic(picture.get());
    Pump();
    const TRect r = grid->GetCellRect(2, 2);
    const TPoint mid{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    EXPECT_EQ(grid->GetCanvas()->GetPixel(mid.X, mid.Y), clYellow);

    auto canvas = sheet(clBlack);
    // True asks for the tinted copy. Blending the picture in place afterwards makes its pixel (0,
    // 0) the tint the copy should have.
    grid->CopyBackGround(canvas->Canvas(), r, Rect(0, 0, 10, 10), true);
    grid->AlphaBlendColor(picture.get());
    EXPECT_EQ(canvas->Canvas()->GetPixel(5, 5), picture->GetPixels(0, 0));
    // A new focus colour re-blends the tinted copy: yellow 40:60 with black.
    grid->SetFocusColor(clBlack);
    grid->CopyBackGround(canvas->Canvas(), r, Rect(0, 0, 10, 10), true);
    EXPECT_EQ(canvas->Canvas()->GetPixel(5, 5), RGB(102, 102, 0));

    // Once the picture is cleared, the slot goes back to column 2's own back colour.
    grid->GetBackGround()->SetGraphic(nullptr);
    Pump();
    EXPECT_EQ(grid->GetCanvas()->GetPixel(mid.X, mid.Y), ColorToRGB(grid->GetColumns(2)->GetBackColor()));
}

TEST_F(PicturesTest, LockedBackgroundStaysInTheWindowUnlockedFollowsTheSheet) {
    grid->SetGridType(gtExcel);
    auto picture = solid(100, 100, clWhite);
    picture->SetPixels(0, 0, clRed);  // the picture's corner
    grid->GetBackGround()->SetGraphic(picture.get());
    Pump();
    const TRect cell00 = grid->GetCellRect(0, 0);
    auto canvas = sheet(clBlack);
    const int tw = grid->GetTitleWidth(), tht = grid->GetTitleHeight();
    // Locked: the corner sits under the title bands' inner corner.
    grid->CopyBackGround(canvas->Canvas(), Rect(tw, tht, tw + 4, tht + 4), Rect(0, 0, 4, 4), false);
    EXPECT_EQ(canvas->Canvas()->GetPixel(0, 0), clRed);
    // Unlocked: at the top-left of cell (0, 0), wherever the sheet has scrolled it.
    grid->SetLockBackGround(false);
    grid->CopyBackGround(canvas->Canvas(), Rect(cell00.Left, cell00.Top, cell00.Left + 4, cell00.Top + 4),
                         Rect(10, 10, 14, 14), false);
    EXPECT_EQ(canvas->Canvas()->GetPixel(10, 10), clRed);
}

// ---- Outside use ----

TEST_F(PicturesTest, DrawBmpOfCellCutsThePictureOrAnswersFalse) {
    TBitmap out;
    double xr = -1, yr = -1;
    // Cell (1, 1) has no picture yet, so the call answers false and leaves out empty.
    EXPECT_FALSE(grid->GetDrawBmpOfCell(1, 1, &out, xr, yr));
    EXPECT_TRUE(out.GetEmpty());

    TCellInfo* cell = pictureCell(10, 8, clRed);
    cell->SetGraphicHorAlignment(taLeftJustify);
    cell->SetGraphicVerAlignment(TVerAlignment::vtaTop);
    cell->SetGraphicLMargin(4);
    // Left-top placement with left margin 4 cuts the picture at its own 10 x 8. Its place comes
    // back as ratios of the cell: x is 4 / the cell width, and y is 0 since the top margin is 0.
    ASSERT_TRUE(grid->GetDrawBmpOfCell(1, 1, &out, xr, yr));
    EXPECT_EQ(out.GetWidth(), 10);
    EXPECT_EQ(out.GetHeight(), 8);
    EXPECT_EQ(out.GetPixels(9, 7), clRed);
    const TRect r = cell->GetRect();
    EXPECT_DOUBLE_EQ(xr, 4.0 / (r.Right - r.Left));
    EXPECT_DOUBLE_EQ(yr, 0.0);
}

}  // namespace
}  // namespace kiv
