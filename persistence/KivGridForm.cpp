// The grid in a form file: one binary property, "GridCells", holding the
// whole grid as a compressed grid stream.  The form reader hands the value
// over while it reads the form (ReadBinaryData), possibly before the data
// source and the other components it names exist; the grid keeps the bytes
// in a temporary file and applies them in Loaded, once every component of
// the form is read.  Both the form and the designer load with the data
// source detached (loadDetached), so that a bound grid's refusal to load a
// stream does not apply to them.
//
// Sections: the property, Loaded, helpers.
#include <exception>

#include "controls/WScroll.h"
#include "editing/InplaceEditorList.h"
#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "model/StreamUtils.h"
#include "platform/core/Filer.h"
#include "platform/core/Files.h"
#include "platform/core/ScopedValue.h"

namespace kiv {

// ---- The property ----

void TCustomKivGrid::DefineProperties(TFiler* Filer) {
    TCustomControl::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        u"GridCells", [this](TStream* Stream) { ReadBinaryData(Stream); },
        [this](TStream* Stream) { WriteBinaryData(Stream); }, true);
}

void TCustomKivGrid::WriteBinaryData(TStream* Stream) {
    SaveToStream(Stream, true, DataSetRecordCount() == 0);
}

void TCustomKivGrid::ReadBinaryData(TStream* Stream) {
    if (FPendingForm) {
        FPendingForm->SetSize(0);
        FPendingForm->SetPosition(0);
    } else {
        const WideString name = GetTempStreamFile();
        FPendingForm = std::make_unique<TFileStream>(name, fmCreate);
        FPendingFormFile = name;
    }
    Stream->SetPosition(0);
    const Int64 size = Stream->GetSize();
    if (size > 0) FPendingForm->CopyFrom(*Stream, size);
    FPendingForm->SetPosition(0);
}

// ---- Loaded ----

void TCustomKivGrid::Loaded() {
    TCustomControl::Loaded();
    // The scroll-bar skin takes over the grid's window and its editors'
    // windows when both skin pictures hold a bitmap.  Only windows that
    // exist are handed over; a form being read creates none.
    auto hasBitmap = [](TPicture* Picture) {
        TGraphic* g = Picture ? Picture->GetGraphic() : nullptr;
        return g != nullptr && g->GetWidth() > 0 && g->GetHeight() > 0;
    };
    if (hasBitmap(FScroll16Bitmap.get()) && hasBitmap(FScroll18Bitmap.get())) {
        if (FScrollSkin == nullptr) FScrollSkin = new TWScroll(this);
        auto skin = [this](TWinControl* Control, TWndType Kind) {
            if (Control != nullptr && Control->HandleAllocated())
                FScrollSkin->InitWnd(Control->GetHandle(), Kind);
        };
        skin(this, wtGrid);
        skin(FEditor, wtNormal);
        if (auto* list = dynamic_cast<TInplaceEditorList*>(FEditor)) skin(list->GetActiveList(), wtNormal);
        // The in-place memo comes with the memo editor; until then there is none.
        skin(FRichEditor, wtNormal);
    }
    if (FRowTitlePanel) FRowTitlePanel->BringToFront();
    if (FColTitlePanel) FColTitlePanel->BringToFront();
    if (!FPendingForm) return;
    // Whatever goes wrong, the grid keeps what was loaded and the temporary
    // file goes.
    try {
        loadDetached(FPendingForm.get());
        CalViewRegion();
    } catch (...) {
    }
    releasePendingForm();
}

// ---- Helpers ----

void TCustomKivGrid::releasePendingForm() {
    FPendingForm.reset();
    if (FPendingFormFile.empty()) return;
    if (FileExists(FPendingFormFile)) DeleteFile(FPendingFormFile);
    FPendingFormFile.clear();
}

void TCustomKivGrid::loadDetached(TStream* Stream) {
    TScopedValue detached(FDataSource, nullptr);
    LoadFromStream(Stream);
}

}  // namespace kiv
