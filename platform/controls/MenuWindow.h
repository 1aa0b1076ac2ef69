// Menus on screen.  An open menu is a stack of drop-down windows, one per
// level: the items of a pop-up menu (or of a menu-bar entry) first, then the
// sub-menu of the item highlighted in it, and so on.  The windows never take
// the focus: while a menu is open the keys of the form come here first
// (Up and Down move, Right opens a sub-menu, Left and Esc close a level,
// Enter or an item's "&" letter chooses, Alt and F10 close the menu) and the
// pointer is captured by the deepest level (moving highlights and opens
// sub-menus, a release on an item chooses it, a press outside every level
// closes the menu).  Choosing an item closes the menu, then clicks the item.
//
// Each window draws its items as menus do: check marks, radio dots, images
// of the menu's Images, captions with their accelerators underlined,
// shortcut texts, sub-menu arrows, separators and disabled items.
#pragma once

#include "platform/controls/Menus.h"
#include "platform/windows/Controls.h"

namespace kiv {

// How an open menu ended.
enum class TMenuCloseReason {
    Back,       // Esc on its first level: back to whatever opened it
    Chosen,     // an item was chosen (it is clicked after the menu closed)
    Cancelled,  // Alt, F10, a press outside, or closed from outside
};

// Whatever opened a menu from outside it (a form's menu bar): told of the
// keys and pointer input the menu does not take for itself, and of its end.
class TMenuTrackerOwner {
public:
    virtual ~TMenuTrackerOwner() = default;
    // Left on the first level, or Right where no sub-menu opens: Step -1 or 1.
    virtual void TrackerStep(int Step) = 0;
    // A move or press outside every level, at a screen point; true when the
    // owner took it (it may have closed the menu or opened another).
    virtual bool TrackerPointer(UINT Msg, TPoint ScreenPoint) = 0;
    virtual void TrackerClosed(TMenuCloseReason Reason) = 0;
};

namespace MenuTracker {

// Opens the items under Items (Menu gives the images) at a screen point,
// kept on the work area; closes any menu open before.  Owner, when given,
// hears what the menu leaves to it until the menu closes.
void Open(TMenu* Menu, TMenuItem* Items, TPoint ScreenPoint, TMenuTrackerOwner* Owner = nullptr);
TMenuTrackerOwner* Owner();
bool Active();
// Closes every level without choosing.
void Close();
// Highlights the first item of the deepest level that can be chosen, as a
// menu opened from the keyboard starts.
void HighlightFirst();
// The application's loop offers every key message here before anyone else
// sees it.  While a menu is open every key is the menu's: a key down that
// the menu acts on (arrows, Enter, Esc, Alt, F10) goes to KeyDown, any other
// is translated so that its character comes to KeyPress; characters and key
// releases go nowhere else.  The release of a key the menu took is taken
// too, after the menu has closed, so the key that ran an item reaches no
// control.  True when the message was taken.
bool TakeKey(const MSG& Msg);
// A key for the open menu (also from a control that was sent one directly);
// true when the key was taken.
bool KeyDown(Word Key, TShiftState Shift);
bool KeyPress(WideChar Key);
// The window of a level (0: the first), nullptr when that level is not
// open; its highlighted item (-1: none).
TCustomControl* LevelWindow(int Level);
int Highlighted(int Level);
// Item rows of a level's window, in its client coordinates.
TRect ItemRect(int Level, int Index);

}  // namespace MenuTracker

}  // namespace kiv
