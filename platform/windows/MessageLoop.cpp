// Sending, posting and the message loop, the default window procedure and
// the window timers.
//
// PeekMessage looks, in order, at the posted queue, the quit flag, the input
// queue (raw input is turned into a message when it is reached, so capture
// and focus taken by earlier messages apply), the timers that are due and the
// windows that need painting.  Before looking, the GUI thread runs the calls
// other threads handed it through Synchronize; a queued call wakes a loop
// that sleeps in WaitMessage.  DefWindowProc gives the system's default
// answers, including the scroll-bar presses that start bar tracking.
// Handlers that run while PeekMessage looks (input turned into messages,
// the display's events, message filters) have no caller to take their
// errors: those are held (HoldHandlerError) for the loop to report, and a
// held error ends a WaitMessage at once.
#include <algorithm>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Threads.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/MessageFilters.h"
#include "platform/windows/Presenter.h"
#include "platform/windows/Timers.h"
#include "platform/windows/WindowsInternal.h"

namespace kiv {

using namespace detail;

namespace {

std::thread::id guiThread = std::this_thread::get_id();

bool inRange(UINT msg, UINT msgMin, UINT msgMax) {
    if (msgMin == 0 && msgMax == 0) return true;
    return msg >= msgMin && msg <= msgMax;
}

// Whether a message for `target` passes the window filter of Peek/GetMessage.
bool matchesWindow(HWND filter, HWND target) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(std::intptr_t(-1))) return target == nullptr;
    return target == filter || IsChild(filter, target);
}

// The posted queue, then the quit flag, under one hold of the queue's lock.
bool takePostedOrQuit(WindowSystemState& st, MSG& msg, HWND filter, UINT msgMin, UINT msgMax, bool remove) {
    // A message posted just after this look is taken on the next turn, as it
    // would be had the lock been taken a moment earlier.
    if (st.QueuedCount.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard lock(st.QueueMutex);
    bool got = false;
    for (auto it = st.Posted.begin(); it != st.Posted.end();) {
        if (it->hwnd && !st.Live.count(it->hwnd)) {
            it = st.Posted.erase(it);  // its window died after posting
            continue;
        }
        if (inRange(it->message, msgMin, msgMax) && matchesWindow(filter, it->hwnd)) {
            msg = *it;
            if (remove) st.Posted.erase(it);
            got = true;
            break;
        }
        ++it;
    }
    if (!got && st.QuitPosted && inRange(WM_QUIT, msgMin, msgMax)) {
        msg = MSG{};
        msg.message = WM_QUIT;
        msg.wParam = static_cast<WPARAM>(st.QuitCode);
        msg.time = GetTickCount();
        if (remove) st.QuitPosted = false;
        got = true;
    }
    st.NoteQueued();
    return got;
}

bool takeInput(WindowSystemState& st, MSG& msg, HWND filter, UINT msgMin, UINT msgMax, bool remove) {
    if (!st.ConvertedInput && st.Input.empty()) return false;
    for (;;) {
        if (!st.ConvertedInput && !ConvertNextInput()) return false;
        if (!st.ConvertedInput) continue;
        if (!IsWindow(st.ConvertedInput->hwnd)) {
            st.ConvertedInput.reset();
            continue;
        }
        if (!inRange(st.ConvertedInput->message, msgMin, msgMax) ||
            !matchesWindow(filter, st.ConvertedInput->hwnd)) {
            return false;
        }
        msg = *st.ConvertedInput;
        if (remove) st.ConvertedInput.reset();
        return true;
    }
}

bool takeTimer(WindowSystemState& st, MSG& msg, HWND filter, UINT msgMin, UINT msgMax, bool remove) {
    // Reading the clock costs more than the rest of an idle look at the queue.
    if (st.Timers.empty() || !inRange(WM_TIMER, msgMin, msgMax)) return false;
    const Int64 now = NowMs();
    Timer* best = nullptr;
    for (auto& t : st.Timers) {
        if (t.Due > now || !matchesWindow(filter, t.Window)) continue;
        if (!best || t.Due < best->Due || (t.Due == best->Due && t.Order < best->Order)) best = &t;
    }
    if (!best) return false;
    msg = MSG{};
    msg.hwnd = best->Window;
    msg.message = WM_TIMER;
    msg.wParam = best->Id;
    msg.lParam = reinterpret_cast<LPARAM>(best->Proc);
    msg.time = GetTickCount();
    msg.pt = st.CursorPos;
    if (remove) best->Due = now + best->Interval;
    return true;
}

// A presenter waiting for display events hears of messages posted from other
// threads; on the GUI thread nobody is waiting.
void wakePresenter() {
    if (std::this_thread::get_id() == guiThread) return;
    if (auto* p = GetPresenter()) p->Wake();
}

// A Synchronize call from another thread wakes the loop as a posted message does.
void wakeForSynchronize() {
    auto& st = State();
    {
        std::lock_guard lock(st.QueueMutex);  // so a WaitMessage between its check and its sleep hears it
    }
    st.QueueSignal.notify_all();
    wakePresenter();
}

[[maybe_unused]] const bool synchronizeWakeInstalled = [] {
    SetWakeMainThread(wakeForSynchronize);
    return true;
}();

bool takePaint(WindowSystemState& st, MSG& msg, HWND filter, UINT msgMin, UINT msgMax) {
    // Without a window filter only the queued windows are candidates.
    if ((!filter && st.PaintQueue.empty()) || !inRange(WM_PAINT, msgMin, msgMax)) return false;
    HWND found = nullptr;
    if (!PaintPending(filter, found)) return false;
    msg = MSG{};
    msg.hwnd = found;
    msg.message = WM_PAINT;
    msg.time = GetTickCount();
    msg.pt = st.CursorPos;
    return true;
}

}  // namespace

