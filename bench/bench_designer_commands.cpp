// Times two designer commands that change many cells or rows, each through
// its Edit menu item and against the same grid calls made directly in one
// update batch, on equal fresh grids:
//   All borders on a 10,000 x 10 selection;
//   Delete rows on a selection of 2,000 rows of a 20,000-row grid.
// Processor time, median of three rounds each.  Prints both figures and
// their ratio per command, then, last, the larger ratio.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench/BenchStats.h"
#include "designer/KivDesign.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/controls/Menus.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A designer whose grid has Rows x Cols cells with text, a selection of
// rows SelTop..SelBottom over all columns and the focus in it.
std::unique_ptr<TfrmDesign> shapedDesigner(int Rows, int Cols, int SelTop, int SelBottom) {
    auto design = std::make_unique<TfrmDesign>(Application);
    TKivGrid* grid = design->KivGrid1;
    grid->HandleNeeded();
    grid->SetCols(Cols);
    grid->SetRows(Rows);
    for (int r = 0; r < Rows; r += 7) grid->Cells(r, r % Cols)->SetText(u"x");
    grid->SelectCells(SelTop, 0, SelBottom, Cols - 1);
    return design;
}

using Maker = std::function<std::unique_ptr<TfrmDesign>()>;
using Work = std::function<void(TfrmDesign&)>;

double timedRound(const Maker& Make, const Work& Run) {
    auto design = Make();
    const double start = processorSeconds();
    Run(*design);
    return processorSeconds() - start;
}

struct SideBySide {
    double Menu = 0, Direct = 0;
};

// Median processor times of three rounds of each way, on fresh designers.
// The rounds alternate, after one untimed round of each, so neither way
// pays alone for a cold heap or another process's burst.
SideBySide sideBySide(const Maker& Make, const Work& Menu, const Work& Direct) {
    timedRound(Make, Menu);
    timedRound(Make, Direct);
    std::vector<double> menu, direct;
    for (int i = 0; i < 3; ++i) {
        menu.push_back(timedRound(Make, Menu));
        direct.push_back(timedRound(Make, Direct));
    }
    return {median(menu), median(direct)};
}

double report(const char* Name, const SideBySide& Times) {
    const double ratio = Times.Menu / Times.Direct;
    std::printf("%s: menu %.3f s, grid calls %.3f s, ratio %.3f\n", Name, Times.Menu, Times.Direct, ratio);
    return ratio;
}

void setAllEight(TCellInfo* Cell) {
    Cell->SetLeftFrame(true);
    Cell->SetTopFrame(true);
    Cell->SetRightFrame(true);
    Cell->SetBottomFrame(true);
    Cell->SetLeftLine(true);
    Cell->SetTopLine(true);
    Cell->SetRightLine(true);
    Cell->SetBottomLine(true);
}

}  // namespace

int main() {
    constexpr int kBorderRows = 10000, kBorderCols = 10;
    const auto borderGrid = [] { return shapedDesigner(kBorderRows, kBorderCols, 0, kBorderRows - 1); };
    const SideBySide borders = sideBySide(
        borderGrid, [](TfrmDesign& d) { d.menAllFrame->Click(); },
        [](TfrmDesign& d) {
            TKivGrid* grid = d.KivGrid1;
            const TGridRegion area = grid->GetSelectionArea();
            grid->BeginUpdate();
            setAllEight(grid->GetSelCell());
            for (int r = area.FirstRow; r <= area.LastRow; ++r)
                for (int c = area.FirstCol; c <= area.LastCol; ++c) setAllEight(grid->Cells(r, c));
            grid->EndUpdate();
        });

    constexpr int kDeleteRows = 20000, kDeleteCols = 10, kDeleteTop = 9000, kDeleteCount = 2000;
    const auto deleteGrid = [] {
        return shapedDesigner(kDeleteRows, kDeleteCols, kDeleteTop, kDeleteTop + kDeleteCount - 1);
    };
    const SideBySide deletion = sideBySide(
        deleteGrid, [](TfrmDesign& d) { d.menDeleteRow->Click(); },
        [](TfrmDesign& d) {
            TKivGrid* grid = d.KivGrid1;
            const TGridRegion area = grid->GetSelectionArea();
            grid->BeginUpdate();
            for (int i = area.FirstRow; i <= area.LastRow; ++i) grid->DeleteRow(area.FirstRow);
            grid->EndUpdate();
        });

    const double bordersRatio = report("all borders, 10,000 x 10", borders);
    const double deleteRatio = report("delete 2,000 of 20,000 rows", deletion);
    const double ratio = std::max(bordersRatio, deleteRatio);
    std::printf("designer commands ratio: %.3f\n", ratio);
    return 0;
}
