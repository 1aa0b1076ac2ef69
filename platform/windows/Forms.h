// Forms, the application and the screen.
//
// TCustomForm is a top-level window control with a caption, a border style,
// an active control (which its controls' WM_SETFOCUS reports set), and
// ShowModal, which runs a nested message loop until ModalResult is set.
// Application pumps messages (ProcessMessages, HandleMessage, Run), owns the
// main form, reports exceptions and holds the reading order; Screen answers
// the screen's size, work area, monitors, cursors and fonts.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/windows/Controls.h"
#include "platform/windows/Monitors.h"

namespace kiv {

// ---- Modal results ----
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

enum TFormBorderStyle { bsNoneForm, bsSingleForm, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// poDesktopCenter centres on the desktop, the box around every monitor.
enum TPosition {
    poDesigned,
    poDefault,
    poScreenCenter,
    poMainFormCenter,
    poOwnerFormCenter,
    poDesktopCenter
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
// fsStayOnTop keeps the form above every other top-level window (WS_EX_TOPMOST).
enum TFormStyle { fsNormal, fsStayOnTop };
// The buttons of a form's caption, as a set of flags.  The help button shows
// only beside the system menu and where the caption has no minimize or
// maximize box (always on a dialog frame).
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = std::function<void(Word Key, TShiftState Shift, bool& Handled)>;
class TMainMenu;
class TFormMenuBar;

enum TFormStateFlag : unsigned {
    fsCreating = 1,
    fsVisible = 2,
    fsShowing = 4,
    fsModal = 8,
    fsActivated = 16
};
using TFormState = unsigned;

// ---- TCustomForm ----

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TPosition GetPosition() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    TBorderIcons GetBorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    bool GetKeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    // The form's menu (not owned; let go when freed), shown as a bar in the
    // frame above the client area, which shrinks by the bar's height.
    TMainMenu* GetMenu() const { return FMenu; }
    void SetMenu(TMainMenu* Value);
    // The bar showing the menu, nullptr without one.
    TFormMenuBar* GetMenuBar() const { return FMenuBar.get(); }
    // A key pressed anywhere on the form as a shortcut: OnShortCut first,
    // then the items of the menu bar.  True when it was taken (and the
    // control with the focus does not see it).
    virtual bool IsShortCut(Word Key, TShiftState Shift);
    // wsMaximized fills the work area (now when the form has a window, else
    // when it shows) and marks the window maximised; wsNormal puts back the
    // bounds the form had before.  A minimised form keeps its bounds (there
    // is no task bar to shrink it into).
    TWindowState GetWindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value);
    TFormStyle GetFormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);

    // The control that has (or gets, when the form is shown) the focus.
    TWinControl* GetActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);
    // Gives a control on this form the focus, now when the form is shown,
    // else when it shows.  Focusing the active control while the keyboard
    // focus is in its window or one of its children leaves the focus there.
    void FocusControl(TWinControl* Control);
    // A window control's WM_SETFOCUS reports here (in its window procedure):
    // the control named becomes the active one.  An in-place editor names its
    // grid, so the grid stays active while the editor holds the keyboard
    // focus.  False (and the WM_SETFOCUS is dropped) while the form is being
    // destroyed or for a control that is not on this form.
    virtual bool SetFocusedControl(TWinControl* Control);
    bool CanFocus() const override;
    void SetFocus() override;

    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    // Shows the form modally: every other top-level window is disabled and a
    // nested loop runs until ModalResult becomes nonzero (closing the form
    // gives mrCancel; ending the application too).  Answers ModalResult.
    // EInvalidOperation "Cannot make a visible window modal" for a shown form.
    virtual TModalResult ShowModal();
    // Asks OnCloseQuery, then OnClose; hides the form (caHide), or for a modal
    // form sets ModalResult to mrCancel when none is set.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages already queued are handled.  Only for
    // forms made with new and held by no std::unique_ptr but their owner's.
    void Release();
    TFormState GetFormState() const { return FFormState; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnDestroy;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TShortCutEvent OnShortCut;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    bool ShowsWithoutParent() const override { return true; }
    virtual void DoShow();
    virtual void DoHide();
    // Fires OnDestroy once.  A derived form whose OnDestroy handler needs the
    // derived part calls it first thing in its own destructor; otherwise the
    // base destructor fires it.
    void DoDestroy();
    void WMClose(TMessage& Message);
    void WMActivate(TMessage& Message);
    void CMShowingChanged(TMessage& Message);
    void CMRelease(TMessage& Message);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TWinControl;
    friend class TControl;
    void closeModal();
    // Fills the work area, or back to the normal bounds, as the state says.
    void applyWindowState();
    TFormBorderStyle FBorderStyle = bsSizeable;
    TWindowState FWindowState = wsNormal;
    bool FMaximizedNow = false;  // the bounds fill the work area
    TRect FNormalBounds{};
    TPosition FPosition = poDesigned;
    TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    TWinControl* FActiveControl = nullptr;  // not owned
    TModalResult FModalResult = mrNone;
    TFormState FFormState = 0;
    bool FKeyPreview = false;
    bool FDestroyFired = false;
    TMainMenu* FMenu = nullptr;  // not owned
    std::unique_ptr<TFormMenuBar> FMenuBar;
    TFormStyle FFormStyle = fsNormal;
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* AOwner);
};

