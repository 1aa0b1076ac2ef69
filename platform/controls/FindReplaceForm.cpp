// The find and replace dialog of our own (see FindReplaceForm.h): building
// the form from the record, the buttons' reports, closing.
#include "platform/controls/FindReplaceForm.h"

#include <algorithm>

#include "platform/controls/FormControls.h"

namespace kiv {

namespace {

constexpr int kButtonLeft = 272, kButtonWidth = 92, kButtonHeight = 23, kButtonStep = 28;
constexpr int kClientWidth = 370;

// The action bits a report sets, and the state bits the form owns.
constexpr DWORD kActions = FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM;
constexpr DWORD kState = FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD;

// A record's text as the form takes it: up to a NUL, at most the limit.
WideString recordText(const WideString& Text) {
    return Text.substr(0, std::min(Text.find(char16_t(0)), FindTextMax));
}

}  // namespace

TFindReplaceForm::TFindReplaceForm(TFindReplaceData& Data, bool Replace)
    : TForm(nullptr), FData(&Data) {
    SetBorderStyle(bsDialog);
    SetCaption(Replace ? u"替换" : u"查找");
    SetPosition(poScreenCenter);
    SetClientWidth(kClientWidth);
    const DWORD flags = Data.Flags;

    lblFind = MakeControl<TLabel>(this, this, u"lblFind", 8, 12, 80, 14);
    lblFind->SetCaption(u"查找内容(&N):");
    edtFind = MakeControl<TEdit>(this, this, u"edtFind", 90, 8, 174, 21);
    edtFind->SetMaxLength(static_cast<int>(FindTextMax));
    edtFind->SetText(recordText(Data.FindWhat));
    lblFind->SetFocusControl(edtFind);
    int row = 36;  // the top of the next row of the left half
    lblReplace = nullptr;
    edtReplace = nullptr;
    if (Replace) {
        lblReplace = MakeControl<TLabel>(this, this, u"lblReplace", 8, row + 4, 80, 14);
        lblReplace->SetCaption(u"替换为(&P):");
        edtReplace = MakeControl<TEdit>(this, this, u"edtReplace", 90, row, 174, 21);
        edtReplace->SetMaxLength(static_cast<int>(FindTextMax));
        edtReplace->SetText(recordText(Data.ReplaceWith));
        lblReplace->SetFocusControl(edtReplace);
        row += 28;
    }

    chkWholeWord = MakeControl<TCheckBox>(this, this, u"chkWholeWord", 8, row + 8, 124, 17);
    chkWholeWord->SetCaption(u"全字匹配(&W)");
    chkWholeWord->SetChecked((flags & FR_WHOLEWORD) != 0);
    chkWholeWord->SetEnabled(!(flags & FR_NOWHOLEWORD));
    chkWholeWord->SetVisible(!(flags & FR_HIDEWHOLEWORD));
    chkMatchCase = MakeControl<TCheckBox>(this, this, u"chkMatchCase", 8, row + 32, 124, 17);
    chkMatchCase->SetCaption(u"区分大小写(&C)");
    chkMatchCase->SetChecked((flags & FR_MATCHCASE) != 0);
    chkMatchCase->SetEnabled(!(flags & FR_NOMATCHCASE));
    chkMatchCase->SetVisible(!(flags & FR_HIDEMATCHCASE));

    grpDirection = MakeControl<TGroupBox>(this, this, u"grpDirection", 140, row, 124, 48);
    grpDirection->SetCaption(u"方向");
    grpDirection->SetVisible(!(flags & FR_HIDEUPDOWN));
    grpDirection->SetEnabled(!(flags & FR_NOUPDOWN));
    rbUp = MakeControl<TRadioButton>(this, grpDirection, u"rbUp", 8, 20, 54, 17);
    rbUp->SetCaption(u"向上(&U)");
    rbDown = MakeControl<TRadioButton>(this, grpDirection, u"rbDown", 62, 20, 54, 17);
    rbDown->SetCaption(u"向下(&D)");
    // Each direction as wide as its caption, the second after the first; a
    // group too narrow for both grows to the left, the check boxes giving
    // way, so no caption runs under the next circle.
    rbUp->SetWidth(std::max(rbUp->GetWidth(), rbUp->GetFaceWidth()));
    rbDown->SetBounds(rbUp->GetLeft() + rbUp->GetWidth() + 4, rbDown->GetTop(),
                      std::max(rbDown->GetWidth(), rbDown->GetFaceWidth()), rbDown->GetHeight());
    const int groupWidth = std::max(grpDirection->GetWidth(), rbDown->GetLeft() + rbDown->GetWidth() + 4);
    const int groupRight = grpDirection->GetLeft() + grpDirection->GetWidth();
    grpDirection->SetBounds(groupRight - groupWidth, row, groupWidth, grpDirection->GetHeight());
    for (TCheckBox* check : {chkWholeWord, chkMatchCase})
        check->SetWidth(std::min(check->GetWidth(), grpDirection->GetLeft() - 8 - check->GetLeft()));
    (flags & FR_DOWN ? rbDown : rbUp)->SetChecked(true);
    rbUp->SetEnabled(!(flags & FR_NOUPDOWN));
    rbDown->SetEnabled(!(flags & FR_NOUPDOWN));

    // The buttons down the right edge.
    int top = 8;
    const auto button = [&](const char16_t* Name, const char16_t* Caption) {
        auto* b = MakeControl<TButton>(this, this, Name, kButtonLeft, top, kButtonWidth, kButtonHeight);
        b->SetCaption(Caption);
        top += kButtonStep;
        return b;
    };
    btnFindNext = button(u"btnFindNext", u"查找下一个(&F)");
    btnFindNext->SetDefault(true);
    btnFindNext->OnClick = [this](TObject* s) { btnFindNextClick(s); };
    btnReplace = nullptr;
    btnReplaceAll = nullptr;
    if (Replace) {
        btnReplace = button(u"btnReplace", u"替换(&R)");
        btnReplace->OnClick = [this](TObject* s) { btnReplaceClick(s); };
        btnReplaceAll = button(u"btnReplaceAll", u"全部替换(&A)");
        btnReplaceAll->OnClick = [this](TObject* s) { btnReplaceAllClick(s); };
    }
    btnCancel = button(u"btnCancel", u"取消");
    btnCancel->SetCancel(true);
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    btnHelp = button(u"btnHelp", u"帮助(&H)");
    btnHelp->OnClick = [this](TObject* s) { btnHelpClick(s); };
    btnHelp->SetVisible((flags & FR_SHOWHELP) != 0);
    // Tall enough for the buttons that show and for the left half.
    const int buttonsBottom = (btnHelp->GetVisible() ? top : top - kButtonStep) - kButtonStep + kButtonHeight;
    SetClientHeight(std::max(buttonsBottom, row + 48) + 8);

    edtFind->OnChange = [this](TObject* s) { edtFindChange(s); };
    edtFindChange(edtFind);
    SetActiveControl(edtFind);
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnShow = [this](TObject*) {
        if (!FData) return;
        FData->Window = GetHandle();
        if (FData->Hook) FData->Hook(GetHandle(), WM_INITDIALOG, 0, 0);
    };
}

void TFindReplaceForm::edtFindChange(TObject*) {
    // Nothing to look for: nothing to press.
    const bool any = !edtFind->GetText().empty();
    btnFindNext->SetEnabled(any);
    if (btnReplace) btnReplace->SetEnabled(any);
    if (btnReplaceAll) btnReplaceAll->SetEnabled(any);
}

void TFindReplaceForm::report(DWORD Action) {
    if (FData) report(*FData, Action);
}

void TFindReplaceForm::report(TFindReplaceData& Data, DWORD Action) {
    Data.FindWhat = edtFind->GetText().substr(0, FindTextMax);
    if (edtReplace) Data.ReplaceWith = edtReplace->GetText().substr(0, FindTextMax);
    DWORD state = 0;
    if (rbDown->GetChecked()) state |= FR_DOWN;
    if (chkMatchCase->GetChecked()) state |= FR_MATCHCASE;
    if (chkWholeWord->GetChecked()) state |= FR_WHOLEWORD;
    Data.Flags = (Data.Flags & ~(kActions | kState)) | state | Action;
    // The owner may close or free the form while it handles the message:
    // nothing of the form is touched after it.
    SendMessage(Data.Owner, FindReplaceMessage(), 0, reinterpret_cast<LPARAM>(&Data));
}

void TFindReplaceForm::btnFindNextClick(TObject*) {
    if (btnFindNext->GetEnabled()) report(FR_FINDNEXT);
}

void TFindReplaceForm::btnReplaceClick(TObject*) {
    if (btnReplace && btnReplace->GetEnabled()) report(FR_REPLACE);
}

void TFindReplaceForm::btnReplaceAllClick(TObject*) {
    if (btnReplaceAll && btnReplaceAll->GetEnabled()) report(FR_REPLACEALL);
}

void TFindReplaceForm::btnCancelClick(TObject*) { Close(); }

void TFindReplaceForm::btnHelpClick(TObject*) {
    if (FData) SendMessage(FData->Owner, HelpMessage(), 0, reinterpret_cast<LPARAM>(FData));
}

void TFindReplaceForm::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
    if (!FData) return;
    // The last report, then the window's end as the hook hears it.  The
    // record is the asker's, which may go while it hears the report: the
    // form lets go of it first and reads nothing of it afterwards.
    TFindReplaceData& data = *FData;
    FData = nullptr;
    const TDialogHook hook = data.Hook;
    const HWND wnd = HandleAllocated() ? GetHandle() : nullptr;
    report(data, FR_DIALOGTERM);
    if (hook && wnd) {
        hook(wnd, WM_DESTROY, 0, 0);
        hook(wnd, WM_NCDESTROY, 0, 0);
    }
}

bool FindReplaceFormHandler(TDialogRequest& Request) {
    auto* data = static_cast<TFindReplaceData*>(Request.Data);
    if (!data) return false;
    if (!data->Owner) data->Owner = Request.Owner;
    // Freed by itself when it closes.
    auto* form = new TFindReplaceForm(*data, Request.Kind == TCommonDialogKind::Replace);
    try {
        form->Show();
    } catch (...) {
        delete form;
        throw;
    }
    return true;
}

}  // namespace kiv
