// Reports printed to the PDF printer and read back the way a reader sees
// them: the file's pages rendered to pixels by pdftoppm, its pictures listed
// by pdfimages, its words as pdftotext places them.  Rich text at a print
// zoom keeps its size relative to the plain text beside it, and a wrapped
// cell's words stay inside it at every zoom; the fill rows under a table keep the table's
// columns; a picture drawn on many cells is stored once, at its own size; a
// chart on the cells keeps its lines and texts; a transparent GIF leaves the
// cell's colour around what it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/KivChart.h"
#include "gif/GIFImage.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "printing/KivPrint.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/printing/PdfReading.h"

namespace kiv {
namespace {

using test::pdfToolOutput;
using test::pdfWords;
using test::TPdfRaster;
using test::TPdfWord;

// The images of a PDF as pdfimages lists them: one line per use on a page.
struct TPdfImage {
    int Page = 0;
    int Width = 0;
    int Height = 0;
    int Object = 0;
};

std::vector<TPdfImage> pdfImages(const std::string& File) {
    std::istringstream lines(pdfToolOutput("pdfimages -list '" + File + "'"));
    std::vector<TPdfImage> images;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        TPdfImage image;
        std::string num, type, colour, comp, bpc, enc, interp;
        if (fields >> image.Page >> num >> type >> image.Width >> image.Height >> colour >> comp >> bpc >>
            enc >> interp >> image.Object)
            images.push_back(image);
    }
    return images;
}

class PrintedPdfTest : public test::GridTest<> {
protected:
    PrintedPdfTest() : test::GridTest<>(test::GridHost::TopLevel) {}
    void SetUp() override {
        GridTest::SetUp();
        print = std::make_unique<TKivPrint>(nullptr);
        print->SetKivGrid(grid.get());
        print->SetHorzAutoCenter(false);
        print->SetShowProgress(false);
        TPageMargins none;
        none.SetLeft(0);
        none.SetTop(0);
        none.SetRight(0);
        none.SetBottom(0);
        print->SetPageMargins(none);
        Printer()->SetPrinterList({TPrinterInfo{u"Pdf", TPrinterKind::pkPdf, 600, 0, 0}});
    }
    void TearDown() override {
        for (const std::string& file : files) std::filesystem::remove(file);
        print.reset();
        Printer()->ResetPrinterList();
        GridTest::TearDown();
    }
    // Prints the report to a new PDF file and answers its name.
    std::string printPdf(const std::string& Name) {
        const std::string file =
            (std::filesystem::temp_directory_path() / ("kiv_printed_" + Name + ".pdf")).string();
        files.push_back(file);
        Printer()->SetFileName(WideString(file.begin(), file.end()));
        print->PrintReport();
        return file;
    }
    // A grid print rectangle on a page rendered at Dpi (no margins).
    static TRect onPage(const TRect& R, int Dpi) {
        const auto at = [Dpi](int V) { return V * Dpi / 96; };
        return TRect{at(R.Left), at(R.Top), at(R.Right), at(R.Bottom)};
    }

