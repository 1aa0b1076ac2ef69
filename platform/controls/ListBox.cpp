// The list box.
//
// Order of the file: the items (a TStrings over the list's records, which
// keeps the selection on its item as items come and go); settings; geometry
// (row heights, whole rows, the scroll bar, what lies where); selection and
// the notifications to the parent; the message table and the class's own
// window procedure (LB_ messages, keys, mouse, wheel, scrolling); painting,
// standard and owner-drawn.
#include "platform/controls/ListBox.h"
#include "platform/controls/StringListMessages.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Text.h"
#include "platform/windows/ScrollBar.h"

namespace kiv {

namespace {

// Rows the wheel scrolls for one notch.
constexpr int kWheelLines = 3;

}  // namespace

// ---- Items ----

class TCustomListBox::TListBoxStrings : public TStrings {
public:
    explicit TListBoxStrings(TCustomListBox* owner) : FOwner(owner) {}

    int GetCount() const override { return FOwner->GetCount(); }
    WideString Get(int Index) const override {
        check(Index);
        return FOwner->FList[static_cast<size_t>(Index)].Text;
    }
    void Put(int Index, const WideString& S) override {
        check(Index);
        Item& item = FOwner->FList[static_cast<size_t>(Index)];
        item.Text = S;
        // Changed text must be measured again: a measured row is marked -1 and counted as
        // unmeasured once, never twice.
        if (item.Height >= 0) {
            item.Height = -1;
            ++FOwner->FUnmeasured;
        }
        FOwner->itemsChanged();
    }
    TObject* GetObject(int Index) const override {
        check(Index);
        return FOwner->FList[static_cast<size_t>(Index)].Data;
    }
    void PutObject(int Index, TObject* AObject) override {
        check(Index);
        // Only the data changes; nothing is repainted or remeasured.
        FOwner->FList[static_cast<size_t>(Index)].Data = AObject;
    }
    void Insert(int Index, const WideString& S) override { InsertObject(Index, S, nullptr); }
    void InsertObject(int Index, const WideString& S, TObject* AObject) override {
        // Index may equal the count, which appends.
        if (Index < 0 || Index > GetCount()) Error(u"List index out of bounds (%d)", Index);
        // The new item starts unmeasured, with height -1.
        FOwner->FList.insert(FOwner->FList.begin() + Index, Item{S, AObject, -1});
        FOwner->itemInserted(Index);
    }
    void Delete(int Index) override {
        check(Index);
        FOwner->FList.erase(FOwner->FList.begin() + Index);
        FOwner->itemDeleted(Index);
    }
    void Clear() override {
        FOwner->FList.clear();
        FOwner->itemsCleared();
    }

protected:
    void SetUpdateState(bool Updating) override {
        // While updating, itemsChanged does nothing; ending the update runs it once for everything
        // changed meanwhile.
        FOwner->FUpdating = Updating;
        if (!Updating) FOwner->itemsChanged();
    }

private:
    void check(int Index) const {
        if (Index < 0 || Index >= GetCount()) Error(u"List index out of bounds (%d)", Index);
    }
    TCustomListBox* FOwner;
};

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TListBoxStrings>(this)) {
    // Default size 121 x 97 in the window colour, as a tab stop.
    FControlStyle = csSetCaption | csOpaque | csDoubleClicks | csCaptureMouse;
    FWidth = 121;
    FHeight = 97;
    FColor = clWindow;
    FTabStop = true;
}

TCustomListBox::~TCustomListBox() = default;

TStrings* TCustomListBox::GetItems() const { return FItems.get(); }

void TCustomListBox::SetItems(const TStrings* Value) { FItems->Assign(Value); }

void TCustomListBox::Clear() { FItems->Clear(); }

void TCustomListBox::itemInserted(int index) {
    ++FUnmeasured;
    // Inserting at or before the selection moves it down one: selection 2 with an insert at 1
    // becomes 3.
    if (FItemIndex >= index) ++FItemIndex;
    // The caret moves only when the list already had items, so the first item inserted leaves the
    // caret at 0.
    if (FCaretIndex >= index && GetCount() > 1) ++FCaretIndex;
    itemsChanged();
}

