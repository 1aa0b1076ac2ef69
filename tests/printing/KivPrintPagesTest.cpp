// Pagination inside the print component: the printable area, the grid fed to
// the walks, records and the page map, the cell range of a region, band
// heights and the grid's page-break lines.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "printing/KivPaginator.h"
#include "printing/KivPrint.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class KivPrintPagesTest : public test::GridTest<> {
protected:
    KivPrintPagesTest() : test::GridTest<>(test::GridHost::TopLevel) {}
    void SetUp() override {
        test::GridTest<>::SetUp();
        Printer()->SetPrinterList({});
        print = std::make_unique<TKivPrint>(nullptr);
        grid->SetCols(5);
        grid->SetRows(10);
        print->SetKivGrid(grid.get());
    }
    void TearDown() override {
        print.reset();
        Printer()->ResetPrinterList();
        test::GridTest<>::TearDown();
    }
    std::unique_ptr<TKivPrint> print;
};

TEST_F(KivPrintPagesTest, AreaWithoutAPrinterIsThePaperLessFifteenMillimetreMargins) {
    EXPECT_EQ(XmmToPrinterPixel(30), 113);
    ASSERT_NE(grid->GetGridType(), gtGrid);
    EXPECT_EQ(print->GetPrintArea(), (TRect{0, 0, 680, 1009}));
    // Two page columns share the width less one 5 mm gap.
    print->SetPageColumns(2);
    EXPECT_EQ(print->GetPrintArea().Right, static_cast<int>((793 - 113 - XmmToPrinterPixel(5)) / 2));
    // A grid of type gtGrid gives the room of its column titles.
    print->SetPageColumns(1);
    grid->SetGridType(gtGrid);
    EXPECT_EQ(print->GetPrintArea().Bottom, 1009 - grid->GetPrintTitleHeight());
}

TEST_F(KivPrintPagesTest, PagesFollowTheGridsPrintRectangles) {
    // 5 columns of the default width and 10 rows: one page as large as the grid.
    ASSERT_EQ(print->GetPageCount(), 1);
    ASSERT_EQ(print->GetPageList().size(), 1u);
    EXPECT_EQ(print->GetPageList()[0],
              (TRect{0, 0, grid->GetInnerPrintWidth(), grid->GetInnerPrintHeight()}));
    // Rows forced onto new pages by the grid's event.
    grid->OnGetPageBreak = [](TObject*, int Row, bool& ToBreak) { ToBreak = Row == 4; };
    print->Init();
    EXPECT_EQ(print->GetPageCount(), 2);
    EXPECT_EQ(print->GetPageList()[1].Top, grid->GetCellPrintRect(4, 0).Top);
    EXPECT_EQ(print->GetVertPageCount(), 2);
    EXPECT_EQ(print->GetHorzPageCount(), 1);
}

TEST_F(KivPrintPagesTest, RepeatsThatDoNotFitAndATooSmallAreaRaiseTheirMessages) {
    struct Case {
        const char* Name;
        std::function<void(TKivPrint&)> Set;
        WideString Message;
    };
    auto wide = [](const char* Text) {
        return WideString(Text, Text + std::char_traits<char>::length(Text));
    };
    const Case cases[] = {
        {"margins that leave no room",
         [](TKivPrint& p) {
             p.GetPageMargins().SetTop(200);
             p.GetPageMargins().SetBottom(200);
         },
         u"可打印区域太小"},
        {"title rows as high as a page",
         [this](TKivPrint& p) {
             grid->SetRows(100);
             p.SetTitleRows(100);
         },
         wide(TKivPaginator::TitleRowsTooHigh)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivPrint p(nullptr);
        p.SetKivGrid(grid.get());
        c.Set(p);
        // Asked again, the pagination fails again rather than answering an
        // empty report.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                p.GetPageCount();
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), c.Message);
            }
            EXPECT_TRUE(p.GetPageList().empty());
            EXPECT_TRUE(p.GetNeedPaginate());
        }
    }
}

