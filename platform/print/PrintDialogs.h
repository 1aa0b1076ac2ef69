// The printing common dialogs as the dialog service runs them (see
// platform/windows/Dialogs.h): page setup (PageSetupDlg with its record and
// the device names block it hands back) and the printer driver's own
// properties dialog (DocumentProperties).  Without a handler installed both
// answer "cancelled"; tests script them, and a program with a display
// installs forms that a person fills in.
#pragma once

#include "platform/print/Printers.h"
#include "platform/windows/Dialogs.h"

namespace kiv {

// ---- Device names ----
// A block naming a printer: driver, device and port texts after a small
// header of offsets (in characters from the block's start).
struct DEVNAMES {
    std::uint16_t wDriverOffset = 0;
    std::uint16_t wDeviceOffset = 0;
    std::uint16_t wOutputOffset = 0;
    std::uint16_t wDefault = 0;
};
// A new block with the three names; nullptr when it cannot be had.
HGLOBAL NewDevNames(const WideString& Device, const WideString& Driver, const WideString& Port);
// Reads the three names; false for an unknown handle or a damaged block
// (offsets outside it, a name without its terminator).
bool ReadDevNames(HGLOBAL DevNames, WideString& Device, WideString& Driver, WideString& Port);

// ---- Page setup ----
constexpr DWORD PSD_MARGINS = 0x00000002;
constexpr DWORD PSD_INTHOUSANDTHSOFINCHES = 0x00000004;
constexpr DWORD PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008;

struct PAGESETUPDLG {
    DWORD lStructSize = 84;
    HWND hwndOwner = nullptr;
    // In: the printer's device mode (the dialog works on a copy); out: a new
    // block with the chosen settings, the caller's to free, as is hDevNames.
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
    DWORD Flags = 0;
    TPoint ptPaperSize{};
    TRect rtMinMargin{};
    TRect rtMargin{};  // left, top, right, bottom in the unit of Flags
};
// Runs the page-setup dialog; true for OK.
bool PageSetupDlg(PAGESETUPDLG& Dialog);

// ---- Printer properties ----
constexpr DWORD DM_OUT_BUFFER = 2;
constexpr DWORD DM_IN_PROMPT = 4;
constexpr DWORD DM_IN_BUFFER = 8;

// What the printer-properties dialog is given and fills in.
struct TDocumentPropertiesRequest {
    WideString Device;
    DEVMODE* Output = nullptr;       // the settings chosen (DM_OUT_BUFFER)
    const DEVMODE* Input = nullptr;  // the settings to start from (DM_IN_BUFFER)
    DWORD Mode = 0;
};
// Runs the driver's properties dialog for Device: 1 for OK (Output filled),
// 0 when cancelled, -1 for an unknown device or no output to fill.
int DocumentProperties(HWND Owner, const WideString& Device, DEVMODE* Output, const DEVMODE* Input,
                       DWORD Mode);

}  // namespace kiv
