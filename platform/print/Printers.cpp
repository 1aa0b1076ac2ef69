// Printers: memory handles, the paper table, device facts, the printer list
// and documents (PDF files, CUPS jobs, pages in memory).
#include "platform/print/Printers.h"

#include <cairo-pdf.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/RasterOps.h"

// Passed to posix_spawnp in RunProgram, so lp runs with this process's environment.
extern char** environ;

namespace kiv {

// ---- Memory handles ----

namespace {

// One memory block behind a handle. The handle is the block's own address. Locks counts GlobalLock
// calls not yet matched by GlobalUnlock.
struct GlobalBlock {
    std::vector<std::byte> Data;
    int Locks = 0;
};

struct GlobalBlocks {
    std::mutex Lock;
    // Every handle that GlobalAlloc gave out and GlobalFree has not yet freed. Find checks a
    // handle against this set before using it as a block, so a freed or foreign handle yields
    // nullptr instead of being read.
    std::set<GlobalBlock*> Live;
};

// The function-local static is built on first use, so any caller (including the printer's
// constructor) can fix its construction order.
GlobalBlocks& Blocks() {
    static GlobalBlocks blocks;
    return blocks;
}

// The block behind a handle, nullptr for one that is not live.  Caller holds the lock.
GlobalBlock* Find(HGLOBAL handle) {
    auto* block = static_cast<GlobalBlock*>(handle);
    return Blocks().Live.count(block) ? block : nullptr;
}

}  // namespace

// The flags are ignored and the bytes are zero-filled. A failed allocation answers nullptr rather
// than throwing. The block is registered under the lock before ownership leaves the unique_ptr.
HGLOBAL GlobalAlloc(unsigned, std::size_t bytes) {
    auto block = std::make_unique<GlobalBlock>();
    try {
        block->Data.assign(bytes, std::byte{0});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(Blocks().Lock);
    Blocks().Live.insert(block.get());
    return block.release();
}

// Each successful call adds one lock. A handle that is not live answers nullptr.
void* GlobalLock(HGLOBAL handle) {
    std::lock_guard<std::mutex> lock(Blocks().Lock);
    GlobalBlock* block = Find(handle);
    if (!block) return nullptr;
    ++block->Locks;
    // A block of no bytes still locks to a valid address.
    return block->Data.empty() ? static_cast<void*>(block) : block->Data.data();
}

// Answers true only while locks remain: after two GlobalLock calls, the first unlock gives true
// and the second gives false. An unlocked or unknown handle gives false without changing the
// count.
bool GlobalUnlock(HGLOBAL handle) {
    std::lock_guard<std::mutex> lock(Blocks().Lock);
    GlobalBlock* block = Find(handle);
    if (!block || block->Locks == 0) return false;
    return --block->Locks > 0;
}

// Answers nullptr once the block is freed, and the same handle when it was not live, so a second
// free of one handle does nothing.
HGLOBAL GlobalFree(HGLOBAL handle) {
    std::lock_guard<std::mutex> lock(Blocks().Lock);
    GlobalBlock* block = Find(handle);
    if (!block) return handle;
    Blocks().Live.erase(block);
    delete block;
    return nullptr;
}

// An unknown handle has size 0.
std::size_t GlobalSize(HGLOBAL handle) {
    std::lock_guard<std::mutex> lock(Blocks().Lock);
    GlobalBlock* block = Find(handle);
    return block ? block->Data.size() : 0;
}

// ---- Paper ----

namespace {

struct PaperEntry {
    short Code;
    int Width;  // 0.1 mm, portrait
    int Length;
    const char16_t* Name;
};

// Sizes are in 0.1 mm, portrait. DeviceCapabilities reports these entries in this order, with the
// user size appended as one more slot.
constexpr PaperEntry kPapers[] = {
    {DMPAPER_LETTER, 2159, 2794, u"Letter"}, {DMPAPER_LEGAL, 2159, 3556, u"Legal"},
    {DMPAPER_A3, 2970, 4200, u"A3"},         {DMPAPER_A4, 2100, 2970, u"A4"},
    {DMPAPER_A5, 1480, 2100, u"A5"},         {DMPAPER_B5, 1820, 2570, u"B5 (JIS)"},
};
// The name of the printer's own size, listed last.
constexpr const char16_t* kUserPaperName = u"User Defined";

// A device mode read from a handle: the stored bytes over the defaults, so a
// short block gives defaults for what it lacks.
bool ReadDevMode(HGLOBAL handle, DEVMODE& mode) {
    // Reset first, so a block shorter than DEVMODE leaves the remaining fields at their defaults.
    mode = DEVMODE{};
    const std::size_t size = GlobalSize(handle);
    void* p = GlobalLock(handle);
    if (!p) return false;
    // Copies at most the block's size, so neither a short nor a long block is read past its end.
    std::memcpy(&mode, p, std::min(size, sizeof(DEVMODE)));
    GlobalUnlock(handle);
    return true;
}

void WriteDevMode(HGLOBAL handle, const DEVMODE& mode) {
    const std::size_t size = GlobalSize(handle);
    void* p = GlobalLock(handle);
    if (!p) return;
    // Writes only as many bytes as the block holds; a shorter block keeps only the leading fields.
    std::memcpy(p, &mode, std::min(size, sizeof(DEVMODE)));
    GlobalUnlock(handle);
}

// The paper of a device mode in 0.1 mm, portrait.
TSize PaperOf(const DEVMODE& m) {
    // A4 is the fallback when the code is unknown and the mode carries no usable width and length.
    TSize size{2100, 2970};
    const bool known = PaperSizeOf(m.dmPaperSize, size);
    // The mode's own width and length stand in only when the code is not in kPapers and both are
    // positive.
    if (!known && m.dmPaperWidth > 0 && m.dmPaperLength > 0) size = TSize{m.dmPaperWidth, m.dmPaperLength};
    // Explicit width and length stand over the code's size.
    if ((m.dmFields & DM_PAPERWIDTH) && m.dmPaperWidth > 0) size.cx = m.dmPaperWidth;
    // Each axis is overridden on its own: an A4 code with DM_PAPERWIDTH set and width 2000 gives
    // (2000, 2970).
    if ((m.dmFields & DM_PAPERLENGTH) && m.dmPaperLength > 0) size.cy = m.dmPaperLength;
    return size;
}

TPageFacts FactsOf(const TPrinterInfo& info, const DEVMODE& m) {
    TPageFacts f;
    TSize paper = PaperOf(m);
    // Landscape swaps the axes, so everything below is measured across the page as it is printed.
    if (m.dmOrientation == DMORIENT_LANDSCAPE) std::swap(paper.cx, paper.cy);
    f.Dpi = info.Dpi;
    f.PaperWidth = paper.cx;
    f.PaperLength = paper.cy;
    // Tenths of a millimetre to device pixels, rounded to nearest: A4 at 600 dpi gives
    // 2100*600/254 = 4960.6, so 4961 wide, and 2970*600/254 = 7015.7, so 7016 high.
    f.PhysicalWidth = static_cast<int>(std::lround(paper.cx * static_cast<double>(info.Dpi) / 254.0));
    f.PhysicalHeight = static_cast<int>(std::lround(paper.cy * static_cast<double>(info.Dpi) / 254.0));
    // Offsets are kept between 0 and half the page, so a negative or oversized offset cannot leave
    // a negative printable width.
    f.OffsetX = std::clamp(info.OffsetX, 0, f.PhysicalWidth / 2);
    f.OffsetY = std::clamp(info.OffsetY, 0, f.PhysicalHeight / 2);
    return f;
}

}  // namespace

bool PaperSizeOf(int paperCode, TSize& size) {
    for (const PaperEntry& p : kPapers)
        if (p.Code == paperCode) {
            size = TSize{p.Width, p.Length};
            return true;
        }
    return false;
}

int DeviceCapabilities(const WideString& device, const WideString&, int capability, void* output,
                       const DEVMODE* devMode) {
    TPrinter* printer = Printer();
    const auto names = printer->GetPrinters();
    // An unlisted device answers -1 for every capability.
    if (std::find(names.begin(), names.end(), device) == names.end()) return -1;
    // The table's 6 papers plus the user-defined slot, so 7. With a null output each capability
    // answers only this count, and the caller can size its buffer from it.
    constexpr int count = static_cast<int>(std::size(kPapers)) + 1;
    if (capability == DC_PAPERS) {
        if (output) {
            auto* codes = static_cast<std::uint16_t*>(output);
            for (int i = 0; i < count - 1; ++i) codes[i] = static_cast<std::uint16_t>(kPapers[i].Code);
            codes[count - 1] = DMPAPER_USER;
        }
        return count;
    }
    if (capability == DC_PAPERNAMES) {
        if (output) {
            auto* names = static_cast<char16_t*>(output);
            // Names sit in fixed slots of PaperNameLength characters. Clearing first keeps every
            // slot terminated, since put copies at most PaperNameLength - 1 characters.
            std::fill(names, names + count * PaperNameLength, u'\0');
            const auto put = [&](int Index, std::u16string_view Name) {
                const std::size_t n = std::min<std::size_t>(Name.size(), PaperNameLength - 1);
                std::copy_n(Name.data(), n, names + Index * PaperNameLength);
            };
            for (int i = 0; i < count - 1; ++i) put(i, kPapers[i].Name);
            put(count - 1, kUserPaperName);
        }
        return count;
    }
    if (capability == DC_PAPERSIZE) {
        if (output) {
            auto* sizes = static_cast<TPoint*>(output);
            for (int i = 0; i < count - 1; ++i) sizes[i] = TPoint{kPapers[i].Width, kPapers[i].Length};
            // With no mode passed, the last slot takes the current printer's device mode rather
            // than the named device's.
            DEVMODE own{};
            if (!devMode) {
                WideString d, drv, port;
                HGLOBAL handle = nullptr;
                printer->GetPrinter(d, drv, port, handle);
                ReadDevMode(handle, own);
                devMode = &own;
            }
            sizes[count - 1] = TPoint{devMode->dmPaperWidth, devMode->dmPaperLength};
        }
        return count;
    }
    return -1;
}

HDC ResetDC(HDC dc, const DEVMODE* devMode) {
    // Only a printer canvas can be reset; any other device context answers nullptr and nothing
    // changes.
    auto* canvas = dynamic_cast<TPrinterCanvas*>(dc);
    if (!canvas) return nullptr;
    if (devMode) canvas->Printer().ApplyDeviceMode(*devMode);
    return dc;
}

// ---- The page canvas ----

bool TPrinterCanvas::DeviceCaps(int index, int& value) const {
    // Facts are read from the device mode on every call, so a ResetDC change shows up in the next
    // query.
    const TPageFacts f = FPrinter.CurrentFacts();
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            value = f.Dpi;
            return true;
        case PHYSICALWIDTH:
            value = f.PhysicalWidth;
            return true;
        case PHYSICALHEIGHT:
            value = f.PhysicalHeight;
            return true;
        case PHYSICALOFFSETX:
            value = f.OffsetX;
            return true;
        case PHYSICALOFFSETY:
            value = f.OffsetY;
            return true;
        case HORZRES:
            value = f.HorzRes();
            return true;
        case VERTRES:
            value = f.VertRes();
            return true;
        case HORZSIZE:
            // Printable size in millimetres, rounded: a HorzRes of 4961 at 600 dpi gives
            // 4961*25.4/600 = 210.0, so 210.
            value = static_cast<int>(std::lround(f.HorzRes() * 25.4 / f.Dpi));
            return true;
        case VERTSIZE:
            value = static_cast<int>(std::lround(f.VertRes() * 25.4 / f.Dpi));
            return true;
        default:
            return false;
    }
}

// ---- The system's printer list ----

namespace {

// Always the first entry of the printer list, whether or not lpstat runs.
const char16_t kDefaultPrinter[] = u"Kivlib PDF";

// The default printer, then each destination `lpstat -e` lists.
std::vector<TPrinterInfo> SystemPrinters() {
    // A fixed 600 dpi and zero offsets apply to every printer, the PDF one and each CUPS
    // destination alike.
    std::vector<TPrinterInfo> list{TPrinterInfo{kDefaultPrinter, TPrinterKind::pkPdf, 600, 0, 0}};
    // When lpstat cannot be started, or lists nothing, the list holds just the default printer.
    FILE* pipe = popen("lpstat -e 2>/dev/null", "r");
    if (!pipe) return list;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string name(line);
        // Trailing newline, carriage return and spaces are stripped, and blank lines are skipped,
        // so each destination name is exact.
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' '))
            name.pop_back();
        if (name.empty()) continue;
        list.push_back(TPrinterInfo{Utf8ToUtf16(name), TPrinterKind::pkCups, 600, 0, 0});
    }
    pclose(pipe);
    return list;
}

