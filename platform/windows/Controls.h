// The control framework: TControl (a rectangle on a parent with font, colour,
// cursor, hint and mouse events), TWinControl (a control with a window: handle
// made on demand from CreateParams, window procedure, focus, keys, children),
// TCustomControl (a window control that paints on its Canvas in Paint) and
// TGraphicControl (a windowless control painted by its parent).
//
// Messages reach a control through WindowProc (replaceable: subclassing at the
// object level), which by default calls the virtual WndProc; WndProc handles
// the mouse and keyboard bookkeeping and calls Dispatch, which hands each
// message to the handler for its number (the message table).  A subclass
// overrides Dispatch, handles its numbers and passes the rest to its base
// class's Dispatch; calling the base Dispatch from a handler is the
// "inherited" handler.  What no handler takes goes to DefaultHandler, which
// for window controls is the window's default procedure.
//
// Ownership: a control belongs to its Owner (TComponent rules).  A parent does
// not own its children: when a parent goes first its children lose their
// windows and their parent.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kiv {

class TWinControl;
class TCustomForm;
class TPopupMenu;

// ---- Control style and state ----
enum TControlStyleFlag : unsigned {
    csAcceptsControls = 1u << 0,
    csCaptureMouse = 1u << 1,
    csDesignInteractive = 1u << 2,
    csClickEvents = 1u << 3,
    csFramed = 1u << 4,
    csSetCaption = 1u << 5,
    csOpaque = 1u << 6,
    csDoubleClicks = 1u << 7,
    csFixedWidth = 1u << 8,
    csFixedHeight = 1u << 9,
    csNoDesignVisible = 1u << 10,
    csReplicatable = 1u << 11,
    csNoStdEvents = 1u << 12,
    csDisplayDragImage = 1u << 13,
    csReflector = 1u << 14,
    csActionClient = 1u << 15,
    csMenuEvents = 1u << 16,
};
using TControlStyle = unsigned;

enum TControlStateFlag : unsigned {
    csLButtonDown = 1u << 0,
    csClicked = 1u << 1,
    csPalette = 1u << 2,
    csReadingState = 1u << 3,
    csAlignmentNeeded = 1u << 4,
    csFocusing = 1u << 5,
    csCreating = 1u << 6,
    csPaintCopy = 1u << 7,
    csCustomPaint = 1u << 8,
    csDestroyingHandle = 1u << 9,
    csDocking = 1u << 10,
};
using TControlState = unsigned;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAnchorKind : unsigned { akLeft = 1u << 0, akTop = 1u << 1, akRight = 1u << 2, akBottom = 1u << 3 };
// A set of TAnchorKind.
using TAnchors = unsigned;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBorderStyle { bsNone, bsSingle };
// Reading order and alignment: right-to-left reading, alignment and a
// scroll bar on the left (bdRightToLeft); reading and scroll bar only
// (bdRightToLeftNoAlign); reading only (bdRightToLeftReadingOnly).
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent =
    std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, WideChar& Key)>;
using TWndMethod = std::function<void(TMessage& Message)>;

// What CreateParams fills in and CreateWnd makes a window from.
struct TCreateParams {
    WideString Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    void* Param = nullptr;
    WNDCLASS WindowClass;
    WideString WinClassName;
};

// ---- TControl ----

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // ---- Messages ----
    // The object-level window procedure; replace it to subclass, keep the old
    // one to chain.  Starts as a call of WndProc.
    TWndMethod WindowProc;
    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
    virtual void WndProc(TMessage& Message);
    // The message table: a handler per message number; unknown numbers go to DefaultHandler.
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    // ---- Parent and geometry ----
    TWinControl* GetParent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    int GetLeft() const { return FLeft; }
    int GetTop() const { return FTop; }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    TRect GetBoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    virtual TRect GetClientRect() const;
    int GetClientWidth() const { return GetClientRect().Width(); }
    int GetClientHeight() const { return GetClientRect().Height(); }
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);
    // Client coordinates of this control <-> screen coordinates.
    TPoint ClientToScreen(TPoint P) const;
    TPoint ScreenToClient(TPoint P) const;
    // Where this control's client area starts on screen.
    virtual TPoint ClientOrigin() const;
    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign Value);
    // Which sides keep their distance to the parent's matching side when the
    // parent is resized (default akLeft | akTop: the control stays put).
    TAnchors GetAnchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);

    // ---- State ----
    bool GetVisible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool GetEnabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);
    // Visible, and every parent visible (for a window control: its window is shown).
    virtual bool IsShowing() const;
    TControlStyle GetControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
    TControlState GetControlState() const { return FControlState; }
    void SetControlState(TControlState Value) { FControlState = Value; }
    bool GetMouseCapture() const;
    void SetMouseCapture(bool Value);

    // ---- Appearance ----
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(const TFont* Value) { FFont->Assign(*Value); }
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    // With ParentBiDiMode (the default) the mode is the parent's, or the
    // application's for a control without a parent; setting a mode ends that.
    TBiDiMode GetBiDiMode() const;
    void SetBiDiMode(TBiDiMode Value);
    bool GetParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool Value);
    bool UseRightToLeftAlignment() const { return GetBiDiMode() == bdRightToLeft; }
    bool UseRightToLeftReading() const { return GetBiDiMode() != bdLeftToRight; }
    bool UseRightToLeftScrollBar() const {
        return GetBiDiMode() == bdRightToLeft || GetBiDiMode() == bdRightToLeftNoAlign;
    }
    const WideString& GetHint() const { return FHint; }
    void SetHint(const WideString& Value) { FHint = Value; }
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    // Caption / Text (WM_SETTEXT for window controls).
    WideString GetText() const;
    void SetText(const WideString& Value);
    WideString GetCaption() const { return GetText(); }
    void SetCaption(const WideString& Value) { SetText(Value); }

    // ---- Painting ----
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront();
    void SendToBack();

    // ---- Events ----
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

    virtual void Click();
    virtual void DblClick();

    // ---- Pop-up menu ----
    // Opened at a right-button release over the control or at Shift+F10 (at
    // the control's top-left corner); not owned, forgotten when it is freed.
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);