// ---- TApplication ----

using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

// The top-level windows a modal form or box keeps waiting: DisableTaskWindows
// disables every visible, enabled one but ActiveWindow and lists them;
// EnableTaskWindows enables the listed ones that still exist.  Errors their
// handlers raise on the way are held for the loop (HoldHandlerError).
using TTaskWindowList = std::vector<HWND>;
TTaskWindowList DisableTaskWindows(HWND ActiveWindow);
void EnableTaskWindows(const TTaskWindowList& List);

using TWindowHook = std::function<bool(TMessage& Message)>;

class THintWindow;
// Makes the application's hint window, owned by Owner; empty: a THintWindow.
using THintWindowClass = std::function<THintWindow*(TComponent* Owner)>;
// The class of hint window the application makes when ShowHint turns on.
extern THintWindowClass HintWindowClass;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // Handles every message waiting (paints and due timers included) and returns.
    // In every loop an error raised while a message is handled (or in OnIdle),
    // or held by the window system while it looked for one (Window.h,
    // HoldHandlerError), goes to HandleException and the loop goes on.
    void ProcessMessages();
    // Handles one message, or waits for one when none is there (after OnIdle).
    void HandleMessage();
    // The main loop: HandleMessage until Terminate.
    void Run();
    // Ends the main loop (posts WM_QUIT).
    void Terminate();
    bool GetTerminated() const { return FTerminated; }
    // Back to a fresh state between tests: not terminated, no main form.
    void ResetForTests();

    TCustomForm* GetMainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* Form) { FMainForm = Form; }
    // Makes a form owned by the application; the first one becomes the main form.
    template <class TFormClass>
    TFormClass* CreateForm() {
        auto* f = new TFormClass(this);
        if (!FMainForm) FMainForm = f;
        return f;
    }
    // The application's hidden window.
    HWND GetHandle();
    const WideString& GetTitle() const { return FTitle; }
    void SetTitle(const WideString& Value) { FTitle = Value; }
    // Full path of the program (UTF-16).
    WideString GetExeName() const;
    int GetHintPause() const { return FHintPause; }
    void SetHintPause(int Value) { FHintPause = Value; }
    // How long a hint stays before it hides itself, in milliseconds.
    int GetHintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int Value) { FHintHidePause = Value; }
    // Control hints: the pointer resting HintPause ms on a control with a
    // hint (and ShowHint) shows it below the pointer in the hint window,
    // which hides it again after HintHidePause ms, or at a press or key.
    // Turning ShowHint on makes the hint window (of HintWindowClass, owned
    // by the application); turning it off frees it.
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    THintWindow* GetHintWindow() const { return FHintWindow; }
    // The control whose hint is waiting or showing (nullptr: none).
    TControl* GetHintControl() const { return FHintControl; }
    // Hides a hint that shows and forgets the control.
    void CancelHint();
    // The reading order every control follows unless it sets its own.
    TBiDiMode GetBiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }
    bool UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
    // Reports an exception: OnException when set, else a message box with its message.
    void HandleException(TObject* Sender, const std::exception& E);
    // A message box owned by the main form (Dialogs.h service).
    int MessageBox(const WideString& Text, const WideString& Caption, UINT Flags);

    // Hooks on the application's window: each message reaching it is offered
    // to the hooks, newest first, before the default handling; a hook that
    // answers true has handled it.  HookMainWindow returns the key that
    // UnhookMainWindow takes.
    int HookMainWindow(TWindowHook Hook);
    void UnhookMainWindow(int Key);
    // Help is not shown here: the contexts asked for are logged, in order.
    bool HelpContext(int Context);
    const std::vector<int>& GetHelpLog() const { return FHelpLog; }

    TMessageEvent OnMessage;
    TIdleEvent OnIdle;
    TExceptionEvent OnException;

    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // Takes one message off the queue and handles it (dispatchOne); false
    // when there was none and no held error was reported.
    bool processMessage(MSG& Msg);
    // Reports the errors the window system held for the loop (Window.h,
    // HoldHandlerError) through HandleException; true when there was one.
    bool handleHeldErrors();
    friend class TCustomForm;  // a modal loop reports them as it ends
    void dispatchOne(MSG& Msg);
    // ---- Control hints ----
    void hintMouseMessage();
    void hintTimerExpired();
    void startHintTimer(int ms);
    THintWindow* FHintWindow = nullptr;  // owned as a component
    TControl* FHintControl = nullptr;
    bool FHintShowing = false;
    bool isDialogKey(const MSG& Msg);
    void idle();
    static LRESULT windowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    TCustomForm* FMainForm = nullptr;  // not owned (owned by this component when made by CreateForm)
    HWND FHandle = nullptr;
    std::vector<std::pair<int, TWindowHook>> FWindowHooks;
    int FNextHookKey = 1;
    std::vector<int> FHelpLog;
    WideString FTitle;
    int FHintPause = 500;
    int FHintHidePause = 2500;
    bool FShowHint = true;
    bool FTerminated = false;
    TBiDiMode FBiDiMode = bdLeftToRight;
};

