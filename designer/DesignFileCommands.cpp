// File commands of the designer form: New, Open, Save, Save As, the Excel
// import and export, page setup, print and preview, fit to paper and About.
//
// Each command works on the design grid KivGrid1 and the design print
// component FDesignPrint and keeps FModified and FFileName up to date.  The
// questions go through the designer's MessageBox; only "no printer" uses the
// application's box.  Commands that show a file dialog give the keyboard
// back to the grid afterwards (refocus).
#include <algorithm>
#include <memory>

#include "controls/KivDialogs.h"
#include "controls/KivSmallDialogs.h"
#include "designer/KivAbout.h"
#include "designer/KivDesign.h"
#include "designer/KivDesignReg.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Edit.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "printing/KivPageSetup.h"
#include "printing/KivPrint.h"
#include "printing/ReportObj.h"

namespace kiv {

// Helpers of this file alone; a named namespace keeps them apart from the
// other designer files compiled in the same batch.
namespace designfile {

// The designer's unit start-up: forms holding bevels can be streamed.
[[maybe_unused]] const bool gDesignerClassesRegistered = (RegisterDesignerClasses(), true);

// Hides the progress bar on every way out of an import or export.
class TProgressShown {
public:
    explicit TProgressShown(TProgressBar* Bar) : FBar(Bar) {
        if (!FBar) return;
        FBar->SetPosition(0);
        FBar->Show();
    }
    ~TProgressShown() {
        if (FBar) FBar->Hide();
    }
    TProgressShown(const TProgressShown&) = delete;
    TProgressShown& operator=(const TProgressShown&) = delete;

private:
    TProgressBar* FBar;
};

// The file part of a path: what follows its last "/".
std::u16string_view filePart(std::u16string_view Path) {
    const std::size_t slash = Path.rfind(u'/');
    return slash == std::u16string_view::npos ? Path : Path.substr(slash + 1);
}

// Shrinks sizes from the last to the first, each down to 1 pixel at least,
// until their total is at most Target; answers the total reached.
template <class TGet, class TSet>
int shrinkToTarget(int Count, int Total, int Target, TGet Get, TSet Set) {
    for (int i = Count - 1; i >= 0 && Total > Target; --i) {
        const int size = Get(i);
        const int take = std::min(size - 1, Total - Target);
        if (take <= 0) continue;
        Set(i, size - take);
        Total -= take;
    }
    return Total;
}

}  // namespace designfile

WideString TfrmDesign::FileNameWithExtension(const WideString& Name) {
    const std::u16string_view file = designfile::filePart(Name);
    if (file.find(u'.') == std::u16string_view::npos || file.back() == u'.')
        return WideString(Name).append(u".kld");
    return Name;
}

WideString TfrmDesign::WorkbookName(const WideString& Name) {
    constexpr std::u16string_view ext = u".xlsx";
    if (Name.size() >= ext.size() &&
        SameText(std::u16string_view(Name).substr(Name.size() - ext.size()), ext))
        return Name;
    return WideString(Name).append(ext);
}

void TfrmDesign::refocus() {
    if (!KivGrid1) return;
    if (KivGrid1->CanFocus()) KivGrid1->SetFocus();
    KivGrid1->Perform(CM_UIACTIVATE, 0, 0);
}

void TfrmDesign::recomputePageLines() {
    if (!KivGrid1->GetShowPagesLine()) return;
    KivGrid1->SetShowPagesLine(false);
    KivGrid1->SetShowPagesLine(true);
}

bool TfrmDesign::askToSaveChanges() {
    if (!FModified) return true;
    switch (MessageBox(LoadResString(SSaveWarning), LoadResString(SErrorCaption),
                       MB_YESNOCANCEL | MB_ICONINFORMATION)) {
        case IDYES:
            // A design the user wants kept is not dropped when the save did
            // not happen (Save As cancelled, overwrite refused).
            return btnSaveClick(this);
        case IDNO:
            return true;
        default:
            return false;
    }
}

void TfrmDesign::reloadPagesAtOrigin() {
    KivGrid1->SetRow(0);
    KivGrid1->SetCol(0);
    UpdateGridProperty();
    UpdateReportProperty();
}

// ---- New and Open ----

void TfrmDesign::menFileNewClick(TObject*) {
    if (!askToSaveChanges()) return;
    auto dialog = std::make_unique<TfrmTableRC>(nullptr);
    if (dialog->ShowModal() != mrOk) return;
    // The up-down controls keep both counts within 1..32; a typed text
    // outside that, or no number at all, leaves the design as it is.
    Integer rows = 0, cols = 0;
    if (!TryStrToInt(Trim(dialog->edtRows->GetText()), rows) ||
        !TryStrToInt(Trim(dialog->edtCols->GetText()), cols) || rows < 1 || rows > 32 || cols < 1 ||
        cols > 32)
        return;
    {
        TDesignBatch batch(KivGrid1);
        KivGrid1->SetRows(rows);
        KivGrid1->SetCols(cols);
    }
    FModified = FInternalDesign;
    FFileName.clear();
    reloadPagesAtOrigin();
}

void TfrmDesign::btnOpenClick(TObject*) {
    if (!askToSaveChanges()) {
        refocus();
        return;
    }
    if (FOpenGridDialog->Execute()) {
        const WideString name = FOpenGridDialog->GetFileName();
        // The dialog lets a typed name through; a file that is not there
        // must not take the design's name or reset it.
        if (!FileExists(name)) {
            MessageBox(Format(LoadResString(SInvalidFileName), {name}), LoadResString(SErrorCaption),
                       MB_ICONINFORMATION);
        } else {
            KivGrid1->LoadFromFile(name);
            FFileName = name;
            FModified = FInternalDesign;
            reloadPagesAtOrigin();
        }
    }
    refocus();
}

// ---- Save and Save As ----

bool TfrmDesign::btnSaveClick(TObject* Sender) {
    if (FFileName.empty()) return menSaveASClick(Sender);
    KivGrid1->SaveToFile(FFileName, true);
    if (!FInternalDesign) FModified = false;
    return true;
}

bool TfrmDesign::menSaveASClick(TObject*) {
    FSaveGridDialog->SetFileName(FFileName);
    if (!FSaveGridDialog->Execute()) {
        refocus();
        return false;
    }
    WideString name = FSaveGridDialog->GetFileName();
    if (name.empty()) {
        refocus();
        return false;
    }
    name = FileNameWithExtension(name);
    if (FileExists(name) &&
        MessageBox(Format(LoadResString(SFileAlreadyExist), {name}), LoadResString(SErrorCaption),
                   MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        refocus();
        return false;
    }
    KivGrid1->SaveToFile(name, true);
    FFileName = name;
    if (!FInternalDesign) FModified = false;
    refocus();
    return true;
}

// ---- Excel ----

void TfrmDesign::btnImportClick(TObject*) {
    if (FImportDialog->Execute()) {
        // The in-place editor's text belongs to the grid being replaced.
        if (KivGrid1->GetEditorMode()) KivGrid1->HideEditor();
        const WideString name = FImportDialog->GetFileName();
        bool imported = false;
        {
            designfile::TProgressShown shown(ProgressBar);
            imported = KivGrid1->ImportFromExcel(name, 0, 0, -1, -1, 0, ProgressBar);
        }
        if (imported) {
            UpdateGridProperty();
            UpdateReportProperty();
            FModified = true;
        } else {
            // The import itself is silent; after the person chose a file,
            // a grid left as it was must not pass for success.
            MessageBox(Format(LoadResString(SCannotImportFile), {name}), LoadResString(SErrorCaption),
                       MB_ICONINFORMATION);
        }
    }
    refocus();
}

void TfrmDesign::btnExportClick(TObject*) {
    if (!FExportDialog->Execute()) {
        refocus();
        return;
    }
    {
        designfile::TProgressShown shown(ProgressBar);
        const WideString name = WorkbookName(FExportDialog->GetFileName());
        const bool wanted = !FileExists(name) ||
                            MessageBox(Format(LoadResString(SFileAlreadyExist), {name}),
                                       LoadResString(SErrorCaption), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
        if (wanted &&
            !KivGrid1->ExportToExcel(name, WideString(), nullptr, false, ProgressBar, true, 0, WideString()))
            MessageBox(Format(u"Cannot create file %s", {name}), LoadResString(SErrorCaption),
                       MB_ICONINFORMATION);
    }
    refocus();
}

// ---- Page setup, print and preview ----

void TfrmDesign::menPrintSettingClick(TObject*) {
    if (Printer()->PrinterCount() == 0) {
        Application->MessageBox(LoadResString(SNoPrinter), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    FDesignPrint->SettingPrinter();
    const int printerBefore = Printer()->GetPrinterIndex();
    TPageSetupResult result;
    // The chosen printer becomes current with its device mode, which the
    // printer owns from then on; the names block is freed on the way.
    if (!RunPageSetup(GetHandle(), FDesignPrint->GetPageMargins(), result)) return;
    TPageMargins margins;
    margins.Assign(&FDesignPrint->GetPageMargins());
    margins.SetLeft(static_cast<int>(Round(result.Margins.Left / 100.0L)));
    margins.SetTop(static_cast<int>(Round(result.Margins.Top / 100.0L)));
    margins.SetRight(static_cast<int>(Round(result.Margins.Right / 100.0L)));
    margins.SetBottom(static_cast<int>(Round(result.Margins.Bottom / 100.0L)));
    FDesignPrint->SetPageMargins(margins);
    FDesignPrint->SetOrientation(result.Landscape ? poLandscape : poPortrait);
    FDesignPrint->SetPageSize(result.PaperSize);
    FDesignPrint->SetPageWidth(result.PaperWidth);
    FDesignPrint->SetPageHeight(result.PaperLength);
    FDesignPrint->PaperSource = result.PaperSource;
    FDesignPrint->SettingPrinter();
    FDesignPrint->GetSettings();
    FDesignPrint->Init();
    FDesignPrint->SetScaleX(1.0);
    FDesignPrint->SetScaleY(1.0);
    // Another printer offers other papers: the Report page's list follows.
    if (Printer()->GetPrinterIndex() != printerBefore) GetSettings();
    recomputePageLines();
    UpdateReportProperty();
    FModified = true;
}

void TfrmDesign::menPrintClick(TObject*) { FDesignPrint->PrintReport(); }

void TfrmDesign::btnPrintClick(TObject*) {
    FDesignPrint->ShowReport();
    recomputePageLines();
}

// ---- Fit to printer paper ----

void TfrmDesign::menGetSizeFromPrinterClick(TObject*) {
    if (KivGrid1->GetGridType() != gtInvoice) {
        MessageBox(u"The GridType property must be gtInvoice.", LoadResString(SErrorCaption),
                   MB_ICONINFORMATION);
        return;
    }
    auto* print = dynamic_cast<TKivPrint*>(KivGrid1->GetPrintLink());
    if (!print) return;
    const TPageMargins& m = print->GetPageMargins();
    const int left = XmmToPixel(m.GetLeft()), top = YmmToPixel(m.GetTop());
    const int right = XmmToPixel(m.GetRight()), bottom = YmmToPixel(m.GetBottom());
    const int pageWidth = print->GetPageScreenWidth(), pageHeight = print->GetPageScreenHeight();
    if (left + right >= pageWidth || top + bottom >= pageHeight) {
        MessageBox(LoadResString(SPrintableAreaSmall), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    TDesignBatch batch(KivGrid1);
    KivGrid1->SetLeftMargin(left);
    KivGrid1->SetTopMargin(top);
    // Each direction on its own: a grid that fits takes the rest of the page
    // as its right (bottom) margin; one that does not loses pixels from its
    // last column (row) first, never below 1 pixel.
    const int innerWidth = KivGrid1->GetInnerWidth();
    if (innerWidth + left + right <= pageWidth) {
        KivGrid1->SetRightMargin(pageWidth - innerWidth - left);
    } else {
        KivGrid1->SetRightMargin(right);
        designfile::shrinkToTarget(
            KivGrid1->GetCols(), innerWidth, pageWidth - left - right,
            [&](int c) { return KivGrid1->GetColumns(c)->GetWidth(); },
            [&](int c, int w) { KivGrid1->GetColumns(c)->SetWidth(w); });
    }
    const int innerHeight = KivGrid1->GetInnerHeight();
    if (innerHeight + top + bottom <= pageHeight) {
        KivGrid1->SetBottomMargin(pageHeight - innerHeight - top);
    } else {
        KivGrid1->SetBottomMargin(bottom);
        designfile::shrinkToTarget(
            KivGrid1->GetRows(), innerHeight, pageHeight - top - bottom,
            [&](int r) { return KivGrid1->GetRowHeight(r); },
            [&](int r, int h) { KivGrid1->SetRowHeight(r, h); });
    }
    UpdateGridProperty();
}

// ---- About ----

void TfrmDesign::menAboutClick(TObject*) { ShowAboutBox(); }

}  // namespace kiv
