// TKivCompositePrint: several TKivPrint reports printed one after another as
// one job with global page numbers, and previewed together.  Consecutive
// reports share one printer document while their paper equals the first
// report's; a report on other paper ends the document and starts another.
//
//   ---- Report list ----  AddReport, RemoveReport, ClearReport, free notification
//   ---- Pages ----        GetPageCount, GetKivPrints, DrawPage
//   ---- Job ----          _PrintReport, BeforeModal, the loop over the reports
//   ---- Preview ----      _ShowReport
//
// The list never owns its reports; a report that is freed leaves the list.
#pragma once

#include <vector>

#include "platform/core/Classes.h"
#include "platform/windows/WinTypes.h"

namespace kiv {

class TCanvas;
class TKivPrint;
class TfrmPrnProgress;

class TKivCompositePrint : public TComponent {
public:
    explicit TKivCompositePrint(TComponent* AOwner);
    ~TKivCompositePrint() override;

    // ---- Report list ----
    // The report's index; a report already listed is not added again.
    int AddReport(TKivPrint* Report);
    void RemoveReport(TKivPrint* Report);
    void ClearReport();
    int GetReportCount() const { return static_cast<int>(FReports.size()); }
    // The report at Index; nullptr outside the list.
    TKivPrint* GetPrint(int Index) const;

    // ---- Pages ----
    // Every report prepared (pagination stale, paper into the printer) and
    // its pages counted: the sum.
    int GetPageCount();
    // The report that holds global page Page (from 1); nullptr beyond the
    // last report.  A page at or below 0 belongs to the first report.
    TKivPrint* GetKivPrints(int Page) { return reportOfPage(Page, nullptr); }
    // Draws global page Page of its report into Rect at Scale; nothing
    // beyond the last report.
    void DrawPage(int Page, TCanvas* Canvas, const TRect& Rect, double Scale);

    // ---- Settings ----
    const WideString& GetDocumentName() const { return FDocumentName; }
    void SetDocumentName(const WideString& Value) { FDocumentName = Value; }
    bool GetTerminated() const { return FTerminated; }
    // Stores the flag and passes it to the report being printed.
    void SetTerminated(bool Value);
    bool GetShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool Value) { FShowProgress = Value; }
    bool GetModalPreview() const { return FModalPreview; }
    void SetModalPreview(bool Value) { FModalPreview = Value; }
    bool GetDisablePrint() const { return FDisablePrint; }
    void SetDisablePrint(bool Value) { FDisablePrint = Value; }
    // The report being printed; nullptr between jobs.
    TKivPrint* GetCurrentReport() const { return FCurrentReport; }
    // The progress form of the running job; nullptr between jobs.
    TfrmPrnProgress* GetProgressForm() const { return FProgressForm; }
    HWND GetWindow() const { return FWindow; }

    // ---- Job ----
    void PrintReport() { _PrintReport(); }
    void ShowReport() { _ShowReport(); }
    // The job: nothing with an empty list; every report in order, sharing a
    // document while its paper equals the first report's.  A report that
    // fails aborts the open document and later reports do not print.  Any
    // document still open when the job ends is ended, or aborted when the
    // job was stopped or failed.
    void _PrintReport();
    void _ShowReport();
    // The progress form's callback once its modal loop runs.
    void BeforeModal(TObject* Sender);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // KivPrintMessage prints, KivPreviewMessage previews; others are ignored.
    void WndProc(TMessage& Message);

private:
    struct TPaper {
        int PageSize = 0;
        Word PaperSource = 0;
        int PageWidth = 0;
        int PageHeight = 0;
        int Orientation = 0;
    };
    static TPaper paperOf(TKivPrint& Report);
    // The report holding global page Page; with Local, the page within it.
    TKivPrint* reportOfPage(int Page, int* Local);
    // The loop over the reports; false when a report failed.  With
    // ShowProgress off the print zoom is applied again and the pages are
    // paginated afresh.
    bool printReports(bool Repaginate);

    std::vector<TKivPrint*> FReports;
    WideString FDocumentName;
    bool FTerminated = false;
    TKivPrint* FCurrentReport = nullptr;
    bool FShowProgress = true;
    bool FModalPreview = true;
    bool FDisablePrint = false;
    HWND FWindow = nullptr;
    TfrmPrnProgress* FProgressForm = nullptr;  // the running job's; owned by the job
    TPaper FFirstPaper;
};

}  // namespace kiv
