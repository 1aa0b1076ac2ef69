// The print job: page selection by range, parity, copies and collation;
// margins against the printer's offsets; job titles; failures before and
// while pages print; the asynchronous job; and the progress form that runs
// the job in its modal loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Window.h"
#include "printing/KivPaginator.h"
#include "printing/KivPrint.h"
#include "printing/PrnProgressForm.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class KivPrintJobTest : public test::GridTest<> {
protected:
    KivPrintJobTest() : test::GridTest<>(test::GridHost::TopLevel) {}
    // The printer list is replaced before the component is constructed, so the new component
    // starts out with that printer as its current one.
    void SetUp() override {
        test::GridTest<>::SetUp();
        usePrinter(0, 0);
        print = std::make_unique<TKivPrint>(nullptr);
        grid->SetCols(3);
        pages(3);
        print->SetKivGrid(grid.get());
        print->SetShowProgress(false);
        // Every test that keeps this handler compares `printed` with the page numbers in the order
        // the job announced them. A test that installs its own OnBeforePrintPage must push to
        // `printed` itself if it still checks it.
        print->OnBeforePrintPage = [this](TObject*, int Page, int) { printed.push_back(Page); };
    }
    // The component is freed first, while its grid and the test printer still exist. The printer
    // list is then restored, because usePrinter replaced it.
    void TearDown() override {
        print.reset();
        Printer()->ResetPrinterList();
        test::GridTest<>::TearDown();
    }
    // A printer of images at screen resolution, with physical offsets.
    void usePrinter(int OffsetX, int OffsetY) {
        // At 96 dots per inch, printer pixels equal screen pixels. OffsetX and OffsetY are the
        // printer's unprintable edge, which margins are compared against.
        Printer()->SetPrinterList({TPrinterInfo{u"Test", TPrinterKind::pkImages, 96, OffsetX, OffsetY}});
    }
    // Count rows, each on a page of its own.
    void pages(int Count) {
        grid->SetRows(Count);
        // Breaking before every row puts each row on a sheet of its own, so Count rows give Count
        // pages; SetUp's call gives three.
        grid->OnGetPageBreak = [](TObject*, int, bool& ToBreak) { ToBreak = true; };
    }
    std::unique_ptr<TKivPrint> print;
    std::vector<int> printed;
};

// One row of the selection table: the report length, the job settings to apply, and the page
// numbers expected from OnBeforePrintPage, in order.
struct SelectionCase {
    const char* Name;
    int Pages;
    int Copies;
    bool Collate;
    WideString Range;
    TPrintPages Parity;
    std::vector<int> Printed;
};

TEST_F(KivPrintJobTest, PagesAreSelectedByRangeParityCopiesAndCollation) {
    // Worked cases: two collated copies of three pages give 1,2,3,1,2,3, and uncollated give
    // 1,1,2,2,3,3. Range "2-" with pgEven on four pages keeps 2 and 4. "1,3,4" with pgOdd keeps 1
    // and 3. Page 9 of a four-page report selects nothing, and Copies 0 prints once.
    const SelectionCase cases[] = {
        {"two collated copies", 3, 2, true, u"", pgAll, {1, 2, 3, 1, 2, 3}},
        {"two copies not collated", 3, 2, false, u"", pgAll, {1, 1, 2, 2, 3, 3}},
        {"from page 2 on, even pages", 4, 1, true, u"2-", pgEven, {2, 4}},
        {"odd pages of a list", 4, 1, true, u"1,3,4", pgOdd, {1, 3}},
        {"a page beyond the report prints nothing", 4, 1, true, u"9", pgAll, {}},
        {"copies below one count as one", 2, 0, true, u"", pgAll, {1, 2}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case sets the row count and all four job settings again, so nothing carries over
        // from the previous case.
        pages(c.Pages);
        printed.clear();
        print->Copies = c.Copies;
        print->Collate = c.Collate;
        print->PrintRange = c.Range;
        print->PrintPages = c.Parity;
        print->PrintReport();
        EXPECT_EQ(printed, c.Printed);
        // Every sheet after the first starts a new page of the document.
        if (!c.Printed.empty()) {
            // The printer's sheet count must equal the number of announced pages, copies included.
            // This check is skipped when nothing is expected.
            EXPECT_EQ(Printer()->Pages().size(), c.Printed.size());
        }
    }
}

// The printer's offsets are 100 by 80. A left margin of 0 is below the 100 offset, so the footer
// band starts at 100. The 30 mm bottom margin is larger than the offset and is kept, so the band
// ends 30 mm, in printer pixels, above the printer's height. Horizontal centring is off, so it
// does not move the band.
TEST_F(KivPrintJobTest, AMarginBelowThePhysicalOffsetIsWidenedToIt) {
    usePrinter(100, 80);
    print->SetHorzAutoCenter(false);
    print->GetPageFooter().SetLeftText(u"x");
    std::vector<TRect> bands;
    // Only the page footer has text, so one band per page is expected. PrintRange "1" limits the
    // job to one page, giving exactly one rectangle.
    print->OnDrawTextBand = [&](TObject*, TBandType, TCanvas*, const WideString&, const TRect& R, bool&) {
        bands.push_back(R);
    };
    TPageMargins margins;
    margins.SetLeft(0);
    margins.SetTop(0);
    margins.SetRight(0);
    margins.SetBottom(30);
    print->SetPageMargins(margins);
    print->PrintRange = u"1";
    print->PrintReport();
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].Left, 100);
    EXPECT_EQ(bands[0].Bottom, PrinterHeight() - static_cast<int>(YmmToPrinterPixel(30)));
}

