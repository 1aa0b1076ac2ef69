// TCustomKivGrid: members that the grid's construction, options and cells
// call but whose real work belongs to later parts of the grid (update
// batches, painting, sizes, scrolling, in-place editing, formulas, embedded
// content).  Each does the least that keeps its callers correct: counters
// and lists stay consistent, repaints are requested (and counted), nothing
// is drawn.
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/windows/Paint.h"

namespace kiv {

// ---- Title panels ----

void TCustomKivGrid::ChangeTitleWH() { UpdateTitlePanelSize(); }

// ---- Painting ----

void TCustomKivGrid::RefreshCell(TCellInfo* Cell) {
    if (Cell) ++FRepaintCounts.Cells;
}

void TCustomKivGrid::RefreshCell(int Row, int Col) {
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= FCols) return;
    ++FRepaintCounts.Cells;
}

bool TCustomKivGrid::DrawCell(TCanvas*, TCellInfo*, int, int, bool, bool) { return false; }
bool TCustomKivGrid::DrawEmptyCell(TCanvas*, int, int, int, int, bool, bool) { return false; }

bool TCustomKivGrid::InternalUpdate(HWND Handle, const TRect* Rect, bool) {
    return kiv::InvalidateRect(Handle, Rect && !Rect->IsEmpty() ? Rect : nullptr, false);
}

void TCustomKivGrid::BackGroundChange(TObject*) {}
void TCustomKivGrid::BlendFocusBackground() {}
void TCustomKivGrid::Scroll16BitmapChange(TObject*) {}
void TCustomKivGrid::Scroll18BitmapChange(TObject*) {}
void TCustomKivGrid::ColumnTitleFontChange(TObject*) {}
void TCustomKivGrid::ImageListChange(TObject*) {}

void TCustomKivGrid::ClearPagesList() {
    for (int i = 0; i < FPagesList->GetCount(); ++i) delete static_cast<TRect*>(FPagesList->Get(i));
    FPagesList->Clear();
}

// ---- Display text ----

WideString TCustomKivGrid::CellDisplayText(int Row, int Col) {
    const TCellInfo* cell = PeekCell(Row, Col);
    return cell ? cell->GetText() : WideString();
}

// ---- Sizes and scrolling ----

void TCustomKivGrid::CalWidth() {
    SetWidthHeight();
    CalViewRegion();
}

void TCustomKivGrid::CalHeight(int) {
    SetWidthHeight();
    CalViewRegion();
}

// A rich-text cell measures at the default height until the rich-text
// editors exist.
int TCustomKivGrid::MeasureRichText(int, int, int) { return 0; }

void TCustomKivGrid::SetPosition(int, int) {}
void TCustomKivGrid::UpdateScrollRange() {}
void TCustomKivGrid::UpdateControlPos() {}


// ---- Interaction ----

void TCustomKivGrid::HideEditor() { FEditorMode = false; }
void TCustomKivGrid::InternalShowEditor() {}
void TCustomKivGrid::RestoreFocus() {}

void TCustomKivGrid::ClearSelection() {
    if (FSelTop == -1) return;
    FSelTop = FSelLeft = FSelBottom = FSelRight = -1;
    FAnchorRow = FAnchorCol = FFarRow = FFarCol = -1;
    Invalidate();
}

void TCustomKivGrid::SelectRow() {}
void TCustomKivGrid::OnSpinTimer(TObject*) {}

// ---- Formulas ----

void TCustomKivGrid::UpdateFormula(bool) {}
void TCustomKivGrid::UpdateFormulaFromCell(int, int) {}
void TCustomKivGrid::ClearRecalcNames() {}
void TCustomKivGrid::ReGroup() {}
void TCustomKivGrid::DoEvaluate(TObject*, const WideString&, std::span<const Variant>, int, Variant&, bool&) {
}

void TCustomKivGrid::DeleteFormulaCell(TCellInfo* Cell) {
    if (FFormulaCellsA->IndexOf(Cell) >= 0) FFormulaCellsA->Remove(Cell);
}

void TCustomKivGrid::DeleteFormulaCellList(int, int, const WideString&, bool) {}

void TCustomKivGrid::AddFormulaCell(TCellInfo* Cell) {
    if (FFormulaCellsA->IndexOf(Cell) < 0) FFormulaCellsA->Add(Cell);
}

void TCustomKivGrid::AddFormulaCellList(int, int, const WideString&) {}
void TCellInfo::EvaluateFormula() {}

// ---- In-place editors as cells see them ----

