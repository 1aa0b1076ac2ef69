// bench_designer: opens the designer on a 100,000-row x 6-column grid (texts
// in two columns, some fonts and frames) and applies it with OK at the first
// idle after the inspector window shows, against the same grid copied twice
// through memory streams (saved uncompressed, loaded into a fresh grid that
// is then freed): the designer's own cost on top of its two copies.  Rounds
// alternate so both meet the same machine; median of three each.  Times are
// the process's CPU time (the machines this runs on are shared).  Last line:
//   designer open ratio: X   designer / two stream copies.
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "controls/InspForm.h"
#include "designer/KivDesign.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 6;
constexpr int kRounds = 3;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void fill(TCustomKivGrid& grid) {
    grid.SetCols(kCols);
    grid.SetRows(kRows);
    grid.BeginUpdate();
    for (int row = 0; row < kRows; ++row) {
        grid.Cells(row, 1)->SetText(WideString(u"商品 ").append(IntToStr(row)));
        grid.Cells(row, 2)->SetText(WideString(u"Line ").append(IntToStr(row % 997)));
        if (row % 50 == 0) grid.Cells(row, 1)->GetFont()->SetStyle(fsBold);
        if (row % 23 == 0) grid.Cells(row, 3)->SetLeftFrame(true);
    }
    grid.EndUpdate();
}

// One copy as the designer makes it on the way in or out.
void streamCopy(TCustomKivGrid& grid) {
    TMemoryStream stream;
    grid.SaveToStream(&stream, false, true);
    stream.SetPosition(0);
    auto copy = std::make_unique<TKivGrid>(nullptr);
    copy->LoadFromStream(&stream);
}

}  // namespace

int main() {
    TKivGrid grid(nullptr);
    fill(grid);

    bool inspectorSeen = false;
    // OK at the first idle once the designer is on screen with its inspector.
    TfrmDesign::OnDesignerShow = [&](TfrmDesign& designer) {
        Application->OnIdle = [&designer, &inspectorSeen](TObject*, bool& Done) {
            Done = false;
            if (designer.GetModalResult() != mrNone) return;
            if (designer.FInspectorForm && !designer.FInspectorForm->GetVisible()) return;
            inspectorSeen = designer.FInspectorForm != nullptr;
            designer.btnOKClick(nullptr);
        };
    };

    std::vector<double> designed, copied;
    for (int round = 0; round < kRounds; ++round) {
        double start = CpuSeconds();
        const bool applied = grid.DesignCells(true, u"");
        designed.push_back(CpuSeconds() - start);
        Application->OnIdle = nullptr;
        if (!applied) {
            std::fprintf(stderr, "bench_designer: the designer did not apply\n");
            return 1;
        }
        start = CpuSeconds();
        streamCopy(grid);
        streamCopy(grid);
        copied.push_back(CpuSeconds() - start);
    }
    TfrmDesign::OnDesignerShow = nullptr;
    if (grid.GetRows() != kRows || grid.Cells(kRows - 1, 1)->GetText() != u"商品 99999") {
        std::fprintf(stderr, "bench_designer: the applied grid differs\n");
        return 1;
    }
    const double designer = median(designed), streams = median(copied);
    std::printf("rows: %d, columns: %d, inspector shown: %s\n", kRows, kCols, inspectorSeen ? "yes" : "no");
    std::printf("designer open and apply: %.3f s\n", designer);
    std::printf("two stream copies: %.3f s\n", streams);
    std::printf("designer open ratio: %.2f\n", designer / streams);
    return 0;
}
