// The X11 presenter (X11Presenter.h): one X window per visible top-level
// window, its composition put with XPutImage, and X events turned into the
// window system's input, focus changes, sizes and WM_CLOSE.
//
// Geometry is kept in step both ways: a change made by the program moves or
// resizes the X window; a change made by the window manager (ConfigureNotify)
// moves or resizes the window.  What X was last told or reported is kept per
// window, so neither side answers its own echo.
//
// Keys are read by a thread of their own on a connection of its own (the key
// reader), which translates each key press the moment it arrives and hands it
// to the loop: typing tools map a spare key code to each character they type
// and map it back at once, so a press translated later (after a repaint) would
// find the key code meaning something else, or nothing.  The reader reads the
// focus changes too, in one stream with the keys as the server sent them, and
// the loop queues both as input in that order: a key typed into a window
// before the focus moved on reaches that window, however long the program
// was busy before it got to the key.
//
// A display that goes away ends the program with one line on stderr
// (displayLost): no thread is left to use the dead connection, and no
// destructor runs on it.
#include "platform/x11/X11Presenter.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <climits>
#include <clocale>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/controls/ColorDialogForm.h"
#include "platform/controls/MessageBoxForm.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Regions.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Presenter.h"
#include "platform/windows/Window.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11Keys.h"

// Xlib comes last: its macros (None, Bool, Status, KeyPress, ...) must not
// reach the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace kiv::x11 {

namespace {

// Key events the key readers have read and translated, every presenter's.
std::atomic<unsigned long> gKeyEventsRead{0};

constexpr long kKeyMask = KeyPressMask | KeyReleaseMask;
// What the key reader reads in place of the presenter's own connection.
constexpr long kReaderMask = kKeyMask | FocusChangeMask;
constexpr long kEventMask = ExposureMask | kKeyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | FocusChangeMask | StructureNotifyMask;
// Events handled per Poll, so that a flood of motion cannot hold the loop.
constexpr int kEventsPerPoll = 512;
constexpr int kMaxSide = 32767;

int reportXError(Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof(text));
    std::fprintf(stderr, "kivlib x11: %s (request %d)\n", text, static_cast<int>(error->request_code));
    return 0;
}

// A connection to the display broke (the server ended): the program cannot
// go on.  Xlib's own handler calls exit() from whichever thread met the loss
// (the loop's, the key reader's, the clipboard's), and the exit then runs
// destructors on the dead connection while other threads still use it, or
// joins the key reader from its own thread.  Here the first thread to meet
// the loss says so in one line and ends the process at once; any other one
// waits for that end.
int displayLost(Display* display) {
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (!ending.test_and_set()) {
        std::fflush(stdout);
        std::fprintf(stderr, "kivlib x11: the connection to display %s was lost; the program ends\n",
                     DisplayString(display));
        _exit(1);
    }
    for (;;) pause();
}

// The X image header over a cairo RGB24 surface: 32 bits a pixel, 0x00RRGGBB
// in the host's byte order.
bool describeSurface(cairo_surface_t* s, XImage& img) {
    img = XImage{};
    img.width = cairo_image_surface_get_width(s);
    img.height = cairo_image_surface_get_height(s);
    img.xoffset = 0;
    img.format = ZPixmap;
    img.data = reinterpret_cast<char*>(cairo_image_surface_get_data(s));
    img.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    img.bitmap_unit = 32;
    img.bitmap_bit_order = img.byte_order;
    img.bitmap_pad = 32;
    img.depth = 24;
    img.bytes_per_line = cairo_image_surface_get_stride(s);
    img.bits_per_pixel = 32;
    img.red_mask = 0xFF0000;
    img.green_mask = 0x00FF00;
    img.blue_mask = 0x0000FF;
    return img.data != nullptr && XInitImage(&img) != 0;
}

// Latin-1 for WM_NAME (other characters become '?'); _NET_WM_NAME carries UTF-8.
std::string latin1(const WideString& text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) out += c <= 0xFF ? static_cast<char>(c) : '?';
    return out;
}

TRect windowRect(HWND hwnd) {
    TRect r;
    GetWindowRect(hwnd, r);
    return r;
}

// ---- Keys ----

// An event the key reader read: a key (for a press, the characters it types
// and its keysyms) or a focus change.
struct ReadKey {
    ::Window Window = 0;
    int Type = KeyPress;  // KeyPress, KeyRelease, FocusIn or FocusOut
    unsigned Keycode = 0;
    unsigned State = 0;
    // The server's time of a key event.  A focus change carries no time: it
    // has the time of the key event read before it, which it did not precede.
    Time At = 0;
    int Mode = 0, Detail = 0;  // of a focus change
    KeySym Sym = NoSymbol;     // NoSymbol when the input method gave characters only
    KeySym Base = NoSymbol;    // the key's keysym without modifiers
    WideString Typed;
};

