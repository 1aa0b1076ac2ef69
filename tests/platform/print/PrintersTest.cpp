// Printers: memory handles, device modes and paper facts, PDF documents read
// back with poppler's tools, the vector canvas against the image canvas, and
// CUPS destinations through stand-in lpstat and lp scripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/RasterOps.h"
#include "platform/graphics/Text.h"
#include "platform/print/Printers.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    // Binary mode keeps the bytes as written, so two PDF files can be compared exactly.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a shell command and answers what it printed, runs of blanks made one.
std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // If the command cannot be started, the result is an empty string.
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // Squeezing blanks lets tests match padded pdfinfo columns such as "Title: Report 1" with a
    // single space.
    pclose(pipe);
    std::string squeezed;
    for (char c : out)
        if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed.push_back(c);
    return squeezed;
}

// Each test works in a folder of its own, with the system's printer list
// and real time restored afterwards.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        FOld = fs::current_path();
        // The folder name carries the process id and the test name, so concurrent runs and
        // separate tests never share files; removing it first clears leftovers.
        FDir = fs::temp_directory_path() / ("kivprint-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(FDir);
        fs::create_directories(FDir);
        // Working inside the folder puts the PDF files named from titles there.
        fs::current_path(FDir);
        Printer()->ResetPrinterList();
    }
    void TearDown() override {
        // A failed assertion can leave a document open; it is aborted before the list is reset.
        if (Printer()->GetPrinting()) Printer()->Abort();
        Printer()->ResetPrinterList();
        Printer()->SetTitle(u"");
        Clock::SetReal();
        // The old directory is restored before the folder is removed, so the process never sits in
        // a deleted directory.
        fs::current_path(FOld);
        fs::remove_all(FDir);
    }
    // A printer of images at dpi with physical offsets, as the only printer.
    void UseImagePrinter(int dpi, int offsetX = 0, int offsetY = 0) {
        // Replaces the whole list, so this printer becomes the only one and the current one.
        Printer()->SetPrinterList({TPrinterInfo{u"Test", TPrinterKind::pkImages, dpi, offsetX, offsetY}});
    }
    // Sets the current printer's paper and orientation through its device mode.
    static void SetPaper(short code, short orientation, short width = 0, short length = 0) {
        WideString device, driver, port;
        HGLOBAL handle = nullptr;
        Printer()->GetPrinter(device, driver, port, handle);
        auto* mode = static_cast<DEVMODE*>(GlobalLock(handle));
        // In a void helper this assertion returns early, so nothing is written through a null
        // pointer.
        ASSERT_NE(mode, nullptr);
        mode->dmPaperSize = code;
        mode->dmOrientation = orientation;
        // Width and length in tenths of a millimetre only matter for the user-defined paper; zero
        // is written for the others.
        mode->dmPaperWidth = width;
        mode->dmPaperLength = length;
        GlobalUnlock(handle);
    }
    // FOld is the directory to return to; FDir is this test's own folder.
    fs::path FOld, FDir;
};

// ---- Memory handles ----

TEST(GlobalMemory, LocksSizesAndRefusesUnknownHandles) {
    // GHND asks for zero-filled memory, which the check on the last byte relies on.
    HGLOBAL h = GlobalAlloc(GHND, 40);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 40u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[39], 0);  // zero-filled
    // Unlocking answers false once the last lock is gone, and a successful free answers null.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), nullptr);
    // A freed or made-up handle is refused, never used.
    int bogus = 0;
    for (HGLOBAL unknown : {h, static_cast<HGLOBAL>(&bogus)}) {
        EXPECT_EQ(GlobalLock(unknown), nullptr);
        EXPECT_EQ(GlobalSize(unknown), 0u);
        // Failure is reported by handing the handle back, as a failed free does.
        EXPECT_EQ(GlobalFree(unknown), unknown);
    }
}

// ---- The list and device modes ----

TEST_F(PrinterTest, DefaultPrinterIsThePdfPrinter) {
    TPrinter* p = Printer();
    ASSERT_GE(p->PrinterCount(), 1);
    EXPECT_EQ(p->GetPrinters()[0], u"Kivlib PDF");
    // An index of -1 selects the first printer rather than leaving none selected.
    p->SetPrinterIndex(-1);
    EXPECT_EQ(p->GetPrinterIndex(), 0);
    EXPECT_THROW(p->SetPrinterIndex(p->PrinterCount()), EPrinter);
    HDC dc = p->GetHandle();
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 4961);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 7016);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    // HORZSIZE and VERTSIZE are the page in whole millimetres.
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 297);
    EXPECT_EQ(p->GetPageWidth(), 4961);
}

