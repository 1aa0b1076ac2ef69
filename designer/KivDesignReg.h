// The package's design-time side: what Register() records in the design
// host's table (platform/design), the grid's component editor, the property
// editors of the print component's PageSize and the grid's About, and the
// paper list of the current printer that the designer's Report page and the
// PageSize editor share.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/design/DesignIntf.h"

namespace kiv {

// The package's registration: page "KivLib" with TKivGrid and TKivPrint,
// TKivGridEditor, and the PageSize and About property editors.
void Register();
// The classes the designer's form streams need (TBevel); a class already in
// the table is not added again.
void RegisterDesignerClasses();

// The current printer's papers: Names gets their names and "[Custom]" last,
// Codes the matching paper codes (256 for "[Custom]"), as the Report page
// lists them.  False, with both left empty, when there is no printer or its
// device mode cannot be read.
bool GetPrinterPapers(TStrings& Names, std::vector<int>& Codes);

// The grid's context-menu verbs: "Grid Designer" opens the designer on the
// grid, "About Kivlib" shows the About box.
class TKivGridEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    void ExecuteVerb(int Index) override;
    WideString GetVerb(int Index) override;
    int GetVerbCount() override;
    // The designer on the grid in internal mode; the host is told of the
    // change only when the designer closed with OK.
    void DoDesign();
};

// PageSize of a print component: a drop-down of the current printer's
// papers; the value is the paper code.
class TKivPageSizeProperty : public TOrdinalProperty {
public:
    TKivPageSizeProperty(IDesigner* ADesigner, int APropCount);
    ~TKivPageSizeProperty() override;
    // Reads the current printer's papers again (none without a printer).
    void GetSettings();
    TPropertyAttributes GetAttributes() override;
    // The paper whose code is the value (the last such line); a code the
    // printer does not list shows as its number.
    WideString GetValue() override;
    void GetValues(const TGetStrProc& Proc) override;
    // A paper name (any case) or a listed code's number; anything else is
    // refused with EPropertyError and the value stays.
    void SetValue(const WideString& Value) override;
    int GetPaperCount() const { return FCount; }

private:
    std::array<Word, 256> FPaperCodes{};
    std::unique_ptr<TStringList> FPaperNames;
    int FCount = 0;
};

// About of a grid: an empty read-only value whose ellipsis shows the About box.
class TKivAboutProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    void Edit() override;
    TPropertyAttributes GetAttributes() override;
    WideString GetValue() override;
};

}  // namespace kiv
