// The focus cell and its moves: the enter/leave order of SetRow, SetCol and
// SetFocusCell, vetoes, the four searches of the next focusable cell (merge
// skip, the 1-pixel rule, kgoAutoNextRowCol wrap, OnBeforeEnterCell asked
// once per candidate), the last Tab stop and the dialog code, and what a
// clear of the selection keeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

using Log = std::vector<std::string>;

// Builds log entries such as "Leave(1,2)" so each entry names both the event and the cell it was
// raised for, and whole logs can be compared as vectors.
std::string at(const char* Name, int Row, int Col) {
    return std::string(Name) + "(" + std::to_string(Row) + "," + std::to_string(Col) + ")";
}

// Every focus test starts from a 6 by 6 gtExcel grid of 500 by 300 pixels on a form; shapeGrid
// sets it up before each test body runs.
class FocusTest : public test::GridTest<> {
protected:
    FocusTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 500, 300);
        grid->SetGridType(gtExcel);
        grid->SetRows(6);
        grid->SetCols(6);
    }
    // Logs the three focus events; Refuse names cells OnBeforeEnterCell vetoes.
    void listen(std::vector<std::pair<int, int>> Refuse = {}) {
        // Tests call listen only after any focus set-up they don't want logged, because every
        // later focus event is appended to the fixture's log.
        grid->OnLeaveCell = [this](TObject*, int r, int c) { log.push_back(at("Leave", r, c)); };
        // Refuse is captured by value, so the list outlives the call to listen. The entry is
        // logged before the veto, so a refused cell still shows up as a Before entry.
        grid->OnBeforeEnterCell = [this, Refuse](TObject*, int r, int c, bool& can) {
            log.push_back(at("Before", r, c));
            for (auto [rr, cc] : Refuse)
                if (rr == r && cc == c) can = false;
        };
        grid->OnAfterEnterCell = [this](TObject*, int r, int c) { log.push_back(at("After", r, c)); };
    }
    void options(std::initializer_list<TKivGridOption> List) { grid->SetOptions(TKivGridOptions(List)); }
    // Reads the real row and column, which become (-1,-1) once the focus is removed.
    std::pair<int, int> focus() { return {grid->GetRealRow(), grid->GetRealCol()}; }
    Log log;
};

// ---- Moving the focus ----

TEST_F(FocusTest, SetRowRunsLeaveBeforeAfterInOrder) {
    grid->SetFocusCell(1, 2);
    listen();
    grid->SetRow(3);
    EXPECT_EQ(log, (Log{"Leave(1,2)", "Before(3,2)", "After(3,2)"}));
    EXPECT_EQ(focus(), std::make_pair(3, 2));
    // The focus index is row-major: row 3, column 2 on a 6-column grid gives 3*6+2 = 20.
    EXPECT_EQ(grid->GetFocusIndex(), 3 * 6 + 2);
    log.clear();
    grid->SetRow(3);
    EXPECT_TRUE(log.empty()) << "the current row fires nothing";
}

TEST_F(FocusTest, VetoLeavesTheFocusAndFiresNoAfter) {
    grid->SetFocusCell(1, 2);
    listen({{4, 2}, {2, 5}});
    grid->SetRow(4);
    grid->SetCol(5);
    grid->SetFocusCell(2, 5);
    // Trace: SetRow(4) leaves (1,2) but (4,2) is refused, so no After follows and the focus stays
    // put. SetCol(5) then moves along row 1. SetFocusCell(2,5) is refused, leaving the focus at
    // (1,5). Leave fires before the veto is asked.
    EXPECT_EQ(log, (Log{"Leave(1,2)", "Before(4,2)", "Leave(1,2)", "Before(1,5)", "After(1,5)", "Leave(1,5)",
                        "Before(2,5)"}));
    EXPECT_EQ(focus(), std::make_pair(1, 5));
}

