// The combo box.
//
// Order of the file: the items (a TStrings over the list's items that keeps
// the chosen item and the sort order); the inner edit and the list, each a
// small descendant that hands its keys, focus and owner-draw requests to the
// combo box; settings; selection and notifications; dropping and closing the
// list; keys, typing and the mouse; the message table with the CB_
// messages; painting.
#include "platform/controls/ComboBox.h"

#include <algorithm>

#include "platform/controls/StringListMessages.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/DrawParts.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Forms.h"

namespace kiv {

namespace {

// Characters typed within this time make one prefix on the list styles.
constexpr LongWord kPrefixTimeout = 1000;

// A case-insensitive prefix test through WideUpperCase: "ap" matches "Apple". A prefix longer than
// the text never matches.
bool hasPrefix(std::u16string_view text, std::u16string_view prefix) {
    if (prefix.size() > text.size()) return false;
    return WideUpperCase(text.substr(0, prefix.size())) == WideUpperCase(prefix);
}

// A three-way comparison of the uppercased texts, so "apple" and "Apple" compare equal. It serves
// both sorting and the sorted insertion point.
int compareItems(std::u16string_view a, std::u16string_view b) {
    const WideString ua = WideUpperCase(a), ub = WideUpperCase(b);
    return ua < ub ? -1 : ua == ub ? 0 : 1;
}

// Both drop-down styles use a standard list box. Only the owner-draw styles make the list
// owner-draw.
TListBoxStyle listStyleOf(TComboBoxStyle style) {
    switch (style) {
        case csOwnerDrawFixed:
            return lbOwnerDrawFixed;
        case csOwnerDrawVariable:
            return lbOwnerDrawVariable;
        default:
            return lbStandard;
    }
}

}  // namespace

// ---- Items ----

class TCustomComboBox::TComboStrings : public TStrings {
public:
    // Every change goes first to the list box's items, which are the real store. The combo box is
    // told afterwards so that FItemIndex stays on the same item.
    explicit TComboStrings(TCustomComboBox* owner) : FOwner(owner) {}

    int GetCount() const override { return items()->GetCount(); }
    WideString Get(int Index) const override { return items()->Get(Index); }
    // Renaming the chosen item refreshes the field's text.
    void Put(int Index, const WideString& S) override {
        items()->Put(Index, S);
        if (Index == FOwner->FItemIndex) FOwner->showSelection();
    }
    TObject* GetObject(int Index) const override { return items()->GetObject(Index); }
    void PutObject(int Index, TObject* AObject) override { items()->PutObject(Index, AObject); }
    int Add(const WideString& S) override { return AddObject(S, nullptr); }
    // When sorted, the new item goes after any equal items, otherwise at the end, and its index is
    // returned. Adding "b" to sorted {"a","c"} returns 1.
    int AddObject(const WideString& S, TObject* AObject) override {
        const int at = FOwner->FSorted ? FOwner->sortedPosition(S) : GetCount();
        InsertObject(at, S, AObject);
        return at;
    }
    void Insert(int Index, const WideString& S) override { InsertObject(Index, S, nullptr); }
    // Every insertion passes through here, Add included, so itemInserted always sees it.
    void InsertObject(int Index, const WideString& S, TObject* AObject) override {
        items()->InsertObject(Index, S, AObject);
        FOwner->itemInserted(Index);
    }
    void Delete(int Index) override {
        items()->Delete(Index);
        FOwner->itemDeleted(Index);
    }
    void Clear() override {
        items()->Clear();
        FOwner->itemsCleared();
    }

protected:
    // BeginUpdate and EndUpdate are passed on to the list box's items, so a batch change updates
    // the list once.
    void SetUpdateState(bool Updating) override {
        if (Updating) {
            items()->BeginUpdate();
        } else {
            items()->EndUpdate();
        }
    }

private:
    TStrings* items() const;
    TCustomComboBox* FOwner;
};

// ---- The inner edit ----

// The edit of csDropDown: it counts its focus as the combo box's and hands
// the keys of the list (and Enter and Esc while the list is down) to it;
// the key events it raises are the combo box's.
class TCustomComboBox::TComboEdit : public TCustomEdit {
public:
    // The edit is a borderless child of the combo box and no tab stop, so Tab lands on the combo
    // box itself.
    explicit TComboEdit(TCustomComboBox* combo) : TCustomEdit(combo), FCombo(combo) {
        SetBorderStyle(bsNone);
        SetTabStop(false);
        SetParent(combo);
    }

    // The edit takes the focus only when its form accepts the combo box as its focused control.
    // Without a form it takes the focus directly.
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_SETFOCUS) {
            TCustomForm* form = GetParentForm(this);
            if (!form || form->SetFocusedControl(FCombo)) Dispatch(Message);
            return;
        }
        TCustomEdit::WndProc(Message);
    }

    void Dispatch(TMessage& Message) override {
        switch (Message.Msg) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                // Keys go to the combo box first. Alt counts only for a system key with Alt held.
                // A key the combo box takes stops here with Result 0.
                if (FCombo->keyDown(static_cast<Word>(Message.WParam),
                                    Message.Msg == WM_SYSKEYDOWN && GetKeyState(VK_MENU) < 0)) {
                    Message.Result = 0;
                    return;
                }
                break;
            case WM_CHAR:
                TCustomEdit::Dispatch(Message);
                // Completion runs only after a printable character has gone in. Backspace and
                // other control characters skip it, so deleting text never re-completes it.
                if (Message.WParam >= u' ' && HandleAllocated()) FCombo->editTyped();
                return;
            case WM_GETDLGCODE:
                TCustomEdit::Dispatch(Message);
                // While the list is down the edit also asks for Enter and Esc, so the dialog does
                // not press the default or cancel button.
                if (FCombo->wantsAllKeys(Message.LParam)) Message.Result |= DLGC_WANTALLKEYS;
                return;
            // The wheel is forwarded to the combo box, which moves the choice or scrolls the list.
            case WM_MOUSEWHEEL:
                if (FCombo->HandleAllocated())
                    Message.Result =
                        SendMessage(FCombo->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
                return;
            case WM_SETFOCUS:
                TCustomEdit::Dispatch(Message);
                // On gaining the focus the whole text is selected. The window that lost the focus
                // is passed along so moves inside the combo box can be ignored.
                SelectAll();
                FCombo->focusChanged(true, reinterpret_cast<HWND>(Message.WParam));
                return;
            case WM_KILLFOCUS:
                TCustomEdit::Dispatch(Message);
                FCombo->focusChanged(false, reinterpret_cast<HWND>(Message.WParam));
                return;
            default:
                break;
        }
        TCustomEdit::Dispatch(Message);
    }

