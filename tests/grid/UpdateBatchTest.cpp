// Update batches: nesting, redraw switching, the one repaint at the end, row
// heights changed inside a batch, paint messages that arrive inside one, and
// the placing of the title panels.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "grid/KivGrid.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Records the redraw switches it is sent and the paints it does.
class BatchGrid : public TKivGrid {
public:
    using TKivGrid::TKivGrid;
    // One entry per WM_SETREDRAW message, in order of arrival: true when WParam is nonzero.
    std::vector<bool> Redraws;
    int Paints = 0;

protected:
    // Records the switch and then hands the message to the base class, so the grid still handles
    // redraw as usual while the test watches.
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == WM_SETREDRAW) Redraws.push_back(Message.WParam != 0);
        TKivGrid::Dispatch(Message);
    }
    // Counts paints instead of drawing, so a test can check how many paints a batch causes.
    void Paint() override { ++Paints; }
};

class UpdateBatchTest : public test::GridTest<BatchGrid> {
protected:
    UpdateBatchTest() : GridTest(test::GridHost::TopLevel) {}
    // Pump runs before the records are cleared, so the counters hold only what each test itself
    // causes.
    void SetUp() override {
        GridTest::SetUp();
        Pump();
        grid->Redraws.clear();
        grid->Paints = 0;
    }
    int wholeRepaints() const { return grid->GetRepaintCounts().Grid; }
};

