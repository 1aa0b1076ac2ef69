// Forms (showing, activation, closing, ShowModal), the application (the
// message loop with its idle handling and Tab navigation) and the screen
// (metrics, cursors, fonts).
#include "platform/windows/Forms.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>

#include "platform/controls/HintWindow.h"
#include "platform/controls/MenuBar.h"
#include "platform/controls/Menus.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Text.h"
#include "platform/windows/DialogKeys.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Timers.h"

namespace kiv {

namespace {

// Forms running ShowModal, innermost last.
std::vector<TCustomForm*> gModalForms;

// The box around every monitor's bounds (the desktop); the screen's bounds
// without a monitor list.
TRect desktopRect() {
    TRect box{0, 0, Screen ? Screen->GetWidth() : 0, Screen ? Screen->GetHeight() : 0};
    const int count = Screen ? Screen->GetMonitorCount() : 0;
    for (int i = 0; i < count; ++i) {
        const TRect r = Screen->GetMonitors(i)->GetBoundsRect();
        if (i == 0) box = r;
        box.Left = std::min(box.Left, r.Left);
        box.Top = std::min(box.Top, r.Top);
        box.Right = std::max(box.Right, r.Right);
        box.Bottom = std::max(box.Bottom, r.Bottom);
    }
    return box;
}

}  // namespace

TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

// ---- TCustomForm ----

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    FVisible = false;
    FColor = clBtnFace;
    FControlStyle |= csAcceptsControls;
    FWidth = 400;
    FHeight = 300;
    FParentFont = false;
    Screen->FForms.push_back(this);
}

void TCustomForm::DoDestroy() {
    if (FDestroyFired) return;
    FDestroyFired = true;
    if (OnDestroy) OnDestroy(this);
}

TCustomForm::~TCustomForm() {
    // Nothing may raise out of a destructor: an error of OnDestroy, or of a
    // handler the teardown reaches, is held for the loop to report.
    RunHoldingErrors([this] { DoDestroy(); });
    FMenuBar.reset();
    RunHoldingErrors([this] { SetMenu(nullptr); });
    auto& forms = Screen->FForms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    gModalForms.erase(std::remove(gModalForms.begin(), gModalForms.end(), this), gModalForms.end());
    if (Application->GetMainForm() == this) Application->SetMainForm(nullptr);
    FActiveControl = nullptr;
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

void TCustomForm::SetMenu(TMainMenu* Value) {
    if (Value == FMenu) return;
    if (FMenu) FMenu->RemoveFreeNotification(this);
    FMenu = Value;
    if (FMenu) FMenu->FreeNotification(this);
    const bool hadBar = FMenuBar != nullptr;
    FMenuBar.reset();
    if (FMenu) FMenuBar = std::make_unique<TFormMenuBar>(this, FMenu);
    // The frame grows or shrinks by the bar.
    if (FHandle && (hadBar || FMenuBar))
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMenu) SetMenu(nullptr);
}