// Runs a program with arguments (no shell) and answers its exit status, -1
// when it could not be started.
int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0]. No shell is involved, so titles and printer names
    // pass as single arguments.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // A wait interrupted by a signal is retried; any other wait failure answers -1.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child that did not exit normally (killed by a signal, say) answers -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The cairo write callback. The PDF accumulates in memory and is written to disk only when the
// document finishes.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The PDF creation date from the platform clock: real time in programs; a
// fixed day plus the manual clock under test, so files come out the same.
std::string CreationDate() {
    // Under the manual clock the ticks count as days past the fixed day: 90,000,000 ms is 1.0417
    // days, giving 2000-01-02T01:00:00.
    TDateTime when = Clock::IsManual()
                         ? EncodeDate(2000, 1, 1) + static_cast<double>(GetTickCount64()) / 86400000.0
                         : Now();
    Word y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(when, y, mo, d);
    DecodeTime(when, h, mi, s, ms);
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", unsigned{y}, unsigned{mo}, unsigned{d},
                  unsigned{h}, unsigned{mi}, unsigned{s});
    return text;
}

// A title as a file name: characters a file name cannot hold become "_".
WideString SafeFileName(const WideString& title) {
    // Control characters and the characters not allowed in file names become "_", then trailing
    // spaces and dots and leading spaces are cut: " a/b. " gives "a_b". A title that comes out
    // empty gives "Document".
    WideString name;
    for (char16_t c : title) {
        const bool bad = c < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' ||
                         c == u'"' || c == u'<' || c == u'>' || c == u'|';
        name.push_back(bad ? u'_' : c);
    }
    while (!name.empty() && (name.back() == u' ' || name.back() == u'.')) name.pop_back();
    while (!name.empty() && name.front() == u' ') name.erase(name.begin());
    return name.empty() ? WideString(u"Document") : name;
}

}  // namespace

