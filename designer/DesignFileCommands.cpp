// File commands of the designer form.
#include "designer/KivDesign.h"

namespace kiv {

void TfrmDesign::menFileNewClick(TObject*) {}
void TfrmDesign::btnOpenClick(TObject*) {}
bool TfrmDesign::btnSaveClick(TObject*) { return false; }
bool TfrmDesign::menSaveASClick(TObject*) { return false; }
void TfrmDesign::btnImportClick(TObject*) {}
void TfrmDesign::btnExportClick(TObject*) {}
void TfrmDesign::menPrintSettingClick(TObject*) {}
void TfrmDesign::menPrintClick(TObject*) {}
void TfrmDesign::btnPrintClick(TObject*) {}
void TfrmDesign::menGetSizeFromPrinterClick(TObject*) {}
void TfrmDesign::menAboutClick(TObject*) {}

}  // namespace kiv