protected:
    // Every text change of the edit, typed or set, reaches editChanged. It ignores the ones the
    // combo box makes itself.
    void Change() override { FCombo->editChanged(); }

    // The edit is part of the combo box: the keys typed into it are the
    // combo box's keys, so its key events (and key filters set on them)
    // hear them, and a key they clear goes no further.
    void KeyDown(Word& Key, TShiftState Shift) override { FCombo->KeyDown(Key, Shift); }
    void KeyPress(WideChar& Key) override { FCombo->KeyPress(Key); }
    void KeyUp(Word& Key, TShiftState Shift) override { FCombo->KeyUp(Key, Shift); }

private:
    TCustomComboBox* FCombo;
};

// ---- The list ----

// The drop-down list: a list box with no parent control that lies on the
// desktop while it is shown; its owner-draw requests become the combo box's.
class TCustomComboBox::TComboList : public TCustomListBox {
public:
    // The list starts hidden and is never a tab stop. Its border comes from CreateParams.
    explicit TComboList(TCustomComboBox* combo) : TCustomListBox(combo), FCombo(combo) {
        FVisible = false;
        SetTabStop(false);
        SetBorderStyle(bsNone);
    }

protected:
    // The list may show without a parent control only once the combo box has a window.
    bool ShowsWithoutParent() const override { return FCombo->HandleAllocated(); }

    void CreateParams(TCreateParams& Params) override {
        TCustomListBox::CreateParams(Params);
        // The list is created as a child of the combo box's window, with a border and as a topmost
        // tool window. CreateWnd then takes it off its parent window so it can reach past the
        // form's edges.
        Params.Style = (Params.Style & ~(WS_TABSTOP | WS_VISIBLE)) | WS_CHILD | WS_BORDER;
        Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        Params.WndParent = FCombo->GetHandle();
        Params.WinClassName = u"ComboLBox";
    }

    void CreateWnd() override {
        TCustomListBox::CreateWnd();
        ::kiv::SetParent(FHandle, nullptr);
    }

    // The list's draw request is forwarded to the combo box's parent as a WM_DRAWITEM of
    // ODT_COMBOBOX, carrying the combo box's ID and handle, so the parent sees it as the combo
    // box's item.
    void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override {
        if (!FCombo->HandleAllocated()) return;
        DRAWITEMSTRUCT d;
        d.CtlType = ODT_COMBOBOX;
        d.CtlID = static_cast<UINT>(GetWindowLong(FCombo->GetHandle(), GWL_ID));
        d.itemID = static_cast<UINT>(Index);
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = State;
        d.hwndItem = FCombo->GetHandle();
        d.hDC = GetCanvas();
        d.rcItem = Rect;
        d.itemData = reinterpret_cast<ULONG_PTR>(GetItems()->GetObject(Index));
        FCombo->NotifyParent(WM_DRAWITEM, d.CtlID, PtrToLParam(&d));
    }

    // The list's current height goes in, and the height the parent writes back comes out.
    void MeasureItem(int Index, int& Height) override {
        if (!FCombo->HandleAllocated()) return;
        MEASUREITEMSTRUCT m;
        m.CtlType = ODT_COMBOBOX;
        m.CtlID = static_cast<UINT>(GetWindowLong(FCombo->GetHandle(), GWL_ID));
        m.itemID = static_cast<UINT>(Index);
        m.itemHeight = static_cast<UINT>(Height);
        m.itemData = reinterpret_cast<ULONG_PTR>(GetItems()->GetObject(Index));
        m.hwndItem = FCombo->GetHandle();
        FCombo->NotifyParent(WM_MEASUREITEM, m.CtlID, PtrToLParam(&m));
        Height = static_cast<int>(m.itemHeight);
    }

private:
    TCustomComboBox* FCombo;
};

// The items live in the list box. TComboStrings only forwards to them.
TStrings* TCustomComboBox::TComboStrings::items() const { return FOwner->FList->GetItems(); }

// FList must exist before FItems, because TComboStrings reads its items through FList. The height
// comes from the font through FieldHeight. csFixedHeight and UpdateBoundsRect keep it there.
TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = csOpaque | csDoubleClicks | csFixedHeight;
    FWidth = 145;
    FColor = clWindow;
    FTabStop = true;
    FList = new TComboList(this);
    FItems = std::make_unique<TComboStrings>(this);
    FEdit = new TComboEdit(this);
    FHeight = FieldHeight();
    layoutEdit();
}

// A dropped list holds the mouse capture on the combo box, which is released before the window
// goes.
TCustomComboBox::~TCustomComboBox() {
    if (FDropped) {
        FDropped = false;
        if (FHandle && GetCapture() == FHandle) ReleaseCapture();
    }
    // The edit goes while this is still a combo box, so that the focus it
    // loses on the way reaches no combo box half destroyed; being destroyed,
    // the combo box takes no note of it.
    Destroying();
    if (FEdit) {
        TComboEdit* edit = FEdit;
        FEdit = nullptr;
        edit->SetParent(nullptr);
        delete edit;
    }
}

TStrings* TCustomComboBox::GetItems() const { return FItems.get(); }

// Replaces all items inside one update. On a sorted combo box each AddObject puts its item in
// order. An exception still ends the update before it propagates.
void TCustomComboBox::SetItems(const TStrings* Value) {
    FItems->BeginUpdate();
    try {
        FItems->Clear();
        for (int i = 0; i < Value->GetCount(); ++i) FItems->AddObject(Value->Get(i), Value->GetObject(i));
    } catch (...) {
        FItems->EndUpdate();
        throw;
    }
    FItems->EndUpdate();
}

TCustomListBox* TCustomComboBox::GetListControl() const { return FList; }

