// Groups 100,000 rows x 4 columns by a key column of 1,000 distinct values
// in random order, with Sum footers on two columns, and sorts an identical
// grid by the same column.  Prints both times (processor time) and the CancelGroup time, then,
// last, the ratio of the Group time to the Sort time.
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

// Processor time of this process: the machines that run benchmarks are
// shared, and wall time would measure the neighbours too.
struct Clock {
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};

double secondsSince(double start) { return Clock::now() - start; }

constexpr int kRows = 100000;
constexpr int kCols = 4;
constexpr int kKeys = 1000;

std::unique_ptr<TKivGrid> makeGrid(TForm* Parent) {
    auto grid = std::make_unique<TKivGrid>(Parent);
    grid->SetParent(Parent);
    grid->GetHandle();
    grid->SetCols(kCols);
    grid->SetRows(kRows);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> key(0, kKeys - 1), amount(1, 9999);
    grid->BeginUpdate();
    for (int r = 0; r < kRows; ++r) {
        grid->Cells(r, 0)->SetText(IntToStr(key(random)));
        grid->Cells(r, 1)->SetText(IntToStr(amount(random)));
        grid->Cells(r, 2)->SetText(IntToStr(amount(random)));
        grid->Cells(r, 3)->SetText(WideString(u"line ").append(IntToStr(r)));
    }
    grid->EndUpdate();
    grid->GetColumns(1)->SetFormulaType(TFormulaType::ftSum);
    grid->GetColumns(2)->SetFormulaType(TFormulaType::ftSum);
    return grid;
}

}  // namespace

int main() {
    auto parent = std::make_unique<TForm>(nullptr);
    auto grouped = makeGrid(parent.get());
    auto sorted = makeGrid(parent.get());

    auto start = Clock::now();
    if (!grouped->Group(u"0", -1, true)) {
        std::printf("Group failed\n");
        return 1;
    }
    const double groupTime = secondsSince(start);
    std::printf("Group of %d rows by %d keys: %.3f s (%d rows after)\n", kRows, kKeys, groupTime,
                grouped->GetRows());
    if (!grouped->CheckStructure().empty()) {
        std::printf("structure broken: %s\n", grouped->CheckStructure().c_str());
        return 1;
    }

    start = Clock::now();
    if (!sorted->Sort(0, true)) {
        std::printf("Sort failed\n");
        return 1;
    }
    const double sortTime = secondsSince(start);
    std::printf("Sort of %d rows: %.3f s\n", kRows, sortTime);

    start = Clock::now();
    grouped->CancelGroup();
    std::printf("CancelGroup: %.3f s (%d rows after)\n", secondsSince(start), grouped->GetRows());
    if (grouped->GetRows() != kRows || !grouped->CheckStructure().empty()) {
        std::printf("CancelGroup left %d rows\n", grouped->GetRows());
        return 1;
    }
    std::printf("group ratio: %.2f\n", groupTime / sortTime);
    return 0;
}