protected:
    // Opens the pop-up menu at a screen point; false without one.
    virtual bool DoContextPopup(TPoint ScreenPoint);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
    virtual void Resize();
    // The control changed visibility, enabled state, font, colour or text.
    virtual void Changed() {}
    // Sets the fields and tells the window; window controls move their window.
    virtual void UpdateBoundsRect(const TRect& R);

    void WMMouseButton(TMessage& Message);
    void WMMouseMove(TWMMouse& Message);
    void WMMouseWheel(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMColorChanged(TMessage& Message);
    void CMParentFontChanged(TMessage& Message);
    void CMParentColorChanged(TMessage& Message);

    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    TAlign FAlign = alNone;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    TColor FColor = clWindow;
    bool FParentColor = false;
    TCursor FCursor = crDefault;
    WideString FHint;
    bool FShowHint = false;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    WideString FText;
    TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    TControlState FControlState = 0;
    TAnchors FAnchors = akLeft | akTop;

private:
    friend class TWinControl;
    TPopupMenu* FPopupMenu = nullptr;
    // The bounds and the parent's client size when the control was last
    // placed by hand: anchored sides keep their distances from these.
    void updateAnchorRules();
    TRect FAnchorBounds;
    TSize FAnchorParentSize{-1, -1};
    bool FAnchorMove = false;   // the parent is placing the control by its anchors
    bool FAlignPlaced = false;  // placed by its parent's alignment since its Align was set
    void fontChanged(TObject*);
    bool FTakingParentFont = false;
};