// ---- Sending and posting ----

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* r = Find(hwnd);
    if (!r || !r->Proc) return 0;
    return r->Proc(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, msg, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& st = State();
    {
        std::lock_guard lock(st.QueueMutex);
        if (hwnd && !st.Live.count(hwnd)) return false;
        MSG m;
        m.hwnd = hwnd;
        m.message = msg;
        m.wParam = wParam;
        m.lParam = lParam;
        m.time = GetTickCount();
        st.Posted.push_back(m);
        st.NoteQueued();
    }
    st.QueueSignal.notify_all();
    wakePresenter();
    return true;
}

DWORD GetCurrentThreadId() {
    return static_cast<DWORD>(std::hash<std::thread::id>()(std::this_thread::get_id()) & 0x7FFFFFFF) | 1u;
}

bool PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    // One GUI thread owns the queue; a message for any other thread has no one to read it.
    const DWORD gui = static_cast<DWORD>(std::hash<std::thread::id>()(guiThread) & 0x7FFFFFFF) | 1u;
    if (threadId != gui) return false;
    return PostMessage(nullptr, msg, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    auto& st = State();
    {
        std::lock_guard lock(st.QueueMutex);
        st.QuitPosted = true;
        st.QuitCode = exitCode;
        st.NoteQueued();
    }
    st.QueueSignal.notify_all();
    wakePresenter();
}

UINT RegisterWindowMessage(std::u16string_view name) {
    if (name.empty()) return 0;
    auto& st = State();
    const WideString key = UpperName(name);
    auto it = st.RegisteredMessages.find(key);
    if (it != st.RegisteredMessages.end()) return it->second;
    const UINT id = 0xC000 + static_cast<UINT>(st.RegisteredMessages.size());
    if (id > 0xFFFF) return 0;
    st.RegisteredMessages.emplace(key, id);
    return id;
}

// ---- Errors held for the loop ----

void HoldHandlerError(std::exception_ptr Error) noexcept {
    if (!Error) return;
    auto& st = State();
    try {
        std::lock_guard lock(st.QueueMutex);
        st.HeldErrors.push_back(std::move(Error));
        st.HeldCount.store(st.HeldErrors.size(), std::memory_order_release);
    } catch (...) {
        return;  // no room left even for the error: it cannot be kept
    }
    // A loop asleep in WaitMessage wakes to report it.
    st.QueueSignal.notify_all();
    wakePresenter();
}