    std::unique_ptr<TKivPrint> print;
    std::vector<std::string> files;
};

// ---- Rich text at a print zoom ----

TEST_F(PrintedPdfTest, RichTextGrowsWithThePrintZoomLikePlainText) {
    print->SetPrintGridLine(false);
    grid->SetCols(2);
    grid->SetRows(1);
    grid->SetColWidth(0, 200);
    grid->SetColWidth(1, 200);
    grid->SetRowHeight(0, 40);
    TCellInfo* rich = grid->Cells(0, 0);
    rich->SetCellType(ctRichEdit);
    rich->SetRichText(u"{\\rtf1\\ansi\\fs18 plain {\\b bold}}");
    TCellInfo* plain = grid->Cells(0, 1);
    plain->SetText(u"plain bold");
    constexpr int Dpi = 192;
    struct Ink {
        TRect Rich, Plain;
    };
    const auto inkAt = [&](int Zoom) {
        print->SetPrintZoom(Zoom);
        const TPdfRaster page(printPdf("rich_" + std::to_string(Zoom)), Dpi);
        return Ink{page.InkBox(onPage(rich->GetPrintRect(), Dpi)),
                   page.InkBox(onPage(plain->GetPrintRect(), Dpi))};
    };
    const Ink unzoomed = inkAt(100);
    ASSERT_LT(unzoomed.Rich.Top, unzoomed.Rich.Bottom);
    ASSERT_LT(unzoomed.Plain.Top, unzoomed.Plain.Bottom);
    for (int zoom : {50, 150, 200}) {
        SCOPED_TRACE(zoom);
        const Ink zoomed = inkAt(zoom);
        ASSERT_LT(zoomed.Rich.Top, zoomed.Rich.Bottom);
        const double factor = zoom / 100.0;
        const auto grew = [](const TRect& After, const TRect& Before, bool Across) {
            return Across ? double(After.Right - After.Left) / (Before.Right - Before.Left)
                          : double(After.Bottom - After.Top) / (Before.Bottom - Before.Top);
        };
        // Both texts scale by the zoom, across and down, within a few pixels
        // of rounding.
        for (bool across : {true, false}) {
            EXPECT_NEAR(grew(zoomed.Plain, unzoomed.Plain, across), factor, 0.15 * factor) << across;
            EXPECT_NEAR(grew(zoomed.Rich, unzoomed.Rich, across), factor, 0.15 * factor) << across;
        }
    }
}

// The words inside Box, line by line from the top.
std::vector<std::vector<std::string>> linesIn(const std::vector<TPdfWord>& Words, const TRect& Box) {
    std::vector<const TPdfWord*> inside;
    for (const TPdfWord& w : Words) {
        const double middle = (w.Top + w.Bottom) / 2;
        if (middle > Box.Top && middle < Box.Bottom && w.Left < Box.Right && w.Right > Box.Left)
            inside.push_back(&w);
    }
    std::stable_sort(inside.begin(), inside.end(),
                     [](const TPdfWord* a, const TPdfWord* b) { return a->Top < b->Top - 2; });
    std::vector<std::vector<std::string>> lines;
    double top = -1e9;
    for (const TPdfWord* w : inside) {
        if (w->Top > top + 2) {
            lines.emplace_back();
            top = w->Top;
        }
        lines.back().push_back(w->Text);
    }
    return lines;
}

TEST_F(PrintedPdfTest, AWrappedCellBreaksItsLinesAtTheWidthItIsPrintedAtEveryZoom) {
    // The remark of an invoice over five columns, word-wrapped, Arial 10 pt,
    // as a rich cell (one word bold and red) and as a plain cell below it.
    // At 550 pixels the rich text's first line at zoom 100 ends with
    // "accepted"; a layout as wide as the cell with its margins takes
    // "within" as well, which the text rectangle then cuts.
    print->SetOrientation(poLandscape);  // 150 % still fits across the page
    grid->SetCols(5);
    grid->SetRows(2);
    for (int c = 0; c < 5; ++c) grid->SetColWidth(c, 110);
    const WideString head(u"备注 Remarks: 货到付款，七日内无理由退换。Payment on delivery; returns ");
    const WideString tail(u"within seven days. Remember everything.");
    WideString rtf(u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 ");
    for (char16_t ch : head)
        rtf.append(ch < 0x80 ? WideString(1, ch) : u"\\u" + IntToStr(static_cast<short>(ch)) + u"?");
    rtf.append(u"{\\b\\cf1 accepted} ").append(tail).append(u"}");
    struct Row {
        const char* Name;
        bool Rich;
    };
    const Row rows[] = {{"rich", true}, {"plain", false}};
    for (int r = 0; r < 2; ++r) {
        grid->SetRowHeight(r, 60);
        TCellInfo* cell = grid->Cells(r, 0);
        cell->SetCols(5);
        cell->SetWordWrap(true);
        if (rows[r].Rich) {
            cell->SetCellType(ctRichEdit);
            cell->SetRichText(rtf);
        } else {
            cell->SetText(head + u"accepted " + tail);
            cell->GetFont()->SetName(u"Arial");
            cell->GetFont()->SetSize(10);
        }
    }
    const std::vector<std::string> words = {"Remarks:", "on",    "delivery;", "returns",  "accepted",
                                            "within",   "seven", "days.",     "Remember", "everything."};
    std::vector<std::vector<std::string>> richAt100;
    for (int zoom : {100, 50, 70, 90, 150}) {
        SCOPED_TRACE(zoom);
        print->SetPrintZoom(zoom);
        const std::vector<TPdfWord> printed = pdfWords(printPdf("wrapped_" + std::to_string(zoom)));
        for (int r = 0; r < 2; ++r) {
            SCOPED_TRACE(rows[r].Name);
            const TRect box = grid->Cells(r, 0)->GetPrintRect();
            const auto lines = linesIn(printed, box);
            std::vector<std::string> found;
            for (const auto& line : lines) found.insert(found.end(), line.begin(), line.end());
            for (const std::string& word : words)
                EXPECT_NE(std::find(found.begin(), found.end(), word), found.end()) << word;
            // No word reaches past the cell's right edge, where it would be cut.
            for (const TPdfWord& w : printed) {
                if ((w.Top + w.Bottom) / 2 > box.Top && (w.Top + w.Bottom) / 2 < box.Bottom) {
                    EXPECT_LE(w.Right, box.Right - 0.5) << w.Text;
                }
            }
            if (!rows[r].Rich) continue;
            // The rich text is a picture of its layout at zoom 100: the same lines.
            ASSERT_GE(lines.size(), 2u);
            if (zoom == 100)
                richAt100 = lines;
            else
                EXPECT_EQ(lines, richAt100);
        }
    }
    EXPECT_EQ(richAt100.front().back(), "accepted");
}

// ---- Fill rows ----

TEST_F(PrintedPdfTest, FillRowsKeepTheColumnsOfTheTableAbove) {
    grid->SetCols(3);
    grid->SetRows(4);
    grid->SetColWidth(0, 40);
    grid->SetColWidth(1, 300);
    grid->SetColWidth(2, 80);
    grid->SetLineColor(clBlack);
    print->SetAutoFillPageFooter(true);
    constexpr int Dpi = 96;
    const TPdfRaster page(printPdf("fill_rows"), Dpi);
    const TRect body = onPage(grid->GetCellPrintRect(1, 0), Dpi);
    const TRect last = onPage(grid->GetCellPrintRect(grid->GetRows() - 1, 0), Dpi);
    const int tableY = (body.Top + body.Bottom) / 2;
    // The middle of the second fill row, well below the table.
    const int fillY = last.Bottom + grid->GetDefaultRowHeight() * 3 / 2;
    const std::vector<int> table = page.VerticalLines(tableY);
    ASSERT_EQ(table.size(), 4u) << "the table's left edge and its three column edges";
    EXPECT_NEAR(table[1] - table[0], 40, 2);
    EXPECT_NEAR(table[2] - table[1], 300, 2);
    const std::vector<int> fill = page.VerticalLines(fillY);
    ASSERT_EQ(fill.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) EXPECT_NEAR(fill[i], table[i], 1) << i;
}

// ---- Pictures ----

// The colour of a quadrant of the pictures below.
TColor quadrantColour(bool Left, bool Top) {
    return RGB(Left ? 200 : 20, Top ? 200 : 20, Left == Top ? 40 : 220);
}

// A picture of four coloured quadrants; Noise varies every pixel by up to
// 16 a channel, so that the picture does not compress to nearly nothing.
std::unique_ptr<TBitmap> quadrants(int W, int H, bool Noise) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(W, H);
    unsigned seed = 12345;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const TColor base = quadrantColour(x < W / 2, y < H / 2);
            int r = base & 0xFF, g = (base >> 8) & 0xFF, b = (base >> 16) & 0xFF;
            if (Noise) {
                seed = seed * 1103515245u + 12345u;
                r += static_cast<int>((seed >> 16) % 32) - 16;
                g += static_cast<int>((seed >> 21) % 32) - 16;
                b += static_cast<int>((seed >> 26) % 32) - 16;
            }
            bitmap->SetPixels(x, y, RGB(r, g, b));
        }
    return bitmap;
}