// ---- TScreen ----

enum TMonitorDefaultTo { mdNearest, mdNull, mdPrimary };

// One monitor as the screen lists it; its rectangles are read from the
// window system each time.
class TMonitor {
public:
    TMonitor(HMONITOR Handle, int MonitorNum) : FHandle(Handle), FMonitorNum(MonitorNum) {}
    HMONITOR GetHandle() const { return FHandle; }
    int GetMonitorNum() const { return FMonitorNum; }
    TRect GetBoundsRect() const;
    TRect GetWorkareaRect() const;
    int GetLeft() const { return GetBoundsRect().Left; }
    int GetTop() const { return GetBoundsRect().Top; }
    int GetWidth() const { return GetBoundsRect().Width(); }
    int GetHeight() const { return GetBoundsRect().Height(); }
    bool GetPrimary() const;

private:
    HMONITOR FHandle;
    int FMonitorNum;
};

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    // The screen's size: the display's with a presenter, else the fixed one.
    int GetWidth() const { return GetScreenRect().Width(); }
    int GetHeight() const { return GetScreenRect().Height(); }
    TRect GetWorkAreaRect() const;
    int GetWorkAreaWidth() const { return GetWorkAreaRect().Width(); }
    int GetWorkAreaHeight() const { return GetWorkAreaRect().Height(); }
    // The monitors, the primary first (one unless a test adds more).  The
    // list follows the window system; a TMonitor lives while its monitor does.
    int GetMonitorCount() const;
    TMonitor* GetMonitors(int Index) const;
    TMonitor* GetPrimaryMonitor() const { return GetMonitors(0); }
    TMonitor* MonitorFromWindow(HWND Handle, TMonitorDefaultTo Default = mdNearest) const;
    TMonitor* MonitorFromPoint(TPoint Point, TMonitorDefaultTo Default = mdNearest) const;
    TMonitor* MonitorFromRect(const TRect& Rect, TMonitorDefaultTo Default = mdNearest) const;
    int GetPixelsPerInch() const { return 96; }

    // The screen cursor: anything but crDefault overrides every control's cursor.
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    // Cursor handles by id: the crXXX ids are built in, other ids are the
    // program's own.  Setting nullptr for a built-in id restores the built-in
    // cursor; an unknown id answers the default cursor.
    HCURSOR GetCursors(TCursor Index) const;
    void SetCursors(TCursor Index, HCURSOR Handle);

    // Face names installed (the font configuration's families, sorted).
    TStrings* GetFonts();

    TCustomForm* GetActiveForm() const;
    // The active form's active control (the grid while its in-place editor
    // has the keyboard focus); else the control with the focus.
    TWinControl* GetActiveControl() const;
    int GetFormCount() const;
    TCustomForm* GetForms(int Index) const;

private:
    friend class TCustomForm;
    TCursor FCursor = crDefault;
    std::map<TCursor, HCURSOR> FCursors;
    std::map<TCursor, HCURSOR> FBuiltIn;
    std::unique_ptr<TStringList> FFonts;
    std::vector<TCustomForm*> FForms;  // not owned
    const std::vector<std::unique_ptr<TMonitor>>& monitors() const;
    TMonitor* monitorOf(HMONITOR Handle) const;
    mutable std::vector<std::unique_ptr<TMonitor>> FMonitors;
};

// The process's application and screen, made at start-up and kept to the end.
extern TApplication* Application;
extern TScreen* Screen;

}  // namespace kiv
