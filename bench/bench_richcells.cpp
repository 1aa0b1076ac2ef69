// Full paint of a 1920 x 1080 client area filled with rich-text cells, each
// a few formatted runs (bold, italic, a colour), and side by side in the same
// run the same texts as plain word-wrapped cells on a second grid.  Rounds
// alternate between the two grids and the median of each is kept.  Prints
// both times, then "rich paint ratio: X" (rich time / plain time).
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
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClientWidth = 1920, kClientHeight = 1080;
constexpr int kCols = 16, kColWidth = 120, kRows = 40, kRowHeight = 40;
constexpr int kRounds = 15;

WideString plainText(int Index) {
    return WideString(u"Item ").append(IntToStr(Index)).append(u" bold part and blue tail");
}

WideString richText(int Index) {
    return WideString(u"{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}Item ")
        .append(IntToStr(Index))
        .append(u" {\\b bold} {\\i part} and {\\cf1 blue tail}}");
}

std::unique_ptr<TKivGrid> makeGrid(TForm* Form, bool Rich) {
    auto grid = std::make_unique<TKivGrid>(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 0, kClientWidth, kClientHeight);
    grid->SetDefaultColWidth(kColWidth);
    grid->SetDefaultRowHeight(kRowHeight);
    grid->SetCols(kCols);
    grid->SetRows(kRows);
    grid->SetBounds(0, 0, 2 * kClientWidth - grid->GetClientWidth(),
                    2 * kClientHeight - grid->GetClientHeight());
    grid->BeginUpdate();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            TCellInfo* cell = grid->Cells(r, c);
            const int index = r * kCols + c;
            if (Rich) {
                cell->SetCellType(ctRichEdit);
                cell->SetRichText(richText(index));
            } else {
                cell->SetWordWrap(true);
                cell->SetText(plainText(index));
            }
        }
    grid->EndUpdate();
    return grid;
}

double paintSeconds(TKivGrid& Grid) {
    Grid.Invalidate();
    const auto start = Clock::now();
    UpdateWindow(Grid.GetHandle());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    TForm form(nullptr);
    form.SetBounds(0, 0, kClientWidth + 100, kClientHeight + 100);
    form.Show();
    std::unique_ptr<TKivGrid> rich = makeGrid(&form, true);
    std::unique_ptr<TKivGrid> plain = makeGrid(&form, false);
    // One paint each first: fonts, layouts and pools warm up.
    paintSeconds(*rich);
    paintSeconds(*plain);
    std::vector<double> richTimes, plainTimes;
    for (int round = 0; round < kRounds; ++round) {
        richTimes.push_back(paintSeconds(*rich));
        plainTimes.push_back(paintSeconds(*plain));
    }
    const double richTime = median(richTimes), plainTime = median(plainTimes);
    std::printf("cells painted: %d rich, %d plain\n", kRows * kCols, kRows * kCols);
    std::printf("rich paint: %.2f ms\n", richTime * 1000.0);
    std::printf("plain paint: %.2f ms\n", plainTime * 1000.0);
    std::printf("rich paint ratio: %.2f\n", plainTime > 0 ? richTime / plainTime : 0.0);
    return 0;
}
