// bench_print: paginates and prints two grids of 10 columns (Chinese and
// Latin texts, numbers, three columns of numbers with thousand separators
// and one of amounts in ruled digit cells; frames after the first column and
// under every fifth row), one of 1,000 rows and one of 100,000 rows,
// completely to PDF files through TKivPrint on the default PDF printer, in
// one run.  It prints each grid's pages and time per page, then
//   pdf size ratio: Y   the bytes of the 1,000-row grid's first ten pages
//                       printed alone (PrintRange "1-10") over the bytes of
//                       the same ten pages drawn with direct cairo and pango
//                       calls (same fills, lines and clipped texts);
//   dense page time ratio: Z  120 x 30 short cells on landscape paper
//                       printed at zoom 43 (fitted to the page's width, two
//                       pages) over the same cells at zoom 100 (8 pages):
//                       printing costs by the cells, whatever the zoom;
//   print time ratio: X time per page at 100,000 rows over at 1,000 rows, last.
// Times are the process's CPU time (the wall time is printed beside it): the
// machines this runs on are shared, and waiting for a processor is not the
// printing's cost.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "grid/KivGrid.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Text.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "printing/KivPrint.h"

using namespace kiv;

namespace {

constexpr int kCols = 10;

std::string CellText(int Row, int Col) {
    switch (Col) {
        case 0:
            return std::to_string(Row + 1);
        case 1:
            return "商品名称 " + std::to_string(Row);
        case 2:
            return "Product line " + std::to_string(Row % 997);
        default: {
            char number[32];
            std::snprintf(number, sizeof number, "%d.%02d", (Row * 37 + Col * 101) % 100000,
                          (Row + Col) % 100);
            return number;
        }
    }
}

// Columns whose numbers print with thousand separators, and the column of
// amounts printed one digit per ruled digit cell.
bool SeparatedColumn(int Col) { return Col >= 3 && Col <= 5; }
constexpr int kCurrencyCol = 9;

// "12345.67" as it prints with separators: "12,345.67".
std::string Separated(const std::string& Number) {
    const size_t point = std::min(Number.find('.'), Number.size());
    std::string out;
    for (size_t i = 0; i < Number.size(); ++i) {
        if (i > 0 && i < point && (point - i) % 3 == 0) out.push_back(',');
        out.push_back(Number[i]);
    }
    return out;
}

// The frames of the bench grids: 2 pixels wide in navy, right of the first
// column and under every fifth row.  As in a sheet, both cells along such a
// line carry the frame (the later one draws its side over the earlier's).
constexpr int kFrameWidth = 2;
constexpr TColor kFrameColor = 0x800000;
bool RightFramed(int Col) { return Col == 0; }
bool BottomFramed(int Row) { return Row % 5 == 4; }
bool LeftFramed(int Col) { return RightFramed(Col - 1); }
bool TopFramed(int Row) { return Row > 0 && BottomFramed(Row - 1); }

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A grid of Rows x 10 whose texts come from OnGetText, and its print
// component (no progress form, no centring).
struct Report {
    std::unique_ptr<TKivGrid> Grid;
    std::unique_ptr<TKivPrint> Print;
    explicit Report(int Rows) {
        Grid = std::make_unique<TKivGrid>(nullptr);
        Grid->SetCols(kCols);
        Grid->SetRows(Rows);
        for (int c = 0; c < kCols; ++c) Grid->SetColWidth(c, c == 1 || c == 2 || c == kCurrencyCol ? 96 : 60);
        for (int c = 3; c <= 5; ++c) {
            Grid->GetColumns(c)->SetValueType(vtFloat);
            Grid->GetColumns(c)->SetThousandSeparators(true);
        }
        TKivColumn* amounts = Grid->GetColumns(kCurrencyCol);
        amounts->SetValueType(vtCurrency);
        amounts->SetShowCurrencyLine(true);
        amounts->SetPrintCurrencyLine(true);
        Grid->OnGetText = [](TObject*, int Row, int Col, WideString& Text) {
            Text = Utf8ToUtf16(CellText(Row, Col));
        };
        Grid->OnGetCellData = [](TObject*, int Row, int Col, TCellData* Data) {
            if (RightFramed(Col)) {
                Data->SetRightFrame(true);
                Data->SetRightFrameWidth(kFrameWidth);
                Data->SetRightFrameColor(kFrameColor);
            }
            if (BottomFramed(Row)) {
                Data->SetBottomFrame(true);
                Data->SetBottomFrameWidth(kFrameWidth);
                Data->SetBottomFrameColor(kFrameColor);
            }
            if (LeftFramed(Col)) {
                Data->SetLeftFrame(true);
                Data->SetLeftFrameWidth(kFrameWidth);
                Data->SetLeftFrameColor(kFrameColor);
            }
            if (TopFramed(Row)) {
                Data->SetTopFrame(true);
                Data->SetTopFrameWidth(kFrameWidth);
                Data->SetTopFrameColor(kFrameColor);
            }
        };
        Print = std::make_unique<TKivPrint>(nullptr);
        Print->SetKivGrid(Grid.get());
        Print->SetShowProgress(false);
        Print->SetHorzAutoCenter(false);
        Print->SetDocumentName(u"bench");
    }
};

struct Run {
    int Pages = 0;
    double Seconds = 0;  // CPU
    double Wall = 0;
};

Run PrintAll(Report& R, const std::string& File, const WideString& Range) {
    Printer()->SetFileName(Utf8ToUtf16(File));
    R.Print->PrintRange = Range;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    R.Print->PrintReport();
    Run run;
    run.Seconds = CpuSeconds() - cpu;
    run.Wall = ::Seconds(start);
    run.Pages = R.Print->GetPageCount();
    return run;
}

// ---- Direct cairo and pango calls ----

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// An amount in ruled digit cells of 12 screen pixels from the inner right
// edge Right leftwards: a line left of every digit cell (red after the two
// decimals, green after every third digit further left, silver elsewhere)
// and one digit per cell, clipped to the cell.
void DirectDigits(cairo_t* cr, PangoContext* context, PangoFontDescription* font, const std::string& Amount,
                  int X0, int Y0, int X1, int Y1, int Right, double Scale) {
    const int width = static_cast<int>(RoundHalfAway(12 * Scale));
    const int pen = static_cast<int>(RoundHalfAway(Scale));
    cairo_save(cr);
    cairo_rectangle(cr, X0 - 1, Y0, X1 - X0 + 2, Y1 - Y0);
    cairo_clip(cr);
    int group = 2, count = 0;
    bool decimals = true;
    for (int k = 1, x = Right - width; x >= X0 - 1; ++k, x -= width) {
        ++count;
        if (count == group) {
            cairo_set_source_rgb(cr, decimals ? 1 : 0, decimals ? 0 : 0x80 / 255.0, 0);
            group = 3;
            count = 0;
            decimals = false;
        } else {
            cairo_set_source_rgb(cr, 0xC0 / 255.0, 0xC0 / 255.0, 0xC0 / 255.0);
        }
        cairo_rectangle(cr, x, Y0, pen, Y1 - Y0);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    int x = Right;
    for (auto it = Amount.rbegin(); it != Amount.rend(); ++it) {
        if (*it == '.') continue;
        x -= width;
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, &*it, 1);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        cairo_move_to(cr, x + (width - w) / 2 + 1, Y0 + (Y1 - Y0 - h) / 2);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    cairo_restore(cr);
}

// The first Pages pages of R drawn as DrawPrn draws them: per cell a fill,
// its right and bottom grid lines (left and top on the page's first column
// and row), and its text on one line, clipped to the cell; then the frames
// over the lines.
void Direct(Report& R, int Pages, const std::string& File) {
    EnsureFontsLoaded();
    TKivPrint& print = *R.Print;
    TCustomKivGrid& grid = *R.Grid;
    const int dpi = HPointsPerInch(ConvertDC());
    const double scale = dpi / 96.0;
    const int left = static_cast<int>(std::max<Int64>(XmmToPrinterPixel(15), PrinterOffsetX()));
    const int top = static_cast<int>(std::max<Int64>(YmmToPrinterPixel(15), PrinterOffsetY()));
    std::string bytes;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(Append, &bytes, 2100 * 72.0 / 254, 2970 * 72.0 / 254);
    cairo_surface_set_device_scale(surface, 72.0 / dpi, 72.0 / dpi);
    cairo_t* cr = cairo_create(surface);
    PangoContext* context = pango_cairo_create_context(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    PangoFontDescription* font = pango_font_description_from_string("Tahoma");
    pango_font_description_set_absolute_size(font, RoundHalfAway(8 * 96.0 / 72.0 * scale) * PANGO_SCALE);
    const int pen = static_cast<int>(RoundHalfAway(scale));
    const std::vector<TRect>& pages = print.GetPageList();
    auto edge = [&](int Value, int Offset, int Origin) {
        return static_cast<int>(RoundHalfAway((Value - Offset) * scale)) + Origin;
    };
    for (int p = 0; p < Pages && p < static_cast<int>(pages.size()); ++p) {
        if (p > 0) cairo_show_page(cr);
        const TRect page = pages[static_cast<size_t>(p)];
        const TRect range =
            print.CalPrintViewRegion(page.Right - page.Left, page.Bottom - page.Top, page.Left, page.Top);
        for (int row = range.Left; row <= range.Right; ++row)
            for (int col = range.Top; col <= range.Bottom; ++col) {
                const TRect c = grid.GetCellPrintRect(row, col);
                const int x0 = edge(c.Left, page.Left, left), y0 = edge(c.Top, page.Top, top);
                const int x1 = edge(c.Right, page.Left, left), y1 = edge(c.Bottom, page.Top, top);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
                cairo_fill(cr);
                if (col == kCurrencyCol) {
                    DirectDigits(cr, context, font, CellText(row, col), x0, y0, x1, y1,
                                 edge(c.Right - 1, page.Left, left), scale);
                    continue;
                }
                const std::string text =
                    SeparatedColumn(col) ? Separated(CellText(row, col)) : CellText(row, col);
                cairo_save(cr);
                cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
                cairo_clip(cr);
                PangoLayout* layout = pango_layout_new(context);
                pango_layout_set_font_description(layout, font);
                pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
                int w = 0, h = 0;
                pango_layout_get_pixel_size(layout, &w, &h);
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_move_to(cr, x0 + 2, y0 + (y1 - y0 - h) / 2);
                pango_cairo_show_layout(cr, layout);
                g_object_unref(layout);
                cairo_restore(cr);
            }
        // The lines over all the cells, as the frames pass draws them.
        cairo_set_source_rgb(cr, 0xC0 / 255.0, 0xC0 / 255.0, 0xC0 / 255.0);
        for (int row = range.Left; row <= range.Right; ++row)
            for (int col = range.Top; col <= range.Bottom; ++col) {
                const TRect c = grid.GetCellPrintRect(row, col);
                const int x0 = edge(c.Left, page.Left, left), y0 = edge(c.Top, page.Top, top);
                const int x1 = edge(c.Right, page.Left, left), y1 = edge(c.Bottom, page.Top, top);
                if (col == range.Top) cairo_rectangle(cr, x0, y0, pen, y1 - y0 + 1);
                if (row == range.Left) cairo_rectangle(cr, x0, y0, x1 - x0 + 1, pen);
                cairo_rectangle(cr, x1, y0, pen, y1 - y0 + 1);
                cairo_rectangle(cr, x0, y1, x1 - x0 + 1, pen);
                cairo_fill(cr);
            }
        // The frames, as wide as the print component scales them.
        const int frame = static_cast<int>(kFrameWidth * print.Line_Scale(scale));
        cairo_set_source_rgb(cr, 0, 0, 0x80 / 255.0);
        for (int row = range.Left; row <= range.Right; ++row)
            for (int col = range.Top; col <= range.Bottom; ++col) {
                const TRect c = grid.GetCellPrintRect(row, col);
                const int x0 = edge(c.Left, page.Left, left), y0 = edge(c.Top, page.Top, top);
                const int x1 = edge(c.Right, page.Left, left), y1 = edge(c.Bottom, page.Top, top);
                if (RightFramed(col)) cairo_rectangle(cr, x1 - frame / 2, y0, frame, y1 - y0);
                if (BottomFramed(row)) cairo_rectangle(cr, x0, y1 - frame / 2, x1 - x0, frame);
            }
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    std::ofstream(File, std::ios::binary) << bytes;
    pango_font_description_free(font);
    cairo_font_options_destroy(options);
    g_object_unref(context);
}

// ---- A dense page ----

// 120 rows x Cols columns of short texts on landscape paper, printed at
// print zoom Zoom: 30 columns at zoom 43 fit the page's width (2 pages) and
// take 8 pages at zoom 100; 60 columns at zoom 20 put all 7,200 cells on
// one page.
Run PrintDense(int Cols, int Zoom, const std::string& File) {
    TKivGrid grid(nullptr);
    grid.SetCols(Cols);
    grid.SetRows(120);
    grid.OnGetText = [Cols](TObject*, int Row, int Col, WideString& Text) {
        Text = Utf8ToUtf16(std::to_string(Row * Cols + Col));
    };
    TKivPrint print(nullptr);
    print.SetKivGrid(&grid);
    print.SetShowProgress(false);
    print.SetHorzAutoCenter(false);
    print.SetDocumentName(u"dense");
    print.SetOrientation(poLandscape);
    print.SetPrintZoom(Zoom);
    Printer()->SetFileName(Utf8ToUtf16(File));
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    print.PrintReport();
    Run run;
    run.Seconds = CpuSeconds() - cpu;
    run.Wall = ::Seconds(start);
    run.Pages = print.GetPageCount();
    return run;
}

// The dense prints side by side; answers the time at zoom 43 over the time
// of the same cells at zoom 100.
double DenseRatio(const std::string& File) {
    PrintDense(30, 100, File);  // warm-up
    struct Case {
        int Cols, Zoom;
    };
    double seconds[4] = {};
    const Case cases[] = {{30, 100}, {30, 43}, {60, 100}, {60, 20}};
    for (int i = 0; i < 4; ++i) {
        const Run run = PrintDense(cases[i].Cols, cases[i].Zoom, File);
        seconds[i] = run.Seconds;
        std::printf("dense %d x 120 at zoom %d: %d pages, %.3f s CPU (%.3f s wall), %.3f ms per cell\n",
                    cases[i].Cols, cases[i].Zoom, run.Pages, run.Seconds, run.Wall,
                    run.Seconds * 1000 / (cases[i].Cols * 120));
    }
    std::printf("dense 60 columns, zoom 20 over zoom 100: %.2f\n", seconds[3] / seconds[2]);
    std::filesystem::remove(File);
    return seconds[1] / seconds[0];
}

}  // namespace

// With --ten only the ten-page comparison runs and its two files stay in
// the temporary folder; with --dense only the dense-page prints run.
int main(int argc, char** argv) {
    const bool tenOnly = argc > 1 && std::string(argv[1]) == "--ten";
    const auto dir = std::filesystem::temp_directory_path();
    const std::string small = (dir / "bench_print_1000.pdf").string();
    const std::string large = (dir / "bench_print_100000.pdf").string();
    const std::string ten = (dir / "bench_print_ten.pdf").string();
    const std::string direct = (dir / "bench_print_direct.pdf").string();

    const std::string dense = (dir / "bench_print_dense.pdf").string();
    if (argc > 1 && std::string(argv[1]) == "--dense") {
        std::printf("dense page time ratio: %.2f\n", DenseRatio(dense));
        return 0;
    }
    Report smallReport(1000);
    if (tenOnly) {
        PrintAll(smallReport, ten, u"1-10");
        Direct(smallReport, 10, direct);
        std::printf("%s: %zu bytes\n%s: %zu bytes\n", ten.c_str(),
                    static_cast<size_t>(std::filesystem::file_size(ten)), direct.c_str(),
                    static_cast<size_t>(std::filesystem::file_size(direct)));
        return 0;
    }
    Report largeReport(100000);
    // A warm-up of the small grid loads fonts and the printer once.
    PrintAll(smallReport, small, u"");
    const Run smallRun = PrintAll(smallReport, small, u"");
    const Run largeRun = PrintAll(largeReport, large, u"");
    const double smallPerPage = smallRun.Seconds / std::max(1, smallRun.Pages);
    const double largePerPage = largeRun.Seconds / std::max(1, largeRun.Pages);
    std::printf("1000 rows: %d pages, %.3f s CPU (%.3f s wall), %.2f ms per page\n", smallRun.Pages,
                smallRun.Seconds, smallRun.Wall, smallPerPage * 1000);
    std::printf("100000 rows: %d pages, %.3f s CPU (%.3f s wall), %.2f ms per page\n", largeRun.Pages,
                largeRun.Seconds, largeRun.Wall, largePerPage * 1000);

    PrintAll(smallReport, ten, u"1-10");
    Direct(smallReport, 10, direct);
    const auto ourBytes = std::filesystem::file_size(ten), directBytes = std::filesystem::file_size(direct);
    std::printf("first ten pages: %zu bytes printed, %zu bytes direct\n", static_cast<size_t>(ourBytes),
                static_cast<size_t>(directBytes));
    std::printf("pdf size ratio: %.2f\n", static_cast<double>(ourBytes) / static_cast<double>(directBytes));
    std::printf("dense page time ratio: %.2f\n", DenseRatio(dense));
    std::printf("print time ratio: %.2f\n", largePerPage / smallPerPage);
    for (const std::string& f : {small, large, ten, direct}) std::filesystem::remove(f);
    return 0;
}
