// The designer's Cell page on a design grid of 10,000 rows x 10 columns.
//   apply:   BackColor committed on the Cell page with all 100,000 cells
//            selected, against BeginUpdate, SetBackColor on each cell and
//            EndUpdate on the same grid;
//   hint:    the same with Hint, a key the page applies cell by cell;
//   refresh: the refresh after a focus move (both pages, the size edits)
//            on this grid, against the same on a grid of 10 rows.
// Each round times both sides (which one runs first alternates); each side
// keeps the median of three rounds.  A round's apply and hint samples are
// eight passes each, the values alternating so every pass changes every
// cell; the cells and their records exist before the first kept round.
// Times are the thread's own processor time.  Prints the times, then "designer refresh
// ratio: Z", "designer hint ratio: Y" and last "designer apply ratio: X".
#include <time.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "designer/KivDesign.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

double cpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double timed(const std::function<void()>& Work) {
    const double start = cpuNow();
    Work();
    return cpuNow() - start;
}

constexpr int kRounds = 3;
constexpr int kPasses = 8;
constexpr int kRefreshes = 400;

struct Designer {
    std::unique_ptr<TfrmDesign> Form;
    TKivGrid* Grid = nullptr;
    TInspector* CellPage = nullptr;
    TInspector* ColumnPage = nullptr;
};

Designer make(int Rows) {
    Designer d;
    d.Form = std::make_unique<TfrmDesign>(Application);
    TfrmDesign* form = d.Form.get();
    d.CellPage = form->FInspectorForm->CellInspector;
    d.ColumnPage = form->FInspectorForm->ColumnInspector;
    d.Grid = form->KivGrid1;
    d.Grid->SetCols(10);
    d.Grid->SetRows(Rows);
    d.Grid->HandleNeeded();
    d.Grid->SetFocusCell(0, 0);
    return d;
}

void commit(TInspector* Page, std::u16string_view Name, const WideString& Text) {
    const TStringList* names = Page->GetProps();
    for (int i = 0; i < names->GetCount(); ++i) {
        if (!SameText(Trim(names->Get(i)), Name)) continue;
        Page->SetItemIndex(i);
        Page->SetItemValue(Text);
        return;
    }
    std::fprintf(stderr, "no row %s\n", Utf16ToUtf8(Name).c_str());
}

bool allCells(TKivGrid* Grid, const std::function<bool(TCellInfo&)>& Check) {
    for (int r = 0; r < Grid->GetRows(); ++r)
        for (int c = 0; c < Grid->GetCols(); ++c) {
            TCellInfo* cell = Grid->PeekCell(r, c);
            if (!cell || !Check(*cell)) return false;
        }
    return true;
}

}  // namespace

