// bench_preview_wrapped: the print preview's page 1 of a grid whose cells
// are all word-wrapped texts of a few lines each, repainted on the default
// printer, against the same page with the texts on one line each.  The
// preview lays a wrapped cell out as the printer does and shows it at its
// own scale; that must cost about what drawing the text straight does.
// Rounds alternate between the two forms of the page (the median of each
// is kept), so both meet the same machine.  Prints both times, then
//   preview wrapped ratio: X   wrapped page / one-line page.
// Times are the process's processor time (the machines this runs on are
// shared).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "platform/windows/Forms.h"
#include "printing/KivPreview.h"
#include "printing/KivPrint.h"

using namespace kiv;

namespace {

constexpr int kRows = 200;
constexpr int kCols = 6;
constexpr int kRounds = 7;

// About ninety characters of words, different in every cell.
WideString cellText(int Row, int Col) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "Item %d of order %d: delivered on time, checked against the invoice and stored in bay %d",
                  Col + 1, Row + 1, (Row * 7 + Col) % 40);
    return Utf8ToUtf16(text);
}

}  // namespace

int main() {
    // Sizes take effect on a grid with its window.
    TForm host(nullptr);
    host.SetBounds(0, 0, 800, 600);
    auto grid = std::make_unique<TKivGrid>(&host);
    grid->SetParent(&host);
    grid->SetCols(kCols);
    grid->SetRows(kRows);
    grid->HandleNeeded();
    for (int c = 0; c < kCols; ++c) grid->SetColWidth(c, 120);
    for (int r = 0; r < kRows; ++r) grid->SetRowHeight(r, 64);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) grid->Cells(r, c)->SetText(cellText(r, c));
    const auto wrap = [&grid](bool On) {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) grid->Cells(r, c)->SetWordWrap(On);
    };
    auto print = std::make_unique<TKivPrint>(nullptr);
    print->SetKivGrid(grid.get());
    print->SetModalPreview(false);
    print->SetShowProgress(false);
    print->ShowReport();
    Application->ProcessMessages();
    TfrmKivPreview* form = nullptr;
    for (int i = 0; i < print->GetComponentCount() && !form; ++i)
        form = dynamic_cast<TfrmKivPreview*>(print->GetComponents(i));
    if (!form || form->GetCachedPageCount() < 2) {
        std::fprintf(stderr, "bench_preview_wrapped: no preview of two pages or more opened\n");
        return 1;
    }

    // Page 2 in between, so that each timed change repaints page 1.
    std::vector<double> wrapped, oneLine;
    for (int round = 0; round < kRounds; ++round)
        for (bool on : {true, false}) {
            wrap(on);
            form->SetPageNo(2);
            (on ? wrapped : oneLine).push_back(secondsOf([&] { form->SetPageNo(1); }));
        }
    const double w = median(wrapped), o = median(oneLine);
    std::printf("page 1 of %d: wrapped %.2f ms, on one line %.2f ms per repaint\n",
                form->GetCachedPageCount(), w * 1000, o * 1000);
    form->Close();
    Application->ProcessMessages();
    std::printf("preview wrapped ratio: %.2f\n", w / o);
    return 0;
}
