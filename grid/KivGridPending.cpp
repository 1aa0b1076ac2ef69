// TCustomKivGrid: members that the grid's construction and options call but
// whose real work belongs to later parts of the package (the skinned scroll
// bars, the column-title font of the designer).  Each does the least that
// keeps its callers correct.
#include "grid/KivGrid.h"

namespace kiv {

// ---- Painting ----

void TCustomKivGrid::ColumnTitleFontChange(TObject*) {}

}  // namespace kiv
