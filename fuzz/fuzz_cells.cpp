// Fuzz target: bytes reach a grid without a window the three ways a cells
// block or a pasted text can: as clipboard text pasted at the focus cell
// (with and without the "CSV" format beside it), as a "Cells" block read
// with LoadCellsFromStream, and as the grid's own clipboard format pasted
// (flag byte last).  A refused block must raise a package exception and
// leave the grid as it was; a crash, leak or sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FreshGrid.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Clipboard.h"
#include "platform/windows/Dialogs.h"

namespace {

// A small sheet with what the walks step around: a hidden row and column,
// a merged area and a read-only cell.
void shape(kiv::TCustomKivGrid& grid) {
    grid.SetCols(5);
    grid.SetRows(6);
    grid.SetRowVisible(3, false);
    grid.SetColVisible(2, false);
    grid.MergeCells(4, 0, 5, 1);
    grid.Cells(1, 3)->SetReadOnly(true);
    grid.Cells(0, 0)->SetText(u"a");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    kiv::TClipboard& clipboard = kiv::Clipboard();

    {
        kiv::TKivGrid grid(nullptr);
        shape(grid);
        grid.SetFocusCell(flags % 6, (flags >> 3) % 5);
        clipboard.Clear();
        if (flags & 0x40) clipboard.SetData(kiv::RegisterClipboardFormat(u"CSV"), data, 0);
        clipboard.SetData(kiv::CF_UNICODETEXT, data, size);
        grid.PasteFromClipBoard(false);
        kiv::fuzz::saved(grid);
    }
    {
        kiv::TKivGrid grid(nullptr);
        shape(grid);
        kiv::TMemoryStream input;
        input.WriteBuffer(data, static_cast<kiv::Int64>(size));
        input.SetPosition(0);
        try {
            grid.LoadCellsFromStream(&input, 1, 1, (flags & 1) != 0, (flags & 2) != 0);
            kiv::fuzz::saved(grid);
        } catch (const kiv::Exception&) {
            if (!kiv::fuzz::asFresh<shape>(grid)) std::abort();
        }
    }
    {
        kiv::TKivGrid grid(nullptr);
        shape(grid);
        grid.SetFocusCell(2, 1);
        clipboard.Clear();
        clipboard.SetData(grid.GetGridClipboardFormat(), data, size);
        grid.PasteFromClipBoard((flags & 4) != 0);
        kiv::fuzz::saved(grid);
    }
    clipboard.Clear();
    kiv::MessageBoxService::Reset();
    return 0;
}
