// TInnerPanel: construction and painting of the title bands.
#include "grid/KivTitlePanel.h"

#include "grid/KivGrid.h"
#include "grid/KivResources.h"
#include "platform/windows/Paint.h"

namespace kiv {

TInnerPanel::TInnerPanel(TCustomKivGrid* AGrid, int AKind) : TCustomPanel(AGrid), FGrid(AGrid), FKind(AKind) {
    SetBevelOuter(bvNone);
    FFilterUpBmp = LoadResourceBitmap("FilterUp");
    FFilterDownBmp = LoadResourceBitmap("FilterDown");
    FFilteredUpBmp = LoadResourceBitmap("FilteredUp");
    FFilteredDownBmp = LoadResourceBitmap("FilteredDown");
    SetParent(AGrid);
    SetWidth(0);
}

TInnerPanel::~TInnerPanel() = default;

void TInnerPanel::Paint() {}
void TInnerPanel::DrawLeftTopCorner() {}
void TInnerPanel::DrawLeftCell(int) {}
void TInnerPanel::DrawTopCell(int) {}
void TInnerPanel::DrawLastCol(bool) {}
void TInnerPanel::DrawLastRow() {}
void TInnerPanel::DrawTopButtonDown() {}
void TInnerPanel::DrawLeftButtonDown() {}
void TInnerPanel::DrawSmallText(const TRect&, int) {}
int TInnerPanel::GetTextTopOff() const { return 0; }
TBitmap* TInnerPanel::GetSortBmp(int) const { return nullptr; }
bool TInnerPanel::WholeColSelected(int) const { return false; }
bool TInnerPanel::WholeRowSelected(int) const { return false; }
bool TInnerPanel::BoldText(int, int, int) const { return false; }
void TInnerPanel::SortCol(int, bool) {}
TRect TInnerPanel::ColTitleRect(int) const { return TRect{}; }
TRect TInnerPanel::RowTitleRect(int) const { return TRect{}; }
void TInnerPanel::drawPressedFrame(const TRect&, bool, bool) {}

void TInnerPanel::PaintNow() {
    if (!HandleAllocated()) return;
    HDC dc = GetDC(GetHandle());
    if (!dc) return;
    try {
        PaintWindow(dc);
    } catch (...) {
        ReleaseDC(GetHandle(), dc);
        throw;
    }
    ReleaseDC(GetHandle(), dc);
}

}  // namespace kiv
