// TCustomKivGrid: members that the grid's construction and options call but
// whose real work belongs to a later part of the package (the column-title
// font of the designer).  Each does the least that keeps its callers correct.
#include "grid/KivGrid.h"

namespace kiv {

// ---- Painting ----

void TCustomKivGrid::ColumnTitleFontChange(TObject*) {}

}  // namespace kiv