HGLOBAL NewDefaultDevMode(const WideString& device) {
    // The GHND flag is ignored by GlobalAlloc; the block is zero-filled in any case.
    HGLOBAL handle = GlobalAlloc(GHND, sizeof(DEVMODE));
    if (!handle) throw EOutOfResources("Not enough memory for a device mode");
    DEVMODE mode;
    // The name is truncated to leave room for the terminator in dmDeviceName.
    const size_t n = std::min(device.size(), std::size(mode.dmDeviceName) - 1);
    std::copy_n(device.begin(), n, mode.dmDeviceName);
    // DM_PAPERWIDTH and DM_PAPERLENGTH are left out of the fields, so PaperOf goes by the paper
    // code and the stored width and length do not override it.
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE;
    mode.dmPaperWidth = 2100;
    mode.dmPaperLength = 2970;
    WriteDevMode(handle, mode);
    return handle;
}

// ---- TPrinter: the list ----

TPrinter::TPrinter() : FCanvas(std::make_unique<TPrinterCanvas>(*this)) {
    // The handle registry must outlive the process's printer, which frees
    // its device modes when it goes.
    Blocks();
    // Fills the list from the system and selects its first entry.
    ResetPrinterList();
}

TPrinter::~TPrinter() {
    // The document and pages go first, then the canvas, and last the list, which frees each
    // device-mode handle through the registry.
    DropDocument();
    ClearPages();
    FCanvas.reset();
    FreeList();
}