TEST_F(KivPrintPagesTest, RecordsNumberTheSheetsOfTheWholeReport) {
    // Record 0 is three pages long, record 1 two.
    std::vector<int> loaded;
    print->OnGetRecordCount = [](TObject*, int& Count) { Count = 2; };
    print->OnPrintRecord = [&](TObject*, int Record) {
        loaded.push_back(Record);
        grid->SetRows(Record == 0 ? 3 : 2);
        for (int r = 0; r < grid->GetRows(); ++r) grid->SetRowHeight(r, 900);
    };
    EXPECT_EQ(print->GetPageCount(), 5);
    EXPECT_EQ(print->GetTotalPages(), 5);
    EXPECT_EQ(loaded, (std::vector<int>{0, 1}));
    EXPECT_EQ(print->GetCurrentRecord(), -1);
    const TPageMapEntry* fourth = print->GetPageMapEntry(4);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->Record, 1);
    EXPECT_EQ(fourth->Sheet, 1);
    EXPECT_EQ(fourth->Sheets, 2);
    EXPECT_EQ(print->GetPageMapEntry(6), nullptr);

    // InitRecord loads record 0 again for sheet 2, and only once.
    int sheet = 2, count = 5;
    print->InitRecord(sheet, count);
    EXPECT_EQ(sheet, 2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(print->GetCurrentRecord(), 0);
    EXPECT_EQ(print->GetPageList().size(), 3u);
    sheet = 3;
    print->InitRecord(sheet, count);
    EXPECT_EQ(loaded, (std::vector<int>{0, 1, 0}));
    sheet = 5;
    print->InitRecord(sheet, count);
    EXPECT_EQ(sheet, 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(loaded.back(), 1);
}

TEST_F(KivPrintPagesTest, TheSheetMapHasNoCapOfThirtyThousand) {
    grid->SetRows(31000);
    grid->OnGetPageBreak = [](TObject*, int, bool& ToBreak) { ToBreak = true; };
    EXPECT_EQ(print->GetPageCount(), 31000);
    ASSERT_NE(print->GetPageMapEntry(31000), nullptr);
    EXPECT_EQ(print->GetPageMapEntry(31000)->Sheet, 31000);
}

TEST_F(KivPrintPagesTest, TerminatedAnswersNoPagesAndLeavesThePaginationStale) {
    grid->OnGetPageBreak = [this](TObject*, int Row, bool&) {
        if (Row == 5) print->Terminated = true;
    };
    std::vector<TRect> pages;
    EXPECT_EQ(print->GetKivGridPages(pages, print->GetPrintArea()), 0);
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(print->GetNeedPaginate());
}

TEST_F(KivPrintPagesTest, RegionCellRangeIsFoundOnThePrintRectangles) {
    // Scrolling and the sheet's margins are not part of print rectangles.
    grid->SetLeftMargin(40);
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        print->SetPrintZoom(zoom);
        const TRect c1 = grid->GetCellPrintRect(1, 1);
        const TRect c3 = grid->GetCellPrintRect(3, 2);
        // From the top-left of cell (1, 1) to inside cell (3, 2).
        const TRect range =
            print->CalPrintViewRegion(c3.Left + 1 - c1.Left, c3.Top + 1 - c1.Top, c1.Left, c1.Top);
        EXPECT_EQ(range, (TRect{1, 1, 3, 2}));  // rows as Left/Right, columns as Top/Bottom
    }
    print->SetPrintZoom(100);
    // An edge that ends exactly on a boundary stays in the cell before it;
    // a region past the grid ends at its last row and column.
    const TRect c2 = grid->GetCellPrintRect(2, 2);
    EXPECT_EQ(print->CalPrintViewRegion(c2.Right, c2.Bottom, 0, 0), (TRect{0, 0, 2, 2}));
    EXPECT_EQ(print->CalPrintViewRegion(100000, 100000, c2.Right, c2.Bottom), (TRect{3, 3, 9, 4}));
    // A hidden row at the region's top is passed over.
    grid->SetRowHeight(0, 0);
    EXPECT_EQ(print->CalPrintViewRegion(10, 10, 0, 0).Left, 1);
}