TEST_F(FocusTest, AnyNegativeRowRemovesTheFocus) {
    grid->SetFocusCell(2, 2);
    listen();
    // Any negative row clears the focus, not just -1, and only Leave fires.
    grid->SetRow(-5);
    EXPECT_EQ(log, (Log{"Leave(2,2)"}));
    EXPECT_EQ(focus(), std::make_pair(-1, -1));
    EXPECT_EQ(grid->GetFocusIndex(), -1);
    EXPECT_EQ(grid->GetRow(), -1);
}

TEST_F(FocusTest, SetColMovesAlongTheRow) {
    grid->SetFocusCell(2, 0);
    listen();
    grid->SetCol(4);
    EXPECT_EQ(log, (Log{"Leave(2,0)", "Before(2,4)", "After(2,4)"}));
    EXPECT_EQ(grid->GetCol(), 4);
    EXPECT_EQ(grid->GetRow(), 2);
}

TEST_F(FocusTest, ClearSelectionKeepsAnchorAndFarCorner) {
    grid->SelectCells(1, 1, 3, 2);
    grid->ClearSelection();
    EXPECT_EQ(grid->GetSelection(), TGridRegion{});
    EXPECT_EQ(grid->GetState(), gsNormal);
    // The selection region is empty and the state normal, yet the far corner of
    // SelectCells(1,1,3,2) is still reported as {2,3}.
    EXPECT_EQ(grid->GetSelectionFarCorner(), (TPoint{2, 3}));
}

// ---- Searches ----

enum class Dir { Left, Right, Top, Bottom };

// One search: start cell, direction, the expected result, and the cell the pair should hold
// afterwards. setup changes the grid after the options are reset.
struct SearchCase {
    const char* name;
    std::function<void(TCustomKivGrid&)> setup;
    int row, col;
    Dir dir;
    bool found;
    int expectRow, expectCol;
};

class SearchTest : public FocusTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTest, FindsTheNextFocusableCell) {
    const SearchCase& c = GetParam();
    // Options are cleared first so only cases calling autoNext get the wrap. setup runs afterwards
    // so its changes survive.
    grid->SetOptions(TKivGridOptions{});
    if (c.setup) c.setup(*grid);
    // The search takes row and col by reference and writes the cell it finds into them.
    int row = c.row, col = c.col;
    bool found = false;
    switch (c.dir) {
        case Dir::Left:
            found = grid->FindLeftEnterCell(row, col);
            break;
        case Dir::Right:
            found = grid->FindRightEnterCell(row, col);
            break;
        case Dir::Top:
            found = grid->FindTopEnterCell(row, col);
            break;
        case Dir::Bottom:
            found = grid->FindBottomEnterCell(row, col);
            break;
    }
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(std::make_pair(row, col), std::make_pair(c.expectRow, c.expectCol))
        << "a failed search leaves the pair unchanged";
}

// Adds kgoAutoNextRowCol to the options already set instead of replacing them.
void autoNext(TCustomKivGrid& G) {
    TKivGridOptions o = G.GetOptions();
    G.SetOptions(o.Include(kgoAutoNextRowCol));
}

