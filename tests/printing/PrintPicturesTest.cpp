// Pictures on paper at 96 and 150 dpi: check boxes print on black and white
// paper while pictures (of cells and of empty positions) do not; fine
// stretch keeps the proportions and follows the vertical alignment; plain
// stretch fills the area; tiles cut at the area's edge; the cell's picture
// beats the image list; transparency on a metafile changes nothing.
#include <gtest/gtest.h>

#include "platform/graphics/ImageList.h"
#include "printing/KivMetafile.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/printing/PrintCellFixture.h"

namespace kiv {
namespace {

using test::Scale150;
using test::Scale96;
using test::Scales;

class PrintPicturesTest : public test::PrintCellTest {
protected:
    // Cell (0, 0) W x H grid units with no picture margins.
    TCellInfo* pictureCell(int W, int H) {
        grid->SetColWidth(0, W);
        grid->SetRowHeight(0, H);
        TCellInfo* cell = grid->Cells(0, 0);
        cell->SetGraphicLMargin(0);
        cell->SetGraphicTMargin(0);
        cell->SetGraphicRMargin(0);
        cell->SetGraphicBMargin(0);
        return cell;
    }
    bool graphic(TCellInfo* Cell, double Scale) {
        return print->DrawGraphic(canvas(), Cell, 0, 0, Origin, Origin, Scale, Scale);
    }
    // The device pixel of a grid print point.
    TColor at(int X, int Y, double Scale) { return px(deviceX(X, Scale), deviceX(Y, Scale)); }
    int nonWhite(const TRect& R) { return (R.Right - R.Left) * (R.Bottom - R.Top) - count(R, clWhite); }
};

TEST_F(PrintPicturesTest, BlackAndWhitePaperPrintsCheckBoxesButNoPictures) {
    TCellInfo* box = grid->Cells(1, 1);
    box->SetCellType(ctCheckBox);
    box->SetChecked(true);
    auto red = test::PlainBitmap(20, 10, clRed);
    grid->Cells(1, 2)->GetGraphic()->SetGraphic(red.get());
    grid->GetColumns(3)->GetGraphic()->SetGraphic(red.get());
    for (bool colour : {true, false}) {
        for (double scale : Scales) {
            SCOPED_TRACE(colour);
            SCOPED_TRACE(scale);
            print->SetColorPrinter(colour);
            white();
            EXPECT_TRUE(graphic(box, scale));
            EXPECT_FALSE(graphic(grid->PeekCell(1, 2), scale));
            bool hasDB = true;
            EXPECT_EQ(print->DrawEmptyCellGraphic(canvas(), 1, 3, 0, 0, Origin, Origin, scale, scale, hasDB),
                      ctEdit);
            EXPECT_FALSE(hasDB);
            EXPECT_GT(nonWhite(deviceRect(1, 1, scale)), 20);
            // The picture of a cell object and, alike, of an empty position.
            EXPECT_EQ(count(deviceRect(1, 2, scale), clRed) > 0, colour);
            EXPECT_EQ(count(deviceRect(1, 3, scale), clRed) > 0, colour);
        }
    }
}

TEST_F(PrintPicturesTest, RadioItemsFinishTheCellAndGiveTheClipBack) {
    TCellInfo* radio = grid->Cells(1, 1);
    radio->SetCellType(ctRadioButton);
    // Without items there is nothing to draw, yet the cell is finished.
    EXPECT_TRUE(graphic(radio, Scale96));
    radio->GetItems()->Add(u"Yes");
    radio->GetItems()->Add(u"No");
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        EXPECT_TRUE(graphic(radio, scale));
        // The clip to the cell is gone again: a fill elsewhere shows.
        canvas()->GetBrush()->SetColor(clBlue);
        canvas()->FillRect(TRect{0, 0, 5, 5});
        EXPECT_EQ(px(2, 2), clBlue);
        white();
    }
}

TEST_F(PrintPicturesTest, FineStretchKeepsTheProportionsAndFollowsTheVerticalAlignment) {
    TCellInfo* cell = pictureCell(200, 200);
    auto red = test::PlainBitmap(100, 50, clRed);
    cell->GetGraphic()->SetGraphic(red.get());
    cell->SetStretch(true);
    cell->SetStretchFine(true);
    struct Case {
        const char* name;
        TVerAlignment ver;
        int top;  // grid print units: the picture covers top .. top + 100
    };
    const Case cases[] = {{"top", TVerAlignment::vtaTop, 0},
                          {"centre", TVerAlignment::vtaCenter, 50},
                          {"bottom", TVerAlignment::vtaBottom, 100}};
    for (const Case& c : cases) {
        for (double scale : Scales) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(scale);
            cell->SetGraphicVerAlignment(c.ver);
            white();
            graphic(cell, scale);
            EXPECT_EQ(at(2, c.top + 2, scale), clRed);
            EXPECT_EQ(at(197, c.top + 97, scale), clRed);
            if (c.top > 0) {
                EXPECT_EQ(at(100, c.top - 3, scale), clWhite);
            }
            if (c.top < 100) {
                EXPECT_EQ(at(100, c.top + 103, scale), clWhite);
            }
        }
    }
}