bool TCustomForm::IsShortCut(Word Key, TShiftState Shift) {
    if (OnShortCut) {
        bool handled = false;
        OnShortCut(Key, Shift, handled);
        if (handled) return true;
    }
    return FMenu && FMenu->IsShortCut(Key, Shift);
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (Value == FFormStyle) return;
    FFormStyle = Value;
    if (FHandle)
        SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
    Params.Style &= ~(WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS);
    Params.Style |= WS_CLIPCHILDREN;
    Params.WndParent = nullptr;
    switch (FBorderStyle) {
        case bsNoneForm:
            Params.Style |= WS_POPUP;
            break;
        case bsSingleForm:
            Params.Style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
            break;
        case bsSizeable:
            Params.Style |= WS_OVERLAPPEDWINDOW;
            break;
        case bsDialog:
            Params.Style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
            Params.ExStyle |= WS_EX_DLGMODALFRAME;
            break;
        case bsToolWindow:
            Params.Style |= WS_CAPTION | WS_SYSMENU;
            Params.ExStyle |= WS_EX_TOOLWINDOW;
            break;
        case bsSizeToolWin:
            Params.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
            Params.ExStyle |= WS_EX_TOOLWINDOW;
            break;
    }
    if (!(FBorderIcons & biSystemMenu)) {
        Params.Style &= ~(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    } else {
        if (!(FBorderIcons & biMinimize)) Params.Style &= ~WS_MINIMIZEBOX;
        if (!(FBorderIcons & biMaximize)) Params.Style &= ~WS_MAXIMIZEBOX;
        if ((FBorderIcons & biHelp) && !(Params.Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)))
            Params.ExStyle |= WS_EX_CONTEXTHELP;
    }
    // A dialog frame has no boxes for the usual icons; one that asks for the
    // minimise icon alone gets that box.
    if (FBorderStyle == bsDialog && FBorderIcons == biMinimize) Params.Style |= WS_MINIMIZEBOX;
    Params.WindowClass.style = CS_DBLCLKS;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (FBorderIcons == Value) return;
    FBorderIcons = Value;
    RecreateWnd();
}

namespace {

// Whether the keyboard focus is in the control's window or one of its children.
bool focusInside(TWinControl* control) {
    if (!control->HandleAllocated()) return false;
    const HWND focus = GetFocus();
    return focus && (focus == control->GetHandle() || IsChild(control->GetHandle(), focus));
}

}  // namespace

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (Control && (Control == this || !ContainsControl(Control))) {
        throw EInvalidOperation("Invalid active control: it is not on this form");
    }
    FActiveControl = Control;
    if (Control && FShowing && GetActiveWindow() == FHandle && Control->CanFocus() && !focusInside(Control)) {
        ::kiv::SetFocus(Control->GetHandle());
    }
}

void TCustomForm::FocusControl(TWinControl* Control) {
    const bool wasActive = Control && Control == FActiveControl;
    FActiveControl = Control;
    if (!FShowing || !Control || !Control->CanFocus()) return;
    if (wasActive && focusInside(Control)) return;
    ::kiv::SetFocus(Control->GetHandle());
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    if (GetComponentState() & csDestroying) return false;
    if (!Control || Control == this) return true;
    if (!ContainsControl(Control)) return false;
    FActiveControl = Control;
    return true;
}

bool TCustomForm::CanFocus() const { return FVisible && FEnabled; }

void TCustomForm::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    if (FActiveControl && FActiveControl->CanFocus()) {
        if (!focusInside(FActiveControl)) ::kiv::SetFocus(FActiveControl->GetHandle());
    } else {
        ::kiv::SetFocus(GetHandle());
    }
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TCustomForm::SetWindowState(TWindowState Value) {
    if (Value == FWindowState) return;
    FWindowState = Value;
    if (FHandle) applyWindowState();
}

void TCustomForm::applyWindowState() {
    const bool maximize = FWindowState == wsMaximized;
    if (maximize == FMaximizedNow) return;
    FMaximizedNow = maximize;
    const LONG style = GetWindowLong(FHandle, GWL_STYLE);
    if (maximize) {
        FNormalBounds = GetBoundsRect();
        SetWindowLong(FHandle, GWL_STYLE, style | static_cast<LONG>(WS_MAXIMIZE));
        const TRect area = GetWorkArea();
        SetBounds(area.Left, area.Top, area.Width(), area.Height());
    } else {
        SetWindowLong(FHandle, GWL_STYLE, style & ~static_cast<LONG>(WS_MAXIMIZE));
        SetBounds(FNormalBounds.Left, FNormalBounds.Top, FNormalBounds.Width(), FNormalBounds.Height());
    }
}

