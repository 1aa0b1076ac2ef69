// Page-break lines: the page list a bound page source fills, when the grid
// asks for it again, how the link to the source lives and dies, and the blue
// outlines painted over the sheet at the margins and scroll origin.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "grid/KivGrid.h"
#include "grid/KivPageSource.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Paint.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// A print component as the grid sees it: hands out the pages it is told to
// and counts the requests; may fail instead.
class FakePageSource : public TComponent, public TKivPageSource {
public:
    using TComponent::TComponent;
    // These are handed out in order, one AddPageRect per rectangle.
    std::vector<TRect> pages;
    int requests = 0;
    // The check runs before each page is added, so a failing source throws once it has added
    // exactly one page. The grid is then left holding a half-filled list, which it must throw
    // away.
    bool fail = false;
    // This stays true only while every request has found the list empty, which shows that the grid
    // clears the list before refilling it.
    bool arrivedEmpty = true;
    int GetPagesRect(TObjList* PageList) override {
        ++requests;
        arrivedEmpty = arrivedEmpty && PageList->GetCount() == 0;
        for (const TRect& page : pages) {
            if (fail && PageList->GetCount() == 1) throw std::runtime_error("printable area too small");
            AddPageRect(*PageList, page);
        }
        return static_cast<int>(pages.size());
    }
};

// Copies the grid's page rectangles in list order, so they compare directly with source->pages.
std::vector<TRect> pageList(const TCustomKivGrid& Grid) {
    std::vector<TRect> out;
    for (int i = 0; i < Grid.GetPagesList()->GetCount(); ++i)
        out.push_back(*static_cast<const TRect*>(Grid.GetPagesList()->Get(i)));
    return out;
}

class PageLinesTest : public test::GridTest<> {
protected:
    // The form is 500 x 400 and the grid inside it is 400 x 300, so every probe below lies within
    // the grid's client area.
    PageLinesTest() : GridTest(test::GridHost::Form, 500, 400) {}
    void shapeGrid() override { grid->SetBounds(0, 0, 400, 300); }
    void SetUp() override {
        GridTest::SetUp();
        // With no owner, the fixture's unique_ptr alone frees the source, and tests can free it at
        // a moment they choose.
        source = std::make_unique<FakePageSource>(nullptr);
    }
    void TearDown() override {
        // The source is freed before the base tears down the grid.
        source.reset();
        GridTest::TearDown();
    }

    void repaint() {
        grid->Invalidate();
        // Invalidating only marks the grid for painting; pumping runs the paint, so the pixels
        // read afterwards are current.
        Pump();
    }
    TColor pixel(int x, int y) {
        // Pixels are read from the window's backing surface rather than the screen.
        TCanvas canvas(GetBackingSurface(grid->GetHandle()));
        return canvas.GetPixel(x, y);
    }
    bool blue(int x, int y) { return pixel(x, y) == ColorToRGB(clBlue); }
    // Blue pixels in the rectangle, for probes that need not know on which
    // side of its edge a 2-pixel line falls.
    int blueIn(const TRect& R) {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x) n += blue(x, y) ? 1 : 0;
        return n;
    }
    // The client x (y) of sheet pixel 0: origin plus margin.
    int sheetX() const { return grid->GetOriginX() + grid->GetLeftMargin(); }
    int sheetY() const { return grid->GetOriginY() + grid->GetTopMargin(); }

    std::unique_ptr<FakePageSource> source;
};

// ---- Page list ----

TEST_F(PageLinesTest, WithoutAPageSourceThereAreNoPagesAndNoLines) {
    grid->SetShowPagesLine(true);
    EXPECT_TRUE(grid->GetShowPagesLine());
    EXPECT_EQ(grid->GetPagesList()->GetCount(), 0);
    repaint();
    EXPECT_EQ(blueIn(TRect{0, 0, grid->GetClientWidth(), grid->GetClientHeight()}), 0);

    // A bound component that provides no pages counts as no source.
    TComponent plain(nullptr);
    // A plain TComponent does not implement TKivPageSource.
    grid->SetPrintLink(&plain);
    grid->GetPages();
    EXPECT_EQ(grid->GetPagesList()->GetCount(), 0);
    grid->SetPrintLink(nullptr);
}

