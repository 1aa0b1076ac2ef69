// TfrmPrnProgress: the small modal window shown while a report prints.  It
// shows the page being printed out of how many and offers a cancel button;
// it also drives the printing: once its modal loop runs, the message it
// posted to itself (1025) calls the job back, so the job prints inside the
// loop and the cancel button stays live between pages.
//
// Each print job makes its own form and frees it when the job ends.
#pragma once

#include "platform/controls/ButtonControls.h"
#include "platform/controls/Label.h"
#include "platform/windows/Forms.h"

namespace kiv {

class TKivPrint;

// The message the form posts to itself before its modal loop starts.
constexpr UINT CM_BEFOREMODAL = WM_USER + 1;

class TfrmPrnProgress : public TForm {
public:
    explicit TfrmPrnProgress(TComponent* AOwner);
    ~TfrmPrnProgress() override;

    // Clears the progress text, keeps the three values, posts
    // CM_BEFOREMODAL to itself and shows the form modally.  CompositePrint
    // is the composite job (a TKivCompositePrint) when Print is nullptr.
    TModalResult Show_Modal(TKivPrint* Print, TComponent* CompositePrint, int Total);
    // "正在打印报表： Value/Total", repainted at once; nothing when Value is
    // the page shown already.
    void SetPosition(int Value);
    int GetCurrentPage() const { return FCurrentPage; }
    // Sets the print component's (or the composite job's) Terminated and
    // closes with mrCancel.
    void btnCancelClick(TObject* Sender);

    // Called when the modal loop has started.
    TNotifyEvent OnBeforeModal;

    TLabel* lblProgress = nullptr;
    TLabel* Label2 = nullptr;
    TButton* btnCancel = nullptr;
    // How often the progress text was repainted.
    int GetProgressRepaints() const { return FProgressRepaints; }

    void Dispatch(TMessage& Message) override;

private:
    int FCurrentPage = 0;
    TKivPrint* FPrint = nullptr;
    TComponent* FCompositePrint = nullptr;
    int FTotal = 0;
    int FProgressRepaints = 0;
};

}  // namespace kiv
