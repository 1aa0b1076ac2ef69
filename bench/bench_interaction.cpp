// Working in the grid, on a 1,000,000-row sheet and on a 100-row sheet (20
// columns, a 1000 x 600 client area each), timed side by side in one run
// (rounds alternate between the two, the median of each is kept): runs of
// 20 Down then 20 Up around row 500,000 and row 50 (the focus scrolled into
// view, painting included), and edits of three typed characters and Enter.
// Both should cost what the window shows only, so the ratios should be
// close to 1.  Prints the costs per sheet, then "cell edit ratio: X" and,
// last, "navigation ratio: Y" (1,000,000-row cost / 100-row cost).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClientWidth = 1000, kClientHeight = 600;
constexpr int kCols = 20;
constexpr int kRun = 20;
constexpr int kRounds = 15;

std::unique_ptr<TKivGrid> makeGrid(TForm* Form, int Rows, int Left) {
    auto grid = std::make_unique<TKivGrid>(Form);
    grid->SetParent(Form);
    grid->SetBounds(Left, 0, kClientWidth, kClientHeight);
    grid->SetCols(kCols);
    grid->SetRows(Rows);
    grid->SetBounds(Left, 0, 2 * kClientWidth - grid->GetClientWidth(),
                    2 * kClientHeight - grid->GetClientHeight());
    TKivGridOptions options = grid->GetOptions();
    grid->SetOptions(options.Include(kgoEditing));
    return grid;
}

void key(Word Vk) {
    const HWND target = GetFocus();
    SendMessage(target, WM_KEYDOWN, Vk, 0);
    SendMessage(target, WM_KEYUP, Vk, 0);
}

void typed(WideChar Ch) {
    SendMessage(GetFocus(), WM_CHAR, Ch, 0);
    Application->ProcessMessages();
}

// A run of Down then a run of Up, each key painted before the next.
double navigationSeconds(TKivGrid& Grid) {
    const auto start = Clock::now();
    for (Word vk : {VK_DOWN, VK_UP})
        for (int i = 0; i < kRun; ++i) {
            key(vk);
            UpdateWindow(Grid.GetHandle());
        }
    return std::chrono::duration<double>(Clock::now() - start).count() / (2 * kRun);
}

// Three typed characters and Enter (which moves the focus down), then Up
// back, so every round edits the same cells.
double editSeconds(TKivGrid& Grid) {
    const int row = Grid.GetRealRow();
    const auto start = Clock::now();
    for (WideChar ch : {u'4', u'2', u'7'}) typed(ch);
    typed(u'\r');
    UpdateWindow(Grid.GetHandle());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Grid.SetRow(row);
    UpdateWindow(Grid.GetHandle());
    return seconds;
}

}  // namespace

int main() {
    TForm form(nullptr);
    form.SetBounds(0, 0, 2 * kClientWidth + 100, kClientHeight + 100);
    auto large = makeGrid(&form, 1000000, 0);
    auto small = makeGrid(&form, 100, kClientWidth + 20);
    form.Show();
    Application->ProcessMessages();
    struct Sheet {
        TKivGrid* Grid;
        int Row;
        std::vector<double> Navigation, Edits;
    };
    Sheet sheets[2] = {{large.get(), 500000, {}, {}}, {small.get(), 50, {}, {}}};
    // The keys reach the grid and move its focus (a check, not timed).
    for (Sheet& s : sheets) {
        s.Grid->SetFocus();
        s.Grid->SetFocusCell(s.Row, 2);
        Application->ProcessMessages();
        key(VK_DOWN);
        if (s.Grid->GetRealRow() != s.Row + 1 || GetFocus() != s.Grid->GetHandle()) {
            std::fprintf(stderr, "bench_interaction: the Down key did not move the focus\n");
            return 1;
        }
    }
    for (int round = 0; round < kRounds; ++round) {
        for (Sheet& s : sheets) {
            s.Grid->SetFocus();
            s.Grid->SetFocusCell(s.Row, 2);
            Application->ProcessMessages();
            s.Navigation.push_back(navigationSeconds(*s.Grid));
            s.Edits.push_back(editSeconds(*s.Grid));
        }
    }
    for (const Sheet& s : sheets)
        if (s.Grid->Cells(s.Row, 2)->GetText() != u"427") {
            std::fprintf(stderr, "bench_interaction: the typed edit did not reach the cell\n");
            return 1;
        }
    const double navLarge = median(sheets[0].Navigation), navSmall = median(sheets[1].Navigation);
    const double editLarge = median(sheets[0].Edits), editSmall = median(sheets[1].Edits);
    std::printf("client area: %d x %d\n", large->GetClientWidth(), large->GetClientHeight());
    std::printf("arrow key, 1,000,000 rows: %.3f ms\n", navLarge * 1e3);
    std::printf("arrow key, 100 rows: %.3f ms\n", navSmall * 1e3);
    std::printf("edit (3 characters, Enter), 1,000,000 rows: %.3f ms\n", editLarge * 1e3);
    std::printf("edit (3 characters, Enter), 100 rows: %.3f ms\n", editSmall * 1e3);
    std::printf("cell edit ratio: %.3f\n", editLarge / editSmall);
    std::printf("navigation ratio: %.3f\n", navLarge / navSmall);
    return 0;
}
