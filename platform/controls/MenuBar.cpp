// A form's menu bar: layout, drawing, and the selection driven by keys, the
// pointer and the drop-down menus it opens.
//
//   ---- Layout ----    entries across the width, wrapping into rows
//   ---- Drawing ----   face, captions, the selected entry's edge
//   ---- State ----     selecting, dropping, leaving
//   ---- Input ----     keys, Alt + letter, presses
//   ---- Links ----     menu changes and what the open menu hands back
//   ---- The bar of a form ----  where it sits, the form's messages, the loop's keys
#include "platform/controls/MenuBar.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/DrawParts.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

// Space left and right of a caption inside its entry.
constexpr int kEntryPadding = 6;

// Marks the bar as driven by a key for as long as it lives.
struct TKeyScope {
    explicit TKeyScope(bool& Flag) : FFlag(Flag), FOld(Flag) { FFlag = true; }
    ~TKeyScope() { FFlag = FOld; }
    bool& FFlag;
    bool FOld;
};

bool shownOnBar(const TMenuItem* Item) { return Item->GetVisible() && !Item->IsLine(); }

bool hasVisibleItems(const TMenuItem* Item) {
    for (int i = 0; i < Item->GetCount(); ++i)
        if (Item->GetItems(i)->GetVisible()) return true;
    return false;
}

}  // namespace

TMenuBar::TMenuBar(TMainMenu* Menu, TMenuBarHost* Host)
    : FMenu(Menu), FHost(Host), FFont(std::make_unique<TFont>()) {
    if (FMenu) FMenu->AddChangeLink(this);
    layout();
}

TMenuBar::~TMenuBar() {
    if (MenuTracker::Owner() == this) {
        FSwitching = true;  // nothing to tell anyone: the bar is going
        MenuTracker::Close();
    }
    if (FMenu) FMenu->RemoveChangeLink(this);
}

// ---- Layout ----

int TMenuBar::Arrange(int Width) {
    if (Width != FWidth) {
        FWidth = std::max(Width, 0);
        layout();
    }
    return FHeight;
}

void TMenuBar::layout() {
    FEntries.clear();
    const int rowHeight = GetSystemMetrics(SM_CYMENU);
    FHeight = rowHeight;
    if (!FMenu) return;
    TImageCanvas measure(1, 1);
    measure.SetFont(FFont.get());
    TMenuItem* root = FMenu->GetItems();
    int x = 0, y = 0;
    for (int i = 0; i < root->GetCount(); ++i) {
        TMenuItem* item = root->GetItems(i);
        if (!shownOnBar(item)) continue;
        TRect text = Rect(0, 0, 0, 0);
        DrawText(&measure, item->GetCaption(), text, DT_CALCRECT | DT_SINGLELINE);
        const int width = text.Width() + 2 * kEntryPadding;
        // An entry that does not fit starts the next row, unless it is the
        // first of its row (it is cut off then, as the window is).
        if (x > 0 && x + width > FWidth) {
            x = 0;
            y += rowHeight;
        }
        FEntries.push_back(TEntry{item, Rect(x, y, x + width, y + rowHeight)});
        x += width;
    }
    FHeight = y + rowHeight;
}

TMenuItem* TMenuBar::GetItem(int Index) const {
    return Index >= 0 && Index < GetCount() ? FEntries[static_cast<std::size_t>(Index)].Item : nullptr;
}

TRect TMenuBar::ItemRect(int Index) const {
    return Index >= 0 && Index < GetCount() ? FEntries[static_cast<std::size_t>(Index)].Rect
                                            : Rect(0, 0, 0, 0);
}

int TMenuBar::ItemAt(TPoint BarPoint) const {
    for (std::size_t i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Rect.Contains(BarPoint)) return static_cast<int>(i);
    return -1;
}

// ---- Drawing ----