// Translates a key event with the key mapping of this moment: the characters
// a press types come through the input context when there is one, else they
// are the keysym's character or the control character a Ctrl chord makes.
ReadKey translateKey(XKeyEvent& ev, XIC ic) {
    ReadKey k;
    k.Window = ev.window;
    k.Type = ev.type;
    k.Keycode = ev.keycode;
    k.State = ev.state;
    k.At = ev.time;
    if (k.Type != KeyPress) return k;
    if (ic) {
        char small[64];
        Status status = 0;
        int n = Xutf8LookupString(ic, &ev, small, sizeof(small), &k.Sym, &status);
        if (status == XBufferOverflow && n > 0) {
            std::vector<char> big(static_cast<size_t>(n));
            n = Xutf8LookupString(ic, &ev, big.data(), n, &k.Sym, &status);
            if (status == XLookupChars || status == XLookupBoth)
                k.Typed = Utf8ToUtf16(std::string_view(big.data(), static_cast<size_t>(n)));
        } else if (status == XLookupChars || status == XLookupBoth) {
            k.Typed = Utf8ToUtf16(std::string_view(small, static_cast<size_t>(n)));
        }
        if (status != XLookupKeySym && status != XLookupBoth) k.Sym = NoSymbol;
    } else {
        char buf[32] = {};
        const int n = XLookupString(&ev, buf, sizeof(buf), &k.Sym, nullptr);
        const auto first = static_cast<unsigned char>(buf[0]);
        if (n == 1 && (first < 0x20 || first == 0x7F)) {
            k.Typed = WideString(1, static_cast<char16_t>(first));
        } else if (const char32_t u = KeysymToUnicode(k.Sym); u > 0xFFFF) {
            k.Typed = {static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10)),
                       static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF))};
        } else if (u) {
            k.Typed = WideString(1, static_cast<char16_t>(u));
        }
    }
    k.Base = ev.keycode ? XLookupKeysym(&ev, 0) : NoSymbol;
    return k;
}

// Reads the key events of the watched windows on a connection of its own, in
// a thread that does nothing else, so each press is translated as soon as the
// server sends it; the windows' focus changes come in the same stream, in
// the server's order.  The presenter takes the translated keys and the focus
// changes (Take) when the reader wakes its loop.  Every Xlib call on the
// reader's connection is made by its thread; Watch and Forget ask it and
// return once it is done.
class KeyReader {
public:
    // Opens the display named (with an input method when im is true, in the
    // locale the caller set up for it); Ok() tells whether it did.
    KeyReader(const char* name, bool im, std::function<void()> wake) : FWake(std::move(wake)) {
        FDisplay = XOpenDisplay(name);
        FControl = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (!FDisplay || FControl < 0) return;
        XkbSetDetectableAutoRepeat(FDisplay, True, nullptr);
        if (im) FIm = XOpenIM(FDisplay, nullptr, nullptr, nullptr);
        FThread = std::thread([this] { run(); });
    }
    ~KeyReader() {
        if (FThread.joinable()) {
            {
                std::lock_guard<std::mutex> lock(FMutex);
                FStop = true;
            }
            signal();
            FThread.join();
        }
        if (FIm) XCloseIM(FIm);
        if (FDisplay) XCloseDisplay(FDisplay);
        if (FControl >= 0) close(FControl);
    }
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;

