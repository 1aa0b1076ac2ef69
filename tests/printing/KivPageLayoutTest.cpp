// What goes where on a sheet, as data: centring, bands, strips and their
// repeated parts, and the fill rows.
#include <gtest/gtest.h>

#include <functional>

#include "printing/KivPageLayout.h"

namespace kiv {
namespace {

// One page of 200 x 100 on a 1000 x 1000 target, nothing else.
TPageLayoutInput onePage() {
    // Pages pairs a page number with the source rectangle it prints, and BandPages gives the
    // rectangle the bands take their width from, here the same 200 x 100.
    TPageLayoutInput in;
    in.Target = TRect{0, 0, 1000, 1000};
    in.Pages = {{0, TRect{0, 0, 200, 100}}};
    in.BandPages = {TRect{0, 0, 200, 100}};
    return in;
}

// One placement case: Set changes the one-page input, and the three numbers are the expected Top,
// the cell area's Left and the strip's Top.
struct PlaceCase {
    const char* Name;
    std::function<void(TPageLayoutInput&)> Set;
    int Top;   // after vertical centring
    int Left;  // the cell area's left after horizontal centring
    int StripTop;
};

TEST(KivPageLayout, CentringAndTheBandsAboveTheCells) {
    // Worked numbers: one 100-high page centred in 1000 sits at (1000 - 100) / 2 = 450, and one
    // 200-wide page at (1000 - 200) / 2 = 400. Bands above add 30 + 20 + 18 = 68 to the strip's
    // top. A 30 title and a 20 page footer make the block 150 high, so Top is 425 and the strip
    // starts 30 lower at 455.
    const PlaceCase cases[] = {
        {"nothing set: the target's corner", [](TPageLayoutInput&) {}, 0, 0, 0},
        {"vertical centring of one row of pages", [](TPageLayoutInput& in) { in.VertAutoCenter = true; }, 450,
         0, 450},
        {"no vertical centring with two rows of pages",
         [](TPageLayoutInput& in) {
             in.VertAutoCenter = true;
             in.VertPageCount = 2;
         },
         0, 0, 0},
        {"horizontal centring of one column page", [](TPageLayoutInput& in) { in.HorzAutoCenter = true; }, 0,
         400, 0},
        {"no horizontal centring with two column pages",
         [](TPageLayoutInput& in) {
             in.HorzAutoCenter = true;
             in.HorzPageCount = 2;
         },
         0, 0, 0},
        {"title, header and column titles push the cells down",
         [](TPageLayoutInput& in) {
             in.Title = 30;
             in.Header = 20;
             in.ColumnTitles = 18;
         },
         0, 0, 68},
        {"centring counts the bands",
         [](TPageLayoutInput& in) {
             in.VertAutoCenter = true;
             in.Title = 30;
             in.PageFooter = 20;
         },
         425, 0, 455},
        {"the target's own corner",
         [](TPageLayoutInput& in) {
             in.Target = TRect{50, 60, 1050, 1060};
         },
         60, 50, 60},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPageLayoutInput in = onePage();
        c.Set(in);
        const TPageLayout out = LayoutPage(in);
        EXPECT_EQ(out.Top, c.Top);
        EXPECT_EQ(out.Left, c.Left);
        ASSERT_EQ(out.Strips.size(), 1u);
        EXPECT_EQ(out.Strips[0].Strip.Top, c.StripTop);
        EXPECT_EQ(out.Strips[0].Body.Area.Left, c.Left);
        // Placement moves only the area: the body's source stays the page's own rectangle in every
        // case.
        EXPECT_EQ(out.Strips[0].Body.Source, (TRect{0, 0, 200, 100}));
    }
}

TEST(KivPageLayout, BandsSpanTheFirstSheetAndSitWhereTheyBelong) {
    // With horizontal centring every band shares the page's 400..600 span. Title, header and strip
    // stack down from 0, and the footer band starts 10 below the cells' bottom of 150. The summary
    // ends at 980, just above the 20 kept for the page footer, whose band ends at the target's
    // bottom.
    TPageLayoutInput in = onePage();
    in.Title = 30;
    in.Header = 20;
    in.Footer = 15;
    in.Summary = 12;
    in.PageFooter = 20;
    in.HorzAutoCenter = true;
    const TPageLayout out = LayoutPage(in);
    EXPECT_EQ(out.TitleBand, (TRect{400, 0, 600, 30}));
    EXPECT_EQ(out.HeaderBand, (TRect{400, 30, 600, 50}));
    EXPECT_EQ(out.Strips[0].Strip, (TRect{400, 50, 600, 150}));
    EXPECT_EQ(out.FooterBand, (TRect{400, 160, 600, 175}));  // 10 below the cells
    EXPECT_EQ(out.SummaryBand, (TRect{400, 968, 600, 980}));
    EXPECT_EQ(out.PageFooterBand, (TRect{400, 981, 600, 1000}));
}

// TargetHeight becomes the target's bottom, and Rows is the expected fill-row count for an
// 18-pixel default row height.
struct FillCase {
    const char* Name;
    int TargetHeight;
    bool LastSheet;
    bool AutoFill;
    int Rows;
};

TEST(KivPageLayout, FillRowsAreTheFreeRoomDivTheRowHeight) {
    // Free room is the target's height less the 100-pixel page: 900 / 18 = 50, 909 / 18 rounds
    // down to 50, and 10 is less than one row, so it gives 0.
    const FillCase cases[] = {
        {"900 free pixels hold 50 rows of 18", 1000, true, true, 50},
        {"909 free pixels still hold 50", 1009, true, true, 50},
        {"less than one row of room gets none", 110, true, true, 0},
        {"only the last sheet is filled", 1000, false, true, 0},
        {"nothing without the setting", 1000, true, false, 0},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPageLayoutInput in = onePage();
        in.Target.Bottom = c.TargetHeight;
        in.LastSheet = c.LastSheet;
        in.AutoFill = c.AutoFill;
        in.DefaultRowHeight = 18;
        const TPageLayout out = LayoutPage(in);
        EXPECT_EQ(out.FillRows, c.Rows);
        EXPECT_EQ(out.FillHeight, c.Rows * 18);
        const TLayoutStrip& s = out.Strips[0];
        // A strip has a fill part only when at least one row fits.
        EXPECT_EQ(s.Fill.Present(), c.Rows > 0);
        if (c.Rows > 0) {
            // The fill area starts at the cells' bottom of 100, while its source starts at 0 with
            // the same height.
            EXPECT_EQ(s.Fill.Area, (TRect{0, 100, 200, 100 + c.Rows * 18}));
            EXPECT_EQ(s.Fill.Source, (TRect{0, 0, 200, c.Rows * 18}));
        }
    }
}

TEST(KivPageLayout, RepeatedPartsOfAPageBeyondTheFirstRowAndColumn) {
    // Two column pages; page 3 is on the second row of pages, second column
    // page (3 mod 2).  Title rows 20 high, title columns 50 wide, footer rows
    // 40 high, footer columns 30 wide.
    TPageLayoutInput in;
    // Page 3's source is 180 x 250. The strip wraps it with 50-wide title columns on the left,
    // 30-wide footer columns on the right, 20-high title rows above and 40-high footer rows below.
    in.Target = TRect{0, 0, 1000, 1000};
    in.HorzPageCount = 2;
    in.VertPageCount = 2;
    in.TitleRowRects = {TRect{0, 0, 200, 20}, TRect{200, 0, 380, 20}};
    in.FooterRowRects = {TRect{0, 500, 200, 540}, TRect{200, 500, 380, 540}};
    in.TitleColumnRects = {TRect{0, 0, 50, 250}, TRect{0, 250, 50, 500}};
    in.FooterColumnRects = {TRect{380, 0, 410, 250}, TRect{380, 250, 410, 500}};
    in.Pages = {{3, TRect{200, 250, 380, 500}}};
    in.BandPages = {TRect{0, 0, 200, 250}};
    const TPageLayout out = LayoutPage(in);
    ASSERT_EQ(out.Strips.size(), 1u);
    const TLayoutStrip& s = out.Strips[0];
    // Strip: 50 + 180 + 30 wide, 20 + 250 + 40 high.
    EXPECT_EQ(s.Strip, (TRect{0, 0, 260, 310}));
    EXPECT_EQ(s.Body.Area, (TRect{50, 20, 230, 270}));
    EXPECT_EQ(s.Corner.Area, (TRect{0, 0, 50, 20}));
    EXPECT_EQ(s.Corner.Source, (TRect{0, 0, 50, 20}));
    // Title rows come from this column page's entry (index 1), and title columns from this row of
    // pages' entry (index 1).
    EXPECT_EQ(s.TitleRows.Area, (TRect{50, 0, 230, 20}));
    EXPECT_EQ(s.TitleRows.Source, (TRect{200, 0, 380, 20}));
    EXPECT_EQ(s.TitleColumns.Area, (TRect{0, 20, 50, 270}));
    EXPECT_EQ(s.TitleColumns.Source, (TRect{0, 250, 50, 500}));
    EXPECT_EQ(s.FooterRows.Area, (TRect{50, 270, 230, 310}));
    EXPECT_EQ(s.FooterRows.Source, (TRect{200, 500, 380, 540}));
    // Corner pieces cross two repeats: the footer-rows corner takes the title columns' x range
    // with the footer rows' y range, and the footer-columns top takes the footer columns' x range
    // with the title rows' y range.
    EXPECT_EQ(s.FooterRowsCorner.Area, (TRect{0, 270, 50, 310}));
    EXPECT_EQ(s.FooterRowsCorner.Source, (TRect{0, 500, 50, 540}));
    EXPECT_EQ(s.FooterColumns.Area, (TRect{230, 20, 260, 270}));
    EXPECT_EQ(s.FooterColumns.Source, (TRect{380, 250, 410, 500}));
    EXPECT_EQ(s.FooterColumnsTop.Source, (TRect{380, 0, 410, 20}));
    EXPECT_EQ(s.FooterColumnsBottom.Area, (TRect{230, 270, 260, 310}));

    // Page 2 is on the second row of pages but the first column page: title
    // rows, no title columns and no corner.
    in.Pages = {{2, TRect{0, 250, 200, 500}}};
    // Page 2 uses title-row entry 0, and with no title columns its body starts at the strip's left
    // edge.
    const TLayoutStrip first = LayoutPage(in).Strips[0];
    EXPECT_FALSE(first.Corner.Present());
    EXPECT_FALSE(first.TitleColumns.Present());
    EXPECT_EQ(first.TitleRows.Source, (TRect{0, 0, 200, 20}));
    EXPECT_EQ(first.Body.Area, (TRect{0, 20, 200, 270}));
}

TEST(KivPageLayout, PageColumnsSitSideBySideAFixedGapApartAndScale) {
    // At scale 2.5 the 200 x 100 page becomes 500 x 250 and the 200 x 50 page becomes 500 x 125.
    // The second page column starts at 500 + 118 = 618, and both start at top 0.
    TPageLayoutInput in;
    in.Target = TRect{0, 0, 4000, 4000};
    in.ScaleX = 2.5;
    in.ScaleY = 2.5;
    in.Gap = 118;
    in.PageColumns = 2;
    in.HorzPageCount = 1;
    in.VertPageCount = 2;
    in.Pages = {{0, TRect{0, 0, 200, 100}}, {1, TRect{0, 100, 200, 150}}};
    in.BandPages = {TRect{0, 0, 200, 100}, TRect{0, 100, 200, 150}};
    const TPageLayout out = LayoutPage(in);
    ASSERT_EQ(out.Strips.size(), 2u);
    EXPECT_EQ(out.Strips[0].Body.Area, (TRect{0, 0, 500, 250}));
    EXPECT_EQ(out.Strips[1].Body.Area, (TRect{618, 0, 1118, 125}));
}

}  // namespace
}  // namespace kiv
