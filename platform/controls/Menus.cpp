// Menu items, radio groups and the scripted popup service.
#include "platform/controls/Menus.h"

#include <algorithm>

#include "platform/controls/MenuWindow.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/graphics/ImageList.h"
#include "platform/windows/Input.h"
#include "platform/windows/Presenter.h"

namespace kiv {

// ---- Shortcuts ----

namespace {

// A key with a fixed name of its own, used both to show shortcuts and to read them back from text.
struct TKeyName {
    Word Key;
    const char16_t* Name;
};

// The keys with names of their own; letters, digits and F1..F12 are spelt
// out below.
constexpr TKeyName kKeyNames[] = {
    {VK_BACK, u"BkSp"}, {VK_TAB, u"Tab"},     {VK_ESCAPE, u"Esc"},  {VK_RETURN, u"Enter"},
    {VK_SPACE, u"Space"}, {VK_PRIOR, u"PgUp"}, {VK_NEXT, u"PgDn"},  {VK_END, u"End"},
    {VK_HOME, u"Home"},  {VK_LEFT, u"Left"},   {VK_UP, u"Up"},      {VK_RIGHT, u"Right"},
    {VK_DOWN, u"Down"},  {VK_INSERT, u"Ins"},  {VK_DELETE, u"Del"},
};

constexpr struct {
    TShortCut Flag;
    const char16_t* Name;
} kShiftNames[] = {{scShift, u"Shift+"}, {scCtrl, u"Ctrl+"}, {scAlt, u"Alt+"}};

// Virtual-key codes for A to Z and 0 to 9 equal those characters, so they name themselves. F keys
// are spelt out: VK_F11 gives n = 11, hence "F1" followed by "1". Any other key is looked up in
// the table, and an unnamed key answers an empty string.
WideString keyName(Word Key) {
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9')) return WideString(1, static_cast<char16_t>(Key));
    if (Key >= VK_F1 && Key <= VK_F12) {
        const int n = Key - VK_F1 + 1;
        WideString name(1, u'F');
        if (n >= 10) name += static_cast<char16_t>(u'0' + n / 10);
        name += static_cast<char16_t>(u'0' + n % 10);
        return name;
    }
    for (const TKeyName& k : kKeyNames)
        if (k.Key == Key) return k.Name;
    return {};
}

}  // namespace

TShortCut ShortCut(Word Key, TShiftState Shift) {
    // The key must fit in the low byte, where the shift flags do not reach; a wider key cannot be
    // encoded and gives scNone.
    if (Key & 0xFF00) return scNone;
    TShortCut result = Key;
    if (Shift & ssShift) result |= scShift;
    if (Shift & ssCtrl) result |= scCtrl;
    if (Shift & ssAlt) result |= scAlt;
    return result;
}

void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift) {
    // Only the low byte and the three shift flags are read back; any other bits are dropped.
    Key = ShortCut & 0xFF;
    Shift = 0;
    if (ShortCut & scShift) Shift |= ssShift;
    if (ShortCut & scCtrl) Shift |= ssCtrl;
    if (ShortCut & scAlt) Shift |= ssAlt;
}

WideString ShortCutToText(TShortCut ShortCut) {
    const WideString name = keyName(ShortCut & 0xFF);
    // A key without a name gives no text at all, even with shift flags set.
    if (name.empty()) return {};
    WideString text;
    // Prefixes always come in the order Shift, Ctrl, Alt: 'S' with scCtrl and scShift gives
    // "Shift+Ctrl+S".
    for (const auto& s : kShiftNames)
        if (ShortCut & s.Flag) text += s.Name;
    return text + name;
}

