// The buttons a cell carries without an editor: their rectangles and hit
// tests (left to right and right to left), and CellCanEdit.
#include <gtest/gtest.h>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// A 6 by 6 grid; the tests call the button geometry, hit tests and edit checks directly rather
// than through mouse or key input.
class CellButtonsTest : public test::GridTest<> {
protected:
    void shapeGrid() override {
        grid->SetRows(6);
        grid->SetCols(6);
    }
};

// For a cell of (0, 0, 100, 20) the button strip spans x 84 to 100 and starts at y 1, below the
// top grid line; right to left, both strips move to x 0 to 17.
TEST_F(CellButtonsTest, ButtonAndSpinStripRectangles) {
    const TRect cell = Rect(0, 0, 100, 20);
    EXPECT_EQ(grid->CellButtonRect(cell), Rect(84, 1, 100, 20));
    EXPECT_EQ(grid->CellSpinButtonRect(cell), Rect(83, 1, 100, 20)) << "one pixel wider";
    grid->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(grid->CellButtonRect(cell), Rect(0, 1, 17, 20));
    EXPECT_EQ(grid->CellSpinButtonRect(cell), Rect(0, 1, 17, 20));
}

TEST_F(CellButtonsTest, HitTests) {
    struct Case {
        const char* name;
        TPoint p;
        bool button;
        bool up;
        bool down;
    };
    // Strip (83, 1, 100, 20): its middle row is 1 + 19 / 2 = 10.
    const Case cases[] = {
        {"left of the strip", Point(82, 5), false, false, false},
        {"strip's extra column", Point(83, 5), false, true, false},
        {"upper half", Point(90, 2), true, true, false},
        {"middle row counts as up", Point(90, 10), true, true, false},
        {"lower half", Point(90, 11), true, false, true},
        {"the top grid line", Point(90, 0), false, false, false},
        {"past the right edge", Point(100, 5), false, false, false},
    };
    const TRect cell = Rect(0, 0, 100, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid->OverCellButton(cell, c.p), c.button);
        // Both flags start true so that a case expecting false fails if the call leaves a flag
        // unset.
        bool up = true, down = true;
        grid->OverCellSpinButton(cell, c.p, up, down);
        EXPECT_EQ(up, c.up);
        EXPECT_EQ(down, c.down);
    }
}

TEST_F(CellButtonsTest, CellCanEdit) {
    TKivGridOptions o = grid->GetOptions();
    grid->SetOptions(o.Include(kgoEditing));
    EXPECT_FALSE(grid->CellCanEdit(-1, 0)) << "outside the grid";
    // PeekCell reads without creating: the slot has no cell object until CellCanEdit, finding it
    // editable, makes one.
    ASSERT_EQ(grid->PeekCell(2, 2), nullptr);
    EXPECT_TRUE(grid->CellCanEdit(2, 2));
    EXPECT_NE(grid->PeekCell(2, 2), nullptr) << "the cell object is made";

    // A check box, a radio button or a read-only cell object refuses editing even with kgoEditing
    // on.
    grid->Cells(3, 3)->SetCellType(ctCheckBox);
    EXPECT_FALSE(grid->CellCanEdit(3, 3)) << "never a check box";
    grid->Cells(3, 4)->SetCellType(ctRadioButton);
    EXPECT_FALSE(grid->CellCanEdit(3, 4));
    grid->Cells(3, 2)->SetReadOnly(true);
    EXPECT_FALSE(grid->CellCanEdit(3, 2));

    // The event makes every cell of row 4 read-only, and the refusal comes before any cell object
    // is made, so PeekCell stays null.
    grid->OnGetReadOnly = [](TObject*, int Row, int, bool& ReadOnly) { ReadOnly = Row == 4; };
    EXPECT_FALSE(grid->CellCanEdit(4, 1));
    EXPECT_EQ(grid->PeekCell(4, 1), nullptr) << "a read-only cell is not made";

    grid->OnGetReadOnly = nullptr;
    // With the event cleared and kgoEditing excluded, a plain cell is refused and still not made.
    grid->SetOptions(grid->GetOptions().Exclude(kgoEditing));
    EXPECT_FALSE(grid->CellCanEdit(5, 5));
    EXPECT_EQ(grid->PeekCell(5, 5), nullptr);
}

}  // namespace
}  // namespace kiv