void TCustomForm::CMShowingChanged(TMessage&) {
    if (!FHandle) return;
    if (FShowing) {
        if (FWindowState == wsMaximized) {
            applyWindowState();
        } else if (FPosition == poScreenCenter || FPosition == poMainFormCenter ||
                   FPosition == poOwnerFormCenter || FPosition == poDesktopCenter) {
            TRect area = GetWorkArea();
            TCustomForm* main = Application->GetMainForm();
            if (FPosition == poDesktopCenter && Screen) {
                area = desktopRect();
            } else if (FPosition != poScreenCenter && main && main != this && main->HandleAllocated()) {
                GetWindowRect(main->FHandle, area);
            }
            SetBounds(area.Left + (area.Width() - FWidth) / 2, area.Top + (area.Height() - FHeight) / 2,
                      FWidth, FHeight);
        }
        FFormState |= fsShowing;
        DoShow();
        FFormState &= ~fsShowing;
        ShowWindow(FHandle, SW_SHOW);
    } else {
        DoHide();
        ShowWindow(FHandle, SW_HIDE);
    }
}

void TCustomForm::WMActivate(TMessage& Message) {
    if (LOWORD(Message.WParam) != WA_INACTIVE) {
        FFormState |= fsActivated;
        // A form that names no active control starts at the first control of
        // its tab order, so that typing into a freshly shown dialog reaches
        // its first field; a focus already inside the form stays.
        if (!FActiveControl && !focusInside(this))
            FActiveControl = FindNextControl(nullptr, true, true, false);
        if (FActiveControl && FActiveControl->CanFocus()) {
            ::kiv::SetFocus(FActiveControl->GetHandle());
        } else if (GetFocus() == nullptr || GetAncestor(GetFocus(), GA_ROOT) != FHandle) {
            ::kiv::SetFocus(FHandle);
        }
        if (OnActivate) OnActivate(this);
    } else {
        FFormState &= ~fsActivated;
        if (OnDeactivate) OnDeactivate(this);
    }
    Message.Result = 0;
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    if (FFormState & fsModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    switch (action) {
        case caHide:
            Hide();
            break;
        case caMinimize:
            if (FHandle) ShowWindow(FHandle, SW_MINIMIZE);
            break;
        case caFree:
            Release();
            break;
        case caNone:
            return;
    }
    if (Application->GetMainForm() == this && action != caNone) Application->Terminate();
}

void TCustomForm::closeModal() {
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        if (OnClose) OnClose(this, action);
    }
    if (action == caNone) FModalResult = mrNone;
}

// The other windows wait, and come back, on the system's initiative: their
// handlers' errors on the way (WM_ENABLE) are held for the loop, and every
// window is disabled, or enabled again, all the same.
TTaskWindowList DisableTaskWindows(HWND ActiveWindow) {
    TTaskWindowList disabled;
    for (HWND h : GetChildWindows(nullptr)) {
        if (h != ActiveWindow && IsWindowVisible(h) && IsWindowEnabled(h)) {
            disabled.push_back(h);
            RunHoldingErrors([h] { EnableWindow(h, false); });
        }
    }
    return disabled;
}

void EnableTaskWindows(const TTaskWindowList& List) {
    for (HWND h : List)
        if (IsWindow(h)) RunHoldingErrors([h] { EnableWindow(h, true); });
}