// With wrapping, Right from (1,5) goes to (2,0) and Bottom from (5,1) goes to (0,2). A zero-width
// column and a 1-pixel row are both passed over. The last cell (5,5) fails even with wrapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTest,
    ::testing::Values(SearchCase{"RightNext", nullptr, 1, 1, Dir::Right, true, 1, 2},
                      SearchCase{"RightAtRowEndStays", nullptr, 1, 5, Dir::Right, false, 1, 5},
                      SearchCase{"RightWrapsWithAutoNext", autoNext, 1, 5, Dir::Right, true, 2, 0},
                      SearchCase{"LeftWrapsUpWithAutoNext", autoNext, 2, 0, Dir::Left, true, 1, 5},
                      SearchCase{"LastCellFailsEvenWithAutoNext", autoNext, 5, 5, Dir::Right, false, 5, 5},
                      SearchCase{"BottomWrapsToNextColumn", autoNext, 5, 1, Dir::Bottom, true, 0, 2},
                      SearchCase{"TopAtRowZeroStays", nullptr, 0, 3, Dir::Top, false, 0, 3},
                      SearchCase{"HiddenColumnSkipped", [](TCustomKivGrid& g) { g.SetColWidth(2, 0); }, 1, 1,
                                 Dir::Right, true, 1, 3},
                      SearchCase{"OnePixelRowSkipped", [](TCustomKivGrid& g) { g.SetRowHeight(2, 1); }, 1, 1,
                                 Dir::Bottom, true, 3, 1},
                      SearchCase{"MergeRestSkippedRight", [](TCustomKivGrid& g) { g.MergeCells(1, 1, 1, 3); },
                                 1, 1, Dir::Right, true, 1, 4},
                      SearchCase{"MergeEnteredAtMasterFromLeft",
                                 [](TCustomKivGrid& g) { g.MergeCells(1, 1, 2, 2); }, 2, 3, Dir::Left, true,
                                 2, 2},
                      SearchCase{"WrapSkipsOwnTallMerge",
                                 [](TCustomKivGrid& g) {
                                     autoNext(g);
                                     // The merge covers rows 1 and 2 in every column, so the wrap
                                     // out of row 1 must pass row 2 and land on (3,0).
                                     g.MergeCells(1, 0, 2, 5);
                                 },
                                 1, 0, Dir::Right, true, 3, 0},
                      SearchCase{"FixedCellSkipped",
                                 [](TCustomKivGrid& g) { g.Cells(1, 2)->SetFixCell(true); }, 1, 1, Dir::Right,
                                 true, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Columns 2 to 5 of row 1 are each asked once and all refuse, so the search fails and leaves (1,1)
// unchanged.
TEST_F(FocusTest, SearchAsksEachCandidateOnceAndRefusalFails) {
    grid->SetOptions(TKivGridOptions{});
    listen({{1, 2}, {1, 3}, {1, 4}, {1, 5}});
    int row = 1, col = 1;
    EXPECT_FALSE(grid->FindRightEnterCell(row, col));
    EXPECT_EQ(log, (Log{"Before(1,2)", "Before(1,3)", "Before(1,4)", "Before(1,5)"}));
    EXPECT_EQ(std::make_pair(row, col), std::make_pair(1, 1));
}

// ---- Last Tab stop and dialog code ----

TEST_F(FocusTest, LastTabCellAndItsOwnTarget) {
    // On the 6 by 6 grid (5,5) is the last Tab stop and (5,4) is not.
    EXPECT_TRUE(grid->IsLastTabCell(5, 5));
    EXPECT_FALSE(grid->IsLastTabCell(5, 4));
    // With column 5 hidden, nothing visible follows (5,4), so it becomes the last stop.
    grid->SetColWidth(5, 0);
    EXPECT_TRUE(grid->IsLastTabCell(5, 4)) << "only a hidden column follows";
    grid->Cells(5, 4)->SetTabNextRow(0);
    grid->Cells(5, 4)->SetTabNextCol(0);
    EXPECT_FALSE(grid->IsLastTabCell(5, 4)) << "the cell names its own Tab target";
    // A cell outside the grid is never a last Tab stop.
    EXPECT_FALSE(grid->IsLastTabCell(9, 9));
}

TEST_F(FocusTest, DialogCodeDropsTabOnlyWhileTabIsDownOnTheLastStop) {
    grid->SetFocusCell(5, 5);
    // The codes are compared as plain numbers: one while Tab is up, another only while Tab is down
    // with the focus on the last stop.
    EXPECT_EQ(SendMessage(grid->GetHandle(), WM_GETDLGCODE, 0, 0), 0x83);
    TestInput::KeyDown(VK_TAB);
    EXPECT_EQ(SendMessage(grid->GetHandle(), WM_GETDLGCODE, 0, 0), 0x81);
    grid->SetFocusCell(2, 2);
    EXPECT_EQ(SendMessage(grid->GetHandle(), WM_GETDLGCODE, 0, 0), 0x83);
    // Releases Tab so the held key does not carry into later tests.
    TestInput::KeyUp(VK_TAB);
}

}  // namespace
}  // namespace kiv
