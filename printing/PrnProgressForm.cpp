// The print progress form (see PrnProgressForm.h).
#include "printing/PrnProgressForm.h"

#include <cstdio>

#include "model/Messages.h"
#include "platform/core/SysUtils.h"
#include "printing/KivCompositePrint.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

// Builds a fixed-width centred line. With AutoSize off the 237-pixel box keeps its place, and
// captions of any length stay centred in the 278-wide form.
TLabel* makeLabel(TfrmPrnProgress* Form, int Top, const WideString& Caption) {
    auto* label = new TLabel(Form);
    label->SetParent(Form);
    label->SetAutoSize(false);
    label->SetAlignment(taCenter);
    label->SetBounds(20, Top, 237, 13);
    label->SetCaption(Caption);
    return label;
}

}  // namespace

TfrmPrnProgress::TfrmPrnProgress(TComponent* AOwner) : TForm(AOwner) {
    // A dialog frame offering only the minimise box, above every other
    // window while the job runs.
    SetBorderStyle(bsDialog);
    SetBorderIcons(biMinimize);
    SetFormStyle(fsStayOnTop);
    SetClientWidth(278);
    SetClientHeight(106);
    lblProgress = makeLabel(this, 26, u"正在收集数据");
    Label2 = makeLabel(this, 42, u" ");
    btnCancel = new TButton(this);
    btnCancel->SetParent(this);
    btnCancel->SetBounds(100, 68, 75, 25);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->OnClick = [this](TObject* Sender) { btnCancelClick(Sender); };

    if (Screen->GetMonitorCount() == 1) TForm::SetPosition(poScreenCenter);
    SetCaption(LoadResString(SPrepareReport));
    btnCancel->SetCaption(LoadResString(SCancel));
    TFont* font = GetFont();
    font->SetName(LoadResString(SPreparFormFontName));
    font->SetSize(StrToIntDef(LoadResString(SPreparFormFontSize), 8));
    font->SetCharset(font->GetName() == u"宋体" ? GB2312_CHARSET : DEFAULT_CHARSET);
    OnShow = [this](TObject*) { lblProgress->Repaint(); };
}

TfrmPrnProgress::~TfrmPrnProgress() = default;

TModalResult TfrmPrnProgress::Show_Modal(TKivPrint* Print, TComponent* CompositePrint, int Total) {
    lblProgress->SetCaption(WideString());
    FPrint = Print;
    FCompositePrint = CompositePrint;
    FTotal = Total;
    // The message is posted, not sent: it waits in the queue until ShowModal's loop takes it, so
    // OnBeforeModal runs with the form already modal.
    PostMessage(GetHandle(), CM_BEFOREMODAL, 0, 0);
    return ShowModal();
}

void TfrmPrnProgress::SetPosition(int Value) {
    // A repeated page returns before any repaint, so GetProgressRepaints counts only changes.
    // Example: the values 3, 3, 4 repaint twice.
    if (Value == FCurrentPage) return;
    FCurrentPage = Value;
    char numbers[40];
    // Page 3 of 10 appends " 3/10" to the resource text; the 40-char buffer holds two ints with
    // their separators.
    std::snprintf(numbers, sizeof numbers, " %d/%d", Value, FTotal);
    lblProgress->SetCaption(
        LoadResString(SPrintingReport).append(numbers, numbers + std::char_traits<char>::length(numbers)));
    lblProgress->Repaint();
    ++FProgressRepaints;
}

void TfrmPrnProgress::btnCancelClick(TObject* /*Sender*/) {
    if (FPrint) FPrint->Terminated = true;
    // The cast skips a CompositePrint that is nullptr or of another type.
    if (auto* composite = dynamic_cast<TKivCompositePrint*>(FCompositePrint)) composite->SetTerminated(true);
    SetModalResult(mrCancel);
}

void TfrmPrnProgress::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_BEFOREMODAL) {
        // CM_BEFOREMODAL is handled here and never reaches TForm::Dispatch; when OnBeforeModal is
        // empty the message is simply dropped.
        if (OnBeforeModal) OnBeforeModal(this);
        return;
    }
    TForm::Dispatch(Message);
}

}  // namespace kiv