std::exception_ptr TakeHandlerError() {
    auto& st = State();
    if (st.HeldCount.load(std::memory_order_acquire) == 0) return nullptr;
    std::lock_guard lock(st.QueueMutex);
    if (st.HeldErrors.empty()) return nullptr;
    std::exception_ptr error = std::move(st.HeldErrors.front());
    st.HeldErrors.pop_front();
    st.HeldCount.store(st.HeldErrors.size(), std::memory_order_release);
    return error;
}

bool HandlerErrorHeld() { return State().HeldCount.load(std::memory_order_acquire) != 0; }

// ---- The loop ----

bool PeekMessage(MSG& msg, HWND hwnd, UINT msgMin, UINT msgMax, UINT removeFlags) {
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    const bool synchronized = CheckSynchronize();
    auto& st = State();
    TPresenter* presenter = GetPresenter();
    // What the calls painted (an animation's frame) is shown as a message's
    // painting is, without waiting for input to come.
    if (synchronized && presenter) presenter->MessageDispatched(MSG{});
    // The display's events run handlers (activation, sizes) that no message
    // of the caller's stands for.
    if (presenter) RunHoldingErrors([presenter] { presenter->Poll(); });
    bool got = takePostedOrQuit(st, msg, hwnd, msgMin, msgMax, remove) ||
               takeInput(st, msg, hwnd, msgMin, msgMax, remove) ||
               takeTimer(st, msg, hwnd, msgMin, msgMax, remove) || takePaint(st, msg, hwnd, msgMin, msgMax);
    if (!got && presenter && !hwnd && msgMin == 0 && msgMax == 0) presenter->Present();
    if (got && remove) {
        st.MessageTime = msg.time;
        st.MessagePos = msg.pt;
        RunMessageFilters(msg);
    }
    return got;
}

bool GetMessage(MSG& msg, HWND hwnd, UINT msgMin, UINT msgMax) {
    for (;;) {
        if (PeekMessage(msg, hwnd, msgMin, msgMax, PM_REMOVE)) return msg.message != WM_QUIT;
        WaitMessage();
    }
}

void WaitMessage() {
    auto& st = State();
    MSG pending;
    // Something came in meanwhile, or a handler run while looking raised
    // an error that the loop is to report now.
    if (PeekMessage(pending, nullptr, 0, 0, PM_NOREMOVE) || HandlerErrorHeld()) return;
    const Int64 delay = NextTimerDelay();
    if (Clock::IsManual()) {
        if (delay < 0) {
            throw EInvalidOperation(
                "The message loop waits for a message, but nothing is queued, no timer runs "
                "and the clock is manual");
        }
        Clock::Advance(delay);
        return;
    }
    std::unique_lock lock(st.QueueMutex);
    if (!st.Posted.empty() || st.QuitPosted || !st.HeldErrors.empty() || SynchronizePending()) return;
    if (auto* presenter = GetPresenter()) {
        // Display events, timers and posted messages all end the wait.
        lock.unlock();
        presenter->Wait(delay);
        return;
    }
    if (delay < 0) {
        st.QueueSignal.wait_for(lock, std::chrono::milliseconds(50));
    } else {
        st.QueueSignal.wait_for(lock, std::chrono::milliseconds(std::max<Int64>(delay, 1)));
    }
}

LRESULT DispatchMessage(const MSG& msg) {
    auto& st = State();
    st.MessageTime = msg.time;
    st.MessagePos = msg.pt;
    LRESULT res = 0;
    ChangeErrors errors;
    if (msg.message == WM_TIMER && msg.lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg.lParam);
        errors.Run([&] { proc(msg.hwnd, WM_TIMER, msg.wParam, msg.time); });
    } else if (msg.hwnd && msg.message == WM_PAINT) {
        // The frame first; a window whose client needs nothing gets no WM_PAINT.
        errors.Run([&] { UpdateFrame(msg.hwnd); });
        if (auto* r = Find(msg.hwnd); r && !r->Invalid.IsEmpty()) {
            errors.Run([&] { res = SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam); });
            // A procedure that ignores WM_PAINT, or raises before it paints,
            // would otherwise get it forever.
            if (auto* painted = Find(msg.hwnd)) ValidateAll(*painted);
        }
    } else if (msg.hwnd) {
        errors.Run([&] { res = SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam); });
    }
    // What the handler changed before it raised is shown all the same.
    if (auto* presenter = GetPresenter()) errors.Run([&] { presenter->MessageDispatched(msg); });
    errors.Finish();
    return res;
}

