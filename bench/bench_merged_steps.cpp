// Structure steps inside, across and at the edges of one merged area, against
// the same steps on the same sheet without the merge.
//
// A sheet of 1,000,000 rows x 5 columns, merged whole (MergeCells(0, 0,
// 999999, 4)), holds one cell object.  Each step (inserting, deleting and
// moving rows and columns) runs on a fresh merged sheet and on a fresh
// unmerged one, alternating, five rounds; prints for each step the medians
// of its processor time on both sheets, their ratio (an unmerged step under
// 0.05 s counts as 0.05 s: below that the ratio measures noise) and how much
// more memory the merged step's peak takes, checks the merged sheet's areas
// after the step and counts its cell objects: a step costs what it costs
// without the merge when it makes only the cells something asks for.  (One
// row deleted in the middle took 7 to 10 s and 1.2 GB, making 2.5 million
// covered cells; a row moved took 20 s and 2.4 GB.)
//
// Then the file whose first cell's span covers a sheet of 1,048,575 rows
// (bench/WholeSheetMerge.h) is loaded and a row in its middle deleted:
// prints the time and the peak memory of the deletion.
//
// An argument runs only the steps whose names hold it (and not the file).
// Last line: "merged step ratio: X", the largest of the steps' ratios.
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/WholeSheetMerge.h"
#include "grid/KivGrid.h"
#include "model/Containers.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

constexpr int kRows = 1000000;
constexpr int kCols = 5;
constexpr int kRounds = 5;
constexpr double kFloorSeconds = 0.05;

struct Step {
    const char* name;
    std::function<void(TCustomKivGrid&)> run;
};

// Rows and columns are inserted, deleted and moved only on a grid with a window.
std::unique_ptr<TKivGrid> newSheet(TForm& Form, bool Merged) {
    auto grid = std::make_unique<TKivGrid>(nullptr);
    grid->SetParent(&Form);
    grid->HandleNeeded();
    grid->SetCols(kCols);
    grid->SetRows(kRows);
    if (Merged) grid->MergeCells(0, 0, kRows - 1, kCols - 1);
    return grid;
}

int cellObjects(const TCustomKivGrid& Grid) {
    int count = 0;
    Grid.GetCellList()->EachIn(0, Grid.GetCellList()->GetCount(), [&count](int, const TCellInfo&) { ++count; });
    return count;
}

struct Cost {
    double seconds = 0;
    double peakBytes = 0;  // above the resident size before the step
};

// One run of Step on a fresh sheet; a merged sheet left unsound is reported.
Cost runStep(TForm& Form, const Step& S, bool Merged, int& Cells) {
    auto grid = newSheet(Form, Merged);
    malloc_trim(0);
    resetPeak();
    const long long before = statusBytes("VmRSS");
    Cost cost;
    cost.seconds = secondsOf([&] { S.run(*grid); });
    cost.peakBytes = static_cast<double>(statusBytes("VmHWM") - before);
    if (Merged) {
        Cells = cellObjects(*grid);
        const WideString fault = grid->CheckMergeInvariants();
        if (!fault.empty()) std::printf("%s: %s\n", S.name, Utf16ToUtf8(fault).c_str());
    }
    return cost;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 600);
    const int middle = kRows / 2;
    const Step steps[] = {
        {"DeleteRow in the middle", [&](TCustomKivGrid& g) { g.DeleteRow(middle); }},
        {"DeleteRow of the master's row", [](TCustomKivGrid& g) { g.DeleteRow(0); }},
        {"DeleteRow of the last row", [](TCustomKivGrid& g) { g.DeleteRow(kRows - 1); }},
        {"InsertRow in the middle", [&](TCustomKivGrid& g) { g.InsertRow(middle, 1, false); }},
        {"InsertRow in the middle, format copied", [&](TCustomKivGrid& g) { g.InsertRow(middle, 1, true); }},
        {"AppendRow, format copied", [](TCustomKivGrid& g) { g.AppendRow(1, true); }},
        {"InsertCol inside", [](TCustomKivGrid& g) { g.InsertCol(2, 1); }},
        {"InsertCol at the master's column", [](TCustomKivGrid& g) { g.InsertCol(0, 1); }},
        {"AppendCol, format copied", [](TCustomKivGrid& g) { g.AppendCol(1, true); }},
        {"DeleteCol inside", [](TCustomKivGrid& g) { g.DeleteCol(2); }},
        {"DeleteCol of the master's column", [](TCustomKivGrid& g) { g.DeleteCol(0); }},
        {"MoveRow a short way", [](TCustomKivGrid& g) { g.MoveRow(10, 1, 20); }},
        {"MoveRow to the far end", [](TCustomKivGrid& g) { g.MoveRow(10, 1, kRows - 10); }},
        {"MoveRow of ten rows up", [&](TCustomKivGrid& g) { g.MoveRow(middle, 10, 100); }},
        {"MoveCol right", [](TCustomKivGrid& g) { g.MoveCol(1, 1, 3); }},
        {"MoveCol to the master's column", [](TCustomKivGrid& g) { g.MoveCol(4, 1, 0); }},
    };

    double worst = 0;
    for (const Step& s : steps) {
        if (std::string(s.name).find(only) == std::string::npos) continue;
        std::vector<double> merged, plain, mergedPeak, plainPeak;
        int cells = 0;
        for (int round = 0; round < kRounds; ++round) {
            const Cost m = runStep(form, s, true, cells);
            const Cost p = runStep(form, s, false, cells);
            merged.push_back(m.seconds);
            plain.push_back(p.seconds);
            mergedPeak.push_back(m.peakBytes);
            plainPeak.push_back(p.peakBytes);
        }
        const double ratio = median(merged) / std::max(median(plain), kFloorSeconds);
        worst = std::max(worst, ratio);
        std::printf("%s: merged %.3f s, unmerged %.3f s, ratio %.2f, %.0f MB more peak memory, %d cells\n", s.name,
                    median(merged), median(plain), ratio, (median(mergedPeak) - median(plainPeak)) / 1e6, cells);
    }

    if (only.empty()) {
        constexpr std::int32_t kFileRows = 1048575;
        const WideString file = bench::wholeSheetMergeFile(kFileRows);
        TKivGrid grid(nullptr);
        grid.SetParent(&form);
        grid.HandleNeeded();
        grid.LoadFromFile(file);
        DeleteFile(file);
        malloc_trim(0);
        resetPeak();
        const long long before = statusBytes("VmRSS");
        const double seconds = secondsOf([&] { grid.DeleteRow(kFileRows / 2); });
        const double peak = static_cast<double>(statusBytes("VmHWM"));
        std::printf("a row deleted in the middle of the loaded file: %.3f s, %.0f MB more, %.0f MB peak, %d cells\n",
                    seconds, (peak - static_cast<double>(before)) / 1e6, peak / 1e6, cellObjects(grid));
    }
    std::printf("merged step ratio: %.2f\n", worst);
    return 0;
}
