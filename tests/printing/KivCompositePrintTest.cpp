// The composite print job: the report list, global page numbers, documents
// shared while the paper matches the first report's, failures and stops,
// and the progress form counting pages across the reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/print/Printers.h"
#include "printing/KivCompositePrint.h"
#include "printing/KivPrint.h"
#include "printing/PrnProgressForm.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

// The page count pdfinfo reads from a file; -1 when it cannot.
int pdfPages(const fs::path& File) {
    // pdfinfo prints a "Pages:" line among several others; its standard error is discarded, so a
    // missing or unreadable file simply leaves no line to match.
    const std::string command = "pdfinfo '" + File.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[512];
    int pages = -1;
    // sscanf assigns pages only when a line starts with "Pages:" and a number, so with no such
    // line the result stays -1.
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
    pclose(pipe);
    return pages;
}

// Each test runs in its own empty temporary directory, made the working directory, with a single
// PDF printer, so every document the composite job prints shows up there as a file named after the
// document name.
class KivCompositePrintTest : public test::WindowsTest {
protected:
    void SetUp() override {
        test::WindowsTest::SetUp();
        oldDir = fs::current_path();
        dir = fs::path(testing::TempDir()) / "kiv_composite_print";
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The tests look for the printed PDFs in dir, so it must be the working directory before
        // any job runs.
        fs::current_path(dir);
        Printer()->SetPrinterList({TPrinterInfo{u"Pdf", TPrinterKind::pkPdf, 96, 0, 0}});
        composite = std::make_unique<TKivCompositePrint>(nullptr);
        // Progress stays off unless a test turns it on; the document name gives the files their
        // Combo.pdf and Combo (2).pdf names.
        composite->SetShowProgress(false);
        composite->SetDocumentName(u"Combo");
    }
    void TearDown() override {
        // The composite goes first, then the reports, then the grids they point to, so nothing is
        // freed while something still holding a pointer to it is alive.
        composite.reset();
        reports.clear();
        grids.clear();
        Printer()->ResetPrinterList();
        fs::current_path(oldDir);
        fs::remove_all(dir);
        test::WindowsTest::TearDown();
    }
    // A report of Pages pages (one grid row on each) on A4 portrait.
    TKivPrint* report(int Pages) {
        // The grid gets a parent window and one row per page: OnGetPageBreak asks for a break
        // after every row, so Pages rows print as Pages pages.
        auto grid = std::make_unique<TKivGrid>(nullptr);
        grid->SetParentWindow(TopLevel(0, 0, 400, 300));
        grid->SetCols(2);
        grid->SetRows(Pages);
        grid->OnGetPageBreak = [](TObject*, int, bool& ToBreak) { ToBreak = true; };
        auto print = std::make_unique<TKivPrint>(nullptr);
        print->SetKivGrid(grid.get());
        print->SetShowProgress(false);
        print->SetPageSize(9);
        print->SetOrientation(poPortrait);
        // index is the report's position in the fixture's reports vector when it was made, not in
        // the composite's list; the log writes it before the report's own page number, as "1:2"
        // for the second report's second page.
        const int index = static_cast<int>(reports.size());
        print->OnBeforePrintPage = [this, index](TObject*, int Page, int) {
            printed.push_back(std::to_string(index) + ":" + std::to_string(Page));
        };
        // The fixture owns both grid and report; the composite is only given a pointer to the
        // report.
        grids.push_back(std::move(grid));
        reports.push_back(std::move(print));
        composite->AddReport(reports.back().get());
        return reports.back().get();
    }
    std::vector<fs::path> pdfFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename());
        // Sorted names make the list comparable whatever order the directory gives.
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path oldDir, dir;
    std::vector<std::unique_ptr<TKivGrid>> grids;
    std::vector<std::unique_ptr<TKivPrint>> reports;
    std::unique_ptr<TKivCompositePrint> composite;
    std::vector<std::string> printed;
};

