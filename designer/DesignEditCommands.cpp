// Edit commands of the designer form.
#include "designer/KivDesign.h"

namespace kiv {

void TfrmDesign::InitPopupMenu() {}
void TfrmDesign::CMPageLine() {}
void TfrmDesign::btnCopyClick(TObject*) {}
void TfrmDesign::menCutClick(TObject*) {}
void TfrmDesign::btnPasteClick(TObject*) {}
void TfrmDesign::menDeleteOleClick(TObject*) {}
void TfrmDesign::btnMergeClick(TObject*) {}
void TfrmDesign::menUnMergeClick(TObject*) {}
void TfrmDesign::btnInsertRowClick(TObject*) {}
void TfrmDesign::menInsertRowsClick(TObject*) {}
void TfrmDesign::btnAppendRowClick(TObject*) {}
void TfrmDesign::menAddRowsClick(TObject*) {}
void TfrmDesign::btnDelRowClick(TObject*) {}
void TfrmDesign::btnInsertColClick(TObject*) {}
void TfrmDesign::menInsertColsClick(TObject*) {}
void TfrmDesign::btnAppendColClick(TObject*) {}
void TfrmDesign::menAddColsClick(TObject*) {}
void TfrmDesign::btnDelColClick(TObject*) {}
void TfrmDesign::btnAllFrameClick(TObject*) {}
void TfrmDesign::btnFrameClick(TObject*) {}
void TfrmDesign::btnNoFrameClick(TObject*) {}
void TfrmDesign::menCellStyleClick(TObject*) {}
void TfrmDesign::menColumnStyleClick(TObject*) {}
void TfrmDesign::menInsertGraphicClick(TObject*) {}
void TfrmDesign::menInsertOleClick(TObject*) {}
void TfrmDesign::menPageLineClick(TObject*) {}
void TfrmDesign::btnShowProClick(TObject*) {}
void TfrmDesign::menInspectorClick(TObject*) {}

}  // namespace kiv
