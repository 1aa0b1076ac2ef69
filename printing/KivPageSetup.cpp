// RunPageSetup (see KivPageSetup.h).
#include "printing/KivPageSetup.h"

#include <cstring>

#include "platform/print/PrintDialogs.h"
#include "platform/print/Printers.h"
#include "printing/ReportObj.h"

namespace kiv {

bool RunPageSetup(HWND Owner, const TPageMargins& Margins, TPageSetupResult& Result) {
    TPrinter* printer = Printer();
    WideString device, driver, port;
    HGLOBAL devMode = nullptr;
    printer->GetPrinter(device, driver, port, devMode);
    PAGESETUPDLG dialog;
    dialog.hwndOwner = Owner;
    dialog.hDevMode = devMode;
    dialog.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
    dialog.rtMargin = TRect{Margins.GetLeft() * 100, Margins.GetTop() * 100, Margins.GetRight() * 100,
                            Margins.GetBottom() * 100};
    if (!PageSetupDlg(dialog)) return false;
    // The blocks the dialog handed back are ours: the names are freed here,
    // the device mode goes to the printer (or is freed when unusable).
    WideString newDevice = device, newDriver = driver, newPort = port;
    if (dialog.hDevNames && dialog.hDevNames != devMode) {
        ReadDevNames(dialog.hDevNames, newDevice, newDriver, newPort);
        GlobalFree(dialog.hDevNames);
    }
    DEVMODE mode;
    const bool usable = dialog.hDevMode && GlobalSize(dialog.hDevMode) >= sizeof(DEVMODE);
    if (usable) {
        std::memcpy(static_cast<void*>(&mode), GlobalLock(dialog.hDevMode), sizeof mode);
        GlobalUnlock(dialog.hDevMode);
    }
    if (!usable) {
        if (dialog.hDevMode && dialog.hDevMode != devMode) GlobalFree(dialog.hDevMode);
        return false;
    }
    printer->SetPrinter(newDevice, newDriver, newPort, dialog.hDevMode);
    Result.Margins = dialog.rtMargin;
    Result.Landscape = mode.dmOrientation != DMORIENT_PORTRAIT;
    Result.PaperSize = mode.dmPaperSize;
    TSize paper{mode.dmPaperWidth, mode.dmPaperLength};
    // A device mode of a listed paper may leave its size to the table.
    if ((paper.cx <= 0 || paper.cy <= 0) && !PaperSizeOf(mode.dmPaperSize, paper)) paper = TSize{0, 0};
    Result.PaperLength = paper.cy / 10;
    Result.PaperWidth = paper.cx / 10;
    Result.PaperSource = static_cast<Word>(mode.dmDefaultSource);
    return true;
}

}  // namespace kiv