TEST_F(KivCompositePrintTest, ReportsOnTheSamePaperShareOneDocument) {
    TKivPrint* first = report(3);
    TKivPrint* second = report(2);
    // GetPageCount sums the reports' pages, 3 + 2 = 5, and GetKivPrints maps a global page to its
    // report: pages 1 to 3 belong to the first, 4 and 5 to the second, and page 6 is past the end.
    EXPECT_EQ(composite->GetPageCount(), 5);
    EXPECT_EQ(composite->GetKivPrints(3), first);
    EXPECT_EQ(composite->GetKivPrints(4), second);
    // Page 0 is not above the first report's count.
    EXPECT_EQ(composite->GetKivPrints(0), first);
    EXPECT_EQ(composite->GetKivPrints(6), nullptr);

    composite->PrintReport();
    // The log shows pages numbered within each report, while one five-page PDF shows both reports
    // went into the same document.
    EXPECT_EQ(printed, (std::vector<std::string>{"0:1", "0:2", "0:3", "1:1", "1:2"}));
    ASSERT_EQ(pdfFiles(), (std::vector<fs::path>{"Combo.pdf"}));
    EXPECT_EQ(pdfPages(dir / "Combo.pdf"), 5);
    EXPECT_EQ(composite->GetCurrentReport(), nullptr);
    EXPECT_FALSE(Printer()->GetPrinting());
}

struct PaperCase {
    const char* Name;
    int FirstCode, ThirdCode;
    int ThirdWidth;
    TPrinterOrientation ThirdOrientation;
    std::vector<int> DocumentPages;  // pages of Combo.pdf, then of Combo (2).pdf
};

TEST_F(KivCompositePrintTest, AReportOnOtherPaperStartsANewDocument) {
    const PaperCase cases[] = {
        {"landscape", 9, 9, 0, poLandscape, {5, 1}},
        {"code 9 ignores the page width", 9, 9, 150, poPortrait, {6}},
        {"code 256 compares the size", 256, 256, 150, poPortrait, {5, 1}},
        {"another code", 9, 11, 0, poPortrait, {5, 1}},
    };
    // Each case starts from an empty list, no PDFs and an empty log; the fixture's reports vector
    // keeps growing across cases, so the logged indexes differ and only the total of six pages is
    // checked.
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.Name);
        composite->ClearReport();
        for (const fs::path& f : pdfFiles()) fs::remove(dir / f);
        printed.clear();
        TKivPrint* reports3[] = {report(3), report(2), report(1)};
        for (TKivPrint* r : reports3) {
            r->SetPageSize(c.FirstCode);
            r->SetPageWidth(210);
            r->SetPageHeight(297);
        }
        // The first two reports always get identical paper and share Combo.pdf; the cases differ
        // only in whether the third joins them (one file of 6 pages) or starts Combo (2).pdf with
        // its single page.
        reports3[2]->SetPageSize(c.ThirdCode);
        if (c.ThirdWidth) reports3[2]->SetPageWidth(c.ThirdWidth);
        reports3[2]->SetOrientation(c.ThirdOrientation);
        composite->PrintReport();
        EXPECT_EQ(printed.size(), 6u);
        const std::vector<fs::path> files = pdfFiles();
        ASSERT_EQ(files.size(), c.DocumentPages.size());
        EXPECT_EQ(pdfPages(dir / "Combo.pdf"), c.DocumentPages[0]);
        if (c.DocumentPages.size() > 1) {
            EXPECT_EQ(pdfPages(dir / "Combo (2).pdf"), c.DocumentPages[1]);
        }
    }
}

TEST_F(KivCompositePrintTest, TheListKeepsEachReportOnceAndForgetsAFreedOne) {
    TKivPrint* first = report(1);
    TKivPrint* second = report(1);
    // AddReport answers the report's index in the list; adding one already there returns its old
    // index and makes no second entry.
    EXPECT_EQ(composite->AddReport(first), 0);
    EXPECT_EQ(composite->AddReport(second), 1);
    EXPECT_EQ(composite->AddReport(first), 0);
    EXPECT_EQ(composite->GetReportCount(), 2);
    EXPECT_EQ(composite->GetPrint(1), second);
    EXPECT_EQ(composite->GetPrint(2), nullptr);
    EXPECT_EQ(composite->GetPrint(-1), nullptr);

    // Freeing the first report drops it from the composite, and the second moves to index 0.
    reports.front().reset();
    ASSERT_EQ(composite->GetReportCount(), 1);
    EXPECT_EQ(composite->GetPrint(0), second);
    composite->RemoveReport(second);
    EXPECT_EQ(composite->GetReportCount(), 0);
    // A removed report is not freed, and freeing it later touches nothing.
    reports.back().reset();
    // With no reports left the job writes no file.
    composite->PrintReport();
    EXPECT_TRUE(pdfFiles().empty());
}

