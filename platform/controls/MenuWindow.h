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

namespace MenuTracker {

// Opens the items under Items (Menu gives the images) at a screen point,
// kept on the work area; closes any menu open before.
void Open(TMenu* Menu, TMenuItem* Items, TPoint ScreenPoint);
bool Active();
// Closes every level without choosing.
void Close();
// Routed here by the platform's key handling while a menu is open; true
// when the key was taken.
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