void TPrinter::FreeList() {
    for (TEntry& e : FList)
        if (e.DevMode) GlobalFree(e.DevMode);
    FList.clear();
    FIndex = -1;
}

void TPrinter::SetPrinterList(std::vector<TPrinterInfo> list) {
    // Replacing the list frees every stored device mode, so it is refused while a document is
    // open.
    if (FPrinting) throw EPrinter("Printing in progress");
    FreeList();
    for (TPrinterInfo& info : list) FList.push_back(TEntry{std::move(info), nullptr});
    FIndex = FList.empty() ? -1 : 0;
    // The canvas font is measured at the selected printer's dpi, so text sizes match the device.
    if (Current()) FCanvas->GetFont()->SetPixelsPerInch(Current()->Info.Dpi);
}

void TPrinter::ResetPrinterList() { SetPrinterList(SystemPrinters()); }

std::vector<WideString> TPrinter::GetPrinters() const {
    std::vector<WideString> names;
    for (const TEntry& e : FList) names.push_back(e.Info.Name);
    return names;
}

void TPrinter::SetPrinterIndex(int value) {
    if (FPrinting) throw EPrinter("Printing in progress");
    // -1 selects the first printer, or stays -1 when the list is empty.
    if (value == -1) value = FList.empty() ? -1 : 0;
    if (value < -1 || value >= static_cast<int>(FList.size())) throw EPrinter("Printer index out of range");
    FIndex = value;
    if (Current()) FCanvas->GetFont()->SetPixelsPerInch(Current()->Info.Dpi);
}