TEST_F(PageLinesTest, PagesComeFromTheSourceInPageOrderIntoAnEmptyList) {
    source->pages = {{0, 0, 120, 36}, {120, 0, 240, 36}, {0, 36, 120, 72}};
    grid->SetPrintLink(source.get());
    grid->GetPages();
    // Asking twice must replace the list, not add to it, so the list still equals the three source
    // pages.
    grid->GetPages();
    EXPECT_EQ(pageList(*grid), source->pages) << "refilled, not appended";
    EXPECT_TRUE(source->arrivedEmpty);
    // Clearing works whether or not the lines are shown.
    grid->ClearPagesList();
    EXPECT_EQ(grid->GetPagesList()->GetCount(), 0);
}

TEST_F(PageLinesTest, ASourceThatFailsLeavesNoPagesAndTheErrorPropagates) {
    source->pages = {{0, 0, 100, 50}, {100, 0, 200, 50}, {200, 0, 240, 50}};
    grid->SetPrintLink(source.get());
    grid->GetPages();
    ASSERT_EQ(grid->GetPagesList()->GetCount(), 3);
    // From now on, the source throws after one of its three pages has been added.
    source->fail = true;
    const int before = grid->GetRepaintCounts().Grid;
    // Turning the lines on asks for pages, and the exception goes out through the setter.
    EXPECT_THROW(grid->SetShowPagesLine(true), std::runtime_error);
    EXPECT_EQ(grid->GetPagesList()->GetCount(), 0) << "no half list, no stale pages";
    // The flag is already set when the fetch throws, so it stays on.
    EXPECT_TRUE(grid->GetShowPagesLine());
    EXPECT_GT(grid->GetRepaintCounts().Grid, before) << "the grid still repaints";
}

// ---- Switching and recomputing ----

TEST_F(PageLinesTest, SwitchingOffKeepsThePagesAndOnAgainRecomputesThem) {
    source->pages = {{0, 0, 120, 36}};
    grid->SetPrintLink(source.get());
    int repaints = grid->GetRepaintCounts().Grid;
    grid->SetShowPagesLine(true);
    // Turning the lines on asks the source once.
    EXPECT_EQ(source->requests, 1);
    EXPECT_GT(grid->GetRepaintCounts().Grid, repaints);

    source->pages = {{0, 0, 60, 18}, {60, 0, 120, 18}};  // the print settings changed
    repaints = grid->GetRepaintCounts().Grid;
    grid->SetShowPagesLine(false);
    // Turning them off asks for nothing, and the old list stays even though the source's pages
    // have changed.
    EXPECT_EQ(source->requests, 1);
    EXPECT_EQ(pageList(*grid), (std::vector<TRect>{{0, 0, 120, 36}})) << "off keeps the list";
    EXPECT_GT(grid->GetRepaintCounts().Grid, repaints);

    grid->SetShowPagesLine(true);
    // Turning the lines on again asks again and picks up the two new pages.
    EXPECT_EQ(source->requests, 2);
    EXPECT_EQ(pageList(*grid), source->pages);
}