TCustomEdit* TCustomComboBox::GetEditControl() const { return FEdit; }

// The chosen index follows its item. With 2 chosen, an insert at 1 or 2 makes it 3, and an insert
// at 3 leaves it at 2.
void TCustomComboBox::itemInserted(int index) {
    if (FItemIndex >= index) ++FItemIndex;
}

// Deleting the chosen item clears the choice and the field. Deleting one before it moves the index
// down by one.
void TCustomComboBox::itemDeleted(int index) {
    if (FItemIndex == index) {
        FItemIndex = -1;
        showSelection();
    } else if (FItemIndex > index) {
        --FItemIndex;
    }
}

// Clearing refreshes the field only when an item was chosen.
void TCustomComboBox::itemsCleared() {
    if (FItemIndex < 0) return;
    FItemIndex = -1;
    showSelection();
}

// A binary search for the first position after all items that compare less or equal. With
// {"A","B","B","C"} and "b" it returns 3, so equal texts keep their order of addition.
int TCustomComboBox::sortedPosition(const WideString& s) const {
    int lo = 0, hi = FItems->GetCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compareItems(FItems->Get(mid), s) <= 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// ---- Settings ----

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
    // The list is closed first. The edit is created or removed to suit the new style. If the
    // removed edit had the focus, the focus goes to the combo box.
    if (FStyle == Value) return;
    closeUp(false);
    FStyle = Value;
    if (FStyle == csDropDown && !FEdit) {
        FEdit = new TComboEdit(this);
        FEdit->SetMaxLength(FMaxLength);
        layoutEdit();
    } else if (FStyle != csDropDown && FEdit) {
        TComboEdit* edit = FEdit;
        FEdit = nullptr;
        const bool hadFocus = edit->Focused();
        // Taken off the combo box first, so that it leaves the tab list as a
        // windowed control (its own destructor runs too late to be one).
        edit->SetParent(nullptr);
        delete edit;
        if (hadFocus && CanFocus()) SetFocus();
    }
    FList->SetStyle(listStyleOf(FStyle));
    showSelection();
    if (FHandle) {
        // The low style bits masked by 0x33 are replaced with the ones CreateParams now computes,
        // so the existing window's style follows FStyle without being recreated.
        DWORD style = static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE)) & ~DWORD(0x33);
        TCreateParams params;
        CreateParams(params);
        SetWindowLong(FHandle, GWL_STYLE, static_cast<LONG>(style | (params.Style & 0x33)));
    }
    Invalidate();
}

// Switching Sort on reorders the current items with a stable sort and keeps the choice on the same
// item. Items {"b","a"} with index 0 become {"a","b"} with index 1. Switching it off leaves the
// order as it is.
void TCustomComboBox::SetSorted(bool Value) {
    if (FSorted == Value) return;
    FSorted = Value;
    if (!FSorted || FItems->GetCount() < 2) return;
    struct Entry {
        WideString Text;
        TObject* Data;
        bool Chosen;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < FItems->GetCount(); ++i)
        entries.push_back(Entry{FItems->Get(i), FItems->GetObject(i), i == FItemIndex});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return compareItems(a.Text, b.Text) < 0; });
    TStrings* items = FList->GetItems();
    items->BeginUpdate();
    items->Clear();
    for (const Entry& e : entries) items->AddObject(e.Text, e.Data);
    items->EndUpdate();
    FItemIndex = -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Chosen) FItemIndex = static_cast<int>(i);
    Invalidate();
}

// The range is -1..Count-1, and anything else raises EListError. The parent is not notified.
void TCustomComboBox::SetItemIndex(int Value) {
    if (Value < -1 || Value >= FItems->GetCount()) {
        throw EListError(Format(u"List index out of bounds (%d)", {Value}));
    }
    select(Value, false);
}

// The count never drops below 1, so the list always shows at least one row.
void TCustomComboBox::SetDropDownCount(int Value) { FDropDownCount = std::max(1, Value); }

// The font is handed to the list first, so the height matches the combo box's current font.
int TCustomComboBox::GetItemHeight() const {
    FList->SetFont(GetFont());
    return FList->GetItemHeight();
}

void TCustomComboBox::SetItemHeight(int Value) { FList->SetItemHeight(Value); }

void TCustomComboBox::SetMaxLength(int Value) {
    FMaxLength = std::max(0, Value);
    if (FEdit) FEdit->SetMaxLength(FMaxLength);
}

void TCustomComboBox::SetDroppedDown(bool Value) {
    if (Value) {
        dropDown();
    } else {
        closeUp(false);
    }
}

// The combo box counts as focused when either it or its edit has the focus.
bool TCustomComboBox::Focused() const { return TWinControl::Focused() || (FEdit && FEdit->Focused()); }

// While an item is drawn, GetCanvas returns that item's canvas, so an OnDrawItem handler using
// GetCanvas draws into the list.
TCanvas* TCustomComboBox::GetCanvas() { return FItemCanvas ? FItemCanvas : TCustomControl::GetCanvas(); }

// The text height is measured once and cached. CM_FONTCHANGED resets it to 0. A text height of 15
// gives a field 23 pixels high.
int TCustomComboBox::FieldHeight() const {
    if (FTextHeight <= 0) {
        TImageCanvas measure(1, 1);
        measure.SetFont(GetFont());
        FTextHeight = std::max(1, measure.TextHeight(u"Wg"));
    }
    // The sunken edge and a margin of two pixels above and below the text.
    return FTextHeight + 8;
}

// The drop button is as wide as a vertical scroll bar and is clipped to the client width.
TRect TCustomComboBox::ButtonRect() const {
    const TRect c = GetClientRect();
    const int w = std::min(GetSystemMetrics(SM_CXVSCROLL), c.Width());
    return Rect(c.Right - w, c.Top, c.Right, c.Bottom);
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_CLIPCHILDREN | CBS_HASSTRINGS | CBS_AUTOHSCROLL;
    switch (FStyle) {
        case csDropDown:
            Params.Style |= CBS_DROPDOWN;
            break;
        case csDropDownList:
            Params.Style |= CBS_DROPDOWNLIST;
            break;
        case csOwnerDrawFixed:
            Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
            break;
        case csOwnerDrawVariable:
            Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE;
            break;
    }
    if (FSorted) Params.Style |= CBS_SORT;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
    Params.WindowClass.style = CS_DBLCLKS;
}