void TMenuBar::Paint(TCanvas* Canvas, TPoint Origin) {
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(clMenu);
    Canvas->FillRect(Bounds(Origin.X, Origin.Y, FWidth, FHeight));
    Canvas->SetFont(FFont.get());
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
        const TEntry& entry = FEntries[i];
        const TRect r = Bounds(entry.Rect.Left + Origin.X, entry.Rect.Top + Origin.Y, entry.Rect.Width(),
                               entry.Rect.Height());
        // The selected entry stands out; the one whose menu is down is
        // pressed in, its caption a pixel down and right.
        const bool selected = FState != bsIdle && static_cast<int>(i) == FSelected;
        const bool pressed = selected && FState == bsDropped;
        if (selected) {
            TRect edge = r;
            DrawEdge(Canvas, edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        TRect text = pressed ? Bounds(r.Left + 1, r.Top + 1, r.Width(), r.Height()) : r;
        Canvas->GetBrush()->SetStyle(bsClear);
        Canvas->GetFont()->SetColor(entry.Item->GetEnabled() ? clMenuText : clGrayText);
        DrawText(Canvas, entry.Item->GetCaption(), text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        Canvas->GetBrush()->SetStyle(bsSolid);
    }
}

// ---- State ----

void TMenuBar::Select(int Index, bool Drop) {
    if (Index < 0 || Index >= GetCount()) {
        Leave();
        return;
    }
    FSelected = Index;
    FState = Drop ? bsDropped : bsSelected;
    FArmed = 0;
    if (Drop) {
        dropSelected();
    } else if (MenuTracker::Owner() == this) {
        FSwitching = true;
        MenuTracker::Close();
        FSwitching = false;
    }
    changed();
}

void TMenuBar::Leave() {
    const bool wasIdle = FState == bsIdle;
    FState = bsIdle;
    FSelected = -1;
    FArmed = 0;
    if (MenuTracker::Owner() == this) {
        FSwitching = true;
        MenuTracker::Close();
        FSwitching = false;
    }
    if (!wasIdle) changed();
}

bool TMenuBar::canDrop(int Index) const {
    const TMenuItem* item = GetItem(Index);
    return item && item->GetEnabled() && hasVisibleItems(item);
}

void TMenuBar::dropSelected() {
    FSwitching = true;
    if (canDrop(FSelected)) {
        const TRect r = ItemRect(FSelected);
        const TPoint origin = FHost ? FHost->BarOrigin() : TPoint{0, 0};
        MenuTracker::Open(FMenu, GetItem(FSelected), TPoint{origin.X + r.Left, origin.Y + r.Bottom}, this);
        if (FByKey) MenuTracker::HighlightFirst();
    } else if (MenuTracker::Owner() == this) {
        MenuTracker::Close();
    }
    FSwitching = false;
}

void TMenuBar::step(int Step) {
    const int n = GetCount();
    if (n == 0 || FState == bsIdle) return;
    FSelected = ((FSelected + Step) % n + n) % n;
    if (FState == bsDropped) dropSelected();
    changed();
}

void TMenuBar::activate(int Index) {
    TMenuItem* item = GetItem(Index);
    // A disabled entry neither opens nor runs.
    if (!item || !item->GetEnabled()) return;
    if (item->GetCount() > 0) {
        Select(Index, true);
        return;
    }
    // An entry without items is a command: the bar leaves, then it runs.
    Leave();
    item->Click();
}

void TMenuBar::changed() const {
    if (FHost) FHost->BarChanged(false);
}

// ---- Input ----

int TMenuBar::accelIndex(Word Key) const {
    for (std::size_t i = 0; i < FEntries.size(); ++i)
        if (IsAccel(Key, FEntries[i].Item->GetCaption())) return static_cast<int>(i);
    return -1;
}

bool TMenuBar::KeyDown(Word Key, TShiftState Shift) {
    if (FState == bsIdle) {
        // Alt (with nothing but itself held) or a bare F10 arms the bar; any
        // other key in between disarms it.
        const bool alt = Key == VK_MENU && !(Shift & (ssShift | ssCtrl));
        const bool f10 = Key == VK_F10 && !(Shift & (ssShift | ssCtrl | ssAlt));
        if (alt || f10) {
            if (FArmed == 0 || FArmed == Key) FArmed = Key;
        } else {
            FArmed = 0;
        }
        return false;
    }
    const TKeyScope byKey(FByKey);
    switch (Key) {
        case VK_LEFT:
            step(-1);
            break;
        case VK_RIGHT:
            step(1);
            break;
        case VK_DOWN:
        case VK_UP:
        case VK_RETURN:
            activate(FSelected);
            break;
        case VK_ESCAPE:
            // A dropped bar showing no menu (a disabled entry) steps back to
            // selected first, as Esc on an open menu does.
            if (FState == bsDropped) {
                FState = bsSelected;
                changed();
            } else {
                Leave();
            }
            break;
        case VK_MENU:
        case VK_F10:
            Leave();
            break;
        default:
            if (const int i = accelIndex(Key); i >= 0) activate(i);
            break;
    }
    return true;
}

bool TMenuBar::KeyUp(Word Key, TShiftState) {
    if (FState == bsIdle) {
        if (FArmed == 0 || Key != FArmed) return false;
        FArmed = 0;
        if (GetCount() > 0) Select(0, false);
        return true;
    }
    return true;
}

bool TMenuBar::AltChar(WideChar Key) {
    const Word key =
        Key >= u'a' && Key <= u'z' ? static_cast<Word>(Key - u'a' + u'A') : static_cast<Word>(Key);
    const int i = accelIndex(key);
    if (i < 0) return false;
    const TKeyScope byKey(FByKey);
    activate(i);
    return true;
}

bool TMenuBar::MouseDown(TPoint BarPoint) {
    if (!Bounds(0, 0, FWidth, FHeight).Contains(BarPoint)) return false;
    const int i = ItemAt(BarPoint);
    if (i < 0 || !GetItem(i)->GetEnabled()) {
        Leave();
        return true;
    }
    // A press on the entry whose menu is down puts the menu away.
    if (FState == bsDropped && i == FSelected) {
        Leave();
        return true;
    }
    activate(i);
    return true;
}

// ---- Links ----

void TMenuBar::MenuChanged(TMenu*) {
    TMenuItem* selected = GetItem(FSelected);
    layout();
    if (FState != bsIdle) {
        int now = -1;
        for (int i = 0; i < GetCount(); ++i)
            if (GetItem(i) == selected) now = i;
        if (now < 0)
            Leave();
        else
            FSelected = now;
    }
    if (FHost) FHost->BarChanged(true);
}

void TMenuBar::MenuFreed(TMenu*) {
    FMenu = nullptr;
    Leave();
    layout();
    if (FHost) FHost->BarChanged(true);
}

void TMenuBar::TrackerStep(int Step) {
    const TKeyScope byKey(FByKey);
    step(Step);
}

bool TMenuBar::TrackerPointer(UINT Msg, TPoint ScreenPoint) {
    const TPoint origin = FHost ? FHost->BarOrigin() : TPoint{0, 0};
    const TPoint p{ScreenPoint.X - origin.X, ScreenPoint.Y - origin.Y};
    const int i = ItemAt(p);
    switch (Msg) {
        case WM_MOUSEMOVE:
            // Moving along the bar while a menu is down switches menus.
            if (i < 0) return false;
            if (i != FSelected) Select(i, true);
            return true;
        case WM_LBUTTONDOWN:
            return MouseDown(p);
        default:
            return i >= 0;
    }
}

void TMenuBar::TrackerClosed(TMenuCloseReason Reason) {
    if (FSwitching) return;
    if (Reason == TMenuCloseReason::Back && FState != bsIdle) {
        FState = bsSelected;
        changed();
        return;
    }
    Leave();
}

// ---- The bar of a form ----

TFormMenuBar::TFormMenuBar(TCustomForm* Form, TMainMenu* Menu) : FForm(Form), FBar(Menu, this) {}

TFormMenuBar::~TFormMenuBar() = default;

TRect TFormMenuBar::BarInWindow() { return FForm->HandleAllocated() ? FBarRect : Rect(0, 0, 0, 0); }

TPoint TFormMenuBar::BarOrigin() {
    TRect window = Rect(0, 0, 0, 0);
    if (FForm->HandleAllocated()) GetWindowRect(FForm->GetHandle(), window);
    return TPoint{window.Left + FBarRect.Left, window.Top + FBarRect.Top};
}

void TFormMenuBar::BarChanged(bool Relayout) {
    if (!FForm->HandleAllocated()) return;
    if (Relayout) {
        // Its height may have changed: the frame is asked for again, and
        // painted again with it.
        SetWindowPos(FForm->GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Only the bar is drawn again: the client area keeps its pixels.
    paintBar();
}

void TFormMenuBar::paintBar() {
    if (!FForm->HandleAllocated()) return;
    const HWND h = FForm->GetHandle();
    // A hidden form paints its whole frame (WM_NCPAINT) when it shows: the
    // many changes of a menu built or freed meanwhile draw nothing.
    if (!IsWindowVisible(h)) return;
    const TRect bar = BarInWindow();
    if (bar.IsEmpty()) return;
    if (HDC dc = GetWindowDC(h)) {
        FBar.Paint(dc, TPoint{bar.Left, bar.Top});
        ReleaseDC(h, dc);
    }
}

bool TFormMenuBar::FormMessage(TMessage& Message) {
    switch (Message.Msg) {
        case WM_NCHITTEST: {
            const TPoint p = LParamToPoint(Message.LParam);
            const TPoint origin = BarOrigin();
            if (!Bounds(origin.X, origin.Y, FBar.GetWidth(), FBar.GetHeight()).Contains(p)) return false;
            Message.Result = HTMENU;
            return true;
        }
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK: {
            if (static_cast<LRESULT>(Message.WParam) != HTMENU) return false;
            const TPoint p = LParamToPoint(Message.LParam);
            const TPoint origin = BarOrigin();
            FBar.MouseDown(TPoint{p.X - origin.X, p.Y - origin.Y});
            Message.Result = 0;
            return true;
        }
        case WM_NCCALCSIZE: {
            // The standard frame first; the bar's rows then come off the
            // top of what it leaves for the client area.
            auto* params = Message.WParam ? LParamToPtr<NCCALCSIZE_PARAMS>(Message.LParam) : nullptr;
            const TRect window = params ? params->rgrc[0] : Rect(0, 0, 0, 0);
            Message.Result = DefWindowProc(FForm->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
            if (!params) return true;
            TRect& client = params->rgrc[0];
            const int height = FBar.Arrange(client.Width());
            // Where the bar goes, in window coordinates: kept, since the
            // client area below it may be squeezed to nothing.
            FBarRect = Bounds(client.Left - window.Left, client.Top - window.Top, client.Width(), height);
            client.Top = std::min(client.Top + height, client.Bottom);
            return true;
        }
        case WM_NCPAINT:
            Message.Result = DefWindowProc(FForm->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
            paintBar();
            return true;
        case WM_ACTIVATE:
            // Another window became active: the bar lets go (the form goes on).
            if (LOWORD(Message.WParam) == WA_INACTIVE) FBar.Leave();
            return false;
        default:
            return false;
    }
}

namespace {

TFormMenuBar* barOf(HWND Window) {
    TWinControl* control = nullptr;
    for (HWND h = Window; h && !control; h = GetAncestor(h, GA_PARENT)) control = TWinControl::FindControl(h);
    if (!control) return nullptr;
    TCustomForm* form = dynamic_cast<TCustomForm*>(control);
    if (!form) form = GetParentForm(control);
    return form ? form->GetMenuBar() : nullptr;
}

}  // namespace

bool TFormMenuBar::PreTranslate(const MSG& Msg) {
    // An open menu takes every key before the bar or a control sees it.
    if (MenuTracker::TakeKey(Msg)) return true;
    if (MenuTracker::Active()) return false;
    switch (Msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN: {
            // A press anywhere on the form but on the bar lets a selected bar
            // go (a press on another window deactivates the form); the press
            // itself goes on.
            if (Msg.message == WM_NCLBUTTONDOWN && static_cast<LRESULT>(Msg.wParam) == HTMENU) return false;
            if (TFormMenuBar* self = barOf(Msg.hwnd)) self->FBar.Leave();
            return false;
        }
        default:
            return false;
    }
    TFormMenuBar* self = barOf(Msg.hwnd);
    if (!self) return false;
    TMenuBar& bar = self->FBar;
    const Word key = static_cast<Word>(Msg.wParam);
    const TShiftState shift = GetShiftState();
    switch (Msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return bar.KeyDown(key, shift);
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return bar.KeyUp(key, shift);
        default:
            // Characters typed before the bar was selected stay away from
            // the controls while it is.
            return bar.GetState() != TMenuBar::bsIdle;
    }
}

bool TFormMenuBar::AltChar(const MSG& Msg) {
    if (Msg.message != WM_SYSCHAR || MenuTracker::Active()) return false;
    TFormMenuBar* self = barOf(Msg.hwnd);
    return self && self->FBar.AltChar(static_cast<WideChar>(Msg.wParam));
}

}  // namespace kiv