TEST_F(PrintedPdfTest, APictureOnManyCellsIsStoredOnceAtItsOwnSize) {
    print->SetPrintGridLine(false);
    struct Case {
        const char* name;
        int pictureW, pictureH;
        int cols, rows;
        int cellW, cellH;
        bool noise;
    };
    const Case cases[] = {
        {"a photo on fifty stretched cells", 400, 300, 2, 25, 200, 150, true},
        {"a seal stretched up on one cell", 48, 48, 1, 1, 120, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        print->SetKivGrid(grid.get());
        grid->SetCols(c.cols);
        grid->SetRows(c.rows);
        const auto picture = quadrants(c.pictureW, c.pictureH, c.noise);
        for (int col = 0; col < c.cols; ++col) grid->SetColWidth(col, c.cellW);
        for (int row = 0; row < c.rows; ++row) {
            grid->SetRowHeight(row, c.cellH);
            for (int col = 0; col < c.cols; ++col) {
                TCellInfo* cell = grid->Cells(row, col);
                cell->SetGraphicLMargin(0);
                cell->SetGraphicTMargin(0);
                cell->SetGraphicRMargin(0);
                cell->SetGraphicBMargin(0);
                cell->SetStretch(true);
                cell->GetGraphic()->SetGraphic(picture.get());
            }
        }
        const std::string file = printPdf("pictures");
        const std::vector<TPdfImage> images = pdfImages(file);
        ASSERT_FALSE(images.empty());
        std::set<int> objects;
        for (const TPdfImage& image : images) {
            objects.insert(image.Object);
            EXPECT_EQ(image.Width, c.pictureW);
            EXPECT_EQ(image.Height, c.pictureH);
        }
        EXPECT_EQ(objects.size(), 1u);
        if (c.noise) {
            EXPECT_LT(std::filesystem::file_size(file), 2u * 1024 * 1024);
        }

        // What is drawn stays as it was: each quadrant in its colour, sharp
        // up to a few pixels from the middle lines.
        constexpr int Dpi = 96;
        const TPdfRaster page(file, Dpi);
        const TRect r = onPage(grid->GetCellPrintRect(0, 0), Dpi);
        const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
        const auto near = [&](int X, int Y) {
            const TColor want = quadrantColour(X < midX, Y < midY), got = page.At(X, Y);
            const int tolerance = c.noise ? 20 : 2;
            for (int shift : {0, 8, 16})
                if (std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) > tolerance)
                    return false;
            return true;
        };
        for (int dx : {-1, 1})
            for (int dy : {-1, 1}) {
                EXPECT_TRUE(near(midX + dx * 3, midY + dy * 3)) << dx << "," << dy;
                EXPECT_TRUE(near(midX + dx * (r.Right - r.Left) / 4, midY + dy * (r.Bottom - r.Top) / 4))
                    << dx << "," << dy;
            }
    }
}