TEST_F(KivCompositePrintTest, AFailingReportAbortsTheJobAndLaterReportsDoNotPrint) {
    report(2);
    TKivPrint* failing = report(2);
    report(2);
    // Page 2 of the second report throws: the job aborts, the third report never starts, and no
    // PDF is kept even though the first report had finished.
    failing->OnBeforePrintPage = [this](TObject*, int Page, int) {
        printed.push_back("1:" + std::to_string(Page));
        if (Page == 2) throw std::runtime_error("page 2");
    };
    composite->PrintReport();
    EXPECT_EQ(printed, (std::vector<std::string>{"0:1", "0:2", "1:1", "1:2"}));
    EXPECT_TRUE(pdfFiles().empty());
    EXPECT_TRUE(Printer()->GetAborted());
    // After the job Terminated is cleared and no report is current, so the composite is ready to
    // run again.
    EXPECT_FALSE(composite->GetTerminated());
    EXPECT_EQ(composite->GetCurrentReport(), nullptr);
}

TEST_F(KivCompositePrintTest, ATerminatedJobAbortsOnlyAnOpenDocument) {
    TKivPrint* first = report(2);
    report(2);
    // Setting Terminated from inside the first page ends the job after that page; the second
    // report never starts, and afterwards both the composite's and the report's Terminated flags
    // read false.
    first->OnBeforePrintPage = [this](TObject*, int Page, int) {
        printed.push_back("0:" + std::to_string(Page));
        composite->SetTerminated(true);
    };
    composite->PrintReport();
    // The report saw the stop at once: one page, then the document aborted.
    EXPECT_EQ(printed, (std::vector<std::string>{"0:1"}));
    EXPECT_TRUE(Printer()->GetAborted());
    EXPECT_TRUE(pdfFiles().empty());
    EXPECT_FALSE(composite->GetTerminated());
    EXPECT_FALSE(first->Terminated);
}

TEST_F(KivCompositePrintTest, TheProgressFormCountsPagesAcrossReportsAndCancels) {
    report(2);
    TKivPrint* second = report(2);
    composite->SetShowProgress(true);
    std::vector<WideString> texts;
    // The caption counts pages over all reports: the second report's pages 1 and 2 show as 3/4 and
    // 4/4. ASSERT_NE here only returns from the lambda, not from the test.
    second->OnBeforePrintPage = [&](TObject*, int Page, int) {
        printed.push_back("1:" + std::to_string(Page));
        TfrmPrnProgress* form = composite->GetProgressForm();
        ASSERT_NE(form, nullptr);
        texts.push_back(form->lblProgress->GetCaption());
    };
    composite->PrintReport();
    EXPECT_EQ(printed.size(), 4u);
    EXPECT_EQ(texts, (std::vector<WideString>{u"正在打印报表： 3/4", u"正在打印报表： 4/4"}));
    EXPECT_EQ(pdfPages(dir / "Combo.pdf"), 4);
    // The form exists only while the job runs.
    EXPECT_EQ(composite->GetProgressForm(), nullptr);

    // Cancel on the first report's first page: nothing more prints.
    fs::remove(dir / "Combo.pdf");
    printed.clear();
    reports.front()->OnBeforePrintPage = [this](TObject*, int Page, int) {
        printed.push_back("0:" + std::to_string(Page));
        // Cancel on the first page stops the job the way Terminated does: no further pages, the
        // document aborted, no file left.
        composite->GetProgressForm()->btnCancel->Click();
    };
    composite->PrintReport();
    EXPECT_EQ(printed, (std::vector<std::string>{"0:1"}));
    EXPECT_TRUE(Printer()->GetAborted());
    EXPECT_TRUE(pdfFiles().empty());
}

}  // namespace
}  // namespace kiv
