// AllocateHWnd and DeallocateHWnd: one window class whose procedure calls the
// method kept in the window's user data.
#include "platform/windows/UtilityWindow.h"

#include <memory>

namespace kiv {

namespace {

const char16_t* const kUtilityClass = u"KivUtilityWindow";

TWndMethod* methodOf(HWND hwnd) {
    return reinterpret_cast<TWndMethod*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
}

LRESULT utilityWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWndMethod* held = methodOf(hwnd);
    // Messages of the creation itself come before the method is stored.
    if (!held) return DefWindowProc(hwnd, msg, wParam, lParam);
    TMessage message{msg, wParam, lParam, 0};
    if (msg == WM_NCDESTROY) {
        // The last message: the window's copy of the method goes with it.
        std::unique_ptr<TWndMethod> last(held);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
        (*last)(message);
        return message.Result;
    }
    // A copy runs, so the method may destroy its own window meanwhile.
    TWndMethod method = *held;
    method(message);
    return message.Result;
}

}  // namespace

HWND AllocateHWnd(TWndMethod Method) {
    WNDCLASS wc;
    if (!GetClassInfo(kUtilityClass, wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = utilityWndProc;
        wc.lpszClassName = kUtilityClass;
        RegisterClass(wc);
    }
    HWND hwnd = CreateWindowEx(WS_EX_TOOLWINDOW, kUtilityClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               nullptr, nullptr);
    if (!hwnd) return nullptr;
    auto held = std::make_unique<TWndMethod>(std::move(Method));
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(held.release()));
    return hwnd;
}

void DeallocateHWnd(HWND Wnd) {
    if (Wnd && IsWindow(Wnd)) DestroyWindow(Wnd);
}

}  // namespace kiv