TEST_F(PrintPicturesTest, PlainStretchFillsTheAreaExactly) {
    TCellInfo* cell = pictureCell(200, 120);
    cell->SetGraphicLMargin(10);
    cell->SetGraphicTMargin(5);
    auto red = test::PlainBitmap(100, 50, clRed);
    cell->GetGraphic()->SetGraphic(red.get());
    cell->SetStretch(true);
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        white();
        graphic(cell, scale);
        const TRect inner =
            TKivPrint::PrintToDevice(TRect{10, 5, 200, 120}, 0, 0, Origin, Origin, scale, scale);
        EXPECT_EQ(count(inner, clRed), (inner.Right - inner.Left) * (inner.Bottom - inner.Top));
        EXPECT_EQ(px(inner.Left - 1, inner.Top + 5), clWhite);
        EXPECT_EQ(px(inner.Left + 5, inner.Top - 1), clWhite);
        EXPECT_EQ(px(inner.Right, inner.Top + 5), clWhite);
    }
}

TEST_F(PrintPicturesTest, TilesAreCutAtTheAreasEdge) {
    TCellInfo* cell = pictureCell(100, 50);
    // A blue tile with a red 3 x 3 mark at its top-left corner.
    auto tile = test::PlainBitmap(30, 20, clBlue);
    tile->Canvas()->GetBrush()->SetColor(clRed);
    tile->Canvas()->FillRect(TRect{0, 0, 3, 3});
    cell->GetGraphic()->SetGraphic(tile.get());
    cell->SetTileGraphic(true);
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        white();
        graphic(cell, scale);
        // 4 x 3 tiles: marks at x 0, 30, 60, 90 and y 0, 20, 40.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(at(c * 30 + 1, r * 20 + 1, scale), clRed);
                EXPECT_EQ(at(c * 30 + 5, r * 20 + 5, scale), clBlue);
            }
        const TRect area = TKivPrint::PrintToDevice(TRect{0, 0, 100, 50}, 0, 0, Origin, Origin, scale, scale);
        EXPECT_EQ(count(area, clWhite), 0);
        EXPECT_EQ(px(area.Right, area.Top + 5), clWhite);
        EXPECT_EQ(px(area.Left + 5, area.Bottom), clWhite);
    }
    // Stretched and tiled: one tile the area's size, the picture stretched.
    cell->SetStretch(true);
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        white();
        graphic(cell, scale);
        EXPECT_EQ(at(8, 4, scale), clRed);
        EXPECT_EQ(at(35, 25, scale), clBlue);
        EXPECT_EQ(at(31, 1, scale), clBlue);
    }
}

TEST_F(PrintPicturesTest, TheCellsPictureBeatsTheImageList) {
    TCustomImageList images(16, 16);
    auto blue = test::PlainBitmap(16, 16, clBlue);
    images.Add(blue.get(), nullptr);
    grid->SetImages(&images);
    TCellInfo* cell = pictureCell(60, 30);
    cell->SetImageIndex(0);
    auto red = test::PlainBitmap(16, 16, clRed);
    cell->GetGraphic()->SetGraphic(red.get());
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        white();
        graphic(cell, scale);
        EXPECT_GT(count(deviceRect(0, 0, scale), clRed), 100);
        EXPECT_EQ(count(deviceRect(0, 0, scale), clBlue), 0);
    }
    cell->GetGraphic()->SetGraphic(nullptr);
    white();
    graphic(cell, Scale96);
    EXPECT_EQ(count(deviceRect(0, 0, Scale96), clBlue), 16 * 16);
    // An index outside the list draws nothing.
    cell->SetImageIndex(1);
    white();
    graphic(cell, Scale96);
    EXPECT_EQ(count(deviceRect(0, 0, Scale96), clBlue), 0);
    grid->SetImages(nullptr);
}

TEST_F(PrintPicturesTest, TransparencyWhitensABitmapsKeyColourAndLeavesAMetafileAlone) {
    TCellInfo* cell = pictureCell(60, 30);
    cell->SetTransparent(true);
    cell->SetTransparentColor(clRed);
    // A bitmap: its red half prints as paper white over a green background.
    auto picture = test::PlainBitmap(20, 10, clBlue);
    picture->Canvas()->GetBrush()->SetColor(clRed);
    picture->Canvas()->FillRect(TRect{0, 0, 10, 10});
    cell->GetGraphic()->SetGraphic(picture.get());
    const TColor green = 0x00C000;
    canvas()->GetBrush()->SetColor(green);
    canvas()->FillRect(TRect{0, 0, 200, 100});
    graphic(cell, Scale96);
    EXPECT_EQ(count(deviceRect(0, 0, Scale96), clRed), 0);
    EXPECT_EQ(count(deviceRect(0, 0, Scale96), clBlue), 10 * 10);
    EXPECT_EQ(count(deviceRect(0, 0, Scale96), clWhite), 10 * 10);
    // The cell's own picture is not changed.
    EXPECT_EQ(static_cast<TBitmap*>(cell->GetGraphic()->GetGraphic())->Canvas()->GetPixel(2, 2), clRed);
    // A metafile has no key colour.
    TMetafileEn metafile;
    metafile.SetWidth(20);
    metafile.SetHeight(10);
    {
        TMetafileCanvasEn recording(&metafile, nullptr);
        recording.GetBrush()->SetColor(clRed);
        recording.FillRect(TRect{0, 0, 20, 10});
    }
    cell->GetGraphic()->SetGraphic(&metafile);
    white();
    graphic(cell, Scale96);
    EXPECT_GT(count(deviceRect(0, 0, Scale96), clRed), 100);
}

}  // namespace
}  // namespace kiv
