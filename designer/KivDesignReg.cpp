// The package's design-time side (see KivDesignReg.h).
#include "designer/KivDesignReg.h"

#include <algorithm>

#include "designer/DesignGridPage.h"
#include "designer/KivAbout.h"
#include "grid/KivGrid.h"
#include "platform/controls/Shapes.h"
#include "platform/core/SysUtils.h"
#include "platform/print/Printers.h"
#include "printing/KivPrint.h"

namespace kiv {

// ---- Registration ----

void Register() {
    // Both components go on the "KivLib" palette page; the editor registrations below refer to
    // these same classes.
    RegisterComponents(u"KivLib", {ClassOf<TKivGrid>(), ClassOf<TKivPrint>()});
    RegisterComponentEditor(ClassOf<TKivGrid>(), EditorClassOf<TKivGridEditor>());
    // PageSize is an Integer property of TKivPrint, so its editor stores a paper code while
    // showing the paper's name.
    RegisterPropertyEditor(u"Integer", ClassOf<TKivPrint>(), u"PageSize",
                           PropertyEditorClassOf<TKivPageSizeProperty>());
    RegisterPropertyEditor(u"String", ClassOf<TKivGrid>(), u"About",
                           PropertyEditorClassOf<TKivAboutProperty>());
}

void RegisterDesignerClasses() { RegisterClass(ClassOf<TBevel>()); }

// ---- The paper list ----

bool GetPrinterPapers(TStrings& Names, std::vector<int>& Codes) {
    // Names is cleared first, so it holds only this printer's lines and nothing left from earlier
    // content.
    Names.Clear();
    TPaperLines lines;
    const bool listed = ReadPrinterPaperLines(lines);
    for (const WideString& name : lines.Names) Names.Add(name);
    // Codes is replaced outright, so earlier entries are dropped; the return value only reports
    // whether the read succeeded.
    Codes = std::move(lines.Codes);
    return listed;
}

// ---- The grid's component editor ----

void TKivGridEditor::ExecuteVerb(int Index) {
    // The indices follow GetVerb's order; any other index does nothing.
    if (Index == 0) {
        DoDesign();
    } else if (Index == 1) {
        ShowAboutBox();
    }
}

WideString TKivGridEditor::GetVerb(int Index) {
    if (Index == 0) return u"Grid Designer";
    if (Index == 1) return u"About Kivlib";
    return WideString();
}

int TKivGridEditor::GetVerbCount() { return 2; }

void TKivGridEditor::DoDesign() {
    // A component that is not a grid gives nullptr here, and the verb then does nothing.
    auto* grid = dynamic_cast<TCustomKivGrid*>(GetComponent());
    if (!grid) return;
    // The host marks the form changed only when the designer reports a change and a designer is
    // attached.
    if (grid->DesignCells(true, WideString()) && GetDesigner()) GetDesigner()->Modified();
}

// ---- PageSize ----

TKivPageSizeProperty::TKivPageSizeProperty(IDesigner* ADesigner, int APropCount)
    : TOrdinalProperty(ADesigner, APropCount), FPaperNames(std::make_unique<TStringList>()) {
    // The paper list is read once, at construction; a later printer change needs GetSettings
    // again.
    GetSettings();
}

TKivPageSizeProperty::~TKivPageSizeProperty() = default;

void TKivPageSizeProperty::GetSettings() {
    FPaperCodes.fill(0);
    FCount = 0;
    std::vector<int> codes;
    GetPrinterPapers(*FPaperNames, codes);
    // Only as many codes as the array holds (256) are kept; with 300 papers, FCount is 256, and
    // GetValue, GetValues and SetValue ignore later lines.
    FCount = static_cast<int>(std::min(codes.size(), FPaperCodes.size()));
    for (int i = 0; i < FCount; ++i) FPaperCodes[static_cast<std::size_t>(i)] = static_cast<Word>(codes[i]);
}

TPropertyAttributes TKivPageSizeProperty::GetAttributes() { return {paValueList}; }

WideString TKivPageSizeProperty::GetValue() {
    const int code = GetOrdValue();
    // From the last line: the printer may list the custom code itself, and
    // "[Custom]" is the name to show for it.
    for (int i = FCount - 1; i >= 0; --i)
        if (FPaperCodes[static_cast<std::size_t>(i)] == code) return FPaperNames->Get(i);
    // A code the printer does not list shows as its number; for example, 9999 shows as "9999".
    return IntToStr(code);
}

void TKivPageSizeProperty::GetValues(const TGetStrProc& Proc) {
    for (int i = 0; i < FCount; ++i) Proc(FPaperNames->Get(i));
}

void TKivPageSizeProperty::SetValue(const WideString& Value) {
    // A name is tried first; a matching line at or beyond FCount is ignored.
    const int line = FPaperNames->IndexOf(Value);
    if (line >= 0 && line < FCount) {
        SetOrdValue(FPaperCodes[static_cast<std::size_t>(line)]);
        return;
    }
    // A number is then matched against the listed codes, last line first; for example, "256" picks
    // the "[Custom]" line's code.
    for (int i = FCount - 1; i >= 0; --i) {
        const Word code = FPaperCodes[static_cast<std::size_t>(i)];
        if (IntToStr(code) == Value) {
            SetOrdValue(code);
            return;
        }
    }
    // Neither a name nor a listed code, so the value is not set; an unlisted number such as "9999"
    // ends here too.
    PropertyError();
}

// ---- About ----

void TKivAboutProperty::Edit() { ShowAboutBox(); }

// paDialog gives the ellipsis that calls Edit, and paReadOnly keeps the empty text from being
// typed over.
TPropertyAttributes TKivAboutProperty::GetAttributes() { return {paDialog, paReadOnly}; }

WideString TKivAboutProperty::GetValue() { return WideString(); }

}  // namespace kiv
