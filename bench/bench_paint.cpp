// Full paint of a 1920 x 1080 client area, on a 1,000,000-row sheet and on a
// 100-row sheet that show the same cells, timed side by side in one run
// (rounds alternate between the two, the median of each is kept).  The paint
// must cost what is visible only, so the two times should be close.  The same
// visible texts are also drawn straight through pango and cairo (no grid: one
// layout per text, the cell's font, colour and clip rectangle), on a surface
// of the same size, in the same rounds.  Prints the per-cell cost, then
// "cell cost ratio: X" (grid paint / plain drawing of what it shows) and,
// last, "paint ratio: X" (1,000,000-row time / 100-row time).
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClientWidth = 1920, kClientHeight = 1080;
constexpr int kCols = 20, kColWidth = 100;
constexpr int kRounds = 25;

// A grid on its own form whose client area is exactly 1920 x 1080, with text
// in the cells the window shows.
std::unique_ptr<TKivGrid> makeGrid(TForm* Form, int Rows) {
    auto grid = std::make_unique<TKivGrid>(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 0, kClientWidth, kClientHeight);
    grid->SetDefaultColWidth(kColWidth);
    grid->SetCols(kCols);
    grid->SetRows(Rows);
    // Bring the client area to the size asked for, whatever the frame takes.
    grid->SetBounds(0, 0, 2 * kClientWidth - grid->GetClientWidth(),
                    2 * kClientHeight - grid->GetClientHeight());
    const int shownRows = std::min(Rows, 80);
    for (int r = 0; r < shownRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if ((r + c) % 3 != 0) grid->Cells(r, c)->SetText(u"Cell " + IntToStr(r * kCols + c));
    return grid;
}

double paintSeconds(TKivGrid& Grid) {
    Grid.Invalidate();
    const auto start = Clock::now();
    UpdateWindow(Grid.GetHandle());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the grid shows, drawn the way a plain pango/cairo program would: the
// background, the grid lines as one path, then every text with a layout of
// its own, clipped to its cell.
struct PlainText {
    std::string Utf8;
    TRect Clip;
    double R = 0, G = 0, B = 0;
    int FontIndex = 0;
};

struct PlainScene {
    std::vector<PlainText> Texts;
    std::vector<PangoFontDescription*> Fonts;
    std::vector<TRect> Cells;
    ~PlainScene() {
        for (PangoFontDescription* f : Fonts) pango_font_description_free(f);
    }
};

void collectScene(TKivGrid& Grid, PlainScene& Scene) {
    std::vector<std::pair<WideString, int>> seen;  // face and pixel height
    for (int r = Grid.GetTopRow(); r <= Grid.GetBottomRow(); ++r) {
        for (int c = Grid.GetLeftCol(); c <= Grid.GetRightCol(); ++c) {
            const TRect rect = Grid.GetCellRect(r, c);
            Scene.Cells.push_back(rect);
            TCellInfo* cell = Grid.PeekCell(r, c);
            if (!cell || cell->GetText().empty()) continue;
            TFont* font = cell->GetFont();
            const int pixels = -font->GetHeight() > 0 ? -font->GetHeight() : font->GetHeight();
            const std::pair<WideString, int> key{font->GetName(), pixels};
            auto it = std::find(seen.begin(), seen.end(), key);
            if (it == seen.end()) {
                PangoFontDescription* desc = pango_font_description_new();
                pango_font_description_set_family(desc, Utf16ToUtf8(font->GetName()).c_str());
                pango_font_description_set_absolute_size(desc, pixels * PANGO_SCALE);
                Scene.Fonts.push_back(desc);
                seen.push_back(key);
                it = seen.end() - 1;
            }
            const TColor color = ColorToRGB(font->GetColor());
            PlainText t;
            t.Utf8 = Utf16ToUtf8(cell->GetText());
            t.Clip = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
            t.R = GetRValue(color) / 255.0;
            t.G = GetGValue(color) / 255.0;
            t.B = GetBValue(color) / 255.0;
            t.FontIndex = static_cast<int>(it - seen.begin());
            Scene.Texts.push_back(std::move(t));
        }
    }
}

double plainSeconds(const PlainScene& Scene, cairo_surface_t* Surface, PangoContext* Context) {
    const auto start = Clock::now();
    cairo_t* cr = cairo_create(Surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    for (const TRect& r : Scene.Cells) {
        cairo_move_to(cr, r.Left, r.Bottom + 0.5);
        cairo_line_to(cr, r.Right + 1, r.Bottom + 0.5);
        cairo_move_to(cr, r.Right + 0.5, r.Top);
        cairo_line_to(cr, r.Right + 0.5, r.Bottom + 1);
    }
    cairo_stroke(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (const PlainText& t : Scene.Texts) {
        PangoLayout* layout = pango_layout_new(Context);
        pango_layout_set_font_description(layout, Scene.Fonts[static_cast<size_t>(t.FontIndex)]);
        pango_layout_set_text(layout, t.Utf8.data(), static_cast<int>(t.Utf8.size()));
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        cairo_save(cr);
        cairo_rectangle(cr, t.Clip.Left, t.Clip.Top, t.Clip.Width(), t.Clip.Height());
        cairo_clip(cr);
        cairo_set_source_rgb(cr, t.R, t.G, t.B);
        cairo_move_to(cr, t.Clip.Left + 2, t.Clip.Top + (t.Clip.Height() - height) / 2);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    cairo_surface_flush(Surface);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    TForm form(nullptr);
    form.SetBounds(0, 0, kClientWidth + 100, kClientHeight + 100);
    auto large = makeGrid(&form, 1000000);
    auto small = makeGrid(&form, 100);
    form.Show();
    Application->ProcessMessages();

    std::printf("client area: %d x %d (large), %d x %d (small)\n", large->GetClientWidth(),
                large->GetClientHeight(), small->GetClientWidth(), small->GetClientHeight());
    const int visibleCells =
        (large->GetBottomRow() - large->GetTopRow() + 1) * (large->GetRightCol() - large->GetLeftCol() + 1);
    std::printf("visible cells: %d (rows %d..%d, columns %d..%d)\n", visibleCells, large->GetTopRow(),
                large->GetBottomRow(), large->GetLeftCol(), large->GetRightCol());

    // The plain drawing uses the same fonts configuration as the grid.
    EnsureFontsLoaded();
    PlainScene scene;
    collectScene(*large, scene);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kClientWidth, kClientHeight);
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());

    // Warm up fonts and caches, then alternate.
    paintSeconds(*large);
    paintSeconds(*small);
    plainSeconds(scene, surface, context);
    std::vector<double> largeTimes, smallTimes, plainTimes;
    for (int i = 0; i < kRounds; ++i) {
        largeTimes.push_back(paintSeconds(*large));
        smallTimes.push_back(paintSeconds(*small));
        plainTimes.push_back(plainSeconds(scene, surface, context));
    }
    g_object_unref(context);
    cairo_surface_destroy(surface);
    const double largeTime = median(largeTimes), smallTime = median(smallTimes),
                 plainTime = median(plainTimes);
    std::printf("full paint, 1,000,000 rows: %.3f ms\n", largeTime * 1e3);
    std::printf("full paint, 100 rows: %.3f ms\n", smallTime * 1e3);
    std::printf("plain pango/cairo drawing of the shown texts (%zu): %.3f ms\n", scene.Texts.size(),
                plainTime * 1e3);
    std::printf("per-cell cost: %.3f us\n", largeTime * 1e6 / std::max(visibleCells, 1));
    std::printf("cell cost ratio: %.3f\n", largeTime / plainTime);
    std::printf("paint ratio: %.3f\n", largeTime / smallTime);
    return 0;
}
