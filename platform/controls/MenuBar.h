// The menu bar of a form: the visible items of its TMainMenu in a row (rows,
// when the window is too narrow) above the client area, each caption with
// its "&" accelerator underlined.
//
// The bar has no window of its own.  Its host (the form) says where the bar
// is on the screen, draws it when asked with Paint into whatever device it
// paints its frame on, and passes on the input that concerns it:
//   - presses on the bar (MouseDown), in bar coordinates;
//   - every key message while the bar is selected, and Alt, F10 and Alt +
//     letter otherwise (KeyDown, KeyUp, AltChar).
// A selected bar highlights one item; a dropped bar shows that item's menu
// through MenuTracker, which hands back what it does not take itself: Left
// and Right move along the bar, a pointer moving onto another item switches
// menus, Esc on the first level leaves the bar selected, and anything that
// closes the menu otherwise leaves the bar.
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/MenuWindow.h"
#include "platform/controls/Menus.h"

namespace kiv {

class TCanvas;
class TCustomForm;
class TFont;
struct MSG;

// What a menu bar needs from the window it sits in.
class TMenuBarHost {
public:
    virtual ~TMenuBarHost() = default;
    // The bar's top-left corner on the screen.
    virtual TPoint BarOrigin() = 0;
    // The bar must be drawn again; Relayout when its items changed, so its
    // height may have changed with them.
    virtual void BarChanged(bool Relayout) = 0;
};

class TMenuBar : private TMenuChangeLink, private TMenuTrackerOwner {
public:
    enum TState { bsIdle, bsSelected, bsDropped };

    // Neither the menu nor the host is owned.  The menu may be freed first:
    // the bar then shows nothing.
    TMenuBar(TMainMenu* Menu, TMenuBarHost* Host);
    ~TMenuBar() override;
    TMainMenu* GetMenu() const { return FMenu; }

    // ---- Layout (bar coordinates: the bar's top-left corner is 0, 0) ----
    // Lays the items out across Width; answers the bar's height (a row at
    // least, even with no items).
    int Arrange(int Width);
    int GetHeight() const { return FHeight; }
    int GetWidth() const { return FWidth; }
    // The items laid out: the menu's visible top-level items, in order.
    int GetCount() const { return static_cast<int>(FEntries.size()); }
    TMenuItem* GetItem(int Index) const;
    TRect ItemRect(int Index) const;
    // The entry under a point, -1 for none.
    int ItemAt(TPoint BarPoint) const;

    // ---- Drawing ----
    // Draws the bar with its top-left corner at Origin of the canvas.
    void Paint(TCanvas* Canvas, TPoint Origin);

    // ---- State ----
    TState GetState() const { return FState; }
    // The selected entry, -1 when the bar is idle.
    int GetSelected() const { return FState == bsIdle ? -1 : FSelected; }
    // Selects an entry; Drop opens its menu (an enabled entry with visible
    // items only; a dropped bar on any other entry shows no menu).
    void Select(int Index, bool Drop);
    // Back to idle, closing a menu it opened.
    void Leave();

    // ---- Input ----
    // Key messages for the host's windows.  While selected the bar takes
    // every key: Left and Right move, Down and Enter open, Up opens too, Esc,
    // Alt and F10 leave, a letter opens the entry with that accelerator.
    // While idle it only watches for Alt or F10 pressed and released alone,
    // which select the first entry; it takes nothing then but that release.
    bool KeyDown(Word Key, TShiftState Shift);
    bool KeyUp(Word Key, TShiftState Shift);
    // Alt + a character: opens the entry with that accelerator.
    bool AltChar(WideChar Key);
    // A press on the bar: an entry with items opens (or closes, when it is
    // the one open); an entry without items is clicked; elsewhere the bar
    // leaves.  True when the point was on the bar.
    bool MouseDown(TPoint BarPoint);

    const TFont* GetFont() const { return FFont.get(); }

private:
    struct TEntry {
        TMenuItem* Item;
        TRect Rect;
    };
    // ---- TMenuChangeLink ----
    void MenuChanged(TMenu* Menu) override;
    void MenuFreed(TMenu* Menu) override;
    // ---- TMenuTrackerOwner ----
    void TrackerStep(int Step) override;
    bool TrackerPointer(UINT Msg, TPoint ScreenPoint) override;
    void TrackerClosed(TMenuCloseReason Reason) override;

    void layout();
    // Opens the selected entry's menu, when it has one to show.
    void dropSelected();
    void step(int Step);
    int accelIndex(Word Key) const;
    // Opens (or clicks) the entry as a press or accelerator does.
    void activate(int Index);
    bool canDrop(int Index) const;
    void changed() const;

    TMainMenu* FMenu;     // not owned
    TMenuBarHost* FHost;  // not owned
    std::unique_ptr<TFont> FFont;
    std::vector<TEntry> FEntries;
    int FWidth = 0, FHeight = 0;
    TState FState = bsIdle;
    int FSelected = -1;
    Word FArmed = 0;          // Alt or F10 down with nothing else since
    bool FSwitching = false;  // opening another menu: the old one's end is ours
    bool FByKey = false;      // driven by a key: a menu it drops starts highlighted
};

// ---- The bar of a form ----

// A form's menu bar in the form's frame, directly above its client area.
// The form hands its own messages to FormMessage first; the application's
// loop offers key and press messages to PreTranslate before they are
// dispatched, and Alt + letter to AltChar once no control took it as an
// accelerator of its own.
class TFormMenuBar : public TMenuBarHost {
public:
    TFormMenuBar(TCustomForm* Form, TMainMenu* Menu);
    ~TFormMenuBar() override;
    TMenuBar* GetBar() { return &FBar; }
    // The bar in the form's window coordinates.
    TRect BarInWindow();
    // True when the message was the bar's alone (Result is set).
    bool FormMessage(TMessage& Message);
    static bool PreTranslate(const MSG& Msg);
    static bool AltChar(const MSG& Msg);

    TPoint BarOrigin() override;
    void BarChanged(bool Relayout) override;

private:
    // Draws the bar on the form's frame now.
    void paintBar();
    TCustomForm* FForm;  // not owned: the form owns this
    TMenuBar FBar;
    TRect FBarRect{};  // window coordinates, as the last frame calculation placed it
};

}  // namespace kiv
