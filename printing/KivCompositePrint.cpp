// TKivCompositePrint (see KivCompositePrint.h).
#include "printing/KivCompositePrint.h"

#include <algorithm>
#include <memory>

#include "platform/core/Files.h"
#include "platform/print/Printers.h"
#include "platform/windows/UtilityWindow.h"
#include "printing/KivPrint.h"
#include "printing/PrnProgressForm.h"

namespace kiv {

TKivCompositePrint::TKivCompositePrint(TComponent* AOwner) : TComponent(AOwner) {
    // The hidden window's procedure forwards posted messages to WndProc, so a print or preview can
    // be queued and run later from the message loop. The lambda captures this, so the window has
    // to be freed before the object is gone, which the destructor does.
    FWindow = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
}

// ClearReport runs first so that no listed report keeps a free notification aimed at this object.
// The window is freed afterwards so that no further message can reach WndProc.
TKivCompositePrint::~TKivCompositePrint() {
    ClearReport();
    DeallocateHWnd(FWindow);
}

void TKivCompositePrint::WndProc(TMessage& Message) {
    if (Message.Msg == KivPrintMessage)
        _PrintReport();
    else if (Message.Msg == KivPreviewMessage)
        _ShowReport();
}

// ---- Report list ----

int TKivCompositePrint::AddReport(TKivPrint* Report) {
    // Adding a report twice returns its existing index. For example, with the list [A, B],
    // AddReport(B) returns 1 and the list stays as it is.
    auto it = std::find(FReports.begin(), FReports.end(), Report);
    if (it != FReports.end()) return static_cast<int>(it - FReports.begin());
    FReports.push_back(Report);
    // A report freed while listed must leave the list.
    if (Report) Report->FreeNotification(this);
    return static_cast<int>(FReports.size()) - 1;
}

// Removing a report that is not listed does nothing. A listed report also stops notifying this
// object, undoing what AddReport registered.
void TKivCompositePrint::RemoveReport(TKivPrint* Report) {
    auto it = std::find(FReports.begin(), FReports.end(), Report);
    if (it == FReports.end()) return;
    FReports.erase(it);
    if (Report) Report->RemoveFreeNotification(this);
}

void TKivCompositePrint::ClearReport() {
    for (TKivPrint* report : FReports)
        if (report) report->RemoveFreeNotification(this);
    FReports.clear();
}

TKivPrint* TKivCompositePrint::GetPrint(int Index) const {
    if (Index < 0 || Index >= GetReportCount()) return nullptr;
    return FReports[static_cast<size_t>(Index)];
}

// On opRemove every listed pointer to the freed component is erased. If it was the report being
// printed, FCurrentReport is cleared so that SetTerminated and the job's end skip it.
void TKivCompositePrint::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent == nullptr) return;
    // Compared as components: the report is being destroyed.
    std::erase_if(FReports,
                  [AComponent](TKivPrint* Report) { return static_cast<TComponent*>(Report) == AComponent; });
    if (FCurrentReport && static_cast<TComponent*>(FCurrentReport) == AComponent) FCurrentReport = nullptr;
}

// ---- Pages ----

int TKivCompositePrint::GetPageCount() {
    // Each report is prepared before its pages are counted, so the sum reflects fresh pagination.
    // This is also why the method is not const and may be costly.
    int count = 0;
    for (TKivPrint* report : FReports) {
        report->PrepareReport();
        count += report->GetPageCount();
    }
    return count;
}

// Subtracts each report's count until Page fits, using the counts from the last preparation. With
// reports of 3 and 5 pages, Page 6 exceeds 3 and becomes 3, which fits the second report as its
// local page 3. Page 9 passes both and yields nullptr.
TKivPrint* TKivCompositePrint::reportOfPage(int Page, int* Local) {
    for (TKivPrint* report : FReports) {
        const int count = report->GetPageCount();
        if (Page <= count) {
            if (Local) *Local = Page;
            return report;
        }
        Page -= count;
    }
    return nullptr;
}

void TKivCompositePrint::DrawPage(int Page, TCanvas* Canvas, const TRect& Rect, double Scale) {
    int local = 0;
    TKivPrint* report = reportOfPage(Page, &local);
    if (!report) return;
    report->SetScaleX(Scale);
    report->SetScaleY(Scale);
    report->DrawPage(local, Canvas, Rect);
}

// Setting the value it already holds does nothing. A new value is mirrored into the current report
// so that its own print loop sees it.
void TKivCompositePrint::SetTerminated(bool Value) {
    if (Value == FTerminated) return;
    FTerminated = Value;
    if (FCurrentReport) FCurrentReport->Terminated = Value;
}

// ---- Job ----

TKivCompositePrint::TPaper TKivCompositePrint::paperOf(TKivPrint& Report) {
    return TPaper{Report.GetPageSize(), Report.PaperSource, Report.GetPageWidth(), Report.GetPageHeight(),
                  static_cast<int>(Report.GetOrientation())};
}

