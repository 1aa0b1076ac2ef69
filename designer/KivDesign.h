// TfrmDesign, the grid designer form: a form of its own with a working grid
// (TKivGrid) that the user edits, the file it works on and the internal-
// design switch.  The grid hands a copy of itself to it through
// TCustomKivGrid::DesignCells and takes the result back when the form closes
// with OK.  The designer's commands and panels come with the designer work;
// until then the form holds only what the round trip needs.
#pragma once

#include <functional>

#include "grid/KivGrid.h"
#include "platform/windows/Forms.h"

namespace kiv {

class TfrmDesign : public TForm {
public:
    explicit TfrmDesign(TComponent* AOwner);
    ~TfrmDesign() override;

    // True when the designer edits a grid of a form in place (its apply
    // command shows), false when it works on grid files alone.
    bool GetInternalDesign() const { return FInternalDesign; }
    void SetInternalDesign(bool Value) { FInternalDesign = Value; }
    const WideString& GetFileName() const { return FFileName; }
    void SetFileName(const WideString& Value) { FFileName = Value; }
    // The working grid, owned by the form.
    TKivGrid* GetGrid() const { return FGrid; }

    // Told of every designer once it is shown modally, before its loop runs
    // (for tests, which close it with a modal result; unset in programs).
    static inline std::function<void(TfrmDesign& Designer)> OnDesignerShow;

private:
    TKivGrid* FGrid;  // owned through the component tree
    WideString FFileName;
    bool FInternalDesign = false;
};

}  // namespace kiv