TEST_F(KivPrintJobTest, EveryJobWithoutADocumentNameGetsANewGuidTitle) {
    std::vector<WideString> titles;
    // The title is read in OnPrintFinish, while the job's title is still on the printer. Two
    // unnamed jobs must get different 38-character titles in braces. Once DocumentName is set,
    // that name becomes the title.
    print->OnPrintFinish = [&](TObject*) { titles.push_back(Printer()->GetTitle()); };
    print->PrintReport();
    print->PrintReport();
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_NE(titles[0], titles[1]);
    for (const WideString& t : titles) {
        EXPECT_EQ(t.size(), 38u);
        EXPECT_EQ(t.front(), u'{');
        EXPECT_EQ(t.back(), u'}');
    }
    print->SetDocumentName(u"Invoice");
    print->PrintReport();
    EXPECT_EQ(titles.back(), u"Invoice");
}

// The PDF printer writes to a temp file, which is removed first so that FileExists only sees what
// this job leaves. PrintReport is called outside any try: the exception thrown at page 2 must not
// escape. Both finish events fire once, neither the printer nor the component is left printing,
// and the aborted document leaves no file.
TEST_F(KivPrintJobTest, AnExceptionWhilePagesPrintAbortsAndStillFinishes) {
    Printer()->SetPrinterList({TPrinterInfo{u"Pdf", TPrinterKind::pkPdf, 600, 0, 0}});
    const std::string file = testing::TempDir() + "kiv_print_job_abort.pdf";
    std::remove(file.c_str());
    Printer()->SetFileName(WideString(file.begin(), file.end()));
    print->OnBeforePrintPage = [](TObject*, int Page, int) {
        if (Page == 2) throw std::runtime_error("page 2");
    };
    int finished = 0, reported = 0;
    print->OnPrintFinish = [&](TObject*) { ++finished; };
    print->OnPrintReport = [&](TObject*) { ++reported; };
    print->PrintReport();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(reported, 1);
    EXPECT_FALSE(Printer()->GetPrinting());
    EXPECT_FALSE(FileExists(WideString(file.begin(), file.end())));
    EXPECT_FALSE(print->GetPrinting());
}

// A hundred title rows on a hundred-row grid cannot fit a page, so pagination fails before any
// page prints. Unlike a failure during a page, this exception reaches the caller. The printer's
// document ends aborted, and no progress form is left, with or without the form.
TEST_F(KivPrintJobTest, APaginationFailureBeforeThePagesAbortsTheBegunDocument) {
    grid->SetRows(100);
    print->SetTitleRows(100);
    for (bool progress : {false, true}) {
        SCOPED_TRACE(progress);
        print->SetShowProgress(progress);
        // Terminated is cleared before each pass so both passes start alike. The job must also
        // leave it false afterwards.
        print->Terminated = false;
        try {
            print->PrintReport();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            const char* text = TKivPaginator::TitleRowsTooHigh;
            // The paginator's message is a narrow string; each char is widened to a WideString
            // unit so it can be compared with the exception's text.
            EXPECT_EQ(e.Message(), WideString(text, text + std::char_traits<char>::length(text)));
        }
        EXPECT_FALSE(Printer()->GetPrinting());
        EXPECT_TRUE(Printer()->GetAborted());
        EXPECT_FALSE(print->GetPrinting());
        EXPECT_FALSE(print->Terminated);
        EXPECT_EQ(print->GetProgressForm(), nullptr);
    }
}

TEST_F(KivPrintJobTest, AsyncPrintReportPrintsOnTheNextLoopTurn) {
    // AsyncPrintReport only queues the job. Nothing prints until ProcessMessages dispatches it,
    // and then all three fixture pages print.
    print->AsyncPrintReport();
    EXPECT_TRUE(printed.empty());
    Application->ProcessMessages();
    EXPECT_EQ(printed, (std::vector<int>{1, 2, 3}));
}

