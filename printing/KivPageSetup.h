// The preview's page setup through the platform's page-setup dialog: the
// current printer's device mode and the report's margins go in (in 0.01
// mm); on OK the printer chosen becomes current with the settings chosen,
// and the paper, orientation, source and margins come back.
#pragma once

#include "platform/core/Types.h"
#include "platform/windows/WinTypes.h"

namespace kiv {

class TPageMargins;

struct TPageSetupResult {
    TRect Margins{};  // left, top, right, bottom in 0.01 mm
    bool Landscape = false;
    int PaperSize = 0;
    int PaperWidth = 0;   // mm
    int PaperLength = 0;  // mm
    Word PaperSource = 0;
};

// False when cancelled (nothing changes) or when the dialog handed back no
// usable device mode.
bool RunPageSetup(HWND Owner, const TPageMargins& Margins, TPageSetupResult& Result);

}  // namespace kiv