void TKivCompositePrint::_PrintReport() {
    if (FReports.empty()) return;
    // Recorded before any printing, because printReports compares every report's paper with this
    // first one.
    FFirstPaper = paperOf(*FReports.front());
    TPrinter* printer = Printer();
    TitlePrintJob(FDocumentName);
    FTerminated = false;
    // Whatever way the job ends, the open document is ended (or aborted
    // when the job was stopped), and no report or form stays current.
    std::unique_ptr<TfrmPrnProgress> form;
    // The destructor runs on a normal return and when an exception unwinds. jobEnd is declared
    // after form, so it runs while the form still exists and clears FProgressForm before the form
    // is destroyed.
    struct JobEnd {
        TKivCompositePrint& Composite;
        TPrinter& Printer;
        bool Completed = false;
        ~JobEnd() {
            if (Printer.GetPrinting()) {
                if (Completed && !Composite.FTerminated)
                    Printer.EndDoc();
                else
                    Printer.Abort();
            }
            if (Composite.FCurrentReport) {
                Composite.FCurrentReport->SetProgressForm(nullptr);
                Composite.FCurrentReport->Terminated = false;
            }
            Composite.FCurrentReport = nullptr;
            Composite.FTerminated = false;
            Composite.FProgressForm = nullptr;
        }
    } jobEnd{*this, *printer};
    // GetPageCount prepares every report and gives the form its total. Printing itself happens
    // inside Show_Modal through the OnBeforeModal callback, and the form's mrOk marks the job as
    // completed.
    if (FShowProgress) {
        // A form of this job's own: a job started from within another one's
        // callback cannot take it away.
        form = std::make_unique<TfrmPrnProgress>(nullptr);
        FProgressForm = form.get();
        form->OnBeforeModal = [this](TObject* Sender) { BeforeModal(Sender); };
        const int count = GetPageCount();
        form->Show_Modal(nullptr, this, count);
        jobEnd.Completed = form->GetModalResult() == mrOk;
    } else {
        jobEnd.Completed = printReports(true);
    }
}

// Runs inside the progress form's modal loop. It does not repaginate, because GetPageCount already
// prepared the reports. The form closes with mrOk only when every report printed and the job was
// not stopped.
void TKivCompositePrint::BeforeModal(TObject* /*Sender*/) {
    const bool printed = printReports(false);
    if (!printed && Printer()->GetPrinting()) Printer()->Abort();
    if (FProgressForm) FProgressForm->SetModalResult(printed && !FTerminated ? mrOk : mrCancel);
}

bool TKivCompositePrint::printReports(bool Repaginate) {
    TPrinter* printer = Printer();
    // Offsets the progress numbering, so the second report's pages continue after the first
    // report's count.
    int shown = 0;  // pages the progress form has counted for earlier reports
    for (size_t i = 0; i < FReports.size() && !FTerminated; ++i) {
        TKivPrint* report = FReports[i];
        report->Terminated = FTerminated;
        if (Repaginate) report->SetPrintZoom(report->GetPrintZoom());
        FCurrentReport = report;
        const TPaper paper = paperOf(*report);
        // When PageSize is 256, the width and height must also match; for any other size code the
        // code alone decides.
        const bool samePaper =
            paper.PageSize == FFirstPaper.PageSize && paper.PaperSource == FFirstPaper.PaperSource &&
            paper.Orientation == FFirstPaper.Orientation &&
            (paper.PageSize != 256 ||
             (paper.PageWidth == FFirstPaper.PageWidth && paper.PageHeight == FFirstPaper.PageHeight));
        // The first report begins the document. A later report on the first report's paper adds a
        // page to the open document. Otherwise any open document is ended, or aborted when the job
        // was stopped, and a new document begins.
        if (i == 0) {
            report->PrepareReport();
            // Stopped before anything began: there is no document to abort.
            if (FTerminated) break;
            printer->BeginDoc();
        } else if (samePaper && printer->GetPrinting()) {
            printer->NewPage();
        } else {
            if (printer->GetPrinting()) {
                if (FTerminated) {
                    printer->Abort();
                    break;
                }
                printer->EndDoc();
            }
            report->PrepareReport();
            printer->BeginDoc();
        }
        report->SetProgressForm(FProgressForm, shown);
        const bool printed = report->InternalPrint(Repaginate);
        report->SetProgressForm(nullptr);
        // The failure path aborts and resets state itself, so JobEnd later finds no document open.
        if (!printed) {
            if (printer->GetPrinting()) printer->Abort();
            FCurrentReport = nullptr;
            FTerminated = false;
            return false;
        }
        shown += report->GetPageCount();
        // A report stopped by its own flag stops the job too.
        if (report->Terminated) FTerminated = true;
    }
    return true;
}

// The preview road, _ShowReport, is beside the preview form (KivPreview.cpp).

}  // namespace kiv