DWORD GetMessageTime() { return State().MessageTime; }
TPoint GetMessagePos() { return State().MessagePos; }

// ---- Timers ----

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapse, TIMERPROC proc) {
    auto& st = State();
    if (hwnd && !IsWindow(hwnd)) return 0;
    if (!hwnd) id = st.NextThreadTimerId++;
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    for (auto& t : st.Timers) {
        if (t.Window == hwnd && t.Id == id) {
            t.Interval = elapse;
            t.Proc = proc;
            t.Due = NowMs() + elapse;
            t.Order = st.TimerOrder++;
            return id ? id : 1;
        }
    }
    Timer t;
    t.Window = hwnd;
    t.Id = id;
    t.Interval = elapse;
    t.Proc = proc;
    t.Due = NowMs() + elapse;
    t.Order = st.TimerOrder++;
    st.Timers.push_back(t);
    return id ? id : 1;
}

bool KillTimer(HWND hwnd, std::uintptr_t id) {
    auto& timers = State().Timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.Window == hwnd && t.Id == id; });
    if (it == timers.end()) return false;
    timers.erase(it);
    return true;
}

Int64 NextTimerDelay() {
    auto& st = State();
    if (st.Timers.empty()) return -1;
    Int64 due = st.Timers.front().Due;
    for (auto& t : st.Timers) due = std::min(due, t.Due);
    return std::max<Int64>(0, due - NowMs());
}

// ---- The default window procedure ----