void TCustomComboBox::CreateWnd() {
    TCustomControl::CreateWnd();
    layoutEdit();
}

// Any requested height is replaced by FieldHeight. Only the position and width are taken from R.
void TCustomComboBox::UpdateBoundsRect(const TRect& R) {
    TCustomControl::UpdateBoundsRect(Bounds(R.Left, R.Top, R.Width(), FieldHeight()));
}

// The edit is inset 2 pixels and ends one pixel before the button. With a client width of 141 and
// a 17-pixel button, it spans x 2..123 and is 121 wide.
TRect TCustomComboBox::EditPartRect() const {
    const TRect c = GetClientRect();
    const TRect b = ButtonRect();
    return Bounds(2, 2, std::max(0, b.Left - 3), std::max(0, c.Height() - 4));
}

void TCustomComboBox::layoutEdit() {
    if (!FEdit) return;
    const TRect r = EditPartRect();
    FEdit->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

// ---- Selection and notifications ----

void TCustomComboBox::select(int index, bool notifyParent) {
    // While the list is down its highlight follows the new choice. CBN_SELCHANGE goes out only
    // when asked for and when the index really changed.
    const bool changed = index != FItemIndex;
    FItemIndex = index;
    if (FDropped) FList->SetItemIndex(index);
    showSelection();
    if (notifyParent && changed) notify(CBN_SELCHANGE);
}

// The field shows the chosen item: its text in the edit (all of it
// selected while the edit has the focus), or drawn in the field.
void TCustomComboBox::showSelection() {
    const WideString text = FItemIndex >= 0 ? FItems->Get(FItemIndex) : WideString();
    // FSettingText makes editChanged and CM_TEXTCHANGED ignore this write, so setting the text is
    // not taken for typing. It is lowered even when an exception passes.
    FSettingText = true;
    try {
        FText = text;
        if (FEdit) {
            FEdit->SetText(text);
            if (FEdit->Focused()) FEdit->SelectAll();
        }
    } catch (...) {
        FSettingText = false;
        throw;
    }
    FSettingText = false;
    Invalidate();
}

// Nothing is sent before the combo box has a window. The code travels in the high word of WParam
// next to the control's ID, with the handle as LParam.
void TCustomComboBox::notify(int code) {
    if (!FHandle) return;
    NotifyParent(WM_COMMAND, MAKEWPARAM(GetWindowLong(FHandle, GWL_ID), code),
                 reinterpret_cast<LPARAM>(FHandle));
}

// Returns the first match in the current item order, or -1.
int TCustomComboBox::findPrefix(std::u16string_view prefix) const {
    for (int i = 0; i < FItems->GetCount(); ++i)
        if (hasPrefix(FItems->Get(i), prefix)) return i;
    return -1;
}

void TCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}

// OnSelect takes precedence. Without it a selection counts as a change and fires OnChange.
void TCustomComboBox::Select() {
    if (OnSelect) {
        OnSelect(this);
    } else {
        Change();
    }
}

void TCustomComboBox::DropDown() {
    if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
    if (OnCloseUp) OnCloseUp(this);
}

// ---- Dropping and closing the list ----

TRect TCustomComboBox::ListScreenRect() const {
    // Shows between 1 and DropDownCount rows, plus 2 pixels of border. With 20 items,
    // DropDownCount 8 and 16-pixel items, the height is 130. The list opens below the field, and
    // above it only when it does not fit below but does fit above.
    const int count = FItems->GetCount();
    const int rows = std::clamp(count, 1, FDropDownCount);
    int height = 0;
    if (count == 0) {
        height = GetItemHeight();
    } else if (FStyle == csOwnerDrawVariable && FList->HandleAllocated()) {
        for (int i = 0; i < rows; ++i)
            height += static_cast<int>(SendMessage(FList->GetHandle(), LB_GETITEMHEIGHT, i, 0));
    } else {
        height = rows * GetItemHeight();
    }
    height += 2;  // the border
    TRect field;
    GetWindowRect(FHandle, field);
    const TRect area = GetWorkArea();
    int top = field.Bottom;
    if (top + height > area.Bottom && field.Top - height >= area.Top) top = field.Top - height;
    return Bounds(field.Left, top, field.Width(), height);
}

// The list needs a handle before ListScreenRect runs, so that variable item heights can be read
// from it.
void TCustomComboBox::placeList() {
    FList->SetFont(GetFont());
    FList->HandleNeeded();
    const TRect r = ListScreenRect();
    FList->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    FList->SetItemIndex(FItemIndex);
    if (FItemIndex >= 0) FList->SetTopIndex(FItemIndex);
}

void TCustomComboBox::dropDown() {
    if (FDropped || !FHandle || !FEnabled) return;
    // The notification handler may drop the list or destroy the window, so both are checked again
    // afterwards.
    notify(CBN_DROPDOWN);  // the handler may still fill the items
    if (!FHandle || FDropped) return;
    placeList();
    FDropped = true;
    FListPressed = false;
    FList->SetVisible(true);
    // The combo box captures the mouse, so every press, even one on the list, comes to mouseDown.
    SetCapture(FHandle);
    Invalidate();
}

