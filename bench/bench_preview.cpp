// bench_preview: opens the print preview of a 100,000-row grid of 10
// columns (Chinese and Latin texts, numbers) and times a page change with
// its repaint on page 1 and on the last page, alternately, so both meet the
// same machine.  Page changes never repaginate: the last page must cost
// about what the first does.  It prints both times per change, then
//   preview page ratio: X   last page / page 1, last.
// Times are the process's CPU time (the machines this runs on are shared).
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "grid/KivGrid.h"
#include "platform/core/Strings.h"
#include "platform/print/Printers.h"
#include "platform/windows/Forms.h"
#include "printing/KivPreview.h"
#include "printing/KivPrint.h"

using namespace kiv;

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 10;
constexpr int kRounds = 20;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

WideString CellText(int Row, int Col) {
    char text[48];
    if (Col == 0)
        std::snprintf(text, sizeof text, "%d", Row + 1);
    else if (Col == 1)
        std::snprintf(text, sizeof text, "商品名称 %d", Row);
    else if (Col == 2)
        std::snprintf(text, sizeof text, "Product line %d", Row % 997);
    else
        std::snprintf(text, sizeof text, "%d.%02d", (Row * 37 + Col * 101) % 100000, (Row + Col) % 100);
    return Utf8ToUtf16(text);
}

}  // namespace

int main() {
    auto grid = std::make_unique<TKivGrid>(nullptr);
    grid->SetCols(kCols);
    grid->SetRows(kRows);
    for (int c = 0; c < kCols; ++c) grid->SetColWidth(c, c == 1 || c == 2 ? 96 : 60);
    grid->OnGetText = [](TObject*, int Row, int Col, WideString& Text) { Text = CellText(Row, Col); };
    auto print = std::make_unique<TKivPrint>(nullptr);
    print->SetKivGrid(grid.get());
    print->SetModalPreview(false);

    const double openStart = CpuSeconds();
    print->ShowReport();
    Application->ProcessMessages();
    const double open = CpuSeconds() - openStart;
    TfrmKivPreview* form = nullptr;
    for (int i = 0; i < print->GetComponentCount() && !form; ++i)
        form = dynamic_cast<TfrmKivPreview*>(print->GetComponents(i));
    if (!form) {
        std::fprintf(stderr, "bench_preview: no preview opened\n");
        return 1;
    }
    const int last = form->GetCachedPageCount();
    std::printf("rows: %d, pages: %d, preview opened in %.3f s\n", kRows, last, open);

    // Page 2 in between, so each timed change really changes the page.
    double first = 0, lastTime = 0;
    const int paintsBefore = form->PagePaint->GetPaintCount();
    for (int round = 0; round < kRounds; ++round) {
        form->SetPageNo(2);
        double start = CpuSeconds();
        form->SetPageNo(1);
        first += CpuSeconds() - start;
        form->SetPageNo(2);
        start = CpuSeconds();
        form->SetPageNo(last);
        lastTime += CpuSeconds() - start;
    }
    const int paints = form->PagePaint->GetPaintCount() - paintsBefore;
    first /= kRounds;
    lastTime /= kRounds;
    std::printf("page 1: %.2f ms per change\n", first * 1000);
    std::printf("last page (%d): %.2f ms per change\n", last, lastTime * 1000);
    std::printf("repaints: %d for %d changes; repaginated: %s\n", paints, 4 * kRounds,
                print->GetNeedPaginate() ? "yes" : "no");
    form->Close();
    Application->ProcessMessages();
    std::printf("preview page ratio: %.2f\n", lastTime / first);
    return 0;
}
