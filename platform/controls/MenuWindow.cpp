// The drop-down windows of open menus and the tracker that drives them.
//
//   ---- Drop-down window ----  rows, size, painting, pointer input
//   ---- Tracker ----           levels, placing, highlighting, keys, choosing
#include "platform/controls/MenuWindow.h"

#include <algorithm>
#include <bitset>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Strings.h"
#include "platform/graphics/DrawParts.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

// The width kept for the raised edge on every side: RowRect insets rows by it left and right, and
// Load starts the first row at it and adds it again below the last.
constexpr int kFrame = 3;         // the raised edge and a pixel of face
constexpr int kImageColumn = 22;  // check marks, radio dots, images
constexpr int kArrowColumn = 16;  // sub-menu arrows
constexpr int kShortCutGap = 16;  // between a caption and its shortcut
constexpr int kSeparatorHeight = 8;

// A row the highlight may land on. Load never lays out hidden items, so among Rows this only turns
// separators away; choose additionally requires the item to be enabled.
bool selectable(const TMenuItem* Item) { return Item->GetVisible() && !Item->IsLine(); }

// ---- Drop-down window ----

class TMenuWindow : public TCustomControl {
public:
    // One laid-out visible item and its vertical span in client coordinates. Highlight, RowAt,
    // RowRect and the tracker all use the index into Rows, not the item's index in its parent.
    struct TRow {
        TMenuItem* Item;
        int Top, Height;
    };

    // The window starts hidden and is shown only through ShowAt; it draws in the menu colour and
    // holds no child controls.
    explicit TMenuWindow(TComponent* AOwner) : TCustomControl(AOwner) {
        FVisible = false;
        FColor = clMenu;
        FParentFont = false;
        FControlStyle &= ~csAcceptsControls;
    }

    // Lays out the visible items under Items and sizes the window.
    void Load(TMenu* Menu, TMenuItem* Items) {
        FMenu = Menu;
        FItems = Items;
        // Rows are rebuilt below, so an old highlight index would point at the wrong row.
        Highlight = -1;
        Rows.clear();
        // A throwaway one-pixel canvas with the window's font gives text sizes without drawing on
        // the window.
        TImageCanvas measure(1, 1);
        measure.SetFont(GetFont());
        const int textHeight = measure.TextHeight(u"Wg");
        // Text 13 pixels high gives rows of 18 (13 + 4 is raised to the minimum); text 16 high
        // gives rows of 20.
        const int itemHeight = std::max(textHeight + 4, 18);
        int captionWidth = 0, shortCutWidth = 0, y = kFrame;
        for (int i = 0; i < Items->GetCount(); ++i) {
            TMenuItem* item = Items->GetItems(i);
            if (!item->GetVisible()) continue;
            // Each row starts where the previous one ended; a separator takes 8 pixels whatever
            // the font.
            const int height = item->IsLine() ? kSeparatorHeight : itemHeight;
            Rows.push_back(TRow{item, y, height});
            y += height;
            if (item->IsLine()) continue;
            TRect r = Rect(0, 0, 0, 0);
            DrawText(&measure, item->GetCaption(), r, DT_CALCRECT | DT_SINGLELINE);
            captionWidth = std::max(captionWidth, r.Width());
            const WideString shortCut = ShortCutToText(item->GetShortCut());
            // The shortcut column is as wide as the widest shortcut text, and stays 0 when no item
            // has one.
            if (!shortCut.empty()) shortCutWidth = std::max(shortCutWidth, measure.TextWidth(shortCut));
        }
        // For captions up to 80 wide and shortcuts up to 40: 6 + 22 + 80 + (16 + 40) + 16 = 180.
        // Without shortcuts the gap is left out too: 6 + 22 + 80 + 16 = 124.
        const int width = 2 * kFrame + kImageColumn + captionWidth +
                          (shortCutWidth ? kShortCutGap + shortCutWidth : 0) + kArrowColumn;
        // At least 64 wide (6 + 22 + 16 + 20) and 10 high; a level with no rows ends with y = 3,
        // so 3 + 3 = 6 is raised to 10. The position is kept here; ShowAt moves the window.
        SetBounds(GetLeft(), GetTop(), std::max(width, 2 * kFrame + kImageColumn + kArrowColumn + 20),
                  std::max(y + kFrame, 2 * kFrame + 4));
    }

