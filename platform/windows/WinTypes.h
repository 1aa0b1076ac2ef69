// The plain types of the window system: handles, message parameters, the
// message record that a window procedure sees, and the packing helpers.
// Everything else in platform/windows builds on this header.
#pragma once

#include <cstdint>

#include "platform/core/Types.h"

namespace kiv {

class TCanvas;

using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using BOOL = int;
using LONG = std::int32_t;
using SmallInt = std::int16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using ATOM = std::uint16_t;
using HANDLE = void*;
using TColorRef = std::uint32_t;

// A window handle names a window record; it is never dereferenced.  Handles
// are not reused, so a handle kept after its window died is detected by
// IsWindow and ignored by every call that takes one.
struct HWND__;
using HWND = HWND__*;
// A device context is a canvas: painting hands out a TCanvas on the window's
// backing image.
using HDC = TCanvas*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
using HINSTANCE = void*;
using HMENU = void*;

constexpr HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(std::intptr_t(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t(-2));

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, std::uintptr_t, DWORD);

// The message as a window procedure receives it; typed message records
// (Messages.h) are views of it.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// A queued message.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    TPoint pt;
};
using TMsg = MSG;

// ---- Packing helpers ----

constexpr Word LOWORD(std::uintptr_t v) { return static_cast<Word>(v & 0xFFFF); }
constexpr Word HIWORD(std::uintptr_t v) { return static_cast<Word>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>(static_cast<std::int32_t>((static_cast<std::uint32_t>(lo) & 0xFFFF) |
                                                         ((static_cast<std::uint32_t>(hi) & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi) {
    return static_cast<WPARAM>((static_cast<std::uint32_t>(lo) & 0xFFFF) |
                               ((static_cast<std::uint32_t>(hi) & 0xFFFF) << 16));
}
constexpr LONG MAKELONG(int lo, int hi) { return static_cast<LONG>(MAKELPARAM(lo, hi)); }
// Signed coordinates packed in an LPARAM (points may be negative).
constexpr int GET_X_LPARAM(LPARAM lp) {
    return static_cast<SmallInt>(LOWORD(static_cast<std::uintptr_t>(lp)));
}
constexpr int GET_Y_LPARAM(LPARAM lp) {
    return static_cast<SmallInt>(HIWORD(static_cast<std::uintptr_t>(lp)));
}
inline LPARAM PointToLParam(TPoint p) { return MAKELPARAM(p.X, p.Y); }
inline TPoint LParamToPoint(LPARAM lp) { return TPoint{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

template <class T>
inline LPARAM PtrToLParam(T* p) {
    return reinterpret_cast<LPARAM>(p);
}
template <class T>
inline T* LParamToPtr(LPARAM lp) {
    return reinterpret_cast<T*>(lp);
}

}  // namespace kiv
