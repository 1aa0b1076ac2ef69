// The page-break walks: each row of the tables says why its breaks are the
// right ones.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "model/Messages.h"
#include "platform/core/Exceptions.h"
#include "printing/KivPaginator.h"

namespace kiv {
namespace {

// Turns sizes into cumulative edges, the form in which the paginator reads column rights and row
// bottoms: {100, 100} gives {100, 200}.
std::vector<int> edges(const std::vector<int>& Sizes) {
    std::vector<int> out(Sizes.size());
    std::partial_sum(Sizes.begin(), Sizes.end(), out.begin());
    return out;
}

// Count copies of Size: repeat(3, 20) is {20, 20, 20}.
std::vector<int> repeat(int Count, int Size) { return std::vector<int>(static_cast<size_t>(Count), Size); }

// Area is the printable width, Slack becomes HorzSpaceToBreak, and Breaks is the expected
// ColumnBreaks list, which starts at 0.
struct ColumnCase {
    const char* Name;
    std::vector<int> Widths;
    int Area;
    int Slack;
    int TitleColumns;
    int FooterColumns;
    std::vector<int> Breaks;
    std::vector<int> PageRights;  // every page's right edge after clipping
};

TEST(KivPaginator, ColumnBreaks) {
    // Worked cases: a 250 column in a 100 area breaks at 100, 200 and 300, and the last page is
    // clipped to 250. After a 30 title column later pages hold 70, so the breaks run 100, 170, 240
    // and on. With columns of 850 and 300 in 1000, the 150 left over is within the 200 slack and
    // the page ends at 850; 750 and 400 leave 250, so the page ends at 1000. A 40 footer column
    // leaves 100 of 140.
    const ColumnCase cases[] = {
        {"a grid narrower than the area is one page as wide as the grid",
         {100, 100},
         680,
         200,
         0,
         0,
         {0, 200},
         {200}},
        {"a column wider than a page is cut into pieces of exactly a page",
         {250},
         100,
         200,
         0,
         0,
         {0, 100, 200, 300},
         {100, 200, 250}},
        {"after the title column the pieces are a page less the title width",
         {30, 300},
         100,
         20,
         1,
         0,
         {0, 100, 170, 240, 310, 380},
         {100, 170, 240, 310, 330}},
        {"150 pixels of slack are within 200: the column moves to the next page",
         {850, 300},
         1000,
         200,
         0,
         0,
         {0, 850, 1850},
         {850, 1150}},
        {"250 pixels of slack are too much: the column is cut at the page end",
         {750, 400},
         1000,
         200,
         0,
         0,
         {0, 1000, 2000},
         {1000, 1150}},
        {"columns of no width add no edge and open no page",
         {100, 0, 0, 100},
         150,
         200,
         0,
         0,
         {0, 100, 250},
         {100, 200}},
        {"an exact fit ends the page at the column edge",
         {50, 50, 50, 50},
         100,
         200,
         0,
         0,
         {0, 100, 200},
         {100, 200}},
        {"footer columns take their width from every page and are not walked",
         {50, 50, 50, 50, 40},
         140,
         200,
         0,
         1,
         {0, 100, 200},
         {100, 200}},
        {"slack larger than the page cannot end a page before the column: it is cut",
         {10, 300},
         100,
         500,
         0,
         0,
         {0, 10, 110, 210, 310},
         {10, 110, 210, 310}},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPaginationInput in;
        // A single row of 20, so every page spans 0..20 vertically and only the column walk
        // varies.
        in.ColumnRights = edges(c.Widths);
        in.RowBottoms = {20};
        in.AreaWidth = c.Area;
        in.AreaHeight = 1000;
        in.HorzSpaceToBreak = c.Slack;
        in.TitleColumns = c.TitleColumns;
        in.FooterColumns = c.FooterColumns;
        const TPaginationResult r = TKivPaginator::Paginate(in);
        EXPECT_EQ(r.ColumnBreaks, c.Breaks);
        // The page count is one less than the break list, which holds both ends.
        EXPECT_EQ(r.HorzPageCount, static_cast<int>(c.Breaks.size()) - 1);
        ASSERT_EQ(r.Pages.size(), c.PageRights.size());
        for (size_t i = 0; i < r.Pages.size(); ++i) {
            EXPECT_EQ(r.Pages[i].Left, c.Breaks[i]);
            EXPECT_EQ(r.Pages[i].Right, c.PageRights[i]);
            EXPECT_EQ(r.Pages[i].Top, 0);
            EXPECT_EQ(r.Pages[i].Bottom, 20);
        }
    }
}

// Forced lists the row indexes whose break flag is set, TitleBand is the report title band's room,
// and Breaks is the expected RowBreaks list.
struct RowCase {
    const char* Name;
    std::vector<int> Heights;
    std::vector<int> Forced;  // rows whose forced-break flag is set
    int Area;
    int TitleRows;
    int FooterRows;
    int PageColumns;
    int TitleBand;
    std::vector<int> Breaks;
    int LastBottom;  // the last page's bottom after clipping
};

TEST(KivPaginator, RowBreaks) {
    // Worked cases: with rows of 20 and a forced break on row 2, the page breaks at that row's
    // top, 40, and the next page runs to 140, clipped to the grid's 100. A forced flag on hidden
    // row 2 of {20, 20, 0, 20} breaks at 20, the top of visible row 1. A 250 row after a 30 row is
    // cut at 130 and 230. One 20-high title row leaves later pages 80, giving breaks at 180 and
    // 260. Two 20-high footer rows leave 60 a page and are not walked, so the last page ends at
    // 160.
    const RowCase cases[] = {
        {"a grid lower than the area is one page as high as the grid",
         repeat(3, 20),
         {},
         1009,
         0,
         0,
         1,
         0,
         {0, 60},
         60},
        {"a forced break starts a page on a row that fits",
         repeat(5, 20),
         {2},
         1000,
         0,
         0,
         1,
         0,
         {0, 40, 140},
         100},
        {"a forced break on a hidden row breaks before the visible row above it",
         {20, 20, 0, 20},
         {2},
         1000,
         0,
         0,
         1,
         0,
         {0, 20, 80},
         60},
        {"a forced break on row 0 means nothing", repeat(3, 20), {0}, 1000, 0, 0, 1, 0, {0, 60}, 60},
        {"hidden rows at a page end open no empty page",
         {40, 0, 0, 40},
         {},
         60,
         0,
         0,
         1,
         0,
         {0, 40, 100},
         80},
        {"an exact fit breaks at the row's bottom and the next row opens the page",
         repeat(4, 25),
         {2},
         50,
         0,
         0,
         1,
         0,
         {0, 50, 100},
         100},
        {"a row taller than a page is sliced at once into whole pages",
         {30, 250, 30},
         {},
         100,
         0,
         0,
         1,
         0,
         {0, 30, 130, 230, 330},
         310},
        {"title rows take their height from every page after the first",
         repeat(10, 20),
         {},
         100,
         1,
         0,
         1,
         0,
         {0, 100, 180, 260},
         200},
        {"footer rows take their height from every page and are not walked",
         repeat(10, 20),
         {},
         100,
         0,
         2,
         1,
         0,
         {0, 60, 120, 180},
         160},
        {"the report title band returns its room after the first sheet",
         repeat(10, 20),
         {},
         100,
         0,
         0,
         1,
         30,
         {0, 100, 230},
         200},
        {"with two page columns the first sheet holds two pages",
         repeat(12, 20),
         {},
         100,
         0,
         0,
         2,
         30,
         {0, 100, 200, 330},
         240},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPaginationInput in;
        in.ColumnRights = {100};
        in.RowBottoms = edges(c.Heights);
        // One flag per row, all cleared before the forced ones are set.
        in.RowBreaks.assign(c.Heights.size(), false);
        for (int f : c.Forced) in.RowBreaks[static_cast<size_t>(f)] = true;
        in.AreaWidth = 500;
        in.AreaHeight = c.Area;
        in.TitleRows = c.TitleRows;
        in.FooterRows = c.FooterRows;
        in.PageColumns = c.PageColumns;
        // With a 30 title band the first page ends at 100 and the next gains the 30 back, ending
        // at 230. With two page columns the first sheet's two pages end at 100 and 200, and the
        // next page gets 130.
        in.TitleBand = c.TitleBand;
        const TPaginationResult r = TKivPaginator::Paginate(in);
        EXPECT_EQ(r.RowBreaks, c.Breaks);
        EXPECT_EQ(r.VertPageCount, static_cast<int>(c.Breaks.size()) - 1);
        ASSERT_EQ(r.Pages.size(), c.Breaks.size() - 1);
        for (size_t i = 0; i < r.Pages.size(); ++i) EXPECT_EQ(r.Pages[i].Top, c.Breaks[i]);
        // Only the last page is clipped to the grid's bottom; every page's top is its break.
        EXPECT_EQ(r.Pages.back().Bottom, c.LastBottom);
    }
}

TEST(KivPaginator, PagesGoRowOfPagesByRowOfPages) {
    TPaginationInput in;
    // Four 50-wide columns and rows in a 100 area make two pages each way. Pages lists the first
    // row of pages before the second, so index 1 is the right-hand page on top and index 2 the
    // left-hand page below.
    in.ColumnRights = edges(repeat(4, 50));
    in.RowBottoms = edges(repeat(4, 50));
    in.AreaWidth = 100;
    in.AreaHeight = 100;
    const TPaginationResult r = TKivPaginator::Paginate(in);
    ASSERT_EQ(r.Pages.size(), 4u);
    EXPECT_EQ(r.Pages[1], (TRect{100, 0, 200, 100}));
    EXPECT_EQ(r.Pages[2], (TRect{0, 100, 100, 200}));
}

struct ErrorCase {
    const char* Name;
    int Area;
    int TitleRows, FooterRows, TitleColumns, FooterColumns;
    // Message is what the raised Exception is expected to report.
    WideString Message;
};

WideString wide(const char* Text) { return WideString(Text, Text + std::char_traits<char>::length(Text)); }

// Five rows and columns of 20 fill 100 exactly, so five repeats equal the area on their own, as do
// 2 + 3 rows or 3 + 2 columns together, and an area of 0 is below one pixel.
TEST(KivPaginator, RepeatsThatDoNotFitAndTooSmallAnAreaRaise) {
    // Five rows and five columns of 20 pixels in an area of 100.
    const ErrorCase cases[] = {
        {"title rows as high as the page", 100, 5, 0, 0, 0, wide(TKivPaginator::TitleRowsTooHigh)},
        {"footer rows as high as the page", 100, 0, 5, 0, 0, wide(TKivPaginator::FooterRowsTooHigh)},
        {"title and footer rows that fit alone but not together", 100, 2, 3, 0, 0,
         wide(TKivPaginator::TitleFooterRowsTooHigh)},
        {"title columns as wide as the page", 100, 0, 0, 5, 0, wide(TKivPaginator::TitleColumnsTooLong)},
        {"footer columns as wide as the page", 100, 0, 0, 0, 5, wide(TKivPaginator::FooterColumnsTooLong)},
        {"title and footer columns together", 100, 0, 0, 3, 2,
         wide(TKivPaginator::TitleFooterColumnsTooLong)},
        {"an area below one pixel", 0, 0, 0, 0, 0, LoadResString(SPrintableAreaSmall)},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPaginationInput in;
        in.ColumnRights = edges(repeat(5, 20));
        in.RowBottoms = edges(repeat(5, 20));
        in.AreaWidth = c.Area;
        in.AreaHeight = c.Area;
        in.TitleRows = c.TitleRows;
        in.FooterRows = c.FooterRows;
        in.TitleColumns = c.TitleColumns;
        in.FooterColumns = c.FooterColumns;
        try {
            TKivPaginator::Paginate(in);
            // Reaching this line means Paginate returned normally, which every case counts as a
            // failure.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    EXPECT_EQ(LoadResString(SPrintableAreaSmall), u"可打印区域太小");
    EXPECT_EQ(wide(TKivPaginator::TitleRowsTooHigh),
              u"The total row height specified by the \"TitleRows\" property is too High");
}

TEST(KivPaginator, TerminatedStopsTheWalkWithNoPages) {
    TPaginationInput in;
    in.ColumnRights = edges(repeat(5, 20));
    in.RowBottoms = edges(repeat(50, 20));
    in.AreaWidth = 100;
    in.AreaHeight = 100;
    int asked = 0;
    // Terminated returns true from its eighth call. The walk stops there with HorzPageCount 0 and
    // no pages, and asked equal to 8 shows it is not asked again.
    in.Terminated = [&] { return ++asked > 7; };
    const TPaginationResult r = TKivPaginator::Paginate(in);
    EXPECT_TRUE(r.Terminated);
    EXPECT_EQ(r.HorzPageCount, 0);
    EXPECT_TRUE(r.Pages.empty());
    EXPECT_EQ(asked, 8);
}

}  // namespace
}  // namespace kiv
