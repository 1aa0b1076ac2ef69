// Menu items, radio groups and the scripted popup service.
#include "platform/controls/Menus.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"

namespace kiv {

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    for (TMenuItem* item : FItems) item->FParent = nullptr;
    if (FParent) FParent->Remove(this);
}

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
    if (Value && FChecked) SetChecked(true);
}

void TMenuItem::Add(TMenuItem* Item) { Insert(GetCount(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item) return;
    if (Item->FParent) throw EInvalidOperation("Menu item is already inserted in a menu");
    Index = std::clamp(Index, 0, GetCount());
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    if (Item->FRadioItem && Item->FChecked) Item->SetChecked(true);
}

void TMenuItem::Remove(TMenuItem* Item) {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it == FItems.end()) return;
    FItems.erase(it);
    Item->FParent = nullptr;
}

void TMenuItem::Clear() {
    for (TMenuItem* item : FItems) item->FParent = nullptr;
    FItems.clear();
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

TMenuItem* TMenuItem::Find(std::u16string_view Caption) const {
    for (TMenuItem* item : FItems) {
        if (item->FCaption == Caption) return item;
        if (TMenuItem* inner = item->Find(Caption)) return inner;
    }
    return nullptr;
}

void TMenuItem::Click() {
    if (!FEnabled) return;
    if (FAutoCheck) SetChecked(!FChecked);
    if (OnClick) OnClick(this);
}

// ---- TMenu and TPopupMenu ----

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {}

TMenu::~TMenu() = default;

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

namespace {

struct PopupState {
    PopupMenuService::TChooser Chooser;
    std::vector<PopupMenuService::TRecord> Records;
};

PopupState& popups() {
    static PopupState s;
    return s;
}

}  // namespace

void TPopupMenu::Popup(int X, int Y) {
    FPopupPoint = TPoint{X, Y};
    if (OnPopup) OnPopup(this);
    auto& s = popups();
    s.Records.push_back(PopupMenuService::TRecord{this, FPopupPoint});
    if (!s.Chooser) return;
    PopupMenuService::TChooser chooser = s.Chooser;
    TMenuItem* item = chooser(this, FPopupPoint);
    if (item && item->GetEnabled() && item->GetVisible() && !item->IsLine()) item->Click();
}

namespace PopupMenuService {

void SetChooser(TChooser chooser) { popups().Chooser = std::move(chooser); }
const std::vector<TRecord>& Records() { return popups().Records; }
void Reset() {
    popups().Chooser = nullptr;
    popups().Records.clear();
}

}  // namespace PopupMenuService

}  // namespace kiv
