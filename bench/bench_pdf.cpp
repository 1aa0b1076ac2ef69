// bench_pdf: draws the same 10,000 cells (a fill, four border lines, a
// clipped Chinese and Latin text each) to a PDF twice: through the printer's
// canvas of the default printer (600 dpi, A4), and with direct cairo and
// pango calls on a cairo PDF surface of the same pages (the yardstick).  It
// prints each run's bytes and time, then
//   pdf size ratio: X   (our bytes / direct bytes)
//   pdf time ratio: Y   (our time / direct time), last.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Strings.h"
#include "platform/graphics/Text.h"
#include "platform/print/Printers.h"

using namespace kiv;

namespace {

constexpr int kCells = 10000;
// Cell sizes are in 600-dpi device pixels, the unit both runs draw in.
constexpr int kCellWidth = 590, kCellHeight = 150;  // device pixels at 600 dpi
constexpr int kDpi = 600;
// A4 at 600 dpi is 210 mm / 25.4 × 600 ≈ 4961 by 297 mm ≈ 7016 pixels.
constexpr int kPageWidth = 4961, kPageHeight = 7016;
// 4961 / 590 gives 8 columns and 7016 / 150 gives 46 rows, so a page holds 368 cells and 10,000
// cells fill 28 pages.
constexpr int kColumns = kPageWidth / kCellWidth, kRows = kPageHeight / kCellHeight;

// Each text mixes Chinese and Latin, so glyphs of both scripts end up in the PDF.
std::string CellText(int i) { return "单元格 Cell " + std::to_string(i) + " 合计 Total"; }

// Calls f(x, y, i) for every cell and newPage() between pages.
template <class Cell, class Page>
void Layout(Cell cell, Page newPage) {
    for (int i = 0; i < kCells; ++i) {
        // This is the cell's index on its page. A new page starts before index 0 of every page but
        // the first, so no empty page is left at the end. For example, cell 370 is the third cell
        // of page 2, at x = 1180, y = 0.
        const int onPage = i % (kColumns * kRows);
        if (i > 0 && onPage == 0) newPage();
        cell((onPage % kColumns) * kCellWidth, (onPage / kColumns) * kCellHeight, i);
    }
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- Through the printer canvas ----
double Ours(const std::string& file) {
    // The timing covers the whole document, from setting the printer's file name to EndDoc.
    const auto start = std::chrono::steady_clock::now();
    TPrinter* p = Printer();
    p->SetFileName(Utf8ToUtf16(file));
    p->SetTitle(u"bench");
    p->BeginDoc();
    TCanvas* c = p->GetCanvas();
    c->GetFont()->SetName(u"宋体");
    c->GetFont()->SetSize(9);
    c->GetPen()->SetColor(clBlack);
    Layout(
        [&](int x, int y, int i) {
            c->GetBrush()->SetStyle(bsSolid);
            // Odd cells are tinted. The direct run draws this colour as red 0xFF, green 0xF0, blue
            // 0xE0, so the value keeps red in its low byte.
            c->GetBrush()->SetColor(i % 2 ? static_cast<TColor>(0xE0F0FF) : clWhite);
            const TRect r{x, y, x + kCellWidth, y + kCellHeight};
            c->FillRect(r);
            c->MoveTo(x, y);
            c->LineTo(x + kCellWidth, y);
            // The bottom and right borders sit on the cell's last row and column, inside the cell,
            // as the 1-pixel rectangles of the direct run do.
            c->MoveTo(x, y + kCellHeight - 1);
            c->LineTo(x + kCellWidth, y + kCellHeight - 1);
            c->MoveTo(x, y);
            c->LineTo(x, y + kCellHeight);
            c->MoveTo(x + kCellWidth - 1, y);
            c->LineTo(x + kCellWidth - 1, y + kCellHeight);
            // A clear brush keeps TextRect from painting over the fill.
            c->GetBrush()->SetStyle(bsClear);
            // Text is clipped one pixel inside the borders, with its origin 20 and 30 pixels into
            // the cell, as in the direct run.
            c->TextRect(TRect{x + 1, y + 1, x + kCellWidth - 1, y + kCellHeight - 1}, x + 20, y + 30,
                        Utf8ToUtf16(CellText(i)));
        },
        [&] { p->NewPage(); });
    p->EndDoc();
    return Seconds(start);
}

// ---- Direct cairo and pango calls ----
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    // This is cairo's write callback: each chunk of PDF is appended to the string, which is
    // written to the file once the surface is finished.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

double Direct(const std::string& file) {
    // Fonts are loaded before the clock starts, so font set-up is not part of the direct time.
    EnsureFontsLoaded();
    const auto start = std::chrono::steady_clock::now();
    std::string bytes;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(Append, &bytes, 2100 * 72.0 / 254, 2970 * 72.0 / 254);
    // With this scale one user unit is one 600-dpi pixel, so the cell coordinates match the
    // printer canvas.
    cairo_surface_set_device_scale(surface, 72.0 / kDpi, 72.0 / kDpi);
    cairo_t* cr = cairo_create(surface);
    PangoContext* context = pango_cairo_create_context(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    // Hinting is off and the resolution is 600 dpi, so pango sizes the 9-point font as 75 device
    // pixels (9 / 72 × 600).
    pango_cairo_context_set_resolution(context, kDpi);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei 9");
    Layout(
        [&](int x, int y, int i) {
            if (i % 2)
                cairo_set_source_rgb(cr, 1, 0xF0 / 255.0, 0xE0 / 255.0);
            else
                cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, x, y, kCellWidth, kCellHeight);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_rectangle(cr, x, y, kCellWidth, 1);
            cairo_rectangle(cr, x, y + kCellHeight - 1, kCellWidth, 1);
            cairo_rectangle(cr, x, y, 1, kCellHeight);
            cairo_rectangle(cr, x + kCellWidth - 1, y, 1, kCellHeight);
            cairo_fill(cr);
            // Save and restore confine the clip to this cell's text.
            cairo_save(cr);
            cairo_rectangle(cr, x + 1, y + 1, kCellWidth - 2, kCellHeight - 2);
            cairo_clip(cr);
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_font_description(layout, font);
            const std::string text = CellText(i);
            pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
            cairo_move_to(cr, x + 20, y + 30);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
            cairo_restore(cr);
        },
        [&] { cairo_show_page(cr); });
    cairo_destroy(cr);
    // Finishing the surface pushes the rest of the PDF through Append; only then is the string
    // complete.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    std::ofstream(file, std::ios::binary) << bytes;
    pango_font_description_free(font);
    cairo_font_options_destroy(options);
    g_object_unref(context);
    return Seconds(start);
}

}  // namespace

int main() {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string ours = (dir / "bench_pdf_ours.pdf").string(),
                      direct = (dir / "bench_pdf_direct.pdf").string();
    // A warm-up of each, then the best of three.
    Ours(ours);
    Direct(direct);
    // Each time keeps the lowest of three runs; 1e9 s only serves as a starting value above any
    // run.
    double ourTime = 1e9, directTime = 1e9;
    for (int i = 0; i < 3; ++i) {
        ourTime = std::min(ourTime, Ours(ours));
        directTime = std::min(directTime, Direct(direct));
    }
    const auto ourBytes = std::filesystem::file_size(ours), directBytes = std::filesystem::file_size(direct);
    // Pages are rounded up: (10,000 + 367) / 368 = 28.
    std::printf("cells: %d on %d pages\n", kCells, (kCells + kColumns * kRows - 1) / (kColumns * kRows));
    std::printf("printer canvas: %zu bytes, %.3f s\n", static_cast<size_t>(ourBytes), ourTime);
    std::printf("direct cairo:   %zu bytes, %.3f s\n", static_cast<size_t>(directBytes), directTime);
    std::printf("pdf size ratio: %.2f\n", static_cast<double>(ourBytes) / static_cast<double>(directBytes));
    std::printf("pdf time ratio: %.2f\n", ourTime / directTime);
    std::filesystem::remove(ours);
    std::filesystem::remove(direct);
    return 0;
}