TPrinter::TEntry* TPrinter::Current() {
    return FIndex >= 0 && FIndex < static_cast<int>(FList.size()) ? &FList[static_cast<size_t>(FIndex)]
                                                                  : nullptr;
}

const TPrinter::TEntry* TPrinter::Current() const { return const_cast<TPrinter*>(this)->Current(); }

// ---- TPrinter: the current printer's device mode ----

void TPrinter::GetPrinter(WideString& device, WideString& driver, WideString& port, HGLOBAL& devMode) {
    TEntry* e = Current();
    if (!e) throw EPrinter("There is no default printer currently selected");
    // The device mode is created on first request, and only for printers that carry one; others
    // report a null handle.
    if (!e->DevMode && e->Info.HasDevMode) e->DevMode = NewDefaultDevMode(e->Info.Name);
    device = e->Info.Name;
    driver = e->Info.Kind == TPrinterKind::pkCups ? u"CUPS" : u"Kivlib";
    port = e->Info.Kind == TPrinterKind::pkPdf ? u"FILE:" : e->Info.Name;
    devMode = e->DevMode;
}

void TPrinter::SetPrinter(const WideString& device, const WideString&, const WideString&, HGLOBAL devMode) {
    if (FPrinting) throw EPrinter("Printing in progress");
    int index = -1;
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].Info.Name == device) index = static_cast<int>(i);
    if (index < 0) throw EPrinter("Printer selected is not valid");
    FIndex = index;
    TEntry& e = FList[static_cast<size_t>(index)];
    // Passing the handle the printer already holds only selects the printer; freeing it here would
    // destroy the caller's mode.
    if (devMode == e.DevMode && devMode) return;
    if (e.DevMode) GlobalFree(e.DevMode);
    // The printer takes ownership of the given handle and frees it on a later SetPrinter or when
    // the list is freed. A null handle gets a fresh default mode.
    e.DevMode = devMode ? devMode : (e.Info.HasDevMode ? NewDefaultDevMode(e.Info.Name) : nullptr);
    FCanvas->GetFont()->SetPixelsPerInch(e.Info.Dpi);
}

DEVMODE TPrinter::CurrentMode() const {
    DEVMODE mode;
    const TEntry* e = Current();
    if (e && e->DevMode) ReadDevMode(e->DevMode, mode);
    return mode;
}

TPageFacts TPrinter::CurrentFacts() const {
    const TEntry* e = Current();
    // With no printer selected, the facts are default-built.
    if (!e) return TPageFacts{};
    return FactsOf(e->Info, CurrentMode());
}

