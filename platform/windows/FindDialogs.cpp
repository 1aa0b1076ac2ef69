// The modeless find and replace dialogs (see FindDialogs.h): the request,
// the owner window that hears the notifications, and closing.
#include "platform/windows/FindDialogs.h"

#include <algorithm>

#include "platform/windows/Controls.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/UtilityWindow.h"

namespace kiv {

namespace {

WideString cut(const WideString& Text) {
    return Text.substr(0, std::min(Text.find(char16_t(0)), FindTextMax));
}

}  // namespace

TFindDialog::TFindDialog(TComponent* AOwner)
    : TComponent(AOwner), FRecord(std::make_unique<TFindReplaceData>()) {}

TFindDialog::~TFindDialog() {
    *FAlive = false;
    // The window goes with the dialog; its last report finds no handlers.
    OnFind = nullptr;
    OnClose = nullptr;
    if (FOpen && liveWindow()) SendMessage(FRecord->Window, WM_CLOSE, 0, 0);
    FRecord->Hook = nullptr;
    releaseRedirector();
}

WideString TFindDialog::GetFindText() const { return cut(FRecord->FindWhat); }

void TFindDialog::SetFindText(const WideString& Value) { FRecord->FindWhat = Value.substr(0, FindTextMax); }

WideString TReplaceDialog::GetReplaceText() const { return cut(GetRecord().ReplaceWith); }

void TReplaceDialog::SetReplaceText(const WideString& Value) {
    GetRecord().ReplaceWith = Value.substr(0, FindTextMax);
}

bool TFindDialog::liveWindow() const { return FRecord->Window && IsWindow(FRecord->Window); }

HWND TFindDialog::GetHandle() const { return FOpen && liveWindow() ? FRecord->Window : nullptr; }

TRect TFindDialog::GetBounds() const {
    TRect rect;
    if (FOpen && liveWindow() && GetWindowRect(FRecord->Window, rect)) return rect;
    return FBounds;
}

TPoint TFindDialog::GetPosition() const {
    const TRect r = GetBounds();
    return TPoint{r.Left, r.Top};
}

void TFindDialog::SetPosition(const TPoint& Value) {
    const int width = FBounds.Width(), height = FBounds.Height();
    FBounds = TRect{Value.X, Value.Y, Value.X + width, Value.Y + height};
    FPlaced = true;
    if (FOpen && liveWindow())
        SetWindowPos(FRecord->Window, nullptr, Value.X, Value.Y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFindDialog::releaseRedirector() {
    if (FRedirector) DeallocateHWnd(FRedirector);
    FRedirector = nullptr;
}

bool TFindDialog::runDialog(int Kind) {
    if (FOpen && liveWindow()) {
        BringWindowToTop(FRecord->Window);
        SetActiveWindow(FRecord->Window);
        return true;
    }
    TFindReplaceData& record = *FRecord;
    record.Flags = FR_ENABLEHOOK | OptionFlags(FOptions, FindOptionFlags);
    record.Window = nullptr;
    // A window that shows the dialog reports itself here; it starts where the
    // dialog was last (or was put).
    record.Hook = [this](HWND Wnd, UINT Msg, WPARAM, LPARAM) -> UINT_PTR {
        if (Msg == WM_INITDIALOG) {
            FRecord->Window = Wnd;
            if (FPlaced)
                SetWindowPos(Wnd, nullptr, FBounds.Left, FBounds.Top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    };
    // The notifications come to a window of the dialog's own; it stays until
    // the dialog has closed (CM_RELEASE) or goes.
    if (!FRedirector) FRedirector = AllocateHWnd([this](TMessage& Message) { notified(Message); });
    record.Owner = FRedirector;
    TDialogRequest request;
    request.Kind = static_cast<TCommonDialogKind>(Kind);
    request.Owner = FRedirector;
    request.Data = &record;
    // Open while the answer runs: the user may already search from it.
    FOpen = true;
    bool shown = false;
    try {
        shown = DialogService::Execute(request);
    } catch (...) {
        FOpen = false;
        record.Window = nullptr;
        releaseRedirector();
        throw;
    }
    if (!shown) {
        FOpen = false;
        record.Window = nullptr;
        releaseRedirector();
    }
    return shown;
}

bool TFindDialog::Execute() { return runDialog(static_cast<int>(TCommonDialogKind::Find)); }

void TFindDialog::notified(TMessage& Message) {
    Message.Result = 0;
    if (Message.Msg == CM_RELEASE) {
        if (!FOpen) releaseRedirector();
        return;
    }
    if (Message.Msg != FindReplaceMessage() || Message.LParam != reinterpret_cast<LPARAM>(FRecord.get()))
        return;
    TFindReplaceData& record = *FRecord;
    const DWORD flags = record.Flags;
    FOptions = OptionsOfFlags<TFindOptions>(flags, FindOptionFlags);
    // Texts past the limit never reach the reader.
    if (record.FindWhat.size() > FindTextMax) record.FindWhat.resize(FindTextMax);
    if (record.ReplaceWith.size() > FindTextMax) record.ReplaceWith.resize(FindTextMax);
    // Each event is the last thing done: its handler may free the dialog.
    Message.Result = 1;
    if (flags & FR_FINDNEXT) {
        if (OnFind) OnFind(this);
    } else if (flags & (FR_REPLACE | FR_REPLACEALL)) {
        doReplace();
    } else if (flags & FR_DIALOGTERM) {
        closed();
    }
}

void TFindDialog::closed() {
    if (!FOpen) return;
    TRect rect;
    if (liveWindow() && GetWindowRect(FRecord->Window, rect)) {
        FBounds = rect;
        FPlaced = true;
    }
    FOpen = false;
    FRecord->Window = nullptr;
    // The owner window goes once the messages before this one are handled.
    if (FRedirector) PostMessage(FRedirector, CM_RELEASE, 0, 0);
    if (OnClose) OnClose(this);
}

void TFindDialog::Find() {
    FOptions.Include(frFindNext);
    if (OnFind) OnFind(this);
}

void TFindDialog::CloseDialog() {
    if (!FOpen) return;
    if (liveWindow()) {
        // The window reports its end, and OnClose may free the dialog then.
        const std::shared_ptr<bool> alive = FAlive;
        SendMessage(FRecord->Window, WM_CLOSE, 0, 0);
        if (!*alive) return;
    }
    // A window that kept itself open, or none at all: closed now.
    closed();
}

bool TReplaceDialog::Execute() { return runDialog(static_cast<int>(TCommonDialogKind::Replace)); }

void TReplaceDialog::doReplace() {
    if (OnReplace) OnReplace(this);
}

void TReplaceDialog::Replace(bool All) {
    TFindOptions options = GetOptions();
    options.Exclude(All ? frReplace : frReplaceAll).Include(All ? frReplaceAll : frReplace);
    SetOptions(options);
    doReplace();
}

}  // namespace kiv
