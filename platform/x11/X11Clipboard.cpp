// The display's clipboard (X11Clipboard.h): the CLIPBOARD selection behind
// the process's clipboard, on a connection and a hidden window of its own.
//
// One lock guards the connection and all state.  Whoever holds it pumps the
// connection, handling every event but the one it waits for: the service
// thread takes the lock whenever the connection has something to read, and
// a read on the program's thread answers other programs' requests too while
// it waits.  Each public member ends with the event queue drained, so the
// service thread's poll sees every event that comes later.
//
// Other programs' changes are seen through XFIXES selection events; each one
// moves the change count and drops what was read of the content before.
//
//   ---- Text for and from other programs ----
//   ---- Errors ----          errors on a host's connection are expected
//   ---- The host ----        connection, events, waiting
//   ---- Owner ----           Publish, requests, INCR pieces out
//   ---- Requestor ----       conversions, property reads, INCR pieces in
//   ---- Installing ----
#include "platform/x11/X11Clipboard.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/Strings.h"
#include "platform/windows/Window.h"

// Xlib comes last: its macros (None, Bool, Status, ...) must not reach the
// headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace kiv::x11 {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kPrivatePrefix = "application/x-kivlib-";
// The most a list of targets or of MULTIPLE pairs may take.
constexpr std::size_t kMaxListBytes = 64 * 1024;
// A read in pieces takes at most this many timeouts in all, and one more
// for each this many bytes that arrived.
constexpr int kPiecesTimeouts = 15;
constexpr std::size_t kBytesPerTimeout = std::size_t(8) << 20;

// ---- Text for and from other programs ----

// The text as UTF-8 with LF line ends, as programs on X expect text.
std::string selectionUtf8(std::u16string_view text) {
    std::u16string lf;
    lf.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        lf.push_back(text[i]);
    }
    return Utf16ToUtf8(lf);
}

// The text in Latin-1 (STRING) with LF line ends; false when a character has
// no place there (a pair of surrogates counts as one), which then reads '?'.
bool selectionLatin1(std::u16string_view text, std::vector<Byte>& out) {
    bool exact = true;
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        if (c <= 0xFF) {
            out.push_back(static_cast<Byte>(c));
            continue;
        }
        exact = false;
        out.push_back('?');
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
    }
    return exact;
}

// Another program's text (UTF-8 or Latin-1) with its lone LFs made CR LF, the
// line end the clipboard's readers split at.
WideString textFromSelection(std::string_view bytes, bool latin1) {
    WideString text;
    if (latin1) {
        text.reserve(bytes.size());
        for (char c : bytes) text.push_back(static_cast<unsigned char>(c));
    } else {
        text = Utf8ToUtf16(bytes);
    }
    WideString crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) crlf.push_back(u'\r');
        crlf.push_back(text[i]);
    }
    return crlf;
}

bool timeNotBefore(Time a, Time b) {
    // Server times are 32-bit milliseconds that wrap.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)) >= 0;
}

// ---- Errors ----

// A host's requests may fail without fault of its own (a requestor window
// gone, a property name that is no atom): such errors on a host's
// connection are ignored; others go to the handler installed before.
std::mutex gQuietLock;
std::vector<Display*> gQuietDisplays;
XErrorHandler gNextErrorHandler = nullptr;

int selectionErrors(Display* display, XErrorEvent* error) {
    XErrorHandler next = nullptr;
    {
        std::lock_guard<std::mutex> guard(gQuietLock);
        if (std::find(gQuietDisplays.begin(), gQuietDisplays.end(), display) != gQuietDisplays.end())
            return 0;
        next = gNextErrorHandler;
    }
    return next ? next(display, error) : 0;
}

void quietErrors(Display* display, bool quiet) {
    std::lock_guard<std::mutex> guard(gQuietLock);
    if (quiet) {
        gQuietDisplays.push_back(display);
        const XErrorHandler previous = XSetErrorHandler(selectionErrors);
        if (previous != selectionErrors) gNextErrorHandler = previous;
    } else {
        std::erase(gQuietDisplays, display);
    }
}

// ---- The host ----

struct XFreeDeleter {
    void operator()(unsigned char* data) const {
        if (data) XFree(data);
    }
};

// Bytes handed to requestors: the first Size bytes of a shared block (a
// block the process put on the clipboard, or one converted from it).
struct Payload {
    std::shared_ptr<const std::vector<Byte>> Block;
    std::size_t Size = 0;
    // Never null: Xlib copies from it even when there is nothing to copy.
    const unsigned char* data() const {
        static const unsigned char none = 0;
        return Block && !Block->empty() ? Block->data() : &none;
    }
};

