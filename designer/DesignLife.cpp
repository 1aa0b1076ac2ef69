// Life cycle of the designer form.
#include "designer/KivDesign.h"

namespace kiv {

void TfrmDesign::SetInternalDesign(bool Value) { FInternalDesign = Value; }
int TfrmDesign::MessageBox(const WideString&, const WideString&, int) { return 0; }
void TfrmDesign::SetModifiedTrue() {}
void TfrmDesign::FormShow(TObject*) {}
void TfrmDesign::CMLogin() {}
void TfrmDesign::btnOKClick(TObject*) {}
void TfrmDesign::btnCancelClick(TObject*) {}
void TfrmDesign::FormClose(TObject*, TCloseAction&) {}
void TfrmDesign::FormDestroy(TObject*) {}
void TfrmDesign::KivGrid1UpdateData(TObject*, int, int) {}
void TfrmDesign::OnFilteredEvent(TObject*) {}
void TfrmDesign::KivGrid1KeyDown(TObject*, Word&, TShiftState) {}
void TfrmDesign::FormKeyDown(TObject*, Word&, TShiftState) {}
void TfrmDesign::InspectorFormHide(TObject*) {}

}  // namespace kiv