TShortCut TextToShortCut(std::u16string_view Text) {
    TShortCut shift = 0;
    // Prefixes are stripped without regard to case or order, and repeats are accepted, until a
    // full pass strips none: "ctrl+shift+f5" ends as "f5" with scCtrl and scShift.
    for (bool found = true; found;) {
        found = false;
        for (const auto& s : kShiftNames) {
            const std::u16string_view prefix = s.Name;
            // A prefix is stripped only when something follows it, so "Ctrl+" alone is kept whole,
            // matches no key name and gives scNone.
            if (Text.size() > prefix.size() && SameText(Text.substr(0, prefix.size()), prefix)) {
                shift |= s.Flag;
                Text.remove_prefix(prefix.size());
                found = true;
            }
        }
    }
    // Every low-byte key is tried in turn and the first whose name matches wins.
    for (Word key = 1; key <= 0xFF; ++key) {
        const WideString name = keyName(key);
        if (!name.empty() && SameText(name, Text)) return static_cast<TShortCut>(key | shift);
    }
    return scNone;
}

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// Sub-items are detached, not freed here; leaving the parent tells the menu through the parent's
// Remove.
TMenuItem::~TMenuItem() {
    for (TMenuItem* item : FItems) item->FParent = nullptr;
    if (FParent) FParent->Remove(this);
}

// Only the root item of a TMenu has FRootOf, so changes in a tree not attached to a menu tell
// nobody.
void TMenuItem::changed() {
    const TMenuItem* root = this;
    while (root->FParent) root = root->FParent;
    if (root->FRootOf) root->FRootOf->itemsChanged();
}

void TMenuItem::SetCaption(const WideString& Value) {
    if (Value == FCaption) return;
    FCaption = Value;
    changed();
}

void TMenuItem::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    changed();
}

void TMenuItem::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    changed();
}

// Sets the flag without calling changed. Checking a radio item unchecks only its direct siblings
// that are radio items in the same group; unchecking one checks no other.
void TMenuItem::SetChecked(bool Value) {
    FChecked = Value;
    if (!Value || !FRadioItem || !FParent) return;
    for (TMenuItem* sibling : FParent->FItems) {
        if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex)
            sibling->FChecked = false;
    }
}

void TMenuItem::SetRadioItem(bool Value) {
    FRadioItem = Value;
    // An item already checked when it becomes a radio item clears the others of its group.
    if (Value && FChecked) SetChecked(true);
}

void TMenuItem::Add(TMenuItem* Item) { Insert(GetCount(), Item); }

// An item has one parent at a time. The index is clamped, so -1 inserts first and any larger index
// appends; a checked radio item unchecks its new siblings in the group.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item) return;
    if (Item->FParent) throw EInvalidOperation("Menu item is already inserted in a menu");
    Index = std::clamp(Index, 0, GetCount());
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    if (Item->FRadioItem && Item->FChecked) Item->SetChecked(true);
    changed();
}

void TMenuItem::Remove(TMenuItem* Item) {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    // An item that is not a direct child is ignored and nothing is told.
    if (it == FItems.end()) return;
    FItems.erase(it);
    Item->FParent = nullptr;
    changed();
}

void TMenuItem::Clear() {
    if (FItems.empty()) return;
    // The items are detached, not freed.
    for (TMenuItem* item : FItems) item->FParent = nullptr;
    FItems.clear();
    changed();
}