// How a target's bytes are made from the published content.  Nothing is
// converted until a requestor asks for a target: a copy of a whole sheet is
// published at once, whatever its size.
enum class OfferForm {
    Utf8,    // the text, UTF-8 with LF line ends
    Latin1,  // the text, Latin-1 with LF line ends ('?' where it has no place)
    Text,    // TEXT: Latin-1 where it holds every character, else UTF-8
    Csv,     // the "CSV" format's UTF-16 as UTF-8, its CR LF kept
    Rtf,     // the "Rich Text Format" bytes up to their terminating NUL
    Block,   // a registered format's bytes, as they are
};
struct Offer {
    OfferForm Form = OfferForm::Block;
    UINT Format = 0;  // the content's format the bytes come from (Csv, Rtf, Block)
};

// Data going to a requestor in pieces.
struct Transfer {
    ::Window Requestor = 0;
    Atom Property = 0;
    Atom Type = 0;
    Payload Data;
    std::size_t Offset = 0;
    SteadyClock::time_point Last;
};

// What was read of another program's content since it last changed.
struct ForeignContent {
    bool TargetsRead = false;
    std::set<Atom> Targets;
    std::vector<UINT> Formats;
    std::map<UINT, TClipboardData> Data;
};

// How a read of another program's data ended.
enum class ReadEnd {
    Done,
    Failed,    // refused, absent, malformed or given up on
    TooLarge,  // more than the read may take in
};

class TSelectionHost final : public TClipboardHost {
public:
    TSelectionHost(Display* display, int fixesEventBase, const TSelectionLimits& limits);
    ~TSelectionHost() override;
    TSelectionHost(const TSelectionHost&) = delete;
    TSelectionHost& operator=(const TSelectionHost&) = delete;

    std::uint64_t Publish(const TSharedClipboardContent& Content) override;
    std::uint64_t GetChangeCount() override;
    std::vector<UINT> GetForeignFormats() override;
    TClipboardData GetForeignData(UINT Format) override;

private:
    using EventTest = std::function<bool(const XEvent&)>;

    void serviceLoop();
    void drain();
    void sync();
    bool wait(const EventTest& test, XEvent& found);
    Time serverTime();
    void handle(const XEvent& ev);
    void changedHands();
    void loseOwnership();
    void refreshPrivateTargets();
    bool isText(Atom target) const {
        return target == FUtf8 || target == FTextPlainUtf8 || target == FTextPlain || target == XA_STRING ||
               target == FText;
    }

    // Owner.
    std::map<Atom, Offer> makeOffers(const TSharedClipboardContent& content);
    bool offerData(Atom target, Atom& type, Payload& data);
    Payload convertedText(bool latin1);
    void serve(const XSelectionRequestEvent& request);
    bool convert(Atom target, ::Window requestor, Atom property);
    bool convertMultiple(::Window requestor, Atom property);
    void sendPiece(::Window requestor, Atom property);
    void endTransfers(const std::function<bool(const Transfer&)>& which);

    // Requestor.
    ReadEnd readProperty(::Window window, Atom property, bool remove, std::size_t cap, Atom& type,
                         int& format, std::vector<Byte>& bytes);
    ReadEnd convertSelection(Atom target, std::size_t cap, Atom& type, int& format, std::vector<Byte>& bytes);
    ReadEnd readPieces(std::size_t cap, Atom& type, int& format, std::vector<Byte>& bytes);
    void abandonReadProperty();
    void readForeignTargets();
    TClipboardData readForeign(UINT format);

    Display* FDisplay;
    const int FFixesEventBase;
    const TSelectionLimits FLimits;
    const int FConnection;
    ::Window FWindow = 0;
    std::size_t FIncrAbove = 0;
    const UINT FCsvFormat, FRtfFormat;
    Atom FClipboard, FTargets, FTimestamp, FMultiple, FIncr, FAtomPair, FUtf8, FTextPlainUtf8, FTextPlain,
        FText, FCsv, FRtf, FTimeProperty, FReadProperty;
    unsigned FReadSerial = 0;

    std::mutex FLock;
    std::thread FThread;
    int FWakeFd = -1;
    bool FStop = false;
    bool FDead = false;  // the server went away: no more requests
    std::uint64_t FChanges = 0;

    // Registered formats' private targets, both ways.
    std::map<UINT, Atom> FPrivateByFormat;
    std::map<Atom, UINT> FPrivateByAtom;
    UINT FNextPrivate = 0xC000;

    bool FOwner = false;
    Time FOwnTime = CurrentTime;
    Time FEmptiedTime = CurrentTime;
    TSharedClipboardContent FContent;  // what we published, while we hold the clipboard
    std::map<Atom, Offer> FOffers;
    // Conversions made for requestors, kept while the content is ours.
    std::map<OfferForm, Payload> FConverted;
    bool FLatin1Exact = false;  // with FConverted[Latin1]: no character read '?'
    std::vector<Transfer> FTransfers;
    std::atomic<std::size_t> FTransferCount{0};

    ForeignContent FForeign;
};

