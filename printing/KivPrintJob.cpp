// TKivPrint: the print job.  _PrintReport pushes the paper into the
// printer, names the job, begins the document and prints the pages, inside
// the progress form's modal loop when ShowProgress is on (BeforeModal), else
// at once; InternalPrint selects pages by range, parity, copies and
// collation; PrintPage draws one sheet on the printer canvas.
//
//   ---- Job ----    _PrintReport, BeforeModal
//   ---- Pages ----  InternalPrint, PrintPage
#include <algorithm>
#include <memory>
#include <set>

#include "grid/KivGrid.h"
#include "platform/core/Classes.h"
#include "platform/core/Files.h"
#include "platform/core/SysUtils.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "platform/windows/Forms.h"
#include "printing/KivPrint.h"
#include "printing/PrnProgressForm.h"

namespace kiv {

// ---- Job ----

void TKivPrint::_PrintReport() {
    if (FKivGrid) FKivGrid->SetPrintZoom(FPrintZoom);
    FNeedPaginate = true;
    if (Copies < 1) Copies = 1;
    SettingPrinter();
    TPrinter* printer = Printer();
    TitlePrintJob(FDocumentName);
    Terminated = false;
    printer->BeginDoc();
    // Whatever way the job ends, a document still open is aborted (a
    // pagination failure before the pages print included) and the job's
    // flags and progress form are gone.
    std::unique_ptr<TfrmPrnProgress> form;
    struct JobEnd {
        TKivPrint& Print;
        TPrinter& Printer;
        ~JobEnd() {
            if (Printer.GetPrinting()) Printer.Abort();
            Print.FPrinting = false;
            Print.Terminated = false;
            Print.FProgressForm = nullptr;
            Print.FProgressBase = 0;
        }
    } jobEnd{*this, *printer};
    if (FShowProgress) {
        form = std::make_unique<TfrmPrnProgress>(nullptr);
        FProgressForm = form.get();
        form->OnBeforeModal = [this](TObject* Sender) { BeforeModal(Sender); };
        FPrinting = true;
        const int count = GetPageCount();
        form->Show_Modal(this, nullptr, count);
        // A form closed before its callback ran printed nothing.
        if (printer->GetPrinting()) printer->Abort();
    } else {
        if (!InternalPrint(true) || Terminated)
            printer->Abort();
        else
            printer->EndDoc();
    }
}

void TKivPrint::BeforeModal(TObject* /*Sender*/) {
    TPrinter* printer = Printer();
    if (!InternalPrint(false) || Terminated)
        printer->Abort();
    else
        printer->EndDoc();
    if (FProgressForm) FProgressForm->SetModalResult(Terminated ? mrCancel : mrOk);
}

// ---- Pages ----

bool TKivPrint::InternalPrint(bool Repaginate) {
    struct Finish {
        TKivPrint& Print;
        ~Finish() {
            Print.FPrinting = false;
            if (Print.OnPrintFinish) Print.OnPrintFinish(&Print);
            if (Print.OnPrintReport) Print.OnPrintReport(&Print);
        }
    };
    FNeedPaginate = Repaginate;
    FPrinting = true;
    Finish finish{*this};
    const int count = GetPageCount();
    bool result = true;
    if (Copies < 1) Copies = 1;
    try {
        TStringList range;
        ParsePageRange(PrintRange, &range, count);
        std::set<int> listed;
        for (int i = 0; i < range.GetCount(); ++i) listed.insert(StrToIntDef(range.Get(i), 0));
        auto selected = [&](int Page) {
            if (!listed.empty() && listed.count(Page) == 0) return false;
            return PrintPages == pgAll || (PrintPages == pgOdd && Page % 2 == 1) ||
                   (PrintPages == pgEven && Page % 2 == 0);
        };
        bool first = true;
        int position = FProgressBase;
        auto advance = [&] {
            if (!FProgressForm) return;
            FProgressForm->SetPosition(++position);
            // The cancel button answers between pages.
            Application->ProcessMessages();
        };
        auto print = [&](int Page) {
            if (!selected(Page)) return;
            PrintPage(Page, !first);
            first = false;
        };
        if (Collate) {
            for (int copy = 1; copy <= Copies && !Terminated; ++copy)
                for (int page = 1; page <= count; ++page) {
                    if (Terminated) break;
                    advance();
                    if (Terminated) break;
                    print(page);
                }
        } else {
            for (int page = 1; page <= count && !Terminated; ++page) {
                advance();
                for (int copy = 1; copy <= Copies; ++copy) {
                    if (Terminated) break;
                    print(page);
                }
            }
        }
    } catch (...) {
        result = false;
    }
    return result;
}

void TKivPrint::PrintPage(int Page, bool NewPage) {
    if (Page < 1 || Page > GetPageCount()) return;
    TPrinter* printer = Printer();
    HDC dc = ConvertDC();
    struct Scales {
        TKivPrint& Print;
        ~Scales() { Print.FScaleX = Print.FScaleY = 1.0; }
    } scales{*this};
    FScaleX = ScalX(dc);
    FScaleY = ScalY(dc);
    auto px = [](Int64 Value) { return static_cast<int>(Value); };
    const TRect rect{
        std::max(px(XmmToPrinterPixel(FPageMargins.GetLeft())), PrinterOffsetX()),
        std::max(px(YmmToPrinterPixel(FPageMargins.GetTop())), PrinterOffsetY()),
        PrinterWidth() - std::max(px(XmmToPrinterPixel(FPageMargins.GetRight())), PrinterOffsetX()),
        PrinterHeight() - std::max(px(YmmToPrinterPixel(FPageMargins.GetBottom())), PrinterOffsetY())};
    if (NewPage) printer->NewPage();
    DrawPage(Page, printer->GetCanvas(), rect);
}

}  // namespace kiv