bool TCustomKivGrid::EditorOnCell(TEditControlType, int, int) const { return false; }
bool TCustomKivGrid::EditorVisible(TEditControlType) const { return false; }
WideString TCustomKivGrid::GetEditorText(TEditControlType) const { return WideString(); }
void TCustomKivGrid::SetEditorText(TEditControlType, const WideString&) {}
void TCustomKivGrid::SetEditorEditMask(const WideString&) {}
void TCustomKivGrid::SetEditorPasswordChar(char) {}
void TCustomKivGrid::SetEditorMaxLength(TEditControlType, int) {}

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

// ---- One-cell painting ----

namespace {

bool meetsClient(const TRect& Rect, const TRect& Client) {
    return std::max(Rect.Left, Client.Left) < std::min(Rect.Right, Client.Right) &&
           std::max(Rect.Top, Client.Top) < std::min(Rect.Bottom, Client.Bottom);
}

}  // namespace

void TCustomKivGrid::UpdateCell(TCanvas*, TCellInfo* Cell, int, int, bool, bool) {
    if (Cell && meetsClient(Cell->GetRect(), GetClientRect())) ++FRepaintCounts.Cells;
}

void TCustomKivGrid::UpdateEmptyCell(TCanvas*, int Row, int Col, int, int, bool, bool) {
    if (meetsClient(GetCellRect(Row, Col), GetClientRect())) ++FRepaintCounts.Cells;
}

void TCustomKivGrid::DrawFocusRect(TCanvas*) {}
void TCustomKivGrid::LineTo(TCanvas*, TPoint, TPoint, int) {}

TRect TCustomKivGrid::GetCellPrintRect(int Row, int Col) const {
    // Edges clamped to the last column and row; an index before the first
    // (or outside the zoomed tables) gives 0.
    auto right = [this](int C) {
        C = std::min(C, FCols - 1);
        if (FZoom == 100) return GetColsW(C);
        return C >= 0 && C < static_cast<int>(FZoomCols.size()) ? FZoomCols[static_cast<std::size_t>(C)].Bottom : 0;
    };
    auto bottom = [this](int R) {
        R = std::min(R, FRows - 1);
        if (FZoom == 100) return GetRowsH(R);
        return R >= 0 && R < static_cast<int>(FZoomRows.size()) ? FZoomRows[static_cast<std::size_t>(R)].Bottom : 0;
    };
    return Rect(right(Col - 1), bottom(Row - 1), right(Col), bottom(Row));
}

// ---- Ownership ----

// Nothing is placed on cells until embedded content exists.
void TCustomKivGrid::ClearOleObject() { FOleObjects->Clear(); }
void TCustomKivGrid::ClearUserControl() { FUserControls->Clear(); }
void TCustomKivGrid::ClearChart() { FCharts->Clear(); }

// ---- Called by the rows, columns and batching work ----

// Page-break lines come with the print component; until then there are no pages.
void TCustomKivGrid::GetPages() {}

// Focus drawing re-applies the borders through the edge setters, so that a
// shared edge follows the cell's new neighbour; until then nothing moves.
void TCustomKivGrid::ResetCellFrame(TCellInfo*) {}

// Formula references are rewritten by the formula work.
void TCustomKivGrid::ResetFormula(int, int, int, bool, bool) {}

// Scrolling keeps the bars in range; without scroll bars nothing moves.
bool TCustomKivGrid::CalPosition(TScrollBarKind) { return false; }

void TCustomKivGrid::UpdatePanelRect(int Which, const TRect&) { UpdatePanel(Which); }

void TCustomKivGrid::Init() {
    FRealRow = FRealCol = -1;
    FFocusIndex = -1;
    FAnchorRow = FAnchorCol = FFarRow = FFarCol = -1;
    FSelTop = FSelLeft = FSelBottom = FSelRight = -1;
    FState = gsNormal;
    HideEditor();
}

void TCustomKivGrid::ShowEditor() {}
void TCustomKivGrid::UpdateEdit() {}
bool TCustomKivGrid::GetCellReadOnly(int, int) { return false; }
void TCustomKivGrid::ShowBlob() {}
void TCustomKivGrid::SetGroupedFalse() { FGrouped = false; }

// Data binding comes later: no data set is ever bound.
bool TCustomKivGrid::DataLinkActive() const { return false; }
bool TCustomKivGrid::DataSetHasRecords() const { return false; }
void TCustomKivGrid::InternalDataChanged(TKivGridDataLink*, int, int) {}
bool TCustomKivGrid::CanShowHidden() const { return !FGrouped; }

int TCustomKivGrid::GetPriorVisibleCol(int Col) const {
    for (int c = std::min(Col, FCols - 1); c >= 0; --c)
        if (GetColumns(c)->GetVisible()) return c;
    return Col;
}

int TCustomKivGrid::GetPriorVisibleRow(int Row) const {
    for (int r = std::min(Row, FRows - 1); r >= 0; --r)
        if (FRowInfos[static_cast<std::size_t>(r)].Visible) return r;
    return Row;
}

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

}  // namespace kiv
