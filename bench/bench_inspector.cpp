// The property inspector with 10,000 rows against the same inspector with
// 100, both 260 x 300, side by side in one run (rounds alternate, the median
// of each is kept).  Each round does 200 line scrolls, 20 page scrolls and
// 200 row selections with Down, painting after every step.  The steps are
// the same for both lists and stay well inside the short list's 100 rows
// (the lines and pages go down and back up; the selections walk 50 rows
// down from the top and start again), so both draw the same rows.  Drawing and scrolling cost per visible row, so the times should
// match.  Prints both times and, last, "inspector row ratio: X" (time at
// 10,000 rows / time at 100).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "controls/Inspector.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 15;

struct Bench {
    std::unique_ptr<TForm> Form;
    TInspector* Insp = nullptr;
};

Bench make(int Rows) {
    Bench b;
    b.Form = std::make_unique<TForm>(nullptr);
    b.Form->SetBorderStyle(bsNoneForm);
    b.Form->SetBounds(0, 0, 280, 320);
    b.Insp = new TInspector(b.Form.get());
    b.Insp->SetParent(b.Form.get());
    b.Insp->SetBounds(0, 0, 260, 300);
    b.Form->Show();
    Application->ProcessMessages();
    b.Insp->BeginUpdate();
    for (int i = 0; i < Rows; ++i) {
        const WideString name = WideString(u"Property").append(IntToStr(i));
        switch (i % 4) {
            case 0:
                b.Insp->AddProperty(name, Variant(i), {dtInteger}, nullptr, Variant(), nullptr, Variant(0),
                                    ssOpen, u"");
                break;
            case 1:
                b.Insp->AddProperty(name, Variant(i % 3 == 0), {dtBoolean}, nullptr, Variant(), nullptr,
                                    Variant(false), ssOpen, u"");
                break;
            case 2:
                b.Insp->AddProperty(name,
                                    Variant(static_cast<int>(0x80000000u + static_cast<unsigned>(i % 25))),
                                    {dtColor}, nullptr, Variant(), nullptr, Variant(0), ssOpen, u"");
                break;
            default:
                b.Insp->AddProperty(name, Variant(i * 0.5), {dtFloat}, nullptr, Variant(), nullptr,
                                    Variant(0.0), ssOpen, u"");
                break;
        }
    }
    b.Insp->EndUpdate();
    b.Insp->SetItemIndex(0);
    Application->ProcessMessages();
    return b;
}

void paint(TInspector* Insp) { UpdateWindow(Insp->GetHandle()); }

void scroll(TInspector* Insp, int Code) {
    SendMessage(Insp->GetHandle(), WM_VSCROLL, MAKEWPARAM(Code, 0), 0);
    paint(Insp);
}

// Seconds for one round of steps.
double roundSeconds(TInspector* Insp) {
    const auto start = Clock::now();
    // 200 lines: 30 down, 30 up, and again.
    for (int i = 0; i < 200; ++i) scroll(Insp, (i / 30) % 2 == 0 ? SB_LINEDOWN : SB_LINEUP);
    scroll(Insp, SB_TOP);
    // 20 pages: 2 down, 2 up, and again.
    for (int i = 0; i < 20; ++i) scroll(Insp, (i / 2) % 2 == 0 ? SB_PAGEDOWN : SB_PAGEUP);
    // 200 selections: from the top, 49 steps down with the key, four times.
    const HWND edit = Insp->GetEdit()->GetHandle();
    for (int i = 0; i < 200; ++i) {
        if (i % 50 == 0) {
            Insp->SetItemIndex(0);
        } else {
            SendMessage(edit, WM_KEYDOWN, VK_DOWN, 0);
            SendMessage(edit, WM_KEYUP, VK_DOWN, 0);
        }
        paint(Insp);
    }
    Application->ProcessMessages();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    Bench large = make(10000);
    Bench small = make(100);
    // Warm up fonts, caches and the heap.
    roundSeconds(large.Insp);
    roundSeconds(small.Insp);
    std::vector<double> largeTimes, smallTimes;
    for (int i = 0; i < kRounds; ++i) {
        largeTimes.push_back(roundSeconds(large.Insp));
        smallTimes.push_back(roundSeconds(small.Insp));
    }
    const double largeTime = median(largeTimes), smallTime = median(smallTimes);
    std::printf("10000 rows: %.3f ms per round (%d rows drawn by the last paint)\n", largeTime * 1e3,
                large.Insp->GetRowsDrawn());
    std::printf("100 rows: %.3f ms per round (%d rows drawn by the last paint)\n", smallTime * 1e3,
                small.Insp->GetRowsDrawn());
    std::printf("inspector row ratio: %.3f\n", largeTime / smallTime);
    return 0;
}