// ---- A dense page ----

// Many small cells at a small print zoom, on two landscape pages: every
// cell's text is on its page, as a reader extracts it, and shows (nothing
// is painted over it: each cell leaves some ink).  Each text is a "k" and
// four digits, so none can be found inside two neighbours run together.
TEST_F(PrintedPdfTest, EveryCellOfADensePageIsPrinted) {
    constexpr int Rows = 100, Cols = 12;
    grid->SetRows(Rows);
    grid->SetCols(Cols);
    const auto token = [](int Row, int Col) {
        char text[8];
        std::snprintf(text, sizeof text, "k%04d", Row * Cols + Col);
        return std::string(text);
    };
    grid->OnGetText = [&](TObject*, int Row, int Col, WideString& Text) {
        const std::string t = token(Row, Col);
        Text = WideString(t.begin(), t.end());
    };
    print->SetOrientation(poLandscape);
    print->SetPrintZoom(43);
    const std::string file = printPdf("dense");
    const std::vector<TRect>& pages = print->GetPageList();
    ASSERT_EQ(pages.size(), 2u);
    std::set<std::string> missing;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) missing.insert(token(r, c));
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const std::string text = pdfToolOutput("pdftotext -f " + std::to_string(p + 1) + " -l " +
                                               std::to_string(p + 1) + " '" + file + "' -");
        const TRect& page = pages[p];
        // Rows from Left to Right, columns from Top to Bottom.
        const TRect range =
            print->CalPrintViewRegion(page.Right - page.Left, page.Bottom - page.Top, page.Left, page.Top);
        int cells = 0;
        for (int r = range.Left; r <= range.Right; ++r)
            for (int c = range.Top; c <= range.Bottom; ++c) {
                EXPECT_NE(text.find(token(r, c)), std::string::npos) << token(r, c);
                missing.erase(token(r, c));
                ++cells;
            }
        const TPdfRaster raster(file, 96, static_cast<int>(p + 1));
        ASSERT_GT(raster.Width, 0);
        int ink = 0;
        for (int y = 0; y < raster.Height; ++y)
            for (int x = 0; x < raster.Width; ++x) ink += raster.Ink(x, y) ? 1 : 0;
        EXPECT_GT(ink, cells);
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " cells on no page, the first " << *missing.begin();
}

// ---- Charts on cells ----