TMenuItem* TMenuItem::GetItems(int Index) const {
    if (Index < 0 || Index >= GetCount()) {
        throw EListError(u"List index out of bounds (" + Utf8ToUtf16(std::to_string(Index)) + u")");
    }
    return FItems[static_cast<size_t>(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Depth first, each item before its sub-items, comparing captions exactly, with case and any "&"
// included.
TMenuItem* TMenuItem::Find(std::u16string_view Caption) const {
    for (TMenuItem* item : FItems) {
        if (item->FCaption == Caption) return item;
        if (TMenuItem* inner = item->Find(Caption)) return inner;
    }
    return nullptr;
}

void TMenuItem::Click() {
    if (!FEnabled) return;
    // The check flips before OnClick runs, so the handler sees the new state; a disabled item
    // neither flips nor runs it.
    if (FAutoCheck) SetChecked(!FChecked);
    if (OnClick) OnClick(this);
}

// ---- TMenu and TPopupMenu ----

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {
    // The root item points back at its menu, so changed() on any attached item reaches
    // itemsChanged.
    FItems->FRootOf = this;
}

TMenu::~TMenu() {
    // The links go first: items freed with the menu must not reach them.
    const std::vector<TMenuChangeLink*> links = std::move(FChangeLinks);
    // A moved-from vector is valid but its contents are not specified; clearing makes it empty.
    FChangeLinks.clear();
    FItems->FRootOf = nullptr;
    for (TMenuChangeLink* link : links) link->MenuFreed(this);
    SetImages(nullptr);
}

void TMenu::AddChangeLink(TMenuChangeLink* Link) {
    // Null links and links already added are ignored, so each link is told once per change.
    if (Link && std::find(FChangeLinks.begin(), FChangeLinks.end(), Link) == FChangeLinks.end())
        FChangeLinks.push_back(Link);
}

void TMenu::RemoveChangeLink(TMenuChangeLink* Link) {
    FChangeLinks.erase(std::remove(FChangeLinks.begin(), FChangeLinks.end(), Link), FChangeLinks.end());
}

void TMenu::itemsChanged() {
    // A link may remove itself (or another) while it is told.
    const std::vector<TMenuChangeLink*> links = FChangeLinks;
    for (TMenuChangeLink* link : links)
        if (std::find(FChangeLinks.begin(), FChangeLinks.end(), link) != FChangeLinks.end())
            link->MenuChanged(this);
}

void TMenu::SetImages(TCustomImageList* Value) { ReplaceImageList(this, nullptr, FImages, Value); }

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

namespace {

// Disabled or hidden items are skipped together with everything under them; an item with sub-items
// never matches but is searched inside.
TMenuItem* findShortCut(TMenuItem* Parent, TShortCut Wanted) {
    for (int i = 0; i < Parent->GetCount(); ++i) {
        TMenuItem* item = Parent->GetItems(i);
        if (!item->GetEnabled() || !item->GetVisible()) continue;
        if (item->GetShortCut() == Wanted && item->GetCount() == 0) return item;
        if (TMenuItem* inner = findShortCut(item, Wanted)) return inner;
    }
    return nullptr;
}

}  // namespace

bool TMenu::IsShortCut(Word Key, TShiftState Shift) {
    const TShortCut wanted = ShortCut(Key, Shift);
    // A shortcut without a key part matches nothing.
    if (wanted == scNone || (wanted & 0xFF) == 0) return false;
    TMenuItem* item = findShortCut(FItems.get(), wanted);
    if (!item) return false;
    // The first item found is clicked, and the key counts as handled.
    item->Click();
    return true;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

namespace {

// Chooser, when set, picks the item in place of an on-screen menu; Records keeps every Popup call
// in order.
struct PopupState {
    PopupMenuService::TChooser Chooser;
    bool OnScreen = false;
    std::vector<PopupMenuService::TRecord> Records;
};

PopupState& popups() {
    static PopupState s;
    return s;
}

}  // namespace

void TPopupMenu::Popup(int X, int Y) {
    FPopupPoint = TPoint{X, Y};
    // OnPopup runs before anything is recorded or shown, so it may still change the items.
    if (OnPopup) OnPopup(this);
    auto& s = popups();
    s.Records.push_back(PopupMenuService::TRecord{this, FPopupPoint});
    if (!s.Chooser) {
        // Without a chooser a menu appears only when on-screen showing was asked for or a
        // presenter exists; otherwise the call leaves nothing but its record.
        if (s.OnScreen || GetPresenter()) MenuTracker::Open(this, GetItems(), FPopupPoint);
        return;
    }
    // A copy is called, so the chooser survives a SetChooser made from inside it.
    PopupMenuService::TChooser chooser = s.Chooser;
    TMenuItem* item = chooser(this, FPopupPoint);
    // A null answer clicks nothing, nor does a disabled, hidden or separator item.
    if (item && item->GetEnabled() && item->GetVisible() && !item->IsLine()) item->Click();
}

namespace PopupMenuService {

void SetChooser(TChooser chooser) { popups().Chooser = std::move(chooser); }
void SetOnScreen(bool Value) { popups().OnScreen = Value; }
const std::vector<TRecord>& Records() { return popups().Records; }
void Reset() {
    popups().Chooser = nullptr;
    popups().OnScreen = false;
    popups().Records.clear();
    // Any menu still open on screen is closed too, so its owner hears Cancelled.
    MenuTracker::Close();
}

}  // namespace PopupMenuService

}  // namespace kiv