    // Keeps the size Load set, shows the window only once, raises it above other topmost windows
    // and repaints, since the rows may have been loaded anew.
    void ShowAt(TPoint P) {
        SetBounds(P.X, P.Y, GetWidth(), GetHeight());
        if (!FVisible) {
            FVisible = true;
            UpdateShowing();
        }
        // SWP_NOACTIVATE raises the window without taking activation from the form that opened the
        // menu.
        SetWindowPos(GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Invalidate();
    }

    void Hide() {
        if (!FVisible) return;
        FVisible = false;
        UpdateShowing();
    }

    // Answers -1 left or right of the window, in the frame above the first row or below the last;
    // rows leave no gaps between them, so any other height falls in exactly one row.
    int RowAt(TPoint Client) const {
        if (Client.X < 0 || Client.X >= GetWidth()) return -1;
        for (std::size_t i = 0; i < Rows.size(); ++i)
            if (Client.Y >= Rows[i].Top && Client.Y < Rows[i].Top + Rows[i].Height)
                return static_cast<int>(i);
        return -1;
    }

    // An index out of range, including -1 for no highlight, answers an empty rectangle rather than
    // failing.
    TRect RowRect(int Index) const {
        if (Index < 0 || Index >= static_cast<int>(Rows.size())) return Rect(0, 0, 0, 0);
        const TRow& row = Rows[static_cast<std::size_t>(Index)];
        return Rect(kFrame, row.Top, GetWidth() - kFrame, row.Top + row.Height);
    }

    // Repaints only on a real change, so repeated pointer moves within one row cost nothing.
    void SetHighlight(int Index) {
        if (Index == Highlight) return;
        Highlight = Index;
        Invalidate();
    }

    std::vector<TRow> Rows;
    int Highlight = -1;

protected:
    // A top-level pop-up with no parent window; the tool-window style keeps it off the taskbar.
    void CreateParams(TCreateParams& Params) override {
        TCustomControl::CreateParams(Params);
        Params.Style = WS_POPUP;
        Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        Params.WndParent = nullptr;
    }
    bool ShowsWithoutParent() const override { return true; }

    // Fills the background and draws the raised edge first; the rows are painted over them, inside
    // the frame.
    void Paint() override {
        TCanvas* c = GetCanvas();
        TRect client = GetClientRect();
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(clMenu);
        c->FillRect(client);
        DrawEdge(c, client, EDGE_RAISED, BF_RECT);
        c->SetFont(GetFont());
        for (std::size_t i = 0; i < Rows.size(); ++i) paintRow(c, static_cast<int>(i));
    }

    void Dispatch(TMessage& Message) override;

private:
    void paintRow(TCanvas* C, int Index) {
        const TRow& row = Rows[static_cast<std::size_t>(Index)];
        const TRect r = RowRect(Index);
        TMenuItem* item = row.Item;
        if (item->IsLine()) {
            // A 2-pixel band centred in the row: in an 8-pixel row it runs from Top + 3 to Top +
            // 5, and the etched line is drawn along its top.
            TRect line =
                Rect(r.Left + 1, r.Top + row.Height / 2 - 1, r.Right - 1, r.Top + row.Height / 2 + 1);
            DrawEdge(C, line, EDGE_ETCHED, BF_TOP);
            return;
        }
        const bool lit = Index == Highlight;
        C->GetBrush()->SetColor(lit ? clHighlight : clMenu);
        C->FillRect(r);
        // A disabled item is grayed even when highlighted; otherwise the text follows the
        // highlight.
        const TColor text = !item->GetEnabled() ? clGrayText : lit ? clHighlightText : clMenuText;
        // The left column: a check mark or radio dot, else the item's image.
        const TRect mark = Rect(r.Left, r.Top, r.Left + kImageColumn, r.Bottom);
        // The centre of the mark column; the dot, the tick, the image and the arrow are all placed
        // from it.
        const int cx = (mark.Left + mark.Right) / 2, cy = (mark.Top + mark.Bottom) / 2;
        // Images are drawn only when Load was given a menu that has an image list.
        TCustomImageList* images = FMenu ? FMenu->GetImages() : nullptr;
        // A checked radio item shows a filled 6-pixel dot in the text colour, in place of the tick
        // and of any image.
        if (item->GetChecked() && item->GetRadioItem()) {
            C->GetBrush()->SetColor(text);
            C->GetPen()->SetColor(text);
            C->Ellipse(cx - 3, cy - 3, cx + 3, cy + 3);
        } else if (item->GetChecked()) {
            C->GetPen()->SetColor(text);
            // Three copies of the same two strokes (down and right by 2, then up and right by 5),
            // each one pixel lower, make a tick 3 pixels thick.
            for (int d = 0; d < 3; ++d) {
                C->MoveTo(cx - 3, cy - 1 + d);
                C->LineTo(cx - 1, cy + 1 + d);
                C->LineTo(cx + 4, cy - 4 + d);
            }
        } else if (images && item->GetImageIndex() >= 0 && item->GetImageIndex() < images->GetCount()) {
            images->Draw(C, cx - images->GetWidth() / 2, cy - images->GetHeight() / 2, item->GetImageIndex());
        }
        // A clear brush lets the text lie on the row fill painted above.
        C->GetBrush()->SetStyle(bsClear);
        C->GetFont()->SetColor(text);
        // The caption starts after the mark column and stops before the arrow column; the shortcut
        // is right-aligned in the same rectangle.
        TRect caption = Rect(mark.Right, r.Top, r.Right - kArrowColumn, r.Bottom);
        DrawText(C, item->GetCaption(), caption, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        const WideString shortCut = ShortCutToText(item->GetShortCut());
        if (!shortCut.empty())
            DrawText(C, shortCut, caption, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        C->GetBrush()->SetStyle(bsSolid);
        // Four vertical strokes, each one pixel further right and two pixels shorter (cy - 3 to cy
        // + 4 at first, cy to cy + 1 at last), form the triangle.
        if (item->GetCount() > 0) {
            // A small triangle pointing right: the item opens a sub-menu.
            const int ax = r.Right - kArrowColumn / 2 - 1;
            C->GetPen()->SetColor(text);
            for (int d = 0; d < 4; ++d) {
                C->MoveTo(ax - 2 + d, cy - 3 + d);
                C->LineTo(ax - 2 + d, cy + 4 - d);
            }
        }
    }

    // Read only for the image list when rows are painted.
    TMenu* FMenu = nullptr;
    TMenuItem* FItems = nullptr;
};

// ---- Tracker ----

// Owned by Application, so the windows live as long as the window system.
class TTracker : public TComponent {
public:
    explicit TTracker(TComponent* AOwner) : TComponent(AOwner) {}
    ~TTracker() override;

    void Open(TMenu* Menu, TMenuItem* Items, TPoint P, TMenuTrackerOwner* Owner);
    void Close(TMenuCloseReason Reason = TMenuCloseReason::Cancelled);
    TMenuTrackerOwner* Owner() const { return FOwner; }
    // FOpen counts the shown levels 0 to FOpen - 1. FWindows may hold more windows than that:
    // deeper ones stay hidden and are reused.
    bool Active() const { return FOpen > 0; }
    int Levels() const { return FOpen; }
    TMenuWindow* Level(int L) const {
        return L >= 0 && L < FOpen ? FWindows[static_cast<std::size_t>(L)] : nullptr;
    }

    bool KeyDown(Word Key);
    bool KeyPress(WideChar Key);
    // The highlight is cleared first so that moveHighlight starts from none and lands on the first
    // selectable row, not on the one after the current highlight.
    void HighlightFirst() {
        Level(FOpen - 1)->SetHighlight(-1);
        moveHighlight(FOpen - 1, 1);
    }
    void Mouse(TMenuWindow* From, UINT Msg, TPoint Client);

protected:
    // FMenu is cleared before Close, so Close does not ask a menu being freed to drop its
    // notification; the owner still hears Cancelled.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == FMenu) {
            FMenu = nullptr;
            Close();
        }
    }

private:
    TMenuWindow* window(int L);
    // Opens the sub-menu of level L's highlighted item as level L + 1.
    void openSub(int L, bool HighlightFirst);
    // Closes the levels deeper than L.
    void closeAfter(int L);
    void choose(int L, int Index);
    void moveHighlight(int L, int Step);
    void captureDeepest();

    TMenu* FMenu = nullptr;               // not owned; let go when freed
    TMenuTrackerOwner* FOwner = nullptr;  // not owned; told when the menu closes
    std::vector<TMenuWindow*> FWindows;   // owned as components
    // Levels 0 to FOpen - 1 are on screen; 0 means no menu is open.
    int FOpen = 0;
};

// The single tracker, created by the first MenuTracker::Open; every other MenuTracker function
// checks it for null instead of creating it.
TTracker* gTracker = nullptr;

TTracker::~TTracker() {
    // Cleared so that later calls through the global pointer find no tracker rather than a freed
    // one.
    if (gTracker == this) gTracker = nullptr;
    if (FMenu) FMenu->RemoveFreeNotification(this);
}

TTracker& tracker() {
    // Created on first use with Application as its owner, which then frees it.
    if (!gTracker) gTracker = new TTracker(Application);
    return *gTracker;
}

TMenuWindow* TTracker::window(int L) {
    while (static_cast<int>(FWindows.size()) <= L) FWindows.push_back(new TMenuWindow(this));
    return FWindows[static_cast<std::size_t>(L)];
}

void TTracker::captureDeepest() {
    // Capture on the deepest level routes pointer input outside every window to it as well, so
    // Mouse can find the level under the pointer or hand the point to the owner.
    if (TMenuWindow* w = Level(FOpen - 1)) SetCapture(w->GetHandle());
}

// Where a level of Width x Height goes: at P, moved to stay on the work
// area; a sub-menu that would leave it on the right opens left of its
// Parent level instead.
TPoint placeOnWorkArea(TPoint P, int Width, int Height, const TRect* Parent) {
    const TRect area = Screen->GetWorkAreaRect();
    // On a work area ending at 1920, a level 150 wide at X 1850 moves to 1770; a sub-menu whose
    // parent's left edge is 1700 opens at 1550 instead.
    if (P.X + Width > area.Right) P.X = Parent ? Parent->Left - Width : area.Right - Width;
    if (P.Y + Height > area.Bottom) P.Y = std::max(area.Top, area.Bottom - Height);
    // Left and top clamps last: a level too wide or too tall for the area keeps its left or top
    // edge on the area.
    P.X = std::max(P.X, area.Left);
    P.Y = std::max(P.Y, area.Top);
    return P;
}

void TTracker::Open(TMenu* Menu, TMenuItem* Items, TPoint P, TMenuTrackerOwner* Owner) {
    // Any menu already open is closed first, so its owner hears Cancelled before the new owner is
    // stored.
    Close();
    if (!Items) return;
    bool any = false;
    for (int i = 0; i < Items->GetCount(); ++i) any = any || Items->GetItems(i)->GetVisible();
    // With nothing visible no window appears and Active stays false, though the previous menu has
    // already been closed.
    if (!any) return;
    FMenu = Menu;
    FOwner = Owner;
    // Registers for Notification, so a menu freed while open closes the levels rather than leaving
    // a dangling pointer.
    if (FMenu) FMenu->FreeNotification(this);
    TMenuWindow* w = window(0);
    // Loaded before it is placed, because placing needs the size Load computes.
    w->Load(Menu, Items);
    w->ShowAt(placeOnWorkArea(P, w->GetWidth(), w->GetHeight(), nullptr));
    FOpen = 1;
    captureDeepest();
}

void TTracker::Close(TMenuCloseReason Reason) {
    // Makes Close a no-op once nothing is open, so the owner is told at most once per menu.
    if (FOpen == 0) return;
    closeAfter(-1);
    if (FMenu) FMenu->RemoveFreeNotification(this);
    FMenu = nullptr;
    // Told last: the owner may open another menu at once.
    if (TMenuTrackerOwner* owner = std::exchange(FOwner, nullptr)) owner->TrackerClosed(Reason);
}

// L = -1 hides every level. Capture moves to the new deepest level only when the old deepest had
// it, so capture taken elsewhere is not taken back.
void TTracker::closeAfter(int L) {
    if (FOpen == 0) return;
    const bool hadCapture = GetCapture() == FWindows[static_cast<std::size_t>(FOpen - 1)]->GetHandle();
    while (FOpen > L + 1) FWindows[static_cast<std::size_t>(--FOpen)]->Hide();
    if (FOpen > 0) {
        // The level that is now deepest is repainted.
        FWindows[static_cast<std::size_t>(FOpen - 1)]->Invalidate();
        if (hadCapture) captureDeepest();
    } else if (hadCapture) {
        ReleaseCapture();
    }
}

void TTracker::openSub(int L, bool HighlightFirst) {
    TMenuWindow* parent = Level(L);
    // A level without a highlight has nothing to open.
    if (!parent || parent->Highlight < 0) return;
    TMenuItem* item = parent->Rows[static_cast<std::size_t>(parent->Highlight)].Item;
    // Deeper levels close even when the item opens nothing, so moving onto a plain item closes a
    // sub-menu opened from a sibling.
    closeAfter(L);
    if (!item->GetEnabled() || item->GetCount() == 0) return;
    TMenuWindow* sub = window(L + 1);
    sub->Load(FMenu, item);
    // A sub-menu whose items are all hidden stays loaded but hidden, since FOpen is not raised.
    if (sub->Rows.empty()) return;
    const TRect row = parent->RowRect(parent->Highlight);
    const TPoint origin = parent->ClientToScreen(TPoint{0, 0});
    const TRect parentScreen = Bounds(origin.X, origin.Y, parent->GetWidth(), parent->GetHeight());
    // The sub-menu overlaps the parent's right frame, and its first row (at Top 3) lines up with
    // the highlighted row because both offsets subtract kFrame.
    sub->ShowAt(placeOnWorkArea(TPoint{parentScreen.Right - kFrame, origin.Y + row.Top - kFrame},
                                sub->GetWidth(), sub->GetHeight(), &parentScreen));
    // The levels shown are now 0 to L + 1.
    FOpen = L + 2;
    if (HighlightFirst) moveHighlight(L + 1, 1);
    captureDeepest();
}

// Wraps around and looks at each row at most once: with 4 rows, highlight on 3 and Step 1, row 0
// is tried first and then row 1 if 0 is a separator. If no row is selectable the highlight stays;
// disabled items can be highlighted.
void TTracker::moveHighlight(int L, int Step) {
    TMenuWindow* w = Level(L);
    const int n = static_cast<int>(w->Rows.size());
    if (n == 0) return;
    int i = w->Highlight;
    for (int k = 0; k < n; ++k) {
        // Adding n keeps the remainder non-negative: from row 0 with Step -1, (0 - 1 + 4) % 4 = 3.
        i = i < 0 ? (Step > 0 ? 0 : n - 1) : (i + Step + n) % n;
        if (selectable(w->Rows[static_cast<std::size_t>(i)].Item)) {
            w->SetHighlight(i);
            return;
        }
    }
}

void TTracker::choose(int L, int Index) {
    TMenuWindow* w = Level(L);
    // Enter with nothing highlighted arrives here with -1 and does nothing.
    if (!w || Index < 0 || Index >= static_cast<int>(w->Rows.size())) return;
    TMenuItem* item = w->Rows[static_cast<std::size_t>(Index)].Item;
    if (!selectable(item) || !item->GetEnabled()) return;
    w->SetHighlight(Index);
    // An item with a sub-menu is never clicked from here: its sub-menu opens with the first row
    // highlighted.
    if (item->GetCount() > 0) {
        openSub(L, true);
        return;
    }
    // The menu closes before the item's handler runs (it may open another).
    Close(TMenuCloseReason::Chosen);
    // By now the owner has already heard Chosen, so the handler runs with no menu open.
    item->Click();
}

bool TTracker::KeyDown(Word Key) {
    if (!Active()) return false;
    // Keys act only on the deepest level.
    const int deepest = FOpen - 1;
    switch (Key) {
        case VK_DOWN:
        case VK_UP:
            moveHighlight(deepest, Key == VK_DOWN ? 1 : -1);
            break;
        case VK_RIGHT: {
            TMenuWindow* w = Level(deepest);
            const TMenuItem* lit =
                w->Highlight >= 0 ? w->Rows[static_cast<std::size_t>(w->Highlight)].Item : nullptr;
            // With no sub-menu to open, Right goes to the owner (a bar moves to its next entry); a
            // menu without an owner ignores it.
            if (lit && lit->GetEnabled() && lit->GetCount() > 0)
                openSub(deepest, true);
            else if (FOwner)
                FOwner->TrackerStep(1);
            break;
        }
        case VK_LEFT:
            // Left closes the deepest level; only on the first level does it go to the owner.
            if (deepest > 0)
                closeAfter(deepest - 1);
            else if (FOwner)
                FOwner->TrackerStep(-1);
            break;
        case VK_ESCAPE:
            if (deepest > 0)
                closeAfter(deepest - 1);
            else
                Close(TMenuCloseReason::Back);
            break;
        case VK_RETURN:
            choose(deepest, Level(deepest)->Highlight);
            break;
        case VK_MENU:
        case VK_F10:
            // Alt and F10 end the whole menu, whatever level is open.
            Close();
            break;
        default:
            break;
    }
    // Every key belongs to the open menu; letters come as characters.
    return true;
}

bool TTracker::KeyPress(WideChar Key) {
    if (!Active()) return false;
    const int deepest = FOpen - 1;
    TMenuWindow* w = Level(deepest);
    // Only ASCII a to z are upper-cased; any other character reaches IsAccel unchanged.
    const Word key =
        Key >= u'a' && Key <= u'z' ? static_cast<Word>(Key - u'a' + u'A') : static_cast<Word>(Key);
    for (std::size_t i = 0; i < w->Rows.size(); ++i) {
        TMenuItem* item = w->Rows[i].Item;
        // Only the deepest level is searched, and the first matching row in order wins.
        if (selectable(item) && item->GetEnabled() && IsAccel(key, item->GetCaption())) {
            choose(deepest, static_cast<int>(i));
            break;
        }
    }
    return true;
}

void TTracker::Mouse(TMenuWindow* From, UINT Msg, TPoint Client) {
    // From is the window that received the message (the deepest, while it has capture); the point
    // goes through screen coordinates into each level's client coordinates.
    const TPoint screen = From->ClientToScreen(Client);
    // The deepest level under the pointer.
    int level = -1, row = -1;
    // Searched from the deepest level up, since a sub-menu may overlap its parent; the first hit
    // wins.
    for (int L = FOpen - 1; L >= 0 && level < 0; --L) {
        TMenuWindow* w = Level(L);
        const TPoint p = w->ScreenToClient(screen);
        if (p.X >= 0 && p.Y >= 0 && p.X < w->GetWidth() && p.Y < w->GetHeight()) {
            level = L;
            row = w->RowAt(p);
        }
    }
    // Outside every level the owner (a menu bar) may take the pointer.
    if (level < 0 && FOwner && FOwner->TrackerPointer(Msg, screen)) return;
    switch (Msg) {
        case WM_MOUSEMOVE:
            // Over the frame or over a separator the highlight stays where it was.
            if (level < 0 || row < 0) return;
            if (!selectable(Level(level)->Rows[static_cast<std::size_t>(row)].Item)) return;
            // Without this, every move within that row would close its sub-menu and open it again
            // through openSub, clearing the highlight inside it.
            if (Level(level)->Highlight == row && FOpen > level + 1) return;  // its sub-menu is open
            Level(level)->SetHighlight(row);
            // Opens the row's sub-menu without highlighting in it; for a plain item this just
            // closes deeper levels.
            openSub(level, false);
            return;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // A press inside a level does nothing; items are chosen on release.
            if (level < 0) Close();
            return;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            // A release on a row chooses it, in whichever level it lies.
            if (level >= 0 && row >= 0) choose(level, row);
            return;
        default:
            return;
    }
}

void TMenuWindow::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_MOUSEACTIVATE:
            // A press on a menu leaves the form it belongs to active.
            Message.Result = MA_NOACTIVATE;
            return;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_LBUTTONDBLCLK:
            // Pointer messages reaching a window while no menu is open are still taken here and go
            // nowhere.
            if (gTracker && gTracker->Active())
                gTracker->Mouse(this, Message.Msg == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : Message.Msg,
                                LParamToPoint(Message.LParam));
            Message.Result = 0;
            return;
        default:
            break;
    }
    TCustomControl::Dispatch(Message);
}

}  // namespace

