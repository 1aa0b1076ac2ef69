// The screen facts and system metrics; a canvas that stands for another
// device (a printer page) answers its own facts first.
#include "platform/graphics/DeviceCaps.h"

#include <algorithm>
#include <map>

namespace kiv {

namespace {

// The default work area is the fixed screen's 1080 rows less 40 for the task bar. So
// SM_CYFULLSCREEN answers 1040 - 19 = 1021 until a display's area is set.
constexpr int kWorkAreaHeight = 1040;
constexpr int kCaptionHeight = 19;

// Shared state for ScreenArea, ScreenWorkArea and GetSystemMetrics. A default-built instance is
// the fixed screen, which SetScreenArea restores by assigning a fresh one.
struct ScreenAreas {
    TRect Bounds{0, 0, ScreenWidth, ScreenHeight};
    TRect WorkArea{0, 0, ScreenWidth, kWorkAreaHeight};
};

// A function-local static, built on first call, so it exists even for callers that run during
// static initialisation.
ScreenAreas& screenAreas() {
    static ScreenAreas areas;
    return areas;
}

// Millimetres of a pixel count at the screen resolution, rounded.
constexpr int PixelsToMm(int pixels) {
    // Adding half the divisor before the integer division rounds to nearest. 1920 px gives (487680
    // + 480) / 960 = 508 mm, and 1080 px gives 274800 / 960 = 286 mm.
    return (pixels * 254 + ScreenPixelsPerInch * 5) / (ScreenPixelsPerInch * 10);
}

}  // namespace

TRect ScreenArea() { return screenAreas().Bounds; }

TRect ScreenWorkArea() { return screenAreas().WorkArea; }

void SetScreenArea(const TRect& Bounds, const TRect& WorkArea) {
    ScreenAreas& areas = screenAreas();
    // Bounds with no width or no height go back to the fixed screen, and the work area passed with
    // them is ignored.
    if (Bounds.Width() <= 0 || Bounds.Height() <= 0) {
        areas = ScreenAreas{};
        return;
    }
    areas.Bounds = Bounds;
    // The work area is intersected with the bounds. If nothing is left, the whole bounds serve:
    // bounds 0,0,1280,800 with a work area of 2000,0,2100,50 gives a 1280 x 800 work area.
    const TRect work = Rect(std::max(WorkArea.Left, Bounds.Left), std::max(WorkArea.Top, Bounds.Top),
                            std::min(WorkArea.Right, Bounds.Right), std::min(WorkArea.Bottom, Bounds.Bottom));
    areas.WorkArea = work.IsEmpty() ? Bounds : work;
}

int GetDeviceCaps(HDC dc, int index) {
    int value = 0;
    // A canvas's own answer is used only when its DeviceCaps returns true. Otherwise, and for a
    // null dc, the fixed values below apply, never the size set by SetScreenArea.
    if (dc && dc->DeviceCaps(index, value)) return value;
    switch (index) {
        case HORZSIZE:
            return PixelsToMm(ScreenWidth);
        case VERTSIZE:
            return PixelsToMm(ScreenHeight);
        case HORZRES:
            return ScreenWidth;
        case VERTRES:
            return ScreenHeight;
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case RASTERCAPS:
            return 0x0001 | 0x0008 | 0x0080 | 0x0200 | 0x0800 | 0x2000;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return ScreenPixelsPerInch;
        default:
            return 0;
    }
}

namespace {

std::map<int, int>& metricOverrides() {
    static std::map<int, int> overrides;
    return overrides;
}

}  // namespace

void SetSystemMetricOverride(int index, int value) { metricOverrides()[index] = value; }
void ClearSystemMetricOverrides() { metricOverrides().clear(); }

int GetSystemMetrics(int index) {
    // Overrides are checked before the switch, so a test can replace any index, listed or not. The
    // empty check skips the lookup when no test has set one.
    if (const auto& overrides = metricOverrides(); !overrides.empty())
        if (auto it = overrides.find(index); it != overrides.end()) return it->second;
    switch (index) {
        case SM_CXSCREEN:
            // Follows SetScreenArea, unlike HORZRES from GetDeviceCaps, which stays at the fixed
            // width.
            return ScreenArea().Width();
        case SM_CYSCREEN:
            return ScreenArea().Height();
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB:
            return 17;
        case SM_CYCAPTION:
            return kCaptionHeight;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CYMENU:
            return 19;
        case SM_CXFULLSCREEN:
            return ScreenWorkArea().Width();
        case SM_CYFULLSCREEN:
            // The work area less one caption height: 1040 - 19 = 1021 on the fixed screen.
            return ScreenWorkArea().Height() - kCaptionHeight;
        case SM_CXMIN:
            return 112;
        case SM_CYMIN:
            return 27;
        case SM_CXSIZE:
        case SM_CYSIZE:
            return 18;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
        case SM_CXDRAG:
        case SM_CYDRAG:
            return 4;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CYSMCAPTION:
            return 15;
        case SM_CXMENUCHECK:
        case SM_CYMENUCHECK:
            return 13;
        case SM_CMONITORS:
            return 1;
        default:
            return 0;
    }
}

}  // namespace kiv