void TCustomListBox::itemDeleted(int index) {
    // The deleted item's height is gone, so the unmeasured count is recounted from the rest.
    FUnmeasured = 0;
    for (const Item& item : FList) FUnmeasured += item.Height < 0;
    // Deleting the selected item leaves no selection; deleting one above it moves the selection up
    // one.
    if (FItemIndex == index) {
        FItemIndex = -1;
    } else if (FItemIndex > index) {
        --FItemIndex;
    }
    if (FCaretIndex > index) --FCaretIndex;
    // The caret stays in 0 .. count - 1, and at 0 for an empty list.
    FCaretIndex = std::clamp(FCaretIndex, 0, std::max(0, GetCount() - 1));
    itemsChanged();
}

void TCustomListBox::itemsCleared() {
    FItemIndex = -1;
    FTopIndex = 0;
    FCaretIndex = 0;
    FUnmeasured = 0;
    itemsChanged();
}

void TCustomListBox::itemsChanged() {
    if (FUpdating) return;
    // The list may have shrunk, so the top index is pulled back into range.
    FTopIndex = std::min(FTopIndex, maxTopIndex());
    updateScrollBar();
    Invalidate();
}

// ---- Settings ----

void TCustomListBox::SetItemIndex(int Value) {
    // An index outside the list means no selection; this path never notifies the parent.
    if (Value < 0 || Value >= GetCount()) Value = -1;
    if (Value == FItemIndex) return;
    select(Value, false);
}

void TCustomListBox::SetTopIndex(int Value) {
    // Clamped to 0 .. maxTopIndex, so the list does not scroll past a full last page.
    Value = std::clamp(Value, 0, maxTopIndex());
    if (Value == FTopIndex) return;
    FTopIndex = Value;
    updateScrollBar();
    Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    // Every row is to be measured again, and the window is rebuilt because CreateParams turns the
    // style into LBS_ bits.
    for (Item& item : FList) item.Height = -1;
    FUnmeasured = GetCount();
    RecreateWnd();
    applyIntegralHeight();
    itemsChanged();
}

int TCustomListBox::GetItemHeight() const {
    // A standard list uses the height set by LB_SETITEMHEIGHT, or else the font's text height.
    if (FStyle == lbStandard) return FStandardHeight > 0 ? FStandardHeight : textHeight();
    return FItemHeight;
}

void TCustomListBox::SetItemHeight(int Value) {
    // A height of zero or less is ignored.
    if (Value <= 0 || Value == FItemHeight) return;
    FItemHeight = Value;
    for (Item& item : FList) item.Height = -1;
    FUnmeasured = GetCount();
    applyIntegralHeight();
    itemsChanged();
}

void TCustomListBox::SetIntegralHeight(bool Value) {
    if (FIntegralHeight == Value) return;
    FIntegralHeight = Value;
    applyIntegralHeight();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
    applyIntegralHeight();
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= LBS_NOTIFY | LBS_HASSTRINGS;
    if (FStyle == lbOwnerDrawFixed) Params.Style |= LBS_OWNERDRAWFIXED;
    if (FStyle == lbOwnerDrawVariable) Params.Style |= LBS_OWNERDRAWVARIABLE;
    if (!FIntegralHeight) Params.Style |= LBS_NOINTEGRALHEIGHT;
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
    Params.Style &= ~WS_CLIPCHILDREN;
    Params.WindowClass.style = CS_DBLCLKS;
    // The window class's procedure is ClassWndProc, so input and LB_ messages reach classMessage.
    Params.WindowClass.lpfnWndProc = ClassWndProc;
}

void TCustomListBox::CreateWnd() {
    TCustomControl::CreateWnd();
    // The client size is known now, so the top index and the scroll bar are fitted to it.
    FTopIndex = std::min(FTopIndex, maxTopIndex());
    updateScrollBar();
}

// ---- Geometry ----

int TCustomListBox::textHeight() const {
    // Cached until a font change clears it; "Wg" spans both ascender and descender, and the result
    // is at least 1.
    if (FTextHeight <= 0) {
        TImageCanvas measure(1, 1);
        measure.SetFont(GetFont());
        FTextHeight = std::max(1, measure.TextHeight(u"Wg"));
    }
    return FTextHeight;
}

