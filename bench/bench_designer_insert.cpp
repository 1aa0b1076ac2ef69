// Times Edit > Insert row > Insert multiple rows in the designer (the count
// typed into its dialog, the focus on the first cell) against the same
// InsertRow made on a plain grid of the same shape: 8 columns whose first
// row holds text and formats that every new row copies.  Processor time,
// median of three rounds each, on fresh grids.  Prints both figures, then,
// last, their ratio designer/plain.
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "controls/KivSmallDialogs.h"
#include "designer/KivDesign.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Menus.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

constexpr int kCols = 8, kRows = 4, kInserted = 20000;

// The first row: text, a bold font, a back colour and frames in each cell.
void shape(TKivGrid& Grid) {
    Grid.HandleNeeded();
    Grid.SetCols(kCols);
    Grid.SetRows(kRows);
    for (int c = 0; c < kCols; ++c) {
        TCellInfo* cell = Grid.Cells(0, c);
        cell->SetText(u"head " + IntToStr(c));
        cell->GetFont()->SetStyle(fsBold);
        cell->SetBackColor(clYellow);
        cell->SetBottomFrame(true);
    }
    Grid.SetFocusCell(0, 0);
}

double designerRound() {
    auto design = std::make_unique<TfrmDesign>(Application);
    shape(*design->KivGrid1);
    // The count dialog, answered as a person answers it.
    Application->OnIdle = [](TObject*, bool&) {
        auto* dialog = dynamic_cast<TdlgInsertCount*>(Screen->GetActiveForm());
        if (!dialog || dialog->GetModalResult() != mrNone) return;
        dialog->edtCount->SetText(IntToStr(kInserted));
        dialog->SetModalResult(mrOk);
    };
    const double seconds = secondsOf([&] { design->menInsertRows->Click(); });
    Application->OnIdle = nullptr;
    if (design->KivGrid1->GetRows() != kRows + kInserted)
        std::fprintf(stderr, "the designer inserted no rows\n");
    return seconds;
}

double plainRound() {
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TKivGrid(form.get());
    grid->SetParent(form.get());
    shape(*grid);
    return secondsOf([&] { grid->InsertRow(0, kInserted, true); });
}

}  // namespace

int main() {
    designerRound();
    plainRound();
    std::vector<double> designer, plain;
    for (int i = 0; i < 3; ++i) {
        designer.push_back(designerRound());
        plain.push_back(plainRound());
    }
    const double d = median(designer), p = median(plain);
    std::printf("insert %d rows of %d cells: designer %.3f s, plain grid %.3f s\n", kInserted, kCols, d, p);
    std::printf("designer insert ratio: %.3f\n", d / p);
    return 0;
}
