// TTabSheet and TPageControl: membership of sheets, the active page, tab
// geometry, user changes (click, arrows, Ctrl+Tab) and painting.
#include "platform/controls/PageControl.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Forms.h"

namespace kiv {

namespace {

constexpr int kTabPadding = 6;   // each side of a tab's caption
constexpr int kImageSpacing = 3; // between a tab's image and its caption

int captionWidth(TFont* font, const WideString& text) {
    // Measures on a 1x1 image canvas, so no window handle is needed; DT_CALCRECT widens the empty
    // rectangle to the text's extent without drawing.
    TImageCanvas measure(1, 1);
    measure.SetFont(font);
    TRect r = Rect(0, 0, 0, 0);
    DrawText(&measure, text, r, DT_CALCRECT | DT_SINGLELINE);
    return r.Width();
}

}  // namespace

// ---- TTabSheet ----

TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
    FColor = clBtnFace;
    FVisible = false;
    FAlign = alClient;
}

// Leaving the page control takes the sheet out of its list and lets it choose another active page.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* Value) {
    if (FPageControl == Value) return;
    // The sheet leaves the old control before it is reparented; insertPage then appends it as the
    // last page and makes it active if the control had none.
    if (FPageControl) FPageControl->removePage(this);
    SetParent(Value);
    if (Value) Value->insertPage(this);
}

int TTabSheet::GetPageIndex() const {
    if (!FPageControl) return -1;
    const auto& pages = FPageControl->FPages;
    // The index counts every page, including pages whose tab is hidden.
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int Value) {
    if (!FPageControl) return;
    auto& pages = FPageControl->FPages;
    // The sheet is erased before the clamp, so the clamp uses the shortened list: with 3 pages, 10
    // becomes 2 (last) and -4 becomes 0.
    pages.erase(std::find(pages.begin(), pages.end(), this));
    Value = std::clamp(Value, 0, static_cast<int>(pages.size()));
    pages.insert(pages.begin() + Value, this);
    FPageControl->Invalidate();
}

int TTabSheet::GetTabIndex() const {
    if (!FPageControl || !FTabVisible) return -1;
    // Only visible tabs before this sheet are counted: for A, hidden B, C, the sheet C gets 1.
    int index = 0;
    for (TTabSheet* p : FPageControl->FPages) {
        if (p == this) return index;
        if (p->FTabVisible) ++index;
    }
    return -1;
}

void TTabSheet::SetImageIndex(int Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::SetTabVisible(bool Value) {
    if (FTabVisible == Value) return;
    FTabVisible = Value;
    if (FPageControl) {
        // The flag is already false, so FindNextPage cannot return this sheet; when no other tab
        // is visible it gives nullptr and no page stays active.
        if (!Value && FPageControl->FActivePage == this)
            FPageControl->SetActivePage(FPageControl->FindNextPage(this, true, true));
        FPageControl->Invalidate();
    }
}

void TTabSheet::Paint() {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(GetClientRect());
}

void TTabSheet::Dispatch(TMessage& Message) {
    // A new caption changes the tab's width, so the whole row is repainted.
    if (Message.Msg == CM_TEXTCHANGED && FPageControl) FPageControl->Invalidate();
    TCustomControl::Dispatch(Message);
}

// ---- TPageControl ----

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
    // This assignment replaces the inherited style flags instead of adding to them.
    FControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque;
    FColor = clBtnFace;
    FWidth = 289;
    FHeight = 193;
    FTabStop = true;
    FImageLink = std::make_unique<TChangeLink>();
    // Any change reported by the image list repaints the tabs.
    FImageLink->OnChange = [this](TObject*) { Invalidate(); };
}