TEST_F(PrintedPdfTest, AChartPrintsItsLinesAndTextsAsDrawnAtEveryZoom) {
    // A chart anchored to the cells prints as shapes and text, as sharp as
    // the cells around it: the PDF holds no picture of it, and its title and
    // axis labels read back as text.
    grid->SetCols(6);
    grid->SetRows(12);
    grid->Cells(0, 0)->SetText(u"cell beside");
    TKivChart* chart = grid->InsertChart(u"Chart1", 1, 1, false);
    ASSERT_NE(chart, nullptr);
    chart->SetWidth(300);
    chart->SetHeight(180);
    chart->GetTitle()->SetText(u"Quarterly Sales");
    TKivSeries* series = chart->AddSeries(stVertBar);
    series->Add(40, u"Spring");
    series->Add(70, u"Autumn");
    for (int zoom : {100, 150}) {
        SCOPED_TRACE(zoom);
        print->SetPrintZoom(zoom);
        const std::string file = printPdf("chart_" + std::to_string(zoom));
        EXPECT_TRUE(pdfImages(file).empty()) << "the chart is no picture";
        const std::string text = pdfToolOutput("pdftotext '" + file + "' -");
        for (const char* word : {"cell beside", "Quarterly Sales", "Spring", "Autumn", "60"})
            EXPECT_NE(text.find(word), std::string::npos) << word;
    }
}

// ---- Transparent pictures ----

// A Size x Size GIF: a green disc, the pixels around it of a colour index
// marked transparent.
std::unique_ptr<TGIFImage> greenDisc(int Size) {
    auto gif = std::make_unique<TGIFImage>();
    gif->SetWidth(Size);
    gif->SetHeight(Size);
    gif->ColorMap().Add(TGIFColor{0, 0, 0});
    gif->ColorMap().Add(TGIFColor{0, 200, 0});
    auto frame = std::make_unique<TGIFSubImage>(gif.get());
    frame->DoSetBounds(0, 0, Size, Size);
    const int c = Size / 2, r = Size * 3 / 8;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            frame->Data()[static_cast<size_t>(y) * Size + x] =
                (x - c) * (x - c) + (y - c) * (y - c) <= r * r ? 1 : 0;
    frame->Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(frame.get()));
    frame->SetTransparency(true, 0);
    gif->Add(std::move(frame));
    return gif;
}

TEST_F(PrintedPdfTest, ATransparentGifShowsTheCellColourAroundItsDisc) {
    print->SetPrintGridLine(false);
    constexpr int Size = 32, Dpi = 96;
    const auto disc = greenDisc(Size);
    // Where a whole picture lies in the cell (at Dpi).
    struct Case {
        const char* name;
        bool tile;
        int pictureX, pictureY;  // from the cell's top-left
    };
    const Case cases[] = {
        {"plain, centred", false, 32, 16},
        {"tiled from the top-left", true, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        print->SetKivGrid(grid.get());
        grid->SetCols(1);
        grid->SetRows(1);
        grid->SetColWidth(0, 3 * Size);
        grid->SetRowHeight(0, 2 * Size);
        TCellInfo* cell = grid->Cells(0, 0);
        cell->SetBackColor(clYellow);
        cell->SetGraphicLMargin(0);
        cell->SetGraphicTMargin(0);
        cell->SetGraphicRMargin(0);
        cell->SetGraphicBMargin(0);
        cell->SetTileGraphic(c.tile);
        cell->GetGraphic()->SetGraphic(disc.get());
        const TPdfRaster page(printPdf("transparent_gif"), Dpi);
        const TRect r = onPage(grid->GetCellPrintRect(0, 0), Dpi);
        const int x = r.Left + c.pictureX, y = r.Top + c.pictureY;
        // Within a few steps a channel: the page is rendered back from PDF.
        const auto near = [&](TPoint At, TColor Want) {
            const TColor got = page.At(At.X, At.Y);
            for (int shift : {0, 8, 16})
                if (std::abs(int((Want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) > 4) return false;
            return true;
        };
        EXPECT_TRUE(near(TPoint{x + Size / 2, y + Size / 2}, RGB(0, 200, 0))) << "the disc";
        for (const TPoint corner : {TPoint{x + 2, y + 2}, TPoint{x + Size - 3, y + Size - 3}})
            EXPECT_TRUE(near(corner, clYellow))
                << "around the disc: " << std::hex << page.At(corner.X, corner.Y);
    }
}

}  // namespace
}  // namespace kiv