// Variable rows are measured once each, by the owner, when the window exists
// to ask through; until then they count as ItemHeight.
void TCustomListBox::ensureMeasured() const {
    if (FStyle != lbOwnerDrawVariable || FUnmeasured == 0 || !FHandle) return;
    // The cache is filled from a const method; the count is cleared before asking, so a call made
    // during the parent's reply returns at once.
    auto* self = const_cast<TCustomListBox*>(this);
    self->FUnmeasured = 0;
    for (size_t i = 0; i < FList.size(); ++i) {
        if (FList[i].Height >= 0) continue;
        MEASUREITEMSTRUCT m;
        m.CtlType = ODT_LISTBOX;
        m.CtlID = static_cast<UINT>(GetWindowLong(FHandle, GWL_ID));
        m.itemID = static_cast<UINT>(i);
        m.itemHeight = static_cast<UINT>(FItemHeight);
        m.itemData = reinterpret_cast<ULONG_PTR>(FList[i].Data);
        m.hwndItem = FHandle;
        self->NotifyParent(WM_MEASUREITEM, m.CtlID, PtrToLParam(&m));
        // The size is checked again because the parent's reply may have changed the list; heights
        // are kept in 1 .. 32767.
        if (i < FList.size()) self->FList[i].Height = std::clamp(static_cast<int>(m.itemHeight), 1, 32767);
    }
}

int TCustomListBox::rowHeight(int index) const {
    if (FStyle != lbOwnerDrawVariable) return GetItemHeight();
    ensureMeasured();
    const int h = FList[static_cast<size_t>(index)].Height;
    // A row without a positive height counts as ItemHeight.
    return h > 0 ? h : FItemHeight;
}

int TCustomListBox::clientHeight() const { return GetClientRect().Height(); }

// Rows wholly inside the client area from the top index, at least one.
int TCustomListBox::fullRows() const {
    const int height = clientHeight();
    // Fixed rows: a 100-pixel client with 16-pixel rows holds 6.
    if (FStyle != lbOwnerDrawVariable) return std::max(1, height / GetItemHeight());
    int rows = 0, used = 0;
    for (int i = FTopIndex; i < GetCount(); ++i) {
        used += rowHeight(i);
        // A partly shown last row is not counted.
        if (used > height) break;
        ++rows;
    }
    return std::max(1, rows);
}

// The top index at which the last item just shows at the bottom.
int TCustomListBox::maxTopIndex() const {
    const int count = GetCount();
    if (count == 0) return 0;
    const int height = clientHeight();
    // Fixed rows: 20 items and 6 whole rows give 14, so items 14 to 19 fill the view.
    if (FStyle != lbOwnerDrawVariable) return std::max(0, count - std::max(1, height / GetItemHeight()));
    int top = count - 1, used = rowHeight(top);
    while (top > 0 && used + rowHeight(top - 1) <= height) used += rowHeight(--top);
    return top;
}

int TCustomListBox::integralHeight(int height) const {
    // Variable rows cannot all be whole at every position, so such a list keeps any height.
    if (!FIntegralHeight || FStyle == lbOwnerDrawVariable) return height;
    const int frame = FrameExtent().cy;
    const int row = GetItemHeight();
    // The height snaps down to whole rows plus the frame, at least one row: 90 pixels with a
    // 4-pixel frame and 16-pixel rows give 5 rows, 84.
    const int rows = std::max(1, (height - frame) / row);
    return rows * row + frame;
}

void TCustomListBox::applyIntegralHeight() {
    const int h = integralHeight(FHeight);
    if (h != FHeight) SetBounds(FLeft, FTop, FWidth, h);
}

void TCustomListBox::UpdateBoundsRect(const TRect& R) {
    // Every bounds change, however it is made, goes through the same snapping.
    TCustomControl::UpdateBoundsRect(Bounds(R.Left, R.Top, R.Width(), integralHeight(R.Height())));
}

void TCustomListBox::updateScrollBar() {
    if (!FHandle || FUpdating) return;
    // One page is what shows at the end, so that the largest position is the
    // largest top index.
    const int count = GetCount();
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(0, count - 1);
    // A scroll bar's largest position is nMax - nPage + 1: 20 items with 6 rows give nMax 19 and
    // page 6, so 14, the maxTopIndex.
    si.nPage = static_cast<UINT>(count - maxTopIndex());
    si.nPos = FTopIndex;
    SetScrollInfo(FHandle, SB_VERT, si, true);
    // The bar took or gave back width, never height: the rows stay as they are.
}