int main() {
    Designer big = make(10000);
    Designer small = make(10);
    TKivGrid* grid = big.Grid;
    const int lastRow = grid->GetRows() - 1, lastCol = grid->GetCols() - 1;

    // Every cell exists before timing.
    grid->BeginUpdate();
    for (int r = 0; r <= lastRow; ++r)
        for (int c = 0; c <= lastCol; ++c) grid->Cells(r, c);
    grid->EndUpdate();

    // Each sample makes kPasses passes, the values alternating between two
    // that no cell holds when the sample starts, so every pass changes every
    // cell.  The hints are short texts, held without an allocation.
    const WideString colourText[2] = {u"clRed", u"clBlue"};
    const TColor plainColour[2] = {0x111111, 0x222222};
    const WideString pageHints[2] = {u"h0", u"h1"};
    const WideString plainHints[2] = {u"n0", u"n1"};
    std::vector<double> pageApply, plainApply, pageHint, plainHint, bigRefresh, smallRefresh;
    // Round 0 gives every cell its attribute record and is not kept.
    for (int round = 0; round <= kRounds; ++round) {
        auto pageColourRun = [&] {
            grid->SelectCells(0, 0, lastRow, lastCol);
            return timed([&] {
                for (int p = 0; p < kPasses; ++p) commit(big.CellPage, u"BackColor", colourText[p % 2]);
            });
        };
        auto plainColourRun = [&] {
            return timed([&] {
                for (int p = 0; p < kPasses; ++p) {
                    grid->BeginUpdate();
                    for (int r = 0; r <= lastRow; ++r)
                        for (int c = 0; c <= lastCol; ++c)
                            grid->Cells(r, c)->SetBackColor(plainColour[p % 2]);
                    grid->EndUpdate();
                }
            });
        };
        auto pageHintRun = [&] {
            grid->SelectCells(0, 0, lastRow, lastCol);
            return timed([&] {
                for (int p = 0; p < kPasses; ++p) commit(big.CellPage, u"Hint", pageHints[p % 2]);
            });
        };
        auto plainHintRun = [&] {
            return timed([&] {
                for (int p = 0; p < kPasses; ++p) {
                    const WideString& hint = plainHints[p % 2];
                    grid->BeginUpdate();
                    for (int r = 0; r <= lastRow; ++r)
                        for (int c = 0; c <= lastCol; ++c) grid->Cells(r, c)->SetHint(hint);
                    grid->EndUpdate();
                }
            });
        };
        // The side that runs first alternates, so neither always finds the
        // cells in the cache after the other.
        double pageA, plainA, pageH, plainH;
        if (round % 2 == 0) {
            pageA = pageColourRun();
            plainA = plainColourRun();
            pageH = pageHintRun();
            plainH = plainHintRun();
        } else {
            plainA = plainColourRun();
            pageA = pageColourRun();
            plainH = plainHintRun();
            pageH = pageHintRun();
        }
        // The page reached every cell.
        grid->SelectCells(0, 0, lastRow, lastCol);
        commit(big.CellPage, u"BackColor", u"clFuchsia");
        commit(big.CellPage, u"Hint", u"checked");
        if (!allCells(grid, [](TCellInfo& c) {
                return c.GetBackColor() == 0xFF00FF && c.GetHint() == u"checked";
            })) {
            std::fprintf(stderr, "the page missed cells\n");
            return 1;
        }

        double spent[2] = {0, 0};
        for (int i = 0; i < kRefreshes; ++i) {
            for (int which = 0; which < 2; ++which) {
                Designer& d = which == 0 ? big : small;
                d.Grid->SetFocusCell(i % 7, i % 9);
                spent[which] += timed([&] {
                    d.Form->KivGrid1AfterSelectCell(d.Grid, d.Grid->GetRealRow(), d.Grid->GetRealCol());
                });
            }
        }
        if (round == 0) continue;
        pageApply.push_back(pageA);
        plainApply.push_back(plainA);
        pageHint.push_back(pageH);
        plainHint.push_back(plainH);
        bigRefresh.push_back(spent[0]);
        smallRefresh.push_back(spent[1]);
    }

    const double apply = median(pageApply), applyYard = median(plainApply);
    const double hints = median(pageHint), hintYard = median(plainHint);
    const double refresh = median(bigRefresh), refreshYard = median(smallRefresh);
    std::printf(
        "BackColor on 100,000 cells, 8 passes: page %.1f ms, BeginUpdate/SetBackColor/EndUpdate %.1f ms\n",
        apply * 1e3, applyYard * 1e3);
    std::printf("Hint on 100,000 cells, 8 passes: page %.1f ms, BeginUpdate/SetHint/EndUpdate %.1f ms\n",
                hints * 1e3, hintYard * 1e3);
    std::printf("%d refreshes: 10,000 rows %.1f ms, 10 rows %.1f ms\n", kRefreshes, refresh * 1e3,
                refreshYard * 1e3);
    std::printf("designer refresh ratio: %.2f\n", refresh / refreshYard);
    std::printf("designer hint ratio: %.2f\n", hints / hintYard);
    std::printf("designer apply ratio: %.2f\n", apply / applyYard);
    return 0;
}