TEST_F(PageLinesTest, LayoutChangesRecomputeThePagesOnlyWhileTheLinesAreShown) {
    // Each change alters the layout again when it is repeated.
    struct Case {
        const char* name;
        std::function<void(TCustomKivGrid&)> change;
    };
    const Case cases[] = {
        {"column width", [](TCustomKivGrid& g) { g.SetColWidth(1, g.GetColWidth(1) + 10); }},
        {"row height", [](TCustomKivGrid& g) { g.SetRowHeight(2, g.GetRowHeight(2) + 10); }},
        {"rows", [](TCustomKivGrid& g) { g.SetRows(g.GetRows() + 3); }},
        {"cols", [](TCustomKivGrid& g) { g.SetCols(g.GetCols() + 2); }},
        {"inserted row", [](TCustomKivGrid& g) { g.InsertRow(1, 2, false); }},
        {"deleted row", [](TCustomKivGrid& g) { g.DeleteRow(1); }},
        {"emptied rows", [](TCustomKivGrid& g) { g.ClearRow(); }},
        {"emptied columns", [](TCustomKivGrid& g) { g.ClearCol(); }},
        {"update batch",
         [](TCustomKivGrid& g) {
             g.BeginUpdate();
             g.SetRowHeight(1, g.GetRowHeight(1) + 10);
             g.EndUpdate();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh grid and a fresh source for each case start the request count at zero.
        freshGrid();
        source = std::make_unique<FakePageSource>(nullptr);
        source->pages = {{0, 0, 120, 36}};
        grid->SetPrintLink(source.get());
        c.change(*grid);
        // With the lines off, a layout change must not reach the source.
        EXPECT_EQ(source->requests, 0) << "lines off: no pages asked for";
        grid->SetShowPagesLine(true);
        const int shown = source->requests;
        // The list is emptied, so only a new fetch caused by the change can make it equal the
        // source's pages again.
        grid->ClearPagesList();
        c.change(*grid);
        EXPECT_GT(source->requests, shown);
        EXPECT_EQ(pageList(*grid), source->pages);
    }
}

// ---- Print link ----

TEST_F(PageLinesTest, BindingWhileShownFetchesThePagesAndUnbindingDropsThem) {
    grid->SetShowPagesLine(true);
    source->pages = {{0, 0, 120, 36}};
    // The lines are already on when the source is bound, so binding alone fetches the pages.
    grid->SetPrintLink(source.get());
    EXPECT_EQ(grid->GetPrintLink(), source.get());
    EXPECT_EQ(pageList(*grid), source->pages);
    // Unbinding empties the list at once.
    grid->SetPrintLink(nullptr);
    EXPECT_EQ(grid->GetPagesList()->GetCount(), 0);
}

TEST_F(PageLinesTest, FreeingTheSourceDropsTheLinkAndItsPages) {
    source->pages = {{0, 0, 120, 36}};
    grid->SetPrintLink(source.get());
    grid->SetShowPagesLine(true);
    ASSERT_EQ(grid->GetPagesList()->GetCount(), 1);
    // The source is freed while it is still bound.
    source.reset();
    EXPECT_EQ(grid->GetPrintLink(), nullptr);
    EXPECT_EQ(grid->GetPagesList()->GetCount(), 0);
    grid->GetPages();  // would touch the freed source if the link had stayed
    repaint();
    EXPECT_EQ(blueIn(TRect{0, 0, grid->GetClientWidth(), grid->GetClientHeight()}), 0);
}

TEST_F(PageLinesTest, FreeingTheGridFirstLeavesTheSourceSound) {
    source->pages = {{0, 0, 120, 36}};
    grid->SetPrintLink(source.get());
    grid->SetShowPagesLine(true);
    // This time the grid is freed first, and the source outlives it.
    grid.reset();
    source.reset();  // under the sanitizers: no use of the freed grid
}

// ---- Drawing ----

TEST_F(PageLinesTest, OnePageIsABlueTwoPixelOutlineAroundItsCells) {
    // The first two columns and rows: 120 x 36 sheet pixels.
    source->pages = {{0, 0, 120, 36}};
    grid->SetPrintLink(source.get());
    grid->SetShowPagesLine(true);
    repaint();
    // l and t are sheet pixel 0 in client coordinates, so the page's edges lie 120 to the right
    // and 36 below.
    const int l = sheetX(), t = sheetY(), r = l + 120, b = t + 36;
    // These anchors tie the page's edges to cell edges: the outline's right and bottom must fall
    // on the right and bottom of cell (1, 1).
    ASSERT_EQ(l, grid->GetCellRect(0, 0).Left);
    ASSERT_EQ(r, grid->GetCellRect(1, 1).Right);
    ASSERT_EQ(b, grid->GetCellRect(1, 1).Bottom);
    // Each side is exactly 2 pixels thick across its edge, at its edge.
    const int midX = (l + r) / 2, midY = (t + b) / 2;
    // Each probe is 7 pixels across the edge and 1 pixel along it, so it holds the 2-pixel line
    // whichever side of the edge the line falls on. A count of exactly 2 rules out a thicker or
    // doubled line.
    EXPECT_EQ(blueIn(TRect{l - 3, midY, l + 4, midY + 1}), 2) << "left side";
    EXPECT_EQ(blueIn(TRect{r - 3, midY, r + 4, midY + 1}), 2) << "right side";
    EXPECT_EQ(blueIn(TRect{midX, t - 3, midX + 1, t + 4}), 2) << "top side";
    EXPECT_EQ(blueIn(TRect{midX, b - 3, midX + 1, b + 4}), 2) << "bottom side";
    EXPECT_GT(blueIn(TRect{l - 1, t - 1, l + 1, t + 1}), 0) << "closed corner";
    // Nothing inside the page, nothing past the outline.
    EXPECT_EQ(blueIn(TRect{l + 3, t + 3, r - 3, b - 3}), 0);
    // Four pixels past the right and bottom edges lies outside any 2-pixel line, so no blue may
    // appear there.
    EXPECT_FALSE(blue(r + 4, midY));
    EXPECT_FALSE(blue(midX, b + 4));
}

TEST_F(PageLinesTest, PagesOutlinedSideBySideShareTheirBreak) {
    source->pages = {{0, 0, 120, 36}, {120, 0, 240, 36}};
    grid->SetPrintLink(source.get());
    grid->SetShowPagesLine(true);
    repaint();
    const int l = sheetX(), t = sheetY(), midY = t + 18;
    // The two pages share the edge at sheet x 120, so a probe from 117 to 123 must find exactly 2
    // blue pixels there.
    EXPECT_EQ(blueIn(TRect{l + 117, midY, l + 124, midY + 1}), 2) << "the break";
    EXPECT_EQ(blueIn(TRect{l + 237, midY, l + 244, midY + 1}), 2) << "the second page's right side";
}

TEST_F(PageLinesTest, TheOutlinesFollowTheOriginAndTheMargins) {
    source->pages = {{0, 0, 120, 36}};
    grid->SetPrintLink(source.get());
    grid->SetShowPagesLine(true);
    // The spaces move the origin and the margins add to it, so sheet pixel 0 moves to (70, 40).
    grid->SetLeftSpace(50);
    grid->SetTopSpace(25);
    grid->SetLeftMargin(20);
    grid->SetTopMargin(15);
    repaint();
    const int l = 50 + 20, t = 25 + 15;
    ASSERT_EQ(l, sheetX());
    ASSERT_EQ(t, sheetY());
    EXPECT_EQ(blueIn(TRect{l - 3, t + 18, l + 4, t + 19}), 2);
    EXPECT_EQ(blueIn(TRect{l + 60, t - 3, l + 61, t + 4}), 2);
    // Where the outline was at the starting origin (40, 40) there is none.
    EXPECT_EQ(blueIn(TRect{37, 60, 44, 61}), 0);
}

TEST_F(PageLinesTest, SwitchedOffTheListStaysButNothingIsDrawn) {
    source->pages = {{0, 0, 120, 36}};
    grid->SetPrintLink(source.get());
    grid->SetShowPagesLine(true);
    // The list is kept when the lines are turned off, but nothing is drawn.
    grid->SetShowPagesLine(false);
    ASSERT_EQ(grid->GetPagesList()->GetCount(), 1);
    repaint();
    EXPECT_EQ(blueIn(TRect{0, 0, grid->GetClientWidth(), grid->GetClientHeight()}), 0);
}

TEST_F(PageLinesTest, TheLinesStayOffTheFrozenRows) {
    grid->SetGridType(gtExcel);
    grid->SetRows(30);
    // In gtExcel mode, two fixed rows form a frozen band, and the 200-high page reaches past it
    // into the body.
    grid->SetFixRowCount(2);
    source->pages = {{0, 0, 120, 200}};
    grid->SetPrintLink(source.get());
    grid->SetShowPagesLine(true);
    repaint();
    const TRect frozen = grid->GetCellRect(1, 1);
    const TRect body = grid->GetCellRect(4, 0);
    // The page's left side is probed over the frozen cell's height, inset 2 pixels from its top
    // and bottom, and must show no blue there. The same x just below the body cell's top must show
    // the line.
    EXPECT_EQ(blueIn(TRect{body.Left - 3, frozen.Top + 2, body.Left + 4, frozen.Bottom - 2}), 0)
        << "no line over the frozen band";
    EXPECT_EQ(blueIn(TRect{body.Left - 3, body.Top + 2, body.Left + 4, body.Top + 3}), 2)
        << "the body has it";
}

TEST_F(PageLinesTest, HugePagesDrawWhatIsVisibleWithoutOverflow) {
    // The second page's top and left lie at INT_MIN, far off the visible area. The first page's
    // bottom and right lie at INT_MAX, also off it. Only the first page's top and left fall on
    // screen.
    source->pages = {{0, 0, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
    grid->SetPrintLink(source.get());
    grid->SetShowPagesLine(true);
    repaint();
    const int l = sheetX(), t = sheetY();
    // The visible top and left sides are still drawn exactly 2 pixels thick.
    EXPECT_EQ(blueIn(TRect{l - 3, t + 40, l + 4, t + 41}), 2) << "the first page's left side";
    EXPECT_EQ(blueIn(TRect{l + 40, t - 3, l + 41, t + 4}), 2) << "its top side";
    // Inside both pages and away from every visible edge, no blue may appear.
    EXPECT_EQ(blueIn(TRect{l + 40, t + 40, l + 41, t + 41}), 0);
}

}  // namespace
}  // namespace kiv