void TPrinter::ApplyDeviceMode(const DEVMODE& mode) {
    TEntry* e = Current();
    if (!e) return;
    if (!e->DevMode) e->DevMode = NewDefaultDevMode(e->Info.Name);
    // The caller's block may be the printer's own, changed in place.
    DEVMODE m = mode;
    TSize size;
    // The size is filled in from the code only when neither explicit size flag is set; with either
    // flag set the caller's width and length stay as given.
    if (!(m.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) && PaperSizeOf(m.dmPaperSize, size)) {
        m.dmPaperWidth = static_cast<short>(size.cx);
        m.dmPaperLength = static_cast<short>(size.cy);
    }
    WriteDevMode(e->DevMode, m);
}

// ---- TPrinter: documents ----

WideString TPrinter::TargetFileName() const {
    // A name set for the next document is used once; BeginDoc clears it.
    if (!FNextFileName.empty()) return ExpandFileName(FNextFileName);
    const WideString base = ExpandFileName(SafeFileName(FTitle));
    WideString name = base + u".pdf";
    // An existing file is not overwritten: "Report.pdf" is followed by "Report (2).pdf", "Report
    // (3).pdf" and so on.
    for (int n = 2; FileExists(name); ++n) name = base + u" (" + IntToStr(n) + u").pdf";
    return name;
}

void TPrinter::BeginDoc() {
    if (FPrinting) throw EPrinter("Printing in progress");
    const TEntry* e = Current();
    if (!e) throw EPrinter("There is no default printer currently selected");
    // Pages kept from an earlier image job are freed only here, when the next document begins.
    ClearPages();
    FAborted = false;
    if (e->Info.Kind != TPrinterKind::pkImages) {
        if (e->Info.Kind == TPrinterKind::pkPdf) FFileName = TargetFileName();
        const TPageFacts f = CurrentFacts();
        FDocumentBytes.clear();
        // The PDF page size is in points: A4 is 2100*72/254 = 595.3 by 841.9.
        FDocument = cairo_pdf_surface_create_for_stream(
            AppendBytes, &FDocumentBytes, f.PaperWidth * 72.0 / 254.0, f.PaperLength * 72.0 / 254.0);
        if (cairo_surface_status(FDocument) != CAIRO_STATUS_SUCCESS) {
            DropDocument();
            throw EPrinter("Cannot start the document");
        }
        cairo_pdf_surface_set_metadata(FDocument, CAIRO_PDF_METADATA_TITLE, Utf16ToUtf8(FTitle).c_str());
        cairo_pdf_surface_set_metadata(FDocument, CAIRO_PDF_METADATA_CREATOR, "Kivlib");
        cairo_pdf_surface_set_metadata(FDocument, CAIRO_PDF_METADATA_CREATE_DATE, CreationDate().c_str());
        // Scales device pixels to points, 72/600 = 0.12 at 600 dpi, so the canvas draws in printer
        // pixels.
        cairo_surface_set_device_scale(FDocument, 72.0 / f.Dpi, 72.0 / f.Dpi);
        FImages = std::make_unique<TImageShare>();
        FCanvas->SetImageShare(FImages.get());
    }
    FNextFileName.clear();
    FPrinting = true;
    FPageNumber = 1;
    FCanvas->GetFont()->SetPixelsPerInch(e->Info.Dpi);
    // The first page is opened here; NewPage opens each later one.
    StartPage();
}

// Points the canvas at a new page with the current paper and orientation.
void TPrinter::StartPage() {
    const TEntry* e = Current();
    FPageFacts = CurrentFacts();
    const TPageFacts& f = FPageFacts;
    if (e->Info.Kind == TPrinterKind::pkImages) {
        // Image printers get one white RGB24 surface per page in printer pixels, kept in FPages.
        // Sizes are clamped at 0 so an empty page cannot pass a negative size.
        cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(f.HorzRes(), 0),
                                                           std::max(f.VertRes(), 0));
        FPages.push_back(page);
        FCanvas->SetTarget(page);
        cairo_t* cr = cairo_create(page);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        return;
    }
    // Set per page, so a paper or orientation change between pages takes effect on the next page.
    cairo_pdf_surface_set_size(FDocument, f.PaperWidth * 72.0 / 254.0, f.PaperLength * 72.0 / 254.0);
    // Each page starts painted white, as paper is.  This also keeps a dense
    // page cheap: when the page is shown, cairo goes over its drawing once
    // and gathers the area of every operation into one region; the small,
    // separate areas of many cells make that region a long list of
    // rectangles, and adding each operation to it costs as many steps as it
    // already holds (a page of 1,800 cells cost ten times what 300 did, per
    // cell).  Once the whole page is in the region, every later area lies
    // inside its one rectangle and is added at once.
    cairo_t* cr = cairo_create(FDocument);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    FCanvas->SetVectorTarget(FDocument, f.HorzRes(), f.VertRes());
}

