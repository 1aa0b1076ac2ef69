// Menus without a display: TMenuItem trees with captions, check marks, radio
// groups, tags and click events, and TPopupMenu, whose Popup records where it
// was asked to open and lets a chooser (set by a test, later by a presenter)
// pick the item that is clicked.  With no chooser a popup is dismissed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/windows/Input.h"
#include "platform/windows/WinTypes.h"

namespace kiv {

class TCustomImageList;
class TMenu;

// Told when the items of a menu change (captions, enabling, visibility, items
// added or removed at any depth) and when the menu is freed, so whatever
// shows the menu (a form's menu bar) can draw it again.
class TMenuChangeLink {
public:
    virtual ~TMenuChangeLink() = default;
    virtual void MenuChanged(TMenu* Menu) = 0;
    // The menu is being freed: forget it (the link is already removed).
    virtual void MenuFreed(TMenu* Menu) = 0;
};

// A key with its shift keys in one word: the virtual key in the low byte,
// scShift, scCtrl and scAlt above it.
using TShortCut = Word;
constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// "Ctrl+S", "Shift+Ctrl+Del", "F11"; empty for scNone or a key without a name.
WideString ShortCutToText(TShortCut ShortCut);
// The reverse, case-insensitive, the shift names in any order; scNone for a
// text that names no key.
TShortCut TextToShortCut(std::u16string_view Text);

enum TMenuAutoFlag { maAutomatic, maManual, maParent };

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const WideString& GetCaption() const { return FCaption; }
    void SetCaption(const WideString& Value);
    bool GetChecked() const { return FChecked; }
    // Checking a radio item unchecks the other radio items of its group
    // (same parent, same GroupIndex).
    void SetChecked(bool Value);
    bool GetRadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value);
    Byte GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Byte Value) { FGroupIndex = Value; }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    bool GetAutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    const WideString& GetHint() const { return FHint; }
    void SetHint(const WideString& Value) { FHint = Value; }
    // A caption of "-" is a separator line.
    bool IsLine() const { return FCaption == u"-"; }
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    // The image of the menu's Images shown beside the caption (-1: none).
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }

    // ---- Sub-items (not owned: an item belongs to its Owner component) ----
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    void Remove(TMenuItem* Item);
    void Clear();
    int GetCount() const { return static_cast<int>(FItems.size()); }
    TMenuItem* GetItems(int Index) const;
    int IndexOf(const TMenuItem* Item) const;
    TMenuItem* GetParent() const { return FParent; }
    // The first item at any depth with this caption, nullptr when none.
    TMenuItem* Find(std::u16string_view Caption) const;

    // AutoCheck toggles the mark, then OnClick.
    virtual void Click();
    TNotifyEvent OnClick;

private:
    friend class TMenu;
    // Tells the menu at the root of this item's tree that its items changed.
    void changed();
    WideString FCaption;
    WideString FHint;
    bool FChecked = false;
    bool FRadioItem = false;
    Byte FGroupIndex = 0;
    bool FEnabled = true;
    bool FVisible = true;
    bool FAutoCheck = false;
    TShortCut FShortCut = scNone;
    int FImageIndex = -1;
    TMenuItem* FParent = nullptr;
    TMenu* FRootOf = nullptr;  // the menu whose invisible root this item is
    std::vector<TMenuItem*> FItems;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    // The invisible root whose sub-items are the menu's items.
    TMenuItem* GetItems() const { return FItems.get(); }
    TMenuAutoFlag GetAutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(TMenuAutoFlag Value) { FAutoHotkeys = Value; }
    TMenuAutoFlag GetAutoLineReduction() const { return FAutoLineReduction; }
    void SetAutoLineReduction(TMenuAutoFlag Value) { FAutoLineReduction = Value; }
    // The items' images (not owned; let go when freed).
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    // Clicks the enabled, visible item (under enabled, visible parents) whose
    // shortcut is Key with Shift; false when none has it.
    bool IsShortCut(Word Key, TShiftState Shift);
    // Links told of changes to the items (not owned; a link removes itself
    // before it goes, or is told when the menu is freed).
    void AddChangeLink(TMenuChangeLink* Link);
    void RemoveChangeLink(TMenuChangeLink* Link);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TMenuItem;
    void itemsChanged();
    std::vector<TMenuChangeLink*> FChangeLinks;  // not owned
    std::unique_ptr<TMenuItem> FItems;
    TCustomImageList* FImages = nullptr;  // not owned
    TMenuAutoFlag FAutoHotkeys = maAutomatic;
    TMenuAutoFlag FAutoLineReduction = maAutomatic;
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    // Opens at a screen point: OnPopup, then, when a test set a chooser, the
    // chooser picks an item (or none) and a visible, enabled item that is
    // not a line is clicked before Popup returns.  Without a chooser the
    // menu opens on screen (when a presenter shows the windows, or a test
    // asked for it) and the user's choice is clicked later; otherwise it is
    // dismissed.
    virtual void Popup(int X, int Y);
    TPoint GetPopupPoint() const { return FPopupPoint; }
    TComponent* GetPopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }
    TNotifyEvent OnPopup;

private:
    TPoint FPopupPoint{-1, -1};
    TComponent* FPopupComponent = nullptr;  // not owned
};

// The menu bar of a form (its Menu).
class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
};

namespace PopupMenuService {
using TChooser = std::function<TMenuItem*(TPopupMenu* Menu, TPoint ScreenPoint)>;
struct TRecord {
    TPopupMenu* Menu = nullptr;
    TPoint Point;
};
void SetChooser(TChooser chooser);
// Menus open on screen even without a presenter (for tests that drive them).
void SetOnScreen(bool Value);
// Every popup since the last Reset, oldest first.
const std::vector<TRecord>& Records();
// Clears the records, the chooser and the on-screen request, and closes an
// open menu.
void Reset();
}  // namespace PopupMenuService

}  // namespace kiv