TEST_F(PrinterTest, NoPrinters) {
    Printer()->SetPrinterList({});
    EXPECT_EQ(Printer()->PrinterCount(), 0);
    // With an empty list the index is -1, and both starting a document and reading the device mode
    // throw.
    EXPECT_EQ(Printer()->GetPrinterIndex(), -1);
    EXPECT_THROW(Printer()->BeginDoc(), EPrinter);
    WideString d, drv, port;
    HGLOBAL h = nullptr;
    EXPECT_THROW(Printer()->GetPrinter(d, drv, port, h), EPrinter);
}

TEST_F(PrinterTest, DeviceFactsPerPaperAndOrientation) {
    struct Case {
        const char* name;
        short code;
        short orientation;
        short width, length;  // 0.1 mm, for the user-defined paper
        int physicalWidth, physicalHeight, horzSize, vertSize;
    };
    // Worked values at 600 dpi: Letter's 215.9 mm gives 216 and Legal's 14 in gives 8400 px and
    // 356 mm; A5 across is 210 by 148 mm, or 4961 by 3496 px; B5's 182 mm is 4299.2 px; the user
    // paper's 1000 tenths is 100 mm, or 2362 px.
    const Case cases[] = {
        {"A4 portrait", DMPAPER_A4, DMORIENT_PORTRAIT, 0, 0, 4961, 7016, 210, 297},
        {"A4 landscape", DMPAPER_A4, DMORIENT_LANDSCAPE, 0, 0, 7016, 4961, 297, 210},
        {"Letter", DMPAPER_LETTER, DMORIENT_PORTRAIT, 0, 0, 5100, 6600, 216, 279},
        {"Legal", DMPAPER_LEGAL, DMORIENT_PORTRAIT, 0, 0, 5100, 8400, 216, 356},
        {"A3", DMPAPER_A3, DMORIENT_PORTRAIT, 0, 0, 7016, 9921, 297, 420},
        {"A5 landscape", DMPAPER_A5, DMORIENT_LANDSCAPE, 0, 0, 4961, 3496, 210, 148},
        {"B5", DMPAPER_B5, DMORIENT_PORTRAIT, 0, 0, 4299, 6071, 182, 257},
        {"user-defined", DMPAPER_USER, DMORIENT_PORTRAIT, 1000, 2000, 2362, 4724, 100, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its device mode before GetHandle is asked, so the device facts follow
        // the latest paper.
        SetPaper(c.code, c.orientation, c.width, c.length);
        HDC dc = Printer()->GetHandle();
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.physicalWidth);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.physicalHeight);
        EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), c.horzSize);
        EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), c.vertSize);
    }
}

TEST_F(PrinterTest, OffsetsNarrowThePrintableArea) {
    UseImagePrinter(300, 50, 60);
    HDC dc = Printer()->GetHandle();
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2480);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 50);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 60);
    // HORZRES and VERTRES subtract the offset on both sides: at 300 dpi A4 is 2480 by 3508, so
    // 2480 - 2*50 and 3508 - 2*60.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2480 - 100);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3508 - 120);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
}

