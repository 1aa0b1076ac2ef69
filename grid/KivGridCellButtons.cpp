// TCustomKivGrid: the buttons cells carry without an editor, their hit tests,
// and whether a cell may be edited at all.
//
//   ---- Geometry ----   CellButtonRect, CellSpinButtonRect, OverCellButton,
//                        OverCellSpinButton
//   ---- Editability --- CellCanEdit
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/graphics/DeviceCaps.h"

namespace kiv {

// ---- Geometry ----

TRect TCustomKivGrid::CellButtonRect(const TRect& R) const {
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    if (UseRightToLeftAlignment()) return Rect(R.Left, R.Top + 1, R.Left + width, R.Bottom);
    return Rect(R.Right - width + 1, R.Top + 1, R.Right, R.Bottom);
}

TRect TCustomKivGrid::CellSpinButtonRect(const TRect& R) const {
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    if (UseRightToLeftAlignment()) return Rect(R.Left, R.Top + 1, R.Left + width, R.Bottom);
    return Rect(R.Right - width, R.Top + 1, R.Right, R.Bottom);
}

bool TCustomKivGrid::OverCellButton(const TRect& R, TPoint P) const { return CellButtonRect(R).Contains(P); }

void TCustomKivGrid::OverCellSpinButton(const TRect& R, TPoint P, bool& OverUp, bool& OverDown) const {
    OverUp = false;
    OverDown = false;
    const TRect strip = CellSpinButtonRect(R);
    if (!strip.Contains(P)) return;
    OverUp = P.Y <= strip.Top + (strip.Bottom - strip.Top) / 2;
    OverDown = !OverUp;
}

// ---- Editability ----

bool TCustomKivGrid::CellCanEdit(int ARow, int ACol) {
    if (ErrorRowCol(ARow, ACol)) return false;
    GetRealRowCol(ARow, ACol);
    if (!PeekCell(ARow, ACol)) {
        // Data-bound and group rows decide read-only with data binding; an
        // unbound cell is read-only only by OnGetReadOnly's word.
        bool readOnly = false;
        if (OnGetReadOnly) OnGetReadOnly(this, ARow, ACol, readOnly);
        if (readOnly || !FOptions.Contains(kgoEditing)) return false;
        switch (GetDefaultCellType(ARow, ACol)) {
            case ctEdit:
            case ctCombo:
            case ctButton:
            case ctDate:
            case ctRichEdit:
            case ctSpinEdit:
            case ctMemo:
                break;
            default:
                return false;
        }
    }
    TCellInfo* cell = Cells(ARow, ACol);
    if (CellReadOnly(cell)) return false;
    const TCellType type = cell->GetCellType();
    return type != ctCheckBox && type != ctRadioButton;
}

}  // namespace kiv
