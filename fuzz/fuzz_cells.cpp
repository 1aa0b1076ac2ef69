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

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Clipboard.h"
#include "platform/windows/Dialogs.h"

namespace {

std::vector<kiv::Byte> saved(kiv::TCustomKivGrid& grid) {
    kiv::TMemoryStream out;
    grid.SaveToStream(&out, false, true);
    return out.Bytes();
}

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

// Whether a grid saves what a fresh grid of the shape saves, as the grid
// of an input did before its load.  A fresh grid saves the same bytes each
// time, so they are taken once for the process rather than once an input;
// should something of the process change what a fresh grid saves, a fresh
// grid made now decides.
bool asFresh(kiv::TCustomKivGrid& grid) {
    static const std::vector<kiv::Byte> pristine = [] {
        kiv::TKivGrid fresh(nullptr);
        shape(fresh);
        return saved(fresh);
    }();
    const std::vector<kiv::Byte> now = saved(grid);
    if (now == pristine) return true;
    kiv::TKivGrid fresh(nullptr);
    shape(fresh);
    return now == saved(fresh);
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
        saved(grid);
    }
    {
        kiv::TKivGrid grid(nullptr);
        shape(grid);
        kiv::TMemoryStream input;
        input.WriteBuffer(data, static_cast<kiv::Int64>(size));
        input.SetPosition(0);
        try {
            grid.LoadCellsFromStream(&input, 1, 1, (flags & 1) != 0, (flags & 2) != 0);
            saved(grid);
        } catch (const kiv::Exception&) {
            if (!asFresh(grid)) std::abort();
        }
    }
    {
        kiv::TKivGrid grid(nullptr);
        shape(grid);
        grid.SetFocusCell(2, 1);
        clipboard.Clear();
        clipboard.SetData(grid.GetGridClipboardFormat(), data, size);
        grid.PasteFromClipBoard((flags & 4) != 0);
        saved(grid);
    }
    clipboard.Clear();
    kiv::MessageBoxService::Reset();
    return 0;
}
