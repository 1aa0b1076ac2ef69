// Full paint of a 1920 x 1080 client area, on a 1,000,000-row sheet and on a
// 100-row sheet that show the same cells, timed side by side in one run
// (rounds alternate between the two, the median of each is kept).  The paint
// must cost what is visible only, so the two times should be close.  Prints
// the per-cell cost on the line before last and, last,
// "paint ratio: X" (1,000,000-row time / 100-row time).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/SysUtils.h"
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

double median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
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

    // Warm up fonts and caches, then alternate.
    paintSeconds(*large);
    paintSeconds(*small);
    std::vector<double> largeTimes, smallTimes;
    for (int i = 0; i < kRounds; ++i) {
        largeTimes.push_back(paintSeconds(*large));
        smallTimes.push_back(paintSeconds(*small));
    }
    const double largeTime = median(largeTimes), smallTime = median(smallTimes);
    std::printf("full paint, 1,000,000 rows: %.3f ms\n", largeTime * 1e3);
    std::printf("full paint, 100 rows: %.3f ms\n", smallTime * 1e3);
    std::printf("per-cell cost: %.3f us\n", largeTime * 1e6 / std::max(visibleCells, 1));
    std::printf("paint ratio: %.3f\n", largeTime / smallTime);
    return 0;
}