// Closes the list; with `choose` the item highlighted in it becomes the
// chosen one.  The state is settled before any handler hears of it.
void TCustomComboBox::closeUp(bool choose) {
    // FDropped and FClosing both stop a nested call while the list is closing.
    if (!FDropped || FClosing) return;
    FClosing = true;
    FDropped = false;
    FListPressed = false;
    FButtonHeld = false;
    // The highlight is read before the list is hidden, because that highlight is what gets chosen.
    const int highlighted = FList->GetItemIndex();
    FList->SetVisible(false);
    if (FHandle && GetCapture() == FHandle) ReleaseCapture();
    FClosing = false;
    Invalidate();
    // CBN_SELENDOK or CBN_SELENDCANCEL goes out first, then any selection change, then CBN_CLOSEUP
    // last. If the highlight is already chosen but the edit holds other text, the item's text is
    // put back.
    notify(choose ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (choose && highlighted >= 0 && highlighted < FItems->GetCount()) {
        if (highlighted != FItemIndex) {
            select(highlighted, true);
        } else if (FEdit && FText != FItems->Get(highlighted)) {
            showSelection();
        }
    }
    notify(CBN_CLOSEUP);
}

// ---- Keys and typing ----

// While the list is down Enter and Esc are the list's, not the form's
// default and cancel buttons'; Tab still moves on (and closes the list).
bool TCustomComboBox::wantsAllKeys(LPARAM dialogMessage) const {
    // Only while the list is down. Without a message record every key is wanted. A key-down other
    // than Enter or Esc, such as Tab, is left to the dialog.
    if (!FDropped) return false;
    const auto* msg = LParamToPtr<const MSG>(dialogMessage);
    return !msg || msg->message != WM_KEYDOWN || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE;
}

// A key of the combo box or its edit; true when taken.
bool TCustomComboBox::keyDown(Word key, bool alt) {
    // Alt+Up, Alt+Down and plain F4 toggle the list. Closing it this way accepts the highlight.
    if (((key == VK_DOWN || key == VK_UP) && alt) || (key == VK_F4 && !alt)) {
        if (FDropped) {
            closeUp(true);
        } else {
            dropDown();
        }
        return true;
    }
    if (alt) return false;
    if (key == VK_RETURN || key == VK_ESCAPE) {
        if (!FDropped) return false;
        closeUp(key == VK_RETURN);
        return true;
    }
    const int count = FItems->GetCount();
    // While the list is down, moves start from its highlight, otherwise from the choice. With
    // nothing chosen, any move goes to item 0. A page is DropDownCount-1 rows: from 3 with
    // DropDownCount 8, PgDn gives 10, clamped to the last item.
    const int from = FDropped ? FList->GetItemIndex() : FItemIndex;
    const int page = std::max(1, FDropDownCount - 1);
    int to;
    switch (key) {
        case VK_UP:
            to = from < 0 ? 0 : from - 1;
            break;
        case VK_DOWN:
            to = from < 0 ? 0 : from + 1;
            break;
        case VK_LEFT:
        case VK_RIGHT:
            // With an edit, Left and Right move its caret, and Home and End do too while the list
            // is up.
            if (FEdit) return false;
            to = from < 0 ? 0 : from + (key == VK_LEFT ? -1 : 1);
            break;
        case VK_PRIOR:
            to = from < 0 ? 0 : from - page;
            break;
        case VK_NEXT:
            to = from < 0 ? 0 : from + page;
            break;
        case VK_HOME:
        case VK_END:
            if (FEdit && !FDropped) return false;
            to = key == VK_HOME ? 0 : count - 1;
            break;
        default:
            return false;
    }
    // The key is taken even on an empty list, where nothing is selected.
    if (count > 0) select(std::clamp(to, 0, count - 1), true);
    return true;
}

// A character on a list style: the first item that starts with what was
// typed in quick succession is chosen.
void TCustomComboBox::charTyped(WideChar ch) {
    // Control characters are ignored. A pause of more than kPrefixTimeout starts a new prefix. If
    // "bx" matches nothing, the search starts over from "x" alone.
    if (ch < u' ') return;
    const LongWord now = GetTickCount();
    if (now - FPrefixTime > kPrefixTimeout) FPrefix.clear();
    FPrefixTime = now;
    FPrefix += ch;
    int found = findPrefix(FPrefix);
    if (found < 0 && FPrefix.size() > 1) {
        FPrefix = WideString(1, ch);
        found = findPrefix(FPrefix);
    }
    if (found >= 0) select(found, true);
}

// The edit's text changed (EN_CHANGE came back to it).
void TCustomComboBox::editChanged() {
    // Writes the combo box makes itself are ignored. The choice becomes the item whose text equals
    // the edit's text, or -1, and the open list highlights the first prefix match.
    if (FSettingText || !FEdit) return;
    FText = FEdit->GetText();
    FItemIndex = FItems->IndexOf(FText);
    if (FDropped) FList->SetItemIndex(findPrefix(FText));
    notify(CBN_EDITUPDATE);
    notify(CBN_EDITCHANGE);
}

// A character went into the edit: with the caret at the end, the first item
// that starts with the text completes it, the completion selected so that
// the next character replaces it.
void TCustomComboBox::editTyped() {
    // Completion happens only when the caret is at the end with nothing selected. With the item
    // "Apple", typing "ap" gives "apple", with "ple" selected. The typed part keeps its own case.
    if (!FEdit) return;
    const WideString typed = FEdit->GetText();
    if (typed.empty() || FEdit->GetSelLength() != 0 || FEdit->GetSelStart() != static_cast<int>(typed.size()))
        return;
    const int found = findPrefix(typed);
    if (found < 0) return;
    const WideString item = FItems->Get(found);
    FSettingText = true;
    try {
        FEdit->SetText(typed + item.substr(typed.size()));
        FText = FEdit->GetText();
        FEdit->SetSelStart(static_cast<int>(typed.size()));
        FEdit->SetSelLength(static_cast<int>(item.size() - typed.size()));
    } catch (...) {
        FSettingText = false;
        throw;
    }
    FSettingText = false;
    // The choice is set here because the guarded SetText above kept editChanged from running.
    FItemIndex = found;
    if (FDropped) FList->SetItemIndex(found);
}

void TCustomComboBox::focusChanged(bool gained, HWND other) {
    // Nothing is done during destruction. A focus move between the combo box and its own edit is
    // not reported. Losing the focus closes the list without choosing.
    if (GetComponentState() & csDestroying) return;
    const HWND edit = FEdit && FEdit->HandleAllocated() ? FEdit->GetHandle() : nullptr;
    // The focus moving between the combo box and its edit is no change.
    if (other && (other == FHandle || other == edit)) return;
    FFocused = gained;
    if (!gained) closeUp(false);
    Invalidate();
    notify(gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

// ---- Mouse ----

void TCustomComboBox::mouseDown(TPoint p) {
    // While the list is down, presses arrive through the capture. A press outside the list closes
    // it. A press on an item highlights it. A press on the list's frame or scroll bar is handed to
    // the list as a non-client press.
    if (FDropped) {
        const TPoint screen = ClientToScreen(p);
        TRect listRect;
        GetWindowRect(FList->GetHandle(), listRect);
        if (!listRect.Contains(screen)) {
            closeUp(false);  // a press outside, or on the field, closes the list
            return;
        }
        const TPoint inList = FList->ScreenToClient(screen);
        if (FList->GetClientRect().Contains(inList)) {
            FListPressed = true;
            const int item = FList->ItemAtPos(inList, true);
            if (item >= 0) FList->SetItemIndex(item);
            return;
        }
        // The list's scroll bar tracks the press itself.
        const HWND list = FList->GetHandle();
        const LRESULT hit = SendMessage(list, WM_NCHITTEST, 0, PointToLParam(screen));
        SendMessage(list, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), PointToLParam(screen));
        return;
    }
    // The press takes the focus first. With an edit only the button drops the list, while the list
    // styles drop it from anywhere in the field. FButtonHeld is undone if the list did not open.
    if (!FEnabled) return;
    if (!Focused() && CanFocus()) SetFocus();
    if (FEdit && !ButtonRect().Contains(p)) return;
    FButtonHeld = true;
    dropDown();
    if (!FDropped) FButtonHeld = false;
}

// While the list is down, hovering over an item highlights it.
void TCustomComboBox::mouseMove(TPoint p) {
    if (!FDropped) return;
    const TPoint inList = FList->ScreenToClient(ClientToScreen(p));
    if (!FList->GetClientRect().Contains(inList)) return;
    const int item = FList->ItemAtPos(inList, true);
    if (item >= 0) FList->SetItemIndex(item);
}

// A release on an item chooses it and closes the list. A release elsewhere, such as on the button
// just pressed, leaves the list open.
void TCustomComboBox::mouseUp(TPoint p) {
    if (FButtonHeld) {
        FButtonHeld = false;
        Invalidate();
    }
    if (!FDropped) return;
    const TPoint inList = FList->ScreenToClient(ClientToScreen(p));
    const bool onItem = FList->GetClientRect().Contains(inList) && FList->ItemAtPos(inList, true) >= 0;
    FListPressed = false;
    if (onItem) {
        FList->SetItemIndex(FList->ItemAtPos(inList, true));
        closeUp(true);
    }
}

// ---- Message table ----

void TCustomComboBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        // These are the combo box's own notifications coming back. CBN_SELCHANGE fires OnClick and
        // then Select.
        case CN_COMMAND:
            switch (HIWORD(Message.WParam)) {
                case CBN_EDITCHANGE:
                    Change();
                    break;
                case CBN_SELCHANGE:
                    Click();
                    Select();
                    break;
                case CBN_DROPDOWN:
                    DropDown();
                    break;
                case CBN_CLOSEUP:
                    CloseUp();
                    break;
                default:
                    break;
            }
            Message.Result = 0;
            break;
        case CN_DRAWITEM:
            cnDrawItem(Message);
            break;
        case CN_MEASUREITEM:
            cnMeasureItem(Message);
            break;
        case WM_GETDLGCODE:
            Message.Result =
                DLGC_WANTARROWS | DLGC_WANTCHARS | (wantsAllKeys(Message.LParam) ? DLGC_WANTALLKEYS : 0);
            break;
        case WM_ERASEBKGND:
            Message.Result = 1;  // Paint covers every pixel
            break;
        case WM_SIZE:
            TCustomControl::Dispatch(Message);
            layoutEdit();
            Invalidate();
            break;
        // The cached text height is cleared, so UpdateBoundsRect sets the height from the new
        // font. The list and the edit follow.
        case CM_FONTCHANGED:
            FTextHeight = 0;
            TCustomControl::Dispatch(Message);
            FList->SetFont(GetFont());
            UpdateBoundsRect(GetBoundsRect());
            layoutEdit();
            break;
        // Text set from outside: with an edit the edit shows it as given and the choice becomes
        // the exact matching item or -1. The list styles accept only an item's text, and otherwise
        // showSelection puts back the chosen item's text.
        case CM_TEXTCHANGED:
            TCustomControl::Dispatch(Message);
            if (FSettingText) break;
            if (FEdit) {
                FSettingText = true;
                try {
                    FEdit->SetText(FText);
                } catch (...) {
                    FSettingText = false;
                    throw;
                }
                FSettingText = false;
                FItemIndex = FItems->IndexOf(FText);
            } else {
                // Only an item's text can stand in the field.
                const int found = FItems->IndexOf(FText);
                if (found >= 0) FItemIndex = found;
                showSelection();
            }
            break;
        // The list closes before the control is disabled. The edit is enabled or disabled along
        // with the combo box.
        case CM_ENABLEDCHANGED:
            if (!FEnabled) closeUp(false);
            TCustomControl::Dispatch(Message);
            if (FEdit) FEdit->SetEnabled(FEnabled);
            Invalidate();
            break;
        case CM_SHOWINGCHANGED:
            // A list left down under a hidden field would stay on the screen.
            if (!FShowing) closeUp(false);
            TCustomControl::Dispatch(Message);
            break;
        case WM_DESTROY:
            closeUp(false);
            TCustomControl::Dispatch(Message);
            break;
        default:
            TCustomControl::Dispatch(Message);
            break;
    }
}

