// Animated GIF cells playing in a shown grid on the real clock: each cell
// holds a 2 x 2 picture of two frames shown 120 ms each, looping, so every
// cell has a painter thread handing its frames to the GUI thread.
//   Scrolling: 20 line scrolls (10 down, 10 up) of a 200-row grid, the loop
//   run after each until it is idle, with 50 and with 100 animated cells,
//   the two alternating round by round (median of five, processor time of
//   the whole process: the cost is the threads' waking as much as this
//   thread's work).  The animated cells lie from row 11 on, so both grids
//   scroll the same distance (checked) and keep every animation on screen:
//   twice the animations should cost about twice the time, not four times.
//   Playing: one second of the loop kept idle, with 50 and with 100
//   animated cells (what the animations alone cost).
//   Export: ExportToExcel with pictures of a grid of 200 animated cells
//   (wall time).
// With DISPLAY set the windows are shown on that display, else headless.
// Prints the times, then last "animated scroll ratio 100/50: X".
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Graphic.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"
#include "platform/x11/X11Presenter.h"

using namespace kiv;

namespace {

using WallClock = std::chrono::steady_clock;
constexpr int kRounds = 5;
constexpr int kPerRow = 10;
constexpr int kFirstRow = 11;
constexpr int kScrolls = 10;

// Two frames, red then green, 10 hundredths of a second each, looping.
std::vector<Byte> animatedGif() {
    std::vector<Byte> b{'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 255, 0, 0, 0, 255, 0};
    const std::vector<Byte> loop{0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                 'E',  '2',  '.',  '0', 3,   1,   0,   0,   0};
    b.insert(b.end(), loop.begin(), loop.end());
    for (const std::vector<Byte>& codes : {std::vector<Byte>{0x04, 0x00, 0x05}, {0x4C, 0x12, 0x05}}) {
        const std::vector<Byte> frame{0x21, 0xF9, 4, 0, 10, 0, 0, 0, ',', 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 3};
        b.insert(b.end(), frame.begin(), frame.end());
        b.insert(b.end(), codes.begin(), codes.end());
        b.push_back(0);
    }
    b.push_back(';');
    return b;
}

void pumpUntilIdle() {
    MSG msg;
    while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
}

// A shown form with a grid of 200 rows whose `Count` cells from row 11 on
// (10 a row) animate, every one of them on screen before and after ten line
// scrolls, all of them playing.
struct AnimatedSheet {
    TForm Form{nullptr};
    std::unique_ptr<TKivGrid> Grid;

    explicit AnimatedSheet(int Count) {
        Form.SetBounds(0, 0, 1100, 900);
        Grid = std::make_unique<TKivGrid>(nullptr);
        Grid->SetParent(&Form);
        Grid->SetBounds(0, 0, 1000, 860);
        Grid->SetCols(kPerRow + 2);
        Grid->SetRows(200);
        const std::vector<Byte> bytes = animatedGif();
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        for (int i = 0; i < Count; ++i) {
            TCellInfo* cell = Grid->Cells(kFirstRow + i / kPerRow, 1 + i % kPerRow);
            cell->SetStretch(true);
            stream.SetPosition(0);
            cell->GetGraphic()->LoadFromStream(stream);
        }
        Form.Show();
        pumpUntilIdle();
    }
    ~AnimatedSheet() {
        Grid.reset();
        pumpUntilIdle();
    }
};

// Processor time of the whole process, the painters' threads included:
// their waking is what many animations cost.  Reached: the top row after the
// scrolls down, -1 when the scrolls up did not bring the grid back (the two
// grids are compared on the same scrolling only).
double scrollSeconds(TKivGrid& Grid, int& Reached) {
    const int top = Grid.GetTopRow();
    const double seconds = secondsOf([&] {
        for (int code : {SB_LINEDOWN, SB_LINEUP}) {
            for (int i = 0; i < kScrolls; ++i) {
                SendMessage(Grid.GetHandle(), WM_VSCROLL, static_cast<WPARAM>(code), 0);
                pumpUntilIdle();
            }
            if (code == SB_LINEDOWN) Reached = Grid.GetTopRow();
        }
    });
    if (Grid.GetTopRow() != top || Reached == top) Reached = -1;
    return seconds;
}

// Processor time of one second of the loop kept idle while the cells play.
double playSeconds() {
    const auto end = WallClock::now() + std::chrono::seconds(1);
    return secondsOf([&] {
        while (WallClock::now() < end) {
            pumpUntilIdle();
            usleep(1000);
        }
    });
}

}  // namespace

int main() {
    x11::InstallPresenterIfDisplay();
    double exportSeconds = 0;
    {
        AnimatedSheet sheet(200);
        const WideString file = GetTempDir() + u"/bench_gif_cells.xlsx";
        const auto start = WallClock::now();
        const bool ok = sheet.Grid->ExportToExcel(file, u"", nullptr, true, nullptr, true, 1, u"Pics");
        exportSeconds = std::chrono::duration<double>(WallClock::now() - start).count();
        DeleteFile(file);
        if (!ok) {
            std::printf("the export failed\n");
            return 1;
        }
    }
    std::vector<double> fifty, hundred;
    double playFifty = 0, playHundred = 0;
    int reached = -1;
    for (int round = 0; round < kRounds; ++round) {
        for (const int count : {50, 100}) {
            AnimatedSheet sheet(count);
            int top = -1;
            const double seconds = scrollSeconds(*sheet.Grid, top);
            if (top < 0 || (reached >= 0 && top != reached)) {
                std::printf("the grid of %d animated cells did not scroll as the others did\n", count);
                return 1;
            }
            reached = top;
            (count == 50 ? fifty : hundred).push_back(seconds);
            if (round == 0) (count == 50 ? playFifty : playHundred) = playSeconds();
        }
    }
    const double a = median(fifty), b = median(hundred);
    std::printf("export of 200 animated cells: %.2f s\n", exportSeconds);
    std::printf("1 s playing, 50 animated cells: %.1f ms\n", playFifty * 1000);
    std::printf("1 s playing, 100 animated cells: %.1f ms\n", playHundred * 1000);
    std::printf("20 scrolls, 50 animated cells: %.1f ms\n", a * 1000);
    std::printf("20 scrolls, 100 animated cells: %.1f ms\n", b * 1000);
    std::printf("animated scroll ratio 100/50: %.2f\n", b / a);
    return 0;
}