TEST_F(PrinterTest, SetPrinterHandleRules) {
    TPrinter* p = Printer();
    WideString device, driver, port;
    HGLOBAL own = nullptr;
    p->GetPrinter(device, driver, port, own);
    ASSERT_NE(own, nullptr);
    // The printer's own handle given back stays as it is.
    p->SetPrinter(device, driver, port, own);
    HGLOBAL again = nullptr;
    p->GetPrinter(device, driver, port, again);
    EXPECT_EQ(again, own);
    // The handle keeps the full DEVMODE size, showing it was neither freed nor replaced.
    EXPECT_EQ(GlobalSize(own), sizeof(DEVMODE));
    // A handle of the caller's becomes the printer's; the old one is freed.
    HGLOBAL given = GlobalAlloc(GHND, sizeof(DEVMODE));
    DEVMODE landscape;
    landscape.dmOrientation = DMORIENT_LANDSCAPE;
    *static_cast<DEVMODE*>(GlobalLock(given)) = landscape;
    GlobalUnlock(given);
    p->SetPrinter(device, driver, port, given);
    p->GetPrinter(device, driver, port, again);
    EXPECT_EQ(again, given);
    // A size of zero shows the printer freed its old handle when it took the caller's.
    EXPECT_EQ(GlobalSize(own), 0u);
    // 7016 is the A4 width at 600 dpi with the paper turned, taken from the caller's device mode.
    EXPECT_EQ(GetDeviceCaps(p->GetHandle(), PHYSICALWIDTH), 7016);
    // No handle: the driver's defaults.
    p->SetPrinter(device, driver, port, nullptr);
    p->GetPrinter(device, driver, port, again);
    EXPECT_NE(again, nullptr);
    // A null handle gets a fresh device mode with the defaults, so A4 stands upright again.
    EXPECT_EQ(GetDeviceCaps(p->GetHandle(), PHYSICALWIDTH), 4961);
    EXPECT_THROW(p->SetPrinter(u"No such printer", driver, port, nullptr), EPrinter);
}

TEST_F(PrinterTest, DeviceCapabilitiesListsThePapers) {
    SetPaper(DMPAPER_USER, DMORIENT_PORTRAIT, 1234, 2345);
    // Null output buffers ask only for the count; the same call with buffers fills them.
    const int n = DeviceCapabilities(u"Kivlib PDF", u"", DC_PAPERS, nullptr, nullptr);
    ASSERT_EQ(n, 7);
    std::vector<std::uint16_t> codes(static_cast<size_t>(n));
    std::vector<TPoint> sizes(static_cast<size_t>(n));
    EXPECT_EQ(DeviceCapabilities(u"Kivlib PDF", u"", DC_PAPERS, codes.data(), nullptr), n);
    EXPECT_EQ(DeviceCapabilities(u"Kivlib PDF", u"", DC_PAPERSIZE, sizes.data(), nullptr), n);
    std::map<int, TPoint> bySize;
    // Codes and sizes are paired by position, so both lists must come in the same order.
    for (int i = 0; i < n; ++i) bySize[codes[static_cast<size_t>(i)]] = sizes[static_cast<size_t>(i)];
    EXPECT_EQ(bySize[DMPAPER_A4].X, 2100);
    EXPECT_EQ(bySize[DMPAPER_A4].Y, 2970);
    EXPECT_EQ(bySize[DMPAPER_LEGAL].Y, 3556);
    // The user-defined entry reports the size currently set in the device mode, 1234 by 2345
    // tenths.
    EXPECT_EQ(bySize[DMPAPER_USER].X, 1234);
    EXPECT_EQ(bySize[DMPAPER_USER].Y, 2345);
    // An unknown printer name answers -1.
    EXPECT_EQ(DeviceCapabilities(u"Elsewhere", u"", DC_PAPERS, nullptr, nullptr), -1);
}

TEST_F(PrinterTest, DeviceCapabilitiesNamesEachPaperInItsSlot) {
    const int n = DeviceCapabilities(u"Kivlib PDF", u"", DC_PAPERS, nullptr, nullptr);
    ASSERT_EQ(DeviceCapabilities(u"Kivlib PDF", u"", DC_PAPERNAMES, nullptr, nullptr), n);
    std::vector<std::uint16_t> codes(static_cast<size_t>(n));
    // One slot more than asked for, filled: nothing may be written past n slots.
    std::vector<char16_t> names(static_cast<size_t>(n + 1) * PaperNameLength, u'#');
    DeviceCapabilities(u"Kivlib PDF", u"", DC_PAPERS, codes.data(), nullptr);
    ASSERT_EQ(DeviceCapabilities(u"Kivlib PDF", u"", DC_PAPERNAMES, names.data(), nullptr), n);
    std::map<int, WideString> byCode;
    for (int i = 0; i < n; ++i) {
        const char16_t* slot = names.data() + static_cast<size_t>(i) * PaperNameLength;
        // Each name sits in a fixed slot of PaperNameLength characters whose last character must
        // be the terminator.
        EXPECT_EQ(slot[PaperNameLength - 1], u'\0') << "slot " << i << " ends in its terminator";
        byCode[codes[static_cast<size_t>(i)]] = WideString(slot);
    }
    EXPECT_EQ(byCode[DMPAPER_A4], u"A4");
    EXPECT_EQ(byCode[DMPAPER_LETTER], u"Letter");
    EXPECT_EQ(byCode[DMPAPER_USER], u"User Defined");
    // The sentinel just past n slots must survive the fill.
    EXPECT_EQ(names[static_cast<size_t>(n) * PaperNameLength], u'#');
    EXPECT_EQ(DeviceCapabilities(u"Elsewhere", u"", DC_PAPERNAMES, names.data(), nullptr), -1);
}