void TCustomListBox::makeVisible(int index) {
    if (index < 0 || index >= GetCount()) return;
    // An item above the view becomes the top row.
    if (index < FTopIndex) {
        SetTopIndex(index);
        return;
    }
    const int height = clientHeight();
    int top = FTopIndex;
    int bottom = 0;
    // Sums the rows from the top through the item, then drops top rows until they fit; a row
    // taller than the client stops with the item itself on top.
    for (int i = top; i <= index; ++i) bottom += rowHeight(i);
    while (bottom > height && top < index) bottom -= rowHeight(top++);
    SetTopIndex(top);
}

TRect TCustomListBox::ItemRect(int Index) const {
    if (Index < 0 || Index >= GetCount()) return TRect{};
    const int width = GetClientRect().Width();
    int top = 0;
    if (FStyle != lbOwnerDrawVariable) {
        // Rows above the top index get a negative top, off the client area.
        top = (Index - FTopIndex) * GetItemHeight();
    } else if (Index >= FTopIndex) {
        for (int i = FTopIndex; i < Index; ++i) top += rowHeight(i);
    } else {
        for (int i = Index; i < FTopIndex; ++i) top -= rowHeight(i);
    }
    return Rect(0, top, width, top + rowHeight(Index));
}

// The item whose row holds client y (from the top index down); -1 above
// the first row shown or below the last item.
int TCustomListBox::itemAtY(int y) const {
    if (y < 0) return -1;
    if (FStyle != lbOwnerDrawVariable) {
        // Worked in 64 bits so a large y added to the top index cannot wrap.
        const Int64 index = FTopIndex + static_cast<Int64>(y) / GetItemHeight();
        return index < GetCount() ? static_cast<int>(index) : -1;
    }
    int top = 0;
    for (int i = FTopIndex; i < GetCount(); ++i) {
        top += rowHeight(i);
        if (y < top) return i;
    }
    return -1;
}

int TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) const {
    if (!GetClientRect().Contains(Pos)) return -1;
    const int index = itemAtY(Pos.Y);
    if (index >= 0) return index;
    // Inside the client but below the last item: -1 when Existing, else the count, the place after
    // the last item.
    return Existing ? -1 : GetCount();
}

// ---- Selection and notifications ----

void TCustomListBox::select(int index, bool notifyParent) {
    const int old = FItemIndex;
    FItemIndex = index;
    if (index >= 0) {
        // The caret follows the selection and the item is scrolled into view; clearing the
        // selection (-1) leaves both as they were.
        FCaretIndex = index;
        makeVisible(index);
    }
    if (old != index) Invalidate();
    // Repaint and LBN_SELCHANGE come only on a real change, and the parent hears only when
    // notifyParent asks.
    if (notifyParent && old != index) notify(LBN_SELCHANGE);
}

void TCustomListBox::notify(int code) {
    // Without a window there is no control id to send.
    if (!FHandle) return;
    NotifyParent(WM_COMMAND, MAKEWPARAM(GetWindowLong(FHandle, GWL_ID), code),
                 reinterpret_cast<LPARAM>(FHandle));
}

// Selects the item at an index clamped into the list, as the user did.
void TCustomListBox::moveBy(int index) {
    if (GetCount() == 0) return;
    select(std::clamp(index, 0, GetCount() - 1), true);
}

// ---- Message table ----

void TCustomListBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CN_COMMAND:
            // Selection and double-click notifications arriving as CN_COMMAND become Click and
            // DblClick.
            switch (HIWORD(Message.WParam)) {
                case LBN_SELCHANGE:
                    Click();
                    break;
                case LBN_DBLCLK:
                    DblClick();
                    break;
                default:
                    break;
            }
            break;
        case CN_DRAWITEM:
            cnDrawItem(Message);
            break;
        case CN_MEASUREITEM:
            cnMeasureItem(Message);
            break;
        case WM_WINDOWPOSCHANGING:
            // The height is snapped before the window moves, unless its size is not changing.
            if (auto* wp = LParamToPtr<WINDOWPOS>(Message.LParam); wp && !(wp->flags & SWP_NOSIZE))
                wp->cy = integralHeight(wp->cy);
            TCustomControl::Dispatch(Message);
            break;
        case WM_SIZE:
            TCustomControl::Dispatch(Message);
            // A new height changes how many rows fit, so the top index and the scroll bar are
            // fitted again.
            FTopIndex = std::min(FTopIndex, maxTopIndex());
            updateScrollBar();
            Invalidate();
            break;
        case WM_ERASEBKGND:
            Message.Result = 1;  // Paint covers every pixel
            break;
        case WM_GETDLGCODE:
            // Arrows and typed characters stay with the list instead of moving the dialog's focus.
            Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
            break;
        case CM_FONTCHANGED:
            // Cleared before the base handler, so every later measurement uses the new font.
            FTextHeight = 0;
            TCustomControl::Dispatch(Message);
            applyIntegralHeight();
            itemsChanged();
            break;
        default:
            TCustomControl::Dispatch(Message);
            break;
    }
}

// The list-box window class's procedure, the control's default window
// procedure: what the control's own handlers leave comes here through
// DefaultHandler, and a caller may send it a message directly with
// CallWindowProc (a drop-down tells it of a focus it does not really get).
LRESULT TCustomListBox::ClassWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* list = dynamic_cast<TCustomListBox*>(FindControl(hwnd));
    // A window with no list box behind it gets the default procedure.
    if (!list) return DefWindowProc(hwnd, msg, wParam, lParam);
    bool handled = true;
    const LRESULT result = list->classMessage(msg, wParam, lParam, handled);
    // Whatever classMessage leaves with handled false goes on to DefWindowProc.
    return handled ? result : DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT TCustomListBox::classMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
    switch (msg) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The focus rectangle follows what this procedure was told.
            FHasFocus = msg == WM_SETFOCUS;
            Invalidate();
            // handled false lets the default procedure also see the focus change.
            handled = false;
            return 0;
        case WM_KEYDOWN:
            keyDown(static_cast<Word>(wParam));
            return 0;
        case WM_CHAR:
            charTyped(static_cast<WideChar>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            press(LParamToPoint(lParam), msg == WM_LBUTTONDBLCLK);
            return 0;
        case WM_MOUSEMOVE:
            if (FTracking) track(LParamToPoint(lParam));
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
        case WM_CANCELMODE:
            FTracking = false;
            // Tracking ends, and the message goes on to the default procedure.
            handled = false;
            return 0;
        case WM_MOUSEWHEEL:
            // The high word is the signed wheel delta: +120 per notch scrolls up 3 rows and +240
            // up 6, while integer division makes a delta under 120 scroll nothing.
            SetTopIndex(FTopIndex - static_cast<SmallInt>(HIWORD(wParam)) / WHEEL_DELTA * kWheelLines);
            return 0;
        case WM_VSCROLL:
            scroll(LOWORD(wParam));
            return 0;
        default:
            return listMessage(msg, wParam, lParam, handled);
    }
}

// ---- LB_ messages ----

int TCustomListBox::findString(WPARAM start, const char16_t* text, bool exact) const {
    return FindListString(*FItems, start, text, exact);
}

