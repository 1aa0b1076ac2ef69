// Menus without a display: TMenuItem trees with captions, check marks, radio
// groups, tags and click events, and TPopupMenu, whose Popup records where it
// was asked to open and lets a chooser (set by a test, later by a presenter)
// pick the item that is clicked.  With no chooser a popup is dismissed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/windows/WinTypes.h"

namespace kiv {

enum TMenuAutoFlag { maAutomatic, maManual, maParent };

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const WideString& GetCaption() const { return FCaption; }
    void SetCaption(const WideString& Value) { FCaption = Value; }
    bool GetChecked() const { return FChecked; }
    // Checking a radio item unchecks the other radio items of its group
    // (same parent, same GroupIndex).
    void SetChecked(bool Value);
    bool GetRadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value);
    Byte GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Byte Value) { FGroupIndex = Value; }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    bool GetAutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    const WideString& GetHint() const { return FHint; }
    void SetHint(const WideString& Value) { FHint = Value; }
    // A caption of "-" is a separator line.
    bool IsLine() const { return FCaption == u"-"; }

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
    WideString FCaption;
    WideString FHint;
    bool FChecked = false;
    bool FRadioItem = false;
    Byte FGroupIndex = 0;
    bool FEnabled = true;
    bool FVisible = true;
    bool FAutoCheck = false;
    TMenuItem* FParent = nullptr;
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

private:
    std::unique_ptr<TMenuItem> FItems;
    TMenuAutoFlag FAutoHotkeys = maAutomatic;
    TMenuAutoFlag FAutoLineReduction = maAutomatic;
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    // Opens at a screen point: OnPopup, then the chooser picks an item (or
    // none); a visible, enabled item that is not a line is clicked before
    // Popup returns.
    virtual void Popup(int X, int Y);
    TPoint GetPopupPoint() const { return FPopupPoint; }
    TComponent* GetPopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }
    TNotifyEvent OnPopup;

private:
    TPoint FPopupPoint{-1, -1};
    TComponent* FPopupComponent = nullptr;  // not owned
};

namespace PopupMenuService {
using TChooser = std::function<TMenuItem*(TPopupMenu* Menu, TPoint ScreenPoint)>;
struct TRecord {
    TPopupMenu* Menu = nullptr;
    TPoint Point;
};
void SetChooser(TChooser chooser);
// Every popup since the last Reset, oldest first.
const std::vector<TRecord>& Records();
// Clears the records and the chooser.
void Reset();
}  // namespace PopupMenuService

}  // namespace kiv
