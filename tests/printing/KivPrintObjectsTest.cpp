// Objects anchored to cells on paper: the print event's veto, placement at
// zoom 100 and at other print zooms, the print scale, and objects beside the
// printed region.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/controls/Panel.h"
#include "platform/graphics/Canvas.h"
#include "printing/KivPrint.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/platform/graphics/PixelTestUtil.h"

namespace kiv {
namespace {

class KivPrintObjectsTest : public test::GridTest<> {
protected:
    KivPrintObjectsTest() : test::GridTest<>(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 560, 360);
        grid->SetRows(40);
        grid->SetCols(8);
    }
    void SetUp() override {
        test::GridTest<>::SetUp();
        print = std::make_unique<TKivPrint>(nullptr);
        print->SetKivGrid(grid.get());
    }
    void TearDown() override {
        print.reset();
        test::GridTest<>::TearDown();
    }
    // A red face without bevels on cell (Row, Col), Dx, Dy inside it.
    TPanel* block(int Row, int Col, int Dx, int Dy, int Width, int Height) {
        auto* panel = new TPanel(form.get());
        panel->SetBevelOuter(bvNone);
        panel->SetColor(clRed);
        grid->InsertUserControl(panel, Row, Col, false);
        const TRect anchor = grid->GetObjectAnchorRect(Row, Col);
        panel->SetBounds(anchor.Left + Dx, anchor.Top + Dy, Width, Height);
        return panel;
    }
    // The region of the sheet from its corner, Width x Height, at Scale.
    void draw(TImageCanvas& Canvas, double Scale, int OffsetX = 0, int OffsetY = 0) {
        print->DrawPrn(&Canvas, 400, false, Scale, Scale, 0, 0, OffsetX, OffsetY, 300);
    }
    bool red(TImageCanvas& Canvas, int X, int Y) { return test::PixelAt(Canvas, X, Y) == ColorToRGB(clRed); }

    std::unique_ptr<TKivPrint> print;
};

TEST_F(KivPrintObjectsTest, AnObjectPrintsWhereItSitsOnItsCell) {
    block(2, 1, 3, 4, 30, 10);
    const TRect cell = grid->GetCellPrintRect(2, 1);
    TImageCanvas canvas(400, 300, clWhite);
    draw(canvas, 1.0);
    EXPECT_TRUE(red(canvas, cell.Left + 3, cell.Top + 4));
    EXPECT_TRUE(red(canvas, cell.Left + 32, cell.Top + 13));
    EXPECT_FALSE(red(canvas, cell.Left + 33, cell.Top + 4));
    EXPECT_FALSE(red(canvas, cell.Left + 2, cell.Top + 4));

    // Twice the scale: every edge doubled (the stretched picture's edge
    // pixels are blended, so the probes sit one pixel inside).
    TImageCanvas twice(800, 600, clWhite);
    print->DrawPrn(&twice, 400, false, 2.0, 2.0, 0, 0, 0, 0, 300);
    EXPECT_TRUE(red(twice, 2 * (cell.Left + 3) + 1, 2 * (cell.Top + 4) + 1));
    EXPECT_TRUE(red(twice, 2 * (cell.Left + 33) - 2, 2 * (cell.Top + 14) - 2));
    EXPECT_FALSE(red(twice, 2 * (cell.Left + 33) + 1, 2 * (cell.Top + 4) + 1));
    EXPECT_FALSE(red(twice, 2 * (cell.Left + 3) - 2, 2 * (cell.Top + 4) + 1));

    // A region further down moves it up by as much.
    TImageCanvas lower(400, 300, clWhite);
    draw(lower, 1.0, 0, cell.Top);
    EXPECT_TRUE(red(lower, cell.Left + 3, 4));
}

TEST_F(KivPrintObjectsTest, ThePrintEventMayLeaveAControlOff) {
    TPanel* kept = block(1, 1, 0, 0, 20, 10);
    TPanel* dropped = block(1, 3, 0, 0, 20, 10);
    std::vector<TWinControl*> asked;
    print->OnPrintUserControl = [&](TObject* Sender, TWinControl* Control, bool& NeedPrint) {
        EXPECT_EQ(Sender, print.get());
        EXPECT_TRUE(NeedPrint);
        asked.push_back(Control);
        NeedPrint = Control != dropped;
    };
    TImageCanvas canvas(400, 300, clWhite);
    draw(canvas, 1.0);
    EXPECT_EQ(asked, (std::vector<TWinControl*>{kept, dropped}));
    const TRect a = grid->GetCellPrintRect(1, 1), b = grid->GetCellPrintRect(1, 3);
    EXPECT_TRUE(red(canvas, a.Left + 5, a.Top + 5));
    EXPECT_FALSE(red(canvas, b.Left + 5, b.Top + 5));
}

TEST_F(KivPrintObjectsTest, AtAnotherZoomTheObjectStaysOnItsZoomedCell) {
    block(3, 2, 10, 6, 40, 20);
    print->SetPrintZoom(50);
    ASSERT_EQ(grid->GetZoom(), 50);
    const TRect cell = grid->GetCellPrintRect(3, 2);
    TImageCanvas canvas(400, 300, clWhite);
    draw(canvas, 1.0);
    // Offset (10, 6) and size 40 x 20, all halved.
    EXPECT_TRUE(red(canvas, cell.Left + 5, cell.Top + 3));
    EXPECT_TRUE(red(canvas, cell.Left + 24, cell.Top + 12));
    EXPECT_FALSE(red(canvas, cell.Left + 25, cell.Top + 3));
    EXPECT_FALSE(red(canvas, cell.Left + 5, cell.Top + 13));
    EXPECT_FALSE(red(canvas, cell.Left + 4, cell.Top + 3));
}

TEST_F(KivPrintObjectsTest, AnObjectOutsideTheRegionIsNotRecorded) {
    block(30, 1, 0, 0, 20, 10);
    int asked = 0;
    print->OnPrintUserControl = [&](TObject*, TWinControl*, bool&) { ++asked; };
    TImageCanvas canvas(400, 300, clWhite);
    draw(canvas, 1.0);
    EXPECT_EQ(asked, 1);
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; x += 7) ASSERT_FALSE(red(canvas, x, y)) << x << "," << y;
}

}  // namespace
}  // namespace kiv
