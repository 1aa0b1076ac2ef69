// Function slots: a few of the platform's entry points (the scroll-bar
// functions, SetWindowPos, ShowWindow and the flat-scroll-bar functions) go
// through one atomic pointer each, so a component can see every call of them
// in the process and change what they do for its own windows, the way a
// Windows program patches a function's entry.  No code is patched: the public
// function calls whatever its slot holds; the slot starts with the plain
// implementation.
//
// THookClass installs a replacement in a slot for its lifetime.  A
// replacement reaches the function it replaced through its hook's Original(),
// so a call from another thread meanwhile still reaches the replacement.
#pragma once

#include <atomic>

#include "platform/windows/ScrollBar.h"
#include "platform/windows/Window.h"

namespace kiv {

template <class Fn>
class TFunctionSlot {
public:
    constexpr explicit TFunctionSlot(Fn* plain) : FCurrent(plain), FPlain(plain) {}
    TFunctionSlot(const TFunctionSlot&) = delete;
    TFunctionSlot& operator=(const TFunctionSlot&) = delete;

    Fn* Get() const { return FCurrent.load(std::memory_order_acquire); }
    // The implementation the slot started with.
    Fn* Plain() const { return FPlain; }
    // Writes desired when the slot holds expected; answers whether it did.
    bool Replace(Fn* expected, Fn* desired) {
        if (!FCurrent.compare_exchange_strong(expected, desired, std::memory_order_acq_rel)) return false;
        FWrites.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    // How many times the slot was written (tests count the writes).
    unsigned Writes() const { return FWrites.load(std::memory_order_relaxed); }

private:
    std::atomic<Fn*> FCurrent;
    Fn* const FPlain;
    std::atomic<unsigned> FWrites{0};
};

// ---- The slotted functions ----

using TGetScrollInfoFn = bool(HWND hwnd, int bar, SCROLLINFO& info);
using TSetScrollInfoFn = int(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw);
using TSetScrollPosFn = int(HWND hwnd, int bar, int pos, bool redraw);
using TGetScrollPosFn = int(HWND hwnd, int bar);
using TSetWindowPosFn = bool(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
using TShowWindowFn = bool(HWND hwnd, int cmdShow);

// The plain implementations (what the slots hold at start).
bool PlainGetScrollInfo(HWND hwnd, int bar, SCROLLINFO& info);
int PlainSetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw);
int PlainSetScrollPos(HWND hwnd, int bar, int pos, bool redraw);
bool PlainSetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool PlainShowWindow(HWND hwnd, int cmdShow);

extern TFunctionSlot<TGetScrollInfoFn> GetScrollInfoSlot;
extern TFunctionSlot<TSetScrollInfoFn> SetScrollInfoSlot;
extern TFunctionSlot<TSetScrollPosFn> SetScrollPosSlot;
extern TFunctionSlot<TSetWindowPosFn> SetWindowPosSlot;
extern TFunctionSlot<TShowWindowFn> ShowWindowSlot;

// The flat scroll bars: the platform draws every bar the same way, so these
// behave as their plain namesakes unless a replacement is installed.
extern TFunctionSlot<TGetScrollInfoFn> FlatSB_GetScrollInfoSlot;
extern TFunctionSlot<TSetScrollInfoFn> FlatSB_SetScrollInfoSlot;
extern TFunctionSlot<TSetScrollPosFn> FlatSB_SetScrollPosSlot;
extern TFunctionSlot<TGetScrollPosFn> FlatSB_GetScrollPosSlot;

bool FlatSB_GetScrollInfo(HWND hwnd, int bar, SCROLLINFO& info);
int FlatSB_SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw);
int FlatSB_SetScrollPos(HWND hwnd, int bar, int pos, bool redraw);
int FlatSB_GetScrollPos(HWND hwnd, int bar);

// ---- THookClass ----

// Installs Replacement in Slot at creation; Restore puts back what the slot
// held then, Change installs the replacement again (a repeated Change or
// Restore writes nothing); destruction restores.  Hooks stack: a hook
// restores only while the slot still holds its replacement, so removing them
// in reverse order of creation leaves the plain function.
template <class Fn>
class THookClass {
public:
    THookClass(TFunctionSlot<Fn>& Slot, Fn* Replacement)
        : FSlot(Slot), FOriginal(Slot.Get()), FReplacement(Replacement) {
        Change();
    }
    ~THookClass() { Restore(); }
    THookClass(const THookClass&) = delete;
    THookClass& operator=(const THookClass&) = delete;

    void Change() {
        if (!FHooked && FReplacement && FOriginal) FHooked = FSlot.Replace(FOriginal, FReplacement);
    }
    void Restore() {
        if (FHooked && FSlot.Replace(FReplacement, FOriginal)) FHooked = false;
    }
    bool GetHooked() const { return FHooked; }
    // What the slot held before the hook: the replacement calls it.
    Fn* Original() const { return FOriginal; }

private:
    TFunctionSlot<Fn>& FSlot;
    Fn* const FOriginal;
    Fn* const FReplacement;
    bool FHooked = false;
};

}  // namespace kiv
