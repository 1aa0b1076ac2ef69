// The workbook model's indexes: merged areas found by the cell they hold,
// and column sizes kept by ranges, each checked against a plain list.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/office/Workbook.h"

namespace kiv::office {
namespace {

std::vector<TXlRange> Sorted(std::vector<TXlRange> areas) {
    std::sort(areas.begin(), areas.end(), [](const TXlRange& a, const TXlRange& b) {
        return std::tie(a.Row1, a.Col1, a.Row2, a.Col2) < std::tie(b.Row1, b.Col1, b.Row2, b.Col2);
    });
    return areas;
}

// The sheet's merges are those of the plain list, and every cell of the
// probed rows finds its area (or itself) as a scan of the list does.
void ExpectSameMerges(const TXlSheet& sheet, const std::vector<TXlRange>& plain, const std::vector<int>& rows,
                      int cols) {
    ASSERT_EQ(Sorted(sheet.Merges()), Sorted(plain));
    for (const int row : rows) {
        for (int col = 1; col <= cols; ++col) {
            TXlRange expected{row, col, row, col};
            for (const TXlRange& m : plain)
                if (m.Contains(row, col)) expected = m;
            ASSERT_EQ(sheet.MergeArea(row, col), expected) << "at row " << row << ", column " << col;
        }
    }
}

TEST(WorkbookModel, MergesAgreeWithAPlainListThroughRandomEdits) {
    // Rows around powers of two and at the sheet's end, where the index's
    // nodes change level, beside a block at the top.
    const int bases[] = {1, 1020, 65530, kMaxRows - 12};
    std::vector<int> probed;
    for (const int base : bases)
        for (int r = base; r < base + 13; ++r) probed.push_back(r);
    std::mt19937 random(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    TXlSheet sheet(u"S");
    std::vector<TXlRange> plain;
    for (int step = 0; step < 3000; ++step) {
        const int base = bases[pick(0, 3)];
        const int row1 = base + pick(0, 12), col1 = pick(1, 12);
        // Mostly small areas, now and then a tall or a wide one.
        const int kind = pick(0, 9);
        const int height = kind == 0 ? pick(1, 70000) : pick(0, 3);
        const int width = kind == 1 ? pick(0, 11) : pick(0, 2);
        const TXlRange area{row1, col1, std::min(row1 + height, kMaxRows), std::min(col1 + width, 12)};
        const bool unmerge = pick(0, 4) == 0;
        // A single cell merges nothing and replaces nothing.
        if (unmerge || !area.IsSingle())
            std::erase_if(plain, [&](const TXlRange& m) { return m.Intersects(area); });
        if (unmerge) {
            sheet.Unmerge(area);
        } else {
            sheet.Merge(area);
            if (!area.IsSingle()) plain.push_back(area);
        }
        if (step % 50 == 0)
            ExpectSameMerges(sheet, plain, probed, 13);
        else
            ASSERT_EQ(Sorted(sheet.Merges()), Sorted(plain)) << "after step " << step;
    }
    ExpectSameMerges(sheet, plain, probed, 13);
    sheet.Clear();
    EXPECT_TRUE(sheet.Merges().empty());
    EXPECT_EQ(sheet.MergeArea(3, 3), (TXlRange{3, 3, 3, 3}));
}

TEST(WorkbookModel, SetMergesKeepsTheAreaMetFirstOfOverlappingOnes) {
    struct Case {
        const char* name;
        std::vector<TXlRange> given;
        std::vector<TXlRange> kept;
    };
    const Case cases[] = {
        {"apart", {{1, 1, 2, 2}, {1, 3, 1, 4}, {3, 1, 3, 2}}, {{1, 1, 2, 2}, {1, 3, 1, 4}, {3, 1, 3, 2}}},
        {"single cells are no merges", {{1, 1, 1, 1}, {2, 2, 3, 2}}, {{2, 2, 3, 2}}},
        {"the same area twice", {{1, 1, 2, 2}, {1, 1, 2, 2}}, {{1, 1, 2, 2}}},
        {"an area starting higher wins", {{2, 1, 3, 3}, {1, 2, 2, 2}}, {{1, 2, 2, 2}}},
        {"on one row, the earlier wins", {{1, 3, 2, 5}, {1, 1, 1, 3}}, {{1, 3, 2, 5}}},
        {"a dropped area keeps nothing out",
         {{1, 1, 5, 1}, {2, 1, 2, 3}, {2, 3, 2, 4}},
         {{1, 1, 5, 1}, {2, 3, 2, 4}}},
        {"an area below a tall one's end",
         {{1, 2, 4, 2}, {5, 1, 5, 3}, {4, 1, 4, 3}},
         {{1, 2, 4, 2}, {5, 1, 5, 3}}},
        {"left and right neighbours touch nothing",
         {{1, 1, 9, 1}, {1, 3, 9, 3}, {5, 2, 6, 2}},
         {{1, 1, 9, 1}, {1, 3, 9, 3}, {5, 2, 6, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXlSheet sheet(u"S");
        sheet.Merge({7, 7, 8, 8});  // replaced
        sheet.SetMerges(c.given);
        ExpectSameMerges(sheet, c.kept, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9);
    }
}

TEST(WorkbookModel, ColumnRangesAgreeWithAPlainArray) {
    TXlSheet sheet(u"S");
    std::vector<TXlColumn> plain(kMaxCols + 1);
    std::vector<bool> kept(kMaxCols + 1, false);
    std::mt19937 random(11);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int step = 0; step < 400; ++step) {
        const int first = pick(1, kMaxCols),
                  last = std::min(kMaxCols, first + pick(0, step % 5 == 0 ? 9000 : 9));
        const double width = pick(1, 50);
        if (pick(0, 1) == 0) {
            const TXlColumn column{width, pick(0, 3) == 0};
            sheet.Columns.Set(first, last, column);
            for (int c = first; c <= last; ++c) plain[c] = column, kept[c] = true;
        } else {
            sheet.Columns.Edit(first, last, [&](TXlColumn& c) { c.Width += width; });
            for (int c = first; c <= last; ++c) plain[c].Width += width, kept[c] = true;
        }
        // Runs are ordered, never overlap and lie on the sheet.
        int end = 0;
        for (const auto& [firstCol, span] : sheet.Columns) {
            ASSERT_GT(firstCol, end);
            ASSERT_GE(span.Last, firstCol);
            end = span.Last;
        }
        ASSERT_LE(end, kMaxCols);
    }
    for (int c = 1; c <= kMaxCols; ++c) {
        const TXlColumn* found = sheet.Columns.Find(c);
        ASSERT_EQ(found != nullptr, static_cast<bool>(kept[c])) << "column " << c;
        if (found) {
            EXPECT_EQ(found->Width, plain[c].Width) << "column " << c;
            EXPECT_EQ(found->Hidden, plain[c].Hidden) << "column " << c;
            EXPECT_EQ(sheet.ColumnWidth(c), plain[c].Hidden ? 0 : plain[c].Width);
        } else {
            EXPECT_EQ(sheet.ColumnWidth(c), kDefaultColumnWidth);
        }
    }
    // One range over the whole sheet is one entry, whatever was there.
    sheet.Columns.Set(1, kMaxCols, TXlColumn{20, false});
    EXPECT_EQ(std::distance(sheet.Columns.begin(), sheet.Columns.end()), 1);
}

}  // namespace
}  // namespace kiv::office