LRESULT TCustomListBox::listMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
    // The index argument and its validity are worked out once for every LB_ message; at is 0 when
    // the index is invalid and is used only when it is valid.
    const Int64 index = MessageIndexArg(wParam);
    const int count = GetCount();
    const bool valid = index >= 0 && index < count;
    const size_t at = valid ? static_cast<size_t>(index) : 0;
    switch (msg) {
        case LB_GETCOUNT:
            return count;
        case LB_ADDSTRING:
            return AnswerStringListRequest(*FItems, TStringListRequest::Add, wParam, lParam);
        case LB_INSERTSTRING:
            return AnswerStringListRequest(*FItems, TStringListRequest::Insert, wParam, lParam);
        case LB_DELETESTRING:
            return AnswerStringListRequest(*FItems, TStringListRequest::Delete, wParam, lParam);
        case LB_RESETCONTENT:
            return AnswerStringListRequest(*FItems, TStringListRequest::Reset, wParam, lParam);
        case LB_GETTEXT:
            return AnswerStringListRequest(*FItems, TStringListRequest::GetText, wParam, lParam);
        case LB_GETTEXTLEN:
            return AnswerStringListRequest(*FItems, TStringListRequest::GetTextLength, wParam, lParam);
        case LB_GETCURSEL:
            return FItemIndex;
        case LB_SETCURSEL:
            SetItemIndex(valid ? static_cast<int>(index) : -1);
            // An invalid index clears the selection and answers LB_ERR.
            return valid ? index : LB_ERR;
        case LB_GETSEL:
            return valid ? (FItemIndex == index ? 1 : 0) : LB_ERR;
        case LB_SETSEL:
        case LB_GETSELCOUNT:
        case LB_GETSELITEMS:
        case LB_SELITEMRANGE:
        case LB_SELITEMRANGEEX:
        case LB_SETCOUNT:
            return LB_ERR;  // a single-selection list with its own strings
        case LB_GETTOPINDEX:
            return FTopIndex;
        case LB_SETTOPINDEX:
            // On an empty list index 0 is accepted, though no index can be valid.
            if (!valid && !(index == 0 && count == 0)) return LB_ERR;
            SetTopIndex(static_cast<int>(index));
            return 0;
        case LB_GETCARETINDEX:
            return FCaretIndex;
        case LB_SETCARETINDEX:
            if (!valid) return LB_ERR;
            FCaretIndex = static_cast<int>(index);
            makeVisible(FCaretIndex);
            Invalidate();
            return 0;
        case LB_GETITEMDATA:
            return valid ? reinterpret_cast<LRESULT>(FList[at].Data) : LB_ERR;
        case LB_SETITEMDATA:
            if (!valid) return LB_ERR;
            FList[at].Data = reinterpret_cast<TObject*>(lParam);
            return 0;
        case LB_GETITEMHEIGHT:
            if (FStyle == lbOwnerDrawVariable) return valid ? rowHeight(static_cast<int>(index)) : LB_ERR;
            return GetItemHeight();
        case LB_SETITEMHEIGHT: {
            // The height is the signed low word of lParam, accepted from 1 to 255.
            const LPARAM height = static_cast<SmallInt>(LOWORD(static_cast<std::uintptr_t>(lParam)));
            if (height <= 0 || height > 255) return LB_ERR;
            if (FStyle == lbOwnerDrawVariable) {
                if (!valid) return LB_ERR;
                // An unmeasured row given a height leaves the unmeasured count.
                if (FList[at].Height < 0) --FUnmeasured;
                FList[at].Height = static_cast<int>(height);
                itemsChanged();
            } else if (FStyle == lbStandard) {
                // For a standard list this replaces the font's text height for every row.
                FStandardHeight = static_cast<int>(height);
                applyIntegralHeight();
                itemsChanged();
            } else {
                // Fixed owner-drawn rows share one height.
                SetItemHeight(static_cast<int>(height));
            }
            return 0;
        }
        case LB_GETITEMRECT: {
            auto* rect = LParamToPtr<TRect>(lParam);
            if (!valid || !rect) return LB_ERR;
            *rect = ItemRect(static_cast<int>(index));
            return 1;
        }
        case LB_ITEMFROMPOINT: {
            // Low word: the nearest item; high word: 1 when the point is
            // outside the client area or below the last item.
            const TPoint p = LParamToPoint(lParam);
            if (count == 0) return MAKELONG(0, 1);
            const bool inside = GetClientRect().Contains(p);
            // y is clamped into the client, so a point above or below maps to the first or last
            // row shown.
            int item = itemAtY(std::clamp(p.Y, 0, std::max(0, clientHeight() - 1)));
            bool outside = !inside;
            // Below the last item: the last item, marked as outside.
            if (item < 0) {
                item = count - 1;
                outside = true;
            }
            return static_cast<LRESULT>(static_cast<std::uint32_t>(MAKELONG(item, outside ? 1 : 0)));
        }
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            return findString(wParam, LParamToPtr<const char16_t>(lParam), msg == LB_FINDSTRINGEXACT);
        case LB_SELECTSTRING: {
            const int found = findString(wParam, LParamToPtr<const char16_t>(lParam), false);
            // Selects without notifying the parent.
            if (found >= 0) select(found, false);
            return found;
        }
        default:
            handled = false;
            return 0;
    }
}

