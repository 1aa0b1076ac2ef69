// Drawing a sheet and its regions of cells: page macros, band texts and
// their events, sheets outside the report, column 0 at the page area's left
// edge for every grid type, the merged-cell rule, and the grid and clip put
// back after an exception.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "model/CellInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Regions.h"
#include "platform/print/Printers.h"
#include "printing/KivPrint.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Fixture: a top-level grid of 4 columns and 5 rows, an empty printer list restored in TearDown,
// and a white 700x1000 bitmap whose canvas the tests draw on and read back.
class KivPrintDrawTest : public test::GridTest<> {
protected:
    KivPrintDrawTest() : test::GridTest<>(test::GridHost::TopLevel) {}
    void SetUp() override {
        test::GridTest<>::SetUp();
        Printer()->SetPrinterList({});
        print = std::make_unique<TKivPrint>(nullptr);
        grid->SetCols(4);
        grid->SetRows(5);
        print->SetKivGrid(grid.get());
        // Without horizontal centring, the tests can read pixels at fixed offsets from the left of
        // the area they draw into.
        print->SetHorzAutoCenter(false);
        bitmap.SetWidth(700);
        bitmap.SetHeight(1000);
        white();
    }
    void TearDown() override {
        print.reset();
        Printer()->ResetPrinterList();
        test::GridTest<>::TearDown();
    }
    // Repaints the whole bitmap white between draws, so pixels left by an earlier draw cannot
    // satisfy a later check.
    void white() {
        bitmap.Canvas()->GetBrush()->SetColor(clWhite);
        bitmap.Canvas()->FillRect(TRect{0, 0, 700, 1000});
    }
    // Every row on a page of its own.
    void rowPerPage() {
        // Breaking after every row and re-running Init gives five rows on five pages.
        grid->OnGetPageBreak = [](TObject*, int, bool& ToBreak) { ToBreak = true; };
        print->Init();
    }
    TColor pixel(int X, int Y) { return bitmap.Canvas()->GetPixel(X, Y); }
    // Scans the half-open rectangle, Right and Bottom excluded, and stops at the first pixel of
    // another colour.
    bool anyPixelNot(const TRect& R, TColor Color) {
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                if (pixel(x, y) != Color) return true;
        return false;
    }

    std::unique_ptr<TKivPrint> print;
    TBitmap bitmap;
};