TModalResult TCustomForm::ShowModal() {
    if (FVisible || !FEnabled || (FFormState & fsModal)) {
        throw EInvalidOperation("Cannot make a visible window modal");
    }
    if (HWND capture = GetCapture())
        RunHoldingErrors([capture] { SendMessage(capture, WM_CANCELMODE, 0, 0); });
    ReleaseCapture();
    const HWND previousActive = GetActiveWindow();
    const HWND previousFocus = GetFocus();
    // Every other top-level window waits while the modal form runs.
    HandleNeeded();
    const TTaskWindowList disabled = DisableTaskWindows(FHandle);
    FFormState |= fsModal;
    gModalForms.push_back(this);
    FModalResult = mrNone;
    // Everything is given back even when a handler raises on the way: the
    // errors are held, and reported before ShowModal returns.
    auto restore = [&]() {
        gModalForms.erase(std::remove(gModalForms.begin(), gModalForms.end(), this), gModalForms.end());
        EnableTaskWindows(disabled);
        FFormState &= ~fsModal;
        if (FVisible) RunHoldingErrors([this] { Hide(); });
        if (IsWindow(previousActive)) SetActiveWindow(previousActive);
        // The keys go back to the control that had them, even where its form
        // names another control as its active one (an in-place editor stands
        // for its grid there).
        if (IsWindow(previousFocus) && GetFocus() != previousFocus && GetActiveWindow() == previousActive &&
            GetAncestor(previousFocus, GA_ROOT) == previousActive && IsWindowVisible(previousFocus) &&
            IsWindowEnabled(previousFocus))
            ::kiv::SetFocus(previousFocus);
    };
    try {
        Show();
        do {
            // An error while a message is handled is reported by the loop,
            // and the form stays; one raised while the form is asked to
            // close (OnCloseQuery, OnClose) is reported and keeps it open.
            Application->HandleMessage();
            if (Application->GetTerminated()) {
                FModalResult = mrCancel;
            } else if (FModalResult != mrNone) {
                try {
                    closeModal();
                } catch (const std::exception& e) {
                    FModalResult = mrNone;
                    Application->HandleException(this, e);
                }
            }
        } while (FModalResult == mrNone);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    Application->handleHeldErrors();
    return FModalResult;
}

void TCustomForm::Release() {
    if (FHandle) PostMessage(FHandle, CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&) { delete this; }

void TCustomForm::WMClose(TMessage&) { Close(); }

// Every window control on the form hears of a change of the installed fonts
// (the system tells top-level windows only).
static void tellFontChange(TWinControl* Control) {
    for (int i = 0; i < Control->GetControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(Control->GetControls(i))) {
            child->Perform(WM_FONTCHANGE, 0, 0);
            tellFontChange(child);
        }
}

void TCustomForm::Dispatch(TMessage& Message) {
    if (FMenuBar && FMenuBar->FormMessage(Message)) return;
    switch (Message.Msg) {
        case WM_FONTCHANGE:
            tellFontChange(this);
            break;
        case WM_CLOSE:
            WMClose(Message);
            break;
        case WM_ACTIVATE:
            WMActivate(Message);
            break;
        case CM_SHOWINGCHANGED:
            CMShowingChanged(Message);
            break;
        case CM_RELEASE:
            CMRelease(Message);
            break;
        default:
            TWinControl::Dispatch(Message);
            break;
    }
}

// ---- TApplication ----

THintWindowClass HintWindowClass;

namespace {

constexpr std::uintptr_t kHintTimerId = 0x4854;  // one timer: first the pause, then the hide pause
constexpr int kCursorHeight = 20;                // the hint's distance below the pointer

// The control that gives the hint at the pointer: the control there or the
// nearest parent with a hint to show.
TControl* hintSource(TControl* control) {
    for (TControl* c = control; c; c = c->GetParent())
        if (c->GetShowHint() && !c->GetHint().empty()) return c;
    return nullptr;
}

}  // namespace

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
    if (FHandle) DestroyWindow(FHandle);
}

HWND TApplication::GetHandle() {
    if (!IsWindow(FHandle)) {
        WNDCLASS wc;
        if (!GetClassInfo(u"TApplication", wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = windowProc;
            wc.lpszClassName = u"TApplication";
            RegisterClass(wc);
        }
        FHandle = CreateWindowEx(0, u"TApplication", FTitle, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    return FHandle;
}

LRESULT TApplication::windowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Application && Application->FHandle == Wnd && Msg == WM_TIMER && WParam == kHintTimerId) {
        Application->hintTimerExpired();
        return 0;
    }
    if (Application && Application->FHandle == Wnd && !Application->FWindowHooks.empty()) {
        TMessage message{Msg, WParam, LParam, 0};
        // A copy: a hook may unhook itself or another.
        const auto hooks = Application->FWindowHooks;
        for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
            if (it->second && it->second(message)) return message.Result;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

int TApplication::HookMainWindow(TWindowHook Hook) {
    const int key = FNextHookKey++;
    FWindowHooks.emplace_back(key, std::move(Hook));
    return key;
}

void TApplication::UnhookMainWindow(int Key) {
    std::erase_if(FWindowHooks, [Key](const auto& hook) { return hook.first == Key; });
}

bool TApplication::HelpContext(int Context) {
    FHelpLog.push_back(Context);
    return true;
}

WideString TApplication::GetExeName() const {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return WideString();
    return Utf8ToUtf16(std::string_view(buf, static_cast<size_t>(n)));
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FMainForm) FMainForm = nullptr;
    if (AComponent == FHintWindow) {
        FHintWindow = nullptr;
        FHintShowing = false;
    }
    if (AComponent == FHintControl) {
        // The control went while its hint waited or showed.
        FHintControl = nullptr;
        CancelHint();
    }
}

// ---- Control hints ----

void TApplication::SetShowHint(bool Value) {
    if (FShowHint == Value) return;
    FShowHint = Value;
    CancelHint();
    if (Value) {
        FHintWindow = HintWindowClass ? HintWindowClass(this) : new THintWindow(this);
    } else {
        delete FHintWindow;  // its notification clears the field
        FHintWindow = nullptr;
    }
}

void TApplication::startHintTimer(int ms) {
    SetTimer(GetHandle(), kHintTimerId, static_cast<UINT>(std::max(ms, 1)), nullptr);
}

void TApplication::CancelHint() {
    if (FHandle) KillTimer(FHandle, kHintTimerId);
    if (FHintControl) FHintControl->RemoveFreeNotification(this);
    FHintControl = nullptr;
    if (FHintShowing && FHintWindow) FHintWindow->ReleaseHandle();
    FHintShowing = false;
}

void TApplication::hintMouseMessage() {
    if (!FShowHint) return;
    TControl* source = hintSource(GetMouseControl());
    if (source == FHintControl) return;
    CancelHint();
    if (!source) return;
    if (!FHintWindow) FHintWindow = HintWindowClass ? HintWindowClass(this) : new THintWindow(this);
    FHintControl = source;
    FHintControl->FreeNotification(this);
    startHintTimer(FHintPause);
}

void TApplication::hintTimerExpired() {
    KillTimer(GetHandle(), kHintTimerId);
    if (!FHintControl || !FHintWindow) return;
    if (FHintShowing) {
        // The hide pause ran out; the control stays known, so its hint does
        // not come back until the pointer has been elsewhere.
        FHintShowing = false;
        FHintWindow->ReleaseHandle();
        return;
    }
    TPoint cursor;
    GetCursorPos(cursor);
    const WideString hint = FHintControl->GetHint();
    TRect r = FHintWindow->CalcHintRect(Screen ? Screen->GetWidth() : 1920, hint);
    r = Bounds(cursor.X, cursor.Y + kCursorHeight, r.Width(), r.Height());
    FHintShowing = true;
    FHintWindow->ActivateHint(r, hint);
    if (FHintShowing) startHintTimer(FHintHidePause);
}

bool TApplication::isDialogKey(const MSG& Msg) { return HandleDialogKey(Msg); }

bool TApplication::handleHeldErrors() {
    bool reported = false;
    while (const std::exception_ptr held = TakeHandlerError()) {
        reported = true;
        try {
            std::rethrow_exception(held);
        } catch (const std::exception& e) {
            HandleException(this, e);
        }
    }
    return reported;
}

bool TApplication::processMessage(MSG& Msg) {
    const bool got = PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE);
    // What raised while PeekMessage looked (a press activating another
    // window, whose focus left an editor that cannot commit; the display's
    // events) is reported before the message it came with is handled, as
    // the box would have come up while the press was turned into messages.
    const bool reported = handleHeldErrors();
    if (!got) return reported;
    // The box's own loop took the mouse meanwhile, the release of this very
    // press among it: a press handled now would hold the mouse for a release
    // that never comes.  The mouse message that came with the error goes.
    const bool mouse =
        (Msg.message >= WM_MOUSEFIRST && Msg.message <= WM_MOUSELAST) ||
        (Msg.message >= WM_NCMOUSEMOVE && Msg.message <= WM_NCMOUSEMOVE + (WM_MBUTTONDBLCLK - WM_MOUSEMOVE));
    if (reported && mouse) return true;
    if (Msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    // An error raised while one message is handled ends that message only:
    // it is reported and the loop (the application's, a modal form's or
    // ProcessMessages) goes on with the next.
    try {
        dispatchOne(Msg);
    } catch (const std::exception& e) {
        HandleException(this, e);
    }
    return true;
}

void TApplication::dispatchOne(MSG& Msg) {
    bool handled = false;
    // A key, a press or the wheel ends a control hint.
    if ((Msg.message >= WM_KEYDOWN && Msg.message <= WM_SYSKEYUP) ||
        (Msg.message >= WM_LBUTTONDOWN && Msg.message <= WM_MOUSEWHEEL && Msg.message != WM_MOUSEMOVE) ||
        Msg.message == WM_NCLBUTTONDOWN)
        CancelHint();
    if (OnMessage) OnMessage(Msg, handled);
    if (!handled && !TFormMenuBar::PreTranslate(Msg) && !isDialogKey(Msg) && !TFormMenuBar::AltChar(Msg)) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
    if (Msg.message == WM_MOUSEMOVE || Msg.message == WM_NCMOUSEMOVE) {
        UpdateMouseControl();
        hintMouseMessage();
    }
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (processMessage(msg)) {
    }
}

void TApplication::idle() {
    bool done = true;
    try {
        if (OnIdle) OnIdle(this, done);
    } catch (const std::exception& e) {
        HandleException(this, e);
    }
    // A modal loop whose result was just set must see it before anyone waits.
    for (TCustomForm* f : gModalForms) {
        if (f->GetModalResult() != mrNone) return;
    }
    if (done && !FTerminated) WaitMessage();
}

void TApplication::HandleMessage() {
    MSG msg;
    if (!processMessage(msg)) idle();
}

void TApplication::Run() {
    if (FMainForm) FMainForm->Show();
    while (!FTerminated) HandleMessage();
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::SetBiDiMode(TBiDiMode Value) {
    if (FBiDiMode == Value) return;
    FBiDiMode = Value;
    // Forms (and any other control without a parent) follow the application.
    for (int i = 0; i < Screen->GetFormCount(); ++i)
        Screen->GetForms(i)->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

void TApplication::ResetForTests() {
    // The hint window goes with the window system; the hint settings start over.
    FHintControl = nullptr;
    FHintShowing = false;
    delete FHintWindow;
    FHintWindow = nullptr;
    HintWindowClass = nullptr;
    FShowHint = true;
    FHintPause = 500;
    FHintHidePause = 2500;
    FTerminated = false;
    FMainForm = nullptr;
    OnMessage = nullptr;
    OnIdle = nullptr;
    OnException = nullptr;
    FBiDiMode = bdLeftToRight;
    FWindowHooks.clear();
    FHelpLog.clear();
    // The window system was reset: the old handle may name a new window now.
    FHandle = nullptr;
    MSG msg;
    while (PeekMessage(msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

void TApplication::HandleException(TObject* Sender, const std::exception& E) {
    if (dynamic_cast<const EAbort*>(&E)) return;  // a silent abort is not reported
    if (OnException) {
        OnException(Sender, E);
        return;
    }
    const auto* k = dynamic_cast<const Exception*>(&E);
    MessageBox(k ? k->Message() : Utf8ToUtf16(E.what()), FTitle, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const WideString& Text, const WideString& Caption, UINT Flags) {
    HWND owner = FMainForm && FMainForm->HandleAllocated() ? FMainForm->GetHandle() : nullptr;
    return ::kiv::MessageBox(owner, Text, Caption, Flags);
}

// ---- TScreen ----

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}
TScreen::~TScreen() = default;

TRect TScreen::GetWorkAreaRect() const { return GetWorkArea(); }

namespace {

// Cursors of the framework that the system has no shape for: distinct
// handles with an empty picture of the system size.
HCURSOR blankCursor() {
    static const std::vector<Byte> andMask(32 * 4, 0xFF), xorMask(32 * 4, 0x00);
    return CreateCursor(nullptr, 15, 15, 32, 32, andMask.data(), xorMask.data());
}

}  // namespace

HCURSOR TScreen::GetCursors(TCursor Index) const {
    auto it = FCursors.find(Index);
    if (it != FCursors.end()) return it->second;
    if (FBuiltIn.empty()) {
        auto& b = const_cast<std::map<TCursor, HCURSOR>&>(FBuiltIn);
        b[crDefault] = LoadCursor(nullptr, IDC_ARROW);
        b[crArrow] = LoadCursor(nullptr, IDC_ARROW);
        b[crCross] = LoadCursor(nullptr, IDC_CROSS);
        b[crIBeam] = LoadCursor(nullptr, IDC_IBEAM);
        b[crSizeNESW] = LoadCursor(nullptr, IDC_SIZENESW);
        b[crSizeNS] = LoadCursor(nullptr, IDC_SIZENS);
        b[crSizeNWSE] = LoadCursor(nullptr, IDC_SIZENWSE);
        b[crSizeWE] = LoadCursor(nullptr, IDC_SIZEWE);
        b[crUpArrow] = LoadCursor(nullptr, IDC_UPARROW);
        b[crHourGlass] = LoadCursor(nullptr, IDC_WAIT);
        b[crNo] = LoadCursor(nullptr, IDC_NO);
        b[crAppStart] = LoadCursor(nullptr, IDC_APPSTARTING);
        b[crHelp] = LoadCursor(nullptr, IDC_HELP);
        b[crHandPoint] = LoadCursor(nullptr, IDC_HAND);
        b[crSizeAll] = LoadCursor(nullptr, IDC_SIZEALL);
        for (TCursor c : {crDrag, crNoDrop, crHSplit, crVSplit, crMultiDrag, crSQLWait}) b[c] = blankCursor();
    }
    if (Index == crNone) return nullptr;
    auto b = FBuiltIn.find(Index);
    return b != FBuiltIn.end() ? b->second : FBuiltIn.at(crDefault);
}

void TScreen::SetCursors(TCursor Index, HCURSOR Handle) {
    if (!Handle) {
        FCursors.erase(Index);
    } else {
        FCursors[Index] = Handle;
    }
}

void TScreen::SetCursor(TCursor Value) {
    FCursor = Value;
    if (Value != crDefault) {
        ::kiv::SetCursor(GetCursors(Value));
        return;
    }
    // Back to the default: the window under the pointer chooses again.
    TPoint p;
    GetCursorPos(p);
    if (HWND h = WindowFromPoint(p)) {
        const LRESULT hit = SendMessage(h, WM_NCHITTEST, 0, PointToLParam(p));
        SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h),
                    MAKELPARAM(static_cast<int>(hit), WM_MOUSEMOVE));
    }
}

TStrings* TScreen::GetFonts() {
    if (!FFonts) {
        FFonts = std::make_unique<TStringList>();
        FFonts->SetSorted(true);  // one entry per family, sorted
        EnsureFontsLoaded();      // the font configuration the text calls use is the current one now
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* family = nullptr;
                for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
                     ++n) {
                    FFonts->Add(Utf8ToUtf16(reinterpret_cast<const char*>(family)));
                }
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    return FFonts.get();
}

// ---- Monitors ----

TRect TMonitor::GetBoundsRect() const {
    MONITORINFO info;
    return ::kiv::GetMonitorInfo(FHandle, info) ? info.rcMonitor : TRect{};
}

TRect TMonitor::GetWorkareaRect() const {
    MONITORINFO info;
    return ::kiv::GetMonitorInfo(FHandle, info) ? info.rcWork : TRect{};
}

bool TMonitor::GetPrimary() const {
    MONITORINFO info;
    return ::kiv::GetMonitorInfo(FHandle, info) && (info.dwFlags & MONITORINFOF_PRIMARY);
}

const std::vector<std::unique_ptr<TMonitor>>& TScreen::monitors() const {
    const std::vector<HMONITOR> now = WindowSystem::Monitors();
    bool same = now.size() == FMonitors.size();
    for (size_t i = 0; same && i < now.size(); ++i) same = FMonitors[i]->GetHandle() == now[i];
    if (!same) {
        FMonitors.clear();
        for (size_t i = 0; i < now.size(); ++i)
            FMonitors.push_back(std::make_unique<TMonitor>(now[i], static_cast<int>(i)));
    }
    return FMonitors;
}

TMonitor* TScreen::monitorOf(HMONITOR Handle) const {
    for (const auto& m : monitors()) {
        if (m->GetHandle() == Handle) return m.get();
    }
    return nullptr;
}

int TScreen::GetMonitorCount() const { return static_cast<int>(monitors().size()); }

TMonitor* TScreen::GetMonitors(int Index) const {
    const auto& list = monitors();
    if (Index < 0 || Index >= static_cast<int>(list.size())) {
        throw EListError(u"List index out of bounds (" + Utf8ToUtf16(std::to_string(Index)) + u")");
    }
    return list[static_cast<size_t>(Index)].get();
}

namespace {

DWORD monitorFlags(TMonitorDefaultTo Default) {
    switch (Default) {
        case mdNull:
            return MONITOR_DEFAULTTONULL;
        case mdPrimary:
            return MONITOR_DEFAULTTOPRIMARY;
        default:
            return MONITOR_DEFAULTTONEAREST;
    }
}

}  // namespace

TMonitor* TScreen::MonitorFromWindow(HWND Handle, TMonitorDefaultTo Default) const {
    return monitorOf(::kiv::MonitorFromWindow(Handle, monitorFlags(Default)));
}

TMonitor* TScreen::MonitorFromPoint(TPoint Point, TMonitorDefaultTo Default) const {
    return monitorOf(::kiv::MonitorFromPoint(Point, monitorFlags(Default)));
}

TMonitor* TScreen::MonitorFromRect(const TRect& Rect, TMonitorDefaultTo Default) const {
    return monitorOf(::kiv::MonitorFromRect(Rect, monitorFlags(Default)));
}

TCustomForm* TScreen::GetActiveForm() const {
    HWND active = GetActiveWindow();
    for (TCustomForm* f : FForms) {
        if (f->HandleAllocated() && f->GetHandle() == active) return f;
    }
    return nullptr;
}

TWinControl* TScreen::GetActiveControl() const {
    if (TCustomForm* form = GetActiveForm(); form && form->GetActiveControl())
        return form->GetActiveControl();
    return TWinControl::FindControl(GetFocus());
}

int TScreen::GetFormCount() const { return static_cast<int>(FForms.size()); }

TCustomForm* TScreen::GetForms(int Index) const {
    if (Index < 0 || Index >= GetFormCount()) {
        throw EListError(u"List index out of bounds (" + Utf8ToUtf16(std::to_string(Index)) + u")");
    }
    return FForms[static_cast<size_t>(Index)];
}

}  // namespace kiv