std::atomic<TSelectionHost*> gInstalled{nullptr};

TSelectionHost::TSelectionHost(Display* display, int fixesEventBase, const TSelectionLimits& limits)
    : FDisplay(display),
      FFixesEventBase(fixesEventBase),
      FLimits(limits),
      FConnection(ConnectionNumber(display)),
      FCsvFormat(RegisterClipboardFormat(u"CSV")),
      FRtfFormat(RegisterClipboardFormat(u"Rich Text Format")) {
    const char* names[] = {"CLIPBOARD",    "TARGETS",
                           "TIMESTAMP",    "MULTIPLE",
                           "INCR",         "ATOM_PAIR",
                           "UTF8_STRING",  "text/plain;charset=utf-8",
                           "text/plain",   "TEXT",
                           "text/csv",     "text/rtf",
                           "_KIVLIB_TIME", "_KIVLIB_SELECTION"};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(display, const_cast<char**>(names), static_cast<int>(std::size(names)), False, atoms);
    FClipboard = atoms[0], FTargets = atoms[1], FTimestamp = atoms[2], FMultiple = atoms[3], FIncr = atoms[4];
    FAtomPair = atoms[5], FUtf8 = atoms[6], FTextPlainUtf8 = atoms[7], FTextPlain = atoms[8],
    FText = atoms[9];
    FCsv = atoms[10], FRtf = atoms[11], FTimeProperty = atoms[12], FReadProperty = atoms[13];

    long units = XExtendedMaxRequestSize(display);
    if (units <= 0) units = XMaxRequestSize(display);
    // Room for the ChangeProperty request's own fields.
    FIncrAbove = limits.IncrAbove ? limits.IncrAbove : static_cast<std::size_t>(units) * 4 - 64;

    FWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(display, FWindow, PropertyChangeMask);
    XFixesSelectSelectionInput(display, FWindow, FClipboard,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    XSync(display, False);
    FWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    FThread = std::thread([this] { serviceLoop(); });
}

TSelectionHost::~TSelectionHost() {
    TSelectionHost* self = this;
    gInstalled.compare_exchange_strong(self, nullptr);
    {
        std::lock_guard<std::mutex> guard(FLock);
        FStop = true;
    }
    if (FWakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(FWakeFd, &one, sizeof(one));
    }
    if (FThread.joinable()) FThread.join();
    // A dead connection would end the program on its next request.
    if (!FDead) {
        XDestroyWindow(FDisplay, FWindow);
        XCloseDisplay(FDisplay);
    }
    quietErrors(FDisplay, false);
    if (FWakeFd >= 0) close(FWakeFd);
}

void TSelectionHost::serviceLoop() {
    for (;;) {
        pollfd fds[2] = {{FConnection, POLLIN, 0}, {FWakeFd, POLLIN, 0}};
        // Unfinished transfers are given up after a while: look now and then;
        // without the wake-up descriptor the end is looked for as well.
        const int timeout = FWakeFd < 0 ? 100 : FTransferCount.load() > 0 ? 1000 : -1;
        ::poll(fds, FWakeFd >= 0 ? 2 : 1, timeout);
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = read(FWakeFd, &count, sizeof(count));
        }
        std::lock_guard<std::mutex> guard(FLock);
        if (FStop || FDead) return;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            FDead = true;
            return;
        }
        drain();
        const auto idle = FLimits.Timeout * 5;
        const auto now = SteadyClock::now();
        endTransfers([&](const Transfer& t) { return now - t.Last > idle; });
        // What ending them asked of the server goes before the next poll.
        drain();
    }
}

// Handles every event already there or readable without waiting, sending
// what handling them asked for.  It ends on the check that found nothing
// more: any other call may move events from the connection into Xlib's
// queue (XFlush reads as well as writes), where the service thread's poll
// of the connection would not see them until something else arrived.
void TSelectionHost::drain() {
    if (FDead) return;
    while (XPending(FDisplay) > 0) {
        XEvent ev;
        XNextEvent(FDisplay, &ev);
        handle(ev);
    }
}

// Everything the server did before now has been seen: what other programs
// changed up to this moment is counted.
void TSelectionHost::sync() {
    if (FDead) return;
    XSync(FDisplay, False);
    drain();
}

// Waits for an event that passes `test`, handling all others, for at most
// the timeout.
bool TSelectionHost::wait(const EventTest& test, XEvent& found) {
    const auto until = SteadyClock::now() + FLimits.Timeout;
    while (!FDead) {
        while (XPending(FDisplay) > 0) {
            XNextEvent(FDisplay, &found);
            if (test(found)) return true;
            handle(found);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
        if (left.count() <= 0) return false;
        pollfd fd{FConnection, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count() + 1, INT_MAX))) > 0 &&
            (fd.revents & (POLLHUP | POLLERR | POLLNVAL)))
            FDead = true;
    }
    return false;
}