TEST_F(KivPrintJobTest, LineScaleIsAQuarterAboveFourWhilePrintingDirect) {
    print->SetDirectToPrinter(true);
    std::vector<double> scales;
    // Line_Scale is sampled inside a page event, while the direct job is running: 6 becomes 1.5, a
    // quarter, and 4 is returned unchanged.
    print->OnBeforePrintPage = [&](TObject*, int, int) {
        scales.push_back(print->Line_Scale(6));
        scales.push_back(print->Line_Scale(4));
    };
    print->PrintRange = u"1";
    print->PrintReport();
    EXPECT_EQ(scales, (std::vector<double>{1.5, 4}));
}

// With the progress form on, the job runs inside the form's modal loop, so the form exists and is
// modal in every page event. Its label already reads "n/10" when page n's event fires.
TEST_F(KivPrintJobTest, TheProgressFormRunsTheJobInItsModalLoop) {
    pages(10);
    print->SetShowProgress(true);
    std::vector<WideString> texts;
    int repaintsBefore = -1, repaintsAfter = -1;
    print->OnBeforePrintPage = [&](TObject*, int Page, int) {
        printed.push_back(Page);
        TfrmPrnProgress* form = print->GetProgressForm();
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->GetFormState() & fsModal);
        texts.push_back(form->lblProgress->GetCaption());
        if (Page == 3) {
            EXPECT_EQ(form->GetClientWidth(), 278);
            EXPECT_EQ(form->GetClientHeight(), 106);
            EXPECT_EQ(form->GetCaption(), u"正在准备报表");
            EXPECT_EQ(form->btnCancel->GetCaption(), u"取消");
            EXPECT_EQ(form->GetFont()->GetName(), u"宋体");
            EXPECT_EQ(form->GetFont()->GetSize(), 9);
            EXPECT_EQ(form->GetFont()->GetCharset(), 134);
            EXPECT_EQ(form->GetPosition(), poScreenCenter);
            // Setting the progress to 3 while page 3 is already shown must not repaint the bar
            // again, so the repaint count is the same before and after.
            repaintsBefore = form->GetProgressRepaints();
            form->SetPosition(3);
            repaintsAfter = form->GetProgressRepaints();
        }
    };
    print->PrintReport();
    EXPECT_EQ(printed.size(), 10u);
    // At least three texts are needed because texts[2] is checked directly. The loop ties each
    // text to its page: index i shows page i+1 of 10.
    ASSERT_GE(texts.size(), 3u);
    // Every page was shown as it printed (the text comes before the page).
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string n = std::to_string(i + 1) + "/10";
        EXPECT_EQ(texts[i], WideString(u"正在打印报表： ").append(n.begin(), n.end()));
    }
    EXPECT_EQ(texts[2], u"正在打印报表： 3/10");
    EXPECT_EQ(repaintsBefore, repaintsAfter);
    EXPECT_EQ(print->GetProgressForm(), nullptr);
    EXPECT_FALSE(Printer()->GetAborted());
}

// On page 1, the form's styles must show a modal dialog frame, a minimise box, and neither a
// maximise box nor a system menu.
TEST_F(KivPrintJobTest, TheProgressFormStaysOnTopWithOnlyItsMinimiseBox) {
    pages(2);
    print->SetShowProgress(true);
    bool checked = false;
    print->OnBeforePrintPage = [&](TObject*, int Page, int) {
        if (Page != 1) return;
        TfrmPrnProgress* form = print->GetProgressForm();
        ASSERT_NE(form, nullptr);
        const HWND hwnd = form->GetHandle();
        const auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        const auto exStyle = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
        EXPECT_NE(exStyle & WS_EX_DLGMODALFRAME, 0u);
        EXPECT_NE(style & WS_MINIMIZEBOX, 0u);
        EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_SYSMENU), 0u);
        // A window brought to the front afterwards stays behind the form.
        TForm other(nullptr);
        other.Show();
        BringWindowToTop(other.GetHandle());
        // The walk starts at the topmost window and goes down the z-order until it meets either
        // window. Even though `other` was raised last, the progress form must be met first.
        HWND first = GetTopWindow(nullptr);
        while (first && first != hwnd && first != other.GetHandle()) first = GetWindow(first, GW_HWNDNEXT);
        EXPECT_EQ(first, hwnd);
        other.Hide();
        checked = true;
    };
    print->PrintReport();
    EXPECT_TRUE(checked);
}

TEST_F(KivPrintJobTest, CancelAfterTheSecondPageAbortsTheJob) {
    pages(5);
    print->SetShowProgress(true);
    // Clicking Cancel after page 2 stops the job before page 3: the fixture's handler has recorded
    // only 1 and 2, and the printer's document is aborted. Terminated is left false once the job
    // returns.
    print->OnAfterPrintPage = [&](TObject*, int Page, int) {
        if (Page == 2) print->GetProgressForm()->btnCancel->Click();
    };
    print->PrintReport();
    EXPECT_EQ(printed, (std::vector<int>{1, 2}));
    EXPECT_TRUE(Printer()->GetAborted());
    EXPECT_FALSE(print->Terminated);
}

}  // namespace
}  // namespace kiv
