// The grid's bitmap resources as grids and title bands take them: each is
// drawn once a process and handed out as copies, so a copy must be the
// drawing itself (format, colour table, every index, transparency), and
// changing one grid's glyph must leave every other grid's and later copies
// alone, whichever thread made them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "grid/KivGrid.h"
#include "grid/KivResources.h"
#include "grid/KivTitlePanel.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

class GridResources : public test::WindowsTest {};

constexpr const char* kResourceNames[] = {
    "DownArrow",    "SortDown",  "SortUp",     "FilterUp",   "FilterDown",  "FilteredUp",
    "FilteredDown", "ArrowDown", "ArrowRight", "GroupClose", "GroupExpand",
};

// Whether Copy holds what Drawn holds: the same rows byte for byte (palette
// indexes, not only the colours they show), table and transparency.
void expectSameBitmap(TBitmap& Copy, TBitmap& Drawn) {
    ASSERT_EQ(Copy.GetWidth(), Drawn.GetWidth());
    ASSERT_EQ(Copy.GetHeight(), Drawn.GetHeight());
    EXPECT_EQ(Copy.GetPixelFormat(), Drawn.GetPixelFormat());
    EXPECT_EQ(Copy.GetPalette(), Drawn.GetPalette());
    EXPECT_EQ(Copy.GetTransparent(), Drawn.GetTransparent());
    EXPECT_EQ(Copy.GetTransparentMode(), Drawn.GetTransparentMode());
    EXPECT_EQ(Copy.GetTransparentColor(), Drawn.GetTransparentColor());
    ASSERT_EQ(Copy.GetScanLineSize(), Drawn.GetScanLineSize());
    for (int y = 0; y < Drawn.GetHeight(); ++y)
        EXPECT_EQ(
            std::memcmp(Copy.ScanLine(y), Drawn.ScanLine(y), static_cast<size_t>(Drawn.GetScanLineSize())), 0)
            << "row " << y;
}

TEST_F(GridResources, EveryCopyIsTheDrawingItself) {
    for (const char* name : kResourceNames) {
        SCOPED_TRACE(name);
        const std::unique_ptr<TBitmap> copy = LoadResourceBitmap(name), drawn = DrawResourceBitmap(name);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(drawn, nullptr);
        expectSameBitmap(*copy, *drawn);
    }
    EXPECT_EQ(LoadResourceBitmap("NoSuchGlyph"), nullptr);
    EXPECT_EQ(DrawResourceBitmap("NoSuchGlyph"), nullptr);
}

// A caller may draw on its copy, through pixels or its canvas; the next
// copy is still the drawing.
TEST_F(GridResources, ChangingACopyLeavesLaterCopiesAlone) {
    for (const char* name : kResourceNames) {
        SCOPED_TRACE(name);
        const std::unique_ptr<TBitmap> changed = LoadResourceBitmap(name);
        changed->SetPixels(0, 0, clRed);
        changed->Canvas()->GetBrush()->SetColor(clLime);
        changed->Canvas()->FillRect(Rect(1, 1, 3, 3));
        changed->SetPalette({clYellow});
        const std::unique_ptr<TBitmap> later = LoadResourceBitmap(name), drawn = DrawResourceBitmap(name);
        expectSameBitmap(*later, *drawn);
    }
}

// The glyphs grids hand out through their getters are their own.
TEST_F(GridResources, TwoGridsGlyphsAreIndependent) {
    TKivGrid first(nullptr), second(nullptr);
    const auto glyphsOf = [](TKivGrid& Grid) {
        return std::vector<TBitmap*>{Grid.GetButtonArrow(),
                                     Grid.GetSortUpBitmap(),
                                     Grid.GetSortDownBitmap(),
                                     Grid.GetColTitlePanel()->GetFilterUpBmp(),
                                     Grid.GetColTitlePanel()->GetFilterDownBmp(),
                                     Grid.GetRowTitlePanel()->GetFilteredUpBmp(),
                                     Grid.GetRowTitlePanel()->GetFilteredDownBmp()};
    };
    const std::vector<TBitmap*> mine = glyphsOf(first), theirs = glyphsOf(second);
    for (size_t i = 0; i < mine.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(mine[i], theirs[i]);
        const TColor before = theirs[i]->GetPixels(1, 1);
        const TColor other = before == clWhite ? clBlack : clWhite;
        mine[i]->SetPixels(1, 1, other);
        ASSERT_EQ(mine[i]->GetPixels(1, 1), other);
        EXPECT_EQ(theirs[i]->GetPixels(1, 1), before);
    }
    // The button arrow keeps the transparency the grid gave it.
    EXPECT_TRUE(second.GetButtonArrow()->GetTransparent());
    EXPECT_EQ(second.GetButtonArrow()->GetTransparentColor(), clFuchsia);
}

// Copies taken on several threads at once are each the drawing.
TEST_F(GridResources, CopiesTakenOnSeveralThreadsAreEachTheDrawing) {
    constexpr int kThreads = 4;
    std::vector<std::vector<std::unique_ptr<TBitmap>>> copies(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&copies, t] {
            for (const char* name : kResourceNames)
                copies[static_cast<size_t>(t)].push_back(LoadResourceBitmap(name));
        });
    for (std::thread& thread : threads) thread.join();
    for (const auto& set : copies)
        for (size_t i = 0; i < std::size(kResourceNames); ++i) {
            SCOPED_TRACE(kResourceNames[i]);
            const std::unique_ptr<TBitmap> drawn = DrawResourceBitmap(kResourceNames[i]);
            ASSERT_NE(set[i], nullptr);
            expectSameBitmap(*set[i], *drawn);
        }
}

}  // namespace
}  // namespace kiv
