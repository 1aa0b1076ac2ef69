// TCustomKivGrid: members that the grid's construction, options and cells
// call but whose real work belongs to later parts of the grid (update
// batches, painting, sizes, scrolling, in-place editing, formulas, embedded
// content).  Each does the least that keeps its callers correct: counters
// and lists stay consistent, repaints are requested (and counted), nothing
// is drawn.
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"

namespace kiv {

// ---- Update batches ----

void TCustomKivGrid::BeginUpdate() { ++FUpdateCount; }

void TCustomKivGrid::DecUpdateCount() {
    --FUpdateCount;
    if (FUpdateCount == 0) UpdateFormula(false);
}

void TCustomKivGrid::EndUpdate() {
    if (FUpdateCount > 0) {
        DecUpdateCount();
    } else {
        FUpdateCount = 0;
        UpdateFormula(false);
    }
    if (FUpdateCount != 0) return;
    UpdateTitlePanelSize();
    if (IsGridVisible()) Invalidate();
}

void TCustomKivGrid::UpdateTitlePanelSize() {
    if (!FRowTitlePanel || !FColTitlePanel) return;
    if (FGridType == gtInvoice) {
        FRowTitlePanel->SetWidth(0);
        FColTitlePanel->SetWidth(0);
        return;
    }
    FRowTitlePanel->SetBounds(0, FTitleHeight, FTitleWidth + 1,
                              std::max(0, GetClientHeight() - FTitleHeight));
    FColTitlePanel->SetBounds(0, 0, GetClientWidth(), FTitleHeight + 1);
}

void TCustomKivGrid::UpdatePanel(int Which) {
    TInnerPanel* panel = Which == 1 ? FRowTitlePanel : Which == 2 ? FColTitlePanel : nullptr;
    if (panel) panel->Invalidate();
}

void TCustomKivGrid::ChangeTitleWH() { UpdateTitlePanelSize(); }

// ---- Painting ----

void TCustomKivGrid::RefreshCell(TCellInfo* Cell) {
    if (Cell) ++FRepaintCounts.Cells;
}

void TCustomKivGrid::RefreshCell(int Row, int Col) {
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= FCols) return;
    ++FRepaintCounts.Cells;
}

void TCustomKivGrid::BackGroundChange(TObject*) {}
void TCustomKivGrid::BlendFocusBackground() {}
void TCustomKivGrid::Scroll16BitmapChange(TObject*) {}
void TCustomKivGrid::Scroll18BitmapChange(TObject*) {}
void TCustomKivGrid::ColumnTitleFontChange(TObject*) {}
void TCustomKivGrid::TitleChange(TObject*) {}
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

bool TCustomKivGrid::CalAutoHeight_Col(int) { return false; }
int TCustomKivGrid::GetMinColsW(int) const { return 0; }
void TCustomKivGrid::CalWidth() { computeTotals(); }

void TCustomKivGrid::SetPosition(int, int) {}
void TCustomKivGrid::UpdateScrollRange() {}
void TCustomKivGrid::CalViewRegion() {}
void TCustomKivGrid::SetWidthHeight() { computeTotals(); }
void TCustomKivGrid::UpdateControlPos() {}

void TCustomKivGrid::CalTotalWH(int Kind, int Start) {
    if (Kind != 1) return;  // column edges are summed when asked for
    int bottom = Start > 0 ? GetRowsH(Start - 1) : 0;
    for (std::size_t i = static_cast<std::size_t>(std::max(Start, 0)); i < FRowInfos.size(); ++i)
        FRowInfos[i].Bottom = bottom += FRowInfos[i].Height;
}

// ---- Interaction ----

void TCustomKivGrid::HideEditor() { FEditorMode = false; }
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

// ---- Merges ----

void TCustomKivGrid::DeleteMergeCell(TCellInfo* Cell) {
    if (FMergeList->IndexOf(Cell) >= 0) FMergeList->Remove(Cell);
}

// ---- Ownership ----

void TCustomKivGrid::ClearItem() {
    for (int i = 0; i < FCellList->GetCount(); ++i) {
        std::unique_ptr<TCellInfo> cell(FCellList->Get(i));
        FCellList->Put(i, nullptr);
    }
}

void TCustomKivGrid::ClearColumnObj() {
    for (int i = 0; i < FColumnList->GetCount(); ++i) {
        std::unique_ptr<TKivColumn> column(static_cast<TKivColumn*>(FColumnList->Get(i)));
        FColumnList->Put(i, nullptr);
    }
    FColumnList->Clear();
}

// Nothing is placed on cells until embedded content exists.
void TCustomKivGrid::ClearOleObject() { FOleObjects->Clear(); }
void TCustomKivGrid::ClearUserControl() { FUserControls->Clear(); }
void TCustomKivGrid::ClearChart() { FCharts->Clear(); }

}  // namespace kiv
