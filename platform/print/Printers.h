// Printers: the printer list, device modes behind memory handles, the paper
// table, and documents.
//
// Map of this file:
// - memory handles (GlobalAlloc and friends): the blocks device modes live in;
// - DEVMODE, its field bits and the paper codes; the paper table in 0.1 mm;
// - DeviceCapabilities (DC_PAPERS, DC_PAPERNAMES, DC_PAPERSIZE) and ResetDC;
// - TPrinterCanvas, the canvas of a page: in device pixels of the printer,
//   answering the printer's facts through GetDeviceCaps;
// - TPrinter and Printer(): the list, the current printer and its device
//   mode, and BeginDoc / NewPage / EndDoc / Abort.
//
// The default printer "Kivlib PDF" writes PDF files (vector pages, embedded
// fonts, 600 dpi, A4 portrait).  Destinations that `lpstat -e` lists join the
// list when the CUPS client is present; their documents go to `lp` as a
// temporary PDF.  Tests can replace the list, for instance by a printer that
// keeps its pages as images in memory.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"
#include "platform/graphics/Canvas.h"

namespace kiv {

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

// ---- Memory handles ----
// A handle names a block of memory that moves only through these calls; a
// device mode is handed around as one.  Unknown handles are refused (0,
// false), never dereferenced.
using HGLOBAL = void*;
constexpr unsigned GMEM_FIXED = 0x0000;
constexpr unsigned GMEM_MOVEABLE = 0x0002;
constexpr unsigned GMEM_ZEROINIT = 0x0040;
constexpr unsigned GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of `bytes` bytes (zero-filled); nullptr when it cannot be had.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
// The block's memory, counting one more lock; nullptr for an unknown handle.
void* GlobalLock(HGLOBAL handle);
// One lock less; false when the block is no longer locked (or unknown).
bool GlobalUnlock(HGLOBAL handle);
// Frees the block: nullptr on success, the handle when it is unknown.
HGLOBAL GlobalFree(HGLOBAL handle);
// The block's size in bytes, 0 for an unknown handle.
std::size_t GlobalSize(HGLOBAL handle);

// ---- Device modes and paper ----

constexpr std::uint32_t DM_ORIENTATION = 0x00000001;
constexpr std::uint32_t DM_PAPERSIZE = 0x00000002;
constexpr std::uint32_t DM_PAPERLENGTH = 0x00000004;
constexpr std::uint32_t DM_PAPERWIDTH = 0x00000008;
constexpr std::uint32_t DM_SCALE = 0x00000010;
constexpr std::uint32_t DM_COPIES = 0x00000100;
constexpr std::uint32_t DM_DEFAULTSOURCE = 0x00000200;
constexpr std::uint32_t DM_PRINTQUALITY = 0x00000400;

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;

constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;
constexpr short DMPAPER_B5 = 13;
constexpr short DMPAPER_USER = 256;

constexpr short DMBIN_UPPER = 1;
constexpr short DMBIN_LOWER = 2;
constexpr short DMBIN_MANUAL = 4;
constexpr short DMBIN_AUTO = 7;

// The device mode: the printer's settings that a program may change.  Sizes
// are in 0.1 mm.
struct DEVMODE {
    char16_t dmDeviceName[32] = {};
    std::uint16_t dmSpecVersion = 0x0401;
    std::uint16_t dmDriverVersion = 0;
    std::uint16_t dmSize = sizeof(DEVMODE);
    std::uint16_t dmDriverExtra = 0;
    std::uint32_t dmFields = 0;
    short dmOrientation = DMORIENT_PORTRAIT;
    short dmPaperSize = DMPAPER_A4;
    short dmPaperLength = 0;
    short dmPaperWidth = 0;
    short dmScale = 100;
    short dmCopies = 1;
    short dmDefaultSource = DMBIN_AUTO;
    short dmPrintQuality = 0;
};

// The paper table: a code's width and length in 0.1 mm (portrait); false for
// a code it does not hold (DMPAPER_USER among them: its size is the device
// mode's own).
bool PaperSizeOf(int paperCode, TSize& size);

constexpr int DC_PAPERS = 2;
constexpr int DC_PAPERSIZE = 3;
constexpr int DC_PAPERNAMES = 16;
// Characters per name of DC_PAPERNAMES, its terminator included.
constexpr int PaperNameLength = 64;

// DC_PAPERS: the paper codes (16-bit each) into output; DC_PAPERNAMES: their
// names, PaperNameLength characters each, ended by NUL; DC_PAPERSIZE: their
// sizes as TPoint (width, length in 0.1 mm) into output, DMPAPER_USER with the
// size of devMode (or of the printer's own device mode when devMode is null).
// output may be null to ask for the count.  Answers the count, -1 for an
// unknown device or capability.
int DeviceCapabilities(const WideString& device, const WideString& port, int capability, void* output,
                       const DEVMODE* devMode);

// Gives the printer behind dc the paper and orientation of devMode: the page
// after the current one has them, and dc's facts change at once.  Answers dc,
// or nullptr when dc is not a printer's canvas.
HDC ResetDC(HDC dc, const DEVMODE* devMode);

// ---- The page canvas ----

class TPrinter;

class TPrinterCanvas : public TCanvas {
public:
    explicit TPrinterCanvas(TPrinter& printer) : FPrinter(printer) {}
    bool DeviceCaps(int index, int& value) const override;
    TPrinter& Printer() const { return FPrinter; }

private:
    TPrinter& FPrinter;
};

// ---- Printers ----

enum class TPrinterKind {
    pkPdf,     // writes PDF files
    pkCups,    // a CUPS destination: a temporary PDF to lp
    pkImages,  // keeps its pages as images in memory (for tests)
};

// What a printer is, as the list holds it.
struct TPrinterInfo {
    WideString Name;
    TPrinterKind Kind = TPrinterKind::pkPdf;
    int Dpi = 600;
    int OffsetX = 0;  // physical offsets of the printable area, device pixels
    int OffsetY = 0;
    bool HasDevMode = true;  // false: a driver without a device mode
};

// The device facts of a paper, orientation and resolution.
struct TPageFacts {
    int Dpi = 600;
    int PhysicalWidth = 0;  // device pixels
    int PhysicalHeight = 0;
    int OffsetX = 0;
    int OffsetY = 0;
    int PaperWidth = 0;  // 0.1 mm, after orientation
    int PaperLength = 0;
    int HorzRes() const { return PhysicalWidth - 2 * OffsetX; }
    int VertRes() const { return PhysicalHeight - 2 * OffsetY; }
};

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // ---- The list ----
    // The names of the printers; the default ("Kivlib PDF") first.
    std::vector<WideString> GetPrinters() const;
    int PrinterCount() const { return static_cast<int>(FList.size()); }
    // -1 when the list is empty.  Setting -1 selects the default; an index
    // outside the list raises EPrinter "Printer index out of range".
    int GetPrinterIndex() const { return FIndex; }
    void SetPrinterIndex(int value);
    // Replaces the list (tests: no printers, or a printer of images); the
    // default is selected.  ResetPrinterList goes back to the system's list.
    void SetPrinterList(std::vector<TPrinterInfo> list);
    void ResetPrinterList();

