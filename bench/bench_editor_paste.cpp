// A paste of a long log into a plain cell's in-place editor, as a person
// does it: the editor opened by F2 on a cell left-aligned, right-aligned and
// centred, 100,000 lines put on the clipboard and Ctrl+V pressed, then the
// repaint waited for (the editor's and the cell's, which follows the editor's
// text as it changes).  One shown grid takes the three alignments in turn,
// each round in another order, and the median of each is kept.  Where
// a line goes must not make the paste dearer: prints each time and, last,
// "aligned paste ratio: X", the larger of right / left and centre / left.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Strings.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"

using namespace kiv;

namespace {

constexpr int kRounds = 5;
constexpr int kLines = 100000;

// Lines of "<word> line N: ..." joined by CR LF, about 60 characters each;
// the word changes with every paste so that no measuring of an earlier one
// is reused.
WideString logOf(const std::string& Word) {
    std::string text;
    text.reserve(static_cast<size_t>(kLines) * 64);
    for (int i = 1; i <= kLines; ++i) {
        text += Word;
        text += " line " + std::to_string(i) + ": request served in 12 ms by worker 7";
        if (i < kLines) text += "\r\n";
    }
    return Utf8ToUtf16(text);
}

std::unique_ptr<TKivGrid> makeGrid(TForm& Form) {
    auto grid = std::make_unique<TKivGrid>(&Form);
    grid->SetParent(&Form);
    grid->SetBounds(0, 0, 300, 200);
    grid->SetGridType(gtExcel);
    grid->SetRows(5);
    grid->SetCols(3);
    grid->SetColWidth(1, 200);
    TKivGridOptions o = grid->GetOptions();
    grid->SetOptions(o.Include(kgoEditing));
    grid->SetFocusCell(1, 1);
    return grid;
}

// Opens the editor, pastes Text with Ctrl+V and waits for the repaint; the
// editor is closed again with Esc, untimed.
double pasteSeconds(TKivGrid& Grid, const WideString& Text) {
    Grid.SetFocus();
    TestInput::Pump();
    TestInput::KeyPress(VK_F2);
    TestInput::Pump();
    Clipboard().SetAsText(Text);
    const double seconds = secondsOf([&] {
        TestInput::KeyPress('V', ssCtrl);
        TestInput::Pump();
        UpdateWindow(Grid.GetHandle());
    });
    TestInput::KeyPress(VK_ESCAPE);
    TestInput::Pump();
    return seconds;
}

}  // namespace

int main() {
    TForm form(nullptr);
    form.SetBounds(0, 0, 320, 220);
    const TAlignment aligns[] = {taLeftJustify, taRightJustify, taCenter};
    const char* names[] = {"left", "right", "centre"};
    std::unique_ptr<TKivGrid> grid = makeGrid(form);
    form.Show();
    TestInput::Pump();
    std::vector<double> times[3];
    for (int r = 0; r < kRounds; ++r)
        for (int k = 0; k < 3; ++k) {
            const int i = (r + k) % 3;
            grid->Cells(1, 1)->SetAlignment(aligns[i]);
            times[i].push_back(pasteSeconds(*grid, logOf("round " + std::to_string(r) + names[i])));
        }
    double left = median(times[0]), worst = 0;
    for (int i = 0; i < 3; ++i) {
        const double t = median(times[i]);
        std::printf("paste of %d lines, %s-aligned cell: %.3f s\n", kLines, names[i], t);
        if (i > 0) worst = std::max(worst, t / left);
    }
    std::printf("aligned paste ratio: %.2f\n", worst);
    return 0;
}