// ---- PDF documents ----

TEST_F(PrinterTest, PdfDocumentPagesTitleAndText) {
    TPrinter* p = Printer();
    p->SetTitle(u"Report 1");
    p->BeginDoc();
    EXPECT_TRUE(p->GetPrinting());
    TCanvas* c = p->GetCanvas();
    c->GetFont()->SetName(u"Arial");
    c->GetFont()->SetSize(12);
    // 12 points at 600 dpi is 12 * 600 / 72 = 100 px; the negative sign marks a character height.
    EXPECT_EQ(c->GetFont()->GetHeight(), -100);  // 12 points at 600 dpi
    c->TextOut(600, 600, u"Hello printer");
    // The next page in landscape, through ResetDC.
    WideString d, drv, port;
    HGLOBAL h = nullptr;
    p->GetPrinter(d, drv, port, h);
    auto* mode = static_cast<DEVMODE*>(GlobalLock(h));
    mode->dmOrientation = DMORIENT_LANDSCAPE;
    // Changing the orientation through ResetDC before NewPage makes only the second page
    // landscape.
    ResetDC(p->GetHandle(), mode);
    GlobalUnlock(h);
    p->NewPage();
    EXPECT_EQ(p->GetPageNumber(), 2);
    c->GetFont()->SetName(u"宋体");
    c->TextOut(600, 600, u"打印中文");
    p->EndDoc();
    EXPECT_FALSE(p->GetPrinting());
    const std::string file = Utf16ToUtf8(p->GetFileName());
    EXPECT_EQ(fs::path(file).filename(), "Report 1.pdf");
    ASSERT_TRUE(fs::exists(file));
    const std::string info = RunCommand("pdfinfo -f 1 -l 2 '" + file + "'");
    EXPECT_NE(info.find("Title: Report 1"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages: 2"), std::string::npos) << info;
    // 595.276 by 841.89 points is A4: 210 mm and 297 mm at 72 points per inch.
    EXPECT_NE(info.find("Page 1 size: 595.276 x 841.89 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 2 size: 841.89 x 595.276 pts"), std::string::npos) << info;
    const std::string text = RunCommand("pdftotext '" + file + "' -");
    EXPECT_NE(text.find("Hello printer"), std::string::npos) << text;
    EXPECT_NE(text.find("打印中文"), std::string::npos) << text;
    const std::string fonts = RunCommand("pdffonts '" + file + "'");
    EXPECT_NE(fonts.find("Liberation"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find(" no  "), std::string::npos) << fonts;  // every font embedded
}

TEST_F(PrinterTest, FileNamesFromTitles) {
    struct Case {
        const char* name;
        WideString title;
        const char* file;
    };
    // The cases run in order and share the folder, so "taken" and "taken twice" depend on the
    // files left by the earlier cases.
    const Case cases[] = {
        {"plain", u"Sheet", "Sheet.pdf"},
        {"taken", u"Sheet", "Sheet (2).pdf"},
        {"taken twice", u"Sheet", "Sheet (3).pdf"},
        {"unsafe characters", u"a/b:c*?", "a_b_c__.pdf"},
        {"empty", u"", "Document.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Printer()->SetTitle(c.title);
        Printer()->BeginDoc();
        Printer()->EndDoc();
        EXPECT_EQ(fs::path(Utf16ToUtf8(Printer()->GetFileName())).filename(), c.file);
        EXPECT_TRUE(fs::exists(c.file));
    }
    // A file set for one document.
    Printer()->SetFileName(u"chosen.pdf");
    Printer()->BeginDoc();
    Printer()->EndDoc();
    EXPECT_TRUE(fs::exists("chosen.pdf"));
    Printer()->SetTitle(u"Next");
    Printer()->BeginDoc();
    Printer()->EndDoc();
    EXPECT_TRUE(fs::exists("Next.pdf"));
}

TEST_F(PrinterTest, AbortLeavesNoFileAndKeepsTheOldOne) {
    std::ofstream("Kept.pdf") << "old";
    Printer()->SetFileName(u"Kept.pdf");
    Printer()->BeginDoc();
    Printer()->GetCanvas()->Rectangle(10, 10, 100, 100);
    Printer()->Abort();
    EXPECT_TRUE(Printer()->GetAborted());
    EXPECT_FALSE(Printer()->GetPrinting());
    // After an abort the earlier file keeps its bytes.
    EXPECT_EQ(ReadAll("Kept.pdf"), "old");
    Printer()->SetTitle(u"Gone");
    Printer()->BeginDoc();
    Printer()->Abort();
    EXPECT_FALSE(fs::exists("Gone.pdf"));
    // Once aborted no document is open, so ending it or starting a new page throws.
    EXPECT_THROW(Printer()->EndDoc(), EPrinter);
    EXPECT_THROW(Printer()->NewPage(), EPrinter);
}

TEST_F(PrinterTest, SameDocumentSameBytesUnderTheTestClock) {
    // With the clock fixed, two runs of the same drawing must produce byte-identical files,
    // creation date included.
    Clock::SetManual(1000);
    for (const char* name : {"one.pdf", "two.pdf"}) {
        Printer()->SetFileName(Utf8ToUtf16(name));
        Printer()->SetTitle(u"Same");
        Printer()->BeginDoc();
        Printer()->GetCanvas()->GetFont()->SetName(u"Arial");
        Printer()->GetCanvas()->TextOut(100, 100, u"Same text 同");
        Printer()->GetCanvas()->Ellipse(200, 200, 400, 300);
        Printer()->EndDoc();
    }
    EXPECT_EQ(ReadAll("one.pdf"), ReadAll("two.pdf"));
    EXPECT_NE(RunCommand("pdfinfo one.pdf").find("CreationDate: Sat Jan 1 00:00:01 2000"), std::string::npos)
        << RunCommand("pdfinfo one.pdf");
}

// ---- The vector canvas against the image canvas ----

// Reads a binary PPM (P6) as rows of TColor.
std::vector<std::vector<TColor>> ReadPpm(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // The single whitespace byte after the maximum value is consumed so that pixel data starts at
    // the right byte; three bytes per pixel assume a maximum of 255.
    in.get();
    std::vector<std::vector<TColor>> rows(static_cast<size_t>(h),
                                          std::vector<TColor>(static_cast<size_t>(w)));
    for (auto& row : rows)
        for (TColor& c : row) {
            unsigned char rgb[3] = {};
            in.read(reinterpret_cast<char*>(rgb), 3);
            c = RGB(rgb[0], rgb[1], rgb[2]);
        }
    return rows;
}

// Covers fills, a wide pen, a dotted pen, an ellipse, a self-crossing five-point star, a hatched
// round rectangle and three bitmap draws.
void DrawShapes(TCanvas& c) {
    c.GetBrush()->SetStyle(bsSolid);
    c.GetBrush()->SetColor(clRed);
    c.GetPen()->SetColor(clBlue);
    c.Rectangle(10, 10, 60, 40);
    c.GetPen()->SetWidth(5);
    c.MoveTo(70, 10);
    c.LineTo(150, 70);
    c.GetPen()->SetWidth(1);
    c.GetPen()->SetStyle(psDot);
    c.MoveTo(10, 90);
    c.LineTo(190, 90);
    c.GetPen()->SetStyle(psSolid);
    c.GetBrush()->SetColor(clLime);
    c.Ellipse(20, 100, 120, 170);
    const TPoint star[] = {{150, 100}, {190, 190}, {110, 130}, {190, 130}, {110, 190}};
    c.GetBrush()->SetColor(clYellow);
    c.Polygon(star);
    c.GetBrush()->SetStyle(bsDiagCross);
    c.GetBrush()->SetColor(clGreen);
    c.RoundRect(130, 10, 195, 60, 20, 20);
    // Pictures: a bitmap stretched, and blitted with a transparent colour
    // and with an operation that reads the page.
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    bitmap.Canvas()->GetBrush()->SetStyle(bsSolid);
    bitmap.Canvas()->GetBrush()->SetColor(clFuchsia);
    bitmap.Canvas()->FillRect(TRect{0, 0, 4, 4});
    bitmap.Canvas()->GetBrush()->SetColor(clNavy);
    // Filling {1,1,3,3} colours the inner 2 x 2 pixels, leaving a one-pixel fuchsia border.
    bitmap.Canvas()->FillRect(TRect{1, 1, 3, 3});
    c.StretchDraw(TRect{10, 100, 22, 112}, &bitmap);
    // Fuchsia pixels are skipped while the 4 x 4 source is scaled to 8 x 8.
    TransparentBlt(&c, 10, 120, 8, 8, bitmap.Canvas(), 0, 0, 4, 4, clFuchsia);
    // SRCINVERT combines the source with the page by XOR.
    BitBlt(&c, 10, 140, 4, 4, bitmap.Canvas(), 0, 0, SRCINVERT);
}

TEST_F(PrinterTest, PdfShapesCoverTheImageCanvasPixels) {
    // The same drawing on a 72 dpi page of images and on a 72 dpi PDF page
    // rendered back by poppler, pixel by pixel: each page pixel is read at
    // the centre of its 4 x 4 block of a 288 dpi rendering, away from the
    // renderer's own edge rules.  The paper is 10 x 10 inches so that the
    // PDF's flipped y axis keeps whole pixels.
    auto draw = [&](TPrinterInfo info) {
        Printer()->SetPrinterList({info});
        // 2540 tenths of a millimetre is 10 inches, 720 px at 72 dpi.
        SetPaper(DMPAPER_USER, DMORIENT_PORTRAIT, 2540, 2540);
        Printer()->SetFileName(u"shapes.pdf");
        Printer()->BeginDoc();
        DrawShapes(*Printer()->GetCanvas());
        Printer()->EndDoc();
    };
    draw(TPrinterInfo{u"PDF 72", TPrinterKind::pkPdf, 72, 0, 0});
    // The rendering must be made before the second draw reuses the file name and replaces the
    // printer list; 800 px at 288 dpi covers the first 200 page pixels.
    ASSERT_EQ(
        std::system(
            "pdftoppm -r 288 -aa no -aaVector no -x 0 -y 0 -W 800 -H 800 -singlefile shapes.pdf shapes"),
        0);
    draw(TPrinterInfo{u"Images 72", TPrinterKind::pkImages, 72, 0, 0});
    ASSERT_EQ(Printer()->Pages().size(), 1u);
    cairo_surface_t* image = Printer()->Pages()[0];
    const auto rows = ReadPpm("shapes.ppm");
    ASSERT_EQ(rows.size(), 800u);
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            // Cairo's 32-bit words are read in native order; the mask drops alpha before
            // converting.
            const auto px = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
            TColor want = PixelToColor(px & 0xFFFFFF);
            // The page has nothing to read: the inverting blit draws as a copy.
            if (x >= 10 && x < 14 && y >= 140 && y < 144)
                want = x >= 11 && x < 13 && y >= 141 && y < 143 ? clNavy : clFuchsia;
            const TColor got = rows[static_cast<size_t>(4 * y + 2)][static_cast<size_t>(4 * x + 2)];
            // Every mismatch is counted, but only the first four are reported to keep the log
            // short.
            if (want != got && ++differing < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " for " << want;
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(PrinterTest, ImagePrinterKeepsPagesToProbe) {
    UseImagePrinter(100, 10, 20);
    Printer()->BeginDoc();
    Printer()->GetCanvas()->GetBrush()->SetStyle(bsSolid);
    Printer()->GetCanvas()->GetBrush()->SetColor(clRed);
    Printer()->GetCanvas()->FillRect(TRect{0, 0, 5, 5});
    Printer()->NewPage();
    Printer()->EndDoc();
    ASSERT_EQ(Printer()->Pages().size(), 2u);
    cairo_surface_t* page = Printer()->Pages()[0];
    // At 100 dpi A4 is 827 by 1169 px, and the page surface leaves out both offsets on each side:
    // 827 - 2*10 and 1169 - 2*20.
    EXPECT_EQ(cairo_image_surface_get_width(page), 827 - 20);
    EXPECT_EQ(cairo_image_surface_get_height(page), 1169 - 40);
    cairo_surface_flush(page);
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(page));
    // FillRect {0,0,5,5} covers x 0 to 4, so pixel 4 is red and pixel 5 still white.
    EXPECT_EQ(PixelToColor(row[4] & 0xFFFFFF), clRed);
    EXPECT_EQ(PixelToColor(row[5] & 0xFFFFFF), clWhite);
}

TEST_F(PrinterTest, MetafileOnAPdfPageStaysVectorsAndText) {
    TMetafile m;
    m.SetWidth(400);
    m.SetHeight(160);
    {
        TMetafileCanvas recorder(&m);
        recorder.GetFont()->SetName(u"宋体");
        recorder.GetFont()->SetHeight(-40);
        recorder.TextOut(0, 0, u"Metafile 文字");
        // A prefix underline is drawn by pango on a layout of its own: it
        // stays text too.
        TRect line{0, 100, 400, 160};
        DrawText(recorder.GetHandle(), u"&Keys", line, DT_LEFT | DT_SINGLELINE);
        recorder.GetBrush()->SetColor(clRed);
        recorder.FillRect(TRect{0, 60, 400, 100});
    }
    Printer()->SetFileName(u"metafile.pdf");
    Printer()->BeginDoc();
    // The 400 x 160 metafile is stretched fourfold into a 1600 x 640 rectangle.
    Printer()->GetCanvas()->StretchDraw(TRect{600, 600, 2200, 1240}, &m);
    Printer()->EndDoc();
    const std::string text = RunCommand("pdftotext metafile.pdf -");
    EXPECT_NE(text.find("Metafile 文字"), std::string::npos) << text;
    // The ampersand is a prefix mark, so the extracted text reads "Keys".
    EXPECT_NE(text.find("Keys"), std::string::npos) << text;
    // No page image: pdfimages lists only its two header lines.
    const std::string images = RunCommand("pdfimages -list metafile.pdf");
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;
}

// ---- CUPS destinations ----

TEST_F(PrinterTest, CupsDestinationsThroughLpstatAndLp) {
    // Stand-ins for the CUPS client: lpstat lists two destinations; lp
    // records its arguments and the job's first bytes.
    fs::create_directories("bin");
    // The list script answers only when called with -e; the lp script treats its fifth argument as
    // the job file.
    std::ofstream("bin/lpstat") << "#!/bin/sh\n[ \"$1\" = -e ] && printf 'Office\\nLab_2\\n'\n";
    std::ofstream("bin/lp") << "#!/bin/sh\necho \"$@\" > " << (FDir / "lp-args").string()
                            << "\nhead -c 5 \"$5\" > " << (FDir / "lp-head").string() << "\n";
    fs::permissions("bin/lpstat", fs::perms::owner_all);
    fs::permissions("bin/lp", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // PATH carries the scripts only while the list is built and while the job is sent, and is put
    // back at once afterwards.
    setenv("PATH", ((FDir / "bin").string() + ":" + oldPath).c_str(), 1);
    Printer()->ResetPrinterList();
    setenv("PATH", oldPath.c_str(), 1);
    const auto names = Printer()->GetPrinters();
    // The built-in PDF printer stays first, followed by the two listed destinations.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], u"Office");
    EXPECT_EQ(names[2], u"Lab_2");
    Printer()->SetPrinterIndex(1);
    Printer()->SetTitle(u"Job");
    setenv("PATH", ((FDir / "bin").string() + ":" + oldPath).c_str(), 1);
    Printer()->BeginDoc();
    Printer()->EndDoc();
    setenv("PATH", oldPath.c_str(), 1);
    const std::string args = ReadAll(FDir / "lp-args");
    // rfind from position 0 checks that the arguments start with the destination and the title.
    EXPECT_EQ(args.rfind("-d Office -t Job ", 0), 0u) << args;
    // The job handed to lp is a PDF, as its first five bytes show.
    EXPECT_EQ(ReadAll(FDir / "lp-head"), "%PDF-");
    EXPECT_FALSE(fs::exists(Utf16ToUtf8(Printer()->GetFileName())));  // the temporary file is gone
}

}  // namespace
}  // namespace kiv