// ---- Keys, mouse and scrolling ----

void TCustomListBox::keyDown(Word key) {
    const int from = FItemIndex;
    // A page is the whole rows shown less one, so one row stays in view: 6 rows give 5.
    const int page = std::max(1, fullRows() - 1);
    switch (key) {
        case VK_UP:
        case VK_LEFT:
            // With nothing selected, the arrow and page keys go to the first item.
            moveBy(from < 0 ? 0 : from - 1);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            moveBy(from < 0 ? 0 : from + 1);
            break;
        case VK_PRIOR:
            moveBy(from < 0 ? 0 : from - page);
            break;
        case VK_NEXT:
            moveBy(from < 0 ? 0 : from + page);
            break;
        case VK_HOME:
            moveBy(0);
            break;
        case VK_END:
            // On an empty list moveBy ignores this -1.
            moveBy(GetCount() - 1);
            break;
        default:
            break;
    }
}

// A typed character selects the next item that begins with it.
void TCustomListBox::charTyped(WideChar ch) {
    // Control characters select nothing.
    if (ch < u' ') return;
    const char16_t text[2] = {ch, 0};
    // The search is given the current selection as its start, -1 when nothing is selected.
    const int found = findString(static_cast<WPARAM>(static_cast<std::intptr_t>(FItemIndex)), text, false);
    if (found >= 0) select(found, true);
}

void TCustomListBox::press(TPoint p, bool doubleClick) {
    // A list lying on the desktop as a drop-down never takes the focus.
    if (FHandle && GetAncestor(FHandle, GA_PARENT) != GetDesktopWindow() && GetFocus() != FHandle &&
        CanFocus())
        ::kiv::SetFocus(FHandle);
    const int index = itemAtY(p.Y);
    // A press below the last item selects nothing; a press on an item selects it and notifies the
    // parent.
    if (index >= 0 && GetClientRect().Contains(p)) select(index, true);
    // Tracking runs only while the list holds the mouse capture.
    FTracking = GetMouseCapture();
    // A double-click below the last item sends nothing.
    if (doubleClick && index >= 0) notify(LBN_DBLCLK);
}

// With the button held the selection follows the pointer, scrolling the
// list when the pointer is above or below it.
void TCustomListBox::track(TPoint p) {
    if (GetCount() == 0) return;
    int index;
    if (p.Y < 0) {
        // Above the list: the row before the top, which select then scrolls into view, one row per
        // mouse move.
        index = FTopIndex - 1;
    } else if (p.Y >= clientHeight()) {
        // Below the list: the row after the last whole one shown.
        index = FTopIndex + fullRows();
    } else {
        index = itemAtY(p.Y);
        // In the client but below the last item: the last item.
        if (index < 0) index = GetCount() - 1;
    }
    moveBy(index);
}

void TCustomListBox::scroll(int code) {
    const int page = std::max(1, fullRows() - 1);
    switch (code) {
        case SB_LINEUP:
            SetTopIndex(FTopIndex - 1);
            break;
        case SB_LINEDOWN:
            SetTopIndex(FTopIndex + 1);
            break;
        case SB_PAGEUP:
            SetTopIndex(FTopIndex - page);
            break;
        case SB_PAGEDOWN:
            SetTopIndex(FTopIndex + page);
            break;
        case SB_TOP:
            SetTopIndex(0);
            break;
        case SB_BOTTOM:
            SetTopIndex(maxTopIndex());
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si;
            si.fMask = SIF_TRACKPOS;
            // SIF_TRACKPOS reads the thumb's position while it is being dragged, not the committed
            // one.
            if (FHandle && GetScrollInfo(FHandle, SB_VERT, si)) SetTopIndex(si.nTrackPos);
            break;
        }
        default:
            break;
    }
}

// ---- Painting ----

void TCustomListBox::paintStandard(TCanvas* c, int index, const TRect& r) {
    const bool selected = index == FItemIndex;
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(selected ? clHighlight : FColor);
    c->FillRect(r);
    c->SetFont(GetFont());
    if (!FEnabled) {
        // The disabled grey wins over the selected colour.
        c->GetFont()->SetColor(clGrayText);
    } else if (selected) {
        c->GetFont()->SetColor(clHighlightText);
    }
    c->GetBrush()->SetStyle(bsClear);
    // Clipped to the row and drawn 2 pixels in from the left.
    c->TextRect(r, r.Left + 2, r.Top, FList[static_cast<size_t>(index)].Text);
}