TPageControl::~TPageControl() {
    // SetImages(nullptr) detaches the change link before the link is destroyed.
    SetImages(nullptr);
    // The sheets are not freed; clearing their back pointer keeps their later SetPageControl calls
    // away from this control.
    for (TTabSheet* p : std::vector<TTabSheet*>(FPages)) p->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

TTabSheet* TPageControl::GetPages(int Index) const {
    if (Index < 0 || Index >= GetPageCount())
        throw EListError(u"List index out of bounds (" + Utf8ToUtf16(std::to_string(Index)) + u")");
    return FPages[static_cast<size_t>(Index)];
}

void TPageControl::insertPage(TTabSheet* Page) {
    FPages.push_back(Page);
    Page->FPageControl = this;
    // Only a sheet added while no page is active is shown; the others keep the hidden state set by
    // their constructor.
    if (!FActivePage) SetActivePage(Page);
    Invalidate();
}

void TPageControl::removePage(TTabSheet* Page) {
    // The successor is found before the erase, because FindNextPage needs the sheet's position.
    TTabSheet* next = FActivePage == Page ? FindNextPage(Page, true, true) : FActivePage;
    FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
    Page->FPageControl = nullptr;
    // A lone visible tab makes FindNextPage return the removed sheet itself; that case leaves no
    // page active.
    if (next == Page) next = nullptr;
    if (FActivePage == Page) {
        // The active page is cleared first, so SetActivePage neither returns early nor hides the
        // removed sheet.
        FActivePage = nullptr;
        SetActivePage(next);
    }
    Invalidate();
}

void TPageControl::SetActivePage(TTabSheet* Page) {
    // Sheets of another control are refused; nullptr is allowed and means that no page is active.
    if (Page && Page->FPageControl != this) return;
    if (Page == FActivePage) return;
    TTabSheet* old = FActivePage;
    // The focus inside the old sheet moves to the page control itself.
    if (old && old->HandleAllocated() && IsChild(old->GetHandle(), GetFocus()) && CanFocus()) SetFocus();
    FActivePage = Page;
    if (Page) {
        Page->BringToFront();
        Page->SetVisible(true);
    }
    if (old) old->SetVisible(false);
    Invalidate();
}

int TPageControl::GetActivePageIndex() const { return FActivePage ? FActivePage->GetPageIndex() : -1; }

void TPageControl::SetActivePageIndex(int Value) {
    // An index out of range clears the active page instead of throwing, unlike GetPages.
    SetActivePage(Value >= 0 && Value < GetPageCount() ? FPages[static_cast<size_t>(Value)] : nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const {
    const int n = GetPageCount();
    if (n == 0) return nullptr;
    auto it = std::find(FPages.begin(), FPages.end(), CurPage);
    // An unknown CurPage, such as nullptr, starts one step before the ends: with n = 3 going
    // forward, i = 2 and the first step lands on page 0.
    int i = it == FPages.end() ? (GoForward ? n - 1 : 0) : static_cast<int>(it - FPages.begin());
    // n steps visit every page once and end on CurPage itself, so a sole visible page can be
    // returned.
    for (int k = 0; k < n; ++k) {
        // Adding n before the modulo keeps the backward step from 0 at n-1 instead of -1.
        i = GoForward ? (i + 1) % n : (i + n - 1) % n;
        TTabSheet* p = FPages[static_cast<size_t>(i)];
        if (!CheckTabVisible || p->FTabVisible) return p;
    }
    return nullptr;
}

bool TPageControl::changeByUser(TTabSheet* Page) {
    // A null page or the current one fires no events, so stepping with a single visible tab does
    // nothing.
    if (!Page || Page == FActivePage) return false;
    bool allow = true;
    // allow starts true; a handler sets it false to veto the change.
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return false;
    SetActivePage(Page);
    if (OnChange) OnChange(this);
    return true;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
    changeByUser(FindNextPage(FActivePage, GoForward, CheckTabVisible));
}

TTabSheet* TPageControl::visibleTab(int TabIndex) const {
    for (TTabSheet* p : FPages) {
        // Hidden tabs are skipped without counting, because && short-circuits: for A, hidden B, C,
        // index 1 makes A count down to 0, skips B and returns C.
        if (p->FTabVisible && TabIndex-- == 0) return p;
    }
    return nullptr;
}

void TPageControl::SetImages(TCustomImageList* Value) {
    if (Value == FImages) return;
    ReplaceImageList(this, FImageLink.get(), FImages, Value);
    // The row of tabs may change height: the sheets follow.
    Realign();
    Invalidate();
}

void TPageControl::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    // When the image list is freed, the pointer is dropped and the layout is redone, since the tab
    // height may shrink.
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        Realign();
        Invalidate();
    }
}

bool TPageControl::hasImage(const TTabSheet* Page) const {
    // An index outside the list draws no image and adds no width.
    return FImages && Page->FImageIndex >= 0 && Page->FImageIndex < FImages->GetCount();
}

int TPageControl::TabHeight() {
    TImageCanvas measure(1, 1);
    measure.SetFont(GetFont());
    const int text = measure.TextHeight(u"0") + 6;
    // For example, text 13 high gives 19; with 16-pixel images the row is max(19, 22) = 22.
    return FImages ? std::max(text, FImages->GetHeight() + 6) : text;
}

TRect TPageControl::TabRect(int TabIndex) {
    const int h = TabHeight();
    // Tabs start 2 pixels in and span y 2..h; a 40-pixel caption with no image is 52 wide, so the
    // first tab spans x 2..54 and the next starts at 54.
    int x = 2;
    int index = 0;
    for (TTabSheet* p : FPages) {
        if (!p->FTabVisible) continue;
        int w = captionWidth(GetFont(), p->GetCaption()) + 2 * kTabPadding;
        if (hasImage(p)) w += FImages->GetWidth() + kImageSpacing;
        if (index == TabIndex) return Rect(x, 2, x + w, h);
        x += w;
        ++index;
    }
    // An index past the visible tabs gives an empty rectangle.
    return Rect(0, 0, 0, 0);
}

int TPageControl::IndexOfTabAt(int X, int Y) {
    int index = 0;
    for (TTabSheet* p : FPages) {
        if (!p->FTabVisible) continue;
        TRect r = TabRect(index);
        // The active tab is tested with the enlarged rectangle it is painted with, so its raised
        // margins also hit.
        if (p == FActivePage) r = Rect(r.Left - 2, 0, r.Right + 2, r.Bottom + 1);
        if (r.Contains(TPoint{X, Y})) return index;
        ++index;
    }
    return -1;
}

void TPageControl::AdjustClientRect(TRect& Rect) {
    // The client area is inset 4 pixels on each side and below the tab row, so alClient sheets
    // fill the inside of the frame.
    Rect = kiv::Rect(Rect.Left + 4, Rect.Top + TabHeight() + 4, Rect.Right - 4, Rect.Bottom - 4);
}

void TPageControl::Paint() {
    TCanvas* c = GetCanvas();
    const TRect client = GetClientRect();
    const int h = TabHeight();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(client);
    auto fill = [c](TColor color, const TRect& r) {
        c->GetBrush()->SetColor(color);
        c->FillRect(r);
    };
    // The raised frame of the page area.
    const TRect f = Rect(client.Left, h, client.Right, client.Bottom);
    // Highlight on the top and left edges and dark shadow with an inner shadow line on the bottom
    // and right give the raised look.
    fill(clBtnHighlight, Rect(f.Left, f.Top, f.Right - 1, f.Top + 1));
    fill(clBtnHighlight, Rect(f.Left, f.Top, f.Left + 1, f.Bottom - 1));
    fill(cl3DDkShadow, Rect(f.Left, f.Bottom - 1, f.Right, f.Bottom));
    fill(cl3DDkShadow, Rect(f.Right - 1, f.Top, f.Right, f.Bottom));
    fill(clBtnShadow, Rect(f.Left + 1, f.Bottom - 2, f.Right - 1, f.Bottom - 1));
    fill(clBtnShadow, Rect(f.Right - 2, f.Top + 1, f.Right - 1, f.Bottom - 1));
    c->SetFont(GetFont());
    int index = 0;
    for (TTabSheet* p : FPages) {
        if (!p->FTabVisible) continue;
        // index counts only visible tabs, matching TabRect's numbering.
        TRect t = TabRect(index++);
        const bool active = p == FActivePage;
        // The active tab stands two pixels taller and wider and joins the page.
        if (active) t = Rect(t.Left - 2, 0, t.Right + 2, h + 1);
        // For the active tab, filling to h+1 covers the frame's top highlight at y = h, so the tab
        // joins the page.
        fill(FColor, Rect(t.Left, t.Top, t.Right, t.Bottom));
        fill(clBtnHighlight, Rect(t.Left, t.Top + 2, t.Left + 1, t.Bottom));
        fill(clBtnHighlight, Rect(t.Left + 2, t.Top, t.Right - 2, t.Top + 1));
        fill(clBtnHighlight, Rect(t.Left + 1, t.Top + 1, t.Left + 2, t.Top + 2));
        fill(cl3DDkShadow, Rect(t.Right - 1, t.Top + 2, t.Right, t.Bottom));
        fill(clBtnShadow, Rect(t.Right - 2, t.Top + 1, t.Right - 1, t.Bottom));
        TRect text = t;
        if (hasImage(p)) {
            const int x = t.Left + kTabPadding;
            FImages->Draw(c, x, t.Top + (t.Height() - FImages->GetHeight()) / 2, p->FImageIndex);
            // The text rectangle starts past the image less the padding, so centering keeps equal
            // padding: a tab at x 2 with 16-pixel images gives text.Left = 8 + 16 + 3 - 6 = 21.
            text.Left = x + FImages->GetWidth() + kImageSpacing - kTabPadding;
        }
        // A clear brush draws the caption without its own background over the tab fill; the solid
        // brush is restored for the next fill.
        c->GetBrush()->SetStyle(bsClear);
        DrawText(c, p->GetCaption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        c->GetBrush()->SetStyle(bsSolid);
        // Only the active tab gets the focus rectangle; WM_SETFOCUS and WM_KILLFOCUS repaint to
        // add or remove it.
        if (active && Focused()) c->DrawFocusRect(Rect(t.Left + 3, t.Top + 3, t.Right - 3, t.Bottom - 2));
    }
}

void TPageControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_LBUTTONDOWN: {
            const TPoint p = LParamToPoint(Message.LParam);
            const int tab = IndexOfTabAt(p.X, p.Y);
            if (tab >= 0) {
                // A click on a tab also focuses the control, so the arrow keys then switch pages.
                if (CanFocus() && !Focused()) SetFocus();
                // The hit index counts visible tabs only, so visibleTab maps it back to its sheet.
                changeByUser(visibleTab(tab));
            }
            break;
        }
        case WM_GETDLGCODE:
            // Asking for arrows keeps dialog navigation from taking them, so they arrive as
            // WM_KEYDOWN; the return skips the inherited handler.
            Message.Result = DLGC_WANTARROWS;
            return;
        case WM_KEYDOWN:
            if (Message.WParam == VK_LEFT || Message.WParam == VK_RIGHT) {
                // Right steps forward and Left back, wrapping around through FindNextPage; other
                // keys fall through.
                SelectNextPage(Message.WParam == VK_RIGHT);
                Message.Result = 0;
                return;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Invalidate();
            break;
        case CM_DIALOGKEY: {
            // Ctrl+Tab while the focus is on the control or inside it.
            const HWND focus = GetFocus();
            // inside covers the control itself and any window nested in it.
            const bool inside = HandleAllocated() && (focus == FHandle || IsChild(FHandle, focus));
            // A negative GetKeyState means the key is down; Shift reverses the direction.
            if (Message.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 && inside) {
                SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
                Message.Result = 1;
                return;
            }
            break;
        }
        case CM_DIALOGCHAR:
            // A tab's accelerator picks its page.
            for (TTabSheet* p : FPages) {
                if (p->FTabVisible && IsAccel(static_cast<Word>(Message.WParam), p->GetCaption()) &&
                    IsShowing()) {
                    changeByUser(p);
                    Message.Result = 1;
                    return;
                }
            }
            break;
        case CM_FONTCHANGED:
            // A new font changes TabHeight, so the sheets realign to the new page area.
            Realign();
            Invalidate();
            break;
        default:
            break;
    }
    // Every message that did not return early also reaches the inherited handler.
    TCustomControl::Dispatch(Message);
}

}  // namespace kiv
