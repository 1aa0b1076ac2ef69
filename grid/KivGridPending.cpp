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


void TCustomKivGrid::OnSpinTimer(TObject*) {}

// ---- Data operations ----


// ---- Formulas ----

// Data binding completes it with the bound field's text.
WideString TCustomKivGrid::GetCellText(int Row, int Col) {
    const TCellInfo* cell = PeekCell(Row, Col);
    return cell ? cell->GetText() : WideString();
}


// ---- Fields behind cells ----

bool TCustomKivGrid::IsMasterDBCell(int, int) const { return false; }
int TCustomKivGrid::GetDBNo(int, int) const { return -1; }
int TCustomKivGrid::GetDataLinkRecord() const { return -1; }
void TCustomKivGrid::SetDataLinkRecord(int) {}
void TCustomKivGrid::PostDataLink() {}
bool TCustomKivGrid::CellFieldCanModify(int, int) const { return false; }
WideString TCustomKivGrid::GetCellFieldText(int, int) { return WideString(); }
void TCustomKivGrid::SetCellFieldText(int, int, const WideString&) {}
bool TCustomKivGrid::GetCellFieldBoolean(int, int) { return false; }
void TCustomKivGrid::SetCellFieldBoolean(int, int, bool) {}
WideString TCustomKivGrid::GetCellFieldEditMask(int, int) const { return WideString(); }
void TCustomKivGrid::SetCellFieldEditMask(int, int, const WideString&) {}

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

void TCustomKivGrid::ShowBlob() {}

// Data binding comes later: no data set is ever bound.
bool TCustomKivGrid::DataLinkActive() const { return false; }
bool TCustomKivGrid::DataSetHasRecords() const { return false; }
void TCustomKivGrid::InternalDataChanged(TKivGridDataLink*, int, int) {}

void TCustomKivGrid::EndUpdateOle() {}
void TCustomKivGrid::EndUpdateUserControl() {}
void TCustomKivGrid::EndUpdateChart() {}

bool TCustomKivGrid::GetPickListOpen() const { return false; }
void TCustomKivGrid::DoPopupListKeyUp(Word&, TShiftState) {}

// The spreadsheet exchange and the cell-block streams come with persistence.
int TCustomKivGrid::ExportToExcel(const WideString&, const WideString&, TFont*, bool, TProgressBar*, bool, int,
                                  const WideString&) {
    return 0;
}

int TCustomKivGrid::ImportFromExcel(const WideString&, int, int, int, int, int, TProgressBar*) { return 0; }
void TCustomKivGrid::LoadCellsFromStream(TStream*, int, int, bool, bool) {}
void TCustomKivGrid::SaveCellsToStream(int, int, int, int, TStream*) {}
void TCustomKivGrid::SaveSelectionToStream(TStream*) {}

// ---- Data-binding queries ----
// Unbound answers; the data binding completes them.
TCellType TCustomKivGrid::GetCellType(int Row, int Col) const { return GetDefaultCellType(Row, Col); }
bool TCustomKivGrid::GetCellChecked(int, int) const { return false; }
TField* TCustomKivGrid::MasterDBField(int, int) const { return nullptr; }
bool TCustomKivGrid::IsBodyDBCell(int, int) const { return false; }
int TCustomKivGrid::DataSetRecordCount() const { return 0; }

// ---- Called by the cell painters ----


namespace {

// The button strip at the right of a cell: scroll-bar wide, inside the grid lines.
TRect buttonStrip(const TRect& R) {
    constexpr int width = 17;
    return Rect(std::max(R.Left + 1, R.Right - width), R.Top + 1, R.Right, R.Bottom);
}

}  // namespace

// Plain raised buttons until in-place editing paints its own.
void TCustomKivGrid::PaintButton(TCanvas* Canvas, const TRect& R, TEditStyle EditStyle, bool Pressed) {
    if (!Canvas || EditStyle == esSimple) return;
    TRect strip = buttonStrip(R);
    if (strip.Right <= strip.Left || strip.Bottom <= strip.Top) return;
    if (EditStyle == esPickList) {
        DrawFrameControl(Canvas, strip, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (Pressed ? DFCS_PUSHED : 0u));
        return;
    }
    DrawFrameControl(Canvas, strip, DFC_BUTTON, DFCS_BUTTONPUSH | (Pressed ? DFCS_PUSHED : 0u));
    // The ellipsis: three dots across the middle.
    const int y = (strip.Top + strip.Bottom) / 2;
    const int x = (strip.Left + strip.Right) / 2 - 4;
    for (int i = 0; i < 3; ++i) Canvas->SetPixel(x + i * 3 + 1, y, clBlack);
}

void TCustomKivGrid::PaintSpinButton(TCanvas* Canvas, const TRect& R, bool UpPressed, bool DownPressed) {
    if (!Canvas) return;
    const TRect strip = buttonStrip(R);
    if (strip.Right <= strip.Left || strip.Bottom - strip.Top < 2) return;
    const int middle = (strip.Top + strip.Bottom) / 2;
    TRect up = Rect(strip.Left, strip.Top, strip.Right, middle);
    TRect down = Rect(strip.Left, middle, strip.Right, strip.Bottom);
    DrawFrameControl(Canvas, up, DFC_SCROLL, DFCS_SCROLLUP | (UpPressed ? DFCS_PUSHED : 0u));
    DrawFrameControl(Canvas, down, DFC_SCROLL, DFCS_SCROLLDOWN | (DownPressed ? DFCS_PUSHED : 0u));
}

}  // namespace kiv
