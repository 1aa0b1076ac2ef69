// Cell and column pages of the designer form.
#include "designer/KivDesign.h"

namespace kiv {

void TfrmDesign::OnModify(int) {}
void TfrmDesign::OnColumnModify(int) {}
void TfrmDesign::KivGrid1AfterSelectCell(TObject*, int, int) {}
void TfrmDesign::SelFont(TObject*) {}
void TfrmDesign::SelGraphic(TObject*) {}
void TfrmDesign::SelItems(TObject*) {}
void TfrmDesign::SelMask(TObject*) {}
void TfrmDesign::SelCellFieldName(TObject*) {}
void TfrmDesign::SelFieldName(TObject*) {}
void TfrmDesign::SelColumnGraphic(TObject*) {}
void TfrmDesign::SelColumnItems(TObject*) {}
void TfrmDesign::SelColumnMask(TObject*) {}
void TfrmDesign::SelColumnTitleFont(TObject*) {}

}  // namespace kiv
