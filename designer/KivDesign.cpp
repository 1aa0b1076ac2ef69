// The grid's round trip through the designer.
#include "designer/KivDesign.h"

#include <memory>

#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/data/DB.h"

namespace kiv {

// ---- The grid's round trip ----

bool TCustomKivGrid::DesignCells(bool Internal, const WideString& FileName) {
    if (FEditorMode) HideEditor();
    auto designer = std::make_unique<TfrmDesign>(Application);
    designer->SetInternalDesign(Internal);
    designer->SetFileName(FileName);
    TKivGrid* work = designer->GetGrid();
    work->SetDesignerGrid(true);
    work->SetImages(GetImages());
    // The copies travel through memory streams rather than temporary files.
    if (!Internal && FileExists(FileName)) {
        work->LoadFromFile(FileName);
    } else {
        TMemoryStream copy;
        SaveToStream(&copy, false, DataSetRecordCount() == 0);
        work->Clear();
        work->LoadFromStream(&copy);
        if (FDataSource && FDataSource->GetDataSet()) work->SetDataSource(FDataSource);
        if (FMasterDataSource && FMasterDataSource->GetDataSet())
            work->SetMasterDataSource(FMasterDataSource);
        work->UpdateFormula(false);
    }
    if (designer->ShowModal() != mrOk) return false;
    // Mended: the result comes back also when this grid has no window, so
    // OK never reports a change that was not made.
    if (Internal) {
        TMemoryStream result;
        work->SaveToStream(&result, false, work->DataSetRecordCount() == 0);
        loadDetached(&result);
    }
    return true;
}

}  // namespace kiv