void TPrinter::NewPage() {
    if (!FPrinting) throw EPrinter("Printing not in progress");
    // The canvas lets go of the page before it is shown; otherwise drawing could land on the
    // finished page.
    FCanvas->SetTarget(nullptr);
    if (FDocument) cairo_surface_show_page(FDocument);
    ++FPageNumber;
    StartPage();
}

void TPrinter::EndDoc() {
    if (!FPrinting) throw EPrinter("Printing not in progress");
    FCanvas->SetTarget(nullptr);
    // Printing is marked over before finishing, so a failed write still leaves the printer free
    // for the next document.
    FPrinting = false;
    try {
        FinishDocument();
    } catch (...) {
        DropDocument();
        throw;
    }
    DropDocument();
}

void TPrinter::FinishDocument() {
    const TEntry* e = Current();
    // Image printers have no PDF surface, so there is nothing to write.
    if (!FDocument || !e) return;
    cairo_surface_finish(FDocument);
    // The finish status is checked before any file is written, so a failed PDF never replaces an
    // existing file.
    if (cairo_surface_status(FDocument) != CAIRO_STATUS_SUCCESS)
        throw EPrinter((std::string("Cannot write the document: ") +
                        cairo_status_to_string(cairo_surface_status(FDocument)))
                           .c_str());
    if (e->Info.Kind == TPrinterKind::pkPdf) {
        WriteFileAtomically(FFileName, FDocumentBytes.data(), FDocumentBytes.size());
        return;
    }
    // A CUPS destination: the PDF goes to lp from a temporary file.
    TGUID guid{};
    CreateGUID(guid);
    // A GUID in the name keeps concurrent jobs from sharing a temporary file.
    const WideString temp = GetTempDir() + u"kivprint-" + GUIDToString(guid) + u".pdf";
    WriteFileAtomically(temp, FDocumentBytes.data(), FDocumentBytes.size());
    FFileName = temp;
    const int status =
        RunProgram({"lp", "-d", Utf16ToUtf8(e->Info.Name), "-t", Utf16ToUtf8(FTitle), Utf16ToUtf8(temp)});
    // The temporary file is deleted whether or not lp succeeded, before any failure is reported.
    DeleteFile(temp);
    if (status != 0) throw EPrinter(u"The print job could not be sent to " + e->Info.Name);
}

void TPrinter::DropDocument() {
    if (FDocument) cairo_surface_destroy(FDocument);
    FDocument = nullptr;
    if (FCanvas) FCanvas->SetImageShare(nullptr);
    FImages.reset();
    FDocumentBytes.clear();
    // shrink_to_fit gives back the memory of a large PDF, not just its length.
    FDocumentBytes.shrink_to_fit();
}

void TPrinter::Abort() {
    if (!FPrinting) throw EPrinter("Printing not in progress");
    FCanvas->SetTarget(nullptr);
    FPrinting = false;
    // Nothing is written or sent. Image pages already drawn stay in FPages until the next BeginDoc
    // or destruction.
    FAborted = true;
    DropDocument();
}

void TPrinter::ClearPages() {
    for (cairo_surface_t* page : FPages) cairo_surface_destroy(page);
    FPages.clear();
}

TPrinter* Printer() {
    // Built on the first call and shared by every caller. Its constructor calls Blocks() first, so
    // the handle registry is built before it and destroyed after it.
    static TPrinter printer;
    return &printer;
}

}  // namespace kiv