// What the system's combo-box class does with what the control's own
// handlers leave: keys, characters, the mouse, the focus and the CB_ messages.
void TCustomComboBox::DefaultHandler(TMessage& Message) {
    // comboMessage clears handled for what it does not take, and those messages fall to the base
    // handling.
    if (FHandle) {
        bool handled = true;
        const LRESULT result = comboMessage(Message.Msg, Message.WParam, Message.LParam, handled);
        if (handled) {
            Message.Result = result;
            return;
        }
    }
    TCustomControl::DefaultHandler(Message);
}

int TCustomComboBox::findString(WPARAM start, const char16_t* text, bool exact) const {
    return FindListString(*FItems, start, text, exact);
}

LRESULT TCustomComboBox::comboMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
    // The index argument taken from WParam. valid is false for -1 and for anything at or beyond
    // the item count.
    const Int64 index = MessageIndexArg(wParam);
    const int count = FItems->GetCount();
    const bool valid = index >= 0 && index < count;
    switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (keyDown(static_cast<Word>(wParam), msg == WM_SYSKEYDOWN && GetKeyState(VK_MENU) < 0))
                return 0;
            handled = false;
            return 0;
        case WM_CHAR:
            // Only the list styles search by typed characters. The edit handles its own
            // characters.
            if (!FEdit) charTyped(static_cast<WideChar>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            mouseDown(LParamToPoint(lParam));
            return 0;
        case WM_MOUSEMOVE:
            mouseMove(LParamToPoint(lParam));
            return 0;
        case WM_LBUTTONUP:
            mouseUp(LParamToPoint(lParam));
            return 0;
        case WM_CAPTURECHANGED:
            // Another window took the mouse: the list cannot stay down.
            if (reinterpret_cast<HWND>(lParam) != FHandle) closeUp(false);
            return 0;
        case WM_CANCELMODE:
            closeUp(false);
            return 0;
        case WM_SETFOCUS:
            // Focus given to the combo box passes on to its edit when it can. The edit's own
            // WM_SETFOCUS then reports the change.
            if (FEdit && FEdit->HandleAllocated() && FEdit->CanFocus()) {
                ::kiv::SetFocus(FEdit->GetHandle());
            } else {
                focusChanged(true, reinterpret_cast<HWND>(wParam));
            }
            return 0;
        case WM_KILLFOCUS:
            focusChanged(false, reinterpret_cast<HWND>(wParam));
            return 0;
        case WM_MOUSEWHEEL: {
            if (FDropped) return SendMessage(FList->GetHandle(), msg, wParam, lParam);
            // Each WHEEL_DELTA notch moves the choice one item. Turning up goes to earlier items,
            // so from 5 one notch gives 4. Less than a notch does nothing.
            const int notches = static_cast<SmallInt>(HIWORD(wParam)) / WHEEL_DELTA;
            if (notches != 0 && count > 0)
                select(std::clamp(FItemIndex < 0 ? 0 : FItemIndex - notches, 0, count - 1), true);
            return 1;
        }
        // ---- CB_ messages ----
        case CB_GETCOUNT:
            return count;
        case CB_ADDSTRING:
            return AnswerStringListRequest(*FItems, TStringListRequest::Add, wParam, lParam);
        case CB_INSERTSTRING:
            return AnswerStringListRequest(*FItems, TStringListRequest::Insert, wParam, lParam);
        case CB_DELETESTRING:
            return AnswerStringListRequest(*FItems, TStringListRequest::Delete, wParam, lParam);
        case CB_RESETCONTENT:
            return AnswerStringListRequest(*FItems, TStringListRequest::Reset, wParam, lParam);
        case CB_GETLBTEXT:
            return AnswerStringListRequest(*FItems, TStringListRequest::GetText, wParam, lParam);
        case CB_GETLBTEXTLEN:
            return AnswerStringListRequest(*FItems, TStringListRequest::GetTextLength, wParam, lParam);
        case CB_GETCURSEL:
            return FItemIndex;
        case CB_SETCURSEL:
            // An index out of range clears the choice and returns CB_ERR. No CBN_SELCHANGE is sent
            // either way.
            select(valid ? static_cast<int>(index) : -1, false);
            return valid ? index : CB_ERR;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            return findString(wParam, LParamToPtr<const char16_t>(lParam), msg == CB_FINDSTRINGEXACT);
        case CB_SELECTSTRING: {
            // A prefix search starting after the item given in WParam. A match is chosen without
            // notifying the parent.
            const int found = findString(wParam, LParamToPtr<const char16_t>(lParam), false);
            if (found >= 0) select(found, false);
            return found;
        }
        case CB_GETITEMDATA:
            return valid ? reinterpret_cast<LRESULT>(FItems->GetObject(static_cast<int>(index))) : CB_ERR;
        case CB_SETITEMDATA:
            if (!valid) return CB_ERR;
            FItems->PutObject(static_cast<int>(index), reinterpret_cast<TObject*>(lParam));
            return 0;
        case CB_SHOWDROPDOWN:
            SetDroppedDown(wParam != 0);
            return 1;
        case CB_GETDROPPEDSTATE:
            return FDropped ? 1 : 0;
        case CB_GETDROPPEDCONTROLRECT: {
            auto* rect = LParamToPtr<TRect>(lParam);
            if (!rect) return CB_ERR;
            FList->HandleNeeded();
            *rect = ListScreenRect();
            return 1;
        }
        case CB_GETITEMHEIGHT:
            // Index -1 asks for the field itself, whose height is the client height.
            if (index == -1) return GetClientRect().Height();
            if (FStyle == csOwnerDrawVariable) {
                if (!valid) return CB_ERR;
                FList->HandleNeeded();
                return SendMessage(FList->GetHandle(), LB_GETITEMHEIGHT, wParam, 0);
            }
            return GetItemHeight();
        case CB_SETITEMHEIGHT: {
            // The field's height cannot be set, and only item heights are passed to the list.
            if (index == -1) return CB_ERR;  // the field's height follows the font
            FList->HandleNeeded();
            return SendMessage(FList->GetHandle(), LB_SETITEMHEIGHT, wParam, lParam);
        }
        case CB_GETTOPINDEX:
            return FList->GetTopIndex();
        case CB_SETTOPINDEX:
            if (!valid) return CB_ERR;
            FList->SetTopIndex(static_cast<int>(index));
            return 0;
        case CB_LIMITTEXT:
            SetMaxLength(static_cast<int>(wParam));
            return 1;
        case CB_GETEDITSEL: {
            if (!FEdit) return CB_ERR;
            const int start = FEdit->GetSelStart(), end = start + FEdit->GetSelLength();
            // Both out-pointers are optional. The result packs the start into the low word and the
            // end into the high word.
            if (auto* s = reinterpret_cast<DWORD*>(wParam)) *s = static_cast<DWORD>(start);
            if (auto* e = LParamToPtr<DWORD>(lParam)) *e = static_cast<DWORD>(end);
            return static_cast<LRESULT>(static_cast<std::uint32_t>(MAKELONG(start, end)));
        }
        case CB_SETEDITSEL: {
            if (!FEdit) return CB_ERR;
            // A negative start puts the caret at the end with nothing selected. A negative end
            // selects to the end, so start 2 and end -1 on "hello" select "llo".
            const int start = static_cast<SmallInt>(LOWORD(static_cast<std::uintptr_t>(lParam)));
            const int end = static_cast<SmallInt>(HIWORD(static_cast<std::uintptr_t>(lParam)));
            const int length = static_cast<int>(FEdit->GetText().size());
            if (start < 0) {
                FEdit->SetSelStart(length);
            } else {
                FEdit->SetSelStart(start);
                FEdit->SetSelLength((end < 0 ? length : end) - start);
            }
            return 1;
        }
        default:
            handled = false;
            return 0;
    }
}

