// TCustomKivGrid: members that the grid's construction, options and cells
// call but whose real work belongs to later parts of the grid (update
// batches, painting, sizes, scrolling, in-place editing, data binding,
// embedded content).  Each does the least that keeps its callers correct:
// counters and lists stay consistent, repaints are requested (and counted),
// nothing is drawn.
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/graphics/DrawParts.h"
#include "platform/windows/Paint.h"

namespace kiv {

// ---- Painting ----

void TCustomKivGrid::Scroll16BitmapChange(TObject*) {}
void TCustomKivGrid::Scroll18BitmapChange(TObject*) {}
void TCustomKivGrid::ColumnTitleFontChange(TObject*) {}

// ---- Sizes and scrolling ----

void TCustomKivGrid::UpdateControlPos() {}


// ---- Interaction ----



// ---- Data operations ----


// ---- Merges ----

// The block travels through the cell records of the grid stream; until
// those exist nothing is copied.
void TCustomKivGrid::CopyStructure(int SrcRow, int SrcCol, int RowCount, int ColCount, int DstRow, int DstCol,
                                   bool) {
    if (RowCount <= 0 || ColCount <= 0) return;
    if (ErrorRowCol(SrcRow, SrcCol) || ErrorRowCol(SrcRow + RowCount - 1, SrcCol + ColCount - 1)) return;
    if (ErrorRowCol(DstRow, DstCol) || ErrorRowCol(DstRow + RowCount - 1, DstCol + ColCount - 1)) return;
}

// ---- Ownership ----

// Nothing is placed on cells until embedded content exists.
void TCustomKivGrid::ClearOleObject() {
    FOleObjects->Clear();
    std::erase_if(FObjectRecords, [](const auto& held) { return !held->Chart; });
}
void TCustomKivGrid::ClearUserControl() { FUserControls->Clear(); }
void TCustomKivGrid::ClearChart() {
    FCharts->Clear();
    std::erase_if(FObjectRecords, [](const auto& held) { return held->Chart; });
}

// ---- Called by the rows, columns and batching work ----

void TCustomKivGrid::EndUpdateOle() {}
void TCustomKivGrid::EndUpdateUserControl() {}
void TCustomKivGrid::EndUpdateChart() {}


// The spreadsheet exchange and the cell-block streams come with persistence.
int TCustomKivGrid::ExportToExcel(const WideString&, const WideString&, TFont*, bool, TProgressBar*, bool, int,
                                  const WideString&) {
    return 0;
}

int TCustomKivGrid::ImportFromExcel(const WideString&, int, int, int, int, int, TProgressBar*) { return 0; }
void TCustomKivGrid::LoadCellsFromStream(TStream*, int, int, bool, bool) {}
void TCustomKivGrid::SaveCellsToStream(int, int, int, int, TStream*) {}
void TCustomKivGrid::SaveSelectionToStream(TStream*) {}

}  // namespace kiv
