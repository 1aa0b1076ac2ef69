// Copies a block of 20,000 rows x 5 columns to the clipboard, then pastes
// its tab-separated text (placed alone on the clipboard, so that the table
// paste runs) into an empty grid of the same size.
//
// The yardstick, timed in the same run, sets the same texts into the same
// cells of another empty grid with SetText inside one update batch.  The
// pasted grid is checked against it.  Times are the thread's own CPU time,
// the best of three copies and of five pastes.  Last line: "paste ratio: X",
// the paste's time over the yardstick's.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Strings.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

// The time this thread ran, so that other work on a shared machine does not
// land in either side of the ratio.
double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kRows = 20000;
constexpr int kCols = 5;

std::unique_ptr<TKivGrid> emptyGrid(TForm& Form) {
    auto grid = std::make_unique<TKivGrid>(&Form);
    grid->SetParent(&Form);
    grid->SetCols(kCols);
    grid->SetRows(kRows);
    return grid;
}

}  // namespace

int main() {
    auto form = std::make_unique<TForm>(nullptr);
    auto source = emptyGrid(*form);
    static const char16_t* const words[] = {u"apple", u"birch", u"cedar", u"delta", u"ember", u"fjord"};
    std::mt19937 random(20261213);
    std::vector<WideString> texts(static_cast<std::size_t>(kRows) * kCols);
    char buffer[32];
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            WideString& text = texts[static_cast<std::size_t>(r) * kCols + c];
            if (c % 2 == 0) {
                std::snprintf(buffer, sizeof buffer, "%u.%02u", static_cast<unsigned>(random() % 100000),
                              static_cast<unsigned>(random() % 100));
                text = Utf8ToUtf16(buffer);
            } else {
                text = words[random() % 6];
            }
            source->Cells(r, c)->SetText(text);
        }
    }

    double copyTime = 1e9;
    std::vector<Byte> plain;
    for (int round = 0; round < 3; ++round) {
        source->SelectCells(0, 0, kRows - 1, kCols - 1);
        const double start = now();
        source->CopyToClipBoard();
        copyTime = std::min(copyTime, now() - start);
        plain = Clipboard().GetData(CF_UNICODETEXT);
    }

    double pasteTime = 1e9, setTextTime = 1e9;
    for (int round = 0; round < 5; ++round) {
        auto pasted = emptyGrid(*form);
        auto plainGrid = emptyGrid(*form);
        Clipboard().Clear();
        Clipboard().SetData(CF_UNICODETEXT, plain);
        pasted->SetFocusCell(0, 0);
        double start = now();
        pasted->PasteFromClipBoard(false);
        pasteTime = std::min(pasteTime, now() - start);

        start = now();
        plainGrid->BeginUpdate();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                plainGrid->Cells(r, c)->SetText(texts[static_cast<std::size_t>(r) * kCols + c]);
        plainGrid->EndUpdate();
        setTextTime = std::min(setTextTime, now() - start);

        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                const TCellInfo* cell = pasted->PeekCell(r, c);
                if (!cell || cell->GetText() != plainGrid->PeekCell(r, c)->GetText()) {
                    std::fprintf(stderr, "pasted cell %d,%d differs\n", r, c);
                    return 1;
                }
            }
        }
    }
    Clipboard().Clear();
    std::printf("copy %d x %d: %.3f s (%zu bytes of text)\n", kRows, kCols, copyTime, plain.size());
    std::printf("table paste: %.3f s\n", pasteTime);
    std::printf("SetText in one batch: %.3f s\n", setTextTime);
    std::printf("paste ratio: %.2f\n", pasteTime / setTextTime);
    return 0;
}