TEST_F(KivPrintDrawTest, PageMacrosAreReplacedCaseSensitively) {
    rowPerPage();
    ASSERT_EQ(print->GetPageCount(), 5);
    struct Case {
        const char* Name;
        WideString Text;
        int Page, OwnerPage, OwnerPages;
        WideString Expected;
    };
    const Case cases[] = {
        {"page of total", u"Page [PAGE#] of [TOTALPAGES]", 2, 2, 5, u"Page 2 of 5"},
        {"lower case is not a macro", u"[page#] [TotalPages]", 2, 2, 5, u"[page#] [TotalPages]"},
        {"owner macros count within the record", u"[OWNERPAGE#]/[OWNERTOTALPAGES] ([PAGE#])", 4, 1, 2,
         u"1/2 (4)"},
        {"every occurrence", u"[PAGE#][PAGE#]", 12, 1, 1, u"1212"},
        {"an empty text stays empty", u"", 1, 1, 1, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Pre-filled so the empty-text case shows the result is overwritten, not appended to.
        WideString result = u"stale";
        print->ReplaceText(c.Text, c.Page, result, c.OwnerPage, c.OwnerPages);
        EXPECT_EQ(result, c.Expected);
    }
}

TEST_F(KivPrintDrawTest, ASheetOutsideTheReportDrawsNothingAndFiresNoEvent) {
    rowPerPage();
    int events = 0;
    print->OnBeforePrintPage = [&](TObject*, int, int) { ++events; };
    print->OnAfterPrintPage = [&](TObject*, int, int) { ++events; };
    // Sheets 0, -1 and 6 lie outside pages 1 to 5. Only the top-left corner is checked for
    // drawing.
    for (int sheet : {0, -1, 6}) {
        print->DrawPage(sheet, bitmap.Canvas(), TRect{0, 0, 700, 1000});
        EXPECT_EQ(events, 0);
        EXPECT_FALSE(anyPixelNot(TRect{0, 0, 300, 200}, clWhite));
    }
    print->DrawPage(5, bitmap.Canvas(), TRect{0, 0, 700, 1000});
    // Sheet 5 is inside the report and raises both the before and after events.
    EXPECT_EQ(events, 2);
}

TEST_F(KivPrintDrawTest, BandTextsGoThroughTheEventsAndHandledSuppressesOnlyThatText) {
    rowPerPage();
    TFooterParams& footer = print->GetPageFooter();
    footer.SetColor(clRed);
    footer.SetLeftText(u"[PAGE#] left");
    footer.SetRightText(u"RIGHT [TOTALPAGES]");
    print->GetReportTitle().SetText(u"Title");
    std::vector<WideString> offered;
    std::vector<int> titleSheets;
    int currentSheet = 0;
    // Records the sheet being drawn, so the title event can tell which sheet it was offered on.
    print->OnBeforePrintPage = [&](TObject*, int Sheet, int) { currentSheet = Sheet; };
    print->OnPrintText = [&](TObject*, int, WideString& Text) { Text.append(u"!"); };
    TRect band{};
    print->OnDrawTextBand = [&](TObject*, TBandType Type, TCanvas*, const WideString& Text, const TRect& R,
                                bool& Handled) {
        if (Type == btReportTitle) titleSheets.push_back(currentSheet);
        if (Type == btPageFooterLeft || Type == btPageFooterRight) {
            offered.push_back(Text);
            band = R;
            // Handled is set only for the left footer text, so only that text is suppressed.
            Handled = Type == btPageFooterLeft;
        }
    };
    for (int sheet = 1; sheet <= 2; ++sheet) {
        white();
        print->DrawPage(sheet, bitmap.Canvas(), TRect{0, 0, 700, 1000});
    }
    // Each footer text reaches the band event with its macros replaced and OnPrintText's "!"
    // added. The report title comes on sheet 1 only.
    EXPECT_EQ(offered, (std::vector<WideString>{u"1 left!", u"RIGHT 5!", u"2 left!", u"RIGHT 5!"}));
    EXPECT_EQ(titleSheets, (std::vector<int>{1}));
    // The band was filled before the events; only the right text was drawn.
    ASSERT_GT(band.Bottom, band.Top);
    // The left half holds only the suppressed text and stays pure red. The right half holds the
    // drawn text, so some pixels differ.
    const int middle = (band.Left + band.Right) / 2;
    EXPECT_EQ(pixel(band.Left + 1, band.Top + 1), clRed);
    EXPECT_FALSE(anyPixelNot(TRect{band.Left, band.Top, middle, band.Bottom}, clRed));
    EXPECT_TRUE(anyPixelNot(TRect{middle, band.Top, band.Right, band.Bottom}, clRed));

    // Without colour the band is not filled.
    print->SetColorPrinter(false);
    white();
    print->DrawPage(1, bitmap.Canvas(), TRect{0, 0, 700, 1000});
    EXPECT_EQ(pixel(band.Left + 1, band.Top + 1), clWhite);
}

TEST_F(KivPrintDrawTest, ColumnZeroStartsAtThePageAreasLeftEdgeForEveryGridType) {
    for (TGridType type : {gtExcel, gtInvoice, gtGrid}) {
        SCOPED_TRACE(static_cast<int>(type));
        grid->SetGridType(type);
        // Margins of 30 are set, yet column 0 must still start at the area's corner, so the
        // margins are not added when a region is copied.
        grid->SetLeftMargin(30);
        grid->SetTopMargin(30);
        for (int r = 0; r < grid->GetRows(); ++r) grid->Cells(r, 0)->SetBackColor(clRed);
        white();
        const TRect cell = grid->GetCellPrintRect(0, 0);
        const TRect page{0, 0, grid->GetInnerPrintWidth(), grid->GetInnerPrintHeight()};
        // The region is drawn at an offset of (40, 50), so pixels just left of and above the area
        // must stay white.
        const TRect area{40, 50, 40 + page.Right, 50 + page.Bottom};
        print->CopyRect(bitmap.Canvas(), area, true, 0, page);
        EXPECT_EQ(pixel(area.Left + 3, area.Top + 3), clRed);
        // The cell's far corner is red, and just past its right edge another colour begins.
        EXPECT_EQ(pixel(area.Left + cell.Right - 3, area.Top + cell.Bottom - 3), clRed);
        EXPECT_NE(pixel(area.Left + cell.Right + 3, area.Top + 3), clRed);
        EXPECT_EQ(pixel(area.Left - 3, area.Top + 3), clWhite);
        EXPECT_EQ(pixel(area.Left + 3, area.Top - 3), clWhite);
    }
}

TEST_F(KivPrintDrawTest, OnPrintCellGetsTheRegionOnceWithColumnsAsLeftAndRight) {
    std::vector<TRect> ranges;
    print->OnPrintCell = [&](TObject*, const TRect& Area) { ranges.push_back(Area); };
    const TRect c = grid->GetCellPrintRect(1, 2);
    // The region starts at cell (1,2)'s top-left and reaches 5 pixels into row 2, across the whole
    // inner width.
    const TRect page{c.Left, c.Top, grid->GetInnerPrintWidth(), c.Bottom + 5};
    print->CopyRect(bitmap.Canvas(), TRect{0, 0, page.Right - page.Left, page.Bottom - page.Top}, true, 0,
                    page);
    ASSERT_EQ(ranges.size(), 1u);
    // Left and Right hold the first and last columns, Top and Bottom the first and last rows:
    // columns 2 to 3, rows 1 to 2.
    EXPECT_EQ(ranges[0], (TRect{2, 1, 3, 2}));
    // The range and the page rect are still readable after the copy returns.
    EXPECT_EQ(print->GetPrintCellRange(), ranges[0]);
    EXPECT_EQ(print->GetCurrentPageRect(), page);
}

TEST_F(KivPrintDrawTest, AMergedAreaStartingLeftOfTheRegionIsDrawnFromItsFirstVisibleCell) {
    TCellInfo* master = grid->Cells(1, 0);
    master->SetBackColor(clLime);
    // The master at (1,0) spans columns 0 to 2, so the region, which starts at column 1, begins
    // inside the merged area.
    master->SetCols(3);
    const TRect c1 = grid->GetCellPrintRect(1, 1);
    const TRect page{c1.Left, 0, grid->GetInnerPrintWidth(), grid->GetInnerPrintHeight()};
    print->CopyRect(bitmap.Canvas(), TRect{0, 0, page.Right - page.Left, page.Bottom}, true, 0, page);
    // Columns 1 and 2 of row 1 show the master's colour.
    EXPECT_EQ(pixel(3, c1.Top + 3), clLime);
    // The x offset is one column width plus 3, which falls inside column 2 in the destination.
    EXPECT_EQ(pixel(c1.Right - c1.Left + 3, c1.Top + 3), clLime);
    EXPECT_NE(pixel(3, c1.Bottom + 3), clLime);
}

TEST_F(KivPrintDrawTest, AnExceptionLeavesTheGridAndTheClipAsTheyWere) {
    TCanvas* canvas = bitmap.Canvas();
    // The clip is narrowed first, so putting it back means restoring this rectangle, not the full
    // bitmap.
    IntersectClipRect(canvas, 5, 5, 600, 900);
    const TRect clip = canvas->GetClipRect();
    // From a region of the bound grid.
    print->OnPrintCell = [](TObject*, const TRect&) { throw std::runtime_error("cell"); };
    EXPECT_THROW(print->CopyRect(canvas, TRect{10, 10, 200, 200}, true, 0, TRect{0, 0, 100, 100}),
                 std::runtime_error);
    EXPECT_EQ(canvas->GetClipRect(), clip);
    // From the fill rows, drawn while a hidden grid stands in for the bound one.
    print->SetAutoFillPageFooter(true);
    TCustomKivGrid* bound = grid.get();
    bool sawFill = false;
    // Cells of the bound grid pass. The handler throws only while another grid is bound, which is
    // while the fill rows are drawn.
    print->OnPrintCell = [&](TObject*, const TRect&) {
        if (print->GetKivGrid() != bound) {
            sawFill = true;
            throw std::runtime_error("fill");
        }
    };
    EXPECT_THROW(print->DrawPage(1, canvas, TRect{0, 0, 700, 1000}), std::runtime_error);
    EXPECT_TRUE(sawFill);
    EXPECT_EQ(print->GetKivGrid(), bound);
    EXPECT_EQ(canvas->GetClipRect(), clip);
}

}  // namespace
}  // namespace kiv