namespace {

LRESULT defHitTest(HWND hwnd, TPoint screen) {
    auto* r = Find(hwnd);
    if (!r) return HTNOWHERE;
    const TPoint o = WindowOriginOnScreen(*r);
    const TPoint p{screen.X - o.X, screen.Y - o.Y};
    if (!Rect(0, 0, r->Rect.Width(), r->Rect.Height()).Contains(p)) return HTNOWHERE;
    const TRect c = ClientInWindow(*r);
    if (c.Contains(p)) return HTCLIENT;
    int bar = 0, code = 0;
    const LRESULT sb = ScrollBarHitTest(*r, p, bar, code);
    if (sb != HTNOWHERE) return sb;
    const FrameMetrics f = Frame(*r);
    if (f.Caption && p.Y >= f.Top - f.Caption && p.Y < f.Top && p.X >= f.Left &&
        p.X < r->Rect.Width() - f.Right) {
        return HTCAPTION;
    }
    if (r->Style & WS_THICKFRAME) {
        const bool left = p.X < f.Left, right = p.X >= r->Rect.Width() - f.Right;
        const bool top = p.Y < f.Top - f.Caption, bottom = p.Y >= r->Rect.Height() - f.Bottom;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    return HTBORDER;
}

// The cursor over a non-client code: the sizing arrows on the border codes.
TStdCursor sizingCursor(int hit) {
    switch (hit) {
        case HTLEFT:
        case HTRIGHT:
            return IDC_SIZEWE;
        case HTTOP:
        case HTBOTTOM:
            return IDC_SIZENS;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            return IDC_SIZENWSE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            return IDC_SIZENESW;
        default:
            return IDC_ARROW;
    }
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* r = Find(hwnd);
    if (!r) return 0;
    switch (msg) {
        case WM_NCCREATE:
            return 1;
        case WM_NCCALCSIZE: {
            // The standard frame off the rectangle given (window coordinates
            // of the record, moved to where the rectangle lies).
            if (!lParam) return 0;
            TRect* rect =
                wParam ? &LParamToPtr<NCCALCSIZE_PARAMS>(lParam)->rgrc[0] : LParamToPtr<TRect>(lParam);
            const TRect c = StandardClientInWindow(*r);
            *rect = Rect(rect->Left + c.Left, rect->Top + c.Top, rect->Left + c.Right, rect->Top + c.Bottom);
            return 0;
        }
        case WM_NCPAINT:
            DefaultNcPaint(*r);
            return 0;
        case WM_PRINT:
            return DefaultPrint(hwnd, reinterpret_cast<HDC>(wParam), lParam);
        case WM_PRINTCLIENT:
            return 0;
        case WM_NCHITTEST:
            return defHitTest(hwnd, LParamToPoint(lParam));
        case WM_SETCURSOR: {
            if (r->IsChildWindow() && SendMessage(r->Parent, WM_SETCURSOR, wParam, lParam)) return 1;
            const int hit = static_cast<SmallInt>(LOWORD(static_cast<std::uintptr_t>(lParam)));
            if (hit == HTCLIENT) {
                if (auto* self = Find(hwnd); self && self->ClassCursor) {
                    SetCursor(self->ClassCursor);
                    return 1;
                }
                return 0;
            }
            SetCursor(LoadCursor(nullptr, sizingCursor(hit)));
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, ps);
            EndPaint(hwnd, ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            if (r->Background == kNoBackground) return 0;
            auto* dc = reinterpret_cast<TCanvas*>(wParam);
            if (!dc) return 0;
            TRect c;
            GetClientRect(hwnd, c);
            dc->GetBrush()->SetStyle(bsSolid);
            dc->GetBrush()->SetColor(static_cast<TColor>(r->Background));
            dc->FillRect(c);
            return 1;
        }
        case WM_WINDOWPOSCHANGED: {
            const auto* wp = LParamToPtr<WINDOWPOS>(lParam);
            const TRect c = ClientInWindow(*r);
            if (wp && !(wp->flags & SWP_NOMOVE)) {
                SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(r->Rect.Left + c.Left, r->Rect.Top + c.Top));
            }
            if (wp && !(wp->flags & SWP_NOSIZE) && IsWindow(hwnd)) {
                SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height()));
            }
            return 0;
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SETREDRAW:
            r->Redraw = wParam != 0;
            return 0;
        case WM_SETTEXT:
            r->Text = lParam ? WideString(LParamToPtr<const char16_t>(lParam)) : WideString();
            if (auto* presenter = GetPresenter(); presenter && !r->IsChildWindow())
                presenter->WindowChanged(hwnd);
            return 1;
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(r->Text.size());
        case WM_GETTEXT: {
            // WParam: buffer size in characters, LParam: the buffer.
            auto* buf = LParamToPtr<char16_t>(lParam);
            if (!buf || wParam == 0) return 0;
            const size_t n = std::min<size_t>(r->Text.size(), wParam - 1);
            std::copy_n(r->Text.data(), n, buf);
            buf[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_MOUSEWHEEL:
        case WM_CONTEXTMENU:
            if (r->IsChildWindow()) return SendMessage(r->Parent, msg, wParam, lParam);
            return 0;
        case WM_RBUTTONUP: {
            TPoint p = LParamToPoint(lParam);
            ClientToScreen(hwnd, p);
            SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), PointToLParam(p));
            return 0;
        }
        case WM_NCLBUTTONDOWN:
            if (wParam == static_cast<WPARAM>(HTVSCROLL) || wParam == static_cast<WPARAM>(HTHSCROLL)) {
                BeginScrollTracking(hwnd, wParam == static_cast<WPARAM>(HTVSCROLL) ? SB_VERT : SB_HORZ,
                                    LParamToPoint(lParam));
            } else {
                // The caption and the border codes run the move/size loop.
                BeginMoveSize(hwnd, static_cast<LRESULT>(wParam), LParamToPoint(lParam));
            }
            return 0;
        case WM_CANCELMODE:
            if (r->Tracking.Active) {
                r->Tracking.Active = false;
                InvalidateFrame(*r);
            }
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && IsWindowVisible(hwnd)) SetFocus(hwnd);
            return 0;
        case WM_MOUSEACTIVATE:
            return MA_ACTIVATE;
        default:
            return 0;
    }
}

}  // namespace kiv