// ---- Owner draw ----

void TCustomComboBox::cnDrawItem(TMessage& Message) {
    // Result is 1 whatever happens. The item canvas stands in for GetCanvas during DrawItem and
    // the previous one is restored, even when an exception passes. An index outside the items,
    // such as -1, only fills the rectangle.
    const auto* d = LParamToPtr<DRAWITEMSTRUCT>(Message.LParam);
    Message.Result = 1;
    if (!d || !d->hDC) return;
    const TOwnerDrawState state = d->itemState & 0xFFFF;
    TCanvas* c = d->hDC;
    c->SetFont(GetFont());
    c->GetBrush()->SetStyle(bsSolid);
    if (state & odSelected) {
        c->GetBrush()->SetColor(clHighlight);
        c->GetFont()->SetColor(clHighlightText);
    } else {
        c->GetBrush()->SetColor(FColor);
    }
    TCanvas* before = FItemCanvas;
    FItemCanvas = c;
    try {
        const int index = static_cast<int>(d->itemID);
        if (index >= 0 && index < FItems->GetCount()) {
            DrawItem(index, d->rcItem, state);
        } else {
            c->FillRect(d->rcItem);
        }
    } catch (...) {
        FItemCanvas = before;
        throw;
    }
    FItemCanvas = before;
    // The focus rectangle is drawn after DrawItem, so an OnDrawItem handler need not draw it.
    if (state & odFocused) c->DrawFocusRect(d->rcItem);
}

