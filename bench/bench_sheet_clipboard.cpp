// Copies whole sheets to the clipboard and pastes them back, side by side
// in one run:
//   - a sales sheet of 300,000 records x 8 columns (a number, a Chinese
//     text, a Latin text, a date, an amount, a quantity, "=E{r}*F{r}" and a
//     tag) with a total row of three SUMs: the process's peak memory growth
//     over its copy and the paste of that copy back at A1, against the size
//     of the copied text; then the paste of the same copy as text alone
//     (PasteFromClipBoard(true)) against the paste back;
//   - the same sheet at 30,000 records, whose copy time the 300,000-record
//     copy is set against (ten times the records: a copy in proportion to
//     the sheet gives about 10);
//   - a plain sheet of 100,000 x 10 (numbers and words): its copy against
//     the paste of its own text into an empty grid.
// The pasted sheets are checked: texts, the formulas' values and the totals.
// Times are the process's processor time; the plain sheet takes the best of
// three; each sales sheet is copied once, into fresh memory.  Peak memory is the kernel's
// high-water mark, reset before the copy.
//
// Last line: "copy+paste growth/text: X", the peak growth over the copied
// text's size (UTF-16 bytes on the clipboard).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "SalesSheet.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/windows/Forms.h"

using namespace kiv;
using namespace kiv::bench;

namespace {

// ---- The plain sheet ----

constexpr int kPlainRows = 100000;
constexpr int kPlainCols = 10;

std::unique_ptr<TKivGrid> plainGrid(TForm& Form) {
    auto grid = std::make_unique<TKivGrid>(&Form);
    grid->SetParent(&Form);
    grid->SetCols(kPlainCols);
    grid->SetRows(kPlainRows);
    grid->SetOptions(grid->GetOptions().Include(kgoEditing));
    return grid;
}

WideString plainText(int Row, int Col) {
    static const char16_t* const words[] = {u"apple", u"birch", u"cedar", u"delta", u"ember", u"fjord"};
    if (Col % 2 != 0) return words[(Row + Col) % 6];
    return IntToStr((Row * 31 + Col) % 100000) + u"." + IntToStr(Row % 90 + 10);
}

}  // namespace

int main() {
    auto form = std::make_unique<TForm>(nullptr);
    TClipboard& clipboard = Clipboard();

    constexpr int kBig = 300000, kSmall = 30000;
    // The 30,000-record sheet's copy first, into memory as fresh as the one
    // the large sheet's copy gets: both then pay for new pages alike.  Made
    // after the large sheet is freed, the small copy would reuse its memory
    // and pay for none, and the ratio would measure the allocator.
    double copySmall = 0;
    {
        // What a first copy sets up once (formats, caches) is not the small
        // sheet's to pay: a sheet of a few records is copied before it.
        auto warm = salesSheet(*form, 100);
        selectAll(*warm);
        warm->CopyToClipBoard();
        clipboard.Clear();
    }
    {
        auto sheet = salesSheet(*form, kSmall);
        selectAll(*sheet);
        copySmall = secondsOf([&] { sheet->CopyToClipBoard(); });
        clipboard.Clear();
    }
    std::printf("sales sheet, %d records: copy %.3f s\n", kSmall, copySmall);

    // The 300,000-record sheet: copy and paste back, with the peak growth.
    double copyBig = 0, pasteBack = 0, pasteText = 0;
    long long growth = 0;
    std::size_t textBytes = 0, blockBytes = 0;
    {
        auto sheet = salesSheet(*form, kBig);
        selectAll(*sheet);
        resetPeak();
        const long long before = statusBytes("VmRSS");
        copyBig = secondsOf([&] { sheet->CopyToClipBoard(); });
        sheet->SetFocusCell(0, 0);
        pasteBack = secondsOf([&] { sheet->PasteFromClipBoard(false); });
        growth = statusBytes("VmHWM") - before;
        // The sizes are read once the peak is taken: reading copies them.
        textBytes = clipboard.GetData(CF_UNICODETEXT).size();
        blockBytes = clipboard.GetData(sheet->GetGridClipboardFormat()).size();
        if (!salesSheetRight(*sheet, kBig)) return 1;
        sheet->SetFocusCell(0, 0);
        pasteText = secondsOf([&] { sheet->PasteFromClipBoard(true); });
        if (!salesSheetRight(*sheet, kBig)) return 1;
        clipboard.Clear();
    }
    std::printf("sales sheet, %d records: copy %.3f s, %zu bytes of text, %zu bytes of cells\n", kBig,
                copyBig, textBytes, blockBytes);
    std::printf("paste back at A1: %.3f s, the same copy as text: %.3f s\n", pasteBack, pasteText);
    std::printf("peak growth over copy and paste back: %.1f MB\n", static_cast<double>(growth) / 1048576.0);

    double plainCopy = 1e9, plainPaste = 1e9;
    {
        auto source = plainGrid(*form);
        source->BeginUpdate();
        for (int r = 0; r < kPlainRows; ++r)
            for (int c = 0; c < kPlainCols; ++c) source->Cells(r, c)->SetText(plainText(r, c));
        source->EndUpdate();
        std::vector<Byte> text;
        for (int round = 0; round < 3; ++round) {
            selectAll(*source);
            plainCopy = std::min(plainCopy, secondsOf([&] { source->CopyToClipBoard(); }));
            text = clipboard.GetData(CF_UNICODETEXT);
            clipboard.Clear();
        }
        for (int round = 0; round < 3; ++round) {
            auto target = plainGrid(*form);
            clipboard.Clear();
            clipboard.SetData(CF_UNICODETEXT, text);
            target->SetFocusCell(0, 0);
            plainPaste = std::min(plainPaste, secondsOf([&] { target->PasteFromClipBoard(false); }));
            for (int r = 0; r < kPlainRows; ++r) {
                for (int c = 0; c < kPlainCols; ++c) {
                    const TCellInfo* cell = target->PeekCell(r, c);
                    if (!cell || cell->GetText() != plainText(r, c)) {
                        std::fprintf(stderr, "plain sheet: pasted cell %d,%d differs\n", r, c);
                        return 1;
                    }
                }
            }
        }
        clipboard.Clear();
    }
    std::printf("plain sheet %d x %d: copy %.3f s, paste of its text into an empty grid %.3f s\n", kPlainRows,
                kPlainCols, plainCopy, plainPaste);

    std::printf("plain copy/paste ratio: %.2f\n", plainCopy / plainPaste);
    std::printf("copy 300,000/30,000 records ratio: %.2f\n", copyBig / copySmall);
    std::printf("paste back/paste as text ratio: %.2f\n", pasteBack / pasteText);
    std::printf("copy+paste growth/text: %.1f\n",
                static_cast<double>(growth) / static_cast<double>(textBytes));
    return 0;
}