    bool Ok() const { return FThread.joinable(); }
    // The window exists on the server when these are called.
    void Watch(::Window id) { ask(true, id); }
    void Forget(::Window id) { ask(false, id); }
    // The events read so far that the server sent before the time Before
    // (every one with CurrentTime), oldest first.
    std::vector<ReadKey> Take(Time Before) {
        std::lock_guard<std::mutex> lock(FMutex);
        auto end = FKeys.begin();
        while (end != FKeys.end() &&
               (Before == CurrentTime || static_cast<std::int32_t>(end->At - Before) < 0))
            ++end;
        std::vector<ReadKey> taken(std::make_move_iterator(FKeys.begin()), std::make_move_iterator(end));
        FKeys.erase(FKeys.begin(), end);
        return taken;
    }

private:
    void signal() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(FControl, &one, sizeof(one));
    }
    void ask(bool watch, ::Window id) {
        std::unique_lock<std::mutex> lock(FMutex);
        FRequests.emplace_back(watch, id);
        const std::uint64_t ticket = ++FAsked;
        signal();
        FServedChanged.wait_for(lock, std::chrono::seconds(5), [&] { return FServed >= ticket; });
    }
    void serve(bool watch, ::Window id) {
        auto it = FIcs.find(id);
        if (it != FIcs.end()) {
            if (it->second) XDestroyIC(it->second);
            FIcs.erase(it);
        }
        if (!watch) {
            XSelectInput(FDisplay, id, NoEventMask);
            return;
        }
        XIC ic = nullptr;
        long mask = kReaderMask;
        if (FIm) {
            ic = XCreateIC(FIm, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, id,
                           XNFocusWindow, id, nullptr);
            long filter = 0;
            if (ic && !XGetICValues(ic, XNFilterEvents, &filter, nullptr)) mask |= filter & kKeyMask;
            if (ic) XSetICFocus(ic);
        }
        FIcs[id] = ic;
        XSelectInput(FDisplay, id, mask);
    }
    void run() {
        for (;;) {
            std::vector<std::pair<bool, ::Window>> requests;
            {
                std::lock_guard<std::mutex> lock(FMutex);
                if (FStop) break;
                requests.swap(FRequests);
            }
            if (!requests.empty()) {
                for (const auto& [watch, id] : requests) serve(watch, id);
                XSync(FDisplay, False);
                std::lock_guard<std::mutex> lock(FMutex);
                FServed += requests.size();
                FServedChanged.notify_all();
            }
            bool taken = false;
            while (XPending(FDisplay) > 0) {
                XEvent ev;
                XNextEvent(FDisplay, &ev);
                if (ev.type == MappingNotify) {
                    // The new mapping is fetched now, while it still holds.
                    XRefreshKeyboardMapping(&ev.xmapping);
                    if (ev.xmapping.request == MappingKeyboard && ev.xmapping.count > 0) {
                        XKeyEvent probe{};
                        probe.type = KeyPress;
                        probe.display = FDisplay;
                        probe.keycode = static_cast<unsigned>(ev.xmapping.first_keycode);
                        XLookupKeysym(&probe, 0);
                    }
                    continue;
                }
                if (XFilterEvent(&ev, None)) continue;  // taken by the input method
                ReadKey k;
                if (ev.type == FocusIn || ev.type == FocusOut) {
                    k.Window = ev.xfocus.window;
                    k.Type = ev.type;
                    k.At = FLastKeyAt;
                    k.Mode = ev.xfocus.mode;
                    k.Detail = ev.xfocus.detail;
                } else if (ev.type == KeyPress || ev.type == KeyRelease) {
                    const auto ic = FIcs.find(ev.xkey.window);
                    k = translateKey(ev.xkey, ic != FIcs.end() ? ic->second : nullptr);
                    FLastKeyAt = k.At;
                } else {
                    continue;
                }
                {
                    std::lock_guard<std::mutex> lock(FMutex);
                    FKeys.push_back(std::move(k));
                }
                if (ev.type == KeyPress || ev.type == KeyRelease)
                    gKeyEventsRead.fetch_add(1, std::memory_order_release);
                taken = true;
            }
            if (taken) FWake();
            pollfd fds[2] = {{ConnectionNumber(FDisplay), POLLIN, 0}, {FControl, POLLIN, 0}};
            if (::poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t n = read(FControl, &count, sizeof(count));
            }
        }
        for (auto& [id, ic] : FIcs)
            if (ic) XDestroyIC(ic);
        FIcs.clear();
    }

    Display* FDisplay = nullptr;
    XIM FIm = nullptr;
    int FControl = -1;  // wakes the thread for a request or the stop
    std::function<void()> FWake;
    std::thread FThread;
    std::mutex FMutex;
    std::condition_variable FServedChanged;
    std::vector<std::pair<bool, ::Window>> FRequests;
    std::uint64_t FAsked = 0, FServed = 0;
    bool FStop = false;
    std::vector<ReadKey> FKeys;              // read, not yet taken
    std::unordered_map<::Window, XIC> FIcs;  // the reader thread's only
    Time FLastKeyAt = CurrentTime;           // the reader thread's only
};

class X11Presenter final : public TPresenter {
public:
    X11Presenter(Display* display, const XVisualInfo& visual);
    ~X11Presenter() override;
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    void WindowChanged(HWND hwnd) override;
    void WindowDestroyed(HWND hwnd) override { drop(hwnd); }
    void MessageDispatched(const MSG&) override { FDirty = true; }
    void Poll() override;
    void Present() override;
    void Wait(Int64 timeoutMs) override;
    void Wake() override;

private:
    struct Shown {
        ::Window Id = 0;
        XIC Ic = nullptr;
        TRect Geometry;  // screen place and size X was last told or reported
        WideString Title;
        bool Mapped = false;
        bool FixedSize = false;
        bool NoFocus = false;  // a popup: placed exactly, never given the keyboard focus
        SurfacePtr Image;      // the composition last put on the window
        // The bounding shape X was last given (window coordinates); none:
        // the plain rectangle.
        std::optional<TRegionData> Shape;
    };