// Two BeginUpdate calls each send redraw off. The inner EndUpdate only lowers the count. Only the
// outer EndUpdate turns redraw back on and asks for one whole repaint, which the next Pump turns
// into exactly one Paint.
TEST_F(UpdateBatchTest, NestedBatchesRepaintOnceAtTheOutermostEnd) {
    const int before = wholeRepaints();
    grid->BeginUpdate();
    grid->BeginUpdate();
    EXPECT_EQ(grid->Redraws, (std::vector<bool>{false, false}));
    EXPECT_FALSE(IsWindowPaintable(grid->GetHandle()));
    grid->EndUpdate();
    EXPECT_EQ(grid->GetUpdateCount(), 1);
    EXPECT_EQ(wholeRepaints(), before);
    EXPECT_FALSE(IsWindowPaintable(grid->GetHandle()));
    grid->EndUpdate();
    EXPECT_EQ(grid->GetUpdateCount(), 0);
    EXPECT_EQ(wholeRepaints(), before + 1);
    EXPECT_EQ(grid->Redraws, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(IsWindowPaintable(grid->GetHandle()));
    Pump();
    EXPECT_EQ(grid->Paints, 1);
}

// An EndUpdate with no open batch still repaints, and the count stays at zero rather than going
// negative. The same holds for InternalEndUpdate and for EndUpdate with an empty rectangle.
TEST_F(UpdateBatchTest, UnbalancedEndsRepaintAndKeepTheCountAtZero) {
    const int before = wholeRepaints();
    grid->EndUpdate();
    EXPECT_EQ(grid->GetUpdateCount(), 0);
    EXPECT_EQ(wholeRepaints(), before + 1);
    grid->InternalEndUpdate();
    EXPECT_EQ(grid->GetUpdateCount(), 0);
    grid->EndUpdate(TRect());
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

TEST_F(UpdateBatchTest, EndUpdateWithARectangleInvalidatesOnlyThatRectangle) {
    grid->BeginUpdate();
    ValidateRect(grid->GetHandle(), nullptr);
    grid->EndUpdate(Rect(50, 40, 90, 70));
    TRect update;
    ASSERT_TRUE(GetUpdateRect(grid->GetHandle(), update, false));
    // The invalid area is the given rectangle grown by 2 on every side: 50,40,90,70 becomes
    // 48,38,92,72.
    EXPECT_EQ(update, Rect(48, 38, 92, 72));

    Pump();
    grid->BeginUpdate();
    const int before = wholeRepaints();
    // An empty rectangle falls back to a whole-grid repaint.
    grid->EndUpdate(TRect());
    EXPECT_EQ(wholeRepaints(), before + 1);
}

// A hidden grid skips both redraw switches and the repaint, but the count still returns to zero.
TEST_F(UpdateBatchTest, InvisibleGridClosesWithoutRedrawSwitches) {
    grid->SetVisible(false);
    grid->Redraws.clear();
    const int before = wholeRepaints();
    grid->BeginUpdate();
    grid->EndUpdate();
    EXPECT_TRUE(grid->Redraws.empty());
    EXPECT_EQ(wholeRepaints(), before);
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

TEST_F(UpdateBatchTest, RowHeightsChangedInABatchAreActedOnOnce) {
    grid->BeginUpdate();
    grid->SetRowHeight(1, 40);
    EXPECT_TRUE(grid->GetRowHeightsDirty());
    // Inside the batch the height change is only marked dirty, so the total still counts row 1 at
    // 18.
    EXPECT_EQ(grid->GetTotalHeight(), 4 * 18 + 60);  // not yet
    grid->EndUpdate();
    EXPECT_FALSE(grid->GetRowHeightsDirty());
    EXPECT_EQ(grid->GetRowsH(3), 3 * 18 + 40);
    // At the end of the batch the heights are applied: 3*18+40+60 = 154 replaces the earlier
    // 4*18+60 = 132.
    EXPECT_EQ(grid->GetTotalHeight(), 3 * 18 + 40 + 60);
    EXPECT_EQ(grid->CheckStructure(), "");

    grid->BeginUpdate();
    grid->SetRowHeight(2, 30);
    // InternalEndUpdate applies dirty row heights just as EndUpdate does.
    grid->InternalEndUpdate();
    EXPECT_FALSE(grid->GetRowHeightsDirty());
    EXPECT_EQ(grid->GetTotalHeight(), 2 * 18 + 40 + 30 + 60);
}

TEST_F(UpdateBatchTest, PaintInsideABatchIsDeferredNotLost) {
    // Unlike BeginUpdate, this sends no redraw switch, so the paint message really reaches the
    // grid while the batch is open.
    grid->IncUpdateCount();  // a structure change's batch: redraw stays on
    const TRect damaged = Rect(10, 10, 60, 40);
    InvalidateRect(grid->GetHandle(), &damaged, false);
    Pump();
    EXPECT_EQ(grid->Paints, 0);
    TRect update;
    EXPECT_FALSE(GetUpdateRect(grid->GetHandle(), update, false));  // validated: the loop is idle
    // Closing the batch invalidates the deferred area again, exactly as it was damaged, so the
    // next Pump paints it once.
    grid->DecUpdateCount();
    ASSERT_TRUE(GetUpdateRect(grid->GetHandle(), update, false));
    EXPECT_EQ(update, damaged);
    Pump();
    EXPECT_EQ(grid->Paints, 1);
}

TEST_F(UpdateBatchTest, TitlePanelsReachPastTheClientArea) {
    grid->SetGridType(gtExcel);
    grid->UpdateTitlePanelSize();
    const int w = grid->GetClientWidth(), h = grid->GetClientHeight();
    // Both panels reach 3 pixels past the client area. The row panel starts at y 20, one pixel
    // inside the 21-pixel-high column panel.
    EXPECT_EQ(grid->GetColTitlePanel()->GetBoundsRect(), Rect(0, 0, w + 3, 21));
    EXPECT_EQ(grid->GetRowTitlePanel()->GetBoundsRect(), Rect(0, 20, 41, h + 3));
    // Without kgoShowExcelTitle, both panels shrink to zero size.
    grid->SetOptions(TKivGridOptions(grid->GetOptions()).Exclude(kgoShowExcelTitle));
    grid->UpdateTitlePanelSize();
    EXPECT_EQ(grid->GetColTitlePanel()->GetHeight(), 0);
    EXPECT_EQ(grid->GetRowTitlePanel()->GetWidth(), 0);
}

}  // namespace
}  // namespace kiv
