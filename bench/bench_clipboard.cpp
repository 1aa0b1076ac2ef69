// Copies a block of 20,000 rows x 5 columns to the clipboard, then pastes
// its tab-separated text (placed alone on the clipboard, so that the table
// paste runs) into an empty grid of the same size.
//
// The yardstick, timed in the same run, sets the same texts into the same
// cells of another empty grid with SetText inside one update batch.  The
// pasted grid is checked against it.  Times are the thread's own CPU time,
// the best of three copies and of five pastes.  "paste ratio: X" is the
// paste's time over the yardstick's.
//
// Then the whole sheet: a grid of 200,000 rows x 5 columns (a million cells)
// is selected whole and copied, and the copy's text is pasted into an empty
// grid of the same size; the pasted texts are checked against the source.
// Then the same whole-sheet copy with the display's clipboard behind the
// process's clipboard (on an Xvfb the benchmark starts; skipped with a line
// saying so when there is none), against the copy without a display, side by
// side: "display/headless copy ratio: X" is what publishing on a display
// adds to the copy.
//
// Last line: "copy/paste ratio: X", the copy's time over the paste's.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Strings.h"
#include "platform/windows/Forms.h"
#include "platform/x11/X11Clipboard.h"

// X headers after the platform's: their macros must not reach it.
#include "XvfbSession.h"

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
constexpr int kSheetRows = 200000;

std::unique_ptr<TKivGrid> emptyGrid(TForm& Form, int Rows = kRows) {
    auto grid = std::make_unique<TKivGrid>(&Form);
    grid->SetParent(&Form);
    grid->SetCols(kCols);
    grid->SetRows(Rows);
    return grid;
}

// Numbers with two decimals in the even columns, words in the odd ones.
WideString cellText(std::mt19937& Random, int Col) {
    static const char16_t* const words[] = {u"apple", u"birch", u"cedar", u"delta", u"ember", u"fjord"};
    if (Col % 2 != 0) return words[Random() % 6];
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u.%02u", static_cast<unsigned>(Random() % 100000),
                  static_cast<unsigned>(Random() % 100));
    return Utf8ToUtf16(buffer);
}

// A sheet of a million cells.
std::unique_ptr<TKivGrid> wholeSheetGrid(TForm& Form) {
    auto source = emptyGrid(Form, kSheetRows);
    std::mt19937 random(20261214);
    for (int r = 0; r < kSheetRows; ++r)
        for (int c = 0; c < kCols; ++c) source->Cells(r, c)->SetText(cellText(random, c));
    return source;
}

// One copy of the whole sheet to the clipboard as it stands.
double sheetCopy(TKivGrid& Source) {
    Clipboard().Clear();
    Source.SelectCells(0, 0, kSheetRows - 1, kCols - 1);
    const double start = now();
    Source.CopyToClipBoard();
    const double time = now() - start;
    Clipboard().Clear();
    return time;
}

// The whole sheet's copy with the display's clipboard over the same copy
// without a display, the best of three of each, taken in turns; 0 when no
// display could be had.
double displayCopyRatio(TForm& Form) {
    if (access(testx11::kXvfbPath, X_OK) != 0) {
        std::printf("display copy: skipped, Xvfb is not installed (%s)\n", testx11::kXvfbPath);
        return 0;
    }
    testx11::XvfbSession display;
    std::string error;
    if (!display.Start(error)) {
        std::printf("display copy: skipped, %s\n", error.c_str());
        return 0;
    }
    auto source = wholeSheetGrid(Form);
    double headless = 1e9, shown = 1e9;
    for (int round = 0; round < 3; ++round) {
        headless = std::min(headless, sheetCopy(*source));
        if (!x11::InstallDisplayClipboard(display.GetName().c_str())) {
            std::printf("display copy: skipped, the display's clipboard could not be installed\n");
            return 0;
        }
        shown = std::min(shown, sheetCopy(*source));
        x11::RemoveDisplayClipboard();
    }
    std::printf("copy of the whole sheet without a display: %.3f s, with the display's clipboard: %.3f s\n",
                headless, shown);
    return shown / headless;
}

// Copies a whole sheet of a million cells and pastes its text; answers the
// copy's time over the paste's, or a negative number when the paste differs.
double wholeSheet(TForm& Form) {
    auto source = wholeSheetGrid(Form);

    source->SelectCells(0, 0, kSheetRows - 1, kCols - 1);
    double start = now();
    source->CopyToClipBoard();
    const double copyTime = now() - start;
    const std::vector<Byte> plain = Clipboard().GetData(CF_UNICODETEXT);
    const std::size_t blockSize = Clipboard().GetData(RegisterClipboardFormat(u"KivGridFormat")).size();

    Clipboard().Clear();
    Clipboard().SetData(CF_UNICODETEXT, plain);
    auto pasted = emptyGrid(Form, kSheetRows);
    pasted->SetFocusCell(0, 0);
    start = now();
    pasted->PasteFromClipBoard(false);
    const double pasteTime = now() - start;
    Clipboard().Clear();

    for (int r = 0; r < kSheetRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            const TCellInfo* cell = pasted->PeekCell(r, c);
            if (!cell || cell->GetText() != source->PeekCell(r, c)->GetText()) {
                std::fprintf(stderr, "whole sheet: pasted cell %d,%d differs\n", r, c);
                return -1;
            }
        }
    }
    std::printf("copy of the whole sheet, %d x %d: %.3f s (%zu bytes of text, %zu bytes of cells)\n",
                kSheetRows, kCols, copyTime, plain.size(), blockSize);
    std::printf("paste of its text: %.3f s\n", pasteTime);
    return copyTime / pasteTime;
}

}  // namespace

int main() {
    auto form = std::make_unique<TForm>(nullptr);
    auto source = emptyGrid(*form);
    std::mt19937 random(20261213);
    std::vector<WideString> texts(static_cast<std::size_t>(kRows) * kCols);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            WideString& text = texts[static_cast<std::size_t>(r) * kCols + c];
            text = cellText(random, c);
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

    source.reset();
    if (const double display = displayCopyRatio(*form); display > 0)
        std::printf("display/headless copy ratio: %.2f\n", display);
    const double ratio = wholeSheet(*form);
    if (ratio < 0) return 1;
    std::printf("copy/paste ratio: %.2f\n", ratio);
    return 0;
}