void TCustomListBox::Paint() {
    TCanvas* c = GetCanvas();
    const TRect client = GetClientRect();
    const bool focused = FHasFocus;
    int y = 0;
    // Rows are drawn from the top index until the client is full; the last one may be cut off.
    for (int i = FTopIndex; i < GetCount() && y < client.Height(); ++i) {
        const TRect r = Rect(0, y, client.Width(), y + rowHeight(i));
        y = r.Bottom;
        if (FStyle == lbStandard) {
            paintStandard(c, i, r);
            // The focus rectangle goes on the caret row, and only while the list holds the focus.
            if (focused && i == FCaretIndex) c->DrawFocusRect(r);
            continue;
        }
        DRAWITEMSTRUCT d;
        d.CtlType = ODT_LISTBOX;
        d.CtlID = static_cast<UINT>(GetWindowLong(FHandle, GWL_ID));
        d.itemID = static_cast<UINT>(i);
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = (i == FItemIndex ? ODS_SELECTED : 0) | (focused && i == FCaretIndex ? ODS_FOCUS : 0) |
                      (FEnabled ? 0 : ODS_DISABLED);
        d.hwndItem = FHandle;
        d.hDC = c;
        d.rcItem = r;
        d.itemData = reinterpret_cast<ULONG_PTR>(FList[static_cast<size_t>(i)].Data);
        // Each owner-drawn row goes to the parent as WM_DRAWITEM with ODA_DRAWENTIRE and its
        // selected, focus and disabled states.
        NotifyParent(WM_DRAWITEM, d.CtlID, PtrToLParam(&d));
    }
    // WM_ERASEBKGND paints nothing, so the area below the last row is filled here.
    if (y < client.Height()) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(FColor);
        c->FillRect(Rect(0, y, client.Width(), client.Height()));
    }
}

void TCustomListBox::cnDrawItem(TMessage& Message) {
    const auto* d = LParamToPtr<DRAWITEMSTRUCT>(Message.LParam);
    Message.Result = 1;
    if (!d || !d->hDC) return;
    // The state is kept to its low 16 bits.
    const TOwnerDrawState state = d->itemState & 0xFFFF;
    TCanvas* c = d->hDC;
    // Font and brush are set, in the highlight colours for a selected row, before DrawItem, so a
    // handler starts from them.
    c->SetFont(GetFont());
    c->GetBrush()->SetStyle(bsSolid);
    if (state & odSelected) {
        c->GetBrush()->SetColor(clHighlight);
        c->GetFont()->SetColor(clHighlightText);
    } else {
        c->GetBrush()->SetColor(FColor);
    }
    // An itemID of -1, no item, draws only the focus rectangle if there is one.
    if (static_cast<int>(d->itemID) >= 0) DrawItem(static_cast<int>(d->itemID), d->rcItem, state);
    if (state & odFocused) c->DrawFocusRect(d->rcItem);
}

void TCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
    // An OnDrawItem handler replaces the default drawing entirely.
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    TCanvas* c = GetCanvas();
    c->FillRect(Rect);
    // The default fills the row with the brush cnDrawItem set and writes the text 2 pixels in.
    if (Index < GetCount()) {
        c->GetBrush()->SetStyle(bsClear);
        c->TextRect(Rect, Rect.Left + 2, Rect.Top, FList[static_cast<size_t>(Index)].Text);
    }
}

void TCustomListBox::cnMeasureItem(TMessage& Message) {
    auto* m = LParamToPtr<MEASUREITEMSTRUCT>(Message.LParam);
    Message.Result = 1;
    if (!m) return;
    int height = FItemHeight;
    // Only variable rows are asked; fixed owner-drawn rows get ItemHeight, and the answer is at
    // least 1.
    if (FStyle == lbOwnerDrawVariable && static_cast<int>(m->itemID) < GetCount())
        MeasureItem(static_cast<int>(m->itemID), height);
    m->itemHeight = static_cast<UINT>(std::max(1, height));
}

void TCustomListBox::MeasureItem(int Index, int& Height) {
    if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

}  // namespace kiv
