// The slots of the slotted entry points and the public functions that call
// through them.
#include "platform/windows/FunctionSlots.h"

namespace kiv {

namespace {

// Starting implementation of the flat GetScrollPos slot. It calls PlainGetScrollInfo directly
// rather than the public GetScrollInfo, so a replacement installed in GetScrollInfoSlot does not
// change what it answers. When the plain call fails it answers 0.
int plainGetScrollPos(HWND hwnd, int bar) {
    SCROLLINFO info;
    // Only the position is asked for, and nPos is the only field read back.
    info.fMask = SIF_POS;
    return PlainGetScrollInfo(hwnd, bar, info) ? info.nPos : 0;
}

}  // namespace

// Being constinit, each slot holds its plain function before any dynamic initializer runs, so code
// calling through a slot during another file's static initialization already finds an
// implementation.
constinit TFunctionSlot<TGetScrollInfoFn> GetScrollInfoSlot{PlainGetScrollInfo};
constinit TFunctionSlot<TSetScrollInfoFn> SetScrollInfoSlot{PlainSetScrollInfo};
constinit TFunctionSlot<TSetScrollPosFn> SetScrollPosSlot{PlainSetScrollPos};
constinit TFunctionSlot<TSetWindowPosFn> SetWindowPosSlot{PlainSetWindowPos};
constinit TFunctionSlot<TShowWindowFn> ShowWindowSlot{PlainShowWindow};

// The flat slots start with the same plain implementations as the ordinary ones but are separate
// slots, so a hook on one family leaves the other untouched.
constinit TFunctionSlot<TGetScrollInfoFn> FlatSB_GetScrollInfoSlot{PlainGetScrollInfo};
constinit TFunctionSlot<TSetScrollInfoFn> FlatSB_SetScrollInfoSlot{PlainSetScrollInfo};
constinit TFunctionSlot<TSetScrollPosFn> FlatSB_SetScrollPosSlot{PlainSetScrollPos};
constinit TFunctionSlot<TGetScrollPosFn> FlatSB_GetScrollPosSlot{plainGetScrollPos};

// Each public function loads its slot once and calls whatever it holds; a replacement installed
// meanwhile takes effect from the next call.
bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO& info) { return GetScrollInfoSlot.Get()(hwnd, bar, info); }
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw) {
    return SetScrollInfoSlot.Get()(hwnd, bar, info, redraw);
}
int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw) {
    return SetScrollPosSlot.Get()(hwnd, bar, pos, redraw);
}
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return SetWindowPosSlot.Get()(hwnd, insertAfter, x, y, cx, cy, flags);
}
bool ShowWindow(HWND hwnd, int cmdShow) { return ShowWindowSlot.Get()(hwnd, cmdShow); }

bool FlatSB_GetScrollInfo(HWND hwnd, int bar, SCROLLINFO& info) {
    return FlatSB_GetScrollInfoSlot.Get()(hwnd, bar, info);
}
int FlatSB_SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw) {
    return FlatSB_SetScrollInfoSlot.Get()(hwnd, bar, info, redraw);
}
int FlatSB_SetScrollPos(HWND hwnd, int bar, int pos, bool redraw) {
    return FlatSB_SetScrollPosSlot.Get()(hwnd, bar, pos, redraw);
}
int FlatSB_GetScrollPos(HWND hwnd, int bar) { return FlatSB_GetScrollPosSlot.Get()(hwnd, bar); }

}  // namespace kiv