    // ---- The current printer and its device mode ----
    // The device mode handle stays the printer's (nullptr for a driver
    // without one).
    void GetPrinter(WideString& device, WideString& driver, WideString& port, HGLOBAL& devMode);
    // Selects the printer named device.  A device-mode handle becomes the
    // printer's (its old one is freed), the printer's own handle stays as it
    // is, and no handle loads the driver's defaults.
    void SetPrinter(const WideString& device, const WideString& driver, const WideString& port,
                    HGLOBAL devMode);
    // The facts the current device mode gives (paper, orientation, offsets).
    TPageFacts CurrentFacts() const;

    // ---- Documents ----
    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    bool GetPrinting() const { return FPrinting; }
    bool GetAborted() const { return FAborted; }
    int GetPageNumber() const { return FPageNumber; }
    const WideString& GetTitle() const { return FTitle; }
    void SetTitle(const WideString& value) { FTitle = value; }
    TCanvas* GetCanvas() { return FCanvas.get(); }
    HDC GetHandle() { return FCanvas.get(); }
    // The printable area of the current page in device pixels.
    int GetPageWidth() const { return CurrentFacts().HorzRes(); }
    int GetPageHeight() const { return CurrentFacts().VertRes(); }

    // The file of the next document (a PDF printer; used once); without it a
    // document goes to its title made safe as a file name plus ".pdf" in the
    // working directory, numbered " (2)", " (3)" when that file exists.
    void SetFileName(const WideString& value) { FNextFileName = value; }
    // The current or the last document's file.
    const WideString& GetFileName() const { return FFileName; }

    // Pages a printer of images has kept (the last document's), RGB24.
    const std::vector<cairo_surface_t*>& Pages() const { return FPages; }

    // ResetDC on the page canvas lands here: the printer's device mode takes
    // mode's settings, a listed paper code with its size.
    void ApplyDeviceMode(const DEVMODE& mode);

private:
    struct TEntry {
        TPrinterInfo Info;
        HGLOBAL DevMode = nullptr;  // owned
    };
    TEntry* Current();
    const TEntry* Current() const;
    DEVMODE CurrentMode() const;
    void FreeList();
    void ClearPages();
    void StartPage();
    void FinishDocument();
    void DropDocument();
    WideString TargetFileName() const;

    std::vector<TEntry> FList;
    int FIndex = -1;
    std::unique_ptr<TPrinterCanvas> FCanvas;
    WideString FTitle;
    WideString FNextFileName;
    WideString FFileName;
    bool FPrinting = false;
    bool FAborted = false;
    int FPageNumber = 0;
    TPageFacts FPageFacts;                 // of the page being drawn
    cairo_surface_t* FDocument = nullptr;  // the PDF surface of a document
    std::string FDocumentBytes;            // what the PDF surface has written
    std::vector<cairo_surface_t*> FPages;  // owned, a printer of images
    // The pictures of the document being made, each kept once (a PDF stores
    // a picture drawn on many cells or pages once).
    std::unique_ptr<TImageShare> FImages;
};

// The process's printer.
TPrinter* Printer();

// Fills a new device mode with the driver's defaults for a printer.
HGLOBAL NewDefaultDevMode(const WideString& device);

}  // namespace kiv