    Shown* find(HWND hwnd) {
        auto it = FWindows.find(hwnd);
        return it == FWindows.end() ? nullptr : &it->second;
    }
    Shown& create(HWND hwnd, const TRect& g, DWORD style);
    void drop(HWND hwnd);
    void setSizeHints(::Window id, const TRect& g, bool fixed);
    void setTitle(Shown& w, const WideString& title);
    void setShape(HWND hwnd, Shown& w);
    void show(HWND hwnd, Shown& w);
    void put(Shown& w, int x, int y, int width, int height);
    void handle(XEvent& ev);
    void configured(HWND hwnd, const XConfigureEvent& ev);
    void button(HWND hwnd, const XButtonEvent& ev);
    // Handles the keys and focus changes the key reader read that were sent
    // before Before.
    void readKeys(Time Before);
    // A key read for a window: the virtual key and the characters it gives.
    void key(HWND hwnd, const ReadKey& k);
    // The display's keyboard focus came to a window or left it.
    void focus(HWND hwnd, bool in, int mode, int detail);
    void releaseKeys();
    void syncCapsLock(bool on);
    TPoint toScreen(HWND hwnd, int x, int y) const {
        const TRect r = windowRect(hwnd);
        return TPoint{r.Left + x, r.Top + y};
    }

    Display* FDisplay;
    int FScreen;
    ::Window FRoot;
    Visual* FVisual;
    int FDepth;
    Colormap FColormap;
    bool FOwnColormap = false;
    GC FGc = nullptr;
    XIM FIm = nullptr;
    std::unique_ptr<KeyReader> FKeyReader;  // none: keys are read with the other events
    XIOErrorHandler FPreviousIOErrorHandler = nullptr;
    Atom FWmProtocols, FWmDeleteWindow, FNetWmName, FUtf8String;
    int FWakeFd = -1;
    bool FHasShape = false;  // the server offers the Shape extension
    std::unordered_map<HWND, Shown> FWindows;
    std::unordered_map<::Window, HWND> FByX;
    std::unordered_map<unsigned, Word> FKeysDown;  // X key code -> virtual key pressed for it
    HWND FLastActive = nullptr;
    bool FDirty = true;
};

X11Presenter::X11Presenter(Display* display, const XVisualInfo& visual)
    : FDisplay(display),
      FScreen(visual.screen),
      FRoot(RootWindow(display, visual.screen)),
      FVisual(visual.visual),
      FDepth(visual.depth) {
    XSetErrorHandler(reportXError);
    FPreviousIOErrorHandler = XSetIOErrorHandler(displayLost);
    if (FVisual == DefaultVisual(display, FScreen)) {
        FColormap = DefaultColormap(display, FScreen);
    } else {
        FColormap = XCreateColormap(display, FRoot, FVisual, AllocNone);
        FOwnColormap = true;
    }
    FWmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    FWmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    FNetWmName = XInternAtom(display, "_NET_WM_NAME", False);
    FUtf8String = XInternAtom(display, "UTF8_STRING", False);
    // A held key repeats as presses only, so repeats keep the key down.
    XkbSetDetectableAutoRepeat(display, True, nullptr);

    // The input method is opened in a UTF-8 locale, so that typed text arrives
    // as UTF-8 whatever the program's own locale; the program's locale is
    // given back afterwards.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    const char* chosen = std::setlocale(LC_CTYPE, "");
    if (!chosen || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0 || !XSupportsLocale())
        std::setlocale(LC_CTYPE, "C.UTF-8");
    if (XSupportsLocale()) {
        XSetLocaleModifiers("");
        FIm = XOpenIM(display, nullptr, nullptr, nullptr);
    }
    FWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    FKeyReader = std::make_unique<KeyReader>(DisplayString(display), FIm != nullptr, [this] { Wake(); });
    if (!FKeyReader->Ok()) FKeyReader.reset();
    std::setlocale(LC_CTYPE, saved.c_str());

    int shapeEvent = 0, shapeError = 0;
    FHasShape = XShapeQueryExtension(display, &shapeEvent, &shapeError) != 0;
}

X11Presenter::~X11Presenter() {
    FKeyReader.reset();  // it wakes the loop through FWakeFd
    RemoveDisplayClipboard();
    for (auto& [hwnd, w] : FWindows) {
        if (w.Ic) XDestroyIC(w.Ic);
        XDestroyWindow(FDisplay, w.Id);
    }
    FWindows.clear();
    if (FGc) XFreeGC(FDisplay, FGc);
    if (FIm) XCloseIM(FIm);
    if (FOwnColormap) XFreeColormap(FDisplay, FColormap);
    XCloseDisplay(FDisplay);
    if (FWakeFd >= 0) close(FWakeFd);
    XSetIOErrorHandler(FPreviousIOErrorHandler);
}

// ---- Windows ----

// Windows shown in place and left without the keyboard focus: owned pop-ups
// without a caption (menus), children made parentless (drop-down lists and
// calendars) and tool windows without a caption (hints, size tips).
bool isPopupWindow(HWND hwnd, DWORD style) {
    const DWORD exStyle = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
    const bool captionless = (style & WS_CAPTION) != WS_CAPTION;
    if (style & WS_CHILD) return true;
    if (captionless && (exStyle & WS_EX_TOOLWINDOW)) return true;
    return captionless && (style & WS_POPUP) && GetWindow(hwnd, GW_OWNER);
}

