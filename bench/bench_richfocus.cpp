// Moving the focus onto and off a rich-text cell holding a long document:
// two grids side by side in one shown form, each with one rich cell below
// its focus cell, the one holding 100,000 paragraphs and the other 1,000.
// Down moves the focus onto the rich cell and Up off it again, each key
// followed by the repaint a user waits for.  The cell shows a few lines
// whatever its length, so a focus move should cost about the same for both.
// Rounds alternate between the two grids and the median of each is kept.
// Prints both costs and, last, "rich focus ratio: X" (100,000 ÷ 1,000).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/FocusMove.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Streams.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"

using namespace kiv;

namespace {

constexpr int kRounds = 9;
constexpr int kLong = 100000, kShort = 1000;

// Paragraphs of "line N", a few of them with a bold and a red run.
std::string documentOf(int Paragraphs) {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 ";
    for (int i = 0; i < Paragraphs; ++i) {
        if (i % 10 == 0)
            rtf += "line " + std::to_string(i) + " {\\b bold} {\\cf1 red}\\par ";
        else
            rtf += "line " + std::to_string(i) + "\\par ";
    }
    return rtf + "end}";
}

std::unique_ptr<TKivGrid> makeGrid(TForm* Form, int Left, int Paragraphs) {
    auto grid = makeSideGrid(Form, Left);
    TCellInfo* cell = grid->Cells(2, 1);
    cell->SetCellType(ctRichEdit);
    const std::string rtf = documentOf(Paragraphs);
    TMemoryStream stream;
    stream.Write(rtf.data(), static_cast<Int64>(rtf.size()));
    stream.SetPosition(0);
    cell->LoadRichTextFromStream(&stream);
    return grid;
}

}  // namespace

int main() {
    TForm form(nullptr);
    form.SetBounds(0, 0, 900, 400);
    std::unique_ptr<TKivGrid> longGrid = makeGrid(&form, 0, kLong);
    std::unique_ptr<TKivGrid> shortGrid = makeGrid(&form, 450, kShort);
    // The first paint reads each document once.
    showSideBySide(form, *longGrid, *shortGrid);
    std::vector<double> longTimes, shortTimes;
    for (int round = 0; round < kRounds; ++round) {
        longTimes.push_back(focusMoveSeconds(*longGrid));
        shortTimes.push_back(focusMoveSeconds(*shortGrid));
    }

    const double l = median(longTimes), s = median(shortTimes);
    std::printf("focus onto and off: %.2f ms (%d paragraphs), %.2f ms (%d paragraphs)\n", l * 1000.0, kLong,
                s * 1000.0, kShort);
    std::printf("rich focus ratio: %.2f\n", s > 0 ? l / s : 0.0);
    return 0;
}
