// A long multi-line text set into one word-wrapped cell and painted, as a
// paste of a log into a description cell does: 20,000 lines and 200,000
// lines ("line N"), timed side by side in one run (rounds alternate between
// the two sizes, the median of each is kept).  Setting and painting must
// cost in proportion to the text at most, so ten times the lines should take
// about ten times as long.  Prints both times and, last,
// "wrapped text ratio: X" (200,000-line time / 20,000-line time).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"

using namespace kiv;

namespace {

constexpr int kRounds = 3;

// Lines of "<word> N" joined by CR LF; the word changes between rounds so
// that no layout of an earlier round is reused.
WideString linesOf(int Count, const char* Word) {
    std::string text;
    text.reserve(static_cast<size_t>(Count) * 14);
    for (int i = 1; i <= Count; ++i) {
        text += Word;
        text += ' ';
        text += std::to_string(i);
        if (i < Count) text += "\r\n";
    }
    return Utf8ToUtf16(text);
}

double setAndPaint(TKivGrid& Grid, const WideString& Text) {
    return secondsOf([&] {
        Grid.Cells(1, 1)->SetText(Text);
        UpdateWindow(Grid.GetHandle());
    });
}

}  // namespace

int main() {
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 600);
    TKivGrid grid(&form);
    grid.SetParent(&form);
    grid.SetBounds(0, 0, 780, 580);
    grid.SetRows(10);
    grid.SetCols(5);
    grid.SetColWidth(1, 300);
    grid.SetRowHeight(1, 60);
    grid.Cells(1, 1)->SetWordWrap(true);
    form.Show();
    Application->ProcessMessages();

    const char* words[] = {"line", "item", "text", "note"};
    std::vector<double> shortTimes, longTimes;
    setAndPaint(grid, linesOf(20000, "warm"));
    for (int i = 0; i < kRounds; ++i) {
        shortTimes.push_back(setAndPaint(grid, linesOf(20000, words[i % 4])));
        longTimes.push_back(setAndPaint(grid, linesOf(200000, words[i % 4])));
    }
    const double shortTime = median(shortTimes), longTime = median(longTimes);
    std::printf("set and paint, 20,000 lines: %.3f s\n", shortTime);
    std::printf("set and paint, 200,000 lines: %.3f s\n", longTime);
    std::printf("wrapped text ratio: %.3f\n", longTime / shortTime);
    return 0;
}