X11Presenter::Shown& X11Presenter::create(HWND hwnd, const TRect& g, DWORD style) {
    const HWND owner = GetWindow(hwnd, GW_OWNER);
    const bool popup = isPopupWindow(hwnd, style);
    XSetWindowAttributes a{};
    a.background_pixmap = None;  // the composition covers every pixel
    a.border_pixel = 0;
    a.colormap = FColormap;
    a.bit_gravity = NorthWestGravity;
    // With a key reader the keys and focus changes come through its
    // connection only.
    a.event_mask = FKeyReader ? kEventMask & ~kReaderMask : kEventMask;
    // Popups are placed exactly and left undecorated: the window manager
    // never sees them, so it neither moves them nor gives them the focus.
    a.override_redirect = popup ? True : False;
    const ::Window id = XCreateWindow(
        FDisplay, FRoot, g.Left, g.Top, static_cast<unsigned>(g.Width()), static_cast<unsigned>(g.Height()),
        0, FDepth, InputOutput, FVisual,
        CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask | CWOverrideRedirect, &a);
    if (!FGc) FGc = XCreateGC(FDisplay, id, 0, nullptr);
    XSetWMProtocols(FDisplay, id, &FWmDeleteWindow, 1);

    char resName[] = "kivlib";
    char resClass[] = "Kivlib";
    XClassHint classHint{resName, resClass};
    XSetClassHint(FDisplay, id, &classHint);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = popup ? False : True;
    hints.initial_state = NormalState;
    XSetWMHints(FDisplay, id, &hints);
    const bool fixed = (style & WS_THICKFRAME) == 0;
    setSizeHints(id, g, fixed);
    if (owner) {
        if (Shown* o = find(GetAncestor(owner, GA_ROOT))) XSetTransientForHint(FDisplay, id, o->Id);
    }

    Shown w;
    w.Id = id;
    w.Geometry = g;
    w.FixedSize = fixed;
    w.NoFocus = popup;
    if (FKeyReader) {
        XSync(FDisplay, False);  // the window exists for the reader's connection too
        FKeyReader->Watch(id);
    } else if (FIm) {
        w.Ic = XCreateIC(FIm, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, id,
                         XNFocusWindow, id, nullptr);
        long filter = 0;
        if (w.Ic && !XGetICValues(w.Ic, XNFilterEvents, &filter, nullptr) && (filter & ~kEventMask))
            XSelectInput(FDisplay, id, kEventMask | filter);
    }
    FByX[id] = hwnd;
    return FWindows.emplace(hwnd, std::move(w)).first->second;
}

void X11Presenter::drop(HWND hwnd) {
    auto it = FWindows.find(hwnd);
    if (it == FWindows.end()) return;
    if (it->second.Ic) XDestroyIC(it->second.Ic);
    if (FKeyReader) FKeyReader->Forget(it->second.Id);
    XDestroyWindow(FDisplay, it->second.Id);
    FByX.erase(it->second.Id);
    FWindows.erase(it);
    XFlush(FDisplay);
}

void X11Presenter::setSizeHints(::Window id, const TRect& g, bool fixed) {
    XSizeHints* h = XAllocSizeHints();
    if (!h) return;
    // Static gravity: the place asked for is the place of the window itself,
    // not of a frame the window manager puts around it.
    h->flags = USPosition | USSize | PWinGravity;
    h->x = g.Left;
    h->y = g.Top;
    h->width = g.Width();
    h->height = g.Height();
    h->win_gravity = StaticGravity;
    if (fixed) {
        h->flags |= PMinSize | PMaxSize;
        h->min_width = h->max_width = g.Width();
        h->min_height = h->max_height = g.Height();
    }
    XSetWMNormalHints(FDisplay, id, h);
    XFree(h);
}

