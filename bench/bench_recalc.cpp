// Formula recalculation on an empty 10,000 x 5 grid on a form.  Row i
// (1-based) gets i, 2i, =Ai+Bi, =Ci*2 and =Di-Ai inside one update batch,
// whose closing evaluates everything; E10000 must then be 50,000.  Prints
// the median cost of one edit of A1 outside a batch on this sheet and on a
// 100-row one (the edit touches three formulas, so the two must be close),
// then, last, the median of 5 builds in milliseconds per 1,000 rows (all
// times are processor time).
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

// Processor time of this process: the machines that run benchmarks are
// shared, and wall time would measure the neighbours too.
struct Clock {
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    }
};

double msSince(double start) { return Clock::now() - start; }

std::unique_ptr<TKivGrid> emptyGrid(TForm* form, int rows) {
    auto grid = std::make_unique<TKivGrid>(form);
    grid->SetParent(form);
    grid->GetHandle();
    grid->SetCols(5);
    grid->SetRows(rows);
    return grid;
}

// Fills the sheet in one batch; the closing recalculates every formula.
void fill(TKivGrid& grid, int rows) {
    grid.BeginUpdate();
    for (int i = 1; i <= rows; ++i) {
        const WideString n = IntToStr(i);
        const int r = i - 1;
        grid.Cells(r, 0)->SetText(n);
        grid.Cells(r, 1)->SetText(IntToStr(2 * i));
        grid.Cells(r, 2)->SetText(u"=A" + n + u"+B" + n);
        grid.Cells(r, 3)->SetText(u"=C" + n + u"*2");
        grid.Cells(r, 4)->SetText(u"=D" + n + u"-A" + n);
    }
    grid.EndUpdate();
}

// The median time of one edit of A1 outside a batch, in microseconds.
double editCost(TKivGrid& grid) {
    std::vector<double> times;
    for (int k = 0; k < 201; ++k) {
        const auto start = Clock::now();
        grid.Cells(0, 0)->SetText(IntToStr(k % 7 + 1));
        times.push_back(msSince(start) * 1000.0);
    }
    return median(times);
}

}  // namespace

int main() {
    constexpr int kRows = 10000;
    constexpr int kRuns = 5;
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 800, 600);

    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        auto grid = emptyGrid(form.get(), kRows);
        const auto start = Clock::now();
        fill(*grid, kRows);
        runs.push_back(msSince(start));
        const WideString last = VarToStr(grid->Cells(kRows - 1, 4)->GetFormulaValue());
        if (last != u"50000") {
            std::printf("E%d is %s, not 50000\n", kRows, Utf16ToUtf8(last).c_str());
            return 1;
        }
    }

    auto big = emptyGrid(form.get(), kRows);
    fill(*big, kRows);
    auto small = emptyGrid(form.get(), 100);
    fill(*small, 100);
    const double bigEdit = editCost(*big);
    const double smallEdit = editCost(*small);
    std::printf("edit of A1, %d rows: %.2f us\n", kRows, bigEdit);
    std::printf("edit of A1, 100 rows: %.2f us\n", smallEdit);
    if (bigEdit > 2 * smallEdit) {
        std::printf("an edit costs more on the bigger sheet\n");
        return 1;
    }
    std::printf("recalc ms per 1000 rows: %.2f\n", median(runs) / (kRows / 1000.0));
    return 0;
}
