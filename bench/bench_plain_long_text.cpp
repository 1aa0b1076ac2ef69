// Moving the focus onto and off a plain (not word-wrapped) cell holding a
// long multi-line text, as after pasting a log into it: two grids side by
// side in one shown form, each with that cell below its focus cell, the one
// holding 100,000 lines and the other 1,000.  Down moves the focus onto the
// cell and Up off it again, each key followed by the repaint a user waits
// for.  The cell shows a few lines whatever the text's length, so a move
// should cost about the same for both, in every alignment: the cell is
// timed top-left, top-right, in the middle and bottom-right.  Rounds alternate between
// the two grids and the median of each is kept.  The same is then timed with
// the lines joined by spaces into one line (a single huge line, as a pasted
// blob).  Prints both costs for each alignment and, last, "plain long text
// ratio: X", the largest of the ratios (100,000 lines / 1,000 lines) of the
// text of many lines.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/FocusMove.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"

using namespace kiv;

namespace {

constexpr int kRounds = 7;
constexpr int kLong = 100000, kShort = 1000;

// Lines of "log line N: ..." joined by Separator, about 60 characters each.
WideString linesOf(int Count, const char* Separator) {
    std::string text;
    text.reserve(static_cast<size_t>(Count) * 64);
    for (int i = 1; i <= Count; ++i) {
        text += "log line " + std::to_string(i) + ": request served in 12 ms by worker 7";
        if (i < Count) text += Separator;
    }
    return Utf8ToUtf16(text);
}

std::unique_ptr<TKivGrid> makeGrid(TForm* Form, int Left, int Lines) {
    auto grid = makeSideGrid(Form, Left);
    grid->Cells(2, 1)->SetText(linesOf(Lines, "\r\n"));
    return grid;
}

}  // namespace

int main() {
    TForm form(nullptr);
    form.SetBounds(0, 0, 900, 400);
    std::unique_ptr<TKivGrid> longGrid = makeGrid(&form, 0, kLong);
    std::unique_ptr<TKivGrid> shortGrid = makeGrid(&form, 450, kShort);
    showSideBySide(form, *longGrid, *shortGrid);
    struct Placing {
        const char* name;
        TAlignment h;
        TVerAlignment v;
    };
    const Placing placings[] = {{"top left", taLeftJustify, vtaTop},
                                {"top right", taRightJustify, vtaTop},
                                {"middle", taCenter, vtaCenter},
                                {"bottom right", taRightJustify, vtaBottom}};
    double worst = 0;
    for (int pass = 0; pass < 2 * static_cast<int>(std::size(placings)); ++pass) {
        const Placing& placing = placings[pass % std::size(placings)];
        // The text joined into one line first, then the lines.
        const bool oneLine = pass < static_cast<int>(std::size(placings));
        if (pass % std::size(placings) == 0)
            for (TKivGrid* grid : {longGrid.get(), shortGrid.get()})
                grid->Cells(2, 1)->SetText(
                    linesOf(grid == longGrid.get() ? kLong : kShort, oneLine ? " " : "\r\n"));
        for (TKivGrid* grid : {longGrid.get(), shortGrid.get()}) {
            grid->Cells(2, 1)->SetAlignment(placing.h);
            grid->Cells(2, 1)->SetVerAlignment(placing.v);
            grid->Invalidate();
        }
        // The first paint in the new placing measures what it needs once.
        const double first = secondsOf([&] {
            UpdateWindow(longGrid->GetHandle());
            UpdateWindow(shortGrid->GetHandle());
        });
        std::vector<double> longTimes, shortTimes;
        for (int round = 0; round < kRounds; ++round) {
            longTimes.push_back(focusMoveSeconds(*longGrid));
            shortTimes.push_back(focusMoveSeconds(*shortGrid));
        }
        const double l = median(longTimes), s = median(shortTimes);
        const char* lines = oneLine ? "lines joined" : "lines";
        std::printf("%s%s: first paint %.2f ms; focus onto and off: %.2f ms (%d %s), %.2f ms (%d %s)\n",
                    oneLine ? "one line, " : "", placing.name, first * 1000.0, l * 1000.0, kLong, lines,
                    s * 1000.0, kShort, lines);
        if (!oneLine) worst = std::max(worst, s > 0 ? l / s : 0.0);
    }
    std::printf("plain long text ratio: %.2f\n", worst);
    return 0;
}
