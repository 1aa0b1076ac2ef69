// Format tool bar of the designer form.
#include "designer/KivDesign.h"

namespace kiv {

void TfrmDesign::OnChangeEvent(TObject*) {}
void TfrmDesign::RichEditSelectionChange(TObject*) {}
void TfrmDesign::UpdateObject() {}
void TfrmDesign::UpdateToolBarControl() {}
void TfrmDesign::OnTabChange(TObject*) {}
void TfrmDesign::OnInitData(TObject*) {}
void TfrmDesign::SetBackColorChange(TObject*) {}
void TfrmDesign::SetFontColorChange(TObject*) {}
void TfrmDesign::btnBoldClick(TObject*) {}
void TfrmDesign::btnItalicClick(TObject*) {}
void TfrmDesign::btnUnderLineClick(TObject*) {}
void TfrmDesign::btnLeftJustifyClick(TObject*) {}
void TfrmDesign::edtFontChange(TObject*) {}
void TfrmDesign::cbbFontSizeChange(TObject*) {}
void TfrmDesign::cbbFontSizeKeyPress(TObject*, WideChar&) {}
void TfrmDesign::edtRowHeightKeyPress(TObject*, WideChar&) {}
void TfrmDesign::edtColWidthKeyPress(TObject*, WideChar&) {}
void TfrmDesign::edtRowHeightChange(TObject*) {}
void TfrmDesign::edtColWidthChange(TObject*) {}
void TfrmDesign::OnGetItemHeight(TObject*, const WideString&, int&, int&) {}
void TfrmDesign::OnDrawItem(TObject*, TCanvas*, const WideString&, TProp*, int, bool, TRect&, int&) {}

}  // namespace kiv