// The server's time now: a change to a property of our own window reports it.
Time TSelectionHost::serverTime() {
    XChangeProperty(FDisplay, FWindow, FTimeProperty, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XEvent ev;
    const bool seen = wait(
        [&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == FWindow &&
                   e.xproperty.atom == FTimeProperty;
        },
        ev);
    return seen ? ev.xproperty.time : CurrentTime;
}

void TSelectionHost::handle(const XEvent& ev) {
    switch (ev.type) {
        case SelectionRequest:
            serve(ev.xselectionrequest);
            return;
        case SelectionClear:
            // Counted when XFIXES reports the change; our own emptying sends
            // one as well, when we hold nothing any more.
            if (ev.xselectionclear.selection == FClipboard && ev.xselectionclear.window == FWindow &&
                FOwner && (FOwnTime == CurrentTime || timeNotBefore(ev.xselectionclear.time, FOwnTime)))
                loseOwnership();
            return;
        case PropertyNotify:
            // A requestor took the last piece: the next one goes.
            if (ev.xproperty.state == PropertyDelete) sendPiece(ev.xproperty.window, ev.xproperty.atom);
            return;
        case DestroyNotify: {
            const ::Window gone = ev.xdestroywindow.window;
            endTransfers([gone](const Transfer& t) { return t.Requestor == gone; });
            return;
        }
        default:
            break;
    }
    if (ev.type != FFixesEventBase + XFixesSelectionNotify) return;
    const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(ev);
    if (notify.selection != FClipboard || notify.owner == FWindow) return;  // ours
    // Our own emptying of the clipboard.
    if (notify.owner == None && notify.subtype == XFixesSetSelectionOwnerNotify &&
        notify.selection_timestamp == FEmptiedTime)
        return;
    changedHands();
}

// Another program took the clipboard or emptied it.  The event may be an old
// one, from before we took it: the server says whether we still hold it.
void TSelectionHost::changedHands() {
    ++FChanges;
    FForeign = ForeignContent{};
    if (FOwner && XGetSelectionOwner(FDisplay, FClipboard) != FWindow) loseOwnership();
}

void TSelectionHost::loseOwnership() {
    FOwner = false;
    FOffers.clear();
    FContent.clear();
    FConverted.clear();
}

// Interns the private targets of the formats registered since last time.
void TSelectionHost::refreshPrivateTargets() {
    for (;; ++FNextPrivate) {
        const WideString name = GetClipboardFormatName(FNextPrivate);
        if (name.empty()) return;
        if (FNextPrivate == FCsvFormat || FNextPrivate == FRtfFormat) continue;  // text/csv, text/rtf
        const std::string atomName = kPrivatePrefix + Utf16ToUtf8(name);
        const Atom atom = XInternAtom(FDisplay, atomName.c_str(), False);
        FPrivateByFormat[FNextPrivate] = atom;
        FPrivateByAtom[atom] = FNextPrivate;
    }
}

std::uint64_t TSelectionHost::GetChangeCount() {
    std::lock_guard<std::mutex> guard(FLock);
    sync();
    return FChanges;
}

// ---- Owner ----

std::map<Atom, Offer> TSelectionHost::makeOffers(const TSharedClipboardContent& content) {
    std::map<Atom, Offer> offers;
    if (content.count(CF_UNICODETEXT) || content.count(CF_TEXT)) {
        for (Atom utf8 : {FUtf8, FTextPlainUtf8, FTextPlain}) offers[utf8] = {OfferForm::Utf8, 0};
        offers[XA_STRING] = {OfferForm::Latin1, 0};
        offers[FText] = {OfferForm::Text, 0};
    }
    if (content.count(FCsvFormat)) offers[FCsv] = {OfferForm::Csv, FCsvFormat};
    if (content.count(FRtfFormat)) offers[FRtf] = {OfferForm::Rtf, FRtfFormat};
    refreshPrivateTargets();
    for (const auto& entry : content) {
        auto it = FPrivateByFormat.find(entry.first);
        if (it != FPrivateByFormat.end()) offers[it->second] = {OfferForm::Block, entry.first};
    }
    return offers;
}

// The content's text converted for requestors, once while it is ours.
Payload TSelectionHost::convertedText(bool latin1) {
    const OfferForm form = latin1 ? OfferForm::Latin1 : OfferForm::Utf8;
    if (auto it = FConverted.find(form); it != FConverted.end()) return it->second;
    const WideString text = ClipboardContentText(FContent);
    std::vector<Byte> bytes;
    if (latin1) {
        FLatin1Exact = selectionLatin1(text, bytes);
    } else {
        const std::string utf8 = selectionUtf8(text);
        bytes.assign(utf8.begin(), utf8.end());
    }
    const std::size_t size = bytes.size();
    Payload made{std::make_shared<const std::vector<Byte>>(std::move(bytes)), size};
    FConverted[form] = made;
    return made;
}

// The type and bytes of an offered target; false when it is not offered.
bool TSelectionHost::offerData(Atom target, Atom& type, Payload& data) {
    auto it = FOffers.find(target);
    if (it == FOffers.end()) return false;
    const Offer offer = it->second;
    type = target;
    switch (offer.Form) {
        case OfferForm::Utf8:
            data = convertedText(false);
            return true;
        case OfferForm::Latin1:
            data = convertedText(true);
            return true;
        case OfferForm::Text:
            // TEXT lets the owner choose: Latin-1 where it holds every character.
            data = convertedText(true);
            type = XA_STRING;
            if (!FLatin1Exact) {
                data = convertedText(false);
                type = FUtf8;
            }
            return true;
        default:
            break;
    }
    auto source = FContent.find(offer.Format);
    if (source == FContent.end() || !source->second) return false;
    const std::shared_ptr<const std::vector<Byte>>& block = source->second;
    if (offer.Form == OfferForm::Block) {
        data = {block, block->size()};
        return true;
    }
    if (offer.Form == OfferForm::Rtf) {
        // Other programs' RTF has no terminating NUL.
        const auto nul = std::find(block->begin(), block->end(), Byte(0));
        data = {block, static_cast<std::size_t>(nul - block->begin())};
        return true;
    }
    // CSV keeps its CR LF row ends, as the format has them.
    if (auto done = FConverted.find(OfferForm::Csv); done != FConverted.end()) {
        data = done->second;
        return true;
    }
    const std::string utf8 = Utf16ToUtf8(UnicodeClipboardText(*block));
    data = {std::make_shared<const std::vector<Byte>>(utf8.begin(), utf8.end()), utf8.size()};
    FConverted[OfferForm::Csv] = data;
    return true;
}

std::uint64_t TSelectionHost::Publish(const TSharedClipboardContent& Content) {
    std::lock_guard<std::mutex> guard(FLock);
    if (FDead) return FChanges;
    // Events handled while the time is asked for may change hands: the
    // offers are made after.
    const Time now = serverTime();
    FContent = Content;
    FConverted.clear();
    FOffers = makeOffers(Content);
    if (Content.empty()) {
        // An emptied clipboard is nobody's.
        loseOwnership();
        FEmptiedTime = now;
        XSetSelectionOwner(FDisplay, FClipboard, None, now);
    } else {
        FOwnTime = now;
        XSetSelectionOwner(FDisplay, FClipboard, FWindow, now);
        FOwner = XGetSelectionOwner(FDisplay, FClipboard) == FWindow;
        // Another program took it later than our time: the content is theirs.
        if (!FOwner) changedHands();
    }
    sync();
    return FChanges;
}

void TSelectionHost::serve(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = FDisplay;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.property = None;
    reply.time = request.time;
    const bool ours =
        FOwner && request.selection == FClipboard && request.owner == FWindow &&
        (request.time == CurrentTime || FOwnTime == CurrentTime || timeNotBefore(request.time, FOwnTime));
    if (ours) {
        // Clients older than the conventions name no property: the target.
        const Atom property = request.property != None ? request.property : request.target;
        // A conversion that fails (no memory left for the text) refuses the
        // request, so that the requestor does not wait for nothing; the
        // error goes to the program's loop, from the service thread too.
        bool done = false;
        RunHoldingErrors([&] {
            done = request.target == FMultiple
                       ? request.property != None && convertMultiple(request.requestor, property)
                       : convert(request.target, request.requestor, property);
        });
        if (done) reply.property = property;
    }
    XEvent ev{};
    ev.xselection = reply;
    XSendEvent(FDisplay, request.requestor, False, NoEventMask, &ev);
}

bool TSelectionHost::convert(Atom target, ::Window requestor, Atom property) {
    if (target == FTargets) {
        std::vector<long> atoms = {static_cast<long>(FTargets), static_cast<long>(FTimestamp),
                                   static_cast<long>(FMultiple)};
        for (const auto& entry : FOffers) atoms.push_back(static_cast<long>(entry.first));
        XChangeProperty(FDisplay, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
        return true;
    }
    if (target == FTimestamp) {
        const long time = static_cast<long>(FOwnTime);
        XChangeProperty(FDisplay, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        return true;
    }
    Atom type = None;
    Payload data;
    if (!offerData(target, type, data)) return false;
    if (data.Size <= FIncrAbove) {
        XChangeProperty(FDisplay, requestor, property, type, 8, PropModeReplace, data.data(),
                        static_cast<int>(data.Size));
        return true;
    }
    // In pieces: the size first (a lower bound), then a piece each time the
    // requestor deletes the property, and an empty piece at the end.
    endTransfers([&](const Transfer& t) { return t.Requestor == requestor && t.Property == property; });
    // Our own window already tells its property changes.
    if (requestor != FWindow) XSelectInput(FDisplay, requestor, PropertyChangeMask | StructureNotifyMask);
    // The claim is a 32-bit item: a larger block claims the most it holds.
    const long size = static_cast<long>(std::min<std::size_t>(data.Size, UINT32_MAX));
    XChangeProperty(FDisplay, requestor, property, FIncr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    FTransfers.push_back(Transfer{requestor, property, type, std::move(data), 0, SteadyClock::now()});
    FTransferCount = FTransfers.size();
    return true;
}

// MULTIPLE: the requestor's property lists pairs of a target and a property;
// each is converted, and a pair that fails gets None for its target.
bool TSelectionHost::convertMultiple(::Window requestor, Atom property) {
    Atom type = None;
    int format = 0;
    std::vector<Byte> list;
    if (readProperty(requestor, property, false, kMaxListBytes, type, format, list) != ReadEnd::Done ||
        format != 32)
        return false;
    std::vector<long> pairs(list.size() / 8 * 2);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        std::uint32_t value = 0;
        std::memcpy(&value, list.data() + i * 4, 4);
        pairs[i] = static_cast<long>(value);
    }
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        const auto target = static_cast<Atom>(pairs[i]), into = static_cast<Atom>(pairs[i + 1]);
        if (target == FMultiple || into == None || !convert(target, requestor, into)) pairs[i] = None;
    }
    XChangeProperty(FDisplay, requestor, property, FAtomPair, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
    return true;
}

void TSelectionHost::sendPiece(::Window requestor, Atom property) {
    auto it = std::find_if(FTransfers.begin(), FTransfers.end(), [&](const Transfer& t) {
        return t.Requestor == requestor && t.Property == property;
    });
    if (it == FTransfers.end()) return;
    const std::size_t size = std::min(FIncrAbove, it->Data.Size - it->Offset);
    XChangeProperty(FDisplay, requestor, property, it->Type, 8, PropModeReplace, it->Data.data() + it->Offset,
                    static_cast<int>(size));
    if (size == 0) {
        // The empty piece ends the transfer.
        endTransfers([&](const Transfer& t) { return t.Requestor == requestor && t.Property == property; });
        return;
    }
    it->Offset += size;
    it->Last = SteadyClock::now();
}

// Drops the transfers that `which` picks; a requestor left without any stops
// sending us its property changes.
void TSelectionHost::endTransfers(const std::function<bool(const Transfer&)>& which) {
    std::vector<::Window> ended;
    for (auto it = FTransfers.begin(); it != FTransfers.end();) {
        if (!which(*it)) {
            ++it;
            continue;
        }
        ended.push_back(it->Requestor);
        it = FTransfers.erase(it);
    }
    for (::Window w : ended) {
        const bool more = std::any_of(FTransfers.begin(), FTransfers.end(),
                                      [w](const Transfer& t) { return t.Requestor == w; });
        if (!more && !FDead && w != FWindow) XSelectInput(FDisplay, w, NoEventMask);
    }
    FTransferCount = FTransfers.size();
}

// ---- Requestor ----

// Reads a property whole as bytes: items of format 16 as two bytes each, of
// format 32 as four (host order).  A first look with no data tells its size,
// so one request then takes it whole; TooLarge when it holds more than `cap`
// bytes, Failed when there is no such property.
ReadEnd TSelectionHost::readProperty(::Window window, Atom property, bool remove, std::size_t cap, Atom& type,
                                     int& format, std::vector<Byte>& bytes) {
    bytes.clear();
    type = None;
    format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(FDisplay, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count,
                           &left, &raw) != Success)
        return ReadEnd::Failed;
    if (raw) XFree(raw);
    const std::size_t unit = format == 8 ? 1 : format == 16 ? 2 : format == 32 ? 4 : 0;
    if (type == None || unit == 0) return ReadEnd::Failed;
    // The property may still grow while it is read: it is taken in as many
    // requests as that needs, each for all it holds past the last.
    for (long offset = 0;;) {
        if (left > cap - bytes.size()) return ReadEnd::TooLarge;
        const long length = static_cast<long>(std::min<unsigned long>((left + 3) / 4, LONG_MAX / 4));
        Atom pieceType = None;
        int pieceFormat = 0;
        unsigned long after = 0;
        raw = nullptr;
        if (XGetWindowProperty(FDisplay, window, property, offset, length, False, AnyPropertyType, &pieceType,
                               &pieceFormat, &count, &after, &raw) != Success)
            return ReadEnd::Failed;
        const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
        if (pieceType != type || pieceFormat != format) return ReadEnd::Failed;
        if (count > (cap - bytes.size()) / unit) return ReadEnd::TooLarge;
        if (count > 0 && data) {
            const std::size_t at = bytes.size();
            bytes.resize(at + count * unit);
            Byte* out = bytes.data() + at;
            if (format == 8) {
                std::memcpy(out, data.get(), count);
            } else if (format == 16) {
                const auto* items = reinterpret_cast<const short*>(data.get());
                for (unsigned long i = 0; i < count; ++i, out += 2) {
                    const auto value = static_cast<std::uint16_t>(items[i]);
                    std::memcpy(out, &value, 2);
                }
            } else {
                // Xlib hands 32-bit items over as longs.
                const auto* items = reinterpret_cast<const long*>(data.get());
                for (unsigned long i = 0; i < count; ++i, out += 4) {
                    const auto value = static_cast<std::uint32_t>(items[i]);
                    std::memcpy(out, &value, 4);
                }
            }
        }
        if (after == 0) break;
        // More than was asked for is there only after a full answer, which
        // ends on a 32-bit unit.
        offset += static_cast<long>(count * unit / 4);
        left = after;
    }
    if (remove) XDeleteProperty(FDisplay, window, property);
    return ReadEnd::Done;
}

// Asks the owner for the content as `target` and reads the answer, in pieces
// when it comes so.
ReadEnd TSelectionHost::convertSelection(Atom target, std::size_t cap, Atom& type, int& format,
                                         std::vector<Byte>& bytes) {
    if (FDead) return ReadEnd::Failed;
    XDeleteProperty(FDisplay, FWindow, FReadProperty);
    XConvertSelection(FDisplay, FClipboard, target, FReadProperty, FWindow, CurrentTime);
    XEvent ev;
    const bool answered = wait(
        [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == FWindow &&
                   e.xselection.selection == FClipboard && e.xselection.target == target;
        },
        ev);
    if (!answered) {
        abandonReadProperty();
        return ReadEnd::Failed;
    }
    if (ev.xselection.property != FReadProperty) return ReadEnd::Failed;  // refused
    const ReadEnd end = readProperty(FWindow, FReadProperty, true, cap, type, format, bytes);
    if (end != ReadEnd::Done) {
        abandonReadProperty();
        return end;
    }
    if (type != FIncr) return ReadEnd::Done;
    return readPieces(cap, type, format, bytes);
}

// INCR: the owner puts a piece each time we delete the property (the INCR
// property itself was just deleted), an empty piece last.  The size the
// owner announced is not relied on: the pieces are kept as they come and
// made one block of their exact size at the end, each freed as it is
// copied, so the read holds little more than the data at any time.  An
// owner that trickles its pieces is given up on after a while, as one that
// stops is; the while grows with what has arrived, so that a large block in
// full pieces has the time it needs.
ReadEnd TSelectionHost::readPieces(std::size_t cap, Atom& type, int& format, std::vector<Byte>& bytes) {
    bytes.clear();
    std::vector<std::vector<Byte>> pieces;
    std::size_t total = 0;
    const auto start = SteadyClock::now();
    for (;;) {
        XEvent ev;
        const bool put = wait(
            [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == FWindow &&
                       e.xproperty.atom == FReadProperty && e.xproperty.state == PropertyNewValue;
            },
            ev);
        const auto allowed =
            FLimits.Timeout * (kPiecesTimeouts + static_cast<long long>(total / kBytesPerTimeout));
        if (!put || SteadyClock::now() - start > allowed) {
            abandonReadProperty();
            return ReadEnd::Failed;
        }
        std::vector<Byte> piece;
        const ReadEnd end = readProperty(FWindow, FReadProperty, true, cap - total, type, format, piece);
        if (end != ReadEnd::Done) {
            abandonReadProperty();
            return end;
        }
        if (piece.empty()) break;
        total += piece.size();
        pieces.push_back(std::move(piece));
    }
    bytes.reserve(total);
    for (std::vector<Byte>& piece : pieces) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        std::vector<Byte>().swap(piece);
    }
    return ReadEnd::Done;
}

// An owner may still answer a read given up on, or go on with its pieces:
// later reads use a property of another name.
void TSelectionHost::abandonReadProperty() {
    const std::string name = "_KIVLIB_SELECTION_" + std::to_string(++FReadSerial);
    FReadProperty = XInternAtom(FDisplay, name.c_str(), False);
}

void TSelectionHost::readForeignTargets() {
    if (FForeign.TargetsRead) return;
    const std::uint64_t changes = FChanges;
    ForeignContent read;
    read.TargetsRead = true;
    Atom type = None;
    int format = 0;
    std::vector<Byte> list;
    if (convertSelection(FTargets, kMaxListBytes, type, format, list) == ReadEnd::Done && format == 32) {
        refreshPrivateTargets();
        std::set<UINT> formats;
        for (std::size_t i = 0; i + 4 <= list.size(); i += 4) {
            std::uint32_t value = 0;
            std::memcpy(&value, list.data() + i, 4);
            const auto target = static_cast<Atom>(value);
            read.Targets.insert(target);
            if (isText(target)) {
                formats.insert(CF_TEXT);
                formats.insert(CF_UNICODETEXT);
            } else if (target == FCsv) {
                formats.insert(FCsvFormat);
            } else if (target == FRtf) {
                formats.insert(FRtfFormat);
            } else if (auto it = FPrivateByAtom.find(target); it != FPrivateByAtom.end()) {
                formats.insert(it->second);
            }
        }
        read.Formats.assign(formats.begin(), formats.end());
    }
    // Read while the content changed: good for this call only.
    FForeign = std::move(read);
    if (FChanges != changes) FForeign.TargetsRead = false;
}

TClipboardData TSelectionHost::readForeign(UINT format) {
    // What the process can hold now bounds what one read takes in.
    const std::size_t cap = FLimits.MaxRead ? FLimits.MaxRead : ForeignDataLimit();
    const auto made = [](std::vector<Byte> bytes) {
        return TClipboardData{std::make_shared<const std::vector<Byte>>(std::move(bytes)), 0};
    };
    const auto asText = [](const std::vector<Byte>& bytes) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    Atom type = None;
    int itemFormat = 0;
    std::vector<Byte> bytes;
    if (format == CF_UNICODETEXT || format == CF_TEXT) {
        // The best text the owner offers that reads as UTF-8 or Latin-1.
        for (Atom target : {FUtf8, FTextPlainUtf8, FTextPlain, static_cast<Atom>(XA_STRING), FText}) {
            if (!FForeign.Targets.count(target)) continue;
            const ReadEnd end = convertSelection(target, cap, type, itemFormat, bytes);
            // Each text target holds the same text: none of them fits.
            if (end == ReadEnd::TooLarge) return {nullptr, cap};
            if (end != ReadEnd::Done || itemFormat != 8) continue;
            const bool latin1 = type == XA_STRING;
            if (!latin1 && type != FUtf8 && type != FTextPlainUtf8 && type != FTextPlain) continue;
            const WideString text = textFromSelection(asText(bytes), latin1);
            return made(format == CF_UNICODETEXT ? UnicodeClipboardBytes(text, true)
                                                 : AnsiClipboardBytes(text));
        }
        return {};
    }
    Atom target = None;
    if (format == FCsvFormat) {
        target = FCsv;
    } else if (format == FRtfFormat) {
        target = FRtf;
    } else if (auto it = FPrivateByFormat.find(format); it != FPrivateByFormat.end()) {
        target = it->second;
    }
    if (target == None || !FForeign.Targets.count(target)) return {};
    const ReadEnd end = convertSelection(target, cap, type, itemFormat, bytes);
    if (end == ReadEnd::TooLarge) return {nullptr, cap};
    if (end != ReadEnd::Done || itemFormat != 8) return {};
    if (format == FCsvFormat)
        return made(UnicodeClipboardBytes(textFromSelection(asText(bytes), false), false));
    // RTF is kept here with its terminating NUL, as the rich edit puts it.
    if (format == FRtfFormat && (bytes.empty() || bytes.back() != 0)) bytes.push_back(0);
    return made(std::move(bytes));
}

std::vector<UINT> TSelectionHost::GetForeignFormats() {
    std::lock_guard<std::mutex> guard(FLock);
    sync();
    readForeignTargets();
    std::vector<UINT> formats = FForeign.Formats;
    drain();
    return formats;
}

TClipboardData TSelectionHost::GetForeignData(UINT Format) {
    std::lock_guard<std::mutex> guard(FLock);
    sync();
    readForeignTargets();
    if (auto it = FForeign.Data.find(Format); it != FForeign.Data.end()) return it->second;
    const std::uint64_t changes = FChanges;
    TClipboardData data = readForeign(Format);
    // Kept until the content changes; a dead owner is asked once.
    if (FChanges == changes) FForeign.Data[Format] = data;
    drain();
    return data;
}

}  // namespace

// ---- Installing ----

std::unique_ptr<TClipboardHost> MakeSelectionClipboard(const char* DisplayName,
                                                       const TSelectionLimits& Limits) {
    if (!DisplayName || !*DisplayName) return nullptr;
    Display* display = XOpenDisplay(DisplayName);
    if (!display) return nullptr;
    quietErrors(display, true);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase) ||
        !XFixesQueryVersion(display, &major, &minor) || major < 1) {
        quietErrors(display, false);
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<TSelectionHost>(display, eventBase, Limits);
}

bool InstallDisplayClipboard(const char* DisplayName) {
    std::unique_ptr<TClipboardHost> host = MakeSelectionClipboard(DisplayName);
    if (!host) return false;
    gInstalled = static_cast<TSelectionHost*>(host.get());
    Clipboard().SetHost(std::move(host));
    return true;
}

void RemoveDisplayClipboard() {
    // Once the process's clipboard has gone at exit, so has the host with it.
    if (gInstalled.load()) Clipboard().SetHost(nullptr);
}

}  // namespace kiv::x11