namespace MenuTracker {

void Open(TMenu* Menu, TMenuItem* Items, TPoint ScreenPoint, TMenuTrackerOwner* Owner) {
    tracker().Open(Menu, Items, ScreenPoint, Owner);
}
// Owner and Active answer none and false until a menu has first been opened; the tracker is not
// created by them.
TMenuTrackerOwner* Owner() { return gTracker ? gTracker->Owner() : nullptr; }
bool Active() { return gTracker && gTracker->Active(); }
void Close() {
    if (gTracker) gTracker->Close();
}
void HighlightFirst() {
    if (gTracker && gTracker->Active()) gTracker->HighlightFirst();
}

namespace {

// Keys whose press the open menu took: their releases are the menu's too.
std::bitset<256> gKeysTaken;

// The keys the menu acts on as keys; every other one matters only for the
// character it types.
bool menuKey(Word Key) {
    // These go to KeyDown without being translated; every other key only matters through its
    // character.
    switch (Key) {
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool TakeKey(const MSG& Msg) {
    // Only the low byte is kept, so the index always falls within the 256 bits.
    const std::size_t key = static_cast<std::size_t>(Msg.wParam) & 0xFF;
    switch (Msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // A key pressed while no menu is open is the form's: clearing its mark lets its
            // release through even if an earlier press of it was taken.
            if (!Active()) {
                // A press of its own: its release is no longer the menu's.
                gKeysTaken.reset(key);
                return false;
            }
            // Marked before acting, so keys that close the menu (Enter, Esc, Alt, F10) still have
            // their releases taken after it has closed.
            gKeysTaken.set(key);
            // Not translated when the menu acts on it: Enter's character
            // would otherwise reach a control after the item ran.
            if (menuKey(static_cast<Word>(key)))
                gTracker->KeyDown(static_cast<Word>(key));
            else
                TranslateMessage(Msg);
            return true;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (gKeysTaken.test(key)) {
                gKeysTaken.reset(key);
                return true;
            }
            // A release while the menu is open is taken even when its press came before the menu
            // opened.
            return Active();
        case WM_CHAR:
        case WM_SYSCHAR:
            // Characters reach KeyPress only while a menu is open; otherwise they pass on.
            if (!Active()) return false;
            gTracker->KeyPress(static_cast<WideChar>(Msg.wParam));
            return true;
        case WM_DEADCHAR:
            // Dead-key messages are swallowed while a menu is open, like every other key message.
            return Active();
        default:
            return false;
    }
}

// Shift is not looked at: the tracker acts on the key alone.
bool KeyDown(Word Key, TShiftState) { return gTracker && gTracker->KeyDown(Key); }
bool KeyPress(WideChar Key) { return gTracker && gTracker->KeyPress(Key); }
TCustomControl* LevelWindow(int Level) { return gTracker ? gTracker->Level(Level) : nullptr; }
int Highlighted(int Level) {
    TMenuWindow* w = gTracker ? gTracker->Level(Level) : nullptr;
    // The index counts rows of visible items, not the item's index in its parent.
    return w ? w->Highlight : -1;
}
TRect ItemRect(int Level, int Index) {
    TMenuWindow* w = gTracker ? gTracker->Level(Level) : nullptr;
    // Index is a row index as in Highlighted; an out-of-range index answers an empty rectangle.
    return w ? w->RowRect(Index) : Rect(0, 0, 0, 0);
}

}  // namespace MenuTracker

}  // namespace kiv