// The default drawing fills the rectangle and draws the item's text 2 pixels in from the left.
void TCustomComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    TCanvas* c = GetCanvas();
    c->FillRect(Rect);
    c->GetBrush()->SetStyle(bsClear);
    c->TextRect(Rect, Rect.Left + 2, Rect.Top, FItems->Get(Index));
}

void TCustomComboBox::cnMeasureItem(TMessage& Message) {
    auto* m = LParamToPtr<MEASUREITEMSTRUCT>(Message.LParam);
    Message.Result = 1;
    if (!m) return;
    int height = static_cast<int>(m->itemHeight);
    // Only csOwnerDrawVariable asks OnMeasureItem, and only for an existing item. The height given
    // back is at least 1.
    if (FStyle == csOwnerDrawVariable && static_cast<int>(m->itemID) < FItems->GetCount())
        MeasureItem(static_cast<int>(m->itemID), height);
    m->itemHeight = static_cast<UINT>(std::max(1, height));
}

void TCustomComboBox::MeasureItem(int Index, int& Height) {
    if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

// ---- Painting ----

// The chosen item in the field of a list style: highlighted while the
// combo box has the focus and the list is up.
void TCustomComboBox::drawField(TCanvas* c, const TRect& r) {
    // The text is highlighted only while the combo box is focused and enabled and the list is
    // closed.
    const bool focused = FFocused && !FDropped && FEnabled;
    if (FStyle == csDropDownList) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(focused ? clHighlight : FColor);
        c->FillRect(r);
        if (FItemIndex >= 0) {
            c->SetFont(GetFont());
            c->GetFont()->SetColor(!FEnabled ? clGrayText
                                   : focused ? clHighlightText
                                             : GetFont()->GetColor());
            c->GetBrush()->SetStyle(bsClear);
            c->TextRect(r, r.Left + 2, r.Top + (r.Height() - FTextHeight) / 2, FItems->Get(FItemIndex));
        }
        if (focused) c->DrawFocusRect(r);
        return;
    }
    // In the owner-draw styles the parent draws the field through WM_DRAWITEM marked
    // ODS_COMBOBOXEDIT. With nothing chosen, itemID carries -1 and itemData is 0.
    DRAWITEMSTRUCT d;
    d.CtlType = ODT_COMBOBOX;
    d.CtlID = static_cast<UINT>(GetWindowLong(FHandle, GWL_ID));
    d.itemID = static_cast<UINT>(FItemIndex);
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = ODS_COMBOBOXEDIT | (focused ? ODS_SELECTED | ODS_FOCUS : 0) | (FEnabled ? 0 : ODS_DISABLED);
    d.hwndItem = FHandle;
    d.hDC = c;
    d.rcItem = r;
    d.itemData = FItemIndex >= 0 ? reinterpret_cast<ULONG_PTR>(FItems->GetObject(FItemIndex)) : 0;
    NotifyParent(WM_DRAWITEM, d.CtlID, PtrToLParam(&d));
}

void TCustomComboBox::Paint() {
    // The control's own canvas is used here, never FItemCanvas.
    TCanvas* c = TCustomControl::GetCanvas();
    const TRect client = GetClientRect();
    TRect button = ButtonRect();
    const TRect field = Rect(client.Left, client.Top, button.Left, client.Bottom);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FEnabled ? FColor : clBtnFace);
    c->FillRect(field);
    // In the list styles the text is drawn into the field, since there is no edit to show it. The
    // FieldHeight call refills FTextHeight after a font change.
    if (!FEdit) {
        FieldHeight();  // FTextHeight for the text's place
        drawField(c, Rect(field.Left + 2, field.Top + 2, field.Right - 1, field.Bottom - 2));
    }
    // The button is drawn pushed while the press that dropped the list is held.
    DrawFrameControl(
        c, button, DFC_SCROLL,
        DFCS_SCROLLCOMBOBOX | (FButtonHeld ? DFCS_PUSHED | DFCS_FLAT : 0) | (FEnabled ? 0 : DFCS_INACTIVE));
}

}  // namespace kiv