void X11Presenter::setTitle(Shown& w, const WideString& title) {
    if (w.Title == title && w.Mapped) return;
    w.Title = title;
    const std::string name = latin1(title);
    XStoreName(FDisplay, w.Id, name.c_str());
    const std::string utf8 = Utf16ToUtf8(title);
    XChangeProperty(FDisplay, w.Id, FNetWmName, FUtf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

void X11Presenter::WindowChanged(HWND hwnd) {
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    // Children are part of their top-level window's composition; a child
    // made parentless lies on the desktop and is shown on its own.
    if (!IsWindow(hwnd) || GetAncestor(hwnd, GA_PARENT) != GetDesktopWindow() || hwnd == GetDesktopWindow()) {
        drop(hwnd);
        return;
    }
    TRect g = windowRect(hwnd);
    g.Right = g.Left + std::min(g.Width(), kMaxSide);
    g.Bottom = g.Top + std::min(g.Height(), kMaxSide);
    const bool visible = IsWindowVisible(hwnd) && g.Width() > 0 && g.Height() > 0;
    const WideString title = GetWindowText(hwnd);
    Shown* w = find(hwnd);
    if (!visible) {
        if (w && w->Mapped) {
            XUnmapWindow(FDisplay, w->Id);
            w->Mapped = false;
            XFlush(FDisplay);
        }
        return;
    }
    if (!w) {
        w = &create(hwnd, g, style);
    } else if (g != w->Geometry) {
        const bool resized = g.Width() != w->Geometry.Width() || g.Height() != w->Geometry.Height();
        w->Geometry = g;
        if (resized && w->FixedSize) setSizeHints(w->Id, g, true);
        XMoveResizeWindow(FDisplay, w->Id, g.Left, g.Top, static_cast<unsigned>(g.Width()),
                          static_cast<unsigned>(g.Height()));
    }
    setTitle(*w, title);
    setShape(hwnd, *w);
    if (!w->Mapped) {
        XMapRaised(FDisplay, w->Id);
        w->Mapped = true;
    }
    FDirty = true;
    XFlush(FDisplay);
}

// A window with a region (SetWindowRgn) shows and takes the pointer only
// inside it: the X window gets it as its bounding shape.  Without the Shape
// extension the window stays rectangular.
void X11Presenter::setShape(HWND hwnd, Shown& w) {
    if (!FHasShape) return;
    std::optional<TRegionData> shape;
    if (HRGN region = CreateRectRgn(0, 0, 0, 0)) {
        if (GetWindowRgn(hwnd, region) != RGN_ERROR)
            shape = TRegionData::Intersect(region->Data,
                                           TRegionData(Rect(0, 0, w.Geometry.Width(), w.Geometry.Height())));
        DeleteObject(region);
    }
    if (shape == w.Shape) return;
    w.Shape = shape;
    if (!shape) {
        XShapeCombineMask(FDisplay, w.Id, ShapeBounding, 0, 0, None, ShapeSet);
        return;
    }
    // Inside the window's bounds (at most kMaxSide a side), so every
    // rectangle fits X's 16-bit fields.
    std::vector<XRectangle> rects;
    rects.reserve(shape->RectList().size());
    for (const TRect& r : shape->RectList())
        rects.push_back(XRectangle{static_cast<short>(r.Left), static_cast<short>(r.Top),
                                   static_cast<unsigned short>(r.Width()),
                                   static_cast<unsigned short>(r.Height())});
    XShapeCombineRectangles(FDisplay, w.Id, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                            ShapeSet, YXBanded);
}

// ---- Showing the compositions ----

void X11Presenter::put(Shown& w, int x, int y, int width, int height) {
    if (!w.Image || !FGc) return;
    XImage img;
    if (!describeSurface(w.Image.get(), img)) return;
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(img.width, x + width), bottom = std::min(img.height, y + height);
    if (right <= left || bottom <= top) return;
    XPutImage(FDisplay, w.Id, FGc, &img, left, top, left, top, static_cast<unsigned>(right - left),
              static_cast<unsigned>(bottom - top));
}

void X11Presenter::show(HWND hwnd, Shown& w) {
    SurfacePtr image = RenderWindow(hwnd);
    if (!image) return;
    cairo_surface_t* s = image.get();
    cairo_surface_flush(s);
    const int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    int first = 0, last = height - 1;
    if (w.Image && cairo_image_surface_get_width(w.Image.get()) == width &&
        cairo_image_surface_get_height(w.Image.get()) == height &&
        cairo_image_surface_get_stride(w.Image.get()) == stride) {
        // Only the band of rows that changed goes to the server.
        const unsigned char* was = cairo_image_surface_get_data(w.Image.get());
        const unsigned char* now = cairo_image_surface_get_data(s);
        const size_t row = static_cast<size_t>(width) * 4;
        auto same = [&](int y) {
            return std::memcmp(was + size_t(y) * stride, now + size_t(y) * stride, row) == 0;
        };
        while (first < height && same(first)) ++first;
        if (first == height) return;
        while (last > first && same(last)) --last;
    }
    w.Image = std::move(image);
    put(w, 0, first, width, last - first + 1);
}

void X11Presenter::Present() {
    // The caption shows activation, which changes without a message.
    if (GetActiveWindow() != FLastActive) {
        FLastActive = GetActiveWindow();
        FDirty = true;
    }
    if (!FDirty) return;
    FDirty = false;
    for (auto& [hwnd, w] : FWindows) {
        if (w.Mapped) show(hwnd, w);
    }
    XFlush(FDisplay);
}

// ---- Events ----

void X11Presenter::Poll() {
    // Handlers run from here (WM_SIZE, WM_ACTIVATE) may run a loop of their
    // own, which polls again: each event is taken off the queue before it is
    // handled, and nothing is held across a handler.
    // Keys and focus changes from the key reader go in between by the
    // server's time, so a key pressed after a click is handled after it.
    for (int n = 0; n < kEventsPerPoll && XPending(FDisplay) > 0; ++n) {
        XEvent ev;
        XNextEvent(FDisplay, &ev);
        if (XFilterEvent(&ev, None)) continue;  // taken by the input method
        if (ev.type == ButtonPress || ev.type == ButtonRelease) readKeys(ev.xbutton.time);
        if (ev.type == MotionNotify) readKeys(ev.xmotion.time);
        handle(ev);
    }
    readKeys(CurrentTime);
}

void X11Presenter::Wait(Int64 timeoutMs) {
    if (XPending(FDisplay) > 0) return;  // flushes our requests as well
    pollfd fds[2] = {{ConnectionNumber(FDisplay), POLLIN, 0}, {FWakeFd, POLLIN, 0}};
    const int timeout = timeoutMs < 0 ? -1 : static_cast<int>(std::min<Int64>(timeoutMs, INT_MAX));
    if (::poll(fds, FWakeFd >= 0 ? 2 : 1, timeout) > 0 && (fds[1].revents & POLLIN)) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = read(FWakeFd, &count, sizeof(count));
    }
}

void X11Presenter::Wake() {
    if (FWakeFd < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(FWakeFd, &one, sizeof(one));
}

void X11Presenter::handle(XEvent& ev) {
    if (ev.type == MappingNotify) {
        // The keyboard's layout changed: key lookups must see the new one.
        XRefreshKeyboardMapping(&ev.xmapping);
        return;
    }
    auto owner = FByX.find(ev.xany.window);
    if (owner == FByX.end()) return;
    const HWND hwnd = owner->second;
    if (!IsWindow(hwnd)) return;
    switch (ev.type) {
        case Expose: {
            Shown* w = find(hwnd);
            if (!w) break;
            if (w->Image) {
                put(*w, ev.xexpose.x, ev.xexpose.y, ev.xexpose.width, ev.xexpose.height);
            } else {
                FDirty = true;
            }
            break;
        }
        case ConfigureNotify:
            configured(hwnd, ev.xconfigure);
            break;
        case ClientMessage:
            if (ev.xclient.message_type == FWmProtocols && ev.xclient.format == 32 &&
                static_cast<Atom>(ev.xclient.data.l[0]) == FWmDeleteWindow && IsWindowEnabled(hwnd)) {
                PostMessage(hwnd, WM_CLOSE, 0, 0);
            }
            break;
        case ButtonPress:
        case ButtonRelease:
            button(hwnd, ev.xbutton);
            break;
        case MotionNotify: {
            // Only the last of a run of moves matters.
            while (XEventsQueued(FDisplay, QueuedAlready) > 0) {
                XEvent next;
                XPeekEvent(FDisplay, &next);
                if (next.type != MotionNotify || next.xmotion.window != ev.xmotion.window) break;
                XNextEvent(FDisplay, &ev);
            }
            SystemInput::MouseMove(toScreen(hwnd, ev.xmotion.x, ev.xmotion.y));
            break;
        }
        case KeyPress:
        case KeyRelease: {
            const Shown* w = find(hwnd);
            key(hwnd, translateKey(ev.xkey, w ? w->Ic : nullptr));
            break;
        }
        case FocusIn:
        case FocusOut:
            focus(hwnd, ev.type == FocusIn, ev.xfocus.mode, ev.xfocus.detail);
            break;
        default:
            break;
    }
}

void X11Presenter::configured(HWND hwnd, const XConfigureEvent& ev) {
    int x = ev.x, y = ev.y;
    if (!ev.send_event) {
        // A real event is relative to the parent, which a window manager may
        // have put in between; the place on the screen is asked for.
        ::Window child = 0;
        XTranslateCoordinates(FDisplay, ev.window, FRoot, 0, 0, &x, &y, &child);
    }
    Shown* w = find(hwnd);
    if (!w) return;
    const TRect g = Bounds(x, y, ev.width, ev.height);
    if (g == w->Geometry) return;
    w->Geometry = g;
    if (windowRect(hwnd) != g)
        SetWindowPos(hwnd, nullptr, g.Left, g.Top, g.Width(), g.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void X11Presenter::button(HWND hwnd, const XButtonEvent& ev) {
    const bool down = ev.type == ButtonPress;
    const TPoint p = toScreen(hwnd, ev.x, ev.y);
    switch (ev.button) {
        case Button1:
            SystemInput::MouseButton(mbLeft, down, p);
            break;
        case Button2:
            SystemInput::MouseButton(mbMiddle, down, p);
            break;
        case Button3:
            SystemInput::MouseButton(mbRight, down, p);
            break;
        case Button4:
        case Button5:
            // A wheel notch is a press and a release; the press turns it.
            if (down) SystemInput::MouseWheel(ev.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA, p);
            break;
        default:
            break;
    }
}

void X11Presenter::syncCapsLock(bool on) {
    // Only between keys: queued input may still toggle it.
    if (SystemInput::Pending()) return;
    Byte keys[256];
    GetKeyboardState(keys);
    if (((keys[VK_CAPITAL] & 1) != 0) == on) return;
    keys[VK_CAPITAL] ^= 1;
    SetKeyboardState(keys);
}

void X11Presenter::readKeys(Time Before) {
    if (!FKeyReader) return;
    for (const ReadKey& k : FKeyReader->Take(Before)) {
        const auto owner = FByX.find(k.Window);
        if (owner == FByX.end() || !IsWindow(owner->second)) continue;
        if (k.Type == FocusIn || k.Type == FocusOut)
            focus(owner->second, k.Type == FocusIn, k.Mode, k.Detail);
        else
            key(owner->second, k);
    }
}

void X11Presenter::key(HWND, const ReadKey& k) {
    if (k.Type != KeyPress) {
        auto it = FKeysDown.find(k.Keycode);
        if (it == FKeysDown.end()) return;
        const Word vk = it->second;
        FKeysDown.erase(it);
        SystemInput::Key(vk, false);
        return;
    }
    const Word vk = k.Keycode ? VirtualKeyOf(k.Sym, k.Base, k.Keycode) : 0;
    const bool caps = (k.State & LockMask) != 0;
    syncCapsLock(caps);
    const KeyDelivery d = DeliverKey(vk, k.Typed, (k.State & ShiftMask) != 0, (k.State & ControlMask) != 0,
                                     (k.State & Mod1Mask) != 0, caps, k.Keycode == 0);
    if (d.Vk) {
        auto held = FKeysDown.find(k.Keycode);
        if (held != FKeysDown.end() && held->second != d.Vk) SystemInput::Key(held->second, false);
        FKeysDown[k.Keycode] = d.Vk;
        SystemInput::Key(d.Vk, true);
    }
    for (char16_t c : d.Chars) SystemInput::Char(c);
}

void X11Presenter::releaseKeys() {
    for (const auto& [keycode, vk] : FKeysDown) SystemInput::Key(vk, false);
    FKeysDown.clear();
}

void X11Presenter::focus(HWND hwnd, bool in, int mode, int detail) {
    if (mode == NotifyGrab || mode == NotifyUngrab) return;
    if (detail == NotifyInferior || detail == NotifyPointer) return;
    Shown* w = find(hwnd);
    if (!w) return;
    if (w->NoFocus) return;  // a popup never holds the focus, whatever the server says
    if (in) {
        if (w->Ic) XSetICFocus(w->Ic);
    } else {
        if (w->Ic) XUnsetICFocus(w->Ic);
        // Keys released elsewhere would stay down.
        releaseKeys();
    }
    // Behind the keys already queued, which still go where they were typed.
    SystemInput::DisplayFocus(hwnd, in);
}

// The work area the window manager announces (_NET_WORKAREA, the first
// desktop's); the whole screen when there is none.
TRect displayWorkArea(Display* display, ::Window root, const TRect& screen) {
    const Atom property = XInternAtom(display, "_NET_WORKAREA", True);
    if (property == None) return screen;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, property, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success)
        return screen;
    TRect area = screen;
    if (data && type == XA_CARDINAL && format == 32 && count >= 4) {
        // Format 32 arrives as longs; values beyond a screen side are cut.
        const long* v = reinterpret_cast<const long*>(data);
        const auto side = [](long n) { return static_cast<int>(std::clamp<long>(n, 0, kMaxSide)); };
        area = Bounds(side(v[0]), side(v[1]), side(v[2]), side(v[3]));
    }
    if (data) XFree(data);
    return area;
}

}  // namespace

unsigned long KeyEventsRead() { return gKeyEventsRead.load(std::memory_order_acquire); }

bool InstallPresenterIfDisplay() {
    if (dynamic_cast<X11Presenter*>(GetPresenter())) return true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    Display* display = XOpenDisplay(name);
    if (!display) {
        std::fprintf(stderr, "kivlib x11: cannot open display %s; windows stay headless\n", name);
        return false;
    }
    XVisualInfo visual{};
    if (!XMatchVisualInfo(display, DefaultScreen(display), 24, TrueColor, &visual) ||
        visual.red_mask != 0xFF0000 || visual.green_mask != 0x00FF00 || visual.blue_mask != 0x0000FF) {
        std::fprintf(
            stderr, "kivlib x11: display %s has no 24-bit true-colour visual; windows stay headless\n", name);
        XCloseDisplay(display);
        return false;
    }
    // Windows are sized and maximised to the display's screen and work area.
    const TRect screen =
        Bounds(0, 0, DisplayWidth(display, visual.screen), DisplayHeight(display, visual.screen));
    const TRect workArea = displayWorkArea(display, RootWindow(display, visual.screen), screen);
    InstallPresenter(std::make_unique<X11Presenter>(display, visual));
    WindowSystem::SetScreen(screen, workArea);
    // The clipboard is the display's, shared with other programs.
    InstallDisplayClipboard(name);
    // Programs that show windows answer the common dialogs and the message
    // boxes with our forms, which the user sees and answers.
    InstallCommonDialogForms();
    InstallMessageBoxForm();
    // Windows already shown appear now.
    for (HWND h : GetChildWindows(nullptr)) GetPresenter()->WindowChanged(h);
    return true;
}

}  // namespace kiv::x11
