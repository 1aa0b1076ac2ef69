// Grid and report pages, expandable rows of the designer form.
#include "designer/KivDesign.h"

namespace kiv {

void TfrmDesign::OnGridModify(int) {}
void TfrmDesign::OnReportModify(int) {}
void TfrmDesign::UpdateGridProperty() {}
void TfrmDesign::UpdateReportProperty() {}
void TfrmDesign::GetSettings() {}
void TfrmDesign::OnClickSetsPropEvent(TObject*, int, const WideString&, TSetsState&) {}
void TfrmDesign::SelBackGroundGraphic(TObject*) {}
void TfrmDesign::SelGridFont(TObject*) {}
void TfrmDesign::SelScroll16Bitmap(TObject*) {}
void TfrmDesign::SelScroll18Bitmap(TObject*) {}
void TfrmDesign::SelReportTitleFont(TObject*) {}
void TfrmDesign::SelPageHeaderFont(TObject*) {}
void TfrmDesign::SelPageHeaderDetailFont(TObject*) {}
void TfrmDesign::SelPageFooterFont(TObject*) {}
void TfrmDesign::SelSummaryFont(TObject*) {}
void TfrmDesign::SelFooterFont(TObject*) {}

}  // namespace kiv
