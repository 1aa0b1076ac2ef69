// The print component: its defaults with and without printers, its link to
// a grid, the band and margin setters, and the "PrnD" record (golden bytes,
// round trips by version, foreign tags, damaged records, files).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/core/Files.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "platform/windows/Window.h"
#include "printing/KivPrint.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/printing/RecordBytes.h"

namespace kiv {
namespace {

using test::Bytes;

// The record of a component left at its defaults, with A4 paper.
Bytes defaultRecord() {
    // The expected bytes are built with the RecordBytes helpers: the "PrnD" tag, seven ints (size
    // code 9, 210 by 297, and four margins of 15), then the bands and the trailing fields. Each
    // empty text is a 4-byte length.
    Bytes b;
    test::putAscii(b, "PrnD");
    for (int v : {9, 210, 297, 15, 15, 15, 15}) test::putInt(b, v);
    test::putByte(b, 0);
    // report title: bold, centred, no text
    test::putInt(b, 0xFFFFFF);
    test::putDefaultFont(b, true);
    test::putByte(b, 2);
    test::putText(b, "");
    // page header: title part, three texts, detail font
    test::putInt(b, 0xFFFFFF);
    test::putDefaultFont(b);
    test::putByte(b, 2);
    for (int i = 0; i < 4; ++i) test::putText(b, "");
    test::putDefaultFont(b);
    // page footer, footer, summary
    for (int band = 0; band < 3; ++band) {
        test::putInt(b, 0xFFFFFF);
        test::putDefaultFont(b);
        for (int i = 0; i < 3; ++i) test::putText(b, "");
    }
    test::putInt(b, 0);  // TitleRows
    test::putInt(b, 0);  // FooterRows
    for (Byte v : {1, 0, 1}) test::putByte(b, v);
    test::putInt(b, 0);  // DocumentName
    for (Byte v : {1, 1, 0}) test::putByte(b, v);
    for (int v : {200, 200, 1, 0, 0}) test::putInt(b, v);
    test::putByte(b, 0);   // DirectToPrinter
    test::putInt(b, 100);  // PrintZoom
    test::putByte(b, 1);
    test::putByte(b, 0);
    return b;
}

// Comparing whole saved records checks every persisted field at once, rather than one getter at a
// time.
Bytes recordOf(const TKivPrint& print) {
    TMemoryStream s;
    print.SaveToStream(s);
    return s.Bytes();
}

// Every setting of the record away from its default.
void changeEverything(TKivPrint& p) {
    // Every field differs from its default, so comparing records after a round trip catches any
    // field that is lost or read into the wrong place. DirectToPrinter is set true here, and the
    // version tests rely on that.
    p.SetPageSize(256);
    p.SetPageWidth(100);
    p.SetPageHeight(150);
    p.GetPageMargins().SetLeft(1);
    p.GetPageMargins().SetTop(2);
    p.GetPageMargins().SetRight(3);
    p.GetPageMargins().SetBottom(4);
    p.SetOrientation(poLandscape);
    p.GetReportTitle().SetText(u"Report");
    p.GetReportTitle().SetAlign(taLeftJustify);
    p.GetPageHeader().SetMiddleText(u"page &p");
    p.GetPageHeader().GetDetailFont().SetSize(14);
    p.GetPageFooter().SetRightText(u"right");
    p.GetFooter().SetColor(0x00FFFF);
    p.GetSummary().GetFont().SetName(u"Courier New");
    p.SetTitleRows(2);
    p.SetFooterRows(1);
    p.SetHorzAutoCenter(false);
    p.SetVertAutoCenter(true);
    p.SetColorPrinter(false);
    p.SetDocumentName(u"Sales \u62a5\u8868");
    p.SetShowProgress(false);
    p.SetModalPreview(false);
    p.SetDisablePrint(true);
    p.SetHorzSpaceToBreak(50);
    p.SetVertSpaceToBreak(60);
    p.SetPageColumns(2);
    p.SetTitleColumns(1);
    p.SetFooterColumns(3);
    p.SetDirectToPrinter(true);
    p.SetPrintZoom(150);
    p.SetPrintGridLine(false);
    p.SetAutoFillPageFooter(true);
}

class KivPrintTest : public ::testing::Test {
protected:
    // Several tests replace the global printer list, so it is restored after each test.
    void TearDown() override { Printer()->ResetPrinterList(); }
};

// ---- Construction ----

TEST_F(KivPrintTest, DefaultsMatchThePublishedTableAtThePdfPrinter) {
    // Under the default printer list the component reads its paper and bin from the current
    // printer. Its saved record must equal defaultRecord byte for byte.
    TKivPrint print(nullptr);
    EXPECT_EQ(print.GetPageSize(), 9);
    EXPECT_EQ(print.GetPageWidth(), 210);
    EXPECT_EQ(print.GetPageHeight(), 297);
    EXPECT_EQ(print.GetReportTitle().GetFont().GetStyle(), static_cast<TFontStyles>(fsBold));
    EXPECT_EQ(print.GetReportTitle().GetAlign(), taCenter);
    EXPECT_EQ(print.Copies, 1);
    EXPECT_TRUE(print.Collate);
    EXPECT_TRUE(print.PrintRange.empty());
    EXPECT_EQ(print.PrintPages, pgAll);
    EXPECT_EQ(print.PaperSource, DMBIN_AUTO);  // read back from the printer
    EXPECT_TRUE(print.GetNeedPaginate());
    EXPECT_EQ(recordOf(print), defaultRecord());
}

TEST_F(KivPrintTest, WithoutPrintersThePaperKeepsCodeNineAndNoSize) {
    // With no printers the size code stays 9, but the width, height and paper bin stay 0.
    // GetSettings finds nothing to read and changes nothing.
    Printer()->SetPrinterList({});
    TKivPrint print(nullptr);
    EXPECT_EQ(print.GetPageSize(), 9);
    EXPECT_EQ(print.GetPageWidth(), 0);
    EXPECT_EQ(print.GetPageHeight(), 0);
    EXPECT_EQ(print.PaperSource, 0);
    print.GetSettings();  // nothing to read
    EXPECT_EQ(print.GetPageWidth(), 0);
}

TEST_F(KivPrintTest, GetSettingsReadsLandscapePaperBack) {
    TKivPrint print(nullptr);
    // In landscape, GetSettings swaps the paper to 297 by 210. SetPrinter(-1) returns to the
    // driver's defaults, so reading again gives portrait and a width of 210.
    SetPrinterPaper(DMPAPER_A4, 65535, DMORIENT_LANDSCAPE);
    print.GetSettings();
    EXPECT_EQ(print.GetOrientation(), poLandscape);
    EXPECT_EQ(print.GetPageWidth(), 297);
    EXPECT_EQ(print.GetPageHeight(), 210);
    print.SetPrinter(-1);  // the driver's defaults again
    print.GetSettings();
    EXPECT_EQ(print.GetOrientation(), poPortrait);
    EXPECT_EQ(print.GetPageWidth(), 210);
}

// ---- Printing ----

// The print job starts from the message loop: AsyncPrintReport only posts
// the print message to the component's hidden window, which handles its two
// messages and lets nothing else through to the default procedure.
TEST_F(KivPrintTest, AsyncPrintReportPostsThePrintMessageToAHiddenWindow) {
    // The message queue is cleared so that PeekMessage below only sees messages this test posts.
    WindowSystem::Reset();  // no message queued by an earlier test
    // The job runs when the message is dispatched: a printer that keeps its
    // pages in memory leaves no file behind.
    Printer()->SetPrinterList({TPrinterInfo{u"Test", TPrinterKind::pkImages, 96, 0, 0}});
    const int windows = WindowSystem::WindowCount();
    auto print = std::make_unique<TKivPrint>(nullptr);
    // Constructing the component creates exactly one window: the hidden one the messages go to.
    EXPECT_EQ(WindowSystem::WindowCount(), windows + 1);
    MSG msg;
    EXPECT_FALSE(PeekMessage(msg, nullptr, KivPrintMessage, KivPreviewMessage, PM_NOREMOVE));
    print->AsyncPrintReport();
    // The posted message carries zero wParam and lParam. PM_REMOVE takes it off the queue, so no
    // later message loop runs the job a second time.
    ASSERT_TRUE(PeekMessage(msg, nullptr, KivPrintMessage, KivPreviewMessage, PM_REMOVE));
    EXPECT_EQ(msg.message, KivPrintMessage);
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, 0);
    const HWND hidden = msg.hwnd;
    ASSERT_TRUE(IsWindow(hidden));
    EXPECT_FALSE(IsWindowVisible(hidden));
    // Dispatching runs the job at once, inside DispatchMessage. With no grid linked no page
    // prints, and the handler returns 0.
    EXPECT_EQ(DispatchMessage(msg), 0);  // a job without a grid prints no page
    // The preview message opens the preview (modelessly here); it goes with
    // the component.
    print->SetModalPreview(false);
    // The modeless preview stays open as the component's one owned component, so it goes when the
    // component is freed.
    EXPECT_EQ(SendMessage(hidden, KivPreviewMessage, 0, 0), 0);
    EXPECT_EQ(print->GetComponentCount(), 1);
    // WM_SETTEXT is not passed on to the default procedure, so the window's text stays empty.
    SendMessage(hidden, WM_SETTEXT, 0, PtrToLParam(u"ignored"));
    EXPECT_EQ(GetWindowText(hidden), u"");
    // Freeing the component destroys its hidden window, and the window count returns to where it
    // started.
    print.reset();
    EXPECT_FALSE(IsWindow(hidden));
    EXPECT_EQ(WindowSystem::WindowCount(), windows);
}

// ---- Settings ----

TEST_F(KivPrintTest, BandAndMarginSettersCopyByValue) {
    // The setters copy the footer and the margins, so changing the locals afterwards does not
    // reach the component. Setting margins also marks the pagination stale.
    TKivPrint print(nullptr);
    TFooterParams footer;
    footer.SetLeftText(u"left");
    print.SetFooter(footer);
    footer.SetLeftText(u"changed");
    EXPECT_EQ(print.GetFooter().GetLeftText(), u"left");
    TPageMargins margins;
    margins.SetTop(30);
    print.SetPageMargins(margins);
    margins.SetTop(1);
    EXPECT_EQ(print.GetPageMargins().GetTop(), 30);
    EXPECT_TRUE(print.GetNeedPaginate());
}

// ---- Record ----

TEST_F(KivPrintTest, TheDefaultRecordIsSeventyFourBytesBesideBandsAndName) {
    const Bytes record = defaultRecord();
    // Worked sizes: the report title is a colour int, a 22-byte default font, an alignment byte
    // and an empty text (31 bytes). The page header adds three more texts and a detail font (65
    // bytes). Three bands of colour, font and three texts take 114 bytes. That is 210 bytes of
    // bands, so the whole record is 74 + 210 + 4 = 288 bytes.
    const size_t bands = (4 + 22 + 1 + 4) + (4 + 22 + 1 + 4 + 12 + 22) + 3 * (4 + 22 + 12);
    EXPECT_EQ(record.size(), 74 + bands + 4);
}

TEST_F(KivPrintTest, RoundTripsRestoreEverySettingByVersion) {
    struct Case {
        const char* name;
        int version;
        bool directToPrinter;
    };
    // The source is always saved in the current format. The target loads it as version 14 or 13
    // and must consume the whole stream either way. At 13, DirectToPrinter is not restored and
    // stays false, so it is forced to true before the remaining bytes are compared.
    for (const Case& c : {Case{"current version", 14, true}, Case{"version 13", 13, false}}) {
        SCOPED_TRACE(c.name);
        TKivPrint source(nullptr);
        changeEverything(source);
        TMemoryStream s;
        source.SaveToStream(s);
        s.SetPosition(0);
        TKivPrint target(nullptr);
        target.SetVersion(c.version);
        target.LoadFromStream(s);
        EXPECT_EQ(s.GetPosition(), s.GetSize());
        EXPECT_EQ(target.GetDirectToPrinter(), c.directToPrinter);
        target.SetDirectToPrinter(true);
        EXPECT_EQ(recordOf(target), recordOf(source));
        // Loading sets the global DataVersion to the target's version, so the test resets it
        // afterwards to keep it from leaking into later tests.
        EXPECT_EQ(DataVersion, c.version);
    }
    DataVersion = 9;
}

TEST_F(KivPrintTest, AForeignTagChangesNothingAndConsumesFourBytes) {
    TKivPrint print(nullptr);
    const Bytes before = recordOf(print);
    TMemoryStream s;
    // "PrnX" is not the "PrnD" tag. Loading reads only the four tag bytes, leaves the eight that
    // follow unread, and changes nothing.
    test::load(s, {'P', 'r', 'n', 'X', 1, 2, 3, 4, 5, 6, 7, 8});
    print.LoadFromStream(s);
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(recordOf(print), before);
}

TEST_F(KivPrintTest, AnEmptyDocumentNameIsAZeroLength) {
    TKivPrint print(nullptr);
    const Bytes record = recordOf(print);
    // DocumentName follows 4 + 28 + 1 + the bands + 8 + 3 bytes.
    const size_t bands = (4 + 22 + 1 + 4) + (4 + 22 + 1 + 4 + 12 + 22) + 3 * (4 + 22 + 12);
    // Worked offset: 4 + 28 + 1 + 210 + 8 + 3 = 254. The empty name is a zero length there, with
    // no characters after it.
    const size_t at = 4 + 28 + 1 + bands + 8 + 3;
    EXPECT_EQ(test::slice(record, at, at + 4), (Bytes{0, 0, 0, 0}));
}

TEST_F(KivPrintTest, ADamagedRecordRaisesAndLeavesEverythingAsItWas) {
    TKivPrint source(nullptr);
    changeEverything(source);
    const Bytes good = recordOf(source);
    TKivPrint target(nullptr);
    const Bytes before = recordOf(target);

    // A record cut short anywhere after the tag.
    for (size_t cut : {size_t{5}, size_t{40}, size_t{60}, good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(cut);
        Bytes b{0xAA, 0xBB};  // the record does not start at 0
        test::append(b, test::slice(good, 0, cut));
        TMemoryStream s;
        test::load(s, b);
        s.SetPosition(2);
        EXPECT_THROW(target.LoadFromStream(s), EReadError);
        EXPECT_EQ(s.GetPosition(), 2);
        EXPECT_EQ(recordOf(target), before);
    }
    // A font record whose name length runs past the end.
    Bytes bad = good;
    // The title font record starts at 4 + 28 + 1 + 4 = 37, after the title's colour int. Its first
    // two bytes are set to 0xFF here, giving a name length beyond the record.
    const size_t titleFontName = 4 + 28 + 1 + 4;
    bad[titleFontName] = 0xFF;
    bad[titleFontName + 1] = 0xFF;
    TMemoryStream s;
    test::load(s, bad);
    EXPECT_THROW(target.LoadFromStream(s), EReadError);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(recordOf(target), before);
}

TEST_F(KivPrintTest, DocumentNameBelowVersionNineIsAnsi) {
    TKivPrint source(nullptr);
    source.SetDocumentName(u"doc");
    Bytes b = recordOf(source);
    // Rewrite the document name record (length 6, "d\0o\0c\0") as 3 ANSI bytes.
    const size_t bands = (4 + 22 + 1 + 4) + (4 + 22 + 1 + 4 + 12 + 22) + 3 * (4 + 22 + 12);
    // The 10 bytes at offset 254 (a 4-byte length plus 6 bytes of "doc" in UTF-16) are replaced by
    // a length of 3 and three ANSI bytes. A version-8 load must read them as text and consume the
    // whole shortened stream.
    const size_t at = 4 + 28 + 1 + bands + 8 + 3;
    Bytes ansi = test::slice(b, 0, at);
    test::putInt(ansi, 3);
    test::putAscii(ansi, "doc");
    test::append(ansi, test::slice(b, at + 10, b.size()));
    b = ansi;
    TMemoryStream s;
    test::load(s, b);
    TKivPrint target(nullptr);
    target.SetVersion(8);
    target.LoadFromStream(s);
    EXPECT_EQ(target.GetDocumentName(), u"doc");
    EXPECT_EQ(s.GetPosition(), s.GetSize());
    DataVersion = 9;
}

TEST_F(KivPrintTest, SaveToFileThenLoadFromFile) {
    const WideString file = GetTempDir() + u"kivprint_settings.prn";
    TKivPrint source(nullptr);
    changeEverything(source);
    source.SaveToFile(file);
    TKivPrint target(nullptr);
    target.LoadFromFile(file);
    EXPECT_EQ(recordOf(target), recordOf(source));
    DeleteFile(file);
}

TEST_F(KivPrintTest, AMissingFileChangesNothing) {
    TKivPrint print(nullptr);
    const Bytes before = recordOf(print);
    // A file that does not exist raises nothing and leaves every setting as it was.
    print.LoadFromFile(GetTempDir() + u"kivprint_no_such_file.prn");
    EXPECT_EQ(recordOf(print), before);
}

TEST_F(KivPrintTest, AFailedSaveRaisesAndKeepsTheOldFile) {
    const WideString file = GetTempDir() + u"kivprint_missing_dir/settings.prn";
    TKivPrint print(nullptr);
    // The folder does not exist, so creating the file fails with EFCreateError and nothing is left
    // behind.
    EXPECT_THROW(print.SaveToFile(file), EFCreateError);
    EXPECT_FALSE(FileExists(file));
}

// ---- Grid link ----

class KivPrintGridTest : public test::GridTest<> {
protected:
    // The component is freed before the base fixture frees the grid. The member initializer gives
    // each test a fresh, unlinked component.
    void TearDown() override {
        print.reset();
        GridTest::TearDown();
    }
    std::unique_ptr<TKivPrint> print = std::make_unique<TKivPrint>(nullptr);
};

TEST_F(KivPrintGridTest, LinkingGoesBothWaysAndPassesTheZoom) {
    // The zoom set before linking is handed to the grid once it is linked. Linking to nullptr
    // clears the grid's back link.
    print->SetPrintZoom(150);
    print->SetKivGrid(grid.get());
    EXPECT_EQ(print->GetKivGrid(), grid.get());
    EXPECT_EQ(grid->GetPrintLink(), print.get());
    EXPECT_EQ(grid->GetZoom(), 150);
    print->SetKivGrid(nullptr);
    EXPECT_EQ(grid->GetPrintLink(), nullptr);
}

// The grid stream carries the linked component's settings as its "PrnD"
// record, and a grid loading it hands them to its own component.
TEST_F(KivPrintGridTest, TheGridStreamCarriesTheLinkedSettings) {
    changeEverything(*print);
    print->SetKivGrid(grid.get());
    TMemoryStream stream;
    // The grid's stream includes the linked component's "PrnD" record. A second grid loading that
    // stream hands the record to its own component, target. DirectToPrinter is copied over before
    // the records are compared, so that field is left out of the comparison.
    grid->SaveToStream(&stream, false, true);

    TKivGrid other(nullptr);
    TKivPrint target(nullptr);
    target.SetKivGrid(&other);
    stream.SetPosition(0);
    other.LoadFromStream(&stream);
    target.SetDirectToPrinter(print->GetDirectToPrinter());
    EXPECT_EQ(recordOf(target), recordOf(*print));
    // Target is unlinked explicitly before it and `other` go out of scope.
    target.SetKivGrid(nullptr);
}

TEST_F(KivPrintGridTest, AGridWithoutAPrintComponentWritesNoPrintSettings) {
    auto hasRecord = [this] {
        TMemoryStream stream;
        grid->SaveToStream(&stream, false, true);
        const Bytes bytes = stream.Bytes();
        const Bytes tag{'P', 'r', 'n', 'D'};
        // The whole stream is searched for the four tag bytes: the record appears only while a
        // component is linked.
        return std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end()) != bytes.end();
    };
    print->SetKivGrid(grid.get());
    EXPECT_TRUE(hasRecord());
    print->SetKivGrid(nullptr);
    EXPECT_FALSE(hasRecord());
}

TEST_F(KivPrintGridTest, AFreedGridLeavesNoGrid) {
    print->SetKivGrid(grid.get());
    // Freeing the grid clears the component's pointer to it, and freeing the component (next test)
    // clears the grid's link, whichever goes first.
    grid.reset();
    EXPECT_EQ(print->GetKivGrid(), nullptr);
}

TEST_F(KivPrintGridTest, AFreedComponentUnlinksItsGrid) {
    print->SetKivGrid(grid.get());
    print.reset();
    EXPECT_EQ(grid->GetPrintLink(), nullptr);
}

TEST_F(KivPrintGridTest, TheComponentIsThePageSource) {
    print->SetKivGrid(grid.get());
    grid->SetShowPagesLine(true);
    std::vector<TRect> pages;
    // With page lines shown, the component's pagination also fills the grid's page list, one entry
    // per page found.
    print->GetKivGridPages(pages, print->GetPrintArea());
    EXPECT_GE(pages.size(), 1u);
    EXPECT_EQ(grid->GetPagesList()->GetCount(), static_cast<int>(pages.size()));
}

TEST_F(KivPrintGridTest, NeighbourIndexesStopAtTheGridsEdges) {
    print->SetKivGrid(grid.get());
    const int rows = grid->GetRows();
    const int cols = grid->GetCols();
    ASSERT_GE(rows, 4);
    ASSERT_GE(cols, 3);
    struct Case {
        const char* name;
        int (TKivPrint::*index)(int, int) const;
        int row, col, expected;
    };
    // An index is row * cols + col. For example, right of (1, 1) is 1 * cols + 2, and above (3, 2)
    // is 2 * cols + 2. A neighbour past any edge, a row outside the grid, or a component with no
    // grid linked gives -1.
    const Case cases[] = {
        {"right inside", &TKivPrint::RightCellIndex, 1, 1, 1 * cols + 2},
        {"right of the last column", &TKivPrint::RightCellIndex, 1, cols - 1, -1},
        {"left of column 0", &TKivPrint::LeftCellIndex, 2, 0, -1},
        {"left inside", &TKivPrint::LeftCellIndex, 2, 2, 2 * cols + 1},
        {"below inside", &TKivPrint::BottomCellIndex, 0, 2, 1 * cols + 2},
        {"below the last row", &TKivPrint::BottomCellIndex, rows - 1, 0, -1},
        {"above row 0", &TKivPrint::TopCellIndex, 0, 2, -1},
        {"above inside", &TKivPrint::TopCellIndex, 3, 2, 2 * cols + 2},
        {"row outside the grid", &TKivPrint::TopCellIndex, rows, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ((print.get()->*c.index)(c.row, c.col), c.expected) << c.name;
    print->SetKivGrid(nullptr);
    EXPECT_EQ(print->RightCellIndex(1, 1), -1);
}

}  // namespace
}  // namespace kiv
