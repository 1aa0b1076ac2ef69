// TCustomKivGrid: the screen-unit conversions and the unit sizes are shown
// in.  The conversions are the print units' screen conversions (one
// implementation, reading the screen's resolution at every call): millimetres
// are pixels / dpi * 25.4 (the vertical form rounded to whole millimetres,
// ties to even), inches pixels / dpi, and the reverse forms round to the
// nearest pixel, ties to even.
#include <cmath>

#include "grid/KivGrid.h"
#include "model/KivColumn.h"
#include "platform/print/PrintUnits.h"

namespace kiv {

// ---- Conversions ----

double TCustomKivGrid::PixelToXmm(int Px) const { return kiv::PixelToXmm(Px); }
double TCustomKivGrid::PixelToYmm(int Px) const { return kiv::PixelToYmm(Px); }
double TCustomKivGrid::PixelToXInch(int Px) const { return kiv::PixelToXInch(Px); }
double TCustomKivGrid::PixelToYInch(int Px) const { return kiv::PixelToYInch(Px); }
int TCustomKivGrid::XmmToPixel(double Mm) const { return kiv::XmmToPixel(Mm); }
int TCustomKivGrid::YmmToPixel(double Mm) const { return kiv::YmmToPixel(Mm); }
int TCustomKivGrid::XInchToPixel(double Inch) const { return kiv::XInchToPixel(Inch); }
int TCustomKivGrid::YInchToPixel(double Inch) const { return kiv::YInchToPixel(Inch); }

// ---- Unit type ----

double TCustomKivGrid::unitX(int Px) const {
    return FUnitType == utPixel ? double(Px) : FUnitType == utInch ? PixelToXInch(Px) : PixelToXmm(Px);
}

double TCustomKivGrid::unitY(int Px) const {
    return FUnitType == utPixel ? double(Px) : FUnitType == utInch ? PixelToYInch(Px) : PixelToYmm(Px);
}

void TCustomKivGrid::SetUnitType(TUnitType Value) {
    if (Value == FUnitType) return;
    // A hidden row or column that carries only a unit size (hidden in a
    // physical unit by an older stream) gets its pixel size from it first,
    // in the unit it was given in.
    for (TRowInfo& row : FRowInfos)
        if (row.SavedHeight == 0 && row.SavedUnitHeight > 0 && FUnitType != utPixel)
            row.SavedHeight =
                FUnitType == utInch ? YInchToPixel(row.SavedUnitHeight) : YmmToPixel(row.SavedUnitHeight);
    for (int i = 0; i < FColumnList->GetCount(); ++i) {
        TKivColumn* column = GetColumns(i);
        if (column->GetSavedWidth() == 0 && column->GetSavedPhyWidth() > 0 && FUnitType != utPixel)
            column->SetSavedWidth(FUnitType == utInch ? XInchToPixel(column->GetSavedPhyWidth())
                                                      : XmmToPixel(column->GetSavedPhyWidth()));
    }
    FUnitType = Value;
    // From the pixel sizes, never from rounded unit values, so nothing drifts.
    FPhyLeftMargin = unitX(FLeftMargin);
    FPhyRightMargin = unitX(FRightMargin);
    FPhyTopMargin = unitY(FTopMargin);
    FPhyBottomMargin = unitY(FBottomMargin);
    for (TRowInfo& row : FRowInfos) {
        row.UnitHeight = unitY(row.Height);
        row.SavedUnitHeight = unitY(row.SavedHeight);
    }
    for (int i = 0; i < FColumnList->GetCount(); ++i) {
        TKivColumn* column = GetColumns(i);
        column->StorePhyWidth(unitX(column->GetWidth()));
        column->SetSavedPhyWidth(unitX(column->GetSavedWidth()));
    }
}

}  // namespace kiv