// ---- TWinControl ----

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    HWND GetHandle();  // makes the window when there is none yet
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded();
    // Destroys the window and makes a new one from CreateParams (when the
    // control is showing or had a window).
    void RecreateWnd();
    // The parent's window, for a control that is placed on a foreign window.
    HWND GetParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND Value);

    // ---- Children ----
    int GetControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* GetControls(int Index) const;
    bool ContainsControl(const TControl* Control) const;
    // The visible child at a client point (window controls only when AllowWinControls).
    TControl* ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false) const;

    // ---- Focus ----
    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    bool GetTabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    int GetTabOrder() const;
    void SetTabOrder(int Value);
    // The next window control in tab order inside this one, after CurControl.
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                 bool CheckParent) const;
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

    TBrush* GetBrush() const { return FBrush.get(); }
    bool IsShowing() const override { return FShowing; }
    TRect GetClientRect() const override;
    TPoint ClientOrigin() const override;
    // Width and height the frame, caption and scroll bars take from the window.
    TSize FrameExtent() const;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetParent(TWinControl* AParent) override;
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    // Draws the control and its children (as they look, painted now) onto a
    // canvas at (X, Y).  A control that paints onto any canvas draws its own
    // shapes and text there (a metafile or a printer keeps them as drawn);
    // any other is painted into its window's pixels, which are copied.
    void PaintTo(TCanvas* ACanvas, int X, int Y);
    // Whether WM_ERASEBKGND and WM_PAINT with a device context in WParam
    // draw the whole control onto that context, whatever surface it has.
    virtual bool PaintsToAnyCanvas() const { return false; }
    // Realigns the children that have an Align or anchors other than left
    // and top.  While alignment is disabled (DisableAlign, nestable) a
    // request is remembered and carried out by the last EnableAlign.
    void Realign();
    void DisableAlign();
    void EnableAlign();

    void DefaultHandler(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void WndProc(TMessage& Message) override;

    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // The control whose window this is, nullptr for windows of no control.
    static TWinControl* FindControl(HWND Handle);
    // The window a WM_COMMAND, WM_NOTIFY, WM_DRAWITEM or WM_MEASUREITEM names
    // as its sender (nullptr for other messages or a missing record).
    static HWND NotifyingWindow(const TMessage& Message);

    // Sends a notification to the parent window, or to this window itself
    // when it has none (a popup), where the default handling reflects it.
    LRESULT NotifyParent(UINT Msg, WPARAM WParam, LPARAM LParam);

protected:
    virtual void CreateParams(TCreateParams& Params);
    // Adds the extended styles of the reading order: WS_EX_RIGHT for
    // right-to-left alignment, WS_EX_RTLREADING, WS_EX_LEFTSCROLLBAR.
    void AddBiDiModeExStyle(DWORD& ExStyle) const;
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void CreateHandle();
    virtual void DestroyWnd();
    virtual void DestroyHandle();
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyPress(WideChar& Key);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void PaintWindow(HDC DC);
    // Places the aligned children in Rect, each kind in the order of their
    // positions (creation order among equals), then the anchored ones.
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    // The part of the client area that aligned children share (a group box
    // leaves out its caption and frame).
    virtual void AdjustClientRect(TRect& Rect);
    // A child's bounds changed (by hand, by its alignment or its anchors).
    virtual void ControlBoundsChanged(TControl*) {}
    // CM_DIALOGKEY / CM_DIALOGCHAR: offered to the enabled, visible children
    // in turn until one answers nonzero.
    void BroadcastDialogMessage(TMessage& Message);
    void PaintHandler(TWMPaint& Message);
    void PaintControls(HDC DC);
    void UpdateShowing();
    // Whether the control may show with no parent control: forms and popups.
    virtual bool ShowsWithoutParent() const { return false; }
    void UpdateBoundsRect(const TRect& R) override;

    // ---- Default message handlers (the base message table) ----
    void WMPaint(TWMPaint& Message);
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void WMSize(TWMSize& Message);
    void WMWindowPosChanged(TMessage& Message);
    void WMSetFocus(TWMSetFocus& Message);
    void WMKillFocus(TWMKillFocus& Message);
    void WMKeyDown(TWMKey& Message);
    void WMKeyUp(TWMKey& Message);
    void WMChar(TWMKey& Message);
    void WMSetCursor(TWMSetCursor& Message);
    void WMNCDestroy(TMessage& Message);
    // Hands a child's notification to the control it names as CN_BASE + Msg;
    // false when no control of ours sent it.
    bool ReflectToControl(TMessage& Message);
    void CMShowingChanged(TMessage& Message);
    void CMVisibleChanged(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);

    HWND FHandle = nullptr;
    WNDPROC FDefWndProc = DefWindowProc;
    std::vector<TControl*> FControls;  // children, in creation (and tab) order; not owned
    std::vector<TWinControl*> FTabList;
    bool FTabStop = false;
    bool FShowing = false;
    std::unique_ptr<TBrush> FBrush;
    int FAlignLevel = 0;

private:
    friend class TControl;
    static LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void insertControl(TControl* AControl);
    void removeControl(TControl* AControl);

protected:
    HWND FParentWindow = nullptr;
};

// ---- TCustomControl ----

// A window control that paints itself: Paint draws on Canvas, which during
// WM_PAINT is clipped to the update region.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    // A canvas on the control's window (its handle is made when needed).
    TCanvas* GetCanvas();

protected:
    virtual void Paint();
    void PaintWindow(HDC DC) override;
    std::unique_ptr<TCanvas> FCanvas;
};

// ---- TGraphicControl ----

// A control without a window: it paints on its parent's window, clipped to
// its own bounds, after the parent has painted itself.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    // A canvas on the parent's window, its origin at this control's top-left.
    TCanvas* GetCanvas();

protected:
    friend class TWinControl;
    virtual void Paint();
    std::unique_ptr<TCanvas> FCanvas;
};

// Whether a caption's accelerator ("&x", not "&&") is the character of the
// key VK, compared case-insensitively.
bool IsAccel(Word VK, const WideString& Caption);

// The form a control sits on (the top of its parent chain, when it is a form).
TCustomForm* GetParentForm(const TControl* Control);

// Finds the control under the pointer (or holding the mouse) and, when it
// changed, performs CM_MOUSELEAVE on the old one and CM_MOUSEENTER on the new
// one.  The application's loop calls it after mouse input.
void UpdateMouseControl();
// The control the pointer was last found over (nullptr: none).
TControl* GetMouseControl();

}  // namespace kiv