TEST_F(KivPrintPagesTest, BandHeightsAreTextHeightsWithTheirPadding) {
    // Measured independently: the line height in the band font at its
    // screen height, plus 2 per line.
    auto lineHeight = [](const TFont& Font, const WideString& Text) {
        TBitmap b;
        b.SetWidth(1);
        b.SetHeight(1);
        b.Canvas()->GetFont()->Assign(Font);
        b.Canvas()->GetFont()->SetHeight(-static_cast<int>(RoundHalfAway(Font.GetSize() * 96.0 / 72.0)));
        return b.Canvas()->TextHeight(Text) + 2;
    };
    EXPECT_EQ(print->GetTitleHeight(), 0);
    EXPECT_EQ(print->GetPageHeaderHeight(), 0);
    TTitleParams& title = print->GetReportTitle();
    title.SetText(u"销售报表 Sales");
    title.GetFont().SetSize(16);
    EXPECT_EQ(print->GetTitleHeight(), lineHeight(title.GetFont(), u"销售报表 Sales") + 10);
    title.SetText(u"one\r\ntwo");
    EXPECT_EQ(print->GetTitleHeight(),
              lineHeight(title.GetFont(), u"one") + lineHeight(title.GetFont(), u"two") + 10);

    TPageHeaderParams& header = print->GetPageHeader();
    header.SetRightText(u"right");
    const int detail = lineHeight(header.GetDetailFont(), u"right");
    EXPECT_EQ(print->GetPageHeaderHeight(), detail + 10);
    header.SetText(u"Header");
    EXPECT_EQ(print->GetPageHeaderHeight(), detail + 10 + lineHeight(header.GetFont(), u"Header") + 10);

    print->GetFooter().SetMiddleText(u"合计");
    print->GetSummary().SetMiddleText(u"合计");
    print->GetPageFooter().SetMiddleText(u"合计");
    const int footerLine = lineHeight(print->GetFooter().GetFont(), u"合计");
    EXPECT_EQ(print->GetFooterHeight(), footerLine + 20);
    EXPECT_EQ(print->GetSummayHeight(), footerLine + 10);
    EXPECT_EQ(print->GetPageFooterHeight(), footerLine + 10);
    // The area gives the bands' room.
    EXPECT_EQ(print->GetPrintArea().Bottom, 1009 - print->GetTitleHeight() - print->GetPageHeaderHeight() -
                                                print->GetFooterHeight() - print->GetSummayHeight() -
                                                print->GetPageFooterHeight());
}

TEST_F(KivPrintPagesTest, LineScaleIsUnchangedOutsidePrinting) {
    print->SetDirectToPrinter(true);
    EXPECT_EQ(print->Line_Scale(6), 6);
    EXPECT_EQ(print->Line_Scale(4), 4);
}

TEST_F(KivPrintPagesTest, PageBreakLinesFollowTheRealPages) {
    grid->SetRows(200);
    grid->SetShowPagesLine(true);
    std::vector<TRect> pages;
    print->GetKivGridPages(pages, print->GetPrintArea());
    ASSERT_GT(pages.size(), 1u);
    TObjList list;
    print->GetPagesRect(&list);
    ASSERT_EQ(list.GetCount(), static_cast<int>(pages.size()));
    for (int i = 0; i < list.GetCount(); ++i) {
        EXPECT_EQ(*static_cast<TRect*>(list.Get(i)), pages[static_cast<size_t>(i)]);
        delete static_cast<TRect*>(list.Get(i));
    }
    EXPECT_EQ(grid->GetPagesList()->GetCount(), static_cast<int>(pages.size()));
}

}  // namespace
}  // namespace kiv
