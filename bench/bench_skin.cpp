// Scrolling a 1,000,000-row grid (1000 x 600 client) 500 lines down and 500
// up, painting after each step, once with the grid's skinned scroll bars and
// once plain.  Rounds alternate between the two in one run; the median of
// each is kept.  The skin repaints its two bar controls after every step
// through the scroll-function slots, so the ratio shows what the skin adds
// to scrolling.  Prints the times, then last "skin scroll ratio: X"
// (skinned / plain).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "controls/KivControlResources.h"
#include "controls/WScroll.h"
#include "grid/KivGrid.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;

std::unique_ptr<TKivGrid> makeGrid(TForm* Form, bool Skinned) {
    auto grid = std::make_unique<TKivGrid>(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 0, 1000, 600);
    grid->SetCols(12);
    grid->SetRows(1000000);
    grid->SetBounds(0, 0, 2000 - grid->GetClientWidth(), 1200 - grid->GetClientHeight());
    grid->HandleNeeded();
    if (Skinned) {
        auto strip16 = LoadControlBitmap("scroll16");
        auto strip18 = LoadControlBitmap("scroll18");
        grid->GetScroll16Bitmap()->Assign(strip16.get());
        grid->GetScroll18Bitmap()->Assign(strip18.get());
    }
    return grid;
}

void paint(TKivGrid& Grid) {
    UpdateWindow(Grid.GetHandle());
    if (TScrollRec* rec = FindScrollRec(Grid.GetHandle())) {
        UpdateWindow(rec->VBar->GetHandle());
        UpdateWindow(rec->HBar->GetHandle());
    }
}

double scrollSeconds(TKivGrid& Grid) {
    const auto start = Clock::now();
    for (int code : {SB_LINEDOWN, SB_LINEUP})
        for (int i = 0; i < 500; ++i) {
            SendMessage(Grid.GetHandle(), WM_VSCROLL, static_cast<WPARAM>(code), 0);
            paint(Grid);
        }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    TForm plainForm(nullptr), skinForm(nullptr);
    plainForm.SetBounds(0, 0, 1100, 700);
    skinForm.SetBounds(0, 0, 1100, 700);
    auto plain = makeGrid(&plainForm, false);
    auto skinned = makeGrid(&skinForm, true);
    plainForm.Show();
    skinForm.Show();
    if (!FindScrollRec(skinned->GetHandle())) {
        std::printf("the grid was not skinned\n");
        return 1;
    }
    paint(*plain);
    paint(*skinned);
    if (plain->GetTopRow() != skinned->GetTopRow()) return 1;
    std::vector<double> plainTimes, skinTimes;
    for (int round = 0; round < kRounds; ++round) {
        plainTimes.push_back(scrollSeconds(*plain));
        skinTimes.push_back(scrollSeconds(*skinned));
    }
    const double p = median(plainTimes), s = median(skinTimes);
    std::printf("top row after the rounds: %d\n", skinned->GetTopRow());
    std::printf("plain: %.1f ms per 1000 steps\n", p * 1000);
    std::printf("skinned: %.1f ms per 1000 steps\n", s * 1000);
    std::printf("skin scroll ratio: %.2f\n", s / p);
    return 0;
}
